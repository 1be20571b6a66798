// Painting the viewer's window through the plug-in host: from the buffer,
// grey where there is nothing to show, and the stretched preview after a zoom.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/tova/libtova/testing/tova_test_clock.h"
#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/nsplugin/tests/tova_nsplugin_test_support.h"
#include "tova/libwww/nsplugin/tova_nsplugin_neighbours.h"

#include "../tova_pdf_compo.h"
#include "../tova_pdf_link.h"
#include "../tova_pdfutil_standin.h"
#include "../tova_pdfutil_view.h"
#include "tova_docjoin_glue_support.h"

namespace tova2 {
namespace {

// One host drawing call: a fill (map nil) or a copy of a map's pixels.
struct Call {
    TRect fRect;
    uint32_t fColour;
    const TWWWPixelMap* fMap;
    int32_t fX, fY;
    uint32_t fFirst;  // the map's pixel copied to the rectangle's origin
    int32_t fTempFlag;  // the browser's temporary-buffer flag meanwhile
};
std::vector<Call> gCalls;
// Lets Copy read the temporary-buffer flag at the moment of the call; SetUp points it at the
// fixture's browser.
const TBrowser* gBrowser = nullptr;

intptr_t Fill(intptr_t, intptr_t, const void* rect, uint32_t colour)
{
    // Six values for seven fields: fTempFlag is left at 0, so it says something only for copies.
    gCalls.push_back({*static_cast<const TRect*>(rect), colour, nullptr, 0, 0, 0});
    return 1;
}

intptr_t Copy(intptr_t, intptr_t, const void* map, const void* rect, int32_t x, int32_t y)
{
    const auto* m = static_cast<const TWWWPixelMap*>(map);
    // The pixel is read now, under the lock, because a stretched band is gone once the paint
    // returns; later the recorded map pointer is good only for comparing. With four bytes a pixel,
    // (0, 10) lies at ten rows' bytes from the base.
    const auto* base = static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(m, nullptr, nullptr));
    uint32_t first = 0;
    std::memcpy(&first, base + y * m->fRowBytes + x * 4, 4);
    TWWWPixelMap_UnlockPixel(m);
    gCalls.push_back({*static_cast<const TRect*>(rect), 0, m, x, y, first, gBrowser ? gBrowser->fTempBufferFlag : -1});
    return 1;
}

intptr_t MakeWindow(intptr_t, intptr_t, int32_t, int32_t, tova_pix, TNSPluginEmbedExchange*) { return 0x31; }

// The entries go by position: the window maker is the first, Fill the seventh and Copy the eighth.
// The others stay null, so these tests hold only as long as painting needs no other host call.
const TNSPluginEmbedProcs kEmbed{MakeWindow, nullptr, nullptr, nullptr, nullptr, nullptr, Fill, Copy, nullptr, nullptr};

class PDFUtilPaintTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        TovaTestClock::Set(0);
        gCalls.clear();
        gBrowser = &fBrowser;
        // The order matters: the registry must stand before the class is registered, and the class
        // before an instance of its type can be made.
        ASSERT_TRUE(TNSPlugin_Initialize(&fRegistry, nullptr));
        TNSPlugin_SetEmbedProcs(&kEmbed);
        TNSPlugin_SetStartRequestProc(nsplugin_test::ConfirmStart);
        TNSPlugin_Class cls = nsplugin_test::FakeClass("PDF", "application/pdf", "pdf", "pdf (*.pdf)",
                                                       nsplugin_test::QuietFuncs(nullptr), nsplugin_test::QuietInit,
                                                       nsplugin_test::QuietFin);
        ASSERT_TRUE(TNSPlugin_RegisterClass(&fRegistry, &cls));
        fPane.fBrowser = &fBrowser;
        TNSPluginEmbedParams p{};
        p.fType = "application/pdf";
        ASSERT_EQ(TNSPlugin_NewInstance(&fRegistry, &fPane, &p, &fInstance), TOVA_E_OK);
        ASSERT_TRUE(TPDFUtil_StandinInit(&fViewer));
        // Ties the viewer to the plug-in instance, through which its painting reaches Fill and
        // Copy. The pointer leads into the instance, so TearDown tidies the viewer before it
        // destroys the instance.
        fViewer.fNPP = &TNSPlugin_ReadInstance(&fRegistry, fInstance).fNPP->fNPP;
        ASSERT_TRUE(fDoc.OpenContinuous({"/MediaBox[0 0 100 100]/Contents 5 0 R", "/MediaBox[0 0 100 100]/Contents 5 0 R"},
                                        100, 100, 0, {Square()}));
        fViewer.fDoc = fDoc.fHandle;
        fViewer.fWindow = &fWindow;
        fViewer.fEmbedRect = TRect{0, 0, 100, 100};
        // The buffer reaches 20 pixels beyond the 100 by 100 view on either side, which gives the
        // width of 140 that the grey test counts with.
        TPDFUtil_SetMargin(&fViewer, 20);
        ASSERT_EQ(TPDFUtil_AllocOffScreen(&fViewer), TOVA_E_OK);
        // Drawing goes in slices, and TOVA_E_WOULDBLOCK asks for another. The bound of 20 keeps a
        // drawing that never finishes from hanging the test.
        for (int32_t i = 0; i < 20; ++i) {
            int32_t next = TOVA_INT_MAX;
            if (TPDFUtil_Draw(&fViewer, &next) != TOVA_E_WOULDBLOCK) break;
        }
    }
    void TearDown() override
    {
        // The viewer goes first, since it points to both the document and the instance; the host
        // procedures are taken away only after the instance is destroyed.
        TPDFUtil_StandinTidy(&fViewer);
        fDoc.Close();
        if (fInstance) TNSPlugin_DestroyInstance(&fRegistry, fInstance);
        TNSPlugin_SetEmbedProcs(nullptr);
        TNSPlugin_SetStartRequestProc(nullptr);
        TNSPlugin_Finalize(&fRegistry);
        Tova2MemoryTest::TearDown();
    }
    // Zoomed to 200 percent with the view at y 100; nothing drawn anew yet.
    void ZoomToDouble()
    {
        // The layout is made again right after the scale changes, because the view's y of 100 is
        // meant in the new layout. The asserts return only from this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(TDocJoin_SetScale(fDoc.fHandle, 200));
        ASSERT_EQ(TDocJoin_LayoutContinuous(fDoc.fHandle), 0);
        fViewer.fPosY = 100;
        TPDFUtil_RescaleOffScreen(&fViewer);
        fViewer.fFlag |= TOVA_PDFUTIL_SCALE_CHANGED;
    }
    static bool Same(const TRect& a, const TRect& b)
    {
        return a.fX == b.fX && a.fY == b.fY && a.fWidth == b.fWidth && a.fHeight == b.fHeight;
    }
    // The area the calls of one kind cover, in pixels.
    static int64_t Area(bool fills)
    {
        // Adds up rectangles without looking for overlap, so a pixel painted twice counts twice
        // and breaks the equality the tests expect.
        int64_t area = 0;
        for (const Call& c : gCalls)
            if ((c.fMap == nullptr) == fills) area += int64_t(c.fRect.fWidth) * c.fRect.fHeight;
        return area;
    }
    NPWindow fWindow{reinterpret_cast<void*>(uintptr_t(9)), 0, 0, 100, 100, {}, 0};
    TBrowser fBrowser{};
    TBrowserPane fPane{};
    TNSPlugin fRegistry{};
    tova_pix fInstance = tova_pix_nil;
    GlueTestDocument fDoc;
    TPDFUtil fViewer{};
};

TEST_F(PDFUtilPaintTest, TheWindowIsCopiedFromTheBufferAtTheView)
{
    fViewer.fPosY = 10;
    fViewer.fEmbedRect = TRect{0, 0, 100, 90};  // the part of the window showing pages
    // Larger than the shown part on purpose: 120 by 120 is cut to the embed rectangle's 100 by 90.
    // The copy then starts at buffer row 10, the window's row 0 plus the view's y of 10.
    const TRect dirty{0, 0, 120, 120};
    ASSERT_EQ(TPDFUtil_Paint(&fViewer, nullptr, &dirty), TOVA_E_OK);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].fMap, &fViewer.fOffScreen);
    EXPECT_TRUE(Same(gCalls[0].fRect, TRect{0, 0, 100, 90}));
    EXPECT_EQ(gCalls[0].fX, 0);
    EXPECT_EQ(gCalls[0].fY, 10);
}

TEST_F(PDFUtilPaintTest, ThePartOutsideTheBufferIsGrey)
{
    // A view wider than the buffer's place: the layout is 100 wide, the buffer 140.
    fViewer.fEmbedRect = TRect{0, 0, 200, 100};
    const TRect dirty{0, 0, 200, 100};
    ASSERT_EQ(TPDFUtil_Paint(&fViewer, nullptr, &dirty), TOVA_E_OK);
    // The 14000 copied pixels and 6000 grey ones make 20000, the whole 200 by 100 rectangle, so
    // nothing is left unpainted.
    EXPECT_EQ(Area(false), 140 * 100);
    EXPECT_EQ(Area(true), 60 * 100);
    for (const Call& c : gCalls)
        if (!c.fMap) {
            EXPECT_EQ(c.fColour, TOVA_PDFUTIL_GREY);
        }
}

TEST_F(PDFUtilPaintTest, WithoutAPictureTheWindowIsGrey)
{
    struct Case {
        const char* what;
        void (*change)(TPDFUtil* viewer);
    };
    const Case cases[] = {
        {"external buffer", [](TPDFUtil* v) { v->fFlag |= TOVA_PDFUTIL_EXTERNAL_OFFSCREEN; }},
        {"no buffers", [](TPDFUtil* v) { TPDFUtil_ReleaseOffScreen(v); }},
        {"not placed", [](TPDFUtil* v) { TPDFUtil_InvalidateLayout(v); }},
    };
    for (const Case& c : cases) {
        gCalls.clear();
        c.change(&fViewer);
        const TRect dirty{10, 10, 30, 30};
        ASSERT_EQ(TPDFUtil_Paint(&fViewer, nullptr, &dirty), TOVA_E_OK) << c.what;
        ASSERT_EQ(gCalls.size(), 1u) << c.what;
        EXPECT_EQ(gCalls[0].fMap, nullptr) << c.what;
        // The number itself rather than TOVA_PDFUTIL_GREY, so that a changed constant is noticed.
        EXPECT_EQ(gCalls[0].fColour, 0x808080u) << c.what;
        EXPECT_TRUE(Same(gCalls[0].fRect, dirty)) << c.what;
    }
}

TEST_F(PDFUtilPaintTest, AfterAZoomThePaintShowsTheStretchedPreview)
{
    ASSERT_NO_FATAL_FAILURE(ZoomToDouble());
    // The square stood at (10, 70)-(30, 90): now at (20, 140)-(60, 180), pane y 40 to 80.
    struct Case {
        TRect dirty;
        uint32_t first;
    };
    // With the view at y 100, pane (30, 50) is layout (30, 150), inside the enlarged square and
    // black. Pane (10, 50) lies left of its edge at 20, and pane (30, 90) is layout y 190, below
    // its end at 180, so both are white.
    const Case cases[] = {{{30, 50, 10, 10}, 0u}, {{10, 50, 8, 10}, 0xFFFFFFu}, {{30, 90, 10, 10}, 0xFFFFFFu}};
    for (const Case& c : cases) {
        gCalls.clear();
        ASSERT_EQ(TPDFUtil_Paint(&fViewer, nullptr, &c.dirty), TOVA_E_OK);
        ASSERT_FALSE(gCalls.empty());
        for (const Call& call : gCalls) {
            EXPECT_NE(call.fMap, nullptr) << c.dirty.fX;
            EXPECT_NE(call.fMap, &fViewer.fOffScreen) << c.dirty.fX;  // not the buffer of the old scale
            EXPECT_EQ(call.fFirst, c.first) << c.dirty.fX << "," << c.dirty.fY;
        }
        // The bands together cover exactly the dirty rectangle, with no gap and no overlap.
        EXPECT_EQ(Area(false), int64_t(c.dirty.fWidth) * c.dirty.fHeight);
    }
}

// What was painted from the buffer gets the overlay; a grey window none.
TEST_F(PDFUtilPaintTest, TheOverlayFollowsAPaintFromTheBuffer)
{
    // Static because a lambda that becomes a plain function pointer cannot capture; it therefore
    // keeps its content between runs and is cleared by hand.
    static std::vector<TRect> gOverlays;
    gOverlays.clear();
    fViewer.fPaintProc = [](TPDFUtil*, void*, const TRect* rect) { gOverlays.push_back(*rect); };
    fViewer.fEmbedRect = TRect{0, 0, 100, 90};
    const TRect dirty{50, 50, 100, 100};
    ASSERT_EQ(TPDFUtil_Paint(&fViewer, nullptr, &dirty), TOVA_E_OK);
    ASSERT_EQ(gOverlays.size(), 1u);
    // The dirty rectangle runs from (50, 50) to (150, 150); cut to the 100 by 90 view it leaves 50
    // by 40, and the overlay gets that, not the rectangle passed in.
    EXPECT_TRUE(Same(gOverlays[0], TRect{50, 50, 50, 40}));
    fViewer.fFlag |= TOVA_PDFUTIL_EXTERNAL_OFFSCREEN;
    ASSERT_EQ(TPDFUtil_Paint(&fViewer, nullptr, &dirty), TOVA_E_OK);
    EXPECT_EQ(gOverlays.size(), 1u);
}

// The stretched bands exist only while they are drawn, and the browser
// knows it meanwhile; its word is given back afterwards.
TEST_F(PDFUtilPaintTest, TheBrowserKnowsOfTheTemporaryBandWhileItExists)
{
    ASSERT_NO_FATAL_FAILURE(ZoomToDouble());
    // Any value other than the 1 expected during the copies would do; it shows below that the old
    // word comes back, not just zero.
    fBrowser.fTempBufferFlag = 3;
    const TRect dirty{0, 0, 100, 100};
    ASSERT_EQ(TPDFUtil_Paint(&fViewer, nullptr, &dirty), TOVA_E_OK);
    int32_t bands = 0;
    for (const Call& call : gCalls)
        if (call.fMap) {
            ++bands;
            EXPECT_EQ(call.fTempFlag, 1);
        }
    // Without this the test would also pass if no band had been copied at all, as the loop would
    // have checked nothing.
    EXPECT_GT(bands, 0);
    EXPECT_EQ(fBrowser.fTempBufferFlag, 3);
}

// The progress indicator lies over the page picture: it is painted last.
TEST_F(PDFUtilPaintTest, TheProgressIndicatorIsPaintedLast)
{
    fViewer.fCompo.fProgress.fFlags = 1;
    fViewer.fCompo.fProgress.fRect = TRect{0, 0, 50, 10};
    const TRect dirty{0, 0, 100, 100};
    ASSERT_EQ(TPDFUtil_Paint(&fViewer, nullptr, &dirty), TOVA_E_OK);
    ASSERT_GE(gCalls.size(), 2u);
    EXPECT_EQ(gCalls.front().fMap, &fViewer.fOffScreen);
    EXPECT_EQ(gCalls.back().fMap, nullptr);
    // A last call without a map could also be plain grey; finding the trough's colour among the
    // fills ties it to the indicator.
    bool trough = false;
    for (const Call& call : gCalls) trough = trough || (!call.fMap && call.fColour == TOVA_PDFCOMPO_COLOUR_TROUGH);
    EXPECT_TRUE(trough);
}

// In link mode the first page drawn comes with its first link selected, so
// that the keys have a selection to step from.
TEST_F(PDFUtilPaintTest, InLinkModeADrawnPageSelectsALink)
{
    // Swaps the fixture's document for one with a link. The drawing and the links are ended while
    // the old document is still open, and the viewer's pointer is cleared before the close, so it
    // holds no closed handle.
    TPDFUtil_AbortDraw(&fViewer);
    TPDFLink_Finalize(&fViewer);
    fViewer.fDoc = nullptr;
    fDoc.Close();
    // PDF counts y upwards from the page's bottom: on a page 100 high, the top edge 90 becomes 10
    // from the top. The link is thus the rectangle (10, 10) of 20 by 20 that the test expects at
    // the end.
    const std::string link = "/Annots[<</Subtype/Link/Rect[10 70 30 90]/Dest[3 0 R/Fit]>>]";
    ASSERT_TRUE(fDoc.OpenContinuous({"/MediaBox[0 0 100 100]" + link, "/MediaBox[0 0 100 100]"}, 100, 100, 0));
    fViewer.fDoc = fDoc.fHandle;
    fViewer.fLinks.fLoadingPage = -1;
    fViewer.fPosX = fViewer.fPosY = 0;
    TPDFUtil_SetDeviceSize(&fViewer, 100, 100);
    auto drawAll = [&] {
        // Makes the viewer place and draw its pages anew; the second run has the same document and
        // view as the first and differs only in its link mode.
        TPDFUtil_InvalidateLayout(&fViewer);
        for (int32_t i = 0; i < 40; ++i) {
            int32_t next = TOVA_INT_MAX;
            if (TPDFUtil_Draw(&fViewer, &next) != TOVA_E_WOULDBLOCK) break;
        }
    };
    // Panning selects nothing and stays panning.
    drawAll();
    EXPECT_EQ(fViewer.fLinkMode, TOVA_PDFLINK_MODE_PAN);
    EXPECT_FALSE(fViewer.fLinks.fSelectedLink);
    fViewer.fLinkMode = TOVA_PDFLINK_MODE_LINK;
    drawAll();
    ASSERT_TRUE(fViewer.fLinks.fSelectedLink);
    TRect selected{};
    ASSERT_TRUE(TPDFLink_SelectedRect(&fViewer, &selected));
    EXPECT_TRUE(Same(selected, TRect{10, 10, 20, 20})) << selected.fX << "," << selected.fY << " " << selected.fWidth
                                                       << "x" << selected.fHeight;
}

}  // namespace
}  // namespace tova2
