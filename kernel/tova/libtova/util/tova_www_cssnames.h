// Colour names and media types of the style system, in the least form that the
// markup utilities need: lookups by name, ignoring ASCII case.
#pragma once

#include "tova/libtova/tova_base.h"

struct TCSSColorName {
    const char* fName;
    uint32_t fColor;  // 0x00RRGGBB
};

struct TCSSMediaType {
    const char* fName;
    int32_t fNumber;  // all 0, aural 1, braille 2, embossed 3, handheld 4, print 5,
                      // projection 6, screen 7, tty 8, tv 9
};

const TCSSColorName* CSSColorName_Lookup(const char* name, int32_t length);
const TCSSMediaType* CSSMediaType_Lookup(const char* name, int32_t length);
