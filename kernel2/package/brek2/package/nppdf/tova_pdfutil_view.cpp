/*
 * Moves the viewer's window over the pages the glue has laid out and keeps its top-left corner
 * inside the layout. A change of page, scale, rotation or layout first stores a pending page or
 * position. TPDFUtil_ApplyLayout then has the pages laid out, turns the pending position into a
 * view corner and clears it, while plain scrolls only clamp the corner. The corner lives in fPosX
 * and fPosY in layout coordinates, and fFlag holds the layout mode. Successful moves and changes
 * of zoom or rotation end with TPDFUtil_Schedule, whereas the presets only store settings for a
 * later layout.
 */
#include "tova_pdfutil_view.h"

#include <algorithm>

#include "tova/libtova/guibase/tova_rect.h"

#include "tova_docjoin.h"
#include "tova_docjoin_layout.h"
#include "tova_docjoin_search.h"
#include "tova_pdf_download.h"
#include "tova_pdf_link.h"
#include "tova_pdfutil_range.h"

namespace tova2 {

namespace {

// With neither bit set the layout is the single page one, so clearing this mask selects that mode.
constexpr uint32_t kLayoutBits = TOVA_PDFUTIL_LAYOUT_CONTINUOUS | TOVA_PDFUTIL_LAYOUT_FACING;

// A document object can exist before it is valid, so both are tested, the pointer first.
tova_bool IsOpen(TPDFUtil* self) { return self->fDoc && TDocJoin_DocIsValid(self->fDoc); }

tova_bool Continuous(const TPDFUtil* self) { return (self->fFlag & TOVA_PDFUTIL_LAYOUT_CONTINUOUS) != 0; }
tova_bool Facing(const TPDFUtil* self) { return (self->fFlag & TOVA_PDFUTIL_LAYOUT_FACING) != 0; }

// The window in layout coordinates: its corner is the scroll position, its size the device's.
TRect ViewRect(const TPDFUtil* self) { return TRect{self->fPosX, self->fPosY, self->fDeviceWidth, self->fDeviceHeight}; }

// Whether the buffer already holds what the view shows, so a jump there
// needs no new drawing.
tova_bool ViewInOffScreen(const TPDFUtil* self)
{
    const TRect& o = self->fOffScreenRect;
    // An empty buffer holds nothing, whatever corner it has.
    if (o.fWidth <= 0 || o.fHeight <= 0) return tova_false;
    const TRect v = ViewRect(self);
    // Edges are summed in 64 bits, since corner plus size can pass the int32 range. A buffer at y
    // 0 with height 1000 holds a view of height 800 at y 200 (1000 <= 1000), but not one at y 201.
    return v.fX >= o.fX && v.fY >= o.fY && int64_t(v.fX) + v.fWidth <= int64_t(o.fX) + o.fWidth &&
                   int64_t(v.fY) + v.fHeight <= int64_t(o.fY) + o.fHeight
               ? tova_true
               : tova_false;
}

int32_t LayoutHeight(TPDFUtil* self)
{
    int32_t width = 0, height = 0;
    TDocJoin_LayoutSize(self->fDoc, &width, &height);
    return height;
}

// A page the view leaves behind takes no running search or pending pointer
// action with it: both were meant for what the user saw.
void LeavePage(TPDFUtil* self)
{
    // The result -1 goes out before the abort, and clearing the flag afterwards keeps a second
    // call from reporting the same search again.
    if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_SEARCH) {
        TPDFUtil_NotifyRecord(self, TOVA_PDFMES_NOTIFY_SEARCH_RESULT, -1, 0);
        TDocJoin_AbortSearch(self->fDoc);
        self->fModeFlag &= ~TOVA_PDFUTIL_MODEFLAG_SEARCH;
    }
    self->fModeFlag &= ~TOVA_PDFUTIL_MODEFLAG_POINTER_PENDING;
}

// The view's top-left for the pending kind over `page`; kinds above 6 and
// kind 0 keep the view where it is.
void PendingOrigin(TPDFUtil* self, int32_t page, int32_t* io_x, int32_t* io_y)
{
    const int32_t kind = self->fPendingKind;
    // This kind is relative to the page's laid-out corner: a page at y 1200 with a pending y of
    // -10 puts the view at 1190.
    if (kind == TOVA_PDFUTIL_PENDING_OFFSET) {
        TRect rect{};
        TDocJoin_PageRect(self->fDoc, page, &rect);
        *io_x = rect.fX + self->fPendingX;
        *io_y = rect.fY + self->fPendingY;
        return;
    }
    if (kind < TOVA_PDFUTIL_PENDING_CENTER || kind > TOVA_PDFUTIL_PENDING_RIGHTBOTTOM) return;
    int32_t x = self->fPendingX, y = self->fPendingY;
    // The pending point is in page coordinates and is mapped through the layout now in place, so
    // it lands correctly after a change of scale or rotation.
    TDocJoin_MapPagePointToPageViewPoint(self->fDoc, page, &x, &y);
    const int32_t w = self->fDeviceWidth, h = self->fDeviceHeight;
    // The mapped point becomes the centre or the named corner of the view. For a point at (500,
    // 900) and a 400 by 600 view, the centre kind gives a top-left of (300, 600) and the
    // right-bottom kind gives (100, 300).
    switch (kind) {
    case TOVA_PDFUTIL_PENDING_CENTER:
        x -= w / 2;
        y -= h / 2;
        break;
    case TOVA_PDFUTIL_PENDING_RIGHTTOP:
        x -= w;
        break;
    case TOVA_PDFUTIL_PENDING_LEFTBOTTOM:
        y -= h;
        break;
    case TOVA_PDFUTIL_PENDING_RIGHTBOTTOM:
        x -= w;
        y -= h;
        break;
    // The remaining kind already has the point at the top-left and needs no shift.
    default:
        break;
    }
    *io_x = x;
    *io_y = y;
}

int32_t LayOut(TPDFUtil* self)
{
    // Continuous is tested first, so it wins if both bits are set.
    if (Continuous(self)) return TDocJoin_LayoutContinuous(self->fDoc);
    if (Facing(self)) return TDocJoin_LayoutFacing(self->fDoc);
    TDocJoin_LayoutSinglePage(self->fDoc);
    // Whether the single page could be laid out is read from the glue's flag, not from the call
    // above.
    return (TDocJoin_Flag(self->fDoc) & TOVA_DOCJOIN_FLAG_LAYOUT_VALID) ? TOVA_E_OK : TOVA_E_GENERIC;
}

// Switches the layout mode; `bit` is 0 for the single page. Asking for the mode already in use
// does nothing and counts as success.
int32_t UseLayout(TPDFUtil* self, uint32_t bit)
{
    if ((self->fFlag & kLayoutBits) == bit) return TOVA_E_OK;
    // Before the flag changes, because the centre is read through the layout still in place.
    TPDFUtil_RememberCenter(self);
    self->fFlag = (self->fFlag & ~kLayoutBits) | bit;
    TPDFUtil_InvalidateLayout(self);
    const int32_t result = TPDFUtil_ApplyLayout(self);
    if (result != TOVA_E_OK) {
        // A failed layout takes the new bit back out, which leaves neither layout bit set.
        self->fFlag &= ~bit;
        return result;
    }
    TPDFUtil_Schedule(self);
    return TOVA_E_OK;
}

// Whether a page inside the laid-out range is worth a jump.
tova_bool JumpWithinRange(TPDFUtil* self, int32_t page)
{
    const int32_t first = TPDFUtil_FirstVisiblePage(self, 0);
    if (page == first) return tova_false;
    if (Continuous(self)) {
        // The clamp may keep the last page from reaching the top of the view, so for it the test
        // is whether part of the page still lies below the view. With the view at 2000 and a
        // height of 800, a page ending at 3000 is worth a jump and one ending at 2800 is not.
        if (page != TPDFUtil_PageCount(self) - 1) return tova_true;
        TRect rect{};
        TDocJoin_PageRect(self->fDoc, page, &rect);
        const int64_t bottom = int64_t(rect.fY) + rect.fHeight;
        return bottom > int64_t(self->fPosY) + self->fDeviceHeight ? tova_true : tova_false;
    }
    // The page after the first visible one counts only when it does not show yet: with pages 4 and
    // 5 side by side, a jump to 5 is refused.
    if (first >= 0 && page == first + 1) return TPDFUtil_FirstVisiblePage(self, first + 1) < 0 ? tova_true : tova_false;
    // The page before counts when a search starting at it lands on `first` again, which means it
    // is out of view itself.
    if (first >= 0 && page == first - 1) {
        const int32_t from = TPDFUtil_FirstVisiblePage(self, page);
        return from == first || from < 0 ? tova_true : tova_false;
    }
    return tova_true;
}

}  // namespace

// ---- Queries ------------------------------------------------------------------------------

int32_t TPDFUtil_PageInRect(TPDFUtil* self, int32_t from, const TRect* rect)
{
    if (!self->fDoc) return -1;
    // `end` is one past the last laid-out page.
    int32_t first = 0, end = 0;
    TDocJoin_LayoutPageRange(self->fDoc, &first, &end);
    // In this mode only the glue's first page is looked at, whatever range is laid out.
    if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_FIRSTPAGE_ONLY) {
        first = TDocJoin_FirstPage(self->fDoc);
        end = first + 1;
    }
    // When the only laid-out page is the one asked for, it is the answer even if the rectangle
    // misses it.
    if (end - first == 1 && first == from) return from;
    // `from` may lie below the range: with pages 3 to 5 laid out, a search from 0 begins at 3.
    for (int32_t page = std::max(from, first); page < end; ++page) {
        TRect box{};
        TDocJoin_PageRect(self->fDoc, page, &box);
        TRect meet{};
        if (TRect_IntersectRect(&box, rect, &meet)) return page;
    }
    return -1;
}

int32_t TPDFUtil_FirstVisiblePage(TPDFUtil* self, int32_t from)
{
    const TRect view = ViewRect(self);
    return TPDFUtil_PageInRect(self, from, &view);
}

// Derived from the scroll position at each call and not stored, so it follows every move of the
// view.
int32_t TPDFUtil_CurrentPage(TPDFUtil* self) { return TPDFUtil_FirstVisiblePage(self, 0); }

int32_t TPDFUtil_PageAtPoint(TPDFUtil* self, int32_t x, int32_t y)
{
    if (!self->fDoc) return -1;
    int32_t first = 0, end = 0;
    TDocJoin_LayoutPageRange(self->fDoc, &first, &end);
    if (end <= first) return -1;
    // Runs from the last page down and compares corners only, so a point in the gap after a page
    // still belongs to that page. With pages starting at y 0, 1000 and 2000, y 1990 answers the
    // second one.
    for (int32_t page = end - 1; page >= first; --page) {
        TRect box{};
        TDocJoin_PageRect(self->fDoc, page, &box);
        if (box.fX <= x && box.fY <= y) return page;
    }
    return first;
}

int32_t TPDFUtil_ViewPointToPage(TPDFUtil* self, int32_t x, int32_t y, int32_t* out_page, int32_t* out_x,
                                 int32_t* out_y)
{
    const TRect& e = self->fEmbedRect;
    // The right and lower edges are outside: a window at x 10 with width 100 takes x 10 to 109.
    if (x < e.fX || y < e.fY || int64_t(x) >= int64_t(e.fX) + e.fWidth || int64_t(y) >= int64_t(e.fY) + e.fHeight)
        return TOVA_E_NOTFOUND;
    // Pane to layout coordinates: the window's place in the pane comes off and the scroll position
    // is added. Pane x 60 with the window at 10 and the view at 300 is layout x 350.
    int32_t lx = x + self->fPosX - e.fX, ly = y + self->fPosY - e.fY;
    const int32_t page = TPDFUtil_PageAtPoint(self, lx, ly);
    // The out values stay untouched on both not-found returns.
    if (page < 0) return TOVA_E_NOTFOUND;
    TDocJoin_MapPageViewPointToPagePoint(self->fDoc, page, &lx, &ly);
    *out_page = page;
    *out_x = lx;
    *out_y = ly;
    return TOVA_E_OK;
}

int32_t TPDFUtil_PageCount(TPDFUtil* self)
{
    // A missing document and a negative answer of the glue both become -1, so loops that run up to
    // the count do not start.
    const int32_t count = self->fDoc ? TDocJoin_NumPages(self->fDoc) : -1;
    return count < 0 ? -1 : count;
}

void TPDFUtil_PageSize(TPDFUtil* self, int32_t page, int32_t* out_width, int32_t* out_height)
{
    TDocJoin_PageSize(self->fDoc, page, out_width, out_height);
}

int32_t TPDFUtil_ScalePercent(TPDFUtil* self) { return TDocJoin_Scale(self->fDoc); }
int32_t TPDFUtil_Rotation(TPDFUtil* self) { return TDocJoin_Rotation(self->fDoc); }

void TPDFUtil_TotalPageHeight(TPDFUtil* self, int32_t* out_sum)
{
    // Summed in 64 bits and cut to INT32_MAX at the end, so a very long document cannot wrap to a
    // negative height.
    int64_t sum = 0;
    const int32_t count = TPDFUtil_PageCount(self);
    for (int32_t page = 0; page < count; ++page) {
        int32_t w = 0, h = 0;
        TDocJoin_PageSize(self->fDoc, page, &w, &h);
        sum += h;
    }
    *out_sum = int32_t(std::min<int64_t>(sum, INT32_MAX));
}

// ---- Position and page --------------------------------------------------------------------

void TPDFUtil_SetViewPosition(TPDFUtil* self, int32_t which, int32_t x, int32_t y)
{
    // Without a document the size stays 0 by 0, which sends each axis asked for to 0.
    int32_t width = 0, height = 0;
    if (self->fDoc) TDocJoin_LayoutSize(self->fDoc, &width, &height);
    // The upper bound first: a layout smaller than the device puts the view at 0.
    if (which & TOVA_PDFUTIL_VIEW_X)
        self->fPosX = int32_t(std::max<int64_t>(0, std::min<int64_t>(x, int64_t(width) - self->fDeviceWidth)));
    // An axis not named in `which` keeps its position, so callers pass 0 for it. With a layout
    // height of 1000 and a device height of 800, y 500 becomes 200 and y -30 becomes 0.
    if (which & TOVA_PDFUTIL_VIEW_Y)
        self->fPosY = int32_t(std::max<int64_t>(0, std::min<int64_t>(y, int64_t(height) - self->fDeviceHeight)));
}

void TPDFUtil_SetPendingPosition(TPDFUtil* self, int32_t page, int32_t kind, int32_t x, int32_t y)
{
    self->fPendingPage = page;
    self->fPendingKind = kind;
    self->fPendingX = x;
    self->fPendingY = y;
}

void TPDFUtil_SetPendingPage(TPDFUtil* self, int32_t page) { self->fPendingPage = page; }

// Leaves the pending page alone; without one, TPDFUtil_ApplyLayout measures the offset from the
// glue's current page.
void TPDFUtil_SetPendingOffset(TPDFUtil* self, int32_t x, int32_t y)
{
    self->fPendingKind = TOVA_PDFUTIL_PENDING_OFFSET;
    self->fPendingX = x;
    self->fPendingY = y;
}

// The order is fixed: the page is chosen, the glue refreshed and the pages laid out before the
// position is worked out, because that needs the new page rectangles. If the layout fails, the
// pending position stays for a later call.
int32_t TPDFUtil_ApplyLayout(TPDFUtil* self)
{
    if (!self->fDoc) return TOVA_E_GENERIC;
    // A document that is not valid yet is no error, and the pending position waits for it.
    if (!TDocJoin_DocIsValid(self->fDoc)) return TOVA_E_OK;
    TDocJoin* doc = self->fDoc;
    if (self->fPendingPage >= 0) {
        // Only a page outside the laid-out range ends a running search; a move within the range
        // keeps it.
        if (!TDocJoin_PageInLayout(doc, self->fPendingPage)) LeavePage(self);
        (void)TDocJoin_SetCurrentPage(doc, self->fPendingPage);
        // A page set without a position gets one here. The single page layout gets none and keeps
        // the view's corner, subject to the clamp.
        if ((self->fFlag & kLayoutBits) && self->fPendingKind == TOVA_PDFUTIL_PENDING_NONE) {
            // The page's top edge shows with the gap above it.
            TPDFUtil_SetPendingOffset(self, 0, -TDocJoin_GutterSize(doc));
        }
    }
    TDocJoin_Refresh(doc);
    TPDFLink_Finalize(self);
    const int32_t laid = LayOut(self);
    if (laid != TOVA_E_OK) return laid;
    const int32_t page = self->fPendingPage >= 0 ? self->fPendingPage : TDocJoin_CurrentPage(doc);
    int32_t x = self->fPosX, y = self->fPosY;
    PendingOrigin(self, page, &x, &y);
    TPDFUtil_SetViewPosition(self, TOVA_PDFUTIL_VIEW_X | TOVA_PDFUTIL_VIEW_Y, x, y);
    // Page and kind are cleared so that the next layout does not repeat the move; the x and y left
    // behind mean nothing while the kind is none.
    TPDFUtil_SetPendingPosition(self, -1, TOVA_PDFUTIL_PENDING_NONE, self->fPendingX, self->fPendingY);
    return TOVA_E_OK;
}

// Takes one of two ways: a page outside the laid-out range needs a new layout, while one inside it
// only moves the view.
int32_t TPDFUtil_JumpToPage(TPDFUtil* self, int32_t page)
{
    if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_FIRSTPAGE_ONLY) return 0;
    if (!IsOpen(self)) return 0;
    TDocJoin* doc = self->fDoc;
    if (!TDocJoin_PageInLayout(doc, page)) {
        // A page the glue refuses ends the jump here, before the search, the layout or the
        // position is touched.
        if (!TDocJoin_SetCurrentPage(doc, page)) return 0;
        LeavePage(self);
        TPDFUtil_InvalidateLayout(self);
        // The single page layout follows the current page just set in the glue; the others need
        // the pending page to bring its top edge into view.
        if (self->fFlag & kLayoutBits) TPDFUtil_SetPendingPage(self, page);
        (void)TPDFUtil_ApplyLayout(self);
        TPDFUtil_Resume(self);
        TPDFUtil_Schedule(self);
        return 1;
    }
    if (!(self->fFlag & kLayoutBits) || !JumpWithinRange(self, page)) return 0;
    TPDFUtil_SetPendingPage(self, page);
    TRect rect{};
    TDocJoin_PageRect(doc, page, &rect);
    // With a page at y 1200 and a gap of 8 the view goes to 1192, so the gap above the page shows.
    TPDFUtil_SetViewPosition(self, TOVA_PDFUTIL_VIEW_X | TOVA_PDFUTIL_VIEW_Y, rect.fX,
                             rect.fY - TDocJoin_GutterSize(doc));
    int32_t moved = 1;
    // The position has changed by now; 0 is still answered when the buffer covers the new view and
    // no relayout is due.
    if (Continuous(self) && ViewInOffScreen(self) && !(self->fFlag & TOVA_PDFUTIL_RELAYOUT)) moved = 0;
    TPDFUtil_Resume(self);
    TPDFUtil_Schedule(self);
    return moved;
}

int32_t TPDFUtil_GoRelative(TPDFUtil* self, int32_t delta)
{
    int32_t base;
    // Going forward from a facing pair counts from its later page: with 4 and 5 showing, a step of
    // 1 leads to 6 and not to 5.
    if (Facing(self) && delta > 0) {
        base = TPDFUtil_FirstVisiblePage(self, 0);
        if (base >= 0 && TPDFUtil_FirstVisiblePage(self, base + 1) == base + 1) ++base;
    } else {
        base = TPDFUtil_CurrentPage(self);
        // With no page in view, the glue's current page serves as the base.
        if (base < 0 && self->fDoc) base = TDocJoin_CurrentPage(self->fDoc);
    }
    if (base < 0) return 0;
    // Added in 64 bits, so a huge step is refused instead of wrapping to some other page.
    const int64_t to = int64_t(base) + delta;
    if (to < INT32_MIN || to > INT32_MAX) return 0;
    return TPDFUtil_JumpToPage(self, int32_t(to));
}

int32_t TPDFUtil_GoFirstPage(TPDFUtil* self) { return TPDFUtil_JumpToPage(self, 0); }

int32_t TPDFUtil_GoLastPage(TPDFUtil* self)
{
    const int32_t count = TPDFUtil_PageCount(self);
    return count > 0 ? TPDFUtil_JumpToPage(self, count - 1) : 0;
}

int32_t TPDFUtil_MoveDown(TPDFUtil* self, int32_t amount)
{
    if (!IsOpen(self)) return 0;
    // Scrolls while layout is left below the view, otherwise turns to the next page. With a layout
    // of 1000 and a device of 800, a view at 150 scrolls to 200 at most, and only a call at 200
    // turns the page.
    if (Continuous(self) || int64_t(self->fPosY) < int64_t(LayoutHeight(self)) - self->fDeviceHeight) {
        TPDFUtil_StartSettle(self);
        TPDFUtil_SetViewPosition(self, TOVA_PDFUTIL_VIEW_Y, 0, int32_t(std::min<int64_t>(int64_t(self->fPosY) + amount, INT32_MAX)));
    } else {
        if (!TPDFUtil_GoRelative(self, 1)) return 0;
        // After the page change, so that the next page starts at its top.
        TPDFUtil_SetViewPosition(self, TOVA_PDFUTIL_VIEW_Y, 0, 0);
    }
    TPDFUtil_Schedule(self);
    return 1;
}

int32_t TPDFUtil_MoveUp(TPDFUtil* self, int32_t amount)
{
    if (!IsOpen(self)) return 0;
    if (Continuous(self) || self->fPosY > 0) {
        TPDFUtil_StartSettle(self);
        TPDFUtil_SetViewPosition(self, TOVA_PDFUTIL_VIEW_Y, 0, int32_t(std::max<int64_t>(int64_t(self->fPosY) - amount, INT32_MIN)));
    } else {
        if (!TPDFUtil_GoRelative(self, -1)) return 0;
        // The height is read after the page change, since it belongs to the page just laid out.
        // The view lands at that page's bottom, so moving up goes on where it left off; a page
        // shorter than the device gives a negative value, which the clamp turns into 0.
        TPDFUtil_SetViewPosition(self, TOVA_PDFUTIL_VIEW_Y, 0, LayoutHeight(self) - self->fDeviceHeight);
    }
    TPDFUtil_Schedule(self);
    return 1;
}

int32_t TPDFUtil_MoveRight(TPDFUtil* self, int32_t amount)
{
    if (!IsOpen(self)) return 0;
    int32_t width = 0, height = 0;
    TDocJoin_LayoutSize(self->fDoc, &width, &height);
    // There is no page change sideways. A layout narrower than the device also ends here: 300 -
    // 400 is -100, and position 0 is already past it.
    if (int64_t(self->fPosX) >= int64_t(width) - self->fDeviceWidth) return 0;
    TPDFUtil_SetViewPosition(self, TOVA_PDFUTIL_VIEW_X, int32_t(std::min<int64_t>(int64_t(self->fPosX) + amount, INT32_MAX)), 0);
    TPDFUtil_StartSettle(self);
    TPDFUtil_Schedule(self);
    return 1;
}

int32_t TPDFUtil_MoveLeft(TPDFUtil* self, int32_t amount)
{
    if (!IsOpen(self) || self->fPosX <= 0) return 0;
    TPDFUtil_SetViewPosition(self, TOVA_PDFUTIL_VIEW_X, int32_t(std::max<int64_t>(int64_t(self->fPosX) - amount, INT32_MIN)), 0);
    TPDFUtil_StartSettle(self);
    TPDFUtil_Schedule(self);
    return 1;
}

int32_t TPDFUtil_MoveVertical(TPDFUtil* self, int32_t dy)
{
    if (!IsOpen(self)) return 0;
    // A negative `dy` moves up. Unlike TPDFUtil_MoveDown and TPDFUtil_MoveUp this stays on the
    // laid-out pages and does not turn to another one.
    const int64_t y = std::clamp<int64_t>(int64_t(self->fPosY) + dy, INT32_MIN, INT32_MAX);
    TPDFUtil_SetViewPosition(self, TOVA_PDFUTIL_VIEW_Y, 0, int32_t(y));
    TPDFUtil_StartSettle(self);
    TPDFUtil_Schedule(self);
    return 1;
}

void TPDFUtil_SetDeviceSize(TPDFUtil* self, int32_t width, int32_t height)
{
    self->fDeviceWidth = width;
    self->fDeviceHeight = height;
    // With an external buffer only the viewer's own fields change; the glue keeps its size and
    // nothing is laid out.
    if ((self->fFlag & TOVA_PDFUTIL_EXTERNAL_OFFSCREEN) || !self->fDoc) return;
    TDocJoin_SetDeviceSize(self->fDoc, width, height);
    (void)TPDFUtil_ApplyLayout(self);
}

// ---- Zoom, rotation, layout ---------------------------------------------------------------

tova_bool TPDFUtil_ViewCenter(TPDFUtil* self, int32_t* out_page, int32_t* out_x, int32_t* out_y)
{
    if (!IsOpen(self) || TPDFUtil_CurrentPage(self) < 0) return tova_false;
    // With the view at x 300 and a device width of 400, the centre is at layout x 500.
    int32_t x = self->fPosX + self->fDeviceWidth / 2, y = self->fPosY + self->fDeviceHeight / 2;
    const int32_t page = TPDFUtil_PageAtPoint(self, x, y);
    if (page < 0) return tova_false;
    // Page coordinates do not depend on the layout, which lets the point be found again after it
    // changes.
    TDocJoin_MapPageViewPointToPagePoint(self->fDoc, page, &x, &y);
    *out_page = page;
    *out_x = x;
    *out_y = y;
    return tova_true;
}

void TPDFUtil_RememberCenter(TPDFUtil* self)
{
    int32_t page = 0, x = 0, y = 0;
    // When nothing shows, a pending position set earlier is kept.
    if (TPDFUtil_ViewCenter(self, &page, &x, &y)) TPDFUtil_SetPendingPosition(self, page, TOVA_PDFUTIL_PENDING_CENTER, x, y);
}

int32_t TPDFUtil_ChangeScale(TPDFUtil* self, int32_t percent)
{
    if (!self->fDoc) return 0;
    // The limit goes in first, so the glue knows it when it takes the new scale.
    TDocJoin_SetMaxScale(self->fDoc, self->fMaxScale);
    // Has to come before the new scale is set, while the view and the layout still match.
    TPDFUtil_RememberCenter(self);
    (void)TDocJoin_SetScale(self->fDoc, percent);
    (void)TPDFUtil_ApplyLayout(self);
    self->fFlag |= TOVA_PDFUTIL_SCALE_CHANGED;
    // The stretch itself skips an external buffer and a newer preview.
    TPDFUtil_RescaleOffScreen(self);
    TPDFUtil_StartSettle(self);
    TPDFUtil_Resume(self);
    TPDFUtil_Schedule(self);
    return 1;
}

int32_t TPDFUtil_ChangeZoomType(TPDFUtil* self, int32_t type)
{
    if (!self->fDoc) return 0;
    TPDFUtil_RememberCenter(self);
    TDocJoin_SetZoomType(self->fDoc, type);
    (void)TPDFUtil_ApplyLayout(self);
    self->fFlag |= TOVA_PDFUTIL_SCALE_CHANGED;
    TPDFUtil_StartSettle(self);
    TPDFUtil_RescaleOffScreen(self);
    TPDFUtil_Resume(self);
    TPDFUtil_Schedule(self);
    return 1;
}

int32_t TPDFUtil_ChangeRotation(TPDFUtil* self, int32_t degrees)
{
    if (!self->fDoc) return 0;
    TPDFUtil_RememberCenter(self);
    TDocJoin_SetRotation(self->fDoc, degrees);
    (void)TPDFUtil_ApplyLayout(self);
    // No stretch is asked for here, because stretching cannot turn what the buffer holds; its
    // rectangle is made again instead.
    TPDFUtil_InvalidateLayout(self);
    TPDFUtil_Resume(self);
    TPDFUtil_Schedule(self);
    return 1;
}

// The turn is reduced before the sum, so a huge value cannot overflow it. At a rotation of 270 a
// turn of 450 asks for 270 + 90 = 360.
int32_t TPDFUtil_RotateBy(TPDFUtil* self, int32_t degrees)
{
    if (!self->fDoc) return 0;
    // Both are below 360 in size once the glue took the rotation modulo 360.
    return TPDFUtil_ChangeRotation(self, TPDFUtil_Rotation(self) + degrees % 360);
}

int32_t TPDFUtil_UseSinglePage(TPDFUtil* self) { return UseLayout(self, 0); }
int32_t TPDFUtil_UseContinuous(TPDFUtil* self) { return UseLayout(self, TOVA_PDFUTIL_LAYOUT_CONTINUOUS); }
int32_t TPDFUtil_UseFacing(TPDFUtil* self) { return UseLayout(self, TOVA_PDFUTIL_LAYOUT_FACING); }

// The host presets the view at the creation notice, when a viewer may
// still be without its document.
void TPDFUtil_PresetScale(TPDFUtil* self, int32_t percent)
{
    if (!self->fDoc) return;
    TDocJoin_SetMaxScale(self->fDoc, self->fMaxScale);
    (void)TDocJoin_SetScale(self->fDoc, percent);
}

void TPDFUtil_PresetRotation(TPDFUtil* self, int32_t degrees)
{
    if (self->fDoc) TDocJoin_SetRotation(self->fDoc, degrees);
}
// Changes only the viewer's flag, so it works without a document too.
void TPDFUtil_PresetSinglePage(TPDFUtil* self) { self->fFlag &= ~kLayoutBits; }

}  // namespace tova2
