// Host layer: the plug-in window and the embed record's window procedures.
#include "application/win32/sk3atx/display/sk3atx_EmbedWindowWnd.h"

#include "application/win32/sk3atx/startup/sk3atx_HostAreas.h"
#include "application/win32/sk3atx/startup/sk3atx_HostWindow.h"
#include "platform/gfx/gfx.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/ui/ui.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/tova_inet_scheme.h"
#include "tova/libtova/tank/tova_memory.h"

namespace ui = plat::ui;

namespace {

// Runs the plug-in windows: creates them, keeps them in one linked list in the display area, and
// turns their messages into calls on the host table. EmbedProc finds the object of a window
// through that list, and the handlers ask the host for content type, display mode and viewer state
// before they choose who gets the event. EmbedWnd_Create links an object in and EmbedWnd_Dispose
// takes it out and frees it. Without a host table the windows still exist, but events reach no
// plug-in.
THostOwnClass gEmbedClass{"EmbedWnd", {}, false};
// Windows for plug-ins that want a bare handle use this class, whose messages go straight to the
// platform's default procedure and not to EmbedProc.
constexpr char kPlainClass[] = "EmbedPlainWnd";
constexpr uint32_t kTakesMouse = 0x40000000;

TDisplayArea& Area() { return HostAreas().fDisplay; }
// The glue's table for the run, none outside a run.
const TEmbedHost* Host() { return Area().fEmbedHost; }

// This and the next getters test both the table and the entry, so a missing one reads as 0 or
// false.
int32_t ContentType(TEmbedWindow* e)
{
    return Host() && Host()->contentType ? Host()->contentType(Host()->user, e) : 0;
}
int32_t DisplayMode() { return Host() && Host()->displayMode ? Host()->displayMode(Host()->user) : 0; }
int32_t OsLocale() { return Host() && Host()->osLocale ? Host()->osLocale(Host()->user) : 0; }
bool Shift() { return Host() && Host()->shiftDown && Host()->shiftDown(Host()->user); }
// The record is cleared first, so a caller reads zeros when there is no viewer. True does not yet
// mean there is a view: `hasView` must be tested before the extents are used.
bool Viewer(TEmbedViewer* out)
{
    *out = TEmbedViewer{};
    return Host() && Host()->viewer && Host()->viewer(Host()->user, out);
}
bool Capturing() { return Host() && Host()->captureKind && Host()->captureKind(Host()->user) != 0; }

// While a viewer is open its flag alone decides, whatever the content type. Without one, only an
// animation outside display mode 2 takes the mouse.
bool TakesMouse(TEmbedWindow* e)
{
    TEmbedViewer viewer;
    if (Viewer(&viewer))
        return (viewer.flags & kTakesMouse) != 0;
    return ContentType(e) == TOVA_MIMEID_FLASH && DisplayMode() != 2;
}

void Mouse(TEmbedWindow* e, EmbedMouse event, int32_t x, int32_t y)
{
    if (Host() && Host()->mouse)
        Host()->mouse(Host()->user, e, event, x, y);
}

void FeedbackKey(int32_t key, int32_t down)
{
    if (Host() && Host()->feedbackKey)
        Host()->feedbackKey(Host()->user, key, down);
}

// Paints the whole client area each time, in layers: the plug-in's content first, then the splash
// image over it. The context made here must be deleted on every path that follows.
void Paint(THostWindow w, TEmbedWindow* e)
{
    const TEmbedHost* h = Host();
    const plat::Rect client = plat::WindowClientRect(w);
    if (client.width() <= 0 || client.height() <= 0)
        return;
    plat::gfx::DrawContext* dc = plat::gfx::ContextNewForWindow(w);
    if (!dc)
        return;
    const THostRect update{client.left, client.top, client.right, client.bottom};
    if (h && h->paint)
        h->paint(h->user, e, &update, dc);
    TEmbedViewer viewer;
    // `h` needs no test of its own here, because Viewer returns true only with a host.
    if (Viewer(&viewer) && viewer.hasView && h->setIndicators) {
        tova_bool indicators[4] = {};
        EmbedPaint_ScrollIndicators(viewer.viewLeft, viewer.viewTop, viewer.viewRight, viewer.viewBottom,
                                    viewer.documentWidth, viewer.documentHeight, viewer.pageWidth, viewer.pageHeight,
                                    viewer.flags, indicators);
        h->setIndicators(h->user, indicators);
    }
    int32_t width = 0, height = 0;
    if (h && h->splashSize && h->splashSize(h->user, &width, &height)) {
        int32_t rect[4] = {};
        int32_t sx = 0, sy = 0;
        if (EmbedPaint_SplashPlace(update.fLeft, update.fTop, update.fRight, update.fBottom, width, height, rect, &sx,
                                   &sy) &&
            h->drawSplash)
            h->drawSplash(h->user, e, dc, rect, sx, sy);
        // Reported whenever there is a splash image, even if the cut left none of it to draw.
        if (h->splashShown)
            h->splashShown(h->user);
    }
    plat::gfx::ContextDelete(dc);
}

// Animation repeats are dropped before anything else is asked. Document types need an open viewer,
// and one move may go both to the viewer and to the plug-in. Moves over other content are ignored.
void MouseMove(TEmbedWindow* e, int32_t x, int32_t y)
{
    const int32_t type = ContentType(e);
    if (type == TOVA_MIMEID_FLASH && !EmbedMouse_AnimationMoveIsNew(x, y))
        return;
    TEmbedViewer viewer;
    const bool hasViewer = Viewer(&viewer);
    if (type == TOVA_MIMEID_PDF || type == TOVA_MIME_PDF_VIEWER_1 || type == TOVA_MIME_PDF_VIEWER_2) {
        if (!hasViewer)
            return;
        if ((viewer.mode == 1 || viewer.mode == 4) && Host()->viewerMove)
            Host()->viewerMove(Host()->user, x, y);
        if (viewer.flags & kTakesMouse)
            Mouse(e, EmbedMouse::Move, x, y);
        return;
    }
    if (type == TOVA_MIMEID_FLASH && !hasViewer && DisplayMode() != 2)
        Mouse(e, EmbedMouse::Move, x, y);
}

// Keeps two forms of the key: the locale form for the feedback and the full press form for the
// plug-in. With Shift+3 in an animation outside mode 2, the feedback gets Digit3 while the plug-in
// gets hash, 0x10208.
void KeyDown(TEmbedWindow* e, uint32_t key, int32_t repeat, uint32_t flags)
{
    const TEmbedHost* h = Host();
    const int32_t type = ContentType(e), mode = DisplayMode(), locale = OsLocale();
    const bool shift = Shift();
    const uint32_t localeKey = EmbedKey_Remap(key, shift, locale, type, mode, 0);
    // `flags` is the high word of the message's lParam; a key message with nothing there gives no
    // feedback press.
    if (flags)
        FeedbackKey(static_cast<int32_t>(localeKey), 1);
    const uint32_t pressKey = EmbedKey_Remap(key, shift, locale, type, mode, 1);
    if (type == TOVA_MIMEID_FLASH && mode != 2) {
        // Must come before EmbedKey_Map, which knows C and D as well: in mode 3 they go to the
        // players as soft-key events, while in other modes they go on as 0x10063 and 0x10061.
        if (const int32_t event = EmbedKey_SoftKeyEvent(pressKey, mode)) {
            if (h && h->softKey)
                h->softKey(h->user, event);
            return;
        }
        int32_t code = 0;
        // A mapped key ends here, so the browser does not act on it as well.
        if (EmbedKey_Map(pressKey, &code, TOVA_MIMEID_FLASH, mode)) {
            if (h && h->key)
                h->key(h->user, e, code, 1);
            return;
        }
    }
    if (h && h->browserKey)
        h->browserKey(h->user, pressKey, repeat, flags | 0x200);
}

// The feedback release goes out for every key, mapped or not, and regardless of the message's
// flags.
void KeyUp(TEmbedWindow* e, uint32_t key)
{
    const int32_t type = ContentType(e), mode = DisplayMode();
    const uint32_t localeKey = EmbedKey_Remap(key, Shift(), OsLocale(), type, mode, 0);
    FeedbackKey(static_cast<int32_t>(localeKey), 0);
    int32_t code = 0;
    if (EmbedKey_Map(localeKey, &code, type, mode) && Host() && Host()->key)
        Host()->key(Host()->user, e, code, 0);
}

intptr_t EmbedProc(THostWindow w, uint32_t m, uintptr_t wp, intptr_t lp)
{
    // Messages sent while ControlCreate is still running find no object, as its `window` field is
    // set only afterwards; they get the default handling.
    TEmbedWindow* e = EmbedWnd_FromWindow(w);
    if (!e)
        return plat::WindowDefaultProcedure(w, m, wp, lp);
    // The coordinates are signed 16-bit values: with the mouse captured, a point just left of the
    // window arrives as 0xFFFF and must read as -1, not 65535.
    const int32_t x = static_cast<int16_t>(lp & 0xFFFF), y = static_cast<int16_t>((lp >> 16) & 0xFFFF);
    switch (m) {
    case plat::msg::Paint:
        Paint(w, e);
        return 0;
    case plat::msg::LButtonDown:
        if (TakesMouse(e))
            Mouse(e, EmbedMouse::Down, x, y);
        (void)ui::FocusSet(w);
        (void)ui::CaptureSet(w);
        return 0;
    case plat::msg::LButtonUp: {
        // Released only if this window holds the capture, so that another window's capture is left
        // alone.
        if (ui::CaptureGet() == w)
            ui::CaptureRelease();
        if (TakesMouse(e))
            Mouse(e, EmbedMouse::Up, x, y);
        return 0;
    }
    case plat::msg::MouseMove:
        MouseMove(e, x, y);
        return 0;
    case plat::msg::KeyDown:
        KeyDown(e, static_cast<uint32_t>(wp), static_cast<int32_t>(lp & 0xFFFF),
                static_cast<uint32_t>((lp >> 16) & 0xFFFF));
        return 0;
    case plat::msg::KeyUp:
        KeyUp(e, static_cast<uint32_t>(wp));
        return 0;
    case plat::msg::KillFocus:
        // Key -1 names no single key; the message then still goes to the default procedure.
        FeedbackKey(-1, 0);
        break;
    default:
        break;
    }
    return plat::WindowDefaultProcedure(w, m, wp, lp);
}

bool RegisterClasses()
{
    // The plain class and the control classes are registered once per process, and the result is
    // remembered. The plug-in class is asked for on each call, since EmbedWnd_UnregisterClasses
    // can remove it.
    static const bool registered = [] {
        (void)plat::WindowClassAdd(kPlainClass, &plat::WindowDefaultProcedure);
        return ui::RegisterControlClasses();
    }();
    return HostWnd_RegisterOwnClass(gEmbedClass, EmbedProc) && registered;
}

}  // namespace

// Only the pointer is kept, so the table must outlive its use here; null ends the run.
void EmbedWnd_SetHost(const TEmbedHost* host) { Area().fEmbedHost = host; }

void EmbedWnd_UnregisterClasses() { HostWnd_UnregisterOwnClass(gEmbedClass); }

TEmbedWindow* EmbedWnd_FromWindow(THostWindow window)
{
    // The test of `window` matters: a null handle would otherwise match an object whose window
    // could not be created.
    for (TEmbedWindow* e = Area().fEmbedList; e && window; e = e->next)
        if (e->window == window)
            return e;
    return nullptr;
}

// Returns null only when memory runs out. If the window cannot be made, the object is still
// returned and listed with a null `window`, which the functions below allow for.
TEmbedWindow* EmbedWnd_Create(THostWindow parent, int32_t width, int32_t height, void* instance, void* instanceData,
                              TEmbedWindowRequest* request)
{
    tova_memory_push_from(TOVA_MEMFROM_NSPLUGIN_BROWSER);
    auto* e = static_cast<TEmbedWindow*>(tova_std_memory_alloc(sizeof(TEmbedWindow)));
    tova_memory_pop_from();
    if (!e)
        return nullptr;
    // A plain window keeps no instance or instance data.
    const bool plain = request && request->fWantsHandle;
    *e = TEmbedWindow{0, plain ? nullptr : instance, plain ? nullptr : instanceData, plain, Area().fEmbedList};
    Area().fEmbedList = e;
    if (RegisterClasses()) {
        ui::ControlParams p;
        p.className = plain ? kPlainClass : HostWnd_OwnClassName(gEmbedClass);
        p.style = ui::ws::Child | ui::ws::ClipSiblings | ui::ws::ClipChildren;
        p.parent = parent;
        p.rect = {0, 0, width, height};
        static uint32_t sNextId = 0x6000;
        // Identifiers count up from 0x6000 and are cut to 16 bits, so they wrap to 0 after 0xFFFF.
        p.id = sNextId++ & 0xFFFF;
        // A window the platform refuses is not reported: the core disposes the object as usual.
        e->window = ui::ControlCreate(p);
    }
    if (request) {
        if (plain) {
            request->fHandle = e->window;
            request->fHandleExtra = 0;
        } else {
            request->fObject = e;
        }
    }
    // Comes last, because the host reads the `window` field. While capturing, neither creation nor
    // disposal is reported.
    if (!Capturing() && Host() && Host()->windowCreated)
        Host()->windowCreated(Host()->user, e);
    return e;
}

void EmbedWnd_Move(TEmbedWindow* e, int32_t x, int32_t y)
{
    if (!e || !e->window)
        return;
    const plat::Rect r = plat::WindowGetRect(e->window);
    (void)plat::WindowSetRect(e->window, {x, y, x + r.width(), y + r.height()});
    ui::Invalidate(e->window);
}

void EmbedWnd_Resize(TEmbedWindow* e, int32_t width, int32_t height)
{
    if (!e || !e->window)
        return;
    // Left and top are passed back as read, so only the size changes.
    const plat::Rect r = plat::WindowGetRect(e->window);
    (void)plat::WindowSetRect(e->window, {r.left, r.top, r.left + width, r.top + height});
    ui::Invalidate(e->window);
}

void EmbedWnd_Show(TEmbedWindow* e, tova_bool show)
{
    if (e && e->window)
        (void)plat::WindowShow(e->window, show != 0);
}

void EmbedWnd_Dispose(TEmbedWindow* e)
{
    if (!e)
        return;
    // The host must hear of it while the object and its handle are still intact, as it compares
    // that handle with its key target.
    if (!Capturing() && Host() && Host()->windowDisposed)
        Host()->windowDisposed(Host()->user, e);
    // Unlinked before the window is destroyed, so that messages sent during destruction no longer
    // find the object. Walking the links themselves lets the head be removed like any other entry.
    for (TEmbedWindow** at = &Area().fEmbedList; *at; at = &(*at)->next)
        if (*at == e) {
            *at = e->next;
            break;
        }
    // The window may already be gone, for example destroyed along with its parent.
    if (e->window && plat::WindowExists(e->window))
        (void)plat::WindowDestroy(e->window);
    tova_std_memory_free(e);
}

// With no object or no window the focus goes back to the browser window.
void EmbedWnd_Focus(TEmbedWindow* e)
{
    if (e && e->window) {
        (void)ui::FocusSet(e->window);
        return;
    }
    if (Host() && Host()->focusBrowser)
        Host()->focusBrowser(Host()->user);
}

void EmbedWnd_Invalidate(TEmbedWindow* e)
{
    if (e && e->window)
        ui::Invalidate(e->window);
}
