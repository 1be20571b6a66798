/*
 * Implements the script engine's RegExp objects on top of a compiled-pattern store that the class
 * creates on first need. The object's own value holds two counted references, the source text and
 * the compiled pattern, while source, the flags and lastIndex are ordinary members that scripts
 * can read. Construction and compile both go through CompileText and PutMembers; exec and test
 * both go through RunExec, which brackets its search with TJSRegExpMatch_Begin and
 * TJSRegExpMatch_Done. Search offsets are bytes, but lastIndex and index are counted in
 * characters, so RunExec converts in both directions.
 */
#include "script/tjs_regexp.h"

#include <cstring>

#include "script/tjs_builtin.h"
#include "script/tjs_engine.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"

namespace {

// Gives back both references of the own value. It serves as the class's finalizer and is also
// called by Compile to empty an object that lives on, so it must leave the object in a state that
// can be refilled.
void FinalizeRegExp(TJSClass* cls, TJSObject obj)
{
    TJSValue own;
    TJSObject_GetValue(cls, obj, &own);
    if (own.fKind != JS_PRM_REGEXP)
        return;
    if (own.fWord1)
        TJSString_Release(TJSString(own.fWord1), -1);
    TJSCore_RegExpRelease(cls->fRegExps, static_cast<TJSCoreRegExp*>(own.fPointer));
    TJSValue undefined;
    TJSValue_SetUndefined(&undefined);
    // With the value undefined, a second call stops at the kind test above and releases nothing
    // twice.
    TJSObject_SetValue(cls, obj, &undefined);
}

// The pointer is borrowed: it stays valid only while the object holds it, so a caller that keeps
// it must retain it, as Compile and TJSRegExp_Construct do. Null when the own value is not a
// pattern.
TJSCoreRegExp* PatternOf(TJSThread* thr, TJSObject re)
{
    TJSValue own;
    TJSObject_GetValue(thr->fClass, re, &own);
    return own.fKind == JS_PRM_REGEXP ? static_cast<TJSCoreRegExp*>(own.fPointer) : nullptr;
}

constexpr uint32_t kFixedMember = kTJSBuiltin_Fixed;

// A member whose name the instance keeps, put as TJSBuiltin_PutMember puts one.
bool PutKnown(TJSThread* thr, TJSObject obj, TJSKnownName which, const TJSValue* v, uint32_t attrs)
{
    const TJSFixed name = TJSClass_KnownName(thr->fClass, which);
    if (!name) {
        TJSThread_SetMemoryError(thr);
        return false;
    }
    return TJSObjObj_Put(thr, obj, name, v, attrs);
}

// source, global, ignoreCase, multiline and lastIndex 0 of the pattern the object holds.
bool PutMembers(TJSThread* thr, TJSObject obj, TJSString source, int32_t length, int32_t flags)
{
    TJSValue v;
    // The value takes a reference of its own, dropped right after the put, so the caller's
    // reference to source is untouched whether or not the put succeeds.
    TJSValue_SetString(&v, TJSString_Retain(source), length);
    bool ok = TJSBuiltin_PutMember(thr, obj, "source", &v, kFixedMember);
    TJSValue_Release(&v);
    TJSValue_SetBool(&v, (flags & kTJSRegExp_Global) != 0);
    ok = ok && TJSBuiltin_PutMember(thr, obj, "global", &v, kFixedMember);
    TJSValue_SetBool(&v, (flags & kTJSRegExp_IgnoreCase) != 0);
    ok = ok && TJSBuiltin_PutMember(thr, obj, "ignoreCase", &v, kFixedMember);
    TJSValue_SetBool(&v, (flags & kTJSRegExp_Multiline) != 0);
    ok = ok && TJSBuiltin_PutMember(thr, obj, "multiline", &v, kFixedMember);
    // lastIndex goes through its own setter because it has other attributes than the fixed
    // members: exec has to be able to write it again later.
    return ok && TJSRegExp_SetLastIndex(thr, obj, 0);
}

// Creates the class's pattern store the first time a pattern is compiled; later calls find it and
// do nothing. Must succeed before cls->fRegExps is handed to the compiler.
bool HaveStore(TJSThread* thr)
{
    TJSClass* cls = thr->fClass;
    if (!cls->fRegExps && !(cls->fRegExps = TJSCore_RegExpStoreNew())) {
        TJSThread_SetMemoryError(thr);
        return false;
    }
    return true;
}

// Compiles pattern and flags texts: the pattern, nil with the error raised.
TJSCoreRegExp* CompileText(TJSThread* thr, const char* pattern, int32_t length, const char* flags,
                           int32_t flags_length)
{
    if (!HaveStore(thr))
        return nullptr;
    TJSClass* cls = thr->fClass;
    const char* rest = nullptr;
    int32_t rest_length = 0;
    const int32_t flag_bits = TJSCore_RegExpParseFlags(flags, flags_length, &rest, &rest_length);
    // Text left over after flag parsing is a syntax error, raised before the pattern is looked at,
    // so there is no compiled pattern to release on this path.
    if (rest_length > 0) {
        TJSThread_ThrowInternalError(thr, kTJSError_Syntax);
        return nullptr;
    }
    int32_t status = 0;
    TJSCoreRegExp* re = TJSCore_RegExpCompile(cls->fRegExps, pattern, length, TJSBuiltin_CharSet(thr), -1, &rest,
                                              &rest_length, &status);
    if (!re) {
        // A null pattern has two causes, and only the status tells them apart: lack of memory, or
        // a pattern that does not parse.
        if (status == kTJSRegExp_Memory)
            TJSThread_SetMemoryError(thr);
        else
            TJSThread_ThrowInternalError(thr, kTJSError_Syntax);
        return nullptr;
    }
    // The compile call was not given the flags, so they are stored on the pattern afterwards. From
    // here on they travel with it: every object that shares the pattern reads the same flags.
    TJSCore_RegExpSetFlags(cls->fRegExps, re, flag_bits);
    return re;
}

}  // namespace

// The initializers are positional and must stay in the order of TJSClassOps. The table's address
// also identifies the class: TJSRegExp_Of passes it to recognise RegExp objects.
const TJSClassOps kTJSRegExpClass = {
    "RegExp", "object", TJSObjObj_Get, TJSObjObj_Put, TJSObject_ReadOnlyOwn, TJSObjObj_Has,
    TJSObjObj_Delete, TJSObjObj_DefaultValue, TJSObjObj_Enumerate, FinalizeRegExp, nullptr, nullptr,
    nullptr, 6, nullptr, nullptr, nullptr, nullptr, nullptr, false, nullptr,
};

// Takes over the caller's references to re and source on every path, failure included, so callers
// must not release either one after the call. Returns 0 with nothing left to clean up.
TJSObject TJSRegExp_NewObject(TJSThread* thr, TJSCoreRegExp* re, TJSString source, int32_t length)
{
    TJSClass* cls = thr->fClass;
    const TJSObject obj = TJSObject_New(cls, thr->fContext, TOVA_JSGC_GEN_TEMPORARY);
    if (!obj) {
        TJSString_Release(source, -1);
        TJSCore_RegExpRelease(cls->fRegExps, re);
        TJSThread_SetMemoryError(thr);
        return 0;
    }
    TJSObject_SetClass(cls, obj, &kTJSRegExpClass);
    // Before TJSRegExp_Install has filled the context's slot there is no prototype to set, and the
    // object is left as it was created.
    if (thr->fContext && thr->fContext->fRegExpPrototype)
        TJSObject_SetPrototype(cls, obj, thr->fContext->fRegExpPrototype);
    TJSValue own{};
    own.fKind = JS_PRM_REGEXP;
    own.fWord1 = int32_t(source);
    own.fPointer = re;
    TJSObject_SetValue(cls, obj, &own);
    // The own value already carries both references here, so the failure path frees the object and
    // does not release source or re directly; doing so as well would drop them twice.
    if (!PutMembers(thr, obj, source, length, TJSCore_RegExpFlags(cls->fRegExps, re))) {
        TJSObject_AddGCLock(cls, obj, -1);
        TJSObject_Free(cls, obj);
        return 0;
    }
    return obj;
}

// Compiles first, so a bad pattern costs no string. Until TJSRegExp_NewObject takes over, the
// pattern belongs to this function and is released if the source string cannot be made.
TJSObject TJSRegExp_FromText(TJSThread* thr, const char* pattern, int32_t length, const char* flags,
                             int32_t flags_length)
{
    TJSCoreRegExp* re = CompileText(thr, pattern, length, flags, flags_length);
    if (!re)
        return 0;
    const TJSString source = TJSString_New(pattern, length);
    if (!source) {
        TJSCore_RegExpRelease(thr->fClass->fRegExps, re);
        TJSThread_SetMemoryError(thr);
        return 0;
    }
    return TJSRegExp_NewObject(thr, re, source, length);
}

TJSObject TJSRegExp_Of(const TJSValue* v) { return TJSBuiltin_ThisOf(v, &kTJSRegExpClass); }

int32_t TJSRegExp_Flags(TJSThread* thr, TJSObject re)
{
    return TJSCore_RegExpFlags(thr->fClass->fRegExps, PatternOf(thr, re));
}

int32_t TJSRegExp_GroupCount(TJSThread* thr, TJSObject re)
{
    return TJSCore_RegExpGroupCount(thr->fClass->fRegExps, PatternOf(thr, re));
}

int32_t TJSRegExp_LastIndex(TJSThread* thr, TJSObject re)
{
    TJSValue v;
    TJSValue_SetUndefined(&v);
    if (const TJSFixed name = TJSClass_KnownName(thr->fClass, kTJSName_LastIndex))
        TJSObject_GetProperty(thr, re, name, &v);
    else
        TJSThread_SetMemoryError(thr);
    // Only an integer counts. If a script stored a string such as "3" in lastIndex, the search
    // starts at 0. A failed name lookup also gives 0, with the memory error pending.
    const int32_t index = v.fKind == JS_PRM_INT ? v.fWord1 : 0;
    TJSValue_Release(&v);
    return index;
}

bool TJSRegExp_SetLastIndex(TJSThread* thr, TJSObject re, int32_t index)
{
    TJSValue v;
    TJSValue_SetInt(&v, index);
    // No read-only attribute here, unlike the fixed members: scripts may assign lastIndex to
    // choose where the next global search begins.
    return PutKnown(thr, re, kTJSName_LastIndex, &v, JS_ATTR_DONTENUM | JS_ATTR_DONTDELETE);
}

// Prepares m for searches with re's pattern. The pattern is borrowed, not retained, so re must
// keep it until the matcher is done. On failure fSpans is null, which RunExec uses to decide
// whether TJSRegExpMatch_Done is due.
bool TJSRegExpMatch_Begin(TJSThread* thr, TJSObject re, TJSRegExpMatch* m)
{
    // One span for the whole match, at index 0, plus one for each group: a pattern with 2 groups
    // needs 3.
    m->fCount = TJSRegExp_GroupCount(thr, re) + 1;
    m->fSpans = m->fInline;
    m->fMatcher = TJSCoreMatcher{};
    m->fPattern = PatternOf(thr, re);
    // Small counts use the array inside m and need no allocation. fSpans then points into m
    // itself, so m must not be copied or moved while in use.
    if (m->fCount <= int32_t(sizeof m->fInline / sizeof m->fInline[0]))
        return true;
    m->fSpans = static_cast<TJSCoreSpan*>(TJSCore_MemoryNew(m->fCount * int32_t(sizeof(TJSCoreSpan)), kTJSCategory_JS));
    if (m->fSpans)
        return true;
    TJSThread_SetMemoryError(thr);
    return false;
}

void TJSRegExpMatch_Done(TJSRegExpMatch* m)
{
    // Only a heap block is freed; comparing with the inline array is what tells the two cases
    // apart.
    if (m->fSpans != m->fInline)
        TJSCore_MemoryFree(m->fSpans);
    m->fSpans = nullptr;
    TJSCore_RegExpMatcherEnd(&m->fMatcher);
}

// Tries the pattern at start and returns the byte offset where the match ends, whereas the search
// functions return where it begins. The pattern comes from m, not from the object argument, so m
// must have been prepared with the same object.
int32_t TJSRegExp_MatchAt(TJSThread* thr, TJSObject, const char* text, int32_t length, int32_t start,
                          TJSRegExpMatch* m)
{
    const int32_t end = TJSCore_RegExpAttempt(thr->fClass->fRegExps, m->fPattern, &m->fMatcher, text, length, start,
                                              TJSBuiltin_CharSet(thr), m->fSpans, m->fCount);
    if (end == kTJSRegExp_NoMemory)
        TJSThread_SetMemoryError(thr);
    // No match and lack of memory both come back as -1; a caller that must tell them apart checks
    // the thread's error, as RunExec does.
    return end < 0 ? -1 : end;
}

int32_t TJSRegExp_Search(TJSThread* thr, TJSObject re, const char* text, int32_t length, int32_t start,
                         TJSRegExpMatch* m)
{
    return TJSRegExp_SearchUpTo(thr, re, text, length, start, length, m);
}

int32_t TJSRegExp_SearchUpTo(TJSThread* thr, TJSObject, const char* text, int32_t length, int32_t start, int32_t last,
                             TJSRegExpMatch* m)
{
    // start equal to length is let through, so a pattern that matches the empty string can still
    // be tried at the very end: with length 5, start 5 is searched and start 6 gives -1.
    if (start < 0 || start > last || start > length)
        return -1;
    int32_t at = -1;
    const int32_t end = TJSCore_RegExpSearch(thr->fClass->fRegExps, m->fPattern, &m->fMatcher, text, length, start,
                                             last, TJSBuiltin_CharSet(thr), m->fSpans, m->fCount, &at);
    if (end == kTJSRegExp_NoMemory)
        TJSThread_SetMemoryError(thr);
    return end < 0 ? -1 : at;
}

namespace {

// exec, its result array made into out, or with out nil (test) only *found set.
bool RunExec(TJSThread* thr, TJSObject re, const TJSValue* string, TJSValue* out, bool* found)
{
    *found = false;
    // Null is the answer for "no match", so it is set before anything can fail; only a finished
    // array replaces it.
    if (out)
        TJSValue_SetNull(out);
    int32_t length = 0;
    const TJSString s = TJSBuiltin_ToString(thr, string, &length);
    if (!s)
        return false;
    // text is valid only while s is locked. There is no return between here and the unlock below;
    // a new step must record failure in ok instead of leaving early.
    const char* text = TJSList_Lock(s);
    const int32_t charset = TJSBuiltin_CharSet(thr);
    const bool global = (TJSRegExp_Flags(thr, re) & kTJSRegExp_Global) != 0;
    // Character positions are counted on from the start, not from the text's
    // beginning: a loop of exec calls over a long text stays linear.
    int32_t start = 0, start_index = 0;
    if (global) {
        // A lastIndex outside the string finds nothing.
        start_index = TJSRegExp_LastIndex(thr, re);
        start = start_index < 0 ? -1 : TJSBuiltin_StringCharOffset(thr, s, text, length, start_index);
    }
    // The spans filled in by the search are byte offsets into text, with the whole match at index
    // 0.
    TJSRegExpMatch m;
    bool ok = TJSRegExpMatch_Begin(thr, re, &m);
    const int32_t at = ok && start >= 0 ? TJSRegExp_Search(thr, re, text, length, start, &m) : -1;
    // The search reports an error only as -1, so the thread has to be asked before -1 is taken as
    // "no match".
    ok = ok && !TJSThread_HasError(thr);
    // Turns the byte offset into a character index. In UTF-8, finding "a" in "éa" from 0 gives at
    // 2, and the one character before it makes the index 1. Testing at first also keeps text +
    // start from being formed when start is -1. A test without the global flag needs no index and
    // skips the count.
    const int32_t at_index = at >= 0 && (out || global)
                                 ? start_index + TJSBuiltin_CharCount(text + start, at - start, charset)
                                 : -1;
    TJSObject array = 0;
    if (ok && at >= 0 && out) {
        array = TJSBuiltin_NewArray(thr);
        ok = array != 0;
        for (int32_t g = 0; ok && g < m.fCount; ++g) {
            const TJSCoreSpan span = m.fSpans[g];
            // A group that took no part in the match has a negative offset and becomes an empty
            // string, so the array has an element for each group.
            ok = span.fOffset < 0 ? TJSBuiltin_ArrayPutText(thr, array, g, "", 0)
                                  : TJSBuiltin_ArrayPutText(thr, array, g, text + span.fOffset, span.fLength);
        }
        // The array is made with its length: setting it once at the end leaves the same members in the same order.
        ok = ok && TJSBuiltin_ArraySetLength(thr, array, m.fCount);
        TJSValue v;
        TJSValue_SetInt(&v, at_index);
        ok = ok && PutKnown(thr, array, kTJSName_Index, &v, 0);
        TJSValue_SetString(&v, TJSString_Retain(s), length);
        ok = ok && PutKnown(thr, array, kTJSName_Input, &v, 0);
        TJSValue_Release(&v);
    }
    // Only global patterns touch lastIndex: after a match it is the character index of the match's
    // end, and after a failed search it returns to 0, so the next exec starts over.
    if (ok && global) {
        int32_t next = 0;
        if (at >= 0) {
            // The characters up to the match's end; a match that ends inside
            // a character counts that one, and its end is no position to note.
            const int32_t end = at + m.fSpans[0].fLength;
            int32_t p = at;
            // Walks the match by bytes while counting characters. For "éa" in UTF-8 found at byte
            // 3, index 3, p goes 3, 5, 6 and next goes 3, 4, 5, so lastIndex becomes 5. An empty
            // match never enters the loop and leaves lastIndex at its own index, so a caller
            // looping over such matches must advance it.
            for (next = at_index; p < end; ++next)
                p += static_cast<uint8_t>(text[p]) < 0x80 ? 1 : TJSCore_CharStep(text + p, length - p, charset);
            if (p == end)
                TJSBuiltin_NoteCharOffset(thr, s, next, end);
        }
        ok = TJSRegExp_SetLastIndex(thr, re, next);
    }
    // Null spans mean TJSRegExpMatch_Begin failed and there is nothing to end.
    if (m.fSpans)
        TJSRegExpMatch_Done(&m);
    TJSString_Unlock(s);
    TJSString_Release(s, -1);
    if (!ok) {
        // A half-filled array never reaches the caller: it is freed here and out keeps the null
        // set at the start.
        if (array) {
            TJSObject_AddGCLock(thr->fClass, array, -1);
            TJSObject_Free(thr->fClass, array);
        }
        return false;
    }
    if (array) {
        // The value is given the array before the lock is taken off, so the array is not left
        // without a holder in between.
        TJSValue_SetObject(out, thr->fClass, array);
        TJSObject_AddGCLock(thr->fClass, array, -1);
    }
    *found = at >= 0;
    return true;
}

}  // namespace

// True also when nothing matched, with null in out; false means an error is pending.
bool TJSRegExp_Exec(TJSThread* thr, TJSObject re, const TJSValue* string, TJSValue* out)
{
    bool found;
    return RunExec(thr, re, string, out, &found);
}

namespace {

// ---- Members ------------------------------------------------------------------------------
TJSObject ThisRegExp(TJSThread* thr, const TJSValue* self)
{
    const TJSObject re = TJSRegExp_Of(self);
    if (!re)
        TJSThread_ThrowInternalError(thr, kTJSError_Type);
    return re;
}

// Borrowed, like PatternOf's result, and meant for objects already known to be RegExps: the own
// value's kind is not checked. Callers that keep the string retain it.
TJSString SourceOf(TJSThread* thr, TJSObject re)
{
    TJSValue own;
    TJSObject_GetValue(thr->fClass, re, &own);
    return TJSString(own.fWord1);
}

// The pattern's length, NUL bytes counted: the object's own value has no
// room for it, but its fixed "source" member holds the text with its length.
int32_t SourceLengthOf(TJSThread* thr, TJSObject re)
{
    TJSValue member;
    TJSObject_GetCS(thr, re, "source", &member);
    // The string's own length is the fallback for when the member does not read back as a string.
    const int32_t n = member.fKind == JS_PRM_STRING ? member.fWords.fWord2 : TJSList_Length(SourceOf(thr, re));
    TJSValue_Release(&member);
    return n;
}

// Builds /source/flags. The letters come from the flag bits, always in the order g, i, m, so
// pattern ab created with "mg" prints as /ab/gm.
int32_t ToString(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    const TJSObject re = ThisRegExp(thr, self);
    if (!re)
        return -1;
    const int32_t flags = TJSRegExp_Flags(thr, re);
    const TJSString out = TJSString_New(nullptr, 0);
    if (!out) {
        TJSThread_SetMemoryError(thr);
        return -1;
    }
    TJSStringCursor c;
    TJSString_BeginEdit(out, &c);
    bool ok = TJSString_AppendByte(out, &c, '/') && TJSString_AppendStringOf(out, &c, SourceOf(thr, re), SourceLengthOf(thr, re)) &&
              TJSString_AppendByte(out, &c, '/');
    if (flags & kTJSRegExp_Global)
        ok = ok && TJSString_AppendByte(out, &c, 'g');
    if (flags & kTJSRegExp_IgnoreCase)
        ok = ok && TJSString_AppendByte(out, &c, 'i');
    if (flags & kTJSRegExp_Multiline)
        ok = ok && TJSString_AppendByte(out, &c, 'm');
    // The edit is closed even after a failed append. The value then holds the only reference to
    // the string, so releasing the value is all the failure path has to do.
    const int32_t n = TJSString_EndEdit(out, &c);
    TJSValue v;
    TJSValue_SetString(&v, out, n);
    if (!ok) {
        TJSValue_Release(&v);
        TJSThread_SetMemoryError(thr);
        return -1;
    }
    return TJSBuiltin_Answer(thr, &v);
}

// exec on this and the first argument (result nil: test's answer only); false with an error pending.
bool ExecOfThis(TJSThread* thr, const TJSValue* self, TJSRegArray* regs, TJSValue* result, bool* found)
{
    const TJSObject re = ThisRegExp(thr, self);
    if (!re || !TJSBuiltin_PrimitiveArgs(thr, regs, 0, 1))
        return false;
    TJSValue arg;
    TJSBuiltin_Arg(thr, regs, 0, &arg);
    return re && RunExec(thr, re, &arg, result, found);
}

int32_t Exec(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TJSValue result;
    bool found;
    // result is read only on success, when RunExec has set it to null or to the array; if
    // ExecOfThis stops earlier, it was never written.
    return ExecOfThis(thr, self, regs, &result, &found) ? TJSBuiltin_Answer(thr, &result) : -1;
}

// exec's steps (lastIndex with the global flag too) without the result array nobody sees.
int32_t Test(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    bool found;
    if (!ExecOfThis(thr, self, regs, nullptr, &found))
        return -1;
    return TJSBuiltin_AnswerBool(thr, found);
}

// The pattern and flags arguments as texts ("" when absent or undefined).
struct PatternTexts {
    TJSString fPattern = 0, fFlags = 0;
    int32_t fPatternLength = 0, fFlagsLength = 0;
    // The destructor releases whatever Read obtained, so callers can return at any point. An
    // instance must therefore not be copied, or the strings would be released twice.
    ~PatternTexts()
    {
        if (fPattern)
            TJSString_Release(fPattern, -1);
        if (fFlags)
            TJSString_Release(fFlags, -1);
    }
    // An undefined argument leaves its handle 0 and its length 0, which counts as success. If the
    // pattern's conversion fails, the flags are not converted.
    bool Read(TJSThread* thr, const TJSRegArray* regs)
    {
        TJSValue pattern, flags;
        TJSBuiltin_Arg(thr, regs, 0, &pattern);
        TJSBuiltin_Arg(thr, regs, 1, &flags);
        return (pattern.fKind == JS_PRM_UNDEFINED || (fPattern = TJSBuiltin_ToString(thr, &pattern, &fPatternLength))) &&
               (flags.fKind == JS_PRM_UNDEFINED || (fFlags = TJSBuiltin_ToString(thr, &flags, &fFlagsLength)));
    }
    TJSCoreRegExp* Compile(TJSThread* thr) const
    {
        const char* p = fPattern ? TJSList_Lock(fPattern) : "";
        const char* f = fFlags ? TJSList_Lock(fFlags) : "";
        // The locked pointers are used only inside this call. CompileText returns normally on
        // errors too, so both unlocks are always reached.
        TJSCoreRegExp* re = CompileText(thr, p, fPatternLength, f, fFlagsLength);
        if (fPattern)
            TJSString_Unlock(fPattern);
        if (fFlags)
            TJSString_Unlock(fFlags);
        return re;
    }
    // Hands the caller a reference of its own, since the destructor drops the one held here.
    // Without a pattern it is a new empty string, so toString of such an object gives //. Returns
    // 0 only when memory runs out.
    TJSString Source() const
    {
        return fPattern ? TJSString_Retain(fPattern) : TJSString_New(nullptr, 0);
    }
};

// compile(pattern, flags): the same object takes the new pattern, its
// members and lastIndex 0; this is returned.
int32_t Compile(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    const TJSObject obj = ThisRegExp(thr, self);
    // Passing the class lets a RegExp argument stay an object, which the TJSRegExp_Of test below
    // depends on.
    if (!obj || !TJSBuiltin_PrimitiveArgs(thr, regs, 0, 1, &kTJSRegExpClass))
        return -1;
    TJSValue pattern_arg;
    TJSBuiltin_Arg(thr, regs, 0, &pattern_arg);
    TJSClass* cls = thr->fClass;
    TJSCoreRegExp* re = nullptr;
    TJSString source = 0;
    int32_t source_length = 0;
    if (const TJSObject from = TJSRegExp_Of(&pattern_arg)) {
        if (TJSBuiltin_HasArg(thr, 1)) {
            TJSValue flags;
            TJSBuiltin_Arg(thr, regs, 1, &flags);
            if (flags.fKind != JS_PRM_UNDEFINED) {
                TJSThread_ThrowInternalError(thr, kTJSError_Type);
                return -1;
            }
        }
        re = PatternOf(thr, from);
        // Both references are taken, and the length read, before the old value is dropped, because
        // from may be this very object. In re.compile(re) a pattern held once goes to 2 here and
        // back to 1 in FinalizeRegExp, instead of being released while still needed.
        TJSCore_RegExpRetain(cls->fRegExps, re);
        source = TJSString_Retain(SourceOf(thr, from));
        source_length = SourceLengthOf(thr, from);
    } else {
        PatternTexts texts;
        if (!texts.Read(thr, regs) || !(re = texts.Compile(thr)))
            return -1;
        source = texts.Source();
        source_length = texts.fPatternLength;
    }
    if (!source) {
        TJSCore_RegExpRelease(cls->fRegExps, re);
        TJSThread_SetMemoryError(thr);
        return -1;
    }
    // Nothing of the object changes before this point, so a bad pattern or flags text leaves it
    // working with its old pattern.
    FinalizeRegExp(cls, obj);
    TJSValue own{};
    own.fKind = JS_PRM_REGEXP;
    own.fWord1 = int32_t(source);
    own.fPointer = re;
    // From here the object owns re and source, so a failure in PutMembers releases neither.
    TJSObject_SetValue(cls, obj, &own);
    if (!PutMembers(thr, obj, source, source_length, TJSCore_RegExpFlags(cls->fRegExps, re)))
        return -1;
    return TJSThread_ResultValue(thr, self) ? 0 : -1;
}

#define TJS_MEMBER(name, routine, args) TJS_BUILTIN_MEMBER(name, routine, args, 0)

// Reads the prototype from the context, so the slot must be filled before the constructor entry is
// used.
bool InstallPrototype(TJSThread* thr, TJSObject constructor)
{
    return TJSBuiltin_PutPrototype(thr, constructor, thr->fContext->fRegExpPrototype);
}

const TJSConstructorEntry kRegExpConstructor = {
    "RegExp", 6, TJSRegExp_Construct, 2, JS_ATTR_DONTENUM, nullptr, InstallPrototype,
};

}  // namespace

const TJSMemberEntry kTJSRegExpPrototypeMembers[] = {
    TJS_MEMBER("toString", ToString, 0),
    TJS_MEMBER("exec", Exec, 1),
    TJS_MEMBER("test", Test, 1),
    TJS_BUILTIN_MEMBER("compile", Compile, 2, kTJSMember_NewerOnly),
};
// Computed from the table, so a new member needs only its entry above.
const int32_t kTJSRegExpPrototypeMemberCount =
    int32_t(sizeof kTJSRegExpPrototypeMembers / sizeof kTJSRegExpPrototypeMembers[0]);
#undef TJS_MEMBER

int32_t TJSRegExp_Construct(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    if (!TJSBuiltin_PrimitiveArgs(thr, regs, 0, 1, &kTJSRegExpClass))
        return -1;
    TJSValue pattern_arg;
    TJSBuiltin_Arg(thr, regs, 0, &pattern_arg);
    TJSClass* cls = thr->fClass;
    if (const TJSObject from = TJSRegExp_Of(&pattern_arg)) {
        TJSValue flags;
        TJSBuiltin_Arg(thr, regs, 1, &flags);
        // Flags cannot be combined with an existing RegExp; an explicit undefined counts as
        // absent.
        if (flags.fKind != JS_PRM_UNDEFINED) {
            TJSThread_ThrowInternalError(thr, kTJSError_Type);
            return -1;
        }
        // Called as a plain function, RegExp(re) answers re itself; only new RegExp(re) goes on to
        // make a second object.
        if (!TJSBuiltin_IsConstruction(thr))
            return TJSThread_ResultValue(thr, &pattern_arg) ? 0 : -1;
        TJSCoreRegExp* re = PatternOf(thr, from);
        TJSCore_RegExpRetain(cls->fRegExps, re);
        // The copy shares the compiled pattern and its flags but has its own members, with
        // lastIndex 0. TJSRegExp_NewObject consumes both references retained here, even when it
        // fails.
        const TJSObject copy =
            TJSRegExp_NewObject(thr, re, TJSString_Retain(SourceOf(thr, from)), SourceLengthOf(thr, from));
        return copy ? TJSBuiltin_AnswerObject(thr, copy) : -1;
    }
    PatternTexts texts;
    TJSCoreRegExp* re = nullptr;
    if (!texts.Read(thr, regs) || !(re = texts.Compile(thr)))
        return -1;
    const TJSString source = texts.Source();
    if (!source) {
        TJSCore_RegExpRelease(cls->fRegExps, re);
        TJSThread_SetMemoryError(thr);
        return -1;
    }
    const TJSObject obj = TJSRegExp_NewObject(thr, re, source, texts.fPatternLength);
    return obj ? TJSBuiltin_AnswerObject(thr, obj) : -1;
}

bool TJSRegExp_Install(TJSThread* thr, TJSObject global)
{
    const TJSObject proto = TJSObject_NewPlain(thr, TOVA_JSGC_GEN_PERMANENT);
    if (!proto) {
        TJSThread_SetMemoryError(thr);
        return false;
    }
    if (!TJSObject_DefineMethods(thr, proto, kTJSRegExpPrototypeMembers, kTJSRegExpPrototypeMemberCount))
        return false;
    // The slot must be set before the constructor is defined below, since InstallPrototype reads
    // it; TJSRegExp_NewObject takes each new object's prototype from it too.
    thr->fContext->fRegExpPrototype = proto;
    // The context's slot keeps it from now on.
    TJSObject_AddGCLock(thr->fClass, proto, -1);
    return TJSObject_DefineConstructor(thr, global, &kRegExpConstructor) != 0;
}
