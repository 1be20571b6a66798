// The PDF plug-in class: its registration with the plug-in host, the entry
// procedures over a viewer, the glue's notices and strings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include <string>

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/nsplugin/tests/tova_nsplugin_test_support.h"

#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"
#include "tova/libwww/nsplugin/tova_nsplugin_neighbours.h"

#include "../tova_pdf_download.h"
#include "../tova_pdf_link.h"
#include "../tova_pdfplugin.h"
#include "tova_docjoin_glue_support.h"
#include "../tova_pdfutil_brek2.h"

using namespace tova2;

namespace {

const char* const kTypes[] = {"text/html", "application/pdf", "application/x-dd+ext"};
const TMIMERegistry kMIME{kTypes, 3, nullptr};

class PDFPluginTest : public Tova2MemoryTest {
protected:
    void TearDown() override
    {
        if (fViewerNPP.pdata) TPDFPlugin_Destroy(&fViewerNPP, nullptr);
        gTPDFUtilStandinCreatedAnswer = 0;
        Tova2MemoryTest::TearDown();
    }
    TPDFUtil* Made()
    {
        EXPECT_EQ(TPDFPlugin_New(nullptr, &fViewerNPP, NP_EMBED, 0, nullptr, nullptr, nullptr), NPERR_NO_ERROR);
        return static_cast<TPDFUtil*>(fViewerNPP.pdata);
    }
    NPP_t fViewerNPP{};
};

// A registry over a browser with the content handler table.
class PDFPluginClassTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(fHandlers.SetUp(&kMIME, &fBrowser));
        ASSERT_TRUE(TNSPlugin_Initialize(&fRegistry, &fBrowser));
    }
    void TearDown() override
    {
        TNSPlugin_Finalize(&fRegistry);
        fHandlers.TearDown();
        Tova2MemoryTest::TearDown();
    }
    TBrowser fBrowser{};
    nsplugin_test::HandlerTable fHandlers;
    TNSPlugin fRegistry{};
};

std::string Text(TString s)
{
    if (!s) return "(nil)";
    std::string out(static_cast<const char*>(tova2::tova_std_vhandle_lock(s)));
    tova2::tova_std_vhandle_unlock(s);
    return out;
}

void* GlueString(const std::string& bytes)
{
    void* s = TPDFPlugin_AllocGlueString(int32_t(bytes.size()));
    const uint32_t length = uint32_t(bytes.size());
    std::memcpy(s, &length, 4);
    std::memcpy(static_cast<char*>(s) + 4, bytes.data(), bytes.size());
    return s;
}

}  // namespace

TEST_F(PDFPluginClassTest, TheClassIsFoundByBothTypesAndKeepsTheHostWords)
{
    const uintptr_t words[3] = {11, 22, 33};
    ASSERT_TRUE(TPDFPlugin_RegisterClass(&fRegistry, words, kTova2PDFPluginTypes, kTova2PDFPluginSuffixes,
                                         kTova2PDFPluginFileOpenNames));
    const tova_pix cls = TNSPlugin_ClassByName(&fRegistry, "pdf plugin name", 15);
    ASSERT_TRUE(cls);
    EXPECT_EQ(TNSPlugin_CountEntries(&fRegistry, cls), 2);
    tova_pix entry = tova_pix_nil;
    EXPECT_EQ(TNSPlugin_LookupClass(&fRegistry, "application/x-dd+ext", nullptr, &entry), cls);
    EXPECT_EQ(TNSPlugin_LookupClass(&fRegistry, nullptr, "pdf", &entry), cls);
    const TPDFPlugin_Class record = TNSPlugin_Read<TPDFPlugin_Class>(&fRegistry.fTree, cls);
    EXPECT_EQ(record.fBase.fSize, sizeof(TPDFPlugin_Class));
    EXPECT_EQ(Text(record.fBase.fDescription), "pdf plugin description");
    EXPECT_EQ(record.fHostWords[2], 33u);
    EXPECT_EQ(record.fBase.fNPPFuncs.size, 60);
    EXPECT_EQ(record.fBase.fNPPFuncs.newp, TPDFPlugin_New);
    EXPECT_EQ(record.fBase.fNPPFuncs.print, nullptr);
}

TEST_F(PDFPluginClassTest, RegistrationWithoutMemoryLeavesNothing)
{
    Tova2FailEachAllocation(
        [&] {
            return TPDFPlugin_RegisterClass(&fRegistry, nullptr, kTova2PDFPluginTypes, kTova2PDFPluginSuffixes,
                                            kTova2PDFPluginFileOpenNames) != 0;
        },
        [&] { EXPECT_EQ(TNSPlugin_CountClasses(&fRegistry), 0); }, [] {});
}

TEST_F(PDFPluginTest, AnInstanceMakesAndEndsAViewer)
{
    TPDFUtil* viewer = Made();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->fLastNotify, TOVA_PDFMES_NOTIFY_CREATED);
    EXPECT_EQ(viewer->fGlueNotifyProc, TPDFPlugin_GlueNotify);
    NPWindow bare{nullptr, 0, 0, 100, 100, {}, 0};
    EXPECT_EQ(TPDFPlugin_SetWindow(&fViewerNPP, &bare), NPERR_NO_ERROR);
    EXPECT_FALSE(viewer->fFlag & TOVA_PDFUTIL_OFFSCREEN_READY);
    EXPECT_EQ(viewer->fSchedules, 0);
    NPWindow window{reinterpret_cast<void*>(uintptr_t(9)), 0, 0, 100, 100, {}, 0};
    EXPECT_EQ(TPDFPlugin_SetWindow(&fViewerNPP, &window), NPERR_NO_ERROR);
    EXPECT_EQ(viewer->fWindow, &window);
    EXPECT_TRUE(viewer->fFlag & TOVA_PDFUTIL_OFFSCREEN_READY);
    EXPECT_EQ(viewer->fSchedules, 1);
    EXPECT_EQ(TPDFPlugin_Destroy(&fViewerNPP, nullptr), NPERR_NO_ERROR);
    EXPECT_EQ(fViewerNPP.pdata, nullptr);
}

TEST_F(PDFPluginTest, ARefusedCreationLeavesNoViewer)
{
    gTPDFUtilStandinCreatedAnswer = 1;
    EXPECT_EQ(TPDFPlugin_New(nullptr, &fViewerNPP, NP_EMBED, 0, nullptr, nullptr, nullptr), NPERR_GENERIC_ERROR);
    EXPECT_EQ(fViewerNPP.pdata, nullptr);
}

TEST_F(PDFPluginTest, CreationWithoutMemoryAnswersOutOfMemory)
{
    Tova2FailEachAllocation(
        [&] {
            const NPError e = TPDFPlugin_New(nullptr, &fViewerNPP, NP_EMBED, 0, nullptr, nullptr, nullptr);
            EXPECT_TRUE(e == NPERR_NO_ERROR || e == NPERR_OUT_OF_MEMORY_ERROR);
            if (e != NPERR_NO_ERROR) return false;
            TPDFPlugin_Destroy(&fViewerNPP, nullptr);
            return true;
        },
        [] {}, [] {});
}

TEST_F(PDFPluginTest, AnExtensionFileStreamDoesNotStartTheViewer)
{
    TPDFUtil* viewer = Made();
    ASSERT_NE(viewer, nullptr);
    viewer->fStartResult = TOVA_E_IOSLEEP;
    NPStream file{}, doc{};
    file.url = "http://example.test/a.ddf";
    doc.url = "http://example.test/a.pdf";
    char ext_type[] = "Application/X-DD+Ext";
    char pdf_type[] = "application/pdf";
    uint16_t stype = 0;
    EXPECT_EQ(TPDFPlugin_NewStream(&fViewerNPP, ext_type, &file, 0, &stype), NPERR_NO_ERROR);
    EXPECT_EQ(stype, 1);
    EXPECT_EQ(file.pdata, reinterpret_cast<void*>(uintptr_t(1)));
    EXPECT_EQ(viewer->fSchedules, 0);
    EXPECT_TRUE(TFixedString_EqualsSS(viewer->fFirstStreamURL, file.url, int32_t(std::strlen(file.url))));
    // Cancelled: nothing is read and the stream is let go.
    EXPECT_EQ(TPDFPlugin_DestroyStream(&fViewerNPP, &file, NPERR_GENERIC_ERROR), NPERR_NO_ERROR);
    EXPECT_EQ(viewer->fNPStream, nullptr);
    EXPECT_EQ(TPDFPlugin_NewStream(&fViewerNPP, pdf_type, &doc, 0, &stype), NPERR_NO_ERROR);
    EXPECT_EQ(doc.pdata, nullptr);
    EXPECT_EQ(viewer->fNPStream, &doc);
    EXPECT_EQ(viewer->fSchedules, 1);
    EXPECT_EQ(TPDFPlugin_WriteReady(&fViewerNPP, &doc), 0x10000);
    EXPECT_EQ(TPDFPlugin_Write(&fViewerNPP, &doc, 0, 77, nullptr), 77);
    TNSPluginEvent paint{TOVA_PDFPLUGIN_EVENT_PAINT, {0, 0, 10, 10}, nullptr};
    EXPECT_EQ(TPDFPlugin_HandleEvent(&fViewerNPP, &paint), 1);
    EXPECT_EQ(viewer->fPaints, 1);
}

TEST_F(PDFPluginTest, GlueNoticesMapOntoViewerNotifications)
{
    TPDFUtil* viewer = Made();
    ASSERT_NE(viewer, nullptr);
    struct Case {
        int32_t status, type, code;
    };
    const Case cases[] = {{1, 17, 31}, {1, 18, 32}, {1, 19, 33}, {1, 20, 34}, {1, 0, 34}, {0, 1, 35},
                          {0, 13, 47}, {0, 14, 48}, {0, 16, 48}, {0, 17, 49}, {0, 0, 49}};
    for (const Case& c : cases) {
        viewer->fLastNotify = -1;
        viewer->fNotifyAnswer = 7;
        EXPECT_EQ(TPDFPlugin_GlueNotify(viewer, c.status, 0, c.type), 7);
        EXPECT_EQ(viewer->fLastNotify, c.code) << c.status << "/" << c.type;
    }
    viewer->fLastNotify = -1;
    EXPECT_EQ(TPDFPlugin_GlueNotify(viewer, 2, 0, 1), 2);
    EXPECT_EQ(TPDFPlugin_GlueNotify(viewer, -6, 0, 1), -6);
    EXPECT_EQ(viewer->fLastNotify, -1);
}

TEST_F(PDFPluginTest, AUCS2GlueStringNeedsItsByteMark)
{
    void* marked = GlueString(std::string("\xFE\xFF\x00\x41", 4));
    int32_t charset = 0;
    TString a = TPDFPlugin_ConvertGlueString(marked, 33, 1, &charset);
    EXPECT_EQ(Text(a), "A");
    EXPECT_EQ(charset, 1);
    void* mark_only = GlueString(std::string("\xFE\xFF", 2));
    TString empty = TPDFPlugin_ConvertGlueString(mark_only, 33, 1, &charset);
    EXPECT_EQ(charset, 1);
    TPDFPlugin_FreeStringRecord(&empty);
    TPDFPlugin_FreeGlueString(mark_only);
    void* nothing = TPDFPlugin_AllocGlueString(0);
    EXPECT_NE(nothing, nullptr);
    TPDFPlugin_FreeGlueString(nothing);
    void* plain = GlueString("AB");
    TString b = TPDFPlugin_ConvertGlueString(plain, 33, 1, &charset);
    EXPECT_EQ(Text(b), "AB");
    EXPECT_EQ(charset, -1);
    TPDFPlugin_FreeStringRecord(&a);
    TPDFPlugin_FreeStringRecord(&b);
    EXPECT_FALSE(a);
    TPDFPlugin_FreeGlueString(marked);
    TPDFPlugin_FreeGlueString(plain);
    TPDFPlugin_FreeGlueString(nullptr);
}

TEST(PDFPluginTokenTest, TheVocabularyHoldsTheExtensionFileNames)
{
    struct Case {
        const char* name;
        int32_t id;
    };
    const Case cases[] = {{"media", 0}, {"objectURI", 3}, {"last-modified", 14}, {"class", 27}, {"Media", -1},
                          {"objecturi", -1}, {"", -1}};
    for (const Case& c : cases) {
        const TDDExtElement* e = TPDFPlugin_LookupDDExtToken(c.name, int32_t(std::strlen(c.name)));
        EXPECT_EQ(e ? e->fID : -1, c.id) << c.name;
    }
}

TEST_F(PDFPluginClassTest, TheOperatorRegistersTheExtensionTypeAndTheClass)
{
    ASSERT_TRUE(TTree_Init(&fBrowser.fMIMETree));
    ASSERT_TRUE(MIMEInfo_Init(&fBrowser.fMIMEInfo, &fBrowser.fMIMETree));
    EXPECT_TRUE(TPDFUtil_BREK_RegisterPlugin(&fBrowser, &fRegistry));
    const char type[] = "application/x-dd+ext";
    EXPECT_EQ(MIMEInfo_IDFindByX(&fBrowser.fMIMEInfo, type, int32_t(sizeof type - 1), 0), 10000);
    EXPECT_TRUE(TNSPlugin_ClassByName(&fRegistry, "pdf plugin name", 15));
    MIMEInfo_Finalize(&fBrowser.fMIMEInfo);
    TSpecArray_Release(&fBrowser.fMIMETree.fBag.fNode);
}

TEST_F(PDFPluginTest, AnArrivedExtensionFileIsReadOrRefused)
{
    TPDFUtil* viewer = Made();
    ASSERT_NE(viewer, nullptr);
    const std::string uri = "http://example.test/a.pdf", name = "a.pdf";
    int32_t sum = 1000;
    for (char c : uri + name) sum += uint8_t(c);
    const std::string file = "<media><type>application/pdf</type><size>1000</size><objectURI>" + uri +
                             "</objectURI><Name>" + name + "</Name><extension><complete>false</complete><checksum>" +
                             std::to_string(sum) + "</checksum></extension></media>";
    EXPECT_EQ(TPDFUtil_BREK2_ReadDDExtBytes(viewer, file.data(), int32_t(file.size()), "http://example.test/a.ddf",
                                            nullptr),
              TOVA_E_OK);
    EXPECT_EQ(viewer->fLastNotify, TOVA_PDFMES_NOTIFY_DDF_LOADED);
    EXPECT_TRUE(viewer->fStopped);
    TPDFUtil* other = TPDFUtil_BREK_NewViewer();
    ASSERT_NE(other, nullptr);
    const std::string foreign = "<media><size>1</size></media>";
    EXPECT_EQ(TPDFUtil_BREK2_ReadDDExtBytes(other, foreign.data(), int32_t(foreign.size()), nullptr, nullptr),
              TOVA_E_GENERIC);
    EXPECT_EQ(other->fLastNotify, TOVA_PDFMES_ERROR_DDF);
    EXPECT_FALSE(other->fStopped);
    TPDFUtil_Delete(other);
}

TEST_F(PDFPluginTest, PointerEventsDriveTheGestureOfTheLinkMode)
{
    TPDFUtil* viewer = Made();
    ASSERT_NE(viewer, nullptr);
    // The window's whole is the page view: no component takes the points.
    NPWindow window{};
    window.window = &window;
    window.width = window.height = 200;
    EXPECT_EQ(TPDFPlugin_SetWindow(&fViewerNPP, &window), NPERR_NO_ERROR);
    // A page larger than the window, so that the view has room to move.
    GlueTestDocument doc;
    ASSERT_TRUE(doc.OpenContinuous({"/MediaBox[0 0 400 400]"}, 200, 200, 0));
    viewer->fDoc = doc.fHandle;
    viewer->fDeviceWidth = viewer->fDeviceHeight = 200;
    TNSPluginEvent down{TOVA_PDFPLUGIN_EVENT_POINTER_DOWN, {50, 60, 7, 7}, nullptr};
    TNSPluginEvent move{TOVA_PDFPLUGIN_EVENT_POINTER_MOVE, {40, 45, 7, 7}, nullptr};
    TNSPluginEvent up{TOVA_PDFPLUGIN_EVENT_POINTER_UP, {40, 45, 7, 7}, nullptr};
    EXPECT_EQ(TPDFPlugin_HandleEvent(&fViewerNPP, &down), 1);
    EXPECT_EQ(viewer->fPointer.fStartY, 60);
    EXPECT_EQ(TPDFPlugin_HandleEvent(&fViewerNPP, &move), 1);
    EXPECT_EQ(viewer->fPosX, 10);
    EXPECT_EQ(viewer->fPosY, 15);
    // The release takes the point: inside the window it would follow a link there.
    viewer->fEmbedRect = TRect{0, 0, 100, 100};
    viewer->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_POINTER_PENDING;
    EXPECT_EQ(TPDFPlugin_HandleEvent(&fViewerNPP, &up), 1);
    EXPECT_FALSE(viewer->fModeFlag & TOVA_PDFUTIL_MODEFLAG_POINTER_PENDING);
    viewer->fDoc = nullptr;
}

namespace {

std::vector<std::string> gFills;

intptr_t RecordFill(intptr_t target, intptr_t, const void* rect, uint32_t colour)
{
    const auto* r = static_cast<const TRect*>(rect);
    gFills.push_back(std::to_string(target) + ":" + std::to_string(r->fX) + "," + std::to_string(r->fY) + "," +
                     std::to_string(r->fWidth) + "x" + std::to_string(r->fHeight) + "/" + std::to_string(colour));
    return 1;
}
intptr_t MakeWindow(intptr_t, intptr_t, int32_t, int32_t, tova_pix, TNSPluginEmbedExchange*) { return 0x31; }
const TNSPluginEmbedProcs kFillingHost{MakeWindow, nullptr, nullptr, nullptr, nullptr,
                                       nullptr,  RecordFill, nullptr, nullptr, nullptr};

// The host makes the instance of an embed of "application/pdf".
class PDFPluginHostTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        gFills.clear();
        ASSERT_TRUE(TNSPlugin_Initialize(&fRegistry, nullptr));
        TNSPlugin_SetEmbedProcs(&kFillingHost);
        TNSPlugin_SetStartRequestProc(nsplugin_test::ConfirmStart);
        ASSERT_TRUE(TPDFPlugin_RegisterClass(&fRegistry, nullptr, kTova2PDFPluginTypes, kTova2PDFPluginSuffixes,
                                             kTova2PDFPluginFileOpenNames));
        fPane.fBrowser = &fBrowser;
    }
    void TearDown() override
    {
        if (fInstance) TNSPlugin_DestroyInstance(&fRegistry, fInstance);
        TNSPlugin_SetEmbedProcs(nullptr);
        TNSPlugin_SetStartRequestProc(nullptr);
        TNSPlugin_Finalize(&fRegistry);
        Tova2MemoryTest::TearDown();
    }
    TBrowser fBrowser{};
    TBrowserPane fPane{};
    TNSPlugin fRegistry{};
    tova_pix fInstance = tova_pix_nil;
};

}  // namespace

TEST_F(PDFPluginHostTest, TheHostMakesAViewerAndItsLinkFramesArePainted)
{
    TNSPluginEmbedParams params{};
    params.fType = "application/pdf";
    ASSERT_EQ(TNSPlugin_NewInstance(&fRegistry, &fPane, &params, &fInstance), TOVA_E_OK);
    NPP npp = &TNSPlugin_ReadInstance(&fRegistry, fInstance).fNPP->fNPP;
    auto* viewer = static_cast<TPDFUtil*>(npp->pdata);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->fNPP, npp);
    EXPECT_EQ(viewer->fLastNotify, TOVA_PDFMES_NOTIFY_CREATED);

    // Links at (10, 10) and (50, 50), 4 x 3 pixels, on a page laid out at the origin.
    GlueTestDocument doc;
    ASSERT_TRUE(doc.OpenContinuous({"/MediaBox[0 0 100 100]/Annots[<</Subtype/Link/Rect[10 87 14 90]/Dest[3 0 R/Fit]>>"
                                    "<</Subtype/Link/Rect[50 47 54 50]/Dest[3 0 R/Fit]>>]"},
                                   100, 100, 0));
    viewer->fDoc = doc.fHandle;
    viewer->fDeviceWidth = viewer->fDeviceHeight = 100;
    viewer->fEmbedRect = TRect{100, 200, 100, 100};
    ASSERT_EQ(TPDFLink_LoadPage(viewer, 0), TOVA_E_OK);
    ASSERT_EQ(TPDFLink_LoadStep(viewer, 0, tovaGetTickCountPeer() + 1000), TOVA_E_OK);
    ASSERT_EQ(TPDFLink_SelectAt(viewer, 11, 11), TOVA_E_OK);
    // Only the first link lies in the dirty part; its frame is four strips.
    const TRect dirty{100, 200, 30, 30};
    EXPECT_EQ(TPDFLink_Paint(viewer, reinterpret_cast<void*>(intptr_t(77)), &dirty), TOVA_E_OK);
    // The ten border pixels of the 4 x 3 frame, in the red of the selection.
    const std::vector<std::string> expected{"77:110,210,3x1/16711680", "77:110,211,1x2/16711680",
                                            "77:111,212,3x1/16711680", "77:113,210,1x2/16711680"};
    std::vector<std::string> sorted = gFills;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> want = expected;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(sorted, want);
    gFills.clear();
    const TRect all{100, 200, 100, 100};
    TPDFLink_Paint(viewer, nullptr, &all);
    ASSERT_EQ(gFills.size(), 8u);
    EXPECT_NE(gFills[4].find("/255"), std::string::npos);
    viewer->fDoc = nullptr;
    TNSPlugin_DestroyInstance(&fRegistry, fInstance);
    fInstance = tova_pix_nil;
}

TEST_F(PDFPluginHostTest, MarksOnLaidOutPagesArePaintedAsSquares)
{
    TNSPluginEmbedParams params{};
    params.fType = "application/pdf";
    ASSERT_EQ(TNSPlugin_NewInstance(&fRegistry, &fPane, &params, &fInstance), TOVA_E_OK);
    auto* viewer = static_cast<TPDFUtil*>(TNSPlugin_ReadInstance(&fRegistry, fInstance).fNPP->fNPP.pdata);
    ASSERT_NE(viewer, nullptr);
    // Page 2 of three laid out alone at the origin.
    GlueTestDocument doc;
    ASSERT_TRUE(doc.Open(std::vector<std::string>(3, "/MediaBox[0 0 100 100]"), 100, 100, 0));
    ASSERT_TRUE(TDocJoin_SetCurrentPage(doc.fHandle, 1));
    TDocJoin_LayoutSinglePage(doc.fHandle);
    viewer->fDoc = doc.fHandle;
    viewer->fEmbedRect = TRect{100, 200, 100, 100};
    viewer->fPosY = 50;
    TDDExtTree* tree = &viewer->fBREK.fTree;
    const tova_pix marks = TDDExtTree_MarksOrAdd(tree);
    for (int32_t page : {2, 3}) {
        const tova_pix mark = TDDExtTree_AddElement(tree, marks, TDDExtElement_Of(TOVA_PDEELEM_MARK));
        ASSERT_TRUE(mark);
        const int32_t values[][2] = {{TOVA_PDEELEM_NUMBER, page}, {TOVA_PDEELEM_PAGE, page},
                                     {TOVA_PDEELEM_X, 20}, {TOVA_PDEELEM_Y, 30}};
        for (const auto& v : values)
            ASSERT_EQ(TDDExtTree_AddElementNumber(tree, mark, TDDExtElement_Of(v[0]), v[1]), TOVA_E_OK);
    }
    const TRect all{0, 0, 1000, 1000};
    TPDFUtil_BREK2_PaintMarkIconProc(viewer, reinterpret_cast<void*>(intptr_t(5)), &all);
    // Page 2's mark (20, 70 in layout) centred in pane coordinates; page 3 is not laid out.
    const std::vector<std::string> square{"5:112,212,16x16/255"}, cut{"5:112,212,8x8/255"};
    ASSERT_EQ(gFills, square);
    gFills.clear();
    const TRect part{100, 200, 20, 20};
    TPDFUtil_BREK2_PaintMarkIconProc(viewer, reinterpret_cast<void*>(intptr_t(5)), &part);
    EXPECT_EQ(gFills, cut);
    gFills.clear();
    viewer->fBREK.fFlags &= ~TOVA_PDFBREK_FLAG_PAINT_MARKS;
    TPDFUtil_BREK2_PaintMarkIconProc(viewer, nullptr, &all);
    EXPECT_TRUE(gFills.empty());
    viewer->fDoc = nullptr;
}

TEST_F(PDFPluginTest, TryOutKeysSwitchTheLinkModes)
{
    TPDFUtil* viewer = Made();
    ASSERT_NE(viewer, nullptr);
    auto key = [&](int32_t character) {
        TNSPluginEvent e{TOVA_PDFPLUGIN_EVENT_KEY, {0, character, 0, 0}, nullptr};
        return TPDFPlugin_HandleEvent(&fViewerNPP, &e);
    };
    const int32_t cycle[] = {TOVA_PDFLINK_MODE_TEXT, TOVA_PDFLINK_MODE_ZOOM, TOVA_PDFLINK_MODE_PAN};
    for (int32_t mode : cycle) {
        EXPECT_EQ(key('t'), 1);
        EXPECT_EQ(viewer->fLinkMode, mode);
    }
    key('L');
    EXPECT_EQ(viewer->fLinkMode, TOVA_PDFLINK_MODE_LINK);
    key('T');
    EXPECT_EQ(viewer->fLinkMode, TOVA_PDFLINK_MODE_PAN);
    key('l');
    key('l');
    EXPECT_EQ(viewer->fLinkMode, TOVA_PDFLINK_MODE_PAN);
    EXPECT_NE(TovaDebugText().find("visible link = 0"), std::string::npos);
    // Nothing to save without a document: the answer is printed.
    key('S');
    EXPECT_NE(TovaDebugText().find("re-distributable = -1 0"), std::string::npos);
    EXPECT_NE(TovaDebugText().find("output file = pdf.dat, err = -1"), std::string::npos);
    // A key without a character matches nothing.
    TNSPluginEvent none{TOVA_PDFPLUGIN_EVENT_KEY, {'T', 0xFFFF, 0, 0}, nullptr};
    EXPECT_EQ(TPDFPlugin_HandleEvent(&fViewerNPP, &none), 1);
    EXPECT_EQ(viewer->fLinkMode, TOVA_PDFLINK_MODE_PAN);
}
