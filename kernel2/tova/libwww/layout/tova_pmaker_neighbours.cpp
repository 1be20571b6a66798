// The simplest working forms of the page maker's neighbours (see the header).
#include "tova/libwww/layout/tova_pmaker_neighbours.h"

#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_pmaker_html_layout.h"

namespace tova2 {

int32_t gTova2PageMakerAfterLoads = 0;
int32_t gTova2PageMakerNoFollow = 0;

namespace {

tova_bool PlainBox(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style)
{
    const tova_pix box = TPageEditor_BuildElement(maker->fEditor, parent_box, nullptr, style);
    if (!box) return tova_false;
    THTMLPageMaker_SetElementBox(maker, element, box);
    THTMLPageMaker_ElementLabel(maker, element);
    return tova_true;
}

tova_bool CloseBox(THTMLPageMaker* maker, tova_pix element)
{
    const tova_pix box = THTMLPageMaker_ElementBox(maker, element);
    return box ? TPageEditor_CloseElement(maker->fEditor, box) : tova_true;
}

}  // namespace

tova_bool THTMLPageMaker_FormElement(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style)
{
    return PlainBox(maker, element, parent_box, style);
}
tova_bool THTMLPageMaker_FormClose(THTMLPageMaker* maker, tova_pix element) { return CloseBox(maker, element); }

tova_bool THTMLPageMaker_TableElement(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style)
{
    return PlainBox(maker, element, parent_box, style);
}
tova_bool THTMLPageMaker_TableClose(THTMLPageMaker* maker, tova_pix element) { return CloseBox(maker, element); }

tova_bool THTMLPageMaker_FrameElement(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style)
{
    return PlainBox(maker, element, parent_box, style);
}

tova_bool TPageMaker_RefreshHeader(THTMLPageMaker*) { return tova_true; }
tova_bool TPageMaker_HttpEquiv(THTMLPageMaker*, tova_pix) { return tova_true; }

void TPageDepot_MarkLoadEnd(TPageDepot*) {}

void THTMLPageMaker_AfterLoad(THTMLPageMaker*) { ++gTova2PageMakerAfterLoads; }

void TPageDepot_SetNoFollow(TPageDepot*) { ++gTova2PageMakerNoFollow; }

}  // namespace tova2
