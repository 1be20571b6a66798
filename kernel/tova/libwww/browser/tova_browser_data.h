// Browser data kept between runs and cleared on request: the HTTP caches,
// cookies, authentication, SSL sessions and certificates, connections and visits.
//
// Every operation forwards to the network layer, the SSL class or the visit
// store; a browser without its HTTP channel does nothing and answers 0.
#pragma once

#include <cstdint>

#include "tova/libtova/tova_base.h"
#include "tova/libtova/string/tova_string.h"

struct TBrowser;
struct TCertList;
struct TAuthText;

// Empty the memory (L1) and file (L2) caches of every entry no page holds:
// 1 when one went, else 0.
int32_t TBrowser_ClearL1Cache(TBrowser* browser);
int32_t TBrowser_ClearL2Cache(TBrowser* browser);
// Moves the file cache to another folder: the cache's result.
int32_t TBrowser_ChangeL2CacheDir(TBrowser* browser, const char* path, int32_t length);
// Each out that is given receives the cache's value (0 without a channel).
void TBrowser_L1CacheInfo(TBrowser* browser, int32_t* entries, int32_t* entry_limit, int32_t* size,
                          int32_t* total_limit, int32_t* content_limit);
void TBrowser_L2CacheInfo(TBrowser* browser, int32_t* entries, int32_t* entry_limit, int32_t* size,
                          int32_t* total_limit, int32_t* content_limit);
void TBrowser_ClearDNSCache(TBrowser* browser);
void TBrowser_CloseAllKeepAlive(TBrowser* browser);

// The cookie store's entries in its saved form; nil when there are none or
// memory runs out. The caller frees the string.
TString TBrowser_SaveCookieEntries(TBrowser* browser, int32_t* out_length);
tova_bool TBrowser_LoadCookieEntries(TBrowser* browser, const char* data, int32_t length);
void TBrowser_ClearCookieEntries(TBrowser* browser);
// The authentication cache's saved block (user names, never passwords):
// without a block the size needed, else the bytes written.
int32_t TBrowser_SerializeAuthInfo(TBrowser* browser, uint8_t* block, int32_t size);
// 0, or the cache's error (-1 malformed, -6 memory, -8 unverifiable).
int32_t TBrowser_DeserializeAuthInfo(TBrowser* browser, const uint8_t* block, int32_t size);
void TBrowser_ClearAuthCache(TBrowser* browser);
// The user, password and realm kept for the URL (and realm, none: the one
// whose path covers the URL); each given out receives its text, which the
// caller frees with tova_std_memory_free. 1 when found, else 0.
int32_t TBrowser_MakeHTTPAuthInfo(TBrowser* browser, const char* url, const char* realm, TAuthText* out_user,
                                  TAuthText* out_password, TAuthText* out_realm);

int32_t TBrowser_RegisterSSLSessionDB(TBrowser* browser, void* const* procedures, int32_t count);
// The TLS library keeps the sessions behind the registered session store, so
// the SSL class has no cache of its own to empty.
void TBrowser_ClearSSLSessionCache(TBrowser* browser);
int32_t TBrowser_RegisterCertStore(TBrowser* browser, const TCertList* store);

void TBrowser_VisitClearExpiredEntries(TBrowser* browser);
void TBrowser_VisitClearAll(TBrowser* browser);
