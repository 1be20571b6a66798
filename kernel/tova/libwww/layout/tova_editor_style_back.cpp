// Layout styles: a block's extension record (background, border colours and
// styles, clip, overflow, visibility, outline) and its background image.
#include <climits>

#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/depot/tova_depot_image_draw.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_style_box.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

// Gives the held image back to the depot and sets the handle to nil, so a second call finds
// nothing to remove. Without a depot the handle is simply dropped.
void ReleaseImage(TPageEditor* editor, tova_pix* io_image)
{
    if (*io_image && editor->fPageDepot) TPageDepot_RemoveBackgroundImage(editor->fPageDepot, *io_image);
    *io_image = tova_pix_nil;
}

// The editor class's hook decides the visibility when one is set; a missing class or an unset hook
// falls back to the computed style.
int32_t VisibilityOf(TPageEditor* editor, tova_pix block, const TStyleReader* reader)
{
    return editor->fClass && editor->fClass->fVisibilityOf ? editor->fClass->fVisibilityOf(editor, block, reader)
                                                           : TStyleReader_Visibility(reader);
}

// The fields both the root's and other blocks' records take, in that order.
void FillBackAndClip(TPageEditor* editor, tova_pix block, const TStyleReader* reader, TEditorBlockExStyle* ex,
                     uint32_t* io_flags)
{
    TEditorBackgroundStyle& back = ex->fBack;
    // Each of the two coordinates is stored together with its unit, since the number alone does
    // not tell a percentage from a length.
    for (int32_t which = 0; which < 2; ++which)
        back.fPosition[which] = TStyleReader_BackgroundPosition(reader, which, &back.fPositionUnit[which]);
    back.fRepeat = TStyleReader_BackgroundRepeat(reader);
    back.fColor = TStyleReader_BackgroundColor(reader);
    TStyleReader_BorderColors(reader, back.fBorderColor);
    TStyleReader_BorderStyles(reader, back.fBorderStyle);
    // The bit tells whether fClip means anything. A failed read leaves the old rectangle in the
    // record, so the bit has to be cleared, or a clip from an earlier style would stay in force.
    if (TPageEditor_ReadClip(reader, ex->fClip)) *io_flags |= TOVA_EDITOR_BLOCK_HAS_CLIP;
    else *io_flags &= ~uint32_t(TOVA_EDITOR_BLOCK_HAS_CLIP);
    ex->fOverflow = TStyleReader_Overflow(reader);
    if (ex->fOverflow == TOVA_STYLE_ENUM_VISIBLE) *io_flags &= ~uint32_t(TOVA_EDITOR_BLOCK_OVERFLOW_CLIPPED);
    else *io_flags |= TOVA_EDITOR_BLOCK_OVERFLOW_CLIPPED;
    ex->fVisibility = VisibilityOf(editor, block, reader);
}

// Works on a local copy of the block's flags and writes the whole word back at the end, so a flag
// set on the block by a call made in between would be lost. Answers false for lack of memory
// alone: after another image failure the block goes on without an image and counts as filled.
tova_bool Fill(TPageEditor* editor, tova_pix element, tova_pix block, const TStyleReader* reader,
               TEditorBlockExStyle* ex, bool root)
{
    uint32_t flags = TPageEditor_Read(editor, block, &TEditorBlock::fBlockFlag);
    // The root asks for its image first: a failed request leaves the rest of
    // its record as it was.
    int32_t attachment = TOVA_STYLE_ENUM_SCROLL;
    int32_t code = TOVA_E_OK;
    if (root) code = TPageEditor_UpdateBackgroundImage(editor, element, reader, &ex->fBack.fImage, &attachment);
    if (code != TOVA_E_NOMEM) {
        // For a block that is not the root this runs before the image request, so its colours,
        // clip and overflow are up to date even when that request runs out of memory.
        FillBackAndClip(editor, block, reader, ex, &flags);
        if (!root) {
            (void)TStyleReader_OutlineColor(reader, &ex->fOutlineColor);
            ex->fOutlineStyle = TOVA_STYLE_ENUM_NONE;
            ex->fOutlineWidth = 0;
            ex->fOutlineOffset = 0;
            code = TPageEditor_UpdateBackgroundImage(editor, element, reader, &ex->fBack.fImage, &attachment);
            if (ex->fBack.fImage) flags |= TOVA_EDITOR_BLOCK_HAS_BGIMAGE;
            else flags &= ~uint32_t(TOVA_EDITOR_BLOCK_HAS_BGIMAGE);
        }
        ex->fBack.fAttachment = attachment;
    }
    TPageEditor_EditAs<TEditorBlock>(editor, block, [&](TEditorBlock* b) { b->fBlockFlag = flags; });
    return code == TOVA_E_NOMEM ? tova_false : tova_true;
}

}  // namespace

// Makes the held image match the style. The attachment is written on every path. With no image in
// the style, or no depot, the old image is released and the answer is OK; a failed request also
// releases it and passes the code on. So after a failure *io_image is nil and does not name the
// former image.
int32_t TPageEditor_UpdateBackgroundImage(TPageEditor* editor, tova_pix element, const TStyleReader* reader,
                                          tova_pix* io_image, int32_t* out_attachment)
{
    *out_attachment = TStyleReader_BackgroundAttachment(reader);
    const tova_handle url = TStyleReader_BackgroundImage(reader);
    TPageDepot* depot = editor->fPageDepot;
    if (!url.fId || !depot) {
        ReleaseImage(editor, io_image);
        return TOVA_E_OK;
    }
    tova_pix made = tova_pix_nil;
    const int32_t code = TPageDepot_AddBackgroundImage(depot, TURLString{url.fId}, uintptr_t(element),
                                                       *out_attachment == TOVA_STYLE_ENUM_FIXED, &made);
    if (code != TOVA_E_OK) {
        ReleaseImage(editor, io_image);
        return code;
    }
    // The new image is added before the old one goes. Holding 7 and getting 9 releases 7 and
    // stores 9; getting 7 again releases nothing, since that would remove the very image about to
    // be stored.
    if (made != *io_image) ReleaseImage(editor, io_image);
    *io_image = made;
    return TOVA_E_OK;
}

// Answers false, with out_clip untouched, when the style has no clip.
tova_bool TPageEditor_ReadClip(const TStyleReader* reader, int32_t out_clip[4])
{
    int32_t values[4], units[4];
    tova_bool automatic[4];
    if (!TStyleReader_Clip(reader, values, units, automatic)) return tova_false;
    for (int32_t side = 0; side < 4; ++side) {
        // The computed style holds every side that is no auto in whole pixels.
        TOVA_ASSERT_MSG(automatic[side] || units[side] == TOVA_STYLE_UNIT_PX, "units[i] == TOVA_STYLE_UNIT_PX");
        const bool low = side == TOVA_EDITOR_SIDE_TOP || side == TOVA_EDITOR_SIDE_LEFT;
        // An auto side is put at the far end of the number range so that it cuts nothing: with top
        // auto and right 50 the result is INT_MIN and 50. Code that adds an offset to a side must
        // allow for these extremes, which overflow easily.
        out_clip[side] = automatic[side] ? (low ? INT_MIN : INT_MAX) : values[side];
    }
    return tova_true;
}

tova_bool TPageEditor_FillBlockExStyle(TPageEditor* editor, tova_pix element, tova_pix block, const TStyleReader* reader,
                                       TEditorBlockExStyle* io_ex)
{
    return Fill(editor, element, block, reader, io_ex, false);
}

tova_bool TPageEditor_FillRootBlockExStyle(TPageEditor* editor, tova_pix element, tova_pix block,
                                           const TStyleReader* reader, TEditorBlockExStyle* io_ex)
{
    return Fill(editor, element, block, reader, io_ex, true);
}

// Edits a copy of the block's extension record and stores it again. No style store is a failure; a
// nil block or element is success with nothing done.
tova_bool TPageEditor_ApplyBlockExStyle(TPageEditor* editor, tova_pix element, tova_pix block, tova_bool root)
{
    TElementStyleStore* store = TPageEditor_StyleStore(editor);
    if (!store || !block || !element) return store ? tova_true : tova_false;
    const TElementStyleRef computed = TPageEditor_Read(editor, element, &TEditorElement::fComputedStyle);
    TStyleReader reader;
    TStyleReader_Open(&reader, &computed, store);
    const tova_pix held = TPageEditor_Read(editor, block, &TEditorBlock::fExStyle);
    TEditorBlockExStyle ex;
    TPageEditor_CopyStyleEx(editor, held, &ex, TOVA_EDITOR_STYLEEX_BLOCKEX);
    const tova_bool filled = root ? TPageEditor_FillRootBlockExStyle(editor, element, block, &reader, &ex)
                                  : TPageEditor_FillBlockExStyle(editor, element, block, &reader, &ex);
    TStyleReader_Close(&reader);
    tova_pix field = held;
    // Stored even when the fill failed: by then the fill may have released the old image and put
    // nil in the copy, and the kept record would go on naming the released one.
    const tova_bool stored = TPageEditor_StoreStyleEx(editor, &field, &ex);
    TPageEditor_EditAs<TEditorBlock>(editor, block, [&](TEditorBlock* b) { b->fExStyle = field; });
    return filled && stored ? tova_true : tova_false;
}

namespace {

// The width the formatter lays the root out in: the view's, or nothing yet without a layout.
void SetRootWidth(TPageEditor* editor, tova_pix block)
{
    // Until the layout has a positive width the block keeps the width it had.
    if (!editor->fPageLayout || editor->fPageLayout->fFormatWidth <= 0) return;
    TPageEditor_EditAs<TEditorBlock>(editor, block,
                                     [&](TEditorBlock* b) { b->fSpecifiedWidth = editor->fPageLayout->fFormatWidth; });
}

}  // namespace

// Sets margins and width first, then the extension record, then the canvas. If the record fails,
// the first two are already changed and the canvas keeps its background. An element without a box
// is no failure as long as there is a style store.
tova_bool TPageEditor_ApplyRootBlockExStyle(TPageEditor* editor, tova_pix element)
{
    const tova_pix block = element ? TPageEditor_Read(editor, element, &TEditorElement::fBox) : tova_pix_nil;
    if (!block) return TPageEditor_StyleStore(editor) ? tova_true : tova_false;
    // The root's own margins would move the canvas: it has none.
    TPageEditor_EditAs<TEditorBlock>(editor, block, [](TEditorBlock* b) {
        for (int32_t side = 0; side < 4; ++side) b->fMargin[side] = 0;
    });
    SetRootWidth(editor, block);
    if (!TPageEditor_ApplyBlockExStyle(editor, element, block, tova_true)) return tova_false;
    // Comes last so that the canvas is set once the block's new background is in its record.
    TPageEditor_SetCanvasBackground(editor, block);
    return tova_true;
}

// Renews the root's width alone; margins, background and canvas are left to
// TPageEditor_ApplyRootBlockExStyle.
tova_bool TPageEditor_ApplyRootBlockBoxStyle(TPageEditor* editor, tova_pix element)
{
    if (!TPageEditor_StyleStore(editor)) return tova_false;
    const tova_pix block = element ? TPageEditor_Read(editor, element, &TEditorElement::fBox) : tova_pix_nil;
    if (block) SetRootWidth(editor, block);
    return tova_true;
}
