/*
 * Keeps HTTP credentials and builds Basic and Digest authorization values from them. A cache lists
 * host entries, most recently used first; an entry holds infos told apart by realm, and an info
 * holds user, password, challenge and the path nodes they apply to. Store fills these in,
 * FindForPath picks an info and node for a request, and MakeValue passes them to the scheme's
 * procedure. Save writes hosts and credentials to a block and Load rebuilds them without paths or
 * challenges, so a loaded info matches no path until Store names its realm again.
 */
#include "tova/libinet/http/tova_http_auth.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "kernel/tova/libtova/clib/tova_clib_base64.h"
#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/math/tova_md.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/util/tova_time.h"

namespace tova2::http
{
namespace
{

// Exactly eight bytes without a terminating nul, so it has to be copied and compared by length,
// not as a string.
constexpr char kMagic[8] = {'S', 'K', '3', '0', 'P', 'W', 'D', 'B'};
// Mixed into each client nonce so that two handsets' nonces of one instant
// differ.
constexpr char kCnonceMaker[] = "tova2-httpaut";
// Thirteen characters and the nul. THTTPAuthCache_DigestValue copies exactly 13 into a fixed seed
// array, so a change of length must be made in both places.
static_assert(sizeof(kCnonceMaker) == 14);

// Counts nil as length 0, which lets optional texts go through the copying and hashing code
// without a test of their own.
int32_t Len(const char* s) { return s ? int32_t(std::strlen(s)) : 0; }

// Copies exactly n bytes and adds a nul, so s may be a slice of a longer text. s may be nil when n
// is 0, as memcpy is then not called.
char* CopyN(const char* s, int32_t n)
{
    char* c = static_cast<char*>(tova_std_memory_alloc(n + 1));
    if (c) {
        if (n)
            std::memcpy(c, s, size_t(n));
        c[n] = 0;
    }
    return c;
}

// Copies s into *into (nil stays nil); false when out of memory.
bool Replace(char** into, const char* s)
{
    // The copy is made before the old text is freed, so a failure leaves *into as it was.
    char* c = nullptr;
    if (s && !(c = CopyN(s, Len(s))))
        return false;
    tova_std_memory_free(*into);
    *into = c;
    return true;
}

void Trace(THTTPAuthCache* cache, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void Trace(THTTPAuthCache* cache, const char* fmt, ...)
{
    // An in-memory cache reports neither traces nor changes, even when the procedures are set.
    if (!cache->fTrace || cache->fInMemoryOnly)
        return;
    char line[256];
    va_list args;
    va_start(args, fmt);
    // Lines longer than 255 characters are cut, not overrun; long host names or paths can
    // therefore arrive shortened.
    std::vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    cache->fTrace(cache->fProcData, line);
}

void Changed(THTTPAuthCache* cache)
{
    if (cache->fChange && !cache->fInMemoryOnly)
        cache->fChange(cache->fProcData);
}

void FreeNode(THTTPAuthNode* n)
{
    tova_std_memory_free(n->fPath);
    tova_std_memory_free(n);
}

// Empties the node list for good, so node pointers obtained from THTTPAuthCache_FindForPath are
// dead afterwards.
void FreeNodes(THTTPAuthCache* cache, THTTPAuthInfo* info)
{
    while (THTTPAuthNode* n = info->fNodes) {
        // The variant for a nil path ends in an extra %s, fed with "", so that both formats
        // consume the same two arguments.
        Trace(cache,
              n->fPath ? "RemoveNode\r\n\tPix = 0x%.8x, Path = %s\r\n"
                       : "RemoveNode\r\n\tPix = 0x%.8x, Path = tova_nil\r\n%s",
              unsigned(info->fId), n->fPath ? n->fPath : "");
        info->fNodes = n->fNext;
        FreeNode(n);
    }
}

void WipeFree(char* s)
{
    if (s)
        std::memset(s, 0, std::strlen(s));
    tova_std_memory_free(s);
}

// Does not unlink the info; callers take it off the entry's list first. MakeInfo also uses it on a
// half-built info, so the fields may be nil.
void FreeInfo(THTTPAuthCache* cache, THTTPAuthInfo* info)
{
    Trace(cache, "RemoveInfo\r\n\tPix = 0x%.8x, Realm = %s\r\n", unsigned(info->fId), info->fRealm ? info->fRealm : "");
    FreeNodes(cache, info);
    WipeFree(info->fUser);
    WipeFree(info->fPass);
    tova_std_memory_free(info->fRealm);
    tova_std_memory_free(info->fChallenge);
    tova_std_memory_free(info->fNextNonce);
    tova_std_memory_free(info);
}

// The entry must be off the cache's list already, since only its own contents and the count are
// dealt with here. The host is traced before it is freed.
void FreeEntry(THTTPAuthCache* cache, THTTPAuthEntry* e)
{
    while (THTTPAuthInfo* i = e->fInfos) {
        e->fInfos = i->fNext;
        FreeInfo(cache, i);
    }
    Trace(cache, "RemoveEntry\r\n\tPix = 0x00000000, Host = %s, CurEntries = %d -> %d\r\n", e->fHost,
          int(cache->fCurEntries), int(cache->fCurEntries - 1));
    --cache->fCurEntries;
    tova_std_memory_free(e->fHost);
    tova_std_memory_free(e);
}

void Unlink(THTTPAuthCache* cache, THTTPAuthEntry* e)
{
    for (THTTPAuthEntry** p = &cache->fRoot; *p; p = &(*p)->fNext)
        if (*p == e) {
            *p = e->fNext;
            return;
        }
}

// A wanted port below 0, or of 65535 and above, stands for any port: -1 matches an entry for 8080,
// while 80 matches only 80.
bool PortMatches(int32_t want, int32_t have) { return want < 0 || want >= 65535 || want == have; }

// A hit is moved to the front of the list, so even a lookup changes the order, and with it which
// entry MakeEntry drops. The host comparison is case-sensitive.
THTTPAuthEntry* FindEntry(THTTPAuthCache* cache, int32_t target, const char* host, int32_t port)
{
    if (!host)
        return nullptr;
    for (THTTPAuthEntry** p = &cache->fRoot; *p; p = &(*p)->fNext) {
        THTTPAuthEntry* e = *p;
        if (e->fTarget == target && PortMatches(port, e->fPort) && std::strcmp(e->fHost, host) == 0) {
            *p = e->fNext;
            e->fNext = cache->fRoot;
            cache->fRoot = e;
            return e;
        }
    }
    return nullptr;
}

THTTPAuthEntry* MakeEntry(THTTPAuthCache* cache, int32_t target, const char* host, int32_t port)
{
    auto* e = static_cast<THTTPAuthEntry*>(tova_std_memory_zeroalloc(sizeof(THTTPAuthEntry)));
    if (!e || !(e->fHost = CopyN(host, Len(host)))) {
        tova_std_memory_free(e);
        return nullptr;
    }
    // The new entry exists by now, so running out of memory does not cost an old one. The last
    // entry is the least recently used: with a maximum of 2 and the list A, B, adding C drops B
    // and leaves C, A. A maximum of 0 or less means no limit.
    if (cache->fMaxEntries > 0 && cache->fCurEntries >= cache->fMaxEntries) {
        THTTPAuthEntry* last = cache->fRoot;
        while (last && last->fNext)
            last = last->fNext;
        if (last) {
            Unlink(cache, last);
            FreeEntry(cache, last);
        }
    }
    // Pointers to infos of the entry just dropped are dead from here on; holders of an id can find
    // that out through THTTPAuthCache_InfoOfId.
    e->fPort = port;
    e->fTarget = target;
    e->fNext = cache->fRoot;
    cache->fRoot = e;
    Trace(cache, "AppendEntry\r\n\tPix = 0x00000000, Host = %s, CurEntries = %d -> %d\r\n", host,
          int(cache->fCurEntries), int(cache->fCurEntries + 1));
    ++cache->fCurEntries;
    return e;
}

// Takes lengths because Load passes a realm straight from the saved block, where no nul follows
// it.
THTTPAuthInfo* MakeInfo(THTTPAuthCache* cache, THTTPAuthEntry* e, const char* user, int32_t user_length,
                        const char* pass, int32_t pass_length, const char* realm, int32_t realm_length)
{
    auto* i = static_cast<THTTPAuthInfo*>(tova_std_memory_zeroalloc(sizeof(THTTPAuthInfo)));
    if (!i)
        return nullptr;
    i->fUser = CopyN(user, user_length);
    i->fPass = CopyN(pass, pass_length);
    i->fRealm = CopyN(realm, realm_length);
    if (!i->fUser || !i->fPass || !i->fRealm) {
        FreeInfo(cache, i);
        return nullptr;
    }
    // The mask clears the top bit, so ids stay in the range 0 to 0x7fffffff when the counter runs
    // far enough.
    i->fId = cache->fNextId++ & 0x7fffffff;
    // Digest request counts start at 1; THTTPAuthCache_DigestValueWithCnonce refuses a count of 0
    // or less.
    i->fNC = 1;
    i->fNext = e->fInfos;
    e->fInfos = i;
    Trace(cache, "AppendInfo\r\n\tPix = 0x%.8x, Realm = %s\r\n", unsigned(i->fId), i->fRealm);
    return i;
}

// True when path is the node's own path or lies below it.
bool Covers(const THTTPAuthNode* n, const char* path)
{
    const int32_t r = tova_http_auth_path_relation(path, n->fPath);
    return r == TOVA_HTTP_AUTH_PATH_SAME || r == TOVA_HTTP_AUTH_PATH_DESCENDANT;
}

// Adds (scheme, path) unless a node covers it already.
bool AddNode(THTTPAuthCache* cache, THTTPAuthInfo* info, int32_t scheme, const char* path)
{
    for (const THTTPAuthNode* n = info->fNodes; n; n = n->fNext)
        if (Covers(n, path))
            return true;
    auto* node = static_cast<THTTPAuthNode*>(tova_std_memory_zeroalloc(sizeof(THTTPAuthNode)));
    if (!node || (path && !(node->fPath = CopyN(path, Len(path))))) {
        tova_std_memory_free(node);
        return false;
    }
    node->fScheme = scheme;
    // Lookups take the first node that covers a path, so a broader node must stand behind narrower
    // ones of another scheme. This remembers the link after the last such node.
    THTTPAuthNode** after = nullptr;
    for (THTTPAuthNode** p = &info->fNodes; *p;) {
        THTTPAuthNode* n = *p;
        if (tova_http_auth_path_relation(path, n->fPath) == TOVA_HTTP_AUTH_PATH_ANCESTOR) {
            // The new path lies above this node's. With the same scheme the old node adds nothing
            // and goes; with another scheme it has to stay and be found first.
            if (n->fScheme == scheme) {
                *p = n->fNext;
                FreeNode(n);
                continue;
            }
            after = &n->fNext;
        }
        p = &n->fNext;
    }
    // No narrower node was kept, so the new one goes to the front.
    if (!after)
        after = &info->fNodes;
    node->fNext = *after;
    *after = node;
    Trace(cache,
          node->fPath ? "AppendNode\r\n\tPix = 0x%.8x, Path = %s\r\n"
                      : "AppendNode\r\n\tPix = 0x%.8x, Path = tova_nil\r\n%s",
          unsigned(info->fId), node->fPath ? node->fPath : "");
    return true;
}

// out needs 2 * n + 1 bytes: 33 for a 16-byte digest.
void Hex(const uint8_t* bytes, int32_t n, char* out)
{
    static const char digits[] = "0123456789abcdef";
    for (int32_t i = 0; i < n; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 15];
    }
    out[2 * n] = 0;
}

// MD5 over parts joined by ':'.
void MD5Join(uint8_t out[16], std::initializer_list<std::pair<const void*, int32_t>> parts)
{
    TMD5State md;
    MD5_Begin(&md);
    bool first = true;
    for (const auto& [p, n] : parts) {
        // The separator goes before each part but the first, so an empty part still leaves its
        // colon and the hash input keeps its shape.
        if (!first)
            MD5_Update(&md, reinterpret_cast<const uint8_t*>(":"), 1);
        first = false;
        MD5_Update(&md, static_cast<const uint8_t*>(p), uint32_t(n));
    }
    MD5_End(&md, out);
}

std::pair<const void*, int32_t> T(const char* s) { return {s, Len(s)}; }

// A growing text; fails for good once out of memory.
struct Text {
    char* fText = nullptr;
    int32_t fLength = 0, fSize = 0;
    bool fFailed = false;
    void Add(const char* s, int32_t n)
    {
        if (fFailed)
            return;
        if (fLength + n + 1 > fSize) {
            // Doubles what is needed so that a run of short additions seldom reallocates: a first
            // text of 17 characters allocates 36 bytes.
            const int32_t size = (fLength + n + 1) * 2;
            void* g = tova_std_memory_realloc(fText, size);
            // The old block is still owned by fText after a failed realloc, and Take frees it.
            if (!g) {
                fFailed = true;
                return;
            }
            fText = static_cast<char*>(g);
            fSize = size;
        }
        std::memcpy(fText + fLength, s, size_t(n));
        fLength += n;
        fText[fLength] = 0;
    }
    void Add(const char* s) { Add(s, Len(s)); }
    // Passes ownership of the text to the caller, or frees what there is and returns nil after a
    // failure. It also returns nil when nothing was added.
    char* Take()
    {
        if (fFailed || !fText) {
            tova_std_memory_free(fText);
            return nullptr;
        }
        return fText;
    }
};

// The challenge parameter as a new text in *out (nil when absent); false when
// out of memory.
bool Param(const char* params, const char* name, char** out)
{
    const char* v;
    int32_t n;
    *out = nullptr;
    // An absent parameter counts as success with *out nil, so callers have to test the pointer to
    // learn whether it was there.
    return !tova_http_auth_read_challenge(params, Len(params), name, &v, &n) || (*out = CopyN(v, n));
}

bool ListHas(const char* list, const char* word)
{
    // Compares whole words, case-sensitively: looking for "auth" in "auth-int,auth" passes over
    // the first word, whose length is 8, and matches the second.
    const int32_t wn = Len(word);
    for (const char* p = list; p && *p;) {
        while (*p == ' ' || *p == '\t' || *p == ',')
            ++p;
        const char* e = p;
        while (*e && *e != ',' && *e != ' ' && *e != '\t')
            ++e;
        if (e - p == wn && std::strncmp(p, word, size_t(wn)) == 0)
            return true;
        p = e;
    }
    return false;
}

}  // namespace

void THTTPAuthCache_Initialize(THTTPAuthCache* cache, int32_t max_entries)
{
    // Drops whatever pointers the cache held without freeing them, so a cache already in use has
    // to be finalized first.
    std::memset(cache, 0, sizeof *cache);
    cache->fMaxEntries = max_entries;
    // These are defaults; a caller may put its own value procedures in place after this call.
    cache->fBasicValue = THTTPAuthCache_BasicValue;
    cache->fDigestValue = THTTPAuthCache_DigestValue;
}

void THTTPAuthCache_Clear(THTTPAuthCache* cache)
{
    while (THTTPAuthEntry* e = cache->fRoot) {
        cache->fRoot = e->fNext;
        FreeEntry(cache, e);
    }
    // Each MakeEntry adds one to the count and each FreeEntry takes one off, so an empty list with
    // another count means that an entry was lost or freed twice.
    TOVA_ASSERT(cache->fCurEntries == 0);
}

void THTTPAuthCache_Finalize(THTTPAuthCache* cache) { THTTPAuthCache_Clear(cache); }

int32_t tova_http_auth_path_relation(const char* a, const char* b)
{
    return InetUtil_ComparePaths(a, Len(a), b, Len(b));
}

// Returns the length up to and including the last slash before the query. "/a/b?x=/c" stops at the
// question mark, index 4, and backs up to 3, which is "/a/". Without a slash the result is 0.
int32_t tova_http_auth_directory_length(const char* path, int32_t length)
{
    int32_t end = 0;
    while (end < length && path[end] != '?')
        ++end;
    while (end > 0 && path[end - 1] != '/')
        --end;
    return end;
}

// Finds one parameter in a comma-separated list; name includes its equals sign. The result points
// into params and is not nul-terminated, and escapes in a quoted value stay as written. In
// qop="auth,auth-int", nonce="x" the comma at index 9 is inside quotes, so the parameter ends at
// index 19 and the value is the 13 characters from index 5.
tova_bool tova_http_auth_read_challenge(const char* params, int32_t length, const char* name, const char** out_value,
                                        int32_t* out_length)
{
    const int32_t nn = Len(name);
    int32_t i = 0;
    while (i < length) {
        while (i < length && (params[i] == ' ' || params[i] == '\t' || params[i] == ','))
            ++i;
        // The name is compared only at the start of a parameter, so "nonce=" does not match inside
        // "nextnonce=". For the same reason a scheme word left in front would hide the first
        // parameter.
        const int32_t start = i;
        // The parameter's end: the next comma outside quotes and not escaped.
        bool quoted = false;
        while (i < length) {
            if (params[i] == '\\' && i + 1 < length)
                i += 2;
            else if (params[i] == '"')
                quoted = !quoted, ++i;
            else if (params[i] == ',' && !quoted)
                break;
            else
                ++i;
        }
        if (i - start >= nn) {
            bool same = true;
            for (int32_t k = 0; k < nn && same; ++k) {
                char c = params[start + k], d = name[k];
                if (c >= 'A' && c <= 'Z')
                    c = char(c + 32);
                if (d >= 'A' && d <= 'Z')
                    d = char(d + 32);
                same = c == d;
            }
            if (same) {
                int32_t v = start + nn, e = i;
                while (v < e && (params[v] == ' ' || params[v] == '\t'))
                    ++v;
                if (v < e && params[v] == '"') {
                    int32_t q = ++v;
                    // Steps over a backslash together with the character after it, so an escaped
                    // quote does not end the value. Without a closing quote the value runs to the
                    // parameter's end.
                    while (q < e && params[q] != '"')
                        q += params[q] == '\\' && q + 1 < e ? 2 : 1;
                    e = q;
                } else {
                    while (e > v && (params[e - 1] == ' ' || params[e - 1] == '\t'))
                        --e;
                }
                *out_value = params + v;
                *out_length = e - v;
                return tova_true;
            }
        }
    }
    return tova_false;
}

// Adds or updates the info for a host and realm and makes it apply to path. User and password may
// be nil if the realm is known: its credentials and keep flags then stay, and only challenge and
// path are refreshed, which is how a loaded or invalidated info comes back into use. An unknown
// realm needs both, or the result is nil.
THTTPAuthInfo* THTTPAuthCache_Store(THTTPAuthCache* cache, int32_t target, int32_t scheme, const char* host,
                                    int32_t port, const char* user, const char* password, const char* path,
                                    const char* realm, const char* challenge, tova_bool keep_user,
                                    tova_bool keep_password)
{
    if (!host || !realm)
        return nullptr;
    THTTPAuthEntry* e = FindEntry(cache, target, host, port);
    // Remembered so that a failure further down removes only what this call created.
    const bool new_entry = !e;
    if (!e && !(e = MakeEntry(cache, target, host, port)))
        return nullptr;
    THTTPAuthInfo* info = e->fInfos;
    while (info && std::strcmp(info->fRealm, realm) != 0)
        info = info->fNext;
    const bool new_info = !info;
    const int32_t keep = (keep_user ? kHTTPAuth_KeepUser : 0) | (keep_password ? kHTTPAuth_KeepPass : 0);
    bool made = true;
    if (info) {
        if (user && password) {
            // Both copies are made before either old text is freed, so user and password change
            // together or not at all.
            char* u = CopyN(user, Len(user));
            char* p = u ? CopyN(password, Len(password)) : nullptr;
            if (p) {
                WipeFree(info->fUser);
                WipeFree(info->fPass);
                info->fUser = u;
                info->fPass = p;
                info->fFlags = (info->fFlags & ~(kHTTPAuth_KeepUser | kHTTPAuth_KeepPass)) | keep;
                Trace(cache, "UpdateUserPass\r\n\tPix = 0x%.8x, Realm = %s\r\n", unsigned(info->fId), info->fRealm);
            } else {
                tova_std_memory_free(u);
                made = false;
            }
        }
        if (made && challenge) {
            made = Replace(&info->fChallenge, challenge);
            if (made)
                Trace(cache, "UpdateChallenge\r\n\tPix = 0x%.8x, Realm = %s\r\n", unsigned(info->fId), info->fRealm);
        }
    } else if (user && password) {
        info = MakeInfo(cache, e, user, Len(user), password, Len(password), realm, Len(realm));
        made = info && Replace(&info->fChallenge, challenge);
        if (info)
            info->fFlags = keep;
    } else {
        made = false;
    }
    made = made && AddNode(cache, info, scheme, path);
    if (!made) {
        // Freeing a new entry frees its new info with it, so the two cases exclude each other. An
        // entry and info that existed before stay in the cache.
        if (new_entry) {
            Unlink(cache, e);
            FreeEntry(cache, e);
        } else if (new_info && info) {
            e->fInfos = info->fNext;
            FreeInfo(cache, info);
        }
        return nullptr;
    }
    // Set last, once a path node exists. Lookups pass over an info without the usable flag.
    info->fFlags |= kHTTPAuth_Usable | kHTTPAuth_Confirmed;
    Changed(cache);
    return info;
}

// Returns the first usable info with a node covering path, and that node, whose scheme decides how
// the value is built. Both pointers belong to the cache, and a later Store or Invalidate may free
// them.
THTTPAuthInfo* THTTPAuthCache_FindForPath(THTTPAuthCache* cache, int32_t target, const char* host, int32_t port,
                                          const char* path, THTTPAuthNode** out_node)
{
    *out_node = nullptr;
    THTTPAuthEntry* e = FindEntry(cache, target, host, port);
    for (THTTPAuthInfo* i = e ? e->fInfos : nullptr; i; i = i->fNext) {
        if (!(i->fFlags & kHTTPAuth_Usable))
            continue;
        for (THTTPAuthNode* n = i->fNodes; n; n = n->fNext)
            if (Covers(n, path)) {
                *out_node = n;
                return i;
            }
    }
    return nullptr;
}

THTTPAuthInfo* THTTPAuthCache_FindUsableRealm(THTTPAuthCache* cache, int32_t target, const char* host, int32_t port,
                                              const char* realm)
{
    THTTPAuthEntry* e = FindEntry(cache, target, host, port);
    for (THTTPAuthInfo* i = e ? e->fInfos : nullptr; i; i = i->fNext)
        if ((i->fFlags & kHTTPAuth_Usable) && realm && std::strcmp(i->fRealm, realm) == 0)
            return i;
    return nullptr;
}

// Searches the whole cache without moving the entry to the front. Nil means that the info has gone
// since its id was handed out.
THTTPAuthInfo* THTTPAuthCache_InfoOfId(THTTPAuthCache* cache, THTTPAuthInfoId id)
{
    if (id == kHTTPAuthInfoNone)
        return nullptr;
    for (THTTPAuthEntry* e = cache->fRoot; e; e = e->fNext)
        for (THTTPAuthInfo* i = e->fInfos; i; i = i->fNext)
            if (i->fId == id)
                return i;
    return nullptr;
}

char* THTTPAuthCache_MakeValue(THTTPAuthCache* cache, THTTPAuthInfo* info, const THTTPAuthNode* node,
                               const char* method, const char* url, int32_t url_length)
{
    // Any scheme other than Digest goes to the Basic procedure.
    THTTPAuthValueProc proc = node->fScheme == TOVA_HTTP_AUTH_SCHEME_DIGEST ? cache->fDigestValue : cache->fBasicValue;
    return proc ? proc(cache, info, method, url, url_length) : nullptr;
}

// Returns "Basic " and the base64 of user:password in a new text that the caller owns, or nil when
// out of memory.
char* THTTPAuthCache_BasicValue(THTTPAuthCache*, THTTPAuthInfo* info, const char*, const char*, int32_t)
{
    const int32_t un = Len(info->fUser), pn = Len(info->fPass);
    // Room for both texts and the colon. There is no nul, because the encoder is given the length.
    char* pair = static_cast<char*>(tova_std_memory_alloc(un + pn + 1));
    if (!pair)
        return nullptr;
    std::memcpy(pair, info->fUser, size_t(un));
    pair[un] = ':';
    std::memcpy(pair + un + 1, info->fPass, size_t(pn));
    // With no output buffer the call only measures. The allocation below adds 6 for "Basic " and 1
    // for the nul.
    const int32_t need = tova_format_base64(nullptr, pair, un + pn + 1, tova_base64_alphabet, 0, nullptr);
    char* value = static_cast<char*>(tova_std_memory_alloc(6 + need + 1));
    if (value) {
        std::memcpy(value, "Basic ", 6);
        const int32_t n = tova_format_base64(value + 6, pair, un + pn + 1, tova_base64_alphabet, 0, nullptr);
        value[6 + n] = 0;
    }
    std::memset(pair, 0, size_t(un + pn + 1));
    tova_std_memory_free(pair);
    return value;
}

char* THTTPAuthCache_DigestValue(THTTPAuthCache*, THTTPAuthInfo* info, const char* method, const char* url,
                                 int32_t url_length)
{
    // Zero-initialised, so the seed is defined even if the clock call, whose result is ignored,
    // fails.
    TTimeStamp now{};
    (void)tova_time_current(&now);
    // Eight bytes of time stamp, a colon and the 13 letters of kCnonceMaker: 22 bytes, hashed to
    // give 32 hex digits.
    uint8_t seed[8 + 1 + 13];
    std::memcpy(seed, &now, 8);
    seed[8] = ':';
    std::memcpy(seed + 9, kCnonceMaker, 13);
    TMD5State md;
    MD5_Begin(&md);
    MD5_Update(&md, seed, sizeof seed);
    uint8_t digest[16];
    MD5_End(&md, digest);
    char cnonce[33];
    Hex(digest, 16, cnonce);
    return THTTPAuthCache_DigestValueWithCnonce(info, method, url, url_length, cnonce);
}

// Builds the Digest value for a given client nonce, so the same inputs and count give the same
// text. The info needs its user, password, realm and challenge, so one just loaded cannot be used
// before Store has given it a challenge. The caller owns the result.
char* THTTPAuthCache_DigestValueWithCnonce(THTTPAuthInfo* info, const char* method, const char* url, int32_t url_length,
                                           const char* cnonce)
{
    TOVA_ASSERT(info->fUser && info->fPass && info->fRealm && info->fChallenge);
    if (!info->fUser || !info->fPass || !info->fRealm || !info->fChallenge || info->fNC <= 0)
        return nullptr;
    const char* ch = info->fChallenge;
    char *nonce = nullptr, *algorithm = nullptr, *opaque = nullptr, *qops = nullptr;
    // A nonce announced by the server through UpdateNextNonce takes the place of the one in the
    // challenge.
    const bool read = (info->fNextNonce ? (nonce = CopyN(info->fNextNonce, Len(info->fNextNonce))) != nullptr
                                        : Param(ch, "nonce=", &nonce)) &&
                      Param(ch, "algorithm=", &algorithm) && Param(ch, "opaque=", &opaque) && Param(ch, "qop=", &qops);
    const char* qop = ListHas(qops, "auth") ? "auth" : nullptr;
    // The request's path without its query.
    const char* uri = "";
    int32_t uri_length = 0;
    if (const char* s = static_cast<const char*>(std::memchr(url, ':', size_t(url_length)))) {
        const char* end = url + url_length;
        const char* p = s + 1;
        if (end - p >= 2 && p[0] == '/' && p[1] == '/') {
            p += 2;
            while (p < end && *p != '/' && *p != '?' && *p != '#')
                ++p;
        }
        const char* q = p;
        while (q < end && *q != '?' && *q != '#')
            ++q;
        uri = p;
        uri_length = int32_t(q - p);
    }
    Text v;
    if (read && nonce) {
        const char* alg = algorithm ? algorithm : "MD5";
        uint8_t d[16];
        char ha1[33], ha2[33], response[33], nc[9];
        MD5Join(d, {T(info->fUser), T(info->fRealm), T(info->fPass)});
        // Recognises "MD5-sess" in any letter case: setting bit 32 turns 'M' into 'm'. The length
        // is tested first so that the indexing stays inside the text.
        if (algorithm && Len(algorithm) == 8 && (algorithm[0] | 32) == 'm' && (algorithm[1] | 32) == 'd' &&
            algorithm[2] == '5' && algorithm[3] == '-' && (algorithm[4] | 32) == 's' && (algorithm[5] | 32) == 'e' &&
            (algorithm[6] | 32) == 's' && (algorithm[7] | 32) == 's')
            MD5Join(d, {{d, 16}, T(nonce), T(cnonce)});
        Hex(d, 16, ha1);
        MD5Join(d, {T(method), {uri, uri_length}});
        Hex(d, 16, ha2);
        std::snprintf(nc, sizeof nc, "%.8x", unsigned(info->fNC));
        // With qop the hash also covers the count, the client nonce and the qop word, which is why
        // those three are sent only in that case further down.
        if (qop)
            MD5Join(d, {T(ha1), T(nonce), T(nc), T(cnonce), T(qop), T(ha2)});
        else
            MD5Join(d, {T(ha1), T(nonce), T(ha2)});
        Hex(d, 16, response);
        v.Add("Digest username=\"");
        v.Add(info->fUser);
        v.Add("\", realm=\"");
        v.Add(info->fRealm);
        v.Add("\", nonce=\"");
        v.Add(nonce);
        v.Add("\", uri=\"");
        v.Add(uri, uri_length);
        v.Add("\", response=\"");
        v.Add(response);
        v.Add("\", algorithm=");
        v.Add(alg);
        if (opaque) {
            v.Add(", opaque=\"");
            v.Add(opaque);
            v.Add("\"");
        }
        if (qop) {
            v.Add(", qop=");
            v.Add(qop);
            v.Add(", cnonce=\"");
            v.Add(cnonce);
            v.Add("\", nc=");
            v.Add(nc);
        }
    } else {
        // Without a nonce, or after a failed copy, no value can be made; Take then returns nil.
        v.fFailed = true;
    }
    tova_std_memory_free(nonce);
    tova_std_memory_free(algorithm);
    tova_std_memory_free(opaque);
    tova_std_memory_free(qops);
    char* value = v.Take();
    // Counts only values really produced, so successive ones for the same nonce carry nc 00000001,
    // 00000002 and so on.
    if (value)
        ++info->fNC;
    return value;
}

// With keep set the texts are not freed, only forgotten: meant for a struct that owns none, such
// as one not yet initialised. Without it they are freed first. Either way the count restarts at 1.
void THTTPAuthInfo_Tidy(THTTPAuthInfo* info, tova_bool keep)
{
    if (!keep) {
        WipeFree(info->fUser);
        WipeFree(info->fPass);
        tova_std_memory_free(info->fRealm);
        tova_std_memory_free(info->fChallenge);
        tova_std_memory_free(info->fNextNonce);
    }
    std::memset(info, 0, sizeof *info);
    info->fNC = 1;
}

// Overwrites out without freeing its texts, so out must not own any. Flags, credentials, realm and
// challenge are copied; id, nodes and next nonce are not. On failure out is left empty.
tova_bool THTTPAuthInfo_CopyFrom(THTTPAuthInfo* out, const THTTPAuthInfo* from)
{
    THTTPAuthInfo_Tidy(out, tova_true);
    out->fFlags = from->fFlags;
    if (Replace(&out->fUser, from->fUser) && Replace(&out->fPass, from->fPass) && Replace(&out->fRealm, from->fRealm) &&
        Replace(&out->fChallenge, from->fChallenge))
        return tova_true;
    THTTPAuthInfo_Tidy(out, tova_false);
    return tova_false;
}

// Keeps the credentials but takes away their paths, so no request uses them until Store confirms
// the realm again. They can still be saved.
void THTTPAuthCache_Invalidate(THTTPAuthCache* cache, THTTPAuthInfo* info)
{
    info->fFlags &= ~(kHTTPAuth_Usable | kHTTPAuth_Confirmed);
    FreeNodes(cache, info);
    Changed(cache);
}

// Returns true with nothing changed when params has no nextnonce; false means out of memory, and
// the old nonce is then still in place.
tova_bool THTTPAuthCache_UpdateNextNonce(THTTPAuthCache* cache, THTTPAuthInfo* info, const char* params, int32_t length)
{
    const char* v;
    int32_t n;
    if (!tova_http_auth_read_challenge(params, length, "nextnonce=", &v, &n))
        return tova_true;
    char* nonce = CopyN(v, n);
    if (!nonce)
        return tova_false;
    tova_std_memory_free(info->fNextNonce);
    info->fNextNonce = nonce;
    // The count belongs to one nonce, so a new nonce starts it at 1 again.
    info->fNC = 1;
    Changed(cache);
    return tova_true;
}

// Gives the value for a request, or nil when no stored path covers it. The caller gets an id
// instead of a pointer because the info may be freed before the answer arrives; the id is set only
// when a value was made.
char* THTTPAuthCache_MakeAuthorization(THTTPAuthCache* cache, int32_t target, const char* host, int32_t port,
                                       const char* path, const char* method, const char* url, int32_t url_length,
                                       THTTPAuthInfoId* out_id)
{
    *out_id = kHTTPAuthInfoNone;
    THTTPAuthNode* node;
    THTTPAuthInfo* info = THTTPAuthCache_FindForPath(cache, target, host, port, path, &node);
    if (!info)
        return nullptr;
    char* value = THTTPAuthCache_MakeValue(cache, info, node, method, url, url_length);
    if (value)
        *out_id = info->fId;
    return value;
}

// ---- Saving and loading
// ------------------------------------------------------------------

namespace
{

// Writes into the buffer while it has room; counts always.
struct Writer {
    uint8_t* fBuffer;
    int32_t fSize;
    int32_t fPos = 0;
    void Bytes(const void* p, int32_t n)
    {
        // Bytes that do not fit are skipped while the position still advances, so the same code
        // can measure with a nil buffer and write with a real one.
        if (fBuffer && fPos + n <= fSize && n > 0)
            std::memcpy(fBuffer + fPos, p, size_t(n));
        fPos += n;
    }
    // Integers go out in the machine's own byte order, as ReadInt expects them.
    void Int(int32_t v) { Bytes(&v, 4); }
};

struct Coded {
    uint8_t* fBytes = nullptr;
    int32_t fLength = 0;
    ~Coded()
    {
        if (fBytes)
            std::memset(fBytes, 0, size_t(fLength));
        tova_std_memory_free(fBytes);
    }
};

// Runs the encoder twice: first without output to learn the size, then into a buffer of that size.
// The fEncode procedure must be set when base64 is false.
bool Encode(THTTPAuthCache* cache, const void* key, const char* s, bool base64, Coded* out)
{
    const int32_t n = Len(s);
    const int32_t need =
        base64 ? tova_format_base64(nullptr, s, n, tova_base64_alphabet, 0, nullptr)
               : cache->fEncode(cache->fProcData, key, reinterpret_cast<const uint8_t*>(s), n, nullptr, 0);
    if (need < 0 || !(out->fBytes = static_cast<uint8_t*>(tova_std_memory_alloc(need + 1))))
        return false;
    out->fLength =
        base64 ? tova_format_base64(reinterpret_cast<char*>(out->fBytes), s, n, tova_base64_alphabet, 0, nullptr)
               : cache->fEncode(cache->fProcData, key, reinterpret_cast<const uint8_t*>(s), n, out->fBytes, need);
    return out->fLength >= 0 && out->fLength <= need;
}

// The info's record, or false when it is not saved or cannot be coded.
bool WriteInfo(THTTPAuthCache* cache, const void* key, THTTPAuthInfo* i, Writer* w, bool* failed)
{
    const bool coded = cache->fKeyBlock && cache->fEncode;
    // The usable bit marks the word as the start of a record, since Load takes a word without it
    // as the end of the host's list. An invalidated info is therefore saved as well.
    int32_t flags = (i->fFlags | kHTTPAuth_Usable);
    if (!coded)
        flags &= ~kHTTPAuth_KeepPass;  // a password is only saved protected
    if (!(flags & (kHTTPAuth_KeepUser | kHTTPAuth_KeepPass)))
        return false;
    Coded user, pass;
    // The password passes false for base64 without a test, because its keep flag survives only
    // when an encoder is there. The user name falls back to plain base64.
    if (((flags & kHTTPAuth_KeepUser) && !Encode(cache, key, i->fUser, !coded, &user)) ||
        ((flags & kHTTPAuth_KeepPass) && !Encode(cache, key, i->fPass, false, &pass))) {
        *failed = true;
        return false;
    }
    // The record is the flags, the realm length, one length per kept text, then the realm and the
    // texts, and a zero word at the end. Load reads it in this same order.
    w->Int(flags);
    w->Int(Len(i->fRealm));
    if (flags & kHTTPAuth_KeepUser)
        w->Int(user.fLength);
    if (flags & kHTTPAuth_KeepPass)
        w->Int(pass.fLength);
    w->Bytes(i->fRealm, Len(i->fRealm));
    w->Bytes(user.fBytes, user.fLength);
    w->Bytes(pass.fBytes, pass.fLength);
    w->Int(0);
    return true;
}

// Writes the host's infos, last first, as far as they fit (before `limit`).
void WriteInfos(THTTPAuthCache* cache, const void* key, THTTPAuthInfo* i, Writer* w, int32_t limit, bool* failed)
{
    if (!i || *failed)
        return;
    // Recursing first writes the list from its end. Load puts each info it reads at the front, so
    // the original order comes back.
    WriteInfos(cache, key, i->fNext, w, limit, failed);
    // A writer without a buffer measures the record from the current position. One that would pass
    // the limit is left out whole, and smaller ones after it may still fit.
    Writer probe{nullptr, 0, w->fPos};
    if (!WriteInfo(cache, key, i, &probe, failed) || (w->fBuffer && probe.fPos > limit))
        return;
    WriteInfo(cache, key, i, w, failed);
}

// Writes hosts last first, for the same reason as WriteInfos: the list A, B, C is saved as C, B, A
// and loads as A, B, C. Once a host does not fit, those in front of it are left out too.
bool WriteHosts(THTTPAuthCache* cache, const void* key, THTTPAuthEntry* e, Writer* w, bool* failed)
{
    if (!e)
        return true;
    if (!WriteHosts(cache, key, e->fNext, w, failed) || *failed)
        return false;
    const int32_t hn = Len(e->fHost);
    // The host's header, its end word and the block's end word must fit.
    const int32_t limit = w->fSize - 8;
    // The fixed part is 12 bytes for name length, port and target. In a 48-byte block the limit is
    // 40: at position 12 a 20-letter host would end at 44 and is left out, as no room would remain
    // for the two end words.
    if (w->fBuffer && w->fPos + 12 + hn > limit)
        return false;
    w->Int(hn);
    w->Bytes(e->fHost, hn);
    w->Int(e->fPort);
    w->Int(e->fTarget);
    WriteInfos(cache, key, e->fInfos, w, limit, failed);
    w->Int(0);
    return true;
}

int32_t ReadInt(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The decoded text as a new nul-terminated copy.
char* Decode(THTTPAuthCache* cache, const void* key, const uint8_t* p, int32_t n, bool base64)
{
    // Without a decoder the text comes back empty instead of failing, so the rest of the record
    // can still be read.
    if (!base64 && !cache->fDecode)
        return CopyN("", 0);
    // Decoded base64 is never longer than its input, so n is room enough; a decoder procedure is
    // asked for its size.
    const int32_t need = base64 ? n : cache->fDecode(cache->fProcData, key, p, n, nullptr, 0);
    if (need < 0)
        return nullptr;
    char* out = static_cast<char*>(tova_std_memory_alloc(need + 1));
    if (!out)
        return nullptr;
    int32_t got;
    if (base64) {
        uint8_t table[256];
        tova_base64_make_table(tova_base64_alphabet, table);
        got = tova_base64_decode(reinterpret_cast<const char*>(p), n, out, need, nullptr, table);
    } else {
        got = cache->fDecode(cache->fProcData, key, p, n, reinterpret_cast<uint8_t*>(out), need);
    }
    if (got < 0 || got > need) {
        tova_std_memory_free(out);
        return nullptr;
    }
    out[got] = 0;
    return out;
}

}  // namespace

// Returns the block's length, or 0 when nothing can be saved. With a nil buffer it only counts, so
// a caller can size the buffer first; with a small buffer it writes as much as fits. An empty
// cache without a key block takes 16 bytes: 8 of magic, a zero length and a zero end word.
int32_t THTTPAuthCache_Save(THTTPAuthCache* cache, uint8_t* buffer, int32_t size, const void* key)
{
    if (cache->fInMemoryOnly)
        return 0;
    const bool coded = cache->fKeyBlock && cache->fEncode;
    const int32_t c = coded ? cache->fKeyBlock(cache->fProcData, key, nullptr, 0) : 0;
    if (c < 0)
        return 0;
    Writer w{buffer, buffer ? size : 0};
    if (buffer && size < 8 + 4 + c + 4)
        return 0;
    w.Bytes(kMagic, 8);
    w.Int(c);
    if (c > 0) {
        // The key block goes in ahead of the hosts so that Load can compare it before it decodes
        // anything.
        if (buffer && cache->fKeyBlock(cache->fProcData, key, buffer + w.fPos, c) != c)
            return 0;
        w.fPos += c;
    }
    bool failed = false;
    WriteHosts(cache, key, cache->fRoot, &w, &failed);
    if (failed)
        return 0;
    // Ends the host list. WriteHosts leaves room for this word even when it stops early.
    w.Int(0);
    return w.fPos;
}

// Replaces the cache's contents with a saved block. Returns 0, or -1 for a malformed block, -8
// when the key block does not match, and -6 when memory runs out or a text cannot be decoded.
int32_t THTTPAuthCache_Load(THTTPAuthCache* cache, const uint8_t* block, int32_t length, const void* key)
{
    if (cache->fInMemoryOnly || !block || length < 12 || std::memcmp(block, kMagic, 8) != 0)
        return -1;
    // A block that is too short or lacks the magic is refused before this point and leaves the
    // cache as it was; every later failure leaves it empty.
    THTTPAuthCache_Clear(cache);
    int32_t pos = 8;
    const int32_t c = ReadInt(block + pos);
    pos += 4;
    if (c < 0 || c > length - pos)
        return -1;
    if (c > 0) {
        if (!cache->fKeyBlock)
            return -8;
        const int32_t want = cache->fKeyBlock(cache->fProcData, key, nullptr, 0);
        // The key block is made afresh and must equal the stored one in length and bytes, so a
        // block saved under another key is refused here instead of being decoded into nonsense.
        if (want != c)
            return -8;
        uint8_t* made = static_cast<uint8_t*>(tova_std_memory_alloc(c));
        if (!made)
            return -6;
        const bool same =
            cache->fKeyBlock(cache->fProcData, key, made, c) == c && std::memcmp(made, block + pos, size_t(c)) == 0;
        tova_std_memory_free(made);
        if (!same)
            return -8;
    }
    pos += c;
    // Compares with what is left instead of adding to pos, so a huge length in the block cannot
    // overflow the sum.
    auto has = [&](int32_t n) { return n >= 0 && n <= length - pos; };
    int32_t result = 0;
    while (result == 0) {
        if (!has(4)) {
            result = -1;
            break;
        }
        const int32_t hn = ReadInt(block + pos);
        pos += 4;
        if (hn == 0)
            break;
        // Testing hn alone first bounds it by the bytes left; at least 16 have been read by now,
        // so hn + 8 cannot overflow.
        if (hn < 0 || !has(hn) || !has(hn + 8)) {
            result = -1;
            break;
        }
        const char* host = reinterpret_cast<const char*>(block + pos);
        const int32_t port = ReadInt(block + pos + hn), target = ReadInt(block + pos + hn + 4);
        if (port < 0 || port > 65535) {
            result = -1;
            break;
        }
        char* h = CopyN(host, hn);
        // The entry limit holds here too. The hosts used longest ago come first in the block, so
        // they are the ones dropped.
        THTTPAuthEntry* e = h ? MakeEntry(cache, target, h, port) : nullptr;
        tova_std_memory_free(h);
        if (!e) {
            result = -6;
            break;
        }
        pos += hn + 8;
        while (result == 0) {
            if (!has(4)) {
                result = -1;
                break;
            }
            const int32_t flags = ReadInt(block + pos);
            pos += 4;
            // The zero word that ends a host's infos lacks the usable bit, which ends this loop.
            if (!(flags & kHTTPAuth_Usable))
                break;
            const bool ku = flags & kHTTPAuth_KeepUser, kp = flags & kHTTPAuth_KeepPass;
            const int32_t words = 1 + ku + kp;
            if (!has(4 * words)) {
                result = -1;
                break;
            }
            const int32_t rn = ReadInt(block + pos);
            const int32_t un = ku ? ReadInt(block + pos + 4) : 0;
            // ku and kp count as 0 or 1. With both texts the password length is at offset 8;
            // without a user name it moves up to 4.
            const int32_t pn = kp ? ReadInt(block + pos + 4 + 4 * ku) : 0;
            pos += 4 * words;
            if (rn < 0 || un < 0 || pn < 0 || !has(rn) || !has(rn + un) || !has(rn + un + pn) ||
                !has(rn + un + pn + 4)) {
                result = -1;
                break;
            }
            const uint8_t* r = block + pos;
            // A text that was not saved becomes an empty string, not nil, because MakeInfo needs
            // both and nil is what marks a failure here. A block with no key block bytes holds
            // base64.
            char* user = ku ? Decode(cache, key, r + rn, un, c == 0) : CopyN("", 0);
            char* pass = kp ? Decode(cache, key, r + rn + un, pn, c == 0) : CopyN("", 0);
            THTTPAuthInfo* info = user && pass ? MakeInfo(cache, e, user, Len(user), pass, Len(pass),
                                                          reinterpret_cast<const char*>(r), rn)
                                               : nullptr;
            WipeFree(user);
            WipeFree(pass);
            if (!info) {
                result = -6;
                break;
            }
            // The usable bit is left off on purpose: the info has neither challenge nor paths yet,
            // and Store sets the bit once it does.
            info->fFlags = flags & (kHTTPAuth_KeepUser | kHTTPAuth_KeepPass | kHTTPAuth_Confirmed);
            pos += rn + un + pn;
            if (ReadInt(block + pos) != 0)
                result = -1;
            pos += 4;
        }
    }
    // A block read in part is not kept: what was read of it may be what made the
    // rest unreadable.
    if (result != 0)
        THTTPAuthCache_Clear(cache);
    // Reported after a failed read as well, because the earlier contents are gone by then.
    Changed(cache);
    return result;
}

}  // namespace tova2::http
