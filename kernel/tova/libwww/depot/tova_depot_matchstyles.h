// The page depot's style store as element match programs ask it: the
// declarations the page's style sheets give an element.
#pragma once

#include "tova/libwww/depot/tova_depot_pagestyle.h"
#include "tova/libwww/netdoc/tova_element_match.h"

struct TPageDepotMatchStyles {
    TElementMatchStyles fBase;
    TPageDepot* fDepot;
    TURLString fBaseURL;  // style attributes are read against it (nil: the document URL)
};

static_assert(offsetof(TPageDepotMatchStyles, fBase) == 0);

void TPageDepotMatchStyles_Init(TPageDepotMatchStyles* styles, TPageDepot* depot, TURLString base);
