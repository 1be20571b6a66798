// The browser's HTTP cache: the memory level, the file level with its index,
// the in-use table of contents that channels, panes and the history are using
// now (with use counts), and the table of URL aliases (which URL a content was
// cached under when another URL asked for it).
#pragma once

#include "tova/libinet/http/tova_l1cache.h"
#include "tova/libinet/http/tova_l2cache.h"

struct TContentSpec;

enum : int32_t {
    TOVA_HTTP_CACHE_TYPE_MEMORY = 0x10002,
    TOVA_HTTP_CACHE_TYPE_L1 = 0x20002,
    TOVA_HTTP_CACHE_TYPE_L2 = 0x40002,
};
inline constexpr int32_t TOVA_HTTP_CACHE_ALIAS_LIMIT = 200;

struct THTTPCacheMemEntry {
    THTTPCacheEntry fBase;
    int32_t fUseCount;
    TContentCoreSpec* fCoreSpec;  // one reference
};

struct THTTPCacheAliasEntry {
    THTTPCacheAliasEntry* fNext;
    TFixedString fCachedURL;
    TFixedString fRequestedURL;
};

struct THTTPCacheAlias {
    THTTPCacheAliasEntry* fHead;  // most recently added or used first
    int32_t fCount;
    int32_t fLimit;
};

struct THTTPCache;
// Told of every change of the in-use table: 0 added, 1 removed, 2 changed.
using THTTPCacheFrontNotifyProc = void (*)(THTTPCache* cache, int32_t event, THTTPCacheItem* item);

struct THTTPCache {
    THTTPL1Cache fL1;
    THTTPL2Cache fL2;
    THTTPCacheBase fBag;  // in use; several entries may share a key, the latest is found
    THTTPCacheAlias fAliases;
    THTTPCacheLogProc fLogProc;
    THTTPCacheFrontNotifyProc fNotifyProc;
};

inline THTTPCacheMemEntry* THTTPCache_MemEntry(THTTPCacheItem* item)
{
    return reinterpret_cast<THTTPCacheMemEntry*>(THTTPCacheItem_Entry(item));
}

tova_bool THTTPCache_Initialize(THTTPCache* cache);
void THTTPCache_SetProcs(THTTPCache* cache, THTTPCacheLogProc log_proc, THTTPCacheFrontNotifyProc notify_proc);
void THTTPCache_Finalize(THTTPCache* cache);
// Six limits; a negative one keeps the current limit and receives it.
void THTTPCache_SetLimitSize(THTTPCache* cache, int32_t* l1_entries, int32_t* l1_total, int32_t* l1_content,
                             int32_t* l2_entries, int32_t* l2_total, int32_t* l2_content);
THTTPCacheItem* THTTPCache_Find(THTTPCache* cache, tova_bool use_alias, THTTPCacheKey* key, int32_t* out_type);
void THTTPCache_GetInfo(THTTPCache* cache, int32_t type, THTTPCacheItem* item, TContentCoreSpecInfo* out_info);
tova_bool THTTPCache_Stick(THTTPCache* cache, THTTPCacheKey* key, int32_t delta, tova_bool use_alias);
int32_t THTTPCache_Realize(THTTPCache* cache, THTTPCacheKey* key, THTTPCacheItem** out_item, TContentSpec* spec,
                           tova_bool use_alias);
THTTPCacheItem* THTTPCache_Acquire(THTTPCache* cache, THTTPCacheKey* key);
void THTTPCache_ShareContent(THTTPCache* cache, THTTPCacheItem* item, TContentSpec* spec, tova_bool change_url);
THTTPCacheItem* THTTPCache_Write(THTTPCache* cache, TContentSpec* spec);
int32_t THTTPCache_Use(THTTPCache* cache, THTTPCacheItem* item, int32_t delta);
tova_bool THTTPCache_MakePersistent(THTTPCache* cache, THTTPCacheItem* item);
void THTTPCache_UpdateL2(THTTPCache* cache, THTTPCacheItem* item);
tova_bool THTTPCache_SyncL2CacheInfo(THTTPCache* cache);
void THTTPCache_Delete(THTTPCache* cache, THTTPCacheKey* key);
void THTTPCache_AddAlias(THTTPCache* cache, TFixedString cached_url, TFixedString requested_url);
void THTTPCache_DeleteAlias(THTTPCache* cache, TFixedString requested_url);
tova_bool THTTPCache_Clear(THTTPCache* cache, tova_bool memory_only);
tova_bool THTTPCache_ClearL1(THTTPCache* cache, tova_bool all);
tova_bool THTTPCache_ClearL2(THTTPCache* cache, tova_bool all);
tova_bool THTTPCache_GetTime(THTTPCache* cache, TTime* out_time);
void THTTPCache_Trim(THTTPCache* cache);
