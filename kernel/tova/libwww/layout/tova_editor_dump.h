// Layout: the layout tree as text, one item a line, so that a page test whose
// picture changed can say which box moved.
#pragma once

#include "tova/libwww/layout/tova_editor.h"

struct TPageOutline;

// The items below the editor's root, depth first, each on a line of its own
// indented two spaces a level: the item type's name; for an element, its tag
// (from the outline, when given) and the page rectangle of its boxes as
// "x,y wxh" ("unplaced" while an item of it is not placed, "empty" when it
// shows nothing). Writes at most size - 1 bytes and a NUL (out may be nil
// with size 0); returns the length of the whole text.
int32_t TPageEditor_DumpLayout(TPageEditor* editor, TPageOutline* outline, char* out, int32_t size);
