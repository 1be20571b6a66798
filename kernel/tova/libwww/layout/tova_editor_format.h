// Formatting contexts: the formatting of a page's layout tree, context by
// context in document order, each context walking its float base (entering
// and leaving every item) from a position it keeps, so that a slice can stop
// when its time is used and the next one goes on; dirty marks rewind a
// context's walk, unless the change lies ahead of it.
//
// Only one context is formatted at a time (fFormattingContext); its state
// lives in the editor's fFormatCtx while it is. Nothing is pinned between steps.
#pragma once

#include "tova/libwww/layout/tova_editor.h"

// Resets the format state of every CONTEXT of the context walk from `context`.
void TPageEditor_ResetContextStates(TPageEditor* editor, tova_pix context);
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
// caption left to its table, or a laid-out float whose containing block has
// the width and computed height of its last layout (they are saved in its
// mark otherwise, for the next time).
tova_bool TPageEditor_CanKeepFloatBase(TPageEditor* editor, tova_pix float_base);

// Formats every context completely; false when memory ran out.
tova_bool TPageEditor_FormatAll(TPageEditor* editor);
// One context completely.
tova_bool TPageEditor_FormatContext(TPageEditor* editor, tova_pix context);
// One time slice of the class's foreground time (at least one item); 1 idle, 0 more to do.
int32_t TPageEditor_FormatSlice(TPageEditor* editor);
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
// Clamps a scroll position to the canvas and stores it; true when it changed.
tova_bool TPageEditor_ClampScrollPosition(TPageEditor* editor, int32_t x, int32_t y);
// Adds the item's page position; the position flags above.
int32_t TPageEditor_ItemPosition(TPageEditor* editor, tova_pix pix, int32_t* io_x, int32_t* io_y);
// The canvas of the formatted page into the page layout; true when it changed.
tova_bool TPageEditor_UpdateCanvasSize(TPageEditor* editor);
// The width pass of a float, inline block or self-sizing positioned box (a
// FLOATBASE): the minimum and maximum widths of its content into the first
// two width words of its mark. The walk resumes from `io_walk` (a nil item
// starts at the float base); with a limit of 0 or more it stops once that many
// milliseconds have passed, having handled at least one item. 1 finished, 0
// more to do.
int32_t TPageEditor_SizeSubtree(TPageEditor* editor, TTreeTraverse* io_walk, tova_pix float_base, int32_t limit_ms);
// Drops the column data of every table in the subtree (a pass that failed
// half-way leaves grids that no longer match) and forgets the row marks.
// Paragraphs are passed over. `io_visited`, when given, counts the items seen.
void TPageEditor_ResetTableState(TPageEditor* editor, tova_pix pix, int32_t* io_visited);
// The widths the width pass left in a float base's mark; false when it has no mark.
tova_bool TPageEditor_FloatWidths(TPageEditor* editor, tova_pix float_base, int32_t* out_minimum, int32_t* out_maximum);
