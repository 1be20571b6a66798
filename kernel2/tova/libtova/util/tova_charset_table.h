// Second-line character sets: the least form of the set table's name lookup.
//
// This stand-in has the set table's names for the one lookup the header
// utilities make (a charset parameter's set); the character-set module
// replaces its inside, never its callers. It knows the sets' own names, not
// their aliases.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TCharSetInfo {
    struct {
        const char* fName;
        int16_t fID;
        uint16_t fNameLength;
    } fBase;
};

// The record whose name equals the text ignoring ASCII case; nil when none.
const TCharSetInfo* CharSetInfo_Lookup(const char* name, int32_t length);

}  // namespace tova2
