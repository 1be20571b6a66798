// Focus handlers: how the handset's cursor keys move the focus over a
// page's focus targets and scroll the pane on the way. A handler carries a
// mode and the scroll amounts of its steps; the geometry below (how far a
// rectangle must scroll to be shown, where a candidate lies from the
// current target) is what every mode is built from.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TBrowser;
struct TBrowserPane;
struct TBrowserWindow;
struct TFocusHandler;
struct TFocusMoveInfo;

// Directions of a move.
enum : int32_t {
    TOVA_FOCUS_UP = 0,
    TOVA_FOCUS_DOWN = 1,
    TOVA_FOCUS_LEFT = 2,
    TOVA_FOCUS_RIGHT = 3,
};

// Handler flags.
enum : uint32_t {
    TOVA_FOCUSHANDLER_2D = 0x1,            // two-dimensional chains
    TOVA_FOCUSHANDLER_WRAP = 0x2,          // wrap around at the document's ends
    TOVA_FOCUSHANDLER_IN_VIEW_ONLY = 0x4,  // the focus never stays outside the view
    TOVA_FOCUSHANDLER_INPUT_FOCUS = 0x8,   // text and select inputs get the host's input focus
    TOVA_FOCUSHANDLER_NO_HSCROLL = 0x10,   // the document counts as no wider than the view
};

// Amount kinds: pixels, or percent of the view's width (x) or height (y).
enum : int32_t {
    TOVA_FOCUS_AMOUNT_PIXELS = 0,
    TOVA_FOCUS_AMOUNT_PERCENT = 1,
};

inline constexpr int32_t TOVA_FOCUS_NO_ANCHOR = 2147483647;
inline constexpr int32_t TOVA_FOCUS_DIAGONAL = 2147483647;  // misalignment of a diagonal relation
inline constexpr uint32_t TOVA_EVENTTARGET_VIEW_ONLY = 0x40000;

using TFocusHandlerProc = int32_t (*)(TFocusHandler* handler, TBrowserWindow* window, int32_t direction);

struct TFocusHandler {
    TBrowser* fBrowser;
    TFocusHandlerProc fCustomProc;  // modes above 99
    int32_t fMode;
    uint32_t fFlags;
    int32_t fBasicAmount[2];  // x, y
    int32_t fBasicKind[2];
    int32_t fAdjustAmount[2];
    int32_t fAdjustKind[2];
};

// Mode 1, flags 0, basic steps of 50 percent, no adjustment.
void TFocusHandler_Initialize(TFocusHandler* handler, TBrowser* browser);
// Axis 0 is x, 1 is y.
void TFocusHandler_SetBasicScrollAmount(TFocusHandler* handler, int32_t axis, int32_t amount, int32_t kind);
int32_t TFocusHandler_BasicScrollAmount(const TFocusHandler* handler, int32_t axis, int32_t* out_kind);
void TFocusHandler_SetAdjustScrollAmount(TFocusHandler* handler, int32_t axis, int32_t amount, int32_t kind);
int32_t TFocusHandler_AdjustScrollAmount(const TFocusHandler* handler, int32_t axis, int32_t* out_kind);

// The step on the axis for a view of that size, and the step with the
// adjustment (percentages truncate toward zero).
int32_t TFocusHandler_Step(const TFocusHandler* handler, int32_t axis, int32_t view_size);
int32_t TFocusHandler_Adjust(const TFocusHandler* handler, int32_t axis, int32_t view_size);

// The view moved by (dx, dy), kept inside the document (which starts at 0, 0).
void TFocusHandler_ShiftView(const TFocusHandler* handler, const TRect* document, int32_t dx, int32_t dy,
                             TRect* view);
// The view moved one basic step in the direction.
void TFocusHandler_StepView(const TFocusHandler* handler, const TRect* document, int32_t direction, TRect* view);

// How far the view must scroll on one axis to show a candidate at pos a of
// size b (view at c of size d), moving forward or backward; keep: the
// direction has turned, so the candidate is brought in whole.
int32_t TFocusHandler_ScrollToShow(const TFocusHandler* handler, int32_t a, int32_t b, int32_t c, int32_t d,
                                   int32_t axis, tova_bool forward, tova_bool keep);
// The same for the current target, which the view steps over while it is
// larger than the view.
int32_t TFocusHandler_ScrollToShowCurrent(const TFocusHandler* handler, int32_t a, int32_t b, int32_t c, int32_t d,
                                          int32_t axis, tova_bool forward);

// Whether the candidate C (anchor cx, cy) lies in the direction from the
// current rectangle (anchor ax, ay), with the distances and the
// misalignment (-1 when they intersect, TOVA_FOCUS_DIAGONAL when neither
// axis overlaps).
tova_bool TFocusHandler_Relation(const TFocusHandler* handler, const TRect* cur, int32_t ax, int32_t ay,
                                 const TRect* candidate, int32_t cx, int32_t cy, const TRect* view,
                                 const TRect* document, int32_t direction, int32_t* out_dx, int32_t* out_dy,
                                 int32_t* out_misalignment);

// The anchor point of the record's target (TOVA_FOCUS_NO_ANCHOR for both
// without pane or target).
void TFocusHandler_AnchorPoint(const TFocusHandler* handler, const TFocusMoveInfo* info, int32_t* out_x,
                               int32_t* out_y);
// The target's view-only flag (0 without target).
tova_bool TFocusHandler_IsViewOnlyTarget(const TFocusHandler* handler, TBrowserPane* pane, int32_t target);

}  // namespace tova2
