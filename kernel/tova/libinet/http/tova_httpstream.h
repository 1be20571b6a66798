// HTTP stream library: the class record shared by all requests (settings,
// proxy and no-proxy list, header masks, pool, DNS client and cache, cookie
// store, authentication cache, callbacks) and the streams, each one HTTP/1.x
// exchange: its request head and body going out, its response header and
// body coming in, decoded by a content decoder.
//
// Everything runs on the kernel thread. Every operation returns at once; one
// that must wait answers -2 or -3 and is called again when the class's
// wake-up procedure fires.
#pragma once

#include "tova/libinet/http/tova_http_cookie.h"
#include "tova/libinet/http/tova_httpstream_ids.h"
#include "tova/libinet/http/tova_dns_peer.h"
#include "tova/libinet/http/tova_httpauth.h"
#include "tova/libinet/http/tova_stream_pool.h"
#include "tova/libssl/tova_ssl.h"
#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/clib/tova_clib_time.h"

struct TPostData;
struct TPostDataReader;

// A fixed string's text, locked for the helper's lifetime.
class HTTPFixedText {
public:
    explicit HTTPFixedText(TFixedString fixed) : fLocked(fixed) {}
    const char* text() const { return fLocked.get() ? fLocked.get() + TOVA_FIXEDSTRING_TEXT : ""; }
    int32_t length() const
    {
        return fLocked.get() ? reinterpret_cast<const TFixedStringHeader*>(fLocked.get())->fLength : 0;
    }

private:
    TovaLocked<const char, tova_handle> fLocked;
};
struct TInflateStream;
struct THTTPStream;
struct HTTPStreamClass;

enum : int32_t {
    TOVA_E_HTTP_DNS_INVAL = -200,
    TOVA_E_HTTP_DNS_NOSERVER = -199,
    TOVA_E_HTTP_DNS_TIMEDOUT = -198,
    TOVA_E_HTTP_DNS_NOTFOUND = -197,
    TOVA_E_HTTP_REQTIMEDOUT = -188,
    TOVA_E_HTTP_RSPTIMEDOUT = -187,
    TOVA_E_HTTP_CACHE_NONE = -186,
    TOVA_E_HTTP_CACHE_EXPIRE = -185,
    TOVA_E_HTTP_AUTH_UNKNOWN = -184,
    TOVA_E_HTTP_AUTH_NOHEADER = -183,
    TOVA_E_HTTP_AUTH_FORMAT = -182,
    TOVA_E_HTTP_REDIRECT_FORMAT = -180,
    TOVA_E_HTTP_REDIRECT_CANCELED = -179,
    TOVA_E_HTTP_REQ_HEADER_SIZEOVER = -177,
    TOVA_E_HTTP_REQ_BODY_SIZEOVER = -176,
    TOVA_E_HTTP_RSP_HEADER_SIZEOVER = -175,
    TOVA_E_HTTP_REQ_TOOMANYCONTINUE = -174,
    TOVA_E_HTTP_REQ_TOOLARGE = -172,
    TOVA_E_HTTP_INFLATE = -171,
};

// Class flags.
enum : uint32_t {
    TOVA_HTTP_CLASS_USE_PROXY = 0x01,
    TOVA_HTTP_CLASS_PROXY_RESOLVED = 0x02,
    TOVA_HTTP_CLASS_PROXY_HTTP11 = 0x04,
    TOVA_HTTP_CLASS_SEND_REFERER = 0x08,
    TOVA_HTTP_CLASS_PROXY_CONNECTION = 0x10,
    TOVA_HTTP_CLASS_SEND_COOKIES = 0x20,
};

// Stream flags.
enum : uint32_t {
    TOVA_HTTP_STREAM_PIPELINE = 0x1,
    TOVA_HTTP_STREAM_FORM_TEXT = 0x2,
    TOVA_HTTP_STREAM_VIA_PROXY = 0x4,
    TOVA_HTTP_STREAM_HEAD_DONE = 0x8,
    TOVA_HTTP_STREAM_HEADER_RECEIVED = 0x10,
    TOVA_HTTP_STREAM_CHUNKED = 0x20,
    TOVA_HTTP_STREAM_LAST_CHUNK = 0x40,
    TOVA_HTTP_STREAM_TRAILER = 0x80,
    TOVA_HTTP_STREAM_KEEPALIVE = 0x100,
    TOVA_HTTP_STREAM_CLOSE = 0x200,
    TOVA_HTTP_STREAM_SSL_MARK1 = 0x400,
    TOVA_HTTP_STREAM_SSL_MARK2 = 0x800,
    TOVA_HTTP_STREAM_EXPLICIT_PORT = 0x1000,
    TOVA_HTTP_STREAM_TEXT_PLAIN = 0x2000,
    TOVA_HTTP_STREAM_DEFLATE = 0x4000,
    TOVA_HTTP_STREAM_GZIP = 0x8000,
    TOVA_HTTP_STREAM_HOLD = 0x20000,
    TOVA_HTTP_STREAM_NO_DECODE = 0x40000,
    TOVA_HTTP_STREAM_CODED = 0x80000,
};

inline constexpr int32_t TOVA_HPHDR_RESTRICT_WORDS = 2;
// SSL flags of a request: 0x01 and 0x02 allow older protocols, 0x04 tries TLS first.
enum : uint32_t { TOVA_SSL_FLAG_CONN_TLS = 0x04 };
// The most response header bytes (trailers included) a stream keeps when the
// class sets no limit of its own.
inline constexpr int32_t TOVA_HTTP_MAX_HEADER_BYTES = 262144;

// Header ids the library writes or reads.
enum : int32_t {
    TOVA_HPHDR_CONNECTION = 1,
    TOVA_HPHDR_PRAGMA = 3,
    TOVA_HPHDR_TRANSFER_ENCODING = 5,
    TOVA_HPHDR_KEEP_ALIVE = 9,
    TOVA_HPHDR_PROXY_CONNECTION = 10,
    TOVA_HPHDR_ACCEPT_ENCODING = 13,
    TOVA_HPHDR_AUTHORIZATION = 15,
    TOVA_HPHDR_HOST = 18,
    TOVA_HPHDR_PROXY_AUTHORIZATION = 25,
    TOVA_HPHDR_REFERER = 27,
    TOVA_HPHDR_LOCATION = 34,
    TOVA_HPHDR_USER_AGENT = 29,
    TOVA_HPHDR_COOKIE = 30,
    TOVA_HPHDR_SET_COOKIE = 40,
    TOVA_HPHDR_AUTHENTICATION_INFO = 41,
    TOVA_HPHDR_PROXY_AUTHENTICATION_INFO = 42,
    TOVA_HPHDR_CONTENT_ENCODING = 44,
    TOVA_HPHDR_CONTENT_LENGTH = 47,
};

struct THTTPHeaderMask {
    uint32_t fWords[TOVA_HPHDR_RESTRICT_WORDS];
};

// ---- DNS client and cache --------------------------------------------------------------
struct TDNS {
    TDNSPeerService* fService;
};

struct TDNSCacheEntry {
    TDNSCacheEntry* fNext;
    TFixedString fName;
    TInetAddress fAddr;
    uint32_t fDNSFlags;  // 0x1 never expires
    TTime fExpire;
};

struct TDNSCache {
    TDNSCacheEntry* fHead;  // most recently used first
    int32_t fCount;
};

// ---- No-proxy entries ------------------------------------------------------------------
struct TNoProxyAddr {
    TInetAddress fAddr;
    int32_t fPrefix;
    TFixedString fPort;  // nil: any port
};
struct TNoProxyDomain {
    TFixedString fDomain;
    TFixedString fPort;
};

using THTTPStreamDebugProc = void (*)(const char* format, ...);
using THTTPStreamStateProc = void (*)(THTTPStream* stream);
using THTTPStreamWakeUpProc = int32_t (*)(void* user);
using THTTPStreamNotifyProc = void (*)(THTTPStream* stream, TFixedString url, int32_t state, void* user);
using THTTPStreamCustomizeProc = int32_t (*)(THTTPStream* stream, void* user);
using THTTPStreamProxyConnectProc = int32_t (*)(THTTPStream* stream, const uint8_t* answer, int32_t length,
                                                void* user);
using THTTPStreamSendStepProc = int32_t (*)(THTTPStream* stream);
using THTTPStreamReceiveStepProc = int32_t (*)(THTTPStream* stream, void* buffer, int32_t length,
                                               int32_t* out_count);

struct HTTPStreamClass {
    TDNS fDNS;
    THTTPStreamPool fPool;
    THTTPAuthCache fAuthCache;
    uint32_t fFlags;
    int32_t fHTTPPort;
    int32_t fHTTPSPort;
    int32_t fMaxRequestLineLen;
    int32_t fMaxRequestHeaderLen;
    int32_t fMaxPostDataLen;
    TFixedString fProxyHost;
    TInetAddress fProxyAddr;
    int32_t fProxyPort;
    int32_t fProxySSLPort;
    TString fNoProxyList;
    TNoProxyAddr* fNoProxyAddrs;
    int32_t fNoProxyAddrCount;
    TNoProxyDomain* fNoProxyDomains;
    int32_t fNoProxyDomainCount;
    TFixedString fUserAgent;
    TString fDefaultHeaders;
    TString fDefaultConnectHeaders;
    PublicDomainTable fDomainTable;
    THTTPCookieStore fCookieStore;
    TDNSCache fDNSCache;
    int32_t fDNSCacheMax;
    int32_t fMaxResponseHeaderLen;
    int32_t fMaxContinue;
    THTTPStreamSendStepProc fSendStepProc;
    THTTPStreamReceiveStepProc fReceiveStepProc;
    int32_t fTimeout[3];
    THTTPStreamCustomizeProc fCustomizeHeaderProc;
    void* fCustomizeHeaderUser;
    THTTPStreamProxyConnectProc fProxyConnectProc;
    void* fProxyConnectUser;
    THTTPHeaderMask fRequestHeaderMask;
    THTTPHeaderMask fResponseHeaderMask;
    THTTPStream* fStreams;  // every live stream, newest first
    THTTPStreamWakeUpProc fWakeUpProc;
    void* fWakeUpUser;
    THTTPStreamNotifyProc fNotifyStateProc;
    void* fNotifyStateUser;
    TSSLServerCertConfirmProc fServerCertConfirmProc;
    void* fServerCertConfirmUser;
    TSSLClientCertSelectProc fClientCertSelectProc;
    void* fClientCertSelectUser;
    TSSLNotifyProc fSSLNotifyProc;
    void* fSSLNotifyUser;
    TSSLPrivateKeyEncryptProc fPrivateKeyEncryptProc;
    void* fPrivateKeyEncryptUser;
    THTTPStreamDebugProc fDebugProc;
    THTTPStreamStateProc fStateProc;
};

tova_bool HTTPStream_Initialize(HTTPStreamClass* self);
void HTTPStream_Finalize(HTTPStreamClass* self);

tova_bool HTTPStream_SetUserAgent(HTTPStreamClass* self, TFixedString agent);
tova_bool HTTPStream_SetDefaultHeaders(HTTPStreamClass* self, TString headers);
tova_bool HTTPStream_SetDefaultConnectHeaders(HTTPStreamClass* self, TString headers);
tova_bool HTTPStream_SetProxy(HTTPStreamClass* self, TFixedString host, int32_t http_port, int32_t https_port,
                              TString no_proxy);
void HTTPStream_MakeProxy(HTTPStreamClass* self, TFixedString* out_host, int32_t* out_http_port,
                          int32_t* out_https_port, TString* out_no_proxy);
int32_t HTTPStream_MakeProxyURL(HTTPStreamClass* self, tova_bool https, TFixedString* out_url);
void HTTPStream_SetHeaderMasks(HTTPStreamClass* self, const THTTPHeaderMask* request,
                               const THTTPHeaderMask* response);
void HTTPStream_InitHeaderMask(THTTPHeaderMask* mask, tova_bool all);
void HTTPStream_SetHeaderMaskBit(THTTPHeaderMask* mask, int32_t token, tova_bool on);
void HTTPStream_SetCookieMode(HTTPStreamClass* self, int32_t mode, THTTPCookieReceiveProc proc, void* user);
void HTTPStream_SetMaxTotalCookiesLen(HTTPStreamClass* self, int32_t limit);
void HTTPStream_SetDNSServer(HTTPStreamClass* self, const TInetAddress* primary, const TInetAddress* secondary);
void HTTPStream_SetDNSPort(HTTPStreamClass* self, int32_t port);
tova_bool HTTPStream_SetWakeUpCallback(HTTPStreamClass* self, THTTPStreamWakeUpProc proc, void* user);
void HTTPStream_SetNotifyStateProc(HTTPStreamClass* self, THTTPStreamNotifyProc proc, void* user);
// Called with a secure connection of the class's streams before it goes.
void HTTPStream_SetStreamEndProc(HTTPStreamClass* self, THTTPStreamEndProc proc, void* user);
// The procedure tables the pool's plain and TLS streams go through (the
// pool's own socket procedures until one is registered); 1, or 0 when the
// pool refuses the table (THTTPStreamPool_SetTCPProcs).
int32_t HTTPStream_RegisterTCPInterface(HTTPStreamClass* self, const THTTPTCPStreamClass* procs);
int32_t HTTPStream_RegisterSSLInterface(HTTPStreamClass* self, const THTTPTCPStreamClass* procs);
void HTTPStream_SetProxyConnectProc(HTTPStreamClass* self, THTTPStreamProxyConnectProc proc, void* user);
void HTTPStream_SetDebugProc(HTTPStreamClass* self, THTTPStreamDebugProc debug, THTTPStreamStateProc state);

int32_t HTTPStream_SetCookie(HTTPStreamClass* self, TFixedString url, const char* value, int32_t length);
int32_t HTTPStream_SetCookieSS(HTTPStreamClass* self, const char* url, int32_t url_length, const char* value,
                               int32_t length);
TString HTTPStream_MakeCookiesString(HTTPStreamClass* self, TFixedString url, tova_bool secure);
void HTTPStream_ClearAuthCache(HTTPStreamClass* self);
// Copies of the user name and password kept for the realm under the URL's
// key (the proxy's with the flag) and the keep flags; false with every output
// cleared when none is kept. The caller frees the two strings.
tova_bool HTTPStream_GetUserPass(HTTPStreamClass* self, TFixedString url, tova_bool proxy, TFixedString proxy_host,
                                 int32_t proxy_port, const char* realm, TString* out_user, TString* out_password,
                                 tova_bool* out_keep_user, tova_bool* out_keep_password);
tova_bool HTTPStream_GetRealmFlag(HTTPStreamClass* self, TFixedString url, tova_bool proxy, TFixedString proxy_host,
                                  int32_t proxy_port, const char* realm);
// Invalidates the credentials that apply to the URL; 0.
int32_t HTTPStream_RemoveAuth(HTTPStreamClass* self, TFixedString url);
// A plain record (user, password, realm, challenge) of the realm's usable
// info under the URL's key (the proxy's with the flag), or, without a realm,
// of the info whose path covers the URL; false with the record empty when
// none applies. The caller tidies the record.
tova_bool HTTPStream_MakeAuthInfo(HTTPStreamClass* self, tova_bool proxy, TFixedString url, TFixedString proxy_host,
                                  int32_t proxy_port, const char* realm, THTTPAuthInfo* out_info);
// The same info copied as the cache keeps it: flags, nonce and count too.
tova_bool HTTPStream_GetAuthRecord(HTTPStreamClass* self, tova_bool proxy, TFixedString url, TFixedString proxy_host,
                                   int32_t proxy_port, const char* realm, THTTPAuthInfo* out_record);
// Stores the record's user, password, realm and challenge (Digest when it
// carries a challenge, else Basic) under the URL's key, or under the proxy
// host and port with the flag, and its nonce with the count when it carries
// one. 0; TOVA_E_INVAL without user, password or realm or without a key;
// TOVA_E_NOMEM.
int32_t HTTPStream_SetAuthInfo(HTTPStreamClass* self, tova_bool proxy, TFixedString url_or_host, int32_t proxy_port,
                               const THTTPAuthInfo* info);
// The value maker of scheme 0 (Basic) or 1 (Digest); false for another
// scheme or no procedure.
tova_bool HTTPStream_SetAuthProc(HTTPStreamClass* self, int32_t scheme, THTTPAuthSchemeProc proc);

// The SSL layer's host procedures, called only for connections of this
// class's streams; each returns true.
tova_bool HTTPStream_SetSSLServerCertConfirmProc(HTTPStreamClass* self, TSSLServerCertConfirmProc proc, void* user);
tova_bool HTTPStream_SetSSLClientCertSelectProc(HTTPStreamClass* self, TSSLClientCertSelectProc proc, void* user);
tova_bool HTTPStream_SetSSLNotifyProc(HTTPStreamClass* self, TSSLNotifyProc proc, void* user);
tova_bool HTTPStream_SetSSLPrivateKeyEncryptProc(HTTPStreamClass* self, TSSLPrivateKeyEncryptProc proc, void* user);
int32_t HTTPStream_RegisterSSLSessionDB(HTTPStreamClass* self, void* const* procedures, int32_t count);
int32_t HTTPStream_RegisterCertStore(HTTPStreamClass* self, const TCertList* store);
// Stores a user name and password for the realm (scheme 0 Basic, 1 Digest
// with its challenge) under the URL's key, or the proxy's with the flag;
// the keep flags say what the saved authentication block may hold.
tova_bool HTTPStream_SetUserPassX(HTTPStreamClass* self, int32_t scheme, tova_bool proxy, const char* challenge,
                                  const char* realm, const char* user, const char* password, TFixedString url,
                                  TFixedString proxy_host, int32_t proxy_port, tova_bool keep_user,
                                  tova_bool keep_password);

int32_t HTTPStream_KeepAliveTimeout(HTTPStreamClass* self);
void HTTPStream_CloseAllKeepAlive(HTTPStreamClass* self);
void HTTPStream_ClearDNSCache(HTTPStreamClass* self);
void HTTPStream_DebugDNSCache(HTTPStreamClass* self);

int32_t HTTPStream_WakeUpByTCP(HTTPStreamClass* self, int32_t socket);
void HTTPStream_WakeUpByDNS(HTTPStreamClass* self, int32_t ticket);
// Calls the wake-up procedure, when one is stored: a stream's pool entry
// let its connection go or passed its turn, so that other streams may go on
// although no socket became ready.
void HTTPStream_WakeUp(HTTPStreamClass* self);

// Whether a request to the host (with its explicit port text, if any) goes
// through the proxy.
tova_bool HTTPStream_UsesProxy(HTTPStreamClass* self, const char* host, int32_t host_length, const char* port,
                               int32_t port_length);

// ---- DNS ---------------------------------------------------------------------------------
int32_t TDNS_Initialize(HTTPStreamClass* self, TDNSPeerNotifyProc callback, void* user);
void TDNS_Finalize(HTTPStreamClass* self);
void TDNS_SetServer(HTTPStreamClass* self, const TInetAddress* primary, const TInetAddress* secondary);
int32_t TDNS_SetDNSPort(HTTPStreamClass* self, int32_t port);
int32_t TDNS_SetMaxRetry(HTTPStreamClass* self, int32_t count);
int32_t TDNS_SetRetryInterval(HTTPStreamClass* self, int32_t milliseconds);
int32_t TDNS_SetMode(HTTPStreamClass* self, int32_t mode);
int32_t TDNS_RequestResolve(HTTPStreamClass* self, const char* name, int32_t length);
void TDNS_RequestCancel(HTTPStreamClass* self, int32_t ticket);
int32_t TDNS_IsResolved(HTTPStreamClass* self, int32_t ticket);
int32_t TDNS_GetAddress(HTTPStreamClass* self, int32_t ticket, TInetAddress* out, int32_t count, uint32_t* out_ttl);

int32_t iTDNSCache_Lookup(HTTPStreamClass* self, TFixedString name, TInetAddress* out_address);
int32_t iTDNSCache_Add(HTTPStreamClass* self, TFixedString name, const TInetAddress* address, uint32_t ttl);

// ---- Streams -----------------------------------------------------------------------------
struct THTTPStream {
    HTTPStreamClass* fClass;
    int16_t fState;
    int16_t fRetryCount;
    uint32_t fFlags;
    TFixedString fURL;
    int32_t fMethod;
    int16_t fVersion;
    int16_t fScheme;
    TFixedString fHost;
    int32_t fPostDataLen;
    tova_handle fPostDataCopy;
    const uint8_t* fPostDataPtr;
    int32_t fPostDataPtrLen;
    int32_t fPostDataWritten;
    TPostData* fPostData;
    TPostDataReader* fPostDataReader;
    TString fRequest;
    int32_t fRequestLen;
    uint32_t fSSLFlag;
    TString fConnectRequest;
    TFixedString fConnectHost;
    int32_t fPathOfs;
    int32_t fPathLen;
    int32_t fPort;
    int32_t fConnectPort;
    int32_t fDNSTicket;
    TInetAddress fConnectAddr;
    int32_t fDesc;
    int32_t fBytesSent;
    int32_t fBytesRecv;
    int32_t fChunkLeft;
    TString fHeader;  // the response header; its text is fHeaderBufLen bytes
    int32_t fHeaderBufLen;
    int16_t fHTTPVersion;
    int16_t fStatusCode;
    int32_t fStatusLen;
    int32_t fReasonOfs;
    int32_t fReasonLen;
    int32_t fHeaderOfs;
    int32_t fHeaderLen;
    int32_t fEntityOfs;
    int32_t fEntityLen;
    int32_t fResponseLen;
    int32_t fContentLength;
    THTTPAuthNodeRef fAuthNode;  // the credentials the request went with, until its answer
    THTTPAuthNodeRef fProxyAuthNode;
    int32_t fContinueCount;
    int32_t fTimeout[3];
    TInflateStream* fInflate;
    THTTPStream* fPrev;  // the class's list of live streams
    THTTPStream* fNext;
    int32_t fMaxRequestHeaderLen;
    THTTPStreamNotifyProc fNotifyProc;
    void* fNotifyData;
    int32_t fKeepAliveTimeout;  // read from a Keep-Alive header, -1 none
    int32_t fKeepAliveMax;
    tova_bool fVersionAccepted;
};

THTTPStream* HTTPStream_New(HTTPStreamClass* self);
void THTTPStream_Close(THTTPStream* stream);
void THTTPStream_Delete(THTTPStream* stream);

int32_t THTTPStream_CreateSimpleRequest(THTTPStream* stream, int32_t method, TFixedString url, TString extra,
                                        int32_t version, int32_t cache_mode, tova_bool pipeline, uint32_t ssl_flags);
int32_t THTTPStream_CreateRequest(THTTPStream* stream, int32_t method, TFixedString url, TString extra,
                                  TFixedString referer, int32_t version, int32_t cache_mode, tova_bool pipeline,
                                  uint32_t ssl_flags);
tova_bool THTTPStream_AddHeaderSS(THTTPStream* stream, int32_t token, const char* value, int32_t length);
tova_bool THTTPStream_AddHeaderTS(THTTPStream* stream, int32_t token, TString value);
tova_bool THTTPStream_AddHeaderCS(THTTPStream* stream, int32_t token, const char* value);
tova_bool THTTPStream_AddHeaderLineSS(THTTPStream* stream, const char* line, int32_t length);
int32_t THTTPStream_SetPostDataSS(THTTPStream* stream, int32_t type, const char* bytes, int32_t length);
int32_t THTTPStream_SetPostData(THTTPStream* stream, TPostData* data);

// Ends a created request's head: a body's Content-Type and Content-Length
// lines where the request names none, the class's own lines, the blank
// line. 0 (also when it is ended already), TOVA_E_NOMEM, or
// TOVA_E_HTTP_REQ_TOOLARGE past the stream's header limit.
int32_t THTTPStream_CloseRequestHead(THTTPStream* stream);
int32_t THTTPStream_SendRequest(THTTPStream* stream, int32_t* out_time_left);
int32_t THTTPStream_SendRequestWithPostData(THTTPStream* stream, const void* bytes, int32_t length,
                                            int32_t* out_written, int32_t* out_time_left);

inline int32_t THTTPStream_GetScheme(const THTTPStream* stream) { return stream->fScheme; }
inline int32_t THTTPStream_GetState(const THTTPStream* stream) { return stream->fState; }
inline uint32_t THTTPStream_GetFlags(const THTTPStream* stream) { return stream->fFlags; }
void THTTPStream_GetSendProgress(const THTTPStream* stream, int32_t* out_total, int32_t* out_sent);
void THTTPStream_SetFlags(THTTPStream* stream, uint32_t bits, tova_bool on);
void THTTPStream_SetTimeout(THTTPStream* stream, int32_t index, int32_t milliseconds);
void THTTPStream_SetMaxRequestHeaderLen(THTTPStream* stream, int32_t limit);
void THTTPStream_SetNotifyProc(THTTPStream* stream, THTTPStreamNotifyProc proc, void* user);
void THTTPStream_SuspendTimer(THTTPStream* stream);
void THTTPStream_ResumeTimer(THTTPStream* stream);

int32_t THTTPStream_ReceiveResponse(THTTPStream* stream, void* buffer, int32_t length, int32_t* out_count,
                                    int32_t* out_time_left);
tova_bool THTTPStream_IsHeaderReceived(const THTTPStream* stream);
int32_t THTTPStream_GetStatusCode(const THTTPStream* stream);
TString THTTPStream_GetResponseHeader(const THTTPStream* stream);
inline int32_t THTTPStream_GetResponseHeaderLength(const THTTPStream* stream) { return stream->fHeaderBufLen; }
inline int32_t THTTPStream_GetContentLength(const THTTPStream* stream) { return stream->fContentLength; }
inline int32_t THTTPStream_GetEntityLength(const THTTPStream* stream) { return stream->fEntityLen; }
void THTTPStream_GetReceiveProgress(const THTTPStream* stream, int32_t* out_total, int32_t* out_received);
tova_bool THTTPStream_GetHeaderSSWithOffset(THTTPStream* stream, int32_t token, int32_t offset,
                                            int32_t* out_value_offset, int32_t* out_value_length);
void THTTPStream_DebugInfo(THTTPStream* stream, tova_bool full);
// The server's certificate chain of a stream over TLS (the caller owns it), or nil.
TCertList* THTTPStream_MakeCertList(THTTPStream* stream);
// The protocol version (major, minor) and cipher suite of a stream's secure
// connection; false when the stream has none.
tova_bool THTTPStream_GetSSLVersion(THTTPStream* stream, uint16_t out_version[2]);
tova_bool THTTPStream_GetCipherSuite(THTTPStream* stream, int32_t* out_suite);

// The body reader beneath the content decoder (plain or chunked framing).
int32_t THTTPStream_ReadBody(THTTPStream* stream, void* buffer, int32_t length, int32_t* out_count);

// Shared between the class, request, response and DNS parts of the stream.
inline void HTTPStream_ReleaseFS(TFixedString* field) { FixedString_Release(field); }
inline void HTTPStream_ReleaseTS(TString* field) { String_Release(field); }
inline bool HTTPStream_MaskAdmits(const THTTPHeaderMask& mask, int32_t token)
{
    return token >= 0 && token < TOVA_TOKEN_HPHDR_ENUMS && (mask.fWords[token / 32] & (1u << (token % 32))) != 0;
}
void HTTPStream_Debug(const HTTPStreamClass* self, const char* format, ...) __attribute__((format(printf, 2, 3)));
void THTTPStream_SetState(THTTPStream* stream, int16_t state);
// The credentials that now apply to a request of the stream: for `url` at its
// server (host, port and directory), or at its proxy; their info, or none.
tova_pix THTTPStream_FindServerAuth(THTTPStream* stream, TFixedString url, tova_pix* out_node);
tova_pix THTTPStream_FindProxyAuth(THTTPStream* stream, tova_pix* out_node);
void THTTPStream_Reopen(THTTPStream* stream);
tova_bool THTTPStream_TakeRetry(THTTPStream* stream);
int32_t THTTPStream_CheckTimeout(THTTPStream* stream, int32_t* out_time_left);
void THTTPStream_ClearResponse(THTTPStream* stream);
int32_t THTTPStream_ResolveStep(THTTPStream* stream);
int32_t THTTPStream_ResolvingStep(THTTPStream* stream);
