// The operator glue's communication log: the windows' side.
#include "package/brek/brek_comm_log.h"

#include "application/win32/sk3atx/net/sk3atx_CommLog.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_pane.h"


namespace {

// The window a request belongs to: the one that asked for its content,
// while it lives. Without a known requester the request goes to the window
// that is loading, the active one when several are.
TBrowserWindow* LoadingWindow(CBrowserGlue* glue)
{
    CGlueWindow* active = glue->fActiveWindow;
    if (active && active->fCoreWindow && TBrowserWindow_DocumentProgressCount(active->fCoreWindow) > 0)
        return active->fCoreWindow;
    TBrowserWindow* loading = nullptr;
    for (const TGlueWindowIdEntry& entry : glue->fWindowIds) {
        TBrowserWindow* core = entry.fWindow ? entry.fWindow->fCoreWindow : nullptr;
        if (core && TBrowserWindow_DocumentProgressCount(core) > 0) {
            if (loading)
                return active ? active->fCoreWindow : nullptr;
            loading = core;
        }
    }
    return loading;
}

TBrowserWindow* RequestingWindow(CBrowserGlue* glue, const void* requester)
{
    if (!requester)
        return LoadingWindow(glue);
    // The requester may be a window closed since: it is only compared.
    for (const TGlueWindowIdEntry& entry : glue->fWindowIds) {
        TBrowserWindow* core = entry.fWindow ? entry.fWindow->fCoreWindow : nullptr;
        if (core && core == requester)
            return core;
    }
    return nullptr;
}

// A request opens its entry in the log, with its POST body.
void LogRequest(void* user, const void* requester, const char* url, int32_t urlLength, const char* request,
                int32_t requestLength, const char* body, int32_t bodyLength)
{
    TBrowserWindow* window = RequestingWindow(static_cast<CBrowserGlue*>(user), requester);
    if (!window)
        return;
    LogPeer_NotifyRequest(window, request, requestLength, url, urlLength);
    if (body && bodyLength > 0)
        tovaNXHTMLLogNotifyHTTPAddPostDataPeer(window, body, bodyLength);
}

// A response fills the entry of its request with the status and header
// lines. A request sent before its window's log began has no entry: the
// response opens one.
void LogResponse(void* user, const void* requester, const char* url, int32_t urlLength, const char* header,
                 int32_t headerLength)
{
    TBrowserWindow* window = RequestingWindow(static_cast<CBrowserGlue*>(user), requester);
    if (CPageLog** slot = window ? CommLogHost_PaneLogOf(window) : nullptr)
        CPageLog_AnswerRequest(*slot, url, urlLength, header, header ? headerLength : 0);
}

}  // namespace

void BrekCommLog_Observe(CBrowserGlue* glue)
{
    if (glue && glue->fBrowser)
        BrekCommLog_WatchChannels(glue->fBrowser->fHTTPChannel, LogRequest, LogResponse, glue);
}

void BrekCommLog_LoadStarted(CBrowserGlue* glue, TBrowserWindow* window, const char* url)
{
    CPageLog** slot = window ? CommLogHost_PaneLogOf(window) : nullptr;
    if (!slot)
        return;
    // The log is the page's that is coming: while the root pane still shows
    // the page it leaves, the location it was given names the wrong one.
    const TContent* next = window->fRootPane.fNextContent;
    const TURLString coming = next && next->fContentSpec ? next->fContentSpec->fURL : tova_handle_nil;
    TovaLocked<const char, TFixedString> text(coming);
    const char* name = text.get() ? text.get() + TOVA_FIXEDSTRING_TEXT : url;
    PaneLog_Begin(slot, name ? name : "", HostText_Get(&glue->fSettings.fSimulateMode), glue->fLogOutputMode);
}

void BrekCommLog_LoadEnded(CBrowserGlue*, TBrowserWindow* window)
{
    CPageLog** slot = window ? CommLogHost_PaneLogOf(window) : nullptr;
    if (!slot)
        return;
    // The data size is the length of the page the root pane now shows (its
    // document's content, or the saved copy it shows without a load); the
    // loaded size counts every byte the window's loads received.
    if (CPageLog* log = *slot) {
        const TBrowserPane& root = window->fRootPane;
        const TContent* shown = root.fPageContent ? root.fPageContent : root.fHasContent ? &root.fContent : nullptr;
        if (shown)
            log->fDataSize = TContent_CurrentLength(shown);
        const int32_t received = window->fProgress.fAnnouncedReceived + window->fProgress.fUnannouncedReceived;
        log->fLoadedSize = received > log->fDataSize ? received : log->fDataSize;
        // A load asked for while another ran (the first page of a browser
        // started again goes over the history it took over) ends in one
        // log: it names the page the window came to show. A failed load
        // leaves the window on the page it left and keeps its own name.
        const TURLString showing = shown && shown->fContentSpec ? shown->fContentSpec->fURL : tova_handle_nil;
        if (showing != tova_handle_nil && !(log->fErrors & kPageLogError_ContentLoad)) {
            TovaLocked<const char, TFixedString> text(showing);
            if (text.get() && text.get()[TOVA_FIXEDSTRING_TEXT])
                (void)CPageLog_SetURL(log, text.get() + TOVA_FIXEDSTRING_TEXT);
        }
    }
    PaneLog_End(slot, GetGlueLanguage(), false, CBrowserWnd_NotifyAddLog);
}

void BrekCommLog_LoadFailed(CBrowserGlue*, TBrowserWindow* window)
{
    CPageLog** slot = window ? CommLogHost_PaneLogOf(window) : nullptr;
    if (slot && *slot)
        (*slot)->fErrors |= kPageLogError_ContentLoad;
}
