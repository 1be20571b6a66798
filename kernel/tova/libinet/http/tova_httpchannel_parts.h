// HTTP channel: what the channel's own files share: the cache modes, the
// flags of a cached copy, the results of a step and the channel's flag words.
#pragma once

#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/http/tova_httpchannel.h"

namespace httpchannel {

// The request's cache modes (its flag word's cache-mode field), by what the
// channel does with each; the content request names the first of them.
enum : uint32_t {
    kModeReload = TOVA_CONTENT_CACHEMODE_BYPASS,
    kModeDefault = TOVA_CONTENT_CACHEMODE_DEFAULT,
    kModeCacheOnly = TOVA_CONTENT_CACHEMODE_CACHEONLY,
    kModeNeverCached = TOVA_CONTENT_CACHEMODE_BYPASS2,
    kModePreferCache = TOVA_CONTENT_CACHEMODE_PREFERCACHE,
    kModeRevalidate = TOVA_CONTENT_CACHEMODE_REVALIDATE,
};
// Flags of a cached copy (core record and its information): confirmed by a
// 304 or 206, marked expired by the cache; the load went through the proxy.
enum : uint32_t { kInfoValidated = 0x20, kInfoExpired = 0x80, kCoreViaProxy = 0x01 };
// Results of a step beside the content layer's: waiting for a dialog or a free stream.
enum : int32_t {
    kWorking = 0,
    kDone = TOVA_CONTENT_SIGDONE,
    kWaiting = 2,
    kFailed = TOVA_CONTENT_SIGDONE | TOVA_CONTENT_SIGERROR,
    kSleeping = 4,
    kReopen = TOVA_CONTENT_SIGREOPEN | TOVA_CONTENT_SIGERROR,
};

inline uint32_t CacheMode(const THTTPChannel* c) { return c->fRequestFlag & TOVA_CONTENT_CACHEMODE_MASK; }
inline uint32_t ByFlags(const THTTPChannel* c) { return c->fRequestFlag & TOVA_CONTENT_BY_MASK; }
inline bool Has(const THTTPChannel* c, uint16_t bits) { return (c->fFlag & bits) != 0; }
inline void Set(THTTPChannel* c, uint16_t bits) { c->fFlag = uint16_t(c->fFlag | bits); }
inline void Clear(THTTPChannel* c, uint16_t bits) { c->fFlag = uint16_t(c->fFlag & ~bits); }

inline THTTPCacheKey KeyOf(const THTTPChannel* c)
{
    return THTTPCacheKey{c->fURL, c->fMethod, c->fContentSpec->fPostData, c->fContentSpec->fRequestID};
}

inline void Log(const THTTPChannelClass* klass, const char* text)
{
    if (klass->fLogProc)
        klass->fLogProc("%s", text);
}
inline void Log(const THTTPChannel* c, const char* text) { Log(c->fChannelClass, text); }

// Ends the validation: the bound copy unstuck and unbound. True when the copy
// lay in a cache level (not in the in-use table).
bool ClearValidating(THTTPChannel* c);
void SetCoreFlag(THTTPChannel* c, uint32_t bits, bool on);

}  // namespace httpchannel
