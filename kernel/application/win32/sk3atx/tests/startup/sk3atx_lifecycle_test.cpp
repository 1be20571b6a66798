// The kernel's start and end, core timers, and the exports a host may call
// before the browser starts.
#include "sk3atx_host_test.h"

#include "application/win32/sk3atx/controls/sk3atx_SnippetButtonPlate.h"
#include "application/win32/sk3atx/display/sk3atx_Display.h"
#include "application/win32/sk3atx/display/sk3atx_Font.h"
#include "application/win32/sk3atx/net/sk3atx_NetArea.h"
#include "application/win32/sk3atx/startup/sk3atx_HostAreas.h"

#include "generation.h"
#include "outside/flashlite3/flashlite3.h"
#include "platform/com/ansi.h"
#include "platform/sys/codepage.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/sys/library.h"
#include "tova/libplate/pltoolkit.h"
#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

class StartTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        EndBrowser();
        HostMem_SetRefusal(0);
        HostWnd_SetTimerRefusal(1, 0);
    }
    RecordingHost& host = RecordingHost::Get();
};

// The start reports the first window, its activation and "no vibration", in
// that order, and a start after an end is a fresh start.
TEST_F(StartTest, StartsEndsAndStartsAgain)
{
    for (int round = 0; round < 2; ++round) {
        host.Clear();
        ASSERT_EQ(StartRecordedBrowser(), 0) << "round " << round;
        ASSERT_EQ(host.Slots(), (std::vector<int>{29, 31, 23}));
        EXPECT_EQ(host.calls[0].args, (std::vector<std::string>{host.calls[1].args[0], "", ""}));
        EXPECT_EQ(host.calls[2].args, std::vector<std::string>{"0"});
        EXPECT_NE(GetBrowserGlue()->fCoreHeap, nullptr);
        BrowserTest_RunUntilIdle();
        host.Clear();
        EndBrowser();
        EXPECT_EQ(host.Slots(), std::vector<int>{30}) << "the one window is deleted";
        EXPECT_EQ(GetBrowserGlue()->fCoreHeap, nullptr);
        EXPECT_EQ(GetBrowserGlue()->fStarted, 0);
    }
}

// A host that tears its window tree down before it ends the browser takes
// the page's windows with it; the end still frees the page's drawing pane
// (the leak shows under the address sanitizer).
TEST_F(StartTest, AnEndAfterTheHostDestroyedTheWindowsFreesThePage)
{
    ASSERT_EQ(StartRecordedBrowser(), 0);
    BrowserTest_RunUntilIdle();
    CGlueWindow* window = GetBrowserGlue()->fActiveWindow;
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->fPaneObject, nullptr);
    HostWnd_Destroy(window->fFrame);
    host.Clear();
    EndBrowser();
    EXPECT_EQ(host.Slots(), std::vector<int>{30}) << "the window is deleted all the same";
}

// What an area learnt during a run (here the snippet-card page's switch and
// details button, which only a card viewer sets, and the network peers'
// procedures and socket tables, which the network library keeps) is gone in
// the next run.
TEST_F(StartTest, ARestartSeesNoneOfThePreviousRunsAreaState)
{
    const auto learnNet = [] {
        DNSPeer_SetHostsFileSettingsProc([](const char**) { return false; });
        TCPPeer_SetSleepProc([](uint32_t) {});
        NetArea().fSocket.fClosed.fEntries[0] = {7, true};
        NetArea().fSSLLog[0] = 'x';
    };
    const auto netIsFresh = [](const char* when) {
        const TNetArea& net = NetArea();
        EXPECT_EQ(net.fHostsFileSettings, nullptr) << when;
        EXPECT_EQ(net.fSocket.fSleep, nullptr) << when;
        EXPECT_EQ(net.fSocket.fClosed.fEntries[0].fSocket, -1) << when;
        EXPECT_EQ(net.fSocket.fReceiveSize, 65536) << when;
        EXPECT_EQ(net.fSSLLog[0], 0) << when;
    };
    ASSERT_EQ(StartRecordedBrowser(), 0);
    EXPECT_NE(NetArea().fLogHooks.fPaneLogOf, nullptr) << "the log hooks are set once the start has reset the area";
    SnipButton_SetSwitch(tova_true);
    SnipButton_SetCardButton(140, 44, nullptr);
    learnNet();
    ASSERT_TRUE(SnipButton_Switch());
    EndBrowser();
    EXPECT_FALSE(SnipButton_Switch()) << "reset when the run ends";
    netIsFresh("reset when the run ends");
    EXPECT_EQ(NetArea().fLogHooks.fPaneLogOf, nullptr) << "reset when the run ends";
    SnipButton_SetSwitch(tova_true);
    learnNet();
    ASSERT_EQ(StartRecordedBrowser(), 0);
    EXPECT_FALSE(SnipButton_Switch()) << "reset when the next run starts";
    EXPECT_EQ(HostAreas().fControls.fCardWidth, 0);
    netIsFresh("reset when the next run starts");
}

// A run that ended with a PDF shown leaves no viewer behind: the next run's
// first document opens, not "already loaded in another window".
TEST_F(StartTest, APDFShownWhenARunEndsDoesNotRefuseTheNextRunsFirst)
{
    ASSERT_EQ(StartRecordedBrowser(), 0);
    GetBrowserGlue()->fPDF.fActive = 1;  // as the PDF check leaves it with a document shown
    EndBrowser();
    ASSERT_EQ(StartRecordedBrowser(), 0);
    BrowserTest_RunUntilIdle();
    host.Clear();
    TBrowserCommand command{};
    command.fType = TOVA_BROWSER_CMD_PLUGINREQUEST;
    command.fContentType = TOVA_MIMEID_PDF;
    command.fWindow = GetGlueBrowserWindow()->fCoreWindow;
    TBrowserAnswer answer{};
    (void)Glue_CommandProc(&GetBrowserGlue()->fCommandHandler, &command, &answer);
    EXPECT_EQ(answer.fAnswer, 1) << "the viewer may open";
    EXPECT_TRUE(host.Of(0).empty()) << "no box was shown";
}

// The display area's run state (cursor, fonts, shared header) goes with the
// run as well, what it owns given back first: the default font made between
// runs is freed by the next start's reset (the sanitizer build reports it
// otherwise). A drawing mode a test chose before a start is the one the
// start uses.
TEST_F(StartTest, TheDisplayAreaIsFreshEachRunButAChosenModeStays)
{
    const TDisplayArea& display = HostAreas().fDisplay;
    const TDisplayMode before = display.fMode;
    ASSERT_EQ(StartRecordedBrowser(), 0);
    EXPECT_NE(display.fFonts.fAllFirst, nullptr);
    EXPECT_NE(display.fSharedHeader, nullptr);
    const TAWSCursorRequest wait{13, 0, {}, 0};
    (void)Win32GUI_SetCursor(nullptr, nullptr, &wait);
    ASSERT_EQ(Display_CurrentCursor(), kCursor_Wait);
    EndBrowser();
    EXPECT_EQ(Display_CurrentCursor(), kCursor_Arrow) << "reset when the run ends";
    EXPECT_EQ(display.fFonts.fAllFirst, nullptr);
    EXPECT_EQ(display.fFontInfo.fEntries, nullptr);
    EXPECT_EQ(display.fSharedHeader, nullptr);
    EXPECT_GT(Win32GUI_GetTextWidth(nullptr, nullptr, "a", 1, 4), 0);
    ASSERT_NE(display.fDefaultFont, nullptr) << "made on first use, outside a run";
    Display_SetMode(1, 16);
    ASSERT_EQ(StartRecordedBrowser(), 0);
    EXPECT_EQ(Display_Offscreen(), 1);
    EXPECT_EQ(Display_Depth(), 16);
    EXPECT_EQ(Display_DrawPixelMapProc(), PixelMap_ProcFor(1, 16));
    EXPECT_EQ(GetBrowserGlue()->fDisplayInterface.fWords[kAWS_DrawPixelMapProc],
              reinterpret_cast<void*>(PixelMap_ProcFor(1, 16)));
    EndBrowser();
    HostAreas().fDisplay.fMode = before;
}

// A click in the kernel window takes the keys from whoever had them, and
// the host hears of the focus coming and going.
TEST_F(StartTest, ClickTakesTheFocus)
{
    static const char* kOther = "FocusTestOther";
    ASSERT_TRUE(plat::WindowClassAdd(kOther, plat::WindowDefaultProcedure));
    ASSERT_EQ(StartRecordedBrowser(), 0);
    const THostWindow kernel = GetBrowserWnd()->fWindow;
    plat::CreateInfo info;
    info.className = kOther;
    const plat::WindowHandle other = plat::WindowCreate(info);
    ASSERT_NE(other, plat::kNoWindow);
    (void)plat::WindowFocusSet(other);
    BrowserTest_RunUntilIdle();

    host.Clear();
    (void)plat::MessageSend(kernel, plat::msg::LButtonDown, 0, 0);
    EXPECT_EQ(plat::WindowFocusGet(), kernel);
    ASSERT_EQ(host.Of(22).size(), 1u);
    EXPECT_EQ(host.Of(22)[0].args, std::vector<std::string>{"0"});

    host.Clear();
    (void)plat::WindowFocusSet(other);
    ASSERT_EQ(host.Of(44).size(), 1u);
    EXPECT_EQ(host.Of(44)[0].args, (std::vector<std::string>{"-1", "0"})) << "losing the focus reports key -1";

    EXPECT_TRUE(plat::WindowDestroy(other));
    EXPECT_TRUE(plat::WindowClassRemove(kOther));
}

// A heap area that cannot be had gives 2 and leaves nothing behind: the
// preferences still only store, and the next start works.
TEST_F(StartTest, RefusedHeapGivesTwoAndLeavesNothing)
{
    HostMem_SetRefusal(kCoreHeapBytes);
    host.Clear();
    EXPECT_EQ(StartRecordedBrowser(), 2);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(GetBrowserGlue()->fStarted, 0);
    EXPECT_EQ(GetBrowserWnd()->fWindow, 0u);
    const int32_t size = 3;
    SetPrefFontSize1(&size);
    EXPECT_EQ(GetBrowserGlue()->fStarted, 0) << "a preference only stores";
    HostMem_SetRefusal(0);
    EXPECT_EQ(StartRecordedBrowser(), 0);
}

// A main loop that cannot get its core timer fails the start with 7 and
// undoes it.
TEST_F(StartTest, MainLoopWithoutTimerGivesSeven)
{
    HostWnd_SetTimerRefusal(kCoreTimer_FirstId, kCoreTimer_FirstId + kCoreTimer_Count - 1);
    host.Clear();
    EXPECT_EQ(StartRecordedBrowser(), 7);
    EXPECT_EQ(GetBrowserGlue()->fStarted, 0);
    EXPECT_EQ(GetBrowserGlue()->fWindowCount, 0);
    HostWnd_SetTimerRefusal(1, 0);
    EXPECT_EQ(StartRecordedBrowser(), 0);
}

// The start runs the toolkit and the host's windows are made over it, each
// with a context of its own; they get no plates, since the host's display
// record draws the host's own panes, and the end takes the contexts down.
TEST_F(StartTest, TheHostsWindowsGetTheirToolkitContextsAndNoPlates)
{
    ASSERT_EQ(StartRecordedBrowser(), 0);
    CBrowserGlue* glue = GetBrowserGlue();
    TBrowser* browser = glue->fBrowser;
    ASSERT_NE(glue->fWidgetContext, nullptr);
    TPLToolkit* const toolkit = glue->fWidgetContext->fToolkit;
    ASSERT_NE(toolkit, nullptr);
    ASSERT_EQ(TBrowser_ToolkitHolder(browser), &glue->fWidgetContext->fToolkit);
    ASSERT_EQ(glue->fWindowCount, 1);
    CGlueWindow* const windows[] = {glue->fWindows[0], CBrowserGlue_CreatePageWindow(glue, nullptr)};
    ASSERT_GE(CBrowserGlue_AddWindow(glue, windows[1]), 0);
    for (const CGlueWindow* made : windows) {
        ASSERT_NE(made, nullptr);
        TBrowserWindow* window = made->fCoreWindow;
        ASSERT_NE(window, nullptr);
        const TPL* context = TBrowserWindow_PL(window);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(TPLContext_Window(context), window);
        EXPECT_EQ(TPLContext_Toolkit(context), toolkit);
        EXPECT_FALSE(window->fRootPane.fPlate) << "the host's record would be handed a plate for its pane";
        EXPECT_FALSE(window->fRootPane.fFramePlate);
    }
    EXPECT_NE(TBrowserWindow_PL(windows[0]->fCoreWindow), TBrowserWindow_PL(windows[1]->fCoreWindow));
    BrowserTest_RunUntilIdle();
    EndBrowser();
    EXPECT_EQ(browser->fWindowToolkitProcs, nullptr);
    EXPECT_EQ(TBrowser_ToolkitHolder(browser), nullptr);
}

// The host's page windows show a page only once it is whole (nothing of it
// while a script holds up its parse); a viewer window shows its page as
// it comes.
TEST_F(StartTest, PageWindowsShowTheirPageOnceWholeAndViewerWindowsAsItComes)
{
    ASSERT_EQ(StartRecordedBrowser(), 0);
    CBrowserGlue* glue = GetBrowserGlue();
    TBrowserWindow* page = nullptr;
    TBrowserWindow* viewer = nullptr;
    ASSERT_NE(CBrowserGlue_CreateListedWindow(glue, false, &page), nullptr);
    ASSERT_NE(CBrowserGlue_CreateListedWindow(glue, true, &viewer), nullptr);
    const struct {
        const char* fName;
        const TBrowserWindow* fWindow;
        bool fWhole;
    } rows[] = {
        {"the first page window", glue->fWindows[0]->fCoreWindow, true},
        {"a new page window", page, true},
        {"a viewer window", viewer, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        ASSERT_NE(row.fWindow, nullptr);
        EXPECT_EQ((row.fWindow->fWindowFlags & kBrowserWindow_NoProgressiveDisplay) != 0, row.fWhole);
    }
    BrowserTest_RunUntilIdle();
    EndBrowser();
}

// The toolkit's text fields, lists, file selects and panes read the host's
// start-up settings from the toolkit, so the start leaves them there.
TEST_F(StartTest, TheToolkitHoldsTheHostsStartUpSettings)
{
    ASSERT_EQ(StartRecordedBrowser(), 0);
    const TPLToolkit* toolkit = GetBrowserGlue()->fWidgetContext->fToolkit;
    // Index, value: the focus frame (on, 1 wide, style 131, colour 255), the
    // text limits, the list's skips and entry lines, the two scroll-bar
    // widths and the off-screen word.
    const struct {
        int32_t fIndex;
        int32_t fValue;
    } expected[] = {
        {0, 0},  {1, 1},  {2, 131}, {4, 255}, {5, -1}, {6, -1},  {7, 1},
        {8, 1},  {9, 0x7FFFFFFF},   {11, 0},  {12, 0}, {13, -1},
    };
    for (const auto& row : expected)
        EXPECT_EQ(TPLToolkit_ConfigValue(toolkit, row.fIndex), row.fValue) << "value " << row.fIndex;
    const auto caption = plat::Utf8ToAnsi("\xE5\x8F\x82\xE7\x85\xA7");
    ASSERT_TRUE(caption);
    ASSERT_NE(TPLToolkit_SelectCaption(toolkit), nullptr);
    EXPECT_EQ(std::string(TPLToolkit_SelectCaption(toolkit)), *caption);
}

// The older handsets' file selects say "select", whatever the language.
TEST_F(StartTest, TheOlderHandsetsFileSelectsSaySelect)
{
    TKernelGeneration older = Kernel_Generation();
    older.fVersionId = 165;
    older.fFileControlSelectButton = true;
    TKernelGenerationStandIn standIn(older);
    ASSERT_EQ(StartRecordedBrowser(), 0);
    const TPLToolkit* toolkit = GetBrowserGlue()->fWidgetContext->fToolkit;
    ASSERT_NE(TPLToolkit_SelectCaption(toolkit), nullptr);
    EXPECT_STREQ(TPLToolkit_SelectCaption(toolkit), "select");
}

// A start-up record whose label is empty, or fills its field with no end,
// names no caption: the toolkit keeps the one it has, and reads nothing
// past the field.
TEST_F(StartTest, AnEmptyOrUnendedLabelKeepsTheCaption)
{
    ASSERT_EQ(StartRecordedBrowser(), 0);
    TPWSGlobalContext* context = GetBrowserGlue()->fWidgetContext;
    const std::string before = TPLToolkit_SelectCaption(context->fToolkit);
    for (const char fill : {'\0', 'x'}) {
        SCOPED_TRACE(fill ? "unended" : "empty");
        // The record sits in a larger block, so that reading past its field
        // would find a caption there.
        struct {
            TPWSFileParam fParam;
            char fAfter[8];
        } block;
        TPWSFileParam_Initialize(&block.fParam, 1, 255, 131);
        std::memset(block.fParam.fLabel, fill, sizeof(block.fParam.fLabel));
        std::memcpy(block.fAfter, "after", 6);
        TPWSGlobalContext_SetFileParam(context, &block.fParam);
        ASSERT_NE(TPLToolkit_SelectCaption(context->fToolkit), nullptr);
        EXPECT_EQ(TPLToolkit_SelectCaption(context->fToolkit), before);
    }
}

// Out of memory at any allocation of the start fails it with 1 or 7 and
// leaves nothing set up, so that the next start is clean.
TEST_F(StartTest, EachFailedAllocationUndoesTheStart)
{
    int failures = 0;
    for (int n = 1; n < 1000; ++n) {
        FailAllocationAt(n);
        host.Clear();
        const int32_t result = StartRecordedBrowser();
        if (!AllocationFailureDelivered()) {
            EXPECT_EQ(result, 0);
            break;
        }
        if (result == 0) {
            EndBrowser();  // a failure the start could live with
            continue;
        }
        ++failures;
        EXPECT_TRUE(result == 1 || result == 7) << "allocation " << n << " gave " << result;
        EXPECT_EQ(GetBrowserGlue()->fStarted, 0) << n;
        EXPECT_EQ(GetBrowserGlue()->fCoreHeap, nullptr) << n;
        EXPECT_EQ(GetBrowserGlue()->fWindowCount, 0) << n;
        EXPECT_EQ(GetBrowserWnd()->fWindow, 0u) << n;
    }
    FailAllocationAt(0);
    EXPECT_GT(failures, 0);
}

// What a host may call before StartBrowser: stores and constant answers.
TEST(BeforeStart, StoringExportsAnswer)
{
    struct Row {
        const char* name;
        int32_t (*call)();
        int32_t expected;
    };
    const Row rows[] = {
        {"GetActiveXVersion", [] { return GetActiveXVersion(); }, 172},
        {"SetZoomRate", [] { return SetZoomRate(5); }, 5},
        {"SetTermTimeYear", [] { return SetTermTimeYear(2009); }, 2009},
        {"SetUseCookie", [] { return SetUseCookie(2); }, 2},
        {"SetLogOutputMode 0", [] { return SetLogOutputMode(0); }, 1},
        {"SetLogOutputMode 1", [] { return SetLogOutputMode(1); }, 0},
        {"SetCharcode 9", [] { return SetCharcode(9); }, 9},
        {"GetCertNumber", [] { return GetCertNumber(0, nullptr); }, 12},
        // The two kinds answer with no handle; any other kind is refused.
        {"GetCertHandle 0", [] { int32_t h = 7; return GetCertHandle(0, 0, &h) * 100 + h; }, 0},
        {"GetCertHandle 1", [] { int32_t h = 7; return GetCertHandle(1, 0, &h) * 100 + h; }, 0},
        {"GetCertHandle 2", [] { int32_t h = 7; return GetCertHandle(2, 0, &h); }, 12},
        {"Clipa_IsLoaded", [] { return Clipa_IsLoaded(); }, 28},
        {"HTMLTemplate_IsLoaded", [] { return HTMLTemplate_IsLoaded(); }, 38},
        {"GetMemorySize", [] { return GetMemorySize(nullptr, nullptr); }, 0},
        {"PDF_IsLoaded", [] { return PDF_IsLoaded(); }, 30},
        {"GetMaxTabsCount", [] { int32_t n = 0; return *GetMaxTabsCount(&n); }, 5},
        {"PDF_SetPDFUIMode 7", [] { PDF_SetPDFUIMode(7); return GetBrowserGlue()->fPDF.fUIMode; }, 0},
        {"SetPrefOSLocale", [] { const int32_t one = 1; SetPrefOSLocale(&one); return GetGlueLanguage(); }, 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.call(), row.expected) << row.name;
    const int32_t zero = 0;
    SetPrefOSLocale(&zero);
}

// A test stands an older build's record in for the test build's own, and
// the build's own comes back when the stand-in ends, even when nested.
TEST(BeforeStart, GenerationStandInIsSeenAndUndone)
{
    const TKernelGeneration older = {.fVersionId = 170, .fName = "older"};
    const TKernelGeneration oldest = {.fVersionId = 164, .fName = "oldest"};
    {
        TKernelGenerationStandIn standIn(older);
        EXPECT_EQ(GetActiveXVersion(), 170);
        {
            TKernelGenerationStandIn inner(oldest);
            EXPECT_EQ(GetActiveXVersion(), 164);
        }
        EXPECT_EQ(GetActiveXVersion(), 170);
    }
    EXPECT_EQ(GetActiveXVersion(), 172);
}

// Without a card a card field is refused with an empty text, which the host
// cannot take for a field's.
TEST(BeforeStart, CardFieldsWithoutACardAreEmptyTexts)
{
    TAbiVariant text{};
    EXPECT_EQ(GetClipaSnipURL(&text), 28);
    ASSERT_EQ(text.fVt, TABI_VT_BSTR);
    EXPECT_EQ(plat::BstrToAnsi(text.fBstr), "");
    KernelBstr_Free(text.fBstr);
}

// The animation player's version is its library's own text.
TEST(BeforeStart, FlashVersionIsThePlayerLibrarysText)
{
    TAbiVariant version{};
    EXPECT_EQ(GetFlashDLLVersion(&version), 0);
    EXPECT_EQ(version.fVt, TABI_VT_BSTR);
    ASSERT_NE(version.fBstr, nullptr);
    EXPECT_EQ(plat::BstrToAnsi(version.fBstr), FL_Version());
    KernelBstr_Free(version.fBstr);
}

class CoreTimerTest : public BrowserTest {};

// Ten core timers at once, lowest free id first; the eleventh is refused.
TEST_F(CoreTimerTest, EleventhIsRefusedAndIdsAreReused)
{
    auto proc = [](void*) {};
    std::vector<int32_t> ids;
    for (int i = 0; i < kCoreTimer_Count; ++i)
        ids.push_back(CoreTimer_Set(nullptr, 1000, proc, nullptr));
    for (int i = 0; i < kCoreTimer_Count; ++i)
        EXPECT_EQ(ids[i], 100 + i);
    EXPECT_EQ(CoreTimer_Set(nullptr, 1000, proc, nullptr), 0);
    EXPECT_EQ(CoreTimer_Kill(nullptr, 102), 1);
    EXPECT_EQ(CoreTimer_Set(nullptr, 1000, proc, nullptr), 102);
    for (int32_t id : ids)
        (void)CoreTimer_Kill(nullptr, id);
    // A timer the platform refuses frees its entry again.
    HostWnd_SetTimerRefusal(100, 100);
    EXPECT_EQ(CoreTimer_Set(nullptr, 1000, proc, nullptr), 0);
    HostWnd_SetTimerRefusal(1, 0);
    EXPECT_EQ(CoreTimer_Set(nullptr, 1000, proc, nullptr), 100);
    (void)CoreTimer_Kill(nullptr, 100);
}

// A core timer runs its procedure once although its window timer goes on.
TEST_F(CoreTimerTest, ProcedureRunsOnce)
{
    static int runs;
    runs = 0;
    const int32_t id = CoreTimer_Set(nullptr, 0, [](void*) { ++runs; }, nullptr);
    ASSERT_NE(id, 0);
    for (int i = 0; i < 5; ++i)
        (void)plat::LoopRunUntilIdle(20);
    EXPECT_EQ(runs, 1);
    (void)CoreTimer_Kill(nullptr, id);
}

// Each first-line kernel has by its plain name every export of the newest
// build's table but the ones its build has not, and those it has not.
TEST(Exports, EachFirstLineKernelHasTheExportsOfItsBuild)
{
    const std::vector<std::string> older = {"ActivateBrowserWindow",         "CloseAllInactiveBrowserWindow",
                                            "CloseBrowserWindow",            "EndFlashInputTextUTF8",
                                            "GetCurrentFocusInfo",           "GetMaxTabsCount",
                                            "HTMLTemplate_IsLoaded",         "SelectCurrentLinkWithNewWindow",
                                            "SetLocationWithNewWindow",      "SetVPMode"};
    const auto with = [&](std::initializer_list<const char*> more) {
        std::vector<std::string> names = older;
        names.insert(names.end(), more.begin(), more.end());
        return names;
    };
    const struct {
        const char* kernel;
        std::vector<std::string> absent;
    } rows[] = {
        {"nexasim_0901", {}},
        {"nexasim_0802", older},
        {"nexasim_0801", with({"GetClipaSnipLM"})},
        {"nexasim_0702", with({"GetClipaSnipLM", "SetMainWnd"})},
        {"nexasim_0602", with({"GetClipaSnipLM", "SetMainWnd", "ClearFlashMobileSharedObject"})},
    };
    for (const auto& row : rows) {
        plat::Library kernel;
        ASSERT_TRUE(kernel.load(std::string(NX_BIN_DIR) + "/" + row.kernel + ".so")) << kernel.error();
        for (const char* exported : kKernelExportNames) {
            const bool absent = std::find(row.absent.begin(), row.absent.end(), exported) != row.absent.end();
            EXPECT_EQ(kernel.symbol(exported) == nullptr, absent) << row.kernel << " " << exported;
        }
    }
}

// The older kernels also export engine functions by their plain names, each
// running the operation of its name; the sixth generation has no plug-in of
// the later animation player to export.
TEST(Exports, TheOlderKernelsExportTheEngineByName)
{
    const struct {
        const char* kernel;
        bool engine;
        bool player;
    } rows[] = {{"nexasim_0901", false, false}, {"nexasim_0802", true, true}, {"nexasim_0801", true, true},
                {"nexasim_0702", true, true},   {"nexasim_0602", true, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kernel);
        plat::Library kernel;
        ASSERT_TRUE(kernel.load(std::string(NX_BIN_DIR) + "/" + row.kernel + ".so")) << kernel.error();
        for (const char* name : {"tova_std_memory_alloc", "TBrowser_WindowReload", "HTTPStream_New", "SSL_Initialize"})
            EXPECT_EQ(kernel.symbol(name) != nullptr, row.engine) << name;
        EXPECT_EQ(kernel.symbol("TFlashLitePlugin_Play") != nullptr, row.player);
        EXPECT_EQ(kernel.symbol("TNSPlugin_RegisterFlashLiteClass") != nullptr, row.engine);
        using Inflate = void (*)(TRect*, int32_t, int32_t);
        const auto inflate = kernel.function<Inflate>("TRect_Inflate");
        ASSERT_EQ(inflate != nullptr, row.engine);
        if (!inflate)
            continue;
        TRect r;
        TRect_SetXYWH(&r, 10, 20, 30, 40);
        TRect expected = r;
        TRect_Inflate(&expected, 3, -4);
        inflate(&r, 3, -4);
        EXPECT_TRUE(TRect_IsEqual(&r, &expected));
        EXPECT_NE(reinterpret_cast<void*>(inflate), reinterpret_cast<void*>(&TRect_Inflate));
    }
}

// The secure-connection liveness query is exported by the generations that
// offer it, and only by them.
TEST(Exports, TheLivenessQueryIsExportedFromTheEighthToTheSixthGeneration)
{
    const struct {
        const char* kernel;
        bool exported;
    } rows[] = {{"nexasim_0901", false}, {"nexasim_0802", true}, {"nexasim_0801", true},
                {"nexasim_0702", true},  {"nexasim_0602", true}};
    for (const auto& row : rows) {
        plat::Library kernel;
        ASSERT_TRUE(kernel.load(std::string(NX_BIN_DIR) + "/" + row.kernel + ".so")) << kernel.error();
        using IsAlive = int32_t (*)(void*);
        const auto query = kernel.function<IsAlive>("TSSL_IsAlive");
        EXPECT_EQ(query != nullptr, row.exported) << row.kernel;
    }
}

}  // namespace

// A host that answers a start-up callback by starting or ending the browser
// again must not start a second core over the first, nor lose its end.
TEST_F(StartTest, ANestedStartOrEndFromAStartUpCallback)
{
    struct Case {
        int slot;
        bool end;
    };
    for (const Case c : {Case{29, false}, Case{31, false}, Case{23, false}, Case{29, true}, Case{23, true}}) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << (c.end ? " end" : " start"));
        int32_t nested = -1;
        host.onCall = [&](int slot) {
            if (slot != c.slot || nested != -1)
                return;
            if (c.end) {
                nested = 0;
                EndBrowser();
            } else {
                nested = StartRecordedBrowser();
            }
        };
        const int32_t result = StartRecordedBrowser();
        host.onCall = nullptr;
        EXPECT_EQ(result, 0);
        EXPECT_EQ(GetBrowserWnd()->fRunning, c.end ? 0 : 1);
        EXPECT_EQ(GetBrowserGlue()->fStarted, c.end ? 0 : 1);
        EndBrowser();
        EXPECT_EQ(GetBrowserGlue()->fCoreHeap, nullptr);
        ASSERT_EQ(StartRecordedBrowser(), 0) << "and a later start is clean";
        EndBrowser();
    }
}
