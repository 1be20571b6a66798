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

}  // namespace tova2
