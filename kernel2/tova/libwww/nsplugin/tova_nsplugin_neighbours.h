// What the plug-in host asks of neighbours not built yet, in their simplest
// working form: the host's embed-window interface of a pane's window and the
// start request the browser posts to the host.
#pragma once

#include "tova/libwww/nsplugin/tova_nsplugin.h"

namespace tova2 {

// The exchange record of making an embed window: the drawing flag goes in,
// the window value comes out.
struct TNSPluginEmbedExchange {
    intptr_t fDrawingFlag;
    intptr_t fWindowValue;
};

// The host's embed-window interface; a window of 0 is none.
struct TNSPluginEmbedProcs {
    intptr_t (*fMakeWindow)(intptr_t host_a, intptr_t host_b, int32_t width, int32_t height, tova_pix instance,
                            TNSPluginEmbedExchange* exchange);
    void (*fShowWindow)(intptr_t window, tova_bool show);
    void (*fResizeWindow)(intptr_t window, int32_t width, int32_t height);
    void (*fReleaseWindow)(intptr_t window);
    void (*fDetachWindow)(intptr_t window);
    // The drawing operations plug-ins reach through the host functions, each
    // given its arguments unchanged.
    intptr_t (*fDrawText)(intptr_t target, intptr_t value, intptr_t font, const char* text, int32_t length,
                          int32_t charset, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
    intptr_t (*fFillRect)(intptr_t target, intptr_t value, const void* rect, uint32_t colour);
    intptr_t (*fDrawPixelMap)(intptr_t target, intptr_t value, const void* map, const void* rect, int32_t x,
                              int32_t y);
    intptr_t (*fInvalidateRect)(intptr_t target, const void* rect);
    intptr_t (*fUpdateWindow)(intptr_t target);
    // A host name for a stream's temporary file (nil: none) and its release.
    const char* (*fTempFileName)(TBrowserPane* pane);
    void (*fFreeTempFileName)(TBrowserPane* pane, const char* name);
};

// The interface of the pane's window; nil when the host gave none.
const TNSPluginEmbedProcs* TNSPlugin_PaneEmbedProcs(TBrowserPane* pane);
void TNSPlugin_SetEmbedProcs(const TNSPluginEmbedProcs* procs);

// Posts the start request of an instance (command 15) to the host; 0 when it
// could not be posted. The host's answer reaches TNSPlugin_SetInstanceFlags
// and TNSPlugin_StartInstance.
using TNSPluginStartRequestProc = tova_bool (*)(TNSPlugin* registry, tova_pix class_pix, tova_pix instance,
                                                TBrowserPane* pane, int32_t mime_id);
tova_bool TNSPlugin_PostStartRequest(TNSPlugin* registry, tova_pix class_pix, tova_pix instance,
                                     TBrowserPane* pane, int32_t mime_id);
void TNSPlugin_SetStartRequestProc(TNSPluginStartRequestProc proc);

}  // namespace tova2
