// Host layer: the plug-in window, where windowless plug-ins (vector animations,
// the PDF viewer) draw, and the embed interface's window procedures.
//
// The window turns paint, mouse and key messages into the core's embed
// notifications, drives the open PDF viewer's keys itself and maps desktop
// keys to handset codes for animations. What it needs of the host object,
// the browser core and the PDF viewer goes through TPluginWindowHost.
#pragma once

#include <cstdint>

#include "platform/gfx/gfx.h"
#include "platform/loop/messages.h"

#include "tova/libcodec/tova_wwwpixmap.h"

namespace tova2 {

// Content types the window tells apart.
inline constexpr int32_t kContent_VectorAnimation = 33;
inline constexpr bool Content_IsPDF(int32_t type) { return type == 29 || type == 10015 || type == 10016; }

// Handset codes sent to animations.
enum : int32_t {
    kAnimKey_Enter = 0x1000A,
    kAnimKey_Hash = 0x10208,
    kAnimKey_Up = 0x10026,
    kAnimKey_Down = 0x10028,
    kAnimKey_Star = 0x10097,
    kAnimKey_Digit0 = 0x10030,
};

// The open PDF viewer as the window drives it (the viewer's operations by role).
struct TPDFViewer {
    int32_t fPage;  // 0-based
    int32_t fPageCount;
    int32_t fZoom;  // percent, 10 to 999
    int32_t fRotation;  // degrees
    int32_t fDisplayMode;
    uint32_t fFlags;  // 0x100 and 0x200: layout modes
    tova_bool fLinkMode;
    int32_t fLink;  // current link
    int32_t fPointerX, fPointerY;
    TRect fView;  // the view within the content
    int32_t fContentWidth, fContentHeight;
    int32_t fScrollX, fScrollY;  // the scrolling asked for
    int32_t fFollowed;  // links followed
    int32_t fShown;  // times the current page was shown again
};
inline constexpr uint32_t kPDF_LayoutHeight = 0x100;
inline constexpr uint32_t kPDF_LayoutWidth = 0x200;
inline constexpr int32_t kPDF_ScrollStep = 100;
inline constexpr int32_t kPDF_ZoomStep = 10;
inline constexpr int32_t kPDF_ZoomMin = 10;
inline constexpr int32_t kPDF_ZoomMax = 999;

// Host notices the window gives.
enum : int32_t {
    kPluginNotice_DispStateChanged = 0,
    kPluginNotice_NeedSearch,
    kPluginNotice_SplashDisplayed,
};
// What a host's own PDF key handling answers (TPluginWindowHost::fPDFKey).
inline constexpr int32_t kPluginPDFKey_HostCallback = 2;
// The mark of keys that the host's ordinary key handling gets from a plug-in window.
inline constexpr uint32_t kKey_FromPluginWindow = 0x200;

enum class EmbedEvent : int32_t { Paint, MouseDown, MouseUp, MouseMove, KeyPress, KeyRelease };

struct CPluginWnd;

struct TPluginWindowHost {
    void* fUser;
    // Host object: phone wait mode, keyboard-layout switch, modifier keys.
    tova_bool (*fPhoneWaitMode)(void* user);
    tova_bool (*fKeyboardLayout)(void* user);
    tova_bool (*fShiftDown)(void* user);
    tova_bool (*fControlDown)(void* user);
    // The content type of the pane that owns the plug-in (browser core).
    int32_t (*fContentType)(void* user, CPluginWnd* window);
    // The core's embed notifications: a paint gives the rectangle and context,
    // mouse events the position, key events the code, 0xFFFF and 0.
    void (*fEmbedNotify)(void* user, CPluginWnd* window, EmbedEvent event, const TRect* rect,
                         plat::gfx::DrawContext* dc, int32_t a, int32_t b, int32_t c);
    // Host callbacks: feedback keys (key, 1 / 0; -1, 0 on focus loss), the
    // ordinary key handling, PDF notices and scroll indicators.
    void (*fFeedbackKey)(void* user, int32_t key, int32_t down);
    void (*fOrdinaryKey)(void* user, uint32_t key, int32_t repeat, uint32_t flags);
    void (*fNotice)(void* user, int32_t notice);
    void (*fScrollIndicator)(void* user, int32_t which, tova_bool on);
    // The open PDF viewer (nil: none) and the splash image (nil: none).
    TPDFViewer* (*fViewer)(void* user);
    // A host whose viewer takes the keys itself (nil: the window drives
    // the viewer record above): 0 a key it leaves alone, 1 handled (the
    // host has told its owner), 2 its own callback (Ctrl+F, a search).
    int32_t (*fPDFKey)(void* user, uint32_t key, tova_bool shift, tova_bool control);
    const plat::gfx::Surface* (*fSplash)(void* user);
    // The host object's current plug-in record: told of a new window, and forgets it.
    void (*fPluginWindowCreated)(void* user, CPluginWnd* window);
    void (*fPluginWindowDestroyed)(void* user, CPluginWnd* window);
    // The oldest handsets' view, which has no PDF viewer: a paint only tells
    // the core, every click goes through, and only an animation gets moves,
    // each one, also to the point it had.
    tova_bool fOldestView;
};
void PluginWindow_SetHost(const TPluginWindowHost* host);

struct CPluginWnd {
    plat::WindowHandle fWindow;
    void* fInstance;
    int32_t fPluginWord;

    // Message handlers (the window procedure calls them).
    void OnPaint(const TRect& update, plat::gfx::DrawContext* dc);
    void OnMouse(plat::MessageId message, int32_t x, int32_t y);
    void OnKeyDown(uint32_t key, uint32_t flags);
    void OnKeyUp(uint32_t key);
    void OnKillFocus();
};

// The record of embed word 2: windowed plug-ins get a plain child window's
// handle, windowless ones the plug-in window.
struct TEmbedWindowRecord {
    tova_bool fWindowed;
    plat::WindowHandle fHandle;
    CPluginWnd* fPluginWindow;
};

// Embed words 2 to 7.
plat::WindowHandle Embed_CreateWindow(plat::WindowHandle parent, int32_t width, int32_t height, void* instance,
                                      int32_t word, TEmbedWindowRecord* record);
void Embed_MoveWindow(void* ignored, plat::WindowHandle window, int32_t x, int32_t y);
void Embed_ShowWindow(void* ignored, plat::WindowHandle window, tova_bool show);
void Embed_ResizeWindow(plat::WindowHandle parent, plat::WindowHandle window, int32_t width, int32_t height);
void Embed_DestroyWindow(void* ignored, plat::WindowHandle window);
void Embed_FocusWindow(void* ignored, plat::WindowHandle window);
// The host window that takes the focus when a plug-in gives it up.
void PluginWindow_SetHostWindow(plat::WindowHandle window);

// The animation code of a desktop key (0: not a handset key); Shift turns
// 3 into the hash key and key 186 into the star key.
int32_t PluginWindow_AnimationCode(uint32_t key, tova_bool shift);

}  // namespace tova2
