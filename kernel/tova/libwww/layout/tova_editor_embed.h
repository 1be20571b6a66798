// Layout editor: embed items that carry their plug-in parameters.
#pragma once

#include "tova/libwww/layout/tova_editor_append.h"

struct TPluginParams;

// The embed item of an embed element with its parameters (an embed box, the
// block handed on to the plug-in that shows the page embed).
tova_bool TPageEditor_AppendEmbed(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                  tova_pix page_embed, const TElementStyleRef* declared, const TPluginParams* params,
                                  tova_pix* io_element, tova_pix* out_item);
// Hands the parameters of an object or applet, complete at its end, to its
// embed box's plug-in. The block stays the caller's.
void TPageEditor_SetEmbedParams(TPageEditor* editor, tova_pix embed_item, tova_pix page_embed,
                                const TPluginParams* params);
