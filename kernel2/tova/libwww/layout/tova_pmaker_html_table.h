// The HTML page maker's tables and frames: table, caption, row-group, row,
// cell, column-group and column elements become the layout's table boxes
// with their structural attributes, frame sets, frames and inline frames
// the layout's frame records; a cell that ends is marked for what it holds.
#pragma once

#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_pmaker_html.h"

namespace tova2 {

// The three words of a table for the layout: alignment, drawn outer sides
// (8 top, 16 right, 32 bottom, 64 left) and inner rules (1 groups, 2 rows,
// 4 columns).
struct THTMLTableAttributes {
    int32_t fAlign;
    int32_t fFrame;
    int32_t fRules;
};
struct THTMLCellAttributes {
    int32_t fRowSpan;
    int32_t fColSpan;
    int32_t fNoWrap;
};
// A column's or column group's span and relative width (-1 none).
struct THTMLColumnAttributes {
    int32_t fSpan;
    int32_t fRelative;
};

// The frame attributes: a word left 0, the name, marginwidth and
// marginheight (-1 none), the scrolling keyword (0 none) and the source.
struct THTMLFrameAttributes {
    int32_t fReserved;
    int32_t fNameOffset;
    int32_t fNameLength;
    int32_t fMarginWidth;
    int32_t fMarginHeight;
    int32_t fScrolling;
    int32_t fSrcOffset;
    int32_t fSrcLength;
};
// The words behind a frameset element: what nested frame sets and frames inherit.
enum : int32_t {
    TOVA_PMAKER_WORD_FRAMESET_BORDER = 0,
    TOVA_PMAKER_WORD_FRAMESET_BORDER_COLOR = 1,
    TOVA_PMAKER_WORD_FRAMESET_FRAMEBORDER = 2,
};
// The cell box's flags the compact layout reads.
enum : uint32_t {
    TOVA_PMAKER_CELL_EMPTY = 0x10,
    TOVA_PMAKER_CELL_TEXT = 0x80,
    TOVA_PMAKER_CELL_LARGE_IMAGE = 0x100,
};

void THTMLPageMaker_ReadTableAttributes(THTMLPageMaker* maker, tova_pix element, THTMLTableAttributes* out);
void THTMLPageMaker_ReadCellAttributes(THTMLPageMaker* maker, tova_pix element, THTMLCellAttributes* out);
void THTMLPageMaker_ReadColumnGroupAttributes(THTMLPageMaker* maker, tova_pix element, THTMLColumnAttributes* out);
void THTMLPageMaker_ReadColumnAttributes(THTMLPageMaker* maker, tova_pix element, THTMLColumnAttributes* out);
void THTMLPageMaker_ReadFrameAttributes(THTMLPageMaker* maker, tova_pix element, int32_t token,
                                        THTMLFrameAttributes* out);

// Start procedures: the element, its parent's box and its style; 0 without memory.
tova_bool THTMLPageMaker_StartTable(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style);
tova_bool THTMLPageMaker_StartCaption(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style);
tova_bool THTMLPageMaker_StartRowGroup(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style);
tova_bool THTMLPageMaker_StartRow(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style);
tova_bool THTMLPageMaker_StartCell(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style);
tova_bool THTMLPageMaker_StartColumnGroup(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box,
                                          tova_pix style);
tova_bool THTMLPageMaker_StartColumn(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style);
tova_bool THTMLPageMaker_StartPlainBlock(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box,
                                         tova_pix style);
tova_bool THTMLPageMaker_StartPlainInline(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box,
                                          tova_pix style);
tova_bool THTMLPageMaker_StartFrameSet(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style);
tova_bool THTMLPageMaker_StartFrame(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style);
tova_bool THTMLPageMaker_StartIFrame(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style);

tova_bool THTMLPageMaker_EndCell(THTMLPageMaker* maker, tova_pix element);
// Closes the element's box, when it has one; 0 when that fails.
tova_bool THTMLPageMaker_EndElement(THTMLPageMaker* maker, tova_pix element);

}  // namespace tova2
