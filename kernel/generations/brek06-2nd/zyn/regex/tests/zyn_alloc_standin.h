// Stand-in of the scan library's allocator for the matcher's tests and fuzz target: the least form (the process heap, no budget).
#pragma once

#include <cstdint>

// From now on the allocation after `successes` more succeed fails (-1: none fails).
void ZynAllocStandIn_FailAfter(int32_t successes);
// Blocks handed out and not yet freed.
int32_t ZynAllocStandIn_Held();
