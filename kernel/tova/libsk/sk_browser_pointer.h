// Front end: the virtual pointer, an on-screen arrow that the handset's arrow keys move and its select key clicks.
//
// The arrow keys move the arrow, faster the longer a key is held; a single
// press snaps it to the nearest clickable thing in the direction of movement;
// near a pane's edge the pane scrolls under it; the select key clicks,
// double-clicks, long-presses and drags where it stands. What it does reaches
// the page as mouse-style UI events through the UI event router, so the page
// sees a mouse. The state machine (sk_browser_pointer_statefunction.h) decides
// which action a key or the timer runs; the geometry of snapping and edge
// scrolling is in sk_browser_pointer_geom.h.
//
// Positions are window coordinates: the space of the window's root pane, in
// which the pane-rectangle procedure reports every pane's rectangle.
#pragma once

#include "tova/libsk/sk_browser_uievent.h"
#include "tova/libwww/browser/tova_browser.h"

inline constexpr int32_t TOVA_VP_CURSOR_SPEED_CHANGE_STEP = 10;
inline constexpr int32_t TOVA_POINTER_HANDLER_DRAGTYPE_NONE = -1;
inline constexpr int32_t kVirtualPointer_NoTimer = 0x7FFFFFFF;  // a timer delay that cancels the timer

// The 48 words of the pointer's settings, copied whole.
struct TVirtualPointerParams {
    int32_t fStateTable;        // which transition table the state machine uses (0 or 1)
    int32_t fClickInterval;     // ms within which a select release counts as a quick repeat
    int32_t fIdleDelay;         // ms of rest before the idle event; INT_MAX: none
    int32_t fLongPressDelay;    // ms a select press is held before it counts as long
    int32_t fClickSlop;         // pixels; a release nearer its press counts as in place
    int32_t fEdgeDivisor;       // edge zones are a pane's size divided by this
    int32_t fStep;              // pixels of a single step; also the speed level
    int32_t fSpeed[TOVA_VP_CURSOR_SPEED_CHANGE_STEP];      // screen pixels per second
    int32_t fSpeedTime[TOVA_VP_CURSOR_SPEED_CHANGE_STEP];  // hold ms at which step i+1 replaces step i
    int32_t fMaxStep;           // longest single move in page pixels
    int32_t fFirstRepeatDelay;  // ms from a key press's first step to the next timer event
    int32_t fRepeatStartDelay;  // ms from that timer event to the first repeated step
    int32_t fRepeatDelay;       // ms between repeated steps
    int32_t fUnused;
    int32_t fSnapSize[12];      // (half height, half width) pairs: vertical, horizontal, diagonal; then over a clickable
    int32_t fTallTarget;        // a snap target taller than this is aimed near its top on downward moves
    int32_t fTallTargetOffset;  // pixels below such a target's top
    int32_t fSnapSizeFree;      // half size of the snap box when no direction is held
    int32_t fFrameMode;         // 0: the reference pane is the selected pane; 1, 2: the root pane (2 selects frames)
};
static_assert(sizeof(TVirtualPointerParams) == 48 * 4, "the pointer's settings are 48 words");

void TVirtualPointerParams_SetDefaults(TVirtualPointerParams* params);
// The speed table for a speed level, a screen width and a percentage.
void TVirtualPointerParams_SetSpeed(TVirtualPointerParams* params, int32_t level, int32_t width, int32_t percentage);

struct TVirtualPointer;
using TVirtualPointerNotifyProc = void (*)(TVirtualPointer* pointer, TBrowserWindow* window, int32_t x, int32_t y,
                                           int32_t buttons, int32_t shape, int32_t mode);
// Arms the pointer's one host timer (a delay of INT_MAX cancels it); true when done.
using TVirtualPointerTimerProc = tova_bool (*)(TVirtualPointer* pointer, TBrowserWindow* window, int32_t delay,
                                               uintptr_t user);
using TVirtualPointerPaneRectProc = void (*)(TVirtualPointer* pointer, TBrowserPane* pane, TRect* outRect);
using TVirtualPointerPaneCheckProc = tova_bool (*)(TVirtualPointer* pointer, TBrowserPane* pane);
using TBrowserWindowInitProc = tova_bool (*)(TBrowserWindow* window, TBrowserWindowClass* klass, TBrowser* browser,
                                             void* hostWindow, void* frame, void* pane, const TBrowserWindow* parent,
                                             int32_t device);
using TBrowserWindowTidyProc = void (*)(TBrowserWindow* window);

struct TVirtualPointer {
    TBrowser* fBrowser;
    TVirtualPointerParams fParams;
    TUIEventHandler* fUIEventHandler;  // receives the pointer's mouse-style events; none: none are sent
    TVirtualPointerNotifyProc fNotifyProc;
    TVirtualPointerTimerProc fTimerProc;
    uintptr_t fTimerUser;
    TVirtualPointerPaneRectProc fPaneRectProc;
    TVirtualPointerPaneCheckProc fPaneCheckProc;
    TBrowserWindowInitProc fSavedBrowserWindowInitProc;
    TBrowserWindowTidyProc fSavedBrowserWindowTidyProc;
    TBrowserWindowInitProc fSavedViewerWindowInitProc;
    TBrowserWindowTidyProc fSavedViewerWindowTidyProc;
};

// Direction flags and codes.
enum : uint32_t { kVPDir_Up = 1, kVPDir_Down = 2, kVPDir_Left = 4, kVPDir_Right = 8 };
enum : int32_t {
    kVPCode_None = 0,
    kVPCode_Up = 1,
    kVPCode_Down = 2,
    kVPCode_Left = 3,
    kVPCode_Right = 4,
    kVPCode_UpRight = 5,
    kVPCode_UpLeft = 6,
    kVPCode_DownRight = 7,
    kVPCode_DownLeft = 8,
};

// One per browser window and viewer window, a local parameter of the window.
struct TVirtualPointerWindow {
    uintptr_t fKey;
    void (*fTidy)(void* data);
    int32_t fX, fY;
    int32_t fPressX, fPressY;
    uint32_t fLastReleaseTime;
    int32_t fButtons;  // 16 while the virtual button is down
    uint32_t fMoveStartTime;
    int32_t fMoveElapsed;
    uint32_t fDirection;  // kVPDir_* bits
    int32_t fRepeating;
    int32_t fContextShape;  // 12 over plain text, -2 otherwise
    int32_t fDragType;
    intptr_t fSavedEditorEventProc;  // the page-event hook kept during a muted drag, 0 none
    intptr_t fSavedEditorEventUser;
    int32_t fPressType;
    int32_t fNotifiedX, fNotifiedY, fNotifiedButtons, fNotifiedShape, fNotifiedMode;
};

// ---- Lifecycle ----------------------------------------------------------------------------------
// False when memory, the local parameter or the state machine cannot be had (nothing stays installed).
tova_bool TVirtualPointer_New(TBrowser* browser);
void TVirtualPointer_Delete(TBrowser* browser);
TVirtualPointer* TBrowser_VirtualPointer(TBrowser* browser);

// ---- Configuration ------------------------------------------------------------------------------
void TVirtualPointer_SetUIEventHandler(TVirtualPointer* pointer, TUIEventHandler* handler);
TUIEventHandler* TVirtualPointer_UIEventHandler(TVirtualPointer* pointer);
void TVirtualPointer_SetNotifyProc(TVirtualPointer* pointer, TVirtualPointerNotifyProc proc);
void TVirtualPointer_SetPaneRectProc(TVirtualPointer* pointer, TVirtualPointerPaneRectProc proc);
void TVirtualPointer_SetPaneCheckProc(TVirtualPointer* pointer, TVirtualPointerPaneCheckProc proc);
void TVirtualPointer_SetTimerProc(TVirtualPointer* pointer, TVirtualPointerTimerProc proc, uintptr_t user);
void TVirtualPointer_GetParams(TVirtualPointer* pointer, TVirtualPointerParams* out);
void TVirtualPointer_SetParams(TVirtualPointer* pointer, const TVirtualPointerParams* params);
void TVirtualPointer_SetSnapSize(TVirtualPointer* pointer, int32_t kind, int32_t halfWidth, int32_t halfHeight);
void TVirtualPointer_SetFreeSnapSize(TVirtualPointer* pointer, int32_t size);
void TVirtualPointer_SetFrameMode(TVirtualPointer* pointer, int32_t mode);
void TVirtualPointer_SetIdleDelay(TVirtualPointer* pointer, int32_t ms);
tova_bool TVirtualPointer_HasIdleDelay(TVirtualPointer* pointer);
void TVirtualPointer_SetSpeed(TVirtualPointer* pointer, int32_t level, int32_t percentage);
void TVirtualPointer_SetPressType(TVirtualPointer* pointer, TBrowserWindow* window, int32_t type);

// ---- Per window ---------------------------------------------------------------------------------
// Each out may be none; false when the window has no record. The mode is computed only when asked.
tova_bool TVirtualPointer_Position(TVirtualPointer* pointer, TBrowserWindow* window, int32_t* outX, int32_t* outY,
                                   int32_t* outButtons, int32_t* outMode);
// Stores the position without notification or event.
tova_bool TVirtualPointer_SetPosition(TVirtualPointer* pointer, TBrowserWindow* window, int32_t x, int32_t y);
// The window's record, copied; false without one.
tova_bool TVirtualPointer_WindowRecord(TVirtualPointer* pointer, TBrowserWindow* window, TVirtualPointerWindow* out);

// ---- Entry points -------------------------------------------------------------------------------
// A key event of the router: 0 when the key was used, 1 when not.
int32_t TVirtualPointer_HandleUIEvent(TVirtualPointer* pointer, TUIEvent* event);
void TVirtualPointer_HandleTimer(TVirtualPointer* pointer, TBrowserWindow* window);
void TVirtualPointer_Reset(TVirtualPointer* pointer, TBrowserWindow* window);
tova_bool TVirtualPointer_MoveToFocus(TVirtualPointer* pointer, TBrowserWindow* window);
tova_bool TVirtualPointer_FocusUnderPointer(TVirtualPointer* pointer, TBrowserWindow* window);
// Bits for the host's indicators: 0x01 left, 0x02 up, 0x04 right, 0x08 down are more page; 0x10 a clickable.
void TVirtualPointer_Indicators(TVirtualPointer* pointer, TBrowserWindow* window, uint32_t* outBits);
int32_t TVirtualPointer_Shape(TVirtualPointer* pointer, TBrowserWindow* window);

// ---- Actions the state machine runs -------------------------------------------------------------
void TVirtualPointer_MoveStep(TVirtualPointer* pointer, TBrowserWindow* window);
void TVirtualPointer_MoveTo(TVirtualPointer* pointer, TBrowserWindow* window, int32_t x, int32_t y);
void TVirtualPointer_StopMove(TVirtualPointer* pointer, TBrowserWindow* window);
void TVirtualPointer_Press(TVirtualPointer* pointer, TBrowserWindow* window);
void TVirtualPointer_Release(TVirtualPointer* pointer, TBrowserWindow* window);
void TVirtualPointer_Click(TVirtualPointer* pointer, TBrowserWindow* window);
void TVirtualPointer_DoubleClick(TVirtualPointer* pointer, TBrowserWindow* window);
void TVirtualPointer_TripleClick(TVirtualPointer* pointer, TBrowserWindow* window);
void TVirtualPointer_ContextClick(TVirtualPointer* pointer, TBrowserWindow* window);
void TVirtualPointer_BeginSelection(TVirtualPointer* pointer, TBrowserWindow* window);
void TVirtualPointer_ClearButtons(TVirtualPointer* pointer, TBrowserWindow* window);
void TVirtualPointer_EnterDrag(TVirtualPointer* pointer, TBrowserWindow* window, tova_bool flag);
void TVirtualPointer_EnterMutedDrag(TVirtualPointer* pointer, TBrowserWindow* window, tova_bool flag);
void TVirtualPointer_EnterSelectDrag(TVirtualPointer* pointer, TBrowserWindow* window, tova_bool flag);
// The record words the state machine reads and writes.
void iTVirtualPointer_StartMove(TVirtualPointer* pointer, TBrowserWindow* window);
void iTVirtualPointer_SetRepeating(TVirtualPointer* pointer, TBrowserWindow* window, int32_t on);
int32_t iTVirtualPointer_Repeating(TVirtualPointer* pointer, TBrowserWindow* window);
void iTVirtualPointer_MarkMoveStep(TVirtualPointer* pointer, TBrowserWindow* window);
uint32_t iTVirtualPointer_DirectionFlags(TVirtualPointer* pointer, TBrowserWindow* window);
void iTVirtualPointer_SetDirectionFlags(TVirtualPointer* pointer, TBrowserWindow* window, uint32_t flags);
int32_t iTVirtualPointer_DragType(TVirtualPointer* pointer, TBrowserWindow* window);
void iTVirtualPointer_SetDragType(TVirtualPointer* pointer, TBrowserWindow* window, int32_t type);
int32_t iTVirtualPointer_PressType(TVirtualPointer* pointer, TBrowserWindow* window);
void iTVirtualPointer_MuteEditorEvents(TVirtualPointer* pointer, TBrowserWindow* window);
void iTVirtualPointer_UnmuteEditorEvents(TVirtualPointer* pointer, TBrowserWindow* window);
tova_bool iTVirtualPointer_ShouldWaitIdle(TVirtualPointer* pointer, TBrowserWindow* window);
void iTVirtualPointer_SetTimer(TVirtualPointer* pointer, TBrowserWindow* window, int32_t delay);
// Calls the notify procedure with the values given and keeps them as the notified ones.
void iTVirtualPointer_Notify(TVirtualPointer* pointer, TBrowserWindow* window, int32_t buttons, int32_t shape,
                             int32_t mode);
void iTVirtualPointer_NotifyIfChanged(TVirtualPointer* pointer, TBrowserWindow* window);
// The direction code of direction flags.
int32_t iTVirtualPointer_DirectionCode(uint32_t flags);
// The length of the next step and whether it is accelerated.
int32_t iTVirtualPointer_StepLength(TVirtualPointer* pointer, TBrowserWindow* window, tova_bool* outAccelerated);
// The point moved by a plain step along the direction code.
void iTVirtualPointer_PlainStep(int32_t code, int32_t length, int32_t* x, int32_t* y);

// ---- Class procedures installed into the browser ------------------------------------------------
tova_bool TBrowserWindow_VirtualPointer_InitProc(TBrowserWindow* window, TBrowserWindowClass* klass, TBrowser* browser,
                                                 void* hostWindow, void* frame, void* pane,
                                                 const TBrowserWindow* parent, int32_t device);
void TBrowserWindow_VirtualPointer_TidyProc(TBrowserWindow* window);
tova_bool ViewerWindow_VirtualPointer_InitProc(TBrowserWindow* window, TBrowserWindowClass* klass, TBrowser* browser,
                                               void* hostWindow, void* frame, void* pane, const TBrowserWindow* parent,
                                               int32_t device);
void ViewerWindow_VirtualPointer_TidyProc(TBrowserWindow* window);
