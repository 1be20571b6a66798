// Stand-ins of the line code's neighbours (see the header).
#include "tova/libwww/layout/tova_lines_neighbours.h"

#include "tova/libwww/browser/tova_depot_font.h"
#include "tova/libwww/layout/tova_editor_private.h"

#include <climits>

namespace tova2 {

int32_t TPageDepot_MeasureText(TPageDepot* depot, uint32_t font, const char* text, int32_t length)
{
    TPageFont item{};
    const int32_t height = font && depot && TPageDepot_ReadFont(depot, font, &item) ? item.fMetrics[2] : 16;
    const int32_t per_byte = height / 2 > 0 ? height / 2 : 1;
    return text != nullptr && length > 0 ? per_byte * length : 0;
}

void TPageEditor_PositionedAutoSides(TPageEditor*, tova_pix, tova_bool* out_x_auto, tova_bool* out_y_auto)
{
    *out_x_auto = *out_y_auto = tova_true;
}

void TPageEditor_SetStaticPosition(TPageEditor* self, tova_pix in_block, int32_t in_x, int32_t in_y)
{
    EditItem<TEditorBlockItem>(self, in_block, [&](TEditorBlockItem* r) {
        if (in_x != INT_MIN)
            r->fX = in_x;
        if (in_y != INT_MIN)
            r->fY = in_y;
    });
}

int32_t TPageEditor_MarkerGapPref(TPageEditor*) { return 4; }

}  // namespace tova2
