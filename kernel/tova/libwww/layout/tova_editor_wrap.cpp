// Line wrapping: releasing the lines of a paragraph (least form).
#include "tova/libwww/layout/tova_editor_wrap.h"

#include "tova/libwww/layout/tova_editor_item.h"

void TPageEditor_ReleaseParagraphLines(TPageEditor* editor, tova_pix paragraph, int32_t mode)
{
    (void)mode;
    auto* p = TPageEditor_LockAs<TEditorParagraph>(editor, paragraph);
    const tova_pix lines = p->fLineRoot;
    p->fParaFlag &= ~uint32_t(TOVA_EDITOR_PARA_WRAPPED);
    TPageEditor_Unlock(editor, paragraph);
    if (!lines) return;
    tova_pix line;
    while ((line = TTree_FirstChild(&editor->fTree, lines))) {
        TPageEditor_UncountItem(editor, line);
        TTree_Remove(&editor->fTree, line);
    }
}
