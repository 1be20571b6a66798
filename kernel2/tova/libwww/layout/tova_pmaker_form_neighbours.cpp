// The simplest working forms of the page maker's form, table and frame
// neighbours (see the header).
#include "tova/libwww/layout/tova_pmaker_form_neighbours.h"

#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/browser/tova_page_depot_event.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_embed.h"
#include "tova/libwww/layout/tova_editor_event.h"
#include "tova/libwww/layout/tova_editor_form.h"
#include "tova/libwww/layout/tova_editor_inline.h"
#include "tova/libwww/layout/tova_editor_private.h"
#include "tova/libwww/layout/tova_editor_style.h"

namespace tova2 {

namespace {

constexpr uint32_t kBoxNone = 0x20;
constexpr int32_t kBindInlineInput = 25;
constexpr int32_t kBindFloatInput = 26;
constexpr int32_t kBindPositionedInput = 27;
constexpr int32_t kBindBlockInput = 28;
constexpr uint32_t kTargetInput = 0x8;
constexpr uint32_t kTargetImageInput = 0x18;
constexpr uint32_t kTargetReadOnlyPage = 0x20000;
constexpr uint32_t kTargetFlagged = 0x1;

// The style part of the description: colours from one element, the font
// and the text direction from the other.
void FillStyle(TPageEditor* self, TPageInputInfo* info, tova_pix colour_element, tova_pix font_element)
{
    TLayoutInputInfo style{};
    TPageEditor_FillInputStyle(self, &style, colour_element, font_element);
    info->fTextColor = style.fTextColor;
    info->fBackgroundColor = style.fBackgroundColor;
    info->fFont = style.fFont;
    info->fDirection = style.fDirection;
    info->fUnicodeBidi = style.fUnicodeBidi;
}

bool HasBox(TPageEditor* self, tova_pix element)
{
    return IsType(self, element, TOVA_EDITOR_TYPEID_ELEMENT) &&
           ReadItem<TEditorElementItem>(self, element).fBox != tova_pix_nil;
}

// The control's item in a line of the element, or in a block of its own;
// nil without memory.
tova_pix PlaceControl(TPageEditor* self, tova_pix element, uint32_t box_type)
{
    int32_t bind = kBindInlineInput;
    tova_pix block = tova_pix_nil;
    switch (box_type) {
    case 0x10:
    case 0x14:
        bind = kBindBlockInput;
        block = TPageEditor_AppendFlowBlock(self, element, box_type, bind);
        break;
    case 0x11:
    case 0x12:
    case 0x15:
    case 0x16:
        bind = kBindFloatInput;
        block = TPageEditor_AppendFloatBlock(self, element, box_type, bind);
        break;
    case 0x18:
    case 0x1C:
        bind = kBindPositionedInput;
        block = TPageEditor_AppendPositionedBlock(self, element, box_type, bind);
        break;
    default: break;
    }
    if (bind != kBindInlineInput && block == tova_pix_nil) return tova_pix_nil;
    const tova_pix inline_pix = TPageEditor_PlaceInputItem(self, element, bind);
    if (inline_pix == tova_pix_nil) return tova_pix_nil;
    if (bind != kBindInlineInput && !TPageEditor_ApplyReplacedBlockStyle(self, element)) return tova_pix_nil;
    if (!TPageEditor_ApplyInputStyle(self, element)) return tova_pix_nil;
    return ReadItem<TEditorInlineItem>(self, inline_pix).fParaItem;
}

// The element's focus target keeps the tab index and the control's flags.
bool BindTarget(TPageEditor* self, tova_pix element, const TPageInputInfo* info, tova_pix input, uint32_t flags)
{
    TPageDepot* depot = self->fPageDepot;
    const tova_pix target = TPageEditor_ElementFocusTarget(self, element, nullptr);
    if (!target) return false;
    TPageInput record;
    if (TPageDepot_ReadPageInput(depot, input, &record) && record.uCommon.fFlag != 0 && flags == kTargetInput)
        flags |= kTargetFlagged;
    if (depot->fFlag & TOVA_DEPOT_READONLY) flags |= kTargetReadOnlyPage;
    TDepotEventTarget t = TPageDepot_ReadEventTarget(depot, target);
    if (info->fTabIndex > 0) t.fTabIndex = info->fTabIndex;
    t.fEventTargetFlag |= flags;
    TPageDepot_WriteEventTarget(depot, target, &t);
    TPageDepot_SetTargetFocus(depot, target, info->fAccessKey, t.fTabIndex, t.fEventTargetFlag);
    return true;
}

void RecordItem(TPageDepot* depot, tova_pix input, tova_pix element)
{
    TPageInput record;
    if (!TPageDepot_ReadPageInput(depot, input, &record)) return;
    record.uCommon.fEditorItem = element;
    TPageDepot_WritePageInput(depot, input, &record);
}

}  // namespace

tova_pix TPageEditor_AppendInputElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                        tova_pix* out_element, TPageInputInfo* inout_info, tova_pix* out_page_input)
{
    *out_page_input = tova_pix_nil;
    const bool parent_box = HasBox(self, in_parent_element);
    const tova_pix element = TPageEditor_AppendElement(self, in_parent_element, tova_pix_nil, in_style, tova_pix_nil);
    if (out_element) *out_element = element;
    if (element == tova_pix_nil || !TPageEditor_PrepareElementStyle(self, element)) return tova_pix_nil;
    const uint32_t box_type = parent_box ? TPageEditor_ElementBoxType(self, element) : kBoxNone;
    tova_pix item = tova_pix_nil;
    if (box_type != kBoxNone) {
        item = PlaceControl(self, element, box_type);
        if (item == tova_pix_nil) return tova_pix_nil;
    }
    FillStyle(self, inout_info, element, element);
    const tova_pix input = TPageInput_New(self->fPageDepot, inout_info);
    if (input == tova_pix_nil) return tova_pix_nil;
    *out_page_input = input;
    RecordItem(self->fPageDepot, input, element);
    if (item) EditItem<TEditorInputItem>(self, item, [&](TEditorInputItem* r) { r->fPageInput = input; });
    return BindTarget(self, element, inout_info, input, kTargetInput) ? element : tova_pix_nil;
}

tova_pix TPageEditor_AppendImageInputElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                             tova_pix* out_element, uint32_t in_page_image,
                                             TPageInputInfo* inout_info, tova_pix* out_page_input)
{
    *out_page_input = tova_pix_nil;
    const tova_pix element = in_page_image
                                 ? TPageEditor_BuildImage(self, in_parent_element, in_style, in_page_image)
                                 : TPageEditor_AppendPlainElement(self, in_parent_element, in_style, nullptr);
    if (out_element) *out_element = element;
    if (element == tova_pix_nil) return tova_pix_nil;
    FillStyle(self, inout_info, element, element);
    const tova_pix input = TPageInput_New(self->fPageDepot, inout_info);
    if (input == tova_pix_nil) return tova_pix_nil;
    *out_page_input = input;
    RecordItem(self->fPageDepot, input, element);
    return BindTarget(self, element, inout_info, input, kTargetImageInput) ? element : tova_pix_nil;
}

tova_pix TPageEditor_AppendOptGroupElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                           tova_pix* out_element, TPageInputInfo* inout_info,
                                           tova_pix in_font_element, tova_pix* out_group)
{
    *out_group = tova_pix_nil;
    const tova_pix element = TPageEditor_AppendFormElement(self, in_parent_element, in_style, out_element);
    if (element == tova_pix_nil) return tova_pix_nil;
    FillStyle(self, inout_info, element, in_font_element ? in_font_element : element);
    *out_group = TPageOptGroup_New(self->fPageDepot, inout_info);
    if (*out_group == tova_pix_nil) return tova_pix_nil;
    RecordItem(self->fPageDepot, *out_group, element);
    return element;
}

tova_bool TPageEditor_NewOption(TPageEditor* self, TPageInputInfo* inout_info, tova_pix in_font_element,
                                tova_pix in_colour_element, tova_pix* out_option)
{
    FillStyle(self, inout_info, in_colour_element, in_font_element);
    *out_option = TPageOption_New(self->fPageDepot, inout_info);
    return *out_option != tova_pix_nil ? tova_true : tova_false;
}

tova_bool TPageEditor_AddInputText(TPageEditor* self, const char* in_text, int32_t in_length, tova_pix in_page_input)
{
    const TString text = String_NewSS(in_text, in_length);
    if (!text) return tova_false;
    TPageInputValue value{};
    value.fValueType = TOVA_PAGEINPUT_VALUE_TEXT;
    value.fWords[0] = TPageInputValue_Word(text);
    const tova_bool ok =
        TPageInput_SetValue(self->fPageDepot, in_page_input, &value, TOVA_INPUT_FLAG_VALUE | TOVA_INPUT_FLAG_DEFAULT);
    TPageInputValue_Tidy(&value, tova_false);
    return ok;
}

// ---- Frames ------------------------------------------------------------------------------

namespace {

// The element under the parent with the frames item as its box, chained
// under the parent's frame set when it has one.
tova_pix FrameElement(TPageEditor* self, tova_pix parent, tova_pix style, tova_pix item)
{
    if (item == tova_pix_nil) return tova_pix_nil;
    const tova_pix element = TPageEditor_AppendElement(self, parent, tova_pix_nil, style, tova_pix_nil);
    if (element == tova_pix_nil) {
        TTree_Remove(&self->fTree, item);
        return tova_pix_nil;
    }
    const tova_pix parent_box =
        IsType(self, parent, TOVA_EDITOR_TYPEID_ELEMENT) ? ReadItem<TEditorElementItem>(self, parent).fBox : tova_pix_nil;
    if (IsType(self, parent_box, TOVA_EDITOR_TYPEID_FRAMESET))
        TTree_ChainChildAfter(&self->fTree, parent_box, TTree_LastChild(&self->fTree, parent_box), item);
    else
        TTree_Remove(&self->fTree, item);
    if (IsType(self, parent_box, TOVA_EDITOR_TYPEID_FRAMESET))
        EditItem<TEditorElementItem>(self, element, [&](TEditorElementItem* r) { r->fBox = item; });
    return element;
}

}  // namespace

tova_pix TPageEditor_AppendFrameSetElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                           const TEditorFrameSetItem* in_params)
{
    return FrameElement(self, in_parent_element, in_style, TPageEditor_CreateFrameSetItem(self, in_params));
}

tova_pix TPageEditor_AppendFrameElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                        const TEditorFrameItem* in_params)
{
    return FrameElement(self, in_parent_element, in_style, TPageEditor_CreateFrameItem(self, in_params));
}

tova_pix TPageEditor_AppendIFrameElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                         TEditorIFrameItem* inout_params)
{
    const tova_pix element = TPageEditor_AppendElement(self, in_parent_element, tova_pix_nil, in_style, tova_pix_nil);
    if (element == tova_pix_nil || !TPageEditor_PrepareElementStyle(self, element)) return tova_pix_nil;
    if (!HasBox(self, in_parent_element)) return element;
    tova_pix para = tova_pix_nil;
    tova_pix parent_inline = tova_pix_nil;
    if (!TPageEditor_ParagraphForAppend(self, in_parent_element, &para, &parent_inline)) return tova_pix_nil;
    const tova_pix inline_pix = TPageEditor_NewChildInline(self, parent_inline, tova_pix_nil);
    if (inline_pix == tova_pix_nil) return tova_pix_nil;
    const tova_pix item = TPageEditor_CreateIFrameItem(self, inline_pix, inout_params);
    if (item == tova_pix_nil) return tova_pix_nil;
    TTree_ChainChildAfter(&self->fTree, para, TTree_LastChild(&self->fTree, para), item);
    EditItem<TEditorInlineItem>(self, inline_pix, [&](TEditorInlineItem* r) { r->fParaItem = item; });
    // The frame's pane is the frames code's; the stand-in says one was made.
    inout_params->fReplaced.fContentHeight = 1;
    return element;
}

// ---- Page depot and browser --------------------------------------------------------------

tova_bool TPageInput_Restyle(TPageDepot* depot, tova_pix input)
{
    TAWSPageInputSpec host;
    TPageInput_MakeSpec(depot, input, nullptr, &host);
    return TPageInput_UpdateHostSize(depot, input, &host);
}

void TPageInput_InvalidateBox(TPageDepot*, tova_pix) {}

int32_t TBrowser_TextAreaDefaultRows(TBrowserPane*) { return 4; }
int32_t TBrowser_TextAreaDefaultCols(TBrowserPane*) { return 20; }

}  // namespace tova2
