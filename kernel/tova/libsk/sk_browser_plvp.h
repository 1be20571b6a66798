// Front end: the virtual-pointer plate adaptor, which binds the virtual pointer to the browser's windows, the UI event router and the host's cursor.
//
// Once started for a browser it keeps, for every browser and viewer window,
// whether the pointer is on and may be shown, the shape the page asked for
// and the shape the pointer reported; it computes the cursor shape to show
// and hands position, shape and visibility to the host's cursor procedure
// (and, when asked, to the window's cursor plate); and it filters the key
// events of the router so that the select and arrow keys reach the pointer
// instead of the page while the pointer is on.
#pragma once

#include "tova/libplate/pltypes.h"
#include "tova/libsk/sk_browser_pointer.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_aws.h"

// The host's cursor procedure: shows the pointer at (x, y) with the shape, or hides it.
using TBrowserPlateVPCursorProc = void (*)(TBrowser* browser, TBrowserWindow* window, int32_t x, int32_t y,
                                           int32_t shape, int32_t visible);
using TBrowserPlateVPSelectionEndProc = void (*)(TBrowser* browser, TBrowserWindow* window);

// The display interface's procedures the adaptor stands in for, as the browser core calls them.
struct TFrameSetSchema;
using TBrowserPlateVPSetCursorProc = int32_t (*)(void* view, void* window, TAWSCursorRequest* shapes);
using TBrowserPlateVPApplyFrameSetSchemaProc = int32_t (*)(void* window, void* frame, void* view,
                                                           const TFrameSetSchema* schema, void* pane,
                                                           void* const* children);
using TBrowserPlateVPCancelFrameSetSchemaProc = void (*)(void* window, void* frame, void* view);
using TBrowserPlateVPSelectPaneProc = int32_t (*)(void* rootView, void* parentView, void* view, int32_t select);
// The platform-widget layer's enter-control notification (the toolkit's active-change hook).
using TBrowserPlateVPEnterControlProc = void (*)(TPLPlate pane, TPLPlate control, void* user);

struct TBrowserPlateVP {
    TBrowserLocalParamHead fHead;
    TUIEventHandler* fUIEventHandler;
    TBrowserWindowInitProc fSavedBrowserWindowInitProc;
    TBrowserWindowInitProc fSavedViewerWindowInitProc;
    TBrowserPlateVPSetCursorProc fSavedSetCursorProc;
    TBrowserPlateVPEnterControlProc fSavedEnterControlProc;
    void* fSavedEnterControlData;
    TBrowserPlateVPApplyFrameSetSchemaProc fSavedApplyFrameSetSchemaProc;
    TBrowserPlateVPCancelFrameSetSchemaProc fSavedCancelFrameSetSchemaProc;
    TBrowserPlateVPSelectPaneProc fSavedSelectPaneProc;
    TUIEventProc fSavedFilterProcs[kUIEvent_KindCount];
    TUIEventProc fSavedAcceptProcs[kUIEvent_KindCount];
    TUIEventProc fSavedHandleProcs[kUIEvent_KindCount];
    int32_t fDrawPlateCursor;
    TBrowserPlateVPCursorProc fCursorProc;
    TBrowserPlateVPSelectionEndProc fSelectionEndProc;
    // The browser started after this one, in the list the display procedures search.
    TBrowser* fNextStarted;
};

struct TBrowserWindowPlateVP {
    TBrowserLocalParamHead fHead;
    int32_t fPointerOn;
    int32_t fShow;
    int32_t fPointerShown;
    int32_t fPointerMode;
    int32_t fBusy;
    int32_t fContextShape;
    int32_t fPointerShape;
};

// ---- Start, end and settings --------------------------------------------------------------------
tova_bool TBrowser_PlateVP_Start(TBrowser* browser, TUIEventHandler* uiEventHandler);
void TBrowser_PlateVP_End(TBrowser* browser);
tova_bool TBrowser_PlateVP_Install(TBrowserPlateVP* record, TBrowser* browser, TUIEventHandler* uiEventHandler);
void TBrowser_PlateVP_Uninstall(void* record);
void TBrowser_PlateVP_SetPlateCursor(TBrowser* browser, int32_t flag);
int32_t TBrowser_PlateVP_IsPlateCursor(TBrowser* browser);
void TBrowser_PlateVP_SetCursorProc(TBrowser* browser, TBrowserPlateVPCursorProc proc);
void TBrowser_PlateVP_SetSelectionEndProc(TBrowser* browser, TBrowserPlateVPSelectionEndProc proc);
TUIEventHandler* TBrowser_PlateVP_UIEventHandler(TBrowser* browser);
// The magnification of the window's plate context and its unit (256).
int32_t TBrowser_PlateVP_Magnification(TBrowserWindow* window);
int32_t TBrowser_PlateVP_MagnificationUnit(TBrowserWindow* window);
// Places the pointer at a device point of the window (converted to logical coordinates).
void TBrowser_PlateVP_MovePointerTo(TBrowser* browser, TBrowserWindow* window, int32_t x, int32_t y);

// ---- Per window ---------------------------------------------------------------------------------
void TBrowserWindow_PlateVP_SetPointerOn(TBrowser* browser, TBrowserWindow* window, int32_t on);
int32_t TBrowserWindow_PlateVP_IsPointerOn(TBrowser* browser, TBrowserWindow* window);
void TBrowserWindow_PlateVP_SetShow(TBrowser* browser, TBrowserWindow* window, int32_t show);
int32_t TBrowserWindow_PlateVP_IsShown(TBrowser* browser, TBrowserWindow* window);
void TBrowserWindow_PlateVP_SetPointerShown(TBrowser* browser, TBrowserWindow* window, int32_t shown);
int32_t TBrowserWindow_PlateVP_IsPointerShown(TBrowser* browser, TBrowserWindow* window);
void TBrowserWindow_PlateVP_SetBusy(TBrowser* browser, TBrowserWindow* window, int32_t busy);
int32_t TBrowserWindow_PlateVP_IsBusy(TBrowser* browser, TBrowserWindow* window);
void TBrowserWindow_PlateVP_SetContextShape(TBrowser* browser, TBrowserWindow* window, int32_t shape);
int32_t TBrowserWindow_PlateVP_ContextShape(TBrowser* browser, TBrowserWindow* window);
int32_t TBrowserWindow_PlateVP_PointerShape(TBrowser* browser, TBrowserWindow* window);
void TBrowserWindow_PlateVP_UpdateCursor(TBrowser* browser, TBrowserWindow* window);
int32_t TBrowserWindow_PlateVP_ComputeShape(TBrowser* browser, TBrowserWindow* window);
// The cursor plate's shape for a host cursor shape.
int32_t TBrowser_PlateVP_PlateCursorShape(int32_t shape);

// ---- Installed procedures -----------------------------------------------------------------------
tova_bool TBrowserWindow_PlateVP_InitProc(TBrowserWindow* window, TBrowserWindowClass* klass, TBrowser* browser,
                                          void* hostWindow, void* frame, void* pane, const TBrowserWindow* parent,
                                          int32_t device);
tova_bool ViewerWindow_PlateVP_InitProc(TBrowserWindow* window, TBrowserWindowClass* klass, TBrowser* browser,
                                        void* hostWindow, void* frame, void* pane, const TBrowserWindow* parent,
                                        int32_t device);
int32_t Browser_PlateVP_AWSSetCursor(void* view, void* window, TAWSCursorRequest* shapes);
int32_t Browser_PlateVP_AWSApplyFrameSetSchema(void* window, void* frame, void* view, const TFrameSetSchema* schema,
                                               void* pane, void* const* children);
void Browser_PlateVP_AWSCancelFrameSetSchema(void* window, void* frame, void* view);
int32_t Browser_PlateVP_AWSSelectPane(void* rootView, void* parentView, void* view, int32_t select);
void Browser_PlateVP_PWSNotifyEnterControl(TPLPlate pane, TPLPlate control, void* user);
int32_t Browser_PlateVP_FilterProc(TUIEventHandler* router, TUIEvent* event);
int32_t Browser_PlateVP_AcceptProc(TUIEventHandler* router, TUIEvent* event);
int32_t Browser_PlateVP_HandleProc(TUIEventHandler* router, TUIEvent* event);
void Browser_PlateVP_NotifyPointer(TVirtualPointer* pointer, TBrowserWindow* window, int32_t x, int32_t y,
                                   int32_t buttons, int32_t shape, int32_t mode);
void Browser_PlateVP_PaneRect(TVirtualPointer* pointer, TBrowserPane* pane, TRect* outRect);
tova_bool Browser_PlateVP_IsPaneShown(TVirtualPointer* pointer, TBrowserPane* pane);
// The pane's place in the window: the frames' positions in their parents added up to the root pane.
tova_bool Browser_PlateVP_PaneWindowRect(TBrowserPane* pane, TRect* outRect);

// ---- The host layer's names for these services ---------------------------------------------------
// The host keeps the names of its own layer: the viewport stop and option,
// the window's pointer mode, the pointer and its timer, reset, focus moves,
// the timer step and the edge flags of its indicators.
void TBrowser_PlateVP_Stop(TBrowser* browser);
void TBrowser_PlateVP_SetOption(TBrowser* browser, int32_t option);
int32_t TBrowser_PlateVP_Option(TBrowser* browser);
void PlateVP_SetWindowMode(TBrowser* browser, TBrowserWindow* window, int32_t mode);
int32_t PlateVP_GetWindowMode(TBrowser* browser, TBrowserWindow* window);
TVirtualPointer* VirtualPointer_Get(TBrowser* browser);
void VirtualPointer_SetTimerProc(TVirtualPointer* pointer, TVirtualPointerTimerProc proc, void* data);
void VirtualPointer_SetMoveProc(TVirtualPointer* pointer, TBrowserPlateVPCursorProc proc);
void VirtualPointer_Reset(TVirtualPointer* pointer, TBrowserWindow* window);
tova_bool VirtualPointer_MoveToFocus(TVirtualPointer* pointer, TBrowserWindow* window);
tova_bool VirtualPointer_FocusAtPointer(TVirtualPointer* pointer, TBrowserWindow* window);
void VirtualPointer_TimerStep(TVirtualPointer* pointer, TBrowserWindow* window);
// Bit 0 more page to the left, bit 1 above, bit 2 to the right, bit 3 below.
void VirtualPointer_EdgeFlags(TVirtualPointer* pointer, TBrowserWindow* window, uint32_t* flags);
