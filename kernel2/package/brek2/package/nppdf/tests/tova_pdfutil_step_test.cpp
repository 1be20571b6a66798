// The viewer's step over a real document: steps until the first page is in
// the buffer, the stop flags that end a step at once, and the draw reset
// notice when a first drawing has nothing left to draw.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/tova/libtova/testing/tova_test_clock.h"
#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libtova/testing/tova2_testing.h"

#include "../tova_pdfutil_draw.h"
#include "../tova_pdfutil_range.h"
#include "../tova_pdfutil_run.h"
#include "../tova_pdfutil_step.h"
#include "tova_docjoin_glue_support.h"

namespace tova2 {
namespace {

class PDFUtilStepTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        TovaTestClock::Set(0);
        ASSERT_TRUE(TPDFUtil_StandinInit(&fViewer));
        const std::vector<std::string> entries(2, "/MediaBox[0 0 100 100]/Contents 5 0 R");
        ASSERT_TRUE(fDoc.OpenContinuous(entries, 100, 100, 0, {Square()}));
        fViewer.fDoc = fDoc.fHandle;
        fViewer.fWindow = &fWindow;
        fViewer.fEmbedRect = TRect{0, 0, 100, 100};
        TPDFUtil_SetPixelType(&fViewer, TOVA_WWWPIXMAP_RGB32);
        TPDFUtil_SetMargin(&fViewer, 20);
        ASSERT_EQ(TPDFUtil_AllocOffScreen(&fViewer), TOVA_E_OK);
    }
    void TearDown() override
    {
        TPDFUtil_StandinTidy(&fViewer);
        fDoc.Close();
        Tova2MemoryTest::TearDown();
    }
    uint32_t Pixel(int32_t x, int32_t y)
    {
        const TWWWPixelMap& map = fViewer.fOffScreen;
        const auto* base = static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(&map, nullptr, nullptr));
        uint32_t v = 0;
        std::memcpy(&v, base + (y - fViewer.fOffScreenRect.fY) * map.fRowBytes + (x - fViewer.fOffScreenRect.fX) * 4,
                    4);
        TWWWPixelMap_UnlockPixel(&map);
        return v;
    }
    NPWindow fWindow{reinterpret_cast<void*>(uintptr_t(9)), 0, 0, 100, 100, {}, 0};
    GlueTestDocument fDoc;
    TPDFUtil fViewer{};
};

TEST_F(PDFUtilStepTest, StepsUntilTheFirstPageIsInTheBufferLoweringNextMeanwhile)
{
    int32_t result = TOVA_E_WOULDBLOCK;
    int32_t steps = 0;
    while (result == TOVA_E_WOULDBLOCK && steps++ < 20) {
        int32_t next = TOVA_INT_MAX;
        result = TPDFUtil_Step(&fViewer, &next);
        if (result == TOVA_E_WOULDBLOCK) {
            EXPECT_EQ(next, 0) << steps;
        }
    }
    EXPECT_EQ(result, TOVA_E_OK);
    EXPECT_EQ(Pixel(20, 80), 0u);           // the square of page 0
    EXPECT_EQ(Pixel(60, 40), 0xFFFFFFu);    // its paper
    // The first drawing was shown (17) and, nothing being left to draw, its
    // phase ends in the same step: the snapshot goes, the serial tops out.
    EXPECT_EQ(fViewer.fLastNotify, TOVA_PDFMES_NOTIFY_DRAW_RESET);
    EXPECT_FALSE(fViewer.fFlag & TOVA_PDFUTIL_FIRST_DRAWN);
    EXPECT_EQ(fViewer.fDrawSerial, TOVA_INT_MAX);
    EXPECT_FALSE(TPDFUtil_CheckDrawing(&fViewer));
    // Nothing is left: the next step neither works nor asks to run soon.
    int32_t next = TOVA_INT_MAX;
    EXPECT_EQ(TPDFUtil_Step(&fViewer, &next), TOVA_E_OK);
    EXPECT_NE(next, 0);
}

TEST_F(PDFUtilStepTest, DrawingIsUnderWayWhileAPageIsDrawnOrADrawingWaits)
{
    struct Case {
        int32_t page;
        uint32_t flag;
        bool drawing;
    };
    const Case cases[] = {{-1, 0, false},
                          {0, 0, true},
                          {-1, TOVA_PDFUTIL_DIRTY, true},
                          {-1, TOVA_PDFUTIL_REDRAW_PENDING, true},
                          {-1, TOVA_PDFUTIL_START_DRAW, true},
                          {-1, TOVA_PDFUTIL_FIRST_DRAWN, false}};
    for (const Case& c : cases) {
        fViewer.fDrawPage = c.page;
        fViewer.fFlag = c.flag;
        EXPECT_EQ(bool(TPDFUtil_CheckDrawing(&fViewer)), c.drawing) << c.page << " " << c.flag;
    }
    fViewer.fDrawPage = -1;
}

TEST_F(PDFUtilStepTest, AStoppedOrGivenUpViewerStepsNoFurther)
{
    for (const uint32_t flag : {TOVA_PDFUTIL_STOP_PROGRESS, TOVA_PDFUTIL_PASSWORD_GIVEN_UP}) {
        fViewer.fFlag |= flag;
        int32_t next = TOVA_INT_MAX;
        EXPECT_EQ(TPDFUtil_Step(&fViewer, &next), TOVA_E_OK) << flag;
        EXPECT_EQ(next, TOVA_INT_MAX) << flag;
        EXPECT_EQ(fViewer.fDrawPage, -1) << flag;
        EXPECT_EQ(fViewer.fLastNotify, 0) << flag;
        fViewer.fFlag &= ~flag;
    }
}

TEST_F(PDFUtilStepTest, AnAbortedActionIsAnnouncedAndKeepsAViewAlreadyOnTheFirstPage)
{
    int32_t next = TOVA_INT_MAX;
    ASSERT_EQ(TPDFUtil_Step(&fViewer, &next), TOVA_E_OK);
    fViewer.fLastNotify = 0;
    fViewer.fAbortPending |= 0x80000000u;
    fViewer.fFlag |= TOVA_PDFUTIL_ABORT_ACTION;
    next = TOVA_INT_MAX;
    // Page 0 is in view: the jump does not move it, so the step goes on
    // and the zoom and rotation the user chose stay.
    EXPECT_EQ(TPDFUtil_Step(&fViewer, &next), TOVA_E_OK);
    EXPECT_EQ(fViewer.fLastNotify, TOVA_PDFMES_NOTIFY_ABORT_ACTION);
    EXPECT_FALSE(fViewer.fAbortPending & 0x80000000u);
    EXPECT_FALSE(fViewer.fFlag & TOVA_PDFUTIL_ABORT_ACTION);
    EXPECT_EQ(fViewer.fScale, 100);
    // A pending destination holds the recovery back.
    fViewer.fAbortPending |= 0x80000000u;
    fViewer.fFlag |= TOVA_PDFUTIL_ABORT_ACTION | TOVA_PDFUTIL_PENDING_DESTINATION;
    fViewer.fLastNotify = 0;
    (void)TPDFUtil_Step(&fViewer, &next);
    EXPECT_NE(fViewer.fLastNotify, TOVA_PDFMES_NOTIFY_ABORT_ACTION);
}

TEST_F(PDFUtilStepTest, TheTimerStepsAndShowsTheWindow)
{
    NPP_t npp{};
    npp.pdata = &fViewer;
    fViewer.fNPP = &npp;
    for (int32_t i = 0; i < 5; ++i) TPDFUtil_TimerProc(&npp);
    EXPECT_EQ(Pixel(20, 80), 0u);
    EXPECT_FALSE(fViewer.fStopped);
    EXPECT_GT(fViewer.fUpdates, 0);
    EXPECT_FALSE(fViewer.fFlag & TOVA_PDFUTIL_NEED_UPDATE);
    fViewer.fNPP = nullptr;
}

}  // namespace
}  // namespace tova2
