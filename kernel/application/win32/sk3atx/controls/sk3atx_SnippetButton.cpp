// Host layer: the snippet buttons that stand for form components on snippet-card pages.
#include "application/win32/sk3atx/controls/sk3atx_SnippetButton.h"

void SnipTable_Clear(TSnipTable* table)
{
    for (TSnipEntry& e : table->entries)
        e = TSnipEntry{nullptr, 0};
}

tova_bool SnipTable_Add(TSnipTable* table, const void* component, uint32_t button)
{
    if (!component)
        return 0;
    for (TSnipEntry& e : table->entries)
        if (!e.component) {
            e = TSnipEntry{component, button};
            return 1;
        }
    return 0;
}

TSnipEntry* SnipTable_Find(TSnipTable* table, const void* component)
{
    if (!component)
        return nullptr;
    for (TSnipEntry& e : table->entries)
        if (e.component == component)
            return &e;
    return nullptr;
}

tova_bool SnipTable_Remove(TSnipTable* table, const void* component)
{
    TSnipEntry* e = SnipTable_Find(table, component);
    if (!e)
        return 0;
    *e = TSnipEntry{nullptr, 0};
    return 1;
}

int32_t SnipButton_SizeProperty(int32_t property, int32_t* value, int32_t* index, int32_t* secondIndex)
{
    if (property == 16) {
        *index = kSnip_ButtonWidth;
        *secondIndex = kSnip_ButtonHeight;
        return 1;
    }
    if (property == 17) {
        *value = kSnip_ButtonWidth;
        *index = kSnip_ButtonHeight;
        return 1;
    }
    return 0;
}
