// Authentication cache in its least form: no entries.
#include "tova/libinet/http/tova_httpauth.h"

tova_bool THTTPAuthCache_Initialize(THTTPAuthCache* cache, int32_t entries)
{
    cache->fCurEntries = 0;
    cache->fMaxEntries = entries;
    return tova_true;
}

void THTTPAuthCache_Finalize(THTTPAuthCache* cache) { cache->fCurEntries = 0; }

THTTPAuthNode* THTTPAuthCache_FindForURL(THTTPAuthCache*, const THTTPAuthKey*) { return nullptr; }

TString THTTPAuthCache_MakeCredentials(THTTPAuthCache*, THTTPAuthNode*, const char*, TFixedString)
{
    return tova_vhandle_nil;
}

int32_t THTTPAuthCache_NodeScheme(const THTTPAuthNode*) { return 0; }

void THTTPAuthCache_InvalidateInfo(THTTPAuthCache*, THTTPAuthNode*) {}

int32_t THTTPAuthCache_TakeNextNonce(THTTPAuthCache*, THTTPAuthNode*, const char*, int32_t) { return TOVA_E_OK; }

void THTTPAuthCache_RemoveEntries(THTTPAuthCache* cache) { cache->fCurEntries = 0; }
