// Plug-in host: the browser's table of plug-in classes and what the kernel
// asks of it.
#include "tova/libwww/nsplugin/tova_nsplugin.h"

#include <cstring>

#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"

TNSPluginRegistry* TBrowser_PluginRegistry(TBrowser* browser) { return browser ? &browser->fPlugins : nullptr; }

tova_bool TNSPlugin_Initialize(TNSPlugin* plugin, TBrowser* browser)
{
    if (!plugin)
        return tova_false;
    std::memset(plugin, 0, sizeof(*plugin));
    plugin->fBrowser = browser;
    return tova_true;
}

void TNSPlugin_Finalize(TNSPlugin* plugin)
{
    if (!plugin)
        return;
    if (plugin->fUserAgent)
        tova_std_memory_free(plugin->fUserAgent);
    std::memset(plugin, 0, sizeof(*plugin));
}

tova_bool TNSPlugin_SetUserAgent(TNSPlugin* plugin, const char* text)
{
    if (!plugin || !text)
        return tova_false;
    const size_t length = std::strlen(text);
    char* copy = nullptr;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
        copy = static_cast<char*>(tova_std_memory_alloc(int32_t(length + 1)));
    }
    if (!copy)
        return tova_false;
    std::memcpy(copy, text, length + 1);
    if (plugin->fUserAgent)
        tova_std_memory_free(plugin->fUserAgent);
    plugin->fUserAgent = copy;
    return tova_true;
}

const char* TNSPlugin_UserAgent(const TNSPlugin* plugin) { return plugin ? plugin->fUserAgent : nullptr; }

namespace {

int32_t ClassesProgress(TNSPlugin* plugin, int32_t pass)
{
    int32_t wait = INT32_MAX;
    for (int32_t i = 0; plugin && i < plugin->fCount; ++i) {
        TNSPluginClass* cls = plugin->fClasses[i];
        const int32_t asked = cls->fProgressProc ? cls->fProgressProc(cls, pass) : INT32_MAX;
        if (asked < wait)
            wait = asked < 0 ? 0 : asked;
    }
    return wait;
}

}  // namespace

int32_t TNSPlugin_Progress(TNSPlugin* plugin) { return ClassesProgress(plugin, 0); }
int32_t TNSPlugin_SecondProgress(TNSPlugin* plugin) { return ClassesProgress(plugin, 1); }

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

// The first class registered for the type, switched off or not: the first
// one decides for its type.
TNSPluginClass* FirstClassOfType(TNSPluginRegistry* registry, int32_t mimeTypeId)
{
    if (!registry || mimeTypeId < 0)
        return nullptr;
    for (int32_t i = 0; i < registry->fCount; ++i)
        if (registry->fClasses[i]->fMIMEType == mimeTypeId)
            return registry->fClasses[i];
    return nullptr;
}

TNSPluginClass* ClassOfType(TNSPluginRegistry* registry, int32_t mimeTypeId)
{
    TNSPluginClass* cls = FirstClassOfType(registry, mimeTypeId);
    return cls && !(cls->fFlags & TOVA_NSPLUGIN_CLASS_OFF) ? cls : nullptr;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The index of the class's identifier equal to the text, -1 when none is.
int32_t ClassIDIndex(const TNSPluginClass* cls, const char* id, int32_t length)
{
    const char* at = cls->fClassIDs;
    for (int32_t index = 0; at && *at; ++index) {
        const char* end = at;
        while (*end && *end != '|')
            ++end;
        const char* from = at;
        const char* to = end;
        while (from < to && Blank(*from))
            ++from;
        while (to > from && Blank(to[-1]))
            --to;
        bool same = to - from == length;
        for (int32_t i = 0; same && i < length; ++i)
            same = Lower(from[i]) == Lower(id[i]);
        if (same)
            return index;
        at = *end ? end + 1 : end;
    }
    return -1;
}

// The first class with the identifier, and which of its identifiers it is.
TNSPluginClass* ClassOfID(TNSPluginRegistry* registry, const char* id, int32_t length, int32_t* outIndex)
{
    if (!registry || !id)
        return nullptr;
    if (length < 0)
        length = int32_t(strlen(id));
    if (length == 0)
        return nullptr;
    for (int32_t i = 0; i < registry->fCount; ++i) {
        const int32_t index = ClassIDIndex(registry->fClasses[i], id, length);
        if (index >= 0) {
            *outIndex = index;
            return registry->fClasses[i];
        }
    }
    return nullptr;
}

bool ClassIDOn(const TNSPluginClass* cls, int32_t index)
{
    return index >= 32 || !(cls->fClassIDsOff & (1u << index));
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
    TNSPluginClass* cls = FirstClassOfType(&browser->fPlugins, mimeTypeId);
    if (!cls)
        return tova_false;
    cls->fData[1] = userData;
    return tova_true;
}

uintptr_t TNSPlugin_FindClass(TBrowser* browser, int32_t mimeTypeId, const char* classId, int32_t classIdLength,
                              const char* url, int32_t urlLength)
{
    if (!browser)
        return 0;
    int32_t index = -1;
    if (TNSPluginClass* cls = ClassOfID(&browser->fPlugins, classId, classIdLength, &index); cls && ClassIDOn(cls, index))
        return uintptr_t(cls);
    // A type that has a class decides even when that class is switched off.
    if (FirstClassOfType(&browser->fPlugins, mimeTypeId))
        return uintptr_t(ClassOfType(&browser->fPlugins, mimeTypeId));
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

void TNSPlugin_SetMIMEHandler(TNSPluginRegistry* registry, int32_t mimeTypeId, tova_bool enable, tova_bool documents)
{
    TNSPluginClass* cls = FirstClassOfType(registry, mimeTypeId);
    if (!cls)
        return;
    uint32_t flags = cls->fFlags & ~uint32_t(TOVA_NSPLUGIN_CLASS_OFF | TOVA_NSPLUGIN_CLASS_DOCUMENTS |
                                              TOVA_NSPLUGIN_CLASS_DOCUMENTS_ELSEWHERE);
    if (!enable)
        flags |= TOVA_NSPLUGIN_CLASS_OFF;
    if (documents)
        flags |= TOVA_NSPLUGIN_CLASS_DOCUMENTS;
    if (!enable || !documents)
        flags |= TOVA_NSPLUGIN_CLASS_DOCUMENTS_ELSEWHERE;
    cls->fFlags = flags;
}

void TNSPlugin_EnableClassID(TNSPluginRegistry* registry, const char* classId, int32_t length, tova_bool enable)
{
    int32_t index = -1;
    TNSPluginClass* cls = ClassOfID(registry, classId, length, &index);
    if (!cls || index >= 32)
        return;
    if (enable)
        cls->fClassIDsOff &= ~(1u << index);
    else
        cls->fClassIDsOff |= 1u << index;
}

tova_bool TNSPlugin_ShowsDocuments(TBrowser* browser, int32_t mimeTypeId)
{
    const TNSPluginClass* cls = browser ? ClassOfType(&browser->fPlugins, mimeTypeId) : nullptr;
    return cls && !(cls->fFlags & TOVA_NSPLUGIN_CLASS_DOCUMENTS_ELSEWHERE) ? tova_true : tova_false;
}
