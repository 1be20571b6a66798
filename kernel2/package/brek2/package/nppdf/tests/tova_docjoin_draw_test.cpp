// The glue's drawing over real documents: the requested rectangle against
// the page, the bands of a long column, the pixel formats and the job's life.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tova/libtova/testing/tova2_testing.h"

#include "../tova_docjoin.h"
#include "tova_docjoin_glue_support.h"

namespace tova2 {
namespace {

const int32_t kSettings[8] = {0, 3, 1, 10000, 800, INT32_MAX, 20, 800000};

class DocJoinDrawTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        // At the layout's origin: page pixels are page points, y turned down.
        ASSERT_TRUE(fDoc.OpenContinuous({"/MediaBox[0 0 100 100]/Contents 4 0 R"}, 100, 100, 0, {Square()}));
    }
    void TearDown() override
    {
        fDoc.Close();
        Tova2MemoryTest::TearDown();
    }
    TDocJoinRaster Raster(std::vector<uint8_t>* pixels, int32_t format, int32_t width, int32_t height)
    {
        const int32_t bpp = format == TOVA_DOCJOIN_PIXEL_RGB32 ? 4 : 2;
        pixels->assign(size_t(width * height * bpp), 0x55);
        return TDocJoinRaster{0, pixels->data(), width, height, width * bpp, format, format == 8 ? 24 : 16, 0};
    }
    static uint32_t Pixel(const std::vector<uint8_t>& pixels, int32_t width, int32_t bpp, int32_t x, int32_t y)
    {
        uint32_t v = 0;
        std::memcpy(&v, pixels.data() + (y * width + x) * bpp, size_t(bpp));
        return v;
    }
    GlueTestDocument fDoc;
};

TEST_F(DocJoinDrawTest, ThePageIsDrawnInEachPixelFormat)
{
    struct Case {
        int32_t format;
        int32_t bpp;
        uint32_t white, untouched;
    };
    const Case cases[] = {{TOVA_DOCJOIN_PIXEL_RGB32, 4, 0xFFFFFF, 0x55555555},
                          {TOVA_DOCJOIN_PIXEL_RGB565, 2, 0xFFFF, 0x5555},
                          {TOVA_DOCJOIN_PIXEL_RGB555, 2, 0x7FFF, 0x5555}};
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels;
        // A raster of 120 x 120 from (-10, -10): a margin of 10 round the page.
        const TDocJoinRaster raster = Raster(&pixels, c.format, 120, 120);
        ASSERT_EQ(TDocJoin_DrawPage(fDoc.fHandle, 0, -10, -10, kSettings, &raster), -2);
        EXPECT_EQ(TDocJoin_ContinueDraw(fDoc.fHandle, 0), -2);  // no time: nothing drawn yet
        EXPECT_EQ(Pixel(pixels, 120, c.bpp, 60, 60), c.untouched);
        ASSERT_EQ(TDocJoin_ContinueDraw(fDoc.fHandle, 300), 0);
        EXPECT_EQ(Pixel(pixels, 120, c.bpp, 30, 90), 0u) << c.format;           // inside the square: (20, 20)
        EXPECT_EQ(Pixel(pixels, 120, c.bpp, 60, 60), c.white) << c.format;      // the page's paper
        EXPECT_EQ(Pixel(pixels, 120, c.bpp, 5, 5), c.untouched) << c.format;    // outside the page
        EXPECT_EQ(Pixel(pixels, 120, c.bpp, 110, 60), c.untouched) << c.format;  // just beside it
        EXPECT_EQ(Pixel(pixels, 120, c.bpp, 109, 60), c.white) << c.format;
        EXPECT_EQ(TDocJoin_ContinueDraw(fDoc.fHandle, 300), -8);  // released
    }
}

TEST_F(DocJoinDrawTest, RequestsFarDownAColumnAreDrawnInBands)
{
    struct Case {
        int32_t y;
        int32_t band, y_in_band;
    };
    const Case cases[] = {{10000, 0, 10000}, {10001, 10000, 1}, {20000, 10000, 10000}, {20001, 20000, 1}};
    std::vector<uint8_t> pixels;
    const TDocJoinRaster raster = Raster(&pixels, TOVA_DOCJOIN_PIXEL_RGB32, 10, 10);
    const TDocJoinLayoutEntry* entry = TDocJoin_LayoutEntry(fDoc.fHandle, 0);
    ASSERT_NE(entry, nullptr);
    for (const Case& c : cases) {
        // The page stands just under the request's band, so that it is met.
        fDoc.fHandle->fLayout[0].fRect.fY = c.y;
        ASSERT_EQ(TDocJoin_DrawPage(fDoc.fHandle, 0, 0, c.y, kSettings, &raster), -2) << c.y;
        const TDocJoinDrawJob* job = fDoc.fHandle->fDrawJob;
        EXPECT_EQ(job->fBand, c.band) << c.y;
        EXPECT_EQ(job->fY, c.y_in_band) << c.y;
        EXPECT_EQ(job->fClip.fY, c.y_in_band) << c.y;
        EXPECT_EQ(job->fMatrix[5], entry->fMatrix[5] - c.band * 65536) << c.y;
    }
    TDocJoin_AbortDraw(fDoc.fHandle);
    EXPECT_EQ(fDoc.fHandle->fDrawJob, nullptr);
    TDocJoin_AbortDraw(fDoc.fHandle);
}

TEST_F(DocJoinDrawTest, ARequestBesideThePageLeavesThePendingJob)
{
    std::vector<uint8_t> pixels;
    const TDocJoinRaster raster = Raster(&pixels, TOVA_DOCJOIN_PIXEL_RGB32, 10, 10);
    ASSERT_EQ(TDocJoin_DrawPage(fDoc.fHandle, 0, 0, 0, kSettings, &raster), -2);
    const TDocJoinDrawJob* pending = fDoc.fHandle->fDrawJob;
    EXPECT_EQ(TDocJoin_DrawPage(fDoc.fHandle, 0, 100, 0, kSettings, &raster), 0);
    EXPECT_EQ(TDocJoin_DrawPage(fDoc.fHandle, 0, -10, -10, kSettings, &raster), 0);
    EXPECT_EQ(fDoc.fHandle->fDrawJob, pending);
    EXPECT_EQ(TDocJoin_DrawPage(fDoc.fHandle, 1, 0, 0, kSettings, &raster), -1);
    // Smoothing from the settings' first word.
    const int32_t smoothing[][2] = {{0, 0}, {1, 1}, {2, 2}, {4, 4}, {3, 1}, {6, 2}, {8, 0}};
    for (const auto& s : smoothing) {
        int32_t settings[8] = {s[0], 3, 1, 10000, 800, INT32_MAX, 20, 800000};
        ASSERT_EQ(TDocJoin_DrawPage(fDoc.fHandle, 0, 0, 0, settings, &raster), -2);
        EXPECT_EQ(fDoc.fHandle->fDrawJob->fSmoothing, s[1]) << s[0];
    }
    TDocJoin_DeleteDoc(fDoc.fHandle);
    EXPECT_EQ(TDocJoin_ContinueDraw(fDoc.fHandle, 300), -1);  // dropped
    EXPECT_EQ(TDocJoin_ContinueDraw(fDoc.fHandle, 300), -8);
    EXPECT_EQ(TDocJoin_DrawPage(fDoc.fHandle, 0, 0, 0, kSettings, &raster), -1);
}

TEST_F(DocJoinDrawTest, TheSelectionIsDrawnOverThePage)
{
    const std::string content = "BT /F1 12 Tf 10 100 Td (ABC) Tj ET";
    fDoc.Close();
    ASSERT_TRUE(fDoc.OpenContinuous({"/MediaBox[0 0 200 200]/Contents 4 0 R/Resources<</Font<</F1<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>>>>>"},
                                    200, 200, 0,
                                    {"<</Length " + std::to_string(content.size()) + ">>\nstream\n" + content + "\nendstream"}));
    auto dark = [&] {
        std::vector<uint8_t> pixels;
        const TDocJoinRaster raster = Raster(&pixels, TOVA_DOCJOIN_PIXEL_RGB32, 200, 200);
        EXPECT_EQ(TDocJoin_DrawPage(fDoc.fHandle, 0, 0, 0, kSettings, &raster), -2);
        EXPECT_EQ(TDocJoin_ContinueDraw(fDoc.fHandle, 300), 0);
        int32_t n = 0;
        for (int32_t y = 80; y < 110; ++y)
            for (int32_t x = 0; x < 60; ++x) {
                const uint32_t p = Pixel(pixels, 200, 4, x, y);
                n += (p >> 16 & 0xFF) < 0x80 && (p >> 8 & 0xFF) < 0x80 && (p & 0xFF) < 0x80;
            }
        return n;
    };
    const int32_t plain = dark();
    EXPECT_GT(plain, 0);  // the glyphs
    ASSERT_EQ(TDocJoin_TextSelectRect(fDoc.fHandle, 0, 12, 104, 0, 30, 104), 0);
    EXPECT_GT(dark(), 3 * plain);  // the paper under the selection turned over
}

struct Notice {
    int32_t category, code;
};

int32_t Collect(void* user, int32_t category, int32_t code)
{
    static_cast<std::vector<Notice>*>(user)->push_back({category, code});
    return 0;
}

TEST_F(DocJoinDrawTest, ProgressReportsBecomeTheViewersNotices)
{
    struct Case {
        int32_t phase, type, kind;
        int32_t category, code;  // -1: not passed on
    };
    const Case cases[] = {
        {1, 1, 0, 5, 17}, {1, 1, 2, 5, 19}, {1, 1, 9, 5, 20}, {1, 2, 0, -1, -1}, {0, 0, 5, 0, 1},
        {0, 1, 1, 1, 3},  {0, 1, 7, 1, 4},  {0, 2, 0, 2, 5},  {0, 2, 9, 2, 7},   {0, 3, 4, 3, 12},
        {0, 3, 5, 3, 13}, {0, 4, 1, 4, 15}, {0, 4, 2, 4, 16}, {0, 9, 0, 6, 20},
    };
    std::vector<Notice> notices;
    TDocJoin_ReportProgress(fDoc.fHandle, 0, 0, 0);  // without procedure: nothing
    TDocJoin_SetNotifyProc(fDoc.fHandle, &notices, Collect);
    for (const Case& c : cases) {
        notices.clear();
        TDocJoin_ReportProgress(fDoc.fHandle, c.phase, c.type, c.kind);
        if (c.category < 0) {
            EXPECT_TRUE(notices.empty()) << c.phase << c.type << c.kind;
            continue;
        }
        ASSERT_EQ(notices.size(), 1u) << c.phase << c.type << c.kind;
        EXPECT_EQ(notices[0].category, c.category) << c.phase << c.type << c.kind;
        EXPECT_EQ(notices[0].code, c.code) << c.phase << c.type << c.kind;
    }
}

}  // namespace
}  // namespace tova2
