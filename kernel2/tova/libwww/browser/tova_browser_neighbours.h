// Stand-ins for the browser parts the instance and its loop reach before
// those parts are built: the content class with its channel slots, the
// window rings, the preference copy, and the waits of the connections, the
// plug-in host and the helper applications. Each is the simplest form that
// behaves as its part will towards the instance: no channels, no windows,
// nothing to wait for.
#pragma once

#include "tova/libcodec/tova_decoder.h"
#include "tova/libtova/tova_base.h"
#include "tova/libwww/browser/tova_browser_cmd.h"

namespace tova2 {

struct TBrowser;

inline constexpr int32_t TBROWSER_WAIT_IDLE = 0x7FFFFFFF;

// ---- Content class ----------------------------------------------------------------------
inline constexpr int32_t TCONTENT_CHANNEL_SLOTS = 8;
struct TContentChannelSlot {
    int32_t fSchemeId;  // -1: free
    void* fChannel;
};
struct TContentClass;
using TContentClassProgressProc = int32_t (*)(TContentClass* self, int32_t* out_active);
struct TContentClass {
    TContentChannelSlot fChannels[TCONTENT_CHANNEL_SLOTS];
    // Progress of the contents; none: nothing is loading.
    TContentClassProgressProc fProgressProc;
    void* fProgressData;
};
void TContentClass_Initialize(TContentClass* self);
// The class's wait, the number of active contents in `out_active`.
int32_t TContentClass_Progress(TContentClass* self, int32_t* out_active);
tova_bool TContentClass_RegisterChannel(TContentClass* self, int32_t in_id, void* in_channel);
void TContentClass_UnregisterChannel(TContentClass* self, int32_t in_id);
void* TContentClass_Channel(TContentClass* self, int32_t in_id);
// Keep-alive connections and the secure-connection class: nothing open.
inline int32_t HTTPStream_KeepAliveTimeout(TBrowser*) { return TBROWSER_WAIT_IDLE; }
inline int32_t SSL_Timeout(TBrowser*) { return TBROWSER_WAIT_IDLE; }
// Plug-in host and helper applications: nothing running.
inline int32_t TNSPlugin_Progress(TBrowser*) { return TBROWSER_WAIT_IDLE; }
inline int32_t THelperApp_Progress(TBrowser*) { return TBROWSER_WAIT_IDLE; }

// ---- HTTP channel and stream class: their dialog hooks ------------------------------------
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
};

// ---- Windows ----------------------------------------------------------------------------
struct TBrowserWindow;
// The window's panes in document order; the wait they want.
using TBrowserWindowPanesProgressProc = int32_t (*)(TBrowser* browser, TBrowserWindow* window);
struct TBrowserWindow {
    TBrowserWindow* fNext;
    void* fHolder;     // the host's holder of the window
    uint32_t fFrame;   // the host's frame and pane windows
    uint32_t fPane;
    int32_t fProgressiveDisplayMode;
    uint32_t fFlags;        // 0x20 progressing
    int32_t fHostWindowId;  // window word 13
    int32_t fProgress[2];   // documents and inclusions in progress
    int32_t fHistoryMoveMark;
    int32_t fUnloadAnswer;  // what the root pane's unload handling answers
    int32_t fUnloadRuns;
    int32_t fHistoryMoves;
    intptr_t fHistoryAnswer;
    TBrowserWindowPanesProgressProc fPanesProgress;
    int32_t (*fSafePanesProgress)(TBrowser* browser, TBrowserWindow* window);
    // What the window history reads (0x8 in fFlags: a viewer window).
    TBrowserPane* fRootPane;
    TBrowserPane* fFocusedPane;
    int32_t fPaneDepthLimit;  // 0: 8
};
inline constexpr uint32_t TBROWSER_WINDOW_PROGRESSING = 0x20;
struct TBrowserWindowRing {
    TBrowserWindow* fFirst;
};
// A window of the ordinary ring over the host's frame and pane (inheriting
// nothing yet); none without memory.
TBrowserWindow* TBrowser_WindowNewWithInherit(TBrowser* browser, void* holder, uint32_t frame, uint32_t pane,
                                              TBrowserWindow* inherit);
void TBrowser_WindowDelete(TBrowser* browser, TBrowserWindow* window);
void TBrowser_WindowSetProgressiveDisplayMode(TBrowser* browser, TBrowserWindow* window, int32_t mode);
// Deletes every window left in both rings (the browser's tear-down).
void TBrowser_DeleteAllWindows(TBrowser* browser);

// ---- Page-depot class: its image part ----------------------------------------------------
inline constexpr int32_t TPAGEDEPOT_DECODER_SLOTS = 16;
inline constexpr int32_t TPAGEDEPOT_IMAGES = 3;
struct TPageDepotDecoderSlot {
    int32_t fMimeId;
    const TImageDecoderClass* fClass;  // none: the slot is free
};
struct TPageDepotClass {
    TWWWPixelMapOptions fPixelMapOptions;
    TWWWImageSettings fImageSettings;
    TPageDepotDecoderSlot fDecoders[TPAGEDEPOT_DECODER_SLOTS];
    tova_handle fImages[TPAGEDEPOT_IMAGES];  // the placeholder images
};
void TPageDepotClass_Initialize(TPageDepotClass* self);
// Deletes the placeholder images.
void TPageDepotClass_Finalize(TPageDepotClass* self);
// 0 when all sixteen slots are taken.
tova_bool TPageDepotClass_RegisterDecoder(TPageDepotClass* self, int32_t in_mime_id, const TImageDecoderClass* cls);
const TImageDecoderClass* TPageDepotClass_Decoder(const TPageDepotClass* self, int32_t in_mime_id);

// ---- Preferences ------------------------------------------------------------------------
inline constexpr int32_t TBROWSER_PREF_COUNT = 145;
inline constexpr int32_t TBROWSER_PREF_CACHE_EVICT_MODE = 17;      // 0 never, 1 unless guarded, 2 always
inline constexpr int32_t TBROWSER_PREF_MIN_LOADING_WAIT = 96;      // -1: none
inline constexpr int32_t TBROWSER_PREF_KEEP_DECODED_IMAGES = 108;  // 0: images may be released
struct TBrowserPref {
    int32_t fValue[TBROWSER_PREF_COUNT];
};
void TBrowserPref_Clear(TBrowserPref* self);
// The default preference set, as set-up applies it.
void TBrowserPref_SetDefaults(TBrowserPref* self);

}  // namespace tova2
