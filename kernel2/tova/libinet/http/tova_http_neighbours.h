// A stand-in for what the HTTP stream library reaches of its neighbours
// before they are built: the authentication cache, in the simplest form
// that is safe: it holds no credentials.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libtova/string/tova_fixed_string.h"

namespace tova2::http {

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
