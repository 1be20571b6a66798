// The HTTP cache: levels, in-use table and aliases.
#include "tova/libinet/http/tova_httpcache.h"

#include <cstddef>
#include <cstring>

#include "tova/libinet/content/tova_contentload.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

// Looks contents up by key in the in-use table, then the memory level, then the file level, and
// moves them between these places. Write puts a new content in the in-use table with one user, and
// Realize brings one there from a level. Use counts the users, and when the count reaches 0 it
// offers the content to the memory level and frees the item. A copy in a level is held with Stick
// +1 until Realize gives that hold back with -1; Acquire does both. Initialize clears the whole
// structure, so it must run before SetProcs, and the users must have let go before Finalize.
void FreeAlias(THTTPCacheAliasEntry* a)
{
    TFixedString_Delete(a->fCachedURL);
    TFixedString_Delete(a->fRequestedURL);
    tova_std_memory_free(a);
}

// Frees the entries from the head on and leaves fLimit as it was, so the table can be filled again
// at once. A key that ApplyAlias has rewritten carries an entry's own URL handle, so such a key
// must not be used after this.
void ClearAliases(THTTPCache* cache)
{
    while (cache->fAliases.fHead) {
        THTTPCacheAliasEntry* next = cache->fAliases.fHead->fNext;
        FreeAlias(cache->fAliases.fHead);
        cache->fAliases.fHead = next;
    }
    cache->fAliases.fCount = 0;
}

// The alias of the requested URL, moved to the head; nil when none.
THTTPCacheAliasEntry* FindAlias(THTTPCache* cache, TFixedString requested)
{
    // Walking the address of each link lets the head and the later entries be unhooked the same
    // way. Moving a hit to the head keeps the list in order of use, which AddAlias relies on when
    // it drops the last entry.
    for (THTTPCacheAliasEntry** link = &cache->fAliases.fHead; *link; link = &(*link)->fNext) {
        THTTPCacheAliasEntry* a = *link;
        if (a->fRequestedURL != requested)
            continue;
        *link = a->fNext;
        a->fNext = cache->fAliases.fHead;
        cache->fAliases.fHead = a;
        return a;
    }
    return nullptr;
}

void RemoveAlias(THTTPCache* cache, THTTPCacheAliasEntry* alias)
{
    for (THTTPCacheAliasEntry** link = &cache->fAliases.fHead; *link; link = &(*link)->fNext)
        if (*link == alias) {
            *link = alias->fNext;
            FreeAlias(alias);
            --cache->fAliases.fCount;
            return;
        }
}

// With use_alias, a requested URL that has an alias is looked up as its cached URL.
void ApplyAlias(THTTPCache* cache, tova_bool use_alias, THTTPCacheKey* key)
{
    if (!use_alias)
        return;
    // The caller's key is changed in place and gets the entry's own handle, with no new reference.
    // It stays good only as long as the alias entry holds it.
    if (THTTPCacheAliasEntry* a = FindAlias(cache, key->fURL))
        key->fURL = a->fCachedURL;
}

// Walks the list instead of calling THTTPCacheBase_Find, because in-use items are not put in the
// hash buckets. New items go in at the head, so the first match is the newest one.
THTTPCacheItem* FindInUse(THTTPCache* cache, const THTTPCacheKey* key)
{
    for (THTTPCacheItem* item = cache->fBag.fHead; item; item = item->fNext)
        if (THTTPCacheKey_Equal(&THTTPCacheItem_Entry(item)->fKey, key))
            return item;
    return nullptr;
}

void Log(const THTTPCache* cache, const THTTPCacheKey* key, const char* line)
{
    if (!cache->fLogProc)
        return;
    // The text goes through "%s", so a percent sign in it is not read as a format.
    cache->fLogProc("%s", line);
    if (key && key->fURL) {
        TovaLocked<const char, tova_handle> url(key->fURL);
        cache->fLogProc("\tURL = %s", url.get() + TOVA_FIXEDSTRING_TEXT);
    }
}

// A nil pointer leaves the limit alone. With a limit of 500, a given 300 makes it 300 and sets
// changed; a given -1 keeps 500 and writes 500 back to the caller. Giving 500 again also counts as
// a change.
void SetLimit(int32_t* limit, int32_t* given, bool* changed)
{
    if (!given)
        return;
    if (*given >= 0) {
        *limit = *given;
        *changed = true;
    } else {
        *given = *limit;
    }
}

// A level's limits as SetLimit takes them, and the level purged down to them
// when one changed; whether one did.
template <class Level>
bool SetLevelLimits(Level* level, int32_t* entries, int32_t* total, int32_t* content,
                    int32_t (*purge_by_expires)(Level*), int32_t (*purge_by_entries)(Level*),
                    int32_t (*purge_by_size)(Level*, int32_t, int32_t))
{
    bool changed = false;
    SetLimit(&level->fBase.fLimitEntries, entries, &changed);
    SetLimit(&level->fBase.fLimitTotalSize, total, &changed);
    SetLimit(&level->fBase.fLimitContentSize, content, &changed);
    // The three limits are stored before any purge runs, so the purges work with the new values.
    // One changed limit is enough to run all three.
    if (changed) {
        purge_by_expires(level);
        purge_by_entries(level);
        purge_by_size(level, level->fBase.fLimitTotalSize, level->fBase.fLimitContentSize);
    }
    return changed;
}

}  // namespace

tova_bool THTTPCache_Initialize(THTTPCache* cache)
{
    memset(cache, 0, sizeof(*cache));
    // Both levels start with limits of 0; the real ones come later through
    // THTTPCache_SetLimitSize.
    if (!THTTPL1Cache_Initialize(&cache->fL1, 0, 0, 0))
        return tova_false;
    if (!THTTPL2Cache_Initialize(&cache->fL2, 0, 0, 0)) {
        THTTPL1Cache_Finalize(&cache->fL1);
        return tova_false;
    }
    // The entry size covers THTTPCacheMemEntry, so each item has room for the use count and the
    // content reference behind the common key.
    THTTPCacheBase_Initialize(&cache->fBag, int32_t(sizeof(THTTPCacheMemEntry)), -1, -1, -1);
    cache->fAliases.fLimit = TOVA_HTTP_CACHE_ALIAS_LIMIT;
    THTTPL1Cache_Start(&cache->fL1);
    // By now both levels are initialized, so a failed start undoes both, whereas the failure above
    // has only the memory level to undo.
    if (!THTTPL2Cache_Start(&cache->fL2)) {
        THTTPL2Cache_Finalize(&cache->fL2);
        THTTPL1Cache_Finalize(&cache->fL1);
        return tova_false;
    }
    return tova_true;
}

namespace {

// The in-use table tells its changes as a level does; the front's procedure
// hears them with the cache that holds the table.
void NotifyFront(THTTPCacheBase* bag, int32_t event, THTTPCacheItem* item)
{
    // Steps back from the embedded table to the structure around it. This holds only for the fBag
    // of a THTTPCache, so the procedure must not be installed on any other level.
    auto* cache = reinterpret_cast<THTTPCache*>(reinterpret_cast<char*>(bag) - offsetof(THTTPCache, fBag));
    if (cache->fNotifyProc)
        cache->fNotifyProc(cache, event, item);
}

}  // namespace

// Items already in use are not announced to the new procedure, unlike in THTTPCacheBase_SetProcs,
// which reports the present ones as added.
void THTTPCache_SetProcs(THTTPCache* cache, THTTPCacheLogProc log_proc, THTTPCacheFrontNotifyProc notify_proc)
{
    cache->fLogProc = log_proc;
    cache->fNotifyProc = notify_proc;
    cache->fBag.fNotifyProc = notify_proc ? NotifyFront : nullptr;
}

void THTTPCache_Finalize(THTTPCache* cache)
{
    THTTPL1Cache_End(&cache->fL1);
    THTTPL2Cache_End(&cache->fL2);
    THTTPL1Cache_Finalize(&cache->fL1);
    THTTPL2Cache_Finalize(&cache->fL2);
    // Every in-use item must have been given back through THTTPCache_Use before this call. The
    // last release writes to the memory level, so it has to happen while that level still stands.
    TOVA_ASSERT_MSG(cache->fBag.fCount == 0, "iself->fBag.fItems == 0");
    THTTPCacheBase_Finalize(&cache->fBag);
    ClearAliases(cache);
}

void THTTPCache_SetLimitSize(THTTPCache* cache, int32_t* l1_entries, int32_t* l1_total, int32_t* l1_content,
                             int32_t* l2_entries, int32_t* l2_total, int32_t* l2_content)
{
    SetLevelLimits(&cache->fL1, l1_entries, l1_total, l1_content, THTTPL1Cache_PurgeByExpires,
                   THTTPL1Cache_PurgeByEntries, THTTPL1Cache_PurgeBySize);
    // The file level is synced only when one of its limits was given and not negative; asking for
    // the current limits with -1 causes no sync.
    if (SetLevelLimits(&cache->fL2, l2_entries, l2_total, l2_content, THTTPL2Cache_PurgeByExpires,
                       THTTPL2Cache_PurgeByEntries, THTTPL2Cache_PurgeBySize))
        THTTPL2Cache_Sync(&cache->fL2);
}

// Tries the places in order and stops at the first hit. The key may come back with the cached URL
// in place of the requested one. Finding adds no user and no hold, so the item is not reserved for
// the caller. On a miss out_type is not written.
THTTPCacheItem* THTTPCache_Find(THTTPCache* cache, tova_bool use_alias, THTTPCacheKey* key, int32_t* out_type)
{
    Log(cache, key, "Find:");
    ApplyAlias(cache, use_alias, key);
    THTTPCacheItem* item = FindInUse(cache, key);
    int32_t type = TOVA_HTTP_CACHE_TYPE_MEMORY;
    const char* line = "\tFound in memory";
    if (!item) {
        item = THTTPL1Cache_Find(&cache->fL1, key);
        type = TOVA_HTTP_CACHE_TYPE_L1;
        line = "\tFound in L1 cache";
    }
    if (!item) {
        item = THTTPL2Cache_Find(&cache->fL2, key);
        type = TOVA_HTTP_CACHE_TYPE_L2;
        line = "\tFound in L2 cache";
    }
    // The text was picked along the way, so after a miss everywhere it still names the file level;
    // the item decides whether it is used.
    Log(cache, nullptr, item ? line : "\tNot Found");
    if (item && out_type)
        *out_type = type;
    return item;
}

// The type must be the one THTTPCache_Find gave with this item, since it decides how the entry
// behind the item is read. With another value out_info is not written.
void THTTPCache_GetInfo(THTTPCache* cache, int32_t type, THTTPCacheItem* item, TContentCoreSpecInfo* out_info)
{
    if (type == TOVA_HTTP_CACHE_TYPE_MEMORY)
        TContentCoreSpec_GetInfo(THTTPCache_MemEntry(item)->fCoreSpec, out_info);
    else if (type == TOVA_HTTP_CACHE_TYPE_L1)
        THTTPL1Cache_GetInfo(&cache->fL1, item, out_info);
    else if (type == TOVA_HTTP_CACHE_TYPE_L2)
        THTTPL2Cache_GetInfo(&cache->fL2, item, out_info);
}

// Adjusts the hold on the copy in a level, with the memory level tried first. The in-use table is
// not looked at, so a key that is only in use gives false.
tova_bool THTTPCache_Stick(THTTPCache* cache, THTTPCacheKey* key, int32_t delta, tova_bool use_alias)
{
    Log(cache, key, "Stick:");
    ApplyAlias(cache, use_alias, key);
    if (THTTPCacheItem* item = THTTPCacheBase_Find(&cache->fL1.fBase, key)) {
        THTTPL1Cache_Stick(&cache->fL1, item, delta);
        THTTPCacheBase_Notify(&cache->fL1.fBase, 2, item);
        return tova_true;
    }
    THTTPCacheItem* item = THTTPCacheBase_Find(&cache->fL2.fBase, key);
    if (!item)
        return tova_false;
    THTTPL2CacheEntry* e = THTTPL2Cache_Entry(item);
    bool exists = false;
    // Opening the file is the test that the content is still there; the handle is closed at once
    // and nothing is read.
    if (e->fFileName) {
        TovaLocked<const char, TString> name(e->fFileName);
        const tova_file f = tovaFileOpenPeer(name.get(), 1);
        exists = f != tova_file_nil;
        if (exists)
            tovaFileClosePeer(f);
    }
    if (exists) {
        THTTPL2Cache_Stick(&cache->fL2, item, delta, nullptr);
        return tova_true;
    }
    // The content file is gone: the entry goes too.
    if (delta == -1 && e->fSticky)
        THTTPL2Cache_Stick(&cache->fL2, item, -1, nullptr);
    // The entry is looked up afresh after the hold was given back, not reached through the old
    // pointer. It is deleted only when fSticky is 0, so an entry that others still hold stays.
    if ((item = THTTPCacheBase_Find(&cache->fL2.fBase, key)) && THTTPL2Cache_Entry(item)->fSticky == 0)
        THTTPL2Cache_Delete(&cache->fL2, item);
    return tova_false;
}

// Turns a held copy into an in-use item with one user. The caller must have taken a hold with
// Stick +1, because the first step gives one back. The new item is the caller's to release with
// Use -1.
int32_t THTTPCache_Realize(THTTPCache* cache, THTTPCacheKey* key, THTTPCacheItem** out_item, TContentSpec* spec,
                           tova_bool use_alias)
{
    *out_item = nullptr;
    // Kept before the alias is applied, which overwrites the key; comparing the two later tells
    // whether the spec needs the cached URL.
    const TFixedString asked = key->fURL;
    ApplyAlias(cache, use_alias, key);
    const bool aliased = key->fURL != asked;
    // The alias has been applied already. Applying it again could follow a second one: with A to B
    // and B to C, a request for A must end at B.
    if (!THTTPCache_Stick(cache, key, -1, tova_false))
        return TOVA_E_NOTFOUND;
    TovaMemoryFromScope from(TOVA_MEMFROM_HTTP_CACHE);
    // Reading the memory level takes the copy out of it: the in-use item is
    // made first, so that without memory the copy stays where it was.
    THTTPCacheItem* item = THTTPCacheBase_NewItem(&cache->fBag, tova_true);
    // A failed copy leaves its target empty, so only the item itself has to be deleted.
    if (item && !THTTPCacheKey_Copy(&THTTPCacheItem_Entry(item)->fKey, key)) {
        THTTPCacheBase_DeleteItem(&cache->fBag, item);
        item = nullptr;
    }
    TContentCoreSpec* core = nullptr;
    // Without an item neither level is searched and this stays "no memory". With one, "not found"
    // stands unless a read replaces it.
    int32_t result = item ? int32_t(TOVA_E_NOTFOUND) : int32_t(TOVA_E_NOMEM);
    THTTPCacheItem* l1 = item ? THTTPCacheBase_Find(&cache->fL1.fBase, key) : nullptr;
    THTTPCacheItem* l2 = item && !l1 ? THTTPCacheBase_Find(&cache->fL2.fBase, key) : nullptr;
    if (l1) {
        result = THTTPL1Cache_Read(&cache->fL1, l1, &core);
    } else if (l2) {
        // After a lack of memory the entry is kept, so that a later call can try the file again.
        result = THTTPL2Cache_Read(&cache->fL2, l2, &core);
        // A content file that is gone or cut short never reads back: the
        // entry goes with it, or every later load would meet it again.
        if (result != TOVA_E_OK && result != TOVA_E_NOMEM)
            THTTPL2Cache_Delete(&cache->fL2, l2);
    }
    if (result != TOVA_E_OK) {
        Log(cache, key, "Realize: No Content in Cache");
        if (core)
            TContentCoreSpec_Unref(core);
        // The item was never announced, so it is taken back without a "removed" event. Its key is
        // released first, because deleting an item does not do that.
        if (item) {
            THTTPCacheKey_Tidy(&THTTPCacheItem_Entry(item)->fKey, tova_false);
            THTTPCacheBase_DeleteItem(&cache->fBag, item);
        }
        return result;
    }
    Log(cache, key, "Realize: realize from cache into memory");
    THTTPCacheMemEntry* e = THTTPCache_MemEntry(item);
    e->fUseCount = 1;
    e->fCoreSpec = core;
    // Announced only now that key, count and content are set, so the listener meets a complete
    // entry.
    THTTPCacheBase_Notify(&cache->fBag, 0, item);
    *out_item = item;
    if (spec) {
        if (aliased)
            TContentSpec_ReplaceURL(spec, FixedString_NewFS(key->fURL));
        // The entry keeps the reference that the read handed over; the spec gets one of its own.
        TContentSpec_SetCoreSpec(spec, TContentCoreSpec_AddRef(core));
    }
    return TOVA_E_OK;
}

// Returns an item on which the caller has one use, to be given back with Use -1. An item in use
// just gains a user. For a copy in a level, the +1 hold taken here is the one Realize gives back,
// so no hold is left over.
THTTPCacheItem* THTTPCache_Acquire(THTTPCache* cache, THTTPCacheKey* key)
{
    int32_t type = 0;
    THTTPCacheItem* item = THTTPCache_Find(cache, tova_true, key, &type);
    if (!item)
        return nullptr;
    if (type == TOVA_HTTP_CACHE_TYPE_MEMORY) {
        THTTPCache_Use(cache, item, +1);
        return item;
    }
    if (!THTTPCache_Stick(cache, key, +1, tova_true))
        return nullptr;
    THTTPCacheItem* used = nullptr;
    return THTTPCache_Realize(cache, key, &used, nullptr, tova_true) == TOVA_E_OK ? used : nullptr;
}

// The spec gets its own reference to the content and the use count stays as it is, so the spec can
// outlast the item.
void THTTPCache_ShareContent(THTTPCache*, THTTPCacheItem* item, TContentSpec* spec, tova_bool change_url)
{
    THTTPCacheMemEntry* e = THTTPCache_MemEntry(item);
    TOVA_ASSERT_MSG(e->fCoreSpec != nullptr, "entry->fCoreSpec != tova_nil");
    TContentSpec_SetCoreSpec(spec, TContentCoreSpec_AddRef(e->fCoreSpec));
    if (change_url && e->fBase.fKey.fURL != spec->fURL)
        TContentSpec_ReplaceURL(spec, FixedString_NewFS(e->fBase.fKey.fURL));
}

// Does not look for an item with the same key, so two loads of one URL give two items, each with
// its own count. Nothing reaches a level yet; that happens on the last release or through
// MakePersistent.
THTTPCacheItem* THTTPCache_Write(THTTPCache* cache, TContentSpec* spec)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_HTTP_CACHE);
    THTTPCacheItem* item = THTTPCacheBase_NewItem(&cache->fBag, tova_true);
    if (!item)
        return nullptr;
    THTTPCacheMemEntry* e = THTTPCache_MemEntry(item);
    // This key only borrows the spec's handles; the copy below takes references of its own.
    const THTTPCacheKey key{spec->fURL, spec->fMethod, spec->fPostData, spec->fRequestID};
    // When the spec has no content the copy is not tried, so the item's key is still empty and
    // there is nothing to release.
    if (!spec->fCoreSpec || !THTTPCacheKey_Copy(&e->fBase.fKey, &key)) {
        THTTPCacheBase_DeleteItem(&cache->fBag, item);
        return nullptr;
    }
    e->fUseCount = 1;
    e->fCoreSpec = TContentCoreSpec_AddRef(spec->fCoreSpec);
    THTTPCacheBase_Notify(&cache->fBag, 0, item);
    Log(cache, nullptr, "Write: Put this Content in memory");
    if (e->fCoreSpec->fFlag & TOVA_CORESPEC_FLAG_PARTIAL)
        Log(cache, nullptr, "Write: This content is partial and able to get via byte-range request");
    return item;
}

// Returns the new count. From 2, a delta of -1 gives 1 and a "changed" event; another -1 gives 0
// and the item is freed, so after a result of 0 the pointer must not be used.
int32_t THTTPCache_Use(THTTPCache* cache, THTTPCacheItem* item, int32_t delta)
{
    THTTPCacheMemEntry* e = THTTPCache_MemEntry(item);
    const int32_t count = e->fUseCount + delta;
    TOVA_ASSERT_MSG(0 <= count, "0 <= result");
    e->fUseCount = count < 0 ? 0 : count;
    if (e->fUseCount > 0) {
        THTTPCacheBase_Notify(&cache->fBag, 2, item);
        return e->fUseCount;
    }
    // The last user let go: the content goes back to the memory level, which may refuse it.
    Log(cache, nullptr, "Use: Write back to memory cache");
    // The memory level is given the entry's key and content, so this must come before both are
    // released below.
    THTTPL1Cache_Write(&cache->fL1, &e->fBase.fKey, e->fCoreSpec);
    TContentCoreSpec_Unref(e->fCoreSpec);
    THTTPCacheKey_Tidy(&e->fBase.fKey, tova_false);
    THTTPCacheBase_DeleteItem(&cache->fBag, item);
    // The item is freed by now, so the event carries nil and cannot tell the listener which one
    // went.
    THTTPCacheBase_Notify(&cache->fBag, 1, nullptr);
    return 0;
}

// The item stays in use with the same count; its content goes to the file level under the entry's
// key.
tova_bool THTTPCache_MakePersistent(THTTPCache* cache, THTTPCacheItem* item)
{
    Log(cache, nullptr, "MakePersistent: Write back to persistent cache");
    THTTPCacheMemEntry* e = THTTPCache_MemEntry(item);
    return THTTPL2Cache_Write(&cache->fL2, &e->fBase.fKey, e->fCoreSpec);
}

void THTTPCache_UpdateL2(THTTPCache* cache, THTTPCacheItem* item)
{
    THTTPCacheMemEntry* e = THTTPCache_MemEntry(item);
    THTTPL2Cache_Update(&cache->fL2, &e->fBase.fKey, e->fCoreSpec);
}

tova_bool THTTPCache_SyncL2CacheInfo(THTTPCache* cache)
{
    const tova_bool written = THTTPL2Cache_Sync(&cache->fL2);
    if (written)
        Log(cache, nullptr, "SyncL2CacheInfo: sync l2 cache info");
    return written;
}

// Takes the key as given, without aliases. An item in use is left to its users, and its last
// release offers the content to the memory level again. The file level loses its entry in either
// case.
void THTTPCache_Delete(THTTPCache* cache, THTTPCacheKey* key)
{
    Log(cache, key, "Delete:");
    if (!FindInUse(cache, key)) {
        if (THTTPCacheItem* item = THTTPCacheBase_Find(&cache->fL1.fBase, key)) {
            TContentCoreSpec* core = nullptr;
            // Reading from the memory level takes the copy out, so reading and dropping the
            // reference is the removal.
            THTTPL1Cache_Read(&cache->fL1, item, &core);
            TContentCoreSpec_Unref(core);
            Log(cache, nullptr, "\tdelete from L1 cache");
        }
    }
    if (THTTPCacheItem* item = THTTPCacheBase_Find(&cache->fL2.fBase, key)) {
        THTTPL2Cache_Delete(&cache->fL2, item);
        Log(cache, nullptr, "\tdelete from L2 cache");
    }
}

void THTTPCache_AddAlias(THTTPCache* cache, TFixedString cached_url, TFixedString requested_url)
{
    // A requested URL has at most one alias. If the same pair is there already, the search has
    // moved it to the head and nothing else is needed.
    if (THTTPCacheAliasEntry* a = FindAlias(cache, requested_url)) {
        if (a->fCachedURL == cached_url)
            return;
        RemoveAlias(cache, a);
    }
    // With the limit of 200, the 201st alias first pushes out the last entry, the one unused for
    // longest. The test for a count above 0 ends the loop on an empty table even if the limit were
    // 0.
    while (cache->fAliases.fCount > 0 && cache->fAliases.fCount >= cache->fAliases.fLimit) {
        THTTPCacheAliasEntry* last = cache->fAliases.fHead;
        while (last->fNext)
            last = last->fNext;
        RemoveAlias(cache, last);
    }
    TovaMemoryFromScope from(TOVA_MEMFROM_HTTP_CACHE);
    auto* a = static_cast<THTTPCacheAliasEntry*>(tova_std_memory_zeroalloc(int32_t(sizeof(THTTPCacheAliasEntry))));
    // Without memory the alias is not recorded, and one that pointed elsewhere is already gone.
    if (!a)
        return;
    a->fCachedURL = FixedString_NewFS(cached_url);
    a->fRequestedURL = FixedString_NewFS(requested_url);
    a->fNext = cache->fAliases.fHead;
    cache->fAliases.fHead = a;
    ++cache->fAliases.fCount;
}

// The search puts the entry at the head, so RemoveAlias meets it at the first link.
void THTTPCache_DeleteAlias(THTTPCache* cache, TFixedString requested_url)
{
    if (THTTPCacheAliasEntry* a = FindAlias(cache, requested_url))
        RemoveAlias(cache, a);
}

// All aliases go, even though only one level is cleared; the in-use table is not touched.
tova_bool THTTPCache_ClearL1(THTTPCache* cache, tova_bool all)
{
    ClearAliases(cache);
    return THTTPL1Cache_Clear(&cache->fL1, all);
}

tova_bool THTTPCache_ClearL2(THTTPCache* cache, tova_bool all)
{
    ClearAliases(cache);
    return THTTPL2Cache_Clear(&cache->fL2, all);
}

tova_bool THTTPCache_Clear(THTTPCache* cache, tova_bool memory_only)
{
    ClearAliases(cache);
    Log(cache, nullptr, "Clear: Clear L1, L2 cache");
    const bool l1 = THTTPL1Cache_Clear(&cache->fL1, tova_false) != 0;
    // The memory level is cleared in a statement of its own, so its result cannot keep the file
    // level from being cleared; only memory_only does.
    const bool l2 = !memory_only && THTTPL2Cache_Clear(&cache->fL2, tova_false) != 0;
    return l1 || l2 ? tova_true : tova_false;
}

// Reads the clock of the memory level. A time whose day and msec are both 0 counts as no time and
// gives false, though out_time has been written.
tova_bool THTTPCache_GetTime(THTTPCache* cache, TTime* out_time)
{
    if (!THTTPCacheBase_Now(&cache->fL1.fBase, out_time))
        return tova_false;
    return out_time->day != 0 || out_time->msec != 0 ? tova_true : tova_false;
}

void THTTPCache_Trim(THTTPCache* cache)
{
    // Purges one item at a time until the level reports that it has no more to give.
    while (THTTPL1Cache_PurgeOne(&cache->fL1)) {
    }
    for (THTTPCacheItem* item = cache->fL2.fBase.fHead; item; item = item->fNext) {
        // Clears this one flag and keeps the others. The entries are changed in place, so the
        // index is marked dirty below before it is synced.
        THTTPL2Cache_Entry(item)->fInfo.fCore.fFlag &= ~uint32_t(TOVA_L2CACHE_FLAG_VALIDATED);
        THTTPCacheBase_Notify(&cache->fL2.fBase, 2, item);
    }
    cache->fL2.fDirty = 1;
    THTTPL2Cache_Sync(&cache->fL2);
}
