// The kit's events in the viewer: where a destination puts the view, with
// and without a pending search, and which window area a repaint invalidates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/generation.h"
#include "tova/libtova/testing/tova2_testing.h"

#include "../tova_docjoin_dest.h"
#include "../tova_docjoin_layout.h"
#include "../tova_pdfutil_kitevent.h"
#include "../tova_pdfutil_view.h"
#include "tova_docjoin_glue_support.h"

namespace tova2 {
namespace {

class PDFUtilKitEventTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TPDFUtil_StandinInit(&fViewer));
        fViewer.fPendingPage = -1;
        // Two 400 x 400 pages one at a time on a 100 x 100 device.
        ASSERT_TRUE(fDoc.Open(std::vector<std::string>(2, "/MediaBox[0 0 400 400]"), 100, 100, 0));
        fViewer.fDoc = fDoc.fHandle;
        fViewer.fFlag = 0;
        TPDFUtil_SetDeviceSize(&fViewer, 100, 100);
        ASSERT_EQ(TPDFUtil_ApplyLayout(&fViewer), 0);
    }
    void TearDown() override
    {
        fViewer.fDoc = nullptr;
        TPDFUtil_StandinTidy(&fViewer);
        fDoc.Close();
        Tova2MemoryTest::TearDown();
    }
    std::string At() const { return std::to_string(fViewer.fPosX) + "," + std::to_string(fViewer.fPosY); }

    TPDFUtil fViewer{};
    GlueTestDocument fDoc;
};

TEST_F(PDFUtilKitEventTest, ADestinationIsCentredOnlyWhereItGivesAPoint)
{
    // The glue's go-to requests of "FitB", "FitH 300", "XYZ 200 200" and "FitV 120".
    struct Row {
        bool fOlder;
        bool fSearching;
        TDocJoinGoToRequest fRequest;
        const char* fAt;
    } const rows[] = {
        {false, false, {TOVA_DOCJOIN_REQUEST_GOTO, 1, TOVA_DOCJOIN_COORD_NONE, 0, TOVA_DOCJOIN_COORD_NONE, 0}, "30,40"},
        {true, false, {TOVA_DOCJOIN_REQUEST_GOTO, 1, TOVA_DOCJOIN_COORD_NONE, 0, TOVA_DOCJOIN_COORD_NONE, 0}, "30,40"},
        {true, false, {TOVA_DOCJOIN_REQUEST_GOTO, 1, TOVA_DOCJOIN_COORD_NONE, 0, TOVA_DOCJOIN_COORD_FIT, 300}, "0,50"},
        {true, false, {TOVA_DOCJOIN_REQUEST_GOTO, 1, TOVA_DOCJOIN_COORD_GIVEN, 200, TOVA_DOCJOIN_COORD_GIVEN, 200},
         "150,150"},
        {true, false, {TOVA_DOCJOIN_REQUEST_GOTO, 1, TOVA_DOCJOIN_COORD_FIT, 120, TOVA_DOCJOIN_COORD_NONE, 0}, "70,300"},
        // While a search is pending the master centres even what gives no
        // point; the older handsets keep the rule.
        {false, true, {TOVA_DOCJOIN_REQUEST_GOTO, 1, TOVA_DOCJOIN_COORD_NONE, 0, TOVA_DOCJOIN_COORD_NONE, 0}, "0,300"},
        {true, true, {TOVA_DOCJOIN_REQUEST_GOTO, 1, TOVA_DOCJOIN_COORD_NONE, 0, TOVA_DOCJOIN_COORD_NONE, 0}, "30,40"},
    };
    for (const Row& r : rows) {
        TKernelGeneration record = Kernel_Generation();
        record.fPDFViewerOlder = r.fOlder;
        TKernelGenerationStandIn generation(record);
        fViewer.fPosX = 30;
        fViewer.fPosY = 40;
        fViewer.fModeFlag = r.fSearching ? TOVA_PDFUTIL_MODEFLAG_SEARCH : 0;
        const int32_t redraws = fViewer.fRedraws;
        TDocJoinGoToRequest request = r.fRequest;
        EXPECT_EQ(TPDFUtil_KitEventProc(&fViewer, &request.fKind), 0);
        EXPECT_EQ(At(), r.fAt) << r.fOlder << r.fSearching << request.fXFlag << request.fYFlag;
        EXPECT_EQ(TPDFUtil_CurrentPage(&fViewer), 1);
        EXPECT_EQ(fViewer.fPendingPage, -1);
        EXPECT_EQ(fViewer.fRedraws, redraws + 1);
    }
}

// Without a document nothing can be shown: the kit hears of the failure and
// no drawing is scheduled.
TEST_F(PDFUtilKitEventTest, ADestinationThatCannotBeLaidOutFails)
{
    fViewer.fDoc = nullptr;
    const int32_t redraws = fViewer.fRedraws;
    TDocJoinGoToRequest request{TOVA_DOCJOIN_REQUEST_GOTO, 1, TOVA_DOCJOIN_COORD_NONE, 0, TOVA_DOCJOIN_COORD_NONE, 0};
    EXPECT_EQ(TPDFUtil_KitEventProc(&fViewer, &request.fKind), TOVA_E_GENERIC);
    EXPECT_EQ(fViewer.fRedraws, redraws);
    // Other events go on.
    int32_t page[2] = {TOVA_DOCJOIN_REQUEST_PAGE, 0};
    EXPECT_EQ(TPDFUtil_KitEventProc(&fViewer, page), 0);
}

TEST_F(PDFUtilKitEventTest, ARepaintInvalidatesThePageAreaWithAPixelToSpare)
{
    fViewer.fEmbedRect = TRect{5, 7, 100, 100};
    fViewer.fPosX = 10;
    fViewer.fPosY = 20;
    int32_t event[6] = {TOVA_DOCJOIN_REQUEST_AREA, 0, 40, 300, 20, 30};
    EXPECT_EQ(TPDFUtil_KitEventProc(&fViewer, event), 0);
    // The page area (40, 300) 20 x 30 counts upwards from the page's bottom
    // at 400: widened to (39, 299) 22 x 32, it covers view rows 69 to 101;
    // widened again and moved by the view (10, 20) and the window (5, 7).
    EXPECT_EQ(fViewer.fInvalid.fX, 33);
    EXPECT_EQ(fViewer.fInvalid.fY, 55);
    EXPECT_EQ(fViewer.fInvalid.fWidth, 24);
    EXPECT_EQ(fViewer.fInvalid.fHeight, 34);
    // No page: nothing is invalidated.
    fViewer.fInvalid = TRect{};
    int32_t none[6] = {TOVA_DOCJOIN_REQUEST_AREA, -1, 40, 300, 20, 30};
    EXPECT_EQ(TPDFUtil_KitEventProc(&fViewer, none), 0);
    EXPECT_EQ(fViewer.fInvalid.fWidth, 0);
}

}  // namespace
}  // namespace tova2
