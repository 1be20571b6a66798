// The character conversions among Shift_JIS, EUC-JP and ISO-2022-JP by the
// JIS row/cell arithmetic, and the half-width forms of Shift_JIS.
#include "tova/libtova/i18n/tova_charset_chars_detail.h"

using namespace i18n::japanese_detail;

namespace {

#include "tova/libtova/i18n/tova_i18n_japanese_tables.inc"

}  // namespace

// ---- Characters -----------------------------------------------------------------------------

namespace {

// An ISO-2022-JP stream may carry any GL byte in a shifted run, but only
// 21-5F are katakana and 21-7E rows and cells: any other byte would become a
// Shift_JIS or EUC-JP lead byte that takes the next character into it.
inline bool IsJISKana(const TCharSetChar* in)
{
    return in->fBytes >= 1 && in->fData[0] >= 0x21 && in->fData[0] <= 0x5F;
}

inline bool IsJISByte(uint8_t b) { return b >= 0x21 && b <= 0x7E; }

inline bool IsJISPair(const TCharSetChar* in)
{
    return in->fBytes >= 2 && IsJISByte(in->fData[0]) && IsJISByte(in->fData[1]);
}

// A stray SO, SI or ESC must never reach ISO-2022-JP output as a shift.
void AsciiToJIS(const TCharSetChar* in, TCharSetChar* out)
{
    if (IsShiftControl(in->fData[0])) return Start(out, TOVA_CHARSET_ISO_2022_JP, in->fKind);
    CopyAscii(in, out, TOVA_CHARSET_ISO_2022_JP);
}

}  // namespace

void JISChar_ToSJIS(const TCharSetChar* in, TCharSetChar* out)
{
    if (IsAsciiKind(in)) return CopyAscii(in, out, TOVA_CHARSET_SHIFT_JIS);
    if (in->fKind == TOVA_CHARKIND_JIS_KANA && IsJISKana(in))
        return Put1(out, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARKIND_JIS_KANA, uint8_t(in->fData[0] | 0x80));
    if (in->fKind == TOVA_CHARKIND_JIS_X0208 && IsJISPair(in)) {
        const BytePair s = SJISOfJIS(in->fData[0], in->fData[1]);
        return Put2(out, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARKIND_JIS_X0208, s.first, s.second);
    }
    Start(out, TOVA_CHARSET_SHIFT_JIS, in->fKind);
}

void SJISChar_ToJIS(const TCharSetChar* in, TCharSetChar* out)
{
    if (IsAsciiKind(in)) return AsciiToJIS(in, out);
    if (in->fKind == TOVA_CHARKIND_JIS_KANA && in->fBytes >= 1)
        return Put1(out, TOVA_CHARSET_ISO_2022_JP, TOVA_CHARKIND_JIS_KANA, uint8_t(in->fData[0] & 0x7F));
    if (in->fKind == TOVA_CHARKIND_JIS_X0208 && in->fBytes >= 2) {
        const BytePair j = JISOfSJIS(in->fData[0], in->fData[1]);
        return Put2(out, TOVA_CHARSET_ISO_2022_JP, TOVA_CHARKIND_JIS_X0208, j.first, j.second);
    }
    Start(out, TOVA_CHARSET_ISO_2022_JP, in->fKind);
}

void EUCJPChar_ToSJIS(const TCharSetChar* in, TCharSetChar* out)
{
    if (IsAsciiKind(in)) return CopyAscii(in, out, TOVA_CHARSET_SHIFT_JIS);
    if (in->fKind == TOVA_CHARKIND_JIS_KANA) {
        if (in->fBytes < 2) return Start(out, TOVA_CHARSET_SHIFT_JIS, in->fKind);
        return Put1(out, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARKIND_JIS_KANA, in->fData[1]);
    }
    if (in->fKind == TOVA_CHARKIND_JIS_X0208) {
        if (in->fBytes < 2 || in->fData[0] < 0x80 || in->fData[1] < 0x80)
            return Start(out, TOVA_CHARSET_SHIFT_JIS, in->fKind);
        TCharSetChar jis = *in;
        jis.fData[0] &= 0x7F;
        jis.fData[1] &= 0x7F;
        return JISChar_ToSJIS(&jis, out);
    }
    // JIS X 0212 and anything else has no Shift_JIS form: an ideographic space.
    Put2(out, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARKIND_JIS_X0208, 0x81, 0x40);
}

void SJISChar_ToEUCJP(const TCharSetChar* in, TCharSetChar* out)
{
    if (IsAsciiKind(in)) return CopyAscii(in, out, TOVA_CHARSET_EUC_JP);
    if (in->fKind == TOVA_CHARKIND_JIS_KANA && in->fBytes >= 1)
        return Put2(out, TOVA_CHARSET_EUC_JP, TOVA_CHARKIND_JIS_KANA, 0x8E, in->fData[0]);
    if (in->fKind == TOVA_CHARKIND_JIS_X0208 && in->fBytes >= 2) {
        TCharSetChar jis;
        SJISChar_ToJIS(in, &jis);
        return Put2(out, TOVA_CHARSET_EUC_JP, TOVA_CHARKIND_JIS_X0208, uint8_t(jis.fData[0] | 0x80),
                    uint8_t(jis.fData[1] | 0x80));
    }
    Start(out, TOVA_CHARSET_EUC_JP, in->fKind);
}

void JISChar_ToEUCJP(const TCharSetChar* in, TCharSetChar* out)
{
    if (IsAsciiKind(in)) return CopyAscii(in, out, TOVA_CHARSET_EUC_JP);
    if (in->fKind == TOVA_CHARKIND_JIS_KANA && IsJISKana(in))
        return Put2(out, TOVA_CHARSET_EUC_JP, TOVA_CHARKIND_JIS_KANA, 0x8E, uint8_t(in->fData[0] | 0x80));
    if (in->fKind == TOVA_CHARKIND_JIS_X0208 && IsJISPair(in))
        return Put2(out, TOVA_CHARSET_EUC_JP, TOVA_CHARKIND_JIS_X0208, uint8_t(in->fData[0] | 0x80),
                    uint8_t(in->fData[1] | 0x80));
    Start(out, TOVA_CHARSET_EUC_JP, in->fKind);
}

void EUCJPChar_ToJIS(const TCharSetChar* in, TCharSetChar* out)
{
    if (IsAsciiKind(in)) return AsciiToJIS(in, out);
    if (in->fKind == TOVA_CHARKIND_JIS_KANA && in->fBytes >= 2)
        return Put1(out, TOVA_CHARSET_ISO_2022_JP, TOVA_CHARKIND_JIS_KANA, uint8_t(in->fData[1] & 0x7F));
    if (in->fKind == TOVA_CHARKIND_JIS_X0208 && in->fBytes >= 2)
        return Put2(out, TOVA_CHARSET_ISO_2022_JP, TOVA_CHARKIND_JIS_X0208, uint8_t(in->fData[0] & 0x7F),
                    uint8_t(in->fData[1] & 0x7F));
    Start(out, TOVA_CHARSET_ISO_2022_JP, in->fKind);
}

// ---- Narrowing ----------------------------------------------------------------------------

namespace {

struct TRow1Narrow {
    uint8_t fCell;  // second Shift_JIS byte after 81
    uint8_t fByte;
};
constexpr TRow1Narrow kRow1Narrow[] = {
    {0x40, 0x20}, {0x41, 0xA4}, {0x42, 0xA1}, {0x43, 0x2C}, {0x44, 0x2E}, {0x45, 0xA5}, {0x46, 0x3A},
    {0x47, 0x3B}, {0x48, 0x3F}, {0x49, 0x21}, {0x4A, 0xDE}, {0x4B, 0xDF}, {0x4F, 0x5E}, {0x51, 0x5F},
    {0x5B, 0xB0}, {0x5E, 0x2F}, {0x60, 0x7E}, {0x62, 0x7C}, {0x65, 0x60}, {0x66, 0x27}, {0x68, 0x22},
    {0x69, 0x28}, {0x6A, 0x29}, {0x6D, 0x5B}, {0x6E, 0x5D}, {0x6F, 0x7B}, {0x70, 0x7D}, {0x75, 0xA2},
    {0x76, 0xA3}, {0x7B, 0x2B}, {0x7C, 0x2D}, {0x81, 0x3D}, {0x83, 0x3C}, {0x84, 0x3E}, {0x8F, 0x5C},
    {0x90, 0x24}, {0x93, 0x25}, {0x94, 0x23}, {0x95, 0x26}, {0x96, 0x2A}, {0x97, 0x40},
};

inline void PutNarrowByte(TCharSetChar* out, uint8_t b)
{
    Put1(out, TOVA_CHARSET_SHIFT_JIS, b >= 0x80 ? TOVA_CHARKIND_JIS_KANA : TOVA_CHARKIND_ASCII, b);
}

}  // namespace

void SJISChar_ToNarrow(const TCharSetChar* in, TCharSetChar* out)
{
    *out = *in;
    if (in->fKind == TOVA_CHARKIND_SJIS_USER) {
        Start(out, TOVA_CHARSET_SHIFT_JIS, in->fKind);
        return;
    }
    if (in->fKind != TOVA_CHARKIND_JIS_X0208 || in->fBytes != 2) return;
    const uint8_t s1 = in->fData[0], s2 = in->fData[1];
    if (s1 == 0x81 && s2 >= 0x40 && s2 <= 0x97) {
        for (const TRow1Narrow& r : kRow1Narrow)
            if (r.fCell == s2) return PutNarrowByte(out, r.fByte);
        return;
    }
    if (s1 == 0x82) {
        if (s2 >= 0x4F && s2 <= 0x58) return Put1(out, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARKIND_ASCII, uint8_t(s2 + 0xE1));
        if (s2 >= 0x60 && s2 <= 0x79) return Put1(out, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARKIND_ASCII, uint8_t(s2 + 0xE1));
        if (s2 >= 0x81 && s2 <= 0x9A) return Put1(out, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARKIND_ASCII, uint8_t(s2 + 0xE0));
        return;
    }
    if (s1 == 0x83 && s2 >= 0x40 && s2 <= 0x96) {
        const uint8_t* k = kSJISRow5Narrow[s2 - 0x40];
        if (k[0] == 0) return;
        Put1(out, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARKIND_JIS_KANA, k[0]);
        if (k[1] != 0) {
            out->fData[1] = k[1];
            out->fBytes = 2;
        }
    }
}
