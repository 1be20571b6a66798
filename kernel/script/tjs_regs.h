// Register arrays: the register window of a frame, through which instructions
// read their operands and native routines their arguments (registers 0 to
// argc-1 of their own frame). A call's registers are the callee (one register,
// or three for a reference: base, name, spare) followed by its arguments.
#pragma once

#include "script/tjs_list.h"

struct TJSRegArray {
    TJSCompoArray fWindow;
    int32_t fArgc;        // argument registers of the pending call, -1 when none
    int32_t fRet;         // the result register, -1 when none
    int32_t fRefSize;     // registers before the arguments: 1 callee, 3 reference
    int32_t fConversion;  // conversion state of the "At" readers
    // The object a conversion started on (locked), which its second attempt
    // asks again when the first gave an object; nil when none.
    TJSObject fConverting;
};
// Lets go of a conversion's object (when a frame goes with its registers).
void TJSRegArray_EndConversion(TJSRegArray* reg, TJSClass* cls);

// Operations that can run short set the memory error and give false.
void TJSRegArray_Init(TJSRegArray* reg, TJSListContainer* container);
inline int32_t TJSRegArray_Length(const TJSRegArray* reg) { return reg->fWindow.fItems; }
inline int32_t TJSRegArray_Argc(const TJSRegArray* reg) { return reg->fArgc; }
inline int32_t TJSRegArray_RefSize(const TJSRegArray* reg) { return reg->fRefSize; }
// Pushes a duplicate. Inline with Get below: the interpreter pushes and reads
// registers at every instruction.
bool TJSRegArray_PushFailed(TJSThread* thr);  // sets the memory error, false
inline bool TJSRegArray_Push(TJSThread* thr, TJSRegArray* reg, const TJSValue* v)
{
    return TJSCompoArray_Push(&reg->fWindow, v) >= 0 || TJSRegArray_PushFailed(thr);
}
// Pushes a string value of s (retained) / of a new string of the text.
bool TJSRegArray_PushString(TJSThread* thr, TJSRegArray* reg, TJSString s);
bool TJSRegArray_PushText(TJSThread* thr, TJSRegArray* reg, const char* text, int32_t n);
// Disposes and removes the last register; PopBool answers its truth first.
void TJSRegArray_Pop(TJSRegArray* reg);
bool TJSRegArray_PopBool(TJSRegArray* reg);
// Pops down to n registers or pushes undefined up to n.
bool TJSRegArray_SetLength(TJSThread* thr, TJSRegArray* reg, int32_t n);
// A plain copy of register i, undefined beyond the end.
inline void TJSRegArray_Get(const TJSRegArray* reg, int32_t i, TJSValue* out)
{
    TJSCompoArray_GetAt(&reg->fWindow, i, out);
}
bool TJSRegArray_GetAsValue(const TJSRegArray* reg, int32_t i);
// The reference in registers i and i+1: an object base (nil for null) and a
// name (not counted); false when they hold no reference.
bool TJSRegArray_GetItemRef(const TJSRegArray* reg, int32_t i, TJSObject* base, TJSFixed* name);
// A new frame's arguments: duplicates of the caller's last argc registers.
bool TJSRegArray_CopyArgs(TJSThread* thr, TJSRegArray* reg, const TJSRegArray* caller);
// After a call: pops its callee and arguments but the first register, which
// receives the result.
void TJSRegArray_PopCallArgs(TJSRegArray* reg);
// Stores a duplicate of v in the result register (extended up to it).
bool TJSRegArray_SetResult(TJSThread* thr, TJSRegArray* reg, const TJSValue* v);
// Moves v, with its references, into the result register (extended up to it):
// v is undefined afterwards; false (v as it was) when the register cannot be made.
bool TJSRegArray_TakeResult(TJSThread* thr, TJSRegArray* reg, TJSValue* v);

// The address of register i until its unlock (pass the same i). Beyond the
// end LockRead gives a shared undefined constant, while LockWrite extends the
// registers up to i (nil with the memory error when short), so that nothing
// writes into the shared constant.
const TJSValue* TJSRegArray_LockRead(TJSRegArray* reg, int32_t i, TJSCoreVisit* visit);
void TJSRegArray_UnlockRead(TJSRegArray* reg, int32_t i, TJSCoreVisit* visit);
TJSValue* TJSRegArray_LockWrite(TJSThread* thr, TJSRegArray* reg, int32_t i, TJSCoreVisit* visit);
void TJSRegArray_UnlockWrite(TJSRegArray* reg, int32_t i, TJSCoreVisit* visit);

// Conversion of register i to a primitive in place: an object has its
// "toString"/"valueOf" started through the interpreter (hint 1 string, 2
// number, 0 none), with the call's result coming back into register i; when
// the first attempt gives an object, the second asks the original object. False
// while a call runs (the asking instruction or routine runs again) or with
// the TypeError once both attempts left an object; true when it holds a
// primitive. The interpreter resets the conversion state after each
// instruction it completes.
// Ends the conversion of register i if one is on, so that the conversion of
// a lower register can start next (registers otherwise convert in order).
void TJSRegArray_EndConversionOf(TJSRegArray* reg, TJSClass* cls, int32_t i);
// Whether register i is between the calls of its conversion to a primitive:
// it holds what a conversion method gave back, not yet the value converted.
bool TJSRegArray_IsConverting(const TJSRegArray* reg, int32_t i);
// Whether register i holds the undefined its conversion gave: an argument
// given, which its member reads as undefined converted, never as one left
// out (a member's default is for an argument absent or undefined itself).
bool TJSRegArray_ConvertedToUndefined(const TJSRegArray* reg, int32_t i);
// Whether argument register i is left out: beyond the registers, or
// undefined that no conversion gave.
bool TJSRegArray_IsLeftOut(const TJSRegArray* reg, int32_t i);
bool TJSRegArray_ToPrimitive(TJSThread* thr, TJSRegArray* reg, int32_t i, int32_t hint);
// Register i as a string (extending up to it): other primitives are replaced
// by their text; an object starts its conversion and gives nil (as does an
// error). The string is the register's (no reference given).
TJSString TJSRegArray_GetResolved(TJSThread* thr, TJSRegArray* reg, int32_t i);
// The same string with a reference of the caller's own (TJSString_Release),
// which outlives the register.
TJSString TJSRegArray_GetString(TJSThread* thr, TJSRegArray* reg, int32_t i);
// A missing register / a missing or undefined one is first set to the text.
TJSString TJSRegArray_StringAtDefault(TJSThread* thr, TJSRegArray* reg, int32_t i, const char* text, int32_t n);
TJSString TJSRegArray_StringAtOrDefault(TJSThread* thr, TJSRegArray* reg, int32_t i, const char* text, int32_t n);
// Register i as a number into out, replacing a non-number primitive by its
// number; an object starts its conversion and gives false (as does an error).
bool TJSRegArray_NumberAt(TJSThread* thr, TJSRegArray* reg, int32_t i, TJSValue* out);
bool TJSRegArray_NumberAtDefault(TJSThread* thr, TJSRegArray* reg, int32_t i, const TJSValue* def, TJSValue* out);
bool TJSRegArray_NumberAtOrDefault(TJSThread* thr, TJSRegArray* reg, int32_t i, const TJSValue* def, TJSValue* out);
// A new string of the texts of registers from..to (a negative from counts
// from the end) separated by sep; nil with the memory error when short.
TJSString TJSRegArray_Join(TJSThread* thr, TJSRegArray* reg, int32_t from, int32_t to, const char* sep, int32_t n);
