// Second-line strings: the least form of the growable text, for the header utilities.
//
// This stand-in has the string module's names for what the header utilities
// make: a movable handle (category [TString]) holding a NUL-terminated text.
// The string module replaces its inside, never its callers. A string lives
// until tova_std_vhandle_free.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

using TString = tova_vhandle;

// A copy of the bytes and a NUL (a nil text gives `length` zero bytes); nil
// when out of memory.
TString String_NewSS(const char* text, int32_t length);
int32_t TString_Length(TString string);

// An editor keeps the string locked from open to close; inserts go at
// fOffset, before the fTailLen bytes that follow it.
struct TStringEditor {
    char* fBuffer;
    int32_t fCapacity;
    int32_t fStep;  // 2040
    int32_t fOffset;
    int32_t fTailLen;
};

inline constexpr int32_t TOVA_STRING_EDITOR_STEP = 2040;

void TStringEditor_Open(TString string, TStringEditor* editor);
// Writes the NUL, unlocks and shrinks the string to its text; the length.
int32_t TStringEditor_Close(TString string, TStringEditor* editor);
// Room for n bytes at fOffset (the tail moved behind them); false when the
// string cannot grow, the editor then unchanged but for its re-locked buffer.
tova_bool TStringEditor_MakeRoom(TString string, TStringEditor* editor, int32_t n);

}  // namespace tova2
