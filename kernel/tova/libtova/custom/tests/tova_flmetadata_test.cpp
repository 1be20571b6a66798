// Movie metadata tree: building, freeing item texts, destroying.
#include "tova/libtova/custom/tova_flmetadata.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

const int kTag = 0;  // stands for a constant tag description

class FLMetadataTest : public TovaTankTest {
protected:
    tova_pix Add(TFLMetadataParams* p, tova_pix parent, const TFLMetadataNodeKind* kind, const char* text)
    {
        tova_pix item = TTree_NewItem(&p->fTree, TOVA_FLMETADATA_ITEM_SIZE);
        EXPECT_TRUE(item);
        TFLMetadataItem data{kind, kind == &TFLMetadata_ElementKind ? &kTag : nullptr, tova_vhandle_nil};
        if (text) {
            data.fText = String_NewCS(text);
            EXPECT_TRUE(data.fText);
        }
        TFLMetadataItem_Set(TTree_LockItem(&p->fTree, item), &data);
        TTree_UnlockItem(&p->fTree, item);
        TTree_ChainChildAfter(&p->fTree, parent, TTree_LastChild(&p->fTree, parent), item);
        return item;
    }
};

TEST_F(FLMetadataTest, RootOnlyTree)
{
    TFLMetadataParams p;
    p.fLoaded = 7;
    ASSERT_EQ(TFLMetadataParams_NewTree(&p), 0);
    EXPECT_EQ(p.fLoaded, 0);
    ASSERT_TRUE(p.fRootPix);
    TFLMetadataItem root;
    TFLMetadataItem_Get(TTree_LockItem(&p.fTree, p.fRootPix), &root);
    TTree_UnlockItem(&p.fTree, p.fRootPix);
    EXPECT_EQ(root.fKind, &TFLMetadata_RootKind);

    p.fLoaded = 1;
    TFLMetadataParams_DestroyTree(&p);
    EXPECT_FALSE(p.fRootPix);
    EXPECT_EQ(p.fTree.fRoot, tova_pix_nil);
    EXPECT_EQ(p.fTree.fBag.fItems, 0);
    EXPECT_EQ(p.fLoaded, 1);  // left to the plug-in side
    TFLMetadataParams_FreeTree(&p);  // nothing left: a no-op
}

TEST_F(FLMetadataTest, FreesNestedTextsOnly)
{
    TFLMetadataParams p;
    ASSERT_EQ(TFLMetadataParams_NewTree(&p), 0);
    tova_pix movie = Add(&p, p.fRootPix, &TFLMetadata_ElementKind, nullptr);
    Add(&p, movie, &TFLMetadata_TextKind, "title");
    tova_pix params = Add(&p, movie, &TFLMetadata_ElementKind, nullptr);
    tova_pix deep = Add(&p, params, &TFLMetadata_ElementKind, nullptr);
    tova_pix leaf = Add(&p, deep, &TFLMetadata_TextKind, "x=1");
    Add(&p, p.fRootPix, &TFLMetadata_TextKind, "tail");

    // A single text item: exactly its own string goes.
    EXPECT_TRUE(TFLMetadataParams_FreeTexts(&p, leaf));
    TTree_Unchain(&p.fTree, leaf);
    TVarBag_DeleteItem(&p.fTree.fBag, leaf);

    TFLMetadataParams_FreeTree(&p);  // the tank's leak check finds any string left
    EXPECT_FALSE(p.fRootPix);
}

TEST_F(FLMetadataTest, NewTreeFailureLeavesNothing)
{
    TFLMetadataParams p;
    TovaFailEachAllocation([&] { return TFLMetadataParams_NewTree(&p) == 0; },
                           [&] { EXPECT_FALSE(p.fRootPix); });
    TFLMetadataParams_FreeTree(&p);
}

}  // namespace
