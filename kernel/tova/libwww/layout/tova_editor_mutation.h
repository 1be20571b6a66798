// Layout-tree repair: what the layout tree building uses of it.
//
// Least form: the repair of the layout tree after document changes is not
// built yet; moving a paragraph's items is, as the paragraph split needs it.
#pragma once

#include "tova/libwww/layout/tova_editor.h"

// Moves the items of `from` from `first` (nil: none) to the end, in order, to
// the end of `to`; `to` takes the closed bit of `from`.
void TPageEditor_MoveParagraphItems(TPageEditor* editor, tova_pix from, tova_pix first, tova_pix to);
