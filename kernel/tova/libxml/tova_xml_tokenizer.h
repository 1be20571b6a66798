// The markup tokenizer's attribute reader, as the attribute-text utilities use it.
#pragma once

#include "tova/libtova/tova_base.h"

// A cursor over a tag's attribute text and the spans of the last attribute read.
struct TXMLAttrCursor {
    const char* fRest;
    int32_t fRestLength;
    const char* fName;
    int32_t fNameLength;
    const char* fValue;  // nil when the attribute has no '='
    int32_t fValueLength;
};

enum : int32_t {
    TOVA_XMLATTR_QUOTED = 1,  // out word 0: the value was quoted
};

// Reads the next attribute after the cursor's rest: 0 when one was read (the
// rest then starts after the value and the white space after it), non-zero at
// the end of the list (nothing left or a '>'). Out word 0 gets the TOVA_XMLATTR_*
// bits, out word 1 the quote byte (0 for none); either may be nil.
int32_t XMLTokenizer_ReadAttr(TXMLAttrCursor* io_cursor, tova_bool attribute_mode, int32_t flags, int32_t* out_word0,
                              int32_t* out_word1);
