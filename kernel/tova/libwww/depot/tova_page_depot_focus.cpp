// Page depot: the focus targets of a made page, taken from the depot's
// event targets for the key navigation, and the select key on a focused link.
#include <climits>
#include <cstring>

#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panequery.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_target.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_winselect.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/depot/tova_page_depot_map.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_event.h"
#include "tova/libwww/layout/tova_editor_form.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

constexpr uint32_t kMemoryFrom_Browser = TOVA_MEMFROM_TBROWSER;

}  // namespace

namespace {

// The taken record of a depot target, of the keys' kind or of the pointer's;
// nil when it was not taken so.
TPageFocusTarget* MadeOf(const TPageFocusState* state, tova_pix pix, bool pointer = false)
{
    for (int32_t i = 0; pix && i < state->fMadeCount; ++i)
        if (state->fMade[i].fItem == uintptr_t(pix) && bool(state->fMade[i].fPointerKind) == pointer)
            return &state->fMade[i];
    return nullptr;
}

// A pointer into the taken records follows its element into the new ones.
TPageFocusTarget* Carry(const TPageFocusState* state, const TPageFocusTarget* old, const TPageFocusTarget* oldMade,
                        int32_t oldCount)
{
    if (!old || old < oldMade || old >= oldMade + oldCount)
        return const_cast<TPageFocusTarget*>(old);
    return MadeOf(state, tova_pix(old->fItem), old->fPointerKind);
}

// The image target that the run of area targets from `target` stands before:
// an image's map areas are placed right ahead of it.
tova_pix MapImageAfter(TPageDepot* depot, tova_pix target)
{
    tova_pix image = TTree_Next(&depot->fTree, target);
    while (image && (TPageDepot_ReadEventTarget(depot, image).fFlag & TOVA_EVENTTARGET_MAPAREA))
        image = TTree_Next(&depot->fTree, image);
    return image;
}

// Kinds of the targets that only the virtual pointer reaches: a picture of
// the depot's image store (an image input among them), and an item reached
// through another depot item (an area, through its map's image).
enum : int32_t { kPointerNone = -1, kPointerImage = 0, kPointerItem = 1 };

struct PointerTarget {
    int32_t fKind;
    int32_t fInputType;
    tova_bool fSelectable;
    tova_pix fShown;  // a picture's page image
};

tova_bool ShownSelectable(TPageDepot* depot, tova_pix page_image)
{
    return page_image && TPageDepot_CanSelectImage(depot, TTree_Parent(&depot->fTree, page_image)) ? tova_true
                                                                                                  : tova_false;
}

PointerTarget PointerTargetOf(TPageDepot* depot, TPageImageIndex* images, tova_pix p, const TPageEventTarget& t)
{
    PointerTarget r{kPointerNone, -1, tova_false, tova_pix_nil};
    if (t.fFlag & TOVA_EVENTTARGET_MAPAREA) {
        // An area without a link leads nowhere: the pointer passes it too.
        if (!TPageDepot_EventTargetFocusable(t))
            return r;
        const tova_pix image = MapImageAfter(depot, p);
        const TPageEventTarget it = image ? TPageDepot_ReadEventTarget(depot, image) : TPageEventTarget{};
        r.fKind = kPointerItem;
        r.fSelectable =
            image ? ShownSelectable(depot, TPageDepot_IndexedPageImage(depot, images, it.fOutlineElement, it.fLayoutElement))
                  : tova_false;
        return r;
    }
    const tova_pix shown = TPageDepot_IndexedPageImage(depot, images, t.fOutlineElement, t.fLayoutElement);
    if (!shown)
        return r;
    r.fKind = kPointerImage;
    r.fShown = shown;
    if ((TPageDepot_ReadPageImage(depot, shown).fPageImageFlag & TOVA_PAGEIMAGE_IMAGEINPUT) ||
        (t.fFlag & TOVA_EVENTTARGET_CONTROL))
        r.fInputType = TOVA_PAGEINPUT_IMAGE;
    r.fSelectable = ShownSelectable(depot, shown);
    return r;
}

// A form control's target names its page input and the input's host
// control, so that the window's focus reaches the control.
void TakeInput(TBrowserPane* pane, TPageDepot* depot, const TPageEventTarget& t, TPageFocusTarget* m)
{
    TPageLayout* layout = (t.fFlag & TOVA_EVENTTARGET_CONTROL) ? TBrowserPane_PageLayout(pane) : nullptr;
    tova_pix input = layout ? TPageEditor_ElementPageInput(&layout->fEditor, tova_pix(t.fLayoutElement))
                            : tova_pix_nil;
    // An image button is laid out as a picture and a button element as the
    // box of its content: the input is its element's.
    if (!input)
        input = TPageDepot_BoxedElementInput(depot, t.fOutlineElement,
                                             (t.fFlag & TOVA_EVENTTARGET_BUTTON) ? tova_true : tova_false);
    if (!input)
        return;
    const TPageInput record = TPageDepot_ReadInput(depot, input);
    m->fInputType = record.fInputType;
    m->fInputFlags = ((record.fInputFlag & TOVA_PAGEINPUT_FLAG_DISABLED) ? kPageInputFlag_Disabled : 0) |
                     ((record.fInputFlag & TOVA_PAGEINPUT_FLAG_READONLY) ? kPageInputFlag_ReadOnly : 0);
    m->fControl = record.fHostWidget;
    m->fPageInput = input;
}

void LinkOrder(TPageDepot* depot, TPageFocusState* state, tova_pix first, tova_pix last, int32_t prevSlot)
{
    for (tova_pix p = first; p;) {
        const TPageEventTarget t = TPageDepot_ReadEventTarget(depot, p);
        if (TPageFocusTarget* made = MadeOf(state, p)) {
            made->fNeighbor[prevSlot] = MadeOf(state, t.fNeighbor[prevSlot]);
            made->fNeighbor[prevSlot + 1] = MadeOf(state, t.fNeighbor[prevSlot + 1]);
        }
        p = p == last ? tova_pix_nil : t.fNeighbor[prevSlot + 1];
    }
    // Forwards moves start at the first, backwards ones at the last.
    state->fHead[prevSlot + 1] = MadeOf(state, first);
    state->fHead[prevSlot] = MadeOf(state, last);
}

}  // namespace

tova_bool TPageDepot_TakeFocusTargets(TBrowserPane* pane, TPageDepot* depot)
{
    TPageFocusState* state = TPageDepot_FocusState(pane);
    if (!state || !depot)
        return tova_false;
    // Each event target gives the keys' target when it is focusable, and the
    // pointer's own right behind it, so that both keep tree order. The
    // pictures are learnt once: a page of thousands of them would otherwise
    // walk them all for each one.
    // Every target is read twice and its neighbours once, many to a page.
    const TTreeHold hold(&depot->fTree);
    TPageImageIndex images{};
    TPageDepot_LearnPageImages(depot, &images);
    int32_t count = 0;
    if (depot->fFocusTargetRoot)
        for (tova_pix p = TTree_FirstChild(&depot->fTree, depot->fFocusTargetRoot); p; p = TTree_Next(&depot->fTree, p)) {
            const TPageEventTarget t = TPageDepot_ReadEventTarget(depot, p);
            count += TPageDepot_EventTargetFocusable(t) ? 1 : 0;
            count += PointerTargetOf(depot, &images, p, t).fKind != kPointerNone ? 1 : 0;
        }
    TPageFocusTarget* made = nullptr;
    if (count > 0) {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        made = static_cast<TPageFocusTarget*>(tova_std_memory_zeroalloc(size_t(count) * sizeof(TPageFocusTarget)));
    }
    TPageFocusTarget* const oldMade = state->fMade;
    const int32_t oldCount = state->fMadeCount;
    state->fMade = made;
    state->fMadeCount = made ? count : 0;
    int32_t n = 0;
    auto take = [&](tova_pix p, const TPageEventTarget& t) {
        TPageFocusTarget* m = &made[n++];
        m->fStateFlags = t.fFlag;
        m->fRect = t.fBoundRect;
        m->fAnchorX = t.fRefX;
        m->fAnchorY = t.fRefY;
        m->fHidden = TPageDepot_IsEventTargetVisible(depot, p) ? 0 : 1;
        m->fItem = uintptr_t(p);
        m->fInputType = -1;
        m->fPointerKind = t.fType != TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET ? 1 : 0;
        TakeInput(pane, depot, t, m);
        return m;
    };
    if (made)
        for (tova_pix p = TTree_FirstChild(&depot->fTree, depot->fFocusTargetRoot); p && n < count;
             p = TTree_Next(&depot->fTree, p)) {
            const TPageEventTarget t = TPageDepot_ReadEventTarget(depot, p);
            if (TPageDepot_EventTargetFocusable(t))
                (void)take(p, t);
            const PointerTarget pt = PointerTargetOf(depot, &images, p, t);
            if (pt.fKind == kPointerNone || n >= count)
                continue;
            TPageFocusTarget* m = take(p, t);
            m->fPointerKind = 1;
            m->fInputType = pt.fInputType;
            m->fSelectable = pt.fSelectable ? 1 : 0;
            // A picture that is no target of the keys has no bounds of its
            // own: the pointer finds it where its page image lies.
            TPageLayout* layout = pt.fShown && TRect_IsEmpty(&m->fRect) ? TBrowserPane_PageLayout(pane) : nullptr;
            TRect place{};
            int32_t ring = 0;
            if (layout && TPageEditor_FocusTargetReplacedBounds(&layout->fEditor, TOVA_REPLACEDTARGET_IMAGE, pt.fShown,
                                                                &place, &ring, tova_false)) {
                m->fRect = place;
                m->fAnchorX = place.fX;
                const int64_t bottom = int64_t(place.fY) + place.fHeight;
                m->fAnchorY = bottom > INT_MAX ? INT_MAX : int32_t(bottom);
            }
        }
    TPageDepot_ForgetPageImages(&images);
    for (int32_t i = 0; i < 4; ++i)
        state->fHead[i] = nullptr;
    if (made) {
        LinkOrder(depot, state, depot->fFocusEnds[0], depot->fFocusEnds[1], TOVA_EVT_PREV);
        LinkOrder(depot, state, depot->fFocusEnds[2], depot->fFocusEnds[3], TOVA_EVT_PREV_ALT);
    }
    state->fFocused = Carry(state, state->fFocused, oldMade, oldCount);
    state->fLastFocused = Carry(state, state->fLastFocused, oldMade, oldCount);
    state->fReserved = Carry(state, state->fReserved, oldMade, oldCount);
    state->fPending = Carry(state, state->fPending, oldMade, oldCount);
    state->fPointer = Carry(state, state->fPointer, oldMade, oldCount);
    if (oldMade)
        tova_std_memory_free(oldMade);
    return made || count == 0 ? tova_true : tova_false;
}

void TPageDepot_SetTargetsControl(const TBrowserPane* pane, tova_pix input, void* control)
{
    TPageFocusState* state = input ? TPageDepot_KeptFocusState(pane) : nullptr;
    for (int32_t i = 0; state && i < state->fMadeCount; ++i)
        if (state->fMade[i].fPageInput == input)
            state->fMade[i].fControl = control;
}

void TPageDepot_DropFocusTargets(TBrowserPane* pane)
{
    TPageFocusState* state = TPageDepot_FocusState(pane);
    if (!state || !state->fMade)
        return;
    const TPageFocusTarget* const begin = state->fMade;
    const TPageFocusTarget* const end = begin + state->fMadeCount;
    auto inside = [&](const TPageFocusTarget* t) { return t >= begin && t < end; };
    for (int32_t i = 0; i < 4; ++i)
        if (inside(state->fHead[i]))
            state->fHead[i] = nullptr;
    if (inside(state->fFocused))
        state->fFocused = nullptr;
    if (inside(state->fLastFocused))
        state->fLastFocused = nullptr;
    if (inside(state->fReserved))
        state->fReserved = nullptr;
    if (inside(state->fPending))
        state->fPending = nullptr;
    if (inside(state->fPointer))
        state->fPointer = nullptr;
    tova_std_memory_free(state->fMade);
    state->fMade = nullptr;
    state->fMadeCount = 0;
}

tova_pix TPageDepot_TakenTargetPix(TBrowserPane* pane, const TPageFocusTarget* target)
{
    const TPageFocusState* state = TPageDepot_FocusState(pane);
    // Only targets taken from this page's depot name one of its items.
    if (!state || !target || target < state->fMade || target >= state->fMade + state->fMadeCount)
        return tova_pix_nil;
    return tova_pix(target->fItem);
}

TPageFocusTarget* TPageDepot_TakenTargetOf(TBrowserPane* pane, tova_pix target, tova_bool pointer)
{
    const TPageFocusState* state = target ? TPageDepot_KeptFocusState(pane) : nullptr;
    return state ? MadeOf(state, target, pointer != tova_false) : nullptr;
}

tova_pix TPageDepot_FocusTargetElement(TBrowserPane* pane, const TPageFocusTarget* target)
{
    TPageDepot* depot = TBrowserPane_PageDepot(pane);
    const tova_pix pix = TPageDepot_TakenTargetPix(pane, target);
    return depot && pix ? tova_pix(TPageDepot_ReadEventTarget(depot, pix).fOutlineElement) : tova_pix_nil;
}

tova_pix TPageDepot_FocusTargetOwner(TBrowserPane* pane, const TPageFocusTarget* target)
{
    TPageDepot* depot = TBrowserPane_PageDepot(pane);
    if (target && target->fPageInput && depot && TPageDepot_IsPageInput(depot, target->fPageInput))
        return TPageDepot_ReadInput(depot, target->fPageInput).fElement;
    return target ? TPageDepot_FocusTargetElement(pane, target) : tova_pix_nil;
}

int32_t TPageFocusTarget_Kind(const TPageFocusTarget* target)
{
    if (!target)
        return -1;
    if (!target->fPointerKind)
        return kPageFocusTargetKind_Keys;
    return (target->fStateFlags & TOVA_EVENTTARGET_MAPAREA) ? kPageFocusTargetKind_Item : kPageFocusTargetKind_Image;
}

namespace {

// Whether the layout element lies inside (or is) the ancestor.
bool Inside(const TPageEventTree* tree, uintptr_t element, uintptr_t ancestor)
{
    for (uintptr_t e = element; e && tree->fParent; e = tree->fParent(tree->fUser, e))
        if (e == ancestor)
            return true;
    return false;
}

// The first shown inline picture of the depot whose element lies inside the layout element.
tova_pix FirstPageImageInside(TPageDepot* depot, uintptr_t element)
{
    const TPageEventTree* tree = depot->fEventTree;
    if (!tree || !element || !depot->fInclusionRoot)
        return tova_pix_nil;
    for (tova_pix inc = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); inc; inc = TTree_Next(&depot->fTree, inc)) {
        if (TPageDepot_InclusionType(depot, inc) != TOVA_PAGEINCL_TYPE_IMAGE)
            continue;
        for (tova_pix p = TTree_FirstChild(&depot->fTree, inc); p; p = TTree_Next(&depot->fTree, p)) {
            const TPageImage image = TPageDepot_ReadPageImage(depot, p);
            if (image.fKind == TOVA_PAGEIMAGE_INLINE && !(image.fPageImageFlag & TOVA_PAGEIMAGE_DROPPED) &&
                Inside(tree, image.fElement, element))
                return p;
        }
    }
    return tova_pix_nil;
}

}  // namespace

tova_pix TPageDepot_FocusTargetPageImage(TBrowserPane* pane, const TPageFocusTarget* target)
{
    TPageDepot* depot = TBrowserPane_PageDepot(pane);
    const tova_pix pix = TPageDepot_TakenTargetPix(pane, target);
    if (!depot || !pix)
        return tova_pix_nil;
    const int32_t kind = TPageFocusTarget_Kind(target);
    // An area shows its map's picture, which stands right behind its areas.
    const tova_pix holder = kind == kPageFocusTargetKind_Item ? MapImageAfter(depot, pix) : pix;
    if (!holder)
        return tova_pix_nil;
    const TPageEventTarget t = TPageDepot_ReadEventTarget(depot, holder);
    const tova_pix own = TPageDepot_ElementPageImage(depot, t.fOutlineElement, t.fLayoutElement);
    // A link or button of the keys may hold its picture instead of being one.
    return own || kind != kPageFocusTargetKind_Keys ? own : FirstPageImageInside(depot, t.fLayoutElement);
}

namespace {

// The link listener of a focus target (an area target's is its AREA element's), nil when none.
tova_pix LinkListener(TBrowserPane* pane, const TPageFocusTarget* target, TPageDepot** out_depot)
{
    TPageDepot* depot = TBrowserPane_PageDepot(pane);
    const tova_pix pix = TPageDepot_TakenTargetPix(pane, target);
    *out_depot = depot;
    if (!depot || !pix)
        return tova_pix_nil;
    tova_pix owner = pix;
    const TPageEventTarget t = TPageDepot_ReadEventTarget(depot, pix);
    const TPageEventTree* tree = depot->fEventTree;
    if ((t.fFlag & TOVA_EVENTTARGET_MAPAREA) && tree && tree->fEventTarget && t.fLayoutElement)
        owner = tree->fEventTarget(tree->fUser, t.fLayoutElement);
    return owner ? TPageDepot_FindListener(depot, owner, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_SRC) : tova_pix_nil;
}

}  // namespace

TFixedString TPageDepot_FocusTargetLinkURL(TBrowserPane* pane, const TPageFocusTarget* target)
{
    TPageDepot* depot = nullptr;
    const tova_pix link = LinkListener(pane, target, &depot);
    return link ? TFixedString{uint32_t(TPageDepot_ReadListener(depot, link).fValue)} : tova_handle_nil;
}

TFixedString TPageDepot_FocusTargetLinkTarget(TBrowserPane* pane, const TPageFocusTarget* target)
{
    TPageDepot* depot = nullptr;
    const tova_pix link = LinkListener(pane, target, &depot);
    return link ? TFixedString{uint32_t(TPageDepot_ReadListener(depot, link).fValue2)} : tova_handle_nil;
}

namespace {

// A started page's depot with the layout's tree behind it, else none.
TPageDepot* EventDepot(TBrowserPane* pane)
{
    TPageDepot* depot = pane && (TBrowserPane_Flags(pane) & TOVA_PANE_STARTED) ? TBrowserPane_PageDepot(pane) : nullptr;
    return depot && depot->fEventTree ? depot : nullptr;
}

}  // namespace

tova_bool TPageDepot_SendFocusTargetEvent(TBrowserPane* pane, const TPageFocusTarget* target, int32_t type)
{
    TPageDepot* depot = EventDepot(pane);
    const tova_pix pix = TPageDepot_TakenTargetPix(pane, target);
    if (!depot || !pix)
        return tova_false;
    const TPageEventTarget record = TPageDepot_ReadEventTarget(depot, pix);
    return TPageDepot_SendElementEvent(depot, record.fLayoutElement, type) ? tova_true : tova_false;
}

tova_bool TPageDepot_SendDocumentEvent(TBrowserPane* pane, int32_t type)
{
    TPageDepot* depot = EventDepot(pane);
    if (!depot || !pane->fPageContent || !depot->fEventTree->fElementRoot)
        return tova_false;
    const uintptr_t root = depot->fEventTree->fElementRoot(depot->fEventTree->fUser);
    return TPageDepot_SendElementEvent(depot, root, type) ? tova_true : tova_false;
}

void TBrowserPane_UpdateFocusTargets(TBrowserPane* pane)
{
    TPageDepot* depot = TBrowserPane_PageDepot(pane);
    if (!depot || !depot->fEventTree)
        return;
    TPageDepot_UpdateAllBounds(depot);
    // Without memory the keys find no targets on this page; the page itself
    // stands. The focus comes back once the page's positioning is finished.
    (void)TPageDepot_TakeFocusTargets(pane, depot);
}

// ---- Keeping and choosing the focus --------------------------------------------------------------

namespace {

TBrowserPane* PaneOf(const TPageDepot* depot) { return depot ? depot->fPane : nullptr; }

bool KeepsFocusInView(TBrowserPane* pane) { return (TBrowserPane_Flags(pane) & TOVA_PANE_KEEP_FOCUS_IN_VIEW) != 0; }

bool InView(TBrowserPane* pane, const TPageFocusTarget* target)
{
    return TPageDepot_IsFocusTargetInView(pane, target, 0, 0, nullptr) != 0;
}

// The window's focus change moves the focus of the pane that has the
// window's; another pane only notes its target for when it gets it.
void GiveFocus(TBrowserPane* pane, TPageFocusState* state, TPageFocusTarget* target)
{
    TBrowserWindow* window = TBrowserPane_Window(pane);
    if (window && TBrowserWindow_FocusedPane(window) == pane) {
        (void)TBrowserWindow_ChangeFocus(window, pane, target, 0, 0, 0);
        return;
    }
    if (state->fFocused)
        state->fLastFocused = state->fFocused;
    state->fFocused = target;
}

}  // namespace

int32_t TPageDepot_FocusTargetIndex(TPageDepot* depot)
{
    TBrowserPane* pane = PaneOf(depot);
    const tova_pix focused = TPageDepot_TakenTargetPix(pane, TBrowserPane_FocusedTarget(pane));
    if (!focused || !depot->fFocusTargetRoot)
        return -1;
    int32_t index = 0;
    for (tova_pix p = TTree_FirstChild(&depot->fTree, depot->fFocusTargetRoot); p; p = TTree_Next(&depot->fTree, p), ++index)
        if (p == focused)
            return index;
    return -1;
}

tova_pix TPageDepot_FocusTargetAt(TPageDepot* depot, int32_t index)
{
    if (!depot || index < 0 || !depot->fFocusTargetRoot)
        return tova_pix_nil;
    tova_pix p = TTree_FirstChild(&depot->fTree, depot->fFocusTargetRoot);
    for (; p && index > 0; --index)
        p = TTree_Next(&depot->fTree, p);
    return p;
}

void TPageDepot_SaveFocusIndex(TBrowserPane* pane)
{
    TPageFocusState* state = TPageDepot_FocusState(pane);
    if (state)
        state->fSavedIndex = TPageDepot_FocusTargetIndex(TBrowserPane_PageDepot(pane));
}

namespace {

bool IsOutlineElement(TPageOutline* outline, tova_pix item)
{
    const int32_t type = item ? TPageOutline_ItemTypeID(outline, item) : -1;
    return type == TOVA_OUTLINE_TYPEID_ELEMENT || type == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT;
}

// Items not from the content (made by the parser or a script) have none.
int32_t OwnPosition(TPageOutline* outline, tova_pix item)
{
    const int32_t serial = item ? TPageOutline_ItemSerial(outline, item) : -1;
    return serial >= 0 ? serial : -1;
}

tova_pix PrecedingItem(TTree* tree, tova_pix item)
{
    tova_pix prev = TTree_Prev(tree, item);
    if (!prev)
        return TTree_Parent(tree, item);
    while (tova_pix last = TTree_LastChild(tree, prev))
        prev = last;
    return prev;
}

// `document_end` (-1 none) stands for an end that no following item gives.
void ElementRange(TPageOutline* outline, tova_pix element, int32_t document_end, int32_t* out_start,
                  int32_t* out_end)
{
    *out_start = *out_end = -1;
    if (!element)
        return;
    if (IsOutlineElement(outline, element)) {
        const int32_t own = OwnPosition(outline, element);
        if (own >= 0) {
            *out_start = *out_end = own;
            return;
        }
    }
    TTree* tree = &outline->fTree;
    for (tova_pix p = TTree_NextInOrder(tree, element, tova_pix_nil); p && *out_end < 0;
         p = TTree_NextInOrder(tree, p, tova_pix_nil))
        *out_end = OwnPosition(outline, p);
    for (tova_pix p = PrecedingItem(tree, element); p && *out_start < 0; p = PrecedingItem(tree, p))
        *out_start = OwnPosition(outline, p);
    if (*out_end < 0)
        *out_end = document_end;
    if (*out_start < 0 && *out_end >= 0)
        *out_start = 0;
}

}  // namespace

tova_bool TPageDepot_FocusTargetSourceRange(TPageDepot* depot, tova_pix target, int32_t* out_start, int32_t* out_end,
                                            int32_t* out_map_start, int32_t* out_map_end)
{
    *out_start = *out_end = *out_map_start = *out_map_end = -1;
    TPageOutline* outline = TBrowserPane_Outline(PaneOf(depot));
    if (!outline || !target)
        return tova_false;
    // Only a page that grows no further ends where its document ends.
    const int32_t document_end = (TBrowserPane_Flags(PaneOf(depot)) & TOVA_PANE_DOCUMENTS_STOPPED)
                                     ? TBrowserPane_DocumentEndPosition(PaneOf(depot))
                                     : -1;
    const TPageEventTarget t = TPageDepot_ReadEventTarget(depot, target);
    ElementRange(outline, tova_pix(t.fOutlineElement), document_end, out_start, out_end);
    if (t.fFlag & TOVA_EVENTTARGET_MAPAREA) {
        if (const tova_pix image = MapImageAfter(depot, target))
            ElementRange(outline, tova_pix(TPageDepot_ReadEventTarget(depot, image).fOutlineElement), document_end,
                         out_map_start, out_map_end);
    }
    return tova_true;
}

void TPageDepot_SaveSourcePosition(TBrowserPane* pane)
{
    TPageFocusState* state = TPageDepot_FocusState(pane);
    if (!state)
        return;
    TPageDepot* depot = TBrowserPane_PageDepot(pane);
    int32_t start = -1, end = -1, map_start = -1, map_end = -1;
    const tova_pix focused = TPageDepot_TakenTargetPix(pane, TBrowserPane_FocusedTarget(pane));
    if (depot && focused)
        (void)TPageDepot_FocusTargetSourceRange(depot, focused, &start, &end, &map_start, &map_end);
    state->fSavedSource = start >= 0 && start == end ? start : -1;
    state->fTracking = tova_pix_nil;
    state->fTrackingSource = -1;
    state->fTrackingFound = tova_false;
}

void TPageDepot_WeighTrackingTarget(TPageDepot* depot, tova_pix target)
{
    TBrowserPane* pane = PaneOf(depot);
    TPageFocusState* state = TPageDepot_KeptFocusState(pane);
    if (!state || state->fSavedSource < 0 || state->fTrackingFound || !target)
        return;
    TPageOutline* outline = TBrowserPane_Outline(pane);
    const tova_pix element = tova_pix(TPageDepot_ReadEventTarget(depot, target).fOutlineElement);
    if (!outline || !IsOutlineElement(outline, element))
        return;
    const int32_t s = OwnPosition(outline, element), p = state->fSavedSource;
    if (s < 0)
        return;
    if (s <= p) {
        state->fTracking = target;
        state->fTrackingSource = s;
        state->fTrackingFound = s == p ? tova_true : tova_false;
        return;
    }
    // The first target past the offset ends the search; a tie keeps the one before.
    state->fTrackingFound = tova_true;
    if (!state->fTracking || s - p < p - state->fTrackingSource) {
        state->fTracking = target;
        state->fTrackingSource = s;
    }
}

void TPageDepot_FocusTrackingTarget(TPageDepot* depot)
{
    TBrowserPane* pane = PaneOf(depot);
    TPageFocusState* state = TPageDepot_KeptFocusState(pane);
    if (!state)
        return;
    TPageFocusTarget* target = MadeOf(state, state->fTracking);
    if (target && InView(pane, target) && state->fFocused != target)
        GiveFocus(pane, state, target);
    state->fSavedSource = -1;
}

void TPageDepot_DropInvisibleFocus(TPageDepot* depot)
{
    TBrowserPane* pane = PaneOf(depot);
    TPageFocusState* state = TPageDepot_FocusState(pane);
    if (!state || !state->fFocused)
        return;
    TBrowserWindow* window = TBrowserPane_Window(pane);
    if (window && TBrowserWindow_FocusedPane(window) == pane) {
        (void)TBrowserWindow_ChangeFocus(window, pane, nullptr, 0, 0, 0);
        return;
    }
    state->fLastFocused = state->fFocused;
    state->fFocused = nullptr;
}

void TPageDepot_DropFocusOn(TPageDepot* depot, tova_pix target)
{
    TPageFocusState* state = target ? TPageDepot_KeptFocusState(PaneOf(depot)) : nullptr;
    if (!state)
        return;
    if (state->fFocused && tova_pix(state->fFocused->fItem) == target)
        TPageDepot_DropInvisibleFocus(depot);
    if (state->fLastFocused && tova_pix(state->fLastFocused->fItem) == target)
        state->fLastFocused = nullptr;
}

void TPageDepot_DropFocusOnElement(TPageDepot* depot, tova_pix element)
{
    TBrowserPane* pane = PaneOf(depot);
    TPageFocusState* state = element ? TPageDepot_KeptFocusState(pane) : nullptr;
    if (!state)
        return;
    if (state->fLastFocused && TPageDepot_FocusTargetOwner(pane, state->fLastFocused) == element)
        state->fLastFocused = nullptr;
    if (state->fFocused && TPageDepot_FocusTargetOwner(pane, state->fFocused) == element)
        TPageDepot_DropInvisibleFocus(depot);
}

namespace {

void RestoreFocusTarget(TPageDepot* depot, TBrowserPane* pane, TPageFocusState* state)
{
    const bool keep = KeepsFocusInView(pane);
    if (keep && state->fFocused && (!TPageFocusTarget_Participates(state->fFocused) || !InView(pane, state->fFocused)))
        TPageDepot_DropInvisibleFocus(depot);
    if (state->fFocused) {
        state->fSavedIndex = -1;
        return;
    }
    const tova_pix pix = state->fTracking ? state->fTracking : TPageDepot_FocusTargetAt(depot, state->fSavedIndex);
    TPageFocusTarget* candidate = MadeOf(state, pix);
    if (candidate && keep && !InView(pane, candidate))
        candidate = nullptr;
    state->fSavedIndex = -1;
    state->fSavedSource = -1;
    state->fTracking = tova_pix_nil;
    if (candidate)
        GiveFocus(pane, state, candidate);
    else if (keep && depot->fClass && depot->fClass->fFocusInitialProc)
        depot->fClass->fFocusInitialProc(depot);
    else if (keep)
        TPageDepot_FocusInitial(depot);
}

}  // namespace

void TPageDepot_RestoreFocus(TPageDepot* depot)
{
    TBrowserPane* pane = PaneOf(depot);
    TPageFocusState* state = TPageDepot_FocusState(pane);
    if (!state)
        return;
    const TPageFocusTarget* was = state->fFocused;
    RestoreFocusTarget(depot, pane, state);
    // A focus that moved is drawn in the browser's next round.
    if (state->fFocused != was)
        if (TBrowser* browser = TBrowserPane_Browser(pane))
            browser->fBrowserFlag |= TOVA_BROWSER_RUN_AGAIN;
}

tova_pix TPageDepot_NextFocusTargetInView(TPageDepot* depot, tova_pix from, int32_t direction, int32_t dx, int32_t dy,
                                          tova_bool* out_in_view, TRect* out_bounds)
{
    TBrowserPane* pane = PaneOf(depot);
    TRect view;
    TBrowserPane_PageView(pane, &view);
    TRect_Offset(&view, dx, dy);
    TRect bounds{};
    const tova_pix next = TPageDepot_NextFocusTarget(depot, from, direction, 0, 0, &view, out_in_view, &bounds);
    // A scroll stops at the page's ends: the laid-out page judges where it would leave the view.
    TPageLayout* layout = next && out_in_view ? TBrowserPane_PageLayout(pane) : nullptr;
    if (layout && (layout->fFlags & TOVA_LAYOUT_STARTED))
        *out_in_view = TPageEditor_IsRectInView(&layout->fEditor, &bounds, dx, dy);
    if (out_bounds)
        *out_bounds = bounds;
    return next;
}

void TPageDepot_FocusInitial(TPageDepot* depot)
{
    TBrowserPane* pane = PaneOf(depot);
    TPageFocusState* state = TPageDepot_FocusState(pane);
    if (!state)
        return;
    TRect view;
    TBrowserPane_PageView(pane, &view);
    tova_bool in_view = tova_false;
    TRect bounds;
    tova_pix chosen = tova_pix_nil;
    if (depot->fTabIndexOrder && (depot->fFocusOrderMode & TOVA_FOCUSORDER_DOCUMENT)) {
        // From a focus with a positive tab index on to the next such one.
        const TPageFocusTarget* from = state->fFocused ? state->fFocused : state->fLastFocused;
        const tova_pix from_pix = TPageDepot_TakenTargetPix(pane, from);
        if (from_pix && TPageDepot_ReadEventTarget(depot, from_pix).fTabIndex > 0) {
            const tova_pix next =
                TPageDepot_NextFocusTarget(depot, from_pix, TOVA_EVT_NEXT, 0, 0, &view, &in_view, &bounds);
            if (next && in_view && TPageDepot_ReadEventTarget(depot, next).fTabIndex != 0)
                chosen = next;
        }
        if (!chosen) {
            chosen = TPageDepot_FirstTabTarget(depot, &view, &in_view, &bounds, tova_false);
            if (!in_view)
                chosen = tova_pix_nil;
        }
    }
    if (!chosen) {
        chosen = TPageDepot_NextFocusTarget(depot, tova_pix_nil, TOVA_EVT_NEXT, 0, 0, &view, &in_view, &bounds);
        if (!in_view)
            chosen = tova_pix_nil;
    }
    if (TPageFocusTarget* target = MadeOf(state, chosen)) {
        if (state->fTracking && MadeOf(state, state->fTracking) == state->fFocused)
            state->fTracking = tova_pix_nil;
        GiveFocus(pane, state, target);
    }
}

namespace {

// A focused button or check mark acts as when the pointer clicks it: its
// click listeners toggle a check box, check a radio's group or reset a form.
bool ActivateFocusedInput(TBrowserPane* pane, const TPageFocusTarget* target)
{
    TPageDepot* depot = target && target->fPageInput ? TBrowserPane_PageDepot(pane) : nullptr;
    if (!depot || !TPageDepot_IsPageInput(depot, target->fPageInput))
        return false;
    switch (TPageDepot_ReadInput(depot, target->fPageInput).fInputType) {
    case TOVA_PAGEINPUT_CHECKBOX:
    case TOVA_PAGEINPUT_RADIO:
    case TOVA_PAGEINPUT_SUBMIT:
    case TOVA_PAGEINPUT_RESET:
    case TOVA_PAGEINPUT_IMAGE:
    case TOVA_PAGEINPUT_BUTTON:
        TPageDepot_ClickInput(depot, target->fPageInput);
        return true;
    case TOVA_PAGEINPUT_SELECT:
    case TOVA_PAGEINPUT_FILE: {
        // A control focused again opens: a drop-down shows its list, a list
        // box takes the keys, a file field asks the user for a file. A
        // host's own select has the keys already.
        void* control = TPageDepot_ReadInput(depot, target->fPageInput).fHostWidget;
        if (!control)
            return false;
        TBrowserPane_AWSFocusControl(pane, control);
        return true;
    }
    default:
        return false;
    }
}

// The frame a link of the pane's page loads into: the frame its target
// names (its own pane without a name), none for the window's root pane, a
// name no frame has, or "_blank".
TBrowserPane* LinkTargetPane(TBrowserWindow* window, TBrowserPane* pane, TFixedString name)
{
    // No name reads as the empty one, which names the link's own pane.
    const TURLStringText given(name);
    TBrowserPane* found = TBrowserWindow_FindTargetPane(window, pane, given.Text());
    return found && found != &window->fRootPane ? found : nullptr;
}

// A link is clicked as the pointer would click it: its handlers hear the
// click first and may keep it from being followed; the click's default
// action follows it (into the frame it names, as a step of the window's
// history), or hands it to the listener its page gave it (a viewer's page
// hands its links to the host).
bool ActivateLinkByEvent(TBrowserPane* pane, const TPageFocusTarget* target)
{
    TPageDepot* depot = TBrowserPane_PageDepot(pane);
    const tova_pix pix = depot ? TPageDepot_TakenTargetPix(pane, target) : tova_pix_nil;
    if (!pix)
        return false;
    const TPageEventTarget t = TPageDepot_ReadEventTarget(depot, pix);
    if (!(t.fFlag & (TOVA_EVENTTARGET_LINK | TOVA_EVENTTARGET_VISITED)) || !t.fLayoutElement)
        return false;
    return TPageDepot_SendElementEvent(depot, t.fLayoutElement, TOVA_PAGEEVENT_TYPEID_CLICK) == 1;
}

// A focused frame's element takes the keys into the frame's page, where
// its own fields and links are; the editor's activation does the move.
bool ActivateFrameTarget(TBrowserPane* pane, const TPageFocusTarget* target)
{
    TPageDepot* depot = TBrowserPane_PageDepot(pane);
    TPageEditor* editor = TBrowserPane_StartedPageEditor(pane);
    const tova_pix pix = depot && editor ? TPageDepot_TakenTargetPix(pane, target) : tova_pix_nil;
    if (!pix)
        return false;
    const TPageEventTarget t = TPageDepot_ReadEventTarget(depot, pix);
    if (!(t.fFlag & TOVA_EVENTTARGET_FRAME) || !t.fLayoutElement)
        return false;
    TBrowserWindow* window = pane->fWindow;
    TBrowserPane* before = window ? TBrowserWindow_FocusedPane(window) : nullptr;
    TPageEditor_Activate(editor, tova_pix(t.fLayoutElement), tova_pix_nil, nullptr);
    return window && TBrowserWindow_FocusedPane(window) != before;
}

}  // namespace

int32_t TBrowser_WindowActivateFocus(TBrowser* browser, TBrowserWindow* window)
{
    TBrowserPane* pane = window ? TBrowserWindow_FocusedPane(window) : nullptr;
    const TPageFocusTarget* focused = TBrowserPane_FocusedTarget(pane);
    const TFixedString url = TPageDepot_FocusTargetLinkURL(pane, focused);
    const int32_t length = url ? TFixedString_Length(url) : 0;
    if (!browser)
        return 0;
    if (length <= 0)
        return ActivateFocusedInput(pane, focused) || ActivateLinkByEvent(pane, focused) ||
                       ActivateFrameTarget(pane, focused)
                   ? 1
                   : 0;
    if (ActivateLinkByEvent(pane, focused))
        return 1;
    // A page that takes no click (its depot not started) has its link
    // followed here.
    char* text = nullptr;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
        text = static_cast<char*>(tova_std_memory_alloc(size_t(length) + 1));
    }
    if (!text)
        return 0;
    const auto* block = static_cast<const char*>(tova_std_handle_lock(url));
    if (block)
        std::memcpy(text, block + TOVA_FIXEDSTRING_TEXT, size_t(length));
    tova_std_handle_unlock(url);
    text[block ? length : 0] = 0;
    // A link names the frame it loads into; without a name, or on a page
    // that is no frame, it loads into the whole window.
    TBrowserPane* frame = block ? LinkTargetPane(window, pane, TPageDepot_FocusTargetLinkTarget(pane, focused))
                                : nullptr;
    // The page the link is on is the origin of its request.
    TRequestOrigin anchor;
    TRequestOrigin_Clear(&anchor);
    TRequestOrigin_Set(&anchor, TOVA_ORIGIN_ANCHOR, 0, TPageDepot_FocusTargetElement(pane, focused));
    const int32_t result =
        !block ? 0
        : frame ? TBrowser_WindowFrameLocation(browser, window, frame, url, pane->fPageContent)
                : TBrowser_WindowFollowLink(browser, window, text, pane->fPageContent, &anchor);
    tova_std_memory_free(text);
    return result ? 1 : 0;
}
