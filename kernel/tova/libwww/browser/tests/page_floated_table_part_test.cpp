// Table parts that cannot hold what they are given (a floated row or cell is
// a block, text straight in a table box) get anonymous rows and cells: a fresh
// page ends with their paragraphs closed like every other (an open one fails
// a check when the page is finished) and shows all its text.
#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/page_mutation_support.h"

namespace {

class PageFloatedTablePartTest : public PageMutationTest {};

TEST_F(PageFloatedTablePartTest, AnonymousCellsEndWithTheirTablePart)
{
    struct Case {
        const char* fMarkup;
        std::initializer_list<const char*> fTexts;
    };
    const Case cases[] = {
        // The float counts its content's widths for the anonymous table and
        // the anonymous cell: their words share a line.
        {"<table><tr style=\"float:left\"><td>a b</td></tr></table><p>after</p>", {"'a b'", "'after'"}},
        {"<table><tr><td style=\"float:left\">a b</td><td>c</td></tr></table>x", {"'a b'", "'c'", "'x'"}},
        {"<table><tr><th style=\"float:right\">h</th></tr><tr><td>d</td></tr></table>", {"'h'", "'d'"}},
        {"<table><tbody style=\"float:left\"><tr><td>e</td></tr></tbody></table><p>z</p>", {"'e'", "'z'"}},
        {"<div style=\"display:table\">text</div><p>z</p>", {"'text'", "'z'"}},
        {"<div style=\"display:table-row\"><span style=\"float:left\">f</span>g</div>h", {"'f'", "'g'", "'h'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fMarkup);
        const std::string dump = FreshDump(c.fMarkup);
        for (const char* text : c.fTexts)
            EXPECT_NE(dump.find(std::string("TEXTFRAGMENT ") + text), std::string::npos) << text << "\n" << dump;
    }
}

}  // namespace
