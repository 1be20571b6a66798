// The sub-resource requests of the HTML page maker: the load pass's element
// procedure and the prepare pass's procedures.
#pragma once

#include "tova/libwww/layout/tova_pmaker_html.h"

namespace tova2 {

int32_t THTMLPageMaker_LoadElement(THTMLPageMaker* maker, tova_pix item, void* locked);
int32_t THTMLPageMaker_PrepareEnter(THTMLPageMaker* maker, tova_pix item, void* locked);
int32_t THTMLPageMaker_PrepareLeave(THTMLPageMaker* maker, tova_pix item, void* locked);

}  // namespace tova2
