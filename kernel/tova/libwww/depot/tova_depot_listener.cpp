// Page depot: event targets, listeners, the event queue and its dispatch.
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot_timer.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_script.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_page_depot_map.h"
#include "tova/libwww/layout/tova_layout.h"

#include <climits>
#include <initializer_list>
#include <cstring>

#include "tova/libwww/depot/tova_depot_actions.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/depot/tova_depot_scripthost.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/depot/tova_page_depot_map.h"

namespace {

// Keeps a page's event targets, their listeners and its event queue as items of the depot's tree,
// and carries each queued event along the page's nodes. An event is posted with a record. The head
// of the queue is dispatched at once unless another event is running; otherwise it waits for the
// step function, which works from the head. Dispatch keeps its node, phase and listener cursor in
// the queue entry, so an event can stop half way and resume, and removing a listener or element
// can correct an entry in progress. The same targets also carry the bounds and neighbour links
// that make up the two focus orders: measuring bounds clears the links, and the orders are then
// built again.
constexpr uint32_t B = TOVA_PAGEEVENT_BUBBLES, C = TOVA_PAGEEVENT_CANCELABLE;

// The table is indexed by event id, so entry n must hold id n: lookups return the address of the
// entry without searching. The second value holds the flags an event of that type starts with.
// Entry 18, for example, can be cancelled but does not bubble.
constexpr TPageEventType kTypes[TOVA_PAGEEVENT_TYPES] = {
    {0, B},      {1, B},      {2, B | C},  {3, B | C},  {4, B | C},  {5, B | C},  {6, B | C},  {7, B | C},
    {8, B},      {9, B | C},  {10, B | C}, {11, B | C}, {12, 0},     {13, 0},     {14, B},     {15, B},
    {16, B},     {17, B},     {18, C},     {19, C},     {20, 0},     {21, 0},     {22, B},     {23, B},
    {24, B},     {25, 0},     {26, B | C}, {27, B | C}, {28, B | C}, {29, 0},     {30, B},     {31, B},
    {32, B | C}, {33, B | C},
};
// Names stand at the same index as their types above, so a new type needs an entry at the same
// place in both tables. Index 18 gives "submit", the name that belongs to the type entry with id
// 18.
constexpr const char* kNames[TOVA_PAGEEVENT_TYPES] = {
    "DOMFocusIn", "DOMFocusOut", "DOMActivate", "click",         "dblclick",   "mousedown",    "mouseup",
    "mouseover",  "mousemove",   "mouseout",    "mousewheel",    "contextmenu", "load",        "unload",
    "abort",      "error",       "select",      "change",        "submit",     "reset",        "focus",
    "blur",       "resize",      "scroll",      "wml_action",    "pick",       "keypress",     "keydown",
    "keyup",      "script_scheme", "smil_begin", "smil_end",     "DOMMouseScroll", "user",
};

// The accept bit of each event type a bit-set listener can select.
uint32_t AcceptBit(int32_t type)
{
    // The cases are ids from the type table: 20 is focus, 21 blur, 5 mousedown, 6 mouseup, 9
    // mouseout, 2 DOMActivate and 7 mouseover. Other types give 0, so a bit-set listener hears
    // them only through its accept-all bit.
    switch (type) {
    case 20: return 0x200;
    case 21: return 0x400;
    case 5: return 0x800;
    case 6: return 0x1000;
    case 9: return 0x2000;
    case 2: return 0x4000;
    case 7: return 0x8000;
    default: return 0;
    }
}

// Measured after each finished event, not during one: a single long dispatch can run past it. It
// decides when the step hands control back while events still wait.
constexpr int32_t kStepBudgetMs = 100;

// The result is a copy. Changes made to the record afterwards do not show in it, so code that runs
// a listener must read again.
TPageListener ReadListener(TPageDepot* depot, tova_pix pix) { return TTree_ReadItem<TPageListener>(&depot->fTree, pix); }

// Applies the change to the record in place while the item is locked, so fields the change does
// not touch keep their current values. When the lock gives nothing the change is skipped without a
// report.
template <typename Change>
void UpdateTarget(TPageDepot* depot, tova_pix pix, Change change)
{
    auto* r = static_cast<TPageEventTarget*>(TTree_LockItem(&depot->fTree, pix));
    if (r) change(r);
    TTree_UnlockItem(&depot->fTree, pix);
}

// The in-place counterpart for queue entries. It suits code that alters one field of an event
// whose dispatch may be in progress, where writing back a whole older copy would undo the cursor
// or flags set meanwhile.
template <typename Change>
void UpdateEvent(TPageDepot* depot, tova_pix pix, Change change)
{
    auto* r = static_cast<TPageEventRecord*>(TTree_LockItem(&depot->fTree, pix));
    if (r) change(r);
    TTree_UnlockItem(&depot->fTree, pix);
}

// The tree is nil until a layout has set one. The helpers below answer for that case themselves,
// so a walk without a tree simply ends.
const TPageEventTree* Tree(const TPageDepot* depot) { return depot->fEventTree; }

// Gives 0 at the top of the tree, for node 0 and when no tree is set. Every upward loop here
// relies on that 0 to end.
uintptr_t Parent(const TPageDepot* depot, uintptr_t node)
{
    const TPageEventTree* t = Tree(depot);
    return t && node ? t->fParent(t->fUser, node) : 0;
}

// A missing tree or node counts as the "other" kind, neither element nor root, so state changes
// and target lookups leave it alone.
int32_t Kind(const TPageDepot* depot, uintptr_t node)
{
    const TPageEventTree* t = Tree(depot);
    return t && node ? t->fKind(t->fUser, node) : TOVA_EVENTNODE_OTHER;
}

// Only elements are asked for a target. Any other kind of node yields nil, and the dispatch passes
// through it to the next node.
tova_pix TargetOf(const TPageDepot* depot, uintptr_t node)
{
    const TPageEventTree* t = Tree(depot);
    return t && node && t->fKind(t->fUser, node) == TOVA_EVENTNODE_ELEMENT ? t->fEventTarget(t->fUser, node)
                                                                          : tova_pix_nil;
}

bool IsUnder(const TPageDepot* depot, uintptr_t node, uintptr_t top)
{
    // The climb starts at the node itself, so a node counts as being under itself, while node 0 is
    // under nothing. The parent links must still lead up to the top when this is asked; once an
    // element has been unlinked, its descendants no longer reach its old ancestors.
    for (uintptr_t n = node; n; n = Parent(depot, n))
        if (n == top) return true;
    return false;
}


// The element states that the event changes, from its target up: a page
// with a capture listener starts its walk at the root, yet what the user
// pressed or points at is the target.
void UpdateElementStates(TPageDepot* depot, const TPageEventRecord& event)
{
    const TPageEventTree* t = Tree(depot);
    // Reading and writing the state are both needed, since each step compares the old state with
    // the new one.
    if (!t || !t->fState || !t->fSetState) return;
    const int32_t type = event.fEventType->fID;
    bool first = true;
    // The climb ends at the first node that is not an element. A target that is itself no element
    // therefore changes no state at all.
    for (uintptr_t node = event.fTarget; node && Kind(depot, node) == TOVA_EVENTNODE_ELEMENT;
         node = Parent(depot, node), first = false) {
        const uint16_t was = t->fState(t->fUser, node);
        uint16_t now = was;
        bool go_on = true;
        switch (type) {
        case TOVA_PAGEEVENT_TYPEID_DOMACTIVATE: now |= TOVA_ELEMENTSTATE_ACTIVE; break;
        case TOVA_PAGEEVENT_TYPEID_MOUSEDOWN:
            // With the state lock the press leaves the state as it was, and the unchanged state
            // then ends the climb at the target.
            if (!event.fStateLock) now |= TOVA_ELEMENTSTATE_PRESSED | TOVA_ELEMENTSTATE_ACTIVE;
            break;
        case TOVA_PAGEEVENT_TYPEID_MOUSEUP:
            if (!event.fStateLock) {
                now &= ~TOVA_ELEMENTSTATE_PRESSED;
                // A focused element stays active after the release. With pressed, active and focus
                // set, a mouse up leaves active and focus; without focus both pressed and active
                // go.
                if (!(now & TOVA_ELEMENTSTATE_FOCUS)) now &= ~TOVA_ELEMENTSTATE_ACTIVE;
            }
            break;
        case TOVA_PAGEEVENT_TYPEID_MOUSEOVER: now |= TOVA_ELEMENTSTATE_HOVER; break;
        case TOVA_PAGEEVENT_TYPEID_MOUSEOUT: now &= ~TOVA_ELEMENTSTATE_HOVER; break;
        case TOVA_PAGEEVENT_TYPEID_FOCUS:
            // Focus belongs to the target alone, so the climb ends here and no ancestor gets the
            // bit.
            if (first) now |= TOVA_ELEMENTSTATE_FOCUS;
            go_on = false;
            break;
        case TOVA_PAGEEVENT_TYPEID_BLUR: {
            if (first) now &= ~TOVA_ELEMENTSTATE_FOCUS;
            // Active goes with the focus only when the element is not held down.
            const bool clears_active = !(now & TOVA_ELEMENTSTATE_PRESSED) && (now & TOVA_ELEMENTSTATE_ACTIVE);
            // Example: a target with focus and active, not pressed, loses both and the climb goes
            // on; a parent that has active loses it too; the first ancestor without active ends
            // the climb. If the target is pressed, it loses only its focus and the climb ends
            // there.
            if (clears_active) now &= ~TOVA_ELEMENTSTATE_ACTIVE;
            go_on = clears_active;
            break;
        }
        default: return;
        }
        if (now != was) t->fSetState(t->fUser, node, now);
        // An element whose state did not change ends the climb, on the view that its ancestors
        // already agree with it. Moving the pointer into a child of a hovered block sets hover on
        // the child, finds the block already hovered and stops there.
        if (!go_on || now == was) return;
    }
}

bool Accepts(const TPageListener& l, const TPageEventRecord& event, int32_t type)
{
    // The accepted-type field has two readings. With the accept-bits flag it is a set of bits, so
    // a mousedown, id 5, is matched against 0x800. Without the flag it is a single event id and
    // must be equal.
    if (l.fFlags & TOVA_PAGELISTENER_ACCEPTBITS) {
        const uint32_t bits = uint32_t(l.fAcceptEventType);
        return (bits & TOVA_PAGELISTENER_ACCEPT_ALL) || (bits & AcceptBit(type));
    }
    if (l.fAcceptEventType != type) return false;
    // User events share one id and are told apart by name. A user listener that has no name
    // matches none of them.
    if (type == TOVA_PAGEEVENT_TYPEID_USER) return l.fEventName && l.fEventName == event.fEventTypeName;
    return true;
}

bool PhaseAllows(const TPageListener& l, int32_t phase)
{
    // Capture listeners run in the capturing phase alone; the others run at the target and while
    // bubbling. A capture listener on the target itself is therefore passed over, because the
    // phase there is at-target.
    const bool capture = (l.fFlags & TOVA_PAGELISTENER_CAPTURE) != 0;
    return phase == TOVA_PAGEEVENT_CAPTURING ? capture : !capture;
}

bool HasListenerFor(TPageDepot* depot, tova_pix target, int32_t type)
{
    // Listeners marked removed and bit-set listeners do not count, even one that accepts
    // everything. The dispatch asks this to decide whether a wheel event may go to the older
    // scroll listeners of the same target.
    for (tova_pix p = TTree_FirstChild(&depot->fTree, target); p; p = TTree_Next(&depot->fTree, p)) {
        const TPageListener l = ReadListener(depot, p);
        if (!(l.fFlags & (TOVA_PAGELISTENER_REMOVED | TOVA_PAGELISTENER_ACCEPTBITS)) && l.fAcceptEventType == type)
            return true;
    }
    return false;
}

// The click's default action puts a check box or radio group back as it
// was when a later listener prevents the click.
void NoteToggled(TPageDepot* depot, tova_pix checked_before)
{
    // The note is kept in the running event's queue entry, so a toggle made outside a dispatch has
    // nowhere to record it and needs no undoing by an event.
    if (!depot->fRunningEvent) return;
    TPageEventRecord running = TPageDepot_ReadEvent(depot, depot->fRunningEvent);
    // The first note wins. If a second listener toggles during the same event, the state to return
    // to is still the one from before the event.
    if (running.fQueueFlags & TOVA_PAGEEVENT_QUEUE_TOGGLED) return;
    running.fQueueFlags |= TOVA_PAGEEVENT_QUEUE_TOGGLED;
    running.fCheckedBefore = checked_before;
    TTree_WriteItem(&depot->fTree, depot->fRunningEvent, running);
}

// Runs one listener on a copy; the flags it set come back.
uint16_t RunListener(TPageDepot* depot, tova_pix pix, TPageEventRecord* event)
{
    TPageListener l = ReadListener(depot, pix);
    // The four result flags are cleared in the copy first, so whatever is set afterwards was set
    // by this run and not left over from an earlier event.
    l.fFlags &= ~(TOVA_PAGELISTENER_SUSPEND | TOVA_PAGELISTENER_THREAD | TOVA_PAGELISTENER_STOP |
                  TOVA_PAGELISTENER_PREVENT);
    // Marks this listener as running. Removing it during its own run resets the field to nil,
    // which is how the code after the switch learns that the item is gone.
    depot->fRunningListener = pix;
    switch (l.fEventListenerType) {
    case TOVA_PAGEEVENT_LISTENER_TYPE_CALLBACK:
        if (l.fValue) reinterpret_cast<TPageListenerProc>(l.fValue)(depot, pix, &l, event);
        break;
    case TOVA_PAGEEVENT_LISTENER_TYPE_RADIO:
        // The input is read again at each event and must still be a radio button, since the
        // listener keeps nothing but its handle.
        if (l.fValue && TPageDepot_ReadInput(depot, tova_pix(l.fValue)).fInputType == TOVA_PAGEINPUT_RADIO) {
            // The button checked so far has to be read before the new one is checked; afterwards
            // the group no longer tells which it was.
            const tova_pix before = TPageDepot_CheckedRadio(depot, tova_pix(l.fValue));
            TPageDepot_CheckRadio(depot, tova_pix(l.fValue));
            NoteToggled(depot, before);
        }
        break;
    case TOVA_PAGEEVENT_LISTENER_TYPE_CHECKBOX:
        if (l.fValue && TPageDepot_ReadInput(depot, tova_pix(l.fValue)).fInputType == TOVA_PAGEINPUT_CHECKBOX) {
            TPageDepot_ToggleCheckBox(depot, tova_pix(l.fValue));
            // A check box has no earlier button to name, so nil is noted; the toggled flag alone
            // records that there is something to put back.
            NoteToggled(depot, tova_pix_nil);
        }
        break;
    case TOVA_PAGEEVENT_LISTENER_TYPE_SRC:
        TPageDepot_FollowAnchor(depot, TTree_Parent(&depot->fTree, pix), pix, &l, event);
        break;
    case TOVA_PAGEEVENT_LISTENER_TYPE_ISMAP:
        TPageDepot_FollowIsmap(depot, TTree_Parent(&depot->fTree, pix), pix, &l, event);
        break;
    case TOVA_PAGEEVENT_LISTENER_TYPE_OBSERVESTATE:
        TPageDepot_ObserveState(depot, TTree_Parent(&depot->fTree, pix), pix, &l, event);
        break;
    case TOVA_PAGEEVENT_LISTENER_TYPE_MARQUEE:
        TPageDepot_ToggleMarquee(depot, tova_pix(l.fValue));
        break;
    default:
        // Scripts act through their own owners; a kind that carries only
        // data does nothing here.
        break;
    }
    // If the listener was removed while it ran, its handle may no longer name it, so nothing is
    // written. Otherwise only the four result flags are merged into the current record; other
    // changes made to it during the run, such as a removed mark, stay.
    if (depot->fRunningListener == pix) {
        auto* r = static_cast<TPageListener*>(TTree_LockItem(&depot->fTree, pix));
        if (r)
            r->fFlags = uint16_t((r->fFlags & ~(TOVA_PAGELISTENER_SUSPEND | TOVA_PAGELISTENER_THREAD |
                                                TOVA_PAGELISTENER_STOP | TOVA_PAGELISTENER_PREVENT)) |
                                 (l.fFlags & (TOVA_PAGELISTENER_SUSPEND | TOVA_PAGELISTENER_THREAD |
                                              TOVA_PAGELISTENER_STOP | TOVA_PAGELISTENER_PREVENT)));
        TTree_UnlockItem(&depot->fTree, pix);
    }
    // The flags come from the local copy, so a stop or prevent still takes effect when the
    // listener removed itself.
    return l.fFlags;
}

// Moves the cursors of queued events off a listener that goes away.
void ForgetListener(TPageDepot* depot, tova_pix listener)
{
    if (depot->fRunningListener == listener) depot->fRunningListener = tova_pix_nil;
    if (!depot->fEventQueueRoot) return;
    // The previous sibling must be read while the listener is still linked. With listeners 1, 2
    // and 3 and a cursor on 2, removing 2 moves the cursor to 1, and the next one found is 3. When
    // the first goes, the cursor becomes nil and the walk starts at the new first child.
    const tova_pix before = TTree_Prev(&depot->fTree, listener);
    for (tova_pix e = TTree_FirstChild(&depot->fTree, depot->fEventQueueRoot); e; e = TTree_Next(&depot->fTree, e))
        UpdateEvent(depot, e, [&](TPageEventRecord* r) {
            if (r->fCurrentListener == listener) r->fCurrentListener = before;
        });
}

// The browser that keeps the event's parameter holder.
TBrowser* HolderBrowser(const TPageDepot* depot) { return depot->fPane ? TBrowserPane_Browser(depot->fPane) : nullptr; }

void ReleaseEvent(const TPageDepot* depot, const TPageEventRecord& r)
{
    // Gives back the references that queueing took. The record itself is left as it is, so a
    // caller that keeps the entry must clear both fields or they would be given back twice.
    if (r.fEventTypeName) TFixedString_AddRefCount(r.fEventTypeName, -1);
    if (r.fParamHolderPix)
        if (TBrowser* browser = HolderBrowser(depot)) TBrowser_ReleaseParamHolder(browser, r.fParamHolderPix);
}

}  // namespace

const TPageEventType* TPageEventType_Of(int32_t id)
{
    // Ids come from outside the table too, such as -1 for none. Any id beyond the table gives nil,
    // which callers must check before reading flags.
    return id >= 0 && id < TOVA_PAGEEVENT_TYPES ? &kTypes[id] : nullptr;
}

const char* TPageEventType_Name(int32_t id) { return id >= 0 && id < TOVA_PAGEEVENT_TYPES ? kNames[id] : nullptr; }

int32_t TPageEventType_Find(const char* name, int32_t length)
{
    // The match is exact, including letter case. The length is compared first, so the name needs
    // no terminator and the comparison reads no more than the length given. An unknown name gives
    // -1, which the two lookups above answer with nil.
    for (int32_t id = 0; id < TOVA_PAGEEVENT_TYPES; ++id)
        if (int32_t(strlen(kNames[id])) == length && memcmp(kNames[id], name, size_t(length)) == 0) return id;
    return -1;
}

// ---- Event targets --------------------------------------------------------------------------

tova_pix TPageDepot_NewEventTarget(TPageDepot* depot, tova_pix layout_element, tova_pix outline_element,
                                   uint32_t flags)
{
    // Without a focus root there is no list to join, and nothing is allocated.
    if (!depot->fFocusTargetRoot) return tova_pix_nil;
    const tova_pix pix = TTree_NewZeroItem(&depot->fTree, int32_t(sizeof(TPageEventTarget)));
    if (!pix) return tova_pix_nil;
    TPageEventTarget t{};
    t.fType = TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET;
    t.fOutlineElement = outline_element;
    // A new target counts as empty until its bounds have been measured, because its rectangle is
    // still zero.
    t.fFlag = flags | TOVA_EVENTTARGET_EMPTY;
    t.fLayoutElement = layout_element;
    TTree_WriteItem(&depot->fTree, pix, t);
    // Appending keeps the targets in the order they were made. Code further down depends on
    // sibling order: the areas of a map image are looked for directly before the image.
    TTree_ChainChildAfter(&depot->fTree, depot->fFocusTargetRoot, TTree_LastChild(&depot->fTree, depot->fFocusTargetRoot),
                          pix);
    // Map areas are not weighed as the target that a kept focus state is searching for.
    if (!(flags & TOVA_EVENTTARGET_MAPAREA)) TPageDepot_WeighTrackingTarget(depot, pix);
    return pix;
}

TPageEventTarget TPageDepot_ReadEventTarget(TPageDepot* depot, tova_pix target)
{
    return TTree_ReadItem<TPageEventTarget>(&depot->fTree, target);
}

void TPageDepot_WriteEventTarget(TPageDepot* depot, tova_pix target, const TPageEventTarget& record)
{
    // Replaces the whole record. A copy that was read before another function changed the target
    // would undo that change, so read, alter and write without such calls between.
    TTree_WriteItem(&depot->fTree, target, record);
}

tova_bool TPageDepot_EventTargetFocusable(const TPageEventTarget& target)
{
    // All bits of the mask are compared, so the focusable bit must be set and every other bit the
    // mask covers must be clear.
    return (target.fFlag & TOVA_EVENTTARGET_FOCUSMASK) == TOVA_EVENTTARGET_FOCUSABLE ? tova_true : tova_false;
}

void TPageDepot_RemoveEventTarget(TPageDepot* depot, tova_pix target)
{
    const TPageEventTarget t = TPageDepot_ReadEventTarget(depot, target);
    // Out of both orders: the neighbours link past it. (The BREK06-2nd
    // handsets leave the alternative order alone while it is not built; a
    // link left into a target that goes could name a freed item once the
    // order is built again, so every link is taken out here.)
    for (int32_t order = 0; order < 4; order += 2) {
        // Order 0 uses links 0 and 1, order 2 uses links 2 and 3, each as previous and next. With
        // 1, 2 and 3 in a row, removing 2 makes 3 the next of 1 and 1 the previous of 3; at an end
        // the missing neighbour is nil.
        const tova_pix prev = t.fNeighbor[order], next = t.fNeighbor[order + 1];
        if (prev) UpdateTarget(depot, prev, [&](TPageEventTarget* r) { r->fNeighbor[order + 1] = next; });
        if (next) UpdateTarget(depot, next, [&](TPageEventTarget* r) { r->fNeighbor[order] = prev; });
    }
    for (tova_pix& end : depot->fFocusEnds)
        if (end == target) {
            // An end that goes is not replaced by its neighbour. The orders are marked stale
            // instead, so that the next update of all bounds builds them again, unless the depot's
            // class keeps its orders when a target drops.
            end = tova_pix_nil;
            if (!depot->fClass || !depot->fClass->fTargetDropKeepsOrders) depot->fFlag |= TOVA_DEPOT_FOCUS_STALE;
        }
    // A reload's tracking target that goes (its element made again) leaves
    // the search open for the targets made after it: kept, its handle would
    // name whatever target takes it next.
    if (TPageFocusState* state = depot->fPane ? TPageDepot_KeptFocusState(depot->fPane) : nullptr;
        state && state->fTracking == target) {
        state->fTracking = tova_pix_nil;
        state->fTrackingSource = -1;
        state->fTrackingFound = tova_false;
    }
    while (tova_pix l = TTree_FirstChild(&depot->fTree, target)) TPageDepot_RemoveListener(depot, l);
    // The item goes last. Each listener has first been removed on its own, which moves event
    // cursors off it and releases what it holds.
    TTree_Remove(&depot->fTree, target);
}

// ---- Listeners --------------------------------------------------------------------------------

namespace {

tova_pix NewListener(TPageDepot* depot, int16_t kind, const char* kind_name, uint16_t flags, int32_t accepted,
                     int32_t size = int32_t(sizeof(TPageListener)))
{
    // A caller may ask for a larger item to keep its own data behind the record. A smaller size is
    // raised to the record's, and the extra bytes start as zero.
    if (size < int32_t(sizeof(TPageListener))) size = int32_t(sizeof(TPageListener));
    const tova_pix pix = TTree_NewZeroItem(&depot->fTree, size);
    if (!pix) return tova_pix_nil;
    TPageListener l{};
    l.fEventListenerType = kind;
    l.fFlags = flags;
    l.fAcceptEventType = accepted;
    l.fKindName = kind_name;
    TTree_WriteItem(&depot->fTree, pix, l);
    return pix;
}

// A string the listener owns: a new reference, nil for none.
uintptr_t Hold(TFixedString s)
{
    // Every reference taken here is paired with a release when the listener is tidied or its
    // string replaced. An empty string becomes 0, which the release ignores.
    if (!s) return 0;
    TFixedString_AddRefCount(s, 1);
    return s.fId;
}

void Release(uintptr_t id)
{
    if (id) TFixedString_AddRefCount(TFixedString{uint32_t(id)}, -1);
}

// Kinds whose value (and second value) are strings the listener owns.
bool OwnsValue(int16_t kind)
{
    return kind == TOVA_PAGEEVENT_LISTENER_TYPE_SRC || kind == TOVA_PAGEEVENT_LISTENER_TYPE_USEMAP ||
           kind == TOVA_PAGEEVENT_LISTENER_TYPE_LABEL;
}

}  // namespace

TPageListener TPageDepot_ReadListener(TPageDepot* depot, tova_pix listener) { return ReadListener(depot, listener); }

void TPageDepot_AddListener(TPageDepot* depot, tova_pix target, tova_pix listener)
{
    TOVA_ASSERT_MSG(TPageDepot_ReadEventTarget(depot, target).fType == TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET,
                    "a listener for something other than an event target");
    // Listeners are appended and the dispatch walks from the first child, so they run in the order
    // they were added. One added during a dispatch behind the cursor's listener is still reached
    // by the same event.
    TTree_ChainChildAfter(&depot->fTree, target, TTree_LastChild(&depot->fTree, target), listener);
    const TPageListener l = ReadListener(depot, listener);
    UpdateTarget(depot, target, [&](TPageEventTarget* t) {
        if (depot->fFlag & TOVA_DEPOT_NO_FOCUS) t->fFlag |= TOVA_EVENTTARGET_NOTFOCUSABLE;
        if (l.fFlags & TOVA_PAGELISTENER_FOCUSABLE) t->fFlag |= TOVA_EVENTTARGET_FOCUSABLE;
    });
    // The depot-wide flag makes later events start at the root element instead of at their target.
    // It is set when the first capture listener is added, and removing a listener leaves it set.
    if (l.fFlags & TOVA_PAGELISTENER_CAPTURE) depot->fFlag |= TOVA_DEPOT_CAPTURE_LISTENERS;
}

void TPageDepot_RemoveListener(TPageDepot* depot, tova_pix listener)
{
    // The order matters: the cursors need the listener's siblings, tidying needs its record, and
    // the handle is of no use once the item is removed.
    ForgetListener(depot, listener);
    TPageDepot_TidyListener(depot, listener);
    TTree_Remove(&depot->fTree, listener);
}

tova_pix TPageDepot_FindListener(TPageDepot* depot, tova_pix target, tova_pix start, int32_t kind)
{
    // The search includes the start listener itself. To find a further one of the same kind, pass
    // the sibling after the last result; with nil it begins at the target's first listener.
    for (tova_pix p = start ? start : TTree_FirstChild(&depot->fTree, target); p; p = TTree_Next(&depot->fTree, p)) {
        const TPageListener l = ReadListener(depot, p);
        if (l.fEventListenerType == kind && !(l.fFlags & TOVA_PAGELISTENER_REMOVED)) return p;
    }
    return tova_pix_nil;
}

tova_pix TPageDepot_FindListenerByValue(TPageDepot* depot, tova_pix target, int32_t kind, int32_t accepted)
{
    // Narrows the search to listeners of the kind whose accepted field is exactly the given value.
    // For bit-set listeners that means the same set of bits, not an overlapping one.
    for (tova_pix p = TTree_FirstChild(&depot->fTree, target); p; p = TTree_Next(&depot->fTree, p)) {
        const TPageListener l = ReadListener(depot, p);
        if (l.fEventListenerType == kind && l.fAcceptEventType == accepted && !(l.fFlags & TOVA_PAGELISTENER_REMOVED))
            return p;
    }
    return tova_pix_nil;
}

tova_pix TPageDepot_NewCallbackListener(TPageDepot* depot, int32_t accepted, uint16_t flags, TPageListenerProc proc,
                                        TPageListenerTidyProc tidy, int32_t record_size)
{
    // The accepted value is either a set of bits within the mask or an id from -1, for none, up to
    // the last entry of the type table.
    if (flags & TOVA_PAGELISTENER_ACCEPTBITS)
        TOVA_ASSERT_MSG(!(uint32_t(accepted) & ~TOVA_PAGELISTENER_ACCEPT_MASK), "accept bits outside the mask");
    else
        TOVA_ASSERT_MSG(accepted >= -1 && accepted < TOVA_PAGEEVENT_TYPES, "an accepted type outside the table");
    const tova_pix pix =
        NewListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_CALLBACK, "CALLBACK", flags, accepted, record_size);
    if (!pix) return tova_pix_nil;
    auto* r = static_cast<TPageListener*>(TTree_LockItem(&depot->fTree, pix));
    // For this kind the first value is the procedure to run and the second the one called when the
    // listener is tidied. Without a first value the listener runs nothing; without a second,
    // tidying calls nothing.
    r->fValue = reinterpret_cast<uintptr_t>(proc);
    r->fValue2 = reinterpret_cast<uintptr_t>(tidy);
    TTree_UnlockItem(&depot->fTree, pix);
    return pix;
}

tova_pix TPageDepot_NewObserveStateListener(TPageDepot* depot, uint32_t accept_bits, uintptr_t value)
{
    TOVA_ASSERT_MSG(!(accept_bits & ~TOVA_PAGELISTENER_ACCEPT_MASK), "accept bits outside the mask");
    // The accept-bits flag has to go with the value, or the bits would be compared as a single
    // event id.
    const tova_pix pix = NewListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_OBSERVESTATE, "OBSERVESTATE",
                                     TOVA_PAGELISTENER_ACCEPTBITS, int32_t(accept_bits));
    if (!pix) return tova_pix_nil;
    auto* r = static_cast<TPageListener*>(TTree_LockItem(&depot->fTree, pix));
    r->fValue = value;
    TTree_UnlockItem(&depot->fTree, pix);
    return pix;
}

tova_pix TPageDepot_NewDOMListener(TPageDepot* depot, int32_t type, const char* name, int32_t length,
                                   uintptr_t function, uint16_t flags)
{
    TFixedString event_name{};
    // Only a user event is told apart by name, so for other types the name is ignored. A user
    // listener made without one matches no event.
    if (type == TOVA_PAGEEVENT_TYPEID_USER && name && length > 0) {
        event_name = FixedString_NewSS(name, length);
        if (!event_name) return tova_pix_nil;
    }
    const tova_pix pix =
        NewListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_DOM, "DOM", uint16_t(flags | TOVA_PAGELISTENER_COMPILED), type);
    if (!pix) {
        // The name was made before the listener, so its reference must be dropped here when there
        // is no item to hold it.
        if (event_name) TFixedString_AddRefCount(event_name, -1);
        return tova_pix_nil;
    }
    auto* r = static_cast<TPageListener*>(TTree_LockItem(&depot->fTree, pix));
    r->fEventName = event_name;
    // The script function lies in the second value. Tidying unlocks it in the script engine and
    // sets it to 0.
    r->fValue2 = function;
    TTree_UnlockItem(&depot->fTree, pix);
    return pix;
}

void TPageDepot_AddAcceptEvents(TPageDepot* depot, tova_pix target, uint32_t accept_bits, uintptr_t value)
{
    // A target keeps one state observer: later calls widen its bits and replace its value. Asking
    // for 0x200 and then 0x800 leaves a single listener with 0xA00, which hears both focus and
    // mousedown.
    tova_pix pix = TPageDepot_FindListener(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_OBSERVESTATE);
    if (!pix) {
        pix = TPageDepot_NewObserveStateListener(depot, accept_bits, value);
        if (pix) TPageDepot_AddListener(depot, target, pix);
        return;
    }
    auto* r = static_cast<TPageListener*>(TTree_LockItem(&depot->fTree, pix));
    r->fAcceptEventType = int32_t(uint32_t(r->fAcceptEventType) | accept_bits);
    r->fValue = value;
    TTree_UnlockItem(&depot->fTree, pix);
}

void TPageDepot_TidyListener(TPageDepot* depot, tova_pix listener)
{
    TPageListener l = ReadListener(depot, listener);
    // Each owned reference is released and its field then cleared in the record, so tidying the
    // same listener twice gives nothing back a second time.
    if (l.fEventName) TFixedString_AddRefCount(l.fEventName, -1);
    l.fEventName = TFixedString{};
    if (OwnsValue(l.fEventListenerType)) {
        Release(l.fValue);
        // An anchor's second value is its target name; a USEMAP's is the map
        // it was resolved to and a LABEL's its control, neither a string.
        if (l.fEventListenerType == TOVA_PAGEEVENT_LISTENER_TYPE_SRC) Release(l.fValue2);
        l.fValue = l.fValue2 = 0;
    }
    if (l.fEventListenerType == TOVA_PAGEEVENT_LISTENER_TYPE_DOM && l.fValue2) {
        // A script's function the listener held is let go in its engine.
        TPageScriptContext* context = depot->fPane ? depot->fPane->fScriptContext : nullptr;
        // Without a script context or a running engine there is nowhere to unlock the function,
        // and the handle is simply forgotten.
        if (context && context->fEngine)
            TPageDepot_ScriptHostOf(context)->fUnlockObject(context, uint32_t(l.fValue2));
        l.fValue2 = 0;
    }
    if (l.fEventListenerType == TOVA_PAGEEVENT_LISTENER_TYPE_CALLBACK && l.fValue2) {
        const auto tidy = reinterpret_cast<TPageListenerTidyProc>(l.fValue2);
        // The record is written with the tidy procedure already cleared before that procedure is
        // called, so a further tidy of this listener does not call it again. The return keeps the
        // older local copy from being written over what the procedure changed.
        l.fValue2 = 0;
        TTree_WriteItem(&depot->fTree, listener, l);
        tidy(depot, listener);
        return;
    }
    TTree_WriteItem(&depot->fTree, listener, l);
}

void TPageDepot_TidyAllListeners(TPageDepot* depot)
{
    // Covers the targets under both roots. The items stay linked; only what they hold outside the
    // tree is released, and the cleared fields let a later removal tidy them again without effect.
    for (const tova_pix root : {depot->fFocusTargetRoot, depot->fListenerTargetRoot}) {
        if (!root) continue;
        for (tova_pix t = TTree_FirstChild(&depot->fTree, root); t; t = TTree_Next(&depot->fTree, t))
            for (tova_pix l = TTree_FirstChild(&depot->fTree, t); l; l = TTree_Next(&depot->fTree, l))
                TPageDepot_TidyListener(depot, l);
    }
}

// ---- Events -----------------------------------------------------------------------------------

void TPageDepot_SetEventTree(TPageDepot* depot, const TPageEventTree* tree) { depot->fEventTree = tree; }

uintptr_t TPageDepot_DocElementOfNode(TPageDepot* depot, uintptr_t node)
{
    const TPageEventTree* tree = depot ? depot->fEventTree : nullptr;
    if (!tree || !node)
        return 0;
    // A node that has an event target answers with that target's outline element, even if that is
    // 0. Only a node without a target is passed on to the tree's own lookup.
    if (const tova_pix target = tree->fEventTarget(tree->fUser, node))
        return TPageDepot_ReadEventTarget(depot, target).fOutlineElement;
    return tree->fDocElement ? tree->fDocElement(tree->fUser, node) : 0;
}

TEventWayDown::~TEventWayDown()
{
    // The path buffer belongs to this object and lives as long as it does, being used again for
    // each path that fits.
    if (fNodes) tova_std_memory_free(fNodes);
}

bool TEventWayDown::Read(uintptr_t target)
{
    fRead = false;
    fCount = 0;
    fAt = -1;
    int32_t depth = 0;
    // The first climb counts the nodes and gives up before the byte size of the buffer could
    // overflow an int32_t.
    for (uintptr_t n = target; n; n = Parent(n))
        if (++depth == INT_MAX / int32_t(sizeof(uintptr_t))) return false;
    if (depth > fCapacity) {
        // The buffer only grows, and the old one is freed after the new one has been obtained. If
        // memory runs out, the object keeps its old buffer and stays marked as not read.
        auto* nodes = static_cast<uintptr_t*>(tova_std_memory_alloc(depth * int32_t(sizeof(uintptr_t))));
        if (!nodes) return false;
        if (fNodes) tova_std_memory_free(fNodes);
        fNodes = nodes;
        fCapacity = depth;
    }
    // The path is stored upwards: index 0 is the target and the last index the topmost node. Going
    // down the page therefore means going towards index 0.
    for (uintptr_t n = target; n; n = Parent(n)) fNodes[fCount++] = n;
    fRead = true;
    return true;
}

uintptr_t TEventWayDown::ChildTowards(uintptr_t node, uintptr_t target, uintptr_t missing)
{
    // A path is used again while the target is the same. After a listener may have moved nodes the
    // caller must forget it, or the way would follow links that no longer exist.
    if (!fRead || fCount == 0 || fNodes[0] != target) {
        if (!Read(target)) {
            // Without memory for the path each step climbs from the target until it finds the node
            // whose parent is the one asked for. The answer is the same, at the cost of a full
            // climb for each step.
            for (uintptr_t n = target; n; n = Parent(n))
                if (Parent(n) == node) return n;
            return missing;
        }
    }
    // The walk goes down the way: the step after the last one is the common case.
    int32_t at = fAt >= 0 && fAt < fCount && fNodes[fAt] == node ? fAt : -1;
    // Node 0 stands above the topmost node, so its child on the way is the last entry of the path.
    if (at < 0 && node == 0) at = fCount;
    for (int32_t i = fCount - 1; at < 0 && i >= 0; --i)
        if (fNodes[i] == node) at = i;
    // Index 0 is the target, which has nothing below it on the way, and -1 is a node off the path;
    // both give the missing value. With target, block and root stored at 0, 1 and 2, asking from
    // root returns block and remembers index 1, where the next question finds its node at once.
    if (at <= 0) return missing;
    fAt = at - 1;
    return fNodes[fAt];
}

void TPageDepot_InitPropagation(TPageDepot* depot, TPageEventRecord* event)
{
    const TPageEventTree* t = Tree(depot);
    uintptr_t start = event->fTarget;
    // The walk starts at the root only when some listener captures, the target has a parent and
    // the root really lies above it. Otherwise it starts at the target, which spares the way down.
    if ((depot->fFlag & TOVA_DEPOT_CAPTURE_LISTENERS) && t && Parent(depot, event->fTarget)) {
        const uintptr_t root = t->fElementRoot(t->fUser);
        if (root && IsUnder(depot, event->fTarget, root)) start = root;
    }
    event->fCurrentNode = start;
    // When the root is itself the target there is no way down, and the phase is at-target from the
    // start.
    event->fPhase = start == event->fTarget ? TOVA_PAGEEVENT_AT_TARGET : TOVA_PAGEEVENT_CAPTURING;
    event->fCurrentListener = tova_pix_nil;
}

TPageEventRecord TPageDepot_ReadEvent(TPageDepot* depot, tova_pix entry)
{
    return TTree_ReadItem<TPageEventRecord>(&depot->fTree, entry);
}

namespace {

// A window event's copy follows the record in its queue entry, with the
// native control it concerns (copied in and out: the item is aligned to 4
// bytes only).
struct TQueuedWindowEvent {
    // Carried by value, so the entry does not depend on the sender's event still existing when the
    // dispatch comes.
    TPageEvent fEvent;
    uintptr_t fInput;
};
// Marks an entry whose item holds a window event behind the record. Without the bit those bytes
// were not allocated and must not be read.
constexpr uint32_t kQueueWindowEvent = 0x1000;

// Queues the record, prepared unless it carries a window event, and
// dispatches it at once when it is the head.
int32_t QueueEvent(TPageDepot* depot, const TPageEventRecord* event, const TQueuedWindowEvent* window, tova_pix before)
{
    // Nothing has been allocated or retained yet, so a refused event leaves no trace. The 0 tells
    // the sender that the event was not queued and that its default action will not run.
    if (!(depot->fFlag & TOVA_DEPOT_STARTED) || !depot->fEventQueueRoot || !event->fEventType) return 0;
    TOVA_ASSERT_MSG(!event->fEventTypeName || event->fEventType->fID == TOVA_PAGEEVENT_TYPEID_USER,
                    "a type name on an event that is not a user event");
    constexpr int32_t kRecord = int32_t(sizeof(TPageEventRecord));
    const tova_pix pix =
        TTree_NewZeroItem(&depot->fTree, kRecord + (window ? int32_t(sizeof(TQueuedWindowEvent)) : 0));
    if (!pix) return 0;
    TPageEventRecord r = *event;
    // The entry takes its own reference to the name, given back when the entry is freed or tidied.
    if (r.fEventTypeName) TFixedString_AddRefCount(r.fEventTypeName, 1);
    // The sender lets go of its event's parameters once it has sent it; a
    // queued event still reads them when it is heard.
    if (r.fParamHolderPix)
        if (TBrowser* browser = HolderBrowser(depot)) TBrowser_RetainParamHolder(browser, r.fParamHolderPix);
    if (window) {
        // Hit testing waits for the dispatch, which sees the layout of its moment.
        r.fQueueFlags = (r.fQueueFlags & ~0x1u) | kQueueWindowEvent;
        r.fTarget = 0;
        r.fCurrentNode = 0;
        if (auto* data = static_cast<uint8_t*>(TTree_LockItem(&depot->fTree, pix))) {
            std::memcpy(data + kRecord, window, sizeof(TQueuedWindowEvent));
            TTree_UnlockItem(&depot->fTree, pix);
        }
    } else {
        // A page event already knows its target, so it counts as prepared and its starting node
        // and phase are set now. Capture listeners added while it waits do not change where it
        // starts.
        r.fQueueFlags |= 0x1;
        TPageDepot_InitPropagation(depot, &r);
    }
    TTree_WriteItem(&depot->fTree, pix, r);
    if (before)
        TTree_ChainChildBefore(&depot->fTree, depot->fEventQueueRoot, before, pix);
    else
        TTree_ChainChildAfter(&depot->fTree, depot->fEventQueueRoot, TTree_LastChild(&depot->fTree, depot->fEventQueueRoot),
                              pix);
    // Only the head dispatches, and never inside another event's dispatch.
    // What its dispatch sent (a click's activation, a form's submit) follows
    // it at once, as the depot's step would.
    if (TTree_FirstChild(&depot->fTree, depot->fEventQueueRoot) == pix && !depot->fRunningEvent) {
        int32_t wake = INT_MAX;
        // Only the result 1 lets the entry be freed. With 0 it stays at the head to be resumed by
        // a later step; with -1 the queue has gone along with the entry, and the handle must not
        // be used.
        if (TPageDepot_RunEvent(depot, pix, &wake) == 1) {
            TPageDepot_FreeEvent(depot, pix);
            (void)TPageDepot_StepEvents(depot);
        }
    }
    // The 1 says that the event was accepted. It may be finished and freed by now, or it may still
    // be waiting.
    return 1;
}

// The unprepared entry's window event has the layout fill its target and
// positions; without a layout to ask it reaches no listener.
void PrepareWindowEvent(TPageDepot* depot, tova_pix entry, TPageEventRecord* event)
{
    const TPageEventTree* tree = Tree(depot);
    TQueuedWindowEvent window{};
    bool read = false;
    if (event->fQueueFlags & kQueueWindowEvent) {
        if (const auto* data = static_cast<const uint8_t*>(TTree_LockItem(&depot->fTree, entry))) {
            // The window event is copied out and the item unlocked before the layout is called, so
            // no pointer into the tree is held while other code runs.
            std::memcpy(&window, data + sizeof(TPageEventRecord), sizeof(TQueuedWindowEvent));
            TTree_UnlockItem(&depot->fTree, entry);
            read = true;
        }
    }
    if (read && tree && tree->fPrepare) tree->fPrepare(tree->fUser, depot, event, &window.fEvent, window.fInput);
}

}  // namespace

int32_t TPageDepot_PostEvent(TPageDepot* depot, const TPageEventRecord* event, tova_pix before)
{
    return QueueEvent(depot, event, nullptr, before);
}

int32_t TPageDepot_PostWindowEvent(TPageDepot* depot, const TPageEventRecord* event, const TPageEvent* window_event,
                                   uintptr_t input)
{
    TOVA_ASSERT_MSG(!event->fEventType || event->fEventType->fID != TOVA_PAGEEVENT_TYPEID_USER,
                    "a user event from the window system");
    // Queueing retains the parameter holder named by the page event's record. The window event's
    // copy relies on that same reference and takes none of its own.
    TOVA_ASSERT_MSG(window_event->fParamHolderPix == event->fParamHolderPix,
                    "a window event with parameters other than its page event's");
    TQueuedWindowEvent window{*window_event, input};
    // The host's focus target may be gone by the dispatch: the layout finds its own.
    window.fEvent.fTarget = nullptr;
    return QueueEvent(depot, event, &window, tova_pix_nil);
}

tova_pix TPageDepot_NewScriptQueueEntry(TPageDepot* depot, const TRequestOrigin* origin)
{
    // The entry needs a started depot and a queue. Unlike a posted event it is not dispatched
    // here, even as the head: the caller gets its handle, and a later step runs it.
    if (!(depot->fFlag & TOVA_DEPOT_STARTED) || !depot->fEventQueueRoot) return tova_pix_nil;
    // The origin follows the record in the item, copied in and out (the
    // item is aligned to 4 bytes only).
    constexpr int32_t kRecord = int32_t(sizeof(TPageEventRecord));
    const tova_pix pix = TTree_NewZeroItem(&depot->fTree, kRecord + (origin ? int32_t(sizeof(TRequestOrigin)) : 0));
    if (!pix) return tova_pix_nil;
    TPageEventRecord r{};
    r.fEventType = TPageEventType_Of(TOVA_PAGEEVENT_TYPEID_SCRIPT_SCHEME);
    r.fFlags = r.fEventType->fFlags;
    // The entry is marked prepared, since it has no target to look up. The bit 0x200 says that an
    // origin follows the record, and reading it back depends on that bit.
    r.fQueueFlags = 0x1 | (origin ? 0x200 : 0);
    TTree_WriteItem(&depot->fTree, pix, r);
    if (origin) {
        if (auto* data = static_cast<uint8_t*>(TTree_LockItem(&depot->fTree, pix))) {
            std::memcpy(data + kRecord, origin, sizeof(TRequestOrigin));
            TTree_UnlockItem(&depot->fTree, pix);
        }
    }
    TTree_ChainChildAfter(&depot->fTree, depot->fEventQueueRoot, TTree_LastChild(&depot->fTree, depot->fEventQueueRoot),
                          pix);
    return pix;
}

tova_bool TPageDepot_ScriptEntryOrigin(TPageDepot* depot, tova_pix entry, TRequestOrigin* out_origin)
{
    // The result is cleared first, so a false answer leaves a cleared origin and not whatever the
    // caller's variable held.
    TRequestOrigin_Clear(out_origin);
    const TPageEventRecord r = TPageDepot_ReadEvent(depot, entry);
    if (!r.fEventType || r.fEventType->fID != TOVA_PAGEEVENT_TYPEID_SCRIPT_SCHEME || !(r.fQueueFlags & 0x200))
        return tova_false;
    auto* data = static_cast<const uint8_t*>(TTree_LockItem(&depot->fTree, entry));
    if (!data) return tova_false;
    std::memcpy(out_origin, data + sizeof(TPageEventRecord), sizeof(TRequestOrigin));
    TTree_UnlockItem(&depot->fTree, entry);
    return tova_true;
}

int32_t TPageDepot_SendElementEvent(TPageDepot* depot, uintptr_t element, int32_t type)
{
    // The flags for bubbling and cancelling come from the type table. An unknown type or element 0
    // sends nothing and returns 0. The event's listeners may already have run by the time this
    // returns.
    const TPageEventType* t = TPageEventType_Of(type);
    if (!t || !element) return 0;
    TPageEventRecord event{};
    event.fEventType = t;
    event.fTarget = element;
    event.fFlags = t->fFlags;
    return TPageDepot_PostEvent(depot, &event, tova_pix_nil);
}

int32_t TPageDepot_RunEvent(TPageDepot* depot, tova_pix entry, int32_t* io_wake)
{
    if (io_wake) *io_wake = INT_MAX;
    const TPageEventTree* tree = Tree(depot);
    TPageEventRecord event = TPageDepot_ReadEvent(depot, entry);
    const int32_t type = event.fEventType->fID;
    // The earlier running event is kept and put back on the normal ways out. When the page went
    // away during the run, the field is left as that change set it.
    const tova_pix was_running = depot->fRunningEvent;
    depot->fRunningEvent = entry;
    // Whatever runs for the event may let the page go (a link followed after
    // a memory shortage clears the window, a frame closed): the queue took
    // this event with it, and nothing is left to read, free or run.
    const auto gone = [&] { return depot->fRunningEvent != entry; };
    if (type == TOVA_PAGEEVENT_TYPEID_SCRIPT_SCHEME) {
        // No listeners: its threads are the scripts'.
        const int32_t ran = TPageDepot_RunScriptEntry(depot, entry, io_wake);
        if (gone()) return -1;
        depot->fRunningEvent = was_running;
        return ran;
    }
    // Preparation happens once and is written back with its flag, so a resumed event keeps the
    // target it was given the first time.
    if (!(event.fQueueFlags & 0x1)) {
        PrepareWindowEvent(depot, entry, &event);
        event.fQueueFlags |= 0x1;
        TTree_WriteItem(&depot->fTree, entry, event);
    }
    if (event.fCurrentNode && !(event.fQueueFlags & 0x2)) {
        UpdateElementStates(depot, event);
        event.fQueueFlags |= 0x2;  // a resumed event does not change them again
        TTree_WriteItem(&depot->fTree, entry, event);
    }

    bool suspended = false;
    bool reached_detached = false;
    // Remembers the way from root to target, so the capturing phase need not climb the page again
    // for every step down.
    TEventWayDown way(tree);
    while (!suspended) {
        event = TPageDepot_ReadEvent(depot, entry);
        const uintptr_t node = event.fCurrentNode;
        // Node 0 means that the walk is over or was ended from outside, for instance because the
        // target was dropped. The root node above the elements hears nothing itself.
        if (!node || Kind(depot, node) == TOVA_EVENTNODE_ROOT) break;
        const tova_pix target = TargetOf(depot, node);
        if (target) {
            const TPageEventTarget t = TPageDepot_ReadEventTarget(depot, target);
            // A detached target ends the walk, and the page's script handlers are then skipped
            // too. The default action is still reached.
            if (t.fFlag & TOVA_EVENTTARGET_DETACHED) {
                reached_detached = true;
                break;
            }
            // A silent target runs none of its listeners, but the event moves on to the next node
            // as usual.
            if (!(t.fFlag & TOVA_EVENTTARGET_SILENT)) {
                const bool wheel_only = type == TOVA_PAGEEVENT_TYPEID_MOUSEWHEEL &&
                                        !HasListenerFor(depot, target, TOVA_PAGEEVENT_TYPEID_MOUSEWHEEL);
                for (;;) {
                    event = TPageDepot_ReadEvent(depot, entry);
                    if (!event.fCurrentNode) break;
                    // The next listener is found from the cursor in the entry, not from a local
                    // variable, so listeners added or removed by the last one are taken into
                    // account.
                    const tova_pix l = event.fCurrentListener ? TTree_Next(&depot->fTree, event.fCurrentListener)
                                                              : TTree_FirstChild(&depot->fTree, target);
                    if (!l) break;
                    const TPageListener rec = ReadListener(depot, l);
                    // The cursor stands on the listener while it runs: removing
                    // it moves the cursor back to the one before.
                    event.fCurrentListener = l;
                    TTree_WriteItem(&depot->fTree, entry, event);
                    const bool match = Accepts(rec, event, type) ||
                                       (wheel_only && !(rec.fFlags & TOVA_PAGELISTENER_ACCEPTBITS) &&
                                        rec.fAcceptEventType == TOVA_PAGEEVENT_TYPEID_DOMMOUSESCROLL);
                    if (!match || (rec.fFlags & TOVA_PAGELISTENER_REMOVED) || !PhaseAllows(rec, event.fPhase))
                        continue;
                    // The listener works on a copy of the event. Its answer comes back through its
                    // flags, and what it writes into the copy does not reach the queue entry.
                    TPageEventRecord copy = event;
                    const uint16_t after = RunListener(depot, l, &copy);
                    if (gone()) return -1;
                    // The listener may have moved nodes, so the remembered path is dropped and
                    // read again if the way down continues.
                    way.Forget();
                    const bool still_there = depot->fRunningListener == l;
                    depot->fRunningListener = tova_pix_nil;
                    // The listener may have changed the page: everything is read again.
                    event = TPageDepot_ReadEvent(depot, entry);
                    // Stopping ends the walk after this node: the remaining listeners of the same
                    // target still run, because the flag is tested when the event is about to move
                    // on.
                    if (after & TOVA_PAGELISTENER_STOP) event.fFlags |= TOVA_PAGEEVENT_STOPPED;
                    if (after & TOVA_PAGELISTENER_PREVENT) event.fFlags |= TOVA_PAGEEVENT_PREVENTED;
                    // The node was cleared if its event was dropped or detached, and the element's
                    // target can differ if it was made again. In both cases the old list of
                    // listeners must not be walked further.
                    const bool target_gone = !event.fCurrentNode || TargetOf(depot, node) != target;
                    if ((after & TOVA_PAGELISTENER_SUSPEND) && event.fCurrentNode && !target_gone) {
                        // It runs again, from its start, when the event resumes.
                        if (still_there) event.fCurrentListener = TTree_Prev(&depot->fTree, l);
                        TTree_WriteItem(&depot->fTree, entry, event);
                        if (io_wake) *io_wake = 0;
                        suspended = true;
                        break;
                    }
                    TTree_WriteItem(&depot->fTree, entry, event);
                    if (target_gone) break;
                }
                if (suspended) break;
            }
        }
        event = TPageDepot_ReadEvent(depot, entry);
        if (!event.fCurrentNode) break;
        if (event.fFlags & TOVA_PAGEEVENT_STOPPED) break;
        if (event.fPhase == TOVA_PAGEEVENT_CAPTURING) {
            // A node that is no longer on the way to the target gives 0, which ends the walk at
            // the top of the loop.
            const uintptr_t next = way.ChildTowards(event.fCurrentNode, event.fTarget, 0);
            event.fCurrentNode = next;
            if (next == event.fTarget) event.fPhase = TOVA_PAGEEVENT_AT_TARGET;
        } else if (!(event.fFlags & TOVA_PAGEEVENT_BUBBLES)) {
            event.fCurrentNode = 0;
        } else {
            event.fCurrentNode = Parent(depot, event.fCurrentNode);
            event.fPhase = TOVA_PAGEEVENT_BUBBLING;
        }
        // Each node starts with its first listener. A cursor left from the node before would name
        // a listener of another target.
        event.fCurrentListener = tova_pix_nil;
        TTree_WriteItem(&depot->fTree, entry, event);
    }
    if (suspended) {
        // The entry keeps its node, phase and cursor, so the next call picks up at the same
        // listener. Returning 0 also keeps the events behind it waiting.
        depot->fRunningEvent = was_running;
        return 0;
    }
    event = TPageDepot_ReadEvent(depot, entry);
    // The walk is marked as done. If a script handler below has to be waited for, the next call
    // finds no node, skips the listeners that have already run and goes straight to the handlers.
    event.fCurrentNode = 0;
    TTree_WriteItem(&depot->fTree, entry, event);
    // The page's handler attributes are listeners of the same walk: an
    // element gone from the page hears none, as a key still focused on it
    // would otherwise press what the user no longer sees.
    if (!(event.fFlags & (TOVA_PAGEEVENT_STOPPED | TOVA_PAGEEVENT_TARGET_REMOVED)) && !reached_detached) {
        const int32_t handled = TPageDepot_RunScriptHandlers(depot, entry, io_wake);
        if (gone()) return -1;
        if (handled == TOVA_E_WOULDBLOCK) {
            // A handler runs on: its answer may still cancel the default action.
            depot->fRunningEvent = was_running;
            return 0;
        }
        event = TPageDepot_ReadEvent(depot, entry);
        // An answer of 1 from the handlers prevents the event, exactly as a listener's prevent
        // flag does.
        if (handled == 1) {
            event.fFlags |= TOVA_PAGEEVENT_PREVENTED;
            TTree_WriteItem(&depot->fTree, entry, event);
        }
    }
    int32_t result = 1;
    // The default action is called for stopped and prevented events as well; the flags in the
    // record are what tells it so. Without a tree the event simply counts as finished.
    if (tree && tree->fDefaultAction) result = tree->fDefaultAction(tree->fUser, depot, &event);
    if (gone()) return -1;
    if (result == 1 && depot->fClass && depot->fClass->fAfterEventProc) {
        depot->fClass->fAfterEventProc(depot, &event, depot->fClass->fAfterEventArgument);
        if (gone()) return -1;
    }
    depot->fRunningEvent = was_running;
    // Any other result of the default action becomes 0, which leaves the entry in the queue for
    // another call.
    return result == 1 ? 1 : 0;
}

void TPageDepot_FreeEvent(TPageDepot* depot, tova_pix entry)
{
    // Threads that belong to the entry are freed while it still exists, then its references are
    // given back, and the item goes last.
    TPageDepot_FreeEventThreads(depot, entry);
    ReleaseEvent(depot, TPageDepot_ReadEvent(depot, entry));
    TTree_Remove(&depot->fTree, entry);
}

int32_t TPageDepot_StepEvents(TPageDepot* depot)
{
    // During a dispatch the step does nothing, so events sent by listeners wait until the running
    // one is done. INT_MAX means that no wake-up is needed.
    if (!depot->fEventQueueRoot || depot->fRunningEvent) return INT_MAX;
    const uint32_t start = tovaGetTickCountPeer();
    int32_t wake = INT_MAX;
    while (tova_pix head = TTree_FirstChild(&depot->fTree, depot->fEventQueueRoot)) {
        // An unfinished head blocks the events behind it, which keeps them in order. The head is
        // not touched here, since it may be gone.
        if (TPageDepot_RunEvent(depot, head, &wake) != 1) return wake;
        TPageDepot_FreeEvent(depot, head);
        // At exactly 100 ms the loop goes on; at 101 it returns. The answer is then 0 if events
        // are left, asking to be called again at once, and INT_MAX if the queue is empty.
        if (TPageDepot_TickDiff(tovaGetTickCountPeer(), start) > kStepBudgetMs)
            return TTree_FirstChild(&depot->fTree, depot->fEventQueueRoot) ? 0 : INT_MAX;
    }
    return INT_MAX;
}

void TPageDepot_TidyEvents(TPageDepot* depot)
{
    if (!depot->fEventQueueRoot) return;
    for (tova_pix e = TTree_FirstChild(&depot->fTree, depot->fEventQueueRoot); e; e = TTree_Next(&depot->fTree, e)) {
        TPageDepot_FreeEventThreads(depot, e);
        TPageEventRecord r = TPageDepot_ReadEvent(depot, e);
        ReleaseEvent(depot, r);
        // The entries stay linked, so the released fields are cleared in them; freeing such an
        // entry later releases nothing twice.
        r.fEventTypeName = TFixedString{};
        r.fParamHolderPix = tova_pix_nil;
        TTree_WriteItem(&depot->fTree, e, r);
    }
}

void TPageDepot_DropEventsUnder(TPageDepot* depot, uintptr_t element)
{
    if (!depot->fEventQueueRoot) return;
    tova_pix e = TTree_FirstChild(&depot->fTree, depot->fEventQueueRoot);
    while (e) {
        // The following entry is read first, because freeing the current one takes its sibling
        // link with it.
        const tova_pix next = TTree_Next(&depot->fTree, e);
        const TPageEventRecord r = TPageDepot_ReadEvent(depot, e);
        if (IsUnder(depot, r.fTarget, element)) {
            // The running entry is still being read by its dispatch. Clearing its node ends the
            // walk instead, and whoever started the dispatch frees it.
            if (e == depot->fRunningEvent)
                UpdateEvent(depot, e, [](TPageEventRecord* w) { w->fCurrentNode = 0; });  // freed when it ends
            else
                TPageDepot_FreeEvent(depot, e);
        }
        e = next;
    }
}

void TPageDepot_DetachEventsUnder(TPageDepot* depot, uintptr_t element)
{
    if (!depot->fEventQueueRoot) return;
    for (tova_pix e = TTree_FirstChild(&depot->fTree, depot->fEventQueueRoot); e; e = TTree_Next(&depot->fTree, e))
        UpdateEvent(depot, e, [&](TPageEventRecord* r) {
            if (!IsUnder(depot, r->fTarget, element)) return;
            // The events stay queued, unlike with dropping. The cleared node keeps listeners from
            // hearing them and the flag keeps script handlers out, while the default action still
            // gets its turn and can see that the target was removed.
            r->fCurrentNode = 0;
            r->fFlags |= TOVA_PAGEEVENT_TARGET_REMOVED;
        });
}

// ---- Focus orders ---------------------------------------------------------------------------

void TPageDepot_BuildFocusOrders(TPageDepot* depot, uint32_t mode, tova_bool tab_index, tova_pix out_ends[4])
{
    // Cleared before building: the orders made now replace whatever was stale.
    depot->fFlag &= ~TOVA_DEPOT_FOCUS_STALE;
    tova_pix ends[4] = {};
    // Both the depot's own ends and the caller's array, if given, receive the result. An order
    // that was not built reports nil for both of its ends.
    auto report = [&] {
        for (int32_t i = 0; i < 4; ++i) {
            depot->fFocusEnds[i] = ends[i];
            if (out_ends) out_ends[i] = ends[i];
        }
    };
    // The class's own building does all of it.
    if (depot->fClass && depot->fClass->fFocusOrderProc) {
        depot->fClass->fFocusOrderProc(depot, ends);
        report();
        return;
    }
    const bool document_primary = (mode & TOVA_FOCUSORDER_DOCUMENT) != 0;
    const bool both = (mode & TOVA_FOCUSORDER_BOTH) != 0;
    // Link slots (previous, next) of each order by its role.
    const int32_t primary = TOVA_EVT_PREV, alternative = TOVA_EVT_PREV_ALT;
    // The main order uses the primary links and the other one the alternative links. With the
    // document bit the document order is the main one; without it, the order by position is. The
    // second order is built only with the "both" bit.
    const int32_t geometric_slot = document_primary ? alternative : primary;
    const int32_t document_slot = document_primary ? primary : alternative;
    // The ends by role: primary first and last, then the alternative's.
    auto link = [&](const tova_pix* list, int32_t n, int32_t slot) {
        // For a list of three, the first gets nil and the second, the middle one gets its two
        // neighbours, and the last gets the second and nil. The list is not a ring.
        for (int32_t i = 0; i < n; ++i)
            UpdateTarget(depot, list[i], [&](TPageEventTarget* t) {
                t->fNeighbor[slot] = i > 0 ? list[i - 1] : tova_pix_nil;
                t->fNeighbor[slot + 1] = i + 1 < n ? list[i + 1] : tova_pix_nil;
            });
        const int32_t end = slot == primary ? 0 : 2;
        ends[end] = n ? list[0] : tova_pix_nil;
        ends[end + 1] = n ? list[n - 1] : tova_pix_nil;
    };
    // Only the targets of the new orders are linked: one left out (no longer
    // focusable) keeps no links into them, which its removal would follow.
    int32_t count = 0;
    if (depot->fFocusTargetRoot)
        for (tova_pix p = TTree_FirstChild(&depot->fTree, depot->fFocusTargetRoot); p; p = TTree_Next(&depot->fTree, p)) {
            bool focusable = false;
            UpdateTarget(depot, p, [&](TPageEventTarget* t) {
                // Every link of every target is cleared here, including those of targets that fall
                // out of the orders. The count taken in the same pass sets the size of the list.
                for (int32_t i = 0; i < 4; ++i) t->fNeighbor[i] = tova_pix_nil;
                focusable = TPageDepot_EventTargetFocusable(*t) != tova_false;
            });
            if (focusable) ++count;
        }
    tova_pix* list = count ? static_cast<tova_pix*>(tova_std_memory_alloc(size_t(count) * sizeof(tova_pix))) : nullptr;
    // Without memory the count becomes 0, so the collecting loops store nothing and both orders
    // come out empty instead of half linked.
    if (count && !list) count = 0;
    auto collect = [&]() {
        int32_t n = 0;
        for (tova_pix p = TTree_FirstChild(&depot->fTree, depot->fFocusTargetRoot); p && n < count;
             p = TTree_Next(&depot->fTree, p))
            if (TPageDepot_EventTargetFocusable(TPageDepot_ReadEventTarget(depot, p))) list[n++] = p;
        return n;
    };
    // The document order follows the layout's elements: a target made late
    // (a restyle, a script) still stands where its element stands.
    const TPageEventTree* tree = depot->fEventTree;
    auto collect_in_document = [&]() {
        // Without a way to step through the layout's elements, the order in which the targets were
        // made stands in for the document order.
        if (!tree || !tree->fNextElement || !tree->fEventTarget) return collect();
        int32_t n = 0;
        for (uintptr_t element = tree->fNextElement(tree->fUser, 0); element && n < count;
             element = tree->fNextElement(tree->fUser, element)) {
            const tova_pix target = tree->fEventTarget(tree->fUser, element);
            if (!target) continue;
            const TPageEventTarget t = TPageDepot_ReadEventTarget(depot, target);
            if (TPageDepot_EventTargetFocusable(t)) {
                list[n++] = target;
                continue;
            }
            // An image whose map is in use and that is no target itself: its areas, which stand before it.
            if ((t.fFlag & (uint32_t(TOVA_EVENTTARGET_MAP_UNUSED | TOVA_EVENTTARGET_USEMAP) | TOVA_EVENTTARGET_FOCUSABLE)) !=
                TOVA_EVENTTARGET_USEMAP)
                continue;
            tova_pix first = target;
            // Areas lie directly before their image among the siblings. The loop goes back to the
            // first of them, and the next one goes forwards, so siblings area 1, area 2, image add
            // area 1 and then area 2.
            for (tova_pix p = TTree_Prev(&depot->fTree, target);
                 p && (TPageDepot_ReadEventTarget(depot, p).fFlag & TOVA_EVENTTARGET_MAPAREA); p = TTree_Prev(&depot->fTree, p))
                first = p;
            for (tova_pix p = first; p != target && n < count; p = TTree_Next(&depot->fTree, p))
                if (TPageDepot_EventTargetFocusable(TPageDepot_ReadEventTarget(depot, p))) list[n++] = p;
        }
        return n;
    };
    if (!document_primary || both) {
        // Top to bottom, then left to right; an equal key goes before the
        // earlier targets that have it.
        const int32_t n = collect();
        const bool by_start = (mode & TOVA_FOCUSORDER_BYSTART) != 0;
        auto before = [&](tova_pix a, tova_pix b) {  // a lies before b
            const TPageEventTarget ta = TPageDepot_ReadEventTarget(depot, a), tb = TPageDepot_ReadEventTarget(depot, b);
            // The key is the top of the bounds, or the reference y in by-start mode. The second
            // key is the reference x in both modes.
            const int32_t ya = by_start ? ta.fRefY : ta.fBoundRect.fY, yb = by_start ? tb.fRefY : tb.fBoundRect.fY;
            return ya < yb || (ya == yb && ta.fRefX < tb.fRefX);
        };
        for (int32_t i = 1; i < n; ++i) {
            const tova_pix item = list[i];
            int32_t j = i - 1;
            // Equal keys are moved past as well. Taking (y, x) pairs 1 (10, 5), 2 (10, 5) and 3
            // (4, 0): 2 goes before 1, then 3 before both, which gives 3, 2, 1.
            while (j >= 0 && !before(list[j], item)) {
                list[j + 1] = list[j];
                --j;
            }
            list[j + 1] = item;
        }
        link(list, n, geometric_slot);
    }
    if (document_primary || both) {
        int32_t n = collect_in_document();
        if (tab_index) {
            // Positive tab indexes first, by index; equal ones keep document order.
            int32_t positives = 0;
            for (int32_t i = 0; i < n; ++i) {
                const tova_pix item = list[i];
                const int32_t index = TPageDepot_ReadEventTarget(depot, item).fTabIndex;
                if (index <= 0) continue;
                int32_t j = i;
                // The item is moved down to the end of the positive ones, then further past larger
                // indexes. Tab indexes 0, 2, 1, 2 become 2, 0, 1, 2, then 1, 2, 0, 2, and finally
                // 1, 2, 2, 0, with the two 2s in document order.
                while (j > positives) {
                    list[j] = list[j - 1];
                    --j;
                }
                while (j > 0 && TPageDepot_ReadEventTarget(depot, list[j - 1]).fTabIndex > index) {
                    list[j] = list[j - 1];
                    --j;
                }
                list[j] = item;
                ++positives;
            }
        }
        link(list, n, document_slot);
    }
    if (list) tova_std_memory_free(list);
    report();
}

// ---- Navigation -----------------------------------------------------------------------------

namespace {

bool Reachable(const TPageEventTarget& t)
{
    // Asks the wider participation mask, where the focusable test uses the focus mask. It is used
    // to pick the first target when there is none to start from.
    return (t.fFlag & kPageFocusTarget_ParticipationMask) == TOVA_EVENTTARGET_FOCUSABLE;
}

bool HasBounds(const TPageEventTarget& t) { return t.fBoundRect.fWidth > 0 && t.fBoundRect.fHeight > 0; }

bool MeetsView(const TRect& bounds, const TRect* view)
{
    TRect meet;
    // Without a view nothing meets it, so callers that have no view find no starting target this
    // way.
    return view && TRect_IntersectRect(&bounds, view, &meet);
}

bool InView(const TRect& bounds, const TRect* view, int32_t mx, int32_t my)
{
    if (!view) return false;
    // The view is made smaller by the margins on each side: 200 by 100 with margins of 10 leaves
    // 180 by 80. A margin that leaves no area means that nothing is in view, and a partial overlap
    // is enough.
    const TRect inner{view->fX + mx, view->fY + my, view->fWidth - 2 * mx, view->fHeight - 2 * my};
    TRect meet;
    return inner.fWidth > 0 && inner.fHeight > 0 && TRect_IntersectRect(&bounds, &inner, &meet);
}

}  // namespace

tova_bool TPageDepot_IsEventTargetVisible(TPageDepot* depot, tova_pix target)
{
    const TPageEventTree* tree = Tree(depot);
    if (!tree || !target) return tova_false;
    const TPageEventTarget t = TPageDepot_ReadEventTarget(depot, target);
    // A target that has no layout element or is detached is not visible. Past that the tree
    // decides, and a tree without a visibility test counts everything as visible.
    if (!t.fLayoutElement || (t.fFlag & TOVA_EVENTTARGET_DETACHED)) return tova_false;
    return !tree->fVisible || tree->fVisible(tree->fUser, t.fLayoutElement) ? tova_true : tova_false;
}

tova_pix TPageDepot_NextFocusTarget(TPageDepot* depot, tova_pix from, int32_t direction, int32_t margin_x,
                                    int32_t margin_y, const TRect* view, tova_bool* out_in_view, TRect* out_bounds)
{
    if (out_in_view) *out_in_view = tova_false;
    // The direction is used directly as an index into the four neighbour links: even values lead
    // to the previous target, odd ones to the next.
    if (direction < 0 || direction > 3) return tova_pix_nil;
    // The page the layout made, once it has formatted it.
    const TPageLayout* layout = depot->fPane ? TBrowserPane_PageLayout(depot->fPane) : nullptr;
    const TRect whole{0, 0, layout ? layout->fCanvasWidth : 0, layout ? layout->fCanvasHeight : 0};
    // The test for lying off the page applies only once the layout has started; before that the
    // canvas size says nothing.
    const TRect* page = layout && (layout->fFlags & TOVA_LAYOUT_STARTED) ? &whole : nullptr;
    tova_pix candidate;
    if (from) {
        candidate = TPageDepot_ReadEventTarget(depot, from).fNeighbor[direction];
    } else {
        // Forwards from the first of that order, backwards from its last.
        const int32_t order = direction >= TOVA_EVT_PREV ? 0 : 2;
        candidate = depot->fFocusEnds[order + ((direction & 1) ? 0 : 1)];
        // With no target to start from, those outside the view are passed over, so the focus
        // enters the page at what the user sees and not at the page's first target.
        while (candidate) {
            const TPageEventTarget t = TPageDepot_ReadEventTarget(depot, candidate);
            if (Reachable(t) && MeetsView(t.fBoundRect, view)) break;
            candidate = t.fNeighbor[direction];
        }
    }
    // Candidates that cannot take the focus now are passed over but still lead on through their
    // own links. The chain ends with nil, without wrapping round.
    for (; candidate; candidate = TPageDepot_ReadEventTarget(depot, candidate).fNeighbor[direction]) {
        const TPageEventTarget t = TPageDepot_ReadEventTarget(depot, candidate);
        if ((t.fFlag & TOVA_EVENTTARGET_SILENT) || !HasBounds(t) || !TPageDepot_IsEventTargetVisible(depot, candidate))
            continue;
        if (t.fFlag & TOVA_EVENTTARGET_VIEWONLY) {
            // Such a target keeps its place against the view, so scrolling cannot bring it in; it
            // must be showing already.
            if (!MeetsView(t.fBoundRect, view)) continue;
        } else if (page && !MeetsView(t.fBoundRect, page)) {
            continue;  // it lies off the page: the keys never reach it
        }
        // A target outside the view is still returned. The flag tells the caller whether it
        // already shows within the margins.
        if (out_in_view) *out_in_view = InView(t.fBoundRect, view, margin_x, margin_y) ? tova_true : tova_false;
        if (out_bounds) *out_bounds = t.fBoundRect;
        return candidate;
    }
    return tova_pix_nil;
}

tova_pix TPageDepot_FirstTabTarget(TPageDepot* depot, const TRect* view, tova_bool* out_in_view, TRect* out_bounds,
                                   tova_bool only_one)
{
    if (out_in_view) *out_in_view = tova_false;
    tova_pix best = tova_pix_nil;
    int32_t best_index = INT_MAX;
    if (!depot->fFocusTargetRoot) return best;
    for (tova_pix p = TTree_FirstChild(&depot->fTree, depot->fFocusTargetRoot); p; p = TTree_Next(&depot->fTree, p)) {
        const TPageEventTarget t = TPageDepot_ReadEventTarget(depot, p);
        // Only positive tab indexes count. The comparison is strict, so of several targets with
        // the same index the one made first is kept; with the only-one switch nothing but index 1
        // is considered.
        if (t.fTabIndex <= 0 || (only_one && t.fTabIndex != 1) || t.fTabIndex >= best_index) continue;
        if (!TPageDepot_EventTargetFocusable(t) || !TPageDepot_IsEventTargetVisible(depot, p)) continue;
        best = p;
        best_index = t.fTabIndex;
    }
    if (best) {
        const TPageEventTarget t = TPageDepot_ReadEventTarget(depot, best);
        if (out_in_view) *out_in_view = InView(t.fBoundRect, view, 0, 0) ? tova_true : tova_false;
        if (out_bounds) *out_bounds = t.fBoundRect;
    }
    return best;
}

// ---- Listeners that carry data ------------------------------------------------------------

namespace {

tova_pix NewValueListener(TPageDepot* depot, int16_t kind, const char* kind_name, uint16_t flags, int32_t accepted,
                          uintptr_t value, uintptr_t value2 = 0)
{
    // The values are stored as given, with no reference taken. A caller that passes a string's id
    // must already own the reference it hands over.
    const tova_pix pix = NewListener(depot, kind, kind_name, flags, accepted);
    if (!pix) return tova_pix_nil;
    auto* r = static_cast<TPageListener*>(TTree_LockItem(&depot->fTree, pix));
    r->fValue = value;
    r->fValue2 = value2;
    TTree_UnlockItem(&depot->fTree, pix);
    return pix;
}

}  // namespace

tova_pix TPageDepot_NewAnchorListener(TPageDepot* depot, TFixedString url, TFixedString target_name)
{
    // Without an address the listener answers no event and does not make its target focusable; it
    // merely keeps the target name.
    const bool link = static_cast<bool>(url);
    const tova_pix pix = NewValueListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_SRC, "SRC",
                                          link ? TOVA_PAGELISTENER_FOCUSABLE : 0,
                                          link ? TOVA_PAGEEVENT_TYPEID_DOMACTIVATE : TOVA_PAGEEVENT_TYPEID_NONE, 0);
    if (!pix) return tova_pix_nil;
    auto* r = static_cast<TPageListener*>(TTree_LockItem(&depot->fTree, pix));
    // The references are taken once the item exists, so a failed allocation leaves nothing to give
    // back.
    r->fValue = Hold(url);
    r->fValue2 = Hold(target_name);
    TTree_UnlockItem(&depot->fTree, pix);
    return pix;
}

tova_pix TPageDepot_NewIsmapListener(TPageDepot* depot, tova_pix anchor_listener)
{
    // The value is the handle of the anchor's listener, a tree item and no string, so tidying
    // releases nothing for it.
    return NewValueListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_ISMAP, "ISMAP", 0, TOVA_PAGEEVENT_TYPEID_DOMACTIVATE,
                            anchor_listener);
}

namespace {

// A listener that answers no event of its own and keeps a name (none for an
// empty one); nil, the name let go, when memory runs out.
tova_pix NewNameListener(TPageDepot* depot, int16_t kind, const char* kind_name, const char* name, int32_t length)
{
    // The reference that comes with the new string passes to the listener, which releases it when
    // tidied. If the listener cannot be made, it is given back here.
    const TFixedString held = name && length > 0 ? FixedString_NewSS(name, length) : TFixedString{};
    if (name && length > 0 && !held) return tova_pix_nil;
    const tova_pix pix = NewValueListener(depot, kind, kind_name, 0, TOVA_PAGEEVENT_TYPEID_NONE, held.fId);
    if (!pix) Release(held.fId);
    return pix;
}

}  // namespace

tova_pix TPageDepot_NewUsemapListener(TPageDepot* depot, const char* name, int32_t length)
{
    return NewNameListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_USEMAP, "USEMAP", name, length);
}

tova_pix TPageDepot_NewRadioListener(TPageDepot* depot, tova_pix page_input)
{
    // It answers the click, and its value names the page input. Running it checks that button and
    // notes the one checked before, so that a prevented click can be undone.
    return NewValueListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_RADIO, "RADIO", 0, TOVA_PAGEEVENT_TYPEID_CLICK,
                            page_input);
}

tova_pix TPageDepot_NewCheckboxListener(TPageDepot* depot, tova_pix page_input)
{
    return NewValueListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_CHECKBOX, "CHECKBOX", 0, TOVA_PAGEEVENT_TYPEID_CLICK,
                            page_input);
}

tova_pix TPageDepot_NewLabelListener(TPageDepot* depot, const char* id, int32_t length)
{
    return NewNameListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_LABEL, "LABEL", id, length);
}

tova_pix TPageDepot_NewMarqueeListener(TPageDepot* depot, tova_pix marquee)
{
    // The value is the marquee, which each press of the mouse toggles.
    return NewValueListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_MARQUEE, "MARQUEE", TOVA_PAGELISTENER_MARQUEE,
                            TOVA_PAGEEVENT_TYPEID_MOUSEDOWN, marquee);
}

tova_pix TPageDepot_SetAnchor(TPageDepot* depot, tova_pix target, TFixedString url, TFixedString target_name)
{
    const tova_pix pix = TPageDepot_FindListener(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_SRC);
    if (!pix) {
        const tova_pix made = TPageDepot_NewAnchorListener(depot, url, target_name);
        if (made) TPageDepot_AddListener(depot, target, made);
        return made;
    }
    TPageListener l = ReadListener(depot, pix);
    const uintptr_t old_url = l.fValue, old_name = l.fValue2;
    // The new references are taken before the old ones are released. If the address is the same
    // string as before, releasing first could drop its last reference while it is still needed.
    l.fValue = Hold(url);
    l.fValue2 = Hold(target_name);
    l.fAcceptEventType = url ? TOVA_PAGEEVENT_TYPEID_DOMACTIVATE : TOVA_PAGEEVENT_TYPEID_NONE;
    if (url) l.fFlags |= TOVA_PAGELISTENER_FOCUSABLE;
    TTree_WriteItem(&depot->fTree, pix, l);
    Release(old_url);
    Release(old_name);
    if (url) UpdateTarget(depot, target, [](TPageEventTarget* t) { t->fFlag |= TOVA_EVENTTARGET_FOCUSABLE; });
    return pix;
}

tova_pix TPageDepot_FindDOMListener(TPageDepot* depot, tova_pix target, int32_t type, const char* name,
                                    int32_t length, uintptr_t function, tova_bool capture)
{
    for (tova_pix p = TTree_FirstChild(&depot->fTree, target); p; p = TTree_Next(&depot->fTree, p)) {
        const TPageListener l = ReadListener(depot, p);
        // Two listeners are the same only if type, function and capture flag all agree, so one
        // function may be registered once for capturing and once for bubbling.
        if (l.fEventListenerType != TOVA_PAGEEVENT_LISTENER_TYPE_DOM || (l.fFlags & TOVA_PAGELISTENER_REMOVED) ||
            l.fValue2 != function || l.fAcceptEventType != type ||
            ((l.fFlags & TOVA_PAGELISTENER_CAPTURE) != 0) != (capture != 0))
            continue;
        // For user events the name must agree as well, since the type alone does not tell them
        // apart.
        if (type == TOVA_PAGEEVENT_TYPEID_USER &&
            (!l.fEventName || !name || !TFixedString_IsEqualSS(l.fEventName, name, length)))
            continue;
        return p;
    }
    return tova_pix_nil;
}

void TPageDepot_SetListenerFunction(TPageDepot* depot, tova_pix listener, uintptr_t function)
{
    TPageListener l = ReadListener(depot, listener);
    // Other kinds use the second value for something else, such as a name or a tidy procedure, so
    // for them the call does nothing.
    if (l.fEventListenerType != TOVA_PAGEEVENT_LISTENER_TYPE_SCRIPT && l.fEventListenerType != TOVA_PAGEEVENT_LISTENER_TYPE_DOM)
        return;
    l.fValue2 = function;
    l.fFlags |= TOVA_PAGELISTENER_COMPILED;
    TTree_WriteItem(&depot->fTree, listener, l);
    if (function)
        UpdateTarget(depot, TTree_Parent(&depot->fTree, listener),
                     [](TPageEventTarget* t) { t->fFlag |= TOVA_EVENTTARGET_DOMFUNCTION; });
}

// ---- Bounds -----------------------------------------------------------------------------------

namespace {

int32_t UpdateMapImageBounds(TPageDepot* depot, tova_pix target)
{
    TPageEventTarget t = TPageDepot_ReadEventTarget(depot, target);
    const TPageEventTree* tree = Tree(depot);
    if (!tree || !tree->fElementBounds || !t.fLayoutElement) return 0;
    TRect rect{0, 0, 0, 0};
    int32_t start_x = 0, start_y = 0;
    uint32_t found = 0;
    // The element has no boxes to measure yet. The old bounds stay, and the pending flag asks for
    // another update.
    if (tree->fElementBounds(tree->fUser, t.fLayoutElement, &rect, &start_x, &start_y, &found) != 1) {
        depot->fFlag |= TOVA_DEPOT_FOCUS_BOUNDS_PENDING;
        return TOVA_E_WOULDBLOCK;
    }
    // The last two sizes start as the size of the image's box, which stands if the tree has no
    // image sizes to give.
    int32_t sizes[4] = {0, 0, rect.fWidth, rect.fHeight};
    if (tree->fImageSizes) (void)tree->fImageSizes(tree->fUser, t.fLayoutElement, sizes);
    t.fBoundRect = rect;
    if (TRect_IsEmpty(&rect))
        t.fFlag |= TOVA_EVENTTARGET_EMPTY;
    else
        t.fFlag &= ~TOVA_EVENTTARGET_EMPTY;
    TPageDepot_WriteEventTarget(depot, target, t);
    // Without memory for them the image keeps no areas; its page stands.
    (void)TPageDepot_BuildMapAreas(depot, target, &rect, sizes);
    return 1;
}

}  // namespace

namespace {

// Once its target is chosen, the view stops following a tracked target
// that no longer shows, or that the user has scrolled away from while it
// held the focus: the page's next formatting would pull the view back to it.
void StopFollowingLeftTarget(TPageDepot* depot, tova_pix target, const TRect& before, const TRect& now)
{
    TBrowserPane* pane = depot->fPane;
    TPageFocusState* state = pane ? TPageDepot_KeptFocusState(pane) : nullptr;
    // Only the target that the kept focus state is tracking matters here, and only while no saved
    // source is set.
    if (!state || state->fSavedSource >= 0 || state->fTracking != target) return;
    bool stop = TRect_IsEmpty(&now);
    if (!stop && state->fFocused && tova_pix(state->fFocused->fItem) == target && !TRect_IsEmpty(&before)) {
        TRect view{};
        TBrowserPane_PageView(pane, &view);
        // The old bounds are compared with the present view: if they no longer lie in it, the user
        // has scrolled away and following ends.
        stop = !TRect_IsRectIn(&view, &before);
    }
    if (stop) state->fTracking = tova_pix_nil;
}

}  // namespace

int32_t TPageDepot_UpdateTargetBounds(TPageDepot* depot, tova_pix target)
{
    TPageEventTarget t = TPageDepot_ReadEventTarget(depot, target);
    // An image whose map is in use and that is no link itself stands for its areas.
    constexpr uint32_t kMapImage = 0x4000041;
    if ((t.fFlag & kMapImage) == TOVA_EVENTTARGET_USEMAP) return UpdateMapImageBounds(depot, target);
    constexpr uint32_t kAreaOrFocusable = 0x81;  // area targets keep the bounds their map gives them
    // The 0 means that nothing was written, so the target keeps its links and does not cause the
    // orders to be built again.
    if ((t.fFlag & kAreaOrFocusable) != TOVA_EVENTTARGET_FOCUSABLE) return 0;
    for (int32_t i = 0; i < 4; ++i) t.fNeighbor[i] = tova_pix_nil;
    const TPageEventTree* tree = Tree(depot);
    TRect rect{0, 0, 0, 0};
    int32_t start_x = 0, start_y = 0;
    uint32_t found = 0;
    // Without a layout to ask, or without an element, the answer counts as given with an empty
    // rectangle, and the target becomes empty.
    const int32_t answer = tree && tree->fElementBounds && t.fLayoutElement
                               ? tree->fElementBounds(tree->fUser, t.fLayoutElement, &rect, &start_x, &start_y, &found)
                               : 1;
    if (answer == TOVA_E_WOULDBLOCK) {
        // While the layout cannot answer, the target counts as empty but keeps its old rectangle.
        // Its links are already cleared, so this result too leads to new orders.
        t.fFlag |= TOVA_EVENTTARGET_EMPTY;
        TPageDepot_WriteEventTarget(depot, target, t);
        depot->fFlag |= TOVA_DEPOT_FOCUS_BOUNDS_PENDING;
        return TOVA_E_WOULDBLOCK;
    }
    TOVA_ASSERT_MSG(answer == 1, "element bounds the layout could not give");
    if (rect.fWidth <= 0 || rect.fHeight <= 0)
        t.fFlag |= TOVA_EVENTTARGET_EMPTY;
    else
        t.fFlag &= ~TOVA_EVENTTARGET_EMPTY;
    // The ring follows what the element's boxes are and hold now.
    constexpr uint32_t kBoxBits = TOVA_EVENTTARGET_HASBOX | TOVA_EVENTTARGET_CONTROL | TOVA_EVENTTARGET_IMAGE |
                                  TOVA_EVENTTARGET_FRAME | TOVA_EVENTTARGET_EMBED | TOVA_EVENTTARGET_BLOCKBOX;
    constexpr uint32_t kFoundBits = TOVA_EVENTTARGET_HOLDS_IMAGE | TOVA_EVENTTARGET_HOLDS_INPUT |
                                    TOVA_EVENTTARGET_HOLDS_FRAME | TOVA_EVENTTARGET_HOLDS_EMBED |
                                    TOVA_EVENTTARGET_SMALLIMAGE | TOVA_EVENTTARGET_VIEWONLY;
    // Just the bits in the mask are taken from the layout, and the rest of the flags stay as they
    // were.
    if (tree && tree->fBoxFlags && t.fLayoutElement)
        t.fFlag = (t.fFlag & ~kBoxBits) | (tree->fBoxFlags(tree->fUser, t.fLayoutElement) & kBoxBits);
    // Cleared first, so that content which has left the element since the last measurement leaves
    // no bit behind.
    t.fFlag &= ~kFoundBits;
    if (found & TOVA_BOUNDS_FOUND_IMAGE) {
        t.fFlag |= TOVA_EVENTTARGET_HOLDS_IMAGE;
        if (found & TOVA_BOUNDS_FOUND_SMALLIMAGE) t.fFlag |= TOVA_EVENTTARGET_SMALLIMAGE;
    }
    if (found & TOVA_BOUNDS_FOUND_INPUT) t.fFlag |= TOVA_EVENTTARGET_HOLDS_INPUT;
    if (found & TOVA_BOUNDS_FOUND_FRAME) t.fFlag |= TOVA_EVENTTARGET_HOLDS_FRAME;
    if (found & TOVA_BOUNDS_FOUND_EMBED) t.fFlag |= TOVA_EVENTTARGET_HOLDS_EMBED;
    if (found & TOVA_BOUNDS_FOUND_FIXED) t.fFlag |= TOVA_EVENTTARGET_VIEWONLY;
    // Called while the record still holds the old rectangle, because the comparison needs both the
    // old and the new one.
    StopFollowingLeftTarget(depot, target, t.fBoundRect, rect);
    t.fBoundRect = rect;
    // INT_MIN means that no start was found, and 0 then serves as the reference x for sorting.
    t.fRefX = start_x == INT_MIN ? 0 : start_x;
    t.fRefY = start_y;
    TPageDepot_WriteEventTarget(depot, target, t);
    return 1;
}

void TPageDepot_UpdateAllBounds(TPageDepot* depot)
{
    if (!depot->fFocusTargetRoot) return;
    // Every target is read and written in turn, many to a page.
    const TTreeHold hold(&depot->fTree);
    bool blocked = false, changed = false;
    for (tova_pix p = TTree_FirstChild(&depot->fTree, depot->fFocusTargetRoot); p; p = TTree_Next(&depot->fTree, p)) {
        const int32_t result = TPageDepot_UpdateTargetBounds(depot, p);
        if (result == TOVA_E_WOULDBLOCK) blocked = true;
        // An updated target has lost its neighbour links: the orders are made again.
        if (result != 0) changed = true;
    }
    // The pending flag is dropped only after a pass in which no target had to wait; otherwise it
    // stays for the next update.
    if (!blocked) depot->fFlag &= ~TOVA_DEPOT_FOCUS_BOUNDS_PENDING;
    if (changed || (depot->fFlag & TOVA_DEPOT_FOCUS_STALE))
        TPageDepot_BuildFocusOrders(depot, depot->fFocusOrderMode, depot->fTabIndexOrder, nullptr);
}

void TPageDepot_OffsetTargetBounds(TPageDepot* depot, tova_pix target, int32_t dx, int32_t dy)
{
    TPageEventTarget t = TPageDepot_ReadEventTarget(depot, target);
    auto move = [&](tova_pix pix, TPageEventTarget* r) {
        TRect_Offset(&r->fBoundRect, dx, dy);
        r->fRefX += dx;
        r->fRefY += dy;
        TPageDepot_WriteEventTarget(depot, pix, *r);
    };
    // An image that merely stands for its areas is not moved itself. When a restyle moves it, its
    // new rectangle has already been stored before this is called.
    if (TPageDepot_EventTargetFocusable(t)) move(target, &t);
    // The areas of an image with a map in use go with the image.
    if ((t.fFlag & (TOVA_EVENTTARGET_USEMAP | TOVA_EVENTTARGET_MAP_UNUSED)) != TOVA_EVENTTARGET_USEMAP) return;
    // The areas are the unbroken run of siblings directly before the image. The first sibling that
    // is no area ends the run, so areas of an earlier image are not reached past it.
    for (tova_pix p = TTree_Prev(&depot->fTree, target); p; p = TTree_Prev(&depot->fTree, p)) {
        TPageEventTarget a = TPageDepot_ReadEventTarget(depot, p);
        if (!(a.fFlag & TOVA_EVENTTARGET_MAPAREA)) break;
        move(p, &a);
    }
}

void TPageDepot_UpdateFocusTargetBounds(TPageDepot* depot)
{
    const TPageEventTree* tree = Tree(depot);
    if (!depot->fFocusTargetRoot || !tree || !tree->fElementBounds) return;
    constexpr uint32_t kMapImage = 0x4000041, kAreaOrFocusable = 0x81;
    for (tova_pix p = TTree_FirstChild(&depot->fTree, depot->fFocusTargetRoot); p; p = TTree_Next(&depot->fTree, p)) {
        TPageEventTarget t = TPageDepot_ReadEventTarget(depot, p);
        const bool map_image = (t.fFlag & kMapImage) == TOVA_EVENTTARGET_USEMAP;
        if (!t.fLayoutElement || (!map_image && (t.fFlag & kAreaOrFocusable) != TOVA_EVENTTARGET_FOCUSABLE)) continue;
        TRect rect{0, 0, 0, 0};
        int32_t start_x = 0, start_y = 0;
        uint32_t found = 0;
        // An element that cannot be measured now keeps its earlier bounds, and no pending flag is
        // set.
        if (tree->fElementBounds(tree->fUser, t.fLayoutElement, &rect, &start_x, &start_y, &found) != 1) continue;
        if (map_image) {
            // A restyle moves the picture, not its map: the areas follow it.
            const int32_t dx = rect.fX - t.fBoundRect.fX, dy = rect.fY - t.fBoundRect.fY;
            t.fBoundRect = rect;
            TPageDepot_WriteEventTarget(depot, p, t);
            if (dx || dy) TPageDepot_OffsetTargetBounds(depot, p, dx, dy);
            continue;
        }
        t.fBoundRect = rect;
        t.fRefX = start_x == INT_MIN ? 0 : start_x;
        t.fRefY = start_y;
        // Unlike the full update this leaves the neighbour links and the other flags alone, so the
        // focus orders stay in use and are not sorted again for the new places.
        if (found & TOVA_BOUNDS_FOUND_FIXED)
            t.fFlag |= TOVA_EVENTTARGET_VIEWONLY;
        else
            t.fFlag &= ~TOVA_EVENTTARGET_VIEWONLY;
        TPageDepot_WriteEventTarget(depot, p, t);
    }
}
