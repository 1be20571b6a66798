/*
 * Keeps no credentials at all: lookups answer nil or kHTTPAuthInfoNone, and the remaining calls
 * change nothing but the entry count, which they set to 0.
 */
#include "tova/libinet/http/tova_http_neighbours.h"

namespace tova2::http {

// ---- Authentication cache ----------------------------------------------------------------

void THTTPAuthCache_Initialize(THTTPAuthCache* cache) { cache->fEntries = 0; }
void THTTPAuthCache_Finalize(THTTPAuthCache* cache) { cache->fEntries = 0; }

// The info is written although no text is returned, so the caller's variable holds -1 and not an
// unset value.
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
