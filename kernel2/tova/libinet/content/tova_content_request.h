// Content requests: a plain record its caller owns (moved by copying and
// clearing the source), keeping its own references until cleared; read by
// the browser too, which takes them apart from the contents' operations.
#pragma once

#include "tova/libinet/content/tova_content_hub.h"
#include "tova/libinet/url/tova_url_string.h"

namespace tova2 {

struct TContent;

inline constexpr uint32_t TOVA_REQUEST_HUB_OPTION0 = 1u << 28;
inline constexpr uint32_t TOVA_REQUEST_HUB_OPTION1 = 1u << 27;

struct TContentRequest {
    TContentHub* fHub;
    int32_t fMethod;
    uint32_t fFlags;
    TURLString fURL;  // without the fragment for http:, https: and file:
    TString fFragment;  // with its "#", nil none
    int32_t fURLCharset;
    int32_t fScheme;
    int32_t fSpans[TOVA_URLSPAN_COUNT][2];  // offset from the first URL byte, length
    TURLString fReferer;
    int32_t fBodyEncoding;
    TString fBody;
    int32_t fBodyLength;
    TString fExtraHeaders;
    intptr_t fExtraWord;
    TContent* fOrigin;  // a duplicate the request owns, nil none
};

// Comparison mask bits of TContentRequest_IsSame.
inline constexpr uint32_t TOVA_REQUEST_SAME_REFERER = 1;
inline constexpr uint32_t TOVA_REQUEST_SAME_HEADERS = 2;
inline constexpr uint32_t TOVA_REQUEST_SAME_EXTRA = 4;

// 0, TOVA_E_NOMEM (nothing held then) or TOVA_E_INVAL without a URL.
int32_t TContentRequest_Setup(TContentRequest* request, TContentHub* hub, uint32_t flags, int32_t method,
                              TURLString referer, TURLString url, int32_t url_charset, TContent* origin);
int32_t TContentRequest_InitRelative(TContentRequest* request, TContentHub* hub, uint32_t flags, int32_t method,
                                     TURLString referer, TURLString base, const char* bytes, int32_t length,
                                     int32_t url_charset, TContent* origin);
int32_t TContentRequest_InitByContent(TContentRequest* request, uint32_t flags, TContent* content);
tova_bool TContentRequest_ReplaceQuery(TContentRequest* request, const char* query, int32_t length);
tova_bool TContentRequest_StorePostData(TContentRequest* request, int32_t encoding, TString body, int32_t length);
tova_bool TContentRequest_StorePostBytes(TContentRequest* request, int32_t encoding, const char* bytes,
                                         int32_t length);
// A name of -1 length is an index in the header table.
tova_bool TContentRequest_AddHTTPHeaderX(TContentRequest* request, const char* name, int32_t name_length,
                                         const char* value, int32_t value_length);
tova_bool TContentRequest_IsSame(const TContentRequest* a, const TContentRequest* b, uint32_t mask);
TURLString TContentRequest_Referer(const TContentRequest* request);
tova_bool TContentRequest_IsNetworkConnectionRequired(const TContentRequest* request);
void TContentRequest_Transfer(TContentRequest* destination, TContentRequest* source);
void TContentRequest_Clear(TContentRequest* request);
inline uint32_t TContentRequest_CacheMode(const TContentRequest* request)
{
    return request->fFlags & TOVA_CONTENT_CACHE_MASK;
}

}  // namespace tova2
