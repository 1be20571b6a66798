/*
 * Builds the global object of a context and supplies the functions that live directly on it:
 * number parsing and tests, the escape and URI coders, and eval. Creation attaches a bare global
 * to the context and then fills it in a fixed order, because later built-ins rely on the
 * prototypes set up before them. The functions read their arguments from the register array and
 * may be entered more than once: while an object argument is being converted they return, and
 * later start again from the top with the converted register. Eval also runs in two entries, told
 * apart by the frame's user words.
 */
#include "script/tjs_engine_global.h"

#include <cmath>
#include <cstring>

#include "script/tjs_array.h"
#include "script/tjs_boolnum.h"
#include "script/tjs_date.h"
#include "script/tjs_builtin.h"
#include "script/tjs_error.h"
#include "script/tjs_func.h"
#include "script/tjs_interp.h"
#include "script/tjs_math.h"
#include "script/tjs_number.h"
#include "script/tjs_regexp.h"
#include "script/tjs_string.h"
#include "script/tjs_strproto.h"
#include "script/tjs_util.h"

// Makes the constructor function and, when the entry has a maker, the prototype that belongs to
// it. The result is all or nothing: if the prototype cannot be made or linked, the new constructor
// is freed and `out` is undefined, so no constructor without its prototype gets out.
bool TJSGlobal_CreateConstructor(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSMemberEntry* entry,
                                 TJSValue* out)
{
    if (!TJSObject_CreateConstructorMember(thr, obj, name, entry, out))
        return false;
    TJSClass* cls = thr->fClass;
    const TJSObject constructor = TJSObject(out->fWord1);
    if (!entry->fMaker)
        return true;
    // Only `out` names the constructor so far, and that does not protect it from a collection; the
    // lock does while the maker allocates.
    TJSObject_AddGCLock(cls, constructor, 1);
    const TJSObject proto = entry->fMaker(thr, constructor);
    const bool ok = proto && TJSBuiltin_PutPrototype(thr, constructor, proto);
    TJSObject_AddGCLock(cls, proto, -1);
    TJSObject_AddGCLock(cls, constructor, -1);
    if (!ok) {
        // Nothing refers to the constructor yet; the member stays delayed.
        TJSObject_Free(cls, constructor);
        TJSValue_SetUndefined(out);
        return false;
    }
    return true;
}

namespace {

// ---- Global functions ------------------------------------------------------------------------
bool IntegerOnly(const TJSThread* thr) { return thr->fContext && (thr->fContext->fOptions & kTJSOption_IntegerOnly); }
int32_t CharSetOf(const TJSThread* thr) { return thr->fContext ? thr->fContext->fCharSet : 0; }

// Runs `op` over the text of argument 0 as a string.
template <typename Op>
int32_t WithArgText(TJSThread* thr, TJSRegArray* regs, Op op)
{
    TJSValue text;
    // False without an error means that the argument's conversion is running. `op` has not been
    // called then, so the routine can start over without repeating any effect.
    if (!TJSBuiltin_ArgString(thr, regs, 0, &text))
        return TJSBuiltin_Pending(thr);
    const TJSString s = TJSString(text.fWord1);
    // The length comes from the value, not from a search for a terminator, so NUL bytes inside the
    // text are counted.
    const int32_t n = text.fWords.fWord2;
    // A second reference beside the value's own holds the string while `chars` points into it,
    // since `op` allocates and stores an answer. The unlock must come before both releases, as the
    // last of them may free the text.
    TJSString_Retain(s);
    const char* chars = TJSList_Lock(s);
    const int32_t answer = op(chars, n);
    TJSString_Unlock(s);
    TJSString_Release(s, -1);
    TJSValue_Release(&text);
    return answer;
}

int32_t ParseInt(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    // The string first, then the radix, as the language converts them.
    TJSValue string_arg, radix_arg;
    // This first conversion only fixes the order of effects. The string is released at once and
    // fetched again by WithArgText after the radix is known; an object argument has its converted
    // value in the register by then, so its conversion does not run twice.
    if (!TJSBuiltin_ArgString(thr, regs, 0, &string_arg))
        return TJSBuiltin_Pending(thr);
    TJSValue_Release(&string_arg);
    if (!TJSRegArray_NumberAt(thr, regs, 1, &radix_arg))
        return TJSBuiltin_Pending(thr);
    const int32_t radix = TJSValue_ToInt32(&radix_arg, thr->fContext);
    return WithArgText(thr, regs, [&](const char* text, int32_t n) {
        TJSValue v;
        // A missing radix is undefined, which becomes NaN and then 0, and 0 leaves the choice of
        // base to the parser. A radix such as 1 or 37 gives NaN without the text being looked at.
        if (radix == 0 || (radix >= 2 && radix <= 36)) {
            const char* rest;
            int32_t rest_length;
            JSUtil_ParseRadix(text, n, radix, IntegerOnly(thr), &rest, &rest_length, &v);
        } else {
            TJSValue_SetNumber(&v, JS_PRM_NAN, NAN);
        }
        return TJSBuiltin_Answer(thr, &v);
    });
}

int32_t ParseFloat(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    return WithArgText(thr, regs, [&](const char* text, int32_t n) {
        TJSValue v;
        const char* rest;
        int32_t rest_length;
        // Where the parser stopped is not examined, so text after the number is ignored: "3.5px"
        // gives 3.5.
        JSUtil_ParseDecimal(text, n, IntegerOnly(thr), &rest, &rest_length, &v);
        return TJSBuiltin_Answer(thr, &v);
    });
}

// The kind of argument 0 as a number; -1 while its conversion runs or failed.
int32_t NumberKindOfArg(TJSThread* thr, TJSRegArray* regs)
{
    TJSValue number;
    // NaN and the two infinities have kinds of their own, so the callers need no floating-point
    // test. The kind is copied out and the number itself is dropped.
    return TJSRegArray_NumberAt(thr, regs, 0, &number) ? number.fKind : -1;
}

int32_t IsNaN(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    const int32_t kind = NumberKindOfArg(thr, regs);
    return kind < 0 ? TJSBuiltin_Pending(thr) : TJSBuiltin_AnswerBool(thr, kind == JS_PRM_NAN);
}

int32_t IsFinite(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    const int32_t kind = NumberKindOfArg(thr, regs);
    // A missing argument converts to NaN and so answers false, while the text "12" converts to a
    // number and answers true.
    return kind < 0 ? TJSBuiltin_Pending(thr)
                    : TJSBuiltin_AnswerBool(thr, kind != JS_PRM_NAN && kind != JS_PRM_PINF && kind != JS_PRM_NINF);
}

// A coder's string of `length` bytes, NULs among them.
int32_t ReturnMadeString(TJSThread* thr, TJSString s, int32_t length)
{
    if (!s) {
        TJSThread_SetMemoryError(thr);
        return -1;
    }
    TJSValue v;
    TJSValue_SetString(&v, s, length);
    return TJSBuiltin_Answer(thr, &v);
}

int32_t Escape(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    return WithArgText(thr, regs, [&](const char* text, int32_t n) {
        int32_t length = 0;
        // A refused allocation may start a collection before the second try, which is allowed only
        // while live values are in registers or locked. The text meets that: WithArgText keeps it
        // locked and referenced for the whole call.
        const TJSString s = TJSThread_MakeOrCollect(thr, [&] { return JSUtil_Escape(text, n, CharSetOf(thr), &length); });
        return ReturnMadeString(thr, s, length);
    });
}

int32_t Unescape(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    return WithArgText(thr, regs, [&](const char* text, int32_t n) {
        int32_t length = 0;
        const TJSString s =
            TJSThread_MakeOrCollect(thr, [&] { return JSUtil_Unescape(text, n, CharSetOf(thr), &length); });
        return ReturnMadeString(thr, s, length);
    });
}

bool IsAlnum(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
// strchr also finds the terminator of its set, so without the test of `c` a NUL byte would count
// as a character to keep. This set includes the URI separators, so encodeURI leaves "a/b?c" as it
// is, where encodeURIComponent gives "a%2Fb%3Fc".
bool KeepInURI(uint8_t c) { return IsAlnum(c) || (c && strchr(";/?:@&=+$,-_.!~*'()#", c)); }
bool KeepInComponent(uint8_t c) { return IsAlnum(c) || (c && strchr("-_.!~*'()", c)); }
// For decoding, the set names the characters whose escapes stay escaped: decodeURI turns "%2F%41"
// into "%2FA", while decodeURIComponent, with nothing reserved, gives "/A".
bool ReservedInURI(uint8_t c) { return c && strchr(";/?:@&=+$,#", c); }
bool NoneReserved(uint8_t) { return false; }

// The answer of a URI coder; a malformed text raises URIError, with `message` when given.
int32_t URIAnswer(TJSThread* thr, int32_t status, TJSString s, int32_t length, const char* message)
{
    // A status that is neither ok nor malformed is reported as a memory shortage. An ok status
    // with a nil string ends the same way, through ReturnMadeString.
    if (status == kJSUtil_URIOk)
        return ReturnMadeString(thr, s, length);
    if (status == kJSUtil_URIMalformed) {
        if (message)
            TJSThread_RaiseErrorMessage(thr, kTJSError_URI, message, 0);
        else
            TJSThread_ThrowInternalError(thr, kTJSError_URI);
        return -1;
    }
    TJSThread_SetMemoryError(thr);
    return -1;
}

using URICoder = int32_t (*)(const char*, int32_t, int32_t, JSUtil_URIKeep, TJSString*, int32_t*);

// The four URI routines differ in the coder, the characters it keeps, and
// whether a malformed text is named in the error.
template <URICoder Code, JSUtil_URIKeep Keep, bool kNamesMalformed>
int32_t CodeURI(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    return WithArgText(thr, regs, [&](const char* text, int32_t n) {
        TJSString s = 0;
        int32_t length = 0;
        const int32_t status = Code(text, n, CharSetOf(thr), Keep, &s, &length);
        // The encoders pass no message, so their URIError carries none; the decoders use the
        // wording chosen for this engine instance.
        return URIAnswer(thr, status, s, length,
                         kNamesMalformed ? TJSClass_Message(thr->fClass, kTJSMessage_BadURI) : nullptr);
    });
}
// The coder and its character set are template arguments, which makes each instance a plain native
// function that can stand in the member table.
template <JSUtil_URIKeep Keep>
constexpr auto Encode = CodeURI<JSUtil_EncodeURI, Keep, false>;
template <JSUtil_URIKeep Reserved>
constexpr auto Decode = CodeURI<JSUtil_DecodeURI, Reserved, true>;

}  // namespace

// The frame's user words: word 0 is 1 once the call runs, word 1 its result
// register.
int32_t TJSGlobal_Eval(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    // This is the second entry: the compiled code has ended, and the register noted in word 1
    // holds its result, which becomes the value of eval.
    if (TJSThread_FrameUserData(thr, 0) == 1) {
        TJSValue result;
        TJSRegArray_Get(regs, int32_t(TJSThread_FrameUserData(thr, 1)), &result);
        return TJSThread_ResultValue(thr, &result) ? 0 : -1;
    }
    TJSValue arg;
    TJSRegArray_Get(regs, 0, &arg);
    // Anything but a primitive string is handed back unchanged, without conversion: eval(42) is
    // 42, and eval() is undefined.
    if (arg.fKind != JS_PRM_STRING)
        return TJSThread_ResultValue(thr, &arg) ? 0 : -1;
    const TJSString s = TJSString(arg.fWord1);
    // The compiler reads straight from the string's memory, so the lock lasts until it returns,
    // whether or not it succeeded.
    const char* text = TJSList_Lock(s);
    const TJSObject code = TJSFunction_Compile(thr, TOVA_JSGC_GEN_TEMPORARY, 0, text, arg.fWords.fWord2, 1,
                                               JS_CODETYPE_EVAL);
    TJSString_Unlock(s);
    if (!code)
        return -1;  // the SyntaxError or the memory error is pending
    // The callee register keeps the code alive and receives the result.
    const int32_t at = TJSRegArray_Length(regs);
    // The callee goes one past the present registers: with one register in use, `at` is 1. From
    // then on the register keeps the code alive, so the lock from compiling is dropped, also when
    // the push failed.
    TJSValue callee;
    TJSValue_SetObject(&callee, thr->fClass, code);
    const bool pushed = TJSRegArray_Push(thr, regs, &callee);
    TJSObject_AddGCLock(thr->fClass, code, -1);
    if (!pushed)
        return -1;
    // The call passes no arguments and puts its result in register `at`, over the callee.
    regs->fArgc = 0;
    regs->fRefSize = 1;
    regs->fRet = at;
    // Both words must be set before the call is started, since they are all that distinguishes the
    // return into this routine from a fresh eval. A 0 from here means that the call was started,
    // not that a value is ready.
    TJSThread_SetFrameUserData(thr, 0, 1);
    TJSThread_SetFrameUserData(thr, 1, uintptr_t(at));
    return TJSFunction_CallEval(thr, code) ? 0 : -1;
}

namespace {

constexpr uint32_t kNotInIntegerMode = 0x80;
#define TJS_GLOBAL_FUNCTION TJS_BUILTIN_MEMBER
// Build takes the count from the size of this array, so a new entry needs no other change there.
const TJSMemberEntry kGlobalFunctions[] = {
    TJS_GLOBAL_FUNCTION("eval", TJSGlobal_Eval, 1, kNotInIntegerMode),
    TJS_GLOBAL_FUNCTION("parseInt", ParseInt, 2, 0),
    TJS_GLOBAL_FUNCTION("parseFloat", ParseFloat, 1, kNotInIntegerMode),
    TJS_GLOBAL_FUNCTION("isNaN", IsNaN, 1, 0),
    TJS_GLOBAL_FUNCTION("isFinite", IsFinite, 1, kNotInIntegerMode),
    TJS_GLOBAL_FUNCTION("escape", Escape, 1, 0),
    TJS_GLOBAL_FUNCTION("unescape", Unescape, 1, 0),
    TJS_GLOBAL_FUNCTION("encodeURI", Encode<KeepInURI>, 1, 0),
    TJS_GLOBAL_FUNCTION("encodeURIComponent", Encode<KeepInComponent>, 1, 0),
    TJS_GLOBAL_FUNCTION("decodeURI", Decode<ReservedInURI>, 1, 0),
    TJS_GLOBAL_FUNCTION("decodeURIComponent", Decode<NoneReserved>, 1, 0),
};
#undef TJS_GLOBAL_FUNCTION

// ---- Object and Function -------------------------------------------------------------------
// Object(v) and new Object(v): an object argument itself, a primitive's
// wrapper, else a new plain object.
int32_t ObjectConstruct(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    TJSValue arg;
    TJSRegArray_Get(regs, 0, &arg);
    // Undefined and null have no wrapper, and a missing argument reads as undefined, so these give
    // an empty object. The routine does not ask whether it runs under `new`, as both forms answer
    // alike.
    const TJSObject made = arg.fKind == JS_PRM_UNDEFINED || arg.fKind == JS_PRM_NULL
                               ? TJSObject_NewPlain(thr, TOVA_JSGC_GEN_TEMPORARY)
                               : TJSObject_ToObject(thr, TOVA_JSGC_GEN_TEMPORARY, &arg);
    return made ? TJSBuiltin_AnswerObject(thr, made) : TJSBuiltin_Fail(thr);
}

const TJSConstructorEntry kObjectConstructor = {"Object", 6, ObjectConstruct, 1, JS_ATTR_DONTENUM, nullptr, nullptr};

// The delayed constructors of the global, in the order they are defined:
// Number, Boolean and Array, then (made at once) String, Date and RegExp,
// then the error types.
const TJSMemberEntry* const kConstructors[] = {&kJSNumberConstructor, &kJSBooleanConstructor, &kJSArrayConstructor};

// The attributes hide the constant from enumeration and refuse its deletion, but they do not make
// it read-only.
bool DefineNumber(TJSThread* thr, TJSObject global, const char* name, int32_t kind, double d)
{
    TJSValue v;
    TJSValue_SetNumber(&v, kind, d);
    return TJSBuiltin_PutMember(thr, global, name, &v, JS_ATTR_DONTENUM | JS_ATTR_DONTDELETE);
}

// Fills a global that is already attached to the context and stops at the first failure, leaving
// the clean-up to TJSGlobal_Create. Object.prototype has to be in its context slot before the
// function objects are set up, and those before any constructor or method, since these are
// functions themselves.
bool Build(TJSContext* ctx, TJSThread* thr, TJSObject global)
{
    TJSClass* cls = thr->fClass;
    // Object.prototype has no prototype; Function.prototype is a function of it.
    const TJSObject object_proto = TJSObject_New(cls, ctx, TOVA_JSGC_GEN_PERMANENT);
    if (!object_proto)
        return false;
    TJSObject_SetClass(cls, object_proto, &kTJSPlainObjectClass);
    TJSContext_SetPrototype(ctx, JS_CONTEXT_OBJECT_PROTOTYPE, object_proto);
    TJSObject_AddGCLock(cls, object_proto, -1);
    // The global was made before Object.prototype existed, so its prototype is linked only now.
    TJSObject_SetPrototype(cls, global, object_proto);
    if (!TJSObject_InitObjectPrototype(thr, object_proto))
        return false;
    if (!TJSFunction_InitFunctionObjects(thr, global))
        return false;
    // Object's prototype already exists, so it is linked here by hand instead of being produced by
    // a maker.
    const TJSObject object = TJSObject_DefineConstructor(thr, global, &kObjectConstructor);
    if (!object || !TJSBuiltin_PutPrototype(thr, object, object_proto))
        return false;

    TJSValue v;
    TJSValue_SetUndefined(&v);
    const bool integer_only = ctx->fOptions & kTJSOption_IntegerOnly;
    // An integer-only context gets neither Infinity nor, below, Math. NaN stays, as parseInt can
    // still answer it there.
    if (!DefineNumber(thr, global, "NaN", JS_PRM_NAN, NAN) ||
        (!integer_only && !DefineNumber(thr, global, "Infinity", JS_PRM_PINF, INFINITY)) ||
        !TJSBuiltin_PutMember(thr, global, "undefined", &v, JS_ATTR_DONTENUM | JS_ATTR_DONTDELETE))
        return false;
    // The global refers to itself, so window.window is the global again. With attributes 0 this
    // property, unlike the constants above, can be enumerated and deleted.
    TJSValue_SetObject(&v, cls, global);
    if (!TJSBuiltin_PutMember(thr, global, "window", &v, 0))
        return false;
    if (!TJSObject_DefineMethods(thr, global, kGlobalFunctions,
                                 int32_t(sizeof kGlobalFunctions / sizeof kGlobalFunctions[0])))
        return false;
    if (!integer_only && !TJSMath_Install(thr, global))
        return false;
    for (const TJSMemberEntry* entry : kConstructors)
        if (!TJSObject_DefineMethods(thr, global, entry, 1))
            return false;
    // The chain keeps the order of definition and ends at the first installer that fails. The 7
    // covers the error types from Error to URIError.
    return TJSStrProto_Install(thr, global) && TJSDate_Install(thr, global) && TJSRegExp_Install(thr, global) &&
           TJSObject_DefineMethods(thr, global, kJSErrConstructors, 7);
}

}  // namespace

// Returns the finished global without a lock for the caller: the context's own lock is what keeps
// it, so it lasts only while it stays attached. Nil means that an error is pending.
TJSObject TJSGlobal_Create(TJSContext* ctx, TJSThread* thr)
{
    TJSClass* cls = thr->fClass;
    const TJSObject global = TJSObject_New(cls, ctx, TOVA_JSGC_GEN_PERMANENT);
    if (!global) {
        TJSThread_SetMemoryError(thr);
        return 0;
    }
    TJSObject_SetClass(cls, global, &kTJSPlainObjectClass);
    // Attaching takes a lock of its own, so the creation lock can go right after it. The global
    // has to be attached before Build, whose many allocations it must survive.
    TJSContext_SetGlobal(ctx, global);
    TJSObject_AddGCLock(cls, global, -1);
    if (Build(ctx, thr, global))
        return global;
    // Keeps a more specific error if one is pending, and otherwise reports a memory shortage.
    TJSBuiltin_Fail(thr);
    TJSContext_SetGlobal(ctx, 0);
    // The slots would otherwise still name prototypes of the abandoned global, and
    // TJSContext_PrototypeOf answers from a set slot before it looks at the global.
    for (int32_t i = 0; i < JS_CONTEXT_PROTOTYPES; ++i)
        TJSContext_SetPrototype(ctx, i, 0);
    return 0;
}
