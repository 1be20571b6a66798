// Boxes put by a script beside table parts that sit where no table is (a
// cell or a caption in a row made of a span, a row group inside a row
// group), into a paragraph whose lines were made, or before a block: each
// lands where a whole make of the changed document puts it, box for box.
#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/page_mutation_support.h"

namespace {

class PageChangeTablePartsTest : public PageMutationTest {
public:
    // The page with a span of the display put into the parent before the
    // sibling, laid out as it was changed and as a whole make lays it out.
    void Put(const char* page, const char* parent, const char* before, const char* display, std::string* changed,
             std::string* whole)
    {
        ASSERT_TRUE(Load(std::string("<html><body>") + page + "</body></html>"));
        Settle();
        const tova_pix made = NewElement("span", "w");
        ASSERT_EQ(SetAttr(made, "style", (std::string("display:") + display).c_str()), 0);
        ASSERT_EQ(TNetDoc_InsertNodes(Doc(), ById(parent), ById(before), made, made, 0), 0);
        Settle();
        *changed = Dump(fRoot);
        *whole = WholeRemakeDump();
    }
};

TEST_F(PageChangeTablePartsTest, ABoxPutBesideATablePartLandsAsAWholeMakePutsIt)
{
    const struct {
        const char* fName;
        const char* fPage;
        const char* fParent;  // the id of the element the new one goes into
        const char* fBefore;  // the id of the sibling it goes before
        const char* fDisplay;
    } cases[] = {
        // The caption and the column group stand in a table of their own in
        // an anonymous cell of the row: the new cell goes beside that cell.
        {"a cell before a caption in a row", "<span>a<span id=r style='display:table-row'>"
                                             "<span id=c style='display:table-caption'>q</span></span></span>",
         "r", "c", "table-cell"},
        {"a cell between a text and a caption", "<span id=r style='display:table-row'>w"
                                                "<span id=c style='display:table-caption'>q</span></span>",
         "r", "c", "table-cell"},
        {"a cell before a row in a row", "<span id=r style='display:table-row'>"
                                         "<span id=c style='display:table-row'>w</span>w</span>",
         "r", "c", "table-cell"},
        {"a cell before a column group", "<span id=r style='display:table-row'>"
                                         "<span id=c style='display:table-column-group'></span></span>x",
         "r", "c", "table-cell"},
        // The inner row group stands in a table of an anonymous cell of the
        // outer one: the new row goes beside that cell's row.
        {"a row before a row group in a row group", "<span id=g style='display:table-header-group'>"
                                                    "<span id=c style='display:table-row-group'>q</span></span>",
         "g", "c", "table-row"},
        {"a row before a column in a row group", "<span id=g style='display:table-row-group'>"
                                                 "<span id=c style='display:table-column'></span></span>",
         "g", "c", "table-row"},
        // The anonymous cell is split at the new part: what stays in it is
        // laid out again from the cell's top.
        {"a row between a text and a block of a row group", "<span id=g style='display:table-row-group'>"
                                                           "<span id=s>c<div id=l>d</div></span></span>",
         "s", "l", "table-row"},
        {"a row before a list item of a row group", "<span style='display:table-header-group'>"
                                                    "<span style='display:table-row'>w</span><span id=s>c"
                                                    "<span id=l style='display:list-item'></span></span></span>",
         "s", "l", "table-row"},
        {"a cell between a text and a block of a row", "<span id=r style='display:table-row'>t<div id=l>d</div></span>",
         "r", "l", "table-cell"},
        // The column stands first in an anonymous group after the table's
        // anonymous cell: the block joins that cell, after its text.
        {"a block before a column of a table", "<span id=t style='display:table'>w"
                                               "<span id=c style='display:table-column'>q</span></span>",
         "t", "c", "block"},
        // Where the table part stands in a block, the new one joins its table.
        {"a cell before a row group in a block", "<div id=d><span id=c style='display:table-row-group'>q</span></div>",
         "d", "c", "table-cell"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        std::string changed, whole;
        Put(c.fPage, c.fParent, c.fBefore, c.fDisplay, &changed, &whole);
        EXPECT_EQ(changed, whole);
    }
}

// The paragraph after a block in a span starts its line with the mark of
// the span's background: a block put before the paragraph's first content
// leaves no empty paragraph before it, and a table part joins the table
// before the paragraph.
TEST_F(PageChangeTablePartsTest, ABoxPutInAParagraphOfMadeLinesSplitsItAtItsContent)
{
    const struct {
        const char* fName;
        const char* fPage;
        const char* fDisplay;
    } cases[] = {
        {"a block before a picture", "<span id=s>a<div>x</div><img id=i width=5 height=5> b</span>", "block"},
        {"a block before a text", "<span id=s>a<p>x</p><b id=i>b</b></span>", "block"},
        {"a row group before a picture", "<span id=s>a<span style='display:table-column-group'></span>"
                                         "<img id=i width=5 height=5></span>",
         "table-row-group"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        std::string changed, whole;
        Put(c.fPage, "s", "i", c.fDisplay, &changed, &whole);
        EXPECT_EQ(changed, whole);
    }
}

// Inline content put before a block gets a paragraph of its own there; no
// more content comes at its end, so it is closed, as a whole make closes it
// when the block comes (an open one is a paragraph still being made).
TEST_F(PageChangeTablePartsTest, InlineContentPutBeforeABlockEndsItsParagraph)
{
    const struct {
        const char* fPage;
        const char* fDisplay;
    } cases[] = {
        {"<span id=s><span style='display:table-cell'>w</span><span id=i style='display:block'>p</span></span>", "inline"},
        {"<span id=s><span style='display:table-cell'>w</span><span id=i style='display:table'>p</span></span>",
         "inline-table"},
        {"<span id=s><div>x</div><span id=i style='display:list-item'>p</span></span>", "inline-block"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fPage);
        std::string changed, whole;
        Put(c.fPage, "s", "i", c.fDisplay, &changed, &whole);
        EXPECT_EQ(changed, whole);
    }
}

}  // namespace
