// Start and end of the second line's core library.
#include "tova/libtova/util/tova_lib.h"

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/token/tova_random.h"
#include "tova/libtova/util/tova_fixed_string_table.h"

namespace tova2 {

tova_bool tova_lib_initialize(void* area, int32_t size)
{
    // The rest of the library allocates from the manager: without it nothing
    // may be reported as started.
    if (!tova_std_memory_initialize(area, size))
        return tova_false;
    tova_random_seed(1);
    return TFixedString_ResetTable();
}

tova_bool tova_lib_finalize() { return tova_std_memory_finalize(); }

}  // namespace tova2
