// Second-line header utilities: header fields, Base64, quoted-printable,
// address literals, and the values of a few well-known headers.
//
// Stateless: texts come as pointer and length, results are positions in
// them; nothing allocates. The header cursor walks a header block field by
// field (give it the block only: a blank line is stepped over and the search
// goes on while text remains).
#pragma once

#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/util/tova_tokenizer_inetmsg.h"

#include "kernel/tova/libinet/util/tova_http_header_names.h"
#include "kernel/tova/libtova/clib/tova_clib_base64.h"

namespace tova2 {

// ---- The header reader ---------------------------------------------------------------

// 1 with the next field (value stripped of white space), the cursor after
// it; 0 at a blank line (stepped over) or when no field is left.
tova_bool tova_inet_read_header_field(TInetHeaderCursor* cursor);
// From the cursor on, the first field of that name (ASCII case ignored);
// 0 with name and value empty at the end of the text.
tova_bool tova_inet_find_header_field(TInetHeaderCursor* cursor, const char* name, int32_t name_length);
// 1 with the next parameter of a field value (set the cursor's text to the
// value); a value of two bytes or more that begins with a double quote loses
// its first and last byte.
tova_bool tova_inet_read_header_param(TInetHeaderCursor* cursor);

// ---- Well-known headers --------------------------------------------------------------

using ::TOVA_TOKEN_HPHDR_ENUMS;
using ::TOVA_HPHDR_CACHE_CONTROL;
using ::TOVA_HPHDR_CONTENT_TYPE;
using ::TOVA_HPHDR_DATE;
using ::TOVA_HPHDR_ETAG;
using ::TOVA_HPHDR_LAST_MODIFIED;
inline constexpr int32_t TOVA_HPHDR_PRAGMA = 3;
inline constexpr int32_t TOVA_HPHDR_EXPIRES = 52;

// A row of the header-name table: the name with its colon, its length with
// the colon, the id and the header's class.
struct THTTPHeaderToken {
    const char* fName;
    int32_t fNameLength;
    int32_t fID;
    int32_t fClass;
};

// The row of an id (0 to 53), nil outside.
const THTTPHeaderToken* HTTPHeader_TokenOfID(int32_t id);

// With a name: its length (a final colon ignored); with a nil name: a header
// id whose name is meant. Then as tova_inet_find_header_field.
tova_bool tova_inet_find_http_headerX(TInetHeaderCursor* cursor, const char* name, int32_t name_length_or_id);

// ---- Codecs --------------------------------------------------------------------------

// tova_format_base64 and tova_base64_decode are the shared coder.
using ::tova_base64_decode;
using ::tova_format_base64;

// A body whose lines end in CR LF: decoded ignoring the CR LF pairs; writes
// the count and returns the text's length.
int32_t tova_base64_decode_lines(const char* text, int32_t length, void* out, int32_t* out_count);

// Quoted-printable for texts whose lines end in CR LF; returns the text bytes
// consumed, *out_count the bytes written (never more than the text's).
int32_t tova_qp_decode(const char* text, int32_t length, void* out, int32_t* out_count);

// The text stepped by characters of its set: a space becomes "%20", a
// backslash a slash, other printable ASCII is copied, ASCII controls are
// dropped, every byte of any other character becomes "%HH". With a nil out
// the bound length x 3.
int32_t tova_url_format_escape_ss(char* out, const char* text, int32_t length, int32_t charset);
// The text with "%hh" turned into its byte (other percent signs kept); with
// a nil out the length itself.
int32_t tova_url_format_unescape_ss(char* out, const char* text, int32_t length);

// ---- Values --------------------------------------------------------------------------

// Kind 4 or 6 and the 16 address bytes (IPv4 in the first four, IPv6 groups
// high byte first).
struct TInetAddress {
    int32_t fKind;
    uint8_t fBytes[16];
};
static_assert(sizeof(TInetAddress) == 20);

// 1 for an IPv4 literal of four decimal parts up to 255, or an IPv6 literal
// (brackets allowed, one "::" for the missing groups).
tova_bool tova_inet_parse_address(const char* text, int32_t length, TInetAddress* out_address);

// A Content-Type value: 1 when one is given (0 for a nil text), with the
// type's id in the registry (negative when not registered) and the set of
// the first charset parameter that names a known set (-1 without one).
// Each out may be nil.
tova_bool tova_inet_parse_content_type(const MIMEInfo* registry, const char* text, int32_t length,
                                       int32_t* out_mime_id, int32_t* out_charset);

// The directives recognised; max-age -1 when absent. Each out may be nil.
int32_t tova_inet_parse_cache_control(const char* text, int32_t length, int32_t* out_max_age,
                                      tova_bool* out_no_cache, tova_bool* out_no_store,
                                      tova_bool* out_must_revalidate);

// The cursor's text holds a Content-Disposition value: 1 with the file name
// in the cursor's value (empty without one), 0 for an empty text.
tova_bool tova_inet_parse_disposition(TInetHeaderCursor* cursor, tova_bool* out_attachment);

// The status code of the first "HTTP/" line (its first three characters
// after the version as a decimal number), the line's offset and length with
// its break; -1 without such a line or its break, or without three digits.
int32_t tova_inet_parse_status_line(const char* text, int32_t length, int32_t* out_line_offset,
                                    int32_t* out_line_length);

// 0 Basic, 1 Digest, -1 any other scheme or an empty text; the rest after the
// scheme, trimmed, goes to out_rest.
int32_t tova_http_auth_read_header(const char* text, int32_t length, const char** out_rest,
                                   int32_t* out_rest_length);

}  // namespace tova2
