// The viewer's links: pages loaded into the tree once, a selection stepped
// through the visible links, links followed and performed, and the pointer
// gestures of each link mode.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/testing/tova2_testing.h"

#include "../tova_docjoin_dest.h"
#include "../tova_pdf_link.h"
#include "../tova_pdfutil_text.h"
#include "../tova_pdfutil_view.h"
#include "tova_docjoin_glue_support.h"

using namespace tova2;

namespace {

// A link annotation at the layout rectangle (x, y, w, h) of a 100 x 100
// page, going to that page (the page objects are 3, 4 and 5).
std::string LinkAt(int32_t page, int32_t x, int32_t y, int32_t w, int32_t h)
{
    return "<</Subtype/Link/Rect[" + std::to_string(x) + " " + std::to_string(100 - y - h) + " " +
           std::to_string(x + w) + " " + std::to_string(100 - y) + "]/Dest[" + std::to_string(page + 3) +
           " 0 R/Fit]/Contents(see page 2)>>";
}

// Three pages of 100 x 100 one below the other; the view shows the first two.
class PDFLinkTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        TovaTestClock::Set(0);
        ASSERT_TRUE(TPDFUtil_StandinInit(&fViewer));
        for (int32_t p = 0; p < 3; ++p) fAnnots[p] = LinkAt(p, 10, 10, 20, 10) + LinkAt(p, 50, 50, 20, 10);
        fViewer.fDeviceWidth = 100;
        fViewer.fDeviceHeight = 200;
        fViewer.fEmbedRect = TRect{5, 5, 100, 200};
        fViewer.fCompo.fPageView = TRect{0, 0, 100, 200};
    }
    // The document of the annotations (nil: a page without "Annots"), laid
    // out edge to edge; the viewer's answer to a destination is fAnswer.
    void Open()
    {
        std::vector<std::string> pages;
        for (const char* annots : {fAnnots[0].c_str(), fAnnots[1].c_str(), fAnnots[2].c_str()})
            pages.push_back(std::string("/MediaBox[0 0 100 100]") + (*annots ? std::string("/Annots[") + annots + "]" : ""));
        ASSERT_TRUE(fDoc.OpenContinuous(pages, 100, 200, 0));
        TDocJoin_SetSideEffectProc(fDoc.fHandle, this, Answer);
        fViewer.fDoc = fDoc.fHandle;
        fViewer.fFlag |= TOVA_PDFUTIL_LAYOUT_CONTINUOUS;
    }
    static int32_t Answer(void* user, int32_t* request)
    {
        auto* self = static_cast<PDFLinkTest*>(user);
        if (request[0] != TOVA_DOCJOIN_REQUEST_DEST) return 0;
        if (self->fDuringFollow) self->fDuringFollow(&self->fViewer);
        return self->fAnswer;
    }
    void TearDown() override
    {
        TPDFUtil_StandinTidy(&fViewer);
        fDoc.Close();
        Tova2MemoryTest::TearDown();
    }
    void Load(int32_t page)
    {
        ASSERT_EQ(TPDFLink_LoadPage(&fViewer, page), TOVA_E_OK);
        if (fViewer.fLinks.fLoadingPage == page) {
            ASSERT_EQ(TPDFLink_LoadStep(&fViewer, page, tovaGetTickCountPeer()), TOVA_E_OK);
        }
    }
    void LoadAll()
    {
        for (int32_t p : {2, 0, 1}) Load(p);
    }
    TRect Selected()
    {
        TRect r{};
        TPDFLink_SelectedRect(&fViewer, &r);
        return r;
    }
    TPDFUtil fViewer{};
    GlueTestDocument fDoc;
    std::string fAnnots[3];
    int32_t fAnswer = 0;
    void (*fDuringFollow)(TPDFUtil* viewer) = nullptr;
};

int32_t Children(TTree* tree, tova_pix node)
{
    int32_t n = 0;
    for (tova_pix c = TTree_FirstChild(tree, node); c; c = TTree_Next(tree, c)) ++n;
    return n;
}

}  // namespace

TEST_F(PDFLinkTest, PagesAreKeptOnceInPageOrder)
{
    fAnnots[1].clear();  // no annotations
    fAnnots[2] = "<</Subtype/Text/Rect[10 80 30 90]>>" + LinkAt(2, 50, 50, 20, 10);
    Open();
    LoadAll();
    Load(2);
    TTree* tree = &fViewer.fLinks.fTree;
    const tova_pix root = fViewer.fLinks.fAnnotRoot;
    ASSERT_EQ(Children(tree, root), 3);
    int32_t expected = 0;
    for (tova_pix p = TTree_FirstChild(tree, root); p; p = TTree_Next(tree, p), ++expected) {
        int32_t page = -1;
        std::memcpy(&page, TTree_LockItem(tree, p), 4);
        TTree_UnlockItem(tree, p);
        EXPECT_EQ(page, expected);
        EXPECT_EQ(Children(tree, p), expected == 0 ? 2 : expected == 1 ? 0 : 1);
    }
    EXPECT_EQ(TPDFLink_EndLoad(&fViewer), TOVA_E_GENERIC);
    EXPECT_EQ(TPDFLink_LoadStep(&fViewer, 2, 0), TOVA_E_GENERIC);
}

TEST_F(PDFLinkTest, ALoadStopsAtItsDeadlineAndGoesOn)
{
    Open();
    TovaTestClock::Set(10);
    ASSERT_EQ(TPDFLink_LoadPage(&fViewer, 0), TOVA_E_OK);
    const uint32_t deadline = tovaGetTickCountPeer();
    EXPECT_EQ(TPDFLink_LoadStep(&fViewer, 0, deadline), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(TPDFLink_LoadStep(&fViewer, 0, deadline + 1000), TOVA_E_OK);
    EXPECT_EQ(Children(&fViewer.fLinks.fTree, TTree_FirstChild(&fViewer.fLinks.fTree, fViewer.fLinks.fAnnotRoot)), 2);
}

TEST_F(PDFLinkTest, TheSelectionStepsThroughTheVisibleLinksOnly)
{
    Open();
    LoadAll();
    ASSERT_EQ(TPDFLink_SetMode(&fViewer, TOVA_PDFLINK_MODE_LINK), TOVA_E_OK);
    EXPECT_EQ(Selected().fY, 10);
    const int32_t order[] = {50, 110, 150, 150};  // page 3 is out of view: the last stays
    for (int32_t y : order) {
        TPDFLink_MoveSelection(&fViewer, 1);
        EXPECT_EQ(Selected().fY, y);
    }
    tova_bool prev = 0, next = 1;
    TPDFLink_Neighbours(&fViewer, &prev, &next);
    EXPECT_TRUE(prev);
    EXPECT_FALSE(next);
    TPDFLink_MoveSelection(&fViewer, TOVA_PDFLINK_PREVIOUS);
    EXPECT_EQ(Selected().fY, 110);
    // The change is repainted: the union of both frames, in pane coordinates.
    EXPECT_EQ(fViewer.fInvalid.fY, 115);
    EXPECT_EQ(fViewer.fInvalid.fHeight, 50);
    // Scrolled so that only page 3 shows: the selection moves into view.
    fViewer.fPosY = 200;
    ASSERT_EQ(TPDFLink_SetMode(&fViewer, TOVA_PDFLINK_MODE_LINK), TOVA_E_OK);
    EXPECT_EQ(Selected().fY, 210);
}

TEST_F(PDFLinkTest, FollowingAPointOrTheSelectionSchedulesTheAction)
{
    Open();
    LoadAll();
    EXPECT_EQ(TPDFLink_FollowSelected(&fViewer), TOVA_E_GENERIC);
    EXPECT_EQ(TPDFLink_FollowAt(&fViewer, 1, 1), TOVA_E_NOTFOUND);    // outside the window
    EXPECT_EQ(TPDFLink_FollowAt(&fViewer, 90, 90), TOVA_E_NOTFOUND);  // no link there
    ASSERT_EQ(TPDFLink_FollowAt(&fViewer, 60, 60), TOVA_E_OK);
    EXPECT_TRUE(fViewer.fFlag & TOVA_PDFUTIL_PENDING_DESTINATION);
    EXPECT_EQ(fViewer.fLinkDestPage, 0);
    EXPECT_EQ(fViewer.fLinkDestX, 55);
    EXPECT_EQ(fViewer.fLinkDestY, 55);
    EXPECT_EQ(fViewer.fAborts, 1);
    EXPECT_EQ(TPDFLink_SelectAt(&fViewer, 12, 109), TOVA_E_NOTFOUND);
    ASSERT_EQ(TPDFLink_SelectAt(&fViewer, 12, 112), TOVA_E_OK);
    ASSERT_EQ(TPDFLink_FollowSelected(&fViewer), TOVA_E_OK);
    EXPECT_EQ(fViewer.fLinkDestPage, 1);
    EXPECT_EQ(fViewer.fLinkDestX, 20);
    EXPECT_EQ(fViewer.fLinkDestY, 115);
}

TEST_F(PDFLinkTest, ThePerformedActionStaysPendingWhileItWaits)
{
    struct Case {
        int32_t glue;
        uint32_t flag;
        int32_t result;
        tova_bool pending;
        int32_t notice;
    };
    const Case cases[] = {
        {0, 0, 0, tova_false, 0},
        {-3, 0, -3, tova_true, 0},
        {-2, 0, -2, tova_true, 0},
        {-8, 0, -8, tova_false, TOVA_PDFMES_LINK_FAILED},
        {-1, TOVA_PDFUTIL_REQUEST_SENT, -3, tova_true, 0},
        {-1, 0, -1, tova_false, 0},
    };
    // The viewer's answers to the destination come back as the glue's result.
    Open();
    for (const Case& c : cases) {
        fAnswer = c.glue;
        fViewer.fFlag = TOVA_PDFUTIL_PENDING_DESTINATION | c.flag;
        fViewer.fLastNotify = 0;
        // The first link of page 0; -8 is the glue's answer for a point without link.
        fViewer.fLinkDestPage = 0;
        fViewer.fLinkDestX = c.glue == TOVA_E_INVAL ? 90 : 15;
        fViewer.fLinkDestY = 15;
        EXPECT_EQ(TPDFLink_Perform(&fViewer), c.result) << c.glue;
        EXPECT_EQ((fViewer.fFlag & TOVA_PDFUTIL_PENDING_DESTINATION) != 0, bool(c.pending)) << c.glue;
        EXPECT_EQ(fViewer.fLastNotify, c.notice) << c.glue;
    }
    // The glue met an action that needs network bytes in abort mode.
    fDuringFollow = [](TPDFUtil* viewer) { viewer->fFlag |= TOVA_PDFUTIL_ABORT_ACTION; };
    fAnswer = -3;
    fViewer.fFlag = TOVA_PDFUTIL_PENDING_DESTINATION;
    fViewer.fLinkDestX = 15;
    EXPECT_EQ(TPDFLink_Perform(&fViewer), TOVA_E_GENERIC);
    EXPECT_EQ(fViewer.fLastNotify, TOVA_PDFMES_NOTIFY_ABORT_ACTION);
    EXPECT_FALSE(fViewer.fFlag & TOVA_PDFUTIL_PENDING_DESTINATION);
}

TEST_F(PDFLinkTest, PointerGesturesFollowTheLinkMode)
{
    Open();
    LoadAll();
    // Pan: the view follows the drag.
    fViewer.fPosX = 10;
    fViewer.fPosY = 20;
    EXPECT_EQ(TPDFLink_PointerDown(&fViewer, 50, 50), TOVA_E_OK);
    EXPECT_EQ(TPDFLink_PointerMove(&fViewer, 40, 30), TOVA_E_OK);
    EXPECT_EQ(fViewer.fPosX, 0);  // the layout is no wider than the view
    EXPECT_EQ(fViewer.fPosY, 40);
    TPDFLink_PointerUp(&fViewer, 40, 30);
    EXPECT_FALSE(fViewer.fModeFlag & TOVA_PDFUTIL_MODEFLAG_POINTER_PENDING);
    fViewer.fPosX = fViewer.fPosY = 0;
    // Zoom: dragging up by 20 pixels adds 20 percent to the start scale.
    TPDFLink_PresetMode(&fViewer, TOVA_PDFLINK_MODE_ZOOM);
    ASSERT_TRUE(TDocJoin_SetScale(fDoc.fHandle, 80));
    EXPECT_EQ(TPDFLink_PointerDown(&fViewer, 50, 100), TOVA_E_OK);
    TPDFLink_PointerMove(&fViewer, 50, 90);
    TPDFLink_PointerMove(&fViewer, 50, 80);
    EXPECT_EQ(TPDFUtil_ScalePercent(&fViewer), 100);
    TPDFLink_PointerUp(&fViewer, 50, 80);
    // A component takes the point: no gesture starts.
    fViewer.fCompo.fPageView = TRect{0, 0, 10, 10};
    EXPECT_EQ(TPDFLink_PointerDown(&fViewer, 50, 100), TOVA_E_OK);
    TPDFLink_PointerMove(&fViewer, 50, 50);
    EXPECT_EQ(TPDFUtil_ScalePercent(&fViewer), 100);
    fViewer.fCompo.fPageView = TRect{0, 0, 100, 200};
    // Text: not ready asks for the structure, ready selects.
    TPDFLink_PresetMode(&fViewer, TOVA_PDFLINK_MODE_TEXT);
    EXPECT_EQ(TPDFLink_PointerDown(&fViewer, 10, 10), TOVA_E_OK);
    EXPECT_EQ(fViewer.fNavigationRequests, 1);
    fViewer.fReadyForSearch = tova_true;
    fViewer.fScatterContent = fDoc.fCache;
    fViewer.fPosX = fViewer.fPosY = 0;
    // The pages have no text: no selection starts, and a move spans none.
    EXPECT_EQ(TPDFLink_PointerDown(&fViewer, 10, 10), TOVA_E_NOTFOUND);
    EXPECT_FALSE(TPDFUtil_HasSelection(&fViewer));
    EXPECT_EQ(TPDFLink_PointerMove(&fViewer, 30, 40), TOVA_E_OK);
    EXPECT_EQ(TPDFLink_PointerUp(&fViewer, 30, 40), TOVA_E_OK);
    EXPECT_FALSE(TPDFUtil_HasSelection(&fViewer));
    fViewer.fScatterContent = nullptr;
    // Link: a move selects the link under the pointer, the release follows it.
    // The zoom's new layout dropped the links: they are loaded again.
    EXPECT_FALSE(fViewer.fLinks.fTreeReady);
    fViewer.fPosX = fViewer.fPosY = 0;
    LoadAll();
    TPDFLink_PresetMode(&fViewer, TOVA_PDFLINK_MODE_LINK);
    EXPECT_EQ(TPDFLink_PointerDown(&fViewer, 60, 60), TOVA_E_NOTFOUND);
    EXPECT_EQ(TPDFLink_PointerMove(&fViewer, 60, 60), TOVA_E_OK);
    EXPECT_EQ(Selected().fY, 50);
    EXPECT_EQ(TPDFLink_PointerUp(&fViewer, 60, 60), TOVA_E_OK);
    EXPECT_TRUE(fViewer.fFlag & TOVA_PDFUTIL_PENDING_DESTINATION);
}

TEST_F(PDFLinkTest, LoadingWithoutMemoryLeavesNothingBehind)
{
    Open();
    Tova2FailEachAllocation(
        [&] {
            const int32_t r = TPDFLink_LoadPage(&fViewer, 0);
            const int32_t s = r == TOVA_E_OK && fViewer.fLinks.fLoadingPage == 0 ? TPDFLink_LoadStep(&fViewer, 0, tovaGetTickCountPeer())
                                                                                 : r;
            TPDFLink_Finalize(&fViewer);
            return r == TOVA_E_OK && s == TOVA_E_OK;
        },
        [] {}, [] {});
}

TEST_F(PDFLinkTest, OnlyLinksInTheViewCountAsVisible)
{
    Open();
    EXPECT_FALSE(TPDFLink_AnyVisible(&fViewer));
    Load(2);
    EXPECT_FALSE(TPDFLink_AnyVisible(&fViewer));
    fViewer.fPosY = 150;
    EXPECT_TRUE(TPDFLink_AnyVisible(&fViewer));
    EXPECT_FALSE(fViewer.fLinks.fSelectedLink);
}

TEST_F(PDFLinkTest, TheTextOfTheLinkUnderThePointIsGiven)
{
    Open();
    LoadAll();
    TString text{};
    EXPECT_EQ(TPDFLink_ContentsAt(&fViewer, 1, 1, 1, &text), TOVA_E_NOTFOUND);
    EXPECT_EQ(TPDFLink_ContentsAt(&fViewer, 90, 90, 1, &text), TOVA_E_NOTFOUND);
    ASSERT_EQ(TPDFLink_ContentsAt(&fViewer, 60, 60, 1, &text), TOVA_E_OK);
    EXPECT_TRUE(TString_EqualsCS(text, "see page 2"));
    tova2::tova_std_vhandle_free(text);
}
