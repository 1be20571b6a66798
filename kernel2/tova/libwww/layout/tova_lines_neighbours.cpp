// Stand-ins of the line code's neighbours (see the header).
#include "tova/libwww/layout/tova_lines_neighbours.h"

#include "tova/libwww/layout/tova_editor_private.h"

#include <climits>

namespace tova2 {

// Gives line layout constant answers and stores a positioned block's static position directly in
// the block item.
void TPageEditor_PositionedAutoSides(TPageEditor*, tova_pix, tova_bool* out_x_auto, tova_bool* out_y_auto)
{
    *out_x_auto = *out_y_auto = tova_true;
}

void TPageEditor_SetStaticPosition(TPageEditor* self, tova_pix in_block, int32_t in_x, int32_t in_y)
{
    EditItem<TEditorBlockItem>(self, in_block, [&](TEditorBlockItem* r) {
        // The axes are tested separately: (INT_MIN, 12) keeps fX and sets fY to 12.
        if (in_x != INT_MIN)
            r->fX = in_x;
        if (in_y != INT_MIN)
            r->fY = in_y;
    });
}

int32_t TPageEditor_MarkerGapPref(TPageEditor*) { return 4; }

}  // namespace tova2
