// Plug-in host: the browser's table of plug-in classes and what the kernel
// asks of it.
#include "tova/libwww/nsplugin/tova_nsplugin.h"

#include <cstring>

#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libwww/browser/tova_browser.h"

TNSPluginRegistry* TBrowser_PluginRegistry(TBrowser* browser) { return browser ? &browser->fPlugins : nullptr; }

tova_bool TNSPlugin_RegisterClass(TNSPluginRegistry* registry, TNSPluginClass* cls)
{
    if (!registry || !cls || registry->fCount >= TOVA_NSPLUGIN_MAX_CLASSES)
        return tova_false;
    for (int32_t i = 0; i < registry->fCount; ++i)
        if (registry->fClasses[i] == cls)
            return tova_false;
    registry->fClasses[registry->fCount++] = cls;
    return tova_true;
}

void TNSPlugin_UnregisterClass(TNSPluginRegistry* registry, TNSPluginClass* cls)
{
    if (!registry)
        return;
    for (int32_t i = 0; i < registry->fCount; ++i) {
        if (registry->fClasses[i] != cls)
            continue;
        for (int32_t j = i + 1; j < registry->fCount; ++j)
            registry->fClasses[j - 1] = registry->fClasses[j];
        registry->fClasses[--registry->fCount] = nullptr;
        return;
    }
}

namespace {

TNSPluginClass* ClassOfType(TNSPluginRegistry* registry, int32_t mimeTypeId)
{
    if (!registry || mimeTypeId < 0)
        return nullptr;
    for (int32_t i = 0; i < registry->fCount; ++i)
        if (registry->fClasses[i]->fMIMEType == mimeTypeId)
            return registry->fClasses[i];
    return nullptr;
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

tova_bool TBrowser_SetNSPluginClassUserData(TBrowser* browser, int32_t mimeTypeId, uint32_t userData)
{
    if (!browser || !MIMEInfo_IDToCS(&browser->fMIMEInfo, mimeTypeId))
        return tova_false;
    TNSPluginClass* cls = ClassOfType(&browser->fPlugins, mimeTypeId);
    if (!cls)
        return tova_false;
    cls->fData[1] = userData;
    return tova_true;
}

uintptr_t TNSPlugin_FindClass(TBrowser* browser, int32_t mimeTypeId, const char* classId, int32_t classIdLength,
                              const char* url, int32_t urlLength)
{
    // No class here answers to a class id: those name classes of their own.
    (void)classId, (void)classIdLength;
    if (!browser)
        return 0;
    if (TNSPluginClass* cls = ClassOfType(&browser->fPlugins, mimeTypeId))
        return uintptr_t(cls);
    if (mimeTypeId < 0)
        if (TNSPluginClass* cls = ClassOfType(&browser->fPlugins, TypeOfExtension(&browser->fMIMEInfo, url, urlLength)))
            return uintptr_t(cls);
    return 0;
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
