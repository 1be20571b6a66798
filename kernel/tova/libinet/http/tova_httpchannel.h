// HTTP channel in its least form: loads one content spec of the http or https
// scheme through the HTTP cache and an HTTP stream: a cached copy used as it
// is or revalidated with its validators (a partial one resumed with a byte
// range), redirects (301 to 303 turn a POST into a GET, 307 keeps it; only
// to http and https), a 401 or 407 answered through the class's credentials
// procedure, and the result kept in the HTTP cache.
//
// A body cut short by a server that takes byte ranges is kept as a partial
// copy and resumed with Range and If-Range; a 206 appends to it.
//
// The class counts what its channels met (loads, cache hits, redirects,
// retries with credentials, stream errors, time-outs per phase, partial
// contents) and dumps the counts to the debug output.
//
// The cache decision is the class's check-cache procedure, over the class's
// find, information and wake-time procedures, which the operator package
// may replace with its own (calling these).
//
// Not yet here: the connect, redirect and authentication dialogs that wait
// for the browser; the per-channel cache procedures (stick, use, delete,
// maintenance) are still the channel's own steps.
#pragma once

#include "tova/libinet/content/tova_contentclass.h"
#include "tova/libinet/http/tova_httpcache.h"
#include "tova/libinet/http/tova_httpstream.h"

enum : int32_t {
    TOVA_HTTPCHANNEL_E_REDIRECT_LIMIT = -598,
};

struct THTTPChannel;
// Asked for credentials after a 401 or 407: answers by storing them with
// THTTPChannel_SetUserPass and returning 0, or returns -181 to deliver the
// refusal as the content.
using THTTPChannelCredentialsProc = int32_t (*)(THTTPChannel* channel, int32_t target, int32_t scheme,
                                                const char* challenge, const char* realm, TFixedString url,
                                                void* user);

// Prints one log line of the channel: called with "%s" and the text.
using THTTPChannelLogProc = int (*)(const char* format, ...);

enum : int32_t {
    TOVA_HTTPCHANNEL_TIMEOUT_SENDING = 0,
    TOVA_HTTPCHANNEL_TIMEOUT_HEADER = 1,
    TOVA_HTTPCHANNEL_TIMEOUT_ENTITY = 2,
};

struct THTTPChannelStatistics {
    int32_t fChannel;     // channels opened
    int32_t fCacheHits;   // cached copies found by the cache decision
    int32_t fRedirect;    // redirects followed
    int32_t fAuthRetry;   // requests sent again with credentials
    int32_t fStreamErrors[7];  // index n for code -n (1 to 6), 0 for any other code
    int32_t fTimeouts[3];      // sending, receiving the header, receiving the entity
    int32_t fPartialContents;  // partial contents kept
};

enum : uint32_t {
    TOVA_HTTPCHANNEL_FLAG_PIPELINE = 0x01,
    TOVA_HTTPCHANNEL_FLAG_WHOLE_READS = 0x02,
    TOVA_HTTPCHANNEL_FLAG_HTTPS_CACHE = 0x04,  // https contents may come from the cache too
};
// Bits of the cache check.
enum : uint32_t {
    TOVA_HTTPCHANNEL_CHECK_HISTORY = 0x01,  // the request moves in the session history
    TOVA_HTTPCHANNEL_CHECK_ALIAS = 0x02,    // resolve URL aliases
    TOVA_HTTPCHANNEL_CHECK_SKIP = 0x04,     // no cache lookup
};
// Answers of the cache check.
enum : int32_t {
    TOVA_HTTPCHANNEL_CACHE_LOAD = 0,
    TOVA_HTTPCHANNEL_CACHE_REVALIDATE = 1,
    TOVA_HTTPCHANNEL_CACHE_USE = 2,
    TOVA_HTTPCHANNEL_CACHE_NONE = 3,
};

struct THTTPChannelClass;
// The class's cache procedures; the defaults work on the class's HTTP cache.
struct THTTPChannelCacheProcs {
    // A copy of the key when the low 16 bits of the type are 2 (the HTTP
    // cache); the type becomes where it lies. False with the item nil otherwise.
    tova_bool (*fFind)(THTTPChannelClass* klass, THTTPCacheKey* key, tova_bool alias, int32_t* io_type,
                       THTTPCacheItem** out_item);
    tova_bool (*fGetInfo)(THTTPChannelClass* klass, int32_t type, THTTPCacheItem* item, TContentCoreSpecInfo* out_info);
    void (*fReleaseInfo)(THTTPChannelClass* klass, int32_t type, THTTPCacheItem* item, TContentCoreSpecInfo* info);
    // Milliseconds until the class wants to be called again.
    int32_t (*fWakeTime)(THTTPChannelClass* klass);
};

struct THTTPChannelClass {
    TContentChannelClass fBase;
    HTTPStreamClass fStreamClass;
    THTTPCache fCache;
    int32_t fReadSize;
    int32_t fVersion;
    uint32_t fSSLFlags;
    THTTPChannelCredentialsProc fCredentialsProc;
    void* fCredentialsUser;
    uint32_t fFlags;  // TOVA_HTTPCHANNEL_FLAG_*
    THTTPChannelCacheProcs fCacheProcs;
    THTTPChannelLogProc fLogProc;  // nil: no log lines
    THTTPChannelStatistics fStatistics;
};

struct THTTPChannel {
    THTTPChannelClass* fClass;
    TContentSpec* fSpec;
    TFixedString fURL;
    int32_t fMethod;
    uint32_t fRequestFlag;
    THTTPStream* fStream;
    int32_t fResult;
    int32_t fStatusCode;
    int32_t fCacheType;      // where the bound cached copy lies, 0 none
    TString fValidators[4];  // If-Range, Range, If-None-Match, If-Modified-Since
    tova_bool fValidating;
    tova_bool fWriting;
    tova_bool fResuming;  // appending the rest of a partial copy
    tova_bool fPersist;   // the owner asked to keep the content in the file level
    tova_bool fNoCache;   // the owner forbade caching it
};

tova_bool HTTPChannel_Initialize(THTTPChannelClass* klass, const TMIMEInfo* mime, const URLSchemeInfo* schemes);
void HTTPChannel_Finalize(THTTPChannelClass* klass);
// The cache decision for a load: TOVA_HTTPCHANNEL_CACHE_* (and where the
// copy lies through `out_type`, 0 for LOAD and NONE), or TOVA_E_NOMEM when
// the copy's information cannot be read. `bits` are TOVA_HTTPCHANNEL_CHECK_*.
int32_t HTTPChannel_CheckCache(TContentChannelClass* base, TURLString url, int32_t method, TPostData* post,
                               int32_t request_id, uint32_t cache_mode, uint32_t bits, int32_t* out_type);
// Writes the file level's index when it changed.
void HTTPChannel_SyncCache(TContentChannelClass* base);
tova_bool HTTPChannel_CacheFind(THTTPChannelClass* klass, THTTPCacheKey* key, tova_bool alias, int32_t* io_type,
                                THTTPCacheItem** out_item);
tova_bool HTTPChannel_CacheGetInfo(THTTPChannelClass* klass, int32_t type, THTTPCacheItem* item,
                                   TContentCoreSpecInfo* out_info);
void HTTPChannel_CacheReleaseInfo(THTTPChannelClass* klass, int32_t type, THTTPCacheItem* item,
                                  TContentCoreSpecInfo* info);
int32_t HTTPChannel_WakeTime(THTTPChannelClass* klass);
void HTTPChannel_SetLogProc(THTTPChannelClass* klass, THTTPChannelLogProc proc);
// The counters through the debug output, one line per print; only the
// stream-error codes that occurred are listed.
void HTTPChannel_DumpStatistics(THTTPChannelClass* klass);
void HTTPChannel_SetCredentialsProc(THTTPChannelClass* klass, THTTPChannelCredentialsProc proc, void* user);
// Stores a user name and password for the realm (Basic 0 or Digest 1).
tova_bool THTTPChannel_SetUserPass(THTTPChannel* channel, int32_t scheme, int32_t target, const char* challenge,
                                   const char* realm, const char* user, const char* password);
