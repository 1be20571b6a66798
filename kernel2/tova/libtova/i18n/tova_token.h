// The head of a token-table entry, as the token tables (module tova2_token)
// lay it out; the character-set table's name table is one such table. Kept
// here until that module exists.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TToken {
    const char* fName;  // NUL-terminated
    uint16_t fHash;     // low 16 bits of the name's hash, of the table's kind
    int16_t fChain;     // next entry of the same bucket; 32767 ends the chain
    int16_t fID;
    int16_t fLength;
};

}  // namespace tova2
