// The property table's payload: per property id its media groups, value
// procedure, style property, tuple type, flags and allowed-value set.
#include <iterator>

#include "tova/libwww/css/tova_cssparser.h"

namespace tova2 {

namespace {

// Builds the CSS property table at compile time and answers lookups in it by property id. Each
// hand-written row gives a property's name, its parsing data and its legal values as a list of
// words. The builder turns each word into a bit number and sets that bit in the entry's
// allowed-value set, so the lists are not parsed at run time. The row index is the property id
// throughout, which keeps the rows, the built entries and the two accessors at the end in step. A
// word that no table knows stops the build, and the accessors return null for an id outside the
// table.
struct PropRow {
    // Stays in the rows: the builder does not copy it into the entry, and TCSSProp_RowName reads
    // it from here. It has to agree with the token that TCSSProp_Token gives for the same id.
    const char* fName;
    // A bit mask in the same nine-bit range as the masks TCSSMedia_Groups returns. Values combine
    // by bits: 0x084 on cursor is 0x080 and 0x004 together, and 0x1FF on display and content sets
    // all nine.
    uint32_t fMediaGroups;
    // TCSSParser_ParsePropGeneric serves rows that need no procedure of their own, such as color
    // and width. Shorthands such as margin and border name their own. A function's address is a
    // constant expression, so the table can still be built at compile time.
    TCSSParseProc fParseProc;
    // TOVA_STYLE_NAME_ANON marks a row that names no single style property: shorthands such as
    // border, and page properties such as orphans and widows.
    uint16_t fStyleName;
    // Goes with fStyleName: rows with TOVA_STYLE_NAME_ANON have TOVA_STYLE_TUPLE_EOL here, and the
    // other rows name a tuple type that holds a value. Change the two together.
    uint8_t fTupleType;
    // Bits copied to the entry untouched. The rows use the low three only, so 0x7 on font-size
    // sets all of them and 0x5 on padding-top sets the first and the third.
    uint8_t fFlags;
    // The order of the words has no effect, since each one sets its own bit, and a repeated word
    // just sets the same bit again. Put exactly one space between words: a second space makes a
    // word of length 0, which equals no name that has any letters, and the build fails.
    const char* fValues;  // value kinds, functions with "()", keywords; space-separated
};

// The position of a row is its property id: background is 0, background-attachment 1,
// background-color 2. The property tokens read by TCSSProp_Token use the same ids, so a row
// inserted, removed or moved here needs the same change there and in whatever else numbers the
// properties. The order is not alphabetical as a whole (display follows width), so do not sort it.
// To allow a further value, add its word to the row's list; the bit follows from the word.
constexpr PropRow kRows[] = {
    {"background", 0x004, TCSSParser_ParsePropBackground, TOVA_STYLE_NAME_ANON, TOVA_STYLE_TUPLE_EOL, 0x0,
     "length percentage colour rgb() url() inherit bottom fixed repeat-x repeat-y scroll top no-repeat transparent none center repeat left right"},
    {"background-attachment", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_BACKGROUND_ATTACHMENT, TOVA_STYLE_TUPLE_ENUM, 0x6,
     "inherit fixed scroll"},
    {"background-color", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_BACKGROUND_COLOR, TOVA_STYLE_TUPLE_COLOR, 0x6,
     "colour rgb() inherit transparent"},
    {"background-image", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_BACKGROUND_IMAGE, TOVA_STYLE_TUPLE_URL, 0x6,
     "url() inherit none"},
    {"background-position", 0x004, TCSSParser_ParsePropBackgroundPosition, TOVA_STYLE_NAME_BACKGROUND_POSITION, TOVA_STYLE_TUPLE_INTEGERPAIR, 0x6,
     "length percentage inherit bottom top center left right"},
    {"background-repeat", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_BACKGROUND_REPEAT, TOVA_STYLE_TUPLE_ENUM, 0x6,
     "inherit repeat-x repeat-y no-repeat repeat"},
    {"border", 0x004, TCSSParser_ParsePropBorder, TOVA_STYLE_NAME_ANON, TOVA_STYLE_TUPLE_EOL, 0x0,
     "length colour rgb() inherit none dashed dotted double groove hidden inset outset ridge solid thick thin medium"},
    {"border-bottom", 0x004, TCSSParser_ParsePropBorderBottom, TOVA_STYLE_NAME_ANON, TOVA_STYLE_TUPLE_EOL, 0x0,
     "length colour rgb() inherit none dashed dotted double groove hidden inset outset ridge solid thick thin medium"},
    {"border-bottom-width", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_BORDER_BOTTOM_WIDTH, TOVA_STYLE_TUPLE_INTEGER, 0x5,
     "length inherit thick thin medium"},
    {"border-color", 0x004, TCSSParser_ParsePropBorderColor, TOVA_STYLE_NAME_ANON, TOVA_STYLE_TUPLE_EOL, 0x0,
     "colour rgb() inherit transparent"},
    {"border-left", 0x004, TCSSParser_ParsePropBorderLeft, TOVA_STYLE_NAME_ANON, TOVA_STYLE_TUPLE_EOL, 0x0,
     "length colour rgb() inherit none dashed dotted double groove hidden inset outset ridge solid thick thin medium"},
    {"border-left-width", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_BORDER_LEFT_WIDTH, TOVA_STYLE_TUPLE_INTEGER, 0x5,
     "length inherit thick thin medium"},
    {"border-right", 0x004, TCSSParser_ParsePropBorderRight, TOVA_STYLE_NAME_ANON, TOVA_STYLE_TUPLE_EOL, 0x0,
     "length colour rgb() inherit none dashed dotted double groove hidden inset outset ridge solid thick thin medium"},
    {"border-right-width", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_BORDER_RIGHT_WIDTH, TOVA_STYLE_TUPLE_INTEGER, 0x5,
     "length inherit thick thin medium"},
    {"border-style", 0x004, TCSSParser_ParsePropBorderStyle, TOVA_STYLE_NAME_ANON, TOVA_STYLE_TUPLE_EOL, 0x0,
     "inherit none dashed dotted double groove hidden inset outset ridge solid"},
    {"border-top", 0x004, TCSSParser_ParsePropBorderTop, TOVA_STYLE_NAME_ANON, TOVA_STYLE_TUPLE_EOL, 0x0,
     "length colour rgb() inherit none dashed dotted double groove hidden inset outset ridge solid thick thin medium"},
    {"border-top-width", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_BORDER_TOP_WIDTH, TOVA_STYLE_TUPLE_INTEGER, 0x5,
     "length inherit thick thin medium"},
    {"border-width", 0x004, TCSSParser_ParsePropBorderWidth, TOVA_STYLE_NAME_ANON, TOVA_STYLE_TUPLE_EOL, 0x0,
     "length inherit thick thin medium"},
    {"color", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_COLOR, TOVA_STYLE_TUPLE_COLOR, 0x6,
     "colour rgb() inherit"},
    {"font", 0x004, TCSSParser_ParsePropFont, TOVA_STYLE_NAME_ANON, TOVA_STYLE_TUPLE_EOL, 0x0,
     "integer length number percentage string inherit bolder caption icon large larger lighter menu small smaller x-large x-small xx-large xx-small message-box small-caption status-bar medium bold italic normal oblique small-caps"},
    {"font-family", 0x004, TCSSParser_ParsePropFontFamily, TOVA_STYLE_NAME_FONT_FAMILY, TOVA_STYLE_TUPLE_STRING, 0x6,
     "string inherit"},
    {"font-size", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_TUPLE_INTEGER, 0x7,
     "length percentage inherit large larger small smaller x-large x-small xx-large xx-small medium"},
    {"font-style", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_FONT_STYLE, TOVA_STYLE_TUPLE_ENUM, 0x6,
     "inherit italic normal oblique"},
    {"font-variant", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_FONT_VARIANT, TOVA_STYLE_TUPLE_ENUM, 0x6,
     "inherit normal small-caps"},
    {"font-weight", 0x004, TCSSParser_ParsePropFontWeight, TOVA_STYLE_NAME_FONT_WEIGHT, TOVA_STYLE_TUPLE_ENUM, 0x6,
     "inherit bolder lighter bold normal 100 200 300 400 500 600 700 800 900"},
    {"height", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_HEIGHT, TOVA_STYLE_TUPLE_INTEGER, 0x1,
     "length percentage inherit auto"},
    {"list-style", 0x004, TCSSParser_ParsePropListStyle, TOVA_STYLE_NAME_ANON, TOVA_STYLE_TUPLE_EOL, 0x0,
     "url() inherit circle decimal disc hebrew inside outside square armenian cjk-ideographic decimal-leading-zero georgian hiragana hiragana-iroha katakana katakana-iroha lower-alpha lower-greek lower-latin lower-roman upper-alpha upper-latin upper-roman none"},
    {"list-style-image", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_LIST_STYLE_IMAGE, TOVA_STYLE_TUPLE_URL, 0x0,
     "url() inherit none"},
    {"list-style-position", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_LIST_STYLE_POSITION, TOVA_STYLE_TUPLE_ENUM, 0x0,
     "inherit inside outside"},
    {"list-style-type", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_LIST_STYLE_TYPE, TOVA_STYLE_TUPLE_ENUM, 0x0,
     "inherit circle decimal disc hebrew square armenian cjk-ideographic decimal-leading-zero georgian hiragana hiragana-iroha katakana katakana-iroha lower-alpha lower-greek lower-latin lower-roman upper-alpha upper-latin upper-roman none"},
    {"margin", 0x004, TCSSParser_ParsePropMargin, TOVA_STYLE_NAME_ANON, TOVA_STYLE_TUPLE_EOL, 0x0,
     "length percentage inherit auto"},
    {"margin-bottom", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_MARGIN_BOTTOM, TOVA_STYLE_TUPLE_INTEGER, 0x4,
     "length percentage inherit auto"},
    {"margin-left", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_MARGIN_LEFT, TOVA_STYLE_TUPLE_INTEGER, 0x4,
     "length percentage inherit auto"},
    {"margin-right", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_MARGIN_RIGHT, TOVA_STYLE_TUPLE_INTEGER, 0x4,
     "length percentage inherit auto"},
    {"margin-top", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_MARGIN_TOP, TOVA_STYLE_TUPLE_INTEGER, 0x4,
     "length percentage inherit auto"},
    {"padding", 0x004, TCSSParser_ParsePropPadding, TOVA_STYLE_NAME_ANON, TOVA_STYLE_TUPLE_EOL, 0x0,
     "length percentage inherit"},
    {"padding-bottom", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_PADDING_BOTTOM, TOVA_STYLE_TUPLE_INTEGER, 0x5,
     "length percentage inherit"},
    {"padding-left", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_PADDING_LEFT, TOVA_STYLE_TUPLE_INTEGER, 0x5,
     "length percentage inherit"},
    {"padding-right", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_PADDING_RIGHT, TOVA_STYLE_TUPLE_INTEGER, 0x5,
     "length percentage inherit"},
    {"padding-top", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_PADDING_TOP, TOVA_STYLE_TUPLE_INTEGER, 0x5,
     "length percentage inherit"},
    {"text-align", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_TEXT_ALIGN, TOVA_STYLE_TUPLE_ENUM, 0x0,
     "inherit justify center left right"},
    {"text-decoration", 0x004, TCSSParser_ParsePropTextDecoration, TOVA_STYLE_NAME_TEXT_DECORATION, TOVA_STYLE_TUPLE_BITFLAG, 0x6,
     "inherit blink line-through overline underline none"},
    {"text-indent", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_TEXT_INDENT, TOVA_STYLE_TUPLE_INTEGER, 0x0,
     "length percentage inherit"},
    {"text-transform", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_TEXT_TRANSFORM, TOVA_STYLE_TUPLE_ENUM, 0x6,
     "inherit capitalize lowercase uppercase none"},
    {"vertical-align", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_VERTICAL_ALIGN, TOVA_STYLE_TUPLE_INTEGER, 0x6,
     "length percentage inherit bottom middle sub super text-top top baseline text-bottom"},
    {"white-space", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_WHITE_SPACE, TOVA_STYLE_TUPLE_ENUM, 0x0,
     "inherit nowrap pre normal"},
    {"width", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_WIDTH, TOVA_STYLE_TUPLE_INTEGER, 0x1,
     "length percentage inherit auto"},
    {"display", 0x1FF, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_TUPLE_ENUM, 0x0,
     "inherit block compact inline marker run-in table inline-table list-item table-caption table-cell table-column table-row table-column-group table-footer-group table-header-group table-row-group none -wap-marquee"},
    {"clear", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_CLEAR, TOVA_STYLE_TUPLE_ENUM, 0x6,
     "inherit both none left right"},
    {"float", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_FLOAT, TOVA_STYLE_TUPLE_ENUM, 0x4,
     "inherit none left right"},
    {"letter-spacing", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_LETTER_SPACING, TOVA_STYLE_TUPLE_INTEGER, 0x2,
     "length inherit normal"},
    {"line-height", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_LINE_HEIGHT, TOVA_STYLE_TUPLE_INTEGER, 0x7,
     "length number percentage inherit normal"},
    {"word-spacing", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_WORD_SPACING, TOVA_STYLE_TUPLE_INTEGER, 0x2,
     "length inherit normal"},
    {"border-bottom-color", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_BORDER_BOTTOM_COLOR, TOVA_STYLE_TUPLE_COLOR, 0x4,
     "colour rgb() inherit"},
    {"border-bottom-style", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_BORDER_BOTTOM_STYLE, TOVA_STYLE_TUPLE_ENUM, 0x4,
     "inherit none dashed dotted double groove hidden inset outset ridge solid"},
    {"border-left-color", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_BORDER_LEFT_COLOR, TOVA_STYLE_TUPLE_COLOR, 0x4,
     "colour rgb() inherit"},
    {"border-left-style", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_BORDER_LEFT_STYLE, TOVA_STYLE_TUPLE_ENUM, 0x4,
     "inherit none dashed dotted double groove hidden inset outset ridge solid"},
    {"border-right-color", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_BORDER_RIGHT_COLOR, TOVA_STYLE_TUPLE_COLOR, 0x4,
     "colour rgb() inherit"},
    {"border-right-style", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_BORDER_RIGHT_STYLE, TOVA_STYLE_TUPLE_ENUM, 0x4,
     "inherit none dashed dotted double groove hidden inset outset ridge solid"},
    {"border-top-color", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_BORDER_TOP_COLOR, TOVA_STYLE_TUPLE_COLOR, 0x4,
     "colour rgb() inherit"},
    {"border-top-style", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_BORDER_TOP_STYLE, TOVA_STYLE_TUPLE_ENUM, 0x4,
     "inherit none dashed dotted double groove hidden inset outset ridge solid"},
    {"font-size-adjust", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_FONT_SIZE_ADJUST, TOVA_STYLE_TUPLE_INTEGER, 0x6,
     "number inherit none"},
    {"font-stretch", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_FONT_STRETCH, TOVA_STYLE_TUPLE_ENUM, 0x6,
     "inherit wider narrower condensed expanded extra-condensed extra-expanded normal semi-condensed semi-expanded ultra-condensed ultra-expanded"},
    {"-wap-marquee-style", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_WAP_MARQUEE_STYLE, TOVA_STYLE_TUPLE_ENUM, 0x0,
     "scroll slide alternate"},
    {"-wap-marquee-loop", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_WAP_MARQUEE_LOOP, TOVA_STYLE_TUPLE_INTEGER, 0x0,
     "integer infinite"},
    {"-wap-marquee-dir", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_WAP_MARQUEE_DIR, TOVA_STYLE_TUPLE_ENUM, 0x0,
     "ltr rtl"},
    {"-wap-marquee-speed", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_WAP_MARQUEE_SPEED, TOVA_STYLE_TUPLE_ENUM, 0x1,
     "fast slow normal"},
    {"-wap-accesskey", 0x080, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_WAP_ACCESSKEY, TOVA_STYLE_TUPLE_STRING, 0x0,
     "string inherit none"},
    {"-wap-input-format", 0x080, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_WAP_INPUT_FORMAT, TOVA_STYLE_TUPLE_STRING, 0x0,
     "string"},
    {"-wap-input-required", 0x080, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_WAP_INPUT_REQUIRED, TOVA_STYLE_TUPLE_ENUM, 0x0,
     "true false"},
    {"bottom", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_BOTTOM, TOVA_STYLE_TUPLE_INTEGER, 0x0,
     "length percentage inherit auto"},
    {"clip", 0x004, TCSSParser_ParsePropClip, TOVA_STYLE_NAME_CLIP, TOVA_STYLE_TUPLE_CLIPRECT, 0x0,
     "rect() inherit auto"},
    {"left", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_LEFT, TOVA_STYLE_TUPLE_INTEGER, 0x0,
     "length percentage inherit auto"},
    {"overflow", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_OVERFLOW, TOVA_STYLE_TUPLE_ENUM, 0x0,
     "inherit scroll visible hidden auto"},
    {"position", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_POSITION, TOVA_STYLE_TUPLE_ENUM, 0x0,
     "inherit fixed static absolute relative"},
    {"right", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_RIGHT, TOVA_STYLE_TUPLE_INTEGER, 0x0,
     "length percentage inherit auto"},
    {"top", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_TOP, TOVA_STYLE_TUPLE_INTEGER, 0x0,
     "length percentage inherit auto"},
    {"visibility", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_VISIBILITY, TOVA_STYLE_TUPLE_ENUM, 0x0,
     "inherit visible collapse hidden"},
    {"z-index", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_Z_INDEX, TOVA_STYLE_TUPLE_INTEGER, 0x0,
     "integer inherit auto"},
    {"border-collapse", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_BORDER_COLLAPSE, TOVA_STYLE_TUPLE_ENUM, 0x0,
     "inherit collapse separate"},
    {"border-spacing", 0x004, TCSSParser_ParsePropBorderSpacing, TOVA_STYLE_NAME_BORDER_SPACING, TOVA_STYLE_TUPLE_INTEGERPAIR, 0x1,
     "length inherit"},
    {"caption-side", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_CAPTION_SIDE, TOVA_STYLE_TUPLE_ENUM, 0x0,
     "inherit bottom top left right"},
    {"direction", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_DIRECTION, TOVA_STYLE_TUPLE_ENUM, 0x0,
     "inherit ltr rtl"},
    {"empty-cells", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_EMPTY_CELLS, TOVA_STYLE_TUPLE_ENUM, 0x0,
     "inherit hide show"},
    {"marker-offset", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_MARKER_OFFSET, TOVA_STYLE_TUPLE_INTEGER, 0x0,
     "length inherit auto"},
    {"max-height", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_MAX_HEIGHT, TOVA_STYLE_TUPLE_INTEGER, 0x0,
     "length percentage inherit none"},
    {"max-width", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_MAX_WIDTH, TOVA_STYLE_TUPLE_INTEGER, 0x0,
     "length percentage inherit none"},
    {"min-height", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_MIN_HEIGHT, TOVA_STYLE_TUPLE_INTEGER, 0x0,
     "length percentage inherit"},
    {"min-width", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_MIN_WIDTH, TOVA_STYLE_TUPLE_INTEGER, 0x0,
     "length percentage inherit"},
    {"quotes", 0x004, TCSSParser_ParsePropQuotes, TOVA_STYLE_NAME_QUOTES, TOVA_STYLE_TUPLE_STRING, 0x0,
     "string inherit none"},
    {"table-layout", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_TABLE_LAYOUT, TOVA_STYLE_TUPLE_ENUM, 0x0,
     "inherit fixed auto"},
    {"text-shadow", 0x004, TCSSParser_ParsePropTextShadow, TOVA_STYLE_NAME_TEXT_SHADOW, TOVA_STYLE_TUPLE_COLOR, 0x6,
     "length colour rgb() inherit none"},
    {"unicode-bidi", 0x004, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_UNICODE_BIDI, TOVA_STYLE_TUPLE_ENUM, 0x0,
     "inherit embed bidi-override normal"},
    {"cursor", 0x084, TCSSParser_ParsePropCursor, TOVA_STYLE_NAME_CURSOR, TOVA_STYLE_TUPLE_STRING, 0x0,
     "url() inherit auto default e-resize help move n-resize pointer s-resize text w-resize wait crosshair ne-resize nw-resize se-resize sw-resize"},
    {"outline", 0x084, TCSSParser_ParsePropOutline, TOVA_STYLE_NAME_ANON, TOVA_STYLE_TUPLE_EOL, 0x0,
     "length colour rgb() inherit none dashed dotted double groove hidden inset outset ridge solid thick thin medium invert"},
    {"outline-color", 0x084, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_OUTLINE_COLOR, TOVA_STYLE_TUPLE_COLOR, 0x0,
     "colour rgb() inherit invert"},
    {"outline-style", 0x084, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_OUTLINE_STYLE, TOVA_STYLE_TUPLE_ENUM, 0x0,
     "inherit none dashed dotted double groove hidden inset outset ridge solid"},
    {"outline-width", 0x084, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_OUTLINE_WIDTH, TOVA_STYLE_TUPLE_INTEGER, 0x0,
     "length inherit thick thin medium"},
    {"marks", 0x005, TCSSParser_ParsePropMarks, TOVA_STYLE_NAME_ANON, TOVA_STYLE_TUPLE_EOL, 0x0,
     "inherit none crop cross"},
    {"orphans", 0x005, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_ANON, TOVA_STYLE_TUPLE_EOL, 0x0,
     "integer inherit"},
    {"page", 0x005, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_ANON, TOVA_STYLE_TUPLE_EOL, 0x0,
     "ident auto"},
    {"page-break-after", 0x005, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_ANON, TOVA_STYLE_TUPLE_EOL, 0x0,
     "inherit auto left right avoid always"},
    {"page-break-before", 0x005, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_ANON, TOVA_STYLE_TUPLE_EOL, 0x0,
     "inherit auto left right avoid always"},
    {"page-break-inside", 0x005, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_ANON, TOVA_STYLE_TUPLE_EOL, 0x0,
     "inherit auto avoid"},
    {"size", 0x005, TCSSParser_ParsePropSize, TOVA_STYLE_NAME_ANON, TOVA_STYLE_TUPLE_EOL, 0x0,
     "length inherit auto landscape portrait"},
    {"widows", 0x005, TCSSParser_ParsePropGeneric, TOVA_STYLE_NAME_ANON, TOVA_STYLE_TUPLE_EOL, 0x0,
     "integer inherit"},
    {"content", 0x1FF, TCSSParser_ParsePropContent, TOVA_STYLE_NAME_CONTENT, TOVA_STYLE_TUPLE_STRING, 0x0,
     "string counter() attr() url() inherit close-quote no-close-quote no-open-quote open-quote"},
    {"counter-increment", 0x1FF, TCSSParser_ParsePropCounterIncrement, TOVA_STYLE_NAME_COUNTER_INCREMENT, TOVA_STYLE_TUPLE_STRING, 0x0,
     "integer ident inherit none"},
    {"counter-reset", 0x1FF, TCSSParser_ParsePropCounterReset, TOVA_STYLE_NAME_COUNTER_RESET, TOVA_STYLE_TUPLE_STRING, 0x0,
     "integer ident inherit none"},
};
// The array takes its size from its rows, so this catches a row added or dropped without the count
// being changed. It says nothing about order: two swapped rows pass and exchange their ids.
static_assert(std::size(kRows) == TOVA_CSS_PROPERTY_COUNT);

// Compares a word of known length, which need not end in a null character, with a name that does.
// The word usually lies in the middle of a value list, so an ordinary string comparison would run
// on into the words after it. Case counts.
constexpr bool WordIs(const char* word, int32_t length, const char* name)
{
    // Declared outside the loop because the final test needs to know how far the match got.
    int32_t i = 0;
    // The length is tested before word[i] is read, and the end of the name before the characters
    // are compared, so neither text is read past its end.
    for (; i < length && name[i] && word[i] == name[i]; ++i) {
    }
    // Both texts must end together, which keeps prefixes apart. The word "repeat" against the name
    // "repeat-x" stops at i = 6 with the length used up, but name[6] is '-', so it fails. The word
    // "top" against a name "to" stops at i = 2, short of the length 3, and fails too.
    return i == length && !name[i];
}

// The position in this array is the bit number in the allowed-value set: "angle" is bit 0,
// "length" bit 3, "string" bit 9. The unit classes in the keyword tables use the same numbers, 3
// for lengths and 0 for angles for example, so a new order here would part the two.
constexpr const char* kKinds[] = {"angle", "frequency", "integer", "length", "number",
                                  "percentage", "time", "colour", "ident", "string"};
// In the order of the first five names of the function keyword table, so that f is also the
// function's id there. The brackets are part of the word and keep a function apart from a keyword
// of the same spelling.
constexpr const char* kFunctions[] = {"rgb()", "rect()", "counter()", "attr()", "url()"};

// The bit of a word of a row's value list, -1 for a word of no table.
constexpr int32_t BitOf(const char* word, int32_t length)
{
    // Kinds are tried first and take the bits from 0 up. A value keyword spelled like a kind, say
    // "length", would therefore be read as the kind. The search is linear, which costs nothing at
    // run time because the table builder calls it during compilation.
    for (int32_t k = 0; k < int32_t(std::size(kKinds)); ++k)
        if (WordIs(word, length, kKinds[k])) return k;
    // Functions follow from TOVA_CSS_FUNCTION_BIT: "rgb()" takes that bit itself and "url()" the
    // bit four above it. That base has to lie above the last kind, bit 9, or two different words
    // would share a bit.
    for (int32_t f = 0; f < int32_t(std::size(kFunctions)); ++f)
        if (WordIs(word, length, kFunctions[f])) return TOVA_CSS_FUNCTION_BIT + f;
    // Here k is the keyword id, the same number that TCSSValueKeyword_ById takes, so a keyword's
    // bit can be worked out from its id alone. The font weights are keywords as well: "900" is
    // found in this loop and not as a number. TOVA_CSS_KEYWORD_BIT has to leave room for the five
    // function bits below it.
    for (int32_t k = 0; k < TOVA_TOKEN_CSSSV_ENUMS; ++k)
        if (WordIs(word, length, cTova_CSSValueNames[k])) return TOVA_CSS_KEYWORD_BIT + k;
    // Negative, so it cannot be mistaken for a bit number, which starts at 0.
    return -1;
}

// The result of the build: the entries handed out at run time, together with the outcome of the
// word check. Both are in one object because the builder can return only one value.
struct PropTable {
    // Indexed by property id, like kRows.
    TCSSPropEntry fEntries[TOVA_CSS_PROPERTY_COUNT];
    // Carries a failed word lookup out of the builder, so that the static_assert after the table
    // can turn it into a build error.
    bool fAllWordsKnown;
};

// The lambda is called on the spot and its result is a constexpr object, so the whole table is
// computed by the compiler. No start-up code runs, and other static initialisers can use the table
// without regard to order. Everything the lambda calls must be constexpr too.
constexpr PropTable kTable = [] {
    // The braces zero the whole table. The allowed-value sets are built up with |=, which needs
    // them to start empty.
    PropTable t{};
    // The zeroing left this false. It starts as true and the loop can only clear it, so a single
    // unknown word in any row is remembered to the end.
    t.fAllWordsKnown = true;
    for (int32_t i = 0; i < TOVA_CSS_PROPERTY_COUNT; ++i) {
        const PropRow& r = kRows[i];
        // A reference, so that the assignments below fill the table itself and not a copy.
        TCSSPropEntry& e = t.fEntries[i];
        // The plain columns go over unchanged. The name and the value list stay behind in kRows;
        // the entry gets the list as bits instead.
        e.fMediaGroups = r.fMediaGroups;
        e.fParseProc = r.fParseProc;
        e.fStyleName = r.fStyleName;
        e.fTupleType = r.fTupleType;
        e.fFlags = r.fFlags;
        // Takes one word per round until the terminating null. For "url() inherit none" the rounds
        // have n = 5, 7 and 4, and w moves by 6, 8 and 4, which leaves it on the null. An empty
        // list would leave the set empty.
        for (const char* w = r.fValues; *w;) {
            int32_t n = 0;
            // The last word of a list ends at the null and not at a space, so both must stop the
            // count.
            while (w[n] && w[n] != ' ')
                ++n;
            // The word is passed with its length because it is still part of the longer list and
            // has no terminator of its own.
            const int32_t bit = BitOf(w, n);
            // The set is an array of 32-bit words: the bit number shifted right by 5 picks the
            // word and its low five bits pick the place in it. Bit 3, "length", sets 0x8 in word
            // 0; bit 37 would set bit 5 of word 1. The unknown case must be split off first, as -1
            // would give a negative index. A bit too high for fAllowed is an error while the table
            // is being compiled, so the array has to grow with the keyword list.
            if (bit < 0) t.fAllWordsKnown = false;
            else e.fAllowed[bit >> 5] |= 1u << (bit & 31);
            // Steps over the word and the space after it, but never over the null. Adding 1 for
            // the last word as well would put w beyond the string, and the loop test would read
            // outside it.
            w += w[n] ? n + 1 : n;
        }
    }
    // Returned even when a word was unknown; the flag in it decides whether the build goes on.
    return t;
}();
// The error names neither the row nor the word, so after a failure look for a misspelling or a
// double space in the rows just edited. A new keyword has to be added to cTova_CSSValueNames
// before a row can use it.
static_assert(kTable.fAllWordsKnown, "every word of the value lists names a kind, a function or a keyword");

}  // namespace

// The name comes straight from the row, so it is a string literal: it lasts as long as the
// program, and the caller must not free it.
const char* TCSSProp_RowName(int32_t property_id)
{
    // Both ends are tested before the array is indexed, so -1 or the count itself gives null.
    // Callers have to be ready for that.
    return property_id >= 0 && property_id < TOVA_CSS_PROPERTY_COUNT ? kRows[property_id].fName : nullptr;
}

// Returns a pointer into the constant table, not a copy. It stays valid for the life of the
// program, and the same id gives the same address each time.
const TCSSPropEntry* TCSSProp_Entry(int32_t property_id)
{
    // The last valid id is TOVA_CSS_PROPERTY_COUNT - 1. A null here means that the id is out of
    // range; a shorthand such as margin still has an entry.
    return property_id >= 0 && property_id < TOVA_CSS_PROPERTY_COUNT ? &kTable.fEntries[property_id] : nullptr;
}

}  // namespace tova2
