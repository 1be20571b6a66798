#include "tova/libinet/http/tova_http_neighbours.h"

#include "tova/libtova/memory/tova_memory.h"

namespace tova2::http {

// ---- SSL class and connections -----------------------------------------------------------

namespace {
// What a handshake that cannot be made answers (mapped to -191 by the pool).
constexpr int32_t kSSLHandshakeFailed = -111;
}  // namespace

TSSL* TSSL_New(TSSLClass* ssl_class, uint32_t flags, const char*, int32_t, int32_t)
{
    if (!ssl_class)
        return nullptr;
    auto* ssl = static_cast<TSSL*>(tova_std_memory_zeroalloc(int32_t(sizeof(TSSL))));
    if (!ssl)
        return nullptr;
    ssl->fClass = ssl_class;
    ssl->fSocket = -1;
    ssl->fFlags = flags;
    ++ssl_class->fConnections;
    return ssl;
}

void TSSL_Delete(TSSL* ssl)
{
    if (!ssl)
        return;
    --ssl->fClass->fConnections;
    tova_std_memory_free(ssl);
}

void TSSL_SetSocket(TSSL* ssl, int32_t socket) { ssl->fSocket = socket; }
uint32_t TSSL_Flag(const TSSL* ssl) { return ssl ? ssl->fFlags : 0; }
uint32_t TSSL_StateFlag(const TSSL* ssl) { return ssl ? ssl->fStateFlags : 0; }
int32_t TSSL_ConnectProgress(TSSL*) { return kSSLHandshakeFailed; }
int32_t TSSL_Read(TSSL*, void*, int32_t) { return kSSLHandshakeFailed; }
int32_t TSSL_Write(TSSL*, const void*, int32_t) { return kSSLHandshakeFailed; }
tova_bool TSSL_IsAlive(TSSL*) { return tova_false; }

// ---- Authentication cache ----------------------------------------------------------------

void THTTPAuthCache_Initialize(THTTPAuthCache* cache) { cache->fEntries = 0; }
void THTTPAuthCache_Finalize(THTTPAuthCache* cache) { cache->fEntries = 0; }

char* THTTPAuthCache_MakeAuthorization(THTTPAuthCache*, const char*, int32_t, int32_t, const char*, int32_t,
                                       const char*, const char*, int32_t, THTTPAuthInfo* out_info)
{
    *out_info = kHTTPAuthInfoNone;
    return nullptr;
}

THTTPAuthInfo THTTPAuthCache_Current(THTTPAuthCache*, const char*, int32_t, int32_t) { return kHTTPAuthInfoNone; }
void THTTPAuthCache_MarkUnusable(THTTPAuthCache*, THTTPAuthInfo) {}
int32_t THTTPAuthCache_SetNextNonce(THTTPAuthCache*, THTTPAuthInfo, const char*, int32_t) { return 0; }

}  // namespace tova2::http
