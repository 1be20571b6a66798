// The level-1 and style methods as scripts call them on DOM objects. Each
// handler answers through the interpreter's result operations, raises an
// error, or sets would-block so that the statement is run again later; the
// declared but not carried out ones only report their call.
#include "tova/libwww/dom/tova_dom1_method.h"

#include <cstdio>
#include <cstring>

#include "script/tjs_builtin.h"
#include "script/tjs_core.h"
#include "script/tjs_error.h"
#include "script/tjs_interp.h"
#include "script/tjs_regs.h"
#include "script/tjs_string.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/token/tova_token_tables.h"
#include "tova/libwww/dom/tova_dom0_method.h"
#include "tova/libwww/dom/tova_dom1_private.h"
#include "tova/libwww/dom/tova_dom_event.h"

namespace tova2 {

using namespace dom1;

// ---- DOM exceptions -------------------------------------------------------------------------------
namespace {

// Nothing in a row says which code it belongs to. Its position does: code n is the row at index n
// - 1, so rows can't be reordered or left out.
struct ExceptionRow {
    const char* fName;
    const char* fMessage;
};
// Code 1 picks the first row, INDEX_SIZE_ERR, and code 10 the last, INUSE_ATTRIBUTE_ERR.
// NOT_FOUND_ERR at index 7 answers code 8.
constexpr ExceptionRow kExceptions[] = {
    {"INDEX_SIZE_ERR", "index or size is negative, or greater than the allowed value"},
    {"DOMSTRING_SIZE_ERR", "the specified range of text does not fit into a DOMString"},
    {"HIERARCHY_REQUEST_ERR", "any node is inserted somewhere it doesn't belong"},
    {"WRONG_DOCUMENT_ERR",
     "a node is used in a different document than the one that created it (that doesn't support it)"},
    {"INVALID_CHARACTER_ERR", "an invalid character is specified, such as in a name."},
    {"NO_DATA_ALLOWED_ERR", "data is specified for a node which does not support data"},
    {"NO_MODIFICATION_ALLOWED_ERR", "an attempt is made to modify an object where modifications are not allowed"},
    {"NOT_FOUND_ERR", "an attempt was made to reference a node in a context where it does not exist"},
    {"NOT_SUPPORTED_ERR", "the implementation does not support the type of object requested"},
    {"INUSE_ATTRIBUTE_ERR", "an attempt is made to add an attribute that is already inuse elsewhere"},
};

}  // namespace

// Raises an ordinary Error object whose name and message come from the table. An error that is
// already pending is kept and the new one is dropped. The function returns normally, so a handler
// has to return at once after calling it.
void TDOMBind_ThrowDOMException(TJSThread* state, int32_t code)
{
    TOVA_ASSERT_MSG(code >= 1 && code <= int32_t(std::size(kExceptions)), "a DOM exception code");
    // The range is tested again so that the index below stays inside the table even if the
    // assertion lets the call go on.
    if (code < 1 || code > int32_t(std::size(kExceptions)) || TJSThread_HasError(state))
        return;
    const TJSObject error = TJSObject_NewErrorOfKind(state, kTJSError_Error);
    if (!error)
        return;
    const ExceptionRow& row = kExceptions[code - 1];
    // The numbers 4 and 7 are the lengths of the two property names and have to change with them.
    // If the name can't be stored, the message is not tried.
    if (!TJSObject_PutStringProperty(state, error, "name", 4, row.fName, int32_t(std::strlen(row.fName)), 0) ||
        !TJSObject_PutStringProperty(state, error, "message", 7, row.fMessage, int32_t(std::strlen(row.fMessage)), 0)) {
        TJSObject_AddGCLock(state->fClass, error, -1);
        TJSThread_SetMemoryError(state);
        return;
    }
    // The throw comes before the lock is given back, so the error object is still held while the
    // thread takes it over. The failing path above gives back the same lock.
    TJSThread_ThrowErrorObject(state, error);
    TJSObject_AddGCLock(state->fClass, error, -1);
}

// ---- Handler helpers ------------------------------------------------------------------------------
namespace {

// Reads the object handle without looking at the value's kind, so self must hold an object. Write
// tests that itself before it calls this.
TJSObject This(const TJSValue* self) { return TJSObject(self->fWord1); }
TDOMBind* BindOf(TJSThread* state, const TJSValue* self) { return TDOMObj_GetBind(state->fClass, This(self)); }
int32_t Argc(TJSThread* state) { return TJSBuiltin_Argc(state); }

// Sends a message of the form "focus()" for the called function, found through its method record.
// It sets no result and no error, so the caller still has to end the call.
void Report(TJSThread* state, const TJSValue* self, TJSObject function, int32_t level)
{
    const TDOMMethodRecord* record = TDOMBind_MethodRecordOf(state->fClass, function);
    char text[64];
    // A name that doesn't fit is cut to the buffer, and a function without a record is shown as
    // "?()".
    std::snprintf(text, sizeof text, "%s()", record ? record->fToken.fName : "?");
    TDOMBind_Message(BindOf(state, self), level, This(self), text);
}

// Too few arguments: level 5 and no value.
bool TooFew(TJSThread* state, const TJSValue* self, TJSObject function, int32_t needed)
{
    // Extra arguments pass. When the answer is true the result is already set, so the handlers
    // just return 0.
    if (Argc(state) >= needed)
        return false;
    Report(state, self, function, TOVA_DOM_MSG_FEW_ARGUMENTS);
    TJSThread_ResultUndefined(state);
    return true;
}

// Argument i as a new string; nil after the interpreter's error.
TJSString StringArg(TJSThread* state, TJSRegArray* regs, int32_t i)
{
    TJSValue arg;
    TJSBuiltin_Arg(state, regs, i, &arg);
    const TJSString s = TJSValue_ToString(&arg);
    if (!s)
        TJSThread_SetMemoryError(state);
    // The caller owns the string and has to release it with a count of -1, after unlocking its
    // text if it locked it.
    return s;
}

// Like StringArg, but gives an interned name for property and list lookups. The caller gives it
// back with TJSCore_FixedRelease, not with TJSString_Release.
TJSFixed FixedArg(TJSThread* state, TJSRegArray* regs, int32_t i)
{
    TJSValue arg;
    TJSBuiltin_Arg(state, regs, i, &arg);
    const TJSFixed name = TJSValue_ToFixedString(&arg);
    if (!name)
        TJSThread_SetMemoryError(state);
    return name;
}

// The object found (null when none), unless the search ended in an error or a wait.
int32_t ObjectOrNull(TJSThread* state, TJSObject found)
{
    // This test has to come first: after an error or a requested wait, a missing object doesn't
    // mean that nothing matches, and null would be a wrong answer.
    if (TJSThread_HasError(state) || TJSThread_CheckBreakProgress(state))
        return 0;
    if (found)
        TJSThread_ResultObject(state, found);
    else
        TJSThread_ResultNull(state);
    return 0;
}

// The number may be negative or far too large, so the callers test the range themselves. They also
// make sure first that the argument was passed.
int32_t IntArg(TJSThread* state, TJSRegArray* regs, int32_t i)
{
    TJSValue arg;
    TJSBuiltin_Arg(state, regs, i, &arg);
    return TJSValue_ToInt32(&arg, state->fContext);
}

// Answers the value (or its memory error) and ends the call.
int32_t Answer(TJSThread* state, TDOMValue* value)
{
    // On success the value passes to the result, so it is released here only on the other branch.
    // The caller must not touch it afterwards in either case.
    if (!TJSThread_HasMemoryError(state))
        TJSThread_ResultTaken(state, value);
    else
        TJSValue_Release(value);
    return 0;
}

// Ends a call with undefined. The 0 it returns lets a handler finish with it in one statement.
int32_t NoValue(TJSThread* state)
{
    TJSThread_ResultUndefined(state);
    return 0;
}

// ---- Stubs ----
int32_t Stub(TJSThread* state, TJSValue* self, TJSObject function, TJSRegArray*)
{
    // One handler serves each row that is not carried out, so the function object is what tells
    // which method was called. A call with too few arguments gives two messages: insertBefore with
    // one argument reports the shortage and then the method. The script gets undefined and no
    // error.
    const TDOMMethodRecord* record = TDOMBind_MethodRecordOf(state->fClass, function);
    if (record && Argc(state) < record->fArgCount)
        Report(state, self, function, TOVA_DOM_MSG_FEW_ARGUMENTS);
    Report(state, self, function, TOVA_DOM_MSG_METHOD);
    return NoValue(state);
}

// ---- Shared toString: the level-0 module's ----
int32_t ToString(TJSThread* state, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    // The record is looked up on the first call and kept. The valueOf rows use this handler too,
    // so both names give the same text. Without a level-0 record the answer is undefined.
    static const TDOMMethodRecord* const shared = DOM0_LookupMethod("toString", 8, 0);
    return shared ? shared->fHandler(state, self, function, regs) : NoValue(state);
}

// ---- Focus, clicks and events ----
int32_t FocusMove(TJSThread* state, TJSValue* self, bool focus)
{
    // Shared by focus() and blur(). It finds the object's layout item, drops the call when the
    // page is handling focus itself, and otherwise passes the move to the page's procedures. Those
    // may be absent, so each is tested before it is called.
    TDOMPane* pane = nullptr;
    const tova_pix layout = TDOMObj_GetLayoutItem(state, This(self), &pane);
    // The layout lookup can ask for a wait. Returning without a result then lets the statement run
    // again, so this test has to come before layout is used.
    if (TJSThread_CheckBreakProgress(state))
        return 0;
    const TDOM1PageProcs* page = Page();
    constexpr uint32_t kFocusEvents = 0x60000;
    // Both conditions must hold: the pane's layout keeps its own focus, and one of the events in
    // the mask is running. A missing procedure counts as no.
    const bool own = page->fLayoutStateFlags && (page->fLayoutStateFlags(pane) & TOVA_DOM1_LAYOUT_OWN_FOCUS) &&
                     page->fRunningEvents && (page->fRunningEvents(pane) & kFocusEvents);
    // An object without a layout item has nothing to focus, so the call ends quietly with
    // undefined.
    if (!layout || own)
        return NoValue(state);
    if (!focus) {
        if (page->fBlur)
            page->fBlur(pane, layout);
        return NoValue(state);
    }
    const int32_t index = IfIndex(state, This(self));
    // Without an input lookup an input element doesn't count as a text field, while a textarea
    // still does, because it is told by its interface alone.
    TDOMPageInput* input = pane->fInputOf ? pane->fInputOf(pane, ItemOf(state, This(self))) : nullptr;
    const bool text = index == kIfTextArea || (index == kIfInput && input &&
                                               (input->fType == TOVA_PAGEINPUT_TEXT ||
                                                input->fType == TOVA_PAGEINPUT_PASSWORD));
    const TDOMBind* bind = BindOf(state, self);
    // Text fields get mode 3 unless the host setting bit is set, and everything else gets mode 1.
    // A password field with the bit clear gets 3, a button 1, and the same password field with the
    // bit set 1.
    const int32_t mode = text && !(bind->fClass->fHostSettings & 0x4) ? 3 : 1;
    // Text entry starts only after a focus call in mode 3 has returned 0. A refused focus starts
    // nothing and the script isn't told.
    if (page->fFocus && page->fFocus(pane, layout, mode) == 0 && mode == 3 && page->fStartTextEntry)
        page->fStartTextEntry(pane, layout);
    return NoValue(state);
}

int32_t Focus(TJSThread* state, TJSValue* self, TJSObject, TJSRegArray*) { return FocusMove(state, self, true); }
int32_t Blur(TJSThread* state, TJSValue* self, TJSObject, TJSRegArray*) { return FocusMove(state, self, false); }

// Finds an event type by a walk through the table and gives null for an unknown id. Click uses the
// answer without a test, so the click type has to stay in the table.
const TDOMEventType* EventType(int32_t id)
{
    for (const TDOMEventType& type : kTDOMEventTypes)
        if (type.fId == id)
            return &type;
    return nullptr;
}

// Runs a click event on the object's layout item through the page. Without a layout item, or
// without the page's event procedure, the call does nothing and answers undefined.
int32_t Click(TJSThread* state, TJSValue* self, TJSObject, TJSRegArray*)
{
    TDOMPane* pane = nullptr;
    const tova_pix layout = TDOMObj_GetLayoutItem(state, This(self), &pane);
    if (TJSThread_CheckBreakProgress(state))
        return 0;
    const TDOM1PageProcs* page = Page();
    constexpr uint32_t kClickEvents = 0x8;
    // While a click is running in the pane, a further click() is ignored. Otherwise a click
    // handler that calls click() could start itself over and over.
    if (layout && page->fRunEvent && !(page->fRunningEvents && (page->fRunningEvents(pane) & kClickEvents))) {
        // The braces zero the fields that are not set below, so the page doesn't read leftover
        // stack contents.
        TDOMPageEvent event{};
        event.fType = EventType(TOVA_DOM_EVENT_CLICK);
        event.fTarget = layout;
        event.fFlags = event.fType->fFlags;
        page->fRunEvent(pane, layout, &event);
    }
    return NoValue(state);
}

// Runs an event object made by the script on this object. The argument is checked only when the
// object has a layout item; without one the call answers true at once, whatever was passed.
int32_t DispatchEvent(TJSThread* state, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    if (TooFew(state, self, function, 1))
        return 0;
    TDOMPane* pane = nullptr;
    const tova_pix layout = TDOMObj_GetLayoutItem(state, This(self), &pane);
    if (TJSThread_CheckBreakProgress(state))
        return 0;
    if (layout) {
        TJSValue arg;
        TJSBuiltin_Arg(state, regs, 0, &arg);
        TDOMBind* owner = nullptr;
        TDOMEventRecord* record = nullptr;
        // The order matters: the word is an object handle only if the kind says so, and the record
        // is filled only if the peek succeeds. An event object whose type isn't set yet gets the
        // same type error as a value that is no event.
        if (arg.fKind != JS_PRM_OBJECT ||
            !ScriptEngine_DOMEventObjPeekValue(state->fClass, TJSObject(arg.fWord1), &owner, &record) ||
            !record->fEvent.fType) {
            TJSThread_RaiseErrorMessage(state, kTJSError_Type, "%s", uintptr_t("not an event object"));
            return 0;
        }
        // The event is copied so that setting its target changes the copy and leaves the script's
        // event object as it was.
        TDOMPageEvent event = record->fEvent;
        event.fTarget = layout;
        if (Page()->fRunEvent)
            Page()->fRunEvent(pane, layout, &event);
    }
    // The answer is true whatever the event's handlers did, as the page's reply is not looked at.
    TJSThread_ResultBool(state, true);
    return 0;
}

int32_t CreateEvent(TJSThread* state, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    if (TooFew(state, self, function, 1))
        return 0;
    const TJSString name = StringArg(state, regs, 0);
    if (!name)
        return 0;
    // The group is worked out while the text is locked, and the string is given back before either
    // outcome, so the error path below has nothing to free.
    const uint32_t group = TDOMEvent_GroupOf(TJSList_Lock(name), TJSList_Length(name));
    TJSString_Unlock(name);
    TJSString_Release(name, -1);
    // Group 0 stands for a name that is no known event group. The script then gets
    // NOT_SUPPORTED_ERR.
    if (!group) {
        TDOMBind_ThrowDOMException(state, TOVA_DOM_EXC_NOT_SUPPORTED);
        return 0;
    }
    const TJSObject event = TDOMEvent_New(state, group, BindOf(state, self));
    if (!event)
        return 0;
    // The result takes the object before the creation lock is dropped. In the other order the
    // object would be unprotected for a moment.
    TJSThread_ResultObject(state, event);
    TJSObject_AddGCLock(state->fClass, event, -1);
    return 0;
}

// ---- Attributes ----
int32_t GetAttribute(TJSThread* state, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    if (TooFew(state, self, function, 1))
        return 0;
    const TJSFixed name = FixedArg(state, regs, 0);
    if (!name)
        return 0;
    // A property the script gave the element first; the markup's text otherwise.
    TDOMValue value;
    TJSValue_SetUndefined(&value);
    // Asking whether the property exists keeps "absent" apart from "holds undefined". A property
    // that holds undefined is still found, and is answered as text instead of being looked up in
    // the markup.
    const bool found = TJSObjObj_Has(state, This(self), name) && TJSObjObj_Get(state, This(self), name, &value);
    TJSCore_FixedRelease(name);
    // Either property call may have raised an error. Whatever value holds by then is released
    // before the handler leaves.
    if (TJSThread_HasError(state)) {
        TJSValue_Release(&value);
        return 0;
    }
    if (found) {
        TDOMValue text;
        TJSValue_SetUndefined(&text);
        // The property path answers text too, so a property holding the number 5 comes back as
        // "5".
        const bool ok = TJSValue_ToStringValue(state, &value, &text);
        TJSValue_Release(&value);
        return ok ? Answer(state, &text) : 0;
    }
    TJSValue_Release(&value);
    // The interned name is gone by now, and the markup lookup needs plain characters, so the
    // argument is converted a second time.
    const TJSString text = StringArg(state, regs, 0);
    if (!text)
        return 0;
    // The first flag chooses reading; SetAttribute passes false there to write through the same
    // function. The emptied value is used again to receive the answer.
    const bool ok = TDOMUtil_GetSetAttribute(BindOf(state, self), state, This(self), TJSList_Lock(text), &value,
                                             tova_true, tova_false);
    TJSString_Unlock(text);
    TJSString_Release(text, -1);
    return ok ? Answer(state, &value) : 0;
}

// Sets a known attribute through the class's own property put, and any other name through the
// markup attributes. Even a successful call is reported with a message and answers undefined.
int32_t SetAttribute(TJSThread* state, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    // TooFew isn't used here because a short call also sends the method message.
    if (Argc(state) < 2) {
        Report(state, self, function, TOVA_DOM_MSG_FEW_ARGUMENTS);
        Report(state, self, function, TOVA_DOM_MSG_METHOD);
        return NoValue(state);
    }
    const TJSString name = StringArg(state, regs, 0);
    const TJSString text = name ? StringArg(state, regs, 1) : 0;
    // A nil text means that one of the two conversions failed. The name is released only if it was
    // made; the error is already set.
    if (!text) {
        if (name)
            TJSString_Release(name, -1);
        return 0;
    }
    TDOMValue value;
    // The value takes over the text string, so releasing the value below is what frees it. A
    // separate release of text would be one too many.
    TJSValue_SetString(&value, text, TJSList_Length(text));
    TDOMBind* bind = BindOf(state, self);
    const int32_t type = TDOMObj_GetInterface(state->fClass, This(self));
    const TDOMAttrRecord* record = DOM1_LookupAttr(TJSList_Lock(name), TJSList_Length(name), 0);
    TJSString_Unlock(name);
    bool ok = true;
    // A name in the table isn't enough: its mask must also include this object's interface.
    // Otherwise the name is treated like an unknown one and goes to the markup attributes.
    if (record && DOMIF_TestBit(record->fMask, DOMIF_GetIndex(type))) {
        // The property is put under the table's spelling of the name, not under the script's
        // characters.
        const TJSFixed fixed = TJSCore_FixedNew(record->fToken.fName, record->fToken.fLength, kTJSCategory_JS);
        ok = fixed && kTDOMClass.fPutOwn(state, This(self), fixed, &value, 0);
        if (fixed)
            TJSCore_FixedRelease(fixed);
        else
            TJSThread_SetMemoryError(state);
    } else {
        // The name was unlocked after the table lookup, so it is locked a second time for this
        // call.
        ok = TDOMUtil_GetSetAttribute(bind, state, This(self), TJSList_Lock(name), &value, tova_false, tova_false);
        TJSString_Unlock(name);
    }
    TJSString_Release(name, -1);
    TJSValue_Release(&value);
    // A put that fails without raising an error is passed over: the script sees the same undefined
    // as after a success.
    if (!ok && TJSThread_HasError(state))
        return 0;
    Report(state, self, function, TOVA_DOM_MSG_METHOD);
    return NoValue(state);
}

int32_t GetAttributeNode(TJSThread* state, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    if (TooFew(state, self, function, 1))
        return 0;
    const TJSString name = StringArg(state, regs, 0);
    if (!name)
        return 0;
    // The name stays locked during the search, which reads its characters directly. The result
    // goes through ObjectOrNull, so a missing attribute gives null, not undefined.
    const TJSObject node = TDOMUtil_AttrNode(BindOf(state, self), state, This(self), TJSList_Lock(name),
                                             TJSList_Length(name));
    TJSString_Unlock(name);
    TJSString_Release(name, -1);
    return ObjectOrNull(state, node);
}

int32_t GetNamedItem(TJSThread* state, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    if (TooFew(state, self, function, 1))
        return 0;
    // The map holds no attributes of its own here. Its entry names the object that owns it, and
    // the search runs on that owner.
    const TDOMEntry* entry = TDOMObj_GetBindPix(state->fClass, This(self));
    const TJSString name = StringArg(state, regs, 0);
    if (!name)
        return 0;
    const TJSObject node = entry ? TDOMUtil_AttrNode(BindOf(state, self), state, TJSObject(entry->fOwner),
                                                     TJSList_Lock(name), TJSList_Length(name))
                                 : 0;
    // The name was locked only if there was an entry, so the unlock hangs on the same test.
    // Without an entry the answer is null.
    if (entry)
        TJSString_Unlock(name);
    TJSString_Release(name, -1);
    return ObjectOrNull(state, node);
}

// ---- Searches ----
int32_t GetElementById(TJSThread* state, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    if (TooFew(state, self, function, 1))
        return 0;
    const TJSString id = StringArg(state, regs, 0);
    if (!id)
        return 0;
    TDOMValue value;
    // The id is passed as a pointer into the string, so the string stays locked until the search
    // returns.
    TDOMUtil_FindElement(BindOf(state, self), state, This(self), TOVA_DOM_TRAVERSE_MODE_ID, "id", TJSList_Lock(id),
                         TJSList_Length(id), &value);
    TJSString_Unlock(id);
    TJSString_Release(id, -1);
    if (TJSThread_HasMemoryError(state))
        return 0;
    TJSThread_ResultValue(state, &value);
    return 0;
}

int32_t GetElementsByName(TJSThread* state, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    if (TooFew(state, self, function, 1))
        return 0;
    const TJSFixed name = FixedArg(state, regs, 0);
    if (!name)
        return 0;
    TDOMValue list;
    // The answer is a list object tied to this object, the method's list token and the name. The
    // elements themselves are not gathered in this handler.
    TDOMBind_NewComplexList(BindOf(state, self), state, This(self),
                            TDOMUtil_ListToken(TOVA_DOM_LIST_GETELEMENTSBYNAME), name, 0, TOVA_DOM1_NODELIST, &list);
    TJSCore_FixedRelease(name);
    return Answer(state, &list);
}

int32_t GetElementsByTagName(TJSThread* state, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    if (TooFew(state, self, function, 1))
        return 0;
    const TJSString name = StringArg(state, regs, 0);
    if (!name)
        return 0;
    const char* text = TJSList_Lock(name);
    const int32_t length = TJSList_Length(name);
    // Only a lone "*" asks for every tag. A text such as "*a" is looked up as a tag name.
    const bool every = length == 1 && text[0] == '*';
    const TToken* kind = every ? nullptr : HTMLElement_LookupName(text, length);
    // From here on only the table's entry is used, so the script's string can go before the list
    // is made.
    TJSString_Unlock(name);
    TJSString_Release(name, -1);
    // A tag name that is not in the element table gives undefined, not an empty list, so a script
    // can't read a length from it.
    if (!every && !kind)
        return NoValue(state);
    const int32_t type = TDOMObj_GetInterface(state->fClass, This(self));
    // Called on a document the method gives a node list; called on an element it gives an HTML
    // collection. This decides which list methods the script finds on the answer.
    const int32_t list_type =
        type == TOVA_DOM1_DOCUMENT || type == TOVA_DOM1_HTMLDOCUMENT ? TOVA_DOM1_NODELIST : TOVA_DOM1_HTMLCOLLECTION;
    TDOMValue list;
    // The list's key is the address of the table's own tag name, passed as a number; 0 stands for
    // every tag. A pointer into the argument string would be stale by now.
    TDOMBind_NewSimpleList(BindOf(state, self), state, This(self),
                           TDOMUtil_ListToken(TOVA_DOM_LIST_GETELEMENTSBYTAGNAME),
                           reinterpret_cast<intptr_t>(kind ? kind->fName : nullptr), 0, list_type, &list);
    return Answer(state, &list);
}

int32_t HasChildNodes(TJSThread* state, TJSValue* self, TJSObject, TJSRegArray*)
{
    TPageOutline* outline = OutlineOf(state, This(self));
    const tova_pix item = ItemOf(state, This(self));
    // An object without an outline or an item answers true without a look at the tree. Otherwise
    // the answer is whether the item has a first child.
    TJSThread_ResultBool(state, !outline || !item || TTree_FirstChild(&outline->fTree, item));
    return 0;
}

int32_t HasFeature(TJSThread* state, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    // A short call answers false, not undefined, which is why TooFew is not used.
    if (Argc(state) < 2) {
        Report(state, self, function, TOVA_DOM_MSG_FEW_ARGUMENTS);
        TJSThread_ResultBool(state, false);
        return 0;
    }
    const TJSString feature = StringArg(state, regs, 0);
    const TJSString version = feature ? StringArg(state, regs, 1) : 0;
    if (!version) {
        if (feature)
            TJSString_Release(feature, -1);
        return 0;
    }
    const char* f = TJSList_Lock(feature);
    const char* v = TJSList_Lock(version);
    const int32_t vn = TJSList_Length(version);
    // The length test guards the four reads. Setting bit 0x20 folds case, so "HTML", "html" and
    // "Html" match alike.
    const bool html = TJSList_Length(feature) == 4 && (f[0] | 0x20) == 'h' && (f[1] | 0x20) == 't' &&
                      (f[2] | 0x20) == 'm' && (f[3] | 0x20) == 'l';
    // The version must be empty or exactly "1.0". So "HTML" with "1.0" is true, while "HTML" with
    // "1" or "2.0", or "XML" with any version, is false.
    const bool answer = html && (vn == 0 || (vn == 3 && std::memcmp(v, "1.0", 3) == 0));
    TJSString_Unlock(feature);
    TJSString_Unlock(version);
    TJSString_Release(feature, -1);
    TJSString_Release(version, -1);
    TJSThread_ResultBool(state, answer);
    return 0;
}

int32_t Item(TJSThread* state, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    if (TooFew(state, self, function, 1))
        return 0;
    int32_t n = IntArg(state, regs, 0);
    TDOMBind* bind = BindOf(state, self);
    const TDOMEntry* entry = TDOMObj_GetBindPix(state->fClass, This(self));
    TJSObject found = 0;
    // An attribute map is searched through the object that owns it, other lists through
    // themselves. The index goes in by address, so n may be changed by the search. A negative
    // index skips both searches and gives null.
    if (n >= 0 && entry && IfIndex(state, This(self)) == kIfNamedNodeMap)
        found = TDOMUtil_AttrList(bind, state, TJSObject(entry->fOwner), TOVA_DOM_SEARCH_MODE_NTH, &n, nullptr, 0);
    else if (n >= 0 && entry)
        found = TDOMUtil_ListSearch(bind, state, This(self), TOVA_DOM_SEARCH_MODE_NTH, &n, nullptr, 0, 0);
    return ObjectOrNull(state, found);
}

int32_t NamedItem(TJSThread* state, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    if (TooFew(state, self, function, 1))
        return 0;
    const TJSString name = StringArg(state, regs, 0);
    if (!name)
        return 0;
    TDOMBind* bind = BindOf(state, self);
    int32_t index = 0;
    const char* text = TJSList_Lock(name);
    // Ids are searched before names, so a match by id wins even if an earlier member has the same
    // text as its name.
    TJSObject found =
        TDOMUtil_ListSearch(bind, state, This(self), TOVA_DOM_SEARCH_MODE_ID, &index, text, TJSList_Length(name), 0);
    // The second search is skipped after an error, which must reach the script as it is.
    if (!found && !TJSThread_HasError(state))
        found = TDOMUtil_ListSearch(bind, state, This(self), TOVA_DOM_SEARCH_MODE_NAME, &index, text,
                                    TJSList_Length(name), 0);
    TJSString_Unlock(name);
    TJSString_Release(name, -1);
    if (TJSThread_HasError(state) || TJSThread_CheckBreakProgress(state))
        return 0;
    // No match gives undefined here, whereas item() gives null.
    if (found)
        TJSThread_ResultObject(state, found);
    else
        TJSThread_ResultUndefined(state);
    return 0;
}

// ---- The document's stream ----
// Without the page's own answer, a pane that has its document has its network document.
bool NetDocReady(TDOMPane* pane)
{
    // A null pane counts as not ready. For open(), close() and write() that means a wait, while
    // FlushWindow drops the text.
    return pane && (Page()->fHasNetDoc ? Page()->fHasNetDoc(pane) : pane->fOutline != nullptr);
}

int32_t Open(TJSThread* state, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOMPane* pane = PaneOf(state, This(self));
    // The test comes before anything is changed, so running the statement again later repeats no
    // work.
    if (!NetDocReady(pane)) {
        TJSThread_RequestBreak(state);
        return 0;
    }
    int32_t mime = 0;
    // The content type argument is looked at only with the extended option on; otherwise it is
    // ignored and mime stays 0.
    if ((state->fContext->fOptions & kTJSOption_Extended) && Argc(state) > 0) {
        const TJSString type = StringArg(state, regs, 0);
        if (!type)
            return 0;
        const int32_t id = MIMEInfo_BuiltinByName(TJSList_Lock(type), TJSList_Length(type));
        TJSString_Unlock(type);
        TJSString_Release(type, -1);
        // A type that isn't built in becomes 0, the same as a call without a type, and raises no
        // error.
        mime = id > 0 ? id : 0;
    }
    if (Page()->fOpen)
        Page()->fOpen(pane, mime);
    return NoValue(state);
}

int32_t Close(TJSThread* state, TJSValue* self, TJSObject, TJSRegArray*)
{
    TDOMPane* pane = PaneOf(state, This(self));
    // Waits just as open() does, so that a close is not lost while the document is still on its
    // way.
    if (!NetDocReady(pane)) {
        TJSThread_RequestBreak(state);
        return 0;
    }
    if (Page()->fClose)
        Page()->fClose(pane);
    return NoValue(state);
}

int32_t Clear(TJSThread* state, TJSValue* self, TJSObject function, TJSRegArray*)
{
    TDOMPane* pane = PaneOf(state, This(self));
    // Running out of memory is the one result that raises an error. Other results, a missing pane
    // and a missing procedure all end in the message and undefined.
    if (pane && Page()->fClear && Page()->fClear(pane, TOVA_DOM1_CLEAR_DOCUMENT) == TOVA_E_NOMEM) {
        TJSThread_SetMemoryError(state);
        return 0;
    }
    Report(state, self, function, TOVA_DOM_MSG_METHOD);
    return NoValue(state);
}

// Appends a text to the window's pending text (made on first use).
bool AppendPending(TDOMWindowRecord* window, TJSString text)
{
    if (!window->fPending) {
        // The window takes its own reference, so the caller still releases the text it passed in.
        window->fPending = TJSString_Retain(text);
        return true;
    }
    TJSValue a, b;
    // Each value takes an extra reference because releasing the value drops one. Without the
    // retain, the window's or the caller's own reference would be lost.
    TJSValue_SetString(&a, TJSString_Retain(window->fPending), TJSList_Length(window->fPending));
    TJSValue_SetString(&b, TJSString_Retain(text), TJSList_Length(text));
    int32_t length = 0;
    const TJSString joined = TJSString_NewOfPair(&a, &b, &length);
    TJSValue_Release(&a);
    TJSValue_Release(&b);
    // If the join fails, the window keeps the text it had. The old text is released only once the
    // new one exists.
    if (!joined)
        return false;
    TJSString_Release(window->fPending, -1);
    window->fPending = joined;
    return true;
}

// The window's pending text to the network document of its pane, written
// from the page of the binding's own pane; the text goes in every case.
bool FlushWindow(TDOMBind* bind, TJSThread* state, TDOMWindowRecord* window)
{
    // The window lets go of its text before the write starts. Text appended while the write is
    // running then begins a new pending text and is not freed with this one.
    const TJSString pending = window->fPending;
    window->fPending = 0;
    // Having nothing to write counts as success. So does a window without a pane, but its text is
    // dropped.
    if (!pending || !window->fPane)
        return pending ? (TJSString_Release(pending, -1), true) : true;
    TDOMBind_Trace(bind->fClass, "DOMBind::docuementWrite ===========");
    const char* text = TJSList_Lock(pending);
    const int32_t length = TJSList_Length(pending);
    if (bind->fClass->fTrace) {
        // The size is four spaces, the text and the closing zero: a text of 10 characters needs 15
        // bytes. If the allocation fails, only the trace line is missing.
        if (char* line = static_cast<char*>(tova_std_memory_alloc(length + 5))) {
            std::snprintf(line, size_t(length + 5), "    %.*s", length, text);
            TDOMBind_Trace(bind->fClass, line);
            tova_std_memory_free(line);
        }
    }
    const char* url = bind->fSelfPane ? bind->fSelfPane->fURL : nullptr;
    // The text goes to the window's pane, but the address passed along is that of the binding's
    // own pane, the page doing the writing. A document that isn't ready counts as success.
    const int32_t result = NetDocReady(window->fPane) && Page()->fWrite
                               ? Page()->fWrite(window->fPane, text, length, state->fContext->fCharSet, url, state)
                               : TOVA_E_OK;
    TJSString_Unlock(pending);
    TJSString_Release(pending, -1);
    // Only running out of memory is a failure to the callers; other write errors are passed over.
    return result != TOVA_E_NOMEM;
}

// Shared by write() and writeln(). It joins the arguments, adds them to the window's pending text
// and flushes that text at once.
int32_t Write(TJSThread* state, TJSValue* self, TJSObject function, TJSRegArray* regs, bool line)
{
    // The object test comes first because the helpers below read self as a DOM object's handle.
    if (self->fKind != JS_PRM_OBJECT || !TDOMObj_IsDOMObj(state->fClass, This(self))) {
        TJSThread_RaiseErrorMessage(state, kTJSError_Type, "%s", uintptr_t("not a DOM object"));
        return 0;
    }
    // This holds for writeln() too: without an argument it writes nothing, not even the line feed.
    if (TooFew(state, self, function, 1))
        return 0;
    TDOMPane* pane = PaneOf(state, This(self));
    // The wait is asked for before any text is added to the window, so running the statement again
    // can't write the same text twice.
    if (!NetDocReady(pane)) {
        TJSThread_RequestBreak(state);
        return 0;
    }
    // The arguments are joined with nothing between them, so write("a", 1) gives "a1". TooFew has
    // made sure that the last index is at least 0.
    const TJSString text = TJSRegArray_Join(state, regs, 0, Argc(state) - 1, "", 0);
    if (!text) {
        if (!TJSThread_HasError(state))
            TJSThread_SetMemoryError(state);
        return 0;
    }
    TDOMWindowRecord* window = TDOMObj_GetWindowPix(state->fClass, This(self));
    bool ok = AppendPending(window, text);
    TJSString_Release(text, -1);
    if (ok && line) {
        const TJSString feed = TJSString_New("\n", 1);
        // The feed is made and released here, while the window holds its own reference. With "ab"
        // pending the text becomes "ab" and a line feed.
        ok = feed && AppendPending(window, feed);
        if (feed)
            TJSString_Release(feed, -1);
    }
    // The flush stands first in the test so that it runs even after a failed append. Text that did
    // get in is then written now and doesn't turn up in a later call.
    if (!FlushWindow(BindOf(state, self), state, window) || !ok) {
        TJSThread_SetMemoryError(state);
        return 0;
    }
    return NoValue(state);
}

int32_t WriteText(TJSThread* state, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    return Write(state, self, function, regs, false);
}
int32_t WriteLine(TJSThread* state, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    return Write(state, self, function, regs, true);
}

// ---- Controls, forms and nodes ----
int32_t SelectText(TJSThread* state, TJSValue* self, TJSObject, TJSRegArray*)
{
    TDOMValue unused;
    TJSValue_SetUndefined(&unused);
    // A false answer ends the call without setting a result, so the error or wait left by the
    // function takes effect.
    if (!TDOMUtil_InputState(BindOf(state, self), state, This(self), "select", &unused, tova_false))
        return 0;
    return NoValue(state);
}

int32_t Remove(TJSThread* state, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    if (TooFew(state, self, function, 1))
        return 0;
    const TJSString text = StringArg(state, regs, 0);
    if (!text)
        return 0;
    // The index is read from the digits of the argument's text, not through IntArg. So "1.5",
    // "-1", " 2" and an empty text choose no option, whereas a number conversion would turn some
    // of them into an index.
    const char* digits = TJSList_Lock(text);
    const int32_t length = TJSList_Length(text);
    int64_t index = length > 0 ? 0 : -1;
    // Any other character sets -1, which also ends the loop: "12" goes 0, 1, 12, and "1x" goes 0,
    // 1, -1. The limit is tested before multiplying, so the 64-bit value can't overflow however
    // long the text is.
    for (int32_t i = 0; i < length && index >= 0; ++i)
        index = digits[i] >= '0' && digits[i] <= '9' && index < 0x7FFFFFFF ? index * 10 + (digits[i] - '0') : -1;
    TJSString_Unlock(text);
    TJSString_Release(text, -1);
    TDOMPane* pane = PaneOf(state, This(self));
    TDOMPageInput* select = pane && pane->fInputOf ? pane->fInputOf(pane, ItemOf(state, This(self))) : nullptr;
    // The select itself heads the chain, and its next link is option 0. Index 2 therefore takes
    // two more steps, and an index past the end leaves null, so nothing is removed.
    TDOMPageInput* option = select && index >= 0 ? select->fNextOption : nullptr;
    for (int64_t i = 0; option && i < index; ++i)
        option = option->fNextOption;
    if (option && Page()->fRemoveOption) {
        TPageOutline* outline = pane->fOutline;
        // The item is kept before the page removes the option, so that nothing is read from the
        // option record afterwards.
        const tova_pix item = option->fItem;
        Page()->fRemoveOption(pane, select, option);
        // The item is unchained only if it still has a parent, since the page's own removal may
        // already have taken it out of the tree.
        if (TTree_Parent(&outline->fTree, item))
            TTree_Unchain(&outline->fTree, item);
        TDOMValue list;
        // Asks for this select's options list and resets it. That has to follow the removal, or
        // the list could pick up the option again.
        if (const TJSObject options = TDOMBind_NewSimpleList(BindOf(state, self), state, This(self),
                                                             TDOMUtil_ListToken(TOVA_DOM_LIST_OPTIONS), 0, 0,
                                                             TOVA_DOM1_HTMLCOLLECTION, &list))
            TDOMBind_ResetList(BindOf(state, self), state, options);
        // An error from the list ends the call, but the option has already been removed by then.
        if (TJSThread_HasError(state))
            return 0;
    }
    return NoValue(state);
}

// Shared by submit() and reset(). It needs both a layout item and the page's form record, and
// passes the action to the page.
int32_t FormAction(TJSThread* state, TJSValue* self, bool submit)
{
    TDOMPane* pane = nullptr;
    const tova_pix layout = TDOMObj_GetLayoutItem(state, This(self), &pane);
    if (TJSThread_CheckBreakProgress(state))
        return 0;
    TDOMPageForm* form = pane && pane->fFormOf ? pane->fFormOf(pane, ItemOf(state, This(self))) : nullptr;
    // A missing layout item or form is taken as not there yet, so the statement waits and no error
    // is raised.
    if (!layout || !form) {
        TJSThread_RequestBreak(state);
        return 0;
    }
    if (!submit && Page()->fReset)
        Page()->fReset(pane, form);
    else if (submit && Page()->fSubmit) {
        uint32_t mask = 0;
        // The origin is worked out from the running script, so that the page gets it together with
        // the request.
        const int32_t origin = TDOMBind_RequestOrigin(state, This(self), &mask);
        // A form with an empty target passes null instead of an empty string.
        Page()->fSubmit(pane, form, form->fTarget[0] ? form->fTarget : nullptr, uint32_t(origin));
    }
    return NoValue(state);
}

int32_t Submit(TJSThread* state, TJSValue* self, TJSObject, TJSRegArray*) { return FormAction(state, self, true); }
int32_t Reset(TJSThread* state, TJSValue* self, TJSObject, TJSRegArray*) { return FormAction(state, self, false); }

// Replaces one text node by another by copying text: the new node's value is written into the old
// node. The tree is not changed, so the new node isn't moved or attached.
int32_t ReplaceChild(TJSThread* state, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    if (TooFew(state, self, function, 2))
        return 0;
    TJSClass* engine = state->fClass;
    TJSValue fresh, old;
    TJSBuiltin_Arg(state, regs, 0, &fresh);
    TJSBuiltin_Arg(state, regs, 1, &old);
    // The tests go from cheap to specific, each relying on the one before: an object, a DOM
    // object, a Text node, and one in the same pane as this node. Other kinds of node end in
    // undefined without an error.
    auto text_node = [&](const TJSValue& v) {
        return v.fKind == JS_PRM_OBJECT && TDOMObj_IsDOMObj(engine, TJSObject(v.fWord1)) &&
               TDOMObj_GetInterface(engine, TJSObject(v.fWord1)) == TOVA_DOM1_TEXT &&
               TDOMObj_GetPane(engine, TJSObject(v.fWord1)) == PaneOf(state, This(self));
    };
    if (!text_node(fresh) || !text_node(old))
        return NoValue(state);
    TPageOutline* outline = OutlineOf(state, This(self));
    const tova_pix old_item = ItemOf(state, TJSObject(old.fWord1));
    // The old node must be a direct child of this one; a deeper descendant gives NOT_FOUND_ERR.
    if (!outline || TTree_Parent(&outline->fTree, old_item) != ItemOf(state, This(self))) {
        TDOMBind_ThrowDOMException(state, TOVA_DOM_EXC_NOT_FOUND);
        return 0;
    }
    TDOMBind* bind = BindOf(state, self);
    const TDOMAttrRecord* node_value = DOM1_LookupAttr("nodeValue", 9, 0);
    TDOMValue text;
    TJSValue_SetUndefined(&text);
    // With "b" in the new node and "a" in the old, this reads "b" and the put below stores it in
    // the old node. Both go through the nodeValue attribute's own handler.
    if (!DOM1_RWAttr_DOMString_nodeValue(bind, state, TJSObject(fresh.fWord1), node_value, &text, TOVA_DOM_ATTR_GET))
        return 0;
    const bool ok = DOM1_RWAttr_DOMString_nodeValue(bind, state, TJSObject(old.fWord1), node_value, &text,
                                                    TOVA_DOM_ATTR_PUT);
    TJSValue_Release(&text);
    if (!ok)
        return 0;
    // The old node is answered, but it already shows the new text: in the example above its
    // nodeValue is now "b".
    TJSThread_ResultObject(state, TJSObject(old.fWord1));
    return 0;
}

int32_t SubstringData(TJSThread* state, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    if (TooFew(state, self, function, 2))
        return 0;
    const int32_t offset = IntArg(state, regs, 0);
    const int32_t count = IntArg(state, regs, 1);
    TPageOutline* outline = OutlineOf(state, This(self));
    TOutlineText text{};
    // An object whose item holds no text answers undefined and raises no exception.
    if (!outline || !TextItem(outline, ItemOf(state, This(self)), &text))
        return NoValue(state);
    // An offset equal to the length is allowed and gives an empty string; one more gives
    // INDEX_SIZE_ERR.
    if (offset < 0 || count < 0 || offset > text.fLength) {
        TDOMBind_ThrowDOMException(state, TOVA_DOM_EXC_INDEX_SIZE);
        return 0;
    }
    const int32_t available = text.fLength - offset;
    // The count is cut to what is left: a length of 10, offset 7 and count 5 leave 3 characters.
    // Comparing with the remainder avoids adding offset and count, which could overflow for a very
    // large count.
    const int32_t n = count < available ? count : available;
    const char* buffer = TPageOutline_LockText(outline);
    // The outline's buffer holds the text of many items, so the item's own offset is added first.
    // The string is made while the buffer is locked, and the unlock comes before the nil test so
    // that both paths reach it.
    const TJSString s = TDOMBind_NewString(state, buffer + text.fOffset + offset, n > 0 ? n : 0);
    TPageOutline_UnlockText(outline);
    if (!s)
        return 0;
    TJSThread_ResultString(state, s);
    TJSString_Release(s, -1);
    return 0;
}

// ---- The tables ----
struct Mask {
    // One bit for each interface index, 96 in all. Index n sits in word n / 32 at bit n % 32.
    uint32_t fWords[3];
};
constexpr Mask operator|(Mask a, Mask b)
{
    return {{a.fWords[0] | b.fWords[0], a.fWords[1] | b.fWords[1], a.fWords[2] | b.fWords[2]}};
}
// Index 40, for example, sets bit 8 of word 1. An index of 96 or more would run past the words,
// which the compiler rejects in the constant tables below.
constexpr Mask Bits(std::initializer_list<int32_t> bits)
{
    Mask m{};
    for (int32_t n : bits)
        m.fWords[n / 32] |= 1u << (n % 32);
    return m;
}
// The first index is included and the last is not, so a range ending in kIfCount reaches the final
// interface.
constexpr Mask Range(int32_t from, int32_t to)
{
    Mask m{};
    for (int32_t n = from; n < to; ++n)
        m.fWords[n / 32] |= 1u << (n % 32);
    return m;
}
constexpr Mask Without(Mask m, std::initializer_list<int32_t> bits)
{
    for (int32_t n : bits)
        m.fWords[n / 32] &= ~(1u << (n % 32));
    return m;
}
// Lists what is not a node, so an interface added later counts as a node unless it is named here.
constexpr Mask kNodes = Without(Range(0, kIfCount), {kIfDOMImplementation, kIfNodeList, kIfNamedNodeMap, kIfHTMLCollection});
// Relies on the order of the interface indexes: everything from kIfHTMLElement to the end is taken
// to be an element. An interface of another kind added there would get the element methods.
constexpr Mask kElements = Bits({kIfElement}) | Range(kIfHTMLElement, kIfCount);
constexpr Mask kDocuments = Bits({kIfDocument, kIfHTMLDocument});
constexpr Mask kCharData = Bits({kIfCharacterData, kIfText, kIfComment, kIfCDATASection});
constexpr Mask kLists = Bits({kIfNodeList, kIfNamedNodeMap, kIfHTMLCollection});
constexpr Mask kAll = Range(0, kIfCount);
constexpr Mask kFocusable = Bits({kIfSelect, kIfInput, kIfTextArea, kIfButton, kIfAnchor});
constexpr Mask kTables = Bits({kIfTable, kIfTableSection});

// fArgs is the count that Stub checks and that goes into the method record. The other handlers
// test their own minimum, so open() can stand at 0 and still read a type.
struct MethodRow {
    const char* fName;
    int32_t fArgs;
    TJSNative fHandler;
    Mask fMask;
};

// A row's position is its id for lookups without a name, so a new row shifts the ids after it. The
// names stand in byte order, capitals before small letters, which is why createCDATASection
// precedes createCaption.
constexpr MethodRow kMethods[] = {
    {"add", 2, Stub, Bits({kIfSelect})},
    {"addEventListener", 3, Stub, kNodes},
    {"appendChild", 1, Stub, kNodes},
    {"appendData", 1, Stub, kCharData},
    {"blur", 0, Blur, kFocusable},
    {"clear", 0, Clear, Bits({kIfHTMLDocument})},
    {"click", 0, Click, Bits({kIfInput, kIfButton, kIfAnchor})},
    {"cloneNode", 1, Stub, kNodes},
    {"close", 0, Close, Bits({kIfHTMLDocument})},
    {"createAttribute", 1, Stub, kDocuments},
    {"createCDATASection", 1, Stub, kDocuments},
    {"createCaption", 0, Stub, Bits({kIfTable})},
    {"createComment", 1, Stub, kDocuments},
    {"createDocumentFragment", 0, Stub, kDocuments},
    {"createElement", 1, Stub, kDocuments},
    {"createEntityReference", 1, Stub, kDocuments},
    {"createEvent", 1, CreateEvent, kDocuments},
    {"createProcessingInstruction", 2, Stub, kDocuments},
    {"createTFoot", 0, Stub, Bits({kIfTable})},
    {"createTHead", 0, Stub, Bits({kIfTable})},
    {"createTextNode", 1, Stub, kDocuments},
    {"deleteCaption", 0, Stub, Bits({kIfTable})},
    {"deleteCell", 1, Stub, Bits({kIfTableRow})},
    {"deleteData", 2, Stub, kCharData},
    {"deleteRow", 1, Stub, kTables},
    {"deleteTFoot", 0, Stub, Bits({kIfTable})},
    {"deleteTHead", 0, Stub, Bits({kIfTable})},
    {"dispatchEvent", 1, DispatchEvent, kNodes},
    {"focus", 0, Focus, kFocusable},
    {"getAttribute", 1, GetAttribute, kElements},
    {"getAttributeNode", 1, GetAttributeNode, kElements},
    {"getElementById", 1, GetElementById, Bits({kIfHTMLDocument})},
    {"getElementsByName", 1, GetElementsByName, Bits({kIfHTMLDocument})},
    {"getElementsByTagName", 1, GetElementsByTagName, kDocuments | kElements},
    {"getNamedItem", 1, GetNamedItem, Bits({kIfNamedNodeMap})},
    {"hasChildNodes", 0, HasChildNodes, kNodes},
    {"hasFeature", 2, HasFeature, Bits({kIfDOMImplementation})},
    {"insertBefore", 2, Stub, kNodes},
    {"insertCell", 1, Stub, Bits({kIfTableRow})},
    {"insertData", 2, Stub, kCharData},
    {"insertRow", 1, Stub, kTables},
    {"item", 1, Item, kLists},
    {"namedItem", 1, NamedItem, Bits({kIfHTMLCollection})},
    {"normalize", 0, Stub, kElements},
    {"open", 0, Open, Bits({kIfHTMLDocument})},
    {"remove", 1, Remove, Bits({kIfSelect})},
    {"removeAttribute", 1, Stub, kElements},
    {"removeAttributeNode", 1, Stub, kElements},
    {"removeChild", 1, Stub, kNodes},
    {"removeEventListener", 3, Stub, kNodes},
    {"removeNamedItem", 1, Stub, Bits({kIfNamedNodeMap})},
    {"replaceChild", 2, ReplaceChild, kNodes},
    {"replaceData", 3, Stub, kCharData},
    {"reset", 0, Reset, Bits({kIfForm})},
    {"select", 0, SelectText, Bits({kIfInput, kIfTextArea})},
    {"setAttribute", 2, SetAttribute, kElements},
    {"setAttributeNode", 1, Stub, kElements},
    {"setNamedItem", 1, Stub, Bits({kIfNamedNodeMap})},
    {"splitText", 1, Stub, Bits({kIfText, kIfCDATASection})},
    {"submit", 0, Submit, Bits({kIfForm})},
    {"substringData", 2, SubstringData, kCharData},
    {"toString", 0, ToString, kAll},
    {"valueOf", 0, ToString, kAll},
    {"write", 1, WriteText, Bits({kIfHTMLDocument})},
    {"writeln", 1, WriteLine, Bits({kIfHTMLDocument})},
};
// The lookup below is built with this constant while the arrays take their size from the rows. If
// the two differed, the lookup would miss rows or run past the end.
static_assert(std::size(kMethods) == TOVA_DOM1_METHOD_COUNT);

// The style module's interfaces: CSS2Properties 0, StyleSheetList 1, StyleSheet 2, MediaList 3.
constexpr MethodRow kStyleMethods[] = {
    {"append", 1, Stub, Bits({3})},
    {"delete", 1, Stub, Bits({3})},
    {"item", 1, Stub, Bits({1, 3})},
    {"toString", 0, ToString, Bits({0, 1, 2, 3})},
    {"valueOf", 0, ToString, Bits({0, 1, 2, 3})},
};

// The records and the heads that the name lookup starts from are kept together, both sized by the
// number of rows.
template <size_t N>
struct MethodTable {
    TDOMMethodRecord fRows[N];
    int16_t fHeads[N];
};

// Builds the finished table at compile time: it gathers the names, has the token module lay them
// out, and then adds each row's handler, argument count and mask to its token.
template <size_t N>
constexpr MethodTable<N> LayOut(const MethodRow (&rows)[N])
{
    struct Names {
        const char* fNames[N];
    } names{};
    for (size_t i = 0; i < N; ++i)
        names.fNames[i] = rows[i].fName;
    const auto tokens = TTokenTable_LayOut<N, false, TToken>(names.fNames);
    MethodTable<N> t{};
    for (size_t i = 0; i < N; ++i) {
        // Token i belongs to row i, so the rows keep their order and their ids.
        t.fRows[i].fToken = tokens.fEntries[i];
        t.fRows[i].fArgCount = rows[i].fArgs;
        t.fRows[i].fHandler = rows[i].fHandler;
        for (int32_t k = 0; k < 3; ++k)
            t.fRows[i].fMask[k] = rows[i].fMask.fWords[k];
        t.fHeads[i] = tokens.fHeads[i];
    }
    return t;
}

constexpr auto kMethodTable = LayOut(kMethods);
constexpr auto kStyleTable = LayOut(kStyleMethods);
// The record size is passed as the step from one entry to the next, because the lookup walks
// tokens that sit inside larger records.
constexpr TTokenTable kMethodLookup{kMethodTable.fRows, int16_t(sizeof(TDOMMethodRecord)),
                                    int16_t(TOVA_DOM1_METHOD_COUNT), 0, kMethodTable.fHeads};
constexpr TTokenTable kStyleLookup{kStyleTable.fRows, int16_t(sizeof(TDOMMethodRecord)),
                                   int16_t(TOVA_DOM2_METHOD_COUNT), 0, kStyleTable.fHeads};

// A name, if given, decides alone and the id is ignored; the id counts only when the name is null.
// An id out of range gives null.
template <size_t N>
const TDOMMethodRecord* Lookup(const MethodTable<N>& table, const TTokenTable& lookup, const char* name,
                               int32_t length, int32_t id)
{
    if (!name)
        return id >= 0 && size_t(id) < N ? &table.fRows[id] : nullptr;
    // The cast from token to record holds only while fToken is the first member of
    // TDOMMethodRecord.
    return reinterpret_cast<const TDOMMethodRecord*>(TToken_LookupSS(&lookup, name, length));
}

}  // namespace

// Finds a record by name or id but does not test its interface mask, so a caller has to check that
// the method applies to its object.
const TDOMMethodRecord* DOM1_LookupMethod(const char* name, int32_t length, int32_t id)
{
    return Lookup(kMethodTable, kMethodLookup, name, length, id);
}

// Works as the level-1 lookup does, but the mask bits in these records count the style module's
// own interfaces from 0 and can't be compared with level-1 indexes.
const TDOMMethodRecord* DOM2_LookupStyleMethod(const char* name, int32_t length, int32_t id)
{
    return Lookup(kStyleTable, kStyleLookup, name, length, id);
}

// Writes out the pending text of each window of the binding. False means that at least one write
// ran out of memory; no error is raised here, so that is left to the caller.
tova_bool TDOMBind_FlushWrites(TDOMBind* bind, TJSThread* state)
{
    bool ok = true;
    for (TDOMWindowRecord* window = bind->fWindows; window; window = window->fNext)
        ok = FlushWindow(bind, state, window) && ok;
    return ok;
}

}  // namespace tova2
