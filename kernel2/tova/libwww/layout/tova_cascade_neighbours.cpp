// The simplest working forms of the cascade's neighbours (see the header).
#include "tova/libwww/layout/tova_cascade_neighbours.h"

#include <cstring>

namespace tova2 {

tova_pix TPageDepot_LookUpStyle(TPageDepot* depot, TPageOutline* tree, tova_pix element, tova_pix attributes)
{
    if (!depot || !depot->fCSSParser) return tova_pix_nil;
    return TCSSParser_LookUp(depot->fCSSParser, tree, TURLString{}, element, attributes);
}

void TPageDepot_OpenStyleReader(TPageDepot* depot, tova_pix result, uint32_t pseudo, TCSSLookUpReader* reader)
{
    if (depot && depot->fCSSParser) {
        TCSSLookUpReader_Open(depot->fCSSParser, result, pseudo, reader);
        return;
    }
    std::memset(reader, 0, sizeof *reader);
}

void TPageDepot_CloseStyleReader(TPageDepot*, TCSSLookUpReader* reader) { TCSSLookUpReader_Close(reader); }

void THTMLPageMaker_ApplyLinkStyle(THTMLPageMaker*, TElementStyleEdit* edit)
{
    TElementStyle_SetBitflag(edit, TOVA_STYLE_NAME_TEXT_DECORATION, 0, TOVA_STYLE_TEXTDECOR_UNDERLINE, tova_true);
}

}  // namespace tova2
