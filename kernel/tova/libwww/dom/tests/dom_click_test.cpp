// Elements a page's scripts click.
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tests/host_control_support.h"
#include "tova/libwww/dom/tests/dom_script_page_support.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libwww/dom/tova_dom_nav.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/browser/tova_browser_panequery.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/netdoc/tova_outline.h"

#include <memory>

namespace {

class DOMClickTest : public DOMScriptPageTest {
protected:
    // The script's answer once the browser has stepped on after it, as the
    // focus changes it asked for take effect.
    std::string RunThenStep(const char* source)
    {
        const std::string answer = Run(source);
        for (int i = 0; i < 20; ++i)
            RunBrowser();
        return answer;
    }
    // A top page's link beside an inline frame whose page holds a link of its
    // own, shown with its frame; the server stays for the test.
    void ShowLinkBesideAFrameOfALink()
    {
        fServer = std::make_unique<PageServer>(
            PageServer::Pages{{"/top.html", "<html><body><script>var n;</script><a id=p href=x.html>p</a>"
                                            "<iframe id=f src=in.html></iframe></body></html>"},
                              {"/in.html", "<html><body><a id=q href=y.html>q</a></body></html>"}});
        ShowWithFrame(*fServer);
    }
    std::unique_ptr<PageServer> fServer;
};

// The window shows form controls through the test's host for as long as this lives.
class HostControls {
public:
    explicit HostControls(TBrowser* browser) : fBrowser(browser)
    {
        TAWSInterface_Init(&fDisplay);
        host_controls::Install(&fDisplay);
        TBrowser_SetAWSInterfaceX(fBrowser, 0, &fDisplay, nullptr);
    }
    ~HostControls() { TBrowser_SetAWSInterfaceX(fBrowser, 0, nullptr, nullptr); }
    HostControls(const HostControls&) = delete;
    HostControls& operator=(const HostControls&) = delete;
    // The browser keeps its own copy of the display words: they are given again.
    void SetSlot(int32_t slot, void* proc)
    {
        fDisplay.fWords[slot] = proc;
        TBrowser_SetAWSInterfaceX(fBrowser, 0, &fDisplay, nullptr);
    }

private:
    TBrowser* fBrowser;
    TAWSInterface fDisplay;
};

// A handler that clicks its own element again reaches ten clicks deep: the
// eleventh nested click sends nothing.
TEST_F(DOMClickTest, AChainOfClicksEndsAtItsDepth)
{
    Open("http://a.example/c.html",
         "<script>var n = 0, m = 0;</script><div id=d onclick='n++; this.click()'>d</div>"
         "<div id=e onclick='m++'>e</div><div id=gone style='display:none' onclick='m += 100'>g</div>"
         "<script>var up = 0;</script><div id=out onclick='up++; this.click()'><span id=in>i</span></div>");
    Run("document.getElementById('d').click(); 1");
    RunWindow();
    EXPECT_EQ(Run("n"), "11");
    // A script outside a handler starts a chain of its own.
    Run("document.getElementById('d').click(); document.getElementById('e').click(); 1");
    RunWindow();
    EXPECT_EQ(Run("n + ',' + m"), "22,1");
    // A click that goes up to an ancestor of what was hit is no deeper: the
    // outer handler heard its inner element's click and then its own eleven.
    Run("document.getElementById('in').click(); 1");
    RunWindow();
    EXPECT_EQ(Run("up"), "12");
    // What is not laid out is not clicked.
    EXPECT_EQ(Run("typeof document.getElementById('gone').click() + ',' + "
                  "typeof document.createElement('b').click()"),
              "undefined,undefined");
    RunWindow();
    EXPECT_EQ(Run("m"), "1");
}

// Clicks that a frame's handler and its parent page's handler send each
// other are one chain: it ends at the same depth instead of going on for ever.
TEST_F(DOMClickTest, AChainOfClicksBetweenAFrameAndItsPageEndsAtItsDepth)
{
    PageServer server(
        {{"/top.html", "<html><body><script>var n = 0;</script><div id=p onclick=\"n++;"
                       " document.getElementById('f').contentDocument.getElementById('q').click()\">p</div>"
                       "<iframe id=f src=in.html></iframe></body></html>"},
         {"/in.html", "<html><body><div id=q onclick=\"parent.document.getElementById('p').click()\">q</div>"
                      "</body></html>"}});
    ShowWithFrame(server);
    if (HasFatalFailure())
        return;
    Run("document.getElementById('p').click(); 1");
    for (int i = 0; i < 200; ++i)
        RunBrowser();
    // Eleven clicks deep, the parent's handler ran at the first, third ... eleventh.
    EXPECT_EQ(Run("n"), "6");
}

// A form a script sends goes where its action says, with no submit event.
TEST_F(DOMClickTest, AFormSentByScriptLoadsItsAction)
{
    Open("http://a.example/f.html",
         "<script>var heard = 0;</script><form id=f action='go.html' onsubmit='heard++'>"
         "<input name=q value=v></form><div id=d>d</div>");
    Run("document.getElementById('f').reset(); document.getElementById('f').submit(); 1");
    const std::vector<std::string> loads = Loads();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].substr(0, 25), "http://a.example/go.html?");
    EXPECT_EQ(Run("heard + ',' + typeof document.getElementById('d').submit"), "0,undefined");
    // A reset by script gives the controls their values of the page again.
    EXPECT_EQ(Run("var q = document.getElementsByName('q')[0]; q.value = 'w'; document.getElementById('f').reset();"
                  "q.value"),
              "v");
}

// The load a script's submit asks for says what asked: here a timer.
TEST_F(DOMClickTest, AFormSentByATimerSaysSoInItsLoad)
{
    Open("http://a.example/f.html", "<form id=f action='go.html'><input name=q value=v></form>");
    Run("setTimeout(function () { document.getElementById('f').submit(); }, 10); 1");
    int32_t kind = -1;
    for (int i = 0; i < 20 && kind < 0; ++i) {
        TovaTestClock::Advance(10);
        (void)TBrowser_AllProgress(&fBrowser);
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
            if (command->fType == 0)
                kind = command->fOrigin.fKind;
            TBrowser_CommandDrop(&fBrowser, command);
        }
    }
    EXPECT_EQ(kind, TOVA_DOM_ORIGIN_TIMER);
}

// A page's own script that resets a form while the page is parsed goes
// on: the parser waits for that script, so the script cannot wait for it.
TEST_F(DOMClickTest, APagesOwnScriptResetsAFormWhileThePageIsParsed)
{
    Open("http://a.example/r.html",
         "<form id=f><input name=q value=v></form>"
         "<script>document.getElementById('f').reset(); var after = 'reset';</script><p id=end>end</p>");
    EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    EXPECT_EQ(Run("after + ',' + document.getElementById('end').tagName"), "reset,P");
}

// A click on an element a script has just put in the page waits for the
// page to lay it out, then reaches the element's handler.
TEST_F(DOMClickTest, AClickOnAnElementStillBeingLaidOutWaitsForIt)
{
    Open("http://a.example/b.html", "<script>var hit = 0;</script><div id=w>w</div>");
    const std::string sent = DOMPageRun(fScripts,
                                        "var e = document.createElement('div'); e.setAttribute('onclick', 'hit++');"
                                        "document.getElementById('w').appendChild(e); typeof e.click()",
                                        10, 100, [&] { RunWindow(); });
    EXPECT_EQ(sent, "undefined");
    RunWindow();
    EXPECT_EQ(Run("hit"), "1");
}

// A link or a form control takes the window's focus and gives it up; other
// elements take none.
TEST_F(DOMClickTest, FocusMovesToALinkOrAControlAndAway)
{
    const HostControls controls(&fBrowser);
    Open("http://a.example/f.html", "<a id=k href='y.html'>k</a><a id=l href='x.html'>l</a><div id=d>d</div>"
                                    "<form><input id=t><select id=s><option>o</select><button id=b>b</button>"
                                    "<input id=h style='display:none'></form>");
    const ScriptRow rows[] = {
        {"document.getElementById('k').focus(); 1", "1"},
        {"document.activeElement.id", "k"},
        {"document.getElementById('l').focus(); 1", "1"},
        {"document.activeElement.id", "l"},
        // Blurring what does not hold the focus changes nothing.
        {"document.getElementById('k').blur(); typeof document.getElementById('d').focus()", "undefined"},
        {"document.activeElement.id", "l"},
        {"document.getElementById('l').blur(); 1", "1"},
        {"document.activeElement.tagName", "BODY"},
        {"document.getElementById('t').focus(); document.getElementById('h').focus(); 1", "1"},
        {"document.activeElement.id", "t"},
        {"document.getElementById('s').focus(); 1", "1"},
        {"document.activeElement.id", "s"},
        {"document.getElementById('t').blur(); document.getElementById('b').focus(); 1", "1"},
        {"document.activeElement.id", "b"},
        {"document.getElementById('b').blur(); 1", "1"},
        {"document.activeElement.tagName", "BODY"},
    };
    ExpectScripts(rows);
}

// A link or a control a script takes out of the page, or out with what
// holds it, takes the focus along: the active element is the body again.
TEST_F(DOMClickTest, ALinkOrAControlTakenOutOfThePageTakesTheFocusAlong)
{
    const HostControls controls(&fBrowser);
    Open("http://a.example/r.html", "<a id=k href='y.html'>k</a><div id=d><a id=l href='x.html'>l</a></div>"
                                    "<form id=f><input id=t></form><a id=m href='z.html'>m</a><p id=p>p</p><i id=x>x</i>");
    const ScriptRow rows[] = {
        {"var k = document.getElementById('k'); k.focus(); k.parentNode.removeChild(k);"
         "document.activeElement.tagName",
         "BODY"},
        {"document.getElementById('l').focus(); var d = document.getElementById('d'); d.parentNode.removeChild(d);"
         "document.activeElement.tagName",
         "BODY"},
        {"var t = document.getElementById('t'); t.focus(); document.createElement('div').appendChild(t);"
         "document.activeElement.tagName",
         "BODY"},
    };
    ExpectScripts(rows);
    // Nor is the last focus, from which the keys move on, left on one of them.
    const TPageFocusState* state = TPageDepot_KeptFocusState(fRoot);
    const tova_pix last = state && state->fLastFocused ? TPageDepot_FocusTargetOwner(fRoot, state->fLastFocused)
                                                       : tova_pix_nil;
    TPageOutline* outline = TBrowserPane_Outline(fRoot);
    EXPECT_TRUE(last == tova_pix_nil || TPageOutline_IsAncestorOf(outline, TPageOutline_Root(outline), last));
    // One that only moves within the page keeps it, and so does one beside
    // what a script takes out.
    const ScriptRow moved[] = {
        {"var m = document.getElementById('m'); m.focus(); document.getElementById('p').appendChild(m);"
         "document.activeElement.id",
         "m"},
        {"var x = document.getElementById('x'); x.parentNode.removeChild(x); document.activeElement.id", "m"},
    };
    ExpectScripts(moved);
}

// A link or a control a script has just put in, or just shown, takes the
// focus that same script gives it once the page has laid it out: here a
// timer's script, run by the browser between its own formatting steps.
TEST_F(DOMClickTest, FocusReachesALinkOrAControlTheSameScriptPutIn)
{
    const HostControls controls(&fBrowser);
    Open("http://a.example/n.html", "<a id=k href='y.html'>k</a><form id=f></form>"
                                    "<a id=shown href='s.html' style='display:none'>s</a>");
    struct Row {
        const char* fSource;
        const char* fFocused;
    };
    const Row rows[] = {
        {"var e = document.createElement('a'); e.id = 'new'; e.href = 'z.html';"
         "e.appendChild(document.createTextNode('z')); document.body.appendChild(e); e.focus();",
         "new"},
        {"var e = document.createElement('input'); e.id = 'field'; document.getElementById('f').appendChild(e);"
         "e.focus();",
         "field"},
        {"var e = document.getElementById('shown'); e.style.display = 'inline'; e.focus();", "shown"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fSource);
        Run((std::string("setTimeout(function () {") + row.fSource + "}, 10); 1").c_str());
        for (int i = 0; i < 20; ++i) {
            TovaTestClock::Advance(10);
            (void)TBrowser_AllProgress(&fBrowser);
        }
        EXPECT_EQ(Run("document.activeElement.id"), row.fFocused);
    }
}

// Focus moved by a script from a field the user edited to a text field or
// text area starts input there (the host is asked to focus its control); to
// a check box it does not, nor to any field while the host keeps scripts
// from starting input.
TEST_F(DOMClickTest, AScriptsFocusStartsInputInATextFieldUnlessTheHostSaysNot)
{
    static int32_t focused = 0;
    HostControls controls(&fBrowser);
    controls.SetSlot(kAWSSlot_FocusControl, reinterpret_cast<void*>(+[](void*, void*) { ++focused; }));
    Open("http://a.example/i.html", "<form><input id=t><input id=p type=password><textarea id=a></textarea>"
                                    "<input id=c type=checkbox></form>");
    uintptr_t& flags = fBrowser.fScriptHost.fFlags;
    int32_t edits = 0;
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept);
        flags = kept ? flags | TOVA_SCRIPTHOST_NO_TEXT_INPUT : flags & ~TOVA_SCRIPTHOST_NO_TEXT_INPUT;
        for (const char* id : {"p", "a", "t", "c"}) {
            SCOPED_TRACE(id);
            Run((std::string("document.getElementById('") + (id[0] == 't' ? "p" : "t") + "').focus(); 1").c_str());
            RunWindow();
            for (auto& text : host_controls::gTexts)
                text.second = "edit " + std::to_string(++edits);
            focused = 0;
            Run((std::string("document.getElementById('") + id + "').focus(); 1").c_str());
            RunWindow();
            EXPECT_EQ(Run("document.activeElement.id"), id);
            EXPECT_EQ(focused, !kept && id[0] != 'c' ? 1 : 0);
        }
    }
    flags &= ~TOVA_SCRIPTHOST_NO_TEXT_INPUT;
}

// While the pointer moves the focus, a focus or blur handler moves it no
// further; a script outside such a handler still moves it.
TEST_F(DOMClickTest, FocusHandlersLeaveThePointersFocusAlone)
{
    const HostControls controls(&fBrowser);
    Open("http://a.example/p.html",
         "<a id=k href='y.html' onfocus=\"document.getElementById('l').focus()\">k</a><a id=l href='x.html'>l</a>"
         "<a id=m href='z.html' onblur=\"document.getElementById('l').focus()\">m</a>");
    const char* const kFocused = "var a = document.activeElement; a.id || a.tagName";
    uint32_t& flags = TBrowserPane_PageParts(fRoot)->fLayout.fEditor.fEditorFlag;
    for (const bool pointer : {false, true}) {
        SCOPED_TRACE(pointer);
        flags = pointer ? flags | TOVA_EDITOR_POINTERFOCUS : flags & ~uint32_t(TOVA_EDITOR_POINTERFOCUS);
        Run("document.getElementById('k').focus(); 1");
        RunWindow();
        EXPECT_EQ(Run(kFocused), pointer ? "k" : "l");
        Run("document.getElementById('m').focus(); 1");
        RunWindow();
        Run("document.getElementById('m').blur(); 1");
        RunWindow();
        EXPECT_EQ(Run(kFocused), pointer ? "BODY" : "l");
    }
    flags &= ~uint32_t(TOVA_EDITOR_POINTERFOCUS);
}

// A focus handler in a frame that moves the focus into its parent page (and
// the parent's that moves it back) leaves the pointer's focus alone too.
TEST_F(DOMClickTest, FocusHandlersOfAFrameAndItsPageLeaveThePointersFocusAlone)
{
    const HostControls controls(&fBrowser);
    PageServer server(
        {{"/top.html", "<html><body><script>var n = 0;</script><a id=p href=x.html onfocus=\"n++;"
                       " document.getElementById('f').contentDocument.getElementById('q').focus()\">p</a>"
                       "<a id=m href=z.html onblur=\"document.getElementById('f').contentDocument.getElementById('q')"
                       ".focus()\">m</a><iframe id=f src=in.html></iframe></body></html>"},
         {"/in.html", "<html><body><a id=q href=y.html onfocus=\"parent.n++; parent.document.getElementById('p').focus()\">q</a>"
                      "</body></html>"}});
    ShowWithFrame(server);
    if (HasFatalFailure())
        return;
    for (TBrowserPane* pane : {fRoot, fRoot->fFirstChild})
        TBrowserPane_PageParts(pane)->fLayout.fEditor.fEditorFlag |= TOVA_EDITOR_POINTERFOCUS;
    Run("document.getElementById('p').focus(); 1");
    for (int i = 0; i < 100; ++i)
        RunBrowser();
    EXPECT_EQ(Run("n"), "1");
    Run("document.getElementById('m').focus(); 1");
    for (int i = 0; i < 20; ++i)
        RunBrowser();
    Run("document.getElementById('m').blur(); 1");
    for (int i = 0; i < 20; ++i)
        RunBrowser();
    EXPECT_EQ(Run("n"), "1");
}


// A link that holds its frame's focus while the window's focus is in another
// page is no focus to give up: blurring it leaves the focus where it is.
TEST_F(DOMClickTest, BlurOfAFramesLinkLeavesTheWindowsFocusInAnotherPage)
{
    const HostControls controls(&fBrowser);
    ShowLinkBesideAFrameOfALink();
    if (HasFatalFailure())
        return;
    RunThenStep("var q = document.getElementById('f').contentDocument.getElementById('q'); q.focus(); 1");
    RunThenStep("document.getElementById('p').focus(); 1");
    ASSERT_EQ(TBrowserWindow_FocusedPane(fRoot->fWindow), fRoot);
    RunThenStep("q.blur(); 1");
    EXPECT_EQ(TBrowserWindow_FocusedPane(fRoot->fWindow), fRoot);
    EXPECT_EQ(RunThenStep("document.activeElement.id"), "p");
}

// A document has the focus when its window's focus is in its pane or in a
// frame inside it: a page with the focus in its frame has it, the frame's
// document only while the focus is there.
TEST_F(DOMClickTest, ADocumentHasTheFocusWhileItsPaneOrAFrameInItHoldsIt)
{
    const HostControls controls(&fBrowser);
    ShowLinkBesideAFrameOfALink();
    if (HasFatalFailure())
        return;
    const char* const kBoth = "[document.hasFocus(), frames[0].document.hasFocus()].join()";
    RunThenStep("document.getElementById('p').focus(); 1");
    EXPECT_EQ(RunThenStep(kBoth), "true,false");
    RunThenStep("frames[0].document.getElementById('q').focus(); 1");
    EXPECT_EQ(RunThenStep(kBoth), "true,true");
    (void)TBrowserWindow_ChangeFocus(fRoot->fWindow, fRoot, nullptr, 0, 0, 0);
    EXPECT_EQ(RunThenStep(kBoth), "true,false");
}

// A page hears "focus" and "blur" at its body's handlers and its window's
// listeners as the focus enters or leaves its pane; a link's focus within
// the page is the link's alone.
TEST_F(DOMClickTest, APageHearsFocusAndBlurAsTheFocusEntersOrLeavesItsPane)
{
    struct Row {
        const char* name;
        const char* top;    // the top page's body tag and script
        const char* frame;  // the frame page's
    };
    const Row rows[] = {
        {"the body's handlers", "<body onblur=\"n += 10\" onfocus=\"n += 100\"><script>var n = 0;</script>",
         "<body onfocus=\"parent.n += 1000\" onblur=\"parent.n += 10000\"><script></script>"},
        {"the window's handler properties",
         "<body><script>var n = 0; window.onblur = function() { n += 10 }; onfocus = function() { n += 100 };</script>",
         "<body><script>onfocus = function() { parent.n += 1000 }; window.onblur = function() { parent.n += 10000 };"
         "</script>"},
        {"the window's listeners",
         "<body><script>var n = 0; window.addEventListener('blur', function() { n += 10 }, false);"
         " window.addEventListener('focus', function() { n += 100 }, false);</script>",
         "<body><script>window.addEventListener('focus', function() { parent.n += 1000 }, false);"
         " window.addEventListener('blur', function() { parent.n += 10000 }, false);</script>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string top = std::string("<html>") + row.top +
                                "<a id=p href=x.html>p</a><iframe id=f src=in.html></iframe></body></html>";
        const std::string frame = std::string("<html>") + row.frame + "<a id=q href=y.html>q</a></body></html>";
        PageServer server({{"/top.html", top.c_str()}, {"/in.html", frame.c_str()}});
        ShowWithFrame(server);
        if (HasFatalFailure())
            return;
        TBrowserWindow* window = fRoot->fWindow;
        TBrowserPane* inner = fRoot->fFirstChild;
        const auto focus = [&](TBrowserPane* pane) {
            (void)TBrowserWindow_ChangeFocus(window, pane, nullptr, 0, 0, 0);
            for (int i = 0; i < 20; ++i)
                RunBrowser();
        };
        RunThenStep("document.getElementById('p').focus(); 1");
        EXPECT_EQ(Run("n"), "0") << "a link's focus stays in the page";
        focus(inner);
        EXPECT_EQ(Run("n"), "1010") << "the top page's blur, then the frame's focus";
        focus(fRoot);
        EXPECT_EQ(Run("n"), "11110") << "the frame's blur, then the top page's focus";
    }
}

}  // namespace
