// The host's side of the front end: pointer capture through the router, the widget focus flag, the pointer's
// edge flags and its aim at the focused pane, arrow and page keys through focus navigation, and core steps inside a modal loop.
#include <gtest/gtest.h>

#include "application/win32/sk3atx/display/sk3atx_Display.h"
#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"
#include "application/win32/sk3atx/input/sk3atx_KeyInput.h"
#include "platform/loop/cursor.h"
#include "platform/loop/loop.h"
#include "sk3atx_host_test.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "generation.h"

#include <optional>
#include <vector>

namespace {

constexpr uint32_t kTickerTimer = 0x7A11;

class FrontEndGlueTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        ASSERT_TRUE(fStarted);
        glue_ = GetBrowserGlue();
        core_ = GetGlueBrowserWindow()->fCoreWindow;
        page_ = &core_->fRootPane;
        root_ = static_cast<CPane*>(TBrowserPane_HostPane(page_));
        ASSERT_NE(root_, nullptr);
    }
    void TearDown() override
    {
        plat::PointerCaptureRelease();
        PlateVP_SetWindowMode(glue_->fBrowser, core_, 0);
        TPageDepot_ForgetFocusState(page_);
        BrowserTest::TearDown();
    }
    CBrowserGlue* glue_ = nullptr;
    TBrowserWindow* core_ = nullptr;
    TBrowserPane* page_ = nullptr;
    CPane* root_ = nullptr;
};

TEST_F(FrontEndGlueTest, APressOfTheFirstButtonOnThePageTakesThePointerAndTheReleaseGivesItBack)
{
    TAWSEventListener_OnMouseDown(&root_->fListener, 5, 5, 1, 0, 1, nullptr);
    EXPECT_EQ(plat::PointerCaptureGet(), plat::kNoWindow);  // another button takes nothing
    TAWSEventListener_OnMouseDown(&root_->fListener, 5, 5, 0, 0, 1, nullptr);
    EXPECT_EQ(plat::PointerCaptureGet(), root_->fWindow);
    TAWSEventListener_OnMouseUp(&root_->fListener, 5, 5, 0, 0, 1, nullptr);
    EXPECT_EQ(plat::PointerCaptureGet(), plat::kNoWindow);
}

TEST_F(FrontEndGlueTest, TheWidgetFocusNoticeSetsTheFlagOfTheRootPanesHostWindow)
{
    CGlueWindow* window = GetGlueBrowserWindow();
    int widget = 0;
    Glue_PlateFocusNotify(glue_, page_, &widget);
    EXPECT_EQ(window->fWidgetFocused, 1);
    Glue_PlateFocusNotify(glue_, page_, nullptr);
    EXPECT_EQ(window->fWidgetFocused, 0);
    Glue_PlateFocusNotify(glue_, nullptr, &widget);  // no plate: nothing
    EXPECT_EQ(window->fWidgetFocused, 0);
}

TEST_F(FrontEndGlueTest, PointerMovesOfAShownPaneKeepThePointersEdgeFlags)
{
    PlateVP_SetWindowMode(glue_->fBrowser, core_, 1);
    ASSERT_TRUE(TBrowserPane_Flags(page_) & TOVA_PANE_SHOWN);
    page_->fScrollY = 10;
    page_->fScrollExtentY = 10000;
    uint32_t expected = 0;
    VirtualPointer_EdgeFlags(VirtualPointer_Get(glue_->fBrowser), core_, &expected);
    ASSERT_NE(expected & kGluePointer_EdgeMask, 0u);
    glue_->fPointer.fEdges = 0;
    Pointer_MoveProc(glue_->fBrowser, core_, 7, 9, 0, 1);
    EXPECT_EQ(glue_->fPointer.fEdges, expected & kGluePointer_EdgeMask);

    // A pane in one of the busy states keeps the flags it had.
    glue_->fPointer.fEdges = 0;
    TBrowserPane_ChangeFlags(page_, 0x20000, 0);
    Pointer_MoveProc(glue_->fBrowser, core_, 8, 9, 0, 1);
    EXPECT_EQ(glue_->fPointer.fEdges, 0u);
    TBrowserPane_ChangeFlags(page_, 0, 0x20000);
    page_->fScrollY = 0;
    page_->fScrollExtentY = 0;
}

TEST_F(FrontEndGlueTest, ThePointerGoesToTheCentreOfTheFocusedPanesOwnWindow)
{
    PlateVP_SetWindowMode(glue_->fBrowser, core_, 1);
    const THostRect rect{20, 10, 120, 70};
    CPane* frame = CPane_New(GetGlueBrowserWindow()->fPane, &rect, true, 1, 32);
    ASSERT_NE(frame, nullptr);
    TBrowserPane framePage{};
    framePage.fWindow = core_;
    TBrowserPane_AttachHostPane(glue_->fBrowser, &framePage, frame);
    TPLPlate_SetHostWindow(&framePage, GetGlueBrowserWindow());

    CBrowserGlue_PointerToFocus(glue_, core_, &framePage);
    const THostRect screen = HostWnd_ScreenRect(frame->fWindow);
    const THostRect client = HostWnd_ClientRect(frame->fWindow);
    EXPECT_EQ(glue_->fPointer.fScreenX, screen.fLeft + client.fLeft + (client.fRight - client.fLeft) / 2);
    EXPECT_EQ(glue_->fPointer.fScreenY, screen.fTop + client.fTop + (client.fBottom - client.fTop) / 2);

    TPLPlate_SetHostWindow(&framePage, nullptr);
    TBrowserPane_ForgetHostPane(&framePage, frame);
    CPane_Delete(frame);
}

TEST_F(FrontEndGlueTest, TheDownArrowMovesTheFocusToTheNextTargetBelow)
{
    TBrowserPane_SetPageGeometry(page_, 240, 100, 240, 1000);
    TPageFocusTarget targets[2]{};
    for (int i = 0; i < 2; ++i) {
        targets[i].fStateFlags = kPageFocusTarget_Participates;
        targets[i].fRect = TRect{0, 10 + 40 * i, 100, 20};
        targets[i].fAnchorX = 0;
        targets[i].fAnchorY = 30 + 40 * i;
        targets[i].fInputType = -1;
    }
    targets[0].fNeighbor[TOVA_EVT_NEXT] = &targets[1];
    targets[1].fNeighbor[TOVA_EVT_PREV] = &targets[0];
    TPageFocusState* state = TPageDepot_FocusState(page_);
    state->fHead[TOVA_EVT_NEXT] = &targets[0];
    state->fHead[TOVA_EVT_PREV] = &targets[1];
    state->fFocused = &targets[0];

    (void)CBrowserGlue_KeyDown(glue_, 40, 1, 0);
    EXPECT_EQ(TBrowserPane_FocusedTarget(page_), &targets[1]);
    (void)CBrowserGlue_KeyDown(glue_, 38, 1, 0);
    EXPECT_EQ(TBrowserPane_FocusedTarget(page_), &targets[0]);
}

TEST_F(FrontEndGlueTest, PageKeysTurnTheViewByNineTenthsWithinThePageAndFocusTheFirstTargetTheyBringIn)
{
    // A view of 100 on a page of 1000: a page step is 90, the last view starts at 900.
    TBrowserPane_SetPageGeometry(page_, 240, 100, 240, 1000);
    constexpr int kTargets = 3;
    const int32_t tops[kTargets] = {10, 150, 400};
    TPageFocusTarget targets[kTargets]{};
    for (int i = 0; i < kTargets; ++i) {
        targets[i].fStateFlags = kPageFocusTarget_Participates;
        targets[i].fRect = TRect{0, tops[i], 100, 20};
        targets[i].fAnchorX = 0;
        targets[i].fAnchorY = tops[i] + 20;
        targets[i].fInputType = -1;
        targets[i].fNeighbor[TOVA_EVT_NEXT] = i + 1 < kTargets ? &targets[i + 1] : nullptr;
        targets[i].fNeighbor[TOVA_EVT_PREV] = i > 0 ? &targets[i - 1] : nullptr;
    }
    TPageFocusState* state = TPageDepot_FocusState(page_);
    state->fHead[TOVA_EVT_NEXT] = &targets[0];
    state->fHead[TOVA_EVT_PREV] = &targets[kTargets - 1];
    state->fFocused = &targets[0];

    constexpr int32_t kPrior = 0x21, kNext = 0x22;
    struct Row {
        int32_t key;
        int32_t scrollY;
        int focused;  // index into targets
    };
    const Row rows[] = {
        {kNext, 90, 1},   // the first target left the view: the one the step brought in takes the focus
        {kNext, 180, 1},  // none in the new view: the view turns alone, the focus stays
        {kNext, 270, 1}, {kNext, 360, 2}, {kNext, 450, 2},
        {kNext, 540, 2}, {kNext, 630, 2}, {kNext, 720, 2}, {kNext, 810, 2},
        {kNext, 900, 2},  // the last step stops at the page's end
        {kNext, 900, 2},  // at the end no target lies below: nothing moves
        {kPrior, 810, 2}, {kPrior, 720, 2},
        {kPrior, 630, 2}, {kPrior, 540, 2}, {kPrior, 450, 2},
        {kPrior, 360, 2},  // the focused target is still in view: it keeps the focus
        {kPrior, 270, 2}, {kPrior, 180, 2},
        {kPrior, 90, 1}, {kPrior, 0, 0},
    };
    int step = 0;
    for (const Row& row : rows) {
        EXPECT_EQ(CBrowserGlue_KeyDown(glue_, row.key, 1, 0), kGlueKey_NoScroll) << step;
        TRect view{};
        TBrowserPane_PageView(page_, &view);
        EXPECT_EQ(view.fY, row.scrollY) << "step " << step;
        EXPECT_EQ(TBrowserPane_FocusedTarget(page_), &targets[row.focused]) << "step " << step;
        ++step;
    }
}

TEST_F(FrontEndGlueTest, CoreStepsGoOnInsideAModalLoopOfACommandHandler)
{
    static bool stepped;
    static bool waited;
    static bool limited;
    // The post-progress procedure stands for a command handler that shows a
    // modal dialog, with limited processing as the host does, and without:
    // the core's safe steps go on inside the dialog's loop, but the window's
    // load waits for the normal steps after it, so no page changes under
    // the handler.
    for (const bool mode : {true, false}) {
        SCOPED_TRACE(mode ? "limited processing" : "normal processing");
        stepped = waited = false;
        limited = mode;
        (void)TBrowserMain_SetPostProgressProc(&glue_->fMain, [](TBrowserMain* main) {
            (void)TBrowserMain_SetPostProgressProc(main, nullptr);
            TBrowserWindow* core = GetGlueBrowserWindow()->fCoreWindow;
            EXPECT_EQ(TBrowserPane_LoadBlank(&core->fRootPane, tova_handle_nil, 0), 1);
            if (limited)
                TBrowserMain_SwitchToLimitedProcess(main);
            (void)TBrowserMain_WakeUp(main);
            // A timer of the test's own keeps messages coming, so that a
            // dialog whose core steps stopped still ends after two seconds.
            const THostWindow ticker = GetGlueBrowserWindow()->fPane;
            (void)HostWnd_SetTimer(ticker, kTickerTimer, 50);
            const uint32_t start = HostWnd_TickCount();
            const int32_t steps = core->fBrowser->fStepCount;
            plat::ModalLoop modal;
            (void)modal.run([&] { return core->fBrowser->fStepCount > steps || HostWnd_TickCount() - start > 2000; });
            HostWnd_KillTimer(ticker, kTickerTimer);
            stepped = core->fBrowser->fStepCount > steps;
            waited = TBrowserPane_NextContent(&core->fRootPane) != nullptr;
            TBrowserMain_SwitchToNormalProcess(main);
            (void)TBrowserMain_WakeUp(main);
            return kBrowserMain_IdleDelay;
        });
        ASSERT_TRUE(TBrowserMain_WakeUp(&glue_->fMain));
        BrowserTest_RunUntilIdle();
        EXPECT_TRUE(stepped) << "the safe step ran inside the dialog";
        EXPECT_TRUE(waited) << "the load waited for the dialog's end";
        EXPECT_EQ(TBrowserPane_NextContent(&GetGlueBrowserWindow()->fCoreWindow->fRootPane), nullptr)
            << "the normal steps took the load up";
    }
}

// A core window that ends before the host pane it showed in lets the pane go:
// the pane's events find no core pane, not the window's record that is gone.
TEST_F(FrontEndGlueTest, AHostPaneWhoseCoreWindowEndedNoLongerReachesItsRootPane)
{
    TBrowserWindow* other = TBrowser_WindowNewWithInherit(glue_->fBrowser, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    const THostRect rect{0, 0, 60, 40};
    CPane* host = CPane_New(GetGlueBrowserWindow()->fPane, &rect, true, 1, 32);
    ASSERT_NE(host, nullptr);
    TBrowserPane_AttachHostPane(glue_->fBrowser, &other->fRootPane, host);
    EXPECT_EQ(host->fPageWindow, &other->fRootPane);
    TBrowser_WindowDelete(glue_->fBrowser, other);
    EXPECT_EQ(host->fPageWindow, nullptr);
    CPane_Delete(host);
}

// The handsets without a widget toolkit hand the pointer straight to the
// pane: a press, a drag while the pane holds the pointer, the release, and a
// move after it; the host makes no click, nothing goes through the router.
struct PaneMouse {
    int32_t type;
    int32_t x, y;
    int32_t modifiers;
};
std::vector<PaneMouse> gPaneMice;

int32_t RecordPaneMouse(void*, TPageEventBag*, TPageEvent* event, uintptr_t, uintptr_t)
{
    gPaneMice.push_back({event->fType, event->fX, event->fY, event->fModifiers});
    return 0;
}

TEST_F(FrontEndGlueTest, TheOlderHostsPointerGoesStraightToThePane)
{
    TKernelGeneration generation = Kernel_Generation();
    generation.fHostInputDirect = true;
    const TKernelGenerationStandIn standIn(generation);
    void* savedUser = nullptr;
    const TPageEventHookProc saved = TBrowser_PageEventHook(glue_->fBrowser, &savedUser);
    TBrowser_SetPageEventHook(glue_->fBrowser, RecordPaneMouse, nullptr);
    gPaneMice.clear();
    const auto at = [](int32_t x, int32_t y) { return static_cast<intptr_t>((x & 0xFFFF) | (y & 0xFFFF) << 16); };
    (void)CPane_WindowProc(root_->fWindow, plat::msg::LButtonDown, kMK_LButton, at(5, 6));
    EXPECT_EQ(plat::PointerCaptureGet(), root_->fWindow) << "the pane holds the pointer";
    (void)CPane_WindowProc(root_->fWindow, plat::msg::MouseMove, kMK_LButton, at(7, 8));
    (void)CPane_WindowProc(root_->fWindow, plat::msg::LButtonUp, 0, at(7, 8));
    EXPECT_EQ(plat::PointerCaptureGet(), plat::kNoWindow);
    (void)CPane_WindowProc(root_->fWindow, plat::msg::MouseMove, 0, at(9, 10));
    TBrowser_SetPageEventHook(glue_->fBrowser, saved, savedUser);
    ASSERT_EQ(gPaneMice.size(), 4u) << "no click of the host's";
    EXPECT_EQ(gPaneMice[0].type, TOVA_PAGEEVENT_TYPEID_MOUSEDOWN);
    EXPECT_EQ(gPaneMice[0].x, 5);
    EXPECT_EQ(gPaneMice[0].y, 6);
    EXPECT_EQ(gPaneMice[1].type, TOVA_PAGEEVENT_TYPEID_MOUSEMOVE);
    EXPECT_NE(gPaneMice[1].modifiers & 0x10, 0) << "a move while held is a drag";
    EXPECT_EQ(gPaneMice[2].type, TOVA_PAGEEVENT_TYPEID_MOUSEUP);
    EXPECT_EQ(gPaneMice[3].type, TOVA_PAGEEVENT_TYPEID_MOUSEMOVE);
    EXPECT_EQ(gPaneMice[3].modifiers & 0x10, 0);
    EXPECT_EQ(gPaneMice[3].x, 9);
}

}  // namespace
