// Building the layout tree: set-up and release of the editor, the searches
// over the tree, the typed inserts that keep every item under a parent of
// the right type, the binding of elements to their boxes, the box type an
// element's computed style asks for and the first items of every page (the
// root context, the root element with the page's root block, the body).
//
// Every insert links its new item before `in_before` (nil: as last child)
// and answers the new pix, or nil without memory; a parent of the wrong
// type is reported through the assertion peer and the insert goes on.
#pragma once

#include "tova/libwww/layout/tova_editor_item.h"

namespace tova2 {

// The fields every later call relies on; fills the editor with 0 first.
void TPageEditor_Setup(TPageEditor* self, void* in_pref, TBrowserPane* in_pane);
void TPageEditor_FreeItemStats(TPageEditor* self);
// The item tree with its ROOT and the style-extension store; 0 without
// memory, with nothing left allocated.
tova_bool TPageEditor_Init(TPageEditor* self);
void TPageEditor_Tidy(TPageEditor* self);

// ---- Searches (nil when nothing matches) -----------------------------------------------
tova_pix TPageEditor_FindAncestorByType(TPageEditor* self, tova_pix in_pix, uint32_t in_type_id);
tova_pix TPageEditor_EnclosingContext(TPageEditor* self, tova_pix in_pix);
// The context a positioned box of the paragraph goes under; *out_container
// the outermost relatively positioned block on the way, or the context's
// float base when there is none.
tova_pix TPageEditor_FindPositioningContext(TPageEditor* self, tova_pix in_pix, tova_pix* out_container);
tova_pix TPageEditor_ParentBlockElement(TPageEditor* self, tova_pix in_element_pix);
tova_pix TPageEditor_BlockElement(TPageEditor* self, tova_pix in_element_pix);
// The item's parent while only float bases come before it; nil otherwise.
tova_pix TPageEditor_LeadingParent(TPageEditor* self, tova_pix in_pix);

// ---- Typed inserts ---------------------------------------------------------------------
tova_pix TPageEditor_AppendContext(TPageEditor* self, tova_pix in_parent_ctx, int32_t in_z_order, int32_t in_float);
tova_pix TPageEditor_AppendFloatBase(TPageEditor* self, tova_pix in_parent_pix);
tova_pix TPageEditor_InsertFloatBase(TPageEditor* self, tova_pix in_parent_pix, tova_pix in_before);
tova_pix TPageEditor_AppendBlock(TPageEditor* self, tova_pix in_parent_pix, tova_pix in_before, uint32_t in_box_type);
tova_pix TPageEditor_AppendTable(TPageEditor* self, tova_pix in_parent_block, tova_pix in_before);
tova_pix TPageEditor_AppendCaption(TPageEditor* self, tova_pix in_table, tova_pix in_before);
tova_pix TPageEditor_AppendTBody(TPageEditor* self, tova_pix in_table, tova_pix in_before);
tova_pix TPageEditor_AppendRow(TPageEditor* self, tova_pix in_tbody, tova_pix in_before);
tova_pix TPageEditor_AppendCell(TPageEditor* self, tova_pix in_row, tova_pix in_before);
tova_pix TPageEditor_AppendColGroup(TPageEditor* self, tova_pix in_table, tova_pix in_before,
                                    const TEditorColGroupItem* in_template);
tova_pix TPageEditor_AppendCol(TPageEditor* self, tova_pix in_colgroup, tova_pix in_before,
                               const TEditorColItem* in_template);
tova_pix TPageEditor_AppendParagraph(TPageEditor* self, tova_pix in_parent_block, tova_pix in_before);
tova_pix TPageEditor_NewChildInline(TPageEditor* self, tova_pix in_parent_inline, tova_pix in_before);
// Variant 0, 1 or 2 of the TEXT type.
tova_pix TPageEditor_AppendText(TPageEditor* self, tova_pix in_para_pix, tova_pix in_before, int32_t in_variant,
                                tova_pix in_inline, int32_t in_offset, int32_t in_length);
tova_pix TPageEditor_AppendLineBreak(TPageEditor* self, tova_pix in_para_pix, tova_pix in_before, tova_pix in_inline,
                                     int32_t in_kind);
tova_pix TPageEditor_AppendOpenInline(TPageEditor* self, tova_pix in_para_pix, tova_pix in_before, tova_pix in_inline);
tova_pix TPageEditor_AppendCloseInline(TPageEditor* self, tova_pix in_para_pix, tova_pix in_before,
                                       tova_pix in_inline);
tova_pix TPageEditor_AppendInlineBlockMark(TPageEditor* self, tova_pix in_para_pix, tova_pix in_before);
tova_pix TPageEditor_AppendSymbolMarker(TPageEditor* self, tova_pix in_para_pix, tova_pix in_before,
                                        tova_pix in_inline, int32_t in_type, int32_t in_position, int32_t in_value);
tova_pix TPageEditor_AppendImageMarker(TPageEditor* self, tova_pix in_para_pix, tova_pix in_before,
                                       tova_pix in_inline, int32_t in_type, int32_t in_position, int32_t in_value,
                                       uint32_t in_page_image);
tova_pix TPageEditor_AppendImage(TPageEditor* self, tova_pix in_para_pix, tova_pix in_before, tova_pix in_inline,
                                 uint32_t in_page_image);
tova_pix TPageEditor_AppendElement(TPageEditor* self, tova_pix in_parent_element_pix, tova_pix in_before,
                                   tova_pix in_style, tova_pix in_computed_style);
tova_pix TPageEditor_AppendTextNode(TPageEditor* self, tova_pix in_parent_element_pix, tova_pix in_before);
tova_pix TPageEditor_AppendFloatMark(TPageEditor* self, tova_pix in_parent_pix, tova_pix in_before,
                                     int32_t in_float_side);
tova_pix TPageEditor_AppendAbsoluteMark(TPageEditor* self, tova_pix in_parent_pix, tova_pix in_before);
tova_pix TPageEditor_AppendMarquee(TPageEditor* self, tova_pix in_parent_pix, tova_pix in_before,
                                   const TEditorMarqueeItem* in_template);

// ---- Binding and placement of content --------------------------------------------------
void TPageEditor_BindBlock(TPageEditor* self, tova_pix in_element, int32_t in_bind_type, tova_pix in_block,
                           tova_pix in_inline);
void TPageEditor_BindInline(TPageEditor* self, tova_pix in_element, int32_t in_bind_type, tova_pix in_inline);
// The open paragraph the element's inline content goes into (made when the
// box ends without one) and the inline whose style applies; 0 without memory.
tova_bool TPageEditor_ParagraphForAppend(TPageEditor* self, tova_pix in_element, tova_pix* out_para,
                                         tova_pix* out_inline);
uint32_t TPageEditor_ElementBoxType(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_RegisterBlink(TPageEditor* self, tova_pix in_element);
void TPageEditor_MoveBackgroundToCanvas(TPageEditor* self, tova_pix in_block);
tova_pix TPageEditor_AppendRootElement(TPageEditor* self, tova_pix in_root_style);
tova_pix TPageEditor_AppendBody(TPageEditor* self, tova_pix in_root_style, tova_pix in_body_style);

}  // namespace tova2
