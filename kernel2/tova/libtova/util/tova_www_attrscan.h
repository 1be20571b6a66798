// A walk over the attributes of a tag's text, for readers that need nothing
// else of the markup attribute routines.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TWWWAttrScan {
    const char* fRest;
    int32_t fRestLength;
    const char* fName;
    int32_t fNameLength;
    const char* fValue;  // nil for an attribute without '='
    int32_t fValueLength;
};
void WWWUtil_AttrScanBegin(const char* text, int32_t length, TWWWAttrScan* scan);
// 1 with the next attribute's name and value (quotes removed); 0 at the end of the tag.
int32_t WWWUtil_AttrScanNext(TWWWAttrScan* scan);

}  // namespace tova2
