// Character decoding: the per-set table over the measuring rules, and the
// Chinese rules (the others are the character layer's, chars/).
//
// Each family has one measuring rule that yields the signed length and the
// kind; the decode and byte-length procedures are both built on it, so the two
// can never disagree about where a character ends.
#include "tova/libtova/i18n/tova_charset_decode.h"

#include <cstring>

#include "tova/libtova/i18n/tova_charset_chars.h"

namespace {

// Reads the character at the start of a text, as a full record or only as a length, for a
// character set chosen by id. Templates bind each measuring rule to a record id, and the resulting
// procedures fill a constant table indexed by set. CharSet_DecodeChar goes through that table
// except for ISO-2022 sets, which get a fresh state on each call. CharSet_CharByteLength tries
// shortcuts from the set's info before it asks the table, and CharSet_StepLength turns that answer
// into a loop step. The functions keep no state between calls.
inline bool In(uint8_t b, uint8_t lo, uint8_t hi) { return b >= lo && b <= hi; }

inline int32_t AsciiKind(uint8_t b) { return (b < 0x20 || b == 0x7F) ? TOVA_CHARKIND_CONTROL : TOVA_CHARKIND_ASCII; }

// The lead byte is checked before a second one is asked for, so a bad lead gives -1 even at the
// end of the text, while a good lead alone gives 0. B0 A1 gives 2; B0 41 gives -1, so only B0 is
// skipped and 41 is read next as ASCII. The kind is written only for a character.
int32_t MeasureGB2312(const uint8_t* p, int32_t n, int32_t* kind)
{
    if (n < 1) return 0;
    if (p[0] < 0x80) {
        *kind = AsciiKind(p[0]);
        return 1;
    }
    if (!In(p[0], 0xA1, 0xFE)) return -1;
    if (n < 2) return 0;
    if (!In(p[1], 0xA1, 0xFE)) return -1;
    *kind = TOVA_CHARKIND_GB2312;
    return 2;
}

// The two-byte GBK form shared by GBK and GB18030; 0 when the second byte is not one.
int32_t MeasureGBKPair(const uint8_t* p, int32_t* kind)
{
    // Both callers have already narrowed p[0] to 81 to FE and made sure that p[1] exists. The
    // GB2312 kind is then given by byte range alone, without asking whether the cell holds a
    // character.
    if (!In(p[1], 0x40, 0xFE) || p[1] == 0x7F) return 0;
    *kind = (In(p[0], 0xA1, 0xFE) && In(p[1], 0xA1, 0xFE)) ? TOVA_CHARKIND_GB2312 : TOVA_CHARKIND_GBK_EXT;
    return 2;
}

// 80 and FF are whole characters here, while the GB18030 rule rejects them. A bad second byte
// costs only the lead: 81 30 gives -1, and 30 is then read as a digit.
int32_t MeasureGBK(const uint8_t* p, int32_t n, int32_t* kind)
{
    if (n < 1) return 0;
    const uint8_t b = p[0];
    if (b < 0x80) {
        *kind = AsciiKind(b);
        return 1;
    }
    if (b == 0x80 || b == 0xFF) {
        *kind = TOVA_CHARKIND_GBK_SINGLE;
        return 1;
    }
    if (n < 2) return 0;
    return MeasureGBKPair(p, kind) ? 2 : -1;
}

// The second byte chooses the form: 40 to FE without 7F ends a two-byte character, 30 to 39 opens
// a four-byte one. A failure counts the bytes that fitted before the bad one, which stays unread:
// 81 30 41 gives -2 and 81 30 81 41 gives -3.
int32_t MeasureGB18030(const uint8_t* p, int32_t n, int32_t* kind)
{
    if (n < 1) return 0;
    const uint8_t b = p[0];
    if (b < 0x80) {
        *kind = AsciiKind(b);
        return 1;
    }
    if (b == 0x80 || b == 0xFF) return -1;
    if (n < 2) return 0;
    if (MeasureGBKPair(p, kind)) return 2;
    if (!In(p[1], 0x30, 0x39)) return -1;
    if (n < 3) return 0;
    if (!In(p[2], 0x81, 0xFE)) return -2;
    if (n < 4) return 0;
    if (!In(p[3], 0x30, 0x39)) return -3;
    *kind = TOVA_CHARKIND_GB18030_FOUR;
    return 4;
}

int32_t MeasureBig5(const uint8_t* p, int32_t n, int32_t* kind)
{
    if (n < 1) return 0;
    const uint8_t b = p[0];
    if (b < 0x80) {
        *kind = AsciiKind(b);
        return 1;
    }
    if (!In(b, 0xA1, 0xFE)) return -1;
    if (n < 2) return 0;
    const uint8_t t = p[1];
    if (!In(t, 0x40, 0x7E) && !In(t, 0xA1, 0xFE)) return -1;
    // The extension kind covers C6 A1 to C6 FE, the whole C7 row, and F9 D6 to F9 FE. F9 D5 is
    // therefore still plain Big5, as is C6 7E.
    const bool ext = (b == 0xC6 && In(t, 0xA1, 0xFE)) || b == 0xC7 || (b == 0xF9 && In(t, 0xD6, 0xFE));
    *kind = ext ? TOVA_CHARKIND_BIG5_EXT : TOVA_CHARKIND_BIG5;
    return 2;
}

}  // namespace

namespace {

using namespace i18n;

// Rule and id are template arguments, so that each instance is a plain function of the table's
// pointer type and needs no context argument.
template <TMeasure M, int32_t RecordId>
void DecodeAs(const char* text, int32_t length, TCharSetChar* out)
{
    Fill(M, RecordId, text, length, out);
}

// A codec row must name the same rule here as in its DecodeAs, or its lengths and its records
// would part.
template <TMeasure M>
int32_t LengthOf(const char* text, int32_t length, int32_t* out_kind)
{
    return Length(M, text, length, out_kind);
}

void UTF8_DecodeChar(const char* text, int32_t length, TCharSetChar* out)
{
    DecodeUTF8As(text, length, out, TOVA_CHARSET_UTF_8);
}

// Every call starts from the initial state, so a designation met in one call is forgotten by the
// next. A reader of running text has to keep its own TISO2022State and call ISO2022JP_DecodeChar.
void ISO2022JP_DecodeNoState(const char* text, int32_t length, TCharSetChar* out)
{
    TISO2022State state;
    TISO2022State_Initialize(&state, TOVA_CHARSET_ISO_2022_JP);
    ISO2022JP_DecodeChar(text, length, out, &state);
}

// The per-set procedures of the decoding table, each a measuring rule with
// the id its records carry.
constexpr TCharSetDecodeProc CharSet_DefaultDecodeChar = DecodeAs<MeasureSingleByte, -1>;
constexpr TCharSetLengthProc CharSet_DefaultCharLength = LengthOf<MeasureSingleByte>;
// Many rows share this procedure, and their records all carry id 0 instead of the id of the row.
// Code that needs the real set must keep the id it asked with.
constexpr TCharSetDecodeProc SingleByte_DecodeChar = DecodeAs<MeasureSingleByte, 0>;
constexpr TCharSetLengthProc SingleByte_CharLength = LengthOf<MeasureSingleByte>;
template <int32_t Id>
constexpr TCharSetDecodeProc Latin1_DecodeCharAs = DecodeAs<MeasureLatin1, Id>;
constexpr TCharSetLengthProc Latin1_CharLength = LengthOf<MeasureLatin1>;
constexpr TCharSetDecodeProc SJIS_DecodeChar = DecodeAs<MeasureSJIS, 1>;
constexpr TCharSetLengthProc SJIS_CharLength = LengthOf<MeasureSJIS>;
constexpr TCharSetDecodeProc EUCJP_DecodeChar = DecodeAs<MeasureEUCJP, 2>;
constexpr TCharSetLengthProc EUCJP_CharLength = LengthOf<MeasureEUCJP>;
constexpr TCharSetDecodeProc GB2312_DecodeChar = DecodeAs<MeasureGB2312, 9>;
constexpr TCharSetLengthProc GB2312_CharLength = LengthOf<MeasureGB2312>;
constexpr TCharSetDecodeProc GBK_DecodeChar = DecodeAs<MeasureGBK, 10>;
constexpr TCharSetLengthProc GBK_CharLength = LengthOf<MeasureGBK>;
constexpr TCharSetDecodeProc GB18030_DecodeChar = DecodeAs<MeasureGB18030, 11>;
constexpr TCharSetLengthProc GB18030_CharLength = LengthOf<MeasureGB18030>;
constexpr TCharSetDecodeProc Big5_DecodeChar = DecodeAs<MeasureBig5, 12>;
constexpr TCharSetLengthProc Big5_CharLength = LengthOf<MeasureBig5>;
constexpr TCharSetLengthProc UTF8_CharLength = LengthOf<MeasureUTF8>;
// The arguments of the UTF-16 and UCS-2 rules are byte offsets, high byte first: <0, 1> is
// big-endian and <1, 0> little-endian.
constexpr TCharSetDecodeProc UTF16BE_DecodeChar = DecodeAs<MeasureUTF16<0, 1>, 33>;
constexpr TCharSetLengthProc UTF16BE_CharLength = LengthOf<MeasureUTF16<0, 1>>;
constexpr TCharSetDecodeProc UTF16LE_DecodeChar = DecodeAs<MeasureUTF16<1, 0>, 34>;
constexpr TCharSetLengthProc UTF16LE_CharLength = LengthOf<MeasureUTF16<1, 0>>;
constexpr TCharSetDecodeProc UCS2BE_DecodeChar = DecodeAs<MeasureUCS2<0, 1>, 35>;
constexpr TCharSetLengthProc UCS2BE_CharLength = LengthOf<MeasureUCS2<0, 1>>;
constexpr TCharSetDecodeProc UCS2LE_DecodeChar = DecodeAs<MeasureUCS2<1, 0>, 36>;
constexpr TCharSetLengthProc UCS2LE_CharLength = LengthOf<MeasureUCS2<1, 0>>;
constexpr TCharSetDecodeProc UCS4BE_DecodeChar = DecodeAs<MeasureUCS4<true>, 37>;
constexpr TCharSetLengthProc UCS4BE_CharLength = LengthOf<MeasureUCS4<true>>;
// The little-endian records carry id 37; the Unicode converter reads the label.
constexpr TCharSetDecodeProc UCS4LE_DecodeChar = DecodeAs<MeasureUCS4<false>, 37>;
constexpr TCharSetLengthProc UCS4LE_CharLength = LengthOf<MeasureUCS4<false>>;

constexpr TCharSetCodec kSingleByte = {SingleByte_DecodeChar, SingleByte_CharLength};
// A null length procedure makes CharSet_CharByteLength answer 1 once its own shortcuts have
// failed. Row 3 uses null in the same way.
constexpr TCharSetCodec kSingleByteNoLength = {SingleByte_DecodeChar, nullptr};

// Position alone ties a row to its id, so a row added or moved out of order would shift the sets
// after it.
constexpr TCharSetCodec kCodecs[TOVA_CHARSET_COUNT + 1] = {
    {CharSet_DefaultDecodeChar, CharSet_DefaultCharLength},  // default
    kSingleByte,                                             // 0
    {SJIS_DecodeChar, SJIS_CharLength},                      // 1
    {EUCJP_DecodeChar, EUCJP_CharLength},                    // 2
    {ISO2022JP_DecodeNoState, nullptr},                      // 3
    {Latin1_DecodeCharAs<4>, Latin1_CharLength},             // 4
    {Latin1_DecodeCharAs<5>, Latin1_CharLength},             // 5
    {Latin1_DecodeCharAs<6>, Latin1_CharLength},             // 6
    kSingleByte,                                             // 7
    kSingleByte,                                             // 8
    {GB2312_DecodeChar, GB2312_CharLength},                  // 9
    {GBK_DecodeChar, GBK_CharLength},                        // 10
    {GB18030_DecodeChar, GB18030_CharLength},                // 11
    {Big5_DecodeChar, Big5_CharLength},                      // 12
    kSingleByte, kSingleByte, kSingleByte, kSingleByte, kSingleByte, kSingleByte,  // 13-18
    kSingleByteNoLength,                                                           // 19
    kSingleByte, kSingleByte, kSingleByte, kSingleByte,                            // 20-23
    kSingleByteNoLength,                                                           // 24
    kSingleByte, kSingleByte, kSingleByte, kSingleByte, kSingleByte, kSingleByte, kSingleByte,  // 25-31
    {UTF8_DecodeChar, UTF8_CharLength},      // 32
    {UTF16BE_DecodeChar, UTF16BE_CharLength},  // 33
    {UTF16LE_DecodeChar, UTF16LE_CharLength},  // 34
    {UCS2BE_DecodeChar, UCS2BE_CharLength},    // 35
    {UCS2LE_DecodeChar, UCS2LE_CharLength},    // 36
    {UCS4BE_DecodeChar, UCS4BE_CharLength},    // 37
    {UCS4LE_DecodeChar, UCS4LE_CharLength},    // 38
};


}  // namespace

const TCharSetCodec* CharSetCodec_IDToCodec(int32_t id)
{
    // The default row comes first, so id 32 is found at index 33. An id out of range gets index 0,
    // and the result is never null.
    return (id >= 0 && id < TOVA_CHARSET_COUNT) ? &kCodecs[id + 1] : &kCodecs[0];
}

// The return value drops the sign, so it cannot tell a character from an invalid sequence;
// out->fBytes does. For 81 30 41 in GB18030 it returns 2 while fBytes is -2. A result of 0
// consumes nothing, so a loop must handle it or it will stand still.
int32_t CharSet_DecodeChar(TCharSetChar* out, const char* text, int32_t length, int32_t id)
{
    // This branch comes before the table because the state is set up with the caller's id, while
    // the table's row 3 is bound to ISO-2022-JP.
    if (TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(id))) {
        TISO2022State state;
        TISO2022State_Initialize(&state, id);
        ISO2022JP_DecodeChar(text, length, out, &state);
    } else {
        CharSetCodec_IDToCodec(id)->fDecode(text, length, out);
    }
    return out->fBytes < 0 ? -out->fBytes : out->fBytes;
}

int32_t CharSet_CharByteLength(const char* text, int32_t length, int32_t id)
{
    if (text == nullptr || length <= 0) return 0;
    const TCharSetInfo* info = CharSetInfo_IDToInfo(id);
    const uint8_t b0 = uint8_t(text[0]);
    if (!(info->fFlags & TOVA_CHARSET_FLAG_NOT_ASCII_SAFE) && b0 < 0x80) return 1;
    // A match answers 2 without running the measuring rule, so the lead and trail classes of a set
    // must agree with its rule. A mismatch is not yet an error: the rule below still sorts out
    // longer, cut-off and malformed sequences.
    if (info->fLeadClass && info->fTrailClass && length >= 2 && CharSet_ByteIs(b0, info->fLeadClass) &&
        CharSet_ByteIs(uint8_t(text[1]), info->fTrailClass))
        return 2;
    const TCharSetLengthProc proc = CharSetCodec_IDToCodec(id)->fLength;
    if (proc == nullptr) return 1;
    int32_t kind = 0;
    return proc(text, length, &kind);
}

int32_t CharSet_StepLength(const char* text, int32_t length, int32_t id)
{
    if (text == nullptr || length <= 0) return 0;
    // A malformed lead byte is read on its own: the bytes after it may
    // start a character of their own, which a skip by the sequence's
    // length would swallow.
    const int32_t n = CharSet_CharByteLength(text, length, id);
    // Every failure steps one byte, even where the rule reports more: a GB18030 result of -3
    // becomes 1 here, while CharSet_DecodeChar returns 3 for the same bytes. The upper limit holds
    // a step inside the text.
    return n <= 0 ? 1 : n > length ? length : n;
}

// Marks are looked for only under the UTF-8 and the two UTF-16 ids; UCS-2 and UCS-4 ids give 0
// whatever the text starts with. The length is tested before the bytes, so a short text is not
// read past its end.
int32_t CharSet_ByteOrderMarkLength(const char* text, int32_t length, int32_t id)
{
    const auto* b = reinterpret_cast<const uint8_t*>(text);
    if (b == nullptr) return 0;
    if (id == TOVA_CHARSET_UTF_8) return length >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF ? 3 : 0;
    if (id == TOVA_CHARSET_UTF_16LE) return length >= 2 && b[0] == 0xFF && b[1] == 0xFE ? 2 : 0;
    if (id == TOVA_CHARSET_UTF_16BE) return length >= 2 && b[0] == 0xFE && b[1] == 0xFF ? 2 : 0;
    return 0;
}

// Bypasses the measuring rules: a byte of 80 or more becomes a one-byte record of kind OTHER, not
// an invalid sequence. Only fData[0] is written, and nothing in fData when the text is empty.
void CharSetChar_DecodeByte(const char* text, int32_t length, TCharSetChar* out, int32_t id)
{
    out->fCharSet = id;
    out->fKind = 0;
    out->fExtra = 0;
    out->fBytes = 0;
    if (text == nullptr || length <= 0) return;
    const uint8_t b = uint8_t(text[0]);
    out->fKind = b < 0x80 ? AsciiKind(b) : TOVA_CHARKIND_OTHER;
    out->fBytes = 1;
    out->fData[0] = b;
}


// With a null buffer, or a pointer to one, only the total grows, so one pass can measure and a
// second can write. When writing, the caller must have room for up to four bytes; the pointer is
// moved past them.
void CharSet_PutReplacement(char** io_out, int32_t* io_total, int32_t id)
{
    // 81 40 and A1 A1 are the full-width space in their encodings, and EF BF BD is U+FFFD, the
    // Unicode replacement character.
    static constexpr char kSJIS[] = {char(0x81), char(0x40)};
    static constexpr char kEUC[] = {char(0xA1), char(0xA1)};
    static constexpr char kUTF8[] = {char(0xEF), char(0xBF), char(0xBD)};
    static constexpr char kSpace[] = {' '};
    // In the wide encodings the space is one whole code unit, so that the
    // text after it stays aligned.
    static constexpr char kSpaceBE[] = {0, 0, 0, ' '};
    // The two-byte forms are cut from these arrays: big-endian takes the last two bytes, 00 20,
    // and little-endian the first two, 20 00.
    static constexpr char kSpaceLE[] = {' ', 0, 0, 0};
    // A set not named below, the Chinese ones among them, gets this one-byte space.
    const char* r = kSpace;
    int32_t n = 1;
    if (id == TOVA_CHARSET_SHIFT_JIS) r = kSJIS, n = 2;
    else if (id == TOVA_CHARSET_EUC_JP) r = kEUC, n = 2;
    else if (id == TOVA_CHARSET_UTF_8) r = kUTF8, n = 3;
    else if (id == TOVA_CHARSET_UTF_16BE || id == TOVA_CHARSET_UCS_2) r = kSpaceBE + 2, n = 2;
    else if (id == TOVA_CHARSET_UTF_16LE || id == TOVA_CHARSET_UCS_2_LE) r = kSpaceLE, n = 2;
    else if (id == TOVA_CHARSET_UCS_4) r = kSpaceBE, n = 4;
    else if (id == TOVA_CHARSET_UCS_4_LE) r = kSpaceLE, n = 4;
    if (io_out != nullptr && *io_out != nullptr) {
        std::memcpy(*io_out, r, size_t(n));
        *io_out += n;
    }
    if (io_total != nullptr) *io_total += n;
}
