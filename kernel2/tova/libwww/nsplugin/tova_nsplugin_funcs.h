// The browser's services to plug-ins: the published browser function table,
// this system's extension table a plug-in gets through NPN_GetValue, and
// the direct calls of the kernel's own plug-in packages. Every call finds
// its instance through the NPP's browser word.
#pragma once

#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"

namespace tova2 {

struct TBrowserPref;

// NPN_GetValue and NPN_SetValue variables of this system.
enum : int32_t {
    TOVA_NPNV_SCRIPT_DESCRIPTOR = 1234,  // asked of the plug-in (NPP_GetValue)
    TOVA_NPNV_EXTENSION_TABLE = 1235,
    TOVA_NPNV_DRAWING_MODE = 1236,
};

struct TNPNFunc_ExtensionTable {
    uint32_t fSize;  // 64
    char* (*fPageURL)(NPP npp);
    char* (*fBaseURL)(NPP npp);
    char* (*fProxyHost)(NPP npp);
    char* (*fNoProxyList)(NPP npp);
    uint8_t (*fUseProxy)(NPP npp);
    int32_t (*fHTTPProxyPort)(NPP npp);
    int32_t (*fHTTPSProxyPort)(NPP npp);
    uint8_t (*fHTTP11OverProxy)(NPP npp);
    const void* (*fEmbedInterface)(NPP npp);
    void* (*fLockStreamData)(NPP npp, NPStream* stream, int32_t* out_length);
    void (*fUnlockStreamData)(NPP npp, NPStream* stream);
    uint32_t (*fSetTimer)(NPP npp, int32_t interval, TNSPluginTimerProc proc);
    void (*fClearTimer)(NPP npp);
    uintptr_t (*fClassData)(NPP npp);
    intptr_t (*fFont)(NPP npp, const char* families, const void* style, uint32_t flags);
};

const NPNetscapeFuncs* TNSPlugin_BrowserFuncs();
const TNPNFunc_ExtensionTable* TNPNFunc_Extensions();

TBrowserPane* TNPNFunc_InstancePane(NPP npp);
TBrowser* TNPNFunc_InstanceBrowser(NPP npp);
const TBrowserPref* TNPNFunc_PrefSet(NPP npp);
uintptr_t TNPNFunc_ClassData(NPP npp);

// The drawing operations of the instance's embed-window interface; 0 when
// the instance has none.
intptr_t TNPNFunc_DrawText(NPP npp, intptr_t target, intptr_t value, intptr_t font, const char* text, int32_t length,
                           int32_t charset, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
intptr_t TNPNFunc_FillRect(NPP npp, intptr_t target, intptr_t value, const void* rect, uint32_t colour);
intptr_t TNPNFunc_DrawPixelMap(NPP npp, intptr_t target, intptr_t value, const void* map, const void* rect, int32_t x,
                               int32_t y);
intptr_t TNPNFunc_InvalidateRect(NPP npp, intptr_t target, const void* rect);
intptr_t TNPNFunc_UpdateWindow(NPP npp, intptr_t target);

// A POST buffer of NPN_PostURLNotify cut into its header lines and its body:
// lines up to the first empty line are "name: value" headers (each given to
// `header`), the body is what follows; a buffer without line ends is all
// body. TOVA_E_INVAL for a header line without a colon, else what `header`
// answered when it failed, else TOVA_E_OK with the body's offset.
using TNPNFunc_HeaderProc = int32_t (*)(void* user, const char* name, int32_t name_length, const char* value,
                                        int32_t value_length);
int32_t TNPNFunc_CutPostBuffer(const char* buffer, uint32_t length, TNPNFunc_HeaderProc header, void* user,
                               uint32_t* out_body);

}  // namespace tova2
