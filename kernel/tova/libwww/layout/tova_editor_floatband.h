// Float bands: the free horizontal space of a float base as a list of
// horizontal strips, narrowed by the floats placed in it.
//
// A float base's float root (outside the layout tree) holds the bands from top
// to bottom without gaps; the last one has a negative height and reaches down
// without end. Band coordinates are those of the float base. Sides are 2 for
// a left float and anything else for a right one; clear keywords are style
// enum tokens ("left", "right", "both"; anything else clears nothing).
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/layout/tova_editor.h"

enum : uint32_t {
    TOVA_EDITOR_BAND_LEFT = 0x1,     // a left float covers the band
    TOVA_EDITOR_BAND_RIGHT = 0x2,    // a right float covers the band
    TOVA_EDITOR_BAND_ABOVE = 0x4,    // above the top of a later float: no float goes here any more
};
inline constexpr int32_t TOVA_EDITOR_FLOAT_SIDE_LEFT = 2;

// The band of the float base that contains y: the first band that is the last
// one or that ends below y.
tova_pix TPageEditor_BandAt(TPageEditor* editor, tova_pix float_base, int32_t y);
void TPageEditor_BandEdgesAt(TPageEditor* editor, tova_pix float_base, int32_t y, int32_t* out_left, int32_t* out_right);
// How far down from y a box moves to clear the floats of the named side (0 or more).
int32_t TPageEditor_Clearance(TPageEditor* editor, tova_pix float_base, int32_t y, int32_t clear);
// The free interval of the block's content box at the block-relative height
// y, in block coordinates; right is never below left.
void TPageEditor_LineInterval(TPageEditor* editor, tova_pix block, int32_t y, int32_t* out_left, int32_t* out_right);
// Records a placed float; false when a band cannot be made (bands changed
// before stay changed).
tova_bool TPageEditor_AddFloat(TPageEditor* editor, tova_pix float_base, const TRect* rect, int32_t side);
// Splits a band at y; the new upper band, or nil when no band can be made.
tova_pix TPageEditor_SplitBand(TPageEditor* editor, tova_pix band, int32_t y);
// Moves a float's rectangle to the highest allowed place where it fits
// between the limits; `out_fills` says whether it takes the whole interval.
void TPageEditor_FindFloatPosition(TPageEditor* editor, tova_pix float_base, int32_t left_limit, int32_t right_limit,
                                   TRect* io_rect, int32_t side, int32_t clear, tova_bool* out_fills);
// How far down from y the next band starts, with its free interval; 0 (and
// the limits) when no float covers y.
int32_t TPageEditor_NextBandChange(TPageEditor* editor, tova_pix float_base, int32_t y, int32_t left_limit,
                                   int32_t right_limit, int32_t* out_left, int32_t* out_right);
// The item's parent when only float bases (and marks) precede the item among
// its siblings; nil when a BLOCK, PARAGRAPH or DELAYEDFORMATMARK does.
tova_pix TPageEditor_ParentIfFirstInFlow(TPageEditor* editor, tova_pix item);
