// The style steps of inline boxes on a laid-out page: an inline element's
// spacing is its own step after its style, relative offsets take their
// percentages of the containing block (heights too), and the containing
// block of a box is the block that holds it, or a positioned box's padding
// box; table parts have none of their own.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "tova/libwww/browser/tests/editor_walk_support.h"
#include "tova/libwww/browser/tests/page_draw_support.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_style_box.h"
#include "tova/libwww/layout/tova_editor_style_replaced.h"
#include "tova/libwww/layout/tova_editor_table.h"
#include "tova/libwww/layout/tova_editor_selection.h"
#include "tova/libwww/layout/tova_editor_style_positioned.h"
#include "tova/libwww/css/tova_style.h"
#include "common/operator_style_sheet.h"

namespace {

class BrowserInlineStepsTest : public BrowserWithDrawnPageTest {
protected:
    // The page's elements bound as `bind`, in tree order.
    std::vector<tova_pix> Elements(int32_t bind)
    {
        std::vector<tova_pix> found;
        TPageEditor* e = Editor();
        for (tova_pix p = TTree_Root(&e->fTree); p;) {
            if (TPageEditor_ItemTypeID(e, p) == TOVA_EDITOR_TYPEID_ELEMENT && TPageEditor_ElementBindType(e, p) == bind)
                found.push_back(p);
            p = NextItemInTree(e, p);
        }
        return found;
    }
    int32_t BlockWidth(tova_pix element)
    {
        return TPageEditor_Read(Editor(), TPageEditor_ElementBoxPix(Editor(), element), &TEditorBlock::fSpecifiedWidth);
    }
    // The page's inline elements, laid out, with their spacing step run
    // again now that the blocks' sizes are known.
    std::vector<tova_pix> SpacedInlines()
    {
        const std::vector<tova_pix> spans = Elements(TOVA_EDITOR_BIND_INLINE);
        for (tova_pix span : spans)
            EXPECT_TRUE(TPageEditor_ApplyInlineSpacing(Editor(), span, TPageEditor_ElementBoxPix(Editor(), span)));
        return spans;
    }
    // Loads `page`, whose %s is `markup` with its own %s the style, and
    // gives the last element bound as `bind` (nil, failing, with none).
    tova_pix LoadStyled(const char* page, const char* markup, const char* style, int32_t bind)
    {
        char element[200], text[300];
        std::snprintf(element, sizeof element, markup, style);
        std::snprintf(text, sizeof text, page, element);
        EXPECT_TRUE(Load(text));
        const std::vector<tova_pix> found = Elements(bind);
        EXPECT_FALSE(found.empty());
        return found.empty() ? tova_pix_nil : found.back();
    }
    TEditorInlineStyle InlineOf(tova_pix element)
    {
        const tova_pix box = TPageEditor_ElementBoxPix(Editor(), element);
        TEditorInlineStyle s;
        TPageEditor_CopyStyleEx(Editor(), TPageEditor_Read(Editor(), box, &TEditorInline::fInlineStyle), &s,
                                TOVA_EDITOR_STYLEEX_INLINE);
        return s;
    }
};

TEST_F(BrowserInlineStepsTest, RelativeOffsetsTakeTheirPercentagesOfTheContainingBlock)
{
    ASSERT_TRUE(Load("<div style='width:200px; height:100px'><span style='position:relative; left:10%; top:50%'>a</span>"
                     "<span style='position:relative; right:7px; bottom:3px'>b</span></div>"
                     "<div style='width:200px'><span style='position:relative; top:50%'>c</span></div>"));
    const std::vector<tova_pix> spans = SpacedInlines();
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(InlineOf(spans[0]).fOffsetX, 20);
    EXPECT_EQ(InlineOf(spans[0]).fOffsetY, 50);
    EXPECT_EQ(InlineOf(spans[1]).fOffsetX, -7);
    EXPECT_EQ(InlineOf(spans[1]).fOffsetY, -3);
    // A block of automatic height gives a percentage nothing to take.
    EXPECT_EQ(InlineOf(spans[2]).fOffsetY, 0);

    // A percentage of a very wide block is more than 32 bits hold: the
    // offset stays on its side at the largest length rather than wrapping.
    ASSERT_TRUE(Load("<div style='width:200000px; height:200000px'>"
                     "<span style='position:relative; left:2000000%; bottom:2000000%; margin-left:2000000%'>a</span>"
                     "<div style='position:relative; right:2000000%; top:2000000%'>b</div></div>"));
    const std::vector<tova_pix> wide = SpacedInlines();
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(InlineOf(wide[0]).fOffsetX, TOVA_CSS_LARGEST_NUMBER);
    EXPECT_EQ(InlineOf(wide[0]).fOffsetY, -TOVA_CSS_LARGEST_NUMBER);
    EXPECT_EQ(InlineOf(wide[0]).fMargin[TOVA_EDITOR_SIDE_LEFT], TOVA_CSS_LARGEST_NUMBER) << "a margin alike";
    const std::vector<tova_pix> blocks = Elements(TOVA_EDITOR_BIND_BLOCK);
    ASSERT_GE(blocks.size(), 2u);
    const tova_pix inner = TPageEditor_ElementBoxPix(Editor(), blocks.back());
    ASSERT_EQ(BlockWidth(blocks[blocks.size() - 2]), 200000);
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(Editor(), inner);
    const int32_t dx = box->fOffsetX, dy = box->fOffsetY;
    TPageEditor_UnlocateBlockBoxStyle(Editor(), inner);
    EXPECT_EQ(dx, -TOVA_CSS_LARGEST_NUMBER);
    EXPECT_EQ(dy, TOVA_CSS_LARGEST_NUMBER);
}

TEST_F(BrowserInlineStepsTest, ARelativelyPositionedInlineIsDrawnAndBoundedMovedByItsOffsets)
{
    // Each kind stands in its line where a static one would, and is drawn
    // and repainted moved by its offsets: its bounds (which a loaded
    // picture repaints) move with it.
    struct Row {
        int32_t fBind;
        const char* fMarkup;  // %s: the style
        int32_t fX, fY;
    } rows[] = {
        {TOVA_EDITOR_BIND_INLINE, "<span style='%s'>span</span>", 30, 20},
        {TOVA_EDITOR_BIND_IMAGE, "<img width=40 height=30 style='%s'>", 30, 20},
        {TOVA_EDITOR_BIND_IFRAME, "<iframe width=50 height=20 style='%s'></iframe>", 30, 20},
    };
    const char* kMoved = "position:relative; left:15%; bottom:-20px; top:20px";
    auto bounds = [&](const Row& row, const char* style) {
        const tova_pix element =
            LoadStyled("<div style='width:200px; height:100px'>a%sb</div>", row.fMarkup, style, row.fBind);
        TRect r{};
        int32_t first_x = 0, top_line = 0;
        if (!element) return r;
        const tova_pix box = TPageEditor_ElementBoxPix(Editor(), element);
        EXPECT_TRUE(TPageEditor_ApplyInlineSpacing(Editor(), element, box));
        int32_t dx = 0, dy = 0;
        TPageEditor_InlineOffsets(Editor(), box, &dx, &dy);
        EXPECT_EQ(dx, *style ? row.fX : 0);
        EXPECT_EQ(dy, *style ? row.fY : 0);
        EXPECT_EQ(TPageEditor_ElementBoundsRect(Editor(), element, &r, &first_x, &top_line, tova_true), 1);
        return r;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fMarkup);
        const TRect still = bounds(row, ""), moved = bounds(row, kMoved);
        EXPECT_EQ(moved.fX, still.fX + row.fX);
        EXPECT_EQ(moved.fY, still.fY + row.fY);
        EXPECT_EQ(moved.fWidth, still.fWidth);
        EXPECT_EQ(moved.fHeight, still.fHeight);
    }
}

// A relative inline of no offsets paints just what the same inline in the
// flow paints, where it paints it, selected where the flow's is: its own
// context goes through its own lines and items only, from where it opens
// (in the middle of a line) to where it closes, over lines in between.
TEST_F(BrowserInlineStepsTest, ARelativeInlineOfNoOffsetsPaintsWhatTheSameInlineInTheFlowPaints)
{
    struct Row {
        const char* fName;
        const char* fHtml;  // each {s} is the style of a box that is relative or not
    } rows[] = {
        {"mid-line over three lines",
         "<p>head <b style='{s}'>bold text that runs on over the end of this line and the next one to end "
         "in the middle of a third</b> tail</p>"},
        {"two on a line and one in another",
         "<p>x <b style='{s}'>one</b> y <i style='{s}'>two <b style='{s}'>three</b> four</i> z</p>"},
        {"a picture", "<p>a <img width=20 height=10 style='{s}'> b</p>"},
        {"a box of background and border over lines",
         "<p>a <span style='{s}; background:#ffff00; border:2px solid #ff0000'>boxed text that wraps over the end "
         "of the line</span> b</p>"},
        {"after a paragraph of its own", "<p>first</p><p>second <b style='{s}'>bold</b> last</p>"},
        {"around a block, over three paragraphs",
         "<div>one two <b style='{s}'>three four five six seven eight nine ten eleven<div>twelve</div>thirteen "
         "fourteen fifteen sixteen seventeen eighteen nineteen</b> twenty</div>"},
    };
    auto draw = [&](const char* html, const char* style, bool selected) {
        std::string page = html;
        for (size_t at; (at = page.find("{s}")) != std::string::npos;) page.replace(at, 3, style);
        std::vector<std::string> drawn;
        if (!Load(page)) return drawn;
        // From within the first line's text before the inline to the second line.
        if (selected) {
            TPageEditor_BeginSelectionAt(Editor(), 20, 20);
            TPageEditor_ExtendSelectionTo(Editor(), 60, 30);
        }
        DrawView();
        for (const DrawnItem& d : Drawn()) {
            char line[200];
            std::snprintf(line, sizeof line, "%s %d,%d %dx%d %06X '%s'", d.fWhat.c_str(), d.fRect.fX, d.fRect.fY,
                          d.fRect.fWidth, d.fRect.fHeight, unsigned(d.fColor), d.fText.c_str());
            drawn.push_back(line);
        }
        // A context paints after the flow: the order is its own.
        std::sort(drawn.begin(), drawn.end());
        return drawn;
    };
    for (const Row& row : rows) {
        for (const bool selected : {false, true}) {
            SCOPED_TRACE(std::string(row.fName) + (selected ? ", selected" : ""));
            const std::vector<std::string> in_flow = draw(row.fHtml, "", selected);
            EXPECT_FALSE(in_flow.empty());
            EXPECT_EQ(draw(row.fHtml, "position:relative", selected), in_flow);
        }
    }
}

// A relative inline around a block has lines in the paragraphs before and
// after the block: its text in each is found where it is drawn.
TEST_F(BrowserInlineStepsTest, ARelativeInlineAroundABlockIsFoundInEachOfItsParagraphs)
{
    ASSERT_TRUE(Load("<div>one <b style='position:relative'>two<div>three</div>four</b> five</div>"));
    DrawView();
    for (const char* word : {"two", "four"}) {
        SCOPED_TRACE(word);
        const TRect at = DrawnText(word);
        ASSERT_GE(at.fY, 0);
        const tova_pix hit = TPageEditor_FindItemAt(Editor(), at.fX + 1, at.fY + 1, nullptr);
        EXPECT_EQ(TPageEditor_ItemTypeID(Editor(), hit), TOVA_EDITOR_TYPEID_TEXTFRAGMENT);
    }
}

// An inline's outline is drawn after its line, a ring round its piece, in
// the flow and in a relative inline's own context alike.
TEST_F(BrowserInlineStepsTest, AnInlinesOutlineIsARingRoundItsPiece)
{
    for (const char* style : {"", "position:relative; "}) {
        SCOPED_TRACE(style);
        ASSERT_TRUE(Load(std::string("<p>a <span style='") + style + "outline:2px solid #00ff00'>ring</span> b</p>"));
        DrawView();
        const TRect text = DrawnText("ring");
        ASSERT_GE(text.fY, 0);
        // Across: two pixels out on either side of the text.
        std::vector<std::pair<int32_t, int32_t>> rings;
        for (const DrawnItem& d : Drawn())
            if (d.fWhat == "border" && d.fColor == 0x00FF00) rings.emplace_back(d.fRect.fX, d.fRect.fWidth);
        EXPECT_EQ(rings, (std::vector<std::pair<int32_t, int32_t>>{{text.fX - 2, text.fWidth + 4}}));
    }
}

TEST_F(BrowserInlineStepsTest, ANegativeLimitOfASizeIsNoLimit)
{
    // No size may be below 0, so no limit is: a negative max-width or
    // max-height (or minimum) leaves the box as large as without it, where
    // it once shrank the box to nothing.
    struct Row {
        int32_t fBind;
        const char* fMarkup;  // %s: the style
        bool fLimited;        // a limit of 0 applies (a frame's own size outranks its style)
    } rows[] = {
        {TOVA_EDITOR_BIND_BLOCK, "<div style='%s'>a block of text</div>", true},
        {TOVA_EDITOR_BIND_IMAGE, "<img width=40 height=30 style='%s'>", true},
        {TOVA_EDITOR_BIND_IFRAME, "<iframe width=50 height=20 style='%s'></iframe>", false},
    };
    auto size = [&](const Row& row, const char* style) {
        const tova_pix element = LoadStyled("<div style='width:200px'>%s</div>", row.fMarkup, style, row.fBind);
        if (!element) return std::pair{-1, -1};
        const tova_pix box = TPageEditor_ElementBoxPix(Editor(), element);
        if (row.fBind == TOVA_EDITOR_BIND_BLOCK)
            return std::pair{TPageEditor_Read(Editor(), box, &TEditorBlock::fWidth),
                             TPageEditor_Read(Editor(), box, &TEditorBlock::fHeight)};
        return std::pair{InlineOf(element).fAtomicWidth, InlineOf(element).fAtomicHeight};
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fMarkup);
        const auto plain = size(row, "");
        EXPECT_GT(plain.first, 0);
        EXPECT_GT(plain.second, 0);
        for (const char* style : {"max-width:-5px", "max-height:-5px", "max-width:-5%; max-height:-5%",
                                  "min-width:-5px; min-height:-5%"}) {
            SCOPED_TRACE(style);
            EXPECT_EQ(size(row, style), plain);
        }
        // A limit of 0 still limits.
        EXPECT_EQ(size(row, "max-width:0; max-height:0"), row.fLimited ? std::pair(0, 0) : plain);
    }
}

TEST_F(BrowserInlineStepsTest, ATableACaptionAndACellDrawTheirOutlines)
{
    // Each draws its outline, the offset away outside its box, once the
    // content pass leaves it; one without an outline style draws none.
    struct Row {
        const char* fTable;  // %s: the style of the part
        bool fDrawn;
    } rows[] = {
        {"<table style='%s'><tr><td>a</td></tr></table>", true},
        {"<table><caption style='%s'>c</caption><tr><td>a</td></tr></table>", true},
        {"<table><tr><td style='%s'>a</td></tr></table>", true},
        {"<table><tr><td style='outline-width:3px; outline-color:#123456'>a</td></tr></table>", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fTable);
        char table[300];
        std::snprintf(table, sizeof table, row.fTable, "outline:3px solid #123456; outline-offset:2px");
        ASSERT_TRUE(Load(table));
        DrawView();
        std::vector<TRect> ring;
        for (const DrawnItem& d : Drawn())
            if (d.fWhat == "border" && d.fColor == 0x123456u) ring.push_back(d.fRect);
        EXPECT_EQ(!ring.empty(), row.fDrawn);
    }
}

TEST_F(BrowserInlineStepsTest, AHiddenTablePaintsNoneOfItsCellsBoxes)
{
    // The box walk of a table that does not show passes over its captions
    // and cells: their backgrounds and borders stay unpainted, even where
    // one of them is visible itself.
    struct Row {
        const char* fTableStyle;
        bool fPainted;
    } rows[] = {{"", true}, {"visibility:hidden", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fTableStyle);
        char page[300];
        std::snprintf(page, sizeof page,
                      "<table style='%s'><caption style='visibility:visible; background:#123456'>c</caption>"
                      "<tr><td style='visibility:visible; background:#123456; border:2px solid #123456'>a</td></tr>"
                      "</table>",
                      row.fTableStyle);
        ASSERT_TRUE(Load(page));
        DrawView();
        int32_t fills = 0, borders = 0;
        for (const DrawnItem& d : Drawn())
            if (d.fColor == 0x123456u) (d.fWhat == "fill" ? fills : d.fWhat == "border" ? borders : fills) += 1;
        EXPECT_EQ(fills, row.fPainted ? 2 : 0);
        EXPECT_EQ(borders, row.fPainted ? 1 : 0);
    }
}

TEST_F(BrowserInlineStepsTest, AReplacedItemsPercentageHeightTakesItsContainingBlocksHeight)
{
    // A block of a given height is the base; one of automatic height leaves
    // an old-style page's view (less the body's edges, none here), and a
    // standard page the view's height of the window's top pane, on which
    // the item's boxes then depend (a height of 0: 0).
    struct Row {
        const char* fDoctype;
        const char* fBlock;
        const char* fImage;
        int32_t fWidth, fHeight;  // -1: half the view's height
    } rows[] = {
        {"", "height:80px", "width:40px; height:50%", 40, 40},
        {"", "height:80px", "width:40px; height:100px; max-height:25%", 40, 20},
        {"", "height:80px", "width:40px; height:10px; min-height:50%", 40, 40},
        {"", "height:0", "width:40px; height:50%", 40, 0},
        {"", "", "width:40px; height:50%", 40, -1},
        {"<!DOCTYPE html PUBLIC '-//W3C//DTD HTML 4.01//EN' 'http://www.w3.org/TR/html4/strict.dtd'>", "",
         "width:40px; height:50%", 40, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fDoctype);
        SCOPED_TRACE(row.fImage);
        char page[400];
        std::snprintf(page, sizeof page,
                      "%s<html><body style='margin:0'><div style='%s'><img style='%s'></div></body></html>",
                      row.fDoctype, row.fBlock, row.fImage);
        ASSERT_TRUE(Load(page));
        const bool quirks = (Editor()->fEditorFlag & TOVA_EDITOR_LAYOUTMODE_A) != 0;
        EXPECT_EQ(quirks, !*row.fDoctype);
        const std::vector<tova_pix> images = Elements(TOVA_EDITOR_BIND_IMAGE);
        ASSERT_EQ(images.size(), 1u);
        // The final size step again, at the view the page shows now.
        const tova_pix item = TPageEditor_Read(Editor(), TPageEditor_ElementBoxPix(Editor(), images[0]),
                                               &TEditorInline::fContent);
        ASSERT_TRUE(TPageEditor_ApplyImageSize(Editor(), item, TPageEditor_ParagraphRoomAt(Editor(), tova_pix_nil, item)));
        EXPECT_EQ(InlineOf(images[0]).fAtomicWidth, row.fWidth);
        EXPECT_EQ(InlineOf(images[0]).fAtomicHeight,
                  row.fHeight >= 0 ? row.fHeight : Editor()->fPageLayout->fViewHeight / 2);
        if (!quirks) {
            const tova_pix base = TPageEditor_AncestorOfType(Editor(), item, TOVA_EDITOR_TYPEID_FLOATBASE);
            ASSERT_NE(base, tova_pix_nil);
            EXPECT_TRUE(TPageEditor_Read(Editor(), base, &TEditorFloatBase::fFlag) & 0x400) << "depends on the view";
        }
    }
    // A table cell (or a positioned box) of automatic height is no base, and
    // no view stands in for it: the picture is no taller than without a
    // percentage (a spacer of height 100% leaves its row as it is).
    for (const char* doctype : {"", rows[5].fDoctype}) {
        SCOPED_TRACE(doctype);
        int32_t heights[2] = {-1, -1};
        for (int32_t i = 0; i < 2; ++i) {
            char page[400];
            std::snprintf(page, sizeof page, "%s<table><tr><td><img width=1 %s></td><td>a</td></tr></table>", doctype,
                          i ? "height='100%'" : "");
            ASSERT_TRUE(Load(page));
            const std::vector<tova_pix> images = Elements(TOVA_EDITOR_BIND_IMAGE);
            ASSERT_EQ(images.size(), 1u);
            heights[i] = InlineOf(images[0]).fAtomicHeight;
        }
        EXPECT_LE(heights[1], heights[0]) << "no taller than without the percentage";
    }
}

TEST_F(BrowserInlineStepsTest, SpacingIsItsOwnStepAfterTheStyle)
{
    ASSERT_TRUE(Load("<div style='width:200px'><span style='margin-left:10%; padding-top:4px; border-left:2px solid red'>"
                     "a</span></div>"));
    const std::vector<tova_pix> spans = Elements(TOVA_EDITOR_BIND_INLINE);
    ASSERT_EQ(spans.size(), 1u);
    const tova_pix box = TPageEditor_ElementBoxPix(Editor(), spans[0]);
    ASSERT_TRUE(TPageEditor_ApplyInlineSpacing(Editor(), spans[0], box));
    EXPECT_EQ(InlineOf(spans[0]).fMargin[TOVA_EDITOR_SIDE_LEFT], 20);
    // The style step alone leaves the spacing it found; the spacing step
    // follows the pane's options on negative margins and vertical paddings.
    Editor()->fPane->fOptionWords[1] |= 0x4;
    ASSERT_TRUE(TPageEditor_ApplyInlineStyle(Editor(), spans[0], box));
    EXPECT_EQ(InlineOf(spans[0]).fPadding[TOVA_EDITOR_SIDE_TOP], 4);
    EXPECT_EQ(InlineOf(spans[0]).fBorderWidth[TOVA_EDITOR_SIDE_LEFT], 2);
    ASSERT_TRUE(TPageEditor_ApplyInlineSpacing(Editor(), spans[0], box));
    EXPECT_EQ(InlineOf(spans[0]).fPadding[TOVA_EDITOR_SIDE_TOP], 0);
    EXPECT_EQ(InlineOf(spans[0]).fMargin[TOVA_EDITOR_SIDE_LEFT], 20);
    Editor()->fPane->fOptionWords[1] &= ~0x4u;
}

TEST_F(BrowserInlineStepsTest, TheContainingBlockIsTheHoldingBlockOrAPositionedBoxsPaddingBox)
{
    ASSERT_TRUE(Load("<div style='width:180px; height:60px; padding:5px; border:2px solid black'><span>a</span></div>"
                     "<div style='position:relative; width:150px; height:70px; border:4px solid black'>"
                     "<div style='position:absolute; left:0; top:0; width:90px'><p>b</p></div></div>"
                     "<table><tr><td>c</td></tr></table>"));
    int32_t w = 0, h = 0;
    tova_pix block = tova_pix_nil;
    ASSERT_TRUE(TPageEditor_ContainingBlockSize(Editor(), Elements(TOVA_EDITOR_BIND_INLINE).at(0), &w, &h, &block));
    EXPECT_EQ(w, 180);
    EXPECT_EQ(h, 60);
    EXPECT_NE(block, tova_pix_nil);
    ASSERT_TRUE(
        TPageEditor_ContainingBlockSize(Editor(), Elements(TOVA_EDITOR_BIND_POSITIONEDBLOCK).at(0), &w, &h, &block));
    EXPECT_EQ(w, 150);
    EXPECT_EQ(h, 70);
    // What a positioned box holds has that box as its containing block.
    ASSERT_TRUE(TPageEditor_ContainingBlockSize(Editor(), Elements(TOVA_EDITOR_BIND_BLOCK).back(), &w, &h, &block));
    EXPECT_EQ(w, 90);
    EXPECT_FALSE(TPageEditor_ContainingBlockSize(Editor(), Elements(TOVA_EDITOR_BIND_TCELL).at(0), &w, &h, &block));
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
    EXPECT_EQ(block, tova_pix_nil);
}

TEST_F(BrowserInlineStepsTest, AnImageRestylesByItsOwnStepAndFitsTheRoomOfItsParagraph)
{
    ASSERT_TRUE(Load("<div style='width:150px'>a<img width=20 height=10 style='border:2px solid red; margin-left:10%'>"
                     "</div>"));
    const std::vector<tova_pix> images = Elements(TOVA_EDITOR_BIND_IMAGE);
    ASSERT_EQ(images.size(), 1u);
    const tova_pix box = TPageEditor_ElementBoxPix(Editor(), images[0]);
    const tova_pix item = TPageEditor_Read(Editor(), box, &TEditorInline::fContent);
    ASSERT_EQ(TPageEditor_ItemTypeID(Editor(), item), TOVA_EDITOR_TYPEID_IMAGE);
    EXPECT_EQ(TPageEditor_ParagraphRoomAt(Editor(), tova_pix_nil, item), 150);
    ASSERT_TRUE(TPageEditor_ApplyImageStyle(Editor(), images[0]));
    EXPECT_EQ(InlineOf(images[0]).fBorderWidth[TOVA_EDITOR_SIDE_LEFT], 2);
    ASSERT_TRUE(TPageEditor_ApplyImageSize(Editor(), item, 150));
    EXPECT_EQ(InlineOf(images[0]).fMargin[TOVA_EDITOR_SIDE_LEFT], 15);
    // Its focus mark lies within its borders, inset by the mark's width, at most by half its size.
    struct Row {
        int32_t width;
        TRect rect;
    } rows[] = {
        {3, {5, 5, 30, 20}},
        {0, {2, 2, 36, 26}},
        {50, {20, 15, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        TRect mark{0, 0, 40, 30};
        TPageEditor_ImageFocusRect(Editor(), item, row.width, &mark);
        EXPECT_EQ(mark.fX, row.rect.fX);
        EXPECT_EQ(mark.fY, row.rect.fY);
        EXPECT_EQ(mark.fWidth, row.rect.fWidth);
        EXPECT_EQ(mark.fHeight, row.rect.fHeight);
    }
    // The style step of another kind of replaced item leaves an image alone.
    EXPECT_TRUE(TPageEditor_ApplyReplacedStyle(Editor(), images[0], TOVA_EDITOR_TYPEID_EMBED));
}

TEST_F(BrowserInlineStepsTest, TheMeasureReadsABoxsOwnMetricsAndATablesMarginsOnly)
{
    ASSERT_TRUE(Load("<div style='width:120px; min-width:30%; max-width:50px; margin:4px 10% 6px 8px; "
                     "padding:3px; border:2px solid black'>a</div>"
                     "<div style='width:50%; min-width:20px; max-width:30%'>b</div>"
                     "<table style='width:150px; margin-left:7px; border:5px solid black'><tr><td>c</td></tr></table>"));
    const std::vector<tova_pix> blocks = Elements(TOVA_EDITOR_BIND_BLOCK);
    ASSERT_GE(blocks.size(), 2u);
    TPageEditorBlockWidths m{};
    TPageEditorBlockBoxInfo sp{};
    ASSERT_TRUE(TPageEditor_ReadBoxMetrics(Editor(), blocks[blocks.size() - 2], &m, &sp));
    EXPECT_EQ(m.fWidth, 120);
    EXPECT_EQ(m.fMinWidth, 0) << "a percentage minimum waits for the room";
    EXPECT_EQ(m.fMaxWidth, 50);
    EXPECT_EQ(sp.fMargin[TOVA_EDITOR_SIDE_TOP], 4);
    EXPECT_EQ(sp.fMargin[TOVA_EDITOR_SIDE_RIGHT], 0) << "a percentage margin too";
    EXPECT_EQ(sp.fMargin[TOVA_EDITOR_SIDE_LEFT], 8);
    EXPECT_EQ(sp.fBorderWidth[TOVA_EDITOR_SIDE_LEFT], 2);
    EXPECT_EQ(sp.fPadding[TOVA_EDITOR_SIDE_BOTTOM], 3);
    ASSERT_TRUE(TPageEditor_ReadBoxMetrics(Editor(), blocks.back(), &m, &sp));
    EXPECT_EQ(m.fWidth, -1);
    EXPECT_EQ(m.fMinWidth, 20);
    EXPECT_EQ(m.fMaxWidth, INT_MAX);
    EXPECT_FALSE(sp.fBorderBox);
    ASSERT_TRUE(TPageEditor_ReadTableMetrics(Editor(), Elements(TOVA_EDITOR_BIND_TABLE).at(0), &m, &sp));
    EXPECT_EQ(m.fWidth, -1);
    EXPECT_EQ(m.fMaxWidth, INT_MAX);
    EXPECT_EQ(sp.fMargin[TOVA_EDITOR_SIDE_LEFT], 7);
    EXPECT_EQ(sp.fBorderWidth[TOVA_EDITOR_SIDE_LEFT], 0);
}

TEST_F(BrowserInlineStepsTest, TheLineHeightModeTakesTheFontsOwnLineHeight)
{
    ASSERT_TRUE(Load("<p style='line-height:40px'>a <span style='font-size:12px; line-height:150%'>b</span></p>"));
    const tova_pix p = Elements(TOVA_EDITOR_BIND_BLOCK).back();
    const tova_pix root = TPageEditor_Read(Editor(), TPageEditor_ElementBoxPix(Editor(), p), &TEditorBlock::fInline);
    const tova_pix span = Elements(TOVA_EDITOR_BIND_INLINE).at(0);
    auto root_line = [&] {
        TEditorInlineStyle s;
        TPageEditor_CopyStyleEx(Editor(), TPageEditor_Read(Editor(), root, &TEditorInline::fInlineStyle), &s,
                                TOVA_EDITOR_STYLEEX_INLINE);
        return s.fLineHeight;
    };
    EXPECT_EQ(root_line(), 40);
    EXPECT_EQ(InlineOf(span).fLineHeight, 18) << "150% of the 12 px font";
    uint32_t& word = Editor()->fPane->fOptionWords[TOVA_PANE_HEIGHT_OPTION_WORD];
    const uint32_t kept = word;
    word |= 1u << TOVA_PANE_LINEHEIGHT_MODE_SHIFT;
    ASSERT_TRUE(TPageEditor_ApplyRootInlineStyle(Editor(), p, root));
    ASSERT_TRUE(TPageEditor_ApplyInlineStyle(Editor(), span, TPageEditor_ElementBoxPix(Editor(), span)));
    // The host's font of the page is 13 px from line to line.
    EXPECT_EQ(root_line(), 13);
    EXPECT_EQ(InlineOf(span).fLineHeight, 13);
    int32_t line = 0, num = 0, den = 0;
    TPageEditor_FixedLineHeight(TPageEditor_StyleStore(Editor()), -1, &line, &num, &den);
    EXPECT_EQ(line, -1) << "a font that tells none leaves the store's normal ratio";
    EXPECT_GT(den, 0);
    EXPECT_EQ(num, TPageEditor_StyleStore(Editor())->fDefaults.fLineHeightNum);
    word = kept;
}

TEST_F(BrowserInlineStepsTest, TheWidthModeMakesAWidthAMinimum)
{
    ASSERT_TRUE(Load("<div style='width:80px'>a</div><div>b</div><div style='float:left; width:60px'>c</div>"));
    const std::vector<tova_pix> blocks = Elements(TOVA_EDITOR_BIND_BLOCK);
    ASSERT_GE(blocks.size(), 2u);
    const tova_pix sized = blocks[blocks.size() - 2], plain = blocks.back();
    EXPECT_EQ(BlockWidth(sized), 80);
    const int32_t room = BlockWidth(plain);
    ASSERT_GT(room, 80);
    uint32_t& word = Editor()->fPane->fOptionWords[TOVA_PANE_HEIGHT_OPTION_WORD];
    const uint32_t kept = word;
    word |= 1u << TOVA_PANE_WIDTH_MODE_SHIFT;
    const tova_pix box = TPageEditor_ElementBoxPix(Editor(), sized);
    ASSERT_TRUE(TPageEditor_ApplyBlockWidth(Editor(), sized, box));
    EXPECT_EQ(BlockWidth(sized), room) << "the block fills its container";
    const TEditorBlockBoxStyle* s = TPageEditor_LocateBlockBoxStyle(Editor(), box);
    EXPECT_EQ(s->fMinWidth, 80);
    EXPECT_EQ(s->fMaxWidth, INT_MAX);
    TPageEditor_UnlocateBlockBoxStyle(Editor(), box);
    // The measure of a float's width reads the width as its minimum too.
    const tova_pix floated = Elements(TOVA_EDITOR_BIND_FLOATBLOCK).at(0);
    TPageEditorBlockWidths m{};
    TPageEditorBlockBoxInfo sp{};
    ASSERT_TRUE(TPageEditor_ReadBoxMetrics(Editor(), floated, &m, &sp));
    EXPECT_EQ(m.fWidth, -1);
    EXPECT_EQ(m.fMinWidth, 60);
    word = kept;
    ASSERT_TRUE(TPageEditor_ReadBoxMetrics(Editor(), floated, &m, &sp));
    EXPECT_EQ(m.fWidth, 60);
}

TEST_F(BrowserInlineStepsTest, AnInlinesPercentageSpacingWaitsForTheWidthOfItsLines)
{
    // A cell's content has no width while the page is styled: its lines give its percentages their base.
    ASSERT_TRUE(Load("<table><tr><td style='width:100px'><span style='margin-left:10%; padding-left:3px'>x</span>"
                     "</td></tr></table>"));
    const tova_pix span = Elements(TOVA_EDITOR_BIND_INLINE).at(0);
    int32_t w = -1, h = -1;
    tova_pix block = tova_pix_nil;
    ASSERT_TRUE(TPageEditor_ContainingBlockSize(Editor(), span, &w, &h, &block));
    ASSERT_GE(w, 90);
    EXPECT_EQ(InlineOf(span).fMargin[TOVA_EDITOR_SIDE_LEFT], w / 10);
    EXPECT_EQ(InlineOf(span).fPadding[TOVA_EDITOR_SIDE_LEFT], 3);
    // While the wrapper measures, a percentage is nothing.
    const tova_pix box = TPageEditor_ElementBoxPix(Editor(), span);
    ASSERT_TRUE(TPageEditor_MeasureInlineSpacing(Editor(), span, box));
    EXPECT_EQ(InlineOf(span).fMargin[TOVA_EDITOR_SIDE_LEFT], 0);
    EXPECT_EQ(InlineOf(span).fPadding[TOVA_EDITOR_SIDE_LEFT], 3);
}

TEST_F(BrowserInlineStepsTest, ABorderBoxWidthCountsItsBordersAndPaddings)
{
    ASSERT_TRUE(Load("<div style='box-sizing:border-box; width:100px; padding:10px; border:2px solid black'>a</div>"
                     "<div style='box-sizing:content-box; width:100px; padding:10px'>b</div>"));
    const std::vector<tova_pix> blocks = Elements(TOVA_EDITOR_BIND_BLOCK);
    ASSERT_GE(blocks.size(), 2u);
    EXPECT_EQ(BlockWidth(blocks[blocks.size() - 2]), 76);
    EXPECT_EQ(BlockWidth(blocks.back()), 100);
}

// A positioned box's width is its content's whatever its box-sizing says,
// measured and laid out alike.
TEST_F(BrowserInlineStepsTest, APositionedBoxReadsNoBoxSizing)
{
    ASSERT_TRUE(Load("<div style='position:absolute; box-sizing:border-box; width:100px; padding:10px'>a</div>"));
    const std::vector<tova_pix> boxes = Elements(TOVA_EDITOR_BIND_POSITIONEDBLOCK);
    ASSERT_EQ(boxes.size(), 1u);
    const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(Editor(), TPageEditor_ElementBoxPix(Editor(), boxes[0]));
    EXPECT_EQ(b.fSpecifiedWidth, 100);
    EXPECT_EQ(b.fWidth, 120);  // the paddings outside it
    EXPECT_FALSE(b.fBlockFlag & TOVA_EDITOR_BLOCK_BORDERBOX);
}

TEST_F(BrowserInlineStepsTest, AFixedBoxsRoomIsTheViewOrWhatTheClassTellsAndTheRootsIsTheView)
{
    ASSERT_TRUE(Load("<div style='position:fixed; top:0; width:50%'>a</div>"
                     "<div style='position:absolute; bottom:0; height:10%'>b</div>"));
    const std::vector<tova_pix> boxes = Elements(TOVA_EDITOR_BIND_POSITIONEDBLOCK);
    ASSERT_EQ(boxes.size(), 2u);
    auto base_of = [&](tova_pix element) {
        return TTree_Parent(&Editor()->fTree, TPageEditor_ElementBoxPix(Editor(), element));
    };
    const int32_t view_w = Editor()->fPageLayout->fViewWidth, view_h = Editor()->fPageLayout->fViewHeight;
    int32_t w = 0, h = 0;
    EXPECT_EQ(TPageEditor_FloatBaseAvailableSize(Editor(), base_of(boxes[0]), &w, &h), tova_pix_nil);
    EXPECT_EQ(w, view_w);
    EXPECT_EQ(h, view_h);
    // Laid out in less than the view, a fixed box has only that.
    TPageLayout* layout = Editor()->fPageLayout;
    const int32_t content_w = layout->fContentWidth, content_h = layout->fContentHeight;
    layout->fContentWidth = view_w + 50;
    layout->fContentHeight = view_h / 2;
    (void)TPageEditor_FloatBaseAvailableSize(Editor(), base_of(boxes[0]), &w, &h);
    EXPECT_EQ(w, view_w);
    EXPECT_EQ(h, view_h / 2);
    layout->fContentWidth = content_w;
    layout->fContentHeight = content_h;
    // The page is shorter than the view: the root's box is the view all the same.
    EXPECT_NE(TPageEditor_FloatBaseAvailableSize(Editor(), base_of(boxes[1]), &w, &h), tova_pix_nil);
    EXPECT_EQ(w, view_w);
    EXPECT_EQ(h, view_h);
    const_cast<TPageEditorClass*>(Editor()->fClass)->fViewSizeOf = [](TPageEditor*, int32_t* io_w, int32_t* io_h) {
        *io_w = 400;
        *io_h = 600;
    };
    tova_pix block = tova_pix_nil;
    EXPECT_TRUE(TPageEditor_ContainingBlockSize(Editor(), boxes[0], &w, &h, &block));
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 600);
    const_cast<TPageEditorClass*>(Editor()->fClass)->fViewSizeOf = nullptr;
}

TEST_F(BrowserInlineStepsTest, MarginsWithAutoTellTheAutoSidesAndTakePercentagesOfTheBase)
{
    ASSERT_TRUE(Load("<div style='margin:5px auto 10% 3px'>a</div><div style='margin-left:auto'>b</div><div>c</div>"));
    const std::vector<tova_pix> blocks = Elements(TOVA_EDITOR_BIND_BLOCK);
    ASSERT_GE(blocks.size(), 3u);
    struct Row {
        size_t fFromEnd;
        int32_t fMargins[4];
        bool fLeftAuto, fRightAuto;
    } rows[] = {
        {3, {5, 0, 20, 3}, false, true},
        {2, {0, 0, 0, 0}, true, false},
        {1, {0, 0, 0, 0}, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fFromEnd);
        const TElementStyleRef computed =
            TPageEditor_Read(Editor(), blocks[blocks.size() - row.fFromEnd], &TEditorElement::fComputedStyle);
        TStyleReader reader;
        TStyleReader_Open(&reader, &computed, TPageEditor_StyleStore(Editor()));
        int32_t margins[4] = {-9, -9, -9, -9}, left_origin = 0, right_origin = 0;
        tova_bool left_auto = tova_true, right_auto = tova_true;
        TStyleReader_MarginsWithAuto(&reader, margins, 200, &left_auto, &left_origin, &right_auto, &right_origin);
        TStyleReader_Close(&reader);
        for (int32_t side = 0; side < 4; ++side) EXPECT_EQ(margins[side], row.fMargins[side]) << side;
        EXPECT_EQ(left_auto != tova_false, row.fLeftAuto);
        EXPECT_EQ(right_auto != tova_false, row.fRightAuto);
        // An auto side has its value's origin: the page's own style.
        EXPECT_EQ(left_origin, row.fLeftAuto ? int32_t(TOVA_STYLE_ORIGIN_STYLE_ATTR) : int32_t(TOVA_STYLE_ORIGIN_DEFAULT));
        EXPECT_EQ(right_origin, row.fRightAuto ? int32_t(TOVA_STYLE_ORIGIN_STYLE_ATTR) : int32_t(TOVA_STYLE_ORIGIN_DEFAULT));
    }
}

TEST_F(BrowserInlineStepsTest, AMarkersFlagsTellItsPlaceWhetherItShowsAndWhetherItIsAnImage)
{
    ASSERT_TRUE(Load("<ul><li>a</li><li style='list-style-type:none'>b</li><li style='list-style-image:url(m.gif)'>c</li>"
                     "<li style='list-style-position:inside'>d</li><li style='list-style-type:none; list-style-image:url(n.gif)'>e</li></ul>"));
    std::vector<uint32_t> flags;
    for (tova_pix item : Elements(TOVA_EDITOR_BIND_BLOCK)) {
        const tova_pix block = TPageEditor_ElementBoxPix(Editor(), item);
        if (!(TPageEditor_Read(Editor(), block, &TEditorBlock::fBlockFlag) & TOVA_EDITOR_BLOCK_HAS_MARKER)) continue;
        tova_pix marker_inline = tova_pix_nil;
        if (const tova_pix marker = TPageEditor_ListItemMarker(Editor(), block, &marker_inline))
            flags.push_back(TPageEditor_Read(Editor(), marker, &TEditorMarker::fWord) & 0x7u);
    }
    const std::vector<uint32_t> expected = {0x2, 0x0, 0x6, 0x3, 0x6};
    EXPECT_EQ(flags, expected);
}

// A list's place for its markers passes down to its items unless a sheet
// gives the item a place of its own: the handset's default sheet does so
// for every item, so a page that wants markers inside says so on the items.
TEST_F(BrowserInlineStepsTest, AnItemsOwnMarkerPlaceOutranksTheOneItsListPassesDown)
{
    const struct {
        const char* name;
        bool handset_sheet;
        std::vector<uint32_t> inside;
    } rows[] = {
        {"without the default sheet", false, {1, 1, 1}},
        {"with the handset's default sheet", true, {0, 0, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const char* sheet = row.handset_sheet ? kOperatorDefaultStyleSheet : "body { color:#000000; }\n";
        ASSERT_TRUE(TBrowser_SetStyleSheetText(&fBrowser, 1, sheet, int32_t(std::strlen(sheet))));
        ASSERT_TRUE(Load("<ul style='list-style-position:inside'><li>a</li><li>b</li>"
                         "<li style='list-style-position:inside'>c</li></ul>"));
        std::vector<uint32_t> inside;
        for (tova_pix item : Elements(TOVA_EDITOR_BIND_BLOCK)) {
            const tova_pix block = TPageEditor_ElementBoxPix(Editor(), item);
            tova_pix marker_inline = tova_pix_nil;
            if (const tova_pix marker = TPageEditor_ListItemMarker(Editor(), block, &marker_inline))
                inside.push_back(TPageEditor_Read(Editor(), marker, &TEditorMarker::fWord) & 0x1u);
        }
        EXPECT_EQ(inside, row.inside);
    }
}

// The lines of an element's text reach into the boxes that continue its
// flow: in a page of standards a table's and a cell's but not a float's; in
// a page of quirks a float's but not a table's.
TEST_F(BrowserInlineStepsTest, LinesReachIntoTheBoxesThatContinueTheFlowOfTheirPagesMode)
{
    ASSERT_TRUE(Load("<div style='text-decoration:underline'>a<table><tr><td>t</td></tr></table>"
                     "<div style='float:left'>f</div>"
                     "<table style='position:absolute; top:90px'><tr><td>p</td></tr></table></div>"));
    const std::vector<tova_pix> cells = Elements(TOVA_EDITOR_BIND_TCELL);
    const std::vector<tova_pix> floats = Elements(TOVA_EDITOR_BIND_FLOATBLOCK);
    ASSERT_EQ(cells.size(), 2u);
    ASSERT_EQ(floats.size(), 1u);
    TPageEditor* e = Editor();
    const auto underlined = [&](tova_pix element) {
        return (TPageEditor_ElementDecorationFlags(e, element, 0, tova_false) & TOVA_STYLE_TEXTDECOR_UNDERLINE) != 0;
    };
    const auto restyle = [&](bool quirks) {
        TPageEditor_SetLayoutModeA(e, quirks ? tova_true : tova_false);
        TPageEditor_WalkDown(e, TTree_Root(&e->fTree), [&](tova_pix pix) -> int32_t {
            if (TPageEditor_ItemTypeID(e, pix) != TOVA_EDITOR_TYPEID_ELEMENT) return 0;
            const tova_pix box = TPageEditor_ElementBoxPix(e, pix);
            if (TPageEditor_ItemTypeID(e, box) == TOVA_EDITOR_TYPEID_BLOCK)
                (void)TPageEditor_ApplyRootInlineStyle(e, pix, TPageEditor_Read(e, box, &TEditorBlock::fInline));
            return 0;
        });
    };
    const bool was = (e->fEditorFlag & TOVA_EDITOR_LAYOUTMODE_A) != 0;
    // A positioned table is out of the flow in either.
    restyle(false);
    EXPECT_TRUE(underlined(cells[0]));
    EXPECT_FALSE(underlined(cells[1]));
    EXPECT_FALSE(underlined(floats[0]));
    restyle(true);
    EXPECT_FALSE(underlined(cells[0]));
    EXPECT_FALSE(underlined(cells[1]));
    EXPECT_TRUE(underlined(floats[0]));
    restyle(was);
}

// A block whose focus the restyle decided shows its own: with the class's
// flag a focused container's focus bits pass to it no more.
TEST_F(BrowserInlineStepsTest, AnElementWhoseFocusWasDecidedKeepsItsOwnFocusBitsUnderTheClassFlag)
{
    ASSERT_TRUE(Load("<div>a<div>b</div></div>"));
    const std::vector<tova_pix> blocks = Elements(TOVA_EDITOR_BIND_BLOCK);
    ASSERT_GE(blocks.size(), 2u);
    TPageEditor* e = Editor();
    const tova_pix outer = blocks[blocks.size() - 2], inner = blocks.back();
    // The inner block's style carries the restyle's decision: marked, not shown.
    TElementStyleStore* store = TPageEditor_StyleStore(e);
    TElementStyleRef declared = TPageEditor_Read(e, inner, &TEditorElement::fDeclaredStyle);
    TElementStyleRef marked = 0;
    TStyleWriter writer;
    ASSERT_TRUE(TStyleWriter_Begin(&writer, store, &marked, &marked, TOVA_STYLE_ORIGIN_CODE));
    TStyleWriter_MergeStyle(&writer, &declared);
    ASSERT_NE(TStyleWriter_SetBitFlagWord(&writer, TOVA_STYLE_NAME_X_TEXT_STATE, 0, TOVA_STYLE_ENUM_ANON,
                                          TOVA_STYLE_TEXTDECOR_MARKED),
              nullptr);
    ASSERT_TRUE(TStyleWriter_End(&writer));
    TPageEditor_EditAs<TEditorElement>(e, inner, [&](TEditorElement* el) {
        TElementStyleRef_Release(&el->fDeclaredStyle, store);
        el->fDeclaredStyle = marked;
    });
    (void)TPageEditor_ElementDecorationFlags(e, outer, TOVA_STYLE_TEXTDECOR_FOCUSED, tova_true);
    const auto focus_bits = [&](bool flag) {
        auto* cls = const_cast<TPageEditorClass*>(e->fClass);
        const uint32_t was = cls->fFlags;
        cls->fFlags = flag ? was | TOVA_EDITORCLASS_FLAG_OWN_FOCUS_BITS : was & ~uint32_t(TOVA_EDITORCLASS_FLAG_OWN_FOCUS_BITS);
        EXPECT_TRUE(TPageEditor_ComputeElementStyle(e, inner));
        const tova_pix box = TPageEditor_ElementBoxPix(e, inner);
        EXPECT_TRUE(TPageEditor_ApplyRootInlineStyle(e, inner, TPageEditor_Read(e, box, &TEditorBlock::fInline)));
        cls->fFlags = was;
        return TPageEditor_ElementDecorationFlags(e, inner, 0, tova_false) &
               (TOVA_STYLE_TEXTDECOR_FOCUSED | TOVA_STYLE_TEXTDECOR_MARKED);
    };
    EXPECT_EQ(focus_bits(false), uint32_t(TOVA_STYLE_TEXTDECOR_FOCUSED | TOVA_STYLE_TEXTDECOR_MARKED));
    EXPECT_EQ(focus_bits(true), uint32_t(TOVA_STYLE_TEXTDECOR_MARKED));
}

// Debug frames tell each block's kind by colour and width: red a positioned
// box, blue a float, green a table's boxes; none without the flag.
TEST_F(BrowserInlineStepsTest, DebugFramesTellEachBlocksKind)
{
    ASSERT_TRUE(Load("<div style='position:absolute; top:100px'>p</div><div style='float:left'>f</div>"
                     "<table><tr><td>c</td></tr></table>"));
    DrawView();
    EXPECT_EQ(FillsOf(0xFF0000) + FillsOf(0x0000FF) + FillsOf(0x00FF00), 0);
    Editor()->fEditorFlag |= TOVA_EDITOR_DEBUG_FRAMES;
    DrawView();
    Editor()->fEditorFlag &= ~uint32_t(TOVA_EDITOR_DEBUG_FRAMES);
    EXPECT_EQ(FillsOf(0xFF0000), 4);
    EXPECT_EQ(FillsOf(0x0000FF), 4);
    EXPECT_GE(FillsOf(0x00FF00), 4);
    // A frame of 2: two strips across, two down between them.
    const auto strips = [&](uint32_t color) {
        std::vector<TRect> found;
        for (const DrawnItem& d : Drawn())
            if (d.fWhat == "fill" && d.fColor == color) found.push_back(d.fRect);
        return found;
    };
    const std::vector<TRect> red = strips(0xFF0000);
    ASSERT_EQ(red.size(), 4u);
    // A float's frame is as wide, a table's boxes' frames half that.
    EXPECT_EQ(strips(0x0000FF).at(0).fHeight, 2);
    EXPECT_EQ(strips(0x00FF00).at(0).fHeight, 1);
    EXPECT_EQ(red[0].fHeight, 2);
    EXPECT_EQ(red[1].fHeight, 2);
    EXPECT_EQ(red[2].fWidth, 2);
    EXPECT_EQ(red[3].fWidth, 2);
    EXPECT_EQ(red[2].fY, red[0].fY + 2);
    EXPECT_EQ(red[1].fY, red[2].fY + red[2].fHeight);
}

// The host's system colours are the page's: its elements' built-in looks take them.
TEST_F(BrowserInlineStepsTest, TheHostsSystemColoursAreThePagesOwn)
{
    uint32_t host[TOVA_STYLE_SYSTEM_COLORS] = {};
    host[4] = 0x102030;  // ButtonFace
    fBrowser.fSystemColors = host;
    ASSERT_TRUE(Load("<button>b</button>"));
    TPageEditor* e = Editor();
    auto colour = [&](tova_pix element, int32_t name) {
        const TElementStyleRef computed = TPageEditor_Read(e, element, &TEditorElement::fComputedStyle);
        TStyleReader reader;
        TStyleReader_Open(&reader, &computed, TPageEditor_StyleStore(e));
        uint32_t rgb = 0;
        if (const TStyleTuple* tuple = TStyleReader_FindTuple(&reader, name))
            TStyleReader_ResolveColor(&reader, tuple, &rgb);
        TStyleReader_Close(&reader);
        return rgb;
    };
    EXPECT_EQ(colour(Elements(TOVA_EDITOR_BIND_INLINEBLOCK).at(0), TOVA_STYLE_NAME_BACKGROUND_COLOR), 0x102030u);
    fBrowser.fSystemColors = nullptr;
}

}  // namespace

// A list item's own vertical-align, a length or a percentage too, does not
// lift its marker: the marker stands on the line as an unaligned item's would.
TEST_F(BrowserInlineStepsTest, AListItemsVerticalAlignLengthLeavesItsMarkerOnTheLine)
{
    ASSERT_TRUE(Load("<ul><li>a</li><li style='vertical-align:3px'>b</li><li style='vertical-align:50%'>c</li>"
                     "<li style='vertical-align:-3em'>d</li></ul>"));
    std::vector<int32_t> tops;
    for (tova_pix item : Elements(TOVA_EDITOR_BIND_BLOCK)) {
        const tova_pix block = TPageEditor_ElementBoxPix(Editor(), item);
        tova_pix marker_inline = tova_pix_nil;
        const tova_pix marker = TPageEditor_ListItemMarker(Editor(), block, &marker_inline);
        if (!marker) continue;
        TEditorInlineStyle s;
        TPageEditor_CopyStyleEx(Editor(), TPageEditor_Read(Editor(), marker_inline, &TEditorInline::fInlineStyle), &s,
                                TOVA_EDITOR_STYLEEX_INLINE);
        EXPECT_NE(s.fVerticalAlign, TOVA_STYLE_ENUM_ANON) << tops.size();
        // Each marker's bottom against its item's first baseline.
        const tova_pix paragraph = TTree_Parent(&Editor()->fTree, marker);
        const tova_pix line = TTree_FirstChild(&Editor()->fTree, TPageEditor_Read(Editor(), paragraph, &TEditorParagraph::fLineRoot));
        ASSERT_NE(line, tova_pix_nil);
        const TEditorLineRecord l = TPageEditor_Read(Editor(), line, &TEditorLine::fLine);
        const TRect r = TPageEditor_Read(Editor(), marker, &TEditorMarker::fRect);
        tops.push_back(r.fY + r.fHeight - (l.fY + l.fBaseline));
    }
    ASSERT_EQ(tops.size(), 4u);
    for (size_t i = 1; i < tops.size(); ++i) EXPECT_EQ(tops[i], tops[0]) << i;
}
