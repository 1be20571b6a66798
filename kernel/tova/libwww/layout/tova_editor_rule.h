// Layout editor: the items of a horizontal rule and of a word-break opportunity.
#pragma once

#include "tova/libwww/layout/tova_editor_append.h"

// A rule is a box of its own with nothing inside; what it draws are its box
// styles (an hr's default inset borders, or the colours and heights the page
// gives it). It is closed as it is made.
tova_bool TPageEditor_AppendRule(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                 tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element);
// A word-break opportunity: an empty atomic inline, so that a line may end
// after it even inside a word; it takes no room on the line.
tova_bool TPageEditor_AppendWordBreak(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                      tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element);
