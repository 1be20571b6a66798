// Layout styles: the style-extension store of the layout tree, the shared box
// style records that blocks, inlines and table cells point to.
//
// A record is stored once however many items use it and counted by
// reference; an item field of nil reads the kind's constant default record,
// and a record equal to its default is never stored. Records are items of
// the store's own bag and move when the tank allocates: copy one out
// (TPageEditor_CopyStyleEx), change the copy, store it back.
#pragma once

#include <climits>

#include "tova/libtova/coll/tova_coll_hash.h"
#include "tova/libtova/coll/tova_coll_vbag.h"
#include "tova/libtova/tova_base.h"

// ---- Kinds ---------------------------------------------------------------------------------
enum : int32_t {
    TOVA_EDITOR_STYLEEX_BLOCKBOX = 0,
    TOVA_EDITOR_STYLEEX_BLOCKEX = 1,
    TOVA_EDITOR_STYLEEX_INLINE = 2,
    TOVA_EDITOR_STYLEEX_INLINEBOX = 3,
    TOVA_EDITOR_STYLEEX_CELLBOX = 4,
    TOVA_EDITOR_STYLEEX_CELLEX = 5,
    TOVA_EDITOR_STYLEEX_KINDS = 6,
};

inline constexpr int32_t TOVA_EDITOR_STYLEEX_BUCKETS = 23;

// Sides of the four-word groups.
enum : int32_t { TOVA_EDITOR_SIDE_TOP = 0, TOVA_EDITOR_SIDE_RIGHT = 1, TOVA_EDITOR_SIDE_BOTTOM = 2, TOVA_EDITOR_SIDE_LEFT = 3 };

// Every record begins with this header; the kind's data follow. A stored
// record keeps the next record of its hash bucket in the first word; a copy
// handed to a caller has it 0, as the default records do.
struct TEditorStyleExHeader {
    uint32_t fLink;
    int32_t fRefCount;
    uint32_t fHash;  // of the data bytes
    int32_t fKind;
};
static_assert(sizeof(TEditorStyleExHeader) == 16);

// Lengths are pixels, keywords style enum tokens, colours 0xRRGGBB with
// 0xFF000000 for none; every field is a 32-bit word, so that records hash
// and compare byte by byte.
struct TEditorBlockBoxStyle {
    TEditorStyleExHeader fHeader;
    int32_t fBorderWidth[4];
    int32_t fPadding[4];
    int32_t fClear;
    int32_t fTextAlign;
    int32_t fTextIndent;
    int32_t fHeight;  // -1 auto
    int32_t fMaxWidth;  // INT_MAX none
    int32_t fMinWidth;
    int32_t fMaxHeight;  // INT_MAX none
    int32_t fMinHeight;
    int32_t fOffsetX;  // of a relatively positioned block
    int32_t fOffsetY;
};

// The background and border part that the block, inline box and cell
// extended records share, in this order.
struct TEditorBackgroundStyle {
    int32_t fAttachment;
    tova_pix fImage;  // a page image of the depot, nil none
    int32_t fPosition[2];
    int32_t fPositionUnit[2];
    int32_t fRepeat;
    uint32_t fColor;
    uint32_t fBorderColor[4];
    int32_t fBorderStyle[4];
};

struct TEditorBlockExStyle {
    TEditorStyleExHeader fHeader;
    TEditorBackgroundStyle fBack;
    int32_t fClip[4];  // an auto side is INT_MIN (top, left) or INT_MAX (right, bottom)
    int32_t fOverflow;
    int32_t fVisibility;
    uint32_t fOutlineColor;
    int32_t fOutlineStyle;
    int32_t fOutlineWidth;
    int32_t fOutlineOffset;
};

struct TEditorInlineStyle {
    TEditorStyleExHeader fHeader;
    int32_t fLineHeight;  // negative: derived from the font
    tova_pix fPageFont;   // the depot's page font record, which holds the host font (a pointer-sized handle)
    int32_t fAscent;
    int32_t fDescent;
    int32_t fBaselineOffset;
    int32_t fVerticalAlign;
    int32_t fVerticalAlignLength;
    int32_t fMargin[4];
    int32_t fBorderWidth[4];
    int32_t fPadding[4];
    int32_t fWhiteSpace;
    int32_t fLetterSpacing;
    int32_t fWordSpacing;
    int32_t fAtomicWidth;  // -1 none
    int32_t fAtomicHeight;
    int32_t fOffsetX;
    int32_t fOffsetY;
    int32_t fDirection;
    int32_t fUnicodeBidi;
};

struct TEditorInlineBoxStyle {
    TEditorStyleExHeader fHeader;
    TEditorBackgroundStyle fBack;
    uint32_t fOverlineColor;
    uint32_t fLineThroughColor;
    uint32_t fBackdropColor;  // the colour behind the text
    int32_t fVisibility;
    uint32_t fOutlineColor;
    int32_t fOutlineStyle;
    int32_t fOutlineWidth;
    int32_t fOutlineOffset;
};

struct TEditorCellBoxStyle {
    TEditorStyleExHeader fHeader;
    int32_t fVerticalAlign;
    int32_t fBorderWidth[4];
    int32_t fPadding[4];
};

struct TEditorCellExStyle {
    TEditorStyleExHeader fHeader;
    TEditorBackgroundStyle fBack;
    int32_t fVisibility;
    uint32_t fOutlineColor;
    int32_t fOutlineStyle;
    int32_t fOutlineWidth;
    int32_t fOutlineOffset;
};

// The size of a kind's record, header included; 0 for an unknown kind.
int32_t TPageEditor_StyleExSize(int32_t kind);
// The constant default record of a kind; nil for an unknown kind.
const TEditorStyleExHeader* TPageEditor_DefaultStyleEx(int32_t kind);

// ---- Store ----------------------------------------------------------------------------------
struct TPageEditorStyleEx {
    TVarBag fBag;
    // Finds its buckets at a fixed distance from itself: used where initialised, never copied.
    THashTable fHash;
    THashEntry fBuckets[TOVA_EDITOR_STYLEEX_BUCKETS];
};

// Under the caller's allocation category; false when the bag cannot be made.
[[nodiscard]] tova_bool TPageEditorStyleEx_Initialize(TPageEditorStyleEx* store);
void TPageEditorStyleEx_Finalize(TPageEditorStyleEx* store);
int32_t TPageEditorStyleEx_StoredCount(const TPageEditorStyleEx* store);
int32_t TPageEditorStyleEx_RefCount(TPageEditorStyleEx* store, tova_pix record);

// Copies the record (the kind's default for nil) into a buffer of the kind's
// size, with a clean header, and returns the buffer.
void* TPageEditorStyleEx_Copy(TPageEditorStyleEx* store, tova_pix record, void* buffer, int32_t kind);
// Makes the field name a stored record equal to the buffer (nil when it equals
// the default), taking a reference on it and dropping the old one. Out of
// memory leaves the field nil, which reads the default; false then.
tova_bool TPageEditorStyleEx_Store(TPageEditorStyleEx* store, tova_pix* io_field, const void* buffer);
// Drops the field's reference; the field becomes nil.
void TPageEditorStyleEx_Release(TPageEditorStyleEx* store, tova_pix* io_field);

// Pins a stored record for reading; nil for nil.
const void* TPageEditorStyleEx_Lock(TPageEditorStyleEx* store, tova_pix record);
void TPageEditorStyleEx_Unlock(TPageEditorStyleEx* store, tova_pix record);

// ---- Computed styles of elements ----------------------------------------------------------------
// An element's computed style: the parent's inherited values, the element's
// own declarations on top, font size and weight resolved against the
// parent's font, every length in pixels against the element's own font (a
// percentage stays one, except in line-height). False without a style store
// or when memory runs out. The box and inline records are filled by the
// style applications.
struct TPageEditor;
struct TElementStyleStore;
struct TStyleTuple;
struct TStyleReader;

// What the resolution of sizes reads of the pane and the style store.
struct TPageEditorLengthContext {
    uint32_t fMagFlags;   // 0x1 lengths are magnified, 0x2 line heights by the second factor
    int32_t fMag;         // 1/256 units
    int32_t fSecondMag;   // 1/256 units
    int32_t fDpi;         // pt to px
    int32_t fMinFontSize;  // 0: none
    int32_t fMaxFontSize;  // INT_MAX: none
    int32_t fLargerNum, fLargerDen, fSmallerNum, fSmallerDen;
    int32_t fSizes[8];    // the keyword sizes in px, -1 at index 0 to -8 at index 7
};
// A font the sizes are resolved against: its size in px (thousandths when
// fMilli), or a keyword index -8 to -1; its em and ex sizes (negative:
// unknown) and its weight token.
struct TPageEditorFontBasis {
    int32_t fSize;
    tova_bool fMilli;
    int32_t fEm;
    int32_t fEx;
    int32_t fWeight;
};

// Float-tuple arithmetic: the value (an integer tuple counts as whole
// pixels) times a / x, rounded; a whole result becomes an integer tuple, else
// a float tuple of thousandths; the unit becomes px.
void TStyleTuple_ScaleByRatio(TStyleTuple* tuple, int32_t a, int32_t x);
// l * m / 256; a non-zero length never becomes 0.
int32_t TPageEditor_Magnify(int32_t length, int32_t mag);
// The keyword index of a size in px: the smallest keyword whose size is at least it, 0 above the table.
int32_t TPageEditor_FontSizeKeyword(const TPageEditorLengthContext* context, const TPageEditorFontBasis* basis);
void TPageEditor_ResolveFontSize(const TPageEditorLengthContext* context, const TPageEditorFontBasis* parent,
                                 TStyleTuple* tuple);
void TPageEditor_ResolveFontWeight(int32_t parent_weight, TStyleTuple* tuple);
// One length tuple of `name` against the element's own font.
void TPageEditor_ResolveLength(const TPageEditorLengthContext* context, const TPageEditorFontBasis* font,
                               int32_t name, TStyleTuple* tuple);
// The context of the editor's pane (defaults without one).
void TPageEditor_LengthContext(TPageEditor* editor, TPageEditorLengthContext* out_context);
// True when the page's depot keeps fonts and the pane has a font database;
// without them lengths count by the font size alone.
tova_bool TPageEditor_HasFontContext(TPageEditor* editor);
// The page font the style names (made by the depot when new), nil without
// a font context or room for it.
tova_pix TPageEditor_FindFont(TPageEditor* editor, const TStyleReader* reader);
tova_bool TPageEditor_ComputeElementStyle(TPageEditor* editor, tova_pix element);
// The root's computed style: nothing inherited, the store's initial font in
// place of a parent's.
tova_bool TPageEditor_ComputeRootStyle(TPageEditor* editor, tova_pix element);
// The root block stands at the canvas's corner as wide as the view, and its
// background is the canvas's.
tova_bool TPageEditor_ApplyRootBlockExStyle(TPageEditor* editor, tova_pix element);
// The root block's width again: a view that changed size since its box was made.
tova_bool TPageEditor_ApplyRootBlockBoxStyle(TPageEditor* editor, tova_pix element);
// Readers of a computed style whose lengths are already pixels (floats of
// thousandths are truncated). `width` as pixels, -1 for auto, a percentage or none.
int32_t TStyleReader_PixelWidth(const TStyleReader* reader);
// The four sides from `first_name` (margin-top or padding-top): a percentage
// or a keyword leaves 0.
void TStyleReader_PixelSides(const TStyleReader* reader, int32_t out_values[4], int32_t first_name);
// The same, a percentage taken of `base` (0 when base is not positive).
void TStyleReader_ResolvedSides(const TStyleReader* reader, int32_t out_values[4], int32_t base, int32_t first_name);
// The four margins with a percentage taken of `base`; an `auto` one is 0,
// and for the side margins tells that it is auto, with the origin byte of
// its value (the default's, 32, when not auto).
void TStyleReader_MarginsWithAuto(const TStyleReader* reader, int32_t out_margins[4], int32_t base,
                                  tova_bool* out_left_auto, int32_t* out_left_origin, tova_bool* out_right_auto,
                                  int32_t* out_right_origin);
// `text-indent` in pixels; a percentage waits for its containing width, 0.
int32_t TStyleReader_PixelTextIndent(const TStyleReader* reader);
tova_bool TPageEditor_ComputeBlockBoxStyle(TPageEditor* editor, tova_pix element);
// The inline style record of an INLINE from its element's computed style:
// line height, vertical alignment, white-space, spacing, direction, relative
// offsets and, for an inline element (not a block's own inline), its margins,
// borders and paddings; its text colour and decorations.
tova_bool TPageEditor_ComputeInlineStyle(TPageEditor* editor, tova_pix element, tova_pix inline_item);
// Its steps: the root inline of a block box (no edges of its own); an inline
// element's font, alignment, borders, colours and decorations; then its
// margins and paddings (percentages of its block's width, the pane's
// options on negative margins and vertical paddings) and relative offsets.
tova_bool TPageEditor_ApplyRootInlineStyle(TPageEditor* editor, tova_pix element, tova_pix root_inline);
tova_bool TPageEditor_ApplyInlineStyle(TPageEditor* editor, tova_pix element, tova_pix inline_item);
tova_bool TPageEditor_ApplyInlineSpacing(TPageEditor* editor, tova_pix element, tova_pix inline_item);
// The spacing while the wrapper measures: percentages count 0, the offsets stay.
tova_bool TPageEditor_MeasureInlineSpacing(TPageEditor* editor, tova_pix element, tova_pix inline_item);
// A list item's marker: its MARKER's list-style type, position and image,
// then the style of the marker's inline.
tova_bool TPageEditor_ApplyMarkerStyle(TPageEditor* editor, tova_pix element, tova_pix marker_inline);
// The marker's inline stands as tall as what the marker shows, and never
// less than its font: false without room for the record.
tova_bool TPageEditor_RaiseMarkerMetrics(TPageEditor* editor, tova_pix marker_inline);
// The box top of an inline's record by its vertical-align, relative to the
// baseline of its line's root, from the record of its parent inline: stored
// in `io_style`, the record of `inline_item`. Top and bottom alignment take
// the parent's top (the line box places them).
void TPageEditor_ReplacedVerticalAlign(TPageEditor* editor, tova_pix inline_item, tova_pix parent,
                                       TEditorInlineStyle* io_style);
// Where the text of an inline stands by its record: its box top and how far
// its baseline lies below that top. The line wrapper moves an inline's
// baseline from its parent's by what their records say.
struct TEditorAlignedBaseline {
    int32_t fTop, fBelowTop;
};
TEditorAlignedBaseline TPageEditor_AlignedBaseline(TPageEditor* editor, tova_pix inline_item);
// A relatively positioned inline's offsets (left, else minus right; top,
// else minus bottom), percentages of the containing width and height, 0
// while that is not known; 0, 0 for an inline that is not relative.
void TPageEditor_InlineRelativeOffsets(TPageEditor* editor, const TStyleReader* reader, tova_pix inline_item,
                                       TEditorInlineStyle* io_style, int32_t width, int32_t height);
// The size that the percentages of the element's box refer to, -1 for a
// dimension not known (automatic): for a positioned box its containing
// block's padding box (the view for a fixed one); for any other box the
// content box of the block that holds it, the root block's height being the
// view's. False for table parts, whose percentages their table resolves.
tova_bool TPageEditor_ContainingBlockSize(TPageEditor* editor, tova_pix element, int32_t* out_width,
                                          int32_t* out_height, tova_pix* out_block);
// The decoration word of the element's inline (a block's: its content inline):
// the given bits set (set true) or cleared; bits 0 only reads it. 0 for an
// element without an inline.
uint32_t TPageEditor_ElementDecorationFlags(TPageEditor* editor, tova_pix element, uint32_t bits, tova_bool set);
// The focused-link bit on the element's inline and the inlines inside it, as
// a restyle under the element's focus state would leave them.
void TPageEditor_MarkElementFocused(TPageEditor* editor, tova_pix element, tova_bool focused);
// The line height of a computed style: its line-height in pixels, or the
// store's ratio of the font's em height (its size without one). Under the
// pane's line-height mode 1 the style's line-height is passed over for the
// font's own line height (`font_line_height`, -1 not known).
int32_t TPageEditor_LineHeight(const TPageEditor* editor, const TStyleReader* reader, int32_t font_size,
                               int32_t em_height, int32_t font_line_height);
// That mode's line height: the font's own, else unset (-1) with the store's
// normal ratio in `out_num` / `out_den`.
void TPageEditor_FixedLineHeight(const TElementStyleStore* store, int32_t font_line_height, int32_t* out_line_height,
                                 int32_t* out_num, int32_t* out_den);
// An element's font size in whole pixels, a size keyword by the pane's table.
int32_t TPageEditor_FontPixels(TPageEditor* editor, const TStyleReader* reader);
// The depot's page font an INLINE measures and draws its text in (nil: the page's default font).
tova_pix TPageEditor_InlinePageFont(TPageEditor* editor, tova_pix inline_item);

// The style applications by box kind: each fills the box style records of
// the element's box (`box`, nil for the element's own) from its computed
// style: a block its box basics and widths, floats, positioned boxes and
// inline blocks their box basics, a marker its list style type and a line
// break its clear keyword; the others keep their defaults so far. False
// without a style store or when memory runs out.
enum : int32_t {
    TOVA_EDITOR_APPLY_BLOCK = 0,
    TOVA_EDITOR_APPLY_FLOAT = 1,
    TOVA_EDITOR_APPLY_POSITIONED = 2,
    TOVA_EDITOR_APPLY_INLINEBLOCK = 3,
    TOVA_EDITOR_APPLY_IMAGE = 4,
    TOVA_EDITOR_APPLY_TABLE = 5,
    TOVA_EDITOR_APPLY_CAPTION = 6,
    TOVA_EDITOR_APPLY_CELL = 7,
    TOVA_EDITOR_APPLY_COLUMN = 8,
    TOVA_EDITOR_APPLY_MARQUEE = 9,
    TOVA_EDITOR_APPLY_SCROLL = 10,
    TOVA_EDITOR_APPLY_LINEBREAK = 11,
    TOVA_EDITOR_APPLY_MARKER = 12,
};
tova_bool TPageEditor_ApplyBoxStyle(TPageEditor* editor, tova_pix element, int32_t kind, tova_pix box);
