// The fixed strings' bucket table as the core library's start sees it.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

// Empties the 256 buckets of the fixed-string table; non-zero.
tova_bool TFixedString_ResetTable();

}  // namespace tova2
