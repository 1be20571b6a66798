// DOM bindings: the shorter level-0 and level-1 token tables of the
// BREK08-2nd handsets, made from the full tables less the rows those
// handsets never had and with the rows they carry differently.
#pragma once

#include "tova/libwww/dom/tova_dom_bind.h"

// The short module of level 0 or 1; nil for another level.
const TDOMIfModule* TDOMShortTables_Module(int32_t module);

// The navigator text the binding itself holds for the name under
// TOVA_DOM_CLASS_SHORT_TABLES (appCodeName, appName, appVersion, language,
// platform); nil for any other name.
const char* TDOMShortTables_NavigatorText(const char* name);
