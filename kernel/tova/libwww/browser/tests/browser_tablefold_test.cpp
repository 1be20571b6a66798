// The page of a table wider than the screen at its columns' widest
// (tests/pages/tablefold.html) in the pane's folding table mode: its columns
// keep their widest and fold onto lines that fit the screen, each column's
// cells one above the other, where the default mode squeezes them on one line.
#include <set>
#include <string>

#include "tova/libwww/browser/tests/page_draw_support.h"
#include "tova/libwww/browser/tests/sample_page_support.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/layout/tova_editor_table.h"

namespace {

class BrowserTableFoldTest : public BrowserWithDrawnPageTest {};

TEST_F(BrowserTableFoldTest, AWideTableFoldsItsColumnsOntoLinesInTheFoldingMode)
{
    const char* const days[] = {"Monday morning", "Tuesday morning", "Wednesday morning", "Thursday morning",
                                "Friday morning"};
    const char* const numbers[] = {"one", "two", "three", "four", "five"};
    // The folding mode: each column keeps its widest, whole on a line of the
    // cells, its two cells one above the other; the lines fit the screen.
    TBrowser_WindowSetDisplayTable(&fBrowser, fWindow, kBrowserTableDisplay_Fold);
    ASSERT_TRUE(Load(ReadTestPage("tablefold.html")));
    ASSERT_EQ(fRoot->fOptionWords[TOVA_PANE_TABLE_OPTION_WORD], TOVA_PANE_TABLES_FOLD) << "the pane takes the window's mode";
    DrawView();
    std::set<int32_t> lines;
    for (int32_t column = 0; column < 5; ++column) {
        SCOPED_TRACE(days[column]);
        const TRect day = DrawnText(days[column]), number = DrawnText(numbers[column]);
        ASSERT_GE(day.fY, 0) << "the cell's text on one line";
        ASSERT_GE(number.fY, 0);
        EXPECT_EQ(number.fX, day.fX);
        EXPECT_GT(number.fY, day.fY);
        EXPECT_LE(day.fX + day.fWidth, 240);
        lines.insert(day.fY);
    }
    EXPECT_GE(lines.size(), 2u) << "the row stands on more than one line";

    // The default mode squeezes the columns instead: their words wrap, the row stays one line.
    TBrowser_WindowSetDisplayTable(&fBrowser, fWindow, 1);
    ASSERT_TRUE(Load(ReadTestPage("tablefold.html")));
    ASSERT_EQ(fRoot->fOptionWords[TOVA_PANE_TABLE_OPTION_WORD], 0u);
    DrawView();
    EXPECT_EQ(DrawnText(days[0]).fY, -1);
    const int32_t row = DrawnText(numbers[0]).fY;
    ASSERT_GE(row, 0);
    int32_t shown = 0;
    for (const char* number : numbers) {
        const int32_t y = DrawnText(number).fY;
        if (y < 0) continue;  // past the screen's edge
        EXPECT_EQ(y, row) << number;
        ++shown;
    }
    EXPECT_GE(shown, 3);
}

// A folded line narrower than the table stands where the text of its first
// cell is aligned: at the left limit, centred between the limits, or at the
// right limit.
TEST_F(BrowserTableFoldTest, AFoldedLineStandsWhereItsFirstCellsTextIsAligned)
{
    TBrowser_WindowSetDisplayTable(&fBrowser, fWindow, kBrowserTableDisplay_Fold);
    const char* const aligns[] = {"left", "center", "right"};
    int32_t first[3] = {}, second[3] = {}, end[3] = {}, first_end[3] = {};
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(aligns[i]);
        ASSERT_TRUE(Load(std::string("<table style='text-align:") + aligns[i] +
                         "'><tr><td>aaaa aaaa aaaa aaaa</td><td>bbbb bbbb bbbb bbbb</td><td>cc</td></tr></table>"));
        DrawView();
        const TRect a = DrawnText("aaaa aaaa aaaa aaaa"), b = DrawnText("bbbb bbbb bbbb bbbb"), c = DrawnText("cc");
        ASSERT_GE(a.fY, 0);
        ASSERT_GT(b.fY, a.fY) << "the second cell starts a line";
        ASSERT_EQ(c.fY, b.fY);
        first[i] = a.fX;
        second[i] = b.fX;
        end[i] = c.fX + c.fWidth;
        first_end[i] = a.fX + a.fWidth;
    }
    EXPECT_EQ(second[0], first[0]) << "both lines begin at the left limit";
    EXPECT_GT(second[1], second[0]);
    EXPECT_GT(second[2], second[1]);
    EXPECT_EQ(end[2], end[0] + (second[2] - second[0]));
    EXPECT_EQ(first_end[2], end[2]) << "both lines end at the right limit";
}

// The older handsets centre every folded line between the limits, however
// the text of its first cell is aligned.
TEST_F(BrowserTableFoldTest, AFoldedLineOfTheOlderHandsetsIsAlwaysCentred)
{
    TBrowser_WindowSetDisplayTable(&fBrowser, fWindow, kBrowserTableDisplay_Fold);
    TPageEditorClass* editors = TBrowser_PageEditorClass(&fBrowser);
    ASSERT_NE(editors, nullptr);
    auto second_line_x = [&](const char* align) {
        EXPECT_TRUE(Load(std::string("<table style='text-align:") + align +
                         "'><tr><td>aaaa aaaa aaaa aaaa</td><td>bbbb bbbb bbbb bbbb</td><td>cc</td></tr></table>"));
        DrawView();
        return DrawnText("bbbb bbbb bbbb bbbb").fX;
    };
    const int32_t centred = second_line_x("center");
    ASSERT_GT(centred, second_line_x("left")) << "the newest handsets keep a left-aligned line at the left";
    editors->fOlderLineRules = TOVA_EDITOR_OLDER_BAND_CENTRED;
    for (const char* align : {"left", "center", "right"}) {
        SCOPED_TRACE(align);
        EXPECT_EQ(second_line_x(align), centred);
    }
    editors->fOlderLineRules = 0;
}

}  // namespace
