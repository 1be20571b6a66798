// Fuzz target of the second line's PDF extension files: the input is read
// into a tree as a file of the device and as one from the network; a tree
// that reads is written out, the output read again and written again, and
// both outputs must be the same bytes. A failed check, a read past the input
// or memory not given back aborts.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tova/libtova/memory/tova_memory.h"
#include "kernel2/package/brek2/package/nppdf/tova_ddext.h"

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

namespace {

using namespace tova2;

alignas(4096) uint8_t gArea[TOVA_MEMORY_AREA_BYTES + TOVA_MEMORY_BSIZE];

[[noreturn]] void Fail(const char* what, long a, long b)
{
    fprintf(stderr, "%s (%ld, %ld)\n", what, a, b);
    abort();
}

int32_t Collect(void* user, const void* bytes, int32_t length, int32_t* out_written)
{
    static_cast<std::string*>(user)->append(static_cast<const char*>(bytes), size_t(length));
    *out_written = length;
    return 0;
}

// The written file of a tree read from the text; false when it does not read.
bool ReadAndWrite(const char* text, int32_t length, bool local, std::string* out)
{
    TDDExtTree tree;
    if (!TDDExtTree_Init(&tree)) return false;
    const int32_t read = TDDExtTree_Read(&tree, text, length, 0, nullptr, local);
    if (read != 0 && read != TOVA_E_GENERIC && read != TOVA_E_WOULDBLOCK && read != TOVA_E_NOMEM)
        Fail("the reader answers a code of its own", read, 0);
    bool written = false;
    if (read == 0) {
        const int32_t result = TDDExtTree_Write(&tree, out, Collect);
        if (result != TOVA_E_EOF && result != TOVA_E_NOMEM) Fail("a tree does not write", result, 0);
        written = result == TOVA_E_EOF;
    }
    TDDExtTree_Tidy(&tree);
    return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = tova_std_memory_initialize(gArea, int32_t(sizeof gArea)) != 0;
    if (!started || size > 65536)
        return 0;
    const int32_t free_before = tova_memory_state().fRemainingBlocks;
    for (const bool local : {true, false}) {
        std::string once;
        if (!ReadAndWrite(reinterpret_cast<const char*>(data), int32_t(size), local, &once)) continue;
        std::string twice;
        if (!ReadAndWrite(once.data(), int32_t(once.size()), local, &twice))
            Fail("a written file does not read back", int32_t(once.size()), local);
        if (twice != once) Fail("a written file reads to another tree", int32_t(once.size()), int32_t(twice.size()));
    }
    if (tova_memory_state().fRemainingBlocks != free_before)
        Fail("memory not given back", free_before, tova_memory_state().fRemainingBlocks);
    return 0;
}
