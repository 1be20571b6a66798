// DOM bindings: DOM exceptions, the refused-operation error and string results.
#include "tova/libwww/dom/tova_dom_error.h"

#include <cstring>

#include "script/tjs_builtin.h"
#include "script/tjs_error.h"
#include "script/tjs_interp.h"

namespace {

// One row of the exception table. PutText measures both texts with strlen, so neither may be null.
struct DOMExceptionRow {
    const char* fName;
    const char* fMessage;
};

// By code, from 1.
constexpr DOMExceptionRow kDOMExceptions[] = {
    {"INDEX_SIZE_ERR", "Argument of the method is out of range."},
    {"DOMSTRING_SIZE_ERR", "the specified range of text does not fit into a DOMString"},
    {"HIERARCHY_REQUEST_ERR", "A node was inserted at an invalid position."},
    {"WRONG_DOCUMENT_ERR", "A node was used in a different document object than the one that created it."},
    {"INVALID_CHARACTER_ERR", "an invalid character is specified, such as in a name."},
    {"NO_DATA_ALLOWED_ERR", "data is specified for a node which does not support data"},
    {"NO_MODIFICATION_ALLOWED_ERR", "Modification is not allowed for this object."},
    {"NOT_FOUND_ERR", "Node does not exist."},
    {"NOT_SUPPORTED_ERR", "The operator is not supported."},
    {"INUSE_ATTRIBUTE_ERR", "The attribute is already used for another element."},
    {"INVALID_STATE_ERR", "Object is not, or is no longer, usable."},
    {"SYNTAX_ERR", "Invalid or illegal string was specified."},
    {"INVALID_MODIFICATION_ERR", "This object cannot be modified."},
    {"NAMESPACE_ERR", "Incorrect namespace was specified."},
    {"INVALID_ACCESS_ERR", "Parameter or operation is not supported."},
};
constexpr int32_t kDOMExceptionCount = int32_t(sizeof kDOMExceptions / sizeof kDOMExceptions[0]);
// This ties the number of rows to the last code, 15, but does not check their order: a new row has
// to stand at the place of its code, with the enum extended to match.
static_assert(kDOMExceptionCount == TOVA_DOM_INVALID_ACCESS_ERR);

// A failed string leaves the thread in its memory-error state; the object is
// thrown all the same, without that member.
void PutText(TJSThread* thread, TJSObject object, const char* name, const char* text)
{
    (void)TJSObject_PutStringProperty(thread, object, name, int32_t(strlen(name)), text, int32_t(strlen(text)), 0);
}

// Throws the object and drops the lock it was made with.
void Throw(TJSThread* thread, TJSObject object)
{
    TJSThread_ThrowErrorObject(thread, object);
    // Dropped only after the throw, so the object stays locked while its members are filled in and
    // the thread takes it over.
    TJSObject_AddGCLock(thread->fClass, object, -1);
}

}  // namespace

void DOM_ThrowDOMException(TJSThread* thread, int32_t code)
{
    const TJSObject object = TJSObject_NewErrorOfKind(thread, kTJSError_Error);
    // With no object there is no lock to drop, and nothing is thrown here.
    if (!object)
        return;
    // Both bounds guard the index code - 1: code 8 reads row 7, NOT_FOUND_ERR, while 0 would read
    // before the table and 16 past its end.
    const bool known = code >= 1 && code <= kDOMExceptionCount;
    TJSValue number;
    TJSValue_SetInt(&number, code);
    (void)TJSBuiltin_PutMember(thread, object, "code", &number, 0);
    PutText(thread, object, "name", known ? kDOMExceptions[code - 1].fName : "");
    PutText(thread, object, "message", known ? kDOMExceptions[code - 1].fMessage : "");
    Throw(thread, object);
}

// Built like a DOM exception but without a "code" member, so a script reading that finds no
// exception number.
void DOM_ThrowInhibitedError(TJSThread* thread)
{
    const TJSObject object = TJSObject_NewErrorOfKind(thread, kTJSError_Error);
    if (!object)
        return;
    PutText(thread, object, "name", "Error");
    PutText(thread, object, "message", "operation is inhibited");
    Throw(thread, object);
}

// Success is 1 here, unlike the script methods such as alert and open, which return 0 for success
// and -1 for failure.
int32_t DOM_SetStringResult(TJSThread* thread, TJSValue* out, const char* text, int32_t length)
{
    if (TJSBuiltin_TextValue(thread, text, length, out))
        return 1;
    TJSThread_SetMemoryError(thread);
    // The caller gets a defined value in `out` even when the string could not be made.
    TJSValue_SetUndefined(out);
    return 0;
}
