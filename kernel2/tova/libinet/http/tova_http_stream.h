// The HTTP stream library: one class record (HTTPStream) with its settings,
// name cache, DNS client, connection pool and cookie store, and any number
// of streams, one for each request/response exchange. A stream builds its
// request, then SendRequest and ReceiveResponse drive it through a fixed
// sequence of states; nothing blocks: a call that has to wait answers -2 or
// -3 and is made again later.
#pragma once

#include "tova/libinet/http/tova_http_cookie.h"
#include "tova/libinet/http/tova_http_auth.h"
#include "tova/libinet/http/tova_stream_inflate.h"
#include "tova/libinet/http/tova_stream_pool.h"
#include "tova/libinet/resolver/tova_dns.h"
#include "tova/libinet/url/tova_url_string.h"
#include "tova/libtova/token/tova_token.h"
#include "tova/libtova/tova_base.h"

#include "kernel/tova/libinet/http/tova_httpstream_ids.h"

namespace tova2::http {

// The state, method, version and scheme numbers (TOVA_HTTP_STREAM_ST_*,
// TOVA_HTTP_METHOD_*, TOVA_HTTP_VERSION_*, TOVA_HTTP_SCHEME_*) are the ones
// both lines' stream libraries use.
inline constexpr int32_t TOVA_HTTP_STREAM_STATES = 22;
// The state names, for tracing.
const char* HTTPStream_StateName(int32_t state);

// Class flags.
enum : uint32_t {
    kHTTPClass_UseProxy = 0x1,
    kHTTPClass_ProxyAddressCached = 0x2,
    kHTTPClass_HTTP11OverProxy = 0x4,
    kHTTPClass_SendReferer = 0x8,
    kHTTPClass_ProxyConnection = 0x10,
    kHTTPClass_SendCookies = 0x20,
    kHTTPClass_Bit6 = 0x40,
};

// Stream flags.
enum : uint32_t {
    kHTTPStream_Pipelined = 0x1,
    kHTTPStream_FormBody = 0x2,  // form data or text, not multipart
    kHTTPStream_ThroughProxy = 0x4,
    kHTTPStream_RequestComplete = 0x8,
    kHTTPStream_HeaderReceived = 0x10,
    kHTTPStream_Chunked = 0x20,
    kHTTPStream_LastChunk = 0x40,
    kHTTPStream_Trailers = 0x80,
    kHTTPStream_KeepAlive = 0x100,
    kHTTPStream_Close = 0x200,
    kHTTPStream_SessionOffered = 0x400,
    kHTTPStream_SessionResumed = 0x800,
    kHTTPStream_ExplicitPort = 0x1000,
    kHTTPStream_TextPlain = 0x2000,
    kHTTPStream_Deflate = 0x4000,
    kHTTPStream_Gzip = 0x8000,
    kHTTPStream_HandshakeHeld = 0x20000,
    kHTTPStream_Identity = 0x40000,
};

// Post data types.
enum : int32_t { kHTTPPost_Text = 2, kHTTPPost_Multipart = 4 };

// Notification events besides the state numbers.
enum : int32_t { kHTTPNotify_RequestBuilt = 0, kHTTPNotify_Deleted = 21 };

inline constexpr int32_t TOVA_HPHDR_RESTRICT_WORDS = 2;
using THTTPHeaderMask = uint32_t[TOVA_HPHDR_RESTRICT_WORDS];

// A row of the header-name token table: the token, then the header's class.
struct THTTPHeaderTokenEntry {
    TToken fToken;
    int32_t fClass;
};
// The row of a header name given with its colon (the length counts it),
// ASCII case ignored; nil for any other name.
const THTTPHeaderTokenEntry* HTTPHeader_LookupToken(const char* name, int32_t length);
// The keyword's token (its index in the keyword list), -1 for any other text.
int32_t HTTPKeyword_Lookup(const char* text, int32_t length);

struct THTTPStream;
struct HTTPStream;

// A growing text owned by its record (kernel memory; nil until written).
struct THTTPText {
    char* fData;
    int32_t fLength;
    int32_t fCapacity;
};

struct THTTPNameCacheEntry {
    THTTPNameCacheEntry* fNext;
    TFixedString fHost;
    TPeerAddress fAddress;
};

using THTTPWakeUpProc = void (*)(void* data);
using THTTPNotifyProc = void (*)(THTTPStream* stream, TURLString url, int32_t event, void* data);
using THTTPDebugPrintProc = void (*)(const char* text);
using THTTPStateTraceProc = void (*)(THTTPStream* stream);
using THTTPRequestReadyHook = tova_bool (*)(THTTPStream* stream);
using THTTPConnectResponseHook = int32_t (*)(THTTPStream* stream, const char* header, int32_t length, void* data);
// SSL procedures relayed to the browser: (connection, argument, data).
using THTTPSSLProc = int32_t (*)(TSSL* ssl, intptr_t argument, void* data);

struct THTTPSSLProcSlot {
    THTTPSSLProc fProc;
    void* fData;
};

// The class record.
struct HTTPStream {
    TDNS fDNS;
    THTTPStreamPool fPool;
    THTTPAuthCache fAuthCache;
    uint32_t fFlags;
    int32_t fHTTPPort, fHTTPSPort;
    int32_t fMaxRequestLine, fMaxRequestHeader, fMaxRequestBody;  // -1 none
    TFixedString fProxyHost;
    TPeerAddress fProxyAddress;
    int32_t fProxyHTTPPort, fProxyHTTPSPort;
    char* fNoProxy;  // host names separated by commas; nil empty
    TFixedString fUserAgent;
    char* fDefaultHeaders;  // each line ending CR LF; nil none
    THTTPCookieJar fCookies;
    THTTPNameCacheEntry* fNameCache;  // most recently used first
    int32_t fNameCacheMax;
    int32_t fMaxResponseHeader, fMaxInterim;  // -1 none
    int32_t fConnectTimeout, fReadTimeout, fWriteTimeout;
    THTTPRequestReadyHook fRequestReadyHook;
    THTTPConnectResponseHook fConnectResponseHook;
    void* fConnectResponseData;
    THTTPHeaderMask fRequestMask, fResponseMask;
    THTTPStream* fStreams;  // the live streams
    THTTPWakeUpProc fWakeUp;
    void* fWakeUpData;
    THTTPSSLProcSlot fServerCertConfirm, fClientCertSelect, fConnectionDelete, fPrivateKey;
    THTTPNotifyProc fNotify;
    void* fNotifyData;
    THTTPDebugPrintProc fDebugPrint;
    THTTPStateTraceProc fStateTrace;
    uint32_t fRules;  // kHTTPRules_*, 0 the master's
};

// The BREK05-1st build's streams (HTTPStream_SetRules).
enum : uint32_t {
    kHTTPRules_IdentityOnly = 0x1,  // no Accept-Encoding; a coded body is passed on as received
    kHTTPRules_NoTraces = 0x2,      // no debug-log procedure and no state trace, the pool's none either
    kHTTPRules_SmallBuffers = 0x4,  // each connection reads through 1,024 bytes of its buffer
    kHTTPRules_AuthInMemory = 0x8,  // the authentication cache in memory only (THTTPAuthCache::fInMemoryOnly)
    kHTTPRules_Brek051 = 0xF,
};

// One exchange.
struct THTTPStream {
    HTTPStream* fClass;
    int16_t fState;
    int16_t fRetry;
    uint32_t fFlags;
    TURLString fURL;
    int32_t fMethod;
    int16_t fVersion;
    int16_t fScheme;
    TFixedString fURLHost;
    int32_t fBodyLength;  // -1 no body
    uint8_t* fBody;       // the copy; nil for a body streamed by the caller
    const uint8_t* fChunk;  // the caller's current chunk
    int32_t fChunkLength;
    int32_t fChunkAccepted;
    THTTPText fRequest;
    int32_t fRequestLength;  // once complete
    uint32_t fSSLFlags;
    THTTPText fConnectRequest;
    TFixedString fConnectHost;
    int16_t fPathOffset, fPathLength;
    int32_t fURLPort, fConnectPort;
    int32_t fTicket;  // -1 none
    TPeerAddress fAddress;
    int32_t fPoolDesc;  // -1 none
    int32_t fWritten;
    int32_t fChunkLeft;
    THTTPText fHeader;  // the response header
    int16_t fRspVersion, fStatus;
    int32_t fStatusLineOffset, fReasonOffset, fReasonLength, fLinesOffset, fLinesLength, fHeaderEnd;
    int32_t fReceived;
    int32_t fContentLength;  // -1 unknown
    THTTPAuthInfoId fAuthInfo, fProxyAuthInfo;
    int32_t fInterim;
    int32_t fConnectTimeout, fReadTimeout, fWriteTimeout;
    THTTPDecoder* fDecoder;
    THTTPStream* fNext;  // in the class's list
    int32_t fMaxRequestHeader;
    THTTPNotifyProc fNotify;
    void* fNotifyData;
    // The keep-alive parameters the response gave.
    int32_t fKeepAliveTimeout, fKeepAliveMax;
    // Passes over the header being collected, and the caller's body buffer
    // during one ReceiveResponse call.
    int32_t fHeaderPasses;
    void* fBodyBuffer;
    int32_t fBodySize, fBodyDelivered;
};

// ---- Class ----------------------------------------------------------------------------------

tova_bool HTTPStream_Initialize(HTTPStream* self);
void HTTPStream_Finalize(HTTPStream* self);
tova_bool HTTPStream_SetProxy(HTTPStream* self, TFixedString host, int32_t http_port, int32_t https_port,
                              const char* no_proxy_list);
// Each output may be nil; the strings are new references (the list a new text).
void HTTPStream_MakeProxy(HTTPStream* self, TFixedString* out_host, int32_t* out_http_port,
                          int32_t* out_https_port, char** out_no_proxy);
int32_t HTTPStream_MakeProxyURL(HTTPStream* self, tova_bool https, TFixedString* out_url);
void HTTPStream_SetUserAgent(HTTPStream* self, TFixedString agent);
// 0, or -6 without memory (the old lines stay).
int32_t HTTPStream_SetDefaultHeaders(HTTPStream* self, const char* lines, int32_t length);
void HTTPStream_SetHeaderMasks(HTTPStream* self, const uint32_t* request_mask, const uint32_t* response_mask);
void HTTPStream_SetHeaderMaskBit(uint32_t* mask, int32_t token_id, tova_bool on);
void HTTPStream_FillHeaderMask(uint32_t* mask, tova_bool on);
void HTTPStream_SetCookieMode(HTTPStream* self, int32_t mode, THTTPCookieHostProc proc, void* data);
int32_t HTTPStream_SetCookie(HTTPStream* self, TURLString url, const char* text, int32_t length);
// The Cookie value for the URL (a new string), nil when none.
TString HTTPStream_MakeCookiesString(HTTPStream* self, TURLString url, tova_bool secure, int32_t* out_length);
void HTTPStream_ClearDNSCache(HTTPStream* self);
// A nul-terminated copy (free with tova_std_memory_free), or nil.
char* HTTPStream_CopyText(const char* text, int32_t length);
// Credentials for the server of `url` (its host, port and directory) or, for the
// proxy target, for (proxy_host, proxy_port); user and password may be nil to
// update the challenge alone.
tova_bool HTTPStream_SetUserPassX(HTTPStream* self, int32_t scheme, int32_t target, const char* challenge,
                                  const char* realm, const char* user, const char* password, TURLString url,
                                  TFixedString proxy_host, int32_t proxy_port, tova_bool keep_user,
                                  tova_bool keep_password);
void HTTPStream_ClearAuthCache(HTTPStream* self);
// Copies (free with tova_std_memory_free) of the user and password kept for the realm, usable or not.
tova_bool HTTPStream_FindUserPass(HTTPStream* self, int32_t target, TURLString url, TFixedString host, int32_t port,
                                  const char* realm, char** out_user, char** out_password, tova_bool* out_keep_user,
                                  tova_bool* out_keep_password);
// A copy (tidy with THTTPAuthInfo_Tidy) of the usable info of the realm or, without one, of the URL's path.
tova_bool HTTPStream_MakeAuthInfo(HTTPStream* self, int32_t target, TURLString url, TFixedString host, int32_t port,
                                 const char* realm, THTTPAuthInfo* out_info);
// Stores the user, password, realm and challenge of the browser's copy, then its next nonce and nonce count.
tova_bool HTTPStream_SeedAuthInfo(HTTPStream* self, int32_t target, TURLString url, TFixedString host, int32_t port,
                                 const THTTPAuthInfo* info);
tova_bool HTTPStream_IsAuthConfirmed(HTTPStream* self, int32_t target, TURLString url, TFixedString host, int32_t port,
                                     const char* realm);
// The DNS client's servers (either may be nil) and port.
void HTTPStream_SetDNSServer(HTTPStream* self, const TPeerAddress* primary, const TPeerAddress* secondary);
void HTTPStream_SetDNSPort(HTTPStream* self, int32_t port);
int32_t HTTPStream_KeepAliveTimeout(HTTPStream* self);
void HTTPStream_CloseAllKeepAlive(HTTPStream* self);
void HTTPStream_SetWakeUpCallback(HTTPStream* self, THTTPWakeUpProc proc, void* data);
void HTTPStream_SetNotifyStateProc(HTTPStream* self, THTTPNotifyProc proc, void* data);
// Ignored under kHTTPRules_NoTraces.
void HTTPStream_SetDebugProc(HTTPStream* self, THTTPDebugPrintProc print, THTTPStateTraceProc trace);
// Takes a build's rules; set before the first stream.
void HTTPStream_SetRules(HTTPStream* self, uint32_t rules);
void HTTPStream_SetRequestReadyHook(HTTPStream* self, THTTPRequestReadyHook hook);
void HTTPStream_SetConnectResponseHook(HTTPStream* self, THTTPConnectResponseHook hook, void* data);
void HTTPStream_SetSSLServerCertConfirmProc(HTTPStream* self, THTTPSSLProc proc, void* data);
void HTTPStream_SetSSLClientCertSelectProc(HTTPStream* self, THTTPSSLProc proc, void* data);
void HTTPStream_SetSSLConnectionDeleteProc(HTTPStream* self, THTTPSSLProc proc, void* data);
void HTTPStream_SetSSLPrivateKeyProc(HTTPStream* self, THTTPSSLProc proc, void* data);
// The relay each SSL setter registers: the browser's procedure only for a
// connection of one of this class's live streams, else 0.
int32_t HTTPStream_RelaySSLProc(HTTPStream* self, const THTTPSSLProcSlot* slot, TSSL* ssl, intptr_t argument);
// The host's TCP wake-up procedure (TTCPWakeUpProc) with the class as its
// argument; a nil argument wakes nothing.
void HTTPStream_WakeUpByTCP(void* self, int32_t socket);
void HTTPStream_WakeUpByDNS(void* self, int32_t ticket);

// ---- Streams --------------------------------------------------------------------------------

THTTPStream* HTTPStream_New(HTTPStream* self);
void THTTPStream_Delete(THTTPStream* stream);
int32_t THTTPStream_CreateSimpleRequest(THTTPStream* stream, int32_t method, TURLString url, const char* extra,
                                        int32_t version, tova_bool no_cache, tova_bool pipeline,
                                        uint32_t ssl_flags);
int32_t THTTPStream_CreateRequest(THTTPStream* stream, int32_t method, TURLString url, const char* extra,
                                  TURLString referer, int32_t version, tova_bool no_cache, tova_bool pipeline,
                                  uint32_t ssl_flags);
int32_t THTTPStream_AddHeaderSS(THTTPStream* stream, int32_t token, const char* value, int32_t length);
int32_t THTTPStream_AddHeaderTS(THTTPStream* stream, int32_t token, TFixedString value);
int32_t THTTPStream_AddHeaderLineSS(THTTPStream* stream, const char* text, int32_t length);
int32_t THTTPStream_SetPostDataSS(THTTPStream* stream, int32_t type, const void* bytes, int32_t length);
tova_bool THTTPStream_GetHeaderSSWithOffset(THTTPStream* stream, int32_t token, int32_t from, int32_t* out_offset,
                                            int32_t* out_length);

int32_t THTTPStream_GetScheme(const THTTPStream* stream);
int32_t THTTPStream_GetState(const THTTPStream* stream);
tova_bool THTTPStream_IsHeaderReceived(const THTTPStream* stream);
int32_t THTTPStream_GetStatusCode(const THTTPStream* stream);
const char* THTTPStream_GetResponseHeader(const THTTPStream* stream);
int32_t THTTPStream_GetResponseHeaderLength(const THTTPStream* stream);
int32_t THTTPStream_GetContentLength(const THTTPStream* stream);
int32_t THTTPStream_GetEntityLength(const THTTPStream* stream);
void THTTPStream_GetTransferCounts(const THTTPStream* stream, int32_t* out_total, int32_t* out_written);
void THTTPStream_SuspendTimer(THTTPStream* stream);
void THTTPStream_ResumeTimer(THTTPStream* stream);
// The request text built so far (its bytes and length).
const char* THTTPStream_RequestText(const THTTPStream* stream, int32_t* out_length);

// ---- Exchange -------------------------------------------------------------------------------

int32_t THTTPStream_SendRequest(THTTPStream* stream, int32_t* out_wait);
int32_t THTTPStream_SendRequestWithPostData(THTTPStream* stream, const void* bytes, int32_t length,
                                            int32_t* out_accepted, int32_t* out_wait);
int32_t THTTPStream_ReceiveResponse(THTTPStream* stream, void* buffer, int32_t size, int32_t* out_received,
                                    int32_t* out_wait);
void THTTPStream_Close(THTTPStream* stream);
// The raw-body procedure every decoder reads through (buffer nil: read and drop).
int32_t THTTPStream_ReadRawBody(THTTPStream* stream, void* buffer, int32_t size, int32_t* out_count);

// ---- Inside the library ---------------------------------------------------------------------

// Parts of the library share these.
void HTTPStream_Debug(HTTPStream* self, const char* format, ...) __attribute__((format(printf, 2, 3)));
void THTTPStream_SetState(THTTPStream* stream, int32_t state);
// Completing the request header and resolving the connect host (send steps 2 to 4).
int32_t THTTPStream_CompleteRequestHeader(THTTPStream* stream);
int32_t THTTPStream_Resolve(THTTPStream* stream);
int32_t THTTPStream_Resolving(THTTPStream* stream);
// Appends to a text; false without memory.
bool THTTPText_Append(THTTPText* text, const void* bytes, int32_t length);
void THTTPText_Free(THTTPText* text);
tova_bool HTTPStream_MaskAllows(const uint32_t* mask, int32_t token);
// The n bytes equal ignoring ASCII case.
bool HTTPText_IEquals(const char* a, const char* b, int32_t n);

}  // namespace tova2::http
