// Authentication cache of the HTTP stream library and its credential
// makers: per host, port and target the realms the user gave a user name and
// password for, each realm's last challenge, Digest nonce and count, and the
// paths under which the credentials are sent without waiting for a
// challenge; Basic and Digest (MD5, MD5-sess, qop auth and auth-int) values.
#pragma once

#include "tova/libinet/content/tova_contentload.h"  // the two authentication targets
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tova_base.h"

enum : int32_t { TOVA_HTTP_AUTH_TYPE_BASIC = 0, TOVA_HTTP_AUTH_TYPE_DIGEST = 1 };
enum : uint32_t {
    TOVA_HTTP_AUTH_USABLE = 0x01,
    TOVA_HTTP_AUTH_KEEP_USER = 0x02,
    TOVA_HTTP_AUTH_KEEP_PASS = 0x04,
    TOVA_HTTP_AUTH_AUTOMATIC = 0x08,
};
// How a first path stands to a second (tova_inet_compare_path).
enum : int32_t {
    TOVA_HTTP_AUTH_PATH_SAME = 0,
    TOVA_HTTP_AUTH_PATH_CONTAINS = 1,
    TOVA_HTTP_AUTH_PATH_DESCENDANT = 2,
    TOVA_HTTP_AUTH_PATH_UNRELATED = 3,
};

// A text owned by its record (kernel allocator), without terminator needs.
struct TAuthText {
    char* s;  // NUL-terminated, or nil
    int32_t len;
};

struct THTTPAuthInfo {
    uint32_t fFlags;
    TAuthText fUser;
    TAuthText fPass;
    TAuthText fRealm;
    TAuthText fChallenge;
    TAuthText fNonce;
    int32_t fNC;
};

// A realm's path under which its credentials go without a challenge.
struct THTTPAuthNode {
    int32_t fScheme;  // -1 none, 0 Basic, 1 Digest
    TAuthText fPath;  // nil: no path (a proxy)
    uint32_t fStamp;  // told apart from a later node given the same pix
};

struct THTTPAuthEntry {
    TFixedString fHost;
    int32_t fPort;
    int32_t fTarget;
};

// A node a request keeps until its answer comes: the node may go meanwhile,
// and its pix be given to another party's node; the stamp tells them apart.
struct THTTPAuthNodeRef {
    tova_pix fNode;
    uint32_t fStamp;
};

struct THTTPAuthCache;
// Writes the client nonce of a Digest value (32 characters and a NUL).
using THTTPAuthCNonceProc = void (*)(THTTPAuthCache* cache, char out[33]);

// Makes the header value of one scheme for a request: (cache, target, the
// realm's info, method, URL, entity hash or nil); a new string, or nil.
using THTTPAuthSchemeProc = TString (*)(THTTPAuthCache* cache, int32_t target, THTTPAuthInfo* info,
                                        const char* method, TFixedString url, const char* entity_hash);

// printf-like; every line of the cache comes as its text, then "\r\n".
using THTTPAuthLogProc = void (*)(const char* format, ...);
// Told after every change of the cache's contents (to save it, say).
using THTTPAuthChangeProc = void (*)(THTTPAuthCache* cache);
// The saved block's codec, installed by the host: the check block that ties
// a block to the codec (its length, or written into `out`), the encoding of
// a user name or password (its length, or written into `out`) and the
// decoding of one (a new string, empty when it does not decode; nil only
// when memory ran out).
using THTTPAuthCheckBlockProc = int32_t (*)(void* context, uint8_t* out);
using THTTPAuthEncodeProc = int32_t (*)(const char* text, int32_t length, void* context, uint8_t* out);
using THTTPAuthDecodeProc = TString (*)(const uint8_t* bytes, int32_t length, void* context);

// Items live in the cache's tree, addressed by pix: the root's children
// are the host entries (THTTPAuthEntry, most recently used first), theirs
// the realm infos (THTTPAuthInfo, most recently added first), theirs the
// path nodes (THTTPAuthNode, each after the nodes whose paths it contains).
struct THTTPAuthCache {
    TTree fTree;
    int32_t fMaxEntries;  // 0 or less: no limit
    int32_t fCurEntries;
    tova_pix fRoot;
    uint32_t fLastStamp;
    THTTPAuthCNonceProc fCNonceProc;  // nil: MD5 of the time and a fixed text
    THTTPAuthSchemeProc fSchemeProc[2];  // Basic, Digest
    THTTPAuthLogProc fLogProc;  // nil: no log
    THTTPAuthChangeProc fChangeProc;
    THTTPAuthCheckBlockProc fCheckBlockProc;  // the codec: in use only with all three and a context
    THTTPAuthEncodeProc fEncodeProc;
    THTTPAuthDecodeProc fDecodeProc;
};

// The key of a lookup: host, port and the request's directory (a proxy has none).
struct THTTPAuthKey {
    TFixedString fHost;
    int32_t fPort;
    const char* fDirectory;
    int32_t fDirectoryLen;
    tova_bool fProxy;
};

void THTTPAuthInfo_Tidy(THTTPAuthInfo* info, tova_bool fresh);
tova_bool THTTPAuthInfo_Copy(THTTPAuthInfo* out, const THTTPAuthInfo* source);
// Each replaces its field by a copy of the text; a nil text leaves it. False
// when memory ran out, the field then as it was.
tova_bool THTTPAuthInfo_SetUser(THTTPAuthInfo* info, const char* user);
tova_bool THTTPAuthInfo_SetPass(THTTPAuthInfo* info, const char* password);
tova_bool THTTPAuthInfo_SetRealm(THTTPAuthInfo* info, const char* realm);
tova_bool THTTPAuthInfo_SetChallenge(THTTPAuthInfo* info, const char* challenge);
// Replaces user, password, realm and challenge by copies of those given (a
// nil text leaves its field); false when memory ran out.
tova_bool THTTPAuthInfo_Set(THTTPAuthInfo* info, const char* user, const char* password, const char* realm,
                            const char* challenge);

// A node's scheme and path: -1 (none), 0 Basic or 1 Digest, and a path or
// nil (a proxy's). Tidy frees the path unless the record is fresh.
void THTTPAuthNode_Tidy(THTTPAuthNode* node, tova_bool fresh);
// False for a scheme outside -1 to 1, the node then unchanged.
tova_bool THTTPAuthNode_SetScheme(THTTPAuthNode* node, int32_t scheme);
// A copy of the path; a nil path leaves it. False when memory ran out.
tova_bool THTTPAuthNode_SetPath(THTTPAuthNode* node, const char* path, int32_t length);
tova_bool THTTPAuthNode_Set(THTTPAuthNode* node, int32_t scheme, const char* path, int32_t length);
// Host none (released unless fresh), port and target -1.
void THTTPAuthEntry_Tidy(THTTPAuthEntry* entry, tova_bool fresh);

tova_bool THTTPAuthCache_Initialize(THTTPAuthCache* cache, int32_t entries);
void THTTPAuthCache_Finalize(THTTPAuthCache* cache);
// Replaces the value maker of scheme 0 (Basic) or 1 (Digest); false for
// another scheme or no procedure.
tova_bool THTTPAuthCache_SetSchemeProc(THTTPAuthCache* cache, int32_t scheme, THTTPAuthSchemeProc proc);
// Either may be nil.
void THTTPAuthCache_SetLogProcs(THTTPAuthCache* cache, THTTPAuthLogProc log, THTTPAuthChangeProc change);
void THTTPAuthCache_SetCodecProcs(THTTPAuthCache* cache, THTTPAuthCheckBlockProc check, THTTPAuthEncodeProc encode,
                                  THTTPAuthDecodeProc decode);

// A new entry at the front with a copy of the host; with the cache full the
// least recently used entry goes first. Nil without memory, without host,
// or for a port outside 0 to 65535 or a target other than server or proxy.
tova_pix THTTPAuthCache_AppendEntry(THTTPAuthCache* cache, TFixedString host, int32_t port, int32_t target);
// A new info at the front of the entry's (flags 0, nonce count 1); user,
// password and realm are required, the challenge may be nil.
tova_pix THTTPAuthCache_AppendInfo(THTTPAuthCache* cache, tova_pix entry, const char* user, const char* password,
                                   const char* realm, const char* challenge);
// A new node after the last node its path contains; a contained node of the
// same scheme is replaced. The caller has looked for a covering node first.
tova_pix THTTPAuthCache_AppendNode(THTTPAuthCache* cache, tova_pix info, int32_t scheme, const char* path,
                                   int32_t length);

// The items as records: the texts stay the cache's, good until the item
// next changes. An item that is not of its kind reads as a tidy record.
THTTPAuthEntry THTTPAuthCache_PeekEntry(THTTPAuthCache* cache, tova_pix entry);
THTTPAuthInfo THTTPAuthCache_PeekInfo(THTTPAuthCache* cache, tova_pix info);
THTTPAuthNode THTTPAuthCache_PeekNode(THTTPAuthCache* cache, tova_pix node);

// The first entry from the position (or the first of all) of the host (any
// host when nil) and port; a port outside 0 to 65534 matches every port. A
// found entry becomes the most recently used and the position its follower.
tova_pix THTTPAuthCache_FindEntry(THTTPAuthCache* cache, TFixedString host, int32_t port, tova_pix* position);
tova_pix THTTPAuthCache_FindInfo(THTTPAuthCache* cache, tova_pix entry, const char* realm, tova_bool usable_only);
// The first node whose path is the path or contains it: the narrowest.
tova_pix THTTPAuthCache_FindNode(THTTPAuthCache* cache, tova_pix info, const char* path, int32_t length);
// The first usable info with a node covering the path, and that node.
tova_pix THTTPAuthCache_FindInfoForPath(THTTPAuthCache* cache, tova_pix entry, const char* path, int32_t length,
                                        tova_pix* out_node);
// Lookups by a request's key take only the entry of its exact host, port
// and target.
// The info whose credentials apply to the key, and its node; nil when none.
tova_pix THTTPAuthCache_FindForURL(THTTPAuthCache* cache, const THTTPAuthKey* key, tova_pix* out_node);
// The first info of the realm that has both a user name and a password,
// usable or not: new copies of both and its keep flags. False when there is
// none or memory ran out (nothing is then given).
tova_bool THTTPAuthCache_FindUserPass(THTTPAuthCache* cache, const THTTPAuthKey* key, const char* realm,
                                      TString* out_user, TString* out_password, tova_bool* out_keep_user,
                                      tova_bool* out_keep_password);
tova_pix THTTPAuthCache_FindRealm(THTTPAuthCache* cache, const THTTPAuthKey* key, const char* realm);
// Whether the first info of the realm may be answered with by itself.
tova_bool THTTPAuthCache_GetAutoFlag(THTTPAuthCache* cache, const THTTPAuthKey* key, const char* realm);
// A plain record of the info: user, password, realm and challenge (flags 0,
// nonce count 1); false when memory ran out (the record is then empty).
tova_bool THTTPAuthCache_CopyInfo(THTTPAuthCache* cache, tova_pix info, THTTPAuthInfo* out);
int32_t THTTPAuthCache_NodeScheme(THTTPAuthCache* cache, tova_pix node);
THTTPAuthNodeRef THTTPAuthCache_RefOfNode(THTTPAuthCache* cache, tova_pix node);
// The info of a node a request kept, while that node is still in the cache;
// nil once it went (its realm invalidated or its entry evicted by another
// request), also when a newer node has its pix. Only pixes are compared
// until the node is found: a node that went is never read.
tova_pix THTTPAuthCache_InfoOfNode(THTTPAuthCache* cache, THTTPAuthNodeRef ref);

// Credentials for the realm under the key's directory; the info, or nil
// when memory ran out or an argument is missing (nothing new is then left).
tova_pix THTTPAuthCache_Store(THTTPAuthCache* cache, const THTTPAuthKey* key, int32_t scheme, const char* user,
                              const char* password, const char* realm, const char* challenge, tova_bool keep_user,
                              tova_bool keep_password);
// Both required; false when memory ran out, the pair then as it was.
tova_bool THTTPAuthCache_UpdateUserPass(THTTPAuthCache* cache, tova_pix info, const char* user, const char* password);
// A nil challenge leaves it; false when memory ran out.
tova_bool THTTPAuthCache_UpdateChallenge(THTTPAuthCache* cache, tova_pix info, const char* challenge);
// Usable and automatic.
void THTTPAuthCache_MarkUsable(THTTPAuthCache* cache, tova_pix info);
void THTTPAuthCache_SetKeepFlags(THTTPAuthCache* cache, tova_pix info, tova_bool keep_user, tova_bool keep_password);
void THTTPAuthCache_SetAutoFlag(THTTPAuthCache* cache, tova_pix info, tova_bool on);
// Neither usable nor automatic, and without nodes: asked anew next time.
void THTTPAuthCache_InvalidateInfo(THTTPAuthCache* cache, tova_pix info);
// The Digest nonce to use and its count: 0, or TOVA_E_NOMEM.
int32_t THTTPAuthCache_SetNonce(THTTPAuthCache* cache, tova_pix info, const char* nonce, int32_t length,
                                int32_t count);
// An Authentication-Info value: its "nextnonce" becomes the nonce with
// count 1. 0, or TOVA_E_GENERIC when memory ran out.
int32_t THTTPAuthCache_TakeNextNonce(THTTPAuthCache* cache, tova_pix info, const char* value, int32_t length);
// The credentials value of the info's node for the method and URL; nil when
// none can be made or the node is not the info's.
TString THTTPAuthCache_MakeCredentials(THTTPAuthCache* cache, tova_pix info, tova_pix node, const char* method,
                                       TFixedString url, const char* entity_hash = nullptr);

// Each takes the item with what lies under it; an item that is not of its
// kind in the cache is left alone.
void THTTPAuthCache_RemoveNode(THTTPAuthCache* cache, tova_pix node);
void THTTPAuthCache_RemoveInfo(THTTPAuthCache* cache, tova_pix info);
void THTTPAuthCache_RemoveEntry(THTTPAuthCache* cache, tova_pix entry);
// The entries of host and port (matched as THTTPAuthCache_FindEntry) whose
// target's bit (1 server, 2 proxy) is in the mask; nil, -1 and 3 take all.
void THTTPAuthCache_RemoveEntries(THTTPAuthCache* cache, TFixedString host, int32_t port, uint32_t target_mask);

// The saved block ("SK30PWDB"): hosts, realms and the user names kept, in
// Base64. Only through the codec (a context given and the three procedures
// set) are the passwords kept too, both fields then encoded by it behind
// its check block. Without a block, the size it needs; else the bytes
// written.
int32_t THTTPAuthCache_Serialize(THTTPAuthCache* cache, uint8_t* block, int32_t size, void* codec_context = nullptr);
// 0 read; -1 malformed (what was read stays), -6 no memory, -8 a check block
// that is not the codec's (or without a codec). Every entry is removed
// first; infos read back are not usable until their credentials are
// confirmed again. A password is taken only through the codec.
int32_t THTTPAuthCache_Deserialize(THTTPAuthCache* cache, const uint8_t* block, int32_t size,
                                   void* codec_context = nullptr);

// Challenge parsing: 0 Basic, 1 Digest, -1 other; the rest after the name.
int32_t THTTPAuth_ParseScheme(const char* text, int32_t length, const char** out_rest, int32_t* out_rest_length);
// The value of "name=" among comma-separated items (quotes removed).
tova_bool THTTPAuth_FindParam(const char* text, int32_t length, const char* name, const char** out_value,
                              int32_t* out_length);
tova_bool THTTPAuth_ChooseQop(const char* list, int32_t length, const char* token);

TString THTTPAuth_MakeBasicCredentials(const THTTPAuthInfo* info);
// `uri` is the URL from its path on; `entity_hash` (hex) or nil.
TString THTTPAuth_MakeDigestCredentials(THTTPAuthCache* cache, THTTPAuthInfo* info, const char* method,
                                        const char* uri, int32_t uri_length, const char* entity_hash);
