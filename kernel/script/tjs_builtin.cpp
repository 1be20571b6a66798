/*
 * Gives native routines the common steps of a built-in: reading and converting arguments, checking
 * `this`, putting properties, and handing back an answer or an error. A routine first turns object
 * arguments into primitives, which can stop it before it has an answer; TJSBuiltin_Pending then
 * tells an error from a conversion still to be made. Answers go through the thread, and the return
 * code is 0 or -1. The last part maps character indices to byte offsets for multi-byte texts, and
 * keeps recent positions in a small list on the class, ordered by use, whose entries hold their
 * strings until they are pushed out or forgotten.
 */
#include "script/tjs_builtin.h"

#include <cmath>
#include <cstring>

#include "script/tjs_array.h"
#include "script/tjs_engine.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"

int32_t TJSBuiltin_Argc(const TJSThread* thr) { return TJSThread_ArgCount(thr); }

// An index past the arguments reads as undefined instead of touching a register that may hold
// something else, such as the `this` that TJSBuiltin_PrimitiveThis parks there.
void TJSBuiltin_Arg(const TJSThread* thr, const TJSRegArray* regs, int32_t i, TJSValue* out)
{
    if (i < TJSBuiltin_Argc(thr))
        TJSRegArray_Get(regs, i, out);
    else
        TJSValue_SetUndefined(out);
}

bool TJSBuiltin_HasArg(const TJSThread* thr, int32_t i) { return i < TJSBuiltin_Argc(thr); }

namespace {

// The own value of a Number, Boolean or String wrapper; false for other objects.
bool WrappedValue(const TJSValue* v, TJSValue* out)
{
    if (v->fKind != JS_PRM_OBJECT)
        return false;
    auto* cls = static_cast<TJSClass*>(v->fPointer);
    const TJSObject obj = TJSObject(v->fWord1);
    // Only these three wrappers can be read without running script code. Every other class is
    // refused and needs a real conversion.
    const TJSClassOps* ops = TJSObject_Class(cls, obj);
    if (ops != &kTJSNumberClass && ops != &kTJSBooleanClass && ops != &kTJSStringClass)
        return false;
    TJSObject_GetValue(cls, obj, out);
    return true;
}

// The members read an undefined argument as one left out (its default), so
// the undefined an object's conversion gave is put as what it converts to by
// the hint: the text "undefined" or NaN. Its conversion ends here.
bool GivenUndefined(TJSThread* thr, TJSRegArray* regs, int32_t i, int32_t hint)
{
    TJSValue undefined, converted;
    TJSValue_SetUndefined(&undefined);
    // Hint 1 asks for text and hint 2 for a number. With another hint the register stays undefined
    // and its conversion is not ended here.
    if (hint == 1) {
        if (!TJSBuiltin_ToStringValue(thr, &undefined, &converted))
            return false;
    } else if (hint == 2) {
        TJSValue_SetNumber(&converted, JS_PRM_NAN, 0);
    } else {
        return true;
    }
    TJSCoreVisit visit;
    TJSValue* slot = TJSRegArray_LockWrite(thr, regs, i, &visit);
    // The register never received the text, so the reference is dropped here. After a successful
    // store the register owns it, and it must not be released.
    if (!slot) {
        TJSValue_Release(&converted);
        return false;
    }
    *slot = converted;
    TJSRegArray_UnlockWrite(regs, i, &visit);
    TJSRegArray_EndConversionOf(regs, thr->fClass, i);
    return true;
}

}  // namespace

bool TJSBuiltin_PrimitiveArgs(TJSThread* thr, TJSRegArray* regs, int32_t from, int32_t hint, const TJSClassOps* keep)
{
    // One hint serves for all arguments: the text has a single digit, and
    // TJSBuiltin_PrimitiveArgsAs repeats the last one. The hint must therefore be from 0 to 9.
    const char hints[2] = {char('0' + hint), 0};
    return TJSBuiltin_PrimitiveArgsAs(thr, regs, from, hints, keep);
}

bool TJSBuiltin_PrimitiveArgsAs(TJSThread* thr, TJSRegArray* regs, int32_t from, const char* hints,
                                const TJSClassOps* keep)
{
    const int32_t count = int32_t(strlen(hints));
    for (int32_t i = from; i < TJSBuiltin_Argc(thr); ++i) {
        // Hints are picked by argument number, not by distance from `from`, and the last one
        // serves the rest. With "12", argument 0 is converted with hint 1, and arguments 1, 2 and
        // later with hint 2. At least one hint is required.
        const int32_t hint = hints[i < count ? i : count - 1] - '0';
        TJSValue v, own;
        TJSRegArray_Get(regs, i, &v);
        // This comes before the kind test, because the register now holds a plain undefined that
        // would otherwise be passed over as a primitive.
        if (TJSRegArray_ConvertedToUndefined(regs, i)) {
            if (!GivenUndefined(thr, regs, i, hint))
                return false;
            continue;
        }
        // Wrapped primitives are read as their own values, with no call.
        if (v.fKind != JS_PRM_OBJECT || WrappedValue(&v, &own) ||
            (keep && TJSObject_Class(thr->fClass, TJSObject(v.fWord1)) == keep))
            continue;
        // False ends the loop, either for an error or for a conversion still to be made. When the
        // routine is entered again, the loop restarts at `from` and passes over the arguments that
        // are primitives by then.
        if (!TJSRegArray_ToPrimitive(thr, regs, i, hint))
            return false;
    }
    return true;
}

bool TJSBuiltin_PrimitiveThis(TJSThread* thr, TJSRegArray* regs, const TJSValue* self, TJSValue* out)
{
    TJSValue own;
    *out = *self;
    if (self->fKind != JS_PRM_OBJECT || WrappedValue(self, &own))
        return true;
    // `this` is converted in the register just after the arguments: with two arguments, in
    // register 2. The length test keeps a second entry from pushing it again over its converted
    // value, so the routine must not use that register for anything else.
    const int32_t at = TJSBuiltin_Argc(thr);
    if (TJSRegArray_Length(regs) <= at && !(TJSRegArray_SetLength(thr, regs, at) && TJSRegArray_Push(thr, regs, self)))
        return false;
    if (!TJSRegArray_ToPrimitive(thr, regs, at, 1))
        return false;
    // The arguments, in lower registers, may convert after this.
    TJSRegArray_EndConversionOf(regs, thr->fClass, at);
    TJSRegArray_Get(regs, at, out);
    return true;
}

// The text of a value, with a reference that the caller must release. Returns 0, a length of 0 and
// the memory error when no string could be made.
TJSString TJSBuiltin_ToString(TJSThread* thr, const TJSValue* v, int32_t* length)
{
    TJSValue own;
    const TJSValue* from = WrappedValue(v, &own) ? &own : v;
    TJSString s;
    if (from->fKind == JS_PRM_STRING || from->fKind == JS_PRM_RAWSTRING) {
        // The length comes from the value and is not measured, so a text with NUL bytes inside
        // keeps its full length.
        s = TJSString_Retain(TJSString(from->fWord1));
        *length = from->fWords.fWord2;
        return s;
    }
    s = TJSValue_ToString(from);
    if (!s) {
        TJSThread_SetMemoryError(thr);
        *length = 0;
        return 0;
    }
    *length = TJSList_Length(s);
    return s;
}

bool TJSBuiltin_ToStringValue(TJSThread* thr, const TJSValue* v, TJSValue* out)
{
    int32_t n = 0;
    const TJSString s = TJSBuiltin_ToString(thr, v, &n);
    if (!s) {
        TJSValue_SetUndefined(out);
        return false;
    }
    // The reference from TJSBuiltin_ToString passes to *out, which the caller releases.
    TJSValue_SetString(out, s, n);
    return true;
}

void TJSBuiltin_ToNumber(TJSThread* thr, const TJSValue* v, TJSValue* out)
{
    TJSValue own;
    if (WrappedValue(v, &own)) {
        TJSValue_ToNumber(&own, thr->fContext, out);
        return;
    }
    TJSValue_ToNumber(v, thr->fContext, out);
}

void TJSBuiltin_NumberArg(TJSThread* thr, const TJSRegArray* regs, int32_t i, TJSValue* out)
{
    TJSValue arg;
    TJSBuiltin_Arg(thr, regs, i, &arg);
    TJSBuiltin_ToNumber(thr, &arg, out);
}

int32_t TJSBuiltin_IntArg(TJSThread* thr, const TJSRegArray* regs, int32_t i, int32_t absent)
{
    TJSValue arg;
    TJSBuiltin_Arg(thr, regs, i, &arg);
    // A missing argument and a given undefined both take the default. There is no way to report a
    // failure here; TJSBuiltin_IntegerArg is the form that returns one.
    if (arg.fKind == JS_PRM_UNDEFINED)
        return absent;
    TJSValue n;
    TJSBuiltin_ToNumber(thr, &arg, &n);
    int32_t i32 = 0;
    TJSValue_ToClampedInt(&n, &i32);
    return i32;
}

// Converts nothing: a string or a boolean gives NaN, so a value has to pass through
// TJSBuiltin_ToNumber first.
double TJSBuiltin_Double(const TJSValue* v)
{
    switch (v->fKind) {
    case JS_PRM_PINF: return INFINITY;
    case JS_PRM_NINF: return -INFINITY;
    case JS_PRM_DOUBLE:
    case JS_PRM_INT:
    case JS_PRM_NEGZERO: return TJSValue_Double(v);
    default: return NAN;
    }
}

void TJSBuiltin_SetDouble(TJSValue* v, double d)
{
    // Negative zero must be caught first. It compares equal to 0 and would pass the integer test
    // below, losing its sign. After that, 3.0 is stored as an integer, while 2.5 and 2147483648.0
    // stay doubles.
    if (d == 0 && std::signbit(d))
        TJSValue_SetNumber(v, JS_PRM_NEGZERO, 0);
    else if (d >= -2147483648.0 && d <= 2147483647.0 && d == std::trunc(d))
        TJSValue_SetNumber(v, JS_PRM_INT, d);
    else
        TJSValue_SetNumber(v, JS_PRM_DOUBLE, d);
}

// Returns 0 when there is no `this`, when it is not an object, or when its class is not exactly
// ops.
TJSObject TJSBuiltin_ThisOf(const TJSValue* self, const TJSClassOps* ops)
{
    if (!self || self->fKind != JS_PRM_OBJECT)
        return 0;
    const TJSObject obj = TJSObject(self->fWord1);
    return TJSObject_Class(static_cast<TJSClass*>(self->fPointer), obj) == ops ? obj : 0;
}

void TJSBuiltin_RaiseNotGeneric(TJSThread* thr, const TJSValue* self)
{
    // An object is named by its class and any other value by its typeof text. A null self is
    // passed to TJSValue_TypeOf.
    const char* name = self && self->fKind == JS_PRM_OBJECT
                           ? TJSObject_ClassName(static_cast<TJSClass*>(self->fPointer), TJSObject(self->fWord1))
                           : TJSValue_TypeOf(self);
    TJSThread_RaiseErrorMessage(thr, kTJSError_Type, TJSClass_Message(thr->fClass, kTJSMessage_NotGeneric),
                                reinterpret_cast<uintptr_t>(name));
}

bool TJSBuiltin_IsConstruction(const TJSThread* thr) { return TJSThread_FrameKind(thr) == JS_F_CONSTRUCT; }

TJSObject TJSBuiltin_NewArray(TJSThread* thr) { return JSArray_New(thr); }

bool TJSBuiltin_ArraySetLength(TJSThread* thr, TJSObject array, int32_t length)
{
    TJSValue n;
    TJSValue_SetInt(&n, length);
    return TJSBuiltin_PutLength(thr, array, &n, JS_ATTR_DONTENUM | JS_ATTR_DONTDELETE);
}

bool TJSBuiltin_PutLength(TJSThread* thr, TJSObject obj, const TJSValue* v, uint32_t attrs)
{
    // A missing name and a refused put are both reported as the memory error.
    const TJSFixed name = TJSClass_KnownName(thr->fClass, kTJSName_Length);
    const bool ok = name && TJSObjObj_Put(thr, obj, name, v, attrs);
    if (!ok)
        TJSThread_SetMemoryError(thr);
    return ok;
}

bool TJSBuiltin_PutMember(TJSThread* thr, TJSObject obj, const char* name, const TJSValue* v, uint32_t attrs)
{
    return TJSObject_DefineProperty(thr, obj, name, int32_t(strlen(name)), v, attrs);
}

bool TJSBuiltin_PutPrototype(TJSThread* thr, TJSObject constructor, TJSObject prototype)
{
    TJSValue proto, back;
    TJSValue_SetObject(&proto, thr->fClass, prototype);
    TJSValue_SetObject(&back, thr->fClass, constructor);
    // The two objects refer to each other. The constructor's link has the fixed attributes, while
    // the prototype's link back is only hidden from enumeration, so a script may replace it.
    return TJSBuiltin_PutMember(thr, constructor, "prototype", &proto, kTJSBuiltin_Fixed) &&
           TJSBuiltin_PutMember(thr, prototype, "constructor", &back, JS_ATTR_DONTENUM);
}

namespace {

// A built-in answering a text is at its end, what it keeps in registers or
// locked: a refused text may collect and be asked for again. Texts that the
// binding and the host make keep the refusal as it came.
bool MakeTextValue(TJSThread* thr, const char* text, int32_t n, TJSValue* out, bool collect)
{
    const TJSString s = collect ? TJSThread_MakeOrCollect(thr, [&] { return TJSString_New(text, n); })
                                : TJSString_New(text, n);
    // *out is set to undefined, so the caller finds a valid value with nothing to release.
    if (!s) {
        TJSValue_SetUndefined(out);
        TJSThread_SetMemoryError(thr);
        return false;
    }
    TJSValue_SetString(out, s, n);
    return true;
}

}  // namespace

bool TJSBuiltin_TextValue(TJSThread* thr, const char* text, int32_t n, TJSValue* out)
{
    return MakeTextValue(thr, text, n, out, false);
}

bool TJSBuiltin_ArrayPutText(TJSThread* thr, TJSObject array, int32_t index, const char* text, int32_t n)
{
    TJSValue v;
    if (!TJSBuiltin_TextValue(thr, text, n, &v))
        return false;
    // The name object lives until the function returns, so the name is still held during the put.
    const TJSIndexName name(thr->fClass, index);
    const bool ok = name.Get() && TJSObjObj_Put(thr, array, name.Get(), &v, 0);
    // The local reference is dropped whether or not the put succeeded. The array's length is not
    // touched here.
    TJSValue_Release(&v);
    if (!ok)
        TJSThread_SetMemoryError(thr);
    return ok;
}

bool TJSBuiltin_ArraySetText(TJSThread* thr, TJSObject array, int32_t index, const char* text, int32_t n)
{
    // The length becomes index + 1 whatever it was before, so elements have to be set in rising
    // order: setting index 2 after index 5 would leave a length of 3.
    return TJSBuiltin_ArrayPutText(thr, array, index, text, n) && TJSBuiltin_ArraySetLength(thr, array, index + 1);
}

// The value goes over together with its reference. TJSBuiltin_AnswerText, for one, does not
// release its text afterwards, even when this returns -1.
int32_t TJSBuiltin_Answer(TJSThread* thr, TJSValue* v)
{
    return TJSThread_ResultTaken(thr, v) ? 0 : -1;
}

int32_t TJSBuiltin_AnswerText(TJSThread* thr, const char* text, int32_t n)
{
    TJSValue v;
    return MakeTextValue(thr, text, n, &v, true) ? TJSBuiltin_Answer(thr, &v) : -1;
}

int32_t TJSBuiltin_AnswerNumber(TJSThread* thr, double d)
{
    TJSValue v;
    // Whole results in the int32_t range are answered as integers, so 4.0 becomes the integer 4.
    TJSBuiltin_SetDouble(&v, d);
    return TJSBuiltin_Answer(thr, &v);
}

// The interpreter's return operations, as a routine's return code.
int32_t TJSBuiltin_AnswerInt(TJSThread* thr, int32_t i) { return TJSThread_ResultInt(thr, i) ? 0 : -1; }
int32_t TJSBuiltin_AnswerBool(TJSThread* thr, bool b) { return TJSThread_ResultBool(thr, b) ? 0 : -1; }
int32_t TJSBuiltin_AnswerNull(TJSThread* thr) { return TJSThread_ResultNull(thr) ? 0 : -1; }

int32_t TJSBuiltin_AnswerObject(TJSThread* thr, TJSObject obj)
{
    TJSValue v;
    TJSValue_SetObject(&v, thr->fClass, obj);
    // The result must hold the object before its lock is dropped, or a collection could take it in
    // between. The caller must own one lock, such as the one JSArray_New gives, and loses it even
    // when the answer fails.
    const int32_t status = TJSBuiltin_Answer(thr, &v);
    TJSObject_AddGCLock(thr->fClass, obj, -1);
    return status;
}

namespace {

// Steps from byte `at` (a character's start) over at most `most` characters,
// stopping at the text's end; *stepped counts them. Every set the engine reads
// keeps ASCII as it is, so at a character's start a byte below 0x80 is a
// character of its own, and eight of them are taken at a time; only the other
// bytes ask the core. The last step may end past `length` when the text ends
// inside a character.
int32_t StepChars(const char* text, int32_t length, int32_t at, int32_t most, int32_t charset, int32_t* stepped)
{
    constexpr uint64_t kHighBits = 0x8080808080808080ull;
    int32_t n = 0;
    while (n < most && at < length) {
        if (static_cast<uint8_t>(text[at]) >= 0x80) {
            at += TJSCore_CharStep(text + at, length - at, charset);
            ++n;
            continue;
        }
        uint64_t word;
        // memcpy reads the eight bytes at any alignment. A block is taken only when eight
        // characters are still wanted and eight bytes remain, so neither limit is overrun. Ten
        // ASCII letters and a two-byte character go as one block of 8, two single steps and one
        // call to the core: 11 characters, 12 bytes.
        while (most - n >= 8 && length - at >= 8 && (memcpy(&word, text + at, 8), !(word & kHighBits))) {
            at += 8;
            n += 8;
        }
        // The limits are tested again because the block loop may have reached one of them or
        // stopped at a multi-byte character. This single step also covers an ASCII byte whose
        // block contains a high byte.
        if (n < most && at < length && static_cast<uint8_t>(text[at]) < 0x80) {
            ++at;
            ++n;
        }
    }
    *stepped = n;
    return at;
}

}  // namespace

int32_t TJSBuiltin_CharCount(const char* text, int32_t length, int32_t charset)
{
    int32_t count = 0;
    StepChars(text, length, 0, INT32_MAX, charset, &count);
    return count;
}

int32_t TJSBuiltin_CharOffset(const char* text, int32_t length, int32_t index, int32_t charset)
{
    int32_t stepped = 0;
    // An index past the last character gives the end of the text, not an error, and an index of 0
    // or less gives 0.
    return StepChars(text, length, 0, index, charset, &stepped);
}

int32_t TJSBuiltin_CharIndex(const char* text, int32_t offset, int32_t charset)
{
    // Counts the characters that start before the offset, so an offset inside a character counts
    // that character too.
    return TJSBuiltin_CharCount(text, offset, charset);
}

int32_t TJSBuiltin_CharSet(const TJSThread* thr) { return thr->fContext ? thr->fContext->fCharSet : 0; }

// A string's text does not change while it is held (builders write only
// strings of their own), so a noted position stays true for as long as the
// note holds the string.
namespace {

TJSCharMemo* MemoOf(TJSClass* cls, TJSString s)
{
    // Compares handles, not contents: two equal texts in different strings have separate memos. s
    // must not be 0, since unused entries hold 0 and would match.
    for (TJSCharMemo& memo : cls->fCharMemos)
        if (memo.fString == s)
            return &memo;
    return nullptr;
}

// The memo of s, made the first: found, or taken over from the one used
// longest ago (whose string is let go).
TJSCharMemo* FrontMemo(TJSClass* cls, TJSString s)
{
    TJSCharMemo* memos = cls->fCharMemos;
    TJSCharMemo* found = MemoOf(cls, s);
    TJSCharMemo front;
    if (found) {
        front = *found;
    } else {
        // The entries are kept in order of use, so the last one is the oldest. A new memo starts
        // at index 0 and offset 0, with -1 for a count not yet taken.
        found = &memos[kTJSCharMemos - 1];
        if (found->fString)
            TJSString_Release(found->fString, -1);
        front = TJSCharMemo{TJSString_Retain(s), 0, 0, -1, 0};
    }
    // Entries in front of the found place move back by one: a hit in place 2 moves 1 to 2 and 0 to
    // 1, and then fills 0. Memo pointers taken before this call may afterwards point to another
    // string's entry.
    for (; found > memos; --found)
        *found = found[-1];
    memos[0] = front;
    return &memos[0];
}

}  // namespace

// The byte offset of a character index, or -1 when the text has fewer characters. An index equal
// to the character count is accepted and gives the end of the text. The memo is only read; callers
// record a position with TJSBuiltin_NoteCharOffset.
int32_t TJSBuiltin_StringCharOffset(TJSThread* thr, TJSString s, const char* text, int32_t length, int32_t index)
{
    if (index <= 0)
        return 0;
    int32_t i = 0, at = 0;
    const TJSCharMemo* memo = MemoOf(thr->fClass, s);
    if (memo && memo->fOffset <= length) {
        // Up to a position whose index equals its offset every character is one byte.
        if (index <= memo->fIndex && memo->fIndex == memo->fOffset)
            return index;
        // As many characters as bytes means that every character is one byte, so the index is the
        // offset.
        if (memo->fCount == memo->fCountLength && memo->fCountLength == length)
            return index <= length ? index : -1;
        // Walking only goes forward. With a memo at index 50 and offset 80, index 60 needs ten
        // steps from byte 80, while index 30 starts again at the beginning.
        if (memo->fIndex <= index) {
            i = memo->fIndex;
            at = memo->fOffset;
        }
    }
    int32_t stepped = 0;
    at = StepChars(text, length, at, index - i, TJSBuiltin_CharSet(thr), &stepped);
    return stepped < index - i ? -1 : at;
}

int32_t TJSBuiltin_StringCharCount(TJSThread* thr, TJSString s, const char* text, int32_t length)
{
    TJSCharMemo* memo = MemoOf(thr->fClass, s);
    // A stored count is valid only for the byte length it was taken with.
    if (memo && memo->fCount >= 0 && memo->fCountLength == length)
        return memo->fCount;
    int32_t from_index = 0, from = 0;
    if (memo && memo->fOffset <= length) {
        from_index = memo->fIndex;
        from = memo->fOffset;
    }
    // Only the bytes after the noted position are counted: with index 50 at offset 80 in 200
    // bytes, the last 120 are walked and 50 is added.
    const int32_t count = from_index + TJSBuiltin_CharCount(text + from, length - from, TJSBuiltin_CharSet(thr));
    // The earlier pointer may be null or may shift, so the memo is fetched again. This also
    // creates the memo when the string had none.
    memo = FrontMemo(thr->fClass, s);
    memo->fCount = count;
    memo->fCountLength = length;
    return count;
}

void TJSBuiltin_NoteCharOffset(TJSThread* thr, TJSString s, int32_t index, int32_t offset)
{
    if (index < 0)
        return;
    // The pair is stored unchecked, and later lookups start from it, so offset must be the byte
    // where character `index` starts. A count already held for the string is kept.
    TJSCharMemo* memo = FrontMemo(thr->fClass, s);
    memo->fIndex = index;
    memo->fOffset = offset;
}

// Releases every string the memos hold and leaves the entries empty, so later lookups start from
// the beginning of the text.
void TJSBuiltin_ForgetCharOffset(TJSClass* cls)
{
    for (TJSCharMemo& memo : cls->fCharMemos) {
        if (memo.fString)
            TJSString_Release(memo.fString, -1);
        memo = TJSCharMemo{0, 0, 0, -1, 0};
    }
}

bool TJSBuiltin_ArgString(TJSThread* thr, TJSRegArray* regs, int32_t i, TJSValue* out)
{
    TJSValue_SetUndefined(out);
    const TJSString s = TJSRegArray_GetResolved(thr, regs, i);
    if (!s)
        return false;
    // The register's own length counts, so NUL bytes inside the text stay.
    TJSValue held;
    TJSRegArray_Get(regs, i, &held);
    // The register's length applies only if the register holds this very string; otherwise the
    // length is taken from the string itself. *out gets a reference of its own, which the caller
    // releases.
    const bool own = held.fKind == JS_PRM_STRING && TJSString(held.fWord1) == s;
    TJSValue_SetString(out, TJSString_Retain(s), own ? held.fWords.fWord2 : TJSList_Length(s));
    return true;
}

bool TJSBuiltin_IntegerArg(TJSThread* thr, TJSRegArray* regs, int32_t i, int32_t* out)
{
    TJSValue number;
    *out = 0;
    // On false, *out is 0 and the caller returns TJSBuiltin_Pending, as the Number methods do.
    if (!TJSRegArray_NumberAt(thr, regs, i, &number))
        return false;
    TJSValue_ToClampedInt(&number, out);
    return true;
}

int32_t TJSBuiltin_Pending(const TJSThread* thr) { return TJSThread_HasError(thr) ? -1 : 0; }

int32_t TJSBuiltin_Fail(TJSThread* thr)
{
    // An error already raised is kept, and the memory error is set only when there is none, so -1
    // is never returned without an error.
    if (!TJSThread_HasError(thr))
        TJSThread_SetMemoryError(thr);
    return -1;
}

TJSObject TJSBuiltin_NewPrototype(TJSThread* thr, const TJSClassOps* ops)
{
    // Made in the permanent generation. The new object carries a lock, which TJSBuiltin_Discard
    // takes off again if the setup fails later.
    const TJSObject proto = TJSObject_NewPlain(thr, TOVA_JSGC_GEN_PERMANENT);
    if (!proto) {
        TJSThread_SetMemoryError(thr);
        return 0;
    }
    TJSObject_SetClass(thr->fClass, proto, ops);
    return proto;
}

TJSObject TJSBuiltin_Discard(TJSThread* thr, TJSObject made)
{
    // The lock is taken off before the object is freed. The constant 0 lets a maker return this
    // call as its own failure.
    TJSObject_AddGCLock(thr->fClass, made, -1);
    TJSObject_Free(thr->fClass, made);
    return 0;
}
