// Formatting contexts: context states, the formatted-everything report and initial block geometry (least form).
#include "tova/libwww/layout/tova_editor_format.h"

#include <climits>

#include "tova/libwww/depot/tova_depot_image_view.h"
#include "tova/libwww/layout/tova_editor_item.h"

namespace {

void ResetContextState(TPageEditor* editor, tova_pix context)
{
    TPageEditorFormatCtx state = TPageEditor_Read(editor, context, &TEditorContext::fFormatCtx);
    // A table sized in slices gives back what its width pass made.
    if (state.fTopTablePix) {
        TPageEditor_ResetTableState(editor, state.fTopTablePix, nullptr);
        editor->fEditorFlag &= ~uint32_t(TOVA_EDITOR_TOPTABLE_WIDTHPASS);
    }
    // Where the walk stood goes; the marks and where the change began stay,
    // so that what was marked is formatted again.
    const uint32_t marks = TOVA_EDITOR_FORMATCTX_DIRTY | TOVA_EDITOR_FORMATCTX_NEEDFORMAT | TOVA_EDITOR_FORMATCTX_APPENDED;
    TPageEditorFormatCtx reset{};
    reset.fFlag = state.fFlag & marks;
    reset.fDirtyFromY = state.fDirtyFromY;
    TPageEditor_EditAs<TEditorContext>(editor, context, [&](TEditorContext* c) { c->fFormatCtx = reset; });
}

}  // namespace

void TPageEditor_ResetContextStates(TPageEditor* editor, tova_pix context)
{
    TPageEditor_ForEachContextItem(editor, context, [editor](tova_pix c, int32_t id) {
        if (id == TOVA_EDITOR_TYPEID_CONTEXT) ResetContextState(editor, c);
        return true;
    });
}

void TPageEditor_ResetElementContexts(TPageEditor* editor, tova_pix element)
{
    tova_pix context = tova_pix_nil;
    for (tova_pix p = element ? TPageEditor_ElementContextItem(editor, element) : tova_pix_nil; p && !context;
         p = TTree_Parent(&editor->fTree, p))
        if (TPageEditor_ItemTypeID(editor, p) == TOVA_EDITOR_TYPEID_CONTEXT) context = p;
    TPageEditor_ResetContextStates(editor, context ? context : editor->fContextRoot);
}

void TPageEditor_SetFormatAppendedDone(TPageEditor* editor)
{
    editor->fEditorFlag |= TOVA_EDITOR_FORMATAPPENDEDDONE;
    // The pictures now have their places: those in view may load and decode.
    if (editor->fPane) TBrowserPane_RefreshImagesInView(editor->fPane, tova_pix_nil, tova_false);
}

void TPageEditor_InitBlockGeometry(TPageEditor* editor, tova_pix block)
{
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(editor, block);
    const TEditorBlockBoxStyle style = *box;
    TPageEditor_UnlocateBlockBoxStyle(editor, block);
    auto* b = TPageEditor_LockAs<TEditorBlock>(editor, block);
    b->fX = b->fMargin[TOVA_EDITOR_SIDE_LEFT];
    b->fY = b->fMargin[TOVA_EDITOR_SIDE_TOP];
    // Each length may be near the largest: the sums stop there.
    auto fit = [](int64_t v) { return int32_t(v > INT_MAX ? INT_MAX : v < -INT_MAX ? -INT_MAX : v); };
    b->fWidth = fit(int64_t(style.fBorderWidth[TOVA_EDITOR_SIDE_LEFT]) + style.fBorderWidth[TOVA_EDITOR_SIDE_RIGHT] +
                    style.fPadding[TOVA_EDITOR_SIDE_LEFT] + style.fPadding[TOVA_EDITOR_SIDE_RIGHT] +
                    (b->fSpecifiedWidth >= 0 ? b->fSpecifiedWidth : 0));
    b->fHeight = fit(int64_t(style.fBorderWidth[TOVA_EDITOR_SIDE_TOP]) + style.fBorderWidth[TOVA_EDITOR_SIDE_BOTTOM] +
                     style.fPadding[TOVA_EDITOR_SIDE_TOP] + style.fPadding[TOVA_EDITOR_SIDE_BOTTOM] +
                     (style.fHeight >= 0 ? style.fHeight : 0));
    TPageEditor_Unlock(editor, block);
}

void TPageEditor_OffsetInFloatBase(TPageEditor* editor, tova_pix pix, int32_t* io_x, int32_t* io_y)
{
    // Summed wide: offsets past the largest position end there rather than
    // wrapping to the other side of the page.
    int64_t dx = 0, dy = 0;
    for (tova_pix p = pix; p; p = TTree_Parent(&editor->fTree, p)) {
        int64_t x = 0, y = 0;
        switch (TPageEditor_ItemTypeID(editor, p)) {
        case TOVA_EDITOR_TYPEID_FLOATBASE: p = tova_pix_nil; break;
        case TOVA_EDITOR_TYPEID_BLOCK:
            x = TPageEditor_Read(editor, p, &TEditorBlock::fX);
            y = TPageEditor_Read(editor, p, &TEditorBlock::fY);
            break;
        case TOVA_EDITOR_TYPEID_PARAGRAPH:
            x = TPageEditor_Read(editor, p, &TEditorParagraph::fX);
            y = TPageEditor_Read(editor, p, &TEditorParagraph::fY);
            break;
        case TOVA_EDITOR_TYPEID_TCAPTION:
            x = TPageEditor_Read(editor, p, &TEditorTCaption::fX);
            y = TPageEditor_Read(editor, p, &TEditorTCaption::fY);
            break;
        case TOVA_EDITOR_TYPEID_TABLE: {
            const auto* t = TPageEditor_LockAs<TEditorTable>(editor, p);
            // Its parts lie in its drawn box, which the grid offsets place.
            x = int64_t(TEditorTable_Word(t, TOVA_EDITOR_TABLE_X)) + TEditorTable_Word(t, TOVA_EDITOR_TABLE_GRIDX);
            y = int64_t(TEditorTable_Word(t, TOVA_EDITOR_TABLE_Y)) + TEditorTable_Word(t, TOVA_EDITOR_TABLE_GRIDY);
            TPageEditor_Unlock(editor, p);
            break;
        }
        case TOVA_EDITOR_TYPEID_TCELL: {
            const auto* c = TPageEditor_LockAs<TEditorTCell>(editor, p);
            x = TEditorTCell_Word(c, TOVA_EDITOR_TCELL_X);
            y = TEditorTCell_Word(c, TOVA_EDITOR_TCELL_Y);
            TPageEditor_Unlock(editor, p);
            break;
        }
        default: break;
        }
        // A block not placed yet keeps INT_MIN as its y: it counts as 0.
        if (y == INT_MIN) y = 0;
        dx += x;
        dy += y;
        if (!p) break;
    }
    const auto clamped = [](int64_t v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int32_t(v); };
    if (io_x) *io_x = clamped(*io_x + dx);
    if (io_y) *io_y = clamped(*io_y + dy);
}
