// URL strings: splitting, comparing, resolving, escaping document text,
// queries and fragments, the scheme registry and mailto: texts.
#include "tova/libinet/url/tova_url_string.h"

#include <iterator>

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/coll/tova_coll_tree_records.h"
#include "tova/libtova/i18n/tova_charset_transcode.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/token/tova_token.h"
#include "tova/libtova/util/tova_inet_header.h"

namespace tova2 {

// ---- Reading a URL string's text ---------------------------------------------------------

TURLStringText::TURLStringText(TURLString url) : fURL(url), fText(""), fLength(0)
{
    // A nil handle leaves the empty text and zero length set above, so the callers here can split
    // a nil URL without testing for it first.
    if (fURL) {
        const auto* block = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(fURL));
        fText = block->fText;
        fLength = block->fLength;
    }
}

// The block stays locked as long as this object lives, and spans cut from Text() point into it.
// They must not be used after the object has gone out of scope.
TURLStringText::~TURLStringText()
{
    if (fURL)
        tova_std_handle_unlock(fURL);
}

namespace {

// ---- Built-in schemes --------------------------------------------------------------------

constexpr const char* kSchemeNames[] = {"http:", "https:", "file:", "pict:", "javascript:", "data:", "about:"};
// The position of a name is its scheme id: URLSchemeInfo_Entry indexes the names, the table
// entries and the flags with the same id. A scheme added here needs its flags at the same position
// below.
static_assert(std::size(kSchemeNames) == TOVA_TOKEN_SCHEME_ENUMS);
// The first four schemes resolve relative references by path. The zeros make javascript:, data:
// and about: opaque, so their text after the colon is not taken apart when resolving.
constexpr uint32_t kSchemeFlags[] = {TOVA_URLSCHEME_HIERARCHICAL, TOVA_URLSCHEME_HIERARCHICAL,
                                     TOVA_URLSCHEME_HIERARCHICAL, TOVA_URLSCHEME_HIERARCHICAL, 0, 0, 0};
constexpr auto kSchemeData = TTokenTable_LayOut<8, true, TToken>(kSchemeNames);
constexpr TTokenTable kSchemeTable = TTokenTable_Of(kSchemeData);

// The name carries its colon, as the table's names do: "http:" with length 5 is found, while
// "http" with length 4 is a different text.
int32_t BuiltinSchemeID(const char* name, int32_t length)
{
    const TToken* token = TToken_LookupICS(&kSchemeTable, name, length);
    return token ? int32_t(token->fID) : int32_t(TOVA_URLSCHEME_NONE);
}

// The port a scheme's URLs have without one, -1 for none.
int32_t DefaultPort(const URLStringSpan& scheme)
{
    switch (BuiltinSchemeID(scheme.fText, scheme.fLength)) {
    case TOVA_URLSCHEME_HTTP:
        return 80;
    case TOVA_URLSCHEME_HTTPS:
        return 443;
    default:
        return -1;
    }
}

URLSchemeEntry ReadEntry(TTree* tree, tova_pix pix) { return TTreeRecords_Read<URLSchemeEntry>(tree, pix); }

// These are the bytes that may stand before a scheme's colon. A "/", "?" or "@" is not among them,
// which ends the scan in URLString_SplitParts.
tova_bool IsSchemeByte(uint8_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
}

// Answers an offset counted from the text passed in, so a caller that searches from the middle
// must add its own start back. A length of zero finds nothing.
int32_t FindByte(const char* text, int32_t length, char byte)
{
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] == byte)
            return i;
    }
    return -1;
}

// Bytes from 0x80 up pass unchanged, so multi-byte characters survive the lowering in MakeResult.
uint8_t LowerASCII(uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c; }

}  // namespace

// ---- Scheme registry ----------------------------------------------------------------------

tova_bool URLSchemeInfo_Init(URLSchemeInfo* info, TTree* tree)
{
    *info = {tree, tova_pix_nil, TOVA_TOKEN_SCHEME_ENUMS, 0};
    // Registered ids start right after the built-in ones, so an id alone tells whether it indexes
    // the static arrays or names a record in the tree.
    info->fRoot = TTreeRecords_NewRoot(tree);
    return info->fRoot ? tova_true : tova_false;
}

void URLSchemeInfo_Finalize(URLSchemeInfo* info) { TTreeRecords_Remove(info->fTree, &info->fRoot); }

// The record keeps the name pointer, not a copy of its text, so the name must live as long as the
// registry. It has to include the colon, since lookups pass the scheme span, which ends with one.
int32_t URLSchemeInfo_Register(URLSchemeInfo* info, const char* name, uint32_t flags, URLSchemeResolveProc resolve)
{
    const int32_t length = tova_strlen(name);
    // Both numbers are narrowed to int16_t in the record, so they are bounded before the casts.
    // The test below answers -1 for the same conditions.
    TOVA_ASSERT_MSG(length < TOVA_SHORT_MAX && info->fNextID < TOVA_SHORT_MAX, "scheme name or id too long");
    if (!info->fRoot || length >= TOVA_SHORT_MAX || info->fNextID >= TOVA_SHORT_MAX)
        return -1;
    const URLSchemeEntry entry = {name, int16_t(info->fNextID), int16_t(length), flags, resolve};
    if (!TTreeRecords_Append(info->fTree, info->fRoot, entry))
        return -1;
    // The counter moves on after a successful append, so a failed registration uses up no id.
    return info->fNextID++;
}

// Built-in names are tried first, so a registered entry with the name of a built-in scheme is
// never reached by name. A null registry is allowed and leaves the built-in schemes.
int32_t URLSchemeInfo_IDByName(const URLSchemeInfo* info, const char* name, int32_t length)
{
    const int32_t id = BuiltinSchemeID(name, length);
    if (id >= 0 || !info || !info->fRoot)
        return id;
    for (tova_pix pix = TTree_FirstChild(info->fTree, info->fRoot); pix; pix = TTree_Next(info->fTree, pix)) {
        const URLSchemeEntry entry = ReadEntry(info->fTree, pix);
        if (tova_ss_iequal_ss(entry.fName, entry.fNameLength, name, length))
            return entry.fID;
    }
    return TOVA_URLSCHEME_NONE;
}

// Built-in ids answer nil here because they have no record in the tree; URLSchemeInfo_Entry builds
// their entries from the static arrays.
tova_pix URLSchemeInfo_FindRegistered(const URLSchemeInfo* info, int32_t id)
{
    if (!info || !info->fRoot || id < TOVA_TOKEN_SCHEME_ENUMS)
        return tova_pix_nil;
    for (tova_pix pix = TTree_FirstChild(info->fTree, info->fRoot); pix; pix = TTree_Next(info->fTree, pix)) {
        if (ReadEntry(info->fTree, pix).fID == id)
            return pix;
    }
    return tova_pix_nil;
}

tova_bool URLSchemeInfo_Entry(const URLSchemeInfo* info, int32_t id, URLSchemeEntry* out_entry)
{
    // A built-in entry has no resolve procedure, so URLString_MakeAbsoluteURL handles it by its
    // flags. This branch does not touch the registry, which may be null for it.
    if (id >= 0 && id < TOVA_TOKEN_SCHEME_ENUMS) {
        *out_entry = {kSchemeNames[id], int16_t(id), kSchemeData.fEntries[id].fLength, kSchemeFlags[id], nullptr};
        return tova_true;
    }
    // For an unknown id the answer is false and the caller's entry keeps what it held.
    const tova_pix pix = URLSchemeInfo_FindRegistered(info, id);
    if (!pix)
        return tova_false;
    *out_entry = ReadEntry(info->fTree, pix);
    return tova_true;
}

// ---- Splitting ----------------------------------------------------------------------------

tova_bool URLString_SplitParts(const char* text, int32_t length, URLStringSpans* out_spans)
{
    URLStringSpan* s = out_spans->fSpan;
    if (length < 0)
        length = 0;
    const char* end = text + length;
    // The fragment is cut off first so that a ":", "/" or "?" inside it is not taken for a
    // delimiter of an earlier part.
    const int32_t hash = FindByte(text, length, '#');
    const char* rest_end = hash >= 0 ? text + hash : end;
    s[TOVA_URLSPAN_FRAGMENT] = {rest_end, int32_t(end - rest_end)};

    const char* p = text;
    while (p < rest_end && IsSchemeByte(uint8_t(*p)))
        ++p;
    // The colon must directly follow at least one scheme byte. In "a/b:c" the scan stops at the
    // "/", so there is no scheme, and p goes back to the start to read the whole text as a path.
    if (p < rest_end && *p == ':' && p > text) {
        s[TOVA_URLSPAN_SCHEME] = {text, int32_t(p + 1 - text)};
        p = p + 1;
    } else {
        s[TOVA_URLSPAN_SCHEME] = {text, 0};
        p = text;
    }

    tova_bool empty_authority = tova_false;
    s[TOVA_URLSPAN_AUTHORITY] = {p, 0};
    s[TOVA_URLSPAN_PORT] = {p, 0};
    if (rest_end - p >= 2 && p[0] == '/' && p[1] == '/') {
        const char* a = p + 2;
        const char* a_end = a;
        while (a_end < rest_end && *a_end != '/' && *a_end != '?')
            ++a_end;
        const int32_t a_length = int32_t(a_end - a);
        empty_authority = a_length == 0 ? tova_true : tova_false;
        // The colon of the port: after an IPv6 literal's "]", else after the
        // user information.
        int32_t colon = -1;
        // Colons inside the brackets belong to the address. For "[::1]:80" the "]" is at 4 and the
        // search behind it finds the colon at 5, giving authority "[::1]" and port "80".
        const int32_t close = a_length > 0 && a[0] == '[' ? FindByte(a, a_length, ']') : -1;
        if (close >= 0) {
            const int32_t c = FindByte(a + close + 1, a_length - close - 1, ':');
            colon = c >= 0 ? close + 1 + c : -1;
        } else {
            // The search starts behind the "@" because a password has a colon before it. In
            // "user:pw@h:81" the "@" is at 7, the search starts at 8 and the colon is found at 9,
            // so the port is "81".
            const int32_t at = FindByte(a, a_length, '@');
            const int32_t from = at >= 0 ? at + 1 : 0;
            const int32_t c = FindByte(a + from, a_length - from, ':');
            colon = c >= 0 ? from + c : -1;
        }
        // A port needs at least one byte behind its colon; "h:" stays whole as the authority, with
        // an empty port.
        if (colon >= 0 && colon + 1 < a_length) {
            s[TOVA_URLSPAN_AUTHORITY] = {a, colon};
            s[TOVA_URLSPAN_PORT] = {a + colon + 1, a_length - colon - 1};
        } else {
            s[TOVA_URLSPAN_AUTHORITY] = {a, a_length};
            s[TOVA_URLSPAN_PORT] = {a_end, 0};
        }
        p = a_end;
    }

    // This span covers the path and the query together, overlapping the two spans set next, so
    // that a caller can take both in one piece.
    s[TOVA_URLSPAN_PATH_QUERY] = {p, int32_t(rest_end - p)};
    const int32_t question = FindByte(p, int32_t(rest_end - p), '?');
    const char* path_end = question >= 0 ? p + question : rest_end;
    s[TOVA_URLSPAN_PATH] = {p, int32_t(path_end - p)};
    s[TOVA_URLSPAN_QUERY] = {path_end, int32_t(rest_end - path_end)};
    return empty_authority;
}

// ---- Comparing ----------------------------------------------------------------------------

namespace {

// The port's number, the scheme's default for none; -1 for neither, -2 for
// a port that is no decimal number.
int32_t PortNumber(const URLStringSpans& spans)
{
    const URLStringSpan& port = spans.fSpan[TOVA_URLSPAN_PORT];
    if (port.fLength == 0)
        return DefaultPort(spans.fSpan[TOVA_URLSPAN_SCHEME]);
    int32_t value = 0;
    // The number is compared, not its digits, so "080" equals "80". The largest value still
    // multiplied is 99999999, which gives at most 999999999 and fits an int32_t.
    for (int32_t i = 0; i < port.fLength; ++i) {
        const uint8_t c = uint8_t(port.fText[i]);
        if (c < '0' || c > '9')
            return -2;
        // Saturates: no port reaches the bound, so only two such texts meet there.
        value = value >= 100000000 ? value : value * 10 + (c - '0');
    }
    return value;
}

// Parts outside the mask are skipped, so an empty mask matches whatever the two URLs hold. Paths
// must match byte for byte; scheme, authority, query and fragment match without regard to case.
tova_bool CompareSpans(const URLStringSpans& a, const URLStringSpans& b, uint32_t mask)
{
    static constexpr struct {
        uint32_t fBit;
        int32_t fSpan;
    } kParts[] = {{TOVA_URLMASK_SCHEME, TOVA_URLSPAN_SCHEME},   {TOVA_URLMASK_AUTHORITY, TOVA_URLSPAN_AUTHORITY},
                  {TOVA_URLMASK_PORT, TOVA_URLSPAN_PORT},       {TOVA_URLMASK_PATH, TOVA_URLSPAN_PATH},
                  {TOVA_URLMASK_QUERY, TOVA_URLSPAN_QUERY},     {TOVA_URLMASK_FRAGMENT, TOVA_URLSPAN_FRAGMENT}};
    for (const auto& part : kParts) {
        if (!(mask & part.fBit))
            continue;
        const URLStringSpan& x = a.fSpan[part.fSpan];
        const URLStringSpan& y = b.fSpan[part.fSpan];
        if (part.fBit == TOVA_URLMASK_PORT) {
            const int32_t px = PortNumber(a);
            const int32_t py = PortNumber(b);
            // A port that is no number matches nothing, not even the same text, so -2 is tested
            // before the two values are compared.
            if (px == -2 || py == -2 || px != py)
                return tova_false;
        } else if (part.fBit == TOVA_URLMASK_PATH) {
            if (!tova_ss_equal_ss(x.fText, x.fLength, y.fText, y.fLength))
                return tova_false;
        } else if (!tova_ss_iequal_ss(x.fText, x.fLength, y.fText, y.fLength)) {
            return tova_false;
        }
    }
    return tova_true;
}

}  // namespace

tova_bool TURLString_CompareSS(TURLString url, const char* text, int32_t length, uint32_t mask)
{
    // This object must outlive the comparison, since the spans in sa point into its locked block.
    const TURLStringText a(url);
    URLStringSpans sa, sb;
    URLString_SplitParts(a.Text(), a.Length(), &sa);
    URLString_SplitParts(text, length, &sb);
    return CompareSpans(sa, sb, mask);
}

tova_bool TURLString_CompareUS(TURLString url, TURLString other, uint32_t mask)
{
    // Keeps the other URL locked during the call, which works on the bare pointer.
    const TURLStringText b(other);
    return TURLString_CompareSS(url, b.Text(), b.Length(), mask);
}

tova_bool TURLString_StartsWith(TURLString url, const char* text, int32_t length)
{
    const TURLStringText a(url);
    return tova_ss_iprefix_ss(a.Text(), a.Length(), text, length);
}

// The colon is part of the prefix, so an "https:" URL does not count as HTTP: its fifth byte is
// "s", not ":".
tova_bool TURLString_IsHTTP(TURLString url) { return TURLString_StartsWith(url, "http:", 5); }
tova_bool TURLString_IsHTTPS(TURLString url) { return TURLString_StartsWith(url, "https:", 6); }

// ---- Paths --------------------------------------------------------------------------------

namespace {

// Dot-segment removal in place (the RFC 3986 loop): answers the new length.
int32_t RemoveDotSegments(char* path, int32_t length)
{
    // The reader and the writer share one buffer, with the writer at or behind the reader.
    // "/a/b/../c" first copies "/a" and "/b"; "/../" then moves the reader on to "/c" and drops
    // "/b", and copying "/c" gives "/a/c".
    const char* in = path;
    const char* in_end = path + length;
    int32_t out = 0;
    // The path has no terminating zero, so the bytes left are counted before they are compared.
    auto starts = [&](const char* s) {
        const int32_t n = tova_strlen(s);
        return in_end - in >= n && tova_mem_compare(in, s, n) == 0;
    };
    auto is = [&](const char* s) {
        const int32_t n = tova_strlen(s);
        return in_end - in == n && tova_mem_compare(in, s, n) == 0;
    };
    // Takes back the last written segment together with its "/". With nothing written it does
    // nothing, so surplus parent steps vanish: "/../x" becomes "/x".
    auto drop_last = [&] {
        while (out > 0 && path[out - 1] != '/')
            --out;
        if (out > 0)
            --out;
    };
    while (in < in_end) {
        // The order follows from the prefixes: the first two cases match a path that starts
        // without a "/". The "/./" and "/../" cases leave their last "/" unread, as it begins the
        // next segment.
        if (starts("../")) {
            in += 3;
        } else if (starts("./")) {
            in += 2;
        } else if (starts("/./")) {
            in += 2;
        } else if (is("/.")) {
            in = in_end;
            // A final dot segment names a directory, so the slash is kept: "/a/." becomes "/a/".
            // The two bytes just read leave room for the one written.
            path[out++] = '/';
        } else if (starts("/../")) {
            in += 3;
            drop_last();
        } else if (is("/..")) {
            in += 3;
            drop_last();
            // The slash follows the dropped segment, so "/a/b/.." becomes "/a/".
            path[out++] = '/';
        } else if (is(".") || is("..")) {
            in = in_end;
        } else {
            // The first segment: a "/" and what follows up to the next "/".
            const char* seg = in;
            // The leading "/" is stepped over before the search for the next one; otherwise the
            // search would stop at once and the outer loop would make no progress.
            if (*in == '/')
                ++in;
            while (in < in_end && *in != '/')
                ++in;
            // Writing never runs ahead of reading, so a move suffices.
            tova_mem_move(path + out, seg, int32_t(in - seg));
            out += int32_t(in - seg);
        }
    }
    return out;
}

}  // namespace

char* URLString_MergePaths(URLStringSpan* io_path, const URLStringSpan* reference)
{
    // Keeps the base up to and including its last "/": for "/a/b" and "c" that is 3 bytes, which
    // gives "/a/c". A reference that starts with "/" replaces the whole path, and a base without a
    // "/" contributes nothing.
    int32_t base_keep = 0;
    if (reference->fLength == 0 || reference->fText[0] != '/') {
        for (int32_t i = io_path->fLength; i > 0; --i) {
            if (io_path->fText[i - 1] == '/') {
                base_keep = i;
                break;
            }
        }
    }
    const int32_t length = base_keep + reference->fLength;
    // Removing dot segments never lengthens the text, so the joined length is enough. At least one
    // byte is requested, so that an empty path does not look like a failed allocation.
    char* buffer = static_cast<char*>(tova_std_memory_alloc(length > 0 ? length : 1));
    if (!buffer)
        return nullptr;
    if (base_keep > 0)
        tova_mem_copy(buffer, io_path->fText, base_keep);
    if (reference->fLength > 0)
        tova_mem_copy(buffer + base_keep, reference->fText, reference->fLength);
    *io_path = {buffer, RemoveDotSegments(buffer, length)};
    // On success io_path points into this buffer, which the caller frees once the path is no
    // longer needed. On failure io_path is unchanged.
    return buffer;
}

// ---- Resolving ----------------------------------------------------------------------------

namespace {

// The parts of a result, each written as it stands but for the lowered
// scheme and authority.
struct TURLResult {
    // The scheme, query and fragment spans bring their own delimiter, as URLString_SplitParts
    // leaves them, so MakeResult adds just the "//" and the port's ":".
    URLStringSpan fScheme;
    tova_bool fSlashes;  // "//" before the authority
    URLStringSpan fAuthority;
    URLStringSpan fPort;
    URLStringSpan fPath;
    URLStringSpan fQuery;
    URLStringSpan fFragment;
};

int32_t MakeResult(const TURLResult& r, TURLString* out_url)
{
    // This sum has to mirror the writes below term by term, because the buffer gets exactly this
    // size and the writes do not check it.
    const int32_t length = r.fScheme.fLength + (r.fSlashes ? 2 + r.fAuthority.fLength : 0) +
                           (r.fSlashes && r.fPort.fLength > 0 ? 1 + r.fPort.fLength : 0) + r.fPath.fLength +
                           r.fQuery.fLength + r.fFragment.fLength;
    char* buffer = static_cast<char*>(tova_std_memory_alloc(length > 0 ? length : 1));
    if (!buffer)
        return TOVA_E_NOMEM;
    int32_t n = 0;
    // Scheme and authority compare without regard to case, so lowering them changes no match. The
    // path compares exactly and must keep its case.
    auto put = [&](const URLStringSpan& span, tova_bool lower) {
        for (int32_t i = 0; i < span.fLength; ++i)
            buffer[n++] = char(lower ? LowerASCII(uint8_t(span.fText[i])) : uint8_t(span.fText[i]));
    };
    put(r.fScheme, tova_true);
    if (r.fSlashes) {
        buffer[n++] = '/';
        buffer[n++] = '/';
        put(r.fAuthority, tova_true);
        if (r.fPort.fLength > 0) {
            buffer[n++] = ':';
            put(r.fPort, tova_false);
        }
    }
    put(r.fPath, tova_false);
    put(r.fQuery, tova_false);
    put(r.fFragment, tova_false);
    *out_url = FixedString_NewSS(buffer, n);
    tova_std_memory_free(buffer);
    return *out_url ? TOVA_E_OK : TOVA_E_NOMEM;
}

// The hierarchical resolution of a reference against a base (nil spans
// when there is none).
int32_t ResolveHierarchical(const URLStringSpans* base, tova_bool base_empty_authority, const URLStringSpans& ref,
                            tova_bool ref_empty_authority, TURLString* out_url)
{
    const URLStringSpan* b = base ? base->fSpan : nullptr;
    const URLStringSpan* s = ref.fSpan;
    // The flag from the split is needed for a reference such as "///x", whose authority and port
    // spans are both empty although it has the slashes.
    const tova_bool ref_authority =
        s[TOVA_URLSPAN_AUTHORITY].fLength > 0 || s[TOVA_URLSPAN_PORT].fLength > 0 || ref_empty_authority;
    TURLResult r;
    r.fFragment = s[TOVA_URLSPAN_FRAGMENT];
    URLStringSpan ref_path = s[TOVA_URLSPAN_PATH];
    // An empty base path suits a reference with its own scheme or authority: the merge then just
    // copies the reference's path and removes its dot segments.
    URLStringSpan path = {ref_path.fText, 0};
    tova_bool merge = tova_true;
    // A reference that names a scheme takes nothing from the base, even when both schemes are the
    // same.
    if (s[TOVA_URLSPAN_SCHEME].fLength > 0 || !b) {
        r = {s[TOVA_URLSPAN_SCHEME], ref_authority, s[TOVA_URLSPAN_AUTHORITY], s[TOVA_URLSPAN_PORT],
             {}, s[TOVA_URLSPAN_QUERY], s[TOVA_URLSPAN_FRAGMENT]};
    } else if (ref_authority) {
        // "//h/x" borrows the scheme alone; the base's authority, path and query are dropped.
        r = {b[TOVA_URLSPAN_SCHEME], tova_true, s[TOVA_URLSPAN_AUTHORITY], s[TOVA_URLSPAN_PORT],
             {}, s[TOVA_URLSPAN_QUERY], s[TOVA_URLSPAN_FRAGMENT]};
    } else {
        const tova_bool base_authority = b[TOVA_URLSPAN_AUTHORITY].fLength > 0 ||
                                         b[TOVA_URLSPAN_PORT].fLength > 0 || base_empty_authority;
        r = {b[TOVA_URLSPAN_SCHEME], base_authority, b[TOVA_URLSPAN_AUTHORITY], b[TOVA_URLSPAN_PORT],
             {}, s[TOVA_URLSPAN_QUERY], s[TOVA_URLSPAN_FRAGMENT]};
        if (ref_path.fLength == 0) {
            path = b[TOVA_URLSPAN_PATH];
            merge = tova_false;
            if (s[TOVA_URLSPAN_QUERY].fLength == 0)
                r.fQuery = b[TOVA_URLSPAN_QUERY];
        } else if (ref_path.fText[0] != '/') {
            // The merge below cuts this path back to its last "/". A reference path that starts
            // with "/" skips this branch and keeps the empty base path.
            path = b[TOVA_URLSPAN_PATH];
            // A base with an authority and no path merges as "/".
            if (path.fLength == 0 && base_authority)
                path = {"/", 1};
        }
    }
    // Owns the bytes that path points to after a merge, so it may be freed only after MakeResult
    // has copied them.
    char* work = nullptr;
    if (merge && (work = URLString_MergePaths(&path, &ref_path)) == nullptr)
        return TOVA_E_NOMEM;
    r.fPath = path;
    if (r.fSlashes && r.fAuthority.fLength + r.fPort.fLength > 0 && r.fPath.fLength == 0)
        r.fPath = {"/", 1};
    const int32_t result = MakeResult(r, out_url);
    if (work)
        tova_std_memory_free(work);
    return result;
}

}  // namespace

int32_t URLString_MakeAbsoluteURL(TURLString base, const char* text, int32_t length, const URLSchemeInfo* schemes,
                                  TURLString* out_url, int32_t* out_scheme)
{
    *out_url = tova_handle_nil;
    // Set before the first return, so a caller that gets an error reads no stale scheme.
    if (out_scheme)
        *out_scheme = TOVA_URLSCHEME_NONE;
    tova_ss_strip(&text, &length);
    URLStringSpans ref;
    const tova_bool ref_empty = URLString_SplitParts(text, length, &ref);
    const tova_bool has_scheme = ref.fSpan[TOVA_URLSPAN_SCHEME].fLength > 0 ? tova_true : tova_false;
    // A relative reference cannot be completed without a base, while one with its own scheme needs
    // none.
    if (!base && !has_scheme)
        return TOVA_E_INVAL;
    // Has to stay in scope to the end of the method, since base_spans points into its locked text
    // and is read during the resolution.
    const TURLStringText base_text(base);
    URLStringSpans base_spans = {};
    const tova_bool base_empty = base ? URLString_SplitParts(base_text.Text(), base_text.Length(), &base_spans)
                                      : tova_false;
    const URLStringSpan& scheme =
        has_scheme ? ref.fSpan[TOVA_URLSPAN_SCHEME] : base_spans.fSpan[TOVA_URLSPAN_SCHEME];
    // Reached with a relative reference and a base that has no scheme itself.
    if (scheme.fLength == 0)
        return TOVA_E_INVAL;

    // The zero flags are the default for an unknown scheme and for a call without a registry; both
    // then take the opaque way below.
    URLSchemeEntry entry = {nullptr, TOVA_URLSCHEME_NONE, 0, 0, nullptr};
    if (schemes) {
        const int32_t id = URLSchemeInfo_IDByName(schemes, scheme.fText, scheme.fLength);
        if (out_scheme)
            *out_scheme = id;
        if (id >= 0)
            URLSchemeInfo_Entry(schemes, id, &entry);
    }
    // A registered procedure replaces the whole resolution and gets the stripped reference, not
    // the split parts.
    if (entry.fResolve)
        return entry.fResolve(base, text, length, out_url);

    // An opaque URL has no path to merge with, so a reference without a scheme yields the base
    // itself: "x" against "about:blank" gives "about:blank".
    if (!(entry.fFlags & TOVA_URLSCHEME_HIERARCHICAL)) {
        // Opaque: the reference when it names its scheme, else the base.
        const URLStringSpans& whole = has_scheme ? ref : base_spans;
        const char* from = whole.fSpan[TOVA_URLSPAN_SCHEME].fText;
        const URLStringSpan& fragment = whole.fSpan[TOVA_URLSPAN_FRAGMENT];
        // The text behind the scheme goes in as one path up to the end of the fragment span, which
        // is the end of the text. In "javascript:a#b" that is "a#b", so "?", "#" and "//" come out
        // as they stand and just the scheme is lowered.
        const TURLResult r = {whole.fSpan[TOVA_URLSPAN_SCHEME],
                              tova_false,
                              {},
                              {},
                              {from + scheme.fLength, int32_t(fragment.fText + fragment.fLength - from) - scheme.fLength},
                              {},
                              {}};
        return MakeResult(r, out_url);
    }
    return ResolveHierarchical(base ? &base_spans : nullptr, base_empty, ref, ref_empty, out_url);
}

int32_t URLString_MakeEscapedAbsoluteURL(TURLString base, const char* text, int32_t length, int32_t document_charset,
                                         int32_t target_charset, const URLSchemeInfo* schemes, TURLString* out_url)
{
    *out_url = tova_handle_nil;
    TOVA_ASSERT_MSG(schemes && target_charset >= 0 &&
                        (target_charset == TOVA_CHARSET_UTF_8 ||
                         CharSetInfo_GetLangSet(target_charset) != TOVA_I18N_LANGSET_UNIVERSAL),
                    "a scheme class and a target set that is no universal set but UTF-8");
    tova_ss_strip(&text, &length);
    URLStringSpans spans;
    URLString_SplitParts(text, length, &spans);
    // The scheme the result will have decides how the bytes are prepared: the reference's own,
    // else the base's.
    int32_t id = TOVA_URLSCHEME_NONE;
    if (spans.fSpan[TOVA_URLSPAN_SCHEME].fLength > 0) {
        id = URLSchemeInfo_IDByName(schemes, spans.fSpan[TOVA_URLSPAN_SCHEME].fText,
                                    spans.fSpan[TOVA_URLSPAN_SCHEME].fLength);
    } else if (base) {
        const TURLStringText base_text(base);
        URLStringSpans base_spans;
        URLString_SplitParts(base_text.Text(), base_text.Length(), &base_spans);
        id = URLSchemeInfo_IDByName(schemes, base_spans.fSpan[TOVA_URLSPAN_SCHEME].fText,
                                    base_spans.fSpan[TOVA_URLSPAN_SCHEME].fLength);
    }

    char* work = nullptr;
    const char* bytes = text;
    int32_t count = length;
    // A range test, so these ids must stay contiguous. It covers the built-in hierarchical
    // schemes, whose text is converted to the target set and then escaped.
    if (id >= TOVA_URLSCHEME_HTTP && id <= TOVA_URLSCHEME_PICT) {
        const int32_t target = schemes && (schemes->fFlags & TOVA_URLSCHEMEINFO_UTF8) ? TOVA_CHARSET_UTF_8
                                                                                       : target_charset;
        char* converted = nullptr;
        if (target != document_charset && length > 0) {
            int32_t in = length;
            // The call without a buffer measures the output. The input count is passed by address,
            // so it is set again before the second call.
            const int32_t need = CharSet_TranscodeSS(nullptr, text, &in, target, document_charset);
            if (need > 0 && (converted = static_cast<char*>(tova_std_memory_alloc(need))) != nullptr) {
                in = length;
                const int32_t written = CharSet_TranscodeSS(converted, text, &in, target, document_charset);
                if (written > 0) {
                    count = written;
                    bytes = converted;
                }
            }
        }
        // Without room for the converted copy, or when nothing converted,
        // the bytes go on unconverted rather than vanish from the URL.
        const int32_t room = tova_url_format_escape_ss(nullptr, bytes, count, target);
        // Measuring and writing must use the same bytes, count and target set, or the buffer would
        // not fit the escaped text.
        work = static_cast<char*>(tova_std_memory_alloc(room > 0 ? room : 1));
        if (!work) {
            if (converted)
                tova_std_memory_free(converted);
            return TOVA_E_NOMEM;
        }
        count = tova_url_format_escape_ss(work, bytes, count, target);
        // Freed only after the escaping, since bytes may point into this copy until then.
        if (converted)
            tova_std_memory_free(converted);
        bytes = work;
    } else if (id != TOVA_URLSCHEME_JAVASCRIPT && id != TOVA_URLSCHEME_DATA) {
        // Other schemes, such as about: and registered ones, lose their line breaks and nothing
        // else, so the input length is room enough. For javascript: and data: work stays null and
        // the text goes on with its line breaks.
        work = static_cast<char*>(tova_std_memory_alloc(length > 0 ? length : 1));
        if (!work)
            return TOVA_E_NOMEM;
        count = 0;
        for (int32_t i = 0; i < length; ++i) {
            if (text[i] != '\r' && text[i] != '\n')
                work[count++] = text[i];
        }
        bytes = work;
    }
    // The prepared text is split and resolved from the start. The work buffer is freed afterwards,
    // since bytes may point into it.
    const int32_t result = URLString_MakeAbsoluteURL(base, bytes, count, schemes, out_url, nullptr);
    if (work)
        tova_std_memory_free(work);
    return result;
}

// ---- Queries and fragments ----------------------------------------------------------------

TURLString URLString_MakeURLWithQuery(TURLString url, const char* query, int32_t length)
{
    const TURLStringText text(url);
    URLStringSpans spans;
    URLString_SplitParts(text.Text(), text.Length(), &spans);
    const URLStringSpan& scheme = spans.fSpan[TOVA_URLSPAN_SCHEME];
    // A "?" in script text is an operator, not the start of a query, so the URL's text comes back
    // unchanged.
    if (tova_ss_equal_cs(scheme.fText, scheme.fLength, "javascript:"))
        return FixedString_NewFS(url);
    if (length < 0)
        length = 0;
    const URLStringSpan& path = spans.fSpan[TOVA_URLSPAN_PATH];
    const URLStringSpan& fragment = spans.fSpan[TOVA_URLSPAN_FRAGMENT];
    const int32_t head = int32_t(path.fText + path.fLength - text.Text());
    const int32_t total = head + 1 + length + fragment.fLength;
    char* buffer = static_cast<char*>(tova_std_memory_alloc(total));
    if (!buffer)
        return tova_handle_nil;
    tova_mem_copy(buffer, text.Text(), head);
    buffer[head] = '?';
    if (length > 0)
        tova_mem_copy(buffer + head + 1, query, length);
    if (fragment.fLength > 0)
        tova_mem_copy(buffer + head + 1 + length, fragment.fText, fragment.fLength);
    const TURLString result = FixedString_NewSS(buffer, total);
    tova_std_memory_free(buffer);
    return result;
}

int32_t TURLString_FragmentText(TURLString url, TString* out_fragment)
{
    *out_fragment = tova_vhandle_nil;
    const TURLStringText text(url);
    URLStringSpans spans;
    URLString_SplitParts(text.Text(), text.Length(), &spans);
    // The fragment includes its "#", so a URL that ends in a bare "#" answers the text "#", not
    // TOVA_E_NOTFOUND.
    const URLStringSpan& fragment = spans.fSpan[TOVA_URLSPAN_FRAGMENT];
    if (fragment.fLength == 0)
        return TOVA_E_NOTFOUND;
    *out_fragment = String_NewSS(fragment.fText, fragment.fLength);
    return *out_fragment ? TOVA_E_OK : TOVA_E_NOMEM;
}

int32_t TURLString_WithoutFragment(TURLString url, TURLString* out_url)
{
    const TURLStringText text(url);
    // Cuts at the first "#", as URLString_SplitParts does, so this and TURLString_FragmentText
    // divide a URL at the same place.
    const int32_t hash = FindByte(text.Text(), text.Length(), '#');
    *out_url = hash < 0 ? FixedString_NewFS(url) : FixedString_NewSS(text.Text(), hash);
    return *out_url ? TOVA_E_OK : TOVA_E_NOMEM;
}

// ---- mailto: ------------------------------------------------------------------------------

namespace {

// The position of a key is also its index in fField and its bit in fFlags. The order matters as
// well: keys from TOVA_MAILTO_SUBJECT on take a single value, while those before it collect
// several.
constexpr const char* kMailToKeys[TOVA_MAILTO_FIELDS] = {"to=",       "cc=",      "bcc=",      "from=",
                                                         "keywords=", "subject=", "comments=", "body="};

// Sets the handle to nil after freeing it, so clearing the fields twice frees nothing twice.
void FreeString(TString* string)
{
    if (*string) {
        tova_std_vhandle_free(*string);
        *string = tova_vhandle_nil;
    }
}

// The editor is closed on failure too, before the result is passed on.
tova_bool Append(TString string, const char* text, int32_t length, tova_bool decode)
{
    TStringEditor editor;
    TStringEditor_Open(string, &editor);
    const tova_bool ok = decode ? TStringEditor_InsertURLUnescapedSS(string, &editor, text, length)
                                : TStringEditor_InsertSS(string, &editor, text, length);
    TStringEditor_Close(string, &editor);
    return ok;
}

tova_bool AppendSeparator(const TMailToInfo* info, TString string)
{
    // Without a separator set by TMailToInfo_SetSeparator the values are joined with a comma.
    if (!info->fSeparator)
        return Append(string, ",", 1, tova_false);
    TStringEditor editor;
    TStringEditor_Open(string, &editor);
    const tova_bool ok = TStringEditor_InsertTS(string, &editor, info->fSeparator);
    TStringEditor_Close(string, &editor);
    return ok;
}

}  // namespace

// Overwrites the handles without freeing them, so it is meant for a fresh object. One that already
// holds strings needs TMailToInfo_Finalize first.
void TMailToInfo_Initialize(TMailToInfo* info, uint32_t flags)
{
    *info = {};
    info->fFlags = flags;
}

// Leaves the flags and the separator in place, so the same object can take another text.
void TMailToInfo_ClearFields(TMailToInfo* info)
{
    for (TString& field : info->fField)
        FreeString(&field);
}

void TMailToInfo_Finalize(TMailToInfo* info)
{
    TMailToInfo_ClearFields(info);
    FreeString(&info->fSeparator);
}

tova_bool TMailToInfo_SetSeparator(TMailToInfo* info, const char* text, int32_t length)
{
    // The new string is made before the old one is freed, so a failure leaves the former separator
    // in use. A null text goes back to the comma.
    TString separator = tova_vhandle_nil;
    if (text && !(separator = String_NewSS(text, length)))
        return tova_false;
    FreeString(&info->fSeparator);
    info->fSeparator = separator;
    return tova_true;
}

tova_bool TMailToInfo_MakeInfo(TMailToInfo* info, const char* text, int32_t length, tova_bool decode)
{
    // Results of an earlier call go first. Where this method answers false the fields are nil
    // again, so no half-filled set is left.
    TMailToInfo_ClearFields(info);
    if (info->fFlags & TOVA_MAILTO_NEED_PREFIX) {
        if (!tova_ss_iprefix_cs(text, length, "mailto:"))
            return tova_false;
        // Steps over the 7 bytes of "mailto:". Without the flag the text is taken to begin with
        // the address itself.
        text += 7;
        length -= 7;
    }
    for (int32_t i = 0; i < TOVA_MAILTO_FIELDS; ++i) {
        // A requested field starts as an empty string and the others stay nil. The steps below
        // therefore test the handle instead of the flags, and a requested field that is missing
        // from the text reads as empty.
        if ((info->fFlags & (1u << i)) && !(info->fField[i] = String_NewSS("", 0))) {
            TMailToInfo_ClearFields(info);
            return tova_false;
        }
    }
    const int32_t question = FindByte(text, length, '?');
    const int32_t to_length = question >= 0 ? question : length;
    if (info->fField[TOVA_MAILTO_TO] && !Append(info->fField[TOVA_MAILTO_TO], text, to_length, decode)) {
        TMailToInfo_ClearFields(info);
        return tova_false;
    }
    if (question < 0 || (info->fFlags & TOVA_MAILTO_NO_PARAMS))
        return tova_true;
    // Each step takes one parameter and skips its "&". In "a@b?cc=c&cc=d", 13 bytes long, the
    // parameters start at 4 and 9; the next start is 14, which ends the loop with cc as "c,d". A
    // start equal to the length gives an empty parameter, which matches no key.
    for (int32_t at = question + 1; at <= length;) {
        const char* p = text + at;
        const int32_t amp = FindByte(p, length - at, '&');
        const int32_t n = amp >= 0 ? amp : length - at;
        for (int32_t i = 0; i < TOVA_MAILTO_FIELDS; ++i) {
            TString field = info->fField[i];
            // A parameter whose field was not requested matches nothing here and is passed over.
            if (!field || !tova_ss_iprefix_cs(p, n, kMailToKeys[i]))
                continue;
            const int32_t key = tova_strlen(kMailToKeys[i]);
            // The separator goes in only after earlier text, so no value starts with one.
            // "a@b?to=c" gives "a@b,c", because the address before the "?" is already in the
            // field.
            if (TString_Length(field) > 0) {
                // A second subject, comment or body ends the text.
                if (i >= TOVA_MAILTO_SUBJECT)
                    return tova_true;
                if (!AppendSeparator(info, field)) {
                    TMailToInfo_ClearFields(info);
                    return tova_false;
                }
            }
            if (!Append(field, p + key, n - key, decode)) {
                TMailToInfo_ClearFields(info);
                return tova_false;
            }
            break;
        }
        at += n + 1;
    }
    return tova_true;
}

}  // namespace tova2
