// Memory diagnostics: category names, memory maps, statistics and tank lookups.
//
// Meant for a debugger or a debug command while nothing else allocates: none of
// these takes the memory mutex or changes the tank. Output goes to the debug
// print peers.
#pragma once

#include "tova/libtova/tank/tova_memory.h"

// The display name of a category id ("[]" for an unknown id); *out_length gets its length.
const char* tova_std_memory_debug_category_name(uint32_t id, int32_t* out_length);
// The names of a category word's ids, innermost first, in one static buffer
// that the next call overwrites.
const char* tova_std_memory_debug_category_names(uint32_t word);
tova_bool tova_std_memory_debug_has_category(uint32_t word, uint32_t id);
// The category word recorded for a block of fixed memory or a handle's block.
uint32_t tova_std_memory_debug_from(const void* block);
// Replaces the category word recorded for a block in use (the interned
// strings name their last four kinds of holders this way).
void tova_std_memory_debug_set_from(const void* block, uint32_t word);

void tova_std_memory_debug_dump_map(tova_bool detail);
void tova_std_memory_debug_dump_contents(tova_bool detail);
void tova_std_memory_debug_dump_statistics();

// Free bytes of all tanks; *out_largest gets the longest free run in blocks.
int32_t tova_std_memory_free_bytes(int32_t* out_largest);
TTank* tova_tank_memory_debug_memory_to_tank(const void* address);
tova_bool tova_std_memory_debug_tank_index(TTank* tank, int32_t* out_tanknum, int32_t* out_alltanknum);
