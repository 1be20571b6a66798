// What the cascade's users reach of neighbours not built yet, each in the
// simplest form that does its job: the page depot's style lookup and the
// HTML page maker's state that the element style procedures read.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libinet/url/tova_url_string.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/css/tova_csslookup.h"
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

struct THTMLPageMakerClass {
    int32_t fBlockquoteMargins[4];  // top, right, bottom, left
};

struct THTMLPageMaker {
    const THTMLPageMakerClass* fClass;
    TCSSParser* fParser;      // the page's style sheets
    int32_t fFrameMarginWidth;   // of the pane's page layout view, -1 none given
    int32_t fFrameMarginHeight;
    int32_t fDefaultMarginWidth;  // the browser's
    int32_t fDefaultMarginHeight;
    uint32_t fPresetTextColor;  // 0xFF000000 none
    int32_t fBaseFontSize;
    const uint32_t* fSystemColors;  // the browser's table by system-colour id, or nil
    TURLString fBaseURL;            // the network document's base, nil none
    TURLString fContentURL;
};

// The element being made: its document-tree data and its make record.
struct THTMLElementData {
    TPageOutline* fTree;
    tova_pix fElement;
};
struct THTMLElementMake {
    tova_bool fHasLayoutItem;
    tova_bool fHasTarget;
    uint32_t fEventTargetFlag;
};

// The page maker's presentation of a link: underlined.
void THTMLPageMaker_ApplyLinkStyle(THTMLPageMaker* maker, TElementStyleEdit* edit);

}  // namespace tova2
