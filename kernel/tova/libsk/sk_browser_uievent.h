// Front end: the UI event router, which gives each key and pointer event to the widget toolkit or to the browser.
//
// A key goes to the toolkit while the window's focused component edits; any
// event goes to the toolkit when it has a pane and its kind's filter takes
// it; everything else goes to the browser through the kind's accept and
// handle procedures. Page events come back here through the page editor
// class's default-action hook once the page's scripts have seen them.
#pragma once

#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libwww/depot/tova_depot_event.h"

enum : int32_t {
    kUIEvent_KeyDown = 0,
    kUIEvent_KeyPress = 1,
    kUIEvent_KeyUp = 2,
    kUIEvent_PointerDown = 3,
    kUIEvent_PointerUp = 4,
    kUIEvent_PointerMove = 5,
    kUIEvent_Wheel = 6,
    kUIEvent_Click = 7,
    kUIEvent_DoubleClick = 8,
    kUIEvent_ContextMenu = 9,
    kUIEvent_KindCount = 10,
};
// Target kinds: none, a window, a pane, a page input of a pane, an embedded object of a pane.
enum : int32_t {
    kUIEventTarget_None = 0,
    kUIEventTarget_Window = 1,
    kUIEventTarget_Pane = 2,
    kUIEventTarget_PageInput = 3,
    kUIEventTarget_Embed = 4,
};
enum : uint32_t {
    kUIEvent_FromPage = 0x01,   // came back from a page event: never goes to the toolkit
    kUIEvent_Prevented = 0x02,  // the page event's default action is prevented
    kUIEvent_Consumed = 0x04,   // a handle procedure consumed it
};
inline constexpr int32_t kUIEvent_NoKey = 0x10000;
inline constexpr int32_t kUIEvent_NoChar = 0xFFFF;

struct TUIEvent {
    int32_t fTargetKind;
    TBrowser* fBrowser;
    TBrowserWindow* fWindow;
    TBrowserPane* fPane;  // a window target's focused pane
    uintptr_t fItem;      // the page input's element or the embedded object
    uintptr_t fPageItem;  // the page item behind a page event's target
    tova_pix fParamHolderPix;
    int32_t fKind;
    uint32_t fFlags;
    int32_t fModifiers;
    int32_t fDetail;  // the click count of click kinds, else the caller's extra value
    int32_t fKey;     // key kinds: the key code; pointer kinds: the button (-1 move and wheel)
    int32_t fChar;    // key kinds: the character; pointer kinds: x
    int32_t fY;
    int32_t fData;
};

struct TUIEventHandler;
using TUIEventProc = int32_t (*)(TUIEventHandler* router, TUIEvent* event);
using TUIEventParamReleaseProc = void (*)(TUIEventHandler* router, intptr_t value);

struct TUIEventHandler {
    TBrowser* fBrowser;
    TUIEventProc fFilterProcs[kUIEvent_KindCount];  // non-zero: the event goes to the toolkit
    TUIEventProc fAcceptProcs[kUIEvent_KindCount];  // non-zero: the browser handles it
    TUIEventProc fHandleProcs[kUIEvent_KindCount];  // 0: consumed
    tova_pix fNextEventParamHolderPix;               // parameters of the next event, nil none
};

// Installs the page-event hook and the default filters; 1.
tova_bool TUIEventHandler_Initialize(TUIEventHandler* router, TBrowser* browser);
void TUIEventHandler_Finalize(TUIEventHandler* router);
tova_bool TUIEventHandler_SetFilterProc(TUIEventHandler* router, int32_t kind, TUIEventProc proc);
tova_bool TUIEventHandler_SetAcceptHandleProcs(TUIEventHandler* router, int32_t kind, TUIEventProc accept,
                                               TUIEventProc handle);

// Dispatchers: the target is the listener that received the input (none: no target).
int32_t TUIEventHandler_KeyDown(TUIEventHandler* router, TAWSEventListener* target, int32_t key, int32_t modifiers);
int32_t TUIEventHandler_KeyPress(TUIEventHandler* router, TAWSEventListener* target, int32_t character,
                                 int32_t modifiers);
int32_t TUIEventHandler_KeyUp(TUIEventHandler* router, TAWSEventListener* target, int32_t key, int32_t modifiers);
int32_t TUIEventHandler_PointerDown(TUIEventHandler* router, TAWSEventListener* target, int32_t x, int32_t y,
                                    int32_t button, int32_t modifiers, int32_t detail);
int32_t TUIEventHandler_PointerUp(TUIEventHandler* router, TAWSEventListener* target, int32_t x, int32_t y,
                                  int32_t button, int32_t modifiers, int32_t detail);
int32_t TUIEventHandler_PointerMove(TUIEventHandler* router, TAWSEventListener* target, int32_t x, int32_t y,
                                    int32_t modifiers);
int32_t TUIEventHandler_Click(TUIEventHandler* router, TAWSEventListener* target, int32_t x, int32_t y,
                              int32_t button, int32_t modifiers, int32_t detail);
int32_t TUIEventHandler_DoubleClick(TUIEventHandler* router, TAWSEventListener* target, int32_t x, int32_t y,
                                    int32_t button, int32_t modifiers);
int32_t TUIEventHandler_ContextMenu(TUIEventHandler* router, TAWSEventListener* target, int32_t x, int32_t y,
                                    int32_t button, int32_t modifiers, int32_t detail);

int32_t TUIEventHandler_DefaultFilter(TUIEventHandler* router, TUIEvent* event);
int32_t TUIEventHandler_DefaultAccept(TUIEventHandler* router, TUIEvent* event);
int32_t TUIEventHandler_AcceptAlways(TUIEventHandler* router, TUIEvent* event);

// Parameters of the next dispatched event (one event only).
tova_bool TUIEventHandler_SetNextEventParam(TUIEventHandler* router, const char* name, int32_t length,
                                            intptr_t value, TUIEventParamReleaseProc release);
tova_bool TUIEventHandler_SetNaviParam(TUIEventHandler* router, intptr_t value);
void TUIEventHandler_RemoveNextEventParam(TUIEventHandler* router, const char* name, int32_t length);
void TUIEventHandler_DropNextEventParams(TUIEventHandler* router);

// The "_NAVI_PARAM" value of an event, 0 without one; a named value: 0, or
// -5 when the event has no holder or the holder no such name.
intptr_t TUIEvent_NaviParam(const TUIEvent* event);
int32_t TUIEvent_GetParam(const TUIEvent* event, const char* name, int32_t length, intptr_t* outValue);
