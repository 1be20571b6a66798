// The HTTP channel: the content hub's channel for "http:" and "https:". A
// load is answered from the HTTP cache, by a conditional request that
// validates a cached copy, or by a fresh request on an HTTP stream; the
// channel fills the load with status, header and body, follows redirections
// and authentication challenges, asks the browser's dialogs through
// procedures, and decides what goes back into the cache when a load ends.
#pragma once

#include "tova/libinet/content/tova_content_hub.h"
#include "tova/libinet/http/tova_http_cache.h"
#include "tova/libinet/http/tova_http_stream.h"

namespace tova2::http {

inline constexpr uint32_t TOVA_HTTP_CHANNEL_DEFAULT_SSL_FLAG = 7;  // SSL 2.0, SSL 3.0 and TLS 1.0
inline constexpr int32_t TOVA_HTTP_CHANNEL_READ_SIZE = 16384;
inline constexpr int32_t TOVA_HTTP_CHANNEL_SOURCE_CACHE = 7;

// Channel codes beside the stream's.
enum : int32_t {
    TOVA_HTTP_CHANNEL_E_REDIRECT_REFUSED = -180,
    TOVA_HTTP_CHANNEL_E_NO_LOCATION = -181,
    TOVA_HTTP_CHANNEL_E_NO_REALM = -182,
    TOVA_HTTP_CHANNEL_E_NO_CHALLENGE = -183,
    TOVA_HTTP_CHANNEL_E_UNKNOWN_SCHEME = -184,
    TOVA_HTTP_CHANNEL_E_REFUSED = -185,
    TOVA_HTTP_CHANNEL_E_NO_CACHE = -186,
    TOVA_HTTP_CHANNEL_E_AUTH_LIMIT = -597,
    TOVA_HTTP_CHANNEL_E_REDIRECT_LIMIT = -598,
};

// Channel states.
enum : int32_t {
    kHTTPChannel_Working = 0,
    kHTTPChannel_Answered = 1,
    kHTTPChannel_Rerequest = 2,
    kHTTPChannel_Finished = 3,
    kHTTPChannel_Waiting = 4,
    kHTTPChannel_NoAnswer = -1,
};

// Channel flags.
enum : uint16_t {
    iTHTTPChannel_HeaderHandled = 0x1,
    iTHTTPChannel_DropBody = 0x2,
    iTHTTPChannel_Redirection = 0x4,
    iTHTTPChannel_Credentials = 0x8,
    iTHTTPChannel_IsWaitforConnectDialog = 0x10,
    iTHTTPChannel_IsWaitforRedirectDialog = 0x20,
    iTHTTPChannel_IsWaitforAuthDialog = 0x40,
    iTHTTPChannel_IsValidating = 0x80,
    iTHTTPChannel_AcceptRanges = 0x100,
    iTHTTPChannel_Persistent = 0x200,
    iTHTTPChannel_DeleteCached = 0x1000,
    iTHTTPChannel_NoMemoryCache = 0x2000,
};

// Request flags the channel reads.
inline constexpr uint32_t TOVA_HTTP_CHANNEL_MODE_RELOAD = 0x800;
inline constexpr uint32_t TOVA_HTTP_CHANNEL_MODE_NORMAL = 0x1000;
inline constexpr uint32_t TOVA_HTTP_CHANNEL_MODE_PREFER_CACHE = 0x1400;
inline constexpr uint32_t TOVA_HTTP_CHANNEL_MODE_CACHE_ONLY = 0x1800;
inline constexpr uint32_t TOVA_HTTP_CHANNEL_REVALIDATE_ONLY = 0x30000;
inline constexpr uint32_t TOVA_HTTP_CHANNEL_NO_ERROR_PAGE = 0x80000;
inline constexpr uint32_t TOVA_HTTP_CHANNEL_PAGE_SAVE = 0x40000000;

// Cache decision answers and lookup flags.
enum : int32_t { kHTTPCache_Fetch = 0, kHTTPCache_Validate = 1, kHTTPCache_Use = 2, kHTTPCache_None = 3 };
enum : uint32_t { kHTTPLookup_Forced = 0x1, kHTTPLookup_Exact = 0x2, kHTTPLookup_Skip = 0x4 };
// Item info flags the decision reads (with the partial flag of the load core).
inline constexpr uint32_t TOVA_HTTP_CACHEINFO_MUST_FETCH = 0x2;
inline constexpr uint32_t TOVA_HTTP_CACHEINFO_VALIDATED = 0x20;

struct THTTPChannel;
struct THTTPChannelClass;

// The browser core's procedures: 0 goes on, -2 (connect) or 0 (dialogs) waits
// for the browser's answer, any other result is the load's error.
using THTTPConnectConfirmProc = int32_t (*)(THTTPChannel* channel, int32_t window, TURLString url,
                                            uint32_t request_flags, void* data);
using THTTPRedirectDialogProc = int32_t (*)(THTTPChannel* channel, int32_t window, int32_t status,
                                            uint32_t request_flags, int32_t method, TURLString url,
                                            TURLString new_url, void* data);
using THTTPAuthDialogProc = int32_t (*)(THTTPChannel* channel, int32_t window, int32_t target, int32_t scheme,
                                        const char* challenge, const char* realm, TURLString url,
                                        TFixedString proxy_host, int32_t proxy_port, void* data);
using THTTPHeaderReceivedProc = int32_t (*)(THTTPChannel* channel, int32_t state, void* data);
using THTTPContentDeletedProc = void (*)(THTTPChannel* channel, TContentSpec* spec, void* data);
// Stores credentials for the URL before its first request; TOVA_E_NOTFOUND for none.
using THTTPFetchAuthInfoProc = int32_t (*)(THTTPChannelClass* klass, TURLString url, int32_t target, void* data);
using THTTPChannelDebugProc = void (*)(const char* text);

// Failures by code: index minus the code for -1 to -6, 0 for any other.
inline constexpr int32_t TOVA_HTTP_CHANNEL_FAILURE_SLOTS = 7;

struct THTTPChannelStatistics {
    int32_t fChannels;
    int32_t fCacheLookups;
    int32_t fRedirections;
    int32_t fRerequests;
    int32_t fFailures[TOVA_HTTP_CHANNEL_FAILURE_SLOTS];
    int32_t fSendTimeouts;
    int32_t fHeaderTimeouts;
    int32_t fEntityTimeouts;
    int32_t fNotStored;
};

// The cache adapter the channel reads the HTTP cache through.
struct THTTPChannelCacheProcs {
    THTTPCacheEntry* (*fFindItem)(THTTPChannelClass* klass, const THTTPCacheKey* key, tova_bool resolve_alias,
                                  int32_t* out_kind);
    tova_bool (*fItemInfo)(THTTPChannelClass* klass, int32_t kind, THTTPCacheEntry* entry, ContentCacheInfo* out_info);
    void (*fRelease)(THTTPChannelClass* klass, ContentCacheInfo* info);
    tova_bool (*fStick)(THTTPChannel* channel, int32_t delta);
    int32_t (*fLoad)(THTTPChannel* channel);
    void (*fDelete)(THTTPChannel* channel);
};

struct THTTPChannelClass {
    TContentChannel fProcs;
    intptr_t fBrowserData[2];
    HTTPStream fHTTPStream;
    THTTPCacheStore fCache;
    int32_t fReadSize;
    int32_t fHTTPVersion;
    TString fExtraHeaders;  // nil: empty
    THTTPConnectConfirmProc fConnectConfirm;
    void* fConnectConfirmData;
    THTTPRedirectDialogProc fRedirectDialog;
    void* fRedirectDialogData;
    THTTPAuthDialogProc fAuthDialog;
    void* fAuthDialogData;
    THTTPHeaderReceivedProc fHeaderReceived;
    void* fHeaderReceivedData;
    THTTPContentDeletedProc fContentDeleted;
    void* fContentDeletedData;
    uint32_t fSSLFlags;
    tova_bool fPipelining;
    tova_bool fReadWholeBuffer;
    tova_bool fCacheHTTPS;
    tova_bool fRedirectDialogEnabled;
    tova_bool fAuthDialogEnabled;
    int32_t fHeaderParserSetting;
    const char* fExpiredPage;
    int32_t fMaxStreams;  // -1 none
    int32_t fHTTPStreams;
    THTTPChannelCacheProcs fCacheProcs;
    THTTPFetchAuthInfoProc fFetchAuthInfoProc;
    void* fFetchAuthInfoData;
    THTTPChannelDebugProc fDebugPrint;
    THTTPChannelStatistics fStatistics;
};

struct THTTPChannel {
    THTTPChannelClass* fClass;
    THTTPChannel* fSelf;
    TURLString fURL;
    int32_t fMethod;
    TString fBody;
    int32_t fBodyLength;
    int32_t fStreamStateSeen;  // -2 not started, -1 starting
    THTTPStream* fStream;
    int32_t fState;
    uint16_t fFlags;
    int16_t fStatusCode;
    int32_t fStreamStateReported;
    TContentSpec* fContentSpec;
    uint32_t fRequestFlags;
    int32_t fCacheType;  // 0 none, TOVA_HTTPCACHE_IN_* where the copy is
    THTTPMemoryCacheEntry* fCacheItemID;  // the memory entry once the copy is in use
    TString fIfRange;
    TString fRange;
    TString fIfNoneMatch;
    TString fIfModifiedSince;
    TString fCookie;
    // The challenge awaiting the browser's credentials.
    int32_t fAuthTarget;
    int32_t fAuthScheme;
    char* fAuthChallenge;
    char* fAuthRealm;
    tova_bool fConnectAsked;
};

tova_bool THTTPChannelClass_Initialize(THTTPChannelClass* klass, intptr_t browser_a, intptr_t browser_b);
void THTTPChannelClass_Finalize(THTTPChannelClass* klass);
// A build's stream rules (kHTTPRules_*) for the class's streams; with
// kHTTPRules_NoTraces the channel and both cache levels trace nothing either.
void THTTPChannelClass_SetRules(THTTPChannelClass* klass, uint32_t rules);
// 0, or -6 without memory (the old lines stay).
int32_t THTTPChannelClass_SetExtraHeaders(THTTPChannelClass* klass, const char* lines, int32_t length);

THTTPChannel* THTTPChannel_Open(THTTPChannelClass* klass, TContentSpec* spec, uint32_t request_flags);
int32_t THTTPChannel_Progress(THTTPChannel* channel, TContentSpec* spec, int32_t* out_wait);
void THTTPChannel_Abort(THTTPChannel* channel);
void THTTPChannel_Delete(THTTPChannel* channel, TContentSpec* spec);
void THTTPChannel_Keep(THTTPChannel* channel, tova_bool keep);
int32_t THTTPChannel_CacheDecision(THTTPChannelClass* klass, TURLString url, int32_t method, TString body,
                                   uint32_t cache_mode, uint32_t lookup_flags, int32_t* out_kind);

// The browser's answers to the dialogs.
void THTTPChannel_ConnectAccepted(THTTPChannel* channel);
void THTTPChannel_ConnectRefused(THTTPChannel* channel);
void THTTPChannel_RedirectAnswer(THTTPChannel* channel, TURLString new_url);
void THTTPChannel_RedirectRefused(THTTPChannel* channel);
// 0, or -6 when the credentials cannot be kept (the load then fails).
int32_t THTTPChannel_AuthAnswer(THTTPChannel* channel, const char* user, const char* password);
void THTTPChannel_AuthCancelled(THTTPChannel* channel);

}  // namespace tova2::http
