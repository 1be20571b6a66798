// Element style store: shared immutable style tuple lists, their writers and readers,
// the style names and enums, initial values and the typed getters of the layout.
//
// A stored style is an item of the store's bag, named by its 32-bit pix and
// counted by reference; tuple lists are hashed and compared byte by byte, so a
// tuple holds only 32-bit words (handles, never addresses) and every byte of it
// is written. An item may move whenever the tank allocates while it is not
// pinned: an address into the bag is good only while a reader, writer or edit
// holds it open.
#pragma once

#include "tova/libtova/coll/tova_coll_hash.h"
#include "tova/libtova/coll/tova_coll_vbag.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tova_base.h"

// ---- Style names and enums ----------------------------------------------------------------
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
    TOVA_STYLE_NAME_BOX_SIZING = 20,
    TOVA_STYLE_NAME_CAPTION_SIDE = 21,
    TOVA_STYLE_NAME_CLEAR = 22,
    TOVA_STYLE_NAME_CLIP = 23,
    TOVA_STYLE_NAME_COLOR = 24,
    TOVA_STYLE_NAME_CONTENT = 25,
    TOVA_STYLE_NAME_COUNTER_INCREMENT = 26,
    TOVA_STYLE_NAME_COUNTER_RESET = 27,
    TOVA_STYLE_NAME_CURSOR = 28,
    TOVA_STYLE_NAME_DIRECTION = 29,
    TOVA_STYLE_NAME_DISPLAY = 30,
    TOVA_STYLE_NAME_EMPTY_CELLS = 31,
    TOVA_STYLE_NAME_FLOAT = 32,
    TOVA_STYLE_NAME_FONT_FAMILY = 33,
    TOVA_STYLE_NAME_FONT_SIZE = 34,
    TOVA_STYLE_NAME_FONT_SIZE_ADJUST = 35,
    TOVA_STYLE_NAME_FONT_STRETCH = 36,
    TOVA_STYLE_NAME_FONT_STYLE = 37,
    TOVA_STYLE_NAME_FONT_VARIANT = 38,
    TOVA_STYLE_NAME_FONT_WEIGHT = 39,
    TOVA_STYLE_NAME_FONT_HEIGHT = 40,
    TOVA_STYLE_NAME_HEIGHT = 41,
    TOVA_STYLE_NAME_LEFT = 42,
    TOVA_STYLE_NAME_LETTER_SPACING = 43,
    TOVA_STYLE_NAME_LINE_HEIGHT = 44,
    TOVA_STYLE_NAME_LIST_STYLE_IMAGE = 45,
    TOVA_STYLE_NAME_LIST_STYLE_POSITION = 46,
    TOVA_STYLE_NAME_LIST_STYLE_TYPE = 47,
    TOVA_STYLE_NAME_MARGIN_TOP = 48,
    TOVA_STYLE_NAME_MARGIN_RIGHT = 49,
    TOVA_STYLE_NAME_MARGIN_BOTTOM = 50,
    TOVA_STYLE_NAME_MARGIN_LEFT = 51,
    TOVA_STYLE_NAME_MARKER_OFFSET = 52,
    TOVA_STYLE_NAME_MAX_HEIGHT = 53,
    TOVA_STYLE_NAME_MAX_WIDTH = 54,
    TOVA_STYLE_NAME_MIN_HEIGHT = 55,
    TOVA_STYLE_NAME_MIN_WIDTH = 56,
    TOVA_STYLE_NAME_OPACITY = 57,
    TOVA_STYLE_NAME_OUTLINE_COLOR = 58,
    TOVA_STYLE_NAME_OUTLINE_STYLE = 59,
    TOVA_STYLE_NAME_OUTLINE_WIDTH = 60,
    TOVA_STYLE_NAME_OUTLINE_OFFSET = 61,
    TOVA_STYLE_NAME_OVERFLOW = 62,
    TOVA_STYLE_NAME_OVERFLOW_X = 63,
    TOVA_STYLE_NAME_OVERFLOW_Y = 64,
    TOVA_STYLE_NAME_PADDING_TOP = 65,
    TOVA_STYLE_NAME_PADDING_RIGHT = 66,
    TOVA_STYLE_NAME_PADDING_BOTTOM = 67,
    TOVA_STYLE_NAME_PADDING_LEFT = 68,
    TOVA_STYLE_NAME_POSITION = 69,
    TOVA_STYLE_NAME_QUOTES = 70,
    TOVA_STYLE_NAME_RIGHT = 71,
    TOVA_STYLE_NAME_TABLE_LAYOUT = 72,
    TOVA_STYLE_NAME_TEXT_ALIGN = 73,
    TOVA_STYLE_NAME_TEXT_DECORATION = 74,
    TOVA_STYLE_NAME_TEXT_INDENT = 75,
    TOVA_STYLE_NAME_TEXT_SHADOW = 76,
    TOVA_STYLE_NAME_TEXT_TRANSFORM = 77,
    TOVA_STYLE_NAME_TOP = 78,
    TOVA_STYLE_NAME_UNICODE_BIDI = 79,
    TOVA_STYLE_NAME_VERTICAL_ALIGN = 80,
    TOVA_STYLE_NAME_VISIBILITY = 81,
    TOVA_STYLE_NAME_WHITE_SPACE = 82,
    TOVA_STYLE_NAME_WIDTH = 83,
    TOVA_STYLE_NAME_WORD_SPACING = 84,
    TOVA_STYLE_NAME_X_LINE_COLOR = 85,
    TOVA_STYLE_NAME_X_MAX_MARGIN_TOP = 86,
    TOVA_STYLE_NAME_X_MAX_MARGIN_RIGHT = 87,
    TOVA_STYLE_NAME_X_MAX_MARGIN_BOTTOM = 88,
    TOVA_STYLE_NAME_X_MAX_MARGIN_LEFT = 89,
    TOVA_STYLE_NAME_X_MAX_PADDING_TOP = 90,
    TOVA_STYLE_NAME_X_MAX_PADDING_RIGHT = 91,
    TOVA_STYLE_NAME_X_MAX_PADDING_BOTTOM = 92,
    TOVA_STYLE_NAME_X_MAX_PADDING_LEFT = 93,
    TOVA_STYLE_NAME_X_TABLE_RULES = 94,
    TOVA_STYLE_NAME_X_TEXT_STATE = 95,
    TOVA_STYLE_NAME_Z_INDEX = 96,
    TOVA_STYLE_NAME_WAP_MARQUEE_STYLE = 97,
    TOVA_STYLE_NAME_WAP_MARQUEE_LOOP = 98,
    TOVA_STYLE_NAME_WAP_MARQUEE_DIR = 99,
    TOVA_STYLE_NAME_WAP_MARQUEE_SPEED = 100,
    TOVA_STYLE_NAME_WAP_ACCESSKEY = 101,
    TOVA_STYLE_NAME_WAP_INPUT_FORMAT = 102,
    TOVA_STYLE_NAME_WAP_INPUT_REQUIRED = 103,
    TOVA_STYLE_NAME_COUNT = 108,
    TOVA_STYLE_NAME_ANON = 108,
};

enum : uint8_t {
    TOVA_STYLE_ENUM_100 = 0,
    TOVA_STYLE_ENUM_400 = 3,
    TOVA_STYLE_ENUM_900 = 8,
    TOVA_STYLE_ENUM_ABSOLUTE = 9,
    TOVA_STYLE_ENUM_AUTO = 14,
    TOVA_STYLE_ENUM_BASELINE = 15,
    TOVA_STYLE_ENUM_BLOCK = 17,
    TOVA_STYLE_ENUM_BOLD = 18,
    TOVA_STYLE_ENUM_BOLDER = 19,
    TOVA_STYLE_ENUM_BORDER_BOX = 20,
    TOVA_STYLE_ENUM_BOTH = 21,
    TOVA_STYLE_ENUM_BOTTOM = 22,
    TOVA_STYLE_ENUM_CENTER = 25,
    TOVA_STYLE_ENUM_CIRCLE = 26,
    TOVA_STYLE_ENUM_COLLAPSE = 30,
    TOVA_STYLE_ENUM_CONTENT_BOX = 34,
    TOVA_STYLE_ENUM_DASHED = 38,
    TOVA_STYLE_ENUM_DECIMAL = 39,
    TOVA_STYLE_ENUM_DECIMAL_LEADING_ZERO = 40,
    TOVA_STYLE_ENUM_DISC = 42,
    TOVA_STYLE_ENUM_FIXED = 51,
    TOVA_STYLE_ENUM_HIDDEN = 57,
    TOVA_STYLE_ENUM_INHERIT = 61,
    TOVA_STYLE_ENUM_INLINE = 62,
    TOVA_STYLE_ENUM_INLINE_BLOCK = 63,
    TOVA_STYLE_ENUM_INLINE_TABLE = 64,
    TOVA_STYLE_ENUM_INSET = 65,
    TOVA_STYLE_ENUM_INSIDE = 66,
    TOVA_STYLE_ENUM_INVERT = 67,
    TOVA_STYLE_ENUM_ITALIC = 68,
    TOVA_STYLE_ENUM_LARGER = 73,
    TOVA_STYLE_ENUM_LEFT = 74,
    TOVA_STYLE_ENUM_LIGHTER = 75,
    TOVA_STYLE_ENUM_LIST_ITEM = 76,
    TOVA_STYLE_ENUM_LOWER_ALPHA = 77,
    TOVA_STYLE_ENUM_LOWER_LATIN = 79,
    TOVA_STYLE_ENUM_LOWER_ROMAN = 80,
    TOVA_STYLE_ENUM_LTR = 82,
    TOVA_STYLE_ENUM_MEDIUM = 84,
    TOVA_STYLE_ENUM_MIDDLE = 85,
    TOVA_STYLE_ENUM_NONE = 95,
    TOVA_STYLE_ENUM_NORMAL = 96,
    TOVA_STYLE_ENUM_NOWRAP = 98,
    TOVA_STYLE_ENUM_OBLIQUE = 102,
    TOVA_STYLE_ENUM_OUTSIDE = 105,
    TOVA_STYLE_ENUM_PRE = 107,
    TOVA_STYLE_ENUM_RELATIVE = 111,
    TOVA_STYLE_ENUM_REPEAT = 112,
    TOVA_STYLE_ENUM_REPEAT_X = 113,
    TOVA_STYLE_ENUM_REPEAT_Y = 114,
    TOVA_STYLE_ENUM_RIGHT = 116,
    TOVA_STYLE_ENUM_RTL = 119,
    TOVA_STYLE_ENUM_SCROLL = 122,
    TOVA_STYLE_ENUM_SEPARATE = 126,
    TOVA_STYLE_ENUM_SHOW = 127,
    TOVA_STYLE_ENUM_SMALL_CAPS = 129,
    TOVA_STYLE_ENUM_SMALLER = 130,
    TOVA_STYLE_ENUM_SOLID = 131,
    TOVA_STYLE_ENUM_SQUARE = 132,
    TOVA_STYLE_ENUM_STATIC = 133,
    TOVA_STYLE_ENUM_SUB = 134,
    TOVA_STYLE_ENUM_SUPER = 135,
    TOVA_STYLE_ENUM_TABLE = 137,
    TOVA_STYLE_ENUM_TABLE_CAPTION = 138,
    TOVA_STYLE_ENUM_TABLE_CELL = 139,
    TOVA_STYLE_ENUM_TABLE_COLUMN = 140,
    TOVA_STYLE_ENUM_TABLE_COLUMN_GROUP = 141,
    TOVA_STYLE_ENUM_TABLE_FOOTER_GROUP = 142,
    TOVA_STYLE_ENUM_TABLE_HEADER_GROUP = 143,
    TOVA_STYLE_ENUM_TABLE_ROW = 144,
    TOVA_STYLE_ENUM_TABLE_ROW_GROUP = 145,
    TOVA_STYLE_ENUM_TEXT = 146,
    TOVA_STYLE_ENUM_TEXT_BOTTOM = 147,
    TOVA_STYLE_ENUM_TEXT_TOP = 148,
    TOVA_STYLE_ENUM_TOP = 151,
    TOVA_STYLE_ENUM_UPPER_ALPHA = 154,
    TOVA_STYLE_ENUM_UPPER_LATIN = 155,
    TOVA_STYLE_ENUM_UPPER_ROMAN = 156,
    TOVA_STYLE_ENUM_VISIBLE = 159,
    TOVA_STYLE_ENUM_WAP_MARQUEE = 167,
    TOVA_STYLE_ENUM_SLIDE = 168,
    TOVA_STYLE_ENUM_INFINITE = 170,
    TOVA_STYLE_ENUM_TRUE = 171,
    TOVA_STYLE_ENUM_FAST = 175,
    TOVA_STYLE_ENUM_SLOW = 176,
    TOVA_STYLE_ENUM_X_CENTER = 182,
    TOVA_STYLE_ENUM_X_LARGER = 183,
    TOVA_STYLE_ENUM_X_LEFT = 184,
    TOVA_STYLE_ENUM_X_RIGHT = 185,
    TOVA_STYLE_ENUM_X_SMALLER = 186,
    TOVA_STYLE_ENUM_COUNT = 207,  // real keywords are 0 to 206
    TOVA_STYLE_ENUM_ANON = 207,
    TOVA_STYLE_ENUM_UNDEFINED = 208,
};

// ---- Tuples -----------------------------------------------------------------------------------
enum : uint8_t {
    TOVA_STYLE_TUPLE_EOL = 0,
    TOVA_STYLE_TUPLE_ENUM = 1,
    TOVA_STYLE_TUPLE_INTEGER = 2,
    TOVA_STYLE_TUPLE_FLOAT = 3,
    TOVA_STYLE_TUPLE_BITFLAG = 4,
    TOVA_STYLE_TUPLE_PIX = 5,
    TOVA_STYLE_TUPLE_COLOR = 6,
    TOVA_STYLE_TUPLE_STRING = 7,
    TOVA_STYLE_TUPLE_URL = 8,
    TOVA_STYLE_TUPLE_SCALARPAIR = 9,
    TOVA_STYLE_TUPLE_CLIPRECT = 10,
    TOVA_STYLE_TUPLE_TYPES = 11,
};

enum : uint8_t {
    TOVA_STYLE_COLORMASK = 0x07,
    TOVA_STYLE_COLOR_NONE = 0,
    TOVA_STYLE_COLOR_HTML = 1,
    TOVA_STYLE_COLOR_SYSTEM = 2,
    TOVA_STYLE_COLOR_HEX6 = 3,
    TOVA_STYLE_COLOR_HEX3 = 4,
    TOVA_STYLE_COLOR_RGB = 5,

    TOVA_STYLE_UNITMASK = 0x07,
    TOVA_STYLE_UNIT_PX = 0,
    TOVA_STYLE_UNIT_EM = 1,
    TOVA_STYLE_UNIT_EX = 2,
    TOVA_STYLE_UNIT_PT = 3,
    TOVA_STYLE_UNIT_PERCENT = 4,
    TOVA_STYLE_UNIT_NONE = 5,

    TOVA_STYLE_FLAG_FINAL = 0x08,
    TOVA_STYLE_FLAG_INHERITED = 0x10,
    TOVA_STYLE_ORIGINMASK = 0xE0,

    // scalar-pair components and clip edges
    TOVA_STYLE_SCALARPAIR_FLOAT = 0x08,
    TOVA_STYLE_CLIP_AUTO = 0x10,
};

// Origins as the byte stamped in bits 5-7 of a tuple's flag.
enum : uint8_t {
    TOVA_STYLE_ORIGIN_NONE = 0,
    TOVA_STYLE_ORIGIN_DEFAULT = 32,
    TOVA_STYLE_ORIGIN_USER = 64,
    TOVA_STYLE_ORIGIN_PRESENTATION = 96,
    TOVA_STYLE_ORIGIN_AUTHOR = 128,
    TOVA_STYLE_ORIGIN_STYLE_ATTR = 160,
    TOVA_STYLE_ORIGIN_CODE = 192,
    TOVA_STYLE_ORIGIN_WEAK_DEFAULT = 224,
};

enum : uint32_t {
    TOVA_STYLE_TEXTDECOR_UNDERLINE = 1,
    TOVA_STYLE_TEXTDECOR_OVERLINE = 2,
    TOVA_STYLE_TEXTDECOR_LINETHROUGH = 4,
    TOVA_STYLE_TEXTDECOR_BLINK = 8,
    // Bits of an inline's decoration word beyond the style's own four.
    TOVA_STYLE_TEXTDECOR_FOCUSED = 0x10,  // the focused link or control
    TOVA_STYLE_TEXTDECOR_BLINKDONE = 0x20,
    TOVA_STYLE_TEXTDECOR_MARKED = 0x40,
};

inline constexpr uint32_t TOVA_STYLE_COLOR_TRANSPARENT = 0xFF000000u;

// One tuple as it lies in a list: the head, then up to 20 payload bytes of
// which only the size of its type belongs to it. Payload words are reached
// through the helpers below, never by a wider read.
struct TStyleTuple {
    uint8_t fName;
    uint8_t fType;
    uint8_t fFlag;
    uint8_t fEnum;
    uint8_t fPayload[20];
};
static_assert(sizeof(TStyleTuple) == 24, "the largest tuple is the clip rectangle");

extern const uint8_t cTova_Style_TupleSizeTable[TOVA_STYLE_TUPLE_TYPES];
extern const char* const cTova_Style_TupleTypeNames[TOVA_STYLE_TUPLE_TYPES];

inline int32_t TStyleTuple_Size(const TStyleTuple* t)
{
    return t->fType < TOVA_STYLE_TUPLE_TYPES ? cTova_Style_TupleSizeTable[t->fType] : 4;
}
int32_t TStyleTuple_Word(const TStyleTuple* t, int32_t index);  // payload word 0-4
void TStyleTuple_SetWord(TStyleTuple* t, int32_t index, int32_t value);
// Scalar pair: component 0 x, 1 y.
uint16_t TStyleTuple_PairFlag(const TStyleTuple* t, int32_t which);
void TStyleTuple_SetPair(TStyleTuple* t, int32_t x, int32_t y, uint16_t x_flag, uint16_t y_flag);
// Clip rectangle: edges 0 top, 1 right, 2 bottom, 3 left.
inline uint8_t TStyleTuple_EdgeFlag(const TStyleTuple* t, int32_t edge) { return t->fPayload[edge & 3]; }
inline int32_t TStyleTuple_EdgeValue(const TStyleTuple* t, int32_t edge) { return TStyleTuple_Word(t, 1 + (edge & 3)); }

// ---- Per-name information -----------------------------------------------------------------------
enum : uint8_t {
    TOVA_STYLE_INFO_INHERITED = 1,
    TOVA_STYLE_INFO_NO_INITIAL = 2,
    TOVA_STYLE_INFO_REFORMAT = 4,
    TOVA_STYLE_INFO_REBUILD = 8,
    TOVA_STYLE_INFO_BOX_GEOMETRY = 16,
    TOVA_STYLE_INFO_BOX_INFO = 32,
    TOVA_STYLE_INFO_OUTLINE_INFO = 64,
};
struct TStyleNameInfo {
    uint8_t fType;
    uint8_t fFlag;
    uint8_t fEnum;
    uint8_t fFlags;
};
static_assert(sizeof(TStyleNameInfo) == 4);
extern const TStyleNameInfo cTova_Style_NameInfo[TOVA_STYLE_NAME_COUNT];

// Debug texts: names 0-107 and the anonymous name at 108; enums 0-208.
const char* ElementStyle_NameText(int32_t name);
const char* ElementStyle_EnumText(int32_t style_enum);
// The suffix of a name's constant after TOVA_STYLE_NAME_ (names 0-103), "" otherwise.
const char* ElementStyle_NameConstant(int32_t name);
// The CSS keyword of an enum, "" when no CSS keyword maps onto it.
const char* CSSKeyword_OfStyleEnum(int32_t style_enum);

// ---- Defaults record ----------------------------------------------------------------------------
struct TElementStyleDefaults {
    int32_t fDisplay;
    int32_t fFloat;
    int32_t fPosition;
    int16_t fLineHeightNum;
    int16_t fLineHeightDen;
    int32_t fVerticalAlign;
    int32_t fCellVerticalAlign;
    uint32_t fBackgroundColor;
    int32_t fBackgroundRepeat;
    int32_t fBackgroundAttachment;
    uint32_t fColor;
    int32_t fTextAlign;
    int32_t fWhiteSpace;
    uint32_t fBorderColor;
    int32_t fBorderStyle;
    int32_t fBorderCollapse;
    int32_t fVisibility;
    int32_t fCaptionSide;
    int32_t fTableLayout;
    int32_t fListStyleType;
    TFixedString fFontFamily;
    int32_t fFontSize;
    int16_t fLargerNum;
    int16_t fLargerDen;
    int16_t fSmallerNum;
    int16_t fSmallerDen;
    int32_t fDirection;
    int32_t fMarqueeLoop;
};

void ElementStyle_CopyDefaults(TElementStyleDefaults* out_defaults);

// ---- Store ----------------------------------------------------------------------------------------
// The store's owner is the page's CSS parser: it gives the medium border
// width and, through its page, the host's system colours and the browser's
// marquee speeds.
struct TCSSParser;

// The stored style's header; its tuple list follows.
struct TElementStyle {
    uint32_t fHashLink;
    int32_t fRefCount;
    uint32_t fHash;
    uint32_t fFont;
    uint32_t fMask;
    int32_t fTupleLength;
};
static_assert(sizeof(TElementStyle) == 24, "six header words");
inline constexpr int32_t TOVA_STYLE_HEADER_SIZE = 24;
inline constexpr int32_t TOVA_STYLE_BUFFER_SIZE = 4096;
inline constexpr int32_t TOVA_STYLE_HASH_BUCKETS = 23;

using TElementStyleRef = uint32_t;  // pix of a stored style, 0 for none

struct TElementStyleStore;
using TElementStyleInitialValueProc = tova_bool (*)(TElementStyleStore* store, int32_t name, TStyleTuple* out_tuple);

struct TElementStyleStore {
    TVarBag fBag;
    // The sharing hash: entries are stored styles chained through fHashLink.
    // The table finds its buckets at a fixed distance from itself, so a store
    // is used where it was initialised and never copied.
    THashTable fStyleHash;
    THashEntry fStyleBuckets[TOVA_STYLE_HASH_BUCKETS];
    const TCSSParser* fStyleOwner;  // may be nil: the built-in values
    TElementStyleDefaults fDefaults;
    TElementStyleInitialValueProc fInitialValueProc;
    uint32_t fStoreFlags;
};
enum : uint32_t { TOVA_STYLE_STORE_BORDER_COLOR_DEFAULT = 1 };

tova_bool ElementStyle_InitializeStore(TElementStyleStore* store, const TCSSParser* owner,
                                       const TElementStyleDefaults* defaults);
void ElementStyle_FinalizeStore(TElementStyleStore* store);
// Number of stored styles and the count of one (tests and diagnostics).
int32_t ElementStyle_StoredCount(const TElementStyleStore* store);
int32_t TElementStyleRef_Count(TElementStyleRef ref, TElementStyleStore* store);

inline void TElementStyleRef_Clear(TElementStyleRef* ref) { *ref = 0; }
void TElementStyleRef_Release(TElementStyleRef* ref, TElementStyleStore* store);
tova_bool TElementStyleRef_Assign(TElementStyleRef* dest, const TElementStyleRef* src, TElementStyleStore* store);
[[nodiscard]] tova_bool TElementStyle_Intern(TElementStyleStore* store, TElementStyleRef* ref,
                                             TElementStyle* record, uint32_t font);

// ---- Reader and edit ------------------------------------------------------------------------------
struct TStyleReader {
    TElementStyleStore* fStore;
    const TElementStyleRef* fRef;
    TElementStyle* fStyle;  // nil when the reference was 0
    uint32_t fFont;
    uint32_t fMask;
    const uint8_t* fTuples;  // nil when the reference was 0
    tova_pix fPix;           // the item pinned while open, so closing never depends on the reference
    uint8_t fLocked;         // opened by Lock rather than Open
};

void TStyleReader_Open(TStyleReader* reader, const TElementStyleRef* ref, TElementStyleStore* store);
void TStyleReader_Close(TStyleReader* reader);
void TStyleReader_Lock(TStyleReader* reader, const TElementStyleRef* ref, TElementStyleStore* store);
void TStyleReader_Unlock(TStyleReader* reader);
const TStyleTuple* TStyleReader_FindTuple(const TStyleReader* reader, int32_t name);
tova_bool TStyleReader_FindEnum(const TStyleReader* reader, int32_t name, int32_t* out_enum);
tova_bool TStyleReader_GetValue(const TStyleReader* reader, int32_t name, int32_t* out_enum, int32_t* out_value,
                                int32_t* out_unit);
tova_bool TStyleReader_GetWord(const TStyleReader* reader, int32_t name, int32_t* out_value, int32_t* out_unit);
tova_bool TStyleReader_GetBitFlags(const TStyleReader* reader, int32_t name, uint32_t* out_word);
tova_bool TStyleReader_GetEnum(const TStyleReader* reader, int32_t name, int32_t* out_enum, uint32_t* out_color);
void TStyleReader_ResolveColor(const TStyleReader* reader, const TStyleTuple* tuple, uint32_t* out_color);
tova_bool TStyleReader_GetString(const TStyleReader* reader, int32_t name, TFixedString* out_string);
tova_bool TStyleReader_GetURL(const TStyleReader* reader, int32_t name, int32_t* out_enum, tova_handle* out_url);
tova_bool TStyleReader_GetPair(const TStyleReader* reader, int32_t name, int32_t* out_x, int32_t* out_y);
tova_bool TStyleReader_GetPairComponent(const TStyleReader* reader, int32_t name, int32_t which, int32_t* out_enum,
                                        int32_t* out_value, int32_t* out_unit);

// Resolves a colour tuple's word without a reader (kinds 1 and 2 through the tables).
uint32_t ElementStyle_ResolveColor(const TElementStyleStore* store, const TStyleTuple* tuple);

// An edit reads a private fixed copy of a stored style; fRead.fFont may be
// changed before the commit re-interns the copy into the reference.
struct TStyleEdit {
    TStyleReader fRead;
    TElementStyleRef* fEditRef;
    uint8_t fCopyFailed;  // the style could not be copied: the commit must not replace it
};
void TStyleEdit_Open(TStyleEdit* edit, TElementStyleRef* ref, TElementStyleStore* store);
[[nodiscard]] tova_bool TStyleEdit_Commit(TStyleEdit* edit);

tova_bool ElementStyle_CheckStyleEquality(const TElementStyleStore* store, const TStyleTuple* a, const TStyleTuple* b);
tova_bool TElementStyle_HasEqualValue(const TElementStyleRef* ref, TElementStyleStore* store, const TStyleTuple* tuple,
                                      TStyleTuple* scratch);

// ---- Writer ----------------------------------------------------------------------------------------
struct TStyleWriter {
    TElementStyleStore* fStore;
    TElementStyleRef* fOutRef;
    TStyleReader fParent;
    uint32_t fUser;
    uint8_t fOrigin;
    uint8_t* fBuffer;  // a stored style's layout, unterminated while open
};

[[nodiscard]] tova_bool TStyleWriter_Begin(TStyleWriter* writer, TElementStyleStore* store, TElementStyleRef* out_ref,
                                           const TElementStyleRef* parent_ref, uint8_t origin);
TStyleTuple* TStyleWriter_SetTuple(TStyleWriter* writer, int32_t name, int32_t type, int32_t flag, int32_t style_enum);
TStyleTuple* TStyleWriter_SetEnum(TStyleWriter* writer, int32_t name, int32_t flag, int32_t style_enum);
TStyleTuple* TStyleWriter_SetInteger(TStyleWriter* writer, int32_t name, int32_t flag, int32_t style_enum, int32_t value);
TStyleTuple* TStyleWriter_SetFloat(TStyleWriter* writer, int32_t name, int32_t flag, int32_t style_enum, int32_t value);
TStyleTuple* TStyleWriter_SetBitFlagWord(TStyleWriter* writer, int32_t name, int32_t flag, int32_t style_enum,
                                         uint32_t word);
TStyleTuple* TStyleWriter_SetBitFlags(TStyleWriter* writer, int32_t name, int32_t flag, uint32_t bits, tova_bool on);
TStyleTuple* TStyleWriter_SetPix(TStyleWriter* writer, int32_t name, int32_t flag, int32_t style_enum, tova_pix pix);
TStyleTuple* TStyleWriter_SetColor(TStyleWriter* writer, int32_t name, int32_t flag, int32_t style_enum, uint32_t color);
TStyleTuple* TStyleWriter_SetString(TStyleWriter* writer, int32_t name, int32_t flag, int32_t style_enum,
                                    TFixedString string);
TStyleTuple* TStyleWriter_SetURL(TStyleWriter* writer, int32_t name, int32_t flag, int32_t style_enum, tova_handle url);
TStyleTuple* TStyleWriter_SetPair(TStyleWriter* writer, int32_t name, int32_t flag, int32_t style_enum, int32_t x,
                                  int32_t y, int32_t x_flag, int32_t y_flag);
TStyleTuple* TStyleWriter_CopyTuple(TStyleWriter* writer, const TStyleTuple* tuple, uint8_t origin);
void TStyleWriter_InheritAll(TStyleWriter* writer);
void TStyleWriter_InheritOne(TStyleWriter* writer, int32_t name);
// Copies a parent's tuple over the buffer's tuple of its name (a final one stays),
// marked inherited and no longer final; the parent's origin is kept.
void TStyleWriter_CopyInherited(TStyleWriter* writer, const TStyleTuple* parent_tuple);
void TStyleWriter_MergeStyle(TStyleWriter* writer, const TElementStyleRef* specified);
void TStyleWriter_TakeFrom(TStyleWriter* writer, int32_t name, const TStyleReader* reader);
void TStyleWriter_RemoveTuple(TStyleWriter* writer, int32_t name);
TStyleTuple* TStyleWriter_FindTuple(TStyleWriter* writer, int32_t name);
// A reader over the tuples written so far, good until the writer's next
// change; it pins nothing, so it is never closed.
void TStyleWriter_Peek(TStyleWriter* writer, TStyleReader* out_reader);
// The page font record the style will carry (0: none).
void TStyleWriter_SetFont(TStyleWriter* writer, uint32_t font);
// The work buffer's unterminated tuple list and its length in bytes.
const uint8_t* TStyleWriter_List(const TStyleWriter* writer);
int32_t TStyleWriter_ListLength(const TStyleWriter* writer);
// True when a new tuple of the type still fits in the work buffer (with the terminator).
tova_bool TStyleWriter_HasRoomFor(const TStyleWriter* writer, int32_t type);
[[nodiscard]] tova_bool TStyleWriter_End(TStyleWriter* writer);
void TStyleWriter_Abort(TStyleWriter* writer);

// ---- Initial values and typed getters -----------------------------------------------------------
tova_bool TElementStyle_InitialValue(TElementStyleStore* store, int32_t name, TStyleTuple* out_tuple);
tova_bool TElementStyle_DefaultInitialValue(TElementStyleStore* store, int32_t name, TStyleTuple* out_tuple);

struct TStyleFontKey {
    int32_t fSize;
    int32_t fZero;
    uint8_t fFour;
    uint8_t fStyle;
    uint8_t fSmallCaps;
    uint8_t fWeight;
};
static_assert(sizeof(TStyleFontKey) == 12);
void ElementStyle_DefaultFont(const TElementStyleStore* store, TFixedString* out_family, TStyleFontKey* out_key);

tova_bool TStyleReader_IsInherit(const TStyleReader* r, int32_t name);
int32_t TStyleReader_Display(const TStyleReader* r);
int32_t TStyleReader_DisplayWithFlag(const TStyleReader* r, uint8_t* out_flag);
int32_t TStyleReader_Float(const TStyleReader* r);
int32_t TStyleReader_Position(const TStyleReader* r);
int32_t TStyleReader_BackgroundAttachment(const TStyleReader* r);
uint32_t TStyleReader_BackgroundColor(const TStyleReader* r);
tova_handle TStyleReader_BackgroundImage(const TStyleReader* r);
int32_t TStyleReader_BackgroundPosition(const TStyleReader* r, int32_t which, int32_t* out_unit);
int32_t TStyleReader_BackgroundRepeat(const TStyleReader* r);
int32_t TStyleReader_BorderCollapse(const TStyleReader* r);
void TStyleReader_BorderSpacing(const TStyleReader* r, int32_t* out_x, int32_t* out_y);
int32_t TStyleReader_BoxSizing(const TStyleReader* r, int32_t fallback);
int32_t TStyleReader_CaptionSide(const TStyleReader* r);
int32_t TStyleReader_Clear(const TStyleReader* r);
tova_bool TStyleReader_Clip(const TStyleReader* r, int32_t out_values[4], int32_t out_units[4], tova_bool out_auto[4]);
uint32_t TStyleReader_Color(const TStyleReader* r);
TFixedString TStyleReader_Content(const TStyleReader* r);
int32_t TStyleReader_Cursor(const TStyleReader* r);
int32_t TStyleReader_EmptyCells(const TStyleReader* r);
int32_t TStyleReader_HeightValue(const TStyleReader* r, int32_t* out_unit);
void TStyleReader_LineHeight(const TStyleReader* r, int32_t size, int32_t* out_pixels, int32_t* out_num,
                             int32_t* out_den);
tova_handle TStyleReader_ListStyleImage(const TStyleReader* r);
int32_t TStyleReader_ListStylePosition(const TStyleReader* r);
int32_t TStyleReader_ListStyleType(const TStyleReader* r);
int32_t TStyleReader_MaxHeight(const TStyleReader* r, int32_t* out_unit);
int32_t TStyleReader_MaxWidth(const TStyleReader* r, int32_t* out_unit);
int32_t TStyleReader_MinHeight(const TStyleReader* r, int32_t* out_unit);
int32_t TStyleReader_MinWidth(const TStyleReader* r, int32_t* out_unit);
int32_t TStyleReader_OutlineColor(const TStyleReader* r, uint32_t* out_color);
int32_t TStyleReader_Overflow(const TStyleReader* r);
int32_t TStyleReader_TableLayout(const TStyleReader* r);
int32_t TStyleReader_TextAlign(const TStyleReader* r);
int32_t TStyleReader_TextIndent(const TStyleReader* r, int32_t* out_unit);
int32_t TStyleReader_Visibility(const TStyleReader* r);
int32_t TStyleReader_WhiteSpace(const TStyleReader* r);
int32_t TStyleReader_WidthValue(const TStyleReader* r, int32_t* out_unit);
tova_bool TStyleReader_LineColor(const TStyleReader* r, uint32_t* out_color);
int32_t TStyleReader_ZIndex(const TStyleReader* r, int32_t* out_value);
int32_t TStyleReader_MarqueeStyle(const TStyleReader* r);
int32_t TStyleReader_MarqueeLoop(const TStyleReader* r);
int32_t TStyleReader_MarqueeDirection(const TStyleReader* r);
int32_t TStyleReader_MarqueeSpeed(const TStyleReader* r);
tova_bool TStyleReader_AccessKey(const TStyleReader* r, TFixedString* out_string);
TFixedString TStyleReader_InputFormat(const TStyleReader* r);
int32_t TStyleReader_InputRequired(const TStyleReader* r);
int32_t TStyleReader_GetEnumValue(const TStyleReader* r, int32_t name, int32_t* out_value, int32_t* out_unit);
int32_t TStyleReader_VerticalAlign(const TStyleReader* r, int32_t* out_value, int32_t* out_unit);
int32_t TStyleReader_CellVerticalAlign(const TStyleReader* r);
int32_t TStyleReader_HorizontalOffset(const TStyleReader* r, int32_t* out_unit);
int32_t TStyleReader_VerticalOffset(const TStyleReader* r, int32_t* out_unit);
uint32_t TStyleReader_DecorationFlags(const TStyleReader* r);
void TStyleReader_BorderColors(const TStyleReader* r, uint32_t out_colors[4]);
void TStyleReader_BorderStyles(const TStyleReader* r, int32_t out_styles[4]);
void TStyleReader_BorderWidths(const TStyleReader* r, int32_t out_widths[4], int32_t scale);
void TStyleReader_CellBorderWidths(const TStyleReader* r, uint32_t rule_bits, int32_t out_widths[4],
                                   int32_t out_styles[4]);
int32_t TStyleReader_OutlineStyle(const TStyleReader* r);
int32_t TStyleReader_OutlineWidth(const TStyleReader* r);
int32_t TStyleReader_OutlineOffset(const TStyleReader* r);
int32_t TStyleReader_LetterSpacing(const TStyleReader* r);
int32_t TStyleReader_WordSpacing(const TStyleReader* r);
int32_t TStyleReader_Direction(const TStyleReader* r);
int32_t TStyleReader_UnicodeBidi(const TStyleReader* r);
void TStyleReader_Font(const TStyleReader* r, TFixedString* out_family, TStyleFontKey* out_key, int32_t* out_fraction);

// ---- Colour tables (kinds 1 and 2) ----------------------------------------------------------------
inline constexpr int32_t TOVA_STYLE_HTML_COLORS = 142;
inline constexpr int32_t TOVA_STYLE_SYSTEM_COLORS = 28;
const char* ElementStyle_HTMLColorName(int32_t id);
uint32_t ElementStyle_HTMLColorValue(int32_t id);
const char* ElementStyle_SystemColorName(int32_t id);
uint32_t ElementStyle_SystemColorValue(int32_t id);
