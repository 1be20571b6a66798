// Tests of the virtual pointer: its state table, steps and acceleration, clicks, snapping, edge scrolling, frames and the plate adaptor.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "tova/libplate/plcontext.h"
#include "tova/libsk/sk_browser_plvp.h"
#include "tova/libsk/sk_browser_pointer_geom.h"
#include "tova/libsk/sk_browser_pointer_statefunction.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_paneclass.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot_map.h"

namespace {

// Runs the virtual pointer and its plate adaptor inside one simulated browser window, with a clock
// and timer that move when a test says so. Keys enter through the fixture's helpers, pass the
// state table and come out as a new arrow position, a scrolled page or a notice at a pane's
// listener. Notices gather in gSent and calls to the host's display words in gDisplayCalls, and
// tests compare both lists whole. These lists and the frame places are globals, because the
// procedures that use them are plain function pointers. The adaptor has to be started before a
// window is made, and whatever a test links in from its own locals has to be unlinked before the
// test returns.
struct Sent {
    int32_t kind;
    TBrowserPane* pane;
    int32_t x, y, detail;
    bool operator==(const Sent&) const = default;
};
// Shared by the whole program: SetUp empties it as its last act, and tests clear it again between
// steps, so an expected list holds just the notices of the step before it.
std::vector<Sent> gSent;

// What reaches a pane's listener, as the host's mouse reaches it (a window
// without the toolkit's plates); the event kinds are the UI event kinds.
void RecordPaneNotice(void*, tova_handle, const TAWSNotice* notice)
{
    // Mouse moves are dropped because the arrow's steps are checked by position instead. A select
    // press can then be compared as an exact list such as down, up, click. For a double-click the
    // recorded detail is a fixed 2, not the notice's own count.
    if (notice->fEvent != TOVA_AWSEVENT_MOUSE_MOVE)
        gSent.push_back({notice->fEvent, TAWSEventListener_Pane(notice->fListener), notice->fX, notice->fY,
                         notice->fEvent == TOVA_AWSEVENT_MOUSE_DOUBLECLICK ? 2 : notice->fCount});
}
// Just the notice slot is filled. The table is installed without naming a browser, so it stays in
// force until TearDown takes it out.
const TAWSBrowserNotifyProcs kRecorder{nullptr, RecordPaneNotice, nullptr, nullptr, nullptr, nullptr};

// The frames' places in their parents, for the frame tests: those listed, else gFramePlace.
TRect gFramePlace{};
// Holds bare pane addresses and is not emptied by SetUp or TearDown. A test that lists its local
// panes has to clear it before they go out of scope, or a later pane at the same address would
// pick up a stale place.
std::vector<std::pair<TBrowserPane*, TRect>> gPlaces;
// Adds the frame's offset to the rectangle handed in, so a caller can climb through nested frames
// and sum the places. Width and height are left alone. With the frame at (50, 100), a point (20,
// 25) in it becomes (70, 125) in the window.
tova_bool FramePosition(TBrowserPane* pane, TRect* inOut)
{
    TRect place = gFramePlace;
    // The loop does not stop at a match, so if a pane were listed twice the later entry would win.
    for (const auto& [listed, at] : gPlaces)
        if (listed == pane)
            place = at;
    inOut->fX += place.fX;
    inOut->fY += place.fY;
    return tova_true;
}

// What the host's display procedures that the adaptor stands in for were
// called with: the slot, the pane's word and the slot's last word.
struct DisplayCall {
    // The last word differs by slot: the address of the children array, the select flag or the
    // cursor shape, and 0 for a cancel, which has none. The children are compared by address, so a
    // test has to expect the very array it passed.
    int32_t slot;
    const void* view;
    intptr_t last;
    bool operator==(const DisplayCall&) const = default;
};
std::vector<DisplayCall> gDisplayCalls;

// Fills the four display words that the adaptor replaces. Three of them answer with different
// numbers, 7, 8 and 9, so a test can see that the host's own answer came back through the adaptor
// and which procedure gave it. The words not set here stay as the caller left them.
void FillRecordingDisplay(TAWSInterface* display)
{
    using Apply = int32_t (*)(void*, void*, void*, const TFrameSetSchema*, void*, void* const*);
    using Cancel = void (*)(void*, void*, void*);
    using Select = int32_t (*)(void*, void*, void*, int32_t);
    using Cursor = int32_t (*)(void*, void*, TAWSCursorRequest*);
    // The cast through Apply turns the captureless lambda into a plain function pointer, which can
    // then be stored as an untyped word. A lambda with captures would not convert, which is why
    // the recording goes to a global.
    display->fWords[kAWSSlot_ApplyFrameSetSchema] = reinterpret_cast<void*>(
        Apply([](void*, void*, void* view, const TFrameSetSchema*, void*, void* const* children) {
            gDisplayCalls.push_back({kAWSSlot_ApplyFrameSetSchema, view, intptr_t(children)});
            return int32_t{7};
        }));
    display->fWords[kAWSSlot_CancelFrameSetSchema] = reinterpret_cast<void*>(Cancel([](void*, void*, void* view) {
        gDisplayCalls.push_back({kAWSSlot_CancelFrameSetSchema, view, 0});
    }));
    display->fWords[kAWSSlot_SelectPane] =
        reinterpret_cast<void*>(Select([](void* root, void*, void*, int32_t select) {
            // Records the root word, the first argument, where the other three record their view.
            // Its 8 is not seen as such by callers of TBrowserPane_SelectPane, which get
            // tova_true.
            gDisplayCalls.push_back({kAWSSlot_SelectPane, root, select});
            return int32_t{8};
        }));
    display->fWords[kAWSSlot_SetCursor] =
        reinterpret_cast<void*>(Cursor([](void* view, void*, TAWSCursorRequest* shapes) {
            // The shape is read when the call arrives, so a request that the adaptor has rewritten
            // on the way is recorded with its new shape, for example 34 where the page asked for
            // 13.
            gDisplayCalls.push_back({kAWSSlot_SetCursor, view, shapes->fShape});
            return int32_t{9};
        }));
}

// One window of the browser with the adaptor and the pointer started, its
// root pane a 240 × 300 view; the pointer's events are recorded where the
// panes hear them.
class PointerTest : public TovaTankTest {
protected:
    // The order matters. The display and the window class procedures are copied before the start,
    // which replaces them, and the window is made after it, so that it goes through the replaced
    // procedure and gets the pointer's records.
    void SetUp() override
    {
        TovaTankTest::SetUp();
        TovaTestClock::Set(0);
        // Each test begins at 100000 on the clock, and time moves from there just by Advance. Two
        // calls without an Advance between them happen at the same instant.
        TovaTestClock::Advance(100000);
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
        ASSERT_TRUE(TUIEventHandler_Initialize(&fRouter, &fBrowser));
        TAWSEventListener_SetBrowserProcs(&kRecorder);
        FillRecordingDisplay(&fDisplay);
        // A copy of the words taken while they are still the host's. The tests of ending and of a
        // failed start compare the display with it byte for byte.
        fHostDisplay = fDisplay;
        fBrowser.fAWSDisplay[TOVA_AWS_DEVICE_DISPLAY] = &fDisplay;
        gDisplayCalls.clear();
        fSavedInit = fBrowser.fBrowserWindowClass.fInitProc;
        fSavedViewerInit = fBrowser.fViewerWindowClass.fInitProc;
        // Installs the adaptor's display words and window class procedures and creates the pointer
        // that the tests then fetch from the browser.
        ASSERT_TRUE(TBrowser_PlateVP_Start(&fBrowser, &fRouter));
        fPointer = TBrowser_VirtualPointer(&fBrowser);
        ASSERT_NE(fPointer, nullptr);
        MakeWindow(&fWindow, nullptr);
        fBrowser.fWindows = &fWindow;
        // A 240 × 300 view on a page 240 × 1000: the page can scroll down by 700 and has no room
        // sideways. The edge and indicator tests count on both numbers.
        TBrowserPane_SetPageGeometry(Root(), 240, 300, 240, 1000);
        fBrowser.fPaneClass.fPosition = FramePosition;
        gSent.clear();
    }
    // Undoes SetUp from the top down. The adaptor ends while the window is still linked to the
    // browser. The window is then unlinked, because it is a member of the fixture and not the
    // browser's to release, and its parameter holder is deleted before the browser is finalized.
    void TearDown() override
    {
        // The list heads point into the fixture's link vectors, so they are cleared before the
        // focus states are forgotten and the forgetting finds no targets that belong to the test.
        // Just these two panes are covered: a test with panes of its own has to forget theirs
        // itself.
        for (TBrowserPane* pane : {Root(), &fFrame})
            if (TPageFocusState* state = TPageDepot_KeptFocusState(pane)) {
                state->fHead[TOVA_EVT_NEXT] = nullptr;
                TPageDepot_ForgetFocusState(pane);
            }
        TBrowser_PlateVP_End(&fBrowser);
        fBrowser.fWindows = nullptr;
        TBrowser_DeleteLocalParamHolder(&fBrowser, fWindow.fTreeItem);
        TUIEventHandler_Finalize(&fRouter);
        TBrowser_StandardFinalize(&fBrowser);
        TAWSEventListener_SetBrowserProcs(nullptr);
        TovaTankTest::TearDown();
    }
    // Calls the class's current init procedure, as opening a window would, so the adaptor's part
    // of it runs too. A parent passes on whether its pointer is on. An ASSERT that fails in here
    // ends this helper alone and not the calling test.
    void MakeWindow(TBrowserWindow* window, const TBrowserWindow* parent)
    {
        window->fBrowser = &fBrowser;
        window->fRootPane.fWindow = window;
        window->fRootPane.fDepth = 1;
        // The holder has to exist before the init procedure runs, since the window's own records
        // are kept through it. Whoever made the window deletes the holder.
        window->fTreeItem = TBrowser_NewLocalParamHolder(&fBrowser);
        ASSERT_TRUE(fBrowser.fBrowserWindowClass.fInitProc(window, &fBrowser.fBrowserWindowClass, &fBrowser, nullptr,
                                                           nullptr, nullptr, parent, 0));
    }
    // The window's root pane, at depth 1. Its coordinates differ from the window's by its scroll
    // position alone.
    TBrowserPane* Root() { return &fWindow.fRootPane; }
    // Links in tree order in a pane, each given by its page rectangle.
    void Links(TBrowserPane* pane, std::vector<TPageFocusTarget>* into, const std::vector<TRect>& rects)
    {
        // Sized once before any address is taken, because the targets point at each other inside
        // this vector. Growing it while the page still uses the list would leave those pointers
        // dangling.
        into->assign(rects.size(), TPageFocusTarget{});
        for (size_t i = 0; i < rects.size(); ++i) {
            TPageFocusTarget& t = (*into)[i];
            t.fStateFlags = kPageFocusTarget_Participates;
            t.fRect = rects[i];
            t.fInputType = -1;
            // Chains each target to the one after it and ends with null. Just the forward
            // direction is built.
            t.fNeighbor[TOVA_EVT_NEXT] = i + 1 < rects.size() ? &(*into)[i + 1] : nullptr;
        }
        // No rectangles give a null head, which is how a page without targets is made.
        TPageDepot_FocusState(pane)->fHead[TOVA_EVT_NEXT] = rects.empty() ? nullptr : &into->front();
    }
    // A frame of 100 × 100 at (50, 100) of the root pane.
    void Frame()
    {
        // The place is in window coordinates as long as the root pane is not scrolled. The frame's
        // view is 100 × 100 on a page 400 tall, so it has 300 pixels of its own to scroll.
        gFramePlace = TRect{50, 100, 100, 100};
        fFrame.fWindow = &fWindow;
        fFrame.fPage.fParent = Root();
        fFrame.fDepth = 2;
        // Makes the frame the root's one child, so lookups by point can reach it.
        Root()->fFirstChild = &fFrame;
        TBrowserPane_SetPageGeometry(&fFrame, 100, 100, 100, 400);
    }
    // Puts the arrow down directly, without passing through the state machine or arming a timer.
    void At(int32_t x, int32_t y) { ASSERT_TRUE(TVirtualPointer_SetPosition(fPointer, &fWindow, x, y)); }
    // Reads the position back in window coordinates. The two outputs not needed are passed as
    // null, and a refused read fails the test but still returns (0, 0).
    std::pair<int32_t, int32_t> Where()
    {
        int32_t x = 0, y = 0;
        EXPECT_TRUE(TVirtualPointer_Position(fPointer, &fWindow, &x, &y, nullptr, nullptr));
        return {x, y};
    }
    // Hands one key event straight to the pointer, past the router and the adaptor's filter. The
    // answer is 0 when the pointer took the key and 1 when it did not.
    int32_t Key(int32_t kind, int32_t key)
    {
        TUIEvent event{};
        event.fBrowser = &fBrowser;
        event.fWindow = &fWindow;
        event.fKind = kind;
        event.fKey = key;
        return TVirtualPointer_HandleUIEvent(fPointer, &event);
    }
    // Down and up happen at the same clock reading and no timer fires between them, so this is one
    // plain step or one quick select and never a repeat or a long press.
    void Press(int32_t key)
    {
        EXPECT_EQ(Key(kUIEvent_KeyDown, key), 0);
        EXPECT_EQ(Key(kUIEvent_KeyUp, key), 0);
    }
    // The delays the pointer arms its timer with from now on.
    std::vector<int32_t>& RecordTimerDelays()
    {
        // Static so that the captureless procedure can reach it and the returned reference
        // outlives the call. It is one vector for all callers, emptied at each call.
        static std::vector<int32_t> delays;
        delays.clear();
        // Records the delay and arms nothing. A test has to call TVirtualPointer_HandleTimer
        // itself when it wants the timer to fire. INT_MAX arrives here as the request to cancel.
        TVirtualPointer_SetTimerProc(
            fPointer,
            [](TVirtualPointer*, TBrowserWindow*, int32_t delay, uintptr_t) -> tova_bool {
                delays.push_back(delay);
                return tova_true;
            },
            0);
        return delays;
    }
    // One step in the direction, as a single press makes it.
    void Step(uint32_t directions)
    {
        // Sets the flags, moves and clears them again without touching the state machine, so
        // snapping and plain steps can be checked apart from key handling. Flags left set would
        // steer the next search.
        iTVirtualPointer_SetDirectionFlags(fPointer, &fWindow, directions);
        TVirtualPointer_MoveStep(fPointer, &fWindow);
        iTVirtualPointer_SetDirectionFlags(fPointer, &fWindow, 0);
    }

    // Value-initialized, so every field that SetUp does not fill starts as zero or null.
    TBrowser fBrowser{};
    TAWSInterface fDisplay{};
    TAWSInterface fHostDisplay{};  // the host's words, as they were before the start
    TUIEventHandler fRouter{};
    TBrowserWindow fWindow{};
    TBrowserPane fFrame{};
    TVirtualPointer* fPointer = nullptr;
    TBrowserWindowInitProc fSavedInit = nullptr;
    TBrowserWindowInitProc fSavedViewerInit = nullptr;
    std::vector<TPageFocusTarget> fLinks, fFrameLinks;
};

// ---- The state table --------------------------------------------------------------------------------

TEST(PointerStateTable, CellsFollowTheTable)
{
    // Each row reads: in this table, this state on this event goes to the next state and runs the
    // action letter, with '\0' for no action. The tables differ in how a selection ends: state 57
    // on event 1 goes to 28 with 'Q' in table 0, but to 66 with 'P' in table 1, so dragging goes
    // on.
    struct Row {
        const char* name;
        int32_t table, state, event;
        int32_t next;
        char action;
    } rows[] = {
        {"select down arms the long press", 0, 0, 0, 25, 'C'},
        {"a slow release in place clicks", 0, 25, 3, 28, 'F'},
        {"a quick release in place double-clicks", 0, 28, 0, 25, 'C'},
        {"the second quick release", 0, 25, 1, 29, 'G'},
        {"after a double click the third", 0, 29, 0, 26, 'C'},
        {"the third release triple-clicks", 0, 26, 1, 30, 'H'},
        {"a release after moving presses and releases", 0, 25, 4, 28, 'E'},
        {"a long press starts a drag", 0, 25, 9, 39, 'R'},
        {"releasing the drag keeps dragging", 0, 39, 1, 66, '\0'},
        {"up then right", 0, 1, 12, 13, 'A'},
        {"releasing up leaves right", 0, 13, 14, 7, 'A'},
        {"the held key's timer", 0, 4, 9, 4, 'B'},
        {"the same key again stays", 0, 4, 11, kVPState_Stay, '\0'},
        {"releasing the key stops", 0, 4, 15, 0, 'D'},
        {"idle rests", 0, 0, 9, 37, 'L'},
        {"table 0 ends the selection", 0, 57, 1, 28, 'Q'},
        {"table 1 goes on dragging", 1, 57, 1, 66, 'P'},
        {"table 1 elsewhere as table 0", 1, 25, 3, 28, 'F'},
        {"table 1 to the last state and release of the override", 1, 65, 4, 66, 'P'},
        {"table 1: a release with text selected ends the selection", 1, 57, 5, 28, 'Q'},
        {"table 1: a drag released keeps its state", 1, 66, 1, kVPState_Stay, '\0'},
        {"event 18 keeps the state", 0, 5, 18, kVPState_Stay, '\0'},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int32_t next = -1;
        // No row expects '?', so a cell lookup that reports success without writing the action
        // fails here.
        char action = '?';
        ASSERT_TRUE(VPState_Cell(row.table, row.state, row.event, &next, &action));
        EXPECT_EQ(next, row.next);
        EXPECT_EQ(action, row.action);
    }
    int32_t next = 0;
    char action = 0;
    TovaExpectAsserts asserts;
    // 93 is one past 92, the highest state the tests use. The lookup refuses it and reports a
    // single assert.
    EXPECT_FALSE(VPState_Cell(0, 93, 0, &next, &action));
    EXPECT_EQ(asserts.Count(), 1u);
}

// The direction is a set of bits: 1 up, 2 down, 4 left, 8 right. State 13, reached by up and then
// right, gives 9, which is 1 + 8, and state 24 gives 6 for down and left. States 1 to 12 come
// three to a direction. States that do not move, such as 0, 25 or 57, give 0.
TEST(PointerStateTable, GroupsAndDirections)
{
    struct Row {
        int32_t state, group;
        uint32_t direction;
    } rows[] = {{0, 0, 0},   {1, 0, 1},   {4, 0, 2},   {9, 0, 8},   {12, 0, 4},  {13, 0, 9},  {18, 0, 5},
                {21, 0, 10}, {24, 0, 6},  {31, 1, 0},  {38, 1, 0},  {39, 2, 0},  {40, 2, 1},  {47, 2, 6},
                {56, 2, 6},  {57, 3, 0},  {59, 3, 2},  {66, 2, 0},  {69, 2, 8},  {75, 3, 0},  {83, 3, 6},
                {74, 2, 6},  {25, 0, 0},  {84, 4, 0},  {92, 4, 6}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        EXPECT_EQ(VPState_GroupOf(row.state), row.group);
        EXPECT_EQ(VPState_DirectionOf(row.state), row.direction);
    }
    TovaExpectAsserts asserts;
    // A state beyond the table falls back to group 0 but is reported, so a caller still gets a
    // group it can use.
    EXPECT_EQ(VPState_GroupOf(93), 0);
    EXPECT_EQ(asserts.Count(), 1u) << "a state beyond the table";
}

// ---- Steps and acceleration -------------------------------------------------------------------------

TEST(PointerSpeed, TheDefaultTableAndOtherLevels)
{
    // A speed holds until its time has passed: 150 pixels a second up to 600 ms, 300 up to 1500,
    // 900 up to 2000 and then 1500. INT_MAX as the last time means the top speed has no end.
    TVirtualPointerParams p;
    TVirtualPointerParams_SetDefaults(&p);
    EXPECT_EQ(p.fStep, 5);
    EXPECT_EQ(std::vector<int32_t>(p.fSpeed, p.fSpeed + 5), (std::vector<int32_t>{150, 300, 900, 1500, 0}));
    EXPECT_EQ(std::vector<int32_t>(p.fSpeedTime, p.fSpeedTime + 4),
              (std::vector<int32_t>{600, 1500, 2000, INT_MAX}));
    EXPECT_EQ(p.fMaxStep, 180);
    // The top speed grows with the width and the percentage: 1500 × 480/240 × 50 % is again 1500,
    // and 10 % at 240 pixels gives 150. The longest step follows in the same way, 180 or 18. The
    // third speed falls as the first rises, 975 at 100 but 675 at 300, and is cut to the top in
    // the last row, where 900 becomes 150.
    struct Row {
        int32_t level, width, percentage;
        int32_t speed0, speed2, top, maxStep;
    } rows[] = {{1, 240, 100, 100, 975, 1500, 180},
                {10, 240, 100, 166, 876, 1500, 180},
                {30, 240, 100, 300, 675, 1500, 180},
                {5, 480, 50, 150, 900, 1500, 180},
                {5, 240, 10, 150, 150, 150, 18}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.level);
        TVirtualPointerParams_SetSpeed(&p, row.level, row.width, row.percentage);
        EXPECT_EQ(p.fStep, row.level);
        EXPECT_EQ(p.fSpeed[0], row.speed0);
        // Checked against the first speed and not the top: in the last row this is 300 although
        // the top speed is 150.
        EXPECT_EQ(p.fSpeed[1], 2 * row.speed0);
        EXPECT_EQ(p.fSpeed[2], row.speed2);
        EXPECT_EQ(p.fSpeed[3], row.top);
        EXPECT_EQ(p.fMaxStep, row.maxStep);
    }
}

// A snap box is given as (half width, half height) and kept as (half height,
// half width); a kind outside 0-5 or a half size below 1 changes nothing
// and is traced.
TEST_F(PointerTest, ASnapSizeIsKeptForItsKindAndABadOneIsTracedAndDropped)
{
    // The bad rows break one condition each, a half width, a half height or the kind, on either
    // side of its range, so a check that went missing would show up by name.
    struct Row {
        const char* name;
        int32_t kind, halfWidth, halfHeight;
        bool kept;
    } rows[] = {
        {"vertical", 0, 7, 3, true},          {"diagonal over a clickable", 5, 1, 1, true},
        {"a half width of 0", 1, 0, 4, false}, {"a half height of 0", 2, 4, 0, false},
        {"a negative half size", 3, -1, 4, false}, {"kind 6", 6, 4, 4, false},
        {"kind -1", -1, 4, 4, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TVirtualPointerParams before{};
        TVirtualPointer_GetParams(fPointer, &before);
        TovaClearDebugText();
        TVirtualPointer_SetSnapSize(fPointer, row.kind, row.halfWidth, row.halfHeight);
        TVirtualPointerParams after{};
        TVirtualPointer_GetParams(fPointer, &after);
        // Starts from the settings as they were, so the comparison also proves that no other
        // kind's box was touched.
        TVirtualPointerParams expected = before;
        if (row.kept) {
            // Kind k has the places 2k and 2k + 1, height first. The first row, 7 wide and 3 high
            // for kind 0, is therefore kept as 3, 7.
            expected.fSnapSize[2 * row.kind] = row.halfHeight;
            expected.fSnapSize[2 * row.kind + 1] = row.halfWidth;
        }
        EXPECT_EQ(std::memcmp(&after, &expected, sizeof(after)), 0);
        // The trace has to appear exactly when the size was dropped; a size that is kept stays
        // silent.
        EXPECT_EQ(TovaDebugText().find("[Trace]") != std::string::npos, !row.kept);
    }
}

// A level or percentage of 0 or less takes the default (5, 100 %); the table
// is always for a 240-pixel screen.
TEST_F(PointerTest, SpeedSettingsBelowOneTakeTheDefaults)
{
    // Works as the base of the comparison because a pointer that has just been started holds the
    // default parameters.
    TVirtualPointerParams defaults{};
    TVirtualPointerParams_SetDefaults(&defaults);
    // Level and percentage fall back separately: (-3, 50) takes level 5 but keeps its 50 %, and
    // (7, -1) keeps the level. Values above 100 % are passed on as they are.
    struct Row {
        int32_t level, percentage;
        int32_t expectLevel, expectPercentage;
    } rows[] = {{0, 0, 5, 100}, {-3, 50, 5, 50}, {7, -1, 7, 100}, {7, 200, 7, 200}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.level << " " << row.percentage);
        TVirtualPointer_SetSpeed(fPointer, row.level, row.percentage);
        TVirtualPointerParams expected = defaults;
        // The expected table comes from the same calculation with the defaults already filled in,
        // so this test covers the fall-back and leaves the arithmetic to the speed test.
        TVirtualPointerParams_SetSpeed(&expected, row.expectLevel, 240, row.expectPercentage);
        TVirtualPointerParams after{};
        TVirtualPointer_GetParams(fPointer, &after);
        EXPECT_EQ(std::memcmp(&after, &expected, sizeof(after)), 0);
    }
    TVirtualPointer_SetParams(fPointer, &defaults);
}

// After a move the idle delay is armed, unless it is INT_MAX, which switches the idle rest off.
TEST_F(PointerTest, AnIdleDelayOfIntMaxArmsNoRestAfterAMove)
{
    std::vector<int32_t>& delays = RecordTimerDelays();
    for (const int32_t idle : {1000, 300, INT_MAX}) {
        SCOPED_TRACE(idle);
        TVirtualPointer_SetIdleDelay(fPointer, idle);
        EXPECT_EQ(TVirtualPointer_HasIdleDelay(fPointer) != 0, idle != INT_MAX);
        At(100, 100);
        // Cleared after the arrow is placed, so the list holds just what the press and its release
        // asked for.
        delays.clear();
        Press(0x10028);
        ASSERT_FALSE(delays.empty());
        // Each action cancels the timer first, which shows up as INT_MAX. With the rest switched
        // off nothing is armed after the release's cancel, so that INT_MAX stays the last entry.
        EXPECT_EQ(delays.back() != INT_MAX, idle != INT_MAX) << "the last call after the release";
        if (idle != INT_MAX) {
            EXPECT_EQ(delays.back(), idle);
        }
    }
    TVirtualPointer_SetIdleDelay(fPointer, 1000);
    TVirtualPointer_SetTimerProc(fPointer, nullptr, 0);
}

// A step is the speed for the time held, multiplied by the time since the previous step. Held for
// 700 ms with the last step at 640, the speed is 300 and 60 ms have passed, which gives 18. The
// row at 5000 ms would give 1500 × 2.96 = 4440 and is cut to 180.
TEST_F(PointerTest, AHeldKeyAcceleratesThroughTheSpeedStepsUpToTheLongestStep)
{
    // Hold times and the time of the previous step: 60 ms ticks at each speed.
    struct Row {
        const char* name;
        uint32_t held;
        int32_t elapsed;
        int32_t magnification;
        int32_t step;
    } rows[] = {
        {"the first repeated step at 150 px/s", 130, 50, 256, 12},
        {"a tick at 150 px/s", 190, 130, 256, 9},
        {"from 600 ms at 300 px/s", 700, 640, 256, 18},
        {"from 1500 ms at 900 px/s", 1600, 1540, 256, 54},
        {"from 2000 ms at 1500 px/s", 2100, 2040, 256, 90},
        {"never beyond 180", 5000, 2040, 256, 180},
        {"twice the magnification, half the page pixels", 2100, 2040, 512, 45},
    };
    TPL context{};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        context.fMagnification = row.magnification;
        // At 256 the window gets no context at all, so these rows also show that a missing one
        // counts as unmagnified. At 512 the 90 screen pixels become 45 of the page.
        fWindow.fPL = row.magnification != 256 ? &context : nullptr;
        // Starts the hold time anew for each row, since the clock itself runs on from row to row.
        iTVirtualPointer_StartMove(fPointer, &fWindow);
        iTVirtualPointer_SetRepeating(fPointer, &fWindow, 1);
        TovaTestClock::Advance(uint32_t(row.elapsed));
        iTVirtualPointer_MarkMoveStep(fPointer, &fWindow);
        // The rest of the hold time passes after the step was marked, so the calculation sees the
        // full hold time and just this remainder as the time since the last step.
        TovaTestClock::Advance(row.held - uint32_t(row.elapsed));
        tova_bool accelerated = tova_false;
        EXPECT_EQ(iTVirtualPointer_StepLength(fPointer, &fWindow, &accelerated), row.step);
        EXPECT_TRUE(accelerated);
    }
    // The context is a local of this test while the window belongs to the fixture, so the pointer
    // to it is taken out again.
    fWindow.fPL = nullptr;
    iTVirtualPointer_SetRepeating(fPointer, &fWindow, 0);
    // Starts as true to prove that a step which is not a repeat clears it.
    tova_bool accelerated = tova_true;
    EXPECT_EQ(iTVirtualPointer_StepLength(fPointer, &fWindow, &accelerated), 5) << "a single press";
    EXPECT_FALSE(accelerated);
}

// The first timer, 50 ms after the press, moves nothing and just starts the repeat. The next comes
// 80 ms later and steps by 150 × 0.08 = 12, and from then on ticks of 60 ms step by 9. The
// positions are therefore 105, 105, 117 and 126.
TEST_F(PointerTest, AHeldArrowKeyStepsOnTheTimerAndItsReleaseStops)
{
    // A reference to the recorder's own vector, so the delays of the later calls appear in it
    // without asking again.
    const std::vector<int32_t>& delays = RecordTimerDelays();
    At(100, 100);
    EXPECT_EQ(Key(kUIEvent_KeyDown, 0x10027), 0);
    EXPECT_EQ(Where(), std::make_pair(105, 100)) << "a page without targets: a single press steps plainly";
    TovaTestClock::Advance(50);
    TVirtualPointer_HandleTimer(fPointer, &fWindow);
    EXPECT_EQ(Where(), std::make_pair(105, 100)) << "the first timer only starts the repeat";
    TovaTestClock::Advance(80);
    TVirtualPointer_HandleTimer(fPointer, &fWindow);
    EXPECT_EQ(Where(), std::make_pair(117, 100)) << "80 ms at 150 px/s";
    TovaTestClock::Advance(60);
    TVirtualPointer_HandleTimer(fPointer, &fWindow);
    EXPECT_EQ(Where(), std::make_pair(126, 100)) << "then 9 pixels a 60 ms tick";
    EXPECT_EQ(Key(kUIEvent_KeyUp, 0x10027), 0);
    EXPECT_EQ(delays, (std::vector<int32_t>{INT_MAX, 50, INT_MAX, 80, INT_MAX, 60, INT_MAX, 60, INT_MAX, 1000}))
        << "each action cancels the timer first; the release arms the idle delay";
    // Returned to the caller as not taken; the arrow keys after it still start from the idle
    // state.
    EXPECT_EQ(Key(kUIEvent_KeyDown, 0x10030), 1) << "another key is not the pointer's";
    // These are the first states of the groups of three: up 1, down 4, right 7, left 10. Each is
    // left again by the key's release, so the next row starts from state 0.
    struct Arrow {
        int32_t key, moving;
    } arrows[] = {{0x10026, 1}, {0x10028, 4}, {0x10027, 7}, {0x10025, 10}};
    for (const Arrow& a : arrows) {
        SCOPED_TRACE(a.key);
        EXPECT_EQ(Key(kUIEvent_KeyDown, a.key), 0);
        EXPECT_EQ(VPState_Get(fPointer, &fWindow), a.moving);
        EXPECT_EQ(Key(kUIEvent_KeyUp, a.key), 0);
        EXPECT_EQ(VPState_Get(fPointer, &fWindow), 0) << "its release stops";
    }
}

// ---- The select key -----------------------------------------------------------------------------------

TEST_F(PointerTest, SelectReleasesClickDoubleClickTripleClickOrOnlyPressAndRelease)
{
    At(40, 60);
    // The pane is left null in these builders and filled in by fix, which can reach the fixture.
    // The position is the one set above, because no press here moves the arrow.
    const auto down = [](int32_t detail) { return Sent{kUIEvent_PointerDown, nullptr, 40, 60, detail}; };
    const auto up = [](int32_t detail) { return Sent{kUIEvent_PointerUp, nullptr, 40, 60, detail}; };
    const auto click = [](int32_t detail) { return Sent{kUIEvent_Click, nullptr, 40, 60, detail}; };
    const auto fix = [this](std::vector<Sent> sent) {
        for (Sent& s : sent)
            s.pane = Root();
        return sent;
    };
    // A pause of 600 ms starts a new count of clicks, while the 100 ms used below continues the
    // old one. That is what makes the three presses count 1, 2 and 3.
    TovaTestClock::Advance(600);
    Press(0x1000A);
    EXPECT_EQ(gSent, fix({down(1), up(1), click(1)})) << "a click";
    gSent.clear();
    TovaTestClock::Advance(100);
    Press(0x1000A);
    // The double-click comes after the click with count 2 and not in place of it, so the page
    // hears four notices for this press.
    EXPECT_EQ(gSent, fix({down(2), up(2), click(2), {kUIEvent_DoubleClick, nullptr, 40, 60, 2}})) << "a double click";
    gSent.clear();
    TovaTestClock::Advance(100);
    Press(0x1000A);
    EXPECT_EQ(gSent, fix({down(3), up(3), click(3)})) << "a triple click";
    gSent.clear();
    TovaTestClock::Advance(600);
    EXPECT_EQ(Key(kUIEvent_KeyDown, 0x1000A), 0);
    // Moved between press and release by setting the position, so no arrow key disturbs the select
    // state. The page still gets the release, so it is not left with a button held down.
    At(50, 60);
    EXPECT_EQ(Key(kUIEvent_KeyUp, 0x1000A), 0);
    ASSERT_EQ(gSent.size(), 2u) << "10 pixels away: no click";
    EXPECT_EQ(gSent[0].kind, kUIEvent_PointerDown);
    EXPECT_EQ(gSent[1].kind, kUIEvent_PointerUp);
}

// ---- Snapping -----------------------------------------------------------------------------------------

TEST_F(PointerTest, SearchBoxesByDirectionAndWhatLiesUnderTheArrow)
{
    // The one link lies around (110, 110), so the row at that point is the one that starts from a
    // link. The other rows start from text or blank page.
    Links(Root(), &fLinks, {{100, 100, 40, 20}});
    // From text the box is 40 wide and 30 high when going up or down, with the arrow in the middle
    // of its near edge, and 40 by 4 sideways. From a link it reaches 120 sideways. Without a
    // direction it reaches 100 to each side: from (150, 150) that is 50 to 250, cut at 240 to a
    // width of 190.
    struct Row {
        const char* name;
        uint32_t directions;
        int32_t x, y;  // the arrow, window coordinates
        TRect box;     // page coordinates
    } rows[] = {
        {"up from text", kVPDir_Up, 50, 50, {30, 20, 40, 30}},
        {"down from text", kVPDir_Down, 50, 50, {30, 50, 40, 30}},
        {"right from text", kVPDir_Right, 50, 50, {50, 48, 40, 4}},
        {"left from text", kVPDir_Left, 50, 50, {10, 48, 40, 4}},
        {"right from a link", kVPDir_Right, 110, 110, {110, 108, 120, 4}},
        {"down-right from text", kVPDir_Down | kVPDir_Right, 50, 50, {50, 50, 20, 20}},
        {"no direction, cut by the view", 0, 150, 150, {50, 50, 190, 200}},
        {"cut by the view", kVPDir_Up, 50, 10, {30, 0, 40, 10}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        At(row.x, row.y);
        // The search takes no direction argument but reads the flags kept for the window, so they
        // have to be set before the call.
        iTVirtualPointer_SetDirectionFlags(fPointer, &fWindow, row.directions);
        TRect box{};
        iTVirtualPointer_SearchBox(fPointer, &fWindow, row.x, row.y, &box);
        EXPECT_EQ(box.fX, row.box.fX);
        EXPECT_EQ(box.fY, row.box.fY);
        EXPECT_EQ(box.fWidth, row.box.fWidth);
        EXPECT_EQ(box.fHeight, row.box.fHeight);
    }
}

TEST_F(PointerTest, APressSnapsToTheNearestLinkInTheBoxOrStepsPlainly)
{
    // The arrow goes to the middle of the part of the link that lies in the box but keeps its own
    // coordinate where that already fits. Going right from 50 the box ends at 90, so a link from
    // 80 to 110 is entered at 85. In the row with two equal links the parts 30-40 and 60-70 have
    // their middles 15 away on either side, and the right one wins.
    struct Row {
        const char* name;
        std::vector<TRect> links;
        int32_t x, y;
        uint32_t directions;
        int32_t toX, toY;
    } rows[] = {
        {"down a column: the next row's link, not the one it is on", {{40, 50, 60, 20}, {40, 80, 60, 20}}, 70, 60,
         kVPDir_Down, 70, 90},
        {"two equally near below: the right one", {{20, 70, 20, 10}, {60, 70, 20, 10}}, 50, 60, kVPDir_Down, 65, 75},
        {"down: the nearer link, though another lies further right", {{40, 66, 20, 10}, {60, 74, 20, 10}}, 50, 60,
         kVPDir_Down, 50, 71},
        {"a tall link is entered 10 under its top", {{40, 70, 60, 100}}, 50, 60, kVPDir_Down, 50, 80},
        {"right from text: within 40 pixels, at the part in the box", {{80, 58, 30, 10}}, 50, 60, kVPDir_Right, 85, 60},
        {"right from text: beyond 40 pixels a plain step", {{100, 58, 30, 10}}, 50, 60, kVPDir_Right, 55, 60},
        {"up: the nearest above", {{40, 20, 20, 10}, {40, 40, 20, 10}}, 50, 60, kVPDir_Up, 50, 45},
        {"a page without links: a plain step", {}, 50, 60, kVPDir_Down, 50, 65},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Rebuilt for each row. The vector may move its storage here, which is harmless because
        // the page's list head is set again in the same call.
        Links(Root(), &fLinks, row.links);
        At(row.x, row.y);
        Step(row.directions);
        EXPECT_EQ(Where(), std::make_pair(row.toX, row.toY));
    }
}

TEST_F(PointerTest, TheSelectKeyOverASnappedLinkClicksIt)
{
    // From y 18 the box reaches down to 48 and so touches the second link, which begins at 40. Its
    // middle is 48, and the arrow keeps its x of 30.
    Links(Root(), &fLinks, {{10, 10, 100, 16}, {10, 40, 100, 16}});
    At(30, 18);
    Press(0x10028);
    EXPECT_EQ(Where(), std::make_pair(30, 48));
    TPageFocusTarget* target = nullptr;
    ASSERT_TRUE(iTVirtualPointer_ClickableAt(fPointer, &fWindow, nullptr, &target, 30, 48));
    EXPECT_EQ(target, &fLinks[1]);
    gSent.clear();
    TovaTestClock::Advance(600);
    Press(0x1000A);
    ASSERT_EQ(gSent.size(), 3u);
    // The third notice of the press, after the down and the up. The count is 1 because the 600 ms
    // before it began a new series.
    EXPECT_EQ(gSent[2], (Sent{kUIEvent_Click, Root(), 30, 48, 1}));
}

TEST_F(PointerTest, TheTargetsTakenFromAMadePageAreSearchedInTreeOrder)
{
    // A link, a picture only the pointer reaches, a map area and a link hidden.
    std::vector<TPageFocusTarget> made(4);
    const TRect rects[] = {{10, 10, 40, 10}, {10, 30, 40, 10}, {10, 50, 40, 10}, {10, 70, 40, 10}};
    for (size_t i = 0; i < made.size(); ++i) {
        made[i].fRect = rects[i];
        made[i].fInputType = -1;
        made[i].fStateFlags = kPageFocusTarget_Participates;
    }
    // A target that just the pointer reaches is no place to click unless it is also a map area:
    // the picture at index 1 is passed over, while index 2 with the same kind is found.
    made[1].fPointerKind = 1;
    made[2].fPointerKind = 1;
    made[2].fStateFlags |= TOVA_EVENTTARGET_MAPAREA;
    made[3].fHidden = 1;
    TPageFocusState* state = TPageDepot_FocusState(Root());
    state->fMade = made.data();
    state->fMadeCount = int32_t(made.size());
    struct Row {
        int32_t y;
        int32_t index;  // -1: nothing clickable there
    } rows[] = {{15, 0}, {35, -1}, {55, 2}, {75, -1}, {20, -1}};
    // The rows ask at x 20. At y 20 nothing is found, because a rectangle from 10 with height 10
    // covers 10 to 19.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.y);
        TPageFocusTarget* target = nullptr;
        // The last row asks just below the first link: its rectangle's edge is outside it.
        const tova_bool found = iTVirtualPointer_ClickableAt(fPointer, &fWindow, nullptr, &target, 20, row.y);
        EXPECT_EQ(found != 0, row.index >= 0);
        if (row.index >= 0) {
            EXPECT_EQ(target, &made[size_t(row.index)]);
        }
    }
    At(20, 15);
    // The area begins 35 below the arrow, further than the 30 that the box from text reaches; the
    // step starts on the first link.
    Step(kVPDir_Down);
    EXPECT_EQ(Where(), std::make_pair(20, 55)) << "past the picture, which alone is no target, to the area";
    // The array is a local vector, and TearDown clears just the list head, so the pane's state
    // must be made to let go of it here.
    state->fMade = nullptr;
    state->fMadeCount = 0;
}

// ---- Bounds and edge scrolling ------------------------------------------------------------------------

TEST(PointerScrollAmount, ByTheZoneTheRoomAndTheDistance)
{
    // The scroll is the depth into the zone, zone minus c, limited by the room: 60 - 50 gives 10,
    // or 5 when the page has no more. The correction moves the arrow back by as much. It stays 0
    // when the arrow would still be past the edge: at c -10 a room of 5 leaves it at -5, while a
    // room of 10 brings it to 0 and is corrected in full.
    struct Row {
        int32_t room, zone, c;
        int32_t scroll, correction;
    } rows[] = {{100, 60, 60, 0, 0}, {100, 60, 50, 10, 10}, {10, 60, 50, 10, 10}, {5, 60, 50, 5, 5},
                {0, 60, 50, 0, 0},   {0, 60, -10, 0, 0},    {5, 60, -10, 5, 0},   {10, 60, -10, 10, 10}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.room << " " << row.zone << " " << row.c);
        // Preset to -1, which no row expects, so an output left unwritten is noticed even in the
        // rows that want 0.
        int32_t scroll = -1, correction = -1;
        iTVirtualPointer_ScrollAmount(row.room, row.zone, row.c, &scroll, &correction);
        EXPECT_EQ(scroll, row.scroll);
        EXPECT_EQ(correction, row.correction);
    }
}

TEST_F(PointerTest, AnArrowInTheEdgeZoneScrollsThePageByAsMuchAndStaysOverTheSamePoint)
{
    // In the 300 pixel view the zone is 60 deep, so going down it starts at 240: at 250 the arrow
    // moves back 10 and the page scrolls 10. Going up from 40 with the page at 100, both change by
    // 20, to 60 and 80. Without room to scroll the arrow may enter the zone but is held in the
    // view, at 0, 299 or 239.
    struct Row {
        const char* name;
        int32_t scrollY;
        uint32_t directions;
        int32_t x, y;
        int32_t toX, toY, toScrollX, toScrollY;
    } rows[] = {
        {"10 into the down zone", 0, kVPDir_Down, 100, 250, 100, 240, 0, 10},
        {"outside the zone", 0, kVPDir_Down, 100, 200, 100, 200, 0, 0},
        {"at the page's end the arrow goes on", 700, kVPDir_Down, 100, 290, 100, 290, 0, 700},
        {"beyond the bottom", 700, kVPDir_Down, 100, 310, 100, 299, 0, 700},
        {"beyond the top at the start", 0, kVPDir_Up, 100, -4, 100, 0, 0, 0},
        {"into the up zone", 100, kVPDir_Up, 100, 40, 100, 60, 0, 80},
        {"no wider page: no horizontal scroll", 0, kVPDir_Right, 230, 100, 230, 100, 0, 0},
        {"beyond the right edge", 0, kVPDir_Right, 250, 100, 239, 100, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Root()->fScrollX = 0;
        Root()->fScrollY = row.scrollY;
        iTVirtualPointer_SetDirectionFlags(fPointer, &fWindow, row.directions);
        // Copies, because the call takes the wanted position and writes the allowed one back in
        // its place.
        int32_t x = row.x, y = row.y;
        iTVirtualPointer_BoundAndScroll(fPointer, &fWindow, &x, &y);
        EXPECT_EQ(x, row.toX);
        EXPECT_EQ(y, row.toY);
        EXPECT_EQ(Root()->fScrollX, row.toScrollX);
        EXPECT_EQ(Root()->fScrollY, row.toScrollY);
    }
}

TEST_F(PointerTest, TappingTheArrowsOnAPageWithoutLinksMovesThePointerAndScrollsAtTheEdge)
{
    // In the last row the step from 238 would reach 243, 3 pixels into the zone that starts at
    // 240. The arrow stops at 240 and the page scrolls by the 3.
    struct Row {
        const char* name;
        int32_t key, x, y;
        int32_t toX, toY, toScrollY;
    } rows[] = {
        {"right", 0x10027, 100, 100, 105, 100, 0}, {"left", 0x10025, 100, 100, 95, 100, 0},
        {"up", 0x10026, 100, 100, 100, 95, 0},     {"down", 0x10028, 100, 100, 100, 105, 0},
        {"down into the lower zone scrolls", 0x10028, 100, 238, 100, 240, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Root()->fScrollY = 0;
        At(row.x, row.y);
        TovaTestClock::Advance(1000);
        Press(row.key);
        EXPECT_EQ(Where(), std::make_pair(row.toX, row.toY));
        EXPECT_EQ(Root()->fScrollY, row.toScrollY);
    }
}

TEST_F(PointerTest, HoldingDownAtTheScreenEdgeScrollsThePage)
{
    // Gives the page a link far below the view, so the plain steps here come from an empty search
    // box and not from a page without targets.
    Links(Root(), &fLinks, {{0, 900, 10, 10}});
    Root()->fScrollY = 0;
    At(100, 235);
    EXPECT_EQ(Key(kUIEvent_KeyDown, 0x10028), 0);
    // The single step of 5 ends exactly on the zone's edge and scrolls nothing. After the first
    // timer, the second comes 80 ms later with a step of 12, and all of it goes into the page.
    EXPECT_EQ(Where(), std::make_pair(100, 240));
    TovaTestClock::Advance(50);
    TVirtualPointer_HandleTimer(fPointer, &fWindow);
    TovaTestClock::Advance(80);
    TVirtualPointer_HandleTimer(fPointer, &fWindow);
    EXPECT_EQ(Where(), std::make_pair(100, 240)) << "the arrow stays at the zone's edge";
    EXPECT_EQ(Root()->fScrollY, 12) << "and the page slides by the step";
    EXPECT_EQ(Key(kUIEvent_KeyUp, 0x10028), 0);
}

// ---- Frames -------------------------------------------------------------------------------------------

// An arrow at (x, y) moved in the directions, and where it ends.
struct ArrowMove {
    // Positions are in window coordinates, for arrows inside a frame too.
    const char* name;
    uint32_t directions;
    int32_t x, y;
    int32_t toX, toY;
};

TEST_F(PointerTest, ALinkInAFrameIsSnappedToAndClickedInThatFrame)
{
    Frame();
    Links(Root(), &fLinks, {{10, 10, 30, 10}});
    // In the window this link covers x 60 to 110 and y 120 to 130. From (70, 100) the box going
    // down ends at 130, so the link is reached at its middle, 125.
    Links(&fFrame, &fFrameLinks, {{10, 20, 50, 10}});
    At(70, 100);
    Press(0x10028);
    EXPECT_EQ(Where(), std::make_pair(70, 125)) << "the frame's link, in window coordinates";
    TBrowserPane* pane = nullptr;
    TPageFocusTarget* target = nullptr;
    ASSERT_TRUE(iTVirtualPointer_ClickableAt(fPointer, &fWindow, &pane, &target, 70, 125));
    EXPECT_EQ(pane, &fFrame);
    EXPECT_EQ(target, &fFrameLinks[0]);
    gSent.clear();
    TovaTestClock::Advance(600);
    Press(0x1000A);
    ASSERT_EQ(gSent.size(), 3u);
    EXPECT_EQ(gSent[2], (Sent{kUIEvent_Click, &fFrame, 20, 25, 1})) << "the frame hears it in its own coordinates";
    // Scrolled by 10, the window point (70, 125) is at y 35 of the frame's page, below the link
    // that ends at 30. The pane under the arrow is still the frame; just the target is gone.
    fFrame.fScrollY = 10;
    TBrowserPane* under = nullptr;
    int32_t x = 70, y = 125;
    ASSERT_TRUE(iTVirtualPointer_PaneAt(fPointer, &fWindow, &under, &x, &y));
    EXPECT_EQ(under, &fFrame);
    EXPECT_FALSE(iTVirtualPointer_ClickableAt(fPointer, &fWindow, nullptr, &target, 70, 125))
        << "its page scrolled under the arrow";
    fFrame.fScrollY = 0;
    // Takes the frame out of the tree again, so the root pane is a single page once more when the
    // fixture is torn down.
    Root()->fFirstChild = nullptr;
}

TEST_F(PointerTest, AnInlineFramesOwnTargetIsNoPlaceToSnapTo)
{
    // The outer page holds the inline frame's element as a target of its
    // own, over the whole frame; only the frame's links are places to go.
    Frame();
    Links(Root(), &fLinks, {{50, 100, 100, 100}});
    // Marks the target as the frame's own element. Without this flag's effect the second row would
    // find it, since it starts at y 100 and the box covers 90 to 120. The frame's link begins at
    // 120, just outside, so the step is the plain 5.
    fLinks[0].fStateFlags |= TOVA_EVENTTARGET_FRAME;
    Links(&fFrame, &fFrameLinks, {{10, 20, 50, 10}});
    // In the first row the box runs from 40 to 80 and the frame's link from 60 to 110. The shared
    // part is 60 to 80, and its middle is 70.
    const ArrowMove rows[] = {
        {"right, toward the frame's link", kVPDir_Right, 40, 125, 70, 125},
        {"down into the frame above its link: a plain step", kVPDir_Down, 70, 90, 70, 95},
    };
    for (const ArrowMove& row : rows) {
        SCOPED_TRACE(row.name);
        At(row.x, row.y);
        Step(row.directions);
        EXPECT_EQ(Where(), std::make_pair(row.toX, row.toY));
    }
    Root()->fFirstChild = nullptr;
}

TEST_F(PointerTest, WithoutTheHostsPaneCheckEveryPaneTakesPartAndTheLackIsReported)
{
    Frame();
    // Kept so that the pointer can be given its own check back at the end.
    const TVirtualPointerPaneCheckProc check = fPointer->fPaneCheckProc;
    TVirtualPointer_SetPaneCheckProc(fPointer, nullptr);
    TBrowserPane* pane = nullptr;
    int32_t x = 60, y = 110;
    {
        TovaExpectAsserts asserts;
        // Both the pane and the coordinates come back changed: (60, 110) in the window is (10, 10)
        // in the frame. The missing procedure is reported but does not stop the lookup.
        EXPECT_TRUE(iTVirtualPointer_PaneAt(fPointer, &fWindow, &pane, &x, &y));
        EXPECT_TRUE(asserts.Saw("tova_nil != proc"));
    }
    EXPECT_EQ(pane, &fFrame) << "the frame under the point";
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(10, 10));
    TVirtualPointer_SetPaneCheckProc(fPointer, check);
}

TEST_F(PointerTest, AnArrowLeavingAFrameStaysFivePixelsInsideIt)
{
    Frame();
    // The focused pane decides which edges hold the arrow. Here these are the frame's, x 50 to 150
    // and y 100 to 200, and not the window's.
    fWindow.fFocusedPane = &fFrame;
    // The limits are 145 and 55, five pixels in from the sides. For the bottom, the frame's zone
    // is 20 deep and starts at 180: an arrow at 210 is 30 past that, so it returns to 180 and the
    // frame's page scrolls 30.
    const ArrowMove rows[] = {
        {"beyond its right edge", kVPDir_Right, 160, 150, 145, 150},
        {"beyond its left edge", kVPDir_Left, 40, 150, 55, 150},
        {"beyond its bottom: its longer page scrolls by the depth", kVPDir_Down, 100, 210, 100, 180},
        {"inside it nothing moves", kVPDir_Right, 100, 150, 100, 150},
    };
    for (const ArrowMove& row : rows) {
        SCOPED_TRACE(row.name);
        iTVirtualPointer_SetDirectionFlags(fPointer, &fWindow, row.directions);
        int32_t x = row.x, y = row.y;
        iTVirtualPointer_BoundAndScroll(fPointer, &fWindow, &x, &y);
        EXPECT_EQ(x, row.toX);
        EXPECT_EQ(y, row.toY);
    }
    // The scroll is not reset between the rows, so 30 also shows that the other three scrolled
    // nothing.
    EXPECT_EQ(fFrame.fScrollY, 30);
    EXPECT_EQ(Root()->fScrollY, 0) << "the window's page stays";
    fWindow.fFocusedPane = nullptr;
    Root()->fFirstChild = nullptr;
}

TEST_F(PointerTest, ThePointerModeFollowsTheStateGroupAndTheIndicatorsThePage)
{
    // The mode is the state's group for groups 0 to 3, and 0 for the states from 84, whose group
    // is 4. Just the rest group has a shape of its own, 36; the others give -2.
    struct Row {
        int32_t state, mode, shape;
    } rows[] = {{0, 0, -2}, {28, 0, -2}, {31, 1, 36}, {37, 1, 36}, {39, 2, -2}, {66, 2, -2},
                {57, 3, -2}, {75, 3, -2}, {84, 0, -2}, {92, 0, -2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        // Puts the state in place directly, so the row checks what is derived from the state and
        // not how it is reached.
        VPState_Set(fPointer, &fWindow, row.state);
        int32_t mode = -1;
        ASSERT_TRUE(TVirtualPointer_Position(fPointer, &fWindow, nullptr, nullptr, nullptr, &mode));
        EXPECT_EQ(mode, row.mode);
        EXPECT_EQ(TVirtualPointer_Shape(fPointer, &fWindow), row.shape);
    }
    VPState_Reset(fPointer, &fWindow);
    // These bits are not the direction flags. 0x08 is missing at the page's last row, 700 + 299 of
    // 1000, and 0x04 at its last column, 239 of 240. The top left corner lacks both 0x01 and 0x02.
    struct Edge {
        const char* name;
        int32_t scrollY;
        int32_t x, y;
        uint32_t bits;
    } edges[] = {
        {"at the page's top left", 0, 0, 0, 0x04 | 0x08},
        {"within the page", 0, 10, 10, 0x01 | 0x02 | 0x04 | 0x08},
        {"at the last row", 700, 10, 299, 0x01 | 0x02 | 0x04},
        {"at the last column", 0, 239, 10, 0x01 | 0x02 | 0x08},
    };
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.name);
        Root()->fScrollY = e.scrollY;
        At(e.x, e.y);
        uint32_t bits = 0;
        TVirtualPointer_Indicators(fPointer, &fWindow, &bits);
        EXPECT_EQ(bits, e.bits);
    }
    Root()->fScrollY = 0;
}

TEST_F(PointerTest, ALongPressDragsAndTheNextPressesSelectAndRelease)
{
    // Static for the captureless procedure below, and therefore cleared first: it would otherwise
    // keep entries from an earlier run of this test.
    static std::vector<std::pair<int32_t, int32_t>> notified;  // buttons, mode
    notified.clear();
    TVirtualPointer_SetNotifyProc(fPointer, [](TVirtualPointer*, TBrowserWindow*, int32_t, int32_t, int32_t buttons,
                                               int32_t, int32_t mode) { notified.emplace_back(buttons, mode); });
    At(30, 30);
    TovaTestClock::Advance(600);
    EXPECT_EQ(Key(kUIEvent_KeyDown, 0x1000A), 0);
    // The select key is still down when the timer is fired by hand, so this is the long press. The
    // page hears nothing of it, because a drag first lets the arrow move freely to where the
    // selection should begin.
    TovaTestClock::Advance(800);
    TVirtualPointer_HandleTimer(fPointer, &fWindow);
    EXPECT_EQ(VPState_Get(fPointer, &fWindow), 39) << "the long press starts a drag";
    EXPECT_EQ(notified.back(), std::make_pair(0, 2));
    TovaTestClock::Advance(100);
    EXPECT_EQ(Key(kUIEvent_KeyUp, 0x1000A), 0);
    EXPECT_EQ(VPState_Get(fPointer, &fWindow), 66);
    EXPECT_TRUE(gSent.empty()) << "nothing reached the page yet";
    TovaTestClock::Advance(600);
    Press(0x1000A);
    EXPECT_EQ(VPState_Get(fPointer, &fWindow), 75) << "the second press selects";
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0].kind, kUIEvent_PointerDown);
    // The selecting press is told with button 16 and mode 3, and the notice after the next press
    // is back to no button and mode 2.
    EXPECT_EQ(notified.back(), std::make_pair(16, 3));
    TovaTestClock::Advance(600);
    Press(0x1000A);
    EXPECT_EQ(VPState_Get(fPointer, &fWindow), 66) << "the third goes on dragging (table 1)";
    ASSERT_EQ(gSent.size(), 2u);
    EXPECT_EQ(gSent[1].kind, kUIEvent_PointerUp);
    EXPECT_EQ(notified.back(), std::make_pair(0, 2));
    // A text selection's drag ends without a button release.
    iTVirtualPointer_SetDragType(fPointer, &fWindow, 2);
    // With drag type 2 the end of the selection sends nothing more, so the count stays at 2.
    VPState_ActEndSelect(fPointer, &fWindow);
    EXPECT_EQ(gSent.size(), 2u);
    TVirtualPointer_EnterDrag(fPointer, &fWindow, tova_false);
    EXPECT_EQ(VPState_Get(fPointer, &fWindow), 0);
    EXPECT_EQ(notified.back(), std::make_pair(0, 0));
}

TEST_F(PointerTest, AMutedDragKeepsThePagesEventsFromTheRouterUntilItEnds)
{
    void* user = nullptr;
    // The browser's hook as the adaptor's start left it. The test recognizes muting by another
    // procedure standing in this place and unmuting by this one being back.
    const TPageEventHookProc routers = TBrowser_PageEventHook(&fBrowser, &user);
    ASSERT_NE(routers, nullptr);
    // Press type 1 makes the long press below begin a muted drag, which is then reported as drag
    // type 1.
    TVirtualPointer_SetPressType(fPointer, &fWindow, 1);
    TovaTestClock::Advance(600);
    EXPECT_EQ(Key(kUIEvent_KeyDown, 0x1000A), 0);
    TovaTestClock::Advance(800);
    TVirtualPointer_HandleTimer(fPointer, &fWindow);
    EXPECT_NE(TBrowser_PageEventHook(&fBrowser, &user), routers) << "muted";
    EXPECT_EQ(iTVirtualPointer_DragType(fPointer, &fWindow), 1);
    TVirtualPointer_Reset(fPointer, &fWindow);
    EXPECT_EQ(TBrowser_PageEventHook(&fBrowser, &user), routers) << "the reset unmutes";
    static int32_t mode = -1;
    TVirtualPointer_SetNotifyProc(fPointer, [](TVirtualPointer*, TBrowserWindow*, int32_t, int32_t, int32_t, int32_t,
                                               int32_t m) { mode = m; });
    // Enters the drag by a call and not by a key: the state goes straight to 66, and the notify
    // procedure hears mode 2. Leaving it the same way gives state 0 and mode 0.
    TVirtualPointer_EnterMutedDrag(fPointer, &fWindow, tova_true);
    EXPECT_NE(TBrowser_PageEventHook(&fBrowser, &user), routers);
    EXPECT_EQ(VPState_Get(fPointer, &fWindow), 66);
    EXPECT_EQ(mode, 2) << "told of the drag";
    TVirtualPointer_EnterMutedDrag(fPointer, &fWindow, tova_false);
    EXPECT_EQ(TBrowser_PageEventHook(&fBrowser, &user), routers);
    EXPECT_EQ(VPState_Get(fPointer, &fWindow), 0);
    EXPECT_EQ(mode, 0);
    TVirtualPointer_SetPressType(fPointer, &fWindow, 0);
}

TEST_F(PointerTest, DeepInsideInlineFramesThePaneAtItsEndNudgesItsParent)
{
    // Inline frames four deep: each 10 pixels into the one around it, the
    // innermost focused, its parent with 240 pixels more page each way.
    TBrowserPane a{}, b{}, c{}, d{};
    TBrowserPane* chain[] = {Root(), &a, &b, &c, &d};
    // Adding up the places, the innermost frame covers 50 to 150 of the window both ways. Its
    // parent c shows 160 of a page of 400, which leaves the 240 to scroll, and the panes further
    // out have pages no larger than their frames.
    const int32_t sizes[] = {240, 200, 180, 160, 100};
    for (int32_t i = 1; i < 5; ++i) {
        TBrowserPane* pane = chain[i];
        pane->fWindow = &fWindow;
        pane->fPage.fParent = chain[i - 1];
        pane->fDepth = i + 1;
        chain[i - 1]->fFirstChild = pane;
        gPlaces.emplace_back(pane, TRect{i == 1 ? 20 : 10, i == 1 ? 20 : 10, 0, 0});
        TBrowserPane_SetPageGeometry(pane, sizes[i], sizes[i], i == 3 ? 400 : sizes[i], i == 3 ? 400 : sizes[i]);
    }
    for (TBrowserPane* pane : {Root(), &a, &b, &c})
        pane->fPage.fFlags |= 0x20;
    fWindow.fFocusedPane = &d;
    // When the focused pane is at its end, its parent slides by 5 and the arrow goes back 5, from
    // 140 to 135. From 155 it returns to 150. With an inner page of 300 the pane has room itself:
    // its zone starts at 130, so it scrolls 10 and the parent stays.
    struct Row {
        const char* name;
        uint32_t directions;
        int32_t x, y;
        int32_t innerPage;  // the focused frame's page height
        int32_t toX, toY;
        int32_t parentScrollX, parentScrollY, innerScrollY;
    } rows[] = {
        {"in the zone at the end: the parent slides", kVPDir_Down, 80, 140, 100, 80, 135, 0, 5, 0},
        {"beyond the end: the parent slides and the arrow comes back", kVPDir_Down, 80, 155, 100, 80, 150, 0, 5, 0},
        {"above the zone too: the pane at its end hands the move on", kVPDir_Down, 80, 100, 100, 80, 95, 0, 5, 0},
        {"to the right at the end", kVPDir_Right, 140, 100, 100, 135, 100, 5, 0, 0},
        {"a pane with more page scrolls itself", kVPDir_Down, 80, 140, 300, 80, 130, 0, 0, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both panes that may scroll are reset, since a row's result depends on the room left in
        // each.
        c.fScrollX = c.fScrollY = d.fScrollY = 0;
        TBrowserPane_SetPageGeometry(&d, 100, 100, 100, row.innerPage);
        iTVirtualPointer_SetDirectionFlags(fPointer, &fWindow, row.directions);
        int32_t x = row.x, y = row.y;
        iTVirtualPointer_BoundAndScroll(fPointer, &fWindow, &x, &y);
        EXPECT_EQ(x, row.toX);
        EXPECT_EQ(y, row.toY);
        EXPECT_EQ(c.fScrollX, row.parentScrollX);
        EXPECT_EQ(c.fScrollY, row.parentScrollY);
        EXPECT_EQ(d.fScrollY, row.innerScrollY);
        EXPECT_EQ(Root()->fScrollY, 0);
    }
    fWindow.fFocusedPane = nullptr;
    Root()->fFirstChild = nullptr;
    // The root pane belongs to the fixture, so its flag is cleared again; a, b and c end with the
    // test.
    Root()->fPage.fFlags &= ~0x20u;
    // These panes are locals that TearDown does not know, so the states kept for their addresses
    // have to go before the panes do.
    for (TBrowserPane* pane : {&a, &b, &c, &d})
        TPageDepot_ForgetFocusState(pane);
    gPlaces.clear();
}

// ---- Mode switching -----------------------------------------------------------------------------------

TEST_F(PointerTest, SwitchingOnGoesToTheFocusSwitchingOffFocusesTheLinkNear)
{
    Links(Root(), &fLinks, {{20, 40, 60, 20}, {20, 200, 60, 20}});
    TPageDepot_FocusState(Root())->fFocused = &fLinks[1];
    // The arrow lands in the middle of the focused link, 20 + 30 and 200 + 10.
    ASSERT_TRUE(TVirtualPointer_MoveToFocus(fPointer, &fWindow));
    EXPECT_EQ(Where(), std::make_pair(50, 210));
    TPageDepot_FocusState(Root())->fFocused = nullptr;
    // Without a direction the search reaches 100 to each side. From x 150 that begins at 50 and
    // meets the first link, which ends at 80. From x 200 it begins at 100 and meets neither.
    At(150, 50);
    TPageFocusTarget* target = nullptr;
    TBrowserPane* pane = nullptr;
    ASSERT_TRUE(iTVirtualPointer_FindNearClickable(fPointer, &fWindow, &pane, &target)) << "within the free box";
    EXPECT_EQ(target, &fLinks[0]);
    At(200, 130);
    EXPECT_FALSE(iTVirtualPointer_FindNearClickable(fPointer, &fWindow, &pane, &target)) << "none near";
}

// ---- The plate adaptor --------------------------------------------------------------------------------

TEST_F(PointerTest, WhileThePointerIsOnTheArrowsAndSelectSkipTheToolkitAndReachThePointer)
{
    TUIEvent key{};
    key.fBrowser = &fBrowser;
    key.fWindow = &fWindow;
    key.fPane = Root();
    key.fKind = kUIEvent_KeyDown;
    key.fKey = 0x10028;
    // A nonzero answer lets the toolkit see the key, and 0 keeps the toolkit out so that the key
    // goes on to the pointer.
    EXPECT_NE(Browser_PlateVP_FilterProc(&fRouter, &key), 0) << "off: the toolkit may have it";
    TBrowserWindow_PlateVP_SetPointerOn(&fBrowser, &fWindow, 1);
    EXPECT_EQ(Browser_PlateVP_FilterProc(&fRouter, &key), 0);
    key.fKey = 0x10030;
    EXPECT_NE(Browser_PlateVP_FilterProc(&fRouter, &key), 0) << "another key";
    // The key press with character 13 is withheld too, although fKey still holds the other key's
    // code: for this kind the character decides.
    key.fKind = kUIEvent_KeyPress;
    key.fChar = 13;
    EXPECT_EQ(Browser_PlateVP_FilterProc(&fRouter, &key), 0);
    At(50, 50);
    key.fKind = kUIEvent_KeyDown;
    key.fKey = 0x10028;
    EXPECT_EQ(Browser_PlateVP_HandleProc(&fRouter, &key), 0) << "consumed by the pointer";
    // On and shown are separate settings. A hidden pointer stays on but leaves the keys to others,
    // so an arrow that cannot be seen is not moved.
    TBrowserWindow_PlateVP_SetPointerShown(&fBrowser, &fWindow, 0);
    key.fKind = kUIEvent_KeyUp;
    EXPECT_NE(Browser_PlateVP_HandleProc(&fRouter, &key), 0) << "a hidden pointer takes no keys";
    TBrowserWindow_PlateVP_SetPointerShown(&fBrowser, &fWindow, 1);
    TBrowserWindow_PlateVP_SetPointerOn(&fBrowser, &fWindow, 0);
}

TEST_F(PointerTest, TheCursorShapeAndItsVisibility)
{
    static std::vector<std::pair<int32_t, int32_t>> shown;  // shape, visible
    shown.clear();
    TBrowser_PlateVP_SetCursorProc(&fBrowser, [](TBrowser*, TBrowserWindow*, int32_t, int32_t, int32_t shape,
                                                 int32_t visible) { shown.emplace_back(shape, visible); });
    // The order of precedence: busy wins over everything, then the pointer's own shape, then the
    // page's request. A request of 31 while the pointer reports 12 becomes 2, and a text request
    // of 12 without a shape from the pointer becomes 0.
    struct Row {
        const char* name;
        int32_t busy, pointerShape, contextShape;
        int32_t shape;
    } rows[] = {
        {"busy", 1, 2, 0, 13},
        {"the pointer's text cursor", 0, 44, 31, 44},
        {"a hand request shows the pointer", 0, 12, 31, 2},
        {"a text request shows the arrow", 0, -2, 12, 0},
        {"another request as it is", 0, -2, 13, 13},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TBrowserWindow_PlateVP_SetBusy(&fBrowser, &fWindow, row.busy);
        TBrowserWindow_PlateVP_SetContextShape(&fBrowser, &fWindow, row.contextShape);
        Browser_PlateVP_NotifyPointer(fPointer, &fWindow, 0, 0, 0, row.pointerShape, 0);
        EXPECT_EQ(TBrowserWindow_PlateVP_ComputeShape(&fBrowser, &fWindow), row.shape);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), std::make_pair(row.shape, 0)) << "off: hidden";
    }
    TBrowserWindow_PlateVP_SetBusy(&fBrowser, &fWindow, 0);
    // The state picks the pair, 37 or 39 for dragging and 38 or 40 for selecting, and text under
    // the arrow picks the second of the two. Drag type 1 stays with the first even over text, and
    // type 2 takes the second even elsewhere.
    struct Drag {
        const char* name;
        int32_t state, dragType, contextShape;
        int32_t shape;
    } drags[] = {
        {"dragging over text", 66, 0, 12, 39},   {"dragging elsewhere", 66, 0, 0, 37},
        {"a muted drag", 66, 1, 12, 37},         {"a selection's drag", 66, 2, 0, 39},
        {"selecting over text", 75, 0, 19, 40},  {"selecting elsewhere", 75, 0, 0, 38},
        {"a muted selection", 75, 1, 12, 38},    {"a text selection", 75, 2, 0, 40},
        {"at rest", 37, 0, 0, 36},
        {"dragging where the page asks for the pointer over the pointer's text", 66, 0, 2, 39},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.name);
        VPState_Set(fPointer, &fWindow, d.state);
        iTVirtualPointer_SetDragType(fPointer, &fWindow, d.dragType);
        TBrowserWindow_PlateVP_SetContextShape(&fBrowser, &fWindow, d.contextShape);
        // The mode passed is 2 in all rows, also for the selecting and resting ones, so the shape
        // checked below follows the window's state and not this argument.
        Browser_PlateVP_NotifyPointer(fPointer, &fWindow, 0, 0, 0, d.contextShape == 2 ? 12 : -2, 2);
        EXPECT_EQ(TBrowserWindow_PlateVP_ComputeShape(&fBrowser, &fWindow), d.shape);
    }
    VPState_Reset(fPointer, &fWindow);
    iTVirtualPointer_SetDragType(fPointer, &fWindow, 0);
    TBrowserWindow_PlateVP_SetPointerOn(&fBrowser, &fWindow, 1);
    EXPECT_EQ(shown.back().second, 1);
    TBrowserWindow_PlateVP_SetShow(&fBrowser, &fWindow, 0);
    EXPECT_EQ(shown.back().second, 0);
    TBrowserWindow_PlateVP_SetShow(&fBrowser, &fWindow, 1);
    // The cursor procedure is called when something changes: setting busy to the value it has adds
    // no call, and setting it to 1 adds exactly one.
    const size_t before = shown.size();
    TBrowserWindow_PlateVP_SetBusy(&fBrowser, &fWindow, 0);
    EXPECT_EQ(shown.size(), before) << "busy as it was: the cursor stays";
    TBrowserWindow_PlateVP_SetBusy(&fBrowser, &fWindow, 1);
    EXPECT_EQ(shown.size(), before + 1);
    EXPECT_EQ(shown.back().first, 13);
    TBrowserWindow_PlateVP_SetBusy(&fBrowser, &fWindow, 0);
    TBrowserWindow_PlateVP_SetPointerOn(&fBrowser, &fWindow, 0);
    // The adaptor's shapes from 36 up are translated to those of the cursor plate; 2 and 0 pass
    // through unchanged.
    struct Map {
        int32_t from, to;
    } maps[] = {{36, 34}, {37, 32}, {38, 33}, {39, 12}, {40, 12}, {44, 12}, {42, 19}, {43, 13}, {2, 2}, {0, 0}};
    for (const Map& m : maps)
        EXPECT_EQ(TBrowser_PlateVP_PlateCursorShape(m.from), m.to) << m.from;
}

TEST_F(PointerTest, AWindowOpenedFromOneWithThePointerOnStartsWithItOn)
{
    TBrowserWindow_PlateVP_SetPointerOn(&fBrowser, &fWindow, 1);
    TBrowserWindow opened{};
    // The init procedure sees the parent and copies its setting. The new window is not linked into
    // the browser's list, so just its holder needs deleting.
    MakeWindow(&opened, &fWindow);
    EXPECT_EQ(TBrowserWindow_PlateVP_IsPointerOn(&fBrowser, &opened), 1);
    TVirtualPointerWindow record{};
    EXPECT_TRUE(TVirtualPointer_WindowRecord(fPointer, &opened, &record)) << "the pointer's record too";
    EXPECT_EQ(VPState_Get(fPointer, &opened), 0) << "and the state machine's";
    TBrowser_DeleteLocalParamHolder(&fBrowser, opened.fTreeItem);
    TBrowserWindow_PlateVP_SetPointerOn(&fBrowser, &fWindow, 0);
}

TEST_F(PointerTest, AFramesetOnTheRootPaneHidesThePointerUntilAFrameIsChosen)
{
    Frame();
    // Made-up words, different from each other and not null. The adaptor finds a pane by comparing
    // them, and the recording display just stores them, so nothing looks behind them.
    Root()->fHostPane = reinterpret_cast<void*>(uintptr_t{0x5001});
    fFrame.fHostPane = reinterpret_cast<void*>(uintptr_t{0x5002});
    void* const children[1] = {fFrame.fHostPane};
    TBrowserWindow_PlateVP_SetPointerOn(&fBrowser, &fWindow, 1);
    const auto shown = [&] { return TBrowserWindow_PlateVP_IsPointerShown(&fBrowser, &fWindow); };
    // State 66 serves as a marker: if it is still there afterwards, the pointer was not reset.
    const auto moving = [&] { VPState_Set(fPointer, &fWindow, 66); };

    moving();
    EXPECT_EQ(TBrowserPane_ApplyFrameSetSchema(&fFrame, nullptr, children), 7) << "the host's answer";
    EXPECT_EQ(shown(), 1) << "a frameset inside a frame";
    EXPECT_EQ(VPState_Get(fPointer, &fWindow), 66);
    EXPECT_EQ(TBrowserPane_ApplyFrameSetSchema(Root(), nullptr, children), 7);
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(VPState_Get(fPointer, &fWindow), 0) << "reset";
    // The recording display applies no frameset, so the test sets the flag that selecting a frame
    // looks at. The second argument sets flags and the third clears them.
    TBrowserPane_ChangeFlags(Root(), TOVA_PANE_FRAMESET_APPLIED, 0);
    EXPECT_EQ(TBrowserPane_SelectPane(&fFrame, tova_true), tova_true);
    EXPECT_EQ(shown(), 1) << "a frame chosen";
    moving();
    EXPECT_EQ(TBrowserPane_SelectPane(&fFrame, tova_false), tova_true);
    EXPECT_EQ(shown(), 0) << "back to the unchosen frameset";
    EXPECT_EQ(VPState_Get(fPointer, &fWindow), 0);
    for (TBrowserPane* pane : {Root(), &fFrame})
        TBrowserPane_ChangeFlags(pane, TOVA_PANE_FRAMESET, 0);
    TBrowserPane_CancelFrameSetSchema(&fFrame);
    EXPECT_EQ(shown(), 0) << "a frame's frameset cancelled";
    TBrowserPane_CancelFrameSetSchema(Root());
    EXPECT_EQ(shown(), 1);
    TBrowserPane_ChangeFlags(Root(), 0, TOVA_PANE_FRAMESET_APPLIED);
    EXPECT_EQ(TBrowserPane_SelectPane(&fFrame, tova_false), tova_true);
    EXPECT_EQ(shown(), 1) << "no frameset: the root pane is no frameset to hide over";
    // Holds seven calls, in order. The selections are listed under the root's word although the
    // frame is what was chosen, and the last one is there although it changed nothing on the
    // pointer.
    const std::vector<DisplayCall> calls = {
        {kAWSSlot_ApplyFrameSetSchema, fFrame.fHostPane, intptr_t(children)},
        {kAWSSlot_ApplyFrameSetSchema, Root()->fHostPane, intptr_t(children)},
        {kAWSSlot_SelectPane, Root()->fHostPane, 1},
        {kAWSSlot_SelectPane, Root()->fHostPane, 0},
        {kAWSSlot_CancelFrameSetSchema, fFrame.fHostPane, 0},
        {kAWSSlot_CancelFrameSetSchema, Root()->fHostPane, 0},
        {kAWSSlot_SelectPane, Root()->fHostPane, 0},
    };
    EXPECT_EQ(gDisplayCalls, calls) << "each chains to the host's";

    // Frame modes 1 and 2 keep the pointer over the frameset; others are reported.
    static int32_t lastShape;
    TBrowser_PlateVP_SetCursorProc(&fBrowser, [](TBrowser*, TBrowserWindow*, int32_t, int32_t, int32_t shape, int32_t) {
        lastShape = shape;
    });
    TBrowserWindow_PlateVP_SetContextShape(&fBrowser, &fWindow, 36);
    for (const int32_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        TVirtualPointer_SetFrameMode(fPointer, mode);
        TBrowser_PlateVP_SetPlateCursor(&fBrowser, 1);
        moving();
        EXPECT_EQ(TBrowserPane_ApplyFrameSetSchema(Root(), nullptr, children), 7);
        EXPECT_EQ(shown(), 1);
        EXPECT_EQ(VPState_Get(fPointer, &fWindow), 0);
        // While the plate cursor is on, 36 would be shown as 34. Seeing 36 here proves that it was
        // switched off during the reset, and the next check that it was switched on again.
        EXPECT_EQ(lastShape, 36) << "the reset shown without the cursor plate's shapes";
        EXPECT_EQ(TBrowser_PlateVP_IsPlateCursor(&fBrowser), 1) << "the plate cursor back on";
    }
    TBrowser_PlateVP_SetCursorProc(&fBrowser, nullptr);
    TBrowser_PlateVP_SetPlateCursor(&fBrowser, 0);
    // A mode outside 0 to 2 is reported, but the host's procedure is still called and its 7
    // returned.
    TVirtualPointer_SetFrameMode(fPointer, 3);
    {
        TovaExpectAsserts asserts;
        EXPECT_EQ(TBrowserPane_ApplyFrameSetSchema(Root(), nullptr, children), 7);
        EXPECT_TRUE(asserts.Saw("tova_false"));
    }
    TVirtualPointer_SetFrameMode(fPointer, 0);

    // A word the browser does not know names no pane: nothing is told and nothing chained.
    gDisplayCalls.clear();
    Root()->fHostPane = nullptr;
    TBrowserPane_CancelFrameSetSchema(Root());
    EXPECT_TRUE(gDisplayCalls.empty());
    TBrowserWindow_PlateVP_SetPointerOn(&fBrowser, &fWindow, 0);
}

TEST_F(PointerTest, ThePagesCursorRequestIsKeptWhileThePointerIsOn)
{
    Frame();
    fFrame.fHostPane = reinterpret_cast<void*>(uintptr_t{0x5002});
    TAWSCursorRequest request{31, 0, {0, 0, 0}, 0};
    // The host's 9 comes back whether the pointer is on or off. The setting decides just whether
    // the adaptor remembers the shape for the window.
    EXPECT_EQ(TBrowserPane_SetCursor(&fFrame, &request), 9);
    EXPECT_EQ(TBrowserWindow_PlateVP_ContextShape(&fBrowser, &fWindow), 0) << "off: nothing kept";
    TBrowserWindow_PlateVP_SetPointerOn(&fBrowser, &fWindow, 1);
    // The pointer's own text shape, 12, turns the page's request of 31 into the pointer shape 2
    // checked below.
    Browser_PlateVP_NotifyPointer(fPointer, &fWindow, 0, 0, 0, 12, 0);
    EXPECT_EQ(TBrowserPane_SetCursor(&fFrame, &request), 9);
    EXPECT_EQ(TBrowserWindow_PlateVP_ContextShape(&fBrowser, &fWindow), 31) << "a frame's request is its window's";
    EXPECT_EQ(TBrowserWindow_PlateVP_ComputeShape(&fBrowser, &fWindow), 2);
    // A shape of -1 means that the second word counts, the fall-back. Its -2 is kept as 0, so
    // later shape calculations do not meet a negative request.
    request = {-1, -2, {0, 0, 0}, 0};
    (void)TBrowserPane_SetCursor(&fFrame, &request);
    EXPECT_EQ(TBrowserWindow_PlateVP_ContextShape(&fBrowser, &fWindow), 0) << "the fall-back's -2 as 0";
    EXPECT_EQ(request.fShape, -1) << "without the plate cursor the request goes on as it was";
    TBrowser_PlateVP_SetPlateCursor(&fBrowser, 1);
    VPState_Set(fPointer, &fWindow, 37);
    request = {13, 0, {0, 0, 0}, 0};
    (void)TBrowserPane_SetCursor(&fFrame, &request);
    // The adaptor writes into the caller's request before it calls the host, which is why both
    // this struct and the last recorded call hold 34.
    EXPECT_EQ(request.fShape, 34) << "at rest (36) as the cursor plate's";
    TBrowser_PlateVP_SetPlateCursor(&fBrowser, 0);
    VPState_Reset(fPointer, &fWindow);
    const std::vector<DisplayCall> calls = {{kAWSSlot_SetCursor, fFrame.fHostPane, 31},
                                            {kAWSSlot_SetCursor, fFrame.fHostPane, 31},
                                            {kAWSSlot_SetCursor, fFrame.fHostPane, -1},
                                            {kAWSSlot_SetCursor, fFrame.fHostPane, 34}};
    EXPECT_EQ(gDisplayCalls, calls);
    gDisplayCalls.clear();
    fFrame.fHostPane = nullptr;
    EXPECT_EQ(TBrowserPane_SetCursor(&fFrame, &request), 0) << "no pane's word: not chained";
    EXPECT_TRUE(gDisplayCalls.empty());
    TBrowserWindow_PlateVP_SetPointerOn(&fBrowser, &fWindow, 0);
}

TEST_F(PointerTest, EndingTheAdaptorPutsTheWindowClassesBack)
{
    EXPECT_NE(fBrowser.fBrowserWindowClass.fInitProc, fSavedInit);
    for (const int32_t slot :
         {kAWSSlot_SetCursor, kAWSSlot_ApplyFrameSetSchema, kAWSSlot_CancelFrameSetSchema, kAWSSlot_SelectPane})
        EXPECT_NE(fDisplay.fWords[slot], fHostDisplay.fWords[slot]) << slot;
    // TearDown will end the adaptor a second time, so it is started again below.
    TBrowser_PlateVP_End(&fBrowser);
    EXPECT_EQ(std::memcmp(&fDisplay, &fHostDisplay, sizeof(fDisplay)), 0) << "the display's words as they were";
    EXPECT_EQ(fBrowser.fBrowserWindowClass.fInitProc, fSavedInit);
    EXPECT_EQ(fBrowser.fBrowserWindowClass.fTidyProc, nullptr);
    EXPECT_EQ(fBrowser.fViewerWindowClass.fInitProc, fSavedViewerInit);
    EXPECT_EQ(TBrowser_PlateVP_UIEventHandler(&fBrowser), nullptr);
    EXPECT_EQ(VirtualPointer_Get(&fBrowser), nullptr);
    // Started again for the fixture's end.
    ASSERT_TRUE(TBrowser_PlateVP_Start(&fBrowser, &fRouter));
    // The pointer was deleted with the first adaptor, so the fixture's copy has to be fetched
    // anew.
    fPointer = TBrowser_VirtualPointer(&fBrowser);
}

TEST_F(PointerTest, EachBrowsersDisplayWordsFindTheirOwnWindowAlsoAfterAnotherEnds)
{
    // A second browser with its own router, display and window, set up in the order the fixture
    // uses: display before start, window after it.
    TBrowser other{};
    TUIEventHandler otherRouter{};
    TAWSInterface otherDisplay{};
    FillRecordingDisplay(&otherDisplay);
    ASSERT_TRUE(TBrowser_StandardInitialize(&other));
    ASSERT_TRUE(TUIEventHandler_Initialize(&otherRouter, &other));
    other.fAWSDisplay[TOVA_AWS_DEVICE_DISPLAY] = &otherDisplay;
    ASSERT_TRUE(TBrowser_PlateVP_Start(&other, &otherRouter));
    TBrowserWindow window{};
    window.fBrowser = &other;
    window.fRootPane.fWindow = &window;
    window.fTreeItem = TBrowser_NewLocalParamHolder(&other);
    ASSERT_TRUE(other.fBrowserWindowClass.fInitProc(&window, &other.fBrowserWindowClass, &other, nullptr, nullptr,
                                                    nullptr, nullptr, 0));
    other.fWindows = &window;
    // Each pane gets a different word, because the word is what the display procedures receive to
    // tell whose window is meant.
    window.fRootPane.fHostPane = reinterpret_cast<void*>(uintptr_t{0x6001});
    Root()->fHostPane = reinterpret_cast<void*>(uintptr_t{0x5001});
    TBrowserWindow_PlateVP_SetPointerOn(&fBrowser, &fWindow, 1);
    TBrowserWindow_PlateVP_SetPointerOn(&other, &window, 1);
    const auto request = [](TBrowserPane* pane, int32_t shape) {
        TAWSCursorRequest cursor{shape, 0, {0, 0, 0}, 0};
        return TBrowserPane_SetCursor(pane, &cursor);
    };

    EXPECT_EQ(request(Root(), 13), 9);
    EXPECT_EQ(request(&window.fRootPane, 31), 9);
    EXPECT_EQ(TBrowserWindow_PlateVP_ContextShape(&fBrowser, &fWindow), 13);
    EXPECT_EQ(TBrowserWindow_PlateVP_ContextShape(&other, &window), 31);
    // The fixture's browser, started first, ends; started again it comes first.
    TBrowser_PlateVP_End(&fBrowser);
    EXPECT_EQ(request(&window.fRootPane, 2), 9);
    EXPECT_EQ(TBrowserWindow_PlateVP_ContextShape(&other, &window), 2);
    ASSERT_TRUE(TBrowser_PlateVP_Start(&fBrowser, &fRouter));
    fPointer = TBrowser_VirtualPointer(&fBrowser);
    TBrowserPane stranger{};
    stranger.fHostPane = reinterpret_cast<void*>(uintptr_t{0x7001});
    // The answer 0 and not 9 shows that a word found in neither browser is not passed on to a
    // host.
    EXPECT_EQ(request(&stranger, 2), 0) << "searched through both, found in neither";
    EXPECT_EQ(request(&window.fRootPane, 44), 9);
    EXPECT_EQ(TBrowserWindow_PlateVP_ContextShape(&other, &window), 44);

    // The second browser is a local, so its adaptor has to be gone before the function returns, or
    // the search would still lead to it.
    TBrowser_PlateVP_End(&other);
    other.fWindows = nullptr;
    TBrowser_DeleteLocalParamHolder(&other, window.fTreeItem);
    TUIEventHandler_Finalize(&otherRouter);
    TBrowser_StandardFinalize(&other);
    Root()->fHostPane = nullptr;
    TBrowserWindow_PlateVP_SetPointerOn(&fBrowser, &fWindow, 0);
}

TEST_F(PointerTest, AStartWithoutMemoryLeavesTheBrowserAsItWas)
{
    TBrowser_PlateVP_End(&fBrowser);
    // Tries the start with one allocation after another failing and runs the second procedure
    // after each failure. It ends with a start that succeeds, so the adaptor is running again for
    // TearDown and the pointer can be fetched below.
    TovaFailEachAllocation([&] { return TBrowser_PlateVP_Start(&fBrowser, &fRouter) != 0; },
                           [&] {
                               EXPECT_EQ(std::memcmp(&fDisplay, &fHostDisplay, sizeof(fDisplay)), 0);
                               EXPECT_EQ(fBrowser.fBrowserWindowClass.fInitProc, fSavedInit);
                               EXPECT_EQ(fBrowser.fViewerWindowClass.fInitProc, fSavedViewerInit);
                               EXPECT_EQ(VirtualPointer_Get(&fBrowser), nullptr);
                               EXPECT_EQ(TBrowser_PlateVP_UIEventHandler(&fBrowser), nullptr);
                           });
    fPointer = TBrowser_VirtualPointer(&fBrowser);
    ASSERT_NE(fPointer, nullptr);
}

TEST_F(PointerTest, AReplacedClassSlotIsReportedAndStillRestored)
{
    const auto other = [](TBrowserWindow*) {};
    // Puts a foreign procedure where the pointer's own should be, as if someone had replaced it
    // after the start.
    fBrowser.fBrowserWindowClass.fTidyProc = other;
    {
        TovaExpectAsserts asserts;
        // Deletes just the pointer and leaves the adaptor started. The foreign procedure is
        // reported once, and the slot still goes back to null, its value before the start.
        TVirtualPointer_Delete(&fBrowser);
        EXPECT_TRUE(asserts.Saw("TBrowserWindow_VirtualPointer_TidyProc == browser->fBrowserWindowClass.fTidyProc"));
        EXPECT_EQ(asserts.Count(), 1u);
    }
    EXPECT_EQ(fBrowser.fBrowserWindowClass.fTidyProc, nullptr);
    // The adaptor is still running and TearDown will end it, so the pointer is made again and the
    // fixture's copy renewed.
    ASSERT_TRUE(TVirtualPointer_New(&fBrowser));
    fPointer = TBrowser_VirtualPointer(&fBrowser);
}

}  // namespace
