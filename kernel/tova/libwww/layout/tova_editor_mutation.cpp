// Layout-tree repair: moving the items of a paragraph (least form).
#include "tova/libwww/layout/tova_editor_mutation.h"

#include "tova/libwww/layout/tova_editor_item.h"

void TPageEditor_MoveParagraphItems(TPageEditor* editor, tova_pix from, tova_pix first, tova_pix to)
{
    TOVA_ASSERT(!first || TTree_Parent(&editor->fTree, first) == from);
    const uint32_t closed = TPageEditor_Read(editor, from, &TEditorParagraph::fParaFlag) & TOVA_EDITOR_PARA_CLOSED;
    auto* t = TPageEditor_LockAs<TEditorParagraph>(editor, to);
    t->fParaFlag = (t->fParaFlag & ~uint32_t(TOVA_EDITOR_PARA_CLOSED)) | closed;
    TPageEditor_Unlock(editor, to);
    for (tova_pix item = first; item;) {
        const tova_pix next = TTree_Next(&editor->fTree, item);
        if (TPageEditor_ItemTypeID(editor, item) == TOVA_EDITOR_TYPEID_FLOATMARK) {
            TPageEditor_LockAs<TEditorParagraph>(editor, to)->fParaFlag |= TOVA_EDITOR_PARA_HOLDS_FLOATS;
            TPageEditor_Unlock(editor, to);
        }
        TTree_ChainChildBefore(&editor->fTree, to, tova_pix_nil, item);
        item = next;
    }
}
