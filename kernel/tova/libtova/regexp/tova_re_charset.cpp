// Regular expressions: character reading, case forms and Unicode escapes.
#include "tova/libtova/regexp/tova_re_charset.h"

#include "tova/libtova/i18n/tova_charset_decode.h"
#include "tova/libtova/i18n/tova_i18n_mbtext.h"

namespace {

// Turns text in a given character set into integer codes and back, and converts those codes to
// Unicode or the other case. TRECharSet_ReadChar adds rules for ASCII and cut-off characters on
// top of TRECharSet_WideRead, and TRECharSet_MatchPrefix compares through ReadChar and
// TRECharSet_ChangeCase. Set ids are checked against the registry before a table lookup; an id
// outside it is read as a set of single bytes with no conversions. TRE_ReadNumber stands apart and
// parses integer text.
bool InRegistry(int32_t charset) { return charset >= 0 && charset < TOVA_CHARSET_COUNT; }

// The Unicode and case routines take codes of up to three bytes.
constexpr tova_re_code kWideCodeEnd = 0x1000000;

}  // namespace

int32_t TRECharSet_WideRead(tova_re_code* out_code, const uint8_t* text, int32_t length, int32_t charset)
{
    *out_code = -1;
    if (length <= 0)
        return 0;
    int32_t n;
    if (!InRegistry(charset)) {
        n = 1;
    } else {
        const TCharSetInfo* info = CharSetInfo_IDToInfo(charset);
        // Sets flagged as not ASCII safe skip this shortcut, because there a byte below 0x80 need
        // not be a character by itself.
        if (text[0] < 0x80 && !(info->fFlags & TOVA_CHARSET_FLAG_NOT_ASCII_SAFE)) {
            n = 1;
        } else if (length >= 2 && info->fLeadClass != 0 && CharSet_ByteIs(text[0], info->fLeadClass) &&
                   CharSet_ByteIs(text[1], info->fTrailClass)) {
            n = 2;
        } else {
            // The general decoder may answer with a negative length, which is used by its size. A
            // 0 passes through: the code stays -1 and 0 is returned.
            n = CharSet_CharByteLength(reinterpret_cast<const char*>(text), length, charset);
            if (n < 0)
                n = -n;
        }
    }
    if (n > 4)
        n = 4;  // a code holds four bytes; longer sequences are invalid in every set
    // Bytes are joined with the first one highest: 0x82 0xA0 becomes 0x82A0.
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
    // Checked before the set is looked at, so an ASCII byte reads as itself whatever the charset
    // id.
    if (text[0] < 0x80) {
        *out_code = text[0];
        return 1;
    }
    int32_t n = TRECharSet_WideRead(out_code, text, length, charset);
    // Returning the whole remaining length keeps callers moving forward. A UTF-8 text ending in
    // the two bytes E3 81 of a three-byte character gives code 0xE3 and length 2.
    if (n <= 0) {
        *out_code = text[0];
        return length;
    }
    return n;
}

int32_t TRECharSet_MaxBytes(int32_t charset)
{
    return InRegistry(charset) ? CharSetInfo_IDToInfo(charset)->fMaxBytes : 1;
}

int32_t TRECharSet_CharWidth(int32_t charset)
{
    return InRegistry(charset) ? CharSetInfo_IDToInfo(charset)->fCharWidth : 1;
}

int32_t TRECharSet_CodeToBytes(tova_re_code code, uint8_t* output)
{
    // The unsigned cast turns -1 into the largest value, which would come out as four 0xFF bytes,
    // so callers test for -1 beforehand. For 0x82A0 the count is 2 and the bytes are 82, then A0.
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
    if (ucs > 0xFFFF || !InRegistry(charset))
        return -1;
    // A set without the character answers a stand-in (Shift_JIS the
    // ideographic space): an escape must mean its own character or none.
    const int32_t code = WChar_FromUnicode(int32_t(ucs), charset);
    if (code < 0x80 || WChar_ToUnicode(code, charset) != int32_t(ucs))
        return -1;
    return code;
}

int32_t TRECharSet_ToUnicode(tova_re_code code, int32_t charset)
{
    if (code < 0)
        return -1;
    if (code < 0x80)
        return int32_t(code);
    if (code >= kWideCodeEnd || !InRegistry(charset))
        return -1;
    return WChar_ToUnicode(int32_t(code), charset);
}

tova_re_code TRECharSet_ChangeCase(tova_re_code code, tova_bool upper, int32_t charset)
{
    // ASCII letters change case without a table, so this also works for ids outside the registry.
    if (code >= 0 && code < 0x80)
        return upper ? tova_re_toupper(code) : tova_re_tolower(code);
    if (code < 0 || code >= kWideCodeEnd || !InRegistry(charset))
        return code;
    // The case change of the character sets; a form below 0x80 is not taken.
    const int32_t other = WChar_ChangeCase(int32_t(code), upper, charset);
    // Keeping the code in that case means a character of 0x80 or above never folds into an ASCII
    // letter.
    return other >= 0x80 ? tova_re_code(other) : code;
}

int32_t TRECharSet_MatchPrefix(const uint8_t* text, int32_t text_length, const uint8_t* literal,
                               int32_t literal_length, int32_t charset, tova_bool ignore_case)
{
    if (literal_length <= 0)
        return 0;
    // Without case folding, or when every character is one byte, the lengths must agree and a byte
    // loop is enough.
    if (!ignore_case || TRECharSet_CharWidth(charset) == 1) {
        if (text_length < literal_length)
            return -1;
        for (int32_t k = 0; k < literal_length; ++k) {
            uint8_t a = text[k], b = literal[k];
            // Only A to Z fold here; in single-byte sets the bytes from 0x80 up have to be equal
            // even when case is ignored.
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
        // Equal codes skip the folding; otherwise both sides are lowered and compared again.
        if (a != b && TRECharSet_ChangeCase(a, tova_false, charset) != TRECharSet_ChangeCase(b, tova_false, charset))
            return -1;
        // A cut-off character reads as its first byte, so E3 81 and a lone E3 both give 0xE3, with
        // lengths 2 and 1.
        if (a == b && na != nb)
            return -1;  // the same first byte, one of them cut short
        ti += na;
        li += nb;
    }
    // The count is in text bytes and can differ from literal_length, so callers advance by this
    // result.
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
            // The position stays on the leading 0, which counts as a digit: "0" reads one byte
            // with value 0, and "010" gives 8.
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
        // A digit too large for the base ends the number like any other character, so "08" reads
        // one byte and leaves the 8.
        if (d >= base)
            break;
        ++digits;
        value = value * base + d;
        // Resetting to just above the limit keeps the 64-bit value from overflowing however many
        // digits follow, while the position still moves past them.
        if (value > 0x7FFFFFFF)
            value = 0x80000000LL;  // saturated; stays above the limit
    }
    if (digits == 0)
        return 0;  // "0x" with no hexadecimal digit reads nothing
    *out_value = value > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(value);
    return pos;
}
