// Host layer: the snippet buttons that stand for form components on snippet-card pages.
#pragma once

#include <cstdint>

#include "tova/libtova/tova_base.h"

// The size every component with a snippet button reports.
inline constexpr int32_t kSnip_ButtonWidth = 140;
inline constexpr int32_t kSnip_ButtonHeight = 44;
inline constexpr int32_t kSnip_TableSize = 6;

// One component and its button window (a 32-bit window handle); a nil
// component marks a free entry.
struct TSnipEntry {
    const void* component;
    uint32_t button;
};

// Library-wide, on the user-interface thread only.
struct TSnipTable {
    TSnipEntry entries[kSnip_TableSize];
};

void SnipTable_Clear(TSnipTable* table);
// Fills the first free entry; false (the button stays unrecorded) when all six are used.
tova_bool SnipTable_Add(TSnipTable* table, const void* component, uint32_t button);
// The entry of a component, nil for none (and for a nil component).
TSnipEntry* SnipTable_Find(TSnipTable* table, const void* component);
// Frees a component's entry; false when it had none.
tova_bool SnipTable_Remove(TSnipTable* table, const void* component);

// What a component with a snippet button answers after the toolkit:
// property 16 (preferred size) puts 140 and 44 into the index words,
// property 17 (size) into the value and index words; 1 for these two, 0
// (nothing written) for any other.
int32_t SnipButton_SizeProperty(int32_t property, int32_t* value, int32_t* index, int32_t* secondIndex);
