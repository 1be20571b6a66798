// Page depot: the targets and listeners that scripts register, apart from
// those the layout makes for its elements.
#include "tova/libwww/depot/tova_depot_listener.h"


// Keeps the event targets of outline items under the depot's listener target root and walks the
// DOM listeners chained under them. A target is looked up by its item's address and made on
// request, so an item has at most one. A dispatch asks for one listener at a time, handing the
// previous answer back as `after` and stopping at a `last` it fixed beforehand. Forgetting an item
// removes its listeners and then its target; letting go tidies the DOM listeners of all targets
// but leaves their records in the tree.
tova_pix TPageDepot_ItemEventTarget(TPageDepot* depot, uintptr_t outline_item, tova_bool make)
{
    if (!depot || !depot->fListenerTargetRoot || !outline_item)
        return tova_pix_nil;
    for (tova_pix t = TTree_FirstChild(&depot->fTree, depot->fListenerTargetRoot); t; t = TTree_Next(&depot->fTree, t))
        if (TPageDepot_ReadEventTarget(depot, t).fOutlineElement == outline_item)
            return t;
    if (!make)
        return tova_pix_nil;
    const tova_pix pix = TTree_NewZeroItem(&depot->fTree, int32_t(sizeof(TPageEventTarget)));
    if (!pix)
        return tova_pix_nil;
    TPageEventTarget t{};
    t.fType = TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET;
    t.fOutlineElement = outline_item;
    t.fFlag = TOVA_EVENTTARGET_SILENT | TOVA_EVENTTARGET_NOTFOCUSABLE | TOVA_EVENTTARGET_EMPTY;
    TPageDepot_WriteEventTarget(depot, pix, t);
    TTree_ChainChildAfter(&depot->fTree, depot->fListenerTargetRoot,
                          TTree_LastChild(&depot->fTree, depot->fListenerTargetRoot), pix);
    return pix;
}

namespace {

// A DOM listener that still has its function (a removed one keeps its record).
bool Live(const TPageListener& l)
{
    return l.fEventListenerType == TOVA_PAGEEVENT_LISTENER_TYPE_DOM && !(l.fFlags & TOVA_PAGELISTENER_REMOVED) &&
           l.fValue2;
}

bool HearsWheel(TPageDepot* depot, tova_pix target)
{
    for (tova_pix p = TTree_FirstChild(&depot->fTree, target); p; p = TTree_Next(&depot->fTree, p)) {
        const TPageListener l = TPageDepot_ReadListener(depot, p);
        if (Live(l) && l.fAcceptEventType == TOVA_PAGEEVENT_TYPEID_MOUSEWHEEL)
            return true;
    }
    return false;
}

}  // namespace

tova_pix TPageDepot_NextDOMListener(TPageDepot* depot, tova_pix target, tova_pix after, tova_pix last, int32_t type,
                                    TFixedString name, tova_bool capture, tova_bool place_hears_type)
{
    if (!depot || !target || !last || after == last)
        return tova_pix_nil;
    // The DOMMouseScroll listeners stand in for a wheel event only while neither the caller nor
    // this target knows a live wheel listener. HearsWheel looks at both phases, so a capturing
    // wheel listener also shuts out the bubbling scroll ones.
    const bool scroll_too =
        type == TOVA_PAGEEVENT_TYPEID_MOUSEWHEEL && !place_hears_type && !HearsWheel(depot, target);
    // The walk ends with `last` itself, so a listener chained behind it during the dispatch is not
    // returned. When `after` is nil the walk begins at the target's first listener.
    for (tova_pix p = after ? TTree_Next(&depot->fTree, after) : TTree_FirstChild(&depot->fTree, target); p;
         p = p == last ? tova_pix_nil : TTree_Next(&depot->fTree, p)) {
        const TPageListener l = TPageDepot_ReadListener(depot, p);
        const bool hears = l.fAcceptEventType == type ||
                           (scroll_too && l.fAcceptEventType == TOVA_PAGEEVENT_TYPEID_DOMMOUSESCROLL);
        if (!Live(l) || !hears || ((l.fFlags & TOVA_PAGELISTENER_CAPTURE) != 0) != (capture != 0))
            continue;
        // User events share one type id, so the name decides as well; a listener without a name
        // hears none of them.
        if (type == TOVA_PAGEEVENT_TYPEID_USER &&
            (!l.fEventName || l.fEventName != name))
            continue;
        return p;
    }
    return tova_pix_nil;
}

void TPageDepot_ForgetItemListeners(TPageDepot* depot, uintptr_t outline_item)
{
    const tova_pix target = TPageDepot_ItemEventTarget(depot, outline_item, tova_false);
    if (!target)
        return;
    // The first child is asked for anew in each round, so no link is read from a listener already
    // removed.
    while (const tova_pix listener = TTree_FirstChild(&depot->fTree, target))
        TPageDepot_RemoveListener(depot, listener);
    TTree_Remove(&depot->fTree, target);
}

void TPageDepot_LetGoDOMListeners(TPageDepot* depot)
{
    if (!depot || !depot->fListenerTargetRoot)
        return;
    for (tova_pix t = TTree_FirstChild(&depot->fTree, depot->fListenerTargetRoot); t; t = TTree_Next(&depot->fTree, t))
        for (tova_pix l = TTree_FirstChild(&depot->fTree, t); l; l = TTree_Next(&depot->fTree, l))
            if (TPageDepot_ReadListener(depot, l).fEventListenerType == TOVA_PAGEEVENT_LISTENER_TYPE_DOM)
                TPageDepot_TidyListener(depot, l);
}
