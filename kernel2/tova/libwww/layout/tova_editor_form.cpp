// Form controls in the layout (see the header).
#include "tova/libwww/layout/tova_editor_form.h"

#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_event.h"
#include "tova/libwww/layout/tova_editor_inline.h"
#include "tova/libwww/layout/tova_editor_private.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_layout_neighbours.h"

namespace tova2 {

namespace {

constexpr int32_t kBindInlineInput = 25;
constexpr int32_t kBindFloatInput = 26;
constexpr int32_t kBindPositionedInput = 27;
constexpr int32_t kBindBlockInput = 28;
constexpr uint32_t kBoxNone = 0x20;
constexpr uint32_t kTargetInput = 0x8;
constexpr uint32_t kTargetImageInput = 0x18;
constexpr uint32_t kTargetFormFlag = 0x20000;
constexpr uint32_t kTargetFlagged = 0x1;
constexpr uint32_t kDepotFormFlag = 0x2000;

}  // namespace

tova_pix TPageEditor_NewInput(TPageEditor* self, tova_pix in_para_pix, tova_pix in_before, tova_pix in_inline,
                              uint32_t in_page_input)
{
    if (!IsType(self, in_para_pix, TOVA_EDITOR_TYPEID_PARAGRAPH)) {
        tovaDebugAssertFailPeer("TPageEditor_ItemTypeID(self, in_para_pix) == TOVA_EDITOR_TYPEID_PARAGRAPH", __FILE__,
                                __LINE__, nullptr, nullptr);
        return tova_pix_nil;
    }
    const tova_pix input = TPageEditor_CreateInputItem(self, in_inline, in_page_input);
    if (input == tova_pix_nil)
        return tova_pix_nil;
    if (in_before != tova_pix_nil)
        TTree_ChainChildBefore(&self->fTree, in_para_pix, in_before, input);
    else
        TTree_ChainChildAfter(&self->fTree, in_para_pix, TTree_LastChild(&self->fTree, in_para_pix), input);
    return input;
}

void TPageEditor_FillInputStyle(TPageEditor* self, TLayoutInputInfo* inout_info, tova_pix in_colour_element,
                                tova_pix in_font_element)
{
    ReadComputedStyle(self, in_colour_element, [&](const TElementStyleView* view) {
        inout_info->fTextColor = TElementStyle_Color(view);
        inout_info->fBackgroundColor = TElementStyle_BackgroundColor(view);
        return 0;
    });
    ReadComputedStyle(self, in_font_element, [&](const TElementStyleView* view) {
        inout_info->fFont = view->fFont;
        inout_info->fDirection = TElementStyle_Direction(view);
        inout_info->fUnicodeBidi = TElementStyle_UnicodeBidi(view);
        return 0;
    });
}

uint32_t TPageEditor_NewPageInput(TPageEditor* self, TLayoutInputInfo* inout_info, tova_pix in_element)
{
    TPageEditor_FillInputStyle(self, inout_info, in_element, in_element);
    TOVA_ASSERT_MSG(inout_info->fInputType != TOVA_PAGEINPUT_OPTION, "in_info->fInputType != TOVA_PAGEINPUT_OPTION");
    TOVA_ASSERT_MSG(inout_info->fInputType != TOVA_PAGEINPUT_HIDDEN, "in_info->fInputType != TOVA_PAGEINPUT_HIDDEN");
    inout_info->fElement = in_element;
    return TPageInput_New(self->fPageDepot, inout_info);
}

tova_pix TPageEditor_PlaceInputItem(TPageEditor* self, tova_pix in_element, int32_t in_bind_type)
{
    tova_pix para = tova_pix_nil;
    tova_pix parent_inline = tova_pix_nil;
    // A control in a block of its own goes into that block's paragraph.
    const tova_pix holder = in_bind_type == kBindInlineInput ? TTree_Parent(&self->fTree, in_element) : in_element;
    if (!TPageEditor_ParagraphForAppend(self, holder, &para, &parent_inline))
        return tova_pix_nil;
    const tova_pix inline_pix = TPageEditor_NewChildInline(self, parent_inline, tova_pix_nil);
    if (inline_pix == tova_pix_nil)
        return tova_pix_nil;
    TPageEditor_BindInline(self, in_element, in_bind_type, inline_pix);
    const tova_pix input = TPageEditor_NewInput(self, para, tova_pix_nil, inline_pix, 0);
    if (input == tova_pix_nil)
        return tova_pix_nil;
    EditItem<TEditorInlineItem>(self, inline_pix, [&](TEditorInlineItem* r) { r->fParaItem = input; });
    if (in_bind_type != kBindInlineInput)
        EditItem<TEditorParagraphItem>(self, para,
                                       [](TEditorParagraphItem* r) { r->fParaFlag |= TOVA_EDITOR_PARA_CLOSED; });
    return inline_pix;
}

tova_bool TPageEditor_BindPageInput(TPageEditor* self, tova_pix in_element, tova_pix in_item,
                                    TLayoutInputInfo* inout_info, tova_bool in_image_button, uint32_t* out_page_input)
{
    const uint32_t input = TPageEditor_NewPageInput(self, inout_info, in_element);
    *out_page_input = input;
    if (input == 0)
        return tova_false;
    if (in_image_button)
        EditItem<TEditorImageItem>(self, in_item, [&](TEditorImageItem* r) { r->fWord2 = int32_t(input); });
    else
        EditItem<TEditorInputItem>(self, in_item, [&](TEditorInputItem* r) { r->fPageInput = input; });
    const uint32_t target = TPageEditor_ElementFocusTarget(self, in_element, nullptr);
    if (target == 0)
        return tova_false;
    if (inout_info->fTabIndex > 0)
        TPageDepot_CountTabIndex(self->fPageDepot);
    uint32_t flags = 0;
    if (inout_info->fInputType != TOVA_PAGEINPUT_HIDDEN) {
        flags = in_image_button ? kTargetImageInput : kTargetInput;
        if (TPageDepot_FormFlags(self->fPageDepot) & kDepotFormFlag)
            flags |= kTargetFormFlag;
        if (!in_image_button && TPageInput_Flags(self->fPageDepot, input) != 0)
            flags |= kTargetFlagged;
    }
    TPageDepot_SetTargetFocus(self->fPageDepot, target, inout_info->fAccessKey, inout_info->fTabIndex, flags);
    return tova_true;
}

tova_bool TPageEditor_AppendInlineInput(TPageEditor* self, tova_pix in_element, TLayoutInputInfo* inout_info,
                                        uint32_t* out_page_input)
{
    const tova_pix inline_pix = TPageEditor_PlaceInputItem(self, in_element, kBindInlineInput);
    if (inline_pix == tova_pix_nil || !TPageEditor_ApplyInputStyle(self, in_element))
        return tova_false;
    const tova_pix item = ReadItem<TEditorInlineItem>(self, inline_pix).fParaItem;
    return TPageEditor_BindPageInput(self, in_element, item, inout_info, tova_false, out_page_input);
}

tova_bool TPageEditor_AppendBlockInput(TPageEditor* self, tova_pix in_element, uint32_t in_box_type,
                                       int32_t in_bind_type, TLayoutInputInfo* inout_info, uint32_t* out_page_input)
{
    tova_pix block = tova_pix_nil;
    if (in_bind_type == kBindFloatInput)
        block = TPageEditor_AppendFloatBlock(self, in_element, in_box_type, in_bind_type);
    else if (in_bind_type == kBindPositionedInput)
        block = TPageEditor_AppendPositionedBlock(self, in_element, in_box_type, in_bind_type);
    else
        block = TPageEditor_AppendFlowBlock(self, in_element, in_box_type, in_bind_type);
    if (block == tova_pix_nil)
        return tova_false;
    const tova_pix inline_pix = TPageEditor_PlaceInputItem(self, in_element, in_bind_type);
    if (inline_pix == tova_pix_nil || !TPageEditor_ApplyReplacedBlockStyle(self, in_element) ||
        !TPageEditor_ApplyInputStyle(self, in_element))
        return tova_false;
    const tova_pix item = ReadItem<TEditorInlineItem>(self, inline_pix).fParaItem;
    return TPageEditor_BindPageInput(self, in_element, item, inout_info, tova_false, out_page_input);
}

tova_pix TPageEditor_AppendFormElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                       tova_pix* out_element)
{
    const tova_pix element = TPageEditor_AppendElement(self, in_parent_element, tova_pix_nil, in_style, tova_pix_nil);
    if (out_element)
        *out_element = element;
    if (element == tova_pix_nil || !TPageEditor_PrepareElementStyle(self, element))
        return tova_pix_nil;
    return element;
}

tova_pix TPageEditor_AppendInputElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                        tova_pix* out_element, TLayoutInputInfo* inout_info, uint32_t* out_page_input)
{
    *out_page_input = 0;
    const tova_pix element = TPageEditor_AppendElement(self, in_parent_element, tova_pix_nil, in_style, tova_pix_nil);
    if (out_element)
        *out_element = element;
    if (element == tova_pix_nil)
        return tova_pix_nil;
    // A control without a box still takes part in its form.
    const bool parent_box = IsType(self, in_parent_element, TOVA_EDITOR_TYPEID_ELEMENT) &&
                            ReadItem<TEditorElementItem>(self, in_parent_element).fBox != tova_pix_nil;
    if (!TPageEditor_PrepareElementStyle(self, element))
        return tova_pix_nil;
    const uint32_t box_type = parent_box ? TPageEditor_ElementBoxType(self, element) : kBoxNone;
    bool ok = true;
    switch (box_type) {
    case 0x00:
    case 0x04:
    case 0x30:
    case 0x34: ok = TPageEditor_AppendInlineInput(self, element, inout_info, out_page_input); break;
    case 0x10:
    case 0x14: ok = TPageEditor_AppendBlockInput(self, element, box_type, kBindBlockInput, inout_info, out_page_input); break;
    case 0x11:
    case 0x12:
    case 0x15:
    case 0x16: ok = TPageEditor_AppendBlockInput(self, element, box_type, kBindFloatInput, inout_info, out_page_input); break;
    case 0x18:
    case 0x1C:
        ok = TPageEditor_AppendBlockInput(self, element, box_type, kBindPositionedInput, inout_info, out_page_input);
        break;
    case kBoxNone:
        *out_page_input = TPageEditor_NewPageInput(self, inout_info, element);
        ok = *out_page_input != 0;
        break;
    default: tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, nullptr); break;
    }
    return ok ? element : tova_pix_nil;
}

}  // namespace tova2
