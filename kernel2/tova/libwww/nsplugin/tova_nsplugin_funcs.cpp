// The browser function table and the extension table plug-ins receive, and
// the direct calls of the kernel's own plug-in packages.
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"

#include "kernel/tova/libwww/nsplugin/tova_npapi_post.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/nsplugin/tova_nsplugin_neighbours.h"

namespace tova2 {

namespace {

// Preferences plug-ins read through the extension table.
enum : int32_t {
    kPrefNoProxyList = 101,
    kPrefHTTPProxyPort = 112,
    kPrefHTTPSProxyPort = 113,
    kPrefProxyHost = 114,
    kPrefHTTP11OverProxy = 133,
    kPrefUseProxy = 135,
};

struct Target {
    TNSPlugin* fRegistry = nullptr;
    tova_pix fInstance = tova_pix_nil;
    TNSPluginInstance fRecord{};
    explicit Target(NPP npp)
    {
        fInstance = TNSPlugin_InstanceOfNPP(npp, &fRegistry);
        if (fInstance)
            fRecord = TNSPlugin_ReadInstance(fRegistry, fInstance);
    }
    explicit operator bool() const { return fInstance != tova_pix_nil; }
};

const TBrowserPref* Prefs(NPP npp)
{
    const TBrowser* browser = TNPNFunc_InstanceBrowser(npp);
    return browser ? &browser->fPref : nullptr;
}

char* PluginCopy(const char* text, int32_t length)
{
    char* copy = text ? static_cast<char*>(TNSPlugin_MemAlloc(uint32_t(length) + 1)) : nullptr;
    if (copy) {
        std::memcpy(copy, text, size_t(length));
        copy[length] = 0;
    }
    return copy;
}

char* PrefText(NPP npp, int32_t index)
{
    const TBrowserPref* prefs = Prefs(npp);
    const TString text = prefs ? prefs->fText[index] : TString{};
    if (!text)
        return nullptr;
    char* copy = PluginCopy(static_cast<const char*>(tova_std_vhandle_lock(text)), TString_Length(text));
    tova_std_vhandle_unlock(text);
    return copy;
}

int32_t PrefValue(NPP npp, int32_t index)
{
    const TBrowserPref* prefs = Prefs(npp);
    return prefs ? prefs->fValue[index] : 0;
}

const TNSPluginEmbedProcs* EmbedProcs(NPP npp) { return TNSPlugin_PaneEmbedProcs(TNPNFunc_InstancePane(npp)); }

void Unsupported() { TOVA_ASSERT_MSG(false, "tova_false"); }

char* ExtProxyHost(NPP npp) { return PrefText(npp, kPrefProxyHost); }
char* ExtNoProxyList(NPP npp) { return PrefText(npp, kPrefNoProxyList); }
uint8_t ExtUseProxy(NPP npp) { return uint8_t(PrefValue(npp, kPrefUseProxy)); }
int32_t ExtHTTPProxyPort(NPP npp) { return PrefValue(npp, kPrefHTTPProxyPort); }
int32_t ExtHTTPSProxyPort(NPP npp) { return PrefValue(npp, kPrefHTTPSProxyPort); }
uint8_t ExtHTTP11OverProxy(NPP npp) { return uint8_t(PrefValue(npp, kPrefHTTP11OverProxy)); }
const void* ExtEmbedInterface(NPP npp) { return EmbedProcs(npp); }

NPError NPN_RequestRead(NPStream*, void*)
{
    Unsupported();
    return NPERR_GENERIC_ERROR;
}
NPError NPN_NewStream(NPP, NPMIMEType, const char*, NPStream**)
{
    Unsupported();
    return NPERR_GENERIC_ERROR;
}
int32_t NPN_Write(NPP, NPStream*, int32_t, void*)
{
    Unsupported();
    return 1;
}
void NPN_Status(NPP, const char*) {}
const char* NPN_UserAgent(NPP npp)
{
    TNSPlugin* registry = nullptr;
    TNSPlugin_InstanceOfNPP(npp, &registry);
    return registry ? TNSPlugin_UserAgent(registry) : "";
}
uint32_t NPN_MemFlush(uint32_t)
{
    Unsupported();
    return 0;
}
void NPN_ReloadPlugins(NPBool) { Unsupported(); }
void* NPN_GetJavaEnv()
{
    Unsupported();
    return nullptr;
}
void* NPN_GetJavaPeer(NPP)
{
    Unsupported();
    return nullptr;
}
NPError NPN_GetValue(NPP, int32_t variable, void* value)
{
    if (variable != TOVA_NPNV_EXTENSION_TABLE || !value)
        return NPERR_GENERIC_ERROR;
    *static_cast<const TNPNFunc_ExtensionTable**>(value) = TNPNFunc_Extensions();
    return NPERR_NO_ERROR;
}
NPError NPN_SetValue(NPP npp, int32_t variable, void* value)
{
    Target target(npp);
    if (variable != TOVA_NPNV_DRAWING_MODE || !target)
        return NPERR_GENERIC_ERROR;
    TOVA_ASSERT_MSG(!target.fRecord.fEmbedWindow, "plugin_instance->fAWSEmbedWindow == tova_nil");
    const uint32_t mode = value ? 1 : 2;
    TNSPluginInstance record = target.fRecord;
    record.fFlags = (record.fFlags & ~TOVA_NSPLUGIN_DRAW_MODE_MASK) | mode;
    TNSPlugin_Write(&target.fRegistry->fTree, target.fInstance, record);
    return NPERR_NO_ERROR;
}
void NPN_InvalidateRect(NPP, NPRect*) {}
void NPN_InvalidateRegion(NPP, void*) {}
void NPN_ForceRedraw(NPP) {}

const NPNetscapeFuncs kBrowserFuncs = {
    88,
    9,
    nullptr,  // geturl: the streams of plug-in requests are not made yet
    nullptr,  // posturl
    NPN_RequestRead,
    NPN_NewStream,
    NPN_Write,
    nullptr,  // destroystream
    NPN_Status,
    NPN_UserAgent,
    TNSPlugin_MemAlloc,
    TNSPlugin_MemFree,
    NPN_MemFlush,
    NPN_ReloadPlugins,
    NPN_GetJavaEnv,
    NPN_GetJavaPeer,
    nullptr,  // geturlnotify
    nullptr,  // posturlnotify
    NPN_GetValue,
    NPN_SetValue,
    NPN_InvalidateRect,
    NPN_InvalidateRegion,
    NPN_ForceRedraw,
};

const TNPNFunc_ExtensionTable kExtensions = {
    64,
    nullptr,  // page URL: the pane's content is not reached yet
    nullptr,  // base URL
    ExtProxyHost,
    ExtNoProxyList,
    ExtUseProxy,
    ExtHTTPProxyPort,
    ExtHTTPSProxyPort,
    ExtHTTP11OverProxy,
    ExtEmbedInterface,
    nullptr,  // lock stream data
    nullptr,  // unlock stream data
    TNPNFunc_SetTimer,
    TNPNFunc_ClearTimer,
    TNPNFunc_ClassData,
    nullptr,  // font
};

}  // namespace

const NPNetscapeFuncs* TNSPlugin_BrowserFuncs() { return &kBrowserFuncs; }
const TNPNFunc_ExtensionTable* TNPNFunc_Extensions() { return &kExtensions; }

TBrowserPane* TNPNFunc_InstancePane(NPP npp)
{
    const Target target(npp);
    return target ? target.fRecord.fPane : nullptr;
}

TBrowser* TNPNFunc_InstanceBrowser(NPP npp)
{
    TBrowserPane* pane = TNPNFunc_InstancePane(npp);
    return pane ? pane->fBrowser : nullptr;
}

const TBrowserPref* TNPNFunc_PrefSet(NPP npp) { return Prefs(npp); }

uintptr_t TNPNFunc_ClassData(NPP npp)
{
    const Target target(npp);
    if (!target)
        return 0;
    const tova_pix class_pix = TTree_Parent(&target.fRegistry->fTree, target.fInstance);
    return TNSPlugin_ReadClass(target.fRegistry, class_pix).fClassData;
}

intptr_t TNPNFunc_DrawText(NPP npp, intptr_t target, intptr_t value, intptr_t font, const char* text, int32_t length,
                           int32_t charset, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour)
{
    const TNSPluginEmbedProcs* procs = EmbedProcs(npp);
    return procs && procs->fDrawText
               ? procs->fDrawText(target, value, font, text, length, charset, x, y, width, height, colour)
               : 0;
}

intptr_t TNPNFunc_FillRect(NPP npp, intptr_t target, intptr_t value, const void* rect, uint32_t colour)
{
    const TNSPluginEmbedProcs* procs = EmbedProcs(npp);
    return procs && procs->fFillRect ? procs->fFillRect(target, value, rect, colour) : 0;
}

intptr_t TNPNFunc_DrawPixelMap(NPP npp, intptr_t target, intptr_t value, const void* map, const void* rect, int32_t x,
                               int32_t y)
{
    const TNSPluginEmbedProcs* procs = EmbedProcs(npp);
    return procs && procs->fDrawPixelMap ? procs->fDrawPixelMap(target, value, map, rect, x, y) : 0;
}

intptr_t TNPNFunc_InvalidateRect(NPP npp, intptr_t target, const void* rect)
{
    const TNSPluginEmbedProcs* procs = EmbedProcs(npp);
    return procs && procs->fInvalidateRect ? procs->fInvalidateRect(target, rect) : 0;
}

intptr_t TNPNFunc_UpdateWindow(NPP npp, intptr_t target)
{
    const TNSPluginEmbedProcs* procs = EmbedProcs(npp);
    return procs && procs->fUpdateWindow ? procs->fUpdateWindow(target) : 0;
}

int32_t TNPNFunc_CutPostBuffer(const char* buffer, uint32_t length, TNPNFunc_HeaderProc header, void* user,
                               uint32_t* out_body)
{
    return NPAPI_CutPostBuffer(
        buffer, length,
        [header, user](const char* name, int32_t name_length, const char* value, int32_t value_length) {
            return header(user, name, name_length, value, value_length);
        },
        out_body);
}

}  // namespace tova2
