// What the cascade's users reach of a neighbour not built yet, in the
// simplest form that does its job: the HTML page maker's link presentation.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libinet/url/tova_url_string.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/css/tova_csslookup.h"
#include "tova/libwww/layout/tova_pmaker_html.h"
#include "tova/libwww/layout/tova_style.h"

namespace tova2 {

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
