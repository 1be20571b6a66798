#include "tova/libwww/browser/tests/depot_map_probe.h"

#include "tova/libwww/browser/tova_depot_listener.h"

ImageTargetProbe ProbeImageTarget(TPageDepot* depot, tova_pix target, tova_pix anchor_target)
{
    ImageTargetProbe probe;
    probe.fFlag = TPageDepot_ReadEventTarget(depot, target).fFlag;
    probe.fUsemap = "-";
    if (const tova_pix usemap = TPageDepot_FindListener(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_USEMAP)) {
        const TFixedString name{uint32_t(TPageDepot_ReadListener(depot, usemap).fValue)};
        probe.fUsemap.clear();
        if (name) {
            probe.fUsemap.assign(static_cast<const char*>(tova_std_handle_lock(name)) + TOVA_FIXEDSTRING_TEXT,
                                 size_t(TFixedString_Length(name)));
            tova_std_handle_unlock(name);
        }
    }
    const tova_pix ismap = TPageDepot_FindListener(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_ISMAP);
    const tova_pix link =
        anchor_target ? TPageDepot_FindListener(depot, anchor_target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_SRC)
                      : tova_pix_nil;
    probe.fIsmapToAnchor = ismap && link && TPageDepot_ReadListener(depot, ismap).fValue == uintptr_t(link);
    return probe;
}
