// A page image that goes finds its image entry without a walk over every
// entry: a page of pictures torn down from its last picture cost the square
// of their number in item reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/depot/tests/depot_image_support.h"

namespace {

int gLocks = 0;
void CountLocks(int32_t event, uintptr_t, void*, intptr_t, int32_t, uint32_t, TTank*, TTank*)
{
    if (event == TOVA_MEMORY_EV_HANDLE_LOCK) ++gLocks;
}

class DepotImageEntryTest : public DepotImageTest {
protected:
    // `n` page images of one inclusion, each shown by its own element.
    std::vector<tova_pix> PageImages(int n)
    {
        const tova_pix inclusion = Image("http://example.test/a.gif", Gif(2, 2, 1, -1));
        std::vector<tova_pix> images;
        for (int i = 0; i < n; ++i) {
            images.push_back(TPageDepot_AddPageImage(&fDepot, inclusion, 0x1000 + uintptr_t(i), 0x5000 + uintptr_t(i),
                                                     tova_false));
            EXPECT_NE(images.back(), tova_pix_nil);
        }
        return images;
    }

    tova_pix EntryOfKey(int i) { return TPageDepot_FindImageEntry(&fDepot, 0x5000 + uintptr_t(i), TOVA_PAGEIMAGEENTRY_FIND_KEY); }
    tova_pix EntryOfImage(tova_pix image) { return TPageDepot_FindImageEntry(&fDepot, image, TOVA_PAGEIMAGEENTRY_FIND_IMAGE); }
};

TEST_F(DepotImageEntryTest, PicturesRemovedFromTheLastCostReadsInProportionToTheirNumber)
{
    // Each doubling of the pictures must no more than double the reads.
    int reads[2] = {0, 0};
    for (int round = 0; round < 2; ++round) {
        const int n = round == 0 ? 200 : 400;
        std::vector<tova_pix> images = PageImages(n);
        gLocks = 0;
        tova_std_memory_debug_set_notify_proc(CountLocks);
        for (int i = n - 1; i >= 0; --i) TPageDepot_RemovePageImage(&fDepot, images[size_t(i)]);
        tova_std_memory_debug_set_notify_proc(nullptr);
        reads[round] = gLocks;
        for (int i = 0; i < n; ++i) EXPECT_EQ(EntryOfKey(i), tova_pix_nil);
    }
    EXPECT_LE(reads[1], reads[0] * 22 / 10) << reads[0] << " reads for 200 pictures, " << reads[1] << " for 400";
}

TEST_F(DepotImageEntryTest, EachPageImageFindsItsOwnEntryWhateverWentBefore)
{
    std::vector<tova_pix> images = PageImages(12);
    for (size_t i = 0; i < images.size(); ++i) EXPECT_EQ(EntryOfImage(images[i]), EntryOfKey(int(i)));
    // Removed out of order, and an entry taken over by another page image of its key.
    const int order[] = {5, 0, 11, 7};
    for (int i : order) TPageDepot_RemovePageImage(&fDepot, images[size_t(i)]);
    const tova_pix other = Image("http://example.test/b.gif", Gif(2, 2, 1, -1));
    const tova_pix taker = TPageDepot_AddPageImage(&fDepot, other, 0x9000, 0x5000 + 3, tova_false);
    ASSERT_NE(taker, tova_pix_nil);
    EXPECT_EQ(EntryOfImage(taker), EntryOfKey(3));
    EXPECT_EQ(EntryOfImage(images[3]), tova_pix_nil);  // its key's entry now finds the other
    for (int i : {1, 2, 4, 6, 8, 9, 10}) {
        SCOPED_TRACE(i);
        ASSERT_NE(EntryOfKey(i), tova_pix_nil);
        EXPECT_EQ(EntryOfImage(images[size_t(i)]), EntryOfKey(i));
    }
    for (int i : order) EXPECT_EQ(EntryOfKey(i), tova_pix_nil);
    TPageDepot_RemovePageImage(&fDepot, images[3]);  // it has no entry: the other's stays
    EXPECT_EQ(EntryOfImage(taker), EntryOfKey(3));
    TPageDepot_RemovePageImage(&fDepot, taker);
    EXPECT_EQ(EntryOfKey(3), tova_pix_nil);
}

TEST_F(DepotImageEntryTest, WithoutRoomToRememberTheEntriesTheyAreStillFound)
{
    std::vector<tova_pix> images = PageImages(3);
    // As if the tank had had no room for the table: the search walks.
    TPixTable_Free(&fDepot.fImageEntryOfImage);
    fDepot.fImageEntryOfImageLost = tova_true;
    for (size_t i = 0; i < images.size(); ++i) EXPECT_EQ(EntryOfImage(images[i]), EntryOfKey(int(i)));
    TPageDepot_RemovePageImage(&fDepot, images[1]);
    EXPECT_EQ(EntryOfKey(1), tova_pix_nil);
    EXPECT_EQ(EntryOfImage(images[2]), EntryOfKey(2));
    // The entries going as a whole bring the table back.
    TPageDepot_ForgetImageEntries(&fDepot);
    EXPECT_FALSE(fDepot.fImageEntryOfImageLost);
}

}  // namespace
