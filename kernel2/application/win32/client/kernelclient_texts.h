// Host layer: the rows of the host core's text table that the browser client
// shows, until the host's label table is built. The texts are the first
// line's, which has them under other row numbers.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

// Row `index` in English (nonzero) or Japanese (0, CP932); "" for a row this
// table does not hold.
const char* KernelHostCore_TextRow(int32_t index, int32_t english);

}  // namespace tova2
