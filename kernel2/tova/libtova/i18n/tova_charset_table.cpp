// The character-set table: the 37 rows, the name table, the language sets,
// the converter tables and the document's character-set context.
#include "tova/libtova/i18n/tova_i18n.h"

#include "kernel/tova/libtova/coll/tova_coll_token_gen.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/i18n/tova_charset_transcode.h"
#include "tova/libtova/i18n/tova_charset_japanese.h"
#include "tova/libtova/i18n/tova_charset_unicode.h"

namespace tova2 {

namespace {

// Must stay a power of two: both the table builder and the lookup pick a bucket with h & (kBuckets
// - 1).
constexpr int32_t kBuckets = 8;
// Marks an empty bucket as well as the last row of a chain. As the largest int16_t it can't
// collide with a row id.
constexpr int16_t kChainEnd = 32767;

// Byte classes of the quick test.
enum : uint32_t {
    kA1FE = 0x2,
    kSJISLead = 0x40,
    kSJISTrail = 0x80,
    kGBKLead = 0x800,
    kGBKTrail = 0x1000,
    kBig5Trail = 0x2000,
    kUTF8Lead2 = 0x4000,
    kUTF8Cont = 0x8000,
    kUTF16Lead = 0x100000,
    kAnyByte = 0x200000,
};

// Both ends are included. It is constexpr because the byte table is built from it at compile time.
constexpr bool In(int32_t b, int32_t lo, int32_t hi) { return b >= lo && b <= hi; }

struct TByteClasses {
    uint32_t fWord[256];
};

// The classes overlap, so a byte gathers several bits. For example 0x81 is a lead and a trail byte
// in Shift_JIS and GBK and also a UTF-8 continuation byte, while 0x7F gets only kUTF16Lead and
// kAnyByte.
constexpr TByteClasses MakeByteClasses()
{
    TByteClasses t = {};
    for (int32_t b = 0; b < 256; ++b) {
        uint32_t w = kAnyByte;
        if (In(b, 0xA1, 0xFE)) w |= kA1FE;
        if (In(b, 0x81, 0x9F) || In(b, 0xE0, 0xFC)) w |= kSJISLead;
        if (In(b, 0x40, 0x7E) || In(b, 0x80, 0xFC)) w |= kSJISTrail;
        if (In(b, 0x81, 0xFE)) w |= kGBKLead;
        if (In(b, 0x40, 0x7E) || In(b, 0x80, 0xFE)) w |= kGBKTrail;
        if (In(b, 0x40, 0x7E) || In(b, 0xA1, 0xFE)) w |= kBig5Trail;
        if (In(b, 0xC0, 0xDF)) w |= kUTF8Lead2;
        if (In(b, 0x80, 0xBF)) w |= kUTF8Cont;
        // The gap 0xD8 to 0xDF is the high byte of a surrogate, so a two-byte match can't take
        // half of a surrogate pair for a whole character.
        if (In(b, 0x00, 0xD7) || In(b, 0xE0, 0xFF)) w |= kUTF16Lead;
        t.fWord[b] = w;
    }
    return t;
}

constexpr TByteClasses kByteClasses = MakeByteClasses();

// In each pair entry 0 is the class of the first byte and entry 1 that of the second.
constexpr uint32_t kMasksSJIS[2] = {kSJISLead, kSJISTrail};
constexpr uint32_t kMasksEUC[2] = {kA1FE, kA1FE};
constexpr uint32_t kMasksGBK[2] = {kGBKLead, kGBKTrail};
constexpr uint32_t kMasksBig5[2] = {kA1FE, kBig5Trail};
constexpr uint32_t kMasksUTF8[2] = {kUTF8Lead2, kUTF8Cont};
constexpr uint32_t kMasksUTF16BE[2] = {kUTF16Lead, kAnyByte};
// The high byte comes second in little-endian text, so the surrogate check moves to entry 1 and
// the first byte may be anything.
constexpr uint32_t kMasksUTF16LE[2] = {kAnyByte, kUTF16Lead};

// The hand-written part of a character set's record. MakeInfoTable copies it and adds the hash,
// the id, the name length and the chain link.
struct TRow {
    const char* fName;
    int32_t fLangSet;
    uint8_t fFixed, fMax, fMin, fFlags;
    const uint32_t* fMasks;
};

// A row's position is its character-set id, so the order must agree with the TOVA_CHARSET
// constants, with kCodecs below and with kCustom in the transcoder. A fixed width of 0 means the
// width varies, and a maximum of 0 (ISO-2022-JP) means that no bound per character exists. The
// second column decides the conversion route: two rows with the same number convert inside their
// language set.
constexpr TRow kRows[TOVA_CHARSET_COUNT] = {
    {"US-ASCII", 0, 1, 1, 1, 0, nullptr},
    {"Shift_JIS", 1, 0, 2, 1, 4, kMasksSJIS},
    {"EUC-JP", 1, 0, 3, 1, 4, kMasksEUC},
    {"ISO-2022-JP", 1, 0, 0, 1, 3, nullptr},
    {"ISO-8859-1", 0, 1, 1, 1, 0, nullptr},
    {"windows-1252", 0, 1, 1, 1, 0, nullptr},
    {"EUC-KR", 2, 1, 1, 1, 0, nullptr},
    {"GB2312", 3, 0, 2, 1, 0, kMasksEUC},
    {"GBK", 3, 0, 2, 1, 0, kMasksGBK},
    {"GB18030", 3, 0, 4, 1, 4, nullptr},
    {"Big5", 4, 0, 2, 1, 0, kMasksBig5},
    {"ISO-8859-4", 5, 1, 1, 1, 0, nullptr},
    {"windows-1257", 5, 1, 1, 1, 0, nullptr},
    {"ISO-8859-2", 6, 1, 1, 1, 0, nullptr},
    {"windows-1250", 6, 1, 1, 1, 0, nullptr},
    {"ISO-8859-5", 7, 1, 1, 1, 0, nullptr},
    {"windows-1251", 7, 1, 1, 1, 0, nullptr},
    {"koi8-r", 7, 1, 1, 1, 0, nullptr},
    {"ISO-8859-7", 8, 1, 1, 1, 0, nullptr},
    {"windows-1253", 8, 1, 1, 1, 0, nullptr},
    {"ISO-8859-10", 9, 1, 1, 1, 0, nullptr},
    {"ISO-8859-3", 10, 1, 1, 1, 0, nullptr},
    {"windows-874", 11, 1, 1, 1, 0, nullptr},
    {"ISO-8859-9", 12, 1, 1, 1, 0, nullptr},
    {"windows-1254", 12, 1, 1, 1, 0, nullptr},
    {"ISO-8859-6", 13, 1, 1, 1, 0, nullptr},
    {"windows-1256", 13, 1, 1, 1, 0, nullptr},
    {"ISO-8859-8", 14, 1, 1, 1, 0, nullptr},
    {"ISO-8859-8-i", 14, 1, 1, 1, 0, nullptr},
    {"windows-1255", 14, 1, 1, 1, 0, nullptr},
    {"UTF-8", 15, 0, 6, 1, 4, kMasksUTF8},
    {"UTF-16BE", 15, 0, 4, 2, 6, kMasksUTF16BE},
    {"UTF-16LE", 15, 0, 4, 2, 6, kMasksUTF16LE},
    {"ISO-10646-UCS-2", 15, 2, 2, 2, 2, nullptr},
    {"ISO-10646-UCS-2_LE", 15, 2, 2, 2, 2, nullptr},
    {"ISO-10646-UCS-4", 15, 4, 4, 4, 2, nullptr},
    {"ISO-10646-UCS-4_LE", 15, 4, 4, 4, 2, nullptr},
};

// The build-time twin of tova_ss_ihashcode, which the lookup hashes with.
constexpr int32_t Hash(const char* name) { return TToken_Hash(name, TToken_NameLength(name), true); }

// The rows with their name-table heads: each bucket chains its rows by id.
struct TInfoTable {
    TCharSetInfo fInfo[TOVA_CHARSET_COUNT];
    // The id of the first row in each bucket, or kChainEnd where the bucket is empty.
    int16_t fHead[kBuckets];
};

// Runs at compile time. The array last remembers the tail of each bucket, so rows are appended in
// rising id order and a lookup meets the lower id first.
constexpr TInfoTable MakeInfoTable()
{
    TInfoTable t = {};
    int16_t last[kBuckets] = {};
    for (int32_t b = 0; b < kBuckets; ++b) t.fHead[b] = kChainEnd, last[b] = kChainEnd;
    for (int32_t id = 0; id < TOVA_CHARSET_COUNT; ++id) {
        const TRow& r = kRows[id];
        const int32_t h = Hash(r.fName);
        TCharSetInfo& info = t.fInfo[id];
        // Only the low 16 bits of the hash are kept, as a cheap first test. The row starts as the
        // end of its chain, and a later row in the same bucket overwrites that link.
        info.fBase = {r.fName, uint16_t(h & 0xFFFF), kChainEnd, int16_t(id), int16_t(TToken_NameLength(r.fName))};
        info.fLangSet = r.fLangSet;
        info.fFixedWidth = r.fFixed;
        info.fMaxBytes = r.fMax;
        info.fMinBytes = r.fMin;
        info.fFlags = r.fFlags;
        info.fMasks = r.fMasks;
        // A hash ending in the bits 010 goes to bucket 2. The mask gives 0 to 7 even for a
        // negative hash, where a remainder could be negative.
        const int32_t bucket = h & (kBuckets - 1);
        if (last[bucket] == kChainEnd) t.fHead[bucket] = int16_t(id);
        else t.fInfo[last[bucket]].fBase.fChain = int16_t(id);
        last[bucket] = int16_t(id);
    }
    return t;
}

constexpr TInfoTable kTable = MakeInfoTable();

// Stands for an id outside the table. Its language set of -1 is what callers test for, and since
// it is in no bucket a lookup by name can't return it.
constexpr TCharSetInfo kFallback = {{"**UNKOWN**", 0, kChainEnd, -1, 10}, -1, 1, 1, 0, 0, nullptr};

struct TAlias {
    const char* fName;
    int32_t fLength;
    int32_t fID;
};
// Extra names for existing rows, consulted after the main table. The caller gets the row itself,
// so x-sjis yields the record whose name is Shift_JIS.
constexpr TAlias kAliases[] = {{"x-euc-jp", 8, 2}, {"x-sjis", 6, 1}, {"ISO8859-1", 9, 4}};

// ISO-8859-1 and windows-1252 are measured alike here; only the id handed on differs.
void DecodeLatin1As(const char* data, int32_t length, TI18NChar* out, int32_t id)
{
    i18n::Fill(i18n::MeasureLatin1, id, data, length, out);
}

// The rows that use this pair are decoded under the US-ASCII id, not under their own.
constexpr TCharSetCodec k7Bit = {CharSet_Decode7Bit, CharSet_KindASCII};
// The length procedure is null here, as it is for ISO-2022-JP, so a caller has to test it before
// calling.
constexpr TCharSetCodec k7BitNoLength = {CharSet_Decode7Bit, nullptr};

// Indexed by character-set id, in the same order as kRows. Inserting a row means inserting here
// too, or each later id would get its neighbour's decoder.
constexpr TCharSetCodec kCodecs[TOVA_CHARSET_COUNT] = {
    k7Bit,                                             // 0
    {SJIS_Decode, SJIS_CharLength},                    // 1
    {EUC_Decode, EUC_CharLength},                      // 2
    {JIS_DecodeFresh, nullptr},                        // 3: the cursor keeps the shift state
    {CharSet_DecodeLatin1, CharSet_KindLatin1},        // 4
    {CharSet_DecodeCP1252, CharSet_KindLatin1},        // 5
    k7Bit, k7Bit, k7Bit, k7Bit, k7Bit, k7Bit, k7Bit,   // 6-12
    k7Bit, k7Bit, k7Bit, k7Bit,                        // 13-16
    k7BitNoLength,                                     // 17
    k7Bit, k7Bit, k7Bit, k7Bit,                        // 18-21
    k7BitNoLength,                                     // 22
    k7Bit, k7Bit, k7Bit, k7Bit, k7Bit, k7Bit, k7Bit,   // 23-29
    {UTF8_Decode, UTF8_CharLength},                    // 30
    {UTF16BE_Decode, UTF16BE_CharLength},              // 31
    {UTF16LE_Decode, UTF16LE_CharLength},              // 32
    {UCS2BE_Decode, UCS2BE_CharLength},                // 33
    {UCS2LE_Decode, UCS2LE_CharLength},                // 34
    {UCS4BE_Decode, UCS4BE_CharLength},                // 35
    {UCS4LE_Decode, UCS4LE_CharLength},                // 36
};
constexpr TCharSetCodec kFallbackCodec = {CharSet_DecodeASCII, CharSet_KindASCII};

// Null members tell the caller that the language set has no converter or guesser of its own; the
// transcoder then copies the valid characters instead.
constexpr TLangSetCodec kNoLangSetCodec = {nullptr, nullptr};
constexpr TLangSetCodec kJapaneseCodec = {Japanese_Convert, Japanese_Guess};
constexpr TLangSetCodec kUnicodeCodec = {Unicode_Convert, Unicode_Guess};

// Accepts tab to carriage return and space to tilde. Other control codes, 0x7F and bytes from 0x80
// up are refused.
inline bool PrintableOrSpace(uint8_t b) { return In(b, 0x09, 0x0D) || In(b, 0x20, 0x7E); }

}  // namespace

// The result is never null, so callers read its fields without a test; an unknown id shows itself
// by the language set -1.
const TCharSetInfo* CharSetInfo_IDToInfo(int32_t id)
{
    return (id >= 0 && id < TOVA_CHARSET_COUNT) ? &kTable.fInfo[id] : &kFallback;
}

int32_t CharSetInfo_GetLangSet(int32_t id) { return CharSetInfo_IDToInfo(id)->fLangSet; }

tova_bool TCharSetInfo_DoesUseISO2022(const TCharSetInfo* info)
{
    return (info->fFlags & TOVA_CHARSET_FLAG_ISO2022) ? tova_true : tova_false;
}

// A bucket number out of range looks like an empty bucket, so a chain walk ends at once.
int16_t CharSetInfo_BucketHead(int32_t bucket)
{
    return (bucket >= 0 && bucket < kBuckets) ? kTable.fHead[bucket] : kChainEnd;
}

// The hash ignores case like the comparison after it, and must agree with the compile-time Hash;
// otherwise the search would start in the wrong bucket and miss names that are present.
const TCharSetInfo* CharSetInfo_LookupToken(const char* name, int32_t length)
{
    if (name == nullptr || length < 0) return nullptr;
    const int32_t h = tova_ss_ihashcode(name, length);
    for (int16_t i = kTable.fHead[h & (kBuckets - 1)]; i != kChainEnd; i = kTable.fInfo[i].fBase.fChain) {
        const TToken& t = kTable.fInfo[i].fBase;
        // The 16-bit comparison rejects most other names of the chain. Different names can share
        // those bits, so the full comparison still decides.
        if (t.fHash == uint16_t(h & 0xFFFF) && tova_ss_iequal_ss(t.fName, t.fLength, name, length))
            return &kTable.fInfo[i];
    }
    return nullptr;
}

const TCharSetInfo* CharSetInfo_Lookup(const char* name, int32_t length)
{
    if (const TCharSetInfo* found = CharSetInfo_LookupToken(name, length)) return found;
    // The token lookup returns null for a null name and for one it doesn't find, so the two cases
    // are separated before the aliases are compared.
    if (name == nullptr) return nullptr;
    for (const TAlias& a : kAliases)
        if (tova_ss_iequal_ss(a.fName, a.fLength, name, length)) return &kTable.fInfo[a.fID];
    return nullptr;
}

// A language set in range without a default of its own gets US-ASCII; a number out of range gets
// TOVA_CHARSET_NONE.
int32_t CharSet_LangSetDefault(int32_t langset)
{
    if (langset < 0 || langset >= TOVA_I18N_LANGSET_COUNT) return TOVA_CHARSET_NONE;
    if (langset == TOVA_I18N_LANGSET_WESTERN) return TOVA_CHARSET_ISO_8859_1;
    if (langset == TOVA_I18N_LANGSET_JAPANESE) return TOVA_CHARSET_SHIFT_JIS;
    if (langset == TOVA_I18N_LANGSET_UNIVERSAL) return TOVA_CHARSET_UTF_8;
    return TOVA_CHARSET_US_ASCII;
}

uint32_t CharSet_ByteClass(uint8_t byte) { return kByteClasses.fWord[byte]; }

const TCharSetCodec* CharSet_IDToCodec(int32_t id)
{
    return (id >= 0 && id < TOVA_CHARSET_COUNT) ? &kCodecs[id] : &kFallbackCodec;
}

// Takes any number, including the -1 of an unknown character set, and never returns null; what can
// be null are the members.
const TLangSetCodec* CharSet_LangSetCodec(int32_t langset)
{
    if (langset == TOVA_I18N_LANGSET_JAPANESE) return &kJapaneseCodec;
    if (langset == TOVA_I18N_LANGSET_UNIVERSAL) return &kUnicodeCodec;
    return &kNoLangSetCodec;
}

// The pointer to the preference is kept, not its value, so the integer has to outlive the context.
void TCharSetContext_Initialize(int32_t* preferred_langset, TCharSetContext* context)
{
    context->fPreferredLangSet = preferred_langset;
    context->fAnnounced = TOVA_CHARSET_NONE;
    context->fCurrent = TOVA_CHARSET_NONE;
    context->fLangSet = TOVA_CHARSET_NONE;
}

// The preference is read at this moment; a later change to it takes effect at the next call. With
// a preference of 1, a UTF-8 page (set 15) is filed under set 1 and its default becomes Shift_JIS.
void TCharSetContext_SetCharSet(TCharSetContext* context, int32_t id)
{
    if (id == TOVA_CHARSET_NONE) return;
    context->fCurrent = int16_t(id);
    int32_t langset = CharSetInfo_GetLangSet(id);
    // A Unicode page says nothing of its language: the reader's preference holds.
    if ((langset == TOVA_I18N_LANGSET_UNIVERSAL || langset == -1) && context->fPreferredLangSet != nullptr)
        langset = *context->fPreferredLangSet;
    context->fLangSet = int16_t(langset);
}

// An unset language is caught here because CharSet_LangSetDefault would answer -1 with
// TOVA_CHARSET_NONE.
int32_t CharSetInfo_LangSetDefault(const TCharSetContext* context)
{
    return context->fLangSet == -1 ? TOVA_CHARSET_US_ASCII : CharSet_LangSetDefault(context->fLangSet);
}

// Without a language the text is copied only up to the first byte that isn't printable or white
// space, and io_length reports how far that was. With one, it is transcoded to the language set's
// default.
int32_t TCharSetContext_ToArchetype(const TCharSetContext* context, char* buffer, const char* data,
                                    int32_t* io_length)
{
    if (context->fLangSet == -1) {
        // The sizing answer is an upper bound: for the bytes 'a', 'b', 0x80, 'c' it is 4, while
        // the copy writes 2 and sets io_length to 2.
        if (buffer == nullptr) return *io_length;
        int32_t n = 0;
        while (n < *io_length && PrintableOrSpace(uint8_t(data[n]))) {
            buffer[n] = data[n];
            ++n;
        }
        *io_length = n;
        return n;
    }
    return CharSet_TranscodeSS(buffer, data, io_length, CharSetInfo_LangSetDefault(context), context->fCurrent);
}

// ---- Single-byte decoders -------------------------------------------------------------------

void CharSet_DecodeASCIIAs(const char* data, int32_t length, TI18NChar* out, int32_t id)
{
    i18n::Fill(i18n::MeasureSingleByte, id, data, length, out);
}

void CharSet_Decode7Bit(const char* data, int32_t length, TI18NChar* out)
{
    CharSet_DecodeASCIIAs(data, length, out, TOVA_CHARSET_US_ASCII);
}

// Serves the fallback codec, so characters from an unknown set are filled in under
// TOVA_CHARSET_NONE and not as US-ASCII.
void CharSet_DecodeASCII(const char* data, int32_t length, TI18NChar* out)
{
    CharSet_DecodeASCIIAs(data, length, out, TOVA_CHARSET_NONE);
}

// Uses the same measure as the ASCII decoders, so the length found here agrees with what they
// decode.
int32_t CharSet_KindASCII(const char* data, int32_t length, int32_t* out_kind)
{
    return i18n::Length(i18n::MeasureSingleByte, data, length, out_kind);
}

void CharSet_DecodeLatin1(const char* data, int32_t length, TI18NChar* out)
{
    DecodeLatin1As(data, length, out, TOVA_CHARSET_ISO_8859_1);
}

void CharSet_DecodeCP1252(const char* data, int32_t length, TI18NChar* out)
{
    DecodeLatin1As(data, length, out, TOVA_CHARSET_WINDOWS_1252);
}

int32_t CharSet_KindLatin1(const char* data, int32_t length, int32_t* out_kind)
{
    return i18n::Length(i18n::MeasureLatin1, data, length, out_kind);
}

}  // namespace tova2
