// The host's services for its command client.
#include "application/win32/sk3atx/sk3atx_KernelHostServices.h"

#include "application/win32/net/hostnet_Peers.h"
#include "application/win32/pages/hostpages_ClipaPage.h"
#include "application/win32/pages/hostpages_MailBox.h"
#include "application/win32/sk3atx/services/sk3atx_LabelText.h"
#include "application/win32/sk3atx/sk3atx_HelperStream_standin.h"
#include "application/win32/sk3atx/sk3atx_KernelHostWnd.h"
#include "generation.h"
#include "kernel/application/win32/sk3atx/startup/sk3atx_HostWindow.h"
#include "platform/com/ansi.h"
#include "platform/com/bstr.h"
#include "tova/libtova/string/tova_string.h"

#include <cstring>
#include <string>

namespace tova2 {

namespace {

// The host's text as a kernel string in the ANSI code page; the BSTR is freed.
TString TakeText(TAbiBstr* bstr)
{
    TString text = tova_vhandle_nil;
    if (*bstr) {
        const std::string ansi = plat::BstrToAnsi(*bstr);
        text = String_NewSS(ansi.data(), int32_t(ansi.size()));
        plat::BstrFree(*bstr);
        *bstr = nullptr;
    }
    return text;
}

const char* Safe(const char* text) { return text ? text : ""; }

}  // namespace

int32_t CKernelHostServices::CallConfirm(const char* message)
{
    return KernelHostWnd()->CallRaw(&TCallbackProcs::NotifyJavaScriptConfirm, SK3ATX_ANSWER_CANCEL, Safe(message));
}

void CKernelHostServices::CallAlert(const char* message) { KernelHostWnd()->NotifyJavaScriptAlert(message); }

int32_t CKernelHostServices::CallPrompt(const char* message, const char* default_text, TString* out_text)
{
    TAbiBstr answer = nullptr;
    const int32_t result = KernelHostWnd()->CallRaw(&TCallbackProcs::NotifyJavaScriptPrompt, SK3ATX_ANSWER_CANCEL,
                                                    Safe(message), Safe(default_text), &answer);
    *out_text = TakeText(&answer);
    return result;
}

void CKernelHostServices::CallNotifyBrowserError(int32_t type, int32_t id, const char* url)
{
    KernelHostWnd()->NotifyBrowserError(type, id, url);
}

void CKernelHostServices::CallNotifySSLState(int32_t state) { KernelHostWnd()->NotifySSLState(state); }

// No certificate list reaches the host yet: the slot gets none.
// The container gets the server's own certificate, decoded, to show.
int32_t CKernelHostServices::CallServerCertificate()
{
    CKernelHostCore* core = KernelHostWnd()->Core();
    int32_t handle = 0;
    (void)core->CertHandles()->GetCertHandle(core->MainCertList(), 1, 0, &handle);
    return KernelHostWnd()->NotifyServerCertificationConfirm(handle);
}

// Only the switch's asking setting puts the cookie to the user; a host
// without the slot takes none then.
int32_t CKernelHostServices::CallCookieConfirm(const char* url)
{
    if (KernelHostWnd()->Core()->fSwitches.fUseCookie != 1)
        return 1;
    return KernelHostWnd()->CallRaw(&TCallbackProcs::NotifyCookieRecieveConfirm, 0, url) != 0 ? 1 : 0;
}

int32_t CKernelHostServices::CallAuthentication(TString* out_user, TString* out_password)
{
    TAbiBstr user = nullptr, password = nullptr;
    const int32_t result =
        KernelHostWnd()->CallRaw(&TCallbackProcs::NotifyHTTPAuthentication, SK3ATX_ANSWER_CANCEL, &user, &password);
    *out_user = TakeText(&user);
    *out_password = TakeText(&password);
    return result;
}

void CKernelHostServices::CallNotifyFileDownloadEnd(const char* name, int32_t state)
{
    KernelHostWnd()->NotifyFileDownloadEnd(name, state);
}

void CKernelHostServices::BeginScriptDialog() { KernelHostWnd()->Core()->BeginScriptDialog(); }

void CKernelHostServices::EndScriptDialog() { KernelHostWnd()->Core()->EndScriptDialog(); }

bool CKernelHostServices::HasMainWindow() { return KernelHostWnd()->MainView() != nullptr; }

// Panes are not built yet: the main window shows none.
TBrowserPane* CKernelHostServices::MainPane() { return nullptr; }

void CKernelHostServices::DeleteView(TBrowserWindow* window)
{
    if (window)
        KernelHostWnd()->DeleteViewOf(window);
}

void CKernelHostServices::NotifyLoadingEnd() { KernelHostWnd()->OnLoadingNotice(false); }

void CKernelHostServices::AbortCapture(TBrowserPane* pane, int32_t status)
{
    KernelHostWnd()->Core()->Capture()->AbortCaptureOfPane(pane, status);
}
// Through the peers' hook: only a running measurement hears it.
void CKernelHostServices::CommSpeedEvent(int32_t event) { CommLoad_Notify(event); }

void CKernelHostServices::SetLoadErrorFlag() { fLoadErrorSeen = 1; }

void CKernelHostServices::SetWindowTimer(uint32_t id, uint32_t milliseconds)
{
    if (const uint32_t window = KernelHostWnd()->Window())
        (void)HostWnd_SetTimer(window, id, milliseconds);
}

// Helper applications are not built yet; their streams are theirs.
void CKernelHostServices::DeleteHelperStream(THelperStream*) {}

namespace {

CKernelHostCore* Core(void*) { return KernelHostWnd()->Core(); }

TFileDownloadHost DownloadHost()
{
    TFileDownloadHost host{};
    host.fCommandNum = [](void* u) { return TBrowser_CommandNum(Core(u)->Browser()); };
    host.fContent = [](void* u, THelperStream* s, TDownloadContent* out) {
        return HelperStream_Content(Core(u)->Browser(), s, out);
    };
    host.fLockData = [](void* u, THelperStream* s) { return HelperStream_LockData(Core(u)->Browser(), s); };
    host.fUnlockData = [](void* u, THelperStream* s) { HelperStream_UnlockData(Core(u)->Browser(), s); };
    host.fDeleteStream = [](void*, THelperStream* s) { KernelHostWnd()->Core()->Services()->DeleteHelperStream(s); };
    // The snippet card page's check of a downloaded card, over the bytes there are.
    host.fCheck = [](void* u, THelperStream* s, const TDownloadContent* content) -> tova_bool {
        TBrowser* browser = Core(u)->Browser();
        const auto* data = static_cast<const char*>(HelperStream_LockData(browser, s));
        const int32_t taken = ClipaPage_CheckDownload(content->fIsHTTP ? content->fHTTPStatus : 0, data,
                                                      data ? content->fReceived : 0);
        HelperStream_UnlockData(browser, s);
        return taken != 0;
    };
    host.fAskTarget = [](void*, const char* name, char* out, int32_t size) {
        TAbiBstr path = nullptr;
        (void)KernelHostWnd()->CallRaw(&TCallbackProcs::NotifyFileDownload, 0, name, &path);
        out[0] = 0;
        if (path) {
            const std::string ansi = plat::BstrToAnsi(path);
            plat::BstrFree(path);
            // A path that does not fit would name another file: none is taken.
            if (int32_t(ansi.size()) < size)
                std::memcpy(out, ansi.c_str(), ansi.size() + 1);
        }
    };
    host.fNotifyStatus = [](void*, const char* name, int32_t done, int32_t total) {
        KernelHostWnd()->NotifyFileDownloadStatus(name, done, total);
    };
    host.fNotifyEnd = [](void*, const char* name, int32_t state) { KernelHostWnd()->NotifyFileDownloadEnd(name, state); };
    host.fKillTimer = [](void*) {
        if (const uint32_t window = KernelHostWnd()->Window())
            HostWnd_KillTimer(window, HOSTWND_TIMER_DOWNLOAD);
    };
    host.fHandleFile = [](void* u, const char* path, const char* url, int32_t type) {
        CKernelHostCore* core = Core(u);
        TDownloadedFileHost file{};
        // The card is loaded as the current snippet card, from the URL it came from.
        static const char* cardURL = nullptr;
        cardURL = url;
        file.fLoadCard = [](void*, const char* card) { (void)ClipaPage_Open(card, cardURL ? cardURL : ""); };
        file.fStoreMailTemplate = [](void*, const char* saved, const char* from) {
            (void)MailBox_OpenTemplate(saved, from);
        };
        file.fZoomIndex = core->ZoomIndex();
        file.fFontSize4 = HostPref_FontSize4();
        core->KernelWindowSize(&file.fWindowWidth, &file.fWindowHeight);
        file.fDefaultWindowSent = [](void*) -> tova_bool { return KernelHostWnd()->fDefaultWindowNoticeSent; };
        file.fSendDefaultWindow = [](void*) {
            KernelHostWnd()->Core()->fDisplayEnlarged = 1;
            KernelHostWnd()->NotifyDefaultWindow();
            KernelHostWnd()->fDefaultWindowNoticeSent = true;
        };
        file.fNoCardViewer = Kernel_Generation().fHostGlueOlder ? tova_true : tova_false;
        (void)HandleDownloadedFile(path, url, type, &file);
    };
    host.fLogSizes = [](void* u, int32_t size) {
        Core(u)->fHTTPLog.SetHTTPLogDataSize(size);
        Core(u)->fHTTPLog.SetHTTPLogLoadedSize(size);
    };
    host.fDiscardLog = [](void* u) { Core(u)->fHTTPLog.DiscardHTTPLog(); };
    return host;
}

}  // namespace

void CKernelHostServices::DownloadStep()
{
    const TFileDownloadHost host = DownloadHost();
    tova2::DownloadStep(&fDownload, &host);
}

}  // namespace tova2
