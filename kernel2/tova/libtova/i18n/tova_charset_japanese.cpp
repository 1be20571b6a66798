// The Japanese sets: decoders, conversions, converter, guessers, narrowing,
// case, line-breaking classes, counters and character classes.
//
// The byte rules, the ISO-2022 parser and the row/cell arithmetic are the
// first line's: Shift_JIS, EUC-JP and ISO-2022-JP have the same ids in both
// lines, so their records pass unchanged.
#include "tova/libtova/i18n/tova_charset_japanese.h"

#include <initializer_list>

#include "kernel/tova/libtova/clib/tova_clib_ctype.h"

namespace tova2 {

namespace {

// Both ends belong to the range.
inline bool In(uint32_t b, uint32_t lo, uint32_t hi) { return b >= lo && b <= hi; }

inline bool IsAsciiKind(int32_t kind) { return kind == TOVA_CHARKIND_CONTROL || kind == TOVA_CHARKIND_ASCII; }

// Writes the escape that switches to the given set. The record carries only the kind and the set
// number until ISO2022_MakeSequence fills in its bytes, so that call must come before the append.
void AppendEscape(char* buffer, int32_t* total, int32_t set)
{
    TI18NChar esc = {};
    esc.fKind = TOVA_CHARKIND_DESIGNATION;
    esc.fExtra = set;
    ISO2022_MakeSequence(&esc);
    CharSet_AppendChar(buffer, total, esc);
}

// ASCII and JIS-Roman count as one mode, so no escape is written between them. Kana mode is not
// included, although its characters are single bytes too.
inline bool IsSingleByteMode(int32_t set) { return set == TOVA_ISO2022_ASCII || set == TOVA_ISO2022_JIS_ROMAN; }

// Converts to EUC-JP, or to Shift_JIS for any other target. The length handed back can be less
// than the bytes walked: if the input ends in a kana or double-byte mode, the caller must present
// that last run again with the next piece.
int32_t FromISO2022JP(char* buffer, const char* data, int32_t* io_length, int32_t target)
{
    TCharSetDecoder decoder;
    TCharSetDecoder_Initialize(&decoder, TOVA_CHARSET_ISO_2022_JP);
    int32_t total = 0, designation_at = -1, designation_total = 0;
    int32_t at = CharSet_Walk(&decoder, data, *io_length, [&](const TI18NChar& ch, int32_t offset) {
        if (ch.fKind == TOVA_CHARKIND_DESIGNATION) {
            // Designations write nothing, but the input offset and output size are noted as the
            // point to fall back to. For "abc", ESC $ B and two characters that is offset 3 and
            // total 3, so 3 bytes are reported as consumed and 3 as written.
            designation_at = offset, designation_total = total;
            return;
        }
        TI18NChar out;
        if (target == TOVA_CHARSET_EUC_JP) JIS_CharToEUC(&ch, &out);
        else JIS_CharToSJIS(&ch, &out);
        CharSet_AppendChar(buffer, &total, out);
    });
    // A run of double-byte or kana text may go on in the next piece: take it
    // again from its designation then.
    if (!IsSingleByteMode(decoder.fState.fG0) && designation_at >= 0) at = designation_at, total = designation_total;
    *io_length = at;
    return total;
}

// Tracks the mode of the output and writes an escape only when it changes. The result can be
// longer than the input: a single two-byte character becomes 3 + 2 + 3 = 8 bytes with its opening
// and closing escapes.
int32_t ToISO2022JP(char* buffer, const char* data, int32_t* io_length, int32_t source)
{
    TCharSetDecoder decoder;
    TCharSetDecoder_Initialize(&decoder, source);
    int32_t total = 0, mode = TOVA_ISO2022_ASCII;
    *io_length = CharSet_Walk(&decoder, data, *io_length, [&](const TI18NChar& ch, int32_t) {
        TI18NChar jis;
        if (source == TOVA_CHARSET_EUC_JP) EUC_CharToJIS(&ch, &jis);
        else SJIS_CharToJIS(&ch, &jis);
        // A character with no JIS form is dropped before the mode is touched, so it causes no
        // stray escape.
        if (jis.fBytes <= 0) return;
        if (IsAsciiKind(jis.fKind)) {
            // The assignment in the argument keeps mode in step with the escape just written; the
            // branches below rely on the same.
            if (!IsSingleByteMode(mode)) AppendEscape(buffer, &total, mode = TOVA_ISO2022_ASCII);
        } else if (jis.fKind == TOVA_CHARKIND_JIS_KANA) {
            if (mode != TOVA_ISO2022_JIS_KANA) AppendEscape(buffer, &total, mode = TOVA_ISO2022_JIS_KANA);
        } else if (jis.fKind == TOVA_CHARKIND_JIS_X0208) {
            // Either double-byte designation serves for these characters, so an open JIS C 6226
            // run is not switched again.
            if (mode != TOVA_ISO2022_JISX0208 && mode != TOVA_ISO2022_JISC6226)
                AppendEscape(buffer, &total, mode = TOVA_ISO2022_JISX0208);
        } else {
            // Other kinds, such as JIS X 0212, are left out of the output.
            return;
        }
        CharSet_AppendChar(buffer, &total, jis);
    });
    // Returns to ASCII at the end, so each converted piece is complete and the next one may start
    // from the initial mode.
    if (!IsSingleByteMode(mode)) AppendEscape(buffer, &total, TOVA_ISO2022_ASCII);
    return total;
}

// ---- Guessing -------------------------------------------------------------------------------

// Bytes of characters that read alike in another candidate (kana, the
// upper rows) weigh as much as the others, so one count serves both.
struct TCandidate {
    // fSeen and fInvalid are byte counts, with ASCII left out of fSeen. fClassified counts
    // characters: symbols, full-width digits, hiragana and katakana. fScore is the sum of the
    // character scores plus the points for escapes.
    int32_t fScore = 0, fSeen = 0, fInvalid = 0, fClassified = 0;
};

// The score a character adds: 3 kana and the ideographic comma and full stop,
// 2 first-level kanji, 1 symbols, digits, Latin letters and second-level kanji.
int32_t ScoreOf(int32_t id, uint32_t b0, uint32_t b1)
{
    if (id == TOVA_CHARSET_SHIFT_JIS) {
        // The highest scores are tested first because the ranges overlap: 81 41, the ideographic
        // comma, also lies in the symbol range below and would otherwise earn 1 instead of 3.
        if ((b0 == 0x82 && In(b1, 0xA0, 0xF0)) || (b0 == 0x83 && (In(b1, 0x40, 0x7E) || In(b1, 0x80, 0x96))) ||
            (b0 == 0x81 && In(b1, 0x41, 0x42)))
            return 3;
        // Lead byte 98 is shared by both kanji levels: trail bytes below 73 score 2 here, the rest
        // fall through to the 98-E9 range and score 1.
        if (In(b0, 0x88, 0x96) || (b0 == 0x98 && b1 < 0x73)) return 2;
        if ((b0 == 0x81 && (In(b1, 0x40, 0x7E) || In(b1, 0x80, 0xAC))) || (b0 == 0x82 && In(b1, 0x4F, 0x58)) ||
            (b0 == 0x82 && (In(b1, 0x60, 0x79) || In(b1, 0x81, 0x9A))) || In(b0, 0x98, 0xE9) ||
            (b0 == 0xEA && b1 < 0xA5))
            return 1;
        return 0;
    }
    // Setting the high bits turns a JIS pair into its EUC-JP form, so one set of ranges serves
    // both: 24 22 becomes A4 A2 and scores 3.
    if (id == TOVA_CHARSET_ISO_2022_JP) b0 |= 0x80, b1 |= 0x80;
    if ((b0 == 0xA4 && In(b1, 0xA1, 0xF3)) || (b0 == 0xA5 && In(b1, 0xA1, 0xF6)) || (b0 == 0xA1 && In(b1, 0xA2, 0xA3)))
        return 3;
    if (In(b0, 0xB0, 0xCE) || (b0 == 0xCF && b1 < 0xD4)) return 2;
    if ((b0 == 0xA1 && In(b1, 0xA1, 0xFE)) || (b0 == 0xA2 && In(b1, 0xA1, 0xAE)) || (b0 == 0xA3 && In(b1, 0xB0, 0xB9)) ||
        (b0 == 0xA3 && (In(b1, 0xC1, 0xDA) || In(b1, 0xE1, 0xFA))) || In(b0, 0xD0, 0xF3) || (b0 == 0xF4 && b1 < 0xA7))
        return 1;
    return 0;
}

// Reads the text as if it were in the given set and collects the evidence. Both guessers call it
// for each candidate and differ in how they weigh the result.
TCandidate Scan(const char* data, int32_t length, int32_t id)
{
    TCandidate c;
    TCharSetDecoder decoder;
    TCharSetDecoder_Initialize(&decoder, id);
    int32_t valid = 0;
    const int32_t passed = CharSet_Walk(&decoder, data, length, [&](const TI18NChar& ch, int32_t) {
        // Added before the early returns, so that ASCII and escapes count as valid; fInvalid is
        // later taken as the walked bytes less this sum.
        valid += ch.fBytes;
        // ASCII is no evidence for one candidate over another, so it adds neither score nor seen
        // bytes.
        if (IsAsciiKind(ch.fKind)) return;
        if (ch.fKind == TOVA_CHARKIND_DESIGNATION) {
            // A recognised escape is strong evidence and adds 10 points. The cast makes a negative
            // fExtra a huge number, which falls outside the range.
            if (In(uint32_t(ch.fExtra), 0, 4)) c.fScore += 10;
            c.fSeen += ch.fBytes;
            return;
        }
        if (ch.fKind == TOVA_CHARKIND_JIS_X0208) {
            c.fScore += ScoreOf(id, ch.fData[0], ch.fData[1]);
            if (TI18NChar_IsJapaneseSymbol(&ch) || TI18NChar_IsFullWidthDigit(&ch) || TI18NChar_IsHiragana(&ch) ||
                TI18NChar_IsKatakana(&ch))
                ++c.fClassified;
        }
        // Characters of other kinds, such as half-width kana, add seen bytes but no score, and so
        // lower the average that ValueOf computes.
        c.fSeen += ch.fBytes;
    });
    c.fInvalid = passed - valid;
    return c;
}

// Averages the score per seen byte, scaled by 255, then reduces it by the share of invalid bytes.
// Score 30, 20 bytes seen and 10 invalid: 30 * 255 / 20 = 382, index 90 / 30 = 3, weight 230,
// value 344.
int32_t ValueOf(const TCandidate& c)
{
    static constexpr int32_t kWeight[10] = {255, 255, 250, 230, 190, 130, 80, 15, 1, 0};
    const int32_t v = c.fSeen;
    // Text with no evidence is worth 0. The test also keeps the divisions below from dividing by
    // zero and the index at 8 or less.
    if (v == 0) return 0;
    const int32_t index = 9 * c.fInvalid / (c.fInvalid + v);
    return ((c.fScore * 255 / v) * kWeight[index]) / 255;
}

// The order settles ties: both guessers replace their best only on a strictly greater value, so
// the earlier candidate stays.
constexpr int32_t kCandidates[3] = {TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_EUC_JP, TOVA_CHARSET_ISO_2022_JP};

// ---- Narrowing ------------------------------------------------------------------------------

void PutEUCKana(TI18NChar* out)
{
    // Half-width results (a kana and its voicing mark) in EUC-JP form.
    TI18NChar sjis = *out;
    // Each kana byte gets the prefix 8E, so the output runs ahead of the input and has to be read
    // from the copy: B6 DE becomes 8E B6 8E DE, with fBytes 4.
    int32_t n = 0;
    for (int32_t i = 0; i < sjis.fBytes; ++i) {
        if (sjis.fData[i] >= 0x80) out->fData[n++] = 0x8E;
        out->fData[n++] = sjis.fData[i];
    }
    out->fBytes = n;
    out->fCharSet = TOVA_CHARSET_EUC_JP;
}

// ---- Line breaking --------------------------------------------------------------------------

bool AnyOf(uint32_t b, std::initializer_list<uint32_t> list)
{
    for (const uint32_t x : list)
        if (x == b) return true;
    return false;
}

}  // namespace

void SJIS_Decode(const char* data, int32_t length, TI18NChar* out)
{
    // The decoder and SJIS_CharLength share the same measuring rule, so a length taken without
    // decoding agrees with the record. The EUC-JP pair is built the same way.
    i18n::Fill(i18n::MeasureSJIS, TOVA_CHARSET_SHIFT_JIS, data, length, out);
}

void EUC_Decode(const char* data, int32_t length, TI18NChar* out)
{
    i18n::Fill(i18n::MeasureEUCJP, TOVA_CHARSET_EUC_JP, data, length, out);
}

void JIS_Decode(const char* data, int32_t length, TI18NChar* out, TISO2022State* state)
{
    ::ISO2022JP_DecodeChar(data, length, out, state);
}

// The state lives for this call only: an escape read here has no effect on the next character. Use
// JIS_Decode with a kept state to read running text.
void JIS_DecodeFresh(const char* data, int32_t length, TI18NChar* out)
{
    TISO2022State state;
    TISO2022State_Initialize(&state, TOVA_CHARSET_ISO_2022_JP);
    JIS_Decode(data, length, out, &state);
}

int32_t SJIS_CharLength(const char* data, int32_t length, int32_t* out_kind)
{
    return i18n::Length(i18n::MeasureSJIS, data, length, out_kind);
}

int32_t EUC_CharLength(const char* data, int32_t length, int32_t* out_kind)
{
    return i18n::Length(i18n::MeasureEUCJP, data, length, out_kind);
}

void SJIS_CharToEUC(const TI18NChar* in, TI18NChar* out) { ::SJISChar_ToEUCJP(in, out); }
void SJIS_CharToJIS(const TI18NChar* in, TI18NChar* out) { ::SJISChar_ToJIS(in, out); }
void EUC_CharToJIS(const TI18NChar* in, TI18NChar* out) { ::EUCJPChar_ToJIS(in, out); }
void JIS_CharToSJIS(const TI18NChar* in, TI18NChar* out) { ::JISChar_ToSJIS(in, out); }
void JIS_CharToEUC(const TI18NChar* in, TI18NChar* out) { ::JISChar_ToEUCJP(in, out); }

void EUC_CharToSJIS(const TI18NChar* in, TI18NChar* out)
{
    // JIS X 0212 has no Shift_JIS form: it is dropped, never stood in for.
    if (in->fKind != TOVA_CHARKIND_JIS_X0212) return ::EUCJPChar_ToSJIS(in, out);
    *out = {};
    // The record keeps its kind but has no bytes, so callers that test fBytes find nothing to use.
    out->fCharSet = TOVA_CHARSET_SHIFT_JIS;
    out->fKind = in->fKind;
}

void ISO2022_MakeSequence(TI18NChar* io)
{
    // A shift function with an unset fExtra is treated as number 0 before the bytes are made.
    if (io->fKind == TOVA_CHARKIND_SHIFT_FUNCTION && io->fExtra < 0) io->fExtra = 0;
    ::ISO2022_MakeEscape(io);
}

// Converts between the three sets. On return io_length holds the bytes consumed, which may be
// fewer than given when the source is ISO-2022-JP; the return value is the output size.
int32_t Japanese_Convert(char* buffer, const char* data, int32_t* io_length, int32_t target, int32_t source)
{
    // Even with nothing to convert the text is not copied blindly: with a buffer, invalid
    // characters are left out.
    if (target == source) return CharSet_CopyValidSS(buffer, data, io_length, target);
    if (source == TOVA_CHARSET_ISO_2022_JP) return FromISO2022JP(buffer, data, io_length, target);
    // The source cannot be ISO-2022-JP any more, so ToISO2022JP only has to deal with EUC-JP and
    // Shift_JIS input.
    if (target == TOVA_CHARSET_ISO_2022_JP) return ToISO2022JP(buffer, data, io_length, source);
    TCharSetDecoder decoder;
    TCharSetDecoder_Initialize(&decoder, source);
    int32_t total = 0;
    *io_length = CharSet_Walk(&decoder, data, *io_length, [&](const TI18NChar& ch, int32_t) {
        TI18NChar out;
        if (source == TOVA_CHARSET_SHIFT_JIS && target != TOVA_CHARSET_SHIFT_JIS) SJIS_CharToEUC(&ch, &out);
        else if (source == TOVA_CHARSET_EUC_JP && target == TOVA_CHARSET_SHIFT_JIS) EUC_CharToSJIS(&ch, &out);
        else out = ch;
        CharSet_AppendChar(buffer, &total, out);
    });
    return total;
}

// Picks the candidate with the highest ValueOf and returns its id, or -2 when undecided.
int32_t Japanese_Guess(const char* data, int32_t length, tova_bool force, int32_t* out_confidence)
{
    int32_t best = -1, best_value = 0;
    TCandidate winner;
    for (int32_t i = 0; i < 3; ++i) {
        const TCandidate c = Scan(data, length, kCandidates[i]);
        const int32_t value = ValueOf(c);
        if (value > best_value) best = i, best_value = value, winner = c;
    }
    // force lifts the threshold of 10 but not the need for evidence: plain ASCII text has value 0
    // for each candidate, best stays -1 and the answer is -2.
    if (best < 0 || (best_value < 10 && !force)) {
        if (out_confidence != nullptr) *out_confidence = 0;
        return -2;
    }
    const int32_t v = winner.fSeen;
    // The percentage of valid bytes among those that are not ASCII: 18 seen and 2 invalid give 90.
    // A winner has a value above 0, hence fSeen above 0, so the divisor cannot be zero.
    if (out_confidence != nullptr) *out_confidence = v * 100 / (v + winner.fInvalid);
    return kCandidates[best];
}

// Stricter than Japanese_Guess: without force it answers only if exactly one candidate fits
// without any invalid byte.
int32_t CharSet_GuessJapanese(const char* data, int32_t length, tova_bool force, int32_t* out_confidence)
{
    TCandidate found[3];
    int32_t clean = -1, clean_count = 0, best = 0;
    for (int32_t i = 0; i < 3; ++i) {
        found[i] = Scan(data, length, kCandidates[i]);
        // Three classified characters are the least that counts as proof; a shorter text may read
        // without error in several sets.
        if (found[i].fInvalid == 0 && found[i].fClassified > 2) clean = i, ++clean_count;
        if (found[i].fClassified - found[i].fInvalid > found[best].fClassified - found[best].fInvalid) best = i;
    }
    int32_t chosen = -1;
    // Two clean candidates are as undecided as none. Then only force gives an answer, the one with
    // the most classified characters after taking off its invalid bytes.
    if (clean_count == 1) chosen = clean;
    else if (force) chosen = best;
    if (chosen < 0) {
        if (out_confidence != nullptr) *out_confidence = 0;
        return -2;
    }
    const TCandidate& c = found[chosen];
    const int32_t valid = c.fSeen;
    // Forced on plain ASCII text both counts are 0, so the confidence is set to 0 instead of
    // dividing; the answer is then Shift_JIS, the first candidate.
    int32_t confidence = valid + c.fInvalid == 0 ? 0 : valid * 100 / (valid + c.fInvalid);
    // Takes a point off for thin evidence, so a forced guess on one or two characters reaches 99
    // at most.
    if (c.fClassified < 3 && confidence > 0) --confidence;
    if (out_confidence != nullptr) *out_confidence = confidence;
    return kCandidates[chosen];
}

void SJIS_ToHalfWidthChar(const TI18NChar* in, TI18NChar* out)
{
    // A user-defined character has no narrow form and stays as it is.
    if (in->fKind == TOVA_CHARKIND_SJIS_USER) {
        *out = *in;
        return;
    }
    ::SJISChar_ToNarrow(in, out);
}

// Narrows Shift_JIS and EUC-JP text; other sets are only copied. EUC-JP output can grow, because a
// voiced katakana of 2 bytes becomes two marked half-width bytes, 4 in all.
int32_t CharSet_ToHalfWidth(char* buffer, const char* data, int32_t* io_length, int32_t id)
{
    if (id != TOVA_CHARSET_SHIFT_JIS && id != TOVA_CHARSET_EUC_JP)
        return CharSet_CopyValidSS(buffer, data, io_length, id);
    TCharSetDecoder decoder;
    TCharSetDecoder_Initialize(&decoder, id);
    int32_t total = 0;
    *io_length = CharSet_Walk(&decoder, data, *io_length, [&](const TI18NChar& ch, int32_t) {
        TI18NChar sjis, narrow;
        // The narrowing table works on Shift_JIS, so EUC-JP double-byte characters take a detour
        // through it. Other EUC-JP characters pass unchanged.
        if (id == TOVA_CHARSET_EUC_JP && ch.fKind == TOVA_CHARKIND_JIS_X0208) {
            EUC_CharToSJIS(&ch, &sjis);
            SJIS_ToHalfWidthChar(&sjis, &narrow);
            // Still double-byte means nothing was narrowed. The original is restored, as narrow
            // holds Shift_JIS bytes that would not fit EUC-JP output.
            if (narrow.fKind == TOVA_CHARKIND_JIS_X0208) narrow = ch;
            else if (narrow.fKind == TOVA_CHARKIND_JIS_KANA) PutEUCKana(&narrow);
        } else if (id == TOVA_CHARSET_SHIFT_JIS) {
            SJIS_ToHalfWidthChar(&ch, &narrow);
        } else {
            narrow = ch;
        }
        CharSet_AppendChar(buffer, &total, narrow);
    });
    return total;
}

// Changes the case of full-width Latin, Greek and Cyrillic letters by moving the Shift_JIS trail
// byte. EUC-JP characters go through Shift_JIS and back; ISO-2022-JP ones stay as they are.
void TI18NChar_JapaneseCase(TI18NChar* ch, tova_bool to_upper)
{
    if (ch->fKind != TOVA_CHARKIND_JIS_X0208 || ch->fBytes != 2) return;
    if (ch->fCharSet == TOVA_CHARSET_EUC_JP) {
        TI18NChar sjis, back;
        EUC_CharToSJIS(ch, &sjis);
        TI18NChar_JapaneseCase(&sjis, to_upper);
        SJIS_CharToEUC(&sjis, &back);
        // If the way back gives no two-byte character, the original is kept.
        if (back.fBytes == 2) *ch = back;
        return;
    }
    if (ch->fCharSet != TOVA_CHARSET_SHIFT_JIS) return;
    const uint32_t lead = ch->fData[0], t = ch->fData[1];
    int32_t delta = 0;
    // Latin 82 81 becomes 82 60, and Greek moves by 20. Cyrillic needs two distances because
    // Shift_JIS has no trail byte 7F: 84 7E goes to 84 4E, and 84 80 goes to 84 4F.
    if (to_upper) {
        if (lead == 0x82 && In(t, 0x81, 0x9A)) delta = -0x21;
        else if (lead == 0x83 && In(t, 0xBF, 0xD6)) delta = -0x20;
        else if (lead == 0x84 && In(t, 0x70, 0x7E)) delta = -0x30;
        else if (lead == 0x84 && In(t, 0x80, 0x91)) delta = -0x31;
    } else {
        if (lead == 0x82 && In(t, 0x60, 0x79)) delta = 0x21;
        else if (lead == 0x83 && In(t, 0x9F, 0xB6)) delta = 0x20;
        else if (lead == 0x84 && In(t, 0x40, 0x4E)) delta = 0x30;
        else if (lead == 0x84 && In(t, 0x4F, 0x60)) delta = 0x31;
    }
    // Characters outside the ranges have a delta of 0 and are written back unchanged.
    ch->fData[1] = uint8_t(int32_t(t) + delta);
}

int32_t SJIS_LineBreakClass(uint8_t lead, uint8_t byte)
{
    // A lead of 0 stands for a single-byte character: ASCII punctuation and half-width kana are
    // sorted here.
    if (lead == 0) {
        if (AnyOf(byte, {'!', ')', ',', '.', ':', ';', '?', ']', '}', 0xA1}) || In(byte, 0xA3, 0xA5) ||
            In(byte, 0xA7, 0xB0))
            return TOVA_LINEBREAK_NOT_AT_START;
        if (AnyOf(byte, {'(', '[', '{', 0xA2})) return TOVA_LINEBREAK_NOT_AT_END;
        return TOVA_LINEBREAK_FREE;
    }
    // These trail bytes are the small hiragana, which may not begin a line; the next test does the
    // same for katakana.
    if (lead == 0x82)
        return AnyOf(byte, {0x9F, 0xA1, 0xA3, 0xA5, 0xA7, 0xC1, 0xE1, 0xE3, 0xE5, 0xEC}) ? TOVA_LINEBREAK_NOT_AT_START
                                                                                         : TOVA_LINEBREAK_FREE;
    if (lead == 0x83)
        return AnyOf(byte, {0x40, 0x42, 0x44, 0x46, 0x48, 0x62, 0x83, 0x85, 0x87, 0x8E, 0x95, 0x96})
                   ? TOVA_LINEBREAK_NOT_AT_START
                   : TOVA_LINEBREAK_FREE;
    if (lead != 0x81) return TOVA_LINEBREAK_FREE;
    if (In(byte, 0x41, 0x4B) || In(byte, 0x52, 0x55) || AnyOf(byte, {0x58, 0x5B, 0x5C, 0xF1}) || In(byte, 0x8B, 0x8E))
        return TOVA_LINEBREAK_NOT_AT_START;
    // Brackets and quotes alternate in this range, opening ones on odd bytes: 81 69 is a
    // full-width opening parenthesis and must not end a line, 81 6A closes it and must not start
    // one.
    if (In(byte, 0x65, 0x7A)) return (byte & 1) ? TOVA_LINEBREAK_NOT_AT_END : TOVA_LINEBREAK_NOT_AT_START;
    // Currency signs written before an amount stay with what follows; the cent and percent signs
    // below stay with what precedes.
    if (AnyOf(byte, {0x8F, 0x90, 0x92})) return TOVA_LINEBREAK_NOT_AT_END;
    if (AnyOf(byte, {0x91, 0x93})) return TOVA_LINEBREAK_NOT_AT_START;
    return TOVA_LINEBREAK_FREE;
}

namespace {

// Numbers list items a to z, then aa, ab and so on, and returns the length; no terminating zero is
// written. Anything below 1 gives 0.
int32_t Counter(char* buffer, int32_t n, char first)
{
    if (n < 1) return 0;
    char digits[8];
    int32_t count = 0;
    while (n > 0) {
        // There is no zero digit, so n is lowered before each division. For 28: 27 % 26 = 1 gives
        // 'b', n becomes 1, then 0 gives 'a', and reversed this is "ab".
        --n;
        digits[count++] = char(first + n % 26);
        n /= 26;
    }
    // The digits come out last first and are turned round here. The largest int32_t needs 7 of
    // them, so the array of 8 suffices.
    if (buffer != nullptr)
        for (int32_t i = 0; i < count; ++i) buffer[i] = digits[count - 1 - i];
    return count;
}

// The two bytes of a kind-21 character in EUC-JP form (Shift_JIS through
// the row/cell arithmetic, ISO-2022-JP with the high bits), 0 when it is none.
uint32_t EUCCode(const TI18NChar* ch)
{
    // Zero is a usable "none", since its lead byte 0 matches none of the rows tested by the
    // callers.
    if (ch->fKind != TOVA_CHARKIND_JIS_X0208 || ch->fBytes < 2) return 0;
    if (ch->fCharSet == TOVA_CHARSET_EUC_JP) return uint32_t(ch->fData[0]) << 8 | ch->fData[1];
    if (ch->fCharSet == TOVA_CHARSET_ISO_2022_JP) return (uint32_t(ch->fData[0]) << 8 | ch->fData[1]) | 0x8080;
    if (ch->fCharSet != TOVA_CHARSET_SHIFT_JIS) return 0;
    TI18NChar euc;
    SJIS_CharToEUC(ch, &euc);
    return euc.fBytes == 2 ? (uint32_t(euc.fData[0]) << 8 | euc.fData[1]) : 0;
}

// Testing the EUC-JP form lets one range cover a character class in all three sets.
bool InCell(const TI18NChar* ch, uint32_t lead, uint32_t lo, uint32_t hi)
{
    const uint32_t code = EUCCode(ch);
    return (code >> 8) == lead && In(code & 0xFF, lo, hi);
}

}  // namespace

int32_t Counter_LowerAlpha(char* buffer, int32_t n) { return Counter(buffer, n, 'a'); }
int32_t Counter_UpperAlpha(char* buffer, int32_t n) { return Counter(buffer, n, 'A'); }

// The classes by their JIS rows (row 1 and 2 symbols, row 3 digits, row 4
// hiragana, row 5 katakana): the Shift_JIS, EUC-JP and ISO-2022-JP ranges of
// each class are the same cells, but for hiragana.
tova_bool TI18NChar_IsJapaneseSymbol(const TI18NChar* ch)
{
    return (InCell(ch, 0xA1, 0xA1, 0xFE) || InCell(ch, 0xA2, 0xA1, 0xAE)) ? tova_true : tova_false;
}
tova_bool TI18NChar_IsFullWidthDigit(const TI18NChar* ch) { return InCell(ch, 0xA3, 0xB0, 0xB9) ? tova_true : tova_false; }
tova_bool TI18NChar_IsHiragana(const TI18NChar* ch)
{
    // The Shift_JIS range ends one cell before the others (82 F1 is no hiragana here).
    if (ch->fCharSet == TOVA_CHARSET_SHIFT_JIS)
        return (ch->fKind == TOVA_CHARKIND_JIS_X0208 && ch->fData[0] == 0x82 && In(ch->fData[1], 0x9F, 0xF0))
                   ? tova_true
                   : tova_false;
    return InCell(ch, 0xA4, 0xA1, 0xF3) ? tova_true : tova_false;
}
tova_bool TI18NChar_IsKatakana(const TI18NChar* ch) { return InCell(ch, 0xA5, 0xA1, 0xF6) ? tova_true : tova_false; }

tova_bool TI18NChar_IsRare(const TI18NChar* ch)
{
    // Anything that is not JIS X 0208 counts as rare, ASCII included, so callers should ask only
    // about double-byte characters.
    if (ch->fKind != TOVA_CHARKIND_JIS_X0208) return tova_true;
    const uint32_t code = EUCCode(ch);
    // The row is the EUC-JP lead byte less A0, so B0 is row 16. A character without a code gets
    // row 0, which the test below reports as rare.
    const int32_t row = code != 0 ? int32_t(code >> 8) - 0xA0 : 0;
    return (row >= 9 && row <= 15) || row > 84 || row < 1 ? tova_true : tova_false;
}

tova_bool TI18NChar_IsFirstLevelKanji(const TI18NChar* ch)
{
    const uint32_t code = EUCCode(ch);
    const int32_t row = code != 0 ? int32_t(code >> 8) - 0xA0 : 0;
    // Rows 16 to 47 are lead bytes B0 to CF. The cell is not looked at, so unassigned cells at the
    // end of row 47 pass too.
    return row >= 16 && row <= 47 ? tova_true : tova_false;
}

}  // namespace tova2
