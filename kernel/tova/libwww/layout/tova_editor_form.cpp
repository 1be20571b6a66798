// Layout tree: form controls bound to their page inputs.
#include "tova/libwww/layout/tova_editor_form.h"

#include "tova/libplate/pltypes.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_form.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style.h"

namespace {

// The text and background colours of the element's computed style, and the
// font its inline draws with (nil: the page's default).
void ReadInputStyle(TPageEditor* e, tova_pix item, tova_pix element, TPageInputInfo* info)
{
    // Without a style store or a computed style the colours in the description stay as the caller
    // left them. The font below is set in either case.
    if (TElementStyleStore* store = TPageEditor_StyleStore(e)) {
        const TElementStyleRef computed = TPageEditor_Read(e, element, &TEditorElement::fComputedStyle);
        if (computed) {
            TStyleReader reader;
            TStyleReader_Open(&reader, &computed, store);
            info->fTextColor = TStyleReader_Color(&reader);
            info->fBackColor = TStyleReader_BackgroundColor(&reader);
            TStyleReader_Close(&reader);
        }
    }
    // A nil item, as for an element laid out without a box, ends in a nil font, which
    // HandStyleToWidget takes as no font to hand over.
    const tova_pix inline_item = item ? TPageEditor_Read(e, item, &TEditorReplaced::fInline) : tova_pix_nil;
    info->fFont = inline_item ? TPageEditor_DrawFont(e, inline_item) : nullptr;
}

// The host draws a control's text and background in its own font: the
// colours and the font of the description reach it only when it is told.
// The page input keeps what the control took; true when it took a new font
// (it is then to be measured again).
bool HandStyleToWidget(TPageEditor* e, tova_pix input, const TPageInputInfo* info)
{
    // The depot is used unchecked here: both callers have made sure that there is one and that the
    // input is not nil.
    TPageDepot* depot = e->fPageDepot;
    // This is a copy of the stored input, so a change to it lasts only once it is written back.
    TPageInput record = TPageDepot_ReadInput(depot, input);
    if (!record.fHostWidget || !e->fPane) return false;
    // One attribute carries both colours, so a change of either sends the pair.
    if (info->fTextColor != record.fColors[0] || info->fBackColor != record.fColors[1]) {
        TPWSAttribute colors{};
        colors.fCode = PWS_ATTR_COLORS;
        colors.fValue[0] = intptr_t(info->fTextColor);
        colors.fValue[1] = intptr_t(info->fBackColor);
        // The record is changed only after the host took the colours. When it refuses, the old
        // ones stay recorded, the comparison above finds the difference again and the next call
        // tries once more.
        if (TBrowserPane_SetWidgetProperty(e->fPane, record.fHostWidget, &colors)) {
            record.fColors[0] = info->fTextColor;
            record.fColors[1] = info->fBackColor;
            TPageDepot_WriteInput(depot, input, record);
        }
    }
    // Fonts are compared by pointer. With no font or the same one nothing is sent, and the caller
    // is told that no new measure is needed.
    if (!info->fFont || info->fFont == record.fFont) return false;
    TPWSAttribute font{};
    font.fCode = PWS_ATTR_FONT;
    font.fValue[0] = reinterpret_cast<intptr_t>(info->fFont);
    // Only the font decides the result: a call that changed just the colours has already returned
    // false above, because colours do not alter the size of the text.
    return TBrowserPane_SetWidgetProperty(e->fPane, record.fHostWidget, &font) != 0;
}

}  // namespace

// The order matters: the style goes into the description first, since making, restyling and
// measuring the control all take it from there. The event target comes last, because its flags
// depend on whether a host control exists by then. Nothing is returned, so a failure in any of
// these steps is not reported.
void TPageEditor_BindPageInput(TPageEditor* editor, tova_pix item, tova_pix element, TPageInputInfo* info,
                               tova_pix page_input)
{
    TPageDepot* depot = editor->fPageDepot;
    if (!depot || !page_input) return;
    ReadInputStyle(editor, item, element, info);
    // The state before this call decides between making the control and refreshing it. An input
    // already flagged as created but without a host control gets neither and goes straight on to
    // its event target.
    const TPageInput record = TPageDepot_ReadInput(depot, page_input);
    if (!(record.fInputFlag & TOVA_PAGEINPUT_FLAG_CREATED))
        (void)TPageDepot_CreateInputControl(depot, page_input, info);
    else if (record.fHostWidget) {
        (void)HandStyleToWidget(editor, page_input, info);
        (void)TPageDepot_UpdateControlSize(depot, page_input, info);
    }
    // Read afresh, because the copy above dates from before the control was made and would still
    // show no host control on the first call.
    const bool shown = TPageDepot_ReadInput(depot, page_input).fHostWidget != nullptr;
    const tova_pix target = TPageEditor_ElementEventTarget(editor, element, info->fElement);
    if (!target) return;
    TPageEventTarget t = TPageDepot_ReadEventTarget(depot, target);
    // Only a positive index replaces the stored one: with 3 in the target, a description with 5
    // gives 5, while one with 0 or -1 leaves 3.
    if (info->fTabIndex > 0) t.fTabIndex = info->fTabIndex;
    // A hidden input gets neither flag. Another type counts as a control at once, but as focusable
    // only when the host control exists.
    if (info->fInputType != TOVA_PAGEINPUT_HIDDEN) {
        t.fFlag |= TOVA_EVENTTARGET_CONTROL;
        if (shown) t.fFlag |= TOVA_EVENTTARGET_FOCUSABLE;
    }
    // A disabled control's listeners do not run.
    if (TPageDepot_ReadInput(depot, page_input).fInputFlag & TOVA_PAGEINPUT_FLAG_DISABLED)
        t.fFlag |= TOVA_EVENTTARGET_SILENT;
    // The target was edited as a copy, so the index and flags take effect here. The write comes
    // before a listener is added, so that this older copy cannot overwrite what adding one may
    // change in the target.
    TPageDepot_WriteEventTarget(depot, target, t);
    // A click checks a radio button in its group and toggles a check box.
    int16_t kind = -1;
    // Other input types keep -1 and leave below without a listener.
    if (info->fInputType == TOVA_PAGEINPUT_RADIO) kind = TOVA_PAGEEVENT_LISTENER_TYPE_RADIO;
    if (info->fInputType == TOVA_PAGEINPUT_CHECKBOX) kind = TOVA_PAGEEVENT_LISTENER_TYPE_CHECKBOX;
    // Binding may run again for the same control. Without this search each run would add another
    // listener, and a check box with two of them would be toggled twice by one click.
    if (kind < 0 || TPageDepot_FindListener(depot, target, tova_pix_nil, kind)) return;
    const tova_pix listener = kind == TOVA_PAGEEVENT_LISTENER_TYPE_RADIO
                                  ? TPageDepot_NewRadioListener(depot, page_input)
                                  : TPageDepot_NewCheckboxListener(depot, page_input);
    // When no listener could be made the control stays bound without one.
    if (listener) TPageDepot_AddListener(depot, target, listener);
}

tova_bool TPageEditor_AppendInput(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                  tova_pix doc_node, const TElementStyleRef* declared, TPageInputInfo* info,
                                  tova_pix page_input, tova_pix* io_element)
{
    tova_pix item = tova_pix_nil;
    // The item starts as nil and stays so when the element gets no box. Binding still goes on
    // then, with the element's colours but no font of its own.
    if (!TPageEditor_AppendInputBox(editor, parent, ref, declared, page_input, io_element, &item)) return tova_false;
    if (doc_node && *io_element)
        TPageEditor_EditAs<TEditorElement>(editor, *io_element, [&](TEditorElement* el) { el->fDocNode = doc_node; });
    // The result below is true whatever happens in here: false from this function means only that
    // the element or its box could not be made.
    TPageEditor_BindPageInput(editor, item, *io_element, info, page_input);
    return tova_true;
}

namespace {

// An option's element shares the box of the select around it: the option
// is drawn by the select's control, never by the layout.
tova_bool AppendInSelect(TPageEditor* editor, tova_pix parent, tova_pix doc_node, const TElementStyleRef* declared,
                         int32_t bind, tova_pix* io_element)
{
    if (!TPageEditor_NewElementItem(editor, parent, tova_pix_nil, declared, nullptr, io_element)) return tova_false;
    // The parent may be the select or an option group inside it. A group was given the select's
    // box as its own by this same function, so an option in the group finds that box one step up:
    // with select box B, the group holds B and the option reads B from the group.
    const tova_pix select_box = TPageEditor_ItemTypeID(editor, parent) == TOVA_EDITOR_TYPEID_ELEMENT
                                    ? TPageEditor_Read(editor, parent, &TEditorElement::fBox)
                                    : tova_pix_nil;
    // One more element is about to point at this block, so what the editor remembers about blocks
    // and their elements is dropped first.
    if (select_box && TPageEditor_ItemTypeID(editor, select_box) == TOVA_EDITOR_TYPEID_BLOCK)
        TPageEditor_ForgetBlockElements(editor);
    // The bind type and the box are set together or not at all, while the document node is
    // recorded even for an element without a box.
    TPageEditor_EditAs<TEditorElement>(editor, *io_element, [&](TEditorElement* el) {
        if (doc_node) el->fDocNode = doc_node;
        if (!select_box) return;
        el->fBindType = uint8_t(bind);
        el->fBox = select_box;
    });
    // Only an element that shares a box has its style computed here, and a failure of that is the
    // caller's failure too.
    return select_box ? TPageEditor_ComputeElementStyle(editor, *io_element) : tova_true;
}

// The colours of an option come from its own element: the select's control
// draws each option in them.
void ReadOptionStyle(TPageEditor* e, tova_pix element, TPageInputInfo* info)
{
    TElementStyleStore* store = TPageEditor_StyleStore(e);
    // A missing store or element gives the zero reference, which the test below treats like an
    // element without computed style: the description keeps its colours.
    const TElementStyleRef computed =
        store && element ? TPageEditor_Read(e, element, &TEditorElement::fComputedStyle) : TElementStyleRef(0);
    if (!computed) return;
    TStyleReader reader;
    TStyleReader_Open(&reader, &computed, store);
    info->fTextColor = TStyleReader_Color(&reader);
    info->fBackColor = TStyleReader_BackgroundColor(&reader);
    TStyleReader_Close(&reader);
}

}  // namespace

tova_bool TPageEditor_AppendOptionElement(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                          tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element)
{
    (void)ref;
    // The bind type is all that sets an option apart from an option group here. The insertion
    // reference is not handed on.
    return AppendInSelect(editor, parent, doc_node, declared, TOVA_EDITOR_BIND_INCONTROL, io_element);
}

tova_bool TPageEditor_AppendOptGroupElement(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                            tova_pix doc_node, const TElementStyleRef* declared,
                                            tova_pix* io_element)
{
    (void)ref;
    return AppendInSelect(editor, parent, doc_node, declared, TOVA_EDITOR_BIND_INCONTROL2, io_element);
}

void TPageEditor_BindOption(TPageEditor* editor, TPageInputInfo* info, tova_pix select_element,
                            tova_pix option_element, tova_pix page_input, tova_bool recall)
{
    (void)select_element;
    TPageDepot* depot = editor->fPageDepot;
    if (!depot || !page_input) return;
    ReadOptionStyle(editor, option_element, info);
    TPageInput record = TPageDepot_ReadInput(depot, page_input);
    // The colours are stored in the page input before it is chained, so that they are already in
    // its record when the select takes it in.
    record.fColors[0] = info->fTextColor;
    record.fColors[1] = info->fBackColor;
    TPageDepot_WriteInput(depot, page_input, record);
    TPageDepot_ChainPageInput(depot, page_input, info, recall);
}

void TPageEditor_BindOptGroup(TPageEditor* editor, TPageInputInfo* info, tova_pix select_element,
                              tova_pix group_element, tova_pix page_input)
{
    // A group takes the same path as an option, its own element giving the colours.
    TPageEditor_BindOption(editor, info, select_element, group_element, page_input, tova_false);
}

tova_bool TPageEditor_AppendImageInput(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                       tova_pix doc_node, const TElementStyleRef* declared, tova_pix page_image,
                                       const TPageInputInfo* info, tova_pix* io_element)
{
    TPageDepot* depot = editor->fPageDepot;
    TOVA_ASSERT_MSG(!depot || !page_image ||
                        (TPageDepot_ReadPageImage(depot, page_image).fPageImageFlag & TOVA_PAGEIMAGE_IMAGEINPUT),
                    "page_imageinput->fBase.fBase.fPageImageFlag & TOVA_PAGEIMAGE_IMAGEINPUT");
    if (!TPageEditor_AppendReplacedBox(editor, parent, ref, declared, page_image, io_element)) return tova_false;
    // Success without an element is possible: there is then nothing to link to the document or to
    // mark.
    if (!*io_element) return tova_true;
    TPageEditor_EditAs<TEditorElement>(editor, *io_element, [&](TEditorElement* el) { el->fDocNode = doc_node; });
    // Without a depot there are no event targets, and the element stands as it is.
    const tova_pix target = depot ? TPageEditor_ElementEventTarget(editor, *io_element, doc_node) : tova_pix_nil;
    if (!target) return tova_true;
    TPageEventTarget t = TPageDepot_ReadEventTarget(depot, target);
    if (info->fTabIndex > 0) t.fTabIndex = info->fTabIndex;
    // Unlike in BindPageInput, focus does not wait for a host control: the layout shows this input
    // as a picture.
    t.fFlag |= TOVA_EVENTTARGET_CONTROL | TOVA_EVENTTARGET_IMAGE | TOVA_EVENTTARGET_FOCUSABLE;
    // The flag is added beside FOCUSABLE and does not replace it, so both can be set at once and
    // FOCUSABLE alone does not settle whether the image takes the focus.
    if (depot->fFlag & TOVA_DEPOT_NO_FOCUS) t.fFlag |= TOVA_EVENTTARGET_NOTFOCUSABLE;
    if (info->fDisabled) t.fFlag |= TOVA_EVENTTARGET_SILENT;
    TPageDepot_WriteEventTarget(depot, target, t);
    return tova_true;
}

tova_bool TPageEditor_SetInputText(TPageEditor* editor, const char* text, int32_t length, tova_pix page_input,
                                   tova_bool still_document, tova_bool* out_resized)
{
    // Cleared before anything can return, so that the caller reads a defined value on every path,
    // failure included.
    if (out_resized) *out_resized = tova_false;
    TPageDepot* depot = editor->fPageDepot;
    if (!depot || !page_input) return tova_true;
    // A value the page no longer holds (one the user or a script gave) stays in the control.
    if (TPageDepot_SetInputDocumentText(depot, page_input, text, length) != 0) return tova_false;
    if (!still_document) return tova_true;
    // The control gets its new value before it is measured, otherwise the size would still be that
    // of the old text. The nil description means that only the value changed, not the style.
    TPageDepot_PushInputValue(depot, page_input);
    const tova_bool resized = TPageDepot_UpdateControlSize(depot, page_input, nullptr);
    if (out_resized) *out_resized = resized;
    return tova_true;
}

tova_pix TPageEditor_ElementPageInput(TPageEditor* editor, tova_pix element)
{
    if (!editor || !element || TPageEditor_ItemTypeID(editor, element) != TOVA_EDITOR_TYPEID_ELEMENT)
        return tova_pix_nil;
    // A control as an atomic inline, floated, positioned or in a block of its own.
    const int32_t bind = TPageEditor_Read(editor, element, &TEditorElement::fBindType);
    // The bind type tells what the element's box is. This test has to come before the box is read
    // as an inline, because an element of another bind type may point at a block.
    if (bind < TOVA_EDITOR_BIND_INPUT || bind > TOVA_EDITOR_BIND_INPUT + 3) return tova_pix_nil;
    const tova_pix inline_item = TPageEditor_Read(editor, element, &TEditorElement::fBox);
    const tova_pix item = inline_item ? TPageEditor_Read(editor, inline_item, &TEditorInline::fContent) : tova_pix_nil;
    if (!item || TPageEditor_ItemTypeID(editor, item) != TOVA_EDITOR_TYPEID_INPUT) return tova_pix_nil;
    return TPageEditor_Read(editor, item, &TEditorObject::fDepotObject);
}

tova_bool TPageEditor_RestyleFormControlWidget(TPageEditor* editor, tova_pix element)
{
    // This runs for whatever element is passed. One that is no control, or whose control the host
    // has not made, is finished after it with true.
    if (!TPageEditor_ComputeElementStyle(editor, element)) return tova_false;
    TPageDepot* depot = editor->fPageDepot;
    const tova_pix input = depot ? TPageEditor_ElementPageInput(editor, element) : tova_pix_nil;
    if (!input || !TPageDepot_ReadInput(depot, input).fHostWidget) return tova_true;
    // A page input was found through this box, so it is known to be an inline with an INPUT item
    // as content and needs no further check.
    const tova_pix inline_item = TPageEditor_Read(editor, element, &TEditorElement::fBox);
    // Its inline draws with the new font from now on: the control's is that one.
    if (!TPageEditor_ApplyInlineStyle(editor, element, inline_item)) return tova_false;
    TPageInputInfo info{};
    ReadInputStyle(editor, TPageEditor_Read(editor, inline_item, &TEditorInline::fContent), element, &info);
    // Measured in a new font, the control takes the size its text needs.
    if (HandStyleToWidget(editor, input, &info)) (void)TPageDepot_UpdateControlSize(depot, input, &info);
    return tova_true;
}

tova_bool TPageEditor_RelayoutInput(TPageEditor* editor, tova_pix element)
{
    if (!element || TPageEditor_ItemTypeID(editor, element) != TOVA_EDITOR_TYPEID_ELEMENT) return tova_false;
    const tova_pix box = TPageEditor_Read(editor, element, &TEditorElement::fBox);
    if (!box || TPageEditor_ItemTypeID(editor, box) != TOVA_EDITOR_TYPEID_INLINE) return tova_false;
    const tova_pix item = TPageEditor_Read(editor, box, &TEditorInline::fContent);
    if (!item || TPageEditor_ItemTypeID(editor, item) != TOVA_EDITOR_TYPEID_INPUT) return tova_false;
    // The paragraph need not be the direct parent of the item, so the climb goes on until one is
    // met or the tree ends.
    tova_pix para = TTree_Parent(&editor->fTree, item);
    while (para && TPageEditor_ItemTypeID(editor, para) != TOVA_EDITOR_TYPEID_PARAGRAPH)
        para = TTree_Parent(&editor->fTree, para);
    // A paragraph not wrapped yet has no line to redo.
    if (!para || !(TPageEditor_Read(editor, para, &TEditorParagraph::fParaFlag) & TOVA_EDITOR_PARA_WRAPPED))
        return tova_false;
    // The item's own position counts from its line, so the line's origin is added when there is
    // one: an item 4 down in a line at 120 marks the contexts from 124 on. Without a line origin
    // the 4 is used alone.
    int32_t y = TPageEditor_Read(editor, item, &TEditorObject::fItem).fRect.fY;
    int32_t x = 0, line_y = 0;
    if (TPageEditor_LineItemOrigin(editor, item, &x, &line_y)) y += line_y;
    TPageEditor_MarkDirty(editor, item, y);
    return tova_true;
}
