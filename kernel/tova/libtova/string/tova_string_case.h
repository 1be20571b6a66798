// The copy both string kinds make of a given text.
#pragma once

#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/clib/tova_clib_memory.h"

// `length` bytes of `text` (zero bytes for no text), folded to lower case
// when asked, then a terminator: `destination` holds `length` + 1 bytes.
inline void TovaString_CopyCase(char* destination, const char* text, int32_t length, bool lower)
{
    if (!text)
        tova_memset(destination, 0, length);
    else if (lower)
        for (int32_t i = 0; i < length; ++i)
            destination[i] = static_cast<char>(tova_tolower_table[static_cast<uint8_t>(text[i])]);
    else
        tova_memcpy(destination, text, length);
    destination[length] = 0;
}
