// Host layer: where the plug-in windows get what they ask of the glue and the core.
#include "application/win32/sk3atx/sk3atx_BrowserGlue.h"
#include "application/win32/sk3atx/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/sk3atx_EmbedWindowWnd.h"
#include "application/win32/sk3atx/sk3atx_Prefs.h"
#include "platform/ui/ui.h"
#include "tova/libwww/browser/tova_browser_stub_controls.h"

namespace {

CBrowserGlue* GlueOf(void* user) { return static_cast<CBrowserGlue*>(user); }

int32_t Embed_CaptureKind(void* user) { return GlueOf(user)->fCaptureKind; }

// The browser window remembers the last plug-in window as the one that gets the handset keys.
void Embed_WindowCreated(void*, TEmbedWindow* window)
{
    if (window)
        CBrowserWnd_SetKeyTarget(window->window);
}
void Embed_WindowDisposed(void*, TEmbedWindow*) { CBrowserWnd_ClearKeyTarget(); }

void Embed_Paint(void* user, TEmbedWindow* window, const THostRect* rect, plat::gfx::DrawContext* dc)
{
    const TRect r{rect->fLeft, rect->fTop, rect->fRight, rect->fBottom};
    TBrowser_EmbedNotifyPaint(GlueOf(user)->fBrowser, window->instance, window->instanceData, &r, dc);
}

void Embed_Mouse(void* user, TEmbedWindow* window, EmbedMouse event, int32_t x, int32_t y)
{
    TBrowser* browser = GlueOf(user)->fBrowser;
    switch (event) {
    case EmbedMouse::Down:
        TBrowser_EmbedNotifyMouseDown(browser, window->instance, window->instanceData, x, y, 0, 0, 1);
        break;
    case EmbedMouse::Up:
        TBrowser_EmbedNotifyMouseUp(browser, window->instance, window->instanceData, x, y, 0, 0, 1);
        break;
    case EmbedMouse::Move:
        TBrowser_EmbedNotifyMouseMove(browser, window->instance, window->instanceData, x, y, 0);
        break;
    }
}

void Embed_Key(void* user, TEmbedWindow* window, int32_t code, tova_bool press)
{
    TBrowser* browser = GlueOf(user)->fBrowser;
    if (press)
        TBrowser_EmbedNotifyKeyPress(browser, window->instance, window->instanceData, code, 0xFFFF, 0);
    else
        TBrowser_EmbedNotifyKeyRelease(browser, window->instance, window->instanceData, code, 0xFFFF, 0);
}

// The content the plug-in shows is the current page window's.
int32_t Embed_ContentType(void* user, TEmbedWindow*)
{
    CGlueWindow* current = GlueOf(user)->fActiveWindow;
    return current && current->fCoreWindow ? current->fCoreWindow->fRootPane.fContent.fType : 0;
}

int32_t Embed_DisplayMode(void*)
{
    CBrowserWnd* wnd = GetBrowserWnd();
    return wnd ? wnd->fTerminal.fFlashDispMode : 0;
}

int32_t Embed_OsLocale(void* user) { return GlueOf(user)->fPrefs.fOSLocale; }

void Embed_BrowserKey(void*, uint32_t key, int32_t repeat, uint32_t flags)
{
    CBrowserWnd_HandleKeyDown(static_cast<int32_t>(key), repeat, static_cast<int32_t>(flags));
}

tova_bool Embed_ShiftDown(void*) { return plat::ui::KeyIsDown(plat::ui::vk::Shift) ? tova_true : tova_false; }

}  // namespace

void EmbedWnd_FillHost(CBrowserGlue* glue, TEmbedHost* host)
{
    host->user = glue;
    host->captureKind = Embed_CaptureKind;
    host->windowCreated = Embed_WindowCreated;
    host->windowDisposed = Embed_WindowDisposed;
    host->paint = Embed_Paint;
    host->mouse = Embed_Mouse;
    host->key = Embed_Key;
    host->contentType = Embed_ContentType;
    host->displayMode = Embed_DisplayMode;
    host->osLocale = Embed_OsLocale;
    host->browserKey = Embed_BrowserKey;
    host->shiftDown = Embed_ShiftDown;
}
