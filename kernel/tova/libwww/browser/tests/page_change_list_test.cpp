// List items changed on a made page are made again in place, and the items
// of their list are numbered again: each marker shows the number a fresh
// make of the changed document gives it, nested lists counting their own.
#include <cstring>
#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/page_mutation_support.h"

namespace {

class PageChangeListTest : public PageMutationTest {
public:
    // The numbers of the page's list markers in layout order.
    std::string Ordinals()
    {
        std::string out;
        const std::string dump = Dump(fRoot);
        for (size_t at = dump.find("MARKER "); at != std::string::npos; at = dump.find("MARKER ", at + 1))
            out += (out.empty() ? "" : " ") + dump.substr(at + 7, dump.find('\n', at) - at - 7);
        return out;
    }
    tova_pix Parent(tova_pix item) { return TTree_Parent(&Outline()->fTree, item); }
};

// A new item put in before the one of id b.
int32_t InsertItemBeforeB(PageChangeListTest* t)
{
    const tova_pix li = t->NewElement("li", "new");
    return TNetDoc_InsertNodes(t->Doc(), t->Parent(t->ById("b")), t->ById("b"), li, li, 0);
}

TEST_F(PageChangeListTest, ChangedItemsAreNumberedAsAFreshMakeNumbersThem)
{
    struct Case {
        const char* fName;
        const char* fBody;
        int32_t (*fChange)(PageChangeListTest*);
        const char* fOrdinals;
    };
    const Case cases[] = {
        {"an item inserted before the second",
         "<ol><li>one</li><li id=b>two</li><li>three</li></ol>",
         InsertItemBeforeB,
         "1 2 3 4"},
        {"the first item removed", "<ol start=5><li id=a>one</li><li>two</li><li>three</li></ol>",
         [](PageChangeListTest* t) { return TNetDoc_RemoveNodes(t->Doc(), t->Parent(t->ById("a")), t->ById("a"), t->ById("a"), 0); },
         "5 6"},
        {"an item moved to the end",
         "<ol><li id=a>one</li><li>two</li><li>three</li></ol>",
         [](PageChangeListTest* t) { return TNetDoc_InsertNodes(t->Doc(), t->Parent(t->ById("a")), tova_pix_nil, t->ById("a"), t->ById("a"), 0); },
         "1 2 3"},
        // The nested list counts its own items: the outer ones go on from 2.
        {"an item inserted past a nested list",
         "<ol><li>one<ul><li>inner</li><li>inner</li></ul></li><li id=b>two</li></ol>",
         InsertItemBeforeB,
         "1 1 2 2 3"},
        {"an item with its own value",
         "<ol><li id=a>one</li><li>two</li></ol>",
         [](PageChangeListTest* t) {
             const char* markup = "<li value=7>new</li>";
             const int32_t parsed = TNetDoc_ParseRange(t->Doc(), t->ById("a"), markup, int32_t(strlen(markup)),
                                                       TOVA_NETDOC_RANGE_AFTER, 0, tova_pix_nil, nullptr);
             return parsed == TOVA_E_WOULDBLOCK ? 0 : parsed;
         },
         "1 7 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_TRUE(Load(std::string("<html><body>") + c.fBody + "<p>after</p></body></html>"));
        Settle();
        const uint32_t in_place = Maker(fRoot)->fInPlaceChanges;
        ASSERT_EQ(c.fChange(this), 0);
        Settle();
        EXPECT_NE(Maker(fRoot)->fInPlaceChanges, in_place) << "the list keeps its other boxes";
        EXPECT_EQ(Ordinals(), c.fOrdinals);
        EXPECT_EQ(Dump(fRoot), FreshDump(Markup(TPageOutline_Root(Outline()))));
    }
}

// A floated item made again in place stands where its place in the list puts it.
TEST_F(PageChangeListTest, AnItemThatFloatsStaysInItsPlace)
{
    ASSERT_TRUE(Load("<html><body><ul> <li>a</li> <li id=a>Pears</li> <li>Plums</li> </ul></body></html>"));
    Settle();
    ASSERT_EQ(SetAttr(ById("a"), "style", "float:left"), 0);
    Settle();
    EXPECT_EQ(Dump(fRoot), FreshDump(Markup(TPageOutline_Root(Outline()))));
}

}  // namespace
