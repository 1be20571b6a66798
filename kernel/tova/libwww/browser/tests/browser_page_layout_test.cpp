// Browser pages laid out: fonts, floats, blocks and positioned boxes as the
// made page places them.
#include <algorithm>
#include <cstring>
#include <functional>

#include "tova/libwww/browser/tests/browser_page_support.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_dump.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_table.h"

namespace {

// A display record's fonts: its font table (as the record lays it out) and
// procedures that count what they are asked.
struct DisplayFontEntry {
    int32_t fCharsetId;
    const char* fFaceName;
    int32_t fWork[4];
    uint8_t fWorkBytes[36];
    void* fFont;
};
struct DisplayFontTable {
    int32_t fReserved;
    int32_t fDefaultSize;
    int32_t fSizes[8];
    DisplayFontEntry* fEntries;
    int32_t fEntryCount;
    DisplayFontEntry* fEntries2;
    int32_t fEntryCount2;
};
struct DisplayFontLog {
    int32_t fMade = 0;
    int32_t fDisposed = 0;
    int32_t fMeasured = 0;
    std::vector<std::string> fFaces;
};
DisplayFontLog gDisplayFonts;
int32_t gFontObject = 0;
void* DisplayCreateFont(void*, const DisplayFontEntry* entry, int32_t, void*, const void*, void*)
{
    ++gDisplayFonts.fMade;
    gDisplayFonts.fFaces.push_back(entry && entry->fFaceName ? entry->fFaceName : "");
    return &gFontObject;
}
void DisplayDisposeFont(void*) { ++gDisplayFonts.fDisposed; }
void DisplayMetrics(void*, void*, int32_t out[5])
{
    const int32_t m[5] = {12, 4, 16, 6, 17};
    for (int32_t i = 0; i < 5; ++i) out[i] = m[i];
}
int32_t DisplayNoWidths(void*, void*, void*, int16_t*) { return 0; }
int32_t DisplayTextWidth(void*, void*, const char*, int32_t length, int32_t)
{
    ++gDisplayFonts.fMeasured;
    return 6 * length;
}

TEST_F(BrowserPageTest, PagesMeasureWithTheFontsOfTheDisplayRecord)
{
    gDisplayFonts = DisplayFontLog{};
    TBrowser_SetFontProcs(&fBrowser, nullptr);
    DisplayFontEntry entries[2] = {{1, "Gothic", {0, 0, -1, -1}, {}, nullptr}, {4, "Sans", {0, 0, -1, -1}, {}, nullptr}};
    DisplayFontTable table{0, 16, {32, 32, 28, 24, 16, 14, 12, 10}, entries, 2, entries, 2};
    fDisplay[7] = &table;
    fDisplay[9] = reinterpret_cast<void*>(DisplayCreateFont);
    fDisplay[10] = reinterpret_cast<void*>(DisplayDisposeFont);
    fDisplay[11] = reinterpret_cast<void*>(DisplayMetrics);
    fDisplay[12] = reinterpret_cast<void*>(DisplayNoWidths);
    fDisplay[13] = reinterpret_cast<void*>(DisplayTextWidth);
    TBrowser_SetAWSInterfaceX(&fBrowser, 0, fDisplay);
    ASSERT_NE(TBrowserPane_FontDatabase(fRoot), nullptr);
    ASSERT_TRUE(Load("<p>measured text"));
    RunWindow();
    ASSERT_NE(TBrowserPane_PageParts(fRoot), nullptr);
    EXPECT_GE(gDisplayFonts.fMade, 1);
    EXPECT_EQ(gDisplayFonts.fFaces.front(), "Gothic");  // the language set's faces come first
    EXPECT_GT(gDisplayFonts.fMeasured, 0);
    // The next page gives the fonts of the one before back.
    ASSERT_TRUE(Load("<p>again"));
    RunWindow();
    EXPECT_GE(gDisplayFonts.fDisposed, 1);
    TBrowserPane_EndPage(fRoot);
    EXPECT_EQ(gDisplayFonts.fDisposed, gDisplayFonts.fMade);
}

// A window whose words are not wrapped does not scroll its pages sideways.
TEST_F(BrowserPageTest, AWindowWithoutWordWrappingLaysItsPagesOutWithoutSidewaysScrolling)
{
    for (const int32_t wrap : {1, 0}) {
        SCOPED_TRACE(wrap);
        TBrowser_WindowSetWordWrap(&fBrowser, fWindow, wrap);
        ASSERT_TRUE(Load("<p>text"));
        RunWindow();
        const TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->fNoHorizontalScroll, wrap == 0 ? tova_true : tova_false);
    }
    TBrowser_WindowSetWordWrap(&fBrowser, fWindow, 1);
}

TEST_F(BrowserPageTest, AnInlineMeasuresAndDrawsInItsOwnPageFont)
{
    ASSERT_TRUE(Load("<html><body><p>ab<font size=\"7\">cd</font></p></body></html>"));
    RunWindow();
    TPageEditor* editor = RootEditor();
    ASSERT_NE(editor, nullptr);
    // Every INLINE of the page with its style record.
    std::vector<std::pair<tova_pix, TEditorInlineStyle>> inlines;
    // Each element's INLINE: its own, or its block's.
    auto walk = [&](auto& self, tova_pix pix) -> void {
        if (TPageEditor_ItemTypeID(editor, pix) == TOVA_EDITOR_TYPEID_ELEMENT) {
            tova_pix box = TPageEditor_Read(editor, pix, &TEditorElement::fBox);
            if (box && TPageEditor_ItemTypeID(editor, box) == TOVA_EDITOR_TYPEID_BLOCK)
                box = TPageEditor_Read(editor, box, &TEditorBlock::fInline);
            if (box && TPageEditor_ItemTypeID(editor, box) == TOVA_EDITOR_TYPEID_INLINE) {
                TEditorInlineStyle s;
                TPageEditor_CopyStyleEx(editor, TPageEditor_Read(editor, box, &TEditorInline::fInlineStyle), &s,
                                        TOVA_EDITOR_STYLEEX_INLINE);
                inlines.emplace_back(box, s);
            }
        }
        for (tova_pix c = TTree_FirstChild(&editor->fTree, pix); c; c = TTree_Next(&editor->fTree, c)) self(self, c);
    };
    walk(walk, TTree_Root(&editor->fTree));
    const auto large = std::find_if(inlines.begin(), inlines.end(), [](const auto& i) { return i.second.fAscent == 20; });
    const auto small = std::find_if(inlines.begin(), inlines.end(), [](const auto& i) { return i.second.fAscent == 10; });
    ASSERT_NE(large, inlines.end());
    ASSERT_NE(small, inlines.end());
    EXPECT_EQ(large->second.fDescent, 5);
    EXPECT_EQ(small->second.fDescent, 2);
    // One record per family, size and style, shared by the inlines that ask for it.
    EXPECT_NE(large->second.fPageFont, tova_pix_nil);
    EXPECT_NE(large->second.fPageFont, small->second.fPageFont);
    EXPECT_EQ(TPageEditor_InlinePageFont(editor, large->first), large->second.fPageFont);

    const TPageEditorTextSource* source = editor->fTextSource;
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->fTextWidth(source->fUser, large->first, "cd", 2), 22);
    EXPECT_EQ(source->fTextWidth(source->fUser, small->first, "ab", 2), 14);
    EXPECT_EQ(source->fTextHeight(source->fUser, large->first), 25);
    EXPECT_EQ(source->fFont(source->fUser, large->first), reinterpret_cast<void*>(page_host::kLargeFont));
    // Without an inline the page's default font answers.
    EXPECT_EQ(source->fTextWidth(source->fUser, tova_pix_nil, "ab", 2), 14);
}

// An em and an ex are the page font's, not the font size's: the small font
// tells an em of 12 and an ex of 5 whatever size it stands for; a 24 px root
// font becomes the page's own, in which text without a font is measured.
TEST_F(BrowserPageTest, LengthsCountByTheMetricsOfThePageFontAndTheRootsFontIsThePages)
{
    TPageEditor* editor = LaidOut("<html style=\"font-size:24px\"><body style=\"margin:0\">"
                                  "<div style=\"font-size:14px; margin-left:1em; padding-left:2ex; width:3em\">x</div>"
                                  "<p style=\"margin:0; width:2em\">y<span style=\"font-size:0.5em\">z</span></p>"
                                  "</body></html>");
    ASSERT_NE(editor, nullptr);
    const auto block_of = [&](int32_t tag) {
        return TPageEditor_CopyOf<TEditorBlock>(editor,
                                                TPageEditor_Read(editor, ItemsOf(tag).at(0), &TEditorElement::fBox));
    };
    const TEditorBlock div = block_of(TOVA_HTML_TAG_DIV);
    EXPECT_EQ(div.fMargin[TOVA_EDITOR_SIDE_LEFT], 12);
    EXPECT_EQ(div.fSpecifiedWidth, 36);
    TEditorBlockBoxStyle box;
    TPageEditor_CopyStyleEx(editor, div.fBoxStyle, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    EXPECT_EQ(box.fPadding[TOVA_EDITOR_SIDE_LEFT], 10);
    // The large font's em is 25.
    EXPECT_EQ(block_of(TOVA_HTML_TAG_P).fSpecifiedWidth, 50);
    EXPECT_EQ(TBrowserPane_PageParts(fRoot)->fDepot.fDefaultFontMetrics, page_host::kLargeFont);
    // A whole size asks for a font of whole pixels, a fractional one in thousandths.
    TPageDepot* depot = &TBrowserPane_PageParts(fRoot)->fDepot;
    const auto font_of = [&](int32_t tag) {
        const tova_pix element = ItemsOf(tag).at(0);
        TElementStyleRef style = TPageEditor_Read(editor, element, &TEditorElement::fComputedStyle);
        TStyleReader reader;
        TStyleReader_Open(&reader, &style, TPageEditor_StyleStore(editor));
        const tova_pix pix = TPageEditor_FindFont(editor, &reader);
        TStyleReader_Close(&reader);
        return TTree_ReadItem<TPageFont>(&depot->fTree, pix);
    };
    const TPageFont whole = font_of(TOVA_HTML_TAG_DIV), fraction = font_of(TOVA_HTML_TAG_SPAN);
    EXPECT_EQ(whole.fFractional, 0);
    EXPECT_EQ(whole.fSize, 14);
    EXPECT_EQ(fraction.fFractional, 1);
    EXPECT_EQ(fraction.fSize, 12500);  // half the large font's em of 25
    const TPageEditorTextSource* source = editor->fTextSource;
    EXPECT_EQ(source->fTextWidth(source->fUser, tova_pix_nil, "ab", 2), 22);
}

// Outside the quirks layout a heading's em size is its size step's height
// over the default step's in the handset's own fonts, whatever sizes the
// handset has: h4 (the default step) is the text's 1 em, h1 here twice
// that. A step the handset has no size for keeps the usual height (10 px
// for size 1). The default step is 12 px, its host font's em.
TEST_F(BrowserPageTest, AStandardsPageSizesItsHeadingsByTheHandsetsFontSizes)
{
    const int32_t sizes[8] = {30, 24, 19, 15, 12, 10, 0, 8};  // size 7 down to the smallest
    for (int32_t i = 0; i < 8; ++i)
        fFonts.fDatabase.fSizes[i] = sizes[i];
    TPageEditor* editor = LaidOut("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
                                  "\"http://www.w3.org/TR/html4/strict.dtd\">"
                                  "<html><body><p>t</p><h1>a</h1><h2>b</h2><h3>c</h3><h4>d</h4><h5>e</h5><h6>f</h6>"
                                  "</body></html>");
    ASSERT_NE(editor, nullptr);
    TPageDepot* depot = &TBrowserPane_PageParts(fRoot)->fDepot;
    // A heading's font size in thousandths of a pixel.
    const auto milli_of = [&](int32_t tag) {
        TElementStyleRef style = TPageEditor_Read(editor, ItemsOf(tag).at(0), &TEditorElement::fComputedStyle);
        TStyleReader reader;
        TStyleReader_Open(&reader, &style, TPageEditor_StyleStore(editor));
        const tova_pix pix = TPageEditor_FindFont(editor, &reader);
        TStyleReader_Close(&reader);
        const TPageFont font = TTree_ReadItem<TPageFont>(&depot->fTree, pix);
        return int64_t(font.fFractional ? font.fSize : font.fSize * 1000);
    };
    const int64_t em = milli_of(TOVA_HTML_TAG_P);
    EXPECT_EQ(milli_of(TOVA_HTML_TAG_H4), em);
    const struct {
        int32_t fTag;
        int32_t fStep;  // its size step's height
    } rows[] = {{TOVA_HTML_TAG_H1, 24}, {TOVA_HTML_TAG_H2, 19}, {TOVA_HTML_TAG_H3, 15},
                {TOVA_HTML_TAG_H5, 10}, {TOVA_HTML_TAG_H6, 10}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fTag);
        EXPECT_NEAR(double(milli_of(row.fTag)), double(em * row.fStep / 12), 100.0);
    }
}

TEST_F(BrowserPageTest, WhitespaceBetweenBlocksTakesNoRoomAndListMarkersStandInTheirItemsFont)
{
    ASSERT_TRUE(Load("<html><body>\n<h1>Head</h1>\n<p>Text</p>\n<ul>\n<li style=\"font-size: 30px\">Big</li>\n</ul>\n"
                     "</body></html>"));
    RunWindow();
    TPageEditor* editor = RootEditor();
    ASSERT_NE(editor, nullptr);
    auto block_of = [&](int32_t tag) {
        const std::vector<tova_pix> items = ItemsOf(tag);
        EXPECT_EQ(items.size(), 1u);
        return items.empty() ? TEditorBlock{}
                             : TPageEditor_CopyOf<TEditorBlock>(editor, TPageEditor_Read(editor, items[0], &TEditorElement::fBox));
    };
    const TEditorBlock h1 = block_of(TOVA_HTML_TAG_H1), p = block_of(TOVA_HTML_TAG_P), ul = block_of(TOVA_HTML_TAG_UL);
    ASSERT_GT(h1.fMargin[TOVA_EDITOR_SIDE_BOTTOM], 0);
    ASSERT_GT(p.fMargin[TOVA_EDITOR_SIDE_TOP], 0);
    // The blocks stand their larger margin apart, with nothing for the line ends between them.
    EXPECT_EQ(p.fY - (h1.fY + h1.fHeight), std::max(h1.fMargin[TOVA_EDITOR_SIDE_BOTTOM], p.fMargin[TOVA_EDITOR_SIDE_TOP]));
    EXPECT_EQ(ul.fY - (p.fY + p.fHeight), std::max(p.fMargin[TOVA_EDITOR_SIDE_BOTTOM], ul.fMargin[TOVA_EDITOR_SIDE_TOP]));

    // The bullet is measured in its list item's font and stands clear of the text,
    // above the baseline.
    const tova_pix li = TPageEditor_Read(editor, ItemsOf(TOVA_HTML_TAG_LI).at(0), &TEditorElement::fBox);
    const tova_pix paragraph = TTree_FirstChild(&editor->fTree, li);
    ASSERT_EQ(TPageEditor_ItemTypeID(editor, paragraph), TOVA_EDITOR_TYPEID_PARAGRAPH);
    const tova_pix marker = TTree_FirstChild(&editor->fTree, paragraph);
    ASSERT_EQ(TPageEditor_ItemTypeID(editor, marker), TOVA_EDITOR_TYPEID_MARKER);
    const TEditorMarker m = TPageEditor_CopyOf<TEditorMarker>(editor, marker);
    EXPECT_EQ(m.fRect.fHeight, 12);  // half the large font's 25
    EXPECT_EQ(m.fRect.fX + m.fRect.fWidth, -TOVA_EDITOR_MARKER_GAP_DEFAULT);
    const tova_pix line = TTree_FirstChild(&editor->fTree, TPageEditor_Read(editor, paragraph, &TEditorParagraph::fLineRoot));
    const TEditorLineRecord l = TPageEditor_CopyOf<TEditorLine>(editor, line).fLine;
    EXPECT_EQ(l.fHeight, 25);
    EXPECT_GT(m.fRect.fY, l.fY + l.fBaseline - 20);  // below the font's ascent
    EXPECT_LT(m.fRect.fY + m.fRect.fHeight, l.fY + l.fBaseline);
}

TEST_F(BrowserPageTest, AFloatTakesItsStyledWidthAndMarginsAndAnAutoOneShrinksToItsContent)
{
    TPageEditor* editor = LaidOut("<html><body><div style=\"float:left; width:60px; margin-right:5px\">Left float box</div>"
                                  "<div style=\"float:right\">Right shrink</div><p>Text beside them.</p>"
                                  "<div style=\"float:left; width:50%\">Half</div></body></html>");
    ASSERT_NE(editor, nullptr);
    const std::vector<tova_pix> divs = ItemsOf(TOVA_HTML_TAG_DIV);
    ASSERT_EQ(divs.size(), 3u);
    // A percentage takes the width of the block that holds the float, known once that is laid out.
    const tova_pix half = TPageEditor_Read(editor, divs[2], &TEditorElement::fBox);
    const tova_pix holder = TPageEditor_AncestorOfType(editor, TTree_Parent(&editor->fTree, half), TOVA_EDITOR_TYPEID_BLOCK);
    const int32_t room = TPageEditor_CopyOf<TEditorBlock>(editor, holder).fSpecifiedWidth;
    ASSERT_GT(room, 0);
    EXPECT_EQ(TPageEditor_CopyOf<TEditorBlock>(editor, half).fSpecifiedWidth, room / 2);
    const TEditorBlock left = TPageEditor_CopyOf<TEditorBlock>(editor, TPageEditor_Read(editor, divs[0], &TEditorElement::fBox));
    const TEditorBlock right = TPageEditor_CopyOf<TEditorBlock>(editor, TPageEditor_Read(editor, divs[1], &TEditorElement::fBox));
    EXPECT_EQ(left.fSpecifiedWidth, 60);
    EXPECT_EQ(left.fMargin[TOVA_EDITOR_SIDE_RIGHT], 5);
    EXPECT_EQ(right.fSpecifiedWidth, 12 * 7);  // "Right shrink" in the small font
}

// A paragraph's margins from the browser's own sheet give way at the top of
// a table cell and at the end of the page, where the page's own margin, a
// block's border, or a block that is no paragraph keeps them.
TEST_F(BrowserPageTest, AParagraphsDefaultMarginGivesWayAtTheTopOfACellButNotTheAuthorsOrBelowABorder)
{
    const struct {
        const char* name;
        const char* html;
        int32_t fTag;         // the element measured
        bool fDefaultMargin;  // it stands its default margin below its block's top
        int32_t fOffset;      // else this far
    } rows[] = {
        {"the default margin at a cell's top", "<table><tr><td><p>x</p></td></tr></table>", TOVA_HTML_TAG_P, false, 0},
        {"the page's own margin at a cell's top", "<table><tr><td><p style='margin-top:7px'>x</p></td></tr></table>",
         TOVA_HTML_TAG_P, false, 7},
        {"the default margin below a border", "<div style='border-top:1px solid'><p>x</p></div>", TOVA_HTML_TAG_P, true, 1},
        {"a list's default margin at a cell's top", "<table><tr><td><ul><li>x</li></ul></td></tr></table>",
         TOVA_HTML_TAG_UL, true, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string html = std::string("<html><body>") + row.html + "</body></html>";
        TPageEditor* editor = LaidOut(html.c_str());
        ASSERT_NE(editor, nullptr);
        const std::vector<tova_pix> measured = ItemsOf(row.fTag);
        ASSERT_EQ(measured.size(), 1u);
        const tova_pix box = TPageEditor_Read(editor, measured[0], &TEditorElement::fBox);
        const tova_pix holder = TTree_Parent(&editor->fTree, box);
        ASSERT_EQ(TPageEditor_ItemTypeID(editor, holder), TOVA_EDITOR_TYPEID_BLOCK);
        int32_t x = 0, y = 0, holder_x = 0, holder_y = 0;
        (void)TPageEditor_ItemPosition(editor, box, &x, &y);
        (void)TPageEditor_ItemPosition(editor, holder, &holder_x, &holder_y);
        const int32_t margin = TPageEditor_CopyOf<TEditorBlock>(editor, box).fMargin[TOVA_EDITOR_SIDE_TOP];
        if (row.fDefaultMargin) {
            ASSERT_GT(margin, 0);
        }
        EXPECT_EQ(y - holder_y, row.fOffset + (row.fDefaultMargin ? margin : 0));
    }
    // A page that ends in a paragraph ends as if the paragraph had no margins
    // (the body has none of its own to collapse with).
    const auto page_height = [&](const char* html, int32_t* out_bottom_margin) {
        TPageEditor* editor = LaidOut(html);
        EXPECT_NE(editor, nullptr);
        const std::vector<tova_pix> paragraphs = ItemsOf(TOVA_HTML_TAG_P);
        EXPECT_EQ(paragraphs.size(), 1u);
        if (!editor || paragraphs.size() != 1) return -1;
        const tova_pix box = TPageEditor_Read(editor, paragraphs[0], &TEditorElement::fBox);
        *out_bottom_margin = TPageEditor_CopyOf<TEditorBlock>(editor, box).fMargin[TOVA_EDITOR_SIDE_BOTTOM];
        tova_pix root = box;
        for (tova_pix up = TTree_Parent(&editor->fTree, box); TPageEditor_ItemTypeID(editor, up) == TOVA_EDITOR_TYPEID_BLOCK;
             up = TTree_Parent(&editor->fTree, up))
            root = up;
        return TPageEditor_CopyOf<TEditorBlock>(editor, root).fHeight;
    };
    int32_t default_margin = 0, no_margin = 0;
    const int32_t with_default = page_height("<html><body style='margin:0'><p>x</p></body></html>", &default_margin);
    const int32_t without = page_height("<html><body style='margin:0'><p style='margin:0'>x</p></body></html>", &no_margin);
    EXPECT_GT(default_margin, 0);
    EXPECT_EQ(no_margin, 0);
    EXPECT_EQ(with_default, without);
}

// A table's margins stand on its wrapper block, whose only content is the
// table: its top margin keeps the table as far below what precedes it as a
// block's would, collapsing with the margins it meets as a block's do.
TEST_F(BrowserPageTest, ATablesTopMarginStandsAboveItWhereverItIsPlaced)
{
    const char* ten = "<div style='height:10px'></div>";
    const struct {
        const char* name;
        std::string html;
        int32_t fY;                  // the table's top on the page
        bool fParagraphMarginAbove;  // plus the larger of that margin and the table's below the paragraph
    } rows[] = {
        {"after a block", std::string(ten) + "<table style='margin:30px'>", 40, false},
        {"margin-top alone", std::string(ten) + "<table style='margin-top:30px'>", 40, false},
        {"first in the body", "<table style='margin:30px'>", 30, false},
        {"in a div, through its top", std::string(ten) + "<div><table style='margin:30px'></div>", 40, false},
        {"in a div, below its border", std::string(ten) + "<div style='border-top:2px solid'><table style='margin:30px'></div>",
         42, false},
        {"floated", std::string(ten) + "<table style='float:left;margin:30px'>", 40, false},
        {"cleared below a float, without collapsing",
         "<div style='float:left;width:20px;height:50px'></div><table style='clear:left;margin:30px'>", 80, false},
        {"inline", "<div>x<table style='display:inline-table;margin:30px'></div>", 30, false},
        {"positioned", "<div style='position:relative;height:90px'><table style='position:absolute;top:5px;margin:30px'></div>",
         35, false},
        {"after a paragraph's larger soft margin", "<p style='height:10px'></p><table style='margin:1px'>", 10, true},
        {"after a paragraph's smaller soft margin", "<p style='height:10px'></p><table style='margin:60px'>", 10, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string html = "<html><body style='margin:0'>" + row.html + "<tr><td>x</td></tr></table></body></html>";
        TPageEditor* editor = LaidOut(html.c_str());
        ASSERT_NE(editor, nullptr);
        const std::vector<tova_pix> tables = ItemsOf(TOVA_HTML_TAG_TABLE);
        ASSERT_EQ(tables.size(), 1u);
        const tova_pix wrapper = TPageEditor_Read(editor, tables[0], &TEditorElement::fBox);
        int32_t expected = row.fY;
        if (row.fParagraphMarginAbove) {
            const std::vector<tova_pix> paragraphs = ItemsOf(TOVA_HTML_TAG_P);
            ASSERT_EQ(paragraphs.size(), 1u);
            const tova_pix p = TPageEditor_Read(editor, paragraphs[0], &TEditorElement::fBox);
            const int32_t soft = TPageEditor_CopyOf<TEditorBlock>(editor, p).fMargin[TOVA_EDITOR_SIDE_BOTTOM];
            ASSERT_GT(soft, 1);
            ASSERT_LT(soft, 60);
            expected += std::max(soft, TPageEditor_CopyOf<TEditorBlock>(editor, wrapper).fMargin[TOVA_EDITOR_SIDE_TOP]);
        }
        int32_t x = 0, y = 0;
        (void)TPageEditor_ItemPosition(editor, wrapper, &x, &y);
        EXPECT_EQ(y, expected);
    }
}

// A table whose height is a percentage takes it of the height its block
// finds through its ancestors, as a block beside it does (the view's here);
// a positioned one of its containing block's, 200 high.
TEST_F(BrowserPageTest, ATablesPercentageHeightIsOfTheHeightFoundThroughItsAncestors)
{
    const struct {
        const char* name;
        const char* before;
        const char* style;
        int32_t fHeight;  // -1: the block's beside it
    } rows[] = {
        {"in the flow", "", "", -1},
        {"floated", "", "float:left", -1},
        {"positioned", "<div style='position:relative; height:200px'>", "position:absolute; top:0", 100},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string html = std::string("<html><body><div style='height:100%'>d</div>") + row.before +
                                 "<table height='50%' style='" + row.style + "'><tr><td>x</td></tr></table></body></html>";
        TPageEditor* editor = LaidOut(html.c_str());
        ASSERT_NE(editor, nullptr);
        const std::vector<tova_pix> divs = ItemsOf(TOVA_HTML_TAG_DIV);
        const std::vector<tova_pix> tables = ItemsOf(TOVA_HTML_TAG_TABLE);
        ASSERT_GE(divs.size(), 1u);
        ASSERT_EQ(tables.size(), 1u);
        const int32_t block = TPageEditor_CopyOf<TEditorBlock>(editor, TPageEditor_Read(editor, divs[0], &TEditorElement::fBox)).fHeight;
        ASSERT_GT(block, 200);
        const int32_t expected = row.fHeight >= 0 ? row.fHeight : block / 2;
        const tova_pix wrapper = TPageEditor_Read(editor, tables[0], &TEditorElement::fBox);
        const tova_pix table = TTree_LastChild(&editor->fTree, wrapper);
        ASSERT_EQ(TPageEditor_ItemTypeID(editor, table), TOVA_EDITOR_TYPEID_TABLE);
        EXPECT_EQ(TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_SPECHEIGHT), expected);
        EXPECT_EQ(TPageEditor_CopyOf<TEditorBlock>(editor, wrapper).fHeight, expected);
    }
}

TEST_F(BrowserPageTest, AnImageInABlockOfItsOwnSpansItsContainingBlockAndAFloatedOneCarriesItsClearAndVisibility)
{
    TPageEditor* editor = LaidOut("<html><body><div style=\"width:100px\"><img width=20 height=10 style=\"display:block\"></div>"
                                  "<img width=20 height=10 style=\"float:left;clear:left;visibility:hidden\"><p>text</p></body></html>");
    ASSERT_NE(editor, nullptr);
    const std::vector<tova_pix> images = ItemsOf(TOVA_HTML_TAG_IMG);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(TPageEditor_ElementBindType(editor, images[0]), 10);
    const TEditorBlock own = TPageEditor_CopyOf<TEditorBlock>(editor, CarrierOf(editor, images[0]));
    EXPECT_EQ(own.fSpecifiedWidth, 100);
    EXPECT_EQ(own.fWidth, 100);

    EXPECT_EQ(TPageEditor_ElementBindType(editor, images[1]), 8);
    const tova_pix floated = CarrierOf(editor, images[1]);
    EXPECT_TRUE(TPageEditor_CopyOf<TEditorBlock>(editor, floated).fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH);
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(editor, floated);
    EXPECT_EQ(box->fClear, TOVA_STYLE_ENUM_LEFT);
    TPageEditor_UnlocateBlockBoxStyle(editor, floated);
    const TEditorBlockExStyle* ex = TPageEditor_LocateBlockExStyle(editor, floated);
    EXPECT_EQ(ex->fVisibility, TOVA_STYLE_ENUM_HIDDEN);
    TPageEditor_UnlocateBlockExStyle(editor, floated);
}

TEST_F(BrowserPageTest, APositionedImageIsPlacedAsItsObjectWithItsSpacingByItsOffsets)
{
    TPageEditor* editor = LaidOut("<html><body><p>text</p>"
                                  "<img width=20 height=10 style=\"position:absolute;left:5px;top:7px;border:2px solid;margin:3px\">"
                                  "<img width=20 height=10 style=\"position:absolute;right:5px;top:0\"></body></html>");
    ASSERT_NE(editor, nullptr);
    const std::vector<tova_pix> images = ItemsOf(TOVA_HTML_TAG_IMG);
    ASSERT_EQ(images.size(), 2u);
    struct Placed {
        int32_t fX, fY, fWidth;
    };
    auto placed = [&](tova_pix element) {
        const tova_pix block = CarrierOf(editor, element);
        int32_t x = 0, y = 0;
        (void)TPageEditor_ItemPosition(editor, block, &x, &y);
        return Placed{x, y, TPageEditor_CopyOf<TEditorBlock>(editor, block).fWidth};
    };
    // The margins and borders are the image's own, inside the placed box: not added to its offsets again.
    const Placed first = placed(images[0]);
    EXPECT_EQ(first.fX, 5);
    EXPECT_EQ(first.fY, 7);
    EXPECT_EQ(first.fWidth, 20 + 2 * 3 + 2 * 2);
    // Anchored at the right by the image's width.
    const tova_pix base = TTree_Parent(&editor->fTree, CarrierOf(editor, images[1]));
    int32_t width = 0, height = 0;
    (void)TPageEditor_FloatBaseAvailableSize(editor, base, &width, &height);
    ASSERT_GT(width, 40);
    EXPECT_EQ(placed(images[1]).fX, width - 5 - 20);
}

// An object that takes its size from itself, not from its style, is anchored
// at the right and the bottom of its containing block by that size.
TEST_F(BrowserPageTest, APositionedObjectOfItsOwnSizeIsAnchoredByThatSize)
{
    const struct {
        const char* fMarkup;
        int32_t fTag;
        int32_t fWidth = -1;  // of a percentage: the containing block's share, not the object's own block's
    } cases[] = {
        {"<iframe style=\"position:absolute;right:5px;bottom:7px\"></iframe>", TOVA_HTML_TAG_IFRAME},
        {"<embed src=\"m.swf\" style=\"position:absolute;right:5px;bottom:7px\">", TOVA_HTML_TAG_EMBED},
        {"<iframe style=\"position:absolute;right:5px;top:7px;border:3px solid\"></iframe>", TOVA_HTML_TAG_IFRAME},
        {"<iframe style=\"position:absolute;right:5px;top:7px;width:50%\"></iframe>", TOVA_HTML_TAG_IFRAME, 500},
        {"<embed src=\"m.swf\" style=\"position:absolute;right:5px;bottom:7px;width:30%\">", TOVA_HTML_TAG_EMBED, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fMarkup);
        const std::string page =
            std::string("<html><body><div style=\"position:relative;width:1000px;height:600px\"><p>text</p>") +
            c.fMarkup + "</div></body></html>";
        TPageEditor* editor = LaidOut(page.c_str());
        ASSERT_NE(editor, nullptr);
        const std::vector<tova_pix> objects = ItemsOf(c.fTag);
        ASSERT_EQ(objects.size(), 1u);
        const tova_pix block = CarrierOf(editor, objects[0]);
        const TEditorBlock carrier = TPageEditor_CopyOf<TEditorBlock>(editor, block);
        ASSERT_GT(carrier.fWidth, 0);
        ASSERT_GT(carrier.fHeight, 0);
        if (c.fWidth >= 0) {
            const TEditorInlineStyle* own =
                TPageEditor_LocateInlineStyle(editor, TPageEditor_Read(editor, objects[0], &TEditorElement::fBox));
            EXPECT_EQ(own->fAtomicWidth, c.fWidth);
            TPageEditor_UnlocateInlineStyle(editor, TPageEditor_Read(editor, objects[0], &TEditorElement::fBox));
        }
        int32_t x = 0, y = 0;
        (void)TPageEditor_ItemPosition(editor, block, &x, &y);
        const std::vector<tova_pix> divs = ItemsOf(TOVA_HTML_TAG_DIV);
        ASSERT_EQ(divs.size(), 1u);
        int32_t left = 0, top = 0;
        (void)TPageEditor_ItemPosition(editor, TPageEditor_ElementBoxPix(editor, divs[0]), &left, &top);
        EXPECT_EQ(x - left, 1000 - 5 - carrier.fWidth);
        if (std::strstr(c.fMarkup, "bottom"))
            EXPECT_EQ(y - top, 600 - 7 - carrier.fHeight);
        else
            EXPECT_EQ(y - top, 7);
    }
}

// A positioned table's measured widths hold its own borders and paddings, a
// block's do not: anchored at the right, either's border box stands at the
// offset and is as wide as its content with its edges.
TEST_F(BrowserPageTest, APositionedBoxAnchoredAtTheRightEndsAtItsOffset)
{
    const struct {
        const char* fOpen;
        const char* fClose;
        int32_t fTag;
    } kinds[] = {
        {"<table style=\"position:absolute;right:7px;top:0;", "\"><tr><td>cell</td></tr></table>", TOVA_HTML_TAG_TABLE},
        {"<div style=\"position:absolute;right:7px;top:0;", "\">cell</div>", TOVA_HTML_TAG_DIV},
    };
    const struct {
        const char* fStyle;
        int32_t fSides;  // the left and right borders and paddings together
    } edges[] = {{"", 0}, {"border:5px solid", 10}, {"padding:4px", 8}, {"border:3px solid;padding:2px", 10}};
    for (const auto& kind : kinds) {
        int32_t bare = -1;
        for (const auto& edge : edges) {
            SCOPED_TRACE(std::string(kind.fOpen) + edge.fStyle);
            const std::string box = std::string(kind.fOpen) + edge.fStyle + kind.fClose;
            const std::string page = "<html><body><span style=\"position:relative;display:block;width:300px;height:200px\">" +
                                     box + "</span></body></html>";
            TPageEditor* editor = LaidOut(page.c_str());
            ASSERT_NE(editor, nullptr);
            const std::vector<tova_pix> spans = ItemsOf(TOVA_HTML_TAG_SPAN);
            const std::vector<tova_pix> placed = ItemsOf(kind.fTag);
            ASSERT_EQ(placed.size(), 1u);
            ASSERT_FALSE(spans.empty());
            TRect rect{}, holder{};
            int32_t first_x = 0, top_line = 0;
            ASSERT_EQ(TPageEditor_ElementBoundsRect(editor, placed[0], &rect, &first_x, &top_line, tova_true), 1);
            ASSERT_EQ(TPageEditor_ElementBoundsRect(editor, spans[0], &holder, &first_x, &top_line, tova_true), 1);
            ASSERT_GT(rect.fWidth, 0);
            EXPECT_EQ(rect.fX + rect.fWidth, holder.fX + 300 - 7);
            if (bare < 0) bare = rect.fWidth;
            EXPECT_EQ(rect.fWidth, bare + edge.fSides);
        }
    }
}

// A relatively positioned body is the containing block of the boxes placed
// absolutely in it, as any relatively positioned block is, and moves by its
// offsets with what it holds.
TEST_F(BrowserPageTest, ARelativelyPositionedBodyHoldsItsAbsolutelyPlacedBoxes)
{
    const struct {
        const char* fBody;
        int32_t fX, fY;  // where the placed box lands: from the body's box when relative, else on the page
    } cases[] = {
        {"position:relative;margin:30px;border:1px solid", 1 + 5, 1 + 7},
        {"position:relative;margin:0;left:20px;top:10px", 5, 7},
        {"display:table;position:relative;margin:30px", 5, 7},
        {"margin:30px", 5, 7},  // not positioned: the page holds it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fBody);
        TPageEditor* editor = LaidOut((std::string("<html><body style='") + c.fBody +
                                       "'><p>text</p><div style='position:absolute;left:5px;top:7px'>a</div></body></html>")
                                          .c_str());
        ASSERT_NE(editor, nullptr);
        const std::vector<tova_pix> divs = ItemsOf(TOVA_HTML_TAG_DIV), bodies = ItemsOf(TOVA_HTML_TAG_BODY);
        ASSERT_EQ(divs.size(), 1u);
        ASSERT_EQ(bodies.size(), 1u);
        int32_t x = 0, y = 0, body_x = 0, body_y = 0;
        (void)TPageEditor_ItemPosition(editor, TPageEditor_ElementBoxPix(editor, divs[0]), &x, &y);
        (void)TPageEditor_ItemPosition(editor, TPageEditor_ElementBoxPix(editor, bodies[0]), &body_x, &body_y);
        if (strstr(c.fBody, "relative")) {
            EXPECT_EQ(x - body_x, c.fX);
            EXPECT_EQ(y - body_y, c.fY);
            // The offsets move the body and what it holds.
            if (strstr(c.fBody, "left:20px")) {
                EXPECT_EQ(body_x, 20);
            }
        } else {
            EXPECT_EQ(body_x, 30);
            EXPECT_EQ(x, c.fX);
            EXPECT_EQ(y, c.fY);
        }
    }
}

// The layout dump names each item of the made page, an element with its tag
// and where its boxes lie, so that a page whose picture changed shows which
// box moved; a buffer too small takes what fits and learns the whole length.
TEST_F(BrowserPageTest, TheLayoutDumpSaysWhereEachElementsBoxesLie)
{
    TPageEditor* editor = LaidOut("<html><body><p>Hi</p><div style='width:50px;height:20px'></div></body></html>");
    ASSERT_NE(editor, nullptr);
    TPageOutline* outline = &TBrowserPane_PageParts(fRoot)->fNetDocs.fCurrent->fOutline;
    const int32_t length = TPageEditor_DumpLayout(editor, outline, nullptr, 0);
    ASSERT_GT(length, 0);
    std::string text(size_t(length) + 1, '\0');
    ASSERT_EQ(TPageEditor_DumpLayout(editor, outline, text.data(), length + 1), length);
    text.resize(size_t(length));
    EXPECT_EQ(text, "ELEMENT 0,0 240x74\n"
                    "  ELEMENT <body> 10,15 220x44\n"
                    "    ELEMENT <p> 10,15 220x12\n"
                    "      TEXTNODE\n"
                    "    ELEMENT <div> 10,39 50x20\n");
    char small[10];
    EXPECT_EQ(TPageEditor_DumpLayout(editor, outline, small, sizeof(small)), length);
    EXPECT_EQ(std::string(small), text.substr(0, 9));
}

// Each element's line gives the bounds the page answers for it, its own
// boxes with those of all it holds but what an out-of-flow box holds, also
// deep in a nest, while a box is not placed, and when the dump has no room
// to keep them as it goes.
TEST_F(BrowserPageTest, TheLayoutDumpGivesEachElementTheBoundsThePageAnswers)
{
    std::string html = "<html><body><div style='width:60px'>a<div style='position:absolute;left:150px;top:200px;"
                       "width:20px;height:20px'><p style='position:relative;left:40px'>far</p></div>"
                       "<span style='position:relative;top:30px'>b<img width=8 height=8 src=x.gif></span></div>"
                       "<table><tr><td>c</td><td style='float:right'>d</td></tr></table><span></span>";
    for (int i = 0; i < 60; ++i) html += "<div style='margin-left:1px'>";
    html += "deep";
    for (int i = 0; i < 60; ++i) html += "</div>";
    TPageEditor* editor = LaidOut((html + "</body></html>").c_str());
    ASSERT_NE(editor, nullptr);
    TPageOutline* outline = &TBrowserPane_PageParts(fRoot)->fNetDocs.fCurrent->fOutline;
    auto dump = [&] {
        std::string text(size_t(TPageEditor_DumpLayout(editor, outline, nullptr, 0)) + 1, '\0');
        text.resize(size_t(TPageEditor_DumpLayout(editor, outline, text.data(), int32_t(text.size()))));
        return text;
    };
    // The page's own answers, element by element in the dump's order; the
    // deepest element seen.
    tova_pix deepest = tova_pix_nil;
    auto answers = [&] {
        std::string expected;
        std::function<void(tova_pix, int)> walk = [&](tova_pix item, int depth) {
            // Past 40 levels the dump keeps the indent of the 40th.
            expected += std::string(size_t(2 * std::min(depth, 40)), ' ') + TPageEditor_ItemType(editor, item)->fName;
            if (TPageEditor_ItemTypeID(editor, item) == TOVA_EDITOR_TYPEID_ELEMENT) {
                deepest = item;
                const tova_pix doc = TPageEditor_CopyOf<TEditorElement>(editor, item).fDocNode;
                const char* name = nullptr;
                int32_t name_length = 0;
                if (doc && TPageOutline_ItemTypeID(outline, doc) == TOVA_OUTLINE_TYPEID_ELEMENT &&
                    HTMLElement_TokenName(TPageOutline_HTMLToken(outline, doc), &name, &name_length) && name)
                    expected += " <" + std::string(name, size_t(name_length)) + ">";
                TRect r{};
                int32_t x = 0, line = 0;
                const int32_t placed = TPageEditor_ElementBoundsRect(editor, item, &r, &x, &line, tova_true);
                char box[64];
                std::snprintf(box, sizeof(box), " %d,%d %dx%d", int(r.fX), int(r.fY), int(r.fWidth), int(r.fHeight));
                expected += placed == -2 ? " unplaced" : r.fWidth <= 0 && r.fHeight <= 0 ? " empty" : box;
            }
            expected += "\n";
            for (tova_pix c = TTree_FirstChild(&editor->fTree, item); c; c = TTree_Next(&editor->fTree, c))
                walk(c, depth + 1);
        };
        const tova_pix root = TTree_Root(&editor->fTree);
        for (tova_pix item = TTree_FirstChild(&editor->fTree, root); item; item = TTree_Next(&editor->fTree, item))
            walk(item, 0);
        return expected;
    };
    const std::string text = dump();
    EXPECT_EQ(text, answers());
    // The positioned box stands for what it holds: its paragraph, moved by its
    // own offsets past the box, widens neither it nor the block around it.
    EXPECT_NE(text.find("<div> 150,200 20x20\n"), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("<div> 10,15 160x205\n"), std::string::npos);
    EXPECT_NE(text.find("<p> 190,"), std::string::npos);
    EXPECT_NE(text.find("<span> empty\n"), std::string::npos);
    TovaFailAllocationAt(1);
    EXPECT_EQ(dump(), text) << "without room for its table";
    EXPECT_TRUE(TovaAllocationFailureDelivered());
    TovaFailAllocationAt(0);
    // A box not placed yet makes its element and all around it unplaced.
    ASSERT_NE(deepest, tova_pix_nil);
    const tova_pix box = TPageEditor_ElementBoxPix(editor, deepest);
    const int32_t y = TPageEditor_CopyOf<TEditorBlock>(editor, box).fY;
    TPageEditor_EditAs<TEditorBlock>(editor, box, [](TEditorBlock* b) { b->fY = INT_MIN; });
    const std::string unplaced = dump();
    EXPECT_EQ(unplaced, answers());
    size_t count = 0;
    for (size_t at = unplaced.find(" unplaced\n"); at != std::string::npos; at = unplaced.find(" unplaced\n", at + 1))
        ++count;
    EXPECT_EQ(count, 2u + 60u) << "the root, the body and the nest's divs";
    TPageEditor_EditAs<TEditorBlock>(editor, box, [&](TEditorBlock* b) { b->fY = y; });
}

// A window showing one of its frames magnified shows that frame where its
// root pane's page would be painted.
TEST_F(BrowserPageTest, ARootPaneWithAMagnifiedFramePaintsThatFrame)
{
    ASSERT_TRUE(Load("<p>root</p>"));
    RunWindow();
    TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    ASSERT_NE(layout, nullptr);
    TBrowserPane* frame = nullptr;
    ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &frame), 0);
    ASSERT_NE(frame, nullptr);
    int frame_host = 0;
    TBrowserPane_AttachHostPane(&fBrowser, frame, &frame_host);
    static std::vector<void*> filled;
    filled.clear();
    fDisplay[kCoreAWS_FillRect] =
        reinterpret_cast<void*>(+[](void* host, void*, const TRect*, uint32_t) { filled.push_back(host); });
    fWindow->fSelectedPane = frame;
    int32_t dc = 0;
    const TRect rect{0, 0, 50, 40};
    TPageLayout_Paint(layout, &dc, &rect);
    EXPECT_EQ(filled, std::vector<void*>{&frame_host});
    fWindow->fSelectedPane = nullptr;
    filled.clear();
    TPageLayout_Paint(layout, &dc, &rect);
    EXPECT_EQ(std::count(filled.begin(), filled.end(), static_cast<void*>(&frame_host)), 0);
    fDisplay[kCoreAWS_FillRect] = nullptr;
    TBrowserPane_ForgetHostPane(frame, &frame_host);
}

// Each paint's time counts for the browser's longest paint.
TEST_F(BrowserPageTest, APaintRaisesTheBrowsersLongestPaint)
{
    ASSERT_TRUE(Load("<p>text</p>"));
    RunWindow();
    TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    ASSERT_NE(layout, nullptr);
    fBrowser.fLongestPaint = 0;
    const TRect rect{0, 0, 50, 40};
    int32_t dc = 0;
    TovaTestClock::Set(3);  // every read of the clock is 3 ms on
    TPageLayout_Paint(layout, &dc, &rect);
    TovaTestClock::Set(0);
    EXPECT_GE(fBrowser.fLongestPaint, 3);
    const int32_t longest = fBrowser.fLongestPaint;
    TPageLayout_Paint(layout, &dc, &rect);
    EXPECT_EQ(fBrowser.fLongestPaint, longest) << "a quicker paint keeps it";
}

// An event handed to the page layout is handled with the pane's painting
// held: whatever the page marks for painting meanwhile is painted once,
// after it.
int32_t gUpdates = 0;
int32_t gHeldDuringEvent = -1;
int32_t RepaintTwice(void*, TPageEventBag* bag, TPageEvent*, uintptr_t, uintptr_t)
{
    gHeldDuringEvent = bag->fPane->fPaintHoldCount;
    for (int i = 0; i < 2; ++i) {
        TBrowserPane_ChangeFlags(bag->fPane, TOVA_PANE_NEEDS_UPDATE, 0);
        TBrowserPane_UpdateDisplay(bag->fPane);
    }
    return 0;
}

TEST_F(BrowserPageTest, AnEventHandedToTheLayoutIsPaintedOnceAfterIt)
{
    ASSERT_TRUE(Load("<p>text</p>"));
    RunWindow();
    TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    ASSERT_NE(layout, nullptr);
    TAWSInterface panes{};
    panes.fWords[kAWSSlot_Update] = reinterpret_cast<void*>(+[](void*) { ++gUpdates; });
    const TAWSInterface* was_panes = fBrowser.fAWSDisplay[0];
    fBrowser.fAWSDisplay[0] = &panes;
    TBrowser_SetPageEventHook(&fBrowser, RepaintTwice, nullptr);
    gUpdates = 0;
    gHeldDuringEvent = -1;
    TPageEvent event{};
    event.fType = TPageEvent_PointerTypeOf(3);
    event.fX = 3;
    event.fY = 4;
    event.fOptionIndex = -1;
    (void)TPageLayout_HandleEditorEvent(layout, &event, 0);
    TBrowser_SetPageEventHook(&fBrowser, nullptr, nullptr);
    fBrowser.fAWSDisplay[0] = was_panes;
    EXPECT_EQ(gHeldDuringEvent, 1);
    EXPECT_EQ(gUpdates, 1);
    EXPECT_EQ(fRoot->fPaintHoldCount, 0);
}

// A scroll of the pane's page shows the page at its new place.
TEST_F(BrowserPageTest, AScrollOfThePanesPageRedrawsItsView)
{
    std::string page = "<html><body>";
    for (int i = 0; i < 100; ++i) page += "<p>line</p>";
    ASSERT_TRUE(Load((page + "</body></html>").c_str()));
    RunWindow();
    // Held, the pane keeps the mark of what waits to be painted.
    TBrowserPane_HoldPaint(fRoot, 1);
    TBrowserPane_ChangeFlags(fRoot, 0, TOVA_PANE_NEEDS_UPDATE);
    ASSERT_EQ(TBrowserPane_ScrollTo(fRoot, 0, 100), 1);
    EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_NEEDS_UPDATE);
    TBrowserPane_HoldPaint(fRoot, -1);
}

// A relatively placed inline that spans paragraphs, moved down at the page's
// end, can be scrolled to whole, also once one of its paragraphs other than
// the last is wrapped again (as a change in it wraps that one alone).
TEST_F(BrowserPageTest, AMovedInlineAcrossParagraphsAtThePagesEndCanBeScrolledTo)
{
    const char* still = "<html><body style='margin:0'><b>one<div>two</div>three</b></body></html>";
    const char* moved = "<html><body style='margin:0'><b style='position:relative;top:500px'>one<div>two</div>three</b>"
                        "</body></html>";
    TPageEditor* editor = LaidOut(still);
    ASSERT_NE(editor, nullptr);
    const int32_t unmoved = TBrowserPane_PageLayout(fRoot)->fCanvasHeight;
    ASSERT_GT(unmoved, 0);
    editor = LaidOut(moved);
    ASSERT_NE(editor, nullptr);
    TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    EXPECT_EQ(layout->fCanvasHeight, unmoved + 500);
    const tova_pix first = TPageEditor_WalkDown(editor, editor->fContextRoot, [&](tova_pix pix) {
        return TPageEditor_ItemTypeID(editor, pix) == TOVA_EDITOR_TYPEID_PARAGRAPH ? 1 : 0;
    });
    ASSERT_NE(first, tova_pix_nil);
    TPageEditorWrapRequest request{};
    request.fBudget = -1;
    ASSERT_TRUE(TPageEditor_WrapParagraph(editor, first, &request));
    (void)TPageEditor_UpdateCanvasSize(editor);
    EXPECT_EQ(layout->fCanvasHeight, unmoved + 500) << "the first paragraph wrapped again";
}

}  // namespace

// A view scrolled to the end of a page that becomes shorter than it comes
// back within the page, and is painted there, not past the page's end.
TEST_F(BrowserPageTest, AViewPastTheEndOfAPageThatBecameShorterIsPaintedWithinIt)
{
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "formatted at once" : "formatted in steps");
        ASSERT_TRUE(Load("<div style='height:1000px'>tall</div>"));
        RunWindow();
        TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
        ASSERT_NE(layout, nullptr);
        ASSERT_EQ(TBrowserPane_ScrollTo(fRoot, 0, INT_MAX), 1);
        ASSERT_GT(layout->fScrollY, 0);
        // The view grows taller than the page: the page is formatted again for it.
        const int32_t host_height = layout->fHostHeight;
        ASSERT_EQ(TPageLayout_Resize(layout, layout->fHostWidth, layout->fCanvasHeight + 200), 1);
        if (whole) {
            ASSERT_TRUE(TPageEditor_FormatAll(&layout->fEditor));
        }
        for (int32_t i = 0; i < 200 && TPageLayout_Step(layout) == 0; ++i) {
        }
        ASSERT_LE(layout->fCanvasHeight, layout->fViewHeight);
        EXPECT_EQ(layout->fScrollY, 0);
        const TRect nothing{0, 0, 0, 0};
        TPageLayout_Paint(layout, nullptr, &nothing);
        EXPECT_EQ(layout->fScrollY, 0) << "painted where the view stands";
        EXPECT_EQ(fRoot->fScrollY, 0);
        (void)TPageLayout_Resize(layout, layout->fHostWidth, host_height);
    }
}

// Boxes nested far to the right and down stay there: a page position past
// what 32 bits hold stands at the edge, never wrapped round before the page.
TEST_F(BrowserPageTest, BoxesNestedFarRightAndDownNeverWrapRoundToBeforeThePage)
{
    std::string html;
    for (int i = 0; i < 20; ++i) html += "<div style='position:absolute;left:134217727px;top:134217727px'>a";
    ASSERT_TRUE(Load(html.c_str()));
    RunWindow();
    TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    ASSERT_NE(layout, nullptr);
    TPageEditor* e = &layout->fEditor;
    int32_t last_x = 0, last_y = 0, blocks = 0;
    TPageEditor_WalkDown(e, e->fContextRoot, [&](tova_pix pix) {
        if (TPageEditor_ItemTypeID(e, pix) != TOVA_EDITOR_TYPEID_BLOCK) return 0;
        int32_t x = 0, y = 0;
        (void)TPageEditor_ItemPosition(e, pix, &x, &y);
        EXPECT_GE(x, last_x) << "block " << blocks;
        EXPECT_GE(y, last_y) << "block " << blocks;
        last_x = x;
        last_y = y;
        ++blocks;
        return 0;
    });
    EXPECT_GT(blocks, 20);
}

// Boxes nested at their static place on one axis and placed on the other: each
// box is one pixel on from the one it is in, and on the other axis it steps as
// the first does from the one it is in. Every box's place follows two others,
// which meet again a level up; each is found once, so that sixty levels are
// placed at once rather than after 2^60 walks.
TEST_F(BrowserPageTest, BoxesNestedAtTheirStaticPlaceOnOneAxisArePlacedOnceEach)
{
    for (const bool across : {true, false}) {
        SCOPED_TRACE(across ? "placed across" : "placed down");
        std::string html;
        for (int i = 0; i < 60; ++i)
            html += across ? "<div style='position:absolute;left:1px'>a" : "<div style='position:absolute;top:1px'>a";
        ASSERT_TRUE(Load(html.c_str()));
        RunWindow();
        TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
        ASSERT_NE(layout, nullptr);
        TPageEditor* e = &layout->fEditor;
        const std::vector<tova_pix> divs = ItemsOf(TOVA_HTML_TAG_DIV);
        ASSERT_EQ(divs.size(), 60u);
        std::vector<std::pair<int32_t, int32_t>> places;
        for (tova_pix div : divs) {
            int32_t x = 0, y = 0;
            (void)TPageEditor_ItemPosition(e, TPageEditor_ElementBoxPix(e, div), &x, &y);
            places.emplace_back(x, y);
        }
        // On its other axis each stands where it would in the flow: after the text of the box it is in.
        const std::pair<int32_t, int32_t> first_step{places[1].first - places[0].first, places[1].second - places[0].second};
        for (size_t i = 1; i < places.size(); ++i) {
            EXPECT_EQ(places[i].first - places[i - 1].first, across ? 1 : first_step.first) << "box " << i;
            EXPECT_EQ(places[i].second - places[i - 1].second, across ? first_step.second : 1) << "box " << i;
        }
    }
}

// Pixels copied by the move stand where the move puts them only when the
// view is not magnified: a magnified view is drawn again as a whole.
TEST_F(BrowserPageTest, AMagnifiedViewIsRedrawnWholeWhenItScrolls)
{
    ASSERT_TRUE(Load("<div style='height:1000px'>tall</div>"));
    RunWindow();
    TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    ASSERT_NE(layout, nullptr);
    struct Log {
        int copies = 0, redraws = 0;
    } log;
    TPageLayoutDisplay display{};
    display.fScrollCopy = [](void* user, int32_t, int32_t) -> tova_bool {
        ++static_cast<Log*>(user)->copies;
        return tova_true;
    };
    display.fRedrawAll = [](void* user) { ++static_cast<Log*>(user)->redraws; };
    display.fUser = &log;
    const TPageLayoutDisplay* saved = layout->fDisplay;
    layout->fDisplay = &display;
    for (const int32_t magnification : {512, 256}) {
        SCOPED_TRACE(magnification);
        TBrowserPrefSet set;
        TBrowserPrefSet_Initialize(&set, 0);
        ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, kBrowserPref_Magnification, magnification));
        TBrowser_SetPref(&fBrowser, &set);
        TBrowserPrefSet_Finalize(&set);
        log = Log{};
        ASSERT_EQ(TPageLayout_ScrollBy(layout, 0, 20, tova_true), 1);
        EXPECT_EQ(log.copies, magnification == 256 ? 1 : 0);
        EXPECT_EQ(log.redraws, magnification == 256 ? 0 : 1);
    }
    layout->fDisplay = saved;
}

// What waits to be painted is painted before the view's pixels are copied
// to their new place, even while painting is held: painted after the copy
// it would land where the move no longer shows it.
TEST_F(BrowserPageTest, AScrollPaintsWhatWaitsBeforeItCopiesTheView)
{
    ASSERT_TRUE(Load("<div style='height:1000px'>tall</div>"));
    RunWindow();
    TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    ASSERT_NE(layout, nullptr);
    static std::string log;
    TPageLayoutDisplay display{};
    display.fScrollCopy = [](void*, int32_t, int32_t) -> tova_bool {
        log += "copy ";
        return tova_true;
    };
    const TPageLayoutDisplay* saved = layout->fDisplay;
    layout->fDisplay = &display;
    TAWSInterface panes{};
    panes.fWords[kAWSSlot_Update] = reinterpret_cast<void*>(+[](void*) { log += "update "; });
    const TAWSInterface* was_panes = fBrowser.fAWSDisplay[0];
    fBrowser.fAWSDisplay[0] = &panes;
    log.clear();
    TBrowserPane_HoldPaint(fRoot, 1);
    TBrowserPane_ChangeFlags(fRoot, TOVA_PANE_NEEDS_UPDATE, 0);
    ASSERT_EQ(TPageLayout_ScrollBy(layout, 0, 20, tova_true), 1);
    EXPECT_EQ(log, "update copy ");
    EXPECT_EQ(fRoot->fPaintHoldCount, 1) << "the hold stands again after the scroll";
    TBrowserPane_HoldPaint(fRoot, -1);
    fBrowser.fAWSDisplay[0] = was_panes;
    layout->fDisplay = saved;
}

// A layout class with a fixed page width formats its pages at that width,
// whatever the view: the page is wider than a narrow view.
TEST_F(BrowserPageTest, AFixedPageWidthOfTheLayoutClassIsTheWidthPagesAreFormattedAt)
{
    TBrowserPageParts* parts = nullptr;
    ASSERT_TRUE(Load("<p>text</p>"));
    RunWindow();
    parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    TPageLayout* layout = &parts->fLayout;
    const int32_t width = layout->fHostWidth, height = layout->fHostHeight;
    const TPageLayoutClass* was = layout->fClass;
    ASSERT_NE(was, nullptr);
    TPageLayoutClass fixed = *was;
    fixed.fFixedPageWidth = width + 300;
    layout->fClass = &fixed;
    EXPECT_EQ(TPageLayout_Resize(layout, width - 10, height), 1);
    EXPECT_EQ(layout->fFormatWidth, width + 300);
    for (int32_t i = 0; i < 200 && TPageLayout_Step(layout) == 0; ++i) {
    }
    EXPECT_GE(layout->fCanvasWidth, width + 300);
    layout->fClass = was;
    EXPECT_EQ(TPageLayout_Resize(layout, width, height), 1);
    EXPECT_LE(layout->fFormatWidth, width);
}

// An editor class that asks for whole-page re-layouts has even a resize
// that changes nothing format the page anew, reusing nothing.
TEST_F(BrowserPageTest, AResizeReformatsTheWholePageForAClassThatAsksForIt)
{
    ASSERT_TRUE(Load("<p>text</p>"));
    RunWindow();
    TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    ASSERT_NE(layout, nullptr);
    TPageEditor* editor = &layout->fEditor;
    const TPageEditorClass* was = editor->fClass;
    TPageEditorClass whole = was ? *was : TPageEditorClass{};
    whole.fFlags |= TOVA_EDITORCLASS_FLAG_FULL_RELAYOUT;
    for (const bool asks : {false, true}) {
        SCOPED_TRACE(asks);
        editor->fClass = asks ? &whole : was;
        EXPECT_EQ(TPageLayout_Resize(layout, layout->fHostWidth, layout->fHostHeight), asks ? 1 : 0);
        EXPECT_EQ((editor->fEditorFlag & TOVA_EDITOR_FULL_RELAYOUT) != 0, asks);
        for (int32_t i = 0; i < 200 && TPageLayout_Step(layout) == 0; ++i) {
        }
    }
    editor->fClass = was;
    editor->fEditorFlag &= ~TOVA_EDITOR_FULL_RELAYOUT;
}

// A floated object's percentage width is of the block the float stands in,
// not of the block made to carry it (as wide as the object): the share of a
// 100 px box, and a right float stands at that box's right edge.
TEST_F(BrowserPageTest, AFloatedObjectTakesItsPercentageOfItsContainingBlock)
{
    const struct {
        const char* fMarkup;
        int32_t fTag;
        int32_t fWidth;
        int32_t fBoxWidth = -1;  // of the block that carries the object; -1 within the 100 px
    } cases[] = {
        {"<img style=\"float:left;width:50%\">", TOVA_HTML_TAG_IMG, 50},
        {"<img src=\"a.png\" style=\"float:right;width:40%\">", TOVA_HTML_TAG_IMG, 40},
        {"<input style=\"float:right;width:50%\">", TOVA_HTML_TAG_INPUT, 50},
        {"<iframe style=\"float:right;width:50%\"></iframe>", TOVA_HTML_TAG_IFRAME, 50},
        {"<embed src=\"m.swf\" style=\"float:left;width:30%\">", TOVA_HTML_TAG_EMBED, 30},
        {"<img style=\"display:block;width:50%\">", TOVA_HTML_TAG_IMG, 50},
        // In a floated block the frame is measured at its own size, as in any
        // box whose width comes from its content; then it takes half that box.
        {"<div style=\"float:left\"><iframe style=\"width:50%\"></iframe></div>", TOVA_HTML_TAG_IFRAME, 151, 302},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fMarkup);
        const std::string page =
            std::string("<html><body><div style=\"width:100px\">") + c.fMarkup + "text</div></body></html>";
        TPageEditor* editor = LaidOut(page.c_str());
        ASSERT_NE(editor, nullptr);
        const std::vector<tova_pix> objects = ItemsOf(c.fTag);
        ASSERT_EQ(objects.size(), 1u);
        const tova_pix box = TPageEditor_Read(editor, objects[0], &TEditorElement::fBox);
        const TEditorInlineStyle* own = TPageEditor_LocateInlineStyle(editor, box);
        const int32_t width = own->fAtomicWidth;
        TPageEditor_UnlocateInlineStyle(editor, box);
        EXPECT_EQ(width, c.fWidth);
        // The float is as wide as its object: measured at its share, not at the object's own size.
        const int32_t carrier = TPageEditor_CopyOf<TEditorBlock>(editor, CarrierOf(editor, objects[0])).fWidth;
        if (c.fBoxWidth >= 0) EXPECT_EQ(carrier, c.fBoxWidth);
        else EXPECT_LE(carrier, 100);
        if (!std::strstr(c.fMarkup, "float:right")) continue;
        const tova_pix block = CarrierOf(editor, objects[0]);
        int32_t x = 0, y = 0, left = 0, top = 0;
        (void)TPageEditor_ItemPosition(editor, block, &x, &y);
        (void)TPageEditor_ItemPosition(editor, TPageEditor_ElementBoxPix(editor, ItemsOf(TOVA_HTML_TAG_DIV).at(0)), &left,
                                       &top);
        EXPECT_EQ(x - left, 100 - carrier);
    }
}
