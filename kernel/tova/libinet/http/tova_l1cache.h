// Memory level of the HTTP cache: content core specs kept in memory under
// their keys, sized by their blocks, overwritten by key, and dropped least
// recently used first when room is needed, except while a request holds them.
#pragma once

#include "tova/libinet/content/tova_contentloadcore.h"
#include "tova/libinet/http/tova_httpcache_base.h"

// The amount counted for an entry record itself.
inline constexpr int32_t TOVA_L1CACHE_ENTRY_SIZE = 44;

struct THTTPL1CacheEntry {
    THTTPCacheEntry fBase;
    int32_t fSticky;
    int32_t fEntrySize;
    int32_t fOtherSize;
    int32_t fContentSize;
    TContentCoreSpec* fCoreSpec;  // one reference
};

struct THTTPL1Cache {
    THTTPCacheBase fBase;
    int32_t fTotalSize;
    int32_t fTotalContentSize;
    int32_t fTotalStickedSize;
    int32_t fTotalStickedContentSize;
};

inline THTTPL1CacheEntry* THTTPL1Cache_Entry(THTTPCacheItem* item)
{
    return reinterpret_cast<THTTPL1CacheEntry*>(THTTPCacheItem_Entry(item));
}

tova_bool THTTPL1Cache_Initialize(THTTPL1Cache* l1, int32_t limit_entries, int32_t limit_total, int32_t limit_content);
void THTTPL1Cache_Finalize(THTTPL1Cache* l1);
int32_t THTTPL1Cache_Start(THTTPL1Cache* l1);
void THTTPL1Cache_End(THTTPL1Cache* l1);
THTTPCacheItem* THTTPL1Cache_Find(THTTPL1Cache* l1, const THTTPCacheKey* key);
tova_bool THTTPL1Cache_Write(THTTPL1Cache* l1, const THTTPCacheKey* key, TContentCoreSpec* core_spec);
// Hands out the entry's core spec with a new reference and removes the entry.
int32_t THTTPL1Cache_Read(THTTPL1Cache* l1, THTTPCacheItem* item, TContentCoreSpec** out_core_spec);
int32_t THTTPL1Cache_Stick(THTTPL1Cache* l1, THTTPCacheItem* item, int32_t delta);
tova_bool THTTPL1Cache_Clear(THTTPL1Cache* l1, tova_bool all);
int32_t THTTPL1Cache_PurgeByExpires(THTTPL1Cache* l1);
int32_t THTTPL1Cache_PurgeByEntries(THTTPL1Cache* l1);
int32_t THTTPL1Cache_PurgeBySize(THTTPL1Cache* l1, int32_t total_target, int32_t content_target);
int32_t THTTPL1Cache_PurgeOne(THTTPL1Cache* l1);
THTTPCacheItem* THTTPL1Cache_GetUnstickyLRU(THTTPL1Cache* l1);
int32_t THTTPL1Cache_GetTotalSize(THTTPL1Cache* l1, tova_bool content, tova_bool sticked);
void THTTPL1Cache_GetInfo(THTTPL1Cache* l1, THTTPCacheItem* item, TContentCoreSpecInfo* out_info);
