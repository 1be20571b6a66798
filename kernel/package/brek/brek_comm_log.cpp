// The operator glue's communication log: the windows' side.
#include "package/brek/brek_comm_log.h"

#include "application/win32/sk3atx/net/sk3atx_CommLog.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

// The window whose page a response belongs to. A channel does not name the
// pane it loads for: the request goes to the window that is loading, the
// active one when several are.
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

// A response goes into the log as a request with its URL, status and header lines.
void LogResponse(void* user, const char* url, int32_t urlLength, const char* header, int32_t headerLength)
{
    TBrowserWindow* window = LoadingWindow(static_cast<CBrowserGlue*>(user));
    if (!window)
        return;
    LogPeer_NotifyRequest(window, nullptr, 0, url, urlLength);
    if (header)
        tovaNXHTMLLogNotifyHTTPResponseHeaderPeer(window, header, headerLength);
}

}  // namespace

void BrekCommLog_Observe(CBrowserGlue* glue)
{
    if (glue && glue->fBrowser)
        BrekCommLog_WatchResponses(glue->fBrowser->fHTTPChannel, LogResponse, glue);
}

void BrekCommLog_LoadStarted(CBrowserGlue* glue, TBrowserWindow* window, const char* url)
{
    if (CPageLog** slot = window ? CommLogHost_PaneLogOf(window) : nullptr)
        PaneLog_Begin(slot, url ? url : "", glue->fSettings.fSimulateMode.fText, glue->fLogOutputMode);
}

void BrekCommLog_LoadEnded(CBrowserGlue*, TBrowserWindow* window)
{
    if (CPageLog** slot = window ? CommLogHost_PaneLogOf(window) : nullptr)
        PaneLog_End(slot, GetGlueLanguage(), false, CBrowserWnd_NotifyAddLog);
}
