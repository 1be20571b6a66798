// Telephone links: "tel:" and "tel-av:" texts taken apart.
#include "tova/libtova/util/tova_telurl.h"

#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_split.h"
#include "tova/libtova/i18n/tova_i18n_mbtext.h"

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

static tova_bool TelURL_ParseNumber(TTextSlice in_text, TTextSlice* out_scheme, TTextSlice* out_number)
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
    if (q < end && *q == '+')
        ++q;
    for (;;) {
        while (q < end && TelURL_IsDialChar(static_cast<uint8_t>(*q)))
            ++q;
        if (q >= end)
            break;
        if (TelURL_IsSeparator(static_cast<uint8_t>(*q)) &&
            (q + 1 >= end || !TelURL_IsSeparator(static_cast<uint8_t>(q[1])))) {
            ++q;
            continue;
        }
        break;
    }
    if (q != end)
        return tova_false;
    *out_scheme = {in_text.s, static_cast<int32_t>(start - in_text.s)};
    *out_number = {start, static_cast<int32_t>(q - start)};
    return tova_true;
}

static tova_bool TelURL_ParsePostDial(TTextSlice in_text, TTextSlice* out_post_dial, TTextSlice* out_rest)
{
    TSplitCursor cursor;
    cursor.fRest = in_text;
    tova_split_at_fn(&cursor, TelURL_IsPostDialChar, TOVA_SPLIT_WITH_REST);
    if (cursor.fToken.len != 0)
        return tova_false;
    tova_split_at_not_fn(&cursor, TelURL_IsPostDialChar, TOVA_SPLIT_WITH_REST);
    *out_post_dial = cursor.fToken;
    *out_rest = cursor.fRest;
    return tova_true;
}

tova_bool TelURL_Parse(TTelURL* io_url, int32_t charset, int32_t flags)
{
    TSplitCursor cursor;
    cursor.fRest = io_url->fRest;
    tova_split_at_char(&cursor, '/', TOVA_SPLIT_WITH_REST);

    TTextSlice scheme, number, post_dial, rest;
    if (!TelURL_ParseNumber(cursor.fToken, &scheme, &number))
        return tova_false;
    if (!TelURL_ParsePostDial(cursor.fRest, &post_dial, &rest))
        return tova_false;
    if (!(flags & TOVA_TELURL_ANY_CHARS) &&
        (!TelURL_IsAsciiText(number.s, number.len, charset) ||
         !TelURL_IsAsciiText(post_dial.s, post_dial.len, charset)))
        return tova_false;
    io_url->fScheme = scheme;
    io_url->fNumber = number;
    io_url->fPostDial = post_dial;
    io_url->fRest = rest;
    return tova_true;
}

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

struct TTelURLAsciiCheck {
    tova_bool fAscii;
};

// Invalid sequences never reach here: the walk passes over them.
static int32_t TelURL_CheckChar(const TCharSetChar* ch, void* user)
{
    auto* check = static_cast<TTelURLAsciiCheck*>(user);
    if (ch->fKind != TOVA_CHARKIND_CONTROL && ch->fKind != TOVA_CHARKIND_ASCII) {
        check->fAscii = tova_false;
        return 1;
    }
    return 0;
}

tova_bool TelURL_IsAsciiText(const char* text, int32_t length, int32_t charset)
{
    TTelURLAsciiCheck check{tova_true};
    if (text == nullptr || length <= 0)
        return check.fAscii;
    TCharSetScan scan;
    TCharSetScan_Initialize(&scan, text, length, charset);
    CharSet_ForEachChar(&scan, TelURL_CheckChar, &check, tova_false);
    return check.fAscii;
}
