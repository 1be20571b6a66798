// Local parameters and parameter holders the modules hang on the browser.
#include <cstring>
#include <vector>

#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tova_browser_app.h"

namespace {

// Checks that tidy callbacks run at the right moment and only once. Each stored record carries its
// callback and a number; the callback pushes that number onto a global list, so comparing the list
// shows which entries were let go and in what order. Both lists are shared by the tests and
// emptied in SetUp. The head stands first because TidyParam reads the whole record back from the
// pointer it is given.
struct Param {
    TBrowserLocalParamHead fHead;
    int32_t fValue;
};
std::vector<int32_t> gTidied;
// Items of the tree are aligned to 4 bytes only: the record is copied out.
void TidyParam(void* data)
{
    Param param;
    std::memcpy(&param, data, sizeof(param));
    gTidied.push_back(param.fValue);
}
std::vector<intptr_t> gHolderTidied;
void TidyHolderParam(TBrowser*, intptr_t value, void*) { gHolderTidied.push_back(value); }

class BrowserLocalParamTest : public BrowserWithWindowTest {
protected:
    void SetUp() override
    {
        BrowserWithWindowTest::SetUp();
        gTidied.clear();
        gHolderTidied.clear();
    }
    // Gives -1 for a nil item, which none of the stored values 1 to 3 can be mistaken for.
    int32_t ValueOf(tova_pix item)
    {
        return item ? TTree_ReadItem<Param>(TBrowser_ItemTree(&fBrowser), item).fValue : -1;
    }
};

TEST_F(BrowserLocalParamTest, AnIdIsReplacedUnderItsHolderOnlyAndEachTidyRunsOnce)
{
    const tova_pix root = TBrowser_LocalParamRoot(&fBrowser);
    const tova_pix other = TBrowser_NewLocalParamHolder(&fBrowser);
    ASSERT_TRUE(root);
    ASSERT_TRUE(other);
    // All three share the id 30000, so only the holder can tell them apart; the values 1, 2 and 3
    // name them in gTidied.
    const Param first{{30000, TidyParam}, 1}, second{{30000, TidyParam}, 2}, elsewhere{{30000, TidyParam}, 3};
    ASSERT_TRUE(TBrowser_SetLocalParam(&fBrowser, &first, int32_t(sizeof(first)), root));
    ASSERT_TRUE(TBrowser_SetLocalParam(&fBrowser, &elsewhere, int32_t(sizeof(elsewhere)), other));
    ASSERT_TRUE(TBrowser_SetLocalParam(&fBrowser, &second, int32_t(sizeof(second)), root));
    EXPECT_EQ(gTidied, std::vector<int32_t>{1}) << "the replaced one is tidied once";
    EXPECT_EQ(ValueOf(TBrowser_FindLocalParam(&fBrowser, 30000, root)), 2);
    EXPECT_EQ(ValueOf(TBrowser_FindLocalParam(&fBrowser, 30000, other)), 3) << "another holder keeps its own";
    EXPECT_FALSE(TBrowser_FindLocalParam(&fBrowser, 40004, root));

    TBrowser_DeleteLocalParamHolder(&fBrowser, other);
    EXPECT_EQ(gTidied, (std::vector<int32_t>{1, 3}));
    // Emptying the root tidies 2, the value that replaced 1, so the list ends as 1, 3, 2.
    TBrowser_RemoveLocalParams(&fBrowser, root);
    EXPECT_EQ(gTidied, (std::vector<int32_t>{1, 3, 2}));
    EXPECT_FALSE(TBrowser_FindLocalParam(&fBrowser, 30000, root));
}

TEST_F(BrowserLocalParamTest, AHolderRetainedTwiceGoesAtTheSecondRelease)
{
    const tova_pix holder = TBrowser_NewParamHolder(&fBrowser);
    ASSERT_TRUE(holder);
    // A new holder counts no retains, not even its maker's, so the two below need exactly two
    // releases.
    EXPECT_EQ(TBrowser_ParamHolderCount(&fBrowser, holder), 0);
    ASSERT_TRUE(TBrowser_AddHolderParam(&fBrowser, holder, "target", 6, 11, TidyHolderParam, nullptr));
    ASSERT_TRUE(TBrowser_AddHolderParam(&fBrowser, holder, "kind", 4, 12, TidyHolderParam, nullptr));
    const tova_pix entry = TBrowser_FindHolderParam(&fBrowser, holder, "kind", 4);
    ASSERT_TRUE(entry);
    EXPECT_EQ(TBrowser_HolderParamValue(&fBrowser, entry), 12);
    // The length is part of the match: a mere prefix of a stored name finds nothing.
    EXPECT_FALSE(TBrowser_FindHolderParam(&fBrowser, holder, "kin", 3));

    TBrowser_RemoveHolderParam(&fBrowser, holder, "kind", 4);
    EXPECT_EQ(gHolderTidied, std::vector<intptr_t>{12}) << "a removed entry is tidied";
    EXPECT_FALSE(TBrowser_FindHolderParam(&fBrowser, holder, "kind", 4));

    TBrowser_RetainParamHolder(&fBrowser, holder);
    TBrowser_RetainParamHolder(&fBrowser, holder);
    TBrowser_ReleaseParamHolder(&fBrowser, holder);
    EXPECT_EQ(gHolderTidied, std::vector<intptr_t>{12}) << "still held once";
    EXPECT_TRUE(TBrowser_FindHolderParam(&fBrowser, holder, "target", 6));
    // The holder goes here and must not be used again. Only 11 is added, since 12 was tidied at
    // its removal.
    TBrowser_ReleaseParamHolder(&fBrowser, holder);
    EXPECT_EQ(gHolderTidied, (std::vector<intptr_t>{12, 11}));
}

}  // namespace
