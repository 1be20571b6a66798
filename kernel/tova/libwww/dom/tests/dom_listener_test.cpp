// Listeners that a page's scripts register: an event the depot dispatches
// runs them after the element's own handler, once each however often they
// were added, with the element as `this`; the window's and document's hear
// what bubbles up; on-handler properties read and replace the handler.
#include "tova/libwww/dom/tests/dom_script_page_support.h"

#include "script/tjs_gc.h"

#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/dom/tova_dom_bind.h"
#include "tova/libwww/dom/tova_dom_listener.h"

namespace {

class DOMListenerTest : public DOMScriptPageTest {
protected:
    void OpenWithLink(const char* link_attributes = "")
    {
        Open("http://a.example/l.html",
             (std::string("<p><a id=\"a\" href=\"next.html\" ") + link_attributes + ">next</a></p>").c_str());
        fDepot = TBrowserPane_PageDepot(fRoot);
        ASSERT_NE(fDepot, nullptr);
        const tova_pix link = TPageDepot_FocusTargetAt(fDepot, 0);
        ASSERT_NE(link, tova_pix_nil);
        fLink = TPageDepot_ReadEventTarget(fDepot, link).fLayoutElement;
    }
    // A click on the link, its handlers run to their end; the global `seen`.
    std::string Click(int32_t type = TOVA_PAGEEVENT_TYPEID_CLICK)
    {
        Run("seen = ''");
        EXPECT_TRUE(TPageDepot_SendElementEvent(fDepot, fLink, type));
        RunWindow();
        return Run("seen");
    }
    // Whether the browser was asked to load a page since the last call.
    bool LoadAsked()
    {
        bool asked = false;
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
            asked = asked || command->fType == 0;
            TBrowser_CommandDrop(&fBrowser, command);
        }
        return asked;
    }
    // A click on the page's first target, run to its end.
    void ClickFirstTarget()
    {
        TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
        const tova_pix target = TPageDepot_FocusTargetAt(depot, 0);
        ASSERT_NE(target, tova_pix_nil);
        ASSERT_TRUE(TPageDepot_SendElementEvent(depot, TPageDepot_ReadEventTarget(depot, target).fLayoutElement,
                                                TOVA_PAGEEVENT_TYPEID_CLICK));
        RunWindow();
    }
    TPageDepot* fDepot = nullptr;
    uintptr_t fLink = 0;

    // A click on a link `kDeepLinkDepth` elements deep, after the script
    // set-up ran, with the steps up the page's tree it took.
    static constexpr int32_t kDeepLinkDepth = 400;
    std::string ClickDeepLink(const char* set_up, int64_t* out_steps)
    {
        std::string body;
        for (int32_t i = 0; i < kDeepLinkDepth; ++i) body += "<span>";
        body += "<a id=\"a\" href=\"next.html\" onclick=\"seen += 'attr '; return false\">deep</a>";
        for (int32_t i = 0; i < kDeepLinkDepth; ++i) body += "</span>";
        Open("http://a.example/deep.html", body.c_str());
        fDepot = TBrowserPane_PageDepot(fRoot);
        const tova_pix link = fDepot ? TPageDepot_FocusTargetAt(fDepot, 0) : tova_pix_nil;
        auto* tree = fDepot ? const_cast<TPageEventTree*>(fDepot->fEventTree) : nullptr;
        EXPECT_NE(link, tova_pix_nil);
        EXPECT_NE(tree, nullptr);
        if (!link || !tree) return "no link";
        fLink = TPageDepot_ReadEventTarget(fDepot, link).fLayoutElement;
        Run(set_up);
        static int64_t steps;
        static uintptr_t (*parent)(void*, uintptr_t);
        parent = tree->fParent;
        tree->fParent = [](void* user, uintptr_t node) {
            ++steps;
            return parent(user, node);
        };
        steps = 0;
        const std::string seen = Click();
        tree->fParent = parent;
        *out_steps = steps;
        return seen;
    }
};

TEST_F(DOMListenerTest, AnAddedListenerRunsOnceAfterTheHandlerUntilItIsRemoved)
{
    OpenWithLink("onclick=\"seen += 'attr '; return false\"");
    Run("var a = document.getElementById('a');"
        "function f(e) { seen += 'f:' + (this === a) + ':' + e.type + ':' + e.eventPhase + ' ' }"
        "function g() { seen += 'g ' }"
        "a.addEventListener('click', f, false); a.addEventListener('click', f, false);"
        "a.addEventListener('click', 'g()', false); a.attachEvent('onclick', g); a.attachEvent('click', f);");
    EXPECT_EQ(Click(), "attr f:true:click:2 g ");
    Run("a.removeEventListener('click', f, true); a.detachEvent('onclick', g)");
    EXPECT_EQ(Click(), "attr f:true:click:2 ") << "a listener is removed with its own capture flag only";
    Run("a.removeEventListener('click', f, false)");
    EXPECT_EQ(Click(), "attr ");
    Run("a.addEventListener('click', f, false)");
    EXPECT_EQ(Click(), "attr f:true:click:2 ") << "added again, its cleared record serves";
}

TEST_F(DOMListenerTest, TheDocumentsAndTheWindowsListenersHearWhatBubbles)
{
    OpenWithLink();
    Run("var a = document.getElementById('a');"
        "a.addEventListener('click', function (e) { seen += 'a '; e.preventDefault() }, false);"
        "document.addEventListener('click', function (e) {"
        "  seen += 'doc:' + e.eventPhase + ':' + e.clientX + ':' + typeof e.keyCode + ' ' }, false);"
        "window.attachEvent('onclick', function () { seen += 'win ' });"
        "a.addEventListener('nosuch', function () { seen += 'user ' }, false)");
    EXPECT_EQ(Click(), "a doc:3:0:undefined win ") << "a click has a place and no key";
    EXPECT_EQ(Run("var e = document.createEvent('Events'); e.initEvent('nosuch', true, true);"
                  "seen = ''; String(a.dispatchEvent(e))"),
              "true");
    RunWindow();
    EXPECT_EQ(Run("seen"), "user ");
    EXPECT_EQ(Run("try { a.dispatchEvent(document.createEvent('Events')); 'sent' } catch (x) { x.name }"),
              "TypeError")
        << "an event without its type is not sent";
    EXPECT_EQ(Run("try { a.dispatchEvent({}); 'sent' } catch (x) { x.name }"), "TypeError");
    for (const char* none : {"", "null", "undefined"}) {
        SCOPED_TRACE(none);
        EXPECT_EQ(Run((std::string("try { a.dispatchEvent(") + none + "); 'sent' } catch (x) { x.name }").c_str()),
                  "TypeError")
            << "no event to send";
    }
}

// An event a page sends while it loads, to an element the layout has not
// come to yet, waits for the element's box: it is heard, not lost.
TEST_F(DOMListenerTest, AnEventSentWhileThePageLoadsReachesItsListeners)
{
    const struct {
        const char* fEvent;  // the event's kind and type
        const char* fSeen;
    } rows[] = {
        {"'Events'); e.initEvent('x', true, true)", "x "},
        {"'MouseEvents'); e.initEvent('click', true, true)", "click up "},
        {"'MouseEvents'); e.initEvent('click', false, true)", "click "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fEvent);
        Open("http://a.example/d.html",
             (std::string("<div id=o onclick=\"seen += 'up '\"><span id=a>a</span></div><script>var seen = '';"
                          "var a = document.getElementById('a');"
                          "a.addEventListener('x', function () { seen += 'x ' }, false);"
                          "a.addEventListener('click', function () { seen += 'click ' }, false);"
                          "var e = document.createEvent(") +
              row.fEvent + "; var sent = a.dispatchEvent(e);</script><p>after</p>")
                 .c_str());
        RunWindow();
        EXPECT_EQ(Run("sent + ' ' + seen"), std::string("true ") + row.fSeen);
    }
}

// A handler written in the page has its character references read as the
// page's other attribute values do; one a script sets is its text as given.
TEST_F(DOMListenerTest, AHandlerInThePageHasItsCharacterReferencesRead)
{
    const struct {
        const char* fLink;
        const char* fSeen;
    } rows[] = {
        {"onclick=\"seen += &quot;q&quot; + '&amp;&#x41;&#66;'; return false\"", "q&AB"},
        {"onclick=\"seen += 'q' // its lines stay lines&#10;seen += '&lt;'; return false\"", "q<"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fLink);
        OpenWithLink(row.fLink);
        EXPECT_EQ(Click(), row.fSeen);
        EXPECT_FALSE(LoadAsked()) << "its false keeps the link from being followed";
    }
    Run("document.getElementById('a').setAttribute('onclick', \"seen += '&amp;'; return false\")");
    EXPECT_EQ(Click(), "&amp;");
}

TEST_F(DOMListenerTest, AnOnHandlerPropertyReadsAndReplacesTheHandler)
{
    OpenWithLink("onclick=\"seen += 'attr '; return false\"");
    Run("var a = document.getElementById('a')");
    EXPECT_EQ(Run("typeof a.onclick + ' ' + (a.onclick === a.onclick) + ' ' + a.onmouseover"), "function true null")
        << "the attribute's text is compiled once, on the first read";
    EXPECT_EQ(Click(), "attr ");
    Run("var h = function () { seen += 'prop '; return false }; a.onclick = h");
    EXPECT_EQ(Run("String(a.onclick === h)"), "true");
    EXPECT_EQ(Click(), "prop ");
    EXPECT_FALSE(LoadAsked()) << "its false keeps the link from being followed";
    Run("a.onclick = 'seen += 1'");
    EXPECT_EQ(Run("String(a.onclick)"), "null") << "a value that is no function clears the handler";
    Run("a.onmouseover = function () { seen += 'over ' }");
    EXPECT_EQ(Click(TOVA_PAGEEVENT_TYPEID_MOUSEOVER), "over ");
    Run("a.setAttribute('onclick', \"seen += 'thrown ';\\n nosuch()\")");
    EXPECT_EQ(Click(), "thrown ") << "a new text replaces the function";
    EXPECT_EQ(fScripts->fLastErrorLine, 2) << "the handler's lines count from its first";
    EXPECT_TRUE(LoadAsked()) << "a handler that fails prevents nothing";
}

// A handler that stops its event ends the bubbling after the listeners of
// its own element; outside a dispatch the same writes only store values.
TEST_F(DOMListenerTest, StoppingAnEventEndsItsWayUpAfterItsElement)
{
    OpenWithLink();
    Run("var a = document.getElementById('a');"
        "document.addEventListener('click', function () { seen += 'doc ' }, false);"
        "a.addEventListener('click', function (e) { seen += 'a '; e.preventDefault();"
        "  if (window.how == 1) e.stopPropagation(); if (window.how == 2) e.cancelBubble = true }, false);"
        "a.addEventListener('click', function () { seen += 'a2 ' }, false)");
    const struct {
        const char* fHow;
        const char* fSeen;
    } rows[] = {{"how = 0", "a a2 doc "}, {"how = 1", "a a2 "}, {"how = 2", "a a2 "}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fHow);
        Run(row.fHow);
        EXPECT_EQ(Click(), row.fSeen);
    }
    EXPECT_EQ(Run("var e = document.createEvent('Events'); e.cancelBubble = true; e.stopPropagation();"
                  "e.initEvent('x', true, true);"
                  "[e.cancelBubble, e.target, e.srcElement, e.CAPTURING_PHASE, e.AT_TARGET, e.BUBBLING_PHASE,"
                  " typeof e.timeStamp, e.timeStamp > 0].join()"),
              "false,,,1,2,3,number,true")
        << "a made event has no target; its init sets its attributes anew";
}

// On the BREK08-2nd handsets any write of cancelBubble stops the event,
// false too, a listener's object is the event's currentNode, and
// createEvent knows the plural module names only, each for its own types;
// without the flag, as the newest handsets.
TEST_F(DOMListenerTest, TheOlderHandsetsStopAtAnyCancelBubbleAndKnowThreeModules)
{
    TDOMBindClass* klass = &fBrowser.fScriptEngineClass.fBind;
    OpenWithLink();
    Run("var a = document.getElementById('a');"
        "document.addEventListener('click', function () { seen += 'doc ' }, false);"
        "a.addEventListener('click', function (e) { seen += 'a '; e.preventDefault(); e.cancelBubble = false },"
        " false);"
        "a.addEventListener('click', function (e) { names = typeof e.currentTarget + ',' + (e.currentNode === a) },"
        " false)");
    const char* init = "function init(module, type) { try { var e = document.createEvent(module);"
                       " return String(e.initEvent(type, true, true) !== false && e.type == type) }"
                       " catch (x) { return 'thrown' } }"
                       "[init('MouseEvents', 'click'), init('MouseEvent', 'click'), init('MouseEvents', 'keyup'),"
                       " init('KeyEvents', 'keyup'), init('Events', 'click'), init('Nothing', 'click')].join()";
    EXPECT_EQ(Click(), "a doc ");
    const std::string newest = Run(init);
    klass->fFlags |= TOVA_DOM_CLASS_OLDER_EVENTS;
    EXPECT_EQ(Run("names"), "object,false");
    EXPECT_EQ(Click(), "a ");
    EXPECT_EQ(Run("names"), "undefined,true") << "the listener's object is the event's currentNode";
    EXPECT_EQ(Run(init), "true,false,false,true,false,false");
    EXPECT_EQ(newest.substr(newest.rfind(',') + 1), "thrown") << "the newest handsets know no such module";
    klass->fFlags &= ~TOVA_DOM_CLASS_OLDER_EVENTS;
}

// A click on a check box toggles it and still runs the box's own handler.
// Capturing listeners hear the click from the document down before the
// target's handler, but not the target's own: an event aimed at an element
// is not on its way down to it. One that stops it lets the rest of its
// place run (at the target: its handler and listeners too) and nothing
// further.
TEST_F(DOMListenerTest, CapturingListenersHearTheClickOnItsWayDown)
{
    OpenWithLink("onclick=\"seen += 'attr:' + event.eventPhase + ' '; return false\"");
    Run("var a = document.getElementById('a'), p = a.parentNode;"
        "function mark(name) { return function (e) { seen += name + ':' + e.eventPhase + ' ';"
        "  if (window.stopAt == name) e.stopPropagation() } }"
        "p.addEventListener('click', mark('p-up'), false);"
        "p.addEventListener('click', mark('p-down'), true);"
        "p.addEventListener('click', mark('p-down2'), true);"
        "a.addEventListener('click', mark('a-down'), true);"
        "a.addEventListener('click', mark('a-up'), false);"
        "a.addEventListener('click', mark('a-up2'), false);"
        "document.addEventListener('click', mark('doc-down'), true);"
        "document.addEventListener('click', mark('doc-up'), false)");
    const struct {
        const char* fStop;
        const char* fSeen;
    } rows[] = {
        {"stopAt = ''", "doc-down:1 p-down:1 p-down2:1 attr:2 a-up:2 a-up2:2 p-up:3 doc-up:3 "},
        {"stopAt = 'p-down'", "doc-down:1 p-down:1 p-down2:1 "},
        {"stopAt = 'doc-down'", "doc-down:1 "},
        {"stopAt = 'a-down'", "doc-down:1 p-down:1 p-down2:1 attr:2 a-up:2 a-up2:2 p-up:3 doc-up:3 "},
        {"stopAt = 'a-up'", "doc-down:1 p-down:1 p-down2:1 attr:2 a-up:2 a-up2:2 "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fStop);
        Run(row.fStop);
        EXPECT_EQ(Click(), row.fSeen);
    }
}

// The climbs one step up the page's tree that a click on a link nested
// deep in the page takes, its handlers heard. Without a capturing
// listener nothing hears the way down: a pass that looked for it climbed from
// the link for every element above it, and a page nested 30,000 deep froze
// for 46 s at each key.
TEST_F(DOMListenerTest, AClickDeepInThePageClimbsItsTreeOnceWithoutCapturingListeners)
{
    int64_t steps = 0;
    const std::string seen =
        ClickDeepLink("document.addEventListener('click', function () { seen += 'doc ' }, false)", &steps);
    EXPECT_EQ(seen, "attr doc ") << "the handler at the link and the document's listener on the way up";
    EXPECT_LT(steps, int64_t{20} * kDeepLinkDepth) << "the page's tree is climbed a bounded number of times";
}

// With capturing listeners the way down is walked, from the document to the
// link's parent, in the handlers' pass as in the depot's: it is read once,
// and again after each listener that ran (one may move the link), not at
// each step; reading it at each step cost a page nested thousands deep the
// square of its depth.
TEST_F(DOMListenerTest, ACapturedClickDeepInThePageReadsItsWayDownABoundedNumberOfTimes)
{
    const struct {
        const char* fName;
        const char* fSetUp;
        const char* fSeen;
    } rows[] = {
        {"the document's listener", "document.addEventListener('click', function () { seen += 'doc ' }, true)",
         "doc attr "},
        {"listeners on the way that move the link",
         "var a = document.getElementById('a'), s = a.parentNode, q = document.createElement('span');"
         "q.addEventListener('click', function () { seen += 'q ' }, true);"
         "s.addEventListener('click', function () { seen += 's ' }, true);"
         "document.body.appendChild(q);"
         "document.addEventListener('click', function () { seen += 'doc '; q.appendChild(a) }, true)",
         "doc q attr "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        int64_t steps = 0;
        EXPECT_EQ(ClickDeepLink(row.fSetUp, &steps), row.fSeen);
        EXPECT_LT(steps, int64_t{20} * kDeepLinkDepth) << "the page's tree is climbed a bounded number of times";
    }
}

// A wheel turn is heard by the listeners for the older scroll event too,
// at each place that has nothing listening for the wheel itself.
TEST_F(DOMListenerTest, AWheelTurnReachesScrollListenersWhereNothingHearsTheWheel)
{
    const struct {
        const char* fLink;
        const char* fSetUp;
        const char* fSeen;
    } rows[] = {
        {"", "a.addEventListener('DOMMouseScroll', mark('a-scroll'), false)", "a-scroll "},
        {"", "a.addEventListener('DOMMouseScroll', mark('a-scroll'), false);"
             "a.addEventListener('mousewheel', mark('a-wheel'), false)", "a-wheel "},
        {"onmousewheel=\"seen += 'attr '\"", "a.addEventListener('DOMMouseScroll', mark('a-scroll'), false)", "attr "},
        {"", "a.addEventListener('mousewheel', mark('a-wheel'), false);"
             "a.parentNode.addEventListener('DOMMouseScroll', mark('p-scroll'), false)", "a-wheel p-scroll "},
        {"", "a.addEventListener('DOMMouseScroll', mark('a-down'), true);"
             "a.parentNode.addEventListener('DOMMouseScroll', mark('p-down'), true)", "p-down "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fSetUp);
        OpenWithLink(row.fLink);
        Run((std::string("var a = document.getElementById('a');"
                         "function mark(name) { return function () { seen += name + ' ' } };") + row.fSetUp).c_str());
        EXPECT_EQ(Click(TOVA_PAGEEVENT_TYPEID_MOUSEWHEEL), row.fSeen);
        EXPECT_EQ(Click(TOVA_PAGEEVENT_TYPEID_CLICK), "") << "a click is no wheel turn";
    }
}

TEST_F(DOMListenerTest, ACheckBoxsHandlerRunsAfterItsToggle)
{
    Open("http://a.example/c.html", "<form><input type=\"checkbox\" id=\"c\" onclick=\"seen = 'box ' + this.checked\"></form>");
    ClickFirstTarget();
    EXPECT_EQ(Run("typeof seen == 'string' ? seen.substring(0, 3) : 'none'"), "box");
}

// A submit button's click goes to its listener, then the form's submit to
// the form's handler, whose false keeps the form from being sent.
TEST_F(DOMListenerTest, AFormsSubmitHandlerCanKeepItFromBeingSent)
{
    Open("http://a.example/f.html", "<form action=\"sent.html\" onsubmit=\"seen += 'submit '; return false\">"
                                    "<input type=\"submit\" id=\"s\" value=\"Send\"></form>");
    Run("seen = ''; document.getElementById('s').addEventListener('click', function () { seen += 'click ' }, false)");
    ClickFirstTarget();
    EXPECT_EQ(Run("seen"), "click submit ");
}

// A handler's names are looked up in its element, then a form control's
// own form, then the document, then the window.
TEST_F(DOMListenerTest, AHandlerSeesItsElementItsFormItsDocumentAndTheWindow)
{
    OpenWithLink("onclick=\"seen = tagName + ',' + typeof getElementById + ',' + (self === window); return false\"");
    EXPECT_EQ(Click(), "A,function,true") << "a handler run for its event";
    Open("http://a.example/s.html",
         "<form name=a><input name=x id=x1></form>"
         "<form name=b><input name=x id=x2 onclick=\"return [x.getAttribute('id'), tagName, typeof getElementById]\">"
         "</form><p id=p onclick=\"return [x.getAttribute('id'), tagName, typeof getElementById]\">p</p>"
         "<form name=c><input id=i onclick='return typeof elements'><p id=q onclick='return typeof elements'>q</p>"
         "</form>");
    EXPECT_EQ(Run("String(document.getElementById('x2').onclick())"), "x2,INPUT,function");
    EXPECT_EQ(Run("String(document.getElementById('p').onclick())"), "x1,P,function") << "no form around it";
    EXPECT_EQ(Run("document.getElementById('i').onclick() + ' ' + document.getElementById('q').onclick()"),
              "object undefined")
        << "only a control sees its form";
    EXPECT_EQ(Run("x.getAttribute('id')"), "x1");
}

// An event's object goes with its dispatch, and a script's own event with
// the last reference to it: a page that hears event after event (clicks,
// the events it sends itself) keeps no object of them and so does not run
// out of script memory.
TEST_F(DOMListenerTest, AnEventsObjectIsCollectedOnceNothingHoldsIt)
{
    const struct {
        const char* fLink;
        const char* fSetUp;
        const char* fEach;  // nil: a click on the link
    } rows[] = {
        {"onclick=\"return false\"", "", nullptr},
        {"", "a.addEventListener('click', function (e) { e.preventDefault() }, false)", nullptr},
        {"", "", "document.createEvent('Events')"},
        {"", "a.addEventListener('x', function () {}, false)",
         "var e = document.createEvent('Events'); e.initEvent('x', true, true); a.dispatchEvent(e)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.fLink) + row.fSetUp + (row.fEach ? row.fEach : ""));
        OpenWithLink(row.fLink);
        Run((std::string("var a = document.getElementById('a');") + row.fSetUp).c_str());
        auto round = [&] {
            if (!row.fEach) {
                Click();
                return;
            }
            Run(row.fEach);
            RunWindow();
        };
        auto objects = [&] {
            TJSGC_Collect(fScripts->fEngine, TOVA_JSGC_GEN_PERMANENT);
            return fScripts->fEngine->fObjectCount;
        };
        round();
        const int32_t after_one = objects();
        for (int32_t i = 0; i < 20; ++i)
            round();
        EXPECT_EQ(objects(), after_one);
    }
}

// A listener added while its event is heard at its place waits for the
// event's next time there, so that one that adds another each time it
// runs still lets its event end.
TEST_F(DOMListenerTest, AListenerAddedWhileItsEventIsHeardWaitsForTheNextTime)
{
    const struct {
        const char* fLink;
        const char* fSetUp;
        int32_t fRuns[2];  // the count after the first click and after the second
    } rows[] = {
        {"onclick=\"return false\"",
         "function add() { n++; if (n < 100) a.addEventListener('click', function () { add() }, false) }"
         "a.addEventListener('click', add, false)",
         {1, 3}},
        {"onclick=\"a.addEventListener('click', function () { n++ }, false); return false\"", "", {0, 1}},
        {"onclick=\"return false\"",
         "function down() { n++; if (n < 100) document.addEventListener('click', function () { down() }, true) }"
         "document.addEventListener('click', down, true)",
         {1, 3}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fSetUp[0] ? row.fSetUp : row.fLink);
        OpenWithLink(row.fLink);
        Run((std::string("var a = document.getElementById('a'); var n = 0;") + row.fSetUp).c_str());
        for (const int32_t runs : row.fRuns) {
            Click();
            EXPECT_EQ(Run("n"), std::to_string(runs));
        }
    }
}

// A handler text that does not compile is reported to the first script
// that reads it and not compiled again until its text changes.
TEST_F(DOMListenerTest, AHandlerThatDoesNotCompileIsTriedOnceForItsText)
{
    Open("http://a.example/c.html", "<p id=p onclick='return ('>p</p>");
    Run("var p = document.getElementById('p')");
    EXPECT_EQ(Run("try { String(p.onclick) } catch (x) { x.name }"), "SyntaxError");
    EXPECT_EQ(Run("try { String(p.onclick) } catch (x) { x.name }"), "null");
    EXPECT_EQ(Run("p.setAttribute('onclick', 'return 2'); p.onclick()"), "2") << "a new text is compiled";
}

// The window's own handler sees the window alone; the same handler read
// through the body is the body's, and sees the body and the document.
TEST_F(DOMListenerTest, TheWindowsHandlerSeesTheWindowAndTheBodysItsElement)
{
    const struct {
        const char* fRead;
        const char* fSeen;
    } rows[] = {
        {"window.onload()", "undefined,undefined"},
        {"document.body.onload()", "BODY,function"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fRead);
        Open("http://a.example/w.html");
        Run("document.body.setAttribute('onload', 'return [typeof tagName == \"string\" ? tagName : typeof tagName,"
            "typeof getElementById]')");
        EXPECT_EQ(Run((std::string("String(") + row.fRead + ")").c_str()), row.fSeen);
    }
}

// A handler's name must begin with "on", which goes; a name the table
// lacks, or whose type scripts cannot see, is a user event of that name.
TEST(DOMListenerNameTest, AnEventNameGivesItsTypeAndTheNameLeft)
{
    const struct {
        const char* fName;
        bool fStrip;
        int32_t fType;
        const char* fLeft;
    } rows[] = {
        {"onclick", true, TOVA_PAGEEVENT_TYPEID_CLICK, "click"},
        {"click", false, TOVA_PAGEEVENT_TYPEID_CLICK, "click"},
        {"click", true, -1, "click"},
        {"Onclick", true, -1, "Onclick"},
        {"o", true, -1, "o"},
        {"on", true, TOVA_PAGEEVENT_TYPEID_USER, ""},
        {"onfoo", true, TOVA_PAGEEVENT_TYPEID_USER, "foo"},
        {"onpick", true, TOVA_PAGEEVENT_TYPEID_USER, "pick"},
        {"DOMFocusIn", false, 0, "DOMFocusIn"},
        {"onkeyup", true, 28, "keyup"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        const char* name = row.fName;
        int32_t length = int32_t(strlen(name));
        EXPECT_EQ(TDOMBind_EventTypeOfName(&name, &length, row.fStrip ? tova_true : tova_false), row.fType);
        if (row.fType >= 0) {
            EXPECT_EQ(std::string(name, size_t(length)), row.fLeft);
        }
    }
}

}  // namespace

namespace {

// The document's listeners run with the page's own `document` as "this",
// and an event aimed at the document itself, the page's load and unload or
// one a script sends there, has it as its target; an element's event keeps its
// element as the target all the way up.
TEST_F(DOMListenerTest, TheDocumentsListenersSeeTheDocumentItself)
{
    Open("http://a.example/d.html",
         "<p><a id=a href=next.html>a</a></p><script>var seen = '';"
         "function who(where) { return function (e) { seen += where + ':' + e.type + ':' +"
         "  (this === document ? 'doc' : this === window ? 'win' : this.id) + ':' +"
         "  (e.target === document ? 'doc' : e.target ? e.target.id : e.target) +"
         "  (e.srcElement === e.target ? '' : ':src') + ' ' } }"
         "document.addEventListener('load', who('d'), false);"
         "document.addEventListener('click', who('d'), false);"
         "document.addEventListener('zz', who('d'), false);"
         "document.addEventListener('unload', who('d'), false);"
         "window.addEventListener('click', function (e) { seen += 'w:' + (e.target === document ? 'doc' : e.target.id) + ' ' }, false);"
         "</script>");
    EXPECT_EQ(Run("seen"), "d:load:doc:doc ");
    const struct {
        const char* fSend;
        const char* fSeen;
    } rows[] = {
        {"var e = document.createEvent('MouseEvents'); e.initEvent('click', true, true); document.dispatchEvent(e)",
         "d:click:doc:doc w:doc "},
        {"var e = document.createEvent('Events'); e.initEvent('zz', true, true); document.dispatchEvent(e)",
         "d:zz:doc:doc "},
        {"var e = document.createEvent('MouseEvents'); e.initEvent('click', true, true);"
         "document.getElementById('a').dispatchEvent(e)",
         "d:click:doc:a w:a "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fSend);
        Run("seen = ''");
        Run(row.fSend);
        RunWindow();
        EXPECT_EQ(Run("seen"), row.fSeen);
    }
    Run("seen = ''");
    TBrowserPane_SetUnloadListeners(fRoot, 1);
    TPageUnloadEvent unload{};
    ASSERT_EQ(TBrowserPane_FireUnload(fRoot, &unload), 1);
    RunWindow();
    EXPECT_EQ(Run("seen"), "d:unload:doc:doc ");
}

}  // namespace

namespace {

// An event sent to an element goes up through its parents; once the
// element is taken out of the page, neither the listener left on it nor
// those of its old parents hear it, and the script is not held up.
TEST_F(DOMListenerTest, AnElementTakenOutOfThePageHearsNoEventSentToIt)
{
    OpenWithLink();
    Run("var a = document.getElementById('a'); var p = a.parentNode;"
        "a.addEventListener('nosuch', function (e) { seen += 'a:' + e.eventPhase + ' ' }, false);"
        "p.addEventListener('nosuch', function (e) { seen += 'p:' + e.eventPhase + ' ' }, false);"
        "function send(to) { var e = document.createEvent('Events'); e.initEvent('nosuch', true, true);"
        "  return String(to.dispatchEvent(e)) }");
    const struct {
        const char* fName;
        const char* fSend;
        const char* fHeard;
    } rows[] = {
        {"the link", "send(a)", "a:2 p:3 "},
        {"the link once removed", "p.removeChild(a); send(a)", ""},
        {"its old parent", "send(p)", "p:2 "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        EXPECT_EQ(Run((std::string("seen = ''; ") + row.fSend + " + ' sent'").c_str()), "true sent");
        RunWindow();
        EXPECT_EQ(Run("seen"), row.fHeard);
    }
}

}  // namespace
