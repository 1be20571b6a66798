// A change made in place takes down and makes again only the range it
// touches: the boxes beside it stay the same items, and the page ends as the
// whole page made again from the changed document lays it out.
#include <functional>
#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/page_mutation_support.h"

namespace {

class PageChangeInPlaceTest : public PageMutationTest {
protected:
    tova_pix BoxOf(const char* id)
    {
        return TPageEditor_ElementBoxPix(Editor(), THTMLPageMaker_LayoutItemOf(Maker(fRoot), ById(id)));
    }
};

TEST_F(PageChangeInPlaceTest, TheBoxesBesideTheChangeStay)
{
    const struct {
        const char* fName;
        const char* fBefore;
        std::function<int32_t(PageMutationTest*)> fChange;
        const char* fAfter;  // the changed document as markup, nil when it does not parse back the same
    } cases[] = {
        {"a paragraph inserted in the body", "<div id=k>kept</div><div id=b>two</div>",
         [](PageMutationTest* t) {
             const tova_pix p = t->NewElement("p", "new");
             const tova_pix b = t->ById("b");
             return TNetDoc_InsertNodes(t->Doc(), TTree_Parent(&t->Outline()->fTree, b), b, p, p, 0);
         },
         "<div id=k>kept</div><p>new</p><div id=b>two</div>"},
        {"a span inserted into a paragraph", "<div id=k>kept</div><p id=p>one two</p>",
         [](PageMutationTest* t) {
             const tova_pix span = t->NewElement("span", " more");
             return TNetDoc_InsertNodes(t->Doc(), t->ById("p"), tova_pix_nil, span, span, 0);
         },
         "<div id=k>kept</div><p id=p>one two<span> more</span></p>"},
        {"a block removed from between texts", "<div id=k>kept</div><div id=o>one <div id=x>gone</div> two</div>",
         [](PageMutationTest* t) {
             const tova_pix x = t->ById("x");
             return TNetDoc_RemoveNodes(t->Doc(), TTree_Parent(&t->Outline()->fTree, x), x, x, 0);
         },
         nullptr},
        {"a float moved after the kept block", "<div id=f style=\"float:left;width:30px\">f</div><div id=k>kept</div>",
         [](PageMutationTest* t) {
             const tova_pix f = t->ById("f");
             return TNetDoc_InsertNodes(t->Doc(), TTree_Parent(&t->Outline()->fTree, f), tova_pix_nil, f, f, 0);
         },
         "<div id=k>kept</div><div id=f style=\"float:left;width:30px\">f</div>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_TRUE(Load(std::string("<html><body>") + c.fBefore + "</body></html>"));
        Settle();
        const tova_pix kept = BoxOf("k");
        ASSERT_NE(kept, tova_pix_nil);
        TPageEditor_SetItemLabel(Editor(), kept, "kept");
        const uint32_t in_place = Maker(fRoot)->fInPlaceChanges;
        ASSERT_EQ(c.fChange(this), 0);
        Settle();
        EXPECT_EQ(Maker(fRoot)->fInPlaceChanges, in_place + 1);
        EXPECT_EQ(BoxOf("k"), kept);
        EXPECT_EQ(std::string(TPageEditor_ItemLabel(Editor(), kept)), "kept");
        // Box for box what the whole page made again from the same document
        // gives (a fresh make of the markup would join the texts a removal leaves).
        const std::string layout = Dump(fRoot);
        ASSERT_EQ(TPageMaker_RequestRestyle(&Maker(fRoot)->fBase, tova_pix_nil, 0), 0);
        ASSERT_EQ(THTMLPageMaker_WorkOffChanges(Maker(fRoot)), 0);
        Settle();
        EXPECT_EQ(layout, Dump(fRoot));
        if (c.fAfter) {
            EXPECT_EQ(layout, FreshDump(std::string("<html><body>") + c.fAfter + "</body></html>"));
        }
    }
}

}  // namespace
