// The HTTP authentication cache: per server or proxy, the realms whose user
// name and password are known and the URL paths they protect; it makes the
// "Authorization:" and "Proxy-Authorization:" values (Basic and Digest) and
// saves itself to a block the browser keeps.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2::http
{

inline constexpr int32_t TOVA_HTTP_AUTH_TARGET_SERVER = 0;
inline constexpr int32_t TOVA_HTTP_AUTH_TARGET_PROXY = 1;
inline constexpr int32_t TOVA_HTTP_AUTH_SCHEME_BASIC = 0;
inline constexpr int32_t TOVA_HTTP_AUTH_SCHEME_DIGEST = 1;

inline constexpr int32_t TOVA_HTTP_AUTH_PATH_SAME = 0;
inline constexpr int32_t TOVA_HTTP_AUTH_PATH_ANCESTOR = 1;
inline constexpr int32_t TOVA_HTTP_AUTH_PATH_DESCENDANT = 2;
inline constexpr int32_t TOVA_HTTP_AUTH_PATH_UNRELATED = 3;

// Info flags.
inline constexpr int32_t kHTTPAuth_Usable = 1;
inline constexpr int32_t kHTTPAuth_KeepUser = 2;
inline constexpr int32_t kHTTPAuth_KeepPass = 4;
inline constexpr int32_t kHTTPAuth_Confirmed = 8;

struct THTTPAuthNode {
    THTTPAuthNode* fNext;
    int32_t fScheme;
    char* fPath;  // nil for proxy credentials
};

// Texts are nul-terminated copies the info owns (nil when absent).
struct THTTPAuthInfo {
    THTTPAuthInfo* fNext;
    int32_t fId;  // what a stream keeps in place of a pointer that a later change
                  // could free
    int32_t fFlags;
    char* fUser;
    char* fPass;
    char* fRealm;
    char* fChallenge;
    char* fNextNonce;
    int32_t fNC;
    THTTPAuthNode* fNodes;
};

struct THTTPAuthEntry {
    THTTPAuthEntry* fNext;
    char* fHost;
    int32_t fPort;
    int32_t fTarget;
    THTTPAuthInfo* fInfos;
};

struct THTTPAuthCache;
using THTTPAuthValueProc = char* (*)(THTTPAuthCache* cache, THTTPAuthInfo* info, const char* method, const char* url,
                                     int32_t url_length);
// The host's protection of saved credentials. Each returns the bytes written,
// or with a nil `out` the bytes needed; -1 on failure.
using THTTPAuthKeyBlockProc = int32_t (*)(void* data, const void* key, uint8_t* out, int32_t size);
using THTTPAuthCodeProc = int32_t (*)(void* data, const void* key, const uint8_t* in, int32_t length, uint8_t* out,
                                      int32_t size);
using THTTPAuthTraceProc = void (*)(void* data, const char* text);
using THTTPAuthChangeProc = void (*)(void* data);

struct THTTPAuthCache {
    THTTPAuthEntry* fRoot;  // most recently used first
    int32_t fCurEntries;
    int32_t fMaxEntries;
    int32_t fNextId;
    THTTPAuthValueProc fBasicValue;
    THTTPAuthValueProc fDigestValue;
    THTTPAuthKeyBlockProc fKeyBlock;
    THTTPAuthCodeProc fEncode;
    THTTPAuthCodeProc fDecode;
    THTTPAuthTraceProc fTrace;
    THTTPAuthChangeProc fChange;
    void* fProcData;
    // The BREK05-1st build's cache: credentials in memory only, no saved
    // form, and nobody told of changes or traced.
    tova_bool fInMemoryOnly;
};

// A stream's handle on an info; kHTTPAuthInfoNone none.
using THTTPAuthInfoId = int32_t;
inline constexpr THTTPAuthInfoId kHTTPAuthInfoNone = -1;

void THTTPAuthCache_Initialize(THTTPAuthCache* cache, int32_t max_entries);
void THTTPAuthCache_Finalize(THTTPAuthCache* cache);
void THTTPAuthCache_Clear(THTTPAuthCache* cache);

// The relation of path A to path B (texts may be nil).
int32_t tova_http_auth_path_relation(const char* a, const char* b);
// The length of the directory part of a URL path: up to and including its last
// '/'.
int32_t tova_http_auth_directory_length(const char* path, int32_t length);
// Finds "name=" (name includes its '=') among comma-separated parameters.
tova_bool tova_http_auth_read_challenge(const char* params, int32_t length, const char* name, const char** out_value,
                                        int32_t* out_length);

// Nil on failure or when user, password or realm are missing for a new info.
THTTPAuthInfo* THTTPAuthCache_Store(THTTPAuthCache* cache, int32_t target, int32_t scheme, const char* host,
                                    int32_t port, const char* user, const char* password, const char* path,
                                    const char* realm, const char* challenge, tova_bool keep_user,
                                    tova_bool keep_password);
THTTPAuthInfo* THTTPAuthCache_FindForPath(THTTPAuthCache* cache, int32_t target, const char* host, int32_t port,
                                          const char* path, THTTPAuthNode** out_node);
THTTPAuthInfo* THTTPAuthCache_FindUsableRealm(THTTPAuthCache* cache, int32_t target, const char* host, int32_t port,
                                              const char* realm);
THTTPAuthInfo* THTTPAuthCache_InfoOfId(THTTPAuthCache* cache, THTTPAuthInfoId id);
// The header value as a new text (free with tova_std_memory_free), or nil.
char* THTTPAuthCache_MakeValue(THTTPAuthCache* cache, THTTPAuthInfo* info, const THTTPAuthNode* node,
                               const char* method, const char* url, int32_t url_length);
char* THTTPAuthCache_BasicValue(THTTPAuthCache* cache, THTTPAuthInfo* info, const char* method, const char* url,
                                int32_t url_length);
char* THTTPAuthCache_DigestValue(THTTPAuthCache* cache, THTTPAuthInfo* info, const char* method, const char* url,
                                 int32_t url_length);
// The Digest value with the given client nonce.
char* THTTPAuthCache_DigestValueWithCnonce(THTTPAuthInfo* info, const char* method, const char* url, int32_t url_length,
                                           const char* cnonce);
// Clears a caller's copy of an info (freeing its texts unless keep); its nonce count becomes 1.
void THTTPAuthInfo_Tidy(THTTPAuthInfo* info, tova_bool keep);
// Fills a tidied caller's copy with user, password, realm and challenge; false (the copy tidied) when out of memory.
tova_bool THTTPAuthInfo_CopyFrom(THTTPAuthInfo* out, const THTTPAuthInfo* from);
void THTTPAuthCache_Invalidate(THTTPAuthCache* cache, THTTPAuthInfo* info);
// False only when a "nextnonce=" value could not be kept.
tova_bool THTTPAuthCache_UpdateNextNonce(THTTPAuthCache* cache, THTTPAuthInfo* info, const char* params,
                                         int32_t length);

// What a request carries: the value for (target, host, port, path) as a new
// text, with the info's id in *out_id; nil when none covers the path.
char* THTTPAuthCache_MakeAuthorization(THTTPAuthCache* cache, int32_t target, const char* host, int32_t port,
                                       const char* path, const char* method, const char* url, int32_t url_length,
                                       THTTPAuthInfoId* out_id);

// Bytes needed (nil buffer) or written; 0 when even the header does not fit
// or the cache is kept in memory only.
int32_t THTTPAuthCache_Save(THTTPAuthCache* cache, uint8_t* buffer, int32_t size, const void* key);
// 0, -1 (not a block of this kind or damaged, or a cache kept in memory
// only), -6 (out of memory), -8 (key block refused).
int32_t THTTPAuthCache_Load(THTTPAuthCache* cache, const uint8_t* block, int32_t length, const void* key);

}  // namespace tova2::http
