// Stand-ins for the browser parts the instance and its loop reach before
// those parts are built: the window rings, and the waits of the connections, the
// plug-in host and the helper applications. Each is the simplest form that
// behaves as its part will towards the instance: no windows,
// nothing to wait for.
#pragma once

#include "tova/libcodec/tova_decoder.h"
#include "tova/libtova/tova_base.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_page_depot.h"

namespace tova2 {

struct TBrowser;

inline constexpr int32_t TBROWSER_WAIT_IDLE = 0x7FFFFFFF;

// The scheme id of the request's URL; -1 when the URL names no scheme. This
// form knows no scheme table: any "letters:" head counts as a scheme (0).
int32_t TContentRequest_SchemeId(const TContentRequest* request);

// ---- Contents -------------------------------------------------------------------------
// The type the host decides for a content from its URL (none: the hub's own).
using TContentTypeHook = int32_t (*)(TBrowser* browser, const char* url, int32_t length);
// Keep-alive connections and the secure-connection class: nothing open.
inline int32_t HTTPStream_KeepAliveTimeout(TBrowser*) { return TBROWSER_WAIT_IDLE; }
inline int32_t SSL_Timeout(TBrowser*) { return TBROWSER_WAIT_IDLE; }
// Plug-in host and helper applications: nothing running.
inline int32_t TNSPlugin_Progress(TBrowser*) { return TBROWSER_WAIT_IDLE; }
inline int32_t THelperApp_Progress(TBrowser*) { return TBROWSER_WAIT_IDLE; }

// The load flags of the request a channel holds waiting for its host's
// answer (0x4000: a redirect the operator package checks).
uint32_t THTTPChannel_RequestLoadFlags(const THTTPChannel* channel);

// ---- HTTP channel and stream class: their dialog hooks ------------------------------------
// The stream class's hook sees each stream's events (the record is the
// stand-in's, tova_browser_standin.h) and answers for them.
using THTTPStreamHook = int32_t (*)(THTTPStream* stream, void* argument, int32_t event, void* user);
// The procedures are the browser's posting routines; none: the network goes
// on without asking.
struct THTTPChannelHooks {
    int32_t fRedirectDialog;  // 1: redirects are confirmed through fRedirect
    int32_t fAuthDialog;      // 1: passwords are asked through fAuth
    decltype(&TBrowser_RedirectProc) fRedirect;
    decltype(&TBrowser_AuthProc) fAuth;
    decltype(&TBrowser_ConnectDialogProc) fConnect;
    decltype(&TBrowser_PostDialogProc) fPost;
    decltype(&TBrowser_ServerCertProc) fServerCert;
    decltype(&TBrowser_ClientCertProc) fClientCert;
    THTTPStreamHook fStreamHook;
    void* fStreamHookUser;
};

// ---- Windows ----------------------------------------------------------------------------
struct TBrowserWindow;
struct TBrowserWindowRing {
    TBrowserWindow* fFirst;
};


}  // namespace tova2
