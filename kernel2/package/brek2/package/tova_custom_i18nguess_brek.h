// The operator's character-set guess behind the kernel's CharSet_Guess, and
// its pictogram codes between the Unicode private-use area and the
// Shift_JIS user-defined area.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/i18n/tova_i18n.h"

namespace tova2 {

// What one candidate encoding made of a text.
struct TBrek2CharSetScore {
    int32_t fCharSet;
    int32_t fPoints;
    int32_t fGood;     // bytes of characters that read well
    int32_t fRare;     // bytes of characters rarely seen in real text
    int32_t fInvalid;  // bytes that are no character of the encoding
};

// Language set 1 guesses among the Japanese sets, 15 among the Unicode
// ones; -1 for any other language set, -2 while undecided.
int32_t TBrek2CharSet_Guess(int32_t langset, const char* text, int32_t length, tova_bool complete,
                            int32_t* out_confidence);
// Shift_JIS, EUC-JP or ISO-2022-JP (ids 1, 2, 3), or -2.
int32_t TBrek2CharSet_GuessJapanese(const char* text, int32_t length, tova_bool complete, int32_t* out_confidence);
// Fills the points and byte counts of the score's charset over the text.
void TBrek2CharSet_Score(const char* text, int32_t length, TBrek2CharSetScore* score);
// One EUC-JP character; length 0 when the text ends inside it (or is empty).
void TBrek2CharSet_ReadEUCJP(const char* text, int32_t length, TI18NChar* out);

// The Japanese guess of the BREK05-1st and oldest builds: the ideographic
// comma and full stop weigh 3 (after hiragana, before katakana), and a
// full-width Latin letter 1 where a first-level kanji weighs nothing. Set
// once when a kernel starts (false: the master's weights).
void TJapaneseGuess_WeighCommaStop(tova_bool on);
tova_bool TJapaneseGuess_IsCommaOrStop(const TI18NChar* ch);
// The custom guess hook those builds export: TBrek2CharSet_Guess by the
// hook's name (kind 1 Japanese, 15 Unicode, -1 any other kind).
int32_t tovaI18NGuessCustom(int32_t kind, const char* text, int32_t length, tova_bool weak, int32_t* out_confidence);

// 2 with the two Shift_JIS bytes (high first), -1 for another target set or
// a code point outside the pictograms.
int32_t TBrek2Pictogram_UnicodeToSJIS(int32_t code, uint8_t* out, int32_t target);
// The pictogram's code point, -1 for another source set, fewer than two
// bytes or a code outside the pictograms.
int32_t TBrek2Pictogram_SJISToUnicode(const uint8_t* bytes, int32_t length, int32_t source);

}  // namespace tova2
