// Visited-link store: recording, finding, expiring and trimming the visited URLs.
#include "tova/libwww/browser/tova_browser_visit.h"

#include "tova/libtova/tank/tova_memory.h"

namespace {

constexpr uint32_t kMemoryFrom_Browser = TOVA_MEMFROM_TBROWSER;

void Changed(TBrowserVisit* store)
{
    if (store->fClass && store->fClass->fChangedProc)
        store->fClass->fChangedProc(store);
}

void FreeRecord(TBrowserVisitRecord* record)
{
    (void)TFixedString_AddRefCount(record->fURL, -1);
    if (record->fTitle)
        tova_std_vhandle_free(record->fTitle);
    tova_std_memory_free(record);
}

// Unlinks and frees the record that follows `before` (none: the first).
void DeleteAfter(TBrowserVisit* store, TBrowserVisitRecord* before)
{
    TBrowserVisitRecord** link = before ? &before->fNext : &store->fFirst;
    TBrowserVisitRecord* record = *link;
    if (!record)
        return;
    *link = record->fNext;
    --store->fCount;
    FreeRecord(record);
    Changed(store);
}

void DeleteOldest(TBrowserVisit* store)
{
    TBrowserVisitRecord* before = nullptr;
    for (TBrowserVisitRecord* at = store->fFirst; at && at->fNext; at = at->fNext)
        before = at;
    DeleteAfter(store, before);
}

int32_t MaxRecords(const TBrowserVisit* store) { return store->fClass ? store->fClass->fMaxRecords : 0; }

TString CopyTitle(const TBrowserVisitInfo* info, bool* failed)
{
    *failed = false;
    if (!info->fTitle)
        return tova_vhandle_nil;
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    const TString title = String_NewSS(info->fTitle, info->fTitleLength);
    *failed = !title;
    return title;
}

}  // namespace

void BrowserVisitClass_Initialize(TBrowserVisitClass* klass) { *klass = TBrowserVisitClass{100, -1, tova_false, nullptr}; }

void BrowserVisitClass_SetChangedProc(TBrowserVisitClass* klass, void (*proc)(TBrowserVisit* store))
{
    klass->fChangedProc = proc;
}

tova_bool TBrowserVisit_Initialize(TBrowserVisit* store, TBrowserVisitClass* klass)
{
    *store = TBrowserVisit{klass, nullptr, 0, nullptr, 0};
    return tova_true;
}

void TBrowserVisit_Finalize(TBrowserVisit* store)
{
    TOVA_ASSERT_MSG(store->fSerializationMode == 0, "self->fSerializationCtx == tova_nil");
    store->fSerializationCtx = nullptr;
    store->fSerializationMode = 0;
    while (TBrowserVisitRecord* record = store->fFirst) {
        store->fFirst = record->fNext;
        FreeRecord(record);
    }
    store->fCount = 0;
}

tova_bool TBrowserVisit_IsExpired(const TBrowserVisitClass* klass, const TTime* recorded, const TTime* now)
{
    const int32_t days = klass ? klass->fDaysToExpire : -1;
    if (days < 0)
        return tova_false;
    if (days == 0)
        return tova_true;
    const int64_t elapsed = int64_t(now->day) - recorded->day - (now->msec < recorded->msec ? 1 : 0);
    return elapsed >= days ? tova_true : tova_false;
}

void TBrowserVisit_DropExpired(TBrowserVisit* store)
{
    if (!store->fClass || store->fClass->fDaysToExpire < 0)
        return;
    TTime now{};
    (void)tova_time_now(&now);
    // Newest first: the expired records are the tail from the first one found.
    TBrowserVisitRecord* before = nullptr;
    for (TBrowserVisitRecord* at = store->fFirst; at; before = at, at = at->fNext)
        if (TBrowserVisit_IsExpired(store->fClass, &at->fTime, &now)) {
            while (before ? before->fNext : store->fFirst)
                DeleteAfter(store, before);
            return;
        }
}

void TBrowserVisit_TrimToMax(TBrowserVisit* store)
{
    while (store->fCount > 0 && store->fCount > MaxRecords(store))
        DeleteOldest(store);
}

void TBrowserVisit_ClearAll(TBrowserVisit* store)
{
    while (store->fFirst)
        DeleteAfter(store, nullptr);
}

TBrowserVisitRecord* TBrowserVisit_Find(TBrowserVisit* store, TFixedString url)
{
    TBrowserVisit_DropExpired(store);
    for (TBrowserVisitRecord* at = store->fFirst; at; at = at->fNext)
        if (at->fURL == url)
            return at;
    return nullptr;
}

int32_t TBrowserVisit_Add(TBrowserVisit* store, const TBrowserVisitInfo* info)
{
    TOVA_ASSERT_MSG(info != nullptr && info->fURL, "in_info->fURL != tova_nil");
    if (!info || !info->fURL || !store->fClass || store->fClass->fRecordingOff || MaxRecords(store) <= 0)
        return 0;
    bool failed = false;
    const TString title = CopyTitle(info, &failed);
    if (failed)
        return TOVA_E_NOMEM;
    if (TBrowserVisitRecord* record = TBrowserVisit_Find(store, info->fURL)) {
        if (record->fTitle)
            tova_std_vhandle_free(record->fTitle);
        record->fTitle = title;
        record->fTitleCharset = info->fTitleCharset;
        record->fTime = info->fTime;
        record->fFlag = (info->fFlags & 0x2) ? 1 : 0;
        // A revisit moves to the front.
        TBrowserVisitRecord** link = &store->fFirst;
        while (*link != record)
            link = &(*link)->fNext;
        *link = record->fNext;
        record->fNext = store->fFirst;
        store->fFirst = record;
        Changed(store);
        return 0;
    }
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    auto* record = static_cast<TBrowserVisitRecord*>(tova_std_memory_alloc(int32_t(sizeof(TBrowserVisitRecord))));
    if (!record) {
        if (title)
            tova_std_vhandle_free(title);
        return TOVA_E_NOMEM;
    }
    (void)TFixedString_AddRefCount(info->fURL, 1);
    *record = TBrowserVisitRecord{store->fFirst, info->fURL, title, info->fTitleCharset, info->fTime,
                                  (info->fFlags & 0x2) ? 1 : 0};
    store->fFirst = record;
    ++store->fCount;
    if (store->fCount > MaxRecords(store))
        DeleteOldest(store);
    Changed(store);
    return 0;
}

int32_t TBrowserVisit_Record(TBrowserVisit* store, const TBrowserVisitInfo* info)
{
    if (!info)
        return 0;
    TBrowserVisitInfo now = *info;
    (void)tova_time_now(&now.fTime);
    return TBrowserVisit_Add(store, &now);
}

int32_t iTBrowserVisit_Restore(TBrowserVisit* store, TFixedString url, TString title, int32_t title_charset,
                               const TTime* time, int32_t flag)
{
    auto drop = [title](int32_t result) {
        if (title)
            tova_std_vhandle_free(title);
        return result;
    };
    if (!url || !store->fClass || store->fClass->fRecordingOff || store->fCount >= MaxRecords(store))
        return drop(0);
    TTime now{};
    (void)tova_time_now(&now);
    if (TBrowserVisit_IsExpired(store->fClass, time, &now))
        return drop(0);
    TBrowserVisitRecord** link = &store->fFirst;
    for (; *link; link = &(*link)->fNext)
        if ((*link)->fURL == url)
            return drop(0);
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    auto* record = static_cast<TBrowserVisitRecord*>(tova_std_memory_alloc(int32_t(sizeof(TBrowserVisitRecord))));
    if (!record)
        return drop(TOVA_E_NOMEM);
    (void)TFixedString_AddRefCount(url, 1);
    *record = TBrowserVisitRecord{nullptr, url, title, title ? title_charset : -1, *time, flag ? 1 : 0};
    *link = record;
    ++store->fCount;
    Changed(store);
    return 0;
}
