// The layout tree of one page (TPageEditor): its record, the 39 item types,
// the record of every type, the constructors and counters, the element-to-box
// binding and the accessors of the style extensions that blocks, inlines and
// cells refer to.
//
// Items are nodes of one tree addressed by pix; the tank may move them
// between calls, so an item is pinned only while it is read or written. Item
// records hold 32-bit words only (the bag lays items on 4-byte bounds): the
// type is the index of its constant type record and the debug label an
// address kept in two words.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libwww/layout/tova_editor_styleex.h"
#include "tova/libwww/layout/tova_style.h"

namespace tova2 {

struct TBrowserPane;
struct TPageDepot;
struct TPageLayout;
struct TNetDoc;

enum : uint32_t {
    TOVA_EDITOR_TYPEID_ROOT = 0,
    TOVA_EDITOR_TYPEID_ELEMENT = 1,
    TOVA_EDITOR_TYPEID_TEXTNODE = 2,
    TOVA_EDITOR_TYPEID_CONTEXT = 3,
    TOVA_EDITOR_TYPEID_FRAMESET = 4,
    TOVA_EDITOR_TYPEID_FRAME = 5,
    TOVA_EDITOR_TYPEID_IFRAME = 6,
    TOVA_EDITOR_TYPEID_FLOATBASE = 7,
    TOVA_EDITOR_TYPEID_FLOATROOT = 8,
    TOVA_EDITOR_TYPEID_FLOATBAND = 9,
    TOVA_EDITOR_TYPEID_BLOCK = 10,
    TOVA_EDITOR_TYPEID_TABLE = 11,
    TOVA_EDITOR_TYPEID_TCAPTION = 12,
    TOVA_EDITOR_TYPEID_TBODY = 13,
    TOVA_EDITOR_TYPEID_TROW = 14,
    TOVA_EDITOR_TYPEID_TCELL = 15,
    TOVA_EDITOR_TYPEID_TCOL = 16,
    TOVA_EDITOR_TYPEID_TCOLGROUP = 17,
    TOVA_EDITOR_TYPEID_PARAGRAPH = 18,
    TOVA_EDITOR_TYPEID_INLINE = 19,
    TOVA_EDITOR_TYPEID_TEXT = 20,
    TOVA_EDITOR_TYPEID_TEXTFRAGMENT = 21,
    TOVA_EDITOR_TYPEID_IMAGE = 22,
    TOVA_EDITOR_TYPEID_INPUT = 23,
    TOVA_EDITOR_TYPEID_EMBED = 24,
    TOVA_EDITOR_TYPEID_FLOATMARK = 25,
    TOVA_EDITOR_TYPEID_ABSOLUTEMARK = 26,
    TOVA_EDITOR_TYPEID_LINEBREAK = 27,
    TOVA_EDITOR_TYPEID_OPENINLINE = 28,
    TOVA_EDITOR_TYPEID_CLOSEINLINE = 29,
    TOVA_EDITOR_TYPEID_CLOSEINLINEBGMARK = 30,
    TOVA_EDITOR_TYPEID_LINEBGMARK = 31,
    TOVA_EDITOR_TYPEID_INLINEBLOCKMARK = 32,
    TOVA_EDITOR_TYPEID_SYMBOLMARKER = 33,
    TOVA_EDITOR_TYPEID_IMAGEMARKER = 34,
    TOVA_EDITOR_TYPEID_LINEROOT = 35,
    TOVA_EDITOR_TYPEID_LINE = 36,
    TOVA_EDITOR_TYPEID_MARQUEE = 37,
    TOVA_EDITOR_TYPEID_BLOCKINFOEX = 38,
};
inline constexpr int32_t TOVA_EDITOR_TYPE_COUNT = 39;

// One constant record per type and variant (only TEXT has variants 1 and 2).
struct TEditorItemType {
    uint32_t fID;
    uint32_t fVariantFlag;
    const char* fTypeName;
};
// The type record an item's fType names.
const TEditorItemType* TEditorItem_TypeRecord(uint32_t in_type_ref);

// ---- Editor flags, box types, block flags ---------------------------------------------
enum : uint32_t {
    TOVA_EDITOR_FLAG_FRAMEPANE = 0x01,
    TOVA_EDITOR_FLAG_HAS_CONTEXT = 0x02,
    TOVA_EDITOR_FLAG_SELECTIMAGE = 0x04,
    TOVA_EDITOR_FLAG_DRAGGING = 0x08,
    TOVA_EDITOR_FLAG_FOUND = 0x10,
    TOVA_EDITOR_FLAG_DOCUMENT_END = 0x20,
    TOVA_EDITOR_FLAG_FORMAT_DONE = 0x40,
    TOVA_EDITOR_FLAG_APPENDED = 0x80,
    TOVA_EDITOR_FLAG_TABLE_RETRY = 0x100,
    TOVA_EDITOR_FLAG_CELL_PENDING = 0x200,
    TOVA_EDITOR_FLAG_FRAMES_HELD = 0x400,
    TOVA_EDITOR_FLAG_REPLACE_FLOATS = 0x800,
    // A full re-format from the root content is due (TOVA_EDITOR_RULE_REQUEST_BITS).
    TOVA_EDITOR_FLAG_FULL_REQUEST = 0x2000,
};

enum : uint32_t {
    TOVA_EDITOR_BOX_FLOATMASK = 0x03,
    TOVA_EDITOR_BOX_FLOAT_NONE = 0x00,
    TOVA_EDITOR_BOX_FLOAT_LEFT = 0x01,
    TOVA_EDITOR_BOX_FLOAT_RIGHT = 0x02,
    TOVA_EDITOR_BOX_POSMASK = 0x0C,
    TOVA_EDITOR_BOX_POS_RELATIVE = 0x04,
    TOVA_EDITOR_BOX_POS_ABSOLUTE = 0x08,
    TOVA_EDITOR_BOX_POS_FIXED = 0x0C,
    TOVA_EDITOR_BOX_DISPLAYMASK = 0xF0,
    TOVA_EDITOR_BOX_DISPLAY_TCELL = 0x70,
    TOVA_EDITOR_BOX_DISPLAY_TCAPTION = 0x80,
    TOVA_EDITOR_BOX_BLOCK_FIXED = 0x1C,
};

enum : uint32_t {
    TOVA_EDITOR_BLOCK_AUTOWIDTH = 0x1,
    TOVA_EDITOR_BLOCK_RELATIVE = 0x200,
    TOVA_EDITOR_BLOCK_CONTAIN_ABSOLUTE = 0x400,
};

enum : uint32_t {
    TOVA_EDITOR_FLOATBASE_ISNORMALFLOW = 0,
    TOVA_EDITOR_FLOATBASE_HASFIXEDPOS = 3,
    TOVA_EDITOR_FLOATBASE_DELAYEDFORMAT = 0x10,
};
inline constexpr uint32_t TOVA_EDITOR_PARA_CLOSED = 0x2;

// ---- Item records -------------------------------------------------------------------
// The two header words of every record but BLOCKINFOEX.
struct TEditorItemHeader {
    uint32_t fType;     // the type record's index (TEditorItem_TypeRecord)
    uint32_t fName[2];  // address of the debug label, in two words
};
const char* TEditorItem_Name(const TEditorItemHeader* item);
void TEditorItem_SetName(TEditorItemHeader* item, const char* text);

struct TEditorRootItem { TEditorItemHeader fHeader; };
struct TEditorFloatRootItem { TEditorItemHeader fHeader; };
struct TEditorRowItem { TEditorItemHeader fHeader; };
struct TEditorLineRootItem { TEditorItemHeader fHeader; };

struct TEditorElementItem {
    TEditorItemHeader fHeader;
    tova_pix fBox;
    int32_t fBindType;
    int32_t fEventTarget;
    tova_pix fStyle;          // the element's own style
    tova_pix fComputedStyle;  // its computed style
};
struct TEditorTextNodeItem {
    TEditorItemHeader fHeader;
    tova_pix fBox;
};
struct TEditorContextItem {
    TEditorItemHeader fHeader;
    tova_pix fFloatBase;
    int32_t fZOrder;
    int32_t fFloat;
    int32_t fX;
    int32_t fY;
};
// Records that the creating code fills as a template; the frames, tables,
// line wrapping and marquee code name their words. Texts are offsets and
// lengths in the page text. The panes are bound when the frames are set up.
struct TEditorFrameSetItem {
    TEditorItemHeader fHeader;
    TBrowserPane* fBrowserPane;  // the pane it divides; nil until bound
    int32_t fRowsOffset;
    int32_t fRowsLength;
    int32_t fColsOffset;
    int32_t fColsLength;
    uint32_t fBorderColor;
    int32_t fFrameBorder;
    int32_t fBorderWidth;
};
// What loading a frame's document needs, of a FRAME or an IFRAME.
struct TEditorFrameInfo {
    TBrowserPane* fPane;  // the sub-pane that shows the frame; nil none
    int32_t fNameOffset;
    int32_t fNameLength;
    int32_t fMarginWidth;   // -1 not given
    int32_t fMarginHeight;  // -1 not given
    int32_t fScrolling;
    int32_t fSrcOffset;
    int32_t fSrcLength;
};
struct TEditorFrameItem {
    TEditorItemHeader fHeader;
    TEditorFrameInfo fFrame;
    uint32_t fBorderColor;
    int32_t fFrameBorder;
    int32_t fNoResize;
};
// A column's span and relative `n*` multiplier (-1 none) come from the page
// maker's template; its width and unit (-1 auto) from its style.
struct TEditorColItem {
    TEditorItemHeader fHeader;
    int32_t fSpan;
    int32_t fRelative;
    int32_t fWidth;
    int32_t fWUnit;
};
struct TEditorColGroupItem {
    TEditorItemHeader fHeader;
    int32_t fOrderKey;  // 1 once made
    int32_t fSpan;
    int32_t fRelative;
    int32_t fWidth;
    int32_t fWUnit;
};
struct TEditorLineItem {
    TEditorItemHeader fHeader;
    int32_t fWords[12];
};
struct TEditorMarqueeItem {
    TEditorItemHeader fHeader;
    int32_t fWords[10];  // the building operation's; the first the depot entry
    // The marquee style's.
    int32_t fMarqueeStyle;
    int32_t fDirection;
    int32_t fLoop;  // -1 infinite
    int32_t fSpeed;
    int32_t fDisplay;
};
// The replaced-object words that IMAGE, INPUT, EMBED and IFRAME begin with.
struct TEditorReplacedWords {
    tova_pix fInline;
    int32_t fRect[4];  // x, y, outer width, outer height
    int32_t fEdgeLeft;
    int32_t fEdgeTop;
    int32_t fContentWidth;
    int32_t fContentHeight;
};
struct TEditorIFrameItem {
    TEditorItemHeader fHeader;
    TEditorReplacedWords fReplaced;
    TEditorFrameInfo fFrame;
    TBrowserPane* fSubPane;  // nil when the pane limits left it none
    uint32_t fInclusion;     // the depot's inline-frame inclusion, 0 none
};
struct TEditorFloatBaseItem {
    TEditorItemHeader fHeader;
    uint32_t fFlag;
    tova_pix fContext;
    tova_pix fFloatRoot;
    int32_t fX;
    int32_t fY;
    tova_pix fCoordRelativeTo;
    tova_pix fCoordRelativeToX;
    tova_pix fCoordRelativeToY;
    tova_pix fFloatMark;
};
struct TEditorFloatBandItem {
    TEditorItemHeader fHeader;
    uint32_t fFloatSides;
    int32_t fLeft;   // INT_MIN: no float on the left
    int32_t fRight;  // INT_MAX: none on the right
    int32_t fTop;
    int32_t fHeight;  // -1: without end
};
struct TEditorBlockItem {
    TEditorItemHeader fHeader;
    uint32_t fBlockType;
    uint32_t fBlockFlag;
    tova_pix fElement;
    int32_t fX;
    int32_t fY;
    int32_t fWidth;
    int32_t fHeight;
    tova_pix fInline;
    int32_t fContentWidth;  // -1 not fixed
    int32_t fMarginTop;
    int32_t fMarginRight;
    int32_t fMarginBottom;
    int32_t fMarginLeft;
    tova_pix fBoxStyle;
    tova_pix fExStyle;
    tova_pix fInfoEx;
};
struct TEditorTableItem {
    TEditorItemHeader fHeader;
    tova_pix fTableInfo;
    int32_t fX;
    int32_t fY;
    // The table layout's: the content width and height and the box around
    // the captions, relative to the table.
    int32_t fWidth;
    int32_t fHeight;
    int32_t fBoxTop;
    int32_t fBoxRight;
    int32_t fBoxBottom;
    int32_t fBoxLeft;
    // The table style's.
    int32_t fGivenWidth;   // 0 when none
    int32_t fWidthAuto;    // 1 when the width is not given in pixels
    int32_t fGivenHeight;  // -1 none
    int32_t fBorderWidth[4];
    int32_t fPadding[4];
    int32_t fSpacingX;
    int32_t fSpacingY;
    int32_t fBorderCollapse;
    int32_t fAlign;  // the page maker's three parameters
    int32_t fFrame;
    int32_t fRules;
    TEditorStyleExBackground fBack;
    int32_t fVisibility;
};
struct TEditorCaptionItem {
    TEditorItemHeader fHeader;
    int32_t fWord;  // order key
    int32_t fX;
    int32_t fY;
    // Placement: top border, top padding, bottom padding, bottom border; the
    // minimum height, the height and the width the table layout gives.
    int32_t fEdge[4];
    int32_t fMinHeight;
    int32_t fHeight;
    int32_t fWidth;
    // The caption style's.
    int32_t fCaptionSide;
    int32_t fGivenWidth;   // -1 none, 0 a percentage
    int32_t fGivenHeight;  // likewise
    int32_t fBorderWidth[4];
    int32_t fPadding[4];
    int32_t fMargin[4];
    TEditorStyleExBackground fBack;
    int32_t fVisibility;
};
struct TEditorBodyItem {
    TEditorItemHeader fHeader;
    int32_t fRowGroupKind;  // 3 at creation
};
struct TEditorCellItem {
    TEditorItemHeader fHeader;
    int32_t fRowSpan;
    int32_t fColSpan;
    int32_t fStyleFlag;    // TOVA_EDITOR_CELL_NOWRAP ...
    uint8_t fEdgeFlag[4];  // top, right, bottom, left: TOVA_EDITOR_EDGE_*
    int32_t fRowIndex;
    int32_t fColIndex;
    int32_t fX;
    int32_t fY;
    int32_t fContentHeight;
    int32_t fWidth;
    int32_t fHeight;
    int32_t fGivenWidth;
    int32_t fGivenHeight;
    int32_t fMinWidth;
    int32_t fMaxWidth;
    tova_pix fColumnItem;  // its TCOL, else its TCOLGROUP
    tova_pix fBoxStyle;
    tova_pix fExStyle;
    int32_t fLastWords[4];
};
enum : int32_t {
    TOVA_EDITOR_CELL_NOWRAP = 0x1,
    TOVA_EDITOR_CELL_WIDTH_PX = 0x2,
    TOVA_EDITOR_CELL_WIDTH_PERCENT = 0x4,
    TOVA_EDITOR_CELL_HEIGHT_PX = 0x8,
    TOVA_EDITOR_CELL_HEIGHT_PERCENT = 0x10,
};
// A cell side's edge flags, and the table's side masks of `frame` and `rules`.
enum : uint8_t {
    TOVA_EDITOR_EDGE_GROUP = 0x1,
    TOVA_EDITOR_EDGE_ROWS = 0x2,
    TOVA_EDITOR_EDGE_COLS = 0x4,
    TOVA_EDITOR_EDGE_TOP = 0x8,
    TOVA_EDITOR_EDGE_RIGHT = 0x10,
    TOVA_EDITOR_EDGE_BOTTOM = 0x20,
    TOVA_EDITOR_EDGE_LEFT = 0x40,
    TOVA_EDITOR_EDGE_NORULE = 0x80,
};
struct TEditorParagraphItem {
    TEditorItemHeader fHeader;
    uint32_t fParaFlag;
    int32_t fX;
    int32_t fY;
    int32_t fWidth;  // -1 unconstrained
    int32_t fHeight;
    tova_pix fLineRoot;
};
struct TEditorInlineItem {
    TEditorItemHeader fHeader;
    tova_pix fElement;
    tova_pix fStyle;
    int32_t fDisplayStyle[3];  // colour, underline colour, decoration bits
    tova_pix fBoxStyle;
    tova_pix fParaItem;
};
struct TEditorTextItem {
    TEditorItemHeader fHeader;
    tova_pix fInline;
    int32_t fOffset;
    int32_t fLength;
};
struct TEditorFragmentItem {
    TEditorItemHeader fHeader;
    int32_t fOffset;
    int32_t fLength;
    int32_t fX;
    int32_t fY;  // INT_MIN not placed
    int32_t fWidth;
    int32_t fHeight;
};
struct TEditorImageItem {
    TEditorItemHeader fHeader;
    TEditorReplacedWords fReplaced;
    int32_t fWord;
    uint32_t fPageImage;
    int32_t fWord2;
};
struct TEditorInputItem {
    TEditorItemHeader fHeader;
    TEditorReplacedWords fReplaced;
    uint32_t fPageInput;
};
struct TEditorEmbedItem {
    TEditorItemHeader fHeader;
    TEditorReplacedWords fReplaced;
    uint32_t fPageEmbed;
};
struct TEditorFloatMarkItem {
    TEditorItemHeader fHeader;
    uint32_t fMarkFlag;
    tova_pix fFloatBase;
    int32_t fFloatSide;  // 2 left, 3 right
    int32_t fFloatMinWidth;
    int32_t fFloatMaxWidth;
};
struct TEditorAbsoluteMarkItem {
    TEditorItemHeader fHeader;
    tova_pix fBlock;
};
struct TEditorLineBreakItem {
    TEditorItemHeader fHeader;
    tova_pix fInline;
    int16_t fBreakKind;
    int16_t fSwallowed;
};
struct TEditorOpenInlineItem {
    TEditorItemHeader fHeader;
    tova_pix fInline;
    int32_t fRect[4];
    tova_pix fCloseInline;
    int32_t fBoxEndX;  // INT_MIN not yet set
};
struct TEditorCloseInlineItem {
    TEditorItemHeader fHeader;
    tova_pix fInline;
    int32_t fRect[4];
    int32_t fBoxStartX;  // INT_MAX not yet set
};
struct TEditorCloseInlineBGMarkItem {
    TEditorItemHeader fHeader;
    tova_pix fCloseInline;
};
struct TEditorLineBGMarkItem {
    TEditorItemHeader fHeader;
    tova_pix fInline;
    tova_pix fLine;
    int32_t fWord;
};
struct TEditorInlineBlockMarkItem {
    TEditorItemHeader fHeader;
    int32_t fWords[12];
};
struct TEditorSymbolMarkerItem {
    TEditorItemHeader fHeader;
    tova_pix fInline;
    int32_t fRect[4];
    int16_t fListStyleType;
    int16_t fListStylePosition;
    int32_t fMarkerValue;
};
struct TEditorImageMarkerItem {
    TEditorItemHeader fHeader;
    tova_pix fInline;
    int32_t fRect[4];
    int16_t fListStyleType;
    int16_t fListStylePosition;
    int32_t fMarkerValue;
    int32_t fWord;
    uint32_t fPageImage;
};
struct TEditorBlockInfoEx {  // no header
    int32_t fOverflowRight;
    int32_t fOverflowLeft;
    int32_t fOverflowBottom;
    int32_t fOverflowTop;
    int32_t fWidthLimit;  // INT_MAX none
};

// ---- Rules of the older handsets (fRules) -------------------------------------------
// 0 keeps the newest handsets' way; the browser's set-up gives the build's.
enum : uint32_t {
    // An inline image keeps its aspect ratio only when its natural size is
    // known at this layout; nothing is remembered from an earlier one.
    TOVA_EDITOR_RULE_IMAGE_SIZE_NOW = 0x1,
    // Formatting is scheduled by a partial and a full request bit, a full
    // re-format restarts at the root content, and no dirty page position
    // is kept.
    TOVA_EDITOR_RULE_REQUEST_BITS = 0x2,
    // A press on an image-map area looks for the focusable ancestor from the
    // area element up, not from the image element.
    TOVA_EDITOR_RULE_AREA_ACTIVATION = 0x4,
};

// ---- The editor ---------------------------------------------------------------------
struct TEditorFormatTrav {
    tova_pix fPix;  // nil: no pass pending
    int16_t fDirection;
    int16_t fVisited;
};

// The page's text store: the one text buffer that TEXT items name spans of.
struct TEditorDocument {
    tova_vhandle fText;  // nil: no text yet
    int32_t fCharSet;
};

struct TPageEditor {
    TTree fTree;
    void* fPref;  // the browser's editor preferences
    uint32_t fEditorFlag;
    TNetDoc* fNetDoc;
    TBrowserPane* fPane;
    uintptr_t fDisplay;  // the pane's host handle
    const void* fDisplayProcs;  // the host's display table of the pane's window
    tova_pix fTopItem;
    tova_pix fElementRoot;
    TPageLayout* fPageLayout;
    TPageDepot* fPageDepot;
    tova_pix fMouseDownItem;
    tova_pix fHoverElement;
    tova_pix fFirstAppendedElement;
    int32_t fSelectAnchor;
    int32_t fSelectFocus;
    TEditorFormatTrav fAppendedFormatTrav;
    tova_pix fReserved;
    tova_pix fNextPixInParagraph;
    int32_t fResumeWords[8];
    int32_t fFormatLimitY;
    TEditorStyleExStore fStyleEx;
    int32_t fTablePass[3];
    int32_t* fItemStats;  // 39 counters; nil when they could not be had
    // The page depot's element style store, where element styles take their
    // shares, and the page's text store; nil until the depot and the
    // network document are wired to the layout.
    TElementStyleStore* fElementStyles;
    TEditorDocument* fDocument;
    uint32_t fRules;  // TOVA_EDITOR_RULE_*: the browser's, given at set-up
};

// The part of the editor's set-up that makes the item tree, the counters and
// the style-extension store, and the part of its release that drops them.
tova_bool TPageEditor_InitItems(TPageEditor* self);
void TPageEditor_TidyItems(TPageEditor* self);

uint32_t TPageEditor_ItemTypeID(TPageEditor* self, tova_pix in_pix);
uint32_t TPageEditor_ElementBoxTypeID(TPageEditor* self, tova_pix in_element);
tova_pix TPageEditor_ElementBoxPix(TPageEditor* self, tova_pix in_element);
int32_t TPageEditor_ElementKind(TPageEditor* self, tova_pix in_element);

tova_pix TPageEditor_CreateRootItem(TPageEditor* self);
tova_pix TPageEditor_CreateFloatRootItem(TPageEditor* self);
tova_pix TPageEditor_CreateFloatBandItem(TPageEditor* self);
tova_pix TPageEditor_CreateTableItem(TPageEditor* self);
tova_pix TPageEditor_CreateCaptionItem(TPageEditor* self);
tova_pix TPageEditor_CreateBodyItem(TPageEditor* self);
tova_pix TPageEditor_CreateRowItem(TPageEditor* self);
tova_pix TPageEditor_CreateCellItem(TPageEditor* self);
tova_pix TPageEditor_CreateInlineItem(TPageEditor* self);
tova_pix TPageEditor_CreateAbsoluteMarkItem(TPageEditor* self);
tova_pix TPageEditor_CreateInlineBlockMarkItem(TPageEditor* self);
tova_pix TPageEditor_CreateTextNodeItem(TPageEditor* self);
tova_pix TPageEditor_CreateLineRootItem(TPageEditor* self);
tova_pix TPageEditor_CreateContextItem(TPageEditor* self, int32_t in_zorder, int32_t in_float);
tova_pix TPageEditor_CreateFrameSetItem(TPageEditor* self, const TEditorFrameSetItem* in_template);
tova_pix TPageEditor_CreateFrameItem(TPageEditor* self, const TEditorFrameItem* in_template);
tova_pix TPageEditor_CreateColItem(TPageEditor* self, const TEditorColItem* in_template);
tova_pix TPageEditor_CreateColGroupItem(TPageEditor* self, const TEditorColGroupItem* in_template);
tova_pix TPageEditor_CreateLineItem(TPageEditor* self, const TEditorLineItem* in_template);
tova_pix TPageEditor_CreateMarqueeItem(TPageEditor* self, const TEditorMarqueeItem* in_template);
tova_pix TPageEditor_CreateIFrameItem(TPageEditor* self, tova_pix in_inline, const TEditorIFrameItem* in_template);
tova_pix TPageEditor_CreateFloatBaseItem(TPageEditor* self, tova_pix in_float_root);
tova_pix TPageEditor_CreateBlockItem(TPageEditor* self, uint32_t in_box_type);
tova_pix TPageEditor_CreateParagraphItem(TPageEditor* self, tova_pix in_line_root);
tova_pix TPageEditor_CreateTextItem(TPageEditor* self, tova_pix in_inline, int32_t in_offset, int32_t in_length);
tova_pix TPageEditor_CreateTextItem1(TPageEditor* self, tova_pix in_inline, int32_t in_offset, int32_t in_length);
tova_pix TPageEditor_CreateTextItem2(TPageEditor* self, tova_pix in_inline, int32_t in_offset, int32_t in_length);
tova_pix TPageEditor_CreateFragmentItem(TPageEditor* self, int32_t in_offset, int32_t in_length);
tova_pix TPageEditor_CreateImageItem(TPageEditor* self, tova_pix in_inline, uint32_t in_page_image);
tova_pix TPageEditor_CreateInputItem(TPageEditor* self, tova_pix in_inline, uint32_t in_page_input);
tova_pix TPageEditor_CreateEmbedItem(TPageEditor* self, tova_pix in_inline, uint32_t in_page_embed);
tova_pix TPageEditor_CreateFloatMarkItem(TPageEditor* self, int32_t in_float_side);
tova_pix TPageEditor_CreateLineBreakItem(TPageEditor* self, tova_pix in_inline, int32_t in_break_kind);
tova_pix TPageEditor_CreateOpenInlineItem(TPageEditor* self, tova_pix in_inline);
tova_pix TPageEditor_CreateCloseInlineItem(TPageEditor* self, tova_pix in_inline);
tova_pix TPageEditor_CreateLineBGMarkItem(TPageEditor* self, tova_pix in_inline);
tova_pix TPageEditor_CreateCloseInlineBGMarkItem(TPageEditor* self, tova_pix in_close_inline);
tova_pix TPageEditor_CreateSymbolMarkerItem(TPageEditor* self, tova_pix in_inline, int32_t in_type, int32_t in_position,
                                            int32_t in_value);
tova_pix TPageEditor_CreateImageMarkerItem(TPageEditor* self, tova_pix in_inline, int32_t in_type, int32_t in_position,
                                           int32_t in_value, uint32_t in_page_image);
tova_pix TPageEditor_CreateElementItem(TPageEditor* self, tova_pix in_style, tova_pix in_computed_style);

void TPageEditor_ReleaseItemStats(TPageEditor* self, tova_pix in_pix);

// Style extensions of blocks, inlines and cells; a nil reference hands out
// the kind's shared default record.
void* TPageEditor_LockBlockBox(TPageEditor* self, tova_pix in_pix);
void TPageEditor_UnlockBlockBox(TPageEditor* self, tova_pix in_pix);
void* TPageEditor_LocateBlockBox(TPageEditor* self, tova_pix in_pix);
void TPageEditor_UnlocateBlockBox(TPageEditor* self, tova_pix in_pix);
void* TPageEditor_LockBlockEx(TPageEditor* self, tova_pix in_pix);
void TPageEditor_UnlockBlockEx(TPageEditor* self, tova_pix in_pix);
void* TPageEditor_LocateBlockEx(TPageEditor* self, tova_pix in_pix);
void TPageEditor_UnlocateBlockEx(TPageEditor* self, tova_pix in_pix);
void* TPageEditor_LockInlineStyleEx(TPageEditor* self, tova_pix in_pix);
void TPageEditor_UnlockInlineStyleEx(TPageEditor* self, tova_pix in_pix);
void* TPageEditor_LocateInlineStyleEx(TPageEditor* self, tova_pix in_pix);
void TPageEditor_UnlocateInlineStyleEx(TPageEditor* self, tova_pix in_pix);
void* TPageEditor_LockInlineBox(TPageEditor* self, tova_pix in_pix);
void TPageEditor_UnlockInlineBox(TPageEditor* self, tova_pix in_pix);
void* TPageEditor_LocateInlineBox(TPageEditor* self, tova_pix in_pix);
void TPageEditor_UnlocateInlineBox(TPageEditor* self, tova_pix in_pix);
void* TPageEditor_LockCellBox(TPageEditor* self, tova_pix in_pix);
void TPageEditor_UnlockCellBox(TPageEditor* self, tova_pix in_pix);
void* TPageEditor_LocateCellBox(TPageEditor* self, tova_pix in_pix);
void TPageEditor_UnlocateCellBox(TPageEditor* self, tova_pix in_pix);
void* TPageEditor_LockCellEx(TPageEditor* self, tova_pix in_pix);
void TPageEditor_UnlockCellEx(TPageEditor* self, tova_pix in_pix);

tova_bool TPageEditor_ExtendOverflowRight(TPageEditor* self, tova_pix in_block, int32_t in_amount);
tova_bool TPageEditor_ExtendOverflowLeft(TPageEditor* self, tova_pix in_block, int32_t in_amount);
tova_bool TPageEditor_ExtendOverflowBottom(TPageEditor* self, tova_pix in_block, int32_t in_amount);
tova_bool TPageEditor_ExtendOverflowTop(TPageEditor* self, tova_pix in_block, int32_t in_amount);
tova_bool TPageEditor_SetBlockWidthLimit(TPageEditor* self, tova_pix in_block, int32_t in_y);
int32_t TPageEditor_BlockWidthLimit(TPageEditor* self, tova_pix in_block);

void TPageEditor_SetItemName(TPageEditor* self, tova_pix in_pix, const char* in_text);
void TPageEditor_SetElementName(TPageEditor* self, tova_pix in_pix, const char* in_text);
void TPageEditor_DumpItemStats(TPageEditor* self);

}  // namespace tova2
