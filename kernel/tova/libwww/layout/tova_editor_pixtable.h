// Pix tables: small open-addressed tables from an item to two words, for
// what the layout code learns once by walking the tree and looks up again.
// They are the simulator's own look-ups, not records of the handset's, so
// they take the host's memory: a page that fills the tank keeps them, where
// losing them would turn every look-up into a walk of the tree.
#pragma once

#include "tova/libtova/tova_base.h"

// A slot counts only while it bears its table's stamp, so a table empties in
// one step; a zeroed table is empty and holds no memory.
struct TPixSlot {
    tova_pix fKey;
    uint32_t fStamp;
    uint32_t fA, fB;
};
struct TPixTable {
    TPixSlot* fSlots;
    int32_t fCapacity;  // a power of two
    int32_t fCount;
    uint32_t fStamp;
};

// The slot of `key`, nil when the table has none.
TPixSlot* TPixTable_Find(TPixTable* table, tova_pix key);
// The slot of `key`, a new one with both words 0 when the table had none;
// nil when there is no memory for a larger table (the table is unchanged).
TPixSlot* TPixTable_Put(TPixTable* table, tova_pix key);
void TPixTable_Clear(TPixTable* table);
// Empties the table and gives its memory back.
void TPixTable_Free(TPixTable* table);
