// The page layout view: metrics and scroll bars, clamped scrolling by blit
// or redraw, scrolling into view, pending positions and fragments.
#include "tova/libwww/layout/tova_layout.h"

#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tests/browser_display_test_support.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_depot_neighbours.h"
#include "tova/libwww/browser/tova_page_depot_event.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_layout_neighbours.h"

#include <climits>
#include <cstring>
#include <memory>
#include <string>

using namespace tova2;

namespace {

class PageLayoutTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        fPane = std::make_unique<TBrowserPane>();
        std::memset(static_cast<void*>(fPane.get()), 0, sizeof(TBrowserPane));
        // The pane draws through a host display that keeps what it was asked.
        browser_display_test::gHostCalls.clear();
        fWindow.fAWSDisplay = &browser_display_test::kHostDisplay;
        fPane->fWindow = &fWindow;
        Host(250, 330, 10, 10);
        TPageLayout_Setup(&L(), &fOwner, fPane.get());
        ASSERT_TRUE(TPageLayout_Start(&L()));
        TPageDepot_StandInSetNamedItem(nullptr, nullptr);
    }
    void TearDown() override
    {
        TPageLayout_Teardown(&L());
        fPane->fContent = nullptr;
        TContent_Release(fContent);
        Tova2MemoryTest::TearDown();
    }
    TPageLayout& L() { return fPane->fPageLayout; }
    // The rectangle the host was last asked to invalidate.
    static TRect Invalidated()
    {
        TRect last{};
        for (const auto& call : browser_display_test::gHostCalls)
            if (call.fName == "invalidate")
                last = call.fRect;
        return last;
    }
    TPaneDisplayState& D() { return fPane->fDisplay; }
    void Host(int32_t width, int32_t height, int32_t vbar, int32_t hbar)
    {
        D().fVisibleWidth = width;
        D().fVisibleHeight = height;
        D().fBarSize[0] = vbar;
        D().fBarSize[1] = hbar;
    }
    // A page of the extent whose bars are settled, scrolled to the top.
    void Page(int32_t width, int32_t height)
    {
        L().fDocWidth = width;
        L().fDocHeight = height;
        TPageLayout_UpdateScrollBars(&L());
    }
    void HideAll()
    {
        L().fFlag &= ~uint32_t(TOVA_LAYOUT_VBAR | TOVA_LAYOUT_HBAR);
        D().fBarShown[0] = D().fBarShown[1] = 0;
    }
    void Fragment(const char* text)
    {
        TContent_Release(fContent);
        fContent = TContent_New();
        ASSERT_NE(fContent, nullptr);
        const std::string fragment = std::string("#") + text;
        ASSERT_TRUE(TContent_StoreFragmentSS(fContent, fragment.data(), int32_t(fragment.size()), tova2::TOVA_CHARSET_UTF_8));
        fPane->fContent = fContent;
    }
    tova_pix Append(tova_pix parent, uint32_t type, int32_t y)
    {
        TPageEditor* e = &L().fEditor;
        tova_pix pix = tova_pix_nil;
        switch (type) {
        case TOVA_EDITOR_TYPEID_BLOCK:
            pix = TPageEditor_AppendBlock(e, parent, tova_pix_nil, 0x10);
            break;
        case TOVA_EDITOR_TYPEID_TABLE:
            pix = TPageEditor_AppendTable(e, parent, tova_pix_nil);
            break;
        case TOVA_EDITOR_TYPEID_TBODY:
            pix = TPageEditor_AppendTBody(e, parent, tova_pix_nil);
            break;
        case TOVA_EDITOR_TYPEID_TROW:
            pix = TPageEditor_AppendRow(e, parent, tova_pix_nil);
            break;
        default:
            pix = TPageEditor_AppendCell(e, parent, tova_pix_nil);
            break;
        }
        auto* header = static_cast<TEditorItemHeader*>(TTree_LockItem(&e->fTree, pix));
        if (type == TOVA_EDITOR_TYPEID_BLOCK)
            reinterpret_cast<TEditorBlockItem*>(header)->fY = y;
        else if (type == TOVA_EDITOR_TYPEID_TABLE)
            reinterpret_cast<TEditorTableItem*>(header)->fY = y;
        else if (type == TOVA_EDITOR_TYPEID_TCELL)
            reinterpret_cast<TEditorCellItem*>(header)->fY = y;
        TTree_UnlockItem(&e->fTree, pix);
        return pix;
    }

    uint32_t fOwner = 0;
    TBrowserWindow fWindow{};
    std::unique_ptr<TBrowserPane> fPane;
    TContent* fContent = nullptr;
};

TEST_F(PageLayoutTest, MetricsLeaveRoomForTheBarsOnlyInAutoMode)
{
    EXPECT_EQ(L().fViewWidth, 240);
    EXPECT_EQ(L().fViewHeight, 320);
    EXPECT_EQ(TPageLayout_VisibleWidth(&L()), 250) << "no bar shown yet";
    struct Case {
        int32_t mode, override_, width, height;
    } cases[] = {
        {TOVA_LAYOUT_SCROLL_YES, 0, 250, 330},
        {TOVA_LAYOUT_SCROLL_NO, 0, 250, 330},
        {TOVA_LAYOUT_SCROLL_YES, 1, 240, 320},  // the body's attribute says auto
        {TOVA_LAYOUT_SCROLL_AUTO, 3, 250, 330},
    };
    for (const Case& c : cases) {
        TPageLayout_SetFrameMargins(&L(), 0, 0, c.mode);
        TPageLayout_SetScrollOverride(&L(), c.override_);
        TPageLayout_UpdateMetrics(&L());
        EXPECT_EQ(L().fViewWidth, c.width) << c.mode << "/" << c.override_;
        EXPECT_EQ(L().fCanvasHeight, c.height) << c.mode << "/" << c.override_;
    }
    D().fFixedCanvas = 1;
    D().fCanvasSize[0] = 480;
    D().fCanvasSize[1] = 4;
    TPageLayout_UpdateMetrics(&L());
    EXPECT_EQ(L().fCanvasWidth, 480);
    EXPECT_EQ(L().fCanvasHeight, 4);
    EXPECT_EQ(L().fViewWidth, 250);
}

TEST_F(PageLayoutTest, AnAutoBarShrinksTheOtherAxisWhichIsCheckedAgain)
{
    struct Case {
        int32_t width, height;
        bool vertical, horizontal;
    } cases[] = {
        {245, 1000, true, true},   // the vertical bar leaves 240 of 245
        {240, 1000, true, false},  // exactly fits beside the bar
        {245, 300, false, false},
        {1000, 325, true, true},  // the horizontal bar leaves 320 of 325
    };
    for (const Case& c : cases) {
        // As the refresh after formatting runs them: vertical first, then
        // horizontal first.
        HideAll();
        L().fDocWidth = c.width;
        L().fDocHeight = c.height;
        TPageLayout_UpdateScrollBars(&L());
        TPageLayout_UpdateScrollBarsH(&L());
        EXPECT_EQ((L().fFlag & TOVA_LAYOUT_VBAR) != 0, c.vertical) << c.width << "x" << c.height;
        EXPECT_EQ((L().fFlag & TOVA_LAYOUT_HBAR) != 0, c.horizontal) << c.width << "x" << c.height;
        EXPECT_EQ(D().fBarShown[0] != 0, c.vertical);
        EXPECT_EQ(D().fBarShown[1] != 0, c.horizontal);
    }
    // One pass re-checks the axis the other bar shrank.
    HideAll();
    L().fDocWidth = 245;
    L().fDocHeight = 1000;
    TPageLayout_UpdateScrollBars(&L());
    EXPECT_TRUE(L().fFlag & TOVA_LAYOUT_HBAR);
    HideAll();
    L().fDocWidth = 1000;
    L().fDocHeight = 325;
    TPageLayout_UpdateScrollBarsH(&L());
    EXPECT_TRUE(L().fFlag & TOVA_LAYOUT_VBAR);
    L().fDocWidth = 1000;
    L().fDocHeight = 325;
    EXPECT_EQ(D().fBarValues[0][1], 320) << "the page size is the visible height";
    EXPECT_EQ(D().fBarValues[0][2], 325);
}

TEST_F(PageLayoutTest, ScrollingStopsAtTheExtent)
{
    Host(240, 320, 0, 0);
    TPageLayout_UpdateMetrics(&L());
    struct Case {
        int32_t doc_height, from, by, to;
    } cases[] = {
        {1000, 0, 5000, 680}, {1000, 600, 50, 650}, {1000, 600, 200, 680},
        {1000, 100, -500, 0}, {200, 0, 50, 0},     {200, 0, -5, 0},
    };
    for (const Case& c : cases) {
        L().fDocWidth = 240;
        L().fDocHeight = c.doc_height;
        L().fScrollY = c.from;
        TPageLayout_ScrollBy(&L(), 30, c.by, 0);
        EXPECT_EQ(L().fScrollY, c.to) << c.from << "+" << c.by;
        EXPECT_EQ(L().fScrollX, 0) << "the page is no wider than the view";
    }
    // Positions far off the page go to its edges.
    L().fDocWidth = 500;
    L().fDocHeight = 1000;
    L().fScrollX = L().fScrollY = 100;
    TPageLayout_MoveScroll(&L(), INT_MAX, INT_MIN, 0);
    EXPECT_EQ(L().fScrollX, 260);
    EXPECT_EQ(L().fScrollY, 0);
    TPageLayout_MoveScroll(&L(), INT_MIN, INT_MAX, 0);
    EXPECT_EQ(L().fScrollX, 0);
    EXPECT_EQ(L().fScrollY, 680);
    TPageLayout_ScrollBy(&L(), INT_MAX, INT_MAX, 0);
    EXPECT_EQ(L().fScrollY, 680);
    L().fDocWidth = 240;
    L().fScrollX = 0;
    L().fScrollY = 100;
    TPageLayout_SetFrameMargins(&L(), 0, 0, 6);
    TPageLayout_ScrollBy(&L(), 0, -10, 0);
    EXPECT_EQ(L().fScrollY, 100) << "mode bits 6: the view never scrolls";
    TPageLayout_SetFrameMargins(&L(), 0, 0, 0);
    L().fScrollY = 0;
    TPageLayout_Stop(&L());
    TPageLayout_MoveScroll(&L(), 0, 10, 0);
    EXPECT_EQ(L().fScrollY, 0);
}

TEST_F(PageLayoutTest, SmallMovesBlitAndLargeOnesRedraw)
{
    Host(240, 320, 0, 0);
    TPageLayout_UpdateMetrics(&L());
    Page(240, 2000);
    // A page with a root context draws its canvas over what it redraws.
    const tova_pix context = TPageEditor_AppendContext(&L().fEditor, tova_pix_nil, 0, 0);
    ASSERT_NE(TPageEditor_AppendFloatBase(&L().fEditor, context), tova_pix_nil);
    L().fEditor.fTopItem = context;
    const auto draws_so_far = [] { return browser_display_test::Calls("begin"); };
    const int32_t draws = draws_so_far();
    TPageLayout_ScrollBy(&L(), 0, 40, 1);
    EXPECT_EQ(browser_display_test::Calls("scroll"), 1);
    for (const auto& call : browser_display_test::gHostCalls) {
        if (call.fName == "scroll") {
            EXPECT_EQ(call.fY, -40) << "the pixels move up by the distance";
        }
    }
    EXPECT_EQ(Invalidated().fY, 280) << "the strip exposed at the bottom";
    EXPECT_EQ(Invalidated().fHeight, 40);
    EXPECT_EQ(D().fViewMoves, 1);
    EXPECT_EQ(D().fBarValues[0][0], 40);

    TPageLayout_ScrollBy(&L(), 0, 320, 1);
    EXPECT_EQ(browser_display_test::Calls("scroll"), 1) << "a view's height is redrawn";
    EXPECT_EQ(draws_so_far(), draws + 1);
    TRect last{};
    for (const auto& call : browser_display_test::gHostCalls)
        if (call.fName == "fill")
            last = call.fRect;
    EXPECT_EQ(last.fHeight, 320);
    L().fFlag |= TOVA_LAYOUT_FIXED_BACKGROUND;
    TPageLayout_ScrollBy(&L(), 0, -1, 1);
    EXPECT_EQ(draws_so_far(), draws + 2) << "a fixed background is redrawn";
    L().fFlag &= ~TOVA_LAYOUT_FIXED_BACKGROUND;
    fWindow.fAWSDisplay = &browser_display_test::kHostDisplayNoScroll;
    TPageLayout_ScrollBy(&L(), 0, -1, 1);
    EXPECT_EQ(draws_so_far(), draws + 3);
    EXPECT_EQ(D().fViewMoves, 4);
    // A move the extent cuts to nothing neither redraws nor tells anyone.
    L().fScrollY = 0;
    TPageLayout_ScrollBy(&L(), 0, -30, 1);
    EXPECT_EQ(draws_so_far(), draws + 3);
    EXPECT_EQ(D().fViewMoves, 4);
}

TEST_F(PageLayoutTest, ScrollDeltaShowsTheTargetMovingAsLittleAsPossible)
{
    Host(240, 320, 0, 0);
    TPageLayout_UpdateMetrics(&L());
    L().fScrollY = 100;
    struct Case {
        int32_t y, height, dy;
    } cases[] = {
        {40, 10, -60},    // above: its top comes to the view's top
        {150, 50, 0},     // inside
        {400, 50, 30},    // below: its bottom comes to the view's bottom
        {200, 1000, 100}, // taller than the view: its top, not past it
        {100, 10, 0},
    };
    for (const Case& c : cases) {
        TRect r{0, c.y, 10, c.height};
        int32_t dx = -1;
        int32_t dy = -1;
        TPageLayout_ScrollDelta(&L(), &r, &dx, &dy);
        EXPECT_EQ(dy, c.dy) << c.y << "/" << c.height;
        EXPECT_EQ(dx, 0);
    }
    TovaExpectAsserts asserts;
    TRect tall{0, 100, 10, 400};
    int32_t dx = 0;
    int32_t dy = 0;
    TPageLayout_ScrollDelta(&L(), &tall, &dx, &dy);
    EXPECT_EQ(dy, 0);
    EXPECT_EQ(asserts.Count(), 1);
}

TEST_F(PageLayoutTest, APendingPositionBeyondAFinishedPageFallsBack)
{
    Host(240, 320, 0, 0);
    TPageLayout_UpdateMetrics(&L());
    struct Case {
        uint32_t flags;
        bool done;
        int32_t result, y, pending;
    } cases[] = {
        {0, false, 0, 20, 900},  // waits for more of the page
        {0, true, 0, 20, -1},    // the current position stays
        {TOVA_LAYOUT_KEEP_PENDING, true, 1, 680, -1},
    };
    for (const Case& c : cases) {
        Page(240, 1000);
        L().fScrollY = 20;
        L().fFlag = (L().fFlag & ~TOVA_LAYOUT_KEEP_PENDING) | c.flags;
        L().fEditor.fEditorFlag = c.done ? uint32_t(TOVA_EDITOR_FLAG_FORMAT_DONE) : 0u;
        TPageLayout_SetPendingScroll(&L(), 0, 900, -1);
        EXPECT_EQ(TPageLayout_ApplyPendingScroll(&L(), 0), c.result) << c.flags << c.done;
        EXPECT_EQ(L().fScrollY, c.y);
        EXPECT_EQ(L().fPendingY, c.pending);
    }
    TPageLayout_SetPendingScroll(&L(), 0, 300, -1);
    EXPECT_EQ(TPageLayout_ApplyPendingScroll(&L(), 0), 1);
    EXPECT_EQ(L().fScrollY, 300);
    EXPECT_TRUE(L().fFlag & TOVA_LAYOUT_POSITIONED);
    // Without a pending position the page is positioned once its formatting
    // is complete.
    for (const bool done : {false, true}) {
        L().fFlag &= ~uint32_t(TOVA_LAYOUT_POSITIONED);
        L().fEditor.fEditorFlag = done ? uint32_t(TOVA_EDITOR_FLAG_FORMAT_DONE) : 0u;
        const int32_t settles = TPageDepot_StandInSettles();
        EXPECT_EQ(TPageLayout_ApplyPendingScroll(&L(), 0), 0);
        EXPECT_EQ((L().fFlag & TOVA_LAYOUT_POSITIONED) != 0, done);
        EXPECT_EQ(TPageDepot_StandInSettles() - settles, done ? 1 : 0);
    }
}

TEST_F(PageLayoutTest, AFragmentPositionsAtItsBoxOrBackAtTheTop)
{
    Host(240, 320, 0, 0);
    TPageLayout_UpdateMetrics(&L());
    TPageEditor* e = &L().fEditor;
    const tova_pix context = TPageEditor_AppendContext(e, tova_pix_nil, 0, 0);
    e->fTopItem = context;
    const tova_pix base = TPageEditor_AppendFloatBase(e, context);
    const tova_pix root = Append(base, TOVA_EDITOR_TYPEID_BLOCK, 10);
    const tova_pix holder = Append(root, TOVA_EDITOR_TYPEID_BLOCK, 300);
    const tova_pix table = Append(holder, TOVA_EDITOR_TYPEID_TABLE, 20);
    const tova_pix body = Append(table, TOVA_EDITOR_TYPEID_TBODY, 0);
    const tova_pix row = Append(body, TOVA_EDITOR_TYPEID_TROW, 0);
    const tova_pix cell = Append(row, TOVA_EDITOR_TYPEID_TCELL, 7);
    const tova_pix inner = Append(cell, TOVA_EDITOR_TYPEID_BLOCK, 3);
    const tova_pix element = TPageEditor_CreateElementItem(e, tova_pix_nil, tova_pix_nil);
    TTree_ChainChildAfter(&e->fTree, e->fTree.fRootPix, tova_pix_nil, element);
    Page(240, 2000);
    e->fEditorFlag |= TOVA_EDITOR_FLAG_FORMAT_DONE;
    Fragment("part");

    // The row stands at the block of its first cell: 10 + 300 + 20 + 7 + 3.
    struct Case {
        tova_pix box;
        int32_t y;
    } cases[] = {{row, 340}, {body, 340}, {holder, 310}, {inner, 340}};
    for (const Case& c : cases) {
        L().fScrollY = 0;
        static_cast<TEditorElementItem*>(TTree_LockItem(&e->fTree, element))->fBox = c.box;
        TTree_UnlockItem(&e->fTree, element);
        const TPageNamedItem item{0x1, element, 5};
        TPageDepot_StandInSetNamedItem("part", &item);
        tova_bool handled = 0;
        int32_t target = 0;
        EXPECT_EQ(TPageLayout_ScrollToFragment(&L(), &handled, &target, 0), 1);
        EXPECT_TRUE(handled);
        EXPECT_EQ(target, 5);
        EXPECT_EQ(L().fScrollY, c.y);
    }
    // The pane's setting moves the focus to the anchor, a focusable target
    // the layout shows.
    TBrowserWindow window{};
    fPane->fWindow = &window;
    TPageDepotClass depot_class{};
    TPageDepotClass_Initialize(&depot_class, 128, 0, 0);
    TPageDepot_Bind(&fPane->fPageDepot, &depot_class, fPane.get());
    ASSERT_TRUE(TPageDepot_Setup(&fPane->fPageDepot, tova_false));
    const tova_pix anchor_target = TPageDepot_NewEventTarget(&fPane->fPageDepot, 77, 0, TOVA_EVENTTARGET_FOCUSABLE);
    ASSERT_NE(anchor_target, tova_pix_nil);
    const TPageNamedItem focusable{0x1, element, int32_t(anchor_target)};
    TPageDepot_StandInSetNamedItem("part", &focusable);
    static const TDepotLayoutProcs shown{
        .fItemTypeID = [](TBrowserPane*, tova_pix) -> uint32_t { return 19; },
        .fElementBoxPix = [](TBrowserPane*, tova_pix item) -> tova_pix { return item; },
        .fVisibility = [](TBrowserPane*, tova_pix) -> int32_t { return 138; },
    };
    const TDepotLayoutProcs* before = gTova2DepotLayout;
    gTova2DepotLayout = &shown;
    for (const uint32_t owner : {0u, 1u}) {
        fOwner = owner;
        fPane->fFocusedEventTarget = 0;
        L().fScrollY = 0;
        EXPECT_EQ(TPageLayout_PositionAtFragment(&L(), 0), 1);
        EXPECT_EQ(fPane->fFocusedEventTarget, owner ? int32_t(anchor_target) : 0);
    }
    gTova2DepotLayout = before;
    TPageDepot_Tidy(&fPane->fPageDepot, tova_false);
    TPageDepotClass_Finalize(&depot_class);
    fPane->fWindow = nullptr;
    // The name is looked up in the page's character set.
    TBrowserDocument document{};
    document.fCharSet = tova2::TOVA_CHARSET_UTF_8;
    document.fInternalCharSet = tova2::TOVA_CHARSET_SHIFT_JIS;
    const TPageNamedItem anchor{0x1, element, 6};
    TPageDepot_StandInSetNamedItem("\x82\xA0", &anchor);
    Fragment("\xE3\x81\x82");
    for (TBrowserDocument* d : {static_cast<TBrowserDocument*>(nullptr), &document}) {
        fPane->fDocument = d;
        L().fScrollY = 0;
        tova_bool found = 0;
        int32_t focus = 0;
        (void)TPageLayout_ScrollToFragment(&L(), &found, &focus, 0);
        EXPECT_EQ(focus, d ? 6 : 0) << "converted: " << (d != nullptr);
    }
    fPane->fDocument = nullptr;
    Fragment("part");
    // A name no anchor has sends a scrolled view back to the top, once.
    TPageDepot_StandInSetNamedItem(nullptr, nullptr);
    tova_bool handled = 0;
    int32_t target = 0;
    EXPECT_EQ(TPageLayout_ScrollToFragment(&L(), &handled, &target, 0), 1);
    EXPECT_EQ(L().fScrollY, 0);
    EXPECT_EQ(TPageLayout_ScrollToFragment(&L(), &handled, &target, 0), 0);
    EXPECT_TRUE(handled);
    // Before formatting is complete nothing is handled.
    e->fEditorFlag &= ~TOVA_EDITOR_FLAG_FORMAT_DONE;
    EXPECT_EQ(TPageLayout_PositionAtFragment(&L(), 0), 0);
    EXPECT_FALSE(L().fFlag & TOVA_LAYOUT_POSITIONED);
}

TEST_F(PageLayoutTest, DrawingWithoutATreeClearsTheViewWhite)
{
    L().fCanvasColor = 0x123456;
    TRect empty{5, 5, 0, 10};
    TPageLayout_Draw(&L(), nullptr, &empty);
    EXPECT_EQ(browser_display_test::Calls("fill"), 0);
    TRect part{0, 0, 10, 10};
    TPageLayout_Draw(&L(), nullptr, &part);
    ASSERT_EQ(browser_display_test::Calls("fill"), 1);
    EXPECT_EQ(browser_display_test::gHostCalls.back().fX, 0xFFFFFF);
    EXPECT_EQ(L().fDrawnRect.fWidth, 250) << "the visible rectangle";
}

TEST_F(PageLayoutTest, StartingAgainOrFailingToStartHoldsNothing)
{
    ASSERT_TRUE(TPageLayout_Start(&L()));
    TPageLayout_Stop(&L());
    Tova2FailEachAllocation([&] { return bool(TPageLayout_Start(&L())); },
                            [&] { EXPECT_FALSE(TPageLayout_IsStarted(&L())); },
                            [&] { TPageLayout_Stop(&L()); });
    TPageLayout_Stop(&L());
    EXPECT_EQ(L().fFlag & ~uint32_t(TOVA_LAYOUT_SCROLLMODE), 0u);
}

TEST_F(PageLayoutTest, TheWholeDocumentInViewCoordinates)
{
    Page(600, 900);
    L().fScrollX = 7;
    L().fScrollY = 70;
    TRect r{};
    TPageLayout_VisibleRectInset(&L(), TOVA_LAYOUT_WHOLE_DOCUMENT, &r);
    EXPECT_EQ(r.fX, -7);
    EXPECT_EQ(r.fY, -70);
    EXPECT_EQ(r.fWidth, 600);
    EXPECT_EQ(r.fHeight, 900);
    TPageLayout_VisibleRectInset(&L(), 8, &r);
    EXPECT_EQ(r.fX, -8);
    EXPECT_EQ(r.fWidth, 240 + 16) << "the bars shown leave 240";
}

TEST_F(PageLayoutTest, AResizeDropsTheAutoBarsAndFormatsAgain)
{
    Page(600, 900);
    ASSERT_TRUE(L().fFlag & TOVA_LAYOUT_VBAR);
    Host(200, 300, 10, 10);
    TPageLayout_Resize(&L());
    EXPECT_FALSE(L().fFlag & (TOVA_LAYOUT_VBAR | TOVA_LAYOUT_HBAR));
    EXPECT_FALSE(D().fBarShown[0]);
    EXPECT_EQ(L().fViewWidth, 190);
    EXPECT_EQ(L().fDocWidth, 190) << "the canvas width until the page is laid out again";
    EXPECT_EQ(L().fDocHeight, 0);
    // A pane being torn down is left as it is.
    Page(600, 900);
    D().fTearingDown = 1;
    Host(100, 100, 10, 10);
    TPageLayout_Resize(&L());
    EXPECT_EQ(L().fViewWidth, 190);
    D().fTearingDown = 0;
}

TEST_F(PageLayoutTest, ForcedBarsAndTheCanvasBackground)
{
    TPageLayout_SetScrollOverride(&L(), 2);
    EXPECT_EQ(TPageLayout_ShowScrollBarsIfForced(&L()), 0);
    EXPECT_TRUE(D().fBarShown[0] && D().fBarShown[1]);
    EXPECT_EQ(L().fViewWidth, 250) << "nothing is kept for bars outside auto mode";
    TPageLayout_SetScrollOverride(&L(), 3);
    HideAll();
    (void)TPageLayout_ShowScrollBarsIfForced(&L());
    EXPECT_FALSE(D().fBarShown[0]);
    Page(1000, 1000);
    EXPECT_FALSE(L().fFlag & TOVA_LAYOUT_VBAR) << "no bars in the no mode";

    TEditorBlockExStyle record{};
    record.fBack.fBackgroundImage = 7;
    record.fBack.fBackgroundAttachment = TOVA_LAYOUT_ATTACHMENT_FIXED;
    TPageLayout_SetBackground(&L(), 0x102030, &record);
    EXPECT_EQ(L().fCanvasColor, 0x102030u);
    EXPECT_TRUE(L().fFlag & TOVA_LAYOUT_FIXED_BACKGROUND);
    TPageLayout_ResetBackground(&L());
    EXPECT_EQ(L().fCanvasColor, 0xFFFFFFu);
    EXPECT_EQ(L().fCanvasStyle.fBack.fBackgroundImage, 0u);
}

TEST_F(PageLayoutTest, ARectangleIsScrolledIntoViewNowOrLater)
{
    Host(240, 320, 0, 0);
    TPageLayout_UpdateMetrics(&L());
    Page(240, 2000);
    TRect r{0, 500, 10, 20};
    TPageLayout_PendScrollIntoView(&L(), &r);
    EXPECT_EQ(L().fScrollY, 0);
    EXPECT_EQ(L().fPendingY, 200);
    TPageLayout_ScrollIntoView(&L(), &r);
    EXPECT_EQ(L().fScrollY, 200);
    EXPECT_EQ(D().fViewMoves, 1);
}

}  // namespace
