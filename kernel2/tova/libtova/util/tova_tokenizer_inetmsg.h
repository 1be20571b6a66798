// Second-line markup services: the least form of the internet-message tokenizer.
//
// This stand-in has the tokenizer's names and its two readers as the header
// utilities use them; the markup module replaces its inside, never its
// callers. Positions point into the caller's text; nothing is copied.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

// The header cursor: the text still to read, then the value and the name of
// the field or parameter read last. Caller-owned and never stored, so it
// keeps the host's pointers.
struct TInetHeaderCursor {
    const char* fText;
    int32_t fLength;
    const char* fValue;
    int32_t fValueLength;
    const char* fName;
    int32_t fNameLength;
};

enum : int32_t {
    TOVA_INETMSG_READ = 0,
    TOVA_INETMSG_NO_FIELD = 1,  // no text left, or (without end of data) an incomplete line
    TOVA_INETMSG_NOT_FIELD = 2, // a line without a colon, passed over
};

// The next field line: name before the colon (blanks before the colon
// dropped), value after it to the end of the unfolded line; the text moves
// past the line and its break. An empty line reads as an empty name with the
// text left at its break.
int32_t tova_tokenizer_inetmsg_read_field(TInetHeaderCursor* cursor, tova_bool end_of_data, int32_t flags);
// The next parameter after a semicolon (outside double quotes): name and
// value (quotes kept) around its equals sign, trimmed; the text moves to the
// following semicolon or the end. Non-zero at the end of the value, and for
// a parameter without a name or an equals sign (name and value then empty).
int32_t tova_tokenizer_inetmsg_read_param(TInetHeaderCursor* cursor, tova_bool end_of_data, int32_t flags);

}  // namespace tova2
