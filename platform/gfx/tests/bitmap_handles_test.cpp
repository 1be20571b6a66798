// Bitmap handles: ids resolve to the surface they were given, are freed once,
// and a freed or unknown id finds nothing.
#include "platform/gfx/bitmap_handles.h"

#include <gtest/gtest.h>

namespace {

using namespace plat::gfx;

TEST(BitmapHandles, IdsResolveUntilDeleted)
{
    const int32_t before = BitmapHandleCount();
    auto a = Surface::Create(4, 3, 32);
    auto b = Surface::Create(2, 2, 24);
    Surface* rawA = a.get();
    Surface* rawB = b.get();
    const int32_t idA = BitmapHandleAdopt(std::move(a));
    const int32_t idB = BitmapHandleAdopt(std::move(b));
    ASSERT_NE(idA, 0);
    ASSERT_NE(idB, 0);
    EXPECT_NE(idA, idB);
    EXPECT_EQ(BitmapHandleSurface(idA), rawA);
    EXPECT_EQ(BitmapHandleSurface(idB), rawB);
    EXPECT_EQ(BitmapHandleCount(), before + 2);

    EXPECT_TRUE(BitmapHandleDelete(idA));
    EXPECT_EQ(BitmapHandleSurface(idA), nullptr);
    EXPECT_FALSE(BitmapHandleDelete(idA)) << "a second free finds nothing";
    // A new picture does not take the freed id back at once.
    const int32_t idC = BitmapHandleAdopt(Surface::Create(1, 1, 32));
    EXPECT_NE(idC, idA);
    EXPECT_TRUE(BitmapHandleDelete(idB));
    EXPECT_TRUE(BitmapHandleDelete(idC));
    EXPECT_EQ(BitmapHandleCount(), before);
}

TEST(BitmapHandles, NothingForNoSurfaceOrUnknownIds)
{
    EXPECT_EQ(BitmapHandleAdopt(nullptr), 0);
    for (int32_t id : {0, -1, 0x7FFFFFF0})
        EXPECT_EQ(BitmapHandleSurface(id), nullptr) << id;
    EXPECT_FALSE(BitmapHandleDelete(0));
}

}  // namespace
