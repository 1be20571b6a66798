// Authentication cache of the HTTP stream library: the credentials kept per
// host, port and directory for servers and proxies. Least form: it holds no
// entries, so no request carries credentials and nothing is invalidated.
#pragma once

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tova_base.h"

struct THTTPAuthNode;

struct THTTPAuthCache {
    int32_t fCurEntries;
    int32_t fMaxEntries;
};

// The key of a lookup: host, port and directory (none for a proxy).
struct THTTPAuthKey {
    TFixedString fHost;
    int32_t fPort;
    const char* fDirectory;
    int32_t fDirectoryLen;
    tova_bool fProxy;
};

tova_bool THTTPAuthCache_Initialize(THTTPAuthCache* cache, int32_t entries);
void THTTPAuthCache_Finalize(THTTPAuthCache* cache);
// The node whose credentials apply to the key, or nil.
THTTPAuthNode* THTTPAuthCache_FindForURL(THTTPAuthCache* cache, const THTTPAuthKey* key);
// The credentials value for the method and URL; nil when memory runs out.
TString THTTPAuthCache_MakeCredentials(THTTPAuthCache* cache, THTTPAuthNode* node, const char* method,
                                       TFixedString url);
// 0 Basic, 1 Digest.
int32_t THTTPAuthCache_NodeScheme(const THTTPAuthNode* node);
void THTTPAuthCache_InvalidateInfo(THTTPAuthCache* cache, THTTPAuthNode* node);
// An Authentication-Info value for the node: 0, or TOVA_E_GENERIC.
int32_t THTTPAuthCache_TakeNextNonce(THTTPAuthCache* cache, THTTPAuthNode* node, const char* value, int32_t length);
void THTTPAuthCache_RemoveEntries(THTTPAuthCache* cache);
