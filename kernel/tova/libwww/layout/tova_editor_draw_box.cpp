// Layout drawing: box painting of blocks, tables and replaced items, the least form.
//
// A block paints its background colour over its border box and its border
// between the border and padding boxes; outlines, table boxes, images, form
// controls, inline frames and embedded objects paint nothing yet. The box
// painting's own issue replaces these insides, not their callers.
#include <cstring>

#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/layout/tova_editor_draw.h"

void TPageEditor_DrawBlockBox(TPageEditor* editor, const TRect* rect, tova_pix block, TEditorDrawCookie* cookie)
{
    (void)rect;
    TPageEditor* e = editor;
    const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, block);
    const TEditorBlockExStyle ex =
        TPageEditor_DrawStyleOf(e, block, TPageEditor_LocateBlockExStyle, TPageEditor_UnlocateBlockExStyle);
    if (ex.fVisibility != TOVA_STYLE_ENUM_VISIBLE) return;
    const TEditorBlockBoxStyle box =
        TPageEditor_DrawStyleOf(e, block, TPageEditor_LocateBlockBoxStyle, TPageEditor_UnlocateBlockBoxStyle);
    const int32_t rx = (b.fBlockFlag & TOVA_EDITOR_BLOCK_RELATIVE) ? box.fOffsetX : 0;
    const int32_t ry = (b.fBlockFlag & TOVA_EDITOR_BLOCK_RELATIVE) ? box.fOffsetY : 0;
    const TRect outer{cookie->fOriginX + b.fX + rx, cookie->fOriginY + b.fY + ry, b.fWidth, b.fHeight};
    if (ex.fBack.fColor != TOVA_STYLE_COLOR_TRANSPARENT)
        TBrowserPane_FillRect(e->fPane, cookie->fDrawHandle, &outer, ex.fBack.fColor);
    TRect inner = outer;
    TRect_InsetEdges(&inner, box.fBorderWidth[TOVA_EDITOR_SIDE_TOP], box.fBorderWidth[TOVA_EDITOR_SIDE_RIGHT],
                     box.fBorderWidth[TOVA_EDITOR_SIDE_BOTTOM], box.fBorderWidth[TOVA_EDITOR_SIDE_LEFT]);
    if (!TRect_IsEqual(&outer, &inner))
        TBrowserPane_DrawBorder(e->fPane, cookie->fDrawHandle, &outer, &inner, ex.fBack.fBorderColor,
                                ex.fBack.fBorderStyle);
}

void TPageEditor_DrawTableBoxes(TPageEditor* editor, const TRect* rect, tova_pix table, TEditorDrawCookie* cookie)
{
    (void)editor, (void)rect, (void)table, (void)cookie;
}

void TPageEditor_DrawOutline(TPageEditor* editor, TEditorDrawCookie* cookie, const TRect* rect, int32_t width,
                             uint32_t color, int32_t style, int32_t offset)
{
    (void)editor, (void)cookie, (void)rect, (void)width, (void)color, (void)style, (void)offset;
}

void TPageEditor_DrawTableOutline(TPageEditor* editor, tova_pix table, TEditorDrawCookie* cookie)
{
    (void)editor, (void)table, (void)cookie;
}

void TPageEditor_DrawCaptionOutline(TPageEditor* editor, tova_pix caption, TEditorDrawCookie* cookie)
{
    (void)editor, (void)caption, (void)cookie;
}

void TPageEditor_DrawCellOutline(TPageEditor* editor, tova_pix cell, TEditorDrawCookie* cookie)
{
    (void)editor, (void)cell, (void)cookie;
}

void TPageEditor_DrawImage(TPageEditor* editor, TEditorDrawCookie* cookie, const TRect* rect)
{
    (void)editor, (void)cookie, (void)rect;
}

void TPageEditor_DrawInput(TPageEditor* editor, TEditorDrawCookie* cookie) { (void)editor, (void)cookie; }

void TPageEditor_DrawInlineFrame(TPageEditor* editor, TEditorDrawCookie* cookie) { (void)editor, (void)cookie; }

void TPageEditor_DrawEmbed(TPageEditor* editor, TEditorDrawCookie* cookie) { (void)editor, (void)cookie; }
