// The style sheets' vocabulary: byte classes, keyword tables (properties,
// value keywords, functions, colours, pseudos, units, at-keywords, media
// types, font-face descriptors) and the property table's payload.
//
// Every keyword lookup ignores letter case. Property and media-type names
// are the core library's token tables; their payloads here are by id.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/token/tova_token.h"

#include "kernel/tova/libwww/css/tova_css_property_ids.h"
#include "kernel/tova/libwww/css/tova_css_ids.h"

namespace tova2 {

struct TCSSParser;

// ---- Byte classes -------------------------------------------------------------------------
enum : uint32_t {
    TOVA_CSS_CLASS_UPPER = 0x1,
    TOVA_CSS_CLASS_LOWER = 0x2,
    TOVA_CSS_CLASS_CONTROL = 0x4,
    TOVA_CSS_CLASS_OCTAL = 0x8,
    TOVA_CSS_CLASS_DIGIT = 0x10,
    TOVA_CSS_CLASS_WHITE = 0x20,
    TOVA_CSS_CLASS_TAB = 0x40,
    TOVA_CSS_CLASS_HEX_LETTER = 0x80,
    TOVA_CSS_CLASS_PUNCT = 0x100,
    TOVA_CSS_CLASS_SPACE = 0x200,
    TOVA_CSS_CLASS_LINE_END = 0x400,
    TOVA_CSS_CLASS_HIGH = 0x800,
    TOVA_CSS_CLASS_HYPHEN = 0x1000,
    TOVA_CSS_CLASS_UNDERSCORE = 0x2000,
    TOVA_CSS_CLASS_SIMPLE_START = 0x20000,  // # . [ :
    TOVA_CSS_CLASS_SELECTOR_END = 0x40000,  // , {
    TOVA_CSS_CLASS_DECL_END = 0x80000,      // ; }
    TOVA_CSS_CLASS_NAME = 0x3813,
    TOVA_CSS_CLASS_ASCII = 0x313,
    TOVA_CSS_CLASS_BLANK = 0x204,
};

constexpr uint32_t TCSSClass_Of(int32_t b)
{
    uint32_t m = 0;
    if (b >= 'A' && b <= 'Z') m |= TOVA_CSS_CLASS_UPPER;
    if (b >= 'a' && b <= 'z') m |= TOVA_CSS_CLASS_LOWER;
    if (b < 32 || b == 127) m |= TOVA_CSS_CLASS_CONTROL;
    if (b >= '0' && b <= '7') m |= TOVA_CSS_CLASS_OCTAL;
    if (b >= '0' && b <= '9') m |= TOVA_CSS_CLASS_DIGIT;
    if (b == 9 || b == 10 || b == 11 || b == 12 || b == 13 || b == ' ') m |= TOVA_CSS_CLASS_WHITE;
    if (b == 9) m |= TOVA_CSS_CLASS_TAB;
    if ((b >= 'a' && b <= 'f') || (b >= 'A' && b <= 'F')) m |= TOVA_CSS_CLASS_HEX_LETTER;
    if (b > 32 && b < 127 && !(m & 0x13)) m |= TOVA_CSS_CLASS_PUNCT;
    if (b == ' ') m |= TOVA_CSS_CLASS_SPACE;
    if (b == 10 || b == 13) m |= TOVA_CSS_CLASS_LINE_END;
    if (b >= 128) m |= TOVA_CSS_CLASS_HIGH;
    if (b == '-') m |= TOVA_CSS_CLASS_HYPHEN;
    if (b == '_') m |= TOVA_CSS_CLASS_UNDERSCORE;
    if (b == '#' || b == '.' || b == '[' || b == ':') m |= TOVA_CSS_CLASS_SIMPLE_START;
    if (b == ',' || b == '{') m |= TOVA_CSS_CLASS_SELECTOR_END;
    if (b == ';' || b == '}') m |= TOVA_CSS_CLASS_DECL_END;
    return m;
}

struct TCSSClassTable {
    uint32_t fMask[256];
};
inline constexpr TCSSClassTable cTova_CSSClassTable = [] {
    TCSSClassTable t{};
    for (int32_t b = 0; b < 256; ++b)
        t.fMask[b] = TCSSClass_Of(b);
    return t;
}();
inline uint32_t TCSSClass_Byte(uint8_t b) { return cTova_CSSClassTable.fMask[b]; }
inline bool TCSSClass_Is(uint8_t b, uint32_t mask) { return (cTova_CSSClassTable.fMask[b] & mask) != 0; }

// ---- Lookup classes -----------------------------------------------------------------------
enum : int32_t {
    TOVA_CSS_LEX_PROPERTY = 1,
    TOVA_CSS_LEX_VALUE = 2,
    TOVA_CSS_LEX_FUNCTION = 3,
    TOVA_CSS_LEX_SYSTEM_COLOR = 4,
    TOVA_CSS_LEX_PSEUDO = 5,
    TOVA_CSS_LEX_COLOR = 6,
    TOVA_CSS_LEX_UNIT = 7,
    TOVA_CSS_LEX_NONE = 8,  // no table: always fails
    TOVA_CSS_LEX_AT_KEYWORD = 9,
    TOVA_CSS_LEX_MEDIA = 10,
    TOVA_CSS_LEX_FONT_DESCRIPTOR = 11,
    TOVA_CSS_LEX_FONT_VALUE = 12,
    TOVA_CSS_LEX_FONT_FUNCTION = 13,
};

// Value kinds beyond the numbers' (kernel/.../tova_css_ids.h): bits 7-9 of
// a property's allowed-value set, after the number kinds 0-6.
enum : int32_t {
    TOVA_CSS_KIND_COLOR = 7,
    TOVA_CSS_KIND_IDENT = 8,  // any identifier, taken as a string
    TOVA_CSS_KIND_STRING = 9,
};
inline constexpr int32_t TOVA_CSS_FUNCTION_BIT = 13;
inline constexpr int32_t TOVA_CSS_KEYWORD_BIT = 19;




enum : uint8_t {
    TOVA_CSS_KEYWORD_VALUE = 0x1,      // usable in declarations
    TOVA_CSS_KEYWORD_FONT_FACE = 0x2,  // usable in font-face descriptors
    TOVA_CSS_FUNCTION_VALUE = 0x4,
    TOVA_CSS_FUNCTION_FONT_FACE = 0x8,
};

struct TCSSValueKeyword {
    TToken fToken;
    uint8_t fFlags;
    uint8_t fEnum;  // TOVA_STYLE_ENUM_*, ANON when not distinguished
};
struct TCSSFunctionKeyword {
    TToken fToken;
    uint8_t fKind;
    uint8_t fFlags;
};
struct TCSSColorKeyword {
    TToken fToken;
    uint32_t fColor;
};
struct TCSSPseudoKeyword {
    TToken fToken;
    int32_t fKind;  // 0 pseudo-class, 1 pseudo-element, 2 page pseudo-class
};
struct TCSSUnitKeyword {
    TToken fToken;
    int32_t fClass;  // TOVA_CSS_KIND_* of the unit
};

inline constexpr int32_t TOVA_TOKEN_CSSSV_ENUMS = 205;
inline constexpr int32_t TOVA_CSS_PROPERTY_COUNT = 109;
inline constexpr int32_t TOVA_CSS_NO_TOKEN = -1;

// Value keyword names by id.
inline constexpr const char* cTova_CSSValueNames[] = {
    "inherit", "block", "compact", "inline", "marker", "run-in", "table", "close-quote", "inline-table",
    "list-item", "no-close-quote", "no-open-quote", "open-quote", "table-caption", "table-cell", "table-column",
    "table-row", "table-column-group", "table-footer-group", "table-header-group", "table-row-group", "blink",
    "bolder", "both", "bottom", "caption", "circle", "decimal", "disc", "embed", "fixed", "hebrew", "hide", "icon",
    "inside", "justify", "large", "larger", "lighter", "ltr", "menu", "middle", "nowrap", "outside", "pre",
    "repeat-x", "repeat-y", "rtl", "scroll", "show", "small", "smaller", "square", "static", "sub", "super",
    "text-top", "top", "visible", "wider", "x-large", "x-small", "xx-large", "xx-small", "absolute", "armenian",
    "baseline", "bidi-override", "capitalize", "cjk-ideographic", "collapse", "decimal-leading-zero", "georgian",
    "hiragana", "hiragana-iroha", "katakana", "katakana-iroha", "line-through", "lower-alpha", "lower-greek",
    "lower-latin", "lower-roman", "lowercase", "message-box", "narrower", "no-repeat", "overline", "relative",
    "separate", "small-caption", "status-bar", "text-bottom", "transparent", "underline", "upper-alpha",
    "upper-latin", "upper-roman", "uppercase", "none", "center", "repeat", "dashed", "dotted", "double", "groove",
    "hidden", "inset", "outset", "ridge", "solid", "thick", "thin", "medium", "auto", "left", "right", "default",
    "e-resize", "help", "invert", "move", "n-resize", "pointer", "s-resize", "text", "w-resize", "wait",
    "crosshair", "ne-resize", "nw-resize", "se-resize", "sw-resize", "landscape", "portrait", "avoid", "crop",
    "cross", "always", "above", "behind", "below", "child", "code", "digits", "far-left", "fast", "faster",
    "female", "high", "higher", "level", "loud", "low", "lower", "male", "mix", "once", "silent", "slow", "slower",
    "soft", "x-fast", "x-high", "x-loud", "x-low", "x-slow", "x-soft", "center-left", "center-right", "continuous",
    "far-right", "left-side", "leftwards", "right-side", "rightwards", "spell-out", "all", "bold", "condensed",
    "expanded", "extra-condensed", "extra-expanded", "italic", "normal", "oblique", "semi-condensed",
    "semi-expanded", "small-caps", "ultra-condensed", "ultra-expanded", "100", "200", "300", "400", "500", "600",
    "700", "800", "900", "-wap-marquee", "slide", "alternate", "infinite", "true", "false",
};

// Keyword ids the procedures test by id.
enum : int32_t {
    TOVA_CSS_KW_INHERIT = 0,
    TOVA_CSS_KW_BLINK = 21,
    TOVA_CSS_KW_BOTTOM = 24,
    TOVA_CSS_KW_CAPTION = 25,
    TOVA_CSS_KW_ICON = 33,
    TOVA_CSS_KW_LARGE = 36,
    TOVA_CSS_KW_MENU = 40,
    TOVA_CSS_KW_SMALL = 50,
    TOVA_CSS_KW_TOP = 57,
    TOVA_CSS_KW_X_LARGE = 60,
    TOVA_CSS_KW_X_SMALL = 61,
    TOVA_CSS_KW_XX_LARGE = 62,
    TOVA_CSS_KW_XX_SMALL = 63,
    TOVA_CSS_KW_LINE_THROUGH = 77,
    TOVA_CSS_KW_MESSAGE_BOX = 83,
    TOVA_CSS_KW_OVERLINE = 86,
    TOVA_CSS_KW_SMALL_CAPTION = 89,
    TOVA_CSS_KW_STATUS_BAR = 90,
    TOVA_CSS_KW_UNDERLINE = 93,
    TOVA_CSS_KW_NONE = 98,
    TOVA_CSS_KW_CENTER = 99,
    TOVA_CSS_KW_THICK = 110,
    TOVA_CSS_KW_THIN = 111,
    TOVA_CSS_KW_MEDIUM = 112,
    TOVA_CSS_KW_AUTO = 113,
    TOVA_CSS_KW_LEFT = 114,
    TOVA_CSS_KW_RIGHT = 115,
    TOVA_CSS_KW_NORMAL = 183,
};


// A property's payload, by property id (the token id of the core's
// style-sheet property table).
using TCSSParseProc = tova_bool (*)(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);

enum : uint8_t {
    TOVA_CSS_PROP_NO_NEGATIVE = 0x1,
    TOVA_CSS_PROP_FIRST_LINE = 0x2,
    TOVA_CSS_PROP_FIRST_LETTER = 0x4,
};

struct TCSSPropEntry {
    uint32_t fMediaGroups;
    TCSSParseProc fParseProc;
    uint16_t fStyleName;  // TOVA_STYLE_NAME_*, ANON for none
    uint8_t fTupleType;
    uint8_t fFlags;
    uint32_t fAllowed[8];  // the allowed-value set, 256 bits
};
inline bool TCSSPropEntry_Allows(const TCSSPropEntry* entry, int32_t bit)
{
    return bit >= 0 && bit < 256 && (entry->fAllowed[bit >> 5] >> (bit & 31) & 1u) != 0;
}

// The entry of a property id, nil outside 0-108; the name of a property id.
const TCSSPropEntry* TCSSProp_Entry(int32_t property_id);
const TToken* TCSSProp_Token(int32_t property_id);
// The name the payload row was written for (it must be the token's).
const char* TCSSProp_RowName(int32_t property_id);
const TCSSValueKeyword* TCSSValueKeyword_ById(int32_t id);
const TCSSFunctionKeyword* TCSSFunction_ById(int32_t id);
const TToken* TCSSAtKeyword_ById(int32_t id);
// The media groups a media type id stands for; the union over a type word
// (all nine when bit 0 "all" is in it).
uint32_t TCSSMedia_Groups(int32_t media_id);
uint32_t TCSSMedia_GroupsOfTypes(uint32_t media_types);

// The table of a lookup class, before the class's flag filter; nil for 0 and 8.
const TToken* TCSSTables_Lookup(int32_t lookup_class, const char* text, int32_t length);
const TCSSColorKeyword* TColorName_Find(const char* text, int32_t length);
const TCSSColorKeyword* TCSSSystemColor_Find(const char* text, int32_t length);
const TCSSPseudoKeyword* TCSSPseudo_Find(const char* text, int32_t length);
const TCSSPseudoKeyword* TCSSPseudo_ById(int32_t id);
const TCSSUnitKeyword* TCSSUnit_Find(const char* text, int32_t length);

}  // namespace tova2
