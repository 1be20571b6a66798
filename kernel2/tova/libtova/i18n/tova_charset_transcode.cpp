// Transcoding: inside a language set through its converter, across language
// sets through the custom converter set, chained through scratch buffers.
#include "tova/libtova/i18n/tova_charset_transcode.h"

#include "tova/libtova/i18n/tova_charset_japanese.h"
#include "tova/libtova/i18n/tova_charset_unicode.h"
#include "tova/libtova/memory/tova_memory.h"

#include "kernel/tova/libtova/i18n/tova_i18n_pair_table.h"

namespace tova2 {

namespace {

#include "tova/libtova/i18n/tova_i18n_cp932_tables.inc"

inline bool In(uint32_t v, uint32_t lo, uint32_t hi) { return v >= lo && v <= hi; }

using TCharProc = void (*)(const TI18NChar* in, TI18NChar* out);

// How a set takes part in a conversion by way of UCS-2. The two procedures convert one character
// each way; fSource and fTarget name the set that does the work when this one is the source or the
// target, with -1 for no route.
struct TCustomRow {
    TCharProc fToUCS2;
    TCharProc fFromUCS2;
    int32_t fSource;
    int32_t fTarget;
};

constexpr TCustomRow kNoRow = {nullptr, nullptr, -1, -1};

// Indexed by character-set id like kRows. ISO-2022-JP has no procedures and names Shift_JIS (1)
// for both directions, so its text takes an extra step through Shift_JIS.
constexpr TCustomRow kCustom[TOVA_CHARSET_COUNT] = {
    {Latin1_CharToUCS2, UCS2_CharToLatin1, 0, 0},
    {SJIS_CharToUCS2, UCS2_CharToSJIS, 1, 1},
    {EUC_CharToUCS2, UCS2_CharToEUC, 2, 2},
    {nullptr, nullptr, 1, 1},
    {Latin1_CharToUCS2, UCS2_CharToLatin1, 4, 4},
    {CP1252_CharToUCS2, nullptr, 5, 5},
    kNoRow, kNoRow,
    {nullptr, nullptr, 8, 8},
    kNoRow, kNoRow, kNoRow, kNoRow, kNoRow, kNoRow, kNoRow, kNoRow, kNoRow, kNoRow, kNoRow, kNoRow,  // 9-20
    kNoRow, kNoRow, kNoRow, kNoRow, kNoRow, kNoRow, kNoRow, kNoRow, kNoRow,                          // 21-29
    {UTF8_CharToUCS2, UCS2_CharToUTF8, 30, 30},
    {UTF16_CharToUCS2, UCS2_CharToUTF16BE, 31, 31},
    {UTF16_CharToUCS2, UCS2_CharToUTF16LE, 32, 32},
    {UCS2_CharToUCS2BE, UCS2_CharToUCS2BE, 33, 33},
    {UCS2_CharToUCS2BE, UCS2_CharToUCS2LE, 34, 34},
    {UCS4_CharToUCS2BE, UCS2_CharToUCS4BE, 35, 35},
    {UCS4LE_CharToUCS2BE, UCS2_CharToUCS4LE, 36, 36},
};

// An id out of range yields the empty row, so callers see null procedures and -1 without a bounds
// test.
const TCustomRow& RowOf(int32_t id) { return (id >= 0 && id < TOVA_CHARSET_COUNT) ? kCustom[id] : kNoRow; }

using i18n::Lookup;

// Code page 932: the first line's JIS tables where the code page agrees,
// its own differences where not; private use only for the pictograms.
int32_t CP932ToUnicode(const uint8_t* bytes, int32_t count)
{
    if (count == 2) {
        // The key is the lead byte over the trail byte: 0x81 0x60 is looked up as 0x8160.
        const int32_t diff = Lookup(kCP932Decode, uint32_t(bytes[0]) << 8 | bytes[1]);
        // A negative result means no difference, and the JIS tables below decide. Zero means the
        // code page leaves the character unmapped; a positive value replaces the JIS mapping.
        if (diff >= 0) return diff == 0 ? -1 : diff;
    }
    const int32_t v = ::SJIS_ToUnicode(bytes, count);
    // A private-use value is accepted only if the pictogram table can turn it back into Shift_JIS.
    if (v >= 0xE000 && v <= 0xF8FF && ::Pictogram_UnicodeToSJIS(v) < 0) return -1;
    return v;
}

// Returns the number of bytes written, or -1 for no mapping. The caller must provide room for two.
int32_t UnicodeToCP932(uint32_t v, uint8_t* bytes)
{
    // Private-use values are settled here and never reach the general table.
    if (In(v, 0xE000, 0xF8FF)) {
        const int32_t code = ::Pictogram_UnicodeToSJIS(int32_t(v));
        if (code < 0) return -1;
        bytes[0] = uint8_t(code >> 8), bytes[1] = uint8_t(code);
        return 2;
    }
    // These characters are refused before the general table is asked, so its answer for them can't
    // slip through.
    for (const uint16_t unmapped : kCP932Unmapped)
        if (unmapped == v) return -1;
    return ::Unicode_ToSJIS(int32_t(v), bytes);
}

// Zero bytes with the target's id is how the character converters here report that there is no
// mapping; callers test fBytes.
void Empty(TI18NChar* out, int32_t id)
{
    *out = {};
    out->fCharSet = id;
}

// Converts character by character through UCS-2. The caller's buffer may be null, in which case
// only the size is counted.
int32_t CustomConvert(const char* data, int32_t length, int32_t source, char* buffer, int32_t target,
                      int32_t* out_consumed)
{
    const TCharProc to = RowOf(source).fToUCS2, from = RowOf(target).fFromUCS2;
    // With either procedure missing the valid characters are copied under the target's id.
    // CharSet_CopyValidSS uses its length argument for input and output, hence the local variable.
    if (to == nullptr || from == nullptr) {
        int32_t consumed = length;
        const int32_t n = CharSet_CopyValidSS(buffer, data, &consumed, target);
        if (out_consumed != nullptr) *out_consumed = consumed;
        return n;
    }
    TCharSetDecoder decoder;
    TCharSetDecoder_Initialize(&decoder, source);
    int32_t total = 0;
    const int32_t consumed = CharSet_Walk(&decoder, data, length, [&](const TI18NChar& ch, int32_t) {
        TI18NChar ucs2, out;
        to(&ch, &ucs2);
        // A character without a UCS-2 form is dropped and the walk goes on, so one unmappable
        // character doesn't end the text.
        if (ucs2.fBytes <= 0) return;
        from(&ucs2, &out);
        CharSet_AppendChar(buffer, &total, out);
    });
    if (out_consumed != nullptr) *out_consumed = consumed;
    return total;
}

// The converter of a language set, or a copy as a text of the target set.
int32_t LangSetConvert(char* buffer, const char* data, int32_t length, int32_t target, int32_t source,
                       int32_t* out_consumed)
{
    // The converter is chosen by the source's language set alone.
    const TI18NConvertProc convert = CharSet_LangSetCodec(CharSetInfo_GetLangSet(source))->fConvert;
    // Goes in as the length available and comes back as the length taken.
    int32_t consumed = length;
    const int32_t n = convert != nullptr ? convert(buffer, data, &consumed, target, source)
                                         : CharSet_CopyValidSS(buffer, data, &consumed, target);
    if (out_consumed != nullptr) *out_consumed = consumed;
    return n;
}

// Performs one link of a chain. Two different language sets connect only if one of them is the
// Unicode set; otherwise the result is TOVA_I18N_E_NOROUTE, which is why ConvertRun puts UCS-2
// between them.
int32_t Step(char* buffer, const char* data, int32_t length, int32_t target, int32_t source, int32_t* out_consumed)
{
    const int32_t from = CharSetInfo_GetLangSet(source), to = CharSetInfo_GetLangSet(target);
    if (from == to) return LangSetConvert(buffer, data, length, target, source, out_consumed);
    if (from == TOVA_I18N_LANGSET_UNIVERSAL)
        return tovaUCSConvFromUCSCustom(data, length, source, buffer, target, out_consumed);
    if (to == TOVA_I18N_LANGSET_UNIVERSAL)
        return tovaUCSConvToUCSCustom(data, length, source, buffer, target, out_consumed);
    return TOVA_I18N_E_NOROUTE;
}

// Owns its block and frees it on destruction, so it mustn't be copied: two owners would free the
// same block.
struct TScratch {
    char* fData = nullptr;
    int32_t fSize = 0;
    ~TScratch() { tova_std_memory_free(fData); }
    bool Reserve(int32_t size)
    {
        // A request for 0 still allocates one byte. The pointer has to be non-null, because a null
        // buffer means counting only to the conversion steps.
        if (size < 1) size = 1;
        if (fData != nullptr && fSize >= size) return true;
        void* grown = fData == nullptr ? tova_std_memory_alloc(size) : tova_std_memory_realloc(fData, size);
        // On failure fData keeps the old pointer, so the destructor still releases that block.
        if (grown == nullptr) return false;
        fData = static_cast<char*>(grown);
        fSize = size;
        return true;
    }
};

// Converts along the ids in chain, one step per neighbouring pair, so four ids make three steps.
// Steps before the last are run twice, first to count and then to write.
int32_t RunChain(char* buffer, const char* data, int32_t length, const int32_t* chain, int32_t links,
                 int32_t* out_consumed)
{
    // Two blocks are enough because they alternate: step 0 writes block 0, step 1 reads it and
    // writes block 1, step 2 may overwrite block 0. A step thus never writes into its own input.
    TScratch scratch[2];
    if (!scratch[0].Reserve(1) || !scratch[1].Reserve(1)) return TOVA_I18N_E_NOMEM;
    const char* in = data;
    int32_t in_length = length;
    for (int32_t i = 0; i + 1 < links; ++i) {
        int32_t consumed = 0;
        const bool last = i + 2 == links;
        if (last) {
            // The last step writes straight to the caller's buffer; if that is null, its count is
            // the size of the whole conversion.
            const int32_t n = Step(buffer, in, in_length, chain[i + 1], chain[i], &consumed);
            // Only the first step reads the caller's text. Later steps count bytes of scratch
            // data, which would mean nothing to the caller.
            if (i == 0 && out_consumed != nullptr) *out_consumed = consumed;
            return n;
        }
        const int32_t need = Step(nullptr, in, in_length, chain[i + 1], chain[i], nullptr);
        if (need < 0) return need;
        TScratch& out = scratch[i % 2];
        if (!out.Reserve(need)) return TOVA_I18N_E_NOMEM;
        const int32_t n = Step(out.fData, in, in_length, chain[i + 1], chain[i], &consumed);
        if (n < 0) return n;
        if (i == 0 && out_consumed != nullptr) *out_consumed = consumed;
        in = out.fData;
        in_length = n;
    }
    return 0;
}

// One run of valid characters across language sets.
int32_t ConvertRun(char* buffer, const char* data, int32_t length, int32_t target, int32_t source,
                   int32_t* out_consumed)
{
    int32_t s = source, t = target;
    tovaUCSSupportedEncodingCustom(&s, &t);
    // If either side has no route, the source's own converter or a plain copy takes over.
    if (s < 0 || t < 0) return LangSetConvert(buffer, data, length, target, source, out_consumed);
    const bool unicode_side = CharSetInfo_GetLangSet(source) == TOVA_I18N_LANGSET_UNIVERSAL ||
                              CharSetInfo_GetLangSet(target) == TOVA_I18N_LANGSET_UNIVERSAL;
    // One side is Unicode and neither needs another set to do its work, so a single pass will do,
    // without scratch memory.
    if (unicode_side && s == source && t == target) {
        return CharSetInfo_GetLangSet(target) == TOVA_I18N_LANGSET_UNIVERSAL
                   ? tovaUCSConvToUCSCustom(data, length, source, buffer, target, out_consumed)
                   : tovaUCSConvFromUCSCustom(data, length, source, buffer, target, out_consumed);
    }
    // Room for the longest chain: source, its working set, UCS-2, the target's working set,
    // target.
    int32_t chain[5];
    int32_t links = 0;
    chain[links++] = source;
    if (s != source) chain[links++] = s;
    // Needed only between two non-Unicode sets. ISO-2022-JP to ISO-8859-1 becomes 3, 1, UCS-2, 4,
    // while ISO-2022-JP to UTF-8 is just 3, 1, 30.
    if (!unicode_side) chain[links++] = tovaUCSGetPreferredEncodingCustom();
    if (t != target) chain[links++] = t;
    chain[links++] = target;
    return RunChain(buffer, data, length, chain, links, out_consumed);
}

}  // namespace

void SJIS_CharToUCS2(const TI18NChar* in, TI18NChar* out)
{
    // Clearing first makes each early return below report no mapping. It also means that in and
    // out must be different objects.
    Empty(out, TOVA_CHARSET_UCS_2);
    if (in->fBytes <= 0) return;
    // Single bytes below 0x80 stand for themselves and bypass the tables, so 0x5C stays U+005C.
    const int32_t v = (in->fBytes == 1 && in->fData[0] < 0x80) ? in->fData[0] : CP932ToUnicode(in->fData, in->fBytes);
    if (v < 0) return;
    // High byte first, as the big-endian decoder that fills the result expects.
    const uint8_t bytes[2] = {uint8_t(v >> 8), uint8_t(v)};
    UCS2BE_Decode(reinterpret_cast<const char*>(bytes), 2, out);
}

void UCS2_CharToSJIS(const TI18NChar* in, TI18NChar* out)
{
    Empty(out, TOVA_CHARSET_SHIFT_JIS);
    // A byte order mark is not text and gives an empty result, as does anything shorter than one
    // UCS-2 unit.
    if (in->fKind == TOVA_CHARKIND_UCS2_BOM || in->fBytes < 2) return;
    // The input's set decides the byte order: the bytes 0x42 0x30 are 0x3042 unless the set is
    // TOVA_CHARSET_UCS_2, which is read high byte first.
    const uint32_t v = in->fCharSet == TOVA_CHARSET_UCS_2 ? (uint32_t(in->fData[0]) << 8 | in->fData[1])
                                                          : (uint32_t(in->fData[1]) << 8 | in->fData[0]);
    uint8_t bytes[2];
    int32_t n;
    if (v < 0x80) bytes[0] = uint8_t(v), n = 1;
    else n = UnicodeToCP932(v, bytes);
    if (n <= 0) return;
    SJIS_Decode(reinterpret_cast<const char*>(bytes), n, out);
}

// Goes through Shift_JIS so that both sets share the code page 932 mapping; a character that has
// no Shift_JIS form ends up empty.
void EUC_CharToUCS2(const TI18NChar* in, TI18NChar* out)
{
    TI18NChar sjis;
    EUC_CharToSJIS(in, &sjis);
    if (sjis.fBytes <= 0) return Empty(out, TOVA_CHARSET_UCS_2);
    SJIS_CharToUCS2(&sjis, out);
}

void UCS2_CharToEUC(const TI18NChar* in, TI18NChar* out)
{
    TI18NChar sjis;
    UCS2_CharToSJIS(in, &sjis);
    if (sjis.fBytes <= 0) return Empty(out, TOVA_CHARSET_EUC_JP);
    SJIS_CharToEUC(&sjis, out);
    // Replaces whatever the failed conversion left with the uniform empty result.
    if (out->fBytes <= 0) Empty(out, TOVA_CHARSET_EUC_JP);
}

int32_t tovaUCSGetPreferredEncodingCustom() { return TOVA_CHARSET_UCS_2; }

// Replaces both ids by the sets that do the work. The return value reflects only whether the
// target id is in range; a row without a route still returns 1 with -1 in the id, so ConvertRun
// tests the ids.
int32_t tovaUCSSupportedEncodingCustom(int32_t* io_source, int32_t* io_target)
{
    *io_source = RowOf(*io_source).fSource;
    if (*io_target < 0 || *io_target >= TOVA_CHARSET_COUNT) {
        *io_target = -1;
        return -1;
    }
    *io_target = RowOf(*io_target).fTarget;
    return 1;
}

// The direction lies in the two ids, so this and the next function share one walk.
int32_t tovaUCSConvToUCSCustom(const char* data, int32_t length, int32_t source, char* buffer, int32_t target,
                               int32_t* out_consumed)
{
    return CustomConvert(data, length, source, buffer, target, out_consumed);
}

int32_t tovaUCSConvFromUCSCustom(const char* data, int32_t length, int32_t source, char* buffer, int32_t target,
                                 int32_t* out_consumed)
{
    return CustomConvert(data, length, source, buffer, target, out_consumed);
}

int32_t tovaI18NConvertCustom(char* buffer, const char* data, int32_t length, int32_t target, int32_t source,
                              int32_t* out_consumed)
{
    if (data == nullptr || length < 0) length = 0;
    // The quick size: bytes per character times characters. Where no route
    // leads to the target the text is copied, in the source's characters, so
    // the larger of the two sets' widths bounds it; a set without a bound
    // (ISO-2022-JP) leaves only a counting run.
    const int32_t target_max = CharSetInfo_IDToInfo(target)->fMaxBytes;
    const int32_t source_max = CharSetInfo_IDToInfo(source)->fMaxBytes;
    if (buffer == nullptr && target_max > 0 && source_max > 0) {
        if (out_consumed != nullptr) *out_consumed = length;
        // A bound, not the exact size. Ten characters from EUC-JP (at most 3 bytes) to UTF-8 (at
        // most 6) give 60, and the whole input is reported as consumed.
        return (target_max > source_max ? target_max : source_max) * CharSet_CharCount(data, length, source);
    }
    int32_t consumed = length;
    if (target == source) {
        const int32_t n = CharSet_CopyValidSS(buffer, data, &consumed, target);
        if (out_consumed != nullptr) *out_consumed = consumed;
        return n;
    }
    const int32_t from = CharSetInfo_GetLangSet(source), to = CharSetInfo_GetLangSet(target);
    if (from == to || from < 0 || to < 0) return LangSetConvert(buffer, data, length, target, source, out_consumed);
    // An ISO-2022 text is taken whole: a run cut at an invalid byte would
    // lose the shift in force, and its converter drops invalid bytes itself.
    if (TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(source)))
        return ConvertRun(buffer, data, length, target, source, out_consumed);
    // Across language sets: each run of valid characters on its own, the
    // invalid sequences between them dropped.
    TCharSetText text;
    TCharSetText_Initialize(&text, data, length, source);
    TCharSetCursor c;
    TCharSetCursor_Initialize(&text, &c);
    int32_t total = 0;
    for (;;) {
        const int32_t start = c.fPosition;
        const int32_t r = TCharSetCursor_Skip(&c, 0x7FFFFFFF, nullptr, tova_true, tova_true);
        if (c.fPosition > start) {
            int32_t run_consumed = 0;
            // The null is passed on as it is; adding total to it would make a pointer that no
            // longer means counting only.
            const int32_t n = ConvertRun(buffer == nullptr ? nullptr : buffer + total, data + start,
                                         c.fPosition - start, target, source, &run_consumed);
            // An error ends the whole conversion, and out_consumed is left unset by this function.
            if (n < 0) return n;
            total += n;
            // A run the converter took only in part (an ISO-2022-JP text that
            // ends inside a shifted run) is taken again from there.
            if (run_consumed < c.fPosition - start) {
                // If a run starts at 10 and only 4 of its 6 bytes are taken, 14 is reported, so
                // the caller can resume there with the output so far intact.
                if (out_consumed != nullptr) *out_consumed = start + run_consumed;
                return total;
            }
        }
        // Anything but an invalid sequence means the cursor can go no further, so the loop ends.
        if (r != TOVA_CHARSET_E_INVALID) break;
        c.fPending = -1;
        // Steps over the invalid sequence without output; otherwise the next round would stop at
        // the same place again.
        TCharSetCursor_Next(&c, tova_false);
    }
    if (out_consumed != nullptr) *out_consumed = c.fPosition;
    return total;
}

int32_t CharSet_TranscodeSS(char* buffer, const char* data, int32_t* io_length, int32_t target, int32_t source)
{
    // An unknown target becomes the source before the next test, which then sees equal ids and
    // copies the text unchanged in its set.
    if (CharSetInfo_GetLangSet(target) == -1) target = source;
    if (CharSetInfo_GetLangSet(source) == -1 || target == source)
        return CharSet_CopyValidSS(buffer, data, io_length, target);
    int32_t consumed = 0;
    const int32_t n = tovaI18NConvertCustom(buffer, data, *io_length, target, source, &consumed);
    // After an error io_length still holds the caller's input length.
    if (n >= 0) *io_length = consumed;
    return n;
}

}  // namespace tova2
