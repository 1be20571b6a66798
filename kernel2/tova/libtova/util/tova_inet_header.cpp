// Second-line header utilities: the header reader and the field value readers.
#include "tova/libtova/util/tova_inet_header.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/i18n/tova_i18n.h"

#include "kernel/tova/libtova/clib/tova_clib_split.h"

namespace tova2 {

namespace {

// Reads header blocks and field values where they lie and turns the pieces into flags, numbers and
// decoded bytes. A lookup narrows step by step: tova_inet_find_http_headerX turns an id into a
// name, tova_inet_find_header_field runs tova_inet_read_header_field until a name matches, and the
// cursor's value can then go to one of the value readers. Those for content type and disposition
// walk the parameters with a cursor of their own through tova_inet_read_header_param. Slices and
// cursors point into the caller's text, so it must stay in place while they are used. The only
// data shared between calls is a constant table of header names.
constexpr int32_t kTokenizerFlags = 2;

// Lets a caller pass nil for a result it does not want. T is deduced from both arguments, so the
// value must have exactly the type the pointer points to; hence the casts such as
// tova_bool(tova_false) at the calls.
template <typename T>
void Put(T* out, T value)
{
    if (out)
        *out = value;
}

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
bool IsHex(uint8_t c) { return tova_ss_digit_value(c) >= 0 && tova_ss_digit_value(c) < 16; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Gives a view into the same text, not a copy; from must not lie after to, or the length turns
// negative.
tova_slice Stripped(const char* from, const char* to)
{
    tova_slice s{from, int32_t(to - from)};
    tova_ss_strip(&s.s, &s.len);
    return s;
}

// Answers end when the character is absent, so the result can serve as the end of the piece before
// it in both cases: "text/html" without a semicolon is taken whole.
const char* Find(const char* p, const char* end, char c)
{
    while (p < end && *p != c)
        ++p;
    return p;
}

}  // namespace

// ---- The header reader ---------------------------------------------------------------

tova_bool tova_inet_read_header_field(TInetHeaderCursor* cursor)
{
    if (tova_tokenizer_inetmsg_read_field(cursor, tova_true, kTokenizerFlags) != TOVA_INETMSG_READ)
        return tova_false;
    // An empty name is how a blank line shows itself here, so it must be told apart before the
    // value is used.
    if (cursor->fNameLength > 0) {
        tova_ss_strip(&cursor->fValue, &cursor->fValueLength);
        return tova_true;
    }
    // The blank line that ends a header block: step over its break.
    TSplitCursor cut{{cursor->fText, cursor->fLength}, {}};
    tova_split_at_eol(&cut, TOVA_SPLIT_WITH_TOKEN);
    cursor->fText = cut.fRest.s;
    cursor->fLength = cut.fRest.len;
    return tova_false;
}

// Blank lines and unmatched fields both just continue the loop, which ends with a match or when
// fLength reaches 0. Each read must therefore shorten the text, even one that answers false. After
// a match the cursor stands behind the field, so a second call finds the next field of the same
// name.
tova_bool tova_inet_find_header_field(TInetHeaderCursor* cursor, const char* name, int32_t name_length)
{
    while (cursor->fLength > 0)
        if (tova_inet_read_header_field(cursor) &&
            tova_ss_iequal_ss(cursor->fName, cursor->fNameLength, name, name_length))
            return tova_true;
    // Name and value become empty but point at the end position, so a caller can still do pointer
    // arithmetic on them.
    cursor->fName = cursor->fValue = cursor->fText;
    cursor->fNameLength = cursor->fValueLength = 0;
    return tova_false;
}

tova_bool tova_inet_read_header_param(TInetHeaderCursor* cursor)
{
    if (tova_tokenizer_inetmsg_read_param(cursor, tova_true, kTokenizerFlags) != TOVA_INETMSG_READ)
        return tova_false;
    // The length test keeps a lone quote from giving a negative length. With "abc" in quotes the
    // five bytes become the three between them.
    if (cursor->fValueLength >= 2 && cursor->fValue[0] == '"') {
        ++cursor->fValue;
        cursor->fValueLength -= 2;
    }
    return tova_true;
}

// ---- Well-known headers --------------------------------------------------------------

namespace {

// Counts at compile time, which the constant table below needs.
constexpr int32_t Length(const char* s)
{
    int32_t n = 0;
    while (s[n])
        ++n;
    return n;
}

// A function cannot return a bare array, so the rows are wrapped in a struct for MakeHeaderTable
// to return.
struct THeaderTable {
    THTTPHeaderToken fRows[TOVA_TOKEN_HPHDR_ENUMS];
};

// Row number and id are the same, and HTTPHeader_TokenOfID relies on it when it indexes by id. The
// names must therefore stand in id order.
constexpr THeaderTable MakeHeaderTable()
{
    THeaderTable t{};
    for (int32_t id = 0; id < TOVA_TOKEN_HPHDR_ENUMS; ++id)
        t.fRows[id] = {tova_http_header_names[id], Length(tova_http_header_names[id]), id, tova_http_header_class(id)};
    return t;
}

constexpr THeaderTable kHeaderTable = MakeHeaderTable();

}  // namespace

const THTTPHeaderToken* HTTPHeader_TokenOfID(int32_t id)
{
    return id >= 0 && id < TOVA_TOKEN_HPHDR_ENUMS ? &kHeaderTable.fRows[id] : nullptr;
}

// The last argument has two meanings, chosen by name: a length when a name is given, an id when it
// is nil.
tova_bool tova_inet_find_http_headerX(TInetHeaderCursor* cursor, const char* name, int32_t name_length_or_id)
{
    int32_t length = name_length_or_id;
    if (!name) {
        const THTTPHeaderToken* row = HTTPHeader_TokenOfID(name_length_or_id);
        // The test after the assertion makes an id outside the table end as "not found" where the
        // assertion does not stop the program; without it row would be dereferenced as nil.
        TOVA_ASSERT(row != nullptr);
        if (!row)
            return tova_false;
        name = row->fName;
        length = row->fNameLength;
    }
    // Table names end in a colon, while the search compares the bare field name, so "Date:" with
    // length 5 is searched as 4 characters. The test for length > 0 keeps the index from becoming
    // -1.
    if (length > 0 && name[length - 1] == ':')
        --length;
    return tova_inet_find_header_field(cursor, name, length);
}

// ---- Codecs --------------------------------------------------------------------------

int32_t tova_base64_decode_lines(const char* text, int32_t length, void* out, int32_t* out_count)
{
    // The decoder's count goes to out_count only; the return value speaks of the text, not of the
    // bytes written.
    const int32_t count = tova_base64_decode(text, length, out, 0, "\r\n", nullptr);
    Put(out_count, count);
    return length > 0 ? length : 0;
}

// With a nil out nothing is stored but everything is counted, so a first call can size the buffer.
// The write position never passes the read position, because no step writes more bytes than it
// reads; out may therefore be the text's own buffer.
int32_t tova_qp_decode(const char* text, int32_t length, void* out, int32_t* out_count)
{
    auto* o = static_cast<uint8_t*>(out);
    int32_t written = 0;
    auto emit = [&](uint8_t c) {
        if (o)
            o[written] = c;
        ++written;
    };
    // Both bytes must lie inside the text, so a CR as the last byte does not count as a line
    // break.
    auto crlf_at = [&](int32_t k) { return k + 1 < length && text[k] == '\r' && text[k + 1] == '\n'; };
    int32_t i = 0;
    while (i < length) {
        const uint8_t c = uint8_t(text[i]);
        if (c == '=') {
            // Tested before the hex digits: "ab=", CR LF, "cd" gives "abcd", with all three bytes
            // of the break gone.
            if (crlf_at(i + 1)) {  // a soft line break
                i += 3;
                continue;
            }
            // A digit beyond the end counts as -1, so "=4" at the very end is no escape: the
            // equals sign is written as it stands and the 4 is read as an ordinary character. A
            // full "=41" gives 16 * 4 + 1 = 65, the letter A.
            const int32_t hi = i + 1 < length ? tova_ss_digit_value(uint8_t(text[i + 1])) : -1;
            const int32_t lo = i + 2 < length ? tova_ss_digit_value(uint8_t(text[i + 2])) : -1;
            if (hi >= 0 && lo >= 0) {
                emit(uint8_t(16 * hi + lo));
                i += 3;
                continue;
            }
            emit(c);
            ++i;
        } else if (crlf_at(i)) {
            emit('\r');
            emit('\n');
            i += 2;
        } else if (c == ' ' || c == '\t') {
            // Looks one byte ahead: a blank directly before CR LF is not written.
            if (!crlf_at(i + 1))
                emit(c);
            ++i;
        } else {
            // A CR or LF that is not part of a pair also ends here and is dropped, as are bytes
            // from 0x7F up; such bytes reach the output only through an escape.
            if (c >= 0x21 && c <= 0x7E)
                emit(c);
            ++i;  // other control bytes are dropped
        }
    }
    Put(out_count, written);
    return i;
}

// The bound of three holds because a byte yields at most one "%HH". Called first with a nil out,
// the function gives a size that suffices for any text of that length; the second call returns the
// length really written.
int32_t tova_url_format_escape_ss(char* out, const char* text, int32_t length, int32_t charset)
{
    if (!out)
        return length > 0 ? length * 3 : 0;
    constexpr char kHex[] = "0123456789ABCDEF";
    int32_t written = 0;
    // Decoded in turn, so that an ISO-2022 set's shift state says which
    // bytes make a character; bytes that are no character, and a character
    // the text cuts short, are written as bytes.
    TCharSetDecoder decoder;
    TCharSetDecoder_Initialize(&decoder, charset);
    for (int32_t i = 0; i < length;) {
        TI18NChar ch;
        TCharSetDecoder_Decode(&decoder, text + i, length - i, &ch);
        // A positive fBytes is the character's length, a negative one the count of bytes that form
        // no character, and 0 means the text ends inside a character, so the rest is taken. In
        // each case n is at least 1, which keeps the loop moving.
        const int32_t n = ch.fBytes > 0 ? ch.fBytes : ch.fBytes < 0 ? -ch.fBytes : length - i;
        const uint8_t c = uint8_t(text[i]);
        // The byte value alone is not enough: in a shifted ISO-2022 state two bytes below 0x80 can
        // form one character. Its fBytes is then 2, and bytes 0x24 0x22 become "%24%22" instead of
        // being copied as ASCII.
        if (ch.fBytes == 1 && c < 0x80) {
            if (c == ' ') {
                out[written++] = '%';
                out[written++] = '2';
                out[written++] = '0';
            } else if (c == '\\') {
                out[written++] = '/';
            } else if (c > 0x20 && c < 0x7F) {
                // A percent sign is copied too, so "%20" in the text comes out unchanged.
                out[written++] = char(c);
            }
        } else {
            for (int32_t k = 0; k < n; ++k) {
                const uint8_t b = uint8_t(text[i + k]);
                out[written++] = '%';
                out[written++] = kHex[b >> 4];
                out[written++] = kHex[b & 15];
            }
        }
        i += n;
    }
    return written;
}

// The nil answer is an upper bound, since an escape shrinks from three bytes to one. Writing never
// overtakes reading, so out may be the text itself. A plus sign is not turned into a space.
int32_t tova_url_format_unescape_ss(char* out, const char* text, int32_t length)
{
    if (!out)
        return length > 0 ? length : 0;
    int32_t written = 0;
    for (int32_t i = 0; i < length; ++i) {
        // The test i + 2 < length needs both digits inside the text: "%2F" gives 16 * 2 + 15 = 47,
        // a slash, while a final "%2" is copied as it stands.
        if (text[i] == '%' && i + 2 < length && IsHex(uint8_t(text[i + 1])) && IsHex(uint8_t(text[i + 2]))) {
            out[written++] = char(16 * tova_ss_digit_value(uint8_t(text[i + 1])) + tova_ss_digit_value(uint8_t(text[i + 2])));
            // Skips the two digits; the loop's own step skips the percent sign.
            i += 2;
        } else {
            out[written++] = text[i];
        }
    }
    return written;
}

// ---- Values --------------------------------------------------------------------------

namespace {

// Needs exactly four parts that fill the whole range. Bytes may already be written when it answers
// false, so the caller parses into a local address.
bool ParseIPv4(const char* p, const char* end, uint8_t* bytes)
{
    int32_t part = 0;
    for (;;) {
        const char* start = p;
        int32_t v = 0;
        while (p < end && IsDigit(uint8_t(*p))) {
            // The limit is tested after each digit, so v never exceeds 255 * 10 + 9 = 2559 and
            // cannot overflow however many digits follow. Leading zeros are accepted and the part
            // stays decimal: "010" is 10.
            v = v * 10 + (*p - '0');
            if (v > 255)
                return false;  // a part past a byte names another host
            ++p;
        }
        // Refuses an empty part, as in "1..2.3" or after a final dot, and a fifth part before it
        // could be stored past the four bytes.
        if (p == start || part == 4)
            return false;
        bytes[part++] = uint8_t(v);
        if (p == end)
            return part == 4;
        if (*p != '.')
            return false;
        ++p;
    }
}

// Groups of hexadecimal digits separated by single colons, [p, end) maybe empty.
bool ParseGroups(const char* p, const char* end, uint16_t* groups, int32_t* count)
{
    *count = 0;
    // An empty side is valid because "::1" has no groups before its gap and "fe80::" none after
    // it.
    if (p == end)
        return true;
    for (;;) {
        const char* start = p;
        uint32_t v = 0;
        while (p < end && *p != ':') {
            // Refusing a digit once eight groups are stored keeps the index below from reaching 8,
            // the size of the caller's arrays.
            if (!IsHex(uint8_t(*p)) || p - start == 4 || *count == 8)
                return false;  // five digits would not fit the group's two bytes
            v = v * 16 + uint32_t(tova_ss_digit_value(uint8_t(*p)));
            ++p;
        }
        // An empty group means a colon at the start or two in a row; the caller has already cut
        // the text at "::", so neither belongs here.
        if (p == start)
            return false;
        groups[(*count)++] = uint16_t(v);
        if (p == end)
            return true;
        ++p;
        // A colon must be followed by another group, so "1:" is refused.
        if (p == end)
            return false;
    }
}

bool ParseIPv6(const char* p, const char* end, uint8_t* bytes)
{
    // Brackets are removed only as a pair; a single one stays and fails as a non-hex character.
    if (end - p >= 2 && *p == '[' && end[-1] == ']')
        ++p, --end;
    const char* gap = nullptr;
    for (const char* q = p; q + 1 < end; ++q)
        if (q[0] == ':' && q[1] == ':') {
            // Two gaps would leave open how many zero groups each stands for. The scan moves one
            // byte at a time, so ":::" counts as two gaps and is refused as well.
            if (gap)
                return false;
            gap = q;
        }
    uint16_t head[8], tail[8];
    int32_t heads = 0, tails = 0;
    if (gap) {
        if (!ParseGroups(p, gap, head, &heads) || !ParseGroups(gap + 2, end, tail, &tails))
            return false;
        // The gap has to stand for at least one group, so at most 7 may be written out, and at
        // least one must be.
        if (heads + tails > 7 || heads + tails == 0)
            return false;
    } else if (!ParseGroups(p, end, head, &heads) || heads != 8) {
        return false;
    }
    // The zeros set here fill the gap: heads go to the front and tails to the back. For "fe80::1"
    // all[0] is 0xfe80 and all[8 - 1 + 0] = all[7] is 1, which gives bytes 0xfe, 0x80, thirteen
    // zeros and 0x01.
    uint16_t all[8] = {};
    for (int32_t i = 0; i < heads; ++i)
        all[i] = head[i];
    for (int32_t i = 0; i < tails; ++i)
        all[8 - tails + i] = tail[i];
    for (int32_t i = 0; i < 8; ++i) {
        bytes[2 * i] = uint8_t(all[i] >> 8);
        bytes[2 * i + 1] = uint8_t(all[i]);
    }
    return true;
}

}  // namespace

// The characters choose the parser: digits and dots alone mean IPv4, anything else goes to
// ParseIPv6, where a host name fails. There is no fallback from one to the other. out_address is
// written only on success.
tova_bool tova_inet_parse_address(const char* text, int32_t length, TInetAddress* out_address)
{
    if (!text || length <= 0)
        return tova_false;
    const char* end = text + length;
    bool digits_and_dots = true;
    for (const char* p = text; p < end; ++p)
        digits_and_dots = digits_and_dots && (IsDigit(uint8_t(*p)) || *p == '.');
    // Cleared first, so the twelve bytes behind an IPv4 address are zero.
    TInetAddress a{};
    if (digits_and_dots) {
        if (!ParseIPv4(text, end, a.fBytes))
            return tova_false;
        a.fKind = 4;
    } else {
        if (!ParseIPv6(text, end, a.fBytes))
            return tova_false;
        a.fKind = 6;
    }
    *out_address = a;
    return tova_true;
}

// The results get their "none" values before any early return, so a caller may read them after a 0
// too.
tova_bool tova_inet_parse_content_type(const MIMEInfo* registry, const char* text, int32_t length,
                                       int32_t* out_mime_id, int32_t* out_charset)
{
    Put(out_mime_id, int32_t(-1));
    Put(out_charset, int32_t(-1));
    if (!text)
        return tova_false;
    tova_slice value = Stripped(text, text + (length > 0 ? length : 0));
    const char* end = value.s + value.len;
    const tova_slice type = Stripped(value.s, Find(value.s, end, ';'));
    Put(out_mime_id, MIMEInfo_IDFindByX(registry, type.s, type.len, TOVA_MIMEFIND_NAME));
    TInetHeaderCursor params{value.s, value.len, nullptr, 0, nullptr, 0};
    while (tova_inet_read_header_param(&params)) {
        // A charset whose name is not known does not end the loop, so a later charset parameter
        // can still answer.
        if (!tova_ss_iequal_ss(params.fName, params.fNameLength, "charset", 7))
            continue;
        if (const TCharSetInfo* set = CharSetInfo_Lookup(params.fValue, params.fValueLength)) {
            Put(out_charset, int32_t(set->fBase.fID));
            break;
        }
    }
    return tova_true;
}

// The return value counts recognised directives, repeats included; for a repeated max-age the last
// readable one stays.
int32_t tova_inet_parse_cache_control(const char* text, int32_t length, int32_t* out_max_age,
                                      tova_bool* out_no_cache, tova_bool* out_no_store,
                                      tova_bool* out_must_revalidate)
{
    Put(out_max_age, -1);
    Put(out_no_cache, tova_bool(tova_false));
    Put(out_no_store, tova_bool(tova_false));
    Put(out_must_revalidate, tova_bool(tova_false));
    if (!text || length <= 0)
        return 0;
    int32_t count = 0;
    const char* end = text + length;
    for (const char* p = text; p < end;) {
        const char* start = p;
        // Commas inside quotes do not split: no-cache="a, b" stays one directive. A quote that is
        // not closed runs to the end of the text.
        for (bool quoted = false; p < end && (quoted || *p != ','); ++p)
            quoted = *p == '"' ? !quoted : quoted;
        const tova_slice directive = Stripped(start, p);
        if (p < end)
            ++p;
        const char* d_end = directive.s + directive.len;
        const char* equals = Find(directive.s, d_end, '=');
        const tova_slice before = Stripped(directive.s, equals);
        // A max-age without an equals sign is not counted.
        if (tova_ss_equal_cs(before.s, before.len, "max-age") && equals < d_end) {
            const tova_slice after = Stripped(equals + 1, d_end);
            int32_t rest_length = 0;
            const char* rest = nullptr;
            tova_bool overflow = tova_false;
            const int32_t age = tova_ss_parse_long(after.s, after.len, &rest, &rest_length, 10, &overflow);
            // The parser leaves rest at the start when it found no number, so "max-age=abc" keeps
            // the -1 and adds nothing to the count.
            if (rest != after.s) {
                Put(out_max_age, age);
                ++count;
            }
        } else if (tova_ss_iequal_ss(before.s, before.len, "no-cache", 8)) {
            // Compared by the part before the equals sign, so no-cache with a field list counts as
            // well. The two directives below are compared whole and match only without an
            // argument.
            Put(out_no_cache, tova_bool(tova_true));
            ++count;
        } else if (tova_ss_iequal_ss(directive.s, directive.len, "no-store", 8)) {
            Put(out_no_store, tova_bool(tova_true));
            ++count;
        } else if (tova_ss_iequal_ss(directive.s, directive.len, "must-revalidate", 15)) {
            Put(out_must_revalidate, tova_bool(tova_true));
            ++count;
        }
    }
    return count;
}

tova_bool tova_inet_parse_disposition(TInetHeaderCursor* cursor, tova_bool* out_attachment)
{
    if (!cursor->fText || cursor->fLength <= 0)
        return tova_false;
    const char* end = cursor->fText + cursor->fLength;
    const tova_slice type = Stripped(cursor->fText, Find(cursor->fText, end, ';'));
    Put(out_attachment, tova_bool(tova_ss_iequal_ss(type.s, type.len, "attachment", 10)));
    // The dates and the size are read too (the handset collects them), but
    // only the file name is answered.
    constexpr int32_t kParams = 5;
    constexpr const char* kNames[kParams] = {"filename", "creation-date", "modification-date", "read-date", "size"};
    // The nil pointers set here mark a parameter as absent; a repeated parameter overwrites the
    // earlier one.
    tova_slice found[kParams] = {};
    TInetHeaderCursor params{cursor->fText, cursor->fLength, nullptr, 0, nullptr, 0};
    while (tova_inet_read_header_param(&params))
        for (int32_t k = 0; k < kParams; ++k)
            if (tova_ss_iequal_ss(params.fName, params.fNameLength, kNames[k], tova_strlen(kNames[k])))
                found[k] = {params.fValue, params.fValueLength};
    // The cursor is moved only now, since the walk used a copy. Without a file name its value is
    // empty but points at the end of the text, not nil.
    cursor->fText = end;
    cursor->fLength = 0;
    cursor->fValue = found[0].s ? found[0].s : end;
    cursor->fValueLength = found[0].len;
    return tova_true;
}

// For "HTTP/1.1 200 OK" with CR LF the break is at 15, so the offset is 0, the length 17 and the
// result 200.
int32_t tova_inet_parse_status_line(const char* text, int32_t length, int32_t* out_line_offset,
                                    int32_t* out_line_length)
{
    Put(out_line_offset, int32_t(0));
    Put(out_line_length, int32_t(0));
    if (!text)
        return -1;
    int32_t start = -1;
    // The first match counts wherever it stands, so text before the status line is skipped.
    for (int32_t i = 0; i + 5 <= length && start < 0; ++i)
        if (tova_ss_iequal_ss(text + i, 5, "HTTP/", 5))
            start = i;
    if (start < 0)
        return -1;
    int32_t line_break = start;
    while (line_break < length && text[line_break] != '\r' && text[line_break] != '\n')
        ++line_break;
    // Without its break the line may be incomplete; the offset and length then keep their zeros.
    if (line_break >= length)
        return -1;
    const int32_t line_end = line_break + (text[line_break] == '\r' && line_break + 1 < length && text[line_break + 1] == '\n' ? 2 : 1);
    // Set before the code is read, so the line's place is known even when no code follows and the
    // result is -1.
    Put(out_line_offset, start);
    Put(out_line_length, line_end - start);
    int32_t i = start;
    while (i < line_break && !IsBlank(text[i]))
        ++i;
    while (i < line_break && IsBlank(text[i]))
        ++i;
    // At most three digits are taken, so 999 is the highest result.
    int32_t code = 0, digits = 0;
    for (; digits < 3 && i < line_break && IsDigit(uint8_t(text[i])); ++digits, ++i)
        code = code * 10 + (text[i] - '0');
    return digits > 0 ? code : -1;
}

// The scheme is compared without regard to case. For an unknown scheme used stays 0, so out_rest
// receives the whole trimmed text, scheme word included.
int32_t tova_http_auth_read_header(const char* text, int32_t length, const char** out_rest,
                                   int32_t* out_rest_length)
{
    const char* s = text;
    int32_t n = text ? length : 0;
    tova_ss_strip(&s, &n);
    int32_t scheme = -1, used = 0;
    if (tova_ss_iprefix_cs(s, n, "Basic")) {
        scheme = 0;
        used = 5;
    } else if (tova_ss_iprefix_cs(s, n, "Digest")) {
        scheme = 1;
        used = 6;
    }
    const char* rest = s + used;
    int32_t rest_length = n - used;
    tova_ss_strip(&rest, &rest_length);
    Put(out_rest, rest);
    Put(out_rest_length, rest_length);
    return scheme;
}

}  // namespace tova2
