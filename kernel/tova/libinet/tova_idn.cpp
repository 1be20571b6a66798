// Internationalised host names: name preparation, Punycode and the host and
// whole-URL conversions.
#include "tova/libinet/tova_idn.h"

#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/i18n/tova_i18n_mbtext.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

// Converts host names label by label between their written form and the ASCII "xn--" form. Host
// bytes become big-endian UCS-4, ConvertLabels cuts them at the separators, and a TLabelProc
// prepares, encodes or decodes a label and appends it to the string under construction. The host
// functions fail when a label cannot be converted, while the URL functions write such a label back
// normalized. TOVA_E_NOMEM is kept apart from other failures all the way up, because TOVA_E_INVAL
// is what triggers the fallback forms. Working blocks come from the tank and are freed by the
// function that obtained them or received them from a helper.
constexpr uint32_t kBase = 36, kTMin = 1, kTMax = 26, kSkew = 38, kDamp = 700, kInitialBias = 72,
                   kInitialN = 128;
// Largest value of the 32-bit Punycode counters. The overflow checks divide this limit instead of
// multiplying the counters, so the check itself cannot wrap.
constexpr uint32_t kMaxInt = 0xFFFFFFFFu;
constexpr int32_t kUCS4 = 37;
constexpr int32_t kASCII = 0;

// Both ends belong to the range; a single code point has the same value twice.
struct TCodeRange {
    uint32_t fFirst;
    uint32_t fLast;
};

// Invisible code points dropped before anything else. The zero-width space
// and joiners go here too, before kana composition: removed after it, they
// would keep a mark from composing, and the label written could not be read
// back by ToUnicode's check.
constexpr TCodeRange kDropped[] = {
    {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x1806, 0x1806}, {0x180B, 0x180D},
    {0x200B, 0x200D}, {0x2060, 0x2060}, {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF},
};

// What a host character that converts to nothing (an invalid sequence, a
// byte-order mark) stands as: invisible and dropped by name preparation, it
// still keeps its label from vanishing, so a label of nothing else fails.
constexpr uint32_t kNothing = 0xFEFF;

// Code points removed after mapping (the plane ends are tested apart).
constexpr TCodeRange kProhibited[] = {
    {0x0080, 0x00A0},   {0x0340, 0x0341},   {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x1680, 0x1680},
    {0x180E, 0x180E},   {0x2000, 0x200F},   {0x2028, 0x202F},   {0x205F, 0x2063},   {0x206A, 0x206F},
    {0x2FF0, 0x2FFB},   {0x3000, 0x3000},   {0xD800, 0xDFFF},   {0xFDD0, 0xFDEF},   {0xFEFF, 0xFEFF},
    {0xFFF9, 0xFFFD},   {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
};

// The scan covers the whole table, so the ranges need no particular order.
template <size_t N>
bool InRanges(const TCodeRange (&ranges)[N], uint32_t c)
{
    for (const TCodeRange& r : ranges) {
        if (c >= r.fFirst && c <= r.fLast)
            return true;
    }
    return false;
}

bool IsProhibited(uint32_t c)
{
    // Matches the last two code points of a plane by their low 16 bits: 0x1FFFE & 0xFFFE is
    // 0xFFFE, and so is 0x1FFFF & 0xFFFE.
    if ((c & 0xFFFE) == 0xFFFE && c <= 0x10FFFF)
        return true;
    return InRanges(kProhibited, c);
}

// Folds fullwidth digits and small letters and halfwidth katakana to their ordinary forms.
// Fullwidth capitals are not handled here; name preparation lower-cases them first. Results all
// lie below 0xFF0D, so mapping a result again changes nothing.
uint32_t MapWidth(uint32_t c)
{
    if (c < 0xFF0D || c > 0xFF9F)
        return c;
    if (c == 0xFF0D) return 0x2D;
    if (c >= 0xFF10 && c <= 0xFF19) return c - 0xFF10 + 0x30;
    if (c >= 0xFF41 && c <= 0xFF5A) return c - 0xFF41 + 0x61;
    if (c == 0xFF65) return 0x30FB;
    if (c == 0xFF66) return 0x30F2;
    // The steps follow the layout of the katakana block. It is 2 where a small or voiced form sits
    // between neighbours, 3 in the HA row with its voiced and semi-voiced forms, and 1 where there
    // are none: 0xFF8B gives 0x30CF + 3 = 0x30D2.
    if (c <= 0xFF6B && c >= 0xFF67) return 0x30A1 + 2 * (c - 0xFF67);
    if (c <= 0xFF6E && c >= 0xFF6C) return 0x30E3 + 2 * (c - 0xFF6C);
    if (c == 0xFF6F) return 0x30C3;
    if (c == 0xFF70) return 0x30FC;
    if (c <= 0xFF75 && c >= 0xFF71) return 0x30A2 + 2 * (c - 0xFF71);
    if (c <= 0xFF80 && c >= 0xFF76) return 0x30AB + 2 * (c - 0xFF76);
    if (c == 0xFF81) return 0x30C1;
    if (c <= 0xFF84 && c >= 0xFF82) return 0x30C4 + 2 * (c - 0xFF82);
    if (c <= 0xFF89 && c >= 0xFF85) return 0x30CA + (c - 0xFF85);
    if (c <= 0xFF8E && c >= 0xFF8A) return 0x30CF + 3 * (c - 0xFF8A);
    if (c <= 0xFF93 && c >= 0xFF8F) return 0x30DE + (c - 0xFF8F);
    if (c <= 0xFF96 && c >= 0xFF94) return 0x30E4 + 2 * (c - 0xFF94);
    if (c <= 0xFF9B && c >= 0xFF97) return 0x30E9 + (c - 0xFF97);
    if (c == 0xFF9C) return 0x30EF;
    if (c == 0xFF9D) return 0x30F3;
    // The halfwidth sound marks become combining marks, the form the composing step in
    // tova_idn_nameprep looks for.
    if (c == 0xFF9E) return 0x3099;
    if (c == 0xFF9F) return 0x309A;
    return c;
}

// The composed kana, or 0 when the mark stays alone.
uint32_t Voiced(uint32_t p)
{
    if (p == 0x309D) return 0x309E;
    if (p == 0x30FD) return 0x30FE;
    if (p == 0x30A6) return 0x30F4;
    // The voiced form directly follows its base, so the tests pick out the bases. They are odd
    // from KA to TI, even from TU to TO because the small TU shifts the sequence by one, and
    // multiples of 3 in the HA row. 0x304B thus gives 0x304C.
    if ((p >= 0x304B && p <= 0x3061 && (p & 1)) || (p >= 0x3064 && p <= 0x3068 && !(p & 1)) ||
        (p >= 0x306F && p <= 0x307B && p % 3 == 0) || (p >= 0x30AB && p <= 0x30C1 && (p & 1)) ||
        (p >= 0x30C4 && p <= 0x30C8 && !(p & 1)) || (p >= 0x30CF && p <= 0x30DB && p % 3 == 0))
        return p + 1;
    return 0;
}

// Only the HA rows take this mark, and the form lies two after the base: 0x30CF gives 0x30D1. Zero
// means the mark does not compose.
uint32_t SemiVoiced(uint32_t p)
{
    if ((p >= 0x306F && p <= 0x307B && p % 3 == 0) || (p >= 0x30CF && p <= 0x30DB && p % 3 == 0))
        return p + 2;
    return 0;
}

// Computes the next Punycode bias from the size of the last delta. Encoder and decoder must call
// it with the same values, or their digit thresholds drift apart. The caller passes at least 1 for
// points. For a first delta of 745 over 6 points: 745 / 700 is 1, 1 / 6 adds 0, and 36 * 1 / 39
// gives a bias of 0.
uint32_t Adapt(uint32_t delta, uint32_t points, bool first)
{
    delta = first ? delta / kDamp : delta / 2;
    delta += delta / points;
    uint32_t k = 0;
    while (delta > ((kBase - kTMin) * kTMax) / 2) {
        delta /= kBase - kTMin;
        k += kBase;
    }
    return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

// Clamps k - bias to the range 1 to 26. Comparing before subtracting keeps the unsigned difference
// from wrapping: with a bias of 72, k = 36 gives 1 and k = 108 gives 26.
inline uint32_t Threshold(uint32_t k, uint32_t bias)
{
    return k <= bias ? kTMin : (k >= bias + kTMax ? kTMax : k - bias);
}

inline char EncodeDigit(uint32_t d) { return char(d < 26 ? 'a' + d : '0' + (d - 26)); }

// Returns kBase for anything that is not a digit, which the decoder rejects. Capitals are not
// digits here; tova_idn_label_to_unicode passes labels that are already lower-cased.
inline uint32_t DecodeDigit(uint32_t c)
{
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= '0' && c <= '9') return c - '0' + 26;
    return kBase;
}

// The full stop and its ideographic, fullwidth and halfwidth forms all end a label.
inline bool IsSeparator(uint32_t c) { return c == 0x2E || c == 0x3002 || c == 0xFF0E || c == 0xFF61; }

// Reads byte by byte, so the text needs no alignment and the host's byte order does not matter.
// The casts come before the shifts to keep the top byte out of the sign bit of an int.
inline uint32_t ReadUCS4(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline void WriteUCS4(uint8_t* p, uint32_t c)
{
    p[0] = uint8_t(c >> 24);
    p[1] = uint8_t(c >> 16);
    p[2] = uint8_t(c >> 8);
    p[3] = uint8_t(c);
}

// Reads the label's code points into a tank block; ASCII labels are lower-cased,
// others prepared. The count, or a negative error (nil block).
int32_t PrepareLabel(const uint8_t* label, int32_t length, uint32_t** out_cp)
{
    *out_cp = nullptr;
    const int32_t count = length / 4;
    // The extra 4 bytes keep the request above zero when there is no whole character.
    uint32_t* cp = static_cast<uint32_t*>(tova_std_memory_alloc(count * 4 + 4));
    if (!cp)
        return TOVA_E_NOMEM;
    bool ascii = true;
    for (int32_t i = 0; i < count; ++i) {
        cp[i] = ReadUCS4(label + 4 * i);
        if (cp[i] >= 0x80)
            ascii = false;
    }
    int32_t n = count;
    if (ascii) {
        for (int32_t i = 0; i < n; ++i) {
            if (cp[i] >= 'A' && cp[i] <= 'Z')
                cp[i] += 0x20;
        }
    } else {
        // Preparation works in place and never lengthens the label, so the block sized for the
        // input is enough. The result can be 0 when everything was dropped.
        n = tova_idn_nameprep(cp, count);
        if (n < 0) {
            tova_std_memory_free(cp);
            return n;
        }
    }
    *out_cp = cp;
    return n;
}

// Compares with small letters, so the label must already be prepared; "XN--" is then recognized
// too.
bool HasACEPrefix(const uint32_t* cp, int32_t n)
{
    return n >= 4 && cp[0] == 'x' && cp[1] == 'n' && cp[2] == '-' && cp[3] == '-';
}

// ToASCII of prepared code points.
int32_t PreparedToASCII(const uint32_t* cp, int32_t n, char* out)
{
    // Tested again after preparation, which can turn other characters into ASCII: a fullwidth "A"
    // is a plain "a" by now and needs no Punycode.
    bool ascii = true;
    for (int32_t i = 0; i < n; ++i) {
        if (cp[i] >= 0x80)
            ascii = false;
    }
    int32_t length;
    if (ascii) {
        if (n > TOVA_IDN_LABEL_MAX)
            return TOVA_E_INVAL;
        for (int32_t i = 0; i < n; ++i)
            out[i] = char(cp[i]);
        length = n;
    } else {
        // A label with other than ASCII characters that already starts with "xn--" is refused,
        // since encoding it would put a second prefix in front of the first.
        if (HasACEPrefix(cp, n))
            return TOVA_E_INVAL;
        // The digits go behind four bytes left free for the prefix, which is filled in once
        // encoding has succeeded.
        const int32_t r = tova_idn_punycode_encode(cp, n, TOVA_IDN_PUNYCODE_MAX, out + 4);
        if (r < 0)
            return r;
        out[0] = 'x';
        out[1] = 'n';
        out[2] = '-';
        out[3] = '-';
        length = r + 4;
    }
    // Also catches a label that preparation emptied: it counts as ASCII and arrives with length 0.
    if (length < 1 || length > TOVA_IDN_LABEL_MAX)
        return TOVA_E_INVAL;
    return length;
}

// A converted copy in a tank block; the length through out_length (0 when
// nothing converted). Nil and -6 when memory ran out.
char* ConvertCopy(const char* text, int32_t length, int32_t target, int32_t source, int32_t* out_length)
{
    *out_length = 0;
    TTextSlice span{text, length};
    int32_t need = CharSet_ConvertSS(nullptr, &span, target, source);
    // A conversion failure other than lack of memory yields a one-byte block and length 0. Callers
    // can then take a nil pointer as out of memory and look at the length for everything else.
    if (need < 0) {
        *out_length = need == TOVA_E_NOMEM ? TOVA_E_NOMEM : 0;
        return need == TOVA_E_NOMEM ? nullptr : static_cast<char*>(tova_std_memory_alloc(1));
    }
    char* out = static_cast<char*>(tova_std_memory_alloc(need + 1));
    if (!out) {
        *out_length = TOVA_E_NOMEM;
        return nullptr;
    }
    // The conversion takes the slice by address and may move it, so the second pass starts from a
    // fresh one.
    span = TTextSlice{text, length};
    const int32_t n = need > 0 ? CharSet_ConvertSS(out, &span, target, source) : 0;
    if (n < 0) {
        tova_std_memory_free(out);
        *out_length = n == TOVA_E_NOMEM ? TOVA_E_NOMEM : 0;
        return n == TOVA_E_NOMEM ? nullptr : static_cast<char*>(tova_std_memory_alloc(1));
    }
    *out_length = n;
    return out;
}

// Text that converts to nothing appends nothing and still succeeds; false stands for a failed
// allocation or append.
tova_bool AppendConverted(TString string, TStringCookie* cookie, const char* text, int32_t length, int32_t target,
                          int32_t source)
{
    if (target == source)
        return TStringCookie_AppendSS(string, cookie, text, length);
    int32_t n = 0;
    char* copy = ConvertCopy(text, length, target, source, &n);
    if (!copy)
        return tova_false;
    const tova_bool ok = n > 0 ? TStringCookie_AppendSS(string, cookie, copy, n) : tova_true;
    tova_std_memory_free(copy);
    return ok;
}

// The host in UCS-4, character by character, every character that converts
// to nothing standing as kNothing. ISO-2022 text converts whole (its
// characters mean nothing without the shifts before them).
char* HostToUCS4(const char* host, int32_t length, int32_t charset, int32_t* out_length)
{
    if (TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(charset)))
        return ConvertCopy(host, length, kUCS4, charset, out_length);
    *out_length = 0;
    // Sized for the densest case, one character for one byte of host, at 4 bytes a character.
    uint8_t* out = static_cast<uint8_t*>(tova_std_memory_alloc(length * 4 + 4));
    if (!out) {
        *out_length = TOVA_E_NOMEM;
        return nullptr;
    }
    TCharSetScan scan;
    TCharSetScan_Initialize(&scan, host, length, charset);
    TCharSetIterator it;
    TCharSetIterator_Initialize(&scan, &it);
    int32_t n = 0;
    while (it.fByteOffset < length) {
        TCharSetIterator_DecodeCurrent(&it);
        TCharSetChar ch = it.fChar;
        uint32_t c = kNothing;
        // Anything that does not come out as exactly one UCS-4 character keeps the value kNothing.
        if (ch.fBytes > 0 && CharSetChar_Convert(&ch, kUCS4) && ch.fBytes == 4)
            c = ReadUCS4(ch.fData);
        WriteUCS4(out + 4 * n++, c);
        if (TCharSetIterator_Next(&it, tova_false) != TOVA_E_OK)
            break;  // the host ends inside a character: it stood as kNothing
    }
    *out_length = n * 4;
    return reinterpret_cast<char*>(out);
}

using TLabelProc = int32_t (*)(const uint8_t* label, int32_t length, TString string, TStringCookie* cookie,
                               int32_t charset);

// A byte that would end the host or reshape the authority when the URL is
// read again ("%2F" or "%40" decoded, a raw line break), or that no host
// may carry. A "%" too: the basic characters of a label stand side by side
// in its ASCII form, where one before two hex digits becomes an escape that
// the next reading decodes into another host.
bool BreaksHost(uint8_t c)
{
    return c <= 0x20 || c == 0x7F || c == '/' || c == '?' || c == '#' || c == '@' || c == ':' || c == '\\' ||
           c == '%';
}

int32_t LabelAscii(const uint8_t* label, int32_t length, TString string, TStringCookie* cookie, int32_t)
{
    char ace[TOVA_IDN_LABEL_MAX];
    const int32_t r = tova_idn_label_to_ascii(label, length, ace);
    // Folds the encoder's overflow error into TOVA_E_INVAL, the one value WholeLabel answers with
    // its fallback.
    if (r < 0)
        return r == TOVA_E_NOMEM ? TOVA_E_NOMEM : TOVA_E_INVAL;
    // The check looks at the finished ASCII form, because escapes decoded earlier and width
    // mapping can both produce such bytes. Nothing is appended before it passes, so a refused
    // label leaves the string as it was.
    for (int32_t i = 0; i < r; ++i) {
        if (BreaksHost(uint8_t(ace[i])))
            return TOVA_E_INVAL;
    }
    return TStringCookie_AppendSS(string, cookie, ace, r) ? TOVA_E_OK : TOVA_E_NOMEM;
}

// Appends the label's Unicode form in the charset: TOVA_E_OK, -6, or the
// failure that leaves the caller to write the label another way. A label
// whose decoded form holds a label separator is not shown so: read back, it
// would name another host ("xn--" of "a\u3002b" would show as two labels).
int32_t AppendUnicodeLabel(const uint8_t* label, int32_t length, TString string, TStringCookie* cookie,
                           int32_t charset)
{
    uint32_t cp[TOVA_IDN_LABEL_MAX];
    const int32_t r = tova_idn_label_to_unicode(label, length, cp);
    if (r <= 0)
        return r == TOVA_E_NOMEM ? TOVA_E_NOMEM : TOVA_E_INVAL;
    uint8_t bytes[TOVA_IDN_LABEL_MAX * 4];
    // The whole label is checked before the append below, so a separator found late leaves no
    // partial label in the string.
    for (int32_t i = 0; i < r; ++i) {
        if (IsSeparator(cp[i]))
            return TOVA_E_INVAL;
        WriteUCS4(bytes + 4 * i, cp[i]);
    }
    return AppendConverted(string, cookie, reinterpret_cast<const char*>(bytes), r * 4, charset, kUCS4)
               ? TOVA_E_OK
               : TOVA_E_NOMEM;
}

// Labels without a valid "xn--" form land in the second half, so "WWW" is written as "www", and a
// label with other characters is written in its "xn--" form. The first attempt must append nothing
// when it returns TOVA_E_INVAL.
int32_t LabelUnicode(const uint8_t* label, int32_t length, TString string, TStringCookie* cookie, int32_t charset)
{
    const int32_t r = AppendUnicodeLabel(label, length, string, cookie, charset);
    if (r != TOVA_E_INVAL)
        return r;
    char ace[TOVA_IDN_LABEL_MAX];
    const int32_t a = tova_idn_label_to_ascii(label, length, ace);
    if (a < 0)
        return a == TOVA_E_NOMEM ? TOVA_E_NOMEM : TOVA_E_INVAL;
    return AppendConverted(string, cookie, ace, a, charset, kASCII) ? TOVA_E_OK : TOVA_E_NOMEM;
}

// Splits UCS-4 text at the separators and runs each non-empty label through
// the procedure; separators become ".". The new string's length or an error.
int32_t ConvertLabels(const uint8_t* ucs4, int32_t length, int32_t charset, TLabelProc proc, TString* out_string)
{
    TString string = String_NewSS(nullptr, 0);
    if (!string)
        return TOVA_E_NOMEM;
    TStringCookie cookie;
    TStringCookie_Open(string, &cookie);
    int32_t result = TOVA_E_OK;
    int32_t start = 0;
    const int32_t whole = length - length % 4;
    // Runs one step past the last character so that the final label is flushed like the others.
    // For "a.b", 12 bytes, the separator at 4 sends bytes 0 to 3, start moves to 8, and the end at
    // 12 sends bytes 8 to 11.
    for (int32_t i = 0; i <= whole && result == TOVA_E_OK; i += 4) {
        const bool end = i == whole;
        if (!end && !IsSeparator(ReadUCS4(ucs4 + i)))
            continue;
        // Empty labels skip the procedure but keep their dot, so "a..b" retains both.
        if (i > start)
            result = proc(ucs4 + start, i - start, string, &cookie, charset);
        if (result == TOVA_E_OK && !end && !TStringCookie_AppendChar(string, &cookie, '.'))
            result = TOVA_E_NOMEM;
        start = i + 4;
    }
    // The cookie is closed on the error path too, before the string is freed.
    const int32_t n = TStringCookie_Close(string, &cookie);
    // Callers read a positive length as success; a host that converts to
    // nothing is not convertible.
    if (result == TOVA_E_OK && n == 0)
        result = TOVA_E_INVAL;
    // On failure the output handle is not touched, which lets ConvertURL test its own nil
    // afterwards.
    if (result != TOVA_E_OK) {
        tova_std_vhandle_free(string);
        return result;
    }
    *out_string = string;
    return n;
}

// The host's labels, in its character set, each through the procedure.
int32_t ConvertHost(const char* host, int32_t length, int32_t charset, TLabelProc proc, TString* out_string)
{
    int32_t n = 0;
    char* ucs4 = HostToUCS4(host, length, charset, &n);
    if (!ucs4)
        return TOVA_E_NOMEM;
    // Stays the result when the host converts to no characters at all.
    int32_t r = TOVA_E_INVAL;
    if (n > 0)
        r = ConvertLabels(reinterpret_cast<const uint8_t*>(ucs4), n, charset, proc, out_string);
    tova_std_memory_free(ucs4);
    return r;
}

// A given UCS-4 label (whole characters) prepared as PrepareLabel does; a missing
// label or output is refused.
int32_t PrepareGivenLabel(const uint8_t* label, int32_t length, const void* out, uint32_t** out_cp)
{
    TOVA_ASSERT(label != nullptr);
    TOVA_ASSERT(length > 0);
    TOVA_ASSERT((length % 4) == 0);
    TOVA_ASSERT(out != nullptr);
    // Repeats the asserted conditions for builds without assertions. A length below 4 holds no
    // whole character; the output pointer is tested but not written.
    if (!label || !out || length < 4)
        return TOVA_E_INVAL;
    return PrepareLabel(label, length, out_cp);
}

}  // namespace

// Writes the Punycode digits without the "xn--" prefix or a terminator and returns their count.
// Running out of room gives TOVA_E_INVAL, a counter overflow TOVA_E_GENERIC.
int32_t tova_idn_punycode_encode(const uint32_t* cp, int32_t count, int32_t limit, char* out)
{
    int32_t o = 0;
    for (int32_t j = 0; j < count; ++j) {
        if (cp[j] < 0x80) {
            if (o >= limit)
                return TOVA_E_INVAL;
            out[o++] = char(cp[j]);
        }
    }
    const uint32_t b = uint32_t(o);
    uint32_t h = b;
    // The hyphen separates the basic characters from the digits and is left out when there are
    // none.
    if (b > 0) {
        if (o >= limit)
            return TOVA_E_INVAL;
        out[o++] = '-';
    }
    uint32_t n = kInitialN, delta = 0, bias = kInitialBias;
    while (h < uint32_t(count)) {
        // Finds the smallest code point not yet written; code points are encoded in ascending
        // order, whatever their place in the label.
        uint32_t m = kMaxInt;
        for (int32_t j = 0; j < count; ++j) {
            if (cp[j] >= n && cp[j] < m)
                m = cp[j];
        }
        if (m - n > (kMaxInt - delta) / (h + 1))
            return TOVA_E_GENERIC;
        delta += (m - n) * (h + 1);
        n = m;
        for (int32_t j = 0; j < count; ++j) {
            if (cp[j] < n && ++delta == 0)
                return TOVA_E_GENERIC;
            if (cp[j] == n) {
                // Writes delta as digits of varying base, lowest first. 745 gives 10, then 21,
                // then 0, which are the letters "kva" of "bcher-kva".
                uint32_t q = delta;
                for (uint32_t k = kBase;; k += kBase) {
                    const uint32_t t = Threshold(k, bias);
                    if (q < t)
                        break;
                    if (o >= limit)
                        return TOVA_E_INVAL;
                    out[o++] = EncodeDigit(t + (q - t) % (kBase - t));
                    q = (q - t) / (kBase - t);
                }
                if (o >= limit)
                    return TOVA_E_INVAL;
                out[o++] = EncodeDigit(q);
                bias = Adapt(delta, h + 1, h == b);
                delta = 0;
                ++h;
            }
        }
        ++delta;
        ++n;
    }
    return o;
}

// Reverses the encoder: the part before the last hyphen is copied, the rest read as insert steps.
// Returns the number of code points, which can be 0.
int32_t tova_idn_punycode_decode(const uint32_t* cp, int32_t count, int32_t limit, uint32_t* out)
{
    int32_t b = 0;
    for (int32_t j = 0; j < count; ++j) {
        if (cp[j] == '-')
            b = j;
    }
    if (b > limit)
        return TOVA_E_INVAL;
    uint32_t o = 0;
    for (int32_t j = 0; j < b; ++j) {
        if (cp[j] >= 0x80)
            return TOVA_E_GENERIC;
        out[o++] = cp[j];
    }
    uint32_t n = kInitialN, i = 0, bias = kInitialBias;
    // Skips the hyphen only if basic characters precede it. A label that merely starts with a
    // hyphen is read from position 0, where the hyphen fails as a digit.
    for (int32_t in = b > 0 ? b + 1 : 0; in < count; ++o) {
        const uint32_t oldi = i;
        uint32_t w = 1;
        for (uint32_t k = kBase;; k += kBase) {
            if (in >= count)
                return TOVA_E_GENERIC;
            const uint32_t digit = DecodeDigit(cp[in++]);
            if (digit >= kBase)
                return TOVA_E_GENERIC;
            if (digit > (kMaxInt - i) / w)
                return TOVA_E_GENERIC;
            i += digit * w;
            const uint32_t t = Threshold(k, bias);
            if (digit < t)
                break;
            if (w > kMaxInt / (kBase - t))
                return TOVA_E_GENERIC;
            w *= kBase - t;
        }
        bias = Adapt(i - oldi, o + 1, oldi == 0);
        // The accumulated i holds both code point and position. For "kva" after 5 characters, i is
        // 745: 745 / 6 raises n by 124 to 252, and the remainder 1 is the index to insert at.
        if (i / (o + 1) > kMaxInt - n)
            return TOVA_E_GENERIC;
        n += i / (o + 1);
        i %= o + 1;
        // No code point lies above U+10FFFF; the display form could not carry it.
        if (n > 0x10FFFF)
            return TOVA_E_GENERIC;
        // Must precede the move below, which shifts the tail up by one entry and so needs that
        // entry to exist.
        if (o >= uint32_t(limit))
            return TOVA_E_INVAL;
        tova_memmove(out + i + 1, out + i, (o - i) * sizeof(uint32_t));
        out[i++] = n;
    }
    return int32_t(o);
}

// Prepares a label in place and returns its new length, which may be 0. The order matters:
// dropping invisible characters, lower case, width, composition, then removal of prohibited
// characters, as later steps rely on the forms the earlier ones leave.
int32_t tova_idn_nameprep(uint32_t* cp, int32_t count)
{
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!InRanges(kDropped, cp[i]))
            cp[n++] = cp[i];
    }
    // Comes before the width mapping, which knows only small fullwidth letters: 0xFF21 becomes
    // 0xFF41 here and 0x61 there.
    for (int32_t i = 0; i < n; ++i) {
        if ((cp[i] >= 0x41 && cp[i] <= 0x5A) || (cp[i] >= 0xFF21 && cp[i] <= 0xFF3A))
            cp[i] += 0x20;
    }
    for (bool changed = true; changed;) {
        changed = false;
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t m = MapWidth(cp[i]);
            if (m != cp[i]) {
                cp[i] = m;
                changed = true;
            }
        }
    }
    uint32_t* work = static_cast<uint32_t*>(tova_std_memory_alloc(n * 8 + 8));
    if (!work)
        return TOVA_E_NOMEM;
    int32_t w = 0;
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t c = cp[i];
        // A mark joins the character directly before it. Halfwidth KA with its mark, by now 0x30AB
        // 0x3099, becomes 0x30AC; a second mark finds a mark before it and stays alone.
        if (i > 0 && w > 0 && (c == 0x3099 || c == 0x309A)) {
            const uint32_t composed = c == 0x3099 ? Voiced(cp[i - 1]) : SemiVoiced(cp[i - 1]);
            if (composed && work[w - 1] == cp[i - 1]) {
                work[w - 1] = composed;
                continue;
            }
        }
        work[w++] = c;
    }
    n = 0;
    for (int32_t i = 0; i < w; ++i) {
        if (!IsProhibited(work[i]))
            cp[n++] = work[i];
    }
    tova_std_memory_free(work);
    return n;
}

// Prepares and encodes one UCS-4 label. The result is not terminated, and its length is 1 to
// TOVA_IDN_LABEL_MAX or an error.
int32_t tova_idn_label_to_ascii(const uint8_t* label, int32_t length, char* out_ace)
{
    uint32_t* cp = nullptr;
    const int32_t n = PrepareGivenLabel(label, length, out_ace, &cp);
    if (n < 0)
        return n == TOVA_E_NOMEM ? TOVA_E_NOMEM : TOVA_E_INVAL;
    const int32_t r = PreparedToASCII(cp, n, out_ace);
    tova_std_memory_free(cp);
    return r;
}

// Decodes labels that carry the "xn--" prefix and refuses others with TOVA_E_INVAL. The output can
// be partly or wholly filled even when the result is an error, so it counts only with a positive
// return.
int32_t tova_idn_label_to_unicode(const uint8_t* label, int32_t length, uint32_t* out_cp)
{
    uint32_t* cp = nullptr;
    const int32_t n = PrepareGivenLabel(label, length, out_cp, &cp);
    if (n < 0)
        return n;
    int32_t result = TOVA_E_INVAL;
    if (n > 4 && HasACEPrefix(cp, n)) {
        result = tova_idn_punycode_decode(cp + 4, n - 4, TOVA_IDN_LABEL_MAX, out_cp);
        if (result == 0)
            result = TOVA_E_INVAL;
        if (result > 0) {
            // The decoded label must give back exactly the prepared input.
            uint8_t bytes[TOVA_IDN_LABEL_MAX * 4];
            for (int32_t i = 0; i < result; ++i)
                WriteUCS4(bytes + 4 * i, out_cp[i]);
            char ace[TOVA_IDN_LABEL_MAX];
            // Encoding prepares the label again, so a decoded form that preparation would alter
            // does not match. "xn--abc-" decodes to "abc", which encodes as 3 characters instead
            // of 8 and is refused.
            const int32_t a = tova_idn_label_to_ascii(bytes, result * 4, ace);
            if (a < 0) {
                result = a;
            } else if (a != n) {
                result = TOVA_E_INVAL;
            } else {
                for (int32_t i = 0; i < n; ++i) {
                    if (uint32_t(uint8_t(ace[i])) != cp[i])
                        result = TOVA_E_INVAL;
                }
            }
        }
    }
    tova_std_memory_free(cp);
    return result;
}

int32_t tova_idn_host_to_ascii(const char* host, int32_t length, int32_t charset, TString* out_string)
{
    *out_string = tova_vhandle_nil;
    if (length <= 0)
        return TOVA_E_INVAL;
    // Decoding never lengthens the host, so its own length is enough room.
    char* decoded = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (!decoded)
        return TOVA_E_NOMEM;
    int32_t d = 0;
    for (int32_t i = 0; i < length; ++i) {
        // An escape whose digits end the host is decoded as well.
        if (host[i] == '%' && i + 2 < length) {
            const int32_t a = tova_digit_value(uint8_t(host[i + 1]));
            const int32_t b = tova_digit_value(uint8_t(host[i + 2]));
            // The upper bound rejects digit values beyond hexadecimal; such a "%" is copied as an
            // ordinary character.
            if (a >= 0 && a < 16 && b >= 0 && b < 16) {
                decoded[d++] = char(a * 16 + b);
                i += 2;
                continue;
            }
        }
        decoded[d++] = host[i];
    }
    // Decoding comes before the split, so "%2E" separates labels, while a decoded "/" is refused
    // by LabelAscii.
    const int32_t r = ConvertHost(decoded, d, charset, LabelAscii, out_string);
    tova_std_memory_free(decoded);
    return r;
}

// Unlike the conversion to ASCII, this takes the host as written and decodes no escapes.
int32_t tova_idn_host_to_unicode(const char* host, int32_t length, int32_t charset, TString* out_string)
{
    *out_string = tova_vhandle_nil;
    if (length <= 0)
        return TOVA_E_INVAL;
    return ConvertHost(host, length, charset, LabelUnicode, out_string);
}

namespace {

// A label the procedure cannot convert stays as it was written, normalized.
int32_t WholeLabel(TLabelProc proc, const uint8_t* label, int32_t length, TString string, TStringCookie* cookie,
                   int32_t charset)
{
    const int32_t r = proc(label, length, string, cookie, charset);
    if (r != TOVA_E_INVAL)
        return r;
    int32_t n = 0;
    // The label is UCS-4 by now and has to return to the URL's character set before the byte-wise
    // normalizer can take it.
    char* back = ConvertCopy(reinterpret_cast<const char*>(label), length, charset, kUCS4, &n);
    if (!back)
        return TOVA_E_NOMEM;
    const int32_t ok = URLString_AppendNormalizedSS(string, cookie, back, n > 0 ? n : 0, 0xC0A);
    tova_std_memory_free(back);
    return ok ? TOVA_E_OK : TOVA_E_NOMEM;
}

int32_t WholeLabelAscii(const uint8_t* label, int32_t length, TString string, TStringCookie* cookie, int32_t charset)
{
    return WholeLabel(LabelAscii, label, length, string, cookie, charset);
}

// Passes AppendUnicodeLabel and not LabelUnicode, whose own fallback would write an undecodable
// label in ASCII form before the normalizer could keep it.
int32_t WholeLabelUnicode(const uint8_t* label, int32_t length, TString string, TStringCookie* cookie,
                          int32_t charset)
{
    return WholeLabel(AppendUnicodeLabel, label, length, string, cookie, charset);
}

TString ConvertURL(const char* url, int32_t length, int32_t charset, TLabelProc proc)
{
    TURLStringParts parts;
    URLString_Parse(url, length, &parts);
    const TURLRange* p = parts.fPart;
    // Without a host there is nothing to convert and the text is copied unchanged.
    if (p[TOVA_URLPART_HOST].fLength == 0)
        return String_NewSS(url, length);
    TString host = tova_vhandle_nil;
    int32_t n = 0;
    char* ucs4 = ConvertCopy(p[TOVA_URLPART_HOST].fText, p[TOVA_URLPART_HOST].fLength, kUCS4, charset, &n);
    if (!ucs4)
        return tova_vhandle_nil;
    TString string = String_NewSS(nullptr, 0);
    if (!string) {
        tova_std_memory_free(ucs4);
        return tova_vhandle_nil;
    }
    TStringCookie cookie;
    TStringCookie_Open(string, &cookie);
    tova_bool ok = TStringCookie_AppendSS(string, &cookie, p[0].fText, p[0].fLength) &&
                   TStringCookie_AppendSS(string, &cookie, "//", 2);
    if (ok && p[TOVA_URLPART_USER].fLength > 0)
        ok = TStringCookie_AppendSS(string, &cookie, p[2].fText, p[2].fLength) &&
             TStringCookie_AppendChar(string, &cookie, '@');
    if (ok) {
        // A host that converts to nothing is written from its original bytes, normalized.
        if (n > 0) {
            ok = ConvertLabels(reinterpret_cast<const uint8_t*>(ucs4), n, charset, proc, &host) >= 0 &&
                 TStringCookie_AppendTS(string, &cookie, host);
        } else {
            ok = URLString_AppendNormalizedSS(string, &cookie, p[3].fText, p[3].fLength, 0xC0A);
        }
    }
    if (ok && p[TOVA_URLPART_PORT].fLength > 0)
        ok = TStringCookie_AppendChar(string, &cookie, ':') &&
             TStringCookie_AppendSS(string, &cookie, p[4].fText, p[4].fLength);
    // Part 5 already holds path and query together, so the fragment is all that remains.
    if (ok)
        ok = TStringCookie_AppendSS(string, &cookie, p[5].fText, p[5].fLength) &&
             TStringCookie_AppendSS(string, &cookie, p[8].fText, p[8].fLength);
    TStringCookie_Close(string, &cookie);
    // The converted host is a separate string and is freed whether or not the later appends
    // succeeded.
    if (host)
        tova_std_vhandle_free(host);
    tova_std_memory_free(ucs4);
    if (!ok) {
        tova_std_vhandle_free(string);
        return tova_vhandle_nil;
    }
    return string;
}

TURLString ConvertURLString(TURLString url, int32_t charset, TLabelProc proc)
{
    TString s;
    {
        // The inner block ends the life of the text accessor before the result string is made.
        TURLStringText text(url);
        s = ConvertURL(text.Text(), text.Length(), charset, proc);
    }
    if (!s)
        return tova_handle_nil;
    TURLString result = FixedString_NewTS(s);
    tova_std_vhandle_free(s);
    return result;
}

}  // namespace

// Returns a new string for the caller to free, or nil when memory runs out or the host's labels
// yield nothing.
TString tova_idn_convert_to_ascii(const char* url, int32_t length, int32_t charset)
{
    return ConvertURL(url, length, charset, WholeLabelAscii);
}

TString tova_idn_convert_to_unicode(const char* url, int32_t length, int32_t charset)
{
    return ConvertURL(url, length, charset, WholeLabelUnicode);
}

TURLString TURLString_IDNConvetToASCII(TURLString url, int32_t charset)
{
    return ConvertURLString(url, charset, WholeLabelAscii);
}

TURLString TURLString_IDNConvetToUnicode(TURLString url, int32_t charset)
{
    return ConvertURLString(url, charset, WholeLabelUnicode);
}
