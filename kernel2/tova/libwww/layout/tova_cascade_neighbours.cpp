// The simplest working forms of the cascade's neighbours (see the header).
#include "tova/libwww/layout/tova_cascade_neighbours.h"

namespace tova2 {

void THTMLPageMaker_ApplyLinkStyle(THTMLPageMaker*, TElementStyleEdit* edit)
{
    TElementStyle_SetBitflag(edit, TOVA_STYLE_NAME_TEXT_DECORATION, 0, TOVA_STYLE_TEXTDECOR_UNDERLINE, tova_true);
}

}  // namespace tova2
