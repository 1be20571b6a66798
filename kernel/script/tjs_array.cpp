#include "script/tjs_array.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "script/tjs_builtin.h"
#include "script/tjs_interp.h"
#include "script/tjs_engine_global.h"
#include "script/tjs_engine_internal.h"
#include "script/tjs_func.h"
#include "script/tjs_string.h"

namespace {

constexpr uint32_t kLengthAttrs = JS_ATTR_DONTENUM | JS_ATTR_DONTDELETE;

bool IntegerOnly(const TJSContext* ctx) { return ctx && (ctx->fOptions & kTJSOption_IntegerOnly); }

// Equal texts share one name, so a name is "length" by its id.
TJSFixed LengthName(TJSThread* thr) { return TJSClass_KnownName(thr->fClass, kTJSName_Length); }

// The live own property record of (obj, index) or nil.
TJSBlock LiveRecord(TJSClass* cls, TJSObject obj, TJSFixed name)
{
    const TJSBlock p = TJSObject_FindProperty(cls, obj, name);
    if (!p)
        return 0;
    const bool deleted = static_cast<TJSPropertyRecord*>(TJSCore_BlockLock(p))->fAttributes & JS_ATTR_DELETED;
    TJSCore_BlockUnlock(p);
    return deleted ? 0 : p;
}

// A place in an object's run of elements: on an object that is no array it
// may lie past the largest index (push, unshift and splice move elements
// there), so places are 64-bit.
using Place = int64_t;

// The place a name is the canonical decimal form of (no sign, no leading
// zero but "0", below 10^15); false for any other name.
bool PlaceOfName(TJSFixed name, Place* place)
{
    char text[16];
    const int32_t n = TJSCore_FixedCopy(name, text, 15);
    if (n < 1 || n > 15 || (text[0] == '0' && n > 1))
        return false;
    Place value = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    *place = value;
    return true;
}

// Visits the live own properties of obj whose names are places in [lo, hi)
// (where numbers end at the integers, only indices): visit(place, record)
// returns false to stop. Records are not added meanwhile.
template <typename Visit>
bool EachIndex(TJSThread* thr, TJSObject obj, Place lo, Place hi, Visit visit)
{
    TJSBlock p = static_cast<TJSObjectRecord*>(TJSCore_BlockLock(obj))->fFirstProperty;
    TJSCore_BlockUnlock(obj);
    while (p) {
        TJSFixed name;
        uint32_t attrs;
        TJSBlock next;
        {
            auto* record = static_cast<TJSPropertyRecord*>(TJSCore_BlockLock(p));
            name = record->fName;
            attrs = record->fAttributes;
            next = record->fNext;
            TJSCore_BlockUnlock(p);
        }
        Place index;
        if (!(attrs & JS_ATTR_DELETED) && PlaceOfName(name, &index) && index >= lo && index < hi &&
            (index <= 2147483646 || !IntegerOnly(thr->fContext)) && !visit(index, p))
            return false;
        p = next;
    }
    return true;
}

bool Fail(TJSThread* thr)
{
    if (!TJSThread_HasError(thr))
        TJSThread_SetMemoryError(thr);
    return false;
}

// Runs op with the counted name of an index.
template <typename Op>
bool WithIndex(TJSThread* thr, int64_t index, Op op)
{
    const TJSIndexName name(thr->fClass, index);
    if (!name.Get())
        return Fail(thr);
    return op(name.Get());
}

bool GetIndex(TJSThread* thr, TJSObject obj, uint32_t index, TJSValue* out)
{
    TJSValue_SetUndefined(out);
    return WithIndex(thr, index, [&](TJSFixed n) {
        TJSObject_GetProperty(thr, obj, n, out);
        return !TJSThread_HasError(thr);
    });
}

bool PutIndex(TJSThread* thr, TJSObject obj, int64_t index, const TJSValue* v)
{
    return WithIndex(thr, index, [&](TJSFixed n) { return TJSObject_PutProperty(thr, obj, n, v) && !TJSThread_HasError(thr); });
}

bool DeleteIndex(TJSThread* thr, TJSObject obj, uint32_t index)
{
    return WithIndex(thr, index, [&](TJSFixed n) {
        TJSObject_DeleteProperty(thr, obj, n);
        return !TJSThread_HasError(thr);
    });
}

// A length as a value: past 32 bits (on an object that is no array) a number.
void SetPlace(TJSThread* thr, Place length, TJSValue* out)
{
    if (length <= Place(UINT32_MAX))
        TJSValue_SetUint32(out, uint32_t(length), thr->fContext);
    else
        TJSBuiltin_SetDouble(out, double(length));
}

bool PutLength(TJSThread* thr, TJSObject obj, Place length)
{
    TJSValue v;
    SetPlace(thr, length, &v);
    const TJSFixed name = LengthName(thr);
    return name ? TJSObject_PutProperty(thr, obj, name, &v) && !TJSThread_HasError(thr) : Fail(thr);
}

// An own record for the index, a deleted one when it has none, so that two
// positions can always exchange what they hold.
TJSBlock RecordOf(TJSThread* thr, TJSObject obj, Place index)
{
    TJSBlock p = 0;
    WithIndex(thr, index, [&](TJSFixed n) {
        p = TJSObject_FindProperty(thr->fClass, obj, n);
        if (p)
            return true;
        TJSValue undefined;
        TJSValue_SetUndefined(&undefined);
        if (!TJSObjObj_Put(thr, obj, n, &undefined, 0))
            return false;
        TJSObjObj_Delete(thr, obj, n);
        p = TJSObject_FindProperty(thr->fClass, obj, n);
        return true;
    });
    return p;
}

bool Swap(TJSThread* thr, TJSObject obj, Place a, Place b)
{
    const TJSBlock x = RecordOf(thr, obj, a);
    const TJSBlock y = x ? RecordOf(thr, obj, b) : 0;
    if (!y)
        return Fail(thr);
    TJSProperty_SwapValues(thr->fClass, x, y);
    return true;
}

// Reverses [lo, hi): the positions i and lo+hi-1-i exchange what they hold.
// Only positions that hold something are visited, so a sparse range is cheap.
// The live own record of a position in *out (nil when it holds nothing);
// false when its name cannot be made.
bool LiveIndexRecord(TJSThread* thr, TJSObject obj, Place index, TJSBlock* out)
{
    *out = 0;
    return WithIndex(thr, index, [&](TJSFixed n) {
        *out = LiveRecord(thr->fClass, obj, n);
        return true;
    });
}

// Copies src's own element at k (its record, when it has one) to dst's
// index `to`, as it reads: a record may hold what is no value (an arguments
// element's alias of its formal). An accessor goes across as it is, since
// only the interpreter can run its getter.
bool CopyElement(TJSThread* thr, TJSObject src, Place k, TJSBlock record, TJSObject dst, Place to)
{
    if (record) {
        const TJSValue raw = static_cast<TJSPropertyRecord*>(TJSCore_BlockLock(record))->fValue;
        TJSCore_BlockUnlock(record);
        if (TJSObject_PairOf(thr, &raw))
            return PutIndex(thr, dst, to, &raw);
    }
    TJSValue read;
    if (!GetIndex(thr, src, uint32_t(k), &read))
        return false;
    const bool ok = PutIndex(thr, dst, to, &read);
    TJSValue_Release(&read);
    return ok;
}

// Whether obj's elements are the own property records they read as (an
// arguments object's alias reads its formal). Others are asked index by
// index: a String object and the host's objects read their elements through
// their class (characters, a collection's items) and hold no records of them.
bool RecordsItsElements(TJSThread* thr, TJSObject obj)
{
    const TJSClassOps* ops = TJSObject_Class(thr->fClass, obj);
    return ops->fGetOwn == TJSObjObj_Get || ops == &kTJSArgumentsClass;
}

// The lowest index in [lo, hi) that obj or its prototype chain holds, hi
// when none; lo when that cannot be told from records (an object of the
// chain reads its elements through its class). Indices are asked one by one
// up to *budget of them, then obj's records are walked once, and a walk
// raises the budget to the records it met: walks cost no more than asking
// every index would.
uint32_t NextHeld(TJSThread* thr, TJSObject obj, uint32_t lo, uint32_t hi, uint32_t* budget)
{
    TJSClass* cls = thr->fClass;
    for (TJSObject o = obj; o; o = TJSObject_Prototype(cls, o))
        if (!RecordsItsElements(thr, o))
            return lo;
    const uint32_t asked_end = hi - lo > *budget ? lo + *budget : hi;
    for (uint32_t i = lo; i < asked_end; ++i)
        for (TJSObject o = obj; o; o = TJSObject_Prototype(cls, o)) {
            TJSBlock p = 0;
            if (!LiveIndexRecord(thr, o, i, &p) || p)
                return i;
        }
    uint32_t found = hi;
    for (TJSObject o = obj; o; o = TJSObject_Prototype(cls, o)) {
        uint32_t met = 0;
        EachIndex(thr, o, 0, hi, [&](Place k, TJSBlock) {
            ++met;
            if (k >= asked_end && k < found)
                found = uint32_t(k);
            return true;
        });
        if (o == obj && met > *budget)
            *budget = met;
    }
    return found;
}

bool Reverse(TJSThread* thr, TJSObject obj, Place lo, Place hi)
{
    // Outer pairs whose ends both hold something are exchanged straight away:
    // a dense range (a sort's) then costs a look-up per position instead of
    // a walk over every own property. The walk below takes the rest, whose
    // mirror sum stays lo + hi - 1, in the same order it would have.
    const Place last_index = IntegerOnly(thr->fContext) ? 2147483646 : 4294967294;
    while (hi - lo >= 2 && hi - 1 <= last_index) {
        TJSBlock x, y = 0;
        if (!LiveIndexRecord(thr, obj, lo, &x) || (x && !LiveIndexRecord(thr, obj, hi - 1, &y)))
            return false;
        if (!y)
            break;
        TJSProperty_SwapValues(thr->fClass, x, y);
        ++lo;
        --hi;
    }
    if (hi - lo < 2)
        return true;
    TJSCoreArray* lows = TJSCore_ArrayNew(int32_t(sizeof(Place)), kTJSCategory_JS);
    if (!lows)
        return Fail(thr);
    const Place sum = lo + hi - 1;  // i + mirror(i)
    bool ok = EachIndex(thr, obj, lo, hi, [&](Place k, TJSBlock) {
        const Place m = sum - k;
        if (k == m)
            return true;
        bool mirror_live = false;
        WithIndex(thr, m, [&](TJSFixed n) {
            mirror_live = LiveRecord(thr->fClass, obj, n) != 0;
            return true;
        });
        // Each pair once: from its lower end when both hold something.
        if (k > m && mirror_live)
            return true;
        const Place low = k < m ? k : m;
        return TJSCore_ArrayAppend(lows, &low) >= 0;
    });
    const int32_t count = TJSCore_ArrayLength(lows);
    for (int32_t i = 0; ok && i < count; ++i) {
        Place low = 0;
        TJSCore_ArrayGet(lows, i, &low);
        ok = Swap(thr, obj, low, sum - low);
    }
    TJSCore_ArrayDelete(lows);
    return ok || Fail(thr);
}

// Exchanges the blocks [lo, mid) and [mid, hi).
bool Rotate(TJSThread* thr, TJSObject obj, Place lo, Place mid, Place hi)
{
    return Reverse(thr, obj, lo, mid) && Reverse(thr, obj, mid, hi) && Reverse(thr, obj, lo, hi);
}

// Index properties in [lo, hi) that the prototype chain provides become own
// ones (value and attributes), so that moving elements moves them too.
bool Materialize(TJSThread* thr, TJSObject obj, Place lo, Place hi)
{
    TJSClass* cls = thr->fClass;
    for (TJSObject proto = TJSObject_Prototype(cls, obj); proto; proto = TJSObject_Prototype(cls, proto)) {
        bool ok = EachIndex(thr, proto, lo, hi, [&](Place, TJSBlock p) {
            TJSFixed name;
            uint32_t attrs;
            {
                auto* record = static_cast<TJSPropertyRecord*>(TJSCore_BlockLock(p));
                name = record->fName;
                attrs = record->fAttributes;
                TJSCore_BlockUnlock(p);
            }
            if (LiveRecord(cls, obj, name))
                return true;
            TJSValue v;
            TJSObject_GetProperty(thr, proto, name, &v);
            const bool put = !TJSThread_HasError(thr) && TJSObjObj_Put(thr, obj, name, &v, attrs);
            TJSValue_Release(&v);
            return put;
        });
        if (!ok)
            return Fail(thr);
    }
    return true;
}

// Every index of [lo, hi) that the chain still provides gets an own undefined,
// so that no inherited value shows through a moved position.
bool Shadow(TJSThread* thr, TJSObject obj, Place lo, Place hi)
{
    TJSClass* cls = thr->fClass;
    for (TJSObject proto = TJSObject_Prototype(cls, obj); proto; proto = TJSObject_Prototype(cls, proto)) {
        bool ok = EachIndex(thr, proto, lo, hi, [&](Place, TJSBlock p) {
            TJSFixed name;
            {
                auto* record = static_cast<TJSPropertyRecord*>(TJSCore_BlockLock(p));
                name = record->fName;
                TJSCore_BlockUnlock(p);
            }
            if (LiveRecord(cls, obj, name))
                return true;
            TJSValue undefined;
            TJSValue_SetUndefined(&undefined);
            return TJSObjObj_Put(thr, obj, name, &undefined, 0);
        });
        if (!ok)
            return Fail(thr);
    }
    return true;
}

// An arguments object's aliases while a method moves its elements. The
// moves exchange property records, and an alias moved as a record would
// leave its formal as it was and cross the formals over, each then reading
// another index; so every alias in the range first takes the value it reads
// and stands aside, and when the moves are done each index that still holds
// an element writes it to its formal and aliases it again. An index left
// without one leaves its formal as it was, as a delete does.
struct AliasNote {
    Place fIndex;
    TJSFixed fFormal;  // a reference of its own
};

class AliasesAside {
public:
    AliasesAside(TJSThread* thr, TJSObject obj, Place lo, Place hi) : fThread(thr), fObject(obj)
    {
        if (TJSObject_Class(thr->fClass, obj) != &kTJSArgumentsClass)
            return;
        fNotes = TJSCore_ArrayNew(int32_t(sizeof(AliasNote)), kTJSCategory_JS);
        fOk = fNotes && EachIndex(thr, obj, lo, hi, [&](Place k, TJSBlock p) {
            AliasNote note{k, 0};
            {
                auto* record = static_cast<TJSPropertyRecord*>(TJSCore_BlockLock(p));
                if (record->fValue.fKind == JS_PRM_LEFTID)
                    note.fFormal = TJSCore_FixedRetain(TJSFixed(record->fValue.fWord1));
                TJSCore_BlockUnlock(p);
            }
            if (!note.fFormal)
                return true;
            if (TJSCore_ArrayAppend(fNotes, &note) < 0) {
                TJSCore_FixedRelease(note.fFormal);
                return false;
            }
            return WithIndex(thr, k, [&](TJSFixed n) {
                TJSValue v;
                TJSObject_GetProperty(thr, obj, n, &v);
                const bool put = !TJSThread_HasError(thr) && TJSObjObj_Put(thr, obj, n, &v, 0);
                TJSValue_Release(&v);
                return put;
            });
        });
        if (!fOk)
            Fail(thr);
    }
    AliasesAside(const AliasesAside&) = delete;
    AliasesAside& operator=(const AliasesAside&) = delete;
    ~AliasesAside() { (void)Back(); }

    // false when standing aside failed (the error is set) or when putting
    // the aliases back does.
    [[nodiscard]] bool Back()
    {
        if (!fNotes)
            return fOk;
        TJSValue own;
        TJSObject_GetValue(fThread->fClass, fObject, &own);
        const TJSObject activation = own.fKind == JS_PRM_OBJECT ? TJSObject(own.fWord1) : 0;
        const int32_t count = TJSCore_ArrayLength(fNotes);
        for (int32_t i = 0; i < count; ++i) {
            AliasNote note;
            TJSCore_ArrayGet(fNotes, i, &note);
            if (fOk && activation)
                fOk = WithIndex(fThread, note.fIndex, [&](TJSFixed n) { return Realias(activation, n, note.fFormal); });
            TJSCore_FixedRelease(note.fFormal);
        }
        TJSCore_ArrayDelete(fNotes);
        fNotes = nullptr;
        return fOk || Fail(fThread);
    }

private:
    bool Realias(TJSObject activation, TJSFixed name, TJSFixed formal)
    {
        if (!LiveRecord(fThread->fClass, fObject, name))
            return true;
        TJSValue v;
        TJSObjObj_Get(fThread, fObject, name, &v);
        bool ok = TJSObject_PutProperty(fThread, activation, formal, &v) && !TJSThread_HasError(fThread);
        TJSValue_Release(&v);
        TJSValue alias{};
        alias.fKind = JS_PRM_LEFTID;
        alias.fWord1 = int32_t(formal);
        return ok && TJSObjObj_Put(fThread, fObject, name, &alias, 0);
    }

    TJSThread* fThread;
    TJSObject fObject;
    TJSCoreArray* fNotes = nullptr;
    bool fOk = true;
};

// Deletes obj's own elements in [lo, hi), visiting only the positions that
// hold something: the range may be most of a sparse array's length.
// Deleting marks records only, so the walk goes on over them.
bool DeleteIndices(TJSThread* thr, TJSObject obj, uint32_t lo, uint32_t hi)
{
    return EachIndex(thr, obj, lo, hi, [&](Place, TJSBlock p) {
        TJSFixed n;
        {
            auto* record = static_cast<TJSPropertyRecord*>(TJSCore_BlockLock(p));
            n = record->fName;
            TJSCore_BlockUnlock(p);
        }
        TJSObject_DeleteProperty(thr, obj, n);
        return !TJSThread_HasError(thr);
    });
}

// ---- The Array class ------------------------------------------------------------------------
uint32_t OwnLength(TJSThread* thr, TJSObject obj)
{
    TJSValue v;
    TJSValue_SetUndefined(&v);
    if (const TJSFixed name = LengthName(thr))
        TJSObjObj_Get(thr, obj, name, &v);
    const uint32_t length = TJSValue_ToUint32(&v, thr->fContext);
    TJSValue_Release(&v);
    return length;
}

// The largest length of an array: one past its largest index.
uint32_t LargestLength(TJSThread* thr) { return IntegerOnly(thr->fContext) ? 2147483647u : 4294967295u; }

bool BadLength(TJSThread* thr)
{
    TJSThread_RaiseErrorMessage(thr, kTJSError_Range, TJSClass_Message(thr->fClass, kTJSMessage_BadArrayLength), 0);
    return false;
}

bool ArrayPutOwn(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSValue* v, uint32_t attrs)
{
    uint32_t index;
    if (name == LengthName(thr)) {
        uint32_t length = 0;
        if (!TJSValue_IsArrayIndex(v, thr->fContext, &length))
            return BadLength(thr);
        if (length < OwnLength(thr, obj))
            DeleteIndices(thr, obj, length, LargestLength(thr));
        TJSValue stored;
        TJSValue_SetUint32(&stored, length, thr->fContext);
        return TJSObjObj_Put(thr, obj, name, &stored, attrs ? attrs : kLengthAttrs);
    }
    if (!TJSObjObj_Put(thr, obj, name, v, attrs))
        return false;
    if (JSArray_IndexOfName(thr->fContext, name, &index) && index >= OwnLength(thr, obj)) {
        TJSValue stored;
        TJSValue_SetUint32(&stored, index + 1, thr->fContext);
        const TJSFixed length_name = LengthName(thr);
        return length_name ? TJSObjObj_Put(thr, obj, length_name, &stored, kLengthAttrs) : Fail(thr);
    }
    return true;
}

// The length takes the value converted to a number, and an object value is
// converted only through its methods: the assignment converts it first when
// the read-only answer asks for a number (0x40).
int32_t ArrayReadOnlyOwn(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    const int32_t answer = TJSObject_ReadOnlyOwn(thr, obj, name);
    return name == LengthName(thr) ? answer | 0x40 : answer;
}

bool IsArray(TJSThread* thr, const TJSValue* v)
{
    return v->fKind == JS_PRM_OBJECT && TJSObject_Class(thr->fClass, TJSObject(v->fWord1)) == &kTJSArrayClass;
}

}  // namespace

const TJSClassOps kTJSArrayClass = {
    "Array", "object", TJSObjObj_Get, ArrayPutOwn, ArrayReadOnlyOwn, TJSObjObj_Has,
    TJSObjObj_Delete, TJSObjObj_DefaultValue, TJSObjObj_Enumerate, nullptr, nullptr, nullptr, nullptr,
    6, nullptr, nullptr, nullptr, nullptr, nullptr, false, nullptr,
};

bool JSArray_IndexOfName(const TJSContext* ctx, TJSFixed name, uint32_t* index)
{
    Place value;
    if (!PlaceOfName(name, &value) || value > (IntegerOnly(ctx) ? 2147483646 : 4294967294))
        return false;
    *index = uint32_t(value);
    return true;
}

uint32_t JSArray_Length(TJSThread* thr, TJSObject obj)
{
    TJSValue v;
    TJSValue_SetUndefined(&v);
    if (const TJSFixed name = LengthName(thr))
        TJSObject_GetProperty(thr, obj, name, &v);
    else
        TJSThread_SetMemoryError(thr);
    const uint32_t length = TJSValue_ToUint32(&v, thr->fContext);
    TJSValue_Release(&v);
    return length;
}

TJSObject JSArray_New(TJSThread* thr)
{
    TJSClass* cls = thr->fClass;
    const TJSObject obj = TJSObject_NewPlain(thr, TOVA_JSGC_GEN_TEMPORARY);
    if (!obj) {
        TJSThread_SetMemoryError(thr);
        return 0;
    }
    TJSObject_SetClass(cls, obj, &kTJSArrayClass);
    if (const TJSObject proto = TJSContext_PrototypeOf(thr, "Array", 5, JS_CONTEXT_ARRAY_PROTOTYPE))
        TJSObject_SetPrototype(cls, obj, proto);
    TJSValue zero;
    TJSValue_SetInt(&zero, 0);
    if (TJSThread_HasMemoryError(thr) || !TJSBuiltin_PutMember(thr, obj, "length", &zero, kLengthAttrs))
        return TJSBuiltin_Discard(thr, obj);
    return obj;
}

// ---- join -------------------------------------------------------------------------------------
namespace {

// The join's text stays open for one entry's appends: opening it measures
// the text and closing it fits the block, which per element would cost the
// whole text each time.
class OpenText {
public:
    OpenText(TJSThread* thr, TJSString s, int32_t* length) : fThread(thr), fString(s), fLength(length)
    {
        TJSString_BeginEditOf(s, &fCursor, *length);
    }
    ~OpenText() { *fLength = TJSString_EndEdit(fString, &fCursor); }
    OpenText(const OpenText&) = delete;
    OpenText& operator=(const OpenText&) = delete;
    // A string value counts by its own length, NUL bytes in it too.
    bool Append(const TJSValue* v)
    {
        return TJSThread_MakeOrCollect(fThread, [&] { return TJSString_AppendValue(fString, &fCursor, v); });
    }
    bool AppendString(TJSString other, int32_t n)
    {
        return TJSThread_MakeOrCollect(fThread, [&] { return TJSString_AppendStringOf(fString, &fCursor, other, n); });
    }

private:
    TJSThread* fThread;
    TJSString fString;
    int32_t* fLength;
    TJSStringCursor fCursor;
};

int32_t Failed(TJSThread* thr)
{
    Fail(thr);
    return kJSArray_Failed;
}

}  // namespace

int32_t JSArray_JoinStep(TJSThread* thr, TJSObject obj, TJSArrayJoin* join, const TJSValue* answer,
                         TJSValue* operand)
{
    join->fStarted = TJSCore_Ticks();
    OpenText text(thr, join->fText, &join->fTextLength);
    if (join->fWaiting) {
        join->fWaiting = false;
        if (answer && !text.Append(answer))
            return Failed(thr);
        ++join->fNext;
    }
    while (join->fNext < join->fLength) {
        if (join->fNext > 0 && !text.AppendString(join->fSeparator, join->fSeparatorLength))
            return Failed(thr);
        TJSValue element;
        if (!GetIndex(thr, obj, join->fNext, &element))
            return kJSArray_Failed;
        if (element.fKind == JS_PRM_OBJECT) {
            // Its text comes with the next entry; the separator is written already.
            *operand = element;
            join->fWaiting = true;
            return kJSArray_Convert;
        }
        const bool nothing = element.fKind == JS_PRM_UNDEFINED || element.fKind == JS_PRM_NULL;
        const bool ok = nothing || text.Append(&element);
        TJSValue_Release(&element);
        if (!ok)
            return Failed(thr);
        // The holes after an element that writes nothing write only their
        // separators: a sparse array costs its elements, not its length.
        if (nothing && join->fNext + 1 < join->fLength) {
            const uint32_t next = NextHeld(thr, obj, join->fNext + 1, join->fLength, &join->fBudget);
            if (TJSThread_HasError(thr))
                return Failed(thr);
            for (uint32_t i = join->fNext + 1; join->fSeparatorLength > 0 && i < next; ++i)
                if (!text.AppendString(join->fSeparator, join->fSeparatorLength))
                    return Failed(thr);
            join->fNext = next - 1;
        }
        ++join->fNext;
        // Separators go before elements, so the next entry starts cleanly at fNext.
        if (join->fNext < join->fLength && TJSCore_Ticks() - join->fStarted > 99)
            return kJSArray_Yield;
    }
    return kJSArray_Done;
}

// ---- sort -------------------------------------------------------------------------------------
namespace {
// A sort's start tick is kept in 28 bits (they fit above the state bits of a
// 32-bit user word), so its elapsed time is read in 28 bits too.
constexpr uint32_t kStartedMask = 0x0FFFFFFF;
}  // namespace

namespace {

// A sort works on a copy of the elements in a work object of its own: the
// defined values from index 0 (count), and a second area of as many after
// them. The first pass sorts runs of kSortRun values by insertion, as the
// whole sort once did (an array of up to kSortRun elements is sorted as
// before, comparison for comparison); each further pass merges pairs of
// runs, twice as wide each time, from one area into the other. The object
// keeps the count, the undefined values met, the pass and the low end of
// the runs it works on. The insertion sort over the whole array moved
// elements by rotations, at a cost of the square of the length: a hundred
// thousand numbers took minutes.
constexpr uint32_t kSortRun = 8;
struct MergeState {
    uint32_t fCount;
    uint32_t fUndefined;
    uint32_t fPass;
    uint32_t fLow;

    // The width of the runs pass fPass (1 and on) merges two by two.
    uint64_t Width() const { return uint64_t(kSortRun) << (fPass - 1); }
};
constexpr const char* kMergeNames[] = {"count", "undefined", "pass", "low"};

bool ReadMerge(TJSThread* thr, TJSObject work, MergeState* m)
{
    uint32_t* const fields[] = {&m->fCount, &m->fUndefined, &m->fPass, &m->fLow};
    for (size_t i = 0; i < std::size(fields); ++i) {
        TJSValue v;
        TJSValue_SetUndefined(&v);
        TJSObject_GetCS(thr, work, kMergeNames[i], &v);
        *fields[i] = TJSValue_ToUint32(&v, thr->fContext);
        TJSValue_Release(&v);
    }
    return !TJSThread_HasError(thr);
}

bool WriteMerge(TJSThread* thr, TJSObject work, const MergeState& m)
{
    const uint32_t fields[] = {m.fCount, m.fUndefined, m.fPass, m.fLow};
    for (size_t i = 0; i < std::size(fields); ++i) {
        TJSValue v;
        SetPlace(thr, fields[i], &v);
        if (!TJSObject_SetPropertyCS(thr, work, kMergeNames[i], &v) || TJSThread_HasError(thr))
            return Fail(thr);
    }
    return true;
}

// Where the values are before pass fPass: the insertion pass leaves them in
// the first area, and each merge writes the other.
uint32_t SourceOf(const MergeState& m) { return (m.fPass > 0 && !(m.fPass & 1)) ? m.fCount : 0; }

bool CopyIndex(TJSThread* thr, TJSObject from, uint32_t i, TJSObject to, uint32_t j)
{
    TJSValue v;
    const bool ok = GetIndex(thr, from, i, &v) && PutIndex(thr, to, j, &v);
    TJSValue_Release(&v);
    return ok;
}

// Sorts distinct places ascending in place: a heap sort, as the core's
// arrays are read item by item. Records in index order are left as they are.
void SortPlaces(TJSCoreArray* places)
{
    const int32_t n = TJSCore_ArrayLength(places);
    const auto at = [&](int32_t i) {
        Place p = 0;
        TJSCore_ArrayGet(places, i, &p);
        return p;
    };
    const auto set = [&](int32_t i, Place p) { TJSCore_ArraySet(places, i, &p); };
    bool ascending = true;
    for (int32_t i = 1; ascending && i < n; ++i)
        ascending = at(i - 1) < at(i);
    if (ascending)
        return;
    const auto sift = [&](int32_t root, int32_t end) {
        for (int32_t child = 2 * root + 1; child < end; root = child, child = 2 * root + 1) {
            if (child + 1 < end && at(child + 1) > at(child))
                ++child;
            const Place r = at(root), c = at(child);
            if (r >= c)
                return;
            set(root, c);
            set(child, r);
        }
    };
    for (int32_t i = n / 2 - 1; i >= 0; --i)
        sift(i, n);
    for (int32_t end = n - 1; end > 0; --end) {
        const Place top = at(0);
        set(0, at(end));
        set(end, top);
        sift(0, end);
    }
}

// The work object's object of what sorts after every value, in index
// order: the undefined elements, and the accessors, whose getters only the
// interpreter runs (they read as undefined here, and go across as they are).
constexpr const char* kSortTail = "tail";

TJSObject TailOf(TJSThread* thr, TJSObject work)
{
    TJSValue v;
    TJSValue_SetUndefined(&v);
    TJSObject_GetCS(thr, work, kSortTail, &v);
    return v.fKind == JS_PRM_OBJECT ? TJSObject(v.fWord1) : 0;
}

// The elements' values in index order into the work object: the defined
// ones counted from 0, the rest from kSortTail. Only positions that hold
// something are visited, so a sparse array costs its elements; a class
// that reads its elements through itself is asked index by index.
bool Gather(TJSThread* thr, TJSObject obj, uint32_t length, TJSObject work)
{
    TJSCoreArray* places = TJSCore_ArrayNew(int32_t(sizeof(Place)), kTJSCategory_JS);
    if (!places)
        return Fail(thr);
    bool ok = true;
    if (RecordsItsElements(thr, obj)) {
        ok = EachIndex(thr, obj, 0, length, [&](Place k, TJSBlock) { return TJSCore_ArrayAppend(places, &k) >= 0; });
    } else {
        for (Place k = 0; ok && k < length; ++k)
            ok = TJSCore_ArrayAppend(places, &k) >= 0;
    }
    if (ok)
        SortPlaces(places);
    // The work object holds its tail: no lock outlives this entry.
    const TJSObject tail = ok ? TJSObject_NewPlain(thr, TOVA_JSGC_GEN_TEMPORARY) : 0;
    if (tail) {
        TJSValue v;
        TJSValue_SetObject(&v, thr->fClass, tail);
        ok = TJSObject_SetPropertyCS(thr, work, kSortTail, &v) && !TJSThread_HasError(thr);
        TJSObject_AddGCLock(thr->fClass, tail, -1);
    }
    ok = ok && tail;
    MergeState m{0, 0, 0, 0};
    const int32_t count = TJSCore_ArrayLength(places);
    for (int32_t i = 0; ok && i < count; ++i) {
        Place k = 0;
        TJSCore_ArrayGet(places, i, &k);
        TJSBlock record = 0;
        TJSValue v;
        ok = LiveIndexRecord(thr, obj, k, &record) && GetIndex(thr, obj, uint32_t(k), &v);
        if (ok && v.fKind == JS_PRM_UNDEFINED)
            ok = CopyElement(thr, obj, k, record, tail, m.fUndefined++);
        else if (ok)
            ok = PutIndex(thr, work, m.fCount++, &v);
        TJSValue_Release(&v);
    }
    TJSCore_ArrayDelete(places);
    return (ok && WriteMerge(thr, work, m)) || Fail(thr);
}

// The sorted values back into the array: the defined ones from index 0,
// then the undefined ones, then holes to the length it began with.
bool PutBack(TJSThread* thr, TJSObject obj, TJSObject work, const MergeState& m, uint32_t length)
{
    const uint32_t from = SourceOf(m);
    bool ok = true;
    for (uint32_t k = 0; ok && k < m.fCount; ++k)
        ok = CopyIndex(thr, work, from + k, obj, k);
    const TJSObject tail = TailOf(thr, work);
    ok = ok && (tail || Fail(thr));
    for (uint32_t k = 0; ok && k < m.fUndefined; ++k) {
        TJSBlock record = 0;
        ok = LiveIndexRecord(thr, tail, k, &record) && CopyElement(thr, tail, k, record, obj, Place(m.fCount) + k);
    }
    const uint32_t end = m.fCount + m.fUndefined;
    return ok && (end >= length || DeleteIndices(thr, obj, end, length));
}

}  // namespace

bool JSArray_SortBegin(TJSThread* thr, TJSObject obj, const TJSValue* comparator, TJSArraySort* sort)
{
    *sort = TJSArraySort{};
    TJSValue_SetUndefined(&sort->fOperand);
    TJSValue_SetUndefined(&sort->fOther);
    if (comparator->fKind != JS_PRM_UNDEFINED && !TJSValue_ToFunctionObject(comparator)) {
        TJSThread_RaiseErrorMessage(thr, kTJSError_Type, TJSClass_Message(thr->fClass, kTJSMessage_NotFunction),
                                    reinterpret_cast<uintptr_t>(TJSValue_TypeOf(comparator)));
        return false;
    }
    sort->fComparator = comparator->fKind != JS_PRM_UNDEFINED;
    sort->fLength = JSArray_Length(thr, obj);
    sort->fI = 1;
    sort->fJ = 1;
    sort->fStarted = TJSCore_Ticks();
    if (!Materialize(thr, obj, 0, sort->fLength))
        return false;
    sort->fWork = TJSObject_NewPlain(thr, TOVA_JSGC_GEN_TEMPORARY);
    if (!sort->fWork)
        return Fail(thr);
    sort->fWorkLocked = true;
    sort->fClass = thr->fClass;
    return Gather(thr, obj, sort->fLength, sort->fWork);
}

namespace {

// The order of two elements without calling script: undefined (and holes)
// after everything, else their texts in the document's collation. 2: a call
// is needed first.
int32_t DirectOrder(TJSThread* thr, const TJSArraySort* sort, const TJSValue* a, const TJSValue* b, int32_t* order)
{
    const bool ua = a->fKind == JS_PRM_UNDEFINED;
    const bool ub = b->fKind == JS_PRM_UNDEFINED;
    if (ua || ub) {
        *order = ua && ub ? 0 : ua ? 1 : -1;
        return 0;
    }
    if (sort->fComparator)
        return kJSArray_Compare;
    if (a->fKind == JS_PRM_OBJECT || b->fKind == JS_PRM_OBJECT)
        return kJSArray_Convert;
    TJSValue ta, tb;
    if (!TJSValue_ToStringValue(thr, a, &ta))
        return kJSArray_Failed;
    if (!TJSValue_ToStringValue(thr, b, &tb)) {
        TJSValue_Release(&ta);
        return kJSArray_Failed;
    }
    *order = TJSString_Compare(TJSString(ta.fWord1), ta.fWords.fWord2, TJSString(tb.fWord1), tb.fWords.fWord2,
                              thr->fContext ? thr->fContext->fCharSet : 0);
    TJSValue_Release(&ta);
    TJSValue_Release(&tb);
    return 0;
}

int32_t AnsweredOrder(TJSThread* thr, int32_t asked, const TJSValue* answer)
{
    if (asked == kJSArray_Compare) {
        TJSValue number;
        TJSValue_ToNumber(&answer[0], thr->fContext, &number);
        return number.fKind == JS_PRM_NAN ? 0 : TJSValue_Sign(&number, thr->fContext);
    }
    TJSValue ta, tb;
    if (!TJSValue_ToStringValue(thr, &answer[0], &ta))
        return 0;
    if (TJSValue_ToStringValue(thr, &answer[1], &tb)) {
        const int32_t order =
            TJSString_Compare(TJSString(ta.fWord1), ta.fWords.fWord2, TJSString(tb.fWord1), tb.fWords.fWord2,
                              thr->fContext ? thr->fContext->fCharSet : 0);
        TJSValue_Release(&tb);
        TJSValue_Release(&ta);
        return order;
    }
    TJSValue_Release(&ta);
    return 0;
}

void DropOperands(TJSArraySort* sort)
{
    TJSValue_Release(&sort->fOperand);
    TJSValue_Release(&sort->fOther);
}

}  // namespace

namespace {

// One comparison's order of the values at the left run's place fI and the
// right run's place; kJSArray_Done with *order, or what must be asked first.
int32_t MergeOrder(TJSThread* thr, TJSArraySort* sort, uint32_t left, uint32_t right, const TJSValue* answer,
                   int32_t* order)
{
    if (sort->fWaiting) {
        sort->fWaiting = false;
        const int32_t asked = sort->fComparator ? kJSArray_Compare : kJSArray_Convert;
        DropOperands(sort);
        *order = AnsweredOrder(thr, asked, answer);
        return TJSThread_HasError(thr) ? kJSArray_Failed : kJSArray_Done;
    }
    if (kTJSCore_SortSliceMs > 0 && !(thr->fClass->fFlags & kTJSClass_OlderBuiltins) &&
        ((TJSCore_Ticks() - sort->fStarted) & kStartedMask) >= uint32_t(kTJSCore_SortSliceMs))
        return kJSArray_Yield;
    TJSValue a, b;
    if (!GetIndex(thr, sort->fWork, left, &a))
        return kJSArray_Failed;
    if (!GetIndex(thr, sort->fWork, right, &b)) {
        TJSValue_Release(&a);
        return kJSArray_Failed;
    }
    const int32_t asked = DirectOrder(thr, sort, &a, &b, order);
    if (asked == kJSArray_Compare || asked == kJSArray_Convert) {
        sort->fOperand = a;
        sort->fOther = b;
        sort->fWaiting = true;
        return asked;
    }
    TJSValue_Release(&a);
    TJSValue_Release(&b);
    return asked == kJSArray_Failed ? kJSArray_Failed : kJSArray_Done;
}

// The insertion pass over one run [lo, hi) of the first area: fI is the
// value being placed and fJ the place it is compared before (with the value
// at fJ - 1), as in the sort over the whole array; the run before fI is
// sorted, and a value moves down past every greater one, so equal values
// keep their order.
int32_t InsertionSteps(TJSThread* thr, TJSArraySort* sort, uint32_t lo, uint32_t hi, const TJSValue* answer)
{
    for (; sort->fI < hi; sort->fJ = ++sort->fI) {
        for (; sort->fJ > lo; --sort->fJ) {
            int32_t order = 0;
            const int32_t step = MergeOrder(thr, sort, sort->fJ - 1, sort->fI, answer, &order);
            if (step != kJSArray_Done)
                return step;
            if (order <= 0)
                break;
        }
        if (sort->fJ == sort->fI)
            continue;
        // Value i goes to fJ: the values from fJ move up by one.
        TJSValue v;
        bool ok = GetIndex(thr, sort->fWork, sort->fI, &v);
        for (uint32_t k = sort->fI; ok && k > sort->fJ; --k)
            ok = CopyIndex(thr, sort->fWork, k - 1, sort->fWork, k);
        ok = ok && PutIndex(thr, sort->fWork, sort->fJ, &v);
        TJSValue_Release(&v);
        if (!ok)
            return kJSArray_Failed;
    }
    return kJSArray_Done;
}

// A merge pass's two runs [lo, mid) and [mid, hi) of the area at src into
// the other: of two equal values the left run's goes first. fI is the left
// run's next place and fJ the next place written; the right run's next
// follows from them.
int32_t MergeRuns(TJSThread* thr, TJSArraySort* sort, uint32_t src, uint32_t dst, uint32_t mid, uint32_t hi,
                  const TJSValue* answer)
{
    for (uint32_t right = sort->fJ - sort->fI + mid; sort->fI < mid && right < hi;
         right = sort->fJ - sort->fI + mid) {
        int32_t order = 0;
        const int32_t step = MergeOrder(thr, sort, src + sort->fI, src + right, answer, &order);
        if (step != kJSArray_Done)
            return step;
        if (!CopyIndex(thr, sort->fWork, src + (order > 0 ? right : sort->fI), sort->fWork, dst + sort->fJ))
            return kJSArray_Failed;
        if (order <= 0)
            ++sort->fI;
        ++sort->fJ;
    }
    // The rest of whichever run is left goes across as it is.
    for (; sort->fJ < hi; ++sort->fJ) {
        const uint32_t from = sort->fI < mid ? sort->fI++ : sort->fJ;
        if (!CopyIndex(thr, sort->fWork, src + from, sort->fWork, dst + sort->fJ))
            return kJSArray_Failed;
    }
    return kJSArray_Done;
}

// The passes from where the last entry left them.
int32_t MergeSteps(TJSThread* thr, TJSArraySort* sort, MergeState* m, const TJSValue* answer)
{
    const uint32_t c = m->fCount;
    for (; m->fPass == 0 || m->Width() < c; ++m->fPass, m->fLow = 0, sort->fI = sort->fJ = m->fPass ? 0 : 1) {
        const uint64_t width = m->fPass ? m->Width() : kSortRun;
        while (m->fLow < c) {
            const uint32_t mid = uint32_t(std::min<uint64_t>(m->fLow + width, c));
            const uint32_t hi = m->fPass ? uint32_t(std::min<uint64_t>(m->fLow + 2 * width, c)) : mid;
            const uint32_t src = SourceOf(*m);
            const int32_t step = m->fPass ? MergeRuns(thr, sort, src, c - src, mid, hi, answer)
                                          : InsertionSteps(thr, sort, m->fLow, hi, answer);
            if (step != kJSArray_Done)
                return step;
            m->fLow = hi;
            sort->fI = sort->fJ = m->fPass ? hi : hi + 1;
        }
    }
    return kJSArray_Done;
}

int32_t SortSteps(TJSThread* thr, TJSObject obj, TJSArraySort* sort, const TJSValue* answer)
{
    MergeState m;
    if (!ReadMerge(thr, sort->fWork, &m))
        return kJSArray_Failed;
    const int32_t step = MergeSteps(thr, sort, &m, answer);
    if (!WriteMerge(thr, sort->fWork, m))
        return kJSArray_Failed;
    if (step != kJSArray_Done)
        return step;
    return PutBack(thr, obj, sort->fWork, m, sort->fLength) ? kJSArray_Done : kJSArray_Failed;
}

}  // namespace

int32_t JSArray_SortStep(TJSThread* thr, TJSObject obj, TJSArraySort* sort, const TJSValue* answer)
{
    // The aliases stand aside for one entry's moves: a comparator called
    // between them reads the formals as the elements stand.
    int32_t step;
    {
        AliasesAside aside(thr, obj, 0, sort->fLength);
        step = SortSteps(thr, obj, sort, answer);
        if (!aside.Back())
            step = kJSArray_Failed;
    }
    if (step == kJSArray_Done && !Shadow(thr, obj, 0, sort->fLength))
        return kJSArray_Failed;
    return step;
}

void JSArray_SortEnd(TJSArraySort* sort)
{
    DropOperands(sort);
    if (sort->fWorkLocked)
        TJSObject_AddGCLock(sort->fClass, sort->fWork, -1);
    sort->fWorkLocked = false;
}

namespace {

// ---- Methods ----------------------------------------------------------------------------------
// `this` of the methods: an object (wrappers are the interpreter's to make).
bool ThisObject(TJSThread* thr, const TJSValue* self, TJSObject* obj)
{
    if (self->fKind != JS_PRM_OBJECT) {
        TJSBuiltin_RaiseNotGeneric(thr, self);
        return false;
    }
    *obj = TJSObject(self->fWord1);
    return true;
}

// Whether length + added stays within the largest array length.
bool Fits(TJSThread* thr, uint32_t length, uint32_t added) { return uint64_t(length) + added <= LargestLength(thr); }

// length + added in *out; false with the length's RangeError when that
// passes the largest length. (In 32 bits it came round to a small length,
// and storing that deleted the elements.)
bool GrownLength(TJSThread* thr, uint32_t length, uint32_t added, uint32_t* out)
{
    if (!Fits(thr, length, added))
        return BadLength(thr);
    *out = length + added;
    return true;
}

// length + added in *out for a method that grows `this` by added elements:
// an array refuses a length past the largest with its RangeError and stays
// as it was (so does any object where numbers end at the integers); any
// other object takes the longer length, its elements moving past the
// indices.
bool GrownPlace(TJSThread* thr, const TJSValue* self, uint32_t length, uint32_t added, Place* out)
{
    if (!Fits(thr, length, added) && (IsArray(thr, self) || IntegerOnly(thr->fContext)))
        return BadLength(thr);
    *out = Place(length) + added;
    return true;
}

// Stores a length that GrownPlace gave and answers it.
int32_t AnswerLength(TJSThread* thr, TJSObject obj, Place length)
{
    if (!PutLength(thr, obj, length))
        return TJSBuiltin_Fail(thr);
    TJSValue v;
    SetPlace(thr, length, &v);
    return TJSBuiltin_Answer(thr, &v);
}

// The register of a routine's progress words.
enum : int32_t { kProgress = 0, kState = 1, kSortState = 2, kJoinLength = 2 };
// The registers where join and sort keep the length they began with: an
// element's toString or a comparator may change the array's, and the length
// read again let one that grows it keep them going for ever.
enum : int32_t { kJoinLengthRegister = 2, kJoinBudgetRegister = 3, kSortLengthRegister = 1 };
// The register of sort's work object, and the first of a call's.
enum : int32_t { kSortWorkRegister = 2, kSortCallRegister = 3 };
constexpr uint32_t kJoinFirstBudget = 16;

bool PushLength(TJSThread* thr, TJSRegArray* regs, uint32_t length)
{
    TJSValue v;
    SetPlace(thr, length, &v);
    return TJSRegArray_Push(thr, regs, &v);
}

uint32_t KeptLength(TJSThread* thr, TJSRegArray* regs, int32_t i)
{
    TJSValue v;
    TJSRegArray_Get(regs, i, &v);
    return TJSValue_ToUint32(&v, thr->fContext);
}

// join keeps its position in word 0, its state in word 1 (0 first entry,
// 1 running, 2 waiting for an element's text) and the text's length so far
// in word 2; the separator is register 0, the text so far register 1, the
// length it began with register 2, how many holes it asks for one by one
// register 3 and the element being converted register 4.
int32_t JoinWith(TJSThread* thr, const TJSValue* self, TJSRegArray* regs, bool with_separator)
{
    TJSObject obj;
    if (!ThisObject(thr, self, &obj))
        return -1;
    const uintptr_t state = TJSThread_FrameUserData(thr, kState);
    if (state == 0) {
        if (!with_separator && !TJSRegArray_SetLength(thr, regs, 0))
            return -1;
        const TJSString separator = TJSRegArray_StringAtOrDefault(thr, regs, 0, ",", 1);
        if (!separator)
            return TJSBuiltin_Pending(thr);  // a conversion runs; entered again
        if (!TJSRegArray_SetLength(thr, regs, 1) || !TJSRegArray_PushText(thr, regs, "", 0) ||
            !PushLength(thr, regs, JSArray_Length(thr, obj)) || !PushLength(thr, regs, kJoinFirstBudget))
            return -1;
        TJSThread_SetFrameUserData(thr, kState, 1);
    }
    TJSArrayJoin join{};
    join.fNext = uint32_t(TJSThread_FrameUserData(thr, kProgress));
    join.fLength = KeptLength(thr, regs, kJoinLengthRegister);
    join.fBudget = KeptLength(thr, regs, kJoinBudgetRegister);
    TJSValue v;
    TJSRegArray_Get(regs, 0, &v);
    join.fSeparator = TJSString(v.fWord1);
    join.fSeparatorLength = v.fWords.fWord2;
    TJSRegArray_Get(regs, 1, &v);
    join.fText = TJSString(v.fWord1);
    join.fTextLength = int32_t(TJSThread_FrameUserData(thr, kJoinLength));
    const TJSValue* answer = nullptr;
    TJSValue text;
    if (state == 2) {
        if (!TJSRegArray_GetResolved(thr, regs, kJoinBudgetRegister + 1))
            return TJSBuiltin_Pending(thr);
        TJSRegArray_Get(regs, kJoinBudgetRegister + 1, &text);
        join.fWaiting = true;
        answer = &text;
    }
    TJSValue operand;
    const int32_t step = JSArray_JoinStep(thr, obj, &join, answer, &operand);
    if (answer && !TJSRegArray_SetLength(thr, regs, kJoinBudgetRegister + 1))
        return -1;
    TJSCoreVisit visit;
    TJSValue* budget = TJSRegArray_LockWrite(thr, regs, kJoinBudgetRegister, &visit);
    if (!budget)
        return -1;
    SetPlace(thr, join.fBudget, budget);  // over a number, which holds nothing to release
    TJSRegArray_UnlockWrite(regs, kJoinBudgetRegister, &visit);
    TJSThread_SetFrameUserData(thr, kProgress, join.fNext);
    TJSThread_SetFrameUserData(thr, kState, 1);
    TJSThread_SetFrameUserData(thr, kJoinLength, uintptr_t(join.fTextLength));
    switch (step) {
    case kJSArray_Done: {
        TJSValue result;
        TJSValue_SetString(&result, join.fText, join.fTextLength);
        return TJSThread_ResultValue(thr, &result) ? 0 : -1;
    }
    case kJSArray_Yield: TJSThread_RequestBreak(thr); return 0;
    case kJSArray_Convert: {
        // The next entry converts it (an object's conversion is always a call).
        const bool pushed = TJSRegArray_Push(thr, regs, &operand);
        TJSValue_Release(&operand);
        if (!pushed)
            return -1;
        TJSThread_SetFrameUserData(thr, kState, 2);
        regs->fConversion = 0;  // a new value in the register starts its conversion afresh
        return 0;
    }
    default: return -1;
    }
}

int32_t ArrayJoin(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    return JoinWith(thr, self, regs, true);
}

int32_t ArrayToString(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    return JoinWith(thr, self, regs, false);
}

// sort keeps i and j in words 0 and 1 and its state in word 2 (0 first
// entry, 1 without and 2 with a comparator, plus 4 while a comparison's
// answer is awaited, and above those bits the tick of its beginning or last
// resumption); the comparator is register 0, the length it began with
// register 1, the work object register 2, a call's callee and result
// register 3, the operands registers 4 and 5 (3 and 4 for texts).
// The start tick above the four state bits.
uintptr_t WithStarted(uint32_t started) { return uintptr_t(started & kStartedMask) << 4; }
uint32_t StartedOf(uintptr_t state) { return uint32_t(state >> 4) & kStartedMask; }

int32_t ArraySort(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TJSObject obj;
    if (!ThisObject(thr, self, &obj))
        return -1;
    if (!TJSRegArray_SetLength(thr, regs, TJSRegArray_Length(regs) < 1 ? 1 : TJSRegArray_Length(regs)))
        return -1;
    TJSValue comparator;
    TJSRegArray_Get(regs, 0, &comparator);
    TJSArraySort sort;
    uintptr_t state = TJSThread_FrameUserData(thr, kSortState);
    if (state == 0) {
        TJSValue work;
        const bool begun = TJSRegArray_SetLength(thr, regs, 1) && JSArray_SortBegin(thr, obj, &comparator, &sort);
        TJSValue_SetObject(&work, thr->fClass, sort.fWork);
        const bool kept = begun && PushLength(thr, regs, sort.fLength) && TJSRegArray_Push(thr, regs, &work);
        // The register holds the work object from here on, through every entry.
        JSArray_SortEnd(&sort);
        if (!kept)
            return -1;
        state = sort.fComparator ? 2 : 1;
    } else {
        sort = TJSArraySort{};
        sort.fI = uint32_t(TJSThread_FrameUserData(thr, kProgress));
        sort.fJ = uint32_t(TJSThread_FrameUserData(thr, kState));
        sort.fLength = KeptLength(thr, regs, kSortLengthRegister);
        TJSValue work;
        TJSRegArray_Get(regs, kSortWorkRegister, &work);
        sort.fWork = TJSObject(work.fWord1);
        sort.fComparator = (state & 3) == 2;
        sort.fWaiting = (state & 4) != 0;
        // Entered again after giving the slice back: the time starts afresh.
        sort.fStarted = (state & 8) ? TJSCore_Ticks() : StartedOf(state);
    }
    TJSValue answer[2];
    const TJSValue* given = nullptr;
    if (sort.fWaiting) {
        // The comparator's answer as a number, the two objects' as texts: an
        // object's conversion is a call, after which this is entered again.
        TJSValue number;
        if (sort.fComparator ? !TJSRegArray_NumberAt(thr, regs, kSortCallRegister, &number)
                             : !TJSRegArray_GetResolved(thr, regs, kSortCallRegister) ||
                                   !TJSRegArray_GetResolved(thr, regs, kSortCallRegister + 1))
            return TJSBuiltin_Pending(thr);
        TJSRegArray_Get(regs, kSortCallRegister, &answer[0]);
        TJSRegArray_Get(regs, kSortCallRegister + 1, &answer[1]);
        given = answer;
    }
    const int32_t step = JSArray_SortStep(thr, obj, &sort, given);
    if (given && !TJSRegArray_SetLength(thr, regs, kSortCallRegister)) {
        JSArray_SortEnd(&sort);
        return -1;
    }
    TJSThread_SetFrameUserData(thr, kProgress, sort.fI);
    TJSThread_SetFrameUserData(thr, kState, sort.fJ);
    const uintptr_t kept = (state & 3) | WithStarted(sort.fStarted);
    TJSThread_SetFrameUserData(thr, kSortState, kept);
    if (step == kJSArray_Yield) {
        JSArray_SortEnd(&sort);
        TJSThread_SetFrameUserData(thr, kSortState, kept | 8);
        TJSThread_RequestBreak(thr);
        return 0;
    }
    if (step == kJSArray_Done) {
        TJSValue answer_value = *self;
        return TJSThread_ResultValue(thr, &answer_value) ? 0 : -1;
    }
    if (step != kJSArray_Compare && step != kJSArray_Convert)
        return -1;
    const bool pushed = (step == kJSArray_Convert || TJSRegArray_Push(thr, regs, &comparator)) &&
                        TJSRegArray_Push(thr, regs, &sort.fOperand) && TJSRegArray_Push(thr, regs, &sort.fOther);
    JSArray_SortEnd(&sort);
    if (!pushed)
        return -1;
    TJSThread_SetFrameUserData(thr, kSortState, kept | 4);
    regs->fConversion = 0;  // new values in the registers start their conversions afresh
    if (step == kJSArray_Compare) {
        regs->fArgc = 2;
        regs->fRefSize = 1;
        regs->fRet = kSortCallRegister;
        TJSFunction_Call(thr, TJSContext_GlobalObject(thr->fContext), TJSObject(comparator.fWord1), regs);
        return 0;
    }
    return 0;  // the next entry converts them (an object's conversion is always a call)
}

// pop and shift: the last or the first element goes, the length drops by one.
int32_t RemoveEnd(TJSThread* thr, TJSValue* self, bool first)
{
    TJSObject obj;
    if (!ThisObject(thr, self, &obj))
        return -1;
    const uint32_t length = JSArray_Length(thr, obj);
    if (length == 0)
        return PutLength(thr, obj, 0) ? (TJSThread_ResultUndefined(thr) ? 0 : -1) : TJSBuiltin_Fail(thr);
    TJSValue removed;
    if (!GetIndex(thr, obj, first ? 0 : length - 1, &removed))
        return TJSBuiltin_Fail(thr);
    // shift rotates the first element to the end, where pop finds its element.
    bool ok = !first || Materialize(thr, obj, 0, length);
    {
        AliasesAside aside(thr, obj, 0, first ? length : 0);
        ok = ok && (!first || Rotate(thr, obj, 0, 1, length)) && DeleteIndex(thr, obj, length - 1) &&
             PutLength(thr, obj, length - 1) && aside.Back();
    }
    ok = ok && (!first || Shadow(thr, obj, 0, length - 1));
    if (!ok) {
        TJSValue_Release(&removed);
        return TJSBuiltin_Fail(thr);
    }
    return TJSBuiltin_Answer(thr, &removed);
}

int32_t ArrayPop(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*) { return RemoveEnd(thr, self, false); }

// Stores the arguments from register `first` on at indices from `at` on.
bool PutArgs(TJSThread* thr, TJSObject obj, TJSRegArray* regs, int32_t first, int64_t at)
{
    const int32_t n = TJSThread_ArgCount(thr);
    for (int32_t i = first; i < n; ++i) {
        TJSValue v;
        TJSRegArray_Get(regs, i, &v);
        if (!PutIndex(thr, obj, at + (i - first), &v))
            return false;
    }
    return true;
}

int32_t ArrayPush(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TJSObject obj;
    if (!ThisObject(thr, self, &obj))
        return -1;
    const uint32_t length = JSArray_Length(thr, obj);
    Place grown;
    if (!GrownPlace(thr, self, length, uint32_t(TJSThread_ArgCount(thr)), &grown))
        return -1;
    return PutArgs(thr, obj, regs, 0, length) ? AnswerLength(thr, obj, grown) : TJSBuiltin_Fail(thr);
}

int32_t ArrayReverse(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    TJSObject obj;
    if (!ThisObject(thr, self, &obj))
        return -1;
    const uint32_t length = JSArray_Length(thr, obj);
    if (!Materialize(thr, obj, 0, length))
        return TJSBuiltin_Fail(thr);
    AliasesAside aside(thr, obj, 0, length);
    if (!(Reverse(thr, obj, 0, length) && aside.Back()) || !Shadow(thr, obj, 0, length))
        return TJSBuiltin_Fail(thr);
    TJSValue answer = *self;
    return TJSBuiltin_Answer(thr, &answer);
}

int32_t ArrayShift(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*) { return RemoveEnd(thr, self, true); }

int32_t ArrayUnshift(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TJSObject obj;
    if (!ThisObject(thr, self, &obj))
        return -1;
    const uint32_t length = JSArray_Length(thr, obj);
    Place grown;
    if (!GrownPlace(thr, self, length, uint32_t(TJSThread_ArgCount(thr)), &grown))
        return -1;
    bool ok = Materialize(thr, obj, 0, length);
    {
        AliasesAside aside(thr, obj, 0, length);
        ok = ok && Rotate(thr, obj, 0, length, grown) && PutArgs(thr, obj, regs, 0, 0) && aside.Back();
    }
    ok = ok && Shadow(thr, obj, 0, grown);
    return ok ? AnswerLength(thr, obj, grown) : TJSBuiltin_Fail(thr);
}

// Argument i as an integer (NaN 0, the infinities infinite); false while its
// conversion runs or failed.
bool IntegerArgument(TJSThread* thr, TJSRegArray* regs, int32_t i, double* out)
{
    TJSValue number, integer;
    if (!TJSRegArray_NumberAt(thr, regs, i, &number))
        return false;
    TJSValue_ToInteger(&number, thr->fContext, &integer);
    *out = integer.fKind == JS_PRM_PINF   ? INFINITY
           : integer.fKind == JS_PRM_NINF ? -INFINITY
           : integer.fKind == JS_PRM_NAN  ? 0
                                          : TJSValue_Double(&integer);
    return true;
}

// A start or end argument relative to the length, clamped to 0..length.
bool RelativeArg(TJSThread* thr, TJSRegArray* regs, int32_t i, uint32_t length, uint32_t* out)
{
    double d;
    if (!IntegerArgument(thr, regs, i, &d))
        return false;
    if (d < 0)
        d += double(length);
    *out = d < 0 ? 0 : d > double(length) ? length : uint32_t(d);
    return true;
}

// A count argument clamped to 0..most.
bool CountArg(TJSThread* thr, TJSRegArray* regs, int32_t i, uint32_t most, uint32_t* out)
{
    double d;
    if (!IntegerArgument(thr, regs, i, &d))
        return false;
    *out = d < 0 ? 0 : d > double(most) ? most : uint32_t(d);
    return true;
}

// Copies the own elements of src in [lo, hi) to dst from index `at` on (holes stay holes).
bool CopyElements(TJSThread* thr, TJSObject src, uint32_t lo, uint32_t hi, TJSObject dst, uint32_t at)
{
    if (RecordsItsElements(thr, src))
        return EachIndex(thr, src, lo, hi,
                         [&](Place k, TJSBlock p) { return CopyElement(thr, src, k, p, dst, at + (k - lo)); });
    // Each index is asked; past the loop guard's count that is an internal
    // limit, as a script's loop over them would be (the length of a host
    // object that stores one as a plain property may be any).
    if (hi - lo > uint32_t(kTJSThread_MaxBackJumps))
        return Fail(thr);
    for (uint32_t k = lo; k < hi; ++k) {
        bool own = false;
        if (!WithIndex(thr, k, [&](TJSFixed n) {
                own = TJSObject_HasOwnProperty(thr, src, n);
                return !TJSThread_HasError(thr);
            }) ||
            (own && !CopyElement(thr, src, k, 0, dst, at + (k - lo))))
            return false;
    }
    return true;
}

int32_t ArraySlice(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TJSObject obj;
    if (!ThisObject(thr, self, &obj))
        return -1;
    const uint32_t length = JSArray_Length(thr, obj);
    uint32_t start = 0, end = length;
    if (!RelativeArg(thr, regs, 0, length, &start) ||
        (!TJSRegArray_IsLeftOut(regs, 1) && !RelativeArg(thr, regs, 1, length, &end)))
        return TJSBuiltin_Pending(thr);
    const TJSObject result = JSArray_New(thr);
    if (!result)
        return -1;
    const uint32_t count = end > start ? end - start : 0;
    if (!CopyElements(thr, obj, start, start + count, result, 0) || !PutLength(thr, result, count)) {
        TJSObject_AddGCLock(thr->fClass, result, -1);
        return TJSBuiltin_Fail(thr);
    }
    return TJSBuiltin_AnswerObject(thr, result);
}

int32_t ArraySplice(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TJSObject obj;
    if (!ThisObject(thr, self, &obj))
        return -1;
    const int32_t argc = TJSThread_ArgCount(thr);
    if (argc == 0)
        return (TJSThread_ResultUndefined(thr) ? 0 : -1);
    const uint32_t length = JSArray_Length(thr, obj);
    uint32_t start = 0;
    if (!RelativeArg(thr, regs, 0, length, &start))
        return TJSBuiltin_Pending(thr);
    // The count is clamped to what follows start, which may pass what 32
    // signed bits hold; without one it is 2147483647.
    uint32_t count = length - start < 2147483647u ? length - start : 2147483647u;
    if (argc > 1 && !CountArg(thr, regs, 1, length - start, &count))
        return TJSBuiltin_Pending(thr);
    const uint32_t items = argc > 2 ? uint32_t(argc - 2) : 0;
    Place new_length;
    if (!GrownPlace(thr, self, length - count, items, &new_length))
        return -1;
    const TJSObject removed = JSArray_New(thr);
    if (!removed)
        return -1;
    bool ok = Materialize(thr, obj, start, length) && CopyElements(thr, obj, start, start + count, removed, 0) &&
              PutLength(thr, removed, count);
    {
        AliasesAside aside(thr, obj, start, length);
        ok = ok && DeleteIndices(thr, obj, start, start + count);
        // The tail moves from start + count to start + items.
        if (ok && items < count)
            ok = Rotate(thr, obj, start + items, start + count, length);
        else if (ok && items > count)
            ok = Rotate(thr, obj, start + count, length, Place(length) + items - count);
        ok = ok && PutArgs(thr, obj, regs, 2, start);
        ok = ok && PutLength(thr, obj, new_length) && aside.Back();
    }
    ok = ok && Shadow(thr, obj, start, new_length);
    if (!ok) {
        TJSObject_AddGCLock(thr->fClass, removed, -1);
        return TJSBuiltin_Fail(thr);
    }
    return TJSBuiltin_AnswerObject(thr, removed);
}

int32_t ArrayConcat(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    const TJSObject result = JSArray_New(thr);
    if (!result)
        return -1;
    uint32_t at = 0;
    bool ok = true;
    const int32_t argc = TJSThread_ArgCount(thr);
    for (int32_t i = -1; ok && i < argc; ++i) {
        TJSValue part;
        if (i < 0)
            part = *self;
        else
            TJSRegArray_Get(regs, i, &part);
        const bool spread = IsArray(thr, &part);
        const TJSObject src = spread ? TJSObject(part.fWord1) : 0;
        const uint32_t length = spread ? JSArray_Length(thr, src) : 1;
        uint32_t end = at;
        ok = GrownLength(thr, at, length, &end) &&
             (spread ? CopyElements(thr, src, 0, length, result, at) : PutIndex(thr, result, at, &part));
        at = end;
    }
    if (!ok || !PutLength(thr, result, at)) {
        TJSObject_AddGCLock(thr->fClass, result, -1);
        return TJSBuiltin_Fail(thr);
    }
    return TJSBuiltin_AnswerObject(thr, result);
}

// Array(...) and new Array(...): one number is the length, else the elements.
int32_t ArrayConstruct(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    const TJSObject obj = JSArray_New(thr);
    if (!obj)
        return -1;
    const int32_t argc = TJSThread_ArgCount(thr);
    TJSValue first;
    TJSRegArray_Get(regs, 0, &first);
    bool ok = true;
    if (argc == 1 && TJSValue_IsNumber(&first)) {
        ok = TJSObject_SetPropertyCS(thr, obj, "length", &first) && !TJSThread_HasError(thr);
    } else {
        ok = PutArgs(thr, obj, regs, 0, 0);
    }
    if (!ok) {
        TJSObject_AddGCLock(thr->fClass, obj, -1);
        return TJSBuiltin_Fail(thr);
    }
    return TJSBuiltin_AnswerObject(thr, obj);
}

#define TJS_METHOD(name, routine, args) TJS_BUILTIN_MEMBER(name, routine, args, 0)
const TJSMemberEntry kArrayMethods[] = {
    TJS_METHOD("toString", ArrayToString, 0), TJS_METHOD("toLocaleString", ArrayToString, 0),
    TJS_METHOD("concat", ArrayConcat, 1),     TJS_METHOD("join", ArrayJoin, 1),
    TJS_METHOD("pop", ArrayPop, 0),           TJS_METHOD("push", ArrayPush, 1),
    TJS_METHOD("reverse", ArrayReverse, 0),   TJS_METHOD("shift", ArrayShift, 0),
    TJS_METHOD("slice", ArraySlice, 2),       TJS_METHOD("sort", ArraySort, 1),
    TJS_METHOD("splice", ArraySplice, 2),     TJS_METHOD("unshift", ArrayUnshift, 1),
};
#undef TJS_METHOD

// Array.prototype: an empty array of Object.prototype with the methods, kept in slot 2.
TJSObject MakeArrayPrototype(TJSThread* thr, TJSObject)
{
    const TJSObject proto = TJSBuiltin_NewPrototype(thr, &kTJSArrayClass);
    if (!proto)
        return 0;
    TJSValue zero;
    TJSValue_SetInt(&zero, 0);
    if (!TJSBuiltin_PutMember(thr, proto, "length", &zero, kLengthAttrs) ||
        !TJSObject_DefineMethods(thr, proto, kArrayMethods, int32_t(sizeof kArrayMethods / sizeof kArrayMethods[0])))
        return TJSBuiltin_Discard(thr, proto);
    if (thr->fContext)
        TJSContext_SetPrototype(thr->fContext, JS_CONTEXT_ARRAY_PROTOTYPE, proto);
    return proto;
}

}  // namespace

const TJSMemberEntry kJSArrayConstructor = {TJSGlobal_CreateConstructor, "Array", 5, ArrayConstruct,
                                            JS_ATTR_DONTENUM, 1, MakeArrayPrototype};
