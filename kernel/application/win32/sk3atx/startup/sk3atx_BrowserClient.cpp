// Host layer: the browser client and the dispatch of the core's commands.
//
// The core posts a command and waits for the host's answer. Every command
// that needs an answer gets one, also when the host cancels. A client
// operation may ask the host through a slot, and the host may call exports
// from there: the command record stays the core's until the reply.
#include "generation.h"
#include "package/brek/brek_operator_glue.h"
#include "package/brek/tova_browser_brek.h"
#include "platform/sys/codepage.h"
#include "application/win32/sk3atx/net/sk3atx_CommLog.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/texts/sk3atx_UIText.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/tova_inet_scheme.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_browser_pane.h"

#include <cstring>

namespace {

// The client slot each command code goes to; -1 for codes that go by the
// command's user-command flags.
constexpr int8_t kCommandSlots[] = {
    kClient_OnLoadRequest,       // TOVA_BROWSER_CMD_LOAD
    kClient_OnInclusionQuery,    // TOVA_BROWSER_CMD_INCLUSION
    kClient_OnHistoryMove,       // TOVA_BROWSER_CMD_HISTORYMOVE
    kClient_OnCookieConfirm,     // TOVA_BROWSER_CMD_COOKIEDIALOG
    -1,                          // TOVA_BROWSER_CMD_CONNECTDIALOG
    kClient_OnRedirectConfirm,   // TOVA_BROWSER_CMD_REDIRECTDIALOG
    kClient_OnPostConfirm,       // TOVA_BROWSER_CMD_POSTDIALOG
    kClient_OnAuthentication,    // TOVA_BROWSER_CMD_AUTHDIALOG
    kClient_OnServerCertificate, // TOVA_BROWSER_CMD_SERVERCERTDIALOG
    kClient_OnClientCertificate, // TOVA_BROWSER_CMD_CLIENTCERTDIALOG
    -1,                          // TOVA_BROWSER_CMD_SCRIPTDIALOG
    kClient_OnAlert,             // TOVA_BROWSER_CMD_ALERT
    kClient_OnConfirm,           // TOVA_BROWSER_CMD_CONFIRM
    kClient_OnPrompt,            // TOVA_BROWSER_CMD_PROMPT
    -1,                          // TOVA_BROWSER_CMD_XMLHTTPREQUEST
    kClient_OnOpenWindow,        // TOVA_BROWSER_CMD_OPENWINDOW
    kClient_OnCloseWindow,       // TOVA_BROWSER_CMD_CLOSEWINDOW
    kClient_OnPlugin,            // TOVA_BROWSER_CMD_PLUGINREQUEST
    -1,                          // TOVA_BROWSER_CMD_RENOVATE
    kClient_StartFileDownload,   // TOVA_BROWSER_CMD_HELPERSTART
    kClient_OnCommand20,         // TOVA_BROWSER_CMD_HELPERDONE
    -1,                          // TOVA_BROWSER_CMD_HELPERPROGRESS
    kClient_OnWindowClosed,      // TOVA_BROWSER_CMD_CLOSENOW
    kClient_OnMessage,           // TOVA_BROWSER_CMD_STREAMSTATE
    kClient_OnSecureState,       // TOVA_BROWSER_CMD_SECURESTATE
    kClient_OnContentChanged,    // TOVA_BROWSER_CMD_CONTENTCHANGED
    kClient_OnDocumentState,     // TOVA_BROWSER_CMD_DOCPROGRESS (after kClient_BeforeDocumentState)
    kClient_OnFocusChange,       // TOVA_BROWSER_CMD_PANENOTICE
    kClient_OnProgress,          // TOVA_BROWSER_CMD_PROGRESSINFO
    kClient_OnLoadError,         // TOVA_BROWSER_CMD_LOADERROR
    kClient_OnCommand30,         // TOVA_BROWSER_CMD_XMLERROR
    -1,                          // 31 (not used)
    kClient_OnErrorNotice,       // TOVA_BROWSER_CMD_ERRORNOTICE
    -1,                          // TOVA_BROWSER_CMD_FORMCHECK
    kClient_OnDeferredLocation,  // TOVA_BROWSER_CMD_SETLOCATION
    kClient_OnPageMaker,         // TOVA_BROWSER_CMD_VIEWERLINK
};
constexpr int32_t kCommandCodeCount = sizeof(kCommandSlots) / sizeof(kCommandSlots[0]);
static_assert(kCommandCodeCount == TOVA_BROWSER_CMD_VIEWERLINK + 1);

int32_t CallOp(CBrowserClient* client, int32_t slot, TBrowserCommand* command, TBrowserAnswer* answer)
{
    TClientOp op = client->fClass->fOps[slot];
    return op ? op(client, command, answer) : 0;
}

int32_t Reply(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer)
{
    return TBrowser_ReplyToCommand(client->fBrowser, command, answer);
}

int32_t OnInclusionQuery(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer)
{
    answer->fAnswer = 1;
    TNuvoInclusionItem item{};
    if (NuvoViewer_GetInclusionItem(client->fBrowser, command, &item) == 0 && item.fId != -1 && item.fSize != 0) {
        switch (client->fGlue->fSettings.fGetMovie) {
        case 0:
            break;
        case 1: {
            TKernelText text{};
            GetGlueText(167, &text);
            answer->fAnswer = CBrowserWnd_ShowMessage(KernelText_Get(&text), 0x804) == kIDYES ? 1 : 0;
            KernelText_Free(&text);
            break;
        }
        default:
            answer->fAnswer = 0;
            break;
        }
    }
    return Reply(client, command, answer);
}

int32_t OnCookieConfirm(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer)
{
    switch (client->fGlue->fSettings.fUseCookie) {
    case 0:
        answer->fAnswer = 1;
        break;
    case 1:
        answer->fAnswer = CBrowserWnd_NotifyCookieRecieveConfirm(command->fMessage) != 0 ? 1 : 0;
        break;
    default:
        answer->fAnswer = 0;
        break;
    }
    return Reply(client, command, answer);
}

// A form sent by POST is sent again (a step through the history to the page
// it made) only when the user agrees. A host that only acknowledges the
// question agrees, as the handset does without asking.
int32_t OnPostConfirm(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer)
{
    TKernelText text{};
    GetGlueText(kUIText_PostAgain, &text);
    const int32_t result = CBrowserWnd_ShowMessage(KernelText_Get(&text), 0x804);
    KernelText_Free(&text);
    answer->fAnswer = result == kIDYES || result == kIDOK ? 1 : 0;
    return Reply(client, command, answer);
}

// Script dialogs: the main loop runs limited while the host's dialog is up.
int32_t ScriptDialog(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer)
{
    answer->fAnswer = 0;
    if (!client->fHostDialogs)
        return Reply(client, command, answer);
    TBrowserMain* main = &client->fGlue->fMain;
    TBrowserMain_SwitchToLimitedProcess(main);
    (void)TBrowserMain_WakeUp(main);
    if (command->fType == TOVA_BROWSER_CMD_ALERT) {
        CBrowserWnd_NotifyJavaScriptAlert(command->fMessage);
    } else if (command->fType == TOVA_BROWSER_CMD_CONFIRM) {
        answer->fAnswer = CBrowserWnd_NotifyJavaScriptConfirm(command->fMessage) == kIDOK ? 1 : 0;
    } else {
        TKernelText* text = &client->fAnswerText1;
        KernelText_Free(text);
        const int32_t result = CBrowserWnd_NotifyJavaScriptPrompt(command->fMessage, command->fDefault, text);
        answer->fAnswer = result == kIDOK ? 1 : 0;
        if (!text->fText)
            (void)KernelText_Set(text, command->fDefault, static_cast<int32_t>(std::strlen(command->fDefault)));
        answer->fWord2 = KernelText_Get(text);
    }
    TBrowserMain_SwitchToNormalProcess(main);
    return Reply(client, command, answer);
}

void NewWindowPane(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer, bool beginLog)
{
    CGlueWindow* requester = CBrowserGlue_FindByCoreWindow(client->fGlue, command->fWindow);
    // The opener is the pane whose page asked, a frame's too; a command
    // without one comes from its window's root pane.
    TBrowserPane* opener = requester ? CGlueWindow_RootPane(client->fGlue, requester) : GetGlueBrowserRootPane();
    if (requester && command->fPane && TBrowserPane_Window(command->fPane) == requester->fCoreWindow)
        opener = command->fPane;
    // The host's new window hears where the link goes.
    TString url = tova_vhandle_nil;
    if (command->u.fOpenWindow.fCarried && command->u.fOpenWindow.fRequest.fURL) {
        TURLStringText text(command->u.fOpenWindow.fRequest.fURL);
        url = String_NewSS(text.Text(), text.Length());
    }
    // The window takes the name the page opened it under, so that the page's
    // next link to that name finds it, and a script's window its empty page.
    const TURLStringText name(command->u.fOpenWindow.fTarget);
    CBrowserGlue* glue = client->fGlue;
    const int32_t listed = glue->fWindowCount;
    TBrowserPane* pane = TBrowserPane_NewWindow(opener, name.Text(), url, command->u.fOpenWindow.fKind);
    // A new window comes up above the others: it is the one the tab row, the
    // address and the keys must follow. A name already open loads where it is.
    if (pane && glue->fWindowCount > listed)
        (void)CBrowserGlue_ActivateWindow(glue, CBrowserGlue_FindByCoreWindow(glue, TBrowserPane_Window(pane)));
    // The new window logs from its opening on, under the link's URL.
    if (beginLog && url && pane) {
        if (CPageLog** slot = CommLogHost_PaneLogOf(TBrowserPane_Window(pane))) {
            const TURLStringText text(command->u.fOpenWindow.fRequest.fURL);
            PaneLog_Begin(slot, text.Text(), HostText_Get(&client->fGlue->fSettings.fSimulateMode),
                          client->fGlue->fLogOutputMode);
        }
    }
    if (url)
        tova_std_vhandle_free(url);
    answer->fAnswer = TBrowserPane_ReplyHandle(pane);
}

int32_t OnOpenWindow(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer)
{
    CBrowserGlue* glue = client->fGlue;
    answer->fAnswer = 0;
    if (glue->fSettings.fUseWndAutorun == 0 && TBrowserCommand_IsAutoOpen(command))
        return Reply(client, command, answer);
    if (glue->fWindowCount < kGlueWindow_MaxListed) {
        NewWindowPane(client, command, answer, true);
    } else {
        int32_t action = -2;
        int32_t id = 0;
        CBrowserWnd_NotifyWindowCountOver(&action, &id);
        CGlueWindow* requester = CBrowserGlue_FindByCoreWindow(glue, command->fWindow);
        if (action == 1) {
            CGlueWindow* victim = CBrowserGlue_WindowFromId(glue, id);
            if (victim && victim == requester) {
                TKernelText text{};
                GetGlueText(179, &text);
                (void)CBrowserWnd_ShowMessage(KernelText_Get(&text), 0x101);
                KernelText_Free(&text);
            } else if (victim && CBrowserGlue_ListIndexOf(glue, victim) >= 0) {
                CBrowserGlue_CloseWindow(glue, victim);
                if (glue->fWindowCount < kGlueWindow_MaxListed)
                    NewWindowPane(client, command, answer, false);
            }
        }
    }
    return Reply(client, command, answer);
}

int32_t OnCloseWindow(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer)
{
    answer->fAnswer = 0;
    if (client->fGlue->fWindowCount > 1) {
        TKernelText text{};
        GetGlueText(163, &text);
        answer->fAnswer = CBrowserWnd_ShowMessage(KernelText_Get(&text), 0x804) == kIDYES ? 1 : 0;
        KernelText_Free(&text);
    }
    return Reply(client, command, answer);
}

int32_t OnWindowClosed(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer)
{
    (void)answer;
    CGlueWindow* window = CBrowserGlue_FindByCoreWindow(client->fGlue, command->fWindow);
    if (window)
        CBrowserGlue_CloseWindow(client->fGlue, window);
    return 0;
}

int32_t ReplyZero(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer)
{
    (void)Reply(client, command, answer);
    return 0;
}

}  // namespace

// ---- Base operations the operator client calls --------------------------------------------

int32_t CBrowserClient_BaseNoReply(CBrowserClient*, TBrowserCommand*, TBrowserAnswer*) { return 0; }

int32_t CBrowserClient_BaseReply(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer)
{
    return Reply(client, command, answer);
}

int32_t CBrowserClient_BaseAuthentication(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer)
{
    KernelText_Free(&client->fAnswerText1);
    KernelText_Free(&client->fAnswerText2);
    const int32_t result = CBrowserWnd_NotifyHTTPAuthentication(&client->fAnswerText1, &client->fAnswerText2);
    answer->fAnswer = result == kIDOK ? 1 : 0;
    answer->fWord2 = KernelText_Get(&client->fAnswerText1);
    answer->fWord3 = KernelText_Get(&client->fAnswerText2);
    return Reply(client, command, answer);
}

int32_t CBrowserClient_BasePlugin(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer)
{
    const int32_t type = command->fContentType;
    if ((type == TOVA_MIMEID_PDF || type == TOVA_MIME_PDF_VIEWER_1) && client->fGlue->fPDF.fActive) {
        TKernelText text{};
        GetGlueText(166, &text);
        (void)CBrowserWnd_ShowMessage(KernelText_Get(&text), 0x101);
        KernelText_Free(&text);
        answer->fAnswer = 0;
    } else {
        answer->fAnswer = 1;
    }
    return Reply(client, command, answer);
}

int32_t CBrowserClient_BaseStartFileDownload(CBrowserClient* client, TBrowserCommand* command,
                                             TBrowserAnswer* answer)
{
    CBrowserGlue* glue = client->fGlue;
    TDownloadRecord& download = glue->fDownload;
    if (download.fHelperStream != 0) {
        const char* name = download.fFileName.fText;
        const char* slash = std::strrchr(name, '/');
        TGlueFixedText bare;
        GlueFixedText_Set(&bare, slash ? slash + 1 : name);
        THelperApp_DeleteStream(CBrowserGlue_Browser(glue), download.fHelperStream);
        download = TDownloadRecord{};
        CBrowserWnd_NotifyFileDownloadEnd(bare.fText, 2);
    }
    download.fHelperStream = command->fHelperStream;
    GlueFixedText_Set(&download.fFileName, command->fMessage);
    CGlueWindow* window = CBrowserGlue_FindByCoreWindow(glue, command->fWindow);
    download.fWindow = window ? window : glue->fActiveWindow;
    // The load that became this download may have put off the page the
    // window was on its way to (a restarted browser's first window going
    // back to its history's page when the host's address came): a window
    // left with no page shows the one its history is on, which its tab
    // and the address bar name, not an empty screen under that name.
    if (TBrowserWindow* core = download.fWindow ? download.fWindow->fCoreWindow : nullptr;
        core && !core->fRootPane.fPageContent && !core->fRootPane.fNextContent)
        (void)TBrowser_WindowLoadHistoryEntry(CBrowserGlue_Browser(glue), core);
    CBrowserWnd* wnd = GetBrowserWnd();
    if (wnd->fWindow)
        (void)HostWnd_SetTimer(wnd->fWindow, kBrowserTimer_Download, 100);
    return Reply(client, command, answer);
}

namespace {

// Notice 6 names a content that no viewer takes, its value that content's type.
constexpr int32_t kNotice_UnsupportedType = 6;

struct TDownloadNoticeRow {
    int32_t fType;
    TDownloadNotice fNotice;
};

// The download notices both tables share. The package numbers its own
// melody format where the handsets had their certificates (10020): such a
// file is the melody it is, and no type of this package is a certificate.
constexpr TDownloadNoticeRow kDownloadNotices[] = {
    {50, {12, 32}},    {10009, {12, 32}}, {kBrekMIME_Melody, {12, 32}}, {68, {8, 29}},     {70, {8, 29}},
    {10007, {10, 30}}, {10017, {13, 48}}, {10018, {15, 49}},            {10019, {16, 50}}, {10028, {19, 52}},
};
constexpr TDownloadNotice kNoNotice{-1, 0};
constexpr int32_t kType_ScheduleData = 10033;
constexpr TDownloadNotice kScheduleNotice{20, 31};
constexpr int32_t kStreamingTypes[] = {72, 73, 75, 77, 78, 10029, 10030};
constexpr TDownloadNotice kStreamingNotice{14, 33};

}  // namespace

TDownloadNotice CBrowserClient_DownloadNotice_Brek081(int32_t type)
{
    for (const TDownloadNoticeRow& row : kDownloadNotices)
        if (row.fType == type)
            return row.fNotice;
    return kNoNotice;
}

TDownloadNotice CBrowserClient_DownloadNotice(int32_t type, const char* url)
{
    if (Kernel_Generation().fDownloadNotices == kDownloadNotices_NoScheduleNoStreaming)
        return CBrowserClient_DownloadNotice_Brek081(type);
    if (type == kType_ScheduleData)
        return kScheduleNotice;
    if (Kernel_Generation().fDownloadNotices == kDownloadNotices_NoStreaming)
        return CBrowserClient_DownloadNotice_Brek081(type);
    for (const int32_t streaming : kStreamingTypes)
        if (streaming == type)
            return url && tova_ss_iprefix_cs(url, int32_t(std::strlen(url)), "mms:") ? kStreamingNotice : kNoNotice;
    return CBrowserClient_DownloadNotice_Brek081(type);
}

int32_t CBrowserClient_BaseErrorNotice(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer)
{
    const bool suppressed = command->fWindow && (command->fWindow->fState & 1u);
    const TDownloadNotice notice = command->fNoticeKind == kNotice_UnsupportedType
                                       ? CBrowserClient_DownloadNotice(command->fErrorCode, command->fMessage)
                                       : kNoNotice;
    if (!suppressed && notice.fKind >= 0) {
        CBrowserWnd_NotifyAnchorEvent(command->fPane, notice.fKind, UIText_Get(notice.fText, GetGlueLanguage()));
    } else if (!suppressed && command->fNoticeKind != 0 && command->fNoticeKind != 1) {
        int32_t code = 49;
        switch (command->fNoticeKind) {
        case 4: code = 42; break;
        case 5: code = 43; break;
        case 6: code = 44; break;
        case 7: code = 45; break;
        case 8: code = 46; break;
        default: break;
        }
        CommOverload_NotifyError();
        CBrowserWnd_NotifyBrowserError(2, code, "");
    }
    (void)Reply(client, command, answer);
    return 0;
}

int32_t CBrowserClient_BaseDeferredLocation(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer)
{
    // Loaded as the host's own locations are, with the poster's method for
    // its form data, before the reply releases the command's URL.
    if (command->fPane && command->fURL)
        (void)TBrowserPane_LoadLocation(command->fPane, command->fURL, command->u.fNotice.fWords[0],
                                        command->u.fNotice.fPost, TOVA_CONTENT_BY_LOCATION);
    return Reply(client, command, answer);
}

const TBrowserClientClass kBrowserClient_Base = {{
    nullptr,                                // destructor
    nullptr,                                // OnLoadRequest: operator
    OnInclusionQuery,                       //
    CBrowserClient_BaseDeferredLocation,    //
    CBrowserClient_BaseNoReply,             // page maker
    nullptr,                                // OnHistoryMove: operator
    OnCookieConfirm,                        //
    nullptr,                                // OnRedirectConfirm: operator
    OnPostConfirm,                          //
    CBrowserClient_BaseAuthentication,      //
    nullptr,                                // OnServerCertificate: operator
    nullptr,                                // OnClientCertificate: operator
    ScriptDialog,                           // alert
    ScriptDialog,                           // confirm
    ScriptDialog,                           // prompt
    OnOpenWindow,                           //
    OnCloseWindow,                          //
    CBrowserClient_BasePlugin,              //
    OnWindowClosed,                         //
    CBrowserClient_BaseStartFileDownload,   //
    ReplyZero,                              // command 20
    nullptr,                                // OnMessage: operator
    nullptr,                                // OnSecureState: operator
    nullptr,                                // OnContentChanged: operator
    nullptr,                                // OnDocumentState: operator
    nullptr,                                // OnFocusChange: operator
    ReplyZero,                              // progress
    nullptr,                                // OnLoadError: operator
    nullptr,                                // command 30: operator
    CBrowserClient_BaseReply,               // unused command
    CBrowserClient_BaseErrorNotice,         //
    nullptr,                                // user command reply: operator
    nullptr,                                // user command: operator
    nullptr,                                // before document state: operator
}};

void CBrowserClient_Construct(CBrowserClient* client, const TBrowserClientClass* cls)
{
    std::memset(client, 0, sizeof(*client));
    client->fClass = cls;
    client->fHostDialogs = 1;
}

void CBrowserClient_Attach(CBrowserClient* client, CBrowserGlue* glue)
{
    client->fBrowser = CBrowserGlue_Browser(glue);
    client->fWnd = GetBrowserWnd();
    client->fGlue = glue;
}

void CBrowserClient_ReleaseTexts(CBrowserClient* client)
{
    KernelText_Free(&client->fAnswerText1);
    KernelText_Free(&client->fAnswerText2);
}

int32_t Glue_CommandProc(TBrowserCommandHandler* handler, TBrowserCommand* command, TBrowserAnswer* answer)
{
    auto* glue = static_cast<CBrowserGlue*>(handler->fParam);
    CBrowserClient* client = glue->fClient;
    if (!client)
        return 0;
    const int32_t code = command->fType;
    const int32_t slot = code >= 0 && code < kCommandCodeCount ? kCommandSlots[code] : -1;
    if (slot < 0) {
        if (command->fFlags & kBrowserCommand_User)
            (void)CallOp(client, kClient_OnUserCommand, command, answer);
        else if (command->fFlags & kBrowserCommand_UserReply)
            (void)CallOp(client, kClient_OnUserCommandReply, command, answer);
        return 0;
    }
    if (code == TOVA_BROWSER_CMD_DOCPROGRESS)
        (void)CallOp(client, kClient_BeforeDocumentState, command, answer);
    const int32_t result = CallOp(client, slot, command, answer);
    return code == TOVA_BROWSER_CMD_HELPERDONE || code == TOVA_BROWSER_CMD_PROGRESSINFO ? result : 0;
}
