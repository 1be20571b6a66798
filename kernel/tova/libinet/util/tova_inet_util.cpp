// Internet utilities: header names, fields, parameters, ranges, boundaries, addresses and paths.
#include "tova/libinet/util/tova_inet_util.h"

#include "tova/libcrypt/tova_random.h"
#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/coll/tova_coll_token_gen.h"
#include "tova/libtova/reader/tova_inetmsg.h"

namespace {

// ---- Header-name table -----------------------------------------------------------------
constexpr auto MakeHeaderEntries()
{
    // The array is wrapped in a struct because a function cannot return a plain array.
    struct Entries {
        THTTPHeaderToken fRows[TOVA_TOKEN_HPHDR_ENUMS];
    } entries{};
    for (int32_t id = 0; id < TOVA_TOKEN_HPHDR_ENUMS; ++id) {
        // Row number and id are the same, which HTTPHeader_TokenOfID relies on when it indexes the
        // entries by id.
        entries.fRows[id].fToken.fID = int16_t(id);
        entries.fRows[id].fClass = tova_http_header_class(id);
    }
    return entries;
}

constexpr auto kHeaderEntries = MakeHeaderEntries();
// Built at compile time from the shared name table, so the pooled names keep their final ':' and
// callers that compare field names must drop it.
constexpr auto kHeaderTable =
    TToken_Generate<64, TToken_PoolBytes(tova_http_header_names), true>(tova_http_header_names, kHeaderEntries.fRows);

// ---- Small text helpers ----------------------------------------------------------------
TTextSlice Trimmed(TTextSlice s)
{
    // Only the local slice is narrowed; the result still points into the caller's text.
    tova_ss_trim(&s.s, &s.len);
    return s;
}

TTextSlice Trimmed(const char* from, const char* to) { return Trimmed(TTextSlice{from, int32_t(to - from)}); }

// Gives e when the byte is absent, so callers test the result against e before stepping past it.
const char* FindByte(const char* p, const char* e, char c)
{
    while (p < e && *p != c) ++p;
    return p;
}

// All decimal digits, at least one, within int32; false otherwise.
bool ReadDecimal(TTextSlice s, int32_t* out)
{
    if (s.len <= 0) return false;
    int64_t v = 0;
    for (int32_t i = 0; i < s.len; ++i) {
        if (!tova_isdigit(uint8_t(s.s[i]))) return false;
        v = v * 10 + (s.s[i] - '0');
        // Checking after each digit keeps v far below the 64-bit limit however long the text is;
        // "2147483648" fails on its last digit, and the output stays untouched.
        if (v > INT32_MAX) return false;
    }
    *out = int32_t(v);
    return true;
}

// Leading digits as a number, saturated at INT32_MAX; 0 without digits.
int32_t LeadingDecimal(TTextSlice s)
{
    // Stops at the first byte that is no digit: "60 s" gives 60.
    int64_t v = 0;
    for (int32_t i = 0; i < s.len && tova_isdigit(uint8_t(s.s[i])); ++i) {
        v = v * 10 + (s.s[i] - '0');
        if (v > INT32_MAX) return INT32_MAX;
    }
    return int32_t(v);
}

TTextSlice Unquoted(TTextSlice s)
{
    // The length test keeps a single '"' from serving as both opening and closing quote. Escapes
    // inside the quotes are left as they are.
    if (s.len >= 2 && s.s[0] == '"' && s.s[s.len - 1] == '"') return TTextSlice{s.s + 1, s.len - 2};
    return s;
}

// T is deduced from both arguments, so the pointer and the value must agree exactly; this is why
// callers cast tova_false and tova_true to tova_bool.
template <typename T>
void Put(T* out, T value)
{
    if (out) *out = value;
}

}  // namespace

// ---- Header names ----------------------------------------------------------------------
const THTTPHeaderToken* HTTPHeader_FindToken(const char* name, int32_t length)
{
    if (!name || length <= 0) return nullptr;
    const TToken* token = kHeaderTable.FindICS(name, length);
    return token ? kHeaderTable.EntryOf(token) : nullptr;
}

const THTTPHeaderToken* HTTPHeader_TokenOfID(int32_t id)
{
    // Ids outside 0 to 53 give null, so the index never leaves the table.
    return id >= 0 && id < TOVA_TOKEN_HPHDR_ENUMS ? &kHeaderTable.fEntries[id] : nullptr;
}

// The row must not be null. The name comes with its ':', which fToken.fNameLength counts too.
const char* HTTPHeader_TokenName(const THTTPHeaderToken* row) { return kHeaderTable.fPool + row->fToken.fNameOffset; }

// ---- Header fields ---------------------------------------------------------------------
tova_bool tova_inet_next_header_field(TInetHeaderScan* scan)
{
    TInetMsgScan s{scan->fRest, {}, {}};
    const int32_t r = TInetMsgTokenizer_NextField(&s, 0);
    // The cursor is stored even when no field was found, since tova_inet_find_header_field looks
    // at it to tell a skipped line from the end of the block.
    scan->fRest = s.fCursor;
    if (r != TOVA_INETMSG_FOUND) return tova_false;
    // The tokenizer delivers the name in fSecond and the value in fToken. Both slices point into
    // the header text and live only as long as it does.
    scan->fName = s.fSecond;
    scan->fValue = Trimmed(s.fToken);
    return tova_true;
}

// The scan goes on from fRest, so calling again after a hit finds the next field of the same name.
// To search from the top, the caller needs a fresh scan.
tova_bool tova_inet_find_header_field(TInetHeaderScan* scan, const char* name, int32_t name_len)
{
    for (;;) {
        if (tova_inet_next_header_field(scan)) {
            if (tova_ss_istreq_ss(scan->fName.s, scan->fName.len, name, name_len)) return tova_true;
            continue;
        }
        // A line that was no field (a status line, say) is passed over; an
        // empty line or the end of the text ends the block.
        const char* p = scan->fRest.s;
        // The length is tested first because p may stand at the end of the text. The empty slices
        // set below keep values of an earlier field from being taken for a result.
        if (scan->fRest.len <= 0 || *p == '\r' || *p == '\n') {
            scan->fValue = TTextSlice{p, 0};
            scan->fName = TTextSlice{p, 0};
            return tova_false;
        }
    }
}

tova_bool tova_inet_find_http_headerX(TInetHeaderScan* scan, const char* name, int32_t name_len_or_id)
{
    // With a null name the last argument is a header id; with a name it is the name's length.
    int32_t length = name_len_or_id;
    if (!name) {
        const THTTPHeaderToken* row = HTTPHeader_TokenOfID(name_len_or_id);
        TOVA_ASSERT(row != nullptr);
        if (!row) return tova_false;
        name = HTTPHeader_TokenName(row);
        length = row->fToken.fNameLength;
    }
    // Scanned field names carry no ':', so the table's "ETag:" of 5 bytes is compared as the 4
    // bytes "ETag".
    if (length > 0 && name[length - 1] == ':') --length;
    return tova_inet_find_header_field(scan, name, length);
}

tova_bool tova_inet_next_header_param(TInetHeaderScan* scan)
{
    TInetMsgScan s{scan->fRest, {}, {}};
    const int32_t r = TInetMsgTokenizer_NextParam(&s, 0);
    // As with fields, the cursor moves on whatever the result, so the next call continues after
    // this parameter.
    scan->fRest = s.fCursor;
    if (r != TOVA_INETMSG_FOUND) return tova_false;
    scan->fName = Trimmed(s.fSecond);
    // Trimming comes first so that the quotes stand at the ends; blanks inside the quotes survive.
    scan->fValue = Unquoted(Trimmed(s.fToken));
    return tova_true;
}

// ---- Directives and parameters ---------------------------------------------------------
int32_t tova_inet_parse_cache_control(const char* value, int32_t len, int32_t* out_max_age, tova_bool* out_no_cache,
                                      tova_bool* out_no_store, tova_bool* out_must_revalidate)
{
    // Defaults are written before the null test, so the outputs are set on every path; -1 means no
    // max-age was read.
    Put(out_max_age, -1);
    Put(out_no_cache, tova_bool(tova_false));
    Put(out_no_store, tova_bool(tova_false));
    Put(out_must_revalidate, tova_bool(tova_false));
    if (!value) return 0;
    int32_t count = 0;
    const char* p = value;
    const char* e = value + len;
    while (p < e) {
        const char* start = p;
        while (p < e && *p != ',') {
            // A comma inside quotes does not end the directive: no-cache="a, b", max-age=60 splits
            // into two directives, not three. An unclosed quote runs to the end of the value.
            if (*p == '"') {
                p = FindByte(p + 1, e, '"');
                if (p < e) ++p;
            } else {
                ++p;
            }
        }
        const TTextSlice directive = Trimmed(start, p);
        if (p < e) ++p;
        // Stray commas such as ", ," produce empty directives, which are not counted.
        if (directive.len == 0) continue;
        const char* d = directive.s;
        const char* de = d + directive.len;
        // Without '=' the search gives de, and the part before it is then the whole directive.
        const char* eq = FindByte(d, de, '=');
        const TTextSlice before = Trimmed(d, eq);
        if (tova_ss_iprefix_cs(d, directive.len, "max-age")) {
            if (eq < de && tova_ss_iprefix_cs(before.s, before.len, "max-age")) {
                const TTextSlice after = Trimmed(eq + 1, de);
                // "max-age=" without a value leaves -1 in place and is not counted. When the
                // directive is repeated, the last value wins and each one adds to the count.
                if (after.len > 0) {
                    Put(out_max_age, LeadingDecimal(after));
                    ++count;
                }
            }
        } else if (tova_ss_iprefix_cs(d, directive.len, "no-cache")) {
            // Comparing only the part before '=' lets no-cache="Set-Cookie" count as a plain
            // no-cache; the field list is not reported.
            if (tova_ss_istreq_cs(before.s, before.len, "no-cache")) {
                Put(out_no_cache, tova_bool(tova_true));
                ++count;
            }
        } else if (tova_ss_istreq_cs(d, directive.len, "no-store")) {
            Put(out_no_store, tova_bool(tova_true));
            ++count;
        } else if (tova_ss_istreq_cs(d, directive.len, "must-revalidate")) {
            Put(out_must_revalidate, tova_bool(tova_true));
            ++count;
        }
    }
    return count;
}

// The input is taken from fRest. The results are slices of that text, and a parameter that is not
// found stays a null slice.
tova_bool tova_inet_parse_disposition_params(TInetDisposition* record)
{
    const TTextSlice text = record->fRest;
    if (!text.s || text.len <= 0) return tova_false;
    const TTextSlice none{nullptr, 0};
    record->fType = record->fFilename = record->fCreationDate = none;
    record->fModificationDate = record->fReadDate = record->fSize = none;
    // Without a ';' the search stops at the end and the whole text becomes the type.
    record->fType = Trimmed(text.s, FindByte(text.s, text.s + text.len, ';'));
    struct Slot {
        const char* fName;
        TTextSlice* fSpan;
    };
    const Slot slots[] = {{"filename", &record->fFilename},
                          {"creation-date", &record->fCreationDate},
                          {"modification-date", &record->fModificationDate},
                          {"read-date", &record->fReadDate},
                          {"size", &record->fSize}};
    TInetHeaderScan scan{text, {}, {}};
    // Each match overwrites its slot, so the last of several equal parameters is kept. Unknown
    // names are passed over.
    while (tova_inet_next_header_param(&scan))
        for (const Slot& slot : slots)
            if (tova_ss_istreq_cs(scan.fName.s, scan.fName.len, slot.fName)) *slot.fSpan = scan.fValue;
    // An empty rest makes a further call on the same record return false.
    record->fRest = TTextSlice{text.s + text.len, 0};
    return tova_true;
}

// The span is input and output: the field value goes in, the filename comes out, as a null slice
// when there is none. On false neither the span nor the flag is changed.
tova_bool tova_inet_parse_disposition(TTextSlice* span, tova_bool* out_attachment)
{
    TInetDisposition record{};
    record.fRest = *span;
    if (!tova_inet_parse_disposition_params(&record)) return tova_false;
    Put(out_attachment, tova_ss_istreq_cs(record.fType.s, record.fType.len, "attachment"));
    *span = record.fFilename;
    return tova_true;
}

tova_bool tova_inet_parse_multipart_type(TInetMultipartType* record)
{
    // fBoundary brings in the field value and is about to be overwritten, so it is copied first.
    const TTextSlice value = record->fBoundary;
    const char* e = value.s + value.len;
    const TTextSlice empty{e, 0};
    // Cleared before the checks, so a refused value leaves four empty slices at the end of the
    // text rather than old contents.
    record->fBoundary = record->fType = record->fStart = record->fStartInfo = empty;
    if (!value.s || value.len <= 0) return tova_false;
    const char* semicolon = FindByte(value.s, e, ';');
    // Without a ';' there can be no parameters, hence no boundary, and even a "multipart/" type is
    // refused.
    if (semicolon >= e) return tova_false;
    const TTextSlice media = Trimmed(value.s, semicolon);
    if (!tova_ss_iprefix_cs(media.s, media.len, "multipart/")) return tova_false;
    TInetHeaderScan scan{value, {}, {}};
    while (tova_inet_next_header_param(&scan)) {
        const TTextSlice name = scan.fName;
        if (tova_ss_istreq_cs(name.s, name.len, "boundary")) record->fBoundary = scan.fValue;
        else if (tova_ss_istreq_cs(name.s, name.len, "type")) record->fType = scan.fValue;
        else if (tova_ss_istreq_cs(name.s, name.len, "start")) record->fStart = scan.fValue;
        else if (tova_ss_istreq_cs(name.s, name.len, "start-info")) record->fStartInfo = scan.fValue;
    }
    // True means a multipart type with a parameter section; fBoundary is still empty if no
    // boundary was among the parameters, so callers check its length.
    return tova_true;
}

int32_t tova_inet_parse_status_line(TString header, int32_t* out_line_offset, int32_t* out_line_length,
                                    int32_t* out_reason_offset, int32_t* out_reason_length)
{
    Put(out_line_offset, 0);
    Put(out_line_length, 0);
    // A reason offset of -1 means no reason text, which differs from an empty reason that has an
    // offset and length 0.
    Put(out_reason_offset, -1);
    Put(out_reason_length, 0);
    if (!header) return -1;
    // Results are handed out as offsets because the text is locked only during this call.
    TovaLocked<const char, TString> locked(header);
    const char* text = locked.get();
    if (!text) return -1;
    const int32_t length = tova_strlen(text);
    int32_t start = -1;
    // The first "HTTP/" in any case is taken wherever it stands, so text before the status line is
    // skipped and shows up in the line offset.
    for (int32_t i = 0; i + 5 <= length; ++i)
        if (tova_ss_iprefix_cs(text + i, length - i, "HTTP/")) {
            start = i;
            break;
        }
    if (start < 0) return -1;
    int32_t brk = start;
    while (brk < length && text[brk] != '\r' && text[brk] != '\n') ++brk;
    // A line without its line break may be incomplete and is not accepted.
    if (brk >= length) return -1;
    // The line length includes the break. "HTTP/1.1 200 OK\r\n" has brk 15 and line_end 17, and
    // gives code 200 with the reason at offset 13, length 2.
    const int32_t line_end = brk + (text[brk] == '\r' && brk + 1 < length && text[brk + 1] == '\n' ? 2 : 1);
    // Written before the code is read, so the line's place is known even when the digits are bad
    // and -1 is returned.
    Put(out_line_offset, start);
    Put(out_line_length, line_end - start);
    int32_t i = start;
    while (i < brk && text[i] != ' ' && text[i] != '\t') ++i;
    while (i < brk && (text[i] == ' ' || text[i] == '\t')) ++i;
    // Three digits or no status at all: a line that only looks like one must
    // not pass for a response.
    int32_t code = 0;
    for (int32_t k = 0; k < 3; ++k, ++i) {
        if (i >= brk || !tova_isdigit(uint8_t(text[i]))) return -1;
        code = code * 10 + (text[i] - '0');
    }
    while (i < brk && text[i] != ' ') ++i;
    // Just one space is skipped, so further spaces belong to the reason.
    if (i < brk) {
        Put(out_reason_offset, i + 1);
        Put(out_reason_length, brk - (i + 1));
    }
    return code;
}

// Works in place: written never passes r, because a fold of at least two bytes becomes one space
// and the rest is copied one to one.
int32_t tova_inet_unfold_header(TString header, int32_t* inout_length)
{
    if (!header || !inout_length) return TOVA_E_OK;
    int32_t written = 0;
    int32_t length = *inout_length;
    {
        // The lock is confined to this block so that it is released before the handle is resized
        // below.
        TovaLocked<char, TString> locked(header);
        char* text = locked.get();
        if (!text) return TOVA_E_OK;
        // Never past the text's own end, whatever length the caller gave.
        const int32_t text_length = tova_strlen(text);
        if (length > text_length || length < 0) length = text_length;
        int32_t r = 0;
        while (r < length) {
            const char c = text[r];
            if (c == '\r' || c == '\n') {
                const int32_t lb = (c == '\r' && r + 1 < length && text[r + 1] == '\n') ? 2 : 1;
                // Only a break followed by a space or tab is a fold. A break that ends the given
                // length is kept, as what follows it is not looked at.
                if (r + lb < length && (text[r + lb] == ' ' || text[r + lb] == '\t')) {
                    r += lb;
                    while (r < length && (text[r] == ' ' || text[r] == '\t')) ++r;
                    // The break and the whole run of blanks become one space: "a\r\n  b" shrinks
                    // from 6 bytes to the 3 of "a b".
                    text[written++] = ' ';
                    continue;
                }
                for (int32_t k = 0; k < lb; ++k) text[written++] = text[r++];
                continue;
            }
            text[written++] = text[r++];
        }
        // Text after the given length, such as a body, slides down to close the hole. The extra
        // byte is the terminator.
        if (written < length) tova_memmove(text + written, text + length, tova_strlen(text + length) + 1);
    }
    // The text is already unfolded and terminated in place, so the new length
    // holds even when the block cannot shrink.
    *inout_length = written;
    // Equal lengths mean no fold was removed, so there is nothing to shrink.
    if (written == length) return TOVA_E_OK;
    // Measured anew because the string may hold more text after the unfolded part; written alone
    // would cut it off.
    const int32_t rest = TString_Length(header);
    return tova_std_vhandle_realloc(header, rest + 1) ? TOVA_E_OK : TOVA_E_NOMEM;
}

// ---- Ranges ----------------------------------------------------------------------------
tova_bool tova_inet_read_content_range(const char* value, int32_t len, int32_t* out_first, int32_t* out_last,
                                       int32_t* out_total)
{
    // The outputs change again only at the very end, so a value that fails halfway leaves -1 in
    // all three.
    Put(out_first, -1);
    Put(out_last, -1);
    Put(out_total, -1);
    if (!value) return tova_false;
    const TTextSlice text = Trimmed(TTextSlice{value, len});
    const char* e = text.s + text.len;
    const char* space = FindByte(text.s, e, ' ');
    // The unit must be "bytes", in any case, and be followed by a space.
    if (space >= e || !tova_ss_istreq_cs(text.s, int32_t(space - text.s), "bytes")) return tova_false;
    const char* slash = FindByte(space + 1, e, '/');
    if (slash >= e) return tova_false;
    const TTextSlice total_text = Trimmed(slash + 1, e);
    const TTextSlice span_text = Trimmed(space + 1, slash);
    if (total_text.len == 0) return tova_false;
    int32_t total = -1;
    // A total of "*" is allowed and stays -1 for unknown; a total of 0 is refused.
    if (!tova_ss_streq_cs(total_text.s, total_text.len, "*") && (!ReadDecimal(total_text, &total) || total <= 0))
        return tova_false;
    int32_t first = -1;
    int32_t last = -1;
    if (!tova_ss_streq_cs(span_text.s, span_text.len, "*")) {
        const char* se = span_text.s + span_text.len;
        const char* dash = FindByte(span_text.s, se, '-');
        if (dash >= se) return tova_false;
        // ReadDecimal accepts digits only, so a missing end as in "5-" or a sign makes the range
        // unreadable.
        if (!ReadDecimal(Trimmed(span_text.s, dash), &first) || !ReadDecimal(Trimmed(dash + 1, se), &last))
            return tova_false;
        if (last < first || (total != -1 && last > total)) return tova_false;
    }
    Put(out_first, first);
    Put(out_last, last);
    Put(out_total, total);
    return tova_true;
}

namespace {

bool FindHeader(const TTextSlice* header, int32_t id, TTextSlice* out_value)
{
    // A new scan from the top for each lookup makes the order of the fields irrelevant and leaves
    // the caller's slice unchanged.
    TInetHeaderScan scan{*header, {}, {}};
    if (!tova_inet_find_http_headerX(&scan, nullptr, id)) return false;
    *out_value = scan.fValue;
    return true;
}

bool Given(const TTextSlice* s) { return s && s->s && s->len > 0; }

}  // namespace

// Compares a partial response with what the caller expects. A position or total that disagrees
// gives TOVA_E_INVAL, while a changed validator, an unreadable range or a wrong length gives -1.
int32_t tova_inet_check_206_headers(const TTextSlice* header, const TTextSlice* etag, const TTextSlice* last_modified,
                                    int32_t first_byte_pos, int32_t last_pos, int32_t total_length,
                                    int32_t range_length)
{
    TOVA_ASSERT(first_byte_pos >= 0);
    if (!Given(header)) return -1;
    TTextSlice value{};
    // A validator is compared only when the caller has one and the header carries one; absence on
    // either side is no mismatch.
    if (Given(etag) && FindHeader(header, TOVA_HPHDR_ETAG, &value) &&
        !tova_ss_streq_ss(value.s, value.len, etag->s, etag->len))
        return -1;
    // The dates are compared as text, so the same moment written in another form counts as a
    // change.
    if (Given(last_modified) && FindHeader(header, TOVA_HPHDR_LAST_MODIFIED, &value) &&
        !tova_ss_streq_ss(value.s, value.len, last_modified->s, last_modified->len))
        return -1;
    // Without the field there are no positions to compare, and the response passes on its
    // validators alone.
    if (!FindHeader(header, TOVA_HPHDR_CONTENT_RANGE, &value)) return TOVA_E_OK;
    int32_t first = -1;
    int32_t last = -1;
    int32_t total = -1;
    // A "*" span can be read but names no position, so it is refused here.
    if (!tova_inet_read_content_range(value.s, value.len, &first, &last, &total) || first < 0) return -1;
    // -1 stands for unknown in total_length, last_pos and the field's total, and turns off that
    // comparison; the first byte must always agree.
    if ((total != -1 && total_length != -1 && total != total_length) || first != first_byte_pos ||
        (last_pos != -1 && last != last_pos))
        return TOVA_E_INVAL;
    // In 64 bits: a span of 2^31 bytes ("0-2147483647") would wrap.
    if (range_length != -1 && range_length != int64_t(last) - first + 1) return -1;
    return TOVA_E_OK;
}

int32_t tova_inet_read_range_headers(const TTextSlice* header, int32_t status, int32_t whole_length,
                                     int32_t* out_first, int32_t* out_length, int32_t* out_total)
{
    // The fallback for every failure: the outputs describe the whole body from byte 0, so they are
    // set even when an error is returned.
    auto whole = [&](int32_t result) {
        Put(out_first, 0);
        Put(out_length, whole_length);
        Put(out_total, whole_length);
        return result;
    };
    TTextSlice value{};
    if (!Given(header) || !FindHeader(header, TOVA_HPHDR_CONTENT_RANGE, &value)) return whole(TOVA_E_NOTFOUND);
    int32_t first = -1;
    int32_t last = -1;
    int32_t total = -1;
    if (!tova_inet_read_content_range(value.s, value.len, &first, &last, &total)) return whole(TOVA_E_INVAL);
    if (status == 206 && first < 0) return whole(TOVA_E_INVAL);
    // A span of 2^31 bytes has no 32-bit length: unreadable, like any other.
    if (first >= 0 && int64_t(last) - first + 1 > INT32_MAX) return whole(TOVA_E_INVAL);
    Put(out_first, first);
    // "*" names no bytes: a length of none, not the one byte last - first + 1 would give.
    Put(out_length, first < 0 ? 0 : last - first + 1);
    // For "bytes 500-999/2000" the outputs are 500, 500 and 2000; a total of "*" is passed on as
    // -1.
    Put(out_total, total);
    return TOVA_E_OK;
}

// ---- Boundaries ------------------------------------------------------------------------
const char* tova_inet_fixed_boundary(tova_bool closing)
{
    static constexpr char kOpen[] = "-----------------------------3943144700513\r\n";
    static constexpr char kClose[] = "-----------------------------3943144700513--\r\n";
    // Counts 29 dashes, 13 digits, the line break and the terminator, 45 bytes in all; the closing
    // form adds two dashes. An edit to one string alone fails to compile.
    static_assert(sizeof(kOpen) == 29 + 13 + 2 + 1 && sizeof(kClose) == sizeof(kOpen) + 2);
    return closing ? kClose : kOpen;
}

TString tova_inet_new_boundary()
{
    static constexpr char kChars[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // No source text is given; the loop below writes each character.
    const TString string = String_NewSS(nullptr, TOVA_INET_BOUNDARY_LENGTH);
    if (!string) return string;
    TovaLocked<char, TString> locked(string);
    // The bound 62 is the 10 digits and twice 26 letters, which leaves out the terminator of
    // kChars.
    for (int32_t i = 0; i < TOVA_INET_BOUNDARY_LENGTH; ++i) locked[i] = kChars[tova_random_under(62)];
    locked[TOVA_INET_BOUNDARY_LENGTH] = 0;
    return string;
}

// ---- Addresses, paths, names -----------------------------------------------------------
tova_bool tova_inet_parse_address(const char* text, int32_t len, TInetAddress* out_address)
{
    if (!text || len < 0) return tova_false;
    int32_t dots = 0;
    bool dotted = true;
    for (int32_t i = 0; i < len; ++i) {
        // One byte that is neither digit nor dot sends the text to the IPv6 parser. Plain digits
        // such as "1234" stay here and fail for lack of dots.
        if (text[i] == '.') ++dots;
        else if (!tova_isdigit(uint8_t(text[i]))) dotted = false;
    }
    if (!dotted) return tova_inet_parse_ipv6(text, len, out_address);
    // Exactly four parts of 0 to 255: a part cut to 8 bits ("1.2.3.300" as
    // 1.2.3.44), an empty part or a fifth one would connect another host than
    // the one named.
    if (dots != 3) return tova_false;
    uint8_t bytes[4] = {};
    const char* p = text;
    const char* e = text + len;
    for (int32_t k = 0; k < 4; ++k) {
        const char* end = k < 3 ? FindByte(p, e, '.') : e;
        // Refuses an empty part, as in "1..2.3".
        if (end == p) return tova_false;
        uint32_t v = 0;
        for (const char* q = p; q < end; ++q) {
            v = v * 10 + uint32_t(*q - '0');
            // Tested at each digit, so v never exceeds 2559 and cannot wrap on a long run of
            // digits. Leading zeros are read as decimal.
            if (v > 255) return tova_false;
        }
        bytes[k] = uint8_t(v);
        p = end < e ? end + 1 : e;
    }
    // Built aside and copied out last, so a refused text leaves the caller's address unchanged.
    TInetAddress address{};
    address.fFamily = 4;
    tova_memcpy(address.fBytes, bytes, 4);
    *out_address = address;
    return tova_true;
}

tova_bool tova_inet_parse_ipv6(const char* text, int32_t len, TInetAddress* out_address)
{
    if (!text || len <= 0) return tova_false;
    // Brackets are removed only as a pair: "[::1]" is read as "::1", while a single bracket fails
    // the byte test below.
    if (len >= 2 && text[0] == '[' && text[len - 1] == ']') {
        ++text;
        len -= 2;
    }
    // After this only hex digits and ':' remain, which the digit conversion below depends on.
    // Dotted tails and zone suffixes are refused.
    for (int32_t i = 0; i < len; ++i)
        if (!tova_ishexdigit(uint8_t(text[i])) && text[i] != ':') return tova_false;
    uint16_t groups[8] = {};
    int32_t count = 0;
    // The number of groups before the "::", or -1 while none was seen.
    int32_t gap = -1;
    const char* p = text;
    const char* e = text + len;
    // A leading "::" is handled ahead of the loop, which expects each round to start at a group.
    // Alone, it gives the all-zero address.
    if (e - p >= 2 && p[0] == ':' && p[1] == ':') {
        gap = 0;
        p += 2;
    } else if (p < e && *p == ':') {
        return tova_false;
    }
    while (p < e) {
        const char* start = p;
        uint32_t v = 0;
        while (p < e && *p != ':') v = v << 4 | uint32_t(tova_digit_value(uint8_t(*p++)));
        // A group of more than four digits holds no two bytes: cut, it would name another host.
        if (p == start || p - start > 4 || count == 8) return tova_false;
        groups[count++] = uint16_t(v);
        if (p >= e) break;
        ++p;  // the ':'
        if (p < e && *p == ':') {
            // A second "::" would leave open how many zero groups each one stands for.
            if (gap >= 0) return tova_false;
            gap = count;
            ++p;
        } else if (p >= e) {
            if (count == 8) return tova_false;
            groups[count++] = 0;  // an empty last group
        }
    }
    // Without "::" all eight groups must be written out.
    if (gap < 0 && count != 8) return tova_false;
    TInetAddress address{};
    address.fFamily = 6;
    // Groups after the gap are counted so that they can be placed at the end of the address.
    const int32_t tail = gap < 0 ? 0 : count - gap;
    for (int32_t k = 0; k < count; ++k) {
        // For "fe80::1" count is 2, gap 1 and tail 1: group 0 stays in slot 0, group 1 goes to
        // slot 7, and the slots between keep their zeros.
        const int32_t slot = (gap >= 0 && k >= gap) ? 8 - tail + (k - gap) : k;
        // The high byte goes first, which is network order.
        address.fBytes[2 * slot] = uint8_t(groups[k] >> 8);
        address.fBytes[2 * slot + 1] = uint8_t(groups[k]);
    }
    *out_address = address;
    return tova_true;
}

