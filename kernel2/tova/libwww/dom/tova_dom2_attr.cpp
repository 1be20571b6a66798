/*
 * Serves script access to an element's style properties by turning a property name into a record,
 * then into a property id, a style name id and a reader. A read goes through
 * DOM2_RWAttr_DOMString_style, which finds the element's layout item and calls the reader; the
 * reader fetches style tuples from the page layout and builds CSS text. A write converts the value
 * to text and hands it to the layout's fChangeStyle. The tables are built at compile time and
 * share one index order, so a record's address gives its row. Value texts are heap blocks that
 * pass from maker to caller, and the joining routines free the texts they are given.
 */
#include "tova/libwww/dom/tova_dom2_attr.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/token/tova_token.h"
#include "tova/libwww/dom/tova_dom0_method.h"
#include "tova/libwww/dom/tova_dom0_neighbours.h"
#include "tova/libwww/dom/tova_dom_values.h"
#include "tova/libwww/layout/tova_style.h"

#include "kernel/tova/libwww/dom/tova_dom_colour_text.h"

namespace tova2 {

namespace {

// ---- The table ------------------------------------------------------------------------------------
constexpr const char* kNames[TOVA_DOM2_ATTR_COUNT] = {
    "azimuth", "background", "backgroundAttachment", "backgroundColor", "backgroundImage", "backgroundPosition",
    "backgroundRepeat", "border", "borderBottom", "borderBottomColor", "borderBottomStyle", "borderBottomWidth",
    "borderCollapse", "borderColor", "borderLeft", "borderLeftColor", "borderLeftStyle", "borderLeftWidth",
    "borderRight", "borderRightColor", "borderRightStyle", "borderRightWidth", "borderSpacing", "borderStyle",
    "borderTop", "borderTopColor", "borderTopStyle", "borderTopWidth", "borderWidth", "bottom", "captionSide",
    "clear", "clip", "color", "content", "counterIncrement", "counterReset", "cssFloat", "cue", "cueAfter",
    "cueBefore", "cursor", "direction", "disabled", "display", "elevation", "emptyCells", "font", "fontFamily",
    "fontSize", "fontSizeAdjust", "fontStretch", "fontStyle", "fontVariant", "fontWeight", "height", "href", "left",
    "length", "letterSpacing", "lineHeight", "listStyle", "listStyleImage", "listStylePosition", "listStyleType",
    "margin", "marginBottom", "marginLeft", "marginRight", "marginTop", "markerOffset", "marks", "maxHeight",
    "maxWidth", "media", "mediaText", "minHeight", "minWidth", "orphans", "outline", "outlineColor", "outlineStyle",
    "outlineWidth", "overflow", "ownerNode", "padding", "paddingBottom", "paddingLeft", "paddingRight", "paddingTop",
    "page", "pageBreakAfter", "pageBreakBefore", "pageBreakInside", "parentStyleSheet", "pause", "pauseAfter",
    "pauseBefore", "pitch", "pitchRange", "playDuring", "position", "quotes", "richness", "right", "size", "speak",
    "speakHeader", "speakNumeral", "speakPunctuation", "speechRate", "stress", "tableLayout", "textAlign",
    "textDecoration", "textIndent", "textShadow", "textTransform", "title", "top", "type", "unicodeBidi",
    "verticalAlign", "visibility", "voiceFamily", "volume", "whiteSpace", "widows", "width", "wordSpacing", "zIndex",
};
// Entry i belongs to kNames[i]. The record table, the row table and IdOf all rely on this shared
// order, so a name added to or removed from kNames shifts the ids after it in all of them
// together.
constexpr auto kTokens = TTokenTable_LayOut<TOVA_DOM2_ATTR_BUCKETS, false, TToken>(kNames);

// A string compare that can run in constant expressions, which the tables below need. It stops at
// the first difference or at the end of a: for "font" and "fontSize" it stops at the terminator
// against 'S' and gives false.
constexpr bool Same(const char* a, const char* b)
{
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

// One bit for each kind of object an attribute can belong to, so a single record can serve several
// kinds: "length" carries kStyleSheetList | kMediaList, which is 0xA.
constexpr uint32_t kCSS2Properties = 0x1;
constexpr uint32_t kStyleSheetList = 0x2;
constexpr uint32_t kStyleSheet = 0x4;
constexpr uint32_t kMediaList = 0x8;

// An exception to the default record: a name listed here gets its own kind, object mask and
// routine instead of those of a style property.
struct SheetRow {
    const char* fName;
    uint32_t fKind;
    uint32_t fMask;
    TDOMAttrProc fRoutine;
};
constexpr uint32_t RO = TOVA_DOM_ATTRKIND_READONLY;
constexpr uint32_t STR = TOVA_DOM_ATTRKIND_STRING;
constexpr uint32_t NUM = TOVA_DOM_ATTRKIND_NUMBER;
constexpr SheetRow kSheetRows[] = {
    {"href", RO | STR, kStyleSheet, DOM2_ROAttr_DOMString},
    {"title", RO | STR, kStyleSheet, DOM2_ROAttr_DOMString},
    {"type", RO | STR, kStyleSheet, DOM2_ROAttr_DOMString},
    {"ownerNode", RO, kStyleSheet, DOM2_ROAttr_Node},
    {"media", RO, kStyleSheet, DOM2_ROAttr_SimpleObj},
    {"parentStyleSheet", RO, kStyleSheet, DOM2_ROAttr_SimpleObj},
    {"length", RO | NUM, kStyleSheetList | kMediaList, DOM2_ROAttr_unsignedlong},
    {"mediaText", 0x1 | STR, kMediaList, DOM2_RWAttr_DOMString},
    {"disabled", 0x1, kStyleSheet, DOM2_RWAttr_boolean},
};

// Each name starts as a writable-string style property served by DOM2_RWAttr_DOMString_style, and
// a matching row of kSheetRows then replaces the whole record. "color" keeps the default, while
// "href" becomes a read-only string of kStyleSheet. A new CSS property therefore needs no entry in
// kSheetRows, but it does need a row in kIdConvTable before it can give a text.
constexpr std::array<TDOMAttrRecord, TOVA_DOM2_ATTR_COUNT> MakeRecords()
{
    std::array<TDOMAttrRecord, TOVA_DOM2_ATTR_COUNT> records{};
    for (int32_t i = 0; i < TOVA_DOM2_ATTR_COUNT; ++i) {
        TDOMAttrRecord r{kTokens.fEntries[i], 0x1 | STR, {kCSS2Properties, 0, 0}, DOM2_RWAttr_DOMString_style};
        for (const SheetRow& sheet : kSheetRows)
            if (Same(sheet.fName, kNames[i]))
                r = TDOMAttrRecord{kTokens.fEntries[i], sheet.fKind, {sheet.fMask, 0, 0}, sheet.fRoutine};
        records[size_t(i)] = r;
    }
    return records;
}
constexpr std::array<TDOMAttrRecord, TOVA_DOM2_ATTR_COUNT> kRecords = MakeRecords();
// The table walks whole records, not bare tokens, so the entry size is that of TDOMAttrRecord. A
// lookup hands back a token pointer that is cast to its record, which works only while the token
// is at the start of the record.
constexpr TTokenTable kTable{kRecords.data(), int16_t(sizeof(TDOMAttrRecord)), TOVA_DOM2_ATTR_BUCKETS, 0,
                             kTokens.fHeads};

// A linear search that gives the index in kNames, or -1 when the name is not there.
constexpr int32_t IdOf(const char* name)
{
    for (int32_t i = 0; i < TOVA_DOM2_ATTR_COUNT; ++i)
        if (Same(kNames[i], name))
            return i;
    return -1;
}

// ---- The property mapping ---------------------------------------------------------------------------
enum Reader : uint8_t { NO, BACKGROUND, BORDER, SIDE, BORDERCOLOR, BORDERSTYLE, BORDERWIDTH, FONT, LISTSTYLE,
                        // The values index kReaders, so the two lists must keep the same order.
                        MARGIN, PADDING, OUTLINE };
// Ties a name to its two numberings and its reader. fProperty is the id given to the layout when a
// style is changed, and fNameId selects the tuple when a style is read. A fNameId of -1 marks a
// shorthand, which has no tuple of its own and needs a reader that combines several; -2 marks a
// property that has no tuple to read.
struct ConvRow {
    const char* fName;
    int16_t fProperty;
    int16_t fNameId;
    Reader fReader;
};
// The position of a row is not its property id, because the ids jump from 62 to 70: "bottom" is in
// row 63 but has property 70. Use the fields of the row and never its index as an id.
constexpr ConvRow kIdConvTable[TOVA_DOM2_IDCONV_ROWS] = {
    {"background", 0, -1, BACKGROUND}, {"backgroundAttachment", 1, 0, NO}, {"backgroundColor", 2, 1, NO},
    {"backgroundImage", 3, 2, NO}, {"backgroundPosition", 4, 3, NO}, {"backgroundRepeat", 5, 4, NO},
    {"border", 6, -1, BORDER}, {"borderBottom", 7, -1, SIDE}, {"borderBottomWidth", 8, 17, NO},
    {"borderColor", 9, -1, BORDERCOLOR}, {"borderLeft", 10, -1, SIDE}, {"borderLeftWidth", 11, 18, NO},
    {"borderRight", 12, -1, SIDE}, {"borderRightWidth", 13, 16, NO}, {"borderStyle", 14, -1, BORDERSTYLE},
    {"borderTop", 15, -1, SIDE}, {"borderTopWidth", 16, 15, NO}, {"borderWidth", 17, -1, BORDERWIDTH},
    {"color", 18, 23, NO}, {"font", 19, -1, FONT}, {"fontFamily", 20, 32, NO},
    {"fontSize", 21, 33, NO}, {"fontStyle", 22, 36, NO}, {"fontVariant", 23, 37, NO},
    {"fontWeight", 24, 38, NO}, {"height", 25, 40, NO}, {"listStyle", 26, -1, LISTSTYLE},
    {"listStyleImage", 27, 44, NO}, {"listStylePosition", 28, 45, NO}, {"listStyleType", 29, 46, NO},
    {"margin", 30, -1, MARGIN}, {"marginBottom", 31, 49, NO}, {"marginLeft", 32, 50, NO},
    {"marginRight", 33, 48, NO}, {"marginTop", 34, 47, NO}, {"padding", 35, -1, PADDING},
    {"paddingBottom", 36, 62, NO}, {"paddingLeft", 37, 63, NO}, {"paddingRight", 38, 61, NO},
    {"paddingTop", 39, 60, NO}, {"textAlign", 40, 68, NO}, {"textDecoration", 41, 69, NO},
    {"textIndent", 42, 70, NO}, {"textTransform", 43, 72, NO}, {"verticalAlign", 44, 75, NO},
    {"whiteSpace", 45, 77, NO}, {"width", 46, 78, NO}, {"display", 47, 29, NO},
    {"clear", 48, 21, NO}, {"cssFloat", 49, 31, NO}, {"letterSpacing", 50, 42, NO},
    {"lineHeight", 51, 43, NO}, {"wordSpacing", 52, 79, NO}, {"borderBottomColor", 53, 9, NO},
    {"borderBottomStyle", 54, 13, NO}, {"borderLeftColor", 55, 10, NO}, {"borderLeftStyle", 56, 14, NO},
    {"borderRightColor", 57, 8, NO}, {"borderRightStyle", 58, 12, NO}, {"borderTopColor", 59, 7, NO},
    {"borderTopStyle", 60, 11, NO}, {"fontSizeAdjust", 61, 34, NO}, {"fontStretch", 62, 35, NO},
    {"bottom", 70, 19, NO}, {"clip", 71, 22, NO}, {"left", 72, 41, NO},
    {"overflow", 73, 59, NO}, {"position", 74, 64, NO}, {"right", 75, 66, NO},
    {"top", 76, 73, NO}, {"visibility", 77, 76, NO}, {"zIndex", 78, 81, NO},
    {"borderCollapse", 79, 5, NO}, {"borderSpacing", 80, 6, NO}, {"captionSide", 81, 20, NO},
    {"direction", 82, 28, NO}, {"emptyCells", 83, 30, NO}, {"markerOffset", 84, 51, NO},
    {"maxHeight", 85, 52, NO}, {"maxWidth", 86, 53, NO}, {"minHeight", 87, 54, NO},
    {"minWidth", 88, 55, NO}, {"quotes", 89, 65, NO}, {"tableLayout", 90, 67, NO},
    {"textShadow", 91, 71, NO}, {"unicodeBidi", 92, 74, NO}, {"cursor", 93, 27, NO},
    {"outline", 94, -1, OUTLINE}, {"outlineColor", 95, 56, NO}, {"outlineStyle", 96, 57, NO},
    {"outlineWidth", 97, 58, NO}, {"marks", 98, -2, NO}, {"orphans", 99, -2, NO},
    {"page", 100, -2, NO}, {"pageBreakAfter", 101, -2, NO}, {"pageBreakBefore", 102, -2, NO},
    {"pageBreakInside", 103, -2, NO}, {"size", 104, -2, NO}, {"widows", 105, -2, NO},
    {"content", 106, 24, NO}, {"counterIncrement", 107, 25, NO}, {"counterReset", 108, 26, NO},
};

// The row of each record, -1 for none.
constexpr std::array<int8_t, TOVA_DOM2_ATTR_COUNT> MakeRowOf()
{
    // The 102 rows fit in int8_t, with -1 left free as the mark for none. More than 128 rows would
    // need a wider type.
    std::array<int8_t, TOVA_DOM2_ATTR_COUNT> rows{};
    for (int32_t i = 0; i < TOVA_DOM2_ATTR_COUNT; ++i) {
        // Names without a conversion row, such as "azimuth" or the style-sheet member "href", keep
        // this -1.
        rows[size_t(i)] = -1;
        for (int32_t k = 0; k < TOVA_DOM2_IDCONV_ROWS; ++k)
            if (Same(kIdConvTable[k].fName, kNames[i]))
                rows[size_t(i)] = int8_t(k);
    }
    return rows;
}
constexpr std::array<int8_t, TOVA_DOM2_ATTR_COUNT> kRowOf = MakeRowOf();

// Finds the row from the record's position in kRecords, so info must point into that table. Null,
// a record of another table and a record without a row all give nullptr, and the callers test for
// that one result. The range test comes first because the subtraction has a meaning only inside
// the array.
const ConvRow* RowOf(const TDOMAttrRecord* info)
{
    if (!info || info < kRecords.data() || info >= kRecords.data() + TOVA_DOM2_ATTR_COUNT)
        return nullptr;
    const int8_t row = kRowOf[size_t(info - kRecords.data())];
    return row < 0 ? nullptr : &kIdConvTable[row];
}

// The index is used unchecked, so the name must be one of kNames. The callers here pass literals
// that are.
const TDOMAttrRecord* RecordOf(const char* name) { return &kRecords[size_t(IdOf(name))]; }

// Indexed by Reader, entry for entry: NO is 0 and picks DOM2_Shorthand_NO, SIDE is 3 and picks
// DOM2_Shorthand_border_SIDE.
constexpr TDOM2Reader kReaders[] = {
    DOM2_Shorthand_NO,          DOM2_Shorthand_background,  DOM2_Shorthand_border,      DOM2_Shorthand_border_SIDE,
    DOM2_Shorthand_borderColor, DOM2_Shorthand_borderStyle, DOM2_Shorthand_borderWidth, DOM2_Shorthand_font,
    DOM2_Shorthand_listStyle,   DOM2_Shorthand_margin,      DOM2_Shorthand_padding,     DOM2_Shorthand_outline,
};

// ---- Keywords ----------------------------------------------------------------------------------------
constexpr const char* kKeywords[TOVA_DOM2_KEYWORD_COUNT] = {
    "100", "200", "300", "400", "500", "600", "700", "800", "900", "absolute", "all", "armenian", "auto",
    "baseline", "bidi-override", "block", "bolder", "both", "bottom", "capitalize", "center", "circle",
    "cjk-ideographic", "close-quote", "collapse", "cols", "compact", "condensed", "crosshair", "dashed", "decimal",
    "decimal-leading-zero", "default", "disc", "dotted", "double", "e-resize", "embed", "expanded",
    "extra-condensed", "extra-expanded", "fixed", "georgian", "groove", "groups", "hebrew", "help", "hidden", "hide",
    "hiragana", "hiragana-iroha", "inherit", "inline", "inline-table", "inset", "inside", "invert", "italic",
    "justify", "katakana", "katakana-iroha", "large", "larger", "left", "lighter", "list-item", "lower-alpha",
    "lower-greek", "lower-latin", "lower-roman", "lowercase", "ltr", "marker", "medium", "middle", "move",
    "n-resize", "narrower", "ne-resize", "no-close-quote", "no-open-quote", "no-repeat", "none", "normal", "nowrap",
    "nw-resize", "oblique", "open-quote", "outset", "outside", "pointer", "pre", "relative", "repeat", "repeat-x",
    "repeat-y", "ridge", "right", "rows", "rtl", "run-in", "s-resize", "scroll", "se-resize", "semi-condensed",
    "semi-expanded", "separate", "show", "small", "small-caps", "smaller", "solid", "square", "static", "sub",
    "super", "sw-resize", "table", "table-caption", "table-cell", "table-column", "table-column-group",
    "table-footer-group", "table-header-group", "table-row", "table-row-group", "text", "text-bottom", "text-top",
    "thick", "thin", "top", "ultra-condensed", "ultra-expanded", "upper-alpha", "upper-latin", "upper-roman",
    "uppercase", "visible", "w-resize", "wait", "wider", "x-large", "x-small", "xx-large", "xx-small",
    "-wap-marquee", "slide", "alternate", "infinite", "true", "false", "up", "down", "fast", "slow", "x-scroll",
    "x-slide", "anon", "UNDEFINED",
};
// The fEnum of a tuple is used directly as an index into kKeywords, so a keyword inserted in the
// middle would change the text of all later ones. These checks pin a few positions to catch such a
// shift at compile time.
static_assert(Same(kKeywords[12], "auto") && Same(kKeywords[51], "inherit") && Same(kKeywords[159], "UNDEFINED"));
static_assert(Same(kKeywords[TOVA_STYLE_ENUM_WAP_MARQUEE], "-wap-marquee"));

// Gives a terminated copy that the caller must free with tova_std_memory_free, or null when the
// allocation fails. The source needs no terminator, since only length bytes are read from it.
char* Copy(const char* text, int32_t length)
{
    auto* block = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (block) {
        std::memcpy(block, text, size_t(length));
        block[length] = 0;
    }
    return block;
}
char* CopyCS(const char* text) { return Copy(text, int32_t(std::strlen(text))); }

// The element's tuple of a style name id; false for none (also "UNDEFINED").
bool Read(const TDOMPageLayout* layout, tova_pix item, int32_t name, TStyleTuple* out)
{
    *out = TStyleTuple{};
    // The request travels in the tuple itself: fName tells fReadStyle which style is wanted, so it
    // must be set after the clearing and before the call.
    out->fName = uint8_t(name);
    return layout && layout->fReadStyle && layout->fReadStyle(layout->fLayout, item, out) &&
           !(out->fType == TOVA_STYLE_TUPLE_ENUM && out->fEnum == TOVA_DOM2_KEYWORD_UNDEFINED);
}

// A FLOAT tuple counts in 1/256 steps and other types hold the plain integer. The division drops
// the fraction, so 640 gives 2 and 384 gives 1.
int32_t ValueOf(const TStyleTuple& t)
{
    return t.fType == TOVA_STYLE_TUPLE_FLOAT ? t.uObject.fInteger / 256 : t.uObject.fInteger;
}

// Turns a fixed-string handle into an owned text, or null for an empty handle. The characters
// start after the string's header.
char* HandleText(uint32_t handle, bool url)
{
    const TFixedString fixed{handle};
    if (!fixed)
        return nullptr;
    const char* text = static_cast<const char*>(tova_std_handle_lock(fixed)) + TOVA_FIXED_STRING_HEADER;
    // The copy is made while the handle is locked, because the pointer into the block may be used
    // only until the unlock below.
    char* out = url ? DOM2_URLToText(text, TFixedString_Length(fixed)) : DOM2_StringToText(text, TFixedString_Length(fixed));
    tova_std_handle_unlock(fixed);
    return out;
}

bool In(int32_t name, std::initializer_list<int32_t> names)
{
    for (int32_t n : names)
        if (n == name)
            return true;
    return false;
}

// The longhand text of one style name id.
char* Longhand(const TDOMPageLayout* layout, tova_pix item, int32_t name)
{
    // Catches all the negative answers of IdConvTable_ToNameId at once: -1 for a shorthand, -2 for
    // a property without a tuple and -3 for no row.
    if (name < 0)
        return nullptr;
    TStyleTuple t;
    if (!Read(layout, item, name, &t))
        return nullptr;
    const bool keyword = t.fType == TOVA_STYLE_TUPLE_ENUM;
    if (In(name, {6, 22, 24, 25, 26, 27, 65, 71})) {
        tovaDebugPrintfPeer("DOM2_Shorthand_NO: Now implementing, name=%d\n", name);
        return nullptr;
    }
    // No row of kIdConvTable carries 39, 80 or an id above 81, so arriving here means that the
    // tables and this routine no longer agree.
    if (name == 39 || name == 80 || name > 81) {
        tovaDebugPrintfPeer("DOM2_Shorthand_NO: Internal error, name=%d\n", name);
        return nullptr;
    }
    // The colours of background, the four border sides, text and outline. A colour may also be
    // stored as a keyword, and then the colour field of the union must not be read.
    if (In(name, {1, 7, 8, 9, 10, 23, 56}))
        return keyword ? DOM2_KeywordToText(t.fEnum) : DOM2_ColorToText(t.uObject.fColor);
    // The background and list-style images: a URL tuple gives "url(...)", anything else a keyword
    // such as "none".
    if (In(name, {2, 44}))
        return t.fType == TOVA_STYLE_TUPLE_URL ? HandleText(t.uObject.fHandle, true) : DOM2_KeywordToText(t.fEnum);
    if (name == 3) {
        if (keyword)
            return DOM2_KeywordToText(t.fEnum);
        // The two halves of a background position have separate units, so both texts are made
        // before either is tested. With 10 and 20 and unit 0 for both, the result is "10px 20px".
        char* pair[2] = {DOM2_LengthToText(t.uObject.fPair.fX, t.uObject.fPair.fFlagX & TOVA_STYLE_UNITMASK),
                         DOM2_LengthToText(t.uObject.fPair.fY, t.uObject.fPair.fFlagY & TOVA_STYLE_UNITMASK)};
        // DOM2_JoinTexts would skip a missing half and return a position with one value. The
        // surviving half is freed here instead and the whole value fails.
        if (!pair[0] || !pair[1]) {
            for (char* p : pair)
                if (p)
                    tova_std_memory_free(p);
            return nullptr;
        }
        return DOM2_JoinTexts(pair, 2);
    }
    if (In(name, {15, 16, 17, 18, 47, 48, 49, 50, 54, 55, 60, 61, 62, 63}))
        return keyword ? DOM2_KeywordToText(t.fEnum) : DOM2_LengthToText(ValueOf(t), t.fFlag & TOVA_STYLE_UNITMASK);
    // For these ids, among them width, height and the four offsets, a stored value of -1 means
    // "auto", so it has to be tested before the number is formatted.
    if (In(name, {19, 40, 41, 51, 66, 73, 78, 81})) {
        if (keyword)
            return DOM2_KeywordToText(t.fEnum);
        return ValueOf(t) == -1 ? CopyCS("auto") : DOM2_LengthToText(ValueOf(t), t.fFlag & TOVA_STYLE_UNITMASK);
    }
    if (name == 32)
        return t.fType == TOVA_STYLE_TUPLE_STRING ? HandleText(t.uObject.fHandle, false) : DOM2_KeywordToText(t.fEnum);
    if (In(name, {33, 42, 43, 52, 53, 58, 70, 75, 79}))
        return keyword ? DOM2_KeywordToText(t.fEnum) : DOM2_LengthToText(ValueOf(t), t.fFlag & TOVA_STYLE_UNITMASK);
    if (name == 34)
        return keyword ? DOM2_KeywordToText(t.fEnum) : CopyCS("0");
    if (name == 69)
        return keyword ? DOM2_KeywordToText(t.fEnum) : DOM2_DecorationToText(t.uObject.fBits);
    // The remaining ids hold keywords only. The low byte is the index: 12 gives "auto".
    return DOM2_KeywordToText(t.fEnum & 0xFF);
}

// Reads the longhands in the order given, which is also their order in the text. A longhand
// without a text stays null and is left out by DOM2_JoinTexts. The array holds five texts, as many
// as the background needs, so a longer list needs a larger array.
char* Joined(const TDOMPageLayout* layout, tova_pix item, std::initializer_list<int32_t> names)
{
    char* texts[5] = {};
    int32_t n = 0;
    for (int32_t name : names)
        texts[n++] = Longhand(layout, item, name);
    return DOM2_JoinTexts(texts, n);
}

// The texts must be in the order top, right, bottom, left, because DOM2_CompactSides identifies
// the sides by position.
char* Sides(const TDOMPageLayout* layout, tova_pix item, int32_t top, int32_t right, int32_t bottom, int32_t left)
{
    char* sides[4] = {Longhand(layout, item, top), Longhand(layout, item, right), Longhand(layout, item, bottom),
                      Longhand(layout, item, left)};
    return DOM2_CompactSides(sides);
}

TJSClass* Engine(TJSThread* state) { return state->fClass; }

const TDOMPageLayout* LayoutOf(const TDOMPane* pane)
{
    return pane && pane->fBrowser ? pane->fBrowser->fLayout : nullptr;
}

// The style-sheet members: traced and not served.
int32_t SheetMember(TDOMBind* bind, TJSObject object, const TDOMAttrRecord* info, const char* routine)
{
    char line[96];
    std::snprintf(line, sizeof line, "DOMBind::attribute %s", routine);
    TDOMBind_Trace(bind ? bind->fClass : nullptr, line);
    TDOMBind_Message(bind, TOVA_DOM_MSG_NO_ATTRIBUTE, object, info->fToken.fName);
    return 0;
}

}  // namespace

// With a name, the lookup goes through the hash table and id is ignored. With a null name, id is
// taken as the index in kNames, and an id outside the table gives nullptr.
const TDOMAttrRecord* DOM2_LookupAttr(const char* name, int32_t length, int32_t id)
{
    if (!name)
        return id >= 0 && id < TOVA_DOM2_ATTR_COUNT ? &kRecords[size_t(id)] : nullptr;
    return reinterpret_cast<const TDOMAttrRecord*>(TToken_LookupSS(&kTable, name, length));
}

// Gives the property id and, if asked, the reader. Without a row it returns -3 and clears the
// reader. Real property ids start at 0 ("background"), so callers must test for >= 0 and not for
// non-zero.
int32_t IdConvTable_ToCsspId(const TDOMAttrRecord* info, TDOM2Reader* out_reader)
{
    const ConvRow* row = RowOf(info);
    if (!row) {
        tovaDebugPrintfPeer("IdConvTable_ToCsspId: in_tokenInfo is out of bound\n");
        if (out_reader)
            *out_reader = nullptr;
        return -3;
    }
    if (out_reader)
        *out_reader = kReaders[row->fReader];
    return row->fProperty;
}

// Gives an id from 0 up for a property with a tuple of its own, and a negative number otherwise:
// -1, -2 or -3 as the row, or its absence, decides.
int32_t IdConvTable_ToNameId(const TDOMAttrRecord* info)
{
    const ConvRow* row = RowOf(info);
    if (!row) {
        tovaDebugPrintfPeer("IdConvTable_ToNameId: in_tokenInfo is out of bound\n");
        return -3;
    }
    return row->fNameId;
}

// ---- Value texts ----------------------------------------------------------------------------------
char* DOM2_IntToText(int32_t value)
{
    char text[16];
    // The snprintf call is an argument, so it has filled the buffer before Copy reads it. The
    // longest result, "-2147483648", takes 12 bytes with its terminator.
    return Copy(text, std::snprintf(text, sizeof text, "%d", value));
}

char* DOM2_LengthToText(int32_t value, int32_t unit)
{
    static constexpr const char* kUnits[8] = {"px", "em", "ex", "pt", "%", "", "", ""};
    char text[24];
    // The mask keeps the index inside the eight entries, and units 5 to 7 print the bare number.
    // Value 12 with unit 3 gives "12pt"; 50 with unit 4 gives "50%".
    return Copy(text, std::snprintf(text, sizeof text, "%d%s", value, kUnits[unit & 7]));
}

char* DOM2_KeywordToText(int32_t keyword)
{
    return keyword >= 0 && keyword < TOVA_DOM2_KEYWORD_COUNT ? CopyCS(kKeywords[keyword]) : nullptr;
}

// Bit i of the flags adds kFlags[i], so 0x5 gives "underline line-through". With none of the four
// bits set the text is "none". All four together take 38 bytes with the terminator, which fits the
// buffer.
char* DOM2_DecorationToText(uint32_t flags)
{
    static constexpr const char* kFlags[] = {"underline", "overline", "line-through", "blink"};
    char text[48] = "";
    for (int32_t i = 0; i < 4; ++i) {
        if (!(flags & (1u << i)))
            continue;
        if (text[0])
            std::strcat(text, " ");
        std::strcat(text, kFlags[i]);
    }
    return CopyCS(text[0] ? text : "none");
}

char* DOM2_ColorToText(uint32_t color)
{
    char text[12];
    return Copy(text, ::TDOMStyle_ColorText(color, text));
}

char* DOM2_URLToText(const char* text, int32_t length)
{
    // The six extra bytes are four for "url(", one for ")" and one for the terminator, which the
    // last memcpy copies along with the bracket. "a.gif" takes 11 bytes as "url(a.gif)".
    auto* out = static_cast<char*>(tova_std_memory_alloc(length + 6));
    if (out) {
        std::memcpy(out, "url(", 4);
        std::memcpy(out + 4, text, size_t(length));
        std::memcpy(out + 4 + length, ")", 2);
    }
    return out;
}

char* DOM2_StringToText(const char* text, int32_t length) { return Copy(text, length); }

// Joins the texts with single spaces and takes them over: each one is freed and its slot set to
// null, even if the allocation for the result fails. Callers must not use or free the texts
// afterwards. The result is null when there was nothing to join or no memory.
char* DOM2_JoinTexts(char** texts, int32_t n)
{
    int32_t total = 0;
    bool any = false;
    for (int32_t i = 0; i < n; ++i)
        if (texts[i]) {
            // The extra byte pays for the space after the text or, for the last one, the
            // terminator. "1px" and "solid" give 4 + 6 = 10, exactly "1px solid" and its end.
            total += int32_t(std::strlen(texts[i])) + 1;
            any = true;
        }
    auto* out = any ? static_cast<char*>(tova_std_memory_alloc(total)) : nullptr;
    int32_t at = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!texts[i])
            continue;
        if (out) {
            if (at)
                out[at++] = ' ';
            const int32_t k = int32_t(std::strlen(texts[i]));
            std::memcpy(out + at, texts[i], size_t(k));
            at += k;
        }
        // Outside the test of out, so that the inputs are released on failure too.
        tova_std_memory_free(texts[i]);
        texts[i] = nullptr;
    }
    if (out)
        out[at] = 0;
    return out;
}

// Shortens four side values by the CSS rule for omitted sides and joins the rest. Like
// DOM2_JoinTexts it takes over the texts. If one side is missing, the others are freed and the
// result is null, since fewer values would be read as a different set of sides.
char* DOM2_CompactSides(char** sides)
{
    enum { kTop, kRight, kBottom, kLeft };
    bool complete = true;
    for (int32_t i = 0; i < 4; ++i)
        complete = complete && sides[i];
    auto drop = [sides](int32_t i) {
        tova_std_memory_free(sides[i]);
        sides[i] = nullptr;
    };
    if (!complete) {
        for (int32_t i = 0; i < 4; ++i)
            if (sides[i])
                drop(i);
        return nullptr;
    }
    // The order of the tests matters: a side may be left out only when the ones after it are gone.
    // 1px 2px 3px 2px becomes "1px 2px 3px", 1px 2px 1px 2px becomes "1px 2px", and four equal
    // sides become one value. With 1px 2px 1px 3px left differs from right, so all four stay
    // although top equals bottom.
    if (std::strcmp(sides[kLeft], sides[kRight]) == 0) {
        drop(kLeft);
        if (std::strcmp(sides[kBottom], sides[kTop]) == 0) {
            drop(kBottom);
            if (std::strcmp(sides[kRight], sides[kTop]) == 0)
                drop(kRight);
        }
    }
    return DOM2_JoinTexts(sides, 4);
}

// ---- Readers --------------------------------------------------------------------------------------
char* DOM2_Shorthand_NO(const TDOMPageLayout* layout, tova_pix item, const TDOMAttrRecord* info)
{
    // The reader of all properties that are not shorthands. A negative name id passes through and
    // makes Longhand return null.
    return Longhand(layout, item, IdConvTable_ToNameId(info));
}

char* DOM2_Shorthand_background(const TDOMPageLayout* layout, tova_pix item, const TDOMAttrRecord*)
{
    // Colour, image, repeat, attachment and position, in that order.
    return Joined(layout, item, {1, 2, 4, 0, 3});
}

// Serves four properties and tells them apart by the address of the record. This works because
// DOM2_LookupAttr gives pointers into kRecords, so a copied record would not be recognised.
char* DOM2_Shorthand_border_SIDE(const TDOMPageLayout* layout, tova_pix item, const TDOMAttrRecord* info)
{
    // Width, style and colour of the side.
    if (info == RecordOf("borderTop"))
        return Joined(layout, item, {15, 11, 7});
    if (info == RecordOf("borderRight"))
        return Joined(layout, item, {16, 12, 8});
    if (info == RecordOf("borderBottom"))
        return Joined(layout, item, {17, 13, 9});
    if (info == RecordOf("borderLeft"))
        return Joined(layout, item, {18, 14, 10});
    tovaDebugPrintfPeer("DOM2_Shorthand_border_SIDE: Invalid in_info\n");
    return nullptr;
}

char* DOM2_Shorthand_borderWidth(const TDOMPageLayout* layout, tova_pix item, const TDOMAttrRecord*)
{
    return Sides(layout, item, 15, 16, 17, 18);
}
char* DOM2_Shorthand_borderStyle(const TDOMPageLayout* layout, tova_pix item, const TDOMAttrRecord*)
{
    return Sides(layout, item, 11, 12, 13, 14);
}
char* DOM2_Shorthand_borderColor(const TDOMPageLayout* layout, tova_pix item, const TDOMAttrRecord*)
{
    return Sides(layout, item, 7, 8, 9, 10);
}
char* DOM2_Shorthand_margin(const TDOMPageLayout* layout, tova_pix item, const TDOMAttrRecord*)
{
    return Sides(layout, item, 47, 48, 49, 50);
}
char* DOM2_Shorthand_padding(const TDOMPageLayout* layout, tova_pix item, const TDOMAttrRecord*)
{
    return Sides(layout, item, 60, 61, 62, 63);
}

// Each part is already shortened, so equal sides give a plain "1px solid #000000", while differing
// widths give several values before the style. A part that is null is left out.
char* DOM2_Shorthand_border(const TDOMPageLayout* layout, tova_pix item, const TDOMAttrRecord* info)
{
    char* texts[3] = {DOM2_Shorthand_borderWidth(layout, item, info), DOM2_Shorthand_borderStyle(layout, item, info),
                      DOM2_Shorthand_borderColor(layout, item, info)};
    return DOM2_JoinTexts(texts, 3);
}

char* DOM2_Shorthand_font(const TDOMPageLayout* layout, tova_pix item, const TDOMAttrRecord*)
{
    char* texts[5] = {Longhand(layout, item, 36), Longhand(layout, item, 37), Longhand(layout, item, 38),
                      Longhand(layout, item, 33), Longhand(layout, item, 32)};
    // Size and family are required in a CSS font value, so without either one there is no text,
    // and the parts already made are freed. Style, variant and weight may be missing and are then
    // skipped in the join.
    if (!texts[3] || !texts[4]) {
        for (char* t : texts)
            if (t)
                tova_std_memory_free(t);
        return nullptr;
    }
    return DOM2_JoinTexts(texts, 5);
}

char* DOM2_Shorthand_listStyle(const TDOMPageLayout* layout, tova_pix item, const TDOMAttrRecord*)
{
    return Joined(layout, item, {46, 45, 44});
}

char* DOM2_Shorthand_outline(const TDOMPageLayout* layout, tova_pix item, const TDOMAttrRecord*)
{
    return Joined(layout, item, {56, 57, 58});
}

// ---- The change of style ----------------------------------------------------------------------------
void DOM2_ChangeStyle(TJSThread* state, TJSObject element, TDOMPane* pane, tova_pix item, const TDOMValue* value,
                      const TDOMAttrRecord* info)
{
    const ConvRow* row = RowOf(info);
    if (!row) {
        tovaDebugPrintfPeer("DOM2_ChangeStyle: in_info is out of bound\n");
        return;
    }
    const TDOMPageLayout* layout = LayoutOf(pane);
    // The value is converted even when there is no layout to receive it. The string is owned here
    // and released on both ways out.
    const TJSString text = TJSValue_ToString(value);
    if (!text) {
        TJSThread_SetMemoryError(state);
        return;
    }
    if (layout && layout->fChangeStyle) {
        // Images the change starts carry the calling script's origin.
        uint32_t mask = 0;
        // Only the background image (2), the list-style image (44) and the shorthands (-1), which
        // may contain an image, need an origin. Other properties pass 0.
        const int32_t origin = row->fNameId == 2 || row->fNameId == 44 || row->fNameId == -1
                                   ? TDOMBind_RequestOrigin(state, element, &mask)
                                   : 0;
        // Relative addresses in the value are given the page's base, or the page's own URL if it
        // has none. The pane cannot be null here, because LayoutOf gives a layout only for a pane.
        const char* base = pane->fBase ? pane->fBase : pane->fURL;
        layout->fChangeStyle(layout->fLayout, item, row->fProperty, row->fNameId, TJSList_Lock(text),
                             TJSList_Length(text), base, origin);
        TJSString_Unlock(text);
    }
    TJSString_Release(text, -1);
}

// ---- Family routines --------------------------------------------------------------------------------
int32_t DOM2_RWAttr_DOMString_style(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* info,
                                    TDOMValue* value, int32_t mode)
{
    TDOMAttr_TraceFamily(bind, state, object, info, "DOM2_RWAttr_DOMString_style");
    TJSClass* engine = Engine(state);
    TDOMPane* pane = TDOMObj_GetPane(engine, object);
    const tova_pix node = TDOMObj_GetTreePix(engine, object);
    // Without a pane, outline or tree node there is no style to reach. A read gives undefined and
    // returns 0, while a write is dropped and reported as done with 1.
    if (!pane || !pane->fOutline || !node) {
        if (value && mode == TOVA_DOM_ATTR_GET)
            TJSValue_SetUndefined(value);
        return mode != TOVA_DOM_ATTR_GET;
    }
    TOutlineElement element;
    // The element is copied out so that the tree item can be unlocked at once, and the calls below
    // work on the copy.
    std::memcpy(&element, TTree_LockItem(&pane->fOutline->fTree, node), sizeof element);
    TTree_UnlockItem(&pane->fOutline->fTree, node);
    tova_pix item = element.fEditorElement;
    if (!item) {
        // The layout of the element is not made yet: the access is repeated later.
        if (TDOMUtil_EditorNotReady(pane, node, &element))
            TJSThread_RequestBreak(state);
        // Zero is returned whether or not a break was requested. The value is left untouched in
        // both cases.
        return 0;
    }
    const TDOMPageLayout* layout = LayoutOf(pane);
    // The body's style is the page's root item's.
    if (TDOMUtil_ElementIs(pane->fOutline, node, "body") && layout && layout->fParent)
        item = layout->fParent(layout->fLayout, item);
    // Must come before the split into read and write, because DOM2_ZIndex handles both modes
    // itself.
    if (info == RecordOf("zIndex"))
        return DOM2_ZIndex(state, pane, item, value, mode);
    if (mode != TOVA_DOM_ATTR_GET) {
        DOM2_ChangeStyle(state, object, pane, item, value, info);
        return 1;
    }
    TDOM2Reader reader = nullptr;
    // The call fills reader before it is tested. A property without a row, such as "azimuth", gets
    // -3 here and so reads as undefined.
    char* text = IdConvTable_ToCsspId(info, &reader) >= 0 && reader ? reader(layout, item, info) : nullptr;
    // Set first, so that a missing text and a failed string allocation both leave undefined. The
    // read still returns 1.
    TJSValue_SetUndefined(value);
    if (text) {
        const int32_t n = int32_t(std::strlen(text));
        const TJSString s = TJSString_New(text, n);
        // The text belongs to this routine, so it is freed whether or not the string could be
        // made.
        tova_std_memory_free(text);
        if (s)
            TJSValue_SetString(value, s, n);
    }
    return 1;
}

// This and the five routines after it differ only in the name they trace. The value and the mode
// are not looked at, so a read and a write end alike: a message naming the attribute, the value
// unchanged and 0 returned.
int32_t DOM2_ROAttr_DOMString(TDOMBind* bind, TJSThread*, TJSObject object, const TDOMAttrRecord* info, TDOMValue*,
                              int32_t)
{
    return SheetMember(bind, object, info, "DOM2_ROAttr_DOMString");
}
int32_t DOM2_ROAttr_Node(TDOMBind* bind, TJSThread*, TJSObject object, const TDOMAttrRecord* info, TDOMValue*, int32_t)
{
    return SheetMember(bind, object, info, "DOM2_ROAttr_Node");
}
int32_t DOM2_ROAttr_SimpleObj(TDOMBind* bind, TJSThread*, TJSObject object, const TDOMAttrRecord* info, TDOMValue*,
                              int32_t)
{
    return SheetMember(bind, object, info, "DOM2_ROAttr_SimpleObj");
}
int32_t DOM2_ROAttr_unsignedlong(TDOMBind* bind, TJSThread*, TJSObject object, const TDOMAttrRecord* info,
                                 TDOMValue*, int32_t)
{
    return SheetMember(bind, object, info, "DOM2_ROAttr_unsignedlong");
}
int32_t DOM2_RWAttr_DOMString(TDOMBind* bind, TJSThread*, TJSObject object, const TDOMAttrRecord* info, TDOMValue*,
                              int32_t)
{
    return SheetMember(bind, object, info, "DOM2_RWAttr_DOMString");
}
int32_t DOM2_RWAttr_boolean(TDOMBind* bind, TJSThread*, TJSObject object, const TDOMAttrRecord* info, TDOMValue*,
                            int32_t)
{
    return SheetMember(bind, object, info, "DOM2_RWAttr_boolean");
}

}  // namespace tova2
