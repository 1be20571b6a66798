// Front end: focus navigation (the scrolling, geometric, in-pane and page-first moves).
#include "tova/libsk/sk_browser_focus.h"

#include <algorithm>
#include <cstdlib>

#include "tova/libsk/sk_check.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_scrollbox.h"

namespace {

// Moves the focus of a window's pane, or scrolls the pane, in answer to one directional step.
// TBrowser_WindowMoveFocus takes a snapshot of the pane in a Move, lets a scroll box use the step
// first, and then picks a mover by the handler's type. The movers search the page's linked target
// orders, shift a working copy of the view to show what they found, and hand the result to Apply
// or to a plain pane scroll. Scroll amounts passed to Apply are the difference between the working
// view and its starting position, so a mover may shift the view several times before it commits.
constexpr int32_t kNoScore = 0x7FFFFFFF;
// In pixels. It is the step of a move without a handler.
constexpr int32_t kFixedStep = 30;

// These values index the two-element step, limit and amount arrays.
enum : int32_t { kAxisX = 0, kAxisY = 1 };

bool IsForward(int32_t direction) { return direction == kFocusMove_Down || direction == kFocusMove_Right; }
bool IsVertical(int32_t direction) { return direction == kFocusMove_Up || direction == kFocusMove_Down; }

int32_t Right(const TRect& r) { return r.fX + r.fWidth; }
int32_t Bottom(const TRect& r) { return r.fY + r.fHeight; }
// Edges are half-open, so rectangles that only touch do not overlap: [0,10) and [10,20) give
// false. An empty one strictly inside does count: width 0 at 5 against [0,10) gives true.
bool OverlapsX(const TRect& a, const TRect& b) { return a.fX < Right(b) && Right(a) > b.fX; }
bool OverlapsY(const TRect& a, const TRect& b) { return a.fY < Bottom(b) && Bottom(a) > b.fY; }
bool Meets(const TRect& a, const TRect& b) { return OverlapsX(a, b) && OverlapsY(a, b); }
bool Clip(const TRect& r, const TRect& to, TRect* out)
{
    // The cut goes through a local, so the output stays untouched on failure and may be the same
    // object as an input.
    TRect cut;
    if (!TRect_IntersectRect(&r, &to, &cut))
        return false;
    *out = cut;
    return true;
}

// One move in progress: the pane, its view V and document D, and the step
// and limit per axis.
struct Move {
    TFocusHandler* fHandler;
    TBrowser* fBrowser;
    TBrowserWindow* fWindow;
    TBrowserPane* fPane;
    // The working view. Movers shift it freely; the pane itself follows only when the move is
    // applied.
    TRect fView;
    // Its origin is 0,0, which MoveView checks and its clamping depends on.
    TRect fDoc;
    // Where the view stood when the move began. Apply is given distances from here, so these must
    // not change during a move.
    int32_t fX0;
    int32_t fY0;
    // One ordinary scroll step per axis, in pixels.
    int32_t fStep[2];
    // The most a reveal may scroll when it follows the direction of the move: the step plus the
    // handler's adjustment.
    int32_t fLimit[2];
    bool fAnchorLines;
    bool fAltOrders;
};

uint32_t Flags(const Move& m) { return m.fHandler ? m.fHandler->fFlags : 0; }

// The product is formed in 64 bits, so a large extent does not overflow. 50 percent of 301 gives
// 150, the fraction being cut off.
int32_t Amount(int32_t amount, int32_t unit, int32_t extent)
{
    return unit == kFocusUnit_Percent ? static_cast<int32_t>(static_cast<int64_t>(extent) * amount / 100) : amount;
}

// Fails only without a pane; the pane fields and amounts are then still zero and must not be used.
bool SetUp(Move* m, TFocusHandler* handler, TBrowser* browser, TBrowserWindow* window, TBrowserPane* pane)
{
    *m = Move{};
    m->fHandler = handler;
    m->fBrowser = browser;
    m->fWindow = window;
    m->fPane = pane;
    if (!pane)
        return false;
    TBrowserPane_PageView(pane, &m->fView);
    int32_t width = 0, height = 0;
    TBrowserPane_PageSize(pane, &width, &height);
    m->fDoc = TRect{0, 0, width, height};
    // With the document made as wide as the view, MoveView clamps each horizontal shift back to 0,
    // and targets beyond that width fall outside the document.
    if (Flags(*m) & kFocusHandler_NoHorizontalScroll)
        m->fDoc.fWidth = m->fView.fWidth;
    m->fX0 = m->fView.fX;
    m->fY0 = m->fView.fY;
    for (int32_t axis = kAxisX; axis <= kAxisY; ++axis) {
        const int32_t extent = axis == kAxisX ? m->fView.fWidth : m->fView.fHeight;
        const int32_t basic = handler ? handler->fBasicScroll[axis] : kFixedStep;
        const int32_t basicUnit = handler ? handler->fBasicScrollUnit[axis] : kFocusUnit_Pixels;
        const int32_t adjust = handler ? handler->fAdjustScroll[axis] : 0;
        const int32_t adjustUnit = handler ? handler->fAdjustScrollUnit[axis] : kFocusUnit_Pixels;
        m->fStep[axis] = Amount(basic, basicUnit, extent);
        // With a view 400 high, a basic amount of 50 percent and an adjustment of 10 percent, the
        // step is 200 and the limit 240.
        m->fLimit[axis] = m->fStep[axis] + Amount(adjust, adjustUnit, extent);
    }
    const uint32_t pref = static_cast<uint32_t>(TBrowser_PrefInteger(browser, kBrowserPref_Navigation));
    m->fAnchorLines = (pref & kNavigation_AnchorLines) != 0;
    // The alternative orders need both the handler's flag and the user preference.
    m->fAltOrders = (Flags(*m) & kFocusHandler_AlternativeOrders) && (pref & kNavigation_AlternativeOrders);
    return true;
}

// ---- The view ---------------------------------------------------------------------------------------

void MoveView(const TRect& doc, int32_t dx, int32_t dy, TRect* view)
{
    SK_CHECK(doc.fX == 0 && doc.fY == 0, "in_doc->fX == 0 && in_doc->fY == 0");
    view->fX += dx;
    view->fY += dy;
    // The far edges are corrected before the near ones, so a document smaller than the view ends
    // at 0. View 300 wide moved to 50 in a document of 200: the right edge pulls it to -100, then
    // the test below puts it at 0.
    if (Right(*view) > Right(doc))
        view->fX -= Right(*view) - Right(doc);
    if (Bottom(*view) > Bottom(doc))
        view->fY -= Bottom(*view) - Bottom(doc);
    if (view->fX < 0)
        view->fX = 0;
    if (view->fY < 0)
        view->fY = 0;
}

// One step in the given direction. At the end of the document the view stays where it is, which
// MovePageFirst uses to notice the end.
void ScrollPage(const Move& m, int32_t direction, TRect* view)
{
    switch (direction) {
    case kFocusMove_Up: MoveView(m.fDoc, 0, -m.fStep[kAxisY], view); break;
    case kFocusMove_Down: MoveView(m.fDoc, 0, m.fStep[kAxisY], view); break;
    case kFocusMove_Left: MoveView(m.fDoc, -m.fStep[kAxisX], 0, view); break;
    default: MoveView(m.fDoc, m.fStep[kAxisX], 0, view); break;
    }
}

// The four end moves go through MoveView as well, so in a document smaller than the view both ends
// are position 0.
void ToRightEnd(const Move& m, TRect* view) { MoveView(m.fDoc, Right(m.fDoc) - Right(*view), 0, view); }
void ToBottom(const Move& m, TRect* view) { MoveView(m.fDoc, 0, Bottom(m.fDoc) - Bottom(*view), view); }
void ToLeftEnd(const Move& m, TRect* view) { MoveView(m.fDoc, -view->fX, 0, view); }
void ToTop(const Move& m, TRect* view) { MoveView(m.fDoc, 0, -view->fY, view); }

// ---- Reveal amounts on one axis ---------------------------------------------------------------------------
// The target interval [a, a+b), the view [c, c+d).

struct Span {
    int32_t a, b, c, d;
};

Span SpanOf(const TRect& target, const TRect& view, int32_t axis)
{
    return axis == kAxisX ? Span{target.fX, target.fWidth, view.fX, view.fWidth}
                          : Span{target.fY, target.fHeight, view.fY, view.fHeight};
}

// A target of exactly the view's size and place is both inside and covering, so the order in which
// callers test the two matters.
bool Inside(const Span& s) { return s.a >= s.c && s.a + s.b <= s.c + s.d; }
bool Before(const Span& s) { return s.a + s.b <= s.c; }
bool After(const Span& s) { return s.a >= s.c + s.d; }
bool Covers(const Span& s) { return s.a <= s.c && s.a + s.b >= s.c + s.d; }

// For a target before the view. If one step would reach it, the view goes back until the ends line
// up, at most by the limit; otherwise by one step. Target [50,70), view [100,200), limit 60: step
// 50 reaches it, so max(-130, -60) gives -60; step 20 does not, so -20.
int32_t BackReach(const Span& s, int32_t step, int32_t limit)
{
    return s.a + s.b + step > s.c ? std::max(s.a + s.b - (s.c + s.d), -limit) : -step;
}
// The mirror case lines up the starts. Target [230,250), view [100,200), step 50, limit 60: 200 +
// 50 passes 230, so min(130, 60) gives 60.
int32_t ForwardReach(const Span& s, int32_t step, int32_t limit)
{
    return s.c + s.d + step > s.a ? std::min(s.a - s.c, limit) : step;
}

// How far to scroll to show more of the target that already has the focus. 0 means there is
// nothing more of it to show this way, and the caller may go on to another target.
int32_t RevealCurrent(const Span& s, bool forward, int32_t step, int32_t limit)
{
    if (Inside(s))
        return 0;
    if (Before(s))
        return forward ? 0 : BackReach(s, step, limit);
    if (After(s))
        return forward ? ForwardReach(s, step, limit) : 0;
    // A target larger than the view is read through step by step until its edge in the direction
    // of the move meets the view's edge.
    if (Covers(s))
        return forward ? (s.a + s.b == s.c + s.d ? 0 : step) : (s.a == s.c ? 0 : -step);
    const bool startsBefore = s.a < s.c;
    // The target fits but is cut by an edge. Going back with target [80,120) and view [100,200),
    // the ends are lined up: 120 - 200 is -80, unless the limit cuts it shorter.
    if (s.b <= s.d) {
        if (startsBefore)
            return forward ? 0 : std::max(s.a + s.b - (s.c + s.d), -limit);
        return forward ? std::min(s.a - s.c, limit) : 0;
    }
    if (!forward && startsBefore)
        return std::max(s.a + s.b - (s.c + s.d), -limit);
    if (forward && !startsBefore)
        return std::min(s.a - s.c, limit);
    return 0;
}

// How far to scroll for a target about to take the focus. Unlike RevealCurrent, it may answer
// against the direction of the move, because the next target in order can lie on the other side of
// the view.
int32_t RevealNew(const Span& s, bool forward, bool continuing, int32_t step, int32_t limit)
{
    if (Inside(s) || Covers(s))
        return 0;
    if (Before(s))
        return forward ? s.a - s.c : BackReach(s, step, limit);
    if (After(s))
        return forward ? ForwardReach(s, step, limit) : s.a + s.b - (s.c + s.d);
    const bool startsBefore = s.a < s.c;
    // While continuing after a change of line, the smallest shift that shows the target is used,
    // without the limit. Target [80,120) and view [100,200) give -20, and target [180,220) gives
    // 20.
    if (s.b <= s.d) {
        if (startsBefore)
            return forward || continuing ? s.a - s.c : std::max(s.a + s.b - (s.c + s.d), -limit);
        return forward && !continuing ? std::min(s.a - s.c, limit) : s.a + s.b - (s.c + s.d);
    }
    // A target longer than the view that already shows in part is left where it is when
    // continuing.
    if (continuing)
        return 0;
    return startsBefore ? std::max(s.a + s.b - (s.c + s.d), -limit) : std::min(s.a - s.c, limit);
}

bool NoScroll(const TPageFocusTarget* t) { return t && (t->fStateFlags & kPageFocusTarget_NoScroll); }

void RevealCurrentBy(const Move& m, const TRect& r, const TPageFocusTarget* t, int32_t direction, const TRect& view,
                     int32_t* dx, int32_t* dy)
{
    *dx = *dy = 0;
    // Such a target must not cause scrolling, so both amounts stay 0.
    if (NoScroll(t))
        return;
    const bool forward = IsForward(direction);
    *dx = RevealCurrent(SpanOf(r, view, kAxisX), forward, m.fStep[kAxisX], m.fLimit[kAxisX]);
    *dy = RevealCurrent(SpanOf(r, view, kAxisY), forward, m.fStep[kAxisY], m.fLimit[kAxisY]);
}

// ---- Targets and orders -----------------------------------------------------------------------------------

int32_t OrderOf(const Move& m, int32_t direction)
{
    if (IsForward(direction))
        return m.fAltOrders ? TOVA_EVT_NEXT_ALT : TOVA_EVT_NEXT;
    return m.fAltOrders ? TOVA_EVT_PREV_ALT : TOVA_EVT_PREV;
}
// Works only while each order and its reverse have constants that differ in the lowest bit alone.
int32_t Opposite(int32_t order) { return order ^ 1; }

// A target must take part in focus moves and be visible; the searches skip the others but still
// walk through them.
bool Takes(const Move& m, const TPageFocusTarget* t)
{
    return TPageFocusTarget_Participates(t) && TPageDepot_IsFocusTargetVisible(m.fPane, t);
}

// A pane without focus state gives null, which the searches treat as an empty order.
TPageFocusTarget* Head(const Move& m, int32_t order)
{
    const TPageFocusState* state = TPageDepot_FocusState(m.fPane);
    return state ? state->fHead[order] : nullptr;
}

// The line by which targets count as above, below or level: the anchor's when the preference asks
// for it, else the top of the rectangle.
int32_t LineOf(const Move& m, const TPageFocusTarget* t) { return m.fAnchorLines ? t->fAnchorY : t->fRect.fY; }

// What candidates are compared with: a line, a column, a rectangle and an anchor line.
struct Reference {
    int32_t fLine;
    int32_t fColumn;
    TRect fRect;
    int32_t fAnchorY;
};

Reference ReferenceOf(const Move& m, const TPageFocusTarget* t)
{
    return Reference{LineOf(m, t), t->fAnchorX, t->fRect, t->fAnchorY};
}

// Only a handler with the drop flag treats a target as out of view; for the others the search
// starts from the current target wherever it lies.
bool OutOfView(const Move& m, const TPageFocusTarget* t, const TRect& view, bool verticalOnly)
{
    if (!(Flags(m) & kFocusHandler_DropOutOfView))
        return false;
    return !OverlapsY(t->fRect, view) || (!verticalOnly && !OverlapsX(t->fRect, view));
}

TPageFocusTarget* FirstInOrder(const Move& m, int32_t order, const TRect& within)
{
    for (TPageFocusTarget* t = Head(m, order); t; t = t->fNeighbor[order])
        if (Takes(m, t) && Meets(t->fRect, within))
            return t;
    return nullptr;
}

// On each axis the target may also fill the view and reach past it; otherwise one larger than the
// view could never qualify.
bool WhollyVisible(const TRect& r, const TRect& view)
{
    const Span x = SpanOf(r, view, kAxisX), y = SpanOf(r, view, kAxisY);
    return (Inside(x) || Covers(x)) && (Inside(y) || Covers(y));
}

// Chooses a starting target when there is no current one. The first wholly visible target in order
// wins at once; failing that, the one with the largest visible share of its area, the earlier one
// on a tie.
TPageFocusTarget* BestInView(const Move& m, int32_t direction, const TRect& view)
{
    const int32_t order = OrderOf(m, direction);
    TPageFocusTarget* best = nullptr;
    int64_t bestShown = 0, bestArea = 1;
    for (TPageFocusTarget* t = Head(m, order); t; t = t->fNeighbor[order]) {
        TRect r;
        if (!Takes(m, t) || !Clip(t->fRect, m.fDoc, &r))
            continue;
        // Leaves out targets that the move would already have passed, judged from the edge of the
        // view it comes from.
        bool kept;
        switch (direction) {
        case kFocusMove_Up: kept = r.fY < Bottom(view) && OverlapsX(r, view); break;
        case kFocusMove_Down: kept = Bottom(r) > view.fY && OverlapsX(r, view); break;
        case kFocusMove_Left:
            kept = r.fY < view.fY || (r.fY < Bottom(view) && Right(r) <= Right(view));
            break;
        default: kept = !(r.fY < Bottom(view) && (r.fY < view.fY || r.fX < view.fX)); break;
        }
        if (!kept)
            continue;
        if (WhollyVisible(r, view))
            return t;
        TRect shown;
        const int64_t visible = Clip(r, view, &shown) ? int64_t{shown.fWidth} * shown.fHeight : 0;
        // At least 1, so an empty rectangle still has a usable area. Shares are compared by cross
        // multiplication: 30 of 40 beats 50 of 100 because 30 * 100 is more than 50 * 40.
        const int64_t area = std::max<int64_t>(int64_t{r.fWidth} * r.fHeight, 1);
        // A kept target not yet shown still counts (share 0): the move then
        // scrolls towards it instead of stepping past it blindly.
        if (!best || visible * bestArea > bestShown * area) {
            best = t;
            bestShown = visible;
            bestArea = area;
        }
    }
    return best;
}

bool OverlapsReferenceX(const TPageFocusTarget* t, const Reference& ref)
{
    return t->fAnchorX < Right(ref.fRect) && Right(t->fRect) > ref.fColumn;
}

// The target along the found one's line that lies best under the reference.
TPageFocusTarget* RefineOnLine(const Move& m, TPageFocusTarget* found, const Reference& ref, int32_t order,
                               int32_t direction, const TRect& view)
{
    // Lower scores are better. The walk starts at the found target itself, which sets the first
    // score unless it is skipped for lying outside the view.
    TPageFocusTarget* best = found;
    int32_t bestScore = kNoScore;
    bool bestOver = OverlapsReferenceX(found, ref);
    const bool up = direction == kFocusMove_Up;
    for (TPageFocusTarget* t = found; t; t = t->fNeighbor[order]) {
        if (!Takes(m, t) || (NoScroll(t) && !Meets(t->fRect, view)))
            continue;
        const int32_t line = LineOf(m, t);
        // Once the best target overlaps the reference's column, targets on a further line are not
        // looked at.
        if (bestOver && (up ? line < LineOf(m, best) : line > LineOf(m, best)))
            break;
        // The distance of the line alone is already worse than the best score, so the walk ends.
        if (std::abs(line - ref.fLine) > bestScore)
            break;
        if (!OverlapsX(t->fRect, view))
            continue;
        int32_t w = std::abs(t->fAnchorX - ref.fColumn);
        // When both anchors sit on the left edges, the centres are compared instead. Target at 10,
        // width 40, and reference at 20, width 20: -10 + 20 / 2 gives 0, as both are centred on
        // 30.
        if (t->fAnchorX == t->fRect.fX && ref.fColumn == ref.fRect.fX)
            w = std::abs(t->fRect.fX - ref.fRect.fX + (t->fRect.fWidth - ref.fRect.fWidth) / 2);
        const bool over = OverlapsReferenceX(t, ref);
        // A target beside the reference rather than above or below it is a poor vertical choice,
        // so its sideways distance counts three times.
        if (!over && OverlapsY(t->fRect, ref.fRect))
            w *= 3;
        w += std::abs(t->fAnchorY - ref.fAnchorY);
        if (t == best) {
            bestScore = w;
            continue;
        }
        bool wins;
        // Overlapping the reference's column outranks the score; an equal score is settled by the
        // nearer anchor.
        if (over != bestOver)
            wins = over;
        else if (w != bestScore)
            wins = w < bestScore;
        else
            wins = std::abs(t->fAnchorX - ref.fColumn) < std::abs(best->fAnchorX - ref.fColumn);
        if (wins) {
            best = t;
            bestScore = w;
            bestOver = over;
        }
    }
    return best;
}

// Finds the next target without changing the focus or the view. Vertical moves take the first
// target on another line and refine the choice along that line; horizontal moves take the next
// target in order.
TPageFocusTarget* FindInPane(const Move& m, TPageFocusTarget* current, const TRect& view, int32_t direction,
                             bool wrap, bool verticalOnly)
{
    const int32_t order = OrderOf(m, direction);
    const bool vertical = IsVertical(direction);
    TPageFocusTarget* found = nullptr;
    Reference ref{};
    if (current && !OutOfView(m, current, view, verticalOnly)) {
        ref = ReferenceOf(m, current);
        for (TPageFocusTarget* t = current->fNeighbor[order]; t; t = t->fNeighbor[order]) {
            // A target that forbids scrolling can be taken only if it already shows.
            if (!Takes(m, t) || (NoScroll(t) && !Meets(t->fRect, view)))
                continue;
            if (vertical) {
                const int32_t line = LineOf(m, t);
                // Strictly beyond, so targets on the same line as the current one are passed over
                // in a vertical move.
                const bool beyond = direction == kFocusMove_Up ? line < ref.fLine : line > ref.fLine;
                if (beyond && OverlapsX(t->fRect, view)) {
                    found = t;
                    break;
                }
            } else if (Meets(t->fRect, m.fDoc) || !t->fNeighbor[order]) {
                // The last target of the order is taken even when it lies outside the document
                // area.
                found = t;
                break;
            }
        }
        if (!found) {
            if (!wrap)
                return nullptr;
            found = FirstInOrder(m, order, m.fDoc);
            const int32_t line = direction == kFocusMove_Up ? Bottom(view) : 0;
            ref = Reference{line, current->fAnchorX, TRect{current->fAnchorX, line, view.fWidth, 0}, line};
        }
    } else {
        found = BestInView(m, direction, view);
        // Without a usable current target, the reference is the edge the move enters from: the
        // view's top going forward, its bottom going back.
        const int32_t line = IsForward(direction) ? view.fY : Bottom(view);
        ref = Reference{line, view.fX, TRect{view.fX, line, view.fWidth, 0}, line};
    }
    if (!found || !vertical)
        return found;
    return RefineOnLine(m, found, ref, order, direction, view);
}

// ---- Applying a move ---------------------------------------------------------------------------------------

bool IsTextInput(const TPageFocusTarget* t)
{
    // Null counts as no text input, so Apply can be used to drop the focus.
    if (!t || (t->fInputFlags & 0x10))
        return false;
    return t->fInputType == 0 || t->fInputType == 1 || t->fInputType == 6 || t->fInputType == 10;
}

// Does nothing when the browser has no display interface or the interface has no such entry.
void FocusControl(const Move& m, const TPageFocusTarget* t)
{
    using FocusWord = void (*)(TBrowserPane*, void*);
    void* const* display = TBrowser_AWSInterface(m.fBrowser);
    if (display && display[kCoreAWS_FocusControl])
        reinterpret_cast<FocusWord>(display[kCoreAWS_FocusControl])(m.fPane, t->fControl);
}

// Commits a move: sets the focus to the target, or drops it when null, and scrolls the pane by the
// given distance in one call. The host is woken afterwards in either case.
void Apply(const Move& m, TPageFocusTarget* target, int32_t dx, int32_t dy)
{
    const bool activate = (Flags(m) & kFocusHandler_ActivateInput) && IsTextInput(target);
    if (activate)
        FocusControl(m, target);
    const int32_t changed = TBrowserWindow_ChangeFocus(m.fWindow, m.fPane, target, dx, dy,
                                                       activate ? kChangeFocus_ActivateTextInput : 0);
    // The control is told a second time only when the focus change reported no change.
    if (activate && !changed)
        FocusControl(m, target);
    TBrowser_WakeUpHost(m.fBrowser);
}

// Takes an absolute position, whereas Apply takes a distance from the starting view.
void ScrollPaneTo(const Move& m, const TRect& view) { TBrowser_PaneScrollTo(m.fBrowser, m.fPane, view.fX, view.fY); }

bool HoldsReserved(const Move& m)
{
    const TPageFocusState* state = TPageDepot_FocusState(m.fPane);
    return state && state->fReserved;
}

// A current target whose focus stays: the pane scrolls when the pane holds
// a reserved target, otherwise the target is given again with the scroll.
void KeepWithScroll(const Move& m, TPageFocusTarget* current, const TRect& view)
{
    if (HoldsReserved(m))
        ScrollPaneTo(m, view);
    else
        Apply(m, current, view.fX - m.fX0, view.fY - m.fY0);
}

// ---- The scrolling focus move (type 1) ---------------------------------------------------------------------

TPageFocusTarget* MoveInPane(Move& m, const TBrowserFocusMoveInfo& info, int32_t direction);

// Works in up to three stages and commits at the end. First it scrolls to show the rest of the
// current target; if that needed nothing, it brings the next candidate into view; without a
// candidate it wraps or scrolls one step. The direction may turn from horizontal to vertical on
// the way, as when reading on to another line.
TPageFocusTarget* MoveScrolling(Move& m, int32_t direction)
{
    if (TBrowserPane_IsSelectImageMode(m.fPane)) {
        TBrowserFocusMoveInfo info;
        TBrowser_FocusMoveInfo(m.fBrowser, m.fWindow, &info, 0, 0);
        return MoveInPane(m, info, direction);
    }
    TBrowserFocusMoveInfo info;
    // With the drop flag an earlier move may have left nothing focused, so the search starts from
    // the last focused target.
    if (Flags(m) & kFocusHandler_DropOutOfView)
        TBrowser_FocusMoveInfoByLastFocusedTarget(m.fBrowser, m.fWindow, &info, 0, 0);
    else
        TBrowser_FocusMoveInfo(m.fBrowser, m.fWindow, &info, 0, 0);
    SK_CHECK(info.fFocusedPane != nullptr, "cur_info.fFocusedPane != tova_nil");
    TRect& view = m.fView;
    TPageFocusTarget* current = info.fCurrent;
    if (current && OutOfView(m, current, view, true))
        current = nullptr;
    // Searched before the view is shifted. It is used only if the current target needs no further
    // scrolling.
    TPageFocusTarget* candidate = FindInPane(m, current, view, direction, false, true);
    TPageFocusTarget* taken = nullptr;
    bool jumped = false;
    bool finished = false;
    int32_t dir = direction;
    TRect r;
    // A current target wholly outside the document has nothing to reveal, so this stage is
    // skipped.
    if (current && Clip(current->fRect, m.fDoc, &r)) {
        int32_t dx, dy;
        RevealCurrentBy(m, r, current, dir, view, &dx, &dy);
        if (IsVertical(dir)) {
            MoveView(m.fDoc, 0, dy, &view);
            finished = dy != 0;
        } else if (dir == kFocusMove_Left && Bottom(r) <= view.fY) {
            // The current target lies above the view. The move pages left, or from the left end
            // goes to the right end and one step up, and takes no new target.
            if (view.fX <= 0) {
                ToRightEnd(m, &view);
                dir = kFocusMove_Up;
            }
            ScrollPage(m, dir, &view);
            finished = true;
        } else if (dir == kFocusMove_Right && r.fY >= Bottom(view)) {
            // The mirror case: from the right end the view goes to the left end and one step down.
            if (Right(view) >= Right(m.fDoc)) {
                ToLeftEnd(m, &view);
                dir = kFocusMove_Down;
            }
            ScrollPage(m, dir, &view);
            finished = true;
        } else if (!(dir == kFocusMove_Left && r.fY >= Bottom(view)) &&
                   !(dir == kFocusMove_Right && Bottom(r) <= view.fY)) {
            MoveView(m.fDoc, dx, 0, &view);
            finished = dx != 0;
        }
    }
    if (!finished && candidate) {
        bool continuing = false;
        // Runs at most twice. Both places that continue have just turned a horizontal direction
        // into a vertical one, and a vertical pass ends in a break.
        for (;;) {
            const TRect& c = candidate->fRect;
            int32_t dx = RevealNew(SpanOf(c, view, kAxisX), IsForward(dir), false, m.fStep[kAxisX], m.fLimit[kAxisX]);
            int32_t dy =
                RevealNew(SpanOf(c, view, kAxisY), IsForward(dir), continuing, m.fStep[kAxisY], m.fLimit[kAxisY]);
            if (NoScroll(candidate))
                dx = dy = 0;
            // The next target in order lies on the side opposite to reading order, so the view
            // goes straight to it.
            if ((dir == kFocusMove_Left && dy > 0) || (dir == kFocusMove_Right && dy < 0)) {
                MoveView(m.fDoc, dx, dy, &view);
                taken = candidate;
                break;
            }
            if (!IsVertical(dir)) {
                const bool left = dir == kFocusMove_Left;
                const bool otherLine = !current || LineOf(m, candidate) != LineOf(m, current);
                // True when showing the candidate would shift the view against the move, or when
                // it reaches past the edge the move comes from.
                const bool pastEdge = left ? (dx > 0 || Right(c) > Right(view)) : (dx < 0 || c.fX < view.fX);
                if (otherLine && (dy != 0 || pastEdge)) {
                    // Before changing line, the rest of the present line is shown: while the view
                    // can still move sideways it pages and takes no target.
                    const bool canMove = left ? view.fX > 0 : Right(view) < Right(m.fDoc);
                    if (canMove) {
                        ScrollPage(m, dir, &view);
                        break;
                    }
                    if (left)
                        ToRightEnd(m, &view);
                    else
                        ToLeftEnd(m, &view);
                    // At the sideways end the view has gone to the opposite end, and the second
                    // pass now closes the vertical distance.
                    jumped = true;
                    continuing = true;
                    dir = left ? kFocusMove_Up : kFocusMove_Down;
                    continue;
                }
                MoveView(m.fDoc, dx, 0, &view);
                int32_t turned = dir;
                // The candidate is level sideways but hidden or cut above or below, so a vertical
                // pass has to follow before it is taken.
                if (OverlapsX(c, view)) {
                    if (c.fY >= Bottom(view))
                        turned = kFocusMove_Down;
                    else if (Bottom(c) <= view.fY)
                        turned = kFocusMove_Up;
                    else if (left && c.fY < view.fY)
                        turned = kFocusMove_Up;
                    else if (!left && Bottom(c) > Bottom(view))
                        turned = kFocusMove_Down;
                }
                if (turned != dir) {
                    dir = turned;
                    continuing = true;
                    continue;
                }
                taken = candidate;
                break;
            }
            MoveView(m.fDoc, 0, dy, &view);
            // After a jump, a candidate that is still off the view vertically is not taken; the
            // scroll alone is applied and a later move reaches it.
            if (!(jumped && dy != 0 && !OverlapsY(c, view)))
                taken = candidate;
            break;
        }
    } else if (!finished) {
        const bool wrap = Flags(m) & kFocusHandler_Wrap;
        bool wrapped = false;
        // Wrapping needs the view to stand at the very end of the document. For left and right
        // that means the corner, both axes being at their end.
        if (wrap) {
            if (dir == kFocusMove_Up && view.fY <= 0) {
                ToBottom(m, &view);
                wrapped = true;
            } else if (dir == kFocusMove_Down && Bottom(view) >= Bottom(m.fDoc)) {
                ToTop(m, &view);
                wrapped = true;
            } else if (dir == kFocusMove_Left && view.fX <= 0 && view.fY <= 0) {
                ToRightEnd(m, &view);
                ToBottom(m, &view);
                wrapped = true;
            } else if (dir == kFocusMove_Right && Right(view) >= Right(m.fDoc) && Bottom(view) >= Bottom(m.fDoc)) {
                ToLeftEnd(m, &view);
                ToTop(m, &view);
                wrapped = true;
            }
        }
        if (wrapped) {
            // Searched again in the wrapped view, this time allowing the search itself to start
            // over from the head of the order.
            taken = FindInPane(m, current, view, dir, true, false);
            jumped = true;
        } else {
            // At a sideways end with more page above or below, the view goes on like a line break:
            // to the opposite side and one step on.
            if (dir == kFocusMove_Left && view.fX <= 0 && view.fY > 0) {
                ToRightEnd(m, &view);
                dir = kFocusMove_Up;
            } else if (dir == kFocusMove_Right && Right(view) >= Right(m.fDoc) && Bottom(view) < Bottom(m.fDoc)) {
                ToLeftEnd(m, &view);
                dir = kFocusMove_Down;
            }
            ScrollPage(m, dir, &view);
        }
    }
    const bool dropping = Flags(m) & kFocusHandler_DropOutOfView;
    // A target outside the shifted view is refused, except after a jump by a handler that does not
    // drop the focus.
    if (taken && (Meets(taken->fRect, view) || (jumped && !dropping))) {
        Apply(m, taken, view.fX - m.fX0, view.fY - m.fY0);
        return taken;
    }
    // False when a candidate was taken but refused above, so such a move never keeps the current
    // focus by way of this test.
    const bool visible = !taken && current && Meets(current->fRect, view);
    if (!visible && dropping) {
        Apply(m, nullptr, view.fX - m.fX0, view.fY - m.fY0);
        // The target the jump was heading for is remembered as pending, since the focus itself has
        // just been dropped. It is set after Apply.
        if (taken && jumped)
            if (TPageFocusState* state = TPageDepot_FocusState(m.fPane))
                state->fPending = taken;
        return nullptr;
    }
    // A current target that is not visible is left focused and only the pane scrolls.
    if (!visible || HoldsReserved(m))
        ScrollPaneTo(m, view);
    else
        Apply(m, current, view.fX - m.fX0, view.fY - m.fY0);
    return current;
}

// ---- The in-pane move (type 3) ------------------------------------------------------------------------------

int32_t BringIntoView(const Span& s)
{
    // The smallest shift that shows the target; one larger than the view is lined up by its start.
    // Target [250,280) and view [0,200) give 80, which moves the view to [80,280).
    if (s.b > s.d || s.a < s.c)
        return s.a - s.c;
    if (s.a + s.b > s.c + s.d)
        return s.a + s.b - (s.c + s.d);
    return 0;
}

// Moves within the pane's order and scrolls only as far as the target needs, with no step or
// limit. In image selection mode it walks the list of images instead.
TPageFocusTarget* MoveInPane(Move& m, const TBrowserFocusMoveInfo& info, int32_t direction)
{
    const bool wrap = Flags(m) & kFocusHandler_Wrap;
    TPageFocusTarget* current = info.fCurrent;
    if (TBrowserPane_IsSelectImageMode(m.fPane)) {
        const TPageFocusState* state = TPageDepot_FocusState(m.fPane);
        TPageFocusTarget* first = state ? state->fImages : nullptr;
        const bool forward = IsForward(direction);
        TPageFocusTarget* next = current ? current->fNeighbor[forward ? TOVA_EVT_NEXT : TOVA_EVT_PREV] : nullptr;
        // Start from an end of the list, either to wrap or because no image is current. Only the
        // head is stored, so a backward move walks to the last one.
        if (!next && (wrap || !current)) {
            next = first;
            if (!forward)
                while (next && next->fNeighbor[TOVA_EVT_NEXT])
                    next = next->fNeighbor[TOVA_EVT_NEXT];
        }
        if (next)
            Apply(m, next, 0, 0);
        return next;
    }
    TRect& view = m.fView;
    TPageFocusTarget* found = FindInPane(m, current, view, direction, wrap, false);
    // When nothing is found the current target is still brought into view, so the move can end as
    // a scroll.
    const TPageFocusTarget* shown = found ? found : current;
    if (!shown)
        return nullptr;
    MoveView(m.fDoc, BringIntoView(SpanOf(shown->fRect, view, kAxisX)),
             BringIntoView(SpanOf(shown->fRect, view, kAxisY)), &view);
    if (found) {
        Apply(m, found, view.fX - m.fX0, view.fY - m.fY0);
        return found;
    }
    // Null tells the caller that neither the focus nor the view changed.
    if (view.fX == m.fX0 && view.fY == m.fY0)
        return nullptr;
    ScrollPaneTo(m, view);
    return current;
}

// The window's focus-move information; a current target that is not in view
// loses the focus first.
TPageFocusTarget* CurrentKeptInView(const Move& m, TBrowserFocusMoveInfo* info)
{
    TBrowser_FocusMoveInfo(m.fBrowser, m.fWindow, info, 0, 0);
    // The focus is dropped at once, before the caller searches, so it is gone even if no new
    // target is found.
    if (info->fCurrent && !info->fCurrentInView) {
        Apply(m, nullptr, 0, 0);
        return nullptr;
    }
    return info->fCurrent;
}

// ---- The geometric move (type 2) ------------------------------------------------------------------------------

struct Class {
    uint32_t fMask;  // 1 up, 2 down, 4 left, 8 right
    // Signed: negative is left, and in the next field up. For separate rectangles it is the gap
    // between them; for overlapping ones the sum of both edge differences, which is twice the
    // offset of the centres.
    int32_t fDX;
    int32_t fDY;
    // Negative for overlapping rectangles, kNoScore for diagonal ones, and otherwise twice the
    // sideways offset of the centres. Beats ranks by these three ranges.
    int32_t fSide;
};

uint32_t BitOf(int32_t direction)
{
    switch (direction) {
    case kFocusMove_Up: return 1;
    case kFocusMove_Down: return 2;
    case kFocusMove_Left: return 4;
    default: return 8;
    }
}

// False when one interval lies within the other, where the edge differences have opposite signs or
// one is 0.
bool StrictlyOneSign(int32_t p, int32_t q) { return (p > 0 && q > 0) || (p < 0 && q < 0); }

// Tells in which directions the candidate lies from the reference and how far. A mask may hold two
// bits, or none for a candidate with the same centre outside the first walk.
Class Classify(const TPageFocusTarget* candidate, const TPageFocusTarget* reference, const TRect& view,
               bool firstWalk)
{
    TRect f = candidate->fRect, l = reference->fRect;
    // If either anchor is away from its left edge, both targets are narrowed to the part right of
    // the anchor and above the anchor line, so that like is compared with like.
    if (!(candidate->fAnchorX == f.fX && reference->fAnchorX == l.fX)) {
        f = TRect{candidate->fAnchorX, f.fY, Right(f) - candidate->fAnchorX, candidate->fAnchorY - f.fY};
        l = TRect{reference->fAnchorX, l.fY, Right(l) - reference->fAnchorX, reference->fAnchorY - l.fY};
    }
    TRect fv, lv;
    // Only when both show in the view are the visible parts compared; clipping just one would
    // distort the offsets.
    if (Clip(f, view, &fv) && Clip(l, view, &lv)) {
        f = fv;
        l = lv;
    }
    Class c{};
    const bool overX = OverlapsX(f, l), overY = OverlapsY(f, l);
    if (overX && overY) {
        const int32_t g = f.fX - l.fX, lr = Right(f) - Right(l), o = f.fY - l.fY, t = Bottom(f) - Bottom(l);
        c.fDX = g + lr;
        c.fDY = o + t;
        const uint32_t h = c.fDX <= 0 ? 4 : 8, v = c.fDY <= 0 ? 1 : 2;
        // With equal centres there is no direction to tell. On the first walk the candidate counts
        // as both left and right, so a horizontal move can still reach it.
        if (c.fDX == 0)
            c.fMask = c.fDY == 0 ? (firstWalk ? 12u : 0u) : v;
        else if (c.fDY == 0)
            c.fMask = h;
        else {
            const bool nestedX = !StrictlyOneSign(g, lr), nestedY = !StrictlyOneSign(o, t);
            int32_t a = std::min(std::abs(g), std::abs(lr)), b = std::min(std::abs(o), std::abs(t));
            if (nestedX && !nestedY)
                c.fMask = v;
            else if (nestedY && !nestedX)
                c.fMask = h;
            else if (nestedX && nestedY) {
                // One lies within the other on both axes, so the axis with the smaller edge offset
                // decides; equal offsets set both bits.
                const uint32_t j = b < a ? 0 : h;
                c.fMask = a < b ? j : (j | v);
            } else {
                // Staggered on both axes, so the size of the overlap counts too. Candidate 30
                // right and 5 down of an equal 40 by 20 reference: overlap 10 by 15, a becomes 10
                // and b stays 5, and the result is right only.
                const int32_t width = std::min(Right(f), Right(l)) - std::max(f.fX, l.fX);
                const int32_t height = std::min(Bottom(f), Bottom(l)) - std::max(f.fY, l.fY);
                const bool loweredA = width < a, loweredB = height < b;
                a = std::min(a, width);
                b = std::min(b, height);
                const uint32_t j = b < a ? 0 : loweredA ? h : v;
                c.fMask = (a >= b && !loweredB) ? (j | h) : a < b ? j : (j | v);
            }
        }
        c.fSide = -1;  // overlapping: negative, its size set for the move's axis
        return c;
    }
    // Touching edges give 0, the same as overlapping on this axis, so direction is taken from the
    // positions below and not from the gap.
    const int32_t gapX = Right(f) <= l.fX ? Right(f) - l.fX : f.fX >= Right(l) ? f.fX - Right(l) : 0;
    const int32_t gapY = Bottom(f) <= l.fY ? Bottom(f) - l.fY : f.fY >= Bottom(l) ? f.fY - Bottom(l) : 0;
    if (overX) {
        c.fDY = gapY;
        c.fMask = f.fY < l.fY ? 1 : 2;
        c.fSide = std::abs((f.fX + Right(f)) - (l.fX + Right(l)));
        return c;
    }
    if (overY) {
        c.fDX = gapX;
        c.fMask = f.fX < l.fX ? 4 : 8;
        c.fSide = std::abs((f.fY + Bottom(f)) - (l.fY + Bottom(l)));
        return c;
    }
    c.fDX = gapX;
    c.fDY = gapY;
    c.fSide = kNoScore;
    const uint32_t h = f.fX < l.fX ? 4 : 8, v = f.fY < l.fY ? 1 : 2;
    // Only the corners touch: treated as a vertical neighbour.
    if (gapX == 0 && gapY == 0)
        c.fMask = v;
    else {
        // The axis with the larger gap gives the direction, and equal gaps give both: 20 right and
        // 20 up sets mask 9.
        if (std::abs(gapX) >= std::abs(gapY))
            c.fMask |= h;
        if (!(std::abs(gapY) < std::abs(gapX)))
            c.fMask |= v;
    }
    return c;
}

// Overlapping classes carry a negative side value that depends on the move's axis.
Class ClassifyFor(const TPageFocusTarget* candidate, const TPageFocusTarget* reference, const TRect& view,
                  bool firstWalk, int32_t direction)
{
    Class c = Classify(candidate, reference, view, firstWalk);
    // The size is the offset across the move, kept below zero by the extra -1. For a vertical move
    // with a sideways offset of 6 it becomes -7.
    if (c.fSide < 0)
        c.fSide = -1 - (IsVertical(direction) ? std::abs(c.fDX) : std::abs(c.fDY));
    return c;
}

bool Across(const TRect& r, const TRect& view, int32_t direction)
{
    return IsVertical(direction) ? OverlapsX(r, view) : OverlapsY(r, view);
}

bool WhollyBeyond(const TRect& x, const TRect& y, int32_t direction)
{
    switch (direction) {
    case kFocusMove_Up: return Bottom(x) <= y.fY;
    case kFocusMove_Down: return x.fY >= Bottom(y);
    case kFocusMove_Left: return Right(x) <= y.fX;
    default: return x.fX >= Right(y);
    }
}

// Vertical moves accept only candidates that are purely above or below; horizontal moves also
// accept those lying on an exact diagonal.
bool Competes(uint32_t mask, int32_t direction)
{
    switch (direction) {
    case kFocusMove_Up: return mask == 1;
    case kFocusMove_Down: return mask == 2;
    default: return (mask & BitOf(direction)) != 0;
    }
}

// Says whether the candidate replaces the best so far. Overlapping targets come before separate
// ones, then the smaller gap counts, with the sideways offset settling ties between targets that
// are not diagonal.
bool Beats(const Class& cand, const TRect& cr, const Class& best, const TRect& br, int32_t direction)
{
    const int32_t candGap = std::abs(cand.fDX) + std::abs(cand.fDY);
    const int32_t bestGap = std::abs(best.fDX) + std::abs(best.fDY);
    if (best.fSide >= 0 && cand.fSide < 0)
        return true;
    if (best.fSide < 0 && cand.fSide >= 0)
        return false;
    if (cand.fSide == best.fSide)
        return candGap < bestGap;
    const bool candDiagonal = cand.fSide == kNoScore, bestDiagonal = best.fSide == kNoScore;
    if (!candDiagonal && !bestDiagonal)
        return candGap < bestGap || (candGap == bestGap && cand.fSide < best.fSide);
    // A diagonal best gives way unless the candidate is both farther off and wholly past it in the
    // direction of the move.
    if (bestDiagonal)
        return candGap <= bestGap || !WhollyBeyond(cr, br, direction);
    // A diagonal candidate has to be nearer, and the best must lie wholly past it.
    return candGap < bestGap && WhollyBeyond(br, cr, direction);
}

// First finds some target in the wanted direction, then walks on to look for a better one. The
// linked orders only guide the walk; Classify decides the direction.
TPageFocusTarget* FindNearest(const Move& m, TPageFocusTarget* current, const TRect& view, int32_t direction)
{
    if (!current)
        return BestInView(m, direction, view);
    const uint32_t bit = BitOf(direction);
    const int32_t order = OrderOf(m, direction);
    auto usable = [&](const TPageFocusTarget* t) {
        return Takes(m, t) && Across(t->fRect, view, direction) && !(NoScroll(t) && !Meets(t->fRect, view));
    };
    TPageFocusTarget* found = nullptr;
    int32_t foundOrder = order;
    for (TPageFocusTarget* t = current->fNeighbor[order]; t && !found; t = t->fNeighbor[order])
        if (usable(t) && (ClassifyFor(t, current, view, true, direction).fMask & bit))
            found = t;
    const bool mainOrders = order == TOVA_EVT_NEXT || order == TOVA_EVT_PREV;
    // The order need not agree with the geometry, so the targets on the other side of the current
    // one are tried as well.
    if (!found && (IsVertical(direction) || mainOrders)) {
        foundOrder = Opposite(order);
        for (TPageFocusTarget* t = current->fNeighbor[foundOrder]; t && !found; t = t->fNeighbor[foundOrder])
            if (usable(t) && (ClassifyFor(t, current, view, false, direction).fMask & bit))
                found = t;
    }
    if (!found)
        return nullptr;
    TPageFocusTarget* best = found;
    // Classified again without the first-walk exception, so its values compare with those from the
    // walks below.
    Class bestClass = ClassifyFor(found, current, view, false, direction);
    auto walk = [&](TPageFocusTarget* from, int32_t walkOrder) {
        const bool forwardOrder = walkOrder == TOVA_EVT_NEXT || walkOrder == TOVA_EVT_NEXT_ALT;
        for (TPageFocusTarget* t = from; t; t = t->fNeighbor[walkOrder]) {
            if (t == best || !usable(t))
                continue;
            const Class c = ClassifyFor(t, current, view, false, direction);
            const int32_t bestGap = std::abs(bestClass.fDX) + std::abs(bestClass.fDY);
            const int32_t below = forwardOrder ? t->fRect.fY - Bottom(current->fRect)
                                               : current->fRect.fY - Bottom(t->fRect);
            // The target starts farther past the current one vertically than the best gap, so the
            // walk stops. With a best gap of 40, a target 50 below the current one's bottom ends a
            // forward walk.
            if (below > bestGap)
                break;
            if (Competes(c.fMask, direction) && Beats(c, t->fRect, bestClass, best->fRect, direction)) {
                best = t;
                bestClass = c;
            }
        }
    };
    walk(found->fNeighbor[foundOrder], foundOrder);
    // For a horizontal move, targets of the same row may stand on both sides of the current one in
    // the order, so the other side is walked too.
    if (!IsVertical(direction))
        walk(current->fNeighbor[Opposite(foundOrder)], Opposite(foundOrder));
    return best;
}

// Takes the nearest target if one limited scroll shows it; otherwise scrolls one step and keeps
// the current target only while it remains in view.
TPageFocusTarget* MoveGeometric(Move& m, int32_t direction)
{
    TBrowserFocusMoveInfo info;
    TPageFocusTarget* current = CurrentKeptInView(m, &info);
    const TRect start = m.fView;
    if (TPageFocusTarget* candidate = FindNearest(m, current, start, direction)) {
        TRect view = start;
        if (!NoScroll(candidate)) {
            const int32_t axis = IsVertical(direction) ? kAxisY : kAxisX;
            int32_t d = RevealNew(SpanOf(candidate->fRect, view, axis), IsForward(direction), false, m.fStep[axis],
                                  m.fLimit[axis]);
            // RevealNew may answer against the direction; that part is dropped so that the view
            // never moves backwards.
            d = IsForward(direction) ? std::max(d, 0) : std::min(d, 0);
            MoveView(m.fDoc, axis == kAxisX ? d : 0, axis == kAxisY ? d : 0, &view);
        }
        if (Meets(candidate->fRect, view)) {
            Apply(m, candidate, view.fX - m.fX0, view.fY - m.fY0);
            return candidate;
        }
    }
    // Starts again from the original view, discarding the shift tried for the candidate.
    TRect view = start;
    ScrollPage(m, direction, &view);
    if (!current || !Meets(current->fRect, view)) {
        Apply(m, nullptr, view.fX - m.fX0, view.fY - m.fY0);
        return nullptr;
    }
    KeepWithScroll(m, current, view);
    return current;
}

// ---- The page-first moves (types 4 and 5) --------------------------------------------------------------------------

TPageFocusTarget* MovePageFirst(Move& m, int32_t direction, bool fallBackScrolling)
{
    TRect& view = m.fView;
    const TRect start = view;
    const bool wrap = Flags(m) & kFocusHandler_Wrap;
    ScrollPage(m, direction, &view);
    // The view did not move, so the page ends here. Both fallbacks below that call another mover
    // do so with the view still at its starting place.
    if (view.fX == start.fX && view.fY == start.fY) {
        if (fallBackScrolling) {
            if (IsVertical(direction)) {
                if (!wrap)
                    return MoveScrolling(m, direction);
                if (direction == kFocusMove_Up)
                    ToBottom(m, &view);
                else
                    ToTop(m, &view);
            } else {
                const int32_t y0 = view.fY;
                // At a sideways end the move goes on to the next band of the page: one step up or
                // down, then to the opposite side.
                ScrollPage(m, direction == kFocusMove_Left ? kFocusMove_Up : kFocusMove_Down, &view);
                const bool movedOn = view.fY != y0;
                if (movedOn || wrap) {
                    if (direction == kFocusMove_Left)
                        ToRightEnd(m, &view);
                    else
                        ToLeftEnd(m, &view);
                }
                // There was no further band either, so the view stands at the corner and wraps on
                // the vertical axis too.
                if (wrap && !movedOn) {
                    if (direction == kFocusMove_Left)
                        ToBottom(m, &view);
                    else
                        ToTop(m, &view);
                }
            }
        } else {
            if (!wrap)
                return MoveGeometric(m, direction);
            switch (direction) {
            case kFocusMove_Up: ToBottom(m, &view); break;
            case kFocusMove_Down: ToTop(m, &view); break;
            case kFocusMove_Left: ToRightEnd(m, &view); break;
            default: ToLeftEnd(m, &view); break;
            }
        }
    }
    TBrowserFocusMoveInfo info;
    TBrowser_FocusMoveInfo(m.fBrowser, m.fWindow, &info, 0, 0);
    TPageFocusTarget* current = info.fCurrent;
    // A current target that still shows keeps the focus, and only the pane scrolls.
    if (current && Meets(current->fRect, view)) {
        ScrollPaneTo(m, view);
        return current;
    }
    // Otherwise the first target in the direction's order that shows in the new view takes the
    // focus.
    if (TPageFocusTarget* first = FirstInOrder(m, OrderOf(m, direction), view)) {
        Apply(m, first, view.fX - m.fX0, view.fY - m.fY0);
        return first;
    }
    if (Flags(m) & kFocusHandler_DropOutOfView) {
        Apply(m, nullptr, view.fX - m.fX0, view.fY - m.fY0);
        return nullptr;
    }
    ScrollPaneTo(m, view);
    return current;
}

// ---- The fixed-step move (no handler) ---------------------------------------------------------------------------------

TPageFocusTarget* MoveFixedStep(Move& m, int32_t direction)
{
    // Indexed by direction, so the rows must stay in the order up, down, left, right. The range
    // check in TBrowser_WindowMoveFocus keeps the index within the table.
    static const int32_t kOffsets[4][2] = {{0, -kFixedStep}, {0, kFixedStep}, {-kFixedStep, 0}, {kFixedStep, 0}};
    const int32_t dx = kOffsets[direction][0], dy = kOffsets[direction][1];
    const int32_t order = IsForward(direction) ? TOVA_EVT_NEXT : TOVA_EVT_PREV;
    TBrowserFocusMoveInfo info;
    TPageFocusTarget* current = CurrentKeptInView(m, &info);
    TPageFocusTarget* next = info.fNext[order];
    if (next) {
        // Already reachable, so the focus moves without scrolling.
        if (info.fNextReachable[order]) {
            Apply(m, next, 0, 0);
            return next;
        }
        if (TPageDepot_IsFocusTargetInView(m.fPane, next, dx, dy, nullptr)) {
            Apply(m, next, dx, dy);
            return next;
        }
        // One step does not show the next target yet. The focus is dropped while the pane scrolls
        // towards it.
        Apply(m, nullptr, dx, dy);
        return nullptr;
    }
    TBrowser_PaneScrollBy(m.fBrowser, m.fPane, dx, dy);
    return current;
}

}  // namespace

// ---- Focus handlers -------------------------------------------------------------------------------------------------

void TFocusHandler_Initialize(TFocusHandler* handler, TBrowser* browser)
{
    *handler = TFocusHandler{};
    handler->fBrowser = browser;
    // The scrolling move with steps of half the view. The adjustments stay 0, so the limit equals
    // the step until a caller sets them.
    handler->fType = 1;
    for (int32_t axis = kAxisX; axis <= kAxisY; ++axis) {
        handler->fBasicScroll[axis] = 50;
        handler->fBasicScrollUnit[axis] = kFocusUnit_Percent;
    }
}

// Initialization allocates nothing, so there is nothing to release.
void TFocusHandler_Finalize(TFocusHandler*) {}

namespace {

// An axis other than 0 or 1 is ignored, which keeps the write within the arrays.
void SetAmount(int32_t (&amounts)[2], int32_t (&units)[2], int32_t axis, int32_t amount, int32_t unit)
{
    if (axis != kAxisX && axis != kAxisY)
        return;
    amounts[axis] = amount;
    units[axis] = unit;
}

// For an axis out of range the result is 0 and the unit is left unwritten.
int32_t GetAmount(const int32_t (&amounts)[2], const int32_t (&units)[2], int32_t axis, int32_t* outUnit)
{
    if (axis != kAxisX && axis != kAxisY)
        return 0;
    if (outUnit)
        *outUnit = units[axis];
    return amounts[axis];
}

}  // namespace

void TFocusHandler_SetBasicScrollAmount(TFocusHandler* handler, int32_t axis, int32_t amount, int32_t unit)
{
    SetAmount(handler->fBasicScroll, handler->fBasicScrollUnit, axis, amount, unit);
}

int32_t TFocusHandler_BasicScrollAmount(const TFocusHandler* handler, int32_t axis, int32_t* outUnit)
{
    return GetAmount(handler->fBasicScroll, handler->fBasicScrollUnit, axis, outUnit);
}

// SetUp adds this amount to the basic step to get the limit of a reveal.
void TFocusHandler_SetAdjustScrollAmount(TFocusHandler* handler, int32_t axis, int32_t amount, int32_t unit)
{
    SetAmount(handler->fAdjustScroll, handler->fAdjustScrollUnit, axis, amount, unit);
}

int32_t TFocusHandler_AdjustScrollAmount(const TFocusHandler* handler, int32_t axis, int32_t* outUnit)
{
    return GetAmount(handler->fAdjustScroll, handler->fAdjustScrollUnit, axis, outUnit);
}

// Returns the target the mover ends with, which may be the old one after a mere scroll, or null.
// The value behind the last argument is set to 0 here and handed on only to a handler's own move
// procedure.
TPageFocusTarget* TBrowser_WindowMoveFocus(TBrowser* self, TBrowserWindow* window, TFocusHandler* in_handler,
                                           int32_t direction, int32_t* outValue)
{
    if (outValue)
        *outValue = 0;
    // The check relies on the directions being numbered from up to right without a gap.
    if (!window || direction < kFocusMove_Up || direction > kFocusMove_Right)
        return nullptr;
    if (in_handler)
        SK_CHECK(self == in_handler->fBrowser, "self == in_handler->fBrowser");
    Move m;
    if (!SetUp(&m, in_handler, self, window, TBrowserWindow_FocusedPane(window)))
        return nullptr;
    // The scroll box the pointer pressed in takes the keys until it stands at its end.
    if (TBrowserPane_ScrollBoxKey(m.fPane, direction))
        return nullptr;
    if (!in_handler)
        return MoveFixedStep(m, direction);
    int32_t type = in_handler->fType;
    // Type 0 turns up and down into left and right, so that all four directions walk the targets
    // in linear order.
    if (type == 0) {
        if (direction == kFocusMove_Up)
            direction = kFocusMove_Left;
        else if (direction == kFocusMove_Down)
            direction = kFocusMove_Right;
        type = 1;
    }
    // In image selection mode the built-in types 1 to 5 all use the in-pane move, as only it walks
    // the images.
    if (type == 3 || (type >= 1 && type <= 5 && TBrowserPane_IsSelectImageMode(m.fPane))) {
        TBrowserFocusMoveInfo info;
        TBrowser_FocusMoveInfo(self, window, &info, 0, 0);
        return MoveInPane(m, info, direction);
    }
    switch (type) {
    case 1: return MoveScrolling(m, direction);
    case 2: return MoveGeometric(m, direction);
    case 4: return MovePageFirst(m, direction, true);
    case 5: return MovePageFirst(m, direction, false);
    default:
        break;
    }
    // Types from 100 up belong to the handler's own procedure; without one the move yields null.
    if (type >= 100)
        return in_handler->fMoveProc ? in_handler->fMoveProc(in_handler, window, direction, outValue) : nullptr;
    // A type with no mover changes nothing and reports the present target.
    return TBrowserPane_FocusedTarget(m.fPane);
}
