// Front end: the widget global context, the plate viewport and the virtual
// pointer as the host layer uses them (their least form).
//
// The main loop, focus navigation and the UI event router are the front
// end's own (tova/libsk); these records stand in for the widget toolkit's
// context, the viewport and the pointer until the host moves over.
#pragma once

#include "tova/libsk/sk_browser_aux.h"
#include "tova/libsk/sk_browser_focus.h"
#include "tova/libsk/sk_browser_uievent.h"
#include "tova/libwww/browser/tova_browser.h"

// ---- Widget global context -------------------------------------------------------------
using TPWSNotifyProc = void (*)(void* data, void* plate, void* widget);
struct TPWSFileParam {
    int32_t fValues[3];
    int32_t fSettings[4];
    char fLabel[32];
};
struct TPLToolkit;
struct TPWSGlobalContext {
    TBrowser* fBrowser;
    // The toolkit whose window contexts the browser's windows get (pltoolkit.h).
    TPLToolkit* fToolkit;
    void* fDisplay;
    void* fEmbed;
    int32_t fSetUp;
    int32_t fDefaultStyle;
    TPWSNotifyProc fNotify;
    void* fNotifyData;
    void* fHooks;
    void* fHookData;
    TPWSFileParam fFileParam;
    int32_t fHasFileParam;
};
// A new context in fixed memory of the tank, with the browser's toolkit
// started in it; none (nothing left) without memory. The host's display
// record takes its own panes, not plates: its windows get their toolkit
// contexts and no plates, and the core keeps drawing through that record.
TPWSGlobalContext* TPWSGlobalContext_New(TBrowser* browser);
void TPWSGlobalContext_SetInterfaces(TPWSGlobalContext* context, void* display, void* embed);
tova_bool TPWSGlobalContext_Setup(TPWSGlobalContext* context);
void TPWSGlobalContext_SetHooks(TPWSGlobalContext* context, void* hooks, void* data);
void TPWSGlobalContext_SetDefaultStyle(TPWSGlobalContext* context);
void TPWSGlobalContext_SetNotifyProc(TPWSGlobalContext* context, TPWSNotifyProc proc, void* data);
void TPWSGlobalContext_SetFileParam(TPWSGlobalContext* context, const TPWSFileParam* param);
void TPWSGlobalContext_Delete(TPWSGlobalContext* context);
void TPWSFileParam_Initialize(TPWSFileParam* param, int32_t a, int32_t b, int32_t c);

// ---- Plate viewport and virtual pointer ------------------------------------------------
// The viewport starts for a browser (false without one); stopping it takes
// the host's procedures out of the virtual pointer.
tova_bool TBrowser_PlateVP_Start(TBrowser* browser, TUIEventHandler* router);
void TBrowser_PlateVP_Stop(TBrowser* browser);
// The viewport option (0 at start); 0 for a browser whose viewport does not run.
void TBrowser_PlateVP_SetOption(TBrowser* browser, int32_t option);
int32_t TBrowser_PlateVP_Option(TBrowser* browser);
void PlateVP_SetWindowMode(TBrowser* browser, TBrowserWindow* window, int32_t mode);
int32_t PlateVP_GetWindowMode(TBrowser* browser, TBrowserWindow* window);

// The virtual pointer: a point in a page window's page that the handset's
// keys glide. While it glides its own timer steps it; the host runs the timer
// (the timer procedure) and the host shows the point (the move procedure).
// One pointer serves the browser of the library; on the user-interface
// thread only.
enum : int32_t {
    kVirtualPointer_StepMs = 50,
    kVirtualPointer_StopTimer = 2147483647,  // the timer-procedure period that stops the timer
    kVirtualPointer_ShapeDefault = 0,
};
// Asks the host to run the pointer's timer once after `period` ms, or to stop it (period 2147483647); 1 when done.
using TVirtualPointerTimerProc = int32_t (*)(struct TVirtualPointer* pointer, void* data, int32_t period);
using TVirtualPointerMoveProc = void (*)(TBrowser* browser, TBrowserWindow* window, int32_t x, int32_t y,
                                         int32_t shape, int32_t visible);
struct TVirtualPointer {
    TBrowser* fBrowser;
    TBrowserWindow* fWindow;  // the page window it moves in, none until reset
    int32_t fX;
    int32_t fY;
    int32_t fDX;  // the glide per step, 0 at rest
    int32_t fDY;
    int32_t fShape;
    int32_t fVisible;
    uint32_t fEdges;
    int32_t fTimerRunning;
    int32_t fSteps;
    TVirtualPointerTimerProc fTimerProc;
    void* fTimerData;
    TVirtualPointerMoveProc fMoveProc;
};
// The browser's pointer, none without browser.
TVirtualPointer* VirtualPointer_Get(TBrowser* browser);
void VirtualPointer_SetTimerProc(TVirtualPointer* pointer, TVirtualPointerTimerProc proc, void* data);
void VirtualPointer_SetMoveProc(TVirtualPointer* pointer, TVirtualPointerMoveProc proc);
// Stops the timer and puts the pointer at the window's origin with the scroll and edge values cleared.
void VirtualPointer_Reset(TVirtualPointer* pointer, TBrowserWindow* window);
// To the centre of the window's focused element: 1, or 0 without one.
tova_bool VirtualPointer_MoveToFocus(TVirtualPointer* pointer, TBrowserWindow* window);
// The focus to the element under the pointer: 1 when the focus changed.
tova_bool VirtualPointer_FocusAtPointer(TVirtualPointer* pointer, TBrowserWindow* window);
// Starts (or with 0, 0 ends) a glide of (dx, dy) per step.
void VirtualPointer_Glide(TVirtualPointer* pointer, TBrowserWindow* window, int32_t dx, int32_t dy);
// One step of the pointer's timer: the glide moves the point (never before
// the page's start), the host is shown it, and while it glides the next
// step is asked for.
void VirtualPointer_TimerStep(TVirtualPointer* pointer, TBrowserWindow* window);
// Bit 1: scrolled down from the top; bit 3: more content below; bit 0: scrolled right.
void VirtualPointer_EdgeFlags(TVirtualPointer* pointer, TBrowserWindow* window, uint32_t* flags);

// The host window object attached to a pane, none when unset.
void* TPLPlate_GetHostWindow(TBrowserPane* pane);
void TPLPlate_SetHostWindow(TBrowserPane* pane, void* hostWindow);
