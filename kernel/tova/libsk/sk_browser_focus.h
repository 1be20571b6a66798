// Front end: focus navigation, which turns a direction key into a focus move or a scroll in the focused pane.
//
// The focus stays on a target while it is still partly shown and the page
// scrolls in steps; the next focus target in the direction is taken once it
// comes into view; at the ends of the page the view jumps or wraps. A focus
// handler chooses the strategy and its step sizes.
#pragma once

#include "tova/libwww/browser/tova_browser_window.h"

// Directions: up and left are backward, down and right forward.
enum : int32_t { kFocusMove_Up = 0, kFocusMove_Down = 1, kFocusMove_Left = 2, kFocusMove_Right = 3 };

enum : uint32_t {
    kFocusHandler_AlternativeOrders = 0x01,
    kFocusHandler_Wrap = 0x02,
    kFocusHandler_DropOutOfView = 0x04,
    kFocusHandler_ActivateInput = 0x08,
    kFocusHandler_NoHorizontalScroll = 0x20,
};
// Step units: pixels, or percent of the view's extent on the axis.
enum : int32_t { kFocusUnit_Pixels = 0, kFocusUnit_Percent = 1 };

struct TFocusHandler;
using TFocusMoveProc = TPageFocusTarget* (*)(TFocusHandler* handler, TBrowserWindow* window, int32_t direction,
                                             int32_t* outValue);
struct TFocusHandler {
    TBrowser* fBrowser;
    TFocusMoveProc fMoveProc;  // for types 100 and above
    int32_t fType;             // strategy 0 to 5, or 100 and above
    uint32_t fFlags;
    int32_t fBasicScroll[2];  // per axis: 0 horizontal, 1 vertical
    int32_t fBasicScrollUnit[2];
    int32_t fAdjustScroll[2];
    int32_t fAdjustScrollUnit[2];
};

// Type 1, no flags, steps of 50 percent, no adjustment.
void TFocusHandler_Initialize(TFocusHandler* handler, TBrowser* browser);
void TFocusHandler_Finalize(TFocusHandler* handler);
void TFocusHandler_SetBasicScrollAmount(TFocusHandler* handler, int32_t axis, int32_t amount, int32_t unit);
int32_t TFocusHandler_BasicScrollAmount(const TFocusHandler* handler, int32_t axis, int32_t* outUnit);
void TFocusHandler_SetAdjustScrollAmount(TFocusHandler* handler, int32_t axis, int32_t amount, int32_t unit);
int32_t TFocusHandler_AdjustScrollAmount(const TFocusHandler* handler, int32_t axis, int32_t* outUnit);

// Moves the focus of the window's focused pane in the direction; the newly
// focused target, or none (only the view moved, or nothing). Without a
// handler the move goes in fixed steps of 30 pixels.
TPageFocusTarget* TBrowser_WindowMoveFocus(TBrowser* browser, TBrowserWindow* window, TFocusHandler* handler,
                                           int32_t direction, int32_t* outValue);
