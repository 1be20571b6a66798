// URL strings: interned URL texts, their split into parts, the normalizer
// that decides which escapes are decoded, the writer that puts parts back
// together and dot-segment removal.
//
// URL text is handled as byte ranges and is never assumed to be terminated.
#pragma once

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tova_base.h"

// Equal URL texts share one interned handle; a copy is one more reference.
using TURLString = TFixedString;

struct TURLRange {
    const char* fText;
    int32_t fLength;
};

enum : int32_t {
    TOVA_URLPART_SCHEME = 0,
    TOVA_URLPART_AUTHORITY = 1,
    TOVA_URLPART_USER = 2,
    TOVA_URLPART_HOST = 3,
    TOVA_URLPART_PORT = 4,
    TOVA_URLPART_REST = 5,
    TOVA_URLPART_PATH = 6,
    TOVA_URLPART_QUERY = 7,
    TOVA_URLPART_FRAGMENT = 8,
    TOVA_URLPART_COUNT = 9,
};

// An absent part has length 0 and points where it would have begun.
struct TURLStringParts {
    TURLRange fPart[TOVA_URLPART_COUNT];
};

// Scheme property word.
enum : uint32_t {
    TOVA_URLPROP_AUTHORITY = 0x01,
    TOVA_URLPROP_CHARSET = 0x02,
    TOVA_URLPROP_STRIP_CRLF = 0x04,
    TOVA_URLPROP_FRAGMENT = 0x08,
    TOVA_URLPROP_QUERY = 0x10,
    TOVA_URLPROP_USERINFO = 0x20,
    TOVA_URLPROP_ROOT_PATH = 0x40,
    TOVA_URLPROP_IDN = 0x80,
    TOVA_URLPROP_UTF8 = 0x10000,
    TOVA_URLPROP_GENERAL = 0xFB,
};

// Normalizer flag word; the writer adds the three high flags per part.
enum : uint32_t {
    TOVA_URLNORM_ESCAPE_CNTRL = 0x001,
    TOVA_URLNORM_ESCAPE_SPACE = 0x002,
    TOVA_URLNORM_ESCAPE_HIGH = 0x008,
    TOVA_URLNORM_DECODE_UNRESERVED = 0x010,
    TOVA_URLNORM_DECODE_RESERVED = 0x020,
    TOVA_URLNORM_DECODE_SPACE = 0x040,
    TOVA_URLNORM_DECODE_OTHER = 0x080,
    TOVA_URLNORM_DECODE_HIGH = 0x100,
    TOVA_URLNORM_UPPER_HEX = 0x200,
    TOVA_URLNORM_LOWER_CASE = 0x800,
    TOVA_URLWRITE_HOST_TO_ASCII = 0x1000,
    TOVA_URLWRITE_HOST_TO_UNICODE = 0x2000,
    TOVA_URLWRITE_OMIT = 0x4000,
};

struct URLSchemeInfo;

// 0 with the scheme (and its ":"); -5 no ":" before "/", "?", "#" or the
// end; -8 a ":" came after an invalid scheme.
int32_t URLString_SplitScheme(const char* text, int32_t length, TURLRange* out_scheme);
void URLString_Parse(const char* text, int32_t length, TURLStringParts* out_parts);
// Fills the authority, rest, path, query and fragment.
void URLString_SplitPath(const char* text, int32_t length, uint32_t properties, TURLStringParts* parts);
// Fills user, host and port from the authority.
void URLString_SplitAuthority(uint32_t properties, tova_bool split_port, TURLStringParts* parts);

// Bytes written, or needed when the buffer is nil.
int32_t tova_url_format_normalize_ss(char* buffer, const char* text, int32_t length, uint32_t flags);
int32_t URLString_AppendNormalizedSS(TString string, TStringCookie* cookie, const char* text, int32_t length,
                                     uint32_t flags);
int32_t URLString_AppendScannedSS(TString string, TStringCookie* cookie, const char* text, int32_t length);
// URL text read in the character set with percent escapes for spaces and
// the bytes of characters beyond ASCII (control characters dropped): the
// bytes written, or with a nil `out` the room to give, three per input byte.
int32_t URLString_EscapeURL(char* out, const char* text, int32_t length, int32_t charset);

// The flag words are those of the scheme, user, host, port, path, query and
// fragment in that order. Nil when memory runs out.
TString URLString_WriteParts(const URLSchemeInfo* registry, const TURLStringParts* parts, int32_t charset,
                             const uint32_t flags[7]);
int32_t URLString_PortValue(const TURLStringParts* parts, int32_t default_port, int32_t* out_digits);
// A new block (free it with tova_std_memory_free) holding the base directory
// and the path with dot segments removed; the path range is set to it. Nil
// when memory runs out.
char* URLString_RemoveDotSegments(const char* base, int32_t base_length, TURLRange* io_path);

// The text of a URL string: lock, read, unlock on every path.
using TURLStringText = TFixedStringText;
