// Building the layout tree while the page is parsed: one call per element
// start, text node, line break and element end, each appending the ELEMENT
// item, computing its style and building the boxes its style asks for at
// the current end of the tree. Every operation answers the new item, or nil
// when memory ran out (what it had made stays in the tree: the page is
// abandoned).
#pragma once

#include "tova/libwww/layout/tova_editor.h"

namespace tova2 {

// How an ELEMENT item is bound to its box (its fBindType).
enum : int32_t {
    TOVA_EDITOR_BIND_NONE = 0,
    TOVA_EDITOR_BIND_BLOCK = 2,
    TOVA_EDITOR_BIND_LISTITEM = 3,
    TOVA_EDITOR_BIND_FLOAT = 4,
    TOVA_EDITOR_BIND_POSITIONED = 5,
    TOVA_EDITOR_BIND_INLINEBLOCK = 6,
    TOVA_EDITOR_BIND_INLINE = 7,
    TOVA_EDITOR_BIND_IMAGE = 8,
    TOVA_EDITOR_BIND_FLOATIMAGE = 9,
    TOVA_EDITOR_BIND_POSITIONEDIMAGE = 10,
    TOVA_EDITOR_BIND_BLOCKIMAGE = 11,
    TOVA_EDITOR_BIND_TABLE = 12,
    TOVA_EDITOR_BIND_FLOATTABLE = 13,
    TOVA_EDITOR_BIND_POSITIONEDTABLE = 14,
    TOVA_EDITOR_BIND_TCAPTION = 15,
    TOVA_EDITOR_BIND_TBODY = 16,
    TOVA_EDITOR_BIND_TROW = 17,
    TOVA_EDITOR_BIND_TCELL = 18,
    TOVA_EDITOR_BIND_TCOLGROUP = 19,
    TOVA_EDITOR_BIND_TCOL = 20,
    TOVA_EDITOR_BIND_MARQUEE = 33,
    TOVA_EDITOR_BIND_LINEBREAK = 34,
};

// The kind of a FLOATBASE (its fFlag).
enum : uint32_t {
    TOVA_EDITOR_FLOATBASE_FLOAT = 1,
    TOVA_EDITOR_FLOATBASE_ABSOLUTE = 2,
    TOVA_EDITOR_FLOATBASE_FIXED = 3,
    TOVA_EDITOR_FLOATBASE_INLINEBLOCK = 4,
};

inline constexpr uint32_t TOVA_EDITOR_BLOCK_WIDTH_BESIDE_FLOATS = 0x4;
inline constexpr uint32_t TOVA_EDITOR_BLOCK_INLINEBLOCK = 0x8;
// The words of an INLINEBLOCKMARK that name its inline and its float base
// (the line wrapping keeps its own in the others).
inline constexpr int32_t TOVA_EDITOR_MARK_INLINE_WORD = 0;
inline constexpr int32_t TOVA_EDITOR_MARK_FLOATBASE_WORD = 1;

// The focus info the page maker hands to elements that take events.
struct TEditorFocusInfo;

tova_pix TPageEditor_BuildElement(TPageEditor* self, tova_pix in_parent, const TEditorFocusInfo* in_focus,
                                  tova_pix in_style);
tova_pix TPageEditor_BuildListElement(TPageEditor* self, tova_pix in_parent, tova_pix in_style, int32_t in_ordinal);
tova_pix TPageEditor_BuildStyledElement(TPageEditor* self, tova_pix in_parent, const TEditorFocusInfo* in_focus,
                                        tova_pix in_style, int32_t in_ordinal);
tova_pix TPageEditor_BuildBlockElement(TPageEditor* self, tova_pix in_parent, tova_pix in_style);
tova_pix TPageEditor_BuildInlineElement(TPageEditor* self, tova_pix in_parent, tova_pix in_style);
tova_pix TPageEditor_BuildBlockLevelElement(TPageEditor* self, tova_pix in_parent, tova_pix in_style);
tova_pix TPageEditor_BuildImage(TPageEditor* self, tova_pix in_parent, tova_pix in_style, uint32_t in_page_image);
// The block of a form control or other replaced content.
tova_pix TPageEditor_BuildInlineBlock(TPageEditor* self, tova_pix in_parent, tova_pix in_style);
// The three words the table layout reads, given to the TABLE in order.
tova_pix TPageEditor_BuildTable(TPageEditor* self, tova_pix in_parent, tova_pix in_style,
                                const int32_t in_table_params[3]);
tova_pix TPageEditor_BuildCaption(TPageEditor* self, tova_pix in_parent, tova_pix in_style);
tova_pix TPageEditor_BuildRowGroup(TPageEditor* self, tova_pix in_table_element, tova_pix in_style,
                                   int32_t in_order_key);
tova_pix TPageEditor_BuildRow(TPageEditor* self, tova_pix in_row_group_element, tova_pix in_style);
// Row span, column span, no-wrap flag.
tova_pix TPageEditor_BuildCell(TPageEditor* self, tova_pix in_row_element, tova_pix in_style,
                               const int32_t in_cell_params[3]);
tova_pix TPageEditor_BuildColumnGroup(TPageEditor* self, tova_pix in_table_element, tova_pix in_style,
                                      const TEditorColGroupItem* in_params);
tova_pix TPageEditor_BuildColumn(TPageEditor* self, tova_pix in_column_group_element, tova_pix in_style,
                                 const TEditorColItem* in_params);
// Ten words the marquee code reads, given to the MARQUEE in order (the
// first is then the depot's marquee entry).
tova_pix TPageEditor_BuildMarquee(TPageEditor* self, tova_pix in_parent, const TEditorFocusInfo* in_focus,
                                  tova_pix in_style, const int32_t in_params[10]);
// The root ELEMENT of a frame page and its FRAMESET, which becomes the
// page's top item.
tova_pix TPageEditor_BuildFramesetRoot(TPageEditor* self, const TEditorFrameSetItem* in_params);
tova_pix TPageEditor_BuildText(TPageEditor* self, tova_pix in_parent, int32_t in_variant, int32_t in_offset,
                               int32_t in_length);
tova_pix TPageEditor_BuildLineBreak(TPageEditor* self, tova_pix in_parent, int32_t in_clear, tova_pix* out_line_break);
tova_bool TPageEditor_CloseElement(TPageEditor* self, tova_pix in_element);

// The marker text of an ordinal followed by a full stop; *out_length counts
// the stop. The buffer holds at least 16 bytes.
void TPageEditor_FormatListMarker(TPageEditor* self, int32_t in_list_style_type, int32_t in_ordinal, char* out_buffer,
                                  int32_t* out_length);

// The box of an element whose style is computed, as its box type asks;
// no focus info lays a marquee out as a block. 0 without memory.
tova_bool TPageEditor_AppendElementBox(TPageEditor* self, tova_pix in_element, const TEditorFocusInfo* in_focus,
                                       int32_t in_ordinal);
// The three block builders the replaced content shares: a flow, float or
// positioned block for the element, bound with `in_bind_type`; nil without
// memory.
tova_pix TPageEditor_AppendFlowBlock(TPageEditor* self, tova_pix in_element, uint32_t in_box_type,
                                     int32_t in_bind_type);
tova_pix TPageEditor_AppendFloatBlock(TPageEditor* self, tova_pix in_element, uint32_t in_box_type,
                                      int32_t in_bind_type);
tova_pix TPageEditor_AppendPositionedBlock(TPageEditor* self, tova_pix in_element, uint32_t in_box_type,
                                           int32_t in_bind_type);
// The one of the three the box type asks for (a float, an absolutely or
// fixed positioned box, else a flow block).
tova_pix TPageEditor_AppendOwnBlock(TPageEditor* self, tova_pix in_element, uint32_t in_box_type,
                                    int32_t in_bind_type);
// A new inline in the paragraph that receives the content of `in_holder`,
// bound to the element with the kind; nil without memory, the paragraph in
// *out_para.
tova_pix TPageEditor_NewBoundInline(TPageEditor* self, tova_pix in_holder, tova_pix in_element, int32_t in_bind_type,
                                    tova_pix* out_para);

}  // namespace tova2
