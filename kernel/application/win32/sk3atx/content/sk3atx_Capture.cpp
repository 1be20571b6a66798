// Host layer: content capture.
#include "application/win32/sk3atx/content/sk3atx_Capture.h"

#include "application/win32/sk3atx/startup/sk3atx_HostAreas.h"
#include "package/brek/brek_clipa.h"
#include "package/brek/brek_mailbox.h"
#include "package/brek/brek_pdf.h"
#include "platform/gfx/bitmap_handles.h"
#include "platform/gfx/gfx.h"
#include "application/win32/sk3atx/content/sk3atx_CardRender.h"
#include "application/win32/sk3atx/content/sk3atx_MailRender.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/services/sk3atx_PDF.h"
#include "application/win32/sk3atx/startup/sk3atx_TerminalClock.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/tova_inet_scheme.h"
#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/depot/tova_page_save.h"
#include "tova/libwww/browser/tova_browser_pane.h"

#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>

#include <strings.h>

namespace {

// Takes pictures of the browser's content in two ways. In the background,
// Capture_GetContentsCapture makes a task that loads a page into a hidden window, and Capture_Step
// must then be called until it returns false: it renders the page at full height, copies the
// picture and notifies the host. Inside a host window, Capture_Start picks a page, card, mail or
// PDF capture by the active content, Capture_ScrollContent moves it and Capture_End takes it down.
// Both ways keep their state in the one content area behind Area().
constexpr uint32_t kMemoryFrom_Capture = TOVA_MEMFROM_TIDE_WND;
constexpr int32_t kPageSavePiece = 1024;
// The return value of TBrowser_WindowProgress at which Capture_ScrollContent stops its rounds
// early.
constexpr int32_t kProgressIdle = 2147483647;
constexpr int32_t kProgressRounds = 100;

constexpr char kCaptureClass[] = "Sk3AtxCaptureWindow";
constexpr char kOverlayClass[] = "Sk3AtxCaptureOverlay";
constexpr char kPDFClass[] = "Sk3AtxCapturePDF";

// Everything below works on this one shared instance, so there is one task list, one shown capture
// and one mail viewer at a time.
TContentArea& Area() { return HostAreas().fContent; }

intptr_t OverlayProc(THostWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // The host's clicks stop here and never reach the content below.
    if (message == plat::msg::LButtonDown)
        return 0;
    return HostWnd_DefaultProc(window, message, wParam, lParam);
}

void PaintPDFPage(THostWindow window)
{
    // The PDF viewer of this build draws no page content: the page is shown
    // as a blank sheet of the window's size.
    if (plat::gfx::DrawContext* dc = plat::gfx::ContextNewForWindow(window)) {
        const THostRect r = HostWnd_ClientRect(window);
        plat::gfx::FillRect(*dc, plat::Rect{0, 0, r.fRight - r.fLeft, r.fBottom - r.fTop}, 0x02FFFFFF);
        plat::gfx::ContextDelete(dc);
    }
}

intptr_t PDFWindowProc(THostWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message == plat::msg::Paint) {
        PaintPDFPage(window);
        return 0;
    }
    return HostWnd_DefaultProc(window, message, wParam, lParam);
}

// The results are ignored because the classes may still be registered from an earlier capture;
// they are given up only in Capture_DeleteAllTasks.
void RegisterClasses()
{
    (void)HostWnd_RegisterClass(kCaptureClass, HostWnd_DefaultProc);
    (void)HostWnd_RegisterClass(kOverlayClass, OverlayProc);
    (void)HostWnd_RegisterClass(kPDFClass, PDFWindowProc);
}

void UnregisterClasses()
{
    HostWnd_UnregisterClass(kCaptureClass);
    HostWnd_UnregisterClass(kOverlayClass);
    HostWnd_UnregisterClass(kPDFClass);
}

// Null without an active window, so callers must allow for a capture window that has nothing to
// inherit from.
TBrowserWindow* ActiveCore(CBrowserGlue* glue)
{
    return glue->fActiveWindow ? glue->fActiveWindow->fCoreWindow : nullptr;
}

// A window of the capture (kind 16 or 17) with a frame and a drawing pane
// in DIB mode, so that its picture can be copied. Without `parent` the
// frame is a hidden window of the desktop. None on failure (nothing stays).
CGlueWindow* NewCaptureWindow(CBrowserGlue* glue, int32_t kind, THostWindow parent, const THostRect* rect,
                              bool visible, CPane** paneOut)
{
    // Needed on each call, since Capture_DeleteAllTasks unregisters the classes and a background
    // task registers them nowhere else.
    RegisterClasses();
    *paneOut = nullptr;
    CGlueWindow* window = nullptr;
    {
        TovaMemoryFromScope from(kMemoryFrom_Capture);
        // Zeroed memory keeps the handles and pointers not set yet at zero, so the failure paths
        // below can hand over a half-built window.
        window = static_cast<CGlueWindow*>(tova_std_memory_zeroalloc(sizeof(CGlueWindow)));
    }
    if (!window)
        return nullptr;
    window->fKind = kind;
    window->fKind2 = kind;
    window->fFrame = parent ? HostWnd_CreateChild(kCaptureClass, parent, rect, visible)
                            : HostWnd_CreateTopLevel(kCaptureClass, rect, false);
    // `rect` is placed relative to the parent or the desktop, but the pane sits inside the frame
    // and so starts at 0, 0 with the same width and height.
    const THostRect inner{0, 0, rect->fRight - rect->fLeft, rect->fBottom - rect->fTop};
    CPane* pane = window->fFrame ? CPane_New(window->fFrame, &inner, visible, 1, 32) : nullptr;
    // Catches a failed frame as well as a failed pane, because the pane is left null when there is
    // no frame.
    if (!pane) {
        CGlueWindow_Delete(glue, window);
        return nullptr;
    }
    window->fPane = pane->fWindow;
    // Page windows inherit from the active window's core; viewer windows start without one.
    TBrowserWindow* core =
        kind == kGlueWindow_HiddenViewer
            ? TBrowser_NewViewerWindow(glue->fBrowser, window, reinterpret_cast<void*>(uintptr_t{window->fFrame}),
                                       reinterpret_cast<void*>(uintptr_t{window->fPane}))
            : TBrowser_WindowNewWithInherit(glue->fBrowser, window, reinterpret_cast<void*>(uintptr_t{window->fFrame}),
                                            reinterpret_cast<void*>(uintptr_t{window->fPane}), ActiveCore(glue));
    if (!core) {
        // The glue window does not yet know its core here, so pane and glue window are all there
        // is to undo.
        CPane_Delete(pane);
        CGlueWindow_Delete(glue, window);
        return nullptr;
    }
    window->fCoreWindow = core;
    (void)TAWSWindowEventListener_Initialize(&window->fListener, core);
    // The core asks the pane for its view size (where a scroll must stop)
    // and draws into it, as for every other glue window.
    TBrowserPane_AttachHostPane(glue->fBrowser, &core->fRootPane, pane);
    // The link runs both ways: the core's root pane was attached to the host pane above, and the
    // host pane now finds the page it shows.
    pane->fPageWindow = &core->fRootPane;
    window->fCreated = 1;
    *paneOut = pane;
    return window;
}

// The core window goes first because it is attached to the pane and draws into it; the glue window
// that holds the handles goes last. Without a window the pane is not looked at, which fits
// NewCaptureWindow: it hands out a pane only together with a window.
void DeleteCaptureWindow(CBrowserGlue* glue, CGlueWindow* window, CPane* pane)
{
    if (!window)
        return;
    if (window->fCoreWindow)
        TBrowser_WindowDelete(glue->fBrowser, window->fCoreWindow);
    // Cleared so that CGlueWindow_Delete does not find a pointer to the core window just deleted.
    window->fCoreWindow = nullptr;
    CPane_Delete(pane);
    CGlueWindow_Delete(glue, window);
}

// Only starts the load. For background tasks, Loaded finds out later whether it has finished.
void Load(CBrowserGlue* glue, CGlueWindow* window, const char* url)
{
    (void)TBrowser_WindowSetLocationX(glue->fBrowser, window->fCoreWindow, url, 0, TOVA_CONTENT_BY_LOCATION, -1);
    (void)TBrowserMain_WakeUp(&glue->fMain);
}

// The result starts at 0, 0, so callers read fRight as the width and fBottom as the height.
THostRect PaneSize(THostWindow pane)
{
    const THostRect r = HostWnd_ClientRect(pane);
    return THostRect{0, 0, r.fRight - r.fLeft, r.fBottom - r.fTop};
}

// Repaints the whole pane from the page and copies it to its window.
void RepaintPane(CPane* pane)
{
    if (!pane)
        return;
    const THostRect r = PaneSize(pane->fWindow);
    const TRect full{0, 0, r.fRight, r.fBottom};
    // Invalidating the full area first makes the flush cover the whole pane and not just what has
    // changed since the last one.
    CPane_Invalidate(pane, &full);
    CPane_Flush(pane);
}

// A new 32-bit surface holding `w` by `h` pixels of `source` from (x, y); none
// without memory.
plat::gfx::Surface* CopyPicture(const plat::gfx::DrawContext* source, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // An empty size still gives a surface: 0 by 0 becomes 1 by 1. The negative height follows the
    // DIB convention for rows stored from the top down. Without a source the surface is returned
    // with nothing copied into it. The caller owns the result.
    plat::gfx::DibHeader header;
    header.width = w > 0 ? w : 1;
    header.height = -(h > 0 ? h : 1);
    header.bitsPerPixel = 32;
    plat::gfx::Surface* bitmap = plat::gfx::SurfaceNew(header);
    plat::gfx::DrawContext* dc = bitmap ? plat::gfx::ContextNew() : nullptr;
    if (!dc) {
        plat::gfx::SurfaceDelete(bitmap);
        return nullptr;
    }
    dc->select(bitmap);
    if (source)
        plat::gfx::BitBlt(*dc, 0, 0, w, h, *source, x, y);
    // The surface outlives the context, so it is taken out before the context is deleted.
    dc->select(nullptr);
    plat::gfx::ContextDelete(dc);
    return bitmap;
}

// Hands a surface to the host's bitmap handle: the result code.
int32_t GiveBitmap(plat::gfx::Surface* bitmap, int32_t* handle)
{
    // Ownership passes to the handle table here, so callers must not delete the surface
    // afterwards. `handle` is written only on success and may be null.
    const int32_t id = plat::gfx::BitmapHandleAdopt(std::unique_ptr<plat::gfx::Surface>(bitmap));
    if (id == 0)
        return kCapture_NoBitmap;
    if (handle)
        *handle = id;
    return kCapture_OK;
}

void CopyTaskPicture(TCaptureTask* task)
{
    // Starts as a failure so that the host is notified even when the task has no pane to copy
    // from. The handle goes through the pointer given to Capture_NewTask, which therefore has to
    // stay valid until the task is done.
    int32_t status = kCapture_NoBitmap;
    if (task->fPane && task->fPane->fMemoryDC) {
        RepaintPane(task->fPane);
        const THostRect r = PaneSize(task->fPane->fWindow);
        status = GiveBitmap(CopyPicture(task->fPane->fMemoryDC, 0, 0, r.fRight, r.fBottom), task->fBitmap);
    }
    CBrowserWnd_NotifyCaptureFinished(status, task->fId);
}

void RemoveTask(TCaptureTask* task)
{
    // Walks the links rather than the tasks, so the head of the list needs no case of its own. The
    // task is only unlinked; its memory stays until DeleteTask.
    for (TCaptureTask** link = &Area().fTasks; *link; link = &(*link)->fNext) {
        if (*link == task) {
            *link = task->fNext;
            break;
        }
    }
}

// The task must be off the list before this call, or Area().fTasks would still point at freed
// memory.
void DeleteTask(CBrowserGlue* glue, TCaptureTask* task)
{
    DeleteCaptureWindow(glue, task->fWindow, task->fPane);
    CaptureTask_Destruct(task);
    tova_std_memory_free(task);
}

// In viewer mode the snippet-card viewer renders its card into viewer
// windows; otherwise the page is loaded into page windows.
int32_t TaskWindowKind(const TCaptureTask* task)
{
    return task->fViewerMode ? kGlueWindow_HiddenViewer : kGlueWindow_HiddenPage;
}

bool Loaded(CBrowserGlue* glue, const TCaptureTask* task)
{
    // No window counts as not loaded, which leads Capture_Step to the branch that gives the task
    // up.
    if (!task->fWindow)
        return false;
    // A window that has not begun its page yet counts as done too, so the
    // page must have reached the history first (a viewer window keeps none:
    // its page must be shown).
    TBrowserProgress info{};
    const TBrowserWindow* core = task->fWindow->fCoreWindow;
    TBrowser_WindowProgressInfo(glue->fBrowser, task->fWindow->fCoreWindow, &info);
    const bool begun = task->fViewerMode ? core->fRootPane.fPageContent && !core->fRootPane.fNextContent
                                         : core->fHistory.fCurrentEntry != tova_pix_nil;
    return info.fFlags == 7 && begun;
}

// The page is loaded once at the browser window's size to learn its height,
// then again into a window as tall as the page.
void RenderTask(CBrowserGlue* glue, TCaptureTask* task)
{
    TFocusMoveInfo focus{};
    // Page height and view size must be read before the first window is deleted: the height comes
    // from its root pane, and the view falls back on the task's own pane when no window is active.
    TBrowser_FocusMoveInfo(glue->fBrowser, &task->fWindow->fCoreWindow->fRootPane, &focus, 0, 0);
    const THostRect view = glue->fActiveWindow ? PaneSize(glue->fActiveWindow->fPane) : PaneSize(task->fPane->fWindow);
    DeleteCaptureWindow(glue, task->fWindow, task->fPane);
    // If no new window can be made, these nulls remain and the next step sees a task without a
    // window.
    task->fWindow = nullptr;
    task->fPane = nullptr;
    // The picture is never shorter than the view: with a view height of 400, a page of 1500 gives
    // 1500 and a page of 300 gives 400.
    const int32_t height = focus.fPageHeight > view.fBottom ? focus.fPageHeight : view.fBottom;
    // Added in 64 bits, because offset plus page height can pass INT32_MAX and the test below has
    // to see the true sum.
    const int64_t right = int64_t{kCapture_RenderOffset} + view.fRight;
    const int64_t bottom = int64_t{kCapture_RenderOffset} + height;
    // A page taller than any window can be is not rendered: the next step
    // tells the host that no picture comes.
    if (right <= INT32_MAX && bottom <= INT32_MAX) {
        const THostRect rect{kCapture_RenderOffset, kCapture_RenderOffset, static_cast<int32_t>(right),
                             static_cast<int32_t>(bottom)};
        task->fWindow = NewCaptureWindow(glue, TaskWindowKind(task), 0, &rect, false, &task->fPane);
    }
    if (task->fWindow) {
        // The window lays the page out at its full height.
        task->fWindow->fCoreWindow->fRootPane.fScrollExtentY = focus.fPageHeight;
        Load(glue, task->fWindow, KernelText_Get(&task->fURL));
    }
    // Set whether or not a window was made, so that a task goes through this pass only once and
    // the next finished load is copied.
    task->fRendered = 1;
}

void ReleaseMailViewer()
{
    // StartViewer also calls this when its setup failed and the viewer was never started, hence
    // the test.
    if (Area().fMailViewer.fStarted)
        MailViewer_End(&Area().fMailViewer);
}

// ---- The capture window ------------------------------------------------------------------------

void LayOverlay(THostWindow host)
{
    // Must run after the capture window exists and is shown, so that the overlay ends up above it.
    // The capture goes on without an overlay if none can be created.
    const THostRect r = PaneSize(host);
    Area().fCapture.fOverlay = HostWnd_CreateChild(kOverlayClass, host, &r, true);
    if (Area().fCapture.fOverlay)
        HostWnd_BringToTop(Area().fCapture.fOverlay);
}

void ShowCaptureWindow(CBrowserGlue* glue, THostWindow host)
{
    const THostRect r = PaneSize(host);
    // Frame, pane and DIB all take the host's current size before the repaint; otherwise the
    // picture would be drawn at the old size.
    HostWnd_SetRect(Area().fCapture.fWindow->fFrame, &r);
    HostWnd_SetRect(Area().fCapture.fWindow->fPane, &r);
    (void)CPane_ResizeDIB(Area().fCapture.fPane, r.fRight, r.fBottom);
    HostWnd_Show(Area().fCapture.fWindow->fFrame, true);
    HostWnd_Show(Area().fCapture.fWindow->fPane, true);
    TBrowser_WindowSetDisplayHeight(glue->fBrowser, Area().fCapture.fWindow->fCoreWindow, 2147483647);
    RepaintPane(Area().fCapture.fPane);
    HostWnd_Invalidate(Area().fCapture.fWindow->fFrame);
}

// Copies the active page into the capture window through two page-save
// records; false when a piece cannot be moved.
bool CopyPage(CBrowserGlue* glue, TBrowserWindow* target)
{
    TBrowser* browser = glue->fBrowser;
    TBrowserPageSaveInfo written{};
    TBrowserPageSaveInfo read{};
    TBrowser_InitializePageSaveInfo(browser, &written);
    TBrowser_InitializePageSaveInfo(browser, &read);
    bool ok = true;
    TBrowserPane* root = glue->fActiveWindow ? CGlueWindow_RootPane(glue, glue->fActiveWindow) : nullptr;
    // A page that cannot be written leaves the window with what it inherited.
    // The window's page whole, its frames with it.
    if (root && TBrowser_WindowMakePageSaveInfo(browser, root->fWindow, &written, 0) == 0) {
        // Each round moves at most 1024 bytes from the written record to the read one, until the
        // writer returns 0. A negative result on either side stops the copy and makes the function
        // return false.
        char piece[kPageSavePiece];
        for (;;) {
            const int32_t n = TBrowserPageSaveInfo_Serialize(&written, kPageSave_Part, piece, kPageSavePiece);
            if (n < 0 || (n > 0 && TBrowserPageSaveInfo_Deserialize(&read, kPageSave_Part, piece, n) < 0)) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
        }
        // The target reads the record only when every piece has arrived, so a broken copy never
        // reaches it.
        if (ok)
            (void)TBrowser_WindowReadPageSaveInfo(browser, target, &read);
    }
    // Both records were initialised before the first test, so they are finalised on every path,
    // even when no page was written.
    TBrowser_FinalizePageSaveInfo(browser, &written);
    TBrowser_FinalizePageSaveInfo(browser, &read);
    return ok;
}

// Returns 0, 19 when the window cannot be made, or 20 when the page copy breaks off. The capture's
// kind is set only after both have worked, so a failed start cleans up here and leaves nothing for
// Capture_End.
int32_t StartPage(CBrowserGlue* glue, THostWindow host, int32_t activeKind)
{
    const THostRect r = PaneSize(host);
    Area().fCapture.fWindow = NewCaptureWindow(glue, kGlueWindow_HiddenPage, host, &r, false, &Area().fCapture.fPane);
    if (!Area().fCapture.fWindow)
        return 19;
    if (!CopyPage(glue, Area().fCapture.fWindow->fCoreWindow)) {
        DeleteCaptureWindow(glue, Area().fCapture.fWindow, Area().fCapture.fPane);
        Area().fCapture = TCaptureState{};
        return 20;
    }
    Area().fCapture.fKind = kCaptureKind_Page;
    ShowCaptureWindow(glue, host);
    // The overlay swallows left clicks, so Flash content goes without one and stays clickable.
    if (activeKind != TOVA_MIMEID_FLASH)
        LayOverlay(host);
    return 0;
}

// The kernel's pane is told what it shows too: a card's page is laid out as a card.
void SetPaneKind(CBrowserGlue* glue, int32_t kind)
{
    if (TBrowserPane* root = CGlueWindow_RootPane(glue, Area().fCapture.fWindow))
        root->fKindWord = kind;
}

// Each step runs only while `result` is 0: set up the viewer, start it, load the content, then
// give it a size and lay it out. The pane kind is set before loading because the layout depends on
// it. A load's own error code is returned unchanged.
int32_t StartViewer(CBrowserGlue* glue, THostWindow host, int32_t kind)
{
    const THostRect r = PaneSize(host);
    Area().fCapture.fWindow = NewCaptureWindow(glue, kGlueWindow_HiddenViewer, host, &r, false, &Area().fCapture.fPane);
    if (!Area().fCapture.fWindow)
        return 19;
    int32_t result = 0;
    if (kind == kCaptureKind_Mail) {
        Area().fCapture.fWindow->fPaneKind = 2;
        SetPaneKind(glue, 2);
        result = MailViewer_Setup(&Area().fMailViewer) ? 0 : 19;
        if (result == 0) {
            MailViewer_Start(&Area().fMailViewer);
            result = MailRender_Load(glue, &Area().fMailViewer, r.fRight);
        }
        if (result == 0) {
            MailViewer_SetSize(&Area().fMailViewer, r.fRight, r.fBottom);
            MailViewer_Layout(&Area().fMailViewer);
        }
    } else {
        Area().fCapture.fWindow->fPaneKind = 1;
        SetPaneKind(glue, 1);
        // The card's display preferences: images shown.
        TBrowserPrefSet prefs;
        TBrowserPrefSet_Initialize(&prefs, 0);
        const bool set = TBrowserPrefSet_SetInteger(&prefs, 4, -1) && TBrowserPrefSet_SetInteger(&prefs, 70, 0);
        // The preferences are applied only if both values could be stored, while the set is
        // finalised either way.
        if (set)
            TBrowser_SetPref(glue->fBrowser, &prefs);
        TBrowserPrefSet_Finalize(&prefs);
        result = set ? 0 : 19;
        if (result == 0)
            result = MailViewer_Setup(&Area().fMailViewer) ? 0 : 19;
        if (result == 0) {
            MailViewer_Start(&Area().fMailViewer);
            result = CardRender_Load(glue, &Area().fMailViewer);
        }
        if (result == 0) {
            MailViewer_SetSize(&Area().fMailViewer, r.fRight, r.fBottom);
            MailViewer_Layout(&Area().fMailViewer);
        }
    }
    // One exit undoes every failure, however far the start got. fKind is still unset at this
    // point, so Capture_End would not release the window or the viewer.
    if (result != 0) {
        CardRender_Clear();
        ReleaseMailViewer();
        DeleteCaptureWindow(glue, Area().fCapture.fWindow, Area().fCapture.fPane);
        Area().fCapture = TCaptureState{};
        return result;
    }
    // From here on Capture_End is responsible for the window and the viewer.
    Area().fCapture.fKind = kind;
    ShowCaptureWindow(glue, host);
    LayOverlay(host);
    return 0;
}

// Works without a glue window or core: page and scale are noted from the open viewer and a plain
// child window is shown. Returns 1 without a viewer and 19 when the window cannot be made.
int32_t StartPDF(THostWindow host)
{
    TPDFViewer* viewer = OperatorGlue_PDFViewer();
    if (!viewer)
        return 1;
    RegisterClasses();
    Area().fCapture.fPDFPage = viewer->fPage;
    Area().fCapture.fPDFScale = viewer->fScale;
    const THostRect r = PaneSize(host);
    Area().fCapture.fPDFWindow = HostWnd_CreateChild(kPDFClass, host, &r, true);
    if (!Area().fCapture.fPDFWindow)
        return 19;
    HostWnd_BringToTop(Area().fCapture.fPDFWindow);
    HostWnd_Invalidate(Area().fCapture.fPDFWindow);
    Area().fCapture.fKind = kCaptureKind_PDF;
    return 0;
}

}  // namespace

// ---- Background capture ----------------------------------------------------------------

const TCaptureTask* Capture_Tasks() { return Area().fTasks; }

// Returns the new task's id, or -1 on any failure. `bitmap` is kept, not filled here: the handle
// is written when the picture is copied in a later step.
int32_t Capture_NewTask(CBrowserGlue* glue, int32_t* bitmap, const char* url)
{
    // Only one background task runs at a time; a second request is refused, not queued.
    if (Area().fTasks)
        return -1;
    TKernelText encoded{};
    if (!EncodeDoubleByteURL(url ? url : "", &encoded))
        return -1;
    TCaptureTask* task = nullptr;
    {
        TovaMemoryFromScope from(kMemoryFrom_Capture);
        task = static_cast<TCaptureTask*>(tova_std_memory_alloc(sizeof(TCaptureTask)));
    }
    if (!task) {
        // Until the text is handed to the task below, it belongs to this function and has to be
        // freed by hand.
        KernelText_Free(&encoded);
        return -1;
    }
    CaptureTask_Construct(task);
    task->fViewerMode = ClipaViewer_HoldsCard(&glue->fClipaViewer) ? 1 : 0;
    if (task->fViewerMode) {
        // The card the viewer holds is what is rendered, not the URL.
        KernelText_Free(&encoded);
        const char* location = ClipaViewer_Location(&glue->fClipaViewer);
        (void)KernelText_Set(&encoded, location, static_cast<int32_t>(std::strlen(location)));
    }
    // The task holds the text from here on, so the failure path below goes through
    // CaptureTask_Destruct and does not free `encoded` itself.
    task->fURL = encoded;
    const THostRect size = PaneSize(GetBrowserWnd()->fWindow);
    task->fWindow = NewCaptureWindow(glue, TaskWindowKind(task), 0, &size, false, &task->fPane);
    if (!task->fWindow) {
        CaptureTask_Destruct(task);
        tova_std_memory_free(task);
        return -1;
    }
    Load(glue, task->fWindow, KernelText_Get(&task->fURL));
    // The id is taken and the task linked only once nothing can fail any more, so a failed attempt
    // uses up no number and Capture_Step never meets a half-made task.
    task->fId = Area().fNextTaskId++;
    task->fBitmap = bitmap;
    task->fStartTick = HostWnd_TickCount();
    Area().fTasks = task;
    return task->fId;
}

// Returns true while work remains. A task needs several calls: one that finds the first load done
// and starts the tall render, then further calls that count down once that load is done too.
bool Capture_Step(CBrowserGlue* glue)
{
    if (!Area().fTasks)
        return false;
    // A nested call, for instance from a message handled during a step, must not walk the list
    // while the outer call changes it. It answers true because the work is still going on.
    if (Area().fStepping)
        return true;
    if (glue->fCloseRequest) {
        // The request is used up here, so it cancels the present captures and not the next one.
        glue->fCloseRequest = 0;
        Capture_DeleteAllTasks(glue);
        return false;
    }
    Area().fStepping = 1;
    for (TCaptureTask* task = Area().fTasks; task;) {
        // Read in advance, because the task may be freed before the loop moves on.
        TCaptureTask* next = task->fNext;
        if (Loaded(glue, task)) {
            if (!task->fRendered) {
                RenderTask(glue, task);
            } else if (--task->fCountdown <= 0) {
                // Reached when the countdown runs out: from 3, two loaded steps lower it to 2 and
                // 1 and the third copies. The task leaves the list before the host is notified, so
                // a host that reacts by asking for a new capture is not refused, and one that
                // deletes all tasks does not free this one twice.
                RemoveTask(task);
                CopyTaskPicture(task);
                DeleteTask(glue, task);
            }
        } else if (!task->fWindow) {
            // The render window could not be made: nothing will come.
            RemoveTask(task);
            // The notification needs the id, so it comes before the task is freed.
            CBrowserWnd_NotifyCaptureFinished(kCapture_NoBitmap, task->fId);
            DeleteTask(glue, task);
        }
        task = next;
    }
    Area().fStepping = 0;
    return Area().fTasks != nullptr;
}

void Capture_DeleteAllTasks(CBrowserGlue* glue)
{
    // Each task is unlinked before it is deleted, so the list never holds a freed one. The tasks
    // are dropped without copying a picture.
    while (TCaptureTask* task = Area().fTasks) {
        Area().fTasks = task->fNext;
        DeleteTask(glue, task);
    }
    if (Area().fCapture.fKind != kCaptureKind_None)
        (void)Capture_End(glue);
    // Comes last, since the windows made from these classes have to be gone first.
    UnregisterClasses();
}

// Returns 0 when a picture is taken or on its way, 19 when the PDF picture fails, 30 for PDF
// content that PDF_Check does not accept, and 23 when no task could be made, which includes one
// already running. `taskId` may be null.
int32_t Capture_GetContentsCapture(CBrowserGlue* glue, int32_t* bitmap, const char* url, int32_t* taskId)
{
    CBrowserWnd* wnd = GetBrowserWnd();
    if (PDF_Check(glue)) {
        // The PDF is drawn by the plug-in window: its picture is taken at once.
        const THostRect size = glue->fActiveWindow ? PaneSize(glue->fActiveWindow->fPane) : THostRect{};
        // Without a key target there is no source, and CopyPicture then returns a surface of the
        // right size with nothing drawn on it.
        plat::gfx::DrawContext* source = wnd->fKeyTarget ? plat::gfx::ContextNewForWindow(wnd->fKeyTarget) : nullptr;
        const int32_t status = GiveBitmap(CopyPicture(source, 0, 0, size.fRight, size.fBottom), bitmap);
        plat::gfx::ContextDelete(source);
        if (status != kCapture_OK)
            return 19;
        (void)HostWnd_SetTimer(wnd->fWindow, kBrowserTimer_CaptureDone, 0);
        // No task exists for a PDF, so the id is 0 and the done timer stands in for the steps.
        if (taskId)
            *taskId = 0;
        return 0;
    }
    const int32_t kind = CBrowserGlue_ActiveContentKind(glue);
    if (kind == TOVA_MIMEID_PDF || kind == TOVA_MIME_PDF_VIEWER_1 || kind == TOVA_MIME_PDF_VIEWER_2)
        return 30;
    const int32_t id = Capture_NewTask(glue, bitmap, url);
    if (id < 0)
        return 23;
    // The page is loaded again in the background: the shown load stops.
    if (TBrowserWindow* core = ActiveCore(glue))
        TBrowser_WindowAbort(glue->fBrowser, core);
    (void)HostWnd_SetTimer(wnd->fWindow, kBrowserTimer_Capture, 100);
    if (taskId)
        *taskId = id;
    return 0;
}

// ---- Capture inside the host's window ---------------------------------------------------

const TCaptureState* Capture_State() { return &Area().fCapture; }
const TMailViewer* Capture_MailViewer() { return &Area().fMailViewer; }

// Returns 0 or the error code of the start function chosen. A null host means that the shown
// capture is to end.
int32_t Capture_Start(CBrowserGlue* glue, THostWindow host)
{
    if (!host)
        return Capture_End(glue);
    // A capture still shown ends first, so that its windows and viewers do
    // not outlive the state that knows them.
    if (Area().fCapture.fKind != kCaptureKind_None)
        (void)Capture_End(glue);
    RegisterClasses();
    // Capture_End has already cleared the state if a capture was shown; this also clears what a
    // failed start may have left, such as the host or the PDF page.
    Area().fCapture = TCaptureState{};
    Area().fCapture.fHost = host;
    const int32_t kind = CBrowserGlue_ActiveContentKind(glue);
    if (kind == TOVA_MIMEID_PDF || kind == TOVA_MIME_PDF_VIEWER_1)
        return StartPDF(host);
    if (kind == TOVA_MIME_HTML_MAIL)
        return StartViewer(glue, host, kCaptureKind_Mail);
    if (kind == TOVA_MIME_SNIPPET_CARD)
        return StartViewer(glue, host, kCaptureKind_Card);
    return StartPage(glue, host, kind);
}

// fKind decides what has to be released. It can be called without a capture: nothing is destroyed,
// the state is reset and 0 is returned.
int32_t Capture_End(CBrowserGlue* glue)
{
    switch (Area().fCapture.fKind) {
    case kCaptureKind_Page: DeleteCaptureWindow(glue, Area().fCapture.fWindow, Area().fCapture.fPane); break;
    case kCaptureKind_Card:
        DeleteCaptureWindow(glue, Area().fCapture.fWindow, Area().fCapture.fPane);
        ReleaseMailViewer();
        CardRender_Clear();
        break;
    case kCaptureKind_Mail:
        DeleteCaptureWindow(glue, Area().fCapture.fWindow, Area().fCapture.fPane);
        ReleaseMailViewer();
        break;
    case kCaptureKind_PDF: HostWnd_Destroy(Area().fCapture.fPDFWindow); break;
    default: break;
    }
    // Exists for mail, cards and pages other than Flash, so it is tested apart from the kind.
    if (Area().fCapture.fOverlay)
        HostWnd_Destroy(Area().fCapture.fOverlay);
    Area().fCapture = TCaptureState{};
    return 0;
}

// `moved` reports the distance really travelled, which is less than `dy` at the end of the page:
// from 100, a scroll by 50 that stops at 120 gives 20. It stays 0 for a PDF or without a window.
int32_t Capture_ScrollContent(CBrowserGlue* glue, int32_t dy, int32_t* moved)
{
    *moved = 0;
    if (Area().fCapture.fKind == kCaptureKind_PDF) {
        Area().fCapture.fLastY = 0;
        return 0;
    }
    if (!Area().fCapture.fWindow || !Area().fCapture.fWindow->fCoreWindow)
        return 0;
    TBrowser* browser = glue->fBrowser;
    TBrowserWindow* core = Area().fCapture.fWindow->fCoreWindow;
    TBrowserPane* pane = TBrowser_WindowRootPane(browser, core);
    TBrowser_PaneScrollBy(browser, pane, 0, dy);
    *moved = pane->fScrollY - Area().fCapture.fLastY;
    // Becomes the starting point for the next call's distance.
    Area().fCapture.fLastY = pane->fScrollY;
    // Lets the page work on after the scroll, but for at most 100 rounds, so that a page that
    // stays busy cannot hold up the host.
    for (int32_t round = 0; round < kProgressRounds; ++round) {
        if (TBrowser_WindowProgress(browser, core) == kProgressIdle)
            break;
    }
    RepaintPane(Area().fCapture.fPane);
    HostWnd_Invalidate(Area().fCapture.fWindow->fFrame);
    return 0;
}

// ---- The bitmaps handed to the host -------------------------------------------------------

plat::gfx::Surface* CaptureBitmap_Surface(int32_t id) { return plat::gfx::BitmapHandleSurface(id); }

// Ends the life of a handle made by GiveBitmap; nothing else here deletes one, so the host has to
// call this for each picture it received.
void CaptureBitmap_Delete(int32_t id) { (void)plat::gfx::BitmapHandleDelete(id); }
