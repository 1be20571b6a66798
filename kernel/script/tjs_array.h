// The Array built-in: the Array class (length follows the indices), its
// constructor and prototype methods, and the resumable steps of join and sort,
// which hand object conversions and comparator calls to the interpreter.
#pragma once

#include <cstdint>

#include "script/tjs_object.h"

extern const TJSClassOps kTJSArrayClass;
// The global's delayed constructor.
extern const TJSMemberEntry kJSArrayConstructor;

// A new empty array (temporary generation, one lock); nil with the memory error.
TJSObject JSArray_New(TJSThread* thr);
// The index of an array index name (canonical decimal up to 4294967294, or
// 2147483646 in integer mode); false for any other name.
bool JSArray_IndexOfName(const TJSContext* ctx, TJSFixed name, uint32_t* index);
// The object's "length" as an unsigned integer.
uint32_t JSArray_Length(TJSThread* thr, TJSObject obj);

// What a step asks of its caller.
enum TJSArrayStep : int32_t {
    kJSArray_Done = 0,     // the answer is ready
    kJSArray_Failed = -1,  // an error is pending
    kJSArray_Convert = 1,  // convert fOperand (an object) to a string; enter again with the text
    kJSArray_Compare = 2,  // call the comparator with fOperand and fOther; enter again with its result
    kJSArray_Yield = 3,    // the slice is used up; enter again later
};

// join's progress: its position, and the separator and the text so far,
// which its caller keeps (the text grows in place).
struct TJSArrayJoin {
    uint32_t fNext;  // the next element
    uint32_t fLength;
    uint32_t fStarted;  // tick count at the start of this entry
    TJSString fSeparator;
    TJSString fText;
    // The texts' own lengths: a block is measured up to its first NUL, and
    // an element or separator may hold NUL bytes.
    int32_t fSeparatorLength;
    int32_t fTextLength;
    bool fWaiting;  // the element at fNext waits for its text
    // How many holes in a row are asked one by one before the records are
    // walked for the next element (0: none are passed at once).
    uint32_t fBudget;
};
// Goes on from fNext; `answer` is the text of the element asked for (nil
// otherwise). kJSArray_Convert puts the element object into *operand (a
// plain copy); kJSArray_Done leaves the whole text in fText.
int32_t JSArray_JoinStep(TJSThread* thr, TJSObject obj, TJSArrayJoin* join, const TJSValue* answer,
                         TJSValue* operand);

// sort's progress: a merge of two runs of the values copied into the work
// object, fI the left run's next place and fJ the next place written.
struct TJSArraySort {
    uint32_t fI;
    uint32_t fJ;
    uint32_t fLength;
    bool fComparator;  // a comparison function is called for every comparison
    bool fWaiting;     // entered again with the comparison's answer
    uint32_t fStarted;  // tick at which the sort began or was last resumed
    TJSValue fOperand;  // the comparison's two values (plain copies)
    TJSValue fOther;
    TJSObject fWork;    // the values and the merge's counts
    bool fWorkLocked;   // fWork holds the lock it was made with (SortEnd drops it)
    TJSClass* fClass;   // fWork's
};
// Starts a sort; `comparator` is undefined or a function (else TypeError).
bool JSArray_SortBegin(TJSThread* thr, TJSObject obj, const TJSValue* comparator, TJSArraySort* sort);
// Goes on; `answer` is what the last step asked for: the comparator's result
// (kJSArray_Compare) or the two operands' texts (kJSArray_Convert, two values);
// nil on the first entry. kJSArray_Done: the array is sorted; kJSArray_Yield:
// the line's sort slice has passed since fStarted (between comparisons).
int32_t JSArray_SortStep(TJSThread* thr, TJSObject obj, TJSArraySort* sort, const TJSValue* answer);
void JSArray_SortEnd(TJSArraySort* sort);
