// Element styles: shared, reference-counted tuple lists in a style store, the
// edit cycle that copies one into a scratch buffer and interns it again, read
// views and the typed readers that supply the defaults record's values.
//
// Tuples are hashed and compared as bytes, so every byte of a tuple is
// written and a tuple holds only 32-bit words (handles, never addresses). A
// stored style is a variable-bag item: it may move whenever the tank
// allocates while it is not pinned by a view, an edit's parent lock or the
// store's own short locates.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/coll/tova_coll_vbag.h"
#include "tova/libtova/util/tova_chainhash.h"

namespace tova2 {

struct TCSSParser;  // the page's style sheets

// ---- Tuple types, units and flags ---------------------------------------------------
enum : uint8_t {
    TOVA_STYLE_TUPLE_EOL = 0,
    TOVA_STYLE_TUPLE_ENUM = 1,
    TOVA_STYLE_TUPLE_INTEGER = 2,
    TOVA_STYLE_TUPLE_FLOAT = 3,  // value x 256
    TOVA_STYLE_TUPLE_BITFLAG = 4,
    TOVA_STYLE_TUPLE_PIX = 5,
    TOVA_STYLE_TUPLE_COLOR = 6,
    TOVA_STYLE_TUPLE_STRING = 7,
    TOVA_STYLE_TUPLE_URL = 8,
    TOVA_STYLE_TUPLE_INTEGERPAIR = 9,
    TOVA_STYLE_TUPLE_FLOATPAIR = 10,
    TOVA_STYLE_TUPLE_CLIPRECT = 11,
};
inline constexpr int32_t TOVA_STYLE_TUPLE_COUNT = 12;
// Bytes per tuple, header included, by type.
inline constexpr uint8_t cTova_Style_TupleSizeTable[TOVA_STYLE_TUPLE_COUNT] = {4, 4, 8, 8, 8, 8, 8, 8, 8, 16, 16, 28};
// The size of a tuple of a type; 0 for a type outside the table, which ends
// every walk.
int32_t TElementStyle_TupleSize(int32_t type);

enum : uint8_t {
    TOVA_STYLE_UNIT_PX = 0,
    TOVA_STYLE_UNIT_EM = 1,
    TOVA_STYLE_UNIT_EX = 2,
    TOVA_STYLE_UNIT_PT = 3,
    TOVA_STYLE_UNIT_PERCENT = 4,
    TOVA_STYLE_UNIT_NONE = 5,
};
inline constexpr uint8_t TOVA_STYLE_UNITMASK = 7;
inline constexpr uint8_t TOVA_STYLE_FLAG_INHERITED = 0x08;       // inherited property
inline constexpr uint8_t TOVA_STYLE_FLAG_FIXED = 0x10;           // a later set fails
inline constexpr uint8_t TOVA_STYLE_FLAG_INHERITED_COPY = 0x20;  // copied from the parent
inline constexpr uint8_t TOVA_STYLE_FLAG_LAYOUT = 0x40;          // layout property
inline constexpr uint8_t TOVA_STYLE_FLAG_BOX = 0x80;             // display and position

inline constexpr uint32_t TOVA_STYLE_NO_COLOR = 0xFF000000u;  // transparent

enum : uint32_t {
    TOVA_STYLE_TEXTDECOR_UNDERLINE = 1,
    TOVA_STYLE_TEXTDECOR_OVERLINE = 2,
    TOVA_STYLE_TEXTDECOR_LINETHROUGH = 4,
    TOVA_STYLE_TEXTDECOR_BLINK = 8,
};

// ---- Property ids -------------------------------------------------------------------
enum : uint8_t {
    TOVA_STYLE_NAME_BACKGROUND_ATTACHMENT = 0,
    TOVA_STYLE_NAME_BACKGROUND_COLOR = 1,
    TOVA_STYLE_NAME_BACKGROUND_IMAGE = 2,
    TOVA_STYLE_NAME_BACKGROUND_POSITION = 3,
    TOVA_STYLE_NAME_BACKGROUND_REPEAT = 4,
    TOVA_STYLE_NAME_BORDER_COLLAPSE = 5,
    TOVA_STYLE_NAME_BORDER_SPACING = 6,
    TOVA_STYLE_NAME_BORDER_TOP_COLOR = 7,
    TOVA_STYLE_NAME_BORDER_RIGHT_COLOR = 8,
    TOVA_STYLE_NAME_BORDER_BOTTOM_COLOR = 9,
    TOVA_STYLE_NAME_BORDER_LEFT_COLOR = 10,
    TOVA_STYLE_NAME_BORDER_TOP_STYLE = 11,
    TOVA_STYLE_NAME_BORDER_RIGHT_STYLE = 12,
    TOVA_STYLE_NAME_BORDER_BOTTOM_STYLE = 13,
    TOVA_STYLE_NAME_BORDER_LEFT_STYLE = 14,
    TOVA_STYLE_NAME_BORDER_TOP_WIDTH = 15,
    TOVA_STYLE_NAME_BORDER_RIGHT_WIDTH = 16,
    TOVA_STYLE_NAME_BORDER_BOTTOM_WIDTH = 17,
    TOVA_STYLE_NAME_BORDER_LEFT_WIDTH = 18,
    TOVA_STYLE_NAME_BOTTOM = 19,
    TOVA_STYLE_NAME_CAPTION_SIDE = 20,
    TOVA_STYLE_NAME_CLEAR = 21,
    TOVA_STYLE_NAME_CLIP = 22,
    TOVA_STYLE_NAME_COLOR = 23,
    TOVA_STYLE_NAME_CONTENT = 24,
    TOVA_STYLE_NAME_COUNTER_INCREMENT = 25,
    TOVA_STYLE_NAME_COUNTER_RESET = 26,
    TOVA_STYLE_NAME_CURSOR = 27,
    TOVA_STYLE_NAME_DIRECTION = 28,
    TOVA_STYLE_NAME_DISPLAY = 29,
    TOVA_STYLE_NAME_EMPTY_CELLS = 30,
    TOVA_STYLE_NAME_FLOAT = 31,
    TOVA_STYLE_NAME_FONT_FAMILY = 32,
    TOVA_STYLE_NAME_FONT_SIZE = 33,
    TOVA_STYLE_NAME_FONT_SIZE_ADJUST = 34,
    TOVA_STYLE_NAME_FONT_STRETCH = 35,
    TOVA_STYLE_NAME_FONT_STYLE = 36,
    TOVA_STYLE_NAME_FONT_VARIANT = 37,
    TOVA_STYLE_NAME_FONT_WEIGHT = 38,
    TOVA_STYLE_NAME_FONT_HEIGHT = 39,
    TOVA_STYLE_NAME_HEIGHT = 40,
    TOVA_STYLE_NAME_LEFT = 41,
    TOVA_STYLE_NAME_LETTER_SPACING = 42,
    TOVA_STYLE_NAME_LINE_HEIGHT = 43,
    TOVA_STYLE_NAME_LIST_STYLE_IMAGE = 44,
    TOVA_STYLE_NAME_LIST_STYLE_POSITION = 45,
    TOVA_STYLE_NAME_LIST_STYLE_TYPE = 46,
    TOVA_STYLE_NAME_MARGIN_TOP = 47,
    TOVA_STYLE_NAME_MARGIN_RIGHT = 48,
    TOVA_STYLE_NAME_MARGIN_BOTTOM = 49,
    TOVA_STYLE_NAME_MARGIN_LEFT = 50,
    TOVA_STYLE_NAME_MARKER_OFFSET = 51,
    TOVA_STYLE_NAME_MAX_HEIGHT = 52,
    TOVA_STYLE_NAME_MAX_WIDTH = 53,
    TOVA_STYLE_NAME_MIN_HEIGHT = 54,
    TOVA_STYLE_NAME_MIN_WIDTH = 55,
    TOVA_STYLE_NAME_OUTLINE_COLOR = 56,
    TOVA_STYLE_NAME_OUTLINE_STYLE = 57,
    TOVA_STYLE_NAME_OUTLINE_WIDTH = 58,
    TOVA_STYLE_NAME_OVERFLOW = 59,
    TOVA_STYLE_NAME_PADDING_TOP = 60,
    TOVA_STYLE_NAME_PADDING_RIGHT = 61,
    TOVA_STYLE_NAME_PADDING_BOTTOM = 62,
    TOVA_STYLE_NAME_PADDING_LEFT = 63,
    TOVA_STYLE_NAME_POSITION = 64,
    TOVA_STYLE_NAME_QUOTES = 65,
    TOVA_STYLE_NAME_RIGHT = 66,
    TOVA_STYLE_NAME_TABLE_LAYOUT = 67,
    TOVA_STYLE_NAME_TEXT_ALIGN = 68,
    TOVA_STYLE_NAME_TEXT_DECORATION = 69,
    TOVA_STYLE_NAME_TEXT_INDENT = 70,
    TOVA_STYLE_NAME_TEXT_SHADOW = 71,
    TOVA_STYLE_NAME_TEXT_TRANSFORM = 72,
    TOVA_STYLE_NAME_TOP = 73,
    TOVA_STYLE_NAME_UNICODE_BIDI = 74,
    TOVA_STYLE_NAME_VERTICAL_ALIGN = 75,
    TOVA_STYLE_NAME_VISIBILITY = 76,
    TOVA_STYLE_NAME_WHITE_SPACE = 77,
    TOVA_STYLE_NAME_WIDTH = 78,
    TOVA_STYLE_NAME_WORD_SPACING = 79,
    TOVA_STYLE_NAME_X_TABLE_RULES = 80,
    TOVA_STYLE_NAME_Z_INDEX = 81,
    TOVA_STYLE_NAME_WAP_MARQUEE_STYLE = 82,
    TOVA_STYLE_NAME_WAP_MARQUEE_LOOP = 83,
    TOVA_STYLE_NAME_WAP_MARQUEE_DIR = 84,
    TOVA_STYLE_NAME_WAP_MARQUEE_SPEED = 85,
    TOVA_STYLE_NAME_WAP_ACCESSKEY = 86,
    TOVA_STYLE_NAME_WAP_INPUT_FORMAT = 87,
    TOVA_STYLE_NAME_WAP_INPUT_REQUIRED = 88,
    TOVA_STYLE_NAME_ANON = 89,  // no single property
};
inline constexpr uint8_t TOVA_STYLE_NAME_EOL = 255;  // name of the end tuple
// inh, lay and box bits of each id (entries 89 to 95 are 0).
extern const uint8_t cTova_Style_NameFlagTable[96];

// ---- Enumerations (keywords) --------------------------------------------------------
enum : uint8_t {
    TOVA_STYLE_ENUM_100 = 0,
    TOVA_STYLE_ENUM_200 = 1,
    TOVA_STYLE_ENUM_300 = 2,
    TOVA_STYLE_ENUM_400 = 3,
    TOVA_STYLE_ENUM_500 = 4,
    TOVA_STYLE_ENUM_600 = 5,
    TOVA_STYLE_ENUM_700 = 6,
    TOVA_STYLE_ENUM_BOLD = 6,
    TOVA_STYLE_ENUM_800 = 7,
    TOVA_STYLE_ENUM_900 = 8,
    TOVA_STYLE_ENUM_ABSOLUTE = 9,
    TOVA_STYLE_ENUM_ALL = 10,
    TOVA_STYLE_ENUM_ARMENIAN = 11,
    TOVA_STYLE_ENUM_AUTO = 12,
    TOVA_STYLE_ENUM_BASELINE = 13,
    TOVA_STYLE_ENUM_BIDI_OVERRIDE = 14,
    TOVA_STYLE_ENUM_BLOCK = 15,
    TOVA_STYLE_ENUM_BOLDER = 16,
    TOVA_STYLE_ENUM_BOTH = 17,
    TOVA_STYLE_ENUM_BOTTOM = 18,
    TOVA_STYLE_ENUM_CAPITALIZE = 19,
    TOVA_STYLE_ENUM_CENTER = 20,
    TOVA_STYLE_ENUM_CIRCLE = 21,
    TOVA_STYLE_ENUM_CJK_IDEOGRAPHIC = 22,
    TOVA_STYLE_ENUM_CLOSE_QUOTE = 23,
    TOVA_STYLE_ENUM_COLLAPSE = 24,
    TOVA_STYLE_ENUM_COLS = 25,
    TOVA_STYLE_ENUM_COMPACT = 26,
    TOVA_STYLE_ENUM_CONDENSED = 27,
    TOVA_STYLE_ENUM_CROSSHAIR = 28,
    TOVA_STYLE_ENUM_DASHED = 29,
    TOVA_STYLE_ENUM_DECIMAL = 30,
    TOVA_STYLE_ENUM_DECIMAL_LEADING_ZERO = 31,
    TOVA_STYLE_ENUM_DEFAULT = 32,
    TOVA_STYLE_ENUM_DISC = 33,
    TOVA_STYLE_ENUM_DOTTED = 34,
    TOVA_STYLE_ENUM_DOUBLE = 35,
    TOVA_STYLE_ENUM_E_RESIZE = 36,
    TOVA_STYLE_ENUM_EMBED = 37,
    TOVA_STYLE_ENUM_EXPANDED = 38,
    TOVA_STYLE_ENUM_EXTRA_CONDENSED = 39,
    TOVA_STYLE_ENUM_EXTRA_EXPANDED = 40,
    TOVA_STYLE_ENUM_FIXED = 41,
    TOVA_STYLE_ENUM_GEORGIAN = 42,
    TOVA_STYLE_ENUM_GROOVE = 43,
    TOVA_STYLE_ENUM_GROUPS = 44,
    TOVA_STYLE_ENUM_HEBREW = 45,
    TOVA_STYLE_ENUM_HELP = 46,
    TOVA_STYLE_ENUM_HIDDEN = 47,
    TOVA_STYLE_ENUM_HIDE = 48,
    TOVA_STYLE_ENUM_HIRAGANA = 49,
    TOVA_STYLE_ENUM_HIRAGANA_IROHA = 50,
    TOVA_STYLE_ENUM_INHERIT = 51,
    TOVA_STYLE_ENUM_INLINE = 52,
    TOVA_STYLE_ENUM_INLINE_TABLE = 53,
    TOVA_STYLE_ENUM_INSET = 54,
    TOVA_STYLE_ENUM_INSIDE = 55,
    TOVA_STYLE_ENUM_INVERT = 56,
    TOVA_STYLE_ENUM_ITALIC = 57,
    TOVA_STYLE_ENUM_JUSTIFY = 58,
    TOVA_STYLE_ENUM_KATAKANA = 59,
    TOVA_STYLE_ENUM_KATAKANA_IROHA = 60,
    TOVA_STYLE_ENUM_LARGE = 61,
    TOVA_STYLE_ENUM_LARGER = 62,
    TOVA_STYLE_ENUM_LEFT = 63,
    TOVA_STYLE_ENUM_LIGHTER = 64,
    TOVA_STYLE_ENUM_LIST_ITEM = 65,
    TOVA_STYLE_ENUM_LOWER_ALPHA = 66,
    TOVA_STYLE_ENUM_LOWER_GREEK = 67,
    TOVA_STYLE_ENUM_LOWER_LATIN = 68,
    TOVA_STYLE_ENUM_LOWER_ROMAN = 69,
    TOVA_STYLE_ENUM_LOWERCASE = 70,
    TOVA_STYLE_ENUM_LTR = 71,
    TOVA_STYLE_ENUM_MARKER = 72,
    TOVA_STYLE_ENUM_MEDIUM = 73,
    TOVA_STYLE_ENUM_MIDDLE = 74,
    TOVA_STYLE_ENUM_MOVE = 75,
    TOVA_STYLE_ENUM_N_RESIZE = 76,
    TOVA_STYLE_ENUM_NARROWER = 77,
    TOVA_STYLE_ENUM_NE_RESIZE = 78,
    TOVA_STYLE_ENUM_NO_CLOSE_QUOTE = 79,
    TOVA_STYLE_ENUM_NO_OPEN_QUOTE = 80,
    TOVA_STYLE_ENUM_NO_REPEAT = 81,
    TOVA_STYLE_ENUM_NONE = 82,
    TOVA_STYLE_ENUM_NORMAL = 83,
    TOVA_STYLE_ENUM_NOWRAP = 84,
    TOVA_STYLE_ENUM_NW_RESIZE = 85,
    TOVA_STYLE_ENUM_OBLIQUE = 86,
    TOVA_STYLE_ENUM_OPEN_QUOTE = 87,
    TOVA_STYLE_ENUM_OUTSET = 88,
    TOVA_STYLE_ENUM_OUTSIDE = 89,
    TOVA_STYLE_ENUM_POINTER = 90,
    TOVA_STYLE_ENUM_PRE = 91,
    TOVA_STYLE_ENUM_RELATIVE = 92,
    TOVA_STYLE_ENUM_REPEAT = 93,
    TOVA_STYLE_ENUM_REPEAT_X = 94,
    TOVA_STYLE_ENUM_REPEAT_Y = 95,
    TOVA_STYLE_ENUM_RIDGE = 96,
    TOVA_STYLE_ENUM_RIGHT = 97,
    TOVA_STYLE_ENUM_ROWS = 98,
    TOVA_STYLE_ENUM_RTL = 99,
    TOVA_STYLE_ENUM_RUN_IN = 100,
    TOVA_STYLE_ENUM_S_RESIZE = 101,
    TOVA_STYLE_ENUM_SCROLL = 102,
    TOVA_STYLE_ENUM_SE_RESIZE = 103,
    TOVA_STYLE_ENUM_SEMI_CONDENSED = 104,
    TOVA_STYLE_ENUM_SEMI_EXPANDED = 105,
    TOVA_STYLE_ENUM_SEPARATE = 106,
    TOVA_STYLE_ENUM_SHOW = 107,
    TOVA_STYLE_ENUM_SMALL = 108,
    TOVA_STYLE_ENUM_SMALL_CAPS = 109,
    TOVA_STYLE_ENUM_SMALLER = 110,
    TOVA_STYLE_ENUM_SOLID = 111,
    TOVA_STYLE_ENUM_SQUARE = 112,
    TOVA_STYLE_ENUM_STATIC = 113,
    TOVA_STYLE_ENUM_SUB = 114,
    TOVA_STYLE_ENUM_SUPER = 115,
    TOVA_STYLE_ENUM_SW_RESIZE = 116,
    TOVA_STYLE_ENUM_TABLE = 117,
    TOVA_STYLE_ENUM_TABLE_CAPTION = 118,
    TOVA_STYLE_ENUM_TABLE_CELL = 119,
    TOVA_STYLE_ENUM_TABLE_COLUMN = 120,
    TOVA_STYLE_ENUM_TABLE_COLUMN_GROUP = 121,
    TOVA_STYLE_ENUM_TABLE_FOOTER_GROUP = 122,
    TOVA_STYLE_ENUM_TABLE_HEADER_GROUP = 123,
    TOVA_STYLE_ENUM_TABLE_ROW = 124,
    TOVA_STYLE_ENUM_TABLE_ROW_GROUP = 125,
    TOVA_STYLE_ENUM_TEXT = 126,
    TOVA_STYLE_ENUM_TEXT_BOTTOM = 127,
    TOVA_STYLE_ENUM_TEXT_TOP = 128,
    TOVA_STYLE_ENUM_THICK = 129,
    TOVA_STYLE_ENUM_THIN = 130,
    TOVA_STYLE_ENUM_TOP = 131,
    TOVA_STYLE_ENUM_ULTRA_CONDENSED = 132,
    TOVA_STYLE_ENUM_ULTRA_EXPANDED = 133,
    TOVA_STYLE_ENUM_UPPER_ALPHA = 134,
    TOVA_STYLE_ENUM_UPPER_LATIN = 135,
    TOVA_STYLE_ENUM_UPPER_ROMAN = 136,
    TOVA_STYLE_ENUM_UPPERCASE = 137,
    TOVA_STYLE_ENUM_VISIBLE = 138,
    TOVA_STYLE_ENUM_W_RESIZE = 139,
    TOVA_STYLE_ENUM_WAIT = 140,
    TOVA_STYLE_ENUM_WIDER = 141,
    TOVA_STYLE_ENUM_X_LARGE = 142,
    TOVA_STYLE_ENUM_X_SMALL = 143,
    TOVA_STYLE_ENUM_XX_LARGE = 144,
    TOVA_STYLE_ENUM_XX_SMALL = 145,
    TOVA_STYLE_ENUM_WAP_MARQUEE = 146,
    TOVA_STYLE_ENUM_SLIDE = 147,
    TOVA_STYLE_ENUM_ALTERNATE = 148,
    TOVA_STYLE_ENUM_INFINITE = 149,
    TOVA_STYLE_ENUM_TRUE = 150,
    TOVA_STYLE_ENUM_FALSE = 151,
    TOVA_STYLE_ENUM_UP = 152,
    TOVA_STYLE_ENUM_DOWN = 153,
    TOVA_STYLE_ENUM_FAST = 154,
    TOVA_STYLE_ENUM_SLOW = 155,
    TOVA_STYLE_ENUM_X_SCROLL = 156,
    TOVA_STYLE_ENUM_X_SLIDE = 157,
    TOVA_STYLE_ENUM_ANON = 158,    // the tuple carries a value, not a keyword
    TOVA_STYLE_ENUM_ABSENT = 159,  // never stored: marks a property as absent
};

// ---- Records ------------------------------------------------------------------------
// A tuple: four header bytes, then the value its type gives. Values are
// 32-bit words; every tuple lies on a 4-byte bound of its list.
struct TStyleTuple {
    uint8_t fName;
    uint8_t fType;
    uint8_t fFlag;
    uint8_t fEnum;
    union {
        int32_t fInteger;  // INTEGER, FLOAT (x 256)
        uint32_t fBits;    // BITFLAG
        uint32_t fColor;   // COLOR, 0xFF000000 none
        uint32_t fHandle;  // PIX, STRING, URL (a 32-bit handle)
        struct {
            uint16_t fFlagX;
            uint16_t fFlagY;
            int32_t fX;
            int32_t fY;
        } fPair;
        struct {
            uint8_t fUnit[4];   // top, right, bottom, left
            int32_t fValue[4];  // top, right, bottom, left
            int32_t fReserved;  // 0: no writer fills the rest of the 24 value bytes
        } fRect;
    } uObject;
};
static_assert(sizeof(TStyleTuple) == 28);

// The defaults the readers give for an absent property, 23 words.
struct TElementStyleDefaults {
    uint32_t fDisplay;
    uint32_t fFloat;
    uint32_t fPosition;
    int32_t fLineHeightPercent;
    uint32_t fVerticalAlign;
    uint32_t fCellVerticalAlign;  // for keywords other than top, middle, bottom, baseline
    uint32_t fBackgroundColor;
    uint32_t fBackgroundRepeat;
    uint32_t fBackgroundAttachment;
    uint32_t fColor;
    uint32_t fTextAlign;
    uint32_t fWhiteSpace;
    uint32_t fBorderColor;  // used when the store's flag bit 0 is set
    uint32_t fBorderStyle;
    uint32_t fBorderCollapse;
    uint32_t fVisibility;
    uint32_t fCaptionSide;
    uint32_t fListStyleType;
    uint32_t fFontFamily;  // fixed-string handle, 0 none
    int32_t fFontSize;     // size step when negative
    uint16_t fLargerRatio[2];   // a, b of the larger font step
    uint16_t fSmallerRatio[2];  // a, b of the smaller font step
    uint32_t fWord22;
};
static_assert(sizeof(TElementStyleDefaults) == 23 * 4);

// The header of a stored style; the tuple list follows it.
struct TElementStyle {
    uint32_t fNext;  // the sharing chain
    int32_t fRefCount;
    uint32_t fHash;  // of the fLength tuple bytes
    uint32_t fFont;  // the depot's font item, 0 none
    uint32_t fMask;  // bit (id & 31) of every present id
    int32_t fLength;  // tuple bytes, the end tuple included
};
static_assert(sizeof(TElementStyle) == 24);
inline constexpr int32_t TOVA_STYLE_HEADER_BYTES = 24;
inline constexpr int32_t TOVA_STYLE_EDIT_BUFFER_BYTES = 4096;
inline constexpr int32_t TOVA_STYLE_SHARE_BUCKETS = 23;

inline constexpr uint32_t TOVA_STYLE_STORE_BORDER_COLOR_DEFAULT = 0x1;  // fFlag

struct TElementStyleStore {
    TVarBag fBag;
    TChainHash fShare;
    TChainHashEntry fBuckets[TOVA_STYLE_SHARE_BUCKETS];
    TCSSParser* fOwner;
    const TElementStyleDefaults* fDefaults;
    uint32_t fFlag;
};

struct TElementStyleView {
    TElementStyleStore* fStore;
    tova_pix* fRef;
    TElementStyle* fItem;  // nil for a nil reference
    uint32_t fFont;
    uint32_t fMask;
    TStyleTuple* fTuples;  // nil for a nil reference
};

inline constexpr uint32_t TOVA_STYLE_EDIT_FONT_CHANGED = 0x1;  // TElementStyleEdit::fFlag

struct TElementStyleEdit {
    TElementStyleStore* fStore;
    tova_pix* fRef;
    tova_pix fParentRef;
    TElementStyleView fParent;  // locked, through fParentRef
    uint32_t fFlag;
    intptr_t fContext;  // the writer's own word
    TElementStyle* fBuffer;  // 4096 bytes: header and tuples, no end tuple while open
};

// ---- Store --------------------------------------------------------------------------
tova_bool TElementStyleStore_Initialize(TElementStyleStore* store, TCSSParser* owner,
                                        const TElementStyleDefaults* defaults);
void TElementStyleStore_Finalize(TElementStyleStore* store);
void TElementStyle_CopyDefaults(TElementStyleDefaults* out_record);
const TElementStyleDefaults* TElementStyle_BuiltInDefaults();

// ---- References ---------------------------------------------------------------------
void TElementStyle_Release(tova_pix* ref, TElementStyleStore* store);
tova_bool TElementStyle_Assign(tova_pix* dst, tova_pix src, TElementStyleStore* store);
// The reference count of a stored style (0 for nil), for the layout's dumps.
int32_t TElementStyle_RefCount(tova_pix ref, TElementStyleStore* store);

// ---- Edit cycle ---------------------------------------------------------------------
tova_bool TElementStyle_BeginEdit(TElementStyleEdit* edit, TElementStyleStore* store, tova_pix* ref,
                                  tova_pix parent_ref);
// 0 when the result could not be stored: the reference then keeps its old
// style and the edit's changes are lost.
tova_bool TElementStyle_EndEdit(TElementStyleEdit* edit);
void TElementStyle_AbortEdit(TElementStyleEdit* edit);

TStyleTuple* TElementStyle_SetTuple(TElementStyleEdit* edit, int32_t id, int32_t type, int32_t flag, int32_t e);
TStyleTuple* TElementStyle_SetEnum(TElementStyleEdit* edit, int32_t id, int32_t flag, int32_t e);
TStyleTuple* TElementStyle_SetInteger(TElementStyleEdit* edit, int32_t id, int32_t flag, int32_t e, int32_t value);
TStyleTuple* TElementStyle_SetFloat(TElementStyleEdit* edit, int32_t id, int32_t flag, int32_t e, int32_t value);
TStyleTuple* TElementStyle_SetBits(TElementStyleEdit* edit, int32_t id, int32_t flag, int32_t e, uint32_t value);
TStyleTuple* TElementStyle_SetBitflag(TElementStyleEdit* edit, int32_t id, int32_t flag, uint32_t bits, tova_bool on);
TStyleTuple* TElementStyle_SetColor(TElementStyleEdit* edit, int32_t id, int32_t flag, int32_t e, uint32_t colour);
TStyleTuple* TElementStyle_SetString(TElementStyleEdit* edit, int32_t id, int32_t flag, int32_t e, uint32_t string);
TStyleTuple* TElementStyle_SetURL(TElementStyleEdit* edit, int32_t id, int32_t flag, int32_t e, uint32_t url);
TStyleTuple* TElementStyle_SetPair(TElementStyleEdit* edit, int32_t id, int32_t flag, int32_t e, int32_t x, int32_t y,
                                   uint16_t flag_x, uint16_t flag_y);
TStyleTuple* TElementStyle_PutTuple(TElementStyleEdit* edit, const TStyleTuple* tuple);
// 1 when the change needs the page laid out again.
tova_bool TElementStyle_ChangeTuple(TElementStyleEdit* edit, const TStyleTuple* tuple);
TStyleTuple* TElementStyle_FindEditTuple(TElementStyleEdit* edit, int32_t id);
void TElementStyle_InheritAll(TElementStyleEdit* edit);
void TElementStyle_InheritOne(TElementStyleEdit* edit, int32_t id);
void TElementStyle_Merge(TElementStyleEdit* edit, tova_pix ref);

// ---- Views --------------------------------------------------------------------------
void TElementStyle_OpenView(TElementStyleView* view, tova_pix* ref, TElementStyleStore* store);
void TElementStyle_CloseView(TElementStyleView* view);
void TElementStyle_LockView(TElementStyleView* view, tova_pix* ref, TElementStyleStore* store);
void TElementStyle_UnlockView(TElementStyleView* view);
void TElementStyle_OpenCopy(TElementStyleView* view, tova_pix* ref, TElementStyleStore* store);
// 0 when the copy could not be stored (the reference keeps its old style).
tova_bool TElementStyle_CloseCopy(TElementStyleView* view);

// ---- Tuple readers ------------------------------------------------------------------
TStyleTuple* TElementStyle_FindTuple(const TElementStyleView* view, int32_t id);
tova_bool TElementStyle_TupleEnum(const TElementStyleView* view, int32_t id, int32_t* out_enum);
tova_bool TElementStyle_TupleValue(const TElementStyleView* view, int32_t id, int32_t* out_value);
tova_bool TElementStyle_TupleValueUnit(const TElementStyleView* view, int32_t id, int32_t* out_value,
                                       int32_t* out_unit);
tova_bool TElementStyle_TupleEnumValue(const TElementStyleView* view, int32_t id, int32_t* out_enum,
                                       int32_t* out_value, int32_t* out_unit);
tova_bool TElementStyle_TuplePairAxis(const TElementStyleView* view, int32_t id, int32_t axis, int32_t* out_enum,
                                      int32_t* out_value, int32_t* out_unit);
tova_bool TElementStyle_TuplePair(const TElementStyleView* view, int32_t id, int32_t* out_x, int32_t* out_y);
tova_bool TElementStyle_TupleURL(const TElementStyleView* view, int32_t id, int32_t* out_enum, uint32_t* out_url);
tova_bool TElementStyle_TupleString(const TElementStyleView* view, int32_t id, uint32_t* out_string);

// ---- Property readers ---------------------------------------------------------------
int32_t TElementStyle_Display(const TElementStyleView* view);
int32_t TElementStyle_Float(const TElementStyleView* view);
int32_t TElementStyle_Position(const TElementStyleView* view);
tova_bool TElementStyle_IsInherit(const TElementStyleView* view, int32_t id);
tova_bool TElementStyle_InputRequired(const TElementStyleView* view);
uint32_t TElementStyle_InputFormat(const TElementStyleView* view);
void TElementStyle_LineHeight(const TElementStyleView* view, int32_t* out_px, int32_t* out_percent);
void TElementStyle_VerticalAlign(const TElementStyleView* view, int32_t* out_enum, int32_t* out_value,
                                 int32_t* out_unit);
int32_t TElementStyle_CellVerticalAlign(const TElementStyleView* view);
uint32_t TElementStyle_BackgroundColor(const TElementStyleView* view);
int32_t TElementStyle_BackgroundRepeat(const TElementStyleView* view);
int32_t TElementStyle_BackgroundAttachment(const TElementStyleView* view);
uint32_t TElementStyle_BackgroundImage(const TElementStyleView* view);
int32_t TElementStyle_BackgroundPosition(const TElementStyleView* view, int32_t axis, int32_t* out_unit);
uint32_t TElementStyle_Color(const TElementStyleView* view);
int32_t TElementStyle_Width(const TElementStyleView* view, int32_t* out_unit);
int32_t TElementStyle_Height(const TElementStyleView* view, int32_t* out_unit);
int32_t TElementStyle_MaxWidth(const TElementStyleView* view, int32_t* out_unit);
int32_t TElementStyle_MaxHeight(const TElementStyleView* view, int32_t* out_unit);
int32_t TElementStyle_MinWidth(const TElementStyleView* view, int32_t* out_unit);
int32_t TElementStyle_MinHeight(const TElementStyleView* view, int32_t* out_unit);
int32_t TElementStyle_TextAlign(const TElementStyleView* view);
int32_t TElementStyle_WhiteSpace(const TElementStyleView* view);
tova_bool TElementStyle_Property(const TElementStyleView* view, int32_t id, int32_t* out_enum, int32_t* out_value,
                                 int32_t* out_unit);
int32_t TElementStyle_Left(const TElementStyleView* view, int32_t* out_unit);
int32_t TElementStyle_Top(const TElementStyleView* view, int32_t* out_unit);
uint32_t TElementStyle_TextDecoration(const TElementStyleView* view);
int32_t TElementStyle_ZIndex(const TElementStyleView* view);
void TElementStyle_BorderColors(const TElementStyleView* view, uint32_t out_colors[4]);
void TElementStyle_BorderStyles(const TElementStyleView* view, int32_t out_styles[4]);
void TElementStyle_BorderWidths(const TElementStyleView* view, int32_t out_widths[4]);
int32_t TElementStyle_BorderCollapse(const TElementStyleView* view);
int32_t TElementStyle_Visibility(const TElementStyleView* view);
int32_t TElementStyle_CaptionSide(const TElementStyleView* view);
int32_t TElementStyle_ListStyleType(const TElementStyleView* view);
int32_t TElementStyle_ListStylePosition(const TElementStyleView* view);
uint32_t TElementStyle_ListStyleImage(const TElementStyleView* view);
int32_t TElementStyle_Overflow(const TElementStyleView* view);
int32_t TElementStyle_Clear(const TElementStyleView* view);
int32_t TElementStyle_LetterSpacing(const TElementStyleView* view);
int32_t TElementStyle_WordSpacing(const TElementStyleView* view);
int32_t TElementStyle_MarqueeStyle(const TElementStyleView* view);
int32_t TElementStyle_MarqueeLoop(const TElementStyleView* view);
int32_t TElementStyle_MarqueeDirection(const TElementStyleView* view);
int32_t TElementStyle_MarqueeSpeed(const TElementStyleView* view);
void TElementStyle_BorderSpacing(const TElementStyleView* view, int32_t* out_x, int32_t* out_y);
int32_t TElementStyle_TextIndent(const TElementStyleView* view, int32_t* out_unit);
int32_t TElementStyle_EmptyCells(const TElementStyleView* view);
int32_t TElementStyle_Direction(const TElementStyleView* view);
int32_t TElementStyle_UnicodeBidi(const TElementStyleView* view);

// The page depot's font request, 12 bytes.
struct TElementFontStyle {
    int32_t fFontSize;  // a size step when negative
    int32_t fZero;
    uint8_t fFour;
    uint8_t fStyle;   // 0 normal, 1 italic, 2 oblique
    uint8_t fZero2;
    uint8_t fWeight;  // 0 to 8 for 100 to 900
};
static_assert(sizeof(TElementFontStyle) == 12);
void TElementStyle_FontStyle(const TElementStyleView* view, uint32_t* out_family, TElementFontStyle* out_style);
void TElementStyle_DefaultFontStyle(TElementStyleStore* store, uint32_t* out_family, TElementFontStyle* out_style);

// ---- Comparisons --------------------------------------------------------------------
tova_bool TElementStyle_LayoutDiffers(tova_pix a, tova_pix b, TElementStyleStore* store);
tova_bool TElementStyle_Equal(tova_pix a, tova_pix b, TElementStyleStore* store);
// The buffer's first byte names the property; filled with the style's tuple,
// or with a header of enum 159 when absent.
void TElementStyle_FetchTuple(tova_pix ref, TElementStyleStore* store, TStyleTuple* buffer);
void TElementStyle_EmptyTuple(TStyleTuple* buffer);

}  // namespace tova2
