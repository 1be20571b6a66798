// The focus handler's record and the geometry its modes share.
#include "tova/libwww/browser/tova_browser_focus.h"

#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_pane_neighbours.h"
#include "tova/libwww/browser/tova_page_depot_event.h"

namespace tova2 {

namespace {

// Holds the settings of a focus handler and the arithmetic that turns them into scroll distances.
// Amounts set per axis become pixels in TFocusHandler_Step and TFocusHandler_Adjust, and the view
// and scroll functions build on these two. TFocusHandler_Relation judges where a candidate lies,
// using the points that TFocusHandler_AnchorPoint reads from the depot. The geometry only reads
// the handler, and a signed result is negative towards the left or top.
int32_t Abs(int32_t v) { return v < 0 ? -v : v; }
int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }

// The product is taken in 64 bits so that a large amount cannot overflow. 50 percent of 135 gives
// 67, and -50 percent gives -67.
int32_t Percent(int32_t amount, int32_t size) { return int32_t(int64_t{amount} * size / 100); }

// The far edge is exclusive: spans 0 to 10 and 10 to 20 touch but do not overlap.
bool XOverlap(const TRect& a, const TRect& b) { return a.fX < b.fX + b.fWidth && b.fX < a.fX + a.fWidth; }
bool YOverlap(const TRect& a, const TRect& b) { return a.fY < b.fY + b.fHeight && b.fY < a.fY + a.fHeight; }

}  // namespace

void TFocusHandler_Initialize(TFocusHandler* handler, TBrowser* browser)
{
    *handler = TFocusHandler{};
    // The cleared record leaves the adjustment at 0 pixels, so Adjust equals Step until one is
    // set.
    handler->fBrowser = browser;
    handler->fMode = 1;
    handler->fBasicAmount[0] = handler->fBasicAmount[1] = 50;
    handler->fBasicKind[0] = handler->fBasicKind[1] = TOVA_FOCUS_AMOUNT_PERCENT;
}

// Another axis is ignored silently. The kind is stored unchecked, and Step reads anything but
// percent as pixels.
void TFocusHandler_SetBasicScrollAmount(TFocusHandler* handler, int32_t axis, int32_t amount, int32_t kind)
{
    if (axis != 0 && axis != 1)
        return;
    handler->fBasicAmount[axis] = amount;
    handler->fBasicKind[axis] = kind;
}

int32_t TFocusHandler_BasicScrollAmount(const TFocusHandler* handler, int32_t axis, int32_t* out_kind)
{
    // For another axis the answer is 0 and out_kind stays untouched.
    if (axis != 0 && axis != 1)
        return 0;
    if (out_kind)
        *out_kind = handler->fBasicKind[axis];
    return handler->fBasicAmount[axis];
}

void TFocusHandler_SetAdjustScrollAmount(TFocusHandler* handler, int32_t axis, int32_t amount, int32_t kind)
{
    if (axis != 0 && axis != 1)
        return;
    handler->fAdjustAmount[axis] = amount;
    handler->fAdjustKind[axis] = kind;
}

int32_t TFocusHandler_AdjustScrollAmount(const TFocusHandler* handler, int32_t axis, int32_t* out_kind)
{
    if (axis != 0 && axis != 1)
        return 0;
    if (out_kind)
        *out_kind = handler->fAdjustKind[axis];
    return handler->fAdjustAmount[axis];
}

// The axis indexes the arrays directly here, so it must be 0 or 1.
int32_t TFocusHandler_Step(const TFocusHandler* handler, int32_t axis, int32_t view_size)
{
    const int32_t amount = handler->fBasicAmount[axis];
    return handler->fBasicKind[axis] == TOVA_FOCUS_AMOUNT_PERCENT ? Percent(amount, view_size) : amount;
}

// The two parts are truncated separately, then added. In a view of 200 with a basic step of 50
// percent, an adjustment of 20 pixels gives 120 and one of -10 percent gives 80.
int32_t TFocusHandler_Adjust(const TFocusHandler* handler, int32_t axis, int32_t view_size)
{
    const int32_t amount = handler->fAdjustAmount[axis];
    return TFocusHandler_Step(handler, axis, view_size) +
           (handler->fAdjustKind[axis] == TOVA_FOCUS_AMOUNT_PERCENT ? Percent(amount, view_size) : amount);
}

void TFocusHandler_ShiftView(const TFocusHandler*, const TRect* document, int32_t dx, int32_t dy, TRect* view)
{
    TOVA_ASSERT_MSG(document->fX == 0 && document->fY == 0, "in_doc->fX == 0 && in_doc->fY == 0");
    view->fX += dx;
    view->fY += dy;
    // The far edge is limited first and 0 last, so a document smaller than the view ends at 0:
    // width 100 against a view of 160 gives -60, then 0.
    if (view->fX + view->fWidth > document->fWidth)
        view->fX = document->fWidth - view->fWidth;
    if (view->fY + view->fHeight > document->fHeight)
        view->fY = document->fHeight - view->fHeight;
    view->fX = Max(view->fX, 0);
    view->fY = Max(view->fY, 0);
}

void TFocusHandler_StepView(const TFocusHandler* handler, const TRect* document, int32_t direction, TRect* view)
{
    int32_t dx = 0;
    int32_t dy = 0;
    switch (direction) {
    case TOVA_FOCUS_UP: dy = -TFocusHandler_Step(handler, 1, view->fHeight); break;
    case TOVA_FOCUS_DOWN: dy = TFocusHandler_Step(handler, 1, view->fHeight); break;
    case TOVA_FOCUS_LEFT: dx = -TFocusHandler_Step(handler, 0, view->fWidth); break;
    case TOVA_FOCUS_RIGHT: dx = TFocusHandler_Step(handler, 0, view->fWidth); break;
    default: break;
    }
    // An unknown direction moves nothing, but the view is still brought inside the document.
    TFocusHandler_ShiftView(handler, document, dx, dy, view);
}

int32_t TFocusHandler_ScrollToShow(const TFocusHandler* handler, int32_t a, int32_t b, int32_t c, int32_t d,
                                   int32_t axis, tova_bool forward, tova_bool keep)
{
    // g is the basic step, l the adjusted one, and r the scroll that lines up the candidate's end
    // with the view's end. The examples below use a view from 100 to 300, g 100 and l 120.
    const int32_t g = TFocusHandler_Step(handler, axis, d);
    const int32_t l = TFocusHandler_Adjust(handler, axis, d);
    const int32_t r = (a + b) - (c + d);
    if (a >= c && a + b <= c + d)
        return 0;
    if (a >= c + d) {
        if (!forward)
            return r;
        // A candidate at 450 is a full step away and gets 100; one at 320 gets 120, the smaller of
        // 220 and l, so its start is never passed.
        return a >= c + d + g ? g : Min(a - c, l);
    }
    if (a + b > c) {  // overlapping the view
        if (a <= c && a + b >= c + d)
            return 0;
        if (b <= d) {
            // For a candidate from 280 to 320, backward or keep scrolls just the missing 20, while
            // plain forward scrolls 120.
            if (a >= c)
                return !forward || keep ? r : Min(a - c, l);
            if (forward || keep)
                return a - c;
        } else if (keep || a >= c) {
            return keep ? 0 : Min(a - c, l);
        }
    } else {  // entirely before the view
        if (forward)
            return a - c;
        if (c >= a + b + g)
            return -g;
    }
    // Here the candidate's end lies before the view's end, so r is negative. The view goes back
    // until the ends meet, but by no more than l: a candidate from 50 to 270 gives -30.
    return Max(-l, r);
}

// Unlike ScrollToShow, this never scrolls against the direction as long as the steps are positive;
// a target left behind answers 0.
int32_t TFocusHandler_ScrollToShowCurrent(const TFocusHandler* handler, int32_t a, int32_t b, int32_t c, int32_t d,
                                          int32_t axis, tova_bool forward)
{
    const int32_t e = TFocusHandler_Step(handler, axis, d);
    const int32_t l = TFocusHandler_Adjust(handler, axis, d);
    if (a >= c && a + b <= c + d)
        return 0;
    if (a + b > c && a < c + d) {
        // The target fills the view, so the view walks over it in basic steps until the edge ahead
        // lines up exactly.
        if (a <= c && a + b >= c + d) {
            if (forward)
                return a + b == c + d ? 0 : e;
            return a == c ? 0 : -e;
        }
        if (b > d) {
            if (!forward)
                return a < c ? Max(a + b - c - d, -l) : 0;
            return c >= a ? 0 : Min(a - c, l);
        }
        if (a < c)
            return forward ? 0 : Max(a + b - c - d, -l);
        return forward ? Min(a - c, l) : 0;
    }
    if (a >= c + d) {
        if (!forward)
            return 0;
        return a >= c + d + e ? e : Min(a - c, l);
    }
    if (forward)
        return 0;
    return c >= a + b + e ? -e : Max(a + b - c - d, -l);
}

tova_bool TFocusHandler_Relation(const TFocusHandler*, const TRect* cur, int32_t ax, int32_t ay,
                                 const TRect* candidate, int32_t cx, int32_t cy, const TRect* view,
                                 const TRect*, int32_t direction, int32_t* out_dx, int32_t* out_dy,
                                 int32_t* out_misalignment)
{
    TRect a = *cur;
    TRect b = *candidate;
    // If either anchor is off its left edge, both rectangles are cut to run from the anchor to the
    // right edge and from the top down to the anchor. {10, 20, 100, 40} with anchor (50, 35)
    // becomes {50, 20, 60, 15}.
    if (!(ax == cur->fX && cx == candidate->fX)) {
        a = TRect{ax, cur->fY, cur->fX + cur->fWidth - ax, ay - cur->fY};
        b = TRect{cx, candidate->fY, candidate->fX + candidate->fWidth - cx, cy - candidate->fY};
    }
    // Only the part of the current target in view counts.
    TRect clipped;
    if (TRect_IntersectRect(&a, view, &clipped))
        a = clipped;
    // The vertical distance between the centres, needed when the gaps alone cannot tell up from
    // down.
    const int32_t t = b.fY + (b.fHeight - a.fHeight) / 2 - a.fY;
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t misalignment = 0;
    bool diagonal = false;
    if (XOverlap(a, b) && YOverlap(a, b)) {
        misalignment = -1;
        dx = (b.fWidth - a.fWidth) / 2 + b.fX - a.fX;
        dy = t;
    } else if (XOverlap(a, b)) {
        *out_misalignment = Abs((b.fWidth - a.fWidth) / 2 + b.fX - a.fX);
        *out_dx = 0;
        // In a shared column the distance is the gap between facing edges: a candidate from 60 to
        // 90 above a target at 100 gives -10. Only up or down can match.
        const bool above = b.fY < a.fY;
        *out_dy = above ? b.fY + b.fHeight - a.fY : b.fY - (a.fY + a.fHeight);
        return above ? direction == TOVA_FOCUS_UP : direction == TOVA_FOCUS_DOWN;
    } else if (YOverlap(a, b)) {
        *out_misalignment = Abs((b.fHeight - a.fHeight) / 2 + b.fY - a.fY);
        *out_dy = 0;
        const bool left = b.fX < a.fX;
        *out_dx = left ? b.fX + b.fWidth - a.fX : b.fX - (a.fX + a.fWidth);
        return left ? direction == TOVA_FOCUS_LEFT : direction == TOVA_FOCUS_RIGHT;
    } else {
        diagonal = true;
        misalignment = TOVA_FOCUS_DIAGONAL;
        dx = b.fX < a.fX ? b.fX + b.fWidth - a.fX : b.fX - (a.fX + a.fWidth);
        dy = b.fY < a.fY ? b.fY + b.fHeight - a.fY : b.fY - (a.fY + a.fHeight);
    }
    *out_dx = dx;
    *out_dy = dy;
    *out_misalignment = misalignment;
    // Corners that just meet have no gap on either axis, so the centres decide, and only for up
    // and down.
    const bool touching = diagonal && dx == 0 && dy == 0;
    switch (direction) {
    // The larger distance picks the axis: 30 across and 40 down is down, not right. A tie such as
    // 40 and 40 counts for both.
    case TOVA_FOCUS_UP: return (dy < 0 && -dy >= Abs(dx)) || (touching && t < 0);
    case TOVA_FOCUS_DOWN: return (dy > 0 && dy >= Abs(dx)) || (touching && t >= 1);
    case TOVA_FOCUS_LEFT: return dx < 0 && -dx >= Abs(dy);
    case TOVA_FOCUS_RIGHT: return dx >= 1 && dx >= Abs(dy);
    default: return 0;
    }
}

void TFocusHandler_AnchorPoint(const TFocusHandler*, const TFocusMoveInfo* info, int32_t* out_x, int32_t* out_y)
{
    *out_x = *out_y = TOVA_FOCUS_NO_ANCHOR;
    if (!info->fPane || !info->fTarget)
        return;
    // The anchor is the focus point stored with the target, not one worked out from fRect.
    const TDepotEventTarget t = TPageDepot_ReadEventTarget(&info->fPane->fPageDepot, tova_pix(info->fTarget));
    *out_x = t.fFocusX;
    *out_y = t.fFocusY;
}

tova_bool TFocusHandler_IsViewOnlyTarget(const TFocusHandler*, TBrowserPane* pane, int32_t target)
{
    if (!pane || !target)
        return 0;
    const TDepotEventTarget t = TPageDepot_ReadEventTarget(&pane->fPageDepot, tova_pix(target));
    return (t.fEventTargetFlag & TOVA_EVENTTARGET_SCROLLING) != 0;
}

}  // namespace tova2
