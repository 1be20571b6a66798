// Pages that give sizes near the largest number a size can hold: what is laid
// out keeps to that largest size instead of wrapping round to a negative one.
#include <cstdio>
#include <string>
#include <vector>

#include "tova/libwww/browser/tests/browser_page_support.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/layout/tova_editor_dump.h"
#include "tova/libwww/layout/tova_editor_selection.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_table.h"

namespace {

class HugeSizesTest : public BrowserPageTest {
protected:
    // The box of the page's one element of `tag`, the page laid out; nil when
    // the page did not load or has not exactly one.
    tova_pix BoxOfTheOne(const char* html, int32_t tag)
    {
        fEditor = LaidOut(html);
        const std::vector<tova_pix> elements = ItemsOf(tag);
        return fEditor && elements.size() == 1 ? TPageEditor_Read(fEditor, elements[0], &TEditorElement::fBox)
                                               : tova_pix_nil;
    }
    // The record of that element's box, where the box is a block.
    bool BlockOfTheOne(const char* html, int32_t tag, TEditorBlock* out)
    {
        const tova_pix box = BoxOfTheOne(html, tag);
        if (TPageEditor_ItemTypeID(fEditor, box) != TOVA_EDITOR_TYPEID_BLOCK)
            return false;
        *out = TPageEditor_CopyOf<TEditorBlock>(fEditor, box);
        return true;
    }
    // The laid-out page's elements as the layout dump writes them, one a
    // line: its own line of the dump and, when it shows a box (not "empty"
    // or "unplaced"), x, y, width and height.
    struct DumpedBox {
        std::string fLine;
        bool fShown;
        long fX, fY, fWidth, fHeight;
    };
    std::vector<DumpedBox> DumpedBoxes(std::string* out_text)
    {
        TPageOutline* outline = &TBrowserPane_PageParts(fRoot)->fNetDocs.fCurrent->fOutline;
        std::string& text = *out_text;
        text.assign(size_t(TPageEditor_DumpLayout(fEditor, outline, nullptr, 0)) + 1, '\0');
        text.resize(size_t(TPageEditor_DumpLayout(fEditor, outline, text.data(), int32_t(text.size()))));
        std::vector<DumpedBox> boxes;
        for (size_t at = 0; (at = text.find("ELEMENT", at)) != std::string::npos; ++at) {
            DumpedBox b{};
            const size_t end = text.find('\n', at);
            b.fLine = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            const size_t tag_end = b.fLine.find("> ");
            const size_t numbers = tag_end != std::string::npos ? tag_end + 2 : sizeof("ELEMENT");
            b.fShown = numbers < b.fLine.size() &&
                       std::sscanf(b.fLine.c_str() + numbers, "%ld,%ld %ldx%ld", &b.fX, &b.fY, &b.fWidth, &b.fHeight) == 4;
            boxes.push_back(b);
        }
        return boxes;
    }
    TPageEditor* fEditor = nullptr;
};

TEST_F(HugeSizesTest, TheBoxOfAnElementOfHugeSizesIsNotMadeNegative)
{
    for (const char* html : {"<html><body><hr size=2147483647>after</body></html>",
                             "<html><body><hr size=50000000>after</body></html>"}) {
        SCOPED_TRACE(html);
        TEditorBlock b{};
        ASSERT_TRUE(BlockOfTheOne(html, TOVA_HTML_TAG_HR, &b));
        EXPECT_GT(b.fHeight, 1000000);
        EXPECT_GE(b.fWidth, 0);
    }
}

// Its place on the line is both margins, held to the largest length a
// sheet can write, and its own side.
TEST_F(HugeSizesTest, APictureOfHugeMarginsTakesTheirWholeWidthOnItsLine)
{
    const tova_pix box = BoxOfTheOne("<html><body><img hspace=2147483647 width=10 height=10>after</body></html>",
                                     TOVA_HTML_TAG_IMG);
    ASSERT_NE(box, tova_pix_nil);
    const tova_pix item = TPageEditor_Read(fEditor, box, &TEditorInline::fContent);
    ASSERT_EQ(TPageEditor_ItemTypeID(fEditor, item), TOVA_EDITOR_TYPEID_IMAGE);
    EXPECT_EQ(TPageEditor_CopyOf<TEditorReplaced>(fEditor, item).fRect.fWidth, 2 * TOVA_CSS_LARGEST_NUMBER + 10);
}

// A picture's hspace or vspace of the largest number is held to the largest
// length a style sheet can write, as its width and height are: the picture
// keeps its own box on the page between those margins.
TEST_F(HugeSizesTest, APictureOfHugeSpaceAttributesKeepsItsBox)
{
    for (const char* space : {"hspace=2147483647", "vspace=2147483647", "hspace=99999999999 vspace=99999999999"}) {
        SCOPED_TRACE(space);
        const std::string html = std::string("<html><body>a<img ") + space + " width=10 height=10>b</body></html>";
        fEditor = LaidOut(html.c_str());
        ASSERT_NE(fEditor, nullptr);
        std::string text;
        const DumpedBox* picture = nullptr;
        const std::vector<DumpedBox> boxes = DumpedBoxes(&text);
        for (const DumpedBox& b : boxes)
            if (b.fLine.find("<img>") != std::string::npos) picture = &b;
        ASSERT_NE(picture, nullptr) << text;
        EXPECT_TRUE(picture->fShown) << text;
        EXPECT_EQ(picture->fWidth, 10) << text;
        EXPECT_EQ(picture->fHeight, 10) << text;
        EXPECT_GE(picture->fX, 0) << text;
        EXPECT_GE(picture->fY, 0) << text;
    }
}

// An inline frame whose own size is near the largest number is held to the
// largest side any replaced item takes, as a picture of that size is: the
// lines and bounds that add its side up stay in range.
TEST_F(HugeSizesTest, AnInlineFrameOfHugeSidesTakesTheLargestSideOfAReplacedItem)
{
    const auto rect_of = [&](const std::string& sides) {
        const std::string html = "<html><body>a<iframe " + sides + "></iframe>b</body></html>";
        const tova_pix box = BoxOfTheOne(html.c_str(), TOVA_HTML_TAG_IFRAME);
        const tova_pix item = box ? TPageEditor_Read(fEditor, box, &TEditorInline::fContent) : tova_pix_nil;
        EXPECT_EQ(item ? TPageEditor_ItemTypeID(fEditor, item) : -1, TOVA_EDITOR_TYPEID_IFRAME) << sides;
        const TRect r = item ? TPageEditor_CopyOf<TEditorReplaced>(fEditor, item).fRect : TRect{};
        return std::to_string(r.fWidth) + "x" + std::to_string(r.fHeight);
    };
    const std::string largest = rect_of("width=16777216 height=16777216");
    EXPECT_EQ(rect_of("width=2147483647 height=2147483647"), largest);
    EXPECT_EQ(rect_of("width=40000000 height=16777216"), largest);
}

// A block whose margins above and below are each as large as a number holds
// (a frame's marginheight, a body's topmargin) is the containing block of
// what it holds: its height is the one it was given, its margins add up
// without wrapping round.
TEST_F(HugeSizesTest, TheBlockOfHugeMarginsAboveAndBelowIsAContainingBlock)
{
    for (const char* html :
         {"<html><body topmargin=2147483647 bottommargin=2147483647><p style='height:30px'>x</p></body></html>",
          "<html><body marginheight=2147483647><p style='height:30px'>x</p></body></html>"}) {
        SCOPED_TRACE(html);
        ASSERT_NE(BoxOfTheOne(html, TOVA_HTML_TAG_P), tova_pix_nil);
        int32_t width = -1, height = -1;
        ASSERT_TRUE(TPageEditor_ContainingBlockSize(fEditor, ItemsOf(TOVA_HTML_TAG_P)[0], &width, &height, nullptr));
        EXPECT_EQ(height, -1) << "the body's height is its content's";
    }
}

// A picture or an inline frame of the largest sizes is a box the focus
// moves over like any other, its edges held at the largest coordinate.
TEST_F(HugeSizesTest, ReplacedItemsOfTheLargestSizesAreLaidOutWhole)
{
    const struct {
        const char* fHtml;
        int32_t fTag;
    } rows[] = {
        {"<html><body><img src=x width=2147483647 height=2147483647 border=2147483647></body></html>", TOVA_HTML_TAG_IMG},
        {"<html><body><iframe width=2147483647 height=2147483647></iframe></body></html>", TOVA_HTML_TAG_IFRAME},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fHtml);
        const tova_pix box = BoxOfTheOne(row.fHtml, row.fTag);
        ASSERT_NE(box, tova_pix_nil);
        const tova_pix item = TPageEditor_Read(fEditor, box, &TEditorInline::fContent);
        ASSERT_NE(item, tova_pix_nil);
        EXPECT_GT(TPageEditor_CopyOf<TEditorReplaced>(fEditor, item).fRect.fWidth, 1000000);
    }
}

TEST_F(HugeSizesTest, ACellOfHugePaddingIsGivenTheLargestWidth)
{
    const tova_pix box = BoxOfTheOne(
        "<html><body><table cellpadding=1073741823><tr><td>x</td></tr></table></body></html>", TOVA_HTML_TAG_TD);
    ASSERT_NE(box, tova_pix_nil);
    const tova_pix cell = TPageEditor_AncestorOfType(fEditor, box, TOVA_EDITOR_TYPEID_TCELL);
    ASSERT_EQ(TPageEditor_ItemTypeID(fEditor, cell), TOVA_EDITOR_TYPEID_TCELL);
    EXPECT_GT(TPageEditor_CellWord(fEditor, cell, TOVA_EDITOR_TCELL_WIDTH), 1000000);
}

// Lines whose boxes reach near the largest number a size holds: the line
// and the body keep a height at least as large as the tallest picture's,
// instead of wrapping round to a negative one.
TEST_F(HugeSizesTest, ALineOfHugeBoxesKeepsItsHeight)
{
    for (const char* html : {
             "<html><body>a<img vspace=2147483600 width=10 height=10>b</body></html>",
             "<html><body>a<img vspace=1073741824 hspace=2147483600 width=10 height=10>b</body></html>",
             "<html><body>a<img width=10 height=2147483000>b<br>c</body></html>",
             "<html><body>a<img width=10 height=2147483647 style=\"vertical-align:middle\">b"
             "<img height=2147483647 style=\"vertical-align:top\"><img height=2147483647 "
             "style=\"vertical-align:bottom\"></body></html>",
             "<html><body>a<img width=10 height=2147483647 style=\"vertical-align:text-bottom\">"
             "<img width=10 height=2147483647 style=\"vertical-align:text-top\">"
             "<span style=\"vertical-align:2147483647px\">up</span>"
             "<span style=\"vertical-align:-2147483647px\">down</span></body></html>",
         }) {
        SCOPED_TRACE(html);
        TEditorBlock body{};
        ASSERT_TRUE(BlockOfTheOne(html, TOVA_HTML_TAG_BODY, &body));
        EXPECT_GT(body.fHeight, 1000000);
    }
}

// Huge spacing, padding and borders of a table are laid out to the largest
// sizes without wrapping round.
TEST_F(HugeSizesTest, HugeTableSpacingAndPaddingAreLaidOut)
{
    for (const char* html : {
             "<html><body><table cellpadding=2147483647 cellspacing=2147483647 border=1><tr><td>a<td>b"
             "<tr><td>c<td>d</table></body></html>",
             "<html><body><table cellpadding=2147483647><tr><td rowspan=2>a<td>b<tr><td>c</table></body></html>",
             "<html><body><table border=2147483647><tr><td>a</table></body></html>",
             "<html><body><table border=2147483647 cellpadding=2147483647 width=100><tr><td>a<td>b</table></body></html>",
             "<html><body><table style=\"border:2147483647px solid;padding:2147483647px\"><tr><td>a</table></body></html>",
             "<html><body><table border=2147483647 cellpadding=2147483647 cellspacing=2147483647><tr><td>a<td>b"
             "<tr><td>c<td>d</table></body></html>",
         }) {
        SCOPED_TRACE(html);
        TEditorBlock body{};
        ASSERT_TRUE(BlockOfTheOne(html, TOVA_HTML_TAG_BODY, &body));
        EXPECT_GE(body.fHeight, 0);
    }
}

// A table's spacing, padding or border attribute of the largest number is
// held to the largest length a style sheet can give: the table stays inside
// the page's coordinates, and so does what follows it.
TEST_F(HugeSizesTest, ATableOfHugeSpacingPaddingOrBorderKeepsWhatFollowsInsideThePage)
{
    for (const char* attribute : {"cellspacing=2147483647", "cellpadding=2147483647", "border=2147483647",
                                  "cellspacing=99999999999 cellpadding=99999999999 border=99999999999"}) {
        SCOPED_TRACE(attribute);
        const std::string html = std::string("<html><body><p>a</p><table ") + attribute +
                                 "><tr><td>c</td><td>d</td></tr></table><p>b</p></body></html>";
        fEditor = LaidOut(html.c_str());
        ASSERT_NE(fEditor, nullptr);
        std::string text;
        const std::vector<DumpedBox> boxes = DumpedBoxes(&text);
        size_t shown = 0;
        for (const DumpedBox& b : boxes) {
            if (!b.fShown) continue;
            SCOPED_TRACE(b.fLine);
            EXPECT_GE(b.fWidth, 0);
            EXPECT_GE(b.fHeight, 0);
            EXPECT_LT(int64_t(b.fY) + b.fHeight, int64_t(INT32_MAX));
            ++shown;
        }
        EXPECT_GE(shown, 7u) << text;
    }
}

// A height or width attribute of the largest number is held to the largest
// length a style sheet can give, as the same length written in a sheet is:
// the table after it, its caption and its border, and the paragraph after
// that stand below it, one under the other, inside the page's coordinates.
TEST_F(HugeSizesTest, AHugeHeightAttributeLeavesWhatFollowsBelowItInsideThePage)
{
    for (const char* first : {"<table height=2147483647><tr><td>c</td></tr></table>",
                              "<table><tr><td height=99999999999>c</td></tr></table>",
                              "<table height=99999999999 width=99999999999><tr><td height=2147483647>c</td></tr></table>",
                              "<hr size=2147483647>"}) {
        SCOPED_TRACE(first);
        const std::string html = std::string("<html><body>") + first +
                                 "<table border=1><caption>t</caption><tr><td>d</td></tr></table><p>b</p></body></html>";
        fEditor = LaidOut(html.c_str());
        ASSERT_NE(fEditor, nullptr);
        std::string text;
        long caption_top = -1, cell_top = -1, after_top = -1;
        for (const DumpedBox& b : DumpedBoxes(&text)) {
            if (!b.fShown) continue;
            SCOPED_TRACE(b.fLine);
            EXPECT_GE(b.fY, 0);
            EXPECT_LT(int64_t(b.fY) + b.fHeight, int64_t(INT32_MAX));
            if (b.fLine.find("<caption>") != std::string::npos) caption_top = b.fY;
            if (caption_top >= 0 && b.fLine.find("<td>") != std::string::npos) cell_top = b.fY;
            if (b.fLine.find("<p>") != std::string::npos) after_top = b.fY;
        }
        EXPECT_GT(cell_top, caption_top) << text;
        EXPECT_GT(after_top, cell_top) << text;
    }
}

// A box at the largest height or width with more after it: the sums of the
// page around it hold at the largest size, so every box the page reports
// has a size of zero or more, and the paragraph after the huge box stands
// at or below its top.
TEST_F(HugeSizesTest, WhatFollowsAHugeBoxKeepsThePagesSizesPositive)
{
    std::string cells;
    for (int i = 0; i < 20; ++i) cells += "<td>x</td>";
    const struct {
        const char* fName;
        std::string fHtml;
    } rows[] = {
        {"an hr of sizes past 32 bits", "<html><body><hr size=2147483648 width=4294967296><p>after</p></body></html>"},
        {"20 columns of the largest spacing",
         "<html><body><table style=\"border-spacing:134217727px\"><tr>" + cells + "</tr><tr>" + cells +
             "</tr></table><p>after</p></body></html>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        fEditor = LaidOut(row.fHtml.c_str());
        ASSERT_NE(fEditor, nullptr);
        std::string text;
        const std::vector<DumpedBox> boxes = DumpedBoxes(&text);
        ASSERT_FALSE(boxes.empty());
        EXPECT_TRUE(boxes[0].fShown) << "the page's extent: " << text;
        long huge_top = -1, after_top = -1;
        for (const DumpedBox& b : boxes) {
            SCOPED_TRACE(b.fLine);
            EXPECT_GE(b.fWidth, 0);
            EXPECT_GE(b.fHeight, 0);
            if (huge_top < 0 && (b.fLine.find("<hr>") != std::string::npos || b.fLine.find("<table>") != std::string::npos))
                huge_top = b.fY;
            if (b.fLine.find("<p>") != std::string::npos) after_top = b.fY;
        }
        ASSERT_GE(huge_top, 0) << text;
        EXPECT_GT(after_top, huge_top) << text;
    }
}

// A table's spacing attribute: 2 without digits, its number otherwise, held
// to the largest length a style sheet can write.
TEST_F(HugeSizesTest, ATablesSpacingAttributeGivesItsCellSpacing)
{
    const struct {
        const char* fAttribute;
        int32_t fSpacing;
    } cases[] = {
        {"cellspacing", 2},
        {"cellspacing=wide", 2},
        {"cellspacing=5", 5},
        {"cellspacing=134217727", 134217727},
        {"cellspacing=134217728", 134217727},
        {"cellspacing=99999999999", 134217727},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fAttribute);
        const std::string html = std::string("<html><body><table ") + c.fAttribute + "><tr><td>c</td></tr></table></body></html>";
        fEditor = LaidOut(html.c_str());
        ASSERT_NE(fEditor, nullptr);
        const tova_pix table = TPageEditor_WalkDown(fEditor, fEditor->fContextRoot, [&](tova_pix pix) {
            return TPageEditor_ItemTypeID(fEditor, pix) == TOVA_EDITOR_TYPEID_TABLE ? 1 : 0;
        });
        ASSERT_NE(table, tova_pix_nil);
        EXPECT_EQ(TPageEditor_TableWord(fEditor, table, TOVA_EDITOR_TABLE_HSPACING), c.fSpacing);
        EXPECT_EQ(TPageEditor_TableWord(fEditor, table, TOVA_EDITOR_TABLE_VSPACING), c.fSpacing);
    }
}

// A point over a page whose boxes stand past the largest coordinate finds the
// text at the point, the far boxes' places adding up without wrapping round.
TEST_F(HugeSizesTest, APointOverAPageOfFarBoxesGivesTheTextThere)
{
    for (const char* html : {
             "<html><body>top<table cellspacing=2147483647><tr><td>a<td>b<td>c</table></body></html>",
             "<html><body>top<table cellpadding=2147483647 cellspacing=2147483647><tr><td>a<td>b"
             "<tr><td>c<td>d</table></body></html>",
         }) {
        SCOPED_TRACE(html);
        fEditor = LaidOut(html);
        ASSERT_NE(fEditor, nullptr);
        for (int32_t y : {0, 20, 200}) {
            TPageEditorSelectionEnd at{};
            TPageEditor_PositionAt(fEditor, 12, y, &at);
            EXPECT_NE(at.fItem, tova_pix_nil) << "at " << y;
        }
    }
}

// A paragraph of several words whose spacings and indent are near the
// largest lengths is laid out, its fragments of no negative width.
TEST_F(HugeSizesTest, AParagraphOfTheLargestSpacingsAndIndentIsLaidOut)
{
    fEditor = LaidOut("<html><body><p style='letter-spacing:-99999999px;word-spacing:99999999px;"
                      "text-indent:2147483647px'>one two three four five six seven</p><p>after</p></body></html>");
    ASSERT_NE(fEditor, nullptr);
    bool any = false;
    TPageEditor_WalkDown(fEditor, fEditor->fContextRoot, [&](tova_pix pix) {
        if (TPageEditor_ItemTypeID(fEditor, pix) == TOVA_EDITOR_TYPEID_TEXTFRAGMENT) {
            any = true;
            EXPECT_GE(TPageEditor_CopyOf<TEditorTextFragment>(fEditor, pix).fWidth, 0);
        }
        return 0;
    });
    EXPECT_TRUE(any);
}

}  // namespace
