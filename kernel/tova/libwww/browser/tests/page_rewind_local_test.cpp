// The parser's re-read from an earlier item on a made page takes down only
// the layout made after that item: the boxes before it stay (the same
// items), the walks make the rest again, and the page ends as a fresh make
// of what stays. Where what follows holds boxes that are not taken apart one
// by one, the whole layout is made again.
#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/page_mutation_support.h"

namespace {

class PageRewindLocalTest : public PageMutationTest {
protected:
    // What the parser does after it asked for the rewind: the items after the kept one go.
    void DeleteAfter(tova_pix kept)
    {
        TTree* tree = &Outline()->fTree;
        while (const tova_pix next = TTree_Next(tree, kept))
            ASSERT_EQ(TNetDoc_DetachNodes(Doc(), next, next), 0);
    }
};

TEST_F(PageRewindLocalTest, OnlyWhatFollowsThePlaceIsMadeAgain)
{
    const struct {
        const char* fName;
        const char* fPage;
        const char* fKept;    // the last item that stays
        bool fKeptIsParent;   // it keeps none of its children
        const char* fAfter;   // the page without what went
        bool fInPlace;
    } cases[] = {
        {"after a block", "<div id=a>one</div><div id=b>two <b>bold</b></div><p id=c>three</p>", "a", false,
         "<div id=a>one</div>", true},
        {"inside a block", "<div id=a>one</div><div id=b><span id=s>two</span> more <i>words</i></div><p>three</p>",
         "s", false, "<div id=a>one</div><div id=b><span id=s>two</span></div>", true},
        {"at the start of a block", "<div id=a>one</div><div id=b>two</div><p>three</p>", "b", true,
         "<div id=a>one</div><div id=b></div>", true},
        {"before a float", "<div id=a>one</div><div style=\"float:left\">left</div><p>beside it</p>", "a", false,
         "<div id=a>one</div>", true},
        {"after an inline in the body", "<span id=a>one</span> two <b>three</b>", "a", false,
         "<span id=a>one</span>", true},
        {"before a list", "<div id=a>one</div><ol><li>first</li><li>second</li></ol>", "a", false,
         "<div id=a>one</div>", true},
        {"before a table", "<div id=a>one</div><table><tr><td>first</td></tr></table>", "a", false,
         "<div id=a>one</div>", true},
        {"before an inline frame", "<div id=a>one</div><iframe src=\"about:blank\"></iframe>", "a", false,
         "<div id=a>one</div>", true},
        // An element entered with nothing laid out inside it has its box alone.
        {"before a picture", "<div id=a>one</div><img src=\"x.gif\" width=10 height=10>", "a", false,
         "<div id=a>one</div>", true},
        {"before a script", "<div id=a>one</div><script>var x = 1;</script><p>two</p>", "a", false,
         "<div id=a>one</div>", true},
        {"before a meta", "<div id=a>one</div><meta name=x content=y><p>two</p>", "a", false,
         "<div id=a>one</div>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        const std::string page = std::string("<html><body>") + c.fPage + "</body></html>";
        ASSERT_TRUE(Load(page));
        Settle();
        const tova_pix kept_box = BoxOf("a");
        ASSERT_NE(kept_box, tova_pix_nil);
        TPageEditor_SetItemLabel(Editor(), kept_box, "kept");
        const uint32_t in_place = Maker(fRoot)->fInPlaceChanges;
        const tova_pix kept = ById(c.fKept);
        ASSERT_EQ(TPageMaker_RewindState(&Maker(fRoot)->fBase, TOVA_OUTLINE_DOCTREEREADY, kept,
                                         c.fKeptIsParent ? tova_true : tova_false),
                  0);
        EXPECT_EQ(Maker(fRoot)->fInPlaceChanges != in_place, c.fInPlace);
        if (c.fKeptIsParent) {
            while (const tova_pix child = TTree_FirstChild(&Outline()->fTree, kept))
                ASSERT_EQ(TNetDoc_DetachNodes(Doc(), child, child), 0);
        }
        for (tova_pix at = kept; at != tova_pix_nil && at != TPageOutline_BodyElement(Outline());
             at = TTree_Parent(&Outline()->fTree, at))
            DeleteAfter(at);
        Settle();
        EXPECT_EQ(BoxOf("a") == kept_box && std::string(TPageEditor_ItemLabel(Editor(), kept_box)) == "kept",
                  c.fInPlace)
            << "the boxes before the place stay only when the rest is taken down item by item";
        EXPECT_EQ(Dump(fRoot), FreshDump(std::string("<html><body>") + c.fAfter + "</body></html>"));
    }
}

}  // namespace
