// Front end: the virtual pointer's hit testing and snapping (what lies under the arrow and where a single press takes it).
#include <climits>

#include "tova/libsk/sk_browser_pointer_geom.h"
#include "tova/libsk/sk_browser_plvp.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_elementinfo.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

// The pane's focus targets in tree order: the targets taken from its made
// page, or the keys' order of a pane whose targets were set one by one.
template <typename Visit>
void EachTarget(TBrowserPane* pane, Visit visit)
{
    TPageFocusState* state = TPageDepot_KeptFocusState(pane);
    if (!state)
        return;
    // The array takes precedence whenever it exists, so one with a count of 0 means no targets
    // even if the chain below is filled.
    if (state->fMade) {
        for (int32_t i = 0; i < state->fMadeCount; ++i)
            if (!visit(&state->fMade[i]))
                return;
        return;
    }
    // The link is read after the visit, so a visitor must not unlink or free the target it is
    // given. Returning false ends the walk.
    for (TPageFocusTarget* t = state->fHead[TOVA_EVT_NEXT]; t; t = t->fNeighbor[TOVA_EVT_NEXT])
        if (!visit(t))
            return;
}

bool HasTargets(TBrowserPane* pane)
{
    bool any = false;
    // The assignment is intended: it records the target and its negation stops the walk at the
    // first one.
    EachTarget(pane, [&](TPageFocusTarget*) { return !(any = true); });
    return any;
}

// Whether a pane takes part in hit testing: without the host's check every
// pane does, and the missing procedure is reported.
bool TakesPart(TVirtualPointer* pointer, TBrowserPane* pane)
{
    if (pointer->fPaneCheckProc)
        return pointer->fPaneCheckProc(pointer, pane) != 0;
    tovaDebugAssertFailPeer("tova_nil != proc", __FILE__, __LINE__, nullptr, nullptr);
    return true;
}

bool Contains(const TRect& r, int32_t x, int32_t y)
{
    // Half open: a rectangle at 10 with width 5 holds 10 to 14, and one with no width or height
    // holds nothing.
    return x >= r.fX && x < r.fX + r.fWidth && y >= r.fY && y < r.fY + r.fHeight;
}

TRect Intersection(const TRect& a, const TRect& b)
{
    TRect r{};
    (void)TRect_IntersectRect(&a, &b, &r);
    return r;
}

bool Meets(const TRect& a, const TRect& b)
{
    const TRect both = Intersection(a, b);
    return !TRect_IsEmpty(&both);
}

// A null pane counts as depth 0, so any pane nested deeper can replace a missing best.
int32_t Nesting(const TBrowserPane* pane) { return pane ? pane->fDepth : 0; }

// Diagonal moves do not count as vertical, so they get neither the column keeping nor the own-row
// rule of SnapSearch.
bool IsVertical(int32_t code) { return code == kVPCode_Up || code == kVPCode_Down; }

// Equal distances: which of two candidates a move prefers.
bool TieBreak(int32_t code, int32_t cx, int32_t cy, int32_t bx, int32_t by)
{
    // Moving right, of two candidates equally far at y 40 and y 60 the one at 60 wins; moving left
    // it is the one at 40. The comparisons are strict, so if this coordinate is equal too, the
    // earlier candidate stays.
    switch (code) {
    case kVPCode_Down:
    case kVPCode_UpRight:
    case kVPCode_DownRight: return cx > bx;
    case kVPCode_Right: return cy > by;
    case kVPCode_Left: return cy < by;
    case kVPCode_Up:
    case kVPCode_UpLeft:
    case kVPCode_DownLeft: return cx < bx;
    default: return false;
    }
}

// Whether a candidate takes the place of the best point so far.
bool TakeNearer(int32_t code, int32_t ax, int32_t ay, int32_t cx, int32_t cy, int32_t bx, int32_t by)
{
    const int64_t d = iTVirtualPointer_Distance2(ax, ay, cx, cy);
    const int64_t b = iTVirtualPointer_Distance2(ax, ay, bx, by);
    // b is 0 while the best is still the unset (0, 0), as Distance2 answers 0 for that point, so
    // the first candidate is taken at any distance. A best exactly on the arrow also gives 0 and
    // yields to the next candidate.
    if (b == 0 || d < b)
        return true;
    return d == b && TieBreak(code, cx, cy, bx, by);
}

uint32_t Directions(TVirtualPointer* pointer, TBrowserWindow* window)
{
    return iTVirtualPointer_DirectionFlags(pointer, window);
}

int32_t MagScale(TVirtualPointer* pointer, TBrowserWindow* window, int32_t value)
{
    const int64_t windowMag = TBrowser_WindowMagnification(pointer->fBrowser, window);
    const int64_t plate = TBrowser_PlateVP_Magnification(window);
    const int64_t unit = TBrowser_PlateVP_MagnificationUnit(window);
    // Keeps the division below from a zero or negative unit; the window's magnification is then
    // applied alone.
    if (unit <= 0 || plate / unit < 0)
        return int32_t(int64_t(value) * windowMag / 256);
    // The products are made in 64 bits and divided once at the end, so rounding happens a single
    // time. A value of 20 with window magnification 512, plate 3 and unit 2 gives 20 * 512 * 3 /
    // 512 = 60.
    return int32_t(int64_t(value) * windowMag * plate / (256 * unit));
}

}  // namespace

// ---- Panes and conversions ------------------------------------------------------------------------

TBrowserPane* iTVirtualPointer_CurrentPane(TBrowserWindow* window) { return TBrowserWindow_FocusedPane(window); }

void iTVirtualPointer_PaneRect(TVirtualPointer* pointer, TBrowserPane* pane, TRect* out)
{
    if (pointer->fPaneRectProc) {
        pointer->fPaneRectProc(pointer, pane, out);
        return;
    }
    // Without the procedure each pane appears to sit at the window's origin, so ToPane and
    // FromPane leave points unchanged.
    tovaDebugAssertFailPeer("tova_nil != proc", __FILE__, __LINE__, nullptr, nullptr);
    TRect view{};
    TBrowserPane_PageView(pane, &view);
    *out = TRect{0, 0, view.fWidth, view.fHeight};
}

void iTVirtualPointer_PaneScroll(TBrowserPane* pane, int32_t* outX, int32_t* outY)
{
    TBrowserPane_ScrollOrigin(pane, outX, outY);
}

void iTVirtualPointer_ToPane(TVirtualPointer* pointer, TBrowserPane* pane, int32_t* x, int32_t* y)
{
    TRect r{};
    iTVirtualPointer_PaneRect(pointer, pane, &r);
    *x -= r.fX;
    *y -= r.fY;
}

void iTVirtualPointer_FromPane(TVirtualPointer* pointer, TBrowserPane* pane, int32_t* x, int32_t* y)
{
    TRect r{};
    iTVirtualPointer_PaneRect(pointer, pane, &r);
    *x += r.fX;
    *y += r.fY;
}

void iTVirtualPointer_AddScroll(TBrowserPane* pane, int32_t* x, int32_t* y)
{
    int32_t sx = 0, sy = 0;
    iTVirtualPointer_PaneScroll(pane, &sx, &sy);
    *x += sx;
    *y += sy;
}

void iTVirtualPointer_SubScroll(TBrowserPane* pane, int32_t* x, int32_t* y)
{
    int32_t sx = 0, sy = 0;
    iTVirtualPointer_PaneScroll(pane, &sx, &sy);
    *x -= sx;
    *y -= sy;
}

void iTVirtualPointer_ToPage(TVirtualPointer* pointer, TBrowserPane* pane, int32_t* x, int32_t* y)
{
    iTVirtualPointer_ToPane(pointer, pane, x, y);
    iTVirtualPointer_AddScroll(pane, x, y);
}

// Undoes ToPage, provided the pane neither moved nor scrolled in between. Page x 300 in a pane at
// window x 50 scrolled by 200 is window x 150.
void iTVirtualPointer_FromPage(TVirtualPointer* pointer, TBrowserPane* pane, int32_t* x, int32_t* y)
{
    iTVirtualPointer_SubScroll(pane, x, y);
    iTVirtualPointer_FromPane(pointer, pane, x, y);
}

// Since neither extent falls below the pane's size, the scroll code can subtract that size from it
// without getting a negative range.
void iTVirtualPointer_PageExtent(TVirtualPointer* pointer, TBrowserPane* pane, int32_t* outWidth, int32_t* outHeight)
{
    TRect r{};
    iTVirtualPointer_PaneRect(pointer, pane, &r);
    int32_t width = 0, height = 0;
    TBrowserPane_PageSize(pane, &width, &height);
    *outWidth = width > r.fWidth ? width : r.fWidth;
    *outHeight = height > r.fHeight ? height : r.fHeight;
}

// Leaves the distance squared, which is enough for comparing, and computes in 64 bits because the
// squares can exceed 32.
int64_t iTVirtualPointer_Distance2(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // (0, 0) as the second point means that no point has been chosen yet; TakeNearer relies on the
    // 0 to accept its first candidate.
    if (x2 == 0 && y2 == 0)
        return 0;
    const int64_t dx = int64_t(x1) - x2, dy = int64_t(y1) - y2;
    return dx * dx + dy * dy;
}

// ---- Hit testing ----------------------------------------------------------------------------------

tova_bool iTVirtualPointer_IsClickable(TBrowserPane* pane, const TPageFocusTarget* target, TRect* outRect)
{
    // Links, controls and image links are the keys' targets; an image
    // map's areas are the pointer's own.
    const bool clickable = target->fPointerKind == 0 ? TPageFocusTarget_Participates(target)
                                                     : TPageFocusTarget_Kind(target) == kPageFocusTargetKind_Item;
    // The view test, which fills outRect, runs only for a clickable target, so callers may use the
    // rectangle only after a true answer.
    return clickable && TPageDepot_IsFocusTargetInView(pane, target, 0, 0, outRect) ? tova_true : tova_false;
}

tova_bool iTVirtualPointer_PaneAt(TVirtualPointer* pointer, TBrowserWindow* window, TBrowserPane** outPane,
                                  int32_t* x, int32_t* y)
{
    // The search covers the current pane and the panes below it, not its siblings or parents. If
    // none of them holds the point, the current pane is the answer although the point lies outside
    // it.
    TBrowserPane* current = iTVirtualPointer_CurrentPane(window);
    TBrowserPane* best = current;
    TBrowserPane_EachDown(current, [&](TBrowserPane* pane) {
        if (!TakesPart(pointer, pane))
            return;
        TRect r{};
        iTVirtualPointer_PaneRect(pointer, pane, &r);
        // The strict comparison keeps the pane visited first among equally deep ones that overlap.
        if (Contains(r, *x, *y) && Nesting(pane) > Nesting(best))
            best = pane;
    });
    *outPane = best;
    if (best)
        iTVirtualPointer_ToPane(pointer, best, x, y);
    // The answer is true even without a pane, so callers test the pane they get back rather than
    // this value.
    return tova_true;
}

tova_bool iTVirtualPointer_ClickableAt(TVirtualPointer* pointer, TBrowserWindow* window, TBrowserPane** outPane,
                                       TPageFocusTarget** outTarget, int32_t x, int32_t y)
{
    TBrowserPane* pane = nullptr;
    (void)iTVirtualPointer_PaneAt(pointer, window, &pane, &x, &y);
    if (!pane)
        return tova_false;
    // Target rectangles are in page coordinates, so the pane point needs the scroll added before
    // it can be compared.
    iTVirtualPointer_AddScroll(pane, &x, &y);
    TPageFocusTarget* found = nullptr;
    EachTarget(pane, [&](TPageFocusTarget* t) {
        TRect r{};
        if (iTVirtualPointer_IsClickable(pane, t, &r) && Contains(r, x, y))
            found = t;
        // Stops at the first hit, so of overlapping targets the one earlier in tree order wins.
        return found == nullptr;
    });
    if (!found)
        return tova_false;
    // outPane may be null for a caller that wants only the target, but outTarget may not. Both are
    // left untouched when nothing is found.
    if (outPane)
        *outPane = pane;
    *outTarget = found;
    return tova_true;
}

tova_bool iTVirtualPointer_InputKindAt(TVirtualPointer* pointer, TBrowserWindow* window, int32_t x, int32_t y,
                                       int32_t* outKind)
{
    TBrowserPane* pane = nullptr;
    (void)iTVirtualPointer_PaneAt(pointer, window, &pane, &x, &y);
    if (!pane)
        return tova_false;
    iTVirtualPointer_AddScroll(pane, &x, &y);
    tova_bool answer = tova_false;
    EachTarget(pane, [&](TPageFocusTarget* t) {
        TRect r{};
        // A negative input type marks a target that is no input field; such targets, and those out
        // of view or away from the point, are passed over.
        if (t->fInputType < 0 || !TPageDepot_IsFocusTargetInView(pane, t, 0, 0, &r) || !Contains(r, x, y))
            return true;
        if (!(t->fInputFlags & (kPageInputFlag_Disabled | kPageInputFlag_ReadOnly))) {
            *outKind = t->fInputType;
            answer = tova_true;
        }
        // The first input field at the point ends the search even when it is disabled or
        // read-only, so a field underneath it cannot answer in its place.
        return false;
    });
    return answer;
}

int32_t iTVirtualPointer_ContextShapeAt(TVirtualPointer* pointer, TBrowserWindow* window, int32_t x, int32_t y,
                                        int32_t mode)
{
    if (mode == 1)
        return -2;
    TBrowserPane* pane = nullptr;
    (void)iTVirtualPointer_PaneAt(pointer, window, &pane, &x, &y);
    TPageElementInfo info{};
    if (!pane || !TBrowser_PanePageElementInfo(pointer->fBrowser, pane, x, y, &info))
        return -2;
    // Worked out before the tidy below, so that nothing of info is read afterwards.
    const bool text = (info.fFlags & kPageElementInfo_KindMask) == kPageElementInfo_Text &&
                      !(info.fFlags & kPageElementInfo_Link) && !info.fTarget;
    TPageElementInfo_Tidy(&info);
    return text ? 12 : -2;
}

// ---- Snapping -------------------------------------------------------------------------------------

void iTVirtualPointer_SearchBox(TVirtualPointer* pointer, TBrowserWindow* window, int32_t x, int32_t y, TRect* outBox)
{
    const TVirtualPointerParams& p = pointer->fParams;
    const int32_t code = iTVirtualPointer_DirectionCode(Directions(pointer, window));
    int32_t ax = 0, ay = 0;
    (void)TVirtualPointer_Position(pointer, window, &ax, &ay, nullptr, nullptr);
    TPageFocusTarget* under = nullptr;
    // The offset of 3 selects the second half of the size pairs, used while the arrow is on a
    // clickable target.
    const int32_t over = iTVirtualPointer_ClickableAt(pointer, window, nullptr, &under, ax, ay) ? 3 : 0;
    int32_t halfHeight = p.fSnapSizeFree, halfWidth = p.fSnapSizeFree;
    if (code != kVPCode_None) {
        // Pairs 0, 1 and 2 are for vertical, horizontal and diagonal moves, which requires the
        // straight codes to be no greater than kVPCode_Right and the diagonal ones to be above it.
        // Moving right over a link gives pair 4: the half height from entry 8 and the half width
        // from entry 9.
        const int32_t pair = (IsVertical(code) ? 0 : code <= kVPCode_Right ? 1 : 2) + over;
        halfHeight = p.fSnapSize[2 * pair];
        halfWidth = p.fSnapSize[2 * pair + 1];
    }
    const int32_t w = MagScale(pointer, window, halfWidth);
    const int32_t h = MagScale(pointer, window, halfHeight);
    // The box starts centred on the point and is then shifted so that it lies ahead of the move,
    // with the point on its edge. For x = 100 and w = 20 it spans 80 to 120 without a direction,
    // 100 to 140 going right and 60 to 100 going left.
    int32_t left = x - w, top = y - h;
    switch (code) {
    case kVPCode_Up: top = y - 2 * h; break;
    case kVPCode_Down: top = y; break;
    case kVPCode_Left: left = x - 2 * w; break;
    case kVPCode_Right: left = x; break;
    case kVPCode_UpRight: left = x, top = y - 2 * h; break;
    case kVPCode_UpLeft: left = x - 2 * w, top = y - 2 * h; break;
    case kVPCode_DownRight: left = x, top = y; break;
    case kVPCode_DownLeft: left = x - 2 * w, top = y; break;
    default: break;
    }
    const TRect box{left, top, 2 * w, 2 * h};
    TBrowserPane* pane = iTVirtualPointer_CurrentPane(window);
    TRect visible{};
    iTVirtualPointer_PaneRect(pointer, pane, &visible);
    int32_t sx = 0, sy = 0;
    iTVirtualPointer_PaneScroll(pane, &sx, &sy);
    // With the scroll position as its origin the pane's rectangle becomes the visible part of the
    // page. Cutting the box to it keeps targets that are scrolled out of sight from being chosen.
    visible.fX = sx;
    visible.fY = sy;
    *outBox = Intersection(box, visible);
}

// Takes the arrow in the pane's page coordinates and answers with the chosen point in the same
// space, which is (0, 0) if nothing was taken, so the caller must check kVPSnap_Taken first. Flags
// are only added, so the caller has to start them at 0.
void iTVirtualPointer_SnapSearch(TVirtualPointer* pointer, TBrowserWindow* window, TBrowserPane* pane,
                                 const TRect* box, int32_t* x, int32_t* y, uint32_t* flags)
{
    const TVirtualPointerParams& p = pointer->fParams;
    const int32_t code = iTVirtualPointer_DirectionCode(Directions(pointer, window));
    const int32_t ax = *x, ay = *y;
    int32_t wx = 0, wy = 0;
    (void)TVirtualPointer_Position(pointer, window, &wx, &wy, nullptr, nullptr);
    // Looked up at the arrow's real position, since the target found there is excluded below;
    // otherwise a press could choose the target the arrow is already on.
    TPageFocusTarget* under = nullptr;
    (void)iTVirtualPointer_ClickableAt(pointer, window, nullptr, &under, wx, wy);
    int32_t bx = 0, by = 0;
    TRect best{};
    EachTarget(pane, [&](TPageFocusTarget* t) {
        TRect r{};
        if (!iTVirtualPointer_IsClickable(pane, t, &r) || !Meets(r, *box))
            return true;
        // An inline frame's element covers the whole frame: what it holds is
        // searched as an inner pane, the frame itself is nowhere to go.
        if (t->fStateFlags & TOVA_EVENTTARGET_FRAME) {
            *flags |= kVPSnap_InnerPanes;
            return true;
        }
        TRect hit{};
        // The aim is the centre of the part inside the box, not of the whole target, so a large
        // target that barely reaches in is judged by that part.
        iTVirtualPointer_RefineTarget(pane, t, box, &r, &hit);
        int32_t cx = hit.fX + hit.fWidth / 2;
        const int32_t cy = hit.fY + hit.fHeight / 2;
        // Keeps the arrow in its column when the target spans it: with a target from 0 to 300 and
        // the arrow at 40, a move down goes to x 40 instead of the centre.
        if (IsVertical(code) && Contains(r, ax, cy))
            cx = ax;
        // A target on the arrow's own row is no move up or down.
        if (IsVertical(code) && Contains(r, cx, ay))
            return true;
        if (t == under)
            return true;
        if (TakeNearer(code, ax, ay, cx, cy, bx, by)) {
            bx = cx;
            by = cy;
            // Keeps the target's full rectangle, or that of its line piece, because the downward
            // rule after the loop needs the real height and not the part cut by the box.
            best = r;
            *flags |= kVPSnap_Taken;
        }
        return true;
    });
    // A frame's pane of its own is searched as an inner pane.
    if (pane->fFirstChild)
        *flags |= kVPSnap_InnerPanes;
    // The box may show just the top strip of a target below, whose centre would lie close to the
    // edge, so the row is taken from the full rectangle. A target at y 200 with height 30, not
    // above the tall limit, gives 215; a taller one gets a fixed offset from its top.
    if ((*flags & kVPSnap_Taken) && code == kVPCode_Down)
        by = best.fHeight > p.fTallTarget ? best.fY + p.fTallTargetOffset : best.fY + best.fHeight / 2;
    *x = bx;
    *y = by;
}

void iTVirtualPointer_RefineTarget(TBrowserPane* pane, const TPageFocusTarget* target, const TRect* box,
                                   TRect* inOutTarget, TRect* outHit)
{
    // A link that starts inside a line, or whose first line is less than
    // half of its height, wraps: its bounds hold much that is no link.
    const TRect& bounds = target->fRect;
    // With equal x, bounds at y 100 and an anchor at y 112, a height of 20 gives 24 against 20 and
    // counts as one line, while a height of 40 gives 24 against 40 and counts as wrapped.
    const bool wrapped = target->fAnchorX != bounds.fX || 2 * (int64_t(target->fAnchorY) - bounds.fY) < bounds.fHeight;
    // Each lookup depends on the one before it. If any of them comes back empty, the target keeps
    // its whole rectangle and only the cut with the box is made.
    TPageLayout* layout = wrapped ? TBrowserPane_PageLayout(pane) : nullptr;
    TPageDepot* depot = layout ? TBrowserPane_PageDepot(pane) : nullptr;
    const tova_pix at = depot ? TPageDepot_TakenTargetPix(pane, target) : tova_pix_nil;
    const tova_pix element = at ? tova_pix(TPageDepot_ReadEventTarget(depot, at).fLayoutElement) : tova_pix_nil;
    TRect piece{};
    if (element && TPageEditor_LastFragmentMeeting(&layout->fEditor, element, box, &piece))
        *inOutTarget = piece;
    *outHit = Intersection(*inOutTarget, *box);
}

tova_bool iTVirtualPointer_SnapInSubPanes(TVirtualPointer* pointer, TBrowserWindow* window, const TRect* box,
                                          int32_t* x, int32_t* y)
{
    TBrowserPane* reference = iTVirtualPointer_ReferencePane(pointer, window);
    TBrowserPane* current = iTVirtualPointer_CurrentPane(window);
    const int32_t code = iTVirtualPointer_DirectionCode(Directions(pointer, window));
    int32_t rsx = 0, rsy = 0;
    iTVirtualPointer_PaneScroll(reference, &rsx, &rsy);
    int32_t ax = 0, ay = 0;
    (void)TVirtualPointer_Position(pointer, window, &ax, &ay, nullptr, nullptr);
    // The panes are compared in one shared space: window coordinates plus the reference pane's
    // scroll.
    ax += rsx;
    ay += rsy;
    TRect refBox = *box;
    if (current != reference) {
        TRect cr{};
        iTVirtualPointer_PaneRect(pointer, current, &cr);
        int32_t csx = 0, csy = 0;
        iTVirtualPointer_PaneScroll(current, &csx, &csy);
        // Moves the box from the current pane's page into the shared space. Box x 300, in a pane
        // at 50 scrolled by 200, with a reference scroll of 10, becomes 300 + 50 + 10 - 200 = 160.
        refBox.fX += cr.fX + rsx - csx;
        refBox.fY += cr.fY + rsy - csy;
    }
    int32_t bx = 0, by = 0;
    bool won = false;
    TBrowserPane_EachDown(current, [&](TBrowserPane* inner) {
        // The walk includes the current pane itself, whose own targets the callers have already
        // searched.
        if (inner == current)
            return;
        if (!TakesPart(pointer, inner))
            return;
        TRect ir{};
        iTVirtualPointer_PaneRect(pointer, inner, &ir);
        ir.fX += rsx;
        ir.fY += rsy;
        if (!Meets(ir, refBox) || !HasTargets(inner))
            return;
        TRect cut = Intersection(refBox, ir);
        int32_t isx = 0, isy = 0;
        iTVirtualPointer_PaneScroll(inner, &isx, &isy);
        // Reference page coordinates to the inner pane's page coordinates.
        const int32_t dx = isx - ir.fX, dy = isy - ir.fY;
        // An inner pane at shared x 120 scrolled by 30 has dx = -90, so shared x 130 is x 40 on
        // its page.
        cut.fX += dx;
        cut.fY += dy;
        // The arrow is converted as well and may fall outside the inner pane; it serves only as
        // the point that distances are measured from.
        int32_t cx = ax + dx, cy = ay + dy;
        // A fresh set for each pane, so one pane's hit is not mistaken for another's. An
        // InnerPanes bit set here is dropped, as this walk does not recurse.
        uint32_t flags = 0;
        iTVirtualPointer_SnapSearch(pointer, window, inner, &cut, &cx, &cy, &flags);
        if (!(flags & kVPSnap_Taken))
            return;
        // Back to the shared space, so that winners from differently placed and scrolled panes can
        // be compared with each other.
        cx -= dx;
        cy -= dy;
        if (TakeNearer(code, ax, ay, cx, cy, bx, by)) {
            bx = cx;
            by = cy;
            won = true;
        }
    });
    // Without a winner x and y are left untouched; otherwise removing the reference scroll turns
    // the point into window coordinates.
    if (!won)
        return tova_false;
    *x = bx - rsx;
    *y = by - rsy;
    return tova_true;
}

void iTVirtualPointer_SnapStep(TVirtualPointer* pointer, TBrowserWindow* window, int32_t length, int32_t* x,
                               int32_t* y)
{
    // A page without targets still takes the plain step: else a press
    // would never move the arrow over a page of text or pictures alone.
    TBrowserPane* pane = iTVirtualPointer_CurrentPane(window);
    int32_t px = *x, py = *y;
    iTVirtualPointer_ToPage(pointer, pane, &px, &py);
    TRect box{};
    iTVirtualPointer_SearchBox(pointer, window, px, py, &box);
    int32_t bx = px, by = py;
    uint32_t flags = 0;
    // Works on copies, so px and py still hold the arrow's page point for the plain step if no
    // target is found.
    iTVirtualPointer_SnapSearch(pointer, window, pane, &box, &bx, &by, &flags);
    int32_t ix = 0, iy = 0;
    if ((flags & kVPSnap_InnerPanes) && iTVirtualPointer_SnapInSubPanes(pointer, window, &box, &ix, &iy)) {
        // The inner winner competes with the pane's own best.
        int32_t ox = bx, oy = by;
        // The inner winner is in window coordinates, so the pane's own best has to be converted
        // before the two are compared. Without an own best, ox and oy are not read, as the test
        // below stops at its first half.
        if (flags & kVPSnap_Taken)
            iTVirtualPointer_FromPage(pointer, pane, &ox, &oy);
        const int32_t code = iTVirtualPointer_DirectionCode(Directions(pointer, window));
        if (!(flags & kVPSnap_Taken) || TakeNearer(code, *x, *y, ix, iy, ox, oy))
            flags |= kVPSnap_InnerWon;
    }
    if (flags & kVPSnap_InnerWon) {
        *x = ix;
        *y = iy;
    } else if (flags & kVPSnap_Taken) {
        iTVirtualPointer_FromPage(pointer, pane, &bx, &by);
        *x = bx;
        *y = by;
    } else {
        // Reached only when neither search found a target. The step is made in page coordinates
        // and is not limited to the pane here; that is left to the bounds code.
        iTVirtualPointer_PlainStep(iTVirtualPointer_DirectionCode(Directions(pointer, window)), length, &px, &py);
        iTVirtualPointer_FromPage(pointer, pane, &px, &py);
        *x = px;
        *y = py;
    }
}

tova_bool iTVirtualPointer_FindNearClickable(TVirtualPointer* pointer, TBrowserWindow* window,
                                             TBrowserPane** outPane, TPageFocusTarget** outTarget)
{
    TBrowserPane* pane = iTVirtualPointer_CurrentPane(window);
    int32_t x = 0, y = 0;
    // Needs a known position and something to look for: targets in the pane itself or at least one
    // child pane.
    if (!TVirtualPointer_Position(pointer, window, &x, &y, nullptr, nullptr) || (!HasTargets(pane) && !pane->fFirstChild))
        return tova_false;
    // A target directly under the arrow wins without any search around it.
    if (iTVirtualPointer_ClickableAt(pointer, window, outPane, outTarget, x, y))
        return tova_true;
    int32_t px = x, py = y;
    iTVirtualPointer_ToPage(pointer, pane, &px, &py);
    TRect box{};
    iTVirtualPointer_SearchBox(pointer, window, px, py, &box);
    uint32_t flags = 0;
    int32_t bx = px, by = py;
    iTVirtualPointer_SnapSearch(pointer, window, pane, &box, &bx, &by, &flags);
    int32_t wx = 0, wy = 0;
    bool found = false;
    if (flags & kVPSnap_Taken) {
        iTVirtualPointer_FromPage(pointer, pane, &bx, &by);
        wx = bx, wy = by, found = true;
    }
    int32_t ix = 0, iy = 0;
    // Evaluated left to right, so the inner panes are searched only if the flag asks for it, and
    // the distances are compared only when the pane has a candidate. On equal distance the pane's
    // own stays.
    if ((flags & kVPSnap_InnerPanes) && iTVirtualPointer_SnapInSubPanes(pointer, window, &box, &ix, &iy) &&
        (!found || iTVirtualPointer_Distance2(x, y, ix, iy) < iTVirtualPointer_Distance2(x, y, wx, wy)))
        wx = ix, wy = iy, found = true;
    if (!found)
        return tova_false;
    // The searches yield only a point, so the target and its pane are found by a hit test there. A
    // miss is reported and answered with false.
    if (iTVirtualPointer_ClickableAt(pointer, window, outPane, outTarget, wx, wy))
        return tova_true;
    tovaDebugAssertFailPeer("(clickable)", __FILE__, __LINE__, nullptr, nullptr);
    return tova_false;
}
