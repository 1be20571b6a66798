// Layout editor: embed items that carry their plug-in parameters.
#include "tova/libwww/layout/tova_editor_embed.h"

#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"

namespace {

// A side of the instance: 50 px unset, a share of the view's side for a percentage.
int32_t InstanceSide(const TStyleReader* reader, int32_t name, int32_t view)
{
    const TStyleTuple* t = TStyleReader_FindTuple(reader, name);
    if (!t || t->fEnum != TOVA_STYLE_ENUM_ANON) return 50;
    const int32_t v = TStyleTuple_Word(t, 0);
    if ((t->fFlag & TOVA_STYLE_UNITMASK) == TOVA_STYLE_UNIT_PERCENT) {
        const int32_t thousandths = t->fType == TOVA_STYLE_TUPLE_FLOAT ? v : v * 1000;
        return WWWUtil_MulDiv(thousandths, view, 100000);
    }
    return t->fType == TOVA_STYLE_TUPLE_FLOAT ? v / 1000 : v;
}

}  // namespace

void TPageEditor_EmbedInstanceSize(TPageEditor* editor, tova_pix element, tova_bool hidden, int32_t* out_width,
                                   int32_t* out_height)
{
    *out_width = *out_height = 0;
    if (hidden) return;
    *out_width = *out_height = 50;
    TElementStyleStore* store = TPageEditor_StyleStore(editor);
    if (!store || !element) return;
    const TPageLayout* layout = editor->fPageLayout;
    const TElementStyleRef computed = TPageEditor_Read(editor, element, &TEditorElement::fComputedStyle);
    TStyleReader reader;
    TStyleReader_Open(&reader, &computed, store);
    *out_width = InstanceSide(&reader, TOVA_STYLE_NAME_WIDTH, layout ? layout->fViewWidth : 0);
    *out_height = InstanceSide(&reader, TOVA_STYLE_NAME_HEIGHT, layout ? layout->fViewHeight : 0);
    TStyleReader_Close(&reader);
}

tova_bool TPageEditor_MakeEmbedInstance(TPageEditor* editor, tova_pix element, tova_pix page_embed,
                                        const TPluginParams* params)
{
    TPageDepot* depot = editor->fPageDepot;
    if (!depot || !page_embed || !params) return tova_true;
    // Laid out again, the embed keeps the instance it has.
    if (TPageDepot_EmbedInstance(depot, page_embed)) return tova_true;
    TPluginParams sized = *params;
    TPageEditor_EmbedInstanceSize(editor, element, params->fHidden, &sized.fWidth, &sized.fHeight);
    // A plug-in that cannot be made leaves the embed without one: its box
    // stays. Only a lack of memory is the page maker's to hear of.
    return TNSPlugin_SetEmbedParams(depot, uint32_t(page_embed), &sized) == TOVA_E_NOMEM ? tova_false : tova_true;
}

tova_bool TPageEditor_AppendEmbed(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                  tova_pix page_embed, const TElementStyleRef* declared, const TPluginParams* params,
                                  tova_pix* io_element, tova_pix* out_item)
{
    if (out_item) *out_item = tova_pix_nil;
    return TPageEditor_AppendEmbedElement(editor, parent, declared, io_element) &&
                   TPageEditor_AppendEmbedBox(editor, parent, ref, *io_element, page_embed, params, out_item)
               ? tova_true
               : tova_false;
}
