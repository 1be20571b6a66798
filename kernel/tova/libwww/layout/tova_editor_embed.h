// Layout editor: embed items that carry their plug-in parameters.
#pragma once

#include "tova/libwww/layout/tova_editor_append.h"

struct TPluginParams;

// The element item of an embed element and its box, with the instance of
// its plug-in made from the parameters, its item out (nil when it got none).
//
// The plug-in's instance is made once for the page embed, at the size of
// the element's style: 0 by 0 when hidden, 50 px for a side not given, a
// percentage of the view's side.
tova_bool TPageEditor_AppendEmbed(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                  tova_pix page_embed, const TElementStyleRef* declared, const TPluginParams* params,
                                  tova_pix* io_element, tova_pix* out_item);

// The size an embed element's instance is made at.
void TPageEditor_EmbedInstanceSize(TPageEditor* editor, tova_pix element, tova_bool hidden, int32_t* out_width,
                                   int32_t* out_height);
// Makes the page embed's instance with the parameters and that size, unless
// it has one. False only when memory ran out.
tova_bool TPageEditor_MakeEmbedInstance(TPageEditor* editor, tova_pix element, tova_pix page_embed,
                                        const TPluginParams* params);
