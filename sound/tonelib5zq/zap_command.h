// The sound command layer's set-up.
#pragma once

#include <cstdint>

// Command 1: sizes and carves the work-memory pool for `slots` playback
// slots; false when the pool cannot be allocated.
bool zap_CommandInitialise(int32_t slots);
int32_t zap_CommandSlotCount();
// Gives the layer's memory back (library detach).
void zap_CommandFinalise();
