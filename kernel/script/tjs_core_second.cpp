// The engine's core interface over the second-line core library: its memory
// manager and category word, its paged arrays, fixed strings and character
// sets. Its time is tjs_core_time.cpp's, which both lines share.
#include "script/tjs_core.h"

#include <cstring>

#include "tova/libtova/coll/tova_coll_array.h"
#include "tova/libtova/i18n/tova_charset_transcode.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/memory/tova_memory.h"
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

// Regular expressions: the second line's compiler and matcher are not in this
// core yet, so a pattern does not compile (the script ends in the memory
// error rather than report a fault in a pattern that has none).
struct TJSCoreRegExpStore {
    int32_t fUnused;
};

TJSCoreRegExpStore* TJSCore_RegExpStoreNew()
{
    return static_cast<TJSCoreRegExpStore*>(TJSCore_MemoryNew(int32_t(sizeof(TJSCoreRegExpStore)), kTJSCategory_JS));
}
void TJSCore_RegExpStoreDelete(TJSCoreRegExpStore* store) { TJSCore_MemoryFree(store); }

TJSCoreRegExp* TJSCore_RegExpCompile(TJSCoreRegExpStore*, const char* text, int32_t length, int32_t, int32_t,
                                     const char** rest, int32_t* rest_length, int32_t* status)
{
    *status = kTJSRegExp_Memory;
    if (rest)
        *rest = text;
    if (rest_length)
        *rest_length = length;
    return nullptr;
}

int32_t TJSCore_RegExpParseFlags(const char* text, int32_t length, const char** rest, int32_t* rest_length)
{
    *rest = text;
    *rest_length = length;
    return 0;
}
void TJSCore_RegExpSetFlags(TJSCoreRegExpStore*, TJSCoreRegExp*, int32_t) {}
void TJSCore_RegExpRelease(TJSCoreRegExpStore*, TJSCoreRegExp*) {}
void TJSCore_RegExpRetain(TJSCoreRegExpStore*, TJSCoreRegExp*) {}
int32_t TJSCore_RegExpFlags(TJSCoreRegExpStore*, TJSCoreRegExp*) { return 0; }
int32_t TJSCore_RegExpGroupCount(TJSCoreRegExpStore*, TJSCoreRegExp*) { return 0; }
int32_t TJSCore_RegExpMatchAt(TJSCoreRegExpStore*, TJSCoreRegExp*, const char*, int32_t, int32_t, int32_t,
                              TJSCoreSpan*, int32_t)
{
    return kTJSRegExp_NoMatch;
}
int32_t TJSCore_RegExpAttempt(TJSCoreRegExpStore*, TJSCoreRegExp*, TJSCoreMatcher*, const char*, int32_t, int32_t,
                              int32_t, TJSCoreSpan*, int32_t)
{
    return kTJSRegExp_NoMatch;
}
int32_t TJSCore_RegExpSearch(TJSCoreRegExpStore*, TJSCoreRegExp*, TJSCoreMatcher*, const char*, int32_t, int32_t,
                             int32_t, int32_t, TJSCoreSpan*, int32_t, int32_t*)
{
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
