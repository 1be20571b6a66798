// Unicode conversions: the character converters, the Unicode text converter and case.
#include "tova/libtova/i18n/tova_i18n_unicode.h"

#include <cstring>
#include <iterator>

#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/i18n/tova_i18n_japanese.h"
#include "tova/libtova/i18n/tova_i18n_pair_table.h"

namespace {

#include "tova/libtova/i18n/tova_i18n_unicode_tables.inc"

inline bool In(uint32_t v, uint32_t lo, uint32_t hi) { return v >= lo && v <= hi; }

inline void Clear(TCharSetChar* out, int32_t id)
{
    out->fCharSet = id;
    out->fKind = 0;
    out->fExtra = 0;
    out->fBytes = 0;
    std::memset(out->fData, 0, sizeof(out->fData));
}

inline int32_t AsciiKind(uint32_t b) { return (b < 0x20 || b == 0x7F) ? TOVA_CHARKIND_CONTROL : TOVA_CHARKIND_ASCII; }

// A UCS-2 record's code unit; 35 (and every label but 36) is big-endian.
inline uint32_t UnitOf(const TCharSetChar* in)
{
    return in->fCharSet == TOVA_CHARSET_UCS_2_LE ? (uint32_t(in->fData[1]) << 8 | in->fData[0])
                                                 : (uint32_t(in->fData[0]) << 8 | in->fData[1]);
}

inline uint32_t UCS4Of(const TCharSetChar* in)
{
    const uint8_t* d = in->fData;
    if (in->fCharSet == TOVA_CHARSET_UCS_4)
        return uint32_t(d[0]) << 24 | uint32_t(d[1]) << 16 | uint32_t(d[2]) << 8 | d[3];
    return uint32_t(d[3]) << 24 | uint32_t(d[2]) << 16 | uint32_t(d[1]) << 8 | d[0];
}

inline int32_t UnitKind(uint32_t unit)
{
    return In(unit, 0xE000, 0xE8FF) ? TOVA_CHARKIND_UCS2_PICTOGRAM : TOVA_CHARKIND_UCS2;
}

void PutUCS2(TCharSetChar* out, int32_t id, uint32_t unit, int32_t kind)
{
    Clear(out, id);
    out->fKind = kind;
    out->fBytes = 2;
    if (id == TOVA_CHARSET_UCS_2_LE) {
        out->fData[0] = uint8_t(unit);
        out->fData[1] = uint8_t(unit >> 8);
    } else {
        out->fData[0] = uint8_t(unit >> 8);
        out->fData[1] = uint8_t(unit);
    }
}

inline void PutPivot(TCharSetChar* out, uint32_t unit) { PutUCS2(out, TOVA_CHARSET_UCS_2, unit, UnitKind(unit)); }

void PutUCS4(TCharSetChar* out, tova_bool big_endian, uint32_t v, int32_t kind, int32_t bytes)
{
    Clear(out, big_endian ? TOVA_CHARSET_UCS_4 : TOVA_CHARSET_UCS_4_LE);
    out->fKind = kind;
    out->fBytes = bytes;
    for (int32_t i = 0; i < 4; ++i) {
        const uint8_t b = uint8_t(v >> (8 * (3 - i)));
        out->fData[big_endian ? i : 3 - i] = b;
    }
}

void PutBytes(TCharSetChar* out, int32_t id, const uint8_t* bytes, int32_t n)
{
    CharSet_DecodeChar(out, reinterpret_cast<const char*>(bytes), n, id);
}

void PutByte(TCharSetChar* out, int32_t id, uint32_t b, int32_t kind)
{
    Clear(out, id);
    out->fKind = kind;
    out->fBytes = 1;
    out->fData[0] = uint8_t(b);
}

using i18n::Lookup;
using i18n::PutCode;

inline bool IsUnicodeInput(const TCharSetChar* in, int32_t lo, int32_t hi)
{
    return in->fBytes > 0 && in->fKind >= lo && in->fKind <= hi;
}

}  // namespace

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
    PutBytes(out, target_id, bytes, 2 * n);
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

int32_t Unicode_ConvertSS(char* buffer, TTextSlice* span, int32_t target_id, int32_t source_id)
{
    TOVA_ASSERT_MSG(CharSetInfo_GetLangSet(source_id) == TOVA_I18N_LANGSET_UNIVERSAL,
                    "CharSetInfo_GetLangSet(in_from_charset) == TOVA_I18N_LANGSET_UNIVERSAL");
    TOVA_ASSERT_MSG(CharSetInfo_GetLangSet(target_id) == TOVA_I18N_LANGSET_UNIVERSAL,
                    "CharSetInfo_GetLangSet(in_to_charset) == TOVA_I18N_LANGSET_UNIVERSAL");
    TOVA_ASSERT(!TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(source_id)));
    if (span->s == nullptr || span->len < 0) span->len = 0;
    if (target_id == source_id) return CharSet_CopyValid(buffer, span, target_id);
    const TCharSetCodec* codec = CharSetCodec_IDToCodec(source_id);
    if (codec == CharSetCodec_IDToCodec(-1)) {
        span->len = 0;
        return 0;
    }
    const tova_bool big = target_id == TOVA_CHARSET_UCS_4_LE ? tova_false : tova_true;
    const int32_t length = span->len;
    char* out = buffer;
    int32_t total = 0;
    int32_t at = 0;
    while (at < length) {
        TCharSetChar ch;
        codec->fDecode(span->s + at, length - at, &ch);
        if (ch.fBytes == 0) break;
        if (ch.fBytes < 0) {
            at += -ch.fBytes;
            continue;
        }
        at += ch.fBytes;
        TCharSetChar wide;
        if (source_id == TOVA_CHARSET_UTF_8) {
            UTF8Char_ToUCS4(&ch, &wide, big);
        } else if (source_id == TOVA_CHARSET_UCS_2 || source_id == TOVA_CHARSET_UCS_2_LE) {
            UCS2Char_ToUCS4(&ch, &wide, big);
        } else if (source_id == TOVA_CHARSET_UTF_16BE || source_id == TOVA_CHARSET_UTF_16LE) {
            UTF16Char_ToUCS4(&ch, &wide, big);
        } else if (source_id == TOVA_CHARSET_UCS_4 || source_id == TOVA_CHARSET_UCS_4_LE) {
            // The decoder labels both orders 37; the source id says which the bytes are in.
            wide = ch;
            const bool source_big = source_id == TOVA_CHARSET_UCS_4;
            if (source_big != bool(big)) {
                for (int32_t i = 0; i < 2; ++i) {
                    const uint8_t t = wide.fData[i];
                    wide.fData[i] = wide.fData[3 - i];
                    wide.fData[3 - i] = t;
                }
            }
            wide.fCharSet = big ? TOVA_CHARSET_UCS_4 : TOVA_CHARSET_UCS_4_LE;
        } else {
            continue;
        }
        if (wide.fBytes <= 0) continue;
        TCharSetChar res;
        if (target_id == TOVA_CHARSET_UTF_8) UCS4Char_ToUTF8(&wide, &res);
        else if (target_id == TOVA_CHARSET_UTF_16BE || target_id == TOVA_CHARSET_UTF_16LE)
            UCS4Char_ToUTF16(&wide, &res, target_id);
        else if (target_id == TOVA_CHARSET_UCS_2 || target_id == TOVA_CHARSET_UCS_2_LE) {
            UCS4Char_ToUCS2(&wide, &res);
            if (target_id == TOVA_CHARSET_UCS_2_LE && res.fBytes == 2) {
                const uint8_t t = res.fData[0];
                res.fData[0] = res.fData[1];
                res.fData[1] = t;
                res.fCharSet = TOVA_CHARSET_UCS_2_LE;
            }
        } else if (target_id == TOVA_CHARSET_UCS_4 || target_id == TOVA_CHARSET_UCS_4_LE)
            res = wide;
        else
            continue;
        if (res.fBytes <= 0) continue;
        if (out != nullptr) {
            std::memcpy(out, res.fData, size_t(res.fBytes));
            out += res.fBytes;
        }
        total += res.fBytes;
    }
    span->len = at;
    return total;
}

// ---- Single-byte sets ------------------------------------------------------------------

namespace {

constexpr uint16_t kLatin9Diff[8][2] = {{0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
                                        {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178}};
// windows-1252 80-9F; 0 where the byte has no character.
constexpr uint16_t kCP1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The byte of a single-byte record as a unit, or -1 for a 00 byte and -2 for no character.
int32_t SingleByteUnit(const TCharSetChar* in)
{
    if (in->fBytes <= 0) return -2;
    switch (in->fKind) {
    case TOVA_CHARKIND_CONTROL:
    case TOVA_CHARKIND_ASCII:
    case TOVA_CHARKIND_C1:
    case TOVA_CHARKIND_UPPER: break;
    default: return -2;
    }
    return in->fData[0] == 0 ? -1 : in->fData[0];
}

void FromSingleByteUnit(TCharSetChar* out, int32_t v)
{
    Clear(out, TOVA_CHARSET_UCS_2);
    if (v == -1) out->fBytes = -1;
    else if (v > 0) PutPivot(out, uint32_t(v));
}

// Controls and ASCII of a pivot unit, true when handled.
bool PutAsciiUnit(TCharSetChar* out, int32_t id, uint32_t u)
{
    if (u >= 0x80) return false;
    PutByte(out, id, u, AsciiKind(u));
    return true;
}

inline bool IsPivotInput(const TCharSetChar* in)
{
    return in->fBytes >= 2 && in->fKind >= TOVA_CHARKIND_UCS2 && in->fKind <= TOVA_CHARKIND_UCS2_PICTOGRAM &&
           in->fKind != TOVA_CHARKIND_UCS2_BOM;
}

}  // namespace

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

// ---- Japanese --------------------------------------------------------------------------

int32_t Pictogram_SJISToUnicode(int32_t code)
{
    const uint32_t lead = uint32_t(code) >> 8, trail = uint32_t(code) & 0xFF;
    if (lead == 0xF8 && In(trail, 0x9F, 0xFC)) return int32_t(0xE63E + trail - 0x9F);
    if (lead == 0xF9 && In(trail, 0x40, 0x7E)) return int32_t(0xE69C + trail - 0x40);
    if (lead == 0xF9 && In(trail, 0x80, 0xFC)) return int32_t(0xE6DB + trail - 0x80);
    return -1;
}

uint32_t Pictogram_ReferenceCode(const char* name, int32_t length, int32_t page_charset, uint32_t code)
{
    const bool decimal = name && length >= 2 && name[0] == '#' && name[1] >= '0' && name[1] <= '9';
    if (!decimal || page_charset != TOVA_CHARSET_SHIFT_JIS || code > 0xFFFF) return code;
    const int32_t pictogram = Pictogram_SJISToUnicode(int32_t(code));
    return pictogram >= 0 ? uint32_t(pictogram) : code;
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

// kUnicodeToSJIS as a direct table: a page of 256 codes for each high byte
// that has any, so that a character costs two loads instead of a search.
constexpr bool AscendingKeys()
{
    for (size_t i = 1; i < std::size(kUnicodeToSJIS); ++i)
        if (kUnicodeToSJIS[i - 1][0] >= kUnicodeToSJIS[i][0]) return false;
    return true;
}
static_assert(AscendingKeys(), "one Shift_JIS code per Unicode value");

constexpr int32_t UsedPages()
{
    bool used[256] = {};
    int32_t count = 0;
    for (const auto& pair : kUnicodeToSJIS)
        if (!used[pair[0] >> 8]) used[pair[0] >> 8] = true, ++count;
    return count;
}

struct TUnicodePages {
    uint8_t fPage[256];                   // high byte -> page, 0: none
    uint16_t fCode[UsedPages() + 1][256];  // page 0 is empty; 0: no code
};

constexpr TUnicodePages MakeUnicodeToSJISPages()
{
    TUnicodePages pages = {};
    int32_t next = 1;
    for (const auto& pair : kUnicodeToSJIS) {
        const uint32_t high = pair[0] >> 8;
        if (pages.fPage[high] == 0) pages.fPage[high] = uint8_t(next++);
        pages.fCode[pages.fPage[high]][pair[0] & 0xFF] = pair[1];
    }
    return pages;
}
constexpr TUnicodePages kUnicodeToSJISPages = MakeUnicodeToSJISPages();

// The Shift_JIS code of a Unicode value, -1 when it has none.
inline int32_t SJISCodeOf(uint32_t value)
{
    if (value < 0x80) return int32_t(value);
    if (In(value, 0xFF61, 0xFF9F)) return int32_t(0xA1 + value - 0xFF61);
    if (In(value, 0xE000, 0xE8FF)) return Pictogram_UnicodeToSJIS(int32_t(value));
    if (value > 0xFFFF) return -1;
    const uint16_t direct = kUnicodeToSJISPages.fCode[kUnicodeToSJISPages.fPage[value >> 8]][value & 0xFF];
    return direct ? int32_t(direct) : -1;
}

int32_t Unicode_ToSJIS(int32_t value, uint8_t* out_bytes)
{
    if (value < 0 || value > 0xFFFF) return -1;
    const int32_t code = SJISCodeOf(uint32_t(value));
    return PutCode(code, out_bytes);
}

void SJISChar_ToUCS2(const TCharSetChar* in, TCharSetChar* out)
{
    Clear(out, TOVA_CHARSET_UCS_2);
    if (in->fBytes <= 0) return;
    const int32_t v = (in->fKind == TOVA_CHARKIND_CONTROL || in->fKind == TOVA_CHARKIND_ASCII)
                          ? int32_t(in->fData[0])
                          : SJIS_ToUnicode(in->fData, in->fBytes);
    if (v >= 0) PutPivot(out, uint32_t(v));
}

void UCS2Char_ToSJIS(const TCharSetChar* in, TCharSetChar* out)
{
    Clear(out, TOVA_CHARSET_SHIFT_JIS);
    if (!IsPivotInput(in)) return;
    const uint32_t u = UnitOf(in);
    if (PutAsciiUnit(out, TOVA_CHARSET_SHIFT_JIS, u)) return;
    uint8_t bytes[2];
    const int32_t n = Unicode_ToSJIS(int32_t(u), bytes);
    if (n > 0) return PutBytes(out, TOVA_CHARSET_SHIFT_JIS, bytes, n);
    // The ideographic space stands in; kind 0 marks it as a stand-in.
    out->fBytes = 2;
    out->fData[0] = 0x81;
    out->fData[1] = 0x40;
}

void EUCJPChar_ToUCS2(const TCharSetChar* in, TCharSetChar* out)
{
    TCharSetChar sjis;
    Clear(&sjis, TOVA_CHARSET_SHIFT_JIS);
    EUCJPChar_ToSJIS(in, &sjis);
    SJISChar_ToUCS2(&sjis, out);
}

void UCS2Char_ToEUCJP(const TCharSetChar* in, TCharSetChar* out)
{
    TCharSetChar sjis;
    UCS2Char_ToSJIS(in, &sjis);
    Clear(out, TOVA_CHARSET_EUC_JP);
    if (sjis.fBytes <= 0 || sjis.fKind == TOVA_CHARKIND_OTHER) return;
    SJISChar_ToEUCJP(&sjis, out);
}

// ---- Case through Unicode --------------------------------------------------------------

int32_t Unicode_ChangeCase(int32_t unit, tova_bool upper)
{
    switch (uint32_t(unit) >> 8) {
    case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x10: case 0x1D: case 0x1E:
    case 0x1F: case 0x21: case 0x24: case 0x2C: case 0x2D: case 0xFF: break;
    default: return unit;
    }
    const int32_t v = upper ? Lookup(kCaseUpper, uint32_t(unit)) : Lookup(kCaseLower, uint32_t(unit));
    return v < 0 ? unit : v;
}

void CharSetChar_ChangeCaseUnicode(TCharSetChar* io_ch, tova_bool upper)
{
    TCharSetChar one_ch = *io_ch;
    if (!CharSetChar_Convert(&one_ch, TOVA_CHARSET_UCS_2)) {
        tovaDebugPrintfPeer("[Trace] %s:%d", __FILE__, __LINE__);
        return;
    }
    TOVA_ASSERT_MSG(one_ch.fBytes == 2, "one_ch.fBytes == 2");
    if (one_ch.fBytes != 2) return;
    const int32_t unit = int32_t(UnitOf(&one_ch));
    const int32_t changed = Unicode_ChangeCase(unit, upper);
    if (changed == unit) return;
    PutUCS2(&one_ch, TOVA_CHARSET_UCS_2, uint32_t(changed), UnitKind(uint32_t(changed)));
    if (!CharSetChar_Convert(&one_ch, io_ch->fCharSet)) return;
    TOVA_ASSERT_MSG(one_ch.fBytes > 0, "one_ch.fBytes > 0");
    // A set that lacks the partner has no conversion for it: the character
    // keeps its own case rather than the stand-in the set writes.
    if (one_ch.fBytes > 0) *io_ch = one_ch;
}

// ---- Runs of plain characters ------------------------------------------------------------
// Whole runs of the characters that the record pipeline maps plainly (one
// code point, no pictogram, mark or stand-in) are converted in one loop; the
// first character that is anything else ends the run and goes through the
// records. The pipeline stays the reference: a test holds the two equal on
// every code of each pair.

namespace {

bool gFastRuns = true;

// The decoders and encoders go in line into each run's loop (a call per
// character costs as much as the conversion).
// A plain character at `p`: its code point and length; false for anything else.
using TPlainDecode = bool (*)(const uint8_t* p, int32_t n, uint32_t* out_unit, int32_t* out_length);
// A plain code point's bytes (at most 3); 0 for anything else.
using TPlainEncode = int32_t (*)(uint32_t unit, uint8_t* out_bytes);

// A plain decoder's answer: the unit and the bytes it took.
[[gnu::always_inline]] inline bool Decoded(uint32_t unit, int32_t length, uint32_t* out_unit, int32_t* out_length)
{
    *out_unit = unit;
    *out_length = length;
    return true;
}

// Code points the records give a kind of their own.
inline bool IsPlainUnit(uint32_t u)
{
    return !In(u, 0xD800, 0xDFFF) && !In(u, 0xE000, 0xE8FF) && u != 0xFEFF && u < 0xFFFE;
}

[[gnu::always_inline]] inline
bool DecodePlainSJIS(const uint8_t* p, int32_t n, uint32_t* out_unit, int32_t* out_length)
{
    const uint32_t b0 = p[0];
    if (b0 < 0x80) {
        return Decoded(b0, 1, out_unit, out_length);
    }
    if (In(b0, 0xA1, 0xDF)) {
        return Decoded(0xFF61 + b0 - 0xA1, 1, out_unit, out_length);
    }
    int32_t lead;
    if (In(b0, 0x81, 0x9F)) lead = int32_t(b0 - 0x81);
    else if (In(b0, 0xE0, 0xEA)) lead = int32_t(b0 - 0xE0 + 31);
    else return false;
    if (n < 2) return false;
    const uint32_t b1 = p[1];
    if (!In(b1, 0x40, 0xFC) || b1 == 0x7F) return false;
    const uint32_t v = kSJISToUnicode[lead * 188 + int32_t(b1 - 0x40) - (b1 > 0x7F ? 1 : 0)];
    if (v < 0x80 || !IsPlainUnit(v)) return false;
    return Decoded(v, 2, out_unit, out_length);
}

[[gnu::always_inline]] inline
bool DecodePlainUTF8(const uint8_t* p, int32_t n, uint32_t* out_unit, int32_t* out_length)
{
    const uint32_t b0 = p[0];
    if (b0 < 0x80) {
        return Decoded(b0, 1, out_unit, out_length);
    }
    if (In(b0, 0xC2, 0xDF)) {
        if (n < 2 || (p[1] & 0xC0) != 0x80) return false;
        return Decoded((b0 & 0x1F) << 6 | (p[1] & 0x3Fu), 2, out_unit, out_length);
    }
    if (In(b0, 0xE0, 0xEF)) {
        if (n < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return false;
        const uint32_t v = (b0 & 0x0F) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
        if (v < 0x800 || !IsPlainUnit(v)) return false;
        return Decoded(v, 3, out_unit, out_length);
    }
    return false;
}

[[gnu::always_inline]] inline
bool DecodePlainUTF16LE(const uint8_t* p, int32_t n, uint32_t* out_unit, int32_t* out_length)
{
    if (n < 2) return false;
    const uint32_t v = uint32_t(p[1]) << 8 | p[0];
    if (!IsPlainUnit(v)) return false;
    return Decoded(v, 2, out_unit, out_length);
}

[[gnu::always_inline]] inline
int32_t EncodePlainUTF8(uint32_t u, uint8_t* out)
{
    if (u < 0x80) {
        out[0] = uint8_t(u);
        return 1;
    }
    if (u < 0x800) {
        out[0] = uint8_t(0xC0 | u >> 6);
        out[1] = uint8_t(0x80 | (u & 0x3F));
        return 2;
    }
    out[0] = uint8_t(0xE0 | u >> 12);
    out[1] = uint8_t(0x80 | ((u >> 6) & 0x3F));
    out[2] = uint8_t(0x80 | (u & 0x3F));
    return 3;
}

[[gnu::always_inline]] inline
int32_t EncodePlainUTF16LE(uint32_t u, uint8_t* out)
{
    out[0] = uint8_t(u);
    out[1] = uint8_t(u >> 8);
    return 2;
}

[[gnu::always_inline]] inline
int32_t EncodePlainSJIS(uint32_t u, uint8_t* out)
{
    if (!IsPlainUnit(u)) return -1;
    // Without a code the records write the ideographic space in its place
    // (a sign or letter the set lacks, such as U+00A9): the run writes it too.
    const int32_t code = SJISCodeOf(u);
    return PutCode(code < 0 ? 0x8140 : code, out);
}

// Converts the plain characters from the start of the text; returns the
// bytes consumed and adds the bytes written to *io_written (written only
// with an output). `Ascii` copies runs of ASCII bytes that both sets share.
// An encoder gives the bytes written, 0 for a character the records drop,
// and -1 for one the run leaves to them.
template <TPlainDecode Decode, TPlainEncode Encode, bool Ascii>
int32_t PlainRun(const uint8_t* p, int32_t n, uint8_t* out, int32_t* io_written)
{
    int32_t i = 0;
    int32_t w = *io_written;
    while (i < n) {
        if (Ascii && p[i] < 0x80) {
            const int32_t start = i;
            while (i < n && p[i] < 0x80)
                ++i;
            if (out != nullptr) std::memcpy(out + w, p + start, size_t(i - start));
            w += i - start;
            continue;
        }
        uint32_t unit;
        int32_t length;
        if (!Decode(p + i, n - i, &unit, &length)) break;
        uint8_t scratch[4];
        const int32_t k = Encode(unit, out != nullptr ? out + w : scratch);
        if (k < 0) break;
        w += k;
        i += length;
    }
    *io_written = w;
    return i;
}

constexpr int32_t kGB18030 = 11;  // the set's id in the character-set table

// GB 18030's plain two-byte characters both ways, taken once from the
// records themselves (the reverse search there is slow), so the tables agree
// with them by construction. 0: not plain.
struct TGBPlainTables {
    uint16_t fToUnicode[0x8000];    // (lead - 0x80) << 8 | trail
    uint16_t fFromUnicode[0x10000];  // the two-byte code, or kGBDropped
};

// A character the records convert to nothing (one GB 18030 writes in four
// bytes): no two-byte code has FF as its second byte.
constexpr uint16_t kGBDropped = 0xFFFF;

[[gnu::noinline]] const TGBPlainTables& BuildGBPlainTables()
{
    static TGBPlainTables tables;
    static const bool built = [] {
        for (uint32_t lead = 0x81; lead <= 0xFE; ++lead)
            for (uint32_t trail = 0x40; trail <= 0xFE; ++trail) {
                const char bytes[2] = {char(lead), char(trail)};
                TCharSetChar ch, pivot;
                CharSet_DecodeChar(&ch, bytes, 2, kGB18030);
                if (ch.fBytes != 2) continue;
                GBChar_ToUCS2(&ch, &pivot);
                if (pivot.fBytes != 2 || pivot.fKind != TOVA_CHARKIND_UCS2) continue;
                const uint32_t v = UnitOf(&pivot);
                if (v >= 0x80 && IsPlainUnit(v)) tables.fToUnicode[(lead - 0x80) << 8 | trail] = uint16_t(v);
            }
        for (uint32_t v = 0x80; v <= 0xFFFF; ++v) {
            if (!IsPlainUnit(v)) continue;
            TCharSetChar pivot, ch;
            PutPivot(&pivot, v);
            UCS2Char_ToGB18030(&pivot, &ch);
            if (ch.fBytes == 2) tables.fFromUnicode[v] = uint16_t(ch.fData[0] << 8 | ch.fData[1]);
            else if (ch.fBytes == 0) tables.fFromUnicode[v] = kGBDropped;
        }
        return true;
    }();
    (void)built;
    return tables;
}

// Built on first use; the runs' loops check for that in line.
[[gnu::always_inline]] inline const TGBPlainTables& GBPlainTables()
{
    static const TGBPlainTables& tables = BuildGBPlainTables();
    return tables;
}

[[gnu::always_inline]] inline
bool DecodePlainGB18030(const uint8_t* p, int32_t n, uint32_t* out_unit, int32_t* out_length)
{
    if (p[0] < 0x80) {
        return Decoded(p[0], 1, out_unit, out_length);
    }
    if (n < 2) return false;
    const uint32_t v = GBPlainTables().fToUnicode[uint32_t(p[0] - 0x80) << 8 | p[1]];
    if (v == 0) return false;
    return Decoded(v, 2, out_unit, out_length);
}

[[gnu::always_inline]] inline
int32_t EncodePlainGB18030(uint32_t u, uint8_t* out)
{
    if (u < 0x80) {
        out[0] = uint8_t(u);
        return 1;
    }
    const uint32_t code = GBPlainTables().fFromUnicode[u];
    if (code == kGBDropped) return 0;
    if (code == 0) return -1;
    out[0] = uint8_t(code >> 8);
    out[1] = uint8_t(code);
    return 2;
}

struct TPlainRunRow {
    int32_t fSource;
    int32_t fTarget;
    TUCSPlainRunProc fRun;
};
constexpr TPlainRunRow kPlainRuns[] = {
    {TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_UTF_8, PlainRun<DecodePlainSJIS, EncodePlainUTF8, true>},
    {TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_UTF_16LE, PlainRun<DecodePlainSJIS, EncodePlainUTF16LE, false>},
    {TOVA_CHARSET_UTF_8, TOVA_CHARSET_SHIFT_JIS, PlainRun<DecodePlainUTF8, EncodePlainSJIS, true>},
    {TOVA_CHARSET_UTF_16LE, TOVA_CHARSET_SHIFT_JIS, PlainRun<DecodePlainUTF16LE, EncodePlainSJIS, false>},
    {kGB18030, TOVA_CHARSET_UTF_8, PlainRun<DecodePlainGB18030, EncodePlainUTF8, true>},
    {TOVA_CHARSET_UTF_8, kGB18030, PlainRun<DecodePlainUTF8, EncodePlainGB18030, true>},
};

}  // namespace

TUCSPlainRunProc UCSConv_PlainRun(int32_t source_id, int32_t target_id)
{
    if (!gFastRuns) return nullptr;
    for (const TPlainRunRow& row : kPlainRuns)
        if (row.fSource == source_id && row.fTarget == target_id) return row.fRun;
    return nullptr;
}

void UCSConv_SetPlainRuns(tova_bool on) { gFastRuns = on != 0; }

// ---- Converter rows --------------------------------------------------------------------

namespace {

constexpr TUCSConverter kNoConverter = {nullptr, nullptr, -1, -1};

constexpr TUCSConverter kUCSConverters[TOVA_CHARSET_COUNT] = {
    {Latin1Char_ToUCS2, UCS2Char_ToLatin1, 0, 0},      // 0
    {SJISChar_ToUCS2, UCS2Char_ToSJIS, 1, 1},          // 1
    {EUCJPChar_ToUCS2, UCS2Char_ToEUCJP, 2, 2},        // 2
    {nullptr, nullptr, 1, 1},                          // 3: through Shift_JIS
    {Latin1Char_ToUCS2, UCS2Char_ToLatin1, 4, 4},      // 4
    {Latin9Char_ToUCS2, UCS2Char_ToLatin9, 5, 5},      // 5
    {CP1252Char_ToUCS2, UCS2Char_ToCP1252, 6, 6},      // 6
    kNoConverter,                                      // 7
    kNoConverter,                                      // 8
    {GBChar_ToUCS2, UCS2Char_ToGB2312, 9, 9},          // 9
    {GBChar_ToUCS2, UCS2Char_ToGBK, 10, 10},           // 10
    {GBChar_ToUCS2, UCS2Char_ToGB18030, 11, 11},       // 11
    {Big5Char_ToUCS2, UCS2Char_ToBig5, 12, 12},        // 12
    kNoConverter, kNoConverter, kNoConverter, kNoConverter, kNoConverter, kNoConverter, kNoConverter,  // 13-19
    kNoConverter, kNoConverter, kNoConverter, kNoConverter, kNoConverter, kNoConverter, kNoConverter,  // 20-26
    kNoConverter, kNoConverter, kNoConverter, kNoConverter, kNoConverter,                              // 27-31
    {UTF8Char_ToUCS2, UCS2Char_ToUTF8, 32, 32},        // 32
    {UTF16Char_ToUCS2, UCS2Char_ToUTF16BE, 33, 33},    // 33
    {UTF16Char_ToUCS2, UCS2Char_ToUTF16LE, 34, 34},    // 34
    {UCS2Char_ToUCS2BE, UCS2Char_ToUCS2BE, 35, 35},    // 35
    {UCS2Char_ToUCS2BE, UCS2Char_ToUCS2LE, 36, 36},    // 36
    {UCS4Char_ToUCS2BE, UCS2Char_ToUCS4BE, 37, 37},    // 37
    {UCS4LEChar_ToUCS2BE, UCS2Char_ToUCS4LE, 38, 38},  // 38
};

}  // namespace

const TUCSConverter* UCSConverter_IDToConverter(int32_t id)
{
    return (id >= 0 && id < TOVA_CHARSET_COUNT) ? &kUCSConverters[id] : &kNoConverter;
}
