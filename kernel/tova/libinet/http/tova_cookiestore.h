// Cookie store of the HTTP stream library and the public domain-name table it
// consults. Least form: the store keeps its limits and its mode and answers
// every Set-Cookie value as handled without storing it, so no Cookie header
// is ever made; the domain table holds no names.
#pragma once

#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tova_base.h"

struct PublicDomainTable {
    int32_t fCount;
};

tova_bool PublicDomainTable_Initialize(PublicDomainTable* table);
void PublicDomainTable_Finalize(PublicDomainTable* table);

enum : int32_t {
    TOVA_HTTP_COOKIE_MODE_REJECT = 0,
    TOVA_HTTP_COOKIE_MODE_ACCEPT = 1,
    TOVA_HTTP_COOKIE_MODE_CONFIRM = 2,
};

struct THTTPCookieStore;
using THTTPCookieReceiveProc = tova_bool (*)(THTTPCookieStore* store, const char* url, const char* value,
                                             int32_t length, void* user);

struct THTTPCookieStore {
    int32_t fMaxTotalCookies;
    int32_t fMaxDomainCookies;
    int32_t fMaxCookieLen;
    int32_t fCookieMode;
    THTTPCookieReceiveProc fReceiveProc;
    void* fReceiveUser;
    int32_t fTotalCookiesLen;
    int32_t fMaxTotalCookiesLen;
    PublicDomainTable* fDomainTable;
};

tova_bool THTTPCookieStore_Initialize(THTTPCookieStore* store, int32_t max_total, int32_t max_domain,
                                      int32_t max_length, PublicDomainTable* table);
void THTTPCookieStore_Finalize(THTTPCookieStore* store);
void THTTPCookieStore_SetMaxTotalLen(THTTPCookieStore* store, int32_t limit);
// One Set-Cookie value received for the URL: 0, -1 refused, or TOVA_E_NOMEM.
int32_t THTTPCookieStore_HandleSetCookie(THTTPCookieStore* store, const char* url, int32_t url_length,
                                         const char* value, int32_t length);
// The Cookie header value for the URL, or nil.
TString THTTPCookieStore_MakeCookiesString(THTTPCookieStore* store, const char* url, int32_t url_length,
                                           tova_bool secure, int32_t* out_length);
