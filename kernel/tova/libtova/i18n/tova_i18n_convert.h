// Conversion between character sets: the one front door every caller uses,
// the port's routing hooks behind it and the language-set table.
#pragma once

#include "tova/libtova/i18n/tova_i18n_japanese.h"
#include "tova/libtova/i18n/tova_i18n_mbtext.h"

// Converts the span from the source set to the target set into the buffer, or
// with a nil buffer returns the bytes needed (an upper bound: the target's
// longest character times the characters of the text, except for an ISO-2022
// source, which is counted exactly); the span's length becomes the bytes
// consumed. A conversion that cannot finish (memory for the intermediate
// texts ran out) answers the negative result code and consumes nothing.
// Between two sets without a route the text disappears: 0 bytes, all of it
// consumed; CharSet_HasRoute tells such pairs apart beforehand.
int32_t CharSet_ConvertSS(char* buffer, TTextSlice* span, int32_t target_id, int32_t source_id);
tova_bool CharSet_HasRoute(int32_t target_id, int32_t source_id);

// A text that arrives in pieces, converted so that however it is cut the
// pieces make what the text whole makes. The bytes of a unit a piece ends
// inside wait for the next piece; an ISO-2022-JP reading carries its shift and
// what marks an empty or repeated designation from piece to piece, so no run
// is read twice, and one written in ISO-2022-JP carries the shift it is in
// (a set other than Shift_JIS and EUC-JP goes through Shift_JIS; ISO-2022-JP
// into itself is copied). Memory comes from the tank.
struct TCharSetPieces {
    int32_t fTarget;
    int32_t fSource;
    TISO2022Reading fReading;
    // The shift a text written in ISO-2022-JP is in (an ISO-2022 set code).
    int32_t fMode;
    char* fHeld;
    int32_t fHeldLength;
    // What the last call made, kept for the next one to write into.
    char* fMade;
    int32_t fMadeSize;
};
void CharSetPieces_Initialize(TCharSetPieces* pieces, int32_t target_id, int32_t source_id);
void CharSetPieces_Finalize(TCharSetPieces* pieces);
// Converts the next piece: the text made is at *out_text (the record's, until
// its next call) and its length is returned; negative when memory runs out.
int32_t CharSetPieces_Take(TCharSetPieces* pieces, const char* piece, int32_t length, const char** out_text);
// The content has ended: a unit cut short by its end is dropped, and a run it
// ends inside is ended as an escape back to ASCII would end it. The record
// reads a new text after it.
int32_t CharSetPieces_End(TCharSetPieces* pieces, const char** out_text);

using TLangSetConvertProc = int32_t (*)(char* buffer, TTextSlice* span, int32_t target_id, int32_t source_id);
using TLangSetGuessProc = int32_t (*)(const char* text, int32_t length, tova_bool accept_weak,
                                      int32_t* out_confidence);

struct TLangSetProcs {
    TLangSetConvertProc fConvert;
    TLangSetGuessProc fGuess;
};

// The row of a language set 0 to 15, nil outside.
const TLangSetProcs* LangSet_Procs(int32_t langset);

int32_t Western_ConvertSS(char* buffer, TTextSlice* span, int32_t target_id, int32_t source_id);
int32_t Chinese_CopySS(char* buffer, TTextSlice* span, int32_t target_id, int32_t source_id);
int32_t Big5_CopySS(char* buffer, TTextSlice* span, int32_t target_id, int32_t source_id);

// ---- The port's hooks --------------------------------------------------------------------
int32_t tovaI18NConvertCustom(char* buffer, const char* text, int32_t length, int32_t target_id, int32_t source_id,
                              int32_t* out_consumed);
int32_t tovaUCSGetPreferredEncodingCustom();
void tovaUCSSupportedEncodingCustom(int32_t* io_source_id, int32_t* io_target_id);
int32_t tovaUCSConvToUCSCustom(const char* text, int32_t length, int32_t source_id, char* buffer, int32_t target_id,
                               int32_t* out_consumed);
int32_t tovaUCSConvFromUCSCustom(const char* text, int32_t length, int32_t source_id, char* buffer,
                                 int32_t target_id, int32_t* out_consumed);

// ---- Steps of the converter -----------------------------------------------------------
int32_t UCSConv_Text(const char* text, int32_t length, int32_t source_id, char* buffer, int32_t target_id,
                     int32_t* out_consumed);
// Converts, from the start of a plain set's text into `buffer`, what a write
// through Unicode gives: runs of plain characters as far as they go, other
// characters only before the text's last bytes; without the walk that finds
// where the text stops; returns the bytes taken (0 where the route
// has no runs of plain characters) and sets *out_written.
int32_t UCSConv_TextAheadOfWalk(const TCharSetScan* scan, char* buffer, int32_t target_id, int32_t* out_written);
// A converter of the plain characters of one pair, nil when the pair has none:
// converts from the start of the text up to the first character it leaves to
// the records, returns the bytes consumed and adds the bytes written (into
// `out` when given) to *io_written.
using TUCSPlainRunProc = int32_t (*)(const uint8_t* text, int32_t length, uint8_t* out, int32_t* io_written);
TUCSPlainRunProc UCSConv_PlainRun(int32_t source_id, int32_t target_id);
// Test aid: off, every character goes through the records.
void UCSConv_SetPlainRuns(tova_bool on);
int32_t I18NConv_Step(TCharSetScan* scan, int32_t* out_consumed, char* buffer, int32_t target_id);
int32_t I18NConv_SameLangSet(TCharSetScan* scan, int32_t* out_consumed, char* buffer, int32_t target_id);
int32_t I18NConv_ViaUnicode(TCharSetScan* scan, int32_t* out_consumed, char* buffer, int32_t target_id);
int32_t I18NConv_ViaPivot(TCharSetScan* scan, int32_t* out_consumed, char* buffer, int32_t target_id);
int32_t I18NConv_Chain(TCharSetScan* scan, int32_t* out_consumed, char* buffer, int32_t target_id,
                       const int32_t* hops, int32_t hop_count);
