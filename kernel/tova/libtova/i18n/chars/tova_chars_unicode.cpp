// The character conversions among the Unicode forms and of the Latin sets,
// and the Shift_JIS tables with the pictogram codes.
#include "tova/libtova/i18n/tova_charset_chars_detail.h"

using namespace i18n::unicode_detail;

// ---- Unicode forms ---------------------------------------------------------------------

void UTF8Char_ToUCS4(const TCharSetChar* in, TCharSetChar* out, tova_bool big_endian)
{
    Clear(out, big_endian ? TOVA_CHARSET_UCS_4 : TOVA_CHARSET_UCS_4_LE);
    if (in->fBytes <= 0) return;
    uint32_t v;
    if (in->fKind == TOVA_CHARKIND_CONTROL || in->fKind == TOVA_CHARKIND_ASCII) {
        v = in->fData[0];
    } else if (in->fKind == TOVA_CHARKIND_UTF8) {
        const int32_t len = in->fExtra;
        if (len < 2 || len > 6 || in->fBytes < len) return;
        v = in->fData[0] & (0x7Fu >> len);
        for (int32_t i = 1; i < len; ++i) v = v << 6 | (in->fData[i] & 0x3Fu);
    } else {
        return;
    }
    PutUCS4(out, big_endian, v, In(v, 0xE000, 0xE8FF) ? TOVA_CHARKIND_UCS4_PICTOGRAM : TOVA_CHARKIND_UCS4, 4);
}

void UCS4Char_ToUTF8(const TCharSetChar* in, TCharSetChar* out)
{
    Clear(out, TOVA_CHARSET_UTF_8);
    if (in->fKind == TOVA_CHARKIND_UCS4_BOM) {
        out->fKind = TOVA_CHARKIND_UTF8_BOM;
        return;
    }
    if (in->fBytes <= 0) return;
    const uint32_t v = UCS4Of(in);
    if (v & 0x80000000u) {
        out->fBytes = -1;
        return;
    }
    if (v < 0x80) {
        PutByte(out, TOVA_CHARSET_UTF_8, v, v < 0x20 ? TOVA_CHARKIND_CONTROL : TOVA_CHARKIND_ASCII);
        return;
    }
    int32_t len = v <= 0x7FF ? 2 : v <= 0xFFFF ? 3 : v <= 0x1FFFFF ? 4 : v <= 0x3FFFFFF ? 5 : 6;
    static constexpr uint8_t kLead[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    uint32_t rest = v;
    for (int32_t i = len - 1; i > 0; --i) {
        out->fData[i] = uint8_t(0x80 | (rest & 0x3F));
        rest >>= 6;
    }
    out->fData[0] = uint8_t(kLead[len] | rest);
    out->fKind = TOVA_CHARKIND_UTF8;
    out->fExtra = len;
    out->fBytes = len;
}

void UTF16Char_ToUCS4(const TCharSetChar* in, TCharSetChar* out, tova_bool big_endian)
{
    Clear(out, big_endian ? TOVA_CHARSET_UCS_4 : TOVA_CHARSET_UCS_4_LE);
    if (in->fKind < TOVA_CHARKIND_UTF16_PAIR || in->fKind > TOVA_CHARKIND_UCS2_PICTOGRAM) return;
    if (in->fKind == TOVA_CHARKIND_UCS2_BOM) {
        out->fKind = TOVA_CHARKIND_UCS4_BOM;
        return;
    }
    if (in->fBytes <= 0) return;
    const bool le = in->fCharSet == TOVA_CHARSET_UTF_16LE;
    auto unit = [&](int32_t at) {
        return le ? (uint32_t(in->fData[at + 1]) << 8 | in->fData[at]) : (uint32_t(in->fData[at]) << 8 | in->fData[at + 1]);
    };
    uint32_t v = unit(0);
    if (in->fKind == TOVA_CHARKIND_UTF16_PAIR) {
        if (in->fBytes < 4) return;
        v = 0x10000 + ((v - 0xD800) << 10) + (unit(2) - 0xDC00);
    }
    PutUCS4(out, big_endian, v, In(v, 0xE000, 0xE8FF) ? TOVA_CHARKIND_UCS4_PICTOGRAM : TOVA_CHARKIND_UCS4, 4);
}

void UCS4Char_ToUTF16(const TCharSetChar* in, TCharSetChar* out, int32_t target_id)
{
    Clear(out, target_id);
    if (in->fBytes <= 0) return;
    const uint32_t v = UCS4Of(in);
    if (v > 0x10FFFF || In(v, 0xD800, 0xDFFF)) return;
    uint16_t units[2];
    int32_t n = 0;
    if (v <= 0xFFFF) {
        units[n++] = uint16_t(v);
    } else {
        units[n++] = uint16_t(0xD800 + ((v - 0x10000) >> 10));
        units[n++] = uint16_t(0xDC00 + ((v - 0x10000) & 0x3FF));
    }
    uint8_t bytes[4];
    const bool le = target_id == TOVA_CHARSET_UTF_16LE;
    for (int32_t i = 0; i < n; ++i) {
        bytes[2 * i + (le ? 1 : 0)] = uint8_t(units[i] >> 8);
        bytes[2 * i + (le ? 0 : 1)] = uint8_t(units[i]);
    }
    i18n::Fill(le ? i18n::MeasureUTF16<1, 0> : i18n::MeasureUTF16<0, 1>, target_id, reinterpret_cast<const char*>(bytes),
               2 * n, out);
}

void UCS2Char_ToUCS4(const TCharSetChar* in, TCharSetChar* out, tova_bool big_endian)
{
    Clear(out, big_endian ? TOVA_CHARSET_UCS_4 : TOVA_CHARSET_UCS_4_LE);
    if (in->fKind < TOVA_CHARKIND_UCS2 || in->fKind > TOVA_CHARKIND_UCS2_PICTOGRAM) return;
    if (in->fKind == TOVA_CHARKIND_UCS2_BOM) {
        out->fKind = TOVA_CHARKIND_UCS4_BOM;
        return;
    }
    if (in->fBytes < 2) return;
    const int32_t kind = in->fKind == TOVA_CHARKIND_UCS2_PICTOGRAM ? TOVA_CHARKIND_UCS4_PICTOGRAM : TOVA_CHARKIND_UCS4;
    PutUCS4(out, big_endian, UnitOf(in), kind, 4);
}

void UCS4Char_ToUCS2(const TCharSetChar* in, TCharSetChar* out)
{
    Clear(out, TOVA_CHARSET_UCS_2);
    if (in->fKind == TOVA_CHARKIND_UCS4_BOM) {
        out->fKind = TOVA_CHARKIND_UCS2_BOM;
        return;
    }
    if (in->fBytes <= 0) return;
    const uint32_t v = UCS4Of(in);
    if (v > 0xFFFF) return;
    PutUCS2(out, TOVA_CHARSET_UCS_2, v,
            in->fKind == TOVA_CHARKIND_UCS4_PICTOGRAM ? TOVA_CHARKIND_UCS2_PICTOGRAM : TOVA_CHARKIND_UCS2);
}

void UTF8Char_ToUCS2(const TCharSetChar* in, TCharSetChar* out)
{
    TCharSetChar wide;
    UTF8Char_ToUCS4(in, &wide, tova_true);
    UCS4Char_ToUCS2(&wide, out);
}

void UCS2Char_ToUTF8(const TCharSetChar* in, TCharSetChar* out)
{
    TCharSetChar wide;
    UCS2Char_ToUCS4(in, &wide, tova_true);
    UCS4Char_ToUTF8(&wide, out);
}

void UTF16Char_ToUCS2(const TCharSetChar* in, TCharSetChar* out)
{
    Clear(out, TOVA_CHARSET_UCS_2);
    if (in->fKind < TOVA_CHARKIND_UCS2 || in->fKind > TOVA_CHARKIND_UCS2_PICTOGRAM) return;
    if (in->fKind == TOVA_CHARKIND_UCS2_BOM) {
        out->fKind = TOVA_CHARKIND_UCS2_BOM;
        return;
    }
    if (in->fBytes < 2) return;
    const uint32_t unit = in->fCharSet == TOVA_CHARSET_UTF_16LE ? (uint32_t(in->fData[1]) << 8 | in->fData[0])
                                                                : (uint32_t(in->fData[0]) << 8 | in->fData[1]);
    PutUCS2(out, TOVA_CHARSET_UCS_2, unit, in->fKind);
}

void UCS2Char_ToUTF16BE(const TCharSetChar* in, TCharSetChar* out)
{
    TCharSetChar wide;
    UCS2Char_ToUCS4(in, &wide, tova_true);
    UCS4Char_ToUTF16(&wide, out, TOVA_CHARSET_UTF_16BE);
}

void UCS2Char_ToUTF16LE(const TCharSetChar* in, TCharSetChar* out)
{
    TCharSetChar wide;
    UCS2Char_ToUCS4(in, &wide, tova_true);
    UCS4Char_ToUTF16(&wide, out, TOVA_CHARSET_UTF_16LE);
}

void UCS2Char_ToUCS2BE(const TCharSetChar* in, TCharSetChar* out)
{
    Clear(out, TOVA_CHARSET_UCS_2);
    if (in->fKind < TOVA_CHARKIND_UCS2 || in->fKind > TOVA_CHARKIND_UCS2_PICTOGRAM) return;
    if (in->fBytes < 2) {
        out->fKind = in->fKind;
        return;
    }
    PutUCS2(out, TOVA_CHARSET_UCS_2, UnitOf(in), in->fKind);
}

void UCS2Char_ToUCS2LE(const TCharSetChar* in, TCharSetChar* out)
{
    Clear(out, TOVA_CHARSET_UCS_2_LE);
    if (in->fKind < TOVA_CHARKIND_UCS2 || in->fKind > TOVA_CHARKIND_UCS2_PICTOGRAM) return;
    if (in->fBytes < 2) {
        out->fKind = in->fKind;
        return;
    }
    PutUCS2(out, TOVA_CHARSET_UCS_2_LE, UnitOf(in), in->fKind);
}

void UCS2Char_ToUCS4BE(const TCharSetChar* in, TCharSetChar* out) { UCS2Char_ToUCS4(in, out, tova_true); }
void UCS2Char_ToUCS4LE(const TCharSetChar* in, TCharSetChar* out) { UCS2Char_ToUCS4(in, out, tova_false); }
void UCS4Char_ToUCS2BE(const TCharSetChar* in, TCharSetChar* out) { UCS4Char_ToUCS2(in, out); }

void UCS4LEChar_ToUCS2BE(const TCharSetChar* in, TCharSetChar* out)
{
    // The little-endian decoder labels its records 37, the big-endian id:
    // read by that label, every character would be a value past U+FFFF.
    TCharSetChar le = *in;
    le.fCharSet = TOVA_CHARSET_UCS_4_LE;
    UCS4Char_ToUCS2(&le, out);
}

// ---- Single-byte sets ------------------------------------------------------------------

void Latin1Char_ToUCS2(const TCharSetChar* in, TCharSetChar* out) { FromSingleByteUnit(out, SingleByteUnit(in)); }

void Latin9Char_ToUCS2(const TCharSetChar* in, TCharSetChar* out)
{
    int32_t v = SingleByteUnit(in);
    for (const auto& d : kLatin9Diff)
        if (v == d[0]) v = d[1];
    FromSingleByteUnit(out, v);
}

void CP1252Char_ToUCS2(const TCharSetChar* in, TCharSetChar* out)
{
    int32_t v = SingleByteUnit(in);
    if (In(uint32_t(v), 0x80, 0x9F)) v = kCP1252High[v - 0x80] ? kCP1252High[v - 0x80] : -2;
    FromSingleByteUnit(out, v);
}

void UCS2Char_ToLatin1(const TCharSetChar* in, TCharSetChar* out)
{
    Clear(out, TOVA_CHARSET_ISO_8859_1);
    if (!IsPivotInput(in)) return;
    const uint32_t u = UnitOf(in);
    if (PutAsciiUnit(out, TOVA_CHARSET_ISO_8859_1, u)) return;
    if (u < 0x100) PutByte(out, TOVA_CHARSET_ISO_8859_1, u, u < 0xA0 ? TOVA_CHARKIND_C1 : TOVA_CHARKIND_UPPER);
}

void UCS2Char_ToLatin9(const TCharSetChar* in, TCharSetChar* out)
{
    constexpr int32_t id = 5;
    Clear(out, id);
    if (!IsPivotInput(in)) return;
    const uint32_t u = UnitOf(in);
    if (PutAsciiUnit(out, id, u)) return;
    for (const auto& d : kLatin9Diff) {
        if (u == d[1]) return PutByte(out, id, d[0], TOVA_CHARKIND_UPPER);
        if (u == d[0]) {
            out->fBytes = -1;
            return;
        }
    }
    if (In(u, 0xA0, 0xFF)) return PutByte(out, id, u, TOVA_CHARKIND_UPPER);
    out->fBytes = -1;
}

void UCS2Char_ToCP1252(const TCharSetChar* in, TCharSetChar* out)
{
    constexpr int32_t id = 6;
    Clear(out, id);
    if (!IsPivotInput(in)) return;
    const uint32_t u = UnitOf(in);
    if (PutAsciiUnit(out, id, u)) return;
    if (In(u, 0xA0, 0xFF)) return PutByte(out, id, u, TOVA_CHARKIND_UPPER);
    if (u >= 0x100)
        for (uint32_t i = 0; i < 32; ++i)
            if (kCP1252High[i] == u) return PutByte(out, id, 0x80 + i, TOVA_CHARKIND_C1);
    out->fBytes = -1;
}

// ---- Shift_JIS --------------------------------------------------------------------------

int32_t Pictogram_SJISToUnicode(int32_t code)
{
    const uint32_t lead = uint32_t(code) >> 8, trail = uint32_t(code) & 0xFF;
    if (lead == 0xF8 && In(trail, 0x9F, 0xFC)) return int32_t(0xE63E + trail - 0x9F);
    if (lead == 0xF9 && In(trail, 0x40, 0x7E)) return int32_t(0xE69C + trail - 0x40);
    if (lead == 0xF9 && In(trail, 0x80, 0xFC)) return int32_t(0xE6DB + trail - 0x80);
    return -1;
}

int32_t Pictogram_UnicodeToSJIS(int32_t value)
{
    const uint32_t v = uint32_t(value);
    if (In(v, 0xE63E, 0xE69B)) return int32_t(0xF89F + v - 0xE63E);
    if (In(v, 0xE69C, 0xE6DA)) return int32_t(0xF940 + v - 0xE69C);
    if (In(v, 0xE6DB, 0xE757)) return int32_t(0xF980 + v - 0xE6DB);
    return -1;
}

int32_t SJIS_ToUnicode(const uint8_t* bytes, int32_t count)
{
    if (bytes == nullptr || count <= 0) return -1;
    const uint32_t b0 = bytes[0];
    if (count == 1) {
        if (b0 < 0x80) return int32_t(b0);
        if (In(b0, 0xA1, 0xDF)) return int32_t(0xFF61 + b0 - 0xA1);
        return -1;
    }
    if (count != 2) return -1;
    const uint32_t b1 = bytes[1];
    if (!In(b1, 0x40, 0xFC) || b1 == 0x7F) return -1;
    if (In(b0, 0xF0, 0xF9)) return Pictogram_SJISToUnicode(int32_t(b0 << 8 | b1));
    int32_t lead;
    if (In(b0, 0x81, 0x9F)) lead = int32_t(b0 - 0x81);
    else if (In(b0, 0xE0, 0xEA)) lead = int32_t(b0 - 0xE0 + 31);
    else return -1;
    const int32_t trail = int32_t(b1 - 0x40) - (b1 > 0x7F ? 1 : 0);
    const uint16_t v = kSJISToUnicode[lead * 188 + trail];
    return v ? int32_t(v) : -1;
}

int32_t Unicode_ToSJIS(int32_t value, uint8_t* out_bytes)
{
    if (value < 0 || value > 0xFFFF) return -1;
    const int32_t code = SJISCodeOf(uint32_t(value));
    return PutCode(code, out_bytes);
}
