// A page of pictures holds one image record per picture for as long as the
// page stands: the record must take the tank's 128-byte fragments, not the
// 256-byte ones (it took 136 bytes while each pixel map kept its routine
// record as a pointer of its own).
#include <gtest/gtest.h>

#include "tova/libcodec/tova_decoder.h"
#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

int32_t gUsable = 0;
void NoteHandleAlloc(int32_t event, uintptr_t, void*, intptr_t, int32_t usable, uint32_t, TTank*, TTank*)
{
    if (event == TOVA_MEMORY_EV_HANDLE_ALLOC) gUsable = usable;
}

class ImageRecordSizeTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        WWWPixelMap_Initialize(&fPixelMaps);
        WWWImage_Initialize(&fImages, &fPixelMaps);
    }
    void TearDown() override
    {
        WWWImage_Finalize(&fImages);
        WWWPixelMap_Finalize(&fPixelMaps);
        TovaTankTest::TearDown();
    }
    TWWWPixelMapModule fPixelMaps{};
    TWWWImageModule fImages{};
};

TEST_F(ImageRecordSizeTest, AnImageRecordTakesAFragmentOf128Bytes)
{
    gUsable = 0;
    tova_std_memory_debug_set_notify_proc(NoteHandleAlloc);
    const TWWWImage image = WWWImage_New(&fImages);
    tova_std_memory_debug_set_notify_proc(nullptr);
    ASSERT_NE(image, tova_handle_nil);
    EXPECT_GT(gUsable, 0);
    EXPECT_LE(gUsable, 128);
    TWWWImage_Delete(image);
}

TEST_F(ImageRecordSizeTest, AMapsRoutineRecordFollowsItsType)
{
    // Types with a record of their own, and types drawn by none (sized as ARGB32).
    const struct {
        int32_t type;
        int32_t record_type;
    } cases[] = {
        {TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_RGB32},     {TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_ARGB32},
        {TOVA_WWWPIXMAP_RGB16, TOVA_WWWPIXMAP_RGB16},     {TOVA_WWWPIXMAP_CLUT8, TOVA_WWWPIXMAP_CLUT8},
        {TOVA_WWWPIXMAP_CLUT4, TOVA_WWWPIXMAP_ARGB32},    {TOVA_WWWPIXMAP_ARGB16_RE, TOVA_WWWPIXMAP_ARGB32},
        {TOVA_WWWPIXMAP_TYPE_UNKNOWN, TOVA_WWWPIXMAP_ARGB32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        TWWWPixelMap map;
        TWWWPixelMap_Initialize(&map, &fPixelMaps);
        TWWWPixelMap_SetType(&map, TOVA_WWWPIXMAP_RGB16);
        TWWWPixelMap_SetSize(&map, 3, 2);
        EXPECT_EQ(map.fRowBytes, 8);  // 3 pixels of 2 bytes, rows of whole words
        if (c.type != TOVA_WWWPIXMAP_TYPE_UNKNOWN) TWWWPixelMap_SetType(&map, c.type);
        else map.fPixelMapType = c.type;
        ASSERT_NE(TWWWPixelMap_Class(&map), nullptr);
        EXPECT_EQ(TWWWPixelMap_Class(&map)->fPixelMapType, c.record_type);
        TWWWPixelMap_Finalize(&map);
    }
    TWWWPixelMap none;
    TWWWPixelMap_Initialize(&none, nullptr);
    EXPECT_EQ(TWWWPixelMap_Class(&none), nullptr);
}

}  // namespace
