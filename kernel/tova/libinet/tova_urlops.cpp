// Operations on finished URL strings and mailto: fields.
#include "tova/libinet/tova_urlops.h"

#include "tova/libinet/tova_url_scan.h"
#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/i18n/tova_i18n_mbtext.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

using urlscan::IsControlKind;
using urlscan::IsNonASCIIKind;
using urlscan::kHex;

// Compares, hashes, cuts and rebuilds URLs, escapes and unescapes their text, and reads mailto:
// links into fields. The cutting operations hold the URL's text through TURLStringText, parse it
// into ranges that point into that text, and join chosen ranges with URLString_Concat, so the text
// must outlive the ranges. A range keeps the delimiter of a scheme, query or fragment ("http:",
// "?a=1", "#f"), but not the "@" after a user or the ":" before a port. Comparing and hashing walk
// the same mask bits. A TMailToInfo is initialised before its first use and finalised after its
// last.
inline const char* End(const TURLRange& r) { return r.fText + r.fLength; }

// Both pointers must lie in the same text, with "to" not before "from"; the length is their plain
// difference.
inline TURLRange Between(const char* from, const char* to) { return TURLRange{from, int32_t(to - from)}; }

tova_bool Same(const TURLRange& a, const TURLRange& b)
{
    return tova_ss_streq_ss(a.fText, a.fLength, b.fText, b.fLength);
}

// The host a side stands for: its default host when the host is empty, the
// user is empty and the port is the default one.
TURLRange EffectiveHost(const TURLStringParts* p, const char* default_host, int32_t default_port)
{
    const TURLRange host = p->fPart[TOVA_URLPART_HOST];
    if (host.fLength == 0 && default_host && p->fPart[TOVA_URLPART_USER].fLength == 0 &&
        URLString_PortValue(p, default_port, nullptr) == default_port)
        return TURLRange{default_host, tova_strlen(default_host)};
    return host;
}

// Used where no registry is at hand; the other comparisons get the same two defaults from
// URLSchemeInfo_ParseURL, which also knows registered schemes.
void BuiltInDefaults(const TURLStringParts* p, const char** out_host, int32_t* out_port)
{
    const TURLRange scheme = p->fPart[TOVA_URLPART_SCHEME];
    URLScheme_BuiltInDefaults(URLScheme_FindBuiltIn(scheme.fText, scheme.fLength), out_host, out_port);
}

// The parts of a URL by the schemes it may be of.
TURLStringParts PartsOf(const URLSchemeInfo* registry, const TURLStringText& t)
{
    TURLStringParts p;
    URLSchemeInfo_ParseURL(registry, t.Text(), t.Length(), &p, nullptr, nullptr, nullptr, nullptr);
    return p;
}

// A URL without the part it was to lose is itself, with one more reference.
int32_t CopyOf(TURLString url, TURLString* out_url)
{
    *out_url = FixedString_NewFS(url);
    return TOVA_E_OK;
}

}  // namespace

// Joins the ranges in order into a new URL that the caller owns, or gives nil when a string cannot
// be made or grown.
TURLString URLString_Concat(const TURLRange* ranges, int32_t count)
{
    TString s = String_NewSS(nullptr, 0);
    if (!s)
        return tova_handle_nil;
    TStringCookie cookie;
    TStringCookie_Open(s, &cookie);
    tova_bool ok = tova_true;
    for (int32_t i = 0; i < count && ok; ++i) {
        // Empty ranges are skipped, so callers can keep a fixed array and leave {"", 0} in the
        // places they do not need.
        if (ranges[i].fLength > 0)
            ok = TStringCookie_AppendSS(s, &cookie, ranges[i].fText, ranges[i].fLength);
    }
    TStringCookie_Close(s, &cookie);
    TURLString url = ok ? FixedString_NewTS(s) : tova_handle_nil;
    // The working string is freed on success and on failure alike; only the fixed string made from
    // it leaves the function.
    tova_std_vhandle_free(s);
    return url;
}

// Looks at the raw start of the text, without trimming or parsing it.
tova_bool TURLString_HasPrefix(TURLString url, const char* text, int32_t length)
{
    TURLStringText t(url);
    return tova_ss_iprefix_ss(t.Text(), t.Length(), text, length);
}

tova_bool TURLString_IsHTTP(TURLString url) { return TURLString_HasPrefix(url, "http:", 5); }
tova_bool TURLString_IsHTTPS(TURLString url) { return TURLString_HasPrefix(url, "https:", 6); }

// Gives 1 when the parts chosen by the mask are all equal and 0 at the first difference. The
// defaults belong to each side's own scheme, so the caller must look them up per URL.
int32_t URLString_CompareParts(const TURLStringParts* a, const TURLStringParts* b, const char* host_a,
                               const char* host_b, int32_t port_a, int32_t port_b, uint32_t mask)
{
    // An empty mask never matches, not even a URL with itself.
    if (mask == 0)
        return 0;
    const TURLRange* pa = a->fPart;
    const TURLRange* pb = b->fPart;
    // Seven bits, 0x01 to 0x40, stand for seven parts; higher bits of the mask are not looked at.
    for (uint32_t bit = 0x01; bit <= 0x40; bit <<= 1) {
        if (!(mask & bit))
            continue;
        tova_bool equal = tova_true;
        switch (bit) {
        case TOVA_URLCMP_SCHEME:
            equal = tova_ss_istreq_ss(pa[0].fText, pa[0].fLength, pb[0].fText, pb[0].fLength);
            break;
        case TOVA_URLCMP_USER:
            equal = Same(pa[TOVA_URLPART_USER], pb[TOVA_URLPART_USER]);
            break;
        case TOVA_URLCMP_HOST: {
            const TURLRange ha = EffectiveHost(a, host_a, port_a);
            const TURLRange hb = EffectiveHost(b, host_b, port_b);
            equal = tova_ss_istreq_ss(ha.fText, ha.fLength, hb.fText, hb.fLength);
            break;
        }
        case TOVA_URLCMP_PORT:
            // Ports compare as numbers with the default filled in: if both defaults are 80, a URL
            // without a port equals one that spells out 80.
            equal = URLString_PortValue(a, port_a, nullptr) == URLString_PortValue(b, port_b, nullptr);
            break;
        case TOVA_URLCMP_PATH:
            equal = Same(pa[TOVA_URLPART_PATH], pb[TOVA_URLPART_PATH]);
            break;
        case TOVA_URLCMP_QUERY:
            equal = Same(pa[TOVA_URLPART_QUERY], pb[TOVA_URLPART_QUERY]);
            break;
        default:
            equal = Same(pa[TOVA_URLPART_FRAGMENT], pb[TOVA_URLPART_FRAGMENT]);
            break;
        }
        if (!equal)
            return 0;
    }
    return 1;
}

// Parses without a registry, so only the built-in schemes bring default hosts and ports here;
// TURLString_CompareWithSchemesSS is the form that honours registered ones.
int32_t TURLString_CompareSS(TURLString url, const char* text, int32_t length, uint32_t mask)
{
    TURLStringText t(url);
    TURLStringParts a, b;
    URLString_Parse(t.Text(), t.Length(), &a);
    URLString_Parse(text, length, &b);
    const char* host_a;
    const char* host_b;
    int32_t port_a, port_b;
    BuiltInDefaults(&a, &host_a, &port_a);
    BuiltInDefaults(&b, &host_b, &port_b);
    return URLString_CompareParts(&a, &b, host_a, host_b, port_a, port_b, mask);
}

int32_t TURLString_CompareUS(TURLString a, TURLString b, uint32_t mask)
{
    // Holds the text of b for the whole call, as the callee's second set of ranges points into it.
    TURLStringText t(b);
    return TURLString_CompareSS(a, t.Text(), t.Length(), mask);
}

// Both sides are parsed by the same registry, which also supplies each side's default host and
// port.
int32_t TURLString_CompareWithSchemesSS(const URLSchemeInfo* registry, TURLString url, const char* text,
                                        int32_t length, uint32_t mask)
{
    TURLStringText t(url);
    TURLStringParts a, b;
    const char* host_a;
    const char* host_b;
    int32_t port_a, port_b;
    URLSchemeInfo_ParseURL(registry, t.Text(), t.Length(), &a, nullptr, nullptr, &host_a, &port_a);
    URLSchemeInfo_ParseURL(registry, text, length, &b, nullptr, nullptr, &host_b, &port_b);
    return URLString_CompareParts(&a, &b, host_a, host_b, port_a, port_b, mask);
}

int32_t TURLString_CompareUU(const URLSchemeInfo* registry, TURLString a, TURLString b, uint32_t mask)
{
    TURLStringText t(b);
    return TURLString_CompareWithSchemesSS(registry, a, t.Text(), t.Length(), mask);
}

// For the same registry and a mask that is not 0, URLs that TURLString_CompareUU finds equal hash
// alike. A part added to one function, or folded differently there, must change in the other too,
// or equal URLs land under different hashes.
uint32_t TURLString_HashUU(const URLSchemeInfo* registry, TURLString url, uint32_t mask)
{
    TURLStringText t(url);
    TURLStringParts p;
    const char* default_host;
    int32_t default_port;
    URLSchemeInfo_ParseURL(registry, t.Text(), t.Length(), &p, nullptr, nullptr, &default_host, &default_port);
    const TURLRange* parts = p.fPart;
    uint32_t h = 0;
    // Multiplying after each xor makes the order of the parts count. With only the port in the
    // mask and a port of 80, h becomes (0 ^ 80) * 0x01000193 = 0x50007DF0.
    auto mix = [&h](uint32_t value) { h = (h ^ value) * 0x01000193u; };
    // The same parts in the same way as URLString_CompareParts: the case of
    // the scheme and the host does not count, the port counts by its value.
    for (uint32_t bit = 0x01; bit <= 0x40; bit <<= 1) {
        if (!(mask & bit))
            continue;
        switch (bit) {
        case TOVA_URLCMP_SCHEME:
            mix(uint32_t(tova_ss_ihash(parts[0].fText, parts[0].fLength)));
            break;
        case TOVA_URLCMP_USER:
            mix(uint32_t(tova_ss_hash(parts[TOVA_URLPART_USER].fText, parts[TOVA_URLPART_USER].fLength)));
            break;
        case TOVA_URLCMP_HOST: {
            const TURLRange host = EffectiveHost(&p, default_host, default_port);
            mix(uint32_t(tova_ss_ihash(host.fText, host.fLength)));
            break;
        }
        case TOVA_URLCMP_PORT:
            mix(uint32_t(URLString_PortValue(&p, default_port, nullptr)));
            break;
        case TOVA_URLCMP_PATH:
            mix(uint32_t(tova_ss_hash(parts[TOVA_URLPART_PATH].fText, parts[TOVA_URLPART_PATH].fLength)));
            break;
        case TOVA_URLCMP_QUERY:
            mix(uint32_t(tova_ss_hash(parts[TOVA_URLPART_QUERY].fText, parts[TOVA_URLPART_QUERY].fLength)));
            break;
        default:
            mix(uint32_t(tova_ss_hash(parts[TOVA_URLPART_FRAGMENT].fText, parts[TOVA_URLPART_FRAGMENT].fLength)));
            break;
        }
    }
    return h;
}

int32_t TURLString_StripQuery(TURLString url, const URLSchemeInfo* registry, TURLString* out_url)
{
    *out_url = tova_handle_nil;
    TURLStringText t(url);
    const TURLStringParts p = PartsOf(registry, t);
    if (p.fPart[TOVA_URLPART_QUERY].fLength == 0)
        return CopyOf(url, out_url);
    // The first range ends with the path, where the query would begin, and the fragment brings its
    // own "#".
    const TURLRange ranges[2] = {Between(t.Text(), End(p.fPart[TOVA_URLPART_PATH])), p.fPart[TOVA_URLPART_FRAGMENT]};
    *out_url = URLString_Concat(ranges, 2);
    return *out_url ? TOVA_E_OK : TOVA_E_NOMEM;
}

// The string keeps the leading "#". Without a fragment the output stays nil and the result is
// TOVA_E_NOTFOUND, which callers can tell from running out of memory.
int32_t TURLString_GetFragment(TURLString url, const URLSchemeInfo* registry, TString* out_string)
{
    *out_string = tova_vhandle_nil;
    TURLStringText t(url);
    const TURLStringParts p = PartsOf(registry, t);
    const TURLRange f = p.fPart[TOVA_URLPART_FRAGMENT];
    if (f.fLength == 0)
        return TOVA_E_NOTFOUND;
    *out_string = String_NewSS(f.fText, f.fLength);
    return *out_string ? TOVA_E_OK : TOVA_E_NOMEM;
}

int32_t TURLString_StripFragment(TURLString url, const URLSchemeInfo* registry, TURLString* out_url)
{
    *out_url = tova_handle_nil;
    TURLStringText t(url);
    const TURLStringParts p = PartsOf(registry, t);
    if (p.fPart[TOVA_URLPART_FRAGMENT].fLength == 0)
        return CopyOf(url, out_url);
    // The fragment is the last part and its range starts at the "#", so cutting there removes both
    // and one range is enough.
    const TURLRange range = Between(t.Text(), p.fPart[TOVA_URLPART_FRAGMENT].fText);
    *out_url = URLString_Concat(&range, 1);
    return *out_url ? TOVA_E_OK : TOVA_E_NOMEM;
}

// Gives the scheme, host and port without user, path, query or fragment. A URL with neither a
// scheme nor a host is refused with TOVA_E_INVAL.
int32_t TURLString_GetSchemeHost(TURLString url, const URLSchemeInfo* registry, TURLString* out_url)
{
    *out_url = tova_handle_nil;
    TURLStringText t(url);
    const TURLStringParts p = PartsOf(registry, t);
    const TURLRange* r = p.fPart;
    if (r[TOVA_URLPART_SCHEME].fLength == 0 && r[TOVA_URLPART_HOST].fLength == 0)
        return TOVA_E_INVAL;
    // Without a user the wanted parts stand side by side, so one range up to the rest of the URL
    // covers them with their delimiters.
    if (r[TOVA_URLPART_USER].fLength == 0) {
        const TURLRange range = Between(r[TOVA_URLPART_SCHEME].fText, r[TOVA_URLPART_REST].fText);
        *out_url = URLString_Concat(&range, 1);
    } else {
        const bool port = r[TOVA_URLPART_PORT].fLength > 0;
        const TURLRange ranges[5] = {r[TOVA_URLPART_SCHEME], {"//", 2}, r[TOVA_URLPART_HOST],
                                     {":", port ? 1 : 0}, r[TOVA_URLPART_PORT]};
        *out_url = URLString_Concat(ranges, 5);
    }
    return *out_url ? TOVA_E_OK : TOVA_E_NOMEM;
}

int32_t TURLString_StripUserInfo(TURLString url, TURLString* out_url)
{
    *out_url = tova_handle_nil;
    TURLStringText t(url);
    const char* text = t.Text();
    int32_t length = t.Length();
    // The last range runs to text + length, so trailing blanks must be gone before that end is
    // used.
    tova_ss_trim(&text, &length);
    TURLStringParts p;
    URLString_Parse(text, length, &p);
    const TURLRange* r = p.fPart;
    const TURLRange authority = r[TOVA_URLPART_AUTHORITY];
    // An empty authority leaves the two middle ranges empty, so no "//" appears in a URL such as
    // "mailto:a@b".
    TURLRange ranges[4] = {r[TOVA_URLPART_SCHEME], {"", 0}, {"", 0}, Between(End(authority), text + length)};
    if (authority.fLength > 0) {
        ranges[1] = TURLRange{"//", 2};
        ranges[2] = Between(r[TOVA_URLPART_HOST].fText, End(authority));
    }
    *out_url = URLString_Concat(ranges, 4);
    return *out_url ? TOVA_E_OK : TOVA_E_NOMEM;
}

// Replaces or extends the query without asking whether the scheme has one; only "javascript:" is
// left alone, since a "?" there would become part of the script.
TURLString URLString_MakeURLWithQueryOlder(TURLString url, const char* text, int32_t length, tova_bool append)
{
    TURLStringText t(url);
    TURLStringParts p;
    URLString_Parse(t.Text(), t.Length(), &p);
    const TURLRange* r = p.fPart;
    const TURLRange& scheme = r[TOVA_URLPART_SCHEME];
    if (scheme.fLength == 11 && tova_memcmp(scheme.fText, "javascript:", 11) == 0) {
        // The caller releases the result in every case, so handing back the same URL needs one
        // more reference.
        TFixedString_AddRefCount(url, 1);
        return url;
    }
    const char* start = t.Text();
    int32_t n = t.Length();
    tova_ss_trim(&start, &n);
    TURLRange ranges[5] = {Between(start, End(r[TOVA_URLPART_PATH])), {"?", 1}, {"", 0}, {text, length},
                           r[TOVA_URLPART_FRAGMENT]};
    // Appending keeps the old query with its "?" and adds "&": "?a=1" and "b=2" give "?a=1&b=2".
    // Otherwise the old query appears in no range and so drops out.
    if (append && r[TOVA_URLPART_QUERY].fLength > 0) {
        ranges[1] = r[TOVA_URLPART_QUERY];
        ranges[2] = TURLRange{"&", 1};
    }
    return URLString_Concat(ranges, 5);
}

// A port written in the URL wins over the scheme, and only http and https have a default here.
// Port and error codes share the return value.
int32_t URLString_EffectivePortOlder(const TURLStringParts* parts)
{
    const TURLRange& port = parts->fPart[TOVA_URLPART_PORT];
    if (port.fLength > 0) {
        int32_t value = 0;
        for (int32_t i = 0; i < port.fLength; ++i) {
            const char c = port.fText[i];
            // Tested before the multiplication, so value * 10 + 9 cannot overflow: the largest
            // value let through is 214748363, which gives at most 2147483639.
            if (c < '0' || c > '9' || value > (INT32_MAX - 9) / 10)
                return TOVA_E_INVAL;
            value = value * 10 + (c - '0');
        }
        return value;
    }
    const TURLRange& scheme = parts->fPart[TOVA_URLPART_SCHEME];
    if (tova_ss_istreq_ss(scheme.fText, scheme.fLength, "http:", 5))
        return 80;
    if (tova_ss_istreq_ss(scheme.fText, scheme.fLength, "https:", 6))
        return 443;
    return TOVA_E_NOTFOUND;
}

TURLString URLString_MakeURLWithQueryX(const URLSchemeInfo* registry, TURLString url, const char* text,
                                       int32_t length, tova_bool append)
{
    // The flag in the registry picks the older behaviour for every scheme; a nil registry always
    // takes the path below.
    if (registry && (registry->fFlags & TOVA_URLSCHEMEINFO_FLAG_OLDER))
        return URLString_MakeURLWithQueryOlder(url, text, length, append);
    TURLStringText t(url);
    TURLStringParts p;
    // Without a registry nothing overwrites this value, so any URL is then taken to allow a query.
    uint32_t properties = TOVA_URLPROP_QUERY;
    if (registry)
        URLSchemeInfo_ParseURL(registry, t.Text(), t.Length(), &p, nullptr, &properties, nullptr, nullptr);
    else
        URLString_Parse(t.Text(), t.Length(), &p);
    const TURLRange* r = p.fPart;
    const char* start = t.Text();
    int32_t n = t.Length();
    tova_ss_trim(&start, &n);
    TURLRange ranges[5] = {Between(start, End(r[TOVA_URLPART_PATH])), {"", 0}, {"", 0}, {"", 0},
                           r[TOVA_URLPART_FRAGMENT]};
    // For a scheme without queries the three middle ranges stay empty: the given text is ignored,
    // and a query already found by the parse is dropped as well.
    if (properties & TOVA_URLPROP_QUERY) {
        if (append && r[TOVA_URLPART_QUERY].fLength > 0) {
            ranges[1] = r[TOVA_URLPART_QUERY];
            ranges[2] = TURLRange{"&", 1};
        } else {
            ranges[1] = TURLRange{"?", 1};
        }
        ranges[3] = TURLRange{text, length};
    }
    return URLString_Concat(ranges, 5);
}

TURLString URLString_MakeURLWithQuery(TURLString url, TString query)
{
    TovaLocked<char, TString> q(query);
    return URLString_MakeURLWithQueryX(nullptr, url, q.get(), query ? TString_Length(query) : 0, tova_false);
}

TURLString URLString_MakeURLWithQuerySS(const URLSchemeInfo* registry, TURLString url, const char* text,
                                        int32_t length)
{
    return URLString_MakeURLWithQueryX(registry, url, text, length, tova_false);
}

namespace {

// The target charset comes before the source charset; both are plain integers, so swapping them
// compiles. Equal charsets copy the bytes unchanged.
tova_bool AppendConvertedTS(TString target, TStringCookie* cookie, TString source, int32_t to, int32_t from)
{
    const int32_t n = TString_Length(source);
    if (n == 0)
        return tova_true;
    TovaLocked<char, TString> text(source);
    if (to == from)
        return TStringCookie_AppendSS(target, cookie, text.get(), n);
    return TStringCookie_AppendConvertedSS(target, cookie, text.get(), n, to, from, nullptr);
}

}  // namespace

// Writes the URL's parts in the URL's charset, optionally swaps in a fragment from the caller, and
// converts it all to the target charset. The output is set only on success and then belongs to the
// caller.
int32_t TURLString_MakeDisplayStringX(const URLSchemeInfo* registry, TURLString url, int32_t url_charset,
                                      const char* fragment, int32_t fragment_length, int32_t fragment_charset,
                                      int32_t target_charset, tova_bool idn, TString* out_string)
{
    *out_string = tova_vhandle_nil;
    TString main_text = tova_vhandle_nil;
    TString frag_text = tova_vhandle_nil;
    {
        TURLStringText t(url);
        TURLStringParts p;
        uint32_t properties = 0;
        URLSchemeInfo_ParseURL(registry, t.Text(), t.Length(), &p, nullptr, &properties, nullptr, nullptr);
        // A length of -1 or a null pointer means no fragment of the caller's own, but length 0 is
        // a real, empty one. It is ignored for schemes that have no fragment.
        const bool own_fragment = fragment && fragment_length >= 0 && (properties & TOVA_URLPROP_FRAGMENT);
        uint32_t flags[7] = {0x800, 0x4000, idn ? 0x2800u : 0x800u, 0, 0, 0, own_fragment ? 0x4000u : 0x190u};
        main_text = URLString_WriteParts(registry, &p, url_charset, flags);
        if (main_text && own_fragment) {
            TURLStringParts f;
            // Parsing an empty text sets every part to an empty range, so that only the fragment
            // filled in next has any content.
            URLString_Parse("", 0, &f);
            f.fPart[TOVA_URLPART_FRAGMENT] = TURLRange{fragment, fragment_length};
            const uint32_t only[7] = {0x4000, 0x4000, 0x4000, 0x4000, 0x4000, 0x4000, 0x190};
            frag_text = URLString_WriteParts(registry, &f, fragment_charset, only);
        }
        // The fragment is written only after the main text succeeded, so the main text is the one
        // string that may need freeing here.
        if (!main_text || (own_fragment && !frag_text)) {
            if (main_text)
                tova_std_vhandle_free(main_text);
            return TOVA_E_NOMEM;
        }
    }
    TString out = String_NewSS(nullptr, 0);
    tova_bool ok = out ? tova_true : tova_false;
    if (ok) {
        TStringCookie cookie;
        TStringCookie_Open(out, &cookie);
        // The two strings may be in different charsets, so each is converted on its own while
        // being appended; joining them first would leave no single source charset.
        ok = AppendConvertedTS(out, &cookie, main_text, target_charset, url_charset);
        // Adds the "#" only if the caller's fragment lacks it: "top" and "#top" both show as
        // "#top", and an empty fragment shows as a bare "#".
        if (ok && frag_text && (fragment_length == 0 || fragment[0] != '#'))
            ok = TStringCookie_AppendChar(out, &cookie, '#');
        if (ok && frag_text)
            ok = AppendConvertedTS(out, &cookie, frag_text, target_charset, fragment_charset);
        TStringCookie_Close(out, &cookie);
    }
    tova_std_vhandle_free(main_text);
    if (frag_text)
        tova_std_vhandle_free(frag_text);
    if (!ok) {
        if (out)
            tova_std_vhandle_free(out);
        return TOVA_E_NOMEM;
    }
    *out_string = out;
    return TOVA_E_OK;
}

// The length of -1 switches the separate fragment off, so the URL's own fragment is written with
// the rest.
int32_t TURLString_MakeDisplayString(const URLSchemeInfo* registry, TURLString url, int32_t url_charset,
                                     int32_t target_charset, tova_bool idn, TString* out_string)
{
    return TURLString_MakeDisplayStringX(registry, url, url_charset, nullptr, -1, url_charset, target_charset, idn,
                                         out_string);
}

namespace {

// The state that EscapePart and EscapeChar share: one buffer and count run through all parts,
// while the two switches are set anew for each part. Put checks no bound; the room comes from the
// size query of tova_url_format_escape_ss.
struct TEscapeOut {
    char* fBuffer;
    int32_t fCount;
    bool fEscape;
    bool fTurnBackslash;
    void Put(uint8_t c)
    {
        fBuffer[fCount++] = char(c);
    }
};

// Receives one whole character of the scan at a time. Returning 0 for a control character drops it
// without stopping the scan.
int32_t EscapeChar(const TCharSetChar* ch, void* user)
{
    TEscapeOut* out = static_cast<TEscapeOut*>(user);
    const int32_t bytes = ch->fBytes < 8 ? ch->fBytes : 8;
    if (IsControlKind(ch->fKind))
        return 0;
    // Spaces are escaped in every part, whatever the two switches say.
    if (bytes == 1 && ch->fData[0] == ' ') {
        out->Put('%');
        out->Put('2');
        out->Put('0');
    } else if (bytes == 1 && ch->fData[0] == '\\' && out->fTurnBackslash) {
        out->Put('/');
    } else if (IsNonASCIIKind(ch->fKind) && out->fEscape) {
        for (int32_t i = 0; i < bytes; ++i) {
            const uint8_t b = ch->fData[i];
            // Letters, digits and marks stay readable even inside a multibyte character: 0x83 0x41
            // in Shift_JIS becomes "%83A".
            if (tova_ctype_table[b] & (TOVA_CTYPE_UPPER | TOVA_CTYPE_LOWER | TOVA_CTYPE_DIGIT | TOVA_CTYPE_URI_MARK)) {
                out->Put(b);
            } else {
                out->Put('%');
                out->Put(uint8_t(kHex[b >> 4]));
                out->Put(uint8_t(kHex[b & 15]));
            }
        }
    } else {
        for (int32_t i = 0; i < bytes; ++i)
            out->Put(ch->fData[i]);
    }
    return 0;
}

void EscapePart(TEscapeOut* out, const TURLRange& part, int32_t charset, bool escape, bool turn)
{
    if (part.fLength <= 0)
        return;
    out->fEscape = escape;
    out->fTurnBackslash = turn;
    TCharSetScan scan;
    // The charset decides where characters begin and end, so a wrong one would split multibyte
    // text at the wrong bytes.
    TCharSetScan_Initialize(&scan, part.fText, part.fLength, charset);
    CharSet_ForEachChar(&scan, EscapeChar, out, tova_false);
}

}  // namespace

// Writes the parts back in order, with the delimiters that their ranges lack. It returns the
// number of bytes written and adds no terminating zero.
int32_t tova_url_format_escape_ss(char* buffer, const char* text, int32_t length, int32_t charset)
{
    // A null buffer asks for the size: one byte grows to three at most, as a space does in "%20".
    if (!buffer)
        return length * 3;
    TURLStringParts p;
    URLString_Parse(text, length, &p);
    const TURLRange* r = p.fPart;
    TEscapeOut out{buffer, 0, false, false};
    EscapePart(&out, r[TOVA_URLPART_SCHEME], charset, false, false);
    if (r[TOVA_URLPART_AUTHORITY].fLength > 0) {
        out.Put('/');
        out.Put('/');
        if (r[TOVA_URLPART_USER].fLength > 0) {
            EscapePart(&out, r[TOVA_URLPART_USER], charset, false, false);
            out.Put('@');
        }
        // Backslashes become slashes in the host and the path only; in a query or fragment they
        // are data and stay.
        EscapePart(&out, r[TOVA_URLPART_HOST], charset, true, true);
        if (r[TOVA_URLPART_PORT].fLength > 0) {
            out.Put(':');
            EscapePart(&out, r[TOVA_URLPART_PORT], charset, false, false);
        }
    }
    EscapePart(&out, r[TOVA_URLPART_PATH], charset, true, true);
    EscapePart(&out, r[TOVA_URLPART_QUERY], charset, true, false);
    EscapePart(&out, r[TOVA_URLPART_FRAGMENT], charset, true, false);
    return out.fCount;
}

// The output is never longer than the input, so length bytes are enough. The write position never
// passes the read position.
int32_t tova_url_format_unescape_ss(char* buffer, const char* text, int32_t length)
{
    if (!buffer)
        return length;
    int32_t o = 0;
    for (int32_t i = 0; i < length; ++i) {
        // Both digits must lie inside the text. "%2F" gives 2 * 16 + 15 = 47, a slash, while "%4G"
        // or a "%4" at the very end is copied as it stands.
        if (text[i] == '%' && i + 2 < length) {
            const int32_t a = tova_digit_value(uint8_t(text[i + 1]));
            const int32_t b = tova_digit_value(uint8_t(text[i + 2]));
            if (a >= 0 && a < 16 && b >= 0 && b < 16) {
                buffer[o++] = char(a * 16 + b);
                i += 2;
                continue;
            }
        }
        buffer[o++] = text[i];
    }
    return o;
}

// With a null buffer only the length is returned; the copy gets no terminating zero, so the caller
// must use that length.
int32_t TURLString_Format(char* buffer, TURLString url)
{
    TURLStringText t(url);
    if (buffer)
        tova_memcpy(buffer, t.Text(), t.Length());
    return t.Length();
}

// Takes the id with its angle brackets and replaces them by the scheme: "<a@b>" has length 5, so
// the 3 characters from index 1 follow "cid:".
TURLString URLString_NewFromContentID(const char* text, int32_t length)
{
    TOVA_ASSERT(length >= 3 && text[0] == '<' && text[length - 1] == '>');
    if (length <= 2)
        return tova_handle_nil;
    const TURLRange ranges[2] = {{"cid:", 4}, {text + 1, length - 2}};
    return URLString_Concat(ranges, 2);
}

namespace {

// The index of a name is also the index in fField and the number of its bit in fFlags. The "="
// belongs to the name, so "top=1" is not read as "to". Reordering also affects kMailBodyField and
// the test for fields read only once.
constexpr const char* kMailFieldNames[TOVA_MAILTO_FIELDS] = {"to=", "cc=", "bcc=", "from=", "keywords=",
                                                             "subject=", "comments=", "body="};

void FreeFields(TMailToInfo* info)
{
    for (TString& field : info->fField) {
        String_Release(&field);
    }
}

// Must stay the index of "body=" in kMailFieldNames, as this field alone keeps its line ends.
constexpr int32_t kMailBodyField = 7;

// A decoded "%0D%0A" in a field that becomes a mail header line would start
// a header line of its own (a Bcc the page chose): there a line end becomes a
// space, as an unfolded header reads it. The body keeps its line ends.
tova_bool AppendValue(TString field, const char* text, int32_t length, tova_bool unescape, bool header)
{
    if (length <= 0)
        return tova_true;
    TStringCookie cookie;
    TStringCookie_Open(field, &cookie);
    tova_bool ok;
    if (unescape) {
        // Unescaping never lengthens the text, so reserving the raw length is enough to decode
        // straight into the string.
        ok = TStringCookie_Reserve(field, &cookie, length);
        if (ok) {
            // Taken only after the reserve, which may move the string's buffer.
            char* at = cookie.fText + cookie.fOffset;
            const int32_t n = tova_url_format_unescape_ss(at, text, length);
            // Runs on the decoded bytes, since before decoding a line end is still hidden in "%0D"
            // or "%0A".
            for (int32_t i = 0; header && i < n; ++i)
                if (at[i] == '\r' || at[i] == '\n')
                    at[i] = ' ';
            cookie.fOffset += n;
        }
    } else {
        ok = TStringCookie_AppendSS(field, &cookie, text, length);
    }
    TStringCookie_Close(field, &cookie);
    return ok;
}

}  // namespace

// Overwrites the handles without releasing them, so it is for a structure that holds no strings.
// The flags select the wanted fields and how the link is read.
void TMailToInfo_Initialize(TMailToInfo* info, uint32_t flags)
{
    tova_memset(info, 0, sizeof(*info));
    info->fFlags = flags;
}

// Keeps the flags and the separator, so the structure can read another link.
void TMailToInfo_Clear(TMailToInfo* info) { FreeFields(info); }

void TMailToInfo_Finalize(TMailToInfo* info)
{
    FreeFields(info);
    String_Release(&info->fSeparator);
}

// The separator stands between repeated values of a field. Null text returns to the default comma,
// and so does a failed allocation, which also gives false.
tova_bool TMailToInfo_SetSeparator(TMailToInfo* info, const char* text, int32_t length)
{
    String_Release(&info->fSeparator);
    if (!text)
        return tova_true;
    info->fSeparator = String_NewSS(text, length);
    return info->fSeparator ? tova_true : tova_false;
}

// Fills the wanted fields from a link: with to, cc and subject selected,
// "mailto:a@x?cc=b@y&cc=c@z&subject=Hi" gives "a@x", "b@y,c@z" and "Hi".
tova_bool TMailToInfo_MakeInfo(TMailToInfo* info, const char* text, int32_t length, tova_bool unescape)
{
    tova_ss_trim(&text, &length);
    if (info->fFlags & TOVA_MAILTO_REQUIRE_SCHEME) {
        // A missing scheme fails before anything is released, so the fields of an earlier reading
        // are still there.
        if (!tova_ss_iprefix_cs(text, length, "mailto:"))
            return tova_false;
        text += 7;
        length -= 7;
    }
    FreeFields(info);
    for (int32_t i = 0; i < TOVA_MAILTO_FIELDS; ++i) {
        // A field that was not asked for stays nil, and the nil test further down then passes over
        // its values.
        if (!(info->fFlags & (1u << i)))
            continue;
        info->fField[i] = String_NewSS(nullptr, 0);
        if (!info->fField[i]) {
            FreeFields(info);
            return tova_false;
        }
    }
    // The text before the first "?" is the address list, and it goes into the "to" field ahead of
    // any "to=" in the query.
    int32_t q = 0;
    while (q < length && text[q] != '?')
        ++q;
    tova_bool ok = tova_true;
    if (info->fField[0])
        ok = AppendValue(info->fField[0], text, q, unescape, true);
    if (ok && q < length && !(info->fFlags & TOVA_MAILTO_NO_QUERY)) {
        const char* s = text + q + 1;
        const char* end = text + length;
        // Each round reads one piece up to the next "&". At the last piece e equals end, so s
        // becomes end + 1 and the loop stops.
        while (ok && s <= end) {
            const char* e = s;
            while (e < end && *e != '&')
                ++e;
            const int32_t n = int32_t(e - s);
            for (int32_t i = 0; i < TOVA_MAILTO_FIELDS; ++i) {
                if (!info->fField[i] || !tova_ss_iprefix_cs(s, n, kMailFieldNames[i]))
                    continue;
                const int32_t name = tova_strlen(kMailFieldNames[i]);
                TString field = info->fField[i];
                // Asks whether the field already has text, not whether its name was seen: after an
                // empty "subject=" a later one is still read.
                if (TString_Length(field) > 0) {
                    if (i >= 5) {
                        e = end;  // a repeated subject, comments or body ends the reading
                        break;
                    }
                    if (info->fSeparator)
                        ok = TString_AppendTS(field, info->fSeparator);
                    else
                        ok = TString_AppendSS(field, ",", 1);
                }
                if (ok)
                    ok = AppendValue(field, s + name, n - name, unescape, i != kMailBodyField);
                // A piece fills one field at most, so the search ends at the first matching name.
                break;
            }
            s = e + 1;
        }
    }
    // After a failure no half-filled fields remain, while the flags and the separator are kept for
    // another try.
    if (!ok) {
        FreeFields(info);
        return tova_false;
    }
    return tova_true;
}
