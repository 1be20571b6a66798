// The pane page layout: scroll-bar modes, scrolling, fixed layers, fragments, steps and resizing.
#include <memory>

#include "tova/libwww/layout/tests/editor_format_support.h"

namespace {

struct DisplayLog {
    int fShown = 0, fHidden = 0, fRedraws = 0, fCopies = 0, fInvalidated = 0;
};

class PageLayoutTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        fDisplay = {[](void* u, uint32_t, tova_bool show) { ++(show ? Log(u).fShown : Log(u).fHidden); },
                    [](void*, uint32_t, int32_t, int32_t, int32_t) {},
                    [](void* u, int32_t, int32_t) -> tova_bool {
                        ++Log(u).fCopies;
                        return tova_true;
                    },
                    [](void* u, const TRect*) { ++Log(u).fInvalidated; }, [](void* u) { ++Log(u).fRedraws; }, &fLog, 10,
                    10};
        fLayout.fDisplay = &fDisplay;
        fLayout.fFlags = TOVA_LAYOUT_STARTED;
        TPageLayout_SetHostSize(&fLayout, 210, 110);
        fLayout.fCanvasWidth = 500;
        fLayout.fCanvasHeight = 1000;
    }
    static DisplayLog& Log(void* user) { return *static_cast<DisplayLog*>(user); }

    DisplayLog fLog;
    TPageLayoutDisplay fDisplay{};
    TPageLayout fLayout{};
};

// A pane wider than its window's root pane, an inline frame wider than the
// screen say, formats its page for the root pane's width; a narrower one
// and the root pane itself format for their own.
TEST(PageLayoutFormatWidthTest, APaneFormatsNoWiderThanItsWindowsRootPane)
{
    auto window = std::make_unique<TBrowserWindow>();
    TPageLayout root_layout{};
    window->fRootPane.fWindow = window.get();
    window->fRootPane.fPage.fPageLayout = &root_layout;
    root_layout.fEditor.fPane = &window->fRootPane;
    TPageLayout_SetHostSize(&root_layout, 240, 300);
    EXPECT_EQ(root_layout.fFormatWidth, 240);
    TBrowserPane frame{};
    frame.fWindow = window.get();
    TPageLayout layout{};
    frame.fPage.fPageLayout = &layout;
    layout.fEditor.fPane = &frame;
    const struct {
        int32_t fWidth, fFormat;
    } rows[] = {{300, 240}, {180, 180}};
    for (const auto& r : rows) {
        TPageLayout_SetHostSize(&layout, r.fWidth, 100);
        EXPECT_EQ(layout.fFormatWidth, r.fFormat) << r.fWidth;
    }
    TPageLayout_SetHostSize(&root_layout, 400, 300);
    EXPECT_EQ(root_layout.fFormatWidth, 400);
    // A pane of no window yet has only its own width.
    frame.fWindow = nullptr;
    TPageLayout_SetHostSize(&layout, 500, 100);
    EXPECT_EQ(layout.fFormatWidth, 500);
}

TEST_F(PageLayoutTest, ScrollBarModesAlwaysAndNever)
{
    EXPECT_EQ(fLayout.fViewWidth, 200);  // room kept for a vertical bar
    fLayout.fCanvasWidth = 100;
    fLayout.fCanvasHeight = 50;  // fits the view
    TPageLayout_SetScrolling(&fLayout, TOVA_STYLE_ENUM_SCROLL);  // always
    TPageLayout_UpdateScrollbarsV(&fLayout, tova_true);
    EXPECT_EQ(fLayout.fFlags & (TOVA_LAYOUT_VBAR_SHOWN | TOVA_LAYOUT_HBAR_SHOWN),
              uint32_t(TOVA_LAYOUT_VBAR_SHOWN | TOVA_LAYOUT_HBAR_SHOWN));
    fLayout.fCanvasHeight = 5000;
    TPageLayout_SetScrolling(&fLayout, TOVA_STYLE_ENUM_HIDDEN);  // never
    TPageLayout_UpdateScrollbarsV(&fLayout, tova_false);
    EXPECT_EQ(fLayout.fFlags & (TOVA_LAYOUT_VBAR_SHOWN | TOVA_LAYOUT_HBAR_SHOWN), 0u);
    // Automatic: shown when needed, hidden only when hiding is allowed.
    TPageLayout_SetScrolling(&fLayout, TOVA_STYLE_ENUM_AUTO);
    TPageLayout_UpdateScrollbarsV(&fLayout, tova_false);
    EXPECT_TRUE(fLayout.fFlags & TOVA_LAYOUT_VBAR_SHOWN);
    EXPECT_FALSE(fLayout.fFlags & TOVA_LAYOUT_HBAR_SHOWN);
    fLayout.fCanvasHeight = 10;
    TPageLayout_UpdateScrollbarsV(&fLayout, tova_false);
    EXPECT_TRUE(fLayout.fFlags & TOVA_LAYOUT_VBAR_SHOWN);
    TPageLayout_UpdateScrollbarsV(&fLayout, tova_true);
    EXPECT_FALSE(fLayout.fFlags & TOVA_LAYOUT_VBAR_SHOWN);
}

// A move of the pane's own scroll words is taken by its started layout at
// once, its bars following; leaving the page hides the bars it shows.
TEST_F(PageLayoutTest, ThePanesOwnMoveIsTakenWithItsBarsAndTheBarsGoWithThePage)
{
    TBrowserPane pane{};
    pane.fScrollY = 300;
    const struct {
        const char* name;
        TBrowserPane* pane;
        uint32_t flags;
        int32_t scroll;
        bool shown;
    } rows[] = {
        {"a started layout", &pane, TOVA_LAYOUT_STARTED, 300, true},
        {"one not started", &pane, 0, 0, false},
        {"one of no pane", nullptr, TOVA_LAYOUT_STARTED, 0, false},
    };
    for (const auto& row : rows) {
        fLog = {};
        fLayout.fScrollY = 0;
        fLayout.fFlags = row.flags;
        fLayout.fEditor.fPane = row.pane;
        TPageLayout_FollowPaneScroll(&fLayout);
        EXPECT_EQ(fLayout.fScrollY, row.scroll) << row.name;
        EXPECT_EQ(fLog.fShown > 0, row.shown) << row.name;
    }
    fLayout.fEditor.fPane = nullptr;
    fLayout.fFlags = TOVA_LAYOUT_STARTED | TOVA_LAYOUT_VBAR_SHOWN;
    fLog = {};
    TPageLayout_HideScrollBars(&fLayout);
    TPageLayout_HideScrollBars(&fLayout);
    EXPECT_EQ(fLog.fHidden, 1) << "only a bar that shows is hidden";
    EXPECT_FALSE(fLayout.fFlags & (TOVA_LAYOUT_VBAR_SHOWN | TOVA_LAYOUT_HBAR_SHOWN));
}

TEST_F(PageLayoutTest, AHugeScrollStopsAtTheCanvasEnd)
{
    EXPECT_EQ(TPageLayout_ScrollBy(&fLayout, INT_MAX, INT_MAX, tova_false), 1);
    EXPECT_EQ(fLayout.fScrollX, 500 - fLayout.fViewWidth);
    EXPECT_EQ(fLayout.fScrollY, 1000 - fLayout.fViewHeight);
    EXPECT_EQ(TPageLayout_ScrollBy(&fLayout, INT_MAX, 1, tova_false), 0);  // already there
    EXPECT_EQ(TPageLayout_ScrollBy(&fLayout, INT_MIN, INT_MIN, tova_false), 1);
    EXPECT_EQ(fLayout.fScrollX, 0);
    EXPECT_EQ(fLayout.fScrollY, 0);
}

// A script may ask for any place: one far before the view is the start.
TEST_F(PageLayoutTest, AScrollToAPlaceFarBeforeTheViewStopsAtTheStart)
{
    ASSERT_EQ(TPageLayout_ScrollTo(&fLayout, 50, 300, tova_false), 1);
    EXPECT_EQ(TPageLayout_ScrollTo(&fLayout, INT_MIN, INT_MIN, tova_false), 1);
    EXPECT_EQ(fLayout.fScrollX, 0);
    EXPECT_EQ(fLayout.fScrollY, 0);
}

TEST_F(PageLayoutTest, AFixedLayerForcesFullRedraws)
{
    EXPECT_EQ(TPageLayout_ScrollBy(&fLayout, 0, 20, tova_true), 1);
    EXPECT_EQ(fLog.fCopies, 1);
    EXPECT_EQ(fLog.fRedraws, 0);
    EXPECT_EQ(fLog.fInvalidated, 1);  // only the uncovered strip
    fLayout.fFixedPosLayers = 1;
    EXPECT_EQ(TPageLayout_ScrollBy(&fLayout, 0, 20, tova_true), 1);
    EXPECT_EQ(fLog.fCopies, 1);
    EXPECT_EQ(fLog.fRedraws, 1);
}

TEST_F(PageLayoutTest, AMissingFragmentScrollsToTheTop)
{
    fLayout.fScrollY = 300;
    EXPECT_EQ(TPageLayout_ScrollToElement(&fLayout, tova_pix_nil, tova_false), 0);  // not formatted yet: pending
    EXPECT_TRUE(fLayout.fFlags & TOVA_LAYOUT_POSITION_PENDING);
    fLayout.fEditor.fEditorFlag |= TOVA_EDITOR_FORMATAPPENDEDDONE;
    EXPECT_EQ(TPageLayout_ScrollToElement(&fLayout, tova_pix_nil, tova_false), 1);
    EXPECT_EQ(fLayout.fScrollY, 0);
    EXPECT_FALSE(fLayout.fFlags & TOVA_LAYOUT_POSITION_PENDING);
}

TEST_F(PageLayoutTest, AStepFormatsUntilThePageIsDone)
{
    fLayout.fFlags &= ~TOVA_LAYOUT_STARTED;
    EXPECT_EQ(TPageLayout_Step(&fLayout), 1);
    fLayout.fFlags |= TOVA_LAYOUT_STARTED;
    EXPECT_EQ(TPageLayout_Step(&fLayout), 0);  // content still arrives
    EXPECT_TRUE(fLayout.fFlags & TOVA_LAYOUT_FORMAT_PENDING);
    fLayout.fEditor.fEditorFlag |= TOVA_EDITOR_PAGEFINISHED;
    EXPECT_EQ(TPageLayout_Step(&fLayout), 1);
    EXPECT_FALSE(fLayout.fFlags & TOVA_LAYOUT_FORMAT_PENDING);
}

// A step holds the layout's pages while it formats: once it is over the
// bag is without a hold again, or under the caller's own.
TEST_F(PageLayoutTest, AStepLeavesNoHoldOfTheLayoutsPagesBehind)
{
    (void)TPageLayout_Step(&fLayout);
    EXPECT_EQ(fLayout.fEditor.fTree.fBag.fHold, nullptr);
    const TTreeHold outer(&fLayout.fEditor.fTree);
    (void)TPageLayout_Step(&fLayout);
    EXPECT_EQ(fLayout.fEditor.fTree.fBag.fHold, &outer.fHold);
}

TEST_F(PageLayoutTest, ANoOpResizeKeepsTheFormatting)
{
    EXPECT_EQ(TPageLayout_Resize(&fLayout, 210, 110), 0);
    EXPECT_FALSE(fLayout.fFlags & TOVA_LAYOUT_FORMAT_PENDING);
    EXPECT_EQ(fLog.fShown, 0) << "with nothing formatted the bars wait for the page";
    TPageLayout_UpdateScrollbarsV(&fLayout, tova_true);
    EXPECT_EQ(TPageLayout_Resize(&fLayout, 300, 110), 1);
    EXPECT_TRUE(fLayout.fFlags & TOVA_LAYOUT_FORMAT_PENDING);
    EXPECT_EQ(fLayout.fViewWidth, 300);  // the shown bars' room went back to the host, and room is kept again
}

// The bars a format showed go with a resize in automatic mode, and the
// host has their room again: the same host keeps the formatting.
TEST_F(PageLayoutTest, AResizeInAutomaticModeHidesTheBarsUntilThePageIsFormattedAgain)
{
    TPageLayout_UpdateScrollbarsV(&fLayout, tova_true);
    ASSERT_EQ(fLayout.fFlags & (TOVA_LAYOUT_VBAR_SHOWN | TOVA_LAYOUT_HBAR_SHOWN),
              uint32_t(TOVA_LAYOUT_VBAR_SHOWN | TOVA_LAYOUT_HBAR_SHOWN));
    EXPECT_EQ(TPageLayout_Resize(&fLayout, 200, 100), 0);
    EXPECT_EQ(fLayout.fFlags & (TOVA_LAYOUT_VBAR_SHOWN | TOVA_LAYOUT_HBAR_SHOWN), 0u);
    EXPECT_GE(fLog.fHidden, 1);
    EXPECT_EQ(fLayout.fViewWidth, 200);
    EXPECT_EQ(fLayout.fViewHeight, 100);
    // Always: they stay.
    TPageLayout_SetScrolling(&fLayout, TOVA_STYLE_ENUM_SCROLL);
    const int hidden = fLog.fHidden;
    (void)TPageLayout_Resize(&fLayout, 200, 100);
    EXPECT_EQ(fLayout.fFlags & (TOVA_LAYOUT_VBAR_SHOWN | TOVA_LAYOUT_HBAR_SHOWN),
              uint32_t(TOVA_LAYOUT_VBAR_SHOWN | TOVA_LAYOUT_HBAR_SHOWN));
    EXPECT_EQ(fLog.fHidden, hidden);
}

// A part of a multi-part content tells the class once it is formatted.
TEST_F(PageLayoutTest, TheClassHearsOnceWhenAPartIsFormatted)
{
    static int told = 0;
    told = 0;
    const TPageLayoutClass klass{0, [](TPageLayout*) { ++told; }};
    fLayout.fClass = &klass;
    fLayout.fFlags |= TOVA_LAYOUT_PART_PENDING;
    EXPECT_EQ(TPageLayout_Step(&fLayout), 0);  // content still arrives
    EXPECT_EQ(told, 0);
    fLayout.fEditor.fEditorFlag |= TOVA_EDITOR_PAGEFINISHED;
    EXPECT_EQ(TPageLayout_Step(&fLayout), 1);
    EXPECT_EQ(TPageLayout_Step(&fLayout), 1);
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(fLayout.fFlags & TOVA_LAYOUT_PART_PENDING);
    fLayout.fClass = nullptr;
}

// A kept place deeper than the canvas waits until the canvas can show it
// or the page is formatted.
TEST_F(PageLayoutTest, APendingPositionDeeperThanTheCanvasWaitsForIt)
{
    const struct {
        const char* name;
        int32_t y;
        bool formatted;
        int32_t reached;  // 0: it waits
    } cases[] = {
        {"at the canvas end", 900, false, 900},
        {"past the canvas end", 950, false, 0},
        {"past the end of a formatted page", 950, true, 900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fLayout.fScrollY = 0;
        fLayout.fCanvasHeight = 1000;
        fLayout.fEditor.fEditorFlag = c.formatted ? uint32_t(TOVA_EDITOR_FORMATAPPENDEDDONE) : 0u;
        TPageLayout_SetPendingPosition(&fLayout, -1, c.y, -1);
        (void)TPageLayout_KeepPosition(&fLayout, tova_false);
        EXPECT_EQ(fLayout.fScrollY, c.reached);
        fLayout.fCanvasHeight = 1100;
        (void)TPageLayout_KeepPosition(&fLayout, tova_false);
        EXPECT_EQ(fLayout.fScrollY, c.reached ? c.reached : c.y) << "taken once the canvas grew";
    }
}

}  // namespace

namespace {

// Bars are stale when any shown one is no longer needed, or shown where
// its mode shows none: a needed vertical bar does not hide a horizontal
// one the page no longer needs.
TEST_F(PageLayoutTest, ABarIsStaleWhenAnyShownOneIsNoLongerNeeded)
{
    constexpr uint32_t kV = TOVA_LAYOUT_VBAR_SHOWN, kH = TOVA_LAYOUT_HBAR_SHOWN;
    struct Row {
        uint32_t fOverride, fShown;
        int32_t fCanvasWidth, fCanvasHeight;
        bool fStale;
    } rows[] = {
        {0x08, kV | kH, 500, 1000, false}, {0x08, kV | kH, 100, 1000, true}, {0x08, kV | kH, 500, 50, true},
        {0x08, kH, 500, 1000, false},      {0x08, kV, 100, 1000, false},     {0x10, kV | kH, 10, 10, false},
        {0x18, kV, 10, 1000, true},        {0x18, kH, 500, 10, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.fOverride << " " << r.fShown << " " << r.fCanvasWidth << "x"
                                        << r.fCanvasHeight);
        fLayout.fFlags = TOVA_LAYOUT_STARTED | r.fOverride | r.fShown;
        fLayout.fCanvasWidth = r.fCanvasWidth;
        fLayout.fCanvasHeight = r.fCanvasHeight;
        EXPECT_EQ(TPageLayout_ScrollbarsStale(&fLayout) != 0, r.fStale);
    }
}

}  // namespace
