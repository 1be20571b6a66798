// Helpers of the character layer that the first line's text converters use
// too: the record builders of the Unicode and Japanese conversions, the
// Shift_JIS tables and the row/cell arithmetic. Include only from the first
// line's own files (its include path, not the second line's).
#pragma once

#include <cstring>
#include <iterator>

#include "tova/libtova/i18n/tova_charset_chars.h"
#include "tova/libtova/i18n/tova_i18n_pair_table.h"
#include "tova/libtova/tova_charset_ids.h"

namespace i18n::japanese_detail {

inline void Start(TCharSetChar* out, int32_t id, int32_t kind)
{
    out->fCharSet = id;
    out->fKind = kind;
    out->fExtra = 0;
    out->fBytes = 0;
}

inline void Put1(TCharSetChar* out, int32_t id, int32_t kind, uint8_t a)
{
    Start(out, id, kind);
    out->fData[0] = a;
    out->fBytes = 1;
}

inline void Put2(TCharSetChar* out, int32_t id, int32_t kind, uint8_t a, uint8_t b)
{
    Start(out, id, kind);
    out->fData[0] = a;
    out->fData[1] = b;
    out->fBytes = 2;
}

inline bool IsAsciiKind(const TCharSetChar* in)
{
    return in->fKind == TOVA_CHARKIND_CONTROL || in->fKind == TOVA_CHARKIND_ASCII;
}

inline void CopyAscii(const TCharSetChar* in, TCharSetChar* out, int32_t id)
{
    Put1(out, id, in->fKind, in->fData[0]);
}

// A JIS X 0208 row/cell pair and its two Shift_JIS bytes, either way round.
struct BytePair {
    uint8_t first, second;
};

inline BytePair SJISOfJIS(int32_t j1, int32_t j2)
{
    return {uint8_t(((j1 + 1) >> 1) + (j1 < 0x5F ? 0x70 : 0xB0)),
            uint8_t((j1 & 1) == 0 ? j2 + 0x7E : (j2 < 0x60 ? j2 + 0x1F : j2 + 0x20))};
}

inline BytePair JISOfSJIS(int32_t s1, int32_t s2)
{
    return {uint8_t(2 * s1 - (s1 < 0xA0 ? 0xE0 : 0x160) - (s2 < 0x9F ? 1 : 0)),
            uint8_t(s2 > 0x9E ? s2 - 0x7E : (s2 >= 0x80 ? s2 - 0x20 : s2 - 0x1F))};
}

inline bool IsShiftControl(uint8_t b) { return b == 0x0E || b == 0x0F || b == 0x1B; }

}  // namespace i18n::japanese_detail

namespace i18n::unicode_detail {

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

inline void PutUCS2(TCharSetChar* out, int32_t id, uint32_t unit, int32_t kind)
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

inline void PutUCS4(TCharSetChar* out, tova_bool big_endian, uint32_t v, int32_t kind, int32_t bytes)
{
    Clear(out, big_endian ? TOVA_CHARSET_UCS_4 : TOVA_CHARSET_UCS_4_LE);
    out->fKind = kind;
    out->fBytes = bytes;
    for (int32_t i = 0; i < 4; ++i) {
        const uint8_t b = uint8_t(v >> (8 * (3 - i)));
        out->fData[big_endian ? i : 3 - i] = b;
    }
}


inline void PutByte(TCharSetChar* out, int32_t id, uint32_t b, int32_t kind)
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

constexpr uint16_t kLatin9Diff[8][2] = {{0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
                                        {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178}};
// windows-1252 80-9F; 0 where the byte has no character.
constexpr uint16_t kCP1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The byte of a single-byte record as a unit, or -1 for a 00 byte and -2 for no character.
inline int32_t SingleByteUnit(const TCharSetChar* in)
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

inline void FromSingleByteUnit(TCharSetChar* out, int32_t v)
{
    Clear(out, TOVA_CHARSET_UCS_2);
    if (v == -1) out->fBytes = -1;
    else if (v > 0) PutPivot(out, uint32_t(v));
}

// Controls and ASCII of a pivot unit, true when handled.
inline bool PutAsciiUnit(TCharSetChar* out, int32_t id, uint32_t u)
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
inline constexpr TUnicodePages kUnicodeToSJISPages = MakeUnicodeToSJISPages();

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

}  // namespace i18n::unicode_detail
