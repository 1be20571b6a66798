// The part both levels of the HTTP cache share: the key of a cached
// response, the common entry, and the level record with its list ordered by
// recency (head = most recently added), a key hash of 256 buckets, three
// limits and the procedures through which a level logs, reports changes and
// reads the time.
#pragma once

#include "tova/libtova/clib/tova_clib_time.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tova_base.h"

struct TPostData;

struct THTTPCacheKey {
    TFixedString fURL;  // interned: URLs compare by identity
    int32_t fMethod;
    TPostData* fPostData;  // one reference, or nil
    int32_t fRequestID;
};

tova_bool THTTPCacheKey_Equal(const THTTPCacheKey* a, const THTTPCacheKey* b);
tova_bool THTTPCacheKey_Copy(THTTPCacheKey* dst, const THTTPCacheKey* src);
void THTTPCacheKey_Tidy(THTTPCacheKey* key, tova_bool reset_only);

struct THTTPCacheEntry {
    int32_t fReserved[2];
    THTTPCacheKey fKey;
};

// A list item; the level's entry record follows it in the same block.
struct THTTPCacheItem {
    THTTPCacheItem* fPrev;
    THTTPCacheItem* fNext;
    THTTPCacheItem* fHashNext;
};

inline THTTPCacheEntry* THTTPCacheItem_Entry(THTTPCacheItem* item) { return reinterpret_cast<THTTPCacheEntry*>(item + 1); }

struct THTTPCacheBase;
using THTTPCacheTimeProc = tova_bool (*)(void* user, TTime* out_now);
using THTTPCacheLogProc = void (*)(const char* format, ...);
using THTTPCacheNotifyProc = void (*)(THTTPCacheBase* level, int32_t event, THTTPCacheItem* item);

inline constexpr int32_t TOVA_HTTPCACHE_BUCKETS = 256;

struct THTTPCacheBase {
    THTTPCacheItem* fHead;
    THTTPCacheItem* fTail;
    int32_t fCount;
    THTTPCacheItem* fBuckets[TOVA_HTTPCACHE_BUCKETS];
    int32_t fEntrySize;
    int32_t fLimitEntries;
    int32_t fLimitTotalSize;
    int32_t fLimitContentSize;
    THTTPCacheTimeProc fTimeProc;
    void* fTimeUser;
    THTTPCacheLogProc fLogProc;
    THTTPCacheNotifyProc fNotifyProc;
    const char* fName;
};

tova_bool THTTPCacheBase_Initialize(THTTPCacheBase* level, int32_t entry_size, int32_t limit_entries,
                                    int32_t limit_total, int32_t limit_content);
void THTTPCacheBase_SetProcs(THTTPCacheBase* level, THTTPCacheLogProc log, THTTPCacheNotifyProc notify);
void THTTPCacheBase_Finalize(THTTPCacheBase* level);
// A new item holding a zeroed entry, at the head or the tail; nil without memory.
THTTPCacheItem* THTTPCacheBase_NewItem(THTTPCacheBase* level, tova_bool at_head);
// Unlinks the item from list and hash and frees it (the entry must be tidied).
void THTTPCacheBase_DeleteItem(THTTPCacheBase* level, THTTPCacheItem* item);
void THTTPCacheBase_Link(THTTPCacheBase* level, THTTPCacheItem* item);
void THTTPCacheBase_Unlink(THTTPCacheBase* level, THTTPCacheItem* item);
void THTTPCacheBase_MoveToHead(THTTPCacheBase* level, THTTPCacheItem* item);
THTTPCacheItem* THTTPCacheBase_Find(THTTPCacheBase* level, const THTTPCacheKey* key);
tova_bool THTTPCacheBase_Now(THTTPCacheBase* level, TTime* out_now);
void THTTPCacheBase_Notify(THTTPCacheBase* level, int32_t event, THTTPCacheItem* item);
// The level's log line, and "\tURL = %s" after it when a key is given.
void THTTPCacheBase_Log(const THTTPCacheBase* level, const THTTPCacheKey* key, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
