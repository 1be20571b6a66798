// The Japanese sets (language set 1): Shift_JIS, EUC-JP and ISO-2022-JP
// decoders, conversions among them, the language set's converter and
// guesser, half-width narrowing, case, line-breaking classes, list counters
// and the character classes the guessers use.
#pragma once

#include "tova/libtova/i18n/tova_i18n.h"

namespace tova2 {

void SJIS_Decode(const char* data, int32_t length, TI18NChar* out);
void EUC_Decode(const char* data, int32_t length, TI18NChar* out);
void JIS_Decode(const char* data, int32_t length, TI18NChar* out, TISO2022State* state);
// JIS_Decode from a fresh shift state (the per-set table's entry).
void JIS_DecodeFresh(const char* data, int32_t length, TI18NChar* out);
int32_t SJIS_CharLength(const char* data, int32_t length, int32_t* out_kind);
int32_t EUC_CharLength(const char* data, int32_t length, int32_t* out_kind);

void SJIS_CharToEUC(const TI18NChar* in, TI18NChar* out);
void SJIS_CharToJIS(const TI18NChar* in, TI18NChar* out);
void EUC_CharToSJIS(const TI18NChar* in, TI18NChar* out);
void EUC_CharToJIS(const TI18NChar* in, TI18NChar* out);
void JIS_CharToSJIS(const TI18NChar* in, TI18NChar* out);
void JIS_CharToEUC(const TI18NChar* in, TI18NChar* out);

// A designation record (kind 6 to 9 for G0 to G3, the set in fExtra) or a
// control function (kind 10, its code in fExtra) gets its escape bytes.
void ISO2022_MakeSequence(TI18NChar* io);

int32_t Japanese_Convert(char* buffer, const char* data, int32_t* io_length, int32_t target, int32_t source);
int32_t Japanese_Guess(const char* data, int32_t length, tova_bool force, int32_t* out_confidence);
// The operator's Japanese guesser, reached through CharSet_GuessDispatch.
int32_t CharSet_GuessJapanese(const char* data, int32_t length, tova_bool force, int32_t* out_confidence);

int32_t CharSet_ToHalfWidth(char* buffer, const char* data, int32_t* io_length, int32_t id);
void SJIS_ToHalfWidthChar(const TI18NChar* in, TI18NChar* out);
void TI18NChar_JapaneseCase(TI18NChar* ch, tova_bool to_upper);

enum : int32_t {
    TOVA_LINEBREAK_FREE = 0,
    TOVA_LINEBREAK_NOT_AT_START = 1,
    TOVA_LINEBREAK_NOT_AT_END = 2,
};
int32_t SJIS_LineBreakClass(uint8_t lead, uint8_t byte);

int32_t Counter_LowerAlpha(char* buffer, int32_t n);
int32_t Counter_UpperAlpha(char* buffer, int32_t n);

tova_bool TI18NChar_IsJapaneseSymbol(const TI18NChar* ch);
tova_bool TI18NChar_IsFullWidthDigit(const TI18NChar* ch);
tova_bool TI18NChar_IsHiragana(const TI18NChar* ch);
tova_bool TI18NChar_IsKatakana(const TI18NChar* ch);
// Rare: a character outside JIS X 0208 (half-width kana, JIS X 0212,
// user-defined and control codes) or in a row of it that ordinary text does
// not use (rows 9 to 15, and past row 84). First-level kanji: rows 16 to 47.
tova_bool TI18NChar_IsRare(const TI18NChar* ch);
tova_bool TI18NChar_IsFirstLevelKanji(const TI18NChar* ch);

}  // namespace tova2
