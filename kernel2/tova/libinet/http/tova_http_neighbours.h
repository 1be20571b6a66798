// Stand-ins for what the HTTP stream library reaches of its neighbours
// before they are built: the SSL class and its connections, the
// authentication cache. Each is the simplest form that is safe: an SSL
// connection never finishes its handshake (so no byte ever goes out in the
// clear where a secure one was asked for), and the authentication cache
// holds no credentials.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libtova/string/tova_fixed_string.h"

namespace tova2::http {

// ---- SSL class and connections -----------------------------------------------------------

inline constexpr uint32_t TOVA_SSL_FLAG_CONN_TLS = 0x4;
inline constexpr uint32_t TOVA_SSL_FLAG_SESSION_REUSE = 0x10000000;  // TSSL_Flag: resuming a cached session
inline constexpr uint32_t TOVA_SSL_STATE_CLOSE_NOTIFY = 0x10000;    // TSSL_StateFlag: close_notify received

struct TSSLClass {
    int32_t fConnections;  // live connections
};
struct TSSL {
    TSSLClass* fClass;
    int32_t fSocket;  // -1 until the connection is given its socket
    uint32_t fFlags;
    uint32_t fStateFlags;
};

// Nil without memory or without a class.
TSSL* TSSL_New(TSSLClass* ssl_class, uint32_t flags, const char* host, int32_t host_length, int32_t port);
void TSSL_Delete(TSSL* ssl);
void TSSL_SetSocket(TSSL* ssl, int32_t socket);
uint32_t TSSL_Flag(const TSSL* ssl);
uint32_t TSSL_StateFlag(const TSSL* ssl);
// One handshake step: 0 finished, -2/-3 waiting, or an SSL failure code.
int32_t TSSL_ConnectProgress(TSSL* ssl);
int32_t TSSL_Read(TSSL* ssl, void* buffer, int32_t size);
int32_t TSSL_Write(TSSL* ssl, const void* data, int32_t length);
tova_bool TSSL_IsAlive(TSSL* ssl);

// ---- Authentication cache ----------------------------------------------------------------

struct THTTPAuthCache {
    int32_t fEntries;
};
// A position in the cache; -1 none.
using THTTPAuthInfo = int32_t;
inline constexpr THTTPAuthInfo kHTTPAuthInfoNone = -1;

void THTTPAuthCache_Initialize(THTTPAuthCache* cache);
void THTTPAuthCache_Finalize(THTTPAuthCache* cache);
// The credentials' header value for the host, port and path, as a new text
// (free with tova_std_memory_free) with the info used; nil when the cache
// holds no matching credentials.
char* THTTPAuthCache_MakeAuthorization(THTTPAuthCache* cache, const char* host, int32_t host_length, int32_t port,
                                       const char* path, int32_t path_length, const char* method, const char* url,
                                       int32_t url_length, THTTPAuthInfo* out_info);
// The info the cache picks for the URL now (kHTTPAuthInfoNone when none).
THTTPAuthInfo THTTPAuthCache_Current(THTTPAuthCache* cache, const char* host, int32_t host_length, int32_t port);
void THTTPAuthCache_MarkUnusable(THTTPAuthCache* cache, THTTPAuthInfo info);
// 0, or -1 when the nonce could not be stored.
int32_t THTTPAuthCache_SetNextNonce(THTTPAuthCache* cache, THTTPAuthInfo info, const char* nonce, int32_t length);

}  // namespace tova2::http
