// Events a page's script makes: createEvent gives one of its module's kind,
// initEvent its type, and a type of another kind than the event's makes it
// a user event under the script's name.
#include "tova/libwww/dom/tests/dom_script_page_support.h"

#include "script/tjs_object.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/dom/tova_dom_bind.h"
#include "tova/libwww/depot/tova_depot_scripthost.h"
#include "tova/libwww/browser/tova_browser_panequery.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

class DOMEventTest : public DOMScriptPageTest {
protected:
    // The type id of the event the script holds as `e`.
    int32_t TypeOfE()
    {
        TJSValue v;
        EXPECT_TRUE(Global("e", &v));
        return v.fKind == JS_PRM_OBJECT ? TPageDepot_ScriptEventType(fScripts->fEngine, uint32_t(v.fWord1)) : -2;
    }
    // The event posted at the element of the id and its handlers run; the
    // page's global `seen`.
    std::string Deliver(const char* id, TPageEventRecord event)
    {
        const tova_pix node = TBrowserPane_GetElementById(fRoot, id, int32_t(strlen(id)), nullptr);
        event.fTarget = TPageEditor_ElementOfDocNode(&TBrowserPane_PageLayout(fRoot)->fEditor, node);
        EXPECT_NE(event.fTarget, 0u);
        Run("seen = ''");
        EXPECT_EQ(TPageDepot_PostEvent(TBrowserPane_PageDepot(fRoot), &event, tova_pix_nil), 1);
        RunWindow();
        return Run("seen");
    }
    static TPageEventRecord Event(int32_t type, std::initializer_list<int32_t> positions)
    {
        TPageEventRecord event{};
        event.fEventType = TPageEventType_Of(type);
        event.fFlags = event.fEventType->fFlags;
        int32_t i = 0;
        for (const int32_t at : positions)
            event.fPositions[i++] = at;
        return event;
    }
};

TEST_F(DOMEventTest, InitEventGivesATypeOfTheEventsKindElseAUserEventOfThatName)
{
    Open("http://a.example/e.html");
    struct Row {
        const char* fModule;
        const char* fType;
        int32_t fID;
        const char* fRead;
    };
    const Row rows[] = {
        {"UIEvents", "click", TOVA_PAGEEVENT_TYPEID_USER, "click true false"},
        {"MouseEvents", "click", TOVA_PAGEEVENT_TYPEID_CLICK, "click true false"},
        {"MouseEvent", "mouseover", 7, "mouseover true false"},
        {"UIEvent", "DOMFocusIn", 0, "DOMFocusIn true false"},
        {"KeyEvents", "keydown", 27, "keydown true false"},
        {"Events", "click", TOVA_PAGEEVENT_TYPEID_USER, "click true false"},
        {"Events", "nosuch", TOVA_PAGEEVENT_TYPEID_USER, "nosuch true false"},
        {"Event", "user", TOVA_PAGEEVENT_TYPEID_USER, "user true false"},
        // A type scripts cannot see is no type of any kind.
        {"Events", "pick", TOVA_PAGEEVENT_TYPEID_USER, "pick true false"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.fModule) + " " + row.fType);
        const std::string source = std::string("var e = document.createEvent('") + row.fModule + "'); e.initEvent('" +
                                   row.fType + "', true, 0); e.type + ' ' + e.bubbles + ' ' + e.cancelable";
        EXPECT_EQ(Run(source.c_str()), row.fRead);
        EXPECT_EQ(TypeOfE(), row.fID);
    }
    EXPECT_EQ(Run("var e = document.createEvent('Events'); e.initEvent('a', 0, 1); e.initEvent('load', false, true);"
                  "e.type + ' ' + e.bubbles + ' ' + e.cancelable"),
              "load false true")
        << "a second initEvent replaces the first";
    // The flags are read as numbers: a fraction sets one, text that is no
    // number does not.
    EXPECT_EQ(Run("e.initEvent('a', 0.5, 'x'); e.bubbles + ' ' + e.cancelable + ' ' +"
                  "(e.initEvent('a', '2', null), e.bubbles + ' ' + e.cancelable)"),
              "true false true false");
}

TEST_F(DOMEventTest, AnUnknownModuleIsNotSupportedAndAnEventUntypedUntilItsInit)
{
    Open("http://a.example/e.html");
    EXPECT_EQ(Run("try { document.createEvent('uievents'); 'made' } catch (x) { x.code }"), "9");
    EXPECT_EQ(Run("try { document.createEvent('HTMLEvents'); 'made' } catch (x) { x.code }"), "9");
    // No module named is no module offered.
    EXPECT_EQ(Run("try { document.createEvent(); 'made' } catch (x) { x.code }"), "9");
    EXPECT_EQ(Run("var e = document.createEvent('Events'); typeof e.type"), "undefined");
    EXPECT_EQ(TypeOfE(), -1);
    EXPECT_EQ(Run("var o = {f: e.initEvent}; o.f('click', 1, 1); typeof e.type"), "undefined")
        << "initEvent of another object changes nothing";
    EXPECT_EQ(Run("document.createEvent.length + ' ' + e.initEvent.length"), "1 3");
}

// An event a handler keeps outlives its dispatch: a later script reads it
// as the handler saw it.
TEST_F(DOMEventTest, AKeptEventIsReadAfterItsDispatch)
{
    Open("http://a.example/k.html", "<script>var kept;</script><div id=d onclick='kept = event'>d</div>");
    Run("document.getElementById('d').click(); 1");
    RunWindow();
    EXPECT_EQ(Run("typeof kept + ' ' + kept.type + ' ' + kept.bubbles + ' ' + typeof kept.preventDefault"),
              "object click true function");
}

// The event a script's click() sends is aimed at the element it was
// called on, as the pointer's would be; it is the handler's one argument.
TEST_F(DOMEventTest, AScriptsClickIsAimedAtItsElement)
{
    Open("http://a.example/c.html", "<script>var seen;</script><div id=d onclick='var d = document.getElementById(\"d\");"
                                    "seen = [event.target === d, event.srcElement === d, event.currentTarget === d, "
                                    "arguments.length, arguments[0] === event]'>d</div>");
    Run("document.getElementById('d').click(); 1");
    RunWindow();
    EXPECT_EQ(Run("String(seen)"), "true,true,true,1,true");
}

// What an event tells cannot be written over; only cancelBubble and
// returnValue take what a script writes.
TEST_F(DOMEventTest, OnlyTheSteeringPropertiesOfAnEventAreWritable)
{
    Open("http://a.example/w.html", "<script>var wrote;</script><div id=d onclick='event.eventPhase = 9; "
                                    "event.currentTarget = 1; event.clientX = 7; wrote = [event.eventPhase, "
                                    "event.currentTarget === this, event.clientX]'>d</div>");
    Run("var e = document.createEvent('MouseEvents'); e.initEvent('click', true, true); 1");
    const ScriptRow rows[] = {
        {"e.type = 'x'; e.type", "click"},
        {"e.bubbles = false; e.bubbles", "true"},
        {"e.cancelable = 0; e.cancelable", "true"},
        {"e.target = 1; e.target + ' ' + e.srcElement", "null null"},
        {"e.srcElement = 1; e.srcElement", "null"},
        {"e.AT_TARGET = 7; e.CAPTURING_PHASE = 7; e.BUBBLING_PHASE = 7; "
         "[e.CAPTURING_PHASE, e.AT_TARGET, e.BUBBLING_PHASE].join()",
         "1,2,3"},
        {"var was = e.timeStamp; e.timeStamp = -1; e.timeStamp === was", "true"},
        {"e.cancelBubble = true; e.cancelBubble", "true"},
        {"e.returnValue = 4; e.returnValue", "4"},
    };
    ExpectScripts(rows, Between::kNothing);
    Run("document.getElementById('d').click(); 1");
    RunWindow();
    EXPECT_EQ(Run("String(wrote)"), "2,true,0") << "a dispatched event's own properties";
}

// A mouse event tells where the pointer was in the page's own units, where
// within the layer it lies in, and which button it pressed as scripts
// number them.
TEST_F(DOMEventTest, AMouseEventTellsItsPlaceAndButtonAsScriptsReadThem)
{
    Open("http://a.example/m.html",
         "<script>var seen;</script><div style='position:absolute; left:50px; top:40px'>"
         "<span id=s onmousedown='seen = [event.clientX, event.clientY, event.x, event.y, event.offsetX, "
         "event.offsetY, event.pageX, event.pageY, event.layerX, event.layerY, event.screenX, event.screenY,"
         "event.button, event.which, event.wheelDelta, event.detail].join()'>in a layer</span></div>"
         "<p id=p onmousedown='seen = [event.layerX, event.layerY].join()'>p</p>");
    TPageEventRecord event = Event(TOVA_PAGEEVENT_TYPEID_MOUSEDOWN, {100, 60, 10, 6, 200, 120, 300, 400});
    event.fWheelDelta = -3;
    event.fDetail = 2;
    const struct {
        int32_t fCode;
        const char* fButtons;
    } buttons[] = {{0, "0,1"}, {1, "2,3"}, {2, "1,2"}, {-1, "0,1"}};
    for (const auto& row : buttons) {
        SCOPED_TRACE(row.fCode);
        event.fButton = row.fCode;
        EXPECT_EQ(Deliver("s", event),
                  std::string("100,60,100,60,10,6,200,120,150,80,300,400,") + row.fButtons + ",-3,2");
    }
    EXPECT_EQ(Deliver("p", event), "200,120") << "no layer: the page's coordinates";
    // Twice the size on the screen: the page's units are half the pane's,
    // but the layer's coordinates stay as stored.
    fRoot->fPage.fMagFlags |= 0x1;
    fRoot->fPage.fMagFactor[0] = 512;
    event.fButton = 0;
    EXPECT_EQ(Deliver("s", event), "50,30,50,30,5,3,100,60,150,80,300,400,0,1,-3,2");
}

// The BREK08-2nd handsets' mouse event: the window position as its screen
// pair too, no layer pair, which, wheel or detail, and no unscaling.
TEST_F(DOMEventTest, TheOlderHandsetsMouseEventTellsFewerPlaces)
{
    Open("http://a.example/m.html",
         "<script>var seen;</script><div style='position:absolute; left:50px; top:40px'>"
         "<span id=s onmousedown='seen = [event.clientX, event.clientY, event.x, event.y, event.offsetX, "
         "event.offsetY, event.pageX, event.pageY, typeof event.layerX, event.screenX, event.screenY,"
         "event.button, typeof event.which, typeof event.wheelDelta, typeof event.detail,"
         " typeof event.fromElement].join()'>in a layer</span></div>");
    TDOMBindClass* klass = &fBrowser.fScriptEngineClass.fBind;
    klass->fFlags |= TOVA_DOM_CLASS_OLDER_EVENTS;
    TPageEventRecord event = Event(TOVA_PAGEEVENT_TYPEID_MOUSEDOWN, {100, 60, 10, 6, 200, 120, 300, 400});
    event.fButton = 1;
    const char* kSeen = "100,60,100,60,10,6,200,120,undefined,100,60,2,undefined,undefined,undefined,undefined";
    EXPECT_EQ(Deliver("s", event), kSeen);
    fRoot->fPage.fMagFlags |= 0x1;
    fRoot->fPage.fMagFactor[0] = 512;
    EXPECT_EQ(Deliver("s", event), kSeen) << "the positions as laid out";
    klass->fFlags &= ~TOVA_DOM_CLASS_OLDER_EVENTS;
}

// Moving the pointer onto an element or off it names the element it came
// from or went to: the related one, and from and to in the event's
// direction; other mouse events have none.
TEST_F(DOMEventTest, OverAndOutTellTheElementThePointerCameFromOrWentTo)
{
    const char* const kTell = "seen = [event.relatedTarget && event.relatedTarget.id, "
                              "event.fromElement && event.fromElement.id, event.toElement && event.toElement.id].join()";
    const std::string page = std::string("<script>var seen;</script><p id=a onmouseover='") + kTell +
                             "' onmouseout='" + kTell + "' onmousedown='" + kTell + "'>a</p><p id=b>b</p>";
    Open("http://a.example/o.html", page.c_str());
    const tova_pix b = TBrowserPane_GetElementById(fRoot, "b", 1, nullptr);
    const auto related = [&](int32_t type) {
        TPageEventRecord event = Event(type, {1, 1, 0, 0, 1, 1, 1, 1});
        event.fWords[TOVA_PAGEEVENT_WORD_RELATED] =
            int32_t(TPageEditor_ElementOfDocNode(&TBrowserPane_PageLayout(fRoot)->fEditor, b));
        return Deliver("a", event);
    };
    EXPECT_EQ(related(TOVA_PAGEEVENT_TYPEID_MOUSEOVER), "b,b,a");
    EXPECT_EQ(related(TOVA_PAGEEVENT_TYPEID_MOUSEOUT), "b,a,b");
    EXPECT_EQ(related(TOVA_PAGEEVENT_TYPEID_MOUSEDOWN), ",,");
}

// A key event tells the key as the page translates it and which modifier
// keys were down; one carrying no key tells none.
TEST_F(DOMEventTest, AKeyEventTellsTheTranslatedKeyAndItsModifiers)
{
    Open("http://a.example/k.html",
         "<script>var seen;</script><p id=p onkeydown='seen = [event.keyCode, event.which, event.charCode,"
         "event.shiftKey, event.ctrlKey, event.metaKey, event.altKey, event.repeat].join()' "
         "onkeypress='seen = [event.keyCode, event.which, event.charCode, event.shiftKey, event.ctrlKey,"
         "event.metaKey, event.altKey, event.repeat].join()'>p</p>");
    const struct {
        int32_t fType;
        int32_t fKey;
        int32_t fCharacter;
        int32_t fModifiers;
        const char* fSeen;
    } rows[] = {
        {TOVA_PAGEEVENT_TYPEID_KEYDOWN, 0x10000 + 65, 0xFFFF, 0x1 | 0x8, "65,65,0,true,false,false,true,false"},
        {TOVA_PAGEEVENT_TYPEID_KEYDOWN, 0x1000A, 0xFFFF, 0x4, "13,13,0,false,false,true,false,false"},
        {TOVA_PAGEEVENT_TYPEID_KEYPRESS, 0x10000, 'a', 0x2 | int32_t(0x80000000u),
         "97,97,97,false,true,false,false,true"},
        {TOVA_PAGEEVENT_TYPEID_KEYDOWN, 0, 0, 0, "0,0,0,false,false,false,false,false"},  // no key: a script's event
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fSeen);
        EXPECT_EQ(Deliver("p", Event(row.fType, {row.fKey, row.fCharacter, row.fModifiers})), row.fSeen);
    }
}

}  // namespace

namespace {

// The window's keys reach the page's listeners as the page layout hands
// them on: a release is heard as "keyup" as a press is as "keydown".
TEST_F(DOMEventTest, AWindowsKeyReleaseIsHeardByThePagesKeyUpListeners)
{
    Open("http://a.example/u.html",
         "<script>var seen = '';"
         "document.addEventListener('keydown', function (e) { seen += 'down '; }, false);"
         "document.addEventListener('keyup', function (e) { seen += 'up'; }, false);</script><p>p</p>");
    Run("seen = ''");
    TBrowser_WindowNotifyKeyPress(&fBrowser, fWindow, 0x26, 0xFFFF, 0, nullptr);
    RunWindow();
    TBrowser_WindowNotifyKeyRelease(&fBrowser, fWindow, 0x26, 0xFFFF, 0, nullptr);
    RunWindow();
    EXPECT_EQ(Run("seen"), "down up");
}

}  // namespace
