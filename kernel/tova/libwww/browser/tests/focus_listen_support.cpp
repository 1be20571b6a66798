/*
 * Puts callback listeners on event targets and gathers what they hear in one list. The public
 * ListenFor functions all go through Listen, with Record or RecordAndPrevent as the callback; both
 * append to gHeard, which TakeFocusEvents empties. The list is shared by all targets and depots,
 * so events left untaken show up in the next call's result.
 */
#include "tova/libwww/browser/tests/focus_listen_support.h"

#include <initializer_list>

#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot.h"

namespace {

std::vector<std::pair<tova_pix, int32_t>> gHeard;

void Record(TPageDepot* depot, tova_pix, TPageListener*, TPageEventRecord* event)
{
    const TPageEventTree* tree = depot->fEventTree;
    // The target kept is the event's own, as the tree translates it, not the one the listener was
    // added to.
    gHeard.emplace_back(tree->fEventTarget(tree->fUser, event->fTarget), event->fEventType->fID);
}

// As a script that cancels the event: heard, and its default action is not to follow.
void RecordAndPrevent(TPageDepot* depot, tova_pix listener, TPageListener* record, TPageEventRecord* event)
{
    Record(depot, listener, record, event);
    record->fFlags |= TOVA_PAGELISTENER_PREVENT;
}

bool Listen(TPageDepot* depot, tova_pix target, std::initializer_list<int32_t> types,
            TPageListenerProc proc = Record)
{
    for (int32_t type : types) {
        const tova_pix listener = TPageDepot_NewCallbackListener(depot, type, 0, proc, nullptr, 0);
        // Listeners added before a failure stay: if the blur listener of a focus and blur pair
        // cannot be made, the focus one still records.
        if (!listener)
            return false;
        TPageDepot_AddListener(depot, target, listener);
    }
    return true;
}

}  // namespace

bool ListenForFocusEvents(TPageDepot* depot, tova_pix target)
{
    return Listen(depot, target, {TOVA_PAGEEVENT_TYPEID_FOCUS, TOVA_PAGEEVENT_TYPEID_BLUR});
}

bool ListenForClicks(TPageDepot* depot, tova_pix target) { return Listen(depot, target, {TOVA_PAGEEVENT_TYPEID_CLICK}); }

bool ListenForClicksPreventing(TPageDepot* depot, tova_pix target)
{
    return Listen(depot, target, {TOVA_PAGEEVENT_TYPEID_CLICK}, RecordAndPrevent);
}

bool ListenFor(TPageDepot* depot, tova_pix target, int32_t type, bool prevent)
{
    return Listen(depot, target, {type}, prevent ? RecordAndPrevent : Record);
}

std::vector<std::pair<tova_pix, int32_t>> TakeFocusEvents()
{
    std::vector<std::pair<tova_pix, int32_t>> heard;
    // The swap hands over the events and leaves gHeard empty in one step.
    heard.swap(gHeard);
    return heard;
}

bool HasFocusState(TPageDepot* depot, tova_pix target)
{
    const TPageEventTree* tree = depot->fEventTree;
    const uintptr_t element = TPageDepot_ReadEventTarget(depot, target).fLayoutElement;
    return tree && tree->fState && (tree->fState(tree->fUser, element) & TOVA_ELEMENTSTATE_FOCUS) != 0;
}
