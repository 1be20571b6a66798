// What the String, RegExp, Date and Math built-ins share: reading their
// arguments, converting them, the construction test, result arrays and the
// answer of a native routine.
#pragma once

#include <cstdint>

#include "script/tjs_object.h"
#include "script/tjs_regs.h"

// The arguments of the running native routine: their count (the frame's,
// which a conversion's call leaves alone), a plain copy of argument i
// (undefined beyond them).
int32_t TJSBuiltin_Argc(const TJSThread* thr);
void TJSBuiltin_Arg(const TJSThread* thr, const TJSRegArray* regs, int32_t i, TJSValue* out);
bool TJSBuiltin_HasArg(const TJSThread* thr, int32_t i);

// Arguments from..argc-1 made primitives in place: an object (other than a
// wrapped primitive or one of class `keep`, nil for none) has its toString or valueOf run by the
// interpreter (hint 1 string, 2 number, 0 none), whose result comes back
// into its register. False while such a call runs, or with its error: the
// routine then returns and is entered again with the primitive in place.
bool TJSBuiltin_PrimitiveArgs(TJSThread* thr, TJSRegArray* regs, int32_t from, int32_t hint,
                              const TJSClassOps* keep = nullptr);
// The same with a hint per argument: hints[i] is '0', '1' or '2' for argument
// i, the last one standing for the arguments after it.
bool TJSBuiltin_PrimitiveArgsAs(TJSThread* thr, TJSRegArray* regs, int32_t from, const char* hints,
                                const TJSClassOps* keep = nullptr);

// `self` as a primitive into out: a wrapped primitive or a primitive as it
// is, another object through its toString or valueOf (hint 1), run by the
// interpreter into the register after the arguments. False while that call
// runs or with its error, as for the arguments.
bool TJSBuiltin_PrimitiveThis(TJSThread* thr, TJSRegArray* regs, const TJSValue* self, TJSValue* out);

// The text of a value: primitives by the value-to-text conversion, wrappers by
// their own value, other objects by their "[object …]" text (their toString
// runs once the interpreter's conversion readers start calls). A new counted
// string with its length; nil and the memory error when short.
TJSString TJSBuiltin_ToString(TJSThread* thr, const TJSValue* v, int32_t* length);
// The same into a string value (counted).
bool TJSBuiltin_ToStringValue(TJSThread* thr, const TJSValue* v, TJSValue* out);
// Number conversion; wrappers give their own value's number, other objects NaN.
void TJSBuiltin_ToNumber(TJSThread* thr, const TJSValue* v, TJSValue* out);
// Argument i as a number (undefined beyond the arguments gives NaN).
void TJSBuiltin_NumberArg(TJSThread* thr, const TJSRegArray* regs, int32_t i, TJSValue* out);
// Argument i as an integer, saturated to 32 bits (NaN gives 0); `absent`
// when it is missing or undefined.
int32_t TJSBuiltin_IntArg(TJSThread* thr, const TJSRegArray* regs, int32_t i, int32_t absent);
// The double of a number value (NaN and the infinities included).
double TJSBuiltin_Double(const TJSValue* v);
// A number value of d in normal form (integers as integers, -0 as minus zero).
void TJSBuiltin_SetDouble(TJSValue* v, double d);

// Puts an own property by its name text (the memory error when short).
bool TJSBuiltin_PutMember(TJSThread* thr, TJSObject obj, const char* name, const TJSValue* v, uint32_t attrs);
// The same for "length", through the name the instance holds.
bool TJSBuiltin_PutLength(TJSThread* thr, TJSObject obj, const TJSValue* v, uint32_t attrs);
inline constexpr uint32_t kTJSBuiltin_Fixed = JS_ATTR_READONLY | JS_ATTR_DONTENUM | JS_ATTR_DONTDELETE;
// A constructor's "prototype" (attribute 7) and the prototype's "constructor" (don't-enum).
bool TJSBuiltin_PutPrototype(TJSThread* thr, TJSObject constructor, TJSObject prototype);
// A new string value of a text (counted); false with the memory error.
bool TJSBuiltin_TextValue(TJSThread* thr, const char* text, int32_t n, TJSValue* out);

// A native method of a member table (don't-enum, with the table flags).
#define TJS_BUILTIN_MEMBER(name, routine, args, flags)                                                          \
    {                                                                                                          \
        TJSObject_CreateNativeMember, name, int32_t(sizeof(name) - 1), routine, JS_ATTR_DONTENUM | (flags), args, \
            nullptr                                                                                            \
    }

// `self` as an object of class ops, nil otherwise.
TJSObject TJSBuiltin_ThisOf(const TJSValue* self, const TJSClassOps* ops);
// The TypeError of a member used on an object it does not serve.
void TJSBuiltin_RaiseNotGeneric(TJSThread* thr, const TJSValue* self);

// A constructor routine serves both "new" (this is then the fresh object the
// interpreter made) and a plain call.
bool TJSBuiltin_IsConstruction(const TJSThread* thr);

// A new array of the context's Array prototype (temporary generation, one
// lock for the caller); nil and the memory error when short.
TJSObject TJSBuiltin_NewArray(TJSThread* thr);
// Stores element `index` as a text and makes "length" index + 1.
bool TJSBuiltin_ArraySetText(TJSThread* thr, TJSObject array, int32_t index, const char* text, int32_t n);
// Stores element `index` as a text and leaves "length" to the caller, who
// sets it once an array filled in order is complete.
bool TJSBuiltin_ArrayPutText(TJSThread* thr, TJSObject array, int32_t index, const char* text, int32_t n);
// Sets "length" (attribute don't-enum, don't-delete).
bool TJSBuiltin_ArraySetLength(TJSThread* thr, TJSObject array, int32_t length);

// Argument i as a string value (counted; undefined beyond the arguments gives
// "undefined"); argument i as an integer (NaN gives 0, the infinities the int
// range's ends). False while an object's conversion runs (started through the
// interpreter) or with its error: the routine then answers TJSBuiltin_Pending.
bool TJSBuiltin_ArgString(TJSThread* thr, TJSRegArray* regs, int32_t i, TJSValue* out);
bool TJSBuiltin_IntegerArg(TJSThread* thr, TJSRegArray* regs, int32_t i, int32_t* out);
// The answer of a routine whose argument conversion runs (it is entered
// again with the converted register) or failed.
int32_t TJSBuiltin_Pending(const TJSThread* thr);
// The raised error's answer: -1 (the memory error when nothing else is pending).
int32_t TJSBuiltin_Fail(TJSThread* thr);
// A built-in prototype: a permanent object of the class whose prototype is
// Object.prototype, with its maker's lock; nil with the memory error.
TJSObject TJSBuiltin_NewPrototype(TJSThread* thr, const TJSClassOps* ops);
// Frees an object made with one lock that nothing refers to yet; nil.
TJSObject TJSBuiltin_Discard(TJSThread* thr, TJSObject made);

// A routine's answer: ends its frame with v as the result and disposes of v;
// the routine's return code (0 done, -1 an error is pending).
int32_t TJSBuiltin_Answer(TJSThread* thr, TJSValue* v);
int32_t TJSBuiltin_AnswerText(TJSThread* thr, const char* text, int32_t n);
int32_t TJSBuiltin_AnswerNumber(TJSThread* thr, double d);
int32_t TJSBuiltin_AnswerInt(TJSThread* thr, int32_t i);
int32_t TJSBuiltin_AnswerBool(TJSThread* thr, bool b);
int32_t TJSBuiltin_AnswerNull(TJSThread* thr);
int32_t TJSBuiltin_AnswerObject(TJSThread* thr, TJSObject obj);  // gives up the caller's lock

// Character positions of a text in its set.
int32_t TJSBuiltin_CharCount(const char* text, int32_t length, int32_t charset);
// The byte offset of character `index` (the length when it lies beyond).
int32_t TJSBuiltin_CharOffset(const char* text, int32_t length, int32_t index, int32_t charset);
// The character index of byte offset `offset`.
int32_t TJSBuiltin_CharIndex(const char* text, int32_t offset, int32_t charset);
int32_t TJSBuiltin_CharSet(const TJSThread* thr);
// The byte offset of character `index` of string s (its text and byte length
// given), or -1 when the text has fewer characters; it starts from the
// position the instance last noted in s when that lies before.
int32_t TJSBuiltin_StringCharOffset(TJSThread* thr, TJSString s, const char* text, int32_t length, int32_t index);
// The character count of string s, kept with the noted position.
int32_t TJSBuiltin_StringCharCount(TJSThread* thr, TJSString s, const char* text, int32_t length);
// Notes character `index` of s at byte `offset` for the next look-up (s is held).
void TJSBuiltin_NoteCharOffset(TJSThread* thr, TJSString s, int32_t index, int32_t offset);
// Gives up the noted positions and their strings.
void TJSBuiltin_ForgetCharOffset(TJSClass* cls);
