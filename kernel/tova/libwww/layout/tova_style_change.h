// Style change classification: how much layout work the replacement of an
// element's stored style causes, and the writer's merge of one value that
// reports the same.
//
// Box-geometry records live on the caller's stack and hold copies of tuples,
// never addresses into the store, so they stay valid across any call.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libwww/css/tova_style.h"

// Change levels, smallest work first.
enum : int32_t {
    TOVA_STYLE_CHANGE_NONE = 0,        // nothing visible changed
    TOVA_STYLE_CHANGE_REDRAW = 1,
    TOVA_STYLE_CHANGE_REPOSITION = 2,  // the box moves, its size and content stay
    TOVA_STYLE_CHANGE_REFORMAT = 3,    // the box and what depends on it are laid out again
    TOVA_STYLE_CHANGE_REMAKE = 4,      // the layout item is built again
};

// Side flags, or-ed into the caller's word while the level is below 4.
enum : uint32_t {
    TOVA_STYLE_CHANGE_ZINDEX = 1,
    TOVA_STYLE_CHANGE_OUTLINE_SIZE = 2,     // outline width or offset changed
    TOVA_STYLE_CHANGE_OUTLINE_REPAINT = 4,  // the outline is repainted where it is
    TOVA_STYLE_CHANGE_OUTLINE_EXTENT = 8,   // the outline's extent changed
};

// Which geometry values changed (TStyleBoxInfo::fChanged).
enum : uint32_t {
    TOVA_STYLE_BOX_TOP = 1,
    TOVA_STYLE_BOX_RIGHT = 2,
    TOVA_STYLE_BOX_BOTTOM = 4,
    TOVA_STYLE_BOX_LEFT = 8,
    TOVA_STYLE_BOX_BORDER_STYLE = 16,
    TOVA_STYLE_BOX_BORDER_WIDTH = 32,
    TOVA_STYLE_BOX_OUTLINE_STYLE = 256,
    TOVA_STYLE_BOX_OUTLINE_WIDTH = 512,
    TOVA_STYLE_BOX_OUTLINE_OFFSET = 1024,
};

// Each slot is a whole tuple of its style name, so that two slots compare
// with ElementStyle_CheckStyleEquality; bytes beyond what was copied are 0.
struct TStyleOutlineInfo {
    TStyleTuple fOutlineStyle;
    TStyleTuple fOutlineWidth;
    TStyleTuple fOutlineOffset;
};

// Sides in the order top, right, bottom, left.
struct TStyleBoxInfo {
    TStyleTuple fMargin[4];
    TStyleTuple fBorderWidth[4];
    TStyleTuple fPadding[4];
    TStyleTuple fBorderStyle[4];
    TStyleTuple fWidth;
    TStyleTuple fHeight;
    TStyleTuple fMaxWidth;
    TStyleTuple fMinWidth;
    TStyleTuple fMaxHeight;
    TStyleTuple fMinHeight;
    TStyleTuple fLeft;
    TStyleTuple fRight;
    TStyleTuple fTop;
    TStyleTuple fBottom;
    TStyleOutlineInfo fOutline;
    int32_t fPosition;  // the style's position enum, 133 "static" when it has none
    uint32_t fChanged;
};

// The border scale is the layout's scale in 256ths (256 is 1:1).
void TStyleBoxInfo_Initialize(TStyleBoxInfo* info, int32_t border_scale);
void TStyleOutlineInfo_Initialize(TStyleOutlineInfo* outline);
void TStyleBoxInfo_SetTuple(TStyleBoxInfo* info, const TStyleTuple* tuple);
void TStyleOutlineInfo_SetTuple(TStyleOutlineInfo* outline, const TStyleTuple* tuple);
// Reads a box's geometry (outline and position included) from a terminated tuple list.
void TStyleBoxInfo_FromTuples(TStyleBoxInfo* info, const uint8_t* tuple_list, int32_t border_scale);
// The same from an unterminated list of `length` bytes (a writer's work
// buffer); the walk stops at a tuple that does not fit.
void TStyleBoxInfo_FromTupleList(TStyleBoxInfo* info, const uint8_t* tuple_list, int32_t length, int32_t border_scale);
void TStyleBoxInfo_NoteChange(TStyleBoxInfo* info, const TStyleTuple* tuple);
// The level (1 to 3) of the geometry changes noted in the two records; the
// records' border widths may be set to 0 px where a side has no border.
int32_t TStyleBoxInfo_Compare(TStyleBoxInfo* info1, TStyleBoxInfo* info2, tova_bool inline_item,
                              TElementStyleStore* store, uint32_t* in_out_flags);

// The inline flag is true when the element's layout item is a frame or an
// inline-level item. The new reference must hold a style.
int32_t TElementStyle_CompareStyles(const TElementStyleRef* old_ref, const TElementStyleRef* new_ref,
                                    TElementStyleStore* store, tova_bool inline_item, uint32_t* out_flags,
                                    int32_t border_scale);
int32_t TElementStyle_CompareOneWay(const TElementStyleRef* a, const TElementStyleRef* b, TElementStyleStore* store,
                                    TStyleBoxInfo* info, uint32_t* in_out_flags, tova_bool* in_out_need_init,
                                    int32_t border_scale);
int32_t TElementStyle_CompareOverflow(const TElementStyleRef* b, TElementStyleStore* store, const TStyleTuple* a_tuple);

// True when every value of A but x-text-state has an equal value in B (B's
// initial value where it lacks the name); true when `b` is a nil pointer. A
// reference of 0 is the empty style, not nil.
tova_bool TElementStyle_IsCoveredBy(const TElementStyleRef* a, const TElementStyleRef* b, TElementStyleStore* store);
tova_bool TElementStyle_IsEquivalent(const TElementStyleRef* a, const TElementStyleRef* b, TElementStyleStore* store);

// Applies one tuple (head and payload as given, its own flag kept) to the
// writer's work buffer and returns the change level it causes; 0 when the
// value was refused or equal.
int32_t TStyleWriter_MergeTuple(TStyleWriter* writer, const TStyleTuple* tuple, tova_bool inline_item,
                                uint32_t* out_flags, int32_t border_scale);
