// Pix tables: open addressing with linear probing, grown by doubling at half load.
#include "tova/libwww/layout/tova_editor_pixtable.h"

#include <climits>
#include <cstdlib>

namespace {

// The product's top bits: its low bits depend on the key's low bits alone,
// so keys that share those, as many items of the layout's bag do, would all
// probe one run of slots.
uint32_t SlotOf(tova_pix key, int32_t capacity)
{
    return (key * 2654435761u) >> (32 - __builtin_ctz(uint32_t(capacity)));
}

}  // namespace

TPixSlot* TPixTable_Find(TPixTable* table, tova_pix key)
{
    if (!table->fSlots || !key) return nullptr;
    const uint32_t mask = uint32_t(table->fCapacity - 1);
    for (uint32_t at = SlotOf(key, table->fCapacity);; at = (at + 1) & mask) {
        TPixSlot* slot = &table->fSlots[at];
        if (slot->fStamp != table->fStamp) return nullptr;
        if (slot->fKey == key) return slot;
    }
}

TPixSlot* TPixTable_Put(TPixTable* table, tova_pix key)
{
    if (!key) return nullptr;
    if (TPixSlot* slot = TPixTable_Find(table, key)) return slot;
    if ((table->fCount + 1) * 2 > table->fCapacity) {
        const int32_t capacity = table->fCapacity ? table->fCapacity * 2 : 64;
        if (capacity > INT32_MAX / int32_t(sizeof(TPixSlot)) / 2) return nullptr;
        auto* slots = static_cast<TPixSlot*>(std::calloc(size_t(capacity), sizeof(TPixSlot)));
        if (!slots) return nullptr;
        TPixTable grown{slots, capacity, 0, 1};
        for (int32_t i = 0; i < table->fCapacity; ++i) {
            const TPixSlot& old = table->fSlots[i];
            if (old.fStamp != table->fStamp) continue;
            TPixSlot* moved = TPixTable_Put(&grown, old.fKey);
            moved->fA = old.fA;
            moved->fB = old.fB;
        }
        std::free(table->fSlots);
        *table = grown;
    }
    const uint32_t mask = uint32_t(table->fCapacity - 1);
    uint32_t at = SlotOf(key, table->fCapacity);
    while (table->fSlots[at].fStamp == table->fStamp) at = (at + 1) & mask;
    table->fSlots[at] = {key, table->fStamp, 0, 0};
    ++table->fCount;
    return &table->fSlots[at];
}

void TPixTable_Clear(TPixTable* table)
{
    table->fCount = 0;
    // A stamp that comes round again must find no slot bearing it.
    if (++table->fStamp == 0 && table->fSlots) {
        for (int32_t i = 0; i < table->fCapacity; ++i) table->fSlots[i].fStamp = 0;
        table->fStamp = 1;
    }
}

void TPixTable_Free(TPixTable* table)
{
    std::free(table->fSlots);
    *table = TPixTable{};
}
