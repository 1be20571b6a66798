// Readers of computed styles for the box style steps: after the compute step
// every length but a percentage is pixels, integer or thousandths.
#include <climits>

#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_style_box.h"

namespace {

// Null both for a missing property and for one holding a keyword such as auto, so callers need
// only one test before reading the number.
const TStyleTuple* Number(const TStyleReader* reader, int32_t name)
{
    const TStyleTuple* t = TStyleReader_FindTuple(reader, name);
    return t && t->fEnum == TOVA_STYLE_ENUM_ANON ? t : nullptr;
}

bool IsPercent(const TStyleTuple* t) { return (t->fFlag & TOVA_STYLE_UNITMASK) == TOVA_STYLE_UNIT_PERCENT; }

int32_t Whole(const TStyleTuple* t)
{
    const int32_t v = TStyleTuple_Word(t, 0);
    // A float tuple holds thousandths and the division truncates toward zero: 12750 gives 12 and
    // -1500 gives -1.
    return t->fType == TOVA_STYLE_TUPLE_FLOAT ? v / 1000 : v;
}

// A length in pixels, a percentage taken of `base` (0 when base is not positive).
int32_t Resolved(const TStyleTuple* t, int32_t base)
{
    if (!IsPercent(t)) return Whole(t);
    const int32_t v = TStyleTuple_Word(t, 0);
    // Both tuple types are brought to thousandths of a percent, so an integer 50 becomes 50000.
    // The product is 64-bit because an integer above 2147483 would overflow 32 bits; the next line
    // then clamps it.
    const int64_t thousandths = t->fType == TOVA_STYLE_TUPLE_FLOAT ? v : int64_t(v) * 1000;
    const int32_t held = thousandths > INT_MAX ? INT_MAX : thousandths < INT_MIN ? INT_MIN : int32_t(thousandths);
    return base > 0 ? TPageEditor_PercentOf(base, held) : 0;
}

}  // namespace

// Returns -1 when width is missing, a keyword or a percentage, since no base is at hand here.
int32_t TStyleReader_PixelWidth(const TStyleReader* reader)
{
    const TStyleTuple* t = Number(reader, TOVA_STYLE_NAME_WIDTH);
    return t && !IsPercent(t) ? Whole(t) : -1;
}

void TStyleReader_ResolvedSides(const TStyleReader* reader, int32_t out_values[4], int32_t base, int32_t first_name)
{
    // Relies on the four names being consecutive, in the same side order as the output array.
    for (int32_t side = 0; side < 4; ++side) {
        out_values[side] = 0;
        if (const TStyleTuple* t = Number(reader, first_name + side)) out_values[side] = Resolved(t, base);
    }
}

void TStyleReader_MarginsWithAuto(const TStyleReader* reader, int32_t out_margins[4], int32_t base,
                                  tova_bool* out_left_auto, int32_t* out_left_origin, tova_bool* out_right_auto,
                                  int32_t* out_right_origin)
{
    *out_left_auto = *out_right_auto = tova_false;
    *out_left_origin = *out_right_origin = TOVA_STYLE_ORIGIN_DEFAULT;
    for (int32_t side = 0; side < 4; ++side) {
        out_margins[side] = 0;
        // Looked up directly because Number would hide the auto keyword.
        const TStyleTuple* t = TStyleReader_FindTuple(reader, TOVA_STYLE_NAME_MARGIN_TOP + side);
        if (!t) continue;
        if (t->fEnum == TOVA_STYLE_ENUM_AUTO) {
            // Auto is reported for left and right only; an auto top or bottom margin just stays 0.
            if (side == TOVA_EDITOR_SIDE_LEFT || side == TOVA_EDITOR_SIDE_RIGHT) {
                *(side == TOVA_EDITOR_SIDE_LEFT ? out_left_auto : out_right_auto) = tova_true;
                *(side == TOVA_EDITOR_SIDE_LEFT ? out_left_origin : out_right_origin) = t->fFlag & TOVA_STYLE_ORIGINMASK;
            }
            continue;
        }
        if (t->fEnum == TOVA_STYLE_ENUM_ANON) out_margins[side] = Resolved(t, base);
    }
}

void TStyleReader_PixelSides(const TStyleReader* reader, int32_t out_values[4], int32_t first_name)
{
    // Base 0 turns every percentage side into 0.
    TStyleReader_ResolvedSides(reader, out_values, 0, first_name);
}

int32_t TStyleReader_PixelTextIndent(const TStyleReader* reader)
{
    const TStyleTuple* t = Number(reader, TOVA_STYLE_NAME_TEXT_INDENT);
    // Stricter than the width reader: any unit other than px gives 0, not just a percentage.
    return t && (t->fFlag & TOVA_STYLE_UNITMASK) == TOVA_STYLE_UNIT_PX ? Whole(t) : 0;
}
