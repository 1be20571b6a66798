// What the page maker tests read of an event target in the page's depot.
#pragma once

#include "tova/libtova/tova_base.h"

struct TPageDepot;

struct TargetProbe {
    uint32_t fFlag = 0;
    int32_t fTabIndex = 0;
    int32_t fAccessKey = 0;
    bool fHasLink = false;   // an anchor listener
    bool fHasLabel = false;  // a label listener
    uintptr_t fLabelControl = 0;  // the control the label listener binds
    uint32_t fAccepted = 0;  // the accept bits of its observe-state listener
};

TargetProbe ProbeEventTarget(TPageDepot* depot, tova_pix target);
void TidyDepotListeners(TPageDepot* depot);
