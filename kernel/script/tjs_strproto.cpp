/*
 * Implements the script engine's String: the constructor, fromCharCode, the prototype's member
 * table, and the property reads that give a string's length and characters. A typical member first
 * turns this and its object arguments into primitives, locks the texts it needs, works on them and
 * hands its answer to the thread; a return of -1 means there is no answer. Scripts count in
 * characters while the code walks bytes of the current character set, so positions are translated
 * at the edges of each member. Locked texts, growing strings and growing arrays sit in small owner
 * classes, so that early returns give back what they hold. Replacing with a function is the
 * exception to the straight path: it leaves the routine for each call and is entered again,
 * keeping its state in registers and frame words. Installation builds the prototype first and then
 * the constructor that refers to it.
 */
#include "script/tjs_strproto.h"

#include <cmath>
#include <cstring>

#include "script/tjs_builtin.h"
#include "script/tjs_engine.h"
#include "script/tjs_func.h"
#include "script/tjs_interp.h"
#include "script/tjs_regexp.h"
#include "script/tjs_string.h"

namespace {

// The largest int32_t, standing for "up to the end" where a second position is absent. It also
// serves as the limit of an array that has none and as the start of a backward search without a
// position.
constexpr int32_t kNoEnd = 2147483647;

// A counted string located for reading; the lock and the reference end with it.
class Text {
public:
    // A Text that was not filled has a null fText and length 0. Some callers fill one
    // conditionally and test fText for null afterwards.
    Text() = default;
    // A copy would unlock and release the same string a second time when it ended.
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    ~Text() { Reset(); }

    // The text of v; false with the memory error.
    bool Of(TJSThread* thr, const TJSValue* v)
    {
        // Lets one object be filled again: the string held before is given back first.
        Reset();
        // A string is read as it stands, its reference taken with the lock.
        if ((v->fKind == JS_PRM_STRING || v->fKind == JS_PRM_RAWSTRING) && v->fWord1) {
            // This reference is separate from the one v holds, so the caller may release v while
            // the text is still being read. A string kind whose fWord1 is 0 does not come here and
            // is converted below.
            fString = TJSString(v->fWord1);
            fLength = v->fWords.fWord2;
            fText = TJSString_LockRetain(fString);
            return true;
        }
        // The reference that comes back belongs to this object and goes with Reset. On failure
        // fString is 0, so the destructor has nothing to undo.
        fString = TJSBuiltin_ToString(thr, v, &fLength);
        if (!fString)
            return false;
        fText = TJSList_Lock(fString);
        return true;
    }
    void Reset()
    {
        if (!fString)
            return;
        // The text pointer is invalid from here on; a value that must outlive this object needs
        // its own reference, taken before.
        TJSString_UnlockRelease(fString, fText);
        fString = 0;
        fText = nullptr;
        fLength = 0;
    }
    // Lends the handle without a reference: whoever keeps it beyond this object retains it first,
    // as TJSStrProto_String does.
    TJSString String() const { return fString; }
    const char* fText = nullptr;
    int32_t fLength = 0;

private:
    TJSString fString = 0;
};

// A new string written piece by piece.
class Builder {
public:
    // If the string cannot be made, the object still exists but is failed from the start: Add and
    // Expand do nothing and Answer gives -1. Callers may therefore write a whole sequence of
    // pieces and look at the outcome once, at Answer.
    explicit Builder(TJSThread* thr)
        : fThread(thr), fString(TJSThread_MakeOrCollect(thr, [] { return TJSString_New(nullptr, 0); }))
    {
        if (fString)
            TJSString_BeginEdit(fString, &fCursor);
        else
            Fail();
    }
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;
    ~Builder()
    {
        // A string is still held here when Answer was not reached or was refused after a failed
        // piece. Its edit is closed before the reference goes.
        if (!fString)
            return;
        TJSString_EndEdit(fString, &fCursor);
        TJSString_Release(fString, -1);
    }
    bool Add(const char* text, int32_t n)
    {
        // Failure sticks: after one append fails, later ones are skipped, so the result cannot
        // have a hole in the middle.
        if (fOk && !TJSThread_MakeOrCollect(fThread, [&] { return TJSString_AppendBytes(fString, &fCursor, text, n); }))
            Fail();
        return fOk;
    }
    bool AddCS(const char* text) { return Add(text, int32_t(strlen(text))); }
    // Adds a replacement text with its dollar codes filled in; pieces[0] is the whole match and
    // pieces[1] onwards are the groups. It shares the sticky failure of Add.
    bool Expand(const char* replacement, int32_t n, const TJSTextPiece* pieces, int32_t count, TJSTextPiece before,
                TJSTextPiece after)
    {
        if (fOk && !TJSStrProto_Expand(fString, &fCursor, replacement, n, pieces, count, before, after))
            Fail();
        return fOk;
    }
    // The routine's answer: the string written so far.
    int32_t Answer()
    {
        if (!fOk)
            return -1;
        // Ending the edit yields the final byte length, which the value must carry beside the
        // handle.
        const int32_t n = TJSString_EndEdit(fString, &fCursor);
        TJSValue v;
        TJSValue_SetString(&v, fString, n);
        // The reference now belongs to v; clearing the field keeps the destructor from ending the
        // edit and releasing the string again.
        fString = 0;
        return TJSBuiltin_Answer(fThread, &v);
    }
    bool Ok() const { return fOk; }

private:
    void Fail()
    {
        fOk = false;
        TJSThread_SetMemoryError(fThread);
    }
    TJSThread* fThread;
    TJSString fString;
    TJSStringCursor fCursor{};
    bool fOk = true;
};

int32_t CharSetOf(TJSThread* thr) { return TJSBuiltin_CharSet(thr); }

// The text of this; an object is converted as the built-ins convert arguments.
// Every member starts here: this first, then object arguments but RegExps
// become primitives in their order, by `hints` (one per argument, the last
// for the rest: '1' texts, '2' positions and counts).
bool ThisText(TJSThread* thr, const TJSValue* self, TJSRegArray* regs, Text* out, const char* hints = "1")
{
    // Without registers there is nowhere to run an object's conversion, so this is read directly.
    if (!regs)
        return out->Of(thr, self);
    TJSValue primitive;
    // The order of the three steps is the order a script can observe: this, then the arguments,
    // then the text. A false from any of them makes the member return -1, so members call this
    // before they build anything. RegExps are left as objects because split, match, search and
    // replace must still recognise them. With hints "12", as indexOf passes, argument 0 is
    // converted as a text and argument 1 as a position.
    return TJSBuiltin_PrimitiveThis(thr, regs, self, &primitive) &&
           TJSBuiltin_PrimitiveArgsAs(thr, regs, 0, hints, &kTJSRegExpClass) && out->Of(thr, &primitive);
}

// Reads the argument as it stands in the registers, so object arguments must have been made
// primitive beforehand, by ThisText or by TJSBuiltin_PrimitiveArgs.
bool ArgText(TJSThread* thr, TJSRegArray* regs, int32_t i, Text* out)
{
    TJSValue arg;
    TJSBuiltin_Arg(thr, regs, i, &arg);
    return out->Of(thr, &arg);
}

// The bytes of the character at byte `at` (0 at the end). Every set the
// engine reads keeps ASCII as it is: a byte below 0x80 is a character.
int32_t Step(const char* text, int32_t length, int32_t at, int32_t charset)
{
    // A step of 0 does not advance: loops that walk by Step need their own test against the
    // length, or they would spin at the end.
    if (at >= length)
        return 0;
    // The cast matters where char is signed: byte 0x82 would read as -126, pass the test and be
    // taken for a one-byte character.
    return static_cast<uint8_t>(text[at]) < 0x80 ? 1 : TJSCore_CharStep(text + at, length - at, charset);
}

// The byte offset of character `index` (the length when it lies beyond),
// stepping on from the instance's last noted position in the same string.
int32_t OffsetOf(TJSThread* thr, const Text& s, int32_t index)
{
    // The index must not be negative; callers clamp or sort out negative positions first.
    const int32_t at = TJSBuiltin_StringCharOffset(thr, s.String(), s.fText, s.fLength, index);
    if (at < 0)
        return s.fLength;
    // Noted only for an index that was really reached. One beyond the end has no offset of its
    // own, and the length returned for it would be a false note.
    TJSBuiltin_NoteCharOffset(thr, s.String(), index, at);
    return at;
}

// Compares bytes, so `at` has to be the start of a character: in some double-byte sets a second
// byte can equal an ASCII letter and would match by accident. An empty search text matches at any
// offset up to and including the length, and the test for it comes before the first byte is read,
// which at the length would lie outside the text.
bool SameAt(const Text& s, int32_t at, const Text& search)
{
    // The first byte tells most places apart without the comparison's call.
    return at + search.fLength <= s.fLength && (search.fLength == 0 || s.fText[at] == search.fText[0]) &&
           memcmp(s.fText + at, search.fText, size_t(search.fLength)) == 0;
}

// The character index and byte offset of the first occurrence at or after
// character `from`; -1 when there is none. The place found is noted, so a
// loop that looks on from each occurrence steps over the text once.
int32_t FindFrom(TJSThread* thr, const Text& s, const Text& search, int32_t from, int32_t charset, int32_t* offset)
{
    // `from` may lie far beyond the text, and then `at` is the length.
    int32_t at = OffsetOf(thr, s, from);
    // When the offset was cut to the end, the index is counted afresh so that the two agree. For
    // "abc" and from 10, `at` is 3 and index becomes 3, not 10.
    int32_t index = at < s.fLength ? from : TJSBuiltin_CharIndex(s.fText, at, charset);
    for (;; ++index) {
        if (SameAt(s, at, search)) {
            *offset = at;
            TJSBuiltin_NoteCharOffset(thr, s.String(), index, at);
            return index;
        }
        // Tested after the comparison, so that an empty search text can still be found at the very
        // end.
        if (at >= s.fLength)
            return -1;
        at += Step(s.fText, s.fLength, at, charset);
    }
}

// An array being filled: elements stop at `limit`. Its "length" is set once,
// when it is answered: nothing reads the array before.
class Pieces {
public:
    // The new array carries a lock that belongs to this object until Answer passes it on. Callers
    // check Ok before adding.
    Pieces(TJSThread* thr, uint32_t limit) : fThread(thr), fLimit(limit), fArray(TJSBuiltin_NewArray(thr)) {}
    Pieces(const Pieces&) = delete;
    Pieces& operator=(const Pieces&) = delete;
    ~Pieces()
    {
        // The array was not answered, because of an error or an early return: its lock is taken
        // off before it is freed.
        if (fArray) {
            TJSObject_AddGCLock(fThread->fClass, fArray, -1);
            TJSObject_Free(fThread->fClass, fArray);
        }
    }
    bool Ok() const { return fArray != 0; }
    // The comparison is unsigned because a limit can be as large as 4294967295. With limit 0 the
    // array is full before its first element.
    bool Full() const { return uint32_t(fCount) >= fLimit; }
    bool Add(const char* text, int32_t n)
    {
        // Being full counts as success, and the element is dropped. Splitting "a,b,c" with limit 2
        // stores "a" and "b", the loop stops, and the final Add of the rest has no effect.
        if (Full())
            return true;
        if (!TJSBuiltin_ArrayPutText(fThread, fArray, fCount, text, n))
            return false;
        ++fCount;
        return true;
    }
    // A negative offset marks a group that took no part in the match. Other offsets count from the
    // start of the subject, so the pointer given must be the text that was searched.
    bool AddUndefinedAsEmpty(const TJSCoreSpan& span, const char* subject)
    {
        return span.fOffset < 0 ? Add("", 0) : Add(subject + span.fOffset, span.fLength);
    }
    int32_t Answer()
    {
        // On failure fArray stays set and the destructor frees the array.
        if (!TJSBuiltin_ArraySetLength(fThread, fArray, fCount))
            return -1;
        const TJSObject array = fArray;
        // The array and its lock go to the answer, so the destructor must leave them alone.
        fArray = 0;
        return TJSBuiltin_AnswerObject(fThread, array);
    }
    int32_t Count() const { return fCount; }

private:
    TJSThread* fThread;
    uint32_t fLimit;
    TJSObject fArray;
    int32_t fCount = 0;
};

// ---- The constructor ------------------------------------------------------------------------
int32_t StringToString(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*);

// The prototype is itself a String object around an empty string, made in the permanent
// generation. Returns 0 if either the string or the object cannot be made.
TJSObject NewStringPrototype(TJSThread* thr)
{
    const TJSString empty = TJSString_New(nullptr, 0);
    if (!empty) {
        TJSThread_SetMemoryError(thr);
        return 0;
    }
    TJSValue v;
    TJSValue_SetString(&v, empty, 0);
    const TJSObject proto = TJSObject_ToObject(thr, TOVA_JSGC_GEN_PERMANENT, &v);
    // Drops this function's own reference, whether or not the object was made.
    TJSValue_Release(&v);
    // The link is set if the context already has an Object prototype; installed earlier than that,
    // this prototype keeps the one TJSObject_ToObject gave it.
    if (proto && thr->fContext->fObjectPrototype)
        TJSObject_SetPrototype(thr->fClass, proto, thr->fContext->fObjectPrototype);
    return proto;
}

// "length" of a String object: its character count (attribute 7).
bool PutLength(TJSThread* thr, TJSObject obj, int32_t count)
{
    // Callers pass characters, not bytes: a text of two two-byte characters has length 2.
    TJSValue n;
    TJSValue_SetInt(&n, count);
    return TJSBuiltin_PutLength(thr, obj, &n, kTJSBuiltin_Fixed);
}

}  // namespace

// Serves both the plain call, which answers a primitive string, and the construction, which turns
// the object in self into a String object. The text is worked out the same way for both.
int32_t TJSStrProto_String(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    if (!TJSBuiltin_PrimitiveArgs(thr, regs, 0, 1))
        return -1;
    Text s;
    // Tests whether an argument was passed, not whether it is undefined: with no argument the
    // result is an empty string, while an explicit undefined is converted to its text like other
    // values.
    if (TJSBuiltin_HasArg(thr, 0)) {
        if (!ArgText(thr, regs, 0, &s))
            return -1;
    } else {
        TJSValue empty;
        TJSValue_SetUndefined(&empty);
        const TJSString e = TJSString_New(nullptr, 0);
        if (!e) {
            TJSThread_SetMemoryError(thr);
            return -1;
        }
        TJSValue_SetString(&empty, e, 0);
        // s takes its own reference and lock, which is why the temporary value can be released on
        // the next line even though its text is used below.
        const bool ok = s.Of(thr, &empty);
        TJSValue_Release(&empty);
        if (!ok)
            return -1;
    }
    TJSValue value;
    // The value needs a reference of its own, since s gives its back when the function returns.
    TJSValue_SetString(&value, TJSString_Retain(s.String()), s.fLength);
    if (!TJSBuiltin_IsConstruction(thr))
        return TJSBuiltin_Answer(thr, &value);
    // A construction: this becomes the String object.
    TJSClass* cls = thr->fClass;
    // The caller has already put the new object in self; it is given the String class and its
    // value here, not replaced by another object.
    const TJSObject obj = TJSObject(self->fWord1);
    TJSObject_SetClass(cls, obj, &kTJSStringClass);
    TJSObject_SetValue(cls, obj, &value);
    // The length is fixed at construction, counted in characters while s still holds the text
    // locked.
    if (!PutLength(thr, obj, TJSBuiltin_CharCount(s.fText, s.fLength, CharSetOf(thr))))
        return -1;
    return TJSThread_ResultValue(thr, self) ? 0 : -1;
}

namespace {

// Calls of up to this many codes write them aside and make their string once.
constexpr int32_t kFewCodes = 16;
constexpr int32_t kCodeBytes = 4;  // the most bytes one code converts to

// Writes one code as bytes of the character set and returns how many; `bytes` must have room for
// kCodeBytes. The number is reduced to 16 bits first, so 65601 gives the same character as 65.
int32_t CodeArgBytes(TJSThread* thr, TJSRegArray* regs, int32_t i, int32_t charset, char* bytes)
{
    TJSValue n;
    TJSBuiltin_NumberArg(thr, regs, i, &n);
    return TJSCore_FromUCS2(TJSValue_ToUint16(&n, thr->fContext), charset, bytes);
}

}  // namespace

int32_t TJSStrProto_FromCharCode(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    if (!TJSBuiltin_PrimitiveArgs(thr, regs, 0, 2))
        return -1;
    const int32_t charset = CharSetOf(thr);
    const int32_t argc = TJSBuiltin_Argc(thr);
    // The buffer has 16 * 4 = 64 bytes, room for the longest conversion of each code, so the loop
    // needs no bounds test. A call without arguments answers an empty string.
    if (argc <= kFewCodes) {
        char text[kFewCodes * kCodeBytes];
        int32_t n = 0;
        for (int32_t i = 0; i < argc; ++i)
            n += CodeArgBytes(thr, regs, i, charset, text + n);
        return TJSBuiltin_AnswerText(thr, text, n);
    }
    Builder out(thr);
    for (int32_t i = 0; i < argc && out.Ok(); ++i) {
        char bytes[kCodeBytes];
        // The order in which the two arguments are evaluated does not matter: the first is just
        // the address, and Add reads the bytes after CodeArgBytes has filled them.
        out.Add(bytes, CodeArgBytes(thr, regs, i, charset, bytes));
    }
    return out.Answer();
}

// Reads the length of a primitive string without making a String object for it. False means the
// read is not one of this kind, and then out is left untouched.
bool TJSStrProto_ReadLength(TJSThread* thr, const TJSValue* base, TJSFixed name, TJSValue* out)
{
    // Names are compared by handle, not by spelling.
    if (base->fKind != JS_PRM_STRING || name != TJSClass_KnownName(thr->fClass, kTJSName_Length))
        return false;
    const TJSString s = TJSString(base->fWord1);
    // Counted once per string: a loop up to a long text's length reads it at every turn.
    const int32_t count = TJSBuiltin_StringCharCount(thr, s, TJSList_Lock(s), base->fWords.fWord2);
    // Pairs with the lock taken inside the call above. No reference is taken, as base holds the
    // string during the read.
    TJSString_Unlock(s);
    TJSValue_SetInt(out, count);
    return true;
}

// Finds a method for a primitive string without wrapping it. True is given for a native routine
// from this file's member table, and out then holds the function; in other cases out is undefined
// and the caller has to take the general way.
bool TJSStrProto_TextMethod(TJSThread* thr, TJSFixed name, TJSValue* out)
{
    TJSValue_SetUndefined(out);
    // "length", "-1" and the indices are the wrapper's own; so may be any
    // name that starts as a number does.
    char first = 0;
    if (name == TJSClass_KnownName(thr->fClass, kTJSName_Length) || TJSCore_FixedCopy(name, &first, 1) < 1 ||
        first == '-' || (first >= '0' && first <= '9'))
        return false;
    // The prototype is looked up at each call, so a member that a script has replaced is seen
    // here.
    const TJSObject proto = TJSContext_PrototypeOf(thr, "String", 6, JS_CONTEXT_STRING_PROTOTYPE);
    if (!proto)
        return false;
    TJSObject_GetOrPair(thr, proto, name, out);
    // An error during the lookup, or a value that is no object, counts as not found.
    const TJSObject fobj = !TJSThread_HasError(thr) && out->fKind == JS_PRM_OBJECT ? TJSObject(out->fWord1) : 0;
    if (fobj && TJSObject_Class(thr->fClass, fobj) == &kTJSNativeFunctionClass) {
        // A native function keeps its routine's address in its native data. It is compared with
        // the table, so a script's own function on the prototype, or a native one from elsewhere,
        // ends in false.
        const auto routine = reinterpret_cast<TJSNative>(TJSObject_GetNativeData(thr->fClass, fobj).fWord1);
        // toString and valueOf refuse a this that is no String object.
        for (int32_t i = 0; routine != StringToString && i < kTJSStringPrototypeMemberCount; ++i)
            if (kTJSStringPrototypeMembers[i].fRoutine == routine)
                return true;
    }
    // What was found is not handed on, so its reference is given back before out is reset.
    TJSValue_Release(out);
    TJSValue_SetUndefined(out);
    return false;
}

namespace {

// The count ("-1" or "length") or the character at a canonical index inside
// the string; false for any other name.
bool ReadCharacter(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out)
{
    char key[12];
    // Ten characters are enough for the largest index, 2147483647, so a longer name cannot be one.
    const int32_t n = TJSCore_FixedCopy(name, key, int32_t(sizeof key));
    if (n < 1 || n > 10)
        return false;
    const bool count_asked = (n == 2 && key[0] == '-' && key[1] == '1') || (n == 6 && memcmp(key, "length", 6) == 0);
    int64_t index = -1;
    if (!count_asked) {
        // "0" is an index but "01" is not: a name with a leading zero stays an ordinary property
        // name.
        if (key[0] == '0' && n > 1)
            return false;
        index = 0;
        for (int32_t i = 0; i < n; ++i) {
            if (key[i] < '0' || key[i] > '9')
                return false;
            // Summed in 64 bits, since ten digits can reach 9999999999; the range is tested
            // further down, before the value is narrowed.
            index = index * 10 + (key[i] - '0');
        }
    }
    TJSValue own;
    TJSObject_GetValue(thr->fClass, obj, &own);
    // Without a string as its inner value the object has no characters, and the name is left to
    // its ordinary properties.
    if (own.fKind != JS_PRM_STRING && own.fKind != JS_PRM_RAWSTRING)
        return false;
    Text s;
    // Here false comes with a memory error set, unlike the other refusals above.
    // TJSStrProto_GetOwn tells the two apart by asking the thread.
    if (!s.Of(thr, &own))
        return false;
    const int32_t charset = CharSetOf(thr);
    if (count_asked) {
        TJSValue_SetInt(out, TJSBuiltin_CharCount(s.fText, s.fLength, charset));
        return true;
    }
    if (index > INT32_MAX)
        return false;
    const int32_t at = OffsetOf(thr, s, int32_t(index));
    // An index at or past the end belongs to no character, so the object's own properties may
    // answer for it.
    if (at >= s.fLength)
        return false;
    const int32_t bytes = Step(s.fText, s.fLength, at, charset);
    const TJSString c = TJSString_New(s.fText + at, bytes);
    if (!c) {
        TJSThread_SetMemoryError(thr);
        return false;
    }
    TJSValue_SetString(out, c, bytes);
    return true;
}

}  // namespace

// The characters and "-1" come before the object's own properties, so a value
// stored under an index inside the string never hides its character; "length"
// is a fixed own property, read as one.
bool TJSStrProto_GetOwn(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out)
{
    if (name == TJSClass_KnownName(thr->fClass, kTJSName_Length))
        return TJSObjObj_Get(thr, obj, name, out) || ReadCharacter(thr, obj, name, out);
    // The error test keeps a failed character read from being covered up by a property of the same
    // name.
    return ReadCharacter(thr, obj, name, out) || (!TJSThread_HasError(thr) && TJSObjObj_Get(thr, obj, name, out));
}

// Copies the replacement in one pass and fills in its dollar codes. Text that is put in is not
// scanned again, so a "$&" inside a matched text or an argument stays as it is. pieces[0] is read
// without a test against count, so at least the whole match must be given. False means an append
// failed.
bool TJSStrProto_Expand(TJSString s, TJSStringCursor* c, const char* replacement, int32_t length,
                        const TJSTextPiece* pieces, int32_t count, TJSTextPiece before, TJSTextPiece after)
{
    int32_t i = 0;
    while (i < length) {
        // The stretch up to the next dollar sign is copied in one go. The loop condition ensures
        // that at least one byte is left to search.
        const char* dollar = static_cast<const char*>(memchr(replacement + i, '$', size_t(length - i)));
        const int32_t plain = dollar ? int32_t(dollar - replacement) - i : length - i;
        if (!TJSString_AppendBytes(s, c, replacement + i, plain))
            return false;
        i += plain;
        if (i >= length)
            break;
        // A dollar sign that ends the replacement gets 0 as its successor, matches no code and is
        // written out as it is.
        const char next = i + 1 < length ? replacement[i + 1] : 0;
        const TJSTextPiece* piece = nullptr;
        if (next == '$') {
            if (!TJSString_AppendByte(s, c, '$'))
                return false;
            i += 2;
            continue;
        }
        if (next == '&')
            piece = &pieces[0];
        else if (next == '`')
            piece = &before;
        else if (next == '\'')
            piece = &after;
        if (piece) {
            // A piece with a null text adds nothing, yet its code is still consumed.
            if (piece->fText && !TJSString_AppendBytes(s, c, piece->fText, piece->fLength))
                return false;
            i += 2;
            continue;
        }
        if (next >= '0' && next <= '9') {
            int32_t n = next - '0';
            int32_t digits = 1;
            // A second digit is taken whenever there is one: "$12" asks for group 12, not for
            // group 1 followed by a "2".
            if (i + 2 < length && replacement[i + 2] >= '0' && replacement[i + 2] <= '9') {
                n = n * 10 + (replacement[i + 2] - '0');
                digits = 2;
            }
            // "$0" alone is no group and is copied literally. "$01" comes out as n = 1 with two
            // digits and means group 1. A number at or above count, or a group without text, adds
            // nothing, and its digits are skipped all the same.
            if (n == 0 && digits == 1) {
                if (!TJSString_AppendBytes(s, c, "$0", 2))
                    return false;
            } else if (n >= 1 && n < count && pieces[n].fText &&
                       !TJSString_AppendBytes(s, c, pieces[n].fText, pieces[n].fLength)) {
                return false;
            }
            i += 1 + digits;
            continue;
        }
        // No known code follows: the dollar sign is written alone and scanning resumes right after
        // it, so "$x" comes out unchanged.
        if (!TJSString_AppendByte(s, c, '$'))
            return false;
        ++i;
    }
    return true;
}

namespace {

// ---- Members ------------------------------------------------------------------------------
int32_t StringToString(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    // Unlike the members that use ThisText, toString and valueOf do not convert this: anything but
    // a String object raises an error. That is why TJSStrProto_TextMethod leaves this routine out.
    const TJSObject obj = TJSBuiltin_ThisOf(self, &kTJSStringClass);
    if (!obj) {
        TJSBuiltin_RaiseNotGeneric(thr, self);
        return -1;
    }
    TJSValue own;
    TJSObject_GetValue(thr->fClass, obj, &own);
    return TJSThread_ResultValue(thr, &own) ? 0 : -1;
}

// The character at the position argument: its byte offset and length (0 outside).
bool CharOfArgument(TJSThread* thr, const TJSValue* self, TJSRegArray* regs, Text* s, int32_t* at,
                    int32_t* bytes)
{
    if (!ThisText(thr, self, regs, s, "2"))
        return false;
    // An absent argument means position 0. A negative position is sent to the end of the text,
    // where Step finds no character, so positions before and after the text both come out with 0
    // bytes.
    const int32_t pos = TJSBuiltin_IntArg(thr, regs, 0, 0);
    const int32_t charset = CharSetOf(thr);
    *at = pos < 0 ? s->fLength : OffsetOf(thr, *s, pos);
    *bytes = Step(s->fText, s->fLength, *at, charset);
    return true;
}

int32_t CharAt(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    Text s;
    int32_t at = 0, bytes = 0;
    // With 0 bytes this answers an empty string, the result for a position outside the text.
    return CharOfArgument(thr, self, regs, &s, &at, &bytes) ? TJSBuiltin_AnswerText(thr, s.fText + at, bytes) : -1;
}

int32_t CharCodeAt(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    Text s;
    int32_t at = 0, bytes = 0;
    if (!CharOfArgument(thr, self, regs, &s, &at, &bytes))
        return -1;
    // -1 marks a position outside the text; it and a character that has no code both become NaN,
    // while a real code is answered as an integer.
    const int32_t code = bytes ? TJSCore_ToUCS2(s.fText + at, bytes, CharSetOf(thr)) : -1;
    return code < 0 ? TJSBuiltin_AnswerNumber(thr, NAN) : TJSBuiltin_AnswerInt(thr, code);
}

int32_t Concat(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    Text s;
    if (!ThisText(thr, self, regs, &s))
        return -1;
    // The result is a separate string, so appending to it does not disturb the locked s, even when
    // an argument is the same string as this.
    Builder out(thr);
    out.Add(s.fText, s.fLength);
    for (int32_t i = 0; i < TJSBuiltin_Argc(thr) && out.Ok(); ++i) {
        Text arg;
        // The early return leaves the partial result to the Builder's destructor. Each argument is
        // unlocked at the end of its turn.
        if (!ArgText(thr, regs, i, &arg))
            return -1;
        out.Add(arg.fText, arg.fLength);
    }
    return out.Answer();
}

int32_t IndexOf(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    Text s, search;
    if (!ThisText(thr, self, regs, &s, "12") || !ArgText(thr, regs, 0, &search))
        return -1;
    int32_t pos = TJSBuiltin_IntArg(thr, regs, 1, 0);
    if (pos < 0)
        pos = 0;
    const int32_t charset = CharSetOf(thr);
    // An empty search text is found at the position itself, held to the character count: in "abc"
    // position 9 gives 3.
    if (search.fLength == 0) {
        const int32_t count = TJSBuiltin_CharCount(s.fText, s.fLength, charset);
        return TJSBuiltin_AnswerInt(thr, pos < count ? pos : count);
    }
    int32_t offset = 0;
    return TJSBuiltin_AnswerInt(thr, FindFrom(thr, s, search, pos, charset, &offset));
}

int32_t LastIndexOf(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    Text s, search;
    if (!ThisText(thr, self, regs, &s, "12") || !ArgText(thr, regs, 0, &search))
        return -1;
    TJSValue n;
    TJSBuiltin_NumberArg(thr, regs, 1, &n);
    // Stays at the largest value when the position is absent or not a number, which makes the
    // search begin from the end.
    int32_t pos = kNoEnd;
    if (TJSValue_IsNumber(&n) && n.fKind != JS_PRM_NAN) {
        // Clamped as every position argument is: a far position looks from the end.
        TJSValue_ToClampedInt(&n, &pos);
        if (pos < 0)
            pos = 0;
    }
    const int32_t charset = CharSetOf(thr);
    const int32_t count = TJSBuiltin_StringCharCount(thr, s.String(), s.fText, s.fLength);
    // Answered apart: the multi-byte walk below stops before the end of the text and could not
    // report a match there.
    if (search.fLength == 0)
        return TJSBuiltin_AnswerInt(thr, pos < count ? pos : count);
    // The search starts at the last place where the search text still fits. For "abcabc" and "bc"
    // without a position that is min(2147483647, 6 - 2) = 4, which matches at once. A search text
    // longer than this gives a negative start, so the loop does not run.
    if (count == s.fLength) {
        // Every character is one byte: look back from the position, so that a
        // walk from the end to the start, each look before the last one found,
        // reads the text once instead of from its start each time.
        for (int32_t at = std::min(pos, s.fLength - search.fLength); at >= 0; --at)
            if (SameAt(s, at, search))
                return TJSBuiltin_AnswerInt(thr, at);
        return TJSBuiltin_AnswerInt(thr, -1);
    }
    // With multi-byte characters the text is walked forward, since Step goes one way, and the last
    // match at or before pos is remembered.
    int32_t found = -1;
    int32_t at = 0;
    for (int32_t index = 0; index <= pos && at < s.fLength; ++index) {
        if (SameAt(s, at, search))
            found = index;
        at += Step(s.fText, s.fLength, at, charset);
    }
    return TJSBuiltin_AnswerInt(thr, found);
}

int32_t LocaleCompare(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    Text s, that;
    if (!ThisText(thr, self, regs, &s) || !ArgText(thr, regs, 0, &that))
        return -1;
    // The collation result is reduced to its sign, so that scripts see -1, 0 or 1.
    const int32_t d = TJSCore_Collate(s.fText, s.fLength, that.fText, that.fLength, CharSetOf(thr));
    return TJSBuiltin_AnswerInt(thr, d < 0 ? -1 : d > 0 ? 1 : 0);
}

// The characters from start to end - 1 (clamped to the string).
int32_t AnswerRange(TJSThread* thr, const Text& s, int32_t start, int32_t end)
{
    // The common end of slice, substring and substr, which may pass positions still outside the
    // text. An end at or before the start gives an empty string.
    if (start < 0)
        start = 0;
    if (end <= start)
        return TJSBuiltin_AnswerText(thr, "", 0);
    const int32_t charset = CharSetOf(thr);
    // Finds the start once and walks on from there to the end position. For "hello" from 1 to 3
    // the loop takes two steps, from byte 1 to byte 3, and answers "el". A start past the text
    // sets both offsets to the length, and an end of kNoEnd stops where the text does.
    const int32_t from = OffsetOf(thr, s, start);
    int32_t to = from;
    for (int32_t i = start; i < end && to < s.fLength; ++i)
        to += Step(s.fText, s.fLength, to, charset);
    return TJSBuiltin_AnswerText(thr, s.fText + from, to - from);
}

enum Cut { kSlice, kSubstring, kSubstr };

// slice, substring and substr: the two integer arguments (the second
// 2,147,483,647 when absent) read as the member reads them.
int32_t CutOut(TJSThread* thr, const TJSValue* self, TJSRegArray* regs, Cut cut)
{
    Text s;
    if (!ThisText(thr, self, regs, &s, "2"))
        return -1;
    int32_t start = TJSBuiltin_IntArg(thr, regs, 0, 0);
    int32_t second = TJSBuiltin_IntArg(thr, regs, 1, kNoEnd);
    // Counting the characters can mean a walk over the whole text, so it is done only if a
    // negative argument may need it.
    const int32_t count =
        start < 0 || second < 0 ? TJSBuiltin_StringCharCount(thr, s.String(), s.fText, s.fLength) : 0;
    switch (cut) {
    case kSlice:
        // Negative positions count from the end.
        if (start < 0)
            start += count;
        if (second < 0)
            second += count;
        break;
    case kSubstring:
        start = start < 0 ? 0 : start;
        second = second < 0 ? 0 : second;
        // The two positions may come in either order: substring(3, 1) is read as substring(1, 3).
        if (second < start) {
            const int32_t t = start;
            start = second;
            second = t;
        }
        break;
    case kSubstr: {
        // The second is a length.
        if (start < 0)
            start = start + count < 0 ? 0 : start + count;
        // Added in 64 bits, because an absent length is 2147483647 and any start above 0 would
        // overflow an int32_t. A negative length counts as 0.
        const int64_t end = int64_t(start) + (second < 0 ? 0 : second);
        second = end > kNoEnd ? kNoEnd : int32_t(end);
        break;
    }
    }
    return AnswerRange(thr, s, start, second);
}

int32_t Slice(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs) { return CutOut(thr, self, regs, kSlice); }
int32_t Substring(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    return CutOut(thr, self, regs, kSubstring);
}
int32_t Substr(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs) { return CutOut(thr, self, regs, kSubstr); }

// Once the match is begun, each way out must pass TJSRegExpMatch_Done, so errors are carried in
// status instead of being returned from the loop.
int32_t SplitByRegExp(TJSThread* thr, const Text& s, TJSObject re, Pieces* out)
{
    const int32_t charset = CharSetOf(thr);
    TJSRegExpMatch m;
    if (!TJSRegExpMatch_Begin(thr, re, &m))
        return -1;
    int32_t status = 0;
    // An empty text has a rule of its own: if the pattern matches it the array stays empty,
    // otherwise it holds one empty string.
    if (s.fLength == 0) {
        const int32_t end = TJSRegExp_MatchAt(thr, re, s.fText, 0, 0, &m);
        if (end < 0 && TJSThread_HasError(thr))
            status = -1;
        else if (end < 0 && !out->Add("", 0))
            status = -1;
        TJSRegExpMatch_Done(&m);
        return status < 0 ? -1 : out->Answer();
    }
    // `piece` is the byte where the current piece begins, `at` the byte where the next search
    // starts. They part when an empty match is stepped over.
    int32_t piece = 0;
    int32_t at = 0;
    while (at < s.fLength && !out->Full()) {
        // No separator is looked for at the end of the text.
        const int32_t found = TJSRegExp_SearchUpTo(thr, re, s.fText, s.fLength, at, s.fLength - 1, &m);
        if (found < 0) {
            // A negative result stands for both "no match" and an error; the thread tells which.
            // Without an error the rest of the text becomes the last piece.
            if (TJSThread_HasError(thr))
                status = -1;
            break;
        }
        const int32_t end = found + m.fSpans[0].fLength;
        // An empty match right at the start of a piece would split off nothing and be found again
        // forever, so the search moves on by one character. Splitting "ab" with a pattern that
        // matches the empty string skips the match at 0, cuts "a" at the match at 1, skips the
        // match there as well and ends with "b".
        if (end == found && found == piece) {
            at = found + Step(s.fText, s.fLength, found, charset);
            continue;
        }
        at = found;
        bool ok = out->Add(s.fText + piece, at - piece);
        // The groups of the separator become elements between the pieces: "a1b" split by a
        // captured digit gives "a", "1", "b". They count towards the limit too.
        for (int32_t g = 1; ok && g < m.fCount; ++g)
            ok = out->AddUndefinedAsEmpty(m.fSpans[g], s.fText);
        if (!ok) {
            status = -1;
            break;
        }
        piece = at = end;
    }
    // The rest is added even when it is empty, so a text that ends with a separator gives a final
    // empty string. If the array is full, the rest is dropped by Add.
    if (status == 0 && !out->Add(s.fText + piece, s.fLength - piece))
        status = -1;
    TJSRegExpMatch_Done(&m);
    return status < 0 ? -1 : out->Answer();
}

int32_t Split(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    Text s;
    if (!ThisText(thr, self, regs, &s, "12"))
        return -1;
    TJSValue separator, limit_arg;
    TJSBuiltin_Arg(thr, regs, 0, &separator);
    TJSBuiltin_Arg(thr, regs, 1, &limit_arg);
    uint32_t limit = kNoEnd;
    if (limit_arg.fKind != JS_PRM_UNDEFINED) {
        TJSValue n;
        TJSBuiltin_ToNumber(thr, &limit_arg, &n);
        // The conversion wraps: a limit of -1 becomes 4294967295, in effect no limit, and 0 gives
        // an empty array.
        limit = TJSValue_ToUint32(&n, thr->fContext);
    }
    Pieces out(thr, limit);
    if (!out.Ok())
        return -1;
    // Without a separator the whole text is the one element, still subject to the limit.
    if (separator.fKind == JS_PRM_UNDEFINED)
        return out.Add(s.fText, s.fLength) ? out.Answer() : -1;
    if (const TJSObject re = TJSRegExp_Of(&separator))
        return SplitByRegExp(thr, s, re, &out);
    Text sep;
    if (!sep.Of(thr, &separator))
        return -1;
    const int32_t charset = CharSetOf(thr);
    // An empty separator cuts between characters, not bytes. An empty text then gives an empty
    // array, since no rest is added on this path.
    if (sep.fLength == 0) {
        for (int32_t at = 0; at < s.fLength && !out.Full();) {
            const int32_t bytes = Step(s.fText, s.fLength, at, charset);
            if (!out.Add(s.fText + at, bytes))
                return -1;
            at += bytes;
        }
        return out.Answer();
    }
    int32_t piece = 0;
    for (int32_t at = 0; at < s.fLength && !out.Full();) {
        if (SameAt(s, at, sep)) {
            if (!out.Add(s.fText + piece, at - piece))
                return -1;
            // Both offsets jump behind the separator. In "a,,b" the comma at 1 adds "a" and sets
            // both to 2, the comma at 2 adds an empty piece and sets both to 3, and "b" remains as
            // the rest.
            piece = at += sep.fLength;
            continue;
        }
        at += Step(s.fText, s.fLength, at, charset);
    }
    return out.Add(s.fText + piece, s.fLength - piece) ? out.Answer() : -1;
}

// The pattern argument as a RegExp: the argument itself (not locked), or a
// new one of the pattern and flags texts, "" when absent (*made, one lock).
TJSObject PatternArg(TJSThread* thr, TJSRegArray* regs, TJSObject* made)
{
    *made = 0;
    TJSValue pattern, flags_arg;
    TJSBuiltin_Arg(thr, regs, 0, &pattern);
    TJSBuiltin_Arg(thr, regs, 1, &flags_arg);
    // The flags argument is not read when the pattern is already a RegExp. *made stays 0, which
    // tells PatternCall that there is nothing to release.
    if (const TJSObject re = TJSRegExp_Of(&pattern))
        return re;
    Text text, flags;
    if (pattern.fKind != JS_PRM_UNDEFINED && !text.Of(thr, &pattern))
        return 0;
    if (flags_arg.fKind != JS_PRM_UNDEFINED && !flags.Of(thr, &flags_arg))
        return 0;
    *made = TJSRegExp_FromText(thr, text.fText ? text.fText : "", text.fLength, flags.fText ? flags.fText : "",
                               flags.fLength);
    // 0 when no RegExp could be made; PatternCall::Begin then fails and its destructor has nothing
    // to free.
    return *made;
}

// This as a text and the pattern argument as a RegExp (match and search);
// a RegExp made for the call is released with it.
class PatternCall {
public:
    explicit PatternCall(TJSThread* thr) : fThread(thr) {}
    PatternCall(const PatternCall&) = delete;
    PatternCall& operator=(const PatternCall&) = delete;
    ~PatternCall()
    {
        if (!fMade)
            return;
        TJSObject_AddGCLock(fThread->fClass, fMade, -1);
        TJSObject_Free(fThread->fClass, fMade);
    }
    bool Begin(const TJSValue* self, TJSRegArray* regs)
    {
        // The pattern is read after ThisText, because that step turns an object argument that is
        // no RegExp into a primitive in its register.
        return ThisText(fThread, self, regs, &fSubject) && (fRe = PatternArg(fThread, regs, &fMade)) != 0;
    }
    Text fSubject;
    TJSObject fRe = 0;

private:
    TJSThread* fThread;
    TJSObject fMade = 0;
};

int32_t Match(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    PatternCall call(thr);
    if (!call.Begin(self, regs))
        return -1;
    const Text& s = call.fSubject;
    const TJSObject re = call.fRe;
    int32_t status = -1;
    // Without the global flag the answer is the result of one exec. The subject value borrows the
    // reference held by call, which lives until the function ends.
    if (!(TJSRegExp_Flags(thr, re) & kTJSRegExp_Global)) {
        TJSValue subject, result;
        TJSValue_SetString(&subject, s.String(), s.fLength);
        if (TJSRegExp_Exec(thr, re, &subject, &result))
            status = TJSBuiltin_Answer(thr, &result);
    } else {
        const int32_t charset = CharSetOf(thr);
        Pieces out(thr, kNoEnd);
        TJSRegExpMatch m;
        if (out.Ok() && TJSRegExpMatch_Begin(thr, re, &m)) {
            bool ok = true;
            // The length itself is a valid start, so that an empty match at the very end is found.
            for (int32_t at = 0; ok && at <= s.fLength;) {
                const int32_t start = TJSRegExp_Search(thr, re, s.fText, s.fLength, at, &m);
                if (start < 0) {
                    ok = !TJSThread_HasError(thr);
                    break;
                }
                ok = out.Add(s.fText + start, m.fSpans[0].fLength);
                const int32_t end = start + m.fSpans[0].fLength;
                // After an empty match the search moves on by one character, or by 1 at the end to
                // leave the loop. For "ab" and a pattern that matches the empty string, `at` goes
                // 0, 1, 2, 3 and three empty strings are collected.
                at = end > start ? end : start + (start < s.fLength ? Step(s.fText, s.fLength, start, charset) : 1);
            }
            TJSRegExpMatch_Done(&m);
            // A completed global match leaves lastIndex at 0. Finding nothing is answered with
            // null, not with an empty array.
            if (ok && TJSRegExp_SetLastIndex(thr, re, 0))
                status = out.Count() ? out.Answer() : TJSBuiltin_AnswerNull(thr);
        }
    }
    return status;
}

int32_t Search(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    PatternCall call(thr);
    if (!call.Begin(self, regs))
        return -1;
    const Text& s = call.fSubject;
    const TJSObject re = call.fRe;
    TJSRegExpMatch m;
    int32_t status = -1;
    if (TJSRegExpMatch_Begin(thr, re, &m)) {
        // The search starts at byte 0 whatever the RegExp's flags are.
        const int32_t start = TJSRegExp_Search(thr, re, s.fText, s.fLength, 0, &m);
        TJSRegExpMatch_Done(&m);
        // The offset found is in bytes and is turned into a character index for the script. -1 is
        // answered only if the search ended without an error.
        if (start >= 0 || !TJSThread_HasError(thr))
            status = TJSBuiltin_AnswerInt(thr, start < 0 ? -1 : TJSBuiltin_CharIndex(s.fText, start, CharSetOf(thr)));
    }
    return status;
}

int32_t ReplaceByRegExp(TJSThread* thr, const Text& s, TJSObject re, const Text& replacement)
{
    const int32_t charset = CharSetOf(thr);
    const bool global = (TJSRegExp_Flags(thr, re) & kTJSRegExp_Global) != 0;
    TJSRegExpMatch m;
    if (!TJSRegExpMatch_Begin(thr, re, &m))
        return -1;
    Builder out(thr);
    // Everything before this byte offset of the subject is already represented in the result.
    int32_t copied = 0;
    bool ok = true;
    // Dollar codes have at most two digits, so the whole match and groups 1 to 99 are the pieces a
    // replacement can name; further groups are not passed on.
    TJSTextPiece pieces[100];
    for (int32_t at = 0; ok && at <= s.fLength;) {
        const int32_t start = TJSRegExp_Search(thr, re, s.fText, s.fLength, at, &m);
        if (start < 0) {
            ok = !TJSThread_HasError(thr);
            break;
        }
        const int32_t end = start + m.fSpans[0].fLength;
        const int32_t count = m.fCount < 100 ? m.fCount : 100;
        for (int32_t g = 0; g < count; ++g)
            pieces[g] = m.fSpans[g].fOffset < 0 ? TJSTextPiece{nullptr, 0}
                                                : TJSTextPiece{s.fText + m.fSpans[g].fOffset, m.fSpans[g].fLength};
        // First the untouched text since the last match, then the replacement. The before and
        // after pieces refer to the whole subject, not to the part since the last match.
        ok = out.Add(s.fText + copied, start - copied) &&
             out.Expand(replacement.fText, replacement.fLength, pieces, count, {s.fText, start},
                        {s.fText + end, s.fLength - end});
        // Set before the global test, so that after a single replacement the rest is copied from
        // behind the match.
        copied = end;
        if (!global)
            break;
        if (end > start)
            at = end;
        else if (start < s.fLength) {
            // An empty match: the character after it is kept and the search moves on.
            const int32_t bytes = Step(s.fText, s.fLength, start, charset);
            // For "ab", a global pattern that matches the empty string and the replacement "-",
            // each turn writes "-" and then the character: "-a", "-b" and, at the end, a last "-",
            // giving "-a-b-".
            ok = ok && out.Add(s.fText + start, bytes);
            copied = at = start + bytes;
        } else {
            break;
        }
    }
    TJSRegExpMatch_Done(&m);
    if (!ok || !out.Add(s.fText + copied, s.fLength - copied))
        return -1;
    // Done after the search is over and only for a global RegExp, as in Match.
    if (global && !TJSRegExp_SetLastIndex(thr, re, 0))
        return -1;
    return out.Answer();
}

// replace with a function: each match (the first only for a text pattern or
// a RegExp without the global flag) calls the function with the match, the
// groups, the character index and the whole string, through the
// interpreter; the routine is entered again with the call's result. Its
// registers after the arguments: the result so far, then, while a call is
// out, the call's result. User words: 0 the phase (0 first entry, 1
// searching, 2 a call's result is in), 1 the byte offset where copying goes
// on, 2 the byte offset where the next search starts. The register after the
// arguments keeps this as a primitive: an object's conversion runs once, and
// the offsets kept between the calls stay those of that one text. The two
// after the result so far keep the last match's byte offset and character
// index, so each index is counted on from the one before.
enum : uintptr_t { kReplaceStart = 0, kReplaceSearch = 1, kReplaceCalled = 2 };

// Appends a text to the string in register `at` (a new string takes its place).
bool AppendToRegister(TJSThread* thr, TJSRegArray* regs, int32_t at, const char* text, int32_t n)
{
    // Nothing to add leaves the register as it is, sparing the edit or the copy.
    if (n == 0)
        return true;
    TJSValue old;
    TJSRegArray_Get(regs, at, &old);
    const TJSString held = TJSString(old.fWord1);
    if (held && TJSString_RefCount(held) == 1) {
        // Only the register holds it: it grows where it is, so a replacement
        // of many matches does not copy the whole result at every one.
        TJSStringCursor c;
        TJSString_BeginEditOf(held, &c, old.fWords.fWord2);
        const bool added = TJSThread_MakeOrCollect(thr, [&] { return TJSString_AppendBytes(held, &c, text, n); });
        // The edit is ended even if the append failed; the string must not stay open in the
        // register.
        const int32_t length = TJSString_EndEdit(held, &c);
        if (!added) {
            TJSThread_SetMemoryError(thr);
            return false;
        }
        TJSCoreVisit visit;
        TJSValue* slot = TJSRegArray_LockWrite(thr, regs, at, &visit);
        if (!slot)
            return false;
        // The value in the register carries its own length beside the handle. Without this the
        // string would have grown but readers would still see the old length.
        slot->fWords.fWord2 = length;
        TJSRegArray_UnlockWrite(regs, at, &visit);
        return true;
    }
    // The string has another holder, which must not see it change, so old and new text are joined
    // in a fresh string.
    const TJSString grown =
        TJSThread_MakeOrCollect(thr, [&] { return TJSString_New(nullptr, old.fWords.fWord2 + n); });
    if (!grown) {
        TJSThread_SetMemoryError(thr);
        return false;
    }
    char* to = const_cast<char*>(TJSList_Lock(grown));
    memcpy(to, TJSList_Lock(TJSString(old.fWord1)), size_t(old.fWords.fWord2));
    TJSString_Unlock(TJSString(old.fWord1));
    memcpy(to + old.fWords.fWord2, text, size_t(n));
    TJSString_Unlock(grown);
    TJSValue v;
    TJSValue_SetString(&v, grown, old.fWords.fWord2 + n);
    TJSCoreVisit visit;
    TJSValue* slot = TJSRegArray_LockWrite(thr, regs, at, &visit);
    if (!slot) {
        // The new string did not reach the register, so its reference is given back here.
        TJSValue_Release(&v);
        return false;
    }
    // The old value's reference is dropped just before the slot is overwritten.
    TJSValue_Release(slot);
    *slot = v;
    TJSRegArray_UnlockWrite(regs, at, &visit);
    return true;
}

// Overwrites a register with an integer, releasing what it held. False if the register cannot be
// locked for writing.
bool PutInt(TJSThread* thr, TJSRegArray* regs, int32_t at, int32_t value)
{
    TJSCoreVisit visit;
    TJSValue* slot = TJSRegArray_LockWrite(thr, regs, at, &visit);
    if (!slot)
        return false;
    TJSValue_Release(slot);
    TJSValue_SetInt(slot, value);
    TJSRegArray_UnlockWrite(regs, at, &visit);
    return true;
}

int32_t ReplaceByFunction(TJSThread* thr, TJSValue* self, TJSRegArray* regs, TJSObject function)
{
    // With two arguments, registers 0 and 1 hold them, 2 this as a primitive, 3 the result so far,
    // 4 and 5 the byte offset and index of the last match; a call's registers come after these.
    // The places are worked out again at each entry, so the layout must stay the same between
    // entries.
    const int32_t held = TJSBuiltin_Argc(thr);
    const int32_t partial = held + 1;
    const int32_t reached = held + 2;
    uintptr_t phase = TJSThread_FrameUserData(thr, 0);
    if (phase == kReplaceStart) {
        TJSValue primitive;
        // On this return the phase is still kReplaceStart, so another entry begins here again.
        if (!TJSBuiltin_PrimitiveThis(thr, regs, self, &primitive))
            return -1;
        // The pattern argument becomes its text unless it is a RegExp.
        TJSValue pattern;
        TJSBuiltin_Arg(thr, regs, 0, &pattern);
        if (pattern.fKind == JS_PRM_OBJECT && !TJSRegExp_Of(&pattern) && !TJSBuiltin_PrimitiveArgs(thr, regs, 0, 1, &kTJSRegExpClass))
            return -1;
        TJSValue kept;
        TJSValue_Copy(&primitive, &kept);
        // Cutting the registers back to the arguments puts the pushes below at the fixed places;
        // their order is the layout.
        const bool ok = TJSRegArray_SetLength(thr, regs, held) && TJSRegArray_Push(thr, regs, &kept);
        TJSValue_Release(&kept);
        TJSValue zero;
        TJSValue_SetInt(&zero, 0);
        if (!ok || !TJSRegArray_PushText(thr, regs, "", 0) || !TJSRegArray_Push(thr, regs, &zero) ||
            !TJSRegArray_Push(thr, regs, &zero))
            return -1;
        // The copy and search offsets start at 0, as a new frame's words do.
        phase = kReplaceSearch;
        TJSThread_SetFrameUserData(thr, 0, phase);
    }
    TJSValue primitive;
    // Each entry locks the same kept text again, so the byte offsets saved in the frame words
    // still fit it.
    TJSRegArray_Get(regs, held, &primitive);
    Text s;
    if (!s.Of(thr, &primitive))
        return -1;
    TJSValue pattern;
    TJSBuiltin_Arg(thr, regs, 0, &pattern);
    const TJSObject re = TJSRegExp_Of(&pattern);
    const bool global = re && (TJSRegExp_Flags(thr, re) & kTJSRegExp_Global);
    const int32_t charset = CharSetOf(thr);
    if (phase == kReplaceCalled) {
        // The call's result is the last register.
        const int32_t result = TJSRegArray_Length(regs) - 1;
        // The phase is left at kReplaceCalled, so the next entry comes back to this point with the
        // converted value.
        if (!TJSRegArray_GetResolved(thr, regs, result))
            return -1;  // its conversion runs first
        TJSValue text;
        TJSRegArray_Get(regs, result, &text);
        Text piece;
        if (!piece.Of(thr, &text) || !AppendToRegister(thr, regs, partial, piece.fText, piece.fLength))
            return -1;
        // piece has its own reference, so the register can go. The length is then back to the
        // fixed part, ready for the next call's registers.
        TJSRegArray_Pop(regs);
        TJSThread_SetFrameUserData(thr, 0, kReplaceSearch);
        // A next search offset beyond the text makes the search below be skipped, so a single
        // replacement goes straight to copying the rest.
        if (!global)
            TJSThread_SetFrameUserData(thr, 2, uintptr_t(s.fLength) + 1);
    }
    const int32_t copied = int32_t(TJSThread_FrameUserData(thr, 1));
    const int32_t from = int32_t(TJSThread_FrameUserData(thr, 2));
    int32_t start = -1, end = -1;
    TJSRegExpMatch m;
    // Null marks a match that was not begun; the tests of fSpans below decide by it whether
    // TJSRegExpMatch_Done is due.
    m.fSpans = nullptr;
    if (from <= s.fLength) {
        if (re) {
            if (!TJSRegExpMatch_Begin(thr, re, &m))
                return -1;
            start = TJSRegExp_Search(thr, re, s.fText, s.fLength, from, &m);
            end = start >= 0 ? start + m.fSpans[0].fLength : -1;
        } else {
            Text search;
            if (!search.Of(thr, &pattern))
                return -1;
            // Searching from 0 is enough for a text pattern: it is not global, so the search is
            // reached once. The offset lands in start; the index returned serves only to tell
            // whether there was a match.
            if (FindFrom(thr, s, search, 0, charset, &start) < 0)
                start = -1;
            end = start >= 0 ? start + search.fLength : -1;
        }
    }
    if (start < 0) {
        if (m.fSpans)
            TJSRegExpMatch_Done(&m);
        // The end of the work: with no further match the rest of the text completes the result. A
        // search that failed stops here, too.
        if (TJSThread_HasError(thr) || !AppendToRegister(thr, regs, partial, s.fText + copied, s.fLength - copied))
            return -1;
        if (global && !TJSRegExp_SetLastIndex(thr, re, 0))
            return -1;
        TJSValue result;
        TJSRegArray_Get(regs, partial, &result);
        TJSValue copy;
        // The register keeps its reference to the result, so the answer is given a copy.
        TJSValue_Copy(&result, &copy);
        return TJSBuiltin_Answer(thr, &copy);
    }
    // The text before the match, then the call: callee, match, groups, index, string.
    bool ok = AppendToRegister(thr, regs, partial, s.fText + copied, start - copied);
    // The length before the pushes is the register where the callee will stand.
    const int32_t callee = TJSRegArray_Length(regs);
    TJSValue v;
    TJSValue_SetObject(&v, thr->fClass, function);
    ok = ok && TJSRegArray_Push(thr, regs, &v) && TJSRegArray_PushText(thr, regs, s.fText + start, end - start);
    for (int32_t g = 1; ok && re && g < m.fCount; ++g) {
        const TJSCoreSpan span = m.fSpans[g];
        ok = span.fOffset < 0 ? TJSRegArray_PushText(thr, regs, "", 0)
                              : TJSRegArray_PushText(thr, regs, s.fText + span.fOffset, span.fLength);
    }
    // Taken before the match is given up, because the spans and their count are not to be read
    // after it.
    const int32_t groups = re ? m.fCount - 1 : 0;
    if (m.fSpans)
        TJSRegExpMatch_Done(&m);
    TJSValue counted, index;
    TJSRegArray_Get(regs, reached, &counted);
    TJSRegArray_Get(regs, reached + 1, &index);
    // Counting resumes at the last match where possible. With the last match at byte 4 and index
    // 3, a match at byte 9 has index 3 plus the characters in bytes 4 to 8. Should the kept offset
    // lie behind the new one, counting starts from 0.
    const int32_t from_index = counted.fWord1 <= start ? index.fWord1 : 0;
    const int32_t from_offset = counted.fWord1 <= start ? counted.fWord1 : 0;
    const int32_t match_index =
        from_index + TJSBuiltin_CharCount(s.fText + from_offset, start - from_offset, charset);
    TJSValue_SetInt(&v, match_index);
    TJSValue whole;
    TJSValue_SetString(&whole, s.String(), s.fLength);
    ok = ok && PutInt(thr, regs, reached, start) && PutInt(thr, regs, reached + 1, match_index) &&
         TJSRegArray_Push(thr, regs, &v) && TJSRegArray_Push(thr, regs, &whole);
    if (!ok)
        return -1;
    // An empty match keeps the character after it and the search moves past it.
    int32_t next = end;
    if (end == start) {
        // At the end of the text the offset becomes the length plus 1, which ends the searching on
        // the next entry.
        next = end < s.fLength ? end + Step(s.fText, s.fLength, end, charset) : s.fLength + 1;
    }
    // Copying goes on from the end of the match even when the search skips a character, so that
    // character is copied with the text before the next match. The three words must be set before
    // the call, as no local variable survives until the next entry.
    TJSThread_SetFrameUserData(thr, 1, uintptr_t(end));
    TJSThread_SetFrameUserData(thr, 2, uintptr_t(next));
    TJSThread_SetFrameUserData(thr, 0, kReplaceCalled);
    // The match, the groups, the index and the whole string: with two groups that makes 5
    // arguments.
    regs->fArgc = groups + 3;
    regs->fRefSize = 1;
    regs->fRet = callee;
    TJSFunction_Call(thr, TJSContext_GlobalObject(thr->fContext), function, regs);
    // No answer has been given yet: the next entry finds kReplaceCalled and goes on from there.
    return 0;
}

int32_t Replace(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TJSValue replace_fn;
    // The function is looked for before ThisText, which would turn it into its text like other
    // objects that are not RegExps.
    TJSBuiltin_Arg(thr, regs, 1, &replace_fn);
    // A replacement object whose toString gave back a function is still being
    // converted to its text: that function is no replacement function.
    if (!TJSRegArray_IsConverting(regs, 1))
        if (const TJSObject function = TJSValue_ToFunctionObject(&replace_fn))
            return ReplaceByFunction(thr, self, regs, function);
    Text s, replacement;
    if (!ThisText(thr, self, regs, &s))
        return -1;
    TJSValue pattern, replace_arg;
    TJSBuiltin_Arg(thr, regs, 0, &pattern);
    TJSBuiltin_Arg(thr, regs, 1, &replace_arg);
    if (!replacement.Of(thr, &replace_arg))
        return -1;
    if (const TJSObject re = TJSRegExp_Of(&pattern))
        return ReplaceByRegExp(thr, s, re, replacement);
    Text search;
    if (!search.Of(thr, &pattern))
        return -1;
    int32_t offset = 0;
    if (FindFrom(thr, s, search, 0, CharSetOf(thr), &offset) < 0)
        return TJSBuiltin_AnswerText(thr, s.fText, s.fLength);
    const int32_t end = offset + search.fLength;
    // The match is the only piece, so "$1" in the replacement adds nothing. For "abc" with pattern
    // "b" and replacement "[$&]", offset is 1 and end is 2, and the result is "a[b]c".
    const TJSTextPiece match = {s.fText + offset, search.fLength};
    Builder out(thr);
    out.Add(s.fText, offset);
    out.Expand(replacement.fText, replacement.fLength, &match, 1, {s.fText, offset}, {s.fText + end, s.fLength - end});
    out.Add(s.fText + end, s.fLength - end);
    return out.Answer();
}

int32_t ChangeCase(TJSThread* thr, const TJSValue* self, TJSRegArray* regs, bool upper)
{
    Text s;
    if (!ThisText(thr, self, regs, &s))
        return -1;
    const int32_t charset = CharSetOf(thr);
    // The first pass has no output and just gives the byte count, as the result need not have the
    // length of the source. The second pass must use the same character set and direction to fit
    // the string made in between.
    const int32_t n = TJSCore_ChangeCase(s.fText, s.fLength, nullptr, charset, upper);
    const TJSString out = TJSThread_MakeOrCollect(thr, [&] { return TJSString_New(nullptr, n); });
    if (!out) {
        TJSThread_SetMemoryError(thr);
        return -1;
    }
    // Writing into the string is allowed here because it is new and nothing else holds it yet.
    char* text = const_cast<char*>(TJSList_Lock(out));
    TJSCore_ChangeCase(s.fText, s.fLength, text, charset, upper);
    TJSString_Unlock(out);
    TJSValue v;
    TJSValue_SetString(&v, out, n);
    return TJSBuiltin_Answer(thr, &v);
}

int32_t ToLowerCase(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    return ChangeCase(thr, self, regs, false);
}
int32_t ToUpperCase(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    return ChangeCase(thr, self, regs, true);
}

// The HTML wrappers: the template expanded with "$1" the argument and "$&" this.
int32_t Wrap(TJSThread* thr, const TJSValue* self, TJSRegArray* regs, const char* pattern)
{
    Text s, arg;
    if (!ThisText(thr, self, regs, &s))
        return -1;
    // The argument is turned into text only for the templates that use it, so "big" and its like
    // ignore whatever is passed.
    const bool takes_argument = strstr(pattern, "$1") != nullptr;
    if (takes_argument && !ArgText(thr, regs, 0, &arg))
        return -1;
    // The pieces stand where a replacement expects them: index 0 for "$&", index 1 for "$1". The
    // before and after texts are empty, as there is no surrounding subject.
    const TJSTextPiece pieces[2] = {{s.fText, s.fLength}, {arg.fText ? arg.fText : "", arg.fLength}};
    Builder out(thr);
    out.Expand(pattern, int32_t(strlen(pattern)), pieces, 2, {"", 0}, {"", 0});
    return out.Answer();
}

// Gives each wrapper the signature the member table needs; the template is the one difference
// between them.
#define TJS_WRAPPER(routine, pattern)                                             \
    int32_t routine(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs) \
    {                                                                             \
        return Wrap(thr, self, regs, pattern);                                    \
    }
TJS_WRAPPER(Anchor, "<a name=\"$1\">$&</a>")
TJS_WRAPPER(Link, "<a href=\"$1\">$&</a>")
TJS_WRAPPER(FontColor, "<font color=\"$1\">$&</font>")
TJS_WRAPPER(FontSize, "<font size=\"$1\">$&</font>")
TJS_WRAPPER(Big, "<big>$&</big>")
TJS_WRAPPER(Blink, "<blink>$&</blink>")
TJS_WRAPPER(Bold, "<b>$&</b>")
TJS_WRAPPER(Fixed, "<tt>$&</tt>")
TJS_WRAPPER(Italics, "<i>$&</i>")
TJS_WRAPPER(Small, "<small>$&</small>")
TJS_WRAPPER(Strike, "<strike>$&</strike>")
TJS_WRAPPER(Sub, "<sub>$&</sub>")
TJS_WRAPPER(Sup, "<sup>$&</sup>")
#undef TJS_WRAPPER

#define TJS_MEMBER(name, routine, args) TJS_BUILTIN_MEMBER(name, routine, args, 0)

const TJSMemberEntry kStringConstructorMembers[] = {
    TJS_MEMBER("fromCharCode", TJSStrProto_FromCharCode, 1),
};

// Runs while the constructor is being defined and reads fStringPrototype, so the context's slot
// must be filled by then. The 1 is the size of the member table above and has to grow with it.
bool InstallConstructorMembers(TJSThread* thr, TJSObject constructor)
{
    return TJSObject_DefineMethods(thr, constructor, kStringConstructorMembers, 1) &&
           TJSBuiltin_PutPrototype(thr, constructor, thr->fContext->fStringPrototype);
}

// The 6 is the length of the name "String" and must change with it.
const TJSConstructorEntry kStringConstructor = {
    "String", 6, TJSStrProto_String, 1, JS_ATTR_DONTENUM, nullptr, InstallConstructorMembers,
};

}  // namespace

// TJSStrProto_TextMethod accepts the routines listed here, StringToString excepted, for primitive
// strings. A member added to this table must therefore cope with a this that is not an object,
// which starting with ThisText ensures. The locale variants of the case changes share the plain
// routines.
const TJSMemberEntry kTJSStringPrototypeMembers[] = {
    TJS_MEMBER("toString", StringToString, 0),
    TJS_MEMBER("valueOf", StringToString, 0),
    TJS_MEMBER("charAt", CharAt, 1),
    TJS_MEMBER("charCodeAt", CharCodeAt, 1),
    TJS_MEMBER("concat", Concat, 1),
    TJS_MEMBER("indexOf", IndexOf, 1),
    TJS_MEMBER("lastIndexOf", LastIndexOf, 1),
    TJS_MEMBER("localeCompare", LocaleCompare, 1),
    TJS_MEMBER("slice", Slice, 2),
    TJS_MEMBER("substring", Substring, 2),
    TJS_MEMBER("substr", Substr, 2),
    TJS_MEMBER("split", Split, 2),
    TJS_MEMBER("match", Match, 1),
    TJS_MEMBER("replace", Replace, 2),
    TJS_MEMBER("search", Search, 1),
    TJS_MEMBER("toLowerCase", ToLowerCase, 0),
    TJS_MEMBER("toLocaleLowerCase", ToLowerCase, 0),
    TJS_MEMBER("toUpperCase", ToUpperCase, 0),
    TJS_MEMBER("toLocaleUpperCase", ToUpperCase, 0),
    TJS_MEMBER("anchor", Anchor, 1),
    TJS_MEMBER("link", Link, 1),
    TJS_MEMBER("fontcolor", FontColor, 1),
    TJS_MEMBER("fontsize", FontSize, 1),
    TJS_MEMBER("big", Big, 0),
    TJS_MEMBER("blink", Blink, 0),
    TJS_MEMBER("bold", Bold, 0),
    TJS_MEMBER("fixed", Fixed, 0),
    TJS_MEMBER("italics", Italics, 0),
    TJS_MEMBER("small", Small, 0),
    TJS_MEMBER("strike", Strike, 0),
    TJS_MEMBER("sub", Sub, 0),
    TJS_MEMBER("sup", Sup, 0),
};
const int32_t kTJSStringPrototypeMemberCount = int32_t(sizeof kTJSStringPrototypeMembers / sizeof kTJSStringPrototypeMembers[0]);
#undef TJS_MEMBER

// The steps depend on each other: the prototype gets its members, the context's slot is set, and
// then the constructor is defined, whose installation reads that slot.
bool TJSStrProto_Install(TJSThread* thr, TJSObject global)
{
    const TJSObject proto = NewStringPrototype(thr);
    if (!proto)
        return false;
    // The prototype wraps an empty string, so its own length is 0.
    bool ok = PutLength(thr, proto, 0) &&
              TJSObject_DefineMethods(thr, proto, kTJSStringPrototypeMembers, kTJSStringPrototypeMemberCount);
    if (ok) {
        thr->fContext->fStringPrototype = proto;
        // The context's slot keeps it from now on.
        TJSObject_AddGCLock(thr->fClass, proto, -1);
        ok = TJSObject_DefineConstructor(thr, global, &kStringConstructor) != 0;
    }
    return ok;
}
