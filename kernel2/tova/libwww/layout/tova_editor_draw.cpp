/*
 * Paints a formatted page tree into its pane: canvas first, then contexts by z order, then the
 * tables, captions, cells, blocks and lines of each float base. TPageEditor_DrawPage sets the
 * clip, and each float base then runs with its own TEditorDrawCookie, which holds the running
 * origin, the current clip and the locked page text. Item coordinates are relative to their
 * container, so a box is painted before the origin moves into it, and a move or clip made on
 * entering is undone on leaving. The point queries use the same geometry helpers, so a change
 * there affects painting and hit testing alike.
 */
#include "tova/libwww/layout/tova_editor_draw.h"

#include <cstring>

#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_page_depot_focus.h"
#include "tova/libwww/layout/tova_draw_neighbours.h"
#include "tova/libwww/layout/tova_editor_draw_private.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_layout.h"

namespace tova2 {

// ---- Helpers shared by the drawing and the point queries ----------------------------------

TEditorBlockItem TEditorDraw_ReadBlock(TPageEditor* self, tova_pix pix)
{
    return TEditorDraw_Read<TEditorBlockItem>(self, pix);
}

// Gathers what painting and hit testing need beyond the block item itself. The reset comes first
// because the relative offset and the overflow record are filled only under conditions, and
// callers add fRelX and fRelY without testing the flag.
void TEditorDraw_BlockParts(TPageEditor* self, const TEditorBlockItem& block, TEditorDrawBlockParts* out)
{
    *out = TEditorDrawBlockParts{};
    // Copied even when fExStyle is nil: TPageEditor_DrawBlockBox reads the visibility and
    // background colour from fEx in that case too, so it depends on what this call leaves there.
    TPageEditor_CopyStyleEx(self, block.fExStyle, &out->fEx, TOVA_EDITOR_STYLEEX_BLOCKEX);
    TPageEditor_CopyStyleEx(self, block.fBoxStyle, &out->fBox, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    if (block.fBlockFlag & TOVA_EDITOR_BLOCK_RELATIVE) {
        out->fRelX = out->fEx.fOffsetLeft;
        out->fRelY = out->fEx.fOffsetTop;
    }
    if (block.fInfoEx) {
        out->fHasInfoEx = true;
        // The record is copied out between lock and unlock, so no pointer into the tree outlives
        // the lock.
        std::memcpy(&out->fInfoEx, TTree_LockItem(&self->fTree, block.fInfoEx), sizeof out->fInfoEx);
        TTree_UnlockItem(&self->fTree, block.fInfoEx);
    }
}

// The relative offset is not included here. Callers shift the result by fRelX and fRelY themselves
// where they want the box as painted.
TRect TEditorDraw_BorderBox(const TEditorBlockItem& block, int32_t origin_x, int32_t origin_y)
{
    return TRect{TEditorDraw_Place(origin_x, block.fX), TEditorDraw_Place(origin_y, block.fY), block.fWidth,
                 block.fHeight};
}

// Widens a border box to cover content that sticks out of it. Negative insets grow the rectangle:
// a box at y 10 of height 20 with fOverflowBottom 30 becomes 50 high. Without an overflow record
// the box is left as it is.
void TEditorDraw_GrowByOverflow(const TEditorDrawBlockParts& parts, TRect* inout_rect)
{
    if (!parts.fHasInfoEx)
        return;
    const TEditorBlockInfoEx& info = parts.fInfoEx;
    TRect_InsetEdges(inout_rect, -info.fOverflowTop, -info.fOverflowRight, -info.fOverflowBottom,
                     -info.fOverflowLeft);
}

// Tells how far the origin moves when a walk enters a plain container. True means the offsets hold
// and the caller should descend. False with *out_elsewhere set means the subtree must be passed
// over, and false without it means the type is not handled here and the offsets were not written,
// which is why callers start them at zero.
bool TEditorDraw_ContainerOffset(TPageEditor* self, tova_pix pix, uint32_t type, int32_t* out_dx, int32_t* out_dy,
                                 bool* out_elsewhere)
{
    *out_elsewhere = false;
    switch (type) {
    case TOVA_EDITOR_TYPEID_FLOATBASE: {
        const auto base = TEditorDraw_Read<TEditorFloatBaseItem>(self, pix);
        *out_elsewhere = (base.fFlag & 0x7) != 0;
        *out_dx = base.fX;
        *out_dy = base.fY;
        // The offsets are filled in either way, but they count only when the base belongs to the
        // normal flow of its parent.
        return !*out_elsewhere;
    }
    case TOVA_EDITOR_TYPEID_TABLE: {
        const auto table = TEditorDraw_Read<TEditorTableItem>(self, pix);
        *out_dx = table.fX;
        *out_dy = table.fY;
        return true;
    }
    case TOVA_EDITOR_TYPEID_TCAPTION: {
        const auto caption = TEditorDraw_Read<TEditorCaptionItem>(self, pix);
        *out_dx = caption.fX;
        *out_dy = caption.fY;
        return true;
    }
    case TOVA_EDITOR_TYPEID_TCELL: {
        const auto cell = TEditorDraw_Read<TEditorCellItem>(self, pix);
        *out_dx = cell.fX;
        *out_dy = cell.fY;
        return true;
    }
    default:
        return false;
    }
}

// An overlap without area does not count, so a box that only touches the clip's edge is not drawn.
bool TEditorDraw_Meets(const TRect& a, const TRect& b)
{
    TRect part;
    return TRect_IntersectRect(&a, &b, &part) && !TRect_IsEmpty(&part);
}

// Gives a float base's origin in view coordinates: its page position less the scroll offset. A
// base at page y 500 with fScrollY 120 starts at 380. Without a layout the page position is used
// unscrolled.
void TEditorDraw_Origin(TPageEditor* self, tova_pix in_float_base, int32_t* out_x, int32_t* out_y)
{
    int32_t x = 0, y = 0;
    (void)TPageEditor_ItemPagePosition(self, in_float_base, &x, &y);
    const TPageLayout* layout = self->fPageLayout;
    *out_x = TEditorDraw_Place(x, layout ? -layout->fScrollX : 0);
    *out_y = TEditorDraw_Place(y, layout ? -layout->fScrollY : 0);
}

bool TEditorDraw_SelectImageMode(const TPageEditor* self)
{
    return (self->fEditorFlag & TOVA_EDITOR_FLAG_SELECTIMAGE) != 0;
}

// A pane that is missing or has no window counts as unfocused, so callers need no checks of their
// own.
bool TEditorDraw_PaneFocused(const TPageEditor* self)
{
    const TBrowserPane* pane = self->fPane;
    return pane && pane->fWindow && pane->fWindow->fFocusedPane == pane;
}

// ---- Entry points ---------------------------------------------------------------------------

void TPageEditor_Draw(TPageEditor* self, const TRect* in_rect)
{
    // Begin and end must stay paired. When no context is handed out there is nothing to close, so
    // the early return skips both the drawing and the end call.
    TDisplayContext* dc = TBrowserPane_BeginDraw(self->fPane);
    if (!dc)
        return;
    TPageEditor_DrawPage(self, dc, in_rect);
    TBrowserPane_EndDraw(self->fPane, dc);
}

void TPageEditor_DrawPage(TPageEditor* self, TDisplayContext* in_context, const TRect* in_rect)
{
    // A CONTEXT at the top and a layout are both required: the visible rectangle and the canvas
    // style come from the layout, and the drawing starts from the top item's fFloatBase.
    if (!self->fTopItem || TPageEditor_ItemTypeID(self, self->fTopItem) != TOVA_EDITOR_TYPEID_CONTEXT ||
        !self->fPageLayout)
        return;
    TRect view;
    TPageLayout_VisibleRect(self->fPageLayout, &view);
    // This clip serves twice: it is applied to the display, and it is passed down so that blocks
    // and lines outside it are skipped without being painted.
    const TRect clip = in_rect ? *in_rect : view;
    // The pane's wrappers and the host clip what they draw to what is being
    // repainted: a box reaching out of it must not paint over what stays.
    TBrowserPane* pane = self->fPane;
    TBrowserPane_ApplyClip(pane, in_context, &clip);
    TPageEditor_DrawCanvas(self, in_context, &clip);
    // The order is the stacking: the canvas lies under everything, and the focus ring comes last
    // so that no content covers it.
    TPageEditor_DrawContext(self, in_context, &clip, self->fTopItem);
    if (TEditorDraw_PaneFocused(self))
        TPageEditor_DrawFocusRing(self, in_context);
    // Widens the clip to the whole visible rectangle again, so the context is not left narrowed to
    // the repainted part.
    TBrowserPane_ApplyClip(pane, in_context, &view);
}

void TPageEditor_DrawCanvas(TPageEditor* self, TDisplayContext* in_context, const TRect* in_clip)
{
    TPageLayout* layout = self->fPageLayout;
    // The colour goes under the image and fills only the part being repainted.
    if (layout->fCanvasColor != TOVA_STYLE_NO_COLOR)
        TBrowserPane_FillRect(self->fPane, layout->fCanvasColor, in_clip, in_context);
    const uint32_t image = layout->fCanvasStyle.fBack.fBackgroundImage;
    if (!image)
        return;
    // The image is requested before the layout flag is tested, so a canvas image is loaded even
    // while the flag still keeps it from being drawn.
    TPageImage_Load(self->fPageDepot, image);
    TPageImage_Unrelease(self->fPageDepot, image);
    if (!(layout->fFlag & TOVA_LAYOUT_CANVAS_IMAGE))
        return;
    // The background scrolls with the page.
    TRect view;
    TPageLayout_VisibleRect(layout, &view);
    // Only the positioning area moves with the scroll, while the painted area stays the view. With
    // fScrollY 300 the tiling starts 300 above the view's top, so the pattern keeps its place on
    // the page.
    TRect positioning = view;
    TRect_Offset(&positioning, -layout->fScrollX, -layout->fScrollY);
    TPageImage_DrawBackground(self->fPageDepot, image, self->fPane, in_context, &view, &positioning,
                              &layout->fCanvasStyle.fBack);
}

// Draws one stacking context and, by recursion, those nested in it. Nothing is sorted here: the
// result relies on child contexts already standing in z order around the float base. Children with
// orders -2 and -1, the float base, then 0 and 3 are painted in just that sequence.
void TPageEditor_DrawContext(TPageEditor* self, TDisplayContext* in_context, const TRect* in_clip, tova_pix in_pix)
{
    TTree* tree = &self->fTree;
    // Contexts below zero first, then the context's own content, then the
    // rest; equal orders keep the tree's order.
    tova_pix child = TTree_FirstChild(tree, in_pix);
    for (; child; child = TTree_Next(tree, child)) {
        const uint32_t type = TPageEditor_ItemTypeID(self, child);
        if (type == TOVA_EDITOR_TYPEID_FLOATBASE) {
            // Steps past the float base before leaving the loop, so that the last loop starts with
            // the sibling after it.
            child = TTree_Next(tree, child);
            break;
        }
        if (type != TOVA_EDITOR_TYPEID_CONTEXT)
            continue;
        // The child is not advanced here, so this context is the first one the last loop draws,
        // after the content.
        if (TEditorDraw_Read<TEditorContextItem>(self, child).fZOrder >= 0)
            break;
        TPageEditor_DrawContext(self, in_context, in_clip, child);
    }
    const tova_pix floatbase_pix = TEditorDraw_Read<TEditorContextItem>(self, in_pix).fFloatBase;
    TOVA_ASSERT(floatbase_pix);
    // A context without a float base still gets its remaining child contexts drawn.
    if (floatbase_pix)
        TPageEditor_DrawFloatBase(self, in_context, in_clip, floatbase_pix);
    for (; child; child = TTree_Next(tree, child))
        if (TPageEditor_ItemTypeID(self, child) == TOVA_EDITOR_TYPEID_CONTEXT)
            TPageEditor_DrawContext(self, in_context, in_clip, child);
}

namespace {

// Adds (sign 1) or takes off (sign -1) an offset of the running origin.
void Move(TEditorDrawCookie* cookie, int32_t sign, int32_t dx, int32_t dy)
{
    // Entering and leaving must pass the same offsets with opposite signs, or everything drawn
    // later in the float base is shifted.
    cookie->fOriginX = TEditorDraw_Place(cookie->fOriginX, sign * dx);
    cookie->fOriginY = TEditorDraw_Place(cookie->fOriginY, sign * dy);
}

}  // namespace

// Draws the content of one float base in a single walk. The walk's callback is called on entering
// and on leaving an item, and the cookie's origin follows it: 50 becomes 80 inside a table at x 30
// and is 50 again behind it.
void TPageEditor_DrawFloatBase(TPageEditor* self, TDisplayContext* in_context, const TRect* in_clip, tova_pix in_pix)
{
    TOVA_ASSERT(TPageEditor_ItemTypeID(self, in_pix) == TOVA_EDITOR_TYPEID_FLOATBASE);
    // Tested before the text is locked, so this return owes no unlock.
    if (!self->fDocument || !self->fDocument->fText)
        return;
    TEditorDrawCookie cookie{};
    cookie.fContext = in_context;
    // The text stays locked for the whole walk, because the line items read it through fTextBase.
    // An early return added between here and the unlock would leave it locked.
    cookie.fTextBase = static_cast<const char*>(tova_std_vhandle_lock(self->fDocument->fText));
    cookie.fCharSet = self->fDocument->fCharSet;
    cookie.fClip = *in_clip;
    TEditorDraw_Origin(self, in_pix, &cookie.fOriginX, &cookie.fOriginY);

    (void)TEditorDraw_WalkFloatBase(self, in_pix, [&](tova_pix pix, uint32_t type, bool entering) {
        const int32_t sign = entering ? 1 : -1;
        int32_t dx = 0, dy = 0;
        bool elsewhere = false;
        if (TEditorDraw_ContainerOffset(self, pix, type, &dx, &dy, &elsewhere)) {
            // The boxes are painted before the origin moves, since their coordinates are relative
            // to the parent. A hidden box does not stop the descent into its contents.
            if (entering && type == TOVA_EDITOR_TYPEID_TABLE)
                TPageEditor_DrawTableBox(self, &cookie, pix);
            else if (entering && type == TOVA_EDITOR_TYPEID_TCAPTION)
                TPageEditor_DrawCaptionBox(self, &cookie, pix);
            else if (entering && type == TOVA_EDITOR_TYPEID_TCELL)
                TPageEditor_DrawCellBox(self, &cookie, pix);
            Move(&cookie, sign, dx, dy);
            return TEditorWalkStep::kInto;
        }
        // A floating or positioned base is drawn through its own context.
        if (elsewhere)
            return TEditorWalkStep::kSkip;
        if (type == TOVA_EDITOR_TYPEID_BLOCK) {
            // When TPageEditor_EnterBlock answers false it has changed neither the origin nor the
            // clip, so a skipped block needs no matching leave.
            if (!entering)
                TPageEditor_LeaveBlock(self, &cookie, pix);
            else if (!TPageEditor_EnterBlock(self, &cookie, pix))
                return TEditorWalkStep::kSkip;
        } else if (type == TOVA_EDITOR_TYPEID_PARAGRAPH && entering) {
            cookie.fParagraphPix = pix;
            cookie.fParagraph = TEditorDraw_Read<TEditorParagraphItem>(self, pix);
            // A paragraph is finished entirely on entering. The origin is moved and put back
            // around the call, and the skip keeps the walker from visiting the paragraph's
            // children again.
            Move(&cookie, 1, cookie.fParagraph.fX, cookie.fParagraph.fY);
            TPageEditor_DrawParagraph(self, &cookie);
            Move(&cookie, -1, cookie.fParagraph.fX, cookie.fParagraph.fY);
            return TEditorWalkStep::kSkip;
        }
        return TEditorWalkStep::kInto;
    });
    tova_std_vhandle_unlock(self->fDocument->fText);
}

// ---- Boxes of tables, captions and cells ----------------------------------------------------

namespace {

// Paints a box given relative to the running origin. The inner rectangle is the outer one less the
// borders: 100 by 50 with borders of 2 all round leaves 96 by 46, starting 2 further in.
void DrawBox(TPageEditor* self, TEditorDrawCookie* cookie, const TEditorDrawBox& box)
{
    if (box.fVisibility != TOVA_STYLE_ENUM_VISIBLE)
        return;
    TRect outer = box.fRect;
    TRect_Offset(&outer, cookie->fOriginX, cookie->fOriginY);
    TRect inner = outer;
    TRect_InsetEdges(&inner, box.fBorderWidth[TOVA_STYLE_TOP], box.fBorderWidth[TOVA_STYLE_RIGHT],
                     box.fBorderWidth[TOVA_STYLE_BOTTOM], box.fBorderWidth[TOVA_STYLE_LEFT]);
    TEditorDraw_PaintBox(self, cookie, outer, inner, box.fBack);
}

}  // namespace

// Layers run from bottom to top: colour, image, border. Colour and image cover the border area as
// well, and the image is positioned against the inner rectangle.
void TEditorDraw_PaintBox(TPageEditor* self, TEditorDrawCookie* cookie, const TRect& outer, const TRect& inner,
                          const TEditorStyleExBackground& back)
{
    TBrowserPane* pane = self->fPane;
    if (back.fBackgroundColor != TOVA_STYLE_NO_COLOR)
        TBrowserPane_FillRect(pane, back.fBackgroundColor, &outer, cookie->fContext);
    if (back.fBackgroundImage)
        TPageImage_DrawBackground(self->fPageDepot, back.fBackgroundImage, pane, cookie->fContext, &outer, &inner,
                                  &back);
    // Equal rectangles mean that all border widths are zero, so there is no frame to paint.
    if (TRect_IsEqual(&outer, &inner))
        return;
    TColor colors[4];
    for (int32_t side = 0; side < 4; ++side)
        colors[side] = back.fBorderColor[side];
    TBrowserPane_PaintPolygon(pane, cookie->fContext, &outer, &inner, colors, back.fBorderStyle);
}

void TPageEditor_DrawTableBox(TPageEditor* self, TEditorDrawCookie* in_cookie, tova_pix in_pix)
{
    TEditorDrawBox box;
    if (TPageEditor_TableBox(self, in_pix, &box))
        DrawBox(self, in_cookie, box);
}

void TPageEditor_DrawCaptionBox(TPageEditor* self, TEditorDrawCookie* in_cookie, tova_pix in_pix)
{
    TEditorDrawBox box;
    if (TPageEditor_CaptionBox(self, in_pix, &box))
        DrawBox(self, in_cookie, box);
}

// Builds the box from the cell's own styles. The position comes from the item but the size from
// TPageEditor_CellSize, and border widths and background come from two different style records.
void TPageEditor_DrawCellBox(TPageEditor* self, TEditorDrawCookie* in_cookie, tova_pix in_pix)
{
    const TEditorCellItem cell = TEditorDraw_Read<TEditorCellItem>(self, in_pix);
    TEditorCellBoxStyle style;
    TEditorCellExStyle ex;
    TPageEditor_CopyStyleEx(self, cell.fBoxStyle, &style, TOVA_EDITOR_STYLEEX_CELLBOX);
    TPageEditor_CopyStyleEx(self, cell.fExStyle, &ex, TOVA_EDITOR_STYLEEX_CELLEX);
    TEditorDrawBox box{};
    box.fRect = TRect{cell.fX, cell.fY, 0, 0};
    TPageEditor_CellSize(self, in_pix, &box.fRect.fWidth, &box.fRect.fHeight);
    std::memcpy(box.fBorderWidth, style.fBorderWidth, sizeof box.fBorderWidth);
    box.fVisibility = ex.fVisibility;
    box.fBack = ex.fBack;
    DrawBox(self, in_cookie, box);
}

// ---- Blocks ------------------------------------------------------------------------------------

namespace {

// A marquee clips whatever its style says. Any other block clips only when it has an extended
// style whose overflow is not visible.
bool ClipsContent(const TEditorBlockItem& block, const TEditorDrawBlockParts& parts)
{
    const bool marquee = block.fBlockType == TOVA_EDITOR_BLOCK_MARQUEE;
    return (block.fExStyle || marquee) && (parts.fEx.fOverflow != TOVA_STYLE_ENUM_VISIBLE || marquee);
}

}  // namespace

// Paints a block's box, moves the origin into it and narrows the clip if it hides overflow. After
// a true result TPageEditor_LeaveBlock must follow for the same item, as it takes back both the
// origin and the clip.
tova_bool TPageEditor_EnterBlock(TPageEditor* self, TEditorDrawCookie* in_cookie, tova_pix in_pix)
{
    const TEditorBlockItem block = TEditorDraw_ReadBlock(self, in_pix);
    TEditorDrawBlockParts parts;
    TEditorDraw_BlockParts(self, block, &parts);
    TRect rect = TEditorDraw_BorderBox(block, in_cookie->fOriginX, in_cookie->fOriginY);
    TRect_Offset(&rect, parts.fRelX, parts.fRelY);
    // The test uses the box with its overflow, so a block whose own box is outside the clip is
    // still entered when its content reaches in.
    TEditorDraw_GrowByOverflow(parts, &rect);
    if (!(block.fBlockFlag & TOVA_EDITOR_BLOCK_FORMATTED) || !TEditorDraw_Meets(rect, in_cookie->fClip))
        return tova_false;
    // Must come before the move: the box is placed from the parent's origin, and after the move
    // the block's offset would count twice.
    TPageEditor_DrawBlockBox(self, in_cookie, in_pix);
    Move(in_cookie, 1, block.fX + parts.fRelX, block.fY + parts.fRelY);
    // A block nested deeper than the stack gets no clip of its own.
    if (!ClipsContent(block, parts) || in_cookie->fClipDepth >= TOVA_EDITOR_DRAW_CLIPS)
        return tova_true;
    // Takes the next free slot. The depth test above keeps the index between 0 and 3.
    const int32_t depth = in_cookie->fClipDepth++;
    TBrowserPane* pane = self->fPane;
    TRect saved{};
    // Two clips are kept per slot because they differ in use: the one set on the display, and
    // fClip, which decides what is skipped. Both have to be restored together.
    TBrowserPane_QueryClip(pane, in_cookie->fContext, &saved);
    in_cookie->fClipStack[depth] = saved;
    // Records the owner of the slot, so that leaving a block which set no clip does not remove an
    // outer block's clip.
    in_cookie->fClipBlocks[depth] = in_pix;
    in_cookie->fClipSaved[depth] = in_cookie->fClip;
    // The origin is already the block's own corner here. With the origin at 20, 30, a size of 200
    // by 100 and borders of 1, content is clipped to 198 by 98 starting at 21, 31.
    TRect padding{in_cookie->fOriginX, in_cookie->fOriginY, block.fWidth, block.fHeight};
    const int32_t* border = parts.fBox.fBorderWidth;
    TRect_InsetEdges(&padding, border[TOVA_STYLE_TOP], border[TOVA_STYLE_RIGHT], border[TOVA_STYLE_BOTTOM],
                     border[TOVA_STYLE_LEFT]);
    TRect clip;
    (void)TRect_IntersectRect(&padding, &saved, &clip);
    TBrowserPane_ApplyClip(pane, in_cookie->fContext, &clip);
    (void)TRect_IntersectRect(&padding, &in_cookie->fClipSaved[depth], &in_cookie->fClip);
    return tova_true;
}

// Expects the parent's origin in the cookie. A hidden block paints nothing itself, yet its
// children are still walked and may be visible.
void TPageEditor_DrawBlockBox(TPageEditor* self, TEditorDrawCookie* in_cookie, tova_pix in_pix)
{
    const TEditorBlockItem block = TEditorDraw_ReadBlock(self, in_pix);
    TEditorDrawBlockParts parts;
    TEditorDraw_BlockParts(self, block, &parts);
    if (parts.fEx.fVisibility != TOVA_STYLE_ENUM_VISIBLE)
        return;
    TRect outer = TEditorDraw_BorderBox(block, in_cookie->fOriginX, in_cookie->fOriginY);
    // Without an extended style only a plain colour fill is made, with no image and no border.
    if (!block.fExStyle) {
        if (parts.fEx.fBack.fBackgroundColor != TOVA_STYLE_NO_COLOR)
            TBrowserPane_FillRect(self->fPane, parts.fEx.fBack.fBackgroundColor, &outer, in_cookie->fContext);
        return;
    }
    TRect_Offset(&outer, parts.fRelX, parts.fRelY);
    TRect inner = outer;
    const int32_t* border = parts.fBox.fBorderWidth;
    TRect_InsetEdges(&inner, border[TOVA_STYLE_TOP], border[TOVA_STYLE_RIGHT], border[TOVA_STYLE_BOTTOM],
                     border[TOVA_STYLE_LEFT]);
    TEditorDraw_PaintBox(self, in_cookie, outer, inner, parts.fEx.fBack);
}

// Undoes TPageEditor_EnterBlock. The block is read again to find the offsets that were added, so
// its position and styles must not change while it is being drawn.
void TPageEditor_LeaveBlock(TPageEditor* self, TEditorDrawCookie* in_cookie, tova_pix in_pix)
{
    const int32_t depth = in_cookie->fClipDepth;
    // Only the block that pushed the top slot may pop it. Blocks that do not clip, or were nested
    // too deep for a slot, fail this test and just move the origin back.
    if (depth > 0 && in_cookie->fClipBlocks[depth - 1] == in_pix) {
        TBrowserPane_ApplyClip(self->fPane, in_cookie->fContext, &in_cookie->fClipStack[depth - 1]);
        in_cookie->fClip = in_cookie->fClipSaved[depth - 1];
        in_cookie->fClipDepth = depth - 1;
    }
    const TEditorBlockItem block = TEditorDraw_ReadBlock(self, in_pix);
    TEditorDrawBlockParts parts;
    TEditorDraw_BlockParts(self, block, &parts);
    Move(in_cookie, -1, block.fX + parts.fRelX, block.fY + parts.fRelY);
}

// ---- Paragraphs and lines -------------------------------------------------------------------

void TEditorDraw_ParagraphOverflow(TPageEditor* self, tova_pix in_paragraph, int32_t* out_top, int32_t* out_bottom)
{
    *out_top = *out_bottom = 0;
    // Only the direct parent is asked. Under any other kind of parent the paragraph counts as
    // having no overflow.
    const tova_pix parent = TTree_Parent(&self->fTree, in_paragraph);
    if (!parent || TPageEditor_ItemTypeID(self, parent) != TOVA_EDITOR_TYPEID_BLOCK)
        return;
    TEditorDrawBlockParts parts;
    TEditorDraw_BlockParts(self, TEditorDraw_ReadBlock(self, parent), &parts);
    if (parts.fHasInfoEx) {
        *out_top = parts.fInfoEx.fOverflowTop;
        *out_bottom = parts.fInfoEx.fOverflowBottom;
    }
}

// Draws the lines in tree order with the origin already at the paragraph. Lines outside the clip
// do not end the loop, since each is tested by itself in TPageEditor_DrawLine.
void TPageEditor_DrawParagraph(TPageEditor* self, TEditorDrawCookie* in_cookie)
{
    const tova_pix para = in_cookie->fParagraphPix;
    if (!TTree_FirstChild(&self->fTree, para) || !in_cookie->fParagraph.fLineRoot)
        return;
    // Fetched once for the paragraph and used for each of its lines to widen the vertical test.
    TEditorDraw_ParagraphOverflow(self, para, &in_cookie->fOverflowTop, &in_cookie->fOverflowBottom);
    for (tova_pix line = TTree_FirstChild(&self->fTree, in_cookie->fParagraph.fLineRoot); line;
         line = TTree_Next(&self->fTree, line)) {
        if (TPageEditor_ItemTypeID(self, line) != TOVA_EDITOR_TYPEID_LINE)
            continue;
        in_cookie->fLinePix = line;
        in_cookie->fLine = TPageEditor_ReadLine(self, line);
        TPageEditor_DrawLine(self, in_cookie);
    }
    in_cookie->fLinePix = tova_pix_nil;
}

void TPageEditor_DrawLine(TPageEditor* self, TEditorDrawCookie* in_cookie)
{
    const TEditorLine& line = in_cookie->fLine;
    // The edges are summed in 64 bits and then limited, because large layout coordinates could
    // overflow 32. The band starts at x 0, so its width is the right edge: origin 10, line x 5 and
    // width 100 give 115. A line wholly left of the view gets width 0.
    const int64_t right = int64_t(in_cookie->fOriginX) + line.fRect[0] + line.fRect[2];
    const int32_t top = TEditorDraw_Place(TEditorDraw_Place(in_cookie->fOriginY, line.fRect[1]),
                                          -in_cookie->fOverflowTop);
    const int64_t bottom = int64_t(in_cookie->fOriginY) + line.fRect[1] + line.fRect[3] + in_cookie->fOverflowBottom;
    const TRect band{0, top, int32_t(right < 0 ? 0 : right > INT32_MAX ? INT32_MAX : right),
                     int32_t(bottom - top > INT32_MAX ? INT32_MAX : bottom - top)};
    if (!TEditorDraw_Meets(band, in_cookie->fClip))
        return;
    for (tova_pix item = line.fFirstItem; item; item = TPageEditor_NextLineItem(self, item)) {
        TPageEditor_DrawLineItem(self, in_cookie, item);
        // Compared after drawing so that the last item is included. Without the test the loop
        // would run as long as TPageEditor_NextLineItem finds an item, past the end of this line.
        if (item == line.fLastItem)
            break;
    }
    // Cleared so that the next line does not start with the inline of this one.
    in_cookie->fInline = nullptr;
    in_cookie->fItemPix = tova_pix_nil;
}

// ---- The pane's focus ring ------------------------------------------------------------------

void TPageEditor_DrawFocusRing(TPageEditor* self, TDisplayContext* in_context)
{
    // Tested here again because the ring can also be drawn on its own, outside
    // TPageEditor_DrawPage.
    if (!TEditorDraw_PaneFocused(self) || !self->fPageDepot)
        return;
    TBrowserPane* pane = self->fPane;
    // In image selection mode the ring follows the depot's selected image target instead of the
    // pane's focused event target.
    const tova_pix target = TEditorDraw_SelectImageMode(self) ? TPageDepot_SelectImageTarget(self->fPageDepot)
                                                              : tova_pix(pane->fFocusedEventTarget);
    if (!target)
        return;
    TRect bounds;
    int32_t width = 0;
    if (!TPageDepot_TargetBoundsPix(self->fPageDepot, target, &bounds, &width, TOVA_TARGETBOUNDS_PAGE) || width <= 0)
        return;
    TDisplayContext* dc = in_context ? in_context : TBrowserPane_BeginDraw(pane);
    const TPageLayout* layout = self->fPageLayout;
    if (layout)
        TRect_Offset(&bounds, -layout->fScrollX, -layout->fScrollY);
    TBrowserPane_PaintFocusFrame(pane, dc, &bounds, width);
    // Only a context opened here is closed here. One passed in still belongs to the caller.
    if (!in_context)
        TBrowserPane_EndDraw(pane, dc);
}

}  // namespace tova2
