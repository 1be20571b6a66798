// Second-line host layer: the memory area and the memory mutex of the kernel.
//
// The browser start takes the area before any kernel module runs and starts
// the memory manager on it, then hands the manager the one critical section
// that the memory-mutex peers wrap; the browser end finalises the manager last
// and gives the area back.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

inline constexpr int32_t HOSTMEMORY_AREA_BYTES = 8388608;

// False when the area cannot be had (the browser start then answers 2) or the
// manager refuses it; nothing is then held.
bool HostMemory_Start();
// Finalises the manager (its checks report what is still held) and frees the
// area and the mutex. Nothing happens when no area is held.
void HostMemory_End();
bool HostMemory_Started();

}  // namespace tova2
