// Chinese conversions through Unicode: GB2312, GBK, GB18030 and Big5.
#include <cstring>

#include "tova/libtova/i18n/tova_i18n_pair_table.h"
#include "tova/libtova/i18n/tova_i18n_unicode.h"

namespace {

// Converts single character records between the Chinese sets and UCS-2 through constant tables.
// Towards Unicode, the record's bytes are looked up and the value is written as a big-endian UCS-2
// record. From Unicode, the unit is mapped to bytes, which are then decoded under the target id,
// so that the record gets the same kind and length as one read from text. A character without a
// mapping leaves a cleared record that carries only the target id, with fBytes 0.
inline void Clear(TCharSetChar* out, int32_t id)
{
    std::memset(out, 0, sizeof(*out));
    out->fCharSet = id;
}

// The byte-order mark's kind, 15, lies between the two accepted kinds, 14 and 16, so the range
// test has to exclude it.
inline bool IsPivotInput(const TCharSetChar* in)
{
    return in->fBytes >= 2 && in->fKind >= TOVA_CHARKIND_UCS2 && in->fKind <= TOVA_CHARKIND_UCS2_PICTOGRAM &&
           in->fKind != TOVA_CHARKIND_UCS2_BOM;
}

// Every id but the little-endian one is read high byte first.
inline uint32_t UnitOf(const TCharSetChar* in)
{
    return in->fCharSet == TOVA_CHARSET_UCS_2_LE ? (uint32_t(in->fData[1]) << 8 | in->fData[0])
                                                 : (uint32_t(in->fData[0]) << 8 | in->fData[1]);
}

void PutPivot(TCharSetChar* out, uint32_t unit)
{
    Clear(out, TOVA_CHARSET_UCS_2);
    out->fKind = (unit >= 0xE000 && unit <= 0xE8FF) ? TOVA_CHARKIND_UCS2_PICTOGRAM : TOVA_CHARKIND_UCS2;
    out->fBytes = 2;
    out->fData[0] = uint8_t(unit >> 8);
    out->fData[1] = uint8_t(unit);
}

// A Unicode value as the bytes of a set, decoded with the set's own rules.
void PutMapped(const TCharSetChar* in, TCharSetChar* out, int32_t id, int32_t (*map)(int32_t, uint8_t*))
{
    // The output is cleared before the input is read, so the two must be different records. The
    // same holds for GBChar_ToUCS2 and Big5Char_ToUCS2.
    Clear(out, id);
    if (!IsPivotInput(in)) return;
    const uint32_t u = UnitOf(in);
    uint8_t bytes[4];
    int32_t n;
    if (u < 0x80) {
        bytes[0] = uint8_t(u);
        n = 1;
    } else {
        n = map(int32_t(u), bytes);
    }
    // The target's rule has the last word. GB2312 shares the GBK map, so a pair such as 81 40 can
    // arrive here, and the GB2312 rule rejects its lead byte: the record then has a negative
    // fBytes.
    if (n > 0) CharSet_DecodeChar(out, reinterpret_cast<const char*>(bytes), n, id);
}

}  // namespace

namespace {

#include "tova/libtova/i18n/tova_i18n_chinese_tables.inc"

inline bool In(uint32_t v, uint32_t lo, uint32_t hi) { return v >= lo && v <= hi; }

using i18n::Lookup;
using i18n::PutCode;

int32_t GBKPair(const uint8_t* bytes)
{
    const uint32_t b0 = bytes[0], b1 = bytes[1];
    if (!In(b0, 0x81, 0xFE) || !In(b1, 0x40, 0xFE) || b1 == 0x7F) return -1;
    // A row has 190 cells, trails 40 to FE without 7F, so trails above 7F move down by one: 81 7E
    // is cell 62 and 81 80 is cell 63. B0 A1 is 47 * 190 + 97 - 1 = 9026. A cell of 0 means no
    // character.
    const uint16_t v = kGBKToUnicode[(b0 - 0x81) * 190 + (b1 - 0x40) - (b1 > 0x7F ? 1 : 0)];
    return v ? int32_t(v) : -1;
}

}  // namespace

int32_t GBK_ToUnicode(const uint8_t* bytes, int32_t count)
{
    if (bytes == nullptr || count <= 0) return -1;
    if (count == 1) {
        if (bytes[0] < 0x80) return bytes[0];
        // 80 is the euro sign. FF maps into the private use area but above E8FF, so PutPivot gives
        // it the ordinary UCS-2 kind.
        if (bytes[0] == 0x80) return 0x20AC;
        if (bytes[0] == 0xFF) return 0xF8F5;
        return -1;
    }
    return count == 2 ? GBKPair(bytes) : -1;
}

int32_t GB18030_ToUnicode(const uint8_t* bytes, int32_t count)
{
    if (bytes == nullptr || count <= 0) return -1;
    if (count == 1) return bytes[0] < 0x80 ? bytes[0] : -1;
    if (count != 2) return -1;
    // The difference table must be asked first, since GBKPair would answer with the GBK value for
    // a cell where the two sets differ.
    const int32_t diff = Lookup(kGB18030Diff, uint32_t(bytes[0]) << 8 | bytes[1]);
    return diff >= 0 ? diff : GBKPair(bytes);
}

int32_t Unicode_ToGBK(int32_t value, uint8_t* out_bytes)
{
    if (value < 0 || value > 0xFFFF) return -1;
    if (value < 0x80) return PutCode(value, out_bytes);
    return PutCode(Lookup(kUnicodeToGBK, uint32_t(value)), out_bytes);
}

int32_t Unicode_ToGB18030(int32_t value, uint8_t* out_bytes)
{
    if (value < 0 || value > 0xFFFF) return -1;
    if (value < 0x80) return PutCode(value, out_bytes);
    // GB 18030 agrees with GBK but for a few cells; only an exact inverse counts.
    const int32_t code = Lookup(kUnicodeToGBK, uint32_t(value));
    // Results below 100 hex cannot be a byte pair. A pair counts only if it decodes back to the
    // same value; otherwise the difference table is searched by its Unicode column.
    if (code >= 0x100) {
        const uint8_t bytes[2] = {uint8_t(code >> 8), uint8_t(code)};
        if (GB18030_ToUnicode(bytes, 2) == value) return PutCode(code, out_bytes);
    }
    for (const auto& d : kGB18030Diff)
        if (d[1] == value) return PutCode(d[0], out_bytes);
    return -1;
}

int32_t Big5_ToUnicode(const uint8_t* bytes, int32_t count)
{
    if (bytes == nullptr || count <= 0) return -1;
    if (count == 1) return bytes[0] < 0x80 ? bytes[0] : -1;
    if (count != 2) return -1;
    const uint32_t b0 = bytes[0], b1 = bytes[1];
    // The table ends at lead F9, while the measuring rule accepts leads up to FE: FA 40 is
    // measured as a character but has no Unicode value here.
    if (!In(b0, 0xA1, 0xF9)) return -1;
    int32_t trail;
    if (In(b1, 0x40, 0x7E)) trail = int32_t(b1 - 0x40);
    else if (In(b1, 0xA1, 0xFE)) trail = int32_t(b1 - 0xA1 + 63);
    else return -1;
    // A row has 157 cells: 63 for trails 40 to 7E, then 94 for A1 to FE. A4 40 is cell 3 * 157 =
    // 471, and A1 A1 is cell 63.
    const uint16_t v = kBig5ToUnicode[int32_t(b0 - 0xA1) * 157 + trail];
    return v ? int32_t(v) : -1;
}

int32_t Unicode_ToBig5(int32_t value, uint8_t* out_bytes)
{
    if (value < 0 || value > 0xFFFF) return -1;
    if (value < 0x80) return PutCode(value, out_bytes);
    return PutCode(Lookup(kUnicodeToBig5, uint32_t(value)), out_bytes);
}

void GBChar_ToUCS2(const TCharSetChar* in, TCharSetChar* out)
{
    Clear(out, TOVA_CHARSET_UCS_2);
    // Four-byte characters have no table here and leave the output empty.
    if (in->fBytes <= 0 || in->fKind == TOVA_CHARKIND_GB18030_FOUR) return;
    const int32_t v = in->fCharSet == 11 ? GB18030_ToUnicode(in->fData, in->fBytes)
                                         : GBK_ToUnicode(in->fData, in->fBytes);
    if (v >= 0) PutPivot(out, uint32_t(v));
}

void UCS2Char_ToGB(const TCharSetChar* in, TCharSetChar* out, int32_t target_id)
{
    // Any target other than 11 takes the GBK map.
    PutMapped(in, out, target_id, target_id == 11 ? Unicode_ToGB18030 : Unicode_ToGBK);
}

void UCS2Char_ToGB2312(const TCharSetChar* in, TCharSetChar* out) { UCS2Char_ToGB(in, out, 9); }
void UCS2Char_ToGBK(const TCharSetChar* in, TCharSetChar* out) { UCS2Char_ToGB(in, out, 10); }
void UCS2Char_ToGB18030(const TCharSetChar* in, TCharSetChar* out) { UCS2Char_ToGB(in, out, 11); }

void Big5Char_ToUCS2(const TCharSetChar* in, TCharSetChar* out)
{
    Clear(out, TOVA_CHARSET_UCS_2);
    if (in->fBytes <= 0) return;
    const int32_t v = Big5_ToUnicode(in->fData, in->fBytes);
    if (v >= 0) PutPivot(out, uint32_t(v));
}

void UCS2Char_ToBig5(const TCharSetChar* in, TCharSetChar* out) { PutMapped(in, out, 12, Unicode_ToBig5); }
