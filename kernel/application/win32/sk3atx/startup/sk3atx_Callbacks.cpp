// Host layer: the notifications, each through one slot of the host's table.
//
// A slot may re-enter the kernel (a host reads the key indicators from inside
// slot 5, for example), so nothing here holds a pointer into state that an
// export could change across the call.
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/net/sk3atx_CommLog.h"
#include "tova/libinet/content/tova_viewercontent.h"
#include "tova/libwww/browser/tova_browser_pane.h"


#include <cstring>

namespace {

// Calls one slot with the user value first. A host that left a slot empty
// gets no call; the kernel then takes `missing` as the answer, the cancelling
// one for the slots whose answer decides something.
template <typename Slot, typename... Args>
int32_t CallSlot(Slot TCallbackProcs::*slot, int32_t missing, Args... args)
{
    CBrowserWnd* wnd = GetBrowserWnd();
    // The slot is copied into a local first, so the test for an empty slot and the call see the
    // same pointer. Nothing of the table is read after the call, since the host may have called
    // SetCallbackProcs from inside it.
    Slot proc = wnd->fCallbacks.*slot;
    if (!proc)
        return missing;
    return proc(wnd->fUserValue, args...);
}

// Cancel (1) for the dialog slots, which are answered 0 OK ... 3 no.
constexpr int32_t kMissingDialogAnswer = 1;

// A null text reaches the host as an empty string, so a slot need not test for null. A text that
// is there is passed on without a copy and lives as long as the caller keeps it.
const char* Safe(const char* text) { return text ? text : ""; }

}  // namespace

int32_t CBrowserWnd_NotifyShowMessageBox(const char* message, const char* title, int32_t flags)
{
    // The answer taken for an empty slot goes through MapHostAnswer like one from the host, so
    // callers meet a single set of results.
    return MapHostAnswer(CallSlot(&TCallbackProcs::NotifyShowMessageBox, kMissingDialogAnswer, Safe(message),
                                  Safe(title), flags));
}

int32_t CBrowserWnd_ShowMessage(const char* text, int32_t flags)
{
    return CBrowserWnd_NotifyShowMessageBox(text, "", flags);
}

int32_t CBrowserWnd_NotifyJavaScriptConfirm(const char* message)
{
    return MapHostAnswer(CallSlot(&TCallbackProcs::NotifyJavaScriptConfirm, kMissingDialogAnswer, Safe(message)));
}

void CBrowserWnd_NotifyJavaScriptAlert(const char* message)
{
    (void)CallSlot(&TCallbackProcs::NotifyJavaScriptAlert, 0, Safe(message));
}

int32_t CBrowserWnd_NotifyJavaScriptPrompt(const char* message, const char* defaultValue, TKernelText* text)
{
    // It starts null because the host may leave it alone or have no slot at all;
    // KernelText_TakeBstr then has no host text to take over.
    TAbiBstr answer = nullptr;
    const int32_t result = MapHostAnswer(CallSlot(&TCallbackProcs::NotifyJavaScriptPrompt, kMissingDialogAnswer,
                                                  Safe(message), Safe(defaultValue), &answer));
    // A BSTR given together with a cancel is freed as well.
    KernelText_TakeBstr(text, &answer);
    return result;
}

int32_t CBrowserWnd_NotifyCookieRecieveConfirm(const char* url)
{
    // The host's number is returned as it came, without MapHostAnswer, unlike in the JavaScript
    // dialogs. A host without the slot counts as having answered 0.
    return CallSlot(&TCallbackProcs::NotifyCookieRecieveConfirm, 0, Safe(url));
}

int32_t CBrowserWnd_NotifyServerCertificationConfirm(int32_t certificate)
{
    return CallSlot(&TCallbackProcs::NotifyServerCertificationConfirm, 0, certificate);
}

void CBrowserWnd_NotifyKeyIndicatorUpdate()
{
    (void)CallSlot(&TCallbackProcs::NotifyKeyIndicatorUpdate, 0);
}

void CBrowserWnd_NotifyCurrentURL(const char* url)
{
    CBrowserWnd* wnd = GetBrowserWnd();
    url = Safe(url);
    if (url[0] != 0 && std::strcmp(url, "http:///") == 0) {
        TBrowserPane* pane = GetGlueBrowserRootPane();
        TContent* content = pane ? TBrowser_PaneContent(GetGlueBrowser(), pane) : nullptr;
        if (content && TContent_ContentType(content) == TOVA_VIEWERCONTENT_ROOT_TYPE)
            return;
    }
    // Pointers are compared here, not characters. A caller that passes the stored text itself must
    // not have it set from its own buffer, while an equal text in another buffer is stored again.
    // Storing comes before the slot, so an export called from inside it finds the new URL.
    if (url != wnd->fCurrentURL.fText)
        (void)KernelText_Set(&wnd->fCurrentURL, url, static_cast<int32_t>(std::strlen(url)));
    (void)CallSlot(&TCallbackProcs::NotifyCurrentURL, 0, url);
}

void CBrowserWnd_NotifyPageTitle(const char* title)
{
    (void)CallSlot(&TCallbackProcs::NotifyPageTitle, 0, Safe(title));
}

void CBrowserWnd_NotifyContentsProgressState(int32_t started)
{
    CBrowserWnd* wnd = GetBrowserWnd();
    // Exactly 1 is a start; any other value takes the path of an end.
    if (started == 1) {
        wnd->fLoading = 1;
        wnd->fLoadStartTick = HostWnd_TickCount();
    } else {
        CGlueWindow* active = GetGlueBrowserWindow();
        // One finished document does not end the loading while the active window still has others
        // in progress. Without an active window or its core window nothing can be in progress, and
        // the loading counts as over.
        const bool stillLoading = active && active->fCoreWindow && TBrowserWindow_DocumentProgressCount(active->fCoreWindow) > 0;
        if (!stillLoading) {
            // The flag is cleared before the history indicators are worked out anew, so that the
            // update sees an idle window. When documents remain, both steps wait for a later end,
            // but the host is still told about this one below.
            wnd->fLoading = 0;
            CBrowserWnd_UpdateHistoryIndicators();
        }
    }
    (void)CallSlot(&TCallbackProcs::NotifyContentsProgressState, 0, 1 - started);
    // The host is told the reverse of `started`: a start (1) goes out as 0, an end (0) as 1. The
    // glue is fetched after that call, not before it, because the host may have called exports
    // from inside the slot.
    CBrowserGlue* glue = GetBrowserGlue();
    if (started == 1 && ClipaViewer_IsActive(&glue->fClipaViewer))
        wnd->fCardShownFlag = 0;
}

void CBrowserWnd_NotifyBrowserError(int32_t type, int32_t id, const char* url)
{
    (void)CallSlot(&TCallbackProcs::NotifyBrowserError, 0, type, id, Safe(url));
}

void CBrowserWnd_NotifySSLState(int32_t state)
{
    (void)CallSlot(&TCallbackProcs::NotifySSLState, 0, state);
}

void CBrowserWnd_NotifyAdjustCommOverloadEnd(int32_t status)
{
    (void)CallSlot(&TCallbackProcs::NotifyAdjustCommOverloadEnd, 0, status);
}

void CBrowserWnd_NotifyCaptureFinished(int32_t status, int32_t taskId)
{
    (void)CallSlot(&TCallbackProcs::NotifyCaptureFinished, 0, status, taskId);
}

int32_t CBrowserWnd_NotifyHTTPAuthentication(TKernelText* user, TKernelText* password)
{
    TAbiBstr userBstr = nullptr;
    TAbiBstr passwordBstr = nullptr;
    // Both texts are taken over whatever the result is, so neither BSTR leaks when the host fills
    // one in and then cancels. The caller has to look at the result before it uses them.
    const int32_t result = MapHostAnswer(
        CallSlot(&TCallbackProcs::NotifyHTTPAuthentication, kMissingDialogAnswer, &userBstr, &passwordBstr));
    KernelText_TakeBstr(user, &userBstr);
    KernelText_TakeBstr(password, &passwordBstr);
    return result;
}

void CBrowserWnd_NotifyFileDownload(const char* defaultName, TKernelText* path)
{
    // The slot's own answer is dropped; the path is the whole reply. With no slot, or a host that
    // gives no path, the BSTR is still null when it is taken over.
    TAbiBstr answer = nullptr;
    (void)CallSlot(&TCallbackProcs::NotifyFileDownload, 0, Safe(defaultName), &answer);
    KernelText_TakeBstr(path, &answer);
}

void CBrowserWnd_NotifyFileDownloadStatus(const char* name, int32_t done, int32_t total)
{
    (void)CallSlot(&TCallbackProcs::NotifyFileDownloadStatus, 0, Safe(name), done, total);
}

void CBrowserWnd_NotifyFileDownloadEnd(const char* name, int32_t state)
{
    (void)CallSlot(&TCallbackProcs::NotifyFileDownloadEnd, 0, Safe(name), state);
}

void CBrowserWnd_NotifyCurrentFocusedControl(int32_t window)
{
    (void)CallSlot(&TCallbackProcs::NXHTMLExt_NotifyCurrentFocusedControl, 0, window);
}

void CBrowserWnd_NotifyVibrateMode(int32_t on)
{
    (void)CallSlot(&TCallbackProcs::NXHTMLExt_NotifyVibrateMode, 0, on);
}

void CBrowserWnd_NotifyNxStyleState(int32_t style)
{
    (void)CallSlot(&TCallbackProcs::NXHTMLExt_NotifyNxStyleState, 0, style);
}

void CBrowserWnd_NotifyAnchorEvent(TBrowserPane* page, int32_t type, const char* parameters)
{
    // The page's pending log text goes out first, so the host sees the page's
    // log before what its link asks for.
    if (TBrowserWindow* window = TBrowserPane_Window(page)) {
        // A page without a window, or a window without a log, goes straight on to the anchor
        // event. Otherwise ending the log calls NotifyAddLog, so the host may already have been
        // entered once before the event's own slot.
        if (CPageLog** slot = CommLogHost_PaneLogOf(window); slot && *slot)
            PaneLog_End(slot, GetGlueLanguage(), false, CBrowserWnd_NotifyAddLog);
    }
    (void)CallSlot(&TCallbackProcs::NXHTMLExt_NotifyAnchorEvent, 0, type, Safe(parameters));
}

void CBrowserWnd_NotifyBrowserCoordinate(int32_t width, int32_t height, int32_t attribute)
{
    (void)CallSlot(&TCallbackProcs::NXHTMLExt_NotifyBrowserCordinate, 0, width, height, attribute);
}

void CBrowserWnd_NotifyAddLog(const char* url, const char* log)
{
    (void)CallSlot(&TCallbackProcs::NXHTMLExt_NotifyAddLog, 0, Safe(url), Safe(log));
}

void CBrowserWnd_NotifyStartFlashInputText(const char* text, int32_t length, int32_t maxLength, int32_t flags)
{
    (void)CallSlot(&TCallbackProcs::NXHTMLExt_NotifyStartFlashInputText, 0, Safe(text), length, maxLength, flags);
}

void CBrowserWnd_NotifyFlashError(int32_t id, int32_t level)
{
    (void)CallSlot(&TCallbackProcs::NXHTMLExt_NotifyFlashError, 0, id, level);
}

void CBrowserWnd_NotifyAddNewWindow(int32_t window, const char* title, const char* url)
{
    (void)CallSlot(&TCallbackProcs::NXHTMLExt_NotifyAddNewWindow, 0, window, Safe(title), Safe(url));
}

void CBrowserWnd_NotifyDeleteWindow(int32_t window)
{
    (void)CallSlot(&TCallbackProcs::NXHTMLExt_NotifyDeleteWindow, 0, window);
}

void CBrowserWnd_NotifyChangeActiveWindow(int32_t window)
{
    (void)CallSlot(&TCallbackProcs::NXHTMLExt_NotifyChangeActiveWindow, 0, window);
}

// `*action` is set to -2 before the call, so that is what the caller reads when the slot is empty
// or the host leaves the value alone. `*window` is not preset, so the caller has to initialise it.
void CBrowserWnd_NotifyWindowCountOver(int32_t* action, int32_t* window)
{
    *action = -2;
    (void)CallSlot(&TCallbackProcs::NXHTMLExt_NotifyWindowCountOver, 0, action, window);
}

void CBrowserWnd_NotifyWindowURL(int32_t window, const char* title, const char* url)
{
    (void)CallSlot(&TCallbackProcs::NXHTMLExt_NotifyWindowURL, 0, window, Safe(title), Safe(url));
}

void CBrowserWnd_NotifyWindowReplace(int32_t oldWindow, int32_t newWindow)
{
    (void)CallSlot(&TCallbackProcs::NXHTMLExt_NotifyWindowReplace, 0, oldWindow, newWindow);
}

void CBrowserWnd_NotifyPDFDispStateChanged()
{
    (void)CallSlot(&TCallbackProcs::PDF_NotifyDispStateChanged, 0);
}

void CBrowserWnd_NotifyPDFDataStateChanged()
{
    (void)CallSlot(&TCallbackProcs::PDF_NotifyDataStateChanged, 0);
}

void CBrowserWnd_NotifyPDFSplashDisplayed()
{
    (void)CallSlot(&TCallbackProcs::PDF_NotifySplashDisplayed, 0);
}

void CBrowserWnd_NotifyPDFGetTemporaryPath(TKernelText* path)
{
    TAbiBstr answer = nullptr;
    (void)CallSlot(&TCallbackProcs::PDF_NotifyGetTemporaryPath, 0, &answer);
    KernelText_TakeBstr(path, &answer);
}

void CBrowserWnd_NotifyPDFSearchResult(int32_t result)
{
    (void)CallSlot(&TCallbackProcs::PDF_NotifySearchResult, 0, result);
}

void CBrowserWnd_NotifyPDFNeedSearch()
{
    (void)CallSlot(&TCallbackProcs::PDF_NotifyNeedSearch, 0);
}

int32_t CBrowserWnd_NotifyPDFPassword(TKernelText* password)
{
    TAbiBstr answer = nullptr;
    // The raw answer decides here, without MapHostAnswer. A host without the slot gives 1 and so
    // takes the cancel path below.
    const int32_t result = CallSlot(&TCallbackProcs::PDF_NotifyPDFPassword, kMissingDialogAnswer, &answer);
    // The old password goes before the answer is looked at, so a cancel cannot leave an earlier
    // one behind.
    KernelText_Free(password);
    if (result != 0) {
        // A password given together with a cancel is not kept, but freed.
        KernelBstr_Free(answer);
        return result;
    }
    // An accepting host that gave no BSTR means an empty password, which must stay distinct from
    // the absent text that a cancel leaves.
    if (!answer)
        (void)KernelText_Set(password, "", 0);
    KernelText_TakeBstr(password, &answer);
    return result;
}

int32_t CBrowserWnd_NotifyPDFLoadLocalDDF(const char* ddfPath, TKernelText* pdfPath)
{
    // The BSTR goes in holding the current path, and the host may keep, replace or clear it.
    // Without a slot it comes back unchanged and is stored again, with 0 as the answer.
    TAbiBstr path = KernelBstr_FromAnsi(KernelText_Get(pdfPath));
    const int32_t result = CallSlot(&TCallbackProcs::PDF_NotifyLoadLocalDDF, 0, Safe(ddfPath), &path);
    // A null BSTR means the host cleared the path, so the text becomes empty. If even the empty
    // text cannot be stored, the old path is freed rather than kept as if the host had confirmed
    // it.
    if (path)
        KernelText_TakeBstr(pdfPath, &path);
    else if (!KernelText_Set(pdfPath, "", 0))
        KernelText_Free(pdfPath);
    return result;
}

void CBrowserWnd_NotifyFeedbackKeyEvent(int32_t key, int32_t pressed)
{
    (void)CallSlot(&TCallbackProcs::NXHTMLExt_NotifyFeedbackKeyEvent, 0, key, pressed);
}

void CBrowserWnd_NotifyDefaultWindow()
{
    (void)CallSlot(&TCallbackProcs::NXHTMLExt_NotifyDefaultWindow, 0);
}

void CBrowserWnd_NotifyStartFlashInputTextUTF8(const char* text, int32_t length, int32_t maxLength, int32_t flags)
{
    (void)CallSlot(&TCallbackProcs::NXHTMLExt_NotifyStartFlashInputTextUTF8, 0, Safe(text), length, maxLength,
                   flags);
}
