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

void FreeNode(THTTPAuthNode* node)
{
    FreeText(&node->fPath);
    tova_std_memory_free(node);
}

void FreeNodes(THTTPAuthInfoItem* info)
{
    while (info->fNodes) {
        THTTPAuthNode* next = info->fNodes->fNext;
        FreeNode(info->fNodes);
        info->fNodes = next;
    }
}

void FreeInfo(THTTPAuthInfoItem* info)
{
    FreeNodes(info);
    THTTPAuthInfo_Tidy(&info->fInfo, tova_false);
    tova_std_memory_free(info);
}

void RemoveEntry(THTTPAuthCache* cache, THTTPAuthEntry* entry)
{
    for (THTTPAuthEntry** link = &cache->fEntries; *link; link = &(*link)->fNext) {
        if (*link != entry)
            continue;
        *link = entry->fNext;
        while (entry->fInfos) {
            THTTPAuthInfoItem* next = entry->fInfos->fNext;
            FreeInfo(entry->fInfos);
            entry->fInfos = next;
        }
        TFixedString_Delete(entry->fHost);
        tova_std_memory_free(entry);
        --cache->fCurEntries;
        return;
    }
}

// A new entry at the front, as the most recently used, taking over the host
// reference; with the cache full the least recently used entry goes first.
// Nil (the host released) without memory or host.
THTTPAuthEntry* AddFrontEntry(THTTPAuthCache* cache, TFixedString host, int32_t port, int32_t target)
{
    if (!host)
        return nullptr;
    auto* entry = static_cast<THTTPAuthEntry*>(tova_std_memory_zeroalloc(int32_t(sizeof(THTTPAuthEntry))));
    if (!entry) {
        TFixedString_Delete(host);
        return nullptr;
    }
    if (cache->fMaxEntries > 0 && cache->fCurEntries >= cache->fMaxEntries) {
        THTTPAuthEntry* last = cache->fEntries;
        while (last && last->fNext)
            last = last->fNext;
        if (last)
            RemoveEntry(cache, last);
    }
    entry->fHost = host;
    entry->fPort = port;
    entry->fTarget = target;
    entry->fNext = cache->fEntries;
    cache->fEntries = entry;
    ++cache->fCurEntries;
    return entry;
}

int32_t Target(const THTTPAuthKey* key) { return key->fProxy ? TOVA_HTTP_AUTH_TARGET_PROXY : TOVA_HTTP_AUTH_TARGET_SERVER; }

// The entry of host, port and target; moved to the front when found. Ports
// must be equal: a lookup never takes the credentials of another port.
THTTPAuthEntry* FindEntry(THTTPAuthCache* cache, const THTTPAuthKey* key)
{
    for (THTTPAuthEntry** link = &cache->fEntries; *link; link = &(*link)->fNext) {
        THTTPAuthEntry* e = *link;
        if (e->fHost != key->fHost || e->fPort != key->fPort || e->fTarget != Target(key))
            continue;
        if (link != &cache->fEntries) {
            *link = e->fNext;
            e->fNext = cache->fEntries;
            cache->fEntries = e;
        }
        return e;
    }
    return nullptr;
}

// A node covers the path when the path is the node's or lies below it.
bool Covers(const THTTPAuthNode* node, const char* path, int32_t length)
{
    if (!node->fPath.s || !path)
        return !node->fPath.s && !path;
    const int32_t relation = tova_inet_compare_path(path, length, node->fPath.s, node->fPath.len);
    return relation == 0 || relation == 2;
}

THTTPAuthNode* FindNode(THTTPAuthInfoItem* info, const char* path, int32_t length)
{
    for (THTTPAuthNode* n = info->fNodes; n; n = n->fNext)
        if (Covers(n, path, length))
            return n;
    return nullptr;
}

bool AppendNode(THTTPAuthInfoItem* info, int32_t scheme, const char* path, int32_t length)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM_AUTH_CACHE);
    auto* node = static_cast<THTTPAuthNode*>(tova_std_memory_zeroalloc(int32_t(sizeof(THTTPAuthNode))));
    if (!node)
        return false;
    node->fScheme = scheme;
    node->fInfo = info;
    if (path && !SetText(&node->fPath, path, length)) {
        tova_std_memory_free(node);
        return false;
    }
    // Narrower paths stay before the paths that contain them; a contained
    // node of the same scheme gives way to the new one.
    THTTPAuthNode* after = nullptr;
    for (THTTPAuthNode** link = &info->fNodes; *link;) {
        THTTPAuthNode* n = *link;
        const bool contained =
            path && n->fPath.s && tova_inet_compare_path(path, length, n->fPath.s, n->fPath.len) == 1;
        if (contained && n->fScheme == scheme) {
            *link = n->fNext;
            FreeNode(n);
            continue;
        }
        if (contained)
            after = n;
        link = &n->fNext;
    }
    THTTPAuthNode** at = after ? &after->fNext : &info->fNodes;
    node->fNext = *at;
    *at = node;
    return true;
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

void DefaultCNonce(char out[33])
{
    TTime now{};
    tova_time_now(&now);
    uint8_t bytes[8 + 1 + 13];
    memcpy(bytes, &now, 8);
    bytes[8] = ':';
    memcpy(bytes + 9, kCNonceText, 13);
    HexMD5(bytes, int32_t(sizeof(bytes)), out);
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

namespace {

// The field takes a copy of the text; without memory it keeps what it held.
tova_bool ReplaceText(TAuthText* field, const char* text)
{
    if (!text)
        return tova_true;
    TAuthText copy{nullptr, 0};
    if (!SetCS(&copy, text))
        return tova_false;
    FreeText(field);
    *field = copy;
    return tova_true;
}

}  // namespace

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

tova_bool THTTPAuthCache_Initialize(THTTPAuthCache* cache, int32_t entries)
{
    cache->fEntries = nullptr;
    cache->fCurEntries = 0;
    cache->fMaxEntries = entries;
    cache->fCNonceProc = nullptr;
    cache->fSchemeProc[TOVA_HTTP_AUTH_TYPE_BASIC] = BasicValue;
    cache->fSchemeProc[TOVA_HTTP_AUTH_TYPE_DIGEST] = DigestValue;
    return tova_true;
}

tova_bool THTTPAuthCache_SetSchemeProc(THTTPAuthCache* cache, int32_t scheme, THTTPAuthSchemeProc proc)
{
    if (scheme < TOVA_HTTP_AUTH_TYPE_BASIC || scheme > TOVA_HTTP_AUTH_TYPE_DIGEST || !proc)
        return tova_false;
    cache->fSchemeProc[scheme] = proc;
    return tova_true;
}

tova_bool THTTPAuthCache_CopyInfo(const THTTPAuthInfoItem* info, THTTPAuthInfo* out)
{
    THTTPAuthInfo_Tidy(out, tova_true);
    if (!info)
        return tova_false;
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM_AUTH_CACHE);
    const THTTPAuthInfo& in = info->fInfo;
    const bool ok = SetText(&out->fUser, in.fUser.s, in.fUser.len) && SetText(&out->fPass, in.fPass.s, in.fPass.len) &&
                    SetText(&out->fRealm, in.fRealm.s, in.fRealm.len) &&
                    SetText(&out->fChallenge, in.fChallenge.s, in.fChallenge.len);
    if (!ok)
        THTTPAuthInfo_Tidy(out, tova_false);
    return ok ? tova_true : tova_false;
}

int32_t THTTPAuthCache_SetNonce(THTTPAuthInfoItem* info, const char* nonce, int32_t length, int32_t count)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM_AUTH_CACHE);
    if (!info || !SetText(&info->fInfo.fNonce, nonce, length))
        return TOVA_E_NOMEM;
    info->fInfo.fNC = count;
    return TOVA_E_OK;
}

void THTTPAuthCache_Finalize(THTTPAuthCache* cache) { THTTPAuthCache_RemoveEntries(cache); }

void THTTPAuthCache_RemoveEntries(THTTPAuthCache* cache)
{
    while (cache->fEntries)
        RemoveEntry(cache, cache->fEntries);
}

THTTPAuthInfoItem* THTTPAuthCache_Store(THTTPAuthCache* cache, const THTTPAuthKey* key, int32_t scheme,
                                        const char* user, const char* password, const char* realm,
                                        const char* challenge, tova_bool keep_user, tova_bool keep_password)
{
    if (!key->fHost || key->fPort < 0 || key->fPort > 65535 || scheme < 0 || scheme > 1)
        return nullptr;
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM_AUTH_CACHE);
    THTTPAuthEntry* entry = FindEntry(cache, key);
    const bool new_entry = entry == nullptr;
    if (!entry) {
        entry = AddFrontEntry(cache, FixedString_NewFS(key->fHost), key->fPort, Target(key));
        if (!entry)
            return nullptr;
    }
    THTTPAuthInfoItem* info = nullptr;
    for (THTTPAuthInfoItem* i = entry->fInfos; i && realm; i = i->fNext)
        if (i->fInfo.fRealm.s && strcmp(i->fInfo.fRealm.s, realm) == 0) {
            info = i;
            break;
        }
    bool ok = true;
    bool new_info = false;
    if (info) {
        if (user && password)
            ok = SetCS(&info->fInfo.fUser, user) && SetCS(&info->fInfo.fPass, password);
        if (ok && challenge)
            ok = SetCS(&info->fInfo.fChallenge, challenge);
    } else if (user && password && realm) {
        info = static_cast<THTTPAuthInfoItem*>(tova_std_memory_zeroalloc(int32_t(sizeof(THTTPAuthInfoItem))));
        if (info) {
            THTTPAuthInfo_Tidy(&info->fInfo, tova_true);
            info->fEntry = entry;
            info->fNext = entry->fInfos;
            entry->fInfos = info;
            new_info = true;
            ok = SetCS(&info->fInfo.fUser, user) && SetCS(&info->fInfo.fPass, password) &&
                 SetCS(&info->fInfo.fRealm, realm) && (!challenge || SetCS(&info->fInfo.fChallenge, challenge));
        } else {
            ok = false;
        }
    } else {
        ok = false;
    }
    if (ok) {
        info->fInfo.fFlags |= TOVA_HTTP_AUTH_USABLE | TOVA_HTTP_AUTH_AUTOMATIC;
        info->fInfo.fFlags = (info->fInfo.fFlags & ~(TOVA_HTTP_AUTH_KEEP_USER | TOVA_HTTP_AUTH_KEEP_PASS)) |
                             (keep_user ? TOVA_HTTP_AUTH_KEEP_USER : 0u) | (keep_password ? TOVA_HTTP_AUTH_KEEP_PASS : 0u);
        const char* path = key->fProxy ? nullptr : key->fDirectory;
        ok = FindNode(info, path, key->fDirectoryLen) || AppendNode(info, scheme, path, key->fDirectoryLen);
    }
    if (ok)
        return info;
    if (new_entry) {
        RemoveEntry(cache, entry);
    } else if (new_info) {
        entry->fInfos = info->fNext;
        FreeInfo(info);
    }
    return nullptr;
}

THTTPAuthNode* THTTPAuthCache_FindForURL(THTTPAuthCache* cache, const THTTPAuthKey* key)
{
    if (!key->fHost)
        return nullptr;
    THTTPAuthEntry* entry = FindEntry(cache, key);
    if (!entry)
        return nullptr;
    const char* path = key->fProxy ? nullptr : key->fDirectory;
    for (THTTPAuthInfoItem* info = entry->fInfos; info; info = info->fNext) {
        if (!(info->fInfo.fFlags & TOVA_HTTP_AUTH_USABLE))
            continue;
        if (THTTPAuthNode* node = FindNode(info, path, key->fDirectoryLen))
            return node;
    }
    return nullptr;
}

THTTPAuthInfoItem* THTTPAuthCache_FindUserPass(THTTPAuthCache* cache, const THTTPAuthKey* key, const char* realm)
{
    THTTPAuthEntry* entry = FindEntry(cache, key);
    for (THTTPAuthInfoItem* info = entry ? entry->fInfos : nullptr; info && realm; info = info->fNext)
        if (info->fInfo.fRealm.s && strcmp(info->fInfo.fRealm.s, realm) == 0 && info->fInfo.fUser.s &&
            info->fInfo.fPass.s)
            return info;
    return nullptr;
}

THTTPAuthInfoItem* THTTPAuthCache_FindRealm(THTTPAuthCache* cache, const THTTPAuthKey* key, const char* realm)
{
    THTTPAuthEntry* entry = FindEntry(cache, key);
    for (THTTPAuthInfoItem* info = entry ? entry->fInfos : nullptr; info && realm; info = info->fNext)
        if ((info->fInfo.fFlags & TOVA_HTTP_AUTH_USABLE) && info->fInfo.fRealm.s &&
            strcmp(info->fInfo.fRealm.s, realm) == 0)
            return info;
    return nullptr;
}

int32_t THTTPAuthCache_NodeScheme(const THTTPAuthNode* node) { return node ? node->fScheme : -1; }

void THTTPAuthCache_InvalidateInfo(THTTPAuthCache*, THTTPAuthNode* node)
{
    if (!node)
        return;
    THTTPAuthInfoItem* info = node->fInfo;
    info->fInfo.fFlags &= ~(TOVA_HTTP_AUTH_USABLE | TOVA_HTTP_AUTH_AUTOMATIC);
    FreeNodes(info);
}

int32_t THTTPAuthCache_TakeNextNonce(THTTPAuthCache*, THTTPAuthNode* node, const char* value, int32_t length)
{
    const char* nonce = nullptr;
    int32_t n = 0;
    if (!node || !THTTPAuth_FindParam(value, length, "nextnonce=", &nonce, &n))
        return TOVA_E_OK;
    if (!SetText(&node->fInfo->fInfo.fNonce, nonce, n))
        return TOVA_E_GENERIC;
    node->fInfo->fInfo.fNC = 1;
    return TOVA_E_OK;
}

TString THTTPAuthCache_MakeCredentials(THTTPAuthCache* cache, THTTPAuthNode* node, const char* method,
                                       TFixedString url)
{
    if (!node || node->fScheme < TOVA_HTTP_AUTH_TYPE_BASIC || node->fScheme > TOVA_HTTP_AUTH_TYPE_DIGEST)
        return tova_vhandle_nil;
    const THTTPAuthSchemeProc proc = cache->fSchemeProc[node->fScheme];
    return proc ? proc(cache, node->fInfo->fEntry->fTarget, &node->fInfo->fInfo, method, url, nullptr)
                : tova_vhandle_nil;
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
        // Past the next comma outside quotes.
        bool quoted = false;
        for (; i < length; ++i) {
            if (text[i] == '\\' && i + 1 < length) {
                ++i;
                continue;
            }
            if (text[i] == '"')
                quoted = !quoted;
            else if (text[i] == ',' && !quoted) {
                ++i;
                break;
            }
        }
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
        DefaultCNonce(cnonce);
    char nc[9];
    snprintf(nc, sizeof(nc), "%08x", unsigned(info->fNC));
    char ha1[33], ha2[33], response[33];
    HexMD5Of(ha1, {View(info->fUser.s, info->fUser.len), View(info->fRealm.s, info->fRealm.len),
                      View(info->fPass.s, info->fPass.len)});
    if (sess) {
        char base[33];
        memcpy(base, ha1, sizeof(base));
        HexMD5Of(ha1, {View(base), View(nonce, nonce_length), View(cnonce)});
    }
    if (qop && strcmp(qop, "auth-int") == 0)
        HexMD5Of(ha2, {View(method), View(uri, uri_length), View(entity_hash)});
    else
        HexMD5Of(ha2, {View(method), View(uri, uri_length)});
    if (qop)
        HexMD5Of(response, {View(ha1), View(nonce, nonce_length), View(nc), View(cnonce), View(qop), View(ha2)});
    else
        HexMD5Of(response, {View(ha1), View(nonce, nonce_length), View(ha2)});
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

// Infos of an entry are written from the last to the first, so that reading
// them back (each new one at the front) restores their order.
void WriteInfos(Writer* w, THTTPAuthInfoItem* info)
{
    if (!info)
        return;
    WriteInfos(w, info->fNext);
    const THTTPAuthInfo& i = info->fInfo;
    const bool user = (i.fFlags & TOVA_HTTP_AUTH_KEEP_USER) && i.fUser.len > 0;
    if (!user)
        return;  // passwords are never written: nothing of this info is kept
    const int32_t encoded = tova_format_base64(nullptr, i.fUser.s, i.fUser.len, tova_base64_alphabet, 0, nullptr);
    const int32_t length = 4 * 3 + i.fRealm.len + encoded + 4;
    if (!w->Fits(length))
        return;
    w->Word(int32_t(TOVA_HTTP_AUTH_USABLE | TOVA_HTTP_AUTH_KEEP_USER | (i.fFlags & TOVA_HTTP_AUTH_AUTOMATIC)));
    w->Word(i.fRealm.len);
    w->Word(encoded);
    w->Bytes(i.fRealm.s, i.fRealm.len);
    if (w->fOut)
        tova_format_base64(reinterpret_cast<char*>(w->fOut + w->fAt), i.fUser.s, i.fUser.len, tova_base64_alphabet, 0,
            nullptr);
    w->fAt += encoded;
    w->Word(0);
}

void WriteEntries(Writer* w, THTTPAuthEntry* entry, bool* full)
{
    if (!entry)
        return;
    WriteEntries(w, entry->fNext, full);  // least recently used first
    if (*full)
        return;
    TovaLocked<const char, tova_handle> host(entry->fHost);
    const int32_t e = TFixedString_Length(entry->fHost);
    if (!w->Fits(4 + e + 8 + 4)) {
        *full = true;
        return;
    }
    w->Word(e);
    w->Bytes(host.get() + TOVA_FIXEDSTRING_TEXT, e);
    w->Word(entry->fPort);
    w->Word(entry->fTarget);
    w->fSize -= 4;  // room for this entry's end word
    WriteInfos(w, entry->fInfos);
    w->fSize += 4;
    w->Word(0);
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

int32_t THTTPAuthCache_Serialize(THTTPAuthCache* cache, uint8_t* block, int32_t size)
{
    if (block && size < 12)
        return 0;
    Writer w{block, block ? size - 4 : 0, 0};  // the final end word is kept room for
    w.Bytes(kBlockMagic, 8);
    w.Word(0);  // no check block
    bool full = false;
    WriteEntries(&w, cache->fEntries, &full);
    w.fSize += 4;
    w.Word(0);
    return w.fAt;
}

int32_t THTTPAuthCache_Deserialize(THTTPAuthCache* cache, const uint8_t* block, int32_t size)
{
    if (!block || size < 12 || memcmp(block, kBlockMagic, 8) != 0)
        return TOVA_E_GENERIC;
    THTTPAuthCache_RemoveEntries(cache);
    Reader r{block, size, 8};
    int32_t check = 0;
    if (!r.Word(&check) || check < 0 || check > size - 12)
        return TOVA_E_GENERIC;
    if (check > 0)
        return TOVA_E_INVAL;
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM_AUTH_CACHE);
    for (;;) {
        int32_t e = 0;
        if (!r.Word(&e) || e == 0)
            return TOVA_E_OK;
        int32_t port = 0, target = 0;
        const uint8_t* host = r.Take(e);
        if (e < 0 || !host || !r.Word(&port) || !r.Word(&target) || port < 0 || port > 65535)
            return TOVA_E_GENERIC;
        // The block runs from the least to the most recently used, so each
        // entry read goes to the front, and the cache's limit holds as it
        // does for a stored one.
        THTTPAuthEntry* entry = AddFrontEntry(
            cache, FixedString_NewSS(reinterpret_cast<const char*>(host), e), port,
            target == TOVA_HTTP_AUTH_TARGET_PROXY ? TOVA_HTTP_AUTH_TARGET_PROXY : TOVA_HTTP_AUTH_TARGET_SERVER);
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
            // A password a block may carry is passed over, never taken in.
            const uint8_t* pass = r.Take(pass_length);
            int32_t end = -1;
            if (!realm || !user || !pass || !r.Word(&end) || end != 0)
                return TOVA_E_GENERIC;
            auto* info = static_cast<THTTPAuthInfoItem*>(tova_std_memory_zeroalloc(int32_t(sizeof(THTTPAuthInfoItem))));
            if (!info)
                return TOVA_E_NOMEM;
            THTTPAuthInfo_Tidy(&info->fInfo, tova_true);
            info->fEntry = entry;
            info->fNext = entry->fInfos;
            entry->fInfos = info;
            char decoded[512];
            int32_t n = 0;
            if (user_length > 0)
                n = tova_base64_decode(reinterpret_cast<const char*>(user), user_length, decoded,
                    int32_t(sizeof(decoded)), nullptr, nullptr);
            if (n < 0)
                n = 0;
            if (!SetText(&info->fInfo.fRealm, reinterpret_cast<const char*>(realm), realm_length) ||
                !SetText(&info->fInfo.fUser, decoded, n) || !SetText(&info->fInfo.fPass, "", 0))
                return TOVA_E_NOMEM;
            info->fInfo.fFlags = uint32_t(flags) & (TOVA_HTTP_AUTH_KEEP_USER | TOVA_HTTP_AUTH_AUTOMATIC);
        }
    }
}
