// The viewer's components: their layout in the plug-in window, what they
// draw over a real document, the steps the scroll bars take, and the plug-in
// class's start and end of the glue.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/nsplugin/tova_nsplugin_neighbours.h"

#include "../tova_docjoin.h"
#include "../tova_pdf_compo.h"
#include "../tova_pdfplugin.h"
#include "../tova_pdf_link.h"
#include "../tova_pdfutil_view.h"
#include "tova_docjoin_glue_support.h"
#include "tova_docjoin_test_support.h"

namespace tova2 {
namespace {

std::vector<std::string> gDrawn;

std::string Box(const TRect& r)
{
    return std::to_string(r.fX) + "," + std::to_string(r.fY) + "," + std::to_string(r.fWidth) + "x" +
           std::to_string(r.fHeight);
}

intptr_t RecordFill(intptr_t, intptr_t, const void* rect, uint32_t colour)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, "%06X", colour);
    gDrawn.push_back(Box(*static_cast<const TRect*>(rect)) + "/" + hex);
    return 1;
}

intptr_t RecordText(intptr_t, intptr_t, intptr_t, const char* text, int32_t length, int32_t, int32_t x, int32_t y,
                    int32_t w, int32_t h, uint32_t colour)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, "%06X", colour);
    gDrawn.push_back("\"" + std::string(text, size_t(length)) + "\"@" + Box(TRect{x, y, w, h}) + "/" + hex);
    return 1;
}

const TNSPluginEmbedProcs kHost{nullptr, nullptr, nullptr,    nullptr, nullptr,
                                RecordText, RecordFill, nullptr, nullptr, nullptr};

class PDFCompoTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        gDrawn.clear();
        TNSPlugin_SetEmbedProcs(&kHost);
        ASSERT_TRUE(TPDFUtil_StandinInit(&fViewer));
        fWindow.window = &fWindow;
        fWindow.width = 300;
        fWindow.height = 200;
    }
    void TearDown() override
    {
        fViewer.fDoc = nullptr;
        TPDFUtil_StandinTidy(&fViewer);
        TNSPlugin_SetEmbedProcs(nullptr);
        Tova2MemoryTest::TearDown();
    }
    void LayOut(uint32_t flags, int32_t bar, int32_t side)
    {
        fViewer.fWindow = &fWindow;
        fViewer.fCompoFlags = flags;
        fViewer.fBarWidth = bar;
        fViewer.fSideWidth = side;
        TPDFCompo_Layout(&fViewer);
    }
    void Draw(const TRect& clip = TRect{0, 0, 1000, 1000})
    {
        gDrawn.clear();
        TPDFCompo_Draw(&fViewer, nullptr, &clip);
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const std::string& d : gDrawn)
            if (d[0] == '"') texts.push_back(d.substr(0, d.find('@')));
        return texts;
    }
    TPDFUtil fViewer{};
    NPWindow fWindow{};
    TDocJoin fLayoutDoc{};  // a handle without document: its layout size alone
};

struct LayoutCase {
    uint32_t fFlags;
    int32_t fBar, fSide;
    uint32_t fWidth, fHeight;
    const char* fPageView;
    const char* fVBar;
    const char* fHBar;
    const char* fPage;
    const char* fProgress;
    const char* fScale;
    const char* fStatusText;
    const char* fMap;
    const char* fKilo;
};

TEST_F(PDFCompoTest, LayoutCutsTheWindowIntoComponentsAndThePageView)
{
    const char* none = "0,0,0x0";
    const LayoutCase cases[] = {
        // The bars without side strip: the horizontal one above the status strip.
        {4 | 8 | 32, 10, 0, 300, 200, "0,0,290x170", "290,0,10x180", "0,170,290x10", "0,180,100x20", none, none,
         "100,180,200x20", none, none},
        // Every component: the side strip first, the full height.
        {0x1FC, 10, 30, 300, 200, "0,0,260x170", "260,0,10x180", "0,170,260x10", "0,180,100x20", "100,180,50x20",
         "170,180,100x20", "150,180,20x20", "270,0,30x180", "270,180,30x20"},
        // The status strip alone is all status text.
        {16, 10, 0, 100, 50, "0,0,100x30", none, none, none, none, none, "0,30,100x20", none, none},
        {0, 10, 30, 100, 50, "0,0,100x50", none, none, none, none, none, none, none, none},
        // A window too small for its components: each cut takes what is left.
        {4 | 16 | 32 | 256, 10, 0, 50, 10, "0,0,40x0", "40,0,10x0", none, "0,0,50x10", none, "50,0,0x10", "50,0,0x10",
         none, none},
    };
    for (const LayoutCase& c : cases) {
        fWindow.width = c.fWidth;
        fWindow.height = c.fHeight;
        LayOut(c.fFlags, c.fBar, c.fSide);
        const TPDFCompo& k = fViewer.fCompo;
        SCOPED_TRACE(c.fFlags);
        EXPECT_EQ(Box(k.fPageView), c.fPageView);
        EXPECT_EQ(Box(k.fVBar.fRect), c.fVBar);
        EXPECT_EQ(Box(k.fHBar.fRect), c.fHBar);
        EXPECT_EQ(Box(k.fPage.fRect), c.fPage);
        EXPECT_EQ(Box(k.fPageRect), c.fPage);
        EXPECT_EQ(Box(k.fProgress.fRect), c.fProgress);
        EXPECT_EQ(Box(k.fProgressRect), c.fProgress);
        EXPECT_EQ(Box(k.fScale.fRect), c.fScale);
        EXPECT_EQ(Box(k.fScaleRect), c.fScale);
        EXPECT_EQ(Box(k.fStatusText), c.fStatusText);
        EXPECT_EQ(Box(k.fMap.fRect), c.fMap);
        EXPECT_EQ(Box(k.fKilo.fRect), c.fKilo);
        EXPECT_EQ(Box(TRect{0, 0, fViewer.fDeviceWidth, fViewer.fDeviceHeight}), Box(TRect{0, 0, k.fPageView.fWidth,
                                                                                         k.fPageView.fHeight}));
        EXPECT_EQ(k.fVBar.fFlags, (c.fFlags & 4) ? TOVA_PDFCOMPO_BAR_VERTICAL : 0u);
        EXPECT_EQ(k.fHBar.fFlags, (c.fFlags & 8) ? TOVA_PDFCOMPO_BAR_HORIZONTAL : 0u);
    }
}

TEST_F(PDFCompoTest, SettingTheFlagsWithoutWindowOnlyStoresThem)
{
    fViewer.fCompoFlags = 0x3;  // the word's other bits stay
    TPDFCompo_SetFlags(&fViewer, 0xFFFF);
    EXPECT_EQ(fViewer.fCompoFlags, 0x1FFu);
    EXPECT_EQ(TPDFCompo_Flags(&fViewer), 0x1FCu);
    EXPECT_EQ(fViewer.fSchedules, 0);
    EXPECT_EQ(fViewer.fLayoutInvalidations, 0);
    EXPECT_EQ(Box(fViewer.fCompo.fPageView), "0,0,0x0");

    fViewer.fWindow = &fWindow;
    fViewer.fStopped = tova_true;
    TPDFCompo_SetBarWidth(&fViewer, 12);
    TPDFCompo_SetFlags(&fViewer, TOVA_PDFCOMPO_VSCROLL);
    EXPECT_EQ(fViewer.fCompoFlags, 0x7u);
    EXPECT_EQ(Box(fViewer.fCompo.fVBar.fRect), "288,0,12x200");
    EXPECT_EQ(fViewer.fDeviceWidth, 288);
    EXPECT_EQ(fViewer.fLayoutInvalidations, 1);
    EXPECT_FALSE(fViewer.fStopped);
    EXPECT_EQ(fViewer.fSchedules, 1);
}

// Window 300 x 200 with both bars of 10: the vertical bar 290,0 10 x 200, the
// horizontal 0,190 290 x 10, the page view 290 x 190.
class PDFCompoBarTest : public PDFCompoTest {
protected:
    void SetUp() override
    {
        PDFCompoTest::SetUp();
        fLayoutDoc.fLayoutWidth = 290;
        fLayoutDoc.fLayoutHeight = 1900;
        fViewer.fDoc = &fLayoutDoc;
        fViewer.fPosY = 190;
        fViewer.fPageCount = 10;
        fViewer.fCurrentPage = 3;
        LayOut(TOVA_PDFCOMPO_VSCROLL | TOVA_PDFCOMPO_HSCROLL, 10, 0);
    }
};

TEST_F(PDFCompoBarTest, AnEnabledBarIsATroughWithRaisedArrowsAndThumb)
{
    Draw();
    // 180 usable pixels: the view's 190 of 1900 from 190 on.
    EXPECT_EQ(Box(fViewer.fCompo.fVBar.fThumb), "290,28,10x18");
    EXPECT_EQ(Box(fViewer.fCompo.fHBar.fThumb), "10,190,270x10");
    ASSERT_EQ(gDrawn.size(), 32u);
    const std::vector<std::string> vertical(gDrawn.begin(), gDrawn.begin() + 16);
    const std::vector<std::string> want{
        "290,0,10x200/808080",
        "290,0,10x10/C0C0C0",  "290,8,10x2/606060",  "298,0,2x10/606060",  "290,0,10x2/E0E0E0",  "290,0,2x10/E0E0E0",
        "290,190,10x10/C0C0C0", "290,198,10x2/606060", "298,190,2x10/606060", "290,190,10x2/E0E0E0",
        "290,190,2x10/E0E0E0",
        "290,28,10x18/C0C0C0", "290,44,10x2/606060", "298,28,2x18/606060", "290,28,10x2/E0E0E0", "290,28,2x18/E0E0E0",
    };
    EXPECT_EQ(vertical, want);
    // Only what meets the clip rectangle is drawn, each fill cut to it.
    Draw(TRect{295, 0, 100, 5});
    const std::vector<std::string> cut{"295,0,5x5/808080", "295,0,5x5/C0C0C0", "298,0,2x5/606060",
                                       "295,0,5x2/E0E0E0"};
    EXPECT_EQ(gDrawn, cut);
}

TEST_F(PDFCompoBarTest, ABarIsOneFlatFaceWithNothingToScrollOrInModeOne)
{
    struct Case {
        int32_t fLayoutHeight, fMode;
    } const cases[] = {{1, 0}, {0, 0}, {1900, 1}};
    for (const Case& c : cases) {
        fLayoutDoc.fLayoutHeight = c.fLayoutHeight;
        fViewer.fMode = c.fMode;
        Draw(TRect{290, 0, 10, 200});
        EXPECT_EQ(gDrawn, std::vector<std::string>{"290,0,10x200/E0E0E0"}) << c.fLayoutHeight << " " << c.fMode;
        EXPECT_TRUE(fViewer.fCompo.fVBar.fFlags & TOVA_PDFCOMPO_BAR_DISABLED);
        // A disabled bar takes no step.
        EXPECT_EQ(TPDFCompo_HitTest(&fViewer, 295, 5), TOVA_E_OK);
        EXPECT_EQ(fViewer.fCurrentPage, 3);
    }
    fViewer.fDoc = nullptr;
    Draw();
    EXPECT_EQ(gDrawn, (std::vector<std::string>{"290,0,10x200/E0E0E0", "0,190,290x10/E0E0E0"}));
}

// Ten pages of 490 x 190 in one column under both bars: the layout is 490 x
// 1900, the page view 290 x 190 shows page 1 from x = 100.
class PDFCompoScrollTest : public PDFCompoTest {
protected:
    void SetUp() override
    {
        PDFCompoTest::SetUp();
        ASSERT_TRUE(fDoc.OpenContinuous(std::vector<std::string>(10, "/MediaBox[0 0 490 190]"), 290, 190, 0));
        fViewer.fDoc = fDoc.fHandle;
        fViewer.fFlag |= TOVA_PDFUTIL_LAYOUT_CONTINUOUS;
        LayOut(TOVA_PDFCOMPO_VSCROLL | TOVA_PDFCOMPO_HSCROLL, 10, 0);
        Place(100, 190);
    }
    void TearDown() override
    {
        fViewer.fDoc = nullptr;
        TPDFLink_Finalize(&fViewer);
        fDoc.Close();
        PDFCompoTest::TearDown();
    }
    void Place(int32_t x, int32_t y)
    {
        fViewer.fPosX = x;
        fViewer.fPosY = y;
    }
    GlueTestDocument fDoc;
};

TEST_F(PDFCompoScrollTest, PointerDownsOnTheBarsStepPagesAndTheView)
{
    Draw();
    EXPECT_EQ(Box(fViewer.fCompo.fVBar.fThumb), "290,28,10x18");
    EXPECT_EQ(Box(fViewer.fCompo.fHBar.fThumb), "65,190,159x10");
    struct Case {
        int32_t fX, fY;
        int32_t fAnswer, fPage, fPosX, fPosY;
    } const cases[] = {
        {295, 0, 0, 0, 0, 0},        // the upper arrow: the page before, at its corner
        {295, 10, 0, 0, 0, 0},       // at the bar width from the top
        {295, 20, 0, 0, 100, 90},    // between the arrow and the thumb
        {295, 30, 0, 1, 100, 190},   // on the thumb
        {295, 46, 0, 1, 100, 290},   // below the thumb
        {295, 189, 0, 1, 100, 290},  // just above the lower arrow
        {295, 190, 0, 2, 0, 380},    // the lower arrow: the page after
        {5, 195, 0, 1, 0, 190},      // left of the thumb
        {65, 195, 0, 1, 0, 190},     // at the thumb's start
        {100, 195, 0, 1, 100, 190},  // on the thumb
        {224, 195, 0, 1, 200, 190},  // at the thumb's end
        {100, 100, TOVA_E_NOTFOUND, 1, 100, 190},
        {289, 189, TOVA_E_NOTFOUND, 1, 100, 190},
    };
    for (const Case& c : cases) {
        Place(100, 190);
        EXPECT_EQ(TPDFCompo_HitTest(&fViewer, c.fX, c.fY), c.fAnswer) << c.fX << "," << c.fY;
        EXPECT_EQ(TPDFUtil_CurrentPage(&fViewer), c.fPage) << c.fX << "," << c.fY;
        EXPECT_EQ(fViewer.fPosX, c.fPosX) << c.fX << "," << c.fY;
        EXPECT_EQ(fViewer.fPosY, c.fPosY) << c.fX << "," << c.fY;
    }
    // At the edges the view stays: the right bound is 490 - 290.
    Place(200, 1710);
    EXPECT_EQ(TPDFCompo_HitTest(&fViewer, 280, 195), TOVA_E_OK);
    EXPECT_EQ(TPDFCompo_HitTest(&fViewer, 295, 189), TOVA_E_OK);
    EXPECT_EQ(fViewer.fPosX, 200);
    EXPECT_EQ(fViewer.fPosY, 1710);
    // Pointer points are the pane's: the window lies at the embed rectangle.
    fViewer.fEmbedRect = TRect{100, 200, 300, 200};
    Place(100, 190);
    EXPECT_EQ(TPDFCompo_HitTest(&fViewer, 395, 205), TOVA_E_OK);
    EXPECT_EQ(TPDFUtil_CurrentPage(&fViewer), 0);
    EXPECT_EQ(TPDFCompo_HitTest(&fViewer, 150, 250), TOVA_E_NOTFOUND);
}

TEST_F(PDFCompoScrollTest, ThePageBoxShowsTheFirstVisiblePage)
{
    LayOut(TOVA_PDFCOMPO_PAGE | TOVA_PDFCOMPO_VSCROLL, 10, 0);
    struct Case {
        int32_t fPosY, fDocPage;
        const char* fText;
    } const cases[] = {
        {190, 0, "\"2/10\""},
        {200, 0, "\"2/10\""},  // the first of the two pages in the view
        {1710, 3, "\"10/10\""},
        {0, 9, "\"1/10\""},
    };
    for (const Case& c : cases) {
        Place(0, c.fPosY);
        fDoc.fHandle->fCurrentPage = c.fDocPage;
        Draw();
        EXPECT_EQ(Texts(), std::vector<std::string>{c.fText}) << c.fPosY;
    }
}

// A real document over the content cache, every byte present.
class PDFCompoDocTest : public PDFCompoTest {
protected:
    void SetUp() override
    {
        PDFCompoTest::SetUp();
        ASSERT_EQ(DocJoin_Initialize(), 1);
        fHandle = DocJoin_New();
        ASSERT_NE(fHandle, nullptr);
        fCache = TScatterContent_New(nullptr, nullptr);
        ASSERT_NE(fCache, nullptr);
    }
    void TearDown() override
    {
        TDocJoin_Delete(fHandle);
        TScatterContent_Delete(fCache);
        DocJoin_Finalize();
        PDFCompoTest::TearDown();
    }
    void Open(int32_t pages, size_t padding)
    {
        const std::vector<std::string> boxes(size_t(pages), "/MediaBox[0 0 200 300]");
        fDocument = MakeDocument(boxes, padding);
        ASSERT_TRUE(FillStore(fCache, fDocument));
        ASSERT_EQ(TDocJoin_NewDocScatterContent(fHandle, fCache, nullptr, tova_false), 0);
        fViewer.fDoc = fHandle;
    }
    TDocJoin* fHandle = nullptr;
    TScatterContent* fCache = nullptr;
    std::string fDocument;
};

TEST_F(PDFCompoDocTest, TheStatusBoxesShowPageScaleAndProgress)
{
    Open(12, 5000);
    LayOut(TOVA_PDFCOMPO_PAGE | TOVA_PDFCOMPO_PROGRESS | TOVA_PDFCOMPO_SCALE, 10, 0);
    ASSERT_TRUE(TDocJoin_SetScale(fHandle, 80));
    // Nothing is laid out, so no page is visible: the document's current page.
    struct Case {
        int32_t fDocPage, fCount;
        const char* fText;
    } const cases[] = {
        {0, 0, "\"1/12\""},
        {11, 0, "\"12/12\""},
        {4, 0, "\"5/12\""},
        {0, -1, "\"-/-\""},  // the viewer hides the count
    };
    for (const Case& c : cases) {
        fHandle->fCurrentPage = c.fDocPage;
        fViewer.fCompo.fPage.fCount = c.fCount;
        Draw();
        EXPECT_EQ(Texts(), (std::vector<std::string>{c.fText, "\"80%\""}));
    }
    // Progress: the trough, and the bar inset by 5 as long as the value.
    const std::vector<std::string> with_store{"100,180,50x20/808080", "105,185,40x10/C0C0C0"};
    fViewer.fScatterContent = fCache;
    Draw(TRect{100, 180, 50, 20});
    EXPECT_EQ(gDrawn, with_store);
    fViewer.fScatterContent = nullptr;  // no store: no value
    Draw(TRect{100, 180, 50, 20});
    EXPECT_EQ(gDrawn, std::vector<std::string>{"100,180,50x20/808080"});
    // The whole status strip of one box, and its text in white in the box.
    fViewer.fCompo.fPage.fCount = 0;
    Draw(TRect{0, 180, 100, 20});
    EXPECT_EQ(gDrawn, (std::vector<std::string>{"0,180,100x20/808080", "\"1/12\"@0,180,100x20/FFFFFF"}));
}

TEST_F(PDFCompoTest, WithoutDocumentThePageBoxShowsNoCount)
{
    LayOut(TOVA_PDFCOMPO_PAGE, 10, 0);
    fViewer.fCurrentPage = 0;
    Draw();
    EXPECT_EQ(Texts(), std::vector<std::string>{"\"-/-\""});
    // Side strip of an unknown length: a black map and an empty box.
    LayOut(TOVA_PDFCOMPO_SIDE, 10, 30);
    Draw();
    EXPECT_EQ(gDrawn, (std::vector<std::string>{"270,0,30x180/000000", "270,180,30x20/808080"}));
    // A side strip narrower than a pixel is not drawn.
    LayOut(TOVA_PDFCOMPO_SIDE, 10, 0);
    Draw();
    EXPECT_TRUE(gDrawn.empty());
}

TEST_F(PDFCompoDocTest, TheDownloadMapShowsPresentCellsAndMarksEvery300Kilobytes)
{
    struct Case {
        size_t fPadding;
        uint32_t fWindowHeight;  // the map is 20 less
        int32_t fMarks;
        int32_t fGreenRows;  // of the first quarter's cells
    } const cases[] = {
        {200 * 1024, 200, 0, 45},
        {700 * 1024, 200, 2, 45},
        {600 * 1024, 200, 1, 45},  // row 90 lies at 300 kilobytes exactly
        {700 * 1024, 22, 1, 1},    // 350 kilobytes a row
    };
    for (const Case& c : cases) {
        TDocJoin_DeleteDoc(fHandle);
        TScatterContent_Delete(fCache);
        fCache = TScatterContent_New(nullptr, nullptr);
        ASSERT_NE(fCache, nullptr);
        Open(1, c.fPadding);
        fWindow.height = c.fWindowHeight;
        LayOut(TOVA_PDFCOMPO_SIDE, 10, 30);  // the map 270,0 30 x h, the box below it
        for (int32_t i = 0; i < TOVA_DOCJOIN_PROGRESS_CELLS; ++i) fHandle->fProgress.fCounters[i] = i < 256 ? 1 : 0;
        Draw();
        const int32_t kilobytes = int32_t(fDocument.size() / 1024);
        const int32_t h = int32_t(c.fWindowHeight) - 20, green = c.fGreenRows;
        std::vector<std::string> want{"270,0,30x" + std::to_string(green) + "/00FF00",
                                      "270," + std::to_string(green) + ",30x" + std::to_string(h - green) + "/000000"};
        // A mark from the row before the one whose kilobyte position reaches the next 300.
        for (int32_t row = 1, next = 300; row < h; ++row) {
            if (int64_t(kilobytes) * row / h < next) continue;
            want.push_back("270," + std::to_string(row - 1) + ",20x2/FFFFFF");
            next += 300;
        }
        ASSERT_EQ(int32_t(want.size()) - 2, c.fMarks) << kilobytes;
        const std::string foot = "270," + std::to_string(h) + ",30x20";
        want.push_back("270,0,2x" + std::to_string(h) + "/FFFFFF");
        want.push_back(foot + "/808080");
        want.push_back("\"" + std::to_string(kilobytes / 4) + "/" + std::to_string(kilobytes) + "KB\"@" + foot +
                       "/FFFFFF");
        EXPECT_EQ(gDrawn, want);
        // A point on the map leaves the components to the debug output.
        EXPECT_EQ(TPDFCompo_HitTest(&fViewer, 280, 50), TOVA_E_OK);
    }
}

TEST_F(PDFCompoTest, ThePluginClassStartsAndEndsTheGluesPackage)
{
    ASSERT_EQ(DocJoin_Kit(), nullptr);
    EXPECT_TRUE(TPDFPlugin_ClassInit(nullptr, tova_pix_nil, nullptr));
    EXPECT_NE(DocJoin_Kit(), nullptr);
    TPDFPlugin_ClassFin(nullptr, tova_pix_nil, nullptr);
    EXPECT_EQ(DocJoin_Kit(), nullptr);
    // The class's last procedure answers 0 to every variable.
    ASSERT_NE(TPDFPlugin_NPPFuncs()->setvalue, nullptr);
    EXPECT_EQ(TPDFPlugin_NPPFuncs()->setvalue(nullptr, 1234, nullptr), NPERR_NO_ERROR);
}

}  // namespace
}  // namespace tova2
