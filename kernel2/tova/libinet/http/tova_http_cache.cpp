// The HTTP cache store, its level 1 and the redirect alias table.
#include "tova/libinet/http/tova_http_cache.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/util/tova_time.h"

namespace tova2::http {

namespace {

// Keeps HTTP responses in a store of reference-counted memory entries backed by cache levels, with
// level 1 implemented here and a second level reached through the same class table. A response in
// use lives in memory. When its last use ends it is offered to level 1, and a later acquire moves
// it back. Both levels and the memory table hash by URL, while level 1 also keeps a list in
// storing order that purging walks from the oldest end. A separate alias table maps a requested
// URL to its target before lookups that ask for it. Init must come first, and limits must be set
// before level 1 accepts anything.
void Trace(THTTPCacheTraceProc trace, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Trace(THTTPCacheTraceProc trace, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    HTTPTrace_Print(trace, format, args);
    va_end(args);
}

// The format must hold exactly one %s. The early return avoids building the URL's text when nobody
// is tracing.
void TraceURL(THTTPCacheTraceProc trace, const char* format, TURLString url)
{
    if (!trace || !url)
        return;
    TURLStringText text(url);
    Trace(trace, format, text.Text());
}

// Picks one of 256 chains from the low byte of the hash, so 0x1A2B3C4D goes to chain 0x4D, which
// is 77. Method and body take no part, so a GET and a POST of one URL share a chain and are told
// apart by THTTPCacheKey_Equals.
uint32_t Bucket(TURLString url) { return uint32_t(TFixedString_HashCode(url)) & 0xFFu; }

int32_t StringBlockSize(TString string) { return string ? int32_t(tova_std_vhandle_size(string)) : 0; }

// A copy of the key: a new URL reference and a copy of the body.
bool CopyKey(THTTPCacheKey* out, const THTTPCacheKey* key)
{
    out->fURL = FixedString_NewFS(key->fURL);
    out->fMethod = key->fMethod;
    out->fBody = tova_vhandle_nil;
    if (key->fBody) {
        TovaMemoryFromScope from(TOVA_MEMFROM_HTTP_CACHE);
        out->fBody = String_NewTS(key->fBody);
        // Undoes the URL reference so that a failed copy leaves nothing for the caller to release.
        if (!out->fBody) {
            TFixedString_Delete(out->fURL);
            out->fURL = tova_handle_nil;
            return false;
        }
    }
    return true;
}

// Also resets the key, so nothing may look at its URL afterwards, for example to find its bucket.
void ReleaseKey(THTTPCacheKey* key)
{
    if (key->fURL)
        TFixedString_Delete(key->fURL);
    if (key->fBody)
        tova_std_vhandle_free(key->fBody);
    *key = THTTPCacheKey{};
}

// A zeroed entry of either level holding a copy of the key; nil without memory.
template <typename Entry>
Entry* NewEntry(const THTTPCacheKey* key)
{
    // Entry must have an fHead with an fKey. Zeroing matters because callers depend on a nil core,
    // nil links and a stick of 0 without setting them.
    Entry* entry;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_HTTP_CACHE);
        entry = static_cast<Entry*>(tova_std_memory_zeroalloc(int32_t(sizeof(Entry))));
    }
    if (entry && !CopyKey(&entry->fHead.fKey, key)) {
        tova_std_memory_free(entry);
        entry = nullptr;
    }
    return entry;
}

// Valid only while fHead is the first member of the level 1 entry. StoreInLevel and UnstickIn
// apply it to entries of whichever level they are given, so entries of another level need the same
// leading layout up to fSticky.
THTTPL1CacheEntry* L1Of(THTTPCacheEntry* entry) { return reinterpret_cast<THTTPL1CacheEntry*>(entry); }

// Purging passes over an entry that is stuck or flagged as held. The sticky totals count only the
// stuck ones.
bool Spared(const THTTPL1CacheEntry* entry)
{
    return entry->fSticky > 0 || (entry->fHead.fFlags & TOVA_HTTPCACHE_ENTRY_HELD) != 0;
}

void Notify(THTTPCacheLevel* level, int32_t event, THTTPCacheEntry* entry)
{
    if (level->fNotify)
        level->fNotify(level, event, entry);
}

void NotifyMemory(THTTPCacheStore* store, int32_t event, THTTPMemoryCacheEntry* entry)
{
    if (store->fNotify)
        store->fNotify(store, event, entry);
}

// Deletes the least recently stored entry purging may take; false when none is left.
bool DeleteUnstickyLRU(THTTPCacheLevel* level)
{
    Trace(level->fTrace, "[%s] \tGetUnstickyLRU", level->fName);
    // Write appends at the tail and Find does not reorder, so the walk from fFirst meets the
    // oldest entry first. Returning right after the delete matters, since the entry is freed and
    // its fNext can't be read.
    for (THTTPL1CacheEntry* entry = level->fFirst; entry; entry = entry->fNext) {
        if (!Spared(entry)) {
            level->fClass->fDelete(level, &entry->fHead);
            return true;
        }
    }
    Trace(level->fTrace, "[%s] \tNotFound", level->fName);
    return false;
}

}  // namespace

void HTTPTrace_Print(THTTPCacheTraceProc print, const char* format, va_list args)
{
    if (!print)
        return;
    // Longer text is cut to 255 characters plus the terminator. The argument list is used up here,
    // so a caller can't print from it again.
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    print(text);
}

// URLs are compared by handle, not by text. Bodies are ignored unless the method is POST, so two
// GET keys with the same URL match even if only one carries a body.
tova_bool THTTPCacheKey_Equals(const THTTPCacheKey* a, const THTTPCacheKey* b)
{
    if (a->fURL != b->fURL || a->fMethod != b->fMethod)
        return tova_false;
    if (a->fMethod != TOVA_CONTENT_METHOD_POST)
        return tova_true;
    // A POST without its body can never be told to be the same request.
    return a->fBody && b->fBody && TString_EqualsTS(a->fBody, b->fBody);
}

// ---- Level 1 ------------------------------------------------------------------------------

const THTTPCacheLevelClass kHTTPL1CacheClass = {
    THTTPL1Cache_Start,          THTTPL1Cache_End,           THTTPL1Cache_Clear,   THTTPL1Cache_GetTotalSize,
    THTTPL1Cache_EntrySize,      THTTPL1Cache_Find,          THTTPL1Cache_Delete,  THTTPL1Cache_Read,
    THTTPL1Cache_Write,          THTTPL1Cache_Stick,         THTTPL1Cache_PurgeByExpires,
    THTTPL1Cache_PurgeByEntries, THTTPL1Cache_PurgeBySize,
};

// Resets the contents only. Class, name, limits and trace procedure are left alone and are set up
// separately.
tova_bool THTTPL1Cache_Start(THTTPCacheLevel* level)
{
    level->fFirst = level->fLast = nullptr;
    std::memset(level->fBuckets, 0, sizeof level->fBuckets);
    level->fCount = 0;
    level->fTotalSize = level->fContentSize = 0;
    level->fStickyTotalSize = level->fStickyContentSize = 0;
    return tova_true;
}

void THTTPL1Cache_End(THTTPCacheLevel* level)
{
    // Removes stuck and held entries too. Each delete moves fFirst on, which ends the loop.
    while (level->fFirst)
        THTTPL1Cache_Delete(level, &level->fFirst->fHead);
}

void THTTPL1Cache_Clear(THTTPCacheLevel* level, tova_bool all)
{
    THTTPL1CacheEntry* next = nullptr;
    for (THTTPL1CacheEntry* entry = level->fFirst; entry; entry = next) {
        // Saved first because the delete below frees the entry.
        next = entry->fNext;
        if (all || !entry->fSticky)
            THTTPL1Cache_Delete(level, &entry->fHead);
    }
}

int32_t THTTPL1Cache_GetTotalSize(THTTPCacheLevel* level, tova_bool content_only, tova_bool sticky_only)
{
    if (sticky_only)
        return content_only ? level->fStickyContentSize : level->fStickyTotalSize;
    return content_only ? level->fContentSize : level->fTotalSize;
}

// Splits the cost of an entry into a fixed part, metadata (URL, request body, validators and, if
// kept, the header) and the response body. With 64 fixed, 200 metadata and 1000 body the result is
// 1264. Each out pointer may be null.
int32_t THTTPL1Cache_EntrySize(THTTPCacheLevel* level, const THTTPCacheKey* key, const TContentCoreSpec* core,
                               int32_t* out_fixed, int32_t* out_meta, int32_t* out_content)
{
    const int32_t fixed = level->fEntrySize;
    int32_t meta = int32_t(tova_std_handle_size(key->fURL)) + StringBlockSize(key->fBody) +
                   StringBlockSize(core->fValidator[0]) + StringBlockSize(core->fValidator[1]);
    // A level that drops headers must not count them, because Write frees the header before it
    // measures.
    if (level->fKeepHeader)
        meta += StringBlockSize(core->fHeader);
    const int32_t content = core->fBody ? int32_t(tova_std_vhandle_size(core->fBody)) : 0;
    if (out_fixed)
        *out_fixed = fixed;
    if (out_meta)
        *out_meta = meta;
    if (out_content)
        *out_content = content;
    return fixed + meta + content;
}

// Returns a pointer the level still owns. It is valid until the entry is deleted, which Read also
// does on success.
THTTPCacheEntry* THTTPL1Cache_Find(THTTPCacheLevel* level, const THTTPCacheKey* key)
{
    Trace(level->fTrace, "[%s] Find", level->fName);
    for (THTTPL1CacheEntry* entry = level->fBuckets[Bucket(key->fURL)]; entry; entry = entry->fBucketNext) {
        if (THTTPCacheKey_Equals(&entry->fHead.fKey, key)) {
            Trace(level->fTrace, "[%s] \tFound", level->fName);
            return &entry->fHead;
        }
    }
    Trace(level->fTrace, "[%s] \tNot Found", level->fName);
    return nullptr;
}

// Takes the entry out of its chain, the totals and the list, then frees it. The caller's pointer
// is dead afterwards, as are any URL or body handles borrowed from its key.
void THTTPL1Cache_Delete(THTTPCacheLevel* level, THTTPCacheEntry* head)
{
    THTTPL1CacheEntry* entry = L1Of(head);
    // Must run before ReleaseKey, since the chain is found from the key's URL. Walking the links
    // themselves lets the head of the chain and a middle entry be removed the same way.
    for (THTTPL1CacheEntry** link = &level->fBuckets[Bucket(head->fKey.fURL)]; *link; link = &(*link)->fBucketNext) {
        if (*link == entry) {
            *link = entry->fBucketNext;
            break;
        }
    }
    // Uses the sizes recorded at write time, so exactly what was added is taken off again, even if
    // the shared core has changed since.
    const int32_t total = entry->fFixedSize + entry->fMetaSize + entry->fContentSize;
    level->fTotalSize -= total;
    level->fContentSize -= entry->fContentSize;
    if (entry->fSticky) {
        level->fStickyTotalSize -= total;
        level->fStickyContentSize -= entry->fContentSize;
    }
    ReleaseKey(&head->fKey);
    if (entry->fCore)
        TContentCoreSpec_Unref(entry->fCore);
    entry->fCore = nullptr;
    (entry->fPrev ? entry->fPrev->fNext : level->fFirst) = entry->fNext;
    (entry->fNext ? entry->fNext->fPrev : level->fLast) = entry->fPrev;
    --level->fCount;
    // The listener runs after the unlinking and sees a cleared key and a nil core, so it can
    // identify the entry only by its address.
    Notify(level, kHTTPCacheEvent_Deleted, head);
    tova_std_memory_free(entry);
}

// On success the caller gets its own reference to the core and the entry is gone. An entry without
// a core gives TOVA_E_NOTFOUND and stays in the level.
int32_t THTTPL1Cache_Read(THTTPCacheLevel* level, THTTPCacheEntry* head, TContentCoreSpec** out_core)
{
    Trace(level->fTrace, "[%s] \tL1Read", level->fName);
    THTTPL1CacheEntry* entry = L1Of(head);
    *out_core = nullptr;
    if (!entry->fCore)
        return TOVA_E_NOTFOUND;
    // Taken before the delete drops the level's own reference. With the level as sole holder the
    // count goes from 1 to 2 and back to 1, whereas deleting first would end the core's life here.
    TContentCoreSpec_Ref(entry->fCore);
    *out_core = entry->fCore;
    // The response moves out of the level into memory.
    THTTPL1Cache_Delete(level, head);
    return TOVA_E_OK;
}

// Adds the entry without looking for a duplicate or checking limits. StoreInLevel does both
// beforehand.
tova_bool THTTPL1Cache_Write(THTTPCacheLevel* level, const THTTPCacheKey* key, TContentCoreSpec* core)
{
    Trace(level->fTrace, "[%s] \tL1Write", level->fName);
    THTTPL1CacheEntry* entry = NewEntry<THTTPL1CacheEntry>(key);
    if (!entry)
        return tova_false;
    entry->fHead.fLevel = 1;
    // Changes the core itself, so anyone else sharing it loses the header too. It comes before the
    // size is measured so that the metadata size matches what is kept.
    if (!level->fKeepHeader && core->fHeader) {
        tova_std_vhandle_free(core->fHeader);
        core->fHeader = tova_vhandle_nil;
    }
    TContentCoreSpec_Ref(core);
    entry->fCore = core;
    // The sizes are stored in the entry because Delete and Stick later subtract or move these same
    // numbers.
    THTTPL1Cache_EntrySize(level, key, core, &entry->fFixedSize, &entry->fMetaSize, &entry->fContentSize);
    level->fTotalSize += entry->fFixedSize + entry->fMetaSize + entry->fContentSize;
    level->fContentSize += entry->fContentSize;
    // Appending at the tail keeps the list in storing order, which purging depends on. The entry
    // starts unstuck, so the sticky totals stay as they are.
    entry->fPrev = level->fLast;
    (level->fLast ? level->fLast->fNext : level->fFirst) = entry;
    level->fLast = entry;
    ++level->fCount;
    THTTPL1CacheEntry** bucket = &level->fBuckets[Bucket(key->fURL)];
    entry->fBucketNext = *bucket;
    *bucket = entry;
    Notify(level, kHTTPCacheEvent_Written, &entry->fHead);
    return tova_true;
}

// Moves an entry's size into or out of the sticky totals as its stick goes between 0 and 1. An
// entry of 64 fixed, 100 metadata and 500 content adds 664 to the sticky total and 500 to the
// sticky content when stuck, and takes the same off when released.
void THTTPL1Cache_Stick(THTTPCacheLevel* level, THTTPCacheEntry* head, int32_t delta)
{
    Trace(level->fTrace, "[%s] Stick %d", level->fName, delta);
    THTTPL1CacheEntry* entry = L1Of(head);
    const int32_t sticky = entry->fSticky + delta;
    TOVA_ASSERT(sticky == 0 || sticky == 1);
    // Where the assertion does not stop the program, an out-of-range stick leaves the entry and
    // totals unchanged.
    if (sticky != 0 && sticky != 1)
        return;
    const int32_t total = entry->fFixedSize + entry->fMetaSize + entry->fContentSize;
    if (sticky > entry->fSticky) {
        level->fStickyTotalSize += total;
        level->fStickyContentSize += entry->fContentSize;
    } else if (sticky < entry->fSticky) {
        level->fStickyTotalSize -= total;
        level->fStickyContentSize -= entry->fContentSize;
    }
    entry->fSticky = sticky;
    Notify(level, kHTTPCacheEvent_Stuck, head);
}

// Deletes nothing. It sets the expired flag on the core, which stays in the level and still takes
// up room. The flag is visible to every holder of that core.
void THTTPL1Cache_PurgeByExpires(THTTPCacheLevel* level)
{
    Trace(level->fTrace, "[%s] PurgeByExpires", level->fName);
    TTimeStamp now{};
    const bool known = tova_time_current(&now) != 0;
    for (THTTPL1CacheEntry* entry = level->fFirst; entry; entry = entry->fNext) {
        TContentCoreSpec* core = entry->fCore;
        if (Spared(entry) || !core || core->fExpireKind != TOVA_CONTENT_EXPIRE_TIME)
            continue;
        // Without a current time, each entry that got this far is marked expired. With one, a
        // difference of exactly 0 seconds does not count as expired.
        if (!known || tova_time_diff_secs(&core->fExpires, &now) < 0)
            core->fFlags |= TOVA_CORESPEC_FLAG_EXPIRED;
    }
}

// A negative limit means no limit. Returns 0 when the count is still too high but only stuck or
// held entries remain.
int32_t THTTPL1Cache_PurgeByEntries(THTTPCacheLevel* level)
{
    Trace(level->fTrace, "[%s] PurgeByEntries", level->fName);
    if (level->fMaxEntries < 0)
        return 1;
    while (level->fCount > level->fMaxEntries)
        if (!DeleteUnstickyLRU(level))
            return 0;
    return 1;
}

// The arguments are the sizes to shrink to, not the amounts to free. Total size is handled first,
// and those deletions may already bring the content size down far enough.
int32_t THTTPL1Cache_PurgeBySize(THTTPCacheLevel* level, int32_t total, int32_t content)
{
    while (level->fTotalSize > total)
        if (!DeleteUnstickyLRU(level))
            return 0;
    while (level->fContentSize > content)
        if (!DeleteUnstickyLRU(level))
            return 0;
    return 1;
}

// ---- Any level ----------------------------------------------------------------------------

void THTTPCacheLevel_Clear(THTTPCacheLevel* level, tova_bool all)
{
    Trace(level->fTrace, "[%s] Clear", level->fName);
    level->fClass->fClear(level, all);
}

// Unlike purging, this looks only at the stick, so the held flag does not protect an entry here.
tova_bool THTTPCacheLevel_DropOldest(THTTPCacheLevel* level)
{
    for (THTTPL1CacheEntry* entry = level->fFirst; entry; entry = entry->fNext) {
        if (!entry->fSticky) {
            level->fClass->fDelete(level, &entry->fHead);
            return tova_true;
        }
    }
    return tova_false;
}

// Offers a response to a level. The level takes its own copy of the key and its own reference to
// the core, so the caller keeps and must still release what it passed in.
tova_bool THTTPCacheLevel_StoreInLevel(THTTPCacheLevel* level, const THTTPCacheKey* key, TContentCoreSpec* core)
{
    if (!level)
        return tova_false;
    // Zero entries means the level is switched off, while a negative value means unlimited.
    if (level->fMaxEntries == 0) {
        TOVA_ASSERT(level->fCount == 0);
        return tova_false;
    }
    const THTTPCacheLevelClass* procs = level->fClass;
    procs->fPurgeByExpires(level);
    // Returns before the search for an older copy, so a response without a body or with an
    // undecided type leaves the stored one in place.
    if (!core->fBody || core->fMIMEType == TOVA_MIME_UNDECIDED)
        return tova_false;
    Trace(level->fTrace, "[%s] Write", level->fName);
    TraceURL(level->fTrace, "\tURL = %s", key->fURL);
    Trace(level->fTrace, "[%s] \ttry to delete same URL entry to overwrite", level->fName);
    if (THTTPCacheEntry* same = procs->fFind(level, key)) {
        // A stuck copy is about to be read by someone, so it is kept and the new response is
        // refused.
        if (L1Of(same)->fSticky)
            return tova_false;
        procs->fDelete(level, same);
    }
    // Checked after the old copy is deleted, so a response that may not be stored still displaces
    // the outdated one.
    if (core->fFlags & TOVA_CORESPEC_FLAG_NO_STORE)
        return tova_false;
    int32_t content = 0;
    const int32_t total = procs->fEntrySize(level, key, core, nullptr, nullptr, &content);
    // Stuck entries can't be purged, so only the rest of the limit is available. With a limit of
    // 1000 and 300 stuck, a response of 250 fits in the room of 700.
    const int32_t total_room = level->fMaxTotalSize - procs->fGetTotalSize(level, tova_false, tova_true);
    const int32_t content_room = level->fMaxContentSize - procs->fGetTotalSize(level, tova_true, tova_true);
    bool written = false;
    if (total > total_room || content > content_room) {
        Trace(level->fTrace, "[%s] \tNo space in cache, dispose it", level->fName);
    } else {
        Trace(level->fTrace, "[%s] \tpurge LRU entry to make enough space", level->fName);
        // Shrinks the level to the limit less the new size. For a limit of 1000 and a new entry of
        // 250 that is 750, and the room check ensures this target is never below the stuck total.
        procs->fPurgeBySize(level, level->fMaxTotalSize - total, level->fMaxContentSize - content);
        written = procs->fWrite(level, key, core) != 0;
    }
    // Runs after the write so the new entry is counted. As it sits at the tail, older purgeable
    // entries go first.
    procs->fPurgeByEntries(level);
    return written;
}

// ---- Aliases ------------------------------------------------------------------------------

namespace {

void AliasUnlink(THTTPCacheAliasTable* table, THTTPCacheAlias* alias)
{
    (alias->fPrev ? alias->fPrev->fNext : table->fFirst) = alias->fNext;
    (alias->fNext ? alias->fNext->fPrev : table->fLast) = alias->fPrev;
    // AliasToFront relies on the cleared fPrev, as it sets only fNext when it puts the alias at
    // the head.
    alias->fPrev = alias->fNext = nullptr;
}

// Keeps the list in order of last use, so the tail is the alias to drop when the table is full.
void AliasToFront(THTTPCacheAliasTable* table, THTTPCacheAlias* alias)
{
    if (table->fFirst == alias)
        return;
    AliasUnlink(table, alias);
    alias->fNext = table->fFirst;
    (table->fFirst ? table->fFirst->fPrev : table->fLast) = alias;
    table->fFirst = alias;
}

THTTPCacheAlias* AliasFind(THTTPCacheAliasTable* table, TURLString requested)
{
    for (THTTPCacheAlias* alias = table->fBuckets[Bucket(requested)]; alias; alias = alias->fBucketNext)
        if (alias->fRequested == requested)
            return alias;
    return nullptr;
}

// Frees the alias and both its URL references. The chain must be searched first, because it is
// found from fRequested.
void AliasRemove(THTTPCacheAliasTable* table, THTTPCacheAlias* alias)
{
    for (THTTPCacheAlias** link = &table->fBuckets[Bucket(alias->fRequested)]; *link; link = &(*link)->fBucketNext) {
        if (*link == alias) {
            *link = alias->fBucketNext;
            break;
        }
    }
    AliasUnlink(table, alias);
    TFixedString_Delete(alias->fTarget);
    TFixedString_Delete(alias->fRequested);
    --table->fCount;
    tova_std_memory_free(alias);
}

}  // namespace

// A hit also moves the alias to the front, so a lookup changes the table. The returned URL is
// borrowed and lasts only as long as the alias, so take a reference to keep it longer.
TURLString THTTPCacheAliasTable_Lookup(THTTPCacheAliasTable* table, TURLString url)
{
    THTTPCacheAlias* alias = url ? AliasFind(table, url) : nullptr;
    if (!alias)
        return tova_handle_nil;
    AliasToFront(table, alias);
    return alias->fTarget;
}

void THTTPCacheAliasTable_Clear(THTTPCacheAliasTable* table)
{
    while (table->fFirst)
        AliasRemove(table, table->fFirst);
}

// Each requested URL has at most one alias. The same target is merely refreshed, while a different
// one replaces the old alias. Returns null if the limit is zero or less, or if memory runs out,
// and by then the old alias is already gone.
THTTPCacheAlias* THTTPCacheStore_AddAlias(THTTPCacheStore* store, TURLString target, TURLString requested)
{
    THTTPCacheAliasTable* table = &store->fAliases;
    if (THTTPCacheAlias* old = AliasFind(table, requested)) {
        if (old->fTarget == target) {
            AliasToFront(table, old);
            return old;
        }
        AliasRemove(table, old);
    }
    if (table->fLimit <= 0)
        return nullptr;
    // Makes room before adding. With a limit of 3 and 3 aliases, the least recently used one goes,
    // leaving 2, and the new one brings the count back to 3.
    while (table->fCount >= table->fLimit && table->fLast)
        AliasRemove(table, table->fLast);
    THTTPCacheAlias* alias;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_HTTP_CACHE);
        alias = static_cast<THTTPCacheAlias*>(tova_std_memory_zeroalloc(int32_t(sizeof(THTTPCacheAlias))));
    }
    if (!alias)
        return nullptr;
    alias->fTarget = FixedString_NewFS(target);
    alias->fRequested = FixedString_NewFS(requested);
    alias->fNext = table->fFirst;
    (table->fFirst ? table->fFirst->fPrev : table->fLast) = alias;
    table->fFirst = alias;
    THTTPCacheAlias** bucket = &table->fBuckets[Bucket(requested)];
    alias->fBucketNext = *bucket;
    *bucket = alias;
    ++table->fCount;
    return alias;
}

void THTTPCacheStore_RemoveAlias(THTTPCacheStore* store, TURLString requested)
{
    if (THTTPCacheAlias* alias = AliasFind(&store->fAliases, requested))
        AliasRemove(&store->fAliases, alias);
}

// ---- Store --------------------------------------------------------------------------------

namespace {

THTTPMemoryCacheEntry* MemoryFind(THTTPCacheStore* store, const THTTPCacheKey* key)
{
    for (THTTPMemoryCacheEntry* entry = store->fMemory.fBuckets[Bucket(key->fURL)]; entry; entry = entry->fBucketNext)
        if (THTTPCacheKey_Equals(&entry->fHead.fKey, key))
            return entry;
    return nullptr;
}

// Does not check for an equal key. A new entry goes to the head of its chain, so MemoryFind meets
// the newest one first.
void MemoryAdd(THTTPCacheStore* store, THTTPMemoryCacheEntry* entry)
{
    THTTPMemoryCacheEntry** bucket = &store->fMemory.fBuckets[Bucket(entry->fHead.fKey.fURL)];
    entry->fBucketNext = *bucket;
    *bucket = entry;
    ++store->fMemory.fCount;
}

// Unlinks without freeing, so the entry's key and core stay usable for writing back.
void MemoryRemove(THTTPCacheStore* store, THTTPMemoryCacheEntry* entry)
{
    for (THTTPMemoryCacheEntry** link = &store->fMemory.fBuckets[Bucket(entry->fHead.fKey.fURL)]; *link;
         link = &(*link)->fBucketNext) {
        if (*link == entry) {
            *link = entry->fBucketNext;
            --store->fMemory.fCount;
            return;
        }
    }
}

THTTPMemoryCacheEntry* NewMemoryEntry(const THTTPCacheKey* key)
{
    THTTPMemoryCacheEntry* entry = NewEntry<THTTPMemoryCacheEntry>(key);
    if (!entry)
        return nullptr;
    // The first use belongs to whoever asked for the entry and is given back through
    // THTTPCacheStore_Use.
    entry->fUseCount = 1;
    return entry;
}

void FreeMemoryEntry(THTTPMemoryCacheEntry* entry)
{
    ReleaseKey(&entry->fHead.fKey);
    if (entry->fCore)
        TContentCoreSpec_Unref(entry->fCore);
    tova_std_memory_free(entry);
}

// The key with its URL replaced by the alias target when there is one.
THTTPCacheKey Resolved(THTTPCacheStore* store, const THTTPCacheKey* key, tova_bool resolve_alias)
{
    // Copies handles without taking references, so the result must not go to ReleaseKey and must
    // not outlive the caller's key or the alias. Only one step is followed: with A to B and B to
    // C, looking up A gives B.
    THTTPCacheKey resolved = *key;
    if (resolve_alias) {
        if (TURLString target = THTTPCacheAliasTable_Lookup(&store->fAliases, key->fURL))
            resolved.fURL = target;
    }
    return resolved;
}

bool StickIn(THTTPCacheLevel* level, const THTTPCacheKey* key, int32_t delta)
{
    if (!level)
        return false;
    THTTPCacheEntry* entry = level->fClass->fFind(level, key);
    if (!entry)
        return false;
    level->fClass->fStick(level, entry, delta);
    return true;
}

// Realizing takes the stick its caller put on; a copy nobody stuck stays as it is.
bool UnstickIn(THTTPCacheLevel* level, const THTTPCacheKey* key)
{
    if (!level)
        return false;
    THTTPCacheEntry* entry = level->fClass->fFind(level, key);
    if (!entry)
        return false;
    // An entry found unstuck still returns true, which stops Realize from going on to unstick a
    // copy in the second level.
    if (L1Of(entry)->fSticky > 0)
        level->fClass->fStick(level, entry, -1);
    return true;
}

}  // namespace

// Clears everything, so the second level, listener and trace procedure must be set afterwards. The
// limits are zero too, so level 1 refuses every response until SetLimitSize gives it some.
tova_bool THTTPCacheStore_Init(THTTPCacheStore* store)
{
    std::memset(store, 0, sizeof *store);
    THTTPL1Cache* l1 = &store->fL1Cache;
    l1->fClass = &kHTTPL1CacheClass;
    l1->fEntrySize = TOVA_HTTPCACHE_L1_FIXED_SIZE;
    l1->fKeepHeader = tova_true;
    l1->fName = "L1";
    store->fAliases.fLimit = TOVA_HTTPCACHE_ALIAS_LIMIT;
    if (!l1->fClass->fStart(l1))
        return tova_false;
    // Set only once the level has started, as a null fL1 means there is no level 1. It points into
    // the store itself, so the store must not be copied or moved.
    store->fL1 = l1;
    return tova_true;
}

void THTTPCacheStore_Finalize(THTTPCacheStore* store)
{
    if (store->fL1)
        store->fL1->fClass->fEnd(store->fL1);
    if (store->fL2)
        store->fL2->fClass->fEnd(store->fL2);
    TOVA_ASSERT(store->fMemory.fCount == 0);
    // Entries still in use would otherwise be lost with their references.
    for (THTTPMemoryCacheEntry*& bucket : store->fMemory.fBuckets) {
        while (THTTPMemoryCacheEntry* entry = bucket) {
            bucket = entry->fBucketNext;
            FreeMemoryEntry(entry);
        }
    }
    store->fMemory.fCount = 0;
    THTTPCacheAliasTable_Clear(&store->fAliases);
    store->fL1 = nullptr;
}

void THTTPCacheStore_SetTraceProc(THTTPCacheStore* store, THTTPCacheTraceProc trace)
{
    store->fTrace = trace;
    store->fL1Cache.fTrace = trace;
}

// Searches memory, then level 1, then level 2, so a response in use wins over a stored copy. The
// type behind the returned pointer depends on out_where, which is 0 when nothing is found. No use
// or stick is taken.
THTTPCacheEntry* THTTPCacheStore_Find(THTTPCacheStore* store, tova_bool resolve_alias, const THTTPCacheKey* key,
                                      int32_t* out_where)
{
    Trace(store->fTrace, "Find:");
    TraceURL(store->fTrace, "\tURL = %s", key->fURL);
    const THTTPCacheKey resolved = Resolved(store, key, resolve_alias);
    *out_where = 0;
    if (THTTPMemoryCacheEntry* entry = MemoryFind(store, &resolved)) {
        Trace(store->fTrace, "\tFound in memory");
        *out_where = TOVA_HTTPCACHE_IN_MEMORY;
        return &entry->fHead;
    }
    if (store->fL1) {
        if (THTTPCacheEntry* entry = store->fL1->fClass->fFind(store->fL1, &resolved)) {
            Trace(store->fTrace, "\tFound in L1 cache");
            *out_where = TOVA_HTTPCACHE_IN_L1;
            return entry;
        }
    }
    if (store->fL2) {
        if (THTTPCacheEntry* entry = store->fL2->fClass->fFind(store->fL2, &resolved)) {
            Trace(store->fTrace, "\tFound in L2 cache");
            *out_where = TOVA_HTTPCACHE_IN_L2;
            return entry;
        }
    }
    Trace(store->fTrace, "\tNot Found");
    return nullptr;
}

// Only memory and level 1 entries give up their core here. For other places the info is just
// initialised and the result is false.
tova_bool THTTPCacheStore_Info(THTTPCacheStore*, int32_t where, THTTPCacheEntry* entry, ContentCacheInfo* out_info)
{
    ContentCacheInfo_Init(out_info);
    const TContentCoreSpec* core = nullptr;
    if (where == TOVA_HTTPCACHE_IN_MEMORY)
        core = reinterpret_cast<THTTPMemoryCacheEntry*>(entry)->fCore;
    else if (where == TOVA_HTTPCACHE_IN_L1)
        core = L1Of(entry)->fCore;
    if (!core)
        return tova_false;
    return TContentCoreSpec_FillCacheInfo(core, out_info);
}

// Moves a response from a level into memory with a use count of 1 owned by the caller. On failure
// out_entry is null and no memory entry remains.
int32_t THTTPCacheStore_Realize(THTTPCacheStore* store, const THTTPCacheKey* key, THTTPMemoryCacheEntry** out_entry,
                                TContentSpec* spec, tova_bool resolve_alias)
{
    *out_entry = nullptr;
    const THTTPCacheKey resolved = Resolved(store, key, resolve_alias);
    Trace(store->fTrace, "Stick: %d", -1);
    // Done before the allocation, so even TOVA_E_NOMEM does not leave the caller's stick behind.
    if (!UnstickIn(store->fL1, &resolved))
        UnstickIn(store->fL2, &resolved);
    THTTPMemoryCacheEntry* entry = NewMemoryEntry(&resolved);
    if (!entry)
        return TOVA_E_NOMEM;
    int32_t result = TOVA_E_NOTFOUND;
    THTTPCacheLevel* const levels[2] = {store->fL1, store->fL2};
    // Level 2 is tried when level 1 has no entry or its read fails. If no read succeeds, the
    // result is that of the last one attempted, or TOVA_E_NOTFOUND if there was none.
    for (THTTPCacheLevel* level : levels) {
        if (!level)
            continue;
        Trace(store->fTrace, "[%s] Read", level->fName);
        if (THTTPCacheEntry* found = level->fClass->fFind(level, &resolved)) {
            result = level->fClass->fRead(level, found, &entry->fCore);
            if (result == TOVA_E_OK)
                break;
        }
    }
    if (result != TOVA_E_OK) {
        Trace(store->fTrace, "Realize: No Content in Cache");
        FreeMemoryEntry(entry);
        return result;
    }
    Trace(store->fTrace, "Realize: realize from cache into memory");
    MemoryAdd(store, entry);
    NotifyMemory(store, kHTTPCacheEvent_Written, entry);
    if (spec)
        THTTPCacheStore_AttachCoreSpec(store, entry, spec);
    *out_entry = entry;
    return TOVA_E_OK;
}

// Gives the caller one use of the response, or null. An entry already in memory has its count
// raised, and one in a level is realized with a count of 1.
THTTPMemoryCacheEntry* THTTPCacheStore_Acquire(THTTPCacheStore* store, const THTTPCacheKey* key)
{
    int32_t where = 0;
    THTTPCacheEntry* found = THTTPCacheStore_Find(store, tova_true, key, &where);
    if (!found)
        return nullptr;
    if (where == TOVA_HTTPCACHE_IN_MEMORY) {
        auto* entry = reinterpret_cast<THTTPMemoryCacheEntry*>(found);
        THTTPCacheStore_Use(store, entry, 1);
        return entry;
    }
    // Pairs with the stick Realize takes off, so an unstuck entry goes from 0 to 1 and back to 0.
    // Both calls get the original key and resolve the alias themselves, so they reach the same
    // entry.
    THTTPCacheStore_Stick(store, key, 1, tova_true);
    THTTPMemoryCacheEntry* entry = nullptr;
    (void)THTTPCacheStore_Realize(store, key, &entry, nullptr, tova_true);
    return entry;
}

// Puts a new response straight into memory, and the levels see it only on write back. The spec
// must have a core. The entry holds its own key copy and core reference, so the spec may go away
// first.
THTTPMemoryCacheEntry* THTTPCacheStore_Write(THTTPCacheStore* store, TContentSpec* spec)
{
    const THTTPCacheKey key{spec->fURL, spec->fMethod, spec->fBody};
    THTTPMemoryCacheEntry* entry = NewMemoryEntry(&key);
    if (!entry)
        return nullptr;
    TContentCoreSpec_Ref(spec->fCore);
    entry->fCore = spec->fCore;
    MemoryAdd(store, entry);
    NotifyMemory(store, kHTTPCacheEvent_Written, entry);
    Trace(store->fTrace, "Write: Put this Content in memory");
    if (entry->fCore->fFlags & TOVA_CORESPEC_FLAG_PARTIAL)
        Trace(store->fTrace, "Write: This content is partial and able to get via byte-range request");
    return entry;
}

// When the count reaches zero or below, the entry is offered to level 1 and freed, so the caller
// must not touch it after a return of 0.
int32_t THTTPCacheStore_Use(THTTPCacheStore* store, THTTPMemoryCacheEntry* entry, int32_t delta)
{
    entry->fUseCount += delta;
    Trace(store->fTrace, "Use: count = %d", entry->fUseCount);
    if (entry->fUseCount > 0) {
        NotifyMemory(store, kHTTPCacheEvent_Stuck, entry);
        return entry->fUseCount;
    }
    // Taken out of the table before the write back, so the response is no longer found in memory
    // once it is in the level.
    MemoryRemove(store, entry);
    Trace(store->fTrace, "Use: Write back to memory cache");
    // The result is not needed: if the level refuses, freeing the entry below drops this reference
    // to the response. The free must come last, as the level copies the key from this entry.
    THTTPCacheLevel_StoreInLevel(store->fL1, &entry->fHead.fKey, entry->fCore);
    NotifyMemory(store, kHTTPCacheEvent_Deleted, entry);
    FreeMemoryEntry(entry);
    return 0;
}

void THTTPCacheStore_AttachCoreSpec(THTTPCacheStore*, THTTPMemoryCacheEntry* entry, TContentSpec* spec)
{
    // The extra reference is for the spec, so the entry and the spec can let go of the core
    // independently.
    TContentCoreSpec_Ref(entry->fCore);
    TContentSpec_AttachCoreSpec(spec, entry->fCore);
}

tova_bool THTTPCacheStore_Stick(THTTPCacheStore* store, const THTTPCacheKey* key, int32_t delta, tova_bool resolve_alias)
{
    Trace(store->fTrace, "Stick: %d", delta);
    const THTTPCacheKey resolved = Resolved(store, key, resolve_alias);
    // Level 2 is touched only when level 1 has no such entry, so at most one copy is stuck.
    return StickIn(store->fL1, &resolved, delta) || StickIn(store->fL2, &resolved, delta);
}

// Takes the key as given, without following an alias. If the response is in memory, both that
// entry and level 1 are left alone, while level 2 is searched either way.
void THTTPCacheStore_Delete(THTTPCacheStore* store, const THTTPCacheKey* key)
{
    Trace(store->fTrace, "Delete:");
    TraceURL(store->fTrace, "\tURL = %s", key->fURL);
    if (!MemoryFind(store, key) && store->fL1) {
        THTTPCacheLevel* level = store->fL1;
        Trace(store->fTrace, "[%s] Delete", level->fName);
        if (THTTPCacheEntry* entry = level->fClass->fFind(level, key)) {
            Trace(store->fTrace, "\tdelete from L1 cache");
            level->fClass->fDelete(level, entry);
        }
    }
    if (THTTPCacheLevel* level = store->fL2) {
        Trace(store->fTrace, "[%s] Delete", level->fName);
        if (THTTPCacheEntry* entry = level->fClass->fFind(level, key)) {
            Trace(store->fTrace, "\tdelete from L2 cache");
            level->fClass->fDelete(level, entry);
        }
    }
}

// Copies to level 2 while the entry stays in memory with its use count unchanged. Without a second
// level StoreInLevel simply refuses.
void THTTPCacheStore_MakePersistent(THTTPCacheStore* store, THTTPMemoryCacheEntry* entry)
{
    Trace(store->fTrace, "MakePersistent: Write back to persistent cache");
    THTTPCacheLevel_StoreInLevel(store->fL2, &entry->fHead.fKey, entry->fCore);
}

namespace {

void SetLevelLimits(THTTPCacheLevel* level, int32_t* entries, int32_t* total, int32_t* content)
{
    Trace(level->fTrace, "[%s] SetLimitSize entries = %d , total size = %d, content size = %d", level->fName,
          *entries, *total, *content);
    bool set = false;
    int32_t* const values[3] = {entries, total, content};
    int32_t* const limits[3] = {&level->fMaxEntries, &level->fMaxTotalSize, &level->fMaxContentSize};
    for (int i = 0; i < 3; ++i) {
        // A negative value asks instead of sets, and the current limit is written back to the
        // caller. With limits of 50, 1000 and 800, passing -1, 2000 and -1 returns 50 and 800 and
        // changes only the total size.
        if (*values[i] < 0) {
            *values[i] = *limits[i];
        } else {
            *limits[i] = *values[i];
            set = true;
        }
    }
    if (!set)
        return;
    // The new limits are applied at once rather than at the next store. Stuck and held entries can
    // still keep the level above them.
    level->fClass->fPurgeByExpires(level);
    level->fClass->fPurgeByEntries(level);
    level->fClass->fPurgeBySize(level, level->fMaxTotalSize, level->fMaxContentSize);
}

}  // namespace

void THTTPCacheStore_SetLimitSize(THTTPCacheStore* store, int32_t* l1_entries, int32_t* l1_total, int32_t* l1_content,
                                  int32_t* l2_entries, int32_t* l2_total, int32_t* l2_content)
{
    Trace(store->fTrace,
          "SetLimitSize: L1Entries %d, L1TotalSize %d, L1ContentSize %d,L2Entries %d, L2TotalSize %d, L2ContentSize %d",
          *l1_entries, *l1_total, *l1_content, *l2_entries, *l2_total, *l2_content);
    // For an absent level the caller's values come back untouched, negative ones included.
    if (store->fL1)
        SetLevelLimits(store->fL1, l1_entries, l1_total, l1_content);
    if (store->fL2)
        SetLevelLimits(store->fL2, l2_entries, l2_total, l2_content);
}

// Drops every alias, not just those leading to level 1, as the table is shared by the whole store.
// Stuck entries stay, so a realize in progress still finds its response.
void THTTPCacheStore_ClearL1(THTTPCacheStore* store)
{
    THTTPCacheAliasTable_Clear(&store->fAliases);
    if (store->fL1)
        THTTPCacheLevel_Clear(store->fL1, tova_false);
}

void THTTPCacheStore_ClearL2(THTTPCacheStore* store)
{
    THTTPCacheAliasTable_Clear(&store->fAliases);
    if (store->fL2)
        THTTPCacheLevel_Clear(store->fL2, tova_false);
}

}  // namespace tova2::http
