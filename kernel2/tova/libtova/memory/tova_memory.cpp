// The second line's own part of the memory manager (see tova_memory.h).
#include "tova/libtova/memory/tova_memory.h"

#include "tova/libtova/clib/tova_clib.h"

namespace tova2 {

uint32_t gTova_MemoryFromStack = 0;

namespace {

constexpr const char* kFromNames[TOVA_MEMFROM_COUNT] = {
    "[Ugh!]",
    "[anonymous]",
    "[Memory Heap Header]",
    "[Master Pointer Block]",
    "[TMemNode]",
    "[TPtrMemNode]",
    "[TBag]",
    "[TSpecList]",
    "[TOpaqueList]",
    "[TSpecArray]",
    "[TOpaqueArray]",
    "[TFastVarBag]",
    "[TVarBag]",
    "[TTree]",
    "[TString]",
    "[TFixedString]",
    "[TRULString]",
    "[TContent]",
    "[TContentSpec]",
    "[TContentCoreSpec]",
    "[THTTPChannel]",
    "[TFilepChannel]",
    "[TDatapChannel]",
    "[TContentSpec.fContent]",
    "[TRegion]",
    "[TPixelMap]",
    "[THTTPStream]",
    "[THTTPStream DNS Cache]",
    "[THTTPStream Auth Cache]",
    "[HTTP Cache]",
    "[HTTP Received Header]",
    "[HTTP Cookies]",
    "[THTTPCredentialTemp]",
    "[SSL]",
    "[ASN.1]",
    "[PKCS]",
    "[GIF]",
    "[PNG]",
    "[MNG]",
    "[JPEG]",
    "[BMP]",
    "[TCSSDict]",
    "[TDOMBind]",
    "[TBrowserHistory]",
    "[TPageDepot]",
    "[TDocTree]",
    "[TPageLayout]",
    "[TElementStyle]",
    "[THTMLBoxTree]",
    "[TPageEditor]",
    "[TIDE Wnd]",
    "[TIDE Graphics]",
    "[TIDE Event]",
    "[TIDE Timer]",
    "[TIDE Cursor]",
    "[TIDE ListCompo]",
    "[JS]",
    "[TJSString]",
    "[TJSListContainer]",
    "[RegExp]",
    "[NSPlugin Browser]",
    "[NSPlugin Plugin]",
};

// The second line's reports name the manager's globals plainly and the
// new-handler slot count n.
constexpr brek082::TMemAssertText kAssertTexts[] = {
    {"TOVA_RESOLVE_GLOBAL_VAR(gTova_MemoryLocateCount) == 0", "gTova_MemoryLocateCount == 0"},
    {"TOVA_RESOLVE_GLOBAL_VAR(gTova_MemoryLocateCount) >= 0", "gTova_MemoryLocateCount>=0"},
    {"TOVA_RESOLVE_GLOBAL_VAR(gTova_MemoryBlocks) == TOVA_RESOLVE_GLOBAL_VAR(gTova_MemoryRemainingBlocks) + "
     "TOVA_MEMORY_DEF_MPTRBLKS",
     "gTova_MemoryBlocks == gTova_MemoryRemainingBlocks + TOVA_MEMORY_DEF_MPTRBLKS"},
    {"i < TOVA_STD_MEMORY_MAX_NEW_HANDLERS", "i < n"},
    {nullptr, nullptr},
};

}  // namespace

const char* tova_memory_from_name(uint32_t id) { return id < TOVA_MEMFROM_COUNT ? kFromNames[id] : "[]"; }

tova_bool tova_std_memory_initialize(void* area, int32_t length)
{
    brek082::tova_memory_set_from_word(&gTova_MemoryFromStack);
    brek082::tova_memory_set_assert_texts(kAssertTexts);
    // A failed allocation names no category, and a released fragment starts
    // with its link: this line's debugging hosts read both so.
    brek082::tova_memory_set_line_form({.fFailureFromZero = true, .fFreedLinkFirst = true});
    return brek082::tova_std_memory_initialize(area, length);
}

void* tova_std_memory_lib_alloc(void*, int32_t count, int32_t size)
{
    if (count < 0 || size < 0)
        return nullptr;
    const int64_t bytes = int64_t(count) * size;
    if (bytes < 1 || bytes > INT32_MAX)
        return nullptr;
    return tova_std_memory_zeroalloc(int32_t(bytes));
}

void tova_std_memory_lib_free(void*, void* block)
{
    if (block)
        tova_std_memory_free(block);
}

void tova_std_memory_lib_free_sized(void*, void* block, int32_t) { tova_std_memory_free(block); }

tova_handle tova_std_handle_peek_handle(tova_handle handle, int32_t offset)
{
    const auto* bytes = static_cast<const uint8_t*>(tova_std_handle_lock(handle));
    tova_handle stored{};
    if (bytes)
        tova_mem_copy(&stored.fId, bytes + offset, sizeof stored.fId);
    tova_std_handle_unlock(handle);
    return stored;
}

namespace {

uint32_t& WordOf(const void* block)
{
    const TMemoryState& state = tova_memory_state();
    const int32_t index = int32_t((static_cast<const uint8_t*>(block) - state.fBase) >> brek082::TOVA_MEMORY_BSHIFT);
    TMemMapEntry& entry = state.fMap[index];
    if (entry.uAllocFrag.fType >= 1 && entry.uAllocFrag.fType <= 11) {
        auto* header = reinterpret_cast<brek082::TMemFragSpec*>(const_cast<uint8_t*>(
            static_cast<const uint8_t*>(block) - brek082::TOVA_MEMORY_HEADER));
        return header->fFrom;
    }
    return entry.uAllocBlock.fFrom;
}

}  // namespace

uint32_t tova_std_handle_get_from(tova_handle handle)
{
    const uint32_t word = WordOf(tova_std_handle_lock(handle));
    tova_std_handle_unlock(handle);
    return word;
}

void tova_std_handle_set_from(tova_handle handle, uint32_t word)
{
    WordOf(tova_std_handle_lock(handle)) = word;
    tova_std_handle_unlock(handle);
}

}  // namespace tova2
