// The HTTP cache store: the responses in use (the memory level, each with a
// use count), level 1 with the finished responses (bounded by entries, total
// size and content size, purged by expiry and least recent storing, sticky
// entries spared), an empty slot for a persistent level 2, and the redirect
// alias table that maps a requested URL to the URL its response was stored
// under. Responses live in load cores of the content hub; the store only
// holds references to them.
#pragma once

#include <cstdarg>

#include "tova/libinet/content/tova_content_hub.h"

namespace tova2::http {

inline constexpr int32_t TOVA_HTTPCACHE_BUCKETS = 256;
inline constexpr int32_t TOVA_HTTPCACHE_ALIAS_LIMIT = 200;
inline constexpr int32_t TOVA_HTTPCACHE_L1_FIXED_SIZE = 40;

// Where a response was found: bit 1 found, bits 16 to 18 the level.
inline constexpr int32_t TOVA_HTTPCACHE_IN_MEMORY = 0x10002;
inline constexpr int32_t TOVA_HTTPCACHE_IN_L1 = 0x20002;
inline constexpr int32_t TOVA_HTTPCACHE_IN_L2 = 0x40002;

// Entry flag: held by the level (neither purged nor expired).
inline constexpr uint32_t TOVA_HTTPCACHE_ENTRY_HELD = 0x1;

// Events of the notify procedures: a level's 0 written, 1 deleted, 2 stuck;
// the memory level's 0 added, 1 removed, 2 used.
enum : int32_t { kHTTPCacheEvent_Written = 0, kHTTPCacheEvent_Deleted = 1, kHTTPCacheEvent_Stuck = 2 };

using THTTPCacheTraceProc = void (*)(const char* text);
// The line formatted (at most 255 bytes) to the procedure; nothing without one.
// The channel's debug prints go the same way.
void HTTPTrace_Print(THTTPCacheTraceProc print, const char* format, va_list args);

struct THTTPCacheKey {
    TURLString fURL;  // interned: equal URLs are one handle
    int32_t fMethod;  // TOVA_CONTENT_METHOD_GET or _POST
    TString fBody;    // nil none
};
// Equal URL handle and method; a POST needs two bodies of the same bytes.
tova_bool THTTPCacheKey_Equals(const THTTPCacheKey* a, const THTTPCacheKey* b);

// The common head of every level's entry.
struct THTTPCacheEntry {
    int32_t fLevel;
    uint32_t fFlags;
    THTTPCacheKey fKey;
};

struct THTTPL1CacheEntry {
    THTTPCacheEntry fHead;
    int32_t fSticky;  // 0 or 1
    int32_t fFixedSize;
    int32_t fMetaSize;
    int32_t fContentSize;
    TContentCoreSpec* fCore;
    THTTPL1CacheEntry* fPrev;  // least recently stored first
    THTTPL1CacheEntry* fNext;
    THTTPL1CacheEntry* fBucketNext;
};

struct THTTPCacheLevel;
using THTTPCacheNotifyProc = void (*)(void* level, int32_t event, THTTPCacheEntry* entry);

struct THTTPCacheLevelClass {
    tova_bool (*fStart)(THTTPCacheLevel* level);
    void (*fEnd)(THTTPCacheLevel* level);
    void (*fClear)(THTTPCacheLevel* level, tova_bool all);
    int32_t (*fGetTotalSize)(THTTPCacheLevel* level, tova_bool content_only, tova_bool sticky_only);
    int32_t (*fEntrySize)(THTTPCacheLevel* level, const THTTPCacheKey* key, const TContentCoreSpec* core,
                          int32_t* out_fixed, int32_t* out_meta, int32_t* out_content);
    THTTPCacheEntry* (*fFind)(THTTPCacheLevel* level, const THTTPCacheKey* key);
    void (*fDelete)(THTTPCacheLevel* level, THTTPCacheEntry* entry);
    // 0 with a new reference to the core, TOVA_E_NOTFOUND without one.
    int32_t (*fRead)(THTTPCacheLevel* level, THTTPCacheEntry* entry, TContentCoreSpec** out_core);
    tova_bool (*fWrite)(THTTPCacheLevel* level, const THTTPCacheKey* key, TContentCoreSpec* core);
    void (*fStick)(THTTPCacheLevel* level, THTTPCacheEntry* entry, int32_t delta);
    void (*fPurgeByExpires)(THTTPCacheLevel* level);
    int32_t (*fPurgeByEntries)(THTTPCacheLevel* level);
    int32_t (*fPurgeBySize)(THTTPCacheLevel* level, int32_t total, int32_t content);
};

// A level object; level 1 (THTTPL1Cache) is this record over its class.
struct THTTPCacheLevel {
    const THTTPCacheLevelClass* fClass;
    THTTPL1CacheEntry* fFirst;  // least recently stored
    THTTPL1CacheEntry* fLast;
    THTTPL1CacheEntry* fBuckets[TOVA_HTTPCACHE_BUCKETS];
    int32_t fCount;
    int32_t fEntrySize;
    int32_t fMaxEntries;  // 0 disables the level, below 0 no limit
    int32_t fMaxTotalSize;
    int32_t fMaxContentSize;
    tova_bool fKeepHeader;
    THTTPCacheTraceProc fTrace;
    THTTPCacheNotifyProc fNotify;
    const char* fName;
    int32_t fTotalSize;
    int32_t fContentSize;
    int32_t fStickyTotalSize;
    int32_t fStickyContentSize;
};
using THTTPL1Cache = THTTPCacheLevel;

struct THTTPMemoryCacheEntry {
    THTTPCacheEntry fHead;
    int32_t fUseCount;
    TContentCoreSpec* fCore;
    THTTPMemoryCacheEntry* fBucketNext;
};

struct THTTPCacheMemoryLevel {
    THTTPMemoryCacheEntry* fBuckets[TOVA_HTTPCACHE_BUCKETS];
    int32_t fCount;
};

struct THTTPCacheAlias {
    TURLString fTarget;
    TURLString fRequested;
    THTTPCacheAlias* fPrev;  // most recently used first
    THTTPCacheAlias* fNext;
    THTTPCacheAlias* fBucketNext;
};

struct THTTPCacheAliasTable {
    THTTPCacheAlias* fFirst;
    THTTPCacheAlias* fLast;
    THTTPCacheAlias* fBuckets[TOVA_HTTPCACHE_BUCKETS];
    int32_t fCount;
    int32_t fLimit;
};

struct THTTPCacheStore {
    THTTPL1Cache fL1Cache;
    THTTPCacheLevel* fL1;  // the embedded level, nil before Init
    THTTPCacheLevel* fL2;  // this kernel installs none
    THTTPCacheMemoryLevel fMemory;
    THTTPCacheAliasTable fAliases;
    THTTPCacheTraceProc fTrace;
    void (*fNotify)(THTTPCacheStore* store, int32_t event, THTTPMemoryCacheEntry* entry);
};

tova_bool THTTPCacheStore_Init(THTTPCacheStore* store);
void THTTPCacheStore_Finalize(THTTPCacheStore* store);
void THTTPCacheStore_SetTraceProc(THTTPCacheStore* store, THTTPCacheTraceProc trace);
THTTPCacheEntry* THTTPCacheStore_Find(THTTPCacheStore* store, tova_bool resolve_alias, const THTTPCacheKey* key,
                                      int32_t* out_where);
// The validators are copies the caller clears (ContentCacheInfo_Clear); 0 without memory.
tova_bool THTTPCacheStore_Info(THTTPCacheStore* store, int32_t where, THTTPCacheEntry* entry, ContentCacheInfo* out_info);
// 0, TOVA_E_NOTFOUND or TOVA_E_NOMEM.
int32_t THTTPCacheStore_Realize(THTTPCacheStore* store, const THTTPCacheKey* key, THTTPMemoryCacheEntry** out_entry,
                                TContentSpec* spec, tova_bool resolve_alias);
THTTPMemoryCacheEntry* THTTPCacheStore_Acquire(THTTPCacheStore* store, const THTTPCacheKey* key);
THTTPMemoryCacheEntry* THTTPCacheStore_Write(THTTPCacheStore* store, TContentSpec* spec);
int32_t THTTPCacheStore_Use(THTTPCacheStore* store, THTTPMemoryCacheEntry* entry, int32_t delta);
void THTTPCacheStore_AttachCoreSpec(THTTPCacheStore* store, THTTPMemoryCacheEntry* entry, TContentSpec* spec);
tova_bool THTTPCacheStore_Stick(THTTPCacheStore* store, const THTTPCacheKey* key, int32_t delta, tova_bool resolve_alias);
void THTTPCacheStore_Delete(THTTPCacheStore* store, const THTTPCacheKey* key);
void THTTPCacheStore_MakePersistent(THTTPCacheStore* store, THTTPMemoryCacheEntry* entry);
// Negative values keep a level's limit and are replaced by it.
void THTTPCacheStore_SetLimitSize(THTTPCacheStore* store, int32_t* l1_entries, int32_t* l1_total, int32_t* l1_content,
                                  int32_t* l2_entries, int32_t* l2_total, int32_t* l2_content);
void THTTPCacheStore_ClearL1(THTTPCacheStore* store);
void THTTPCacheStore_ClearL2(THTTPCacheStore* store);

void THTTPCacheLevel_Clear(THTTPCacheLevel* level, tova_bool all);
tova_bool THTTPCacheLevel_DropOldest(THTTPCacheLevel* level);
// 1 when the entry was written.
tova_bool THTTPCacheLevel_StoreInLevel(THTTPCacheLevel* level, const THTTPCacheKey* key, TContentCoreSpec* core);

// The alias entry (nil without memory or with a limit of 0 or less).
THTTPCacheAlias* THTTPCacheStore_AddAlias(THTTPCacheStore* store, TURLString target, TURLString requested);
void THTTPCacheStore_RemoveAlias(THTTPCacheStore* store, TURLString requested);
TURLString THTTPCacheAliasTable_Lookup(THTTPCacheAliasTable* table, TURLString url);
void THTTPCacheAliasTable_Clear(THTTPCacheAliasTable* table);

// Level 1.
extern const THTTPCacheLevelClass kHTTPL1CacheClass;
tova_bool THTTPL1Cache_Start(THTTPCacheLevel* level);
void THTTPL1Cache_End(THTTPCacheLevel* level);
void THTTPL1Cache_Clear(THTTPCacheLevel* level, tova_bool all);
int32_t THTTPL1Cache_GetTotalSize(THTTPCacheLevel* level, tova_bool content_only, tova_bool sticky_only);
int32_t THTTPL1Cache_EntrySize(THTTPCacheLevel* level, const THTTPCacheKey* key, const TContentCoreSpec* core,
                               int32_t* out_fixed, int32_t* out_meta, int32_t* out_content);
THTTPCacheEntry* THTTPL1Cache_Find(THTTPCacheLevel* level, const THTTPCacheKey* key);
void THTTPL1Cache_Delete(THTTPCacheLevel* level, THTTPCacheEntry* entry);
int32_t THTTPL1Cache_Read(THTTPCacheLevel* level, THTTPCacheEntry* entry, TContentCoreSpec** out_core);
tova_bool THTTPL1Cache_Write(THTTPCacheLevel* level, const THTTPCacheKey* key, TContentCoreSpec* core);
void THTTPL1Cache_Stick(THTTPCacheLevel* level, THTTPCacheEntry* entry, int32_t delta);
void THTTPL1Cache_PurgeByExpires(THTTPCacheLevel* level);
int32_t THTTPL1Cache_PurgeByEntries(THTTPCacheLevel* level);
int32_t THTTPL1Cache_PurgeBySize(THTTPCacheLevel* level, int32_t total, int32_t content);

}  // namespace tova2::http
