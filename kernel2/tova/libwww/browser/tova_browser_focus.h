// Focus handlers: how the handset's cursor keys move the focus over a
// page's focus targets and scroll the pane on the way. A handler carries a
// mode and the scroll amounts of its steps; the geometry below (how far a
// rectangle must scroll to be shown, where a candidate lies from the
// current target) is what every mode is built from.
#pragma once

#include "kernel/tova/libwww/depot/tova_page_input_types.h"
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

// Where the focus is and where a move would take it, by chain: 0 and 1 the
// two-dimensional order backward and forward, 2 and 3 the document order.
struct TFocusMoveInfo {
    TBrowserPane* fPane;  // the window's focused pane
    int32_t fZero[4];
    int32_t fTarget;  // 0 none
    tova_bool fInView;
    TRect fRect;
    int32_t fNeighbours[4];
    tova_bool fNeighbourInView[4];
    TRect fNeighbourRects[4];
};

// Flags of TBrowserWindow_MoveFocusTo.
enum : uint32_t {
    TOVA_MOVEFOCUS_SCROLL_IN = 0x1,
    TOVA_MOVEFOCUS_ACTIVATE = 0x2,
    TOVA_MOVEFOCUS_OPEN = 0x4,
};

// A form input behind a target's layout item.
struct TFocusInputInfo {
    int32_t fType;  // TOVA_PAGEINPUT_*
    tova_bool fDisabled;
    void* fWidget;  // the host's control window, none
};

// What the focus reaches of the page's forms, events, highlights and
// selected image, installed by their owners; none installed: no item is
// an input, no events are heard, nothing is highlighted and no image is
// selected.
struct TFocusPageProcs {
    tova_bool (*fInputOf)(TBrowserPane* pane, tova_pix item, TFocusInputInfo* out_info);
    void (*fTakeSnapshot)(TBrowserPane* pane, tova_pix item);
    tova_bool (*fIsChanged)(TBrowserPane* pane, tova_pix item);
    void (*fMarkFocused)(TBrowserPane* pane, tova_pix item);
    void (*fEditInput)(TBrowserPane* pane, tova_pix item, tova_bool open);
    // The page event of the type (TOVA_PAGEEVENT_*) at the item (none: the
    // pane's document element).
    void (*fDispatch)(TBrowserPane* pane, tova_pix item, int32_t type, int32_t detail, TBrowserPane* new_pane,
                      int32_t new_target, uint32_t flags, TBrowserPane* old_pane, int32_t old_target);
    // The layout's focus highlight onto the item (none: cleared).
    void (*fHighlight)(TBrowserPane* pane, tova_pix item);
    // The depot's selected image in image-select mode and its image list.
    int32_t (*fSelectedImage)(TBrowserPane* pane);
    void (*fSelectImage)(TBrowserPane* pane, int32_t target);
    // The next (forward) or previous image entry from `from` (0: from the
    // list's end), the first one with an image, in view when `in_view`.
    int32_t (*fNextImage)(TBrowserPane* pane, int32_t from, tova_bool forward, tova_bool in_view);
};
extern const TFocusPageProcs* gTova2FocusPage;

// Fills the record for the target (0: the focused pane's focused target)
// against the view scrolled by (dx, dy).
void TBrowserWindow_FillFocusMoveInfo(TBrowserWindow* window, TFocusMoveInfo* info, int32_t target, int32_t dx,
                                      int32_t dy);
void TBrowserWindow_FillImageMoveInfo(TBrowserWindow* window, TFocusMoveInfo* info, int32_t target, int32_t dx,
                                      int32_t dy);
// The focus onto the pane's target (0: none); 1 when the form input that
// lost it had a changed value. 0 when the pane has no content.
tova_bool TBrowserWindow_MoveFocusTo(TBrowserWindow* window, TBrowserPane* pane, int32_t target, int32_t dx,
                                     int32_t dy, uint32_t flags);
void TBrowserWindow_SwitchFocus(TBrowserWindow* window, TBrowserPane* pane, int32_t target, TBrowserPane* old_pane,
                                int32_t old_target, tova_bool scroll_in, int32_t dx, int32_t dy);
void TBrowserWindow_NotifyFocusChange(TBrowserWindow* window, TBrowserPane* pane, int32_t target,
                                      TBrowserPane* old_pane, int32_t old_target);
// A target that goes from its page loses the focus.
void TBrowserWindow_BlurTarget(TBrowserWindow* window, TBrowserPane* pane, int32_t target);
// The newly focused target or 0.
int32_t TBrowser_WindowMoveFocus(TBrowser* browser, TBrowserWindow* window, TFocusHandler* handler,
                                 int32_t direction);
int32_t TBrowserWindow_MoveFocusPlain(TBrowser* browser, TBrowserWindow* window, int32_t direction);
void TFocusHandler_FocusAndScroll(TFocusHandler* handler, TBrowserWindow* window, TBrowserPane* pane, int32_t target,
                                  int32_t dx, int32_t dy);

using TFocusHandlerProc = int32_t (*)(TFocusHandler* handler, TBrowserWindow* window, int32_t direction);

// ---- The handler's modes (each: the newly focused target, or 0) --------------------------
int32_t TFocusHandler_MoveLinear(TFocusHandler* handler, TBrowserWindow* window, int32_t direction);
int32_t TFocusHandler_MoveGeometric(TFocusHandler* handler, TBrowserWindow* window, int32_t direction);
int32_t TFocusHandler_MoveJump(TFocusHandler* handler, TBrowserWindow* window, int32_t direction);
int32_t TFocusHandler_MoveScrollFirst(TFocusHandler* handler, TBrowserWindow* window, int32_t direction);
// The next target along the direction's chain from the current one (or,
// without one, the first for the view), refined to the nearest on its row
// for up and down; with wrap the chain starts again at the document's end.
int32_t TFocusHandler_LinearSearch(TFocusHandler* handler, TBrowserWindow* window, const TFocusMoveInfo* current,
                                   const TRect* view, const TRect* document, int32_t direction, tova_bool wrap,
                                   TFocusMoveInfo* out_info);
int32_t TFocusHandler_GeometricSearch(TFocusHandler* handler, TBrowserWindow* window, const TFocusMoveInfo* current,
                                      const TRect* view, const TRect* document, int32_t direction,
                                      TFocusMoveInfo* out_info);
// From the head of the direction's chain, the first qualifying target
// meeting the rectangle; the first beyond the view in the direction.
int32_t TFocusHandler_FirstInChain(TFocusHandler* handler, const TFocusMoveInfo* info, const TRect* rect,
                                   int32_t direction);
int32_t TFocusHandler_FirstBeyondView(TFocusHandler* handler, const TFocusMoveInfo* info, const TRect* view,
                                      const TRect* document, int32_t direction);
int32_t TFocusHandler_NextImage(TFocusHandler* handler, TBrowserWindow* window, const TFocusMoveInfo* info,
                                int32_t direction, tova_bool wrap, TFocusMoveInfo* out_info);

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
// The target's view-only flag, TOVA_EVENTTARGET_SCROLLING (0 without target).
tova_bool TFocusHandler_IsViewOnlyTarget(const TFocusHandler* handler, TBrowserPane* pane, int32_t target);

}  // namespace tova2
