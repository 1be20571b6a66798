// Host layer: the player's shared-object services (write, size, read, free
// space) over the host layer's store, within the movie's storage allowance;
// and the BREK07-2nd build's SaveData store, which those services use there.
#include <cstring>

#include "application/win32/sk3atx/flash/sk3atx_FlashHost.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/texts/sk3atx_UIText.h"
#include "generation.h"
#include "outside/flashlite3/flashlite3.h"
#include "package/brek/package/flash3/brek_flash3.h"
#include "package/brek/tova_browser_brek.h"
#include "tova/libtova/clib/tova_clib_time.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

constexpr int32_t kUIText_StoreFull = 147;

// Only one store-full message is pending or showing at a time.
struct TFlashStoreFull {
    // Holds the answer of the timer request, so when no timer could be set the next refused write
    // may try again. Cleared when the timer's procedure runs.
    bool fPending;
    // True for the length of the message box call, so a write refused while the box is up sets no
    // second timer.
    bool fShowing;
};
// Shared by both stores: a pending or showing message of either one holds back the other's.
TFlashStoreFull gStoreFull{};

TFlashLitePlugin* InstanceOf(const FLPlayer* object)
{
    return object ? static_cast<TFlashLitePlugin*>(object->fInstance) : nullptr;
}

// The slot's key text when the host keeps one for the instance, else the player's.
const char* SharedObjectKey(const FLPlayer* object, const char* keyText)
{
    // The glue must both answer true and give a non-nil key; otherwise the player's own text
    // stands in as the owner key.
    const char* key = nullptr;
    return BREK2Glue_InstanceKey(InstanceOf(object), &key) && key ? key : keyText;
}

// A full name is the key text and the name joined without a separator: "ab" and "c" match "abc".
// The first comparison also proves that the stored text has at least k characters, so the second
// starts inside it. The name must not be nil.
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
    // Without a store the usage is larger than any limit can be, so a size check against it
    // refuses the write.
    if (!store) return 0xFFFFFFFFu;
    // Summed in 64 bits and capped at the end, so large sizes can't wrap round to a small total
    // that would pass the limit. With no name, a new size of 1000 and records of 600 and 500 give
    // 2100.
    uint64_t total = size;
    for (int32_t i = 0; i < store->fCount; ++i) {
        const TFlashLiteSharedObject& r = store->fObjects[i];
        // Only the owner key is compared, not the page kind that Find also asks for, so the key's
        // records of other page kinds count here too.
        if (!r.fKey || std::strcmp(r.fKey, key) != 0) continue;
        if (name && !FullNameIs(r, keyText, name)) continue;
        total += r.fSize;
    }
    return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(total);
}

// Gives the first record of the owner key and the instance's page kind, narrowed by the full name
// when a name is given. The result points into the store's own array, so don't hold it across an
// append or a removal.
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

// The report goes to the player the instance holds, not to the object the service was called with.
// Without an instance or its player it is dropped silently, and the service's return value is the
// only answer.
void Report(TFlashLitePlugin* instance, uint16_t id, uint32_t size, int32_t kind)
{
    if (instance && instance->fPlayer) instance->fPlayer->fInterface->fRequestReport(instance->fPlayer, id, size, kind);
}

// The joined text in one new block that the caller owns; b may be nil, a may not. Nil when there
// is no memory.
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
    // Widened before the multiplication: as milliseconds, a day count above 24 no longer fits in
    // 32 signed bits.
    return int64_t(now.day) * TOVA_TIME_MSECS_PER_DAY + now.msec;
}

// Only sets a zero-delay timer; the box itself is opened by the timer's procedure, outside the
// player's write call. An instance without a page window gets no message, though its write is
// still refused.
void ShowStoreFull(const TFlashLitePlugin* instance)
{
    const CBrowserWnd* wnd = GetBrowserWnd();
    if (!BREK2Glue_PageWindow(instance) || gStoreFull.fPending || gStoreFull.fShowing || !wnd || !wnd->fWindow) return;
    gStoreFull.fPending = HostWnd_SetTimer(wnd->fWindow, kBrowserTimer_FlashStoreFull, 0);
}

}  // namespace

uint32_t FlashLiteHost_SharedObjectLimit(const TFlashLitePlugin* instance)
{
    // The allowance is in units of 1024 bytes and counts only from 1 to 10: 4 gives 4096, while 11
    // gives 0 rather than the maximum. With 0, any write that brings at least one byte is refused.
    const TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance);
    return record && record->fMaxStorage >= 1 && record->fMaxStorage <= 10 ? uint32_t(record->fMaxStorage) * 1024u
                                                                          : 0;
}

int16_t FlashLiteHost_WriteSharedObject(FLPlayer* object, const char* keyText, const char* name, const void* data,
                                        uint32_t size, uint16_t requestId)
{
    // The generation picks the store before any argument is checked; the size, read and space
    // services branch the same way, so one run never mixes the two stores.
    if (Kernel_Generation().fFlashSaveData)
        return FlashLiteHost_SaveDataWrite(object, keyText, name, data, size, requestId);
    TFlashLitePlugin* instance = InstanceOf(object);
    // These refusals send no report; the player has only the 0 returned.
    if (!object || !keyText || !BREK2Glue_SharedObjectStore()) return 0;
    const char* key = SharedObjectKey(object, keyText);
    // Checked before anything is released, so a write over the allowance leaves the old record as
    // it was.
    if (FlashLiteHost_SharedObjectLimit(instance) < Usage(key, keyText, name, size)) {
        ShowStoreFull(instance);
        Report(instance, requestId, 0, kFlashReport_WriteFailed);
        return 0;
    }
    TFlashLiteSharedObject* found = Find(instance, key, keyText, name);
    TFlashLiteSharedObject fresh{};
    TFlashLiteSharedObject* r = found ? found : &fresh;
    // From here the old contents are gone. A later failure therefore removes the record instead of
    // bringing the former value back.
    BREK2Glue_FreeSharedObject(r);
    // The record carries both keys: the owner key, which may be the host's, and the full name
    // built from the player's key text. Find and Usage compare each with its own counterpart, so
    // the two must not be swapped.
    r->fKey = CopyText(key, nullptr);
    r->fFullName = name ? CopyText(keyText, name) : nullptr;
    r->fKind = BREK2Glue_PageKind(instance);
    r->fLastAccess = Now();
    bool ok = r->fKey && (!name || r->fFullName);
    // A write without bytes is still a valid write; it just makes no data block.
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
    if (Kernel_Generation().fFlashSaveData) return FlashLiteHost_SaveDataSize(object, keyText, name, requestId);
    TFlashLitePlugin* instance = InstanceOf(object);
    if (!object || !keyText || !instance) return 0;
    const TFlashLiteSharedObject* r = Find(instance, SharedObjectKey(object, keyText), keyText, name);
    // A missing record is reported as size 0 and the service still answers 1, so the player can't
    // tell it from an empty one.
    Report(instance, requestId, r ? r->fSize : 0, kFlashReport_Size);
    return 1;
}

int16_t FlashLiteHost_ReadSharedObject(FLPlayer* object, const char* keyText, const char* name, void* buffer,
                                       uint32_t length, uint16_t requestId)
{
    if (Kernel_Generation().fFlashSaveData)
        return FlashLiteHost_SaveDataRead(object, keyText, name, buffer, length, requestId);
    TFlashLitePlugin* instance = InstanceOf(object);
    if (!object || !keyText) return 0;
    TFlashLiteSharedObject* r = Find(instance, SharedObjectKey(object, keyText), keyText, name);
    if (!r || !r->fData || !buffer) {
        Report(instance, requestId, 0, kFlashReport_ReadFailed);
        return 0;
    }
    // The rest of a longer buffer is zeroed and a shorter one gets only what fits: 100 stored
    // bytes fill a 200-byte buffer with 100 bytes and 100 zeros, a 64-byte one with the first 64.
    // The report below gives the stored size, 100, in both cases.
    if (r->fSize) {
        std::memset(buffer, 0, length);
        std::memcpy(buffer, r->fData, r->fSize < length ? r->fSize : length);
    }
    // Reading changes the store as well: the access time is renewed and the record saved. A failed
    // read has returned before this.
    r->fLastAccess = Now();
    (void)BREK2Glue_SaveSharedObject(r);
    Report(instance, requestId, r->fSize, kFlashReport_ReadDone);
    return 1;
}

int16_t FlashLiteHost_SharedObjectSpace(FLPlayer* object, const char* keyText, int32_t* outFree)
{
    if (Kernel_Generation().fFlashSaveData) return FlashLiteHost_SaveDataSpace(object, keyText, outFree);
    TFlashLitePlugin* instance = InstanceOf(object);
    // The usage below is taken without a name and with a new size of 0, so it is the sum of all
    // the key's records: with a limit of 2048 and 1500 bytes held, 548 are free.
    if (!object || !keyText || !outFree || !instance) return 0;
    *outFree = int32_t(FlashLiteHost_SharedObjectLimit(instance) - Usage(SharedObjectKey(object, keyText), keyText,
                                                                          nullptr, 0));
    return 1;
}

namespace {

// The message of a store that refused a write, on its timer's one shot.
void ShowStoreFullNow(uint32_t timer, int32_t text)
{
    const CBrowserWnd* wnd = GetBrowserWnd();
    // Stopped before the box opens, so the timer can't fire again while the box is showing. Each
    // store passes its own timer id and text.
    if (wnd && wnd->fWindow) HostWnd_KillTimer(wnd->fWindow, timer);
    gStoreFull.fPending = false;
    gStoreFull.fShowing = true;
    (void)CBrowserWnd_NotifyShowMessageBox(UIText_Get(text, GetGlueLanguage()), "", 1);
    gStoreFull.fShowing = false;
}

}  // namespace

void FlashLiteHost_SharedObjectFullTimer() { ShowStoreFullNow(kBrowserTimer_FlashStoreFull, kUIText_StoreFull); }

// Covers the SaveData quota message too, since both use the same state.
bool FlashLiteHost_StoreFullPending() { return gStoreFull.fPending || gStoreFull.fShowing; }

// ---- SaveData of the BREK07-2nd build ----------------------------------------------------------
//
// The handsets of that build keep SaveData in memory only, under the key
// the player passes, with no page kind and no time stamp; it is gone when
// the browser ends.

namespace {

constexpr int32_t kUIText_SaveDataQuota = 144;

// Nil until the store is made and again after it is freed. SpaceNeeded, RemoveEntryAt and
// AppendEntry use it unchecked, so their callers test it first; FindEntry makes its own test.
TSaveDataStore* gSaveData = nullptr;

// The entry's name is the one given: an entry without a name is no entry
// of any given name.
bool NameIs(const TSaveDataEntry& e, const char* name) { return e.fName && std::strcmp(e.fName, name) == 0; }
bool KeyIs(const TSaveDataEntry& e, const char* key) { return e.fKey && std::strcmp(e.fKey, key) == 0; }

// Frees the blocks but not the slot, and clears the fields so that no freed pointer stays behind
// in it.
void FreeEntry(TSaveDataEntry* e)
{
    if (e->fKey) tova_std_memory_free(e->fKey);
    if (e->fName) tova_std_memory_free(e->fName);
    if (e->fData) tova_std_memory_free(e->fData);
    *e = TSaveDataEntry{};
}

// The later entries move down one place and keep their order: removing index 1 of 5 moves three
// entries, removing the last moves none. Indexes above the removed one are stale afterwards. The
// room stays as it was for later appends.
void RemoveEntryAt(int32_t index)
{
    FreeEntry(&gSaveData->fEntries[index]);
    std::memmove(&gSaveData->fEntries[index], &gSaveData->fEntries[index + 1],
                 sizeof(TSaveDataEntry) * size_t(gSaveData->fCount - index - 1));
    --gSaveData->fCount;
}

// The new size and what the key's other entries hold: those of another
// name, or every one of the key when no name is given.
uint64_t SpaceNeeded(const char* key, const char* name, uint32_t size)
{
    // The entry about to be replaced is left out. With "a" holding 300 and "b" 200, writing 500
    // bytes to "a" needs 700; without a name it needs 1000. Entries that have no name count as
    // others.
    uint64_t total = size;
    for (int32_t i = 0; i < gSaveData->fCount; ++i) {
        const TSaveDataEntry& e = gSaveData->fEntries[i];
        if (KeyIs(e, key) && (!name || !NameIs(e, name))) total += e.fSize;
    }
    return total;
}

// The entry of the key and name; with no name, the key's first entry.
int32_t FindEntry(const char* key, const char* name)
{
    // Gives an index rather than a pointer, because growing the list may move the array. A nil
    // store gives -1, so callers may use the store freely once the index is 0 or more.
    for (int32_t i = 0; gSaveData && i < gSaveData->fCount; ++i) {
        const TSaveDataEntry& e = gSaveData->fEntries[i];
        if (KeyIs(e, key) && (!name || NameIs(e, name))) return i;
    }
    return -1;
}

// Takes the entry's blocks into the store; false (the blocks left to the
// caller) when the list cannot grow.
bool AppendEntry(const TSaveDataEntry& entry)
{
    if (gSaveData->fCount == gSaveData->fRoom) {
        // The room goes 0, 4, 8 and so on by fours; once 40 entries fill it, an eighth is 5 and
        // the room becomes 45.
        const int32_t room = gSaveData->fRoom + FlashLiteHost_ListGrowth(gSaveData->fCount, gSaveData->fStep);
        void* grown = tova_std_memory_realloc(gSaveData->fEntries, room * int32_t(sizeof(TSaveDataEntry)));
        if (!grown) return false;
        // Pointer and room change only after the list has grown, so a failure leaves the existing
        // entries in use.
        gSaveData->fEntries = static_cast<TSaveDataEntry*>(grown);
        gSaveData->fRoom = room;
    }
    gSaveData->fEntries[gSaveData->fCount++] = entry;
    return true;
}

char* CopyOf(const char* text)
{
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(tova_std_memory_alloc(int32_t(length + 1)));
    if (copy) std::memcpy(copy, text, length + 1);
    return copy;
}

// One quota message at a time, while the host window is there.
void ShowQuotaMessage()
{
    // Unlike ShowStoreFull, this asks for no page window of the instance.
    const CBrowserWnd* wnd = GetBrowserWnd();
    if (!wnd || !wnd->fWindow || gStoreFull.fPending || gStoreFull.fShowing) return;
    gStoreFull.fPending = HostWnd_SetTimer(wnd->fWindow, kBrowserTimer_SaveDataQuota, 0);
}

}  // namespace

int32_t FlashLiteHost_ListGrowth(int32_t length, int32_t step)
{
    // A length of 24 gives 3 and is raised to 4, 100 gives 12, and 10000 gives 1250 and is cut to
    // 1024.
    if (step > 0) return step;
    const int32_t eighth = length / 8;
    return eighth < 4 ? 4 : eighth > 1024 ? 1024 : eighth;
}

bool FlashLiteHost_MakeSaveDataStore()
{
    // A repeated call keeps the present store and its entries.
    if (gSaveData) return true;
    gSaveData = static_cast<TSaveDataStore*>(tova_std_memory_alloc(int32_t(sizeof(TSaveDataStore))));
    if (gSaveData) *gSaveData = TSaveDataStore{};
    return gSaveData != nullptr;
}

void FlashLiteHost_FreeSaveDataStore()
{
    if (!gSaveData) return;
    // The entries' blocks go before the array, which holds the only pointers to them.
    for (int32_t i = 0; i < gSaveData->fCount; ++i) FreeEntry(&gSaveData->fEntries[i]);
    if (gSaveData->fEntries) tova_std_memory_free(gSaveData->fEntries);
    tova_std_memory_free(gSaveData);
    gSaveData = nullptr;
    // A message whose timer went with the window is not pending any more.
    gStoreFull = TFlashStoreFull{};
}

const TSaveDataStore* FlashLiteHost_SaveDataStore() { return gSaveData; }

int16_t FlashLiteHost_SaveDataWrite(FLPlayer* object, const char* key, const char* name, const void* data,
                                    uint32_t size, uint16_t requestId)
{
    TFlashLitePlugin* instance = InstanceOf(object);
    // No report is sent for these; without a player in the instance there would be nobody to hear
    // it.
    if (!instance || !key || !gSaveData || !instance->fPlayer) return 0;
    // Tested before the old entry is touched, so a write over the allowance loses nothing.
    if (FlashLiteHost_SharedObjectLimit(instance) < SpaceNeeded(key, name, size)) {
        ShowQuotaMessage();
        Report(instance, requestId, 0, kFlashReport_WriteFailed);
        return 0;
    }
    // Without a name this is the key's first entry even when that one has a name; the write then
    // replaces its bytes and drops the name.
    const int32_t found = FindEntry(key, name);
    TSaveDataEntry entry{};
    if (found >= 0) {
        // Reused: its key stays, the rest is written anew.
        entry = gSaveData->fEntries[found];
        if (entry.fName) tova_std_memory_free(entry.fName);
        if (entry.fData) tova_std_memory_free(entry.fData);
        entry.fName = nullptr;
        entry.fData = nullptr;
        entry.fSize = 0;
        // The stripped entry goes back at once, so the store holds no freed pointers while the new
        // blocks are made.
        gSaveData->fEntries[found] = entry;
    } else {
        entry.fKey = CopyOf(key);
    }
    bool ok = entry.fKey && (!name || (entry.fName = CopyOf(name)) != nullptr);
    // Without bytes the entry is stored with nil data and size 0: a size request then reports 0,
    // and a read reports failure.
    if (ok && data && size) {
        entry.fData = static_cast<uint8_t*>(tova_std_memory_alloc(int32_t(size)));
        ok = entry.fData != nullptr;
        if (ok) {
            std::memcpy(entry.fData, data, size);
            entry.fSize = size;
        }
    }
    if (ok && found >= 0)
        gSaveData->fEntries[found] = entry;
    else if (ok)
        ok = AppendEntry(entry);
    if (!ok) {
        // The entry being written goes whole: a reused one leaves the store.
        if (found >= 0) {
            // The working copy goes back first because it holds any block made so far, such as the
            // new name; the removal then frees those together with the kept key.
            gSaveData->fEntries[found] = entry;
            RemoveEntryAt(found);
        } else {
            // A new entry is not in the store here, even after a failed append, so its blocks are
            // still this function's to free.
            FreeEntry(&entry);
        }
        Report(instance, requestId, 0, kFlashReport_WriteFailed);
        return 0;
    }
    Report(instance, requestId, size, kFlashReport_WriteDone);
    return 1;
}

int16_t FlashLiteHost_SaveDataSize(FLPlayer* object, const char* key, const char* name, uint16_t requestId)
{
    TFlashLitePlugin* instance = InstanceOf(object);
    if (!instance || !key) return 0;
    const int32_t found = FindEntry(key, name);
    // No store and no entry both report size 0 with the answer 1.
    Report(instance, requestId, found >= 0 ? gSaveData->fEntries[found].fSize : 0, kFlashReport_Size);
    return 1;
}

int16_t FlashLiteHost_SaveDataRead(FLPlayer* object, const char* key, const char* name, void* buffer,
                                   uint32_t length, uint16_t requestId)
{
    TFlashLitePlugin* instance = InstanceOf(object);
    if (!object || !key) return 0;
    const int32_t found = FindEntry(key, name);
    const TSaveDataEntry* e = found >= 0 ? &gSaveData->fEntries[found] : nullptr;
    if (!e || !e->fData || !buffer) {
        Report(instance, requestId, 0, kFlashReport_ReadFailed);
        return 0;
    }
    // Same filling as in the other store's read: zeros after short data, a cut when the buffer is
    // short, and the full stored size in the report. No time stamp changes here.
    std::memset(buffer, 0, length);
    std::memcpy(buffer, e->fData, e->fSize < length ? e->fSize : length);
    Report(instance, requestId, e->fSize, kFlashReport_ReadDone);
    return 1;
}

int16_t FlashLiteHost_SaveDataSpace(FLPlayer* object, const char* key, int32_t* outFree)
{
    TFlashLitePlugin* instance = InstanceOf(object);
    // The subtraction below is signed, so a key that holds more than this instance's allowance
    // gives a negative result: 1024 allowed and 1500 held give -476.
    if (!instance || !key || !outFree || !gSaveData) return 0;
    *outFree = int32_t(int64_t(FlashLiteHost_SharedObjectLimit(instance)) - int64_t(SpaceNeeded(key, nullptr, 0)));
    return 1;
}

int32_t FlashLiteHost_SaveDataRemoveKey(const char* key)
{
    int32_t removed = 0;
    // Runs from the end, so the entries that move down after a removal have already been checked
    // and none is skipped. Without a store or a key the loop starts at -1 and nothing is removed.
    for (int32_t i = gSaveData && key ? gSaveData->fCount - 1 : -1; i >= 0; --i)
        if (KeyIs(gSaveData->fEntries[i], key)) {
            RemoveEntryAt(i);
            ++removed;
        }
    return removed;
}

void FlashLiteHost_SaveDataQuotaTimer() { ShowStoreFullNow(kBrowserTimer_SaveDataQuota, kUIText_SaveDataQuota); }
