// Events a page's script makes: createEvent gives one of its module's kind,
// initEvent its type, and a type of another kind than the event's makes it
// a user event under the script's name.
#include "tova/libwww/dom/tests/dom_script_page_support.h"

#include "script/tjs_object.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_depot_scripthost.h"

namespace {

class DOMEventTest : public DOMScriptPageTest {
protected:
    // The type id of the event the script holds as `e`.
    int32_t TypeOfE()
    {
        TJSValue v;
        EXPECT_TRUE(TJSObject_GetCS(fScripts->fSetupThread, TJSContext_GlobalObject(fScripts->fJSContext), "e", &v));
        return v.fKind == JS_PRM_OBJECT ? TPageDepot_ScriptEventType(fScripts->fEngine, uint32_t(v.fWord1)) : -2;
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

}  // namespace
