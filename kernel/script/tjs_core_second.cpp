// The engine's core interface over the second-line core library: its memory
// manager and category word, its paged arrays, fixed strings, character
// sets and regular expressions. Its time is tjs_core_time.cpp's, which both lines share.
#include "script/tjs_core.h"

#include <cstring>

#include "tova/libtova/coll/tova_coll_array.h"
#include "tova/libtova/i18n/tova_charset_transcode.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/regexp/tova_regexp.h"
#include "tova/libtova/string/tova_fixed_string.h"

namespace {

uint32_t CoreCategory(TJSCategory category)
{
    switch (category) {
    case kTJSCategory_String: return tova2::TOVA_MEMFROM_TJSSTRING;
    case kTJSCategory_ListContainer: return tova2::TOVA_MEMFROM_TJSLISTCONTAINER;
    case kTJSCategory_JS: break;
    }
    return tova2::TOVA_MEMFROM_JS;
}

tova_handle H(TJSBlock b) { return tova_handle{b}; }
tova_vhandle V(TJSVBlock b) { return tova_vhandle{b}; }

// The second line's UCS-2 set: two bytes, high byte first.
constexpr int32_t kUCS2 = tova2::TOVA_CHARSET_UCS_2;

}  // namespace

TJSBlock TJSCore_BlockNew(int32_t size, TJSCategory category)
{
    tova2::TovaMemoryFromScope from(CoreCategory(category));
    return tova2::tova_std_handle_zeroalloc(size).fId;
}
void TJSCore_BlockFree(TJSBlock block) { if (block) tova2::tova_std_handle_free(H(block)); }
void* TJSCore_BlockLock(TJSBlock block) { return tova2::tova_std_handle_lock(H(block)); }
void TJSCore_BlockUnlock(TJSBlock block) { tova2::tova_std_handle_unlock(H(block)); }

// The second line's manager takes its mutex on each call and has no held
// stretch, so a hold only counts (the engine's holds nest and are suspended
// around finalisers; both stay balanced without a mutex to skip).
[[gnu::tls_model("initial-exec")]] thread_local int32_t tHolds = 0;

void TJSCore_Hold() { ++tHolds; }
void TJSCore_Unhold() { --tHolds; }
int32_t TJSCore_SuspendHolds()
{
    const int32_t holds = tHolds;
    tHolds = 0;
    return holds;
}
void TJSCore_ResumeHolds(int32_t holds) { tHolds = holds; }

TJSVBlock TJSCore_VBlockNew(int32_t size, TJSCategory category)
{
    tova2::TovaMemoryFromScope from(CoreCategory(category));
    return tova2::tova_std_vhandle_alloc(size).fId;
}
void TJSCore_VBlockFree(TJSVBlock block) { if (block) tova2::tova_std_vhandle_free(V(block)); }
bool TJSCore_VBlockResize(TJSVBlock block, int32_t size)
{
    return tova2::tova_std_vhandle_realloc(V(block), size) != 0;
}
int32_t TJSCore_VBlockSize(TJSVBlock block) { return tova2::tova_std_vhandle_size(V(block)); }
void* TJSCore_VBlockLock(TJSVBlock block) { return tova2::tova_std_vhandle_lock(V(block)); }
void TJSCore_VBlockUnlock(TJSVBlock block) { tova2::tova_std_vhandle_unlock(V(block)); }

void* TJSCore_MemoryNew(int32_t size, TJSCategory category)
{
    tova2::TovaMemoryFromScope from(CoreCategory(category));
    return tova2::tova_std_memory_zeroalloc(size);
}
void TJSCore_MemoryFree(void* address) { if (address) tova2::tova_std_memory_free(address); }

struct TJSCoreArray {
    tova2::TSpecArray fArray;
    uint32_t fCategory;
};

TJSCoreArray* TJSCore_ArrayNew(int32_t item_size, TJSCategory category)
{
    auto* array = static_cast<TJSCoreArray*>(TJSCore_MemoryNew(int32_t(sizeof(TJSCoreArray)), category));
    if (!array)
        return nullptr;
    array->fCategory = CoreCategory(category);
    if (!tova2::TSpecArray_Init(&array->fArray, item_size)) {
        TJSCore_MemoryFree(array);
        return nullptr;
    }
    return array;
}

void TJSCore_ArrayDelete(TJSCoreArray* array)
{
    if (!array)
        return;
    tova2::TSpecArray_Release(&array->fArray);
    TJSCore_MemoryFree(array);
}

int32_t TJSCore_ArrayLength(const TJSCoreArray* array) { return array->fArray.fItems; }

int32_t TJSCore_ArrayAppend(TJSCoreArray* array, const void* item)
{
    tova2::TovaMemoryFromScope from(array->fCategory);
    return tova2::TSpecArray_Push(&array->fArray, item);
}

void TJSCore_ArrayRemoveLast(TJSCoreArray* array) { tova2::TSpecArray_Pop(&array->fArray); }

void TJSCore_ArrayGet(TJSCoreArray* array, int32_t index, void* out_item)
{
    tova2::TSpecArray_CopyItem(&array->fArray, index, out_item);
}

void TJSCore_ArraySet(TJSCoreArray* array, int32_t index, const void* item)
{
    tova2::TSpecArray_StoreItem(&array->fArray, index, item);
}

static_assert(sizeof(tova2::TArrayVisit) <= sizeof(TJSCoreVisit), "a core visit fits the engine's record");

int32_t TJSCore_ArrayBeginVisit(TJSCoreArray* array, int32_t index, TJSCoreVisit* visit)
{
    return tova2::TSpecArray_OpenVisit(&array->fArray, index, reinterpret_cast<tova2::TArrayVisit*>(visit));
}

void* TJSCore_ArrayVisitAt(TJSCoreArray* array, int32_t index, TJSCoreVisit* visit)
{
    return tova2::TSpecArray_MoveVisit(&array->fArray, index, reinterpret_cast<tova2::TArrayVisit*>(visit));
}

void TJSCore_ArrayEndVisit(TJSCoreArray* array, TJSCoreVisit* visit)
{
    tova2::TSpecArray_CloseVisit(&array->fArray, reinterpret_cast<tova2::TArrayVisit*>(visit));
}

TJSFixed TJSCore_FixedNew(const char* text, int32_t length, TJSCategory category)
{
    // A nil text would make a fresh string of zero bytes that equal texts do
    // not share; the engine's empty names must intern like any other.
    static const char kEmpty = 0;
    tova2::TovaMemoryFromScope from(CoreCategory(category));
    return tova2::FixedString_NewSS(text ? text : &kEmpty, length).fId;
}
TJSFixed TJSCore_FixedRetain(TJSFixed name) { return tova2::FixedString_NewFS(tova_handle{name}).fId; }
void TJSCore_FixedRelease(TJSFixed name) { if (name) tova2::TFixedString_Delete(tova_handle{name}); }
int32_t TJSCore_FixedLength(TJSFixed name) { return tova2::TFixedString_Length(tova_handle{name}); }

int32_t TJSCore_FixedRefCount(TJSFixed name)
{
    const auto* block = static_cast<const tova2::TFixedStringBlock*>(TJSCore_BlockLock(name));
    const int32_t count = block->fRefCount;
    TJSCore_BlockUnlock(name);
    return count;
}

uint32_t TJSCore_FixedHash(TJSFixed name) { return uint32_t(tova2::TFixedString_HashCode(tova_handle{name})); }

int32_t TJSCore_FixedCopy(TJSFixed name, char* buffer, int32_t capacity)
{
    if (!name)
        return 0;
    const auto* block = static_cast<const tova2::TFixedStringBlock*>(TJSCore_BlockLock(name));
    if (!block)
        return 0;
    const int32_t length = block->fLength;
    const int32_t n = length < capacity ? length : capacity;
    if (n > 0)
        memcpy(buffer, block->fText, size_t(n));
    TJSCore_BlockUnlock(name);
    return length;
}

int32_t TJSCore_Collate(const char* a, int32_t a_length, const char* b, int32_t b_length, int32_t charset)
{
    return tova2::CharSet_CompareSS(a, a_length, charset, b, b_length, charset, nullptr, 0);
}

const int32_t kTJSCharSet_ShiftJIS = tova2::TOVA_CHARSET_SHIFT_JIS;
const int32_t kTJSCharSet_EUCJP = tova2::TOVA_CHARSET_EUC_JP;
const int32_t kTJSCharSet_UTF8 = tova2::TOVA_CHARSET_UTF_8;

int32_t TJSCore_CharStep(const char* text, int32_t length, int32_t charset)
{
    if (length <= 0)
        return 0;
    // The core answers 0 or less for a malformed or cut-off character, which
    // the engine steps over as one byte.
    const int32_t n = tova2::CharSet_CharSize(text, length, charset);
    return n < 1 ? 1 : n > length ? length : n;
}

int32_t TJSCore_FromUCS2(uint32_t code, int32_t charset, char* out)
{
    // Every source set the engine reads keeps ASCII as it is.
    if (code < 0x80) {
        out[0] = char(code);
        return 1;
    }
    const char unit[2] = {char(code >> 8 & 0xFF), char(code & 0xFF)};
    // The core measures a text by its sets' widest characters, so the one
    // character is converted into room for any and then bounded.
    char bytes[16];
    int32_t consumed = 2;
    const int32_t n = tova2::CharSet_TranscodeSS(bytes, unit, &consumed, charset, kUCS2);
    if (n <= 0 || n > 4 || consumed != 2)
        return 0;
    memcpy(out, bytes, size_t(n));
    return n;
}

int32_t TJSCore_ToUCS2(const char* text, int32_t n, int32_t charset)
{
    if (n == 1 && uint8_t(text[0]) < 0x80)
        return uint8_t(text[0]);
    if (n < 1 || n > 4)
        return -1;
    char unit[16];
    int32_t consumed = n;
    const int32_t written = tova2::CharSet_TranscodeSS(unit, text, &consumed, kUCS2, charset);
    if (written != 2 || consumed != n)
        return -1;
    return int32_t(uint8_t(unit[0])) << 8 | uint8_t(unit[1]);
}

// Regular expressions, compiled into the store's tree. The core's
// expressions have no count of their holders, so the binding keeps one in a
// record of its own beside each root.
struct TJSCoreRegExpStore {
    tova2::TTree fTree;
};

struct TJSCoreRegExp {
    tova_pix fRoot;
    int32_t fHolders;
};

TJSCoreRegExpStore* TJSCore_RegExpStoreNew()
{
    auto* store = static_cast<TJSCoreRegExpStore*>(TJSCore_MemoryNew(int32_t(sizeof(TJSCoreRegExpStore)), kTJSCategory_JS));
    if (store && !tova2::TRegExp_PrepareTree(&store->fTree)) {
        TJSCore_MemoryFree(store);
        return nullptr;
    }
    return store;
}

void TJSCore_RegExpStoreDelete(TJSCoreRegExpStore* store)
{
    if (!store)
        return;
    tova2::TRegExp_ReleaseTree(&store->fTree);
    TJSCore_MemoryFree(store);
}

TJSCoreRegExp* TJSCore_RegExpCompile(TJSCoreRegExpStore* store, const char* text, int32_t length, int32_t charset,
                                     int32_t last_char, const char** rest, int32_t* rest_length, int32_t* status)
{
    auto* re = static_cast<TJSCoreRegExp*>(TJSCore_MemoryNew(int32_t(sizeof(TJSCoreRegExp)), kTJSCategory_JS));
    const char* after = nullptr;
    int32_t after_length = 0;
    int32_t code = tova2::TOVA_REGEXP_ERR_MEMORY;
    const tova_pix root =
        re ? tova2::TRegExp_Compile(&store->fTree, text, length, charset, last_char, &after, &after_length, &code)
           : tova_pix_nil;
    if (!root) {
        TJSCore_MemoryFree(re);
        re = nullptr;
    } else {
        *re = TJSCoreRegExp{root, 1};
    }
    *status = re ? kTJSRegExp_Ok : code == tova2::TOVA_REGEXP_ERR_MEMORY ? kTJSRegExp_Memory : kTJSRegExp_Syntax;
    if (rest)
        *rest = re ? after : text;
    if (rest_length)
        *rest_length = re ? after_length : length;
    return re;
}

int32_t TJSCore_RegExpParseFlags(const char* text, int32_t length, const char** rest, int32_t* rest_length)
{
    return tova2::TRegExp_ParseFlags(text, length, rest, rest_length);
}

void TJSCore_RegExpSetFlags(TJSCoreRegExpStore* store, TJSCoreRegExp* re, int32_t flags)
{
    tova2::TRegExp_SetFlags(&store->fTree, re->fRoot, flags);
}

void TJSCore_RegExpRelease(TJSCoreRegExpStore* store, TJSCoreRegExp* re)
{
    if (!re || --re->fHolders > 0)
        return;
    tova2::TRegExp_Delete(&store->fTree, re->fRoot);
    TJSCore_MemoryFree(re);
}

void TJSCore_RegExpRetain(TJSCoreRegExpStore*, TJSCoreRegExp* re)
{
    if (re)
        ++re->fHolders;
}

int32_t TJSCore_RegExpFlags(TJSCoreRegExpStore* store, TJSCoreRegExp* re)
{
    return tova2::TRegExp_Flags(&store->fTree, re->fRoot);
}

int32_t TJSCore_RegExpGroupCount(TJSCoreRegExpStore* store, TJSCoreRegExp* re)
{
    return tova2::TRegExp_ParenCount(&store->fTree, re->fRoot);
}

namespace {

// Matches of up to this many spans keep their slots on the stack; more take a block.
constexpr int32_t kTJSCoreMatchSlots = 100;

// One attempt exactly at start: the end, or kTJSRegExp_NoMatch /
// kTJSRegExp_NoMemory. Spans are written only for a match, groups that did
// not take part as offset -1.
int32_t Attempt(TJSCoreRegExpStore* store, TJSCoreRegExp* re, const char* text, int32_t length, int32_t start,
                int32_t charset, TJSCoreSpan* spans, int32_t span_count)
{
    tova2::TRegExpSlot inline_slots[kTJSCoreMatchSlots];
    tova2::TRegExpSlot* slots = inline_slots;
    const int32_t count = span_count > 0 ? span_count : 0;
    if (count > kTJSCoreMatchSlots) {
        slots = static_cast<tova2::TRegExpSlot*>(
            TJSCore_MemoryNew(count * int32_t(sizeof(tova2::TRegExpSlot)), kTJSCategory_JS));
        if (!slots)
            return kTJSRegExp_NoMemory;
    }
    for (int32_t i = 0; i < count; ++i)
        slots[i] = tova2::TRegExpSlot{nullptr, 0};
    const int32_t end = tova2::TRegExp_Exec(&store->fTree, re->fRoot, text, length, start, charset, slots, count);
    if (end >= 0) {
        for (int32_t i = 0; i < count; ++i) {
            const bool took_part = slots[i].fText != nullptr;
            spans[i].fOffset = took_part ? int32_t(slots[i].fText - text) : -1;
            spans[i].fLength = took_part ? slots[i].fLength : 0;
        }
    }
    if (slots != inline_slots)
        TJSCore_MemoryFree(slots);
    return end >= 0 ? end : kTJSRegExp_NoMatch;
}

}  // namespace

int32_t TJSCore_RegExpMatchAt(TJSCoreRegExpStore* store, TJSCoreRegExp* re, const char* text, int32_t length,
                              int32_t start, int32_t charset, TJSCoreSpan* spans, int32_t span_count)
{
    return Attempt(store, re, text, length, start, charset, spans, span_count);
}

int32_t TJSCore_RegExpAttempt(TJSCoreRegExpStore* store, TJSCoreRegExp* re, TJSCoreMatcher*, const char* text,
                              int32_t length, int32_t start, int32_t charset, TJSCoreSpan* spans, int32_t span_count)
{
    return Attempt(store, re, text, length, start, charset, spans, span_count);
}

int32_t TJSCore_RegExpSearch(TJSCoreRegExpStore* store, TJSCoreRegExp* re, TJSCoreMatcher*, const char* text,
                             int32_t length, int32_t start, int32_t last, int32_t charset, TJSCoreSpan* spans,
                             int32_t span_count, int32_t* out_start)
{
    // The core's matcher keeps no state between attempts, so a search is
    // its attempts at each character position in turn.
    for (int32_t at = start; at <= last && at <= length;) {
        const int32_t end = Attempt(store, re, text, length, at, charset, spans, span_count);
        if (end != kTJSRegExp_NoMatch) {
            *out_start = at;
            return end;
        }
        if (at == length)
            break;
        at += TJSCore_CharStep(text + at, length - at, charset);
    }
    return kTJSRegExp_NoMatch;
}

void TJSCore_RegExpMatcherEnd(TJSCoreMatcher* matcher) { matcher->fState = nullptr; }

int32_t TJSCore_ChangeCase(const char* text, int32_t length, char* buffer, int32_t charset, bool upper)
{
    int32_t consumed = length;
    return tova2::CharSet_CaseTextSS(buffer, text, &consumed, charset, upper ? tova_true : tova_false);
}


// The second line's engine counts only backward jumps, never gives a sort's
// slice back, and writes Number's toLocaleString as toString.
const bool kTJSCore_LoopGuardCountsSameJump = false;
const int32_t kTJSCore_SortSliceMs = 0;
const bool kTJSCore_LocaleNumberFixed = false;

// The second line words its messages as the BREK08-2nd handsets do.
const char* TJSCore_Message(int32_t id) { return TJSCore_OlderMessage(id); }

void TJSCore_AssertFailed(const char* expression, const char* file, int line)
{
    tovaDebugAssertFailPeer(expression, file, line, nullptr, nullptr);
}
