// Host layer: where the plug-in windows get what they ask of the glue and the core.
#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/display/sk3atx_EmbedWindowWnd.h"
#include "application/win32/sk3atx/texts/sk3atx_Prefs.h"
#include "package/brek/brek_pdf.h"
#include "package/tova/package/libfl3/flash_host.h"
#include "package/tova/package/libfl3/flash_plugin.h"
#include "platform/gfx/gfx.h"
#include "platform/ui/ui.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_winembed.h"

namespace {

const plat::gfx::Surface*& SplashImage() { return HostAreas().fDisplay.fSplashImage; }

CBrowserGlue* GlueOf(void* user) { return static_cast<CBrowserGlue*>(user); }

int32_t Embed_CaptureKind(void* user) { return GlueOf(user)->fCaptureKind; }

// The browser window remembers the last plug-in window as the one that gets the handset keys.
void Embed_WindowCreated(void*, TEmbedWindow* window)
{
    if (window)
        CBrowserWnd_SetKeyTarget(window->window);
}
void Embed_WindowDisposed(void*, TEmbedWindow* window)
{
    // Only the window that holds the keys gives them back: a newer one keeps them.
    const CBrowserWnd* wnd = GetBrowserWnd();
    if (window && wnd && wnd->fKeyTarget == window->window)
        CBrowserWnd_ClearKeyTarget();
    // The players bound to the window would send their keys to a window that is gone.
    if (window && window->window)
        CBrowserWnd_ForgetEmbedKeyBindings(window->window);
}

// The core makes a plug-in's window with the pane and the embedded object it
// shows; the core checks both before it hands anything on.
TBrowserPane* PaneOf(const TEmbedWindow* window) { return static_cast<TBrowserPane*>(window->instance); }
uintptr_t ObjectOf(const TEmbedWindow* window) { return reinterpret_cast<uintptr_t>(window->instanceData); }

void Embed_Paint(void* user, TEmbedWindow* window, const THostRect* rect, plat::gfx::DrawContext* dc)
{
    const TRect r{rect->fLeft, rect->fTop, rect->fRight, rect->fBottom};
    TBrowser_EmbedNotifyPaint(GlueOf(user)->fBrowser, PaneOf(window), ObjectOf(window), &r, dc);
}

// A press or release is one click of the first button.
void Embed_Mouse(void* user, TEmbedWindow* window, EmbedMouse event, int32_t x, int32_t y)
{
    TBrowser* browser = GlueOf(user)->fBrowser;
    switch (event) {
    case EmbedMouse::Down:
        TBrowser_EmbedNotifyMouseDown(browser, PaneOf(window), ObjectOf(window), x, y, 0, 0, 0, 1);
        break;
    case EmbedMouse::Up:
        TBrowser_EmbedNotifyMouseUp(browser, PaneOf(window), ObjectOf(window), x, y, 0, 0, 0, 1);
        break;
    case EmbedMouse::Move:
        TBrowser_EmbedNotifyMouseMove(browser, PaneOf(window), ObjectOf(window), x, y, 0);
        break;
    }
}

void Embed_Key(void* user, TEmbedWindow* window, int32_t code, tova_bool press)
{
    TBrowser* browser = GlueOf(user)->fBrowser;
    if (press)
        TBrowser_EmbedNotifyKeyPress(browser, PaneOf(window), ObjectOf(window), code, 0xFFFF, 0);
    else
        TBrowser_EmbedNotifyKeyRelease(browser, PaneOf(window), ObjectOf(window), code, 0xFFFF, 0);
}

// The content the plug-in shows is its instance's: an animation embedded in
// a page takes the animation's keys and mouse though the page is none. A
// window whose object names no instance the core knows goes by the current
// page window's content.
int32_t Embed_ContentType(void* user, TEmbedWindow* window)
{
    CBrowserGlue* glue = GlueOf(user);
    const int32_t own = window ? TBrowser_EmbedContentType(glue->fBrowser, PaneOf(window), ObjectOf(window)) : -1;
    if (own >= 0)
        return own;
    CGlueWindow* current = glue->fActiveWindow;
    const TContent* content =
        current && current->fCoreWindow ? TBrowser_PaneContent(glue->fBrowser, &current->fCoreWindow->fRootPane) : nullptr;
    const int32_t type = TContent_ContentType(content);
    return type > 0 ? type : 0;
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

void Embed_FocusBrowser(void*)
{
    if (CBrowserWnd* wnd = GetBrowserWnd(); wnd && wnd->fWindow)
        (void)HostWnd_SetFocus(wnd->fWindow);
}

// The viewer's view is its position and view height over pages of one
// height laid one under the other; the page width is the view's (the
// viewer scrolls no wider than its view).
tova_bool Embed_Viewer(void*, TEmbedViewer* out)
{
    const TPDFViewer* viewer = OperatorGlue_PDFViewer();
    if (!viewer)
        return tova_false;
    *out = TEmbedViewer{};
    out->flags = viewer->fLayoutFlags;
    out->mode = viewer->fLinkMode;
    out->hasView = viewer->fReady && viewer->fViewHeight > 0 && viewer->fPageHeight > 0 ? tova_true : tova_false;
    if (!out->hasView)
        return tova_true;
    const int64_t documentHeight = static_cast<int64_t>(viewer->fPageHeight) * (viewer->fPageCount > 0 ? viewer->fPageCount : 1);
    out->viewLeft = viewer->fX;
    out->viewTop = viewer->fY;
    out->viewRight = viewer->fX;
    out->viewBottom = viewer->fY + viewer->fViewHeight;
    out->documentWidth = viewer->fX;
    out->pageWidth = viewer->fX;
    out->documentHeight = documentHeight > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(documentHeight);
    out->pageHeight = viewer->fPageHeight;
    return tova_true;
}

void Embed_SetIndicators(void*, const tova_bool indicators[4])
{
    for (int32_t i = 0; i < 4; ++i)
        CBrowserWnd_SetKeyIndicator(i, indicators[i] ? 1 : 0);
}

tova_bool Embed_SplashSize(void*, int32_t* width, int32_t* height)
{
    const plat::gfx::Surface* splash = SplashImage();
    if (!splash)
        return tova_false;
    *width = splash->width();
    *height = splash->height();
    return tova_true;
}

void Embed_DrawSplash(void*, TEmbedWindow*, plat::gfx::DrawContext* dc, const int32_t rect[4], int32_t sourceX,
                      int32_t sourceY)
{
    const plat::gfx::Surface* splash = SplashImage();
    if (!splash || !dc)
        return;
    // The image is only read: the source context never draws into it.
    plat::gfx::DrawContext source(const_cast<plat::gfx::Surface*>(splash), {0, 0}, splash->bounds());
    plat::gfx::BitBlt(*dc, rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1], source, sourceX, sourceY);
}

void Embed_SplashShown(void*) { CBrowserWnd_NotifyPDFSplashDisplayed(); }

void Embed_SoftKey(void* user, int32_t event)
{
    const TFlashInstanceTable* table = GlueOf(user)->fFlashInstances;
    if (!table || !table->fInstances)
        return;
    for (int32_t i = 0; i < table->fCount; ++i)
        if (TFlashLitePlugin_IsActive(table->fInstances[i]))
            (void)TFlashLitePlugin_SoftKey(table->fInstances[i], event);
}

void Embed_FeedbackKey(void*, int32_t key, int32_t down) { CBrowserWnd_NotifyFeedbackKeyEvent(key, down); }

}  // namespace

void EmbedWnd_SetSplashImage(const plat::gfx::Surface* image) { SplashImage() = image; }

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
    host->focusBrowser = Embed_FocusBrowser;
    host->viewer = Embed_Viewer;
    host->setIndicators = Embed_SetIndicators;
    host->splashSize = Embed_SplashSize;
    host->drawSplash = Embed_DrawSplash;
    host->splashShown = Embed_SplashShown;
    host->softKey = Embed_SoftKey;
    host->feedbackKey = Embed_FeedbackKey;
}
