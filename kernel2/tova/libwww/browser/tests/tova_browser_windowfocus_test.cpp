// The window's focus over a page's targets: the move record, focus changes
// with their events, the move without a handler and the handlers' modes.
#include <algorithm>
#include <string>
#include <vector>

#include "tova/libwww/browser/tests/page_depot_layout_fake.h"
#include "tova/libwww/browser/tova_browser_api.h"
#include "tova/libwww/browser/tova_browser_focus.h"

using namespace page_depot_fake;

namespace {

// What the page heard: "blur 21", "focus 22", "change 21", "focus doc" ...
std::vector<std::string> gHeard;
// The items that are form inputs, with their type; whether their value changed.
std::vector<std::pair<tova_pix, int32_t>> gInputs;
bool gChanged = false;

std::string Name(int32_t type)
{
    switch (type) {
    case TOVA_PAGEEVENT_BLUR: return "blur";
    case TOVA_PAGEEVENT_FOCUS: return "focus";
    case TOVA_PAGEEVENT_CHANGE: return "change";
    case TOVA_PAGEEVENT_CLICK: return "click";
    default: return std::to_string(type);
    }
}

const TFocusPageProcs kPage = {
    .fInputOf = [](TBrowserPane*, tova_pix item, TFocusInputInfo* out) -> tova_bool {
        for (const auto& [input, type] : gInputs)
            if (input == item) {
                *out = TFocusInputInfo{type, 0, nullptr};
                return 1;
            }
        return 0;
    },
    .fTakeSnapshot = [](TBrowserPane*, tova_pix item) { gHeard.push_back("snapshot " + std::to_string(item)); },
    .fIsChanged = [](TBrowserPane*, tova_pix) -> tova_bool { return gChanged; },
    .fMarkFocused = nullptr,
    .fEditInput = [](TBrowserPane*, tova_pix item, tova_bool open) {
        gHeard.push_back(std::string(open ? "open " : "edit ") + std::to_string(item));
    },
    .fDispatch = [](TBrowserPane*, tova_pix item, int32_t type, int32_t, TBrowserPane*, int32_t, uint32_t,
                    TBrowserPane*, int32_t) {
        gHeard.push_back(Name(type) + " " + (item ? std::to_string(item) : "doc"));
    },
    .fHighlight = nullptr,
    .fSelectedImage = nullptr,
    .fSelectImage = nullptr,
    .fNextImage = nullptr,
};

class WindowFocusTest : public DepotPageTest {
protected:
    void SetUp() override
    {
        DepotPageTest::SetUp();
        fSettings.fFocusChain = 0x1;
        gTova2DepotSettings = &fSettings;
        gTova2FocusPage = &kPage;
        gHeard.clear();
        gInputs.clear();
        gChanged = false;
        fRoot->fPaneFlag |= TOVA_PANE_STARTED;
        fRoot->fPageLayout.fFlag |= TOVA_LAYOUT_STARTED;
        fWindow->fFocusedPane = fRoot;
        fWindow->fBrowser = &fBrowser;
        TFocusHandler_Initialize(&fLinear, &fBrowser);
        for (int32_t axis = 0; axis < 2; ++axis) {
            TFocusHandler_SetBasicScrollAmount(&fLinear, axis, 30, TOVA_FOCUS_AMOUNT_PIXELS);
            TFocusHandler_SetAdjustScrollAmount(&fLinear, axis, 10, TOVA_FOCUS_AMOUNT_PIXELS);
        }
    }
    void TearDown() override
    {
        gTova2FocusPage = nullptr;
        DepotPageTest::TearDown();
    }
    // A focusable target on item `item` with its box at (x, y).
    tova_pix Target(tova_pix item, int32_t x, int32_t y, int32_t w = 20, int32_t h = 10)
    {
        const tova_pix target = Element(item, kDocument, true, TOVA_EVENTTARGET_FOCUSABLE);
        Place(target, x, y, w, h);
        return target;
    }
    void Chain() { TPageDepot_UpdateTargetBounds(fDepot); }
    void ViewHeight(int32_t height)
    {
        fRoot->fDisplay.fVisibleHeight = height;
        TPageLayout_UpdateMetrics(&fRoot->fPageLayout);
    }
    int32_t Focused() const { return fRoot->fFocusedEventTarget; }
    int32_t ScrollY() const { return fRoot->fPageLayout.fScrollY; }
    TFocusHandler fLinear{};
    TDepotBrowserSettings fSettings{};
};

// The record holds the target with its in-view flag and rectangle and its
// neighbours of the document-order chains against the scrolled view.
TEST_F(WindowFocusTest, TheMoveRecordHoldsTheTargetAndItsNeighbours)
{
    const tova_pix a = Target(21, 0, 0), b = Target(22, 0, 20), c = Target(23, 0, 200);
    Chain();
    fRoot->fFocusedEventTarget = int32_t(a);
    TFocusMoveInfo info;
    TBrowserWindow_FillFocusMoveInfo(fWindow, &info, 0, 0, 0);
    EXPECT_EQ(info.fPane, fRoot);
    EXPECT_EQ(info.fTarget, int32_t(a));
    EXPECT_TRUE(info.fInView);
    EXPECT_EQ(info.fRect.fY, 0);
    EXPECT_EQ(info.fNeighbours[3], int32_t(b));
    EXPECT_TRUE(info.fNeighbourInView[3]);
    EXPECT_EQ(info.fNeighbours[2], 0);
    EXPECT_EQ(info.fNeighbours[1], 0) << "no two-dimensional chains without the preference";
    TBrowserWindow_FillFocusMoveInfo(fWindow, &info, int32_t(b), 0, 150);
    EXPECT_EQ(info.fTarget, int32_t(b));
    EXPECT_FALSE(info.fInView) << "scrolled past";
    EXPECT_EQ(info.fNeighbours[3], int32_t(c));
    EXPECT_TRUE(info.fNeighbourInView[3]);
    fWindow->fFocusedPane = nullptr;
    TBrowserWindow_FillFocusMoveInfo(fWindow, &info, int32_t(b), 0, 0);
    EXPECT_EQ(info.fPane, nullptr);
    EXPECT_EQ(info.fNeighbours[3], 0);
}

// Without a target to start from, the first targets of the document-order
// chains in the pane are offered as the record's neighbours, when the
// preferences allow it and the page is not selecting images.
TEST_F(WindowFocusTest, TheFirstTargetsAreOfferedWithoutAFocus)
{
    const tova_pix a = Target(21, 0, 0), b = Target(22, 0, 20, 0, 10);
    Chain();
    struct Row {
        const char* name;
        int32_t focused, last;
        int32_t pref126, pref43;
        bool image_select;
        int32_t target;
        bool offered;
    };
    const Row rows[] = {
        {"from the focused target", int32_t(b), 0, 1, 1, false, int32_t(b), false},
        {"from the last focused one", 0, int32_t(b), 1, 1, false, int32_t(b), false},
        {"the first targets", 0, 0, 1, 1, false, 0, true},
        {"preference 126 off", 0, 0, 2, 1, false, 0, false},
        {"preference 43 off", 0, 0, 1, 0, false, 0, false},
        {"in image-select mode", 0, 0, 1, 1, true, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fRoot->fFocusedEventTarget = row.focused;
        fRoot->fLastFocusedEventTarget = row.last;
        fBrowser.fPref.fValue[126] = row.pref126;
        fBrowser.fPref.fValue[43] = row.pref43;
        fRoot->fPageLayout.fState = row.image_select ? TPAGELAYOUT_STATE_IMAGE_SELECT : 0u;
        TFocusMoveInfo info;
        EXPECT_EQ(TBrowser_FocusMoveInfoByLastFocusedTarget(&fBrowser, fWindow, &info, 0, 0) != 0,
                  row.target != 0 || row.offered);
        EXPECT_EQ(info.fTarget, row.target);
        if (row.offered) {
            EXPECT_EQ(info.fNeighbours[3], int32_t(a)) << "the one with a size";
            EXPECT_EQ(info.fNeighbourRects[3].fWidth, 20);
        }
    }
    fRoot->fPageLayout.fState = 0;
}

// The events of a change go in order: the input's change, the old
// target's blur, the new one's focus; the old target becomes the last
// focused. Focusing the target that has the focus sends nothing.
TEST_F(WindowFocusTest, AFocusChangeSendsChangeBlurAndFocus)
{
    const tova_pix a = Target(21, 0, 0), b = Target(22, 0, 20);
    Chain();
    EXPECT_EQ(TBrowserWindow_MoveFocusTo(fWindow, fRoot, int32_t(a), 0, 0, 0), 0);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"focus 21"}));
    gHeard.clear();
    EXPECT_EQ(TBrowserWindow_MoveFocusTo(fWindow, fRoot, int32_t(a), 0, 0, 0), 0);
    EXPECT_TRUE(gHeard.empty()) << "the focus stays";
    EXPECT_EQ(TBrowserWindow_MoveFocusTo(fWindow, fRoot, int32_t(b), 0, 0, 0), 0);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"blur 21", "focus 22"}));
    EXPECT_EQ(Focused(), int32_t(b));
    EXPECT_EQ(fRoot->fLastFocusedEventTarget, int32_t(a));
    EXPECT_EQ(fRoot->fPaneFlag & TOVA_PANE_PAINT_HOLD, 0u) << "the hold is let go";

    // A changed text input: its change event comes first, and the move says so.
    TDepotEventTarget t = TPageDepot_ReadEventTarget(fDepot, b);
    t.fEventTargetFlag |= 0x8;
    TPageDepot_WriteEventTarget(fDepot, b, &t);
    gInputs = {{22, TOVA_PAGEINPUT_TEXT}};
    gChanged = true;
    gHeard.clear();
    EXPECT_EQ(TBrowserWindow_MoveFocusTo(fWindow, fRoot, int32_t(a), 0, 0, 0), 1);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"change 22", "blur 22", "focus 21"}));
    // Staying on a text input asks nothing; a select list left in place is asked.
    gHeard.clear();
    ASSERT_EQ(TBrowserWindow_MoveFocusTo(fWindow, fRoot, int32_t(b), 0, 0, 0), 0);
    gHeard.clear();
    EXPECT_EQ(TBrowserWindow_MoveFocusTo(fWindow, fRoot, int32_t(b), 0, 0, 0), 0);
    EXPECT_TRUE(gHeard.empty());
    gInputs = {{22, TOVA_PAGEINPUT_SELECT}};
    EXPECT_EQ(TBrowserWindow_MoveFocusTo(fWindow, fRoot, int32_t(b), 0, 0, 0), 1);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"change 22"}));
}

// Activating: a changed input moved onto an input edits (or opens) it; onto
// another target the open flag sends a click.
TEST_F(WindowFocusTest, ActivatingEditsAnInputOrClicksATarget)
{
    const tova_pix a = Target(21, 0, 0), b = Target(22, 0, 20);
    Chain();
    TDepotEventTarget t = TPageDepot_ReadEventTarget(fDepot, a);
    t.fEventTargetFlag |= 0x8;
    TPageDepot_WriteEventTarget(fDepot, a, &t);
    gInputs = {{21, TOVA_PAGEINPUT_TEXT}};
    ASSERT_EQ(TBrowserWindow_MoveFocusTo(fWindow, fRoot, int32_t(a), 0, 0, 0), 0);
    gChanged = true;
    gHeard.clear();
    EXPECT_EQ(TBrowserWindow_MoveFocusTo(fWindow, fRoot, int32_t(b), 0, 0, TOVA_MOVEFOCUS_ACTIVATE | TOVA_MOVEFOCUS_OPEN),
              1);
    EXPECT_EQ(gHeard.back(), "click 22");
    gInputs = {{21, TOVA_PAGEINPUT_TEXT}, {22, TOVA_PAGEINPUT_TEXT}};
    t = TPageDepot_ReadEventTarget(fDepot, b);
    t.fEventTargetFlag |= 0x8;
    TPageDepot_WriteEventTarget(fDepot, b, &t);
    gHeard.clear();
    EXPECT_EQ(TBrowserWindow_MoveFocusTo(fWindow, fRoot, int32_t(a), 0, 0, TOVA_MOVEFOCUS_ACTIVATE), 1);
    EXPECT_EQ(gHeard.back(), "edit 21");
    EXPECT_EQ(TBrowserWindow_MoveFocusTo(nullptr, fRoot, int32_t(a), 0, 0, 0), 0);
}

// Focusing an input keeps a snapshot of it for the history, but not on a
// page of a type that is rebuilt for a fragment (a WML deck's cards).
TEST_F(WindowFocusTest, AFocusedInputIsSnapshottedUnlessThePageIsRebuilt)
{
    const tova_pix a = Target(21, 0, 0);
    Chain();
    gInputs = {{21, TOVA_PAGEINPUT_TEXT}};
    const struct {
        int32_t type;
        bool snapshot;
    } cases[] = {{TOVA_MIME_TEXT_HTML, true}, {TOVA_MIME_WML, false}};
    for (const auto& c : cases) {
        ASSERT_NE(fRoot->fContent, nullptr);
        TContent_StoreContentType(fRoot->fContent, c.type, tova_true);
        fRoot->fFocusedEventTarget = 0;
        gHeard.clear();
        (void)TBrowserWindow_MoveFocusTo(fWindow, fRoot, int32_t(a), 0, 0, 0);
        EXPECT_EQ(std::count(gHeard.begin(), gHeard.end(), "snapshot 21") == 1, c.snapshot) << c.type;
    }
}

// A move into another pane tells both documents; a pane outside the
// window's selected pane keeps its own focus only.
TEST_F(WindowFocusTest, PaneChangesAndTheSelectedPane)
{
    const tova_pix a = Target(21, 0, 0);
    Chain();
    TBrowserPane* frame = Child(fRoot);
    ASSERT_NE(frame, nullptr);
    Show(frame);
    frame->fPaneFlag |= TOVA_PANE_STARTED;
    ASSERT_EQ(TBrowserWindow_MoveFocusTo(fWindow, fRoot, int32_t(a), 0, 0, 0), 0);
    gHeard.clear();
    (void)TBrowserWindow_MoveFocusTo(fWindow, frame, 0, 0, 0, 0);
    EXPECT_EQ(fWindow->fFocusedPane, frame);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"blur 21", "blur doc", "focus doc"}));
    fWindow->fSelectedPane = frame;
    (void)TBrowserWindow_MoveFocusTo(fWindow, fRoot, int32_t(a), 0, 0, 0);
    EXPECT_EQ(Focused(), int32_t(a)) << "the pane's own focus moves";
    EXPECT_EQ(fWindow->fFocusedPane, frame) << "the window's does not";
    fWindow->fSelectedPane = nullptr;
}

// Without a handler: a target 200 pixels below the view is not reached by
// one step of 30 pixels: the view moves and the focus goes; without a
// further target each move scrolls 30 pixels and keeps the current one.
TEST_F(WindowFocusTest, WithoutAHandlerAMoveStepsThirtyPixels)
{
    const tova_pix a = Target(21, 0, 0), far = Target(22, 0, 300);
    Chain();
    ASSERT_EQ(TBrowserWindow_MoveFocusTo(fWindow, fRoot, int32_t(a), 0, 0, 0), 0);
    EXPECT_EQ(TBrowser_WindowMoveFocus(&fBrowser, fWindow, nullptr, TOVA_FOCUS_DOWN), 0);
    EXPECT_EQ(ScrollY(), 30);
    EXPECT_EQ(Focused(), 0);
    int32_t moves = 1;
    while (!Focused() && moves < 20) {
        (void)TBrowser_WindowMoveFocus(&fBrowser, fWindow, nullptr, TOVA_FOCUS_DOWN);
        ++moves;
    }
    EXPECT_EQ(Focused(), int32_t(far)) << "reached once it is in view";
    EXPECT_EQ(ScrollY(), 210) << "the first view it meets";
    const int32_t y = ScrollY();
    EXPECT_EQ(TBrowser_WindowMoveFocus(&fBrowser, fWindow, nullptr, TOVA_FOCUS_DOWN), int32_t(far));
    EXPECT_EQ(ScrollY(), y + 30) << "no further target: a plain step";
    EXPECT_EQ(TBrowser_WindowMoveFocus(&fBrowser, nullptr, nullptr, TOVA_FOCUS_DOWN), 0);
    fLinear.fMode = 7;
    EXPECT_EQ(TBrowser_WindowMoveFocus(&fBrowser, fWindow, &fLinear, TOVA_FOCUS_DOWN), int32_t(far))
        << "an unknown mode moves nothing";
    EXPECT_EQ(ScrollY(), y + 30);
}

// Mode 1: a target far below the view is approached in steps of 30 pixels
// with the focus kept, and focused once it comes into view.
TEST_F(WindowFocusTest, TheLinearModeStepsTowardsAFarTarget)
{
    ViewHeight(300);
    const tova_pix a = Target(21, 0, 0), far = Target(22, 0, 800);
    Chain();
    ASSERT_EQ(TBrowserWindow_MoveFocusTo(fWindow, fRoot, int32_t(a), 0, 0, 0), 0);
    EXPECT_EQ(TBrowser_WindowMoveFocus(&fBrowser, fWindow, &fLinear, TOVA_FOCUS_DOWN), int32_t(a));
    EXPECT_EQ(ScrollY(), 30);
    EXPECT_EQ(Focused(), int32_t(a)) << "the focus stays";
    int32_t moves = 1;
    while (Focused() != int32_t(far) && moves < 40) {
        (void)TBrowser_WindowMoveFocus(&fBrowser, fWindow, &fLinear, TOVA_FOCUS_DOWN);
        ++moves;
    }
    EXPECT_EQ(Focused(), int32_t(far));
    EXPECT_GE(ScrollY() + 300, 810) << "in view";
    EXPECT_LT(moves, 40);
    EXPECT_EQ(TBrowser_WindowMoveFocus(&fBrowser, fWindow, &fLinear, TOVA_FOCUS_UP), int32_t(far))
        << "the view steps back up first";
}

// Mode 1 with wrap: up at the top of the page jumps to its bottom and
// focuses the last target.
TEST_F(WindowFocusTest, TheLinearModeWrapsAtTheTop)
{
    const tova_pix a = Target(21, 0, 0);
    Target(22, 0, 500);
    const tova_pix last = Target(23, 0, 950);
    Chain();
    ASSERT_EQ(TBrowserWindow_MoveFocusTo(fWindow, fRoot, int32_t(a), 0, 0, 0), 0);
    fLinear.fFlags = TOVA_FOCUSHANDLER_WRAP;
    EXPECT_EQ(TBrowser_WindowMoveFocus(&fBrowser, fWindow, &fLinear, TOVA_FOCUS_UP), int32_t(last));
    EXPECT_EQ(ScrollY(), 900) << "the bottom of the page";
}

// Mode 2, right, on a row of three links: the next one on the row wins
// over a nearer one on the next row.
TEST_F(WindowFocusTest, TheGeometricModeKeepsToTheRow)
{
    const tova_pix a = Target(21, 0, 0), b = Target(22, 60, 0);
    Target(23, 120, 0);
    Target(24, 25, 30);  // nearer, but more below than beside
    Chain();
    ASSERT_EQ(TBrowserWindow_MoveFocusTo(fWindow, fRoot, int32_t(a), 0, 0, 0), 0);
    fLinear.fMode = 2;
    EXPECT_EQ(TBrowser_WindowMoveFocus(&fBrowser, fWindow, &fLinear, TOVA_FOCUS_RIGHT), int32_t(b));
}

// Mode 3 with flags 0x3: the next target comes wholly into view, its far
// edge at the view's edge.
TEST_F(WindowFocusTest, TheJumpModeBringsTheTargetInWhole)
{
    fSettings.fFocusChain = 0x4;
    fBrowser.fPref.fValue[126] = 0x4;
    const tova_pix a = Target(21, 0, 0), b = Target(22, 0, 400, 20, 30);
    Chain();
    ASSERT_EQ(TBrowserWindow_MoveFocusTo(fWindow, fRoot, int32_t(a), 0, 0, 0), 0);
    TFocusHandler jump;
    TFocusHandler_Initialize(&jump, &fBrowser);
    jump.fMode = 3;
    jump.fFlags = 0x3;
    EXPECT_EQ(TBrowser_WindowMoveFocus(&fBrowser, fWindow, &jump, TOVA_FOCUS_DOWN), int32_t(b));
    EXPECT_EQ(Focused(), int32_t(b));
    EXPECT_EQ(ScrollY(), 330) << "the target's bottom at the view's bottom";
    EXPECT_EQ(TBrowser_WindowMoveFocus(&fBrowser, fWindow, &jump, TOVA_FOCUS_DOWN), int32_t(a)) << "wrapped";
    EXPECT_EQ(ScrollY(), 0);
}

// Mode 4: a step first, then what came into view is focused; at the bottom
// edge without wrap mode 1 runs and mode 4 goes on from the unmoved view.
TEST_F(WindowFocusTest, TheScrollFirstModeStepsThenFocuses)
{
    const tova_pix a = Target(21, 0, 0), b = Target(22, 0, 150), c = Target(23, 0, 960);
    Chain();
    ASSERT_EQ(TBrowserWindow_MoveFocusTo(fWindow, fRoot, int32_t(a), 0, 0, 0), 0);
    TFocusHandler scroll;
    TFocusHandler_Initialize(&scroll, &fBrowser);
    scroll.fMode = 4;
    TFocusHandler_SetBasicScrollAmount(&scroll, 1, 90, TOVA_FOCUS_AMOUNT_PERCENT);
    EXPECT_EQ(TBrowser_WindowMoveFocus(&fBrowser, fWindow, &scroll, TOVA_FOCUS_DOWN), int32_t(b));
    EXPECT_EQ(ScrollY(), 90);
    fRoot->fPageLayout.fScrollY = 900;
    EXPECT_EQ(TBrowser_WindowMoveFocus(&fBrowser, fWindow, &scroll, TOVA_FOCUS_DOWN), int32_t(c));
    EXPECT_EQ(ScrollY(), 900);
    EXPECT_EQ(TBrowser_WindowMoveFocus(&fBrowser, fWindow, &scroll, TOVA_FOCUS_DOWN), int32_t(c))
        << "at the bottom the focus stays on what is in view";
}

// Every mode moves nothing without a focused pane.
TEST_F(WindowFocusTest, NoFocusedPaneNoMove)
{
    Target(21, 0, 0);
    Chain();
    fWindow->fFocusedPane = nullptr;
    for (int32_t mode = 0; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        fLinear.fMode = mode;
        EXPECT_EQ(TBrowser_WindowMoveFocus(&fBrowser, fWindow, &fLinear, TOVA_FOCUS_DOWN), 0);
        EXPECT_EQ(ScrollY(), 0);
    }
}

// A target leaving its page is blurred only when it has the focus; a
// focus taken from none keeps the last focused target as it was.
TEST_F(WindowFocusTest, BlurringAndTheLastFocusedTarget)
{
    const tova_pix a = Target(21, 0, 0), b = Target(22, 0, 20);
    Chain();
    fRoot->fLastFocusedEventTarget = int32_t(b);
    ASSERT_EQ(TBrowserWindow_MoveFocusTo(fWindow, fRoot, int32_t(a), 0, 0, 0), 0);
    EXPECT_EQ(fRoot->fLastFocusedEventTarget, int32_t(b));
    TBrowserWindow_BlurTarget(fWindow, fRoot, int32_t(b));
    EXPECT_EQ(Focused(), int32_t(a)) << "not the focused one";
    TBrowserWindow_BlurTarget(fWindow, fRoot, int32_t(a));
    EXPECT_EQ(Focused(), 0);
    EXPECT_EQ(fRoot->fLastFocusedEventTarget, int32_t(a));
}

// A frameset on the way up keeps which of its children holds the focus.
TEST_F(WindowFocusTest, FramesetsRecordTheFocusedChild)
{
    fRoot->fPaneFlag |= TOVA_PANE_FRAMESET;
    TBrowserPane* first = Child(fRoot);
    TBrowserPane* second = Child(fRoot);
    ASSERT_NE(second, nullptr);
    Show(second);
    (void)TBrowserWindow_MoveFocusTo(fWindow, second, 0, 0, 0, 0);
    EXPECT_EQ(fRoot->fFrameFocusIndex, 1);
    Show(first);
    (void)TBrowserWindow_MoveFocusTo(fWindow, first, 0, 0, 0, 0);
    EXPECT_EQ(fRoot->fFrameFocusIndex, 0);
}

// Mode 0 takes down for right and up for left, then moves as mode 1.
TEST_F(WindowFocusTest, ModeZeroMovesAlongTheRow)
{
    const tova_pix a = Target(21, 0, 0), b = Target(22, 60, 0);
    Chain();
    ASSERT_EQ(TBrowserWindow_MoveFocusTo(fWindow, fRoot, int32_t(a), 0, 0, 0), 0);
    EXPECT_EQ(TBrowser_WindowMoveFocus(&fBrowser, fWindow, &fLinear, TOVA_FOCUS_DOWN), int32_t(a))
        << "mode 1: nothing below";
    fLinear.fMode = 0;
    EXPECT_EQ(TBrowser_WindowMoveFocus(&fBrowser, fWindow, &fLinear, TOVA_FOCUS_DOWN), int32_t(b));
    fRoot->fPageLayout.fScrollY = 0;
    EXPECT_EQ(TBrowser_WindowMoveFocus(&fBrowser, fWindow, &fLinear, TOVA_FOCUS_UP), int32_t(a));
}

// Up and down take the target of the next row that lines up with the
// current one, not the row's first in the chain.
TEST_F(WindowFocusTest, UpAndDownTakeTheAlignedTargetOfTheNextRow)
{
    const tova_pix a = Target(21, 0, 0);
    Target(22, 150, 40);
    const tova_pix under = Target(23, 0, 40);
    Chain();
    ASSERT_EQ(TBrowserWindow_MoveFocusTo(fWindow, fRoot, int32_t(a), 0, 0, 0), 0);
    fLinear.fMode = 3;
    EXPECT_EQ(TBrowser_WindowMoveFocus(&fBrowser, fWindow, &fLinear, TOVA_FOCUS_DOWN), int32_t(under));
    EXPECT_EQ(TBrowser_WindowMoveFocus(&fBrowser, fWindow, &fLinear, TOVA_FOCUS_UP), int32_t(a));
}

// Without a focus the geometric mode takes the first target for the view.
TEST_F(WindowFocusTest, TheGeometricModeStartsAtTheFirstTargetInView)
{
    Target(21, 0, 300);
    const tova_pix shown = Target(22, 0, 50);
    Chain();
    fLinear.fMode = 2;
    EXPECT_EQ(TBrowser_WindowMoveFocus(&fBrowser, fWindow, &fLinear, TOVA_FOCUS_DOWN), int32_t(shown));
    EXPECT_EQ(Focused(), int32_t(shown));
}

// Mode 4 with the in-view flag drops a focus that scrolled out when
// nothing else came into view; without the flag it keeps it.
TEST_F(WindowFocusTest, TheScrollFirstModeDropsAFocusLeftBehind)
{
    const tova_pix a = Target(21, 0, 0);
    Target(22, 0, 900);
    Chain();
    TFocusHandler scroll;
    TFocusHandler_Initialize(&scroll, &fBrowser);
    scroll.fMode = 4;
    ASSERT_EQ(TBrowserWindow_MoveFocusTo(fWindow, fRoot, int32_t(a), 0, 0, 0), 0);
    EXPECT_EQ(TBrowser_WindowMoveFocus(&fBrowser, fWindow, &scroll, TOVA_FOCUS_DOWN), int32_t(a));
    EXPECT_EQ(ScrollY(), 50);
    EXPECT_EQ(Focused(), int32_t(a)) << "kept while out of view";
    fRoot->fPageLayout.fScrollY = 0;
    scroll.fFlags = TOVA_FOCUSHANDLER_IN_VIEW_ONLY;
    EXPECT_EQ(TBrowser_WindowMoveFocus(&fBrowser, fWindow, &scroll, TOVA_FOCUS_DOWN), 0);
    EXPECT_EQ(Focused(), 0);
    EXPECT_EQ(ScrollY(), 50);
}

// Mode 1 to the right runs along the row, then on to the next row.
TEST_F(WindowFocusTest, TheLinearModeGoesOnToTheNextRow)
{
    const tova_pix a = Target(21, 0, 0), b = Target(22, 100, 0), c = Target(23, 0, 50);
    Chain();
    ASSERT_EQ(TBrowserWindow_MoveFocusTo(fWindow, fRoot, int32_t(a), 0, 0, 0), 0);
    EXPECT_EQ(TBrowser_WindowMoveFocus(&fBrowser, fWindow, &fLinear, TOVA_FOCUS_RIGHT), int32_t(b));
    EXPECT_EQ(TBrowser_WindowMoveFocus(&fBrowser, fWindow, &fLinear, TOVA_FOCUS_RIGHT), int32_t(c));
    EXPECT_EQ(TBrowser_WindowMoveFocus(&fBrowser, fWindow, &fLinear, TOVA_FOCUS_LEFT), int32_t(b));
    EXPECT_EQ(ScrollY(), 0);
}

// Without a focus, a target starting right at the view's bottom is the
// first beyond it.
TEST_F(WindowFocusTest, AFirstTargetAtTheViewsBottomIsBeyondIt)
{
    const tova_pix edge = Target(21, 0, 100);
    Target(22, 0, 300);
    Chain();
    fLinear.fMode = 2;
    EXPECT_EQ(TBrowser_WindowMoveFocus(&fBrowser, fWindow, &fLinear, TOVA_FOCUS_DOWN), int32_t(edge));
    EXPECT_EQ(Focused(), int32_t(edge));
}

}  // namespace
