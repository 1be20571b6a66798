// The page depot's event targets and listeners.
#include "tova/libwww/browser/tova_page_depot_event.h"

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_page_depot_items.h"

namespace tova2 {

namespace {

const char* const kListenerNames[] = {"SRC",   "ISMAP",        "USEMAP", "RADIO",    "CHECKBOX",
                                      "LABEL", "OBSERVESTATE", "SCRIPT", "CALLBACK", "MARQUEE"};

tova_pix NewListener(TPageDepot* depot, uint16_t type, uint32_t accepted, uint16_t flags, intptr_t value1,
                     intptr_t value2, int32_t size = int32_t(sizeof(TDepotListener)))
{
    if (!TPageDepot_IsStarted(depot))
        return tova_pix_nil;
    if (size < int32_t(sizeof(TDepotListener)))
        size = int32_t(sizeof(TDepotListener));
    const tova_pix pix = TTree_AddZeroNode(&depot->fTree, size);
    if (!pix)
        return tova_pix_nil;
    const TDepotListener listener{type, flags, accepted, kListenerNames[type], value1, value2};
    DepotItem_Write(depot, pix, &listener);
    return pix;
}

// A URL listener holds its own references of the URL and the target name.
tova_pix NewURLListener(TPageDepot* depot, uint16_t type, uint16_t flags, TFixedString url, TFixedString target)
{
    const TFixedString held_url = url ? FixedString_NewFS(url) : tova_handle_nil;
    const TFixedString held_target = target ? FixedString_NewFS(target) : tova_handle_nil;
    const tova_pix pix = NewListener(depot, type, 0x4, flags, intptr_t(held_url.fId), intptr_t(held_target.fId));
    if (!pix) {
        if (held_url)
            TFixedString_Delete(held_url);
        if (held_target)
            TFixedString_Delete(held_target);
    }
    return pix;
}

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

void ReleaseString(intptr_t* value)
{
    if (*value)
        TFixedString_Delete(TFixedString{uint32_t(*value)});
    *value = 0;
}

bool IsActive(const TDepotListener& l) { return !(l.fListenerFlag & TOVA_LISTENER_INACTIVE); }

void TidyListenersOf(TPageDepot* depot, tova_pix target)
{
    for (tova_pix pix = target ? TTree_FirstChild(&depot->fTree, target) : tova_pix_nil; pix;
         pix = TTree_Next(&depot->fTree, pix)) {
        TDepotListener listener;
        if (!DepotItem_Read(depot, pix, &listener))
            continue;
        TPageDepot_TidyListener(depot, pix, &listener);
        DepotItem_Write(depot, pix, &listener);
    }
}

}  // namespace

TDepotEventTarget TPageDepot_ReadEventTarget(TPageDepot* depot, tova_pix target)
{
    TDepotEventTarget record{};
    DepotItem_Read(depot, target, &record);
    return record;
}

void TPageDepot_WriteEventTarget(TPageDepot* depot, tova_pix target, const TDepotEventTarget* record)
{
    DepotItem_Write(depot, target, record);
}

TDepotListener TPageDepot_ReadListener(TPageDepot* depot, tova_pix listener)
{
    TDepotListener record{};
    DepotItem_Read(depot, listener, &record);
    return record;
}

tova_pix TPageDepot_NewDocumentTarget(TPageDepot* depot)
{
    const tova_pix pix = TTree_AddZeroNode(&depot->fTree, int32_t(sizeof(TDepotEventTarget)));
    TDepotEventTarget target{};
    target.fCommon.fType = TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET;
    DepotItem_Write(depot, pix, &target);
    return pix;
}

tova_pix TPageDepot_NewEventTarget(TPageDepot* depot, tova_pix layout_item, uintptr_t element, uint32_t flags)
{
    if (!TPageDepot_IsStarted(depot))
        return tova_pix_nil;
    TDepotEventTarget target{};
    target.fCommon.fType = TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET;
    target.fElement = element;
    target.fEventTargetFlag = flags;
    target.fLayoutItem = layout_item;
    return DepotItem_Append(depot, depot->fFocusTargetRoot, &target);
}

void TPageDepot_ChainEventTarget(TPageDepot* depot, tova_pix event_target, tova_pix listener_pix)
{
    TDepotEventTarget target;
    TDepotListener listener;
    if (!DepotItem_Read(depot, event_target, &target) || !DepotItem_Read(depot, listener_pix, &listener))
        return;
    TOVA_ASSERT_MSG(target.fCommon.fType == TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET,
                    "event_target->fCommon.fType == TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET");
    TTree_ChainChildBefore(&depot->fTree, event_target, tova_pix_nil, listener_pix);
    if (depot->fFlag & TOVA_DEPOT_TARGETS_UNCHAINED)
        target.fEventTargetFlag |= TOVA_EVENTTARGET_UNCHAINED;
    if (!(target.fEventTargetFlag & TOVA_EVENTTARGET_FOCUSABLE)) {
        if (listener.fListenerFlag & TOVA_LISTENER_FOCUSABLE)
            target.fEventTargetFlag |= TOVA_EVENTTARGET_FOCUSABLE;
        else if (listener.fEventListenerType == TOVA_PAGEEVENT_LISTENER_TYPE_USEMAP)
            target.fEventTargetFlag |= TOVA_EVENTTARGET_HAS_MAP;
    }
    if (listener.fListenerFlag & TOVA_LISTENER_CAPTURE)
        depot->fFlag |= TOVA_DEPOT_HAS_CAPTURE;
    DepotItem_Write(depot, event_target, &target);
}

tova_pix TPageDepot_NewLinkListener(TPageDepot* depot, TFixedString url, TFixedString target)
{
    return NewURLListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_SRC, TOVA_LISTENER_FOCUSABLE, url, target);
}

tova_pix TPageDepot_NewIsmapListener(TPageDepot* depot, TFixedString url, TFixedString target)
{
    return NewURLListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_ISMAP, 0, url, target);
}

tova_pix TPageDepot_NewUsemapListener(TPageDepot* depot, const char* name, int32_t length)
{
    return NewNameListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_USEMAP, name, length);
}

tova_pix TPageDepot_NewRadioListener(TPageDepot* depot, intptr_t input)
{
    return NewListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_RADIO, 0x8, 0, input, 0);
}

tova_pix TPageDepot_NewCheckboxListener(TPageDepot* depot, intptr_t input)
{
    return NewListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_CHECKBOX, 0x8, 0, input, 0);
}

tova_pix TPageDepot_NewLabelListener(TPageDepot* depot, const char* name, int32_t length)
{
    return NewNameListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_LABEL, name, length);
}

tova_pix TPageDepot_NewObserveStateListener(TPageDepot* depot, uint32_t accepted, uint32_t state_mask)
{
    return NewListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_OBSERVESTATE, accepted, 0, intptr_t(state_mask), 0);
}

tova_pix TPageDepot_NewCallbackListener(TPageDepot* depot, uint32_t accepted, uint16_t flags, TDepotListenerProc proc,
                                        TDepotListenerReleaseProc release, int32_t size)
{
    return NewListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_CALLBACK, accepted, flags,
                       reinterpret_cast<intptr_t>(proc), reinterpret_cast<intptr_t>(release), size);
}

tova_pix TPageDepot_NewMarqueeListener(TPageDepot* depot, tova_pix marquee_item)
{
    return NewListener(depot, TOVA_PAGEEVENT_LISTENER_TYPE_MARQUEE, 0x10, 0, intptr_t(marquee_item), 0);
}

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

tova_pix TPageDepot_FindListenerByMask(TPageDepot* depot, tova_pix event_target, uint16_t type, uint32_t mask)
{
    for (tova_pix pix = TPageDepot_FirstListenerOfType(depot, event_target, tova_pix_nil, type); pix;
         pix = TPageDepot_FirstListenerOfType(depot, event_target, pix, type))
        if (TPageDepot_ReadListener(depot, pix).fAccepted & mask)
            return pix;
    return tova_pix_nil;
}

tova_pix TPageDepot_EventTargetOfElement(TPageDepot* depot, uintptr_t element)
{
    if (!depot->fFocusTargetRoot)
        return tova_pix_nil;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fFocusTargetRoot); pix;
         pix = TTree_Next(&depot->fTree, pix)) {
        const TDepotEventTarget t = TPageDepot_ReadEventTarget(depot, pix);
        if (t.fCommon.fType == TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET && t.fElement == element)
            return pix;
    }
    return tova_pix_nil;
}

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
        if (listener->fListenerFlag & TOVA_LISTENER_COMPILED) {
            TPageDepotModuleState* state = TPageDepot_Module(depot, 0, tova_true);
            TOVA_ASSERT_MSG(state != nullptr, "tova_false");
            if (state && state->fModule->fProcs.fReleaseListenerScript)
                state->fModule->fProcs.fReleaseListenerScript(state, reinterpret_cast<void*>(listener->fValue1));
            listener->fListenerFlag &= uint16_t(~TOVA_LISTENER_COMPILED);
        } else if (listener->fValue1) {
            tova_std_vhandle_free(tova_vhandle{uint32_t(listener->fValue1)});
        }
        listener->fValue1 = 0;
        break;
    case TOVA_PAGEEVENT_LISTENER_TYPE_CALLBACK:
        if (listener->fValue2) {
            // The release procedure may read the caller's data after the fields.
            auto* data = static_cast<TDepotListener*>(TTree_LockItem(&depot->fTree, handle));
            reinterpret_cast<TDepotListenerReleaseProc>(listener->fValue2)(data ? data : listener);
            if (data)
                TTree_UnlockItem(&depot->fTree, handle);
        }
        listener->fValue2 = 0;
        break;
    default:
        break;
    }
}

void TPageDepot_TidyTargetListeners(TPageDepot* depot)
{
    TidyListenersOf(depot, depot->fDocumentTarget);
    if (!depot->fFocusTargetRoot)
        return;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fFocusTargetRoot); pix;
         pix = TTree_Next(&depot->fTree, pix))
        TidyListenersOf(depot, pix);
}

void TPageDepot_MoveTarget(TPageDepot* depot, tova_pix target, int32_t dx, int32_t dy)
{
    TDepotEventTarget t;
    if (!DepotItem_Read(depot, target, &t) || t.fCommon.fType != TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET)
        return;
    constexpr uint32_t kChainBits = TOVA_EVENTTARGET_UNCHAINED | TOVA_EVENTTARGET_NO_BOX | TOVA_EVENTTARGET_FOCUSABLE;
    if ((t.fEventTargetFlag & kChainBits) == TOVA_EVENTTARGET_FOCUSABLE) {
        TRect_Offset(&t.fBoundRect, dx, dy);
        t.fFocusX += dx;
        t.fFocusY += dy;
        DepotItem_Write(depot, target, &t);
    }
    if (!(t.fEventTargetFlag & TOVA_EVENTTARGET_HAS_MAP))
        return;
    // An image's area targets are the run just before it.
    for (tova_pix pix = TTree_Prev(&depot->fTree, target); pix; pix = TTree_Prev(&depot->fTree, pix)) {
        TDepotEventTarget area = TPageDepot_ReadEventTarget(depot, pix);
        if (area.fCommon.fType != TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET ||
            !(area.fEventTargetFlag & TOVA_EVENTTARGET_AREA))
            break;
        TRect_Offset(&area.fBoundRect, dx, dy);
        area.fFocusX += dx;
        area.fFocusY += dy;
        DepotItem_Write(depot, pix, &area);
    }
}

}  // namespace tova2
