// The host window and host core of the second line over a headless container.
#include "package/brek2/package/tova_browser_brek2.h"
#include "package/brek2/package/tova_browser_brek2_http.h"
#include "application/win32/hostlayer_FormControls.h"
#include "application/win32/hostlayer_MelodyLib.h"
#include "application/win32/hostlayer_MemoryArea.h"
#include "application/win32/hostlayer_PeerLog.h"
#include "application/win32/sk3atx/services/sk3atx_LabelText.h"
#include "application/win32/net/hostnet_HostCore.h"
#include "application/win32/net/hostnet_Peers.h"
#include "application/win32/operator/hostop_Glue.h"
#include "application/win32/operator/hostop_Links.h"
#include "application/win32/sk3atx/services/sk3atx_HostWndServices.h"
#include "application/win32/sk3atx/services/sk3atx_LabelText.h"
#include "application/win32/sk3atx/services/sk3atx_SSLLog.h"
#include "application/win32/sk3atx/services/sk3atx_URLText.h"
#include "application/win32/sk3atx/sk3atx_HostNavigation_standin.h"
#include "application/win32/sk3atx/sk3atx_KernelHostWnd.h"
#include "platform/gfx/bitmap_handles.h"
#include "platform/gfx/gfx.h"
#include "kernel/application/win32/sk3atx/startup/sk3atx_HostAnswer.h"
#include "common/kernel_exports.h"
#include "generation.h"
#include "kernel/generation.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_pmaker_html.h"
#include "kernel/application/win32/sk3atx/startup/sk3atx_HostWindow.h"
#include "kernel/application/win32/sk3atx/startup/sk3atx_Peer.h"
#include "kernel/generation.h"
#include "kernel/generations/brek08-2nd/memory/tova_memory.h"
#include "generations/brek05-1st/memory/tova_memory_lean.h"
#include "kernel/generation.h"
#include "package/brek2/package/tova_custom_i18nguess_brek.h"
#include "tova/libcodec/tova_decoder.h"
#include "kernel/tova/libtova/testing/tova_testing.h"
#include "generations/brek05-1st/ssl/ssl_library.h"
#include "generations/brek05-1st/ssl_build.h"
#include "platform/com/bstr.h"
#include "platform/sys/files.h"
#include "platform/loop/loop.h"
#include "platform/loop/keys.h"
#include "platform/loop/window.h"
#include "platform/ui/ui.h"
#include "tova/libwww/browser/tova_browser_services.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libwww/browser/tova_browser_api.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_standin.h"
#include "sk3atx_test_container.h"
#include "tova/libssl/cert/tests/cert_fixtures.h"
#include "tova/libssl/cert/tova_cert.h"
#include "platform/com/ansi.h"
#include "sound/melodyhost/tests/fake_melody_library.h"

#include <gtest/gtest.h>

#include "package/brek2/package/nppdf/tova_pdfutil_standin.h"

#include <sys/socket.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

SK3ATX_KERNEL_EXPORTS(SK3ATX_KERNEL_EXPORT_DECLARATION)

using namespace tova2;

namespace {

std::vector<std::pair<int, std::vector<int32_t>>> gCalls;

// The log texts and anchor events in the order the container got them.
std::vector<std::string> gLogTexts;

std::vector<std::pair<int32_t, std::string>> gAnchorEvents;
int32_t OnAnchorEvent(TCallbackUser, int32_t type, const char* text)
{
    gAnchorEvents.emplace_back(type, text);
    gLogTexts.push_back("anchor " + std::to_string(type) + " " + text);
    return 0;
}

int32_t OnDispStateChanged(TCallbackUser)
{
    gCalls.push_back({37, {}});
    return 0;
}

std::vector<std::pair<std::string, std::string>> gAddedLog;
int32_t OnAddLog(TCallbackUser, const char* url, const char* log)
{
    gAddedLog.emplace_back(url, log);
    gLogTexts.push_back(std::string(url) + "|" + log);
    return 0;
}

int32_t OnVibrate(TCallbackUser, int32_t on)
{
    gCalls.push_back({23, {on}});
    return 0;
}
int32_t OnFeedbackKey(TCallbackUser, int32_t key, int32_t pressed)
{
    gCalls.push_back({44, {key, pressed}});
    return 0;
}
int32_t OnKeyIndicators(TCallbackUser)
{
    gCalls.push_back({5, {}});
    return 0;
}
int32_t gAnswer = 0;
std::vector<std::string> gBoxTexts;
int32_t OnMessageBox(TCallbackUser user, const char* text, const char* title, int32_t flags)
{
    gBoxTexts.emplace_back(text);
    gCalls.push_back({0, {int32_t(user), int32_t(title[0]), flags}});
    return gAnswer;
}
int32_t OnStyle(TCallbackUser, int32_t style)
{
    gCalls.push_back({24, {style}});
    return 0;
}
int32_t OnCaptureFinished(TCallbackUser, int32_t status, int32_t task)
{
    gCalls.push_back({16, {status, task}});
    return 0;
}
int32_t OnFocusedControl(TCallbackUser, int32_t window)
{
    gCalls.push_back({22, {window}});
    return 0;
}
bool gEndOnError = false;
int32_t OnBrowserError(TCallbackUser, int32_t type, int32_t id, const char*)
{
    gCalls.push_back({10, {type, id}});
    if (gEndOnError)
        EndBrowser();
    return 0;
}
int32_t OnProgressState(TCallbackUser, int32_t state)
{
    gCalls.push_back({9, {state}});
    return 0;
}
std::string gInputText;
int32_t OnStartInput(TCallbackUser, const char* text, int32_t length, int32_t max_length, int32_t flags)
{
    gInputText = text;
    gCalls.push_back({27, {length, max_length, flags}});
    return 0;
}
std::vector<std::string> gDownloadEnds;
int32_t OnDownloadEnd(TCallbackUser, const char* name, int32_t state)
{
    gDownloadEnds.push_back(std::string(name) + " " + std::to_string(state));
    return 0;
}
std::vector<std::string> gCurrentURLs;
int32_t OnCurrentURL(TCallbackUser, const char* url)
{
    gCurrentURLs.emplace_back(url);
    return 0;
}
int32_t OnOverloadEnd(TCallbackUser, int32_t state)
{
    gCalls.push_back({14, {state}});
    return 0;
}
int32_t OnAddNewWindow(TCallbackUser, int32_t, const char*, const char*)
{
    gCalls.push_back({29, {}});
    return 0;
}
// What the PDF slots answer: a text (none: no text) and the result.
struct TPDFSlotAnswer {
    const char16_t* fText = nullptr;
    int32_t fResult = 0;
};
TPDFSlotAnswer gPassword, gTemporaryPath, gPDFPath;
std::string gDDFPath;
int32_t Answer(const TPDFSlotAnswer& answer, TAbiBstr* out)
{
    *out = answer.fText ? plat::BstrAlloc(answer.fText) : nullptr;
    return answer.fResult;
}
int32_t OnPDFPassword(TCallbackUser, TAbiBstr* out) { return Answer(gPassword, out); }
int32_t OnTemporaryPath(TCallbackUser, TAbiBstr* out) { return Answer(gTemporaryPath, out); }
int32_t OnLoadLocalDDF(TCallbackUser, const char* ddf, TAbiBstr* out)
{
    gDDFPath = ddf;
    return Answer(gPDFPath, out);
}


class KernelHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TCallbackProcs procs{};
        procs.NXHTMLExt_NotifyVibrateMode = OnVibrate;
        procs.NXHTMLExt_NotifyFeedbackKeyEvent = OnFeedbackKey;
        procs.NotifyKeyIndicatorUpdate = OnKeyIndicators;
        procs.NXHTMLExt_NotifyAddNewWindow = OnAddNewWindow;  // a later generation's: ignored
        procs.PDF_NotifyPDFPassword = OnPDFPassword;
        procs.PDF_NotifyGetTemporaryPath = OnTemporaryPath;
        procs.PDF_NotifyLoadLocalDDF = OnLoadLocalDDF;
        gPassword = gTemporaryPath = gPDFPath = TPDFSlotAnswer{};
        procs.NotifyShowMessageBox = OnMessageBox;
        procs.NXHTMLExt_NotifyNxStyleState = OnStyle;
        procs.NotifyCaptureFinished = OnCaptureFinished;
        procs.NXHTMLExt_NotifyCurrentFocusedControl = OnFocusedControl;
        procs.NotifyBrowserError = OnBrowserError;
        procs.NotifyContentsProgressState = OnProgressState;
        procs.NotifyCurrentURL = OnCurrentURL;
        gCurrentURLs.clear();
        procs.NXHTMLExt_NotifyStartFlashInputText = OnStartInput;
        procs.NXHTMLExt_NotifyAddLog = OnAddLog;
        procs.PDF_NotifyDispStateChanged = OnDispStateChanged;
        procs.NXHTMLExt_NotifyAnchorEvent = OnAnchorEvent;
        procs.NotifyAdjustCommOverloadEnd = OnOverloadEnd;
        procs.NotifyFileDownloadEnd = OnDownloadEnd;
        gAnchorEvents.clear();
        gDownloadEnds.clear();
        gBoxTexts.clear();
        SetCallbackProcs(&procs, 5);
        gAddedLog.clear();
        gLogTexts.clear();
        gCalls.clear();
        brek082::tova_memory_set_test_hooks(TovaAllocationShouldFail, false);
    }
    void TearDown() override
    {
        EndBrowser();
        // The host core keeps its PDF mode over a restart; in mode 1 every
        // load is refused, so a test that leaves it set would refuse the next
        // test's loads.
        (void)PDF_SetPDFMode(0);
        HostWnd_SetTimerRefusal(1, 0);
        TovaFailAllocationAt(0);
        brek082::tova_memory_set_test_hooks(nullptr, false);
    }
    // Starts and lets the main loop run until it sleeps.
    void Start()
    {
        ASSERT_EQ(StartBrowser(TAbiWindow(TestContainer())), 0);
        (void)plat::LoopRunUntilIdle(200);
        gCalls.clear();
    }
    static bool NothingLeft()
    {
        CKernelHostCore* core = KernelHostWnd()->Core();
        return plat::WindowChildren(TestContainer()).empty() && !HostMemory_Started() && !core->Running() &&
               TCPPeer_ListenerWindow() == 0 && !core->Browser()->fTreeReady && !core->Browser()->fNewHandlerSet &&
               !BackgroundThread_Running();
    }
};

TEST_F(KernelHostTest, StartEndAndStartAgain)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(StartBrowser(TAbiWindow(TestContainer())), 0);
        EXPECT_EQ(gCalls, (decltype(gCalls){{23, {0}}}));
        ASSERT_NE(KernelHostWnd()->MainView(), nullptr);
        EXPECT_TRUE(HostWnd_Exists(KernelHostWnd()->MainView()->fPane));
        EXPECT_EQ(StartBrowser(TAbiWindow(TestContainer())), SK3ATX_ERROR_BROWSER_BOOT_FAILED) << "started already";
        (void)plat::LoopRunUntilIdle(200);
        EndBrowser();
        EXPECT_TRUE(NothingLeft());
        gCalls.clear();
    }
}

// The colour mode the host set before the start picks the display's header
// and the browser's native pixel-map types; the start hands the browser the
// host's character fallback.
// What a build does otherwise in modules that link no generation record comes
// up with the start: the BREK05-1st build's memory manager runs the browser,
// its JPEG glue and its guess weights are in force; the master's come back.
TEST_F(KernelHostTest, TheStartTakesTheBuildsOwnManagerAndRules)
{
    TKernelGeneration older = gKernel_Generation;
    older.fMemoryManager = &gBrek051_Memory;
    older.fGuessCommaStop = true;
    older.fJPEGHeaderProbe = true;
    older.fJPEGScaleRoundUp = true;
    // A frame header of 642 x 480 that only a marker scan takes (its scan header is short).
    const uint8_t fake[] = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x01, 0xE0, 0x02, 0x82,
                            0x01, 0x01, 0x11, 0x00, 0xFF, 0xDA, 0x00, 0x02};
    TImageDecoderClass jpeg{};
    IJGJPEGDecoder_Initialize(&jpeg);
    const struct {
        const TKernelGeneration* fRecord;
        const TKernelMemoryManager* fManager;
        int32_t fCommaGuess;  // a comma and a half-width kana, weak answers refused
        int32_t fProbe;       // the fake header's size probe
    } rows[] = {{&older, &gBrek051_Memory, 1, 3}, {&gKernel_Generation, nullptr, -2, 1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.fRecord->fName ? r.fRecord->fName : "older");
        TKernelGenerationStandIn standIn(*r.fRecord);
        Start();
        EXPECT_EQ(tova_std_memory_manager(), r.fManager);
        EXPECT_TRUE(KernelHostWnd()->Core()->Running());
        EXPECT_EQ(TBrek2CharSet_Guess(1, "\x81\x41\xA1x", 4, tova_false, nullptr), r.fCommaGuess);
        int32_t w = 0, h = 0;
        EXPECT_EQ(ImageDecoder_GetSize(&jpeg, fake, int32_t(sizeof fake), int32_t(sizeof fake), 81, 60, &w, &h),
                  r.fProbe);
        EndBrowser();
        EXPECT_TRUE(NothingLeft());
    }
}

TEST_F(KernelHostTest, TheStartTakesTheDisplayFormatOfTheColourMode)
{
    struct Case {
        int32_t mode, depth, bits;
        int32_t native1, native2;  // the types of kinds 1 and 2 after the start
    };
    CKernelHostCore* core = KernelHostWnd()->Core();
    const int32_t untouched = [&] {
        Start();
        const int32_t type = core->Browser()->fDepotClass.fImageSettings.fNativeType[3];
        EndBrowser();
        return type;
    }();
    const int32_t saved = core->fPrefs.fColorMode;
    for (const Case& c : {Case{4, 16, 16, 4, 8}, Case{6, 15, 16, 10, 8}, Case{5, 32, 32, 1, 2}, Case{3, 8, 0, 1, 2}}) {
        SCOPED_TRACE(c.mode);
        core->fPrefs.fColorMode = c.mode;
        Start();
        const TDisplayDepth* display = KernelHostWnd()->DisplayHeader();
        EXPECT_EQ(display->fDepth, c.depth);
        if (c.bits) {
            ASSERT_NE(display->fHeader, nullptr);
            EXPECT_EQ(display->fHeader->fBitCount, c.bits);
        } else {
            EXPECT_EQ(display->fHeader, nullptr) << "no header for a paletted depth";
        }
        const TWWWImageSettings& images = core->Browser()->fDepotClass.fImageSettings;
        EXPECT_EQ(images.fNativeType[1], c.native1);
        EXPECT_EQ(images.fNativeType[2], c.native2) << "at depth 15 kind 2 keeps the depot's default";
        EXPECT_EQ(images.fNativeType[3], untouched);
        EXPECT_EQ(core->Browser()->fCharacterFallback, &CharacterFallback);
        EndBrowser();
        EXPECT_EQ(KernelHostWnd()->DisplayHeader()->fHeader, nullptr) << "the end frees the header";
    }
    core->fPrefs.fColorMode = saved;
}

// The command handler's deletion of a browser window takes its holder, the
// main view's too.
TEST_F(KernelHostTest, TheOperatorLayerComesUpWithTheBrowser)
{
    Start();
    TBrowser* browser = KernelHostWnd()->Core()->Browser();
    EXPECT_EQ(browser->fHTTP.fStreamHook, &OperatorHostCore_HTTPLogHook);
    EXPECT_EQ(TBrowser_ContentSizeLimit(browser, 29), 2097152);
    EXPECT_TRUE(OperatorPackage_Ready(browser));
    EXPECT_TRUE(BackgroundThread_Running());
    EndBrowser();
    EXPECT_FALSE(OperatorPackage_Ready(browser));
    EXPECT_FALSE(BackgroundThread_Running());
}

// The start attaches the operator package to the browser it makes, with
// video-call links, and the end takes it off before the browser goes.
TEST_F(KernelHostTest, TheOperatorPackageIsAttachedToTheBrowser)
{
    Start();
    TBrowser* browser = KernelHostWnd()->Core()->Browser();
    ASSERT_NE(browser->fBrek2, nullptr);
    EXPECT_TRUE(browser->fBrek2->fAllowVideoLinks);
    EXPECT_EQ(browser->fSSL.fHandleStateProc, &TBrowser_BREK2_SSLStep);
    EXPECT_EQ(TBrowser_ContentSizeLimit(browser, 7), 102400);
    EndBrowser();
    EXPECT_EQ(browser->fBrek2, nullptr);
}

// The start hands the build's generation rules to its browser, layout and
// page maker: none for the newest handsets, the scriptless ones for the
// BREK05-1st handsets.
TEST_F(KernelHostTest, TheStartGivesTheBrowserItsGenerationRules)
{
    TKernelGeneration older = gKernel_Generation;
    older.fBrowserCoreRules = TOVA_BROWSER_RULE_NO_SCRIPTS | TOVA_BROWSER_RULE_STYLE_BASE_PANE;
    older.fEditorRules = TOVA_EDITOR_RULE_REQUEST_BITS;
    older.fPageMakerFlags = TOVA_PAGEMAKER_CLASS_NO_SCRIPTS;
    {
        TKernelGenerationStandIn standIn(older);
        Start();
        TBrowser* browser = KernelHostWnd()->Core()->Browser();
        EXPECT_EQ(browser->fRules, older.fBrowserCoreRules);
        EXPECT_EQ(browser->fEditorRules, older.fEditorRules);
        EXPECT_TRUE(browser->fDepotClass.fStyleBaseFromPane);
        EXPECT_TRUE(TBrowser_HTMLPageMakerClass()->fFlags & TOVA_PAGEMAKER_CLASS_NO_SCRIPTS);
        EndBrowser();
    }
    Start();
    TBrowser* browser = KernelHostWnd()->Core()->Browser();
    EXPECT_EQ(browser->fRules, 0u);
    EXPECT_EQ(browser->fEditorRules, 0u);
    EXPECT_FALSE(browser->fDepotClass.fStyleBaseFromPane);
    EXPECT_FALSE(TBrowser_HTMLPageMakerClass()->fFlags & TOVA_PAGEMAKER_CLASS_NO_SCRIPTS);
    EndBrowser();
}

// The start hands the build's depot and package rules to the browser it
// makes: the newest handsets' by default, the older ones' by their record.
TEST_F(KernelHostTest, TheStartTakesTheBuildsDepotAndPackageRules)
{
    for (const bool older : {false, true}) {
        TKernelGeneration record = gKernel_Generation;
        record.fPageDepotOlder = older;
        record.fOperatorPackageOlder = older;
        const TKernelGenerationStandIn stand_in(record);
        Start();
        TBrowser* browser = KernelHostWnd()->Core()->Browser();
        ASSERT_NE(browser->fBrek2, nullptr);
        EXPECT_EQ(browser->fDepotClass.fOlderRules != 0, older);
        EXPECT_EQ(browser->fBrek2->fOlderRules != 0, older);
        EndBrowser();
    }
}

// The start imports the built-in roots found in the system's trust store
// into the browser's SSL class.
TEST_F(KernelHostTest, TheStartImportsTheBuiltInRoots)
{
    Start();
    TBrowser* browser = KernelHostWnd()->Core()->Browser();
    ASSERT_EQ(TBrowser_SSLClass(browser), &browser->fSSL);
    EXPECT_GE(browser->fSSL.fRomStore.fCurrentItems, 1) << "one of the seven at least is in the trust store";
    EndBrowser();
}

TEST_F(KernelHostTest, TheStartGivesTheBrowsersSSLLibraryTheBuildsOwnWays)
{
    for (bool older : {false, true}) {
        TKernelGeneration record = gKernel_Generation;
        record.fSSLBuild = older ? &gBrek051SSLBuild : nullptr;
        TKernelGenerationStandIn stand_in(record);
        Start();
        TBrowser* browser = KernelHostWnd()->Core()->Browser();
        EXPECT_EQ(browser->fSSL.fOwnCacheProcs != nullptr, older);
        EXPECT_EQ(browser->fSSL.fTimeoutAfterLimit != 0, older);
        if (older) {
            const tova2::brek051::TCertTreeDB* db = tova2::brek051::SSL_Brek051CertDB(&browser->fSSL);
            ASSERT_NE(db, nullptr);
            EXPECT_GE(db->fCategories[0].fCount, 1) << "the built-in roots went into the build's database";
        }
        EndBrowser();
        EXPECT_TRUE(NothingLeft());
    }
}

TEST_F(KernelHostTest, SSLLogLinesReachTheContainersLog)
{
    EXPECT_EQ(::StartSSLLogMode(1), 1);
    Start();  // the start switches the log off
    const TSSLSocketEvent socket{0, 1, "x.jp", 0, 443};
    HostSSLLog_Socket(&socket);
    EXPECT_TRUE(gAddedLog.empty());
    EXPECT_EQ(::StartSSLLogMode(1), 1);
    HostSSLLog_Socket(&socket);
    ASSERT_EQ(gAddedLog.size(), 1u);
    EXPECT_EQ(gAddedLog[0].first, "");
    EXPECT_NE(gAddedLog[0].second.find("x.jp"), std::string::npos) << gAddedLog[0].second;
    EndBrowser();
    HostSSLLog_Socket(&socket);
    EXPECT_EQ(gAddedLog.size(), 1u) << "nothing reaches the container after the end";
    (void)::StartSSLLogMode(0);
}

TEST_F(KernelHostTest, TheHostCoreLoadsAndUnloadsTheMelodyLibrary)
{
    gFake = FakeSound{};
    const SoundLibraryQto5API api = FakeApi();
    ASSERT_TRUE(MelodyLib_UseEntry(&api));
    Start();  // its load lets go of the library held before (none is on this machine)
    EXPECT_EQ(gFake.freedPlayers, 1);
    EXPECT_EQ(MelodyLib_Stop(), 0);
    ASSERT_TRUE(MelodyLib_UseEntry(&api));
    EndBrowser();
    EXPECT_EQ(gFake.freedPlayers, 2);
    EXPECT_EQ(MelodyLib_Stop(), 0) << "the end unloads it";
}

TEST_F(KernelHostTest, DeletingTheMainWindowsView)
{
    Start();
    CKernelHostWnd* wnd = KernelHostWnd();
    CBrowserViewHolder* view = wnd->MainView();
    ASSERT_NE(view, nullptr);
    const uint32_t frame = view->fFrame;
    wnd->DeleteViewOf(view->fWindow);
    EXPECT_EQ(wnd->MainView(), nullptr);
    EXPECT_FALSE(HostWnd_Exists(frame));
}

// The main view is as wide as the kernel's window times the zoom: 8, 4 and 2
// times below normal, 3/4, 1/2 and 1/4 above it.
TEST_F(KernelHostTest, MainViewWidthByZoom)
{
    Start();
    CKernelHostCore* core = KernelHostWnd()->Core();
    EXPECT_EQ(core->Browser()->fAWS[1].fInput != nullptr, true) << "the embed interface in slot 1";
    const THTTPChannelHooks& http = core->Browser()->fHTTP;
    EXPECT_EQ(http.fRedirectDialog, 1);
    EXPECT_EQ(http.fAuthDialog, 1);
    EXPECT_NE(http.fPost, nullptr);
    EXPECT_NE(http.fServerCert, nullptr);
    EXPECT_NE(http.fClientCert, nullptr);
    EXPECT_EQ(http.fConnect, nullptr) << "the host asks for no connection confirmation";
    const int32_t widths[HOSTCORE_ZOOM_COUNT] = {1920, 960, 480, 240, 180, 120, 60};
    for (int32_t zoom = 0; zoom < HOSTCORE_ZOOM_COUNT; ++zoom) {
        SCOPED_TRACE(zoom);
        SetZoomRate(zoom);
        CBrowserViewHolder* view = core->NewMainView(nullptr);
        ASSERT_NE(view, nullptr);
        const THostRect r = HostWnd_ClientRect(view->fFrame);
        EXPECT_EQ(r.fRight - r.fLeft, widths[zoom]);
        EXPECT_EQ(r.fBottom - r.fTop, 320);
        if (zoom < HOSTCORE_ZOOM_NORMAL) {
            EXPECT_EQ(core->fHScrollStep, (widths[zoom] / 240 - 1) * 24) << "(numerator - 1) tenths of the width";
            EXPECT_EQ(core->fHScrollSteps, 10);
        }
        const uint32_t frame = view->fFrame;
        core->DeleteView(view);
        EXPECT_FALSE(HostWnd_Exists(frame));
    }
    SetZoomRate(HOSTCORE_ZOOM_NORMAL);
}

// A start that fails at any step takes down what it built: no window, no
// heap, no running core (so that later settings are not applied to half a
// browser), and the next start succeeds.
TEST_F(KernelHostTest, AFailedStartLeavesNothingBehind)
{
    HostWnd_SetTimerRefusal(HOSTWND_ENGINE_TIMER_FIRST, HOSTWND_ENGINE_TIMER_FIRST + HOSTWND_ENGINE_TIMERS - 1);
    EXPECT_EQ(StartBrowser(TAbiWindow(TestContainer())), SK3ATX_ERROR_BROWSER_BOOT_FAILED);
    EXPECT_TRUE(NothingLeft());
    CKernelHostCore* core = KernelHostWnd()->Core();
    const int32_t visits[] = {5, 100};
    EXPECT_EQ(core->SetPrefInteger(&core->fPrefs.fMaxVisits, &visits[0]), 0) << "no half-built browser to apply to";
    EXPECT_EQ(core->SetPrefInteger(&core->fPrefs.fMaxVisits, &visits[1]), 0);
    HostWnd_SetTimerRefusal(1, 0);

    int failures = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        TovaFailAllocationAt(n);
        const int32_t result = StartBrowser(TAbiWindow(TestContainer()));
        if (!TovaAllocationFailureDelivered()) {
            EXPECT_EQ(result, 0);
            break;
        }
        // A placeholder image that cannot be made does not fail the start.
        if (result != 0)
            ++failures;
        EXPECT_TRUE(result == 0 || result == SK3ATX_ERROR_BROWSER_BOOT_FAILED ||
                    result == SK3ATX_ERROR_DLL_KERNEL_NOT_FOUND)
            << result;
        EndBrowser();  // after a failure the control does not call it; it must not matter
        EXPECT_TRUE(NothingLeft());
    }
    EXPECT_GE(failures, 3);
}

// Ids 100 to 109 while free, the lowest first; the eleventh is refused. A
// fired timer is free before its procedure runs; a changed key indicator is
// reported after it.
TEST_F(KernelHostTest, EngineTimers)
{
    Start();
    CKernelHostWnd* wnd = KernelHostWnd();
    static int fired;
    fired = 0;
    const TBrowserTimerProc proc = [](void*) { ++fired; };
    for (int32_t i = 0; i < HOSTWND_ENGINE_TIMERS; ++i)
        EXPECT_EQ(wnd->SetEngineTimer(1000, proc, nullptr), int32_t(HOSTWND_ENGINE_TIMER_FIRST) + i);
    EXPECT_EQ(wnd->SetEngineTimer(1000, proc, nullptr), 0);
    for (const int32_t outside : {99, 110}) {
        EXPECT_EQ(wnd->KillEngineTimer(outside), 1);
        (void)HostWnd_Send(wnd->Window(), plat::msg::Timer, uintptr_t(outside), 0);
    }
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(wnd->SetEngineTimer(1000, proc, nullptr), 0) << "ids outside the table free nothing";
    for (const int32_t id : {105, 100, 109}) {
        EXPECT_EQ(wnd->KillEngineTimer(id), 1);
        EXPECT_EQ(wnd->SetEngineTimer(1000, proc, nullptr), id) << "the freed entry again";
    }

    wnd->SetKeyIndicator(HOSTWND_KEY_ENTER, 1);
    wnd->SetKeyIndicator(HOSTWND_KEY_UP, 2);
    wnd->SetKeyIndicator(-1, 1);
    wnd->SetKeyIndicator(7, 1);
    (void)HostWnd_Send(wnd->Window(), plat::msg::Timer, 103, 0);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(gCalls, (decltype(gCalls){{5, {}}}));
    EXPECT_EQ(wnd->SetEngineTimer(1000, proc, nullptr), 103) << "free after it fired";
    (void)HostWnd_Send(wnd->Window(), plat::msg::Timer, 103, 0);
    EXPECT_EQ(gCalls.size(), 1u) << "reported once";
    int32_t up = -1, down = -1, left = -1, right = -1, enter = -1;
    GetKeyIndicatorState(&up, &down, &left, &right, &enter);
    EXPECT_EQ(enter, 1);
    EXPECT_EQ(up, 2);
    EXPECT_EQ(down, 0);
}

// N on-phases, each followed by an off-phase; a count of 0 gives one too.
TEST_F(KernelHostTest, VibratePattern)
{
    Start();
    CKernelHostWnd* wnd = KernelHostWnd();
    for (const auto& [count, ticks, expected] :
         {std::tuple{1, 2, std::vector<int32_t>{1, 0}}, std::tuple{0, 2, std::vector<int32_t>{1, 0}},
          std::tuple{2, 4, std::vector<int32_t>{1, 0, 1, 0}}}) {
        SCOPED_TRACE(count);
        gCalls.clear();
        wnd->StartVibrate(100, 200, count);
        for (int i = 0; i < ticks + 1; ++i)
            (void)HostWnd_Send(wnd->Window(), plat::msg::Timer, HOSTWND_TIMER_VIBRATE, 0);
        std::vector<int32_t> seen;
        for (const auto& call : gCalls)
            seen.push_back(call.second[0]);
        EXPECT_EQ(seen, expected);
    }
    gCalls.clear();
    wnd->StopVibrate();
    EXPECT_EQ(gCalls, (decltype(gCalls){{23, {0}}}));
}

TEST_F(KernelHostTest, ThePlayersHostServicesAreTheHostWindows)
{
    Start();
    CKernelHostWnd* wnd = KernelHostWnd();
    wnd->fTerminal.fUseTerminalInfo = 1;
    wnd->fTerminal.fBatteryLevel = 3;
    wnd->fTerminal.fSignalMax = 5;
    EXPECT_EQ(PlayerHost_BatteryLevel(), 3);
    EXPECT_EQ(PlayerHost_SignalMax(), 5);
    gCalls.clear();
    (void)PlayerHost_StartVibration(100, 200, 1);
    EXPECT_EQ(gCalls, (decltype(gCalls){{23, {1}}}));
    gCalls.clear();
    (void)PlayerHost_StopVibration();
    EXPECT_EQ(gCalls, (decltype(gCalls){{23, {0}}}));
    EndBrowser();
    EXPECT_EQ(PlayerHost_BatteryLevel(), -1) << "no host after the end";
}

// The handset clock set through the exports runs from the set time, and the
// kernel's date peer and the player's clock read it while it runs and
// terminal information is on; otherwise they read the desktop's clock.
TEST_F(KernelHostTest, TheHandsetClockDatesTheKernel)
{
    Start();
    CKernelHostWnd* wnd = KernelHostWnd();
    const auto date = [] {
        int32_t v[7] = {};
        (void)tovaGetCurrentDatePeer(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
        return std::vector<int32_t>(v, v + 5);
    };
    const std::vector<int32_t> desktop = date();
    EXPECT_EQ(SetTermTimeSetup(0), 0);
    EXPECT_EQ(SetTermTimeSecond(0), 0) << "no clock without the set-time flag";
    EXPECT_EQ(date()[0], desktop[0]);
    SetTermTimeSetup(1);
    SetTermTimeYear(2001);
    SetTermTimeMonth(2);
    SetTermTimeDay(3);
    SetTermTimeHour(12);
    SetTermTimeMinute(30);
    EXPECT_NE(SetTermTimeSecond(0), 0);
    EXPECT_EQ(date(), (std::vector<int32_t>{2001, 1, 3, 12, 30})) << "months from 0 in the peer";
    int16_t hour = 0, minute = 0, second = 0;
    (void)PlayerHost_Time(&hour, &minute, &second);
    EXPECT_EQ(std::make_pair(hour, minute), std::make_pair(int16_t(12), int16_t(30)));
    SetUseTerminalInfo(0);
    EXPECT_EQ(date()[0], desktop[0]) << "terminal information off";
    SetUseTerminalInfo(1);
    EndBrowser();
    EXPECT_EQ(date()[0], desktop[0]) << "no handset clock after the end";
    SetTermTimeSetup(0);
    EXPECT_EQ(SetTermTimeSecond(0), 0);
    EXPECT_EQ(wnd->fTerminal.fTimerId, kTerminalClock_NoTimer) << "the restart stopped the clock";
}

// The clearing exports empty the running browser's cookie store and both
// caches; before a start they touch nothing.
TEST_F(KernelHostTest, ClearCookieAndClearCache)
{
    ClearCookie();
    ClearCache();
    Start();
    TBrowser* browser = KernelHostWnd()->Core()->Browser();
    ASSERT_EQ(TBrowser_LoadCookieEntries(browser, "a=1", 3), 0);
    browser->fPrefTargets.fStreams.fL1Entries = 2;
    browser->fPrefTargets.fStreams.fL2Entries = 3;
    ClearCookie();
    int32_t length = -1;
    EXPECT_EQ(TBrowser_SaveCookieEntries(browser, &length), tova_vhandle_nil);
    EXPECT_EQ(browser->fPrefTargets.fStreams.fL1Entries, 2) << "the cookies alone";
    ClearCache();
    EXPECT_EQ(browser->fPrefTargets.fStreams.fL1Entries, 0);
    EXPECT_EQ(browser->fPrefTargets.fStreams.fL2Entries, 0);
}

// The phone-wait export stores the mode and rebuilds the player's key list
// from it once the player is registered (the table's export has no result).
TEST_F(KernelHostTest, SetFlashPhoneWaitModeRebuildsThePlayersKeys)
{
    Start();
    SetFlashPhoneWaitMode(1);
    EXPECT_EQ(KernelHostWnd()->IsPhoneWaitMode(), 1);
    EXPECT_EQ(RebuildPhoneWaitSoundSettings(), PlayerHost_Services() ? 1 : 0);
    const TPlayerRegistration* player = PlayerHost_Register(nullptr);
    SetFlashPhoneWaitMode(0);
    const int32_t all = player->fKeyCount;
    EXPECT_GT(all, 1);
    SetFlashPhoneWaitMode(1);
    EXPECT_EQ(player->fKeyCount, 1);
    SetFlashPhoneWaitMode(0);
    EXPECT_EQ(player->fKeyCount, all);
    SetBrowserDataSaveDirectory("/home/u/data");
    EXPECT_STREQ(KernelHostWnd()->Core()->DataSaveDirectory(), "/home/u/data");
}

// The page source export answers the finished text of the main window's
// root pane, and 22 while there is none; the key listener hands the main
// window handset keys and characters.
TEST_F(KernelHostTest, ThePageSourceAndTheKeyListener)
{
    TAbiVariant text{};
    EXPECT_EQ(GetContentSourceText(&text), SK3ATX_ERROR_PANE_SRC_NOT_AVAILABLE) << "not started";
    Start();
    EXPECT_EQ(GetContentSourceText(&text), SK3ATX_ERROR_PANE_SRC_NOT_AVAILABLE) << "no content";
    TBrowserPane* root = KernelHostWnd()->MainView()->fWindow->fRootPane;
    TContent* shown = TBrowserContent_NewForURL(nullptr, tova_handle_nil, 0, 0);
    ASSERT_NE(shown, nullptr);
    const char source[] = "<p>\x82\xA0";
    ASSERT_TRUE(TContent_WriteText(shown, source, 5));
    TContent_StoreContentType(shown, TOVA_MIME_TEXT_PLAIN, tova_true);  // a text type
    TContentSpec_ChangeFlag(shown->fSpec, TOVA_SPEC_DONE, tova_true);
    root->fContent = shown;
    ASSERT_EQ(GetContentSourceText(&text), 0);
    ASSERT_EQ(text.fVt, TABI_VT_BSTR);
    EXPECT_EQ(std::u16string(text.fBstr), u"<p>\u3042") << "the code page's text";
    plat::BstrFree(text.fBstr);
    TContent* empty = TBrowserContent_NewForURL(nullptr, tova_handle_nil, 0, 0);
    ASSERT_NE(empty, nullptr);
    ASSERT_TRUE(TContent_WriteText(empty, "", 0));
    TContent_StoreContentType(empty, TOVA_MIME_TEXT_PLAIN, tova_true);
    TContentSpec_ChangeFlag(empty->fSpec, TOVA_SPEC_DONE, tova_true);
    root->fContent = empty;
    ASSERT_EQ(GetContentSourceText(&text), 0) << "an empty page is a source too";
    EXPECT_EQ(std::u16string(text.fBstr), u"");
    plat::BstrFree(text.fBstr);

    CHostKeyListener* keys = KernelHostWnd()->Core()->KeyListener();
    const int32_t before = root->fPageLayout.fKeys;
    keys->OnKeyPress(5);
    EXPECT_EQ(root->fPageLayout.fLastKey.fKey, 0x10005);
    EXPECT_EQ(root->fPageLayout.fLastKey.fChar, 0xFFFF);
    keys->OnKeyRelease(5);
    EXPECT_EQ(root->fPageLayout.fLastKey.fKind, TAWS_EVENT_KEY_RELEASE);
    keys->OnCharacter('a');
    EXPECT_EQ(root->fPageLayout.fLastKey.fKey, 0x10000);
    EXPECT_EQ(root->fPageLayout.fLastKey.fChar, 'a');
    EXPECT_EQ(root->fPageLayout.fKeys, before + 3);
    root->fContent = nullptr;
    TContent_Release(empty);
    TContent_Release(shown);
}

// The hosts-file exports reach the option and path the DNS peer reads.
TEST_F(KernelHostTest, TheHostsFileExportsReachTheResolver)
{
    EXPECT_EQ(SetUseHostsFile(5), 5);
    EXPECT_TRUE(KernelHostCore_UseHostsFile());
    SetHostsFilePath("&System&/drivers/etc/hosts");
    EXPECT_STREQ(KernelHostCore_HostsFilePath(), "&System&/drivers/etc/hosts");
    EXPECT_EQ(SetUseHostsFile(0), 0);
    EXPECT_FALSE(KernelHostCore_UseHostsFile());
}

TEST_F(KernelHostTest, APDFNoticeReachesTheContainer)
{
    Start();
    const TPDFNotice changed{18, 0, 0};
    gCalls.clear();
    (void)PDFHost_OnNotice(nullptr, &changed);
    EXPECT_EQ(gCalls, (decltype(gCalls){{37, {}}}));
    EndBrowser();
    gCalls.clear();
    (void)PDFHost_OnNotice(nullptr, &changed);
    EXPECT_TRUE(gCalls.empty()) << "no host after the end";
}

// The PDF viewer's questions reach slots 40, 42 and 43 and their answers
// come back as the code page's text; the start keeps the temporary folder
// for the host's pages; the splash timer runs the viewer's own procedure.
TEST_F(KernelHostTest, ThePDFViewersSlotsAndSplashTimer)
{
    gTemporaryPath = {u"C:\\Temp\\nx", 0};
    Start();
    char text[64] = "";
    EXPECT_TRUE(KernelHostCore_TemporaryPath(text, sizeof text));
    EXPECT_STREQ(text, "C:\\Temp\\nx");
    const TPDFHostSide* pdf = PDFHost_Side();
    ASSERT_NE(pdf, nullptr);
    gTemporaryPath = {};
    EXPECT_FALSE(pdf->fTemporaryPath(pdf->fUser, text, sizeof text)) << "asked again: none now";
    struct PasswordCase {
        TPDFSlotAnswer answer;
        int32_t result;
        const char* text;
    };
    for (const PasswordCase& c : {PasswordCase{{u"s3cret", 0}, 0, "s3cret"}, PasswordCase{{nullptr, 0}, 0, ""},
                                  PasswordCase{{u"s3cret", 1}, 1, "unchanged"}, PasswordCase{{u"0123456789", 0}, 1, "unchanged"}}) {
        SCOPED_TRACE(c.result);
        gPassword = c.answer;
        std::strcpy(text, "unchanged");
        EXPECT_EQ(pdf->fPassword(pdf->fUser, text, 10), c.result) << "too long for the viewer's room: cancelled";
        EXPECT_STREQ(text, c.text);
    }
    gPDFPath = {u"/data/a.pdf", 7};
    char pdfPath[32] = "/local/b.pdf";
    EXPECT_EQ(pdf->fLoadLocalDDF(pdf->fUser, "/local/b.ddf", pdfPath, sizeof pdfPath), 7);
    EXPECT_EQ(gDDFPath, "/local/b.ddf");
    EXPECT_STREQ(pdfPath, "/data/a.pdf");
    static int fired = 0;
    fired = 0;
    pdf->fSetTimer(pdf->fUser, 5, 0, [] {
        ++fired;
        PDFHost_Side()->fKillTimer(PDFHost_Side()->fUser, 5);
    });
    (void)plat::LoopRunUntilIdle(200);
    EXPECT_EQ(fired, 1);
    (void)plat::LoopRunUntilIdle(50);
    EXPECT_EQ(fired, 1) << "the procedure's kill stopped the timer";
}

// The host layer's pages and links show their boxes and anchor events
// through the host window.
TEST_F(KernelHostTest, TheHostLayersBoxesAndAnchorEvents)
{
    Start();
    gAnswer = 2;
    EXPECT_EQ(KernelHostWnd_MessageBox("q", "RUV", 4), kIDYES);
    EXPECT_EQ(gCalls, (decltype(gCalls){{0, {5, 'R', 4}}}));
    KernelHostWnd_NotifyAnchorEvent(1, "0123");
    EXPECT_EQ(gAnchorEvents, (decltype(gAnchorEvents){{1, "0123"}}));
    EndBrowser();
    gCalls.clear();
    EXPECT_EQ(KernelHostWnd_MessageBox("q", "", 4), kIDOK) << "without a host window: OK";
    EXPECT_TRUE(gCalls.empty());
}

// Keys of the table reach the kernel's window as key-down messages; others
// do nothing.
TEST_F(KernelHostTest, ButtonActions)
{
    Start();
    EXPECT_EQ(SendButtonAction(20), 0);
    EXPECT_TRUE(gCalls.empty());
    const struct {
        int32_t code;
        int32_t key;
    } cases[] = {{0, 0x30},  {1, 0x31},  {2, 0x32},  {3, 0x33},  {4, 0x34},   {5, 0x35},   {6, 0x36},  {7, 0x37},
                 {8, 0x38},  {9, 0x39},  {12, 0x0D}, {13, 0x1B}, {14, 0x26},  {15, 0x28},  {16, 0x25}, {17, 0x27},
                 {10, 0x41}, {11, 0x53}, {18, 0x21}, {19, 0x22}, {523, 0x24}, {524, 0x23}, {261, 0x46}};
    for (const auto& c : cases) {
        gCalls.clear();
        (void)SendButtonAction(c.code);
        EXPECT_EQ(gCalls, (decltype(gCalls){{44, {c.key, 1}}})) << c.code;
    }
}

std::vector<std::pair<uintptr_t, intptr_t>> gControlKeys;

plat::LResult ControlProc(plat::WindowHandle window, plat::MessageId message, plat::WParam wParam, plat::LParam lParam)
{
    if (message == plat::msg::KeyDown)
        gControlKeys.push_back({wParam, lParam});
    return plat::WindowDefaultProcedure(window, message, wParam, lParam);
}

// With a form control focused, the kernel's keys go on to it as plain key
// downs, except those flagged 0x200; the handset's keys go to it alone.
TEST_F(KernelHostTest, KeysOfAFocusedFormControl)
{
    Start();
    CKernelHostWnd* wnd = KernelHostWnd();
    (void)plat::WindowClassAdd("Kernel2TestControl", ControlProc);
    plat::CreateInfo info;
    info.className = "Kernel2TestControl";
    info.parent = wnd->Window();
    info.rect = plat::Rect{0, 0, 80, 20};
    const plat::WindowHandle control = plat::WindowCreate(info);
    ASSERT_NE(control, 0u);
    wnd->OnFormControlFocus(control, nullptr);
    gControlKeys.clear();
    NotifyKeyDown(0x41, 1, 0);
    NotifyKeyDown(0x42, 1, 0x200);
    (void)HostWnd_Send(wnd->Window(), plat::msg::KeyDown, 0x43, intptr_t(0x200) << 16 | 1);
    (void)HostWnd_Send(wnd->Window(), plat::msg::KeyDown, 0x44, intptr_t(0x100) << 16 | 1);
    EXPECT_EQ(gControlKeys, (decltype(gControlKeys){{0x41, 0}, {0x44, 0}}));
    EXPECT_EQ(gCalls, (decltype(gCalls){{44, {0x43, 1}}, {44, {0x44, 1}}})) << "feedback for the window's own keys";
    gControlKeys.clear();
    gCalls.clear();
    (void)SendButtonAction(14);
    EXPECT_EQ(gControlKeys, (decltype(gControlKeys){{0x26, 0}}));
    EXPECT_TRUE(gCalls.empty());
    wnd->OnFormControlBlur();
    (void)SendButtonAction(14);
    EXPECT_EQ(gCalls, (decltype(gCalls){{44, {0x26, 1}}}));
    plat::WindowDestroy(control);
}

// A text field of the main view's pane tells the container and the core
// through the host core's form-control services.
TEST_F(KernelHostTest, AFormControlReachesTheContainerAndTheCore)
{
    Start();
    CKernelHostWnd* wnd = KernelHostWnd();
    CBrowserViewHolder* view = wnd->MainView();
    ASSERT_NE(view, nullptr);
    TBrowserPane corePane{};
    corePane.fWindow = view->fWindow;
    CDisplayPane pane;
    pane.fWindow = view->fPane;
    pane.fCorePane = &corePane;
    TPageInputCreateInfo info{};
    info.fInputType = TOVA_PAGEINPUT_TEXT;
    info.fParent = &pane;
    info.fSize = 10;
    info.fMaxLength = -1;
    info.fInputId = 77;
    info.fInputMode = 2;
    int32_t width = 0, height = 0;
    CPageInputWnd* field = FormControl_CreateInput(&info, &width, &height);
    ASSERT_NE(field, nullptr);
    FormControl_ShowInput(field, 1);
    (void)plat::ui::FocusSet(field->fWindow);
    EXPECT_EQ(gCalls, (decltype(gCalls){{24, {1}}, {22, {int32_t(field->fWindow)}}}));
    gCalls.clear();
    NotifyKeyDown(0x41, 1, 0);  // the host's key reaches the field, which reports it
    EXPECT_EQ(gCalls, (decltype(gCalls){{44, {0x41, 1}}}));
    plat::MessageSend(field->fWindow, plat::msg::KeyDown, plat::vk::Return, 0);
    EXPECT_EQ(view->fWindow->fLastAction.fKind, 4106);
    EXPECT_EQ(view->fWindow->fLastAction.fPane, &corePane);
    EXPECT_EQ(view->fWindow->fLastAction.fInputId, 77);
    gCalls.clear();
    // The field's blur ends its mode and its focus; the kernel's window then
    // tells that it has the focus itself.
    (void)plat::ui::FocusSet(wnd->Window());
    EXPECT_EQ(gCalls, (decltype(gCalls){{44, {-1, 0}}, {24, {-1}}, {22, {0}}, {22, {0}}}));
    FormControl_DestroyInput(field);

    info.fInputMode = 1;  // the first mode's state is 0
    field = FormControl_CreateInput(&info, &width, &height);
    ASSERT_NE(field, nullptr);
    FormControl_ShowInput(field, 1);
    gCalls.clear();
    (void)plat::ui::FocusSet(field->fWindow);
    EXPECT_NE(std::find(gCalls.begin(), gCalls.end(), std::pair<int, std::vector<int32_t>>{24, {0}}), gCalls.end());
    FormControl_DestroyInput(field);
}

// The host's answers of a dialog slot become message-box results; without
// the slot the dialog is cancelled.
TEST_F(KernelHostTest, CallbackWrappers)
{
    CKernelHostWnd* wnd = KernelHostWnd();
    const struct {
        int32_t answer;
        int32_t result;
    } answers[] = {{0, kIDOK}, {1, kIDCANCEL}, {2, kIDYES}, {3, kIDNO}, {4, kIDOK}, {-1, kIDOK}};
    for (const auto& a : answers) {
        gAnswer = a.answer;
        EXPECT_EQ(wnd->NotifyShowMessageBox("m", nullptr, 0x101), a.result) << a.answer;
    }
    EXPECT_EQ(gCalls.front(), (std::pair<int, std::vector<int32_t>>{0, {5, 0, 0x101}})) << "user value, empty title";
    EXPECT_EQ(wnd->NotifyJavaScriptConfirm("c"), kIDCANCEL) << "no slot 1";
    gCalls.clear();
    for (const int32_t mode : {0, 1, 2, 3, 4, 5})
        wnd->NotifyNxStyleState(mode);
    EXPECT_EQ(gCalls, (decltype(gCalls){{24, {-1}}, {24, {0}}, {24, {1}}, {24, {2}}, {24, {3}}, {24, {-1}}}));
}

// Focus and key-up messages reach the control; timer 6 tells of a finished
// snapshot once.
TEST_F(KernelHostTest, WindowMessages)
{
    Start();
    const uint32_t window = KernelHostWnd()->Window();
    (void)HostWnd_Send(window, plat::msg::SetFocus, 0, 0);
    (void)HostWnd_Send(window, plat::msg::KillFocus, 0, 0);
    (void)HostWnd_Send(window, plat::msg::KeyUp, 0x26, 0);
    ASSERT_TRUE(HostWnd_SetTimer(window, HOSTWND_TIMER_CAPTURE_DONE, 0));
    (void)HostWnd_Send(window, plat::msg::Timer, HOSTWND_TIMER_CAPTURE_DONE, 0);
    EXPECT_EQ(gCalls, (decltype(gCalls){{22, {0}}, {44, {-1, 0}}, {44, {0x26, 0}}, {16, {0, 0}}}));
    gCalls.clear();
    (void)plat::LoopRunUntilIdle(50);
    EXPECT_TRUE(gCalls.empty()) << "the timer was killed";
}

TEST(KernelHostCore, MeasureCardText)
{
    const std::string twentyFive(25, 'a');
    const struct {
        std::string text;
        int32_t cells;
    } cases[] = {
        {twentyFive, 25},
        {"ab\r\n", 20},                                   // one whole line
        {"ab\n", 20},
        {"ab\rc", 21},
        {std::string(19, 'a') + "\xF8\xA0", 22},          // a pictogram in the 20th cell: one cell more
        {std::string(19, 'a') + "\x82\xA0", 22},          // a double-byte character alike
        {std::string(19, 'a') + "b", 20},
        {"\x82\x0D", 2},                                  // a CR inside a double-byte character is no break
        {std::string(19, 'a') + "\x82", 20},               // a lead byte with nothing after it is single
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HostCore_MeasureCardText(c.text.c_str()), c.cells) << c.text;
}

// The whole file with a 0 byte after it; an empty file is one 0 byte.
TEST_F(KernelHostTest, ReadWholeFile)
{
    Start();
    const std::string dir = testing::TempDir();
    for (const std::string& content : {std::string(), std::string("card\0body", 9)}) {
        const std::string path = dir + "/k2entry_read.txt";
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
        int32_t size = -1;
        auto* block = static_cast<char*>(HostCore_ReadWholeFile(path.c_str(), &size));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(size, int32_t(content.size()));
        EXPECT_EQ(std::string(block, content.size()), content);
        EXPECT_EQ(block[content.size()], 0);
        tova2::tova_std_memory_free(block);
        std::remove(path.c_str());
    }
    int32_t size = -1;
    EXPECT_EQ(HostCore_ReadWholeFile((dir + "/k2entry_none.txt").c_str(), &size), nullptr);
    EXPECT_EQ(size, -1);
}

// A notice the browser posts reaches the control through the main loop's
// engine timer and the host's command handler; the queue is then empty.
TEST_F(KernelHostTest, APostedNoticeReachesTheControl)
{
    Start();
    CKernelHostWnd* wnd = KernelHostWnd();
    TBrowser* browser = wnd->Core()->Browser();
    ASSERT_TRUE(TBrowser_PostLoadError(browser, 0, 9, nullptr, nullptr, tova_handle_nil, 0));
    EXPECT_EQ(wnd->IsBrowserBusy(), 1);
    EXPECT_TRUE(TBrowserMain_IsWakingUp(wnd->Core()->Main()));
    (void)plat::LoopRunUntilIdle(200);
    EXPECT_EQ(gCalls, (decltype(gCalls){{10, {2, 49}}}));
    EXPECT_EQ(TBrowser_CommandNum(browser), 0);
    EXPECT_EQ(wnd->IsBrowserBusy(), 0);
}

// The operator client is the host's command handler: a load error the
// browser posts is answered with the client's own text in a box, where the
// base handler would only report it (slot 10).
TEST_F(KernelHostTest, APostedErrorReachesTheOperatorClientsAnswer)
{
    Start();
    TBrowser* browser = KernelHostWnd()->Core()->Browser();
    ASSERT_TRUE(TBrowser_PostContentError(browser, -599, 404, nullptr, tova_handle_nil, 0, 0, tova_false));
    gCalls.clear();
    (void)plat::LoopRunUntilIdle(200);
    EXPECT_EQ(gBoxTexts, std::vector<std::string>{GetLabelText(55)});
    EXPECT_EQ(std::count_if(gCalls.begin(), gCalls.end(), [](const auto& call) { return call.first == 10; }), 0);
    EXPECT_EQ(TBrowser_CommandNum(browser), 0);
}

// The operator client asks through the base handler's prompt (slot 17); a
// prompt the container does not answer with a name cancels the request and
// says the password was not accepted.
TEST_F(KernelHostTest, AnAuthenticationGoesThroughTheBasePrompt)
{
    Start();
    TBrowser* browser = KernelHostWnd()->Core()->Browser();
    THTTPChannel channel{};
    ASSERT_TRUE(TBrowser_AuthProc(browser, &channel, 0, 0, "members", nullptr, tova_handle_nil, tova_handle_nil, 0));
    (void)plat::LoopRunUntilIdle(200);
    EXPECT_EQ(channel.fCancelled, 1);
    EXPECT_EQ(channel.fRetried, 0);
    EXPECT_EQ(gBoxTexts, std::vector<std::string>{GetLabelText(52)});
    EXPECT_EQ(TBrowser_CommandNum(browser), 0);
}

// The operator package's anchor (user command 102) goes to the link code,
// which lets an anchor it has no handling for be followed.
std::vector<intptr_t> gAnchorAnswers;
int32_t OnAnchorReply(TBrowser*, TBrowserCommand*, const TBrowserReply* reply)
{
    gAnchorAnswers.push_back(reply->fR[0]);
    return 1;
}

TEST_F(KernelHostTest, AnOperatorAnchorIsAnsweredByTheLinkCode)
{
    Start();
    TBrowser* browser = KernelHostWnd()->Core()->Browser();
    gAnchorAnswers.clear();
    const int32_t block = 0;
    ASSERT_TRUE(TBrowser_PostUserCommandCopy(browser, 102, 0, nullptr, OnAnchorReply, nullptr, nullptr, &block,
                                             int32_t(sizeof block)));
    (void)plat::LoopRunUntilIdle(200);
    EXPECT_EQ(gAnchorAnswers, std::vector<intptr_t>{1});
    EXPECT_EQ(TBrowser_CommandNum(browser), 0);
}

// A load is checked by its scheme: a mail or phone URL becomes its anchor
// event; every load is allowed.
TEST_F(KernelHostTest, ALoadRequestIsCheckedByItsScheme)
{
    Start();
    TBrowser* browser = KernelHostWnd()->Core()->Browser();
    struct Row {
        const char* url;
        std::vector<int32_t> events;
    };
    const Row rows[] = {{"mailto:someone@example.test", {0}}, {"tel:0123", {1}}, {"http://a.test/", {}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        gAnchorEvents.clear();
        TBrowserWindow window{};
        TBrowserPane pane{};
        pane.fWindow = &window;
        TContentRequest request{};
        request.fURL = FixedString_NewCS(row.url);
        ASSERT_TRUE(TBrowser_PostLoadRequest(browser, &pane, nullptr, &request, 0, tova_pix_nil, nullptr, 0, 0));
        (void)TFixedString_Delete(request.fURL);
        (void)plat::LoopRunUntilIdle(200);
        std::vector<int32_t> events;
        for (const auto& [type, text] : gAnchorEvents)
            events.push_back(type);
        EXPECT_EQ(events, row.events);
        EXPECT_EQ(pane.fOpened, 1);
        EXPECT_EQ(TBrowser_CommandNum(browser), 0);
    }
}

// The main window's document states drive the host's loading state.
TEST_F(KernelHostTest, TheMainWindowsDocumentStatesAreItsLoading)
{
    Start();
    CKernelHostWnd* wnd = KernelHostWnd();
    TBrowser* browser = wnd->Core()->Browser();
    TBrowserWindow* window = wnd->MainView()->fWindow;
    ASSERT_TRUE(TBrowser_PostWindowDocState(browser, window, 0));
    (void)plat::LoopRunUntilIdle(200);
    EXPECT_TRUE(wnd->Loading());
    ASSERT_TRUE(TBrowser_PostWindowDocState(browser, window, 2));
    (void)plat::LoopRunUntilIdle(200);
    EXPECT_FALSE(wnd->Loading());
}

// A queued PDF notice (user command 101) is answered by the operator
// client, which runs the command's reply procedure; a dropped one would not.
int32_t gNoticeReplies = 0;
int32_t OnNoticeReply(TBrowser*, TBrowserCommand* command, const TBrowserReply*)
{
    const auto* queued = static_cast<const TPDFQueuedNotice*>(command->fUser.fData);
    if (queued && queued->fNotice.fCode == TOVA_PDFMES_NOTIFY_READY_FOR_SEARCH)
        ++gNoticeReplies;
    return 1;
}

TEST_F(KernelHostTest, AQueuedPDFNoticeIsAnswered)
{
    Start();
    TBrowser* browser = KernelHostWnd()->Core()->Browser();
    TPDFQueuedNotice queued{nullptr, {TOVA_PDFMES_NOTIFY_READY_FOR_SEARCH, 0, 0}};
    gNoticeReplies = 0;
    ASSERT_TRUE(TBrowser_PostUserCommand(browser, kPDF_UserCommand, 0, nullptr, OnNoticeReply, nullptr, nullptr,
                                         &queued));
    (void)plat::LoopRunUntilIdle(200);
    EXPECT_EQ(gNoticeReplies, 1);
    EXPECT_EQ(TBrowser_CommandNum(browser), 0);
}

// The host object hands the viewer's creation to the viewer package: the
// viewer is set up and the PDF table serves it until its end notice.
TEST_F(KernelHostTest, APDFViewersCreationBindsItToTheHost)
{
    Start();
    CKernelHostCore* core = KernelHostWnd()->Core();
    TPDFUtil* viewer = TPDFUtil_New();
    ASSERT_NE(viewer, nullptr);
    const TPDFNotice created{TOVA_PDFMES_NOTIFY_CREATED, 0, 0}, ended{TOVA_PDFMES_NOTIFY_DESTROYED, 0, 0};
    EXPECT_EQ(PDFHost_OnNotice(viewer, &created), TOVA_E_OK);
    EXPECT_EQ(core->fPDFFilesViewer.fViewer, viewer);
    EXPECT_NE(core->fPDFFilesViewer.fPageCount, nullptr);
    EXPECT_EQ(viewer->fRmax, 204800);
    EXPECT_EQ(viewer->fProgressMapSize, 10);
    EXPECT_EQ(PDFHost_OnNotice(viewer, &ended), TOVA_E_OK);
    EXPECT_EQ(core->fPDFFilesViewer.fViewer, nullptr);
    TPDFUtil_Delete(viewer);
}

// A notice of the PDF viewer waits in the browser's queue until the client
// answers it.
TEST_F(KernelHostTest, APDFNoticeIsQueuedForTheClient)
{
    Start();
    TBrowser* browser = KernelHostWnd()->Core()->Browser();
    const TPDFNotice ready{TOVA_PDFMES_NOTIFY_READY_FOR_SEARCH, 0, 0};
    EXPECT_EQ(PDFHost_OnNotice(nullptr, &ready), TOVA_E_OK);
    EXPECT_EQ(TBrowser_CommandNum(browser), 1);
    (void)plat::LoopRunUntilIdle(200);
    EXPECT_EQ(TBrowser_CommandNum(browser), 0);
}

// A host that ends the browser from a slot the main loop's step calls gets
// the end once the step is over; the step does not run on into freed memory.
TEST_F(KernelHostTest, AnEndFromInsideAStep)
{
    Start();
    TBrowser* browser = KernelHostWnd()->Core()->Browser();
    ASSERT_TRUE(TBrowser_PostLoadError(browser, 0, 9, nullptr, nullptr, tova_handle_nil, 0));
    ASSERT_TRUE(TBrowser_PostLoadError(browser, 0, 9, nullptr, nullptr, tova_handle_nil, 0));
    gEndOnError = true;
    (void)plat::LoopRunUntilIdle(200);
    gEndOnError = false;
    EXPECT_EQ(gCalls.size(), 1u) << "nothing runs after the end";
    EXPECT_TRUE(NothingLeft());
    ASSERT_EQ(StartBrowser(TAbiWindow(TestContainer())), 0) << "and a new start works";
}

// A load's start and end reach slot 9; the end waits for the main window's
// last document.
TEST_F(KernelHostTest, LoadingNotices)
{
    Start();
    CKernelHostWnd* wnd = KernelHostWnd();
    wnd->OnLoadingNotice(true);
    EXPECT_TRUE(wnd->Loading());
    EXPECT_EQ(wnd->IsBrowserBusy(), 1);
    wnd->MainView()->fWindow->fProgress[0] = 1;
    wnd->OnLoadingNotice(false);
    EXPECT_TRUE(wnd->Loading()) << "a document still loads";
    wnd->MainView()->fWindow->fProgress[0] = 0;
    wnd->OnLoadingNotice(false);
    EXPECT_FALSE(wnd->Loading());
    EXPECT_EQ(gCalls, (decltype(gCalls){{9, {0}}, {9, {1}}, {9, {1}}}));
}

// The player's text input starts once its call has returned: the style of
// its mode, then the text; its end gives the focus back.
TEST_F(KernelHostTest, PlayerTextInput)
{
    Start();
    CKernelHostWnd* wnd = KernelHostWnd();
    (void)HostWnd_SetFocus(wnd->Window());
    for (const auto& [flags, style] : {std::pair{4, 3}, std::pair{8, 2}, std::pair{12, 3}, std::pair{0, 0}, std::pair{1, 0}}) {
        SCOPED_TRACE(flags);
        gCalls.clear();
        ASSERT_TRUE(wnd->BeginPlayerTextInput("abc", 3, 10, flags));
        EXPECT_TRUE(gCalls.empty()) << "not inside the player's call";
        (void)plat::LoopRunUntilIdle(50);
        EXPECT_EQ(gCalls, (decltype(gCalls){{24, {style}}, {27, {3, 10, flags}}}));
        EXPECT_EQ(gInputText, "abc");
    }
    (void)HostWnd_SetFocus(wnd->MainView()->fPane);
    EXPECT_EQ(EndFlashInputText("typed", 5), 0);
    EXPECT_EQ(HostWnd_GetFocus(), wnd->Window());
}

// A script dialog runs the loop's limited steps, woken at once.
// ---- The first BREK05 handsets' host glue ----------------------------------------------

const TKernelGeneration kOlderHostGlue = {
    .fVersionId = 162,
    .fName = "BREK05-1st",
    .fFileTitle = "nexasim_0501",
    .fMimeReaderOlder = true,
    .fHostGlueOlder = true,
};

TEST_F(KernelHostTest, TheOlderMemorySizeIsTheHeapSettingAndNotAvailable)
{
    TKernelGenerationStandIn older(kOlderHostGlue);
    int32_t size = 5, second = 6;
    EXPECT_EQ(GetMemorySize(&size, &second), SK3ATX_ERROR_BROWSER_NOT_STARTED);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(second, 6);
    const int32_t heap = 3145728;
    (void)SetPrefHeapSize(&heap);
    Start();
    EXPECT_EQ(GetMemorySize(&size, &second), SK3ATX_ERROR_FUNCTION_NOT_AVAILABLE);
    EXPECT_EQ(size, heap);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(GetMemorySize(nullptr, nullptr), SK3ATX_ERROR_FUNCTION_NOT_AVAILABLE);
    EndBrowser();
    const int32_t none = 0;
    (void)SetPrefHeapSize(&none);
}

int ReceiveBufferOf(int32_t socket)
{
    int bytes = 0;
    socklen_t length = sizeof bytes;
    return getsockopt(socket, SOL_SOCKET, SO_RCVBUF, &bytes, &length) == 0 ? bytes : -1;
}

TEST_F(KernelHostTest, TheOlderStartFixesTheSocketBuffers)
{
    for (bool older : {false, true}) {
        TKernelGenerationStandIn standIn(older ? kOlderHostGlue : gKernel_Generation);
        Start();
        tovaTCPSetBuffSizePeer(4096, 4096);
        const int32_t socket = tovaTCPOpenPeer();
        ASSERT_GE(socket, 0);
        if (older)
            EXPECT_GE(ReceiveBufferOf(socket), kTCPPeer_FixedBufferBytes);
        else
            EXPECT_LT(ReceiveBufferOf(socket), kTCPPeer_FixedBufferBytes);
        (void)tovaTCPClosePeer(socket);
        tovaTCPSetBuffSizePeer(65536, 65536);
        EndBrowser();
    }
}

TEST_F(KernelHostTest, TheOlderStartTracesDocumentCopies)
{
    char pattern[] = "/tmp/k2traceXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const char* data = std::getenv("XDG_DATA_HOME");
    const std::string saved = data ? data : "";
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    const std::string source = folder + "/a.pdf";
    ASSERT_TRUE(plat::WriteWholeFile(source, "%PDF-1.4\n"));
    for (bool older : {false, true}) {
        TKernelGenerationStandIn standIn(older ? kOlderHostGlue : gKernel_Generation);
        Start();
        EXPECT_EQ(PDFFile_Copy(source.c_str(), (folder + "/b.pdf").c_str(), 0), kPDFFile_OK);
        EXPECT_EQ(plat::FileExists(PDFFile_CopyTracePath()), older) << older;
        EndBrowser();
    }
    PDFFile_SetCopyTrace(tova_false);
    if (data)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    std::system(("rm -rf " + folder).c_str());
}

TEST_F(KernelHostTest, TheCurrentURLIsKeptAndReachesSlotSix)
{
    Start();
    KernelHostWnd()->NotifyCurrentURL("http:///");
    KernelHostWnd()->NotifyCurrentURL("http://a.test/");
    EXPECT_EQ(gCurrentURLs, (std::vector<std::string>{"http:///", "http://a.test/"}));
    EXPECT_STREQ(KernelHostWnd()->CurrentURL(), "http://a.test/");
    const std::string longURL = "http://a.test/" + std::string(2000, 'x');
    KernelHostWnd()->NotifyCurrentURL(longURL.c_str());
    EXPECT_EQ(gCurrentURLs.back(), longURL.substr(0, 1023));
}

TEST_F(KernelHostTest, ScriptDialogBracket)
{
    Start();
    CKernelHostCore* core = KernelHostWnd()->Core();
    ASSERT_FALSE(TBrowserMain_IsWakingUp(core->Main()));
    core->BeginScriptDialog();
    EXPECT_NE(core->Main()->fFlags & TBROWSERMAIN_LIMITED, 0u);
    EXPECT_TRUE(TBrowserMain_IsWakingUp(core->Main()));
    core->EndScriptDialog();
    EXPECT_EQ(core->Main()->fFlags & TBROWSERMAIN_LIMITED, 0u);
    int32_t width = 0, height = 0;
    core->KernelWindowSize(&width, &height);
    EXPECT_EQ(width, 240);
    EXPECT_EQ(height, 320);
}

TEST(KernelExports, Settings)
{
    const struct {
        int32_t code;
        int32_t result;
        int32_t forced;
    } charcodes[] = {{1, 30, 30}, {2, 1, 1}, {3, 3, 3}, {4, 2, 2}, {5, 4, 4}, {6, 7, 7}, {7, 10, 10},
                     {9, 9, 10},  {-1, -1, 10}, {0, -1, -1}};
    for (const auto& c : charcodes) {
        EXPECT_EQ(SetCharcode(c.code), c.result) << c.code;
        EXPECT_EQ(KernelHostWnd()->Core()->ForcedCharset(), c.forced) << c.code;
    }
    EXPECT_EQ(SetZoomRate(5), 5);
    EXPECT_EQ(SetZoomRate(7), 7);
    EXPECT_EQ(KernelHostWnd()->Core()->ZoomIndex(), 5);
    EXPECT_EQ(SetZoomRate(3), 3);
    int32_t total = 11, available = 12;
    EXPECT_EQ(GetMemorySize(&total, &available), 0);
    EXPECT_EQ(total, 11);
    EXPECT_EQ(available, 12);
    int32_t count = 13;
    EXPECT_EQ(GetCertNumber(0, &count), 12);
    EXPECT_EQ(count, 13);
    EXPECT_EQ(SetLogOutputMode(1), 0);
    EXPECT_EQ(SetLogOutputMode(0), 1);
    EXPECT_EQ(SetTermBatteryMax(4), 4);
    EXPECT_EQ(KernelHostWnd()->fTerminal.fBatteryMax, 4);
    EXPECT_EQ(SetUseReferer(3), 3);
    EXPECT_EQ(PDF_SetPDFMode(1), 0);
    int32_t mode = 0;
    EXPECT_EQ(PDF_GetPDFMode(&mode), 0);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(StartSSLLogMode(9), 9);
    TAbiVariant version{};
    EXPECT_EQ(GetFlashDLLVersion(&version), 0);
    ASSERT_EQ(version.fVt, TABI_VT_BSTR);
    EXPECT_EQ(plat::BstrView(version.fBstr), u"5,2,51,0");
    plat::BstrFree(version.fBstr);
    EXPECT_EQ(GetActiveXVersion(), 163);
    EXPECT_EQ(SetLocation != nullptr, true);
    EXPECT_EQ(JumpHistory(1), SK3ATX_ERROR_HISTORY_NOT_FOUND) << "no browser, no history";
}

// ---- Preferences --------------------------------------------------------------------------

std::string PrefText(TBrowser* browser, int32_t index)
{
    const TString text = TBrowser_GetPrefText(browser, index);
    if (!text)
        return "<none>";
    std::string out(static_cast<const char*>(tova2::tova_std_vhandle_lock(text)));
    tova2::tova_std_vhandle_unlock(text);
    return out;
}

// Before the start a setter only stores (and answers 0); the start applies
// what was stored, and later setters apply at once.
TEST_F(KernelHostTest, PreferencesBeforeAndAfterTheStart)
{
    CKernelHostCore* core = KernelHostWnd()->Core();
    const int32_t visits = 3, histories = 7;
    const char* dns = "192.0.2.53";
    EXPECT_EQ(core->SetPrefInteger(&core->fPrefs.fMaxVisits, &visits), 0);
    SetPrefMaxHistories(&histories);
    SetPrefPrimaryDNS(&dns);
    Start();
    TBrowser* browser = core->Browser();
    EXPECT_EQ(TBrowser_GetPrefInt(browser, 94), 3);
    EXPECT_EQ(TBrowser_GetPrefInt(browser, 79), 7);
    EXPECT_EQ(browser->fPrefTargets.fStreams.fDNS.fPrimary.fBytes[3], 53);
    EXPECT_EQ(TBrowser_GetPrefInt(browser, 31), 0);
    EXPECT_NE(TBrowser_ChannelOfURL(browser, "file:///a.html"), nullptr) << "the start registers the file channel";
    EXPECT_EQ(core->fPrefs.fEnableMouseEvent, 1);
    const int32_t more = 50;
    EXPECT_EQ(core->SetPrefInteger(&core->fPrefs.fMaxVisits, &more), 1);
    EXPECT_EQ(TBrowser_GetPrefInt(browser, 94), 50);
    EXPECT_EQ(core->SetPrefInteger(&core->fPrefs.fMaxVisits, nullptr), 0) << "no value, nothing set";
    EXPECT_EQ(TBrowser_GetPrefInt(browser, 94), 50);
    EndBrowser();
    EXPECT_EQ(core->SetPrefInteger(&core->fPrefs.fMaxVisits, &visits), 0) << "after the end: stored only";
    EXPECT_EQ(core->fPrefs.fMaxVisits, 3);
    const int32_t defaults[] = {100, 10};
    SetPrefMaxVisits(&defaults[0]);
    SetPrefMaxHistories(&defaults[1]);
    const char* none = "";
    SetPrefPrimaryDNS(&none);
}

// The user agent splits at ";ser": the base part goes to the browser, the
// serial part stays with the host.
TEST_F(KernelHostTest, UserAgentSplit)
{
    const struct {
        const char* fAgent;
        const char* fBase;
        const char* fSerial;
    } cases[] = {
        {"Nexa/2.0/N905i(c100;TB;W24H16;ser123456789012345;icc8981100000000000000F)", "Nexa/2.0/N905i(c100;TB;W24H16)",
         "ser123456789012345;icc8981100000000000000F"},
        {"Nexa/2.0 N905i(c100;TB)", "Nexa/2.0 N905i(c100;TB)", ""},
        {"A;ser", "A)", "se"},
        {"", "", ""},
    };
    // One pair of buffers for all: a shorter text leaves nothing of a longer one.
    THostPrefText base{}, serial{};
    for (const auto& c : cases) {
        SplitUserAgent(c.fAgent, &base, &serial);
        EXPECT_STREQ(base.fText, c.fBase) << c.fAgent;
        EXPECT_STREQ(serial.fText, c.fSerial) << c.fAgent;
    }
    // Texts longer than the block holds are cut, the base part keeping its ")".
    const std::string head(HOSTPREF_TEXT_BYTES + 100, 'h');
    const std::string agent = head + ";ser1;icc2)";
    SplitUserAgent(agent.c_str(), &base, &serial);
    EXPECT_EQ(std::string(base.fText), head.substr(0, HOSTPREF_TEXT_BYTES - 2) + ")");
    EXPECT_STREQ(serial.fText, "ser1;icc2");
    SplitUserAgent(head.c_str(), &base, &serial);
    EXPECT_EQ(std::string(base.fText), head.substr(0, HOSTPREF_TEXT_BYTES - 1));
    EXPECT_STREQ(serial.fText, "");
    // At the limits: a text of the block's size, and a base part one short of its room.
    const std::string full(HOSTPREF_TEXT_BYTES, 'f');
    SplitUserAgent(full.c_str(), &base, &serial);
    EXPECT_EQ(std::string(base.fText), full.substr(0, HOSTPREF_TEXT_BYTES - 1));
    const std::string edge = head.substr(0, HOSTPREF_TEXT_BYTES - 3) + ";ser9)";
    SplitUserAgent(edge.c_str(), &base, &serial);
    EXPECT_EQ(std::string(base.fText), head.substr(0, HOSTPREF_TEXT_BYTES - 3) + ")");
    Start();
    SetPrefUserAgent(&cases[0].fAgent);
    CKernelHostCore* core = KernelHostWnd()->Core();
    EXPECT_EQ(PrefText(core->Browser(), TBROWSER_PREF_USER_AGENT), cases[0].fBase);
    EXPECT_STREQ(core->fPrefs.fUserAgentSerial.fText, cases[0].fSerial);
}

// The zoom index's magnification and the language set's code reach the browser.
TEST_F(KernelHostTest, ZoomAndLanguageSet)
{
    Start();
    CKernelHostCore* core = KernelHostWnd()->Core();
    const int32_t magnifications[] = {2048, 1024, 512, 256, 192, 128, 64};
    const int32_t wrap = 1;
    for (int32_t zoom = 0; zoom < 7; ++zoom) {
        EXPECT_EQ(SetZoomRate(zoom), zoom);
        SetPrefEnableWordwrap(&wrap);
        EXPECT_EQ(TBrowser_GetPrefInt(core->Browser(), TBROWSER_PREF_MAGNIFICATION), magnifications[zoom]) << zoom;
    }
    (void)SetZoomRate(3);
    const int32_t langsets[][2] = {{0, 1}, {1, 0}, {2, 3}, {3, 4}, {7, 7}};
    for (const auto& [langset, code] : langsets) {
        SetPrefLangset(&langset);
        EXPECT_EQ(core->fPrefs.fLangset2, langset);
        EXPECT_EQ(core->LanguageSet(), code) << langset;
        EXPECT_EQ(core->Browser()->fLangSet, code) << langset;
    }
    SetPrefLangset(&langsets[0][0]);
}

// The control's cookie and script switches reach the browser: cookies taken,
// confirmed or refused (and then not sent), scripts off when either switch is.
TEST_F(KernelHostTest, CookieAndScriptSwitchesApply)
{
    Start();
    CKernelHostCore* core = KernelHostWnd()->Core();
    TBrowser* browser = core->Browser();
    const struct {
        int32_t fUseCookie, fMode, fSends;
        TBrowser* fConfirm;
    } cookies[] = {{1, 0, 1, browser}, {2, 2, 0, nullptr}, {0, 1, 1, nullptr}};
    for (const auto& c : cookies) {
        EXPECT_EQ(SetUseCookie(c.fUseCookie), c.fUseCookie);
        EXPECT_EQ(browser->fPrefTargets.fStreams.fCookieMode, c.fMode) << c.fUseCookie;
        EXPECT_EQ(browser->fPrefTargets.fStreams.fCookieConfirmArgument, c.fConfirm) << c.fUseCookie;
        EXPECT_EQ(TBrowser_GetPrefInt(browser, TBROWSER_PREF_SEND_COOKIES), c.fSends) << c.fUseCookie;
    }
    const struct {
        int32_t fUseScript, fJavaScript, fBits;
    } scripts[] = {{0, 1, 0x600}, {1, 0, 0x600}, {1, 1, 0}};
    for (const auto& s : scripts) {
        SetUseScript(s.fUseScript);
        SetPrefEnableJavaScript(&s.fJavaScript);
        EXPECT_EQ(TBrowser_GetPrefInt(browser, TBROWSER_PREF_SCRIPT_OFF_BITS), s.fBits)
            << s.fUseScript << s.fJavaScript;
    }
    for (const int32_t referer : {0, 1}) {
        SetUseReferer(referer);
        EXPECT_EQ(TBrowser_GetPrefInt(browser, TBROWSER_PREF_SEND_REFERER), referer);
    }
}

// The label language follows the OS locale, before the start too.
TEST_F(KernelHostTest, OSLocalePicksTheLabelLanguage)
{
    for (const int32_t locale : {0, 1}) {
        SetPrefOSLocale(&locale);
        EXPECT_EQ(LabelLanguage(), locale);
        EXPECT_EQ(KernelHostWnd()->Core()->SetPrefOSLocale(&locale), locale);
    }
}

// Each setter's value reaches its own index of the browser's copy, and no other.
TEST_F(KernelHostTest, EachSetterReachesItsPreference)
{
    Start();
    CKernelHostCore* core = KernelHostWnd()->Core();
    TBrowser* browser = core->Browser();
    using Setter = void (*)(const int32_t*);
    const struct {
        Setter fSetter;
        int32_t fIndex;
    } rows[] = {
        {SetPrefUseProxy, 135}, {SetPrefProxyHTTPPort, 112}, {SetPrefProxyHTTPSPort, 113},
        {SetPrefUseHTTP11OverProxy, 133}, {SetPrefMaxTotalCookies, 93}, {SetPrefMaxCookiesPerDomain, 78},
        {SetPrefMaxLengthPerCookie, 83}, {SetPrefL1CacheEntries, 69}, {SetPrefL1CacheTotalSize, 70},
        {SetPrefL1CacheContentSize, 68}, {SetPrefL2CacheEntries, 72}, {SetPrefL2CacheTotalSize, 73},
        {SetPrefL2CacheContentSize, 71}, {SetPrefDisplayTable, 34}, {SetPrefDisplayImage, 33},
        {SetPrefAnimateImage, 2}, {SetPrefTextAreaDefaultRows, 131}, {SetPrefTextAreaDefaultCols, 130},
        {SetPrefBlinkOffPeriod, 7}, {SetPrefBlinkOnPeriod, 8}, {SetPrefEnableFrameSet, 40},
        {SetPrefEnableIFrame, 42}, {SetPrefCanvasMarginWidth, 19}, {SetPrefCanvasMarginHeight, 18},
        {SetPrefMaxHistories, 79}, {SetPrefMaxVisits, 94}, {SetPrefDaysToExpireVisits, 28},
        {SetPrefEnableTabIndex, 43}, {SetPrefEnableWordwrap, 144},
    };
    int32_t value = 900;
    for (const auto& r : rows) {
        int32_t expected[TBROWSER_PREF_COUNT];
        std::memcpy(expected, browser->fPref.fValue, sizeof expected);
        const int32_t before = expected[r.fIndex];
        expected[r.fIndex] = ++value;
        r.fSetter(&value);
        EXPECT_EQ(std::memcmp(expected, browser->fPref.fValue, sizeof expected), 0) << r.fIndex;
        r.fSetter(&before);
    }
    int32_t width = 0, height = 0;
    core->KernelWindowSize(&width, &height);
    EXPECT_GT(width, 0);
    EXPECT_EQ(TBrowser_GetPrefInt(browser, 82), width) << "the host window's width";
    EXPECT_EQ(TBrowser_GetPrefInt(browser, 15), -1);

    // The character-set choice: the forced set, then the default set.
    EXPECT_EQ(SetCharcode(1), 30);
    SetPrefEnableWordwrap(&rows[0].fIndex);
    EXPECT_EQ(TBrowser_GetPrefInt(browser, 58), 30);
    EXPECT_EQ(TBrowser_GetPrefInt(browser, 59), -1);
    EXPECT_EQ(SetCharcode(0), -1);
    const int32_t wrap = 1;
    SetPrefEnableWordwrap(&wrap);
    EXPECT_EQ(TBrowser_GetPrefInt(browser, 58), -1);

    const char* texts[] = {"192.0.2.7", "proxy.test", "localhost;.test"};
    SetPrefSecondaryDNS(&texts[0]);
    SetPrefProxyHost(&texts[1]);
    SetPrefNoProxyFor(&texts[2]);
    EXPECT_EQ(PrefText(browser, 27), texts[0]);
    EXPECT_EQ(PrefText(browser, 101), texts[2]);
    const TFixedString host = TBrowser_GetPrefSharedText(browser, TBROWSER_PREF_PROXY_HOST);
    ASSERT_TRUE(host);
    EXPECT_TRUE(TFixedString_EqualsSS(host, texts[1], int32_t(std::strlen(texts[1]))));
    EXPECT_EQ(browser->fPrefTargets.fStreams.fDNS.fSecondary.fBytes[3], 7);
    const char* none = "";
    for (auto setter : {SetPrefSecondaryDNS, SetPrefProxyHost, SetPrefNoProxyFor})
        setter(&none);
    EXPECT_EQ(PrefText(browser, 101), "") << "an emptied text reaches the browser";
}

std::vector<std::string> gCookieQuestions;
int32_t gCookieAnswer = 0;
int32_t OnCookieConfirm(TCallbackUser, const char* url)
{
    gCookieQuestions.emplace_back(url);
    return gCookieAnswer;
}

// With the switch at 1 each cookie is put to the user through slot 4; at 0
// it is taken without asking, at 2 refused without asking.
TEST_F(KernelHostTest, TheCookieSwitchAsksTheUser)
{
    TCallbackProcs procs{};
    procs.NXHTMLExt_NotifyVibrateMode = OnVibrate;
    procs.NotifyCookieRecieveConfirm = OnCookieConfirm;
    SetCallbackProcs(&procs, 5);
    Start();
    TBrowser* browser = KernelHostWnd()->Core()->Browser();
    gCookieQuestions.clear();
    for (const int32_t use_cookie : {0, 2, 1}) {
        SetUseCookie(use_cookie);
        const int32_t outcome = HTTPStream_ReceiveCookie(&browser->fPrefTargets.fStreams, "http://a.test/", "k=v");
        EXPECT_EQ(outcome, use_cookie == 0   ? THTTPSTREAM_COOKIE_STORED
                           : use_cookie == 2 ? THTTPSTREAM_COOKIE_DROPPED
                                             : THTTPSTREAM_COOKIE_ASKED)
            << use_cookie;
        (void)plat::LoopRunUntilIdle(200);
    }
    EXPECT_EQ(gCookieQuestions, std::vector<std::string>{"http://a.test/"});
    EXPECT_EQ(TBrowser_CommandNum(browser), 0) << "answered";
    SetUseCookie(0);
}

TEST_F(KernelHostTest, TheCommunicationLogGoesToSlot26)
{
    Start();
    CKernelHostCore* core = KernelHostWnd()->Core();
    EXPECT_EQ(SetLogOutputMode(1), 0);
    SetSimulateMode("NX 1");
    core->fHTTPLog.BeginHTTPLog("http://a.example/");
    HostCommLog_OpenRequest("http://a.example/", 17, "", 0);
    const std::string header = "HTTP/1.1 200 OK\r\nServer: s\r\n";
    tovaNXHTMLLogNotifyHTTPResponseHeaderPeer(header.data(), int32_t(header.size()));
    core->EndHTTPLog();
    ASSERT_EQ(gLogTexts.size(), 1u);
    const std::string& sent = gLogTexts[0];
    EXPECT_EQ(sent.rfind("http://a.example/|", 0), 0u) << sent;
    EXPECT_NE(sent.find("Simulate mode : NX 1\r\nCommunication log output mode: Simple mode\r\n"), std::string::npos);
    EXPECT_NE(sent.find("Status code: 200\r\n"), std::string::npos);
    EXPECT_EQ(sent.find("Server"), std::string::npos) << "simple mode";
    // While the SSL log is on the record is dropped unsent.
    EXPECT_EQ(StartSSLLogMode(3), 3);
    core->fHTTPLog.BeginHTTPLog("http://b.example/");
    core->EndHTTPLog();
    EXPECT_EQ(StartSSLLogMode(0), 0);
    EXPECT_EQ(gLogTexts.size(), 1u);
    // The labels follow the locale the control sets.
    const int32_t japanese = 0, english = 1;
    SetPrefOSLocale(&japanese);
    core->fHTTPLog.BeginHTTPLog("http://d.example/");
    core->EndHTTPLog();
    SetPrefOSLocale(&english);
    ASSERT_EQ(gLogTexts.size(), 2u);
    EXPECT_NE(gLogTexts[1].find(GetLabelTextIn(19, 0)), std::string::npos) << gLogTexts[1];
    // An anchor event sends the page's log first.
    core->fHTTPLog.BeginHTTPLog("http://e.example/");
    KernelHostWnd()->NotifyAnchorEvent(1, "tel:1");
    ASSERT_EQ(gLogTexts.size(), 4u);
    EXPECT_EQ(gLogTexts[2].rfind("http://e.example/|", 0), 0u);
    EXPECT_EQ(gLogTexts[3], "anchor 1 tel:1");
    // An open record goes with the end of the browser.
    core->fHTTPLog.BeginHTTPLog("http://c.example/");
}

TEST_F(KernelHostTest, OverloadMeasurementExports)
{
    Start();
    int32_t mode = -1;
    EXPECT_EQ(SetCommOverloadMode(1), SK3ATX_ERROR_OVERLOAD_NOT_CALCULATED);
    EXPECT_EQ(GetCommOverloadMode(&mode), SK3ATX_ERROR_OVERLOAD_NOT_CALCULATED);
    EXPECT_EQ(AdjustCommOverload("http://a.example/", 9600), SK3ATX_S_OK);
    EXPECT_EQ(AdjustCommOverload("http://a.example/", 9600), SK3ATX_ERROR_ALREADY_ADJUSTING);
    EXPECT_EQ(ResetCommOverload(), SK3ATX_ERROR_ALREADY_ADJUSTING);
    AbortAdjustCommOverload();
    EXPECT_EQ(gCalls, (std::vector<std::pair<int, std::vector<int32_t>>>{{14, {3}}}));
    EXPECT_EQ(ResetCommOverload(), SK3ATX_S_OK);
    (void)plat::LoopRunUntilIdle(200);  // the page the measurement opened is taken up
    // The start clears what a measurement left running.
    EXPECT_EQ(AdjustCommOverload("http://a.example/", 9600), SK3ATX_S_OK);
    EndBrowser();
    Start();
    EXPECT_EQ(AdjustCommOverload("http://a.example/", 9600), SK3ATX_S_OK);
    // A content error of the main pane ends it as a communication error.
    gCalls.clear();
    KernelHostWnd()->Core()->Services()->CommSpeedEvent(2);
    EXPECT_EQ(gCalls, (std::vector<std::pair<int, std::vector<int32_t>>>{{14, {4}}}));
    KernelHostWnd()->Core()->Services()->CommSpeedEvent(2);
    EXPECT_EQ(gCalls.size(), 1u) << "none runs now";
}

TEST_F(KernelHostTest, DownloadStepsOfTheHostWindow)
{
    Start();
    CKernelHostServices* services = KernelHostWnd()->Core()->Services();
    int stream = 0;
    AbortDownload();  // nothing running: the next download is not aborted
    services->SetDownloadStream(reinterpret_cast<THelperStream*>(&stream));
    services->DownloadStep();
    EXPECT_EQ(gDownloadEnds, std::vector<std::string>{" 1"}) << "a stream without content";
    EXPECT_EQ(services->DownloadStream(), nullptr);
    services->SetDownloadStream(reinterpret_cast<THelperStream*>(&stream));
    AbortDownload();
    services->DownloadStep();
    EXPECT_EQ(gDownloadEnds, (std::vector<std::string>{" 1", " 2"}));
    EXPECT_EQ(services->DownloadStream(), nullptr);
}

// ---- Navigation and keys ----------------------------------------------------------------

std::string FixedText(TFixedString fixed)
{
    if (!fixed)
        return "<none>";
    std::string text(size_t(TFixedString_Length(fixed)), '\0');
    std::vector<char> buffer(text.size() + 1);
    (void)tova_format_fixed_string(buffer.data(), fixed);
    return std::string(buffer.data(), text.size());
}

// The URL of the load the main window's root pane posted, "<none>" when none.
std::string PostedLoad(uint32_t* out_by = nullptr)
{
    TBrowser* browser = KernelHostWnd()->Core()->Browser();
    for (int32_t i = 0; i < TBrowser_CommandNum(browser); ++i) {
        TBrowserCommand command;
        if (TBrowser_CommandPeek(browser, i, &command) && command.fCode == TOVA_BROWSER_CMD_LOAD &&
            command.fLoad.fPane == KernelHostWnd()->MainView()->fWindow->fRootPane) {
            if (out_by)
                *out_by = command.fLoad.fContentRequest.fFlags;
            return FixedText(command.fLoad.fContentRequest.fURL);
        }
    }
    return "<none>";
}

// What users see: a URL the container sets is loaded into the main window.
TEST_F(KernelHostTest, SetLocationLoadsTheURLIntoTheMainWindow)
{
    Start();
    ASSERT_EQ(PDF_SetPDFMode(0), 0);
    HostNavigationStandIn_Reset(0, nullptr, nullptr);
    SetLocation("http://a.example/page");
    uint32_t by = 0;
    EXPECT_EQ(PostedLoad(&by), "http://a.example/page");
    EXPECT_EQ(by & TBROWSER_LOCATION_TYPED, TBROWSER_LOCATION_TYPED);
    (void)plat::LoopRunUntilIdle(200);
    TBrowserPane* root = KernelHostWnd()->MainView()->fWindow->fRootPane;
    ASSERT_NE(root->fContent ? root->fContent : root->fNextContent, nullptr);
    EXPECT_EQ(TContent_FragmentCharSetID(root->fContent ? root->fContent : root->fNextContent),
              CharSet_LangSetDefault(KernelHostWnd()->Core()->Browser()->fLangSet))
        << "in the archetype set of the browser's language set";
    TContent* shown = root->fContent ? root->fContent : root->fNextContent;
    ASSERT_NE(shown, nullptr) << "the pane took the load up";
    EXPECT_EQ(FixedText(TContent_URL(shown)), "http://a.example/page");
}

// The local PDF document waiting for the viewer to be made, none.
const char* PendingPDF()
{
    const TPDFHostCore& pdf = KernelHostWnd()->Core()->fPDF;
    return pdf.fOpenRequested && pdf.fPendingPath[0] ? pdf.fPendingPath : nullptr;
}

TEST_F(KernelHostTest, SetLocationOfLocalFilesAndDoubleByteURLs)
{
    struct Row {
        const char* url;
        int32_t pdf_mode;
        const char* loaded;      // the load posted, "<none>"
        const char* viewer;      // the document waiting for the PDF viewer, none
        const char* local_path;  // the operator layer's local path, none
    };
    const Row rows[] = {
        {"file://C:/doc/a.PDF", 1, "<none>", "C:/doc/a.PDF", nullptr},
        {"file:///C:/doc/a.pdf", 1, "<none>", "C:/doc/a.pdf", nullptr},
        {"FILE://C:/doc/a.pdf", 0, "file:///C:/doc/a.pdf", nullptr, "C:/doc/a.pdf"},
        {"file:///C:/doc/a.htm", 1, "file:///C:/doc/a.htm", nullptr, "C:/doc/a.htm"},
        {"file://", 1, "file://", nullptr, nullptr},
        {"http://a.example/\x82\xA0.pdf", 1, "http://a.example/%82%A0.pdf", nullptr, nullptr},
        {"http://a.example/plain", 1, "http://a.example/plain", nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        Start();
        HostNavigationStandIn_Reset(0, nullptr, nullptr);
        ASSERT_EQ(PDF_SetPDFMode(row.pdf_mode), 0);
        KernelHostWnd()->Core()->fPDF.fPendingPath[0] = 0;
        SetLocation(row.url);
        EXPECT_EQ(PostedLoad(), row.loaded);
        EXPECT_STREQ(PendingPDF(), row.viewer);
        EXPECT_STREQ(OperatorCore_LocalPath(), row.local_path);
        EndBrowser();
    }
}

// A page still loading when the browser ends leaves no busy browser behind.
TEST_F(KernelHostTest, TheNextStartIsNotBusyWithTheLastPage)
{
    Start();
    ASSERT_EQ(PDF_SetPDFMode(0), 0);
    KernelHostWnd()->OnLoadingNotice(true);
    ASSERT_TRUE(KernelHostWnd()->Loading());
    EndBrowser();
    Start();
    EXPECT_FALSE(KernelHostWnd()->Loading());
    EXPECT_EQ(AdjustCommOverload("http://a.example/m", 9600), SK3ATX_S_OK);
}

// A measurement that is running learns of a navigation; its own page opens
// with the reload-if-same flag and does not end it.
TEST_F(KernelHostTest, ANavigationEndsARunningMeasurement)
{
    Start();
    ASSERT_EQ(PDF_SetPDFMode(0), 0);
    ASSERT_EQ(AdjustCommOverload("http://a.example/m", 9600), SK3ATX_S_OK);
    EXPECT_EQ(PostedLoad(), "http://a.example/m");
    EXPECT_TRUE(gCalls.empty());
    SetLocation("http://a.example/other");
    EXPECT_EQ(gCalls, (std::vector<std::pair<int, std::vector<int32_t>>>{{14, {SK3ATX_COMM_OVL_BROWSER_BUSY}}}));
    // So does a local PDF file opened in the viewer, unless the measurement opened it.
    (void)plat::LoopRunUntilIdle(200);
    ASSERT_EQ(PDF_SetPDFMode(1), 0);
    for (const auto& [reload, ends] : {std::pair{1, 0u}, std::pair{0, 1u}}) {
        gCalls.clear();
        ASSERT_EQ(AdjustCommOverload("file://C:/a.pdf", 9600), SK3ATX_S_OK);
        EXPECT_STREQ(PendingPDF(), "C:/a.pdf");
        KernelHostWnd()->Core()->SetLocation("file://C:/b.pdf", reload);
        EXPECT_EQ(gCalls.size(), ends) << reload;
        AbortAdjustCommOverload();
    }
    ASSERT_EQ(PDF_SetPDFMode(0), 0);
}

// With the reload-if-same flag the main window's current URL reloads it.
TEST_F(KernelHostTest, TheSameURLWithTheReloadFlagReloads)
{
    Start();
    ASSERT_EQ(PDF_SetPDFMode(0), 0);
    SetLocation("http://a.example/r");
    (void)plat::LoopRunUntilIdle(200);
    TBrowserPane* root = KernelHostWnd()->MainView()->fWindow->fRootPane;
    ASSERT_NE(root->fContent, nullptr);
    KernelHostWnd()->Core()->SetLocation("http://a.example/r", 1);
    uint32_t by = 0;
    EXPECT_EQ(PostedLoad(&by), "http://a.example/r");
    EXPECT_EQ(by & 0x80C00u, 0x80800u) << "a reload, not a typed location";
    (void)plat::LoopRunUntilIdle(200);
    KernelHostWnd()->Core()->SetLocation("http://a.example/s", 1);
    EXPECT_EQ(PostedLoad(&by), "http://a.example/s");
    EXPECT_EQ(by & TBROWSER_LOCATION_TYPED, TBROWSER_LOCATION_TYPED);
}

TEST_F(KernelHostTest, ReloadContentsReopensTheCardPageThenReloads)
{
    Start();
    ASSERT_EQ(PDF_SetPDFMode(0), 0);
    SetLocation("http://a.example/r");
    (void)plat::LoopRunUntilIdle(200);
    HostNavigationStandIn_Reset(0, "http://card.example/", nullptr);
    ReloadContents();
    EXPECT_EQ(PostedLoad(), "http://card.example/");
    TBrowser* browser = KernelHostWnd()->Core()->Browser();
    int32_t loads = 0;
    for (int32_t i = 0; i < TBrowser_CommandNum(browser); ++i) {
        TBrowserCommand command;
        loads += TBrowser_CommandPeek(browser, i, &command) && command.fCode == TOVA_BROWSER_CMD_LOAD;
    }
    EXPECT_EQ(loads, 2) << "the card's page, then the window's reload";
}

TEST_F(KernelHostTest, RestartAnimationsResetsTheRootPaneThenReplays)
{
    Start();
    HostNavigationStandIn_Reset(0, nullptr, nullptr);
    RestartAnimations();
    EXPECT_EQ(KernelHostWnd()->MainView()->fWindow->fRootPane->fPageLayout.fAnimationResets, 1);
    EXPECT_STREQ(HostNavigationStandIn_PlayerCalls(), "RP");
}

TEST_F(KernelHostTest, TheKeyMap)
{
    constexpr int32_t kNone = 0xFFFF;
    struct Row {
        int32_t key;
        int32_t flags;
        tova_bool capture;
        int32_t mime;  // of the root pane's content, 0 none
        int32_t scroll;
        int32_t keys_to_page;   // key events the focused pane's page got
        int32_t history_step;   // the move asked of the history, 0 none
        int32_t operator_key;   // the key the operator layer got, -1 none
    };
    const Row rows[] = {
        {38, 0, 0, 0, 0, 0, 0, -1},          // up: a line up
        {40, 0, 0, 0, 1, 0, 0, -1},          // down: a line down
        {13, 0, 0, 0, kNone, 2, 0, -1},      // return: the action key, pressed and released
        {13, 0x4000, 0, 0, kNone, 0, 0, -1}, // an auto-repeat does nothing
        {13, 0, 1, 0, kNone, 0, 0, -1},      // nor while a capture runs
        {27, 0, 0, 0, kNone, 0, 0, -1},      // escape: the parent frame
        {37, 0, 0, 0, kNone, 0, -1, -1},     // left: back
        {39, 0, 0, 0, kNone, 0, 1, -1},      // right: forward
        {37, 0, 0, TOVA_MIME_TEXT_HTML, kNone, 0, -1, -1},
        {37, 0, 0, 29, kNone, 0, 0, -1},     // not while a PDF is shown
        {39, 0, 0, 10015, kNone, 0, 0, -1},
        {37, 0, 0, 10016, kNone, 0, 0, -1},
        {'A', 0, 0, 0, kNone, 0, 0, 'A'},    // the rest: the operator layer
    };
    Start();
    CKernelHostCore* core = KernelHostWnd()->Core();
    TBrowserWindow* window = KernelHostWnd()->MainView()->fWindow;
    TContent* shown = TBrowserContent_NewForURL(nullptr, tova_handle_nil, 0, 0);
    ASSERT_NE(shown, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.key) + " over " + std::to_string(row.mime));
        HostNavigationStandIn_Reset(0, nullptr, nullptr);
        int32_t bitmap = 0;
        int32_t task = -1;
        if (row.capture) {
            ASSERT_EQ(GetContentsCapture(&bitmap, "about:blank", &task), 0);
        }
        TContent_StoreContentType(shown, row.mime, tova_true);
        window->fRootPane->fContent = row.mime ? shown : nullptr;
        window->fRootPane->fPageLayout.fKeys = 0;
        EXPECT_EQ(core->MapKey(row.key, 1, row.flags), row.scroll);
        EXPECT_EQ(window->fRootPane->fPageLayout.fKeys, row.keys_to_page);
        // A history step goes to the window's history, which holds no entry
        // here: it takes nothing (the history's own tests show the moves).
        EXPECT_EQ(window->fHistory.fTransitionSteps, 0);
        EXPECT_EQ(OperatorInput_LastKey(), row.operator_key);
        core->Capture()->DeleteAllTasks();
    }
    window->fRootPane->fContent = nullptr;
    TContent_Release(shown);
    EndBrowser();
    EXPECT_EQ(core->MapKey(38, 1, 0), kNone) << "no main window";
}

// The main window's page state through the exports.
TEST_F(KernelHostTest, TheMainPagesSizeScrollAndHistory)
{
    Start();
    ASSERT_EQ(PDF_SetPDFMode(0), 0);
    int32_t size = -1;
    EXPECT_EQ(GetSizeOfContents(&size), SK3ATX_ERROR_BROWSER_NO_DOCUMENT_DONE) << "no content";
    SetLocation("http://a.example/s");
    EXPECT_EQ(GetSizeOfContents(&size), SK3ATX_ERROR_BROWSER_NO_DOCUMENT_DONE) << "still loading";
    (void)plat::LoopRunUntilIdle(200);
    TBrowserPane* root = KernelHostWnd()->MainView()->fWindow->fRootPane;
    ASSERT_NE(root->fContent, nullptr);
    root->fContent->fSpec->fCore->fContentLength = 42;
    EXPECT_EQ(GetSizeOfContents(&size), SK3ATX_S_OK) << "the page is shown";
    EXPECT_EQ(size, 42);
    root->fPageLayout.fDocHeight = 900;
    root->fPageLayout.fScrollY = 30;
    int32_t position = -1, extent = -1;
    ASSERT_EQ(SetZoomRate(3), 3);
    GetVScrollInfo(&position, &extent);
    EXPECT_EQ(position, -1) << "not zoomed in: the outputs stay";
    ASSERT_EQ(SetZoomRate(1), 1);
    GetVScrollInfo(&position, &extent);
    EXPECT_EQ(position, 30);
    EXPECT_EQ(extent, 900);
    int32_t back = -1, forward = -1;
    GetHistoryCount(&back, &forward);
    EXPECT_EQ(back, 0);
    EXPECT_EQ(forward, 0);
    TAbiVariant url{}, title{};
    EXPECT_EQ(GetHistory(-1, &url, &title), SK3ATX_ERROR_HISTORY_NOT_FOUND);
    EXPECT_EQ(url.fVt, 0) << "untouched";
    EXPECT_EQ(JumpHistory(-1), SK3ATX_ERROR_HISTORY_NOT_FOUND);
    ASSERT_EQ(SetZoomRate(3), 3);
}

// ---- Certificates -----------------------------------------------------------------------

int32_t gServerCertHandle = -1;
int32_t OnServerCert(TCallbackUser, int32_t certificate)
{
    gServerCertHandle = certificate;
    return 2;
}

// The main page's chain (server, intermediate, root) through the handles:
// a list handle counts and names its certificates, a certificate handle
// gives its eight fields; each handle keeps its own copy of the list, so
// it outlives the page; a handle the container was never given, and a
// level the list does not have, are refused; the ninth handle replaces
// the oldest.
TEST_F(KernelHostTest, TheMainPagesCertificatesThroughTheirHandles)
{
    Start();
    int32_t handle = -5;
    EXPECT_EQ(GetCertHandle(0, 0, &handle), SK3ATX_S_OK);
    EXPECT_EQ(handle, 0) << "a page that came in the clear";
    EXPECT_EQ(GetCertHandle(2, 0, &handle), SK3ATX_ERROR_CERT_DB_OPEN);
    EXPECT_EQ(handle, 0) << "untouched";

    TCertList* chain = CertList_New(1);
    ASSERT_NE(chain, nullptr);
    ASSERT_GE(TCertList_AddDER(chain, cert_fixtures::kLeaf, int32_t(sizeof cert_fixtures::kLeaf), 0), 0);
    ASSERT_GE(TCertList_AddDER(chain, cert_fixtures::kInter, int32_t(sizeof cert_fixtures::kInter), 0), 0);
    ASSERT_GE(TCertList_AddDER(chain, cert_fixtures::kRoot, int32_t(sizeof cert_fixtures::kRoot), 0), 0);
    TBrowserPane* root = KernelHostWnd()->MainView()->fWindow->fRootPane;
    TContent* shown = TBrowserContent_NewForURL(nullptr, tova_handle_nil, 0, 0);
    ASSERT_NE(shown, nullptr);
    TContentCoreSpec_SetCertList(shown->fSpec->fCore, chain, 0);  // the content owns it now
    root->fContent = shown;

    int32_t list = 0;
    ASSERT_EQ(GetCertHandle(0, 0, &list), SK3ATX_S_OK);
    ASSERT_NE(list, 0);
    int32_t server = 0;
    ASSERT_EQ(GetCertHandle(1, 0, &server), SK3ATX_S_OK);
    ASSERT_NE(server, 0);
    root->fContent = nullptr;
    TContent_Release(shown);

    int32_t count = -1;
    ASSERT_EQ(GetCertAuthenticationPathNumber(list, &count), SK3ATX_S_OK);
    EXPECT_EQ(count, 3);
    const auto name_of = [&](int32_t level) {
        TAbiVariant name{};
        if (GetCertAuthenticationName(list, level, &name) != SK3ATX_S_OK)
            return std::string("refused");
        std::string text = plat::BstrToAnsi(name.fBstr);
        plat::BstrFree(name.fBstr);
        return text;
    };
    EXPECT_NE(name_of(0).find("www.Example.com "), std::string::npos) << name_of(0);
    EXPECT_NE(name_of(2).find("Test Root CA "), std::string::npos) << name_of(2);
    EXPECT_EQ(name_of(2).rfind("JP ", 0), 0u) << "every value of the name, in order: " << name_of(2);
    EXPECT_EQ(name_of(3), "refused");

    ASSERT_EQ(GetCertFieldNumber(server, &count), SK3ATX_S_OK);
    EXPECT_EQ(count, 8);
    const auto field = [&](int32_t handle_, int32_t id) {
        TAbiVariant label{}, value{};
        if (GetCertFieldInfo(handle_, id, &label, &value) != SK3ATX_S_OK)
            return std::string("refused");
        std::string text = plat::BstrToAnsi(label.fBstr) + "=" + plat::BstrToAnsi(value.fBstr);
        plat::BstrFree(label.fBstr);
        plat::BstrFree(value.fBstr);
        return text;
    };
    EXPECT_EQ(field(server, 0), std::string(GetLabelText(144)) + "=512 Bits");
    EXPECT_EQ(field(server, 5), std::string(GetLabelText(138)) + "=SHA-1 with RSA Encryption");
    EXPECT_EQ(field(server, 7), std::string(GetLabelText(136)) + "=V3");
    EXPECT_NE(field(server, 3).find("www.Example.com"), std::string::npos) << field(server, 3);
    EXPECT_EQ(field(server, 8), "=") << "an id outside 0 to 7: two empty texts";
    EXPECT_EQ(field(list, 3), field(server, 3)) << "a list handle stands for the server's certificate";
    EXPECT_EQ(field(4711, 0), "refused");
    EXPECT_EQ(GetCertFieldNumber(4711, &count), SK3ATX_ERROR_CERT_INVALID_HANDLE);
    EXPECT_EQ(GetCertAuthenticationPathNumber(0, &count), SK3ATX_ERROR_CERT_INVALID_HANDLE);

    // The table keeps the newest eight.
    TCertList* again = CertList_New(1);
    ASSERT_GE(TCertList_AddDER(again, cert_fixtures::kLeaf, int32_t(sizeof cert_fixtures::kLeaf), 0), 0);
    shown = TBrowserContent_NewForURL(nullptr, tova_handle_nil, 0, 0);
    TContentCoreSpec_SetCertList(shown->fSpec->fCore, again, 0);
    root->fContent = shown;
    for (int32_t i = 0; i < kCertHandles - 1; ++i)
        ASSERT_EQ(GetCertHandle(0, 0, &handle), SK3ATX_S_OK);
    EXPECT_EQ(GetCertAuthenticationPathNumber(list, &count), SK3ATX_ERROR_CERT_INVALID_HANDLE) << "the oldest went";
    EXPECT_EQ(GetCertFieldNumber(server, &count), SK3ATX_S_OK);

    // A server certificate to confirm reaches the container as the handle
    // of the page's own certificate, decoded.
    TCallbackProcs procs{};
    procs.NotifyServerCertificationConfirm = OnServerCert;
    SetCallbackProcs(&procs, 5);
    gServerCertHandle = -1;
    EXPECT_EQ(KernelHostWnd()->Core()->Services()->CallServerCertificate(), 2);
    ASSERT_GT(gServerCertHandle, 0);
    EXPECT_NE(field(gServerCertHandle, 3).find("www.Example.com"), std::string::npos);
    root->fContent = nullptr;
    TContent_Release(shown);
    EndBrowser();
    EXPECT_EQ(GetCertFieldNumber(gServerCertHandle, &count), SK3ATX_ERROR_CERT_INVALID_HANDLE)
        << "the handles went with the browser";
}

// ---- Contents capture -------------------------------------------------------------------

// Timer 4 is refused so that the polls are the test's own, one per tick.
class KernelHostCaptureTest : public KernelHostTest {
protected:
    void SetUp() override
    {
        KernelHostTest::SetUp();
        HostNavigationStandIn_Reset(0, nullptr, nullptr);
        HostWnd_SetTimerRefusal(HOSTWND_TIMER_CAPTURE, HOSTWND_TIMER_CAPTURE);
        Start();
    }
    void TearDown() override
    {
        HostNavigationStandIn_Reset(0, nullptr, nullptr);
        KernelHostTest::TearDown();
    }
    static CContentsCapture* Capture() { return KernelHostWnd()->Core()->Capture(); }
    // One tick: the browser's loads step, then the poll.
    static int32_t Tick()
    {
        (void)plat::LoopRunUntilIdle(50);
        return Capture()->CapturePoll();
    }
    static std::vector<std::pair<int, std::vector<int32_t>>> CaptureCalls()
    {
        std::vector<std::pair<int, std::vector<int32_t>>> calls;
        for (const auto& call : gCalls)
            if (call.first == 16)
                calls.push_back(call);
        return calls;
    }
};

// The page is loaded in a hidden view, then in a second one as tall as the
// document at (2000, 2000); the eighth laid-out tick of that one makes the
// bitmap, calls slot 16 and ends the task, and the next tick stops the
// timer. Task ids count up for the library's lifetime.
TEST_F(KernelHostCaptureTest, ATaskLoadsTwiceAndGivesTheBitmap)
{
    int32_t bitmap = 0;
    int32_t task = -1;
    ASSERT_EQ(GetContentsCapture(&bitmap, "about:blank", &task), 0);
    const int32_t first = task;
    ASSERT_EQ(Capture()->TaskCount(), 1);
    const CCaptureTask* running = Capture()->Task(0);
    EXPECT_EQ(running->fTaskId, first);
    EXPECT_EQ(running->fCountdown, 8);
    EXPECT_EQ(running->fFullHeightView, 0);
    ASSERT_NE(running->fView, nullptr);
    EXPECT_FALSE(HostWnd_IsVisible(running->fView->fFrame)) << "hidden";
    EXPECT_EQ(HostWnd_Parent(running->fView->fFrame), 0u) << "under the desktop";

    int32_t other_bitmap = 0;
    int32_t other_task = -7;
    EXPECT_EQ(GetContentsCapture(&other_bitmap, "about:blank", &other_task), SK3ATX_ERROR_CAPTURE_TASKS_TOO_MANY);
    EXPECT_EQ(other_task, -7);
    EXPECT_EQ(Capture()->TaskCount(), 1) << "the running task is unchanged";

    ASSERT_EQ(Tick(), 1);
    ASSERT_EQ(Capture()->TaskCount(), 1);
    EXPECT_EQ(running->fFullHeightView, 1);
    ASSERT_NE(running->fView, nullptr);
    const THostRect tall = HostWnd_ScreenRect(running->fView->fFrame);
    EXPECT_EQ(tall.fLeft, 2000);
    EXPECT_EQ(tall.fTop, 2000);
    EXPECT_EQ(tall.fRight, 2240) << "the main pane's width";
    EXPECT_EQ(tall.fBottom, 2320) << "the pane's height: the empty page is lower";
    const uint32_t tall_frame = running->fView->fFrame;

    for (int32_t tick = 1; tick < 8; ++tick) {
        SCOPED_TRACE(tick);
        ASSERT_EQ(Tick(), 1);
        EXPECT_TRUE(CaptureCalls().empty());
    }
    EXPECT_EQ(Tick(), 0) << "the eighth laid-out tick";
    EXPECT_EQ(CaptureCalls(), (decltype(gCalls){{16, {SK3ATX_CAPTURE_OK, first}}}));
    EXPECT_EQ(Capture()->TaskCount(), 0);
    EXPECT_FALSE(HostWnd_Exists(tall_frame)) << "the view ended";
    ASSERT_NE(bitmap, 0);
    const plat::gfx::Surface* picture = plat::gfx::BitmapHandleSurface(bitmap);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), 240);
    EXPECT_EQ(picture->height(), 320);
    (void)plat::gfx::BitmapHandleDelete(bitmap);
    EXPECT_EQ(Capture()->CapturePoll(), 0) << "no tasks: the timer stops";

    ASSERT_EQ(GetContentsCapture(&bitmap, "about:blank", &task), 0);
    EXPECT_EQ(task, first + 1);
    ASSERT_EQ(GetContentsCapture(&bitmap, "about:blank", &task), SK3ATX_ERROR_CAPTURE_TASKS_TOO_MANY);
    Capture()->DeleteAllTasks();
    ASSERT_EQ(GetContentsCapture(&bitmap, "about:blank", &task), 0);
    EXPECT_EQ(task, first + 2);
}

// A document taller than the pane makes the second view as tall as it.
TEST_F(KernelHostCaptureTest, TheSecondViewIsAsTallAsTheDocument)
{
    int32_t bitmap = 0;
    int32_t task = -1;
    ASSERT_EQ(GetContentsCapture(&bitmap, "about:blank", &task), 0);
    const CCaptureTask* running = Capture()->Task(0);
    (void)plat::LoopRunUntilIdle(50);
    running->fView->fWindow->fRootPane->fPageLayout.fDocHeight = 1500;
    ASSERT_EQ(Capture()->CapturePoll(), 1);
    const THostRect tall = HostWnd_ScreenRect(running->fView->fFrame);
    EXPECT_EQ(tall.fBottom - tall.fTop, 1500);
    EXPECT_EQ(tall.fRight - tall.fLeft, 240);
}

// A document taller than any window can reach gets no second view: the
// task ends at the next poll with no picture (status 5). A missing URL
// captures nothing.
TEST_F(KernelHostCaptureTest, APageTooTallForAWindowGivesNoPicture)
{
    int32_t bitmap = 0;
    int32_t task = -1;
    EXPECT_EQ(GetContentsCapture(&bitmap, nullptr, &task), SK3ATX_ERROR_CAPTURE_NOT_CAPTURABLE);
    ASSERT_EQ(GetContentsCapture(&bitmap, "about:blank", &task), 0);
    const CCaptureTask* running = Capture()->Task(0);
    (void)plat::LoopRunUntilIdle(50);
    running->fView->fWindow->fRootPane->fPageLayout.fDocHeight = INT32_MAX - 1000;
    ASSERT_EQ(Capture()->CapturePoll(), 1);
    EXPECT_EQ(running->fView, nullptr);
    EXPECT_TRUE(CaptureCalls().empty());
    EXPECT_EQ(Capture()->CapturePoll(), 0);
    EXPECT_EQ(CaptureCalls(), (decltype(gCalls){{16, {SK3ATX_CAPTURE_UNKNOWN, task}}}));
    EXPECT_EQ(bitmap, 0);
}

// The abort-all flag ends every task at the next poll without a callback;
// an error of the task's own pane ends it with slot 16 and the status; an
// error of another pane leaves it.
TEST_F(KernelHostCaptureTest, TasksEndOnErrors)
{
    int32_t bitmap = 0;
    int32_t task = -1;
    ASSERT_EQ(GetContentsCapture(&bitmap, "about:blank", &task), 0);
    Capture()->SetAbortAll();
    EXPECT_EQ(Tick(), 0);
    EXPECT_EQ(Capture()->TaskCount(), 0);
    EXPECT_TRUE(CaptureCalls().empty());
    EXPECT_EQ(Capture()->CapturePoll(), 0) << "the flag was cleared";

    ASSERT_EQ(GetContentsCapture(&bitmap, "about:blank", &task), 0);
    const uint32_t frame = Capture()->Task(0)->fView->fFrame;
    TBrowserPane* pane = Capture()->Task(0)->fView->fWindow->fRootPane;
    KernelHostWnd()->Core()->Services()->AbortCapture(KernelHostWnd()->MainView()->fWindow->fRootPane,
                                                      SK3ATX_CAPTURE_CONTENTS_INTERNAL_ERR);
    EXPECT_EQ(Capture()->TaskCount(), 1) << "the main pane has no task";
    KernelHostWnd()->Core()->Services()->AbortCapture(pane, SK3ATX_CAPTURE_CONTENTS_MEM_CRISIS);
    EXPECT_EQ(Capture()->TaskCount(), 0);
    EXPECT_EQ(CaptureCalls(), (decltype(gCalls){{16, {SK3ATX_CAPTURE_CONTENTS_MEM_CRISIS, task}}}));
    EXPECT_FALSE(HostWnd_Exists(frame));
}

// The operator layer's answer to a page error sets the abort-all flag.
TEST_F(KernelHostCaptureTest, AnErrorOfTheMainPageEndsTheTasksSilently)
{
    int32_t bitmap = 0;
    int32_t task = -1;
    ASSERT_EQ(GetContentsCapture(&bitmap, "about:blank", &task), 0);
    TBrowser* browser = KernelHostWnd()->Core()->Browser();
    ASSERT_TRUE(TBrowser_PostContentError(browser, -599, 404, nullptr, tova_handle_nil, 0, 0, tova_false));
    (void)plat::LoopRunUntilIdle(200);
    EXPECT_EQ(Capture()->CapturePoll(), 0);
    EXPECT_EQ(Capture()->TaskCount(), 0);
    EXPECT_TRUE(CaptureCalls().empty());

    // An error while no capture runs ends none asked for later.
    ASSERT_TRUE(TBrowser_PostContentError(browser, -599, 404, nullptr, tova_handle_nil, 0, 0, tova_false));
    (void)plat::LoopRunUntilIdle(200);
    ASSERT_EQ(GetContentsCapture(&bitmap, "about:blank", &task), 0);
    EXPECT_EQ(Tick(), 1);
    EXPECT_EQ(Capture()->TaskCount(), 1);
}

// A shown PDF document is copied at once from the viewer's window (the one
// registered as the focused control): task id 0, and slot 16 with (0, 0)
// at the next turn of the loop. Without that window, and for PDF content
// the viewer does not show, nothing can be captured.
TEST_F(KernelHostCaptureTest, APDFDocumentIsCopiedAtOnce)
{
    HostNavigationStandIn_Reset(1, nullptr, nullptr);
    int32_t bitmap = 0;
    int32_t task = -1;
    EXPECT_EQ(GetContentsCapture(&bitmap, "about:blank", &task), SK3ATX_ERROR_CAPTURE_NOT_CAPTURABLE)
        << "no viewer window";
    (void)plat::WindowClassAdd("Kernel2TestViewer", plat::WindowDefaultProcedure);
    plat::CreateInfo info;
    info.className = "Kernel2TestViewer";
    info.rect = plat::Rect{0, 0, 240, 320};
    info.parent = TestContainer();
    info.visible = true;
    const plat::WindowHandle viewer = plat::WindowCreate(info);
    ASSERT_NE(viewer, 0u);
    KernelHostWnd()->OnFormControlFocus(viewer, nullptr);
    EXPECT_EQ(GetContentsCapture(&bitmap, "about:blank", &task), 0);
    EXPECT_EQ(task, 0);
    ASSERT_NE(bitmap, 0) << "there when the call returns";
    const plat::gfx::Surface* picture = plat::gfx::BitmapHandleSurface(bitmap);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), 240);
    EXPECT_EQ(picture->height(), 320);
    EXPECT_EQ(Capture()->TaskCount(), 0);
    gCalls.clear();
    (void)plat::LoopRunUntilIdle(50);
    EXPECT_EQ(CaptureCalls(), (decltype(gCalls){{16, {0, 0}}}));
    (void)plat::gfx::BitmapHandleDelete(bitmap);
    KernelHostWnd()->OnFormControlBlur();
    plat::WindowDestroy(viewer);

    HostNavigationStandIn_Reset(0, nullptr, nullptr);
    TBrowserWindow* window = KernelHostWnd()->MainView()->fWindow;
    TContent* shown = TBrowserContent_NewForURL(nullptr, tova_handle_nil, 29, 0);
    ASSERT_NE(shown, nullptr);
    TContent_StoreContentType(shown, 29, tova_true);
    TContent* was = window->fRootPane->fContent;
    window->fRootPane->fContent = shown;
    EXPECT_EQ(GetContentsCapture(&bitmap, "about:blank", &task), SK3ATX_ERROR_CAPTURE_NOT_CAPTURABLE);
    window->fRootPane->fContent = was;
    TContent_Release(shown);
}

// With a snippet card loaded the task makes no view at once: the snippet
// record's capture views are used, the first at the next poll.
TEST_F(KernelHostCaptureTest, ASnippetCardUsesItsRecordsCaptureViews)
{
    HostNavigationStandIn_Reset(0, "about:blank", nullptr);
    int32_t bitmap = 0;
    int32_t task = -1;
    ASSERT_EQ(GetContentsCapture(&bitmap, "about:blank", &task), 0);
    const CCaptureTask* running = Capture()->Task(0);
    EXPECT_EQ(running->fSnippetTask, 1);
    EXPECT_EQ(running->fView, nullptr);
    ASSERT_EQ(Capture()->CapturePoll(), 1);
    EXPECT_EQ(running->fView, CClipaSnipData_CaptureView());
    ASSERT_NE(running->fView, nullptr);
    ASSERT_EQ(Tick(), 1);
    EXPECT_EQ(running->fFullHeightView, 1);
    EXPECT_EQ(running->fView, CClipaSnipData_CaptureView()) << "the record's second view";
    EXPECT_EQ(HostWnd_ScreenRect(running->fView->fFrame).fTop, 2000);
    for (int32_t tick = 1; tick < 8; ++tick)
        ASSERT_EQ(Tick(), 1);
    EXPECT_EQ(Tick(), 0);
    EXPECT_EQ(CaptureCalls(), (decltype(gCalls){{16, {SK3ATX_CAPTURE_OK, task}}}));
    EXPECT_EQ(CClipaSnipData_CaptureView(), nullptr) << "the record ended its view";
    (void)plat::gfx::BitmapHandleDelete(bitmap);
}

// The end of the browser takes the tasks and their views with it.
TEST_F(KernelHostCaptureTest, EndBrowserEndsTheTasks)
{
    int32_t bitmap = 0;
    int32_t task = -1;
    ASSERT_EQ(GetContentsCapture(&bitmap, "about:blank", &task), 0);
    const uint32_t frame = Capture()->Task(0)->fView->fFrame;
    EndBrowser();
    EXPECT_EQ(Capture()->TaskCount(), 0);
    EXPECT_FALSE(HostWnd_Exists(frame));
    EXPECT_TRUE(CaptureCalls().empty());
    EXPECT_EQ(GetContentsCapture(&bitmap, "about:blank", &task), SK3ATX_ERROR_CAPTURE_NOT_CAPTURABLE)
        << "no browser";
}

}  // namespace

// The oldest handsets' host layer, taken through a stand-in descriptor.
TKernelGeneration OldestHost()
{
    TKernelGeneration g{};
    g.fVersionId = 161;
    g.fHostLayerOldest = true;
    return g;
}

int32_t OnSearchResult(TCallbackUser, int32_t result)
{
    gCalls.push_back({36, {result}});
    return 0;
}
int32_t OnFlashError(TCallbackUser, int32_t id, int32_t level)
{
    gCalls.push_back({28, {id, level}});
    return 0;
}
int32_t OnDefaultWindow(TCallbackUser)
{
    gCalls.push_back({45, {}});
    return 0;
}

TEST_F(KernelHostTest, TheOldestKernelCallsOnlySlotsUpTo28AndTheFeedbackKey)
{
    const TKernelGeneration oldest = OldestHost();
    for (const bool old : {false, true}) {
        SCOPED_TRACE(old ? "oldest" : "master");
        std::unique_ptr<TKernelGenerationStandIn> standIn;
        if (old)
            standIn = std::make_unique<TKernelGenerationStandIn>(oldest);
        TCallbackProcs procs{};
        procs.NXHTMLExt_NotifyFlashError = OnFlashError;
        procs.PDF_NotifySearchResult = OnSearchResult;
        procs.PDF_NotifyDispStateChanged = OnDispStateChanged;
        procs.NXHTMLExt_NotifyFeedbackKeyEvent = OnFeedbackKey;
        procs.NXHTMLExt_NotifyDefaultWindow = OnDefaultWindow;
        SetCallbackProcs(&procs, 5);
        gCalls.clear();
        CKernelHostWnd* wnd = KernelHostWnd();
        (void)wnd->NotifyFlashError(7, 2);
        (void)wnd->PDF_NotifySearchResult(1);
        (void)wnd->PDF_NotifyDispStateChanged();
        wnd->NotifyFeedbackKeyEvent(3, 1);
        (void)wnd->CallRaw(&TCallbackProcs::NXHTMLExt_NotifyDefaultWindow, -9);
        if (old)
            EXPECT_EQ(gCalls, (decltype(gCalls){{28, {7, 2}}, {44, {3, 1}}}));
        else
            EXPECT_EQ(gCalls, (decltype(gCalls){{28, {7, 2}}, {36, {1}}, {37, {}}, {44, {3, 1}}, {45, {}}}));
    }
}

TEST_F(KernelHostTest, TheOldestKernelsKeysTakeNoAccountOfCapturesOrPDFs)
{
    const TKernelGeneration oldest = OldestHost();
    const TKernelGenerationStandIn standIn(oldest);
    Start();
    CKernelHostCore* core = KernelHostWnd()->Core();
    TBrowserWindow* window = KernelHostWnd()->MainView()->fWindow;
    int32_t bitmap = 0, task = -1;
    ASSERT_EQ(GetContentsCapture(&bitmap, "about:blank", &task), 0);
    window->fRootPane->fPageLayout.fKeys = 0;
    EXPECT_EQ(core->MapKey(13, 1, 0), 0xFFFF);
    EXPECT_EQ(window->fRootPane->fPageLayout.fKeys, 2) << "the action key also while a capture runs";
    window->fRootPane->fPageLayout.fKeys = 0;
    EXPECT_EQ(core->MapKey(13, 1, 0x4000), 0xFFFF);
    EXPECT_EQ(window->fRootPane->fPageLayout.fKeys, 0) << "not on an auto-repeat";
    core->Capture()->DeleteAllTasks();
    // A PDF content is captured as any other page.
    TContent* shown = TBrowserContent_NewForURL(nullptr, tova_handle_nil, 0, 0);
    ASSERT_NE(shown, nullptr);
    TContent_StoreContentType(shown, 29, tova_true);
    window->fRootPane->fContent = shown;
    EXPECT_EQ(GetContentsCapture(&bitmap, "about:blank", &task), 0);
    core->Capture()->DeleteAllTasks();
    window->fRootPane->fContent = nullptr;
    TContent_Release(shown);
}

TEST_F(KernelHostTest, TheOldestKernelsLocalFilesAreOnlyTheSmallLetterScheme)
{
    const TKernelGeneration oldest = OldestHost();
    const TKernelGenerationStandIn standIn(oldest);
    const struct {
        const char* url;
        const char* loaded;
    } rows[] = {
        {"file://C:/doc/a.htm", "file:///C:/doc/a.htm"},
        {"file:///C:/doc/a.htm", "file:///C:/doc/a.htm"},
        // PDF mode is on: the oldest kernel has no viewer to open it in.
        {"file://C:/doc/a.pdf", "file:///C:/doc/a.pdf"},
        {"file://", "file://"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        Start();
        HostNavigationStandIn_Reset(0, nullptr, nullptr);
        ASSERT_EQ(PDF_SetPDFMode(1), 0);
        KernelHostWnd()->Core()->fPDF.fPendingPath[0] = 0;
        SetLocation(row.url);
        EXPECT_EQ(PostedLoad(), row.loaded);
        EXPECT_STREQ(PendingPDF(), nullptr);
        EndBrowser();
    }
    // The scheme in capitals gets no slash.
    Start();
    HostNavigationStandIn_Reset(0, nullptr, nullptr);
    SetLocation("FILE://C:/doc/a.htm");
    EXPECT_EQ(PostedLoad().find("///"), std::string::npos) << PostedLoad();
    EndBrowser();
}

std::vector<std::string> gHTTPLog;
int32_t OnAddHTTPLog(TCallbackUser, const char* log, int32_t type)
{
    gHTTPLog.push_back(std::to_string(type) + "|" + log);
    return 0;
}

TEST_F(KernelHostTest, TheOldestKernelLogsAnHTMLPageWithoutItsBody)
{
    const TKernelGeneration oldest = OldestHost();
    const TKernelGenerationStandIn standIn(oldest);
    TCallbackProcs procs{};
    procs.NotifyAddHTTPLog = OnAddHTTPLog;
    SetCallbackProcs(&procs, 5);
    Start();
    CKernelHostCore* core = KernelHostWnd()->Core();
    const struct {
        const char* header;
        const char* logged;
    } rows[] = {
        {"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n", "1|Status: 200\r\nContent-Type: text/html\r\n\r\n"},
        {"HTTP/1.1 302 Found\r\nContent-Type: text/html\r\n",
         "1|Status: 302\r\nContent-Type: text/html\r\n\r\n<html>body"},
    };
    for (const auto& row : rows) {
        gHTTPLog.clear();
        core->fHTTPLog.BeginHTTPLog("http://a.example/");
        HostCommLog_OpenRequest("http://a.example/", 17, "", 0);
        tovaNXHTMLLogNotifyHTTPResponseHeaderPeer(row.header, int32_t(strlen(row.header)));
        HostCommLog_AddResponseData("<html>", 6);
        HostCommLog_AddResponseData("body", 4);
        core->EndHTTPLog();
        EXPECT_EQ(gHTTPLog, std::vector<std::string>{row.logged}) << row.header;
    }
    EndBrowser();
    // The newest handsets' kernel keeps no such record.
    {
        const TKernelGeneration newest{};
        const TKernelGenerationStandIn master(newest);
        Start();
        gHTTPLog.clear();
        core->fHTTPLog.BeginHTTPLog("http://a.example/");
        tovaNXHTMLLogNotifyHTTPResponseHeaderPeer(rows[1].header, int32_t(strlen(rows[1].header)));
        HostCommLog_AddResponseData("<html>", 6);
        core->EndHTTPLog();
        EXPECT_TRUE(gHTTPLog.empty());
    }
}

// The host core hands the descriptor's cookie and mail rules to the modules
// that read them from their own words.
TEST_F(KernelHostTest, TheOldestKernelsCookieAndMailRulesAreSetAtTheStart)
{
    for (const bool old : {false, true}) {
        SCOPED_TRACE(old ? "oldest" : "master");
        TKernelGeneration generation{};
        generation.fCookieDomainsOldest = old;
        generation.fMailLinksOldest = old;
        const TKernelGenerationStandIn standIn(generation);
        Start();
        EXPECT_EQ(TBrowser_HTTPStreamClass(KernelHostWnd()->Core()->Browser())->fCookieJar.fDomainRules,
                  old ? TOVA_HTTPCOOKIE_DOMAINS_OLDEST : TOVA_HTTPCOOKIE_DOMAINS_MASTER);
        char out[256];
        const char url[] = "mailto:a@x?cc=1@x&cc=2@x&bcc=3@x&cc=4@x&cc=5@x";
        ASSERT_GT(OperatorClient_MailText(url, int32_t(strlen(url)), out, int32_t(sizeof out)), 0);
        EXPECT_EQ(std::string(out), old ? "To:a@x, 1@x, 2@x, 3@x, 4@x" : "To:a@x, 1@x, 2@x, 3@x, 4@x, 5@x");
        EndBrowser();
    }
}
