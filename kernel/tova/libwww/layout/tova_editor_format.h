// Formatting contexts: the formatting of a page's layout tree, context by
// context in document order, each context walking its float base (entering
// and leaving every item) from a position it keeps, so that a slice can stop
// when its time is used and the next one goes on; dirty marks rewind a
// context's walk, unless the change lies ahead of it.
//
// Only one context is formatted at a time (fFormattingContext); its state
// lives in the editor's fFormatCtx while it is. Nothing is pinned between steps.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/layout/tova_editor.h"

// Resets the format state of every CONTEXT of the context walk from `context`.
void TPageEditor_ResetContextStates(TPageEditor* editor, tova_pix context);
// The same from the nearest CONTEXT above the element's box (the root
// context when it has none): a walk that stood in boxes about to go restarts.
void TPageEditor_ResetElementContexts(TPageEditor* editor, tova_pix element);
// Sets TOVA_EDITOR_FORMATAPPENDEDDONE (the images in view are refreshed by the pane).
void TPageEditor_SetFormatAppendedDone(TPageEditor* editor);
// x and y from the left and top margins, width and height from the borders
// and paddings plus the specified sizes when they are not negative.
void TPageEditor_InitBlockGeometry(TPageEditor* editor, tova_pix block);
// Adds the offsets of the item and its ancestors up to, not including, the
// nearest float base; either pointer may be nil.
void TPageEditor_OffsetInFloatBase(TPageEditor* editor, tova_pix pix, int32_t* io_x, int32_t* io_y);
// After a collapse moved the block holding `item` down, floats placed in it
// before `item` move with it: the bands of `item`'s float base are made again
// from the floats before it at their present places. False when a band cannot
// be made.
tova_bool TPageEditor_MoveFloatsBefore(TPageEditor* editor, tova_pix level, tova_pix item);
// Where the float of `float_base`, anchored at the paragraph, goes when the
// line at `line_y` of the paragraph meets its mark: its margin box in the
// coordinates of the paragraph's float base, and its side; false when the
// base holds no floated block.
tova_bool TPageEditor_FloatSpot(TPageEditor* editor, tova_pix paragraph, tova_pix float_base, int32_t line_y,
                                TRect* out_rect, int32_t* out_side);
// Puts it there, among the bands, and marks its mark placed; false out of memory.
tova_bool TPageEditor_PlaceFloat(TPageEditor* editor, tova_pix paragraph, tova_pix float_base, const TRect* rect,
                                 int32_t side);

// ---- Formatting ---------------------------------------------------------------------------------
enum : int32_t {
    TOVA_EDITOR_POSITION_FIXED = 0x1,
    TOVA_EDITOR_POSITION_OUTOFFLOW = 0x2,  // does not count for the canvas
    TOVA_EDITOR_POSITION_SCROLLX = 0x4,
    TOVA_EDITOR_POSITION_SCROLLY = 0x8,
    TOVA_EDITOR_POSITION_SCROLLMASK = 0xC,
};

// Float-base flags of the reuse of a laid-out float.
enum : uint32_t {
    TOVA_EDITOR_FLOATBASE_WALKED = 0x40,     // a cell or caption that the walk lays out, not only its table
    TOVA_EDITOR_FLOATBASE_REUSABLE = 0x200,  // laid out, and kept while what it depends on stays
    TOVA_EDITOR_FLOATBASE_TOOWIDE = 0x400,   // a block inside no longer fits: not kept
};
// Whether a float base keeps its layout without being walked into: a cell or
// caption left to its table, a laid-out float whose containing block has the
// width and computed height of its last layout (they are saved in its mark
// otherwise, for the next time), or a laid-out cell given the width of its
// last layout (saved in the cell).
tova_bool TPageEditor_CanKeepFloatBase(TPageEditor* editor, tova_pix float_base);
// Whether a cell laid out by the walk still holds that layout: nothing in it
// marked, appended or taken apart since. Its content measure then stands as
// well (measuring takes a paragraph's lines apart, and the cell would have
// to be laid out again).
tova_bool TPageEditor_CellLayoutStands(TPageEditor* editor, tova_pix float_base);

// Formats a table, a marquee's float base or a float base as a whole: its
// width pass at once, then its layout (TPageEditor_LayoutSubtree). The walk
// of a whole context formats every such box it meets so.
tova_bool TPageEditor_FormatSubtreeNow(TPageEditor* editor, tova_pix pix);
// The layout pass of such a subtree, its own width pass done: the steps of
// the format walk without time limit, top table or resumption; the boxes
// inside that need a width pass take it where they stand. A failure resets
// the subtree's tables; at the end the row marks are forgotten.
tova_bool TPageEditor_LayoutSubtree(TPageEditor* editor, tova_pix pix);

// The box computation that entering a block runs, by the block's type (box
// kind with float and position bits) and its element's box code. The block
// of a floated or inline table runs none: the table's own entry step
// (TPageEditor_ApplyTableEntryStyle) sizes it when the walk enters the table.
enum class TPageEditorEntryBox : uint8_t {
    kNone,
    kBlockWidth,
    kFloatWidth,
    kPositioned,
    kPositionedTable,
    kPositionedMarquee,
    kMarqueeWidth,
    kPositionedAtomic,
    kCarrierWidth,
    kScrollingContent,
    kTableStep,
};
TPageEditorEntryBox TPageEditor_EntryBoxOf(int32_t block_type, int32_t box_code);

// Formats every context completely; false when memory ran out.
tova_bool TPageEditor_FormatAll(TPageEditor* editor);
// The frame layout's end for a frameset document. Until frames get panes
// of their own this is the complete format of what the page laid out (a page
// that laid out nothing gets an empty canvas); false when memory ran out.
tova_bool TPageEditor_FinishFrames(TPageEditor* editor);
// One context completely.
tova_bool TPageEditor_FormatContext(TPageEditor* editor, tova_pix context);
// One time slice of incremental formatting (at least one item); 1 idle, 0
// more to do or nothing to report.
int32_t TPageEditor_FormatSlice(TPageEditor* editor);
// The next context to format in document order from the root context, or
// after `*io_context`: a context that was marked is rewound to its restart
// point first, unless the change lies ahead of its running walk. The context
// (nil: none) into `*io_context`; 0 found or more may come, 1 idle (all
// formatted), 3 failed (memory).
int32_t TPageEditor_NextContextToFormat(TPageEditor* editor, tova_pix* io_context);
// Whether some context's walk stands between slices or a context waits to be
// formatted. The walk of a context is kept in the context between slices, so
// the editor's own walk position is nil outside a slice.
tova_bool TPageEditor_IsFormatPending(TPageEditor* editor);
// Where the context's walk starts again: its float base when it needs format
// as a whole, else the outermost box that depends on all its content around
// the first block or paragraph not formatted (or that item itself); nil when
// everything is formatted.
tova_pix TPageEditor_RestartPoint(TPageEditor* editor, tova_pix context);
// The contexts above the item become dirty from y on.
void TPageEditor_MarkDirty(TPageEditor* editor, tova_pix pix, int32_t y);
// Every CONTEXT of the context walk from `context` needs format.
void TPageEditor_InvalidateContextTree(TPageEditor* editor, tova_pix context);
// Every CONTEXT of the context walk from `context` forgets where its walk
// stood (no item of its state is kept) and is formatted again from its float
// base; what was appended to it no longer counts as waiting.
void TPageEditor_ResetFormatContexts(TPageEditor* editor, tova_pix context);
// The item that stands for an element in the formatted tree: its box or the
// box of its nearest ancestor element that has one (for an inline, the item
// that holds its content in a paragraph); nil when there is none.
tova_pix TPageEditor_ElementContextItem(TPageEditor* editor, tova_pix element);
// True when the element's box has its final geometry: its blocks formatted,
// its paragraphs wrapped, its context neither marked nor walking towards it.
tova_bool TPageEditor_IsElementFormatted(TPageEditor* editor, tova_pix element);
// Every CONTEXT of the element's nearest context needs format, the float
// bases on the way there are laid out again; true.
tova_bool TPageEditor_InvalidateElementContext(TPageEditor* editor, tova_pix element);
// The float bases that hold the boxes of the elements below `subtree` are
// laid out again.
void TPageEditor_ResetFloatBaseStates(TPageEditor* editor, tova_pix subtree);
// Those of `from` (an element below `subtree`) and, unless `from_only`, of
// the elements after it below `subtree`; all of them when `from` is not below it.
void TPageEditor_ResetFloatBaseStatesFrom(TPageEditor* editor, tova_pix subtree, tova_pix from,
                                          tova_bool from_only = tova_false);
// Clamps a scroll position to the canvas and stores it; true when it changed.
tova_bool TPageEditor_ClampScrollPosition(TPageEditor* editor, int32_t x, int32_t y);
// Adds the item's page position; the position flags above.
int32_t TPageEditor_ItemPosition(TPageEditor* editor, tova_pix pix, int32_t* io_x, int32_t* io_y);
// An item's page position as the climb to the root sums it, before the scroll
// and the clamp: a walk over a nest carries an outer box's down to the boxes
// inside it, whose climbs then stop there.
struct TEditorKnownPlace {
    tova_pix fPix;
    int64_t fX, fY;
    int32_t fFlags;
    const TEditorKnownPlace* fAlso;  // another place the climb may meet first, or nil
};
// TPageEditor_ItemPosition climbing no further than `known` (may be nil);
// `out_place` (may be nil) receives the item's own.
int32_t TPageEditor_ItemPositionFrom(TPageEditor* editor, tova_pix pix, const TEditorKnownPlace* known,
                                     TEditorKnownPlace* out_place, int32_t* io_x, int32_t* io_y);
// The canvas of the formatted page into the page layout; true when it changed.
tova_bool TPageEditor_UpdateCanvasSize(TPageEditor* editor);
// The width pass of a float, inline block or self-sizing positioned box (a
// FLOATBASE): the minimum and maximum widths of its content into the first
// two width words of its mark. The walk resumes from `io_walk` (a nil item
// starts at the float base); with a limit of 0 or more it stops once that many
// milliseconds have passed, having handled at least one item. 1 finished, 0
// more to do, -1 failed (memory): the walk is ended and the tables of the
// float base are reset.
int32_t TPageEditor_SizeSubtree(TPageEditor* editor, TTreeTraverse* io_walk, tova_pix float_base, int32_t limit_ms);
// Whether an inline block's width is measured from its content where its
// line is measured (its width is automatic): a width pass that meets its
// float base leaves it to the paragraph that holds its mark.
tova_bool TPageEditor_InlineBlockMeasuredOnItsLine(TPageEditor* editor, tova_pix float_base);
// Drops the column data of every table in the subtree (a pass that failed
// half-way leaves grids that no longer match) and forgets the row marks.
// Paragraphs are passed over. `io_visited`, when given, counts the items seen.
void TPageEditor_ResetTableState(TPageEditor* editor, tova_pix pix, int32_t* io_visited);
// What the table width computation reads of one box: its widths and its
// box around them. The computation is chosen by the block's type and its
// element's box code; a floated block, inline block or table box adds the
// widths of its content (from its float base's mark or its table).
struct TPageEditorBlockWidths {
    int32_t fWidth;     // in pixels, -1 automatic (a percentage waits for the room)
    int32_t fMinWidth;  // of its style
    int32_t fMaxWidth;  // of its style, INT_MAX none
    int32_t fContentMin;
    int32_t fContentMax;
};
struct TPageEditorBlockBoxInfo {
    tova_pix fLink;  // always cleared here
    int32_t fMargin[4];
    int32_t fBorderWidth[4];
    int32_t fPadding[4];
    tova_bool fBorderBox;  // its width counts its borders and paddings
};
// False, and nothing filled, for a block of a type or box code that has no
// width computation (reported as a broken invariant) or when a table's
// measure fails; the root block is reported too, and gets the page layout's
// content width.
tova_bool TPageEditor_BlockWidthInfo(TPageEditor* editor, tova_pix context, tova_pix item,
                                     TPageEditorBlockWidths* out_widths, TPageEditorBlockBoxInfo* out_info);
// The widths the width pass left in a float base's mark; false when it has no mark.
tova_bool TPageEditor_FloatWidths(TPageEditor* editor, tova_pix float_base, int32_t* out_minimum, int32_t* out_maximum);
// The same widths with the float's own margins, borders and paddings: the room it takes beside lines.
tova_bool TPageEditor_FloatBoxWidths(TPageEditor* editor, tova_pix float_base, int32_t* out_minimum,
                                     int32_t* out_maximum);
