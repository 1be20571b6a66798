// URL strings: splitting, normalizing, writing and dot segments.
#include "tova/libinet/tova_urlstring.h"

#include <cstring>

#include "tova/libinet/tova_idn.h"
#include "tova/libinet/tova_urlscheme.h"
#include "tova/libinet/tova_url_scan.h"
#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/i18n/tova_i18n_mbtext.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

using urlscan::IsControlKind;
using urlscan::IsNonASCIIKind;
using urlscan::kHex;

// Splits URL text into byte ranges, rewrites their escapes, writes ranges back out as a string and
// removes dot segments. The ranges point into the text they were split from, so that text must
// outlive them. The scheme comes off first, then URLString_SplitPath finds the authority that
// URLString_SplitAuthority divides; URLString_Parse runs this chain with the general properties.
// Going the other way, URLString_WriteParts sends ranges through either the flag-driven normalizer
// or the character scanner, both of which reserve room in the string's cookie before they write
// and advance its offset.
inline tova_bool IsAlpha(uint8_t c) { return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? tova_true : tova_false; }
inline tova_bool IsDigit(uint8_t c) { return (c >= '0' && c <= '9') ? tova_true : tova_false; }
inline uint8_t Lower(uint8_t c) { return (c >= 'A' && c <= 'Z') ? uint8_t(c + 0x20) : c; }
inline uint8_t Upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? uint8_t(c - 0x20) : c; }

inline tova_bool IsReserved(uint8_t c)
{
    switch (c) {
    case ':': case '/': case '?': case '#': case '[': case ']': case '@': case '!': case '$':
    case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case ';': case '=':
        return tova_true;
    default:
        return tova_false;
    }
}
inline tova_bool IsUnreservedMark(uint8_t c)
{
    return (c == '-' || c == '.' || c == '_' || c == '~') ? tova_true : tova_false;
}
inline tova_bool IsControl(uint8_t c) { return (c < 0x20 || c == 0x7F) ? tova_true : tova_false; }

// The normalizer's output, counting only when there is no buffer.
struct TNormOut {
    char* fBuffer;
    int32_t fCount;
    void Put(uint8_t c)
    {
        // A null buffer still goes through the same calls, so the counting pass yields exactly the
        // room that the writing pass fills.
        if (fBuffer)
            fBuffer[fCount] = char(c);
        ++fCount;
    }
    // Three bytes go out for one: 0x20 becomes "%20".
    void PutEscape(uint8_t c)
    {
        Put('%');
        Put(uint8_t(kHex[c >> 4]));
        Put(uint8_t(kHex[c & 15]));
    }
};

// A byte outside any escape.
void NormalizePlain(TNormOut* out, uint8_t c, uint32_t flags)
{
    // A byte beyond ASCII never passes unchanged: without the escape flag a single space takes its
    // place, as happens to control characters below.
    if (c >= 0x80) {
        if (flags & TOVA_URLNORM_ESCAPE_HIGH)
            out->PutEscape(c);
        else
            out->Put(' ');
    } else if (c == ' ') {
        if (flags & TOVA_URLNORM_ESCAPE_SPACE)
            out->PutEscape(c);
        else
            out->Put(' ');
    } else if (IsControl(c)) {
        if (flags & TOVA_URLNORM_ESCAPE_CNTRL)
            out->PutEscape(c);
        else
            out->Put(' ');
    } else {
        // Case folding touches ASCII capitals only; reserved characters and other printable ASCII
        // pass as they are.
        out->Put((flags & TOVA_URLNORM_LOWER_CASE) ? Lower(c) : c);
    }
}

tova_bool DecodesEscapeOf(uint8_t b, uint32_t flags)
{
    // Tested before any flag, so escapes such as "%00", "%0D" and "%7F" stay escaped whatever the
    // caller asks for.
    if (IsControl(b))
        return tova_false;
    if (b >= 0x80)
        return (flags & TOVA_URLNORM_DECODE_HIGH) ? tova_true : tova_false;
    if (b == ' ')
        return (flags & TOVA_URLNORM_DECODE_SPACE) ? tova_true : tova_false;
    if (IsAlpha(b) || IsDigit(b) || IsUnreservedMark(b))
        return (flags & TOVA_URLNORM_DECODE_UNRESERVED) ? tova_true : tova_false;
    if (IsReserved(b))
        return (flags & TOVA_URLNORM_DECODE_RESERVED) ? tova_true : tova_false;
    // What is left is printable ASCII outside the classes above, such as the double quote, "<" and
    // "%".
    return (flags & TOVA_URLNORM_DECODE_OTHER) ? tova_true : tova_false;
}

inline TURLRange Range(const char* text, int32_t length) { return TURLRange{text, length}; }

tova_bool AppendPart(TString string, TStringCookie* cookie, const TURLRange& part, uint32_t flags, int32_t charset)
{
    // On this path the flag word has no effect: the scanner applies its own fixed rules, so case
    // folding and escape decoding do not happen.
    if (charset == 3)
        return URLString_AppendScannedSS(string, cookie, part.fText, part.fLength) ? tova_true : tova_false;
    return URLString_AppendNormalizedSS(string, cookie, part.fText, part.fLength, flags) ? tova_true : tova_false;
}

}  // namespace

int32_t URLString_SplitScheme(const char* text, int32_t length, TURLRange* out_scheme)
{
    out_scheme->fText = text;
    out_scheme->fLength = 0;
    tova_bool bad_colon = tova_false;
    tova_bool valid = length > 0 && IsAlpha(uint8_t(text[0]));
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t c = uint8_t(text[i]);
        if (c == '/' || c == '?' || c == '#')
            break;
        if (c == ':') {
            if (valid && !bad_colon) {
                out_scheme->fLength = i + 1;
                return TOVA_E_OK;
            }
            // Once the scheme is invalid it stays so; the scan goes on, but no later colon can be
            // accepted and the result is TOVA_E_INVAL.
            bad_colon = tova_true;
            continue;
        }
        if (!(IsAlpha(c) || IsDigit(c) || c == '+' || c == '-' || c == '.'))
            valid = tova_false;
    }
    return bad_colon ? TOVA_E_INVAL : TOVA_E_NOTFOUND;
}

// Expects the text after the scheme and leaves the scheme part untouched. The order of cuts
// matters: fragment, authority, then query. With all three properties "//h/a?b#c?d" gives
// authority "//h", path "/a", query "?b" and fragment "#c?d". A delimiter whose property is
// missing stays in the part around it.
void URLString_SplitPath(const char* text, int32_t length, uint32_t properties, TURLStringParts* parts)
{
    TURLRange* p = parts->fPart;
    int32_t end = length;
    p[TOVA_URLPART_FRAGMENT] = Range(text + length, 0);
    // The fragment is cut first, so a "?" behind the "#" cannot start a query.
    if (properties & TOVA_URLPROP_FRAGMENT) {
        for (int32_t i = 0; i < length; ++i) {
            if (text[i] == '#') {
                p[TOVA_URLPART_FRAGMENT] = Range(text + i, length - i);
                end = i;
                break;
            }
        }
    }
    int32_t rest = 0;
    p[TOVA_URLPART_AUTHORITY] = Range(text, 0);
    if ((properties & TOVA_URLPROP_AUTHORITY) && end >= 2 && text[0] == '/' && text[1] == '/') {
        rest = 2;
        // The authority range keeps its two slashes, so "//h:80/x" gives a length of 6. A "?" ends
        // it even for a scheme without queries, where that "?" then begins the path.
        while (rest < end && text[rest] != '/' && text[rest] != '?')
            ++rest;
        p[TOVA_URLPART_AUTHORITY] = Range(text, rest);
    }
    // The rest spans path and query together, but not the fragment.
    p[TOVA_URLPART_REST] = Range(text + rest, end - rest);
    int32_t path_end = end;
    if (properties & TOVA_URLPROP_QUERY) {
        for (int32_t i = rest; i < end; ++i) {
            if (text[i] == '?') {
                path_end = i;
                break;
            }
        }
    }
    p[TOVA_URLPART_PATH] = Range(text + rest, path_end - rest);
    p[TOVA_URLPART_QUERY] = Range(text + path_end, end - path_end);
    // The user information parts start empty at the authority.
    p[TOVA_URLPART_USER] = Range(text, 0);
    p[TOVA_URLPART_HOST] = Range(text, 0);
    p[TOVA_URLPART_PORT] = Range(text, 0);
}

// Reads the authority range, so URLString_SplitPath must have filled it. The three parts are
// emptied first, which leaves them valid on the early return for text without "//".
void URLString_SplitAuthority(uint32_t properties, tova_bool split_port, TURLStringParts* parts)
{
    TURLRange* p = parts->fPart;
    const TURLRange authority = p[TOVA_URLPART_AUTHORITY];
    p[TOVA_URLPART_USER] = Range(authority.fText, 0);
    p[TOVA_URLPART_HOST] = Range(authority.fText, 0);
    p[TOVA_URLPART_PORT] = Range(authority.fText, 0);
    if (!(properties & TOVA_URLPROP_AUTHORITY) || authority.fLength < 2 || authority.fText[0] != '/' ||
        authority.fText[1] != '/')
        return;
    const char* s = authority.fText + 2;
    int32_t n = authority.fLength - 2;
    if (properties & TOVA_URLPROP_USERINFO) {
        // The first "@" decides: "//a@b@c" gives user "a" and host "b@c". The "@" belongs to
        // neither part, so an empty user has length 0 just like an absent one.
        for (int32_t i = 0; i < n; ++i) {
            if (s[i] == '@') {
                p[TOVA_URLPART_USER] = Range(s, i);
                s += i + 1;
                n -= i + 1;
                break;
            }
        }
    }
    // Until a port is split off, the host is everything after the user; a caller that passes false
    // for split_port gets "h:80" as the host.
    p[TOVA_URLPART_HOST] = Range(s, n);
    p[TOVA_URLPART_PORT] = Range(s + n, 0);
    if (!split_port)
        return;
    // The search for the port's colon starts behind a bracketed address. For "[::1]:80" it starts
    // at 5, giving host "[::1]" and port "80".
    int32_t from = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (s[i] == '[') {
            // A bracket that never closes holds the rest: taking its first
            // ":" for the port would turn "[::1" into the host "[".
            from = n;
            for (int32_t j = i + 1; j < n; ++j) {
                if (s[j] == ']') {
                    from = j + 1;
                    break;
                }
            }
            break;
        }
    }
    for (int32_t i = from; i < n; ++i) {
        if (s[i] == ':') {
            // A colon with nothing after it stays in the host: "h:" gives host "h:" and no port.
            // Only the first colon counts, so "h:80:81" has the port text "80:81".
            if (i + 1 < n) {
                p[TOVA_URLPART_HOST] = Range(s, i);
                p[TOVA_URLPART_PORT] = Range(s + i + 1, n - i - 1);
            }
            break;
        }
    }
}

void URLString_Parse(const char* text, int32_t length, TURLStringParts* out_parts)
{
    tova_ss_trim(&text, &length);
    TURLRange scheme;
    // The result can be ignored, because a failed split leaves an empty scheme and the whole text
    // is then split as a relative URL.
    URLString_SplitScheme(text, length, &scheme);
    URLString_SplitPath(text + scheme.fLength, length - scheme.fLength, TOVA_URLPROP_GENERAL, out_parts);
    out_parts->fPart[TOVA_URLPART_SCHEME] = scheme;
    URLString_SplitAuthority(TOVA_URLPROP_GENERAL, tova_true, out_parts);
}

// A small state machine holds back a "%" and its first digit until it is known whether a full
// escape follows. With TOVA_URLNORM_DECODE_UNRESERVED "%7e" becomes "~"; without it the escape
// stays, as "%7E" if TOVA_URLNORM_UPPER_HEX is set. The text is not terminated on output.
int32_t tova_url_format_normalize_ss(char* buffer, const char* text, int32_t length, uint32_t flags)
{
    TNormOut out{buffer, 0};
    int32_t state = 0;  // 0 none, 1 "%" seen, 2 "%" and one digit seen
    uint8_t held = 0;
    const tova_bool lower = (flags & TOVA_URLNORM_LOWER_CASE) ? tova_true : tova_false;
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t c = uint8_t(text[i]);
        if (state == 1) {
            if (tova_hex_value(c) >= 0) {
                held = c;
                state = 2;
                continue;
            }
            // The "%" was no escape, so it goes out alone and the current byte is handled afresh
            // below. In "%%41" the second "%" can therefore still start an escape.
            out.Put('%');
            state = 0;
        } else if (state == 2) {
            state = 0;
            if (tova_hex_value(c) >= 0) {
                const uint8_t b = uint8_t(tova_hex_value(held) * 16 + tova_hex_value(c));
                if (DecodesEscapeOf(b, flags)) {
                    out.Put(b);
                } else {
                    // A kept escape retains the spelling of its digits unless upper case is asked
                    // for; the lower-case flag does not touch it.
                    const tova_bool upper = (flags & TOVA_URLNORM_UPPER_HEX) ? tova_true : tova_false;
                    out.Put('%');
                    out.Put(upper ? Upper(held) : held);
                    out.Put(upper ? Upper(c) : c);
                }
                continue;
            }
            // For "%4g" the held "%4" goes out as plain text, and "g" is then treated like any
            // other byte.
            out.Put('%');
            out.Put(lower ? Lower(held) : held);
        }
        if (c == '%')
            state = 1;
        else
            NormalizePlain(&out, c, flags);
    }
    // The text ended inside an escape, so what was held back is written out instead of being lost.
    if (state >= 1)
        out.Put('%');
    if (state == 2)
        out.Put(lower ? Lower(held) : held);
    return out.fCount;
}

int32_t URLString_AppendNormalizedSS(TString string, TStringCookie* cookie, const char* text, int32_t length,
                                     uint32_t flags)
{
    // Both passes must get the same text and flags, since the second writes without a bounds check
    // into the room that the first one measured.
    const int32_t need = tova_url_format_normalize_ss(nullptr, text, length, flags);
    if (need == 0)
        return 1;
    if (!TStringCookie_Reserve(string, cookie, need))
        return 0;
    cookie->fOffset += tova_url_format_normalize_ss(cookie->fText + cookie->fOffset, text, length, flags);
    return 1;
}

namespace {

// Carries no capacity: the caller must provide the room that URLString_EscapeURL reports for a
// null buffer.
struct TScanOut {
    char* fBuffer;
    int32_t fCount;
};

int32_t ScanEscapeChar(const TCharSetChar* ch, void* user)
{
    TScanOut* out = static_cast<TScanOut*>(user);
    if (IsNonASCIIKind(ch->fKind)) {
        for (int32_t i = 0; i < ch->fBytes && i < 8; ++i) {
            const uint8_t b = ch->fData[i];
            // A byte of a multibyte character can itself be an ASCII letter, digit or mark, and is
            // then written bare: bytes 0x83 0x41 come out as "%83A".
            if (tova_ctype_table[b] & (TOVA_CTYPE_UPPER | TOVA_CTYPE_LOWER | TOVA_CTYPE_DIGIT | TOVA_CTYPE_URI_MARK)) {
                out->fBuffer[out->fCount++] = char(b);
            } else {
                out->fBuffer[out->fCount++] = '%';
                out->fBuffer[out->fCount++] = kHex[b >> 4];
                out->fBuffer[out->fCount++] = kHex[b & 15];
            }
        }
    } else if (IsControlKind(ch->fKind)) {
        // control characters are dropped
    } else if (ch->fBytes == 1 && ch->fData[0] == ' ') {
        out->fBuffer[out->fCount++] = '%';
        out->fBuffer[out->fCount++] = '2';
        out->fBuffer[out->fCount++] = '0';
    } else {
        // Other ASCII passes unchanged, "%" included, so escapes already in the text are not
        // escaped a second time.
        for (int32_t i = 0; i < ch->fBytes && i < 8; ++i)
            out->fBuffer[out->fCount++] = char(ch->fData[i]);
    }
    return 0;
}

}  // namespace

// With a null buffer this gives an upper bound, not the exact size, so callers must advance by the
// result of the writing call.
int32_t URLString_EscapeURL(char* out, const char* text, int32_t length, int32_t charset)
{
    if (length <= 0)
        return 0;
    // Three output bytes per input byte at most.
    if (!out)
        return length * 3;
    TScanOut scanned{out, 0};
    TCharSetScan scan;
    TCharSetScan_Initialize(&scan, text, length, charset);
    CharSet_ForEachChar(&scan, ScanEscapeChar, &scanned, tova_false);
    return scanned.fCount;
}

int32_t URLString_AppendScannedSS(TString string, TStringCookie* cookie, const char* text, int32_t length)
{
    if (length <= 0)
        return 1;
    // Reserves the bound but moves the offset by the bytes really written: "a b" reserves 9 and
    // advances 5 for "a%20b".
    if (!TStringCookie_Reserve(string, cookie, URLString_EscapeURL(nullptr, text, length, 3)))
        return 0;
    cookie->fOffset += URLString_EscapeURL(cookie->fText + cookie->fOffset, text, length, 3);
    return 1;
}

namespace {

// The user part runs to the first '@', so a host (or, after an empty host,
// a port) holding one after an empty user part came after an '@' of its
// own: left out, the made URL read again would take what stands before the
// later '@' for the user and name the host after it. Where the scheme has
// no user part, the '@' is the host's. The host is the one written: a host
// converted to ASCII may have lost the '@' (the second byte of a Shift_JIS
// character that converts to nothing) or gained one.
bool EmptyUserKeepsItsAt(const URLSchemeInfo* registry, const TURLRange* p, TString converted_host, bool port_written)
{
    const auto holds_at = [](const char* text, int32_t length) {
        return length > 0 && std::memchr(text, '@', size_t(length)) != nullptr;
    };
    // A user that is not empty gets its "@" from the caller's own test.
    if (p[TOVA_URLPART_USER].fLength > 0)
        return false;
    bool host_at;
    if (converted_host) {
        host_at = holds_at(static_cast<const char*>(tova_std_vhandle_lock(converted_host)),
                           TString_Length(converted_host));
        tova_std_vhandle_unlock(converted_host);
    } else {
        host_at = holds_at(p[TOVA_URLPART_HOST].fText, p[TOVA_URLPART_HOST].fLength);
    }
    if (!(host_at || (port_written && holds_at(p[TOVA_URLPART_PORT].fText, p[TOVA_URLPART_PORT].fLength))))
        return false;
    // Text without a scheme is judged by the general properties, which include user information.
    uint32_t properties = TOVA_URLPROP_GENERAL;
    const TURLRange& scheme = p[TOVA_URLPART_SCHEME];
    if (scheme.fLength > 0)
        URLSchemeInfo_GetProperties(registry, URLSchemeInfo_FindID(registry, scheme.fText, scheme.fLength),
                                    &properties, nullptr, nullptr, nullptr, nullptr);
    return (properties & TOVA_URLPROP_USERINFO) != 0;
}

}  // namespace

TString URLString_WriteParts(const URLSchemeInfo* registry, const TURLStringParts* parts, int32_t charset,
                             const uint32_t flags[7])
{
    const TURLRange* p = parts->fPart;
    // Indexes of the flag words. They differ from the part indexes because the authority and the
    // rest have no word of their own.
    enum { kScheme, kUser, kHost, kPort, kPath, kQuery, kFragment };
    TString converted = tova_vhandle_nil;
    const uint32_t host_flags = flags[kHost];
    // The host is converted before anything is written, because the decision about the "@" needs
    // the final host. If both conversion flags are set, ASCII wins.
    if (!(host_flags & TOVA_URLWRITE_OMIT) && p[TOVA_URLPART_HOST].fLength > 0 &&
        (host_flags & (TOVA_URLWRITE_HOST_TO_ASCII | TOVA_URLWRITE_HOST_TO_UNICODE))) {
        const int32_t r = (host_flags & TOVA_URLWRITE_HOST_TO_ASCII)
                              ? tova_idn_host_to_ascii(p[TOVA_URLPART_HOST].fText, p[TOVA_URLPART_HOST].fLength,
                                                       charset, &converted)
                              : tova_idn_host_to_unicode(p[TOVA_URLPART_HOST].fText, p[TOVA_URLPART_HOST].fLength,
                                                         charset, &converted);
        // Only running out of memory fails the whole write; after any other error the host is
        // written from its original range.
        if (r == TOVA_E_NOMEM)
            return tova_vhandle_nil;
        if (r < 0)
            converted = tova_vhandle_nil;
    }
    TString string = String_NewSS(nullptr, 0);
    if (!string) {
        if (converted)
            tova_std_vhandle_free(converted);
        return tova_vhandle_nil;
    }
    TStringCookie cookie;
    TStringCookie_Open(string, &cookie);
    tova_bool ok = tova_true;
    // Does nothing once a step has failed, so the calls below need no checks of their own and the
    // failure reaches the end.
    auto part = [&](int32_t index, uint32_t f) {
        if (ok && p[index].fLength > 0 && !(f & TOVA_URLWRITE_OMIT))
            ok = AppendPart(string, &cookie, p[index], f, charset);
    };
    part(TOVA_URLPART_SCHEME, flags[kScheme]);
    // The bit survives only if user, host and port are all omitted; with any of them kept, the
    // "//" is still written.
    const uint32_t all_out = flags[kUser] & flags[kHost] & flags[kPort] & TOVA_URLWRITE_OMIT;
    if (ok && p[TOVA_URLPART_AUTHORITY].fLength > 0 && !all_out) {
        ok = TStringCookie_AppendSS(string, &cookie, "//", 2);
        const bool port_written = !(flags[kPort] & TOVA_URLWRITE_OMIT);
        // For "//@a@b/" the user is empty and the host is "a@b". Written without the leading "@",
        // it would read back as user "a" at host "b".
        if (ok && (p[TOVA_URLPART_USER].fLength > 0 || EmptyUserKeepsItsAt(registry, p, converted, port_written)) &&
            !(flags[kUser] & TOVA_URLWRITE_OMIT)) {
            ok = AppendPart(string, &cookie, p[TOVA_URLPART_USER], flags[kUser], charset) &&
                 TStringCookie_AppendChar(string, &cookie, '@');
        }
        if (ok && !(host_flags & TOVA_URLWRITE_OMIT)) {
            if (converted)
                ok = TStringCookie_AppendTS(string, &cookie, converted);
            else
                part(TOVA_URLPART_HOST, host_flags);
        }
        // The port range lacks its colon, so it is added here; query and fragment ranges carry
        // their "?" and "#" and need nothing added.
        if (ok && p[TOVA_URLPART_PORT].fLength > 0 && !(flags[kPort] & TOVA_URLWRITE_OMIT)) {
            ok = TStringCookie_AppendChar(string, &cookie, ':') &&
                 AppendPart(string, &cookie, p[TOVA_URLPART_PORT], flags[kPort], charset);
        }
    }
    part(TOVA_URLPART_PATH, flags[kPath]);
    part(TOVA_URLPART_QUERY, flags[kQuery]);
    part(TOVA_URLPART_FRAGMENT, flags[kFragment]);
    // The cookie is closed on failure too, before the string is freed.
    TStringCookie_Close(string, &cookie);
    if (converted)
        tova_std_vhandle_free(converted);
    if (!ok) {
        tova_std_vhandle_free(string);
        return tova_vhandle_nil;
    }
    return string;
}

// Reads leading digits only: "8080x" gives 8080 with 4 digits. Without a leading digit the result
// is the default, and a digit count of 0 tells the caller so.
int32_t URLString_PortValue(const TURLStringParts* parts, int32_t default_port, int32_t* out_digits)
{
    const TURLRange port = parts->fPart[TOVA_URLPART_PORT];
    int32_t value = 0;
    int32_t digits = 0;
    while (digits < port.fLength && IsDigit(uint8_t(port.fText[digits]))) {
        // Saturate rather than wrap: a huge port must never match a default.
        if (value < 100000000)
            value = value * 10 + (port.fText[digits] - '0');
        ++digits;
    }
    if (digits == 0)
        value = default_port;
    if (out_digits)
        *out_digits = digits;
    return value;
}

namespace {

// "." of a segment may be written "%2E" or "%2e"; the number of dots, or -1
// when the segment is anything else.
int32_t DotCount(const char* s, int32_t n)
{
    int32_t dots = 0;
    int32_t i = 0;
    while (i < n) {
        if (s[i] == '.') {
            ++i;
        } else if (i + 2 < n && s[i] == '%' && s[i + 1] == '2' && (s[i + 2] == 'E' || s[i + 2] == 'e')) {
            i += 3;
        } else {
            return -1;
        }
        // Three or more dots make an ordinary name, so "..." is kept.
        if (++dots > 2)
            return -1;
    }
    // An empty segment is not a dot segment, which preserves doubled slashes.
    return dots == 0 ? -1 : dots;
}

}  // namespace

// Joins base and path, then resolves segments in place: "/a/b/" with "../x" becomes "/a/b/../x";
// "/a" and "/b" are copied, ".." takes "/b" off again, and "/x" makes "/a/x". The original range
// text is only read.
char* URLString_RemoveDotSegments(const char* base, int32_t base_length, TURLRange* io_path)
{
    const int32_t n = base_length + io_path->fLength;
    // The extra byte holds the terminator, so even an empty result has a valid block.
    char* in = static_cast<char*>(tova_std_memory_alloc(n + 1));
    if (!in)
        return nullptr;
    tova_memcpy(in, base, base_length);
    tova_memcpy(in + base_length, io_path->fText, io_path->fLength);
    // The output never outgrows the input, so it is written over the input's front.
    char* out = in;
    int32_t o = 0;
    int32_t i = 0;
    // Removes the last segment with its slash. On empty output it does nothing, so ".." above the
    // root vanishes: "/../x" gives "/x".
    auto drop_last = [&]() {
        while (o > 0 && out[o - 1] != '/')
            --o;
        if (o > 0)
            --o;
    };
    while (i < n) {
        if (in[i] != '/') {
            int32_t j = i;
            while (j < n && in[j] != '/')
                ++j;
            // A leading dot segment goes together with its slash, so the relative "../x" becomes
            // "x", not "/x".
            if (DotCount(in + i, j - i) > 0) {
                i = j < n ? j + 1 : n;
                continue;
            }
            // Source and target share one block and may overlap, which rules out a plain copy.
            tova_memmove(out + o, in + i, j - i);
            o += j - i;
            i = j;
            continue;
        }
        int32_t j = i + 1;
        while (j < n && in[j] != '/')
            ++j;
        const int32_t dots = DotCount(in + i + 1, j - i - 1);
        if (dots > 0) {
            if (dots == 2)
                drop_last();
            if (j < n) {
                i = j;
            } else {
                // A dot segment at the very end leaves a slash, as it names a directory: "/a/b/.."
                // gives "/a/". The consumed segment had at least two bytes, so there is room.
                out[o++] = '/';
                i = n;
            }
            continue;
        }
        tova_memmove(out + o, in + i, j - i);
        o += j - i;
        i = j;
    }
    out[o] = 0;
    // The range now points into the returned block and becomes invalid when the caller frees it.
    io_path->fText = out;
    io_path->fLength = o;
    return in;
}
