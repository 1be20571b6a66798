// The focus handler's modes: along the focus-order chain with scroll steps
// while the next target is far (1), to the geometrically nearest target
// (2), jumping to the next target and scrolling it in whole (3), and
// scrolling first, then focusing what came into view (4).
#include "tova/libwww/browser/tova_browser_focus.h"

#include "tova/libwww/browser/tova_browser_api.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_page_depot_event.h"
#include "tova/libwww/browser/tova_page_depot_focus.h"
#include "tova/libwww/layout/tova_layout.h"

namespace tova2 {

namespace {

constexpr int32_t kPrefFocusNavigation = 126;
constexpr int32_t kFocusNavAnchors = 0x2;
// Of the bits in this mask, exactly those of TOVA_EVENTTARGET_FOCUSABLE must be set, so a target
// that also carries another masked bit doesn't qualify. Flags outside the mask play no part.
constexpr uint32_t kQualifyMask = 0x28003;
constexpr int32_t kNoRow = 2147483647;

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }
// The spans are half-open, so rectangles that only touch don't overlap: 0..10 against 10..20 fails
// on 10 < 10. The view tests below count on this, since a target starting exactly at the view's
// bottom is outside it.
bool XOverlap(const TRect& a, const TRect& b) { return a.fX < b.fX + b.fWidth && b.fX < a.fX + a.fWidth; }
bool YOverlap(const TRect& a, const TRect& b) { return a.fY < b.fY + b.fHeight && b.fY < a.fY + a.fHeight; }
bool Intersect(const TRect& a, const TRect& b) { return XOverlap(a, b) && YOverlap(a, b); }
bool Forward(int32_t direction) { return direction == TOVA_FOCUS_DOWN || direction == TOVA_FOCUS_RIGHT; }
bool Vertical(int32_t direction) { return direction == TOVA_FOCUS_UP || direction == TOVA_FOCUS_DOWN; }

// Odd chains run forward (down, right) and even ones backward. With the 2D flag the pair is 0 and
// 1, without it 2 and 3. The result indexes fFocusOrder, fLinks and fNeighbours alike, so the
// three must keep the same order.
int32_t ChainOf(const TFocusHandler* handler, int32_t direction)
{
    const bool forward = Forward(direction);
    if (handler->fFlags & TOVA_FOCUSHANDLER_2D)
        return forward ? 1 : 0;
    return forward ? 3 : 2;
}

// Where a move starts from and goes over: the pane, its view and document.
struct TNav {
    // fView is a plan: Shift and Step move it while the pane stays where it is. The pane scrolls
    // only when FocusAndScroll or ScrollPaneToView hands the plan over, so a mode can try several
    // moves first and scroll once.
    TFocusHandler* fHandler;
    TBrowserWindow* fWindow;
    TBrowserPane* fPane;
    TRect fView;
    TRect fDocument;
    // The pane's scroll position when the move began. It must not change with fView, because Dx
    // and Dy are the difference between the two.
    int32_t fStartX, fStartY;
    bool fAnchors;
};

TNav NavOf(TFocusHandler* handler, TBrowserWindow* window)
{
    // Without a focused pane the rest stays zero, and the helpers that read the depot would go
    // through a null pane. Callers therefore test fPane before anything else.
    TNav nav{handler, window, window->fFocusedPane, {}, {}, 0, 0, false};
    if (!nav.fPane)
        return nav;
    const TPageLayout* layout = &nav.fPane->fPageLayout;
    nav.fView = TRect{layout->fScrollX, layout->fScrollY, TPageLayout_VisibleWidth(layout),
                      TPageLayout_VisibleHeight(layout)};
    nav.fDocument = TRect{0, 0, layout->fDocWidth, layout->fDocHeight};
    // With horizontal scrolling off, the document counts as just as wide as the view, so a view at
    // x 0 is at its left and right edge at once and a sideways move goes straight to its row-end
    // handling.
    if (handler->fFlags & TOVA_FOCUSHANDLER_NO_HSCROLL)
        nav.fDocument.fWidth = nav.fView.fWidth;
    nav.fStartX = nav.fView.fX;
    nav.fStartY = nav.fView.fY;
    nav.fAnchors = window->fBrowser && (window->fBrowser->fPref.fValue[kPrefFocusNavigation] & kFocusNavAnchors);
    return nav;
}

TDepotEventTarget Read(const TNav& nav, int32_t target)
{
    return TPageDepot_ReadEventTarget(&nav.fPane->fPageDepot, tova_pix(target));
}

TRect RectOf(const TNav& nav, int32_t target) { return Read(nav, target).fBoundRect; }

// The vertical position rows are compared by: the anchor in anchor mode,
// else the rectangle's top.
int32_t Row(const TNav& nav, int32_t target)
{
    // In anchor mode two targets with different tops can share a row, and the other way round, so
    // rows must be compared through this function and not by fBoundRect.
    const TDepotEventTarget t = Read(nav, target);
    return nav.fAnchors ? t.fFocusY : t.fBoundRect.fY;
}

bool Qualifies(const TNav& nav, int32_t target)
{
    const TDepotEventTarget t = Read(nav, target);
    return (t.fEventTargetFlag & kQualifyMask) == TOVA_EVENTTARGET_FOCUSABLE &&
           TPageDepot_IsFocusTargetShown(&nav.fPane->fPageDepot, &t);
}

int32_t Next(const TNav& nav, int32_t target, int32_t chain)
{
    // Zero ends a chain and is passed through without reading the depot. The link is followed as
    // stored: whether the target qualifies or is visible is left to the caller.
    return target ? int32_t(Read(nav, target).fLinks[chain]) : 0;
}

// A target of 0 is allowed and stands for the pane's focused target, which is how FillCurrent uses
// it.
void Fill(const TNav& nav, TFocusMoveInfo* info, int32_t target)
{
    TBrowserWindow_FillFocusMoveInfo(nav.fWindow, info, target, 0, 0);
}

// The move's current record: from the last focused target when the
// handler keeps the focus in view, else from the focused target.
void FillCurrent(const TNav& nav, TFocusMoveInfo* info)
{
    // MoveLinear may drop the focus after a jump yet store the target it was heading for in
    // fLastFocusedEventTarget. Starting from the last focused target lets the following move go on
    // from there.
    if (nav.fHandler->fFlags & TOVA_FOCUSHANDLER_IN_VIEW_ONLY)
        (void)TBrowser_FocusMoveInfoByLastFocusedTarget(nav.fWindow->fBrowser, nav.fWindow, info, 0, 0);
    else
        Fill(nav, info, 0);
}

// The planned scroll relative to the pane's real position: a view planned at y 340 from a start at
// 300 gives 40.
int32_t Dx(const TNav& nav) { return nav.fView.fX - nav.fStartX; }
int32_t Dy(const TNav& nav) { return nav.fView.fY - nav.fStartY; }

void Shift(TNav& nav, int32_t dx, int32_t dy) { TFocusHandler_ShiftView(nav.fHandler, &nav.fDocument, dx, dy, &nav.fView); }
void Step(TNav& nav, int32_t direction) { TFocusHandler_StepView(nav.fHandler, &nav.fDocument, direction, &nav.fView); }
// The shift is a whole document width, more than the view can need, and relies on
// TFocusHandler_ShiftView to stop at the document's edge. ToBottom does the same with the height,
// while the left and top ends are exact distances.
void ToRightEnd(TNav& nav) { Shift(nav, nav.fDocument.fWidth, 0); }
void ToLeftEnd(TNav& nav) { Shift(nav, -nav.fView.fX, 0); }
void ToBottom(TNav& nav) { Shift(nav, 0, nav.fDocument.fHeight); }
void ToTop(TNav& nav) { Shift(nav, 0, -nav.fView.fY); }

void FocusAndScroll(const TNav& nav, int32_t target)
{
    TFocusHandler_FocusAndScroll(nav.fHandler, nav.fWindow, nav.fPane, target, Dx(nav), Dy(nav));
}

void ScrollPaneToView(const TNav& nav)
{
    (void)TBrowser_PaneScrollTo(nav.fWindow->fBrowser, nav.fPane, nav.fView.fX, nav.fView.fY);
}

// Such targets are taken only while they are in the view: the searches pass over them outside it,
// and the modes work out no scroll to bring them in.
bool IsViewOnly(const TNav& nav, int32_t target) { return TFocusHandler_IsViewOnlyTarget(nav.fHandler, nav.fPane, target); }

void AnchorOf(const TNav& nav, int32_t target, int32_t* out_x, int32_t* out_y)
{
    const TDepotEventTarget t = Read(nav, target);
    *out_x = t.fFocusX;
    *out_y = t.fFocusY;
}

}  // namespace

// Walks from the head of the pane's chain and returns the first qualifying target that overlaps
// the rectangle, or 0. Of the record only the pane is used, so the current target has no
// influence.
int32_t TFocusHandler_FirstInChain(TFocusHandler* handler, const TFocusMoveInfo* info, const TRect* rect,
                                   int32_t direction)
{
    if (!info->fPane)
        return 0;
    // Built by hand because the pane comes from the record and need not be the window's focused
    // one. View and document stay empty; the helpers called here read only the pane.
    TNav nav{handler, info->fPane->fWindow, info->fPane, {}, {}, 0, 0, false};
    const int32_t chain = ChainOf(handler, direction);
    for (int32_t t = int32_t(info->fPane->fPageDepot.fFocusOrder[chain]); t; t = Next(nav, t, chain)) {
        const TRect r = RectOf(nav, t);
        if (Qualifies(nav, t) && Intersect(r, *rect))
            return t;
    }
    return 0;
}

// Gives a move without a current target its starting point: the first target in chain order lying
// past the view in the direction. Sideways moves follow reading order, so a target on another row
// can count as beyond.
int32_t TFocusHandler_FirstBeyondView(TFocusHandler* handler, const TFocusMoveInfo* info, const TRect* view,
                                      const TRect* document, int32_t direction)
{
    if (!info->fPane)
        return 0;
    TNav nav{handler, info->fPane->fWindow, info->fPane, {}, {}, 0, 0, false};
    const int32_t chain = ChainOf(handler, direction);
    const TRect& v = *view;
    for (int32_t t = TFocusHandler_FirstInChain(handler, info, document, direction); t; t = Next(nav, t, chain)) {
        if (!Qualifies(nav, t))
            continue;
        const TRect r = RectOf(nav, t);
        bool beyond = false;
        switch (direction) {
        // Up and down demand a shared column with the view. For a view at y 100 with height 200,
        // down accepts tops from 300 on, and up accepts tops below 100, even if the target reaches
        // into the view.
        case TOVA_FOCUS_UP: beyond = r.fY < v.fY && XOverlap(r, v); break;
        case TOVA_FOCUS_DOWN: beyond = r.fY >= v.fY + v.fHeight && XOverlap(r, v); break;
        // Left takes whatever starts above the view, or starts left of it and above its bottom.
        // Right mirrors this but compares with the view's left edge, so a target inside the view
        // that starts further right also counts.
        case TOVA_FOCUS_LEFT: beyond = r.fY < v.fY || (r.fY < v.fY + v.fHeight && r.fX < v.fX); break;
        default: beyond = r.fY >= v.fY + v.fHeight || (r.fY >= v.fY && v.fX < r.fX); break;
        }
        if (beyond)
            return t;
    }
    return 0;
}

// Works in two steps: it finds the first acceptable target along the chain, then, for up and down,
// goes on from there to pick the best-placed one. Left and right keep the first. It scrolls
// nothing, and out_info is written only when a target is found.
int32_t TFocusHandler_LinearSearch(TFocusHandler* handler, TBrowserWindow* window, const TFocusMoveInfo* current,
                                   const TRect* view, const TRect* document, int32_t direction, tova_bool wrap,
                                   TFocusMoveInfo* out_info)
{
    TNav nav = NavOf(handler, window);
    if (!nav.fPane)
        return 0;
    nav.fView = *view;
    const int32_t chain = ChainOf(handler, direction);
    // Without a current target the view stands in for it as the reference rectangle.
    TRect ref = current->fTarget ? current->fRect : *view;
    int32_t ref_row = current->fTarget ? Row(nav, current->fTarget) : view->fY;
    int32_t ref_ax = 0;
    int32_t ref_ay = 0;
    if (current->fTarget)
        AnchorOf(nav, current->fTarget, &ref_ax, &ref_ay);
    int32_t candidate = 0;
    if (current->fTarget) {
        for (int32_t c = current->fNeighbours[chain]; c && !candidate; c = Next(nav, c, chain)) {
            const TRect r = RectOf(nav, c);
            bool passes = false;
            // Up and down need a row strictly past the current one, so neighbours on the same row
            // are skipped. Left and right take the next target that touches the document, or the
            // last of the chain even if it doesn't.
            if (direction == TOVA_FOCUS_UP)
                passes = Row(nav, c) < ref_row && XOverlap(r, *view);
            else if (direction == TOVA_FOCUS_DOWN)
                passes = Row(nav, c) >= ref_row + 1 && XOverlap(r, *view);
            else
                passes = Intersect(r, *document) || !Next(nav, c, chain);
            if (passes && !(IsViewOnly(nav, c) && !Intersect(r, *view)))
                candidate = c;
        }
        // The chain ran out. Without wrap that is the answer; MoveLinear first asks this way, and
        // repeats the search with wrap only after it has moved the view to the other end.
        if (!candidate) {
            if (!wrap)
                return 0;
            // Wrapping restarts at the head of the same chain, which for a backward chain is its
            // far end. The old target's position means nothing there, so a line of zero height
            // replaces it as the reference.
            candidate = TFocusHandler_FirstInChain(handler, current, document, direction);
            if (!candidate)
                return 0;
            // From the view's far edge: its bottom for up, the top of the page for down.
            ref = *view;
            ref.fY = direction == TOVA_FOCUS_UP ? view->fY + view->fHeight : 0;
            ref.fHeight = 0;
            ref_row = ref.fY;
            ref_ax = ref.fX;
            ref_ay = ref.fY;
        }
    } else {
        candidate = current->fNeighbours[chain];
        if (!candidate)
            candidate = TFocusHandler_FirstBeyondView(handler, current, view, document, direction);
        if (!candidate)
            return 0;
    }
    if (Vertical(direction)) {
        int32_t best = 0;
        bool best_aligned = false;
        int32_t best_score = 0;
        int32_t best_offset = 0;
        // Targets are weighed from the first candidate onward. The two early exits assume that
        // rows move away from the reference along the chain.
        for (int32_t c = candidate; c; c = Next(nav, c, chain)) {
            const int32_t row = Row(nav, c);
            // Once a target in the same column is found, only others on its row may still replace
            // it.
            if (best && best_aligned &&
                (direction == TOVA_FOCUS_DOWN ? row > Row(nav, best) : row < Row(nav, best)))
                break;
            // The distance in rows alone now exceeds the best score, so going further can't bring
            // a better one.
            if (best && best_score < Abs(row - ref_row))
                break;
            const TRect r = RectOf(nav, c);
            if (!XOverlap(r, *view))
                continue;
            int32_t cx = 0;
            int32_t cy = 0;
            AnchorOf(nav, c, &cx, &cy);
            // Aligned means the columns overlap, measured from the anchors to the right edges and
            // not from left edge to left edge.
            const bool aligned = cx < ref.fX + ref.fWidth && ref_ax < r.fX + r.fWidth;
            const int32_t offset = Abs(cx - ref_ax);
            // If both anchors sit on the left edges, the centres are compared: a reference at x 0,
            // width 100, and a target at x 20, width 40, give (40 - 100) / 2 + 20 = -10, so 10.
            // Otherwise the distance between the anchors counts.
            int32_t score = cx == r.fX && ref_ax == ref.fX ? Abs((r.fWidth - ref.fWidth) / 2 + r.fX - ref.fX) : offset;
            // A target beside the reference, sharing its height but not its column, is a poor
            // answer to up or down, so its sideways distance counts three times: 120 becomes 360.
            if (!aligned && YOverlap(r, ref))
                score *= 3;
            score += Abs(cy - ref_ay);
            bool take = false;
            if (!best)
                take = true;
            else if (best_aligned)
                take = aligned && (score < best_score || (score == best_score && offset < best_offset));
            else if (aligned)
                take = true;
            else
                take = score < best_score || (score == best_score && offset < best_offset);
            if (take) {
                best = c;
                best_aligned = aligned;
                best_score = score;
                best_offset = offset;
            }
        }
        // This can turn a found candidate into 0, when none of the targets from there on shares a
        // column with the view.
        candidate = best;
    }
    if (out_info && candidate)
        Fill(nav, out_info, candidate);
    return candidate;
}

// Finds a first match along the chain, then lets later targets compete with it by kind of match
// and distance. Without a current target there is nothing to measure from, and it falls back to
// the chain neighbour or the first target beyond the view.
int32_t TFocusHandler_GeometricSearch(TFocusHandler* handler, TBrowserWindow* window, const TFocusMoveInfo* current,
                                      const TRect* view, const TRect* document, int32_t direction,
                                      TFocusMoveInfo* out_info)
{
    TNav nav = NavOf(handler, window);
    if (!nav.fPane)
        return 0;
    nav.fView = *view;
    int32_t chain = ChainOf(handler, direction);
    if (!current->fTarget) {
        int32_t first = current->fNeighbours[chain];
        if (!first)
            first = TFocusHandler_FirstBeyondView(handler, current, view, document, direction);
        if (out_info && first)
            Fill(nav, out_info, first);
        return first;
    }
    const TRect cur = current->fRect;
    int32_t ax = 0;
    int32_t ay = 0;
    AnchorOf(nav, current->fTarget, &ax, &ay);
    const bool two_d = (handler->fFlags & TOVA_FOCUSHANDLER_2D) != 0;
    // True just for left and right without the 2D flag. There the target beside the current one
    // may come before or after it in the chain, so the opposite chain is worth a look.
    const bool may_retry = !two_d && ((direction == TOVA_FOCUS_LEFT && chain == 2) ||
                                      (direction == TOVA_FOCUS_RIGHT && chain == 3));
    // Returns whether the target lies in the direction at all, and fills the distances and the
    // kind of match. In the comparisons below, kind -1 ranks first and TOVA_FOCUS_DIAGONAL gives
    // way to the others in most cases.
    auto relation = [&](int32_t c, int32_t* dx, int32_t* dy, int32_t* mis) {
        const TRect r = RectOf(nav, c);
        int32_t cx = 0;
        int32_t cy = 0;
        AnchorOf(nav, c, &cx, &cy);
        return TFocusHandler_Relation(handler, &cur, ax, ay, &r, cx, cy, view, document, direction, dx, dy, mis) != 0;
    };
    auto cross_overlaps = [&](const TRect& r) { return Vertical(direction) ? XOverlap(r, *view) : YOverlap(r, *view); };

    // The first match, strict, then once on the other linear chain, relaxed.
    bool relaxed = false;
    int32_t first = 0;
    // Runs at most twice. The second pass walks the opposite chain and refuses matches of kind -1;
    // setting relaxed is also what ends the loop.
    for (;;) {
        for (int32_t c = Next(nav, current->fTarget, chain); c && !first; c = Next(nav, c, chain)) {
            int32_t dx = 0, dy = 0, mis = 0;
            if (!relation(c, &dx, &dy, &mis) || (relaxed && mis == -1))
                continue;
            const TRect r = RectOf(nav, c);
            if (cross_overlaps(r) && !(IsViewOnly(nav, c) && !Intersect(r, *view)))
                first = c;
        }
        if (first || relaxed || !may_retry)
            break;
        chain = chain == 2 ? 3 : 2;
        relaxed = true;
    }
    if (!first)
        return 0;

    // The first match seeds the comparison, so its measures are fetched again here. From now on
    // the result can't be 0.
    int32_t best = first;
    int32_t best_dx = 0, best_dy = 0, best_mis = 0;
    (void)relation(first, &best_dx, &best_dy, &best_mis);
    TRect best_rect = RectOf(nav, first);
    int32_t best_total = Abs(best_dx) + Abs(best_dy);
    // Walks one chain and replaces the best whenever a candidate wins. It changes the captured
    // best values, so a second call goes on competing with the result of the first.
    auto refine = [&](int32_t from, int32_t on_chain, bool relaxed_pass) {
        const bool forward_chain = on_chain == 1 || on_chain == 3;
        for (int32_t c = from; c; c = Next(nav, c, on_chain)) {
            int32_t dx = 0, dy = 0, mis = 0;
            const bool holds = relation(c, &dx, &dy, &mis);
            const TRect r = RectOf(nav, c);
            bool filter = false;
            // Keeps only targets lying mainly in the direction. Up and down need the vertical
            // distance to be strictly larger, sideways moves accept equality: with dx 30 and dy 30
            // a target fails for down but passes for right.
            switch (direction) {
            case TOVA_FOCUS_DOWN: filter = dy >= 1 && dy > Abs(dx) && XOverlap(r, *view); break;
            case TOVA_FOCUS_UP: filter = dy < 0 && -dy > Abs(dx) && XOverlap(r, *view); break;
            case TOVA_FOCUS_LEFT: filter = dx <= 0 && -dx >= Abs(dy) && YOverlap(r, *view); break;
            default: filter = dx >= 0 && dx >= Abs(dy) && YOverlap(r, *view); break;
            }
            if (holds && !(relaxed_pass && mis == -1) && filter) {
                const int32_t total = Abs(dx) + Abs(dy);
                const bool cand_diag = mis == TOVA_FOCUS_DIAGONAL;
                const bool best_diag = best_mis == TOVA_FOCUS_DIAGONAL;
                bool take = false;
                // Kind -1 beats every other kind regardless of distance. Within one kind the
                // nearer target wins, and between two different kinds without a diagonal the lower
                // kind breaks a tie.
                if (best_mis == -1 && mis != -1)
                    take = false;
                else if (best_mis != -1 && mis == -1)
                    take = true;
                else if (mis == best_mis)
                    take = total < best_total;
                else if (!cand_diag && !best_diag)
                    take = total < best_total || (total == best_total && mis < best_mis);
                else if (cand_diag) {
                    // A diagonal candidate displaces a straight one only if it is nearer and ends
                    // before the other begins. Going down with the best at y 100, one at y 40 and
                    // height 50 ends at 90 and may win.
                    bool nearer = false;
                    switch (direction) {
                    case TOVA_FOCUS_DOWN: nearer = r.fY + r.fHeight < best_rect.fY; break;
                    case TOVA_FOCUS_UP: nearer = best_rect.fY + best_rect.fHeight < r.fY; break;
                    case TOVA_FOCUS_LEFT: nearer = best_rect.fX + best_rect.fWidth < r.fX; break;
                    default: nearer = r.fX + r.fWidth < best_rect.fX; break;
                    }
                    take = total < best_total && nearer;
                } else {
                    // The reverse case favours the straight candidate: it wins if no farther, or
                    // if it starts before the diagonal one's far edge. Going down with the best at
                    // y 100 and height 20, a top of 110 is enough even at a greater distance.
                    bool not_beyond = false;
                    switch (direction) {
                    case TOVA_FOCUS_DOWN: not_beyond = r.fY < best_rect.fY + best_rect.fHeight; break;
                    case TOVA_FOCUS_UP: not_beyond = r.fY + r.fHeight > best_rect.fY; break;
                    case TOVA_FOCUS_LEFT: not_beyond = best_rect.fX < r.fX + r.fWidth; break;
                    default: not_beyond = r.fX < best_rect.fX + best_rect.fWidth; break;
                    }
                    take = total <= best_total || not_beyond;
                }
                if (take) {
                    best = c;
                    best_dx = dx;
                    best_dy = dy;
                    best_mis = mis;
                    best_rect = r;
                    best_total = total;
                }
            }
            // The total includes the vertical distance, so a target 60 away in y can't beat a
            // total of 50. The sign test makes sure the walk is already heading away, since
            // sideways moves may still pass rows on the near side.
            const bool beyond = forward_chain ? dy >= 1 : dy < 0;
            if (beyond && best_total < Abs(dy))
                break;
        }
    };
    refine(first, chain, relaxed);
    // Sideways moves also compare the targets on the other side of the current one in the chain.
    // If the first match already came from the relaxed pass, this isn't needed, as the original
    // chain held no match.
    if (!Vertical(direction) && may_retry && !relaxed)
        refine(Next(nav, current->fTarget, chain == 2 ? 3 : 2), chain == 2 ? 3 : 2, true);
    if (out_info)
        Fill(nav, out_info, best);
    return best;
}

// Image selection steps along chains 2 and 3 even when the 2D flag is set. At the end of the
// chain, or with no current target, the page's own hook is asked, provided one is installed;
// without wrap an existing target gets no successor.
int32_t TFocusHandler_NextImage(TFocusHandler* handler, TBrowserWindow* window, const TFocusMoveInfo* info,
                                int32_t direction, tova_bool wrap, TFocusMoveInfo* out_info)
{
    (void)handler;
    const bool forward = Forward(direction);
    int32_t next = info->fNeighbours[forward ? 3 : 2];
    if (!next && (wrap || !info->fTarget) && gTova2FocusPage && gTova2FocusPage->fNextImage && info->fPane)
        next = gTova2FocusPage->fNextImage(info->fPane, 0, forward, tova_false);
    if (out_info && next)
        TBrowserWindow_FillFocusMoveInfo(window, out_info, next, 0, 0);
    return next;
}

// One search and one scroll, with no intermediate steps. If nothing is found, the current target
// is scrolled in whole instead and 0 is returned, so 0 doesn't mean that the pane stayed still.
int32_t TFocusHandler_MoveJump(TFocusHandler* handler, TBrowserWindow* window, int32_t direction)
{
    TNav nav = NavOf(handler, window);
    if (!nav.fPane)
        return 0;
    TFocusMoveInfo current;
    FillCurrent(nav, &current);
    const bool images = (nav.fPane->fPageLayout.fState & TPAGELAYOUT_STATE_IMAGE_SELECT) != 0;
    TFocusMoveInfo found{};
    const int32_t candidate =
        images ? TFocusHandler_NextImage(handler, window, &current, direction,
                                         (handler->fFlags & TOVA_FOCUSHANDLER_WRAP) != 0, &found)
               : TFocusHandler_LinearSearch(handler, window, &current, &nav.fView, &nav.fDocument, direction,
                                            (handler->fFlags & TOVA_FOCUSHANDLER_WRAP) != 0, &found);
    int32_t dx = 0;
    int32_t dy = 0;
    if (candidate || current.fTarget) {
        // found is filled only along with a candidate, hence the choice of rectangle.
        const TRect r = candidate ? found.fRect : current.fRect;
        const TRect& v = nav.fView;
        // A target as wide as the view or wider can't fit, so its left edge is aligned. Otherwise
        // the shortest scroll is used: in a view of width 300 at x 0, a target at x 280 and width
        // 50 gives 330 - 300 = 30. The height works the same way.
        if (r.fWidth >= v.fWidth || r.fX < v.fX)
            dx = r.fX - v.fX;
        else if (r.fX + r.fWidth > v.fX + v.fWidth)
            dx = r.fX + r.fWidth - (v.fX + v.fWidth);
        if (r.fHeight >= v.fHeight || r.fY < v.fY)
            dy = r.fY - v.fY;
        else if (r.fY + r.fHeight > v.fY + v.fHeight)
            dy = r.fY + r.fHeight - (v.fY + v.fHeight);
    }
    if (images) {
        if (candidate)
            (void)TBrowser_SetFocus(window->fBrowser, window, nav.fPane, candidate, 0, 0);
        (void)TBrowser_PaneScrollBy(window->fBrowser, nav.fPane, dx, dy);
    } else if (candidate) {
        TFocusHandler_FocusAndScroll(handler, window, nav.fPane, candidate, dx, dy);
    } else if (dx || dy) {
        (void)TBrowser_PaneScrollBy(window->fBrowser, nav.fPane, dx, dy);
    }
    return candidate;
}

namespace {

// The start the modes share: nothing without a focused pane, and the jump
// of mode 3 in image-select mode; else the view and the current record.
bool StartMove(TFocusHandler* handler, TBrowserWindow* window, int32_t direction, TNav* nav, TFocusMoveInfo* current,
               int32_t* out_result)
{
    *nav = NavOf(handler, window);
    *out_result = 0;
    if (!nav->fPane)
        return false;
    if (nav->fPane->fPageLayout.fState & TPAGELAYOUT_STATE_IMAGE_SELECT) {
        *out_result = TFocusHandler_MoveJump(handler, window, direction);
        // False means the move is over and the caller must return out_result at once. The current
        // record is left unfilled in that case.
        return false;
    }
    FillCurrent(*nav, current);
    return true;
}

}  // namespace

// Plans the view in nav, decides on a target to accept, and scrolls or focuses at the end. A
// target still too far away is not focused: the move only brings the view closer, and the focus
// follows on a later move.
int32_t TFocusHandler_MoveLinear(TFocusHandler* handler, TBrowserWindow* window, int32_t direction)
{
    TNav nav;
    TFocusMoveInfo current;
    int32_t result = 0;
    if (!StartMove(handler, window, direction, &nav, &current, &result))
        return result;
    const bool in_view_only = (handler->fFlags & TOVA_FOCUSHANDLER_IN_VIEW_ONLY) != 0;
    const bool wrap = (handler->fFlags & TOVA_FOCUSHANDLER_WRAP) != 0;
    // The target to focus at the end; 0 means the move only scrolls. jumped records that the view
    // went to another end of the page or row, turned that a sideways move became a vertical one.
    int32_t accepted = 0;
    bool jumped = false;
    bool turned = false;
    TFocusMoveInfo found{};
    // Wrap is off here even if the handler wraps, because the view must first be scrolled to the
    // page's end before the search may start over.
    int32_t candidate =
        TFocusHandler_LinearSearch(handler, window, &current, &nav.fView, &nav.fDocument, direction, tova_false, &found);
    const int32_t ref_row = current.fTarget ? Row(nav, current.fTarget) : candidate ? Row(nav, candidate) : kNoRow;
    enum class Stage { Search, Finish, Candidate, RowEnd };
    Stage next = candidate ? Stage::Candidate : Stage::Search;

    // The current target, partly in the document, is scrolled over first.
    TRect v;
    // Clipped to the document, so that parts outside it, which can't be scrolled to, don't hold up
    // the move.
    if (current.fTarget && TRect_IntersectRect(&current.fRect, &nav.fDocument, &v) && !TRect_IsEmpty(&v)) {
        int32_t ex = 0;
        int32_t ey = 0;
        if (!IsViewOnly(nav, current.fTarget)) {
            ex = TFocusHandler_ScrollToShowCurrent(handler, v.fX, v.fWidth, nav.fView.fX, nav.fView.fWidth, 0,
                                                   Forward(direction));
            ey = TFocusHandler_ScrollToShowCurrent(handler, v.fY, v.fHeight, nav.fView.fY, nav.fView.fHeight, 1,
                                                   Forward(direction));
        }
        const bool above = v.fY + v.fHeight <= nav.fView.fY;
        const bool below = v.fY >= nav.fView.fY + nav.fView.fHeight;
        // If part of the current target is still to be shown in the direction, this move only
        // scrolls over it. Going to Finish drops the candidate, which is searched for again next
        // time.
        if (Vertical(direction)) {
            Shift(nav, 0, ey);
            if (ey)
                next = Stage::Finish;
        } else if (direction == TOVA_FOCUS_LEFT ? above : below) {
            if (direction == TOVA_FOCUS_LEFT && nav.fView.fX < 1) {
                ToRightEnd(nav);
                direction = TOVA_FOCUS_UP;
            } else if (direction == TOVA_FOCUS_RIGHT && nav.fView.fX + nav.fView.fWidth >= nav.fDocument.fWidth) {
                ToLeftEnd(nav);
                direction = TOVA_FOCUS_DOWN;
            }
            Step(nav, direction);
            next = Stage::Finish;
        } else if (!(direction == TOVA_FOCUS_LEFT ? below : above)) {
            Shift(nav, ex, 0);
            if (ex)
                next = Stage::Finish;
        }
    }

    if (next == Stage::Search) {
        // No candidate: wrap at the ends, or a step.
        const TRect& w = nav.fView;
        // The edges are taken before the view moves: w refers to nav.fView, so after ToRightEnd it
        // would already describe the new place.
        const bool top = w.fY <= 0;
        const bool bottom = w.fY + w.fHeight >= nav.fDocument.fHeight;
        const bool left_edge = w.fX <= 0;
        const bool right_edge = w.fX + w.fWidth >= nav.fDocument.fWidth;
        bool wrapped = false;
        // Up and down wrap at one edge, but left and right only in the corner where reading order
        // ends. At the edge of any other row the view goes to the row's other end and then steps
        // vertically.
        if (wrap && direction == TOVA_FOCUS_UP && top) {
            ToBottom(nav);
            wrapped = true;
        } else if (wrap && direction == TOVA_FOCUS_DOWN && bottom) {
            ToTop(nav);
            wrapped = true;
        } else if (wrap && direction == TOVA_FOCUS_LEFT && left_edge && top) {
            ToRightEnd(nav);
            ToBottom(nav);
            wrapped = true;
        } else if (wrap && direction == TOVA_FOCUS_RIGHT && right_edge && bottom) {
            ToLeftEnd(nav);
            ToTop(nav);
            wrapped = true;
        } else if (direction == TOVA_FOCUS_LEFT && left_edge && !top) {
            ToRightEnd(nav);
            direction = TOVA_FOCUS_UP;
        } else if (direction == TOVA_FOCUS_RIGHT && right_edge && !bottom) {
            ToLeftEnd(nav);
            direction = TOVA_FOCUS_DOWN;
        }
        if (wrapped) {
            // The second search sees the view at its new end and starts the chain over. It can
            // still return 0, in which case the finish only scrolls.
            accepted = TFocusHandler_LinearSearch(handler, window, &current, &nav.fView, &nav.fDocument, direction,
                                                  tova_true, &found);
            jumped = true;
            next = Stage::Finish;
        } else {
            Step(nav, direction);
            // The step has pushed the current target out of the view, and this handler keeps no
            // focus there, so it is given up with the scroll.
            if (current.fTarget && !Intersect(current.fRect, nav.fView) && in_view_only) {
                FocusAndScroll(nav, 0);
                return 0;
            }
            // The focus stays.
            if (nav.fPane->fFocusedEventTarget || !current.fTarget || !Intersect(current.fRect, nav.fView))
                ScrollPaneToView(nav);
            else
                FocusAndScroll(nav, 0);
            return current.fTarget;
        }
    }

    // Ends after two rounds at most: each way back to the top has made the direction vertical, and
    // the vertical branch always leaves the loop.
    while (next == Stage::Candidate || next == Stage::RowEnd) {
        if (next == Stage::RowEnd) {
            if (direction == TOVA_FOCUS_LEFT) {
                // The row isn't scrolled through yet, so the move only steps along it and the
                // candidate on the next row waits.
                if (nav.fView.fX > 0) {
                    Step(nav, direction);
                    next = Stage::Finish;
                    break;
                }
                ToRightEnd(nav);
                direction = TOVA_FOCUS_UP;
            } else {
                if (nav.fView.fX + nav.fView.fWidth < nav.fDocument.fWidth) {
                    Step(nav, direction);
                    next = Stage::Finish;
                    break;
                }
                ToLeftEnd(nav);
                direction = TOVA_FOCUS_DOWN;
            }
            jumped = true;
            turned = true;
            next = Stage::Candidate;
        }
        const TRect c = found.fRect;
        int32_t gx = 0;
        int32_t gy = 0;
        if (!IsViewOnly(nav, candidate)) {
            gx = TFocusHandler_ScrollToShow(handler, c.fX, c.fWidth, nav.fView.fX, nav.fView.fWidth, 0,
                                            Forward(direction), turned);
            gy = TFocusHandler_ScrollToShow(handler, c.fY, c.fHeight, nav.fView.fY, nav.fView.fHeight, 1,
                                            Forward(direction), turned);
        }
        if (Vertical(direction)) {
            Shift(nav, 0, gy);
            // After a jump, a candidate that still shares no rows with the view isn't accepted,
            // and the move is left as a scroll. Without a jump it is accepted here, and the finish
            // checks whether it is visible.
            if (!(jumped && gy != 0 && !YOverlap(c, nav.fView)))
                accepted = candidate;
            next = Stage::Finish;
            break;
        }
        // The candidate lies against the reading direction, lower for left or higher for right, so
        // there is no row to finish first and the view goes to it on both axes.
        if ((direction == TOVA_FOCUS_LEFT && gy >= 1) || (direction == TOVA_FOCUS_RIGHT && gy < 0)) {
            Shift(nav, gx, gy);
            accepted = candidate;
            next = Stage::Finish;
            break;
        }
        // Before changing rows, the rest of the current row must be scrolled through. Going right
        // with the view at x 200, a candidate on the next row at x 0 lies behind the view, which
        // sends the move to the row's end.
        if (!current.fTarget || Row(nav, candidate) != ref_row) {
            const bool left = direction == TOVA_FOCUS_LEFT;
            if (gy != 0 || (left && (gx > 0 || c.fX + c.fWidth > nav.fView.fX + nav.fView.fWidth)) ||
                (!left && (gx < 0 || c.fX < nav.fView.fX))) {
                next = Stage::RowEnd;
                continue;
            }
        }
        Shift(nav, gx, 0);
        if (!XOverlap(c, nav.fView)) {
            accepted = candidate;
            next = Stage::Finish;
            break;
        }
        // The column now fits but the row doesn't, so the move turns vertical and the next round
        // works out the remaining scroll. Left turns up even for a target cut off at the top,
        // right turns down for one cut off at the bottom.
        if (c.fY + c.fHeight <= nav.fView.fY) {
            direction = TOVA_FOCUS_UP;
        } else if (c.fY >= nav.fView.fY + nav.fView.fHeight) {
            direction = TOVA_FOCUS_DOWN;
        } else if (direction == TOVA_FOCUS_LEFT && c.fY < nav.fView.fY) {
            direction = TOVA_FOCUS_UP;
        } else if (direction == TOVA_FOCUS_RIGHT && c.fY + c.fHeight > nav.fView.fY + nav.fView.fHeight) {
            direction = TOVA_FOCUS_DOWN;
        } else {
            accepted = candidate;
            next = Stage::Finish;
            break;
        }
        turned = true;
    }

    // Finish.
    if (accepted) {
        // After a jump the target is focused even if it isn't visible, unless the handler keeps
        // the focus in view. Otherwise it must at least overlap the planned view.
        if (Intersect(found.fRect, nav.fView) || (jumped && !in_view_only)) {
            FocusAndScroll(nav, accepted);
            return accepted;
        }
        if (in_view_only) {
            FocusAndScroll(nav, 0);
            // Set after the call, so that whatever the call leaves there is replaced. FillCurrent
            // then starts the next move from this target although nothing is focused.
            if (jumped)
                nav.fPane->fLastFocusedEventTarget = accepted;
            return 0;
        }
    } else if (!(current.fTarget && Intersect(current.fRect, nav.fView)) && in_view_only) {
        FocusAndScroll(nav, 0);
        return 0;
    }
    // With nothing newly focused, the view alone moves, and the current target is still reported
    // as the result.
    const TRect tested = accepted ? found.fRect : current.fRect;
    if (nav.fPane->fFocusedEventTarget || !Intersect(tested, nav.fView))
        ScrollPaneToView(nav);
    else
        FocusAndScroll(nav, 0);
    return current.fTarget;
}

int32_t TFocusHandler_MoveGeometric(TFocusHandler* handler, TBrowserWindow* window, int32_t direction)
{
    TNav nav;
    TFocusMoveInfo current;
    int32_t result = 0;
    if (!StartMove(handler, window, direction, &nav, &current, &result))
        return result;
    // A target scrolled out of sight is no useful origin for distances. The focus is cleared first
    // and the record filled again after it, so the search uses the state that results.
    if (current.fTarget && !Intersect(current.fRect, nav.fView)) {
        (void)TBrowser_SetFocus(window->fBrowser, window, nav.fPane, 0, 0, 0);
        FillCurrent(nav, &current);
    }
    TFocusMoveInfo found{};
    const int32_t candidate =
        TFocusHandler_GeometricSearch(handler, window, &current, &nav.fView, &nav.fDocument, direction, &found);
    if (candidate && !IsViewOnly(nav, candidate)) {
        const bool forward = Forward(direction);
        if (Vertical(direction)) {
            int32_t gy = TFocusHandler_ScrollToShow(handler, found.fRect.fY, found.fRect.fHeight, nav.fView.fY,
                                                    nav.fView.fHeight, 1, forward, tova_false);
            // A scroll against the direction is suppressed: pressing down never moves the view up
            // to show more of a target. The other axis isn't scrolled at all.
            if (forward ? gy < 0 : gy > 0)
                gy = 0;
            Shift(nav, 0, gy);
        } else {
            int32_t gx = TFocusHandler_ScrollToShow(handler, found.fRect.fX, found.fRect.fWidth, nav.fView.fX,
                                                    nav.fView.fWidth, 0, forward, tova_false);
            if (forward ? gx < 0 : gx > 0)
                gx = 0;
            Shift(nav, gx, 0);
        }
        // The candidate is focused only if the scroll made it visible. If not, the step below is
        // added to the shift already made, and the target can be reached by a later move.
        if (Intersect(found.fRect, nav.fView)) {
            FocusAndScroll(nav, candidate);
            return candidate;
        }
    }
    Step(nav, direction);
    // The focus is kept only while its target still overlaps the stepped view.
    if (!current.fTarget || !Intersect(current.fRect, nav.fView)) {
        FocusAndScroll(nav, 0);
        return 0;
    }
    if (nav.fPane->fFocusedEventTarget)
        ScrollPaneToView(nav);
    else
        FocusAndScroll(nav, current.fTarget);
    return current.fTarget;
}

int32_t TFocusHandler_MoveScrollFirst(TFocusHandler* handler, TBrowserWindow* window, int32_t direction)
{
    TNav nav;
    TFocusMoveInfo current;
    int32_t result = 0;
    if (!StartMove(handler, window, direction, &nav, &current, &result))
        return result;
    const bool wrap = (handler->fFlags & TOVA_FOCUSHANDLER_WRAP) != 0;
    // A copy, because Step changes the view in place and standing still is the sign that the end
    // of the page was reached.
    const TRect before = nav.fView;
    Step(nav, direction);
    auto moved = [](const TRect& a, const TRect& b) { return a.fX != b.fX || a.fY != b.fY; };
    if (!moved(before, nav.fView)) {
        if (Vertical(direction)) {
            if (!wrap)
                (void)TFocusHandler_MoveLinear(handler, window, direction);
            else if (direction == TOVA_FOCUS_UP)
                ToBottom(nav);
            else
                ToTop(nav);
        } else {
            // Sideways at the edge, a trial step up or down tells whether there is another row. If
            // so, the view also goes to that row's far end; if not, only wrap moves it, to the
            // opposite corner.
            const TRect edge = nav.fView;
            Step(nav, direction == TOVA_FOCUS_LEFT ? TOVA_FOCUS_UP : TOVA_FOCUS_DOWN);
            const bool stepped = moved(edge, nav.fView);
            if (direction == TOVA_FOCUS_LEFT) {
                if (stepped || wrap)
                    ToRightEnd(nav);
                if (wrap && !stepped)
                    ToBottom(nav);
            } else {
                if (stepped || wrap)
                    ToLeftEnd(nav);
                if (wrap && !stepped)
                    ToTop(nav);
            }
        }
    }
    if (current.fTarget) {
        TFocusMoveInfo refilled;
        // The planned offsets are passed so that fInView is judged for the view after the scroll,
        // which the pane hasn't made yet. If the target remains visible, it keeps the focus.
        TBrowserWindow_FillFocusMoveInfo(window, &refilled, current.fTarget, Dx(nav), Dy(nav));
        if (refilled.fInView) {
            ScrollPaneToView(nav);
            return current.fTarget;
        }
    }
    tova_bool in_view = tova_false;
    TRect rect;
    // The old target is gone from the view, so the chain is searched from its start, not from that
    // target, for one in the planned view.
    const int32_t first = int32_t(TPageDepot_NextTargetFrom(&nav.fPane->fPageDepot, tova_pix_nil,
                                                            ChainOf(handler, direction), Dx(nav), Dy(nav), &nav.fView,
                                                            &in_view, &rect));
    if (!first || !in_view) {
        // Nothing to focus there: the focus stays on the unseen target unless the handler keeps it
        // in view, in which case it is dropped.
        if (!(handler->fFlags & TOVA_FOCUSHANDLER_IN_VIEW_ONLY)) {
            ScrollPaneToView(nav);
            return current.fTarget;
        }
        FocusAndScroll(nav, 0);
        return 0;
    }
    FocusAndScroll(nav, first);
    return first;
}

}  // namespace tova2
