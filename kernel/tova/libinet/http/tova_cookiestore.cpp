// Cookie store and public domain-name table in their least form.
#include "tova/libinet/http/tova_cookiestore.h"

tova_bool PublicDomainTable_Initialize(PublicDomainTable* table)
{
    table->fCount = 0;
    return tova_true;
}

void PublicDomainTable_Finalize(PublicDomainTable* table) { table->fCount = 0; }

// The table is kept by pointer, not copied or set up here. The store starts in reject mode, with
// -1 as its limit on total length.
tova_bool THTTPCookieStore_Initialize(THTTPCookieStore* store, int32_t max_total, int32_t max_domain,
                                      int32_t max_length, PublicDomainTable* table)
{
    store->fMaxTotalCookies = max_total;
    store->fMaxDomainCookies = max_domain;
    store->fMaxCookieLen = max_length;
    store->fCookieMode = TOVA_HTTP_COOKIE_MODE_REJECT;
    store->fReceiveProc = nullptr;
    store->fReceiveUser = nullptr;
    store->fTotalCookiesLen = 0;
    store->fMaxTotalCookiesLen = -1;
    store->fDomainTable = table;
    return tova_true;
}

void THTTPCookieStore_Finalize(THTTPCookieStore* store) { store->fTotalCookiesLen = 0; }

// Any negative limit is folded into the -1 that THTTPCookieStore_Initialize sets, while 0 stays 0.
void THTTPCookieStore_SetMaxTotalLen(THTTPCookieStore* store, int32_t limit)
{
    store->fMaxTotalCookiesLen = limit < 0 ? -1 : limit;
}

// No argument is read, so neither the mode nor fReceiveProc has a say, and the store's totals stay
// as they are.
int32_t THTTPCookieStore_HandleSetCookie(THTTPCookieStore*, const char*, int32_t, const char*, int32_t)
{
    return TOVA_E_OK;
}

TString THTTPCookieStore_MakeCookiesString(THTTPCookieStore*, const char*, int32_t, tova_bool, int32_t* out_length)
{
    // A null out_length is allowed; otherwise it is zeroed to agree with the nil string.
    if (out_length)
        *out_length = 0;
    return tova_vhandle_nil;
}
