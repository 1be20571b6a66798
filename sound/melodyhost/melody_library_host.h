// What a kernel that plays melodies does with the melody sound library: find
// and load its file, take and check its entry block, and fill the player's
// creation record from the library's capabilities. Both kernel lines load
// the library this way; each keeps its own player around it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/sys/library.h"
#include "sound/tonelib5zq/tl_api.h"

inline constexpr char kMelodyLibraryEntryName[] = "SoundLibraryQto5Entry";
inline constexpr int32_t kMelodyCreationRecordSize = 168;
inline constexpr int32_t kMelodyCapabilityRecordSize = 24;

// True when the block's size words are the ones this kernel was built for.
bool MelodyLibrary_EntryFits(const SoundLibraryQto5API* entry);

// Loads the first of the names (kernel names such as "Lib\tonelib5.dll")
// that yields a fitting entry block. The names are relative: the current
// folder first, which the control makes the kernel's own; then, as the
// handset's system searches a relative name, the program's folder, where the
// libraries are installed when the kernel has no folder of its own or the
// user started the program from another folder. The entry block, or nullptr
// (and `library` left empty).
const SoundLibraryQto5API* MelodyLibrary_Open(std::initializer_list<std::string_view> names,
                                              plat::Library* library);

// The library's capability record (its size word first), as the library
// fills it over the values it documents (1, 4, 4, 8, 128), which stay where
// it writes nothing. The capability function's result: 0 when it answered,
// -1 when the block has none.
using TMelodyCapabilities = uint32_t[kMelodyCapabilityRecordSize / 4];
int32_t MelodyLibrary_ReadCapabilities(const SoundLibraryQto5API* entry, TMelodyCapabilities& caps);

// The creation record as the capabilities fill it: words 2 to 4 at 4, twice
// word 5 at 156 and unit gains at 160 and 164, every other byte 0. With
// `channel_table` the record also holds sixteen unassigned channel pairs
// (-1, 0) from 24 and the 4 at 152.
void MelodyLibrary_FillCreationRecord(const TMelodyCapabilities& caps, bool channel_table,
                                      uint8_t (&record)[kMelodyCreationRecordSize]);
