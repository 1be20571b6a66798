// The page editor's layout tree as the search and the selected text read it:
// the layout's own records, with the ids of the three item types read here.
#pragma once

#include "tova/libwww/layout/tova_editor_item.h"

namespace tova2 {

enum : int32_t {
    TOVA_EDITOR_ITEM_PARAGRAPH = TOVA_EDITOR_TYPEID_PARAGRAPH,
    TOVA_EDITOR_ITEM_TEXT = TOVA_EDITOR_TYPEID_TEXT,
    TOVA_EDITOR_ITEM_LINE_BREAK = TOVA_EDITOR_TYPEID_LINEBREAK,
};

}  // namespace tova2
