// What the page maker tests read of an event target in the page's depot, kept
// apart because the depot's listener header and the parser harness's headers
// name different records alike.
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/layout/tests/htmlpmaker_target_probe.h"

TargetProbe ProbeEventTarget(TPageDepot* depot, tova_pix target)
{
    const TPageEventTarget record = TPageDepot_ReadEventTarget(depot, target);
    TargetProbe probe;
    probe.fFlag = record.fFlag;
    probe.fTabIndex = record.fTabIndex;
    probe.fAccessKey = record.fReserved;
    probe.fHasLink = TPageDepot_FindListener(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_SRC) != tova_pix_nil;
    const tova_pix label = TPageDepot_FindListener(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_LABEL);
    probe.fHasLabel = label != tova_pix_nil;
    probe.fLabelControl = label ? TPageDepot_ReadListener(depot, label).fValue2 : 0;
    if (const tova_pix observe =
            TPageDepot_FindListener(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_OBSERVESTATE))
        probe.fAccepted = uint32_t(TPageDepot_ReadListener(depot, observe).fAcceptEventType) & TOVA_PAGELISTENER_ACCEPT_MASK;
    return probe;
}

void TidyDepotListeners(TPageDepot* depot) { TPageDepot_TidyAllListeners(depot); }
