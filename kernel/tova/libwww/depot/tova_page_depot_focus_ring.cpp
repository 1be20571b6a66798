// Page depot: the rectangles and ring widths of focus targets, which the
// layout draws as the focus mark and the browser scrolls into view.
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_map.h"

namespace {

// Each kind's value is also its place in the class's widths: an image takes width 0, an item width
// 1.
enum : int32_t { kKindImage = 0, kKindItem = 1 };

// The class's widths W1 to W4 by their place: images, embedded objects,
// form controls, inline frames.
int32_t Width(const TPageDepot* depot, int32_t which)
{
    // A depot without a class has widths of 0. The place is not range-checked here, and callers
    // pass constants from 0 to 3.
    const TPageDepotClass* klass = depot ? depot->fClass : nullptr;
    return klass ? klass->fFocusRingWidths[which] : 0;
}

uint32_t Options(const TPageDepot* depot) { return depot && depot->fClass ? depot->fClass->fFlag : 0; }

int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }

bool IsLink(const TPageEventTarget& t) { return (t.fFlag & (TOVA_EVENTTARGET_LINK | TOVA_EVENTTARGET_VISITED)) != 0; }

// Adds the area targets made from the same element: an AREA element's ring
// goes round every area it gave the image.
TRect WithAreas(TPageDepot* depot, const TPageEventTarget& t, TRect rect)
{
    if (!depot->fFocusTargetRoot) return rect;
    for (tova_pix p = TTree_FirstChild(&depot->fTree, depot->fFocusTargetRoot); p; p = TTree_Next(&depot->fTree, p)) {
        const TPageEventTarget a = TPageDepot_ReadEventTarget(depot, p);
        // An area with an empty rectangle is passed over, so that it cannot stretch the union
        // towards its own position.
        if (!(a.fFlag & TOVA_EVENTTARGET_MAPAREA) || a.fLayoutElement != t.fLayoutElement || TRect_IsEmpty(&a.fBoundRect))
            continue;
        // An AREA element may start with an empty rectangle, so the first area found replaces it
        // instead of being joined to it.
        if (TRect_IsEmpty(&rect))
            rect = a.fBoundRect;
        else
            TRect_BoundRect(&rect, &a.fBoundRect, &rect);
    }
    return rect;
}

}  // namespace

TRect TPageDepot_RingInsideImage(TRect rect, int32_t width)
{
    // The inset stops at half of each side, so a small image never turns inside out: at width 4, a
    // 10 by 3 image is inset by 4 and 1, which leaves 2 by 1.
    const int32_t dx = width < rect.fWidth / 2 ? width : rect.fWidth / 2;
    const int32_t dy = width < rect.fHeight / 2 ? width : rect.fHeight / 2;
    TRect_InsetEdges(&rect, dy, dx, dy, dx);
    return rect;
}

int32_t TPageDepot_FocusRingWidth(TPageDepot* depot, const TPageEventTarget& target)
{
    switch (target.fType) {
    case kKindImage: return Width(depot, 0);
    case kKindItem: return Width(depot, 1);
    case TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET: break;
    default: return 0;
    }
    constexpr uint32_t kKinds = uint32_t(TOVA_EVENTTARGET_CONTROL) | TOVA_EVENTTARGET_MAPAREA | TOVA_EVENTTARGET_FRAME |
                                TOVA_EVENTTARGET_EMBED | TOVA_EVENTTARGET_BLOCKBOX;
    // The masked flags must equal a single kind. A target carrying two of these bits, such as
    // control and frame, matches no case and falls to the default.
    switch (target.fFlag & kKinds) {
    // A control that is a picture takes the width of images, not that of form controls.
    case TOVA_EVENTTARGET_CONTROL: return Width(depot, (target.fFlag & TOVA_EVENTTARGET_IMAGE) ? 0 : 2);
    case TOVA_EVENTTARGET_MAPAREA:
    case TOVA_EVENTTARGET_BLOCKBOX: return Width(depot, 0);
    case TOVA_EVENTTARGET_FRAME: return Width(depot, 3);
    case TOVA_EVENTTARGET_EMBED: return Width(depot, 1);
    default: return (target.fFlag & TOVA_EVENTTARGET_HASBOX) ? Width(depot, 0) : 0;
    }
}

// Both outputs are zeroed before any test, so a false return leaves an empty rectangle and no
// width. The stored rectangle is then refined by kind and mode, and the width chosen last.
tova_bool TPageDepot_FocusTargetBounds(TPageDepot* depot, const TPageEventTarget& target, TRect* out_rect,
                                       int32_t* out_width, int32_t mode)
{
    *out_rect = TRect{0, 0, 0, 0};
    *out_width = 0;
    if (!depot) return tova_false;
    const TPageEventTarget& t = target;
    TOVA_ASSERT_MSG(t.fType >= kKindImage && t.fType <= TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET, "focus target kind");
    if (t.fType < kKindImage || t.fType > TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET) return tova_false;
    TRect rect = t.fBoundRect;
    if (t.fType == TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET) {
        const TPageEventTree* tree = depot->fEventTree;
        // An AREA element shows nothing itself: its ring is that of its areas.
        const bool areas = mode == TOVA_FOCUSBOUNDS_RING && (t.fFlag & TOVA_EVENTTARGET_AREA_ELEMENT);
        // An empty target has no bounds, except an AREA element in ring mode, whose rectangle is
        // gathered from its areas further down.
        if (!tree || (t.fFlag & TOVA_EVENTTARGET_DETACHED) || ((t.fFlag & TOVA_EVENTTARGET_EMPTY) && !areas))
            return tova_false;
        TRect box{};
        int32_t sx = 0, sy = 0;
        uint32_t found = 0;
        // The layout's live rectangle replaces the stored one only if the callback exists and
        // succeeds. A block box that gets none can still try the view-only branch, and failing
        // both, the stored rectangle stands.
        if ((t.fFlag & TOVA_EVENTTARGET_BLOCKBOX) && mode == TOVA_FOCUSBOUNDS_BOX && tree->fBlockRect &&
            tree->fBlockRect(tree->fUser, t.fLayoutElement, &box))
            rect = box;
        else if ((t.fFlag & TOVA_EVENTTARGET_VIEWONLY) && tree->fElementBounds &&
                 tree->fElementBounds(tree->fUser, t.fLayoutElement, &box, &sx, &sy, &found) == 1)
            rect = box;
        if (mode == TOVA_FOCUSBOUNDS_RING &&
            (t.fFlag & (uint32_t(TOVA_EVENTTARGET_AREA_ELEMENT) | TOVA_EVENTTARGET_SMALLIMAGE))) {
            rect = WithAreas(depot, t, rect);
            // Neither the element nor its areas gave a rectangle, so there is nothing to ring.
            if (TRect_IsEmpty(&rect)) return tova_false;
        }
    }
    int32_t width = 0;
    // Links that are not block boxes skip the width by kind, and outside ring mode they report
    // width 0.
    if (!IsLink(t) || (t.fFlag & TOVA_EVENTTARGET_BLOCKBOX)) {
        width = TPageDepot_FocusRingWidth(depot, t);
        // The ring of an image lies inside its edges. In ring mode the outset at the end undoes
        // this inset: at width 3, 100 by 50 shrinks to 94 by 44 and grows back to 100 by 50. In
        // box mode the smaller rectangle is the answer.
        if ((t.fFlag & TOVA_EVENTTARGET_IMAGE) && mode != TOVA_FOCUSBOUNDS_STORED) rect = TPageDepot_RingInsideImage(rect, width);
    } else if (mode == TOVA_FOCUSBOUNDS_RING) {
        // A link's text carries its own mark: only what stands apart from
        // its text (areas, small pictures, controls, frames, objects) is ringed.
        const uint32_t options = Options(depot);
        // The floor of 0 keeps a negative class width from counting.
        if (t.fFlag & (uint32_t(TOVA_EVENTTARGET_AREA_ELEMENT) | TOVA_EVENTTARGET_SMALLIMAGE)) width = Max(Width(depot, 0), 0);
        // The class's options decide whether held controls, frames and objects count. The widest
        // that applies wins, whatever the order of these tests.
        if ((t.fFlag & TOVA_EVENTTARGET_HOLDS_INPUT) && (options & 0x10)) width = Max(width, Width(depot, 2));
        if ((t.fFlag & TOVA_EVENTTARGET_HOLDS_FRAME) && (options & 0x20)) width = Max(width, Width(depot, 3));
        if ((t.fFlag & TOVA_EVENTTARGET_HOLDS_EMBED) && (options & 0x40)) width = Max(width, Width(depot, 1));
    }
    // Negative insets move the edges outwards, so the rectangle takes in the ring itself.
    if (mode == TOVA_FOCUSBOUNDS_RING && width > 0) TRect_InsetEdges(&rect, -width, -width, -width, -width);
    *out_rect = rect;
    *out_width = width;
    return tova_true;
}

tova_bool TPageDepot_FocusTargetBoundsPix(TPageDepot* depot, tova_pix target, TRect* out_rect, int32_t* out_width,
                                          int32_t mode)
{
    *out_rect = TRect{0, 0, 0, 0};
    *out_width = 0;
    // This return never reaches the other function's clearing, which is why the outputs are zeroed
    // here too.
    if (!depot || !target) return tova_false;
    return TPageDepot_FocusTargetBounds(depot, TPageDepot_ReadEventTarget(depot, target), out_rect, out_width, mode);
}
