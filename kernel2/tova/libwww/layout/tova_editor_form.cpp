// Form controls in the layout (see the header).
#include "tova/libwww/layout/tova_editor_form.h"

#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_event.h"
#include "tova/libwww/layout/tova_editor_inline.h"
#include "tova/libwww/layout/tova_editor_private.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/layout/tova_editor_geometry.h"
#include "tova/libwww/layout/tova_layout_neighbours.h"

namespace tova2 {

namespace {

constexpr int32_t kBindInlineInput = 25;
constexpr int32_t kBindFloatInput = 26;
constexpr int32_t kBindPositionedInput = 27;
constexpr int32_t kBindBlockInput = 28;
constexpr int32_t kBindInlineImageInput = 8;
constexpr int32_t kBindFloatImageInput = 9;
constexpr int32_t kBindPositionedImageInput = 10;
constexpr int32_t kBindBlockImageInput = 11;
constexpr uint32_t kBoxNone = 0x20;
constexpr uint32_t kTargetInput = 0x8;
constexpr uint32_t kTargetImageInput = 0x18;
constexpr uint32_t kTargetFormFlag = 0x20000;
constexpr uint32_t kTargetFlagged = 0x1;

bool IsInlineKind(int32_t bind_type) { return bind_type == kBindInlineInput || bind_type == kBindInlineImageInput; }

// The depot record of a control (options and groups included) keeps its layout element.
void RecordElement(TPageDepot* depot, tova_pix input, tova_pix element)
{
    TPageInput record;
    if (!TPageDepot_ReadPageInput(depot, input, &record))
        return;
    record.uCommon.fEditorItem = element;
    TPageDepot_WritePageInput(depot, input, &record);
}

uint32_t ControlFlags(TPageDepot* depot, tova_pix input)
{
    TPageInput record;
    return TPageDepot_ReadPageInput(depot, input, &record) ? record.uCommon.fFlag : 0;
}

// The control's kind of box by the element's box type: the bind type, 0
// for none, -1 for a type no box is made for.
int32_t ControlKind(uint32_t box_type, bool image_button)
{
    switch (box_type) {
    case 0x00:
    case 0x04: return image_button ? kBindInlineImageInput : kBindInlineInput;
    case 0x30:
    case 0x34: return image_button ? kBindInlineImageInput : kBindInlineInput;
    case 0x10:
    case 0x14: return image_button ? kBindBlockImageInput : kBindBlockInput;
    case 0x11:
    case 0x12:
    case 0x15:
    case 0x16: return image_button ? kBindFloatImageInput : kBindFloatInput;
    case 0x18:
    case 0x1C: return image_button ? kBindPositionedImageInput : kBindPositionedInput;
    case kBoxNone: return 0;
    default: return -1;
    }
}

}  // namespace

tova_pix TPageEditor_NewInput(TPageEditor* self, tova_pix in_para_pix, tova_pix in_before, tova_pix in_inline,
                              tova_pix in_page_input)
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

void TPageEditor_FillInputStyle(TPageEditor* self, TPageInputInfo* inout_info, tova_pix in_colour_element,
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

tova_pix TPageEditor_NewPageInput(TPageEditor* self, TPageInputInfo* inout_info, tova_pix in_element)
{
    TPageEditor_FillInputStyle(self, inout_info, in_element, in_element);
    TOVA_ASSERT_MSG(inout_info->fInputType != TOVA_PAGEINPUT_OPTION, "in_info->fInputType != TOVA_PAGEINPUT_OPTION");
    TOVA_ASSERT_MSG(inout_info->fInputType != TOVA_PAGEINPUT_HIDDEN, "in_info->fInputType != TOVA_PAGEINPUT_HIDDEN");
    const tova_pix input = TPageInput_New(self->fPageDepot, inout_info);
    if (input != tova_pix_nil)
        RecordElement(self->fPageDepot, input, in_element);
    return input;
}

tova_pix TPageEditor_PlaceInputItem(TPageEditor* self, tova_pix in_element, int32_t in_bind_type,
                                    uint32_t in_page_image)
{
    tova_pix para = tova_pix_nil;
    // A control in a block of its own goes into that block's paragraph.
    const tova_pix holder = IsInlineKind(in_bind_type) ? TTree_Parent(&self->fTree, in_element) : in_element;
    const tova_pix inline_pix = TPageEditor_NewBoundInline(self, holder, in_element, in_bind_type, &para);
    if (inline_pix == tova_pix_nil)
        return tova_pix_nil;
    const tova_pix item = in_page_image ? TPageEditor_AppendImage(self, para, tova_pix_nil, inline_pix, in_page_image)
                                        : TPageEditor_NewInput(self, para, tova_pix_nil, inline_pix, 0);
    if (item == tova_pix_nil)
        return tova_pix_nil;
    EditItem<TEditorInlineItem>(self, inline_pix, [&](TEditorInlineItem* r) { r->fParaItem = item; });
    if (in_page_image)
        TPageDepot_SetImageItem(self->fPageDepot, in_page_image, item);
    if (!IsInlineKind(in_bind_type))
        EditItem<TEditorParagraphItem>(self, para,
                                       [](TEditorParagraphItem* r) { r->fParaFlag |= TOVA_EDITOR_PARA_CLOSED; });
    return inline_pix;
}

tova_bool TPageEditor_BindPageInput(TPageEditor* self, tova_pix in_element, tova_pix in_item,
                                    TPageInputInfo* inout_info, tova_bool in_image_button, tova_pix* out_page_input)
{
    const tova_pix input = TPageEditor_NewPageInput(self, inout_info, in_element);
    *out_page_input = input;
    if (input == tova_pix_nil)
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
        if (self->fPageDepot->fFlag & TOVA_DEPOT_READONLY)
            flags |= kTargetFormFlag;
        if (!in_image_button && ControlFlags(self->fPageDepot, input) != 0)
            flags |= kTargetFlagged;
    }
    TPageDepot_SetTargetFocus(self->fPageDepot, target, inout_info->fAccessKey, inout_info->fTabIndex, flags);
    return tova_true;
}

tova_bool TPageEditor_AppendInlineInput(TPageEditor* self, tova_pix in_element, TPageInputInfo* inout_info,
                                        tova_pix* out_page_input)
{
    const tova_pix inline_pix = TPageEditor_PlaceInputItem(self, in_element, kBindInlineInput, 0);
    if (inline_pix == tova_pix_nil || !TPageEditor_ApplyInputStyle(self, in_element))
        return tova_false;
    const tova_pix item = ReadItem<TEditorInlineItem>(self, inline_pix).fParaItem;
    return TPageEditor_BindPageInput(self, in_element, item, inout_info, tova_false, out_page_input);
}

tova_bool TPageEditor_AppendBlockInput(TPageEditor* self, tova_pix in_element, uint32_t in_box_type,
                                       int32_t in_bind_type, TPageInputInfo* inout_info, tova_pix* out_page_input)
{
    if (TPageEditor_AppendOwnBlock(self, in_element, in_box_type, in_bind_type) == tova_pix_nil)
        return tova_false;
    const tova_pix inline_pix = TPageEditor_PlaceInputItem(self, in_element, in_bind_type, 0);
    if (inline_pix == tova_pix_nil || !TPageEditor_ApplyReplacedBlockStyle(self, in_element) ||
        !TPageEditor_ApplyInputStyle(self, in_element))
        return tova_false;
    const tova_pix item = ReadItem<TEditorInlineItem>(self, inline_pix).fParaItem;
    return TPageEditor_BindPageInput(self, in_element, item, inout_info, tova_false, out_page_input);
}

tova_bool TPageEditor_AppendInlineImageInput(TPageEditor* self, tova_pix in_element, uint32_t in_page_image,
                                             TPageInputInfo* inout_info, tova_pix* out_page_input)
{
    const tova_pix inline_pix = TPageEditor_PlaceInputItem(self, in_element, kBindInlineImageInput, in_page_image);
    if (inline_pix == tova_pix_nil || !TPageEditor_ApplyInlineImageStyle(self, in_element, inline_pix))
        return tova_false;
    const tova_pix item = ReadItem<TEditorInlineItem>(self, inline_pix).fParaItem;
    return TPageEditor_BindPageInput(self, in_element, item, inout_info, tova_true, out_page_input);
}

tova_bool TPageEditor_AppendBlockImageInput(TPageEditor* self, tova_pix in_element, uint32_t in_box_type,
                                            int32_t in_bind_type, uint32_t in_page_image, TPageInputInfo* inout_info,
                                            tova_pix* out_page_input)
{
    const tova_pix block = TPageEditor_AppendOwnBlock(self, in_element, in_box_type, in_bind_type);
    if (block == tova_pix_nil)
        return tova_false;
    const tova_pix inline_pix = TPageEditor_PlaceInputItem(self, in_element, in_bind_type, in_page_image);
    if (inline_pix == tova_pix_nil || !TPageEditor_ApplyReplacedBlockStyle(self, in_element) ||
        !TPageEditor_ApplyInlineImageStyle(self, in_element, inline_pix))
        return tova_false;
    TPageEditor_PlaceAtMargins(self, block);
    const tova_pix item = ReadItem<TEditorInlineItem>(self, inline_pix).fParaItem;
    return TPageEditor_BindPageInput(self, in_element, item, inout_info, tova_true, out_page_input);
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

namespace {

// The element of a control and its box; an image button when a depot image is given.
tova_pix AppendControlElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style, tova_pix* out_element,
                              uint32_t in_page_image, TPageInputInfo* inout_info, tova_pix* out_page_input)
{
    *out_page_input = tova_pix_nil;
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
    const bool image_button = in_page_image != 0;
    const uint32_t box_type = parent_box ? TPageEditor_ElementBoxType(self, element) : kBoxNone;
    const int32_t kind = ControlKind(box_type, image_button);
    bool ok = true;
    if (kind < 0) {
        tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, nullptr);
    } else if (kind == 0) {
        // An image button that is not shown is no control at all.
        if (!image_button) {
            *out_page_input = TPageEditor_NewPageInput(self, inout_info, element);
            ok = *out_page_input != tova_pix_nil;
        }
    } else if (kind == kBindInlineInput) {
        ok = TPageEditor_AppendInlineInput(self, element, inout_info, out_page_input);
    } else if (kind == kBindInlineImageInput) {
        ok = TPageEditor_AppendInlineImageInput(self, element, in_page_image, inout_info, out_page_input);
    } else if (image_button) {
        ok = TPageEditor_AppendBlockImageInput(self, element, box_type, kind, in_page_image, inout_info,
                                               out_page_input);
    } else {
        ok = TPageEditor_AppendBlockInput(self, element, box_type, kind, inout_info, out_page_input);
    }
    return ok ? element : tova_pix_nil;
}

}  // namespace

tova_pix TPageEditor_AppendInputElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                        tova_pix* out_element, TPageInputInfo* inout_info, tova_pix* out_page_input)
{
    return AppendControlElement(self, in_parent_element, in_style, out_element, 0, inout_info, out_page_input);
}

tova_pix TPageEditor_AppendImageInputElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                             tova_pix* out_element, uint32_t in_page_image, TPageInputInfo* inout_info,
                                             tova_pix* out_page_input)
{
    TOVA_ASSERT_MSG(in_page_image != 0, "in_page_image");
    return AppendControlElement(self, in_parent_element, in_style, out_element, in_page_image, inout_info,
                                out_page_input);
}

tova_pix TPageEditor_AppendOptGroupElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                           tova_pix* out_element, TPageInputInfo* inout_info,
                                           tova_pix in_font_element, tova_pix* out_group)
{
    *out_group = tova_pix_nil;
    const tova_pix element = TPageEditor_AppendFormElement(self, in_parent_element, in_style, out_element);
    if (element == tova_pix_nil)
        return tova_pix_nil;
    TPageEditor_FillInputStyle(self, inout_info, element, in_font_element);
    const tova_pix group = TPageOptGroup_New(self->fPageDepot, inout_info);
    if (group == tova_pix_nil)
        return tova_pix_nil;
    RecordElement(self->fPageDepot, group, element);
    *out_group = group;
    return element;
}

tova_bool TPageEditor_NewOption(TPageEditor* self, TPageInputInfo* inout_info, tova_pix in_font_element,
                                tova_pix in_colour_element, tova_pix* out_option)
{
    TPageEditor_FillInputStyle(self, inout_info, in_colour_element, in_font_element);
    *out_option = TPageOption_New(self->fPageDepot, inout_info);
    return *out_option != tova_pix_nil ? tova_true : tova_false;
}

tova_bool TPageEditor_AddInputText(TPageEditor* self, const char* in_text, int32_t in_length, tova_pix in_page_input)
{
    const TString text = String_NewSS(in_text, in_length);
    if (!text)
        return tova_false;
    TPageInputValue value{};
    value.fValueType = TOVA_PAGEINPUT_VALUE_TEXT;
    value.fWords[0] = TPageInputValue_Word(text);
    value.fWords[1] = self->fDocument ? self->fDocument->fCharSet : 0;
    const tova_bool ok =
        TPageInput_SetValue(self->fPageDepot, in_page_input, &value, TOVA_INPUT_FLAG_VALUE | TOVA_INPUT_FLAG_DEFAULT);
    TPageInputValue_Tidy(&value, tova_false);
    return ok;
}

}  // namespace tova2
