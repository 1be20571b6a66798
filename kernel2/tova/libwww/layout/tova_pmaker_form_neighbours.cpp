// The simplest working forms of the page maker's form neighbours (see the
// header).
#include "tova/libwww/layout/tova_pmaker_form_neighbours.h"

#include "tova/libwww/browser/tova_depot_form.h"

namespace tova2 {

// ---- Page depot and browser --------------------------------------------------------------

tova_bool TPageInput_Restyle(TPageDepot* depot, tova_pix input)
{
    TAWSPageInputSpec host;
    TPageInput_MakeSpec(depot, input, nullptr, &host);
    return TPageInput_UpdateHostSize(depot, input, &host);
}

void TPageInput_InvalidateBox(TPageDepot*, tova_pix) {}

int32_t TBrowser_TextAreaDefaultRows(TBrowserPane*) { return 4; }
int32_t TBrowser_TextAreaDefaultCols(TBrowserPane*) { return 20; }

}  // namespace tova2
