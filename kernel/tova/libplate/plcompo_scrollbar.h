// Widget toolkit: the scroll bar component: arrows, track, knob and corner, pointer presses and drags, plain and skinned drawing.
//
// The bar never changes its own position: a press or a drag hands the new
// position to the owner's callback, and the owner sets the range back.
#pragma once

#include "tova/libplate/plplate.h"

inline constexpr uint32_t PLSCROLL_FLAG_VERTICAL = 0x01;
inline constexpr uint32_t PLSCROLL_FLAG_CORNER = 0x02;
inline constexpr uint32_t PLSCROLL_FLAG_ARROWS = 0x04;
inline constexpr uint32_t PLSCROLL_FLAG_DRAGGING = 0x08;
inline constexpr uint32_t PLSCROLL_FLAG_DROPDOWN = 0x10;

using TPLScrollProc = tova_bool (*)(TPLPlate bar, intptr_t user, int32_t position);

struct TPLScrollBar {
    int32_t fBarWidth;
    int32_t fPosition;
    int32_t fPageSize;
    int32_t fDenom;
    int32_t fLineStep;
    int32_t fKnobMinSize;
    uint32_t fScrollFlags;
    int32_t fDragOffset;
    int32_t fDragPosition;
    intptr_t fScrollUser;
    TPLScrollProc fScrollProc;
    uint32_t fColors[11];  // class style words 28 to 38
    int32_t fDrawTypeOverride;
};

// Colour roles in the colour block (index = style word − 28).
enum : int32_t {
    kPLScrollColor_Corner = 1,
    kPLScrollColor_Face = 2,
    kPLScrollColor_InnerShadow = 3,
    kPLScrollColor_OuterShadow = 4,
    kPLScrollColor_InnerHighlight = 5,
    kPLScrollColor_OuterHighlight = 6,
    kPLScrollColor_Glyph = 7,
    kPLScrollColor_Track = 8,
    kPLScrollColor_SkinCorner = 9,
};

tova_bool TPLScrollBar_RegisterClass(TPLToolkit* toolkit);
void TPLScrollBar_SetBarWidth(TPLPlate self, int32_t width);
int32_t TPLScrollBar_GetBarWidth(TPLPlate self);
tova_bool TPLScrollBar_IsDragging(TPLPlate self);
tova_bool TPLScrollBar_IsVertical(TPLPlate self);
void TPLScrollBar_SetDropDown(TPLPlate self, tova_bool on);
tova_bool TPLScrollBar_IsDropDown(TPLPlate self);
void TPLScrollBar_SetCorner(TPLPlate self, tova_bool on);
void TPLScrollBar_SetArrows(TPLPlate self, tova_bool on);
void TPLScrollBar_SetDragging(TPLPlate self, tova_bool on);
void TPLScrollBar_SetScrollProc(TPLPlate self, TPLScrollProc proc, intptr_t user);
void TPLScrollBar_SetLineStep(TPLPlate self, int32_t step);
void TPLScrollBar_SetKnobMinSize(TPLPlate self, int32_t size);
void TPLScrollBar_SetDrawType(TPLPlate self, int32_t type);
int32_t TPLScrollBar_GetDrawType(TPLPlate self);
// The knob in a track of length L; false when there is no knob.
tova_bool TPLScrollBar_GetKnob(TPLPlate self, int32_t trackLength, int32_t* outOffset, int32_t* outLength);
void TPLScrollBar_Layout(TPLPlate self, TRect* outFirstArrow, TRect* outSecondArrow, TRect* outTrack,
                         TRect* outCorner);

struct TPWSScrollBarGeometry {
    tova_bool fVertical;
    TRect fFirstArrow;
    TRect fSecondArrow;
    TRect fTrack;
    TRect fKnob;
    TRect fCorner;
};
void TPLScrollBar_GetGeometry(TPLPlate self, TPWSScrollBarGeometry* out);
