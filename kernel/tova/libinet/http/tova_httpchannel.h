// HTTP channel: loads one content record of the http or https scheme through
// the HTTP cache and an HTTP stream. For every load it first decides between
// a cached copy used as it is, revalidated with its validators, a partial
// copy resumed with a byte range, or a fresh fetch; then it drives one stream
// through its send, header and body phases and writes the body into the content record.
// It answers 304 and 206 to its validators, follows redirects (301 to 303
// turn a POST into a GET, 307 keeps it; only to http and https), answers 401
// and 407 through the authentication cache, waits for the host's connect,
// redirect and authentication dialogs, and after a load keeps a usable result
// in the HTTP cache.
//
// The class counts what its channels met (loads, cache hits, redirects,
// retries with credentials, stream errors, time-outs per phase, partial
// contents) and dumps the counts to the debug output.
//
// The cache procedures of the class (find, information, stick, use, delete,
// maintenance, wake time) are what the channel calls; the operator package
// may replace them with its own, which call these.
#pragma once

#include "tova/libinet/content/tova_contentclass.h"
#include "tova/libinet/http/tova_httpauth.h"
#include "tova/libinet/http/tova_httpcache.h"
#include "tova/libinet/http/tova_httpstream.h"

enum : int32_t {
    TOVA_HTTPCHANNEL_E_CONNECT_REFUSED = -185,
    TOVA_HTTPCHANNEL_E_AUTH_LIMIT = -597,
    TOVA_HTTPCHANNEL_E_REDIRECT_LIMIT = -598,
    // Answers of the redirect and authentication dialog procedures.
    TOVA_HTTPCHANNEL_DECLINE_REDIRECT = -178,
    TOVA_HTTPCHANNEL_NO_CREDENTIALS = -181,
    // Answer of the connect dialog procedure: a dialog is up, the load waits.
    TOVA_HTTPCHANNEL_DIALOG_RAISED = -2,
};

struct THTTPChannel;
struct THTTPChannelClass;

// 0 go on, TOVA_HTTPCHANNEL_DIALOG_RAISED to wait for the accept or reject,
// anything else refuses the load.
using THTTPChannelConnectDialogProc = int32_t (*)(THTTPChannel* channel, TFixedString url, int32_t method,
                                                  TPostData* post, void* user);
// 0 when a dialog is up (the channel waits for the accept or reject),
// TOVA_HTTPCHANNEL_DECLINE_REDIRECT to deliver the 3xx response, or an error
// that fails the load.
using THTTPChannelRedirectDialogProc = int32_t (*)(THTTPChannel* channel, int32_t status, uint32_t by_flags,
                                                   int32_t method, TFixedString url, TFixedString location,
                                                   void* user);
// 0 when a dialog is up (the channel waits for THTTPChannel_SetUserPass or
// THTTPChannel_CancelAuth), TOVA_HTTPCHANNEL_NO_CREDENTIALS to deliver the
// refusal as the content, or an error that fails the load.
using THTTPChannelAuthDialogProc = int32_t (*)(THTTPChannel* channel, int32_t target, int32_t scheme,
                                               const char* challenge, const char* realm, TFixedString url,
                                               TFixedString proxy_host, int32_t proxy_port, void* user);
// Called as a channel is closed, before its record goes: whoever still
// holds the channel for a dialog's answer must let it go.
using THTTPChannelCloseHookProc = void (*)(THTTPChannel* channel, void* user);
// After every handled response header: the result to use.
using THTTPChannelResponseProc = int32_t (*)(THTTPChannel* channel, int32_t result, void* user);
// Once the channel's stream has written its request (again for the request
// of a redirect or of a retry with credentials, not for a resend of the same
// request on a fresh connection): the stream holds the request text, the
// load record the POST body.
using THTTPChannelRequestProc = void (*)(THTTPChannel* channel, void* user);
// 0 when it filled the information, TOVA_E_NOTFOUND-like -5 when it has none.
using THTTPChannelAuthInfoProc = int32_t (*)(TFixedString url, int32_t* out_extra, THTTPAuthInfo* out_info,
                                             void* user);
// Whether a same-origin load may follow a redirect to the location.
using THTTPChannelRedirectCheckProc = tova_bool (*)(THTTPChannelClass* klass, TFixedString url,
                                                    TFixedString location);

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
    int32_t fPartialContents;  // partial contents met by cache maintenance
};

// Class flags.
enum : uint32_t {
    TOVA_HTTPCHANNEL_FLAG_PIPELINE = 0x01,
    TOVA_HTTPCHANNEL_FLAG_WHOLE_READS = 0x02,
    TOVA_HTTPCHANNEL_FLAG_HTTPS_CACHE = 0x04,      // https contents may come from the cache too
    TOVA_HTTPCHANNEL_FLAG_REDIRECT_DIALOG = 0x08,  // ask before following a redirect
    TOVA_HTTPCHANNEL_FLAG_AUTH_DIALOG = 0x10,
    TOVA_HTTPCHANNEL_FLAG_REFERER_NO_QUERY = 0x20,
    // Credentials survive a redirect; partial decoded contents are cached too.
    TOVA_HTTPCHANNEL_FLAG_KEEP_AUTH = 0x40,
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
// Request flag bits that the channel reads beyond the cache mode and by-flags.
enum : uint32_t {
    TOVA_HTTPCHANNEL_REQUEST_IDENTITY = 0x1000000,    // ask for the body without content coding
    TOVA_HTTPCHANNEL_REQUEST_NO_REFERER = 0x2000000,  // class option 2
    TOVA_HTTPCHANNEL_REQUEST_NO_COOKIE = 0x4000000,   // class option 1
    TOVA_HTTPCHANNEL_REQUEST_KEEP_CACHED = 0x10000000,
};
// Where a bound cached copy lies (beside TOVA_HTTP_CACHE_TYPE_*).
enum : int32_t { TOVA_CONTENT_CACHE_TYPE_PAGESAVECACHE = 4 };

// The class's cache procedures; the defaults work on the class's HTTP cache.
struct THTTPChannelCacheProcs {
    // A copy of the key when the low 16 bits of the type are 2 (the HTTP
    // cache); the type becomes where it lies. False with the item nil otherwise.
    tova_bool (*fFind)(THTTPChannelClass* klass, THTTPCacheKey* key, tova_bool alias, int32_t* io_type,
                       THTTPCacheItem** out_item);
    tova_bool (*fGetInfo)(THTTPChannelClass* klass, int32_t type, THTTPCacheItem* item, TContentCoreSpecInfo* out_info);
    void (*fReleaseInfo)(THTTPChannelClass* klass, int32_t type, THTTPCacheItem* item, TContentCoreSpecInfo* info);
    // Sticks (delta +1) or unsticks (-1) the channel's bound copy; *out_unstuck
    // tells whether it lay in a cache level.
    tova_bool (*fStick)(THTTPChannel* channel, int32_t delta, tova_bool* out_unstuck);
    // Hands the bound copy to the channel's content record: 0 or the cache's error.
    int32_t (*fUse)(THTTPChannel* channel, tova_bool alias, tova_bool validated);
    int32_t (*fDelete)(THTTPChannel* channel);
    void (*fMaintenance)(THTTPChannel* channel);
    // Milliseconds until the class wants to be called again.
    int32_t (*fWakeTime)(THTTPChannelClass* klass);
};

struct THTTPChannelClass {
    TContentChannelClass fBase;
    TContentClass* fContentClass;  // the owner stores its content class here
    HTTPStreamClass fStreamClass;
    THTTPCache fCache;
    int32_t fReadSize;
    int32_t fVersion;
    TString fExtraHeader;  // header lines added to every request
    THTTPChannelConnectDialogProc fConnectDialogProc;
    void* fConnectDialogUser;
    THTTPChannelRedirectDialogProc fRedirectDialogProc;
    void* fRedirectDialogUser;
    THTTPChannelAuthDialogProc fAuthDialogProc;
    void* fAuthDialogUser;
    THTTPChannelResponseProc fResponseProc;
    void* fResponseUser;
    THTTPChannelRequestProc fRequestProc;
    void* fRequestUser;
    uint32_t fSSLFlags;
    uint32_t fFlags;            // TOVA_HTTPCHANNEL_FLAG_*
    int32_t fDefaultFreshness;  // seconds, -1 none
    int32_t fStreamLimit;       // -1 no limit
    int32_t fHTTPStreams;       // open streams of all channels of the class
    THTTPChannelCacheProcs fCacheProcs;
    THTTPChannelAuthInfoProc fAuthInfoProc;
    THTTPChannelRedirectCheckProc fRedirectCheckProc;  // nil: the built-in check
    void* fAuthInfoUser;
    THTTPChannelLogProc fLogProc;  // nil: no log lines
    THTTPChannelCloseHookProc fCloseHookProc;
    void* fCloseHookUser;
    THTTPChannelStatistics fStatistics;
};

// Flags of a channel.
enum : uint16_t {
    TOVA_HTTPCHANNEL_HEADER_DONE = 0x0001,
    TOVA_HTTPCHANNEL_DISCARD = 0x0002,
    TOVA_HTTPCHANNEL_REDIRECT = 0x0004,
    TOVA_HTTPCHANNEL_AUTH_RETRY = 0x0008,
    TOVA_HTTPCHANNEL_WAIT_CONNECT = 0x0010,
    TOVA_HTTPCHANNEL_WAIT_REDIRECT = 0x0020,
    TOVA_HTTPCHANNEL_WAIT_AUTH = 0x0040,
    TOVA_HTTPCHANNEL_VALIDATING = 0x0080,
    TOVA_HTTPCHANNEL_RANGES = 0x0100,
    TOVA_HTTPCHANNEL_FROM_CACHE = 0x0200,
    TOVA_HTTPCHANNEL_REQUEST_TOLD = 0x0400,  // the stream's request went to the request proc
    TOVA_HTTPCHANNEL_DELETE_ON_CLOSE = 0x1000,
    TOVA_HTTPCHANNEL_NO_CACHE = 0x2000,
    TOVA_HTTPCHANNEL_CODED = 0x4000,
};

struct THTTPChannel {
    THTTPChannelClass* fChannelClass;
    int32_t fStreamState;  // -2 before the connect check, -1 after it, then the stream's state
    THTTPChannel* fSelf;
    TFixedString fURL;
    int32_t fMethod;
    THTTPStream* fStream;
    int32_t fResult;
    uint16_t fFlag;  // TOVA_HTTPCHANNEL_HEADER_DONE ...
    int16_t fStatusCode;
    int32_t fLastState;
    TContentSpec* fContentSpec;
    uint32_t fRequestFlag;
    int32_t fCacheType;  // where the bound cached copy lies, 0 none
    THTTPCacheItem* fCacheItemID;
    TString fValidators[4];  // If-Range, Range, If-None-Match, If-Modified-Since
    TString fCookie;
    int32_t fReceived;
    int32_t fTotal;
    int32_t fUserValue;
};

tova_bool HTTPChannel_Initialize(THTTPChannelClass* klass, const TMIMEInfo* mime, const URLSchemeInfo* schemes);
void HTTPChannel_Finalize(THTTPChannelClass* klass);
// The hooks a host sets with the pointer each is called back with:
// X(setter name, procedure type, procedure field, pointer field)
#define TOVA_HTTPCHANNEL_HOOKS(X)                                                               \
    X(SetConnectDialogProc, THTTPChannelConnectDialogProc, fConnectDialogProc, fConnectDialogUser) \
    X(SetRedirectDialogProc, THTTPChannelRedirectDialogProc, fRedirectDialogProc, fRedirectDialogUser) \
    X(SetAuthDialogProc, THTTPChannelAuthDialogProc, fAuthDialogProc, fAuthDialogUser)             \
    X(SetResponseProc, THTTPChannelResponseProc, fResponseProc, fResponseUser)                     \
    X(SetRequestProc, THTTPChannelRequestProc, fRequestProc, fRequestUser)                         \
    X(SetAuthInfoProc, THTTPChannelAuthInfoProc, fAuthInfoProc, fAuthInfoUser)                     \
    X(SetCloseHook, THTTPChannelCloseHookProc, fCloseHookProc, fCloseHookUser)

#define TOVA_HTTPCHANNEL_HOOK_DECLARE(setter, Proc, procField, userField) \
    void HTTPChannel_##setter(THTTPChannelClass* klass, Proc proc, void* user);
TOVA_HTTPCHANNEL_HOOKS(TOVA_HTTPCHANNEL_HOOK_DECLARE)
#undef TOVA_HTTPCHANNEL_HOOK_DECLARE
void HTTPChannel_SetLogProc(THTTPChannelClass* klass, THTTPChannelLogProc proc);
// The counters through the debug output, one line per print; only the
// stream-error codes that occurred are listed.
void HTTPChannel_DumpStatistics(THTTPChannelClass* klass);

// The cache decision for a load: TOVA_HTTPCHANNEL_CACHE_* (and where the
// copy lies through `out_type`, 0 for LOAD and NONE), or TOVA_E_NOMEM when
// the copy's information cannot be read. `bits` are TOVA_HTTPCHANNEL_CHECK_*.
int32_t HTTPChannel_CheckCache(TContentChannelClass* base, TURLString url, int32_t method, TPostData* post,
                               int32_t request_id, uint32_t cache_mode, uint32_t bits, int32_t* out_type);
// Writes the file level's index when it changed.
void HTTPChannel_SyncCache(TContentChannelClass* base);

// The default cache procedures.
tova_bool HTTPChannel_CacheFind(THTTPChannelClass* klass, THTTPCacheKey* key, tova_bool alias, int32_t* io_type,
                                THTTPCacheItem** out_item);
tova_bool HTTPChannel_CacheGetInfo(THTTPChannelClass* klass, int32_t type, THTTPCacheItem* item,
                                   TContentCoreSpecInfo* out_info);
void HTTPChannel_CacheReleaseInfo(THTTPChannelClass* klass, int32_t type, THTTPCacheItem* item,
                                  TContentCoreSpecInfo* info);
tova_bool THTTPChannel_CacheStick(THTTPChannel* channel, int32_t delta, tova_bool* out_unstuck);
int32_t THTTPChannel_CacheUse(THTTPChannel* channel, tova_bool alias, tova_bool validated);
int32_t THTTPChannel_CacheDelete(THTTPChannel* channel);
void THTTPChannel_CacheMaintenance(THTTPChannel* channel);
int32_t HTTPChannel_WakeTime(THTTPChannelClass* klass);

// The content channel procedures (the class's fBase holds them).
THTTPChannel* THTTPChannel_Open(THTTPChannelClass* klass, TContentSpec* spec, uint32_t request_flags);
void THTTPChannel_Close(THTTPChannel* channel, TContentSpec* spec);
int32_t THTTPChannel_Progress(THTTPChannel* channel, TContentSpec* spec, int32_t* out_wake_time);
void THTTPChannel_Abort(THTTPChannel* channel, TContentSpec* spec);
// 1 asks to keep the loaded content in the file level, 0 forbids caching it.
void THTTPChannel_CacheHint(THTTPChannel* channel, tova_bool persist);

// The host's answers to the dialogs.
void THTTPChannel_AcceptConnect(THTTPChannel* channel);
void THTTPChannel_RejectConnect(THTTPChannel* channel);
void THTTPChannel_AcceptRedirect(THTTPChannel* channel, int32_t method, TFixedString location);
void THTTPChannel_RejectRedirect(THTTPChannel* channel);
// Stores a user name and password for the realm (Basic 0 or Digest 1) and
// retries; true when they were stored.
tova_bool THTTPChannel_SetUserPass(THTTPChannel* channel, int32_t scheme, int32_t target, const char* challenge,
                                   const char* realm, const char* user, const char* password,
                                   TFixedString proxy_host, int32_t proxy_port, tova_bool keep_user,
                                   tova_bool keep_password);
void THTTPChannel_CancelAuth(THTTPChannel* channel);
// True when the channel sends its form data again: the request was sent once
// and is repeated for a followed redirect or a retry with credentials.
tova_bool THTTPChannel_IsReposting(const THTTPChannel* channel);
tova_bool THTTPChannel_IsWaitforConnectDialog(const THTTPChannel* channel);
tova_bool THTTPChannel_IsWaitforRedirectDialog(const THTTPChannel* channel);
tova_bool THTTPChannel_IsWaitforAuthDialog(const THTTPChannel* channel);
tova_bool THTTPChannel_IsValidating(const THTTPChannel* channel);
tova_bool THTTPChannel_IsPostResend(const THTTPChannel* channel);
tova_bool THTTPChannel_HasCertificates(const THTTPChannel* channel);
inline int32_t THTTPChannel_GetUserValue(const THTTPChannel* channel) { return channel->fUserValue; }
inline void THTTPChannel_SetUserValue(THTTPChannel* channel, int32_t value) { channel->fUserValue = value; }
