// Host layer: the plug-in window and the embed record's window procedures.
//
// A plug-in draws into a window of its own; the window asks it to paint,
// shows the document viewer's splash image and scroll indicators, and turns
// mouse and keys into plug-in events. What that needs from the browser
// window, the glue and the core goes through TEmbedHost, set once by the glue.
#pragma once

#include <cstdint>

#include "application/win32/sk3atx/display/sk3atx_EmbedWindow.h"
#include "application/win32/sk3atx/startup/sk3atx_HostWindow.h"
#include "tova/libtova/tova_base.h"

namespace plat::gfx {
class DrawContext;
class Surface;
}

// One plug-in window (a plain window when the plug-in asked for a handle).
struct TEmbedWindow {
    THostWindow window;
    void* instance;
    void* instanceData;
    tova_bool plain;
    TEmbedWindow* next;  // the library's list of plug-in windows
};

// The core's window request: a set first word asks for a bare window handle,
// which is stored with the next word cleared; otherwise the object is stored.
struct TEmbedWindowRequest {
    int32_t fWantsHandle;
    THostWindow fHandle;
    int32_t fHandleExtra;
    TEmbedWindow* fObject;
};

// The document viewer as the paint and the mouse read it.
struct TEmbedViewer {
    uint32_t flags;  // 0x100 page height, 0x200 page width, 0x40000000 takes the mouse
    int32_t mode;
    tova_bool hasView;  // the view rectangle and extents below are valid
    int32_t viewLeft, viewTop, viewRight, viewBottom;
    int32_t documentWidth, documentHeight, pageWidth, pageHeight;
};

enum class EmbedMouse : int32_t { Down, Up, Move };

struct TEmbedHost {
    void* user;
    // The glue's content capture kind (0: none).
    int32_t (*captureKind)(void* user);
    // The browser window remembers the window and binds the idle players to it; and forgets it.
    void (*windowCreated)(void* user, TEmbedWindow* window);
    void (*windowDisposed)(void* user, TEmbedWindow* window);
    void (*focusBrowser)(void* user);
    // The core's embed notifications.
    void (*paint)(void* user, TEmbedWindow* window, const THostRect* rect, plat::gfx::DrawContext* dc);
    void (*mouse)(void* user, TEmbedWindow* window, EmbedMouse event, int32_t x, int32_t y);
    void (*key)(void* user, TEmbedWindow* window, int32_t code, tova_bool press);
    // The content type of the instance's content, the vector-animation display mode, the OS locale.
    int32_t (*contentType)(void* user, TEmbedWindow* window);
    int32_t (*displayMode)(void* user);
    int32_t (*osLocale)(void* user);
    // The viewer's state; false when the glue holds none.
    tova_bool (*viewer)(void* user, TEmbedViewer* out);
    void (*viewerMove)(void* user, int32_t x, int32_t y);
    void (*setIndicators)(void* user, const tova_bool indicators[4]);
    // The splash image's size (false: none), its drawing, and the host callback after it.
    tova_bool (*splashSize)(void* user, int32_t* width, int32_t* height);
    void (*drawSplash)(void* user, TEmbedWindow* window, plat::gfx::DrawContext* dc, const int32_t rect[4],
                       int32_t sourceX, int32_t sourceY);
    void (*splashShown)(void* user);
    // Soft-key event to every active player; the browser window's key path; feedback keys.
    void (*softKey)(void* user, int32_t event);
    void (*browserKey)(void* user, uint32_t key, int32_t repeat, uint32_t flags);
    void (*feedbackKey)(void* user, int32_t key, int32_t down);
    // Shift as the platform reports it.
    tova_bool (*shiftDown)(void* user);
};

void EmbedWnd_SetHost(const TEmbedHost* host);  // nil: none
// At the display's end: a kernel unloaded after its run leaves no class
// whose procedure is gone, and the next load of it registers its own again.
void EmbedWnd_UnregisterClasses();
// The document viewer's splash image that the glue holds (borrowed; nil:
// none). While one is held every plug-in paint shows it over the plug-in.
void EmbedWnd_SetSplashImage(const plat::gfx::Surface* image);
TEmbedWindow* EmbedWnd_FromWindow(THostWindow window);

// The embed record's words 2 to 7 and 13.
TEmbedWindow* EmbedWnd_Create(THostWindow parent, int32_t width, int32_t height, void* instance, void* instanceData,
                              TEmbedWindowRequest* request);
void EmbedWnd_Move(TEmbedWindow* window, int32_t x, int32_t y);
void EmbedWnd_Resize(TEmbedWindow* window, int32_t width, int32_t height);
void EmbedWnd_Show(TEmbedWindow* window, tova_bool show);
void EmbedWnd_Dispose(TEmbedWindow* window);  // takes nil
void EmbedWnd_Focus(TEmbedWindow* window);    // nil: the browser window
void EmbedWnd_Invalidate(TEmbedWindow* window);

// The show word of the core's embed record (fShowWindowProc): the toolkit's
// own show first (visibility, and a paint by the plug-in when shown), then
// the window itself; a vector animation shown in the pane of the glue's
// current browser window then gets the toolkit's focus.
struct TBrowser;
struct TBrowserPane;
void EmbedWnd_ShowProc(TBrowserPane* pane, void* dc, TEmbedWindow* window, int32_t show);
// Puts EmbedWnd_ShowProc into word 4 of the browser's toolkit-built embed
// record; false when the browser has none yet.
tova_bool Win32GUI_PatchEmbedShow(TBrowser* browser);

// The glue's and the core's sources of what the plug-in windows ask for
// (capture kind, registration with the browser window, the core's paint,
// mouse and key notices, content type, display mode, OS locale, the browser
// window's key path, Shift), filled into the record the glue installs.
struct CBrowserGlue;
void EmbedWnd_FillHost(CBrowserGlue* glue, TEmbedHost* host);
