// Formatting contexts: context states, the formatted-everything report and initial block geometry (least form).
#include "tova/libwww/layout/tova_editor_format.h"

#include "tova/libwww/layout/tova_editor_item.h"

void TPageEditor_ResetContextStates(TPageEditor* editor, tova_pix context)
{
    if (!context) return;
    // A walk over the context tree only: float bases hold no contexts of their own here.
    for (tova_pix child = TTree_FirstChild(&editor->fTree, context); child; child = TTree_Next(&editor->fTree, child)) {
        const int32_t id = TPageEditor_ItemTypeID(editor, child);
        if (id >= TOVA_EDITOR_TYPEID_CONTEXT && id <= TOVA_EDITOR_TYPEID_INLINECONTEXT)
            TPageEditor_ResetContextStates(editor, child);
    }
    if (TPageEditor_ItemTypeID(editor, context) != TOVA_EDITOR_TYPEID_CONTEXT) return;
    auto* c = TPageEditor_LockAs<TEditorContext>(editor, context);
    TPageEditorFormatCtx state{};
    state.fDirtyFromY = INT_MAX;
    c->fFormatCtx = state;
    TPageEditor_Unlock(editor, context);
}

void TPageEditor_SetFormatAppendedDone(TPageEditor* editor) { editor->fEditorFlag |= TOVA_EDITOR_FORMATAPPENDEDDONE; }

void TPageEditor_InitBlockGeometry(TPageEditor* editor, tova_pix block)
{
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(editor, block);
    const TEditorBlockBoxStyle style = *box;
    TPageEditor_UnlocateBlockBoxStyle(editor, block);
    auto* b = TPageEditor_LockAs<TEditorBlock>(editor, block);
    b->fX = b->fMargin[TOVA_EDITOR_SIDE_LEFT];
    b->fY = b->fMargin[TOVA_EDITOR_SIDE_TOP];
    b->fWidth = style.fBorderWidth[TOVA_EDITOR_SIDE_LEFT] + style.fBorderWidth[TOVA_EDITOR_SIDE_RIGHT] +
                style.fPadding[TOVA_EDITOR_SIDE_LEFT] + style.fPadding[TOVA_EDITOR_SIDE_RIGHT] +
                (b->fSpecifiedWidth >= 0 ? b->fSpecifiedWidth : 0);
    b->fHeight = style.fBorderWidth[TOVA_EDITOR_SIDE_TOP] + style.fBorderWidth[TOVA_EDITOR_SIDE_BOTTOM] +
                 style.fPadding[TOVA_EDITOR_SIDE_TOP] + style.fPadding[TOVA_EDITOR_SIDE_BOTTOM] +
                 (style.fHeight >= 0 ? style.fHeight : 0);
    TPageEditor_Unlock(editor, block);
}
