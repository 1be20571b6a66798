// Operator extensions: the operator glue, its browser client and key listener.
#include "package/brek/brek_operator_glue.h"
#include "generation.h"

#include "application/win32/sk3atx/flash/sk3atx_FlashHost.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/startup/sk3atx_CorePeers.h"
#include "application/win32/sk3atx/display/sk3atx_EmbedWindowWnd.h"
#include "application/win32/sk3atx/net/sk3atx_SSLLog.h"
#include "package/brek/brek_clipaviewer.h"
#include "package/brek/brek_comm_log.h"
#include "package/brek/brek_errorpages.h"
#include "package/brek/brek_focus_move.h"
#include "package/brek/brek_mailbox.h"
#include "package/brek/brek_melody.h"
#include "package/brek/brek_timed_message.h"
#include "package/brek/brek_upload.h"
#include "package/brek/brek_viewers.h"
#include "package/brek/tova_bk2dlwindow.h"
#include "package/brek/tova_browser_brek.h"
#include "package/brek/tova_browser_brek2.h"
#include "package/brek/tova_cdfviewer.h"
#include "package/brek/package/flash3/brek_flash3.h"
#include "package/brek/package/tova_nuvoviewer.h"
#include "package/tova/package/libfl3/flash_host.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/noredist/pdf/nppdf/tova_pdfplugin.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_winpage.h"
#include "tova/libwww/browser/tova_browser_pane.h"

#include <cstring>

// The control's id of a load's error (its SK3ATX_INTERNAL_ERR_* list): the
// network's codes in the list's order, then the file channel's and the
// content loads' own.
int32_t BrekOperator_HostErrorId(int32_t code)
{
    static constexpr int32_t kNetwork[] = {-200, -199, -198, -197, -196, -195, -194, -193, -192,
                                           -191, -190, -189, -188, -187, -186, -185, -184, -183,
                                           -182, -180, -179, -177, -176, -175, -174};
    if (code == -1)
        return 0;
    if (code == -6)
        return 1;
    for (int32_t i = 0; i < static_cast<int32_t>(sizeof kNetwork / sizeof kNetwork[0]); ++i)
        if (kNetwork[i] == code)
            return 2 + i;
    if (code == -300 || code == -299)
        return code == -300 ? 27 : 28;
    if (code >= -600 && code <= -597)
        return 29 + (code + 600);
    return 49;
}

bool BrekOperator_HostHearsLoadError(int32_t code)
{
    // -181 and -178 are the user's own answers (no credentials, no
    // redirect), not failures.
    const bool network = code >= -200 && code <= -171 && code != -181 && code != -178;
    return network || (code >= -600 && code <= -597);
}

namespace {

COperatorGlue gOperatorGlue;
bool gOperatorGlueMade = false;

// A script's request origin of an event's handler; its value holds the
// event's type above its low twelve bits.
constexpr int16_t kOrigin_Event = 3;
// The events no user action causes.
constexpr uint32_t kEvent_Load = 12;
constexpr uint32_t kEvent_Unload = 13;
constexpr uint32_t kEvent_Abort = 14;
constexpr uint32_t kEvent_Error = 15;
// The opening's source kind when a script's window.open asked for it.
constexpr int32_t kOpenWindow_ByScript = 8;


void PDFWake(uintptr_t browser) { TBrowser_WakeUpHost(reinterpret_cast<TBrowser*>(browser)); }

TPDFPluginHostRecord gPDFHost{};

// ---- Glue operations -----------------------------------------------------------------------

int32_t OperatorGlue_Start(CBrowserGlue* glue)
{
    auto* self = reinterpret_cast<COperatorGlue*>(glue);
    // A part of the package that could not be made leaves the browser as it
    // was; the pages then show without it.
    if (Kernel_Generation().fOperatorPackageBrek2)
        (void)TBrowser_BREK2_Initialize(glue->fBrowser);
    else
        (void)TBrowser_BREK_Initialize(glue->fBrowser);
    // The handsets run the package's first browser mode: a text field counts
    // its limits in the bytes of the value's Shift_JIS form.
    TBrowser_BREK_SetBrowserMode(glue->fBrowser);
    TBrowser_BREK_SetFlashNum(glue->fBrowser, glue->fSettings.fFlashNum);
    (void)OperatorGlue_ApplyFlashDispMode(glue);
    CorePeer_BackgroundThreadStart();
    self->fBackgroundThread = 1;
    // The players register in the plug-in library's table as pages start them.
    glue->fFlashInstances = FlashHost_Instances();
    if (!BREK2Glue_MakeFlashHostServices(glue->fBrowser))
        tovaDebugPrintfPeer("operator start-up: the animation class could not be registered\n");
    // A page's PDF embed, or a PDF opened by its URL, finds the viewer's class.
    gPDFHost = TPDFPluginHostRecord{reinterpret_cast<uintptr_t>(glue->fBrowser), OperatorGlue_PDFMessage, PDFWake};
    if (!TNSPlugin_FindClassByName(TBrowser_PluginRegistry(glue->fBrowser), "pdf plugin name", -1) &&
        !TPDFPlugin_RegisterClass(TBrowser_PluginRegistry(glue->fBrowser), &gPDFHost, kPDFPlugin_MIMETypes,
                                  kPDFPlugin_Suffixes, kPDFPlugin_FileOpenNames))
        tovaDebugPrintfPeer("operator start-up: the PDF class could not be registered\n");
    // The core's embed record shows plug-in windows through the host's show
    // (nothing when the toolkit built no record).
    (void)Win32GUI_PatchEmbedShow(glue->fBrowser);
    BrekCommLog_Observe(glue);
    BrekErrorPages_Start(self);
    BrekMelody_Start(glue->fBrowser);
    if (!self->fDownloaderMade && TBK2Downloader_Initialize(&self->fDownloader, glue->fBrowser)) {
        (void)TRangeDownloader_Initialize(&self->fRangeDownloader, glue->fBrowser, &self->fDownloader);
        (void)TPPVDownloader_Initialize(&self->fPaidDownloader, glue->fBrowser, &self->fDownloader);
        TPPVDownloader_SetUserContentClass(&self->fPaidDownloader, &self->fMultiContentClass);
        self->fDLWindowHandler = {glue->fBrowser, TBK2Downloader_HandleWindowCommand, &self->fDownloader};
        const TBrowserCommandMatcher windows{6, uintptr_t(&self->fDownloader),
                                             uintptr_t(&TBK2Downloader_IsWindowCommand), 0};
        if (!TBrowserMain_AddCommandHandler(&glue->fMain, &self->fDLWindowHandler, &windows, nullptr))
            tovaDebugPrintfPeer("operator start-up: the download windows' handler could not be registered\n");
        self->fDownloaderMade = true;
    } else if (!self->fDownloaderMade) {
        tovaDebugPrintfPeer("operator start-up: the operator downloader could not be made\n");
    }
    return 1;
}

void OperatorGlue_Stop(CBrowserGlue* glue)
{
    auto* self = reinterpret_cast<COperatorGlue*>(glue);
    if (self->fBackgroundThread)
        CorePeer_BackgroundThreadStop();
    self->fBackgroundThread = 0;
    glue->fFlashInstances = nullptr;
    // The page's melody stops before the animation host lets the library go.
    BrekMelody_Stop(glue->fBrowser);
    BREK2Glue_FreeFlashHostServices(glue->fBrowser);
    BREK2Glue_Reset();
    TBrowser_BREK_PDFDropQueued(nullptr);
    OperatorGlue_EndPDFSplash();
    OperatorGlue_CloseCDFViewer(self);
    BrekErrorPages_Stop(self);
    if (self->fDownloaderMade) {
        (void)TBrowserMain_RemoveCommandHandler(&glue->fMain, &self->fDLWindowHandler);
        TPPVDownloader_Finalize(&self->fPaidDownloader);
        TRangeDownloader_Finalize(&self->fRangeDownloader);
        TBK2Downloader_Finalize(&self->fDownloader);
        self->fDownloaderMade = false;
    }
    OperatorGlue_ResetState(self);
}

void OperatorGlue_OnCoreTimer(CBrowserGlue* glue)
{
    // The operator's transfers step with the browser's loads.
    auto* self = reinterpret_cast<COperatorGlue*>(glue);
    if (self->fDownloaderMade)
        (void)TBK2Downloader_Progress(&self->fDownloader);
    BrekMelody_Step(glue->fBrowser);
    // The card viewer's message viewer waits here for the pictures its page
    // refers to (a step that returns at once unless it is loading).
    if (TNuvoViewer* pictures = glue->fClipaViewer.fViewer; pictures && pictures->fItems.fBrowser)
        (void)TNuvoViewer_Poll(pictures);
    OperatorGlue_StepCDFViewer(self);
    // The viewers' questions and notices, queued from their own work.
    (void)OperatorGlue_HandlePDFMessages();
}

bool ShowsSecurePage(TBrowserWindow* window, const char* url);

// The host shows the security state of the active window: a window brought
// to the front tells its page's. One that shows no page yet has none to tell.
void OperatorGlue_WindowShown(CBrowserGlue* glue, TBrowserWindow* window)
{
    const char* url = TBrowser_WindowRootPaneURL(glue->fBrowser, window);
    if (url && url[0])
        CBrowserWnd_NotifySSLState(ShowsSecurePage(window, url) ? 0 : 1);
}

void OperatorGlue_WindowHidden(CBrowserGlue* glue, TBrowserWindow* window)
{
    (void)glue;
    (void)window;
}

void OperatorGlue_WindowClosing(CBrowserGlue* glue, CGlueWindow* window)
{
    OperatorGlue_CDFWindowClosing(reinterpret_cast<COperatorGlue*>(glue), window);
}

constexpr TBrowserGlueClass kOperatorGlueClass = {
    .fStart = OperatorGlue_Start,
    .fStop = OperatorGlue_Stop,
    .fInitMain = CBrowserGlue_InitMain,
    .fFinalizeMain = CBrowserGlue_FinalizeMain,
    .fOnCoreTimer = OperatorGlue_OnCoreTimer,
    .fWindowShown = OperatorGlue_WindowShown,
    .fWindowHidden = OperatorGlue_WindowHidden,
    .fWindowClosing = OperatorGlue_WindowClosing,
};

// ---- Client operations ------------------------------------------------------------------------

int32_t ReplyWith(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer, int32_t value)
{
    answer->fAnswer = value;
    return CBrowserClient_BaseReply(client, command, answer);
}

int32_t AcceptCommand(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer)
{
    return ReplyWith(client, command, answer, 1);
}

int32_t RefuseCommand(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer)
{
    // The operator offers no client certificate; a request for one is
    // refused rather than waved through. "None" is -1: 0 would choose the
    // first one.
    return ReplyWith(client, command, answer, command->fType == TOVA_BROWSER_CMD_CLIENTCERTDIALOG ? -1 : 0);
}

// A server certificate that does not verify is shown to the user, who alone
// may accept it: a host without the dialog, or a chain the host cannot be
// shown, refuses.
// An accepted one is not asked for again until the browser ends.
const TCertDescriptor* ServerCertOf(const TCertList* chain)
{
    const TCertDescriptor* leaf = chain && chain->fCount > 0 ? chain->fCerts[0] : nullptr;
    return leaf && leaf->fDer && leaf->fDerLength > 0 ? leaf : nullptr;
}

// The server a question is about, copied: the dialog may outlast the
// connection. No host when the connection is gone.
struct CAskingServer {
    char fHost[256];
    int32_t fPort;
};

CAskingServer AskingServer(const TBrowserCommand* command)
{
    CAskingServer server{};
    const auto* connection = static_cast<const TSSL*>(command->u.fSecure.fConnection);
    const char* host = connection ? TSSL_Host(connection) : nullptr;
    if (host && std::strlen(host) < sizeof(server.fHost)) {
        std::memcpy(server.fHost, host, std::strlen(host) + 1);
        server.fPort = TSSL_Port(connection);
    }
    return server;
}

bool AcceptedBefore(const COperatorState& state, const TCertDescriptor* cert, const CAskingServer& server)
{
    if (!cert || !server.fHost[0])
        return false;
    for (const auto& kept : state.fAcceptedCerts)
        if (kept.fLength == cert->fDerLength && kept.fPort == server.fPort &&
            std::strcmp(kept.fHost, server.fHost) == 0 &&
            std::memcmp(kept.fDer, cert->fDer, static_cast<size_t>(kept.fLength)) == 0)
            return true;
    return false;
}

void KeepAccepted(COperatorState& state, const TCertDescriptor* cert, const CAskingServer& server)
{
    constexpr int32_t kKept = int32_t(sizeof(state.fAcceptedCerts) / sizeof(state.fAcceptedCerts[0]));
    auto& record = state.fAcceptedCerts[state.fAcceptedNext];
    static_assert(sizeof(record.fHost) == sizeof(server.fHost));
    if (!cert || !server.fHost[0] || cert->fDerLength > int32_t(sizeof(record.fDer)))
        return;
    std::memcpy(record.fDer, cert->fDer, static_cast<size_t>(cert->fDerLength));
    record.fLength = cert->fDerLength;
    std::memcpy(record.fHost, server.fHost, sizeof(record.fHost));
    record.fPort = server.fPort;
    state.fAcceptedNext = (state.fAcceptedNext + 1) % kKept;
}

int32_t OnServerCertificate(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer)
{
    constexpr int32_t kHostAccepted = 2;
    COperatorState& state = OperatorGlue_Get()->fState;
    const TCertDescriptor* cert = ServerCertOf(command->u.fSecure.fList);
    const CAskingServer server = AskingServer(command);
    if (AcceptedBefore(state, cert, server))
        return ReplyWith(client, command, answer, 1);
    const int32_t handle = GlueCert_ListHandle(command->u.fSecure.fList);
    const bool accepted = handle != 0 && CBrowserWnd_NotifyServerCertificationConfirm(handle) == kHostAccepted;
    GlueCert_ReleaseHandle(handle);
    if (accepted)
        KeepAccepted(state, cert, server);
    return ReplyWith(client, command, answer, accepted ? 1 : 0);
}

int32_t OnlyReply(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer)
{
    return CBrowserClient_BaseReply(client, command, answer);
}

// The paid downloader's notice is answered before its session may end,
// which takes the session's queued notices away.
int32_t ReplyToPaidNotice(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer)
{
    const auto* notice =
        command->fType == TOVA_PPV_CMD_NOTIFY ? static_cast<const TPPVNotice*>(command->u.fUser.fData) : nullptr;
    const int32_t type = command->fType;
    const int32_t kind = notice ? notice->fKind : -1;
    TPPVSession* told = notice ? notice->fSession : nullptr;
    const int32_t replied = CBrowserClient_BaseReply(client, command, answer);
    OperatorGlue_PaidNotice(OperatorGlue_Get(), type, kind, told);
    return replied;
}

// A viewer's open request is the glue's own: its window opens the page.
int32_t OnUserCommand(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer)
{
    if (command->fType == kBrekCommand_OpenRequest)
        answer->fAnswer = 1;
    if (command->fType == TOVA_PPV_CMD_STOP)
        return ReplyToPaidNotice(client, command, answer);
    return CBrowserClient_BaseReply(client, command, answer);
}

// A failed load is marked in its window's log before the load's end hands
// the log to the host. The host hears what went wrong with the network
// (a refused certificate among it) or with the load's limits, unless the
// window keeps its errors to itself; a local file that is not there stays
// the log's, as before.
int32_t OnLoadError(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer)
{
    BrekCommLog_LoadFailed(client->fGlue, command->fWindow);
    if (BrekOperator_HostHearsLoadError(command->fErrorCode) && command->fWindow &&
        !(command->fWindow->fState & 1u)) {
        // A load's end names no address: the window's page it was is it.
        TovaLocked<const char, TFixedString> url(command->fURL);
        const char* text = url.get() ? url.get() + TOVA_FIXEDSTRING_TEXT : "";
        if (!*text && (!command->fPane || command->fPane == &command->fWindow->fRootPane))
            text = TBrowser_WindowRootPaneURL(client->fBrowser, command->fWindow);
        CBrowserWnd_NotifyBrowserError(0, BrekOperator_HostErrorId(command->fErrorCode), text);
    }
    // The page that failed gives way to the error page that says why, once
    // the host has heard of the failure.
    TBrowserPane* pane = command->fPane;
    if (pane && command->fWindow && pane == &command->fWindow->fRootPane)
        (void)BrekErrorPages_Show(OperatorGlue_Get(), pane, command->fErrorCode, command->u.fLoadError.fStatus);
    return CBrowserClient_BaseReply(client, command, answer);
}

// A window's page is secure when it came whole over a secure connection:
// an https address alone is not enough, as a load that failed, its
// certificate refused among the causes, shows no page from it.
bool ShowsSecurePage(TBrowserWindow* window, const char* url)
{
    const TContent* shown = window->fRootPane.fPageContent;
    return std::strncmp(url, "https:", 6) == 0 && shown && shown->fContentSpec &&
           shown->fContentSpec->fErrorCode == 0 && TBrowserPane_ContentSecurityState(shown) == 1;
}

// The certificate-authority viewer's window navigates through the viewer;
// a navigation it does not take goes no further.
int32_t OnDeferredLocation(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer)
{
    COperatorGlue* glue = OperatorGlue_Get();
    if (glue->fCDFViewer && command->fWindow == glue->fCDFViewer->fWindow) {
        (void)OperatorGlue_CDFViewerCommand(glue, command, answer);
        return CBrowserClient_BaseReply(client, command, answer);
    }
    // The card viewer's pane never loads: what its page asks for is the
    // viewer's own, or leads out of the card. The command is answered
    // before its window closes.
    TViewerRequest away;
    if (ClipaViewer_TakeLocation(&client->fGlue->fClipaViewer, command, &away) || away.fURL) {
        const int32_t replied = CBrowserClient_BaseReply(client, command, answer);
        if (away.fURL && !ClipaViewer_LeaveFor(&client->fGlue->fClipaViewer, &away))
            tovaDebugPrintfPeer("card viewer: the linked page could not be asked for\n");
        TViewerRequest_Delete(&away);
        return replied;
    }
    // Nor does the mail's: a link out of the mail opens in the window the
    // mail was shown over.
    if (HTMLMailBox_TakeLocation(&client->fGlue->fMailBox, command, &away)) {
        const int32_t replied = CBrowserClient_BaseReply(client, command, answer);
        if (!HTMLMailBox_LeaveFor(&client->fGlue->fMailBox, &away))
            tovaDebugPrintfPeer("mail viewer: the linked page could not be asked for\n");
        TViewerRequest_Delete(&away);
        return replied;
    }
    return CBrowserClient_BaseDeferredLocation(client, command, answer);
}

// The viewer's end of an operation closes it; its question whether to post
// a page's results has no dialog on this host and is refused. The paid
// downloader's notices are of this kind, its stop a plain user command.
int32_t OnUserCommandReply(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer)
{
    if (command->fType == TOVA_PPV_CMD_NOTIFY)
        return ReplyToPaidNotice(client, command, answer);
    (void)OperatorGlue_CDFViewerCommand(OperatorGlue_Get(), command, answer);
    return CBrowserClient_BaseReply(client, command, answer);
}

int32_t OnSecureState(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer)
{
    // A content that goes (an error page taking a failed page's place among
    // them) ends its reports: that is no secure state, and the next page's
    // end tells the host what the window shows.
    constexpr int32_t kSecure_Gone = 6;
    if (command->fWindow && client->fGlue->fActiveWindow && command->fState < kSecure_Gone &&
        client->fGlue->fActiveWindow->fCoreWindow == command->fWindow)
        CBrowserWnd_NotifySSLState(command->fState ? 0 : 1);
    return CBrowserClient_BaseReply(client, command, answer);
}

int32_t OnDocumentState(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer)
{
    CBrowserGlue* glue = client->fGlue;
    CGlueWindow* window = CBrowserGlue_FindByCoreWindow(glue, command->fWindow);
    const bool active = window && window == glue->fActiveWindow;
    // The core tells a window's loads starting (0), its document being read
    // (1) and every load ended (2).
    // An error page is the failed load's end, told to the host already: it
    // starts no log and no load of its own there.
    COperatorState& state = OperatorGlue_Get()->fState;
    const TBrowserPane* root = window && window->fCoreWindow ? &window->fCoreWindow->fRootPane : nullptr;
    if (command->fState == 0 && root)
        state.fSilentLoad = TBK2MultiContent_KindOfContent(root->fNextContent ? root->fNextContent
                                                                               : root->fPageContent) ==
                                    kBK2MultiContent_ErrorPage
                                ? window->fCoreWindow
                                : nullptr;
    const bool errorPage = root && state.fSilentLoad == window->fCoreWindow;
    if (command->fState == 2 && errorPage)
        state.fSilentLoad = nullptr;
    if (command->fState == 0) {
        glue->fLoading = 1;
        if (window && window->fCoreWindow && !errorPage)
            BrekCommLog_LoadStarted(glue, window->fCoreWindow,
                                    TBrowser_WindowRootPaneURL(client->fBrowser, window->fCoreWindow));
        if (active && !errorPage)
            CBrowserWnd_NotifyContentsProgressState(1);
    } else if (command->fState == 2) {
        glue->fLoading = TBrowser_NumOfProgressingWindows(client->fBrowser) > 0 ? 1 : 0;
        (void)OperatorUpload_OnLoadEnd(glue);
        if (window && window->fCoreWindow) {
            const char* url = TBrowser_WindowRootPaneURL(client->fBrowser, window->fCoreWindow);
            // A viewer's page has no address of its own: its window answers
            // for the card or mail it shows, as the viewer told the host.
            if (!url[0] && window->fPaneKind == 1)
                url = ClipaViewer_Location(&glue->fClipaViewer);
            else if (!url[0] && window->fPaneKind == 2)
                url = HTMLMailBox_Location(&glue->fMailBox);
            const char* title = TBrowser_WindowRootPaneTitle(client->fBrowser, window->fCoreWindow);
            (void)KernelText_Set(&window->fLocation, url, static_cast<int32_t>(std::strlen(url)));
            CBrowserWnd_NotifyWindowURL(CGlueWindow_Id(window), title, url);
            // The end carries a failure whose own notice found no memory.
            if (command->fErrorCode != 0)
                BrekCommLog_LoadFailed(glue, window->fCoreWindow);
            if (!errorPage)
                BrekCommLog_LoadEnded(glue, window->fCoreWindow);
            // A page that is done takes the virtual pointer back to rest where the focus is.
            if (PlateVP_GetWindowMode(client->fBrowser, window->fCoreWindow) != 0) {
                TVirtualPointer* pointer = VirtualPointer_Get(client->fBrowser);
                VirtualPointer_Reset(pointer, window->fCoreWindow);
                (void)VirtualPointer_MoveToFocus(pointer, window->fCoreWindow);
            }
            if (active && !errorPage) {
                CBrowserWnd_NotifyCurrentURL(url);
                CBrowserWnd_NotifySSLState(ShowsSecurePage(window->fCoreWindow, url) ? 0 : 1);
                CBrowserWnd_NotifyContentsProgressState(0);
            }
        }
    }
    return CBrowserClient_BaseReply(client, command, answer);
}

// A window's progress: what its movies' requests brought is checked
// against each movie's limit, also while a player takes none of it.
int32_t OnWindowProgress(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer)
{
    if (command->fWindow) TFlashLitePlugin_BREK_SizeInfoByUserCheckAll(client->fBrowser, command->fWindow);
    return kBrowserClient_Base.fOps[kClient_OnProgress](client, command, answer);
}

TBrowserClientClass MakeOperatorClientClass()
{
    TBrowserClientClass cls = kBrowserClient_Base;
    cls.fOps[kClient_OnLoadRequest] = OperatorClient_OnLoadRequest;
    cls.fOps[kClient_OnInclusionQuery] = kBrowserClient_Base.fOps[kClient_OnInclusionQuery];
    cls.fOps[kClient_OnDeferredLocation] = OnDeferredLocation;
    // A viewer asks for data its content lacks, such as a mail's picture
    // from elsewhere: this host has none to give, and the picture stays
    // without content.
    cls.fOps[kClient_OnPageMaker] = CBrowserClient_BaseReply;
    cls.fOps[kClient_OnHistoryMove] = AcceptCommand;
    cls.fOps[kClient_OnRedirectConfirm] = AcceptCommand;
    cls.fOps[kClient_OnAuthentication] = CBrowserClient_BaseAuthentication;
    cls.fOps[kClient_OnServerCertificate] = OnServerCertificate;
    cls.fOps[kClient_OnClientCertificate] = RefuseCommand;
    cls.fOps[kClient_OnPlugin] = CBrowserClient_BasePlugin;
    cls.fOps[kClient_StartFileDownload] = CBrowserClient_BaseStartFileDownload;
    cls.fOps[kClient_OnMessage] = OnlyReply;
    cls.fOps[kClient_OnSecureState] = OnSecureState;
    cls.fOps[kClient_OnContentChanged] = OnlyReply;
    cls.fOps[kClient_OnDocumentState] = OnDocumentState;
    cls.fOps[kClient_OnFocusChange] = OnlyReply;
    cls.fOps[kClient_OnProgress] = OnWindowProgress;
    cls.fOps[kClient_OnLoadError] = OnLoadError;
    cls.fOps[kClient_OnCommand30] = OnlyReply;
    cls.fOps[kClient_OnErrorNotice] = CBrowserClient_BaseErrorNotice;
    cls.fOps[kClient_OnUserCommandReply] = OnUserCommandReply;
    cls.fOps[kClient_OnUserCommand] = OnUserCommand;
    cls.fOps[kClient_BeforeDocumentState] = CBrowserClient_BaseNoReply;
    return cls;
}

// Made on first use: it copies the base table, which lives in another file.
const TBrowserClientClass* OperatorClientClass()
{
    static const TBrowserClientClass cls = MakeOperatorClientClass();
    return &cls;
}

// ---- Key listener ------------------------------------------------------------------------------

tova_bool OperatorKey_OnKeyDown(CGlueKeyListener* listener, void* target, void* target2, int32_t word, int32_t key,
                                uint32_t modifiers)
{
    (void)target2;
    (void)word;
    (void)modifiers;
    auto* window = static_cast<TBrowserWindow*>(target);
    return OperatorGlue_MoveFocusForKey(listener->fGlue, window, key) ||
                   OperatorGlue_ActivateFocusForKey(listener->fGlue, window, key)
               ? tova_true
               : tova_false;
}

tova_bool OperatorKey_OnKeyChar(CGlueKeyListener* listener, void* target, void* target2, int32_t word,
                                int32_t character, uint32_t modifiers)
{
    (void)target2;
    (void)word;
    (void)modifiers;
    const int32_t handset = OperatorKey_HandsetKeyFor(character);
    if (handset < 0)
        return tova_false;
    reinterpret_cast<COperatorKeyListener*>(listener)->fLastHandsetKey = handset;
    // A handset key is also the page's access key: the first press focuses
    // the element bound to it, a second one (the focus already there)
    // activates it.
    if (auto* window = static_cast<TBrowserWindow*>(target); window && listener->fGlue)
        (void)TBrowser_WindowNotifyAccessKey(listener->fGlue->fBrowser, window, OperatorKey_AccessKeyFor(handset));
    return tova_true;
}

tova_bool OperatorKey_Fourth(CGlueKeyListener* listener, void* target, void* target2, int32_t word, int32_t key,
                             uint32_t modifiers)
{
    (void)listener;
    (void)target;
    (void)target2;
    (void)word;
    (void)key;
    (void)modifiers;
    return tova_false;
}

constexpr TGlueKeyListenerClass kOperatorKeyListenerClass = {
    .fDestruct = nullptr,
    .fOnKeyDown = OperatorKey_OnKeyDown,
    .fOnKeyUp = nullptr,
    .fOnKeyChar = OperatorKey_OnKeyChar,
    .fFourth = OperatorKey_Fourth,
};

}  // namespace

int32_t OperatorKey_HandsetKeyFor(int32_t character)
{
    if (character >= '0' && character <= '9')
        return character - '0';
    if (character == 'A' || character == 'a')
        return 10;
    if (character == 'S' || character == 's')
        return 11;
    return -1;
}

int32_t OperatorKey_AccessKeyFor(int32_t handsetKey)
{
    if (handsetKey >= 0 && handsetKey <= 9)
        return '0' + handsetKey;
    if (handsetKey == 10)
        return '*';
    if (handsetKey == 11)
        return '#';
    return -1;
}

CBrowserGlue* OperatorGlue_Create()
{
    if (!gOperatorGlueMade) {
        COperatorGlue* self = &gOperatorGlue;
        CBrowserGlue_Construct(&self->fBase, &kOperatorGlueClass);
        std::memset(&self->fBrowser, 0, sizeof(self->fBrowser));
        self->fBase.fBrowser = &self->fBrowser;
        CBrowserClient_Construct(&self->fClient, OperatorClientClass());
        self->fBase.fClient = &self->fClient;
        self->fKeyListener.fBase.fClass = &kOperatorKeyListenerClass;
        self->fKeyListener.fLastHandsetKey = -1;
        self->fBase.fKeyListener = &self->fKeyListener.fBase;
        self->fBackgroundThread = 0;
        gOperatorGlueMade = true;
    }
    return &gOperatorGlue.fBase;
}

COperatorGlue* OperatorGlue_Get()
{
    (void)OperatorGlue_Create();
    return &gOperatorGlue;
}

void OperatorGlue_ResetState(COperatorGlue* glue)
{
    if (!glue)
        return;
    if (glue->fState.fTimedMessageMade)
        OperatorGlue_HideTimedMessage(&glue->fBase);
    glue->fState = COperatorState{};
}

int32_t TBrowserCommand_IsAutoOpen(const TBrowserCommand* command)
{
    if (!command || command->fType != TOVA_BROWSER_CMD_OPENWINDOW)
        return 0;
    // A window a followed link or a form names is the user's. Every request a
    // script makes carries the program bit, so the bit alone says only that
    // a script asked, not that no user did.
    if (command->u.fOpenWindow.fKind != kOpenWindow_ByScript && !(command->fByFlags & TOVA_CONTENT_BY_PROGRAM))
        return 0;
    // A script's origin names the thread that ran it: only the handler of an
    // event the user made counts as the user's; the page's own scripts, its
    // timers and the events of loading open on their own.
    if (command->fOrigin.fKind != kOrigin_Event)
        return 1;
    switch (uint32_t(command->fOrigin.fValue) >> 12) {
    case kEvent_Load:
    case kEvent_Unload:
    case kEvent_Abort:
    case kEvent_Error:
        return 1;
    default:
        return 0;
    }
}

int32_t OperatorGlue_ApplyFlashDispMode(CBrowserGlue* glue)
{
    // A mail's animation is held to the smaller size the handset allows it.
    constexpr int32_t kLimit_MailAnimation = 92160;
    constexpr int32_t kLimit_Animation = 512000;
    // The brek2 handsets hold them to their package's limit outside mode 4.
    const int32_t limit = Kernel_Generation().fOperatorPackageBrek2 ? TBrowser_BREK2_ContentSizeLimit(TOVA_MIMEID_FLASH)
                                                                    : kLimit_Animation;
    const CBrowserWnd* wnd = GetBrowserWnd();
    const int32_t mode = wnd ? wnd->fTerminal.fFlashDispMode : kFlashDisp_Normal;
    TBrowser_SetContentSizeLimit(glue->fBrowser, TOVA_MIMEID_FLASH,
                                 mode == kFlashDisp_MailAnimation ? kLimit_MailAnimation : limit);
    return 0;
}

int32_t OperatorGlue_ClearSharedObjects(CBrowserGlue* glue)
{
    if (!glue->fFlashInstances)
        return 0;
    BREK2Glue_ClearSharedObjects();
    return 1;
}

int32_t OperatorGlue_ClearPlayersSaveData()
{
    const TFlashPlayerList* list = BREK2Glue_PlayerList();
    if (!list)
        return 0;
    for (int32_t i = 0; i < list->fCount; ++i) {
        char* key = nullptr;
        if (!list->fWords[i] || !TFlashLitePlugin_BREK_SharedObjectGUID(list->fWords[i], nullptr, 0, &key))
            continue;
        (void)FlashLiteHost_SaveDataRemoveKey(key);
        tova_std_memory_free(key);
    }
    return 1;
}
