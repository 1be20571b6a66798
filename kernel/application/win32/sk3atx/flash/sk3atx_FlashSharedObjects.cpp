// Host layer: the player's shared-object services (write, size, read, free
// space) over the host layer's store, within the movie's storage allowance.
#include <cstring>

#include "application/win32/sk3atx/flash/sk3atx_FlashHost.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/texts/sk3atx_UIText.h"
#include "outside/flashlite3/flashlite3.h"
#include "package/brek/package/flash3/brek_flash3.h"
#include "package/brek/tova_browser_brek.h"
#include "tova/libtova/clib/tova_clib_time.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

constexpr int32_t kUIText_StoreFull = 147;

// Only one store-full message is pending or showing at a time.
struct TFlashStoreFull {
    bool fPending;
    bool fShowing;
};
TFlashStoreFull gStoreFull{};

TFlashLitePlugin* InstanceOf(const FLPlayer* object)
{
    return object ? static_cast<TFlashLitePlugin*>(object->fInstance) : nullptr;
}

// The slot's key text when the host keeps one for the instance, else the player's.
const char* SharedObjectKey(const FLPlayer* object, const char* keyText)
{
    const char* key = nullptr;
    return BREK2Glue_InstanceKey(InstanceOf(object), &key) && key ? key : keyText;
}

bool FullNameIs(const TFlashLiteSharedObject& r, const char* keyText, const char* name)
{
    if (!r.fFullName) return false;
    const size_t k = std::strlen(keyText);
    return std::strncmp(r.fFullName, keyText, k) == 0 && std::strcmp(r.fFullName + k, name) == 0;
}

// The new size plus what the key's records hold (only the name's, with a name).
uint32_t Usage(const char* key, const char* keyText, const char* name, uint32_t size)
{
    const BREK2GlueSharedObjectStore* store = BREK2Glue_SharedObjectStore();
    if (!store) return 0xFFFFFFFFu;
    uint64_t total = size;
    for (int32_t i = 0; i < store->fCount; ++i) {
        const TFlashLiteSharedObject& r = store->fObjects[i];
        if (!r.fKey || std::strcmp(r.fKey, key) != 0) continue;
        if (name && !FullNameIs(r, keyText, name)) continue;
        total += r.fSize;
    }
    return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(total);
}

TFlashLiteSharedObject* Find(const TFlashLitePlugin* instance, const char* key, const char* keyText, const char* name)
{
    BREK2GlueSharedObjectStore* store = BREK2Glue_SharedObjectStore();
    const int32_t kind = BREK2Glue_PageKind(instance);
    for (int32_t i = 0; store && i < store->fCount; ++i) {
        TFlashLiteSharedObject& r = store->fObjects[i];
        if (r.fKey && std::strcmp(r.fKey, key) == 0 && r.fKind == kind && (!name || FullNameIs(r, keyText, name)))
            return &r;
    }
    return nullptr;
}

void Report(TFlashLitePlugin* instance, uint16_t id, uint32_t size, int32_t kind)
{
    if (instance && instance->fPlayer) instance->fPlayer->fInterface->fRequestReport(instance->fPlayer, id, size, kind);
}

char* CopyText(const char* a, const char* b)
{
    const size_t la = std::strlen(a), lb = b ? std::strlen(b) : 0;
    char* copy = static_cast<char*>(tova_std_memory_alloc(int32_t(la + lb + 1)));
    if (!copy) return nullptr;
    std::memcpy(copy, a, la);
    if (b) std::memcpy(copy + la, b, lb);
    copy[la + lb] = 0;
    return copy;
}

int64_t Now()
{
    TTime now{};
    (void)tova_time_now(&now);
    return int64_t(now.day) * TOVA_TIME_MSECS_PER_DAY + now.msec;
}

void ShowStoreFull(const TFlashLitePlugin* instance)
{
    const CBrowserWnd* wnd = GetBrowserWnd();
    if (!BREK2Glue_PageWindow(instance) || gStoreFull.fPending || gStoreFull.fShowing || !wnd || !wnd->fWindow) return;
    gStoreFull.fPending = HostWnd_SetTimer(wnd->fWindow, kBrowserTimer_FlashStoreFull, 0);
}

}  // namespace

uint32_t FlashLiteHost_SharedObjectLimit(const TFlashLitePlugin* instance)
{
    const TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance);
    return record && record->fMaxStorage >= 1 && record->fMaxStorage <= 10 ? uint32_t(record->fMaxStorage) * 1024u
                                                                          : 0;
}

int16_t FlashLiteHost_WriteSharedObject(FLPlayer* object, const char* keyText, const char* name, const void* data,
                                        uint32_t size, uint16_t requestId)
{
    TFlashLitePlugin* instance = InstanceOf(object);
    if (!object || !keyText || !BREK2Glue_SharedObjectStore()) return 0;
    const char* key = SharedObjectKey(object, keyText);
    if (FlashLiteHost_SharedObjectLimit(instance) < Usage(key, keyText, name, size)) {
        ShowStoreFull(instance);
        Report(instance, requestId, 0, kFlashReport_WriteFailed);
        return 0;
    }
    TFlashLiteSharedObject* found = Find(instance, key, keyText, name);
    TFlashLiteSharedObject fresh{};
    TFlashLiteSharedObject* r = found ? found : &fresh;
    BREK2Glue_FreeSharedObject(r);
    r->fKey = CopyText(key, nullptr);
    r->fFullName = name ? CopyText(keyText, name) : nullptr;
    r->fKind = BREK2Glue_PageKind(instance);
    r->fLastAccess = Now();
    bool ok = r->fKey && (!name || r->fFullName);
    if (ok && data && size) {
        r->fData = static_cast<uint8_t*>(tova_std_memory_alloc(int32_t(size)));
        ok = r->fData != nullptr;
        if (ok) {
            std::memcpy(r->fData, data, size);
            r->fSize = size;
        }
    }
    if (!ok) {
        // Nothing half-made stays in the store.
        if (found)
            BREK2Glue_RemoveSharedObject(found);
        else
            BREK2Glue_FreeSharedObject(&fresh);
        Report(instance, requestId, 0, kFlashReport_WriteFailed);
        return 0;
    }
    // The store lives in memory; its file only carries it to the next run,
    // so a file that cannot be written fails no write.
    if (found)
        (void)BREK2Glue_SaveSharedObject(found);
    else if (!BREK2Glue_AppendSharedObject(instance, &fresh)) {
        Report(instance, requestId, 0, kFlashReport_WriteFailed);
        return 0;
    }
    Report(instance, requestId, size, kFlashReport_WriteDone);
    return 1;
}

int16_t FlashLiteHost_SharedObjectSize(FLPlayer* object, const char* keyText, const char* name, uint16_t requestId)
{
    TFlashLitePlugin* instance = InstanceOf(object);
    if (!object || !keyText || !instance) return 0;
    const TFlashLiteSharedObject* r = Find(instance, SharedObjectKey(object, keyText), keyText, name);
    Report(instance, requestId, r ? r->fSize : 0, kFlashReport_Size);
    return 1;
}

int16_t FlashLiteHost_ReadSharedObject(FLPlayer* object, const char* keyText, const char* name, void* buffer,
                                       uint32_t length, uint16_t requestId)
{
    TFlashLitePlugin* instance = InstanceOf(object);
    if (!object || !keyText) return 0;
    TFlashLiteSharedObject* r = Find(instance, SharedObjectKey(object, keyText), keyText, name);
    if (!r || !r->fData || !buffer) {
        Report(instance, requestId, 0, kFlashReport_ReadFailed);
        return 0;
    }
    if (r->fSize) {
        std::memset(buffer, 0, length);
        std::memcpy(buffer, r->fData, r->fSize < length ? r->fSize : length);
    }
    r->fLastAccess = Now();
    (void)BREK2Glue_SaveSharedObject(r);
    Report(instance, requestId, r->fSize, kFlashReport_ReadDone);
    return 1;
}

int16_t FlashLiteHost_SharedObjectSpace(FLPlayer* object, const char* keyText, int32_t* outFree)
{
    TFlashLitePlugin* instance = InstanceOf(object);
    if (!object || !keyText || !outFree || !instance) return 0;
    *outFree = int32_t(FlashLiteHost_SharedObjectLimit(instance) - Usage(SharedObjectKey(object, keyText), keyText,
                                                                          nullptr, 0));
    return 1;
}

void FlashLiteHost_SharedObjectFullTimer()
{
    const CBrowserWnd* wnd = GetBrowserWnd();
    if (wnd && wnd->fWindow) HostWnd_KillTimer(wnd->fWindow, kBrowserTimer_FlashStoreFull);
    gStoreFull.fPending = false;
    gStoreFull.fShowing = true;
    (void)CBrowserWnd_NotifyShowMessageBox(UIText_Get(kUIText_StoreFull, GetGlueLanguage()), "", 1);
    gStoreFull.fShowing = false;
}

bool FlashLiteHost_StoreFullPending() { return gStoreFull.fPending || gStoreFull.fShowing; }
