// Layout drawing: box painting of blocks, tables and replaced items.
//
// Blocks, tables and cells paint their background colour and image over
// their border box and their border between the border and padding boxes;
// a table paints every background of its cells before any border. An image
// item paints its box, then the depot draws the image (placeholder, then
// its current frame) into its content box. Form controls, inline frames and
// embedded objects paint nothing yet.
#include <climits>
#include <cstring>

#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/layout/tova_editor_form.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_image_draw.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_wrap.h"

namespace {
// An empty cell whose borders are hidden.
constexpr uint32_t kCellHidesBorders = 0x20 | 0x80;
// The built-in plug-in icon of an embed no plug-in can show.
constexpr int32_t kNoPluginIcon = 2;
}  // namespace

namespace {

// The depot draws through the pane's display words with the cookie's handle.
struct PaneDraw {
    TBrowserPane* fPane;
    void* fHandle;
    void* fFont;
    int32_t fTextFlags = 0;  // the direction of the element whose text is drawn
    uint32_t fTextDecor = 0;  // and the lines it carries
    const TPageEditorTextSource* fSource = nullptr;  // measures the text in the page's default font
};

void PaneBlit(void* user, const TWWWPixelMap* map, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t x, int32_t y)
{
    const auto* d = static_cast<const PaneDraw*>(user);
    const TRect at{x, y, w, h};
    TBrowserPane_DrawImage(d->fPane, d->fHandle, map, &at, sx, sy);
}

// The lines a text of the page carries, in its colour, placed as the
// page's own text places them: a replaced element keeps no line colours of
// its own.
void TextLines(const PaneDraw* d, const char* text, int32_t length, int32_t x, int32_t y, uint32_t colour)
{
    const TPageEditorTextSource* source = d->fSource;
    if (!(d->fTextDecor & (TOVA_STYLE_TEXTDECOR_UNDERLINE | TOVA_STYLE_TEXTDECOR_OVERLINE |
                           TOVA_STYLE_TEXTDECOR_LINETHROUGH)) ||
        !source || !source->fTextWidth || !source->fTextHeight)
        return;
    const int32_t w = source->fTextWidth(source->fUser, tova_pix_nil, text, length);
    const int32_t h = source->fTextHeight(source->fUser, tova_pix_nil);
    const int32_t t = TPageEditor_TextLineThickness(h);
    const struct {
        uint32_t fBit;
        int32_t fY;
    } lines[] = {{TOVA_STYLE_TEXTDECOR_UNDERLINE, y + h - t},
                 {TOVA_STYLE_TEXTDECOR_OVERLINE, y},
                 {TOVA_STYLE_TEXTDECOR_LINETHROUGH, y + (h - t) / 2}};
    for (const auto& line : lines) {
        const TRect r{x, line.fY, w, t};
        if ((d->fTextDecor & line.fBit) && w > 0) TBrowserPane_FillRect(d->fPane, d->fHandle, &r, colour);
    }
}

void PaneText(void* user, const char* text, int32_t length, int32_t charset, int32_t x, int32_t y, const TRect* clip,
              uint32_t colour)
{
    const auto* d = static_cast<const PaneDraw*>(user);
    if (d->fFont == nullptr) return;
    // The display draws a text whole from its start: a text wider than its
    // place (a picture's long alternative text) is cut by the clip.
    const TRect kept = *TBrowserPane_ClipRect(d->fPane);
    TBrowserPane_SetClipRect(d->fPane, d->fHandle, clip);
    TBrowserPane_DrawText(d->fPane, d->fHandle, d->fFont, text, length, charset, x, y, clip->fX + clip->fWidth - x,
                          clip->fY + clip->fHeight - y, colour, d->fTextFlags);
    TextLines(d, text, length, x, y, colour);
    TBrowserPane_SetClipRect(d->fPane, d->fHandle, &kept);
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

// A picture drawn in the view may decode, and, where the class holds
// animations back until they are seen, play.
void MarkPictureShown(TPageDepot* depot, tova_pix page_image)
{
    TPageDepot_MarkImageDisplayed(depot, page_image);
    TPageDepot_ReleaseImageAnimation(depot, page_image);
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
    PaneDraw draw{editor->fPane, handle, nullptr};
    TPageDrawContext context = DepotContext(editor, &draw);
    TPageEditor_DrawBackgroundImageIn(editor, &context, paint, box, back);
}

void TPageEditor_DrawBackgroundImageIn(TPageEditor* editor, TPageDrawContext* context, const TRect* paint,
                                       const TRect* box, const TEditorBackgroundStyle* back)
{
    if (!back->fImage || !editor->fPageDepot) return;
    // Lengths are pixels and percentages thousandths in both records.
    const TPageBackgroundStyle style{
        back->fAttachment == TOVA_STYLE_ENUM_FIXED ? tova_true : tova_false,
        back->fImage,
        back->fPosition[0],
        back->fPosition[1],
        back->fPositionUnit[0] == TOVA_STYLE_UNIT_PERCENT ? TOVA_BGUNIT_PERCENT : TOVA_BGUNIT_PIXELS,
        back->fPositionUnit[1] == TOVA_STYLE_UNIT_PERCENT ? TOVA_BGUNIT_PERCENT : TOVA_BGUNIT_PIXELS,
        RepeatOf(back->fRepeat)};
    TPageDepot_DrawBackgroundImage(editor->fPageDepot, context, paint, box, &style);
}

namespace {

// A frame round each block for who studies a page's boxes: red a positioned
// one, blue a float, green a table or cell, black any other.
void DrawDebugFrame(TPageEditor* e, TEditorDrawCookie* cookie, int32_t block_type, TRect r)
{
    if (!(e->fEditorFlag & TOVA_EDITOR_DEBUG_FRAMES)) return;
    int32_t width = 1;
    uint32_t color = 0x000000;
    const int32_t display = block_type & TOVA_EDITOR_BOX_DISPLAYMASK;
    if (block_type & TOVA_EDITOR_BOX_POSITIONMASK) width = 2, color = 0xFF0000;
    else if (block_type & TOVA_EDITOR_BOX_FLOATMASK) width = 2, color = 0x0000FF;
    else if (display == TOVA_EDITOR_BOX_DISPLAY_TABLE || display == TOVA_EDITOR_BOX_DISPLAY_TCELL) color = 0x00FF00;
    TRect_InsetEdges(&r, -width, -width, -width, -width);
    TBrowserPane_DrawFrameRect(e->fPane, cookie->fDrawHandle, &r, width, color);
}

}  // namespace

void TPageEditor_DrawBlockBox(TPageEditor* editor, const TRect* rect, tova_pix block, TEditorDrawCookie* cookie)
{
    (void)rect;
    TPageEditor* e = editor;
    const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, block);
    const TEditorBlockExStyle ex =
        TPageEditor_DrawStyleOf(e, block, TPageEditor_LocateBlockExStyle, TPageEditor_UnlocateBlockExStyle);
    if (ex.fVisibility != TOVA_STYLE_ENUM_VISIBLE) return;
    TRect outer{TPageEditor_DrawPlace(cookie->fOriginX, b.fX), TPageEditor_DrawPlace(cookie->fOriginY, b.fY), b.fWidth,
                b.fHeight};
    if (!b.fExStyle) {
        // The default record's colour: none, unless the default changes.
        if (ex.fBack.fColor != TOVA_STYLE_COLOR_TRANSPARENT)
            TBrowserPane_FillRect(e->fPane, cookie->fDrawHandle, &outer, ex.fBack.fColor);
        DrawDebugFrame(e, cookie, b.fBlockType, outer);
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
    DrawDebugFrame(e, cookie, b.fBlockType, outer);
}

namespace {

TRect Inset(TRect r, const int32_t sides[4])
{
    TRect_InsetEdges(&r, sides[TOVA_EDITOR_SIDE_TOP], sides[TOVA_EDITOR_SIDE_RIGHT], sides[TOVA_EDITOR_SIDE_BOTTOM],
                     sides[TOVA_EDITOR_SIDE_LEFT]);
    return r;
}

int32_t TableWord(TPageEditor* e, tova_pix table, int32_t n)
{
    const TEditorTable t = TPageEditor_CopyOf<TEditorTable>(e, table);
    return TEditorTable_Word(&t, n);
}

// What a table, or a cell, paints: its box and its padding box (the box
// without its borders), its background and border, and whether it shows.
struct TablePart {
    TRect fBox;
    TRect fInner;
    TEditorBackgroundStyle fBack;
    bool fVisible;
    bool fNoBorder;  // an empty cell that hides its borders
};

TablePart TablePartOf(TPageEditor* e, tova_pix table, int32_t x, int32_t y)
{
    const TEditorTable t = TPageEditor_CopyOf<TEditorTable>(e, table);
    TablePart p{};
    // The drawn box: without the captions, within the collapsed borders' outer halves.
    p.fBox = TRect{TPageEditor_DrawPlace(TPageEditor_DrawPlace(x, TEditorTable_Word(&t, TOVA_EDITOR_TABLE_X)),
                                         TEditorTable_Word(&t, TOVA_EDITOR_TABLE_GRIDX)),
                   TPageEditor_DrawPlace(TPageEditor_DrawPlace(y, TEditorTable_Word(&t, TOVA_EDITOR_TABLE_Y)),
                                         TEditorTable_Word(&t, TOVA_EDITOR_TABLE_GRIDY)),
                   TEditorTable_Word(&t, TOVA_EDITOR_TABLE_DRAWNWIDTH), TEditorTable_Word(&t, TOVA_EDITOR_TABLE_DRAWNHEIGHT)};
    int32_t borders[4];
    for (int32_t side = 0; side < 4; ++side) borders[side] = TEditorTable_Word(&t, TOVA_EDITOR_TABLE_BORDER + side);
    p.fInner = Inset(p.fBox, borders);
    TEditorBackgroundStyle& b = p.fBack;
    b.fAttachment = TEditorTable_Word(&t, TOVA_EDITOR_TABLE_BGATTACHMENT);
    b.fImage = tova_pix(uint32_t(TEditorTable_Word(&t, TOVA_EDITOR_TABLE_BGIMAGE)));
    for (int32_t i = 0; i < 2; ++i) {
        b.fPosition[i] = TEditorTable_Word(&t, TOVA_EDITOR_TABLE_BGPOSITION + i);
        b.fPositionUnit[i] = TEditorTable_Word(&t, TOVA_EDITOR_TABLE_BGUNIT + i);
    }
    b.fRepeat = TEditorTable_Word(&t, TOVA_EDITOR_TABLE_BGREPEAT);
    b.fColor = uint32_t(TEditorTable_Word(&t, TOVA_EDITOR_TABLE_BGCOLOR));
    for (int32_t side = 0; side < 4; ++side) {
        b.fBorderColor[side] = uint32_t(TEditorTable_Word(&t, TOVA_EDITOR_TABLE_BORDERCOLOR + side));
        b.fBorderStyle[side] = TEditorTable_Word(&t, TOVA_EDITOR_TABLE_BORDERSTYLE + side);
    }
    p.fVisible = TEditorTable_Word(&t, TOVA_EDITOR_TABLE_VISIBILITY) == TOVA_STYLE_ENUM_VISIBLE;
    return p;
}

TablePart CellPartOf(TPageEditor* e, tova_pix cell, int32_t x, int32_t y)
{
    const TEditorTCell c = TPageEditor_CopyOf<TEditorTCell>(e, cell);
    TablePart p{};
    p.fBox = TRect{TPageEditor_DrawPlace(x, TEditorTCell_Word(&c, TOVA_EDITOR_TCELL_X)),
                   TPageEditor_DrawPlace(y, TEditorTCell_Word(&c, TOVA_EDITOR_TCELL_Y)),
                   TEditorTCell_Word(&c, TOVA_EDITOR_TCELL_WIDTH), TEditorTCell_Word(&c, TOVA_EDITOR_TCELL_HEIGHT)};
    const TEditorCellBoxStyle box =
        TPageEditor_DrawStyleOf(e, cell, TPageEditor_LocateCellBoxStyle, TPageEditor_UnlocateCellBoxStyle);
    const TEditorCellExStyle ex =
        TPageEditor_DrawStyleOf(e, cell, TPageEditor_LocateCellExStyle, TPageEditor_UnlocateCellExStyle);
    p.fInner = Inset(p.fBox, box.fBorderWidth);
    p.fBack = ex.fBack;
    p.fVisible = ex.fVisibility == TOVA_STYLE_ENUM_VISIBLE;
    const uint32_t flags = uint32_t(TEditorTCell_Word(&c, TOVA_EDITOR_TCELL_FLAGWORD));
    p.fNoBorder = (flags & kCellHidesBorders) == kCellHidesBorders;
    return p;
}

TablePart CaptionPartOf(TPageEditor* e, tova_pix caption, int32_t x, int32_t y)
{
    const TEditorTCaption c = TPageEditor_CopyOf<TEditorTCaption>(e, caption);
    TablePart p{};
    p.fBox = TRect{TPageEditor_DrawPlace(x, c.fX), TPageEditor_DrawPlace(y, c.fY == INT_MIN ? 0 : c.fY), c.fWidth,
                   c.fHeight};
    p.fInner = Inset(p.fBox, c.fBorderWidth);
    p.fBack = c.fBack;
    p.fVisible = c.fVisibility == TOVA_STYLE_ENUM_VISIBLE;
    return p;
}

}  // namespace

tova_bool TPageEditor_CellBackground(TPageEditor* editor, tova_pix cell, TRect* out_box, TRect* out_inner,
                                     TEditorBackgroundStyle* out_back)
{
    if (!cell || TPageEditor_ItemTypeID(editor, cell) != TOVA_EDITOR_TYPEID_TCELL || !TPageEditor_CellPlaced(editor, cell))
        return tova_false;
    // The cell's page place holds its own offset in the table's drawn box.
    const TEditorTCell c = TPageEditor_CopyOf<TEditorTCell>(editor, cell);
    int32_t x = -TEditorTCell_Word(&c, TOVA_EDITOR_TCELL_X), y = -TEditorTCell_Word(&c, TOVA_EDITOR_TCELL_Y);
    (void)TPageEditor_ItemPosition(editor, cell, &x, &y);
    const TablePart p = CellPartOf(editor, cell, x, y);
    if (!p.fVisible) return tova_false;
    *out_box = p.fBox;
    *out_inner = p.fInner;
    *out_back = p.fBack;
    return tova_true;
}

namespace {

void PaintBackground(TPageEditor* e, TEditorDrawCookie* c, const TablePart& p)
{
    if (!p.fVisible || (p.fBack.fColor == TOVA_STYLE_COLOR_TRANSPARENT && !p.fBack.fImage)) return;
    if (p.fBack.fColor != TOVA_STYLE_COLOR_TRANSPARENT) TBrowserPane_FillRect(e->fPane, c->fDrawHandle, &p.fBox, p.fBack.fColor);
    TPageEditor_DrawBackgroundImage(e, c->fDrawHandle, &p.fBox, &p.fInner, &p.fBack);
}

void PaintBorder(TPageEditor* e, TEditorDrawCookie* c, const TablePart& p)
{
    if (!p.fVisible || p.fNoBorder || TRect_IsEqual(&p.fBox, &p.fInner)) return;
    TBrowserPane_DrawBorder(e->fPane, c->fDrawHandle, &p.fBox, &p.fInner, p.fBack.fBorderColor, p.fBack.fBorderStyle);
}

using TableStep = void (*)(TPageEditor*, TEditorDrawCookie*, tova_pix);

// One walk over the table's cells: the table's own step at the cookie's
// origin, then each caption's and cell's at the table's drawn box (rows and
// row groups have no place of their own). The cells' contents are painted by
// the block walk afterwards.
void WalkTable(TPageEditor* e, tova_pix table, TEditorDrawCookie* c, TableStep table_step, TableStep caption_step,
               TableStep cell_step)
{
    table_step(e, c, table);
    const TablePart own = TablePartOf(e, table, c->fOriginX, c->fOriginY);
    // A table that does not show passes over its captions' and cells' boxes too.
    if (!own.fVisible) return;
    const int32_t x = c->fOriginX, y = c->fOriginY;
    c->fOriginX = own.fBox.fX;
    c->fOriginY = own.fBox.fY;
    for (tova_pix group = TTree_FirstChild(&e->fTree, table); group; group = TTree_Next(&e->fTree, group)) {
        if (TPageEditor_ItemTypeID(e, group) == TOVA_EDITOR_TYPEID_TCAPTION) caption_step(e, c, group);
        if (TPageEditor_ItemTypeID(e, group) != TOVA_EDITOR_TYPEID_TBODY) continue;
        // A cell not yet placed ends its body: the rows after it are not laid out either.
        bool body_left = false;
        for (tova_pix row = TTree_FirstChild(&e->fTree, group); row && !body_left; row = TTree_Next(&e->fTree, row))
            for (tova_pix cell = TTree_FirstChild(&e->fTree, row); cell && !body_left;
                 cell = TTree_Next(&e->fTree, cell)) {
                if (TPageEditor_ItemTypeID(e, cell) != TOVA_EDITOR_TYPEID_TCELL) continue;
                cell_step(e, c, cell);
                body_left = TPageEditor_CellEndsBody(e, cell);
            }
    }
    c->fOriginX = x;
    c->fOriginY = y;
}

}  // namespace

void TPageEditor_DrawTableBackground(TPageEditor* editor, TEditorDrawCookie* cookie, tova_pix table)
{
    PaintBackground(editor, cookie, TablePartOf(editor, table, cookie->fOriginX, cookie->fOriginY));
}

void TPageEditor_DrawCaptionBackground(TPageEditor* editor, TEditorDrawCookie* cookie, tova_pix caption)
{
    PaintBackground(editor, cookie, CaptionPartOf(editor, caption, cookie->fOriginX, cookie->fOriginY));
}

void TPageEditor_DrawCellBackground(TPageEditor* editor, TEditorDrawCookie* cookie, tova_pix cell)
{
    PaintBackground(editor, cookie, CellPartOf(editor, cell, cookie->fOriginX, cookie->fOriginY));
}

void TPageEditor_DrawTableBorder(TPageEditor* editor, TEditorDrawCookie* cookie, tova_pix table)
{
    PaintBorder(editor, cookie, TablePartOf(editor, table, cookie->fOriginX, cookie->fOriginY));
}

void TPageEditor_DrawCaptionBorder(TPageEditor* editor, TEditorDrawCookie* cookie, tova_pix caption)
{
    PaintBorder(editor, cookie, CaptionPartOf(editor, caption, cookie->fOriginX, cookie->fOriginY));
}

void TPageEditor_DrawCellBorder(TPageEditor* editor, TEditorDrawCookie* cookie, tova_pix cell)
{
    PaintBorder(editor, cookie, CellPartOf(editor, cell, cookie->fOriginX, cookie->fOriginY));
}

void TPageEditor_DrawTableBoxes(TPageEditor* editor, const TRect* rect, tova_pix table, TEditorDrawCookie* cookie)
{
    (void)rect;
    // Every background first, so that no cell's background covers a border.
    WalkTable(editor, table, cookie, TPageEditor_DrawTableBackground, TPageEditor_DrawCaptionBackground,
              TPageEditor_DrawCellBackground);
    WalkTable(editor, table, cookie, TPageEditor_DrawTableBorder, TPageEditor_DrawCaptionBorder,
              TPageEditor_DrawCellBorder);
}

namespace {

// How far from the drawing origin a ring's edge is kept: its sides stay
// summable in 32 bits, and what lies beyond is never in a view.
constexpr int64_t kRingReach = INT_MAX / 2;

int64_t WithinReach(int64_t v) { return v < -kRingReach ? -kRingReach : v > kRingReach ? kRingReach : v; }

TRect RingEdges(int64_t left, int64_t top, int64_t width, int64_t height)
{
    const int64_t l = WithinReach(left), t = WithinReach(top);
    return TRect{int32_t(l), int32_t(t), int32_t(WithinReach(left + width) - l), int32_t(WithinReach(top + height) - t)};
}

}  // namespace

void TPageEditor_DrawOutline(TPageEditor* editor, TEditorDrawCookie* cookie, const TRect* rect, int32_t width,
                             uint32_t color, int32_t style, int32_t offset)
{
    if (width <= 0) return;
    // A style's widths and offsets reach any length, so the ring is measured wide.
    int64_t ix = int64_t(rect->fX) - offset, iy = int64_t(rect->fY) - offset;
    int64_t iw = int64_t(rect->fWidth) + 2 * int64_t(offset), ih = int64_t(rect->fHeight) + 2 * int64_t(offset);
    const int64_t ow = iw + 2 * int64_t(width), oh = ih + 2 * int64_t(width);
    if (ow <= 0 || oh <= 0) return;
    const TRect outer = RingEdges(ix - width, iy - width, ow, oh);
    // An inner side collapsed below nothing stands at its middle.
    if (iw < 0) {
        ix += iw / 2;
        iw = 0;
    }
    if (ih < 0) {
        iy += ih / 2;
        ih = 0;
    }
    const TRect inner = RingEdges(ix, iy, iw, ih);
    // A ring wholly out of reach shows nowhere.
    if (TRect_IsEqual(&outer, &inner)) return;
    const uint32_t colors[4] = {color, color, color, color};
    const int32_t styles[4] = {style, style, style, style};
    TBrowserPane_DrawBorder(editor->fPane, cookie->fDrawHandle, &outer, &inner, colors, styles);
}

void TPageEditor_DrawTableOutline(TPageEditor* editor, tova_pix table, TEditorDrawCookie* cookie)
{
    const TablePart p = TablePartOf(editor, table, cookie->fOriginX, cookie->fOriginY);
    if (!p.fVisible) return;
    TPageEditor_DrawOutline(editor, cookie, &p.fBox, TableWord(editor, table, TOVA_EDITOR_TABLE_OUTLINEWIDTH),
                            uint32_t(TableWord(editor, table, TOVA_EDITOR_TABLE_OUTLINECOLOR)),
                            TableWord(editor, table, TOVA_EDITOR_TABLE_OUTLINESTYLE),
                            TableWord(editor, table, TOVA_EDITOR_TABLE_OUTLINEOFFSET));
}

void TPageEditor_DrawCaptionOutline(TPageEditor* editor, tova_pix caption, TEditorDrawCookie* cookie)
{
    const TablePart p = CaptionPartOf(editor, caption, cookie->fOriginX, cookie->fOriginY);
    if (!p.fVisible) return;
    const TEditorTCaption c = TPageEditor_CopyOf<TEditorTCaption>(editor, caption);
    TPageEditor_DrawOutline(editor, cookie, &p.fBox, c.fOutlineWidth, c.fOutlineColor, c.fOutlineStyle,
                            c.fOutlineOffset);
}

void TPageEditor_DrawCellOutline(TPageEditor* editor, tova_pix cell, TEditorDrawCookie* cookie)
{
    const TablePart p = CellPartOf(editor, cell, cookie->fOriginX, cookie->fOriginY);
    if (!p.fVisible) return;
    const TEditorCellExStyle ex =
        TPageEditor_DrawStyleOf(editor, cell, TPageEditor_LocateCellExStyle, TPageEditor_UnlocateCellExStyle);
    TPageEditor_DrawOutline(editor, cookie, &p.fBox, ex.fOutlineWidth, ex.fOutlineColor, ex.fOutlineStyle,
                            ex.fOutlineOffset);
}

void TPageEditor_DrawItemFocusMark(TPageEditor* editor, TEditorDrawCookie* cookie, const TRect* rect)
{
    TPageEditor* e = editor;
    if (!(cookie->fInline.fTextDecor & (TOVA_STYLE_TEXTDECOR_FOCUSED | TOVA_STYLE_TEXTDECOR_MARKED))) return;
    if (TRect_IsEmpty(rect) || (e->fEditorFlag & TOVA_EDITOR_POINTERFOCUS)) return;
    const TPageDepotClass* klass = e->fPageDepot ? e->fPageDepot->fClass : nullptr;
    // A target with a block box has its ring round the block instead.
    const tova_pix target = TPageEditor_FocusMarkTarget(e);
    if (target && (TPageDepot_ReadEventTarget(e->fPageDepot, target).fFlag & TOVA_EVENTTARGET_BLOCKBOX)) return;
    // The mark widths in the depot class's order: images, embedded objects,
    // form controls, inline frames; the last three only where the page
    // settings enable their marks.
    int32_t index = -1;
    uint32_t enabled = 0;
    switch (TPageEditor_DrawTypeOf(e, cookie->fLineItemPix)) {
    case TOVA_EDITOR_TYPEID_IMAGE: index = 0; break;
    case TOVA_EDITOR_TYPEID_EMBED: index = 1, enabled = 0x40; break;
    case TOVA_EDITOR_TYPEID_INPUT: index = 2, enabled = 0x10; break;
    case TOVA_EDITOR_TYPEID_IFRAME: index = 3, enabled = 0x20; break;
    default: break;
    }
    if (enabled && !(klass && (klass->fFlag & enabled))) return;
    const int32_t width = klass && index >= 0 ? klass->fFocusRingWidths[index] : 0;
    if (width <= 0) return;
    TRect mark = *rect;
    if (index == 0) TPageEditor_ImageFocusRect(e, cookie->fLineItemPix, width, &mark);
    TBrowserPane_DrawOutline(e->fPane, cookie->fDrawHandle, &mark, width);
}

void TPageEditor_ImageFocusRect(TPageEditor* editor, tova_pix image, int32_t width, TRect* io_rect)
{
    // An image's mark lies inside it: within its borders, inset by the
    // width, but never by more than half its size.
    const tova_pix inline_item = image ? TPageEditor_Read(editor, image, &TEditorReplaced::fInline) : tova_pix_nil;
    if (inline_item) {
        const TEditorInlineStyle is =
            TPageEditor_DrawStyleOf(editor, inline_item, TPageEditor_LocateInlineStyle, TPageEditor_UnlocateInlineStyle);
        *io_rect = Inset(*io_rect, is.fBorderWidth);
    }
    if (width <= 0) return;
    const int32_t dx = width < io_rect->fWidth / 2 ? width : io_rect->fWidth / 2;
    const int32_t dy = width < io_rect->fHeight / 2 ? width : io_rect->fHeight / 2;
    TRect_InsetEdges(io_rect, dy, dx, dy, dx);
}

namespace {

// A replaced item's boxes: the border box within its margins, the padding
// box within its borders and its content within its paddings.
struct ReplacedBoxes {
    TEditorInlineBoxStyle fStyle;
    TRect fBox, fPadding, fContent;
    int32_t fTextFlags;
};

// In the outline pass the item's outline and focus mark are drawn here: true then.
bool ReplacedBoxesOf(TPageEditor* e, TEditorDrawCookie* cookie, ReplacedBoxes* out)
{
    const TEditorInlineStyle is =
        TPageEditor_DrawStyleOf(e, cookie->fInlinePix, TPageEditor_LocateInlineStyle, TPageEditor_UnlocateInlineStyle);
    out->fStyle = TPageEditor_DrawStyleOf(e, cookie->fInlinePix, TPageEditor_LocateInlineBoxStyle,
                                          TPageEditor_UnlocateInlineBoxStyle);
    out->fBox = Inset(cookie->fItemRect, is.fMargin);
    out->fPadding = Inset(out->fBox, is.fBorderWidth);
    out->fContent = Inset(out->fPadding, is.fPadding);
    out->fTextFlags = WWWUtil_BidiFlags(is.fDirection, is.fUnicodeBidi);
    if (!(cookie->fDrawFlag & TOVA_EDITORDRAW_FLAG_DRAW_OUTLINE)) return false;
    const TEditorInlineBoxStyle& ib = out->fStyle;
    TPageEditor_DrawOutline(e, cookie, &out->fBox, ib.fOutlineWidth, ib.fOutlineColor, ib.fOutlineStyle,
                            ib.fOutlineOffset);
    TPageEditor_DrawItemFocusMark(e, cookie, &out->fBox);
    return true;
}

}  // namespace

void TPageEditor_DrawImage(TPageEditor* editor, TEditorDrawCookie* cookie, const TRect* rect)
{
    TPageEditor* e = editor;
    ReplacedBoxes boxes;
    if (ReplacedBoxesOf(e, cookie, &boxes)) return;
    const TEditorInlineBoxStyle& ib = boxes.fStyle;
    const TRect box = boxes.fBox, padding = boxes.fPadding, content = boxes.fContent;
    // A picture beside the rectangle paints nothing in it: a small repaint of
    // a line of thousands draws only the ones it meets. Not when it has a
    // background picture (one in the view is asked for however it is cut) or
    // a focus mark (a ring may reach past a small box).
    if (!TRect_IntersectRect(&box, rect, nullptr) && !TRect_IntersectRect(&content, rect, nullptr) &&
        !ib.fBack.fImage && !(cookie->fInline.fTextDecor & (TOVA_STYLE_TEXTDECOR_FOCUSED | TOVA_STYLE_TEXTDECOR_MARKED))) {
        if (ib.fOutlineWidth > 0) cookie->fHasOutline = tova_true;
        return;
    }
    if (ib.fBack.fColor != TOVA_STYLE_COLOR_TRANSPARENT)
        TBrowserPane_FillRect(e->fPane, cookie->fDrawHandle, &box, ib.fBack.fColor);
    TPageEditor_DrawBackgroundImage(e, cookie->fDrawHandle, &box, &content, &ib.fBack);
    TPageDepot* depot = e->fPageDepot;
    const TEditorImage image = TPageEditor_CopyOf<TEditorImage>(e, cookie->fLineItemPix);
    if (depot && image.fPageImage) {
        // The placeholder's text is drawn in the page's default font, which
        // its box was measured in, whatever font the picture's own text has.
        void* font = e->fTextSource && e->fTextSource->fFont
                         ? e->fTextSource->fFont(e->fTextSource->fUser, tova_pix_nil)
                         : nullptr;
        PaneDraw draw{e->fPane, cookie->fDrawHandle, font, boxes.fTextFlags, cookie->fInline.fTextDecor, e->fTextSource};
        TPageDrawContext context = DepotContext(e, &draw);
        TRect meet;
        if (TRect_IntersectRect(&content, rect, &meet)) MarkPictureShown(depot, image.fPageImage);
        // A side the page gave shows a placeholder only where it has room for one.
        const uint32_t box_flags =
            TOVA_IMAGEBOX_ICON | TOVA_IMAGEBOX_TEXT | TOVA_IMAGEBOX_MINWIDTH | TOVA_IMAGEBOX_MINHEIGHT;
        // A blinking element's text hides in the hidden phase, its picture's text with it.
        const uint32_t text_colour = TPageEditor_DrawBlinkHidden(e, cookie->fInline.fTextDecor, true)
                                         ? uint32_t(TOVA_STYLE_COLOR_TRANSPARENT)
                                         : cookie->fInline.fTextColor;
        (void)TPageDepot_DrawInlineImage(depot, &context, image.fPageImage, &content, uint32_t(image.fWord) & box_flags,
                                         text_colour);
    }
    if (!TRect_IsEqual(&box, &padding))
        TBrowserPane_DrawBorder(e->fPane, cookie->fDrawHandle, &box, &padding, ib.fBack.fBorderColor,
                                ib.fBack.fBorderStyle);
    if (ib.fOutlineWidth > 0) cookie->fHasOutline = tova_true;
    TPageEditor_DrawItemFocusMark(e, cookie, &box);
}

int32_t TPageEditor_DrawMarkerImage(TPageEditor* editor, TEditorDrawCookie* cookie, tova_pix page_image,
                                    const TRect* rect)
{
    TPageDepot* depot = editor->fPageDepot;
    if (!depot) return TOVA_E_NOTFOUND;
    PaneDraw draw{editor->fPane, cookie->fDrawHandle, nullptr};
    TPageDrawContext context = DepotContext(editor, &draw);
    MarkPictureShown(depot, page_image);
    const int32_t drawn = TPageDepot_DrawMarkerImage(depot, &context, page_image, rect);
    return drawn == TOVA_E_NOMEM ? TOVA_E_NOTFOUND : drawn;
}

namespace {

// A form control, an inline frame or an embedded object: a host object covers the content box;
// only a box larger than that shows the page's background and border.
// `show` places the host object over the content box.
template <typename Show>
void DrawHostedItem(TPageEditor* e, TEditorDrawCookie* cookie, Show show)
{
    ReplacedBoxes boxes;
    if (ReplacedBoxesOf(e, cookie, &boxes)) return;
    const TEditorInlineBoxStyle& ib = boxes.fStyle;
    const TRect box = boxes.fBox, padding = boxes.fPadding, content = boxes.fContent;
    const bool framed = !TRect_IsEqual(&box, &content);
    if (framed) {
        if (ib.fBack.fColor != TOVA_STYLE_COLOR_TRANSPARENT)
            TBrowserPane_FillRect(e->fPane, cookie->fDrawHandle, &box, ib.fBack.fColor);
        TPageEditor_DrawBackgroundImage(e, cookie->fDrawHandle, &box, &content, &ib.fBack);
    }
    show(content);
    if (framed && !TRect_IsEqual(&box, &padding))
        TBrowserPane_DrawBorder(e->fPane, cookie->fDrawHandle, &box, &padding, ib.fBack.fBorderColor,
                                ib.fBack.fBorderStyle);
    if (ib.fOutlineWidth > 0) cookie->fHasOutline = tova_true;
    TPageEditor_DrawItemFocusMark(e, cookie, &box);
}

}  // namespace

namespace {

// The control is the focused target of the window's focused pane: a focus
// that moved on before the control was drawn gives it no input focus.
bool IsFocusedControl(TPageEditor* e, tova_pix input)
{
    TBrowserPane* pane = e->fPane;
    if (!pane || !e->fPageDepot || TBrowserWindow_FocusedPane(pane->fWindow) != pane) return false;
    const tova_pix target = TPageDepot_TakenTargetPix(pane, TBrowserPane_FocusedTarget(pane));
    if (!target) return false;
    const tova_pix element = tova_pix(TPageDepot_ReadEventTarget(e->fPageDepot, target).fLayoutElement);
    return TPageEditor_ElementPageInput(e, element) == input;
}

}  // namespace

void TPageEditor_DrawInput(TPageEditor* editor, TEditorDrawCookie* cookie)
{
    TPageEditor* e = editor;
    DrawHostedItem(e, cookie, [&](const TRect& content) {
        TPageDepot* depot = e->fPageDepot;
        const tova_pix input = TPageEditor_Read(e, cookie->fLineItemPix, &TEditorObject::fDepotObject);
        if (!depot || !input) return;
        TPageInput record = TPageDepot_ReadInput(depot, input);
        const bool focus = (record.fInputFlag & TOVA_PAGEINPUT_FLAG_FOCUS_WHEN_SHOWN) != 0;
        record.fInputFlag &= ~uint32_t(TOVA_PAGEINPUT_FLAG_FOCUS_WHEN_SHOWN);
        if (record.fHostWidget && e->fPane) {
            TBrowserPane_AWSMoveControl(e->fPane, record.fHostWidget, content.fX, content.fY);
            (void)TBrowserPane_AWSShowControl(e->fPane, cookie->fDrawHandle, record.fHostWidget, tova_true);
            if (focus && IsFocusedControl(e, input)) e->fFocusAfterDraw = record.fHostWidget;
            record.fInputFlag |= TOVA_PAGEINPUT_FLAG_SHOWN;
        }
        TPageDepot_WriteInput(depot, input, record);
    });
}

void TPageEditor_DrawInlineFrame(TPageEditor* editor, TEditorDrawCookie* cookie)
{
    TPageEditor* e = editor;
    // The frame's page shows in a pane of its own, placed over the frame's content box.
    DrawHostedItem(e, cookie, [&](const TRect& content) {
        TPageDepot* depot = e->fPageDepot;
        const tova_pix frame = TPageEditor_Read(e, cookie->fLineItemPix, &TEditorIFrame::fPageFrame);
        if (!depot || !frame || !e->fPane) return;
        TPageFrame record = TPageDepot_ReadFrame(depot, frame);
        TBrowserPane* pane = record.fFramePane;
        if (!pane || pane == e->fPane || pane == e->fPane->fWindow->fTopPane) return;
        TBrowserPane_AWSMovePane(pane, content.fX, content.fY);
        TBrowserPane_AWSShowPane(pane, cookie->fDrawHandle, tova_true);
        record.fFrameFlag |= TOVA_PAGEFRAME_FLAG_SHOWN;
        TPageDepot_WriteFrame(depot, frame, record);
    });
}

void TPageEditor_DrawEmbed(TPageEditor* editor, TEditorDrawCookie* cookie)
{
    TPageEditor* e = editor;
    // An instance with a window of its own shows in it, placed on the content
    // box; another draws itself into the box, handed the box and the drawing
    // context as a paint; an embed no plug-in shows gets the placeholder.
    DrawHostedItem(e, cookie, [&](const TRect& content) {
        TPageDepot* depot = e->fPageDepot;
        const tova_pix embed = TPageEditor_Read(e, cookie->fLineItemPix, &TEditorObject::fDepotObject);
        if (!depot || !e->fPane || content.fWidth <= 0 || content.fHeight <= 0) return;
        // An embed no plug-in takes is laid out without a depot record.
        if (embed) {
            TPageEmbed record = TPageDepot_ReadEmbed(depot, embed);
            record.fEmbedFlag |= TOVA_PAGEEMBED_FLAG_SHOWN;
            TPageDepot_WriteEmbed(depot, embed, record);
            if (TNSPlugin_ShowEmbedWindow(depot, embed, content, cookie->fDrawHandle)) return;
        }
        TAWSEvent paint;
        (void)TAWSEvent_InitMouseEvent(&paint, TOVA_AWSEVENT_PAINT, content.fX, content.fY, 0, 0, cookie->fDrawHandle);
        paint.fRect = content;
        if (!embed || !TNSPlugin_HandleEmbedEvent(depot, embed, &paint))
            TNSPlugin_DrawPlaceholder(e->fPane, cookie->fDrawHandle, &content, TBrowserPane_ClipRect(e->fPane),
                                      0xFFFFFF, kNoPluginIcon);
    });
}
