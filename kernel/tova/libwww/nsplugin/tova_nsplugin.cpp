// Plug-in host: the kernel's own classes in the browser's registry and what
// the kernel asks of them.
#include "tova/libwww/nsplugin/tova_nsplugin.h"

#include <cstring>
#include <initializer_list>

#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"

TNSPluginRegistry* TBrowser_PluginRegistry(TBrowser* browser) { return browser ? &browser->fPlugins : nullptr; }


namespace {

// A kernel class in the tree: the registry's record, then the class itself.
struct KernelClassRecord {
    TNSPlugin_Class fBase;
    TNSPluginClass* fKernelClass;
};

tova_bool KernelClassInit(TNSPlugin*, tova_pix, TNSPlugin_Class*) { return tova_true; }
void KernelClassFin(TNSPlugin*, tova_pix, TNSPlugin_Class*) {}

tova_pix KernelClassPix(TNSPlugin* plugin, const TNSPluginClass* cls)
{
    for (tova_pix pix = TNSPlugin_FirstClass(plugin); cls && pix; pix = TTree_Next(&plugin->fTree, pix))
        if (TNSPlugin_KernelClass(plugin, pix) == cls)
            return pix;
    return tova_pix_nil;
}

int32_t ClassesProgress(TNSPlugin* plugin, int32_t pass)
{
    int32_t wait = INT32_MAX;
    for (tova_pix pix = TNSPlugin_FirstClass(plugin); pix; pix = TTree_Next(&plugin->fTree, pix)) {
        TNSPluginClass* cls = TNSPlugin_KernelClass(plugin, pix);
        const int32_t asked = cls && cls->fProgressProc ? cls->fProgressProc(cls, pass) : INT32_MAX;
        if (asked < wait)
            wait = asked < 0 ? 0 : asked;
    }
    return wait;
}

// The type the URL's extension names: the text after the last dot of its
// last path segment, before any query or fragment.
int32_t TypeOfExtension(const TMIMEInfo* info, const char* url, int32_t length)
{
    if (!url)
        return -1;
    if (length < 0)
        length = int32_t(strlen(url));
    int32_t end = 0;
    while (end < length && url[end] != '?' && url[end] != '#')
        ++end;
    int32_t dot = -1;
    for (int32_t i = end - 1; i >= 0 && url[i] != '/'; --i)
        if (url[i] == '.') {
            dot = i;
            break;
        }
    if (dot < 0 || dot + 1 >= end)
        return -1;
    return MIMEInfo_IDFindByX(info, url + dot + 1, end - dot - 1, TOVA_MIMEFIND_EXTENSION);
}

}  // namespace

int32_t TNSPlugin_Progress(TNSPlugin* plugin)
{
    TNSPlugin_ProgressInstances(plugin);
    const int32_t classes = ClassesProgress(plugin, 0);
    const int32_t timers = TNSPlugin_NextWakeTime(plugin);
    return timers < classes ? timers : classes;
}
int32_t TNSPlugin_SecondProgress(TNSPlugin* plugin) { return ClassesProgress(plugin, 1); }

TNSPluginClass* TNSPlugin_KernelClass(TNSPluginRegistry* registry, tova_pix classPix)
{
    const TNSPlugin_Class base = TNSPlugin_ReadClass(registry, classPix);
    if (base.fSize < sizeof(KernelClassRecord) || base.fClassInitProc != KernelClassInit)
        return nullptr;
    return TTree_ReadItem<KernelClassRecord>(&registry->fTree, classPix).fKernelClass;
}

tova_bool TNSPlugin_HoldsClass(TNSPluginRegistry* registry, const TNSPluginClass* cls)
{
    return registry && KernelClassPix(registry, cls) ? tova_true : tova_false;
}

tova_bool TNSPlugin_RegisterClass(TNSPluginRegistry* registry, TNSPluginClass* cls)
{
    if (!registry || !cls || !registry->fBrowser || TNSPlugin_HoldsClass(registry, cls))
        return tova_false;
    const char* type = MIMEInfo_IDToCS(&registry->fBrowser->fMIMEInfo, cls->fMIMEType);
    KernelClassRecord record{};
    record.fBase.fSize = sizeof(record);
    record.fBase.fClassInitProc = KernelClassInit;
    record.fBase.fClassFinProc = KernelClassFin;
    record.fBase.fMIMEType = String_NewCS(type ? type : "");
    // A kernel class is found by a URL through the MIME registry's
    // extensions (the kernel lookup), never by a suffix list of its own: ".".
    record.fBase.fSuffixes = String_NewCS(".");
    record.fBase.fFileOpenName = String_NewCS("");
    record.fBase.fClassIDs = cls->fClassIDs ? String_NewCS(cls->fClassIDs) : tova_vhandle(0);
    // The procedure table stays empty: the kernel class's own procedures serve.
    record.fBase.fDLLName = FixedString_NewCS("");
    record.fKernelClass = cls;
    const bool made = record.fBase.fMIMEType && record.fBase.fSuffixes && record.fBase.fFileOpenName &&
                      record.fBase.fDLLName && (!cls->fClassIDs || record.fBase.fClassIDs);
    if (made && TNSPlugin_RegisterClass(registry, &record.fBase))
        return tova_true;
    for (TString string : {record.fBase.fMIMEType, record.fBase.fSuffixes, record.fBase.fFileOpenName,
                           record.fBase.fClassIDs})
        if (string)
            tova_std_vhandle_free(string);
    if (record.fBase.fDLLName)
        TFixedString_Delete(record.fBase.fDLLName);
    return tova_false;
}

void TNSPlugin_UnregisterClass(TNSPluginRegistry* registry, TNSPluginClass* cls)
{
    const tova_pix pix = registry ? KernelClassPix(registry, cls) : tova_pix_nil;
    if (!pix)
        return;
    TBrowser* browser = registry->fBrowser;
    for (tova_pix e = TNSPlugin_FirstMIMEEntry(registry, pix); e; e = TTree_Next(&registry->fTree, e)) {
        const TNSPlugin_MIMEEntry entry = TNSPlugin_ReadMIMEEntry(registry, e);
        if (entry.fSavedHandler || TMIMEHandlerTable_Handler(&browser->fMIMEHandlerTable, cls->fMIMEType) ==
                                       TNSPlugin_ContentHandler(registry))
            if (browser->fMIMEHandlerTable.fTree)
                (void)TMIMEHandlerTable_Set(&browser->fMIMEHandlerTable, cls->fMIMEType, entry.fSavedHandler,
                                            nullptr);
    }
    TNSPlugin_ForgetClass(registry, pix);
}

tova_bool TBrowser_SetNSPluginClassUserData(TBrowser* browser, int32_t mimeTypeId, uint32_t userData)
{
    const char* type = browser ? MIMEInfo_IDToCS(&browser->fMIMEInfo, mimeTypeId) : nullptr;
    const tova_pix entry = type ? TNSPlugin_FindMIMEEntryInAll(&browser->fPlugins, type, -1) : tova_pix_nil;
    if (!entry)
        return tova_false;
    const tova_pix pix = TNSPlugin_ReadMIMEEntry(&browser->fPlugins, entry).fClassPix;
    if (TNSPluginClass* cls = TNSPlugin_KernelClass(&browser->fPlugins, pix))
        cls->fData[1] = userData;
    TNSPlugin_SetClassData(&browser->fPlugins, pix, userData);
    return tova_true;
}

uintptr_t TNSPlugin_FindClass(TBrowser* browser, int32_t mimeTypeId, const char* classId, int32_t classIdLength,
                              const char* url, int32_t urlLength)
{
    if (!browser)
        return 0;
    // Without a type, the URL's extension names one through the MIME registry.
    const int32_t type = mimeTypeId >= 0 ? mimeTypeId : TypeOfExtension(&browser->fMIMEInfo, url, urlLength);
    const char* text = type >= 0 ? MIMEInfo_IDToCS(&browser->fMIMEInfo, type) : nullptr;
    const tova_pix pix =
        TNSPlugin_FindClass(&browser->fPlugins, text, -1, classId, classIdLength, nullptr, 0, nullptr);
    return uintptr_t(TNSPlugin_KernelClass(&browser->fPlugins, pix));
}

void TNSPlugin_ResizeInstance(TTree* store, tova_pix instance, int32_t width, int32_t height)
{
    if (!store || !instance)
        return;
    TNSPluginInstance record = TTree_ReadItem<TNSPluginInstance>(store, instance);
    record.fWidth = width;
    record.fHeight = height;
    TTree_WriteItem(store, instance, record);
}

tova_bool TNSPlugin_ShowsDocuments(TBrowser* browser, int32_t mimeTypeId)
{
    TNSPlugin* registry = browser ? &browser->fPlugins : nullptr;
    const tova_pix handler = TNSPlugin_ContentHandler(registry);
    return handler && TMIMEHandlerTable_Handler(&browser->fMIMEHandlerTable, mimeTypeId) == handler ? tova_true
                                                                                                      : tova_false;
}
