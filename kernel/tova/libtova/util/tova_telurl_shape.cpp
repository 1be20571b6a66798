// Telephone links: the shape of a number text (scheme, number, post-dial
// sequence) and its dial characters, apart from the character-set check, so
// that code without this line's character sets can take it alone.
#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_split.h"
#include "tova/libtova/util/tova_telurl.h"

// Classifies the bytes of a telephone text and cuts it into scheme, number and post-dial run.
// ParseShape splits at the first slash, gives the left part to ParseNumber and the right part to
// ParsePostDial, and accepts only if neither leaves anything unexplained between them. The slices
// point into the input text; nothing is copied.
tova_bool TelURL_IsDialChar(uint8_t byte) { return tova_isdigit(byte) || byte == '#' || byte == '*'; }

tova_bool TelURL_IsSeparator(uint8_t byte)
{
    return byte == ' ' || byte == '(' || byte == ')' || byte == '-' || byte == '.';
}

tova_bool TelURL_IsNumberChar(uint8_t byte)
{
    return TelURL_IsDialChar(byte) || TelURL_IsSeparator(byte) || byte == '+';
}

tova_bool TelURL_IsPostDialChar(uint8_t byte)
{
    return tova_isdigit(byte) || byte == '#' || byte == '*' || byte == ',' || byte == '/';
}

// The scheme slice is everything before the number, leading white space included: "  tel:123"
// gives "  tel:" and "123". The outputs are not written on failure.
tova_bool TelURL_ParseNumber(TTextSlice in_text, TTextSlice* out_scheme, TTextSlice* out_number, TTextSlice* out_rest)
{
    const char* p = in_text.s;
    int32_t len = in_text.len;
    tova_ss_skip_space(&p, &len);

    TSplitCursor cursor;
    cursor.fRest = {p, len};
    // "tel-av:" holds a number character of its own; cut past the colon first.
    if (tova_ss_iprefix_cs(p, len, "tel:") || tova_ss_iprefix_cs(p, len, "tel-av:"))
        tova_split_at_char(&cursor, ':', TOVA_SPLIT_WITH_TOKEN);
    if (!tova_split_at_fn(&cursor, TelURL_IsNumberChar, TOVA_SPLIT_WITH_REST))
        return tova_false;

    const char* start = cursor.fRest.s;
    const char* end = start + cursor.fRest.len;
    const char* q = start;
    // A plus sign is taken only as the first character; a later one ends the number.
    if (q < end && *q == '+')
        ++q;
    for (;;) {
        while (q < end && TelURL_IsDialChar(static_cast<uint8_t>(*q)))
            ++q;
        if (q >= end)
            break;
        // A separator is taken only if no second one follows: "555-01" is one number, while
        // "555--01" stops at "555" with "--01" left over. A single separator at the very end still
        // belongs to the number.
        if (TelURL_IsSeparator(static_cast<uint8_t>(*q)) &&
            (q + 1 >= end || !TelURL_IsSeparator(static_cast<uint8_t>(q[1])))) {
            ++q;
            continue;
        }
        break;
    }
    *out_scheme = {in_text.s, static_cast<int32_t>(start - in_text.s)};
    *out_number = {start, static_cast<int32_t>(q - start)};
    *out_rest = {q, static_cast<int32_t>(end - q)};
    return tova_true;
}

void TelURL_ParsePostDial(TTextSlice in_text, TTextSlice* out_junk, TTextSlice* out_post_dial, TTextSlice* out_rest)
{
    TSplitCursor cursor;
    cursor.fRest = in_text;
    tova_split_at_fn(&cursor, TelURL_IsPostDialChar, TOVA_SPLIT_WITH_REST);
    *out_junk = cursor.fToken;
    tova_split_at_not_fn(&cursor, TelURL_IsPostDialChar, TOVA_SPLIT_WITH_REST);
    *out_post_dial = cursor.fToken;
    *out_rest = cursor.fRest;
}

// "tel:+1 555-0100/12" gives scheme "tel:", number "+1 555-0100" and post-dial "/12", the slash
// staying with the right part. The slices are stored only once both halves have passed.
tova_bool TelURL_ParseShape(TTelURL* io_url)
{
    TSplitCursor cursor;
    cursor.fRest = io_url->fRest;
    tova_split_at_char(&cursor, '/', TOVA_SPLIT_WITH_REST);

    TTextSlice scheme, number, after_number, junk, post_dial, rest;
    if (!TelURL_ParseNumber(cursor.fToken, &scheme, &number, &after_number) || after_number.len != 0)
        return tova_false;
    TelURL_ParsePostDial(cursor.fRest, &junk, &post_dial, &rest);
    if (junk.len != 0)
        return tova_false;
    io_url->fScheme = scheme;
    io_url->fNumber = number;
    io_url->fPostDial = post_dial;
    io_url->fRest = rest;
    return tova_true;
}

// Separators do not count, and a plus sign counts as one only while nothing has been counted:
// "(+49) 30" gives 5, "+49+1" gives 4.
int32_t TelURL_CountDialChars(const char* text, int32_t length)
{
    if (text == nullptr || length <= 0)
        return 0;
    int32_t n = 0;
    int32_t i = 0;
    if (text[0] == '+') {
        n = 1;
        i = 1;
    }
    for (; i < length; ++i) {
        uint8_t c = static_cast<uint8_t>(text[i]);
        if (TelURL_IsDialChar(c))
            ++n;
        if (n == 0 && c == '+')
            n = 1;
    }
    return n;
}
