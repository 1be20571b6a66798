// The viewer's off-screen buffer, its time-sliced rendering through the
// glue, the preview snapshot and the painting of the window from them.
#include "tova_pdfutil_draw.h"

#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"

#include "tova_docjoin.h"
#include "tova_docjoin_layout.h"
#include "tova_pdf_compo.h"
#include "tova_pdf_link.h"
#include "tova_pdfutil_range.h"
#include "tova_pdfutil_standin.h"
#include "tova_pdfutil_view.h"

namespace tova2 {
namespace {

// Caps the temporary band in PaintScaled: a strip 800 pixels wide gets 51200 / 800 + 1 = 65 rows.
constexpr int32_t kBandPixels = 51200;

bool External(const TPDFUtil* self) { return (self->fFlag & TOVA_PDFUTIL_EXTERNAL_OFFSCREEN) != 0; }

// May be null in external mode, so OffScreenOrigin tests the pointer and TPDFUtil_Draw checks
// fExtOffScreen before it renders.
TWWWPixelMap* Buffer(TPDFUtil* self) { return External(self) ? self->fExtOffScreen : &self->fOffScreen; }

bool Empty(const TRect& r) { return r.fWidth <= 0 || r.fHeight <= 0; }

bool Equal(const TRect& a, const TRect& b)
{
    return a.fX == b.fX && a.fY == b.fY && a.fWidth == b.fWidth && a.fHeight == b.fHeight;
}

// An empty operand is dropped before the bound is taken, so a cleared rectangle at 0,0 cannot
// stretch the result towards the origin.
TRect Union(const TRect& a, const TRect& b)
{
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    TRect out;
    TRect_BoundRect(&a, &b, &out);
    return out;
}

// Expects a map that holds no pixels, because it is initialized afresh. On false the map is still
// the caller's to finalize, which the callers here do.
bool AllocMap(TWWWPixelMap* map, int32_t type, int32_t width, int32_t height)
{
    TWWWPixelMap_Initialize(map, nullptr);
    TWWWPixelMap_SetType(map, type);
    TWWWPixelMap_SetSize(map, width, height);
    if (!TWWWPixelMap_AllocPixels(map)) return false;
    // Every row holds pixels: the stretch reads only rows counted decoded.
    map->fDecodedLines = height;
    return true;
}

bool LaidOut(const TPDFUtil* self) { return self->fDoc && (self->fDoc->fFlag & TOVA_DOCJOIN_FLAG_LAYOUT_VALID); }

// Doubles as the mark of a scale: the buffer and the preview each keep the rectangle they were
// drawn under, and a difference from the current one means their pixels belong to an older layout.
TRect ReferenceRect(TPDFUtil* self)
{
    TRect r{};
    if (self->fDoc) TDocJoin_ReferencePageRect(self->fDoc, &r);
    return r;
}

// In layout coordinates, the system shared by fOffScreenRect, fDrawRect, fDirtyRect and
// fPreviewRect.
TRect ViewRect(TPDFUtil* self)
{
    int32_t w = 0, h = 0;
    if (self->fDoc) TDocJoin_DeviceSize(self->fDoc, &w, &h);
    return TRect{self->fPosX, self->fPosY, w, h};
}

// The buffer's place round the view: the margin, kept inside the layout.
TRect OffScreenOrigin(TPDFUtil* self)
{
    const TWWWPixelMap* buffer = Buffer(self);
    TRect r{self->fPosX, self->fPosY, buffer ? buffer->fWidth : 0, buffer ? buffer->fHeight : 0};
    // An external buffer starts exactly at the view position and has no margin.
    if (External(self)) return r;
    int32_t lw = 0, lh = 0;
    TDocJoin_LayoutSize(self->fDoc, &lw, &lh);
    r.fX = self->fPosX - self->fMargin;
    if (r.fX < 0) r.fX = 0;
    // The far edge is limited first and zero is checked again after it, for a layout smaller than
    // the buffer: with lw 900 and a buffer 1200 wide this gives -300, which the next line brings
    // back to 0.
    if (r.fX > lw - r.fWidth) r.fX = lw - r.fWidth;
    if (r.fX < 0) r.fX = 0;
    r.fY = self->fPosY - self->fMargin;
    if (r.fY < 0) r.fY = 0;
    if (r.fY > lh - r.fHeight) r.fY = lh - r.fHeight;
    if (r.fY < 0) r.fY = 0;
    return r;
}

struct PixelLayout {
    int32_t fBytes, fRowBytes, fFormatA, fFormatB;
};

// Rows of 16-bit pixels are rounded up to a multiple of four bytes: width 5 gives (10 + 3) & ~3 =
// 12. An unknown type asserts and is then treated as RGB32.
PixelLayout LayoutOf(int32_t type, int32_t width)
{
    switch (type) {
    case TOVA_WWWPIXMAP_RGB32: return {4, width * 4, TOVA_DOCJOIN_PIXEL_RGB32, 24};
    case TOVA_WWWPIXMAP_RGB16: return {2, (width * 2 + 3) & ~3, TOVA_DOCJOIN_PIXEL_RGB565, 16};
    case TOVA_WWWPIXMAP_ARGB16: return {2, (width * 2 + 3) & ~3, TOVA_DOCJOIN_PIXEL_RGB555, 15};
    default: TOVA_ASSERT_MSG(false, "pixel type"); return {4, width * 4, TOVA_DOCJOIN_PIXEL_RGB32, 24};
    }
}

// The first laid-out page from `from` on that meets the draw rectangle, -1 none.
int32_t PageMeeting(TPDFUtil* self, int32_t from)
{
    // The end of the range is exclusive, and a start before the first laid-out page is raised to
    // it, so a search can begin at 0.
    int32_t first = 0, end = 0;
    TDocJoin_LayoutPageRange(self->fDoc, &first, &end);
    for (int32_t page = from < first ? first : from; page < end; ++page) {
        TRect r;
        TDocJoin_PageRect(self->fDoc, page, &r);
        TRect common;
        if (TRect_IntersectRect(&r, &self->fDrawRect, &common) && !Empty(common)) return page;
    }
    return -1;
}

// Shifts the pixels of a map by (dx, dy), the uncovered part left as it was.
void ShiftPixels(TWWWPixelMap* map, int32_t dx, int32_t dy)
{
    const TRect all{0, 0, map->fWidth, map->fHeight};
    TRect src = all;
    // Moving the map's rectangle back and clipping it leaves the pixels whose source and target
    // both lie in the map. With width 100 and dx 30, columns 0 to 69 are copied to 30 to 99 and
    // columns 0 to 29 keep their old content.
    TRect_Offset(&src, -dx, -dy);
    TRect inside;
    if (!TRect_IntersectRect(&src, &all, &inside) || Empty(inside)) return;
    TWWWPixelMap_CopyArea(map, &inside, dx, dy);
}

// Copies `area`, in layout coordinates, from the buffer into the view-sized preview. The serial
// ranks how far a picture had been rendered; a preview that ranks equal or higher is kept.
void Snapshot(TPDFUtil* self, const TRect& area, int32_t serial)
{
    if (!Empty(self->fPreviewRect) && self->fPreviewSerial >= serial) return;
    const TRect view = ViewRect(self);
    if (!Empty(self->fPreviewRect)) {
        TRect common;
        if (TRect_IntersectRect(&self->fPreviewRect, &view, &common) && !Empty(common))
            ShiftPixels(&self->fPreview, self->fPreviewViewRect.fX - view.fX, self->fPreviewViewRect.fY - view.fY);
    }
    self->fPreviewViewRect = view;
    self->fPreviewPageRect = ReferenceRect(self);
    // From here on only `area` counts as valid, whatever older pixels the preview map still holds
    // around it.
    self->fPreviewRect = area;
    const TRect dest{area.fX - view.fX, area.fY - view.fY, area.fWidth, area.fHeight};
    TWWWPixelMap_BitBltToSameType(Buffer(self), area.fX - self->fOffScreenRect.fX, area.fY - self->fOffScreenRect.fY,
                                  &self->fPreview, &dest);
    self->fPreviewSerial = serial;
}

// Saves what is still correct on screen before a pass erases its area. It needs the new fDrawRect,
// the dirty rectangle not yet cleared and the buffer not yet filled, which fixes its place in
// StartRenderPass.
void TakePreview(TPDFUtil* self, const TRect& old_draw)
{
    const TRect view = ViewRect(self);
    TRect visible;
    if (!TRect_IntersectRect(&self->fDrawRect, &view, &visible) || Empty(visible)) return;
    TRect valid[4];
    // Dirty parts are cut away since their pixels are out of date. Of the pieces left, only the
    // first is used; none means there is nothing worth keeping.
    const int32_t n = (self->fFlag & TOVA_PDFUTIL_DIRTY) ? TRect_SubRect(&visible, &self->fDirtyRect, valid)
                                                         : (valid[0] = visible, 1);
    if (n == 0) return;
    TRect outside[4];
    // Pixels outside the previous pass's area do not depend on how far that pass got, so they rank
    // as TOVA_INT_MAX, which no draw serial can exceed. Pixels inside it rank by that pass's
    // fDrawSerial, which stands until StartPage zeroes it.
    const int32_t m = Empty(old_draw) ? (outside[0] = valid[0], 1) : TRect_SubRect(&valid[0], &old_draw, outside);
    if (m == 0)
        Snapshot(self, valid[0], self->fDrawSerial);
    else
        Snapshot(self, outside[0], TOVA_INT_MAX);
}

// Turns the dirty area into a new pass: the old pass is aborted, the visible pixels are saved, the
// area is filled with background and the first page to draw is found. RenderLoop does the drawing
// itself.
void StartRenderPass(TPDFUtil* self)
{
    TRect draw = self->fDirtyRect;
    // The abort below forgets an unfinished or pending pass, so its area is merged in here;
    // otherwise those pages would stay half drawn.
    if (self->fFlag & (TOVA_PDFUTIL_REDRAW_PENDING | TOVA_PDFUTIL_START_DRAW))
        draw = Union(TRect_Intersection(self->fDrawRect, self->fOffScreenRect), draw);
    const TRect old_draw = self->fDrawRect;
    TPDFUtil_AbortDraw(self);
    TOVA_ASSERT_MSG(TRect_IsRectIn(&self->fOffScreenRect, &draw), "TRect_IsRectIn(&self->fOffScreenRect, &draw_rect)");
    self->fDrawRect = TRect_Intersection(draw, self->fOffScreenRect);
    // The area has to start on an even column of the buffer. An odd offset is at least 1, so
    // stepping left stays inside, and the extra width keeps the right edge: offset 7, width 50
    // becomes 6 and 51.
    if (((self->fDrawRect.fX - self->fOffScreenRect.fX) & 1) != 0) {
        --self->fDrawRect.fX;
        ++self->fDrawRect.fWidth;
    }
    TakePreview(self, old_draw);
    self->fDirtyRect = TRect{};
    self->fFlag &= ~TOVA_PDFUTIL_DIRTY;
    const TRect fill{self->fDrawRect.fX - self->fOffScreenRect.fX, self->fDrawRect.fY - self->fOffScreenRect.fY,
                     self->fDrawRect.fWidth, self->fDrawRect.fHeight};
    TWWWPixelMap_FillRect(Buffer(self), &fill, self->fBackground);
    // With no page in the area this is -1, the background fill is the whole result and RenderLoop
    // has nothing to do.
    self->fDrawPage = PageMeeting(self, 0);
    if (!(self->fFlag & TOVA_PDFUTIL_FIRST_DRAWN)) {
        TPDFUtil_Notify(self, TOVA_PDFMES_NOTIFY_FIRST_DRAWN);
        self->fFlag |= TOVA_PDFUTIL_FIRST_DRAWN;
    }
}

// Hands the document a raster that points straight into the locked buffer, at the corner of the
// draw rectangle. With 32-bit pixels, a buffer 1200 wide, dx 10 and dy 2, the start lies 2 * 4800
// + 4 * 10 = 9640 bytes in.
int32_t StartPage(TPDFUtil* self, int32_t page)
{
    TWWWPixelMap* buffer = Buffer(self);
    auto* base = static_cast<uint8_t*>(TWWWPixelMap_LockPixel(buffer, nullptr, nullptr));
    const int32_t dx = self->fDrawRect.fX - self->fOffScreenRect.fX, dy = self->fDrawRect.fY - self->fOffScreenRect.fY;
    TOVA_ASSERT_MSG(dx >= 0 && dx < buffer->fWidth,
                    "self->fDrawRect.fX - self->fOffScreenRect.fX >= 0 && self->fDrawRect.fX - "
                    "self->fOffScreenRect.fX < in_offscreen->fWidth");
    TOVA_ASSERT_MSG(dy >= 0 && dy < buffer->fHeight,
                    "self->fDrawRect.fY - self->fOffScreenRect.fY >= 0 && self->fDrawRect.fY - "
                    "self->fOffScreenRect.fY < in_offscreen->fHeight");
    const PixelLayout px = LayoutOf(buffer->fPixelMapType, buffer->fWidth);
    const TDocJoinRaster raster{1,
                                base ? base + intptr_t(dy) * px.fRowBytes + intptr_t(px.fBytes) * dx : nullptr,
                                self->fDrawRect.fWidth,
                                self->fDrawRect.fHeight,
                                px.fRowBytes,
                                px.fFormatA,
                                px.fFormatB,
                                0};
    const int32_t result = base ? TDocJoin_DrawPage(self->fDoc, page, self->fDrawRect.fX, self->fDrawRect.fY,
                                                    self->fRenderPref, &raster)
                                : TOVA_E_GENERIC;
    self->fDrawSerial = 0;
    // A blocked draw goes on writing in later calls, so the buffer stays locked and START_DRAW
    // records that. EndPage or TPDFUtil_AbortDraw releases it; in the other cases the lock ends
    // here.
    if (result == TOVA_E_WOULDBLOCK)
        self->fFlag |= TOVA_PDFUTIL_START_DRAW;
    else if (base)
        TWWWPixelMap_UnlockPixel(buffer);
    return result;
}

// Before a page is started: its bytes, its geometry and its links.
int32_t PreparePage(TPDFUtil* self, uint32_t deadline, bool* out_start)
{
    *out_start = false;
    const int32_t page = self->fDrawPage;
    // The page's links are already being loaded, so its bytes and geometry were checked in an
    // earlier call and only the link load goes on.
    if (page == self->fLinks.fLoadingPage) {
        const int32_t r = TPDFLink_LoadStep(self, page, deadline);
        if (r == TOVA_E_WOULDBLOCK) return r;
        // The load is ended on failure as well as success, before either error is returned.
        const int32_t e = TPDFLink_EndLoad(self);
        if (r != TOVA_E_OK) return r;
        if (e != TOVA_E_OK) return e;
    } else {
        int32_t r = TPDFUtil_EnsurePage(self, page);
        // fDrawPage is left in place, so a later call tries the same page again once data has
        // come.
        if (r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP) return r;
        if (r != TOVA_E_OK) {
            self->fDrawPage = -1;
            return r;
        }
        tova_bool unchanged = tova_true;
        r = TDocJoin_CheckPageGeometry(self->fDoc, page, &unchanged);
        if (r != TOVA_E_OK) {
            self->fDrawPage = -1;
            if (r == -18) TPDFUtil_Notify(self, TOVA_PDFMES_ERROR_DOCUMENT);
            return r;
        }
        // The page is not the size it was laid out with. The rectangles in use belong to the old
        // layout and the buffer's place has just been cleared, so after a new layout drawing must
        // begin again from TPDFUtil_Draw; TOVA_E_WOULDBLOCK asks for that.
        if (!unchanged) {
            TPDFUtil_InvalidateLayout(self);
            r = TPDFUtil_ApplyLayout(self);
            if (r == TOVA_E_OK) return TOVA_E_WOULDBLOCK;
            self->fDrawPage = -1;
            return r;
        }
        r = TPDFLink_LoadPage(self, page);
        if (r != TOVA_E_OK) return r;
        // The links need more time; the next call finds fLoadingPage set and takes the first
        // branch.
        if (self->fLinks.fLoadingPage == page) return TOVA_E_WOULDBLOCK;
    }
    // In link mode a page's links come with a selection to step from.
    if (self->fLinkMode == TOVA_PDFLINK_MODE_LINK && !self->fLinks.fSelectedLink)
        (void)TPDFLink_SetMode(self, TOVA_PDFLINK_MODE_LINK);
    *out_start = true;
    return TOVA_E_OK;
}

// Pairs with the lock that StartPage kept. The flag is cleared with it so that a later
// TPDFUtil_AbortDraw does not unlock a second time.
void EndPage(TPDFUtil* self)
{
    self->fFlag &= ~TOVA_PDFUTIL_START_DRAW;
    TWWWPixelMap_UnlockPixel(Buffer(self));
}

// Moves the buffer when the view left it: one axis keeps what it has.
void FollowView(TPDFUtil* self)
{
    const TRect view = ViewRect(self);
    // The margin pays off here. With margin 200 and the view at 300 the buffer starts at 100, and
    // scrolling to 500 still fits; at 501 the buffer has to move.
    if (TRect_IsRectIn(&self->fOffScreenRect, &view)) return;
    const TRect moved = OffScreenOrigin(self);
    self->fOffScreenPageRect = ReferenceRect(self);
    const TRect old = self->fOffScreenRect;
    // A diagonal move would leave more than one strip uncovered, so no pixels are kept and the
    // whole buffer is drawn again.
    if (moved.fX != old.fX && moved.fY != old.fY) {
        self->fDirtyRect = TRect_Intersection(self->fDirtyRect, moved);
        self->fOffScreenRect = moved;
        TPDFUtil_AddDirty(self, &moved);
        return;
    }
    TRect fresh[4];
    // Only one axis moved, so one strip is new. For a buffer 1000 high going from y 100 to 150,
    // the pixels shift up by 50 and rows 1100 to 1149 of the layout become dirty.
    const int32_t n = TRect_SubRect(&moved, &old, fresh);
    TOVA_ASSERT_MSG(n == 1, "n == 1");
    if (!External(self)) ShiftPixels(Buffer(self), old.fX - moved.fX, old.fY - moved.fY);
    self->fDirtyRect = TRect_Intersection(self->fDirtyRect, moved);
    // Must be set before TPDFUtil_AddDirty, which clips to it; against the old place the new strip
    // would be clipped away.
    self->fOffScreenRect = moved;
    if (n >= 1) TPDFUtil_AddDirty(self, &fresh[0]);
}

// Each turn either prepares and starts a page or continues the one in progress, until the slice is
// used up or no page is left. TOVA_E_WOULDBLOCK tells the caller that there is more to do.
int32_t RenderLoop(TPDFUtil* self)
{
    const uint32_t start = tovaGetTickCountPeer();
    const uint32_t slice = uint32_t(self->fTimeSlice < 0 ? 0 : self->fTimeSlice);
    const uint32_t deadline = start + slice;
    int32_t result = TOVA_E_OK;
    // The unsigned difference holds when the tick counter wraps: a start of 0xFFFFFFF0 and a
    // reading of 0x10 give 32. A slice of 0 still allows turns within the starting tick.
    while (self->fDrawPage >= 0 && tovaGetTickCountPeer() - start <= slice) {
        if (!(self->fFlag & TOVA_PDFUTIL_START_DRAW)) {
            bool start_page = false;
            result = PreparePage(self, deadline, &start_page);
            if (!start_page) return result;
            result = StartPage(self, self->fDrawPage);
        } else {
            // Signed, so that a deadline already passed shows as negative and becomes 0 rather
            // than a huge unsigned time.
            const int32_t left = int32_t(deadline - tovaGetTickCountPeer());
            result = TDocJoin_ContinueDraw(self->fDoc, uint32_t(left < 0 ? 0 : left));
            ++self->fDrawSerial;
            // The new drawing has now taken more steps than the preview had behind it, so the
            // preview would hide the better picture.
            if (!Empty(self->fPreviewRect) && self->fPreviewSerial < self->fDrawSerial) TPDFUtil_ClearPreview(self);
            if (result == TOVA_E_WOULDBLOCK) return result;
            EndPage(self);
        }
        // StartPage began a page that needs more time; the next turn goes on with it through the
        // other branch.
        if (result == TOVA_E_WOULDBLOCK) continue;
        if (result != TOVA_E_OK) {
            // The failure may come from data still on its way. The mark lets
            // TPDFUtil_RedrawPendingArea make this pass's area dirty again later.
            if (self->fFlag & TOVA_PDFUTIL_REQUEST_SENT) self->fFlag |= TOVA_PDFUTIL_REDRAW_PENDING;
            self->fDrawPage = -1;
            break;
        }
        self->fDrawPage = PageMeeting(self, self->fDrawPage + 1);
        // If the slice ends now, the caller still learns that another page is waiting.
        if (self->fDrawPage >= 0) result = TOVA_E_WOULDBLOCK;
    }
    return result;
}

void FillGrey(TPDFUtil* self, void* context, const TRect& r)
{
    if (!Empty(r)) (void)TNPNFunc_FillRect(self->fNPP, intptr_t(context), 0, &r, TOVA_PDFUTIL_GREY);
}

// Draws the part `pane` of the window from a map whose origin stands at
// `origin` in pane coordinates.
void DrawFrom(TPDFUtil* self, void* context, const TWWWPixelMap* map, const TRect& pane, int32_t ox, int32_t oy)
{
    // The offset into the map is the pane position less the origin: pane x 120 with the origin at
    // -80 reads from column 200.
    if (!Empty(pane))
        (void)TNPNFunc_DrawPixelMap(self->fNPP, intptr_t(context), 0, map, &pane, pane.fX - ox, pane.fY - oy);
}

// The parts of `area` outside each of `covered`, each handed to `proc`.
template <typename Proc>
void EachOutside(const TRect& area, const TRect* covered, int32_t count, Proc proc)
{
    // Works by recursion: what lies outside the first covered rectangle is split into pieces, and
    // each piece is then tested against the rest. An empty entry covers nothing and passes the
    // area on whole.
    if (Empty(area)) return;
    if (count == 0) {
        proc(area);
        return;
    }
    TRect parts[4];
    const int32_t n = Empty(covered[0]) ? (parts[0] = area, 1) : TRect_SubRect(&area, &covered[0], parts);
    for (int32_t i = 0; i < n; ++i) EachOutside(parts[i], covered + 1, count - 1, proc);
}

// Scales a rectangle from the old page size to the new one.
TRect ScaleRect(TRect r, const TRect& from, const TRect& to)
{
    // Both edges are scaled and the width is taken from them, so neighbours still meet after
    // rounding. From width 3 to 5, x 1 with width 1 becomes 1 to 3, and the rectangle at x 2
    // starts at 3. The products are 64-bit so that large layouts do not overflow.
    if (from.fWidth != to.fWidth && from.fWidth > 0) {
        const int64_t x0 = int64_t(r.fX) * to.fWidth / from.fWidth;
        const int64_t x1 = int64_t(r.fX + r.fWidth) * to.fWidth / from.fWidth;
        r.fX = int32_t(x0);
        r.fWidth = int32_t(x1 - x0);
    }
    if (from.fHeight != to.fHeight && from.fHeight > 0) {
        const int64_t y0 = int64_t(r.fY) * to.fHeight / from.fHeight;
        const int64_t y1 = int64_t(r.fY + r.fHeight) * to.fHeight / from.fHeight;
        r.fY = int32_t(y0);
        r.fHeight = int32_t(y1 - y0);
    }
    return r;
}

// Where an old picture lands in the new layout: `view` (old layout, the
// picture's whole map) and its valid part `valid`, both mapped through the
// change of the reference page rectangle.
TRect MapIntoLayout(const TRect& view, const TRect& old_page, const TRect& new_page, TRect* io_valid)
{
    TOVA_ASSERT_MSG(TRect_IsRectIn(&view, io_valid), "TRect_IsRectIn(in_src_rect, in_src_valid_rect)");
    // The picture is scaled relative to the reference page, and the valid part relative to the
    // picture. With the page going from x 10, width 100 to x 20, width 200, a view at 60 maps to
    // 50 * 2 + 20 = 120, and a valid part at 70 to 10 * 2 + 120 = 140.
    TRect rel{view.fX - old_page.fX, view.fY - old_page.fY, view.fWidth, view.fHeight};
    TRect mapped = ScaleRect(rel, old_page, new_page);
    mapped.fX += new_page.fX;
    mapped.fY += new_page.fY;
    TRect valid{io_valid->fX - view.fX, io_valid->fY - view.fY, io_valid->fWidth, io_valid->fHeight};
    valid = ScaleRect(valid, old_page, new_page);
    valid.fX += mapped.fX;
    valid.fY += mapped.fY;
    *io_valid = valid;
    return mapped;
}

// Paints in layers without overdrawing: first the stretched preview, then the buffer if its scale
// still holds, then grey. `covered` tells each layer what the earlier ones have filled.
int32_t PaintScaled(TPDFUtil* self, void* context, const TRect& part, int32_t ox, int32_t oy)
{
    TRect covered[2]{};
    int32_t count = 0;
    const TRect now = ReferenceRect(self);
    const bool scale_changed = (self->fFlag & TOVA_PDFUTIL_SCALE_CHANGED) != 0;
    const bool preview = !Empty(self->fPreviewRect);
    // The preview is used while the scale change has not yet reached the buffer, or while the new
    // drawing has taken fewer steps than the preview stands for.
    if (!Empty(self->fPreviewViewRect) && !Empty(self->fPreviewPageRect) &&
        (scale_changed || (preview && self->fDrawSerial < self->fPreviewSerial)) && preview) {
        TRect valid = self->fPreviewRect;
        const TRect mapped = MapIntoLayout(self->fPreviewViewRect, self->fPreviewPageRect, now, &valid);
        TRect shown{valid.fX + ox, valid.fY + oy, valid.fWidth, valid.fHeight};
        shown = TRect_Intersection(shown, part);
        if (!Empty(shown)) {
            // The stretch goes through strips so that no second map of window size is needed. For
            // 640 by 300 pixels that is 81 rows a strip, drawn as 81, 81, 81 and 57. The added 1
            // keeps the count above zero for very wide areas.
            const int32_t rows = kBandPixels / shown.fWidth + 1;
            TWWWPixelMap band;
            // The browser knows a temporary band exists while it does.
            TBrowser* browser = TPDFUtil_Browser(self);
            const int32_t held = browser ? TBrowser_SetTempBufferFlag(browser, 1) : 0;
            if (AllocMap(&band, self->fPixelType, shown.fWidth, rows < shown.fHeight ? rows : shown.fHeight)) {
                for (int32_t y = shown.fY; y < shown.fY + shown.fHeight; y += rows) {
                    const int32_t h = shown.fY + shown.fHeight - y < rows ? shown.fY + shown.fHeight - y : rows;
                    // The whole mapped view in band coordinates, clipped to the band.
                    const TRect dest{mapped.fX + ox - shown.fX, mapped.fY + oy - y, mapped.fWidth, mapped.fHeight};
                    const TRect clip{0, 0, shown.fWidth, h};
                    TWWWPixelMap_StretchBltToSameType(&self->fPreview, &band, &dest, &clip);
                    const TRect pane{shown.fX, y, shown.fWidth, h};
                    DrawFrom(self, context, &band, pane, shown.fX, y);
                }
                // Set only when the band could be allocated; otherwise the area falls to the
                // buffer or to grey below.
                covered[count++] = shown;
            }
            TWWWPixelMap_Finalize(&band);
            // Puts back the value found before, in case a band was already announced.
            if (browser) (void)TBrowser_SetTempBufferFlag(browser, held);
        }
    }
    // After a scale change the buffer holds pixels of the old scale at an old place, so it is left
    // out until TPDFUtil_Draw has placed it again and cleared the flag.
    if (!scale_changed) {
        const TRect buffer{self->fOffScreenRect.fX + ox, self->fOffScreenRect.fY + oy, self->fOffScreenRect.fWidth,
                           self->fOffScreenRect.fHeight};
        EachOutside(TRect_Intersection(buffer, part), covered, count,
                    [&](const TRect& r) { DrawFrom(self, context, Buffer(self), r, buffer.fX, buffer.fY); });
        covered[count++] = TRect_Intersection(buffer, part);
    }
    EachOutside(part, covered, count, [&](const TRect& r) { FillGrey(self, context, r); });
    return TOVA_E_OK;
}

int32_t PaintFromBuffer(TPDFUtil* self, void* context, const TRect& part)
{
    // Added to a layout position these give the window position: with the view at 500 and the
    // embed rectangle at 20, ox is -480 and layout x 510 lands at 30.
    const int32_t ox = self->fEmbedRect.fX - self->fPosX, oy = self->fEmbedRect.fY - self->fPosY;
    const TRect now = ReferenceRect(self);
    const bool preview = !Empty(self->fPreviewRect);
    // Either picture was drawn under another reference page rectangle, so copying it pixel for
    // pixel would put it in the wrong place or size.
    if (!External(self) &&
        (!Equal(self->fOffScreenPageRect, now) || (preview && !Equal(self->fPreviewPageRect, now))))
        return PaintScaled(self, context, part, ox, oy);
    TRect covered[2]{};
    int32_t count = 0;
    // The preview goes first and the buffer is kept off it, because the buffer below may just have
    // been filled with background and be only partly drawn.
    if (preview) {
        const TRect shown = TRect_Intersection(
            TRect{self->fPreviewRect.fX + ox, self->fPreviewRect.fY + oy, self->fPreviewRect.fWidth,
                  self->fPreviewRect.fHeight},
            part);
        DrawFrom(self, context, &self->fPreview, shown, self->fPreviewViewRect.fX + ox, self->fPreviewViewRect.fY + oy);
        covered[count++] = shown;
    }
    const TRect buffer{self->fOffScreenRect.fX + ox, self->fOffScreenRect.fY + oy, self->fOffScreenRect.fWidth,
                       self->fOffScreenRect.fHeight};
    const TRect inside = TRect_Intersection(buffer, part);
    EachOutside(inside, covered, count,
                [&](const TRect& r) { DrawFrom(self, context, Buffer(self), r, buffer.fX, buffer.fY); });
    EachOutside(part, &inside, 1, [&](const TRect& r) { FillGrey(self, context, r); });
    if (self->fLinkMode == TOVA_PDFLINK_MODE_LINK) (void)TPDFLink_Paint(self, context, &part);
    return TOVA_E_OK;
}


}  // namespace

// Nothing is allocated yet. The empty rectangles mean that neither picture holds anything, and
// RELAYOUT makes the first TPDFUtil_Draw place the buffer.
void TPDFUtil_InitDrawing(TPDFUtil* self)
{
    TWWWPixelMap_Initialize(&self->fOffScreen, nullptr);
    TWWWPixelMap_Initialize(&self->fPreview, nullptr);
    self->fPixelType = TOVA_WWWPIXMAP_RGB32;
    self->fBackground = TOVA_PDFUTIL_GREY;
    self->fMargin = 200;
    self->fTimeSlice = 300;
    self->fSettleDelay = 300;
    self->fDrawPage = -1;
    const int32_t pref[8] = {60, 3, 1, 10000, 800, TOVA_INT_MAX, 20, 800000};
    for (int32_t i = 0; i < 8; ++i) self->fRenderPref[i] = pref[i];
    self->fOffScreenRect = self->fPreviewRect = TRect{};
    self->fFlag |= TOVA_PDFUTIL_RELAYOUT;
}

int32_t TPDFUtil_AllocOffScreen(TPDFUtil* self)
{
    // Without a window this is no error, but no buffer exists either; OFFSCREEN_READY is what
    // tells the two apart.
    if (!self->fWindow) return TOVA_E_OK;
    TPDFUtil_ReleaseOffScreen(self);
    const int32_t w = int32_t(self->fWindow->width), h = int32_t(self->fWindow->height);
    // The buffer has the margin on every side while the preview has just the window's size: 800 by
    // 600 with margin 200 gives 1200 by 1000.
    if (!AllocMap(&self->fOffScreen, self->fPixelType, w + 2 * self->fMargin, h + 2 * self->fMargin) ||
        !AllocMap(&self->fPreview, self->fPixelType, w, h)) {
        // The two maps are kept or dropped together, so OFFSCREEN_READY vouches for both.
        TWWWPixelMap_Finalize(&self->fOffScreen);
        TWWWPixelMap_Finalize(&self->fPreview);
        return TOVA_E_NOMEM;
    }
    self->fFlag |= TOVA_PDFUTIL_OFFSCREEN_READY;
    TPDFUtil_InvalidateLayout(self);
    return TOVA_E_OK;
}

void TPDFUtil_ReleaseOffScreen(TPDFUtil* self)
{
    // Has to come first: a page in progress holds the buffer locked and would go on writing into
    // pixels freed below.
    TPDFUtil_AbortDraw(self);
    TWWWPixelMap_Finalize(&self->fOffScreen);
    TWWWPixelMap_Finalize(&self->fPreview);
    self->fFlag &= ~(TOVA_PDFUTIL_OFFSCREEN_READY | TOVA_PDFUTIL_REDRAW_PENDING | TOVA_PDFUTIL_START_DRAW);
}

// Can be called with nothing in progress, since START_DRAW says whether there is a draw to stop
// and a lock to release. The draw is stopped before the unlock. The unfinished area is not noted
// as dirty; a caller that still needs it must do so, as StartRenderPass does.
void TPDFUtil_AbortDraw(TPDFUtil* self)
{
    ++self->fAborts;
    if (self->fFlag & TOVA_PDFUTIL_START_DRAW) {
        if (self->fDoc) TDocJoin_AbortDraw(self->fDoc);
        TWWWPixelMap_UnlockPixel(Buffer(self));
    }
    if (self->fLinks.fLoadingPage >= 0) (void)TPDFLink_EndLoad(self);
    self->fDrawPage = -1;
    self->fFlag &= ~(TOVA_PDFUTIL_REDRAW_PENDING | TOVA_PDFUTIL_START_DRAW);
}

// One slice of work, meant to be called again: make sure of a layout, wait out the settle time,
// place or move the buffer, open a pass if something is dirty, then render.
int32_t TPDFUtil_Draw(TPDFUtil* self, int32_t* io_next)
{
    if (!self->fDoc || !self->fDoc->fDocument) return TOVA_E_OK;
    if (!LaidOut(self)) {
        (void)TPDFUtil_ApplyLayout(self);
        // With a request under way the layout may still succeed later; without one, waiting would
        // not help.
        if (!LaidOut(self)) return (self->fFlag & TOVA_PDFUTIL_REQUEST_SENT) ? TOVA_E_WOULDBLOCK : TOVA_E_GENERIC;
    }
    if (!(self->fFlag & (TOVA_PDFUTIL_RELAYOUT | TOVA_PDFUTIL_EXTERNAL_OFFSCREEN))) {
        // The signed difference stays right across a wrap of the tick counter. While time is left,
        // the caller's next delay is lowered to it: 500 with 120 left becomes 120.
        const int32_t left = int32_t(self->fSettleTick - tovaGetTickCountPeer());
        if ((self->fFlag & TOVA_PDFUTIL_SETTLING) && left > 0) {
            if (*io_next > left) *io_next = left;
            return TOVA_E_OK;
        }
    }
    self->fFlag &= ~TOVA_PDFUTIL_SETTLING;
    if (!(self->fFlag & TOVA_PDFUTIL_OFFSCREEN_READY) && !(External(self) && self->fExtOffScreen))
        return TOVA_E_WOULDBLOCK;
    if (self->fFlag & (TOVA_PDFUTIL_RELAYOUT | TOVA_PDFUTIL_SCALE_CHANGED)) {
        // The place is set before the area is marked dirty, since TPDFUtil_AddDirty clips to it
        // and would find nothing in the empty rectangle that TPDFUtil_InvalidateLayout leaves.
        self->fOffScreenRect = OffScreenOrigin(self);
        self->fOffScreenPageRect = ReferenceRect(self);
        TPDFUtil_AddDirty(self, &self->fOffScreenRect);
        self->fFlag &= ~(TOVA_PDFUTIL_RELAYOUT | TOVA_PDFUTIL_SCALE_CHANGED);
    }
    FollowView(self);
    if (self->fFlag & TOVA_PDFUTIL_DIRTY) StartRenderPass(self);
    return RenderLoop(self);
}

// Renders no page; it shows what TPDFUtil_Draw has left in the buffer and the preview. Until a
// buffer is ready and placed, and in external mode, the area is plain grey.
int32_t TPDFUtil_Paint(TPDFUtil* self, void* context, const TRect* rect)
{
    ++self->fPaints;
    if (!self->fWindow || !rect) return TOVA_E_GENERIC;
    const TRect part = TRect_Intersection(*rect, self->fEmbedRect);
    int32_t result = TOVA_E_OK;
    if (!LaidOut(self) || !(self->fFlag & TOVA_PDFUTIL_OFFSCREEN_READY) || Empty(self->fOffScreenRect) ||
        External(self)) {
        FillGrey(self, context, part);
    } else {
        result = PaintFromBuffer(self, context, part);
        if (result == TOVA_E_OK && self->fPaintProc) self->fPaintProc(self, context, &part);
    }
    // The progress indicator lies over everything.
    TPDFCompo_Draw(self, context, &part);
    return result;
}

void TPDFUtil_InvalidateWindow(TPDFUtil* self, const TRect* rect)
{
    self->fInvalid = rect ? *rect : self->fEmbedRect;
    (void)TNPNFunc_InvalidateRect(self->fNPP, intptr_t(self->fWindow ? self->fWindow->window : nullptr),
                                  &self->fInvalid);
    self->fFlag |= TOVA_PDFUTIL_NEED_UPDATE;
}

void TPDFUtil_UpdateWindow(TPDFUtil* self)
{
    ++self->fUpdates;
    (void)TNPNFunc_UpdateWindow(self->fNPP, intptr_t(self->fWindow ? self->fWindow->window : nullptr));
}

// Dirt is kept as one bounding rectangle, so 10 by 10 squares at 0,0 and 90,90 make the whole 100
// by 100 dirty. The flag, not the rectangle, says whether there is any.
void TPDFUtil_AddDirty(TPDFUtil* self, const TRect* rect)
{
    const TRect part = TRect_Intersection(*rect, self->fOffScreenRect);
    if (Empty(part)) return;
    self->fDirtyRect = (self->fFlag & TOVA_PDFUTIL_DIRTY) ? Union(self->fDirtyRect, part) : part;
    self->fFlag |= TOVA_PDFUTIL_DIRTY;
}

void TPDFUtil_RedrawPendingArea(TPDFUtil* self)
{
    if (!(self->fFlag & TOVA_PDFUTIL_REDRAW_PENDING)) return;
    // fDrawRect still holds the area of the pass that failed in RenderLoop.
    TPDFUtil_AddDirty(self, &self->fDrawRect);
    self->fFlag &= ~TOVA_PDFUTIL_REDRAW_PENDING;
}

// Emptying the rectangles makes TPDFUtil_Paint show grey until the buffer is placed again; the
// maps themselves stay allocated.
void TPDFUtil_InvalidateLayout(TPDFUtil* self)
{
    ++self->fLayoutInvalidations;
    self->fFlag |= TOVA_PDFUTIL_RELAYOUT;
    self->fOffScreenRect = TRect{};
    self->fPreviewRect = TRect{};
}

// An empty rectangle is the sign for no preview; the pixels stay allocated for the next snapshot.
void TPDFUtil_ClearPreview(TPDFUtil* self) { self->fPreviewRect = TRect{}; }

// Each call moves the deadline on, so a run of changes is drawn once it pauses. A negative delay
// turns the waiting off.
void TPDFUtil_StartSettle(TPDFUtil* self)
{
    if (self->fSettleDelay < 0) return;
    self->fFlag |= TOVA_PDFUTIL_SETTLING;
    self->fSettleTick = tovaGetTickCountPeer() + uint32_t(self->fSettleDelay);
}

// Stretches the old buffer picture to the new scale and keeps it as the preview until fresh pages
// are drawn. It must run after the layout changed but before TPDFUtil_Draw places the buffer
// again, while fOffScreenPageRect still describes the old scale.
void TPDFUtil_RescaleOffScreen(TPDFUtil* self)
{
    if (External(self) || !(self->fFlag & TOVA_PDFUTIL_OFFSCREEN_READY) || Empty(self->fOffScreenRect)) return;
    if (!Empty(self->fPreviewRect) && self->fPreviewSerial >= self->fDrawSerial) return;
    const TRect now = ReferenceRect(self);
    TRect valid = self->fOffScreenRect;
    const TRect mapped = MapIntoLayout(self->fOffScreenRect, self->fOffScreenPageRect, now, &valid);
    const TRect view = ViewRect(self);
    const TRect shown = TRect_Intersection(valid, view);
    if (Empty(shown)) return;
    const TRect dest{mapped.fX - view.fX, mapped.fY - view.fY, mapped.fWidth, mapped.fHeight};
    const TRect clip{shown.fX - view.fX, shown.fY - view.fY, shown.fWidth, shown.fHeight};
    TWWWPixelMap_StretchBltToSameType(&self->fOffScreen, &self->fPreview, &dest, &clip);
    self->fPreviewRect = shown;
    self->fPreviewViewRect = view;
    self->fPreviewPageRect = now;
    // The stretched picture is as complete as the buffer was, so RenderLoop drops it once the new
    // drawing has taken more steps.
    self->fPreviewSerial = self->fDrawSerial;
}

int32_t TPDFUtil_CheckCopyPermission(TPDFUtil* self, tova_bool* out_permitted)
{
    *out_permitted = tova_false;
    if (!self->fDoc) return TOVA_E_GENERIC;
    return TDocJoin_CheckCopyPermission(self->fDoc, out_permitted);
}

// On success the caller owns the pixels and must finalize the map. It should come in without
// pixels, as AllocMap starts it afresh; the refusals before that leave it untouched.
int32_t TPDFUtil_CopyView(TPDFUtil* self, TWWWPixelMap* pixmap)
{
    tova_bool permitted = tova_false;
    if (TPDFUtil_CheckCopyPermission(self, &permitted) != TOVA_E_OK || !permitted) return TOVA_E_INVAL;
    // While a page is in progress the buffer is locked and half drawn, and under another page
    // rectangle it shows the old scale; in both cases the caller is to try again.
    if (!LaidOut(self) || !(self->fFlag & TOVA_PDFUTIL_OFFSCREEN_READY) || (self->fFlag & TOVA_PDFUTIL_START_DRAW) ||
        !Equal(self->fOffScreenPageRect, ReferenceRect(self)))
        return TOVA_E_WOULDBLOCK;
    const TRect view = ViewRect(self);
    if (!AllocMap(pixmap, self->fOffScreen.fPixelMapType, view.fWidth, view.fHeight)) {
        TWWWPixelMap_Finalize(pixmap);
        return TOVA_E_NOMEM;
    }
    const TRect dest{0, 0, view.fWidth, view.fHeight};
    TWWWPixelMap_BitBltToSameType(&self->fOffScreen, self->fPosX - self->fOffScreenRect.fX,
                                  self->fPosY - self->fOffScreenRect.fY, pixmap, &dest);
    return TOVA_E_OK;
}

int32_t TPDFUtil_ViewGeometry(TPDFUtil* self, TRect* out_view, TRect* out_page, int32_t* out_width,
                              int32_t* out_height)
{
    // With 0 the outputs are left untouched, so the caller must test the result before reading
    // them.
    if (!LaidOut(self)) return 0;
    *out_view = ViewRect(self);
    *out_page = ReferenceRect(self);
    TDocJoin_LayoutSize(self->fDoc, out_width, out_height);
    return 1;
}

// Set the type before TPDFUtil_AllocOffScreen: existing maps keep the type they were allocated
// with, while the background colour and the bands of PaintScaled follow the new one at once. The
// colours are the same mid grey per format, as in 0x8410 with red 16, green 32 and blue 16.
void TPDFUtil_SetPixelType(TPDFUtil* self, int32_t type)
{
    switch (type) {
    case TOVA_WWWPIXMAP_RGB32: self->fBackground = 0x808080; break;
    case TOVA_WWWPIXMAP_RGB16: self->fBackground = 0x8410; break;
    case TOVA_WWWPIXMAP_ARGB16: self->fBackground = 0x4210; break;
    default:
        TOVA_ASSERT_MSG(false, "pixel type");
        type = TOVA_WWWPIXMAP_RGB32;
        self->fBackground = 0x808080;
        break;
    }
    self->fPixelType = type;
}

// The buffer's size takes up a new margin at the next TPDFUtil_AllocOffScreen, while
// OffScreenOrigin uses it from the next placement on.
void TPDFUtil_SetMargin(TPDFUtil* self, int32_t margin) { self->fMargin = margin; }
// A negative value counts as 0 in RenderLoop.
void TPDFUtil_SetTimeSlice(TPDFUtil* self, int32_t milliseconds) { self->fTimeSlice = milliseconds; }
void TPDFUtil_SetSettleDelay(TPDFUtil* self, int32_t milliseconds) { self->fSettleDelay = milliseconds; }
// The preferences are handed over when a page is started, so a page already in progress was begun
// with the earlier values.
void TPDFUtil_SetRenderFlag(TPDFUtil* self) { self->fRenderPref[0] |= int32_t(TOVA_PDFUTIL_RENDER_FLAG); }
void TPDFUtil_SetRenderValue(TPDFUtil* self, int32_t value) { self->fRenderPref[1] = value; }

}  // namespace tova2
