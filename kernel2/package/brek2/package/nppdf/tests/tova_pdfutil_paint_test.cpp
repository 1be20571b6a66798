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

#include "../tova_pdfutil_standin.h"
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
};
std::vector<Call> gCalls;

intptr_t Fill(intptr_t, intptr_t, const void* rect, uint32_t colour)
{
    gCalls.push_back({*static_cast<const TRect*>(rect), colour, nullptr, 0, 0, 0});
    return 1;
}

intptr_t Copy(intptr_t, intptr_t, const void* map, const void* rect, int32_t x, int32_t y)
{
    const auto* m = static_cast<const TWWWPixelMap*>(map);
    const auto* base = static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(m, nullptr, nullptr));
    uint32_t first = 0;
    std::memcpy(&first, base + y * m->fRowBytes + x * 4, 4);
    TWWWPixelMap_UnlockPixel(m);
    gCalls.push_back({*static_cast<const TRect*>(rect), 0, m, x, y, first});
    return 1;
}

intptr_t MakeWindow(intptr_t, intptr_t, int32_t, int32_t, tova_pix, TNSPluginEmbedExchange*) { return 0x31; }

const TNSPluginEmbedProcs kEmbed{MakeWindow, nullptr, nullptr, nullptr, nullptr, nullptr, Fill, Copy, nullptr, nullptr};

class PDFUtilPaintTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        TovaTestClock::Set(0);
        gCalls.clear();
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
        fViewer.fNPP = &TNSPlugin_ReadInstance(&fRegistry, fInstance).fNPP->fNPP;
        ASSERT_TRUE(fDoc.OpenContinuous({"/MediaBox[0 0 100 100]/Contents 5 0 R", "/MediaBox[0 0 100 100]/Contents 5 0 R"},
                                        100, 100, 0, {Square()}));
        fViewer.fDoc = fDoc.fHandle;
        fViewer.fWindow = &fWindow;
        fViewer.fEmbedRect = TRect{0, 0, 100, 100};
        TPDFUtil_SetMargin(&fViewer, 20);
        ASSERT_EQ(TPDFUtil_AllocOffScreen(&fViewer), TOVA_E_OK);
        for (int32_t i = 0; i < 20; ++i) {
            int32_t next = TOVA_INT_MAX;
            if (TPDFUtil_Draw(&fViewer, &next) != TOVA_E_WOULDBLOCK) break;
        }
    }
    void TearDown() override
    {
        TPDFUtil_StandinTidy(&fViewer);
        fDoc.Close();
        if (fInstance) TNSPlugin_DestroyInstance(&fRegistry, fInstance);
        TNSPlugin_SetEmbedProcs(nullptr);
        TNSPlugin_SetStartRequestProc(nullptr);
        TNSPlugin_Finalize(&fRegistry);
        Tova2MemoryTest::TearDown();
    }
    static bool Same(const TRect& a, const TRect& b)
    {
        return a.fX == b.fX && a.fY == b.fY && a.fWidth == b.fWidth && a.fHeight == b.fHeight;
    }
    // The area the calls of one kind cover, in pixels.
    static int64_t Area(bool fills)
    {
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
        EXPECT_EQ(gCalls[0].fColour, 0x808080u) << c.what;
        EXPECT_TRUE(Same(gCalls[0].fRect, dirty)) << c.what;
    }
}

TEST_F(PDFUtilPaintTest, AfterAZoomThePaintShowsTheStretchedPreview)
{
    ASSERT_TRUE(TDocJoin_SetScale(fDoc.fHandle, 200));
    ASSERT_EQ(TDocJoin_LayoutContinuous(fDoc.fHandle), 0);
    fViewer.fPosY = 100;
    TPDFUtil_RescaleOffScreen(&fViewer);
    fViewer.fFlag |= TOVA_PDFUTIL_SCALE_CHANGED;
    // The square stood at (10, 70)-(30, 90): now at (20, 140)-(60, 180), pane y 40 to 80.
    struct Case {
        TRect dirty;
        uint32_t first;
    };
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
        EXPECT_EQ(Area(false), int64_t(c.dirty.fWidth) * c.dirty.fHeight);
    }
}

}  // namespace
}  // namespace tova2
