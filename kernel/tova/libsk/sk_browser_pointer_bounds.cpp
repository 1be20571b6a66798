// Front end: the virtual pointer's bounds and edge scrolling (the arrow stays inside the panes, which slide under it).
//
// When the arrow enters the outer part of a pane on the side it moves toward,
// the pane scrolls by as much as the arrow went into that zone and the arrow
// is pushed back by the same amount, so that it stays over the same page
// point while the page slides. Frames scroll their ancestors in turn; an
// arrow that leaves a frame hands the focus to the enclosing pane.
#include "tova/libsk/sk_browser_pointer_geom.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/layout/tova_editor_elementinfo.h"

namespace {

// Tested with a plain & at each use, so a pane with either of the two bits counts as a frameset.
constexpr uint32_t kPaneFrameset = TOVA_PANE_FRAMESET | TOVA_PANE_FRAMESET_NEST;
// Looked up on a parent or ancestor, not on the inline frame itself: SelectFrameAt passes over the
// children of a pane that has it, and InnerFrameDepth counts a run of such ancestors.
constexpr uint32_t kPaneInnerFrames = 0x20;
// Serves both as the distance KeepInside puts the arrow back from an edge and as the step of
// NudgeScroll.
constexpr int32_t kInside = 5;

// The sides an arrow moves toward, in the order they are taken.
struct TSide {
    uint32_t fFlag;
    bool fHorizontal;
    // True for left and up, where the zone begins at coordinate 0 and scrolling lowers the scroll
    // position; the other two sides are measured from the far edge.
    bool fTowardStart;
};
// A diagonal move sets two flags, and the loops handle the horizontal side first. Point and scroll
// are carried from one side to the next, so the vertical side starts from what the horizontal one
// left.
constexpr TSide kSides[] = {
    {kVPDir_Left, true, true}, {kVPDir_Right, true, false}, {kVPDir_Up, false, true}, {kVPDir_Down, false, false}};

// One side's scroll: the scroll position moves by what the side's zone asks
// and the point back by the correction; the scroll amount is returned.
int32_t ScrollTowardSide(const TSide& side, int32_t zoneSize, int32_t paneSize, int32_t extent, int32_t divisor,
                         int32_t& point, int32_t& scroll)
{
    // The distance from the side's own edge, negative once the arrow is past it: in a zone size of
    // 200, a point at 190 moving right gives 10.
    const int32_t c = side.fTowardStart ? point : zoneSize - point;
    // What the pane can still scroll that way. It uses the pane's full size even where zoneSize is
    // only the visible part of it, and it is negative when the scroll position already lies beyond
    // its range.
    const int32_t room = side.fTowardStart ? scroll : extent - scroll - paneSize;
    int32_t s = 0, correction = 0;
    // With size 200, divisor 4 and a point at 190 moving right, the zone is 50 and the depth 40.
    // Given enough room the scroll grows by 40 and the point drops to 150, the zone's inner
    // border.
    iTVirtualPointer_ScrollAmount(room, zoneSize / divisor, c, &s, &correction);
    scroll += side.fTowardStart ? -s : s;
    point += side.fTowardStart ? correction : -correction;
    return s;
}

// The line comes from the caller, as a __LINE__ taken here would name this helper instead of the
// failing place.
void AssertFalse(int32_t line) { tovaDebugAssertFailPeer("tova_false", __FILE__, line, nullptr, nullptr); }

int32_t PaneKind(TBrowserWindow* window, TBrowserPane* pane)
{
    // The root is tested first, so a pane that is both root and selected has kind 1.
    if (pane == TBrowserWindow_RootPane(window))
        return 1;
    return pane == TBrowserWindow_SelectedPane(window) ? 2 : 3;
}

// Never negative, so that the Clamp calls that use it keep their high bound at or above 0 for a
// page smaller than its pane.
int32_t MaxScroll(int32_t extent, int32_t size) { return extent - size > 0 ? extent - size : 0; }

int32_t Clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : value > high ? high : value; }

void ClampToRect(int32_t width, int32_t height, int32_t* x, int32_t* y)
{
    // A coordinate equal to the width is left alone, matching the callers' "> w" tests, and only
    // one beyond it moves: at width 100, 100 stays and 101 becomes 99.
    if (*x < 0)
        *x = 0;
    else if (*x > width)
        *x = width - 1;
    if (*y < 0)
        *y = 0;
    else if (*y > height)
        *y = height - 1;
}

// The focus goes to the pane when an element of it lies at the point (pane coordinates).
void FocusPaneAt(TVirtualPointer* pointer, TBrowserWindow* window, TBrowserPane* pane, int32_t x, int32_t y)
{
    TPageElementInfo info{};
    // A failed query leaves the focus as it is, and so does an element that already has it, which
    // spares a needless focus change.
    if (TBrowser_PanePageElementInfo(pointer->fBrowser, pane, x, y, &info) && !(info.fFlags & kPageElementInfo_Focused))
        (void)TBrowser_SetFocus(pointer->fBrowser, window, pane, nullptr, 0, 0);
    TPageElementInfo_Tidy(&info);
}

// The window point clamped into a rectangle, as its edges count it.
void ClampIntoWindowRect(const TRect& r, int32_t* wx, int32_t* wy)
{
    *wx = Clamp(*wx, r.fX, r.fX + r.fWidth);
    *wy = Clamp(*wy, r.fY, r.fY + r.fHeight);
}

// A point of the pane (its coordinates) that left it comes back in, by the pane's kind.
void ClampIntoPane(TVirtualPointer* pointer, TBrowserWindow* window, TBrowserPane* pane, int32_t* x, int32_t* y)
{
    TRect r{};
    iTVirtualPointer_PaneRect(pointer, pane, &r);
    const int32_t kind = PaneKind(window, pane);
    // The root and the selected pane hold the arrow within their own rectangle. A pane of any
    // other kind lets it out, toward the pane around it.
    if (kind == 1 || kind == 2) {
        ClampToRect(r.fWidth, r.fHeight, x, y);
        return;
    }
    TBrowserPane* parent = TBrowserPane_ParentPane(pane);
    if (!parent) {
        tovaDebugAssertFailPeer("parent != tova_nil", __FILE__, __LINE__, nullptr, nullptr);
        return;
    }
    int32_t wx = *x, wy = *y;
    iTVirtualPointer_FromPane(pointer, pane, &wx, &wy);
    // A frameset parent is passed over in favour of the root; any other parent takes the arrow
    // itself.
    TBrowserPane* into = (TBrowserPane_Flags(parent) & kPaneFrameset) ? TBrowserWindow_RootPane(window) : parent;
    int32_t px = wx, py = wy;
    iTVirtualPointer_ToPane(pointer, into, &px, &py);
    // The focus is decided at the point where the arrow really went, before the clamp below can
    // move it.
    FocusPaneAt(pointer, window, into, px, py);
    // For a parent that is neither the root nor the reference pane the point is not clamped at
    // all.
    if (into == TBrowserWindow_RootPane(window) || into == iTVirtualPointer_ReferencePane(pointer, window)) {
        TRect outer{};
        iTVirtualPointer_PaneRect(pointer, into, &outer);
        ClampIntoWindowRect(outer, &wx, &wy);
    }
    // The answer is in the left pane's coordinates again but may lie outside it. With the pane at
    // window x 100, a point at -10 is window 90; a root from 0 to 400 leaves that alone, and -10
    // goes back, so the arrow does leave the frame.
    iTVirtualPointer_ToPane(pointer, pane, &wx, &wy);
    *x = wx;
    *y = wy;
}

// How far the arrow lies beyond a pane's edge zones toward the moves' sides (window coordinates).
void ZoneOvershoot(TVirtualPointer* pointer, uint32_t directions, const TRect& r, int32_t x, int32_t y, int32_t* dx,
                   int32_t* dy)
{
    // A divisor of 0 or less counts as 1, which avoids a division by zero and makes the zone as
    // large as the pane.
    const int32_t d = pointer->fParams.fEdgeDivisor > 0 ? pointer->fParams.fEdgeDivisor : 1;
    *dx = *dy = 0;
    // The overshoot is signed like a scroll change, negative toward the start. For a rectangle
    // from 0 to 200 and divisor 4, x = 20 moving left gives 20 - 50 = -30, and x = 190 moving
    // right gives 190 - 150 = 40.
    if ((directions & kVPDir_Left) && x < r.fX + r.fWidth / d)
        *dx = x - (r.fX + r.fWidth / d);
    if ((directions & kVPDir_Right) && x > r.fX + r.fWidth - r.fWidth / d)
        *dx = x - (r.fX + r.fWidth - r.fWidth / d);
    if ((directions & kVPDir_Up) && y < r.fY + r.fHeight / d)
        *dy = y - (r.fY + r.fHeight / d);
    if ((directions & kVPDir_Down) && y > r.fY + r.fHeight - r.fHeight / d)
        *dy = y - (r.fY + r.fHeight - r.fHeight / d);
}

// Scrolls the panes between the current one and the reference pane, from the inside out. The
// reference pane is left out because BoundAndScroll edge-scrolls it afterwards.
void ScrollAncestors(TVirtualPointer* pointer, TBrowserPane* current,
                     TBrowserPane* reference, uint32_t directions, int32_t* x, int32_t* y)
{
    TRect cr{};
    iTVirtualPointer_PaneRect(pointer, current, &cr);
    // The offset is taken from the current pane's rectangle as it stood before these scrolls, and
    // the result is built on that same origin, so the arrow changes only by the dx and dy taken
    // off in the loop.
    int32_t ox = *x - cr.fX, oy = *y - cr.fY;
    for (TBrowserPane* p = current; p; p = TBrowserPane_ParentPane(p)) {
        TBrowserPane* a = TBrowserPane_ParentPane(p);
        // A walk that meets no reference pane on the way up ends at the top.
        if (!a || a == reference)
            break;
        TRect pr{}, ar{};
        iTVirtualPointer_PaneRect(pointer, p, &pr);
        iTVirtualPointer_PaneRect(pointer, a, &ar);
        int32_t dx = 0, dy = 0;
        ZoneOvershoot(pointer, directions, ar, pr.fX + ox, pr.fY + oy, &dx, &dy);
        if (dx == 0 && dy == 0)
            continue;
        int32_t sx = 0, sy = 0;
        iTVirtualPointer_PaneScroll(a, &sx, &sy);
        int32_t width = 0, height = 0;
        iTVirtualPointer_PageExtent(pointer, a, &width, &height);
        const int32_t nx = Clamp(sx + dx, 0, MaxScroll(width, ar.fWidth));
        const int32_t ny = Clamp(sy + dy, 0, MaxScroll(height, ar.fHeight));
        // The arrow is pushed back only if both axes got their whole scroll. At scroll 90 with a
        // maximum of 100, a dx of 40 moves the pane by 10 and the offset stays as it was.
        if (nx == sx + dx && ny == sy + dy) {
            ox -= dx;
            oy -= dy;
        }
        TBrowser_PaneScrollTo(pointer->fBrowser, a, nx, ny);
    }
    *x = cr.fX + ox;
    *y = cr.fY + oy;
}

// Checks only the sides the arrow moves toward; one lying past another side is left there. With a
// rectangle from 0 to 200, x = 200 moving right becomes 195.
void KeepInside(uint32_t directions, const TRect& r, int32_t* x, int32_t* y)
{
    if ((directions & kVPDir_Left) && *x < r.fX)
        *x = r.fX + kInside;
    if ((directions & kVPDir_Right) && *x >= r.fX + r.fWidth)
        *x = r.fX + r.fWidth - kInside;
    if ((directions & kVPDir_Up) && *y < r.fY)
        *y = r.fY + kInside;
    if ((directions & kVPDir_Down) && *y >= r.fY + r.fHeight)
        *y = r.fY + r.fHeight - kInside;
}

// How many inline frames deep the focused pane lies: the run of its
// ancestors that hold inline frames (0 for the root or the selected pane).
int32_t InnerFrameDepth(TBrowserWindow* window)
{
    TBrowserPane* focused = window->fFocusedPane;
    if (!focused || focused == TBrowserWindow_RootPane(window) || focused == TBrowserWindow_SelectedPane(window))
        return 0;
    // Any pane but the root should have a parent, so a missing one is reported and counted as
    // depth 0.
    TBrowserPane* p = TBrowserPane_ParentPane(focused);
    if (!p) {
        AssertFalse(__LINE__);
        return 0;
    }
    int32_t depth = 0;
    // The count stops at the first ancestor without the flag, so inline frames further out, beyond
    // such a pane, do not add to it.
    for (; p && (TBrowserPane_Flags(p) & kPaneInnerFrames); p = TBrowserPane_ParentPane(p))
        ++depth;
    return depth;
}

// Scrolls a pane 5 pixels toward one side, within its range; the point goes
// 5 pixels the other way when the whole nudge was taken.
void NudgeScroll(TVirtualPointer* pointer, TBrowserPane* pane, uint32_t direction, int32_t* x, int32_t* y)
{
    // Lets the caller pass a parent without testing it for null.
    if (!pane)
        return;
    TRect r{};
    iTVirtualPointer_PaneRect(pointer, pane, &r);
    int32_t width = 0, height = 0;
    iTVirtualPointer_PageExtent(pointer, pane, &width, &height);
    int32_t sx = 0, sy = 0;
    iTVirtualPointer_PaneScroll(pane, &sx, &sy);
    // The direction is compared as a whole value, so it must be a single flag; two flags together
    // would give no nudge on either axis.
    const int32_t dx = direction == kVPDir_Left ? -kInside : direction == kVPDir_Right ? kInside : 0;
    const int32_t dy = direction == kVPDir_Up ? -kInside : direction == kVPDir_Down ? kInside : 0;
    const int32_t nx = Clamp(sx + dx, 0, MaxScroll(width, r.fWidth));
    const int32_t ny = Clamp(sy + dy, 0, MaxScroll(height, r.fHeight));
    // At scroll 3 a nudge to the left ends at 0 instead of -2, so the pane moves by 3 and the
    // point is not shifted.
    if (dx != 0 && nx == sx + dx)
        *x -= dx;
    if (dy != 0 && ny == sy + dy)
        *y -= dy;
    TBrowser_PaneScrollTo(pointer->fBrowser, pane, nx, ny);
}

// Deep inside inline frames the pane's zones are those of the part of it
// that its ancestors let show; at the pane's end its parent is nudged on.
void EdgeScrollNested(TVirtualPointer* pointer, TBrowserWindow* window, TBrowserPane* current,
                      TBrowserPane* reference, uint32_t directions, int32_t* x, int32_t* y)
{
    TRect own{};
    iTVirtualPointer_PaneRect(pointer, current, &own);
    // clip shrinks with each ancestor below the reference pane until just the visible part is
    // left, while outer ends as the rectangle of the last ancestor visited. With no ancestor in
    // between, both stay the pane's own rectangle.
    TRect clip = own, outer = own;
    for (TBrowserPane* a = TBrowserPane_ParentPane(current); a && a != reference; a = TBrowserPane_ParentPane(a)) {
        TRect ar{};
        iTVirtualPointer_PaneRect(pointer, a, &ar);
        TRect cut{};
        (void)TRect_IntersectRect(&clip, &ar, &cut);
        clip = cut;
        outer = ar;
    }
    const int32_t d = pointer->fParams.fEdgeDivisor > 0 ? pointer->fParams.fEdgeDivisor : 1;
    int32_t width = 0, height = 0;
    iTVirtualPointer_PageExtent(pointer, current, &width, &height);
    int32_t sx = 0, sy = 0;
    iTVirtualPointer_PaneScroll(current, &sx, &sy);
    // The point is relative to the visible part, not to the pane. Scroll changes gather in nsx and
    // nsy and reach the pane in one call after the loop.
    int32_t px = *x - clip.fX, py = *y - clip.fY, nsx = sx, nsy = sy;
    TBrowserPane* parent = TBrowserPane_ParentPane(current);
    for (const TSide& side : kSides) {
        if (!(directions & side.fFlag))
            continue;
        // Zones follow the visible size and the scroll range the full one: a pane 400 wide that
        // shows 200 has, at divisor 4, a zone of 50 instead of 100.
        const int32_t size = side.fHorizontal ? clip.fWidth : clip.fHeight;
        const int32_t paneSize = side.fHorizontal ? own.fWidth : own.fHeight;
        const int32_t extent = side.fHorizontal ? width : height;
        int32_t& point = side.fHorizontal ? px : py;
        int32_t& scroll = side.fHorizontal ? nsx : nsy;
        // Must be read before ScrollTowardSide changes scroll through the reference. A pane that
        // only reaches its end during this step therefore does not nudge its parent yet.
        const bool atEnd = side.fTowardStart ? scroll == 0 : scroll + paneSize >= extent;
        (void)ScrollTowardSide(side, size, paneSize, extent, d, point, scroll);
        const bool inside = px >= 0 && px <= clip.fWidth && py >= 0 && py <= clip.fHeight;
        if (inside) {
            if (atEnd)
                NudgeScroll(pointer, parent, side.fFlag, &px, &py);
            continue;
        }
        // Once the arrow is outside the visible part the parent is nudged whether or not the pane
        // is at its end.
        NudgeScroll(pointer, parent, side.fFlag, &px, &py);
        // ClampIntoPane expects pane coordinates, so the point is shifted there and back: with the
        // clip at 150 and the pane at 100, a px of -10 becomes 40.
        int32_t qx = px + clip.fX - own.fX, qy = py + clip.fY - own.fY;
        ClampIntoPane(pointer, window, current, &qx, &qy);
        px = qx + own.fX - clip.fX;
        py = qy + own.fY - clip.fY;
    }
    int32_t wx = clip.fX + px, wy = clip.fY + py;
    // The reference pane is edge-scrolled only when this pane moved; otherwise the nudges are the
    // only scrolling done outside it.
    if (nsx != sx || nsy != sy) {
        TBrowser_PaneScrollTo(pointer->fBrowser, current, nsx, nsy);
        iTVirtualPointer_ToPane(pointer, reference, &wx, &wy);
        iTVirtualPointer_EdgeScroll(pointer, window, reference, &wx, &wy);
        iTVirtualPointer_FromPane(pointer, reference, &wx, &wy);
    }
    KeepInside(directions, outer, &wx, &wy);
    *x = wx;
    *y = wy;
}

}  // namespace

// Names the pane at which the ancestor walks stop. A mode outside 0 to 2 is reported and treated
// like the root modes, so callers still get a pane to work with.
TBrowserPane* iTVirtualPointer_ReferencePane(TVirtualPointer* pointer, TBrowserWindow* window)
{
    switch (pointer->fParams.fFrameMode) {
    case 0:
        return TBrowserWindow_SelectedPane(window) ? TBrowserWindow_SelectedPane(window)
                                                   : TBrowserWindow_RootPane(window);
    case 1:
    case 2: return TBrowserWindow_RootPane(window);
    default: AssertFalse(__LINE__); return TBrowserWindow_RootPane(window);
    }
}

// With a zone of 50 and c = 10, room 100 gives 40 for both results and room 15 gives 15 for both.
// With c = -30 and room 20, a push back by 20 would still leave the arrow outside, so the pane
// scrolls 20 with no correction and the caller's clamp places the arrow.
void iTVirtualPointer_ScrollAmount(int32_t room, int32_t zone, int32_t c, int32_t* outScroll, int32_t* outCorrection)
{
    *outScroll = *outCorrection = 0;
    if (c >= zone)
        return;
    const int32_t depth = zone - c;
    if (room >= depth) {
        *outScroll = *outCorrection = depth;
    } else if (room + c >= 0) {
        *outScroll = *outCorrection = room;
    } else {
        *outScroll = room;
    }
}

void iTVirtualPointer_EdgeScroll(TVirtualPointer* pointer, TBrowserWindow* window, TBrowserPane* pane, int32_t* x,
                                 int32_t* y)
{
    const uint32_t directions = iTVirtualPointer_DirectionFlags(pointer, window);
    // Without a direction nothing is done, not even the clamping of a point that lies outside.
    if (directions == 0)
        return;
    TRect r{};
    iTVirtualPointer_PaneRect(pointer, pane, &r);
    const int32_t w = r.fWidth, h = r.fHeight;
    const int32_t d = pointer->fParams.fEdgeDivisor > 0 ? pointer->fParams.fEdgeDivisor : 1;
    int32_t width = 0, height = 0;
    iTVirtualPointer_PageExtent(pointer, pane, &width, &height);
    int32_t sx = 0, sy = 0;
    iTVirtualPointer_PaneScroll(pane, &sx, &sy);
    const int32_t inX = *x, inY = *y;
    int32_t px = *x, py = *y, nsx = sx, nsy = sy;
    bool scrolledX = false, scrolledY = false;
    for (const TSide& side : kSides) {
        if (!(directions & side.fFlag))
            continue;
        const int32_t size = side.fHorizontal ? w : h;
        const int32_t extent = side.fHorizontal ? width : height;
        int32_t& point = side.fHorizontal ? px : py;
        int32_t& scroll = side.fHorizontal ? nsx : nsy;
        const int32_t s = ScrollTowardSide(side, size, size, extent, d, point, scroll);
        // s is negative only if the scroll position was already out of range, and a page as large
        // as the pane has nowhere to go; in both cases the axis does not count as scrolled.
        if (s >= 0 && extent != size)
            (side.fHorizontal ? scrolledX : scrolledY) = true;
        if (px < 0 || px > w || py < 0 || py > h) {
            // The clamp starts from the point as it came in, dropping the corrections of this and
            // earlier sides, while the scroll worked out so far is kept.
            px = inX;
            py = inY;
            ClampIntoPane(pointer, window, pane, &px, &py);
        }
    }
    if ((nsx != sx && scrolledX) || (nsy != sy && scrolledY))
        TBrowser_PaneScrollTo(pointer->fBrowser, pane, nsx, nsy);
    *x = px;
    *y = py;
}

// Works from the inside out: the current pane scrolls first, then its ancestors, then the
// reference pane, and last the arrow is put back into the current pane. The current pane is
// fetched once, so a focus change made by a clamp on the way does not switch panes halfway.
void iTVirtualPointer_BoundAndScroll(TVirtualPointer* pointer, TBrowserWindow* window, int32_t* x, int32_t* y)
{
    TBrowserPane* current = iTVirtualPointer_CurrentPane(window);
    TBrowserPane* reference = iTVirtualPointer_ReferencePane(pointer, window);
    const uint32_t directions = iTVirtualPointer_DirectionFlags(pointer, window);
    // From four nested inline frames on, the nested variant replaces the whole sequence below.
    if (InnerFrameDepth(window) > 3) {
        EdgeScrollNested(pointer, window, current, reference, directions, x, y);
        return;
    }
    int32_t px = *x, py = *y;
    iTVirtualPointer_ToPane(pointer, current, &px, &py);
    iTVirtualPointer_EdgeScroll(pointer, window, current, &px, &py);
    iTVirtualPointer_FromPane(pointer, current, &px, &py);
    if (current != reference && TBrowserPane_ParentPane(current)) {
        ScrollAncestors(pointer, current, reference, directions, &px, &py);
        int32_t rx = px, ry = py;
        iTVirtualPointer_ToPane(pointer, reference, &rx, &ry);
        iTVirtualPointer_EdgeScroll(pointer, window, reference, &rx, &ry);
        iTVirtualPointer_FromPane(pointer, reference, &rx, &ry);
        px = rx;
        py = ry;
        TRect cr{};
        // Read only after the scrolls above, since scrolling an enclosing pane can shift this one
        // in the window.
        iTVirtualPointer_PaneRect(pointer, current, &cr);
        KeepInside(directions, cr, &px, &py);
    }
    *x = px;
    *y = py;
}

void iTVirtualPointer_SelectFrameAt(TVirtualPointer* pointer, TBrowserWindow* window)
{
    TBrowserPane* root = TBrowserWindow_RootPane(window);
    if (!(TBrowserPane_Flags(root) & kPaneFrameset))
        return;
    int32_t x = 0, y = 0;
    if (!TVirtualPointer_Position(pointer, window, &x, &y, nullptr, nullptr))
        return;
    TBrowserPane* best = nullptr;
    TBrowserPane_EachDown(root, [&](TBrowserPane* pane) {
        // Framesets are only the frames' containers and cannot win; inline frames are left out by
        // the parent test below.
        if (TBrowserPane_Flags(pane) & kPaneFrameset)
            return;
        TBrowserPane* parent = TBrowserPane_ParentPane(pane);
        if (parent && (TBrowserPane_Flags(parent) & kPaneInnerFrames))
            return;
        TRect r{};
        iTVirtualPointer_PaneRect(pointer, pane, &r);
        // The rectangles are half open, so neighbouring frames never both claim a border point.
        // The deepest match wins, and at equal depth the one visited first.
        if (x >= r.fX && x < r.fX + r.fWidth && y >= r.fY && y < r.fY + r.fHeight &&
            (!best || pane->fDepth > best->fDepth))
            best = pane;
    });
    if (!best)
        return;
    iTVirtualPointer_ToPane(pointer, best, &x, &y);
    // The focus moves only if the frame has an element at this point, so the arrow over an empty
    // part changes nothing.
    FocusPaneAt(pointer, window, best, x, y);
}
