// Browser core: the display and embed interface records of the abstract window system.
//
// The core draws, measures and manages panes, frames and form controls only
// through a display interface of 69 words and an embed interface of 17
// words per device; the host fills one pair and the widget toolkit builds
// the pair the core is given over it. A word holds a procedure or a value;
// each procedure's arguments are those of the slot's caller, the core.
#pragma once

#include "tova/libtova/tova_base.h"

struct TBrowserPane;

struct TAWSInterface {
    void* fWords[69];
};
struct TAWSEmbedInterface {
    void* fWords[17];
};

inline constexpr int32_t kAWSInterface_WordCount = 69;
inline constexpr int32_t kAWSEmbedInterface_WordCount = 17;

// Slots of the display interface that the toolkit fills or routes.
enum : int32_t {
    kAWSSlot_FontInfo = 7,
    kAWSSlot_CreateFont = 9,
    kAWSSlot_DisposeFont = 10,
    kAWSSlot_GetFontInfo = 11,
    kAWSSlot_GetFontTable = 12,
    kAWSSlot_GetTextWidth = 13,
    kAWSSlot_BeginPaint = 14,
    kAWSSlot_EndPaint = 15,
    kAWSSlot_DrawText = 16,
    kAWSSlot_SetPaneTarget = 17,
    kAWSSlot_GetContentSize = 18,
    kAWSSlot_GetViewSize = 19,
    kAWSSlot_GetScrollBarSize = 20,
    kAWSSlot_GetRelativePosition = 21,
    kAWSSlot_FillRect = 22,
    kAWSSlot_DrawPixelMap = 23,
    kAWSSlot_DrawPixelMapAt = 24,
    kAWSSlot_InvalidateRect = 25,
    kAWSSlot_Update = 26,
    kAWSSlot_PaneOperation29 = 29,
    kAWSSlot_SetScrollBarMode = 30,
    kAWSSlot_SetScrollBarRange = 31,
    kAWSSlot_CreatePane = 32,
    kAWSSlot_ApplyFrameSetSchema = 33,
    kAWSSlot_CancelFrameSetSchema = 34,
    kAWSSlot_DestroyPane = 35,
    kAWSSlot_SelectPane = 36,
    kAWSSlot_CreateInlineFramePane = 37,
    kAWSSlot_DestroyInlineFramePane = 38,
    kAWSSlot_ShowPane = 39,
    kAWSSlot_MovePane = 40,
    kAWSSlot_ResizePane = 41,
    kAWSSlot_None42 = 42,
    kAWSSlot_CreateControl = 43,
    kAWSSlot_SetControlProperty = 44,
    kAWSSlot_GetControlProperty = 45,
    kAWSSlot_Option46 = 46,
    kAWSSlot_Option47 = 47,
    kAWSSlot_Option48 = 48,
    kAWSSlot_Option49 = 49,
    kAWSSlot_ShowControl = 50,
    kAWSSlot_MoveControl = 51,
    kAWSSlot_DestroyControl = 52,
    kAWSSlot_DrawBorder = 53,
    kAWSSlot_GetClip = 54,
    kAWSSlot_SetClip = 55,
    kAWSSlot_SetCursor = 56,
    kAWSSlot_DrawFocusRing = 57,
    kAWSSlot_FocusControl = 58,
    kAWSSlot_ChangeFocus = 59,
    kAWSSlot_GetTextMetrics = 60,
    kAWSSlot_DrawGlyph = 61,
    kAWSSlot_ScrollPane = 62,
    kAWSSlot_ScrollRect = 63,
    kAWSSlot_PaneDraw = 64,
    kAWSSlot_PaneOperation65 = 65,
    kAWSSlot_PaneOperation66 = 66,
    kAWSSlot_PaneOperation67 = 67,
    kAWSSlot_PaneOperation68 = 68,
};

// Words of the embed interface.
enum : int32_t {
    kAWSEmbed_Display = 0,
    kAWSEmbed_FontInfo = 1,
    kAWSEmbed_CreateWindow = 2,
    kAWSEmbed_MoveWindow = 3,
    kAWSEmbed_ShowWindow = 4,
    kAWSEmbed_ResizeWindow = 5,
    kAWSEmbed_DestroyWindow = 6,
    kAWSEmbed_FocusWindow = 7,
    kAWSEmbed_CreateFont = 8,
    kAWSEmbed_Word9 = 9,
    kAWSEmbed_DrawText = 10,
    kAWSEmbed_FillRect = 11,
    kAWSEmbed_DrawPixelMap = 12,
    kAWSEmbed_InvalidateRect = 13,
    kAWSEmbed_Update = 14,
    kAWSEmbed_Word15 = 15,
    kAWSEmbed_Word16 = 16,
};

// The core's forms of the embed-window words, the first argument of each the
// browser pane the window shows in (the host finds its own pane from it):
// 2 makes a window (pane, width, height, the pane's host pane, the embedded
// object the window's notices name, parameters) and answers it or nil;
// 3 moves it (pane, window, x, y); 4 shows or hides it (pane, drawing
// context or nil, window, show); 5 resizes it (pane, window, width,
// height); 6 destroys it (window); 7 activates it (pane, window).
struct TAWSEmbedWindowParams {
    int32_t fFullPage;    // the window shows a whole page
    int32_t fWindowed;    // the plug-in draws into a native window of its own
    void* fNativeHandle;  // out: what the plug-in is given as its window
};
using TAWSEmbedCreateWindowProc = void* (*)(TBrowserPane* pane, int32_t width, int32_t height, void* hostPane,
                                            uintptr_t object, TAWSEmbedWindowParams* params);
using TAWSEmbedMoveWindowProc = void (*)(TBrowserPane* pane, void* window, int32_t x, int32_t y);
using TAWSEmbedShowWindowProc = void (*)(TBrowserPane* pane, void* dc, void* window, int32_t show);
using TAWSEmbedResizeWindowProc = void (*)(TBrowserPane* pane, void* window, int32_t width, int32_t height);
using TAWSEmbedDestroyWindowProc = void (*)(void* window);
using TAWSEmbedFocusWindowProc = void (*)(TBrowserPane* pane, void* window);

// The core's cursor request: first word the shape (-1 none), second the
// fallback, third to fifth the position (x, y) and a reserved word, sixth
// non-zero: use the fallback. Then, for a pointer over a native form
// control, the host control (nil none) and the option group of the event
// (0 none), kept at their own width: a handle does not fit a 32-bit word.
struct TAWSCursorRequest {
    int32_t fShape;
    int32_t fFallback;
    int32_t fPosition[3];
    int32_t fUseFallback;
    void* fControl;
    uintptr_t fOptionGroup;
};

void TAWSInterface_Init(TAWSInterface* self);
void TAWSEmbedInterface_Init(TAWSEmbedInterface* self);

// Typed access to a word; nil when the word is empty.
template <typename F>
inline F TAWSInterface_Slot(const TAWSInterface* self, int32_t slot)
{
    return self ? reinterpret_cast<F>(self->fWords[slot]) : nullptr;
}
template <typename F>
inline F TAWSEmbedInterface_Slot(const TAWSEmbedInterface* self, int32_t slot)
{
    return self ? reinterpret_cast<F>(self->fWords[slot]) : nullptr;
}

// ---- Event listeners of windows, panes, page inputs and embedded windows ----------------------
// The browser core's initialisers of the GUI base's listener record; each
// is false without a target.
#include "tova/libtova/guibase/tova_awsevent.h"

struct TBrowserWindow;
struct TBrowserPane;

tova_bool TAWSWindowEventListener_Initialize(TAWSEventListener* listener, TBrowserWindow* window);
tova_bool TAWSPaneEventListener_Initialize(TAWSEventListener* listener, TBrowserPane* pane);
tova_bool TAWSPageInputEventListener_Initialize(TAWSEventListener* listener, TBrowserPane* pane, tova_pix control);
void TAWSPageInputEventListener_SetOptionIndex(TAWSEventListener* listener, int32_t index);
void TAWSPageInputEventListener_SetOptGroup(TAWSEventListener* listener, uintptr_t group);
// An embedded window's listener: the embed interface that serves it and the caller's value.
tova_bool TAWSEmbedWindowEventListener_Initialize(TAWSEventListener* listener, TAWSEmbedInterface* embed,
                                                  intptr_t user);

// What the front end reads of a listener: the window (kind 0 its own, the
// others their pane's), the pane (kind 0 the window's focused pane) and the
// item of a page input or embedded window (0 for the other kinds).
TBrowserWindow* TAWSEventListener_Window(const TAWSEventListener* listener);
TBrowserPane* TAWSEventListener_Pane(const TAWSEventListener* listener);
uintptr_t TAWSEventListener_Item(const TAWSEventListener* listener);

// The browser's notification procedures of window and pane listeners: a key
// of a window or a pointer event of a pane becomes a page event of the pane's
// page (the window's focused pane for keys), which goes to the page's default
// action; dispatch to page scripts is the page-event layer's. The browser
// installs them at its set-up and removes them at its end.
void TBrowser_InstallListenerProcs();
void TBrowser_RemoveListenerProcs();
