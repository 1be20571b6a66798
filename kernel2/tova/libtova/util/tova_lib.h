// Start and end of the second line's core library.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

// Starts the memory manager on the area, seeds the random numbers with 1 and
// empties the fixed-string table. False, with nothing else started, when
// the manager cannot start on the area.
[[nodiscard]] tova_bool tova_lib_initialize(void* area, int32_t size);
// The memory manager's finalise result.
tova_bool tova_lib_finalize();

}  // namespace tova2
