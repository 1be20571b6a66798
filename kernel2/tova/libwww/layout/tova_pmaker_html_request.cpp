// Sub-resource requests of the HTML page maker.
#include "tova/libwww/layout/tova_pmaker_html_request.h"

namespace tova2 {

int32_t THTMLPageMaker_LoadElement(THTMLPageMaker*, tova_pix, void*) { return 0; }
int32_t THTMLPageMaker_PrepareEnter(THTMLPageMaker*, tova_pix, void*) { return 0; }
int32_t THTMLPageMaker_PrepareLeave(THTMLPageMaker*, tova_pix, void*) { return 0; }

}  // namespace tova2
