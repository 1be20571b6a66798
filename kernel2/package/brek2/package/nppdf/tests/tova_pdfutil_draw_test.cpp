// The viewer's drawing over real documents: the pixels of the off-screen
// buffer after the draw steps, how the buffer follows a scroll, settling,
// and the screen copy while a page is being drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/tova/libtova/testing/tova_test_clock.h"
#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libtova/testing/tova2_testing.h"

#include "../tova_pdfutil_draw.h"
#include "../tova_pdfutil_range.h"
#include "tova_docjoin_glue_support.h"

namespace tova2 {
namespace {

class PDFUtilDrawTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        TovaTestClock::Set(0);  // time stands still: a slice never runs out
        ASSERT_TRUE(TPDFUtil_StandinInit(&fViewer));
    }
    void TearDown() override
    {
        TPDFUtil_StandinTidy(&fViewer);
        fDoc.Close();
        Tova2MemoryTest::TearDown();
    }
    // Pages of size x size points, each with the square, one below the
    // other; a window of 100 x 100 and a buffer margin of 20.
    void Open(int32_t pages, int32_t size, int32_t type = TOVA_WWWPIXMAP_RGB32)
    {
        std::vector<std::string> entries;
        std::vector<std::string> extras;
        const std::string box = "/MediaBox[0 0 " + std::to_string(size) + " " + std::to_string(size) + "]";
        for (int32_t p = 0; p < pages; ++p) entries.push_back(box + "/Contents " + std::to_string(pages + 3) + " 0 R");
        extras.push_back(Square());
        ASSERT_TRUE(fDoc.OpenContinuous(entries, 100, 100, 0, extras));
        fViewer.fDoc = fDoc.fHandle;
        fViewer.fWindow = &fWindow;
        fViewer.fEmbedRect = TRect{0, 0, 100, 100};
        TPDFUtil_SetPixelType(&fViewer, type);
        TPDFUtil_SetMargin(&fViewer, 20);
        ASSERT_EQ(TPDFUtil_AllocOffScreen(&fViewer), TOVA_E_OK);
    }
    // Draw steps until nothing is left to draw.
    int32_t DrawAll()
    {
        int32_t result = TOVA_E_WOULDBLOCK;
        for (int32_t i = 0; i < 20 && result == TOVA_E_WOULDBLOCK; ++i) {
            int32_t next = TOVA_INT_MAX;
            result = TPDFUtil_Draw(&fViewer, &next);
        }
        return result;
    }
    // The buffer's pixel at a point of the layout.
    uint32_t Pixel(int32_t x, int32_t y)
    {
        const TWWWPixelMap& map = fViewer.fOffScreen;
        const auto* base = static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(&map, nullptr, nullptr));
        const int32_t bpp = map.fPixelMapType == TOVA_WWWPIXMAP_RGB32 ? 4 : 2;
        uint32_t v = 0;
        std::memcpy(&v,
                    base + (y - fViewer.fOffScreenRect.fY) * map.fRowBytes + (x - fViewer.fOffScreenRect.fX) * bpp,
                    size_t(bpp));
        TWWWPixelMap_UnlockPixel(&map);
        return v;
    }
    static bool Empty(const TRect& r) { return r.fWidth <= 0 || r.fHeight <= 0; }
    static bool Same(const TRect& a, const TRect& b)
    {
        return a.fX == b.fX && a.fY == b.fY && a.fWidth == b.fWidth && a.fHeight == b.fHeight;
    }
    NPWindow fWindow{reinterpret_cast<void*>(uintptr_t(9)), 0, 0, 100, 100, {}, 0};
    GlueTestDocument fDoc;
    TPDFUtil fViewer{};
};

TEST_F(PDFUtilDrawTest, TheBufferHoldsThePagesRoundTheViewInEachPixelType)
{
    struct Case {
        int32_t type;
        uint32_t white, background;
    };
    const Case cases[] = {{TOVA_WWWPIXMAP_RGB32, 0xFFFFFF, 0x808080},
                          {TOVA_WWWPIXMAP_RGB16, 0xFFFF, 0x8410},
                          {TOVA_WWWPIXMAP_ARGB16, 0x7FFF, 0x4210}};
    for (const Case& c : cases) {
        // Two pages of 100 x 100 under each other: a layout of 100 x 200.
        Open(2, 100, c.type);
        EXPECT_EQ(DrawAll(), TOVA_E_OK) << c.type;
        // The buffer is 140 wide, wider than the layout: it stays at x 0.
        EXPECT_TRUE(Same(fViewer.fOffScreenRect, TRect{0, 0, 140, 140})) << c.type;
        EXPECT_TRUE(Same(fViewer.fDrawRect, fViewer.fOffScreenRect)) << c.type;
        EXPECT_EQ(Pixel(20, 80), 0u) << c.type;              // the square of page 0
        EXPECT_EQ(Pixel(60, 40), c.white) << c.type;         // its paper
        EXPECT_EQ(Pixel(20, 100 + 80), 0u) << c.type;        // the square of page 1, drawn in the same pass
        EXPECT_EQ(Pixel(120, 50), c.background) << c.type;   // beside the pages
        EXPECT_EQ(fViewer.fLastNotify, TOVA_PDFMES_NOTIFY_FIRST_DRAWN) << c.type;
        EXPECT_FALSE(fViewer.fFlag & (TOVA_PDFUTIL_DIRTY | TOVA_PDFUTIL_START_DRAW)) << c.type;
        EXPECT_EQ(fViewer.fDrawPage, -1) << c.type;
        TPDFUtil_StandinTidy(&fViewer);
        fDoc.Close();
        ASSERT_TRUE(TPDFUtil_StandinInit(&fViewer));
    }
}

TEST_F(PDFUtilDrawTest, AScrollAlongOneAxisKeepsThePixelsAndDrawsOnlyTheNewStrip)
{
    Open(2, 100);
    ASSERT_EQ(DrawAll(), TOVA_E_OK);
    fViewer.fPosY = 100;  // the view leaves the buffer downwards
    ASSERT_EQ(DrawAll(), TOVA_E_OK);
    // Margin 20 above the view, kept inside the layout's 200: y 60.
    EXPECT_TRUE(Same(fViewer.fOffScreenRect, TRect{0, 60, 140, 140}));
    EXPECT_TRUE(Same(fViewer.fDrawRect, TRect{0, 140, 140, 60}));
    EXPECT_EQ(Pixel(20, 80), 0u);          // shifted, not drawn again
    EXPECT_EQ(Pixel(20, 180), 0u);         // the new strip
    EXPECT_EQ(Pixel(60, 150), 0xFFFFFFu);
}

TEST_F(PDFUtilDrawTest, AScrollAlongBothAxesDrawsTheWholeBufferAgain)
{
    struct Case {
        int32_t x, y;
        TRect buffer;
    };
    // Far away, and near enough that the old buffer still overlaps the new.
    const Case cases[] = {{150, 400, {130, 380, 140, 140}}, {50, 50, {30, 30, 140, 140}}};
    for (const Case& c : cases) {
        Open(2, 300);  // a layout of 300 x 600
        ASSERT_EQ(DrawAll(), TOVA_E_OK);
        TovaExpectAsserts asserts;
        fViewer.fPosX = c.x;
        fViewer.fPosY = c.y;
        ASSERT_EQ(DrawAll(), TOVA_E_OK);
        EXPECT_TRUE(Same(fViewer.fOffScreenRect, c.buffer)) << c.x;
        EXPECT_TRUE(Same(fViewer.fDrawRect, fViewer.fOffScreenRect)) << c.x;
        EXPECT_EQ(Pixel(c.x + 50, c.y + 50), 0xFFFFFFu) << c.x;
        EXPECT_EQ(asserts.Count(), 0u) << c.x;
        TPDFUtil_StandinTidy(&fViewer);
        fDoc.Close();
        ASSERT_TRUE(TPDFUtil_StandinInit(&fViewer));
    }
}

TEST_F(PDFUtilDrawTest, ADrawRectangleAtAnOddColumnIsWidenedToTheLeft)
{
    Open(2, 100);
    ASSERT_EQ(DrawAll(), TOVA_E_OK);
    struct Case {
        TRect dirty, drawn;
    };
    const Case cases[] = {{{5, 70, 20, 20}, {4, 70, 21, 20}}, {{6, 70, 20, 20}, {6, 70, 20, 20}}};
    for (const Case& c : cases) {
        TPDFUtil_AddDirty(&fViewer, &c.dirty);
        ASSERT_EQ(DrawAll(), TOVA_E_OK);
        EXPECT_TRUE(Same(fViewer.fDrawRect, c.drawn)) << c.dirty.fX;
        // The page lands where it was: the square from x 10, paper before it.
        EXPECT_EQ(Pixel(9, 80), 0xFFFFFFu) << c.dirty.fX;
        EXPECT_EQ(Pixel(10, 80), 0u) << c.dirty.fX;
        EXPECT_EQ(Pixel(24, 89), 0u) << c.dirty.fX;
    }
    // What lies outside the buffer is not drawn.
    const TRect outside{0, 150, 10, 10};
    TPDFUtil_AddDirty(&fViewer, &outside);
    EXPECT_FALSE(fViewer.fFlag & TOVA_PDFUTIL_DIRTY);
}

TEST_F(PDFUtilDrawTest, DrawingWaitsForTheScrollToSettle)
{
    Open(2, 100);
    ASSERT_EQ(DrawAll(), TOVA_E_OK);
    TPDFUtil_StartSettle(&fViewer);
    const TRect dirty{0, 0, 50, 50};
    TPDFUtil_AddDirty(&fViewer, &dirty);
    int32_t next = TOVA_INT_MAX;
    EXPECT_EQ(TPDFUtil_Draw(&fViewer, &next), TOVA_E_OK);
    EXPECT_EQ(next, 300);
    EXPECT_TRUE(fViewer.fFlag & TOVA_PDFUTIL_DIRTY);
    TovaTestClock::Advance(300);
    EXPECT_EQ(DrawAll(), TOVA_E_OK);
    EXPECT_FALSE(fViewer.fFlag & (TOVA_PDFUTIL_DIRTY | TOVA_PDFUTIL_SETTLING));
    // A negative delay turns settling off.
    TPDFUtil_SetSettleDelay(&fViewer, -1);
    TPDFUtil_StartSettle(&fViewer);
    EXPECT_FALSE(fViewer.fFlag & TOVA_PDFUTIL_SETTLING);
}

TEST_F(PDFUtilDrawTest, TheScreenCopyWaitsForThePageBeingDrawn)
{
    Open(2, 100);
    TWWWPixelMap copy;
    TWWWPixelMap_Initialize(&copy, nullptr);
    EXPECT_EQ(TPDFUtil_CopyView(&fViewer, &copy), TOVA_E_WOULDBLOCK);  // nothing drawn yet
    TPDFUtil_SetTimeSlice(&fViewer, 0);  // the glue gets no time: the page stays half done
    int32_t next = TOVA_INT_MAX;
    ASSERT_EQ(TPDFUtil_Draw(&fViewer, &next), TOVA_E_WOULDBLOCK);
    ASSERT_TRUE(fViewer.fFlag & TOVA_PDFUTIL_START_DRAW);
    EXPECT_EQ(TPDFUtil_CopyView(&fViewer, &copy), TOVA_E_WOULDBLOCK);
    TPDFUtil_SetTimeSlice(&fViewer, 300);
    ASSERT_EQ(DrawAll(), TOVA_E_OK);
    fViewer.fPosY = 10;
    ASSERT_EQ(TPDFUtil_CopyView(&fViewer, &copy), TOVA_E_OK);
    ASSERT_EQ(copy.fWidth, 100);
    ASSERT_EQ(copy.fHeight, 100);
    const auto* pixels = static_cast<const uint32_t*>(TWWWPixelMap_LockPixel(&copy, nullptr, nullptr));
    EXPECT_EQ(pixels[70 * 100 + 20], 0u);  // layout (20, 80)
    EXPECT_EQ(pixels[30 * 100 + 60], 0xFFFFFFu);
    TWWWPixelMap_UnlockPixel(&copy);
    TWWWPixelMap_Finalize(&copy);
}

TEST_F(PDFUtilDrawTest, AnExternalBufferStandsAtTheViewWithoutMargin)
{
    Open(2, 100);
    TPDFUtil_ReleaseOffScreen(&fViewer);
    TWWWPixelMap external;
    TWWWPixelMap_Initialize(&external, nullptr);
    TWWWPixelMap_SetType(&external, TOVA_WWWPIXMAP_RGB32);
    TWWWPixelMap_SetSize(&external, 100, 100);
    ASSERT_TRUE(TWWWPixelMap_AllocPixels(&external));
    fViewer.fExtOffScreen = &external;
    fViewer.fFlag |= TOVA_PDFUTIL_EXTERNAL_OFFSCREEN;
    fViewer.fPosY = 50;
    EXPECT_EQ(DrawAll(), TOVA_E_OK);
    EXPECT_TRUE(Same(fViewer.fOffScreenRect, TRect{0, 50, 100, 100}));
    const auto* pixels = static_cast<const uint32_t*>(TWWWPixelMap_LockPixel(&external, nullptr, nullptr));
    EXPECT_EQ(pixels[30 * 100 + 20], 0u);  // layout (20, 80)
    TWWWPixelMap_UnlockPixel(&external);
    TWWWPixelMap_Finalize(&external);
}

TEST_F(PDFUtilDrawTest, WithoutAWindowThereAreNoBuffers)
{
    fViewer.fWindow = nullptr;
    EXPECT_EQ(TPDFUtil_AllocOffScreen(&fViewer), TOVA_E_OK);
    EXPECT_FALSE(fViewer.fFlag & TOVA_PDFUTIL_OFFSCREEN_READY);
    NPWindow huge{reinterpret_cast<void*>(uintptr_t(9)), 0, 0, 4000, 4000, {}, 0};
    fViewer.fWindow = &huge;  // 64 MB does not fit the 8 MB area
    EXPECT_EQ(TPDFUtil_AllocOffScreen(&fViewer), TOVA_E_NOMEM);
    EXPECT_FALSE(fViewer.fFlag & TOVA_PDFUTIL_OFFSCREEN_READY);
    const TRect any{0, 0, 10, 10};
    EXPECT_EQ(TPDFUtil_Paint(&fViewer, nullptr, &any), TOVA_E_OK);
    fViewer.fWindow = nullptr;
    EXPECT_EQ(TPDFUtil_Paint(&fViewer, nullptr, &any), TOVA_E_GENERIC);
}

TEST_F(PDFUtilDrawTest, AfterAZoomThePreviewShowsTheOldPicturesStretched)
{
    Open(2, 100);
    ASSERT_EQ(DrawAll(), TOVA_E_OK);
    ASSERT_TRUE(TDocJoin_SetScale(fDoc.fHandle, 200));
    ASSERT_EQ(TDocJoin_LayoutContinuous(fDoc.fHandle), 0);
    fViewer.fPosY = 100;
    TPDFUtil_RescaleOffScreen(&fViewer);
    EXPECT_TRUE(Same(fViewer.fPreviewRect, TRect{0, 100, 100, 100}));
    EXPECT_TRUE(Same(fViewer.fPreviewPageRect, TRect{0, 0, 200, 200}));
    const auto* pixels = static_cast<const uint32_t*>(TWWWPixelMap_LockPixel(&fViewer.fPreview, nullptr, nullptr));
    EXPECT_EQ(pixels[50 * 100 + 30], 0u);          // layout (30, 150): the square at (15, 75) before
    EXPECT_EQ(pixels[50 * 100 + 10], 0xFFFFFFu);   // (5, 75) before: paper
    EXPECT_EQ(pixels[90 * 100 + 50], 0xFFFFFFu);
    TWWWPixelMap_UnlockPixel(&fViewer.fPreview);
    // A preview as new as the buffer is kept.
    fViewer.fPreviewRect = TRect{0, 100, 10, 10};
    TPDFUtil_RescaleOffScreen(&fViewer);
    EXPECT_TRUE(Same(fViewer.fPreviewRect, TRect{0, 100, 10, 10}));
}

TEST_F(PDFUtilDrawTest, WithoutADocumentTheStepHasNothingToDo)
{
    fViewer.fWindow = &fWindow;
    ASSERT_EQ(TPDFUtil_AllocOffScreen(&fViewer), TOVA_E_OK);
    int32_t next = TOVA_INT_MAX;
    EXPECT_EQ(TPDFUtil_Draw(&fViewer, &next), TOVA_E_OK);
    EXPECT_EQ(next, TOVA_INT_MAX);
    TRect view, page;
    int32_t width = -1, height = -1;
    EXPECT_EQ(TPDFUtil_ViewGeometry(&fViewer, &view, &page, &width, &height), 0);
}

TEST_F(PDFUtilDrawTest, WithoutALayoutNothingIsDrawn)
{
    ASSERT_TRUE(fDoc.Open({"/MediaBox[0 0 100 100]"}, 100, 100, 0));  // opened, not laid out
    fViewer.fDoc = fDoc.fHandle;
    // A current page beyond the document: applying the layout cannot make one.
    fDoc.fHandle->fCurrentPage = 3;
    fViewer.fWindow = &fWindow;
    ASSERT_EQ(TPDFUtil_AllocOffScreen(&fViewer), TOVA_E_OK);
    struct Case {
        uint32_t flag;
        int32_t result;
    };
    const Case cases[] = {{0, TOVA_E_GENERIC}, {TOVA_PDFUTIL_REQUEST_SENT, TOVA_E_WOULDBLOCK}};
    for (const Case& c : cases) {
        fViewer.fFlag = (fViewer.fFlag & ~TOVA_PDFUTIL_REQUEST_SENT) | c.flag;
        int32_t next = TOVA_INT_MAX;
        EXPECT_EQ(TPDFUtil_Draw(&fViewer, &next), c.result) << c.flag;
        EXPECT_TRUE(Empty(fViewer.fOffScreenRect)) << c.flag;
    }
}

TEST_F(PDFUtilDrawTest, AbortingAHalfDrawnPageEndsThePass)
{
    Open(2, 100);
    TPDFUtil_SetTimeSlice(&fViewer, 0);
    int32_t next = TOVA_INT_MAX;
    ASSERT_EQ(TPDFUtil_Draw(&fViewer, &next), TOVA_E_WOULDBLOCK);
    ASSERT_EQ(fViewer.fDrawPage, 0);
    TPDFUtil_AbortDraw(&fViewer);
    EXPECT_EQ(fViewer.fDrawPage, -1);
    EXPECT_FALSE(fViewer.fFlag & TOVA_PDFUTIL_START_DRAW);
    EXPECT_EQ(fDoc.fHandle->fDrawJob, nullptr);
    // Nothing dirty and no page: the next step has nothing to do.
    TPDFUtil_SetTimeSlice(&fViewer, 300);
    EXPECT_EQ(TPDFUtil_Draw(&fViewer, &next), TOVA_E_OK);
    EXPECT_EQ(fViewer.fDrawPage, -1);
}

TEST_F(PDFUtilDrawTest, AnUnknownPixelTypeBecomesThe32BitOne)
{
    TovaExpectAsserts asserts;
    TPDFUtil_SetPixelType(&fViewer, TOVA_WWWPIXMAP_RGB16);
    TPDFUtil_SetPixelType(&fViewer, 9);
    EXPECT_EQ(fViewer.fPixelType, TOVA_WWWPIXMAP_RGB32);
    EXPECT_EQ(fViewer.fBackground, 0x808080u);
    EXPECT_TRUE(asserts.Saw("pixel type"));
}

}  // namespace
}  // namespace tova2
