// What line breaking and paragraph wrapping share inside the layout: the
// replaced-object words and the inline style records of an inline.
#pragma once

#include "tova/libwww/layout/tova_editor_private.h"

namespace tova2 {

// What IMAGE, INPUT, EMBED and IFRAME begin with.
struct TEditorReplacedItem {
    TEditorItemHeader fHeader;
    TEditorReplacedWords fReplaced;
};

// A copy of an inline's style record (the default record for nil).
inline TEditorInlineStyle WrapInlineStyle(TPageEditor* self, tova_pix in_inline)
{
    TEditorInlineStyle style;
    const tova_pix ref = in_inline != tova_pix_nil ? ReadItem<TEditorInlineItem>(self, in_inline).fStyle : tova_pix_nil;
    TPageEditor_CopyStyleEx(self, ref, &style, TOVA_EDITOR_STYLEEX_INLINE);
    return style;
}

}  // namespace tova2
