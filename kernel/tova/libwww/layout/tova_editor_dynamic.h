// Dynamic restyle: an element of a laid-out page takes a new declared style;
// the boxes of its subtree are restyled in place, and the size of the change
// decides whether the page is redrawn, repositioned, reformatted from the
// element's context or the element re-made by the page maker.
//
// A restyle formats nothing itself: reformatting goes through the formatting
// contexts, re-making through the page maker's restyle request. The element
// is pinned only while its declared style is compared and replaced: the
// style applications of the walk allocate and move blocks.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/layout/tova_editor.h"

// Flag of the subtree walk: some element started blinking, which needs at least a reformat.
enum : uint32_t { TOVA_EDITOR_RESTYLE_STARTED_BLINKING = 0x1 };

// The whole restyle of one element (`doc_element` is its document-tree
// element, which a re-make names); false when memory runs out.
tova_bool TPageEditor_ReplaceStyle(TPageEditor* editor, tova_pix doc_element, tova_pix element,
                                   const TElementStyleRef* new_style, tova_bool redraw_now);
// Compares and assigns only: the caller's level is raised to the change's
// and its bits or-ed in. A level 2 needs the old area to redraw: without
// `out_old_area` it becomes 3, with it the element's area is stored there.
tova_bool TPageEditor_CompareReplaceStyle(TPageEditor* editor, tova_pix element, const TElementStyleRef* new_style,
                                          int32_t* io_level, uint32_t* io_bits, TRect* out_old_area);
// Acts on a change that TPageEditor_CompareReplaceStyle found (the area
// to redraw for a reposition): restyles the subtree and redraws,
// repositions, reformats or has the page maker make the element again. The
// level acted on (a declined re-make is a reformat), -1 without memory.
// `cause` names the change in the debug output.
int32_t TPageEditor_ActOnStyleChange(TPageEditor* editor, tova_pix doc_element, tova_pix element, int32_t level,
                                     uint32_t bits, const TRect* area, tova_bool redraw_now,
                                     const char* cause = "ReplaceStyle");
// One value of the element's declared style changed (the tuple, with its
// own flag): the page is brought up to date as the value's change level
// asks, the debug output naming "ChangeStyle". True when done, also when the
// value was the one it had (nothing is redrawn then); false when the new
// style could not be written or the restyle failed (the old style stays).
tova_bool TPageEditor_ChangeStyle(TPageEditor* editor, tova_pix doc_element, tova_pix element,
                                  const TStyleTuple* tuple);
// Re-applies the styles of every element of the subtree in document order.
tova_bool TPageEditor_RestyleSubtree(TPageEditor* editor, tova_pix element, uint32_t* out_flags);
// Re-runs, for one element's box, what the tree builder applied when it appended it, by bind type.
tova_bool TPageEditor_RestyleElementBox(TPageEditor* editor, tova_pix element);
// The element's style for a form control's box (its widget follows with the forms).
tova_bool TPageEditor_RestyleFormControl(TPageEditor* editor, tova_pix element);
// True when the page maker takes the request to make the element again.
tova_bool TPageEditor_RequestRemake(TPageEditor* editor, tova_pix doc_element, tova_pix element);

// The buffer's name byte says which style: the element's computed tuple of
// it, or the undefined enum when it has none (false then, and for an item
// that is no element).
tova_bool TPageEditor_ReadStyle(TPageEditor* editor, tova_pix element, TStyleTuple* buffer);
tova_bool TPageEditor_ReadStyleTuple(const TElementStyleRef* style, TElementStyleStore* store, TStyleTuple* buffer);
// Keeps the name: type 0, the anonymous enum, no payload.
void TPageEditor_ClearStyleTuple(TStyleTuple* buffer);

// Sets (bit 0x20 of `phase`) or clears the blink phase of every element of the subtree.
void TPageEditor_SetBlinkPhase(TPageEditor* editor, tova_pix element, uint32_t phase);
// A blinking element that was shown before its restyle stays shown.
void TPageEditor_KeepBlinkPhase(TPageEditor* editor, tova_pix element);

// The new declared style through the depot's debug printer, when it has one.
void TPageEditor_DumpReplacedStyle(TPageEditor* editor, const TElementStyleRef* style);

// The contexts of the element's subtree follow their z-index; true when the
// element's context moved among its siblings or one below changed.
tova_bool TPageEditor_RestyleZOrder(TPageEditor* editor, tova_pix element, tova_bool whole_subtree);
// One element's context takes the z-index (kind: TOVA_EDITOR_ZKIND_INDEX or
// _AUTO): changed when the index differs, moved when contexts changed their
// parent; skip is the element context's skip flag. Nothing without a context.
void TPageEditor_UpdateElementZ(TPageEditor* editor, tova_pix element, int32_t z, int32_t kind, tova_bool* out_changed,
                                tova_bool* out_moved, int32_t* out_skip);
// Whether the element's specified style sets outline-width or
// outline-offset to "inherit"; false for a text node.
tova_bool TPageEditor_InheritsOutline(TPageEditor* editor, tova_pix item);
