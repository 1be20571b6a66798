// Initial values of the style names and the typed getters through which the layout reads styles.
#include <climits>
#include <cstring>

#include "tova/libwww/css/tova_cssparser.h"
#include "tova/libwww/css/tova_style.h"

namespace {

// Used when a store has no owner: the CSS medium border width.
constexpr int32_t kFallbackMediumBorder = 3;

// Supplies the medium width for borders, for outlines and for the initial outline width, so these
// agree for one store.
int32_t MediumBorder(const TElementStyleStore* store)
{
    return store->fStyleOwner ? store->fStyleOwner->fMediumWidth : kFallbackMediumBorder;
}

// Returns a reference into the store, valid as long as the store lives. Neither the reader nor its
// store is checked for null.
const TElementStyleDefaults& Defaults(const TStyleReader* r) { return r->fStore->fDefaults; }

// The fallback applies just when the tuple is missing. A tuple holding a number or colour returns
// TOVA_STYLE_ENUM_ANON, so callers must be ready for that value where the name allows it.
int32_t EnumOr(const TStyleReader* r, int32_t name, int32_t fallback)
{
    const TStyleTuple* t = TStyleReader_FindTuple(r, name);
    return t ? t->fEnum : fallback;
}

// The value and unit of a length that may also be a keyword; `fallback` for
// no tuple and for the keyword `keyword`.
int32_t LengthOr(const TStyleReader* r, int32_t name, int32_t keyword, int32_t fallback, int32_t* out_unit)
{
    const TStyleTuple* t = TStyleReader_FindTuple(r, name);
    // A tuple under 8 bytes carries no payload word, so the size test has to come before the read
    // of word 0. Names without a special keyword pass -1 as `keyword`.
    if (!t || t->fEnum == keyword || TStyleTuple_Size(t) < 8) {
        // The unit is cleared along with the fallback, so a caller never pairs the fallback with a
        // unit left from an earlier call.
        if (out_unit) *out_unit = 0;
        return fallback;
    }
    // The word is handed out as stored: unlike PixelsOr, nothing here divides a float's
    // thousandths by 1000.
    if (out_unit) *out_unit = t->fFlag & TOVA_STYLE_UNITMASK;
    return TStyleTuple_Word(t, 0);
}

// A length in whole pixels (thousandths rounded toward 0); `fallback` for no
// tuple, a keyword (`keyword` among them) or a percentage.
int32_t PixelsOr(const TStyleReader* r, int32_t name, int32_t keyword, int32_t fallback)
{
    const TStyleTuple* t = TStyleReader_FindTuple(r, name);
    // Past this test the value is anonymous, has a payload and is not a percentage. Percentages
    // are refused because no base length is available here to resolve them against.
    if (!t || t->fEnum == keyword || t->fEnum != TOVA_STYLE_ENUM_ANON || TStyleTuple_Size(t) < 8 ||
        (t->fFlag & TOVA_STYLE_UNITMASK) == TOVA_STYLE_UNIT_PERCENT)
        return fallback;
    const int32_t v = TStyleTuple_Word(t, 0);
    // Integer division drops the fraction: 2750 gives 2 and -2750 gives -2. TStyleReader_Font
    // rounds to nearest instead.
    return t->fType == TOVA_STYLE_TUPLE_FLOAT ? v / 1000 : v;
}

// A colour tuple with a keyword in fEnum also gets the fallback. Accepted tuples go through
// ElementStyle_ResolveColor because their word need not be a plain RGB value; it may index a
// colour table.
uint32_t AnonColorOr(const TStyleReader* r, int32_t name, uint32_t fallback)
{
    const TStyleTuple* t = TStyleReader_FindTuple(r, name);
    if (!t || t->fType != TOVA_STYLE_TUPLE_COLOR || t->fEnum != TOVA_STYLE_ENUM_ANON) return fallback;
    return ElementStyle_ResolveColor(r->fStore, t);
}

// Nil covers three cases alike: no tuple, the keyword none, and a tuple that is not a URL.
tova_handle URLUnlessNone(const TStyleReader* r, int32_t name)
{
    const TStyleTuple* t = TStyleReader_FindTuple(r, name);
    if (!t || t->fEnum == TOVA_STYLE_ENUM_NONE || t->fType != TOVA_STYLE_TUPLE_URL) return tova_handle_nil;
    return tova_handle{uint32_t(TStyleTuple_Word(t, 0))};
}

// Checks the tuple type before reading, since word 0 is a string id in string tuples alone. A
// keyword tuple therefore reads as nil.
TFixedString StringOf(const TStyleReader* r, int32_t name)
{
    const TStyleTuple* t = TStyleReader_FindTuple(r, name);
    if (!t || t->fType != TOVA_STYLE_TUPLE_STRING) return tova_handle_nil;
    return TFixedString{uint32_t(TStyleTuple_Word(t, 0))};
}

bool NoWidthStyle(int32_t style) { return style == TOVA_STYLE_ENUM_NONE || style == TOVA_STYLE_ENUM_HIDDEN; }

// Border widths and styles replaced by the tuples of the style; none or hidden gives 0.
void ApplyBorderTuples(const TStyleReader* r, int32_t widths[4], int32_t styles[4])
{
    // Relies on the four width names, and likewise the four style names, being numbered
    // consecutively from the top side. Both arrays must be filled by the caller beforehand, as
    // their contents are the fallbacks.
    for (int32_t side = 0; side < 4; ++side) {
        const TStyleTuple* w = TStyleReader_FindTuple(r, TOVA_STYLE_NAME_BORDER_TOP_WIDTH + side);
        // A width tuple without a payload, such as a bare keyword, leaves the caller's width in
        // place.
        if (w && TStyleTuple_Size(w) >= 8) widths[side] = TStyleTuple_Word(w, 0);
        styles[side] = EnumOr(r, TOVA_STYLE_NAME_BORDER_TOP_STYLE + side, styles[side]);
        // Has to follow the style lookup, because the final style decides: a width of 5 with style
        // none ends as 0. It also zeroes a preset width when the preset style is none.
        if (NoWidthStyle(styles[side])) widths[side] = 0;
    }
}

// Folds two opposite edges into one signed offset. The near edge wins when both are set: left 5
// with right 10 gives 5, while right 10 alone gives -10.
int32_t Offset(const TStyleReader* r, int32_t near_name, int32_t far_name, int32_t* out_unit)
{
    for (int32_t pass = 0; pass < 2; ++pass) {
        const TStyleTuple* t = TStyleReader_FindTuple(r, pass ? far_name : near_name);
        // An auto or payload-free near edge does not end the search; the far edge is still tried.
        if (t && t->fEnum != TOVA_STYLE_ENUM_AUTO && TStyleTuple_Size(t) >= 8) {
            if (out_unit) *out_unit = t->fFlag & TOVA_STYLE_UNITMASK;
            const int32_t v = TStyleTuple_Word(t, 0);
            return pass ? -v : v;
        }
    }
    if (out_unit) *out_unit = 0;
    return 0;
}

}  // namespace

// ---- Initial values ------------------------------------------------------------------------------

tova_bool TElementStyle_InitialValue(TElementStyleStore* store, int32_t name, TStyleTuple* out_tuple)
{
    // An installed hook takes over completely: its result is returned even when it is false, with
    // no second try through the default table.
    if (store->fInitialValueProc) return store->fInitialValueProc(store, name, out_tuple);
    return TElementStyle_DefaultInitialValue(store, name, out_tuple);
}

// Builds the tuple from the name's row in cTova_Style_NameInfo and adds a payload where the row
// has no keyword. On the false returns out_tuple is left untouched.
tova_bool TElementStyle_DefaultInitialValue(TElementStyleStore* store, int32_t name, TStyleTuple* out_tuple)
{
    if (name < 0 || name >= TOVA_STYLE_NAME_COUNT) return tova_false;
    const TStyleNameInfo& info = cTova_Style_NameInfo[name];
    if (info.fFlags & TOVA_STYLE_INFO_NO_INITIAL) return tova_false;
    if (info.fType == TOVA_STYLE_TUPLE_EOL) return tova_false;  // names that never occur in styles
    // Clearing first matters: the cases below that merely accept a name, without setting a word,
    // rely on the payload already being 0.
    memset(out_tuple, 0, sizeof(*out_tuple));
    out_tuple->fName = uint8_t(name);
    out_tuple->fType = info.fType;
    out_tuple->fFlag = info.fFlag;
    out_tuple->fEnum = info.fEnum;
    // A keyword is a complete initial value. Past this line the row is anonymous and its value
    // must come from the store's defaults or a constant.
    if (info.fEnum != TOVA_STYLE_ENUM_ANON) return tova_true;
    const TElementStyleDefaults& d = store->fDefaults;
    bool known = true;
    switch (info.fType) {
    // The numeric ranges at the end list names whose initial value is the zero payload. A new
    // integer name with an anonymous initial value must be added here or it trips the assert
    // below.
    case TOVA_STYLE_TUPLE_INTEGER:
        if (name == TOVA_STYLE_NAME_FONT_SIZE)
            TStyleTuple_SetWord(out_tuple, 0, d.fFontSize);
        else if (name == TOVA_STYLE_NAME_OPACITY || name == TOVA_STYLE_NAME_WAP_MARQUEE_LOOP)
            TStyleTuple_SetWord(out_tuple, 0, 1);
        else if (name == TOVA_STYLE_NAME_OUTLINE_WIDTH)
            TStyleTuple_SetWord(out_tuple, 0, MediumBorder(store));
        else
            known = (name >= 48 && name <= 51) || name == 55 || name == 56 || (name >= 65 && name <= 68) ||
                    name == 75 || name == 61 || (name >= 86 && name <= 93);
        break;
    // Both names start with no flags set, which the cleared payload already expresses.
    case TOVA_STYLE_TUPLE_BITFLAG:
        known = name == TOVA_STYLE_NAME_TEXT_DECORATION || name == TOVA_STYLE_NAME_X_TEXT_STATE;
        break;
    case TOVA_STYLE_TUPLE_COLOR:
        if (name == TOVA_STYLE_NAME_COLOR)
            TStyleTuple_SetWord(out_tuple, 0, int32_t(d.fColor));
        else if (name == TOVA_STYLE_NAME_BACKGROUND_COLOR)
            TStyleTuple_SetWord(out_tuple, 0, int32_t(d.fBackgroundColor));
        else
            known = false;
        break;
    case TOVA_STYLE_TUPLE_STRING:
        if (name == TOVA_STYLE_NAME_FONT_FAMILY)
            TStyleTuple_SetWord(out_tuple, 0, int32_t(d.fFontFamily.fId));
        else
            known = name == TOVA_STYLE_NAME_CONTENT || name == TOVA_STYLE_NAME_WAP_INPUT_FORMAT;
        break;
    // The starting position is 0% 0%, matching what TStyleReader_BackgroundPosition reports when
    // the style has no tuple.
    case TOVA_STYLE_TUPLE_SCALARPAIR:
        known = name == TOVA_STYLE_NAME_BACKGROUND_POSITION;
        if (known) {
            const uint16_t percent = TOVA_STYLE_UNIT_PERCENT | TOVA_STYLE_SCALARPAIR_FLOAT;
            TStyleTuple_SetPair(out_tuple, 0, 0, percent, percent);
        }
        break;
    default:
        known = false;
        break;
    }
    // `known` feeds nothing but this assert; the return value stays true, with a zeroed payload,
    // for a name the switch did not recognise.
    TOVA_ASSERT_MSG(known, "initial value table broken");
    return tova_true;
}

// Gives the same family and key as TStyleReader_Font does for a style without font tuples. The
// last field, 3, is the enum number whose text is "400", not a weight in hundreds.
void ElementStyle_DefaultFont(const TElementStyleStore* store, TFixedString* out_family, TStyleFontKey* out_key)
{
    *out_family = store->fDefaults.fFontFamily;
    *out_key = TStyleFontKey{store->fDefaults.fFontSize, 0, 4, 0, 0, 3};
}

// ---- Typed getters --------------------------------------------------------------------------------------

tova_bool TStyleReader_IsInherit(const TStyleReader* r, int32_t name)
{
    // The -1 fallback makes a missing tuple answer false, so this reports an explicit inherit and
    // not the absence of a value.
    return EnumOr(r, name, -1) == TOVA_STYLE_ENUM_INHERIT;
}

int32_t TStyleReader_Display(const TStyleReader* r) { return EnumOr(r, TOVA_STYLE_NAME_DISPLAY, Defaults(r).fDisplay); }

int32_t TStyleReader_DisplayWithFlag(const TStyleReader* r, uint8_t* out_flag)
{
    // With no tuple the flag reports default origin, so callers can treat a missing display like
    // one from the default styles.
    const TStyleTuple* t = TStyleReader_FindTuple(r, TOVA_STYLE_NAME_DISPLAY);
    *out_flag = t ? t->fFlag : uint8_t(TOVA_STYLE_ORIGIN_DEFAULT);
    return t ? t->fEnum : Defaults(r).fDisplay;
}

int32_t TStyleReader_Float(const TStyleReader* r) { return EnumOr(r, TOVA_STYLE_NAME_FLOAT, Defaults(r).fFloat); }
int32_t TStyleReader_Position(const TStyleReader* r)
{
    return EnumOr(r, TOVA_STYLE_NAME_POSITION, Defaults(r).fPosition);
}
int32_t TStyleReader_BackgroundAttachment(const TStyleReader* r)
{
    return EnumOr(r, TOVA_STYLE_NAME_BACKGROUND_ATTACHMENT, Defaults(r).fBackgroundAttachment);
}
uint32_t TStyleReader_BackgroundColor(const TStyleReader* r)
{
    return AnonColorOr(r, TOVA_STYLE_NAME_BACKGROUND_COLOR, Defaults(r).fBackgroundColor);
}
tova_handle TStyleReader_BackgroundImage(const TStyleReader* r)
{
    return URLUnlessNone(r, TOVA_STYLE_NAME_BACKGROUND_IMAGE);
}

int32_t TStyleReader_BackgroundPosition(const TStyleReader* r, int32_t which, int32_t* out_unit)
{
    const TStyleTuple* t = TStyleReader_FindTuple(r, TOVA_STYLE_NAME_BACKGROUND_POSITION);
    // This test also turns away keyword tuples of other types, whose payload would not have the
    // pair layout read below.
    if (!t || t->fType != TOVA_STYLE_TUPLE_SCALARPAIR || t->fEnum == TOVA_STYLE_ENUM_AUTO) {
        if (out_unit) *out_unit = TOVA_STYLE_UNIT_PERCENT;
        return 0;
    }
    // `which` is passed on unchanged as the component index, so it should be 0 or 1. Values start
    // at word 1 of a pair, hence the 2 and 1 below.
    if (out_unit) *out_unit = TStyleTuple_PairFlag(t, which) & TOVA_STYLE_UNITMASK;
    return TStyleTuple_Word(t, which ? 2 : 1);
}

int32_t TStyleReader_BackgroundRepeat(const TStyleReader* r)
{
    return EnumOr(r, TOVA_STYLE_NAME_BACKGROUND_REPEAT, Defaults(r).fBackgroundRepeat);
}
int32_t TStyleReader_BorderCollapse(const TStyleReader* r)
{
    return EnumOr(r, TOVA_STYLE_NAME_BORDER_COLLAPSE, Defaults(r).fBorderCollapse);
}

void TStyleReader_BorderSpacing(const TStyleReader* r, int32_t* out_x, int32_t* out_y)
{
    *out_x = *out_y = 0;
    // Collapsed borders have no gaps, so a spacing given in the style is ignored and both results
    // stay 0.
    if (TStyleReader_BorderCollapse(r) == TOVA_STYLE_ENUM_COLLAPSE) return;
    const TStyleTuple* t = TStyleReader_FindTuple(r, TOVA_STYLE_NAME_BORDER_SPACING);
    if (!t || t->fType != TOVA_STYLE_TUPLE_SCALARPAIR) return;
    *out_x = TStyleTuple_Word(t, 1);
    *out_y = TStyleTuple_Word(t, 2);
}

// The default comes from the caller here, not from the store's defaults as in most enum getters.
int32_t TStyleReader_BoxSizing(const TStyleReader* r, int32_t fallback)
{
    return EnumOr(r, TOVA_STYLE_NAME_BOX_SIZING, fallback);
}
int32_t TStyleReader_CaptionSide(const TStyleReader* r)
{
    return EnumOr(r, TOVA_STYLE_NAME_CAPTION_SIDE, Defaults(r).fCaptionSide);
}
int32_t TStyleReader_Clear(const TStyleReader* r) { return EnumOr(r, TOVA_STYLE_NAME_CLEAR, TOVA_STYLE_ENUM_NONE); }

tova_bool TStyleReader_Clip(const TStyleReader* r, int32_t out_values[4], int32_t out_units[4], tova_bool out_auto[4])
{
    const TStyleTuple* t = TStyleReader_FindTuple(r, TOVA_STYLE_NAME_CLIP);
    // On false none of the three arrays is written, so callers must test the result before using
    // them.
    if (!t || t->fEnum == TOVA_STYLE_ENUM_AUTO || t->fType != TOVA_STYLE_TUPLE_CLIPRECT) return tova_false;
    for (int32_t edge = 0; edge < 4; ++edge) {
        const uint8_t flag = TStyleTuple_EdgeFlag(t, edge);
        out_values[edge] = TStyleTuple_EdgeValue(t, edge);
        out_units[edge] = flag & TOVA_STYLE_UNITMASK;
        // An auto edge still gets a value and a unit written, so out_auto has to be checked before
        // out_values is used.
        out_auto[edge] = (flag & TOVA_STYLE_CLIP_AUTO) ? tova_true : tova_false;
    }
    return tova_true;
}

uint32_t TStyleReader_Color(const TStyleReader* r)
{
    return AnonColorOr(r, TOVA_STYLE_NAME_COLOR, Defaults(r).fColor);
}
TFixedString TStyleReader_Content(const TStyleReader* r) { return StringOf(r, TOVA_STYLE_NAME_CONTENT); }

int32_t TStyleReader_Cursor(const TStyleReader* r)
{
    const TStyleTuple* t = TStyleReader_FindTuple(r, TOVA_STYLE_NAME_CURSOR);
    // A tuple of any type other than enum counts as auto, because its fEnum would not name a
    // cursor shape.
    return t && t->fType == TOVA_STYLE_TUPLE_ENUM ? int32_t(t->fEnum) : int32_t(TOVA_STYLE_ENUM_AUTO);
}

int32_t TStyleReader_EmptyCells(const TStyleReader* r)
{
    // The collapsed model overrides the style's own value: hide has no effect there.
    if (TStyleReader_BorderCollapse(r) == TOVA_STYLE_ENUM_COLLAPSE) return TOVA_STYLE_ENUM_SHOW;
    return EnumOr(r, TOVA_STYLE_NAME_EMPTY_CELLS, TOVA_STYLE_ENUM_SHOW);
}

int32_t TStyleReader_HeightValue(const TStyleReader* r, int32_t* out_unit)
{
    // Auto and a missing tuple both give -1 with unit 0. TStyleReader_WidthValue follows the same
    // convention.
    return LengthOr(r, TOVA_STYLE_NAME_HEIGHT, TOVA_STYLE_ENUM_AUTO, -1, out_unit);
}

void TStyleReader_LineHeight(const TStyleReader* r, int32_t size, int32_t* out_pixels, int32_t* out_num,
                             int32_t* out_den)
{
    // The answer has one of two forms: pixels with the ratio at -1, or pixels at -1 with a ratio.
    // A size of 0 or more serves as the pixel fallback; a negative one selects the store's default
    // ratio.
    if (size >= 0) {
        *out_pixels = size;
        *out_num = *out_den = -1;
    } else {
        *out_pixels = -1;
        *out_num = Defaults(r).fLineHeightNum;
        *out_den = Defaults(r).fLineHeightDen;
    }
    const TStyleTuple* t = TStyleReader_FindTuple(r, TOVA_STYLE_NAME_LINE_HEIGHT);
    // Keywords keep the fallback set above. An integer then replaces it with pixels, and a float
    // with a ratio in thousandths: 1.5 is stored as 1500 and comes out as 1500/1000.
    if (!t || t->fEnum != TOVA_STYLE_ENUM_ANON) return;
    if (t->fType == TOVA_STYLE_TUPLE_INTEGER) {
        *out_pixels = TStyleTuple_Word(t, 0);
        *out_num = *out_den = -1;
    } else if (t->fType == TOVA_STYLE_TUPLE_FLOAT) {
        *out_pixels = -1;
        *out_num = TStyleTuple_Word(t, 0);
        *out_den = 1000;
    }
}

tova_handle TStyleReader_ListStyleImage(const TStyleReader* r)
{
    return URLUnlessNone(r, TOVA_STYLE_NAME_LIST_STYLE_IMAGE);
}
int32_t TStyleReader_ListStylePosition(const TStyleReader* r)
{
    return EnumOr(r, TOVA_STYLE_NAME_LIST_STYLE_POSITION, TOVA_STYLE_ENUM_OUTSIDE);
}
int32_t TStyleReader_ListStyleType(const TStyleReader* r)
{
    return EnumOr(r, TOVA_STYLE_NAME_LIST_STYLE_TYPE, Defaults(r).fListStyleType);
}
int32_t TStyleReader_MaxHeight(const TStyleReader* r, int32_t* out_unit)
{
    // INT32_MAX stands for no limit, so callers can clamp with a plain minimum. The lower limits
    // use 0 for the same reason.
    return LengthOr(r, TOVA_STYLE_NAME_MAX_HEIGHT, TOVA_STYLE_ENUM_NONE, INT32_MAX, out_unit);
}
int32_t TStyleReader_MaxWidth(const TStyleReader* r, int32_t* out_unit)
{
    return LengthOr(r, TOVA_STYLE_NAME_MAX_WIDTH, TOVA_STYLE_ENUM_NONE, INT32_MAX, out_unit);
}
int32_t TStyleReader_MinHeight(const TStyleReader* r, int32_t* out_unit)
{
    return LengthOr(r, TOVA_STYLE_NAME_MIN_HEIGHT, -1, 0, out_unit);
}
int32_t TStyleReader_MinWidth(const TStyleReader* r, int32_t* out_unit)
{
    return LengthOr(r, TOVA_STYLE_NAME_MIN_WIDTH, -1, 0, out_unit);
}

int32_t TStyleReader_OutlineColor(const TStyleReader* r, uint32_t* out_color)
{
    const TStyleTuple* t = TStyleReader_FindTuple(r, TOVA_STYLE_NAME_OUTLINE_COLOR);
    // A tuple that is not an explicit colour falls through to the text colour. With invert,
    // out_color is therefore filled too, and the return value tells the two apart.
    if (t && t->fEnum == TOVA_STYLE_ENUM_ANON && t->fType == TOVA_STYLE_TUPLE_COLOR) {
        *out_color = ElementStyle_ResolveColor(r->fStore, t);
        return TOVA_STYLE_ENUM_ANON;
    }
    *out_color = TStyleReader_Color(r);
    return t && t->fEnum == TOVA_STYLE_ENUM_INVERT ? TOVA_STYLE_ENUM_INVERT : TOVA_STYLE_ENUM_ANON;
}

int32_t TStyleReader_Overflow(const TStyleReader* r)
{
    return EnumOr(r, TOVA_STYLE_NAME_OVERFLOW, TOVA_STYLE_ENUM_VISIBLE);
}
int32_t TStyleReader_TableLayout(const TStyleReader* r)
{
    return EnumOr(r, TOVA_STYLE_NAME_TABLE_LAYOUT, Defaults(r).fTableLayout);
}
int32_t TStyleReader_TextAlign(const TStyleReader* r)
{
    return EnumOr(r, TOVA_STYLE_NAME_TEXT_ALIGN, Defaults(r).fTextAlign);
}
int32_t TStyleReader_TextIndent(const TStyleReader* r, int32_t* out_unit)
{
    return LengthOr(r, TOVA_STYLE_NAME_TEXT_INDENT, -1, 0, out_unit);
}
int32_t TStyleReader_Visibility(const TStyleReader* r)
{
    return EnumOr(r, TOVA_STYLE_NAME_VISIBILITY, Defaults(r).fVisibility);
}
int32_t TStyleReader_WhiteSpace(const TStyleReader* r)
{
    return EnumOr(r, TOVA_STYLE_NAME_WHITE_SPACE, Defaults(r).fWhiteSpace);
}
int32_t TStyleReader_WidthValue(const TStyleReader* r, int32_t* out_unit)
{
    return LengthOr(r, TOVA_STYLE_NAME_WIDTH, TOVA_STYLE_ENUM_AUTO, -1, out_unit);
}

tova_bool TStyleReader_LineColor(const TStyleReader* r, uint32_t* out_color)
{
    const TStyleTuple* t = TStyleReader_FindTuple(r, TOVA_STYLE_NAME_X_LINE_COLOR);
    // On false out_color is not written, unlike TStyleReader_OutlineColor, which sets it on every
    // path.
    if (!t || t->fEnum == TOVA_STYLE_ENUM_NONE || t->fType != TOVA_STYLE_TUPLE_COLOR) return tova_false;
    *out_color = ElementStyle_ResolveColor(r->fStore, t);
    return tova_true;
}

int32_t TStyleReader_ZIndex(const TStyleReader* r, int32_t* out_value)
{
    const TStyleTuple* t = TStyleReader_FindTuple(r, TOVA_STYLE_NAME_Z_INDEX);
    *out_value = 0;
    // A returned AUTO means there is no number to use. Only with TOVA_STYLE_ENUM_ANON does
    // out_value carry the index; otherwise it keeps the 0 set above.
    if (!t) return TOVA_STYLE_ENUM_AUTO;
    if (t->fEnum == TOVA_STYLE_ENUM_ANON && TStyleTuple_Size(t) >= 8) *out_value = TStyleTuple_Word(t, 0);
    return t->fEnum;
}

int32_t TStyleReader_MarqueeStyle(const TStyleReader* r)
{
    return EnumOr(r, TOVA_STYLE_NAME_WAP_MARQUEE_STYLE, TOVA_STYLE_ENUM_SCROLL);
}

int32_t TStyleReader_MarqueeLoop(const TStyleReader* r)
{
    const TStyleTuple* t = TStyleReader_FindTuple(r, TOVA_STYLE_NAME_WAP_MARQUEE_LOOP);
    if (t) {
        // -1 is the marker for endless looping, here and in the default-origin case below.
        if (t->fEnum == TOVA_STYLE_ENUM_INFINITE) return -1;
        return TStyleTuple_Size(t) >= 8 ? TStyleTuple_Word(t, 0) : Defaults(r).fMarqueeLoop;
    }
    uint8_t flag = 0;
    const TStyleTuple* display = TStyleReader_FindTuple(r, TOVA_STYLE_NAME_DISPLAY);
    // With no loop tuple the count depends on where display came from. A display tuple of default
    // origin loops endlessly unless the style is slide; a display set from elsewhere, or none at
    // all, uses the store's loop count.
    if (display) flag = display->fFlag;
    if (TStyleReader_MarqueeStyle(r) != TOVA_STYLE_ENUM_SLIDE && display &&
        (flag & TOVA_STYLE_ORIGINMASK) == TOVA_STYLE_ORIGIN_DEFAULT)
        return -1;
    return Defaults(r).fMarqueeLoop;
}

int32_t TStyleReader_MarqueeDirection(const TStyleReader* r)
{
    return EnumOr(r, TOVA_STYLE_NAME_WAP_MARQUEE_DIR, TOVA_STYLE_ENUM_RTL);
}

int32_t TStyleReader_MarqueeSpeed(const TStyleReader* r)
{
    // Two links may be missing, the store's style owner and that object's own owner. Either one
    // being null makes the named speeds 0.
    const TCSSParserOwner* owner = r->fStore->fStyleOwner ? r->fStore->fStyleOwner->fOwner : nullptr;
    const int32_t normal = owner ? owner->fMarqueeSpeedNormal : 0;
    const TStyleTuple* t = TStyleReader_FindTuple(r, TOVA_STYLE_NAME_WAP_MARQUEE_SPEED);
    if (!t) return normal;
    // An explicit number wins and needs no owner. Keywords other than fast and slow end up as
    // normal at the bottom.
    if (t->fEnum == TOVA_STYLE_ENUM_ANON && TStyleTuple_Size(t) >= 8) return TStyleTuple_Word(t, 0);
    if (t->fEnum == TOVA_STYLE_ENUM_FAST) return owner ? owner->fMarqueeSpeedFast : 0;
    if (t->fEnum == TOVA_STYLE_ENUM_SLOW) return owner ? owner->fMarqueeSpeedSlow : 0;
    return normal;
}

tova_bool TStyleReader_AccessKey(const TStyleReader* r, TFixedString* out_string)
{
    *out_string = tova_handle_nil;
    const TStyleTuple* t = TStyleReader_FindTuple(r, TOVA_STYLE_NAME_WAP_ACCESSKEY);
    // The result separates three states: false means nothing usable was specified, true with a
    // string gives the key, and true with nil means the style explicitly asks for none.
    if (!t) return tova_false;
    if (t->fType == TOVA_STYLE_TUPLE_STRING) {
        *out_string = TFixedString{uint32_t(TStyleTuple_Word(t, 0))};
        return tova_true;
    }
    return t->fType == TOVA_STYLE_TUPLE_ENUM && t->fEnum == TOVA_STYLE_ENUM_NONE;
}

TFixedString TStyleReader_InputFormat(const TStyleReader* r) { return StringOf(r, TOVA_STYLE_NAME_WAP_INPUT_FORMAT); }
int32_t TStyleReader_InputRequired(const TStyleReader* r)
{
    return EnumOr(r, TOVA_STYLE_NAME_WAP_INPUT_REQUIRED, TOVA_STYLE_ENUM_NONE);
}

int32_t TStyleReader_GetEnumValue(const TStyleReader* r, int32_t name, int32_t* out_value, int32_t* out_unit)
{
    const TStyleTuple* t = TStyleReader_FindTuple(r, name);
    // A missing tuple returns AUTO without writing either output, whereas a real auto tuple writes
    // both. Callers should preset out_value if they read it regardless of the result.
    if (!t) return TOVA_STYLE_ENUM_AUTO;
    *out_value = TStyleTuple_Size(t) >= 8 ? TStyleTuple_Word(t, 0) : 0;
    if (out_unit) *out_unit = t->fFlag & TOVA_STYLE_UNITMASK;
    return t->fEnum;
}

int32_t TStyleReader_VerticalAlign(const TStyleReader* r, int32_t* out_value, int32_t* out_unit)
{
    *out_value = 0;
    if (out_unit) *out_unit = 0;
    const TStyleTuple* t = TStyleReader_FindTuple(r, TOVA_STYLE_NAME_VERTICAL_ALIGN);
    if (!t) return Defaults(r).fVerticalAlign;
    // Only a length or percentage fills the outputs. For keywords they keep the zeros set at the
    // start, so they are defined on every path.
    if (t->fEnum == TOVA_STYLE_ENUM_ANON && TStyleTuple_Size(t) >= 8) {
        *out_value = TStyleTuple_Word(t, 0);
        if (out_unit) *out_unit = t->fFlag & TOVA_STYLE_UNITMASK;
    }
    return t->fEnum;
}

int32_t TStyleReader_CellVerticalAlign(const TStyleReader* r)
{
    const TStyleTuple* t = TStyleReader_FindTuple(r, TOVA_STYLE_NAME_VERTICAL_ALIGN);
    // A missing tuple gives the same ANON as an explicit length, so the two look alike to the
    // caller. The store's cell default is used for unlisted keywords such as inherit.
    if (!t) return TOVA_STYLE_ENUM_ANON;
    switch (t->fEnum) {
    case TOVA_STYLE_ENUM_BASELINE:
    case TOVA_STYLE_ENUM_BOTTOM:
    case TOVA_STYLE_ENUM_MIDDLE:
    case TOVA_STYLE_ENUM_TOP:
    case TOVA_STYLE_ENUM_ANON:
        return t->fEnum;
    // These alignments refer to a line of text and have no meaning for a whole cell, so they count
    // as baseline.
    case TOVA_STYLE_ENUM_SUB:
    case TOVA_STYLE_ENUM_SUPER:
    case TOVA_STYLE_ENUM_TEXT_BOTTOM:
    case TOVA_STYLE_ENUM_TEXT_TOP:
        return TOVA_STYLE_ENUM_BASELINE;
    default:
        return Defaults(r).fCellVerticalAlign;
    }
}

int32_t TStyleReader_HorizontalOffset(const TStyleReader* r, int32_t* out_unit)
{
    return Offset(r, TOVA_STYLE_NAME_LEFT, TOVA_STYLE_NAME_RIGHT, out_unit);
}
int32_t TStyleReader_VerticalOffset(const TStyleReader* r, int32_t* out_unit)
{
    return Offset(r, TOVA_STYLE_NAME_TOP, TOVA_STYLE_NAME_BOTTOM, out_unit);
}

uint32_t TStyleReader_DecorationFlags(const TStyleReader* r)
{
    // Both start at 0 so that a name without flags adds nothing to the union: 1 from one name and
    // 4 from the other give 5.
    uint32_t a = 0, b = 0;
    TStyleReader_GetBitFlags(r, TOVA_STYLE_NAME_TEXT_DECORATION, &a);
    TStyleReader_GetBitFlags(r, TOVA_STYLE_NAME_X_TEXT_STATE, &b);
    return a | b;
}

void TStyleReader_BorderColors(const TStyleReader* r, uint32_t out_colors[4])
{
    // Sides without their own colour follow the text colour, unless the store is flagged to use
    // its fixed default. The choice is made once and shared by all four sides.
    const uint32_t fallback = (r->fStore->fStoreFlags & TOVA_STYLE_STORE_BORDER_COLOR_DEFAULT)
                                  ? Defaults(r).fBorderColor
                                  : TStyleReader_Color(r);
    for (int32_t side = 0; side < 4; ++side)
        out_colors[side] = AnonColorOr(r, TOVA_STYLE_NAME_BORDER_TOP_COLOR + side, fallback);
}

void TStyleReader_BorderStyles(const TStyleReader* r, int32_t out_styles[4])
{
    // Styles are reported as found; turning none or hidden into a zero width is left to the width
    // getters.
    for (int32_t side = 0; side < 4; ++side)
        out_styles[side] = EnumOr(r, TOVA_STYLE_NAME_BORDER_TOP_STYLE + side, Defaults(r).fBorderStyle);
}

void TStyleReader_BorderWidths(const TStyleReader* r, int32_t out_widths[4], int32_t scale)
{
    int32_t medium = MediumBorder(r->fStore);
    // The scale is in 256ths and rounds to nearest: medium 3 at scale 384 gives (1152 + 128) / 256
    // = 5. The 64-bit product avoids overflow. Widths taken from tuples are not scaled.
    if (scale != 256) medium = int32_t((int64_t(medium) * scale + 128) / 256);
    int32_t styles[4];
    for (int32_t side = 0; side < 4; ++side) {
        out_widths[side] = medium;
        styles[side] = Defaults(r).fBorderStyle;
    }
    // Runs after the presets, which it reads as fallbacks. If the default style is none, a cell or
    // box without border tuples thus ends with width 0.
    ApplyBorderTuples(r, out_widths, styles);
}

void TStyleReader_CellBorderWidths(const TStyleReader* r, uint32_t rule_bits, int32_t out_widths[4],
                                   int32_t out_styles[4])
{
    // Each side needs both of its bits. Bit 2 is shared by sides 0 and 2, bit 4 by sides 1 and 3:
    // rule_bits 10 (2 | 8) enables side 0 alone, and 42 (2 | 8 | 32) enables sides 0 and 2.
    static constexpr uint32_t kRuleBits[4] = {2 | 8, 4 | 16, 2 | 32, 4 | 64};
    const int32_t medium = MediumBorder(r->fStore);
    for (int32_t side = 0; side < 4; ++side) {
        out_widths[side] = medium;
        out_styles[side] = Defaults(r).fBorderStyle;
        // A rule presets a 1 pixel inset border. The tuples applied after the loop can still
        // replace it, so the style's own borders take precedence over rules.
        if ((rule_bits & kRuleBits[side]) == kRuleBits[side]) {
            out_widths[side] = 1;
            out_styles[side] = TOVA_STYLE_ENUM_INSET;
        }
    }
    ApplyBorderTuples(r, out_widths, out_styles);
}

int32_t TStyleReader_OutlineStyle(const TStyleReader* r) { return EnumOr(r, TOVA_STYLE_NAME_OUTLINE_STYLE, TOVA_STYLE_ENUM_NONE); }
int32_t TStyleReader_OutlineWidth(const TStyleReader* r)
{
    // The outline style is not consulted, unlike for borders: without tuples the width is medium
    // although TStyleReader_OutlineStyle gives none. Callers must check the style themselves.
    return PixelsOr(r, TOVA_STYLE_NAME_OUTLINE_WIDTH, TOVA_STYLE_ENUM_MEDIUM, MediumBorder(r->fStore));
}
int32_t TStyleReader_OutlineOffset(const TStyleReader* r) { return PixelsOr(r, TOVA_STYLE_NAME_OUTLINE_OFFSET, -1, 0); }
int32_t TStyleReader_LetterSpacing(const TStyleReader* r)
{
    return PixelsOr(r, TOVA_STYLE_NAME_LETTER_SPACING, TOVA_STYLE_ENUM_NORMAL, 0);
}
int32_t TStyleReader_WordSpacing(const TStyleReader* r)
{
    return PixelsOr(r, TOVA_STYLE_NAME_WORD_SPACING, TOVA_STYLE_ENUM_NORMAL, 0);
}
int32_t TStyleReader_Direction(const TStyleReader* r) { return EnumOr(r, TOVA_STYLE_NAME_DIRECTION, TOVA_STYLE_ENUM_LTR); }
int32_t TStyleReader_UnicodeBidi(const TStyleReader* r)
{
    return EnumOr(r, TOVA_STYLE_NAME_UNICODE_BIDI, TOVA_STYLE_ENUM_NORMAL);
}

void TStyleReader_Font(const TStyleReader* r, TFixedString* out_family, TStyleFontKey* out_key, int32_t* out_fraction)
{
    const TElementStyleDefaults& d = Defaults(r);
    const TFixedString family = StringOf(r, TOVA_STYLE_NAME_FONT_FAMILY);
    *out_family = family ? family : d.fFontFamily;
    int32_t size = d.fFontSize;
    int32_t fraction = 0;
    const TStyleTuple* t = TStyleReader_FindTuple(r, TOVA_STYLE_NAME_FONT_SIZE);
    // A size keyword leaves the store's default size in place; no keyword is translated to pixels
    // here.
    if (t && t->fEnum == TOVA_STYLE_ENUM_ANON) {
        if (t->fType == TOVA_STYLE_TUPLE_FLOAT) {
            // Despite its name this holds the whole size in thousandths, 12500 for 12.5 pixels,
            // and stays 0 when the size was not a float.
            fraction = TStyleTuple_Word(t, 0);
            // Rounds positive sizes to the nearest pixel: 12499 gives 12 and 12500 gives 13. The
            // sum is 64-bit so that adding 500 cannot overflow.
            size = int32_t((int64_t(fraction) + 500) / 1000);
        } else if (t->fType == TOVA_STYLE_TUPLE_INTEGER) {
            size = TStyleTuple_Word(t, 0);
        }
    }
    const int32_t style = EnumOr(r, TOVA_STYLE_NAME_FONT_STYLE, TOVA_STYLE_ENUM_NORMAL);
    const int32_t weight = EnumOr(r, TOVA_STYLE_NAME_FONT_WEIGHT, TOVA_STYLE_ENUM_400);
    // Both must be real keywords, since the key stores the weight's enum number in 8 bits and maps
    // the style to 0, 1 or 2. An anonymous value would end up as a meaningless weight or a normal
    // style.
    TOVA_ASSERT(weight != TOVA_STYLE_ENUM_ANON && style != TOVA_STYLE_ENUM_ANON);
    *out_key = TStyleFontKey{size,
                             0,
                             4,
                             uint8_t(style == TOVA_STYLE_ENUM_ITALIC ? 1 : style == TOVA_STYLE_ENUM_OBLIQUE ? 2 : 0),
                             uint8_t(EnumOr(r, TOVA_STYLE_NAME_FONT_VARIANT, 0) == TOVA_STYLE_ENUM_SMALL_CAPS),
                             uint8_t(weight)};
    if (out_fraction) *out_fraction = fraction;
}
