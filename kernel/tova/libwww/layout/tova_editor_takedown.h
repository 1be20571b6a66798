// Layout tree: taking a laid-out page's boxes down, so that the page maker
// can lay the page out again from a changed document tree.
//
// The element items that document elements link stay: a script holds their
// event targets and listeners, and the page maker places the same items
// again. They leave the tree without a box; everything else of the layout
// tree (boxes, text nodes, contexts, generated content, the root element)
// goes, and the editor starts its page over.
#pragma once

#include "tova/libwww/layout/tova_editor.h"

// Takes the element item out of the tree and forgets its box, so that the
// page maker can place it again; its event target and styles stay. Nil and
// items that are no element are left alone.
void TPageEditor_KeepElementItem(TPageEditor* editor, tova_pix element);

// Frees every item still linked under the tree's root and what kept
// element items hold besides themselves, then sets the editor's page state
// back to an empty page. Event targets of the freed element items are
// removed from the depot. `kept` are the items TPageEditor_KeepElementItem
// took out (count of them, none when nil).
void TPageEditor_TakeDownLayout(TPageEditor* editor, const tova_pix* kept, int32_t count);

// The item of a document element that goes for good, with its event target,
// when no box holds it any more (one still in the tree stays until the page goes).
void TPageEditor_RemoveElementItem(TPageEditor* editor, tova_pix element);

// Unlinks and frees the item with its subtree and what hangs beside it (a
// block's root inline, a paragraph's lines, a float base's bands, a table's
// record), each item uncounted first.
void TPageEditor_FreeItem(TPageEditor* editor, tova_pix item);
