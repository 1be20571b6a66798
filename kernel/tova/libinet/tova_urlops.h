// Operations on finished URL strings: prefix tests, part-by-part comparison,
// derived URL strings, display forms, escaping for logs and protocol fields,
// Content-ID URLs and the fields of mailto: URLs.
#pragma once

#include "tova/libinet/tova_urlscheme.h"

// Part mask of the comparisons, compared from the lowest bit up.
enum : uint32_t {
    TOVA_URLCMP_SCHEME = 0x01,
    TOVA_URLCMP_USER = 0x02,
    TOVA_URLCMP_HOST = 0x04,
    TOVA_URLCMP_PORT = 0x08,
    TOVA_URLCMP_PATH = 0x10,
    TOVA_URLCMP_QUERY = 0x20,
    TOVA_URLCMP_FRAGMENT = 0x40,
};

tova_bool TURLString_HasPrefix(TURLString url, const char* text, int32_t length);
tova_bool TURLString_IsHTTP(TURLString url);
tova_bool TURLString_IsHTTPS(TURLString url);
int32_t TURLString_CompareSS(TURLString url, const char* text, int32_t length, uint32_t mask);
int32_t TURLString_CompareUS(TURLString a, TURLString b, uint32_t mask);
int32_t TURLString_CompareWithSchemesSS(const URLSchemeInfo* registry, TURLString url, const char* text,
                                        int32_t length, uint32_t mask);
int32_t TURLString_CompareUU(const URLSchemeInfo* registry, TURLString a, TURLString b, uint32_t mask);
// A hash of the parts the mask names, each as TURLString_CompareUU compares
// it: URLs that comparison finds equal hash alike (an index's key).
uint32_t TURLString_HashUU(const URLSchemeInfo* registry, TURLString url, uint32_t mask);
int32_t URLString_CompareParts(const TURLStringParts* a, const TURLStringParts* b, const char* host_a,
                               const char* host_b, int32_t port_a, int32_t port_b, uint32_t mask);

int32_t TURLString_StripQuery(TURLString url, const URLSchemeInfo* registry, TURLString* out_url);
int32_t TURLString_GetFragment(TURLString url, const URLSchemeInfo* registry, TString* out_string);
int32_t TURLString_StripFragment(TURLString url, const URLSchemeInfo* registry, TURLString* out_url);
int32_t TURLString_GetSchemeHost(TURLString url, const URLSchemeInfo* registry, TURLString* out_url);
int32_t TURLString_StripUserInfo(TURLString url, TURLString* out_url);
// A new URL string of the ranges one after the other; nil when memory runs out.
TURLString URLString_Concat(const TURLRange* ranges, int32_t count);
TURLString URLString_MakeURLWithQuery(TURLString url, TString query);
TURLString URLString_MakeURLWithQuerySS(const URLSchemeInfo* registry, TURLString url, const char* text,
                                        int32_t length);
TURLString URLString_MakeURLWithQueryX(const URLSchemeInfo* registry, TURLString url, const char* text,
                                       int32_t length, tova_bool append);
// The BREK08-2nd form, which the X form takes for a registry with
// TOVA_URLSCHEMEINFO_FLAG_OLDER: every URL takes the query but one whose
// scheme is exactly "javascript:", which comes back as it is.
TURLString URLString_MakeURLWithQueryOlder(TURLString url, const char* text, int32_t length, tova_bool append);
// The port a split URL reaches in the BREK08-2nd form: its own when it
// gives one (TOVA_E_INVAL when that is no decimal number), else 80 for
// "http:", 443 for "https:" and TOVA_E_NOTFOUND for any other scheme.
int32_t URLString_EffectivePortOlder(const TURLStringParts* parts);

int32_t TURLString_MakeDisplayStringX(const URLSchemeInfo* registry, TURLString url, int32_t url_charset,
                                      const char* fragment, int32_t fragment_length, int32_t fragment_charset,
                                      int32_t target_charset, tova_bool idn, TString* out_string);
int32_t TURLString_MakeDisplayString(const URLSchemeInfo* registry, TURLString url, int32_t url_charset,
                                     int32_t target_charset, tova_bool idn, TString* out_string);

int32_t tova_url_format_escape_ss(char* buffer, const char* text, int32_t length, int32_t charset);
int32_t tova_url_format_unescape_ss(char* buffer, const char* text, int32_t length);
int32_t TURLString_Format(char* buffer, TURLString url);
TURLString URLString_NewFromContentID(const char* text, int32_t length);

inline constexpr int32_t TOVA_MAILTO_FIELDS = 8;
enum : uint32_t {
    TOVA_MAILTO_REQUIRE_SCHEME = 0x10000,
    TOVA_MAILTO_NO_QUERY = 0x20000,
};

struct TMailToInfo {
    TString fField[TOVA_MAILTO_FIELDS];  // to, cc, bcc, from, keywords, subject, comments, body
    TString fSeparator;
    uint32_t fFlags;
};

void TMailToInfo_Initialize(TMailToInfo* info, uint32_t flags);
void TMailToInfo_Finalize(TMailToInfo* info);
void TMailToInfo_Clear(TMailToInfo* info);
tova_bool TMailToInfo_SetSeparator(TMailToInfo* info, const char* text, int32_t length);
tova_bool TMailToInfo_MakeInfo(TMailToInfo* info, const char* text, int32_t length, tova_bool unescape);
