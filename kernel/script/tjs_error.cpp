/*
 * Makes error objects for two callers: scripts, through the constructors in kJSErrConstructors,
 * and the engine, through JSErr_NewOfPending, which turns the thread's pending error into an
 * object. Both paths meet in TJSObject_NewErrorOfKind, which looks up the type's prototype by
 * constructor name; MakePrototype builds those prototypes. The type number, 0 to 6, ties the parts
 * together: it indexes kTypes and is the template argument of each constructor and prototype
 * maker. Name and code normally come from the prototype, while the message is put on the object
 * itself.
 */
#include "script/tjs_error.h"

#include <cmath>

#include "script/tjs_builtin.h"
#include "script/tjs_interp.h"
#include "script/tjs_engine_global.h"
#include "script/tjs_string.h"

// Property access is that of a plain object. The call and construct slots are nil, so using an
// error object as a function raises a TypeError.
const TJSClassOps kTJSErrorClass = {
    "Error", "object", TJSObjObj_Get, TJSObjObj_Put, TJSObject_ReadOnlyOwn, TJSObjObj_Has,
    TJSObjObj_Delete, TJSObjObj_DefaultValue, TJSObjObj_Enumerate, nullptr, nullptr, nullptr, nullptr,
    7, nullptr, nullptr, nullptr, nullptr, nullptr, false, nullptr,
};

namespace {

struct ErrorType {
    const char* fName;
    int32_t fLength;
    int32_t fCode;  // of extended mode; 0: NaN
};
// The row number is the type number, so rows must stay in the order of the kTJSError_ constants;
// lengths leave out the closing NUL.
const ErrorType kTypes[7] = {
    {"Error", 5, 0},           {"EvalError", 9, 106},  {"RangeError", 10, 101}, {"ReferenceError", 14, 102},
    {"SyntaxError", 11, 103}, {"TypeError", 9, 104},  {"URIError", 8, 105},
};

bool PutText(TJSThread* thr, TJSObject obj, const char* name, const char* text, int32_t n, uint32_t attrs)
{
    TJSValue v;
    if (!TJSBuiltin_TextValue(thr, text, n, &v))
        return false;
    const bool ok = TJSBuiltin_PutMember(thr, obj, name, &v, attrs);
    TJSValue_Release(&v);
    return ok;
}

// name and message stand in registers 0 and 1 from the first entry on: an
// object's conversion to a string is a call, after which this is entered again.
int32_t ErrorToString(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    // Only object-ness is tested: name and message are read as ordinary properties, so any object
    // with those two will do.
    if (self->fKind != JS_PRM_OBJECT)
        return TJSBuiltin_RaiseNotGeneric(thr, self), -1;
    // Frame word 0 is 0 on the first entry and 1 once both registers are filled. A later entry
    // must not read the properties again, or it would replace a converted string with the object
    // it came from.
    if (TJSThread_FrameUserData(thr, 0) == 0) {
        const TJSObject obj = TJSObject(self->fWord1);
        TJSValue name, message;
        TJSObject_GetCS(thr, obj, "name", &name);
        TJSObject_GetCS(thr, obj, "message", &message);
        // The registers are emptied first, so that arguments passed by the script cannot shift
        // name and message away from 0 and 1.
        const bool held = !TJSThread_HasError(thr) && TJSRegArray_SetLength(thr, regs, 0) &&
                          TJSRegArray_Push(thr, regs, &name) && TJSRegArray_Push(thr, regs, &message);
        TJSValue_Release(&name);
        TJSValue_Release(&message);
        if (!held)
            return TJSBuiltin_Fail(thr);
        TJSThread_SetFrameUserData(thr, 0, 1);
    }
    const TJSString name_text = TJSRegArray_GetResolved(thr, regs, 0);
    // The message is resolved only after the name is a string, so that one conversion runs at a
    // time; nil from either means a failure or a conversion call still to finish.
    const TJSString message_text = name_text ? TJSRegArray_GetResolved(thr, regs, 1) : 0;
    if (!message_text)
        return TJSBuiltin_Pending(thr);
    // The resolved registers are string values: their own lengths keep NUL bytes.
    TJSValue name_value, message_value;
    TJSRegArray_Get(regs, 0, &name_value);
    TJSRegArray_Get(regs, 1, &message_value);
    const TJSString s = TJSString_New(nullptr, 0);
    bool ok = s != 0;
    int32_t length = 0;
    if (ok) {
        TJSStringCursor c;
        TJSString_BeginEdit(s, &c);
        // The separator is added even for an empty part: "TypeError" and "bad" give "TypeError:
        // bad", and an empty message gives "Error: ".
        ok = TJSString_AppendValue(s, &c, &name_value) && TJSString_AppendCS(s, &c, ": ") &&
             TJSString_AppendValue(s, &c, &message_value);
        // The edit is closed after a failed append too, before the string is released below.
        length = TJSString_EndEdit(s, &c);
    }
    if (!ok) {
        if (s)
            TJSString_Release(s, -1);
        TJSThread_SetMemoryError(thr);
        return -1;
    }
    TJSValue v;
    TJSValue_SetString(&v, s, length);
    return TJSBuiltin_Answer(thr, &v);
}

const TJSMemberEntry kToString = {TJSObject_CreateNativeMember, "toString", 8, ErrorToString, JS_ATTR_DONTENUM, 0};

// Sets the own message of a new error object (don't-delete).
bool PutMessage(TJSThread* thr, TJSObject obj, const TJSValue* text)
{
    return TJSBuiltin_PutMember(thr, obj, "message", text, JS_ATTR_DONTDELETE);
}

// The this value is ignored, so a plain call and a construction both answer with a new error
// object.
template <int32_t Type>
int32_t Construct(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    TJSValue text;
    // The text comes before the object: a conversion may enter this routine again, and an object
    // made earlier would be made once per entry. With no arguments the message is an own empty
    // string.
    const bool have_text = TJSThread_ArgCount(thr) > 0 ? TJSBuiltin_ArgString(thr, regs, 0, &text)
                                                      : TJSBuiltin_TextValue(thr, "", 0, &text);
    if (!have_text)
        return TJSBuiltin_Pending(thr);
    const TJSObject obj = TJSObject_NewErrorOfKind(thr, Type);
    const bool ok = obj && PutMessage(thr, obj, &text);
    TJSValue_Release(&text);
    if (!ok) {
        if (obj)
            TJSObject_AddGCLock(thr->fClass, obj, -1);
        return TJSBuiltin_Fail(thr);
    }
    return TJSBuiltin_AnswerObject(thr, obj);
}

// The prototype of a type: an error object whose prototype is Error.prototype
// (Object.prototype for Error itself), with its name, an empty message and,
// in extended mode, the type's code.
template <int32_t Type>
TJSObject MakePrototype(TJSThread* thr, TJSObject)
{
    TJSClass* cls = thr->fClass;
    const TJSObject proto = TJSBuiltin_NewPrototype(thr, &kTJSErrorClass);
    if (!proto)
        return 0;
    const ErrorType& t = kTypes[Type];
    bool ok = true;
    // Error itself must skip this lookup, which would ask for the very prototype being made here.
    if (Type != kTJSError_Error) {
        const TJSObject base = TJSContext_PrototypeOf(thr, "Error", 5, -1);
        ok = base != 0;
        if (ok)
            TJSObject_SetPrototype(cls, proto, base);
    }
    ok = ok && PutText(thr, proto, "name", t.fName, t.fLength, JS_ATTR_DONTENUM) &&
         PutText(thr, proto, "message", "", 0, JS_ATTR_DONTENUM);
    if (ok && thr->fContext && (thr->fContext->fOptions & kTJSOption_Extended)) {
        TJSValue code;
        // A type without a code answers NaN: code is NaN on Error.prototype but 104 on
        // TypeError.prototype.
        if (t.fCode)
            TJSValue_SetInt(&code, t.fCode);
        else
            TJSValue_SetNumber(&code, JS_PRM_NAN, NAN);
        ok = TJSBuiltin_PutMember(thr, proto, "code", &code, 0);
    }
    // The other six types find toString through their prototype, Error.prototype.
    if (ok && Type == kTJSError_Error)
        ok = TJSObject_DefineDelayed(thr, proto, &kToString);
    if (!ok) {
        TJSBuiltin_Fail(thr);
        return TJSBuiltin_Discard(thr, proto);
    }
    return proto;
}

// The name must be a string literal, since sizeof counts its array: "URIError" takes 9 bytes,
// giving length 8.
#define TJS_ERROR_CONSTRUCTOR(type, name)                                                                    \
    {TJSGlobal_CreateConstructor, name, int32_t(sizeof(name) - 1), Construct<type>, JS_ATTR_DONTENUM, 1, \
     MakePrototype<type>}

}  // namespace

// Names must match those in kTypes, by which TJSObject_NewErrorOfKind looks the prototypes up.
const TJSMemberEntry kJSErrConstructors[7] = {
    TJS_ERROR_CONSTRUCTOR(kTJSError_Error, "Error"),
    TJS_ERROR_CONSTRUCTOR(kTJSError_Eval, "EvalError"),
    TJS_ERROR_CONSTRUCTOR(kTJSError_Range, "RangeError"),
    TJS_ERROR_CONSTRUCTOR(kTJSError_Reference, "ReferenceError"),
    TJS_ERROR_CONSTRUCTOR(kTJSError_Syntax, "SyntaxError"),
    TJS_ERROR_CONSTRUCTOR(kTJSError_Type, "TypeError"),
    TJS_ERROR_CONSTRUCTOR(kTJSError_URI, "URIError"),
};
#undef TJS_ERROR_CONSTRUCTOR

const char* JSErr_TypeName(int32_t type, int32_t* length)
{
    if (type < 0 || type > 6) {
        *length = 0;
        return nullptr;
    }
    *length = kTypes[type].fLength;
    return kTypes[type].fName;
}

TJSObject TJSObject_NewErrorOfKind(TJSThread* thr, int32_t type)
{
    int32_t n = 0;
    const char* name = JSErr_TypeName(type, &n);
    TJS_ASSERT(name != nullptr);
    if (!name)
        return 0;
    const TJSObject obj = TJSObject_NewPlain(thr, TOVA_JSGC_GEN_TEMPORARY);
    if (!obj) {
        TJSThread_SetMemoryError(thr);
        return 0;
    }
    TJSObject_SetClass(thr->fClass, obj, &kTJSErrorClass);
    const TJSObject proto = TJSContext_PrototypeOf(thr, name, n, -1);
    if (proto)
        TJSObject_SetPrototype(thr->fClass, obj, proto);
    // A global without the error constructors: the object names its type
    // itself, with the empty message the prototype would give.
    else if (!TJSThread_HasMemoryError(thr) && PutText(thr, obj, "name", name, n, JS_ATTR_DONTENUM))
        (void)PutText(thr, obj, "message", "", 0, JS_ATTR_DONTENUM);
    // Tests the thread's flag, not just this function's own steps: a memory error already set on
    // entry would discard a good object.
    return TJSThread_HasMemoryError(thr) ? TJSBuiltin_Discard(thr, obj) : obj;
}

TJSObject JSErr_NewOfPending(TJSThread* thr)
{
    // The pending flags are set aside so that the making of the object can
    // tell its own shortage from the error it describes.
    const uint32_t pending = thr->fFlags & (kTJSThread_ErrorPending | kTJSThread_MemoryError);
    thr->fFlags &= ~pending;
    const TJSObject obj = TJSObject_NewErrorOfKind(thr, thr->fErrorType);
    bool ok = obj != 0;
    // Without a message no own property is made, and the prototype's empty one shows through.
    if (ok && thr->fErrorMessage) {
        TJSValue text;
        TJSValue_SetString(&text, thr->fErrorMessage, TJSList_Length(thr->fErrorMessage));
        ok = PutMessage(thr, obj, &text);
    }
    if (ok && thr->fErrorType == kTJSError_Syntax && thr->fErrorLine) {
        TJSValue line;
        TJSValue_SetInt(&line, thr->fErrorLine);
        ok = TJSBuiltin_PutMember(thr, obj, "lineNumber", &line, JS_ATTR_DONTDELETE);
    }
    const uint32_t short_now = thr->fFlags & kTJSThread_MemoryError;
    // Flags are only added back, so a shortage met while making the object stays set beside the
    // error that was pending.
    thr->fFlags |= pending | short_now;
    return !ok && obj ? TJSBuiltin_Discard(thr, obj) : obj;
}
