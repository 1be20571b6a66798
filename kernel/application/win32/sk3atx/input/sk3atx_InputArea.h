// Host layer: what the input area keeps during one run of the core.
#pragma once

#include <cstdint>

struct TInputArea {
    // Held keys, one bit per virtual key 0 to 255.
    uint32_t fHeldKeys[8];
};
