// The operator layer's host core: the library always makes this one. Its
// set-up and teardown are the operator glue's, over this core's browser and
// display interface, and its command handler is the operator client's.
#include <cstring>

#include "application/win32/client/operatorcommandclient.h"
#include "application/win32/operator/hostop_Glue.h"
#include "application/win32/operator/hostop_Links.h"
#include "application/win32/sk3atx/services/sk3atx_HostWndServices.h"
#include "application/win32/sk3atx/services/sk3atx_LabelText.h"
#include "application/win32/sk3atx/sk3atx_KernelHostWnd.h"
#include "generation.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libwww/browser/tova_browser_standin.h"

namespace tova2 {

namespace {

CKernelOperatorCommandClient* Client(void* host) { return static_cast<CKernelOperatorCommandClient*>(host); }


// ---- the browser core's windows and panes as the client asks for them ------------------
// What the browser core does not tell yet (document security, saved pages,
// the content types of panes, plug-in slots, focus moves) reads as nothing.

tova_bool IsHTTPS(const char* url) { return url && tova_ss_iprefix_cs(url, int32_t(std::strlen(url)), "https:"); }

TBrowserWindow* CurrentWindow(TBrowser*)
{
    CBrowserViewHolder* view = KernelHostWnd()->MainView();
    return view ? view->fWindow : nullptr;
}

TBrowserPane* RootPane(TBrowser*, TBrowserWindow* window) { return window ? window->fRootPane : nullptr; }
const char* PaneURL(TBrowser*, TBrowserPane* pane) { return pane ? pane->fContentURL : nullptr; }
const char* RootPaneURL(TBrowser* browser, TBrowserWindow* window) { return PaneURL(browser, RootPane(browser, window)); }

const TBrowserCoreProcs kCoreProcs = {
    .fReplyToCommand = [](TBrowser* browser, TBrowserCommand* command, TBrowserReply* reply) -> int32_t {
        return TBrowser_ReplyToCommand(browser, command, reply);
    },
    .fIsRootDocSecure = [](TBrowser*, TBrowserWindow*) -> tova_bool { return tova_false; },
    .fURLIsHTTPS = IsHTTPS,
    .fURLCompareUS = [](const char* url1, const char* url2) -> int32_t { return std::strcmp(url1, url2); },
    .fRequestNeedsNetwork = [](const TContentRequest*) -> tova_bool { return tova_true; },
    .fCloseAllKeepAlive = [](TBrowser*) {},
    .fPreviousDocURL = [](TBrowser*, TBrowserWindow*) -> const char* { return nullptr; },
    .fCurrentDocURL = RootPaneURL,
    .fWindowSavedPageType = [](TBrowser*, TBrowserWindow*) -> int32_t { return 0; },
    .fWindowSavedPageDataID = [](TBrowser*, TBrowserWindow*) -> int32_t { return 0; },
    .fNumOfProgressingWindows = [](TBrowser* browser) -> int32_t { return TBrowser_NumOfProgressingWindows(browser); },
    .fCurrentWindow = CurrentWindow,
    .fRootPane = RootPane,
    .fRootPaneURL = RootPaneURL,
    .fPaneHasContent = [](TBrowser*, TBrowserPane* pane) -> tova_bool { return pane && pane->fContent ? 1 : 0; },
    .fPaneContentType = [](TBrowser*, TBrowserPane*) -> int32_t { return 0; },
    .fPaneContentLength = [](TBrowser*, TBrowserPane*) -> int32_t { return 0; },
    .fPaneURL = PaneURL,
    .fPaneResetForm = [](TBrowser*, TBrowserPane*) {},
    .fWindowClear = [](TBrowser*, TBrowserWindow*) {},
    .fWindowSetDisplayWordBit = [](TBrowser*, TBrowserWindow*, uint32_t) {},
    .fFocusMoveInfo = [](TBrowser*, TBrowserWindow*) -> tova_bool { return tova_false; },
    .fPluginSlot = [](TBrowser*, int32_t) -> void* { return nullptr; },
    .fPluginAnimationValid = [](TBrowser*, void*) -> tova_bool { return tova_false; },
};

// ---- the host window, the link code and the base client ---------------------------------

TBrowserWindow* WindowOfPane(TBrowserPane* pane) { return pane ? TBrowserPane_Window(pane) : nullptr; }

// OperatorClient_CheckScheme over the load's request: the security update,
// then a mail or phone URL becomes its anchor event.
void CheckScheme(void* host, TBrowserCommand* command)
{
    CKernelOperatorCommandClient* client = Client(host);
    const CCommandURL url(command->fLoad.fContentRequest.fURL);
    OperatorClient_UpdateSecurity(&client->fClient, WindowOfPane(command->fLoad.fPane), url.Get(),
                                  &command->fLoad.fContentRequest);
    if (url.Get() && OperatorClient_TelMailType(url.Get(), url.Length()) >= 0)
        (void)OperatorClient_NotifyTelMail(url.Get(), url.Length(), command->fValue);
}

// The link code answers the command through its own reply.
int32_t LinkCommand(void* host, TBrowserCommand* command, TBrowserPane* pane, TFixedString url_string,
                    void (*handle)(TOperatorLinkCommand*))
{
    const CCommandURL url(url_string);
    TOperatorLinkCommand link{};
    link.fBrowser = Client(host)->fBrowser;
    link.fCommand = command;
    link.fPane = pane;
    link.fWindow = WindowOfPane(pane);
    link.fURL = url.Get();
    link.fURLLength = url.Length();
    link.fValue = command->fValue;
    handle(&link);
    return 0;
}

const TKernelHostProcs kHostProcs = {
    .fShowMessageBox = [](void*, const char* text, const char* caption, uint32_t flags) -> int32_t {
        return KernelHostWnd_MessageBox(text, caption, int32_t(flags));
    },
    .fNotifySSLState = [](void*, int32_t state) { KernelHostWnd()->NotifySSLState(state); },
    .fNotifyCurrentURL = [](void*, const char* url) { KernelHostWnd()->NotifyCurrentURL(url); },
    .fSetProgressState = [](void*, int32_t busy) { KernelHostWnd()->OnLoadingNotice(busy != 0); },
    .fNotifyAnchorEvent = [](void*, int32_t type, const char* text) { KernelHostWnd_NotifyAnchorEvent(type, text); },
    .fPageReportRecord = [](void*, const char*) {},
    .fPageReportState = [](void*, int32_t) {},
    .fPageReportMarkReady = [](void*) {},
    .fWindowLogsURLs = [](void*, TBrowserWindow*) -> tova_bool { return tova_false; },
    .fRecordRootDocument = [](void*, int32_t, TBrowserPane*) {},
    .fResetDisplay = [](void*) {},
    .fFormControlHookInstalled = [](void*) -> tova_bool { return tova_false; },
    .fAnimationDownloadPending = [](void*) -> tova_bool { return tova_false; },
    .fAnimationTextInputMode = [](void*) -> tova_bool { return tova_false; },
    .fPointAnimationHost = [](void*, void*) {},
    .fOperatorNoSSLPage = [](void*) -> tova_bool { return tova_false; },
    .fCheckScheme = CheckScheme,
    .fOnLinkFollowed = [](void* host, TBrowserCommand* command, TBrowserReply*) -> int32_t {
        return LinkCommand(host, command, command->fDeferredLocation.fPane, command->fDeferredLocation.fURL,
                           Kernel_Generation().fHostGlueOlder ? CKernelHostCore_OnOpenURL
                                                              : OperatorClient_OnLinkActivated);
    },
    .fOnOperatorAnchor = [](void* host, TBrowserCommand* command, TBrowserReply*) -> int32_t {
        return LinkCommand(host, command, nullptr, tova_handle_nil, OperatorClient_OnOperatorAnchor);
    },
    .fPDFHandleCommand = [](void*, TBrowserCommand* command, TBrowserReply*) -> int32_t {
        PDFHost_HandleQueued(static_cast<const TPDFQueuedNotice*>(command->fUser.fData));
        return 0;
    },
    .fBaseCommand = [](void* host, TBrowserCommand* command, TBrowserReply* reply) -> int32_t {
        return Client(host)->BaseCommand(command, reply);
    },
    .fAuthenticationPrompt = [](void* host, TBrowserCommand* command, TBrowserReply* reply) -> int32_t {
        return Client(host)->BaseAuthentication(command, reply);
    },
    .fFileDownload = [](void* host, TBrowserCommand* command, TBrowserReply* reply) -> int32_t {
        return Client(host)->BaseFileDownload(command, reply);
    },
    .fText = [](void*, int32_t index) -> const char* { return GetLabelText(index); },
    .fAbortCaptureTasks = [](void*) { KernelHostWnd()->Core()->Capture()->SetAbortAll(); },
};

class COperatorHostCore final : public CKernelHostCore {
public:
    COperatorHostCore() { UseCommandClient(&fCommandClient); }

    tova_bool SetUpOperatorLayer() override
    {
        fOperator = TOperatorHostCore{};
        fOperator.fBrowser = Browser();
        fOperator.fDisplay = &fDisplay;
        fCommandClient.fWords = TKernelHostWords{.fPDF = &fPDF};
        fCommandClient.Start(fKernelWindow, &kCoreProcs, &kHostProcs);
        if (Kernel_Generation().fHostGlueOlder)
            fCommandClient.fClient.fBase.fClass = &kKernelOperatorClient_EveryURLClass;
        return OperatorHostCore_SetUp(&fOperator) != 0;
    }
    void TearDownOperatorLayer() override
    {
        OperatorHostCore_TearDown(&fOperator);
        fCommandClient.Stop();
    }

private:
    TOperatorHostCore fOperator{};
    CKernelOperatorCommandClient fCommandClient;
};

}  // namespace

CKernelHostCore* NewOperatorHostCore()
{
    static COperatorHostCore core;
    return &core;
}

void DeleteOperatorHostCore(CKernelHostCore* core) { (void)core; }

}  // namespace tova2
