// Stand-in of the scan library's allocator for the matcher's tests and fuzz target: the least form (the process heap, no budget).
#include "zyn_alloc_standin.h"

#include <cstdlib>

#include "zyn_regex.h"

namespace {
int32_t gSuccessesLeft = -1;
int32_t gHeld = 0;
}  // namespace

void ZynAllocStandIn_FailAfter(int32_t successes) { gSuccessesLeft = successes; }
int32_t ZynAllocStandIn_Held() { return gHeld; }

void* ZynAlloc(uint32_t size)
{
    if (gSuccessesLeft == 0) return nullptr;
    if (gSuccessesLeft > 0) --gSuccessesLeft;
    void* block = malloc(size == 0 ? 1 : size);
    if (block != nullptr) ++gHeld;
    return block;
}

void ZynFree(void* address)
{
    if (address == nullptr) return;
    --gHeld;
    free(address);
}
