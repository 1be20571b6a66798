// Element styles: the tuple and property readers of an open view, with the
// defaults record's values for absent properties.
#include "tova/libwww/css/tova_cssparser.h"
#include "tova/libwww/layout/tova_layout_neighbours.h"
#include "tova/libwww/layout/tova_style.h"
#include "tova/libwww/layout/tova_style_private.h"

#include <climits>

namespace tova2 {

namespace {

// The reference points into the store's own defaults record, so nothing is copied. The view, its
// store and the record must all be non-null, since each is dereferenced unchecked.
const TElementStyleDefaults& Defaults(const TElementStyleView* view) { return *view->fStore->fDefaults; }

// The absent value is used only when no tuple exists. A tuple that is present returns its enum as
// it stands, including TOVA_STYLE_ENUM_ANON and TOVA_STYLE_ENUM_INHERIT, so callers that care must
// test for those.
int32_t EnumOr(const TElementStyleView* view, int32_t id, int32_t absent)
{
    int32_t e = 0;
    return TElementStyle_TupleEnum(view, id, &e) ? e : absent;
}

// Lets every reader built on it take a null out_unit from callers that don't need the unit.
void SetUnit(int32_t* out_unit, int32_t unit)
{
    if (out_unit)
        *out_unit = unit;
}

// A length whose keyword `none_keyword` (auto, or none for a limit) reads as
// absent; `must_be_value` checks that any other keyword is a plain value.
int32_t LengthOr(const TElementStyleView* view, int32_t id, int32_t absent, int32_t none_keyword, bool must_be_value,
                 int32_t* out_unit)
{
    int32_t e = 0;
    int32_t value = 0;
    int32_t unit = TOVA_STYLE_UNIT_PX;
    if (!TElementStyle_TupleEnumValue(view, id, &e, &value, &unit) || e == none_keyword) {
        SetUnit(out_unit, TOVA_STYLE_UNIT_PX);
        return absent;
    }
    // Without this flag a different keyword isn't checked, and the integer held in its tuple is
    // returned.
    if (must_be_value)
        TOVA_ASSERT(e == TOVA_STYLE_ENUM_ANON);
    SetUnit(out_unit, unit);
    return value;
}

// For properties whose initial keyword is auto. The caller picks the absent value, because widths
// and offsets need different ones.
int32_t ValueOrAuto(const TElementStyleView* view, int32_t id, int32_t absent, int32_t* out_unit)
{
    return LengthOr(view, id, absent, TOVA_STYLE_ENUM_AUTO, true, out_unit);
}

int32_t ValueOrNone(const TElementStyleView* view, int32_t id, int32_t absent, int32_t* out_unit)
{
    return LengthOr(view, id, absent, TOVA_STYLE_ENUM_NONE, false, out_unit);
}

// Absent and an explicit none both give 0, so callers see one "no image" result and can't tell the
// two apart.
uint32_t URLUnlessNone(const TElementStyleView* view, int32_t id)
{
    int32_t e = 0;
    uint32_t url = 0;
    if (!TElementStyle_TupleURL(view, id, &e, &url) || e == TOVA_STYLE_ENUM_NONE)
        return 0;
    return url;
}

// The mask has 32 bits and ids are folded into it modulo 32, so ids 3 and 35 share bit 3. A set
// bit therefore means only that some id with that remainder may be present, and callers must still
// look up each tuple. Both ends of the range are included, and first must not be greater than last
// or nothing is tested.
bool AnyMaskBit(const TElementStyleView* view, int32_t first, int32_t last)
{
    for (int32_t id = first; id <= last; ++id)
        if (view->fMask & (1u << (uint32_t(id) & 31)))
            return true;
    return false;
}

// Reads only the view's tuple. An absent property becomes -1 here, and the collapse value in the
// defaults record isn't consulted, unlike in TElementStyle_BorderCollapse.
bool IsCollapsed(const TElementStyleView* view)
{
    return EnumOr(view, TOVA_STYLE_NAME_BORDER_COLLAPSE, -1) == TOVA_STYLE_ENUM_COLLAPSE;
}

}  // namespace

// ---- Tuple readers ------------------------------------------------------------------
tova_bool TElementStyle_TupleEnum(const TElementStyleView* view, int32_t id, int32_t* out_enum)
{
    // As in the other tuple readers, a missing tuple returns false and leaves the output
    // untouched. Callers must either initialise the variable or use it only after a true result.
    const TStyleTuple* tuple = TElementStyle_FindTuple(view, id);
    if (!tuple)
        return tova_false;
    *out_enum = tuple->fEnum;
    return tova_true;
}

// Returns the raw integer without looking at the tuple's type or enum, so it suits properties
// where the caller needs no keyword test.
tova_bool TElementStyle_TupleValue(const TElementStyleView* view, int32_t id, int32_t* out_value)
{
    const TStyleTuple* tuple = TElementStyle_FindTuple(view, id);
    if (!tuple)
        return tova_false;
    *out_value = tuple->uObject.fInteger;
    return tova_true;
}

tova_bool TElementStyle_TupleValueUnit(const TElementStyleView* view, int32_t id, int32_t* out_value,
                                       int32_t* out_unit)
{
    const TStyleTuple* tuple = TElementStyle_FindTuple(view, id);
    if (!tuple)
        return tova_false;
    *out_value = tuple->uObject.fInteger;
    // The flag word is masked so that only its unit bits reach the caller.
    SetUnit(out_unit, tuple->fFlag & TOVA_STYLE_UNITMASK);
    return tova_true;
}

// Gives the keyword and the number together. The number is a plain value only when the enum is
// TOVA_STYLE_ENUM_ANON, so callers test the enum before using it. out_enum and out_value must be
// non-null; out_unit may be null.
tova_bool TElementStyle_TupleEnumValue(const TElementStyleView* view, int32_t id, int32_t* out_enum,
                                       int32_t* out_value, int32_t* out_unit)
{
    const TStyleTuple* tuple = TElementStyle_FindTuple(view, id);
    if (!tuple)
        return tova_false;
    *out_enum = tuple->fEnum;
    *out_value = tuple->uObject.fInteger;
    SetUnit(out_unit, tuple->fFlag & TOVA_STYLE_UNITMASK);
    return tova_true;
}

tova_bool TElementStyle_TuplePairAxis(const TElementStyleView* view, int32_t id, int32_t axis, int32_t* out_enum,
                                      int32_t* out_value, int32_t* out_unit)
{
    const TStyleTuple* tuple = TElementStyle_FindTuple(view, id);
    if (!tuple)
        return tova_false;
    *out_enum = tuple->fEnum;
    // Axis 0 selects x and any other number selects y. Each half has its own flags, so a pair can
    // mix units, such as a percentage across and pixels down, while the one enum covers both
    // halves.
    if (axis == 0) {
        *out_value = tuple->uObject.fPair.fX;
        SetUnit(out_unit, tuple->uObject.fPair.fFlagX & TOVA_STYLE_UNITMASK);
    } else {
        *out_value = tuple->uObject.fPair.fY;
        SetUnit(out_unit, tuple->uObject.fPair.fFlagY & TOVA_STYLE_UNITMASK);
    }
    return tova_true;
}

tova_bool TElementStyle_TuplePair(const TElementStyleView* view, int32_t id, int32_t* out_x, int32_t* out_y)
{
    const TStyleTuple* tuple = TElementStyle_FindTuple(view, id);
    if (!tuple)
        return tova_false;
    // Either output may be null here, so a caller can ask for one half. The units of the pair
    // aren't reported.
    if (out_x)
        *out_x = tuple->uObject.fPair.fX;
    if (out_y)
        *out_y = tuple->uObject.fPair.fY;
    return tova_true;
}

tova_bool TElementStyle_TupleURL(const TElementStyleView* view, int32_t id, int32_t* out_enum, uint32_t* out_url)
{
    const TStyleTuple* tuple = TElementStyle_FindTuple(view, id);
    if (!tuple)
        return tova_false;
    // The handle is read as a URL, so the tuple must have been stored with that type.
    TOVA_ASSERT(tuple->fType == TOVA_STYLE_TUPLE_URL);
    *out_enum = tuple->fEnum;
    *out_url = tuple->uObject.fHandle;
    return tova_true;
}

tova_bool TElementStyle_TupleString(const TElementStyleView* view, int32_t id, uint32_t* out_string)
{
    const TStyleTuple* tuple = TElementStyle_FindTuple(view, id);
    if (!tuple)
        return tova_false;
    // String handles have the same rule as URL handles: the stored type must match the reader.
    TOVA_ASSERT(tuple->fType == TOVA_STYLE_TUPLE_STRING);
    *out_string = tuple->uObject.fHandle;
    return tova_true;
}

// ---- Property readers ---------------------------------------------------------------
int32_t TElementStyle_Display(const TElementStyleView* view)
{
    // The usual pattern for keyword properties: the element's own tuple wins, and the defaults
    // record answers only when there is none.
    return EnumOr(view, TOVA_STYLE_NAME_DISPLAY, int32_t(Defaults(view).fDisplay));
}

int32_t TElementStyle_Float(const TElementStyleView* view)
{
    return EnumOr(view, TOVA_STYLE_NAME_FLOAT, int32_t(Defaults(view).fFloat));
}

int32_t TElementStyle_Position(const TElementStyleView* view)
{
    return EnumOr(view, TOVA_STYLE_NAME_POSITION, int32_t(Defaults(view).fPosition));
}

// Works for any property id. An absent property isn't reported as inherit.
tova_bool TElementStyle_IsInherit(const TElementStyleView* view, int32_t id)
{
    return EnumOr(view, id, -1) == TOVA_STYLE_ENUM_INHERIT ? tova_true : tova_false;
}

tova_bool TElementStyle_InputRequired(const TElementStyleView* view)
{
    return EnumOr(view, TOVA_STYLE_NAME_WAP_INPUT_REQUIRED, -1) == TOVA_STYLE_ENUM_TRUE ? tova_true : tova_false;
}

uint32_t TElementStyle_InputFormat(const TElementStyleView* view)
{
    uint32_t string = 0;
    // A handle of 0 stands for "no input format".
    return TElementStyle_TupleString(view, TOVA_STYLE_NAME_WAP_INPUT_FORMAT, &string) ? string : 0;
}

void TElementStyle_LineHeight(const TElementStyleView* view, int32_t* out_px, int32_t* out_percent)
{
    *out_px = -1;
    *out_percent = Defaults(view).fLineHeightPercent;
    // Both outputs are already set to the fallback, pixels at -1 and the default percentage, so
    // every early return below leaves a usable pair. An absent tuple and the keyword normal both
    // keep it.
    const TStyleTuple* tuple = TElementStyle_FindTuple(view, TOVA_STYLE_NAME_LINE_HEIGHT);
    if (!tuple || tuple->fEnum == TOVA_STYLE_ENUM_NORMAL)
        return;
    if (tuple->fEnum != TOVA_STYLE_ENUM_ANON) {
        TOVA_STYLE_CHECK_FAILED("tuple->uObject.fEnum == TOVA_STYLE_ENUM_NORMAL");
        return;
    }
    const int32_t unit = tuple->fFlag & TOVA_STYLE_UNITMASK;
    if (tuple->fType == TOVA_STYLE_TUPLE_INTEGER) {
        // A wrong unit is reported but doesn't stop the read: the number is still used as pixels.
        // The percentage is then set to -1 so that the caller sees which of the two outputs
        // applies.
        if (unit != TOVA_STYLE_UNIT_PX)
            TOVA_STYLE_CHECK_FAILED("(tuple->uObject.fFlag & TOVA_STYLE_UNITMASK) == TOVA_STYLE_UNIT_PX");
        *out_px = tuple->uObject.fInteger;
        *out_percent = -1;
    } else if (tuple->fType == TOVA_STYLE_TUPLE_FLOAT) {
        // The multiplier is fixed point with 8 fraction bits. A line height of 1.5 is held as 384,
        // and 384 * 100 / 256 gives 150 percent; 307, about 1.2, gives 119 because the division
        // truncates. The 64-bit step keeps the product from overflowing for stored values above
        // 21474836.
        if (unit != TOVA_STYLE_UNIT_NONE)
            TOVA_STYLE_CHECK_FAILED("(tuple->uObject.fFlag & TOVA_STYLE_UNITMASK) == TOVA_STYLE_UNIT_NONE");
        *out_px = -1;
        *out_percent = int32_t(int64_t(tuple->uObject.fInteger) * 100 / 256);
    } else {
        // Any other tuple type is reported, and the fallback pair set at the top remains.
        TOVA_STYLE_CHECK_FAILED("tova_false");
    }
}

void TElementStyle_VerticalAlign(const TElementStyleView* view, int32_t* out_enum, int32_t* out_value,
                                 int32_t* out_unit)
{
    int32_t e = 0;
    int32_t value = 0;
    int32_t unit = 0;
    if (!TElementStyle_TupleEnumValue(view, TOVA_STYLE_NAME_VERTICAL_ALIGN, &e, &value, &unit)) {
        *out_enum = int32_t(Defaults(view).fVerticalAlign);
        *out_value = 0;
        *out_unit = 0;
        return;
    }
    // A plain value must be in pixels or percent. For a keyword, the value and unit are written as
    // 0 below, so leftovers in the tuple never reach the caller.
    TOVA_IF_THEN(e == TOVA_STYLE_ENUM_ANON, unit == TOVA_STYLE_UNIT_PX || unit == TOVA_STYLE_UNIT_PERCENT);
    *out_enum = e;
    *out_value = e == TOVA_STYLE_ENUM_ANON ? value : 0;
    *out_unit = e == TOVA_STYLE_ENUM_ANON ? unit : 0;
}

// Has three outcomes: TOVA_STYLE_ENUM_ANON when the property is absent, the enum itself for the
// cases listed, and the defaults record's cell alignment for any other keyword. The absent case
// doesn't use the record, so the caller can tell it from a keyword that cells don't take.
int32_t TElementStyle_CellVerticalAlign(const TElementStyleView* view)
{
    int32_t e = 0;
    if (!TElementStyle_TupleEnum(view, TOVA_STYLE_NAME_VERTICAL_ALIGN, &e))
        return TOVA_STYLE_ENUM_ANON;
    switch (e) {
    case TOVA_STYLE_ENUM_ANON:
    case TOVA_STYLE_ENUM_TOP:
    case TOVA_STYLE_ENUM_BOTTOM:
    case TOVA_STYLE_ENUM_MIDDLE:
    case TOVA_STYLE_ENUM_BASELINE:
        return e;
    default:
        return int32_t(Defaults(view).fCellVerticalAlign);
    }
}

uint32_t TElementStyle_BackgroundColor(const TElementStyleView* view)
{
    int32_t value = 0;
    // The cast keeps the 32 bits unchanged, so a colour whose top bit is set, stored as a negative
    // integer, comes back whole.
    return TElementStyle_TupleValue(view, TOVA_STYLE_NAME_BACKGROUND_COLOR, &value) ? uint32_t(value)
                                                                                     : Defaults(view).fBackgroundColor;
}

int32_t TElementStyle_BackgroundRepeat(const TElementStyleView* view)
{
    return EnumOr(view, TOVA_STYLE_NAME_BACKGROUND_REPEAT, int32_t(Defaults(view).fBackgroundRepeat));
}

int32_t TElementStyle_BackgroundAttachment(const TElementStyleView* view)
{
    return EnumOr(view, TOVA_STYLE_NAME_BACKGROUND_ATTACHMENT, int32_t(Defaults(view).fBackgroundAttachment));
}

uint32_t TElementStyle_BackgroundImage(const TElementStyleView* view)
{
    return URLUnlessNone(view, TOVA_STYLE_NAME_BACKGROUND_IMAGE);
}

int32_t TElementStyle_BackgroundPosition(const TElementStyleView* view, int32_t axis, int32_t* out_unit)
{
    int32_t e = 0;
    int32_t value = 0;
    int32_t unit = 0;
    // Absent and auto both mean 0 percent, the left or top edge. Auto applies to both axes at once
    // because the pair has a single enum.
    if (!TElementStyle_TuplePairAxis(view, TOVA_STYLE_NAME_BACKGROUND_POSITION, axis, &e, &value, &unit) ||
        e == TOVA_STYLE_ENUM_AUTO) {
        SetUnit(out_unit, TOVA_STYLE_UNIT_PERCENT);
        return 0;
    }
    TOVA_ASSERT(e == TOVA_STYLE_ENUM_ANON);
    SetUnit(out_unit, unit);
    return value;
}

uint32_t TElementStyle_Color(const TElementStyleView* view)
{
    int32_t value = 0;
    return TElementStyle_TupleValue(view, TOVA_STYLE_NAME_COLOR, &value) ? uint32_t(value) : Defaults(view).fColor;
}

int32_t TElementStyle_Width(const TElementStyleView* view, int32_t* out_unit)
{
    // -1 marks an automatic size, which keeps it distinct from an explicit width of 0.
    return ValueOrAuto(view, TOVA_STYLE_NAME_WIDTH, -1, out_unit);
}

int32_t TElementStyle_Height(const TElementStyleView* view, int32_t* out_unit)
{
    return ValueOrAuto(view, TOVA_STYLE_NAME_HEIGHT, -1, out_unit);
}

int32_t TElementStyle_MaxWidth(const TElementStyleView* view, int32_t* out_unit)
{
    // With no limit the result is INT_MAX, so taking the smaller of a size and this value leaves
    // the size unchanged.
    return ValueOrNone(view, TOVA_STYLE_NAME_MAX_WIDTH, INT_MAX, out_unit);
}

int32_t TElementStyle_MaxHeight(const TElementStyleView* view, int32_t* out_unit)
{
    return ValueOrNone(view, TOVA_STYLE_NAME_MAX_HEIGHT, INT_MAX, out_unit);
}

int32_t TElementStyle_MinWidth(const TElementStyleView* view, int32_t* out_unit)
{
    // With no minimum the result is 0, which has no effect when the larger of it and a
    // non-negative size is taken.
    return ValueOrNone(view, TOVA_STYLE_NAME_MIN_WIDTH, 0, out_unit);
}

int32_t TElementStyle_MinHeight(const TElementStyleView* view, int32_t* out_unit)
{
    return ValueOrNone(view, TOVA_STYLE_NAME_MIN_HEIGHT, 0, out_unit);
}

int32_t TElementStyle_TextAlign(const TElementStyleView* view)
{
    return EnumOr(view, TOVA_STYLE_NAME_TEXT_ALIGN, int32_t(Defaults(view).fTextAlign));
}

int32_t TElementStyle_WhiteSpace(const TElementStyleView* view)
{
    return EnumOr(view, TOVA_STYLE_NAME_WHITE_SPACE, int32_t(Defaults(view).fWhiteSpace));
}

// For callers that choose the property at run time. When it is absent the enum becomes auto, but
// out_value and out_unit are left as they were, so they are meaningful only after a true result.
tova_bool TElementStyle_Property(const TElementStyleView* view, int32_t id, int32_t* out_enum, int32_t* out_value,
                                 int32_t* out_unit)
{
    if (TElementStyle_TupleEnumValue(view, id, out_enum, out_value, out_unit))
        return tova_true;
    *out_enum = TOVA_STYLE_ENUM_AUTO;
    return tova_false;
}

int32_t TElementStyle_Left(const TElementStyleView* view, int32_t* out_unit)
{
    // Unlike the sizes, an automatic offset reads as 0 pixels, so callers can add it directly but
    // can't tell auto from an explicit 0.
    return ValueOrAuto(view, TOVA_STYLE_NAME_LEFT, 0, out_unit);
}

int32_t TElementStyle_Top(const TElementStyleView* view, int32_t* out_unit)
{
    return ValueOrAuto(view, TOVA_STYLE_NAME_TOP, 0, out_unit);
}

uint32_t TElementStyle_TextDecoration(const TElementStyleView* view)
{
    int32_t value = 0;
    return TElementStyle_TupleValue(view, TOVA_STYLE_NAME_TEXT_DECORATION, &value) ? uint32_t(value) : 0;
}

int32_t TElementStyle_ZIndex(const TElementStyleView* view)
{
    int32_t value = 0;
    return TElementStyle_TupleValue(view, TOVA_STYLE_NAME_Z_INDEX, &value) ? value : 0;
}

void TElementStyle_BorderColors(const TElementStyleView* view, uint32_t out_colors[4])
{
    // Unless the store's flag selects the defaults record's border colour, borders start from the
    // element's text colour, which is the CSS rule for an unset border colour.
    const uint32_t start = (view->fStore->fFlag & TOVA_STYLE_STORE_BORDER_COLOR_DEFAULT)
                               ? Defaults(view).fBorderColor
                               : TElementStyle_Color(view);
    for (int32_t side = 0; side < 4; ++side)
        out_colors[side] = start;
    // All four sides are already filled, so leaving here is complete. The mask test skips four
    // lookups for the common element that sets no border colour.
    if (!view->fTuples || !AnyMaskBit(view, TOVA_STYLE_NAME_BORDER_TOP_COLOR, TOVA_STYLE_NAME_BORDER_LEFT_COLOR))
        return;
    for (int32_t id = TOVA_STYLE_NAME_BORDER_TOP_COLOR; id <= TOVA_STYLE_NAME_BORDER_LEFT_COLOR; ++id) {
        int32_t value = 0;
        // The id's distance from the top colour is the array index, so the four ids must stay
        // consecutive, from top at 0 to left at 3, or this writes to the wrong slot.
        if (TElementStyle_TupleValue(view, id, &value))
            out_colors[id - TOVA_STYLE_NAME_BORDER_TOP_COLOR] = uint32_t(value);
    }
}

void TElementStyle_BorderStyles(const TElementStyleView* view, int32_t out_styles[4])
{
    for (int32_t side = 0; side < 4; ++side)
        out_styles[side] = int32_t(Defaults(view).fBorderStyle);
    // The defaults are written first, so this early return still leaves every side with a style.
    if (!AnyMaskBit(view, TOVA_STYLE_NAME_BORDER_TOP_STYLE, TOVA_STYLE_NAME_BORDER_LEFT_STYLE))
        return;
    for (int32_t id = TOVA_STYLE_NAME_BORDER_TOP_STYLE; id <= TOVA_STYLE_NAME_BORDER_LEFT_STYLE; ++id) {
        int32_t e = 0;
        if (TElementStyle_TupleEnum(view, id, &e))
            out_styles[id - TOVA_STYLE_NAME_BORDER_TOP_STYLE] = e;
    }
}

// Widths depend on styles: a side with no visible style takes no room, whatever width was set.
// Both are therefore collected per side before the final loop clears the hidden ones.
void TElementStyle_BorderWidths(const TElementStyleView* view, int32_t out_widths[4])
{
    int32_t styles[4];
    // Without a parser the settings' default medium width stands.
    const TCSSParser* owner = view->fStore->fOwner;
    const int32_t medium = owner ? int16_t(owner->fMediumWidth) : 4;
    for (int32_t side = 0; side < 4; ++side) {
        out_widths[side] = medium;
        styles[side] = int32_t(Defaults(view).fBorderStyle);
    }
    // One test covers styles and widths together, which relies on the width ids being numbered
    // after the style ids.
    if (AnyMaskBit(view, TOVA_STYLE_NAME_BORDER_TOP_STYLE, TOVA_STYLE_NAME_BORDER_LEFT_WIDTH)) {
        for (int32_t side = 0; side < 4; ++side) {
            int32_t value = 0;
            // Adding the side to the top id relies on the four sides having consecutive ids in the
            // same order for widths and styles.
            if (TElementStyle_TupleValue(view, TOVA_STYLE_NAME_BORDER_TOP_WIDTH + side, &value))
                out_widths[side] = value;
            int32_t e = 0;
            if (TElementStyle_TupleEnum(view, TOVA_STYLE_NAME_BORDER_TOP_STYLE + side, &e))
                styles[side] = e;
        }
    }
    // This must come last and run even when no border tuple exists, because the default style can
    // also be none. For example, a top width of 3 with style none is stored as 3 above and becomes
    // 0 here.
    for (int32_t side = 0; side < 4; ++side)
        if (styles[side] == TOVA_STYLE_ENUM_NONE || styles[side] == TOVA_STYLE_ENUM_HIDDEN)
            out_widths[side] = 0;
}

int32_t TElementStyle_BorderCollapse(const TElementStyleView* view)
{
    return EnumOr(view, TOVA_STYLE_NAME_BORDER_COLLAPSE, int32_t(Defaults(view).fBorderCollapse));
}

int32_t TElementStyle_Visibility(const TElementStyleView* view)
{
    return EnumOr(view, TOVA_STYLE_NAME_VISIBILITY, int32_t(Defaults(view).fVisibility));
}

int32_t TElementStyle_CaptionSide(const TElementStyleView* view)
{
    return EnumOr(view, TOVA_STYLE_NAME_CAPTION_SIDE, int32_t(Defaults(view).fCaptionSide));
}

int32_t TElementStyle_ListStyleType(const TElementStyleView* view)
{
    return EnumOr(view, TOVA_STYLE_NAME_LIST_STYLE_TYPE, int32_t(Defaults(view).fListStyleType));
}

int32_t TElementStyle_ListStylePosition(const TElementStyleView* view)
{
    // The fallback is a fixed keyword here, not one from the defaults record, so changing the
    // record has no effect on it. Overflow and clear work the same way.
    return EnumOr(view, TOVA_STYLE_NAME_LIST_STYLE_POSITION, TOVA_STYLE_ENUM_OUTSIDE);
}

uint32_t TElementStyle_ListStyleImage(const TElementStyleView* view)
{
    return URLUnlessNone(view, TOVA_STYLE_NAME_LIST_STYLE_IMAGE);
}

int32_t TElementStyle_Overflow(const TElementStyleView* view)
{
    return EnumOr(view, TOVA_STYLE_NAME_OVERFLOW, TOVA_STYLE_ENUM_VISIBLE);
}

int32_t TElementStyle_Clear(const TElementStyleView* view)
{
    return EnumOr(view, TOVA_STYLE_NAME_CLEAR, TOVA_STYLE_ENUM_NONE);
}

// The handset lays text out without extra letter or word spacing.
int32_t TElementStyle_LetterSpacing(const TElementStyleView*) { return 0; }
// The view isn't read, so any spacing the page sets has no effect.
int32_t TElementStyle_WordSpacing(const TElementStyleView*) { return 0; }

int32_t TElementStyle_MarqueeStyle(const TElementStyleView* view)
{
    return EnumOr(view, TOVA_STYLE_NAME_WAP_MARQUEE_STYLE, TOVA_STYLE_ENUM_SCROLL);
}

int32_t TElementStyle_MarqueeLoop(const TElementStyleView* view)
{
    int32_t e = 0;
    int32_t value = 0;
    // An absent loop count means the marquee runs once. Infinite is returned as -1, so callers
    // must test for that before counting down.
    if (!TElementStyle_TupleEnumValue(view, TOVA_STYLE_NAME_WAP_MARQUEE_LOOP, &e, &value, nullptr))
        return 1;
    return e == TOVA_STYLE_ENUM_INFINITE ? -1 : value;
}

int32_t TElementStyle_MarqueeDirection(const TElementStyleView* view)
{
    // Without a tuple the text moves from right to left.
    return EnumOr(view, TOVA_STYLE_NAME_WAP_MARQUEE_DIR, TOVA_STYLE_ENUM_RTL);
}

int32_t TElementStyle_MarqueeSpeed(const TElementStyleView* view)
{
    const TCSSParser* owner = view->fStore->fOwner;
    int32_t e = 0;
    int32_t value = 0;
    // The parser supplies the number for each named speed. Absent and unrecognised keywords both
    // take the normal speed, and only a plain value bypasses the parser.
    if (!TElementStyle_TupleEnumValue(view, TOVA_STYLE_NAME_WAP_MARQUEE_SPEED, &e, &value, nullptr))
        return TCSSParser_MarqueeSpeed(owner, TOVA_MARQUEE_SPEED_NORMAL);
    switch (e) {
    case TOVA_STYLE_ENUM_FAST:
        return TCSSParser_MarqueeSpeed(owner, TOVA_MARQUEE_SPEED_FAST);
    case TOVA_STYLE_ENUM_SLOW:
        return TCSSParser_MarqueeSpeed(owner, TOVA_MARQUEE_SPEED_SLOW);
    case TOVA_STYLE_ENUM_ANON:
        return value;
    default:
        return TCSSParser_MarqueeSpeed(owner, TOVA_MARQUEE_SPEED_NORMAL);
    }
}

void TElementStyle_BorderSpacing(const TElementStyleView* view, int32_t* out_x, int32_t* out_y)
{
    // Collapsed borders share their edges, so spacing is 0 even if the element sets some. This
    // test must come before the tuple is read.
    if (IsCollapsed(view)) {
        *out_x = 0;
        *out_y = 0;
        return;
    }
    // The fallback of 2 on each axis applies only when the whole tuple is missing. Both outputs
    // are written directly on these paths, so neither may be null, although the pair reader would
    // accept that.
    if (!TElementStyle_TuplePair(view, TOVA_STYLE_NAME_BORDER_SPACING, out_x, out_y)) {
        *out_x = 2;
        *out_y = 2;
    }
}

int32_t TElementStyle_TextIndent(const TElementStyleView* view, int32_t* out_unit)
{
    int32_t value = 0;
    // When the property is absent, out_unit isn't written, so a caller that passes one should
    // initialise it first.
    return TElementStyle_TupleValueUnit(view, TOVA_STYLE_NAME_TEXT_INDENT, &value, out_unit) ? value : 0;
}

int32_t TElementStyle_EmptyCells(const TElementStyleView* view)
{
    // Hiding empty cells applies only to separated borders in CSS, so a collapsed table shows them
    // whatever the element says.
    if (IsCollapsed(view))
        return TOVA_STYLE_ENUM_SHOW;
    return EnumOr(view, TOVA_STYLE_NAME_EMPTY_CELLS, TOVA_STYLE_ENUM_SHOW);
}

// Direction and bidi are constants: the view is ignored, and right-to-left settings in a page
// don't change the result.
int32_t TElementStyle_Direction(const TElementStyleView*) { return TOVA_STYLE_ENUM_LTR; }
int32_t TElementStyle_UnicodeBidi(const TElementStyleView*) { return TOVA_STYLE_ENUM_NORMAL; }

// ---- Font ---------------------------------------------------------------------------
void TElementStyle_DefaultFontStyle(TElementStyleStore* store, uint32_t* out_family, TElementFontStyle* out_style)
{
    *out_family = store->fDefaults->fFontFamily;
    *out_style = TElementFontStyle{};
    // The structure is cleared just before this, so fields not assigned here, such as fStyle, are
    // 0. Taking the store instead of a view lets callers get the defaults without an open view.
    out_style->fFontSize = store->fDefaults->fFontSize;
    out_style->fFour = 4;
    out_style->fWeight = TOVA_STYLE_ENUM_400;
}

void TElementStyle_FontStyle(const TElementStyleView* view, uint32_t* out_family, TElementFontStyle* out_style)
{
    // Every output is filled with a default first, and each property below then overrides its own
    // field only if it is present.
    TElementStyle_DefaultFontStyle(view->fStore, out_family, out_style);
    int32_t e = 0;
    int32_t value = 0;
    // Keyword sizes were resolved by the layout before this point.
    if (TElementStyle_TupleEnumValue(view, TOVA_STYLE_NAME_FONT_SIZE, &e, &value, nullptr) &&
        e == TOVA_STYLE_ENUM_ANON)
        out_style->fFontSize = value;
    if (TElementStyle_TupleEnum(view, TOVA_STYLE_NAME_FONT_WEIGHT, &e)) {
        TOVA_ASSERT(e != TOVA_STYLE_ENUM_ANON);
        // The weight is kept as its keyword constant, not as a number such as 400, and must fit in
        // 8 bits to survive the cast.
        out_style->fWeight = uint8_t(e);
    }
    if (TElementStyle_TupleEnum(view, TOVA_STYLE_NAME_FONT_STYLE, &e)) {
        TOVA_ASSERT(e != TOVA_STYLE_ENUM_ANON);
        // The style is recoded as 1 for italic, 2 for oblique and 0 for anything else.
        out_style->fStyle = e == TOVA_STYLE_ENUM_ITALIC ? 1 : e == TOVA_STYLE_ENUM_OBLIQUE ? 2 : 0;
    }
    uint32_t family = 0;
    // A family handle of 0 counts as unset, so the default family stays in place.
    if (TElementStyle_TupleString(view, TOVA_STYLE_NAME_FONT_FAMILY, &family) && family != 0)
        *out_family = family;
}

}  // namespace tova2
