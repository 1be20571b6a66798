// The PDF class in the browser's plug-in host: what it registers for, its
// class record with the host's words, and the entry procedures' fixed answers.
#include <string>
#include <vector>

#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"
#include "tova/noredist/pdf/nppdf/tova_pdfplugin.h"
#include "tova/noredist/pdf/nppdf/tova_scatter_content.h"

namespace {

int32_t Message(void*, TPDFUtil*, int32_t, int32_t) { return 0; }

class PDFPluginTest : public BrowserWithWindowTest {
protected:
    TNSPlugin* Registry() { return TBrowser_PluginRegistry(&fBrowser); }
    TPDFPluginHostRecord host{42, Message, nullptr};
};

TEST_F(PDFPluginTest, TheClassShowsPDFAndExtensionFiles)
{
    ASSERT_TRUE(TPDFPlugin_RegisterClass(Registry(), &host, kPDFPlugin_MIMETypes, kPDFPlugin_Suffixes,
                                         kPDFPlugin_FileOpenNames));
    const tova_pix cls = TNSPlugin_FindClassByName(Registry(), "pdf plugin name", -1);
    ASSERT_NE(cls, tova_pix_nil);
    EXPECT_EQ(TNSPlugin_CountMIMEEntries(Registry(), cls), 2);
    for (const char* type : {"application/pdf", "application/x-dd+ext"})
        EXPECT_EQ(TNSPlugin_FindClass(Registry(), type, -1, nullptr, 0, nullptr, 0, nullptr), cls) << type;
    EXPECT_EQ(TNSPlugin_FindClass(Registry(), nullptr, 0, nullptr, 0, "http://a.test/b.ddf", -1, nullptr), cls);
    const TNSPlugin_Class record = TNSPlugin_ReadClass(Registry(), cls);
    EXPECT_EQ(record.fSize, sizeof(TPDFPlugin_Class));
    EXPECT_EQ(record.fClassData, reinterpret_cast<uintptr_t>(&host));
    EXPECT_EQ(record.fNPPFuncs.newp, TPDFPlugin_New);
    EXPECT_EQ(record.fNPPFuncs.print, nullptr);
    EXPECT_EQ(record.fNPPFuncs.getvalue, TPDFPlugin_GetValue);
    EXPECT_EQ(record.fNPPFuncs.size, sizeof(NPPluginFuncs));
    // The glue comes up with the class and goes down with it.
    ASSERT_TRUE(record.fClassInitProc(Registry(), cls, nullptr));
    record.fClassFinProc(Registry(), cls, nullptr);
}

TEST_F(PDFPluginTest, ThePDFOnlyClassLeavesExtensionFilesToOthers)
{
    ASSERT_TRUE(TPDFPlugin_RegisterPDFClass(Registry(), &host));
    EXPECT_NE(TNSPlugin_FindClass(Registry(), "application/pdf", -1, nullptr, 0, nullptr, 0, nullptr), tova_pix_nil);
    EXPECT_EQ(TNSPlugin_FindClass(Registry(), "application/x-dd+ext", -1, nullptr, 0, nullptr, 0, nullptr),
              tova_pix_nil);
}

TEST_F(PDFPluginTest, StreamsAreTakenWholeAndExtensionFilesMarked)
{
    ASSERT_TRUE(TPDFPlugin_ClassInit());
    TPDFUtil* viewer = TPDFUtil_New(nullptr, nullptr);
    ASSERT_NE(viewer, nullptr);
    NPP_t npp{viewer, nullptr};
    NPStream stream{};
    uint16_t type = 0;
    char pdf[] = "application/pdf";
    char extension[] = "Application/X-DD+EXT";
    char near_extension[] = "application/x-dd+ex";
    EXPECT_EQ(TPDFPlugin_NewStream(&npp, extension, &stream, 0, &type), NPERR_NO_ERROR);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(stream.pdata, reinterpret_cast<void*>(1));
    EXPECT_EQ(TPDFPlugin_NewStream(&npp, near_extension, &stream, 0, &type), NPERR_NO_ERROR);
    EXPECT_EQ(stream.pdata, nullptr);
    EXPECT_EQ(TPDFPlugin_NewStream(&npp, pdf, &stream, 0, &type), NPERR_NO_ERROR);
    EXPECT_EQ(stream.pdata, nullptr);
    EXPECT_EQ(viewer->fNPStream, &stream);
    // A window without a platform window is only kept.
    NPWindow window{};
    EXPECT_EQ(TPDFPlugin_SetWindow(&npp, &window), NPERR_NO_ERROR);
    EXPECT_EQ(viewer->fWindow, &window);
    EXPECT_EQ(viewer->fFlag & TOVA_PDFUTIL_WORK_PENDING, 0u);
    window.window = &window;
    EXPECT_EQ(TPDFPlugin_SetWindow(&npp, &window), NPERR_NO_ERROR);
    EXPECT_NE(viewer->fFlag & TOVA_PDFUTIL_WORK_PENDING, 0u);
    EXPECT_EQ(TPDFPlugin_WriteReady(&npp, &stream), 65536);
    char bytes[3] = {};
    EXPECT_EQ(TPDFPlugin_Write(&npp, &stream, 0, 3, bytes), 3);
    int32_t value = 7;
    EXPECT_EQ(TPDFPlugin_GetValue(&npp, 1, &value), NPERR_NO_ERROR);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(TPDFPlugin_HandleEvent(&npp, nullptr), 1);
    EXPECT_EQ(TPDFPlugin_DestroyStream(&npp, &stream, 0), NPERR_NO_ERROR);
    EXPECT_EQ(viewer->fNPStream, nullptr);
    EXPECT_EQ(TPDFPlugin_Destroy(&npp, nullptr), NPERR_NO_ERROR);
    EXPECT_EQ(npp.pdata, nullptr);
    TPDFPlugin_ClassFin();
}

struct Told {
    std::vector<int32_t> fCodes;
    int32_t fAnswer = 0;
};
Told gTold;
int32_t Recorded(void*, TPDFUtil*, int32_t code, int32_t)
{
    gTold.fCodes.push_back(code);
    return gTold.fAnswer;
}

TEST_F(PDFPluginTest, ANewViewerAsksTheHostAndDrawsWithoutAWindow)
{
    TPDFPluginHostRecord recording{7, Recorded, nullptr};
    ASSERT_TRUE(TPDFPlugin_RegisterPDFClass(Registry(), &recording));
    const auto embed = [&](tova_pix* out) {
        TNSPlugin_EmbedDescription description{};
        description.fURL = "http://h/a.pdf";
        description.fURLLength = -1;
        description.fMIMEType = "application/pdf";
        description.fMIMETypeLength = -1;
        description.fWidth = 40;
        description.fHeight = 30;
        ASSERT_EQ(TNSPlugin_NewInstance(Registry(), fRoot, 7, &description, out), TOVA_E_OK);
        TBrowserCommand command;
        while (TBrowser_CommandTake(&fBrowser, nullptr, &command)) {
            if (command.fType == TOVA_BROWSER_CMD_PLUGINREQUEST) {
                TBrowserReply reply{};
                reply.fAnswer = 1;
                (void)TBrowser_AnswerPluginRequest(&fBrowser, &command, &reply);
            }
            TBrowserCommand_Tidy(&command);
        }
    };
    struct Case {
        const char* fName;
        uint32_t fPaneFlags;
        int32_t fAnswer;
        std::vector<int32_t> fCodes;
        bool fWindowless;
    } cases[] = {
        {"the host accepts", 0, 0, {TOVA_PDFMES_CREATED}, true},
        {"the host refuses", 0, 1, {TOVA_PDFMES_CREATED}, false},
        {"the pane takes no viewer", 1, 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        gTold = Told{{}, c.fAnswer};
        const uint32_t flags = fRoot->fPage.fFlags;
        fRoot->fPage.fFlags |= c.fPaneFlags;
        tova_pix instance = tova_pix_nil;
        embed(&instance);
        fRoot->fPage.fFlags = flags;
        EXPECT_EQ(gTold.fCodes, c.fCodes);
        EXPECT_EQ((TNSPlugin_ReadInstance(Registry(), instance).fFlags & TOVA_NSPI_WINDOWLESS) != 0, c.fWindowless);
        TNSPlugin_DestroyEmbed(Registry(), fRoot, 7);
    }
}

}  // namespace

namespace {

struct Drawn {
    void* fWindow;
    void* fPort;
    TRect fRect;
    uint32_t fColor;
};
std::vector<Drawn> gFills;
void RecordFill(void* window, void* port, const TRect* rect, uint32_t color)
{
    gFills.push_back(Drawn{window, port, *rect, color});
}

}  // namespace

TEST_F(PDFPluginTest, APaintFillsTheViewGreyUntilThePageIsDrawnAndNeedsAWindow)
{
    ASSERT_TRUE(TPDFPlugin_ClassInit());
    TAWSEmbedInterface table{};
    table.fWords[kAWSEmbed_FillRect] = reinterpret_cast<void*>(RecordFill);
    fBrowser.fAWSEmbed[fWindow->fDisplayDevice] = &table;
    TNSPlugin_Instance instance{};
    instance.fPane = fRoot;
    int32_t embed_window = 0;
    instance.fAWSEmbedWindow = &embed_window;
    TPDFUtil* viewer = TPDFUtil_New(nullptr, nullptr);
    ASSERT_NE(viewer, nullptr);
    NPP_t npp{viewer, &instance};
    viewer->fNPP = &npp;
    int32_t port = 0;
    TAWSEvent paint{};
    paint.fType = TOVA_AWSEVENT_PAINT;
    paint.fUserData = &port;
    paint.fRect = TRect{30, 40, 60, 50};
    gFills.clear();
    EXPECT_EQ(TPDFUtil_Paint(viewer, &port, &paint.fRect), -1);  // no window yet
    EXPECT_TRUE(gFills.empty());

    int32_t platform = 0;
    NPWindow window{&platform, 0, 0, 80, 20, {}, 0};
    ASSERT_EQ(TPDFPlugin_SetWindow(&npp, &window), NPERR_NO_ERROR);
    int32_t width = 0, height = 0;
    TDocJoin_DeviceSize(viewer->fHandle, &width, &height);
    EXPECT_EQ(width, 80);
    EXPECT_EQ(height, 20);
    EXPECT_EQ(TPDFPlugin_HandleEvent(&npp, &paint), 1);
    ASSERT_EQ(gFills.size(), 1u);
    // The view lies at the paint's origin, cut to what the update asks for.
    EXPECT_EQ(gFills[0].fWindow, &platform);
    EXPECT_EQ(gFills[0].fPort, &port);
    EXPECT_EQ(gFills[0].fColor, 0x808080u);
    EXPECT_EQ(gFills[0].fRect.fX, 30);
    EXPECT_EQ(gFills[0].fRect.fY, 40);
    EXPECT_EQ(gFills[0].fRect.fWidth, 60);
    EXPECT_EQ(gFills[0].fRect.fHeight, 20);
    fBrowser.fAWSEmbed[fWindow->fDisplayDevice] = nullptr;
    TPDFUtil_Delete(viewer);
    TPDFPlugin_ClassFin();
}

namespace {
int32_t gWakes = 0;
void Wake(uintptr_t) { gWakes++; }
}  // namespace

TEST_F(PDFPluginTest, TheViewerKeepsItsTimerArmedOnlyWhileWorkIsPending)
{
    ASSERT_TRUE(TPDFPlugin_ClassInit());
    TNSPlugin_Instance instance{};
    TPDFUtil* viewer = TPDFUtil_New(nullptr, nullptr);
    ASSERT_NE(viewer, nullptr);
    NPP_t npp{viewer, &instance};
    viewer->fNPP = &npp;
    viewer->fWakeProc = Wake;
    gWakes = 0;
    TPDFUtil_Schedule(viewer);
    EXPECT_EQ(instance.fTimerProc, TPDFUtil_IdleProc);
    EXPECT_EQ(instance.fTimerInterval, 0);
    EXPECT_EQ(gWakes, 1);
    // Nothing to do: the step ends idle and the timer goes.
    TPDFUtil_IdleProc(&npp);
    EXPECT_EQ(instance.fTimerProc, nullptr);
    // A document still moving through its states keeps it armed at once.
    viewer->fState = TOVA_PDFSTATE_DISPLAY;
    viewer->fPendingPage = 0;
    TPDFUtil_Schedule(viewer);
    TPDFUtil_IdleProc(&npp);
    EXPECT_EQ(instance.fTimerProc, TPDFUtil_IdleProc);
    EXPECT_EQ(instance.fTimerInterval, 0);
    // A whole body that stopped short fails the step: loading ends and the
    // timer goes.
    TScatterContent* store = TScatterContent_New(nullptr, nullptr);
    ASSERT_NE(store, nullptr);
    TScatterContent_SetContentLength(store, 100);
    viewer->fScatterContent = store;
    viewer->fState = TOVA_PDFSTATE_WHOLE_CONTENT;
    TPDFUtil_IdleProc(&npp);
    EXPECT_EQ(viewer->fState, TOVA_PDFSTATE_DONE);
    EXPECT_EQ(instance.fTimerProc, nullptr);
    TPDFUtil_Delete(viewer);
    TPDFPlugin_ClassFin();
}
