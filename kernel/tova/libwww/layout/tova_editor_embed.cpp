// Layout editor: embed items that carry their plug-in parameters.
#include "tova/libwww/layout/tova_editor_embed.h"

#include "tova/libwww/nsplugin/tova_nsplugin.h"

tova_bool TPageEditor_AppendEmbed(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                  tova_pix page_embed, const TElementStyleRef* declared, const TPluginParams* params,
                                  tova_pix* io_element, tova_pix* out_item)
{
    tova_pix item = tova_pix_nil;
    if (!TPageEditor_AppendEmbedBox(editor, parent, ref, declared, page_embed, io_element, &item))
        return tova_false;
    if (out_item)
        *out_item = item;
    if (item != tova_pix_nil)
        TPageEditor_SetEmbedParams(editor, item, page_embed, params);
    return tova_true;
}

void TPageEditor_SetEmbedParams(TPageEditor* editor, tova_pix embed_item, tova_pix page_embed,
                                const TPluginParams* params)
{
    // The plug-in reads what it needs while it is handed the block; the box
    // keeps nothing of it.
    if (editor->fPageDepot && embed_item != tova_pix_nil && params)
        (void)TNSPlugin_SetEmbedParams(editor->fPageDepot, uint32_t(page_embed), params);
}
