// What the cascade's users reach of neighbours not built yet, each in the
// simplest form that does its job: the page depot's style lookup and the
// HTML page maker's link presentation.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libinet/url/tova_url_string.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/css/tova_csslookup.h"
#include "tova/libwww/layout/tova_pmaker_html.h"
#include "tova/libwww/layout/tova_style.h"

namespace tova2 {

// ---- Page depot: the page's style sheets ----------------------------------------------------

// The lookup result of an element of the depot's page (its parser's, with
// the page's own base); nil when the depot has no style sheets.
tova_pix TPageDepot_LookUpStyle(TPageDepot* depot, TPageOutline* tree, tova_pix element, tova_pix attributes);
void TPageDepot_OpenStyleReader(TPageDepot* depot, tova_pix result, uint32_t pseudo, TCSSLookUpReader* reader);
void TPageDepot_CloseStyleReader(TPageDepot* depot, TCSSLookUpReader* reader);

// ---- HTML page maker -----------------------------------------------------------------------

// The flags of an element's event target that the style procedures read.
enum : uint32_t {
    TOVA_MAKE_TARGET_BUTTON = 0x20,
    TOVA_MAKE_TARGET_LINK = 0x400,
    TOVA_MAKE_TARGET_VISITED_LINK = 0x800,
    TOVA_MAKE_TARGET_PRESSED = 0x800000,
};

// The page maker's presentation of a link: underlined.
void THTMLPageMaker_ApplyLinkStyle(THTMLPageMaker* maker, TElementStyleEdit* edit);

}  // namespace tova2
