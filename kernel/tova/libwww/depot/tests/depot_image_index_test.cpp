// The index of page images by the elements they stand for: on a 64-bit
// build the layout's elements are pointers, and the index must learn them
// and answer as the walk over the inclusions does.
#include <gtest/gtest.h>

#include <cstdint>

#include "tova/libwww/depot/tests/depot_image_support.h"

namespace {

class DepotImageIndexTest : public DepotImageTest {};

constexpr uintptr_t kHigh = uintptr_t(0x00007f3a) << 32;

TEST_F(DepotImageIndexTest, LearnsPointerWideElementsAndAnswersAsTheWalk)
{
    const tova_pix a = Image("http://example.test/a.gif", Gif(2, 2, 1, -1));
    const tova_pix b = Image("http://example.test/b.gif", Gif(2, 2, 1, -1));
    ASSERT_NE(TPageDepot_AddPageImage(&fDepot, a, kHigh | 0x1000, kHigh | 0x2000, tova_false), tova_pix_nil);
    ASSERT_NE(TPageDepot_AddPageImage(&fDepot, b, kHigh | 0x1100, kHigh | 0x2100, tova_false), tova_pix_nil);
    // One document element shown by a second picture: the first answers.
    ASSERT_NE(TPageDepot_AddPageImage(&fDepot, b, kHigh | 0x1200, kHigh | 0x2000, tova_false), tova_pix_nil);

    TPageImageIndex index{};
    TPageDepot_LearnPageImages(&fDepot, &index);
    ASSERT_TRUE(index.fLearnt);
    EXPECT_EQ(index.fByElement.fCount, 3);  // none of them walks
    EXPECT_EQ(index.fByKey.fCount, 2);
    const struct {
        uintptr_t key, element;
    } asked[] = {
        {kHigh | 0x2000, 0},
        {kHigh | 0x2100, 0},
        {0, kHigh | 0x1200},
        {kHigh | 0x9999, kHigh | 0x1100},    // no picture of the document element: by the layout's
        {0x2000, 0},                         // the low half of a key alone is another word
        {(kHigh << 1) | 0x2100, 0x1100},      // as is the same low half under another high one
        {0, 0},
    };
    for (const auto& q : asked) {
        SCOPED_TRACE(testing::Message() << std::hex << q.key << " " << q.element);
        EXPECT_EQ(TPageDepot_IndexedPageImage(&fDepot, &index, q.key, q.element),
                  TPageDepot_ElementPageImage(&fDepot, q.key, q.element));
    }
    TPageDepot_ForgetPageImages(&index);
}

TEST_F(DepotImageIndexTest, ElementsOfOneLowHalfAreAnsweredByTheWalk)
{
    const tova_pix a = Image("http://example.test/a.gif", Gif(2, 2, 1, -1));
    const tova_pix b = Image("http://example.test/b.gif", Gif(2, 2, 1, -1));
    const tova_pix first = TPageDepot_AddPageImage(&fDepot, a, kHigh | 0x1000, kHigh | 0x2000, tova_false);
    const tova_pix second = TPageDepot_AddPageImage(&fDepot, b, (kHigh << 1) | 0x1000, (kHigh << 1) | 0x2000, tova_false);
    ASSERT_NE(first, tova_pix_nil);
    ASSERT_NE(second, tova_pix_nil);
    TPageImageIndex index{};
    TPageDepot_LearnPageImages(&fDepot, &index);
    EXPECT_FALSE(index.fLearnt);
    EXPECT_EQ(TPageDepot_IndexedPageImage(&fDepot, &index, (kHigh << 1) | 0x2000, 0), second);
    EXPECT_EQ(TPageDepot_IndexedPageImage(&fDepot, &index, 0, kHigh | 0x1000), first);
    TPageDepot_ForgetPageImages(&index);
}

}  // namespace
