// The viewer's view over real documents laid out by the glue: clamping,
// positions waiting for the layout, page moves in the three layouts, zoom
// and rotation keeping the centre, and points mapped to pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tova/libtova/testing/tova2_testing.h"

#include "../tova_docjoin_layout.h"
#include "../tova_pdf_download.h"
#include "../tova_pdf_link.h"
#include "../tova_pdfutil_range.h"
#include "../tova_pdfutil_view.h"
#include "tova_docjoin_glue_support.h"

namespace tova2 {
namespace {

class PDFUtilViewTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TPDFUtil_StandinInit(&fViewer));
        fViewer.fPendingPage = -1;
    }
    void TearDown() override
    {
        fViewer.fDoc = nullptr;
        TPDFUtil_StandinTidy(&fViewer);
        fDoc.Close();
        Tova2MemoryTest::TearDown();
    }
    // `count` pages of w x h points in the layout `mode`, shown on a device
    // of dw x dh.
    void Open(int32_t count, int32_t w, int32_t h, int32_t gutter, uint32_t mode, int32_t dw, int32_t dh)
    {
        const std::string box = "/MediaBox[0 0 " + std::to_string(w) + " " + std::to_string(h) + "]";
        ASSERT_TRUE(fDoc.Open(std::vector<std::string>(size_t(count), box), dw, dh, gutter));
        fViewer.fDoc = fDoc.fHandle;
        fViewer.fFlag = mode;
        TPDFUtil_SetDeviceSize(&fViewer, dw, dh);
        ASSERT_EQ(fViewer.fDeviceWidth, dw);
    }
    void Place(int32_t x, int32_t y)
    {
        fViewer.fPosX = x;
        fViewer.fPosY = y;
    }
    std::string At() const { return std::to_string(fViewer.fPosX) + "," + std::to_string(fViewer.fPosY); }
    TRect PageRect(int32_t page)
    {
        TRect r{};
        TDocJoin_PageRect(fDoc.fHandle, page, &r);
        return r;
    }
    TPDFUtil fViewer{};
    GlueTestDocument fDoc;
};

TEST_F(PDFUtilViewTest, TheViewPositionIsClampedToTheLayout)
{
    // Three 200 x 100 pages in a column with gutters of 10: 220 x 340.
    Open(3, 200, 100, 10, TOVA_PDFUTIL_LAYOUT_CONTINUOUS, 100, 100);
    int32_t w = 0, h = 0;
    TDocJoin_LayoutSize(fDoc.fHandle, &w, &h);
    ASSERT_EQ(w, 220);
    ASSERT_EQ(h, 340);
    struct Case {
        int32_t fWhich, fX, fY;
        const char* fAt;
    } const cases[] = {
        {3, -5, -5, "0,0"},    {3, 500, 500, "120,240"}, {3, 120, 240, "120,240"},
        {1, 50, 500, "50,5"},  {2, 50, 60, "5,60"},     {0, 50, 60, "5,5"},
    };
    for (const Case& c : cases) {
        Place(5, 5);
        TPDFUtil_SetViewPosition(&fViewer, c.fWhich, c.fX, c.fY);
        EXPECT_EQ(At(), c.fAt) << c.fWhich << " " << c.fX << "," << c.fY;
    }
    // A layout smaller than the device puts the view at 0.
    TPDFUtil_SetDeviceSize(&fViewer, 300, 400);
    TPDFUtil_SetViewPosition(&fViewer, 3, 50, 50);
    EXPECT_EQ(At(), "0,0");
}

TEST_F(PDFUtilViewTest, SinglePageMovesGoOnToTheNeighbourPagesAndStopAtTheEnd)
{
    Open(2, 100, 300, 0, 0, 100, 100);
    EXPECT_EQ(TPDFUtil_CurrentPage(&fViewer), 0);
    EXPECT_EQ(TPDFUtil_MoveDown(&fViewer, 100), 1);
    EXPECT_EQ(At(), "0,100");
    EXPECT_EQ(TPDFUtil_MoveDown(&fViewer, 150), 1);
    EXPECT_EQ(At(), "0,200");  // clamped to the page's bottom
    // At the page's bottom the next page starts at its top.
    EXPECT_EQ(TPDFUtil_MoveDown(&fViewer, 100), 1);
    EXPECT_EQ(TDocJoin_CurrentPage(fDoc.fHandle), 1);
    EXPECT_EQ(At(), "0,0");
    // At the top the previous page shows its bottom.
    EXPECT_EQ(TPDFUtil_MoveUp(&fViewer, 100), 1);
    EXPECT_EQ(TDocJoin_CurrentPage(fDoc.fHandle), 0);
    EXPECT_EQ(At(), "0,200");
    // Above the top of the page the view scrolls within it.
    EXPECT_EQ(TPDFUtil_MoveUp(&fViewer, 150), 1);
    EXPECT_EQ(TDocJoin_CurrentPage(fDoc.fHandle), 0);
    EXPECT_EQ(At(), "0,50");
    Place(0, 200);
    EXPECT_EQ(TPDFUtil_GoLastPage(&fViewer), 1);
    Place(0, 200);
    const int32_t schedules = fViewer.fSchedules;
    // The bottom of the last page: nothing moves.
    EXPECT_EQ(TPDFUtil_MoveDown(&fViewer, 100), 0);
    EXPECT_EQ(At(), "0,200");
    EXPECT_EQ(TDocJoin_CurrentPage(fDoc.fHandle), 1);
    EXPECT_EQ(fViewer.fSchedules, schedules);
    // Sideways the page is as wide as the device.
    EXPECT_EQ(TPDFUtil_MoveRight(&fViewer, 100), 0);
    EXPECT_EQ(TPDFUtil_MoveLeft(&fViewer, 100), 0);
    // The first page's top: nothing before it.
    EXPECT_EQ(TPDFUtil_GoFirstPage(&fViewer), 1);
    Place(0, 0);
    EXPECT_EQ(TPDFUtil_MoveUp(&fViewer, 100), 0);
    EXPECT_EQ(TPDFUtil_GoRelative(&fViewer, -1), 0);
}

TEST_F(PDFUtilViewTest, FacingMovesStepOverTheVisiblePair)
{
    // Five 100 x 100 pages, two to a row on a 200 x 100 device.
    Open(5, 100, 100, 0, TOVA_PDFUTIL_LAYOUT_FACING, 200, 100);
    EXPECT_EQ(TPDFUtil_CurrentPage(&fViewer), 0);  // page 0 stands alone
    EXPECT_EQ(TPDFUtil_GoRelative(&fViewer, 1), 1);
    EXPECT_EQ(TPDFUtil_CurrentPage(&fViewer), 1);
    EXPECT_EQ(TPDFUtil_FirstVisiblePage(&fViewer, 2), 2);
    // Forward from the pair 1-2 goes to 3, not to 2.
    EXPECT_EQ(TPDFUtil_GoRelative(&fViewer, 1), 1);
    EXPECT_EQ(TPDFUtil_CurrentPage(&fViewer), 3);
    EXPECT_EQ(TPDFUtil_FirstVisiblePage(&fViewer, 4), 4);
    // Back goes to the pair before.
    EXPECT_EQ(TPDFUtil_GoRelative(&fViewer, -1), 1);
    EXPECT_EQ(TPDFUtil_CurrentPage(&fViewer), 1);
    // A page of the visible pair is no jump.
    EXPECT_EQ(TPDFUtil_JumpToPage(&fViewer, 1), 0);
    EXPECT_EQ(TPDFUtil_JumpToPage(&fViewer, 2), 0);
    // A view one page wide shows page 1 alone: its neighbour is a jump.
    fViewer.fDeviceWidth = 100;
    Place(PageRect(1).fX, 0);
    ASSERT_EQ(TPDFUtil_FirstVisiblePage(&fViewer, 2), -1);
    EXPECT_EQ(TPDFUtil_JumpToPage(&fViewer, 2), 1);
    EXPECT_EQ(fViewer.fPosX, PageRect(2).fX);
    EXPECT_EQ(TPDFUtil_CurrentPage(&fViewer), 2);
    EXPECT_EQ(TPDFUtil_JumpToPage(&fViewer, 1), 1);  // the page before the view's
    EXPECT_EQ(TPDFUtil_CurrentPage(&fViewer), 1);
}

TEST_F(PDFUtilViewTest, APendingPageShowsItsTopWithTheGutterAbove)
{
    Open(4, 100, 100, 10, TOVA_PDFUTIL_LAYOUT_CONTINUOUS, 100, 100);
    TPDFUtil_SetPendingPage(&fViewer, 2);
    ASSERT_EQ(TPDFUtil_ApplyLayout(&fViewer), 0);
    EXPECT_EQ(fViewer.fPosY, PageRect(2).fY - 10);
    EXPECT_EQ(PageRect(2).fY, 230);
    EXPECT_EQ(fViewer.fPendingPage, -1);
    EXPECT_EQ(fViewer.fPendingKind, TOVA_PDFUTIL_PENDING_NONE);
    EXPECT_EQ(TPDFUtil_CurrentPage(&fViewer), 2);  // the gutter above it is no page
}

TEST_F(PDFUtilViewTest, EachPendingKindPlacesThePagePointAtItsCorner)
{
    // One 400 x 400 page edge to edge; its centre point is (200, 200), and
    // page points count upwards from the bottom.
    Open(1, 400, 400, 0, TOVA_PDFUTIL_LAYOUT_CONTINUOUS, 100, 100);
    struct Case {
        int32_t fKind, fX, fY;
        const char* fAt;
    } const cases[] = {
        {TOVA_PDFUTIL_PENDING_NONE, 200, 200, "0,0"},  // a column shows the page's top
        {TOVA_PDFUTIL_PENDING_OFFSET, 30, 40, "30,40"},
        {TOVA_PDFUTIL_PENDING_CENTER, 200, 200, "150,150"},
        {TOVA_PDFUTIL_PENDING_LEFTTOP, 200, 200, "200,200"},
        {TOVA_PDFUTIL_PENDING_RIGHTTOP, 200, 200, "100,200"},
        {TOVA_PDFUTIL_PENDING_LEFTBOTTOM, 200, 200, "200,100"},
        {TOVA_PDFUTIL_PENDING_RIGHTBOTTOM, 200, 200, "100,100"},
        {7, 200, 200, "7,9"},
        {TOVA_PDFUTIL_PENDING_LEFTTOP, 100, 300, "100,100"},
        {TOVA_PDFUTIL_PENDING_LEFTTOP, 400, 0, "300,300"},  // clamped
    };
    for (const Case& c : cases) {
        Place(7, 9);
        TPDFUtil_SetPendingPosition(&fViewer, 0, c.fKind, c.fX, c.fY);
        ASSERT_EQ(TPDFUtil_ApplyLayout(&fViewer), 0);
        EXPECT_EQ(At(), c.fAt) << c.fKind;
    }
}

TEST_F(PDFUtilViewTest, ContinuousJumpsSkipPagesAlreadyInView)
{
    Open(3, 100, 100, 0, TOVA_PDFUTIL_LAYOUT_CONTINUOUS, 100, 150);
    EXPECT_EQ(TPDFUtil_JumpToPage(&fViewer, 0), 0);  // already the first visible
    EXPECT_EQ(TPDFUtil_JumpToPage(&fViewer, 1), 1);
    EXPECT_EQ(At(), "0,100");
    EXPECT_EQ(fViewer.fPendingPage, 1);
    Place(0, 150);  // the last page's bottom is in the view
    EXPECT_EQ(TPDFUtil_JumpToPage(&fViewer, 2), 0);
    Place(0, 120);
    EXPECT_EQ(TPDFUtil_JumpToPage(&fViewer, 2), 1);
    EXPECT_EQ(At(), "0,150");  // as far as the layout goes
    EXPECT_EQ(TPDFUtil_JumpToPage(&fViewer, 3), 0);  // beyond the document
    // A view the buffer already holds moves without a new drawing.
    fViewer.fOffScreenRect = TRect{0, 0, 100, 300};
    fViewer.fFlag &= ~TOVA_PDFUTIL_RELAYOUT;
    Place(0, 0);
    EXPECT_EQ(TPDFUtil_JumpToPage(&fViewer, 1), 0);
    EXPECT_EQ(At(), "0,100");
    fViewer.fOffScreenRect = TRect{0, 0, 100, 200};  // not the view at 150
    EXPECT_EQ(TPDFUtil_JumpToPage(&fViewer, 2), 1);
    fViewer.fOffScreenRect = TRect{0, 0, 100, 300};
    fViewer.fFlag |= TOVA_PDFUTIL_RELAYOUT;  // the buffer is being laid out again
    EXPECT_EQ(TPDFUtil_JumpToPage(&fViewer, 0), 1);
    fViewer.fModeFlag |= TOVA_PDFUTIL_MODEFLAG_FIRSTPAGE_ONLY;
    EXPECT_EQ(TPDFUtil_JumpToPage(&fViewer, 0), 0);
}

TEST_F(PDFUtilViewTest, AJumpOutsideTheLayoutEndsASearchAndAPointerAction)
{
    Open(5, 100, 100, 0, TOVA_PDFUTIL_LAYOUT_FACING, 200, 100);
    fViewer.fModeFlag |= TOVA_PDFUTIL_MODEFLAG_SEARCH | TOVA_PDFUTIL_MODEFLAG_POINTER_PENDING;
    EXPECT_EQ(TPDFUtil_JumpToPage(&fViewer, 4), 1);
    EXPECT_EQ(fViewer.fModeFlag & (TOVA_PDFUTIL_MODEFLAG_SEARCH | TOVA_PDFUTIL_MODEFLAG_POINTER_PENDING), 0u);
    EXPECT_EQ(fViewer.fLastNotify, TOVA_PDFMES_NOTIFY_SEARCH_RESULT);
    EXPECT_EQ(fViewer.fNotifyArgument1, -1);
    EXPECT_EQ(TPDFUtil_CurrentPage(&fViewer), 3);
    // Within the laid-out pages nothing is abandoned.
    fViewer.fModeFlag |= TOVA_PDFUTIL_MODEFLAG_POINTER_PENDING;
    EXPECT_EQ(TPDFUtil_JumpToPage(&fViewer, 3), 0);
    EXPECT_TRUE(fViewer.fModeFlag & TOVA_PDFUTIL_MODEFLAG_POINTER_PENDING);
}

TEST_F(PDFUtilViewTest, ZoomAndRotationKeepThePointAtTheCentre)
{
    Open(1, 200, 200, 0, TOVA_PDFUTIL_LAYOUT_CONTINUOUS, 100, 100);
    Place(50, 50);  // the centre is the page point (100, 100)
    EXPECT_EQ(TPDFUtil_ChangeScale(&fViewer, 200), 1);
    EXPECT_EQ(TPDFUtil_ScalePercent(&fViewer), 200);
    EXPECT_EQ(At(), "150,150");
    EXPECT_TRUE(fViewer.fFlag & TOVA_PDFUTIL_SCALE_CHANGED);
    EXPECT_EQ(fViewer.fPendingPage, -1);
    // The viewer's maximum holds.
    fViewer.fMaxScale = 300;
    EXPECT_EQ(TPDFUtil_ChangeScale(&fViewer, 5000), 1);
    EXPECT_EQ(TPDFUtil_ScalePercent(&fViewer), 300);
    EXPECT_EQ(At(), "250,250");
    // A quarter turn about the centre of a square page keeps the view.
    EXPECT_EQ(TPDFUtil_ChangeRotation(&fViewer, 90), 1);
    EXPECT_EQ(TPDFUtil_Rotation(&fViewer), 90);
    EXPECT_EQ(At(), "250,250");
    EXPECT_EQ(TPDFUtil_RotateBy(&fViewer, -180), 1);
    EXPECT_EQ(TPDFUtil_Rotation(&fViewer), 270);
    EXPECT_EQ(TPDFUtil_RotateBy(&fViewer, 450), 1);
    EXPECT_EQ(TPDFUtil_Rotation(&fViewer), 0);
}

TEST_F(PDFUtilViewTest, LayoutSwitchesChangeTheModeOnlyWhenTheyApply)
{
    Open(5, 100, 100, 0, 0, 200, 100);
    EXPECT_EQ(TPDFUtil_UseSinglePage(&fViewer), 0);
    const int32_t invalidations = fViewer.fLayoutInvalidations;
    EXPECT_EQ(invalidations, 0);
    EXPECT_EQ(TPDFUtil_UseContinuous(&fViewer), 0);
    EXPECT_EQ(fViewer.fFlag & (TOVA_PDFUTIL_LAYOUT_CONTINUOUS | TOVA_PDFUTIL_LAYOUT_FACING),
              TOVA_PDFUTIL_LAYOUT_CONTINUOUS);
    int32_t w = 0, h = 0;
    TDocJoin_LayoutSize(fDoc.fHandle, &w, &h);
    EXPECT_EQ(h, 500);
    EXPECT_EQ(TPDFUtil_UseFacing(&fViewer), 0);
    EXPECT_EQ(fViewer.fFlag & (TOVA_PDFUTIL_LAYOUT_CONTINUOUS | TOVA_PDFUTIL_LAYOUT_FACING),
              TOVA_PDFUTIL_LAYOUT_FACING);
    EXPECT_EQ(fViewer.fLayoutInvalidations, 2);
    EXPECT_EQ(TPDFUtil_UseSinglePage(&fViewer), 0);
    EXPECT_EQ(fViewer.fFlag & (TOVA_PDFUTIL_LAYOUT_CONTINUOUS | TOVA_PDFUTIL_LAYOUT_FACING), 0u);
    // Without a glue document the layout fails and the mode stays.
    fViewer.fDoc = nullptr;
    EXPECT_EQ(TPDFUtil_UseFacing(&fViewer), TOVA_E_GENERIC);
    EXPECT_EQ(TPDFUtil_UseContinuous(&fViewer), TOVA_E_GENERIC);
    EXPECT_EQ(fViewer.fFlag & (TOVA_PDFUTIL_LAYOUT_CONTINUOUS | TOVA_PDFUTIL_LAYOUT_FACING), 0u);
    TPDFUtil_PresetSinglePage(&fViewer);
    EXPECT_EQ(TPDFUtil_ApplyLayout(&fViewer), TOVA_E_GENERIC);
}

TEST_F(PDFUtilViewTest, PanePointsMapToPagePoints)
{
    Open(2, 100, 100, 0, TOVA_PDFUTIL_LAYOUT_CONTINUOUS, 100, 100);
    fViewer.fEmbedRect = TRect{10, 20, 100, 100};
    Place(0, 50);
    int32_t page = -9, x = -9, y = -9;
    struct Case {
        int32_t fX, fY, fAnswer, fPage;
    } const cases[] = {
        {9, 50, TOVA_E_NOTFOUND, -9},   {10, 19, TOVA_E_NOTFOUND, -9}, {110, 50, TOVA_E_NOTFOUND, -9},
        {50, 120, TOVA_E_NOTFOUND, -9}, {10, 20, 0, 0},                {50, 69, 0, 0},
        {50, 70, 0, 1},                 {109, 119, 0, 1},
    };
    for (const Case& c : cases) {
        page = x = y = -9;
        EXPECT_EQ(TPDFUtil_ViewPointToPage(&fViewer, c.fX, c.fY, &page, &x, &y), c.fAnswer) << c.fX << "," << c.fY;
        EXPECT_EQ(page, c.fPage) << c.fX << "," << c.fY;
    }
    // The pane point (60, 100) is layout (50, 130): page 1's (50, 30) from the top.
    ASSERT_EQ(TPDFUtil_ViewPointToPage(&fViewer, 60, 100, &page, &x, &y), 0);
    int32_t lx = x, ly = y;
    TDocJoin_MapPagePointToPageViewPoint(fDoc.fHandle, page, &lx, &ly);
    EXPECT_EQ(lx, 50);
    EXPECT_EQ(ly, 130);
    EXPECT_EQ(TPDFUtil_PageAtPoint(&fViewer, 0, 99), 0);
    EXPECT_EQ(TPDFUtil_PageAtPoint(&fViewer, -5, -5), 0);  // none: the first laid out
    int32_t sum = 0;
    TPDFUtil_TotalPageHeight(&fViewer, &sum);
    EXPECT_EQ(sum, 200);
    EXPECT_EQ(TPDFUtil_PageCount(&fViewer), 2);
}

TEST_F(PDFUtilViewTest, WithoutAnOpenDocumentNothingMoves)
{
    EXPECT_EQ(TPDFUtil_ApplyLayout(&fViewer), TOVA_E_GENERIC);
    EXPECT_EQ(TPDFUtil_PageCount(&fViewer), -1);
    EXPECT_EQ(TPDFUtil_CurrentPage(&fViewer), -1);
    EXPECT_EQ(TPDFUtil_PageAtPoint(&fViewer, 0, 0), -1);
    ASSERT_EQ(DocJoin_Initialize(), 1);
    fViewer.fDoc = DocJoin_New();
    ASSERT_NE(fViewer.fDoc, nullptr);
    TPDFUtil_SetPendingPage(&fViewer, 1);
    EXPECT_EQ(TPDFUtil_ApplyLayout(&fViewer), 0);
    EXPECT_EQ(fViewer.fPendingPage, 1);  // kept for the document's opening
    Place(3, 4);
    const int32_t moves[] = {TPDFUtil_MoveDown(&fViewer, 100), TPDFUtil_MoveUp(&fViewer, 100),
                             TPDFUtil_MoveLeft(&fViewer, 100), TPDFUtil_MoveRight(&fViewer, 100),
                             TPDFUtil_MoveVertical(&fViewer, 100), TPDFUtil_JumpToPage(&fViewer, 0)};
    for (int32_t moved : moves) EXPECT_EQ(moved, 0);
    EXPECT_EQ(At(), "3,4");
    TDocJoin_Delete(fViewer.fDoc);
    DocJoin_Finalize();
}


// The host presets the starting view at the creation notice, before the
// viewer has a document: the presets wait for none.
TEST_F(PDFUtilViewTest, PresetsBeforeADocumentLeaveTheViewerWhole)
{
    fViewer.fFlag = TOVA_PDFUTIL_LAYOUT_FACING;
    TPDFUtil_PresetScale(&fViewer, 150);
    TPDFUtil_PresetRotation(&fViewer, 90);
    TPDFUtil_PresetSinglePage(&fViewer);
    EXPECT_FALSE(fViewer.fFlag & TOVA_PDFUTIL_LAYOUT_FACING);
    Open(2, 200, 300, 10, 0, 100, 100);
    TPDFUtil_PresetScale(&fViewer, 150);
    TPDFUtil_PresetRotation(&fViewer, 90);
    EXPECT_EQ(TPDFUtil_ScalePercent(&fViewer), 150);
    EXPECT_EQ(TPDFUtil_Rotation(&fViewer), 90);
}

}  // namespace
}  // namespace tova2
