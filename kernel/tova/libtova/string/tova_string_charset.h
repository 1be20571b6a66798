// The character-set services that strings and packed data call, reached
// through a hook: the character-set library builds on strings and
// collections, so it registers its routines here when it starts instead of
// being linked from below.
#pragma once

#include "tova/libtova/clib/tova_clib_slice.h"

struct TStringCharSetHooks {
    // The language set of a character set; -1 when it has none.
    int32_t (*fLangSet)(int32_t charset);
    // The archetype character set of a language set; -1 when there is none.
    int32_t (*fLangSetArchetype)(int32_t langset);
    // The most bytes one character of the set takes; 0 when unknown.
    int32_t (*fMaxBytes)(int32_t charset);
    // The longest prefix of at most `length` bytes that ends on a character
    // boundary of the set.
    int32_t (*fBoundaryLength)(const char* text, int32_t length, int32_t* out_chars, int32_t charset);
    // Converts the span into the buffer (nil: measures); returns the bytes
    // written or needed, and sets the span's length to the bytes consumed.
    int32_t (*fConvert)(char* buffer, TTextSlice* span, int32_t target, int32_t source);
};

// Registers the services (all of them, or a record of nils to withdraw them).
void String_SetCharSetHooks(TStringCharSetHooks hooks);
// True when every service is registered.
tova_bool String_HasCharSetHooks();
const TStringCharSetHooks* String_CharSetHooks();
