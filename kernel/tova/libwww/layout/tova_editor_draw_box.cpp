// Layout drawing: box painting of blocks, tables and replaced items, the least form.
//
// A block paints its background colour over its border box and its border
// between the border and padding boxes; an image item is drawn by the page
// depot (placeholder, then its current frame). Outlines, table boxes, form
// controls, inline frames and embedded objects paint nothing yet. The box
// painting's own issue replaces these insides, not their callers.
#include <cstring>

#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_depot_image_draw.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_wrap.h"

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

namespace {

// The depot draws through the pane's display words with the cookie's handle.
struct PaneDraw {
    TBrowserPane* fPane;
    void* fHandle;
    void* fFont;
};

void PaneBlit(void* user, const TWWWPixelMap* map, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t x, int32_t y)
{
    const auto* d = static_cast<const PaneDraw*>(user);
    const TRect at{x, y, w, h};
    TBrowserPane_DrawImage(d->fPane, d->fHandle, map, &at, sx, sy);
}

void PaneText(void* user, const char* text, int32_t length, int32_t charset, int32_t x, int32_t y, const TRect* clip,
              uint32_t colour)
{
    const auto* d = static_cast<const PaneDraw*>(user);
    if (d->fFont == nullptr) return;
    TBrowserPane_DrawText(d->fPane, d->fHandle, d->fFont, text, length, charset, x, y, clip->fX + clip->fWidth - x,
                          clip->fY + clip->fHeight - y, colour, 0);
}

void PaneBorder(void* user, const TRect* box, const TRect* inner, const uint32_t colours[4], const TRect* clip)
{
    (void)clip;
    const auto* d = static_cast<const PaneDraw*>(user);
    const int32_t styles[4] = {TOVA_STYLE_ENUM_SOLID, TOVA_STYLE_ENUM_SOLID, TOVA_STYLE_ENUM_SOLID,
                               TOVA_STYLE_ENUM_SOLID};
    TBrowserPane_DrawBorder(d->fPane, d->fHandle, box, inner, colours, styles);
}

constexpr TPageDrawProcs kPaneDrawProcs{PaneBlit, nullptr, PaneText, PaneBorder};

}  // namespace

void TPageEditor_DrawImage(TPageEditor* editor, TEditorDrawCookie* cookie, const TRect* rect)
{
    (void)rect;
    TPageEditor* e = editor;
    TPageDepot* depot = e->fPageDepot;
    if (depot == nullptr) return;
    const TEditorImage image = TPageEditor_CopyOf<TEditorImage>(e, cookie->fLineItemPix);
    if (image.fPageImage == tova_pix_nil) return;
    void* font = e->fTextSource && e->fTextSource->fFont
                     ? e->fTextSource->fFont(e->fTextSource->fUser, cookie->fInlinePix)
                     : nullptr;
    PaneDraw draw{e->fPane, cookie->fDrawHandle, font};
    TPageDrawContext context{&kPaneDrawProcs, &draw, *TBrowserPane_ClipRect(e->fPane), *TBrowserPane_ClipRect(e->fPane)};
    (void)TPageDepot_DrawInlineImage(depot, &context, image.fPageImage, &cookie->fItemRect, 0,
                                     cookie->fInline.fTextColor);
    TPageDepot_MarkImageDisplayed(depot, image.fPageImage);
}

void TPageEditor_DrawInput(TPageEditor* editor, TEditorDrawCookie* cookie) { (void)editor, (void)cookie; }

void TPageEditor_DrawInlineFrame(TPageEditor* editor, TEditorDrawCookie* cookie) { (void)editor, (void)cookie; }

void TPageEditor_DrawEmbed(TPageEditor* editor, TEditorDrawCookie* cookie) { (void)editor, (void)cookie; }
