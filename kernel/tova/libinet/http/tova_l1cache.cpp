// Memory level of the HTTP cache.
#include "tova/libinet/http/tova_l1cache.h"

#include <cstring>

#include "tova/libinet/content/tova_postdata.h"
#include "tova/libinet/http/tova_httpcache_level.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

// Keeps content core specs in memory as entries of the shared THTTPCacheBase list, to which this
// level adds size accounting and holds. Write marks expired entries, drops an unheld entry of the
// same key, works out the room needed and lets the base helper call back into Insert and the two
// purges. Read hands the spec to the caller and takes the entry out, so a copy leaves the level
// when it is used. Insert, Remove and Stick keep the four running totals in step with the linked
// entries, and those totals steer the purges.
int32_t TotalOf(const THTTPL1CacheEntry* e) { return e->fEntrySize + e->fOtherSize + e->fContentSize; }

int32_t SizeOfBlock(tova_vhandle h) { return h ? tova_std_vhandle_size(h) : 0; }

// A POST body counts for its data plus 12 bytes. With a 40-byte URL block, 20 bytes of POST data,
// a 200-byte header and no ETag or date, other is 40 + 32 + 200 = 272; with 1000 bytes of content
// the entry totals 44 + 272 + 1000 = 1316.
void Sizes(const THTTPCacheKey* key, const TContentCoreSpec* spec, int32_t* other, int32_t* content)
{
    *other = tova_std_handle_size(key->fURL) + (key->fPostData ? key->fPostData->fDataLength + 12 : 0) +
             SizeOfBlock(spec->fHeader) + SizeOfBlock(spec->fETag) + SizeOfBlock(spec->fLastModified);
    *content = SizeOfBlock(spec->fContent);
}

// Undoes Insert: the sizes stored in the entry at insertion are subtracted, not measured again, so
// the totals return to what they were even if the spec's blocks have changed since. The item is
// gone afterwards.
void Remove(THTTPL1Cache* l1, THTTPCacheItem* item)
{
    THTTPL1CacheEntry* e = THTTPL1Cache_Entry(item);
    THTTPCacheBase_Unlink(&l1->fBase, item);
    THTTPCacheBase_Log(&l1->fBase, &e->fBase.fKey, "[L1] Delete");
    l1->fTotalContentSize -= e->fContentSize;
    l1->fTotalSize -= TotalOf(e);
    TOVA_ASSERT_MSG(e->fSticky == 0, "THTTPL1CacheEntry_Sticky(entry) == 0");
    if (e->fSticky) {
        l1->fTotalStickedContentSize -= e->fContentSize;
        l1->fTotalStickedSize -= TotalOf(e);
    }
    TContentCoreSpec_Unref(e->fCoreSpec);
    THTTPCacheKey_Tidy(&e->fBase.fKey, tova_false);
    THTTPCacheBase_DeleteItem(&l1->fBase, item);
    THTTPCacheBase_Notify(&l1->fBase, 1, nullptr);
}

// The entry takes its own key copy and its own reference to the spec, so the caller keeps both of
// its own. The item is linked and counted only after the key copy succeeds; a failure before that
// leaves the totals untouched.
bool Insert(THTTPL1Cache* l1, const THTTPCacheKey* key, TContentCoreSpec* spec)
{
    THTTPCacheBase_Log(&l1->fBase, nullptr, "[%s] \tL1Write", l1->fBase.fName);
    THTTPCacheItem* item = THTTPCacheBase_NewItem(&l1->fBase, tova_true);
    if (!item)
        return false;
    THTTPL1CacheEntry* e = THTTPL1Cache_Entry(item);
    if (!THTTPCacheKey_Copy(&e->fBase.fKey, key)) {
        THTTPCacheBase_DeleteItem(&l1->fBase, item);
        return false;
    }
    e->fCoreSpec = TContentCoreSpec_AddRef(spec);
    e->fEntrySize = TOVA_L1CACHE_ENTRY_SIZE;
    Sizes(key, spec, &e->fOtherSize, &e->fContentSize);
    l1->fTotalContentSize += e->fContentSize;
    l1->fTotalSize += TotalOf(e);
    THTTPCacheBase_Link(&l1->fBase, item);
    THTTPCacheBase_Notify(&l1->fBase, 0, item);
    return true;
}

}  // namespace

tova_bool THTTPL1Cache_Initialize(THTTPL1Cache* l1, int32_t limit_entries, int32_t limit_total, int32_t limit_content)
{
    return THTTPCacheBase_InitializeLevel<THTTPL1CacheEntry>(l1, "L1", limit_entries, limit_total, limit_content)
               ? tova_true
               : tova_false;
}

void THTTPL1Cache_Finalize(THTTPL1Cache* l1) { THTTPCacheBase_Finalize(&l1->fBase); }

int32_t THTTPL1Cache_Start(THTTPL1Cache* l1)
{
    THTTPCacheBase_Log(&l1->fBase, nullptr, "[L1] Start");
    l1->fTotalSize = l1->fTotalContentSize = l1->fTotalStickedSize = l1->fTotalStickedContentSize = 0;
    return 1;
}

void THTTPL1Cache_End(THTTPL1Cache* l1)
{
    THTTPCacheBase_Log(&l1->fBase, nullptr, "[L1] End");
    THTTPL1Cache_Clear(l1, tova_true);
}

THTTPCacheItem* THTTPL1Cache_Find(THTTPL1Cache* l1, const THTTPCacheKey* key)
{
    THTTPCacheBase_Log(&l1->fBase, key, "[L1] Find");
    THTTPCacheItem* item = THTTPCacheBase_Find(&l1->fBase, key);
    THTTPCacheBase_Log(&l1->fBase, nullptr, item ? "[L1] \tFound" : "[L1] \tNot Found");
    return item;
}

// Gives tova_false when the level has no entry limit, the spec has no content, its type is -2, or
// a held entry has the same key. Expired entries are marked before these last checks, so even a
// refused write can mark them.
tova_bool THTTPL1Cache_Write(THTTPL1Cache* l1, const THTTPCacheKey* key, TContentCoreSpec* spec)
{
    if (l1->fBase.fLimitEntries == 0)
        return tova_false;
    THTTPL1Cache_PurgeByExpires(l1);
    if (!spec->fContent || spec->fContentType == -2)
        return tova_false;
    THTTPCacheBase_Log(&l1->fBase, key, "[L1] Write");
    THTTPCacheBase_Log(&l1->fBase, nullptr, "[L1] \ttry to delete same URL entry to overwrite");
    if (THTTPCacheItem* same = THTTPCacheBase_Find(&l1->fBase, key)) {
        if (THTTPL1Cache_Entry(same)->fSticky)
            return tova_false;  // a request holds the old copy
        Remove(l1, same);
    }
    int32_t other = 0, content = 0;
    Sizes(key, spec, &other, &content);
    // This must count the same parts as TotalOf, or the room made would differ from what Insert
    // then adds to the totals.
    const int32_t total = TOVA_L1CACHE_ENTRY_SIZE + other + content;
    return THTTPCacheBase_WriteInRoom(l1, key, spec, {total, content, l1->fTotalStickedSize, l1->fTotalStickedContentSize},
        Insert, THTTPL1Cache_PurgeBySize, THTTPL1Cache_PurgeByEntries);
}

// The caller owns the reference it receives. Any hold must be given back through Stick first,
// since Remove asserts that the entry is not held.
int32_t THTTPL1Cache_Read(THTTPL1Cache* l1, THTTPCacheItem* item, TContentCoreSpec** out_core_spec)
{
    THTTPL1CacheEntry* e = THTTPL1Cache_Entry(item);
    THTTPCacheBase_Log(&l1->fBase, &e->fBase.fKey, "[L1] Read");
    *out_core_spec = TContentCoreSpec_AddRef(e->fCoreSpec);
    // Comes after the new reference is taken: Remove drops the entry's own, which may be the last
    // one.
    Remove(l1, item);
    return TOVA_E_OK;
}

// When the step is refused the totals stay as they are and the unchanged count is returned.
// Otherwise delta carries the sign: a step of -1 on an entry of 1316 takes 1316 off the held
// total.
int32_t THTTPL1Cache_Stick(THTTPL1Cache* l1, THTTPCacheItem* item, int32_t delta)
{
    THTTPL1CacheEntry* e = THTTPL1Cache_Entry(item);
    if (!THTTPCacheEntry_StepHold(&e->fSticky, delta))
        return e->fSticky;
    l1->fTotalStickedContentSize += delta * e->fContentSize;
    l1->fTotalStickedSize += delta * TotalOf(e);
    return e->fSticky;
}

tova_bool THTTPL1Cache_Clear(THTTPL1Cache* l1, tova_bool all)
{
    THTTPCacheBase_Log(&l1->fBase, nullptr, "[L1] Clear");
    const bool removed = THTTPCacheBase_RemoveEach(&l1->fBase, THTTPL1Cache_Entry, all != 0, [l1](THTTPCacheItem* item) {
        if (THTTPL1Cache_Entry(item)->fSticky)
            THTTPL1Cache_Stick(l1, item, -1);
        Remove(l1, item);
    });
    return removed ? tova_true : tova_false;
}

THTTPCacheItem* THTTPL1Cache_GetUnstickyLRU(THTTPL1Cache* l1)
{
    return THTTPCacheBase_UnstickyLRU(&l1->fBase, THTTPL1Cache_Entry);
}

int32_t THTTPL1Cache_PurgeOne(THTTPL1Cache* l1)
{
    THTTPCacheItem* item = THTTPL1Cache_GetUnstickyLRU(l1);
    if (!item)
        return 0;
    Remove(l1, item);
    return 1;
}

// The total is brought down first, then the content, which may already fit by then. If no unheld
// entry is left while the total is still too large, the content target is not tried and the result
// is 0.
int32_t THTTPL1Cache_PurgeBySize(THTTPL1Cache* l1, int32_t total_target, int32_t content_target)
{
    auto purge_one = [l1] { return THTTPL1Cache_PurgeOne(l1) != 0; };
    if (!THTTPCacheBase_PurgeWhile([&] { return l1->fTotalSize > total_target; }, purge_one))
        return 0;
    return THTTPCacheBase_PurgeWhile([&] { return l1->fTotalContentSize > content_target; }, purge_one);
}

int32_t THTTPL1Cache_PurgeByEntries(THTTPL1Cache* l1)
{
    return THTTPCacheBase_PurgeByEntries(&l1->fBase, [l1] { return THTTPL1Cache_PurgeOne(l1) != 0; });
}

int32_t THTTPL1Cache_PurgeByExpires(THTTPL1Cache* l1)
{
    return THTTPCacheBase_MarkExpired(
        &l1->fBase, THTTPL1Cache_Entry, [](THTTPL1CacheEntry* e) -> TContentCoreSpec& { return *e->fCoreSpec; },
        // Kept, but marked: the channel revalidates such a copy before use.
        [](TContentCoreSpec& core) { core.fFlag |= 0x80; });
}

int32_t THTTPL1Cache_GetTotalSize(THTTPL1Cache* l1, tova_bool content, tova_bool sticked)
{
    if (content)
        return sticked ? l1->fTotalStickedContentSize : l1->fTotalContentSize;
    return sticked ? l1->fTotalStickedSize : l1->fTotalSize;
}

void THTTPL1Cache_GetInfo(THTTPL1Cache*, THTTPCacheItem* item, TContentCoreSpecInfo* out_info)
{
    TContentCoreSpec_GetInfo(THTTPL1Cache_Entry(item)->fCoreSpec, out_info);
}
