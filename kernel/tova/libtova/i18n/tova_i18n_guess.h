// Character-set guessing: which set a text without a usable label is in.
//
// A guess answers a character-set id, or -2 when the text gives no usable
// evidence, and a confidence in percent (the out argument may be nil).
#pragma once

#include "tova/libtova/i18n/tova_i18n_mbtext.h"

enum : int32_t { TOVA_CHARSET_GUESS_NONE = -2 };

struct TCharSetGuessScore {
    int32_t fCharSet;
    int32_t fScore;
    int32_t fCommon;
    int32_t fRare;
    int32_t fInvalid;
};

void TCharSetGuessScore_Initialize(TCharSetGuessScore* candidate, int32_t id);

int32_t CharSet_Guess(int32_t langset, const char* text, int32_t length, tova_bool accept_weak,
                      int32_t* out_confidence);
int32_t OpGuess_Guess(int32_t langset, const char* text, int32_t length, tova_bool accept_weak,
                      int32_t* out_confidence);
int32_t OpGuess_Japanese(const char* text, int32_t length, tova_bool accept_weak, int32_t* out_confidence);
void OpGuess_DecodeEUCJP(const char* text, int32_t length, TCharSetChar* out);
void OpGuess_ScanJapanese(TCharSetGuessScore* candidate, const char* text, int32_t length);

int32_t CharSet_GuessUnicode(const char* text, int32_t length, tova_bool accept_weak, int32_t* out_confidence);
int32_t CharSet_GuessJapanese(const char* text, int32_t length, tova_bool accept_weak, int32_t* out_confidence);
void CharSetGuess_ScanJapanese(TCharSetGuessScore* candidate, const char* text, int32_t length);
int32_t CharSetGuess_Weighted(const TCharSetGuessScore* candidate);
int32_t CharSet_GuessWestern(const char* text, int32_t length, tova_bool accept_weak, int32_t* out_confidence);
int32_t CharSet_GuessSimplifiedChinese(const char* text, int32_t length, tova_bool accept_weak,
                                       int32_t* out_confidence);
int32_t CharSet_GuessTraditionalChinese(const char* text, int32_t length, tova_bool accept_weak,
                                        int32_t* out_confidence);

// The operator's Japanese guess over a text that arrives in pieces: fed piece
// by piece it answers what OpGuess_Japanese answers for the whole text.
struct TCharSetGuesser {
    TCharSetGuessScore fCandidates[3];
    TISO2022State fState;        // of the ISO-2022-JP reading
    uint8_t fPending[3][8];      // a character split between two pieces
    int32_t fPendingLength[3];
    uint8_t fHead[3];            // the first bytes, for the byte-order mark
    int32_t fHeadLength;
};

void TCharSetGuesser_Initialize(TCharSetGuesser* guesser);
void TCharSetGuesser_Feed(TCharSetGuesser* guesser, const char* text, int32_t length);
int32_t TCharSetGuesser_Finish(TCharSetGuesser* guesser, tova_bool accept_weak, int32_t* out_confidence);
