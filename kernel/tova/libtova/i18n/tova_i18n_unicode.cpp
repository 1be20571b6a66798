// Unicode conversions: the character converters, the Unicode text converter and case.
#include "tova/libtova/i18n/tova_i18n_unicode.h"

#include <cstring>
#include <iterator>

#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/i18n/tova_i18n_japanese.h"
#include "tova/libtova/i18n/tova_i18n_pair_table.h"
#include "tova/libtova/i18n/tova_charset_chars_detail.h"

namespace {

using namespace i18n::unicode_detail;

void PutBytes(TCharSetChar* out, int32_t id, const uint8_t* bytes, int32_t n)
{
    CharSet_DecodeChar(out, reinterpret_cast<const char*>(bytes), n, id);
}


}  // namespace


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


// ---- Japanese --------------------------------------------------------------------------


uint32_t Pictogram_ReferenceCode(const char* name, int32_t length, int32_t page_charset, uint32_t code)
{
    const bool decimal = name && length >= 2 && name[0] == '#' && name[1] >= '0' && name[1] <= '9';
    if (!decimal || page_charset != TOVA_CHARSET_SHIFT_JIS || code > 0xFFFF) return code;
    const int32_t pictogram = Pictogram_SJISToUnicode(int32_t(code));
    return pictogram >= 0 ? uint32_t(pictogram) : code;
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
