// HTTP channel: the cache procedures of the channel class: finding, reading,
// storing and validating the copies a channel's cache decision works with.
#include "tova/libinet/http/tova_httpchannel.h"
#include "tova/libinet/http/tova_httpchannel_parts.h"

#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libtova/tank/tova_memory.h"

using namespace httpchannel;

// ---- Cache procedures -----------------------------------------------------------------------
tova_bool HTTPChannel_CacheFind(THTTPChannelClass* klass, THTTPCacheKey* key, tova_bool alias, int32_t* io_type,
                                THTTPCacheItem** out_item)
{
    *out_item = nullptr;
    if ((*io_type & 0xFFFF) != 2)
        return tova_false;
    *out_item = THTTPCache_Find(&klass->fCache, alias, key, io_type);
    return *out_item ? tova_true : tova_false;
}

tova_bool HTTPChannel_CacheGetInfo(THTTPChannelClass* klass, int32_t type, THTTPCacheItem* item,
                                   TContentCoreSpecInfo* out_info)
{
    THTTPCache_GetInfo(&klass->fCache, type, item, out_info);
    return tova_true;
}

// The HTTP cache's information shares the copy's texts: nothing to release.
void HTTPChannel_CacheReleaseInfo(THTTPChannelClass*, int32_t, THTTPCacheItem*, TContentCoreSpecInfo*) {}

tova_bool THTTPChannel_CacheStick(THTTPChannel* c, int32_t delta, tova_bool* out_unstuck)
{
    THTTPCache* cache = &c->fChannelClass->fCache;
    *out_unstuck = tova_false;
    if (c->fCacheType == TOVA_HTTP_CACHE_TYPE_MEMORY) {
        THTTPCache_Use(cache, c->fCacheItemID, delta);
        return tova_true;
    }
    if (c->fCacheType == TOVA_HTTP_CACHE_TYPE_L1 || c->fCacheType == TOVA_HTTP_CACHE_TYPE_L2) {
        *out_unstuck = tova_true;
        THTTPCacheKey key = KeyOf(c);
        const tova_bool alias = (c->fRequestFlag & TOVA_CONTENT_BY_HISTORY) ? tova_true : tova_false;
        return THTTPCache_Stick(cache, &key, delta, alias);
    }
    return tova_false;
}

int32_t THTTPChannel_CacheUse(THTTPChannel* c, tova_bool alias, tova_bool validated)
{
    THTTPCache* cache = &c->fChannelClass->fCache;
    int32_t r;
    if (c->fCacheType == TOVA_HTTP_CACHE_TYPE_MEMORY) {
        Log(c, "share content in memory");
        THTTPCache_ShareContent(cache, c->fCacheItemID, c->fContentSpec, alias);
        r = TOVA_E_OK;
    } else if (c->fCacheType == TOVA_HTTP_CACHE_TYPE_L1 || c->fCacheType == TOVA_HTTP_CACHE_TYPE_L2) {
        Log(c, "use cached content");
        THTTPCacheKey key = KeyOf(c);
        THTTPCacheItem* item = nullptr;
        r = THTTPCache_Realize(cache, &key, &item, c->fContentSpec, alias);
        if (r == TOVA_E_OK) {
            // The stick of the level's copy became a use of the copy in memory.
            c->fCacheType = TOVA_HTTP_CACHE_TYPE_MEMORY;
            c->fCacheItemID = item;
        } else {
            // Realizing took the stick away whatever it found.
            c->fCacheType = 0;
            c->fCacheItemID = nullptr;
        }
    } else {
        return -5;
    }
    if (r == TOVA_E_OK && validated)
        SetCoreFlag(c, kInfoValidated, true);
    return r;
}

int32_t THTTPChannel_CacheDelete(THTTPChannel* c)
{
    if ((c->fCacheType & 0xFFFF) != 2 && c->fCacheType != 0)
        return -1;
    THTTPCacheKey key = KeyOf(c);
    THTTPCache_Delete(&c->fChannelClass->fCache, &key);
    return TOVA_E_OK;
}

void THTTPChannel_CacheMaintenance(THTTPChannel* c)
{
    Log(c, "CacheMaintenance");
    TContentSpec* spec = c->fContentSpec;
    TContentCoreSpec* core = spec->fCoreSpec;
    if (!(spec->fFlag & TOVA_CONTENTSPEC_FLAG_DATA) || !core)
        return;
    if (c->fCacheType == TOVA_HTTP_CACHE_TYPE_MEMORY || c->fCacheType == TOVA_CONTENT_CACHE_TYPE_PAGESAVECACHE)
        return;
    const int32_t status = c->fStatusCode;
    if (((c->fResult == kDone || c->fResult == kFailed) && status != 200 && status != 206 && status != 304) ||
        c->fResult == kWaiting)
        TContentCoreSpec_SetFlag(core, TOVA_CORESPEC_FLAG_NOCACHE, tova_true);
    const bool partial = (core->fFlag & TOVA_CORESPEC_FLAG_PARTIAL) != 0;
    if (core->fCurrentLength <= 0 || (partial && !Has(c, TOVA_HTTPCHANNEL_RANGES)))
        TContentCoreSpec_SetFlag(core, TOVA_CORESPEC_FLAG_NOCACHE, tova_true);
    if (Has(c, TOVA_HTTPCHANNEL_NO_CACHE) || (c->fRequestFlag & TOVA_HTTPCHANNEL_REQUEST_KEEP_CACHED))
        return;
    if (!(c->fChannelClass->fFlags & TOVA_HTTPCHANNEL_FLAG_KEEP_AUTH) && Has(c, TOVA_HTTPCHANNEL_CODED) && partial)
        return;
    if (partial)
        ++c->fChannelClass->fStatistics.fPartialContents;
    ClearValidating(c);
    THTTPCacheItem* item = THTTPCache_Write(&c->fChannelClass->fCache, spec);
    if (!item) {
        // A failure without its code would read as a page that came.
        TContentSpec_SetErrorCode(spec, TOVA_E_NOMEM);
        c->fResult = kFailed;
        return;
    }
    c->fCacheType = TOVA_HTTP_CACHE_TYPE_MEMORY;
    c->fCacheItemID = item;
}

int32_t HTTPChannel_WakeTime(THTTPChannelClass*) { return 0x7FFFFFFF; }

int32_t HTTPChannel_CheckCache(TContentChannelClass* base, TURLString url, int32_t method, TPostData* post,
                               int32_t request_id, uint32_t cache_mode, uint32_t bits, int32_t* out_type)
{
    auto* klass = reinterpret_cast<THTTPChannelClass*>(base);
    *out_type = 0;
    if (cache_mode == kModeReload || cache_mode == kModeNeverCached)
        return TOVA_HTTPCHANNEL_CACHE_LOAD;
    if (cache_mode != kModePreferCache && cache_mode != kModeCacheOnly &&
        !(klass->fFlags & TOVA_HTTPCHANNEL_FLAG_HTTPS_CACHE) && TURLString_IsHTTPS(url))
        return TOVA_HTTPCHANNEL_CACHE_LOAD;
    const bool history = (bits & TOVA_HTTPCHANNEL_CHECK_HISTORY) != 0;
    int32_t type = 2;
    THTTPCacheItem* item = nullptr;
    TContentCoreSpecInfo info;
    TContentCoreSpecInfo_Initialize(&info);
    bool found = false;
    if (!(bits & TOVA_HTTPCHANNEL_CHECK_SKIP)) {
        THTTPCacheKey key{url, method, post, request_id};
        found = klass->fCacheProcs.fFind(klass, &key, (bits & TOVA_HTTPCHANNEL_CHECK_ALIAS) ? tova_true : tova_false,
            &type, &item);
        if (found && !klass->fCacheProcs.fGetInfo(klass, type, item, &info))
            return TOVA_E_NOMEM;
    }
    // A copy the server asked not to reuse unasked serves only moves in the
    // history and cache-only loads.
    const bool dropped = found && !history && cache_mode != kModeCacheOnly && (info.fFlag & TOVA_CORESPEC_FLAG_NOCACHE);
    if (found && dropped)
        klass->fCacheProcs.fReleaseInfo(klass, type, item, &info);
    if (!found || dropped)
        return cache_mode == kModeCacheOnly ? TOVA_HTTPCHANNEL_CACHE_NONE : TOVA_HTTPCHANNEL_CACHE_LOAD;
    ++klass->fStatistics.fCacheHits;
    int32_t answer;
    if (cache_mode == kModeCacheOnly) {
        answer = TOVA_HTTPCHANNEL_CACHE_USE;
    } else if (info.fFlag & TOVA_CORESPEC_FLAG_PARTIAL) {
        answer = TOVA_HTTPCHANNEL_CACHE_REVALIDATE;
    } else if (!history && info.fExpiresType == TOVA_CONTENT_EXPIRE_MUST_REVALIDATE) {
        answer = TOVA_HTTPCHANNEL_CACHE_REVALIDATE;
    } else if (cache_mode == kModePreferCache) {
        answer = TOVA_HTTPCHANNEL_CACHE_USE;
    } else if (cache_mode == kModeDefault && (info.fFlag & kInfoValidated)) {
        answer = TOVA_HTTPCHANNEL_CACHE_USE;
    } else if (cache_mode == kModeRevalidate || (info.fFlag & kInfoExpired) ||
               info.fExpiresType != TOVA_CONTENT_EXPIRE_TIME) {
        answer = TOVA_HTTPCHANNEL_CACHE_REVALIDATE;
    } else {
        TTime now{};
        answer = tova_time_now(&now) && tova_time_compare(&now, &info.fExpires, TOVA_TIME_LE)
                     ? TOVA_HTTPCHANNEL_CACHE_USE
                     : TOVA_HTTPCHANNEL_CACHE_REVALIDATE;
    }
    if (answer == TOVA_HTTPCHANNEL_CACHE_REVALIDATE && method == TOVA_CONTENT_METHOD_POST)
        answer = TOVA_HTTPCHANNEL_CACHE_LOAD;
    if (answer != TOVA_HTTPCHANNEL_CACHE_LOAD)
        *out_type = type;
    klass->fCacheProcs.fReleaseInfo(klass, type, item, &info);
    return answer;
}

void HTTPChannel_SyncCache(TContentChannelClass* base)
{
    THTTPCache_SyncL2CacheInfo(&reinterpret_cast<THTTPChannelClass*>(base)->fCache);
}
