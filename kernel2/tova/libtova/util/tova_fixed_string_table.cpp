// The least form of the fixed strings' table reset: this library holds no
// fixed-string table yet, so there is nothing to empty. The fixed-string
// module replaces the inside with the clearing of its buckets.
#include "tova/libtova/util/tova_fixed_string_table.h"

namespace tova2 {

tova_bool TFixedString_ResetTable() { return tova_true; }

}  // namespace tova2
