// Regular expressions: character reading, case forms and Unicode escapes.
#include "tova/libtova/regexp/tova_re_charset.h"

namespace {

// Most bytes of one character and fixed width of the 39 built-in sets, by id.
struct TRESetShape {
    uint8_t fMaxBytes;
    uint8_t fCharWidth;
};
constexpr TRESetShape kSetShapes[39] = {
    {1, 1}, {2, 0}, {3, 0}, {0, 0}, {1, 1}, {1, 1}, {1, 1}, {2, 0}, {2, 0}, {2, 0},  // 0-9
    {2, 0}, {4, 0}, {2, 0}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1},  // 10-19
    {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1},  // 20-29
    {1, 1}, {1, 1}, {6, 0}, {4, 0}, {4, 0}, {2, 2}, {2, 2}, {4, 4}, {4, 4},          // 30-38
};

TRESetShape SetShape(int32_t charset)
{
    if (charset < 0 || charset >= 39)
        return {1, 1};
    return kSetShapes[charset];
}

bool IsUTF8Trail(uint8_t b) { return b >= 0x80 && b <= 0xBF; }

int32_t ReadUTF8(const uint8_t* t, int32_t length)
{
    uint8_t b = t[0];
    int32_t need;
    if (b < 0x80)
        return 1;
    if (b >= 0xC0 && b <= 0xDF)
        need = 2;
    else if (b >= 0xE0 && b <= 0xEF)
        need = 3;
    else if (b >= 0xF0 && b <= 0xF7)
        need = 4;
    else
        return 1;  // a stray continuation or an unused lead byte
    for (int32_t k = 1; k < need; ++k) {
        if (k >= length)
            return 0;  // the text ends inside the character
        if (!IsUTF8Trail(t[k]))
            return k;
    }
    return need;
}

bool IsSJISLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsSJISTrail(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

int32_t ReadSJIS(const uint8_t* t, int32_t length)
{
    if (!IsSJISLead(t[0]))
        return 1;
    if (length < 2)
        return 0;
    return IsSJISTrail(t[1]) ? 2 : 1;
}

bool IsEUCByte(uint8_t b) { return b >= 0xA1 && b <= 0xFE; }

int32_t ReadEUC(const uint8_t* t, int32_t length)
{
    uint8_t b = t[0];
    int32_t need;
    if (b == 0x8E)
        need = 2;
    else if (b == 0x8F)
        need = 3;
    else if (IsEUCByte(b))
        need = 2;
    else
        return 1;
    for (int32_t k = 1; k < need; ++k) {
        if (k >= length)
            return 0;
        bool ok = (b == 0x8E) ? (t[k] >= 0xA1 && t[k] <= 0xDF) : IsEUCByte(t[k]);
        if (!ok)
            return k;
    }
    return need;
}

// ---- JIS X 0208 rows of the full-width forms and the kana -------------------------------
struct TREJisRun {
    uint16_t fUnicode;
    uint16_t fJis;
    uint16_t fCount;
};
constexpr TREJisRun kJisRuns[] = {
    {0x3000, 0x2121, 1},   // ideographic space
    {0xFF10, 0x2330, 10},  // full-width digits
    {0xFF21, 0x2341, 26},  // full-width capital letters
    {0xFF41, 0x2361, 26},  // full-width small letters
    {0x3041, 0x2421, 83},  // hiragana
    {0x30A1, 0x2521, 86},  // katakana
};

int32_t JisToUnicode(uint32_t jis)
{
    for (const TREJisRun& run : kJisRuns)
        if (jis >= run.fJis && jis < uint32_t(run.fJis + run.fCount))
            return int32_t(run.fUnicode + (jis - run.fJis));
    return -1;
}

int32_t UnicodeToJis(uint32_t ucs)
{
    for (const TREJisRun& run : kJisRuns)
        if (ucs >= run.fUnicode && ucs < uint32_t(run.fUnicode + run.fCount))
            return int32_t(run.fJis + (ucs - run.fUnicode));
    return -1;
}

uint32_t JisToSJIS(uint32_t jis)
{
    uint32_t j1 = jis >> 8, j2 = jis & 0xFF;
    uint32_t s1 = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
    uint32_t s2 = (j1 & 1) ? j2 + (j2 >= 0x60 ? 0x20 : 0x1F) : j2 + 0x7E;
    return (s1 << 8) | s2;
}

int32_t SJISToJis(uint32_t sjis)
{
    uint32_t s1 = sjis >> 8, s2 = sjis & 0xFF;
    if (!IsSJISLead(uint8_t(s1)) || !IsSJISTrail(uint8_t(s2)) || sjis > 0xFFFF)
        return -1;
    uint32_t base = (s1 - (s1 >= 0xE0 ? 0xB0 : 0x70)) * 2;
    if (s2 >= 0x9F)
        return int32_t((base << 8) | (s2 - 0x7E));
    return int32_t(((base - 1) << 8) | (s2 - (s2 >= 0x80 ? 0x20 : 0x1F)));
}

// The eight places where ISO-8859-15 differs from ISO-8859-1.
bool IsLatin9Difference(uint32_t b)
{
    return b == 0xA4 || b == 0xA6 || b == 0xA8 || b == 0xB4 || b == 0xB8 || b == 0xBC || b == 0xBD || b == 0xBE;
}

uint32_t UnicodeChangeCase(uint32_t u, bool upper)
{
    auto pair = [&](uint32_t lo_first, uint32_t up_first, uint32_t count) -> bool {
        return upper ? (u >= lo_first && u < lo_first + count) : (u >= up_first && u < up_first + count);
    };
    if (u < 0x80)
        return uint32_t(upper ? tova_re_toupper(u) : tova_re_tolower(u));
    // Latin-1 letters, without the multiplication and division signs.
    if (u != 0xD7 && u != 0xF7 && pair(0xE0, 0xC0, 0x1F))
        return upper ? u - 0x20 : u + 0x20;
    if (upper && u == 0xFF)
        return 0x178;
    if (!upper && u == 0x178)
        return 0xFF;
    // Latin Extended-A: pairs of capital and small letters.
    if ((u >= 0x100 && u <= 0x12F) || (u >= 0x132 && u <= 0x137) || (u >= 0x14A && u <= 0x177)) {
        bool is_upper = (u & 1) == 0;
        if (upper && !is_upper)
            return u - 1;
        if (!upper && is_upper)
            return u + 1;
        return u;
    }
    if ((u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E)) {
        bool is_upper = (u & 1) == 1;
        if (upper && !is_upper)
            return u - 1;
        if (!upper && is_upper)
            return u + 1;
        return u;
    }
    // Greek, without the final sigma's empty capital place.
    if (u != 0x3C2 && pair(0x3B1, 0x391, 0x19) && u != 0x3A2)
        return upper ? u - 0x20 : u + 0x20;
    // Cyrillic.
    if (pair(0x430, 0x410, 0x20))
        return upper ? u - 0x20 : u + 0x20;
    if (pair(0x450, 0x400, 0x10))
        return upper ? u - 0x50 : u + 0x50;
    // Full-width Latin letters.
    if (pair(0xFF41, 0xFF21, 26))
        return upper ? u - 0x20 : u + 0x20;
    return u;
}

}  // namespace

int32_t TRECharSet_WideRead(tova_re_code* out_code, const uint8_t* text, int32_t length, int32_t charset)
{
    *out_code = -1;
    if (length <= 0)
        return 0;
    int32_t n;
    switch (charset) {
    case TOVA_CHARSET_UTF_8:
        n = ReadUTF8(text, length);
        break;
    case TOVA_CHARSET_SHIFT_JIS:
        n = ReadSJIS(text, length);
        break;
    case TOVA_CHARSET_EUC_JP:
        n = ReadEUC(text, length);
        break;
    default:
        n = 1;
        break;
    }
    if (n > 0) {
        tova_re_code code = 0;
        for (int32_t k = 0; k < n; ++k)
            code = (code << 8) | text[k];
        *out_code = code;
    }
    return n;
}

int32_t TRECharSet_ReadChar(tova_re_code* out_code, const uint8_t* text, int32_t length, int32_t charset)
{
    if (length <= 0) {
        *out_code = -1;
        return 0;
    }
    if (text[0] < 0x80) {
        *out_code = text[0];
        return 1;
    }
    int32_t n = TRECharSet_WideRead(out_code, text, length, charset);
    if (n <= 0) {
        *out_code = text[0];
        return length;
    }
    return n;
}

int32_t TRECharSet_MaxBytes(int32_t charset) { return SetShape(charset).fMaxBytes; }
int32_t TRECharSet_CharWidth(int32_t charset) { return SetShape(charset).fCharWidth; }

int32_t TRECharSet_CodeToBytes(tova_re_code code, uint8_t* output)
{
    uint64_t v = uint64_t(code);
    int32_t n = v < 0x100 ? 1 : v < 0x10000 ? 2 : v < 0x1000000 ? 3 : 4;
    if (output)
        for (int32_t k = 0; k < n; ++k)
            output[k] = uint8_t(v >> (8 * (n - 1 - k)));
    return n;
}

tova_re_code TRECharSet_FromUnicode(uint32_t ucs, int32_t charset)
{
    if (ucs < 0x80)
        return ucs;
    if (ucs > 0xFFFF)
        return -1;
    switch (charset) {
    case TOVA_CHARSET_UTF_8:
        if (ucs < 0x800)
            return ((0xC0 | (ucs >> 6)) << 8) | (0x80 | (ucs & 0x3F));
        return ((0xE0 | (ucs >> 12)) << 16) | ((0x80 | ((ucs >> 6) & 0x3F)) << 8) | (0x80 | (ucs & 0x3F));
    case TOVA_CHARSET_ISO_8859_1:
        return ucs < 0x100 ? tova_re_code(ucs) : -1;
    case TOVA_CHARSET_ISO_8859_15:
        return (ucs >= 0xA0 && ucs < 0x100 && !IsLatin9Difference(ucs)) ? tova_re_code(ucs) : -1;
    case TOVA_CHARSET_WINDOWS_1252:
        return (ucs >= 0xA0 && ucs < 0x100) ? tova_re_code(ucs) : -1;
    case TOVA_CHARSET_SHIFT_JIS:
    case TOVA_CHARSET_EUC_JP: {
        if (ucs >= 0xFF61 && ucs <= 0xFF9F) {  // half-width katakana
            uint32_t b = ucs - 0xFF61 + 0xA1;
            return charset == TOVA_CHARSET_SHIFT_JIS ? tova_re_code(b) : tova_re_code(0x8E00 | b);
        }
        int32_t jis = UnicodeToJis(ucs);
        if (jis < 0)
            return -1;
        return charset == TOVA_CHARSET_SHIFT_JIS ? tova_re_code(JisToSJIS(uint32_t(jis)))
                                                 : tova_re_code(uint32_t(jis) | 0x8080);
    }
    default:
        return -1;
    }
}

int32_t TRECharSet_ToUnicode(tova_re_code code, int32_t charset)
{
    if (code < 0)
        return -1;
    if (code < 0x80)
        return int32_t(code);
    uint64_t v = uint64_t(code);
    switch (charset) {
    case TOVA_CHARSET_UTF_8: {
        // Overlong forms and surrogates are no characters.
        int32_t u = -1;
        if (v >= 0xC080 && v <= 0xDFBF && (v & 0xC0) == 0x80)
            u = int32_t(((v >> 8) & 0x1F) << 6 | (v & 0x3F));
        else if (v >= 0xE08080 && v <= 0xEFBFBF && (v & 0xC0) == 0x80 && ((v >> 8) & 0xC0) == 0x80)
            u = int32_t(((v >> 16) & 0x0F) << 12 | ((v >> 8) & 0x3F) << 6 | (v & 0x3F));
        if (u < 0 || (v <= 0xDFBF && u < 0x80) || (v > 0xDFBF && u < 0x800) || (u >= 0xD800 && u <= 0xDFFF))
            return -1;
        return u;
    }
    case TOVA_CHARSET_ISO_8859_1:
        return v < 0x100 ? int32_t(v) : -1;
    case TOVA_CHARSET_ISO_8859_15:
        return (v >= 0xA0 && v < 0x100 && !IsLatin9Difference(uint32_t(v))) ? int32_t(v) : -1;
    case TOVA_CHARSET_WINDOWS_1252:
        return (v >= 0xA0 && v < 0x100) ? int32_t(v) : -1;
    case TOVA_CHARSET_SHIFT_JIS:
        if (v >= 0xA1 && v <= 0xDF)
            return int32_t(v - 0xA1 + 0xFF61);
        if (v > 0xFFFF)
            return -1;
        {
            int32_t jis = SJISToJis(uint32_t(v));
            return jis < 0 ? -1 : JisToUnicode(uint32_t(jis));
        }
    case TOVA_CHARSET_EUC_JP:
        if (v >= 0x8EA1 && v <= 0x8EDF)
            return int32_t((v & 0xFF) - 0xA1 + 0xFF61);
        if (v >= 0xA1A1 && v <= 0xFEFE && (v & 0xFF) >= 0xA1)
            return JisToUnicode(uint32_t(v & 0x7F7F));
        return -1;
    default:
        return -1;
    }
}

tova_re_code TRECharSet_ChangeCase(tova_re_code code, tova_bool upper, int32_t charset)
{
    if (code >= 0 && code < 0x80)
        return upper ? tova_re_toupper(code) : tova_re_tolower(code);
    int32_t u = TRECharSet_ToUnicode(code, charset);
    if (u < 0)
        return code;
    if (u < 0x80) {
        TOVA_ASSERT_MSG(u >= 0x80, "non-ASCII in wchar converted to ASCII in unicode");
        return upper ? tova_re_toupper(u) : tova_re_tolower(u);
    }
    uint32_t v = UnicodeChangeCase(uint32_t(u), upper != 0);
    if (v < 0x80)
        return v;
    if (v == uint32_t(u))
        return code;
    tova_re_code back = TRECharSet_FromUnicode(v, charset);
    return back < 0 ? code : back;
}

int32_t TRECharSet_MatchPrefix(const uint8_t* text, int32_t text_length, const uint8_t* literal,
                               int32_t literal_length, int32_t charset, tova_bool ignore_case)
{
    if (literal_length <= 0)
        return 0;
    if (!ignore_case || TRECharSet_CharWidth(charset) == 1) {
        if (text_length < literal_length)
            return -1;
        for (int32_t k = 0; k < literal_length; ++k) {
            uint8_t a = text[k], b = literal[k];
            if (a != b && !(ignore_case && tova_re_tolower(a) == tova_re_tolower(b)))
                return -1;
        }
        return literal_length;
    }
    // Character by character: case forms may differ in byte length.
    int32_t ti = 0, li = 0;
    while (li < literal_length) {
        if (ti >= text_length)
            return -1;
        tova_re_code a, b;
        int32_t na = TRECharSet_ReadChar(&a, text + ti, text_length - ti, charset);
        int32_t nb = TRECharSet_ReadChar(&b, literal + li, literal_length - li, charset);
        if (a != b && TRECharSet_ChangeCase(a, tova_false, charset) != TRECharSet_ChangeCase(b, tova_false, charset))
            return -1;
        if (a == b && na != nb)
            return -1;  // the same first byte, one of them cut short
        ti += na;
        li += nb;
    }
    return ti;
}

int32_t TRE_ReadNumber(const uint8_t* text, int32_t length, int32_t* out_value)
{
    int32_t pos = 0;
    int32_t base = 10;
    *out_value = 0;
    if (length <= 0 || !tova_re_isdigit(text[0]))
        return 0;
    if (text[0] == '0') {
        if (length > 1 && (text[1] == 'x' || text[1] == 'X')) {
            base = 16;
            pos = 2;
        } else {
            base = 8;
        }
    }
    int64_t value = 0;
    int32_t digits = 0;
    for (; pos < length; ++pos) {
        uint8_t c = text[pos];
        int32_t d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'z')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'Z')
            d = c - 'A' + 10;
        else
            break;
        if (d >= base)
            break;
        ++digits;
        value = value * base + d;
        if (value > 0x7FFFFFFF)
            value = 0x80000000LL;  // saturated; stays above the limit
    }
    if (digits == 0)
        return 0;  // "0x" with no hexadecimal digit reads nothing
    *out_value = value > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(value);
    return pos;
}
