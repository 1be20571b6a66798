// The browser functions offered to plug-ins.
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"

#include <climits>

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"

namespace {

TNSPlugin_Instance* InstanceOf(NPP npp) { return npp ? static_cast<TNSPlugin_Instance*>(npp->ndata) : nullptr; }

// URL requests travel as plug-in streams, which registry instances do not
// have yet: the plug-in is told the request failed.
NPError GetURL(NPP, const char*, const char*) { return NPERR_GENERIC_ERROR; }
NPError PostURL(NPP, const char*, const char*, uint32_t, const char*, NPBool) { return NPERR_GENERIC_ERROR; }
NPError GetURLNotify(NPP, const char*, const char*, void*) { return NPERR_GENERIC_ERROR; }
NPError PostURLNotify(NPP, const char*, const char*, uint32_t, const char*, NPBool, void*)
{
    return NPERR_GENERIC_ERROR;
}
NPError DestroyStream(NPP, NPStream*, NPError) { return NPERR_NO_ERROR; }

NPError RequestRead(NPStream*, void*)
{
    TOVA_ASSERT(tova_false);
    return NPERR_GENERIC_ERROR;
}
NPError NewStream(NPP, NPMIMEType, const char*, NPStream**)
{
    TOVA_ASSERT(tova_false);
    return NPERR_GENERIC_ERROR;
}
int32_t Write(NPP, NPStream*, int32_t, void*)
{
    TOVA_ASSERT(tova_false);
    return 1;
}
void Status(NPP, const char*) {}

const char* UserAgent(NPP npp)
{
    const TNSPlugin_Instance* instance = InstanceOf(npp);
    const char* agent = instance ? TNSPlugin_UserAgent(instance->fNSPlugin) : nullptr;
    return agent ? agent : "";
}

void* MemAlloc(uint32_t size)
{
    if (size > uint32_t(INT32_MAX))
        return nullptr;
    TovaMemoryFromScope from(TOVA_NSPLUGIN_MEMORY_PLUGIN);
    return tova_std_memory_alloc(int32_t(size));
}
void MemFree(void* block)
{
    if (block)
        tova_std_memory_free(block);
}
uint32_t MemFlush(uint32_t)
{
    TOVA_ASSERT(tova_false);
    return 0;
}
void ReloadPlugins(NPBool) { TOVA_ASSERT(tova_false); }
void* GetJavaEnv()
{
    TOVA_ASSERT(tova_false);
    return nullptr;
}
void* GetJavaPeer(NPP)
{
    TOVA_ASSERT(tova_false);
    return nullptr;
}

NPError GetValue(NPP, int32_t variable, void* value)
{
    if (variable != NPNVextensionTable || !value) {
        TOVA_ASSERT(variable == NPNVextensionTable);
        return NPERR_GENERIC_ERROR;
    }
    *static_cast<const TNSPlugin_ExtensionFuncs**>(value) = TNSPlugin_ExtensionTable();
    return NPERR_NO_ERROR;
}

NPError SetValue(NPP npp, int32_t variable, void* value)
{
    TNSPlugin_Instance* instance = InstanceOf(npp);
    if (variable != NPPVpluginWindowBool || !instance) {
        TOVA_ASSERT(variable == NPPVpluginWindowBool);
        return NPERR_GENERIC_ERROR;
    }
    TOVA_ASSERT(!instance->fAWSEmbedWindow);
    instance->fFlags &= ~uint32_t(TOVA_NSPI_WINDOWLESS | TOVA_NSPI_WINDOWED);
    instance->fFlags |= value ? TOVA_NSPI_WINDOWLESS : TOVA_NSPI_WINDOWED;
    return NPERR_NO_ERROR;
}

void InvalidateRect(NPP, NPRect*) { TOVA_ASSERT(tova_false); }
void InvalidateRegion(NPP, void*) { TOVA_ASSERT(tova_false); }
void ForceRedraw(NPP) { TOVA_ASSERT(tova_false); }

const NPNetscapeFuncs kBrowserFuncs = {
    88,           9,           GetURL,      PostURL,     RequestRead,   NewStream,    Write,    DestroyStream,
    Status,       UserAgent,   MemAlloc,    MemFree,     MemFlush,      ReloadPlugins, GetJavaEnv, GetJavaPeer,
    GetURLNotify, PostURLNotify, GetValue,  SetValue,    InvalidateRect, InvalidateRegion, ForceRedraw,
};

const TNSPlugin_ExtensionFuncs kExtensionFuncs = {
    64,      0,       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, TNPNFunc_SetTimer, TNPNFunc_ClearTimer, TNPNFunc_ClassData, nullptr,
};

}  // namespace

const NPNetscapeFuncs* TNSPlugin_BrowserFuncs() { return &kBrowserFuncs; }
const TNSPlugin_ExtensionFuncs* TNSPlugin_ExtensionTable() { return &kExtensionFuncs; }

void TNPNFunc_SetTimer(NPP npp, int32_t interval, void (*proc)(NPP instance))
{
    TNSPlugin_Instance* instance = InstanceOf(npp);
    if (!instance)
        return;
    instance->fTimerProc = proc;
    instance->fTimerInterval = interval;
    if (interval == INT32_MAX) {
        instance->fFlags |= TOVA_NSPI_TIMER_EVERY_PASS;
    } else {
        instance->fFlags &= ~uint32_t(TOVA_NSPI_TIMER_EVERY_PASS);
        instance->fTimerDue = tovaGetTickCountPeer() + uint32_t(interval);
    }
}

void TNPNFunc_ClearTimer(NPP npp)
{
    if (TNSPlugin_Instance* instance = InstanceOf(npp)) {
        instance->fTimerProc = nullptr;
        instance->fFlags &= ~uint32_t(TOVA_NSPI_TIMER_EVERY_PASS);
    }
}

uintptr_t TNPNFunc_ClassData(NPP npp)
{
    TNSPlugin_Instance* instance = InstanceOf(npp);
    if (!instance)
        return 0;
    const tova_pix cls = TNSPlugin_InstanceClass(instance->fNSPlugin, instance->fNPInstancePix);
    return TNSPlugin_ReadClass(instance->fNSPlugin, cls).fClassData;
}
