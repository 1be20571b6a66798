// Plug-in host: what the kernel asks of the browser's registry of classes.
#include "tova/libwww/nsplugin/tova_nsplugin.h"

#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"

// The registry is a member of the browser, so the pointer is good only as long as the browser is.
TNSPluginRegistry* TBrowser_PluginRegistry(TBrowser* browser) { return browser ? &browser->fPlugins : nullptr; }

int32_t TNSPlugin_Progress(TNSPlugin* plugin)
{
    // The timers run first, because running them can change when the next one is due.
    TNSPlugin_ProgressInstances(plugin);
    return TNSPlugin_NextWakeTime(plugin);
}

tova_bool TBrowser_SetNSPluginClassUserData(TBrowser* browser, int32_t mimeTypeId, uintptr_t userData)
{
    // A null browser or an id without a name leaves the type null and so the entry nil, which lets
    // one test below cover every failure.
    const char* type = browser ? MIMEInfo_IDToCS(&browser->fMIMEInfo, mimeTypeId) : nullptr;
    const tova_pix entry = type ? TNSPlugin_FindMIMEEntryInAll(&browser->fPlugins, type, -1) : tova_pix_nil;
    if (!entry)
        return tova_false;
    TNSPlugin_SetClassData(&browser->fPlugins, TNSPlugin_ReadMIMEEntry(&browser->fPlugins, entry).fClassPix, userData);
    return tova_true;
}

uintptr_t TNSPlugin_FindClass(TBrowser* browser, int32_t mimeTypeId, const char* classId, int32_t classIdLength,
                              const char* url, int32_t urlLength)
{
    if (!browser)
        return 0;
    // A negative id means no type is known, leaving the class identifier and the URL's suffix to
    // decide.
    const char* type = mimeTypeId >= 0 ? MIMEInfo_IDToCS(&browser->fMIMEInfo, mimeTypeId) : nullptr;
    return uintptr_t(
        TNSPlugin_FindClass(&browser->fPlugins, type, -1, classId, classIdLength, url, urlLength, nullptr));
}

tova_bool TNSPlugin_ShowsDocuments(TBrowser* browser, int32_t mimeTypeId)
{
    TNSPlugin* registry = browser ? &browser->fPlugins : nullptr;
    const tova_pix handler = TNSPlugin_ContentHandler(registry);
    // A nil content handler answers no at once; otherwise a type whose table entry is nil as well
    // would pass for one a plug-in shows.
    return handler && TMIMEHandlerTable_Handler(&browser->fMIMEHandlerTable, mimeTypeId) == handler ? tova_true
                                                                                                      : tova_false;
}
