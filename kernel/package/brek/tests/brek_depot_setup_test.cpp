// Operator set-up of the page depots: the extended image type and the depot flags every page starts with.
#include "package/brek/brek_depot_setup.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Runs the operator's set-up on a freshly initialized depot class, once with a GIF decoder
// registered and once without, and reads back the decoder table and the flag word.
class BrekDepotSetupTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        TPageDepotClass_Initialize(&fClass, nullptr, nullptr);
    }
    void TearDown() override
    {
        TPageDepotClass_Finalize(&fClass);
        TovaTankTest::TearDown();
    }
    TPageDepotClass fClass{};
    TImageDecoderClass fGif{};
};

TEST_F(BrekDepotSetupTest, ExtendedTypeUsesTheGifDecoderAndPagesMayFetchOtherURLs)
{
    // The decoder must be in the table before the set-up runs, since the extended type is expected
    // to share this same fGif pointer.
    ASSERT_EQ(TPageDepotClass_RegisterDecoder(&fClass, kBrekImageType_GIF, &fGif), 1);
    EXPECT_TRUE(BrekOperator_SetUpDepotClass(&fClass));
    const TPageDepotDecoderEntry* entry = ImageDecoderTable_Find(&fClass, kBrekImageType_Extended);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->fDecoderClass, &fGif);
    EXPECT_EQ(fClass.fOperatorDepotFlags, 0x10u | 0x40u | 0x4000u);
}

TEST_F(BrekDepotSetupTest, WithoutGifDecoderOnlyTheFlagsAreSet)
{
    // False reports the missing decoder only; the flags are set all the same, and no entry for the
    // extended type is left behind.
    EXPECT_FALSE(BrekOperator_SetUpDepotClass(&fClass));
    EXPECT_EQ(ImageDecoderTable_Find(&fClass, kBrekImageType_Extended), nullptr);
    EXPECT_EQ(fClass.fOperatorDepotFlags & TOVA_DEPOT_SUBRESOURCES_ALLOWED, TOVA_DEPOT_SUBRESOURCES_ALLOWED);
}

}  // namespace
