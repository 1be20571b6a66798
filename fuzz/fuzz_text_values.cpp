// Fuzz target of the texts a page or a header hands the core library as
// values: dates, numbers, escapes, attribute values, input masks, telephone
// links and splits.
//
// Input: one byte choosing the reader, one byte of its options, then the
// text (each reader gets its own copy of exactly that many bytes, so a read
// past it trips the address sanitizer). A writer whose measure and output
// differ, a slice outside its text, an unescaped escape that is not the
// original, or a leak aborts.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_peers.h"
#include "tova/libtova/clib/tova_clib_format.h"
#include "tova/libtova/clib/tova_clib_split.h"
#include "tova/libtova/clib/tova_clib_time.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/util/tova_telurl.h"
#include "tova/libtova/util/tova_www_util.h"

namespace {

// The tank's memory, handed over once at the first input and kept for the whole process. What one
// reader fails to free stays taken for the inputs after it, which is why usage is compared around
// each run.
alignas(16) uint8_t gArea[2 * 1024 * 1024];

// A slice must lie inside [text, text + length].
void CheckInside(const char* s, int32_t n, const char* text, int32_t length)
{
    // A null slice passes only with length 0. This also covers empty input, which most readers
    // receive as a null text.
    if (s == nullptr) {
        if (n != 0)
            abort();
        return;
    }
    // The end itself is a legal start for an empty slice: with 5 bytes of text, s = text + 5 and n
    // = 0 passes, n = 1 aborts. The sign of n is tested first, so s + n is formed only for lengths
    // of 0 or more.
    if (n < 0 || s < text || s + n > text + length)
        abort();
}

// Takes a parsed time to a calendar date and back, which must give the same day and millisecond. A
// text that does not parse ends the run early, as there is no time to check.
void Dates(const char* text, int32_t length, uint8_t options)
{
    TTime time{};
    if (!tova_time_parse(text, length, options & 7, &time))
        return;
    TDate date;
    tova_time_utcdate(&time, &date);
    TTime back;
    tova_time_utctime(&date, &back);
    // Normalised only after the date was made from the parser's own value, so the round trip must
    // agree with the normalised time even where the parser left it in another form.
    tova_time_normalize(&time);
    if (back.day != time.day || back.msec != time.msec)
        abort();
    static const char* const kFormats[] = {"%a, %d %b %Y %H:%M:%S GMT", "%A %B %d %y %j %p %I %E", "%m/%d/%Y %F %w %#d %z %%"};
    const char* format = kFormats[options % 3];
    const int32_t needed = tova_time_format(nullptr, 0, format, &date);
    if (needed < 0)
        abort();
    std::vector<char> buffer(size_t(needed) + 1);
    // The writer gets one byte more than was measured yet must return the measured count, so that
    // extra byte is not part of the result.
    const int32_t written = tova_time_format(buffer.data(), needed + 1, format, &date);
    if (written != needed)
        abort();
}

void Numbers(const char* text, int32_t length, uint8_t options)
{
    const char* rest;
    int32_t rest_length;
    tova_bool overflow;
    const int32_t base = options % 38;  // the bases outside 2-36 included
    tova_ss_to_long(text, length, &rest, &rest_length, base, &overflow);
    CheckInside(rest, rest_length, text, length);
    // The rest must be a suffix of the text, not merely lie inside it: a reader that consumes 2 of
    // 3 bytes must leave text + 2 with length 1.
    if (rest + rest_length != text + length)
        abort();
    tova_ss_to_ulong(text, length, &rest, &rest_length, base, &overflow);
    CheckInside(rest, rest_length, text, length);
    // The width is the first four bytes, lowest first. Going through uint8_t and uint32_t keeps a
    // byte above 127 from spreading its sign or overflowing the shift; four bytes of 0xFF give -1.
    int32_t width = length >= 4 ? int32_t(uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 |
                                           uint32_t(uint8_t(text[2])) << 16 | uint32_t(uint8_t(text[3])) << 24)
                                : 0;
    // Bounds the output buffer while keeping the sign, on which the remainder depends: 5000
    // becomes 904, -5000 becomes -904, and 4096 itself stays.
    if (width > 4096 || width < -4096)
        width %= 4096;
    const uint8_t pad = length >= 5 ? uint8_t(text[4]) : '0';
    const int32_t needed = tova_format_padded_radix(nullptr, uint32_t(length), base, pad, width, options & 1);
    if (needed < 0)
        abort();
    // The number written is the text's length, not its contents. The buffer has no spare byte, so
    // even a terminator written after the digits would trip the sanitizer.
    std::vector<char> buffer(static_cast<size_t>(needed));
    if (tova_format_padded_radix(buffer.data(), uint32_t(length), base, pad, width, options & 1) != needed)
        abort();
}

// Bit 1 of the options picks the URI or the URL escaper, and must pick the same one for measuring
// and writing. Both outputs go through the one unescaper, which has to restore the input byte for
// byte.
void Escapes(const char* text, int32_t length, uint8_t options)
{
    const bool upper = options & 1;
    const int32_t needed = options & 2 ? tova_format_uri_escape(nullptr, text, length, upper)
                                       : tova_format_url_escape(nullptr, text, length, upper);
    std::vector<char> escaped(static_cast<size_t>(needed));
    const int32_t written = options & 2 ? tova_format_uri_escape(escaped.data(), text, length, upper)
                                        : tova_format_url_escape(escaped.data(), text, length, upper);
    if (written != needed)
        abort();
    std::vector<char> back(static_cast<size_t>(needed));
    if (tova_format_url_unescape(back.data(), escaped.data(), needed) != length ||
        (length > 0 && memcmp(back.data(), text, size_t(length)) != 0))
        abort();
    // Unescaping never lengthens a text; collapsing never either.
    std::vector<char> raw(static_cast<size_t>(length));
    // Here the input itself is treated as escaped text, so broken and cut escapes reach the
    // unescaper. The measure is tested before the write, because raw holds just length bytes.
    if (tova_format_url_unescape(nullptr, text, length) > length ||
        tova_format_url_unescape(raw.data(), text, length) > length)
        abort();
    const int32_t collapsed = tova_format_collapse_space(nullptr, text, length, options & 4);
    if (collapsed > length || tova_format_collapse_space(raw.data(), text, length, options & 4) != collapsed)
        abort();
}

void Attributes(const char* text, int32_t length, uint8_t options)
{
    int32_t value, kind;
    // The results of these five calls are dropped; they run only to show reads outside the text.
    WWWUtil_ParseLength(text, length, options & 1, &value, &kind);
    WWWUtil_ParseColor(text, length);
    WWWUtil_ParseBool(text, length);
    WWWUtil_ParseKeywordSet(text, length);
    WWWUtil_IsScriptType(text, length, options & 2);
    const int32_t count = WWWUtil_ParseMultiLength(text, length, nullptr, nullptr);
    // Even an empty text counts as one length, and each byte can add at most one more: 3 bytes
    // give 1 to 4. The arrays below are sized by this count.
    if (count < 1 || count > length + 1)
        abort();
    std::vector<int32_t> values(static_cast<size_t>(count));
    std::vector<uint8_t> kinds(static_cast<size_t>(count));
    if (WWWUtil_ParseMultiLength(text, length, values.data(), kinds.data()) != count)
        abort();
    int32_t delay;
    const char* target;
    int32_t target_length;
    if (WWWUtil_ParseRefresh(text, length, &delay, &target, &target_length)) {
        if (delay < 0)
            abort();
        CheckInside(target, target_length, text, length);
    }
}

void Masks(const char* text, int32_t length, uint8_t options)
{
    // The mask is the text's first part, up to a '|'; the field's text the rest.
    const char* bar = static_cast<const char*>(memchr(text, '|', size_t(length)));
    // For "AB|xy" the mask is "AB" and the field "xy"; without a bar the whole text is the mask
    // and the field is empty.
    const int32_t mask_length = bar ? int32_t(bar - text) : length;
    // A copy of its own, so that reading past the mask trips the sanitizer instead of landing on
    // the bar and the field behind it.
    std::vector<char> mask(text, text + mask_length);
    WWWUtil_InputFormatLength(mask.data(), mask_length);
    const char* field = bar ? bar + 1 : text + length;
    const int32_t field_length = int32_t(text + length - field);
    TString string = String_NewSS(field, field_length);
    if (!string)
        return;
    WWWUtil_CheckInputFormat(string, mask.data(), mask_length, options % 40);
    tova_std_vhandle_free(string);
}

void Telephone(const char* text, int32_t length, uint8_t options)
{
    TTelURL url{};
    // fRest is both the input and, after parsing, what is left over, so it is checked along with
    // the parts. The slices are looked at only when the parser reports success.
    url.fRest = {text, length};
    if (TelURL_Parse(&url, options % 40, options & 0x80 ? TOVA_TELURL_ANY_CHARS : 0)) {
        CheckInside(url.fScheme.s, url.fScheme.len, text, length);
        CheckInside(url.fNumber.s, url.fNumber.len, text, length);
        CheckInside(url.fPostDial.s, url.fPostDial.len, text, length);
        CheckInside(url.fRest.s, url.fRest.len, text, length);
        const int32_t dial = TelURL_CountDialChars(url.fNumber.s, url.fNumber.len);
        if (dial < 0 || dial > url.fNumber.len)
            abort();
    }
}

void Splits(const char* text, int32_t length, uint8_t options)
{
    // The pattern is the text's first part, up to a NUL; the splits walk the rest.
    const char* nul = static_cast<const char*>(memchr(text, 0, size_t(length)));
    // The pattern is passed on in place as a C string, so its NUL must exist; at most 255 bytes
    // may precede it.
    if (nul == nullptr || nul - text >= 256)  // patterns are short by contract
        return;
    const char* body = nul + 1;
    const int32_t body_length = int32_t(text + length - body);
    std::vector<char> copy(body, body + body_length);
    const char* start = copy.data();
    const int32_t mode = 1 + options % 3;
    TSplitCursor cursor{};
    cursor.fRest = {start, body_length};
    // A body of n bytes gets at most n + 2 calls, so the loop ends even if a splitter keeps
    // finding tokens without shortening the rest.
    for (int32_t steps = 0; steps <= body_length + 1; ++steps) {
        tova_bool found;
        // The shift binds before the mask, so bits 3-5 pick the splitter while the mode comes from
        // the whole byte: options 41 gives splitter 5 and mode 3.
        switch (options >> 3 & 7) {
        case 0: found = tova_split_at_cs(&cursor, text, mode); break;
        case 1: found = tova_split_at_ics(&cursor, text, mode); break;
        case 2: found = tova_split_at_chars(&cursor, text, mode); break;
        case 3: found = tova_split_token_cs(&cursor, text); break;
        case 4: found = tova_split_at_eol(&cursor, mode); break;
        // With an empty pattern text[0] is the NUL itself, so the split character is then 0.
        case 5: found = tova_rsplit_at_char(&cursor, uint8_t(text[0]), mode); break;
        case 6: found = tova_split_at_not_chars(&cursor, text, mode); break;
        default: found = tova_split_token_not_cs(&cursor, text); break;
        }
        // Checked before found is consulted: a failed split must also leave both slices inside the
        // body.
        CheckInside(cursor.fToken.s, cursor.fToken.len, start, body_length);
        CheckInside(cursor.fRest.s, cursor.fRest.len, start, body_length);
        if (!found || cursor.fRest.len == 0)
            break;
    }
}

// Needs at least the two leading bytes, which the caller has checked. The reader byte is taken
// modulo 7, so 9 selects the escapes.
void Run(const uint8_t* data, size_t size)
{
    const uint8_t reader = data[0], options = data[1];
    const int32_t length = int32_t(size - 2);
    std::vector<char> text(data + 2, data + size);
    // Empty input becomes a null pointer, so the readers meet null with length 0. Masks and splits
    // get "" instead, since they search the text with memchr and step pointers through it.
    const char* p = length ? text.data() : nullptr;
    switch (reader % 7) {
    case 0: Dates(p, length, options); break;
    case 1: Numbers(p, length, options); break;
    case 2: Escapes(p, length, options); break;
    case 3: Attributes(p, length, options); break;
    case 4: Masks(p ? p : "", length, options); break;
    case 5: Telephone(p, length, options); break;
    default: Splits(p ? p : "", length, options); break;
    }
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs at the first input only, and its outcome is kept: if the tank could not start, every
    // later input returns at once.
    static bool started = tova_std_memory_initialize(gArea, sizeof gArea);
    if (!started || size < 2 || size > 4096)
        return 0;
    const TTankUsage before = FuzzTankUsage();
    Run(data, size);
    // By now Run has returned and its locals are destroyed, so tank memory still held beyond the
    // earlier figure was left by a reader.
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
