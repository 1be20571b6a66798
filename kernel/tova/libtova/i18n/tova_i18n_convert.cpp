// Conversion between character sets: the front door and the language-set table.
#include "tova/libtova/i18n/tova_i18n_convert.h"

#include <cstring>

#include "tova/libtova/coll/tova_coll_buffer.h"
#include "tova/libtova/i18n/tova_i18n_guess.h"
#include "tova/libtova/i18n/tova_i18n_japanese.h"
#include "tova/libtova/i18n/tova_i18n_unicode.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

// True when converting from the one set to the other copies the bytes: the
// write then has every given byte, however the characters are counted.
bool CopiesBytes(int32_t s_set, int32_t t_set);

int32_t CopyAll(char* buffer, TTextSlice* span)
{
    if (buffer != nullptr && span->len > 0) std::memcpy(buffer, span->s, size_t(span->len));
    return span->len;
}

constexpr TLangSetProcs kLangSets[16] = {
    {Western_ConvertSS, CharSet_GuessWestern},
    {Japanese_ConvertSS, CharSet_GuessJapanese},
    {nullptr, nullptr},  // Korean: a byte copy within the language set, no guesser
    {Chinese_CopySS, CharSet_GuessSimplifiedChinese},
    {Big5_CopySS, CharSet_GuessTraditionalChinese},
    {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr},
    {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr},
    {Unicode_ConvertSS, CharSet_GuessUnicode},
};

bool CopiesBytes(int32_t s_set, int32_t t_set)
{
    if (s_set == TOVA_I18N_LANGSET_ANON || s_set != t_set) return false;
    const TLangSetProcs* procs = LangSet_Procs(s_set);
    return procs == nullptr || procs->fConvert == nullptr || procs->fConvert == Chinese_CopySS ||
           procs->fConvert == Big5_CopySS;
}

}  // namespace

const TLangSetProcs* LangSet_Procs(int32_t langset)
{
    return (langset >= 0 && langset < 16) ? &kLangSets[langset] : nullptr;
}

int32_t Western_ConvertSS(char* buffer, TTextSlice* span, int32_t target_id, int32_t)
{
    return CharSet_CopyValid(buffer, span, target_id);
}

int32_t Chinese_CopySS(char* buffer, TTextSlice* span, int32_t, int32_t) { return CopyAll(buffer, span); }
int32_t Big5_CopySS(char* buffer, TTextSlice* span, int32_t, int32_t) { return CopyAll(buffer, span); }

int32_t CharSet_ConvertSS(char* buffer, TTextSlice* span, int32_t target_id, int32_t source_id)
{
    if (span == nullptr) return 0;
    if (span->s == nullptr || span->len < 0) span->len = 0;
    if (CharSetInfo_GetLangSet(target_id) == TOVA_I18N_LANGSET_ANON) target_id = source_id;
    if (CharSetInfo_GetLangSet(source_id) == TOVA_I18N_LANGSET_ANON) source_id = target_id;
    if (target_id == source_id) return CharSet_CopyValid(buffer, span, source_id);
    int32_t consumed = 0;
    const int32_t r = tovaI18NConvertCustom(buffer, span->s, span->len, target_id, source_id, &consumed);
    span->len = consumed;
    return r;
}

tova_bool CharSet_HasRoute(int32_t target_id, int32_t source_id)
{
    if (CharSetInfo_GetLangSet(target_id) == TOVA_I18N_LANGSET_ANON) target_id = source_id;
    if (CharSetInfo_GetLangSet(source_id) == TOVA_I18N_LANGSET_ANON) source_id = target_id;
    if (target_id == source_id) return tova_true;
    const int32_t s_set = CharSetInfo_GetLangSet(source_id), t_set = CharSetInfo_GetLangSet(target_id);
    if (s_set >= 0 && s_set == t_set) return tova_true;
    int32_t s = source_id, t = target_id;
    tovaUCSSupportedEncodingCustom(&s, &t);
    if (s < 0 || t < 0) return tova_false;
    if (s_set != TOVA_I18N_LANGSET_UNIVERSAL && t_set != TOVA_I18N_LANGSET_UNIVERSAL) {
        int32_t p = tovaUCSGetPreferredEncodingCustom(), q = p;
        tovaUCSSupportedEncodingCustom(&p, &q);
        if (p < 0 || q < 0) return tova_false;
    }
    return tova_true;
}

// ---- The port's hooks --------------------------------------------------------------------

namespace {

// The text disappears: there is no way from the one set to the other.
int32_t NoRoute(TCharSetScan* scan, int32_t* out_consumed, int32_t source_id, int32_t target_id)
{
    tovaDebugPrintfPeer("[I18N] no conversion from character set %d to %d\n", int(source_id), int(target_id));
    *out_consumed = scan->fLength;
    return 0;
}

}  // namespace

int32_t tovaI18NConvertCustom(char* buffer, const char* text, int32_t length, int32_t target_id, int32_t source_id,
                              int32_t* out_consumed)
{
    int32_t scratch = 0;
    if (out_consumed == nullptr) out_consumed = &scratch;
    *out_consumed = 0;
    TCharSetScan scan;
    TCharSetScan_Initialize(&scan, text, length, source_id);
    const TCharSetInfo* s_info = scan.fCharSetInfo;
    const TCharSetInfo* t_info = CharSetInfo_IDToInfo(target_id);
    if (buffer == nullptr && !TCharSetInfo_DoesUseISO2022(s_info) && t_info->fMaxBytes > 0) {
        const int32_t estimate = TCharSetScan_MaxConvertedSize(&scan, out_consumed, target_id);
        if (estimate < 0) {
            *out_consumed = 0;
            return estimate;
        }
        // A copying route writes four-byte characters and a cut-off last one
        // whole, which the target's longest character times the count misses.
        if (CopiesBytes(TCharSetInfo_LangSet(s_info), TCharSetInfo_LangSet(t_info)) && scan.fLength > estimate)
            return scan.fLength;
        return estimate;
    }
    if (target_id == source_id) return CharSet_CopyReplacingInvalid(&scan, out_consumed, buffer);
    const int32_t s_set = TCharSetInfo_LangSet(s_info), t_set = TCharSetInfo_LangSet(t_info);
    if (s_set != TOVA_I18N_LANGSET_ANON && s_set == t_set)
        return I18NConv_SameLangSet(&scan, out_consumed, buffer, target_id);
    if (source_id == TOVA_CHARSET_SHIFT_JIS && UCSConv_PlainRun(source_id, target_id) != nullptr) {
        // One step through Unicode from a set whose walk and decoding measure
        // alike: the step itself stops before a last character that is not
        // complete, so the text need not be walked first. (The UTF walks
        // measure some invalid sequences otherwise than their decoding does,
        // and what was walked is what counts as consumed.)
        return UCSConv_Text(scan.fText, scan.fLength, source_id, buffer, target_id, out_consumed);
    }
    const bool universal = s_set == TOVA_I18N_LANGSET_UNIVERSAL || t_set == TOVA_I18N_LANGSET_UNIVERSAL;
    // Every set of these routes is free of shift states, so the text converted
    // ahead and the rest converted after its own walk give what converting
    // the walked whole would.
    int32_t ahead_written = 0;
    const int32_t ahead = universal ? UCSConv_TextAheadOfWalk(&scan, buffer, target_id, &ahead_written) : 0;
    if (ahead > 0 && ahead == scan.fLength) {
        *out_consumed = ahead;
        return ahead_written;
    }
    TCharSetScan rest;
    TCharSetScan_Initialize(&rest, scan.fText + ahead, scan.fLength - ahead, source_id);
    TCharSetIterator it;
    TCharSetIterator_Initialize(&rest, &it);
    TCharSetIterator_Advance(&it, rest.fLength, nullptr, tova_false, tova_false);
    // The route sees the cut-off last character too: an invalid sequence just
    // before it is told from a character only by the byte that follows, and
    // every route stops at a character that is not complete.
    TCharSetScan run;
    TCharSetScan_Initialize(&run, rest.fText, rest.fLength, source_id);
    int32_t taken = 0;
    char* const rest_buffer = buffer != nullptr ? buffer + ahead_written : nullptr;
    const int32_t r = universal ? I18NConv_ViaUnicode(&run, &taken, rest_buffer, target_id)
                                : I18NConv_ViaPivot(&run, &taken, rest_buffer, target_id);
    if (r < 0) {
        // The caller hears of it: nothing was delivered and nothing counts as consumed.
        *out_consumed = 0;
        return r;
    }
    // An ISO-2022-JP text that ends while shifted is delivered only up to its
    // last designation; the rest must come again with the next input, or its
    // characters would be lost.
    *out_consumed = ahead + (taken < it.fByteOffset ? taken : it.fByteOffset);
    return ahead_written + r;
}

// ---- Text in pieces --------------------------------------------------------------------------

namespace {

// No unit of a set without escapes is longer, the old six-byte forms of
// UTF-8 among them: more bytes left over are no unit waiting for its end,
// and are passed over.
constexpr int32_t kLongestUnit = int32_t(sizeof(TCharSetChar::fData));

bool IsJIS(int32_t id) { return id == TOVA_CHARSET_SHIFT_JIS || id == TOVA_CHARSET_EUC_JP; }

bool MadeRoom(TCharSetPieces* pieces, int32_t size)
{
    if (size <= pieces->fMadeSize) return true;
    void* grown = pieces->fMade ? tova_std_memory_realloc(pieces->fMade, size) : tova_std_memory_alloc(size);
    if (grown == nullptr) return false;
    pieces->fMade = static_cast<char*>(grown);
    pieces->fMadeSize = size;
    return true;
}

void DropHeld(TCharSetPieces* pieces)
{
    if (pieces->fHeld) tova_std_memory_free(pieces->fHeld);
    pieces->fHeld = nullptr;
    pieces->fHeldLength = 0;
}

// Converts text of a set without escapes into `target` as the record's made
// text, up to a unit it ends inside; the bytes consumed out.
int32_t ConvertPlain(TCharSetPieces* pieces, const char* text, int32_t length, int32_t target, int32_t source,
                     int32_t* out_consumed)
{
    *out_consumed = 0;
    if (length <= 0) return 0;
    TTextSlice span{text, length};
    const int32_t needed = CharSet_ConvertSS(nullptr, &span, target, source);
    if (needed < 0) return needed;
    // The count alone takes bytes short of a unit as consumed: only a write
    // tells what waits for the bytes that complete it, even one of nothing.
    char nothing[1];
    if (needed > 0 && !MadeRoom(pieces, needed)) return TOVA_E_NOMEM;
    span = TTextSlice{text, length};
    const int32_t written = CharSet_ConvertSS(needed > 0 ? pieces->fMade : nothing, &span, target, source);
    *out_consumed = written >= 0 ? span.len : 0;
    return written;
}

// A copy of the record's made text, for a second step to write it over.
char* CopyMade(const TCharSetPieces* pieces, int32_t length)
{
    char* copy = length > 0 ? static_cast<char*>(tova_std_memory_alloc(length)) : nullptr;
    if (copy) std::memcpy(copy, pieces->fMade, size_t(length));
    return copy;
}

// Reads ISO-2022-JP into Shift_JIS or EUC-JP, or through Shift_JIS into
// another set: a piece so made ends at a character, so the second step
// takes it all.
int32_t ReadEscapes(TCharSetPieces* pieces, const char* text, int32_t length, int32_t* out_consumed)
{
    const int32_t via = IsJIS(pieces->fTarget) ? pieces->fTarget : int32_t(TOVA_CHARSET_SHIFT_JIS);
    TISO2022Reading count = pieces->fReading;
    const int32_t needed = ISO2022JP_DecodeRun(&count, text, length, nullptr, via, nullptr);
    if (needed > 0 && !MadeRoom(pieces, needed)) return TOVA_E_NOMEM;
    const int32_t made = ISO2022JP_DecodeRun(&pieces->fReading, text, length, pieces->fMade, via, out_consumed);
    if (via == pieces->fTarget || made <= 0) return made;
    char* read = CopyMade(pieces, made);
    if (read == nullptr) return TOVA_E_NOMEM;
    int32_t taken = 0;
    const int32_t written = ConvertPlain(pieces, read, made, pieces->fTarget, via, &taken);
    tova_std_memory_free(read);
    return written;
}

// Writes ISO-2022-JP from Shift_JIS or EUC-JP, or from another set through
// Shift_JIS, the shift carried from piece to piece.
int32_t WriteEscapes(TCharSetPieces* pieces, const char* text, int32_t length, int32_t* out_consumed)
{
    const bool direct = IsJIS(pieces->fSource);
    const int32_t via = direct ? pieces->fSource : int32_t(TOVA_CHARSET_SHIFT_JIS);
    char* chars = nullptr;
    if (!direct) {
        const int32_t made = ConvertPlain(pieces, text, length, via, pieces->fSource, out_consumed);
        if (made <= 0) return made;
        chars = CopyMade(pieces, made);
        if (chars == nullptr) return TOVA_E_NOMEM;
        text = chars;
        length = made;
    }
    TCharSetScan scan;
    TCharSetScan_Initialize(&scan, text, length, via);
    int32_t mode = pieces->fMode;
    const int32_t needed = ISO2022JP_EncodeRun(&scan, &mode, nullptr, nullptr);
    int32_t written = TOVA_E_NOMEM, taken = 0;
    if (needed <= 0 || MadeRoom(pieces, needed)) {
        TCharSetScan_Initialize(&scan, text, length, via);
        written = ISO2022JP_EncodeRun(&scan, &pieces->fMode, &taken, pieces->fMade);
    }
    if (chars) tova_std_memory_free(chars);
    if (direct) *out_consumed = taken;
    return written;
}

// Converts `text` into the record's made text; the bytes consumed out, or a
// negative result when memory runs out.
int32_t ConvertInto(TCharSetPieces* pieces, const char* text, int32_t length, int32_t* out_consumed)
{
    *out_consumed = 0;
    const bool reads = CharSet_UsesEscapes(pieces->fSource), writes = CharSet_UsesEscapes(pieces->fTarget);
    if (reads && pieces->fSource == pieces->fTarget) {
        // Its own set: a piece cannot tell which shift its bytes are in, so
        // every byte goes as it came.
        if (length > 0 && !MadeRoom(pieces, length)) return TOVA_E_NOMEM;
        if (length > 0) std::memcpy(pieces->fMade, text, size_t(length));
        *out_consumed = length;
        return length;
    }
    if (reads) return ReadEscapes(pieces, text, length, out_consumed);
    if (writes) return WriteEscapes(pieces, text, length, out_consumed);
    return ConvertPlain(pieces, text, length, pieces->fTarget, pieces->fSource, out_consumed);
}

}  // namespace

void CharSetPieces_Initialize(TCharSetPieces* pieces, int32_t target_id, int32_t source_id)
{
    *pieces = TCharSetPieces{};
    pieces->fTarget = target_id;
    pieces->fSource = source_id;
    TISO2022Reading_Initialize(&pieces->fReading);
}

void CharSetPieces_Finalize(TCharSetPieces* pieces)
{
    DropHeld(pieces);
    if (pieces->fMade) tova_std_memory_free(pieces->fMade);
    pieces->fMade = nullptr;
    pieces->fMadeSize = 0;
}

int32_t CharSetPieces_Take(TCharSetPieces* pieces, const char* piece, int32_t length, const char** out_text)
{
    *out_text = pieces->fMade;
    if (piece == nullptr || length < 0) length = 0;
    const char* text = piece;
    char* joined = nullptr;
    if (pieces->fHeldLength > 0) {
        if (length > INT32_MAX - pieces->fHeldLength) return TOVA_E_NOMEM;
        const int32_t n = pieces->fHeldLength + length;
        joined = static_cast<char*>(tova_std_memory_alloc(n));
        if (joined == nullptr) return TOVA_E_NOMEM;
        std::memcpy(joined, pieces->fHeld, size_t(pieces->fHeldLength));
        if (length > 0) std::memcpy(joined + pieces->fHeldLength, piece, size_t(length));
        text = joined;
        length = n;
        DropHeld(pieces);
    }
    int32_t consumed = 0;
    const int32_t written = ConvertInto(pieces, text, length, &consumed);
    const int32_t left = written < 0 ? 0 : length - consumed;
    if (left > 0 && (CharSet_UsesEscapes(pieces->fSource) || left <= kLongestUnit)) {
        pieces->fHeld = static_cast<char*>(tova_std_memory_alloc(left));
        if (pieces->fHeld == nullptr) {
            if (joined) tova_std_memory_free(joined);
            return TOVA_E_NOMEM;
        }
        std::memcpy(pieces->fHeld, text + consumed, size_t(left));
        pieces->fHeldLength = left;
    }
    if (joined) tova_std_memory_free(joined);
    *out_text = pieces->fMade;
    return written;
}

int32_t CharSetPieces_End(TCharSetPieces* pieces, const char** out_text)
{
    static constexpr char kBackToASCII[] = "\x1B(B";
    *out_text = pieces->fMade;
    DropHeld(pieces);
    int32_t written = 0;
    if (CharSet_UsesEscapes(pieces->fSource) && pieces->fSource != pieces->fTarget &&
        TISO2022Reading_Shifted(&pieces->fReading)) {
        int32_t consumed = 0;
        written = ConvertInto(pieces, kBackToASCII, int32_t(sizeof(kBackToASCII) - 1), &consumed);
    } else if (CharSet_UsesEscapes(pieces->fTarget) && pieces->fSource != pieces->fTarget) {
        int32_t mode = pieces->fMode;
        const int32_t needed = ISO2022JP_EncodeBack(&mode, nullptr);
        written = needed > 0 && !MadeRoom(pieces, needed) ? TOVA_E_NOMEM : ISO2022JP_EncodeBack(&pieces->fMode, pieces->fMade);
    }
    TISO2022Reading_Initialize(&pieces->fReading);
    pieces->fMode = TOVA_ISO2022_ASCII;
    *out_text = pieces->fMade;
    return written;
}

int32_t tovaUCSGetPreferredEncodingCustom() { return TOVA_CHARSET_UCS_2; }

void tovaUCSSupportedEncodingCustom(int32_t* io_source_id, int32_t* io_target_id)
{
    if (io_source_id != nullptr) *io_source_id = UCSConverter_IDToConverter(*io_source_id)->fSrcPivot;
    if (io_target_id != nullptr) *io_target_id = UCSConverter_IDToConverter(*io_target_id)->fDstPivot;
}

int32_t tovaUCSConvToUCSCustom(const char* text, int32_t length, int32_t source_id, char* buffer, int32_t target_id,
                               int32_t* out_consumed)
{
    return UCSConv_Text(text, length, source_id, buffer, target_id, out_consumed);
}

int32_t tovaUCSConvFromUCSCustom(const char* text, int32_t length, int32_t source_id, char* buffer,
                                 int32_t target_id, int32_t* out_consumed)
{
    return UCSConv_Text(text, length, source_id, buffer, target_id, out_consumed);
}

// ---- Steps ----------------------------------------------------------------------------------

namespace {

// One decoded character (complete; negative bytes: an invalid sequence)
// through Unicode, or the target's replacement.
void ConvertChar(const TCharSetChar* ch, TUCSCharProc to_ucs, TUCSCharProc from_ucs, char** io_out,
                 int32_t* io_total, int32_t target_id)
{
    if (ch->fBytes < 0) {
        CharSet_PutReplacement(io_out, io_total, target_id);
        return;
    }
    TCharSetChar pivot, res;
    to_ucs(ch, &pivot);
    if (pivot.fBytes < 0) return;
    if (pivot.fBytes == 0 && pivot.fKind != TOVA_CHARKIND_UCS2_BOM &&
        CharSetInfo_GetLangSet(ch->fCharSet) == TOVA_I18N_LANGSET_UNIVERSAL) {
        // A character beyond U+FFFF, which the pivot cannot carry and no set
        // outside the Unicode group holds: it goes on as U+FFFF, the code of a
        // character without a mapping, so the target treats it as any
        // character it lacks (Shift_JIS shows its ideographic space).
        pivot = TCharSetChar{TOVA_CHARSET_UCS_2, TOVA_CHARKIND_UCS2, 0, 2, {0xFF, 0xFF}};
    }
    from_ucs(&pivot, &res);
    if (res.fBytes > 0) {
        if (*io_out != nullptr) {
            std::memcpy(*io_out, res.fData, size_t(res.fBytes));
            *io_out += res.fBytes;
        }
        *io_total += res.fBytes;
    } else if (res.fBytes < 0) {
        CharSet_PutReplacement(io_out, io_total, target_id);
    }
}

// The bytes before the last ones that a write through Unicode converts
// without walking them first (the walk only finds where the text stops).
constexpr int32_t kWalkedTail = 8;

}  // namespace

int32_t UCSConv_TextAheadOfWalk(const TCharSetScan* scan, char* buffer, int32_t target_id, int32_t* out_written)
{
    *out_written = 0;
    const int32_t source_id = TCharSetScan_ID(scan);
    const TUCSPlainRunProc plain = UCSConv_PlainRun(source_id, target_id);
    int32_t s = source_id, t = target_id;
    tovaUCSSupportedEncodingCustom(&s, &t);
    const TUCSCharProc to_ucs = UCSConverter_IDToConverter(source_id)->fToUCS;
    const TUCSCharProc from_ucs = UCSConverter_IDToConverter(target_id)->fFromUCS;
    if (buffer == nullptr || plain == nullptr || s != source_id || t != target_id || to_ucs == nullptr ||
        from_ucs == nullptr || TCharSetInfo_DoesUseISO2022(scan->fCharSetInfo))
        return 0;
    const int32_t width = scan->fCharSetInfo->fCharWidth;
    const int32_t limit = scan->fLength - kWalkedTail;
    const auto* text = reinterpret_cast<const uint8_t*>(scan->fText);
    char* out = buffer;
    // A run takes only complete characters, so it may go on to the end:
    // there the walk would stop exactly where the run does. Most texts are
    // taken whole by the first run and need no iterators.
    int32_t written = 0;
    int32_t offset = plain(text, scan->fLength, reinterpret_cast<uint8_t*>(out), &written);
    out += written;
    *out_written += written;
    if (offset >= limit)
        return offset;
    TCharSetScan whole = *scan;
    TCharSetIterator walk, decode;
    TCharSetIterator_Initialize(&whole, &walk);
    TCharSetIterator_Initialize(&whole, &decode);
    for (;;) {
        // A character the runs do not take goes as the write through the
        // records would take it, while the walk steps over it exactly as
        // far as its decoding; anything else is left to the walk.
        walk.fByteOffset = offset;
        walk.fCurBytes = -1;
        if (TCharSetIterator_Next(&walk, tova_false) != TOVA_E_OK) break;
        const int32_t step = walk.fByteOffset - offset;
        decode.fByteOffset = offset;
        TCharSetIterator_DecodeCurrent(&decode);
        if (decode.fChar.fBytes == 0 || decode.fCurBytes != step || (width > 0 && step % width != 0)) break;
        ConvertChar(&decode.fChar, to_ucs, from_ucs, &out, out_written, target_id);
        offset += step;
        if (offset >= limit) break;
        written = 0;
        offset += plain(text + offset, scan->fLength - offset, reinterpret_cast<uint8_t*>(out), &written);
        out += written;
        *out_written += written;
        if (offset >= limit) break;
    }
    return offset;
}

int32_t UCSConv_Text(const char* text, int32_t length, int32_t source_id, char* buffer, int32_t target_id,
                     int32_t* out_consumed)
{
    int32_t scratch = 0;
    if (out_consumed == nullptr) out_consumed = &scratch;
    TCharSetScan scan;
    TCharSetScan_Initialize(&scan, text, length, source_id);
    const TUCSCharProc to_ucs = UCSConverter_IDToConverter(source_id)->fToUCS;
    const TUCSCharProc from_ucs = UCSConverter_IDToConverter(target_id)->fFromUCS;
    if (to_ucs == nullptr || from_ucs == nullptr) return CharSet_CopyReplacingInvalid(&scan, out_consumed, buffer);
    TCharSetIterator it;
    TCharSetIterator_Initialize(&scan, &it);
    char* out = buffer;
    int32_t total = 0;
    const TUCSPlainRunProc plain = it.fPlain ? UCSConv_PlainRun(source_id, target_id) : nullptr;
    while (it.fByteOffset < scan.fLength) {
        if (plain != nullptr) {
            int32_t written = 0;
            it.fByteOffset += plain(reinterpret_cast<const uint8_t*>(scan.fText) + it.fByteOffset,
                                    scan.fLength - it.fByteOffset, reinterpret_cast<uint8_t*>(out), &written);
            if (out != nullptr) out += written;
            total += written;
            if (it.fByteOffset >= scan.fLength) break;
        }
        TCharSetIterator_DecodeCurrent(&it);
        if (it.fChar.fBytes == 0) break;
        ConvertChar(&it.fChar, to_ucs, from_ucs, &out, &total, target_id);
        it.fByteOffset += it.fCurBytes;
        it.fCharIndex += 1;
        it.fCurBytes = -1;
    }
    *out_consumed = it.fByteOffset;
    return total;
}

int32_t I18NConv_SameLangSet(TCharSetScan* scan, int32_t* out_consumed, char* buffer, int32_t target_id)
{
    const TCharSetInfo* t_info = CharSetInfo_IDToInfo(target_id);
    TOVA_ASSERT_MSG(TCharSetInfo_LangSet(scan->fCharSetInfo) != TOVA_I18N_LANGSET_ANON,
                    "TCharSetInfo_LangSet(self->fCharSetInfo) != TOVA_I18N_LANGSET_ANON");
    TOVA_ASSERT_MSG(TCharSetInfo_LangSet(t_info) != TOVA_I18N_LANGSET_ANON,
                    "TCharSetInfo_LangSet(CharSetInfo_IDToInfo(in_dest_charset)) != TOVA_I18N_LANGSET_ANON");
    TOVA_ASSERT_MSG(TCharSetInfo_LangSet(scan->fCharSetInfo) == TCharSetInfo_LangSet(t_info),
                    "TCharSetInfo_LangSet(self->fCharSetInfo) == "
                    "TCharSetInfo_LangSet(CharSetInfo_IDToInfo(in_dest_charset))");
    const TLangSetProcs* procs = LangSet_Procs(TCharSetInfo_LangSet(scan->fCharSetInfo));
    if (procs != nullptr && procs->fConvert != nullptr) {
        TTextSlice span = {scan->fText, scan->fLength};
        const int32_t r = procs->fConvert(buffer, &span, target_id, TCharSetScan_ID(scan));
        *out_consumed = span.len;
        return r;
    }
    TCharSetScan same;
    TCharSetScan_Initialize(&same, scan->fText, scan->fLength, target_id);
    return CharSet_CopyReplacingInvalid(&same, out_consumed, buffer);
}

int32_t I18NConv_Step(TCharSetScan* scan, int32_t* out_consumed, char* buffer, int32_t target_id)
{
    const int32_t s_set = TCharSetInfo_LangSet(scan->fCharSetInfo);
    const int32_t t_set = CharSetInfo_GetLangSet(target_id);
    const int32_t s = TCharSetScan_ID(scan);
    if (s_set != TOVA_I18N_LANGSET_ANON && s_set == t_set)
        return I18NConv_SameLangSet(scan, out_consumed, buffer, target_id);
    if (s_set == TOVA_I18N_LANGSET_UNIVERSAL)
        return tovaUCSConvFromUCSCustom(scan->fText, scan->fLength, s, buffer, target_id, out_consumed);
    if (t_set == TOVA_I18N_LANGSET_UNIVERSAL)
        return tovaUCSConvToUCSCustom(scan->fText, scan->fLength, s, buffer, target_id, out_consumed);
    return TOVA_E_GENERIC;
}

int32_t I18NConv_ViaUnicode(TCharSetScan* scan, int32_t* out_consumed, char* buffer, int32_t target_id)
{
    const int32_t source_id = TCharSetScan_ID(scan);
    int32_t s = source_id, t = target_id;
    tovaUCSSupportedEncodingCustom(&s, &t);
    if (s < 0 || t < 0) return NoRoute(scan, out_consumed, source_id, target_id);
    int32_t hops[2];
    int32_t n = 0;
    if (s != source_id) hops[n++] = s;
    if (t != target_id) hops[n++] = t;
    if (n > 0) return I18NConv_Chain(scan, out_consumed, buffer, target_id, hops, n);
    if (CharSetInfo_GetLangSet(target_id) == TOVA_I18N_LANGSET_UNIVERSAL)
        return tovaUCSConvToUCSCustom(scan->fText, scan->fLength, source_id, buffer, target_id, out_consumed);
    return tovaUCSConvFromUCSCustom(scan->fText, scan->fLength, source_id, buffer, target_id, out_consumed);
}

int32_t I18NConv_ViaPivot(TCharSetScan* scan, int32_t* out_consumed, char* buffer, int32_t target_id)
{
    const int32_t source_id = TCharSetScan_ID(scan);
    int32_t s = source_id, p = tovaUCSGetPreferredEncodingCustom();
    tovaUCSSupportedEncodingCustom(&s, &p);
    if (s < 0 || p < 0) return NoRoute(scan, out_consumed, source_id, target_id);
    int32_t hops[4];
    int32_t n = 0;
    if (s != source_id) hops[n++] = s;
    hops[n++] = p;
    int32_t p2 = p, t = target_id;
    tovaUCSSupportedEncodingCustom(&p2, &t);
    if (p2 < 0 || t < 0) return NoRoute(scan, out_consumed, source_id, target_id);
    if (p2 != hops[n - 1]) hops[n++] = p2;
    if (t != target_id) hops[n++] = t;
    return I18NConv_Chain(scan, out_consumed, buffer, target_id, hops, n);
}

int32_t I18NConv_Chain(TCharSetScan* scan, int32_t* out_consumed, char* buffer, int32_t target_id,
                       const int32_t* hops, int32_t hop_count)
{
    if (hop_count <= 0) return I18NConv_Step(scan, out_consumed, buffer, target_id);
    TGrowBlock a, b;
    if (!TGrowBlock_Initialize(&a, 1, TOVA_GROWBLOCK_FIXED)) return TOVA_E_NOMEM;
    if (!TGrowBlock_Initialize(&b, 1, TOVA_GROWBLOCK_FIXED)) {
        TGrowBlock_Finalize(&a);
        return TOVA_E_NOMEM;
    }
    TGrowBlock* spare = &a;
    TGrowBlock* other = &b;
    TCharSetScan cur = *scan;
    int32_t result = 0;
    for (int32_t i = 0; i < hop_count; ++i) {
        int32_t consumed = 0;
        const int32_t n = I18NConv_Step(&cur, &consumed, nullptr, hops[i]);
        if (n < 0) {
            result = n;
            break;
        }
        if (i == 0) *out_consumed = consumed;
        if (!TGrowBuffer_Reserve(&spare->fGrow, n)) {
            result = TOVA_E_NOMEM;
            break;
        }
        char* data = static_cast<char*>(spare->fBlock.fAddress);
        const int32_t written = I18NConv_Step(&cur, &consumed, data, hops[i]);
        if (written < 0) {
            result = written;
            break;
        }
        TCharSetScan_Initialize(&cur, data, written, hops[i]);
        TGrowBlock* t = spare;
        spare = other;
        other = t;
    }
    if (result >= 0) {
        int32_t last = 0;
        result = I18NConv_Step(&cur, &last, buffer, target_id);
    }
    TGrowBlock_Finalize(&a);
    TGrowBlock_Finalize(&b);
    return result;
}
