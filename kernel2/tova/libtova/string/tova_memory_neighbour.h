// The category word recorded with a handle's block, read and replaced in
// place. It belongs with the memory manager; it is here until the manager
// gives it.
#pragma once

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

uint32_t tova_std_handle_get_from(tova_handle handle);
void tova_std_handle_set_from(tova_handle handle, uint32_t word);

}  // namespace tova2
