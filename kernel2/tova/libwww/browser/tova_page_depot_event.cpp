// The page depot's event targets and listeners.
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_page_depot_event.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/string/tova_clib_format.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_depot_script.h"
#include "tova/libwww/browser/tova_page_depot_focus.h"
#include "tova/libwww/browser/tova_page_depot_items.h"
#include "tova/libwww/browser/tova_page_depot_timer.h"
#include "tova/libwww/browser/tova_page_layout_neighbours.h"

#include "kernel/generation.h"

namespace tova2 {

namespace {

// Indexed directly by the listener type in NewListener, so a new type needs its name here at the
// matching position.
const char* const kListenerNames[] = {"SRC",   "ISMAP",        "USEMAP", "RADIO",    "CHECKBOX",
                                      "LABEL", "OBSERVESTATE", "SCRIPT", "CALLBACK", "MARQUEE"};

// Makes an unattached listener node; TPageDepot_ChainEventTarget puts it under a target later. On
// a nil return nothing has taken over value1 and value2, so the caller still has to release
// whatever they refer to.
tova_pix NewListener(TPageDepot* depot, uint16_t type, uint32_t accepted, uint16_t flags, intptr_t value1,
                     intptr_t value2, int32_t size = int32_t(sizeof(TDepotListener)))
{
    if (!TPageDepot_IsStarted(depot))
        return tova_pix_nil;
    // A larger size leaves zeroed room after the fixed fields for a callback's own data; a smaller
    // one is raised so that the record fits.
    if (size < int32_t(sizeof(TDepotListener)))
        size = int32_t(sizeof(TDepotListener));
    const tova_pix pix = TTree_AddZeroNode(&depot->fTree, size);
    if (!pix)
        return tova_pix_nil;
    // The record's order is type, flags, accepted, while the parameters run type, accepted, flags.
    const TDepotListener listener{type, flags, accepted, kListenerNames[type], value1, value2};
    DepotItem_Write(depot, pix, &listener);
    return pix;
}

// A URL listener holds its own references of the URL and the target name.
tova_pix NewURLListener(TPageDepot* depot, uint16_t type, uint16_t flags, TFixedString url, TFixedString target)
{
    // A missing URL is stored as 0. FollowLink and FollowServerMap then load nothing, yet still
    // stop the event.
    const TFixedString held_url = url ? FixedString_NewFS(url) : tova_handle_nil;
    const TFixedString held_target = target ? FixedString_NewFS(target) : tova_handle_nil;
    const tova_pix pix = NewListener(depot, type, 0x4, flags, intptr_t(held_url.fId), intptr_t(held_target.fId));
    if (!pix) {
        // Without a node, no later tidy would find these references, so they are given back here.
        if (held_url)
            TFixedString_Delete(held_url);
        if (held_target)
            TFixedString_Delete(held_target);
    }
    return pix;
}

// An empty or null name still makes a listener, with 0 in fValue1, but a name that cannot be held
// makes none. The accepted mask is 0, so TakesPart turns the listener away for every event and it
// is reached only by searching for its type.
tova_pix NewNameListener(TPageDepot* depot, uint16_t type, const char* name, int32_t length)
{
    TFixedString held = tova_handle_nil;
    if (name && length > 0) {
        held = FixedString_NewSS(name, length);
        if (!held)
            return tova_pix_nil;
    }
    const tova_pix pix = NewListener(depot, type, 0, 0, intptr_t(held.fId), 0);
    if (!pix && held)
        TFixedString_Delete(held);
    return pix;
}

// Zeroing the value lets a listener be tidied twice: the second pass finds 0 and releases nothing.
void ReleaseString(intptr_t* value)
{
    if (*value)
        TFixedString_Delete(TFixedString{uint32_t(*value)});
    *value = 0;
}

bool IsActive(const TDepotListener& l) { return !(l.fListenerFlag & TOVA_LISTENER_INACTIVE); }

// Gives up what the target's listeners hold but leaves their nodes in the tree. A nil target has
// no listeners to visit.
void TidyListenersOf(TPageDepot* depot, tova_pix target)
{
    for (tova_pix pix = target ? TTree_FirstChild(&depot->fTree, target) : tova_pix_nil; pix;
         pix = TTree_Next(&depot->fTree, pix)) {
        TDepotListener listener;
        if (!DepotItem_Read(depot, pix, &listener))
            continue;
        TPageDepot_TidyListener(depot, pix, &listener);
        // TidyListener changes only the copy. Without this write the stored record would keep
        // handles that are already released, and a second tidy would release them again.
        DepotItem_Write(depot, pix, &listener);
    }
}

// Gives -1 when the position cannot be told, which includes a zero element; TakePendingFocus
// counts a negative position as unknown.
int32_t ElementPosition(TPageDepot* depot, uintptr_t element)
{
    const TDepotDocumentProcs* doc = gTova2DepotDocument;
    return doc && doc->fPosition && element ? doc->fPosition(depot->fPane, element) : -1;
}

// The focus before a rebuild was at a document position: the target nearest
// after it (or at it) takes the focus again.
void TakePendingFocus(TPageDepot* depot, tova_pix pix, uintptr_t element)
{
    TPageLayout& layout = depot->fPane->fPageLayout;
    const int32_t p = layout.fPendingFocusOffset;
    const int32_t e = p >= 0 ? ElementPosition(depot, element) : -1;
    if (e < 0)
        return;
    // The new target lies past the wanted position, so the choice is between it and the last one
    // before. With p 100 and an earlier target at 90, a new one at 105 wins (5 < 10), while one at
    // 110 loses the tie (10 < 10 is false) and the earlier one stays.
    if (p < e) {
        const tova_pix pending = tova_pix(layout.fPendingFocusTarget);
        const int32_t d =
            pending ? ElementPosition(depot, TPageDepot_ReadEventTarget(depot, pending).fElement) : -1;
        if (!pending || e - p < p - d)
            layout.fPendingFocusTarget = int32_t(pix);
        // A negative offset ends the search, so targets made later leave the choice alone.
        layout.fPendingFocusOffset = -1;
        return;
    }
    // A target at or before the position is kept as the best so far and replaced by the next one
    // that is still not past it. An exact hit ends the search.
    layout.fPendingFocusTarget = int32_t(pix);
    if (p == e)
        layout.fPendingFocusOffset = -1;
}

}  // namespace

// Returns a copy, so changes reach the tree only through a write. An entry of another type comes
// back with just fCommon filled and the rest zero, which lets callers test flags or fElement
// without looking at the type first.
TDepotEventTarget TPageDepot_ReadEventTarget(TPageDepot* depot, tova_pix target)
{
    // A focus entry's item is smaller than an event target's: only its type is read.
    TDepotEventTarget record{};
    TDepotFocusCommon common{};
    if (DepotItem_Read(depot, target, &common) && common.fType == TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET)
        DepotItem_Read(depot, target, &record);
    else
        record.fCommon = common;
    return record;
}

// Replaces the whole record. Change a copy fresh from TPageDepot_ReadEventTarget, or fields
// written in between are lost.
void TPageDepot_WriteEventTarget(TPageDepot* depot, tova_pix target, const TDepotEventTarget* record)
{
    DepotItem_Write(depot, target, record);
}

// The result is a copy that does not follow later writes; TPageDepot_DispatchEvent therefore reads
// the listener again after running it.
TDepotListener TPageDepot_ReadListener(TPageDepot* depot, tova_pix listener)
{
    TDepotListener record{};
    DepotItem_Read(depot, listener, &record);
    return record;
}

// The node is not placed under fFocusTargetRoot, so walks over the focus targets do not meet it,
// and TPageDepot_TidyTargetListeners handles fDocumentTarget separately.
tova_pix TPageDepot_NewDocumentTarget(TPageDepot* depot)
{
    const tova_pix pix = TTree_AddZeroNode(&depot->fTree, int32_t(sizeof(TDepotEventTarget)));
    TDepotEventTarget target{};
    target.fCommon.fType = TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET;
    DepotItem_Write(depot, pix, &target);
    return pix;
}

// Appends the target under the focus root, so the order of creation is the order of the list.
// TPageDepot_MoveTarget depends on that order to find an image's areas, and TakePendingFocus
// compares each new target with the ones made before it.
tova_pix TPageDepot_NewEventTarget(TPageDepot* depot, tova_pix layout_item, uintptr_t element, uint32_t flags)
{
    if (!TPageDepot_IsStarted(depot))
        return tova_pix_nil;
    TDepotEventTarget target{};
    target.fCommon.fType = TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET;
    target.fElement = element;
    target.fEventTargetFlag = flags;
    target.fLayoutItem = layout_item;
    const tova_pix pix = DepotItem_Append(depot, depot->fFocusTargetRoot, &target);
    // The oldest handsets choose no target by the pane's pending position.
    if (pix && depot->fPane && !(flags & TOVA_EVENTTARGET_AREA) && !Kernel_Generation().fDepotOldest)
        TakePendingFocus(depot, pix, element);
    return pix;
}

// Puts the listener under the target and copies what matters of it into the flags of the target
// and the depot, so that moving targets and queueing events need not look through the listeners.
void TPageDepot_ChainEventTarget(TPageDepot* depot, tova_pix event_target, tova_pix listener_pix)
{
    TDepotFocusCommon common;
    TDepotListener listener;
    // Both items are read before the tree is changed, so an unreadable handle leaves the tree as
    // it was.
    if (!DepotItem_Read(depot, event_target, &common) || !DepotItem_Read(depot, listener_pix, &listener))
        return;
    TOVA_ASSERT_MSG(common.fType == TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET,
                    "event_target->fCommon.fType == TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET");
    TTree_ChainChildBefore(&depot->fTree, event_target, tova_pix_nil, listener_pix);
    TDepotEventTarget target;
    if (common.fType != TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET || !DepotItem_Read(depot, event_target, &target))
        return;
    // The depot's flag is copied to each target as it gains a listener; TPageDepot_MoveTarget then
    // leaves the target's own box where it is.
    if (depot->fFlag & TOVA_DEPOT_TARGETS_UNCHAINED)
        target.fEventTargetFlag |= TOVA_EVENTTARGET_UNCHAINED;
    // Once the target is focusable, a later usemap listener no longer sets HAS_MAP. A usemap
    // listener followed by a link leaves both bits set.
    if (!(target.fEventTargetFlag & TOVA_EVENTTARGET_FOCUSABLE)) {
        if (listener.fListenerFlag & TOVA_LISTENER_FOCUSABLE)
            target.fEventTargetFlag |= TOVA_EVENTTARGET_FOCUSABLE;
        else if (listener.fEventListenerType == TOVA_PAGEEVENT_LISTENER_TYPE_USEMAP)
            target.fEventTargetFlag |= TOVA_EVENTTARGET_HAS_MAP;
    }
    // One capture listener anywhere makes TPageDepot_QueueEvent start its events at the top of the
    // layout instead of at their target.
    if (listener.fListenerFlag & TOVA_LISTENER_CAPTURE)
        depot->fFlag |= TOVA_DEPOT_HAS_CAPTURE;
    DepotItem_Write(depot, event_target, &target);
}

// The focusable flag passes to the event target when the listener is chained. The caller keeps its
// own references to both strings.
tova_pix TPageDepot_NewLinkListener(TPageDepot* depot, TFixedString url, TFixedString target)
{
    return NewURLListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_SRC, TOVA_LISTENER_FOCUSABLE, url, target);
}

// Carries no focusable flag, so unlike a link listener it does not make its target focusable.
tova_pix TPageDepot_NewIsmapListener(TPageDepot* depot, TFixedString url, TFixedString target)
{
    return NewURLListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_ISMAP, 0, url, target);
}

// This listener accepts no events. Its effect comes from chaining, where it can set HAS_MAP on the
// target, and from lookups by type.
tova_pix TPageDepot_NewUsemapListener(TPageDepot* depot, const char* name, int32_t length)
{
    return NewNameListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_USEMAP, name, length);
}

// The input is handed unchanged to TPageDepot_RadioClick. TidyListener does not release it, so it
// has to stay valid for as long as the listener can run.
tova_pix TPageDepot_NewRadioListener(TPageDepot* depot, intptr_t input)
{
    return NewListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_RADIO, 0x8, 0, input, 0);
}

tova_pix TPageDepot_NewCheckboxListener(TPageDepot* depot, intptr_t input)
{
    return NewListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_CHECKBOX, 0x8, 0, input, 0);
}

// Like a usemap listener it accepts no events and serves only lookups by type; tidying releases
// the held name.
tova_pix TPageDepot_NewLabelListener(TPageDepot* depot, const char* name, int32_t length)
{
    return NewNameListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_LABEL, name, length);
}

// Each bit of accepted stands for one event id, as TakesPart reads it. The state mask goes to
// fValue1, where ObserveState takes it up to decide which states restyle the item.
tova_pix TPageDepot_NewObserveStateListener(TPageDepot* depot, uint32_t accepted, uint32_t state_mask)
{
    return NewListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_OBSERVESTATE, accepted, 0, intptr_t(state_mask), 0);
}

// Pass a size above that of TDepotListener to get zeroed room for the procedure's own data. The
// release procedure may be null; otherwise TidyListener calls it once with the handle.
tova_pix TPageDepot_NewCallbackListener(TPageDepot* depot, uint32_t accepted, uint16_t flags, TDepotListenerProc proc,
                                        TDepotListenerReleaseProc release, int32_t size)
{
    return NewListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_CALLBACK, accepted, flags,
                       reinterpret_cast<intptr_t>(proc), reinterpret_cast<intptr_t>(release), size);
}

// Only the marquee's tree index is kept, and tidying does not free the marquee.
tova_pix TPageDepot_NewMarqueeListener(TPageDepot* depot, tova_pix marquee_item)
{
    return NewListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_MARQUEE, 0x10, 0, intptr_t(marquee_item), 0);
}

// The listener gets its own decoded copy of the handler's text and owns it until the text is
// replaced by a compiled procedure or the listener is tidied.
tova_pix TPageDepot_MakeScriptListener(TPageDepot* depot, uint32_t accepted, int32_t offset, int32_t length,
                                       uint16_t flags)
{
    const TDepotDocumentProcs* doc = gTova2DepotDocument;
    int32_t size = 0;
    const char* text = doc && doc->fText && depot->fPane ? doc->fText(depot->fPane, &size) : nullptr;
    // A span outside the document's text is none of its script.
    if (!text || offset < 0 || length < 0 || offset > size || length > size - offset)
        return tova_pix_nil;
    const int32_t charset = TBrowserPane_DocCharSet(depot->fPane, 1);
    const TString script = WWWUtil_DecodeAttrTS(text + offset, length, depot->fPane, charset, charset, 9);
    if (!script)
        return tova_pix_nil;
    const tova_pix pix =
        NewListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_SCRIPT, accepted, flags, intptr_t(script.fId), 0);
    // No listener took the string over, so it is freed here.
    if (!pix)
        tova_std_vhandle_free(script);
    return pix;
}

// Swaps the handler's source text for its compiled procedure, in the same fValue1.
void TPageDepot_SetScriptListenerProc(TPageDepot* depot, tova_pix handle, void* procedure)
{
    TDepotListener listener;
    if (!DepotItem_Read(depot, handle, &listener))
        return;
    TOVA_ASSERT_MSG(listener.fEventListenerType == TOVA_PAGEEVENT_LISTENER_TYPE_SCRIPT,
                    "listener->fEventListenerType == TOVA_PAGEEVENT_LISTENER_TYPE_SCRIPT");
    // The tidy has to come before the flag is set. It picks the way to release fValue1 by that
    // flag, so in the other order a text handle would go to the module as if it were a procedure.
    TPageDepot_TidyListener(depot, handle, &listener);
    listener.fListenerFlag |= TOVA_LISTENER_COMPILED;
    listener.fValue1 = reinterpret_cast<intptr_t>(procedure);
    DepotItem_Write(depot, handle, &listener);
}

// The search starts after `from`, so passing the last hit continues it and nil starts it afresh.
// `from` must be a listener of the same target, because the walk goes on to that node's siblings.
// Inactive listeners are passed over.
tova_pix TPageDepot_FirstListenerOfType(TPageDepot* depot, tova_pix event_target, tova_pix from, uint16_t type)
{
    if (!event_target)
        return tova_pix_nil;
    for (tova_pix pix = from ? TTree_Next(&depot->fTree, from) : TTree_FirstChild(&depot->fTree, event_target); pix;
         pix = TTree_Next(&depot->fTree, pix)) {
        const TDepotListener l = TPageDepot_ReadListener(depot, pix);
        if (l.fEventListenerType == type && IsActive(l))
            return pix;
    }
    return tova_pix_nil;
}

// One shared bit is enough for a match, so a mask of 0 finds nothing.
tova_pix TPageDepot_FindListenerByMask(TPageDepot* depot, tova_pix event_target, uint16_t type, uint32_t mask)
{
    for (tova_pix pix = TPageDepot_FirstListenerOfType(depot, event_target, tova_pix_nil, type); pix;
         pix = TPageDepot_FirstListenerOfType(depot, event_target, pix, type))
        if (TPageDepot_ReadListener(depot, pix).fAccepted & mask)
            return pix;
    return tova_pix_nil;
}

// Searches the list from its start and returns the first match, so the cost grows with the number
// of targets.
tova_pix TPageDepot_EventTargetOfElement(TPageDepot* depot, uintptr_t element)
{
    if (!depot->fFocusTargetRoot)
        return tova_pix_nil;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fFocusTargetRoot); pix;
         pix = TTree_Next(&depot->fTree, pix)) {
        const TDepotEventTarget t = TPageDepot_ReadEventTarget(depot, pix);
        // The type has to be tested too: an entry of another type reads back with fElement 0 and
        // would match a zero element.
        if (t.fCommon.fType == TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET && t.fElement == element)
            return pix;
    }
    return tova_pix_nil;
}

// Releases what the listener holds, by its type, and clears those fields in the caller's copy. The
// caller must write the copy back afterwards, as TidyListenersOf and
// TPageDepot_SetScriptListenerProc do.
void TPageDepot_TidyListener(TPageDepot* depot, tova_pix handle, TDepotListener* listener)
{
    switch (listener->fEventListenerType) {
    case TOVA_PAGEEVENT_LISTENER_TYPE_SRC:
    case TOVA_PAGEEVENT_LISTENER_TYPE_ISMAP:
        ReleaseString(&listener->fValue1);
        ReleaseString(&listener->fValue2);
        break;
    case TOVA_PAGEEVENT_LISTENER_TYPE_USEMAP:
    case TOVA_PAGEEVENT_LISTENER_TYPE_LABEL:
        ReleaseString(&listener->fValue1);
        break;
    case TOVA_PAGEEVENT_LISTENER_TYPE_SCRIPT:
        // For a script, fValue1 is either a compiled procedure, which the script module releases,
        // or a string handle of the source text, which is freed here. Only this flag tells the two
        // apart.
        if (listener->fListenerFlag & TOVA_LISTENER_COMPILED) {
            TPageDepotModuleState* state = TPageDepot_Module(depot, 0, tova_true);
            TOVA_ASSERT_MSG(state != nullptr, "tova_false");
            if (state && state->fModule->fProcs.fReleaseListenerScript)
                state->fModule->fProcs.fReleaseListenerScript(state, reinterpret_cast<void*>(listener->fValue1));
            // With the flag gone and fValue1 zero, another tidy takes the text branch and finds
            // nothing to free.
            listener->fListenerFlag &= uint16_t(~TOVA_LISTENER_COMPILED);
        } else if (listener->fValue1) {
            tova_std_vhandle_free(tova_vhandle{uint32_t(listener->fValue1)});
        }
        listener->fValue1 = 0;
        break;
    case TOVA_PAGEEVENT_LISTENER_TYPE_CALLBACK:
        // The handle is passed along because the callback's own data lies in the node after the
        // fixed fields. Clearing fValue2 keeps the release from running twice.
        if (listener->fValue2)
            reinterpret_cast<TDepotListenerReleaseProc>(listener->fValue2)(depot, handle, listener);
        listener->fValue2 = 0;
        break;
    // The other types hold plain values or tree indexes that the listener does not own.
    default:
        break;
    }
}

// Empties the listeners of the document target and of each entry under the focus root. The nodes
// themselves stay in the tree.
void TPageDepot_TidyTargetListeners(TPageDepot* depot)
{
    TidyListenersOf(depot, depot->fDocumentTarget);
    if (!depot->fFocusTargetRoot)
        return;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fFocusTargetRoot); pix;
         pix = TTree_Next(&depot->fTree, pix))
        TidyListenersOf(depot, pix);
}

// Shifts the stored geometry of a target by (dx, dy), and with an image that has a map, that of
// its areas too.
void TPageDepot_MoveTarget(TPageDepot* depot, tova_pix target, int32_t dx, int32_t dy)
{
    TDepotEventTarget t = TPageDepot_ReadEventTarget(depot, target);
    if (t.fCommon.fType != TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET)
        return;
    constexpr uint32_t kChainBits = TOVA_EVENTTARGET_UNCHAINED | TOVA_EVENTTARGET_NO_BOX | TOVA_EVENTTARGET_FOCUSABLE;
    // The target's own box moves only if it is focusable and neither unchained nor without a box.
    // FOCUSABLE together with NO_BOX, for example, fails the comparison. The focus point moves
    // along with the box so that it keeps its place inside.
    if ((t.fEventTargetFlag & kChainBits) == TOVA_EVENTTARGET_FOCUSABLE) {
        TRect_Offset(&t.fBoundRect, dx, dy);
        t.fFocusX += dx;
        t.fFocusY += dy;
        DepotItem_Write(depot, target, &t);
    }
    // This is decided apart from the target's own box, so the areas move even when that box did
    // not.
    if (!(t.fEventTargetFlag & TOVA_EVENTTARGET_HAS_MAP))
        return;
    // An image's area targets are the run just before it.
    for (tova_pix pix = TTree_Prev(&depot->fTree, target); pix; pix = TTree_Prev(&depot->fTree, pix)) {
        TDepotEventTarget area = TPageDepot_ReadEventTarget(depot, pix);
        // The first entry that is no area ends the run. With the list A1, A2, image 1, B1, image
        // 2, moving image 2 shifts B1 and stops at image 1, leaving A1 and A2 alone.
        if (area.fCommon.fType != TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET ||
            !(area.fEventTargetFlag & TOVA_EVENTTARGET_AREA))
            break;
        TRect_Offset(&area.fBoundRect, dx, dy);
        area.fFocusX += dx;
        area.fFocusY += dy;
        DepotItem_Write(depot, pix, &area);
    }
}

// ---- Page events ------------------------------------------------------------------------------
namespace {

// The table and each of its procedures may be null, so callers test both before a call and fall
// back to nil or to doing nothing.
const TDepotLayoutProcs* Layout() { return gTova2DepotLayout; }

// Nil marks the top of the layout, and it is also the answer when no layout procedures are set.
// The walk in TPageDepot_DispatchEvent ends at such an item without running its listeners.
tova_pix ItemParent(TPageDepot* depot, tova_pix item)
{
    return Layout() && Layout()->fParent ? Layout()->fParent(depot->fPane, item) : tova_pix_nil;
}

tova_pix ItemEventTarget(TPageDepot* depot, tova_pix item)
{
    return Layout() && Layout()->fEventTargetOf ? Layout()->fEventTargetOf(depot->fPane, item) : tova_pix_nil;
}

// The child of `item` on the way down to `target`; none when target is not below it.
tova_pix ChildTowards(TPageDepot* depot, tova_pix item, tova_pix target)
{
    // Parents are known but the way down is not, so the search climbs from the target. In the
    // chain root, a, b, target, asking from a returns b. Each capture step repeats the climb.
    for (tova_pix pix = target; pix; pix = ItemParent(depot, pix))
        if (ItemParent(depot, pix) == item)
            return pix;
    return tova_pix_nil;
}

// Decides whether a listener runs for the event in its present phase.
bool TakesPart(const TDepotListener& l, const TPageDepotEvent& event)
{
    const int32_t type = event.fType ? event.fType->fId : -1;
    // Bit n of the mask accepts event id n, so a mask of 0x8 accepts id 3. The range check keeps
    // the shift within the 32 bits, and an event without a type has id -1 and matches no listener.
    if (type < 0 || type > 31 || !(l.fAccepted & (1u << type)) || (l.fListenerFlag & TOVA_LISTENER_INACTIVE))
        return false;
    // Capture listeners run on the way down only, the others at the target and while bubbling. At
    // the target item the phase is already TARGET, so a capture listener there is not run.
    const bool capture = (l.fListenerFlag & TOVA_LISTENER_CAPTURE) != 0;
    return capture ? event.fPhase == TOVA_PAGEEVENT_PHASE_CAPTURE : event.fPhase != TOVA_PAGEEVENT_PHASE_CAPTURE;
}

// Text of a string handle held by a listener; none without memory.
char* TextOf(TFixedString string)
{
    // A nil handle gives an empty string, so a null result means only that memory ran out. The
    // caller frees the text.
    const int32_t length = string ? TFixedString_Length(string) : 0;
    char* text = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (!text)
        return nullptr;
    if (string)
        tova_format_fixed_string(text, string);
    text[length] = 0;
    return text;
}

// Loads the request into the named target, the pane itself when there is no name.
void LoadInTarget(TPageDepot* depot, TContentRequest* request, TFixedString target_name)
{
    TBrowserPane* pane = depot->fPane;
    // If the name resolves to no pane, the request goes out with the name as text instead, and it
    // is dropped if there is no memory for that text.
    TBrowserPane* found = target_name ? TBrowserWindow_ResolveTarget(pane->fWindow, pane, target_name) : pane;
    if (found) {
        TBrowserPane_LoadRequest(found, pane, request);
        return;
    }
    char* name = TextOf(target_name);
    if (name) {
        TBrowserPane_LoadRequestInTarget(pane, name, 0, request);
        tova_std_memory_free(name);
    }
}

// The URL text against the pane's URL, loaded with request flags 0x8000.
void FollowURLText(TPageDepot* depot, const char* text, int32_t length, TFixedString target_name)
{
    TBrowserPane* pane = depot->fPane;
    const TBrowser* browser = DepotBrowser(depot);
    TURLString resolved = tova_handle_nil;
    int32_t charset = 0;
    if (WWWUtil_ResolveURL(TBrowserPane_ContentURL(pane), text, length, TBrowserPane_DocCharSet(pane, 1),
                           browser ? &browser->fSchemes : nullptr, pane, &resolved, &charset) != TOVA_E_OK)
        return;
    TContentRequest request{};
    const int32_t result = TPageDepot_SetupRequest(depot, &request, resolved, 0x8000, charset);
    // The resolved URL is released here whether or not the request could be built, so neither path
    // below has to do it.
    TFixedString_Delete(resolved);
    // A click whose request cannot be built is dropped.
    if (result == TOVA_E_OK)
        LoadInTarget(depot, &request, target_name);
    // Runs after a failed setup as well, so anything already put in the request is released.
    TContentRequest_Clear(&request);
}

void FollowLink(TPageDepot* depot, const TDepotListener& l, TPageDepotEvent* event)
{
    // Set before the checks, so a link without a URL, or one short of memory, still keeps the
    // event from going further. The target's remaining listeners run all the same, since the flag
    // is tested after them.
    event->fFlags |= TOVA_PAGEEVENT_FLAG_STOPPED;
    if (!depot->fPane || !l.fValue1)
        return;
    char* url = TextOf(TFixedString{uint32_t(l.fValue1)});
    if (!url)
        return;
    FollowURLText(depot, url, int32_t(tova_strlen(url)), TFixedString{uint32_t(l.fValue2)});
    tova_std_memory_free(url);
}

// Each axis from the shown size to the image's own; both 1 when either is below 1.
int32_t ToOwnSize(int32_t value, int32_t shown, int32_t own)
{
    // A value of 50 on an image shown 200 wide whose own width is 400 becomes 100. If either size
    // is below 1 the value is returned unchanged. The product is taken in 64 bits so that large
    // coordinates do not overflow.
    if (shown < 1 || own < 1)
        return value;
    return int32_t(int64_t(value) * own / shown);
}

// Follows the URL with the point of the event added as "?x,y", in the image's own pixels.
void FollowServerMap(TPageDepot* depot, tova_pix event_target, const TDepotListener& l, TPageDepotEvent* event)
{
    event->fFlags |= TOVA_PAGEEVENT_FLAG_STOPPED;
    TBrowserPane* pane = depot->fPane;
    if (!pane || !l.fValue1)
        return;
    // The sizes stay 0 when the layout cannot give them, and ToOwnSize then leaves the coordinates
    // as they came.
    int32_t shown[2] = {0, 0}, own[2] = {0, 0};
    if (Layout() && Layout()->fImageSizes)
        Layout()->fImageSizes(pane, TPageDepot_ReadEventTarget(depot, event_target).fLayoutItem, shown, own);
    int32_t x = ToOwnSize(int32_t(event->fData[2]), shown[0], own[0]);
    int32_t y = ToOwnSize(int32_t(event->fData[3]), shown[1], own[1]);
    const int32_t mag = pane->fSettings.fMag;
    // Takes the pane's magnification back out: at twice TOVA_MAG_ONE, an x of 100 becomes 50. A
    // zero or negative magnification is ignored, which also avoids dividing by zero.
    if (mag > 0 && mag != TOVA_MAG_ONE) {
        x = int32_t(int64_t(x) * TOVA_MAG_ONE / mag);
        y = int32_t(int64_t(y) * TOVA_MAG_ONE / mag);
    }
    const TFixedString base{uint32_t(l.fValue1)};
    const int32_t length = TFixedString_Length(base);
    // Two signed 32-bit numbers take at most 11 characters each, and with '?' and ',' that is 24,
    // so 32 extra bytes are enough with room for a terminator.
    char* text = static_cast<char*>(tova_std_memory_alloc(length + 32));
    if (!text)
        return;
    tova_format_fixed_string(text, base);
    int32_t total = length;
    text[total++] = '?';
    total += tova_format_dec(text + total, x);
    text[total++] = ',';
    total += tova_format_dec(text + total, y);
    FollowURLText(depot, text, total, TFixedString{uint32_t(l.fValue2)});
    tova_std_memory_free(text);
}

void RedrawItem(TPageDepot* depot, tova_pix item)
{
    if (Layout() && Layout()->fRedrawItem)
        Layout()->fRedrawItem(depot->fPane, item);
}

// Whether the link of the target counts as visited for the class.
bool LinkVisited(TPageDepot* depot, tova_pix target)
{
    // The class alone knows which links were visited; without its procedure no link counts as
    // such.
    if (!depot->fClass || !depot->fClass->fLinkState)
        return false;
    const tova_pix link = TPageDepot_FirstListenerOfType(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_SRC);
    const TFixedString url{uint32_t(TPageDepot_ReadListener(depot, link).fValue1)};
    return link && url && depot->fClass->fLinkState(depot, url);
}

// Applies the state to the item's style and redraws only when the style procedure reports a
// change. A link that has the focus also has its text decoration set again.
void RestyleForState(TPageDepot* depot, tova_pix target, const TDepotEventTarget& t, uint32_t state, uint32_t mask)
{
    const TDepotStyleProcs* style = gTova2DepotStyle;
    if (!style || !style->fRestyle || !style->fRestyle(depot, t.fLayoutItem, state, mask))
        return;
    const uint32_t flags = t.fEventTargetFlag;
    const bool focused_link =
        (flags & TOVA_EVENTTARGET_FOCUSED) && (flags & (TOVA_EVENTTARGET_LINK | TOVA_EVENTTARGET_VISITED_LINK));
    if (!focused_link) {
        RedrawItem(depot, t.fLayoutItem);
        return;
    }
    // A map's link with an area focused keeps its decoration.
    const tova_pix focused = depot->fPane ? tova_pix(depot->fPane->fFocusedEventTarget) : tova_pix_nil;
    if ((flags & TOVA_EVENTTARGET_MAP_HAS_AREAS) && focused &&
        (TPageDepot_ReadEventTarget(depot, focused).fEventTargetFlag & TOVA_EVENTTARGET_AREA))
        return;
    // The link gets the plain decoration if no state is observed, if no rules exist for the
    // observed states, or if it was visited. The tests run in this order, so the class is asked
    // about the link only when such rules exist.
    const bool plain = mask == 0 || !style->fHasStateRules || !style->fHasStateRules(depot, mask, 5) ||
                       LinkVisited(depot, target);
    if (style->fSetTextDecoration && style->fSetTextDecoration(depot, t.fLayoutItem, plain ? 80 : 64))
        RedrawItem(depot, t.fLayoutItem);
}

// Turns an event into a change of the target's state flags, then restyles the item and repaints
// its box.
void ObserveState(TPageDepot* depot, tova_pix event_target, const TDepotListener& l, const TPageDepotEvent* event)
{
    TDepotEventTarget t = TPageDepot_ReadEventTarget(depot, event_target);
    if (t.fCommon.fType != TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET || !event->fType)
        return;
    TRect bounds;
    // A target without bounds gets an empty box, which holds back the repaint at the end while the
    // flags are still updated.
    if (!TPageDepot_TargetBounds(depot, &t, &bounds, nullptr, TOVA_TARGETBOUNDS_FRAMED))
        TRect_SetXYWH(&bounds, 0, 0, 0, 0);
    const uint32_t old = t.fEventTargetFlag;
    uint32_t flags = old;
    const bool button = (flags & TOVA_PAGEEVENT_TARGET_BUTTON) != 0;
    bool redraw = false;
    switch (event->fType->fId) {
    case TOVA_PAGEEVENT_ACTIVATE: flags |= TOVA_EVENTTARGET_ACTIVATED; redraw = true; break;
    case TOVA_PAGEEVENT_MOUSEDOWN:
    case TOVA_PAGEEVENT_MOUSEUP:
        // Only buttons have a pressed state; for other targets these two events change nothing.
        if (button) {
            flags = event->fType->fId == TOVA_PAGEEVENT_MOUSEDOWN ? flags | TOVA_EVENTTARGET_PRESSED
                                                                  : flags & ~uint32_t(TOVA_EVENTTARGET_PRESSED);
            redraw = true;
        }
        break;
    case TOVA_PAGEEVENT_MOUSEOVER: flags |= TOVA_EVENTTARGET_HOVER; redraw = true; break;
    case TOVA_PAGEEVENT_MOUSEOUT:
        flags &= ~uint32_t(TOVA_EVENTTARGET_HOVER);
        redraw = true;
        if (button) {
            // Leaving a button repaints it only if it was pressed, so the flag has to be read
            // before the next line clears it.
            redraw = (flags & TOVA_EVENTTARGET_PRESSED) != 0;
            flags &= ~uint32_t(TOVA_EVENTTARGET_PRESSED);
        }
        break;
    case TOVA_PAGEEVENT_FOCUS:
        flags |= TOVA_EVENTTARGET_FOCUSED;
        redraw = !TRect_IsEmpty(&bounds);
        break;
    case TOVA_PAGEEVENT_BLUR:
        flags &= ~uint32_t(TOVA_EVENTTARGET_FOCUSED | TOVA_EVENTTARGET_ACTIVATED);
        redraw = !TRect_IsEmpty(&bounds);
        break;
    default: break;
    }
    // An event that repeats the present state, such as a second MOUSEOVER, ends here without a
    // write, a restyle or a repaint.
    if (flags == old)
        return;
    t.fEventTargetFlag = flags;
    // Stored before the restyle, so whatever reads the target during it sees the new state.
    DepotItem_Write(depot, event_target, &t);
    const uint32_t mask = uint32_t(l.fValue1);
    if (t.fLayoutItem)
        RestyleForState(depot, event_target, t, mask ? TPageDepot_TargetStateWord(flags) : 0, mask);
    if (redraw && depot->fPane && !TRect_IsEmpty(&bounds)) {
        // The bounds are in page coordinates and the pane paints relative to its scroll position:
        // a box at y 500 with the page scrolled by 300 is repainted at y 200.
        TRect_Offset(&bounds, -depot->fPane->fPageLayout.fScrollX, -depot->fPane->fPageLayout.fScrollY);
        TBrowserPane_InvalidateVisible(depot->fPane, &bounds);
        TBrowserPane_RepaintNow(depot->fPane);
    }
}

}  // namespace

// Translates target flags into the state bits the style procedures take. A link with hover and
// focus gives 0x2 | 0x8 | 0x20 = 0x2a. Pressed has no bit here, so pressing a button leaves this
// word unchanged.
uint32_t TPageDepot_TargetStateWord(uint32_t flags)
{
    uint32_t state = 0;
    if (flags & TOVA_EVENTTARGET_LINK)
        state |= 0x2;
    if (flags & TOVA_EVENTTARGET_VISITED_LINK)
        state |= 0x4;
    if (flags & TOVA_EVENTTARGET_HOVER)
        state |= 0x8;
    if (flags & TOVA_EVENTTARGET_ACTIVATED)
        state |= 0x10;
    if (flags & TOVA_EVENTTARGET_FOCUSED)
        state |= 0x20;
    return state;
}

// Returns true once the event is in the queue, whether or not it has finished; false means it was
// not queued at all.
tova_bool TPageDepot_QueueEvent(TPageDepot* depot, const TPageDepotEvent* in_event)
{
    if (!TPageDepot_IsStarted(depot) || !depot->fEventQueueRoot)
        return tova_false;
    // The walk's starting state is set on a copy, so the caller's event stays unchanged.
    TPageDepotEvent event = *in_event;
    // With a capture listener anywhere, every event walks down from the document element.
    const tova_pix root_child =
        Layout() && Layout()->fRootChild ? Layout()->fRootChild(depot->fPane) : tova_pix_nil;
    event.fCurrentItem =
        (depot->fFlag & TOVA_DEPOT_HAS_CAPTURE) && root_child ? root_child : event.fTargetItem;
    event.fPhase = event.fCurrentItem == event.fTargetItem ? TOVA_PAGEEVENT_PHASE_TARGET : TOVA_PAGEEVENT_PHASE_CAPTURE;
    event.fCurrentListener = tova_pix_nil;
    const tova_pix queued = DepotItem_Append(depot, depot->fEventQueueRoot, &event);
    if (!queued)
        return tova_false;
    // The event is dispatched at once only if it is alone in the queue. Otherwise it waits behind
    // the earlier ones, which keeps events in order, also when a listener queues a new event while
    // one is being dispatched.
    if (TTree_FirstChild(&depot->fTree, depot->fEventQueueRoot) == queued && TTree_Next(&depot->fTree, queued) == 0) {
        int32_t wait = TOVA_DEPOT_NO_WAIT;
        TPageDepotEvent current;
        DepotItem_Read(depot, queued, &current);
        const int32_t done = TPageDepot_DispatchEvent(depot, queued, &current, &wait);
        // The progress is saved so that an unfinished event can go on from where it stopped. Only
        // a result of 1 takes it off the queue.
        DepotItem_Write(depot, queued, &current);
        if (done == 1)
            TTree_Remove(&depot->fTree, queued);
    }
    return tova_true;
}

namespace {

// The event's script handlers; the older handsets' report no time at which
// a handler wants to run again.
tova_bool RunHandlers(TPageDepot* depot, tova_pix queued, TPageDepotEvent* event, int32_t* out_wait)
{
    // A false result means that the handlers have not finished, and the caller then leaves the
    // event queued for a later step.
    int32_t ignored = TOVA_DEPOT_NO_WAIT;
    return TPageDepot_RunEventScript(depot, queued, event, TPageDepot_OlderRules(depot) ? &ignored : out_wait);
}

}  // namespace

int32_t TPageDepot_DispatchEvent(TPageDepot* depot, tova_pix queued, TPageDepotEvent* event, int32_t* out_wait)
{
    *out_wait = TOVA_DEPOT_NO_WAIT;
    // Runs an event as far as it can go and can be called again to continue: fCurrentItem, fPhase
    // and fCurrentListener record the place reached. It returns 1 when the event is done and 0
    // when a listener or script needs another step; any other value comes from the default action.
    // A script task has no items to walk, only its handlers.
    if (event->fType && event->fType->fId == TOVA_PAGEEVENT_SCRIPTTASK) {
        if (!RunHandlers(depot, queued, event, out_wait))
            return 0;
    } else {
        // Handlers left over from an earlier step have to finish before the next listener gets its
        // turn.
        if (!RunHandlers(depot, queued, event, out_wait))
            return 0;
        while (event->fCurrentItem && ItemParent(depot, event->fCurrentItem)) {
            const tova_pix target = ItemEventTarget(depot, event->fCurrentItem);
            if (target && !(TPageDepot_ReadEventTarget(depot, target).fEventTargetFlag & TOVA_EVENTTARGET_NO_EVENTS)) {
                // Continues after the listener that ran last, or begins with the target's first
                // one when none has run yet.
                for (tova_pix pix = event->fCurrentListener ? TTree_Next(&depot->fTree, event->fCurrentListener)
                                                            : TTree_FirstChild(&depot->fTree, target);
                     pix; pix = TTree_Next(&depot->fTree, pix)) {
                    TDepotListener l = TPageDepot_ReadListener(depot, pix);
                    if (!TakesPart(l, *event))
                        continue;
                    const tova_pix previous = event->fCurrentListener;
                    event->fCurrentListener = pix;
                    // These two flags describe a single run, so marks left by an earlier one are
                    // cleared, and stored, before the listener starts.
                    l.fListenerFlag &= uint16_t(~(TOVA_LISTENER_SUSPENDED | TOVA_LISTENER_LEFT_TASK));
                    DepotItem_Write(depot, pix, &l);
                    TPageDepot_DispatchToListener(depot, target, pix, &l, queued, event);
                    // The listener may have changed its stored record while it ran, so the flags
                    // tested below must come from a fresh read.
                    l = TPageDepot_ReadListener(depot, pix);
                    if (l.fListenerFlag & TOVA_LISTENER_SUSPENDED) {
                        // The same listener runs again in the next step.
                        event->fCurrentListener = previous;
                        *out_wait = 0;
                        // The wait of 0 asks for the next step at once. With fCurrentListener back
                        // at the one before, the loop there arrives at this listener again.
                        return 0;
                    }
                    // A script listener has only set up its handler so far, and it runs here. If
                    // it does not finish, fCurrentListener still names this listener, so the next
                    // step goes on with the one after it.
                    if ((l.fEventListenerType == TOVA_PAGEEVENT_LISTENER_TYPE_SCRIPT ||
                         (l.fListenerFlag & TOVA_LISTENER_LEFT_TASK)) &&
                        !RunHandlers(depot, queued, event, out_wait))
                        return 0;
                    if (l.fListenerFlag & TOVA_LISTENER_STOP)
                        event->fFlags |= TOVA_PAGEEVENT_FLAG_STOPPED;
                    if (l.fListenerFlag & TOVA_LISTENER_PREVENT)
                        event->fFlags |= TOVA_PAGEEVENT_FLAG_PREVENTED;
                }
            }
            // Cleared so that the next item begins with its own first listener. STOPPED is tested
            // only now, after all the listeners of this target have had their turn.
            event->fCurrentListener = tova_pix_nil;
            if (event->fFlags & TOVA_PAGEEVENT_FLAG_STOPPED)
                break;
            // Capture goes one item down towards the target and changes to the TARGET phase on
            // arrival, so the target's ordinary listeners run in the next round.
            if (event->fPhase == TOVA_PAGEEVENT_PHASE_CAPTURE) {
                event->fCurrentItem = ChildTowards(depot, event->fCurrentItem, event->fTargetItem);
                if (event->fCurrentItem == event->fTargetItem)
                    event->fPhase = TOVA_PAGEEVENT_PHASE_TARGET;
            } else {
                // An event that does not bubble ends after its target; the others climb from
                // parent to parent.
                if (!(event->fFlags & TOVA_PAGEEVENT_FLAG_BUBBLES))
                    break;
                event->fCurrentItem = ItemParent(depot, event->fCurrentItem);
                event->fPhase = TOVA_PAGEEVENT_PHASE_BUBBLE;
            }
        }
        // A nil item marks the walk as done. If the default action returns something other than 1,
        // the next call skips the loop and comes straight back to the default action, without
        // running the listeners again.
        event->fCurrentItem = tova_pix_nil;
        const int32_t result =
            Layout() && Layout()->fDefaultAction ? Layout()->fDefaultAction(depot->fPane, event) : 1;
        if (result != 1)
            return result;
        // Reached only once the default action has finished, so an event put off by it does not
        // report to the class early.
        if (depot->fClass && depot->fClass->fAfterEvent)
            depot->fClass->fAfterEvent(depot, depot->fClass->fAfterEventArgument);
    }
    TPageDepot_TidyEventScript(depot, queued);
    return 1;
}

// Runs one listener according to its type. `l` is the caller's copy of the record, and usemap and
// label listeners have nothing to run.
void TPageDepot_DispatchToListener(TPageDepot* depot, tova_pix event_target, tova_pix handle, TDepotListener* l,
                                   tova_pix queued, TPageDepotEvent* event)
{
    // The oldest handsets' form controls and marquees end the event as a link does.
    const int32_t type = l->fEventListenerType;
    if ((type == TOVA_PAGEEVENT_LISTENER_TYPE_RADIO || type == TOVA_PAGEEVENT_LISTENER_TYPE_CHECKBOX ||
         type == TOVA_PAGEEVENT_LISTENER_TYPE_MARQUEE) &&
        Kernel_Generation().fDepotOldest)
        event->fFlags |= TOVA_PAGEEVENT_FLAG_STOPPED;
    switch (type) {
    case TOVA_PAGEEVENT_LISTENER_TYPE_SRC: FollowLink(depot, *l, event); break;
    case TOVA_PAGEEVENT_LISTENER_TYPE_ISMAP: FollowServerMap(depot, event_target, *l, event); break;
    case TOVA_PAGEEVENT_LISTENER_TYPE_RADIO: TPageDepot_RadioClick(depot, l->fValue1); break;
    case TOVA_PAGEEVENT_LISTENER_TYPE_CHECKBOX: TPageDepot_CheckboxClick(depot, l->fValue1); break;
    case TOVA_PAGEEVENT_LISTENER_TYPE_OBSERVESTATE: ObserveState(depot, event_target, *l, event); break;
    case TOVA_PAGEEVENT_LISTENER_TYPE_SCRIPT:
        // Without an engine the event goes on without its scripts.
        TPageDepot_NewEventScript(depot, event, 0, handle, queued, event_target);
        break;
    case TOVA_PAGEEVENT_LISTENER_TYPE_CALLBACK:
        // The procedure reaches its own data after the fields by the handle;
        // the flags it sets on its copy are the listener's.
        reinterpret_cast<TDepotListenerProc>(l->fValue1)(depot, handle, l, event);
        // Has to be stored here because TPageDepot_DispatchEvent reads the record again on return;
        // otherwise a suspend, stop or prevent flag set on the copy would be lost.
        DepotItem_Write(depot, handle, l);
        break;
    case TOVA_PAGEEVENT_LISTENER_TYPE_MARQUEE:
        TPageDepot_MarqueeTimerStep(depot, tova_pix(l->fValue1), TOVA_MARQUEESTEP_EVENT);
        break;
    default: break;
    }
}

}  // namespace tova2
