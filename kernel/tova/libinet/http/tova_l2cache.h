// File level of the HTTP cache: cached responses kept from one run to the
// next, one content file per entry ("NNNNNNNN.dcf" in the cache directory:
// response header, body, server certificates) and the index file
// "cache.fat" that lists the entries, checked by an MD5 digest.
//
// Content file names are made here from the entry's number, never from a
// URL or a server's text; a name read from the index is used only when it is
// exactly the name its number gives in the cache directory.
#pragma once

#include "tova/libinet/content/tova_contentloadcore.h"
#include "tova/libinet/http/tova_httpcache_base.h"
#include "tova/libtova/string/tova_string.h"

inline constexpr int32_t TOVA_L2CACHE_NUMBER_LIMIT = 100000000;
inline constexpr int32_t TOVA_L2CACHE_RECORD_HEAD = 84;
inline constexpr int32_t TOVA_L2CACHE_INDEX_HEAD = 24;

enum : uint32_t {
    TOVA_L2CACHE_FLAG_PROXY = 0x01,
    TOVA_L2CACHE_FLAG_VALIDATED = 0x20,
    TOVA_L2CACHE_FLAG_EXPIRED = 0x80,
};

// The persisted description of a cached response: the core spec's cache
// values (their fContentType left 0; the MIME type id is kept below), then
// what the content file holds.
struct THTTPL2CacheInfo {
    TContentCoreSpecInfo fCore;
    int32_t fHeaderLength;
    int32_t fCertListSize;
    int32_t fMimeType;
};

struct THTTPL2CacheEntry {
    THTTPCacheEntry fBase;
    int32_t fSticky;
    int32_t fRecordSize;
    int32_t fFileDataSize;
    int32_t fContentLength;
    THTTPL2CacheInfo fInfo;
    TString fFileName;
    int32_t fFileNumber;
};

struct THTTPL2Cache;
using THTTPL2CacheDeleteAllProc = int32_t (*)(THTTPL2Cache* level);

struct THTTPL2Cache {
    THTTPCacheBase fBase;
    int32_t fBlockSize;
    int32_t fFileNameLength;
    TString fIndexPath;
    TString fDir;
    TString fSuffix;
    char fSeparator;
    uint8_t fStarted;
    uint8_t fDirty;
    THTTPL2CacheDeleteAllProc fFileDeleteAllProc;
    int32_t fTotalEntrySize;
    int32_t fTotalFileSize;
    int32_t fTotalContentSize;
    int32_t fTotalStickedFileSize;
    int32_t fTotalStickedContentSize;
};

inline THTTPL2CacheEntry* THTTPL2Cache_Entry(THTTPCacheItem* item)
{
    return reinterpret_cast<THTTPL2CacheEntry*>(THTTPCacheItem_Entry(item));
}

tova_bool THTTPL2Cache_Initialize(THTTPL2Cache* l2, int32_t limit_entries, int32_t limit_total, int32_t limit_content);
void THTTPL2Cache_Finalize(THTTPL2Cache* l2);
int32_t THTTPL2Cache_Start(THTTPL2Cache* l2);
void THTTPL2Cache_End(THTTPL2Cache* l2);
// Ends the level in its directory and starts it in `dir` (read from its index).
int32_t THTTPL2Cache_ChangeDir(THTTPL2Cache* l2, const char* dir, int32_t dir_len);
THTTPCacheItem* THTTPL2Cache_Find(THTTPL2Cache* l2, const THTTPCacheKey* key);
tova_bool THTTPL2Cache_Write(THTTPL2Cache* l2, const THTTPCacheKey* key, TContentCoreSpec* core_spec);
int32_t THTTPL2Cache_Read(THTTPL2Cache* l2, THTTPCacheItem* item, TContentCoreSpec** out_core_spec);
void THTTPL2Cache_Update(THTTPL2Cache* l2, const THTTPCacheKey* key, TContentCoreSpec* core_spec);
void THTTPL2Cache_Delete(THTTPL2Cache* l2, THTTPCacheItem* item);
int32_t THTTPL2Cache_Stick(THTTPL2Cache* l2, THTTPCacheItem* item, int32_t delta, tova_bool* out_deleted);
tova_bool THTTPL2Cache_Clear(THTTPL2Cache* l2, tova_bool all);
tova_bool THTTPL2Cache_Sync(THTTPL2Cache* l2);
int32_t THTTPL2Cache_PurgeByExpires(THTTPL2Cache* l2);
int32_t THTTPL2Cache_PurgeByEntries(THTTPL2Cache* l2);
int32_t THTTPL2Cache_PurgeBySize(THTTPL2Cache* l2, int32_t total_target, int32_t content_target);
THTTPCacheItem* THTTPL2Cache_GetUnstickyLRU(THTTPL2Cache* l2);
int32_t THTTPL2Cache_GetTotalSize(THTTPL2Cache* l2, tova_bool content, tova_bool sticked);
// The persisted description of an entry; its two texts stay the entry's.
void THTTPL2Cache_GetInfo(THTTPL2Cache* l2, THTTPCacheItem* item, TContentCoreSpecInfo* out_info);
// The last two steps of writing an index, for callers that choose its records:
// the image (24 bytes plus the records' length) gets the magic, the digest and
// the records; then it is written as the index file (TOVA_E_OK, or -1 when
// the file cannot be written whole).
void iTHTTPL2Cache_StampIndex(THTTPL2Cache* l2, const uint8_t* records, int32_t length, uint8_t* image);
int32_t iTHTTPL2Cache_WriteIndexFile(THTTPL2Cache* l2, const uint8_t* image, int32_t length);
// The next file number: one no entry uses, at most one above the highest.
int32_t THTTPL2Cache_NewFileNumber(THTTPL2Cache* l2);
