// The operator's Japanese character-set guess: each candidate encoding reads
// the whole text and scores what it finds; kana weigh most, since real
// Japanese text is full of them and misread bytes rarely land there.
#include "package/brek2/package/tova_custom_i18nguess_brek.h"

#include "tova/libtova/i18n/tova_charset_japanese.h"
#include "tova/libtova/i18n/tova_charset_unicode.h"

namespace tova2 {

namespace {

// Reads a text under three Japanese encodings in turn and picks the one that explains it best; the
// Unicode language set goes to another guesser. The scoring loop takes one character at a time,
// from the kernel's decoder or from the EUC-JP reader here, and sums points and good, rare and
// invalid bytes, which the guess then compares. The point weights hang on one file-wide switch, so
// it has to be set before a guess runs. Two small functions at the end convert pictogram codes
// between Unicode and Shift_JIS.
inline bool In(uint32_t v, uint32_t lo, uint32_t hi) { return v >= lo && v <= hi; }

// The order settles ties: the guess starts from the first entry and moves on only for a strictly
// better score, so a full tie stays with Shift_JIS.
constexpr int32_t kCandidates[3] = {TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_EUC_JP, TOVA_CHARSET_ISO_2022_JP};

// Copies without a bounds check; the caller must have made sure that `length` bytes are there.
void Report(TI18NChar* out, int32_t kind, int32_t length, const uint8_t* bytes)
{
    out->fKind = kind;
    out->fBytes = length;
    for (int32_t i = 0; i < length; ++i)
        out->fData[i] = bytes[i];
}

// The handsets' Shift_JIS hiragana test starts one cell after the row's
// first character; the other encodings take the whole row.
bool IsHiragana(const TI18NChar& ch)
{
    if (ch.fCharSet == TOVA_CHARSET_SHIFT_JIS)
        return ch.fKind == TOVA_CHARKIND_JIS_X0208 && ch.fData[0] == 0x82 && In(ch.fData[1], 0xA0, 0xF0);
    return TI18NChar_IsHiragana(&ch) != 0;
}

bool gCommaStopWeighs = false;  // the running build's guess weighs the comma and full stop

// A full-width Latin letter (JIS row 3, upper and lower case).
bool IsFullWidthLatin(const TI18NChar& ch)
{
    if (ch.fKind != TOVA_CHARKIND_JIS_X0208 || ch.fBytes != 2) return false;
    const uint32_t lead = ch.fData[0], trail = ch.fData[1];
    if (ch.fCharSet == TOVA_CHARSET_SHIFT_JIS) return lead == 0x82 && (In(trail, 0x60, 0x79) || In(trail, 0x81, 0x9A));
    // ISO-2022-JP carries the same row and cell in seven bits, so the top bit is added before
    // comparing: 23 41 becomes A3 C1, the full-width A. EUC-JP bytes are compared as they stand.
    const uint32_t high = ch.fCharSet == TOVA_CHARSET_ISO_2022_JP ? 0x80 : 0;
    return (lead | high) == 0xA3 && (In(trail | high, 0xC1, 0xDA) || In(trail | high, 0xE1, 0xFA));
}

// The older handsets' weights: the comma and full stop weigh most, and
// Latin letters count where first-level kanji do not.
int32_t OlderPointsOf(const TI18NChar& ch)
{
    if (IsHiragana(ch)) return 2;
    // Has to come before the symbol test, which could otherwise claim the character for a single
    // point.
    if (TJapaneseGuess_IsCommaOrStop(&ch)) return 3;
    if (TI18NChar_IsKatakana(&ch)) return 2;
    if (TI18NChar_IsJapaneseSymbol(&ch) || TI18NChar_IsFullWidthDigit(&ch) || IsFullWidthLatin(ch)) return 1;
    return 0;
}

int32_t PointsOf(const TI18NChar& ch)
{
    if (gCommaStopWeighs) return OlderPointsOf(ch);
    if (IsHiragana(ch) || TI18NChar_IsKatakana(&ch)) return 2;
    if (TI18NChar_IsJapaneseSymbol(&ch) || TI18NChar_IsFullWidthDigit(&ch) || TI18NChar_IsFirstLevelKanji(&ch)) return 1;
    return 0;
}

// The same decoder is passed for every character of a text, because in ISO-2022-JP the meaning of
// a byte depends on the escape sequence before it. EUC-JP needs no such memory.
void Read(TCharSetDecoder* decoder, int32_t id, const char* text, int32_t length, TI18NChar* out)
{
    if (id == TOVA_CHARSET_EUC_JP) return TBrek2CharSet_ReadEUCJP(text, length, out);
    TCharSetDecoder_Decode(decoder, text, length, out);
}

// Invalid bytes rule a candidate out, but so does having no evidence: ASCII and control characters
// are not counted, so a plain ASCII text is clean in none of the three.
bool Clean(const TBrek2CharSetScore& s) { return s.fGood + s.fRare > 0 && s.fInvalid == 0; }

// Fewest invalid bytes decide first, then points, then well-read bytes. Equal scores give false,
// which keeps the earlier candidate.
bool Better(const TBrek2CharSetScore& b, const TBrek2CharSetScore& a)
{
    if (b.fInvalid != a.fInvalid) return b.fInvalid < a.fInvalid;
    if (b.fPoints != a.fPoints) return b.fPoints > a.fPoints;
    return b.fGood > a.fGood;
}

}  // namespace

void TJapaneseGuess_WeighCommaStop(tova_bool on) { gCommaStopWeighs = on != 0; }

tova_bool TJapaneseGuess_IsCommaOrStop(const TI18NChar* ch)
{
    if (ch->fKind != TOVA_CHARKIND_JIS_X0208 || ch->fBytes != 2) return tova_false;
    const uint32_t lead = ch->fData[0], trail = ch->fData[1];
    if (ch->fCharSet == TOVA_CHARSET_SHIFT_JIS) return lead == 0x81 && In(trail, 0x41, 0x42) ? tova_true : tova_false;
    // Brings 21 22 and A1 A2, the comma in ISO-2022-JP and in EUC-JP, to one form.
    const uint32_t high = ch->fCharSet == TOVA_CHARSET_ISO_2022_JP ? 0x80 : 0;
    return (lead | high) == 0xA1 && In(trail | high, 0xA2, 0xA3) ? tova_true : tova_false;
}

// `weak` is handed on as the `complete` flag: in the Japanese guess, nonzero forces a choice on
// thin evidence instead of -2.
int32_t tovaI18NGuessCustom(int32_t kind, const char* text, int32_t length, tova_bool weak, int32_t* out_confidence)
{
    return TBrek2CharSet_Guess(kind, text, length, weak, out_confidence);
}

int32_t TBrek2CharSet_Guess(int32_t langset, const char* text, int32_t length, tova_bool complete,
                            int32_t* out_confidence)
{
    if (langset == TOVA_I18N_LANGSET_JAPANESE) return TBrek2CharSet_GuessJapanese(text, length, complete, out_confidence);
    if (langset == TOVA_I18N_LANGSET_UNIVERSAL) return Unicode_Guess(text, length, complete, out_confidence);
    return -1;
}

int32_t TBrek2CharSet_GuessJapanese(const char* text, int32_t length, tova_bool complete, int32_t* out_confidence)
{
    TBrek2CharSetScore scores[3];
    int32_t clean = -1, clean_count = 0;
    for (int32_t i = 0; i < 3; ++i) {
        scores[i] = TBrek2CharSetScore{kCandidates[i], 0, 0, 0, 0};
        TBrek2CharSet_Score(text, length, &scores[i]);
        // Holds the last clean candidate, so the index means something only when the count is
        // exactly 1.
        if (Clean(scores[i])) clean = i, ++clean_count;
    }
    int32_t chosen = 0;
    if (clean_count == 1) {
        // A lone clean candidate still needs more than 2 points while text may follow: one
        // hiragana (2) leaves it undecided, two (4) settle it.
        if (scores[clean].fPoints <= 2 && !complete) return -2;
        chosen = clean;
    } else {
        // With no clean candidate, or several, further text may yet separate them; only a complete
        // text is decided by comparison.
        if (!complete) return -2;
        for (int32_t i = 1; i < 3; ++i)
            if (Better(scores[i], scores[chosen])) chosen = i;
    }
    const TBrek2CharSetScore& s = scores[chosen];
    // Summed in 64 bits so that the multiplication by 100 below cannot overflow on long texts.
    const int64_t seen = int64_t(s.fGood) + s.fRare, all = seen + s.fInvalid;
    if (all == 0) return -2;
    // The share of readable bytes in percent, less one when points are scarce: 98 readable and 2
    // invalid bytes give 98, or 97 with fewer than 3 points.
    if (out_confidence != nullptr) *out_confidence = int32_t(seen * 100 / all) - (s.fPoints < 3 ? 1 : 0);
    return s.fCharSet;
}

// Adds to the counts it finds, so the caller sets the charset and zeroes the rest first.
void TBrek2CharSet_Score(const char* text, int32_t length, TBrek2CharSetScore* score)
{
    const int32_t id = score->fCharSet;
    TCharSetDecoder decoder;
    TCharSetDecoder_Initialize(&decoder, id);
    if (id != TOVA_CHARSET_ISO_2022_JP && id != TOVA_CHARSET_EUC_JP)
        TOVA_ASSERT_MSG(!TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(id)),
                        "!TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo((in_ctx->fCharSet)))");
    if (text == nullptr || length < 0) length = 0;
    for (int32_t at = 0; at < length;) {
        TI18NChar ch;
        Read(&decoder, id, text + at, length - at, &ch);
        // A character cut off by the end of the text is not held against the encoding; stopping
        // here also keeps the loop from standing still.
        if (ch.fBytes == 0) break;
        if (ch.fBytes < 0) {
            // A negative length is the number of bytes to skip as invalid: -2 adds 2 and moves on
            // by 2.
            score->fInvalid += -ch.fBytes;
            at += -ch.fBytes;
            continue;
        }
        at += ch.fBytes;
        if (ch.fKind == TOVA_CHARKIND_CONTROL || ch.fKind == TOVA_CHARKIND_ASCII) continue;
        // The range test relies on the numeric order of the kind constants.
        if (In(uint32_t(ch.fKind), TOVA_CHARKIND_DESIGNATION, TOVA_CHARKIND_SHIFT_FUNCTION)) {
            // A designation within this range of sets is worth five hiragana, so a single one
            // lifts the score past the guess's threshold of 2 points.
            if (ch.fKind != TOVA_CHARKIND_SHIFT_FUNCTION && In(uint32_t(ch.fExtra), TOVA_ISO2022_ASCII, TOVA_ISO2022_JISX0208))
                score->fPoints += 10;
            score->fGood += ch.fBytes;
            continue;
        }
        score->fPoints += PointsOf(ch);
        // Rare characters still count as readable in the confidence; they only lose out in the
        // last tie-break, which looks at good bytes alone.
        if (TI18NChar_IsRare(&ch)) score->fRare += ch.fBytes;
        else score->fGood += ch.fBytes;
    }
}

void TBrek2CharSet_ReadEUCJP(const char* text, int32_t length, TI18NChar* out)
{
    *out = TI18NChar{};
    out->fCharSet = TOVA_CHARSET_EUC_JP;
    if (text == nullptr || length <= 0) return;
    const auto* b = reinterpret_cast<const uint8_t*>(text);
    const uint32_t lead = b[0];
    if (lead < 0x80) return Report(out, lead < 0x20 ? TOVA_CHARKIND_CONTROL : TOVA_CHARKIND_ASCII, 1, b);
    auto second = [&](uint32_t lo, uint32_t hi) { return length >= 2 && In(b[1], lo, hi); };
    // Checked before the second byte is judged, so a lone lead byte at the end reads as cut off
    // and not as invalid.
    if (In(lead, 0xA1, 0xFE) || lead == 0x8E || lead == 0x8F) {
        if (length < 2) return;  // cut off: nothing read yet
    }
    if (In(lead, 0xA1, 0xFE)) {
        if (second(0xA1, 0xFE)) return Report(out, TOVA_CHARKIND_JIS_X0208, 2, b);
    } else if (lead == 0x8E) {
        if (second(0xA1, 0xDF)) return Report(out, TOVA_CHARKIND_JIS_KANA, 2, b);
    } else if (lead == 0x8F) {
        if (second(0xA1, 0xFE)) {
            if (length < 3) return;
            if (In(b[2], 0xA1, 0xFE)) return Report(out, TOVA_CHARKIND_JIS_X0212, 3, b);
            // The lead and its valid second byte are dropped together and the third is read
            // afresh: after 8F A1 41, the 41 is read as ASCII.
            out->fBytes = -2;
            return;
        }
    } else if (In(lead, 0x80, 0x9F)) {
        return Report(out, TOVA_CHARKIND_C1, 1, b);
    }
    // Reached by a bad second byte and by the leads A0 and FF. Only the lead is skipped, so in A4
    // 41 the 41 still counts as a character of its own.
    out->fBytes = -1;
}

int32_t TBrek2Pictogram_UnicodeToSJIS(int32_t code, uint8_t* out, int32_t target)
{
    if (target != TOVA_CHARSET_SHIFT_JIS || out == nullptr) return -1;
    const int32_t sjis = ::Pictogram_UnicodeToSJIS(code);
    // High byte first: a code of 0xF89F goes out as F8, 9F, so `out` needs room for two bytes.
    if (sjis < 0) return -1;
    out[0] = uint8_t(sjis >> 8);
    out[1] = uint8_t(sjis);
    return 2;
}

int32_t TBrek2Pictogram_SJISToUnicode(const uint8_t* bytes, int32_t length, int32_t source)
{
    if (source != TOVA_CHARSET_SHIFT_JIS || bytes == nullptr || length < 2) return -1;
    return ::Pictogram_SJISToUnicode(int32_t(bytes[0]) << 8 | bytes[1]);
}

}  // namespace tova2
