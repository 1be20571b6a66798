// Stand-ins of what the layout reads of the page depot's form controls until
// it is built: a control's size, the size of its host window and the focus
// target words a control's element gets.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TPageDepot;
struct TBrowserPane;

// The depot's count of tab-indexed elements.
void TPageDepot_CountTabIndex(TPageDepot* depot);
// The focus words of a control's event target.
void TPageDepot_SetTargetFocus(TPageDepot* depot, uint32_t target, int32_t access_key, int32_t tab_index,
                               uint32_t flags);

// The size of a page input (its intrinsic size in the layout); false for none.
tova_bool TPageInput_GetSize(TPageDepot* depot, uint32_t input, int32_t* out_width, int32_t* out_height);
// Stores the size the host window reports.
void TPageInput_SetSize(TPageDepot* depot, uint32_t input, int32_t width, int32_t height);
// The host window of a page input (0 none).
uintptr_t TPageInput_Window(TPageDepot* depot, uint32_t input);

inline constexpr int32_t TOVA_CONTROL_PROPERTY_SIZE = 1;
inline constexpr int32_t TOVA_CONTROL_PROPERTY_COLORS = 13;  // text, background
inline constexpr int32_t TOVA_CONTROL_PROPERTY_FONT = 14;
// Asks a control's host window for a property and sets it; the window may
// refuse a size and keep its own.
void TBrowserPane_GetControlProperty(TBrowserPane* pane, uintptr_t window, int32_t property, int32_t* out_a,
                                     int32_t* out_b);
// 1 when the window took the property.
tova_bool TBrowserPane_SetControlProperty(TBrowserPane* pane, uintptr_t window, int32_t property, int32_t a,
                                          int32_t b);

// The stand-in's inputs 1 to 8: their size, their window's size and whether
// the window refuses sizes.
struct TFormNeighboursInput {
    int32_t fWidth, fHeight;
    int32_t fWindowWidth, fWindowHeight;
    tova_bool fRefuses;
    int32_t fSets;          // sizes asked for
    int32_t fLastProperty;  // the last other property set, and its first value
    int32_t fPropertyA;
};
TFormNeighboursInput* TFormNeighbours_StandInInput(uint32_t input);
// What the stand-ins made and were told.
struct TFormNeighboursState {
    int32_t fTabIndexCount;
    uint32_t fTarget, fTargetFlags;
    int32_t fAccessKey, fTabIndex;
};
TFormNeighboursState* TFormNeighbours_StandIn();
void TFormNeighbours_StandInReset();

}  // namespace tova2
