// Fuzz targets of the snippet cards: card procedures over counted memory.
#include "fuzz/fuzz_clipa_common.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int32_t gLive = 0;

void* Allocate(int32_t size)
{
    if (size <= 0)
        abort();  // the module asks for the NUL at least
    ++gLive;
    return malloc(size_t(size));
}

void Free(void* block)
{
    --gLive;
    free(block);
}

}  // namespace

TClipaProcs* FuzzClipa_Procs()
{
    static TClipaProcs procs{Allocate, Free, nullptr};
    return &procs;
}

int32_t FuzzClipa_LiveBuffers() { return gLive; }

void FuzzClipa_CheckRoundTrip(TClipaRecord* record)
{
    const char* text = nullptr;
    const int32_t n = ClipaRecord_WriteText(record, &text);
    if (n < 0)
        abort();  // a record that was read always writes
    const std::string first(text, size_t(n));
    TClipaRecord* again = ClipaRecord_New(FuzzClipa_Procs());
    if (ClipaRecord_Parse(again, first.data(), int32_t(first.size())) != 0)
        abort();
    const int32_t m = ClipaRecord_WriteText(again, &text);
    if (m < 0 || std::string(text, size_t(m)) != first)
        abort();
    ClipaRecord_Delete(again);
}
