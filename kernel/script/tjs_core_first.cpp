// The engine's core interface over the first-line core library.
#include "script/tjs_core.h"

#include <cstring>

#include "tova/libtova/coll/tova_coll_array.h"
#include "tova/libtova/i18n/tova_charset_decode.h"
#include "tova/libtova/i18n/tova_i18n_mbtext.h"
#include "tova/libtova/regexp/tova_regexp.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

// A value outside the three categories falls through to the JS id, so the result is always a valid
// id of the core.
uint32_t CoreCategory(TJSCategory category)
{
    switch (category) {
    case kTJSCategory_String: return TOVA_MEMFROM_TJSSTRING;
    case kTJSCategory_ListContainer: return TOVA_MEMFROM_TJSLISTCONTAINER;
    case kTJSCategory_JS: break;
    }
    return TOVA_MEMFROM_JS;
}

// The engine's ids are the core's handle ids themselves; these two only wrap them in the core's
// handle types, so no table has to be kept in step.
tova_handle H(TJSBlock b) { return tova_handle{b}; }
tova_vhandle V(TJSVBlock b) { return tova_vhandle{b}; }

}  // namespace

TJSBlock TJSCore_BlockNew(int32_t size, TJSCategory category)
{
    // The scope object must live across the allocation, since it is what carries the category to
    // the core; the allocating call has no parameter for it.
    TovaMemoryFromScope from(CoreCategory(category));
    return tova_std_handle_zeroalloc(size).fId;
}
void TJSCore_BlockFree(TJSBlock block) { if (block) tova_std_handle_free(H(block)); }

// This thread's holds of the memory mutex (each thread runs its own engines).
[[gnu::tls_model("initial-exec")]] thread_local int32_t tHolds = 0;

// Only the outermost hold takes the mutex. Two nested holds move the count 0, 1, 2 and back 1, 0:
// the mutex is taken at the first step and given up at the last. Each hold needs exactly one
// TJSCore_Unhold on the same thread, as the count belongs to the thread.
void TJSCore_Hold()
{
    if (tHolds++ == 0)
        tova_std_memory_hold();
}
void TJSCore_Unhold()
{
    if (--tHolds == 0)
        tova_std_memory_unhold();
}

// Gives up the mutex whatever the nesting depth and returns that depth for TJSCore_ResumeHolds. At
// depth 3 it unholds once and returns 3; with no hold it returns 0 and the resume then does
// nothing.
int32_t TJSCore_SuspendHolds()
{
    const int32_t holds = tHolds;
    if (holds) {
        // With the count at 0, block locks made during the stretch go through the mutex again, and
        // a hold begun in it takes the mutex anew.
        tHolds = 0;
        tova_std_memory_unhold();
    }
    return holds;
}
void TJSCore_ResumeHolds(int32_t holds)
{
    if (!holds)
        return;
    // The mutex is taken once and the old depth is written over the count, not added to it, so
    // holds begun during the stretch must have ended by now.
    tova_std_memory_hold();
    tHolds = holds;
}

void* TJSCore_BlockLock(TJSBlock block)
{
    // The held variant skips the mutex, which is right only while this thread has it; tHolds tells
    // exactly that.
    return tHolds ? tova_std_handle_lock_held(H(block)) : tova_std_handle_lock(H(block));
}
void TJSCore_BlockUnlock(TJSBlock block)
{
    // The choice goes by whether a hold is in force now, not by whether one was when the block was
    // locked.
    if (tHolds)
        tova_std_handle_unlock_held(H(block));
    else
        tova_std_handle_unlock(H(block));
}

TJSVBlock TJSCore_VBlockNew(int32_t size, TJSCategory category)
{
    TovaMemoryFromScope from(CoreCategory(category));
    return tova_std_vhandle_alloc(size).fId;
}
void TJSCore_VBlockFree(TJSVBlock block) { if (block) tova_std_vhandle_free(V(block)); }
// The core's status becomes a plain yes or no; on false the block keeps its old size, and the
// caller must go on with that.
bool TJSCore_VBlockResize(TJSVBlock block, int32_t size) { return tova_std_vhandle_realloc(V(block), size) != 0; }
int32_t TJSCore_VBlockSize(TJSVBlock block) { return tova_std_vhandle_size(V(block)); }
void* TJSCore_VBlockLock(TJSVBlock block)
{
    return tHolds ? tova_std_vhandle_lock_held(V(block)) : tova_std_vhandle_lock(V(block));
}
void TJSCore_VBlockUnlock(TJSVBlock block)
{
    if (tHolds)
        tova_std_vhandle_unlock_held(V(block));
    else
        tova_std_vhandle_unlock(V(block));
}

void* TJSCore_MemoryNew(int32_t size, TJSCategory category)
{
    TovaMemoryFromScope from(CoreCategory(category));
    return tova_std_memory_zeroalloc(size);
}
void TJSCore_MemoryFree(void* address) { if (address) tova_std_memory_free(address); }

// The array record keeps the core's category id next to the core's array, because
// TJSCore_ArrayAppend gets no category from its caller yet may need a new page charged to the same
// one.
struct TJSCoreArray {
    TSpecArray fArray;
    uint32_t fCategory;
};

TJSCoreArray* TJSCore_ArrayNew(int32_t item_size, TJSCategory category)
{
    auto* array = static_cast<TJSCoreArray*>(TJSCore_MemoryNew(int32_t(sizeof(TJSCoreArray)), category));
    if (!array)
        return nullptr;
    array->fCategory = CoreCategory(category);
    // The record itself was already allocated, so it has to be freed when the core cannot set up
    // the array in it; the caller then sees nil alone.
    if (!TSpecArray_Initialize(&array->fArray, item_size)) {
        TJSCore_MemoryFree(array);
        return nullptr;
    }
    return array;
}

void TJSCore_ArrayDelete(TJSCoreArray* array)
{
    if (!array)
        return;
    // The array's own storage goes first: fArray lives inside the record that the next call frees.
    TSpecArray_Finalize(&array->fArray);
    TJSCore_MemoryFree(array);
}

int32_t TJSCore_ArrayLength(const TJSCoreArray* array) { return TSpecArray_Count(&array->fArray); }

int32_t TJSCore_ArrayAppend(TJSCoreArray* array, const void* item)
{
    TovaMemoryFromScope from(array->fCategory);
    return TSpecArray_Append(&array->fArray, item);
}

void TJSCore_ArrayRemoveLast(TJSCoreArray* array) { TSpecArray_RemoveLast(&array->fArray); }

void TJSCore_ArrayGet(TJSCoreArray* array, int32_t index, void* out_item)
{
    TSpecArray_GetItem(&array->fArray, index, out_item);
}

void TJSCore_ArraySet(TJSCoreArray* array, int32_t index, const void* item)
{
    TSpecArray_SetItem(&array->fArray, index, item);
}

// The engine's visit is 24 opaque bytes that the three functions below reinterpret as the core's
// visit; a larger core record would write past the caller's variable.
static_assert(sizeof(TArrayVisit) <= sizeof(TJSCoreVisit), "a core visit fits the engine's record");

int32_t TJSCore_ArrayBeginVisit(TJSCoreArray* array, int32_t index, TJSCoreVisit* visit)
{
    return TSpecArray_BeginVisit(&array->fArray, index, reinterpret_cast<TArrayVisit*>(visit));
}

void* TJSCore_ArrayVisitAt(TJSCoreArray* array, int32_t index, TJSCoreVisit* visit)
{
    return TSpecArray_VisitAt(&array->fArray, index, reinterpret_cast<TArrayVisit*>(visit));
}

void TJSCore_ArrayEndVisit(TJSCoreArray* array, TJSCoreVisit* visit)
{
    TSpecArray_EndVisit(&array->fArray, reinterpret_cast<TArrayVisit*>(visit));
}

TJSFixed TJSCore_FixedNew(const char* text, int32_t length, TJSCategory category)
{
    TovaMemoryFromScope from(CoreCategory(category));
    return FixedString_NewSS(text, length).fId;
}
// Counts the name by asking the core for a string from an existing one. Each retain needs its own
// TJSCore_FixedRelease.
TJSFixed TJSCore_FixedRetain(TJSFixed name) { return FixedString_NewFS(tova_handle{name}).fId; }
void TJSCore_FixedRelease(TJSFixed name) { if (name) TFixedString_Delete(tova_handle{name}); }
int32_t TJSCore_FixedLength(TJSFixed name) { return TFixedString_Length(tova_handle{name}); }
int32_t TJSCore_FixedRefCount(TJSFixed name)
{
    // Reads the one field at its offset in the string's header, without locating the block here.
    // The offset follows the core's header type, so it stays right if the fields move.
    return tova_std_handle_peek_int(tova_handle{name}, int32_t(offsetof(TFixedStringHeader, fRefCount)));
}

uint32_t TJSCore_FixedHash(TJSFixed name)
{
    return uint32_t(tova_std_handle_peek_int(tova_handle{name}, int32_t(offsetof(TFixedStringHeader, fHash))));
}

// Returns the full length even when the copy is cut, and writes no terminator. A 12-byte name with
// capacity 8 puts 8 bytes into the buffer and returns 12, so a result above the capacity tells the
// caller to come back with more room.
int32_t TJSCore_FixedCopy(TJSFixed name, char* buffer, int32_t capacity)
{
    // The length is read under the lock the copy takes: element names are
    // copied on every array store, and a second look at the block cost as much.
    if (!name)
        return 0;
    const auto* block = static_cast<const char*>(TJSCore_BlockLock(name));
    if (!block)
        return 0;
    const int32_t length = reinterpret_cast<const TFixedStringHeader*>(block)->fLength;
    // A capacity of 0 gives n = 0 and leaves the buffer untouched, which makes a call that only
    // asks for the length possible.
    const int32_t n = length < capacity ? length : capacity;
    if (n > 0)
        memcpy(buffer, block + TOVA_FIXEDSTRING_TEXT, size_t(n));
    TJSCore_BlockUnlock(name);
    return length;
}

int32_t TJSCore_Collate(const char* a, int32_t a_length, const char* b, int32_t b_length, int32_t charset)
{
    // Both texts are taken to be in the same set; the engine does not compare across sets.
    return CharSet_CompareSS(a, a_length, charset, b, b_length, charset, nullptr, 0);
}

// A const at namespace scope is private to its file by default; the extern declarations in the
// included header are what make these three visible to the lexer.
const int32_t kTJSCharSet_ShiftJIS = TOVA_CHARSET_SHIFT_JIS;
const int32_t kTJSCharSet_EUCJP = TOVA_CHARSET_EUC_JP;
const int32_t kTJSCharSet_UTF8 = TOVA_CHARSET_UTF_8;

int32_t TJSCore_CharStep(const char* text, int32_t length, int32_t charset)
{
    return CharSet_StepLength(text, length, charset);
}

int32_t TJSCore_FromUCS2(uint32_t code, int32_t charset, char* out)
{
    // Every source set the engine reads keeps ASCII as it is.
    if (code < 0x80) {
        out[0] = char(code);
        return 1;
    }
    // Only the low 16 bits count, as the code is one UCS-2 unit. A negative value means the set
    // lacks the character, and out then stays unwritten.
    const int32_t value = WChar_FromUnicode(int32_t(code & 0xFFFF), charset);
    if (value < 0)
        return 0;
    uint8_t bytes[4];
    // A value below 0x80 is written directly as its single byte; others are split into bytes by
    // the core.
    const int32_t n = value < 0x80 ? (bytes[0] = uint8_t(value), 1) : WChar_ToBytes(value, bytes);
    memcpy(out, bytes, size_t(n));
    return n;
}

int32_t TJSCore_ToUCS2(const char* text, int32_t n, int32_t charset)
{
    if (n == 1 && uint8_t(text[0]) < 0x80)
        return uint8_t(text[0]);
    // Four-byte sequences are turned away here: in UTF-8 they stand for characters above 0xFFFF,
    // which do not fit one unit.
    if (n < 1 || n > 3)
        return -1;
    int32_t value = 0;
    // The bytes are joined with the first one highest: 0x82 0xA0 becomes 0x82A0, the form the
    // core's converter takes. The uint8_t cast keeps a byte above 0x7F from spreading its sign
    // over the value.
    for (int32_t i = 0; i < n; ++i)
        value = value << 8 | uint8_t(text[i]);
    const int32_t code = WChar_ToUnicode(value, charset);
    return code < 0 || code > 0xFFFF ? -1 : code;
}

// Matches of up to this many spans keep their slots on the stack; more take a block.
constexpr int32_t kTJSCoreMatchSlots = 100;

struct TJSCoreRegExpStore {
    TRegExpTree fTree;
};

TJSCoreRegExpStore* TJSCore_RegExpStoreNew()
{
    auto* store = static_cast<TJSCoreRegExpStore*>(TJSCore_MemoryNew(int32_t(sizeof(TJSCoreRegExpStore)), kTJSCategory_JS));
    if (store && !TRegExp_InitializeTree(&store->fTree)) {
        TJSCore_MemoryFree(store);
        return nullptr;
    }
    return store;
}

void TJSCore_RegExpStoreDelete(TJSCoreRegExpStore* store)
{
    if (!store)
        return;
    TRegExp_FinalizeTree(&store->fTree);
    TJSCore_MemoryFree(store);
}

// On success rest points behind last_char: "ab/gi" with '/' leaves "gi" and length 2, ready for
// TJSCore_RegExpParseFlags. On failure it is the whole input again. rest and rest_length may be
// nil, status may not.
TJSCoreRegExp* TJSCore_RegExpCompile(TJSCoreRegExpStore* store, const char* text, int32_t length, int32_t charset,
                                     int32_t last_char, const char** rest, int32_t* rest_length, int32_t* status)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_JS);
    const uint8_t* after = nullptr;
    int32_t after_length = 0;
    int32_t code = TOVA_REGEXP_ERR_NONE;
    tova_re_node root = TRegExp_Compile(&store->fTree, reinterpret_cast<const uint8_t*>(text), length, charset,
                                        last_char, &after, &after_length, &code);
    *status = root ? kTJSRegExp_Ok : code == TOVA_REGEXP_ERR_MEMORY ? kTJSRegExp_Memory : kTJSRegExp_Syntax;
    if (rest)
        *rest = root ? reinterpret_cast<const char*>(after) : text;
    if (rest_length)
        *rest_length = root ? after_length : length;
    // The node travels through the engine as an opaque pointer that is never dereferenced; a
    // failed compile's empty root comes out as nil.
    return reinterpret_cast<TJSCoreRegExp*>(root);
}

// Unlike in the compile, rest must be given here, since it is written without a check.
int32_t TJSCore_RegExpParseFlags(const char* text, int32_t length, const char** rest, int32_t* rest_length)
{
    const uint8_t* after = nullptr;
    const int32_t flags = TRegExp_ParseFlags(reinterpret_cast<const uint8_t*>(text), length, &after, rest_length);
    *rest = reinterpret_cast<const char*>(after);
    return flags;
}

void TJSCore_RegExpSetFlags(TJSCoreRegExpStore* store, TJSCoreRegExp* re, int32_t flags)
{
    TRegExp_SetFlags(&store->fTree, reinterpret_cast<tova_re_node>(re), flags);
}

void TJSCore_RegExpRelease(TJSCoreRegExpStore* store, TJSCoreRegExp* re)
{
    if (re)
        TRegExp_Release(&store->fTree, reinterpret_cast<tova_re_node>(re));
}

void TJSCore_RegExpRetain(TJSCoreRegExpStore* store, TJSCoreRegExp* re)
{
    if (re)
        TRegExp_AddRef(&store->fTree, reinterpret_cast<tova_re_node>(re));
}

int32_t TJSCore_RegExpFlags(TJSCoreRegExpStore* store, TJSCoreRegExp* re)
{
    return TRegExp_Flags(&store->fTree, reinterpret_cast<tova_re_node>(re));
}

int32_t TJSCore_RegExpGroupCount(TJSCoreRegExpStore* store, TJSCoreRegExp* re)
{
    return TRegExp_ParenCount(&store->fTree, reinterpret_cast<tova_re_node>(re));
}

int32_t TJSCore_RegExpMatchAt(TJSCoreRegExpStore* store, TJSCoreRegExp* re, const char* text, int32_t length,
                              int32_t start, int32_t charset, TJSCoreSpan* spans, int32_t span_count)
{
    // A single attempt sets up and ends its own matching state. A caller that tries many positions
    // should share one matcher through TJSCore_RegExpAttempt or TJSCore_RegExpSearch instead of
    // paying for this at each position.
    TJSCoreMatcher matcher{};
    const int32_t end = TJSCore_RegExpAttempt(store, re, &matcher, text, length, start, charset, spans, span_count);
    TJSCore_RegExpMatcherEnd(&matcher);
    return end;
}

void TJSCore_RegExpMatcherEnd(TJSCoreMatcher* matcher)
{
    TRegExpMatcher core{matcher->fState};
    TRegExp_MatcherEnd(&core);
    // Clearing the state puts the matcher back to its zero-initialised form, so no freed state
    // stays reachable through it.
    matcher->fState = nullptr;
}

namespace {

// An attempt at start or, when searching, the core's search from there to last: the end offset with
// *at the match's start, or kTJSRegExp_NoMatch / kTJSRegExp_NoMemory.
int32_t Attempts(TJSCoreRegExpStore* store, TJSCoreRegExp* re, TJSCoreMatcher* matcher, const char* text,
                 int32_t length, int32_t start, int32_t last, int32_t charset, TJSCoreSpan* spans, int32_t span_count,
                 bool search, int32_t* at)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_JS);
    TRegExpSlot inline_slots[kTJSCoreMatchSlots];
    TRegExpSlot* slots = inline_slots;
    const int32_t count = span_count > 0 ? span_count : 0;
    // Exactly 100 spans still fit the stack; 101 take a block, which must be freed on the way out.
    if (count > kTJSCoreMatchSlots) {
        slots = static_cast<TRegExpSlot*>(TJSCore_MemoryNew(count * int32_t(sizeof(TRegExpSlot)), kTJSCategory_JS));
        if (!slots)
            return kTJSRegExp_NoMemory;
    }
    // Slots the match does not fill read as groups that did not take part; a failed
    // attempt leaves them as they are.
    memset(slots, 0, size_t(count) * sizeof(TRegExpSlot));
    TRegExpResult result{};
    result.fSlotCount = count;
    result.fSlots = slots;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    const auto root = reinterpret_cast<tova_re_node>(re);
    // The core's matcher is rebuilt from the saved state and its state stored back after the call,
    // because the first attempt creates it and later ones must find it.
    TRegExpMatcher core{matcher->fState};
    *at = start;
    const int32_t end = search ? TRegExp_MatcherSearch(&core, &store->fTree, root, bytes, length, start, last,
                                                       charset, &result, at)
                               : TRegExp_MatcherAttempt(&core, &store->fTree, root, bytes, length, start, charset,
                                                        &result);
    matcher->fState = core.fState;
    // An end of 0 is a match too, an empty one at the start of the text. Without a match the
    // caller's spans stay as they were.
    if (end >= 0) {
        for (int32_t i = 0; i < count; ++i) {
            // The pointer decides, not the length: a group that matched nothing but took part has
            // a pointer and length 0, and so gets a real offset. A slot pointing at byte 4 of the
            // text with length 2 becomes the span 4, 2.
            const bool took_part = slots[i].fPtr != nullptr;
            spans[i].fOffset = took_part ? int32_t(slots[i].fPtr - bytes) : -1;
            spans[i].fLength = took_part ? slots[i].fLength : 0;
        }
    }
    // The slots can go now, as the spans hold offsets and no longer refer to them.
    if (slots != inline_slots)
        TJSCore_MemoryFree(slots);
    // Exhausted memory is kept apart so that the caller can raise an error; every other negative
    // result, whatever its cause, reads as no match.
    if (end == TOVA_E_NOMEM)
        return kTJSRegExp_NoMemory;
    if (end < 0)
        return kTJSRegExp_NoMatch;
    return end;
}

}  // namespace

int32_t TJSCore_RegExpAttempt(TJSCoreRegExpStore* store, TJSCoreRegExp* re, TJSCoreMatcher* matcher,
                              const char* text, int32_t length, int32_t start, int32_t charset, TJSCoreSpan* spans,
                              int32_t span_count)
{
    int32_t at;
    // With search false the start offset is already known to the caller, so the one written to the
    // local is dropped.
    return Attempts(store, re, matcher, text, length, start, start, charset, spans, span_count, false, &at);
}

int32_t TJSCore_RegExpSearch(TJSCoreRegExpStore* store, TJSCoreRegExp* re, TJSCoreMatcher* matcher,
                             const char* text, int32_t length, int32_t start, int32_t last, int32_t charset,
                             TJSCoreSpan* spans, int32_t span_count, int32_t* out_start)
{
    // out_start must not be nil, and its value means something only when the returned end is not
    // negative.
    return Attempts(store, re, matcher, text, length, start, last, charset, spans, span_count, true, out_start);
}

int32_t TJSCore_ChangeCase(const char* text, int32_t length, char* buffer, int32_t charset, bool upper)
{
    return CharSet_CopyChangeCase(text, length, buffer, charset, upper ? tova_true : tova_false);
}


namespace {

// The first line's texts, in the order of TJSMessage.
const char* const kMessages[kTJSMessage_Count] = {
    "%F is not a function.",
    "%s is not a function.",
    "%F is not a constructor.",
    "%s is not a constructor.",
    "%s cannot be converted to an object.",
    "%s has no properties.",
    "Right operand of the 'in' operator is not an object.",
    "Right operand of the 'instanceof' operator is not a function.",
    "Right operand %s of the 'instanceof' operator is not an object.",
    "%s is used with an inappropriate method.",
    "Second argument of 'apply' is not an Array object.",
    "Array length is invalid.",
    "Argument %d is out of range.",
    "Argument %d is out of range.",
    "%F is not defined.",
    "URI string is invalid.",
    "Assignment operator appears at an invalid position.",
    "There is an invalid return statement.",
    "Label name is duplicated.",
    "Undefined label has been used.",
    "Label used in the break statement does not exist.",
    "Label used in the continue statement does not exist.",
    "Ternary operator ':' is missing.",
    "Parenthesis is not closed.",
    "Expression is missing.",
    // The pieces run together, so each but the last ends in a blank.
    "%s is missing. ",
    "Identifier is missing. ",
    "This is an unexpected identifier. %s",
    "This is an unexpected symbol. %s",
    "Source code is incomplete.",
};


}  // namespace

// The three settings are read at run time through the header's extern declarations, so the
// engine's files need no rebuild for another kernel line.
const bool kTJSCore_LoopGuardCountsSameJump = true;
const int32_t kTJSCore_SortSliceMs = 200;
const bool kTJSCore_LocaleNumberFixed = true;

// An id outside the table gives an empty text, never nil. Texts are found by position alone: a new
// message needs its text at the same place in kMessages, and one left out shifts those after it
// and leaves nil at the end.
const char* TJSCore_Message(int32_t id) { return id >= 0 && id < kTJSMessage_Count ? kMessages[id] : ""; }

void TJSCore_AssertFailed(const char* expression, const char* file, int line)
{
    tovaDebugAssertFailPeer(expression, file, line, nullptr, nullptr);
}
