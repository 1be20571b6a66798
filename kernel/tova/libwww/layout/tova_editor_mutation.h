// Layout-tree mutation and repair: one element's or one text node's boxes
// taken out of a laid-out tree, and the containers around them put right,
// so that the tree is again one that building forwards could have made.
//
// The page maker calls these for each element and text node of a changed
// range, children before their parent. None of them allocates.
#pragma once

#include "tova/libwww/layout/tova_editor.h"

// ---- Removal of one element's or text node's boxes ------------------------------------------------
// Whether the element's box is of a kind the removal below takes apart; a
// caller that meets another kind lays the page out again as a whole.
tova_bool TPageEditor_CanRemoveElementBox(TPageEditor* editor, tova_pix element);
// The same for a caller that takes the element's generated content down first.
tova_bool TPageEditor_CanRemoveBoxKind(TPageEditor* editor, tova_pix element);
// Undoes the closing of the element's box: the last paragraph of a block
// opens again, an inline loses its close mark.
void TPageEditor_ReopenElementBox(TPageEditor* editor, tova_pix element);
// Takes the element's box (reopened first) out of the tree and repairs what
// is left; the element item stays, without a box.
void TPageEditor_RemoveElementBox(TPageEditor* editor, tova_pix element);
// The columns, rows and cells a frames-inline frame set made for itself go,
// last first, with their boxes and items (its frames' boxes went before);
// the frame set's own table stays.
void TPageEditor_RemoveFrameSetTable(TPageEditor* editor, tova_pix element);
// Takes the text node's TEXT box out of its paragraph; the node stays.
void TPageEditor_RemoveTextBox(TPageEditor* editor, tova_pix text_node);
// Frees a text-node item that has no box.
void TPageEditor_RemoveTextNodeItem(TPageEditor* editor, tova_pix text_node);
// Clears the element's event target link and removes the target from the depot.
void TPageEditor_ReleaseEventTarget(TPageEditor* editor, tova_pix element);
// The element's event target, when it has one, is marked detached (events
// stop there, the focus passes it over) and drops what its box made of its
// listeners: state observers lose their link, a marquee's listener goes.
// A target placed again takes events again (TPageEditor_RefreshEventTarget).
void TPageEditor_DetachEventTarget(TPageEditor* editor, tova_pix element);
// The layout tree forgets the element wherever it keeps it beside the tree:
// as the element under the pointer (with its press).
void TPageEditor_ForgetElement(TPageEditor* editor, tova_pix element);
// For a layout subtree whose document subtree left the document: each
// element is forgotten and loses its transient state (focus, hover, press,
// active), and queued events aimed into it stop where they stand.
void TPageEditor_ResetDetachedSubtree(TPageEditor* editor, tova_pix item);
// The flow item that stands first for an element or a text node, nil when
// it has none (what a re-made sibling before it is placed in front of).
tova_pix TPageEditor_ElementAnchorItem(TPageEditor* editor, tova_pix item);

// ---- Repair ---------------------------------------------------------------------------------------
// Operations that remove a container return its former parent and, through
// the optional out-arguments, its former neighbours.
void TPageEditor_RemoveParagraph(TPageEditor* editor, tova_pix paragraph);
// Removes the paragraph when it holds nothing, and settles around it.
void TPageEditor_PruneParagraph(TPageEditor* editor, tova_pix paragraph);
// Joins the next paragraph (past float bases) into `paragraph`.
void TPageEditor_MergeParagraphs(TPageEditor* editor, tova_pix paragraph, tova_pix next);
tova_pix TPageEditor_RemoveBlock(TPageEditor* editor, tova_pix block, tova_pix* out_previous, tova_pix* out_next);
// Removes a childless INLINE item.
void TPageEditor_RemoveEmptyInline(TPageEditor* editor, tova_pix inline_item);
void TPageEditor_RemoveBlockRootInline(TPageEditor* editor, tova_pix block);
// Removes a container that is empty and anonymous, and the anonymous
// ancestors that it leaves empty.
void TPageEditor_PruneEmptyAnonymous(TPageEditor* editor, tova_pix item);
// Merges two containers that a removal left side by side: two paragraphs
// become one; anonymous containers of one kind are never left adjacent.
void TPageEditor_MergeAnonymousSiblings(TPageEditor* editor, tova_pix previous, tova_pix next);

// Moves the items of `from` from `first` (nil: none) to the end, in order, to
// the end of `to`; `to` takes the closed bit of `from`. A float that moves
// with its mark stands before `to` afterwards, and what named `from` as the
// float's paragraph names `to`.
void TPageEditor_MoveParagraphItems(TPageEditor* editor, tova_pix from, tova_pix first, tova_pix to);
