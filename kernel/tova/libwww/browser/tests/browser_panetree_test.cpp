// Browser panes: the pane limit, the tree walk, the empty document and the content switch after unload handlers.
#include <cstring>
#include <string>
#include <vector>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_historymove.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panelife.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_target.h"
#include "tova/libwww/browser/tova_browser_window.h"

namespace {

// The tests share one command queue per browser, so what one step posts is still there for the
// next. A test that looks at particular commands first empties the queue with TakeCodes, and one
// that needs a page on screen steps the window with RunWindow.
class PaneTreeTest : public BrowserWithWindowTest {
protected:
    // Empties the whole queue and gives the command types in the order they were taken. The type
    // is read before the tidy, and the tidy runs on every command taken, so callers that ignore
    // the result use this simply to drop what is waiting.
    std::vector<int32_t> TakeCodes()
    {
        std::vector<int32_t> codes;
        TBrowserCommand command;
        while (TBrowser_CommandTake(&fBrowser, nullptr, &command)) {
            codes.push_back(command.fType);
            TBrowserCommand_Tidy(&command);
        }
        return codes;
    }
    // Runs the window's steps until it rests.
    void RunWindow()
    {
        // All the work is in the condition: a step that returns 0 asks for another. The limit of
        // 20 turns a window that never rests into failed expectations instead of a hanging test.
        for (int32_t i = 0; i < 20 && TBrowser_WindowProgress(&fBrowser, fWindow) == 0; ++i) {
        }
    }

};

TEST_F(PaneTreeTest, TheBrowserHoldsTenPanes)
{
    std::vector<TBrowserPane*> frames;
    // The root pane counts too, so nine frames bring the browser to ten, the last number it
    // accepts.
    for (int32_t i = 0; i < 9; ++i) {
        TBrowserPane* child = nullptr;
        ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &child), 0) << i;
        frames.push_back(child);
    }
    EXPECT_EQ(TBrowser_PaneCount(&fBrowser), 10);
    EXPECT_TRUE(frames[3]->fPoolRecord) << "the first four come from the pool";
    EXPECT_FALSE(frames[4]->fPoolRecord);
    EXPECT_FALSE(TBrowserPane_CanMake(fRoot, 1));
    // The nine frames may have left commands behind; they are dropped so that the command taken
    // below can only come from the refused frame.
    TakeCodes();
    TBrowserPane* eleventh = nullptr;
    // A refusal shows in three places: the result is -1, the out pointer stays null, and the host
    // is sent an error notice of kind 3.
    EXPECT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &eleventh), -1);
    EXPECT_EQ(eleventh, nullptr);
    TBrowserCommand notice;
    ASSERT_TRUE(TBrowser_CommandTake(&fBrowser, nullptr, &notice));
    EXPECT_EQ(notice.fType, TOVA_BROWSER_CMD_ERRORNOTICE);
    EXPECT_EQ(notice.fNoticeKind, 3);
    EXPECT_EQ(TBrowser_WindowNewWithInherit(&fBrowser, nullptr, nullptr, nullptr, nullptr), nullptr)
        << "nor a window, whose root pane would be the eleventh";
    TakeCodes();

    // The walk visits each pane down and up and ends where it began.
    TPaneTreeVisit walk;
    TPaneTreeVisit_Initialize(&walk, fRoot, 1);
    TBrowserPane* pane = nullptr;
    int32_t direction = 0, depth = 0, downs = 0;
    // Each step adds its change of depth and counts when the direction is 1, the way down. With
    // the root and nine frames that makes ten downs, and the depth returns to 0 only if each way
    // down is matched by a way up.
    do {
        depth += TPaneTreeVisit_Next(&walk, &pane, &direction, tova_true);
        downs += direction == 1 ? 1 : 0;
    } while (!TPaneTreeVisit_IsDone(&walk, fRoot, 0));
    EXPECT_EQ(downs, 10);
    EXPECT_EQ(depth, 0);

    TBrowserPane_RemoveChildren(fRoot);
    EXPECT_EQ(TBrowser_PaneCount(&fBrowser), 1);
    // The pool is an array inside the browser, so its first record can still be read after the
    // frame that used it was removed. The frames made beyond the pool must not be looked at here.
    EXPECT_EQ(fBrowser.fPanePool[0].fPage.fFlags, TOVA_PANE_FREE) << "a pool record is marked free";
}

TEST_F(PaneTreeTest, BlankDocumentReachesPageDone)
{
    // A load that starts returns 1 and leaves its document as the pane's next content. Nothing is
    // shown until the window steps, which is why the URL and type are read from the next content
    // here.
    ASSERT_EQ(TBrowserPane_LoadBlank(fRoot, tova_handle_nil, 0), 1);
    TContent* next = TBrowserPane_NextContent(fRoot);
    ASSERT_NE(next, nullptr);
    TURLStringText url(TContent_URL(next));
    EXPECT_EQ(std::string(url.Text(), size_t(url.Length())), "about:blank");
    EXPECT_EQ(TContent_ContentType(next), 10);
    RunWindow();
    EXPECT_EQ(TBrowserPane_NextContent(fRoot), nullptr);
    // The switch moves the very same content object from next to shown, so the pointer taken
    // before the steps must be the page's content afterwards.
    EXPECT_EQ(fRoot->fPageContent, next);
    EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_STARTED);
    EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);
    const std::vector<int32_t> codes = TakeCodes();
    // A document progress command opens the load and another closes it. What comes between them is
    // left open, so other notices may be added there without breaking the test.
    EXPECT_EQ(codes.front(), TOVA_BROWSER_CMD_DOCPROGRESS);
    EXPECT_EQ(codes.back(), TOVA_BROWSER_CMD_DOCPROGRESS);
}

// A next content replaced keeps the load's place: one count in the window's
// progress, the origin and flags that came with it; an aborted current
// content is counted out once.
TEST_F(PaneTreeTest, AReplacedNextContentKeepsTheLoadAndAnAbortedContentIsCountedOutOnce)
{
    // This load and its replacement carry different request flags, and the kind set on the next
    // line marks the load's origin. The checks after the switch can so tell what was kept from the
    // load and what came with the new content.
    ASSERT_EQ(TBrowserPane_LoadBlank(fRoot, tova_handle_nil, TOVA_CONTENT_BY_MULTICONTENT_ROOT), 1);
    TRequestOrigin_Set(&fRoot->fNextOrigin, 3, 7, tova_pix_nil);
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 1);
    TContent* other = nullptr;
    ASSERT_EQ(NewWritingContent("about:other", 10, &other, TOVA_CONTENT_BY_PROGRAM), TOVA_E_OK);
    TContent_EndWrite(other);
    // The replacement takes over a load that is already counted: the window's progress must stay
    // at 1, neither rising to 2 for the new content nor falling to 0 for the old one.
    TBrowserPane_ReplaceNextContent(fRoot, other, tova_true);
    EXPECT_EQ(TBrowserPane_NextContent(fRoot), other);
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 1);
    EXPECT_EQ(fRoot->fNextOrigin.fKind, 3) << "the origin stays with the load";
    RunWindow();
    EXPECT_EQ(fRoot->fPageContent, other);
    // The shown document answers with the flag the replacement was made with, not with the one the
    // first load was started with.
    EXPECT_EQ(TBrowserPane_DocRequestBy(fRoot), uint32_t(TOVA_CONTENT_BY_PROGRAM));
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);

    ASSERT_EQ(TBrowserPane_LoadBlank(fRoot, tova_handle_nil, 0), 1);
    // The new load is taken away first, so that the only count left in the window is the one set
    // up by hand below for the content that is already shown.
    TBrowserPane_AbortNextContent(fRoot, 0);
    // Clearing the flag and adding one to the progress puts the pane back in the state of a shown
    // content that still counts as loading.
    fRoot->fPage.fFlags &= ~TOVA_PANE_CONTENT_COUNTED;
    TBrowserWindow_CountDocumentProgress(fWindow, 1, fRoot, nullptr, 0);
    // The first abort counts the content out and the flag is set again; the second finds nothing
    // left to count. The progress therefore ends at 0 after two calls, not below it.
    for (int i = 0; i < 2; ++i)
        TBrowserPane_AbortContent(fRoot);
    EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_CONTENT_COUNTED);
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);
    TakeCodes();
}

// The host hears a content's security state when it changes; the end of a
// content (6) is the last it hears of it.
TEST_F(PaneTreeTest, SecurityStatesAreToldOnceEachAndNotAfterTheContentEnded)
{
    std::vector<int32_t> states;
    // Gives only the states told since the last call, because the list is cleared first and the
    // queue is emptied. Other command types are dropped, and the message is compared before the
    // tidy, while the command still holds it.
    auto take = [&] {
        states.clear();
        TBrowserCommand command;
        while (TBrowser_CommandTake(&fBrowser, nullptr, &command)) {
            if (command.fType == TOVA_BROWSER_CMD_SECURESTATE) {
                states.push_back(command.fState);
                EXPECT_STREQ(command.fMessage, "about:blank");
                EXPECT_EQ(command.fPane, fRoot);
            }
            TBrowserCommand_Tidy(&command);
        }
        return states;
    };
    ASSERT_EQ(TBrowserPane_LoadBlank(fRoot, tova_handle_nil, 0), 1);
    EXPECT_EQ(take(), std::vector<int32_t>{0}) << "a plain content is not secure";
    // The first flag is true while the content meant is the pane's next one and false once it is
    // shown; the second says that the content has ended. The state is still 0, as the load told
    // it, so no command is posted.
    TBrowserPane_ReportSecurity(fRoot, tova_true, tova_false);
    EXPECT_TRUE(take().empty()) << "an unchanged state is not told again";
    // A next content that goes is told as ended.
    TBrowserPane_AbortNextContent(fRoot, 1);
    EXPECT_EQ(take(), std::vector<int32_t>{6});

    ASSERT_EQ(TBrowserPane_LoadBlank(fRoot, tova_handle_nil, 0), 1);
    // The switch itself must post no second 0. The single 0 expected here was told when the load
    // began, and the shown content takes over the memory of it.
    RunWindow();
    EXPECT_EQ(take(), std::vector<int32_t>{0}) << "the shown content keeps what its load told";
    TBrowserPane_ReportSecurity(fRoot, tova_false, tova_true);
    EXPECT_EQ(take(), std::vector<int32_t>{6});
    // After the 6 neither a plain state nor a second end is passed on, although a plain state
    // differs from the last one told.
    TBrowserPane_ReportSecurity(fRoot, tova_false, tova_false);
    TBrowserPane_ReportSecurity(fRoot, tova_false, tova_true);
    EXPECT_TRUE(take().empty());
}

// A pane shows a document as it arrives: the switch waits for the
// response's data and type only, which are the load's, not the content's.
TEST_F(PaneTreeTest, TheSwitchWaitsForTheResponsesDataAndTypeNotItsEnd)
{
    TContent* content = nullptr;
    ASSERT_EQ(NewWritingContent("about:blank", TOVA_MIMEID_TEXT_HTML, &content), TOVA_E_OK);
    // The content is given to the pane while it is still open for writing, so that the switch can
    // be tried at a moment when the document has no end yet.
    TBrowserPane_SetContent(fRoot, content);
    TContentSpec* spec = TContent_Spec(content);
    // The rows change only the data and type bits of this word. The rest is kept as it was, and
    // the whole word is put back before the content is really written.
    const uint32_t kept = spec->fFlag;
    // An answer of 0 means wait and 2 means the switch may go ahead. Data alone or type alone
    // still gives 0; only both bits together give 2.
    struct Row {
        uint32_t bits;
        int32_t answer;
    } const rows[] = {{0, 0},
                      {TOVA_CONTENTSPEC_FLAG_DATA, 0},
                      {TOVA_CONTENTSPEC_FLAG_TYPE, 0},
                      {TOVA_CONTENTSPEC_FLAG_DATA | TOVA_CONTENTSPEC_FLAG_TYPE, 2}};
    for (const Row& row : rows) {
        spec->fFlag = (kept & ~uint32_t(TOVA_CONTENTSPEC_FLAG_DATA | TOVA_CONTENTSPEC_FLAG_TYPE)) | row.bits;
        // The content's own flags are set against the expected answer: 0x18 in the three rows that
        // must wait and 0 in the row that may switch. A check that read this word instead of the
        // load's would get the rows wrong.
        content->fFlag = row.answer ? 0 : 0x18u;  // the content's own word tells nothing of the response
        EXPECT_EQ(TBrowserPane_CheckNext(fRoot), row.answer) << row.bits;
    }
    spec->fFlag = kept;
    content->fFlag = 0;
    const char text[] = "<p>first";
    // The length leaves out the terminating zero, so only the eight characters of the text reach
    // the document. The write is not ended, which leaves the content unfinished during the steps
    // that follow.
    ASSERT_TRUE(TContent_WriteData(content, text, int32_t(std::strlen(text))));
    RunWindow();
    EXPECT_EQ(fRoot->fPageContent, content) << "shown before its end";
    EXPECT_FALSE(TContent_CheckDone(content));
    // Ending the write and stepping once more lets the page finish, so the test does not leave a
    // half-loaded document behind.
    TContent_EndWrite(content);
    RunWindow();
    TakeCodes();
}

TEST_F(PaneTreeTest, UnloadHandlersInTwoFramesRunBeforeTheSwitch)
{
    // The root must show a page before frames are put under it, since the later switch takes them
    // away together with that page.
    ASSERT_EQ(TBrowserPane_LoadBlank(fRoot, tova_handle_nil, 0), 1);
    RunWindow();
    TBrowserPane* frames[2] = {};
    for (TBrowserPane*& frame : frames) {
        ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &frame), 0);
        ASSERT_EQ(TBrowserPane_LoadBlank(frame, tova_handle_nil, 0), 1);
        // Only the frames listen for the unload; the root has no handler of its own. The switch of
        // the root must therefore look through its children to find out that it has to wait.
        TBrowserPane_SetUnloadListeners(frame, 1);
    }
    RunWindow();
    for (TBrowserPane* frame : frames)
        ASSERT_TRUE(frame->fPage.fFlags & TOVA_PANE_STARTED);

    ASSERT_EQ(TBrowserPane_LoadBlank(fRoot, tova_handle_nil, 0), 1);
    // The answer -2 means that unload handlers were started and the next content has to wait. Both
    // frames get their event from this one call on the root.
    EXPECT_EQ(TBrowserPane_SwitchContent(fRoot), -2);
    for (TBrowserPane* frame : frames)
        EXPECT_EQ(frame->fUnloadEvents, 1);
    EXPECT_EQ(TBrowserPane_CheckNext(fRoot), 0) << "no switch while the handlers run";
    // Asking again while the handlers run gives the same -2 and leaves the next content in place,
    // so a repeated try does not lose the load.
    EXPECT_EQ(TBrowserPane_SwitchContent(fRoot), -2);
    EXPECT_NE(TBrowserPane_NextContent(fRoot), nullptr);

    // The handlers end inside a step that found no switch due: the host is
    // asked for another, or the page waiting for them never came.
    int32_t wakes = 0;
    // The count lives on this function's stack, so the callback is taken off again right after the
    // one call that is measured. Left in place, it would also count wakes from the later steps.
    TBrowser_SetWakeUpCallback(&fBrowser, [](void* count) { ++*static_cast<int32_t*>(count); }, &wakes);
    // One call on the root reports the handlers of both frames as finished. It does not switch by
    // itself: it wakes the host once, and the switch follows when the window steps again.
    TBrowserPane_NotifyUnloadDone(fRoot);
    TBrowser_SetWakeUpCallback(&fBrowser, nullptr, nullptr);
    EXPECT_EQ(wakes, 1);
    RunWindow();
    EXPECT_EQ(TBrowserPane_NextContent(fRoot), nullptr) << "switched once the handlers were through";
    EXPECT_EQ(fRoot->fFirstChild, nullptr) << "the frames went with the old page";
    EXPECT_EQ(TBrowser_PaneCount(&fBrowser), 1);
    // The frame is gone, but its record may still be read because the first frames come from the
    // browser's own pool. With two frames both are pool records; a frame past the fourth could not
    // be examined this way.
    EXPECT_EQ(frames[0]->fUnloadEvents, 0) << "the pool record was given back";
    TakeCodes();
}

// The host's yes to closing a window runs its pages' unload handlers first:
// the close-now command follows when they are through, at once without any;
// a no leaves the window alone.
TEST_F(PaneTreeTest, AWindowClosesOnceItsPagesUnloadHandlersAreThrough)
{
    // The answer is what the host replies to the close question, the listeners are the page's
    // unload handlers, and the last field says whether close-now must be waiting straight after
    // the reply.
    struct Row {
        const char* name;
        int32_t answer;
        int32_t listeners;
        bool closesAtOnce;
    } const rows[] = {
        {"refused", 0, 1, false}, {"no handlers", 1, 0, true}, {"handlers first", 1, 1, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TBrowserWindow* window = TBrowser_WindowNewWithInherit(&fBrowser, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        TBrowserPane* root = &window->fRootPane;
        ASSERT_EQ(TBrowserPane_LoadBlank(root, tova_handle_nil, 0), 1);
        // The same bounded stepping as RunWindow, which works only on the fixture's own window and
        // so cannot be used for this new one.
        for (int32_t i = 0; i < 20 && TBrowser_WindowProgress(&fBrowser, window) == 0; ++i) {
        }
        ASSERT_TRUE(root->fPage.fFlags & TOVA_PANE_STARTED);
        TBrowserPane_SetUnloadListeners(root, row.listeners);
        TakeCodes();
        // Zeroed so that the 7 found later can only have come from the close request posted on the
        // next line.
        root->fUnloadValue = 0;
        ASSERT_EQ(TBrowser_PostCloseWindow(&fBrowser, nullptr, window, 7, nullptr), 1);
        // Fetching leaves the command in the host's hands until it is answered or dropped, unlike
        // a take, which empties it into the caller's own record. The answer on the next lines
        // needs that held command.
        TBrowserCommand* asked = TBrowser_CommandFetch(&fBrowser, nullptr);
        ASSERT_NE(asked, nullptr);
        EXPECT_EQ(AnswerOrDrop(&fBrowser, asked, row.answer, false), 1);
        // Traced by row: refused gives 0 in spite of its listener, no handlers gives 0 because
        // nobody listens, and handlers first gives 1.
        EXPECT_EQ(root->fUnloadEvents, row.answer ? row.listeners : 0);
        EXPECT_EQ(root->fUnloadValue, row.answer && row.listeners ? 7 : 0) << "the closer's value reaches the page";
        if (row.answer && row.listeners) {
            EXPECT_EQ(root->fUnloadReason, TOVA_PAGEEVENT_UNLOAD_BY_CLOSEWINDOW);
        }
        TBrowserCommand closeNow;
        // Whether a command is waiting at this moment separates the rows. With handlers still
        // running the queue must be empty, since a close-now posted early would let the host end
        // the window under them.
        const bool posted = TBrowser_CommandTake(&fBrowser, nullptr, &closeNow);
        EXPECT_EQ(posted, row.closesAtOnce);
        if (posted) {
            EXPECT_EQ(closeNow.fType, TOVA_BROWSER_CMD_CLOSENOW);
            EXPECT_EQ(closeNow.fWindow, window);
            TBrowserCommand_Tidy(&closeNow);
        }
        if (row.answer && row.listeners) {
            TBrowserPane_NotifyUnloadDone(root);
            ASSERT_TRUE(TBrowser_CommandTake(&fBrowser, nullptr, &closeNow)) << "after the handlers";
            EXPECT_EQ(closeNow.fType, TOVA_BROWSER_CMD_CLOSENOW);
            EXPECT_EQ(closeNow.fWindow, window);
            TBrowserCommand_Tidy(&closeNow);
        }
        EXPECT_TRUE(TakeCodes().empty());
        // Close-now only asks the host to end the window; none of the rows has deleted it by
        // itself, so it is deleted here and the next row starts with a new one.
        TBrowser_WindowDelete(&fBrowser, window);
    }
}

// A history load that is replaced takes only the loads of its own entry
// (and pane, when given) along; without an entry nothing goes.
TEST_F(PaneTreeTest, ReplacingAHistoryLoadCancelsOnlyTheLoadsOfItsEntry)
{
    TBrowserPane* frame = nullptr;
    ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &frame), 0);
    TakeCodes();
    // Two entries of the window's history, as the loads name them.
    const tova_pix entries[2] = {0x104, 0x108};
    for (const tova_pix entry : entries) {
        TBrowserCommand load;
        TBrowserCommand_Initialize(&load);
        load.fType = TOVA_BROWSER_CMD_LOAD;
        load.fPane = fRoot;
        load.fWindow = fWindow;
        load.u.fLoad.fHistoryEntry = entry;
        ASSERT_TRUE(TBrowser_PostCommand(&fBrowser, &load));
    }
    // Without an entry nothing may match. If a missing entry were taken to mean any entry, this
    // call would empty the queue and the count would not stay at 2.
    TBrowser_CancelHistoryLoads(&fBrowser, fWindow, fRoot, tova_pix_nil);
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 2) << "no entry";
    // Both loads belong to the root, so naming the frame must spare even the load with the
    // matching entry.
    TBrowser_CancelHistoryLoads(&fBrowser, fWindow, frame, entries[0]);
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 2) << "another pane";
    // No pane means any pane of the window. The load of entry 0x104 goes and that of 0x108 stays,
    // which the take below confirms before the count reaches 0.
    TBrowser_CancelHistoryLoads(&fBrowser, fWindow, nullptr, entries[0]);
    TBrowserCommand left;
    ASSERT_TRUE(TBrowser_CommandTake(&fBrowser, nullptr, &left));
    EXPECT_EQ(left.u.fLoad.fHistoryEntry, entries[1]);
    TBrowserCommand_Tidy(&left);
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0);
}

// A virus answer nobody routes is refused into its pane's document when it is
// dropped: a frame that is gone takes its waiting notices with it, so the
// refusal never reaches a dead pane.
TEST_F(PaneTreeTest, ARemovedFramesVirusNoticesGoWithIt)
{
    TBrowserPane* frame = nullptr;
    ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &frame), 0);
    TakeCodes();
    // Two different virus notices wait for the frame and one for the root. Removing the frame must
    // take the first two, whatever their kind, so that the root's notice is the next one out
    // although it was posted last.
    ASSERT_EQ(TBrowser_PostVirusDetected(&fBrowser, 0, frame, nullptr, 0, 1), 1);
    ASSERT_EQ(TBrowser_PostVirusCheckError(&fBrowser, 0, frame, nullptr, 0, -6), 1);
    ASSERT_EQ(TBrowser_PostVirusDetected(&fBrowser, 0, fRoot, nullptr, 0, 1), 1);
    TBrowserPane_Remove(frame);
    TBrowserCommand left;
    ASSERT_TRUE(TBrowser_CommandTake(&fBrowser, nullptr, &left));
    EXPECT_EQ(left.fType, TOVA_BROWSER_CMD_VIRUSDETECTED);
    EXPECT_EQ(left.fPane, fRoot) << "the page's own notice stays";
    TBrowserCommand_Tidy(&left);
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0);
}

// The host's answer to close-now ends the window while it still holds the
// command, and a handler may end a window under any command it holds: the
// held commands keep nothing of the window (the pinned entries of its loads
// are given back with it, once), so their later tidy reaches nothing that
// is gone. Another window's held command keeps what it has.
TEST_F(PaneTreeTest, AWindowEndedUnderItsHeldCommandsLeavesThemNothingOfIt)
{
    // Static, so that the lookup below can use it without capturing anything. Only its address
    // matters: it stands for every pinned entry, and the commands are compared against it.
    static const int kPinned = 0;
    std::vector<const void*> released;
    // A cache that finds an entry for any URL and writes down each release. The length of the list
    // is the number of releases, so an entry given back twice shows as a count that is too high.
    TBrowserMemoryCache cache{[](void*, TFixedString, int32_t, TPostData*, int32_t) -> const void* { return &kPinned; },
                              [](void* data, const void* entry) {
                                  static_cast<std::vector<const void*>*>(data)->push_back(entry);
                              },
                              &released};
    fBrowser.fMemoryCache = &cache;
    TakeCodes();
    TBrowserWindow* other = TBrowser_WindowNewWithInherit(&fBrowser, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    TBrowserPane* root = TBrowser_WindowRootPane(&fBrowser, other);
    const TFixedString url = FixedString_NewCS("http://example.com/");
    TContentRequest request;
    // Fills the one shared request anew for each post. The caller tidies it after every post and
    // before the next fill, so a posted command cannot lean on it. The check inside is an EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    auto request_ = [&]() -> TContentRequest* {
        EXPECT_EQ(TContentRequest_InitWithURL(&request, &fBrowser.fContentClass, 0, TOVA_CONTENT_METHOD_GET,
                                              tova_handle_nil, url, int32_t(TOVA_CHARSET_UTF_8), nullptr),
                  TOVA_E_OK);
        return &request;
    };
    struct Row {
        const char* name;
        int32_t code;
        bool ofOther;  // the command belongs to the window that ends
        bool pinned;   // it holds a cache entry
    };
    // The order must match the order of the posts below, because row i describes held command i.
    // Three rows are both pinned and of the ending window; the last is pinned but belongs to the
    // fixture's window.
    const Row rows[] = {
        {"close-now", TOVA_BROWSER_CMD_CLOSENOW, true, false},
        {"a load it asked for itself", TOVA_BROWSER_CMD_LOAD, true, true},
        {"an inclusion", TOVA_BROWSER_CMD_INCLUSION, true, true},
        {"a window it opens", TOVA_BROWSER_CMD_OPENWINDOW, true, true},
        {"a load into another window", TOVA_BROWSER_CMD_LOAD, false, true},
    };
    // The host holds each command as it is fetched; the notices posted beside them are dropped.
    std::vector<TBrowserCommand*> held;
    // Fetches until the wanted type turns up and keeps that command without answering it. Anything
    // fetched before it is dropped, and a queue that runs dry is reported as a failure instead of
    // passing unseen.
    auto hold = [&](int32_t code) {
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
            if (command->fType == code) {
                held.push_back(command);
                return;
            }
            TBrowser_CommandDrop(&fBrowser, command);
        }
        ADD_FAILURE() << "no command " << code;
    };
    ASSERT_EQ(TBrowser_PostCloseNow(&fBrowser, other), 1);
    hold(TOVA_BROWSER_CMD_CLOSENOW);
    ASSERT_EQ(TBrowser_PostLoadRequest(&fBrowser, root, root, request_(), nullptr, tova_pix_nil, nullptr), 1);
    TContentRequest_Tidy(&request);
    hold(TOVA_BROWSER_CMD_LOAD);
    ASSERT_EQ(TBrowser_PostInclusionRequest(&fBrowser, root, request_(), 1, 0, 0, nullptr), 1);
    TContentRequest_Tidy(&request);
    hold(TOVA_BROWSER_CMD_INCLUSION);
    ASSERT_EQ(TBrowser_PostOpenWindow(&fBrowser, root, nullptr, tova_handle_nil, 0, request_(), nullptr, nullptr,
                                      nullptr, nullptr, nullptr),
              1);
    TContentRequest_Tidy(&request);
    hold(TOVA_BROWSER_CMD_OPENWINDOW);
    // The one command that must survive: it loads into the fixture's root pane and names no
    // requester, so nothing in it refers to the window about to end.
    ASSERT_EQ(TBrowser_PostLoadRequest(&fBrowser, fRoot, nullptr, request_(), nullptr, tova_pix_nil, nullptr), 1);
    TContentRequest_Tidy(&request);
    hold(TOVA_BROWSER_CMD_LOAD);
    (void)TFixedString_Delete(url);
    // The rows are indexed by the held commands below, so the test stops here if the two lists do
    // not have the same length.
    ASSERT_EQ(held.size(), std::size(rows));

    // The window ends while five commands are still held. Their records stay with the host, but
    // the window, pane and requester pointers of its own four are cleared and three pinned entries
    // are released at once.
    TBrowser_WindowDelete(&fBrowser, other);
    EXPECT_EQ(released.size(), 3u) << "the ended window's pinned entries";
    for (size_t i = 0; i < held.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        TBrowserCommand* command = held[i];
        EXPECT_EQ(command->fWindow, row.ofOther ? nullptr : fWindow);
        // Close-now concerns a whole window and so has no pane in any case. Of the five commands
        // only the load into the fixture's window still names one.
        EXPECT_EQ(command->fPane, row.ofOther || row.code == TOVA_BROWSER_CMD_CLOSENOW ? nullptr : fRoot);
        if (row.ofOther) {
            EXPECT_EQ(command->fRequester, nullptr);
        }
        // The command types keep their cache entry in different members of one union, so the
        // member is chosen by the command's code; close-now has none and counts as null.
        const void* entry = row.code == TOVA_BROWSER_CMD_LOAD        ? command->u.fLoad.fCacheEntry
                            : row.code == TOVA_BROWSER_CMD_INCLUSION ? command->u.fInclusion.fCacheEntry
                            : row.code == TOVA_BROWSER_CMD_OPENWINDOW ? command->u.fOpenWindow.fCacheEntry
                                                                      : nullptr;
        EXPECT_EQ(entry, row.pinned && !row.ofOther ? &kPinned : nullptr);
    }
    // Dropping the held commands releases the one entry still pinned, which brings the total from
    // 3 to 4. A higher number would mean that an entry given back with the window was released
    // again by its command's tidy.
    for (TBrowserCommand* command : held)
        TBrowser_CommandDrop(&fBrowser, command);
    for (TBrowserCommand* command : held)
        EXPECT_TRUE(TBrowserCommand_IsTidied(command));
    EXPECT_EQ(released.size(), 4u) << "each given back once";
    // The cache and its list live on this function's stack, so the browser must let go of them
    // before the test returns.
    fBrowser.fMemoryCache = nullptr;
    TakeCodes();
}

// An error answer without a body is dropped before the shown page is asked to unload.
TEST_F(PaneTreeTest, AnEmptyErrorAnswerIsDroppedAndTheShownPageStays)
{
    ASSERT_EQ(TBrowserPane_LoadBlank(fRoot, tova_handle_nil, 0), 1);
    RunWindow();
    TContent* shown = fRoot->fPageContent;
    ASSERT_NE(shown, nullptr);
    // The root itself listens this time, so a switch that gets as far as asking the shown page
    // leaves a visible count.
    TBrowserPane_SetUnloadListeners(fRoot, 1);
    // A result of -1 means that the answer was dropped, and -2 that the unload handlers were
    // started. Another error code, such as -9, is switched to like an ordinary page; only the
    // empty status is dropped.
    struct Row {
        int32_t error, switched;
    } const rows[] = {{TOVA_CONTENT_E_EMPTYSTATUS, -1}, {-9, -2}, {0, -2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error);
        ASSERT_EQ(TBrowserPane_LoadBlank(fRoot, tova_handle_nil, 0), 1);
        ASSERT_NE(TContent_Spec(TBrowserPane_NextContent(fRoot)), nullptr);
        TContentSpec_SetErrorCode(TContent_Spec(TBrowserPane_NextContent(fRoot)), row.error);
        EXPECT_EQ(TBrowserPane_SwitchContent(fRoot), row.switched);
        EXPECT_EQ(TBrowserPane_NextContent(fRoot) == nullptr, row.switched == -1);
        EXPECT_EQ(fRoot->fUnloadEvents, row.switched == -1 ? 0 : 1) << "the unload handlers are asked only for a page to show";
        EXPECT_EQ(fRoot->fPageContent, shown);
        // Puts the pane back for the next row: no next content, no counted events and no unload
        // marks. With the marks left on, the next switch would find the unload already asked for
        // and would not give the result the row expects.
        TBrowserPane_AbortNextContent(fRoot, 1);
        fRoot->fUnloadEvents = 0;
        TBrowserPane_ChangeFlags(fRoot, 0, TOVA_PANE_UNLOAD_FIRED | TOVA_PANE_UNLOAD_DONE);
    }
    TakeCodes();
}

// A link's new window knows its opener (until the opener goes), keeps its
// own copy of the name, and a window to be written into starts empty; the
// host's procedure hears the link's URL.
TEST_F(PaneTreeTest, ANewWindowKnowsItsOpenerKeepsItsNameAndAWrittenOneStartsEmpty)
{
    // Static, because the host procedure is a plain function without captures and has no other way
    // to hand back the window it made and the URL it heard.
    static TBrowserWindow* made = nullptr;
    static std::string heard;
    TBrowser_SetNewWindowProc(
        &fBrowser,
        [](void* data, TBrowserPane*, const char* url, int32_t length) -> TBrowserPane* {
            // A missing URL is written down as a text of its own, so that it can be told apart
            // from an empty one. The copy also outlives the string, which is freed before the
            // check.
            heard = url ? std::string(url, size_t(length)) : "(none)";
            made = TBrowser_WindowNewWithInherit(static_cast<TBrowser*>(data), nullptr, nullptr, nullptr, nullptr);
            return made ? &made->fRootPane : nullptr;
        },
        &fBrowser);
    TBrowserPane* frame = nullptr;
    ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &frame), 0);
    struct Row {
        const char* name;
        const char* url;
        int32_t kind;
        bool blank;
    } const rows[] = {{"results", "http://h/r", 0, false}, {"", "", 8, true}, {nullptr, nullptr, 1, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        // The name is passed from a local buffer that is overwritten after the call, so a window
        // that kept the pointer instead of a copy would show a name made of x.
        char name[16] = {};
        if (row.name)
            std::strcpy(name, row.name);
        const TString url = row.url ? String_NewSS(row.url, int32_t(std::strlen(row.url))) : tova_vhandle_nil;
        TBrowserPane* root = TBrowserPane_NewWindow(frame, row.name ? name : nullptr, url, row.kind);
        if (url)
            tova_std_vhandle_free(url);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(heard, row.url ? row.url : "(none)");
        // The last byte is left at zero, so the overwritten buffer is still a terminated string.
        std::memset(name, 'x', sizeof name - 1);
        EXPECT_EQ(root->fOpener, frame);
        if (row.name && *row.name) {
            ASSERT_TRUE(root->fNameStr);
            EXPECT_TRUE(TFixedString_IsEqualSS(root->fNameStr, row.name, int32_t(std::strlen(row.name))));
        } else {
            EXPECT_FALSE(root->fNameStr);
        }
        EXPECT_EQ(TBrowserPane_NextContent(root) != nullptr, row.blank);
        EXPECT_EQ((root->fNextFlag & TOVA_PANE_NEXT_BLANK_FOR_NEW) != 0, row.blank);
        // Only the first row removes the opener, to show that the new window's pointer to it is
        // cleared and not left dangling. A new frame is then made, since the rows that follow open
        // their windows from it.
        if (&row == &rows[0]) {
            TBrowserPane_Remove(frame);
            EXPECT_EQ(root->fOpener, nullptr) << "the opener went";
            ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &frame), 0);
        }
        TBrowser_WindowDelete(&fBrowser, made);
    }
    TBrowser_SetNewWindowProc(&fBrowser, nullptr, nullptr);
    TakeCodes();
}

// Short of memory, a link's new window is named as asked or not made at
// all: the host is asked for none whose name could not be kept.
TEST_F(PaneTreeTest, ANewWindowShortOfMemoryIsNamedOrNotMade)
{
    static TBrowserWindow* made = nullptr;
    TBrowser_SetNewWindowProc(
        &fBrowser,
        [](void* data, TBrowserPane*, const char*, int32_t) -> TBrowserPane* {
            made = TBrowser_WindowNewWithInherit(static_cast<TBrowser*>(data), nullptr, nullptr, nullptr, nullptr);
            return made ? &made->fRootPane : nullptr;
        },
        &fBrowser);
    bool delivered = true;
    // Fails the first allocation, then the second, and so on. Once n is larger than the number of
    // allocations the call makes, no failure is delivered and the loop ends; that last round is
    // the one with enough memory.
    for (int n = 1; delivered && n < 200; ++n) {
        SCOPED_TRACE(n);
        made = nullptr;
        TovaFailAllocationAt(n);
        TBrowserPane* root = TBrowserPane_NewWindow(fRoot, "results", tova_vhandle_nil, 0);
        // Read before the failure is switched off, and both come before the checks, so that
        // allocations made by the checks themselves cannot be the ones that fail.
        delivered = TovaAllocationFailureDelivered();
        TovaFailAllocationAt(0);
        // Two outcomes are allowed: a window with its full name, or no window and the host never
        // asked. A window made but not handed back would have no owner, which is why the second
        // case looks at what the procedure made.
        if (root) {
            ASSERT_TRUE(root->fNameStr) << "the window lost its name";
            EXPECT_TRUE(TFixedString_IsEqualSS(root->fNameStr, "results", 7));
        } else {
            EXPECT_EQ(made, nullptr) << "a window not handed back was made";
        }
        if (made)
            TBrowser_WindowDelete(&fBrowser, made);
    }
    // Shows that the loop ended because the call got through without a failure, not because it
    // reached 200.
    EXPECT_FALSE(delivered) << "the window was never made without a shortage";
    TBrowser_SetNewWindowProc(&fBrowser, nullptr, nullptr);
    TakeCodes();
}

// Set as the window's progress check to hold back its steps, so that a clear can be watched
// without the empty page ever being shown.
tova_bool NeverMayProgress(TBrowserWindow*) { return tova_false; }

TEST_F(PaneTreeTest, ClearingAfterAShortageEndsEvenWhenThePanesMayNotStep)
{
    ASSERT_EQ(TBrowserPane_LoadBlank(fRoot, tova_handle_nil, 0), 1);
    RunWindow();
    fWindow->fMayProgress = NeverMayProgress;
    // The first clear returns 1 for the reserve it gave back and starts a load of the empty page.
    // It must return although that load cannot move on; the second finds no reserve and returns 0.
    EXPECT_EQ(TBrowser_WindowClear(&fBrowser, fWindow), 1);
    EXPECT_NE(TBrowserPane_NextContent(fRoot), nullptr) << "the empty page waits for the window to step";
    EXPECT_EQ(TBrowser_WindowClear(&fBrowser, fWindow), 0) << "the reserve is given back once";

    fWindow->fMayProgress = nullptr;
    RunWindow();
    EXPECT_EQ(TBrowserPane_NextContent(fRoot), nullptr);
    // The reserve comes back only when a page has been shown after the clear, so the clear works
    // again once the window was allowed to step.
    EXPECT_EQ(TBrowser_WindowClear(&fBrowser, fWindow), 1) << "the page shown after the clear made the reserve again";
    RunWindow();
    TakeCodes();
}

TEST_F(PaneTreeTest, TargetNamesLookInThisWindowFirstThenTheRing)
{
    TBrowserPane *left = nullptr, *right = nullptr;
    ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &left), 0);
    ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &right), 0);
    ASSERT_TRUE(TBrowserPane_SetName(left, "left"));
    ASSERT_TRUE(TBrowserPane_SetName(right, "shared"));
    TBrowserWindow* other = TBrowser_WindowNewWithInherit(&fBrowser, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    TBrowserPane* otherRoot = TBrowser_WindowRootPane(&fBrowser, other);
    ASSERT_TRUE(TBrowserPane_SetName(otherRoot, "shared"));
    // The second name replaces the first. Otherwise the search for the shared name from this
    // window would stop at its root and never reach the frame below, as the check further down
    // expects.
    ASSERT_TRUE(TBrowserPane_SetName(otherRoot, "elsewhere"));
    TBrowserPane* deep = nullptr;
    ASSERT_EQ(TBrowserPane_NewFrame(otherRoot, tova_true, &deep), 0);
    ASSERT_TRUE(TBrowserPane_SetName(deep, "shared"));

    struct Row {
        const char* name;
        TBrowserPane* expected;
    };
    // The lookups start from the left frame. Its parent is the root, so parent and top agree here.
    // The shared name gives the frame of this window although the other window has one too, and
    // Left finds nothing because case counts.
    const Row rows[] = {
        {"_blank", nullptr}, {"", left},         {"_self", left},         {"_top", fRoot},
        {"_parent", fRoot},  {"shared", right},  {"elsewhere", otherRoot}, {"Left", nullptr},
        {"nowhere", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TBrowserWindow_FindTargetPane(fWindow, left, row.name), row.expected);
    }
    EXPECT_EQ(TBrowserWindow_FindTargetPane(other, otherRoot, "shared"), deep) << "the other window's own first";
    EXPECT_EQ(TBrowserWindow_FindTargetPane(other, otherRoot, "left"), left) << "then the ring";
    TBrowser_WindowDelete(&fBrowser, other);
    TakeCodes();
}

std::vector<int32_t> gPageEvents;
int32_t RecordPageEvent(void*, TPageEventBag*, TPageEvent* event, uintptr_t element, uintptr_t)
{
    // Packs the event type and the item into one number: a change of item 2 becomes the type times
    // 1000 plus 2. The items here are 1 to 3, so the two parts cannot run together.
    gPageEvents.push_back(event->fType * 1000 + int32_t(element));
    return 0;
}

TEST_F(PaneTreeTest, ChangeGoesOnlyToAnEditedInputThatLosesTheFocus)
{
    gPageEvents.clear();
    TBrowser_SetPageEventHook(&fBrowser, RecordPageEvent, nullptr);
    // Input type 0 marks the two inputs and -1 the link. The focus state keeps pointers to these
    // local targets, so it has to be forgotten before the test returns.
    TPageFocusTarget field{}, other{}, link{};
    field.fInputType = 0;
    field.fItem = 1;
    other.fInputType = 0;
    other.fItem = 2;
    link.fInputType = -1;
    link.fItem = 3;
    // The result tells whether a change event was sent. Nothing had the focus before, and the next
    // move leaves an input that was not edited, so both give 0.
    EXPECT_EQ(TBrowserWindow_ChangeFocus(fWindow, fRoot, &field, 0, 0, 0), 0);
    EXPECT_EQ(TBrowserWindow_ChangeFocus(fWindow, fRoot, &other, 0, 0, 0), 0) << "not edited";
    TPageDepot_NoteInputEdited(&other);
    // The target already has the focus and does not lose it, so its edit stays waiting and is told
    // only when the link takes over.
    EXPECT_EQ(TBrowserWindow_ChangeFocus(fWindow, fRoot, &other, 0, 0, 0), 0) << "the same target again";
    EXPECT_TRUE(gPageEvents.empty());
    EXPECT_EQ(TBrowserWindow_ChangeFocus(fWindow, fRoot, &link, 0, 0, 0), 1);
    EXPECT_EQ(gPageEvents, std::vector<int32_t>{TOVA_PAGEEVENT_TYPEID_CHANGE * 1000 + 2});
    // Going back to the input and leaving it once more gives 0: the edit mark was used up by the
    // first event, and a new one needs a new edit.
    EXPECT_EQ(TBrowserWindow_ChangeFocus(fWindow, fRoot, &other, 0, 0, 0), 0);
    EXPECT_EQ(TBrowserWindow_ChangeFocus(fWindow, fRoot, &field, 0, 0, 0), 0) << "its edit was told once";
    EXPECT_EQ(gPageEvents.size(), 1u);
    TPageDepot_ForgetFocusState(fRoot);
    TakeCodes();
}

// In pointer mode the focus moves among the pointer's targets: the pane's
// pointer target changes, its focused target stays, a kind-2 target is
// passed over and an edited input that loses the pointer tells no change.
TEST_F(PaneTreeTest, PointerModeMovesThePointerTargetOnly)
{
    gPageEvents.clear();
    TBrowser_SetPageEventHook(&fBrowser, RecordPageEvent, nullptr);
    TPageFocusTarget field{}, spot{}, link{};
    field.fInputType = 0;
    field.fItem = 1;
    field.fPointerKind = tova_true;
    spot.fInputType = -1;
    spot.fItem = 2;
    spot.fPointerKind = tova_true;
    link.fInputType = -1;
    link.fItem = 3;
    // The link takes the key focus first, so that the later checks can show it staying focused
    // while the pointer target moves.
    ASSERT_EQ(TBrowserWindow_ChangeFocus(fWindow, fRoot, &link, 0, 0, 0), 0);
    TPageFocusState* state = TPageDepot_FocusState(fRoot);
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(state->fFocused, &link);
    // Outside pointer mode a pointer target is refused for the key focus and does not become the
    // pointer target either, so both fields of the state keep their values.
    EXPECT_EQ(TBrowserWindow_ChangeFocus(fWindow, fRoot, &field, 0, 0, 0), 0);
    EXPECT_EQ(state->fFocused, &link) << "a pointer target is no key target";
    EXPECT_EQ(state->fPointer, nullptr);

    TBrowserPane_SetPointerMode(fRoot, tova_true);
    EXPECT_EQ(TBrowserWindow_ChangeFocus(fWindow, fRoot, &field, 0, 0, 0), 0);
    EXPECT_EQ(state->fPointer, &field);
    // The input is marked as edited while it holds the pointer. Outside pointer mode, losing the
    // focus in that state would send a change event; here the move to the spot must send none.
    TPageDepot_NoteInputEdited(&field);
    // The link is no pointer target, so this request changes nothing: the pointer stays on the
    // input and the key focus stays where it was.
    EXPECT_EQ(TBrowserWindow_ChangeFocus(fWindow, fRoot, &link, 0, 0, 0), 0);
    EXPECT_EQ(state->fPointer, &field) << "a kind-2 target is passed over";
    EXPECT_EQ(TBrowserWindow_ChangeFocus(fWindow, fRoot, &spot, 0, 0, 0), 0);
    EXPECT_EQ(state->fPointer, &spot);
    EXPECT_EQ(state->fFocused, &link);
    EXPECT_TRUE(gPageEvents.empty()) << "no change event in pointer mode";
    TBrowserPane_SetPointerMode(fRoot, tova_false);
    EXPECT_FALSE(TBrowserPane_IsPointerMode(fRoot));
    // The state still points at the local targets, so it is dropped before they go out of scope.
    TPageDepot_ForgetFocusState(fRoot);
    TakeCodes();
}

}  // namespace
