// Host layer: the browser glue's start and end of the core, and the
// procedures it hands the core.
#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "generation.h"

#include "platform/sys/codepage.h"
#include "platform/sys/debug.h"
#include "platform/sys/sync.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/startup/sk3atx_CorePeers.h"
#include "platform/loop/cursor.h"
#include "platform/ui/ui.h"
#include "application/win32/sk3atx/content/sk3atx_Download.h"
#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"
#include "application/win32/sk3atx/display/sk3atx_EmbedWindowWnd.h"
#include "application/win32/sk3atx/controls/sk3atx_FormControlWnd.h"
#include "tova/libplate/pltoolkit.h"
#include "application/win32/sk3atx/controls/sk3atx_InlineEditWnd.h"
#include "application/win32/sk3atx/net/sk3atx_SSLLog.h"
#include "application/win32/sk3atx/controls/sk3atx_SnippetButtonHooks.h"
#include "application/win32/sk3atx/controls/sk3atx_SnippetButtonPlate.h"
#include "application/win32/sk3atx/controls/sk3atx_SnippetButtonWnd.h"
#include "script/tjs_engine.h"
#include "package/tova/package/mime/tova_mime_gen.h"
#include "tova/libinet/http/tova_httpchannel.h"
#include "tova/libssl/tova_ssl_builtin_roots.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"

#include <cstdlib>
#include <cstring>

namespace {

// The memory mutex the tank takes around every operation; it serialises the
// tank with the kernel background thread. It outlives every start.
plat::CriticalSection gMemoryMutex;

int32_t gHostMemRefusal = 0;  // 0: refuse nothing

// ---- The host records of the native controls, the inline editor, the
// snippet buttons and the plug-in windows. The libraries keep the pointers,
// so the records live here for the whole start.

CBrowserGlue* GlueOf(void* user) { return static_cast<CBrowserGlue*>(user); }

void Host_FocusBrowser(void*)
{
    if (CBrowserWnd* wnd = GetBrowserWnd(); wnd && wnd->fWindow)
        (void)plat::ui::FocusSet(wnd->fWindow);
}
THostWindow Host_MainWindow(void*)
{
    CBrowserWnd* wnd = GetBrowserWnd();
    return wnd ? wnd->fWindow : 0;
}
int32_t Host_ProgressingWindows(void* user)
{
    CBrowserGlue* glue = GlueOf(user);
    return glue->fBrowser && glue->fBrowser->fInitialized ? TBrowser_NumOfProgressingWindows(glue->fBrowser) : 0;
}
void Host_FeedbackKey(void*, int32_t key, int32_t down) { CBrowserWnd_NotifyFeedbackKeyEvent(key, down); }
void Host_StyleState(void*, int32_t mode) { CBrowserWnd_NotifyNxStyleState(mode); }
void Host_FocusedControl(void*, THostWindow window)
{
    CBrowserWnd_NotifyCurrentFocusedControl(static_cast<int32_t>(window));
}
void Host_ScrollPane(void* user, THostWindow paneWindow, int32_t amount)
{
    CBrowserGlue* glue = GlueOf(user);
    CPane* pane = CPane_FromWindow(paneWindow);
    if (glue->fBrowser && pane && pane->fPageWindow)
        TBrowser_PaneScrollBy(glue->fBrowser, static_cast<TBrowserPane*>(pane->fPageWindow), 0, amount);
}
tova_bool Host_HasBrowser(void* user) { return GlueOf(user)->fBrowser ? tova_true : tova_false; }
void Host_LimitedProcess(void* user, tova_bool on)
{
    // The core's loop must come back to normal processing when the dialog ends.
    if (on) {
        TBrowserMain_SwitchToLimitedProcess(&GlueOf(user)->fMain);
        (void)TBrowserMain_WakeUp(&GlueOf(user)->fMain);
    } else {
        TBrowserMain_SwitchToNormalProcess(&GlueOf(user)->fMain);
    }
}
void Host_Message(void*, const char* text, const char* title, int32_t flags)
{
    (void)CBrowserWnd_NotifyShowMessageBox(text, title, flags);
}

void InstallControlHosts(CBrowserGlue* glue)
{
    TStartupArea& hosts = glue->fAreas.fStartup;
    hosts.fNativeHost = TNativeControlHost{};
    hosts.fNativeHost.user = glue;
    hosts.fNativeHost.language = glue->fLanguage;
    hosts.fNativeHost.progressingWindows = Host_ProgressingWindows;
    hosts.fNativeHost.focusBrowser = Host_FocusBrowser;
    hosts.fNativeHost.mainWindow = Host_MainWindow;
    hosts.fNativeHost.feedbackKey = Host_FeedbackKey;
    hosts.fNativeHost.styleState = Host_StyleState;
    hosts.fNativeHost.focusedControl = Host_FocusedControl;
    hosts.fNativeHost.scrollPane = Host_ScrollPane;
    hosts.fNativeHost.hasBrowser = Host_HasBrowser;
    hosts.fNativeHost.limitedProcess = Host_LimitedProcess;
    hosts.fNativeHost.message = Host_Message;
    NativeControl_SetHost(&hosts.fNativeHost);

    hosts.fInlineHost = TInlineHost{};
    hosts.fInlineHost.user = glue;
    hosts.fInlineHost.focusBrowser = Host_FocusBrowser;
    hosts.fInlineHost.feedbackKey = Host_FeedbackKey;
    hosts.fInlineHost.styleState = Host_StyleState;
    hosts.fInlineHost.focusedControl = Host_FocusedControl;
    InlineEdit_SetHost(&hosts.fInlineHost);

    hosts.fSnipHost = TSnipHost{};
    hosts.fSnipHost.user = glue;
    SnipButton_SetHost(&hosts.fSnipHost);

    hosts.fPlateHost = TPlateHookHost{};
    hosts.fPlateHost.user = glue;
    hosts.fPlateHost.focusBrowser = Host_FocusBrowser;
    PlateHook_SetHost(&hosts.fPlateHost);

    hosts.fEmbedHost = TEmbedHost{};
    hosts.fEmbedHost.user = glue;
    hosts.fEmbedHost.focusBrowser = Host_FocusBrowser;
    hosts.fEmbedHost.feedbackKey = Host_FeedbackKey;
    EmbedWnd_SetHost(&hosts.fEmbedHost);

    FormControl_FillHosts(glue, &hosts.fNativeHost, &hosts.fInlineHost, &hosts.fSnipHost, &hosts.fPlateHost);
    EmbedWnd_FillHost(glue, &hosts.fEmbedHost);
    PlateHook_Reset();
}

void RemoveControlHosts()
{
    NativeControl_SetHost(nullptr);
    InlineEdit_SetHost(nullptr);
    SnipButton_SetHost(nullptr);
    PlateHook_SetHost(nullptr);
    EmbedWnd_SetHost(nullptr);
}

void GlueDebug_Print(const char* text)
{
    plat::DebugOutput(text ? text : "");
    plat::DebugOutput("\n");
}

void GlueDebug_Assert(const char* text)
{
    plat::DebugOutput("[ASSERT] ");
    plat::DebugOutput(text ? text : "");
    plat::DebugOutput("\n");
}

// The core's request for a new window for a pane's link: a page window that
// inherits from the opener, listed, or none when five windows exist.
TBrowserPane* Glue_NewWindowRequest(void* data, TBrowserPane* opener, const char* url, int32_t length)
{
    // The window opens empty: the open-window reply loads the link's request into it.
    (void)url;
    (void)length;
    auto* glue = static_cast<CBrowserGlue*>(data);
    if (glue->fWindowCount >= kGlueWindow_MaxListed)
        return nullptr;
    TBrowserWindow* core = opener ? opener->fWindow : nullptr;
    CGlueWindow* window = CBrowserGlue_CreatePageWindow(glue, &core);
    if (!window)
        return nullptr;
    if (CBrowserGlue_AddWindow(glue, window) < 0) {
        CBrowserGlue_CloseWindow(glue, window);
        return nullptr;
    }
    return CGlueWindow_RootPane(glue, window);
}

// The glue's key handling for the router: the key listener works on the core
// window the event is aimed at. Each reports the event handled but not
// consumed.
int32_t GlueUIEvent_KeyOp(TUIEvent* event, TGlueKeyOp TGlueKeyListenerClass::*which)
{
    CGlueKeyListener* listener = GetBrowserGlue() ? GetBrowserGlue()->fKeyListener : nullptr;
    const TGlueKeyOp op = listener ? listener->fClass->*which : nullptr;
    const int32_t key = event->fKind == kUIEvent_KeyPress ? event->fChar : event->fKey;
    if (op)
        (void)op(listener, event->fWindow, event->fWindow, event->fDetail, key,
                 static_cast<uint32_t>(event->fModifiers));
    return 1;
}

int32_t GlueUIEvent_KeyDown(TUIEventHandler*, TUIEvent* event)
{
    return GlueUIEvent_KeyOp(event, &TGlueKeyListenerClass::fOnKeyDown);
}
int32_t GlueUIEvent_KeyUp(TUIEventHandler*, TUIEvent* event)
{
    return GlueUIEvent_KeyOp(event, &TGlueKeyListenerClass::fOnKeyUp);
}
int32_t GlueUIEvent_KeyChar(TUIEventHandler*, TUIEvent* event)
{
    return GlueUIEvent_KeyOp(event, &TGlueKeyListenerClass::fOnKeyChar);
}

// The host window of the event's pane (its drawing pane), none without one.
THostWindow PaneWindowOf(const TUIEvent* event)
{
    const auto* pane = static_cast<const CPane*>(TBrowserPane_HostPane(event->fPane));
    return pane ? pane->fWindow : THostWindow{};
}

// A press of the first button on the page itself takes the pointer for the
// pane's host window (unless the window that got the press holds it
// already); the release gives it back.
int32_t GlueUIEvent_Capture(TUIEventHandler*, TUIEvent* event)
{
    const THostWindow window = PaneWindowOf(event);
    if (!(event->fFlags & kUIEvent_Prevented) && !event->fItem && event->fKey == 0 && window &&
        plat::PointerCaptureGet() == plat::kNoWindow)
        (void)plat::PointerCaptureSet(window);
    return 1;
}

int32_t GlueUIEvent_Release(TUIEventHandler*, TUIEvent* event)
{
    const THostWindow window = PaneWindowOf(event);
    if (window && plat::PointerCaptureGet() == window)
        plat::PointerCaptureRelease();
    return 1;
}

int32_t GlueUIEvent_Accept(TUIEventHandler*, TUIEvent*) { return 1; }

void InitUIEvents(CBrowserGlue* glue)
{
    TUIEventHandler* router = &glue->fUIEventHandler;
    (void)TUIEventHandler_Initialize(router, glue->fBrowser);
    (void)TUIEventHandler_SetAcceptHandleProcs(router, kUIEvent_KeyDown, TUIEventHandler_DefaultAccept,
                                               GlueUIEvent_KeyDown);
    (void)TUIEventHandler_SetAcceptHandleProcs(router, kUIEvent_KeyUp, TUIEventHandler_DefaultAccept,
                                               GlueUIEvent_KeyUp);
    (void)TUIEventHandler_SetAcceptHandleProcs(router, kUIEvent_KeyPress, TUIEventHandler_DefaultAccept,
                                               GlueUIEvent_KeyChar);
    (void)TUIEventHandler_SetAcceptHandleProcs(router, kUIEvent_PointerDown, TUIEventHandler_DefaultAccept,
                                               GlueUIEvent_Capture);
    (void)TUIEventHandler_SetAcceptHandleProcs(router, kUIEvent_PointerUp, TUIEventHandler_DefaultAccept,
                                               GlueUIEvent_Release);
    (void)TUIEventHandler_SetAcceptHandleProcs(router, kUIEvent_PointerMove, TUIEventHandler_AcceptAlways,
                                               GlueUIEvent_Accept);
}

// The label of the file-selection widget's button.
constexpr char kBrowseLabelUtf8[] = "\xE5\x8F\x82\xE7\x85\xA7";  // "参照"

}  // namespace

// ---- Host allocator -------------------------------------------------------------------------
// The platform's allocator, as the tank's peer procedures and for the core's
// heap area; nothing of the kernel's own is allocated here.

void* HostMem_Alloc(int32_t size)
{
    if (size < 0 || (gHostMemRefusal > 0 && size >= gHostMemRefusal))
        return nullptr;
    return std::malloc(static_cast<size_t>(size));
}

void* HostMem_Realloc(void* block, int32_t size)
{
    if (size < 0)
        return nullptr;
    return std::realloc(block, static_cast<size_t>(size));
}

void HostMem_Free(void* block)
{
    std::free(block);
}

void HostMem_SetRefusal(int32_t minimumSize)
{
    gHostMemRefusal = minimumSize;
}

// ---- Object ------------------------------------------------------------------------------

void CBrowserGlue_Construct(CBrowserGlue* glue, const TBrowserGlueClass* cls)
{
    // Every field zero but the areas' record, which has starting values of its own.
    std::memset(static_cast<void*>(glue), 0, sizeof(*glue));
    HostAreas_Reset(&glue->fAreas);
    glue->fClass = cls;
    glue->fBrowser = &glue->fOwnBrowser;
    glue->fOperatorFields[2] = -1;
    // No encoding picked and no default yet: the pages' sniffer follows the
    // browser's language set until the host picks one (a language set of 0
    // would read every page that names no set as Western).
    glue->fSettings.fCharcodeSet = -1;
    glue->fSettings.fDefaultCharset = -1;
    glue->fSettings.fLangsetCore = -1;
    // Pages run scripts until the host says otherwise, as the main program's
    // own setting starts: a host that never calls SetUseScript loses none.
    glue->fSettings.fUseScript = 1;
    glue->fNextWindowId = 1;
}

void CBrowserGlue_ReleaseHostData(CBrowserGlue* glue)
{
    THostSettings& s = glue->fSettings;
    for (THostText* text :
         {&s.fHostsFilePath, &s.fSimulateMode, &s.fGpsLocationData, &s.fMyProfileData, &s.fDataSaveDirectory})
        HostText_Free(text);
    GluePrefs_ReleaseTexts(&glue->fPrefs);
    BrowserData_Forget(glue);
}

TBrowser* CBrowserGlue_Browser(CBrowserGlue* glue)
{
    return glue->fBrowser;
}

namespace {

// After each step of the core: the focus may have gone from one frame to
// another, which the frames' drawing panes are not told of.
int32_t Glue_AfterProgress(TBrowserMain* main)
{
    const auto* glue = static_cast<const CBrowserGlue*>(main->fUserData);
    if (const CGlueWindow* active = glue ? glue->fActiveWindow : nullptr; active && active->fCoreWindow)
        CPane_FollowFocusFrame(active->fCoreWindow);
    return kBrowserMain_IdleDelay;
}

}  // namespace

int32_t CBrowserGlue_InitMain(CBrowserGlue* glue)
{
    if (!TBrowserMain_Initialize(&glue->fMain, glue->fBrowser, &glue->fTimer, glue))
        return 0;
    glue->fMain.fPostProgressProc = Glue_AfterProgress;
    return 1;
}

void CBrowserGlue_FinalizeMain(CBrowserGlue* glue)
{
    TBrowserMain_Finalize(&glue->fMain);
}

void CBrowserGlue_OnCoreTimer(CBrowserGlue* glue)
{
    (void)glue;
}

// ---- Start and end --------------------------------------------------------------------

namespace {

// The page's form controls are the toolkit's components, drawn in the
// skin's style; off, they are the host's own windows. A start reads it.
bool gToolkitControlsAsked = true;

void Glue_SocketReady(void* argument, int32_t socket)
{
    TBrowser_SocketReady(static_cast<TBrowser*>(argument), socket);
}

}  // namespace

void CBrowserGlue_SetToolkitControls(tova_bool on) { gToolkitControlsAsked = on != 0; }

int32_t CBrowserGlue_Initialize(CBrowserGlue* glue)
{
    HostAreas_Reset(&glue->fAreas);
    // Window ids are the host's names of this run's windows: a host that
    // starts the browser again (a restart, a second program in one process)
    // meets the same ids as on a first start.
    glue->fNextWindowId = 1;
    glue->fStarted = 1;
    glue->fCoreHeap = HostMem_Alloc(kCoreHeapBytes);
    if (!glue->fCoreHeap) {
        glue->fStarted = 0;
        return 2;
    }
    CorePeer_DebugLogDebugProc(GlueDebug_Print, GlueDebug_Print, GlueDebug_Assert);
    if (glue->fClient)
        CBrowserClient_Attach(glue->fClient, glue);
    if (glue->fKeyListener)
        CGlueKeyListener_Attach(glue->fKeyListener, glue);
    CorePeer_NetInitialize();
    Win32GUI_CreateSharedDIBHeader();
    Win32GUI_InitAWSInterfaces(&glue->fDisplayInterface, &glue->fEmbedInterface);
    InstallControlHosts(glue);
    if (!tova_lib_initialize(glue->fCoreHeap, kCoreHeapBytes)) {
        // The core library cannot run on the area: the core failed to start.
        HostMem_Free(glue->fCoreHeap);
        glue->fCoreHeap = nullptr;
        CorePeer_NetFinalize();
        Win32GUI_Finalize();
        RemoveControlHosts();
        glue->fStarted = 0;
        return 7;
    }
    tova_std_memory_set_mutex(&gMemoryMutex);
    const TTankPeerProcs procs{HostMem_Alloc, HostMem_Realloc, HostMem_Free};
    tova_std_memory_set_peer_procs(&procs);
    const TTankInfo info{0x400000, 0x40000, 1};
    tova_std_memory_set_tank_info(&info);

    TBrowser* browser = glue->fBrowser;
    if (!TBrowser_StandardInitialize(browser)) {
        CBrowserGlue_Finalize(glue);
        return 7;
    }
    // The loop sleeps while the browser's connections wait, until a socket
    // is ready or a time-out is due, instead of polling them.
    CorePeer_NetSetWakeUp(Glue_SocketReady, browser);
    TBrowser_SetCharFallbackProc(browser, Glue_CharFallback);
    TBrowser_SetNewWindowProc(browser, Glue_NewWindowRequest, glue);
    TBrowser_RegisterChannel(browser, 0, TBrowser_HTTPChannel(browser));
    TBrowser_RegisterChannel(browser, 1, TBrowser_HTTPChannel(browser));
    TBrowser_RegisterChannel(browser, 2, TBrowser_SecondChannel(browser));
    TBrowser_RegisterChannel(browser, TOVA_URLSCHEME_ABOUT, TBrowser_AboutChannel(browser));
    // Right after the built-in schemes, so that they are 7 and 8; mail
    // addresses take queries (a form sent to one carries its fields).
    (void)URLSchemeInfo_Register(&browser->fURLSchemeInfo, "mailto:", 0x10);
    (void)URLSchemeInfo_Register(&browser->fURLSchemeInfo, "tel:", 0);
    // What the pages' scripts of this generation's handsets lack; the
    // preferences set only the flags below these.
    browser->fScriptEngineClass.fBind.fFlags |= Kernel_Generation().fScriptFlags;
    TBrowser_PageDepotClass(browser)->fPlaceholderKind = Kernel_Generation().fImagePlaceholder;
    // How its handsets' panes move within a document and take a pending scroll.
    browser->fPaneSteps = Kernel_Generation().fPaneSteps;
    browser->fWindowReloadByFlag = Kernel_Generation().fWindowReloadByFlag;
    browser->fVisitClass.fOlderRules = Kernel_Generation().fVisitStoreOlder ? tova_true : tova_false;
    browser->fSelectedImageAnyKind = Kernel_Generation().fBrowserCoreOlder;
    TBrowser_PageDepotClass(browser)->fTargetDropKeepsOrders = Kernel_Generation().fTargetDropKeepsOrders;
    browser->fScriptEngineClass.fBind.fStyleReadByTable = Kernel_Generation().fStyleReadByTable;
    browser->fScriptEngineClass.fBind.fReloadAsNewRequest = Kernel_Generation().fReloadAsNewRequest;
    if (TJSClass* engine = browser->fScriptEngineClass.fScriptClass; engine && Kernel_Generation().fScriptTextEndsAtNul)
        engine->fFlags |= kTJSClass_TextEndsAtNul;
    // Its handsets' message texts and built-ins.
    if (TJSClass* engine = browser->fScriptEngineClass.fScriptClass)
        engine->fFlags |= Kernel_Generation().fScriptEngineFlags;
    // How the handsets hand their plug-ins events, streams and timers.
    TBrowser_PluginRegistry(browser)->fHostFlags = Kernel_Generation().fPluginHostFlags;
    if (Kernel_Generation().fBrowsingModes)
        TBrowser_UseBrowsingModes(browser);
    if (Kernel_Generation().fXMLRulesOlder)
        TBrowser_UseOlderXMLRules(browser);
    TNmlScriptor_SetInstanceSetsLineLength(!Kernel_Generation().fMimeInstanceNoLineLength);
    TBrowser_PageDepotClass(browser)->fInputFormatBytes = Kernel_Generation().fInputFormatBytes;
    // The layout's test programs link no generation record either.
    if (browser->fPageClasses) browser->fPageClasses->fEditorClass.fOlderBoxes = Kernel_Generation().fLayoutOlderBoxes;
    TBrowser_UseOlderStyles(browser, Kernel_Generation().fStyleValuesOlder, Kernel_Generation().fElementStylesPixels,
                            Kernel_Generation().fPaneLayoutPageArea);
    // How its handsets' parser builds the tree and which handlers it knows.
    if (browser->fPageClasses && Kernel_Generation().fHTMLTreeOlder)
        browser->fPageClasses->fHTMLParser.fFlags |= TOVA_HTML_CLASS_OLDER_TREE;
    // When what a script writes after loading replaces the page.
    if (browser->fPageClasses)
        browser->fPageClasses->fNetDocClass.fWriteDelayFromFirst = Kernel_Generation().fWriteDelayFromFirst;
    // How its handsets finish lines and size tables and replaced objects.
    if (TPageEditorClass* editors = TBrowser_PageEditorClass(browser))
        editors->fOlderLineRules = Kernel_Generation().fLayoutLineRules;
    TBrowser_PageDepotClass(browser)->fFramesOlder = Kernel_Generation().fFramesOlder;
    TBrowser_PageDepotClass(browser)->fCellImagesOlder = Kernel_Generation().fCellImagesOlder;
    // Its pointer input and document changes, for the same reason.
    if (TPageEditorClass* editors = TBrowser_PageEditorClass(browser))
        editors->fOlderInput = Kernel_Generation().fLayoutInputOlder ? tova_true : tova_false;
    if (browser->fPageClasses && Kernel_Generation().fPageMutationOlder)
        browser->fPageClasses->fPageMaker.fMakerFlag |= TOVA_HTMLPMAKER_OLDER_MUTATION;
    // The URL, network and secure-connection modules link into test
    // programs without a generation record, so they read the older forms
    // from their own words.
    if (Kernel_Generation().fURLStringsOlder)
        browser->fURLSchemeInfo.fFlags |= TOVA_URLSCHEMEINFO_FLAG_OLDER;
    if (Kernel_Generation().fCertNamesOlder)
        SSL_SetFlag(&browser->fSSL, TOVA_SSL_CLASS_OLDER_NAMES, tova_true);
    // The pool's older answers (TOVA_HTTP_POOL_OLDER_ANSWERS) stay off: the
    // older request and error pages that read its raw codes are not here, and
    // without them a refused hello is never retried and a refused certificate
    // shows as a page that could not be loaded.
    if (Kernel_Generation().fNetworkOlder && browser->fHTTPChannel)
        browser->fHTTPChannel->fStreamClass.fCookieStore.fOptions |= TOVA_HTTPCOOKIE_OPT_OLDER;

    glue->fToolkitControls = 0;
    glue->fWidgetContext = TPWSGlobalContext_New(browser);
    if (glue->fWidgetContext) {
        TPWSGlobalContext_SetInterfaces(glue->fWidgetContext, &glue->fDisplayInterface, &glue->fEmbedInterface);
        (void)TPWSGlobalContext_Setup(glue->fWidgetContext);
        // The toolkit's record over the host's is the host's own while the
        // toolkit draws nothing itself: the core draws through it directly.
        TBrowser_SetAWSInterfaceX(browser, 0, &glue->fDisplayInterface, &glue->fEmbedInterface);
        glue->fInlineEditOwner = nullptr;
        glue->fInlineEditWindow = nullptr;
        Win32GUI_InstallPlateHooks(glue->fWidgetContext, glue);
        TPWSGlobalContext_SetDefaultStyle(glue->fWidgetContext);
        TPWSGlobalContext_SetNotifyProc(glue->fWidgetContext, Glue_PlateFocusNotify, glue);
        TPWSFileParam param;
        TPWSFileParam_Initialize(&param, kFocusFrame_Width, int32_t(kFocusFrame_Color), kFocusFrame_Style);
        param.fSettings[0] = 0;
        param.fSettings[1] = 0;
        param.fSettings[2] = -1;
        param.fSettings[3] = 2147483647;
        // The older handsets' button says "select" in every language.
        if (Kernel_Generation().fFileControlSelectButton)
            std::memcpy(param.fLabel, "select", 6);
        else if (const auto label = plat::Utf8ToAnsi(kBrowseLabelUtf8); label && label->size() < sizeof(param.fLabel))
            std::memcpy(param.fLabel, label->data(), label->size());
        TPWSGlobalContext_SetFileParam(glue->fWidgetContext, &param);
        // The core draws through the toolkit's record; the host's wrappers stand in ten of its words.
        // The embed record's show is the operator glue's to patch, at its start.
        if (TPWSToolkit_Build(glue->fWidgetContext))
            (void)Win32GUI_PatchPlateInterface(browser);
        // Then the control words of the record the core calls become the
        // toolkit's components, drawn through the record as it stands now.
        glue->fToolkitControls =
            gToolkitControlsAsked && TPLToolkit_TakeControls(browser, &glue->fDisplayInterface) ? 1 : 0;
        if (glue->fToolkitControls)
            Win32GUI_InstallToolkitHooks(glue);
    }
    CBrowserGlue_SetPixelMapTypes(glue, GetBrowserWnd()->fDepth.fDepth);
    TBrowser_SetDefaultImage(browser);
    // A document may take a quarter of the tank: a page of text needs about
    // two and a half times its bytes again to be made and laid out, so the
    // rest is room to make what came of it, where a page that filled the
    // tank with its bytes would be drawn blank.
    TBrowser_SetContentStoreLimit(browser, kCoreHeapBytes / kDocumentShareOfTank);

    if (!TBrowserTimerImpl_Initialize(&glue->fTimer, CoreTimer_Set, CoreTimer_Kill, glue) ||
        !TBrowserCommandHandler_Initialize(&glue->fCommandHandler, browser, Glue_CommandProc, glue) ||
        !glue->fClass->fInitMain(glue)) {
        CBrowserGlue_Finalize(glue);
        return 7;
    }
    (void)TBrowserMain_SetDefaultCommandHandler(&glue->fMain, &glue->fCommandHandler);
    // Not the blank page at once: a page the tank gave out on stays shown
    // as far as it came, and gives its memory back when the next page loads.
    (void)TBrowserMain_SetRecoverMemoryProc(
        &glue->fMain, [](TBrowserMain* main, uint32_t) { TBrowser_RecoverMemoryAtNextLoad(main->fBrowser); });
    CBrowserGlue_InitFocusHandlers(glue);
    TBrowser_EnableRedirectDialog(browser);
    TBrowser_EnablePostDialog(browser);
    TBrowser_EnableAuthDialog(browser);
    TBrowser_EnableServerCertConfirmDialog(browser);
    TBrowser_EnableClientCertSelectDialog(browser);
    FlashHost_Start(glue->fSettings.fSoundLib, HostWnd_TickCount());
    TCertList* list = nullptr;
    if (TBrowser_OpenCertDB(browser, &list) == 0) {
        // The built-in roots come from the system's trust store, which still
        // holds those of them that have not been withdrawn.
        (void)SSL_AddSystemRoots(list, kTovaBuiltInRootSubjects, kTovaBuiltInRoots);
        (void)SSL_RegisterCertStore(TBrowser_SSLClass(browser), list);
        TBrowser_CloseCertDB(browser, list);
    }
    SSL_SetDebugProc(TBrowser_SSLClass(browser), GlueSSLLog_Format, GlueSSLLog_Socket, GlueSSLLog_Session, GlueSSLLog_Alert);
    glue->fSSLLogTarget = 0;
    DownloadToFile_Reset(&glue->fDownload);
    (void)DownloadToFile_RegisterTypes(browser);
    ClipaViewer_Start(&glue->fClipaViewer);
    HTMLMailBox_SetDefaults(&glue->fMailBox);
    glue->fCaptureKind = 0;
    glue->fPDF.fUIMode = 0;
    // The glue outlives the browser: a document the last run showed is no
    // viewer of this one, which would refuse its first PDF for it.
    glue->fPDF.fActive = 0;
    InitUIEvents(glue);
    glue->fPlateVPStarted = TBrowser_PlateVP_Start(browser, &glue->fUIEventHandler) ? 1 : 0;
    if (glue->fPlateVPStarted) {
        TBrowser_PlateVP_SetOption(browser, 0);
        if (TVirtualPointer* pointer = VirtualPointer_Get(browser)) {
            VirtualPointer_SetMoveProc(pointer, Pointer_MoveProc);
            VirtualPointer_SetTimerProc(pointer, Glue_PointerTimer, glue);
        }
    }
    glue->fPointer = TGluePointerState{};
    glue->fCursors[0] = 1;
    glue->fCursors[1] = 104;
    glue->fCursors[2] = 2;
    return 0;
}

void CBrowserGlue_SetVirusCheck(CBrowserGlue* glue, tova_bool on)
{
    if (!glue->fBrowser)
        return;
    if (!on) {
        // Only unregistered: the documents of the browser keep the checkers
        // they made, whose classes are the factory's, until they go; the
        // factory goes with the browser (CBrowserGlue_DropVirusCheck).
        if (glue->fOwnVirusFactory && TBrowser_VirusCheckerFactory(glue->fBrowser) == glue->fOwnVirusFactory)
            (void)TBrowser_SetVirusCheckerFactory(glue->fBrowser, nullptr);
        return;
    }
    const TKernelVirusCheck* check = Kernel_Generation().fVirusCheck;
    if (!check)
        return;
    if (!glue->fOwnVirusFactory) {
        glue->fOwnVirusFactory = check->fCreate();
        if (!glue->fOwnVirusFactory)
            return;  // no store: the browser runs without a checker
        glue->fOwnVirusCheck = check;
    }
    (void)TBrowser_SetVirusCheckerFactory(glue->fBrowser, glue->fOwnVirusFactory);
}

namespace {

// After the browser, whose documents may still hold checkers of the
// factory's classes; before the tank, which holds the factory.
void DropVirusCheck(CBrowserGlue* glue)
{
    if (!glue->fOwnVirusFactory)
        return;
    CBrowserGlue_SetVirusCheck(glue, tova_false);
    glue->fOwnVirusCheck->fDestroy(glue->fOwnVirusFactory);
    glue->fOwnVirusFactory = nullptr;
    glue->fOwnVirusCheck = nullptr;
}

}  // namespace

void CBrowserGlue_Finalize(CBrowserGlue* glue)
{
    if (glue->fPlateVPStarted)
        TBrowser_PlateVP_Stop(glue->fBrowser);
    glue->fPlateVPStarted = 0;
    TUIEventHandler_Finalize(&glue->fUIEventHandler);
    ClipaViewer_End(&glue->fClipaViewer);
    HTMLMailBox_StopReading();
    HTMLMailBox_CloseViewer(&glue->fMailBox);
    glue->fDownload = TDownloadRecord{};
    FlashHost_Stop();
    TFocusHandler_Finalize(&glue->fFocusHandler1);
    TFocusHandler_Finalize(&glue->fFocusHandlers[0]);
    TFocusHandler_Finalize(&glue->fFocusHandlers[1]);
    glue->fClass->fFinalizeMain(glue);
    TBrowserCommandHandler_Finalize(&glue->fCommandHandler);
    TBrowserTimerImpl_Finalize(&glue->fTimer);
    CBrowserClient* client = glue->fClient;
    if (client)
        CBrowserClient_ReleaseTexts(client);
    if (glue->fToolkitControls) {
        TPLToolkit_SetHostEditor(glue->fBrowser, nullptr, nullptr);
        TPLToolkit_SetHostFileSelect(glue->fBrowser, nullptr, nullptr);
        TPLToolkit_ReleaseControls(glue->fBrowser);
        glue->fToolkitControls = 0;
    }
    TPWSToolkit_Release(glue->fWidgetContext);
    if (glue->fWidgetContext)
        TPWSGlobalContext_Delete(glue->fWidgetContext);
    glue->fWidgetContext = nullptr;
    // No readiness report may reach the browser once it is gone.
    CorePeer_NetSetWakeUp(nullptr, nullptr);
    if (glue->fBrowser->fInitialized)
        TBrowser_StandardFinalize(glue->fBrowser);
    DropVirusCheck(glue);
    if (glue->fCoreHeap) {
        tova_lib_finalize();
        HostMem_Free(glue->fCoreHeap);
        glue->fCoreHeap = nullptr;
    }
    CorePeer_NetFinalize();
    Win32GUI_Finalize();
    RemoveControlHosts();
    glue->fMain = TBrowserMain{};
    glue->fTimer = TBrowserTimerImpl{};
    glue->fCommandHandler = TBrowserCommandHandler{};
    glue->fLoading = 0;
    glue->fStarted = 0;
    HostAreas_Reset(&glue->fAreas);
}

void HostAreas_Reset(THostAreas* areas)
{
    // What the areas own goes back before the record forgets it: the fonts
    // and the shared header are host memory, and the default font may have
    // been made before a start.
    DisplayArea_Free(&areas->fDisplay);
    const TDisplayMode mode = areas->fDisplay.fMode;
    *areas = THostAreas{};
    if (mode.fChosen)
        areas->fDisplay.fMode = mode;
    NetArea_Reset();
}

// ---- Procedures and settings ------------------------------------------------------------

void CBrowserGlue_SetPixelMapTypes(CBrowserGlue* glue, int32_t depth)
{
    TNativePixelMapType types[2];
    DisplayDepth_NativePixelMapTypes(depth, types);
    for (const TNativePixelMapType& type : types)
        TBrowser_SetNativePixelMapType(glue->fBrowser, type.fKind, type.fType);
}

void Glue_PlateFocusNotify(void* data, void* plate, void* widget)
{
    (void)data;
    auto* pane = static_cast<TBrowserPane*>(plate);
    TBrowserWindow* window = pane ? pane->fWindow : nullptr;
    auto* host = window ? static_cast<CGlueWindow*>(TPLPlate_GetHostWindow(&window->fRootPane)) : nullptr;
    if (host)
        host->fWidgetFocused = widget ? 1 : 0;
}

void CBrowserGlue_UpdatePointerEdges(TBrowser* browser, TBrowserWindow* window)
{
    CBrowserGlue* glue = GetBrowserGlue();
    TVirtualPointer* pointer = VirtualPointer_Get(browser);
    uint32_t flags = 0;
    if (pointer)
        VirtualPointer_EdgeFlags(pointer, window, &flags);
    else
        tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, nullptr);
    if (glue)
        glue->fPointer.fEdges = flags & kGluePointer_EdgeMask;
}

void CBrowserGlue_InitFocusHandlers(CBrowserGlue* glue)
{
    TFocusHandler* one = &glue->fFocusHandler1;
    TFocusHandler_Initialize(one, glue->fBrowser);
    one->fType = 1;
    one->fFlags = (one->fFlags & ~7u) | 0u;
    TFocusHandler_SetBasicScrollAmount(one, 0, 30, 0);
    TFocusHandler_SetBasicScrollAmount(one, 1, 30, 0);
    TFocusHandler_SetAdjustScrollAmount(one, 0, 10, 0);
    TFocusHandler_SetAdjustScrollAmount(one, 1, 10, 0);

    TFocusHandler* three = &glue->fFocusHandlers[0];
    TFocusHandler_Initialize(three, glue->fBrowser);
    three->fType = 3;
    three->fFlags = (three->fFlags & ~7u) | 3u;

    TFocusHandler* four = &glue->fFocusHandlers[1];
    TFocusHandler_Initialize(four, glue->fBrowser);
    four->fType = 4;
    four->fFlags = (four->fFlags & ~7u) | 0u;
    TFocusHandler_SetBasicScrollAmount(four, 0, 90, 1);
    TFocusHandler_SetBasicScrollAmount(four, 1, 90, 1);
}

int32_t Glue_CharFallback(int32_t codePoint, int32_t charset, const char** text, int32_t* length)
{
    // One byte shared by every call, as the core copies the text at once.
    static char sLatin1Byte[1];
    if (charset == 1) {
        switch (codePoint) {
        case 127:
            *text = " ";
            *length = 1;
            return 1;
        case 169:
            *text = "(c)";
            *length = 3;
            return 1;
        case 174:
            *text = "(R)";
            *length = 3;
            return 1;
        case 183:
        case 8226:
            *text = "\x81\x45";  // the Shift_JIS middle dot
            *length = 2;
            return 1;
        default:
            return 0;
        }
    }
    if (charset == 4 && codePoint >= 0x80 && codePoint <= 0x9F) {
        sLatin1Byte[0] = static_cast<char>(codePoint);
        *text = sLatin1Byte;
        *length = 1;
        return 1;
    }
    return 0;
}

// ---- Key listener -------------------------------------------------------------------------

const TGlueKeyListenerClass kGlueKeyListener_Base = {
    .fDestruct = nullptr,
    .fOnKeyDown = nullptr,
    .fOnKeyUp = nullptr,
    .fOnKeyChar = nullptr,
    .fFourth = nullptr,
};

void CGlueKeyListener_Attach(CGlueKeyListener* listener, CBrowserGlue* glue)
{
    listener->fBrowser = glue->fBrowser;
    listener->fWnd = GetBrowserWnd();
    listener->fGlue = glue;
}
