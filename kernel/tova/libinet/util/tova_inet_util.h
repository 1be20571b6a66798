// Internet utilities: header names and fields, header parameters, ranges,
// boundaries, addresses, paths, and the Base64 and quoted-printable codecs.
//
// Stateless functions over texts given as pointer and length (no terminator
// needed); results are spans into the text given. Nothing allocates unless
// its comment says so.
#pragma once

#include "kernel/tova/libinet/util/tova_inet_path.h"
#include "tova/libinet/util/tova_http_header_names.h"
#include "tova/libtova/clib/tova_clib_base64.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/coll/tova_coll_hash.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tova_base.h"

// ---- Header names ----------------------------------------------------------------------
// The names, ids and classes: tova_http_header_names.h.

// One row of the header-name table: the token (id, name with its colon,
// length counting the colon) and the header's class.
struct THTTPHeaderToken {
    TToken fToken;
    int32_t fClass;
};

// The row of a header name given up to and including its colon; nil when the
// name is not in the table.
const THTTPHeaderToken* HTTPHeader_FindToken(const char* name, int32_t length);
// The row of an id (0 to 53), nil outside.
const THTTPHeaderToken* HTTPHeader_TokenOfID(int32_t id);
// The row's name, its colon included (NUL-terminated).
const char* HTTPHeader_TokenName(const THTTPHeaderToken* row);

// ---- Header fields ---------------------------------------------------------------------
struct TInetHeaderScan {
    TTextSlice fRest;   // the text still to scan
    TTextSlice fValue;
    TTextSlice fName;
};

// The next field (value trimmed); false at the end of the block and after a
// line that is no field (the line is skipped).
tova_bool tova_inet_next_header_field(TInetHeaderScan* scan);
// From the scan position on, the next field of that name (ASCII case
// ignored); false with both spans empty at the end of the block.
tova_bool tova_inet_find_header_field(TInetHeaderScan* scan, const char* name, int32_t name_len);
// With a name, name_len_or_id is its length (a final ':' not counted); with a
// nil name, a header id whose name is meant.
tova_bool tova_inet_find_http_headerX(TInetHeaderScan* scan, const char* name, int32_t name_len_or_id);
// The parameter after the next ';' (name and value trimmed, a quoted value
// without its quotes); false when none is left.
tova_bool tova_inet_next_header_param(TInetHeaderScan* scan);

// ---- Directives and parameters ---------------------------------------------------------
// The number of directives recognised; outputs (each may be nil) start at -1, 0, 0, 0.
int32_t tova_inet_parse_cache_control(const char* value, int32_t len, int32_t* out_max_age, tova_bool* out_no_cache,
                                      tova_bool* out_no_store, tova_bool* out_must_revalidate);

struct TInetDisposition {
    TTextSlice fRest;  // the header value on entry
    TTextSlice fType;
    TTextSlice fFilename;
    TTextSlice fCreationDate;
    TTextSlice fModificationDate;
    TTextSlice fReadDate;
    TTextSlice fSize;
};
tova_bool tova_inet_parse_disposition_params(TInetDisposition* record);
// The span (a Content-Disposition value) becomes its filename span.
tova_bool tova_inet_parse_disposition(TTextSlice* span, tova_bool* out_attachment);

struct TInetMultipartType {
    TTextSlice fBoundary;  // the Content-Type value on entry
    TTextSlice fType;
    TTextSlice fStart;
    TTextSlice fStartInfo;
};
tova_bool tova_inet_parse_multipart_type(TInetMultipartType* record);

// The status code, or -1; outputs (each may be nil) start at 0, 0, -1, 0.
int32_t tova_inet_parse_status_line(TString header, int32_t* out_line_offset, int32_t* out_line_length,
                                    int32_t* out_reason_offset, int32_t* out_reason_length);
// Folded lines of the header's first *inout_length bytes become one line each.
int32_t tova_inet_unfold_header(TString header, int32_t* inout_length);

// ---- Ranges ----------------------------------------------------------------------------
tova_bool tova_inet_read_content_range(const char* value, int32_t len, int32_t* out_first, int32_t* out_last,
                                       int32_t* out_total);
// -1 for a header that does not answer the range asked; TOVA_E_INVAL when it
// answers another one. last_pos, total_length and range_length may be -1.
int32_t tova_inet_check_206_headers(const TTextSlice* header, const TTextSlice* etag, const TTextSlice* last_modified,
                                    int32_t first_byte_pos, int32_t last_pos, int32_t total_length,
                                    int32_t range_length);
int32_t tova_inet_read_range_headers(const TTextSlice* header, int32_t status, int32_t whole_length,
                                     int32_t* out_first, int32_t* out_length, int32_t* out_total);

// ---- Boundaries ------------------------------------------------------------------------
const char* tova_inet_fixed_boundary(tova_bool closing);
inline constexpr int32_t TOVA_INET_BOUNDARY_LENGTH = 42;
// A new string of 42 random letters and digits; nil when memory runs out.
TString tova_inet_new_boundary();

// ---- Addresses, paths, names -----------------------------------------------------------
struct TInetAddress {
    int32_t fFamily;     // 4 or 6
    uint8_t fBytes[16];  // network order; IPv4 uses the first four
};
static_assert(sizeof(TInetAddress) == 20);

tova_bool tova_inet_parse_address(const char* text, int32_t len, TInetAddress* out_address);
tova_bool tova_inet_parse_ipv6(const char* text, int32_t len, TInetAddress* out_address);

// ---- Base64 ----------------------------------------------------------------------------
// The coder: tova_format_base64, tova_base64_decode (C-library layer).
TString tova_base64_new_string(const void* in, int32_t in_len);
tova_bool tova_base64_append_ss(TString string, TStringCookie* cookie, const void* in, int32_t in_len);
tova_bool tova_base64_append_cs(TString string, TStringCookie* cookie, const char* text);
tova_bool tova_base64_append_ts(TString string, TStringCookie* cookie, TString source);
// A whole body; the separator is the text's first line break. Returns in_len.
int32_t tova_base64_decode_text(const char* in, int32_t in_len, void* out, int32_t* out_length);

// ---- Quoted-printable and lines --------------------------------------------------------
// One line; returns the input bytes consumed, *out_length the bytes produced
// (at most in_len). A '=' not followed by two hex digits or a soft break is
// text and stands for itself.
int32_t tova_qp_decode_line(const char* in, int32_t in_len, void* out, int32_t* out_length);
// A whole body whose lines end in CR LF or LF alone (saved files are not
// always written with CR LF): breaks are kept, soft breaks joined, blanks
// before a line's end dropped, other bytes copied. Returns in_len; the output
// is never longer than the input.
int32_t tova_qp_decode_text(const char* in, int32_t in_len, void* out, int32_t* out_length);
int32_t tova_inet_first_line(const char* text, int32_t len, tova_bool* out_crlf);
