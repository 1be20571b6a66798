// Character-set guessing: the operator's guesser, the default guessers of the
// language sets and the Unicode guesser.
#include "tova/libtova/i18n/tova_i18n_guess.h"

#include <cstring>

namespace {

inline bool In(uint32_t v, uint32_t lo, uint32_t hi) { return v >= lo && v <= hi; }

// The class sets only the points a character earns; a kNone character earns nothing but still
// counts as common or rare in ScanStep.
enum class JISClass { kNone, kSymbol, kDigit, kLatin, kHiragana, kKatakana, kComma, kKanji1, kKanji2 };

// The class of a kind-21 character, from its two bytes in the candidate's encoding.
// Comma and full stop are symbols too; they are asked for first.
JISClass ClassOf(int32_t id, uint32_t b0, uint32_t b1)
{
    const uint32_t c = b0 << 8 | b1;
    if (id == TOVA_CHARSET_SHIFT_JIS) {
        if (In(c, 0x8141, 0x8142)) return JISClass::kComma;
        if (In(c, 0x829F, 0x82F1)) return JISClass::kHiragana;
        // 0x7F is never a trail byte in Shift_JIS, so the gap at 0x837F is cut out of the katakana
        // run, as 0x817F is out of the symbols.
        if (In(c, 0x8340, 0x8396) && c != 0x837F) return JISClass::kKatakana;
        if (In(c, 0x8140, 0x81AC) && c != 0x817F) return JISClass::kSymbol;
        if (In(c, 0x824F, 0x8258)) return JISClass::kDigit;
        if (In(c, 0x8260, 0x8279) || In(c, 0x8281, 0x829A)) return JISClass::kLatin;
        // Lead byte 0x98 is shared between the two kanji levels: 0x9872 still matches here, while
        // 0x9873 falls through to the next test, whose range takes in all of 0x98. Swapping the
        // two tests would lose the first level's part of that row.
        if (In(b0, 0x88, 0x97) || (b0 == 0x98 && In(b1, 0x40, 0x72))) return JISClass::kKanji1;
        if (In(b0, 0x98, 0xE9) || (b0 == 0xEA && In(b1, 0x40, 0xA4))) return JISClass::kKanji2;
        return JISClass::kNone;
    }
    // EUC-JP is the 7-bit code with the high bits set.
    const uint32_t offset = id == TOVA_CHARSET_EUC_JP ? 0x8080 : 0;
    // EUC-JP A4 A2 becomes j = 0x2422, j0 = 0x24 and j1 = 0x22, which is hiragana. A byte below
    // its offset wraps to a huge unsigned value and so matches no range.
    const uint32_t j = c - offset, j0 = b0 - (offset >> 8), j1 = b1 - (offset & 0xFF);
    if (In(j, 0x2122, 0x2123)) return JISClass::kComma;
    if (In(j, 0x2421, 0x2473)) return JISClass::kHiragana;
    if (In(j, 0x2521, 0x2576)) return JISClass::kKatakana;
    if (In(j, 0x2121, 0x217E) || In(j, 0x2221, 0x222E)) return JISClass::kSymbol;
    if (In(j, 0x2330, 0x2339)) return JISClass::kDigit;
    if (In(j, 0x2341, 0x235A) || In(j, 0x2361, 0x237A)) return JISClass::kLatin;
    if (In(j0, 0x30, 0x4E) || (j0 == 0x4F && In(j1, 0x21, 0x53))) return JISClass::kKanji1;
    if (In(j0, 0x50, 0x73) || (j0 == 0x74 && In(j1, 0x21, 0x26))) return JISClass::kKanji2;
    return JISClass::kNone;
}

// Kanji earn nothing here, so a text of kanji alone scores 0. ChooseOperator wants more than 2
// points before it answers without accept_weak: one comma is enough, one hiragana is not.
int32_t OperatorPoints(JISClass k)
{
    switch (k) {
    case JISClass::kHiragana: return 2;
    case JISClass::kComma: return 3;
    case JISClass::kKatakana: return 2;
    case JISClass::kSymbol:
    case JISClass::kDigit:
    case JISClass::kLatin: return 1;
    default: return 0;
    }
}

// Here kanji do count, and the first level counts double the second. CharSetGuess_Weighted divides
// the sum by the bytes seen, so these points act as a density and not as a total.
int32_t DefaultPoints(JISClass k)
{
    switch (k) {
    case JISClass::kHiragana:
    case JISClass::kComma:
    case JISClass::kKatakana: return 3;
    case JISClass::kKanji1: return 2;
    case JISClass::kSymbol:
    case JISClass::kDigit:
    case JISClass::kLatin:
    case JISClass::kKanji2: return 1;
    default: return 0;
    }
}

// Rare bytes are valid ones that speak less for the candidate, mostly because the other encoding
// could explain them: 8E followed by A1 to DF is half-width katakana in EUC-JP, and two bytes in
// A1 to DF are two half-width katakana in Shift_JIS. Rarity takes no points away; it matters in
// ChooseOperator, where fCommon breaks a tie.
bool IsRare(int32_t id, const TCharSetChar* ch)
{
    if (ch->fKind != TOVA_CHARKIND_JIS_X0208) return true;
    const uint32_t b0 = ch->fData[0], b1 = ch->fData[1];
    if (id == TOVA_CHARSET_SHIFT_JIS) return (b0 == 0x8E && In(b1, 0xA1, 0xDF)) || b0 >= 0xE0;
    if (id == TOVA_CHARSET_EUC_JP) return (In(b0, 0xA1, 0xDF) && In(b1, 0xA1, 0xDF)) || b0 >= 0xE0;
    return false;
}

// Scores the characters of the text; answers the bytes read, which stop
// before a character that the text ends inside.
int32_t ScanStep(TCharSetGuessScore* candidate, TISO2022State* state, const char* text, int32_t length,
                 bool operator_rules)
{
    const int32_t id = candidate->fCharSet;
    if (text == nullptr || length < 0) length = 0;
    int32_t at = 0;
    while (at < length) {
        TCharSetChar ch;
        // Only the ISO-2022-JP decoder gets the state, because there the meaning of a byte depends
        // on the last escape. The operator's rules also read EUC-JP through their own decoder.
        if (id == TOVA_CHARSET_ISO_2022_JP) ISO2022JP_DecodeChar(text + at, length - at, &ch, state);
        else if (id == TOVA_CHARSET_EUC_JP && operator_rules) OpGuess_DecodeEUCJP(text + at, length - at, &ch);
        else CharSet_DecodeChar(&ch, text + at, length - at, id);
        // Zero bytes means the text ends inside this character. The tail is neither valid nor
        // invalid, and the returned offset lets TCharSetGuesser_Feed keep it for the next piece.
        if (ch.fBytes == 0) break;
        // A negative length is the number of bytes to skip as invalid: -1 adds 1 to fInvalid and
        // moves on by 1.
        if (ch.fBytes < 0) {
            candidate->fInvalid += -ch.fBytes;
            at += -ch.fBytes;
            continue;
        }
        at += ch.fBytes;
        // Plain characters look the same in all three candidates, so they are left out of every
        // count. A text of nothing else ends with Seen at 0.
        if (ch.fKind == TOVA_CHARKIND_CONTROL || ch.fKind == TOVA_CHARKIND_ASCII) continue;
        if (id == TOVA_CHARSET_ISO_2022_JP && ch.fKind == TOVA_CHARKIND_DESIGNATION) {
            // An escape to one of the set codes 0 to 4 is strong evidence, worth 10 points. The
            // cast turns a negative code into a large one that fails the range; such an escape
            // falls through and is counted as rare.
            if (In(uint32_t(state->fInUse), 0, 4)) {
                candidate->fScore += 10;
                candidate->fCommon += ch.fBytes;
                continue;
            }
        }
        if (ch.fKind == TOVA_CHARKIND_JIS_X0208 && ch.fBytes >= 2) {
            const JISClass k = ClassOf(id, ch.fData[0], ch.fData[1]);
            candidate->fScore += operator_rules ? OperatorPoints(k) : DefaultPoints(k);
        }
        if (IsRare(id, &ch)) candidate->fRare += ch.fBytes;
        else candidate->fCommon += ch.fBytes;
    }
    return at;
}

// Reads a whole text from a fresh state. The returned offset is dropped, so a character cut off by
// the end of the text does not count against the candidate.
void Scan(TCharSetGuessScore* candidate, const char* text, int32_t length, bool operator_rules)
{
    TISO2022State state;
    TISO2022State_Initialize(&state, candidate->fCharSet);
    ScanStep(candidate, &state, text, length, operator_rules);
}

// The order carries meaning: TCharSetGuesser_Feed keeps the shift state for index 2, which must
// stay ISO-2022-JP, and on a full tie ChooseOperator keeps the earlier entry.
constexpr int32_t kJapaneseIds[3] = {TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_EUC_JP, TOVA_CHARSET_ISO_2022_JP};

int32_t ChooseOperator(const TCharSetGuessScore (&c)[3], tova_bool accept_weak, int32_t* out_confidence);

// Valid bytes that say something about the encoding; ASCII, control and invalid bytes are not in
// it. It can be 0, so callers check before dividing by it.
inline int32_t Seen(const TCharSetGuessScore* c) { return c->fCommon + c->fRare; }

// part × 100 / whole in 64 bits: the counts of a large text times 100 pass 32 bits.
inline int32_t Percent(int64_t part, int64_t whole) { return int32_t(part * 100 / whole); }

inline void SetConfidence(int32_t* out, int32_t value)
{
    if (out != nullptr) *out = value;
}

inline bool StartsWith(const char* text, int32_t length, const char* prefix, int32_t n)
{
    return text != nullptr && length >= n && std::memcmp(text, prefix, size_t(n)) == 0;
}

}  // namespace

void TCharSetGuessScore_Initialize(TCharSetGuessScore* candidate, int32_t id)
{
    candidate->fCharSet = id;
    candidate->fScore = 0;
    candidate->fCommon = 0;
    candidate->fRare = 0;
    candidate->fInvalid = 0;
}

// Goes to the operator's guesser, so Japanese text is judged by OpGuess_Japanese here and not by
// CharSet_GuessJapanese.
int32_t CharSet_Guess(int32_t langset, const char* text, int32_t length, tova_bool accept_weak,
                      int32_t* out_confidence)
{
    return OpGuess_Guess(langset, text, length, accept_weak, out_confidence);
}

// A language set without an operator's guesser answers -1, which is distinct from
// TOVA_CHARSET_GUESS_NONE (-2), and leaves the confidence unwritten.
int32_t OpGuess_Guess(int32_t langset, const char* text, int32_t length, tova_bool accept_weak,
                      int32_t* out_confidence)
{
    if (langset == TOVA_I18N_LANGSET_JAPANESE) return OpGuess_Japanese(text, length, accept_weak, out_confidence);
    if (langset == TOVA_I18N_LANGSET_UNIVERSAL) return CharSet_GuessUnicode(text, length, accept_weak, out_confidence);
    return -1;
}

// With the record cleared first, each early return that sets nothing more leaves fBytes at 0,
// which ScanStep reads as a character still waiting for input.
void OpGuess_DecodeEUCJP(const char* text, int32_t length, TCharSetChar* out)
{
    std::memset(out, 0, sizeof(*out));
    out->fCharSet = TOVA_CHARSET_EUC_JP;
    if (text == nullptr || length <= 0) return;
    const uint8_t b = uint8_t(text[0]);
    if (b < 0x80) {
        out->fKind = (b < 0x20) ? TOVA_CHARKIND_CONTROL : TOVA_CHARKIND_ASCII;
        out->fBytes = 1;
        out->fData[0] = b;
        return;
    }
    // These bytes pass as valid one-byte characters. ScanStep counts them as rare without points,
    // so they do not spoil an otherwise faultless EUC-JP reading. 0x8E and 0x8F are left out
    // because they introduce longer characters.
    if (In(b, 0x80, 0x8D) || In(b, 0x90, 0x9F)) {
        out->fKind = TOVA_CHARKIND_C1;
        out->fBytes = 1;
        out->fData[0] = b;
        return;
    }
    // 0x8F starts a three-byte character. With one or two bytes at hand it waits, even if the
    // second byte is already there to be judged.
    if (b == 0x8F && length < 3) return;
    CharSet_DecodeChar(out, text, length, TOVA_CHARSET_EUC_JP);
}

void OpGuess_ScanJapanese(TCharSetGuessScore* candidate, const char* text, int32_t length)
{
    Scan(candidate, text, length, true);
}

void CharSetGuess_ScanJapanese(TCharSetGuessScore* candidate, const char* text, int32_t length)
{
    Scan(candidate, text, length, false);
}

int32_t OpGuess_Japanese(const char* text, int32_t length, tova_bool accept_weak, int32_t* out_confidence)
{
    // The byte-order mark settles the answer before any scoring, so UTF-8 can come out of a guess
    // among Japanese sets.
    if (StartsWith(text, length, "\xEF\xBB\xBF", 3)) {
        SetConfidence(out_confidence, 100);
        return TOVA_CHARSET_UTF_8;
    }
    TCharSetGuessScore c[3];
    for (int32_t i = 0; i < 3; ++i) {
        TCharSetGuessScore_Initialize(&c[i], kJapaneseIds[i]);
        OpGuess_ScanJapanese(&c[i], text, length);
    }
    return ChooseOperator(c, accept_weak, out_confidence);
}

namespace {

// Picks among the three finished readings. Without accept_weak it answers only when exactly one
// reading is free of invalid bytes and scores more than 2; with it, the best of the three wins.
int32_t ChooseOperator(const TCharSetGuessScore (&c)[3], tova_bool accept_weak, int32_t* out_confidence)
{
    int32_t clean = -1, clean_count = 0;
    for (int32_t i = 0; i < 3; ++i) {
        // A reading that saw nothing but plain characters is not counted as clean, since it proves
        // nothing.
        if (Seen(&c[i]) > 0 && c[i].fInvalid == 0) {
            clean = i;
            ++clean_count;
        }
    }
    int32_t chosen = -1;
    if (clean_count == 1 && (c[clean].fScore > 2 || accept_weak)) {
        chosen = clean;
    } else if (!accept_weak) {
        // Two clean readings end here as well, however far apart their scores are.
        return TOVA_CHARSET_GUESS_NONE;
    } else {
        // Fewest invalid bytes come first, then the higher score, then more common bytes. The
        // comparisons are strict, so a complete tie stays with Shift_JIS at index 0.
        chosen = 0;
        for (int32_t i = 1; i < 3; ++i) {
            const TCharSetGuessScore& a = c[chosen];
            const TCharSetGuessScore& b = c[i];
            if (b.fInvalid < a.fInvalid || (b.fInvalid == a.fInvalid && b.fScore > a.fScore) ||
                (b.fInvalid == a.fInvalid && b.fScore == a.fScore && b.fCommon > a.fCommon))
                chosen = i;
        }
    }
    const TCharSetGuessScore& w = c[chosen];
    const int32_t all = w.fCommon + w.fRare + w.fInvalid;
    // Reached for plain ASCII with accept_weak; it also keeps Percent from dividing by zero.
    if (all == 0) return TOVA_CHARSET_GUESS_NONE;
    // The share of valid bytes, less one for a thin score: 90 seen and 10 invalid give 90, and a
    // faultless reading with a score of 2 gives 99 instead of 100.
    SetConfidence(out_confidence, Percent(Seen(&w), all) - (w.fScore < 3 ? 1 : 0));
    return w.fCharSet;
}

}  // namespace

void TCharSetGuesser_Initialize(TCharSetGuesser* guesser)
{
    std::memset(guesser, 0, sizeof(*guesser));
    for (int32_t i = 0; i < 3; ++i) TCharSetGuessScore_Initialize(&guesser->fCandidates[i], kJapaneseIds[i]);
    TISO2022State_Initialize(&guesser->fState, TOVA_CHARSET_ISO_2022_JP);
}

void TCharSetGuesser_Feed(TCharSetGuesser* guesser, const char* text, int32_t length)
{
    if (text == nullptr || length <= 0) return;
    // The head is gathered across calls, so a byte-order mark split over several short pieces is
    // still recognised in Finish.
    for (int32_t i = 0; guesser->fHeadLength < 3 && i < length; ++i)
        guesser->fHead[guesser->fHeadLength++] = uint8_t(text[i]);
    for (int32_t k = 0; k < 3; ++k) {
        TCharSetGuessScore* c = &guesser->fCandidates[k];
        TISO2022State stateless;
        TISO2022State_Initialize(&stateless, c->fCharSet);
        // Only the ISO-2022-JP reading has to remember its shift between pieces; for the other two
        // ScanStep never looks at the state.
        TISO2022State* state = k == 2 ? &guesser->fState : &stateless;
        // Each reading holds back its own tail, because the same cut can fall inside a character
        // in one encoding and between characters in another.
        uint8_t* pending = guesser->fPending[k];
        int32_t& pending_length = guesser->fPendingLength[k];
        const char* p = text;
        int32_t left = length;
        if (pending_length > 0) {
            // Finish the split character in a small window: no character is longer than 8 bytes.
            char window[16];
            // At most 8 held bytes and 8 new ones go in, which just fills the window.
            const int32_t take = left < 8 ? left : 8;
            std::memcpy(window, pending, size_t(pending_length));
            std::memcpy(window + pending_length, p, size_t(take));
            const int32_t read = ScanStep(c, state, window, pending_length + take, true);
            // The piece was too short to complete the character. All of it is already in the
            // window, so the unread rest becomes the new tail and this reading is done with the
            // piece.
            if (read < pending_length) {
                TOVA_ASSERT(take == left);
                const int32_t keep = pending_length + take - read;
                std::memmove(pending, window + read, size_t(keep));
                pending_length = keep;
                continue;
            }
            // The window scan may run past the split character, so only the piece's share is
            // skipped: with 1 byte held and 7 read, p moves by 6. Nothing is scored twice.
            p += read - pending_length;
            left -= read - pending_length;
            pending_length = 0;
        }
        const int32_t read = ScanStep(c, state, p, left, true);
        const int32_t keep = left - read;
        TOVA_ASSERT(keep <= 8);
        pending_length = keep <= 8 ? keep : 8;
        std::memcpy(pending, p + read, size_t(pending_length));
    }
}

// Tails still held back are not scored, just as Scan ignores a cut character at the end of a whole
// text, so both ways reach the same counts.
int32_t TCharSetGuesser_Finish(TCharSetGuesser* guesser, tova_bool accept_weak, int32_t* out_confidence)
{
    if (guesser->fHeadLength == 3 && guesser->fHead[0] == 0xEF && guesser->fHead[1] == 0xBB &&
        guesser->fHead[2] == 0xBF) {
        SetConfidence(out_confidence, 100);
        return TOVA_CHARSET_UTF_8;
    }
    return ChooseOperator(guesser->fCandidates, accept_weak, out_confidence);
}

int32_t CharSetGuess_Weighted(const TCharSetGuessScore* candidate)
{
    static constexpr int32_t kWeights[10] = {255, 255, 250, 230, 190, 130, 80, 15, 1, 0};
    const int32_t seen = Seen(candidate);
    if (seen == 0) return 0;
    // The share of invalid bytes in ninths picks the weight. Seen is at least 1 here, so the index
    // stays within the table. Score 30, 20 seen and 10 invalid give index 3 and weight 230: 30 *
    // 255 / 20 = 382, then 382 * 230 / 255 = 344.
    const int32_t index = int32_t(int64_t(candidate->fInvalid) * 9 / (int64_t(seen) + candidate->fInvalid));
    return int32_t(int64_t(candidate->fScore) * 255 / seen * kWeights[index] / 255);
}

int32_t CharSet_GuessJapanese(const char* text, int32_t length, tova_bool accept_weak, int32_t* out_confidence)
{
    static constexpr int32_t kIds[3] = {TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_EUC_JP, TOVA_CHARSET_ISO_2022_JP};
    TCharSetGuessScore best;
    int32_t best_score = 0;
    bool found = false;
    for (int32_t id : kIds) {
        TCharSetGuessScore c;
        TCharSetGuessScore_Initialize(&c, id);
        CharSetGuess_ScanJapanese(&c, text, length);
        const int32_t s = CharSetGuess_Weighted(&c);
        // Starting from 0 with a strict comparison, a reading that scores nothing is never chosen
        // and a tie goes to the earlier set. Plain ASCII therefore finds no answer even with
        // accept_weak.
        if (s > best_score) {
            best_score = s;
            best = c;
            found = true;
        }
    }
    if (!found || (best_score < 10 && !accept_weak)) return TOVA_CHARSET_GUESS_NONE;
    SetConfidence(out_confidence, Percent(Seen(&best), int64_t(Seen(&best)) + best.fInvalid));
    return best.fCharSet;
}

int32_t CharSet_GuessUnicode(const char* text, int32_t length, tova_bool accept_weak, int32_t* out_confidence)
{
    if (text == nullptr || length < 0) length = 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    int32_t answer = -1;
    // Byte-order marks are tried before the zero-byte patterns. Those take 00 41 at the start for
    // big-endian and 41 00 for little-endian, and need a third byte. Any of these answers stands
    // without accept_weak.
    if (length >= 2 && p[0] == 0xFE && p[1] == 0xFF) answer = TOVA_CHARSET_UTF_16BE;
    else if (length >= 2 && p[0] == 0xFF && p[1] == 0xFE) answer = TOVA_CHARSET_UTF_16LE;
    else if (StartsWith(text, length, "\xEF\xBB\xBF", 3)) answer = TOVA_CHARSET_UTF_8;
    else if (length >= 3 && p[0] == 0 && p[1] != 0) answer = TOVA_CHARSET_UTF_16BE;
    else if (length >= 3 && p[1] == 0 && p[0] != 0) answer = TOVA_CHARSET_UTF_16LE;
    if (answer >= 0) {
        SetConfidence(out_confidence, 100);
        return answer;
    }
    int32_t good = 0, bad = 0, at = 0;
    while (at < length) {
        TCharSetChar ch;
        CharSet_DecodeChar(&ch, text + at, length - at, TOVA_CHARSET_UTF_8);
        if (ch.fBytes == 0) break;
        if (ch.fBytes < 0) {
            // A byte-order mark reported with a negative length is stepped over without counting
            // as bad.
            if (ch.fKind != TOVA_CHARKIND_UTF8_BOM) bad += -ch.fBytes;
            at += -ch.fBytes;
            continue;
        }
        if (ch.fKind == TOVA_CHARKIND_UTF8) good += ch.fBytes;
        at += ch.fBytes;
    }
    // Without a mark, UTF-8 is answered only as a weak guess and only when good bytes outnumber
    // bad ones. That also rules out 0 against 0, so the division below has a divisor of at least
    // 1.
    if (!accept_weak || bad >= good) return TOVA_CHARSET_GUESS_NONE;
    // Bad bytes count twice, once off the top and once in the whole: 90 good and 10 bad give 80.
    SetConfidence(out_confidence, Percent(int64_t(good) - bad, int64_t(good) + bad));
    return TOVA_CHARSET_UTF_8;
}

namespace {

// The three callers do not look at the text, so the confidence is a constant and not a
// measurement.
int32_t FixedGuess(int32_t id, int32_t* out_confidence)
{
    SetConfidence(out_confidence, 75);
    return id;
}

}  // namespace

int32_t CharSet_GuessWestern(const char*, int32_t, tova_bool, int32_t* out_confidence)
{
    return FixedGuess(TOVA_CHARSET_ISO_8859_1, out_confidence);
}

int32_t CharSet_GuessSimplifiedChinese(const char*, int32_t, tova_bool, int32_t* out_confidence)
{
    return FixedGuess(9, out_confidence);
}

int32_t CharSet_GuessTraditionalChinese(const char*, int32_t, tova_bool, int32_t* out_confidence)
{
    return FixedGuess(12, out_confidence);
}
