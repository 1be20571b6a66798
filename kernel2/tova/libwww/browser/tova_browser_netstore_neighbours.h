// Stand-ins for what the browser's stored-data services and request
// confirmations reach of the network layer before it is built: the HTTP
// stream class with its hook slots, caches, authentication store and cookie
// store, the HTTP request and its content record. Each is the simplest form
// that works towards the browser: the caches hold nothing. The cookie store is the real
// one (tova_http_cookie).
#pragma once

#include "tova/libssl/cert/tova_cert_db.h"
#include "tova/libssl/proto/tova_ssl_session.h"
#include "tova/libssl/ssl/tova_ssl.h"
#include "tova/libtova/tova_base.h"
#include "tova/libinet/content/tova_content_hub.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/util/tova_inet_header.h"
#include "tova/libtova/util/tova_packeddata.h"
#include "tova/libinet/http/tova_http_cookie.h"

namespace tova2 {

struct TBrowser;
struct TBrowserWindow;
struct THTTPCookieJar;
using TCookieStore = THTTPCookieJar;  // the stream class's cookie store
struct THTTPRequest;
struct THTTPStream;

// ---- SSL class -------------------------------------------------------------------------
using TSSLClass = TSSLLibrary;  // the browser's member, used through the stream class

// ---- Authentication store ----------------------------------------------------------------
// One entry: the user name, password and realm given to URLs beginning with fURL.
struct THTTPAuthEntry {
    TString fURL;
    TString fRealm;
    TString fUser;
    TString fPass;
};
inline constexpr int32_t THTTP_AUTH_ENTRIES = 4;

// ---- HTTP stream class -----------------------------------------------------------------
// What applying the preferences hands the stream class.
enum : uint32_t {
    THTTPSTREAM_USE_PROXY = 0x1,
    THTTPSTREAM_HTTP11_OVER_PROXY = 0x4,
    THTTPSTREAM_SEND_REFERER = 0x8,
    THTTPSTREAM_FLAG_10 = 0x10,
    THTTPSTREAM_SEND_COOKIES = 0x20,
};
enum : int32_t { THTTPSTREAM_COOKIE_CONFIRM = 0, THTTPSTREAM_COOKIE_ACCEPT = 1 };
// How a received cookie went.
enum : int32_t { THTTPSTREAM_COOKIE_DROPPED = 0, THTTPSTREAM_COOKIE_STORED = 1, THTTPSTREAM_COOKIE_ASKED = 2 };
// The resolver's settings the stream class keeps.
struct TDNSSettings {
    int32_t fPort, fMaxRetry, fRetryInterval;
    TInetAddress fPrimary, fSecondary;  // kind 0: none
};
// Puts a cookie to the host (the browser's posting routine); 0 when it could not.
using THTTPCookieConfirmProc = tova_bool (*)(TBrowser* browser, TCookieStore* store, TFixedString url,
                                             const char* cookie);
// A hook slot: the procedure and the browser it is called with.
struct THTTPHookSlot {
    void* fProc;
    TBrowser* fBrowser;
};
struct THTTPStreamClass {
    THTTPHookSlot fSendHook;
    THTTPHookSlot fRedirectHook;
    THTTPHookSlot fAuthHook;
    THTTPHookSlot fFourthHook;
    TSSLClass* fSSL;  // the browser's, once its set-up made it
    void* fSSLSessionDB;
    intptr_t fSSLSessionValue;
    int32_t fL1Entries, fL2Entries, fDNSEntries, fKeepAlive;  // what the caches and connections hold
    THTTPAuthEntry fAuth[THTTP_AUTH_ENTRIES];
    THTTPCookieJar fCookieJar;
    TString fOwned[2];  // the two strings the class owns
    int32_t fCacheFinalized;
    // What applying the preferences hands over.
    uint32_t fFlags;
    int32_t fWord22, fWord89, fWord90;
    int32_t fHTTPPort, fHTTPSPort;
    int32_t fTimeouts[3];
    int32_t fCookieMode;
    THTTPCookieConfirmProc fCookieConfirm;  // none: no confirmation
    TBrowser* fCookieConfirmArgument;
    TDNSSettings fDNS;
    TString fUserAgent;  // the preference copy's
    // The proxy as last handed over (the preference copy's texts).
    TFixedString fProxyHost;
    int32_t fProxyPorts[2];
    TString fNoProxy;
    int32_t fStoredCookies;
};
void THTTPStreamClass_Initialize(THTTPStreamClass* self);
// Empties a cache (the memory level, the file level, the resolver's) or closes the kept-alive connections: 0.
int32_t HTTPCache_ClearL1(THTTPStreamClass* self);
int32_t HTTPCache_ClearL2(THTTPStreamClass* self);
int32_t HTTPStream_ClearDNSCache(THTTPStreamClass* self);
int32_t HTTPStream_ClearAuthCache(THTTPStreamClass* self);
int32_t HTTPStream_RegisterSSLSessionDB(THTTPStreamClass* self, void* db, intptr_t value);
int32_t HTTPStream_CloseAllKeepAlive(THTTPStreamClass* self);
void HTTPStream_Finalize(THTTPStreamClass* self);
void HTTPCache_Finalize(THTTPStreamClass* self);
// Adds an entry (the test's and the host's way to fill the store): 0, -6 without memory or room.
int32_t HTTPStream_AddAuthInfo(THTTPStreamClass* self, const char* url, const char* realm, const char* user,
                               const char* pass);
// The entry for the URL (and the realm, when given), nil.
THTTPAuthEntry* HTTPStream_MakeAuthInfo(THTTPStreamClass* self, TString url, const char* realm);
// The store's stored form: the header "SK30PWDB", then the entries as
// NUL-ended texts (URL, realm, user, password). Write: the bytes produced,
// 0 when they do not fit; read: the bytes consumed, 0 for a bad header.
int32_t HTTPStream_SerializeAuthInfo(THTTPStreamClass* self, void* buffer, int32_t size);
int32_t HTTPStream_DeserializeAuthInfo(THTTPStreamClass* self, const void* data, int32_t size);
// The cookie store's saved text with its length; nil when it holds no
// persistent cookie or without memory.
TString CookieStore_SaveEntries(THTTPStreamClass* self, int32_t* out_length);
// 0 when every line was read, -1 at a malformed line (those before it stay).
int32_t CookieStore_LoadEntries(THTTPStreamClass* self, const void* data, int32_t length);
int32_t CookieStore_ClearEntries(THTTPStreamClass* self);

// The browser's stream class and its SSL class.
THTTPStreamClass* TBrowser_HTTPStreamClass(TBrowser* browser);
TSSLClass* TBrowser_SSLClass(TBrowser* browser);

// ---- HTTP request ------------------------------------------------------------------------
// The shared record of a load (`TContentSpec`, tova_content_hub.h): the request's confirmations
// touch its method, error and URL.
inline constexpr int32_t THTTP_METHOD_POST = 3;
struct THTTPRequest {
    int32_t fMethod;
    tova_vhandle fPostData;  // nil: none
    int32_t fPostReset;      // -1 once the POST data was dropped
    THTTPStream* fStream;
    int32_t fErrorState;
    uint32_t fFlags;
    TContentSpec* fContent;
    uint32_t fLoadFlags;
    int32_t fFailed;  // the request failed or was closed
};
void THTTPStream_ResumeTimer(THTTPStream* stream);
// 0 when the stream takes the credentials; a stream set to refuse them answers -1.
int32_t HTTPStream_SetUserPassX(THTTPStream* stream, TString user, TString password, intptr_t challenge,
                                intptr_t realm, intptr_t value);
void THTTPRequest_Fail(THTTPRequest* request);
void THTTPRequest_Close(THTTPRequest* request);

}  // namespace tova2
