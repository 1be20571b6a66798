// Document tree: what the tree's own files share of its items.
#pragma once

#include "tova/libwww/netdoc/tova_outline.h"

// A copy of the item body's first words; never kept across an allocation.
TOutlineItem TPageOutline_CopyItem(TPageOutline* self, tova_pix pix);

inline bool TOutline_IsElementID(int32_t id)
{
    return id == TOVA_OUTLINE_TYPEID_ELEMENT || id == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT;
}
