// Fuzz target of the second line's PDF cache state file: after the version
// and cache-present words the bytes are fed to the state reader in pieces of
// 1024 (as the download code reads a file); the read is ended, the cache's
// length must equal its blocks' lengths, and a cache whose every block was
// read whole must write back to the same bytes, in 8-byte buffers as in one
// large one. A failed check, a read past the input or memory not given back
// aborts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tova/libtova/memory/tova_memory.h"
#include "kernel2/package/brek2/package/nppdf/tova_scatter_state.h"

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

namespace {

using namespace tova2;

alignas(4096) uint8_t gArea[TOVA_MEMORY_AREA_BYTES + TOVA_MEMORY_BSIZE];

[[noreturn]] void Fail(const char* what, long a, long b)
{
    fprintf(stderr, "%s (%ld, %ld)\n", what, a, b);
    abort();
}

std::vector<uint8_t> WriteState(TScatterContent* cache, int32_t room)
{
    TScatterContentWriter writer;
    TScatterContent_BeginWrite(&writer, cache, 0);
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(static_cast<size_t>(room), 0);
    for (int32_t result = TOVA_E_WOULDBLOCK; result == TOVA_E_WOULDBLOCK;) {
        uint8_t* at = buffer.data();
        int32_t left = room;
        result = TScatterContent_Write(&writer, &at, &left);
        out.insert(out.end(), buffer.begin(), buffer.begin() + (room - left));
        if (result != TOVA_E_OK && result != TOVA_E_WOULDBLOCK) Fail("a read cache does not write", result, 0);
    }
    return out;
}

// Whether every block arrived whole: the reader stopped between blocks.
bool Read(TScatterContent* cache, const uint8_t* data, int32_t size)
{
    TScatterContentReader reader;
    TScatterContent_BeginRead(&reader, cache);
    int32_t result = TOVA_E_WOULDBLOCK;
    std::vector<uint8_t> pending;
    for (int32_t at = 0; at < size && result == TOVA_E_WOULDBLOCK; at += 1024) {
        const int32_t n = size - at < 1024 ? size - at : 1024;
        pending.insert(pending.end(), data + at, data + at + n);
        const uint8_t* src = pending.data();
        int32_t left = int32_t(pending.size());
        result = TScatterContent_Read(&reader, &src, &left);
        if (left < 0 || src != pending.data() + (pending.size() - size_t(left)))
            Fail("the reader's position is not its input", left, 0);
        pending.erase(pending.begin(), pending.end() - left);
    }
    const bool whole = result == TOVA_E_WOULDBLOCK && reader.fState == 4 && pending.empty();
    TScatterContent_EndRead(&reader);
    return whole;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = tova_std_memory_initialize(gArea, int32_t(sizeof gArea)) != 0;
    if (!started || size < 8 || size > 65536)
        return 0;
    const int32_t free_before = tova_memory_state().fRemainingBlocks;
    // The header words are the download code's: version 0, then whether a cache follows.
    if (TScatterContent_GetWord(data + 4) == 1) {
        TScatterContent* cache = TScatterContent_New(nullptr, nullptr);
        if (cache) {
            const bool whole = Read(cache, data + 8, int32_t(size - 8));
            if (TScatterContent_CurrentLength(cache) != TScatterContent_DebugCurrentLength(cache))
                Fail("current length is not the blocks' lengths", TScatterContent_CurrentLength(cache),
                     TScatterContent_DebugCurrentLength(cache));
            if (whole && TScatterContent_URL(cache)) {
                const std::vector<uint8_t> once = WriteState(cache, 4096);
                if (WriteState(cache, 8) != once) Fail("small buffers write another file", 0, 0);
                TScatterContent* again = TScatterContent_New(nullptr, nullptr);
                if (again) {
                    if (Read(again, once.data(), int32_t(once.size())) && WriteState(again, 4096) != once)
                        Fail("a written file does not read back", int32_t(once.size()), 0);
                    TScatterContent_Delete(again);
                }
            }
            TScatterContent_Delete(cache);
        }
    }
    if (tova_memory_state().fRemainingBlocks != free_before)
        Fail("memory not given back", free_before, tova_memory_state().fRemainingBlocks);
    return 0;
}
