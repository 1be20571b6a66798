// Layout items: the 44 item types of the layout tree, their records, readers
// and constructors, the box style records of blocks, inlines and cells, the
// overhang records and the per-type item statistics.
//
// Every item's data begin with its type descriptor and its label. Items are
// made unlinked and zero-filled with their creation values; the insertion
// primitives link them. Records live in the tree's bag, 4-byte aligned.
#pragma once

#include <climits>
#include <cstring>

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/layout/tova_editor.h"

// Records that live in bag items: the bag aligns items to 4 bytes only.
#define TOVA_EDITOR_RECORD __attribute__((packed, aligned(4)))

// ---- Types ----------------------------------------------------------------------------------
enum : int32_t {
    TOVA_EDITOR_TYPEID_ROOT = 0,
    TOVA_EDITOR_TYPEID_ELEMENT = 1,
    TOVA_EDITOR_TYPEID_TEXTNODE = 2,
    TOVA_EDITOR_TYPEID_CONTEXT = 3,
    TOVA_EDITOR_TYPEID_FLOATCONTEXT = 4,
    TOVA_EDITOR_TYPEID_BLOCKCONTEXT = 5,
    TOVA_EDITOR_TYPEID_INLINECONTEXT = 6,
    TOVA_EDITOR_TYPEID_FRAMESET = 7,
    TOVA_EDITOR_TYPEID_FRAME = 8,
    TOVA_EDITOR_TYPEID_IFRAME = 9,
    TOVA_EDITOR_TYPEID_FLOATBASE = 10,
    TOVA_EDITOR_TYPEID_FLOATROOT = 11,
    TOVA_EDITOR_TYPEID_FLOATBAND = 12,
    TOVA_EDITOR_TYPEID_BLOCK = 13,
    TOVA_EDITOR_TYPEID_TABLE = 14,
    TOVA_EDITOR_TYPEID_TCAPTION = 15,
    TOVA_EDITOR_TYPEID_TBODY = 16,
    TOVA_EDITOR_TYPEID_TROW = 17,
    TOVA_EDITOR_TYPEID_TCELL = 18,
    TOVA_EDITOR_TYPEID_TCOL = 19,
    TOVA_EDITOR_TYPEID_TCOLGROUP = 20,
    TOVA_EDITOR_TYPEID_PARAGRAPH = 21,
    TOVA_EDITOR_TYPEID_INLINE = 22,
    TOVA_EDITOR_TYPEID_TEXT = 23,
    TOVA_EDITOR_TYPEID_TEXTFRAGMENT = 24,
    TOVA_EDITOR_TYPEID_IMAGE = 25,
    TOVA_EDITOR_TYPEID_INPUT = 26,
    TOVA_EDITOR_TYPEID_EMBED = 27,
    TOVA_EDITOR_TYPEID_FLOATMARK = 28,
    TOVA_EDITOR_TYPEID_ABSOLUTEMARK = 29,
    TOVA_EDITOR_TYPEID_DELAYEDFORMATMARK = 30,
    TOVA_EDITOR_TYPEID_LINEBREAK = 31,
    TOVA_EDITOR_TYPEID_OPENINLINE = 32,
    TOVA_EDITOR_TYPEID_CLOSEINLINE = 33,
    TOVA_EDITOR_TYPEID_CLOSEINLINEBGMARK = 34,
    TOVA_EDITOR_TYPEID_LINEBGMARK = 35,
    TOVA_EDITOR_TYPEID_INLINEBGGAP = 36,
    TOVA_EDITOR_TYPEID_INLINEBLOCKMARK = 37,
    TOVA_EDITOR_TYPEID_MARKER = 38,
    TOVA_EDITOR_TYPEID_MARKERMARK = 39,
    TOVA_EDITOR_TYPEID_LINEROOT = 40,
    TOVA_EDITOR_TYPEID_LINE = 41,
    TOVA_EDITOR_TYPEID_MARQUEE = 42,
    TOVA_EDITOR_TYPEID_SCROLL = 43,
    TOVA_EDITOR_TYPEID_COUNT = 44,
    TOVA_EDITOR_STATS_BLOCKINFOEX = 44,  // the statistics' index of the overhang records
};

enum : uint32_t {
    TOVA_FLAG_NO_VARIANT = 0,
    TOVA_EDITOR_COMMONVARIANT_ANONYMOUS = 0x40000000,
    TOVA_EDITOR_INLINEVARIANT_RELATIVE = 0x1,
    TOVA_EDITOR_ELEMVARIANT_BEFORE = 0x1,
    TOVA_EDITOR_ELEMVARIANT_AFTER = 0x2,
    TOVA_EDITOR_TEXTFRAGMENTVARIANT_RTL = 0x1,
};

// One per type and variant, shared by all items of it.
struct TEditorItemType {
    int32_t fID;
    uint32_t fVariantFlag;
    const char* fName;
};

// ---- Box types and bind types ---------------------------------------------------------------
enum : int32_t {
    TOVA_EDITOR_BOX_DISPLAYMASK = 0x1F0,
    TOVA_EDITOR_BOX_DISPLAY_INLINE = 0x00,
    TOVA_EDITOR_BOX_DISPLAY_BLOCK = 0x10,
    TOVA_EDITOR_BOX_DISPLAY_INLINEBLOCK = 0x20,
    TOVA_EDITOR_BOX_DISPLAY_LISTITEM = 0x30,
    TOVA_EDITOR_BOX_DISPLAY_NONE = 0x40,
    TOVA_EDITOR_BOX_DISPLAY_ROOT = 0x50,
    TOVA_EDITOR_BOX_DISPLAY_TABLE = 0x60,
    TOVA_EDITOR_BOX_DISPLAY_INLINETABLE = 0x70,
    TOVA_EDITOR_BOX_DISPLAY_TCAPTION = 0x80,
    TOVA_EDITOR_BOX_DISPLAY_THEADERGROUP = 0x90,
    TOVA_EDITOR_BOX_DISPLAY_TFOOTERGROUP = 0xA0,
    TOVA_EDITOR_BOX_DISPLAY_TROWGROUP = 0xB0,
    TOVA_EDITOR_BOX_DISPLAY_TROW = 0xC0,
    TOVA_EDITOR_BOX_DISPLAY_TCOLGROUP = 0xD0,
    TOVA_EDITOR_BOX_DISPLAY_TCOL = 0xE0,
    TOVA_EDITOR_BOX_DISPLAY_TCELL = 0xF0,
    TOVA_EDITOR_BOX_DISPLAY_MARQUEE = 0x100,
    TOVA_EDITOR_BOX_DISPLAY_MARQUEE_INNER = 0x110,
    TOVA_EDITOR_BOX_DISPLAY_SCROLL = 0x120,
    TOVA_EDITOR_BOX_DISPLAY_SCROLL_INNER = 0x130,
    TOVA_EDITOR_BOX_FLOATMASK = 0x3,
    TOVA_EDITOR_BOX_FLOAT_NONE = 0,
    TOVA_EDITOR_BOX_FLOAT_LEFT = 1,
    TOVA_EDITOR_BOX_FLOAT_RIGHT = 2,
    TOVA_EDITOR_BOX_POSITIONMASK = 0xC,
    TOVA_EDITOR_BOX_POSITION_RELATIVE = 0x4,
    TOVA_EDITOR_BOX_POSITION_ABSOLUTE = 0x8,
    TOVA_EDITOR_BOX_POSITION_FIXED = 0xC,
};

enum : uint8_t {
    TOVA_EDITOR_BIND_NONE = 0,
    TOVA_EDITOR_BIND_ROOT = 1,
    TOVA_EDITOR_BIND_BLOCK = 2,
    TOVA_EDITOR_BIND_FLOATBLOCK = 3,
    TOVA_EDITOR_BIND_POSITIONEDBLOCK = 4,
    TOVA_EDITOR_BIND_INLINEBLOCK = 5,
    TOVA_EDITOR_BIND_INLINE = 6,
    TOVA_EDITOR_BIND_IMAGE = 7,
    TOVA_EDITOR_BIND_TABLE = 11,
    TOVA_EDITOR_BIND_INLINETABLE = 12,
    TOVA_EDITOR_BIND_FLOATTABLE = 13,
    TOVA_EDITOR_BIND_POSITIONEDTABLE = 14,
    TOVA_EDITOR_BIND_TCAPTION = 15,
    TOVA_EDITOR_BIND_TROWGROUP = 16,
    TOVA_EDITOR_BIND_TROW = 17,
    TOVA_EDITOR_BIND_TCELL = 18,
    TOVA_EDITOR_BIND_TCOLGROUP = 19,
    TOVA_EDITOR_BIND_TCOL = 20,
    TOVA_EDITOR_BIND_EMBED = 21,
    TOVA_EDITOR_BIND_INPUT = 25,
    TOVA_EDITOR_BIND_IMAGEINPUT = 29,
    TOVA_EDITOR_BIND_IFRAME = 33,
    TOVA_EDITOR_BIND_MARQUEE = 37,
    TOVA_EDITOR_BIND_POSITIONEDMARQUEE = 38,
    TOVA_EDITOR_BIND_SCROLL = 39,
    TOVA_EDITOR_BIND_LINEBREAK = 40,
    TOVA_EDITOR_BIND_INCONTROL = 41,
    TOVA_EDITOR_BIND_INCONTROL2 = 42,
    TOVA_EDITOR_BIND_FRAMESET = 43,
    TOVA_EDITOR_BIND_FRAME = 44,
};

// ---- Flags of the records -------------------------------------------------------------------
enum : uint16_t {
    TOVA_EDITOR_ELEM_FLAG_FOCUS = 0x1,
    TOVA_EDITOR_ELEM_FLAG_HOVER = 0x2,
    TOVA_EDITOR_ELEM_FLAG_PRESSED = 0x4,
    TOVA_EDITOR_ELEM_FLAG_ACTIVE = 0x8,
    // A link's element, marked by whether its URL was visited.
    TOVA_EDITOR_ELEM_FLAG_UNVISITED = 0x10,
    TOVA_EDITOR_ELEM_FLAG_VISITED = 0x20,
    TOVA_EDITOR_ELEM_FLAG_HAS_BEFORE = 0x40,
    TOVA_EDITOR_ELEM_FLAG_HAS_AFTER = 0x80,
    TOVA_EDITOR_ELEM_FLAG_HAS_GENCHILD = 0xC0,
};

enum : uint32_t {
    TOVA_EDITOR_FLOATBASE_KINDMASK = 0xF,
    TOVA_EDITOR_FLOATBASE_ISROOTDOC = 0,
    TOVA_EDITOR_FLOATBASE_ISFLOAT = 1,
    TOVA_EDITOR_FLOATBASE_ISABSOLUTE = 2,
    TOVA_EDITOR_FLOATBASE_HASFIXEDPOS = 3,
    TOVA_EDITOR_FLOATBASE_ISINLINEBLOCK = 4,
    TOVA_EDITOR_FLOATBASE_ISMARQUEE = 5,
    TOVA_EDITOR_FLOATBASE_ISTABLECELL = 6,
    TOVA_EDITOR_FLOATBASE_ISTABLECAPTION = 7,
    TOVA_EDITOR_FLOATBASE_ISSCROLL = 8,
    TOVA_EDITOR_FLOATBASE_ISNORMALFLOW = 0x20,
    TOVA_EDITOR_FLOATBASE_CACHED_LAYOUT = 0x380,  // width pass done, layout begun, reusable
};

enum : uint32_t {
    TOVA_EDITOR_BLOCK_AUTOWIDTH = 0x1,
    TOVA_EDITOR_BLOCK_REPEATBOX = 0x2,       // its box computation runs on entry and exit
    TOVA_EDITOR_BLOCK_SCROLLING = 0x4,       // marquee or scroll box content
    TOVA_EDITOR_BLOCK_FORM = 0x8,            // a form element's box
    TOVA_EDITOR_BLOCK_CLEARED = 0x20,        // moved down past floats
    TOVA_EDITOR_BLOCK_FORMATTED = 0x40,
    TOVA_EDITOR_BLOCK_RELATIVE = 0x200,
    TOVA_EDITOR_BLOCK_CONTAIN_ABSOLUTE = 0x400,
    TOVA_EDITOR_BLOCK_CANVAS_BACKGROUND = 0x1800,
    TOVA_EDITOR_BLOCK_BACKGROUND_ON_CANVAS = 0x800,  // the canvas paints the box's background
    TOVA_EDITOR_BLOCK_OVERFLOW_CLIPPED = 0x2000,
    TOVA_EDITOR_BLOCK_OVERFLOWMASK = 0x3000,
    TOVA_EDITOR_BLOCK_TEXTBLOCK = 0x4000,  // a paragraph or preformatted block of the page maker
    TOVA_EDITOR_BLOCK_SOFTMARGINTOP = 0x8000,
    TOVA_EDITOR_BLOCK_SOFTMARGINBOTTOM = 0x10000,
    TOVA_EDITOR_BLOCK_HEIGHTPENDING = 0x20000,  // became shorter during a top table's width pass
    TOVA_EDITOR_BLOCK_BFCROOT = 0x100000,
    TOVA_EDITOR_BLOCK_HAS_CLIP = 0x200000,
    TOVA_EDITOR_BLOCK_LISTITEM = 0x400000,
    TOVA_EDITOR_BLOCK_HAS_MARKER = 0x800000,
    TOVA_EDITOR_BLOCK_HASCONTEXT = 0x1000000,
    TOVA_EDITOR_BLOCK_BORDERBOX = 0x2000000,
    TOVA_EDITOR_BLOCK_ROOTORBODY = 0x4000000,
    TOVA_EDITOR_BLOCK_SCROLLBOX = 0x8000000,
    TOVA_EDITOR_BLOCK_HAS_BGIMAGE = 0x10000000,
};

enum : uint32_t {
    TOVA_EDITOR_PARA_WRAPPED = 0x1,
    TOVA_EDITOR_PARA_CLOSED = 0x2,
    TOVA_EDITOR_PARA_HOLDS_FLOATS = 0x8,
    TOVA_EDITOR_PARA_BLANK_TAIL = 0x10,  // the flow ended in a line with no content, which got no LINE
};

enum : uint32_t { TOVA_EDITOR_TEXTDECOR_BLINK = 0x8, TOVA_EDITOR_TEXTDECOR_BLINKPHASE = 0x20 };

// ---- Records --------------------------------------------------------------------------------
// Two 32-bit words whatever the width of an address, as on the handset: every
// item of a page pays for them, so the descriptor and the label are named by
// their numbers rather than by pointers.
struct TOVA_EDITOR_RECORD TEditorItemHeader {
    uint32_t fType;   // the descriptor's number (TEditorItem_TypeNumber), 0 none
    uint32_t fLabel;  // the label's number (TEditorItem_LabelNumber), 0 the empty label
};
static_assert(sizeof(TEditorItemHeader) == 8);

// ROOT, FLOATROOT, TROW, LINEROOT and SCROLL hold the header alone.
using TEditorPlainItem = TEditorItemHeader;

struct TOVA_EDITOR_RECORD TEditorElement {
    TEditorItemHeader fHead;
    tova_pix fBox;
    uint8_t fBindType;
    uint8_t fCursor;  // style enum of the computed cursor
    uint16_t fElementFlag;
    tova_pix fEventTarget;
    TElementStyleRef fDeclaredStyle;
    TElementStyleRef fComputedStyle;
    tova_pix fDocNode;
};

struct TOVA_EDITOR_RECORD TEditorTextNode {
    TEditorItemHeader fHead;
    tova_pix fBox;
};

// The four context types share their first words.
struct TOVA_EDITOR_RECORD TEditorContextHead {
    TEditorItemHeader fHead;
    int32_t fZKind;  // 0 integer z-index, 1 auto, 2 unpositioned float or inline block
    int32_t fZIndex;
    tova_pix fElement;
};
enum : int32_t { TOVA_EDITOR_ZKIND_INDEX = 0, TOVA_EDITOR_ZKIND_AUTO = 1, TOVA_EDITOR_ZKIND_FLOAT = 2 };

struct TOVA_EDITOR_RECORD TEditorContext {
    TEditorContextHead fCtx;
    tova_pix fFloatBase;
    TPageEditorFormatCtx fFormatCtx;
};
struct TOVA_EDITOR_RECORD TEditorFloatContext {
    TEditorContextHead fCtx;
    tova_pix fFloatBase;
};
struct TOVA_EDITOR_RECORD TEditorBlockContext {
    TEditorContextHead fCtx;
    tova_pix fBlock;
};
struct TOVA_EDITOR_RECORD TEditorInlineContext {
    TEditorContextHead fCtx;
    tova_pix fBlock;
    tova_pix fInline;
    TRect fArea;
    // The first and last of its paragraph's lines (counted from 0) that hold
    // what it paints, as the wrap left them: TOVA_EDITOR_LINES_UNKNOWN before
    // the wrap counted them, TOVA_EDITOR_LINES_NONE when no line holds any.
    int32_t fFirstLine, fLastLine;
    // Set once lines of another paragraph than the one it starts in hold
    // some of it (an inline around a block): its area then stands for one
    // paragraph's part only.
    int32_t fSpansParagraphs;
};
enum : int32_t { TOVA_EDITOR_LINES_UNKNOWN = -1, TOVA_EDITOR_LINES_NONE = -2 };

// FRAMESET, FRAME, CLOSEINLINEBGMARK and MARKERMARK: one reference.
struct TOVA_EDITOR_RECORD TEditorRefItem {
    TEditorItemHeader fHead;
    uint32_t fRef;
};

// The replaced items: IFRAME, IMAGE, INPUT and EMBED.
struct TOVA_EDITOR_RECORD TEditorReplaced {
    TEditorItemHeader fHead;
    tova_pix fInline;
    TRect fRect;
    int32_t fFormat[4];  // kept by formatting or the frame layout
};
struct TOVA_EDITOR_RECORD TEditorIFrame {
    TEditorReplaced fItem;
    tova_pix fPageFrame;
};
struct TOVA_EDITOR_RECORD TEditorImage {
    TEditorReplaced fItem;
    int32_t fWord;
    tova_pix fPageImage;
};
struct TOVA_EDITOR_RECORD TEditorObject {  // INPUT, EMBED
    TEditorReplaced fItem;
    tova_pix fDepotObject;
};

struct TOVA_EDITOR_RECORD TEditorFloatBase {
    TEditorItemHeader fHead;
    uint32_t fFlag;
    tova_pix fContext;
    tova_pix fFloatRoot;
    int32_t fX;
    int32_t fY;
    tova_pix fCoordRelativeTo;
    tova_pix fCoordRelativeToX;
    tova_pix fCoordRelativeToY;
    tova_pix fMark;
    uint32_t fMeasuredPass;  // the editor's measure pass its content widths were taken in; 0 none
};

struct TOVA_EDITOR_RECORD TEditorFloatBand {
    TEditorItemHeader fHead;
    uint32_t fBandFlag;
    int32_t fLeft;
    int32_t fRight;
    int32_t fTop;
    int32_t fHeight;  // -1: without end
};

struct TOVA_EDITOR_RECORD TEditorBlock {
    TEditorItemHeader fHead;
    int32_t fBlockType;
    uint32_t fBlockFlag;
    tova_pix fElement;
    int32_t fX;
    int32_t fY;
    int32_t fWidth;
    int32_t fHeight;
    tova_pix fInline;
    int32_t fSpecifiedWidth;  // negative: auto
    int32_t fMargin[4];
    tova_pix fBoxStyle;
    tova_pix fExStyle;
    tova_pix fOverhang;
};

// The table layout state: word n of the state is fWords[n - 1].
inline constexpr int32_t TOVA_EDITOR_TABLE_WORDS = 50;
struct TOVA_EDITOR_RECORD TEditorTable {
    TEditorItemHeader fHead;
    int32_t fWords[TOVA_EDITOR_TABLE_WORDS];
};
enum : int32_t {
    TOVA_EDITOR_TABLE_FLAGWORD = 1,
    TOVA_EDITOR_TABLE_INFO = 2,  // the table record of the running layout, nil when none
    TOVA_EDITOR_TABLE_X = 3,
    TOVA_EDITOR_TABLE_Y = 4,
    TOVA_EDITOR_TABLE_DRAWNWIDTH = 5,  // the box with the outer insets
    TOVA_EDITOR_TABLE_DRAWNHEIGHT = 6,
    TOVA_EDITOR_TABLE_WIDTH = 7,  // the box with the inner insets
    TOVA_EDITOR_TABLE_HEIGHT = 8,
    TOVA_EDITOR_TABLE_GRIDX = 9,
    TOVA_EDITOR_TABLE_GRIDY = 10,
    TOVA_EDITOR_TABLE_STYLE = 11,       // the style words start here
    TOVA_EDITOR_TABLE_AVAILWIDTH = 11,  // the width bound, -1 none
    TOVA_EDITOR_TABLE_SHRINK = 12,      // the width is automatic: at most the table's maximum
    TOVA_EDITOR_TABLE_SPECHEIGHT = 13,  // -1 none
    TOVA_EDITOR_TABLE_BORDER = 14,      // four sides from here
    TOVA_EDITOR_TABLE_PADDING = 18,
    TOVA_EDITOR_TABLE_HSPACING = 22,
    TOVA_EDITOR_TABLE_VSPACING = 23,
    TOVA_EDITOR_TABLE_PARAM1 = 24,  // the frame sides of the markup
    TOVA_EDITOR_TABLE_PARAM2 = 25,  // the rules of the markup
    TOVA_EDITOR_TABLE_ALIGN = 26,   // the alignment keyword that the table styles write
    TOVA_EDITOR_TABLE_COLLAPSE = 27,
    TOVA_EDITOR_TABLE_LAYOUT = 28,
    TOVA_EDITOR_TABLE_BORDERSTYLE = 29,  // four sides
    TOVA_EDITOR_TABLE_BORDERCOLOR = 33,  // four sides
    TOVA_EDITOR_TABLE_OUTLINEWIDTH = 37,
    TOVA_EDITOR_TABLE_OUTLINEOFFSET = 38,
    TOVA_EDITOR_TABLE_OUTLINECOLOR = 39,
    TOVA_EDITOR_TABLE_OUTLINESTYLE = 40,
    TOVA_EDITOR_TABLE_VISIBILITY = 41,
    TOVA_EDITOR_TABLE_BGCOLOR = 42,
    TOVA_EDITOR_TABLE_BGATTACHMENT = 43,
    TOVA_EDITOR_TABLE_BGIMAGE = 44,
    TOVA_EDITOR_TABLE_BGREPEAT = 45,
    TOVA_EDITOR_TABLE_BGPOSITION = 46,  // x and y
    TOVA_EDITOR_TABLE_BGUNIT = 48,      // x and y
    TOVA_EDITOR_TABLE_OVERHANG = 50,
};
inline int32_t TEditorTable_Word(const TEditorTable* t, int32_t n) { return t->fWords[n - 1]; }
inline void TEditorTable_SetWord(TEditorTable* t, int32_t n, int32_t value) { t->fWords[n - 1] = value; }

struct TOVA_EDITOR_RECORD TEditorTCaption {
    TEditorItemHeader fHead;
    int32_t fX;
    int32_t fY;
    int32_t fWidth;
    int32_t fHeight;
    int32_t fSpecifiedWidth;  // -1 none
    int32_t fCaptionSide;
    int32_t fBorderWidth[4];
    int32_t fPadding[4];
    int32_t fMargin[4];
    int32_t fOutlineWidth;
    int32_t fOutlineOffset;
    int32_t fContentMin;
    int32_t fContentMax;
    int32_t fContentFit;
    TEditorBackgroundStyle fBack;  // background, border colours and styles
    int32_t fVisibility;
    uint32_t fOutlineColor;
    int32_t fOutlineStyle;
};

struct TOVA_EDITOR_RECORD TEditorTBody {
    TEditorItemHeader fHead;
    int32_t fGroupKind;  // 0 header, 1 body, 2 footer
};

// Cell words as the table layout counts them: word n is fWords[n - 1].
inline constexpr int32_t TOVA_EDITOR_TCELL_WORDS = 22;
struct TOVA_EDITOR_RECORD TEditorTCell {
    TEditorItemHeader fHead;
    int32_t fWords[TOVA_EDITOR_TCELL_WORDS];
};
enum : int32_t {
    TOVA_EDITOR_TCELL_ROWSPAN = 1,
    TOVA_EDITOR_TCELL_COLSPAN = 2,
    TOVA_EDITOR_TCELL_COLUMN = 3,
    TOVA_EDITOR_TCELL_ROW = 4,
    TOVA_EDITOR_TCELL_EDGES = 5,  // one byte a side: top in the lowest byte, then right, bottom, left
    TOVA_EDITOR_TCELL_FLAGWORD = 6,
    TOVA_EDITOR_TCELL_COLELEMENT = 7,  // the TCOL (or TCOLGROUP) of its first column
    TOVA_EDITOR_TCELL_X = 8,
    TOVA_EDITOR_TCELL_Y = 9,
    TOVA_EDITOR_TCELL_WIDTH = 10,  // the width the table layout gives it
    TOVA_EDITOR_TCELL_HEIGHT = 11,
    TOVA_EDITOR_TCELL_SPECWIDTH = 12,  // px or percent by the flags, -1 none
    TOVA_EDITOR_TCELL_SPECHEIGHT = 13,
    TOVA_EDITOR_TCELL_BOXSTYLE = 14,
    TOVA_EDITOR_TCELL_EXSTYLE = 15,
    TOVA_EDITOR_TCELL_MINBP = 16,
    TOVA_EDITOR_TCELL_MAXBP = 17,
    TOVA_EDITOR_TCELL_CONTENTMIN = 18,
    TOVA_EDITOR_TCELL_CONTENTMAX = 19,
    TOVA_EDITOR_TCELL_CONTENTSUM = 20,
    TOVA_EDITOR_TCELL_CONTENTFIT = 21,
    TOVA_EDITOR_TCELL_LAIDOUTWIDTH = 22,  // the width its content was last laid out at
};
enum : uint32_t {
    TOVA_EDITOR_TCELL_FLAG_NOWRAP = 0x1,          // nowrap together with a fixed width
    TOVA_EDITOR_TCELL_FLAG_WIDTHPX = 0x2,
    TOVA_EDITOR_TCELL_FLAG_WIDTHPERCENT = 0x4,
    TOVA_EDITOR_TCELL_FLAG_HEIGHTPX = 0x8,
    TOVA_EDITOR_TCELL_FLAG_HEIGHTPERCENT = 0x10,
    TOVA_EDITOR_TCELL_FLAG_HIDEEMPTY = 0x20,
    TOVA_EDITOR_TCELL_FLAG_HEIGHTPENDING = 0x40,  // its content block's height waits for the row
    TOVA_EDITOR_TCELL_FLAG_PLACED = 0x40,         // placed vertically once
    TOVA_EDITOR_TCELL_FLAG_EMPTY = 0x80,
    TOVA_EDITOR_TCELL_FLAG_TEXT = 0x100,
    TOVA_EDITOR_TCELL_FLAG_IMAGE = 0x200,
    TOVA_EDITOR_TCELL_FLAG_LARGEIMAGE = 0x400,
    TOVA_EDITOR_TCELL_FLAG_FRAME = 0x800,
    TOVA_EDITOR_TCELL_FLAG_NOSLOT = 0x1000,  // its row had more cells than the grid has columns
};
inline int32_t TEditorTCell_Word(const TEditorTCell* c, int32_t n) { return c->fWords[n - 1]; }
inline void TEditorTCell_SetWord(TEditorTCell* c, int32_t n, int32_t value) { c->fWords[n - 1] = value; }

// The column record of TCOL and TCOLGROUP.
struct TOVA_EDITOR_RECORD TEditorColumnRecord {
    tova_pix fElement;
    int32_t fSpan;
    int32_t fWidth;      // -1 unset
    int32_t fWidthUnit;  // style unit: px or percent
    int32_t fRelative;   // the n of an "n*" width, -1 none
};
struct TOVA_EDITOR_RECORD TEditorColumn {
    TEditorItemHeader fHead;
    TEditorColumnRecord fColumn;
};

struct TOVA_EDITOR_RECORD TEditorParagraph {
    TEditorItemHeader fHead;
    uint32_t fParaFlag;
    int32_t fX;
    int32_t fY;
    int32_t fWidth;
    int32_t fHeight;
    tova_pix fLineRoot;
    tova_pix fOverhang;
};

struct TOVA_EDITOR_RECORD TEditorInline {
    TEditorItemHeader fHead;
    tova_pix fElement;
    tova_pix fInlineStyle;
    uint32_t fTextColor;
    uint32_t fUnderlineColor;  // 0xFF000000 none
    uint32_t fTextDecor;
    tova_pix fInlineBoxStyle;
    tova_pix fContent;        // OPENINLINE, IMAGE, MARKER or the replaced item
    tova_pix fInlineContext;  // its own when relative, else that of the inline it was made under
};

struct TOVA_EDITOR_RECORD TEditorText {
    TEditorItemHeader fHead;
    tova_pix fInline;
    int32_t fStart;
    int32_t fLength;
};

struct TOVA_EDITOR_RECORD TEditorTextFragment {
    TEditorItemHeader fHead;
    int32_t fStart;
    int32_t fLength;
    int32_t fWord;
    int32_t fLineY;  // INT_MIN until placed in a line
    int32_t fWidth;
    int32_t fWord2;
};

// TEditorFloatMark::fWord: the float has its place in the bands, so it has a place to be painted at.
enum : int32_t { TOVA_EDITOR_FLOATMARK_ADDED = 0x1 };

struct TOVA_EDITOR_RECORD TEditorFloatMark {
    TEditorItemHeader fHead;
    int32_t fWord;
    tova_pix fFloatBase;
    int32_t fSide;  // 2 left, 3 right
    int32_t fWidths[4];
};

struct TOVA_EDITOR_RECORD TEditorAbsoluteMark {
    TEditorItemHeader fHead;
    tova_pix fFloatBase;
    tova_pix fDelayedFormatMark;
    int32_t fFormat[4];
};

struct TOVA_EDITOR_RECORD TEditorDelayedFormatMark {
    TEditorItemHeader fHead;
    tova_pix fContext;
};

struct TOVA_EDITOR_RECORD TEditorLineBreak {
    TEditorItemHeader fHead;
    tova_pix fInline;
    uint16_t fClear;  // style enum
    uint16_t fWord;
};

// Where an inline's own content starts inside its edges, its size (an
// atomic inline's, else 0) and its size with the edges.
struct TEditorInlineExtents {
    int32_t fLeft;  // margin, border and padding
    int32_t fTop;
    int32_t fWidth;
    int32_t fHeight;
    int32_t fOuterWidth;
    int32_t fOuterHeight;
};

struct TOVA_EDITOR_RECORD TEditorOpenInline {
    TEditorItemHeader fHead;
    tova_pix fInline;
    TRect fRect;
    tova_pix fCloseInline;
    int32_t fBackgroundEnd;  // INT_MIN unset
    TEditorInlineExtents fExtents;  // TPageEditor_InitInlineExtents
};

struct TOVA_EDITOR_RECORD TEditorCloseInline {
    TEditorItemHeader fHead;
    tova_pix fInline;
    TRect fRect;
    int32_t fBackgroundStart;  // INT_MAX unset
};

struct TOVA_EDITOR_RECORD TEditorLineBGMark {
    TEditorItemHeader fHead;
    uint32_t fRef;
    int32_t fWords[3];
};

struct TOVA_EDITOR_RECORD TEditorInlineBGGap {
    TEditorItemHeader fHead;
    int32_t fWords[2];
};

struct TOVA_EDITOR_RECORD TEditorInlineBlockMark {
    TEditorItemHeader fHead;
    tova_pix fInline;
    int32_t fWidths[8];
    tova_pix fFloatBase;
    int32_t fWords[2];
};

// The marker's flag word: 0x1 to 0x4 come from its style; the line wrap
// sets 0x8 when it placed the marker as its picture (standing on the
// baseline), not as the glyph or number that stands in for it meanwhile.
enum : int32_t { TOVA_EDITOR_MARKER_PICTURED = 0x8 };
struct TOVA_EDITOR_RECORD TEditorMarker {
    TEditorItemHeader fHead;
    tova_pix fInline;
    TRect fRect;
    uint16_t fListStyleType;  // style enum
    uint16_t fWord;
    int32_t fOrdinal;
    tova_pix fPageImage;
    int32_t fWord2;
    // While the marker stands first in another paragraph, the MARKERMARK
    // left at its home (whose reference names the marker); nil at home.
    tova_pix fMark;
};

// The line wrapper's line record, copied whole into a LINE.
// A line's flag: it ended at a line break or a newline, not by wrapping.
inline constexpr uint32_t TOVA_EDITOR_LINE_FORCED = 0x1;
struct TOVA_EDITOR_RECORD TEditorLineRecord {
    int32_t fX;
    int32_t fY;
    int32_t fWidth;
    int32_t fHeight;
    int32_t fBaseline;
    tova_pix fFirst;
    tova_pix fLast;
    uint32_t fFlags;
};
struct TOVA_EDITOR_RECORD TEditorLine {
    TEditorItemHeader fHead;
    TEditorLineRecord fLine;
};

// The marquee record, copied from a template into a MARQUEE.
inline constexpr int32_t TOVA_EDITOR_MARQUEE_WORDS = 12;
struct TOVA_EDITOR_RECORD TEditorMarqueeRecord {
    int32_t fWords[TOVA_EDITOR_MARQUEE_WORDS];
};
// A scrolling box's item: how far its content is scrolled, kept across layouts.
struct TOVA_EDITOR_RECORD TEditorScroll {
    TEditorItemHeader fHead;
    int32_t fScrollX;
    int32_t fScrollY;
};
struct TOVA_EDITOR_RECORD TEditorMarquee {
    TEditorItemHeader fHead;
    TEditorMarqueeRecord fMarquee;
};

// Overhang records, items without a header: right, left, bottom, top.
struct TPageEditorBlockInfoEx {
    int32_t fOverhangWidth;    // right
    int32_t fUnderhangWidth;   // left
    int32_t fOverhangHeight;   // bottom
    int32_t fUnderhangHeight;  // top
};
struct TPageEditorParaInfoEx {
    TPageEditorBlockInfoEx fHangs;
    int32_t fMaxLineOverhangHeight;
    int32_t fMaxLineUnderhangHeight;
};

enum : int32_t { TOVA_EDITOR_HANG_RIGHT = 0, TOVA_EDITOR_HANG_LEFT = 1, TOVA_EDITOR_HANG_BOTTOM = 2, TOVA_EDITOR_HANG_TOP = 3 };

// What a setter changed, per overhang: the old value (-1 unchanged) and
// whether the new one is smaller.
struct TPageEditorHangChange {
    int32_t fOld[4];
    int32_t fShrunk[4];
};

// ---- Item access ----------------------------------------------------------------------------
// Pins an item's record for one access; every lock is paired with an unlock
// before the next call that may allocate.
template <typename Record>
Record* TPageEditor_LockAs(TPageEditor* editor, tova_pix pix)
{
    return static_cast<Record*>(TTree_LockItem(&editor->fTree, pix));
}
inline void TPageEditor_Unlock(TPageEditor* editor, tova_pix pix) { TTree_UnlockItem(&editor->fTree, pix); }

// Reads one field of an item's record under a short pin; `fallback` for nil.
template <typename Record, typename Field>
Field TPageEditor_Read(TPageEditor* editor, tova_pix pix, Field Record::*field, Field fallback = Field())
{
    if (!pix) return fallback;
    Record* r = TPageEditor_LockAs<Record>(editor, pix);
    Field value = fallback;
    // Records are packed: copy the field out rather than load it through a typed pointer.
    if (r) memcpy(&value, &(r->*field), sizeof(value));
    TPageEditor_Unlock(editor, pix);
    return value;
}

// Takes a pix field out of an item's record, nil left in its place: what it
// held, nil for nil.
template <typename Record>
tova_pix TPageEditor_TakePix(TPageEditor* editor, tova_pix pix, tova_pix Record::*field)
{
    tova_pix taken = tova_pix_nil;
    if (!pix) return taken;
    Record* r = TPageEditor_LockAs<Record>(editor, pix);
    if (r) {
        const tova_pix nil = tova_pix_nil;
        memcpy(&taken, &(r->*field), sizeof(taken));
        memcpy(&(r->*field), &nil, sizeof(nil));
    }
    TPageEditor_Unlock(editor, pix);
    return taken;
}

// A copy of an item's whole record (zeros for nil), and an edit of it under one pin.
template <typename Record>
Record TPageEditor_CopyOf(TPageEditor* editor, tova_pix pix)
{
    Record copy{};
    if (!pix) return copy;
    auto* r = TPageEditor_LockAs<Record>(editor, pix);
    if (r) memcpy(&copy, r, sizeof(copy));
    TPageEditor_Unlock(editor, pix);
    return copy;
}
template <typename Record, typename Change>
void TPageEditor_EditAs(TPageEditor* editor, tova_pix pix, Change change)
{
    if (!pix) return;
    auto* r = TPageEditor_LockAs<Record>(editor, pix);
    if (r) change(r);
    TPageEditor_Unlock(editor, pix);
}

// Visits the items of a subtree in document order as they are entered; the
// visit answers 0 to go on, 1 to stop there (that item is returned), 2 to
// skip the item's children. Nothing is pinned while the visit runs.
template <typename Visit>
tova_pix TPageEditor_WalkDown(TPageEditor* editor, tova_pix root, Visit visit)
{
    tova_pix found = tova_pix_nil;
    if (!root) return found;
    auto step = [](TTree*, tova_pix item, int32_t direction, void*, void* user) -> int32_t {
        return direction == TOVA_DOWN ? (*static_cast<Visit*>(user))(item) : 0;
    };
    (void)TTree_Walk(&editor->fTree, TOVA_TREE_WALK_NODATA, root, step, &visit, &found);
    return found;
}

// ---- Readers --------------------------------------------------------------------------------
int32_t TPageEditor_ItemTypeID(TPageEditor* editor, tova_pix pix);
uint32_t TPageEditor_ItemVariantFlag(TPageEditor* editor, tova_pix pix);
const TEditorItemType* TPageEditor_ItemType(TPageEditor* editor, tova_pix pix);
tova_pix TPageEditor_ElementBoxPix(TPageEditor* editor, tova_pix pix);
int32_t TPageEditor_ElementBoxTypeID(TPageEditor* editor, tova_pix pix);
int32_t TPageEditor_ElementBindType(TPageEditor* editor, tova_pix pix);
// The layout element made for a document element (searched from the element
// root in document order), nil while the document element has none.
tova_pix TPageEditor_ElementOfDocNode(TPageEditor* editor, tova_pix node);
const TEditorItemType* TPageEditor_TextItemType(int32_t type_id, uint32_t variant_flag);
const char* TPageEditor_ItemLabel(TPageEditor* editor, tova_pix pix);

void TPageEditor_SetItemLabel(TPageEditor* editor, tova_pix pix, const char* text);
void TPageEditor_SetElementLabel(TPageEditor* editor, tova_pix element, const char* text);

tova_bool TPageEditor_IsReplacedBindType(int32_t bind_type);

// Visits the context items of a context tree (all four types, the root
// first) in document order while the visit (pix, type id) answers true;
// float bases and what they hold are not entered. Without recursion, so a
// page's nest of positioned boxes cannot run the stack out.
template <typename Visit>
void TPageEditor_ForEachContextItem(TPageEditor* editor, tova_pix root, Visit visit)
{
    (void)TPageEditor_WalkDown(editor, root, [&](tova_pix pix) -> int32_t {
        const int32_t id = TPageEditor_ItemTypeID(editor, pix);
        if (id < TOVA_EDITOR_TYPEID_CONTEXT || id > TOVA_EDITOR_TYPEID_INLINECONTEXT) return pix == root ? 0 : 2;
        return visit(pix, id) ? 0 : 1;
    });
}

// The descriptor of a type and variant; nil when there is none.
const TEditorItemType* TEditorItem_Type(int32_t type_id, uint32_t variant_flag);
// A descriptor's number in an item header and back (0 and nil: none).
uint32_t TEditorItem_TypeNumber(const TEditorItemType* type);
const TEditorItemType* TEditorItem_TypeOfNumber(uint32_t number);
// A label's number in an item header and back: the labels are texts that
// live as long as the program (element names); 0 is the empty label, which a
// label also gets when the program has given more labels than it keeps.
uint32_t TEditorItem_LabelNumber(const char* text);
const char* TEditorItem_LabelOfNumber(uint32_t number);

// ---- Constructors (unlinked items; nil when the tank has no room) ----------------------------
tova_pix TEditorItem_NewRoot(TPageEditor* editor);
tova_pix TEditorItem_NewElement(TPageEditor* editor, const TElementStyleRef* declared, const TElementStyleRef* computed);
tova_pix TEditorItem_NewGeneratedElement(TPageEditor* editor, const TElementStyleRef* declared,
                                         const TElementStyleRef* computed, int32_t pseudo_id);
tova_pix TEditorItem_NewTextNode(TPageEditor* editor);
tova_pix TEditorItem_NewContext(TPageEditor* editor, int32_t z_kind, int32_t z_index, tova_pix element);
tova_pix TEditorItem_NewFloatContext(TPageEditor* editor, int32_t z_kind, int32_t z_index, tova_pix element);
tova_pix TEditorItem_NewBlockContext(TPageEditor* editor, int32_t z_kind, int32_t z_index, tova_pix element,
                                     tova_pix block);
tova_pix TEditorItem_NewInlineContext(TPageEditor* editor, int32_t z_kind, int32_t z_index, tova_pix element,
                                      tova_pix block, tova_pix inline_item);
tova_pix TEditorItem_NewFrameset(TPageEditor* editor, uint32_t ref);
tova_pix TEditorItem_NewFrame(TPageEditor* editor, uint32_t ref);
tova_pix TEditorItem_NewIFrame(TPageEditor* editor, tova_pix inline_item, tova_pix page_frame);
tova_pix TEditorItem_NewImage(TPageEditor* editor, tova_pix inline_item, tova_pix page_image);
tova_pix TEditorItem_NewInput(TPageEditor* editor, tova_pix inline_item, tova_pix page_input);
tova_pix TEditorItem_NewEmbed(TPageEditor* editor, tova_pix inline_item, tova_pix page_embed);
tova_pix TEditorItem_NewFloatBase(TPageEditor* editor, tova_pix float_root, uint32_t variant, uint32_t flag);
tova_pix TEditorItem_NewFloatRoot(TPageEditor* editor);
tova_pix TEditorItem_NewFloatBand(TPageEditor* editor);
tova_pix TEditorItem_NewBlock(TPageEditor* editor, int32_t block_type, uint32_t variant);
tova_pix TEditorItem_NewTable(TPageEditor* editor, uint32_t variant);
tova_pix TEditorItem_NewTCaption(TPageEditor* editor);
tova_pix TEditorItem_NewTBody(TPageEditor* editor, uint32_t variant);
tova_pix TEditorItem_NewTRow(TPageEditor* editor, uint32_t variant);
tova_pix TEditorItem_NewTCell(TPageEditor* editor, uint32_t variant);
tova_pix TEditorItem_NewTCol(TPageEditor* editor, const TEditorColumnRecord* templ);
tova_pix TEditorItem_NewTColGroup(TPageEditor* editor, const TEditorColumnRecord* templ, uint32_t variant);
tova_pix TEditorItem_NewParagraph(TPageEditor* editor, tova_pix line_root);
tova_pix TEditorItem_NewInline(TPageEditor* editor);
tova_pix TEditorItem_NewRelativeInline(TPageEditor* editor);
tova_pix TEditorItem_NewText(TPageEditor* editor, tova_pix inline_item, int32_t start, int32_t length);
tova_pix TEditorItem_NewTextVariant1(TPageEditor* editor, tova_pix inline_item, int32_t start, int32_t length);
tova_pix TEditorItem_NewTextVariant2(TPageEditor* editor, tova_pix inline_item, int32_t start, int32_t length);
tova_pix TEditorItem_NewTextFragment(TPageEditor* editor, int32_t start, int32_t length);
tova_pix TEditorItem_NewFloatMark(TPageEditor* editor, int32_t side);
tova_pix TEditorItem_NewAbsoluteMark(TPageEditor* editor);
tova_pix TEditorItem_NewDelayedFormatMark(TPageEditor* editor, tova_pix context);
tova_pix TEditorItem_NewLineBreak(TPageEditor* editor, tova_pix inline_item, int32_t clear);
tova_pix TEditorItem_NewOpenInline(TPageEditor* editor, tova_pix inline_item);
tova_pix TEditorItem_NewCloseInline(TPageEditor* editor, tova_pix inline_item);
tova_pix TEditorItem_NewCloseInlineBGMark(TPageEditor* editor, uint32_t ref);
tova_pix TEditorItem_NewLineBGMark(TPageEditor* editor, uint32_t ref);
tova_pix TEditorItem_NewInlineBGGap(TPageEditor* editor, int32_t word1, int32_t word2);
tova_pix TEditorItem_NewInlineBlockMark(TPageEditor* editor);
tova_pix TEditorItem_NewMarker(TPageEditor* editor, tova_pix inline_item, int32_t ordinal, tova_pix page_image);
tova_pix TEditorItem_NewMarkerMark(TPageEditor* editor, uint32_t ref);
tova_pix TEditorItem_NewLineRoot(TPageEditor* editor);
tova_pix TEditorItem_NewLine(TPageEditor* editor, const TEditorLineRecord* line);
tova_pix TEditorItem_NewMarquee(TPageEditor* editor, const TEditorMarqueeRecord* templ);
tova_pix TEditorItem_NewScroll(TPageEditor* editor);

// ---- Box style records -------------------------------------------------------------------------
// Lock/Unlock pin a record across other calls, Locate/Unlocate for one read;
// a nil reference gives the kind's read-only default (and its release does nothing).
const TEditorBlockBoxStyle* TPageEditor_LockBlockBoxStyle(TPageEditor* editor, tova_pix block);
void TPageEditor_UnlockBlockBoxStyle(TPageEditor* editor, tova_pix block);
const TEditorBlockBoxStyle* TPageEditor_LocateBlockBoxStyle(TPageEditor* editor, tova_pix block);
void TPageEditor_UnlocateBlockBoxStyle(TPageEditor* editor, tova_pix block);
const TEditorBlockExStyle* TPageEditor_LockBlockExStyle(TPageEditor* editor, tova_pix block);
void TPageEditor_UnlockBlockExStyle(TPageEditor* editor, tova_pix block);
const TEditorBlockExStyle* TPageEditor_LocateBlockExStyle(TPageEditor* editor, tova_pix block);
void TPageEditor_UnlocateBlockExStyle(TPageEditor* editor, tova_pix block);
const TEditorInlineStyle* TPageEditor_LockInlineStyle(TPageEditor* editor, tova_pix inline_item);
void TPageEditor_UnlockInlineStyle(TPageEditor* editor, tova_pix inline_item);
const TEditorInlineStyle* TPageEditor_LocateInlineStyle(TPageEditor* editor, tova_pix inline_item);
void TPageEditor_UnlocateInlineStyle(TPageEditor* editor, tova_pix inline_item);
const TEditorInlineBoxStyle* TPageEditor_LockInlineBoxStyle(TPageEditor* editor, tova_pix inline_item);
void TPageEditor_UnlockInlineBoxStyle(TPageEditor* editor, tova_pix inline_item);
const TEditorInlineBoxStyle* TPageEditor_LocateInlineBoxStyle(TPageEditor* editor, tova_pix inline_item);
void TPageEditor_UnlocateInlineBoxStyle(TPageEditor* editor, tova_pix inline_item);
const TEditorCellBoxStyle* TPageEditor_LockCellBoxStyle(TPageEditor* editor, tova_pix cell);
void TPageEditor_UnlockCellBoxStyle(TPageEditor* editor, tova_pix cell);
const TEditorCellBoxStyle* TPageEditor_LocateCellBoxStyle(TPageEditor* editor, tova_pix cell);
void TPageEditor_UnlocateCellBoxStyle(TPageEditor* editor, tova_pix cell);
const TEditorCellExStyle* TPageEditor_LockCellExStyle(TPageEditor* editor, tova_pix cell);
void TPageEditor_UnlockCellExStyle(TPageEditor* editor, tova_pix cell);
const TEditorCellExStyle* TPageEditor_LocateCellExStyle(TPageEditor* editor, tova_pix cell);
void TPageEditor_UnlocateCellExStyle(TPageEditor* editor, tova_pix cell);

// ---- Overhangs ---------------------------------------------------------------------------------
tova_bool TPageEditor_SetBlockOverhangWidth(TPageEditor* editor, tova_pix block, int32_t value,
                                            TPageEditorHangChange* change);
tova_bool TPageEditor_SetBlockUnderhangWidth(TPageEditor* editor, tova_pix block, int32_t value,
                                             TPageEditorHangChange* change);
tova_bool TPageEditor_SetBlockOverhangHeight(TPageEditor* editor, tova_pix block, int32_t value,
                                             TPageEditorHangChange* change);
tova_bool TPageEditor_SetBlockUnderhangHeight(TPageEditor* editor, tova_pix block, int32_t value,
                                              TPageEditorHangChange* change);
tova_bool TPageEditor_SetParagraphOverhangWidth(TPageEditor* editor, tova_pix paragraph, int32_t value,
                                                TPageEditorHangChange* change);
tova_bool TPageEditor_SetParagraphUnderhangWidth(TPageEditor* editor, tova_pix paragraph, int32_t value,
                                                 TPageEditorHangChange* change);
tova_bool TPageEditor_SetParagraphOverhangHeight(TPageEditor* editor, tova_pix paragraph, int32_t value,
                                                 TPageEditorHangChange* change);
tova_bool TPageEditor_SetParagraphUnderhangHeight(TPageEditor* editor, tova_pix paragraph, int32_t value,
                                                  TPageEditorHangChange* change);
tova_bool TPageEditor_AddBlockOverhangHeight(TPageEditor* editor, tova_pix block, int32_t delta);
tova_bool TPageEditor_RaiseParagraphLineHangs(TPageEditor* editor, tova_pix paragraph, int32_t underhang,
                                              int32_t overhang);
tova_bool TPageEditor_RecomputeBlockOverhangs(TPageEditor* editor, tova_pix block, TPageEditorHangChange* change);
// A table's whole record at once (made on the first non-zero value); false
// when it cannot be made.
tova_bool TPageEditor_SetTableOverhangs(TPageEditor* editor, tova_pix table, const TPageEditorBlockInfoEx* hangs);
// The four overhangs of a BLOCK, PARAGRAPH or TABLE (zeros when it has no record).
void TPageEditor_ItemOverhangs(TPageEditor* editor, tova_pix item, TPageEditorBlockInfoEx* out_hangs);

// ---- Statistics --------------------------------------------------------------------------------
void TPageEditor_UncountItem(TPageEditor* editor, tova_pix pix);
void TPageEditor_DumpItemStatistics(TPageEditor* editor);
// The dump name of a statistics index and its counted size in bytes.
const char* TPageEditor_ItemStatisticsName(int32_t index, int32_t* out_size);
