// Embedded objects in the layout: the element, its EMBED item in a line or
// in a block of its own, and the plug-in instance that draws it.
#pragma once

#include "tova/libwww/layout/tova_editor_item.h"

namespace tova2 {

struct TNSPluginEmbedParams;

// The size an embed takes when its style gives none.
inline constexpr int32_t TOVA_EDITOR_EMBED_DEFAULT_SIZE = 50;

tova_pix TPageEditor_NewEmbed(TPageEditor* self, tova_pix in_para_pix, tova_pix in_before, tova_pix in_inline,
                              uint32_t in_page_embed);
// The new ELEMENT with the own style given, its box made as its display
// asks; 0 on failure (the element, when made, stays in the tree).
tova_pix TPageEditor_AppendEmbedElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                        tova_pix* out_element, TNSPluginEmbedParams* inout_embed_info);
// The box of an embed element appended before.
tova_bool TPageEditor_AppendEmbedBox(TPageEditor* self, tova_pix in_element, TNSPluginEmbedParams* inout_embed_info);
// An ELEMENT with no box of its own (the content of an embedded object).
tova_pix TPageEditor_AppendPlainElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                        tova_pix* out_element);
tova_bool TPageEditor_AppendInlineEmbed(TPageEditor* self, tova_pix in_element, TNSPluginEmbedParams* inout_embed_info);
tova_bool TPageEditor_AppendBlockEmbed(TPageEditor* self, tova_pix in_element, uint32_t in_box_type,
                                       int32_t in_bind_type, TNSPluginEmbedParams* inout_embed_info);
tova_bool TPageEditor_MakeEmbed(TPageEditor* self, tova_pix in_element, tova_pix in_para, tova_pix in_inline,
                                TNSPluginEmbedParams* inout_embed_info);

}  // namespace tova2
