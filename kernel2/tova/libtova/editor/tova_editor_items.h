// The page editor's layout tree as the search and the selected text read it.
// Layout builds the tree; only the few fields read here are declared.
//
// Every item's data begins with a pointer to its type record, whose first
// word is the type id. A paragraph's children are its text items; a text
// item names a span of the document's one text buffer.
#pragma once

#include "tova/libtova/coll/tova_coll_tree.h"

namespace tova2 {

enum : int32_t {
    TOVA_EDITOR_ITEM_PARAGRAPH = 18,
    TOVA_EDITOR_ITEM_TEXT = 20,
    TOVA_EDITOR_ITEM_LINE_BREAK = 27,
};

struct TEditorItemType {
    int32_t fID;
};

// The type pointer lives only in the tree's own pages and never crosses a
// boundary, so it keeps the host's pointer width.
struct TEditorItem {
    const TEditorItemType* fType;
};

struct TEditorTextItem {
    TEditorItem fItem;
    int32_t fStart;  // in the document's text buffer
    int32_t fLength;
};

struct TEditorDocument {
    tova_vhandle fText;  // the text buffer
    int32_t fCharSet;
};

struct TPageEditor {
    TTree fTree;
    tova_pix fRoot;
    TEditorDocument* fDocument;  // nil: none
    int32_t fAnchor;             // -1: nothing selected
    int32_t fFocus;
};

}  // namespace tova2
