// Embedded objects in the layout (see the header).
#include "tova/libwww/layout/tova_editor_embed.h"

#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_geometry.h"
#include "tova/libwww/layout/tova_editor_inline.h"
#include "tova/libwww/layout/tova_editor_inline_neighbours.h"
#include "tova/libwww/layout/tova_editor_private.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"

namespace tova2 {

namespace {

// Builds the layout items of an embedded object. An element is appended with its own style, its
// box type decides between a place in the parent's line and a block of its own, and both ways meet
// in TPageEditor_MakeEmbed. That method sizes the object, asks the pane's plug-in registry for an
// instance and hangs an EMBED item under the paragraph. The order matters: style before box type,
// inline and paragraph before the EMBED, and the EMBED before the instance can be told its layout
// item. A failure is passed up as 0 or nil.
constexpr int32_t kBindInlineEmbed = 21;
constexpr int32_t kBindFloatEmbed = 22;
constexpr int32_t kBindPositionedEmbed = 23;
constexpr int32_t kBindBlockEmbed = 24;
constexpr uint32_t kBoxNone = 0x20;

void CloseParagraph(TPageEditor* self, tova_pix para)
{
    EditItem<TEditorParagraphItem>(self, para, [](TEditorParagraphItem* r) { r->fParaFlag |= TOVA_EDITOR_PARA_CLOSED; });
}

// A length of the embed's style: the default when none is given, a
// percentage of the canvas.
int32_t EmbedLength(int32_t value, int32_t unit, int32_t canvas)
{
    // The test for -1 comes before the unit is looked at, so a missing length gives 50 whatever
    // its unit says. A width of 25 percent on a canvas of 800 gives 200.
    if (value == -1)
        return TOVA_EDITOR_EMBED_DEFAULT_SIZE;
    return unit == TOVA_STYLE_UNIT_PERCENT ? WWWUtil_ScaleRatio(canvas, value, 100) : value;
}

}  // namespace

tova_pix TPageEditor_NewEmbed(TPageEditor* self, tova_pix in_para_pix, tova_pix in_before, tova_pix in_inline,
                              uint32_t in_page_embed)
{
    // Checked before anything is created, so a wrong parent leaves nothing to undo.
    if (!IsType(self, in_para_pix, TOVA_EDITOR_TYPEID_PARAGRAPH)) {
        tovaDebugAssertFailPeer("TPageEditor_ItemTypeID(self, in_para_pix) == TOVA_EDITOR_TYPEID_PARAGRAPH", __FILE__,
                                __LINE__, nullptr, nullptr);
        return tova_pix_nil;
    }
    const tova_pix embed = TPageEditor_CreateEmbedItem(self, in_inline, in_page_embed);
    if (embed == tova_pix_nil)
        return tova_pix_nil;
    // Without in_before the EMBED goes behind the paragraph's present last child.
    if (in_before != tova_pix_nil)
        TTree_ChainChildBefore(&self->fTree, in_para_pix, in_before, embed);
    else
        TTree_ChainChildAfter(&self->fTree, in_para_pix, TTree_LastChild(&self->fTree, in_para_pix), embed);
    return embed;
}

tova_bool TPageEditor_MakeEmbed(TPageEditor* self, tova_pix in_element, tova_pix in_para, tova_pix in_inline,
                                TNSPluginEmbedParams* inout_embed_info)
{
    TNSPluginEmbedParams* info = inout_embed_info;
    // A hidden object gets 0 by 0 and its style is not read, so the default size does not apply to
    // it.
    if (info->fHidden) {
        info->fWidth = info->fHeight = 0;
    } else {
        // Without a page layout the canvas counts as 0: percentages then come out as 0, while
        // plain lengths and the default stay as they are.
        const int32_t canvas_w = self->fPageLayout ? self->fPageLayout->fCanvasWidth : 0;
        const int32_t canvas_h = self->fPageLayout ? self->fPageLayout->fCanvasHeight : 0;
        ReadComputedStyle(self, in_element, [&](const TElementStyleView* view) {
            int32_t wunit = 0, hunit = 0;
            const int32_t w = TElementStyle_Width(view, &wunit);
            const int32_t h = TElementStyle_Height(view, &hunit);
            info->fWidth = EmbedLength(w, wunit, canvas_w);
            info->fHeight = EmbedLength(h, hunit, canvas_h);
            return 0;
        });
    }
    // A page no plug-in takes keeps an EMBED that draws nothing of its own.
    TNSPlugin* registry = TBrowserPane_PluginRegistry(self->fPane);
    tova_pix instance = tova_pix_nil;
    // The sizes must be in info by now, as the instance is made from it. Running out of memory is
    // the one result that stops here; after any other one, a nil instance just means an EMBED
    // without a plug-in.
    if (registry && TNSPlugin_NewInstance(registry, self->fPane, info, &instance) == TOVA_E_NOMEM)
        return tova_false;
    const tova_pix embed = TPageEditor_NewEmbed(self, in_para, tova_pix_nil, in_inline, uint32_t(instance));
    if (embed == tova_pix_nil) {
        // No item refers to the instance yet, so it has to be destroyed here or it would be left
        // behind.
        if (instance != tova_pix_nil)
            TNSPlugin_DestroyInstance(registry, instance);
        return tova_false;
    }
    // The inline's link to its object: TPageEditor_BoundsItem and TPageEditor_IsObjectInRect reach
    // the EMBED through fParaItem.
    EditItem<TEditorInlineItem>(self, in_inline, [&](TEditorInlineItem* r) { r->fParaItem = embed; });
    if (instance != tova_pix_nil) {
        // The instance learns its item after the item exists, and its window goes back to the
        // caller in info. Without an instance fWindow is left as the caller set it.
        TNSPlugin_SetInstanceLayoutItem(registry, instance, embed);
        info->fWindow = TNSPlugin_InstanceWindow(registry, instance);
    }
    return tova_true;
}

tova_bool TPageEditor_AppendInlineEmbed(TPageEditor* self, tova_pix in_element, TNSPluginEmbedParams* inout_embed_info)
{
    tova_pix para = tova_pix_nil;
    const tova_pix inline_pix =
        TPageEditor_NewBoundInline(self, TTree_Parent(&self->fTree, in_element), in_element, kBindInlineEmbed, &para);
    // Each step needs the one before it, and the first failure skips the rest.
    return inline_pix != tova_pix_nil && TPageEditor_MakeEmbed(self, in_element, para, inline_pix, inout_embed_info) &&
           TPageEditor_StyleEmbed(self, in_element);
}

tova_bool TPageEditor_AppendBlockEmbed(TPageEditor* self, tova_pix in_element, uint32_t in_box_type,
                                       int32_t in_bind_type, TNSPluginEmbedParams* inout_embed_info)
{
    const tova_pix block = TPageEditor_AppendOwnBlock(self, in_element, in_box_type, in_bind_type);
    if (block == tova_pix_nil)
        return tova_false;
    tova_pix para = tova_pix_nil;
    // The element itself is passed as the parent here, where the inline case passes the element's
    // tree parent: the line belongs inside the block just made.
    const tova_pix inline_pix = TPageEditor_NewBoundInline(self, in_element, in_element, in_bind_type, &para);
    if (inline_pix == tova_pix_nil || !TPageEditor_MakeEmbed(self, in_element, para, inline_pix, inout_embed_info))
        return tova_false;
    // The paragraph is marked closed once the EMBED is in it.
    CloseParagraph(self, para);
    if (!TPageEditor_ApplyReplacedBlockStyle(self, in_element) || !TPageEditor_StyleEmbed(self, in_element))
        return tova_false;
    TPageEditor_PlaceAtMargins(self, block);
    return tova_true;
}

tova_bool TPageEditor_AppendEmbedBox(TPageEditor* self, tova_pix in_element, TNSPluginEmbedParams* inout_embed_info)
{
    const tova_pix parent = TTree_Parent(&self->fTree, in_element);
    // Under a parent that has no box the embed gets none either. That is a success, not an error.
    if (!IsType(self, parent, TOVA_EDITOR_TYPEID_ELEMENT) || ReadItem<TEditorElementItem>(self, parent).fBox == tova_pix_nil)
        return tova_true;
    if (!TPageEditor_PrepareElementStyle(self, in_element))
        return tova_false;
    const uint32_t box_type = TPageEditor_ElementBoxType(self, in_element);
    // The box type goes on to the block unchanged and the bind kind is chosen beside it: 0x15, for
    // one, makes a block of type 0x15 bound as kBindFloatEmbed.
    switch (box_type) {
    case 0x00:
    case 0x04: return TPageEditor_AppendInlineEmbed(self, in_element, inout_embed_info);
    case 0x10:
    case 0x14: return TPageEditor_AppendBlockEmbed(self, in_element, box_type, kBindBlockEmbed, inout_embed_info);
    case 0x11:
    case 0x12:
    case 0x15:
    case 0x16: return TPageEditor_AppendBlockEmbed(self, in_element, box_type, kBindFloatEmbed, inout_embed_info);
    case 0x18:
    case 0x1C: return TPageEditor_AppendBlockEmbed(self, in_element, box_type, kBindPositionedEmbed, inout_embed_info);
    case kBoxNone: return tova_true;
    default: tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, nullptr); return tova_true;
    }
}

tova_pix TPageEditor_AppendEmbedElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                        tova_pix* out_element, TNSPluginEmbedParams* inout_embed_info)
{
    const tova_pix element = TPageEditor_AppendPlainElement(self, in_parent_element, in_style, out_element);
    // When the box fails the result is nil, yet out_element already holds the element, so a caller
    // can still find it.
    if (element == tova_pix_nil || !TPageEditor_AppendEmbedBox(self, element, inout_embed_info))
        return tova_pix_nil;
    return element;
}

tova_pix TPageEditor_AppendPlainElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                        tova_pix* out_element)
{
    const tova_pix element = TPageEditor_AppendElement(self, in_parent_element, tova_pix_nil, in_style, tova_pix_nil);
    if (out_element)
        *out_element = element;
    return element;
}

}  // namespace tova2
