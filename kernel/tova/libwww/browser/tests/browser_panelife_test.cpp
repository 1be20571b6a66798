// Browser panes: the pane class and its hooks, tree links, closing and resetting trees, framesets, settings, window
// references, local parameters, the automatic reload and the dumps.
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/util/tova_www_frameset.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/browser/tova_browser_panelife.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_renovate.h"
#include "tova/libwww/browser/tova_browser_target.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"

namespace {

// The hooks installed by these tests are lambdas that capture nothing, because the class stores
// plain function pointers. They cannot reach the fixture, so they log here, and SetUp empties the
// log so that a test compares just its own calls.
std::vector<std::string> gCalls;

// Adds to the browser and window of the base fixture a test clock that stands still, a bounded way
// to run the window, and short ways to make and list child panes. The framesets' fixture builds on
// it.
class PaneLifeTest : public BrowserWithWindowTest {
protected:
    void SetUp() override
    {
        BrowserWithWindowTest::SetUp();
        gCalls.clear();
        // The value given is the step that a reading of the clock adds, not the time itself. With
        // 0 time stands still, so timers and durations move only where a test says so.
        TovaTestClock::Set(0);
    }
    void TearDown() override
    {
        // Takes whatever commands the test left queued while the browser still exists; the base
        // TearDown comes after it.
        TakeNotices();
        BrowserWithWindowTest::TearDown();
    }
    // Steps the window until its progress answers something other than 0, at most 40 times.
    // Reaching the limit is not reported here, so a caller that needs a finished page has to check
    // the pane's flags or content afterwards.
    void RunWindow()
    {
        for (int32_t i = 0; i < 40 && TBrowser_WindowProgress(&fBrowser, fWindow) == 0; ++i) {
        }
    }
    // Makes a frame without a frame element: tova_true is the no-element argument. The extra flags
    // are set after the pane exists, so making it does not see them. A failure is recorded without
    // ending the test and null comes back.
    TBrowserPane* Frame(TBrowserPane* parent, uint32_t flags = 0)
    {
        TBrowserPane* child = nullptr;
        EXPECT_EQ(TBrowserPane_NewFrame(parent, tova_true, &child), 0);
        if (child)
            child->fPage.fFlags |= flags;
        return child;
    }
    // Follows the sibling links from the first child, so the result gives the order of the
    // children as well as which they are. Grandchildren are not included.
    static std::vector<TBrowserPane*> Children(const TBrowserPane* pane)
    {
        std::vector<TBrowserPane*> children;
        for (TBrowserPane* at = pane->fFirstChild; at; at = at->fNextSibling)
            children.push_back(at);
        return children;
    }
    // Moves the clock by ms once: the step is set, one reading spends it, and the step goes back
    // to 0. Calls add up, so Advance(400) and then Advance(601) leave the clock 1001 later,
    // however often the code under test reads it in between.
    static void Advance(uint32_t ms)
    {
        TovaTestClock::Set(ms);
        (void)tovaGetTickCountPeer();
        TovaTestClock::Set(0);
    }
};

// ---- The class -------------------------------------------------------------------------------------------

TBrowserPane gOwnRecords[2];
// Index of the next own record to hand out. The allocator below answers null once both are used.
int32_t gOwnUsed = 0;

TEST_F(PaneLifeTest, TheClassStartsWithItsDefaultsAndItsHooksReplaceThePanesOwnSteps)
{
    // This is the browser's own class record, not a copy, so the hooks set through the pointer act
    // on the panes that already exist as well as on new ones.
    TBrowserPaneClass* paneClass = TBrowser_PaneClass(&fBrowser);
    EXPECT_EQ(paneClass->fMaxPanes, 10);
    EXPECT_EQ(paneClass->fDefaultImageValue, 195);
    EXPECT_EQ(paneClass->fDefaultSettings, &TBrowserPane_PlainSettings);
    EXPECT_EQ(paneClass->fRenovateFrame, &TBrowserPane_RenovateFrame);
    for (const TBrowserPane& record : fBrowser.fPanePool)
        EXPECT_EQ(record.fPage.fFlags, TOVA_PANE_FREE);

    // Past the pool the class's own allocator is asked, and given the record back.
    gOwnUsed = 0;
    // Logs whether the size asked for is that of a whole pane record: "alloc 1" means it is. The
    // root pane takes no pool record, since all were free above while it existed, so frames 0 to 3
    // fill the pool and frame 4 is the first to come here.
    paneClass->fAlloc = [](TBrowser*, int32_t size) -> TBrowserPane* {
        gCalls.push_back("alloc " + std::to_string(size == int32_t(sizeof(TBrowserPane))));
        return gOwnUsed < 2 ? &gOwnRecords[gOwnUsed++] : nullptr;
    };
    paneClass->fFree = [](TBrowser*, TBrowserPane* pane) {
        gCalls.push_back(pane == &gOwnRecords[0] ? "free own" : "free other");
    };
    // Logs the closing mode and where the record came from. The origin has to be readable at this
    // point, which holds because the pane is closed before its record is freed.
    paneClass->fCloseHook = [](TBrowserPane* pane, int32_t mode) {
        gCalls.push_back("close " + std::to_string(mode) + (pane->fPoolRecord ? " pool" : " own"));
    };
    paneClass->fRequestSetup = [](TBrowserPane*, TContentRequest* request) {
        gCalls.push_back("setup");
        request->fFlag |= 0x1;
    };
    paneClass->fPosition = [](TBrowserPane*, TRect* rect) -> tova_bool {
        rect->fX += 1000;
        return tova_true;
    };
    TBrowserPane* frames[5] = {};
    for (TBrowserPane*& frame : frames)
        frame = Frame(fRoot);
    EXPECT_TRUE(frames[3]->fPoolRecord);
    EXPECT_EQ(frames[4], &gOwnRecords[0]);
    EXPECT_EQ(frames[4]->fImageValue, 195);
    EXPECT_EQ(frames[4]->fReloadDelay, -1);

    // The request starts zeroed and the hook sets one bit, so a result of exactly 0x1 shows that
    // the pane's own setup added none of its marks.
    TContentRequest request{};
    TBrowserPane_SetupContentRequest(frames[0], &request);
    EXPECT_EQ(request.fFlag, 0x1u) << "the hook's setup only";
    // The hook adds 1000 to the x of 5, giving 1005, and its tova_true is the answer handed on to
    // the caller.
    TRect rect{5, 0, 1, 1};
    EXPECT_TRUE(TBrowserPane_PositionInParent(frames[0], &rect));
    EXPECT_EQ(rect.fX, 1005);

    // The abort of a next content is the hook's entirely.
    paneClass->fAbortNext = [](TBrowserPane*, int32_t mode) { gCalls.push_back("abort " + std::to_string(mode)); };
    // The blank content must be waiting before the abort. While the hook is set the abort is
    // merely logged and the content stays; with the hook gone the second call runs the pane's own
    // abort, which adds nothing to the log.
    ASSERT_EQ(TBrowserPane_LoadBlank(frames[1], tova_handle_nil, 0), 1);
    TBrowserPane_AbortNextContent(frames[1], 0);
    EXPECT_NE(TBrowserPane_NextContent(frames[1]), nullptr);
    paneClass->fAbortNext = nullptr;
    TBrowserPane_AbortNextContent(frames[1], 0);

    // The class opens the pane's requests its own way: here with a content it writes.
    paneClass->fOpenRequest = [](TBrowserPane*, TContentRequest*, TContent** out) -> int32_t {
        gCalls.push_back("open");
        return NewWritingContent("about:served", 10, out);
    };
    // The request names one address and the hook answers with a content of another, so finding
    // "about:served" on the next content proves that it came from the hook and not from the usual
    // opening.
    tova_bool taken = tova_false;
    EXPECT_EQ(StartGetRequest(fRoot, "http://a.example/x", &taken), 0);
    EXPECT_TRUE(taken);
    ASSERT_NE(TBrowserPane_NextContent(fRoot), nullptr);
    TURLStringText served(TContent_URL(TBrowserPane_NextContent(fRoot)));
    EXPECT_EQ(std::string(served.Text(), size_t(served.Length())), "about:served");
    paneClass->fOpenRequest = nullptr;

    // The log expected below fixes the order. The own record is closed and then given to the
    // class's free procedure, while the pool record is closed but not given to it, as the pool
    // keeps it. Six panes less these two leave 4.
    TBrowserPane_Remove(frames[4]);
    TBrowserPane_Remove(frames[0]);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"alloc 1", "setup", "abort 0", "open", "close 0 own",
                                                "free own", "close 0 pool"}));
    EXPECT_EQ(TBrowser_PaneCount(&fBrowser), 4);
    // These go last because a record from the class's allocator is given back through the class's
    // free procedure: frame 4 had to be removed while both were still set.
    paneClass->fAlloc = nullptr;
    paneClass->fFree = nullptr;
}

// ---- Tree links --------------------------------------------------------------------------------------------

TEST_F(PaneLifeTest, ChildrenAreInsertedAfterTheirPreviousAndUnlinkingCanLeaveThemInThePanesPlace)
{
    TBrowserPane* a = Frame(fRoot);
    TBrowserPane* b = Frame(fRoot);
    TBrowserPane* c = Frame(fRoot);
    TBrowserPane* b1 = Frame(b);
    TBrowserPane* b2 = Frame(b);
    // Depth counts from 1 at the root, so b is at 2 and its children are at 3.
    EXPECT_EQ(b2->fDepth, 3);

    // A null previous sibling means the first place. The child is taken out of its old place
    // before it goes in, so a, b, c becomes c, a, b with no child listed twice.
    TBrowserPane_InsertChild(fRoot, nullptr, c);
    EXPECT_EQ(Children(fRoot), (std::vector<TBrowserPane*>{c, a, b}));
    TBrowserPane_InsertChild(fRoot, c, a);  // already there: nothing
    EXPECT_EQ(Children(fRoot), (std::vector<TBrowserPane*>{c, a, b}));
    // Moves a pane that has children of its own under another parent. Pane b goes from depth 2 to
    // 3, and b1 and b2 must follow from 3 to 4, or later depth tests in the subtree would be
    // wrong.
    TBrowserPane_InsertChild(a, nullptr, b);
    EXPECT_EQ(b1->fDepth, 4) << "the moved subtree's depths follow";
    EXPECT_TRUE(TBrowserPane_IsInside(b2, a));
    EXPECT_FALSE(TBrowserPane_IsInside(a, b2));

    // With both bits the pane leaves its parent and its children are put where it stood, one level
    // higher: b1 goes from depth 4 back to 3. The pane ends with no parent and no children, so
    // freeing it next cannot take them along.
    TBrowserPane_Unlink(b, kBrowserPaneUnlink_FromParent | kBrowserPaneUnlink_Children);
    EXPECT_EQ(Children(a), (std::vector<TBrowserPane*>{b1, b2}));
    EXPECT_EQ(b1->fDepth, 3);
    EXPECT_EQ(b->fPage.fParent, nullptr);
    EXPECT_EQ(b->fFirstChild, nullptr);
    TBrowserPane_Free(b);
    TBrowserPane_Unlink(b1, kBrowserPaneUnlink_FromParent);
    EXPECT_EQ(Children(a), (std::vector<TBrowserPane*>{b2}));
    TBrowserPane_Free(b1);
    {
        // A pane that names a parent but is missing from the parent's child list breaks the rule
        // that the two links agree. Unlinking looks for the sibling before it, finds none and
        // asserts. The block limits how long an assertion is expected.
        TovaExpectAsserts broken;
        TBrowserPane stray{};
        stray.fPage.fParent = fRoot;
        TBrowserPane_Unlink(&stray, kBrowserPaneUnlink_FromParent);
        EXPECT_TRUE(broken.Saw("prev != tova_nil"));
    }
}

// ---- Resetting trees ------------------------------------------------------------------------------------------

TEST_F(PaneLifeTest, ARenovatingResetKeepsFramesWaitingAndDropsNestedFramesetsAndPlaceholders)
{
    // The root gets a plain frame, a nested frameset holding another frame, and a placeholder, so
    // one reset meets each kind. Only the two real frames are given pages.
    TBrowserPane* left = Frame(fRoot);
    TBrowserPane* nest = Frame(fRoot, TOVA_PANE_FRAMESET_NEST);
    TBrowserPane* inner = Frame(nest);
    TBrowserPane* dummy = Frame(fRoot, TOVA_PANE_DUMMYPANE);
    for (TBrowserPane* pane : {left, inner})
        ASSERT_TRUE(LoadPageText(pane, "<p>frame</p>"));
    RunWindow();
    ASSERT_TRUE(left->fPage.fFlags & TOVA_PANE_STARTED);
    // Values set by hand, so that the checks after the reset show it clearing them rather than
    // finding them empty from the start.
    left->fFramePix = inner->fFramePix = 7;
    ASSERT_TRUE(TBrowserPane_SetName(left, "left"));
    fWindow->fSelectedPane = left;
    (void)dummy;

    // Five panes go in and three stay. The nested frameset and the placeholder are freed, and
    // inner moves up from depth 3 to 2. The root is reset but not marked as waiting, since it is
    // the pane that will take the others up again.
    TBrowserPane_ResetTree(fRoot, kBrowserPaneClose_WaitReuse);
    EXPECT_EQ(Children(fRoot), (std::vector<TBrowserPane*>{left, inner})) << "the nested frame takes its frameset's place";
    for (TBrowserPane* pane : {left, inner}) {
        EXPECT_TRUE(pane->fPage.fFlags & TOVA_PANE_WAITING_REUSE);
        EXPECT_FALSE(pane->fPage.fFlags & TOVA_PANE_STARTED);
        EXPECT_EQ(pane->fFramePix, tova_pix_nil);
        EXPECT_EQ(pane->fDepth, 2);
    }
    EXPECT_NE(left->fNameStr, tova_handle_nil) << "a waiting frame keeps its name";
    EXPECT_FALSE(fRoot->fPage.fFlags & TOVA_PANE_WAITING_REUSE);
    // Unselecting alone would leave the pane as the previous selection. Both are empty here
    // because a waiting pane is dropped from the window's references, with the first focus and the
    // top going back to the root.
    EXPECT_EQ(fWindow->fSelectedPane, nullptr);
    EXPECT_EQ(fWindow->fPrevSelectedPane, nullptr) << "the window forgot the waiting frame";
    EXPECT_EQ(fWindow->fFirstFocusPane, fRoot);
    EXPECT_EQ(fWindow->fTopPane, fRoot);
    EXPECT_EQ(TBrowser_PaneCount(&fBrowser), 3);

    // A waiting pane rests, and a skipping walk passes it by: here every child.
    int32_t wait = 0;
    EXPECT_EQ(TBrowserPane_Progress(left, &wait), 1);
    // The largest wait means that the pane has nothing due. Any smaller value would wake the
    // window for a pane that is resting.
    EXPECT_EQ(wait, INT32_MAX);
    // A fresh frame that is not waiting, made so that the walk has one child to visit among those
    // it must skip.
    TBrowserPane* kept = Frame(fRoot);
    TPaneTreeVisit walk;
    TPaneTreeVisit_Initialize(&walk, fRoot, 1);
    std::vector<TBrowserPane*> downs;
    int32_t depth = 0, direction = 0;
    TBrowserPane* at = nullptr;
    // Each step answers the change in depth, and direction 1 is a visit on the way down. The last
    // argument makes the walk skip waiting panes. Skipped subtrees add nothing, so a full walk
    // sums to 0 when it is back at the root.
    do {
        depth += TPaneTreeVisit_Next(&walk, &at, &direction, tova_true);
        if (direction == 1)
            downs.push_back(at);
        // The walk's own record of where it stands must agree with what the step just answered, so
        // code holding only the walk can pick up from it.
        TBrowserPane* current = nullptr;
        int32_t currentDirection = -1;
        TPaneTreeVisit_Current(&walk, &current, &currentDirection);
        EXPECT_EQ(std::make_pair(current, currentDirection), std::make_pair(at, direction));
    } while (!TPaneTreeVisit_IsDone(&walk, fRoot, 0));
    EXPECT_EQ(downs, (std::vector<TBrowserPane*>{fRoot, kept}));
    EXPECT_EQ(depth, 0);

    // Unlike the renovating reset, this one keeps no child, whether waiting or not: left, inner
    // and kept are all freed and the count drops from 4 to 1.
    TBrowserPane_ResetTree(fRoot, kBrowserPaneClose_Clear);
    EXPECT_EQ(fRoot->fFirstChild, nullptr) << "a clear frees waiting panes too";
    EXPECT_EQ(TBrowser_PaneCount(&fBrowser), 1);
}

// Loading a page into a pane whose frame has a page of its own, and the
// frame's own loads, leave nothing behind when the window goes.
TEST_F(PaneLifeTest, PagesLoadedBesideFramesLeaveNothingBehind)
{
    TBrowserPane* frame = Frame(fRoot);
    ASSERT_TRUE(LoadPageText(frame, "<html><body><p>frame</p></body></html>"));
    ASSERT_TRUE(LoadPageText(fRoot, "<html><body><p>root</p></body></html>"));
    RunWindow();
    // Showing the root's new page freed the frame made for the old one, so the earlier pointer
    // must not be used again and a new frame is needed.
    frame = Frame(fRoot);
    ASSERT_TRUE(LoadPageText(frame, "<html><body><p>frame</p></body></html>"));
    RunWindow();
    // This time both panes already show pages when new ones are asked for. The root's switch takes
    // the frame away together with the page it shows and any load it still has, and the final
    // count of 1 covers the panes.
    ASSERT_TRUE(LoadPageText(frame, "<html><body><p>again</p></body></html>"));
    ASSERT_TRUE(LoadPageText(fRoot, "<html><body><p>again</p></body></html>"));
    RunWindow();
    EXPECT_EQ(TBrowser_PaneCount(&fBrowser), 1);
}

// The front end makes the display panes of frames (with the frame element unless told not to) and deletes them with
// their panes; without its hooks frames share their window's display pane.
struct DisplayPaneCall {
    // Either "make" or "delete". Each hook fills in what it is told and leaves the rest neutral: a
    // make has no display pane yet and records 0, a delete records no element.
    std::string what;
    tova_pix element;
    uint32_t displayPane;
    bool inlineFrame;
};
std::vector<DisplayPaneCall> gDisplayCalls;
// What the front end's make hook answers. Setting it to false plays a display pane that could not
// be made.
bool gMakeAnswer = true;

TEST_F(PaneLifeTest, TheFrontEndMakesAndDeletesTheDisplayPanesOfFrames)
{
    TBrowserPane* plain = Frame(fRoot);
    EXPECT_EQ(plain->fPlate.fId, 0u) << "no hooks: no display pane of its own";
    TBrowserPane_Remove(plain);

    gDisplayCalls.clear();
    gMakeAnswer = true;
    TBrowserDisplayPaneHooks hooks{};
    // The handle is 40 plus the number of calls logged so far, this one included. After the log is
    // cleared the next frame therefore gets 41, which is how the checks below recognise it at
    // deletion.
    hooks.fMakeFrame = [](void*, TBrowserPane*, tova_pix element, tova_handle* out) -> tova_bool {
        gDisplayCalls.push_back({"make", element, 0, false});
        *out = tova_handle{40 + uint32_t(gDisplayCalls.size())};
        return gMakeAnswer ? tova_true : tova_false;
    };
    hooks.fDelete = [](void*, TBrowserPane*, tova_handle displayPane, tova_bool inlineFrame) {
        gDisplayCalls.push_back({"delete", tova_pix_nil, displayPane.fId, inlineFrame != 0});
    };
    // The class keeps a pointer to this local structure, so it has to be set back to null before
    // the test ends. The root's element is set to 5 so that a frame made with an element can be
    // told from one made without.
    TBrowser_PaneClass(&fBrowser)->fDisplayPanes = &hooks;
    fRoot->fFrameElementPix = 5;

    struct Row {
        tova_bool noElement;
        tova_pix element;
    };
    // The first row passes the parent's element 5 to the hook and to the new frame, and the second
    // passes none. The element flag must agree with that in the current flags and in the next
    // flags alike.
    for (const Row& row : {Row{tova_false, 5}, Row{tova_true, tova_pix_nil}}) {
        SCOPED_TRACE(row.noElement);
        gDisplayCalls.clear();
        TBrowserPane* frame = nullptr;
        ASSERT_EQ(TBrowserPane_NewFrame(fRoot, row.noElement, &frame), 0);
        ASSERT_EQ(gDisplayCalls.size(), 1u);
        EXPECT_EQ(gDisplayCalls[0].element, row.element);
        EXPECT_EQ(frame->fPlate.fId, 41u);
        EXPECT_EQ(frame->fFrameElementPix, row.element);
        EXPECT_EQ((frame->fPage.fFlags & TOVA_PANE_HAS_FRAME_ELEMENT) != 0, row.element != tova_pix_nil);
        EXPECT_EQ((frame->fNextFlag & TOVA_PANE_HAS_FRAME_ELEMENT) != 0, row.element != tova_pix_nil);
        TBrowserPane_Remove(frame);
        ASSERT_EQ(gDisplayCalls.size(), 2u);
        EXPECT_EQ(gDisplayCalls[1].what, "delete");
        EXPECT_EQ(gDisplayCalls[1].displayPane, 41u);
        EXPECT_FALSE(gDisplayCalls[1].inlineFrame);
    }

    // The display pane 77 is handed in by the caller here. Removing the pane still gives it to the
    // delete hook, so a caller passing a handle leaves its deletion to the pane.
    TBrowserPane* inlineFrame = TBrowserPane_NewInlineFrame(fRoot, 6, tova_handle{77});
    ASSERT_NE(inlineFrame, nullptr);
    gDisplayCalls.clear();
    TBrowserPane_Remove(inlineFrame);
    ASSERT_EQ(gDisplayCalls.size(), 1u);
    EXPECT_EQ(gDisplayCalls[0].displayPane, 77u);
    EXPECT_TRUE(gDisplayCalls[0].inlineFrame) << "the inline-frame form";

    // An inline frame a page's depot asks for is one with the front end's display pane too.
    fRoot->fPage.fFlags &= ~uint32_t(TOVA_PANE_HAS_IFRAMES);
    TBrowserPane* made = nullptr;
    ASSERT_EQ(TBrowserPane_NewInlineFramePane(fRoot, &made), 0);
    EXPECT_NE(made->fPage.fFlags & TOVA_PANE_IFRAMEROOT, 0u);
    EXPECT_NE(fRoot->fPage.fFlags & TOVA_PANE_HAS_IFRAMES, 0u) << "the page holds inline frames";
    gDisplayCalls.clear();
    TBrowserPane_Remove(made);
    ASSERT_EQ(gDisplayCalls.size(), 1u);
    EXPECT_TRUE(gDisplayCalls[0].inlineFrame) << "deleted in the inline-frame form";

    // A display pane the front end could not make makes no frame.
    gMakeAnswer = false;
    // Empties the queue first, so that the command taken below can only be the notice of this
    // refusal. The refusal must also leave the out pointer null and free the half-made pane, which
    // the count of 1 shows.
    TakeNotices();
    TBrowserPane* refused = nullptr;
    EXPECT_EQ(TBrowserPane_NewFrame(fRoot, tova_false, &refused), -1);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(TBrowser_PaneCount(&fBrowser), 1);
    TBrowserCommand command;
    ASSERT_TRUE(TBrowser_CommandTake(&fBrowser, nullptr, &command));
    EXPECT_EQ(command.fNoticeKind, 2);
    TBrowserCommand_Tidy(&command);

    fRoot->fFrameElementPix = tova_pix_nil;
    TBrowser_PaneClass(&fBrowser)->fDisplayPanes = nullptr;
}

// A pane left waiting keeps its page's record for the page it is taken up for; starting takes the origin given.
TEST_F(PaneLifeTest, AWaitingPaneKeepsItsPageRecordAndAStartTakesItsOrigin)
{
    static PageFonts fonts;  // outlives the fixture's browser
    fonts.Install(&fBrowser, TBrowserFontProcs{});
    TBrowserPane* frame = Frame(fRoot);
    ASSERT_TRUE(LoadPageText(frame, "<p>frame</p>"));
    RunWindow();
    // The pointer is kept to compare identity later: closing must move the record to the spare
    // place and starting must move it back, so at no time do both places hold it.
    TBrowserPageParts* parts = TBrowserPane_PageParts(frame);
    ASSERT_NE(parts, nullptr);
    TBrowserPane_Close(frame, kBrowserPaneClose_WaitReuse);
    EXPECT_EQ(TBrowserPane_PageParts(frame), nullptr);
    EXPECT_EQ(frame->fSpareParts, parts);

    TRequestOrigin origin{};
    TRequestOrigin_Set(&origin, 3, 7, tova_pix_nil);
    // Takes the pane up by hand, as it is no longer waiting once it is started. No load is needed
    // before the start, because a pane closed to wait keeps its content and the page is made from
    // that again.
    frame->fPage.fFlags &= ~uint32_t(TOVA_PANE_WAITING_REUSE);
    ASSERT_EQ(TBrowserPane_Start(frame, &origin), 1);
    EXPECT_EQ(TBrowserPane_PageParts(frame), parts) << "the same record, reset";
    EXPECT_EQ(frame->fSpareParts, nullptr);
    EXPECT_EQ(frame->fOrigin.fKind, 3);
    EXPECT_EQ(frame->fOrigin.fValue, 7);
    RunWindow();
    EXPECT_TRUE(frame->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);

    TRequestOrigin other{};
    TRequestOrigin_Set(&other, 5, 1, tova_pix_nil);
    {
        // Starting a started pane is a caller's mistake: it asserts and answers 0. The origin is
        // compared afterwards because it must not be stored before the check refuses the start.
        TovaExpectAsserts asserts;
        EXPECT_EQ(TBrowserPane_Start(frame, &other), 0) << "already started";
        EXPECT_TRUE(asserts.Saw("!TBrowserPane_IsStarted(self)"));
    }
    EXPECT_EQ(frame->fOrigin.fKind, 3) << "a refused start changes nothing";
    TBrowserPane_Remove(frame);
}

// A renovating reset puts the layout's pending positions back for the page made again (mode 3: the first only).
TEST_F(PaneLifeTest, ARenovatingResetPutsThePendingPositionsBackForTheNextPage)
{
    static PageFonts fonts;  // outlives the fixture's browser
    fonts.Install(&fBrowser, TBrowserFontProcs{});
    struct Row {
        // The way to close or reset, and the positions expected afterwards as bits: 0x1 for the
        // first pending position and 0x2 for the second. So 0x3 means both came back and 0x1 the
        // first alone.
        int32_t mode;
        uint32_t kept;
    };
    for (const Row& row : {Row{kBrowserPaneClose_WaitReuse, 0x3}, Row{kBrowserPaneReset_RenovateRenovated, 0x1},
                           Row{kBrowserPaneClose_Clear, 0x0}}) {
        SCOPED_TRACE(row.mode);
        ASSERT_TRUE(LoadPageText(fRoot, "<p>holder</p>"));
        RunWindow();
        TBrowserPane* frame = Frame(fRoot);
        ASSERT_TRUE(LoadPageText(frame, "<p>frame</p>"));
        RunWindow();
        // Both positions are given and marked pending by hand on the old page's layout. The reset
        // has to save them outside that layout, since the layout read after the start is that of
        // the page made again.
        TPageLayout* layout = TBrowserPane_PageLayout(frame);
        ASSERT_NE(layout, nullptr);
        TBrowserPane_SetPendingScroll(frame, 10, 20, -1);
        TBrowserPane_SetPendingScroll2(frame, 30, 40, 2);
        layout->fFlags |= TOVA_LAYOUT_POSITION_PENDING;

        TBrowserPane_ResetTree(fRoot, row.mode);
        if (row.kept == 0) {
            EXPECT_EQ(fRoot->fFirstChild, nullptr) << "a clearing reset frees the frames";
            // The frame was freed by the reset, so nothing below may touch it in this row.
            continue;
        }
        ASSERT_EQ(fRoot->fFirstChild, frame);
        ASSERT_TRUE(frame->fPage.fFlags & TOVA_PANE_WAITING_REUSE);
        // The frame is taken up by hand, and starting it is the moment when the saved positions go
        // into the new layout. The pending flag must return with them.
        frame->fPage.fFlags &= ~uint32_t(TOVA_PANE_WAITING_REUSE);
        ASSERT_EQ(TBrowserPane_Start(frame, nullptr), 1);
        layout = TBrowserPane_PageLayout(frame);
        EXPECT_EQ(layout->fPendingSet, row.kept);
        EXPECT_EQ(layout->fPendingScroll[0][0], 10);
        EXPECT_EQ(layout->fPendingScroll[0][1], 20);
        if (row.kept & 0x2) {
            EXPECT_EQ(layout->fPendingScroll[1][0], 30);
            EXPECT_EQ(layout->fPendingScroll[1][2], 2);
        }
        EXPECT_TRUE(layout->fFlags & TOVA_LAYOUT_POSITION_PENDING);
        TBrowserPane_Remove(frame);
    }
}

// Every stage of a page's step keeps its longest time.
TEST_F(PaneLifeTest, APageStepKeepsTheLongestTimeOfEachOfItsStages)
{
    static PageFonts fonts;  // outlives the fixture's browser
    fonts.Install(&fBrowser, TBrowserFontProcs{});
    // With a step of 1 each reading of the clock moves it, so a stage that reads it at its start
    // and at its end takes more than 0. With the clock standing still all the durations would be
    // 0.
    TovaTestClock::Set(1);
    // The result is kept and asserted only after the clock is stopped again, because a failed
    // ASSERT leaves the test at once and would leave the clock running.
    const bool loaded = LoadPageText(fRoot, "<p>timed</p>");
    RunWindow();
    TovaTestClock::Set(0);
    ASSERT_TRUE(loaded);
    ASSERT_NE(TBrowserPane_PageParts(fRoot), nullptr);
    for (int32_t stage = 0; stage < 4; ++stage)
        EXPECT_GT(fRoot->fStepDurations[stage], 0) << stage;
    // The longest times belong to the page: clearing the pane sets all four back to 0, so the next
    // page starts its own.
    TBrowserPane_Close(fRoot, kBrowserPaneClose_Clear);
    for (int32_t stage = 0; stage < 4; ++stage)
        EXPECT_EQ(fRoot->fStepDurations[stage], 0) << stage;
}

// Closing: what each mode keeps of the pane.
TEST_F(PaneLifeTest, ClosingKeepsWhatItsModeSays)
{
    struct Row {
        const char* name;
        int32_t mode;
        bool keepsContent, keepsName, waits;
    };
    const Row rows[] = {
        {"delete", kBrowserPaneClose_Delete, false, false, false},
        {"clear", kBrowserPaneClose_Clear, false, true, false},
        {"wait for reuse", kBrowserPaneClose_WaitReuse, true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TBrowserPane* frame = Frame(fRoot);
        ASSERT_TRUE(LoadPageText(frame, "<p>frame</p>"));
        RunWindow();
        ASSERT_TRUE(TBrowserPane_SetName(frame, "f"));
        const TFixedString text = FixedString_NewCS("base");
        TBrowserPane_SetBaseString(frame, text);
        TBrowserPane_SetAltString(frame, text);
        (void)TFixedString_Delete(text);
        // Values unlike the defaults, so each mode shows whether it resets them: 7 against the
        // default of 195, and 3 against none.
        frame->fImageValue = 7;
        frame->fFramePix = 3;
        TBrowserPane_Close(frame, row.mode);
        EXPECT_FALSE(frame->fPage.fFlags & TOVA_PANE_STARTED);
        EXPECT_EQ(frame->fPageContent != nullptr, row.keepsContent);
        EXPECT_EQ(frame->fNameStr != tova_handle_nil, row.keepsName);
        EXPECT_EQ((frame->fPage.fFlags & TOVA_PANE_WAITING_REUSE) != 0, row.waits);
        // The base string goes in each mode, while the alternative string and the image value last
        // only while the pane waits. The frame item works the other way round: waiting clears it,
        // because it names an item of the old page, and the other two modes leave it.
        EXPECT_EQ(frame->fBaseString, tova_handle_nil);
        EXPECT_EQ(frame->fAltString != tova_handle_nil, row.waits);
        EXPECT_EQ(frame->fImageValue, row.waits ? 7 : 195);
        EXPECT_EQ(frame->fFramePix != tova_pix_nil, !row.waits);
        // The page counted as a document in progress must be taken off the window's count
        // whichever way the pane closes, or the window would seem to load for ever.
        EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);
        TBrowserPane_Remove(frame);
    }
    EXPECT_EQ(TBrowser_PaneCount(&fBrowser), 1);
}

// Stopping keeps the page unless asked, and a restart makes it again from the content it shows.
TEST_F(PaneLifeTest, AStoppedPageIsDoneUnlessKeptAndARestartMakesItAgain)
{
    ASSERT_TRUE(LoadPageText(fRoot, "<p>page</p>"));
    // Switching by hand, without running the window, catches the page between started and done,
    // which is the state a stop has to deal with.
    ASSERT_EQ(TBrowserPane_SwitchContent(fRoot), 0);
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_STARTED);
    ASSERT_FALSE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    // The last argument keeps the page going: the stop flags are set but the page is not marked
    // done. The same call with tova_false ends it where it is.
    TBrowserPane_ApplyStop(fRoot, TOVA_PANE_STOP | TOVA_PANE_STOP_SCRIPTS, tova_true);
    EXPECT_FALSE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE) << "kept";
    TBrowserPane_ApplyStop(fRoot, TOVA_PANE_STOP, tova_false);
    EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    TContent* shown = fRoot->fPageContent;

    // A restart clears the stop flags and the done flag together; a stop flag left behind would
    // halt the new page at once. The content pointer is the same afterwards, so nothing is loaded
    // again.
    EXPECT_EQ(TBrowserPane_Restart(fRoot), 1);
    EXPECT_EQ(fRoot->fPage.fFlags & (TOVA_PANE_STOP | TOVA_PANE_STOP_SCRIPTS | TOVA_PANE_PAGEMAKER_DONE), 0u);
    EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_STARTED);
    RunWindow();
    EXPECT_EQ(fRoot->fPageContent, shown);
    EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);

    ASSERT_TRUE(LoadPageText(fRoot, "<p>next</p>"));
    // An abort goes further than a stop: it also drops the content still on its way and takes it
    // off the window's count, while the abort flag stays on the pane.
    TBrowserPane_ApplyStop(fRoot, TOVA_PANE_ABORT, tova_false);
    EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_ABORT);
    EXPECT_EQ(TBrowserPane_NextContent(fRoot), nullptr) << "the load went";
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);
    TBrowserPane* idle = Frame(fRoot);
    EXPECT_EQ(TBrowserPane_Restart(idle), 0) << "nothing shown";
}

// The one content the hook below says to keep, compared by address only. Null means that no
// content is kept.
const TContent* gKeptOnStop = nullptr;

// A page the class keeps (as the page saying why a load failed is kept) is
// made all the same when the pane is aborted, whether it was still on its way
// or already being made; any other page, or a kept one not yet whole, goes.
TEST_F(PaneLifeTest, AnAbortLeavesAWholePageTheClassKeeps)
{
    fBrowser.fPaneClass.fKeepOnStop = [](TBrowserPane*, TContent* content) -> tova_bool {
        return content == gKeptOnStop ? tova_true : tova_false;
    };
    // Whether the class's hook keeps the page, whether the pane has switched to it before the
    // abort, whether its content is completely written, and whether it should outlast the abort.
    // Only a page both kept and whole should.
    struct Row {
        const char* name;
        bool classKeeps, switched, whole, kept;
    } rows[] = {
        {"kept on its way", true, false, true, true},
        {"kept while it is made", true, true, true, true},
        {"another page on its way", false, false, true, false},
        {"another page while it is made", false, true, true, false},
        {"kept but not yet whole", true, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TFixedString url = FixedString_NewCS("about:why");
        const TString text = String_NewCS("<p>why</p>");
        ASSERT_TRUE(url && text && TBrowserPane_LoadString(fRoot, url, 10, text, -1, 0));
        (void)TFixedString_Delete(url);
        tova_std_vhandle_free(text);
        TContent* page = TBrowserPane_NextContent(fRoot);
        // Ending the write is what makes the content whole. The last row leaves it open, so the
        // hook's yes alone is not enough there.
        if (row.whole)
            TContent_EndWrite(page);
        gKeptOnStop = row.classKeeps ? page : nullptr;
        if (row.switched) {
            ASSERT_EQ(TBrowserPane_SwitchContent(fRoot), 0);
            ASSERT_FALSE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        }
        TBrowserPane_ApplyStop(fRoot, TOVA_PANE_ABORT, tova_false);
        // After a switch the page is no longer the next content, so staying alive is read from the
        // done flag: an abort that ends the page sets it. Before a switch it is read from the next
        // content still being there.
        if (row.switched)
            EXPECT_EQ(!(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE), row.kept) << "the page is still made";
        else
            EXPECT_EQ(TBrowserPane_NextContent(fRoot) == page, row.kept);
        if (row.kept) {
            RunWindow();
            EXPECT_EQ(fRoot->fPageContent, page);
            EXPECT_FALSE(TContent_IsAbort(page));
            EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE) << "the page is made";
            EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);
        }
        // With nothing kept any more, a second abort removes whatever the row left, so the next
        // row starts from a quiet pane.
        gKeptOnStop = nullptr;
        TBrowserPane_ApplyStop(fRoot, TOVA_PANE_ABORT, tova_false);
        RunWindow();
    }
    fBrowser.fPaneClass.fKeepOnStop = nullptr;
}

// ---- Framesets --------------------------------------------------------------------------------------------------

std::vector<uintptr_t> gAppliedPlates;
// What the fake display answers when asked to apply a frameset: nonzero accepts it and 0 refuses.
int32_t gApplyAnswer = 1;

// Gives the root a real page with a depot and a frameset item in it, and puts a fake display in
// the browser's first display slot that records the plates it is given. Tests add frame panes and
// cell counts and then ask for the frameset.
class PaneFramesetTest : public PaneLifeTest {
protected:
    void SetUp() override
    {
        PaneLifeTest::SetUp();
        gAppliedPlates.clear();
        gApplyAnswer = 1;
        TAWSInterface_Init(&fDisplay);
        using Apply = int32_t (*)(void*, void*, void*, const TFrameSetSchema*, void*, void* const*);
        // Only this entry of the display's table is replaced. It reads columns times rows child
        // handles and logs them in that order, so the log shows which cell got which plate, with 0
        // for a cell without one.
        fDisplay.fWords[kAWSSlot_ApplyFrameSetSchema] = reinterpret_cast<void*>(static_cast<Apply>(
            [](void*, void*, void*, const TFrameSetSchema* schema, void*, void* const* children) -> int32_t {
                for (int32_t i = 0; i < schema->fCols * schema->fRows; ++i)
                    gAppliedPlates.push_back(reinterpret_cast<uintptr_t>(children[i]));
                return gApplyAnswer;
            }));
        fSaved = fBrowser.fAWSDisplay[0];
        fBrowser.fAWSDisplay[0] = &fDisplay;
        // A font database (measuring nothing) lets the holder's page be made with its depot.
        fFonts.Install(&fBrowser, TBrowserFontProcs{});
        ASSERT_TRUE(LoadPageText(fRoot, "<p>holder</p>"));
        RunWindow();
        ASSERT_NE(TBrowserPane_PageParts(fRoot), nullptr);
        // The depot lives inside the root's page record, so this pointer and the items made from
        // it are good only while the root keeps the page loaded above.
        fDepot = &TBrowserPane_PageParts(fRoot)->fDepot;
        fSet = TPageDepot_NewFrameSetItem(fDepot, tova_pix_nil);
        ASSERT_NE(fSet, tova_pix_nil);
        TPageDepot_ChainFrameItem(fDepot, tova_pix_nil, tova_pix_nil, fSet);
    }
    void TearDown() override
    {
        // The display is a member of the fixture and the browser holds its address, so the saved
        // one goes back before the base TearDown runs.
        fBrowser.fAWSDisplay[0] = fSaved;
        PaneLifeTest::TearDown();
    }
    // A frame record of the frameset shown in a frame pane with a plate.
    TBrowserPane* AddFrame(uint32_t plate)
    {
        // Pane and item are tied both ways: the pane stores the item, and the item's record names
        // the pane. The record is read as a copy, so the change counts only once it is written
        // back.
        const tova_pix item = TPageDepot_NewFrameItem(fDepot, tova_pix_nil);
        TPageDepot_ChainFrameItem(fDepot, fSet, tova_pix_nil, item);
        TBrowserPane* pane = Frame(fRoot);
        if (!pane)
            return nullptr;
        pane->fPlate = tova_handle{plate};
        pane->fPageFramePix = item;
        TPageFrame record = TPageDepot_ReadFrame(fDepot, item);
        record.fFramePane = pane;
        TPageDepot_WriteFrame(fDepot, item, record);
        return pane;
    }
    void SetCells(int32_t cols, int32_t rows)
    {
        // Sets the counts in a copy of the frameset's record and writes it back. The counts need
        // not match the frames added; the tests use that to leave cells over.
        TPageFrame record = TPageDepot_ReadFrame(fDepot, fSet);
        record.fFrameSet.fCols = cols;
        record.fFrameSet.fRows = rows;
        TPageDepot_WriteFrame(fDepot, fSet, record);
    }

    TAWSInterface fDisplay{};
    const TAWSInterface* fSaved = nullptr;
    PageFonts fFonts;
    TPageDepot* fDepot = nullptr;
    tova_pix fSet = tova_pix_nil;
};

TEST_F(PaneFramesetTest, AFramesetGetsItsFramesAndPlaceholdersForTheCellsLeft)
{
    TBrowserPane* a = AddFrame(11);
    TBrowserPane* b = AddFrame(12);
    TBrowserPane* stale = Frame(fRoot);  // a new frame the frameset does not hold
    SetCells(3, 1);
    fRoot->fPage.fFlags |= TOVA_PANE_FRAMESET;
    // Three columns by one row make 3 cells for 2 frames, so one placeholder is made and its plate
    // goes to the display as 0. The children are put in cell order, and the frame outside the
    // frameset ends up behind them.
    ASSERT_EQ(TBrowserPane_MakeFrameset(fRoot, fDepot, fSet), 0);
    EXPECT_EQ(gAppliedPlates, (std::vector<uintptr_t>{11, 12, 0}));
    const std::vector<TBrowserPane*> cells = Children(fRoot);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0], a);
    EXPECT_EQ(cells[1], b);
    EXPECT_TRUE(cells[2]->fPage.fFlags & TOVA_PANE_DUMMYPANE);
    EXPECT_EQ(cells[3], stale);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(cells[i]->fPage.fFlags & TOVA_PANE_FRAMESET_MEMBER) << i;
    EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_FRAMESET_MADE);
    // The first frame, and no longer the root that holds the frameset, now gets the window's first
    // focus and is its top pane.
    EXPECT_EQ(fWindow->fFirstFocusPane, a);
    EXPECT_EQ(fWindow->fTopPane, a);

    // Drops only the frame that is in no cell; the placeholder stays, being a member. Ending the
    // frameset afterwards takes off the marks and frees nothing, so the root and three children
    // are still counted.
    TBrowserPane_DropNewFrames(fRoot);
    EXPECT_EQ(Children(fRoot).size(), 3u) << "the frame outside the frameset went";
    TBrowserPane_EndFrameset(fRoot);
    EXPECT_FALSE(fRoot->fPage.fFlags & TOVA_PANE_FRAMESET_MADE);
    EXPECT_FALSE(a->fPage.fFlags & TOVA_PANE_FRAMESET_MEMBER);
    EXPECT_EQ(TBrowser_PaneCount(&fBrowser), 4);
}

TEST_F(PaneFramesetTest, AFramesetIsNotMadeWithoutItsFramesDisplayPanesOrTheDisplaysYes)
{
    TBrowserPane* a = AddFrame(11);
    TBrowserPane* bare = AddFrame(0);
    // A frame whose display pane is missing gives 0 and not an error: the display is not asked and
    // the call can be made again later, as it is below once the frame has its plate.
    EXPECT_EQ(TBrowserPane_MakeFrameset(fRoot, fDepot, fSet), 0);
    EXPECT_TRUE(gAppliedPlates.empty()) << "a frame without a display pane stops it";
    EXPECT_FALSE(fRoot->fPage.fFlags & TOVA_PANE_FRAMESET_MADE);
    bare->fPlate = tova_handle{12};
    // Three cells for two frames, so a placeholder has been made by the time the display refuses.
    // The failure must undo that and the member marks, leaving the tree as it was before the call.
    SetCells(1, 3);
    gApplyAnswer = 0;
    EXPECT_EQ(TBrowserPane_MakeFrameset(fRoot, fDepot, fSet), -1);
    EXPECT_EQ(Children(fRoot), (std::vector<TBrowserPane*>{a, bare})) << "the placeholder went again";
    EXPECT_FALSE(a->fPage.fFlags & TOVA_PANE_FRAMESET_MEMBER);
    EXPECT_EQ(TBrowser_PaneCount(&fBrowser), 3);
    // Counts whose product wraps to nothing are still too many cells.
    gApplyAnswer = 1;
    // 0x10000 times 0x10000 is 2 to the power of 32, which is 0 in 32 bits. A limit tested on the
    // 32-bit product alone would let it through.
    SetCells(0x10000, 0x10000);
    EXPECT_EQ(TBrowserPane_MakeFrameset(fRoot, fDepot, fSet), -1);
    EXPECT_FALSE(fRoot->fPage.fFlags & TOVA_PANE_FRAMESET_MADE);
}

TEST_F(PaneFramesetTest, AWaitingChildIsTakenUpAsTheKindOfFrameItIsWantedFor)
{
    TBrowserPane* inlineFrame = TBrowserPane_NewInlineFrame(fRoot, 5, tova_handle_nil);
    ASSERT_NE(inlineFrame, nullptr);
    EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_HAS_IFRAMES);
    EXPECT_EQ(inlineFrame->fPage.fFlags & 0x10000050u, 0x10000050u);
    EXPECT_EQ(inlineFrame->fNextFlag & 0x10000010u, 0x10000010u);
    EXPECT_EQ(inlineFrame->fFrameElementPix, 5u);
    // Scrolling starts at 1 and the width at 0, so the answers 0 and -1 show that the call writes
    // them. An inline frame made without any spacing reports -1 for its margin width.
    int32_t mw = 0, mh = 0, scrolling = 1;
    TBrowserPane_GetFrameSpacing(inlineFrame, &mw, &mh, &scrolling);
    EXPECT_EQ(mw, -1);
    EXPECT_EQ(scrolling, 0);
    TBrowserPane* frame = Frame(fRoot);

    // Two items to be wanted for: an ordinary frame in the frameset and one marked as an inline
    // frame. The mark on the item decides what kind of pane is looked for.
    const tova_pix frameItem = TPageDepot_NewFrameItem(fDepot, tova_pix_nil);
    TPageDepot_ChainFrameItem(fDepot, fSet, tova_pix_nil, frameItem);
    const tova_pix inlineItem = TPageDepot_NewFrameItem(fDepot, tova_pix_nil);
    TPageFrame record = TPageDepot_ReadFrame(fDepot, inlineItem);
    record.fFrameFlag |= TOVA_PAGEFRAME_FLAG_IFRAME;
    TPageDepot_WriteFrame(fDepot, inlineItem, record);

    EXPECT_EQ(TBrowserPane_FindReusableFrame(fRoot, frameItem), nullptr) << "nothing waits";
    for (TBrowserPane* pane : {inlineFrame, frame})
        TBrowserPane_Close(pane, kBrowserPaneClose_WaitReuse);
    // Finding a pane also changes it: the inline frame is first among the waiting children, so it
    // is taken for either item and its root-of-inline flag is switched to suit. It can be turned
    // back because it has a frame element.
    EXPECT_EQ(TBrowserPane_FindReusableFrame(fRoot, inlineItem), inlineFrame);
    EXPECT_EQ(TBrowserPane_FindReusableFrame(fRoot, frameItem), inlineFrame) << "turned into a frame";
    EXPECT_FALSE(inlineFrame->fPage.fFlags & TOVA_PANE_IFRAMEROOT);
    EXPECT_EQ(TBrowserPane_FindReusableFrame(fRoot, inlineItem), inlineFrame) << "and back: it has its element";
    // Tying the inline frame to an item takes it out of the choice, which leaves the plain frame.
    // That one has no element, so it serves the frame item but not the inline one.
    inlineFrame->fPageFramePix = frameItem;
    EXPECT_EQ(TBrowserPane_FindReusableFrame(fRoot, inlineItem), nullptr) << "a frame without an element stays one";
    EXPECT_EQ(TBrowserPane_FindReusableFrame(fRoot, frameItem), frame);
    TPageDepot_RemoveInlineFrame(fDepot, inlineItem);
}

// ---- Settings -------------------------------------------------------------------------------------------------

TEST_F(PaneLifeTest, SyncingSettingsTellsWhichSwitchesCameOn)
{
    struct Row {
        const char* name;
        // The bits switched on in the window's display and style words for the row, and the change
        // bits that the sync should then answer.
        uint32_t display, style;
        uint32_t expected;
    };
    const Row rows[] = {
        {"nothing", 0, 0, 0},
        {"embedded objects off", 0x10, 0, 0x2},
        {"style 0x1", 0, 0x1, 0x1},
        {"both of 0x180", 0, 0x180, 0x4},
        {"one of 0x180", 0, 0x80, 0},
        {"style 0x800", 0, 0x800, 0x8},
    };
    TBrowserPane* frame = Frame(fRoot);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears the bits the rows use and syncs once to set a starting point. The mask 0x981 is
        // 0x800, 0x180 and 0x1 together. Only a switch going from off to on is reported, so
        // without this the row before would hide the change.
        fWindow->fSettings.fDisplayFlags &= ~0x10u;
        fWindow->fSettings.fStyleFlags &= ~0x981u;
        (void)TBrowserPane_SyncSettings(frame);
        fWindow->fSettings.fDisplayFlags |= row.display;
        fWindow->fSettings.fStyleFlags |= row.style;
        // The answer comes from comparing the pane's old copy with the window's settings, and the
        // copy is then updated. That is why the same call right after it answers 0.
        EXPECT_EQ(TBrowserPane_SyncSettings(frame), row.expected);
        EXPECT_EQ(TBrowserPane_SyncSettings(frame), 0u) << "told once";
    }

    // Forced plain settings stay forced across syncs; an inline frame of a
    // window that wants them plain gets display bit 0x20.
    TBrowserPane_ForcePlain(frame);
    // This bit is on in the window but must be off in the pane after the sync. Under the mask
    // 0x11B80 the result is 0x1B80: the four plain bits are set and 0x10000 is cleared.
    fWindow->fSettings.fStyleFlags |= 0x10000;
    (void)TBrowserPane_SyncSettings(frame);
    EXPECT_EQ(frame->fSettings.fDisplayFlags & 0x3820u, 0x3820u);
    EXPECT_EQ(frame->fSettings.fStyleFlags & 0x11B80u, 0x1B80u);
    TBrowserPane* inlineFrame = TBrowserPane_NewInlineFrame(fRoot, tova_pix_nil, tova_handle_nil);
    ASSERT_NE(inlineFrame, nullptr);
    // The window's bit 0x100 becomes bit 0x20 in the pane, and the pane here is an inline frame.
    fWindow->fSettings.fDisplayFlags |= 0x100;
    (void)TBrowserPane_SyncSettings(inlineFrame);
    EXPECT_TRUE(inlineFrame->fSettings.fDisplayFlags & 0x20);

    // The plain filter acts only when the layout word asks for it.
    frame->fSettings.fDisplayFlags = 0x4;
    frame->fSettings.fAutoLoadImageBound = 9;
    // 0xFF lacks the bit 0x100 that the filter looks for, while a margin of -1 has it set. The
    // filter doing nothing proves that it reads the layout word.
    frame->fSettings.fLayoutFlags = 0xFF;
    frame->fSettings.fImageLoadMargin = -1;
    TBrowserPane_PlainSettings(frame);
    EXPECT_EQ(frame->fSettings.fAutoLoadImageBound, 9) << "the image-load margin is no layout word";
    // Now 0x100 is set, so the filter acts: image loading and the display bit go to 0, the layout
    // word keeps 0x100 alone, and the margin stays as it was even though it has the same bits.
    frame->fSettings.fLayoutFlags = 0x1FF;
    frame->fSettings.fImageLoadMargin = 0x1FF;
    TBrowserPane_PlainSettings(frame);
    EXPECT_EQ(frame->fSettings.fAutoLoadImageBound, 0);
    EXPECT_EQ(frame->fSettings.fDisplayFlags, 0u);
    EXPECT_EQ(frame->fSettings.fLayoutFlags, 0x100u);
    EXPECT_EQ(frame->fSettings.fImageLoadMargin, 0x1FF);
    EXPECT_EQ(frame->fSettings.fWindowValueC, INT_MAX);
    // A new pane of a window with the default margin (-1, every bit set)
    // keeps the window's settings.
    fWindow->fSettings.fImageLoadMargin = -1;
    fWindow->fSettings.fAutoLoadImageBound = 9;
    TBrowserPane* fresh = TBrowserPane_NewInlineFrame(fRoot, tova_pix_nil, tova_handle_nil);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->fSettings.fAutoLoadImageBound, 9);
    EXPECT_EQ(fresh->fSettings.fImageLoadMargin, -1);
    EXPECT_EQ(fresh->fSettings.fFontSizeBase, fWindow->fSettings.fFontSizeBase);

    // Refreshing the options takes only the cookie and referrer switches.
    TBrowser_PaneClass(&fBrowser)->fBeforeSettings = [](TBrowserPane*) { gCalls.push_back("before"); };
    // The window offers 0x610 and the pane takes 0x600; bit 0x10 is left for a full sync. The hook
    // is called once before the settings are read.
    fWindow->fSettings.fDisplayFlags = 0x610;
    frame->fSettings.fDisplayFlags = 0;
    TBrowserPane_RefreshOptions(frame);
    EXPECT_EQ(frame->fSettings.fDisplayFlags, 0x600u);
    EXPECT_EQ(gCalls, std::vector<std::string>{"before"});
    TBrowser_PaneClass(&fBrowser)->fBeforeSettings = nullptr;
}

// ---- The window's references ---------------------------------------------------------------------------------

TEST_F(PaneLifeTest, SelectingRemembersThePreviousSelectionAndForgettingClearsEveryReference)
{
    TBrowserPane* a = Frame(fRoot);
    TBrowserPane* b = Frame(fRoot);
    fBrowser.fPaneNotices = 1;
    fWindow->fSelectedPane = a;
    // With tova_false the pane moves from selected to previously selected, which lets a later
    // selection of the same pane find it and empty the previous place.
    TBrowserPane_Unselect(a, tova_false);
    EXPECT_EQ(fWindow->fSelectedPane, nullptr);
    EXPECT_EQ(fWindow->fPrevSelectedPane, a);
    EXPECT_EQ(TBrowserPane_Select(a, tova_false), 1);
    EXPECT_EQ(fWindow->fSelectedPane, a) << "selected again";
    EXPECT_EQ(fWindow->fPrevSelectedPane, nullptr);
    EXPECT_EQ(fWindow->fFocusedPane, a);
    // The second argument says the selection is in a sub-pane. The pane then steps back to the
    // previous place, and unselecting with tova_true below clears that place too.
    EXPECT_EQ(TBrowserPane_Select(a, tova_true), 1);
    EXPECT_EQ(fWindow->fSelectedPane, nullptr) << "a sub-pane's selection unselects it";
    EXPECT_EQ(fWindow->fPrevSelectedPane, a);
    TBrowserPane_Unselect(a, tova_true);
    EXPECT_EQ(fWindow->fPrevSelectedPane, nullptr);

    // One pane is put in five of the window's references at once. A reference missed by the
    // forgetting would point at a freed record after the pane goes.
    fWindow->fFocusedPane = fWindow->fHighlightPane = fWindow->fFirstFocusPane = fWindow->fTopPane = b;
    fWindow->fPrevSelectedPane = b;
    TBrowserPane_ForgetInWindow(b);
    for (TBrowserPane* word : {fWindow->fFocusedPane, fWindow->fHighlightPane, fWindow->fFirstFocusPane,
                               fWindow->fTopPane, fWindow->fPrevSelectedPane})
        EXPECT_EQ(word, nullptr);
}

// ---- Local parameters --------------------------------------------------------------------------------------------

struct Param {
    // The head comes first so that its address is also that of the whole parameter. The browser is
    // given that address and the full size, and so carries the value along without knowing its
    // type.
    TBrowserLocalParam fHead;
    int32_t fValue;
};
// Counts how often a parameter's tidy procedure has run.
int32_t gTidied = 0;

// Builds a parameter with an id, a tidy procedure that counts, and optionally a copy procedure.
// The keep state is set after the initialising call and decides whether the parameter outlasts a
// page.
Param MakeParam(uintptr_t id, int32_t value, bool keep, TBrowserLocalParamCopyProc copy = nullptr)
{
    Param param{};
    EXPECT_EQ(TBrowserLocalParam_Initialize(&param.fHead, id, [](void*) { ++gTidied; }, int32_t(sizeof(Param)), copy),
              1);
    param.fHead.fState = keep ? kBrowserLocalParam_Keep : 0;
    param.fValue = value;
    return param;
}

// Looks a parameter up by id under the given root and answers -1 when it is not there, so the
// tests must not store -1 as a value.
int32_t ValueOf(TBrowser* browser, tova_pix root, uintptr_t id)
{
    const tova_pix item = TBrowser_FindLocalParam(browser, id, root);
    return item ? TTree_ReadItem<Param>(TBrowser_ItemTree(browser), item).fValue : -1;
}

TEST_F(PaneLifeTest, LocalParametersAreCopiedMergedAndKeptAcrossAClear)
{
    gTidied = 0;
    TBrowserLocalParam small{};
    // A size of 8 is too small for the head itself. The call refuses it and must do so before
    // writing anything, as the id still being 0 shows.
    EXPECT_EQ(TBrowserLocalParam_Initialize(&small, 1, nullptr, 8, nullptr), 0);
    EXPECT_EQ(small.fId, 0u) << "nothing stored";

    const Param kept = MakeParam(1, 10, true), dropped = MakeParam(2, 20, false);
    EXPECT_EQ(TBrowserPane_SetLocalParam(fRoot, &kept.fHead, tova_false), 1);
    EXPECT_EQ(TBrowserPane_SetLocalParam(fRoot, &dropped.fHead, tova_false), 1);
    // The last argument aims the parameter at the next content. Without one there is no page to
    // hand it to, so nothing is stored.
    EXPECT_EQ(TBrowserPane_SetLocalParam(fRoot, &kept.fHead, tova_true), 0) << "no next content";

    // With tova_true only parameters marked to be kept are copied: id 1 is in the copy and id 2 is
    // not. The copy is a root of its own, so later changes to the pane's parameters do not reach
    // it.
    const tova_pix copy = TBrowserPane_CopyLocalParams(fRoot, fRoot->fLocalParams, tova_true);
    ASSERT_NE(copy, tova_pix_nil);
    EXPECT_EQ(ValueOf(&fBrowser, copy, 1), 10);
    EXPECT_EQ(ValueOf(&fBrowser, copy, 2), -1);
    // Storing id 1 again replaces the 10 with 11 in the pane, while the copy still holds 10.
    // Merging the copy back without replacing must then leave 11.
    const Param other = MakeParam(1, 11, false);
    ASSERT_EQ(TBrowserPane_SetLocalParam(fRoot, &other.fHead, tova_false), 1);
    TBrowserPane_MergeLocalParams(fRoot, copy, fRoot->fLocalParams, tova_false);
    EXPECT_EQ(ValueOf(&fBrowser, fRoot->fLocalParams, 1), 11) << "merging without replace keeps what is there";
    ASSERT_EQ(TBrowserPane_RestoreLocalParams(fRoot, fRoot->fLocalParams), 1);

    // A copy procedure that fails leaves no new root.
    const Param failing = MakeParam(3, 30, false, [](void*, const void*, int32_t) -> tova_bool { return tova_false; });
    // Storing the parameter succeeds; its failing copy procedure shows only when the set is
    // copied. One failure gives up the whole copy, so the caller gets no root and not a partly
    // filled one.
    ASSERT_EQ(TBrowserPane_SetLocalParam(fRoot, &failing.fHead, tova_false), 1);
    EXPECT_EQ(TBrowserPane_CopyLocalParams(fRoot, fRoot->fLocalParams, tova_false), tova_pix_nil);

    // A clear for a next content that keeps parameters hands it the kept ones.
    ASSERT_TRUE(LoadPageText(fRoot, "<p>one</p>"));
    RunWindow();
    const Param keptAgain = MakeParam(4, 40, true);
    ASSERT_EQ(TBrowserPane_SetLocalParam(fRoot, &keptAgain.fHead, tova_false), 1);
    ASSERT_TRUE(LoadPageText(fRoot, "<p>two</p>"));
    // This flag marks the next content as one that keeps parameters. Closing the pane then moves
    // the kept id 4 to the next content's set and empties the current one.
    TBrowserPane_NextContent(fRoot)->fFlag |= TOVA_CONTENT_BY_RELOAD;
    TBrowserPane_Close(fRoot, kBrowserPaneClose_Clear);
    EXPECT_EQ(ValueOf(&fBrowser, fRoot->fNextLocalParams, 4), 40);
    EXPECT_EQ(TTree_FirstChild(TBrowser_ItemTree(&fBrowser), fRoot->fLocalParams), tova_pix_nil);
    EXPECT_GT(gTidied, 0);
}

// The switch resets the old page's tree (the frames of a page re-made from its renovated content wait to be taken up
// again) and the next content brings its own parameters and, unless renovated, its own listener.
TEST_F(PaneLifeTest, AContentSwitchResetsTheOldTreeAndTheNextContentBringsItsOwn)
{
    static const TBrowserPaneListener kOld{}, kNext{};
    struct Row {
        const char* name;
        // Bits added to the next content's request flags. 0x20000 marks a page made again from
        // renovated content, which keeps its frames waiting and the listener it had.
        uint32_t by;
        bool framesWait;
        const TBrowserPaneListener* listener;
    } const rows[] = {{"a new document", 0, false, &kNext}, {"a renovated one", 0x20000, true, &kOld}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(LoadPageText(fRoot, "<p>one</p>"));
        RunWindow();
        TBrowserPane* frame = Frame(fRoot);
        fRoot->fListener = &kOld;
        // One parameter for the page shown and one for the page to come, with different ids, so
        // that after the switch each can be traced: 6 must be current and 5 gone.
        const Param shown = MakeParam(5, 50, false), next = MakeParam(6, 60, false);
        ASSERT_EQ(TBrowserPane_SetLocalParam(fRoot, &shown.fHead, tova_false), 1);
        ASSERT_TRUE(LoadPageText(fRoot, "<p>two</p>"));
        // 0x300 says how the content was asked for. In the second row the flags hold 0x20300, yet
        // the answer read after the switch is 0x300, so the renovating bit is left out of it.
        TBrowserPane_NextContent(fRoot)->fRequestFlag |= row.by | 0x300u;
        fRoot->fNextListener = &kNext;
        ASSERT_EQ(TBrowserPane_SetLocalParam(fRoot, &next.fHead, tova_true), 1);

        ASSERT_EQ(TBrowserPane_SwitchContent(fRoot), 0);
        EXPECT_EQ(fRoot->fFirstChild == frame, row.framesWait);
        EXPECT_EQ(TBrowser_PaneCount(&fBrowser), row.framesWait ? 2 : 1);
        if (row.framesWait) {
            EXPECT_TRUE(frame->fPage.fFlags & TOVA_PANE_WAITING_REUSE);
        }
        EXPECT_EQ(ValueOf(&fBrowser, fRoot->fLocalParams, 6), 60) << "the next content's parameters are current";
        EXPECT_EQ(ValueOf(&fBrowser, fRoot->fLocalParams, 5), -1) << "the old page's went with it";
        EXPECT_EQ(TTree_FirstChild(TBrowser_ItemTree(&fBrowser), fRoot->fNextLocalParams), tova_pix_nil);
        EXPECT_EQ(fRoot->fListener, row.listener);
        // The next listener's place is emptied in both rows. In the renovated one it is dropped
        // unused, so it cannot turn up with a later page.
        EXPECT_EQ(fRoot->fNextListener, nullptr);
        EXPECT_EQ(TBrowserPane_DocContentBy(fRoot), 0x300) << "how the shown content was asked for";
        RunWindow();
        // Frees the frame that the renovated row leaves waiting. The listener is reset as well, so
        // the next row starts like the first.
        TBrowserPane_RemoveChildren(fRoot);
        fRoot->fListener = nullptr;
    }
    // A next content that goes without being shown takes its parameters with it.
    ASSERT_TRUE(LoadPageText(fRoot, "<p>three</p>"));
    const Param dropped = MakeParam(7, 70, false);
    ASSERT_EQ(TBrowserPane_SetLocalParam(fRoot, &dropped.fHead, tova_true), 1);
    // Mode 1 reaches the pane's own abort, as no hook is set here. The parameter stored for the
    // dropped content must go too, or the following page would receive it.
    TBrowserPane_AbortNextContent(fRoot, 1);
    EXPECT_EQ(TTree_FirstChild(TBrowser_ItemTree(&fBrowser), fRoot->fNextLocalParams), tova_pix_nil);
}

// Aborted scripts stay aborted across a switch only for a content that asks for it or under a parent whose scripts
// are aborted.
TEST_F(PaneLifeTest, AbortedScriptsStayAbortedOnlyWhenTheContentOrTheParentSaysSo)
{
    struct Row {
        // A flag for the next content, whether the parent's scripts are aborted, and whether the
        // frame's should still be aborted after the switch. Either cause is enough.
        uint32_t contentFlag;
        bool parentAborted;
        bool aborted;
    } const rows[] = {{0, false, false}, {0x40000, false, true}, {0, true, true}, {0x40000, true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.contentFlag << " " << row.parentAborted);
        TBrowserPane* frame = Frame(fRoot, TOVA_PANE_SCRIPTS_ABORTED);
        const uint32_t aborted = TOVA_PANE_SCRIPTS_ABORTED;
        // The second argument holds the flags to set and the third those to clear, so each row
        // puts the root in a known state whatever the row before left.
        TBrowserPane_ChangeFlags(fRoot, row.parentAborted ? aborted : 0u, row.parentAborted ? 0u : aborted);
        ASSERT_TRUE(LoadPageText(frame, "<p>frame</p>"));
        TBrowserPane_NextContent(frame)->fFlag |= row.contentFlag;
        ASSERT_EQ(TBrowserPane_SwitchContent(frame), 0);
        EXPECT_EQ((frame->fPage.fFlags & TOVA_PANE_SCRIPTS_ABORTED) != 0, row.aborted);
        TBrowserPane_RemoveChildren(fRoot);
    }
    TBrowserPane_ChangeFlags(fRoot, 0, TOVA_PANE_SCRIPTS_ABORTED);
}

// ---- Automatic reload -----------------------------------------------------------------------------------------

TEST_F(PaneLifeTest, APaneReloadsOnceItsDelayHasPassedAfterItsPageLoaded)
{
    TBrowserPane* frame = Frame(fRoot);
    ASSERT_TRUE(LoadPageText(frame, "<p>frame</p>"));
    // The delay is the shown page's: its refresh sets it once the page is the pane's.
    ASSERT_EQ(TBrowserPane_SwitchContent(frame), 0);
    TBrowserPane_SetAutoReload(frame, 1000, 0);
    int32_t wait = 0;
    EXPECT_EQ(frame->fReloadState & 0x2, 0u) << "no timer before the page is loaded";
    RunWindow();
    // The state has two bits: the delay is set, and the timer runs. The second comes on only when
    // the page has loaded, so the time spent loading does not count towards the delay.
    ASSERT_EQ(frame->fReloadState, 0x3u);
    // Drops the notices of the first load, so the counts below see only loads asked for by the
    // reload.
    TakeNotices();
    // 400 of the 1000 have passed, so 600 are left and no load is due yet.
    Advance(400);
    (void)TBrowserPane_Progress(frame, &wait);
    EXPECT_EQ(wait, 600) << "the wait shrinks to the time left";
    EXPECT_EQ(TakeLoadsFor(frame), 0);
    // Together with the earlier 400 this makes 1001, just past the delay. The timer bit is cleared
    // as the load is asked for, which is why the next progress does not ask again.
    Advance(601);
    (void)TBrowserPane_Progress(frame, &wait);
    EXPECT_EQ(TakeLoadsFor(frame), 1) << "the frame asked for its page again";
    EXPECT_EQ(frame->fReloadState & 0x2, 0u);
    (void)TBrowserPane_Progress(frame, &wait);
    EXPECT_EQ(TakeLoadsFor(frame), 0) << "once";
    // The next page replaces the old one's delay with its own (none).
    TBrowserPane_SetAutoReload(frame, 1000, 0);
    ASSERT_TRUE(LoadPageText(frame, "<p>next</p>"));
    ASSERT_EQ(TBrowserPane_SwitchContent(frame), 0);
    // A switch sets the delay back to -1, meaning none, and clears both state bits. Otherwise the
    // old page's refresh would reload the page that followed it.
    EXPECT_EQ(frame->fReloadDelay, -1);
    EXPECT_EQ(frame->fReloadState, 0u);
}

// ---- Dumps ----------------------------------------------------------------------------------------------------------

std::string gDump;

TEST_F(PaneLifeTest, TheDumpsShowEveryPaneAndTheStateOfAPage)
{
    static PageFonts fonts;  // outlives the fixture's browser
    fonts.Install(&fBrowser, TBrowserFontProcs{});
    gDump.clear();
    // It captures nothing, so it can be passed as a plain procedure, and the text is gathered in a
    // global for that reason.
    auto out = [](const char* line) { gDump += line; };
    TBrowserPane_DumpStatus(fRoot, out);
    // A pane without a page gives this one line and nothing about stores, so the dump can be taken
    // at any time.
    EXPECT_EQ(gDump, "pane is not started.\n");
    ASSERT_TRUE(LoadPageText(fRoot, "<p>page</p>", "about:dumped"));
    RunWindow();
    TBrowserPane* frame = Frame(fRoot);
    ASSERT_TRUE(TBrowserPane_SetName(frame, "side"));
    gDump.clear();
    TBrowserPane_DumpTree(fRoot, out);
    // The number in front is the depth: 1 for the root and 2 for the frame on a line of its own.
    // The frame's name is padded to a fixed width before the flags.
    EXPECT_NE(gDump.find(" 1:("), std::string::npos) << gDump;
    EXPECT_NE(gDump.find("url:about:dumped "), std::string::npos) << gDump;
    EXPECT_NE(gDump.find("\n 2:("), std::string::npos) << gDump;
    EXPECT_NE(gDump.find("name:side    flag:"), std::string::npos) << gDump;
    EXPECT_NE(gDump.find(" nextflag:"), std::string::npos);
    EXPECT_NE(gDump.find(" framepix:       0 pageframepix:       0 \n"), std::string::npos) << gDump;
    gDump.clear();
    TBrowserPane_DumpStatus(fRoot, out);
    // 11 is the length of the page's text, "<p>page</p>", and the line must be the very first of
    // the dump.
    EXPECT_EQ(gDump.rfind("ContentString: 11/", 0), 0u) << gDump;
    // Every store of the made page holds something.
    for (const char* label : {"TPageOutline: ", "TPageDepot: ", "TElementSyle: ", "TCSSDict: ", "TPageEditorStyleEx: ",
                              "TPageEditor: "}) {
        const size_t at = gDump.find(label);
        ASSERT_NE(at, std::string::npos) << label;
        // Compares the eight characters after the label with an empty store's "0 bytes" and its
        // line end. A size such as 10 differs at its first character, so only a real zero fails.
        EXPECT_NE(gDump.compare(at + std::strlen(label), 8, "0 bytes\n"), 0) << gDump;
    }
}

}  // namespace

// A window marking its requests marks each one its panes set up.
TEST_F(PaneLifeTest, AWindowsMarkGoesWithTheRequestsItsPanesSetUp)
{
    TBrowserPane* frame = Frame(fRoot);
    // Bit 0x80 is the one that counts. The third value adds 0x8 to show that another window bit
    // beside it changes nothing.
    for (const uint32_t windowFlags : {0u, 0x80u, 0x88u}) {
        SCOPED_TRACE(windowFlags);
        const uint32_t flags = fWindow->fWindowFlags;
        fWindow->fWindowFlags |= windowFlags;
        for (TBrowserPane* pane : {fRoot, frame}) {
            TContentRequest request{};
            // The caller's own bit must come through the setup, so a marked request ends with both
            // bits and an unmarked one with this alone.
            request.fFlag = 0x1;
            TBrowserPane_SetupContentRequest(pane, &request);
            EXPECT_EQ(request.fFlag & 0x10000001u, (windowFlags & 0x80u) ? 0x10000001u : 0x1u);
        }
        fWindow->fWindowFlags = flags;
    }
}

// Cookies and referrers go with a pane's requests as the window allows them when the request is set up, whatever
// the pane was made with; a class's own setup replaces the marks, not that refresh.
TEST_F(PaneLifeTest, ARequestCarriesCookiesAndReferrersAsTheWindowAllowsThemNow)
{
    TBrowserPane* frame = Frame(fRoot);
    const uint32_t display = fWindow->fSettings.fDisplayFlags;
    struct Row {
        uint32_t windowBits;  // 0x200 send cookies, 0x400 send referrers
        uint32_t marks;       // 0x4000000 no cookies, 0x2000000 no referrer
    } const rows[] = {{0x600, 0}, {0x200, 0x2000000}, {0x400, 0x4000000}, {0, 0x6000000}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.windowBits);
        for (TBrowserPane* pane : {fRoot, frame}) {
            // Flips both bits in the pane so that its copy may disagree with the window. The setup
            // has to refresh the copy first; the last check of the loop reads the refreshed value
            // back.
            pane->fSettings.fDisplayFlags ^= 0x600;  // stale settings of the pane do not count
            fWindow->fSettings.fDisplayFlags = (display & ~0x600u) | row.windowBits;
            TContentRequest request{};
            // Starts the request with the opposite of the expected marks. In the row 0x200 it
            // begins as 0x4000001 and must end as 0x2000001, so the setup has to clear one mark as
            // well as set the other.
            request.fFlag = 0x6000001u ^ row.marks;  // marks a caller left are replaced
            TBrowserPane_SetupContentRequest(pane, &request);
            EXPECT_EQ(request.fFlag, 0x1u | row.marks);
            EXPECT_EQ(pane->fSettings.fDisplayFlags & 0x600u, row.windowBits);
        }
    }
    // Static so that the lambda below can count in it without capturing.
    static int32_t ownSetups = 0;
    ownSetups = 0;
    fBrowser.fPaneClass.fRequestSetup = [](TBrowserPane*, TContentRequest*) { ++ownSetups; };
    fRoot->fSettings.fDisplayFlags &= ~0x600u;
    fWindow->fSettings.fDisplayFlags = display | 0x600u;
    TContentRequest request{};
    // The class's setup adds no marks, so the request stays 0. The pane's stale bits, cleared just
    // above, must still become 0x600, which shows that the refresh happens whether or not the
    // class has a setup of its own.
    TBrowserPane_SetupContentRequest(fRoot, &request);
    EXPECT_EQ(ownSetups, 1);
    EXPECT_EQ(request.fFlag, 0u);
    EXPECT_EQ(fRoot->fSettings.fDisplayFlags & 0x600u, 0x600u);
    fBrowser.fPaneClass.fRequestSetup = nullptr;
    fWindow->fSettings.fDisplayFlags = display;
}
