// The script engine's only view of the kernel core: relocatable memory, interned
// names, character sets. Every engine file includes this and nothing of the core,
// so the engine links into any kernel line that provides these routines
// (tjs_core_first.cpp does for the first line).
//
// Pointer width: the core's ids are 32-bit, but the engine also keeps host
// pointers (engine instance, class tables, descriptors) inside values and
// records; those fields are pointer-sized in the engine's own records rather
// than squeezed into 32-bit words.
#pragma once

#include <cstdint>

// On a global that only the engine's own files (and its tests) read: the
// library is built position-independent, and without this every read of it
// first loads its address from the table of addresses.
#define TJS_ENGINE_OWN __attribute__((visibility("hidden")))

// A fixed (unresizable) relocatable block, a resizable one, an interned name.
// 0 is nil for each. Located addresses stay valid only until the next allocating
// call unless the block is locked, so the engine locks around each access.
using TJSBlock = uint32_t;
using TJSVBlock = uint32_t;
using TJSFixed = uint32_t;

// Allocation categories of the engine; the binding maps them to the core's ids.
enum TJSCategory : int32_t {
    kTJSCategory_JS = 0,             // "[JS]": objects, properties, scope cells, names
    kTJSCategory_String = 1,         // "[TJSString]"
    kTJSCategory_ListContainer = 2,  // "[TJSListContainer]"
};

// Fixed blocks (zero-filled).
TJSBlock TJSCore_BlockNew(int32_t size, TJSCategory category);
void TJSCore_BlockFree(TJSBlock block);
void* TJSCore_BlockLock(TJSBlock block);
void TJSCore_BlockUnlock(TJSBlock block);
// A block locked in place while the guard lives, read as a `Record`.
template <typename Record>
struct TJSLockedBlock {
    explicit TJSLockedBlock(TJSBlock block) : fId(block), fP(static_cast<Record*>(TJSCore_BlockLock(block))) {}
    ~TJSLockedBlock() { TJSCore_BlockUnlock(fId); }
    TJSLockedBlock(const TJSLockedBlock&) = delete;
    TJSLockedBlock& operator=(const TJSLockedBlock&) = delete;
    Record* operator->() const { return fP; }
    TJSBlock fId;
    Record* fP;
};

// A run of block and resizable-block locks under one entry of the memory
// mutex: while this thread holds it, the locks above skip the mutex. Only
// for stretches that stay inside the engine and the core library (no host
// or binding code runs in them), since every other thread's core call waits
// for the hold to end. Holds nest.
void TJSCore_Hold();
void TJSCore_Unhold();
class TJSCoreHeld {
public:
    TJSCoreHeld() { TJSCore_Hold(); }
    ~TJSCoreHeld() { TJSCore_Unhold(); }
    TJSCoreHeld(const TJSCoreHeld&) = delete;
    TJSCoreHeld& operator=(const TJSCoreHeld&) = delete;
};
// Gives up this thread's holds for a stretch that may run host or binding
// code (a collection's finalisers) and takes them again after it. Locked
// blocks stay where they are without the mutex, so what the holder had
// locked stays valid.
int32_t TJSCore_SuspendHolds();
void TJSCore_ResumeHolds(int32_t holds);
class TJSCoreUnheld {
public:
    TJSCoreUnheld() : fHolds(TJSCore_SuspendHolds()) {}
    ~TJSCoreUnheld() { TJSCore_ResumeHolds(fHolds); }
    TJSCoreUnheld(const TJSCoreUnheld&) = delete;
    TJSCoreUnheld& operator=(const TJSCoreUnheld&) = delete;

private:
    int32_t fHolds;
};

// Resizable blocks (contents not cleared).
TJSVBlock TJSCore_VBlockNew(int32_t size, TJSCategory category);
void TJSCore_VBlockFree(TJSVBlock block);
bool TJSCore_VBlockResize(TJSVBlock block, int32_t size);  // false: unchanged
int32_t TJSCore_VBlockSize(TJSVBlock block);
void* TJSCore_VBlockLock(TJSVBlock block);
void TJSCore_VBlockUnlock(TJSVBlock block);

// Host-memory records of the engine (engine instance): fixed tank memory.
void* TJSCore_MemoryNew(int32_t size, TJSCategory category);  // zero-filled, nullptr when short
void TJSCore_MemoryFree(void* address);

// Paged arrays of fixed-size items: items sit in pages of the tank, so the
// array grows at its end without moving what it holds.
struct TJSCoreArray;
TJSCoreArray* TJSCore_ArrayNew(int32_t item_size, TJSCategory category);  // nullptr when short
void TJSCore_ArrayDelete(TJSCoreArray* array);
int32_t TJSCore_ArrayLength(const TJSCoreArray* array);
int32_t TJSCore_ArrayAppend(TJSCoreArray* array, const void* item);  // the index, negative when short
void TJSCore_ArrayRemoveLast(TJSCoreArray* array);
void TJSCore_ArrayGet(TJSCoreArray* array, int32_t index, void* out_item);
void TJSCore_ArraySet(TJSCoreArray* array, int32_t index, const void* item);
// A visit holds at most one page located; its items stay put until the visit
// moves to another page or ends.
struct TJSCoreVisit {
    uint64_t fStorage[3];
};
int32_t TJSCore_ArrayBeginVisit(TJSCoreArray* array, int32_t index, TJSCoreVisit* visit);  // the length
void* TJSCore_ArrayVisitAt(TJSCoreArray* array, int32_t index, TJSCoreVisit* visit);       // nil outside
void TJSCore_ArrayEndVisit(TJSCoreArray* array, TJSCoreVisit* visit);

// Interned names: equal texts share one id, so names compare by id.
TJSFixed TJSCore_FixedNew(const char* text, int32_t length, TJSCategory category);  // 0 when short
TJSFixed TJSCore_FixedRetain(TJSFixed name);                                          // never fails
void TJSCore_FixedRelease(TJSFixed name);
int32_t TJSCore_FixedLength(TJSFixed name);
int32_t TJSCore_FixedRefCount(TJSFixed name);
uint32_t TJSCore_FixedHash(TJSFixed name);
// Copies at most `capacity` bytes of the text into `buffer`; returns the full length.
int32_t TJSCore_FixedCopy(TJSFixed name, char* buffer, int32_t capacity);

// Character sets (the core's ids). Collating difference of two texts, comparing
// multi-byte characters as characters: negative, 0 or positive.
int32_t TJSCore_Collate(const char* a, int32_t a_length, const char* b, int32_t b_length, int32_t charset);

// The core's ids of the sets whose full-width spaces the lexer knows.
extern const int32_t kTJSCharSet_ShiftJIS;
extern const int32_t kTJSCharSet_EUCJP;
extern const int32_t kTJSCharSet_UTF8;
// Bytes of the character at the start of text: its length, 1 for a malformed or
// cut-off sequence, 0 only for an empty text.
int32_t TJSCore_CharStep(const char* text, int32_t length, int32_t charset);
// A UCS-2 code unit in a character set: its bytes into out (room for 4) and
// their count, 0 when the set has no such character.
int32_t TJSCore_FromUCS2(uint32_t code, int32_t charset, char* out);
// The UCS-2 code unit of the character in the n bytes at text, -1 when it has none.
int32_t TJSCore_ToUCS2(const char* text, int32_t n, int32_t charset);

// Regular expressions, compiled by the core into a store of one engine instance.
struct TJSCoreRegExpStore;
struct TJSCoreRegExp;
TJSCoreRegExpStore* TJSCore_RegExpStoreNew();  // nullptr when short
void TJSCore_RegExpStoreDelete(TJSCoreRegExpStore* store);
enum : int32_t { kTJSRegExp_Ok = 0, kTJSRegExp_Syntax = 1, kTJSRegExp_Memory = 2 };
// Compiles from text up to an unescaped `last_char` outside a class (-1: to
// the end); rest is what follows that character. nullptr with the status on failure.
TJSCoreRegExp* TJSCore_RegExpCompile(TJSCoreRegExpStore* store, const char* text, int32_t length, int32_t charset,
                                     int32_t last_char, const char** rest, int32_t* rest_length, int32_t* status);
// The flags letters (g, i, m) at text; rest is what follows them.
int32_t TJSCore_RegExpParseFlags(const char* text, int32_t length, const char** rest, int32_t* rest_length);
void TJSCore_RegExpSetFlags(TJSCoreRegExpStore* store, TJSCoreRegExp* re, int32_t flags);
void TJSCore_RegExpRelease(TJSCoreRegExpStore* store, TJSCoreRegExp* re);
void TJSCore_RegExpRetain(TJSCoreRegExpStore* store, TJSCoreRegExp* re);
int32_t TJSCore_RegExpFlags(TJSCoreRegExpStore* store, TJSCoreRegExp* re);
// Capturing groups of the expression (the whole match not counted).
int32_t TJSCore_RegExpGroupCount(TJSCoreRegExpStore* store, TJSCoreRegExp* re);
// A byte span of a match: offset into the text, -1 for a group that did not take part.
struct TJSCoreSpan {
    int32_t fOffset;
    int32_t fLength;
};
// A match attempt exactly at byte `start`: spans[0] the whole match, then the
// groups (span_count entries at most); the end offset, or negative for no
// match (kTJSRegExp_NoMatch), exhausted memory (kTJSRegExp_NoMemory) or time.
enum : int32_t { kTJSRegExp_NoMatch = -5, kTJSRegExp_NoMemory = -6 };
int32_t TJSCore_RegExpMatchAt(TJSCoreRegExpStore* store, TJSCoreRegExp* re, const char* text, int32_t length,
                              int32_t start, int32_t charset, TJSCoreSpan* spans, int32_t span_count);
// The same attempt with a matching state that the attempts of one search
// share (set up at the first, zero-initialised before it); End frees it.
struct TJSCoreMatcher {
    void* fState;
};
int32_t TJSCore_RegExpAttempt(TJSCoreRegExpStore* store, TJSCoreRegExp* re, TJSCoreMatcher* matcher,
                              const char* text, int32_t length, int32_t start, int32_t charset, TJSCoreSpan* spans,
                              int32_t span_count);
// Attempts at start and at each character position after it up to byte `last` until one
// matches: its end, with its start in *out_start, or kTJSRegExp_NoMatch / kTJSRegExp_NoMemory.
int32_t TJSCore_RegExpSearch(TJSCoreRegExpStore* store, TJSCoreRegExp* re, TJSCoreMatcher* matcher,
                             const char* text, int32_t length, int32_t start, int32_t last, int32_t charset,
                             TJSCoreSpan* spans, int32_t span_count, int32_t* out_start);
void TJSCore_RegExpMatcherEnd(TJSCoreMatcher* matcher);

// Case conversion of a text in its character set into buffer (nil: only the
// length); the length of the converted text.
int32_t TJSCore_ChangeCase(const char* text, int32_t length, char* buffer, int32_t charset, bool upper);

// Time: the local date as (days since 1970, milliseconds of the day), false
// when the host has none; the host's millisecond tick.
bool TJSCore_Now(int32_t* day, int32_t* msec);
// Calendar fields of a time (month 0-11, weekday 0 Sunday), in UTC or local time.
struct TJSCoreDate {
    int32_t fYear, fMonth, fDay, fWeekday, fHour, fMinute, fSecond, fMsec;
};
void TJSCore_DateOf(int32_t day, int32_t msec, bool utc, TJSCoreDate* out);
// The time of fields (out of range fields carry into the larger units).
void TJSCore_TimeOf(const TJSCoreDate* date, bool utc, int32_t* day, int32_t* msec);
// The core's date parser (two-digit years are 19yy); false when the text is no date.
bool TJSCore_ParseTime(const char* text, int32_t length, int32_t* day, int32_t* msec);
// strftime-like with the core's English names; the length, 0 when it does not fit.
int32_t TJSCore_FormatTime(char* buffer, int32_t size, const char* format, const TJSCoreDate* date);
// The host's time-zone offset in minutes (UTC minus local).
int32_t TJSCore_TimeZoneOffset();
uint32_t TJSCore_Ticks();

// What else differs between the kernel lines' engines:
// - the loop guard also counts a jump to the position it leaves (first line);
extern const bool kTJSCore_LoopGuardCountsSameJump TJS_ENGINE_OWN;
// - Array sort gives the slice back once this many ms have passed since it
//   began or was last resumed (0: it never does);
extern const int32_t kTJSCore_SortSliceMs TJS_ENGINE_OWN;
// - Number's toLocaleString in extended mode is toFixed(2) (else toString).
extern const bool kTJSCore_LocaleNumberFixed TJS_ENGINE_OWN;

// The texts of the engine's messages, which differ between the kernel lines:
// formats for JSUtil_FormatMessage ("%F" a name, "%s" a text, "%d" a number).
enum TJSMessage : int32_t {
    kTJSMessage_NotFunctionName,        // TypeError
    kTJSMessage_NotFunction,            // TypeError
    kTJSMessage_NotConstructorName,     // TypeError
    kTJSMessage_NotConstructor,         // TypeError
    kTJSMessage_NoObject,               // TypeError: a value that converts to no object
    kTJSMessage_NoProperties,           // TypeError
    kTJSMessage_InNotObject,            // TypeError: right operand of "in"
    kTJSMessage_InstanceofNotFunction,  // TypeError
    kTJSMessage_InstanceofNotObject,    // TypeError
    kTJSMessage_NotGeneric,             // TypeError: a member used on an object it does not serve
    kTJSMessage_ApplyNotArray,          // TypeError
    kTJSMessage_BadArrayLength,         // RangeError
    kTJSMessage_ArgumentRange,          // RangeError
    kTJSMessage_RadixRange,             // RangeError
    kTJSMessage_NotDefined,             // ReferenceError
    kTJSMessage_BadURI,                 // URIError
    // SyntaxError
    kTJSMessage_InvalidAssignment,
    kTJSMessage_InvalidReturn,
    kTJSMessage_DuplicateLabel,
    kTJSMessage_UndefinedLabel,
    kTJSMessage_InvalidBreak,
    kTJSMessage_InvalidContinue,
    kTJSMessage_MissingColon,
    kTJSMessage_ParenNotClosed,
    kTJSMessage_MissingExpression,
    // The pieces of an unexpected token's message: what was expected ("%s"
    // a token's text, or an identifier), then what came instead ("%s" its text).
    kTJSMessage_MissingToken,
    kTJSMessage_MissingIdentifier,
    kTJSMessage_UnexpectedIdentifier,
    kTJSMessage_UnexpectedSymbol,
    kTJSMessage_UnexpectedEnd,
    kTJSMessage_Count,
};
const char* TJSCore_Message(int32_t id);
// The same messages as the BREK08-2nd handsets word them (no full stops,
// "unexpected source end"); an engine takes them with kTJSClass_OlderTexts.
const char* TJSCore_OlderMessage(int32_t id);

// A broken invariant: reported through the kernel's assertion report; execution goes on.
void TJSCore_AssertFailed(const char* expression, const char* file, int line);
#define TJS_ASSERT(expr)                                        \
    do {                                                        \
        if (!(expr))                                            \
            TJSCore_AssertFailed(#expr, __FILE__, __LINE__);    \
    } while (0)
