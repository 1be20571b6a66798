// The page maker's embedded objects: the parameter block of an EMBED,
// OBJECT or APPLET and the plug-in's focus.
#pragma once

#include "tova/libwww/layout/tova_pmaker_html.h"

namespace tova2 {

struct TNSPluginEmbedParams;

// The element's parameter block: its attributes by name, and with
// `with_params` the separator entry "PARAM" (a nil value) and the object's
// named PARAM elements ("data" named "src"). 0 without memory.
tova_bool THTMLPageMaker_BuildEmbedParams(THTMLPageMaker* maker, tova_pix element, tova_bool with_params,
                                          TNSPluginEmbedParams* out);
// Frees what a block still owns (a plug-in instance takes it over).
void THTMLPageMaker_FreeEmbedParams(TNSPluginEmbedParams* params);
// A shown plug-in of a "tabbable" element takes the focus when the depot's
// class allows it; 0 without memory.
tova_bool THTMLPageMaker_PluginFocus(THTMLPageMaker* maker, tova_pix element, tova_pix box,
                                     const TNSPluginEmbedParams* params);

// The embed rule of an EMBED being entered.
tova_bool THTMLPageMaker_EmbedRule(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style);
// The box of an OBJECT or APPLET shown by a plug-in, which gets its embed
// when the element is left (THTMLPageMaker_ObjectParamRule).
tova_bool THTMLPageMaker_StartEmbedObject(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box,
                                          tova_pix style);
tova_bool THTMLPageMaker_ObjectParamRule(THTMLPageMaker* maker, tova_pix element);

}  // namespace tova2
