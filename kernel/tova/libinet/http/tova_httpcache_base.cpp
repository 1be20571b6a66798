// The common part of the HTTP cache levels: keys, the recency list and the key hash.
#include "tova/libinet/http/tova_httpcache_base.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "tova/libinet/content/tova_postdata.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

// Gives the cache levels their shared parts: keys that own their references, a doubly linked list
// in order of recency and hash buckets chained through the items. An item is made in two steps:
// NewItem puts it in the list with an empty key, and Link adds it to a bucket once the key is
// filled. Removal runs the other way: Unlink while the key still has its URL, then Tidy on the
// key, then DeleteItem. A table may leave out the buckets, but then Find does not see its items.
constexpr int32_t kMethodPost = 3;

// Uses the hash stored in the string's header. The unsigned type keeps the remainder from being
// negative. Only the URL counts, so keys that differ in method or post data share a bucket and are
// told apart by THTTPCacheKey_Equal.
int32_t BucketOf(TFixedString url)
{
    const uint32_t hash = uint32_t(tova_std_handle_peek_int(url, int32_t(offsetof(TFixedStringHeader, fHash))));
    return int32_t(hash % TOVA_HTTPCACHE_BUCKETS);
}

tova_bool DefaultTime(void*, TTime* out_now) { return tova_time_now(out_now); }

}  // namespace

// URLs are compared as handles, not by their text. Post data matters only for method 3, and there
// both keys must have some: a key with method 3 and no post data equals no key, not even itself.
tova_bool THTTPCacheKey_Equal(const THTTPCacheKey* a, const THTTPCacheKey* b)
{
    if (a->fURL != b->fURL || a->fRequestID != b->fRequestID || a->fMethod != b->fMethod)
        return tova_false;
    if (a->fMethod != kMethodPost)
        return tova_true;
    return a->fPostData && b->fPostData && TPostData_IsEqual(a->fPostData, b->fPostData) ? tova_true : tova_false;
}

// The target must hold no references, because its old fields are reset without being released. On
// failure a reference already taken is given back and the target is left empty.
tova_bool THTTPCacheKey_Copy(THTTPCacheKey* dst, const THTTPCacheKey* src)
{
    TOVA_ASSERT(src->fURL);
    THTTPCacheKey_Tidy(dst, tova_true);
    dst->fURL = FixedString_NewFS(src->fURL);
    dst->fPostData = src->fPostData ? TPostData_Ref(src->fPostData) : nullptr;
    dst->fMethod = src->fMethod;
    dst->fRequestID = src->fRequestID;
    if (!dst->fURL || (src->fPostData && !dst->fPostData)) {
        THTTPCacheKey_Tidy(dst, tova_false);
        return tova_false;
    }
    return tova_true;
}

// With reset_only the fields are overwritten without release, for memory that holds no key yet or
// whose references belong elsewhere. Either way the key ends up empty, with method and request ID
// -1.
void THTTPCacheKey_Tidy(THTTPCacheKey* key, tova_bool reset_only)
{
    if (!reset_only) {
        if (key->fURL)
            TFixedString_Delete(key->fURL);
        if (key->fPostData)
            TPostData_Delete(key->fPostData);
    }
    key->fURL = tova_handle_nil;
    key->fPostData = nullptr;
    key->fMethod = -1;
    key->fRequestID = -1;
}

tova_bool THTTPCacheBase_Initialize(THTTPCacheBase* level, int32_t entry_size, int32_t limit_entries,
                                    int32_t limit_total, int32_t limit_content)
{
    TOVA_ASSERT_MSG(entry_size >= int32_t(sizeof(THTTPCacheEntry)), "in_entry_size >= sizeof(THTTPCacheEntry)");
    // Clears the procedures too, so they must be set after this call.
    memset(level, 0, sizeof(*level));
    level->fEntrySize = entry_size;
    level->fLimitEntries = limit_entries;
    level->fLimitTotalSize = limit_total;
    level->fLimitContentSize = limit_content;
    level->fTimeProc = DefaultTime;
    return tova_true;
}

void THTTPCacheBase_SetProcs(THTTPCacheBase* level, THTTPCacheLogProc log, THTTPCacheNotifyProc notify)
{
    level->fLogProc = log;
    level->fNotifyProc = notify;
    // Present items are reported as added, from the head on. The next link is read after the call,
    // so the procedure must not delete the item it is given.
    for (THTTPCacheItem* item = level->fHead; item && notify; item = item->fNext)
        notify(level, 0, item);
}

// Frees nothing; the owner must have deleted the items before.
void THTTPCacheBase_Finalize(THTTPCacheBase* level)
{
    TOVA_ASSERT(level->fCount == 0);
    level->fHead = level->fTail = nullptr;
}

THTTPCacheItem* THTTPCacheBase_NewItem(THTTPCacheBase* level, tova_bool at_head)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_HTTP_CACHE);
    // The list header and the entry share one zeroed block, so one free releases both and the
    // links start as nil.
    auto* item = static_cast<THTTPCacheItem*>(
        tova_std_memory_zeroalloc(int32_t(sizeof(THTTPCacheItem)) + level->fEntrySize));
    if (!item)
        return nullptr;
    THTTPCacheKey_Tidy(&THTTPCacheItem_Entry(item)->fKey, tova_true);
    if (at_head) {
        item->fNext = level->fHead;
        if (level->fHead)
            level->fHead->fPrev = item;
        level->fHead = item;
        if (!level->fTail)
            level->fTail = item;
    } else {
        item->fPrev = level->fTail;
        if (level->fTail)
            level->fTail->fNext = item;
        level->fTail = item;
        if (!level->fHead)
            level->fHead = item;
    }
    ++level->fCount;
    return item;
}

// The key must be filled and not yet present in the buckets. Its URL must not change while the
// item is linked, since Unlink finds the bucket from it.
void THTTPCacheBase_Link(THTTPCacheBase* level, THTTPCacheItem* item)
{
    const THTTPCacheKey& key = THTTPCacheItem_Entry(item)->fKey;
    TOVA_ASSERT(!THTTPCacheBase_Find(level, &key));
    THTTPCacheItem** bucket = &level->fBuckets[BucketOf(key.fURL)];
    item->fHashNext = *bucket;
    *bucket = item;
}

// Must run before the key is tidied; without a URL it returns and the item would stay in its
// chain. An item that was not linked is simply not found.
void THTTPCacheBase_Unlink(THTTPCacheBase* level, THTTPCacheItem* item)
{
    const THTTPCacheKey& key = THTTPCacheItem_Entry(item)->fKey;
    if (!key.fURL)
        return;
    for (THTTPCacheItem** link = &level->fBuckets[BucketOf(key.fURL)]; *link; link = &(*link)->fHashNext)
        if (*link == item) {
            *link = item->fHashNext;
            item->fHashNext = nullptr;
            return;
        }
}

// Takes the item out of the list only. The key's references and the hash chain are the caller's to
// settle first.
void THTTPCacheBase_DeleteItem(THTTPCacheBase* level, THTTPCacheItem* item)
{
    if (item->fPrev)
        item->fPrev->fNext = item->fNext;
    else
        level->fHead = item->fNext;
    if (item->fNext)
        item->fNext->fPrev = item->fPrev;
    else
        level->fTail = item->fPrev;
    --level->fCount;
    tova_std_memory_free(item);
}

void THTTPCacheBase_MoveToHead(THTTPCacheBase* level, THTTPCacheItem* item)
{
    if (level->fHead == item)
        return;
    // An item that is not the head has a previous one, so fPrev needs no test. Moving C in A, B, C
    // gives C, A, B with B as the tail.
    item->fPrev->fNext = item->fNext;
    if (item->fNext)
        item->fNext->fPrev = item->fPrev;
    else
        level->fTail = item->fPrev;
    item->fPrev = nullptr;
    item->fNext = level->fHead;
    level->fHead->fPrev = item;
    level->fHead = item;
}

// Does not change the order of the list; a caller that wants the hit to count as recent moves it
// to the head.
THTTPCacheItem* THTTPCacheBase_Find(THTTPCacheBase* level, const THTTPCacheKey* key)
{
    if (!key->fURL)
        return nullptr;
    for (THTTPCacheItem* item = level->fBuckets[BucketOf(key->fURL)]; item; item = item->fHashNext)
        if (THTTPCacheKey_Equal(&THTTPCacheItem_Entry(item)->fKey, key))
            return item;
    return nullptr;
}

tova_bool THTTPCacheBase_Now(THTTPCacheBase* level, TTime* out_now)
{
    return level->fTimeProc(level->fTimeUser, out_now);
}

void THTTPCacheBase_Notify(THTTPCacheBase* level, int32_t event, THTTPCacheItem* item)
{
    if (level->fNotifyProc)
        level->fNotifyProc(level, event, item);
}

void THTTPCacheBase_Log(const THTTPCacheBase* level, const THTTPCacheKey* key, const char* format, ...)
{
    if (!level->fLogProc)
        return;
    char line[256];
    va_list args;
    va_start(args, format);
    // A longer line is cut to 255 characters and the closing zero. The result is then passed as an
    // argument, so percent signs in it are not expanded again.
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    level->fLogProc("%s", line);
    if (key && key->fURL) {
        TovaLocked<const char, tova_handle> url(key->fURL);
        level->fLogProc("\tURL = %s", url.get() + TOVA_FIXEDSTRING_TEXT);
    }
}
