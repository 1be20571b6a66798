// Tables switched off in the window (the table-display preference 0): the
// page's tables are not laid out. The parser drops the tags of a table's
// parts, so their texts run on as the text around them; a table a script
// makes is shown as a plain block with its cells inline.
#include "tova/libwww/browser/tests/page_draw_support.h"
#include "tova/libwww/browser/tova_browser_winops.h"

namespace {

// Loads the same markup twice per test, first with table display on and then off, and compares the
// rectangles of the items drawn. The first pass proves that the page gives a real table, so the
// second shows the effect of the preference alone. Each pass sets the preference, loads, then
// draws, and the helpers search only the items that Drawn() then returns.
class BrowserTablesOffTest : public BrowserWithDrawnPageTest {
protected:
    bool DrewBorders()
    {
        for (const DrawnItem& d : Drawn())
            if (d.fWhat == "border") return true;
        return false;
    }
    TRect FirstBorder()
    {
        for (const DrawnItem& d : Drawn())
            if (d.fWhat == "border") return d.fRect;
        // Zero width marks that no border was drawn, so a caller must check the width before
        // comparing it with an upper bound.
        return {0, -1, 0, 0};
    }
};

TEST_F(BrowserTablesOffTest, ATableOfThePageRunsOnAsTheTextAroundIt)
{
    const char* const page =
        "<p>Before</p><table border=1><tr><td>Alpha</td><td>Beta</td></tr>\n<tr><td>Gamma</td></tr></table>After";
    // Set before Load, since the parser acts on the preference while it reads the page.
    TBrowser_WindowSetDisplayTable(&fBrowser, fWindow, 1);
    ASSERT_TRUE(Load(page));
    DrawView();
    const TRect alpha = DrawnText("Alpha"), beta = DrawnText("Beta"), gamma = DrawnText("Gamma");
    ASSERT_GE(alpha.fY, 0) << "tables on: each cell its own box";
    EXPECT_EQ(beta.fY, alpha.fY);
    EXPECT_GT(gamma.fY, alpha.fY);
    EXPECT_TRUE(DrewBorders());

    TBrowser_WindowSetDisplayTable(&fBrowser, fWindow, 0);
    ASSERT_TRUE(Load(page));
    DrawView();
    // Nothing separates the first two cells, so their texts join; the newline between the rows
    // gives the one space, and "After" follows the last cell directly.
    const TRect before = DrawnText("Before"), run = DrawnText("AlphaBeta GammaAfter");
    ASSERT_GE(run.fY, 0) << "the cells' texts and the text after the table are one run of text";
    EXPECT_EQ(run.fX, before.fX);
    EXPECT_GT(run.fY, before.fY);
    EXPECT_FALSE(DrewBorders()) << "no table, no cell borders";
}

TEST_F(BrowserTablesOffTest, ATableAScriptMakesIsAPlainBlockWithItsCellsInline)
{
    const char* const page =
        "<p>Before</p><div id=d></div><script>var t = document.createElement('table'); t.border = 1;"
        " var r = t.insertRow(0); r.insertCell(0).appendChild(document.createTextNode('Alpha'));"
        " r.insertCell(1).appendChild(document.createTextNode('Beta'));"
        " document.getElementById('d').appendChild(t);</script>After";
    TBrowser_WindowSetDisplayTable(&fBrowser, fWindow, 1);
    ASSERT_TRUE(Load(page));
    DrawView();
    const int32_t table_width = FirstBorder().fWidth;
    // Without this check a missing border, width 0, would pass the comparison below.
    ASSERT_GT(table_width, 0);
    EXPECT_LT(table_width, 220) << "tables on: the table as wide as its cells";

    TBrowser_WindowSetDisplayTable(&fBrowser, fWindow, 0);
    // Loading again runs the script again, so the table is built anew under the changed
    // preference.
    ASSERT_TRUE(Load(page));
    DrawView();
    const TRect block = FirstBorder(), alpha = DrawnText("Alpha"), beta = DrawnText("Beta");
    EXPECT_EQ(block.fWidth, 220) << "a block as wide as the page's width inside its margins";
    ASSERT_GE(alpha.fY, 0);
    EXPECT_EQ(beta.fY, alpha.fY) << "the cells inline on one line";
    EXPECT_GT(beta.fX, alpha.fX);
    // The block ends its line, so the text after it starts lower.
    EXPECT_GT(DrawnText("After").fY, alpha.fY);
}

}  // namespace
