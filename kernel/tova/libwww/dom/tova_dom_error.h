// DOM bindings: the exceptions and errors that binding routines raise in a
// page script, and the string results that may run out of memory.
#pragma once

#include "tova/libtova/tova_base.h"

struct TJSThread;
struct TJSValue;

// DOM exception codes, as scripts read them.
enum : int32_t {
    TOVA_DOM_INDEX_SIZE_ERR = 1,
    TOVA_DOM_DOMSTRING_SIZE_ERR = 2,
    TOVA_DOM_HIERARCHY_REQUEST_ERR = 3,
    TOVA_DOM_WRONG_DOCUMENT_ERR = 4,
    TOVA_DOM_INVALID_CHARACTER_ERR = 5,
    TOVA_DOM_NO_DATA_ALLOWED_ERR = 6,
    TOVA_DOM_NO_MODIFICATION_ALLOWED_ERR = 7,
    TOVA_DOM_NOT_FOUND_ERR = 8,
    TOVA_DOM_NOT_SUPPORTED_ERR = 9,
    TOVA_DOM_INUSE_ATTRIBUTE_ERR = 10,
    TOVA_DOM_INVALID_STATE_ERR = 11,
    TOVA_DOM_SYNTAX_ERR = 12,
    TOVA_DOM_INVALID_MODIFICATION_ERR = 13,
    TOVA_DOM_NAMESPACE_ERR = 14,
    TOVA_DOM_INVALID_ACCESS_ERR = 15,
};

// Raises the DOM exception of the code (an error object with "code", "name"
// and "message"); a code outside the table keeps its number with an empty
// name and message. An error already pending stays. The routine that calls
// it answers the engine with a failure right after.
void DOM_ThrowDOMException(TJSThread* thread, int32_t code);
// Raises the refused-operation error ("Error", "operation is inhibited").
void DOM_ThrowInhibitedError(TJSThread* thread);
// A new string of the text in `out`: 1, or 0 with the memory error set and
// `out` undefined.
int32_t DOM_SetStringResult(TJSThread* thread, TJSValue* out, const char* text, int32_t length);
