// The methods of the level-1 module (documents, nodes, elements,
// collections, form controls, tables) and of the style module, and the DOM
// exceptions they raise.
#pragma once

#include "tova/libwww/dom/tova_dom_bind.h"

namespace tova2 {

enum : int32_t {
    TOVA_DOM_EXC_INDEX_SIZE = 1,
    TOVA_DOM_EXC_DOMSTRING_SIZE = 2,
    TOVA_DOM_EXC_HIERARCHY_REQUEST = 3,
    TOVA_DOM_EXC_WRONG_DOCUMENT = 4,
    TOVA_DOM_EXC_INVALID_CHARACTER = 5,
    TOVA_DOM_EXC_NO_DATA_ALLOWED = 6,
    TOVA_DOM_EXC_NO_MODIFICATION_ALLOWED = 7,
    TOVA_DOM_EXC_NOT_FOUND = 8,
    TOVA_DOM_EXC_NOT_SUPPORTED = 9,
    TOVA_DOM_EXC_INUSE_ATTRIBUTE = 10,
};
// Throws a new error object (temporary generation) with the code's "name"
// and "message" at once; an error already pending stays.
void TDOMBind_ThrowDOMException(TJSThread* state, int32_t code);

// The style module's five methods (ids 0 to 4), by name or by id.
inline constexpr int32_t TOVA_DOM2_METHOD_COUNT = 5;
const TDOMMethodRecord* DOM2_LookupStyleMethod(const char* name, int32_t length, int32_t id);

// Every page's pending document text goes to its network document
// (0 after the memory error).
tova_bool TDOMBind_FlushWrites(TDOMBind* bind, TJSThread* state);

}  // namespace tova2
