// Stand-ins for the browser parts the instance and its loop reach before
// those parts are built: the content class with its channel slots, the
// window rings, and the waits of the connections, the
// plug-in host and the helper applications. Each is the simplest form that
// behaves as its part will towards the instance: no channels, no windows,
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

// ---- Link schemes (network layer) --------------------------------------------------------
// The browser's registry of link schemes; this form knows no schemes of its own.
struct TURLSchemeClass {
    int32_t fReserved;
};

// The scheme id of the request's URL; -1 when the URL names no scheme. This
// form knows no scheme table: any "letters:" head counts as a scheme (0).
int32_t TContentRequest_SchemeId(const TContentRequest* request);

// ---- Content class ----------------------------------------------------------------------
inline constexpr int32_t TCONTENT_CHANNEL_SLOTS = 8;
struct TContentChannelSlot {
    int32_t fSchemeId;  // -1: free
    void* fChannel;
};
struct TContentClass;
using TContentClassProgressProc = int32_t (*)(TContentClass* self, int32_t* out_active);
// The type the host decides for a content from its URL (none: the class's own).
using TContentTypeHook = int32_t (*)(TBrowser* browser, const char* url, int32_t length);
inline constexpr int32_t TCONTENT_SIZE_LIMIT_SLOTS = 8;
struct TContentSizeLimit {
    int32_t fType;
    int32_t fBytes;
};
struct TContentClass {
    TContentChannelSlot fChannels[TCONTENT_CHANNEL_SLOTS];
    // Progress of the contents; none: nothing is loading.
    TContentClassProgressProc fProgressProc;
    void* fProgressData;
    TContentTypeHook fTypeHook;
    TContentSizeLimit fSizeLimits[TCONTENT_SIZE_LIMIT_SLOTS];
    int32_t fSizeLimitCount;
};
void TContentClass_Initialize(TContentClass* self);
// The class's wait, the number of active contents in `out_active`.
int32_t TContentClass_Progress(TContentClass* self, int32_t* out_active);
tova_bool TContentClass_RegisterChannel(TContentClass* self, int32_t in_id, void* in_channel);
void TContentClass_UnregisterChannel(TContentClass* self, int32_t in_id);
void* TContentClass_Channel(TContentClass* self, int32_t in_id);
// A type's limit replaces the one it had; 0 when every slot holds another type.
tova_bool TContentClass_SetSizeLimit(TContentClass* self, int32_t in_type, int32_t in_bytes);
// -1 when none was set for the type.
int32_t TContentClass_SizeLimit(const TContentClass* self, int32_t in_type);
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
