// The page's style-sheet registrations bound to the page depot's page styles,
// apart from both so that neither side links the other.
#include "tova/libwww/depot/tova_depot_pagestyle.h"
#include "tova/libwww/depot/tova_depot_style.h"

void TPageStyleSheets_BindDepot(TPageStyleSheets* sheets, TPageDepot* depot)
{
    sheets->fRegistrar = TPageStyleRegistrar{};
    if (depot == nullptr)
        return;
    sheets->fRegistrar.fDepot = depot;
    sheets->fRegistrar.fAddLinked = TPageDepot_AddLinkedStyle;
    sheets->fRegistrar.fAddEmbedded = TPageDepot_AddEmbeddedStyle;
    sheets->fRegistrar.fMarkComplete = TPageDepot_MarkStyleComplete;
}
