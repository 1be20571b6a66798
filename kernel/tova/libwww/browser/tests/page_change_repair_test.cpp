// Changes after which the page once kept a layout that a make of the changed
// document does not give: a change inside a float that a table cell holds
// (the table measures the float by the widths of its content), a block put
// into a float, a float moved before another, and a fragment that parses
// into nothing on a page whose layout comes down whole.
#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/page_mutation_support.h"

namespace {

class PageChangeRepairTest : public PageMutationTest {
protected:
    tova_pix TextNode(const char* text)
    {
        TPageOutline* outline = Outline();
        const tova_pix root = TPageOutline_Root(outline);
        for (tova_pix at = root; at; at = THTMLPageMaker_NextInDocument(&outline->fTree, at, root))
            if (TPageOutline_ItemTypeID(outline, at) == TOVA_OUTLINE_TYPEID_TEXT && TextOf(at) == text) return at;
        return tova_pix_nil;
    }
};

TEST_F(PageChangeRepairTest, AFloatInACellCountsItsNewContentAsAFreshMakeDoes)
{
    struct Case {
        const char* fName;
        const char* fBody;
    };
    const Case cases[] = {
        // A row that floats is a block, which an anonymous cell holds.
        {"a floated row", "<table><tr style=\"float:left\"><td><span>a few more words that wrap</span>Tue</td></tr></table>"},
        {"a float in a cell", "<table><tr><td><div style=\"float:left\"><span>a few more words that wrap</span>Tue</div></td>"
                              "<td>next</td></tr></table>"},
        {"a float in a float in a cell", "<table><tr><td><div style=\"float:left\"><div style=\"float:right\">"
                                         "<span>a few more words that wrap</span>Tue</div></div></td></tr></table>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_TRUE(Load(std::string("<html><body>") + c.fBody + "</body></html>"));
        Settle();
        const tova_pix text = TextNode("Tue");
        ASSERT_NE(text, tova_pix_nil);
        ASSERT_EQ(TNetDoc_SetText(Doc(), text, "x", 1, 0), 0);
        Settle();
        const std::string changed = Dump(fRoot);
        EXPECT_EQ(changed, FreshDump(Markup(TPageOutline_Root(Outline()))));
    }
}

// A block put into a float that a narrow box holds: the float, made again
// where it stands, is measured by its words, not by the lines of its last
// layout, and takes the width of its box as a fresh make gives it.
TEST_F(PageChangeRepairTest, AFloatWithABlockPutInItKeepsTheWidthOfItsBox)
{
    ASSERT_TRUE(Load("<html><body><div style=\"width:50px\"><div id=a style=\"float:left\">"
                     "<span>a few more words that wrap</span></div></div></body></html>"));
    Settle();
    const tova_pix block = NewElement("div", "one");
    const tova_pix a = ById("a");
    ASSERT_EQ(TNetDoc_InsertNodes(Doc(), a, TTree_FirstChild(&Outline()->fTree, a), block, block, 0), 0);
    Settle();
    EXPECT_EQ(Dump(fRoot), FreshDump(Markup(TPageOutline_Root(Outline()))));
}

// A float moved in front of another one in the same paragraph: its float
// base stands before the other's, in the order of their marks, as a whole
// make of the page orders them (a fresh make from markup would join the
// blank texts around them).
TEST_F(PageChangeRepairTest, AFloatMovedInFrontOfAnotherStandsBeforeIt)
{
    ASSERT_TRUE(Load("<html><body> <img src=\"x.gif\" align=left alt=\"a picture\"> "
                     "<div id=a style=\"float:right;width:40px;height:30px\"></div> <p>b</p></body></html>"));
    Settle();
    const tova_pix body = TPageOutline_BodyElement(Outline());
    const uint32_t in_place = Maker(fRoot)->fInPlaceChanges;
    ASSERT_EQ(TNetDoc_InsertNodes(Doc(), body, TTree_FirstChild(&Outline()->fTree, body), ById("a"), ById("a"), 0), 0);
    Settle();
    EXPECT_NE(Maker(fRoot)->fInPlaceChanges, in_place);
    const std::string moved = Dump(fRoot);
    ASSERT_EQ(TPageMaker_RequestRestyle(&Maker(fRoot)->fBase, tova_pix_nil, 0), 0);
    ASSERT_EQ(THTMLPageMaker_WorkOffChanges(Maker(fRoot)), 0);
    Settle();
    EXPECT_EQ(moved, Dump(fRoot));
}

// What stood between two anonymous tables goes: the tables become one, its
// rows, and the cells that meet at the seam, as a make of the page without
// it builds them.
TEST_F(PageChangeRepairTest, TwoAnonymousTablesThatMeetBecomeOne)
{
    const char* const bodies[] = {
        "<div style=\"display:table-cell\">a</div><p id=x>x</p><div style=\"display:table-cell\">b</div><p>after</p>",
        "<div><div style=\"display:table-row\">a</div><span id=x>x</span><div style=\"display:table-row\">b</div></div>",
        "<div><span style=\"display:table-cell\">a</span><b id=x>x</b><span style=\"display:table-cell\">b "
        "<i>c</i></span></div>",
        // Two anonymous cells meet: one cell, one paragraph.
        "<div><div style=\"display:table-row\">a <i>b</i><div id=x style=\"display:table-cell\">x</div>c</div></div>",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        ASSERT_TRUE(Load(std::string("<html><body>") + body + "</body></html>"));
        Settle();
        const tova_pix x = ById("x");
        const uint32_t in_place = Maker(fRoot)->fInPlaceChanges;
        ASSERT_EQ(TNetDoc_RemoveNodes(Doc(), TTree_Parent(&Outline()->fTree, x), x, x, 0), 0);
        Settle();
        EXPECT_NE(Maker(fRoot)->fInPlaceChanges, in_place);
        const std::string removed = Dump(fRoot);
        EXPECT_EQ(removed.find("TABLE-ANON"), removed.rfind("TABLE-ANON")) << removed;
        ASSERT_EQ(TPageMaker_RequestRestyle(&Maker(fRoot)->fBase, tova_pix_nil, 0), 0);
        ASSERT_EQ(THTMLPageMaker_WorkOffChanges(Maker(fRoot)), 0);
        Settle();
        EXPECT_EQ(removed, Dump(fRoot));
    }
}

TEST_F(PageChangeRepairTest, AnEmptyFragmentLeavesThePageMadeAgain)
{
    // A table cell is made again with the whole page; a list item and a plain block in place.
    const char* const bodies[] = {"<table><tr><td id=a>two</td></tr></table><p>after</p>",
                                  "<ol><li>one</li><li id=a>two</li></ol><p>after</p>", "<div id=a>two</div><p>after</p>"};
    for (const char* body : bodies) {
        for (const int32_t mode : {TOVA_NETDOC_RANGE_CHILDREN, TOVA_NETDOC_RANGE_LAST_CHILD}) {
            SCOPED_TRACE(std::string(body) + (mode == TOVA_NETDOC_RANGE_CHILDREN ? " children" : " last child"));
            ASSERT_TRUE(Load(std::string("<html><body>") + body + "</body></html>"));
            Settle();
            const int32_t parsed = TNetDoc_ParseRange(Doc(), ById("a"), "", 0, mode, 0, tova_pix_nil, nullptr);
            ASSERT_TRUE(parsed == 0 || parsed == TOVA_E_WOULDBLOCK) << parsed;
            Settle();
            const std::string changed = Dump(fRoot);
            EXPECT_NE(changed.find("TEXTFRAGMENT 'after'"), std::string::npos) << changed;
            EXPECT_EQ(changed, FreshDump(Markup(TPageOutline_Root(Outline()))));
        }
    }
}

}  // namespace
