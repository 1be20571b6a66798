// Authentication cache, challenge parsing, and the Basic and Digest
// credential values.
#include "tova/libinet/http/tova_httpauth.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "tova/libinet/tova_urlstring.h"
#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libssl/tova_md5.h"
#include "tova/libtova/clib/tova_clib_format.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/clib/tova_clib_time.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

// Mixed into the client nonce with the time.
constexpr char kCNonceText[] = "tova-cnonce-k";
static_assert(sizeof(kCNonceText) == 14, "13 characters");

void FreeText(TAuthText* t)
{
    if (t->s)
        tova_std_memory_free(t->s);
    *t = {nullptr, 0};
}

bool SetText(TAuthText* t, const char* s, int32_t length)
{
    FreeText(t);
    if (!s)
        return true;
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM_AUTH_CACHE);
    t->s = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (!t->s)
        return false;
    memcpy(t->s, s, size_t(length));
    t->s[length] = 0;
    t->len = length;
    return true;
}

bool SetCS(TAuthText* t, const char* s) { return SetText(t, s, s ? int32_t(strlen(s)) : 0); }

// The field takes a copy of the text; without memory it keeps what it held.
tova_bool ReplaceText(TAuthText* field, const char* text, int32_t length)
{
    if (!text)
        return tova_true;
    TAuthText copy{nullptr, 0};
    if (!SetText(&copy, text, length))
        return tova_false;
    FreeText(field);
    *field = copy;
    return tova_true;
}

tova_bool ReplaceText(TAuthText* field, const char* text)
{
    return ReplaceText(field, text, text ? int32_t(strlen(text)) : 0);
}

// Items are named in the log by their pix.
unsigned LogId(tova_pix item) { return unsigned(item); }

void Changed(THTTPAuthCache* cache)
{
    if (cache->fChangeProc)
        cache->fChangeProc(cache);
}

// ---- Items of the tree ---------------------------------------------------------------------------------
// The tree's levels below the root: entries, infos, nodes.
enum Level : int32_t { kNotAnItem = -1, kEntryLevel = 1, kInfoLevel = 2, kNodeLevel = 3 };

// How far below the root the item is; kNotAnItem for the root itself, a nil
// pix, or an item not chained under the root.
int32_t LevelOf(THTTPAuthCache* cache, tova_pix item)
{
    if (!item || !cache->fRoot)
        return kNotAnItem;
    int32_t level = 0;
    for (tova_pix at = item; at && level <= kNodeLevel; ++level)
        if ((at = TTree_Parent(&cache->fTree, at)) == cache->fRoot)
            return level + 1;
    return kNotAnItem;
}

bool Is(THTTPAuthCache* cache, tova_pix item, int32_t level) { return LevelOf(cache, item) == level; }

template <typename T>
T Read(THTTPAuthCache* cache, tova_pix item)
{
    return TTree_ReadItem<T>(&cache->fTree, item);
}

template <typename T>
void Write(THTTPAuthCache* cache, tova_pix item, const T& record)
{
    TTree_WriteItem(&cache->fTree, item, record);
}

tova_pix FirstEntry(THTTPAuthCache* cache) { return TTree_FirstChild(&cache->fTree, cache->fRoot); }
tova_pix First(THTTPAuthCache* cache, tova_pix item) { return TTree_FirstChild(&cache->fTree, item); }
tova_pix Next(THTTPAuthCache* cache, tova_pix item) { return TTree_Next(&cache->fTree, item); }

// A new item holding the record, unchained; nil without memory.
template <typename T>
tova_pix NewItem(THTTPAuthCache* cache, const T& record)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM_AUTH_CACHE);
    const tova_pix item = TTree_NewItem(&cache->fTree, int32_t(sizeof(T)));
    if (item)
        Write(cache, item, record);
    return item;
}

void LogEntry(THTTPAuthCache* cache, const char* what, tova_pix item, int32_t from, int32_t to)
{
    if (!cache->fLogProc)
        return;
    const THTTPAuthEntry entry = Read<THTTPAuthEntry>(cache, item);
    TovaLocked<const char, tova_handle> host(entry.fHost);
    cache->fLogProc("%s", what);
    cache->fLogProc("\r\n");
    cache->fLogProc("\tPix = 0x%.8x, Host = %.*s, CurEntries = %d -> %d", LogId(item),
        int(TFixedString_Length(entry.fHost)), host.get() + TOVA_FIXEDSTRING_TEXT, int(from), int(to));
    cache->fLogProc("\r\n");
}

void LogInfo(THTTPAuthCache* cache, const char* what, tova_pix item)
{
    if (!cache->fLogProc)
        return;
    const THTTPAuthInfo info = Read<THTTPAuthInfo>(cache, item);
    cache->fLogProc("%s", what);
    cache->fLogProc("\r\n");
    cache->fLogProc("\tPix = 0x%.8x, Realm = %s", LogId(item), info.fRealm.s ? info.fRealm.s : "");
    cache->fLogProc("\r\n");
}

void LogNode(THTTPAuthCache* cache, const char* what, tova_pix item)
{
    if (!cache->fLogProc)
        return;
    const THTTPAuthNode node = Read<THTTPAuthNode>(cache, item);
    cache->fLogProc("%s", what);
    cache->fLogProc("\r\n");
    cache->fLogProc("\tPix = 0x%.8x, Path = %s", LogId(item), node.fPath.s ? node.fPath.s : "tova_nil");
    cache->fLogProc("\r\n");
}

// The entry becomes the most recently used.
void Touch(THTTPAuthCache* cache, tova_pix entry)
{
    if (FirstEntry(cache) == entry)
        return;
    TTree_ChainChildAfter(&cache->fTree, cache->fRoot, tova_pix_nil, entry);
    Changed(cache);
}

// As a lookup matches: any host when none is given; a port from 0 to 65534
// must be the entry's, any other value matches every port.
bool Matches(const THTTPAuthEntry& entry, TFixedString host, int32_t port)
{
    if (host && entry.fHost != host)
        return false;
    return port < 0 || port > 65534 || entry.fPort == port;
}

int32_t Target(const THTTPAuthKey* key) { return key->fProxy ? TOVA_HTTP_AUTH_TARGET_PROXY : TOVA_HTTP_AUTH_TARGET_SERVER; }

// The entry of a request's key. Unlike THTTPAuthCache_FindEntry the port and
// target must be the key's exactly: a request to port 65535, or to a proxy on
// a server's host and port, must never be sent another party's credentials.
tova_pix KeyEntry(THTTPAuthCache* cache, const THTTPAuthKey* key)
{
    for (tova_pix e = FirstEntry(cache); e; e = Next(cache, e)) {
        const THTTPAuthEntry entry = Read<THTTPAuthEntry>(cache, e);
        if (entry.fHost == key->fHost && entry.fPort == key->fPort && entry.fTarget == Target(key)) {
            Touch(cache, e);
            return e;
        }
    }
    return tova_pix_nil;
}

const char* KeyPath(const THTTPAuthKey* key) { return key->fProxy ? nullptr : key->fDirectory; }

// A node covers the path when the path is the node's or lies below it; a
// node without path (a proxy's) covers only the absent path.
bool Covers(const THTTPAuthNode& node, const char* path, int32_t length)
{
    if (!node.fPath.s || !path)
        return !node.fPath.s && !path;
    const int32_t relation = tova_inet_compare_path(path, length, node.fPath.s, node.fPath.len);
    return relation == TOVA_HTTP_AUTH_PATH_SAME || relation == TOVA_HTTP_AUTH_PATH_DESCENDANT;
}

bool RealmIs(const THTTPAuthInfo& info, const char* realm)
{
    return realm && info.fRealm.s && strcmp(info.fRealm.s, realm) == 0;
}

void HexMD5(const void* bytes, int32_t length, char out[33])
{
    TMD5 md5;
    uint8_t digest[16];
    TMD5_Initialize(&md5);
    TMD5_Update(&md5, bytes, length);
    TMD5_Finish(&md5, digest);
    tova_format_hex(out, digest, 16, tova_false);
    out[32] = 0;
}

// MD5 of texts joined by colons, as lowercase hex.
void HexMD5Of(char out[33], std::initializer_list<TAuthText> parts)
{
    TMD5 md5;
    uint8_t digest[16];
    TMD5_Initialize(&md5);
    bool first = true;
    for (const TAuthText& p : parts) {
        if (!first)
            TMD5_Update(&md5, ":", 1);
        first = false;
        TMD5_Update(&md5, p.s ? p.s : "", p.len);
    }
    TMD5_Finish(&md5, digest);
    tova_format_hex(out, digest, 16, tova_false);
    out[32] = 0;
}

TAuthText View(const char* s, int32_t n) { return {const_cast<char*>(s), n}; }
TAuthText View(const char* s) { return View(s, int32_t(strlen(s))); }

// The client nonce: the MD5 of the clock, a colon and a fixed text.
void iTHTTPAuth_MakeCNonce(char out[33])
{
    TTime now{};
    tova_time_now(&now);
    uint8_t bytes[8 + 1 + 13];
    memcpy(bytes, &now, 8);
    bytes[8] = ':';
    memcpy(bytes + 9, kCNonceText, 13);
    HexMD5(bytes, int32_t(sizeof(bytes)), out);
}

// H(A1): the hex MD5 of user, realm and password; for MD5-sess that again with the nonce and the cnonce.
void iTHTTPAuth_DigestHA1(char out[33], const THTTPAuthInfo& info, bool sess, TAuthText nonce, const char* cnonce)
{
    HexMD5Of(out, {View(info.fUser.s, info.fUser.len), View(info.fRealm.s, info.fRealm.len),
                   View(info.fPass.s, info.fPass.len)});
    if (sess) {
        char base[33];
        memcpy(base, out, sizeof(base));
        HexMD5Of(out, {View(base), nonce, View(cnonce)});
    }
}

// The response: H(A1), the nonce, with a qop its count, cnonce and name, and H(A2).
void iTHTTPAuth_DigestResponse(char out[33], const char* ha1, TAuthText nonce, const char* nc, const char* cnonce,
                               const char* qop, const char* ha2)
{
    if (qop)
        HexMD5Of(out, {View(ha1), nonce, View(nc), View(cnonce), View(qop), View(ha2)});
    else
        HexMD5Of(out, {View(ha1), nonce, View(ha2)});
}

// Just past the next comma that is not inside double quotes, from `i`; a
// backslash escapes the character after it.
int32_t iTHTTPAuth_SkipItem(const char* text, int32_t length, int32_t i)
{
    bool quoted = false;
    for (; i < length; ++i) {
        if (text[i] == '\\' && i + 1 < length) {
            ++i;
            continue;
        }
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == ',' && !quoted)
            return i + 1;
    }
    return i;
}

bool Append(TString s, const char* text) { return TString_AppendCS(s, text) != 0; }
bool Append(TString s, const char* text, int32_t n) { return TString_AppendSS(s, text, n) != 0; }
bool Quoted(TString s, const char* name, const char* text, int32_t n)
{
    return Append(s, name) && Append(s, "=\"") && Append(s, text, n) && Append(s, "\"");
}

TString BasicValue(THTTPAuthCache*, int32_t, THTTPAuthInfo* info, const char*, TFixedString, const char*)
{
    return THTTPAuth_MakeBasicCredentials(info);
}

TString DigestValue(THTTPAuthCache* cache, int32_t, THTTPAuthInfo* info, const char* method, TFixedString url,
                    const char* entity_hash)
{
    TovaLocked<const char, tova_handle> text(url);
    const char* u = text.get() + TOVA_FIXEDSTRING_TEXT;
    const int32_t length = TFixedString_Length(url);
    TURLStringParts parts;
    URLString_Parse(u, length, &parts);
    const TURLRange path = parts.fPart[TOVA_URLPART_PATH];
    const TURLRange query = parts.fPart[TOVA_URLPART_QUERY];
    const int32_t uri_length = int32_t(query.fText + query.fLength - path.fText);
    return THTTPAuth_MakeDigestCredentials(cache, info, method, uri_length > 0 ? path.fText : "/",
        uri_length > 0 ? uri_length : 1, entity_hash);
}

}  // namespace

void THTTPAuthInfo_Tidy(THTTPAuthInfo* info, tova_bool fresh)
{
    if (!fresh) {
        FreeText(&info->fUser);
        FreeText(&info->fPass);
        FreeText(&info->fRealm);
        FreeText(&info->fChallenge);
        FreeText(&info->fNonce);
    }
    memset(info, 0, sizeof(*info));
    info->fNC = 1;
}

tova_bool THTTPAuthInfo_Copy(THTTPAuthInfo* out, const THTTPAuthInfo* source)
{
    THTTPAuthInfo_Tidy(out, tova_true);
    out->fFlags = source->fFlags;
    out->fNC = source->fNC;
    const bool ok = SetText(&out->fUser, source->fUser.s, source->fUser.len) &&
                    SetText(&out->fPass, source->fPass.s, source->fPass.len) &&
                    SetText(&out->fRealm, source->fRealm.s, source->fRealm.len) &&
                    SetText(&out->fChallenge, source->fChallenge.s, source->fChallenge.len) &&
                    SetText(&out->fNonce, source->fNonce.s, source->fNonce.len);
    if (!ok)
        THTTPAuthInfo_Tidy(out, tova_false);
    return ok ? tova_true : tova_false;
}

tova_bool THTTPAuthInfo_SetUser(THTTPAuthInfo* info, const char* user) { return ReplaceText(&info->fUser, user); }
tova_bool THTTPAuthInfo_SetPass(THTTPAuthInfo* info, const char* password)
{
    return ReplaceText(&info->fPass, password);
}
tova_bool THTTPAuthInfo_SetRealm(THTTPAuthInfo* info, const char* realm) { return ReplaceText(&info->fRealm, realm); }
tova_bool THTTPAuthInfo_SetChallenge(THTTPAuthInfo* info, const char* challenge)
{
    return ReplaceText(&info->fChallenge, challenge);
}

tova_bool THTTPAuthInfo_Set(THTTPAuthInfo* info, const char* user, const char* password, const char* realm,
                            const char* challenge)
{
    return THTTPAuthInfo_SetUser(info, user) && THTTPAuthInfo_SetPass(info, password) &&
                   THTTPAuthInfo_SetRealm(info, realm) && THTTPAuthInfo_SetChallenge(info, challenge)
               ? tova_true
               : tova_false;
}

// ---- Nodes and entries --------------------------------------------------------------------------------
void THTTPAuthNode_Tidy(THTTPAuthNode* node, tova_bool fresh)
{
    if (!fresh)
        FreeText(&node->fPath);
    node->fPath = {nullptr, 0};
    node->fScheme = -1;
}

tova_bool THTTPAuthNode_SetScheme(THTTPAuthNode* node, int32_t scheme)
{
    if (scheme < -1 || scheme > TOVA_HTTP_AUTH_TYPE_DIGEST)
        return tova_false;
    node->fScheme = scheme;
    return tova_true;
}

tova_bool THTTPAuthNode_SetPath(THTTPAuthNode* node, const char* path, int32_t length)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM_AUTH_CACHE);
    return ReplaceText(&node->fPath, path, length);
}

tova_bool THTTPAuthNode_Set(THTTPAuthNode* node, int32_t scheme, const char* path, int32_t length)
{
    if (scheme < -1 || scheme > TOVA_HTTP_AUTH_TYPE_DIGEST || !THTTPAuthNode_SetPath(node, path, length))
        return tova_false;
    node->fScheme = scheme;
    return tova_true;
}

void THTTPAuthEntry_Tidy(THTTPAuthEntry* entry, tova_bool fresh)
{
    if (!fresh && entry->fHost)
        TFixedString_Delete(entry->fHost);
    entry->fHost = tova_handle_nil;
    entry->fPort = -1;
    entry->fTarget = -1;
}

// ---- Cache life -----------------------------------------------------------------------------------------
tova_bool THTTPAuthCache_Initialize(THTTPAuthCache* cache, int32_t entries)
{
    cache->fCurEntries = 0;
    cache->fMaxEntries = entries;
    cache->fLastStamp = 0;
    cache->fCNonceProc = nullptr;
    cache->fSchemeProc[TOVA_HTTP_AUTH_TYPE_BASIC] = BasicValue;
    cache->fSchemeProc[TOVA_HTTP_AUTH_TYPE_DIGEST] = DigestValue;
    cache->fLogProc = nullptr;
    cache->fChangeProc = nullptr;
    cache->fCheckBlockProc = nullptr;
    cache->fEncodeProc = nullptr;
    cache->fDecodeProc = nullptr;
    cache->fRoot = tova_pix_nil;
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM_AUTH_CACHE);
    if (!TTree_Initialize(&cache->fTree))
        return tova_false;
    cache->fRoot = TTree_NewZeroItem(&cache->fTree, 1);
    if (!cache->fRoot) {
        TTree_Finalize(&cache->fTree);
        return tova_false;
    }
    TTree_SetRoot(&cache->fTree, cache->fRoot);
    return tova_true;
}

void THTTPAuthCache_Finalize(THTTPAuthCache* cache)
{
    cache->fChangeProc = nullptr;  // whoever watched is going with the cache
    THTTPAuthCache_RemoveEntries(cache, tova_handle_nil, -1, 3);
    TOVA_ASSERT(cache->fCurEntries == 0);
    TTree_Finalize(&cache->fTree);
    cache->fRoot = tova_pix_nil;
}

tova_bool THTTPAuthCache_SetSchemeProc(THTTPAuthCache* cache, int32_t scheme, THTTPAuthSchemeProc proc)
{
    if (scheme < TOVA_HTTP_AUTH_TYPE_BASIC || scheme > TOVA_HTTP_AUTH_TYPE_DIGEST || !proc)
        return tova_false;
    cache->fSchemeProc[scheme] = proc;
    return tova_true;
}

void THTTPAuthCache_SetLogProcs(THTTPAuthCache* cache, THTTPAuthLogProc log, THTTPAuthChangeProc change)
{
    cache->fLogProc = log;
    cache->fChangeProc = change;
}

void THTTPAuthCache_SetCodecProcs(THTTPAuthCache* cache, THTTPAuthCheckBlockProc check, THTTPAuthEncodeProc encode,
                                  THTTPAuthDecodeProc decode)
{
    cache->fCheckBlockProc = check;
    cache->fEncodeProc = encode;
    cache->fDecodeProc = decode;
}

// ---- Appending --------------------------------------------------------------------------------------------
tova_pix THTTPAuthCache_AppendEntry(THTTPAuthCache* cache, TFixedString host, int32_t port, int32_t target)
{
    if (!host || !cache->fRoot || port < 0 || port > 65535 ||
        (target != TOVA_HTTP_AUTH_TARGET_SERVER && target != TOVA_HTTP_AUTH_TARGET_PROXY))
        return tova_pix_nil;
    THTTPAuthEntry entry;
    THTTPAuthEntry_Tidy(&entry, tova_true);
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM_AUTH_CACHE);
        entry.fHost = FixedString_NewFS(host);
    }
    if (!entry.fHost)
        return tova_pix_nil;
    entry.fPort = port;
    entry.fTarget = target;
    const tova_pix item = NewItem(cache, entry);
    if (!item) {
        TFixedString_Delete(entry.fHost);
        return tova_pix_nil;
    }
    if (cache->fMaxEntries > 0 && cache->fCurEntries >= cache->fMaxEntries)
        THTTPAuthCache_RemoveEntry(cache, TTree_LastChild(&cache->fTree, cache->fRoot));
    TTree_ChainChildAfter(&cache->fTree, cache->fRoot, tova_pix_nil, item);
    ++cache->fCurEntries;
    LogEntry(cache, "AppendEntry", item, cache->fCurEntries - 1, cache->fCurEntries);
    Changed(cache);
    return item;
}

tova_pix THTTPAuthCache_AppendInfo(THTTPAuthCache* cache, tova_pix entry, const char* user, const char* password,
                                   const char* realm, const char* challenge)
{
    if (!Is(cache, entry, kEntryLevel) || !user || !password || !realm)
        return tova_pix_nil;
    THTTPAuthInfo info;
    THTTPAuthInfo_Tidy(&info, tova_true);
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM_AUTH_CACHE);
    if (!THTTPAuthInfo_Set(&info, user, password, realm, challenge)) {
        THTTPAuthInfo_Tidy(&info, tova_false);
        return tova_pix_nil;
    }
    const tova_pix item = NewItem(cache, info);
    if (!item) {
        THTTPAuthInfo_Tidy(&info, tova_false);
        return tova_pix_nil;
    }
    TTree_ChainChildAfter(&cache->fTree, entry, tova_pix_nil, item);
    LogInfo(cache, "AppendInfo", item);
    Changed(cache);
    return item;
}

tova_pix THTTPAuthCache_AppendNode(THTTPAuthCache* cache, tova_pix info, int32_t scheme, const char* path,
                                   int32_t length)
{
    if (!Is(cache, info, kInfoLevel))
        return tova_pix_nil;
    THTTPAuthNode node{};
    THTTPAuthNode_Tidy(&node, tova_true);
    if (!THTTPAuthNode_Set(&node, scheme, path, length)) {
        THTTPAuthNode_Tidy(&node, tova_false);
        return tova_pix_nil;
    }
    node.fStamp = ++cache->fLastStamp;
    const tova_pix item = NewItem(cache, node);
    if (!item) {
        THTTPAuthNode_Tidy(&node, tova_false);
        return tova_pix_nil;
    }
    // The new node goes after the last node its path contains, so narrower
    // paths stay before the paths that contain them; a contained node of the
    // same scheme gives way to it, the point then falling back to the node
    // before the one removed.
    tova_pix after = tova_pix_nil;
    tova_pix previous = tova_pix_nil;
    for (tova_pix n = First(cache, info); n;) {
        const tova_pix next = Next(cache, n);
        const THTTPAuthNode other = Read<THTTPAuthNode>(cache, n);
        const bool contained = path && other.fPath.s &&
                               tova_inet_compare_path(path, length, other.fPath.s, other.fPath.len) ==
                                   TOVA_HTTP_AUTH_PATH_CONTAINS;
        if (contained && other.fScheme == scheme) {
            THTTPAuthCache_RemoveNode(cache, n);
            after = previous;
        } else {
            if (contained)
                after = n;
            previous = n;
        }
        n = next;
    }
    TTree_ChainChildAfter(&cache->fTree, info, after, item);
    LogNode(cache, "AppendNode", item);
    Changed(cache);
    return item;
}

// ---- Reading ------------------------------------------------------------------------------------------------
THTTPAuthEntry THTTPAuthCache_PeekEntry(THTTPAuthCache* cache, tova_pix entry)
{
    THTTPAuthEntry record;
    THTTPAuthEntry_Tidy(&record, tova_true);
    return Is(cache, entry, kEntryLevel) ? Read<THTTPAuthEntry>(cache, entry) : record;
}

THTTPAuthInfo THTTPAuthCache_PeekInfo(THTTPAuthCache* cache, tova_pix info)
{
    THTTPAuthInfo record;
    THTTPAuthInfo_Tidy(&record, tova_true);
    return Is(cache, info, kInfoLevel) ? Read<THTTPAuthInfo>(cache, info) : record;
}

THTTPAuthNode THTTPAuthCache_PeekNode(THTTPAuthCache* cache, tova_pix node)
{
    THTTPAuthNode record{};
    THTTPAuthNode_Tidy(&record, tova_true);
    return Is(cache, node, kNodeLevel) ? Read<THTTPAuthNode>(cache, node) : record;
}

// ---- Finding ------------------------------------------------------------------------------------------------
tova_pix THTTPAuthCache_FindEntry(THTTPAuthCache* cache, TFixedString host, int32_t port, tova_pix* position)
{
    tova_pix e = position && *position ? *position : FirstEntry(cache);
    for (; e; e = Next(cache, e)) {
        if (!Matches(Read<THTTPAuthEntry>(cache, e), host, port))
            continue;
        if (position)
            *position = Next(cache, e);
        Touch(cache, e);
        return e;
    }
    return tova_pix_nil;
}

tova_pix THTTPAuthCache_FindInfo(THTTPAuthCache* cache, tova_pix entry, const char* realm, tova_bool usable_only)
{
    if (!Is(cache, entry, kEntryLevel))
        return tova_pix_nil;
    for (tova_pix i = First(cache, entry); i; i = Next(cache, i)) {
        const THTTPAuthInfo info = Read<THTTPAuthInfo>(cache, i);
        if (RealmIs(info, realm) && (!usable_only || (info.fFlags & TOVA_HTTP_AUTH_USABLE)))
            return i;
    }
    return tova_pix_nil;
}

tova_pix THTTPAuthCache_FindNode(THTTPAuthCache* cache, tova_pix info, const char* path, int32_t length)
{
    if (!Is(cache, info, kInfoLevel))
        return tova_pix_nil;
    for (tova_pix n = First(cache, info); n; n = Next(cache, n))
        if (Covers(Read<THTTPAuthNode>(cache, n), path, length))
            return n;
    return tova_pix_nil;
}

tova_pix THTTPAuthCache_FindInfoForPath(THTTPAuthCache* cache, tova_pix entry, const char* path, int32_t length,
                                        tova_pix* out_node)
{
    if (out_node)
        *out_node = tova_pix_nil;
    if (!Is(cache, entry, kEntryLevel))
        return tova_pix_nil;
    for (tova_pix i = First(cache, entry); i; i = Next(cache, i)) {
        if (!(Read<THTTPAuthInfo>(cache, i).fFlags & TOVA_HTTP_AUTH_USABLE))
            continue;
        if (const tova_pix node = THTTPAuthCache_FindNode(cache, i, path, length)) {
            if (out_node)
                *out_node = node;
            return i;
        }
    }
    return tova_pix_nil;
}

tova_pix THTTPAuthCache_FindForURL(THTTPAuthCache* cache, const THTTPAuthKey* key, tova_pix* out_node)
{
    if (out_node)
        *out_node = tova_pix_nil;
    if (!key->fHost)
        return tova_pix_nil;
    return THTTPAuthCache_FindInfoForPath(cache, KeyEntry(cache, key), KeyPath(key), key->fDirectoryLen, out_node);
}

tova_bool THTTPAuthCache_FindUserPass(THTTPAuthCache* cache, const THTTPAuthKey* key, const char* realm,
                                      TString* out_user, TString* out_password, tova_bool* out_keep_user,
                                      tova_bool* out_keep_password)
{
    *out_user = *out_password = tova_vhandle_nil;
    *out_keep_user = *out_keep_password = tova_false;
    const tova_pix entry = KeyEntry(cache, key);
    for (tova_pix i = entry ? First(cache, entry) : tova_pix_nil; i; i = Next(cache, i)) {
        const THTTPAuthInfo info = Read<THTTPAuthInfo>(cache, i);
        if (!RealmIs(info, realm) || !info.fUser.s || !info.fPass.s)
            continue;
        *out_user = String_NewSS(info.fUser.s, info.fUser.len);
        *out_password = String_NewSS(info.fPass.s, info.fPass.len);
        if (!*out_user || !*out_password) {
            for (TString* s : {out_user, out_password})
                if (*s) {
                    tova_std_vhandle_free(*s);
                    *s = tova_vhandle_nil;
                }
            return tova_false;
        }
        *out_keep_user = (info.fFlags & TOVA_HTTP_AUTH_KEEP_USER) ? tova_true : tova_false;
        *out_keep_password = (info.fFlags & TOVA_HTTP_AUTH_KEEP_PASS) ? tova_true : tova_false;
        return tova_true;
    }
    return tova_false;
}

tova_pix THTTPAuthCache_FindRealm(THTTPAuthCache* cache, const THTTPAuthKey* key, const char* realm)
{
    return THTTPAuthCache_FindInfo(cache, KeyEntry(cache, key), realm, tova_true);
}

tova_bool THTTPAuthCache_GetAutoFlag(THTTPAuthCache* cache, const THTTPAuthKey* key, const char* realm)
{
    const tova_pix info = THTTPAuthCache_FindInfo(cache, KeyEntry(cache, key), realm, tova_false);
    return info && (Read<THTTPAuthInfo>(cache, info).fFlags & TOVA_HTTP_AUTH_AUTOMATIC) ? tova_true : tova_false;
}

tova_bool THTTPAuthCache_CopyInfo(THTTPAuthCache* cache, tova_pix info, THTTPAuthInfo* out)
{
    THTTPAuthInfo_Tidy(out, tova_true);
    if (!Is(cache, info, kInfoLevel))
        return tova_false;
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM_AUTH_CACHE);
    const THTTPAuthInfo in = Read<THTTPAuthInfo>(cache, info);
    const bool ok = SetText(&out->fUser, in.fUser.s, in.fUser.len) && SetText(&out->fPass, in.fPass.s, in.fPass.len) &&
                    SetText(&out->fRealm, in.fRealm.s, in.fRealm.len) &&
                    SetText(&out->fChallenge, in.fChallenge.s, in.fChallenge.len);
    if (!ok)
        THTTPAuthInfo_Tidy(out, tova_false);
    return ok ? tova_true : tova_false;
}

int32_t THTTPAuthCache_NodeScheme(THTTPAuthCache* cache, tova_pix node)
{
    return Is(cache, node, kNodeLevel) ? Read<THTTPAuthNode>(cache, node).fScheme : -1;
}

THTTPAuthNodeRef THTTPAuthCache_RefOfNode(THTTPAuthCache* cache, tova_pix node)
{
    return Is(cache, node, kNodeLevel) ? THTTPAuthNodeRef{node, Read<THTTPAuthNode>(cache, node).fStamp}
                                       : THTTPAuthNodeRef{tova_pix_nil, 0};
}

tova_pix THTTPAuthCache_InfoOfNode(THTTPAuthCache* cache, THTTPAuthNodeRef ref)
{
    if (!ref.fNode)
        return tova_pix_nil;
    for (tova_pix e = FirstEntry(cache); e; e = Next(cache, e))
        for (tova_pix i = First(cache, e); i; i = Next(cache, i))
            for (tova_pix n = First(cache, i); n; n = Next(cache, n))
                if (n == ref.fNode)
                    return Read<THTTPAuthNode>(cache, n).fStamp == ref.fStamp ? i : tova_pix_nil;
    return tova_pix_nil;
}

// ---- Changing -----------------------------------------------------------------------------------------------
tova_bool THTTPAuthCache_UpdateUserPass(THTTPAuthCache* cache, tova_pix item, const char* user, const char* password)
{
    if (!Is(cache, item, kInfoLevel) || !user || !password)
        return tova_false;
    // Both copies are made before either field changes, so a failure leaves
    // the pair as it was.
    TAuthText new_user{nullptr, 0}, new_pass{nullptr, 0};
    if (!SetCS(&new_user, user) || !SetCS(&new_pass, password)) {
        FreeText(&new_user);
        return tova_false;
    }
    THTTPAuthInfo info = Read<THTTPAuthInfo>(cache, item);
    const bool changed = !info.fUser.s || !info.fPass.s || strcmp(info.fUser.s, user) != 0 ||
                         strcmp(info.fPass.s, password) != 0;
    FreeText(&info.fUser);
    FreeText(&info.fPass);
    info.fUser = new_user;
    info.fPass = new_pass;
    Write(cache, item, info);
    // Requests on their way went with the old pair: new stamps tell their
    // refusal from one of the new pair (THTTPAuthCache_InfoOfNode).
    for (tova_pix n = changed ? First(cache, item) : tova_pix_nil; n; n = Next(cache, n)) {
        THTTPAuthNode node = Read<THTTPAuthNode>(cache, n);
        node.fStamp = ++cache->fLastStamp;
        Write(cache, n, node);
    }
    LogInfo(cache, "UpdateUserPass", item);
    Changed(cache);
    return tova_true;
}

tova_bool THTTPAuthCache_UpdateChallenge(THTTPAuthCache* cache, tova_pix item, const char* challenge)
{
    if (!Is(cache, item, kInfoLevel))
        return tova_false;
    if (!challenge)
        return tova_true;
    THTTPAuthInfo info = Read<THTTPAuthInfo>(cache, item);
    // Another challenge brings its own nonce: an earlier nextnonce would
    // answer it with a nonce the server has given up, and its count starts anew.
    const bool renewed = !info.fChallenge.s || strcmp(info.fChallenge.s, challenge) != 0;
    if (!ReplaceText(&info.fChallenge, challenge))
        return tova_false;
    if (renewed) {
        FreeText(&info.fNonce);
        info.fNC = 1;
    }
    Write(cache, item, info);
    LogInfo(cache, "UpdateChallenge", item);
    Changed(cache);
    return tova_true;
}

namespace {

void SetFlags(THTTPAuthCache* cache, tova_pix item, uint32_t mask, uint32_t values)
{
    if (!Is(cache, item, kInfoLevel))
        return;
    THTTPAuthInfo info = Read<THTTPAuthInfo>(cache, item);
    info.fFlags = (info.fFlags & ~mask) | (values & mask);
    Write(cache, item, info);
    Changed(cache);
}

}  // namespace

void THTTPAuthCache_MarkUsable(THTTPAuthCache* cache, tova_pix info)
{
    constexpr uint32_t kOn = TOVA_HTTP_AUTH_USABLE | TOVA_HTTP_AUTH_AUTOMATIC;
    SetFlags(cache, info, kOn, kOn);
}

void THTTPAuthCache_SetKeepFlags(THTTPAuthCache* cache, tova_pix info, tova_bool keep_user, tova_bool keep_password)
{
    SetFlags(cache, info, TOVA_HTTP_AUTH_KEEP_USER | TOVA_HTTP_AUTH_KEEP_PASS,
        (keep_user ? TOVA_HTTP_AUTH_KEEP_USER : 0u) | (keep_password ? TOVA_HTTP_AUTH_KEEP_PASS : 0u));
}

void THTTPAuthCache_SetAutoFlag(THTTPAuthCache* cache, tova_pix info, tova_bool on)
{
    SetFlags(cache, info, TOVA_HTTP_AUTH_AUTOMATIC, on ? TOVA_HTTP_AUTH_AUTOMATIC : 0u);
}

void THTTPAuthCache_InvalidateInfo(THTTPAuthCache* cache, tova_pix info)
{
    if (!Is(cache, info, kInfoLevel))
        return;
    while (const tova_pix node = First(cache, info))
        THTTPAuthCache_RemoveNode(cache, node);
    SetFlags(cache, info, TOVA_HTTP_AUTH_USABLE | TOVA_HTTP_AUTH_AUTOMATIC, 0);
}

int32_t THTTPAuthCache_SetNonce(THTTPAuthCache* cache, tova_pix item, const char* nonce, int32_t length,
                                int32_t count)
{
    if (!Is(cache, item, kInfoLevel))
        return TOVA_E_NOMEM;
    THTTPAuthInfo info = Read<THTTPAuthInfo>(cache, item);
    TAuthText copy{nullptr, 0};
    if (!SetText(&copy, nonce, length))
        return TOVA_E_NOMEM;
    FreeText(&info.fNonce);
    info.fNonce = copy;
    info.fNC = count;
    Write(cache, item, info);
    Changed(cache);
    return TOVA_E_OK;
}

int32_t THTTPAuthCache_TakeNextNonce(THTTPAuthCache* cache, tova_pix info, const char* value, int32_t length)
{
    const char* nonce = nullptr;
    int32_t n = 0;
    if (!Is(cache, info, kInfoLevel) || !THTTPAuth_FindParam(value, length, "nextnonce=", &nonce, &n))
        return TOVA_E_OK;
    return THTTPAuthCache_SetNonce(cache, info, nonce, n, 1) == TOVA_E_OK ? TOVA_E_OK : TOVA_E_GENERIC;
}

// ---- Removing -----------------------------------------------------------------------------------------------
void THTTPAuthCache_RemoveNode(THTTPAuthCache* cache, tova_pix item)
{
    if (!Is(cache, item, kNodeLevel))
        return;
    LogNode(cache, "RemoveNode", item);
    THTTPAuthNode node = Read<THTTPAuthNode>(cache, item);
    THTTPAuthNode_Tidy(&node, tova_false);
    TTree_Remove(&cache->fTree, item);
    Changed(cache);
}

void THTTPAuthCache_RemoveInfo(THTTPAuthCache* cache, tova_pix item)
{
    if (!Is(cache, item, kInfoLevel))
        return;
    while (const tova_pix node = First(cache, item))
        THTTPAuthCache_RemoveNode(cache, node);
    LogInfo(cache, "RemoveInfo", item);
    THTTPAuthInfo info = Read<THTTPAuthInfo>(cache, item);
    THTTPAuthInfo_Tidy(&info, tova_false);
    TTree_Remove(&cache->fTree, item);
    Changed(cache);
}

void THTTPAuthCache_RemoveEntry(THTTPAuthCache* cache, tova_pix item)
{
    if (!Is(cache, item, kEntryLevel))
        return;
    while (const tova_pix info = First(cache, item))
        THTTPAuthCache_RemoveInfo(cache, info);
    LogEntry(cache, "RemoveEntry", item, cache->fCurEntries, cache->fCurEntries - 1);
    THTTPAuthEntry entry = Read<THTTPAuthEntry>(cache, item);
    THTTPAuthEntry_Tidy(&entry, tova_false);
    TTree_Remove(&cache->fTree, item);
    --cache->fCurEntries;
    Changed(cache);
}

void THTTPAuthCache_RemoveEntries(THTTPAuthCache* cache, TFixedString host, int32_t port, uint32_t target_mask)
{
    for (tova_pix e = FirstEntry(cache); e;) {
        const tova_pix next = Next(cache, e);
        const THTTPAuthEntry entry = Read<THTTPAuthEntry>(cache, e);
        if (Matches(entry, host, port) && entry.fTarget >= 0 && entry.fTarget < 32 &&
            (target_mask & (1u << entry.fTarget)))
            THTTPAuthCache_RemoveEntry(cache, e);
        e = next;
    }
}

// ---- Storing and credentials ---------------------------------------------------------------------------------
tova_pix THTTPAuthCache_Store(THTTPAuthCache* cache, const THTTPAuthKey* key, int32_t scheme, const char* user,
                              const char* password, const char* realm, const char* challenge, tova_bool keep_user,
                              tova_bool keep_password)
{
    if (!key->fHost || key->fPort < 0 || key->fPort > 65535 || scheme < 0 || scheme > 1)
        return tova_pix_nil;
    tova_pix entry = KeyEntry(cache, key);
    const bool new_entry = !entry;
    if (!entry && !(entry = THTTPAuthCache_AppendEntry(cache, key->fHost, key->fPort, Target(key))))
        return tova_pix_nil;
    tova_pix info = THTTPAuthCache_FindInfo(cache, entry, realm, tova_false);
    const bool new_info = !info;
    bool ok = true;
    if (info) {
        if (user && password) {
            ok = THTTPAuthCache_UpdateUserPass(cache, info, user, password);
            if (ok)
                THTTPAuthCache_SetKeepFlags(cache, info, keep_user, keep_password);
        }
        ok = ok && THTTPAuthCache_UpdateChallenge(cache, info, challenge);
        if (ok)
            THTTPAuthCache_MarkUsable(cache, info);
    } else {
        info = THTTPAuthCache_AppendInfo(cache, entry, user, password, realm, challenge);
        ok = info != tova_pix_nil;
        if (ok) {
            THTTPAuthCache_MarkUsable(cache, info);
            THTTPAuthCache_SetKeepFlags(cache, info, keep_user, keep_password);
        }
    }
    const char* path = KeyPath(key);
    if (ok && (THTTPAuthCache_FindNode(cache, info, path, key->fDirectoryLen) ||
                  THTTPAuthCache_AppendNode(cache, info, scheme, path, key->fDirectoryLen)))
        return info;
    if (new_entry)
        THTTPAuthCache_RemoveEntry(cache, entry);
    else if (new_info)
        THTTPAuthCache_RemoveInfo(cache, info);
    return tova_pix_nil;
}

TString THTTPAuthCache_MakeCredentials(THTTPAuthCache* cache, tova_pix info, tova_pix node, const char* method,
                                       TFixedString url, const char* entity_hash)
{
    if (!Is(cache, node, kNodeLevel) || TTree_Parent(&cache->fTree, node) != info)
        return tova_vhandle_nil;
    const int32_t scheme = Read<THTTPAuthNode>(cache, node).fScheme;
    if (scheme < TOVA_HTTP_AUTH_TYPE_BASIC || scheme > TOVA_HTTP_AUTH_TYPE_DIGEST || !cache->fSchemeProc[scheme])
        return tova_vhandle_nil;
    const int32_t target = Read<THTTPAuthEntry>(cache, TTree_Parent(&cache->fTree, info)).fTarget;
    // The procedure counts the Digest nonce in the info: it works on a copy,
    // which goes back once it is done. The tree keeps its items at 4-byte
    // places, where the record's pointers may not be read in place.
    THTTPAuthInfo record = Read<THTTPAuthInfo>(cache, info);
    const TString value = cache->fSchemeProc[scheme](cache, target, &record, method, url, entity_hash);
    Write(cache, info, record);
    return value;
}

// ---- Challenges -------------------------------------------------------------------------------------
int32_t THTTPAuth_ParseScheme(const char* text, int32_t length, const char** out_rest, int32_t* out_rest_length)
{
    tova_ss_trim(&text, &length);
    int32_t scheme = -1, skip = 0;
    if (tova_ss_iprefix_cs(text, length, "Basic")) {
        scheme = TOVA_HTTP_AUTH_TYPE_BASIC;
        skip = 5;
    } else if (tova_ss_iprefix_cs(text, length, "Digest")) {
        scheme = TOVA_HTTP_AUTH_TYPE_DIGEST;
        skip = 6;
    }
    const char* rest = text + skip;
    int32_t rest_length = length - skip;
    tova_ss_trim(&rest, &rest_length);
    if (out_rest)
        *out_rest = rest;
    if (out_rest_length)
        *out_rest_length = rest_length;
    return scheme;
}

tova_bool THTTPAuth_FindParam(const char* text, int32_t length, const char* name, const char** out_value,
                              int32_t* out_length)
{
    const int32_t name_length = int32_t(strlen(name));
    int32_t i = 0;
    while (i < length) {
        while (i < length && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        if (tova_ss_iprefix_ss(text + i, length - i, name, name_length)) {
            i += name_length;
            while (i < length && text[i] == ' ')
                ++i;
            if (i < length && text[i] == '"') {
                const int32_t start = ++i;
                while (i < length && text[i] != '"') {
                    if (text[i] == '\\' && i + 1 < length)
                        ++i;
                    ++i;
                }
                *out_value = text + start;
                *out_length = i - start;
                return tova_true;
            }
            const int32_t start = i;
            while (i < length && text[i] != ',')
                ++i;
            const char* v = text + start;
            int32_t n = i - start;
            tova_ss_trim(&v, &n);
            *out_value = v;
            *out_length = n;
            return tova_true;
        }
        i = iTHTTPAuth_SkipItem(text, length, i);
    }
    return tova_false;
}

tova_bool THTTPAuth_ChooseQop(const char* list, int32_t length, const char* token)
{
    const int32_t token_length = int32_t(strlen(token));
    int32_t i = 0;
    while (i <= length) {
        int32_t end = i;
        while (end < length && list[end] != ',')
            ++end;
        const char* item = list + i;
        int32_t n = end - i;
        tova_ss_trim(&item, &n);
        if (tova_ss_istreq_ss(item, n, token, token_length))
            return tova_true;
        i = end + 1;
    }
    return tova_false;
}

// ---- Credentials ----------------------------------------------------------------------------------------
TString THTTPAuth_MakeBasicCredentials(const THTTPAuthInfo* info)
{
    if (!info->fUser.s || !info->fPass.s)
        return tova_vhandle_nil;
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM_AUTH_CACHE);
    TString joined = String_NewSS(info->fUser.s, info->fUser.len);
    TString value = String_NewCS("Basic ");
    bool ok = joined && value && TString_AppendCS(joined, ":") && TString_AppendSS(joined, info->fPass.s, info->fPass.len);
    if (ok) {
        TStringCookie cookie;
        TStringCookie_Open(value, &cookie);
        ok = tova_base64_append_ts(value, &cookie, joined) != 0;
        TStringCookie_Close(value, &cookie);
    }
    if (joined)
        tova_std_vhandle_free(joined);
    if (!ok && value) {
        tova_std_vhandle_free(value);
        value = tova_vhandle_nil;
    }
    return value;
}

TString THTTPAuth_MakeDigestCredentials(THTTPAuthCache* cache, THTTPAuthInfo* info, const char* method,
                                        const char* uri, int32_t uri_length, const char* entity_hash)
{
    if (!info->fUser.s || !info->fPass.s || !info->fRealm.s || !info->fChallenge.s || info->fNC <= 0)
        return tova_vhandle_nil;
    const char* c = info->fChallenge.s;
    const int32_t cl = info->fChallenge.len;
    const char* nonce = nullptr;
    int32_t nonce_length = 0;
    if (info->fNonce.s) {
        nonce = info->fNonce.s;
        nonce_length = info->fNonce.len;
    } else if (!THTTPAuth_FindParam(c, cl, "nonce=", &nonce, &nonce_length)) {
        return tova_vhandle_nil;
    }
    const char* algorithm = nullptr;
    int32_t algorithm_length = 0;
    const bool sess = THTTPAuth_FindParam(c, cl, "algorithm=", &algorithm, &algorithm_length) &&
                      tova_ss_istreq_cs(algorithm, algorithm_length, "md5-sess");
    const char* opaque = nullptr;
    int32_t opaque_length = 0;
    const bool has_opaque = THTTPAuth_FindParam(c, cl, "opaque=", &opaque, &opaque_length) != 0;
    const char* qops = nullptr;
    int32_t qops_length = 0;
    const char* qop = nullptr;
    if (THTTPAuth_FindParam(c, cl, "qop=", &qops, &qops_length)) {
        if (entity_hash && THTTPAuth_ChooseQop(qops, qops_length, "auth-int"))
            qop = "auth-int";
        else if (THTTPAuth_ChooseQop(qops, qops_length, "auth"))
            qop = "auth";
    }
    char cnonce[33];
    if (cache && cache->fCNonceProc)
        cache->fCNonceProc(cache, cnonce);
    else
        iTHTTPAuth_MakeCNonce(cnonce);
    char nc[9];
    snprintf(nc, sizeof(nc), "%08x", unsigned(info->fNC));
    char ha1[33], ha2[33], response[33];
    iTHTTPAuth_DigestHA1(ha1, *info, sess, View(nonce, nonce_length), cnonce);
    if (qop && strcmp(qop, "auth-int") == 0)
        HexMD5Of(ha2, {View(method), View(uri, uri_length), View(entity_hash)});
    else
        HexMD5Of(ha2, {View(method), View(uri, uri_length)});
    iTHTTPAuth_DigestResponse(response, ha1, View(nonce, nonce_length), nc, cnonce, qop, ha2);
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM_AUTH_CACHE);
    TString value = String_NewCS("Digest ");
    bool ok = value && Quoted(value, "username", info->fUser.s, info->fUser.len) && Append(value, ", ") &&
              Quoted(value, "realm", info->fRealm.s, info->fRealm.len) && Append(value, ", ") &&
              Quoted(value, "nonce", nonce, nonce_length) && Append(value, ", ") &&
              Quoted(value, "uri", uri, uri_length) && Append(value, ", ") &&
              Quoted(value, "response", response, 32) && Append(value, ", algorithm=") &&
              Append(value, sess ? "MD5-sess" : "MD5");
    if (ok && has_opaque)
        ok = Append(value, ", ") && Quoted(value, "opaque", opaque, opaque_length);
    if (ok && qop)
        ok = Append(value, ", qop=") && Append(value, qop) && Append(value, ", ") &&
             Quoted(value, "cnonce", cnonce, int32_t(strlen(cnonce))) && Append(value, ", nc=") && Append(value, nc);
    if (!ok) {
        if (value)
            tova_std_vhandle_free(value);
        return tova_vhandle_nil;
    }
    ++info->fNC;
    return value;
}

// ---- Saved block ------------------------------------------------------------------------------------------
namespace {

constexpr char kBlockMagic[8] = {'S', 'K', '3', '0', 'P', 'W', 'D', 'B'};

struct Writer {
    uint8_t* fOut;  // nil: count only
    int32_t fSize;
    int32_t fAt;
    bool Fits(int32_t n) const { return !fOut || fAt + n <= fSize; }
    void Word(int32_t v)
    {
        if (fOut)
            for (int i = 0; i < 4; ++i)
                fOut[fAt + i] = uint8_t(uint32_t(v) >> (8 * i));
        fAt += 4;
    }
    void Bytes(const void* p, int32_t n)
    {
        if (fOut && n > 0)
            memcpy(fOut + fAt, p, size_t(n));
        fAt += n;
    }
};

// The codec of one reading or writing, when the host gave its context.
struct Codec {
    THTTPAuthCache* fCache;
    void* fContext;
    bool On() const
    {
        return fContext && fCache->fCheckBlockProc && fCache->fEncodeProc && fCache->fDecodeProc;
    }
    int32_t Encoded(const TAuthText& text, uint8_t* out) const
    {
        return On() ? fCache->fEncodeProc(text.s, text.len, fContext, out)
                    : tova_format_base64(reinterpret_cast<char*>(out), text.s, text.len, tova_base64_alphabet, 0,
                          nullptr);
    }
};

// Infos of an entry are written from the last to the first, so that reading
// them back (each new one at the front) restores their order.
void WriteInfos(Writer* w, THTTPAuthCache* cache, tova_pix entry, const Codec& codec)
{
    for (tova_pix item = TTree_LastChild(&cache->fTree, entry); item; item = TTree_Prev(&cache->fTree, item)) {
        const THTTPAuthInfo i = Read<THTTPAuthInfo>(cache, item);
        const bool user = (i.fFlags & TOVA_HTTP_AUTH_KEEP_USER) && i.fUser.len > 0;
        // Without the host's codec a password is never written.
        const bool pass = codec.On() && (i.fFlags & TOVA_HTTP_AUTH_KEEP_PASS) && i.fPass.len > 0;
        if (!user && !pass)
            continue;
        const int32_t user_length = user ? codec.Encoded(i.fUser, nullptr) : 0;
        const int32_t pass_length = pass ? codec.Encoded(i.fPass, nullptr) : 0;
        if (user_length < 0 || pass_length < 0)
            continue;
        const int32_t length =
            4 * 2 + (user ? 4 : 0) + (pass ? 4 : 0) + i.fRealm.len + user_length + pass_length + 4;
        if (!w->Fits(length))
            return;  // an info that does not fit ends its entry's infos
        w->Word(int32_t(TOVA_HTTP_AUTH_USABLE | (user ? TOVA_HTTP_AUTH_KEEP_USER : 0u) |
                        (pass ? TOVA_HTTP_AUTH_KEEP_PASS : 0u) | (i.fFlags & TOVA_HTTP_AUTH_AUTOMATIC)));
        w->Word(i.fRealm.len);
        if (user)
            w->Word(user_length);
        if (pass)
            w->Word(pass_length);
        w->Bytes(i.fRealm.s, i.fRealm.len);
        if (user && w->fOut)
            (void)codec.Encoded(i.fUser, w->fOut + w->fAt);
        w->fAt += user_length;
        if (pass && w->fOut)
            (void)codec.Encoded(i.fPass, w->fOut + w->fAt);
        w->fAt += pass_length;
        w->Word(0);
    }
}

// Entries from the least recently used to the most recent; an entry head
// that does not fit ends them.
void WriteEntries(Writer* w, THTTPAuthCache* cache, const Codec& codec)
{
    for (tova_pix item = TTree_LastChild(&cache->fTree, cache->fRoot); item; item = TTree_Prev(&cache->fTree, item)) {
        const THTTPAuthEntry entry = Read<THTTPAuthEntry>(cache, item);
        TovaLocked<const char, tova_handle> host(entry.fHost);
        const int32_t e = TFixedString_Length(entry.fHost);
        if (!w->Fits(4 + e + 8 + 4))
            return;
        w->Word(e);
        w->Bytes(host.get() + TOVA_FIXEDSTRING_TEXT, e);
        w->Word(entry.fPort);
        w->Word(entry.fTarget);
        w->fSize -= 4;  // room for this entry's end word
        WriteInfos(w, cache, item, codec);
        w->fSize += 4;
        w->Word(0);
    }
}

struct Reader {
    const uint8_t* fIn;
    int32_t fSize;
    int32_t fAt;
    bool Word(int32_t* out)
    {
        if (fSize - fAt < 4)
            return false;
        *out = int32_t(uint32_t(fIn[fAt]) | (uint32_t(fIn[fAt + 1]) << 8) | (uint32_t(fIn[fAt + 2]) << 16) |
                       (uint32_t(fIn[fAt + 3]) << 24));
        fAt += 4;
        return true;
    }
    const uint8_t* Take(int32_t n)
    {
        if (n < 0 || fSize - fAt < n)
            return nullptr;
        fAt += n;
        return fIn + fAt - n;
    }
};

}  // namespace

int32_t THTTPAuthCache_Serialize(THTTPAuthCache* cache, uint8_t* block, int32_t size, void* codec_context)
{
    const Codec codec{cache, codec_context};
    const int32_t check = codec.On() ? cache->fCheckBlockProc(codec_context, nullptr) : 0;
    if (check < 0 || (block && size < 12 + check))
        return 0;
    Writer w{block, block ? size - 4 : 0, 0};  // the final end word is kept room for
    w.Bytes(kBlockMagic, 8);
    w.Word(check);
    if (check > 0 && block)
        (void)cache->fCheckBlockProc(codec_context, block + w.fAt);
    w.fAt += check;
    WriteEntries(&w, cache, codec);
    w.fSize += 4;
    // A block with room for its head alone ends there: the reader takes its
    // end as the end of the entries.
    if (w.Fits(4))
        w.Word(0);
    return w.fAt;
}

namespace {

// The block's check block against the codec's: 0 the same, -8 another (or no
// codec to compare with), -6 without memory for the comparison.
int32_t MatchCheckBlock(const Codec& codec, const uint8_t* check, int32_t length)
{
    if (!codec.On() || codec.fCache->fCheckBlockProc(codec.fContext, nullptr) != length)
        return TOVA_E_INVAL;
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM_AUTH_CACHE);
    auto* own = static_cast<uint8_t*>(tova_std_memory_alloc(length));
    if (!own)
        return TOVA_E_NOMEM;
    (void)codec.fCache->fCheckBlockProc(codec.fContext, own);
    const bool same = memcmp(own, check, size_t(length)) == 0;
    tova_std_memory_free(own);
    return same ? TOVA_E_OK : TOVA_E_INVAL;
}

// A user name or password of the block as a text of its own: through the
// codec, else from Base64 (a field that does not decode reads as empty).
// False without memory, which is what a codec that gives no string means.
bool ReadField(const Codec& codec, const uint8_t* bytes, int32_t length, TAuthText* out)
{
    if (length <= 0)
        return SetText(out, "", 0);
    if (codec.On()) {
        const TString decoded = codec.fCache->fDecodeProc(bytes, length, codec.fContext);
        if (!decoded)
            return false;
        bool ok = false;
        {
            TovaLocked<const char, TString> text(decoded);
            ok = SetText(out, text.get(), TString_Length(decoded));
        }
        tova_std_vhandle_free(decoded);
        return ok;
    }
    const char* in = reinterpret_cast<const char*>(bytes);
    const int32_t needed = tova_base64_decode(in, length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return SetText(out, "", 0);
    auto* decoded = static_cast<char*>(tova_std_memory_alloc(needed));
    if (!decoded)
        return false;
    const int32_t n = tova_base64_decode(in, length, decoded, needed, nullptr, nullptr);
    const bool ok = SetText(out, decoded, n < 0 ? 0 : n);
    tova_std_memory_free(decoded);
    return ok;
}

}  // namespace

int32_t THTTPAuthCache_Deserialize(THTTPAuthCache* cache, const uint8_t* block, int32_t size, void* codec_context)
{
    if (!block || !cache->fRoot || size < 12 || memcmp(block, kBlockMagic, 8) != 0)
        return TOVA_E_GENERIC;
    THTTPAuthCache_RemoveEntries(cache, tova_handle_nil, -1, 3);
    Reader r{block, size, 8};
    int32_t check = 0;
    if (!r.Word(&check) || check < 0 || check > size - 12)
        return TOVA_E_GENERIC;
    // A block without a check block was written without the codec, and is read so.
    const Codec codec{cache, check > 0 ? codec_context : nullptr};
    if (check > 0)
        if (const int32_t matched = MatchCheckBlock(codec, r.Take(check), check); matched != TOVA_E_OK)
            return matched;
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM_AUTH_CACHE);
    for (;;) {
        int32_t e = 0;
        if (!r.Word(&e) || e == 0) {
            Changed(cache);
            return TOVA_E_OK;
        }
        int32_t port = 0, target = 0;
        const uint8_t* host = r.Take(e);
        if (e < 0 || !host || !r.Word(&port) || !r.Word(&target) || port < 0 || port > 65535)
            return TOVA_E_GENERIC;
        // The block runs from the least to the most recently used, so each
        // entry read goes to the front, and the cache's limit holds as it
        // does for a stored one.
        TFixedString host_text = FixedString_NewSS(reinterpret_cast<const char*>(host), e);
        const tova_pix entry = host_text ? THTTPAuthCache_AppendEntry(cache, host_text, port,
                                                target == TOVA_HTTP_AUTH_TARGET_PROXY ? TOVA_HTTP_AUTH_TARGET_PROXY
                                                                                      : TOVA_HTTP_AUTH_TARGET_SERVER)
                                          : tova_pix_nil;
        if (host_text)
            TFixedString_Delete(host_text);
        if (!entry)
            return TOVA_E_NOMEM;
        for (;;) {
            int32_t flags = 0;
            if (!r.Word(&flags))
                return TOVA_E_GENERIC;
            if (!(flags & TOVA_HTTP_AUTH_USABLE))
                break;
            int32_t realm_length = 0, user_length = 0, pass_length = 0;
            if (!r.Word(&realm_length) || ((flags & TOVA_HTTP_AUTH_KEEP_USER) && !r.Word(&user_length)) ||
                ((flags & TOVA_HTTP_AUTH_KEEP_PASS) && !r.Word(&pass_length)))
                return TOVA_E_GENERIC;
            const uint8_t* realm = r.Take(realm_length);
            const uint8_t* user = r.Take(user_length);
            const uint8_t* pass = r.Take(pass_length);
            int32_t end = -1;
            if (!realm || !user || !pass || !r.Word(&end) || end != 0)
                return TOVA_E_GENERIC;
            // Without the codec a password a block may carry is passed over, never taken in.
            const bool takes_pass = codec.On() && (flags & TOVA_HTTP_AUTH_KEEP_PASS);
            TAuthText realm_text{nullptr, 0}, user_text{nullptr, 0}, pass_text{nullptr, 0};
            const bool read = SetText(&realm_text, reinterpret_cast<const char*>(realm), realm_length) &&
                              ReadField(codec, user, user_length, &user_text) &&
                              ReadField(codec, pass, takes_pass ? pass_length : 0, &pass_text);
            const tova_pix info =
                read ? THTTPAuthCache_AppendInfo(cache, entry, user_text.s, pass_text.s, realm_text.s, nullptr)
                     : tova_pix_nil;
            FreeText(&realm_text);
            FreeText(&user_text);
            FreeText(&pass_text);
            if (!info)
                return TOVA_E_NOMEM;
            THTTPAuthCache_SetKeepFlags(cache, info, (flags & TOVA_HTTP_AUTH_KEEP_USER) != 0,
                                        takes_pass && pass_length > 0);
            THTTPAuthCache_SetAutoFlag(cache, info, (flags & TOVA_HTTP_AUTH_AUTOMATIC) != 0);
        }
    }
}
