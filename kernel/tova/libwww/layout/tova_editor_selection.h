// Layout editor: the page's text selection (all, by a rectangle of the view,
// cleared, written out as text) and the in-page search that selects what it
// finds.
//
// The selection is the editor's two ends, anchor and focus, each a document
// node's position, so that it outlives the boxes made for the nodes: a text
// node, TOVA_DOWN and a byte offset into the page's text store; or an
// element, TOVA_DOWN before it or TOVA_UP after it, and 0. It is empty
// without an anchor item and collapsed when both ends are equal.
// Texts are in the character set of the page's text store; the store stays
// pinned only inside one call.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_draw.h"

// Find flags.
enum : uint32_t {
    TOVA_EDITOR_FIND_BACKWARDS = 0x1,
    TOVA_EDITOR_FIND_IGNORECASE = 0x2,  // ASCII letters of either case
    TOVA_EDITOR_FIND_WHOLEWORD = 0x4,
    TOVA_EDITOR_FIND_WRAP = 0x8,       // once more over the whole page when nothing is found
    TOVA_EDITOR_FIND_FROMSTART = 0x10,  // forwards from the page's start, not from the selection
    TOVA_EDITOR_FIND_TOEND = 0x20,      // backwards from the page's end, not from the selection
};

// Replaces the selection; with redraw the view is painted again when the old
// or the new selection shows something.
void TPageEditor_SetSelection(TPageEditor* editor, const TPageEditorSelectionEnd* anchor,
                              const TPageEditorSelectionEnd* focus, tova_bool redraw);
void TPageEditor_ClearSelection(TPageEditor* editor, tova_bool redraw);
// The node position a hit gives: a text's hit, its text node at the same
// offset; another box's, the element it is made for, before it at offset 0
// and after it otherwise. A node position stays as it is; a box of no node
// keeps its box position.
void TPageEditor_PosFromHit(TPageEditor* editor, const TPageEditorSelectionEnd* hit, TPageEditorSelectionEnd* out);
// The layout box and offset a position stands for: a text node's text at the
// same offset; an element's box (an inline's flow item, after an inline box
// its close mark) at 0 before it and 1 after it; a box position as it is.
void TPageEditor_PosToBox(TPageEditor* editor, const TPageEditorSelectionEnd* pos, tova_pix* out_box,
                          int32_t* out_offset);
// A stored end as the drawing walk orders it: its box, offset and direction.
void TPageEditor_SelectionBoxPos(TPageEditor* editor, const TPageEditorSelectionEnd* pos, TEditorDrawPos* out);
// Document order: 0 when the first position precedes or equals the second, 1 when it follows.
int32_t TPageEditor_ComparePos(TPageEditor* editor, const TPageEditorSelectionEnd* a, const TPageEditorSelectionEnd* b);
// From the start of the page's first text to the end of its last; nothing
// on a page without text.
void TPageEditor_SelectAll(TPageEditor* editor, tova_bool redraw);
// From the first to the last character of text that the rectangle (view
// coordinates) meets, to the character under its left and right edges; an
// empty selection when it meets none.
void TPageEditor_SelectRect(TPageEditor* editor, const TRect* view_rect, tova_bool redraw);
// The text position at a point of the view, read from the lines there: the
// character boundary nearest to it in the text under it (a multi-byte
// character is never split), a replaced item under it at 0, else the nearer
// end of the nearest line in its height band, else the end of what lies
// nearest above it (a block at 1), else the start of the block it is in.
// The item is nil without a laid-out page. A selection given a position
// that is not in a text takes the text boundary beside it.
void TPageEditor_PositionAt(TPageEditor* editor, int32_t x, int32_t y, TPageEditorSelectionEnd* out);
// The offset of the character boundary nearest to x in a placed text
// fragment standing at fragment_x, measured with the inline's font; -1 when
// x lies right of the whole fragment.
int32_t TPageEditor_TextOffsetAt(TPageEditor* editor, tova_pix inline_item, int32_t x, tova_pix fragment,
                                 int32_t fragment_x);
// A selection by the pointer: anchor and focus at the text position at a
// view point, without a redraw (nothing when the page has no text).
void TPageEditor_BeginSelectionAt(TPageEditor* editor, int32_t x, int32_t y);
// The focus moves to the text position at a view point, with a redraw; nothing without an anchor.
void TPageEditor_ExtendSelectionTo(TPageEditor* editor, int32_t x, int32_t y);
// The focus goes back to the anchor, with a redraw; nothing when empty or collapsed.
void TPageEditor_CollapseSelection(TPageEditor* editor);
// True when the selection holds text (its ends differ).
tova_bool TPageEditor_IsSelected(TPageEditor* editor);
// The selected text in a new string the caller owns: the separator between
// paragraphs and at line breaks, a space between the cells of a table row.
// With a byte limit (negative: none) the text ends at the last character
// boundary within it. Nil when nothing is selected or memory runs out.
TString TPageEditor_SelectionText(TPageEditor* editor, const char* separator, int32_t limit);
// Finds the pattern (length in bytes, negative: up to its NUL; in `charset`,
// negative: the text store's) as the flags say, forwards from just after the
// selection's anchor or backwards to the last match before the selection;
// selects it, brings it into the pane's view and answers true. A match never
// spans an element that is not inline. False when nothing is found, for an empty pattern or
// one the text store's set cannot hold, and without memory.
tova_bool TPageEditor_Find(TPageEditor* editor, const char* pattern, int32_t length, int32_t charset, uint32_t flags);
