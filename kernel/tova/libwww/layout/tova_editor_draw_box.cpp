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

TPageDrawContext DepotContext(TPageEditor* e, PaneDraw* draw)
{
    const TRect view = e->fPane ? e->fPane->fViewRect : TRect{};
    return TPageDrawContext{&kPaneDrawProcs, draw, *TBrowserPane_ClipRect(e->fPane), view};
}

int32_t RepeatOf(int32_t token)
{
    switch (token) {
    case TOVA_STYLE_ENUM_REPEAT: return TOVA_BGREPEAT_BOTH;
    case TOVA_STYLE_ENUM_REPEAT_X: return TOVA_BGREPEAT_X;
    case TOVA_STYLE_ENUM_REPEAT_Y: return TOVA_BGREPEAT_Y;
    default: return TOVA_BGREPEAT_NONE;
    }
}

}  // namespace

void TPageEditor_DrawBackgroundImage(TPageEditor* editor, void* handle, const TRect* paint, const TRect* box,
                                     const TEditorBackgroundStyle* back)
{
    if (!back->fImage || !editor->fPageDepot || !editor->fPane) return;
    // Lengths are pixels and percentages thousandths in both records.
    const TPageBackgroundStyle style{
        back->fAttachment == TOVA_STYLE_ENUM_FIXED ? tova_true : tova_false,
        back->fImage,
        back->fPosition[0],
        back->fPosition[1],
        back->fPositionUnit[0] == TOVA_STYLE_UNIT_PERCENT ? TOVA_BGUNIT_PERCENT : TOVA_BGUNIT_PIXELS,
        back->fPositionUnit[1] == TOVA_STYLE_UNIT_PERCENT ? TOVA_BGUNIT_PERCENT : TOVA_BGUNIT_PIXELS,
        RepeatOf(back->fRepeat)};
    PaneDraw draw{editor->fPane, handle, nullptr};
    TPageDrawContext context = DepotContext(editor, &draw);
    TPageDepot_DrawBackgroundImage(editor->fPageDepot, &context, paint, box, &style);
}

void TPageEditor_DrawBlockBox(TPageEditor* editor, const TRect* rect, tova_pix block, TEditorDrawCookie* cookie)
{
    (void)rect;
    TPageEditor* e = editor;
    const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, block);
    const TEditorBlockExStyle ex =
        TPageEditor_DrawStyleOf(e, block, TPageEditor_LocateBlockExStyle, TPageEditor_UnlocateBlockExStyle);
    if (ex.fVisibility != TOVA_STYLE_ENUM_VISIBLE) return;
    TRect outer{cookie->fOriginX + b.fX, cookie->fOriginY + b.fY, b.fWidth, b.fHeight};
    if (!b.fExStyle) {
        // The default record's colour: none, unless the default changes.
        if (ex.fBack.fColor != TOVA_STYLE_COLOR_TRANSPARENT)
            TBrowserPane_FillRect(e->fPane, cookie->fDrawHandle, &outer, ex.fBack.fColor);
        return;
    }
    const TEditorBlockBoxStyle box =
        TPageEditor_DrawStyleOf(e, block, TPageEditor_LocateBlockBoxStyle, TPageEditor_UnlocateBlockBoxStyle);
    if (b.fBlockFlag & TOVA_EDITOR_BLOCK_RELATIVE) TRect_Offset(&outer, box.fOffsetX, box.fOffsetY);
    TRect inner = outer;
    TRect_InsetEdges(&inner, box.fBorderWidth[TOVA_EDITOR_SIDE_TOP], box.fBorderWidth[TOVA_EDITOR_SIDE_RIGHT],
                     box.fBorderWidth[TOVA_EDITOR_SIDE_BOTTOM], box.fBorderWidth[TOVA_EDITOR_SIDE_LEFT]);
    // The root's background is the canvas's, painted before any box.
    if (!(b.fBlockFlag & TOVA_EDITOR_BLOCK_BACKGROUND_ON_CANVAS)) {
        if (ex.fBack.fColor != TOVA_STYLE_COLOR_TRANSPARENT)
            TBrowserPane_FillRect(e->fPane, cookie->fDrawHandle, &outer, ex.fBack.fColor);
        TPageEditor_DrawBackgroundImage(e, cookie->fDrawHandle, &outer, &inner, &ex.fBack);
    }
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
    TPageDrawContext context = DepotContext(e, &draw);
    (void)TPageDepot_DrawInlineImage(depot, &context, image.fPageImage, &cookie->fItemRect, 0,
                                     cookie->fInline.fTextColor);
    TPageDepot_MarkImageDisplayed(depot, image.fPageImage);
}

void TPageEditor_DrawInput(TPageEditor* editor, TEditorDrawCookie* cookie) { (void)editor, (void)cookie; }

void TPageEditor_DrawInlineFrame(TPageEditor* editor, TEditorDrawCookie* cookie) { (void)editor, (void)cookie; }

void TPageEditor_DrawEmbed(TPageEditor* editor, TEditorDrawCookie* cookie) { (void)editor, (void)cookie; }
