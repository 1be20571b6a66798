// Visited-link store: recording, finding, expiring and trimming the visited URLs.
#include "tova/libwww/browser/tova_browser_visit.h"

#include <bit>

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_visitsave.h"
#include "tova/libwww/browser/tova_visit_form.h"

namespace {

// Keeps visited URLs in two structures at once: a doubly linked list with the latest visit in
// front, and a hash index for lookup by URL. Adding first drops expired records, then either
// updates the known record or makes a new one, and the oldest goes when the maximum is passed. A
// change procedure can refuse additions and updates, and the class's changed procedure is told
// afterwards. The store owns its records, and each record owns its title and one reference to its
// URL.
constexpr uint32_t kMemoryFrom_Browser = TOVA_MEMFROM_TBROWSER;
constexpr int32_t kFewBuckets = 16;
// Past this the buckets' bytes would leave 32 bits; the records share them.
constexpr int32_t kMostBuckets = 1 << 26;
// BucketCount reports kFewBuckets whenever the built-in array is in use, so the two sizes must
// stay equal.
static_assert(sizeof(TBrowserVisitIndex::fFew) / sizeof(TBrowserVisitRecord*) == kFewBuckets);

// Until the first growth the buckets lie inside the store itself and records point back into them,
// so a store that holds records must stay at its address.
TBrowserVisitRecord** Buckets(TBrowserVisit* store)
{
    return store->fIndex.fBuckets ? store->fIndex.fBuckets : store->fIndex.fFew;
}

int32_t BucketCount(const TBrowserVisit* store) { return store->fIndex.fBuckets ? store->fIndex.fSize : kFewBuckets; }

TBrowserVisitRecord** BucketOf(TBrowserVisit* store, TFixedString url)
{
    TovaLocked<const char, TFixedString> block(url);
    const auto* header = reinterpret_cast<const TFixedStringHeader*>(block.get());
    // A power of two of buckets: the top bits of the hash times the golden
    // ratio choose one, so that hashes alike in their low bits spread.
    const int bits = std::countr_zero(uint32_t(BucketCount(store)));
    // With 16 buckets, bits is 4 and the shift 28: hash 1 gives bucket 9 and hash 2 gives bucket
    // 3. There are at least 16 buckets, so the shift stays below 32, where it would be undefined.
    // A URL without a header goes to bucket 0.
    return &Buckets(store)[header ? (uint32_t(header->fHash) * 2654435761u) >> (32 - bits) : 0];
}

// fIndexLink holds the address of whichever pointer leads to the record, be it the bucket or the
// fIndexNext of the record before. Unindex can therefore take a record out without knowing its
// bucket or walking the chain.
void LinkInBucket(TBrowserVisitRecord** bucket, TBrowserVisitRecord* record)
{
    record->fIndexNext = *bucket;
    record->fIndexLink = bucket;
    if (*bucket)
        (*bucket)->fIndexLink = &record->fIndexNext;
    *bucket = record;
}

// Twice the buckets once there are more records than buckets; the records
// move over from the old buckets, each told where it is linked from now.
void GrowIndex(TBrowserVisit* store, int32_t records)
{
    const int32_t count = BucketCount(store);
    // With 16 buckets the 17th record brings 32. At kMostBuckets the table stays as it is and the
    // chains just get longer.
    if (records <= count || count >= kMostBuckets)
        return;
    TBrowserVisitRecord** grown = nullptr;
    {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        grown = static_cast<TBrowserVisitRecord**>(
            tova_std_memory_alloc(int32_t(sizeof(TBrowserVisitRecord*)) * count * 2));
    }
    // Growing is only for speed: without memory the old table goes on serving and no record is
    // lost.
    if (!grown)
        return;
    for (int32_t i = 0; i < count * 2; ++i)
        grown[i] = nullptr;
    // The old table has to be fetched before fBuckets and fSize change, since Buckets and BucketOf
    // answer for the new table from then on.
    TBrowserVisitRecord** old = Buckets(store);
    const bool owned = store->fIndex.fBuckets != nullptr;
    store->fIndex.fBuckets = grown;
    store->fIndex.fSize = count * 2;
    for (int32_t i = 0; i < count; ++i) {
        while (TBrowserVisitRecord* record = old[i]) {
            // The chain must be advanced first, because LinkInBucket overwrites fIndexNext.
            old[i] = record->fIndexNext;
            LinkInBucket(BucketOf(store, record->fURL), record);
        }
    }
    // The built-in array is part of the store and must not be freed.
    if (owned)
        tova_std_memory_free(old);
}

void Index(TBrowserVisit* store, TBrowserVisitRecord* record)
{
    // Both callers raise fCount only after indexing, so the new record is counted here in advance.
    GrowIndex(store, store->fCount + 1);
    LinkInBucket(BucketOf(store, record->fURL), record);
}

void Unindex(TBrowserVisitRecord* record)
{
    // A null link means that the record is in no bucket. Both fields are cleared at the end, so a
    // second call does nothing.
    if (!record->fIndexLink)
        return;
    *record->fIndexLink = record->fIndexNext;
    if (record->fIndexNext)
        record->fIndexNext->fIndexLink = record->fIndexLink;
    record->fIndexNext = nullptr;
    record->fIndexLink = nullptr;
}

// Takes the record out of the newest-first list.
void Unlink(TBrowserVisit* store, TBrowserVisitRecord* record)
{
    (record->fPrev ? record->fPrev->fNext : store->fFirst) = record->fNext;
    (record->fNext ? record->fNext->fPrev : store->fLast) = record->fPrev;
    record->fNext = nullptr;
    record->fPrev = nullptr;
}

// In an empty list the record becomes the last one as well as the first.
void LinkFirst(TBrowserVisit* store, TBrowserVisitRecord* record)
{
    record->fPrev = nullptr;
    record->fNext = store->fFirst;
    (store->fFirst ? store->fFirst->fPrev : store->fLast) = record;
    store->fFirst = record;
}

void LinkLast(TBrowserVisit* store, TBrowserVisitRecord* record)
{
    record->fNext = nullptr;
    record->fPrev = store->fLast;
    (store->fLast ? store->fLast->fNext : store->fFirst) = record;
    store->fLast = record;
}

// Compares handles, not characters, so it finds a URL only if equal URLs share one string.
TBrowserVisitRecord* Indexed(TBrowserVisit* store, TFixedString url)
{
    TBrowserVisitRecord* at = *BucketOf(store, url);
    while (at && at->fURL != url)
        at = at->fIndexNext;
    return at;
}

void Changed(TBrowserVisit* store)
{
    if (store->fClass && store->fClass->fChangedProc)
        store->fClass->fChangedProc(store);
}

// Touches neither the list nor the index, so the caller must have taken the record out or be
// giving up both.
void FreeRecord(TBrowserVisitRecord* record)
{
    (void)TFixedString_AddRefCount(record->fURL, -1);
    if (record->fTitle)
        tova_std_vhandle_free(record->fTitle);
    tova_std_memory_free(record);
}

int32_t Ask(TBrowserVisit* store, int32_t kind, const TBrowserVisitRecord* record, const TBrowserVisitInfo* info)
{
    const int32_t answer = store->fChangeProc ? store->fChangeProc(store, kind, record, info, store->fChangeUser) : 0;
    // Under the older rules the procedure is still called but its answer is ignored, so nothing is
    // refused. Without a procedure the answer is 0, which means accepted.
    return store->fClass && store->fClass->fOlderRules ? 0 : answer;
}

bool OlderRules(const TBrowserVisit* store) { return store->fClass && store->fClass->fOlderRules; }

// Unlinks and frees the record (none: nothing).
void iTBrowserVisit_Delete(TBrowserVisit* store, TBrowserVisitRecord* record)
{
    if (!record)
        return;
    (void)Ask(store, TOVA_BRVISIT_CHANGE_DELETE, record, nullptr);
    // The change procedure has just been asked with the record still linked and counted, and its
    // answer does not stop the deletion. The changed procedure runs at the end, when the record is
    // gone and the count is lower.
    Unindex(record);
    Unlink(store, record);
    --store->fCount;
    FreeRecord(record);
    Changed(store);
}

void DeleteOldest(TBrowserVisit* store) { iTBrowserVisit_Delete(store, store->fLast); }

// A store without a class has a maximum of 0, so nothing is recorded in it.
int32_t MaxRecords(const TBrowserVisit* store) { return store->fClass ? store->fClass->fMaxRecords : 0; }

// A nil result has two meanings, so `failed` tells a missing title (false) from missing memory
// (true).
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

void BrowserVisitClass_Initialize(TBrowserVisitClass* klass)
{
    *klass = TBrowserVisitClass{100, -1, tova_false, nullptr, tova_false};
}

void BrowserVisitClass_SetChangedProc(TBrowserVisitClass* klass, void (*proc)(TBrowserVisit* store))
{
    klass->fChangedProc = proc;
}

void BrowserVisitClass_Finalize(TBrowserVisitClass* klass) { (void)klass; }

tova_bool TBrowserVisit_Initialize(TBrowserVisit* store, TBrowserVisitClass* klass)
{
    *store = TBrowserVisit{klass, nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr, TBrowserVisit_WriterProcs,
                           TBrowserVisit_ReaderProcs, {}};
    return tova_true;
}

int32_t TBrowserVisit_Reset(TBrowserVisit* store, int32_t record_size, TBrowserVisitChangeProc proc, void* user,
                            TBrowserVisitWriterMaker writer, TBrowserVisitReaderMaker reader)
{
    constexpr int32_t kRecordBytes = 28;
    // Checked before anything is touched: a refused reset leaves the store with its records and
    // procedures.
    if (record_size < kRecordBytes || !writer || !reader)
        return TOVA_E_INVAL;
    TBrowserVisitClass* klass = store->fClass;
    TBrowserVisit_Finalize(store);
    (void)TBrowserVisit_Initialize(store, klass);
    // Initialization overwrites the whole store with defaults, so the procedures and makers can
    // only be put in after it.
    store->fChangeProc = proc;
    store->fChangeUser = user;
    store->fWriterMaker = writer;
    store->fReaderMaker = reader;
    return TOVA_E_OK;
}

int32_t TBrowserVisit_SetTitle(TBrowserVisit* store, TFixedString url, const char* title, int32_t length,
                               int32_t charset)
{
    // With recording impossible this counts as success, while an unknown URL in a working store is
    // an error.
    if (MaxRecords(store) <= 0)
        return 0;
    TBrowserVisitRecord* record = TBrowserVisit_Find(store, url);
    if (!record)
        return TOVA_E_NOTFOUND;
    const TBrowserVisitInfo info{0, url, title, length, charset, {}, 0};
    bool failed = false;
    // The copy is made before the old title is freed, so that failing for memory leaves the record
    // unchanged.
    const TString copy = CopyTitle(&info, &failed);
    if (failed)
        return TOVA_E_NOMEM;
    if (record->fTitle)
        tova_std_vhandle_free(record->fTitle);
    record->fTitle = copy;
    // A null title clears the stored one, and the charset then becomes -1.
    record->fTitleCharset = copy ? charset : -1;
    (void)tova_time_now(&record->fTime);
    Changed(store);
    return 0;
}

void TBrowserVisit_DeleteNth(TBrowserVisit* store, int32_t n)
{
    // Negative numbers count from the oldest end: with 5 records, -1 becomes 4, the oldest, while
    // -6 becomes -1 and is out of range.
    if (n < 0)
        n += store->fCount;
    if (n < 0 || n >= store->fCount)
        return;
    TBrowserVisitRecord* at = store->fFirst;
    while (n-- > 0)
        at = at->fNext;
    iTBrowserVisit_Delete(store, at);
}

void TBrowserVisit_NewIterator(TBrowserVisit* store, TBrowserVisitIterator* out_iterator)
{
    // The iterator points straight at the record it will return next, so that record must not be
    // deleted before the step.
    out_iterator->fNext = store->fFirst;
}

const TBrowserVisitRecord* TBrowserVisitIterator_Next(TBrowserVisitIterator* iterator)
{
    const TBrowserVisitRecord* record = iterator->fNext;
    // At the end fNext stays null, so further calls keep returning null.
    if (record)
        iterator->fNext = record->fNext;
    return record;
}

void TBrowserVisit_Finalize(TBrowserVisit* store)
{
    // A save or load still under way must be over before the store is torn down.
    TOVA_ASSERT_MSG(store->fSerializationMode == 0, "self->fSerializationCtx == tova_nil");
    store->fSerializationCtx = nullptr;
    store->fSerializationMode = 0;
    // Frees the records directly: neither the change procedure nor the changed procedure hears of
    // it, unlike in ClearAll. The index still points at freed records until it is reset below, so
    // nothing may look a URL up in between.
    while (TBrowserVisitRecord* record = store->fFirst) {
        store->fFirst = record->fNext;
        FreeRecord(record);
    }
    store->fLast = nullptr;
    store->fCount = 0;
    if (store->fIndex.fBuckets)
        tova_std_memory_free(store->fIndex.fBuckets);
    // Returns to the empty built-in buckets, which leaves the store usable again.
    store->fIndex = TBrowserVisitIndex{};
}

tova_bool TBrowserVisit_IsExpired(const TBrowserVisitClass* klass, const TTime* recorded, const TTime* now)
{
    const int32_t days = klass ? klass->fDaysToExpire : -1;
    return TovaVisit_HasExpired(days, recorded->day, recorded->msec, now->day, now->msec) ? tova_true : tova_false;
}

void TBrowserVisit_DropExpired(TBrowserVisit* store)
{
    // A negative number of days turns expiry off for the whole store.
    if (!store->fClass || store->fClass->fDaysToExpire < 0)
        return;
    TTime now{};
    (void)tova_time_now(&now);
    // From the oldest end up to the first record still fresh: a title set in
    // place renews a record's time without moving it, so a fresh record may
    // lie behind an expired one and must not go with it.
    // From the oldest end up to the first record still fresh: a title set in
    // place renews a record's time without moving it, so a fresh record may
    // lie behind an expired one and must not go with it.
    while (store->fLast && TBrowserVisit_IsExpired(store->fClass, &store->fLast->fTime, &now))
        DeleteOldest(store);
}

void TBrowserVisit_TrimToMax(TBrowserVisit* store)
{
    // The test for a count above 0 ends the loop at an empty store even if the maximum is
    // negative.
    while (store->fCount > 0 && store->fCount > MaxRecords(store))
        DeleteOldest(store);
}

void TBrowserVisit_ClearAll(TBrowserVisit* store)
{
    // Goes through the normal deletion, so both procedures run once for each record.
    while (store->fFirst)
        iTBrowserVisit_Delete(store, store->fFirst);
}

TBrowserVisitRecord* TBrowserVisit_Find(TBrowserVisit* store, TFixedString url)
{
    // Expired records are freed here, so a lookup can invalidate record pointers obtained earlier.
    // This happens for a null URL too.
    TBrowserVisit_DropExpired(store);
    return url ? Indexed(store, url) : nullptr;
}

namespace {

// A revisit: the record takes the new title and time (a refusal of the change
// procedure gives the old title back, the time stays new) and moves to the front.
int32_t iTBrowserVisit_Update(TBrowserVisit* store, TBrowserVisitRecord* record, const TBrowserVisitInfo* info,
                              TString title)
{
    // The old title is kept until the answer is known: the change procedure sees the record with
    // its new values, and only an accepted update frees the old title.
    const TString old_title = record->fTitle;
    const int32_t old_charset = record->fTitleCharset;
    record->fTitle = title;
    record->fTitleCharset = info->fTitleCharset;
    record->fTime = info->fTime;
    if (const int32_t refused = Ask(store, TOVA_BRVISIT_CHANGE_UPDATE, record, info)) {
        record->fTitle = old_title;
        record->fTitleCharset = old_charset;
        if (title)
            tova_std_vhandle_free(title);
        // Reported even after a refusal, because the new time has stayed in the record.
        Changed(store);
        return refused;
    }
    if (old_title)
        tova_std_vhandle_free(old_title);
    record->fFlag = (info->fFlags & 0x2) ? 1 : 0;
    // Only the place in the list changes; the URL is the same, so the index entry stays valid.
    Unlink(store, record);
    LinkFirst(store, record);
    Changed(store);
    return 0;
}

// A first visit: a record at the front (the title taken), unless the change
// procedure refuses it; past the maximum the oldest goes.
int32_t iTBrowserVisit_New(TBrowserVisit* store, const TBrowserVisitInfo* info, TString title)
{
    // The older store makes room first, so that it never holds more than its maximum.
    while (OlderRules(store) && store->fCount > 0 && store->fCount >= MaxRecords(store))
        DeleteOldest(store);
    TBrowserVisitRecord* record = nullptr;
    {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        record = static_cast<TBrowserVisitRecord*>(tova_std_memory_alloc(int32_t(sizeof(TBrowserVisitRecord))));
    }
    if (!record) {
        // The title was handed over to this function, so it has to be freed on failure as well.
        if (title)
            tova_std_vhandle_free(title);
        return TOVA_E_NOMEM;
    }
    (void)TFixedString_AddRefCount(info->fURL, 1);
    *record = TBrowserVisitRecord{nullptr, nullptr, nullptr, nullptr, info->fURL, title, info->fTitleCharset,
                                  info->fTime, (info->fFlags & 0x2) ? 1 : 0};
    // The record is asked about before it is linked anywhere, so a refusal only needs FreeRecord,
    // which also releases the title and the URL reference.
    if (const int32_t refused = Ask(store, TOVA_BRVISIT_CHANGE_ADD, record, info)) {
        FreeRecord(record);
        return refused;
    }
    Index(store, record);
    LinkFirst(store, record);
    ++store->fCount;
    // With a maximum of 100, the 101st record is linked in first and then the last one goes. Add
    // lets only a positive maximum through, so the record just put in front is not the one
    // removed.
    if (store->fCount > MaxRecords(store))
        DeleteOldest(store);
    Changed(store);
    return 0;
}

}  // namespace

int32_t TBrowserVisit_Add(TBrowserVisit* store, const TBrowserVisitInfo* info)
{
    TOVA_ASSERT_MSG(info != nullptr && info->fURL, "in_info->fURL != tova_nil");
    // Recording that is switched off, or a store without room for any record, gives 0 like a
    // success, so callers cannot tell from the result that nothing was stored.
    if (!info || !info->fURL || !store->fClass || store->fClass->fRecordingOff || MaxRecords(store) <= 0)
        return 0;
    bool failed = false;
    const TString title = CopyTitle(info, &failed);
    if (failed)
        return TOVA_E_NOMEM;
    // From here on the title belongs to the function called, which stores or frees it in every
    // case.
    if (TBrowserVisitRecord* record = TBrowserVisit_Find(store, info->fURL))
        return iTBrowserVisit_Update(store, record, info, title);
    return iTBrowserVisit_New(store, info, title);
}

int32_t TBrowserVisit_Record(TBrowserVisit* store, const TBrowserVisitInfo* info)
{
    if (!info)
        return 0;
    // Works on a copy, so the caller's info keeps its own time.
    TBrowserVisitInfo now = *info;
    (void)tova_time_now(&now.fTime);
    return TBrowserVisit_Add(store, &now);
}

int32_t iTBrowserVisit_Restore(TBrowserVisit* store, TFixedString url, TString title, int32_t title_charset,
                               const TTime* time, int32_t flag)
{
    // The title is this function's from the start, so every early way out has to free it. The URL
    // stays the caller's, and a stored record takes a reference of its own.
    auto drop = [title](int32_t result) {
        if (title)
            tova_std_vhandle_free(title);
        return result;
    };
    // A full store skips the record instead of pushing out an older one.
    if (!url || !store->fClass || store->fClass->fRecordingOff || store->fCount >= MaxRecords(store))
        return drop(0);
    TTime now{};
    (void)tova_time_now(&now);
    if (TBrowserVisit_IsExpired(store->fClass, time, &now))
        return drop(0);
    // The record already present wins over a repeated URL. Indexed is used rather than Find, so no
    // stored record is dropped for age during a restore.
    if (Indexed(store, url))
        return drop(0);
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    auto* record = static_cast<TBrowserVisitRecord*>(tova_std_memory_alloc(int32_t(sizeof(TBrowserVisitRecord))));
    if (!record)
        return drop(TOVA_E_NOMEM);
    (void)TFixedString_AddRefCount(url, 1);
    *record = TBrowserVisitRecord{nullptr, nullptr, nullptr, nullptr, url, title, title ? title_charset : -1, *time,
                                  flag ? 1 : 0};
    // Each record goes behind the ones before, so they must be restored newest first to keep the
    // list's order. The change procedure is not asked about them.
    LinkLast(store, record);
    Index(store, record);
    ++store->fCount;
    Changed(store);
    return 0;
}
