// The start of page making: the layout tree's element root is there before
// the first step, and keeps its item when the html element's style gives it
// its box; a start that cannot make it leaves the page maker unbound.
#include <gtest/gtest.h>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/layout/tests/htmlpmaker_editor_support.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_metapmaker.h"

namespace {

TEST_F(HTMLPageMakerEditorTest, AStartMakesTheElementRootThatTheRootBoxGoesTo)
{
    Parse("<body><p>a</p></body>");
    fMaker = THTMLPageMaker{};
    fMaker.fEditor = &fEditor;
    ASSERT_EQ(fEditor.fElementRoot, tova_pix_nil);
    ASSERT_TRUE(TPageMaker_Initialize(&fMaker.fBase, &fClass.fBase, fPage.Doc(), fPage.Pane()));
    const tova_pix root = fEditor.fElementRoot;
    ASSERT_NE(root, tova_pix_nil) << "no step has run yet";
    EXPECT_EQ(TPageEditor_ItemTypeID(&fEditor, root), TOVA_EDITOR_TYPEID_ELEMENT);
    EXPECT_EQ(TTree_Parent(&fEditor.fTree, root), TTree_Root(&fEditor.fTree));
    EXPECT_EQ(TPageEditor_Read(&fEditor, root, &TEditorElement::fBox), tova_pix_nil) << "its box comes with its style";
    const int32_t answer = ProgressPageMaker(&fMaker.fBase);
    ASSERT_EQ(answer, 1);
    EXPECT_EQ(fEditor.fElementRoot, root) << "the html element's box goes to the item made at the start";
    const tova_pix box = TPageEditor_Read(&fEditor, root, &TEditorElement::fBox);
    ASSERT_NE(box, tova_pix_nil);
    EXPECT_EQ(TPageEditor_ItemTypeID(&fEditor, box), TOVA_EDITOR_TYPEID_BLOCK);
    EXPECT_EQ(Texts(), std::vector<std::string>({"a"}));
}

TEST_F(HTMLPageMakerEditorTest, AStartWithoutMemoryForTheElementRootLeavesThePageMakerUnbound)
{
    Parse("<body><p>a</p></body>");
    fMaker = THTMLPageMaker{};
    fMaker.fEditor = &fEditor;
    const int failures = TovaFailEachAllocation(
        [&] { return TPageMaker_Initialize(&fMaker.fBase, &fClass.fBase, fPage.Doc(), fPage.Pane()) != 0; },
        [&] {
            EXPECT_EQ(fMaker.fBase.fClass, nullptr);
            EXPECT_EQ(fEditor.fElementRoot, tova_pix_nil);
            EXPECT_EQ(TPageMaker_Progress(&fMaker.fBase), 1) << "an unbound page maker has nothing to make";
        });
    EXPECT_GT(failures, 0);
    EXPECT_EQ(fMaker.fBase.fClass, &fClass.fBase);
    EXPECT_NE(fEditor.fElementRoot, tova_pix_nil);
}

class FeedPageStartTest : public HTMLPageMakerEditorTest {
protected:
    void SetUp() override
    {
        HTMLPageMakerEditorTest::SetUp();
        Parse("<body><p>a</p></body>");
        MetaPageMaker_Initialize(&fFeed);
        fMaker = THTMLPageMaker{};
        fMaker.fEditor = &fEditor;
        fMaker.fStore = TPageEditor_StyleStore(&fEditor);
    }
    TMetaPageMakerClass fFeed{};
};

// The feed page's maker stands on the same root: an event or hit test that
// comes before its first step (the feed still arriving) finds the element
// root, and the page's root box later goes to that item.
TEST_F(FeedPageStartTest, AFeedPageStartMakesTheElementRootBeforeItsFirstBox)
{
    ASSERT_TRUE(TPageMaker_Initialize(&fMaker.fBase, &fFeed.fBase, fPage.Doc(), fPage.Pane()));
    const tova_pix root = fEditor.fElementRoot;
    ASSERT_NE(root, tova_pix_nil) << "no step has run yet";
    EXPECT_EQ(TTree_Parent(&fEditor.fTree, root), TTree_Root(&fEditor.fTree));
    EXPECT_EQ(TPageEditor_Read(&fEditor, root, &TEditorElement::fBox), tova_pix_nil);
    ASSERT_EQ(ProgressPageMaker(&fMaker.fBase), 1);
    EXPECT_EQ(fEditor.fElementRoot, root) << "the page's root box goes to the item made at the start";
    EXPECT_NE(TPageEditor_Read(&fEditor, root, &TEditorElement::fBox), tova_pix_nil);
}

TEST_F(FeedPageStartTest, AFeedPageStartWithoutMemoryForTheElementRootLeavesItUnbound)
{
    const int failures = TovaFailEachAllocation(
        [&] { return TPageMaker_Initialize(&fMaker.fBase, &fFeed.fBase, fPage.Doc(), fPage.Pane()) != 0; },
        [&] {
            EXPECT_EQ(fMaker.fBase.fClass, nullptr);
            EXPECT_EQ(fEditor.fElementRoot, tova_pix_nil);
        });
    EXPECT_GT(failures, 0);
    EXPECT_EQ(fMaker.fBase.fClass, &fFeed.fBase);
    EXPECT_NE(fEditor.fElementRoot, tova_pix_nil);
}

}  // namespace
