// What the table files share inside the layout: the assertion report that
// goes on, and the float base and block that hold a cell's or caption's
// content.
#pragma once

#include "tova/libwww/layout/tova_editor_private.h"

namespace tova2::table {

inline void Check(bool holds, const char* expression)
{
    if (!holds)
        tovaDebugAssertFailPeer(expression, __FILE__, __LINE__, nullptr, nullptr);
}

inline int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
inline int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

// amount * part / whole without overflow in between; 0 for a zero whole.
inline int32_t Share(int64_t amount, int64_t part, int64_t whole)
{
    return whole != 0 ? int32_t(amount * part / whole) : 0;
}

// The float base under a TCELL or TCAPTION, nil when none.
inline tova_pix ContentBase(TPageEditor* self, tova_pix part)
{
    const tova_pix base = TTree_FirstChild(&self->fTree, part);
    return IsType(self, base, TOVA_EDITOR_TYPEID_FLOATBASE) ? base : tova_pix_nil;
}

// The BLOCK in that float base, nil when none.
inline tova_pix ContentBlock(TPageEditor* self, tova_pix part)
{
    const tova_pix base = ContentBase(self, part);
    const tova_pix block = base == tova_pix_nil ? tova_pix_nil : TTree_FirstChild(&self->fTree, base);
    return IsType(self, block, TOVA_EDITOR_TYPEID_BLOCK) ? block : tova_pix_nil;
}

}  // namespace tova2::table
