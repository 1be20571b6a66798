// What the page maker's forms reach of the depot and the browser that is not
// built yet, each in the simplest form that does its job: a select's
// restyling and the browser's text-area defaults.
#pragma once

#include "tova/libwww/browser/tova_depot_form.h"
#include "tova/libwww/layout/tova_editor_item.h"

namespace tova2 {

// ---- Page depot ------------------------------------------------------------------------
// The select's host description again from its options; true when its size changed.
tova_bool TPageInput_Restyle(TPageDepot* depot, tova_pix input);
void TPageInput_InvalidateBox(TPageDepot* depot, tova_pix input);

// ---- Browser ---------------------------------------------------------------------------
int32_t TBrowser_TextAreaDefaultRows(TBrowserPane* pane);
int32_t TBrowser_TextAreaDefaultCols(TBrowserPane* pane);

}  // namespace tova2
