// Second-line memory manager: one host area of 4 KB blocks with fixed blocks,
// fragments, movable handles and vhandles, compaction and new-handlers.
//
// It is the single-heap manager that the BREK08-2nd first-line build also
// runs on; the second line reaches it under its own namespace.
#pragma once

#include "tova/libtova/tova_base.h"

#include "kernel/generations/brek08-2nd/memory/tova_memory.h"

namespace tova2 {

using brek082::TMemMapEntry;
using brek082::TMemoryState;
using brek082::tova_lib_finalize;
using brek082::tova_lib_initialize;
using brek082::tova_memory_from_name;
using brek082::tova_memory_new_handler;
using brek082::tova_memory_notify_proc;
using brek082::tova_memory_state;
using brek082::tova_std_handle_alloc;
using brek082::tova_std_handle_calloc;
using brek082::tova_std_handle_free;
using brek082::tova_std_handle_lock;
using brek082::tova_std_handle_locate_d;
using brek082::tova_std_handle_size;
using brek082::tova_std_handle_unlock;
using brek082::tova_std_handle_unlocate_d;
using brek082::tova_std_handle_zeroalloc;
using brek082::tova_std_memory_alloc;
using brek082::tova_std_memory_clear_new_handler;
using brek082::tova_std_memory_compact;
using brek082::tova_std_memory_debug_set_notify_proc;
using brek082::tova_std_memory_disable_compact;
using brek082::tova_std_memory_finalize;
using brek082::tova_std_memory_free;
using brek082::tova_std_memory_initialize;
using brek082::tova_std_memory_realloc;
using brek082::tova_std_memory_set_mutex;
using brek082::tova_std_memory_set_new_handler;
using brek082::tova_std_memory_zeroalloc;
using brek082::tova_std_vhandle_alloc;
using brek082::tova_std_vhandle_calloc;
using brek082::tova_std_vhandle_free;
using brek082::tova_std_vhandle_lock;
using brek082::tova_std_vhandle_locate_d;
using brek082::tova_std_vhandle_realloc;
using brek082::tova_std_vhandle_size;
using brek082::tova_std_vhandle_unlock;
using brek082::tova_std_vhandle_unlocate_d;
using brek082::tova_std_vhandle_zeroalloc;
using brek082::TOVA_MEMORY_AREA_BYTES;
using brek082::TOVA_MEMORY_BSIZE;

}  // namespace tova2
