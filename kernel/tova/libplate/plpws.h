// Widget toolkit: the platform-widget layer that joins the toolkit to the host layer and the browser core.
//
// The host reaches plates only through these operations: the global context
// with its settings and callbacks, the plate contexts of the browser windows,
// root panes and window holders, queries and commands on panes and
// controls, the plate display and embed interfaces built over the host's
// (plpws_display.cpp) and the input delivery (plpws_input.cpp).
#pragma once

#include "tova/libplate/plcontext.h"
#include "tova/libplate/plplate.h"

// ---- Global context ------------------------------------------------------------------------
// A holder is where the context's address is kept (the host's member).
tova_bool TPWSGlobalContext_New(TPWSGlobalContext** holder, TBrowser* browser);
void TPWSGlobalContext_Delete(TPWSGlobalContext** holder);
void TPWSGlobalContext_SetHostInterfaceX(TPWSGlobalContext** holder, int32_t device, const TAWSInterface* display,
                                         const TAWSEmbedInterface* embed);
void TPWSGlobalContext_SetHostInterface(TPWSGlobalContext** holder, const TAWSInterface* display,
                                        const TAWSEmbedInterface* embed);
// Builds the plate interfaces of the device and hands them to the browser.
int32_t TPWSGlobalContext_InstallInterfaceX(TPWSGlobalContext** holder, int32_t device);
int32_t TPWSGlobalContext_InstallInterface(TPWSGlobalContext** holder);
// Loads the built-in style once; 0 when it is loaded already or cannot be.
int32_t TPWSGlobalContext_SetDefaultStyle(TPWSGlobalContext** holder);
void TPWSGlobalContext_UnsetDefaultStyle(TPWSGlobalContext** holder);
TAWSInterface* TPWSGlobalContext_DisplayInterface(TPWSGlobalContext** holder, int32_t device);
TAWSEmbedInterface* TPWSGlobalContext_EmbedInterface(TPWSGlobalContext** holder, int32_t device);
const TAWSInterface* TPWSGlobalContext_HostDisplay(const TPWSGlobalContext* context, int32_t device);

// Settings: the layer's names for the toolkit configuration.
using TPWSSettings = TPLConfig;
inline void TPWSSettings_Clear(TPWSSettings* s) { TPLConfig_Initialize(s); }
inline void TPWSSettings_SetFocusFrame(TPWSSettings* s, int32_t width, int32_t color, int32_t style)
{
    TPLConfig_SetFocusFrame(s, width, color, style);
}
inline void TPWSSettings_SetPaneBarWidth(TPWSSettings* s, int32_t w) { TPLConfig_SetPaneScrollBarWidth(s, w); }
inline void TPWSSettings_SetInlineFrameBarWidth(TPWSSettings* s, int32_t w) { TPLConfig_SetIFrameScrollBarWidth(s, w); }
inline void TPWSSettings_SetTextLimit(TPWSSettings* s, int32_t v) { TPLConfig_SetTextMaxLength(s, v); }
inline void TPWSSettings_SetTextMaxLength(TPWSSettings* s, int32_t v) { TPLConfig_SetTextMaxChars(s, v); }
inline void TPWSSettings_SetListSkipFlag02(TPWSSettings* s, int32_t v) { TPLConfig_SetListSkipLabels(s, v); }
inline void TPWSSettings_SetListSkipFlag20(TPWSSettings* s, int32_t v) { TPLConfig_SetListSkipDisabled(s, v); }
inline void TPWSSettings_SetListItemLines(TPWSSettings* s, int32_t v) { TPLConfig_SetListEntryLines(s, v); }
inline void TPWSSettings_SetOffscreenWord(TPWSSettings* s, int32_t v) { TPLConfig_SetValue13(s, v); }
inline tova_bool TPWSSettings_SetBrowseCaption(TPWSSettings* s, const char* c) { return TPLConfig_SetSelectCaption(s, c); }
inline void TPWSSettings_Release(TPWSSettings* s) { TPLConfig_Finalize(s); }
void TPWSGlobalContext_ApplySettings(TPWSGlobalContext** holder, const TPWSSettings* settings);

// Callbacks (procedure and user value each).
void TPWSGlobalContext_SetBeginEditProc(TPWSGlobalContext** holder, TPLEditHook proc, void* user);
void TPWSGlobalContext_SetEndEditProc(TPWSGlobalContext** holder, TPLEditHook proc, void* user);
void TPWSGlobalContext_SetBeginFileSelectProc(TPWSGlobalContext** holder, TPLEditHook proc, void* user);
void TPWSGlobalContext_SetEndFileSelectProc(TPWSGlobalContext** holder, TPLEditHook proc, void* user);
void TPWSGlobalContext_SetSelectFileProc(TPWSGlobalContext** holder, TPLDisplayNameHook proc, void* user);
void TPWSGlobalContext_SetEnterControlNotify(TPWSGlobalContext** holder, TPLActiveChangeHook proc, void* user);
void TPWSGlobalContext_GetEnterControlNotify(TPWSGlobalContext** holder, TPLActiveChangeHook* outProc,
                                             void** outUser);
void TPWSGlobalContext_SetListChangeHook(TPWSGlobalContext** holder, TPLListChangeHook proc, void* user);
void TPWSGlobalContext_GetListChangeHook(TPWSGlobalContext** holder, TPLListChangeHook* outProc, void** outUser);
void TPWSGlobalContext_SetOffscreenProc(TPWSGlobalContext** holder, TPLOffScreenProc proc);
void TPWSGlobalContext_SetControlDrawProc(TPWSGlobalContext** holder, TPLControlDrawHook proc, void* user);
void TPWSGlobalContext_GetControlDrawProc(TPWSGlobalContext** holder, TPLControlDrawHook* outProc, void** outUser);
void TPWSGlobalContext_SetUserWord(TPWSGlobalContext** holder, int32_t word);
int32_t TPWSGlobalContext_GetUserWord(TPWSGlobalContext** holder);

// Skins by control type.
int32_t TPWS_ClassIdOfControlType(int32_t controlType);
TPLClass* TPWS_ClassOfControlType(TPWSGlobalContext** holder, int32_t controlType);
TPLSkin* TPWS_RegisterSkin(TPWSGlobalContext** holder, int32_t controlType, int32_t state, int32_t part,
                           int32_t smallest, int32_t largest, TWWWPixelMap* pixmap);
TPLSkin* TPWS_GetSkin(TPWSGlobalContext** holder, int32_t controlType, int32_t state, int32_t part, int32_t size);
tova_bool TPWS_RemoveSkin(TPWSGlobalContext** holder, TPLSkin* skin);
void TPWS_SetDefaultDrawType(TPWSGlobalContext** holder, int32_t controlType, int32_t drawType);

// ---- Plate contexts ----------------------------------------------------------------------------------
tova_bool TPWS_NewWindowContext(TPL** holder, TPWSGlobalContext** global, TBrowser* browser,
                                TBrowserWindow* window);
void TPWS_DeleteWindowContext(TPL** holder);
void TPWS_WindowResized(TPL** holder, TBrowserWindow* window, TBrowserPane* rootPane);
void TPWS_WindowRefresh(TPL** holder, TBrowserWindow* window, TBrowserPane* rootPane);
TPLPlate TPWS_PaneAtPoint(TPL** holder, int32_t x, int32_t y);
// A window holder (class 3) for a host window, parenting the pane.
TPLPlate TPWS_NewWindowHolder(TPL* pl, void* hostWindow, TPLPlate pane);
// The root pane of the window: native, its own root, of the host window's client size, shown.
TPLPlate PWS_NewRootPane(TPL* pl, void* hostWindow, int32_t device);

// ---- Queries and commands for the host ----------------------------------------------------------------
TBrowserPane* TPLPane_GetBrowserPaneOf(TPLPlate pane);
tova_bool TPWS_IsEditing(TPLPlate plate);
void TPWS_SetEditing(TPLPlate plate, tova_bool editing);
void TPWS_GetControlOrigin(TPLPlate control, int32_t* outX, int32_t* outY);
void TPWS_GetControlRect(TPLPlate control, TRect* out);
void TPWS_GetControlSize(TPLPlate control, int32_t* outWidth, int32_t* outHeight);
TPLPlate TPWS_GetControlPane(TPLPlate control);
TBrowserPane* TPWS_GetControlBrowserPane(TPLPlate control);
struct TPWSFocusInfo {
    TPLPlate fFocusedPane;
    TPLPlate fFocusedCompo;
    int32_t fInputFlags;
};
void TPWS_FocusInfo(TPL* pl, TPWSFocusInfo* out);
void TPWS_CallListChangeHook(TPLPlate list);
void TPWS_SetCaptureRect(TPL* pl, const TRect* rect);
void TPWS_ClearCaptureRect(TPL* pl);

// ---- Drawing of the toolkit (pane-local rectangles) --------------------------------------------------
// A drawing context on the root pane's host window for a rectangle of the
// plate's pane tree (moved to root coordinates, cut to the root's bounds);
// nil when the rectangle is empty there.
void* PWS_BeginDraw(TPLPlate plate, const TRect* rect);
void PWS_EndDraw(TPLPlate plate, void* dc);
void PWS_FillRect(TPLPlate plate, void* dc, const TRect* rect, uint32_t color);
void PWS_DrawPixelMap(TPLPlate plate, void* dc, const TWWWPixelMap* pixmap, const TRect* rect, int32_t sourceX,
                      int32_t sourceY);
void PWS_TilePixelMap(TPLPlate plate, void* dc, const TWWWPixelMap* pixmap, const TRect* rect, int32_t originX,
                      int32_t originY, tova_bool repeatX, tova_bool repeatY);
void PWS_DrawFrame(TPLPlate plate, void* dc, const TRect* outer, const TRect* inner, const int32_t a[4],
                   const int32_t b[4]);
void PWS_GetClip(TPLPlate plate, void* dc, TRect* out);
void PWS_SetClip(TPLPlate plate, void* dc, const TRect* rect);
void PWS_SaveClip(TPLPlate plate, void* dc, TRect* outRoot);
void PWS_RestoreClip(TPLPlate plate, void* dc, const TRect* root);
void PWS_InvalidateRect(TPLPlate pane, const TRect* rect);
void PWS_Update(TPLPlate pane);
void PWS_GetVirtualSize(TPLPlate pane, int32_t* outWidth, int32_t* outHeight);
void PWS_GetWindowSize(TPLPlate pane, int32_t* outWidth, int32_t* outHeight);
// The pane plate that a plate is drawn in: a pane itself, a component's parent.
TPLPlate PWS_PaneOf(TPLPlate plate);

// ---- The plate interfaces ----------------------------------------------------------------------------
// Fills the plate display and embed interfaces of a device over the host's.
void TPWS_BuildInterfaces(TPLToolkit* toolkit, int32_t device);

// The core's record of an option handed to option slot 46: its text
// (zero-terminated, nil for none), whether the page selects it, the
// option's page input, whether it is disabled (itself or its group), and
// the handle option slot 48 gave its group (0 outside one).
struct TPWSHostOption {
    const char* fText;
    tova_bool fSelected;
    uintptr_t fData;
    tova_bool fDisabled;
    uintptr_t fGroup;
};

// ---- Embed windows and input delivery -------------------------------------------------------------------
TPLPlate TPWS_CreateEmbedWindow(TPLPlate parentPane, int32_t width, int32_t height, TAWSEmbedInterface* embed,
                                intptr_t user, TPLPlate* outRecord);
void TPWS_MoveEmbedWindow(TPLPlate pane, TPLPlate embedWindow, int32_t x, int32_t y);
void TPWS_ShowEmbedWindow(TPLPlate pane, void* dc, TPLPlate embedWindow, tova_bool show);
void TPWS_ResizeEmbedWindow(TPLPlate pane, TPLPlate embedWindow, int32_t width, int32_t height);
void TPWS_DestroyEmbedWindow(TPLPlate pane, TPLPlate embedWindow);
int32_t TPWS_FocusEmbedWindow(TPLPlate pane, TPLPlate embedWindow);

struct TPWSHit {
    TPLPlate fTargetPane;
    TPLPlate fComponent;
    tova_bool fToPaneListener;
    // What the point takes to come into the target pane's coordinates: a
    // capture holder that the host keeps a pane of its own for hears the
    // other panes' input, which comes in their windows' coordinates.
    int32_t fDX, fDY;
};
void TPWS_HitTest(TAWSEventListener* listener, int32_t x, int32_t y, TPWSHit* out);

// The plate context of the window a listener serves, nil for none.
TPL* TPWS_ContextOfListener(const TAWSEventListener* listener);

int32_t TPWS_DeliverKeyPress(TAWSEventListener* listener, int32_t key, int32_t character, int32_t modifiers,
                             intptr_t holder);
int32_t TPWS_DeliverKeyRelease(TAWSEventListener* listener, int32_t key, int32_t character, int32_t modifiers,
                               intptr_t holder);
int32_t TPWS_DeliverPointerMove(TAWSEventListener* listener, int32_t x, int32_t y, int32_t modifiers,
                                intptr_t holder);
int32_t TPWS_DeliverPointerDrag(TAWSEventListener* listener, int32_t x, int32_t y, int32_t modifiers,
                                intptr_t holder);
int32_t TPWS_DeliverPointerDown(TAWSEventListener* listener, int32_t x, int32_t y, int32_t button, int32_t modifiers,
                                int32_t detail, intptr_t holder);
int32_t TPWS_DeliverPointerUp(TAWSEventListener* listener, int32_t x, int32_t y, int32_t button, int32_t modifiers,
                              int32_t detail, intptr_t holder);
int32_t TPWS_DeliverWheel(TAWSEventListener* listener, int32_t x, int32_t y, int32_t a, int32_t b, int32_t c,
                          intptr_t holder);
int32_t TPWS_DeliverClick(TAWSEventListener* listener, int32_t x, int32_t y, int32_t button, int32_t modifiers,
                          int32_t detail, intptr_t holder);
int32_t TPWS_DeliverDoubleClick(TAWSEventListener* listener, int32_t x, int32_t y, int32_t button,
                                int32_t modifiers, intptr_t holder);
int32_t TPWS_DeliverContextMenu(TAWSEventListener* listener, int32_t x, int32_t y, int32_t button,
                                int32_t modifiers, int32_t detail, intptr_t holder);
void TPWS_DeliverPick(TAWSEventListener* listener);
void TPWS_DeliverPaint(TAWSEventListener* listener, const TRect* rect, void* user);

// ---- Slot procedures ---------------------------------------------------------------------------------
// The plate display interface's procedures take the pane plate first; the
// host's procedure of the same slot takes the host window of the target pane.
using TPWSCreateFontProc = void* (*)(void* target, const void* face, int32_t size, const char* name,
                                     const void* style, intptr_t extra);
using TPWSDisposeFontProc = void (*)(void* font);
using TPWSFontInfoProc = void (*)(void* target, void* font, int32_t out[5]);
using TPWSFontTableProc = int32_t (*)(void* target, void* font, int32_t word, int16_t out[256]);
using TPWSTextWidthProc = int32_t (*)(void* target, void* font, const char* text, int32_t length, int32_t flags);
using TPWSBeginPaintProc = void* (*)(void* target, const TRect* rect);
using TPWSEndPaintProc = int32_t (*)(void* target, void* dc);
using TPWSDrawTextProc = void (*)(void* target, void* dc, void* font, const char* text, int32_t length,
                                  int32_t charset, int32_t x, int32_t y, int32_t width, int32_t height,
                                  uint32_t color, int32_t flags);
using TPWSSizeProc = void (*)(void* target, int32_t* outWidth, int32_t* outHeight);
using TPWSRelativePositionProc = int32_t (*)(void* target, void* other, int32_t flags, int32_t* outDX,
                                             int32_t* outDY);
using TPWSFillRectProc = void (*)(void* target, void* dc, const TRect* rect, uint32_t color);
using TPWSDrawPixelMapProc = void (*)(void* target, void* dc, const TWWWPixelMap* pixmap, const TRect* rect,
                                      int32_t sourceX, int32_t sourceY);
using TPWSTilePixelMapProc = void (*)(void* target, void* dc, const TWWWPixelMap* pixmap, const TRect* rect,
                                      int32_t x, int32_t y, int32_t repeatX, int32_t repeatY);
using TPWSInvalidateProc = void (*)(void* target, const TRect* rect);
using TPWSUpdateProc = void (*)(void* target);
using TPWSDrawBorderProc = void (*)(void* target, void* dc, const TRect* outer, const TRect* inner,
                                    const uint32_t colors[4], const int32_t styles[4]);
using TPWSClipProc = void (*)(void* target, void* dc, TRect* rect);
using TPWSSetClipProc = void (*)(void* target, void* dc, const TRect* rect);
using TPWSCursorProc = int32_t (*)(void* target, void* ignored, const TAWSCursorRequest* request);
using TPWSFocusRingProc = void (*)(void* target, void* dc, const TRect* rect, int32_t width);
using TPWSChangeFocusProc = void (*)(intptr_t word, void* focusedPane, TPLPlate component, intptr_t word2,
                                     void* previousPane, TPLPlate previous);
using TPWSTextMetricsProc = void (*)(void* target, void* font, int32_t word, int32_t* out1, int32_t* out2,
                                     int32_t* out3);
using TPWSDrawGlyphProc = void (*)(void* target, void* dc, void* font, intptr_t word, const TRect* rect,
                                   intptr_t word2);
using TPWSScrollRectProc = void (*)(void* target, void* dc, const TRect* rect, int32_t dx, int32_t dy);
using TPWSWordsProc = intptr_t (*)(void* target, intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e);

// A plate travels through the interfaces' pointer-sized first word as its handle id.
inline void* PWS_PlateWord(TPLPlate plate) { return reinterpret_cast<void*>(static_cast<uintptr_t>(plate.fId)); }
inline TPLPlate PWS_WordPlate(const void* word)
{
    return TPLPlate{static_cast<uint32_t>(reinterpret_cast<uintptr_t>(word))};
}

// The plate display interface of the pane's device (nil without a toolkit).
const TAWSInterface* PWS_PlateInterfaceOf(TPLPlate pane);
