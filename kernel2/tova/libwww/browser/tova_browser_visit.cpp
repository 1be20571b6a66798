// Visited links: the store, its packed form and the flat form it still reads.
#include "tova/libwww/browser/tova_browser_visit.h"

#include <cstddef>
#include <cstring>

#include "kernel/tova/libwww/browser/tova_visit_form.h"
#include "tova/libtova/i18n/tova_charset_transcode.h"

namespace tova2 {

namespace {

// Marks for a read in progress, kept in fSerializationCtx. They are compared and not dereferenced;
// they need only differ from each other, from nil and from the address of the store's iterator,
// which marks a write.
void* const kReadStarted = reinterpret_cast<void*>(uintptr_t(1));
void* const kHeaderAccepted = reinterpret_cast<void*>(uintptr_t(2));

// ---- The hash table's view of the records ------------------------------------------------
TSpecList* ListOf(void* context) { return static_cast<TSpecList*>(context); }
// The table handles keys as pointers to a fixed string's handle. That is why Find passes the
// address of its URL argument: stored and looked-up keys then have the same shape.
const void* KeyOf(const void* record) { return &static_cast<const TBrowserVisitRecord*>(record)->fURL; }
// Stored keys and looked-up ones are both a fixed string's handle.
uint32_t URLHash(const void* url) { return uint32_t(TFixedString_HashCode(*static_cast<const TFixedString*>(url))); }
// Stored keys must hash exactly as queries do, or a record would sit in a bucket where Find does
// not look.
uint32_t StoredHash(void*, const void* key) { return URLHash(key); }
tova_bool SameURL(void*, const void* stored, const void* query, uint32_t)
{
    return *static_cast<const TFixedString*>(stored) == *static_cast<const TFixedString*>(query) ? tova_true
                                                                                                 : tova_false;
}
// A hash entry and a list position are the same bag index, so Find's result can go straight to
// GetRecord or RemoveRecord, and the table reaches a record by locking that item.
void* LockRecord(void* context, TChainHashEntry entry) { return TBag_LockItem(&ListOf(context)->fBag, entry); }
void UnlockRecord(void* context, TChainHashEntry entry) { TBag_UnlockItem(&ListOf(context)->fBag, entry); }

void Changed(TBrowserVisit* store)
{
    if (store->fClass && store->fClass->fChangedProc)
        store->fClass->fChangedProc(store);
}

// A plain copy of the record: its URL and title handles still belong to the store, so a caller
// must not release them unless the record is being removed or its title replaced.
TBrowserVisitRecord GetRecord(TBrowserVisit* store, tova_pix pix)
{
    TBrowserVisitRecord record;
    TBag_GetSpec(&store->fList.fBag, pix, &record);
    return record;
}

void RemoveRecord(TBrowserVisit* store, tova_pix pix)
{
    // The copy is taken first because the list item is gone by the time the URL and title are
    // released. The hash link goes before the item does, since the chain runs through the record
    // itself.
    const TBrowserVisitRecord record = GetRecord(store, pix);
    (void)TChainHash_Unlink(&store->fHash, pix);
    TList_RemoveItem(&store->fList, pix);
    --store->fCount;
    (void)TFixedString_Delete(record.fURL);
    if (record.fTitle)
        tova_std_vhandle_free(record.fTitle);
    // Runs once per record, so clearing a store of three records reports three changes.
    Changed(store);
}

tova_pix Find(TBrowserVisit* store, TFixedString url)
{
    return url ? TChainHash_Find(&store->fHash, &url, nullptr) : tova_pix_nil;
}

// A nil result can mean no title or no memory; out_failed tells them apart, so that a visit
// without a title is still recorded.
TString CopyTitle(const char* title, int32_t length, bool* out_failed)
{
    *out_failed = false;
    if (!title || length < 0)
        return tova_vhandle_nil;
    const TString copy = String_NewSS(title, length);
    *out_failed = copy == tova_vhandle_nil;
    return copy;
}

// The recording steps with the time given: now for a visit, the stored time
// for a record read back.
void AddAt(TBrowserVisit* store, TFixedString url, const char* title, int32_t title_length, int32_t title_charset,
           tova_bool top_level, int32_t add, const TTimeStamp* time)
{
    const TBrowserVisitClass* klass = store->fClass;
    // The no-add setting stops both adding and appending, as each carries the ADD bit; a plain
    // update (0) passes and may still change a record already present.
    if (!url || klass->fMaxVisits < 1 || ((add & TOVA_BRVISIT_ADD) && klass->fNoAdd))
        return;
    bool failed = false;
    // Copied before anything in the store is touched: a shortage of memory returns here with the
    // store unchanged. From here on the copy must end up in a record or be freed on each way out.
    const TString copy = CopyTitle(title, title_length, &failed);
    if (failed)
        return;
    TBrowserVisit_ClearExpired(store);
    const tova_pix found = Find(store, url);
    if (found) {
        // Starting from the current record keeps its hash link and URL reference, so writing it
        // back leaves the chain intact. The old title is replaced even when the new one is nil.
        TBrowserVisitRecord record = GetRecord(store, found);
        if (record.fTitle)
            tova_std_vhandle_free(record.fTitle);
        record.fTitle = copy;
        record.fTitleCharset = title_charset;
        record.fTime = *time;
        TBag_SetSpec(&store->fList.fBag, found, &record);
        if (add & TOVA_BRVISIT_ADD)
            TList_RelinkAfter(&store->fList, tova_pix_nil, found);
        Changed(store);
        return;
    }
    // An update of an unknown URL records nothing; the title copy has no owner and is freed.
    if (!(add & TOVA_BRVISIT_ADD)) {
        if (copy)
            tova_std_vhandle_free(copy);
        return;
    }
    // APPEND (3) contains the ADD bit, so the whole value is compared: for ADD, 1 & 3 gives 1,
    // which is not 3, and the record goes to the front.
    const bool append = (add & TOVA_BRVISIT_APPEND) == TOVA_BRVISIT_APPEND;
    // A record appended by a reader is older than every one read before it:
    // a full store keeps those newer ones rather than trade one for it.
    if (append && store->fCount >= klass->fMaxVisits) {
        if (copy)
            tova_std_vhandle_free(copy);
        return;
    }
    // The record takes its own reference to the URL, so the caller may drop its reference
    // afterwards. The hash link starts at 0 and is set once the record is in the list.
    const TBrowserVisitRecord record{0, FixedString_NewFS(url), copy, title_charset, *time, top_level};
    // Made before the oldest record goes, so that a shortage of memory leaves
    // the store as it was.
    const tova_pix pix = append ? TSpecList_AddBefore(&store->fList, tova_pix_nil, &record)
                                : TSpecList_AddAfter(&store->fList, tova_pix_nil, &record);
    if (!pix) {
        (void)TFixedString_Delete(record.fURL);
        if (copy)
            tova_std_vhandle_free(copy);
        return;
    }
    ++store->fCount;
    // With a limit of 100 and 100 records, the count is now 101 and one record leaves from the
    // end. The new one stands at the front and the limit is at least 1, so it is not the one
    // dropped. An append got this far only with room left and removes nothing.
    while (store->fCount > klass->fMaxVisits)
        RemoveRecord(store, TList_LastItem(&store->fList));
    int32_t bucket = 0;
    // The search is made for its bucket number, which the linking below needs; no match is
    // expected, since Find failed above and nothing has linked this URL since.
    const TChainHashEntry existing = TChainHash_Find(&store->fHash, &url, &bucket);
    TOVA_ASSERT_MSG(existing == 0, "existing == 0");
    if (existing == 0) {
        void* at = TBag_LockItem(&store->fList.fBag, pix);
        TChainHash_LinkAt(&store->fHash, pix, at, bucket);
        TBag_UnlockItem(&store->fList.fBag, pix);
    }
    Changed(store);
}

// A record read back is let in only while it has not expired.
void Restore(TBrowserVisit* store, TFixedString url, const char* title, int32_t title_length, int32_t charset,
             const TTimeStamp* time, tova_bool top_level)
{
    // Records too old are dropped silently, and the readers count them as read. With an expiry of
    // 0 days nothing is restored.
    TTimeStamp now{};
    (void)tova_time_current(&now);
    if (TBrowserVisit_IsExpired(store->fClass, time, &now))
        return;
    AddAt(store, url, title, title_length, charset, top_level, TOVA_BRVISIT_APPEND, time);
}

// A failed unit: retries and memory are passed on, anything else refused.
int32_t UnitFailure(int32_t err)
{
    return err == TOVA_E_WOULDBLOCK || err == TOVA_E_IOSLEEP || err == TOVA_E_NOMEM ? err : TOVA_E_GENERIC;
}

TBrowserVisit* StoreOf(void* at) { return static_cast<TBrowserVisit*>(at); }

tova_bool DescribeObject(TSerializerSource*, TSrlzVerInfo* out_info)
{
    out_info->fModuleName = TOVA_BRVISIT_OBJECT_NAME;
    out_info->fMajor = TOVA_BRVISIT_VERSION_MAJOR;
    out_info->fMinor = TOVA_BRVISIT_VERSION_MINOR;
    out_info->fPatch = TOVA_BRVISIT_VERSION_PATCH;
    return tova_true;
}

// The first call sets up the store's own iterator and later calls advance it. The context stays
// set after the end, even for an empty store, so TBrowserVisit_EndUnits must run before another
// write or read can start.
int32_t NextUnit(TSerializerSource* source, void** out_unit)
{
    TBrowserVisit* store = StoreOf(source->fSource);
    TObjectIterator* itr = &store->fIterator;
    if (!store->fSerializationCtx) {
        TBrowserVisit_GetIterator(store, itr);
        store->fSerializationCtx = itr;
        if (!itr->fFirst(itr))
            return TOVA_E_EOF;
    } else if (store->fSerializationCtx == itr) {
        if (!TObjectIterator_Next(itr))
            return TOVA_E_EOF;
    } else {
        // The context holds one of the reading marks; the iterator is not set up then and must not
        // be advanced.
        return TOVA_E_GENERIC;  // being read
    }
    *out_unit = reinterpret_cast<void*>(uintptr_t(itr->fCurrent));
    return TOVA_E_OK;
}

// A unit is a list position cast to a pointer, not memory, so there is nothing to free.
void FreeUnit(TSerializerSource*, void*) {}

// The packed form hands every text back as UTF-8: a title in another set is
// stored converted, so that it comes back as the same text.
char* TitleInUTF8(TString title, int32_t charset, int32_t* out_length, int32_t* out_err)
{
    // The text points into the locked handle, so the lock is held until the conversion is done.
    // The result is a separate block that WriteUnit frees.
    const auto* text = static_cast<const char*>(tova_std_vhandle_lock(title));
    char* out = TPackedData_TextInUTF8(text, int32_t(std::strlen(text)), charset, out_length, out_err);
    tova_std_vhandle_unlock(title);
    return out;
}

// Writes a title flag, the title if there is one, the URL bytes, day, milliseconds and the
// top-level flag. ReadUnit takes them in this same order, so a change to one needs the matching
// change in the other.
int32_t WriteUnit(TSerializerSource* source, void* unit, TPackedDataWriterOps* w)
{
    TBrowserVisit* store = StoreOf(source->fSource);
    const TBrowserVisitRecord record = GetRecord(store, tova_pix(uintptr_t(unit)));
    int32_t title_length = 0;
    int32_t err = TOVA_E_OK;
    // A title that cannot be converted is left out rather than the record.
    char* title = record.fTitle ? TitleInUTF8(record.fTitle, record.fTitleCharset, &title_length, &err) : nullptr;
    // Nothing of this unit has been written yet, so there is no mark to roll back to.
    if (err != TOVA_E_OK)
        return err;
    (void)w->fMark(w, TOVA_SRLZ_MARK_SAVE);
    err = ::TSerializer_WriteBool(w, title ? tova_true : tova_false);
    if (err == TOVA_E_OK && title)
        err = ::TSerializer_WriteText(w, title, title_length, TOVA_PACKEDDATA_TEXT_CHARSET);
    if (title)
        tova_std_memory_free(title);
    if (err == TOVA_E_OK) {
        const auto* url = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(record.fURL));
        err = ::TSerializer_WriteBytes(w, url->fText, url->fLength);
        tova_std_handle_unlock(record.fURL);
    }
    if (err == TOVA_E_OK)
        err = ::TSerializer_WriteInt(w, record.fTime.day);
    if (err == TOVA_E_OK)
        err = ::TSerializer_WriteInt(w, record.fTime.msec);
    if (err == TOVA_E_OK)
        err = ::TSerializer_WriteBool(w, record.fTopLevel);
    // On a failure the output returns to the mark set before the title flag, so no half-written
    // record stays in it.
    if (err == TOVA_E_OK)
        return TOVA_E_OK;
    (void)w->fMark(w, TOVA_SRLZ_MARK_ROLLBACK);
    return UnitFailure(err);
}

tova_bool NewUnit(TDeserializerSink* sink, void** out_unit)
{
    TBrowserVisit* store = StoreOf(sink->fSink);
    // Only an idle store becomes one being read. During a write the iterator stays in place, and
    // ReadUnit then refuses the unit.
    if (!store->fSerializationCtx)
        store->fSerializationCtx = kReadStarted;
    *out_unit = store;
    return tova_true;
}

int32_t ReadUnit(TDeserializerSink* sink, void*, TPackedDataReaderOps* r)
{
    TBrowserVisit* store = StoreOf(sink->fSink);
    if (store->fSerializationCtx != kReadStarted && store->fSerializationCtx != kHeaderAccepted)
        return TOVA_E_GENERIC;  // being written
    // The object information is checked once, at the first unit. Name and major version must match
    // and the minor must not be newer: at version 1.0, data marked 1.1 or 2.0 is refused. A
    // refusal leaves the mark as it was, so the next unit is checked again.
    if (store->fSerializationCtx == kReadStarted) {
        TSrlzVerInfo info{};
        if (r->fGetVerInfo(r, &info) != TOVA_E_OK || !info.fModuleName ||
            std::strcmp(info.fModuleName, TOVA_BRVISIT_OBJECT_NAME) != 0 ||
            info.fMajor != TOVA_BRVISIT_VERSION_MAJOR || info.fMinor > TOVA_BRVISIT_VERSION_MINOR)
            return TOVA_E_GENERIC;
        TOVA_ASSERT_MSG(TOVA_BRVISIT_VERSION_PATCH >= info.fPatch, "TOVA_BRVISIT_VERSION_PATCH >= in_info->fPatch");
        store->fSerializationCtx = kHeaderAccepted;
    }
    (void)r->fUnitControl(r, TOVA_SRLZ_UNIT_BEGIN);
    tova_bool has_title = tova_false, top_level = tova_false;
    TSerializerValue title{};
    const uint8_t* url = nullptr;
    int32_t url_length = 0;
    TTimeStamp time{};
    int32_t err = ::TDeserializer_ReadBool(r, &has_title);
    if (err == TOVA_E_OK && has_title)
        err = r->fReadValue(r, TOVA_SRLZ_TYPE_TEXT, &title);
    if (err == TOVA_E_OK)
        err = ::TDeserializer_ReadBytes(r, &url, &url_length);
    if (err == TOVA_E_OK)
        err = ::TDeserializer_ReadInt(r, &time.day);
    if (err == TOVA_E_OK)
        err = ::TDeserializer_ReadInt(r, &time.msec);
    if (err == TOVA_E_OK)
        err = ::TDeserializer_ReadBool(r, &top_level);
    if (err != TOVA_E_OK) {
        (void)r->fUnitControl(r, TOVA_SRLZ_UNIT_ABANDON);
        return UnitFailure(err);
    }
    // The bytes are the reader's until the unit ends: the record copies them first.
    const TFixedString fixed = url_length > 0 ? FixedString_NewSS(reinterpret_cast<const char*>(url), url_length)
                                              : tova_handle_nil;
    // A missing title goes on as nil with length -1, which CopyTitle takes as none. A record with
    // an empty URL is skipped, yet the unit still ends normally so that the records after it are
    // read.
    if (fixed)
        Restore(store, fixed, has_title ? static_cast<const char*>(title.fPointer) : nullptr,
                has_title ? title.fLength : -1, has_title ? title.fCharSet : -1, &time, top_level);
    (void)r->fUnitControl(r, TOVA_SRLZ_UNIT_END);
    if (fixed)
        (void)TFixedString_Delete(fixed);
    return TOVA_E_OK;
}

}  // namespace

// With these defaults only the number of records bounds the store: at -1 days
// TBrowserVisit_ClearExpired returns at once.
TBrowserVisitClass* TBrowserVisitClass_SetDefaults(TBrowserVisitClass* klass)
{
    *klass = TBrowserVisitClass{100, -1, 0, nullptr};
    return klass;
}

tova_bool TBrowserVisit_Initialize(TBrowserVisit* store, TBrowserVisitClass* klass)
{
    std::memset(store, 0, sizeof *store);
    // The class is kept by pointer: it must outlive the store, and changed limits apply from the
    // next call that reads them.
    store->fClass = klass;
    if (!TSpecList_Init(&store->fList, int32_t(sizeof(TBrowserVisitRecord))))
        return tova_false;
    // The table is handed addresses inside the store (its list and its buckets), so an initialized
    // store must not be copied or moved.
    TChainHash_Init(&store->fHash, TOVA_BRVISIT_HASH_BUCKETS, int32_t(offsetof(TBrowserVisitRecord, fHashLink)),
                    &store->fList, nullptr, KeyOf, StoredHash, URLHash, SameURL, LockRecord, UnlockRecord,
                    store->fBuckets);
    return tova_true;
}

// Needs an idle store. Clearing still calls the class's changed procedure for each record, so the
// class must be alive here; the list's memory goes last.
void TBrowserVisit_Finalize(TBrowserVisit* store)
{
    TOVA_ASSERT_MSG(store->fSerializationCtx == nullptr, "self->fSerializationCtx == tova_nil");
    (void)TBrowserVisit_ClearAll(store);
    TMemNode_Done(&store->fList.fBag.fNode);
}

int32_t TBrowserVisit_ClearAll(TBrowserVisit* store)
{
    // The head is read anew each time, because removing a record makes the next one the head.
    while (const tova_pix pix = store->fList.fHead)
        RemoveRecord(store, pix);
    TOVA_ASSERT(store->fList.fLength == 0);
    TOVA_ASSERT(store->fCount == 0);
    return 0;
}

tova_bool TBrowserVisit_IsExpired(const TBrowserVisitClass* klass, const TTimeStamp* recorded, const TTimeStamp* now)
{
    return TovaVisit_HasExpired(klass->fDaysToExpire, recorded->day, recorded->msec, now->day, now->msec)
               ? tova_true
               : tova_false;
}

void TBrowserVisit_ClearExpired(TBrowserVisit* store)
{
    if (store->fClass->fDaysToExpire < 0)
        return;
    TTimeStamp now{};
    (void)tova_time_current(&now);
    // Works from the oldest end and stops at the first record still valid, relying on the
    // newest-first order. With A valid and B and C expired behind it, C goes, then B, and A ends
    // the loop.
    while (const tova_pix oldest = TList_LastItem(&store->fList)) {
        const TBrowserVisitRecord record = GetRecord(store, oldest);
        if (!TBrowserVisit_IsExpired(store->fClass, &record.fTime, &now))
            break;
        RemoveRecord(store, oldest);
    }
}

void TBrowserVisit_Trim(TBrowserVisit* store)
{
    // The test against 0 matters for a negative limit: at -1 an empty store would still count as
    // too full, and the loop would try to remove a record that is not there.
    while (store->fCount > 0 && store->fCount > store->fClass->fMaxVisits)
        RemoveRecord(store, TList_LastItem(&store->fList));
}

// A lookup can change the store, since expired records are removed and reported first. When
// nothing is found, out_record is left untouched.
tova_bool TBrowserVisit_Lookup(TBrowserVisit* store, TFixedString url, TBrowserVisitRecord* out_record)
{
    TBrowserVisit_ClearExpired(store);
    const tova_pix pix = Find(store, url);
    if (pix && out_record)
        *out_record = GetRecord(store, pix);
    return pix ? tova_true : tova_false;
}

void TBrowserVisit_Add(TBrowserVisit* store, TFixedString url, const char* title, int32_t title_length,
                       int32_t title_charset, tova_bool top_level, int32_t add)
{
    TTimeStamp now{};
    (void)tova_time_current(&now);
    AddAt(store, url, title, title_length, title_charset, top_level, add, &now);
}

void TBrowserVisit_GetIterator(TBrowserVisit* store, TObjectIterator* out_iterator)
{
    (void)TListIterator_InitializeLocking(&store->fList, out_iterator);
}

int32_t TBrowserVisit_ReadRaw(TBrowserVisit* store, const void* bytes, int32_t length)
{
    const auto* at = static_cast<const uint8_t*>(bytes);
    int32_t used = 0;
    TovaVisitFlatRecord flat;
    while (at && TovaVisit_ParseFlatRecord(at + used, length - used, &flat)) {
        const TFixedString url = flat.fURLLength > 0 ? FixedString_NewSS(flat.fURL, flat.fURLLength) : tova_handle_nil;
        const TTimeStamp time{{flat.fDay, flat.fMsec}};
        if (url) {
            Restore(store, url, flat.fTitle, flat.fTitleLength, flat.fTitleCharset, &time,
                    flat.fTopLevel ? tova_true : tova_false);
            (void)TFixedString_Delete(url);
        }
        // Counts skipped records too, those without a URL or already expired. Two whole records of
        // 40 bytes followed by an incomplete one give 80, and the caller keeps the rest.
        used += flat.fSize;
    }
    return used;
}

// The source holds only the store's pointer; the progress of a run lives in the store, so two
// sources over one store share a single run.
void TBrowserVisit_SerializerSource(TBrowserVisit* store, TSerializerSource* out_source)
{
    *out_source = TSerializerSource{store, DescribeObject, NextUnit, FreeUnit, WriteUnit};
}

void TBrowserVisit_DeserializerSink(TBrowserVisit* store, TDeserializerSink* out_sink)
{
    *out_sink = TDeserializerSink{store, NewUnit, ReadUnit, nullptr};
}

void TBrowserVisit_EndUnits(TBrowserVisit* store)
{
    // Only a write sets up the iterator. After a read the context is one of the marks, and there
    // is no iterator to finalize.
    if (store->fSerializationCtx == &store->fIterator)
        (void)TObjectIterator_Finalize(&store->fIterator);
    store->fSerializationCtx = nullptr;
}

}  // namespace tova2
