// Frame layout of a frameset page: the FRAMESET and FRAME items its framesets and frames get in the layout tree.
#include <string>
#include <vector>

#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_frame.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_table.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

class FrameLayoutTest : public BrowserWithShownPageTest {
protected:
    // The items under `item` as "TYPE:bind" for the FRAMESET and FRAME items
    // (bind: the bind type of the element whose box it is), nested in brackets.
    std::string Shape(tova_pix item)
    {
        TPageEditor* e = Editor();
        std::string out;
        for (tova_pix at = TTree_FirstChild(&e->fTree, item); at; at = TTree_Next(&e->fTree, at)) {
            const int32_t type = TPageEditor_ItemTypeID(e, at);
            if (type != TOVA_EDITOR_TYPEID_FRAMESET && type != TOVA_EDITOR_TYPEID_FRAME)
                continue;
            out += type == TOVA_EDITOR_TYPEID_FRAMESET ? "S" : "F";
            const tova_pix record = tova_pix(TPageEditor_Read(e, at, &TEditorRefItem::fRef));
            fRecords.push_back(record);
            if (type == TOVA_EDITOR_TYPEID_FRAMESET)
                out += "[" + Shape(at) + "]";
        }
        return out;
    }
    std::vector<tova_pix> fRecords;
};

// The outermost frameset is a FRAMESET item last in the page's root block;
// each frame is a FRAME and each nested frameset a FRAMESET under its
// frameset's, each referring to its record in the depot's frame tree, in
// document order; the elements are bound as framesets (43) and frames (44).
TEST_F(FrameLayoutTest, FramesetsAndFramesGetTheirItemsUnderTheirFramesets)
{
    ASSERT_TRUE(LoadShown("<html><frameset cols='*,*'><frame src=about:a>"
                          "<frameset rows='*,*'><frame src=about:b><frame src=about:c></frameset></frameset></html>"));
    TPageEditor* e = Editor();
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->fElementRoot, tova_pix_nil);
    const tova_pix block = TPageEditor_Read(e, e->fElementRoot, &TEditorElement::fBox);
    ASSERT_NE(block, tova_pix_nil);
    EXPECT_EQ(Shape(block), "S[FS[FF]]");
    TPageDepot* depot = e->fPageDepot;
    ASSERT_NE(depot, nullptr);
    std::vector<tova_pix> records;
    for (tova_pix at = TPageDepot_NextFrame(depot, tova_pix_nil); at; at = TPageDepot_NextFrame(depot, at))
        records.push_back(at);
    EXPECT_EQ(fRecords, records) << "each item refers to its record, in document order";
    EXPECT_EQ(TPageEditor_RootFrameSetRecord(e), records.empty() ? tova_pix_nil : records.front());
    std::vector<int32_t> binds;
    TPageEditor_WalkDown(e, e->fElementRoot, [&](tova_pix at) {
        if (TPageEditor_ItemTypeID(e, at) == TOVA_EDITOR_TYPEID_ELEMENT && at != e->fElementRoot)
            binds.push_back(TPageEditor_Read(e, at, &TEditorElement::fBindType));
        return 0;
    });
    EXPECT_EQ(binds, (std::vector<int32_t>{43, 44, 43, 44, 44}));
}

// A page without a frameset has no root frameset.
TEST_F(FrameLayoutTest, APageWithoutAFramesetHasNoRootFrameset)
{
    ASSERT_TRUE(Load("<html><body><p>text</p></body></html>"));
    EXPECT_EQ(TPageEditor_RootFrameSetRecord(Editor()), tova_pix_nil);
}

}  // namespace

namespace {

// How a frame is shown comes from the pane's inline-frame display settings:
// the first gives the width bits (1 may grow, 2 sized by its content), the
// second the height bits (1 may grow and shrink, 2 may grow); a frame of a
// frameset has none of them. With screen-fit lines a frame that does not
// scroll may grow in height but never shrink.
TEST_F(FrameLayoutTest, AnInlineFramesDisplayBitsFollowThePanesSettings)
{
    constexpr uint32_t kBits = TOVA_PAGEFRAME_FLAG_FLATTENED | TOVA_PAGEFRAME_FLAG_CONTENT_SIZED |
                               TOVA_PAGEFRAME_FLAG_GROW_WIDTH | TOVA_PAGEFRAME_FLAG_SHRINK_WIDTH |
                               TOVA_PAGEFRAME_FLAG_GROW_HEIGHT | TOVA_PAGEFRAME_FLAG_SHRINK_HEIGHT;
    struct Row {
        const char* name;
        const char* scrolling;
        uint32_t first, second, screenFit;
        uint32_t bits;
    };
    const Row rows[] = {
        {"no settings", "", 0, 0, 0, 0},
        {"width may grow, height grows and shrinks", "", 1, 1, 0,
         TOVA_PAGEFRAME_FLAG_GROW_WIDTH | TOVA_PAGEFRAME_FLAG_GROW_HEIGHT | TOVA_PAGEFRAME_FLAG_SHRINK_HEIGHT},
        {"sized by its content, height grows", "", 2, 2, 0,
         TOVA_PAGEFRAME_FLAG_CONTENT_SIZED | TOVA_PAGEFRAME_FLAG_GROW_HEIGHT},
        {"other values give nothing", "", 3, 7, 0, 0},
        {"scrolling no with screen-fit lines grows only", " scrolling=no", 0, 1, TOVA_PANE_OPT1_SCREEN_FIT,
         TOVA_PAGEFRAME_FLAG_GROW_HEIGHT},
        {"scrolling no without screen-fit lines keeps the settings", " scrolling=no", 0, 1, 0,
         TOVA_PAGEFRAME_FLAG_GROW_HEIGHT | TOVA_PAGEFRAME_FLAG_SHRINK_HEIGHT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fRoot->fOptionWords[TOVA_PANE_IFRAME_SETTING_WORD] = row.first;
        fRoot->fOptionWords[TOVA_PANE_IFRAME_SETTING_WORD + 1] = row.second;
        fRoot->fOptionWords[1] = row.screenFit;
        ASSERT_TRUE(Load(std::string("<html><body><iframe src=about:x") + row.scrolling + "></iframe></body></html>"));
        TPageDepot* depot = Editor()->fPageDepot;
        const tova_pix frame = TPageDepot_NextFrame(depot, tova_pix_nil);
        ASSERT_NE(frame, tova_pix_nil);
        const uint32_t flags = TPageDepot_ReadFrame(depot, frame).fFrameFlag;
        EXPECT_TRUE(flags & TOVA_PAGEFRAME_FLAG_IFRAME);
        EXPECT_EQ(flags & kBits, row.bits);
    }
    fRoot->fOptionWords[TOVA_PANE_IFRAME_SETTING_WORD] = 1;
    fRoot->fOptionWords[TOVA_PANE_IFRAME_SETTING_WORD + 1] = 1;
    fRoot->fOptionWords[1] = 0;
    ASSERT_TRUE(LoadShown("<html><frameset cols='*'><frame src=about:a></frameset></html>"));
    TPageDepot* depot = Editor()->fPageDepot;
    const tova_pix frame = TPageDepot_NextFrame(depot, TPageDepot_NextFrame(depot, tova_pix_nil));
    ASSERT_NE(frame, tova_pix_nil);
    EXPECT_EQ(TPageDepot_ReadFrame(depot, frame).fFrameFlag & (kBits | TOVA_PAGEFRAME_FLAG_IFRAME), 0u)
        << "a frame of a frameset";
}

// The BREK08-2nd handsets (the depot class's fFramesOlder) give frames no
// display bits from the settings: an inline frame is only marked as one,
// whatever the settings and the screen-fit lines say.
TEST_F(FrameLayoutTest, TheOlderHandsetsGiveAnInlineFrameNoDisplayBits)
{
    constexpr uint32_t kBits = TOVA_PAGEFRAME_FLAG_FLATTENED | TOVA_PAGEFRAME_FLAG_CONTENT_SIZED |
                               TOVA_PAGEFRAME_FLAG_GROW_WIDTH | TOVA_PAGEFRAME_FLAG_SHRINK_WIDTH |
                               TOVA_PAGEFRAME_FLAG_GROW_HEIGHT | TOVA_PAGEFRAME_FLAG_SHRINK_HEIGHT;
    TBrowser_PageDepotClass(&fBrowser)->fFramesOlder = tova_true;
    for (const char* scrolling : {"", " scrolling=no"}) {
        SCOPED_TRACE(scrolling);
        fRoot->fOptionWords[TOVA_PANE_IFRAME_SETTING_WORD] = 2;
        fRoot->fOptionWords[TOVA_PANE_IFRAME_SETTING_WORD + 1] = 1;
        fRoot->fOptionWords[1] = TOVA_PANE_OPT1_SCREEN_FIT;
        ASSERT_TRUE(Load(std::string("<html><body><iframe src=about:x") + scrolling + "></iframe></body></html>"));
        TPageDepot* depot = Editor()->fPageDepot;
        const tova_pix frame = TPageDepot_NextFrame(depot, tova_pix_nil);
        ASSERT_NE(frame, tova_pix_nil);
        const uint32_t flags = TPageDepot_ReadFrame(depot, frame).fFrameFlag;
        EXPECT_TRUE(flags & TOVA_PAGEFRAME_FLAG_IFRAME);
        EXPECT_EQ(flags & kBits, 0u);
    }
    TBrowser_PageDepotClass(&fBrowser)->fFramesOlder = tova_false;
    fRoot->fOptionWords[TOVA_PANE_IFRAME_SETTING_WORD] = 1;
    fRoot->fOptionWords[TOVA_PANE_IFRAME_SETTING_WORD + 1] = 1;
    fRoot->fOptionWords[1] = 0;
}

// A frame's margins are taken only where digits were read (-1 otherwise),
// its scrolling from its keyword (2 yes, 4 no, 0 auto or anything else),
// on either handsets.
TEST_F(FrameLayoutTest, AFramesMarginsAndScrollingAreReadAlikeOnEitherHandsets)
{
    struct Row {
        const char* fAttributes;
        int32_t fMarginWidth, fMarginHeight, fScrolling;
    } const rows[] = {
        {" marginwidth=x", -1, -1, 0},
        {" marginwidth=5 marginheight=7 scrolling=no", 5, 7, 4},
        {" marginheight=+3 scrolling=YES", -1, 3, 2},
        {" marginwidth=-2 scrolling=sometimes", -1, -1, 0},
    };
    for (const Row& row : rows) {
        for (const bool older : {false, true}) {
            SCOPED_TRACE(std::string(row.fAttributes) + (older ? " older" : ""));
            TBrowser_PageDepotClass(&fBrowser)->fFramesOlder = older ? tova_true : tova_false;
            ASSERT_TRUE(Load(std::string("<html><body><iframe src=about:x") + row.fAttributes +
                             "></iframe></body></html>"));
            TPageDepot* depot = Editor()->fPageDepot;
            const tova_pix frame = TPageDepot_NextFrame(depot, tova_pix_nil);
            ASSERT_NE(frame, tova_pix_nil);
            const TPageFrame record = TPageDepot_ReadFrame(depot, frame);
            EXPECT_EQ(record.fFrameWords[0], row.fMarginWidth);
            EXPECT_EQ(record.fFrameWords[1], row.fMarginHeight);
            EXPECT_EQ(record.fFrameWord, row.fScrolling);
        }
    }
    TBrowser_PageDepotClass(&fBrowser)->fFramesOlder = tova_false;
}

// An inline frame is a pane of its own over the page: when its box is
// hidden the pane goes too, and does not keep the window's selection.
TEST_F(FrameLayoutTest, AHiddenInlineFramesPaneIsHiddenAndLosesTheSelection)
{
    ASSERT_TRUE(Load("<html><body><span style='visibility:hidden'><iframe src=about:blank width=100 height=50>"
                     "</iframe></span></body></html>"));
    TPageDepot* depot = Editor()->fPageDepot;
    const tova_pix frame = TPageDepot_NextFrame(depot, tova_pix_nil);
    ASSERT_NE(frame, tova_pix_nil);
    TPageFrame record = TPageDepot_ReadFrame(depot, frame);
    ASSERT_NE(record.fFramePane, nullptr);
    // As a drawing before the box was hidden left it.
    record.fFrameFlag |= TOVA_PAGEFRAME_FLAG_SHOWN;
    TPageDepot_WriteFrame(depot, frame, record);
    fWindow->fSelectedPane = record.fFramePane;
    static std::vector<int32_t> shown;  // what the host was told, per call
    shown.clear();
    fDisplay.fWords[kAWSSlot_ShowPane] =
        reinterpret_cast<void*>(+[](void*, void*, void*, int32_t show) { shown.push_back(show); });
    EXPECT_NE(DrawView(), 0);
    EXPECT_FALSE(TPageDepot_ReadFrame(depot, frame).fFrameFlag & TOVA_PAGEFRAME_FLAG_SHOWN);
    EXPECT_EQ(fWindow->fSelectedPane, nullptr);
    EXPECT_NE(DrawView(), 0);
    EXPECT_EQ(shown, std::vector<int32_t>{0}) << "a pane already hidden is not hidden again at every drawing";
    fDisplay.fWords[kAWSSlot_ShowPane] = nullptr;
}

// An inline frame's page tells the size it needs: the frame keeps the side
// it may grow or shrink to (-1 for a side it may not), its box takes it when
// its line is formatted again, and the frame's own size stays its own.
TEST_F(FrameLayoutTest, AnInlineFrameTakesTheSizeItsPageAsksFor)
{
    fRoot->fOptionWords[TOVA_PANE_IFRAME_SETTING_WORD] = 1;      // the width may grow
    fRoot->fOptionWords[TOVA_PANE_IFRAME_SETTING_WORD + 1] = 2;  // the height may grow, not shrink
    ASSERT_TRUE(Load("<html><body><iframe src=about:blank width=100 height=50></iframe></body></html>"));
    TPageEditor* e = Editor();
    TPageDepot* depot = e->fPageDepot;
    const tova_pix frame = TPageDepot_NextFrame(depot, tova_pix_nil);
    ASSERT_NE(frame, tova_pix_nil);
    const TPageFrame before = TPageDepot_ReadFrame(depot, frame);
    ASSERT_EQ(before.fFrameWidth, 100);
    ASSERT_EQ(before.fFrameHeight, 50);
    const tova_pix element = TPageEditor_ElementOfDocNode(e, before.fFrameElement);
    ASSERT_NE(element, tova_pix_nil);
    auto box = [&] {
        for (int32_t i = 0; i < 50 && TPageLayout_Step(TBrowserPane_PageLayout(fRoot)) == 0; ++i) {
        }
        TRect bounds{};
        int32_t first_x = 0, top_line = 0;
        (void)TPageEditor_ElementBoundsRect(e, element, &bounds, &first_x, &top_line, tova_true);
        return std::vector<int32_t>{bounds.fWidth, bounds.fHeight};
    };
    const std::vector<int32_t> own = box();
    struct Row {
        const char* name;
        int32_t width, height;
        int32_t grow_width, grow_height;
    };
    const Row rows[] = {
        {"wider grows, lower may not shrink", 150, 30, 150, -1},
        {"narrower may not shrink, higher grows", 80, 70, -1, 70},
        {"its own size asks for nothing", 100, 50, -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TPageDepot_ReportFrameSize(depot, frame, row.width, row.height);
        const TPageFrame after = TPageDepot_ReadFrame(depot, frame);
        EXPECT_EQ(after.fGrowWidth, row.grow_width);
        EXPECT_EQ(after.fGrowHeight, row.grow_height);
        EXPECT_EQ(after.fFrameWidth, 100) << "the frame's own size stays";
        EXPECT_EQ(after.fFrameHeight, 50);
        const std::vector<int32_t> now = box();
        EXPECT_EQ(now[0] - own[0], (row.grow_width < 0 ? 100 : row.grow_width) - 100);
        EXPECT_EQ(now[1] - own[1], (row.grow_height < 0 ? 50 : row.grow_height) - 50);
    }
    // The inline frame's own page tells its canvas.
    TBrowserPane* child = TPageDepot_ReadFrame(depot, frame).fFramePane;
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(LoadPageText(child, "<html><body>inner</body></html>", "about:inner"));
    for (int32_t i = 0; i < 200 && !TBrowserPane_PageLayout(child); ++i)
        (void)TBrowser_WindowProgress(&fBrowser, fWindow);
    TPageLayout* inner = TBrowserPane_PageLayout(child);
    ASSERT_NE(inner, nullptr);
    inner->fCanvasWidth = 120;
    inner->fCanvasHeight = 90;
    TPageLayout_ReportFrameSize(inner);
    EXPECT_EQ(TPageDepot_ReadFrame(depot, frame).fGrowWidth, 120);
    EXPECT_EQ(TPageDepot_ReadFrame(depot, frame).fGrowHeight, 90);
    // The root pane is no inline frame: it tells nothing.
    TPageLayout_ReportFrameSize(TBrowserPane_PageLayout(fRoot));
    EXPECT_EQ(TPageDepot_ReadFrame(depot, frame).fGrowWidth, 120);
}

// The size an inline frame's page needs is told as the page is formatted:
// a frame that may grow takes the height of its content.
TEST_F(FrameLayoutTest, AnInlineFrameThatMayGrowTakesTheHeightItsPageIsFormattedTo)
{
    fRoot->fOptionWords[TOVA_PANE_IFRAME_SETTING_WORD + 1] = 2;  // the height may grow
    ASSERT_TRUE(Load("<html><body><iframe src=about:blank width=100 height=50></iframe></body></html>"));
    TPageDepot* depot = Editor()->fPageDepot;
    const tova_pix frame = TPageDepot_NextFrame(depot, tova_pix_nil);
    ASSERT_NE(frame, tova_pix_nil);
    TBrowserPane* child = TPageDepot_ReadFrame(depot, frame).fFramePane;
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(LoadPageText(child, "<html><body><div style='height:300px'>tall</div></body></html>", "about:inner"));
    auto formatted = [&] {
        const TPageLayout* inner = TBrowserPane_PageLayout(child);
        return inner && inner->fEditor.fContextRoot && (inner->fEditor.fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE);
    };
    for (int32_t i = 0; i < 400 && !formatted(); ++i)
        (void)TBrowser_WindowProgress(&fBrowser, fWindow);
    ASSERT_TRUE(formatted());
    ASSERT_GE(TBrowserPane_PageLayout(child)->fCanvasHeight, 300);
    EXPECT_GE(TPageDepot_ReadFrame(depot, frame).fGrowHeight, 300);
}

}  // namespace

namespace {

class FramesInlineTest : public FrameLayoutTest {
protected:
    void SetUp() override
    {
        FrameLayoutTest::SetUp();
        fRoot->fOptionWords[1] = TOVA_PANE_OPT1_FRAMES_INLINE;
    }
    // The cell elements of a frameset element's table, row after row.
    std::vector<tova_pix> Cells(tova_pix frameset)
    {
        TPageEditor* e = Editor();
        std::vector<tova_pix> cells;
        for (tova_pix row = TTree_FirstChild(&e->fTree, frameset); row; row = TTree_Next(&e->fTree, row))
            if (TPageEditor_ElementBindType(e, row) == TOVA_EDITOR_BIND_TROW)
                for (tova_pix cell = TTree_FirstChild(&e->fTree, row); cell; cell = TTree_Next(&e->fTree, cell))
                    if (TPageEditor_ElementBindType(e, cell) == TOVA_EDITOR_BIND_TCELL)
                        cells.push_back(cell);
        return cells;
    }
    // A declared length of an element's style, -1 when it has none.
    int32_t Declared(tova_pix element, int32_t name)
    {
        TPageEditor* e = Editor();
        const TElementStyleRef style = TPageEditor_Read(e, element, &TEditorElement::fDeclaredStyle);
        TStyleReader reader;
        TStyleReader_Open(&reader, &style, TPageEditor_StyleStore(e));
        const TStyleTuple* tuple = TStyleReader_FindTuple(&reader, name);
        const int32_t value = tuple ? TStyleTuple_Word(tuple, 0) : -1;
        TStyleReader_Close(&reader);
        return value;
    }
    // The layout element whose document element is the body (the outermost frameset here).
    tova_pix Body()
    {
        TPageEditor* e = Editor();
        return TPageEditor_WalkDown(e, e->fElementRoot, [&](tova_pix at) {
            return TPageEditor_ItemTypeID(e, at) == TOVA_EDITOR_TYPEID_ELEMENT && at != e->fElementRoot ? 1 : 0;
        });
    }
};

// The outermost frameset is the page's body and a table: a column element
// per column and a row of cells per row, the cells sized by the frameset's
// sharing of the view (the borders first, pixels, then the relative lengths
// in proportion) and marked as frame cells; each frame is an inline frame in
// its cell with a pane of its own.
TEST_F(FramesInlineTest, AFramesetIsATableWhoseCellsShareTheView)
{
    ASSERT_TRUE(LoadShown("<html><frameset cols='100,*,2*' border=6><frame src=about:a><frame src=about:b>"
                          "<frame src=about:c></frameset></html>"));
    TPageEditor* e = Editor();
    ASSERT_NE(e, nullptr);
    const tova_pix body = Body();
    ASSERT_NE(body, tova_pix_nil);
    const std::vector<tova_pix> cells = Cells(body);
    ASSERT_EQ(cells.size(), 3u);
    std::vector<int32_t> widths, heights;
    for (const tova_pix cell : cells) {
        widths.push_back(Declared(cell, TOVA_STYLE_NAME_WIDTH));
        heights.push_back(Declared(cell, TOVA_STYLE_NAME_HEIGHT));
        const tova_pix box = TPageEditor_FrameCellItem(e, cell);
        ASSERT_NE(box, tova_pix_nil);
        EXPECT_TRUE(uint32_t(TPageEditor_CellWord(e, box, TOVA_EDITOR_TCELL_FLAGWORD)) & TOVA_EDITOR_TCELL_FLAG_FRAME);
    }
    // The table's parts are generated: its columns before its content, its rows and cells after.
    for (tova_pix at = TTree_FirstChild(&e->fTree, body); at; at = TTree_Next(&e->fTree, at)) {
        const int32_t bind = TPageEditor_ElementBindType(e, at);
        if (bind == TOVA_EDITOR_BIND_TCOL || bind == TOVA_EDITOR_BIND_TROW) {
            EXPECT_EQ(TPageEditor_ItemVariantFlag(e, at),
                      uint32_t(bind == TOVA_EDITOR_BIND_TCOL ? TOVA_EDITOR_ELEMVARIANT_BEFORE
                                                             : TOVA_EDITOR_ELEMVARIANT_AFTER));
        }
    }
    for (const tova_pix cell : cells)
        EXPECT_EQ(TPageEditor_ItemVariantFlag(e, cell), uint32_t(TOVA_EDITOR_ELEMVARIANT_AFTER));
    // 240 less two borders of 6 is 228: 100, then 128 shared 1 : 2 as 43 and 85.
    EXPECT_EQ(widths, (std::vector<int32_t>{100, 43, 85}));
    EXPECT_EQ(heights, (std::vector<int32_t>{320, 320, 320}));
    TPageDepot* depot = e->fPageDepot;
    int32_t frames = 0;
    for (tova_pix at = TPageDepot_NextFrame(depot, tova_pix_nil); at; at = TPageDepot_NextFrame(depot, at)) {
        const TPageFrame record = TPageDepot_ReadFrame(depot, at);
        if (record.fFrameFlag & TOVA_PAGEFRAME_FLAG_FRAMESET)
            continue;
        ++frames;
        EXPECT_EQ(record.fFrameFlag & (TOVA_PAGEFRAME_FLAG_IFRAME | TOVA_PAGEFRAME_FLAG_FLATTENED),
                  uint32_t(TOVA_PAGEFRAME_FLAG_IFRAME | TOVA_PAGEFRAME_FLAG_FLATTENED));
        EXPECT_NE(record.fFramePane, nullptr) << "an inline frame's pane";
    }
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(TPageEditor_RootFrameSetRecord(e), tova_pix_nil) << "no FRAMESET item divides the pane";
}

// Between two cells the border width is split: the first half (rounded
// down) goes to the cell after the edge, the rest to the cell before it;
// the table's outer edges have none.
TEST_F(FramesInlineTest, ACellsBordersSplitTheFramesetsBorderWidth)
{
    ASSERT_TRUE(LoadShown("<html><frameset cols='*,*' rows='*,*' border=5><frame src=about:a><frame src=about:b>"
                          "<frame src=about:c><frame src=about:d></frameset></html>"));
    const std::vector<tova_pix> cells = Cells(Body());
    ASSERT_EQ(cells.size(), 4u);
    const int32_t kNames[4] = {TOVA_STYLE_NAME_BORDER_TOP_WIDTH, TOVA_STYLE_NAME_BORDER_RIGHT_WIDTH,
                               TOVA_STYLE_NAME_BORDER_BOTTOM_WIDTH, TOVA_STYLE_NAME_BORDER_LEFT_WIDTH};
    const std::vector<std::vector<int32_t>> expected = {{0, 3, 3, 0}, {0, 0, 3, 2}, {2, 3, 0, 0}, {2, 0, 0, 2}};
    for (size_t i = 0; i < cells.size(); ++i) {
        std::vector<int32_t> sides;
        for (const int32_t name : kNames)
            sides.push_back(Declared(cells[i], name));
        EXPECT_EQ(sides, expected[i]) << "cell " << i;
    }
}

}  // namespace

namespace {

// A view of a new size is shared again: the cells take their new sizes
// (in 300 pixels, 288 after the borders: 100, then 188 as 63 and 125).
TEST_F(FramesInlineTest, ResizingTheViewSharesItAgain)
{
    ASSERT_TRUE(LoadShown("<html><frameset cols='100,*,2*' rows='*,40' border=6><frame src=about:a>"
                          "<frame src=about:b><frame src=about:c></frameset></html>"));
    TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    ASSERT_NE(layout, nullptr);
    (void)TPageLayout_Resize(layout, 300, 200);
    const std::vector<tova_pix> cells = Cells(Body());
    ASSERT_EQ(cells.size(), 6u);
    std::vector<int32_t> widths, heights;
    for (const tova_pix cell : cells) {
        widths.push_back(Declared(cell, TOVA_STYLE_NAME_WIDTH));
        heights.push_back(Declared(cell, TOVA_STYLE_NAME_HEIGHT));
    }
    EXPECT_EQ(widths, (std::vector<int32_t>{100, 63, 125, 100, 63, 125}));
    EXPECT_EQ(heights, (std::vector<int32_t>{154, 154, 154, 40, 40, 40}));
}

// Cells that cannot share a new view (no memory) leave the page as it was
// formatted: the resize does not report a page to format again.
TEST_F(FramesInlineTest, AResizeWhoseCellsCannotShareTheViewReportsNoFormat)
{
    ASSERT_TRUE(LoadShown("<html><frameset cols='100,*,2*' rows='*,40' border=6><frame src=about:a>"
                          "<frame src=about:b><frame src=about:c></frameset></html>"));
    TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    ASSERT_NE(layout, nullptr);
    TovaFailAllocationAt(1);
    EXPECT_EQ(TPageLayout_Resize(layout, 300, 200), 0);
    EXPECT_TRUE(TovaAllocationFailureDelivered());
    TovaFailAllocationAt(0);
    EXPECT_FALSE(layout->fFlags & TOVA_LAYOUT_FORMAT_PENDING);
    EXPECT_EQ(TPageLayout_Resize(layout, 320, 200), 1);
}

// A nested frameset is a table in its parent's cell, sharing that cell.
TEST_F(FramesInlineTest, ANestedFramesetSharesTheCellThatHoldsIt)
{
    ASSERT_TRUE(LoadShown("<html><frameset cols='60,*' border=0><frame src=about:a>"
                          "<frameset rows='*,*' border=0><frame src=about:b><frame src=about:c></frameset>"
                          "</frameset></html>"));
    const std::vector<tova_pix> outer = Cells(Body());
    ASSERT_EQ(outer.size(), 2u);
    EXPECT_EQ(Declared(outer[1], TOVA_STYLE_NAME_WIDTH), 180);
    TPageEditor* e = Editor();
    const tova_pix nested = TPageEditor_WalkDown(e, outer[1], [&](tova_pix at) {
        return at != outer[1] && TPageEditor_ElementBindType(e, at) == TOVA_EDITOR_BIND_TABLE ? 1 : 0;
    });
    ASSERT_NE(nested, tova_pix_nil);
    const std::vector<tova_pix> inner = Cells(nested);
    ASSERT_EQ(inner.size(), 2u);
    for (const tova_pix cell : inner) {
        EXPECT_EQ(Declared(cell, TOVA_STYLE_NAME_WIDTH), 180);
        EXPECT_EQ(Declared(cell, TOVA_STYLE_NAME_HEIGHT), 160);
    }
}

// A resize shares the view again down the nested framesets: each nested
// table shares its cell's new size, and every cell's style is made again
// from its new sizes, the frames in it inheriting them.
TEST_F(FramesInlineTest, AResizeSharesEachNestedFramesetsNewCell)
{
    ASSERT_TRUE(LoadShown("<html><frameset cols='60,*' border=0><frame src=about:a>"
                          "<frameset rows='*,*' border=0>"
                          "<frameset cols='*,3*' border=0><frame src=about:c><frame src=about:d></frameset>"
                          "<frame src=about:b></frameset></frameset></html>"));
    TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(TPageLayout_Resize(layout, 300, 200), 1);
    TPageEditor* e = Editor();
    const auto nested_in = [&](tova_pix cell) {
        return TPageEditor_WalkDown(e, cell, [&](tova_pix at) {
            return at != cell && TPageEditor_ElementBindType(e, at) == TOVA_EDITOR_BIND_TABLE ? 1 : 0;
        });
    };
    // Each cell as declared width x height / computed width x height.
    const auto sizes = [&](const std::vector<tova_pix>& cells) {
        std::string text;
        for (const tova_pix cell : cells) {
            int32_t unit = 0;
            const TElementStyleRef computed = TPageEditor_Read(e, cell, &TEditorElement::fComputedStyle);
            TStyleReader reader;
            TStyleReader_Open(&reader, &computed, TPageEditor_StyleStore(e));
            const int32_t w = TStyleReader_WidthValue(&reader, &unit), h = TStyleReader_HeightValue(&reader, &unit);
            TStyleReader_Close(&reader);
            text += std::to_string(Declared(cell, TOVA_STYLE_NAME_WIDTH)) + "x" +
                    std::to_string(Declared(cell, TOVA_STYLE_NAME_HEIGHT)) + "/" + std::to_string(w) + "x" +
                    std::to_string(h) + " ";
        }
        return text;
    };
    const std::vector<tova_pix> outer = Cells(Body());
    ASSERT_EQ(outer.size(), 2u);
    EXPECT_EQ(sizes(outer), "60x200/60x200 240x200/240x200 ");
    const tova_pix middle = nested_in(outer[1]);
    ASSERT_NE(middle, tova_pix_nil);
    const std::vector<tova_pix> rows = Cells(middle);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(sizes(rows), "240x100/240x100 240x100/240x100 ");
    const tova_pix inner = nested_in(rows[0]);
    ASSERT_NE(inner, tova_pix_nil);
    EXPECT_EQ(sizes(Cells(inner)), "60x100/60x100 180x100/180x100 ");
    // Formatted again, each frame's box fills its new cell.
    for (int32_t i = 0; i < 200 && TBrowser_WindowProgress(&fBrowser, fWindow) == 0; ++i) {
    }
    TPageDepot* depot = e->fPageDepot;
    std::string boxes;
    for (tova_pix at = TPageDepot_NextFrame(depot, tova_pix_nil); at; at = TPageDepot_NextFrame(depot, at))
        if (const TPageFrame record = TPageDepot_ReadFrame(depot, at); !(record.fFrameFlag & TOVA_PAGEFRAME_FLAG_FRAMESET))
            boxes += std::to_string(record.fBoxWidth) + "x" + std::to_string(record.fBoxHeight) + " ";
    EXPECT_EQ(boxes, "60x200 60x100 180x100 240x100 ");
}

// The table of one frameset shares the view again on its own: each cell of
// new sizes has its style made again from them.
TEST_F(FramesInlineTest, AFramesetsTableAloneSharesANewView)
{
    ASSERT_TRUE(LoadShown("<html><frameset cols='100,*,2*' rows='*,40' border=6><frame src=about:a>"
                          "<frame src=about:b><frame src=about:c></frameset></html>"));
    TPageEditor* e = Editor();
    TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    ASSERT_NE(layout, nullptr);
    layout->fViewWidth = 300;
    layout->fViewHeight = 200;
    const tova_pix record = TTree_FirstChild(&e->fPageDepot->fTree, e->fPageDepot->fFrameRoot);
    ASSERT_TRUE(TPageEditor_ResizeFrameSetTable(e, record, tova_pix_nil));
    std::string widths;
    for (const tova_pix cell : Cells(Body())) {
        int32_t unit = 0;
        const TElementStyleRef computed = TPageEditor_Read(e, cell, &TEditorElement::fComputedStyle);
        TStyleReader reader;
        TStyleReader_Open(&reader, &computed, TPageEditor_StyleStore(e));
        widths += std::to_string(TStyleReader_WidthValue(&reader, &unit)) + " ";
        TStyleReader_Close(&reader);
    }
    EXPECT_EQ(widths, "100 63 125 100 63 125 ");
}

}  // namespace

namespace {

// A nested frameset past its parent's cells has no cell, and neither have
// its frames: none takes the cell of a frame before it, nor gets a pane.
TEST_F(FramesInlineTest, AFramesetPastItsParentsCellsShowsNoneOfItsFrames)
{
    ASSERT_TRUE(LoadShown("<html><frameset cols='*' border=0><frame src=about:a>"
                          "<frameset cols='*,*'><frame src=about:b></frameset></frameset></html>"));
    TPageEditor* e = Editor();
    const std::vector<tova_pix> cells = Cells(Body());
    ASSERT_EQ(cells.size(), 1u);
    int32_t frames = 0;
    (void)TPageEditor_WalkDown(e, cells[0], [&](tova_pix at) {
        frames += TPageEditor_ItemTypeID(e, at) == TOVA_EDITOR_TYPEID_ELEMENT &&
                  TPageEditor_ElementBindType(e, at) == TOVA_EDITOR_BIND_IFRAME;
        return 0;
    });
    EXPECT_EQ(frames, 1) << "the cell holds its own frame only";
    TPageDepot* depot = e->fPageDepot;
    std::vector<bool> panes;
    for (tova_pix at = TPageDepot_NextFrame(depot, tova_pix_nil); at; at = TPageDepot_NextFrame(depot, at))
        if (const TPageFrame record = TPageDepot_ReadFrame(depot, at); !(record.fFrameFlag & TOVA_PAGEFRAME_FLAG_FRAMESET))
            panes.push_back(record.fFramePane != nullptr);
    EXPECT_EQ(panes, (std::vector<bool>{true, false}));
}

}  // namespace
