// HTTP header names: the table of well-known headers both code lines read
// (ids 0 to 53, each name with its colon, in four classes). Header-only, so
// that a line takes the names without the network module.
#pragma once

#include <cstdint>

inline constexpr int32_t TOVA_TOKEN_HPHDR_ENUMS = 54;

// Header ids that other modules name.
enum : int32_t {
    TOVA_HPHDR_CACHE_CONTROL = 0,
    TOVA_HPHDR_DATE = 2,
    TOVA_HPHDR_ETAG = 33,
    TOVA_HPHDR_CONTENT_RANGE = 50,
    TOVA_HPHDR_CONTENT_TYPE = 51,
    TOVA_HPHDR_LAST_MODIFIED = 53,
};

enum : int32_t {
    TOVA_HPHDR_CLASS_GENERAL = 0,
    TOVA_HPHDR_CLASS_REQUEST = 1,
    TOVA_HPHDR_CLASS_RESPONSE = 2,
    TOVA_HPHDR_CLASS_ENTITY = 3,
};

inline constexpr const char* tova_http_header_names[TOVA_TOKEN_HPHDR_ENUMS] = {
    "Cache-Control:", "Connection:", "Date:", "Pragma:", "Trailer:", "Transfer-Encoding:", "Upgrade:", "Via:",
    "Warning:", "Keep-Alive:", "Proxy-Connection:", "Accept:", "Accept-Charset:", "Accept-Encoding:",
    "Accept-Language:", "Authorization:", "Expect:", "From:", "Host:", "If-Match:", "If-Modified-Since:",
    "If-None-Match:", "If-Range:", "If-Unmodified-Since:", "Max-Forwards:", "Proxy-Authorization:", "Range:",
    "Referer:", "TE:", "User-Agent:", "Cookie:", "Accept-Ranges:", "Age:", "ETag:", "Location:",
    "Proxy-Authenticate:", "Retry-After:", "Server:", "Vary:", "WWW-Authenticate:", "Set-Cookie:",
    "Authentication-Info:", "Proxy-Authentication-Info:", "Allow:", "Content-Encoding:", "Content-Disposition:",
    "Content-Language:", "Content-Length:", "Content-Location:", "Content-MD5:", "Content-Range:", "Content-Type:",
    "Expires:", "Last-Modified:",
};

// General 0-10, request 11-30, response 31-42, entity 43-53.
constexpr int32_t tova_http_header_class(int32_t id)
{
    return id <= 10 ? TOVA_HPHDR_CLASS_GENERAL
                    : id <= 30 ? TOVA_HPHDR_CLASS_REQUEST : id <= 42 ? TOVA_HPHDR_CLASS_RESPONSE : TOVA_HPHDR_CLASS_ENTITY;
}
