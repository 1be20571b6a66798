// Style names, style enums, per-name information and the built-in store defaults.
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/css/tova_style_enum_texts.h"

#include <cstring>

// Keeps the fixed tables behind style names and style enums, with the small functions that read
// them. A name number is also a row index: the same number picks the information row, the CSS text
// and the constant suffix, so those tables must keep the same order. The keyword and constant
// tables are computed from the text tables at compile time, so no setup call is needed before a
// lookup. The text lookups check their range and answer "" for a number outside it. The tuple
// helpers stand apart and only read or write the payload bytes of the tuple passed in.
const uint8_t cTova_Style_TupleSizeTable[TOVA_STYLE_TUPLE_TYPES] = {4, 4, 8, 8, 8, 8, 8, 8, 8, 16, 24};

// Runs parallel to the size table above: type 9 is SCALARPAIR with size 16, type 10 is CLIPRECT
// with size 24. A new type needs an entry in both at the same position; a forgotten one at the end
// would compile and leave size 0 or a null name.
const char* const cTova_Style_TupleTypeNames[TOVA_STYLE_TUPLE_TYPES] = {
    "EOL", "ENUM", "INTEGER", "FLOAT", "BITFLAG", "PIX", "COLOR", "STRING", "URL", "SCALARPAIR", "CLIPRECT"};

// The index counts 4-byte words, not bytes, so index 2 reads payload bytes 8 to 11. There is no
// range check; the caller must know from the tuple type how many words are there.
int32_t TStyleTuple_Word(const TStyleTuple* t, int32_t index)
{
    int32_t v;
    // Copying bytes instead of casting the pointer keeps the read valid whatever the alignment or
    // declared type of the payload. The value is in the byte order of the machine.
    memcpy(&v, t->fPayload + 4 * index, 4);
    return v;
}

void TStyleTuple_SetWord(TStyleTuple* t, int32_t index, int32_t value) { memcpy(t->fPayload + 4 * index, &value, 4); }

// The two flags of a pair share payload word 0: x in bytes 0 and 1, y in bytes 2 and 3. Zero asks
// for the x flag, every other value for the y flag.
uint16_t TStyleTuple_PairFlag(const TStyleTuple* t, int32_t which)
{
    uint16_t f;
    memcpy(&f, t->fPayload + (which ? 2 : 0), 2);
    return f;
}

// Fills 12 payload bytes: the flags in word 0, x in word 1 and y in word 2. The tuple must
// therefore have room for a pair; its type is not set here.
void TStyleTuple_SetPair(TStyleTuple* t, int32_t x, int32_t y, uint16_t x_flag, uint16_t y_flag)
{
    memcpy(t->fPayload, &x_flag, 2);
    memcpy(t->fPayload + 2, &y_flag, 2);
    // The scalars start at word 1 because word 0 holds both flags. Writing word 0 of a pair
    // through TStyleTuple_SetWord would replace the two flags at once.
    TStyleTuple_SetWord(t, 1, x);
    TStyleTuple_SetWord(t, 2, y);
}

namespace {

// Short names for the first column of the information table, so that a row fits on one line.
constexpr uint8_t E = TOVA_STYLE_TUPLE_ENUM, I = TOVA_STYLE_TUPLE_INTEGER, B = TOVA_STYLE_TUPLE_BITFLAG,
                  C = TOVA_STYLE_TUPLE_COLOR, S = TOVA_STYLE_TUPLE_STRING, P = TOVA_STYLE_TUPLE_SCALARPAIR;
// Flags for the last column. Rows combine them with |, as in REF | GEO | BOX, so each has to be a
// bit of its own.
constexpr uint8_t INH = TOVA_STYLE_INFO_INHERITED, NOI = TOVA_STYLE_INFO_NO_INITIAL, REF = TOVA_STYLE_INFO_REFORMAT,
                  REB = TOVA_STYLE_INFO_REBUILD, GEO = TOVA_STYLE_INFO_BOX_GEOMETRY, BOX = TOVA_STYLE_INFO_BOX_INFO,
                  OUT = TOVA_STYLE_INFO_OUTLINE_INFO;
// Stands in the third column where a row has no enum as its initial value.
constexpr uint8_t ANON = TOVA_STYLE_ENUM_ANON;
constexpr uint8_t HEX6 = TOVA_STYLE_COLOR_HEX6;

}  // namespace

// The row number is the name number, so a row can't be moved or inserted without renumbering. The
// columns are tuple type, unit or color form, initial enum and flags. Row 30 reads: an enum,
// initially 62 (inline), with REF and REB set. ANON together with NOI means there is no initial
// value; ANON alone means the initial value isn't an enum, such as the 0 of margin-top. Row 85 is
// a color whose initial value is nevertheless an enum, 95 (none), so the type alone doesn't tell
// the form of the initial value.
const TStyleNameInfo cTova_Style_NameInfo[TOVA_STYLE_NAME_COUNT] = {
    {E, 0, 122, 0},                          // 0 background-attachment: scroll
    {C, HEX6, ANON, 0},                      // 1 background-color: store default
    {E, 0, 95, 0},                           // 2 background-image: none
    {P, 0, ANON, 0},                         // 3 background-position: 0% 0%
    {E, 0, 112, 0},                          // 4 background-repeat: repeat
    {E, 0, 126, INH | REF},                  // 5 border-collapse: separate
    {P, 0, ANON, NOI | REF},                 // 6 border-spacing
    {C, HEX6, ANON, NOI},                    // 7 border-top-color
    {C, HEX6, ANON, NOI},                    // 8
    {C, HEX6, ANON, NOI},                    // 9
    {C, HEX6, ANON, NOI},                    // 10
    {E, 0, 95, REF | GEO | BOX},             // 11 border-top-style: none
    {E, 0, 95, REF | GEO | BOX},             // 12
    {E, 0, 95, REF | GEO | BOX},             // 13
    {E, 0, 95, REF | GEO | BOX},             // 14
    {I, 0, ANON, NOI | REF | GEO | BOX},     // 15 border-top-width
    {I, 0, ANON, NOI | REF | GEO | BOX},     // 16
    {I, 0, ANON, NOI | REF | GEO | BOX},     // 17
    {I, 0, ANON, NOI | REF | GEO | BOX},     // 18
    {E, 0, 14, REF | GEO | BOX},             // 19 bottom: auto
    {E, 0, 34, REF},                         // 20 box-sizing: content-box
    {E, 0, 151, INH | REF},                  // 21 caption-side: top
    {E, 0, 95, REF},                         // 22 clear: none
    {E, 0, 14, REF},                         // 23 clip: auto
    {C, HEX6, ANON, INH},                    // 24 color: store default
    {S, 0, ANON, REF},                       // 25 content: no string
    {E, 0, 95, REF},                         // 26 counter-increment
    {E, 0, 95, REF},                         // 27 counter-reset
    {E, 0, 14, INH},                         // 28 cursor: auto
    {E, 0, 82, INH | REF},                   // 29 direction: ltr
    {E, 0, 62, REF | REB},                   // 30 display: inline
    {E, 0, ANON, INH | NOI},                 // 31 empty-cells
    {E, 0, 95, REF | REB},                   // 32 float: none
    {S, 0, ANON, INH | REF},                 // 33 font-family: store default
    {I, 0, ANON, INH | REF},                 // 34 font-size: store default
    {E, 0, 95, INH | REF},                   // 35 font-size-adjust: none
    {E, 0, 96, INH | REF},                   // 36 font-stretch: normal
    {E, 0, 96, INH | REF},                   // 37 font-style
    {E, 0, 96, INH | REF},                   // 38 font-variant
    {E, 0, 96, INH | REF},                   // 39 font-weight
    {E, 0, 96, INH | REF},                   // 40 font-height
    {E, 0, 14, REF | BOX},                   // 41 height: auto
    {E, 0, 14, REF | GEO | BOX},             // 42 left: auto
    {E, 0, 96, INH | REF},                   // 43 letter-spacing: normal
    {E, 0, 96, INH | REF},                   // 44 line-height: normal
    {E, 0, 95, INH | REF},                   // 45 list-style-image: none
    {E, 0, 105, INH | REF},                  // 46 list-style-position: outside
    {E, 0, 42, INH | REF},                   // 47 list-style-type: disc
    {I, 0, ANON, REF | BOX},                 // 48 margin-top: 0
    {I, 0, ANON, REF | BOX},                 // 49
    {I, 0, ANON, REF | BOX},                 // 50
    {I, 0, ANON, REF | BOX},                 // 51
    {E, 0, 14, REF},                         // 52 marker-offset: auto
    {E, 0, 95, REF | BOX},                   // 53 max-height: none
    {E, 0, 95, REF | BOX},                   // 54 max-width: none
    {I, 0, ANON, REF | BOX},                 // 55 min-height: 0
    {I, 0, ANON, REF | BOX},                 // 56 min-width: 0
    {I, TOVA_STYLE_UNIT_NONE, ANON, 0},      // 57 opacity: 1
    {E, 0, 67, OUT},                         // 58 outline-color: invert
    {E, 0, 95, GEO | OUT},                   // 59 outline-style: none
    {I, 0, ANON, GEO | OUT},                 // 60 outline-width: medium
    {I, 0, ANON, GEO | OUT},                 // 61 outline-offset: 0
    {E, 0, 159, REF},                        // 62 overflow: visible
    {E, 0, 159, REF},                        // 63
    {E, 0, 159, REF},                        // 64
    {I, 0, ANON, REF | BOX},                 // 65 padding-top: 0
    {I, 0, ANON, REF | BOX},                 // 66
    {I, 0, ANON, REF | BOX},                 // 67
    {I, 0, ANON, REF | BOX},                 // 68
    {E, 0, 133, REF | REB},                  // 69 position: static
    {E, 0, 95, INH | REF},                   // 70 quotes: none
    {E, 0, 14, REF | GEO | BOX},             // 71 right: auto
    {E, 0, 14, REF},                         // 72 table-layout: auto
    {E, 0, 74, INH | REF},                   // 73 text-align: left
    {B, 0, ANON, 0},                         // 74 text-decoration: 0
    {I, 0, ANON, INH | REF},                 // 75 text-indent: 0
    {E, 0, 95, REF},                         // 76 text-shadow: none
    {E, 0, 95, INH | REF},                   // 77 text-transform: none
    {E, 0, 14, REF | GEO | BOX},             // 78 top: auto
    {E, 0, 96, REF},                         // 79 unicode-bidi: normal
    {E, 0, ANON, NOI | REF},                 // 80 vertical-align
    {E, 0, 159, INH},                        // 81 visibility: visible
    {E, 0, 96, INH | REF},                   // 82 white-space: normal
    {E, 0, 14, REF | BOX},                   // 83 width: auto
    {E, 0, 96, INH | REF},                   // 84 word-spacing: normal
    {C, 0, 95, 0},                           // 85 x-line-color: none
    {I, 0, ANON, REF},                       // 86 x-max-margin-top: 0
    {I, 0, ANON, REF},                       // 87
    {I, 0, ANON, REF},                       // 88
    {I, 0, ANON, REF},                       // 89
    {I, 0, ANON, REF},                       // 90 x-max-padding-top: 0
    {I, 0, ANON, REF},                       // 91
    {I, 0, ANON, REF},                       // 92
    {I, 0, ANON, REF},                       // 93
    {E, 0, 95, REF},                         // 94 x-table-rules: none
    {B, 0, ANON, 0},                         // 95 x-text-state: 0
    {E, 0, 14, 0},                           // 96 z-index: auto
    {E, 0, 122, 0},                          // 97 wap-marquee-style: scroll
    {I, 0, ANON, NOI},                       // 98 wap-marquee-loop
    {E, 0, 119, 0},                          // 99 wap-marquee-dir: rtl
    {E, 0, 96, 0},                           // 100 wap-marquee-speed: normal
    {E, 0, ANON, NOI | REF},                 // 101 wap-accesskey
    {S, 0, ANON, REF},                       // 102 wap-input-format: no string
    {E, 0, 95, REF},                         // 103 wap-input-required: none
    {0, 0, 0, 0},                            // 104 used-key-list
    {0, 0, 0, 0},                            // 105 resolution
    {0, 0, 0, 0},                            // 106 resolution-width
    {0, 0, 0, 0},                            // 107 resolution-height
};

namespace {

// Same order as the information rows. The extra last entry, "anonymous" at index 108, has no
// information row, which is why this array is one longer.
constexpr const char* kNameTexts[TOVA_STYLE_NAME_COUNT + 1] = {
    "background-attachment", "background-color", "background-image", "background-position", "background-repeat",
    "border-collapse", "border-spacing", "border-top-color", "border-right-color", "border-bottom-color",
    "border-left-color", "border-top-style", "border-right-style", "border-bottom-style", "border-left-style",
    "border-top-width", "border-right-width", "border-bottom-width", "border-left-width", "bottom", "box-sizing",
    "caption-side", "clear", "clip", "color", "content", "counter-increment", "counter-reset", "cursor", "direction",
    "display", "empty-cells", "float", "font-family", "font-size", "font-size-adjust", "font-stretch", "font-style",
    "font-variant", "font-weight", "font-height", "height", "left", "letter-spacing", "line-height",
    "list-style-image", "list-style-position", "list-style-type", "margin-top", "margin-right", "margin-bottom",
    "margin-left", "marker-offset", "max-height", "max-width", "min-height", "min-width", "opacity", "outline-color",
    "outline-style", "outline-width", "outline-offset", "overflow", "overflow-x", "overflow-y", "padding-top",
    "padding-right", "padding-bottom", "padding-left", "position", "quotes", "right", "table-layout", "text-align",
    "text-decoration", "text-indent", "text-shadow", "text-transform", "top", "unicode-bidi", "vertical-align",
    "visibility", "white-space", "width", "word-spacing", "x-line-color", "x-max-margin-top", "x-max-margin-right",
    "x-max-margin-bottom", "x-max-margin-left", "x-max-padding-top", "x-max-padding-right", "x-max-padding-bottom",
    "x-max-padding-left", "x-table-rules", "x-text-state", "z-index", "wap-marquee-style", "wap-marquee-loop",
    "wap-marquee-dir", "wap-marquee-speed", "wap-accesskey", "wap-input-format", "wap-input-required",
    "used-key-list", "resolution", "resolution-width", "resolution-height", "anonymous"};

constexpr const char* const* kEnumTexts = cTova_StyleEnumTexts;

// The CSS keyword of each enum: the debug text with hyphens, except for the
// enums that the page makers set and no style sheet can name.
constexpr int32_t kMaxKeyword = 24;
// The array sits in a struct because a function can return a struct but not a bare array. Each row
// holds at most 23 characters and the closing zero.
struct KeywordTable {
    char fText[TOVA_STYLE_ENUM_COUNT][kMaxKeyword];
};

// These are plain enum numbers, so they must be changed along with any renumbering of the enum
// texts.
constexpr bool HasNoKeyword(int32_t e)
{
    return e == 31 || e == 54 || e == 118 || e == 173 || e == 174 || e == 183 || e == 186 || e == 187 || e == 188;
}

constexpr KeywordTable MakeKeywords()
{
    // Zeroing the whole table up front closes every text without writing a terminator, and leaves
    // the skipped enums as "".
    KeywordTable t{};
    for (int32_t e = 0; e < TOVA_STYLE_ENUM_COUNT; ++e) {
        if (HasNoKeyword(e)) continue;
        const char* s = kEnumTexts[e];
        // The vendor keywords keep the hyphen in front that a sheet writes ("-wap-marquee").
        int32_t o = 0;
        // The tests stop at the first mismatch, so a text shorter than four characters is not read
        // past its end.
        if (s[0] == 'w' && s[1] == 'a' && s[2] == 'p' && s[3] == '_') t.fText[e][o++] = '-';
        // Counts the output position, so the added hyphen uses up one of the 23 characters. A
        // longer text would be cut without an error.
        for (int32_t i = 0; s[i] && o < kMaxKeyword - 1; ++i) t.fText[e][o++] = s[i] == '_' ? '-' : s[i];
    }
    return t;
}
// Being constexpr, this makes the conversion run during the build; a null entry in the enum texts
// would stop compilation instead of failing at run time.
constexpr KeywordTable kKeywords = MakeKeywords();

// The constant suffixes of names 0-103: the name in upper case with
// underscores; the wap names keep a leading underscore.
constexpr int32_t kConstantNames = 104;
// Rows hold 25 characters and the closing zero. The longest name here, "background-attachment",
// has 21, so none is cut.
struct ConstantTable {
    char fText[kConstantNames][kMaxKeyword + 2];
};

// Turns name 0 into "BACKGROUND_ATTACHMENT" and name 97 into "_WAP_MARQUEE_STYLE".
constexpr ConstantTable MakeConstants()
{
    ConstantTable t{};
    for (int32_t name = 0; name < kConstantNames; ++name) {
        const char* s = kNameTexts[name];
        int32_t o = 0;
        if (s[0] == 'w' && s[1] == 'a' && s[2] == 'p' && s[3] == '-') t.fText[name][o++] = '_';
        for (int32_t i = 0; s[i] && o < kMaxKeyword + 1; ++i) {
            const char c = s[i];
            // Hyphens become underscores and a to z are shifted to upper case by arithmetic, since
            // toupper can't be used in a constant expression. Other characters pass unchanged.
            t.fText[name][o++] = c == '-' ? '_' : (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        }
    }
    return t;
}
constexpr ConstantTable kConstants = MakeConstants();

}  // namespace

// The upper bound is inclusive so that TOVA_STYLE_NAME_ANON gets its text too. The result is never
// freed by the caller: it points to a string literal.
const char* ElementStyle_NameText(int32_t name)
{
    return name >= 0 && name <= TOVA_STYLE_NAME_ANON ? kNameTexts[name] : "";
}

// TOVA_STYLE_ENUM_UNDEFINED itself is accepted and has a debug text. This is the form with
// underscores; CSSKeyword_OfStyleEnum gives the form used in a sheet.
const char* ElementStyle_EnumText(int32_t style_enum)
{
    return style_enum >= 0 && style_enum <= TOVA_STYLE_ENUM_UNDEFINED ? kEnumTexts[style_enum] : "";
}

// Names 104 to 107 and the anonymous name have a text but no constant, so they give "" here.
const char* ElementStyle_NameConstant(int32_t name)
{
    return name >= 0 && name < kConstantNames ? kConstants.fText[name] : "";
}

// An empty result has two causes: the number is out of range, or the enum has no keyword. The
// caller can't tell them apart from the text.
const char* CSSKeyword_OfStyleEnum(int32_t style_enum)
{
    return style_enum >= 0 && style_enum < TOVA_STYLE_ENUM_COUNT ? kKeywords.fText[style_enum] : "";
}

namespace {

// The values are matched to fields by position, so the order must follow the struct declaration.
// Many repeat initial enums of cTova_Style_NameInfo, such as 62 for display and 133 for position,
// and a change in one place does not reach the other. Vertical alignment has two values, 15 and,
// for cells, 85, while its information row names no initial value.
constexpr TElementStyleDefaults kBuiltInDefaults = {
    /*fDisplay*/ 62, /*fFloat*/ 95, /*fPosition*/ 133, 1000, 1000, /*fVerticalAlign*/ 15,
    /*fCellVerticalAlign*/ 85, /*fBackgroundColor*/ TOVA_STYLE_COLOR_TRANSPARENT, /*fBackgroundRepeat*/ 112,
    /*fBackgroundAttachment*/ 122, /*fColor*/ 0, /*fTextAlign*/ 74, /*fWhiteSpace*/ 96, /*fBorderColor*/ 0,
    /*fBorderStyle*/ 95, /*fBorderCollapse*/ 126, /*fVisibility*/ 159, /*fCaptionSide*/ 151, /*fTableLayout*/ 14,
    /*fListStyleType*/ 42, /*fFontFamily*/ tova_handle_nil, /*fFontSize*/ -5, 150, 100, 100, 150,
    /*fDirection*/ 82, /*fMarqueeLoop*/ 1};

}  // namespace

// Overwrites the whole struct, so changes the caller made earlier are lost. The pointer must not
// be null. The caller may then edit its copy without affecting the constant defaults.
void ElementStyle_CopyDefaults(TElementStyleDefaults* out_defaults) { *out_defaults = kBuiltInDefaults; }
