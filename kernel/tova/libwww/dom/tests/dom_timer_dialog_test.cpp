// A real page's timers and dialogs: timers fire through the browser loop in
// the order they were set and stop in a suspended pane; a dialog waits for
// the host's answer, which reaches the script, and a second one waits for
// the first. The methods a handset lacks only tell the host.
#include "tova/libwww/browser/tests/browser_page_support.h"
#include "tova/libwww/dom/tests/dom_event_log_support.h"
#include "tova/libwww/dom/tests/dom_page_support.h"

#include "script/tjs_engine.h"
#include "script/tjs_gc.h"
#include "script/tjs_interp.h"
#include "script/tjs_object.h"
#include "script/tjs_string.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/dom/tova_dom0_module.h"
#include "tova/libwww/dom/tova_dom_dialog.h"
#include "tova/libwww/dom/tova_dom_nav.h"
#include "tova/libwww/dom/tova_dom_progress.h"
#include "tova/libwww/dom/tova_dom_timer.h"

namespace {

std::vector<DOMHeardEvent>& gHeard = gDOMHeardEvents;
void HearEvent(TDOMBind*, int32_t code, uintptr_t, uintptr_t second)
{
    if (code == TOVA_DOM_EVENT_TOO_FEW_ARGUMENTS || code == TOVA_DOM_EVENT_NO_METHOD)
        gHeard.push_back({code, reinterpret_cast<const char*>(second)});
}

class DOMTimerDialogTest : public BrowserPageTest {
protected:
    void SetUp() override
    {
        BrowserPageTest::SetUp();
        gHeard.clear();
        TovaTestClock::Set(1);
    }
    void TearDown() override
    {
        TovaTestClock::Set(1);
        BrowserPageTest::TearDown();
        // The next test of this program starts with the clock stopped, as a
        // program of its own would.
        TovaTestClock::Set(0);
    }
    void Open(const char* script)
    {
        const std::string html = std::string("<html><body><p>p</p><script>") + script + "</script></body></html>";
        ASSERT_TRUE(Load(html.c_str(), nullptr, "http://a.example/page.html"));
        RunWindow();
        ASSERT_NE(fRoot->fScriptContext, nullptr);
        fKlass = &fBrowser.fScriptEngineClass.fBind;
    }
    // The value of the expression in the page's context, as text.
    std::string Eval(const char* source) { return DOMPageRun(fRoot->fScriptContext, source); }
    // One turn of the browser loop; the dialogs it posted, answered by
    // `answer` (nil: left waiting in the queue), with their messages.
    std::vector<std::string> Turn(const std::function<void(TBrowserCommand*, TBrowserReply*)>& answer = nullptr)
    {
        (void)TBrowser_AllProgress(&fBrowser);
        std::vector<std::string> shown;
        if (!answer)
            return shown;
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
            if (IsDialog(command->fType))
                shown.push_back(command->fMessage);
            TBrowserReply reply{};
            TBrowserReply_Initialize(&reply, command);
            answer(command, &reply);
            (void)TBrowser_ReplyToCommand(&fBrowser, command, &reply);
            TBrowser_CommandDrop(&fBrowser, command);
        }
        return shown;
    }
    static bool IsDialog(int32_t code) { return code >= TOVA_BROWSER_CMD_ALERT && code <= TOVA_BROWSER_CMD_PROMPT; }
    // The queued commands of the code, or of every dialog's with -1.
    int32_t Queued(int32_t code)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < TBrowserCommandQueue_Count(&fBrowser.fCommandQueue); ++i) {
            TBrowserCommand command;
            if (TBrowser_CommandPeek(&fBrowser, TBrowserCommandQueue_ItemAt(&fBrowser.fCommandQueue, i), &command))
                n += code < 0 ? IsDialog(command.fType) : command.fType == code;
        }
        return n;
    }
    int32_t QueuedDialogs() { return Queued(-1); }
    int32_t Timers() const { return fKlass->fTimerCount; }
    TDOMBindClass* fKlass = nullptr;
};

void Ok(TBrowserCommand*, TBrowserReply* reply) { reply->fAnswer = 1; }

TEST_F(DOMTimerDialogTest, TimersFireInTheOrderTheyWereSetAndAnIntervalEndsItself)
{
    Open("var log = '';"
         "setTimeout(function (a, b) { log += 'f' + a + b; }, 30, 1, 2);"
         "setTimeout(\"log += 's'\", 30);"
         "setTimeout(\"log += 'early'\", 5);"
         "var n = 0, id = setInterval(function () { log += 'i'; if (++n == 3) clearInterval(id); }, 10);"
         "var none = setTimeout('log += 1');");
    EXPECT_EQ(Eval("typeof none"), "undefined");
    ASSERT_EQ(gHeard.size(), 0u) << "no hook installed yet";
    EXPECT_EQ(Timers(), 4);
    EXPECT_EQ(Eval("id"), "4") << "ids count from 1 in the order timers are set";
    for (int32_t i = 0; i < 400 && Timers() > 0; ++i)
        Turn(Ok);
    const std::string log = Eval("log");
    EXPECT_EQ(Timers(), 0) << log;
    EXPECT_NE(log.find("earlyi"), std::string::npos) << log;
    EXPECT_NE(log.find("f12s"), std::string::npos) << "same delay, set order: " << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), 'i'), 3) << "cleared in its own third run: " << log;
}

// A delay at the ends of the integer range neither stops the other timers
// nor turns into a wait of nearly a month: the least fires at once, the
// greatest only waits.
TEST_F(DOMTimerDialogTest, ADelayAtTheEndOfTheRangeKeepsTheOtherTimersGoing)
{
    Open("var log = '';"
         "setTimeout(\"log += 'least'\", -2147483648);"
         "setTimeout(\"log += 'greatest'\", 2147483647);"
         "setTimeout(\"log += ' soon'\", 20);");
    for (int32_t i = 0; i < 100 && Timers() > 1; ++i) {
        const int32_t wait = TDOMBindClass_TimerWait(fKlass);
        EXPECT_LE(wait, 20) << "the loop is told to wake for the timer due soon";
        Turn(Ok);
    }
    EXPECT_EQ(Eval("log"), "least soon");
    EXPECT_EQ(Timers(), 1);
}

TEST_F(DOMTimerDialogTest, TooFewArgumentsAreReportedAndGiveUndefined)
{
    Open("var t;");
    TDOMBindClass_InstallDebugHooks(fKlass, nullptr, HearEvent);
    struct Row {
        const char* call;
        const char* answer;
        const char* heard;
    } rows[] = {
        {"setTimeout('t = 1')", "undefined", "setInterval(), setTimeout()"},
        {"setInterval(function () {})", "undefined", "setInterval(), setTimeout()"},
        {"clearTimeout()", "undefined", "clearInterval(), clearTimeout()"},
        {"alert()", "undefined", "alert()"},
        {"confirm()", "true", "confirm()"},
        {"prompt()", "undefined", "prompt()"},
        {"document.write()", "undefined", "write()"},
        {"document.writeln()", "undefined", "writeln()"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.call);
        gHeard.clear();
        EXPECT_EQ(Eval(row.call), row.answer);
        ASSERT_EQ(gHeard.size(), 1u);
        EXPECT_EQ(gHeard[0].fText, row.heard);
    }
    EXPECT_EQ(Timers(), 0);
    TDOMBindClass_InstallDebugHooks(fKlass, nullptr, nullptr);
}

TEST_F(DOMTimerDialogTest, MethodsTheHandsetLacksTellTheHostAndAnswerAsDesktopPagesExpect)
{
    Open("var t;");
    TDOMBindClass_InstallDebugHooks(fKlass, nullptr, HearEvent);
    struct Row {
        const char* fSource;
        const char* fResult;
        const char* fHeard;
    };
    const Row rows[] = {
        {"print()", "undefined", "4 print()"},
        {"blur() + ',' + routeEvent()", "undefined,undefined", "4 blur(),4 routeEvent()"},
        {"find('a')", "true", "5 find(),4 find()"},
        {"find('a', 1, 2)", "true", "4 find()"},
        {"try { moveBy(1) } catch (e) { e.name + ': ' + e.message }", "TypeError: moveBy is not a function.",
         "5 moveBy(),4 moveBy()"},
        {"try { resizeTo(1, 2) } catch (e) { e.message }", "resizeTo is not a function.", "4 resizeTo()"},
        {"try { enableExternalCapture() } catch (e) { e instanceof TypeError }", "true",
         "4 enableExternalCapture()"},
        {"navigator.preference()", "undefined", "5 preference(),4 preference()"},
        {"navigator.savePreferences()", "undefined", "4 savePreferences()"},
        {"navigator.taintEnabled() + ',' + navigator.javaEnabled()", "false,false", ""},
        {"String(window) + ',' + window.valueOf() + ',' + navigator", "[object Window],[object Window],[object Navigator]",
         ""},
        {"skyloom.version() + ',' + skyloom", "3.4,[object Skyloom]", ""},
        {"find.length + ',' + moveTo.length + ',' + print.length", "3,2,0", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fSource);
        gHeard.clear();
        EXPECT_EQ(Eval(row.fSource), row.fResult);
        EXPECT_EQ(DOMHeardCodes(), row.fHeard);
    }
    TDOMBindClass_InstallDebugHooks(fKlass, nullptr, nullptr);
}

// A level-0 object's text carries the name the host gives its class whole,
// however long the name.
TEST_F(DOMTimerDialogTest, AnObjectsTextCarriesTheHostsClassNameWhole)
{
    Open("var t;");
    static const std::string name(200, 'N');
    fKlass->fClassNameHook = [](TJSClass*, uint32_t) -> const char* { return name.c_str(); };
    EXPECT_EQ(Eval("String(navigator)"), "[object " + name + "]");
    fKlass->fClassNameHook = nullptr;
}

TEST_F(DOMTimerDialogTest, CloseAsksTheBrowserToCloseTheWindowAsAScriptDoes)
{
    Open("var t;");
    while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr))
        TBrowser_CommandDrop(&fBrowser, command);
    EXPECT_EQ(Eval("close() + ',' + window.close.length"), "undefined,0");
    int32_t asked = 0;
    while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
        if (command->fType == TOVA_BROWSER_CMD_CLOSEWINDOW) {
            ++asked;
            EXPECT_EQ(command->fWindow, fRoot->fWindow);
            EXPECT_EQ(command->fRequester, fRoot);
            EXPECT_EQ(command->u.fCloseWindow.fValue, 2);
        }
        TBrowser_CommandDrop(&fBrowser, command);
    }
    EXPECT_EQ(asked, 1);
}

TEST_F(DOMTimerDialogTest, TimersOfASuspendedPaneDoNotCountDown)
{
    Open("var ran = 0; setTimeout('ran = 1', 50);");
    fRoot->fPage.fFlags |= TOVA_PANE_SCRIPTS_ABORTED;
    TovaTestClock::Set(20);
    for (int32_t i = 0; i < 20; ++i) {
        (void)TDOMBindClass_FireTimers(fKlass);
        EXPECT_EQ(TDOMBindClass_TimerWait(fKlass), INT_MAX) << "a held pane's timer keeps nobody awake";
    }
    ASSERT_EQ(Timers(), 1);
    EXPECT_EQ(fKlass->fTimerList->fTimeLeft, 50);
    fRoot->fPage.fFlags &= ~uint32_t(TOVA_PANE_SCRIPTS_ABORTED);
    for (int32_t i = 0; i < 40 && Timers() > 0; ++i)
        Turn(Ok);
    EXPECT_EQ(Eval("ran"), "1");
}

// What a timer writes into its page after the page has loaded replaces
// the page a moment later, in a host that sleeps between the browser's
// steps as long as the browser asks it to; a window that shows pages only
// once complete shows the written page too, though no script closes it.
TEST_F(DOMTimerDialogTest, ATimersWriteAfterTheLoadShowsInAHostThatSleepsAsAsked)
{
    for (const bool progressive : {true, false}) {
        SCOPED_TRACE(progressive);
        Open("setTimeout(\"document.write('<p>a</p><p>b</p><p>c</p>')\", 300);");
        TBrowser_WindowSetProgressiveDisplayMode(&fBrowser, fWindow, progressive ? 1 : 0);
        ASSERT_EQ(Paragraphs(), 1);
        const TContent* loaded = fRoot->fPageContent;
        int32_t slept = 0;
        bool rests = false;
        for (int32_t step = 0; step < 1000 && slept < 10000; ++step) {
            const int32_t wait = TBrowser_AllProgress(&fBrowser);
            while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr))
                TBrowser_CommandDrop(&fBrowser, command);
            // Nothing would wake the host again.
            rests = wait == INT_MAX;
            if (rests)
                break;
            TovaTestClock::Advance(uint32_t(wait));
            slept += wait;
        }
        EXPECT_TRUE(rests);
        EXPECT_NE(fRoot->fPageContent, loaded) << "the written page took the loaded one's place";
        if (progressive) {
            EXPECT_EQ(Paragraphs(), 3);
        }
        EXPECT_EQ(Paragraphs(TOVA_EDITOR_PARA_WRAPPED), 3) << "the written page is laid out, not held back for its end";
    }
}

// A frame's timer that writes into the page holding the frame has that page
// laid out again in a host that sleeps as long as the browser asks: the
// write is shown before the host rests, not when something else wakes it.
TEST_F(DOMTimerDialogTest, AFramesTimerWritingIntoItsParentShowsBeforeTheHostRests)
{
    ASSERT_TRUE(Load("<html><body><p>p</p><iframe></iframe></body></html>", nullptr, "http://a.example/page.html"));
    RunWindow();
    TBrowserPane* frame = fRoot->fFirstChild;
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(Load("<html><body><script>setTimeout(\"var d = parent.document;"
                     " d.body.appendChild(d.createElement('p')).appendChild(d.createTextNode('new'))\", 300);"
                     "</script></body></html>",
                     frame, "http://a.example/frame.html"));
    RunWindow();
    const int32_t before = Paragraphs();
    int32_t slept = 0;
    bool rests = false;
    for (int32_t step = 0; step < 1000 && slept < 10000 && !rests; ++step) {
        const int32_t wait = TBrowser_AllProgress(&fBrowser);
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr))
            TBrowser_CommandDrop(&fBrowser, command);
        rests = wait == INT_MAX;
        if (!rests) {
            TovaTestClock::Advance(uint32_t(wait));
            slept += wait;
        }
    }
    EXPECT_TRUE(rests);
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(Paragraphs(), before + 1);
    EXPECT_FALSE(TPageEditor_IsFormatPending(&parts->fLayout.fEditor)) << "the written paragraph waits unformatted";
}

// A window clears its own timers only: an id of a timer another window
// holds (a frame's, or one a frame set on its parent) stops nothing unless
// asked of that window.
TEST_F(DOMTimerDialogTest, AWindowClearsOnlyItsOwnTimers)
{
    const struct {
        const char* fClear;
        const char* fLog;
    } rows[] = {
        {"clearTimeout(frames[0].ft); frames[0].clearTimeout(frames[0].pt)", "frame parent "},
        {"frames[0].clearTimeout(frames[0].ft); clearTimeout(frames[0].pt)", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fClear);
        ASSERT_TRUE(Load("<html><body><script>var log = '';</script><iframe></iframe></body></html>", nullptr,
                         "http://a.example/page.html"));
        RunWindow();
        TBrowserPane* frame = fRoot->fFirstChild;
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(Load("<html><body><script>var ft = setTimeout(\"parent.log += 'frame '\", 100);"
                         "var pt = parent.setTimeout(\"log += 'parent '\", 100);</script></body></html>",
                         frame, "http://a.example/frame.html"));
        RunWindow();
        fKlass = &fBrowser.fScriptEngineClass.fBind;
        ASSERT_EQ(Timers(), 2);
        Eval(row.fClear);
        for (int32_t i = 0; i < 100 && Timers() > 0; ++i) {
            TovaTestClock::Advance(5);
            Turn(Ok);
        }
        EXPECT_EQ(Timers(), 0);
        EXPECT_EQ(Eval("log"), row.fLog);
    }
}

// An inline frame a script takes out of the page keeps its page, since the
// script may put it back, but the page's timers wait while it is out: an
// interval of a frame no one sees would go on writing into its parent.
TEST_F(DOMTimerDialogTest, AFrameTakenOutOfThePageHoldsItsTimersUntilItIsBack)
{
    ASSERT_TRUE(Load("<html><body><script>var ticks = 0;</script><iframe id=f></iframe></body></html>", nullptr,
                     "http://a.example/page.html"));
    RunWindow();
    TBrowserPane* frame = fRoot->fFirstChild;
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(Load("<html><body><script>setInterval('parent.ticks++', 10);</script></body></html>", frame,
                     "http://a.example/frame.html"));
    RunWindow();
    const auto rounds = [&](int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            (void)TBrowser_AllProgress(&fBrowser);
            while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr))
                TBrowser_CommandDrop(&fBrowser, command);
            TovaTestClock::Advance(10);
        }
    };
    rounds(20);
    ASSERT_NE(Eval("ticks"), "0") << "the frame's interval runs while the frame is shown";
    EXPECT_EQ(Eval("var f = document.getElementById('f'); document.body.removeChild(f) === f"), "true");
    rounds(5);
    Eval("ticks = 0");
    rounds(30);
    EXPECT_EQ(Eval("ticks"), "0") << "a frame out of the page runs no timer";
    EXPECT_EQ(Eval("document.body.appendChild(f) === f"), "true");
    rounds(30);
    EXPECT_NE(Eval("ticks"), "0") << "put back, the frame's page goes on";
    // Moved into an element out of the page, it is held the same way.
    Eval("var d = document.createElement('div'); d.appendChild(f)");
    rounds(5);
    Eval("ticks = 0");
    rounds(30);
    EXPECT_EQ(Eval("ticks"), "0") << "a frame moved out of the page runs no timer";
    Eval("document.body.appendChild(d)");
    rounds(30);
    EXPECT_NE(Eval("ticks"), "0");
}

// A frame's window outlives its element only as long as the element does:
// taken out but held by the script, the frame keeps its page, to come back
// with it; once nothing holds the element and a collection takes it, the
// pane goes, and what the script kept of its window reads it closed and
// neither navigates nor writes nor submits there.
TEST_F(DOMTimerDialogTest, AFramesWindowClosesWithItsElementNotBefore)
{
    ASSERT_TRUE(Load("<html><body><script>var x = 1;</script><div id=h><iframe id=f></iframe></div></body></html>",
                     nullptr, "http://a.example/page.html"));
    RunWindow();
    TBrowserPane* frame = fRoot->fFirstChild;
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(Load("<html><body><form action=/s><input name=q></form><script>var here = 1;</script></body></html>",
                     frame, "http://a.example/frame.html"));
    RunWindow();
    const auto drop = [&] {
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr))
            TBrowser_CommandDrop(&fBrowser, command);
    };
    EXPECT_EQ(Eval("var w = frames[0], l = w.location, d = w.document, g = d.forms[0];"
                   "var f = document.getElementById('f'); f.parentNode.removeChild(f);"
                   "frames.length + ',' + w.closed + ',' + w.here"),
              "0,false,1");
    EXPECT_EQ(Eval("document.body.appendChild(f); frames.length + ',' + w.here"), "1,1") << "back with its page";
    Eval("document.body.removeChild(f); f = null; 1");
    RunWindow();
    TJSGC_Collect(fRoot->fScriptContext->fEngine, TOVA_JSGC_GEN_PERMANENT);
    RunWindow();
    EXPECT_EQ(fRoot->fFirstChild, nullptr) << "the frame's pane went with its element";
    drop();
    const struct {
        const char* fSource;
        const char* fResult;
    } rows[] = {
        {"w.closed + ',' + w.here", "true,undefined"},
        {"w.location = 'http://a.example/w.html'; typeof w.location", "undefined"},
        {"l.href = 'http://a.example/l.html'; 1", "1"},
        {"try { d.write('x'); 'written' } catch (e) { 'refused' }", "refused"},
        {"try { g.submit(); 'sent' } catch (e) { 'refused' }", "refused"},
        {"try { l.replace('http://a.example/r.html'); 'went' } catch (e) { 'refused' }", "refused"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fSource);
        EXPECT_EQ(Eval(row.fSource), row.fResult);
        EXPECT_EQ(Queued(TOVA_BROWSER_CMD_LOAD), 0) << "nothing loads for the pane gone";
        drop();
    }
}

// A page that swaps its inline frame, a new element for the one it takes
// out, again and again keeps what it shows in a pane: the panes of frames
// out of the page give way to a new one's at the browser's pane limit,
// where after nine swaps the new frames showed nothing.
TEST_F(DOMTimerDialogTest, AFrameTakenOutGivesItsPaneToANewOneAtThePaneLimit)
{
    ASSERT_TRUE(Load("<html><body><script>var kept = null;</script><div id=d><iframe></iframe></div></body></html>",
                     nullptr, "http://a.example/page.html"));
    RunWindow();
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_NE(depot, nullptr);
    TPageOutline* outline = &TBrowserPane_PageParts(fRoot)->fNetDocs.fCurrent->fOutline;
    // Frames out of the page that gave their panes up.
    int32_t givenUp = 0;
    const auto expectOneShownWithItsPane = [&] {
        int32_t shown = 0;
        givenUp = 0;
        TPageDepot_EachFrame(depot, [&](tova_pix, const TPageFrame& frame) {
            if (TPageOutline_IsAncestorOf(outline, TPageOutline_Root(outline), frame.fFrameElement)) {
                EXPECT_NE(frame.fFramePane, nullptr) << "the frame in the page has a pane";
                ++shown;
            } else if (!frame.fFramePane) {
                ++givenUp;
            }
            return false;
        });
        EXPECT_EQ(shown, 1);
        EXPECT_LE(TBrowser_PaneCount(&fBrowser), fBrowser.fPaneClass.fMaxPanes);
    };
    for (int32_t swap = 1; swap <= 14; ++swap) {
        SCOPED_TRACE(swap);
        const int32_t panes = TBrowser_PaneCount(&fBrowser);
        const int32_t before = givenUp;
        ASSERT_EQ(Eval("var d = document.getElementById('d'); var out = d.removeChild(d.firstChild);"
                       "if (!kept) kept = out; d.appendChild(document.createElement('iframe')) !== null"),
                  "true");
        RunWindow();
        expectOneShownWithItsPane();
        if (givenUp > before) {
            EXPECT_EQ(panes, fBrowser.fPaneClass.fMaxPanes) << "frames out of the page keep their panes while there is room";
        }
    }
    EXPECT_GT(givenUp, 0);
    // The first frame, whose pane went meanwhile, gets one again when put back.
    ASSERT_EQ(Eval("d.removeChild(d.firstChild); d.appendChild(kept) === kept"), "true");
    RunWindow();
    expectOneShownWithItsPane();
}

// A frame whose own script takes it out of the page and has a new one made
// at the pane limit keeps its pane while the script runs: the frames out of
// the page that run nothing give theirs up.
TEST_F(DOMTimerDialogTest, AFrameWhoseScriptTakesItOutKeepsItsPaneWhileTheScriptRuns)
{
    ASSERT_TRUE(Load("<html><body><script>var n = 0;</script><div id=d><iframe></iframe></div></body></html>",
                     nullptr, "http://a.example/page.html"));
    RunWindow();
    while (TBrowser_PaneCount(&fBrowser) < fBrowser.fPaneClass.fMaxPanes) {
        ASSERT_EQ(Eval("var d = document.getElementById('d'); d.removeChild(d.firstChild);"
                       "d.appendChild(document.createElement('iframe')) !== null"),
                  "true");
        RunWindow();
    }
    TBrowserPane* frame = fRoot->fFirstChild;
    while (frame && frame->fNextSibling)
        frame = frame->fNextSibling;
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(Load("<html><body><script>var d = parent.document.getElementById('d');"
                     "d.removeChild(d.firstChild); d.appendChild(parent.document.createElement('iframe'));"
                     "parent.n = 1;</script></body></html>",
                     frame, "http://a.example/frame.html"));
    RunWindow();
    EXPECT_EQ(Eval("n"), "1") << "the script ran to its end";
    EXPECT_EQ(Eval("d.firstChild.contentWindow !== null"), "true");
}

// Withholding the scroll offsets, as one generation's handsets do, takes
// nothing from the dialogs; the class flag of their own still answers at once.
TEST_F(DOMTimerDialogTest, TheScrollOffsetFlagLeavesTheDialogsShown)
{
    const struct {
        uint32_t flags;
        int32_t asked;
    } rows[] = {{TOVA_DOM_CLASS_NO_SCROLL_OFFSETS, 1}, {TOVA_DOM_CLASS_NO_DIALOGS, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.flags);
        uint32_t& flags = fBrowser.fScriptEngineClass.fBind.fFlags;
        const uint32_t saved = flags;
        flags |= row.flags;
        Open("alert('one'); var after = 1;");
        for (int32_t i = 0; i < 20; ++i)
            (void)Turn();
        EXPECT_EQ(QueuedDialogs(), row.asked);
        flags = saved;
    }
}

// A second alert waits for the first answer; a timer due meanwhile waits
// behind the script that waits for the host.
TEST_F(DOMTimerDialogTest, ASecondAlertAndATimerWaitForTheFirstAnswer)
{
    Open("var t = 0; setTimeout('t = 1', 0); alert('one'); alert('two'); var after = 1;");
    std::vector<std::string> shown;
    for (int32_t i = 0; i < 20; ++i) {
        auto s = Turn();
        shown.insert(shown.end(), s.begin(), s.end());
    }
    ASSERT_EQ(QueuedDialogs(), 1) << "only the first alert is asked";
    EXPECT_EQ(Eval("t"), "0") << "the timer waits behind the alert";
    EXPECT_TRUE(TDOMBind_IsWaitForDialog(fRoot->fScriptContext->fDOMBind));
    std::vector<std::string> messages;
    for (int32_t i = 0; i < 60 && Eval("typeof after") != "number"; ++i) {
        auto s = Turn(Ok);
        messages.insert(messages.end(), s.begin(), s.end());
    }
    EXPECT_EQ(messages, (std::vector<std::string>{"one", "two"}));
    for (int32_t i = 0; i < 20 && Timers() > 0; ++i)
        Turn(Ok);
    EXPECT_EQ(Eval("t"), "1");
    EXPECT_EQ(TDOMBind_DialogRecord(fRoot->fScriptContext->fDOMBind), nullptr);
}

// A handset whose windows keep their scroll offsets to themselves still
// asks its user: the two flags of the binding class are apart.
TEST_F(DOMTimerDialogTest, WithheldScrollOffsetsLeaveTheDialogsOn)
{
    fBrowser.fScriptEngineClass.fBind.fFlags |= TOVA_DOM_CLASS_NO_SCROLL_OFFSETS;
    Open("alert('one'); var after = 1;");
    for (int32_t i = 0; i < 20; ++i)
        (void)Turn();
    EXPECT_EQ(QueuedDialogs(), 1);
    EXPECT_EQ(Eval("typeof after + typeof pageXOffset"), "undefinedundefined") << "the script waits for the answer";
}

// While the host shows a dialog and has not answered it, the script looks
// for the answer now and then: the browser lets the host rest between.
TEST_F(DOMTimerDialogTest, AScriptWaitingForAnAnswerLetsTheHostRest)
{
    Open("alert('one'); var after = 1;");
    TBrowserCommand* shown = nullptr;
    for (int32_t i = 0; i < 20 && !shown; ++i) {
        (void)TBrowser_AllProgress(&fBrowser);
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
            if (IsDialog(command->fType)) {
                shown = command;
                break;
            }
            TBrowser_CommandDrop(&fBrowser, command);
        }
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_GT(TBrowser_AllProgress(&fBrowser), 0) << "the script's look for the answer is asked again at once";
    TBrowserReply reply{};
    TBrowserReply_Initialize(&reply, shown);
    Ok(shown, &reply);
    (void)TBrowser_ReplyToCommand(&fBrowser, shown, &reply);
    TBrowser_CommandDrop(&fBrowser, shown);
    for (int32_t i = 0; i < 20 && Eval("typeof after") != "number"; ++i)
        Turn(Ok);
    EXPECT_EQ(Eval("after"), "1");
}

// While a script holds up the page's parse (here it waits for the host's
// answer to an alert), a window with progressive display shows what came
// before the script; the handset's page windows have it off, and show the
// page only once it is whole.
TEST_F(DOMTimerDialogTest, APageHeldUpByAScriptIsShownBeforeItsEndOnlyWithProgressiveDisplay)
{
    for (const bool progressive : {true, false}) {
        SCOPED_TRACE(progressive);
        TBrowser_WindowSetProgressiveDisplayMode(&fBrowser, fWindow, progressive ? 1 : 0);
        Open("alert('wait'); var after = 1;");
        for (int32_t i = 0; i < 20; ++i)
            (void)Turn();
        ASSERT_EQ(QueuedDialogs(), 1);
        EXPECT_EQ(Paragraphs(TOVA_EDITOR_PARA_WRAPPED), progressive ? 1 : 0);
        for (int32_t i = 0; i < 60 && Eval("typeof after") != "number"; ++i)
            (void)Turn(Ok);
        RunWindow();
        EXPECT_EQ(Paragraphs(TOVA_EDITOR_PARA_WRAPPED), 1);
    }
}

TEST_F(DOMTimerDialogTest, TheAnswersOfConfirmAndPromptReachTheScript)
{
    struct Row {
        const char* script;
        int32_t answer;
        const char* entered;
        const char* shown;
        const char* result;
    } rows[] = {
        {"var r = confirm('sure?')", 1, nullptr, "sure?", "true"},
        {"var r = confirm('sure?', 'yes', 'no')", 0, nullptr, "sure?", "false"},
        {"var r = confirm('sure?', 'yes', 'no', 'more')", 1, nullptr, "sure?", "true"},
        {"var r = prompt('name?', 'bob')", 1, "ann", "name?", "ann"},
        {"var r = prompt('name?', 'bob')", 1, "", "name?", ""},
        {"var r = String(prompt('name?', 'bob'))", 0, "ann", "name?", "null"},
        {"alert('hi'); var r = 'went on'", 0, nullptr, "hi", "went on"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        Open(row.script);
        std::vector<std::string> shown;
        std::vector<int32_t> origins;
        for (int32_t i = 0; i < 40 && Eval("typeof r") == "undefined"; ++i) {
            auto s = Turn([&](TBrowserCommand* command, TBrowserReply* reply) {
                if (IsDialog(command->fType))
                    origins.push_back(command->fOrigin.fKind);
                reply->fAnswer = row.answer;
                reply->fWord2 = row.entered;
            });
            shown.insert(shown.end(), s.begin(), s.end());
        }
        EXPECT_EQ(shown, std::vector<std::string>{row.shown});
        EXPECT_EQ(Eval("r"), row.result);
        // The host is told which script asks, as for a load.
        EXPECT_EQ(origins, std::vector<int32_t>{TOVA_DOM_ORIGIN_SCRIPT});
    }
}

// open asks the host for a window and, run again after the answer, gives
// the window the host named (here the page's own, loading nothing), or null
// for none; a window of the name is given at once.
TEST_F(DOMTimerDialogTest, OpenGivesTheWindowTheHostOpenedOrNull)
{
    struct Row {
        const char* fScript;
        bool fAnswerOwnPane;
        const char* fURL;
        const char* fTarget;
        const char* fFeatures;
        const char* fResult;
    };
    const Row rows[] = {
        {"var w = open('b.html', 'side', 'width=50')", false, "http://a.example/b.html", "side", "width=50", "null"},
        {"var w = String(open() === window)", true, "", "", "", "true"},
        {"var w = String(open('', '_blank') === window)", true, "", "", "", "true"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fScript);
        Open(row.fScript);
        std::vector<TBrowserCommand> asked;
        for (int32_t i = 0; i < 40 && Eval("typeof w") == "undefined"; ++i)
            Turn([&](TBrowserCommand* command, TBrowserReply* reply) {
                if (command->fType != TOVA_BROWSER_CMD_OPENWINDOW)
                    return;
                asked.push_back(*command);
                reply->fAnswer = row.fAnswerOwnPane ? fRoot->fWindow->fPaneHandle : 0;
                reply->fWord2 = nullptr;
                EXPECT_EQ(command->u.fOpenWindow.fKind, 8);
                EXPECT_STREQ(command->fMessage, row.fURL);
                const TFixedString target = command->u.fOpenWindow.fTarget;
                EXPECT_TRUE(*row.fTarget ? target && TFixedString_IsEqualSS(target, row.fTarget, int32_t(std::strlen(row.fTarget))) : !target);
                EXPECT_STREQ(command->fDefault, row.fFeatures);
            });
        EXPECT_EQ(asked.size(), 1u);
        EXPECT_EQ(Eval("w"), row.fResult);
        EXPECT_EQ(TDOMBind_DialogRecord(fRoot->fScriptContext->fDOMBind), nullptr);
    }
}

// The window the host opened is taken by the script only when it runs
// again; one the host has closed by then gives null, not the closed pane.
TEST_F(DOMTimerDialogTest, OpenGivesNullForAWindowClosedBeforeTheScriptTookIt)
{
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed);
        Open("var w = open('b.html', 'side')");
        TBrowserWindow* opened = nullptr;
        for (int32_t i = 0; i < 40 && Eval("typeof w") == "undefined"; ++i) {
            Turn([&](TBrowserCommand* command, TBrowserReply* reply) {
                if (command->fType != TOVA_BROWSER_CMD_OPENWINDOW)
                    return;
                opened = TBrowser_WindowNewWithInherit(&fBrowser, nullptr, nullptr, nullptr, nullptr);
                ASSERT_NE(opened, nullptr);
                reply->fAnswer = opened->fPaneHandle;
                reply->fWord2 = nullptr;
            });
            if (closed && opened) {
                TBrowser_WindowDelete(&fBrowser, opened);
                opened = nullptr;
            }
        }
        EXPECT_EQ(Eval("w === null"), closed ? "true" : "false");
        EXPECT_EQ(TDOMBind_DialogRecord(fRoot->fScriptContext->fDOMBind), nullptr);
        if (opened)
            TBrowser_WindowDelete(&fBrowser, opened);
    }
}

TEST_F(DOMTimerDialogTest, OpenGivesAWindowOfTheNameAtOnceAndTellsOfNoArguments)
{
    TDOMBindClass_InstallDebugHooks(&fBrowser.fScriptEngineClass.fBind, nullptr, HearEvent);
    Open("name = 'me'; var same = (open('', 'me') === window) + ',' + open.length; var w = open();");
    TDOMBindClass_InstallDebugHooks(fKlass, nullptr, nullptr);
    EXPECT_EQ(Eval("same"), "true,3");
    EXPECT_EQ(DOMHeardCodes(), "5 open()");
    int32_t asked = 0;
    // Dropped unanswered, the one request (the call without arguments) opened nothing.
    while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
        asked += command->fType == TOVA_BROWSER_CMD_OPENWINDOW;
        TBrowser_CommandDrop(&fBrowser, command);
    }
    EXPECT_EQ(asked, 1);
    for (int32_t i = 0; i < 40 && Eval("typeof w") == "undefined"; ++i)
        Turn(Ok);
    EXPECT_EQ(Eval("w"), "null");
}

// A dialog is asked for the window it is called on: a page's own bare
// alert shows; a window that shows in no pane (its entry keeps none)
// asks no one, though its binding still has one.
TEST_F(DOMTimerDialogTest, ADialogOfAWindowWithoutAPaneAsksNoOne)
{
    Open("alert('shown');");
    for (int32_t i = 0; i < 10; ++i)
        Turn();
    EXPECT_EQ(QueuedDialogs(), 1) << "the page's own alert";
    TDOMBind* bind = fRoot->fScriptContext->fDOMBind;
    for (int32_t i = 0; i < 10 && TDOMBind_DialogRecord(bind); ++i)
        Turn(Ok);
    ASSERT_EQ(TDOMBind_DialogRecord(bind), nullptr);
    TDOMWindowEntry* window = bind->fSelfWindowPix;
    window->fPane = nullptr;
    for (const char* call : {"typeof alert('x')", "typeof confirm('x')", "typeof prompt('x', 'd')"}) {
        SCOPED_TRACE(call);
        EXPECT_EQ(Eval(call), "undefined");
        EXPECT_EQ(QueuedDialogs(), 0);
        EXPECT_EQ(TDOMBind_DialogRecord(bind), nullptr);
    }
    window->fPane = fRoot;
}

// A page that goes while its dialog is asked cancels it: the queued command
// must not outlive the binding it names.
TEST_F(DOMTimerDialogTest, APageThatGoesTakesItsDialogAndTimersWithIt)
{
    Open("setInterval('1', 5); alert('one');");
    for (int32_t i = 0; i < 10; ++i)
        Turn();
    ASSERT_EQ(QueuedDialogs(), 1);
    ASSERT_EQ(Timers(), 1);
    ASSERT_TRUE(Load("<html><body><p>next</p></body></html>", nullptr, "http://a.example/next.html"));
    RunWindow();
    for (int32_t i = 0; i < 10; ++i)
        Turn(Ok);
    EXPECT_EQ(Timers(), 0);
    EXPECT_EQ(QueuedDialogs(), 0);
}

// A script stopped by the host while its dialog or window request waits
// leaves no record behind and takes its request back: the page's later
// dialogs are asked, not held for a script gone.
TEST_F(DOMTimerDialogTest, AScriptStoppedWhileItsDialogWaitsHoldsNoLaterDialog)
{
    const struct {
        const char* script;
        int32_t code;
    } rows[] = {{"alert('one'); var after = 1;", TOVA_BROWSER_CMD_ALERT},
                {"open('', 'other'); var after = 1;", TOVA_BROWSER_CMD_OPENWINDOW}};
    for (const auto& row : rows)
        for (const bool host_answers : {false, true}) {
            SCOPED_TRACE(row.script);
            SCOPED_TRACE(host_answers ? "the host answers what it shows" : "the host shows nothing yet");
            Open(row.script);
            for (int32_t i = 0; i < 10; ++i)
                Turn();
            ASSERT_EQ(Queued(row.code), 1);
            TBrowser_WindowAbortScript(&fBrowser, fWindow);
            EXPECT_EQ(Queued(row.code), 0) << "the stopped script's request is taken back";
            EXPECT_TRUE(Turn(host_answers ? Ok : nullptr).empty());
            Eval("setTimeout(\"alert('two'); var done = 1;\", 0)");
            std::vector<std::string> shown;
            for (int32_t i = 0; i < 40 && Eval("typeof done") != "number"; ++i) {
                TovaTestClock::Advance(5);
                auto s = Turn(Ok);
                shown.insert(shown.end(), s.begin(), s.end());
            }
            EXPECT_EQ(Eval("typeof done"), "number");
            EXPECT_EQ(Eval("typeof after"), "undefined") << "the stopped script does not go on";
            EXPECT_EQ(shown, std::vector<std::string>{"two"});
            EXPECT_EQ(TDOMBind_DialogRecord(fRoot->fScriptContext->fDOMBind), nullptr);
        }
}

}  // namespace

namespace {

// The navigator's texts before the host sets any.
TEST_F(DOMTimerDialogTest, TheNavigatorShowsTheDefaultTexts)
{
    Open("var n = 1;");
    struct Row {
        const char* read;
        const char* answer;
    } rows[] = {
        {"navigator.appCodeName", "Mozilla"},
        {"navigator.appVersion", "5.0"},
        {"navigator.appMinorVersion", "undefined"},
        {"navigator.platform", "BREK"},
        {"navigator.language", "ja-JP"},
        {"typeof navigator.appName", "undefined"},
        {"typeof navigator.userAgent + ':' + navigator.userAgent", "string:"},
        {"navigator.platform = 'x'; navigator.platform", "BREK"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.read);
        EXPECT_EQ(Eval(row.read), row.answer);
    }
}

}  // namespace

namespace {

// What a timer holds of its call: an object argument stays locked until the
// timer goes.
TEST_F(DOMTimerDialogTest, ATimersObjectArgumentIsHeldUntilTheTimerIsCleared)
{
    Open("var o = {}; var id;");
    TPageScriptContext* scripts = fRoot->fScriptContext;
    TJSValue v;
    ASSERT_TRUE(TJSObject_GetCS(scripts->fSetupThread, TJSContext_GlobalObject(scripts->fJSContext), "o", &v));
    ASSERT_EQ(v.fKind, JS_PRM_OBJECT);
    const TJSObject o = TJSObject(v.fWord1);
    const int32_t locks = TJSObject_AddGCLock(scripts->fEngine, o, 0);
    EXPECT_EQ(Eval("id = setTimeout(function (x) {}, 100000, o)"), "1");
    EXPECT_EQ(TJSObject_AddGCLock(scripts->fEngine, o, 0), locks + 1);
    EXPECT_EQ(Eval("clearTimeout(id)"), "undefined");
    EXPECT_EQ(Timers(), 0);
    EXPECT_EQ(TJSObject_AddGCLock(scripts->fEngine, o, 0), locks);
}

// A timer whose code waits in a dialog keeps nobody awake: the wait is the
// next timer's that is not running.
TEST_F(DOMTimerDialogTest, ARunningTimerLeavesTheWaitToTheNextOne)
{
    Open("setTimeout(\"alert('x')\", 0); setTimeout('1', 100000);");
    for (int32_t i = 0; i < 20 && QueuedDialogs() == 0; ++i)
        Turn();
    ASSERT_EQ(QueuedDialogs(), 1);
    ASSERT_EQ(Timers(), 2);
    EXPECT_TRUE(fKlass->fTimerList->fRunning);
    const int32_t wait = TDOMBindClass_TimerWait(fKlass);
    EXPECT_GT(wait, 90000);
    EXPECT_LE(wait, 100000);
    for (int32_t i = 0; i < 20 && Timers() > 1; ++i)
        Turn(Ok);
    EXPECT_EQ(Timers(), 1);
}

}  // namespace

namespace {

// Progress entries take turns: a slice that runs out stops after the entry
// it served, the next slice begins after that one and goes round to it; an
// entry that ends is finished with its result and removed, and the page's
// end finishes the rest with -1.
std::string gProgressLog;
int32_t gProgressStepsLeft[3];
int32_t gProgressCost;
int32_t ProgressStep(TDOMBind*, TDOMProgressEntry* entry, int32_t, int32_t* out_wait)
{
    const auto id = int32_t(entry->fOwner);
    gProgressLog += char('A' + id);
    TovaTestClock::Advance(uint32_t(gProgressCost));
    *out_wait = 10 + id;
    return --gProgressStepsLeft[id] > 0 ? TOVA_DOM_PROGRESS_WOULDBLOCK : 7;
}
void ProgressFinish(TDOMBind*, TDOMProgressEntry* entry, int32_t result)
{
    gProgressLog += std::string("/") + char('A' + int32_t(entry->fOwner)) + std::to_string(result);
}

TEST_F(DOMTimerDialogTest, ProgressEntriesTakeTurnsWithinTheirSlices)
{
    TDOMBind bind{};
    for (int32_t& left : gProgressStepsLeft)
        left = 100;
    gProgressStepsLeft[1] = 2;
    for (uintptr_t id = 0; id < 3; ++id)
        ASSERT_NE(TDOMBind_AddProgressEntry(&bind, ProgressStep, ProgressFinish, id), nullptr);
    struct Row {
        int32_t fCost;
        const char* fLog;
        int32_t fWait;
    };
    const Row rows[] = {
        {300, "A", 10},       // the slice ran out after the first
        {300, "B", 11},       // the next begins after it
        {0, "CAB/B7", 10},    // a whole round ends with the one served last; B ends
        {0, "CA", 10},        // B is gone: from after it, round to A
        {300, "C", 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fLog);
        gProgressLog.clear();
        gProgressCost = row.fCost;
        EXPECT_EQ(TDOMBind_RunProgressEntries(&bind, 200), row.fWait);
        EXPECT_EQ(gProgressLog, row.fLog);
    }
    gProgressLog.clear();
    TDOMBind_FinishAllProgressEntries(&bind, -1);
    EXPECT_EQ(gProgressLog, "/A-1/C-1");
    EXPECT_EQ(bind.fProgressEntries, nullptr);
    EXPECT_EQ(TDOMBind_RunProgressEntries(&bind, 200), INT_MAX);
}

// The browser's slice runs each page's entries once, none of a held pane.
TEST_F(DOMTimerDialogTest, TheBrowsersSliceRunsTheEntriesOfEachRunningPage)
{
    Open("var t;");
    TDOMBind* bind = fRoot->fScriptContext->fDOMBind;
    gProgressStepsLeft[0] = 100;
    gProgressCost = 0;
    ASSERT_NE(TDOMBind_AddProgressEntry(bind, ProgressStep, ProgressFinish, 0), nullptr);
    gProgressLog.clear();
    EXPECT_EQ(TDOMBindClass_RunProgressEntries(fKlass), 10);
    EXPECT_EQ(gProgressLog, "A");
    fRoot->fPage.fFlags |= TOVA_PANE_SCRIPTS_ABORTED;
    EXPECT_EQ(TDOMBindClass_RunProgressEntries(fKlass), INT_MAX);
    fRoot->fPage.fFlags &= ~uint32_t(TOVA_PANE_SCRIPTS_ABORTED);
    EXPECT_EQ(gProgressLog, "A");
    TDOMBind_FinishAllProgressEntries(bind, -1);
    EXPECT_EQ(gProgressLog, "A/A-1");
}

}  // namespace

namespace {

// With the BREK08-2nd handsets' binding flags, a timer that clears itself
// while its script waits for an answer is only marked: it stays listed
// until its script ends, and then goes.
TEST_F(DOMTimerDialogTest, AHandsetsRunningTimerThatClearsItselfIsOnlyMarked)
{
    fBrowser.fScriptEngineClass.fBind.fFlags |= TOVA_DOM_CLASS_SHORT_TABLES | TOVA_DOM_CLASS_OLDER_EVENTS;
    Open("var log = ''; var a = setTimeout(function () { clearTimeout(a); alert(1); log += 'a' }, 0);");
    TovaTestClock::Advance(1);
    Turn();
    ASSERT_EQ(Timers(), 1);
    ASSERT_NE(fKlass->fTimerList, nullptr);
    EXPECT_TRUE(fKlass->fTimerList->fFlag & TOVA_DOM_TIMER_CLEARED);
    EXPECT_EQ(Eval("log"), "");
    for (int32_t i = 0; i < 10 && Timers() > 0; ++i) {
        TovaTestClock::Advance(1);
        Turn(Ok);
    }
    EXPECT_EQ(Timers(), 0);
    EXPECT_EQ(Eval("log"), "a");
}

// A timer the page clears never runs from then on, whether it waits, is
// the one running, or has fired and waits its turn behind a script still
// running (the page's own, or a timer's held in a dialog); a text that does
// not compile costs only its own timer.
TEST_F(DOMTimerDialogTest, AClearedTimerRunsNoMore)
{
    const struct {
        const char* fScript;
        const char* fLog;
    } rows[] = {
        {"var a = setTimeout(\"log += 'a'\", 10); clearTimeout(a);", ""},
        {"var a = setTimeout(\"log += 'a'; clearTimeout(b)\", 0); var b = setTimeout(\"log += 'b'\", 0);", "a"},
        {"var a = setInterval(function () { log += 'a'; clearInterval(a) }, 0);", "a"},
        {"var n = 0, a = setInterval(function () { log += 'a'; if (++n == 2) {"
         "  clearInterval(a); a = setInterval(function () { log += 'c'; clearInterval(a) }, 5) } }, 0);",
         "aac"},
        {"var b, a = setTimeout(function () { alert(1); log += 'a'; clearTimeout(b) }, 0);"
         "b = setTimeout(function () { log += 'b' }, 0);",
         "a"},
        {"var b, a = setTimeout(function () { alert(1); log += 'a'; clearTimeout(a); clearInterval(b) }, 0);"
         "b = setInterval(function () { log += 'b' }, 0);",
         "a"},
        {"var b = setTimeout(function () { log += 'b' }, 0); for (var i = 0; i < 20000; i++) {} clearTimeout(b);",
         ""},
        {"setTimeout(\"log += 'a'; )(\", 0); setTimeout(\"log += 'b'\", 0);", "b"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fScript);
        Open((std::string("var log = '';") + row.fScript).c_str());
        for (int32_t i = 0; i < 10000 && Timers() > 0; ++i) {
            TovaTestClock::Advance(1);
            Turn(Ok);
        }
        EXPECT_EQ(Eval("log"), row.fLog);
        EXPECT_EQ(Timers(), 0);
    }
}


// A page opens a window to write into, as its host opens one: an empty page
// that its parser has still to read. The opener's next statements wait for
// that page and write into it; they were given a stand-in document, with no
// open() and refusing the write as another window's.
TEST_F(DOMTimerDialogTest, AWindowOpenedToWriteIntoTakesTheWritesAtOnce)
{
    Open("var w = open('', 'side'), r;"
         "try { w.document.open(); w.document.write('<p id=p>made</p>'); w.document.close(); r = 'written' }"
         " catch (e) { r = e.message }");
    TBrowserWindow* opened = nullptr;
    for (int32_t i = 0; i < 40 && Eval("typeof r") == "undefined"; ++i)
        Turn([&](TBrowserCommand* command, TBrowserReply* reply) {
            if (command->fType != TOVA_BROWSER_CMD_OPENWINDOW)
                return;
            opened = TBrowser_WindowNewWithInherit(&fBrowser, nullptr, nullptr, nullptr, nullptr);
            ASSERT_NE(opened, nullptr);
            ASSERT_TRUE(TBrowserPane_LoadBlank(&opened->fRootPane, tova_handle_nil, 0x140000u));
            reply->fAnswer = opened->fPaneHandle;
            reply->fWord2 = nullptr;
        });
    EXPECT_EQ(Eval("r"), "written");
    for (int32_t i = 0; i < 40 && Eval("!!w.document.getElementById('p')") != "true"; ++i)
        Turn();
    EXPECT_EQ(Eval("w.document.getElementById('p').firstChild.data"), "made");
    if (opened)
        TBrowser_WindowDelete(&fBrowser, opened);
}

}  // namespace
