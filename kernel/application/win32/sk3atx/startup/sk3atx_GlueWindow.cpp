// Host layer: the browser windows of the glue and their list.
//
// The host knows each listed window by a 32-bit id from the glue's id table,
// never by its address; an id is not given out again while the library is
// loaded, so a stale id from the host finds no window.
#include "generation.h"
#include "package/brek/brek_operator_glue.h"
#include "package/brek/package/flash3/brek_flash3.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/display/sk3atx_Display.h"
#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libinet/tova_inet_scheme.h"
#include "tova/libtova/tank/tova_memory.h"

#include <cstdio>
#include <cstring>

namespace {

// Creates, lists, activates, replaces and closes the glue's browser windows. A window is a frame
// with a drawing pane inside, bound to a core window; it gets its id while being built and enters
// fWindows separately, through CBrowserGlue_AddWindow. Closing runs the other way: the closing
// hook, removal from the list, activation of a successor, then CGlueWindow_Delete. The list, the
// id table and fActiveWindow live in the glue. The host is told of list changes by id, so a window
// must keep its id until those notifications are sent.
char gGlueWindowClass[64];

const char* GlueWindowClass()
{
    // An empty name means the class is not set up yet, so the first window made builds the name
    // and registers it. Later calls return the same buffer.
    if (gGlueWindowClass[0] == 0) {
        std::snprintf(gGlueWindowClass, sizeof(gGlueWindowClass), "Sk3AtxGlueWindow:%d",
                      Kernel_Generation().fVersionId);
        (void)HostWnd_RegisterClass(gGlueWindowClass, HostWnd_DefaultProc);
    }
    return gGlueWindowClass;
}

// Takes the first free table entry for the window; false when the table is full. The id comes from
// a running counter and not from the entry's position, so a reused entry gets a new id: with the
// counter at 5 the window gets 5 and the counter moves to 6.
bool AssignId(CBrowserGlue* glue, CGlueWindow* window)
{
    for (TGlueWindowIdEntry& entry : glue->fWindowIds) {
        if (entry.fWindow)
            continue;
        entry.fWindow = window;
        entry.fId = glue->fNextWindowId++;
        // Ids have to stay above zero, because 0 stands for no window and
        // CBrowserGlue_WindowFromId turns away anything below 1.
        if (glue->fNextWindowId <= 0)
            glue->fNextWindowId = 1;
        window->fId = entry.fId;
        return true;
    }
    return false;
}

void ReleaseId(CBrowserGlue* glue, CGlueWindow* window)
{
    for (TGlueWindowIdEntry& entry : glue->fWindowIds) {
        if (entry.fWindow == window)
            entry = TGlueWindowIdEntry{};
    }
}

// A new window object with its frame and pane inside `parent`; none on failure.
CGlueWindow* NewGlueWindow(CBrowserGlue* glue, int32_t kind, THostWindow parent, const THostRect* rect, bool visible)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TIDE_WND);
    // Zeroed memory matters here: CGlueWindow_Delete may run on a half-built window and tells from
    // the null fields what was never made.
    auto* window = static_cast<CGlueWindow*>(tova_std_memory_zeroalloc(sizeof(CGlueWindow)));
    if (!window)
        return nullptr;
    window->fKind = kind;
    window->fKind2 = kind;
    // Nothing but the memory exists at this point, so a full id table needs no more than a plain
    // free.
    if (!AssignId(glue, window)) {
        tova_std_memory_free(window);
        return nullptr;
    }
    window->fFrame = HostWnd_CreateChild(GlueWindowClass(), parent, rect, visible);
    // The pane's rectangle is relative to the frame, so it keeps the size and starts at zero: a
    // frame of 10, 20, 330, 260 gives a pane of 0, 0, 320, 240.
    const THostRect inner{0, 0, rect->fRight - rect->fLeft, rect->fBottom - rect->fTop};
    // The page is drawn in a drawing pane of the frame, as the core's panes are.
    CPane* pane = window->fFrame ? CPane_New(window->fFrame, &inner, visible, Display_Offscreen(), Display_Depth()) : nullptr;
    if (pane) {
        pane->fKind = kPaneKind_TopInFrame;
        pane->fOwner = window->fFrame;
    }
    window->fPane = pane ? pane->fWindow : 0;
    window->fPaneObject = pane;
    // From here on the window owns an id and perhaps a frame, so a failure goes through
    // CGlueWindow_Delete, which gives back whatever was made.
    if (!window->fFrame || !window->fPane) {
        CGlueWindow_Delete(glue, window);
        return nullptr;
    }
    window->fCreated = 1;
    return window;
}

// The browser window's client area with its height scaled by the zoom rate; the width stays. Rates
// 0, 1 and 2 multiply the height by 8, 4 and 2, rates 4, 5 and 6 take three, two and one quarters
// of it, and any other rate leaves it alone. The quarter is rounded down first: a height of 402 at
// rate 4 gives 3 * 100 = 300.
THostRect PageRect(CBrowserGlue* glue)
{
    THostRect rect = HostWnd_ClientRect(GetBrowserWnd()->fWindow);
    const int32_t height = rect.fBottom - rect.fTop;
    const int32_t zoom = glue->fSettings.fZoomRate;
    static constexpr int32_t kEnlarge[] = {8, 4, 2};
    if (zoom >= 0 && zoom <= 2)
        rect.fBottom = rect.fTop + height * kEnlarge[zoom];
    else if (zoom >= 4 && zoom <= 6)
        rect.fBottom = rect.fTop + (7 - zoom) * (height / 4);
    return rect;
}

// Ties a new core window to its host window in both directions. CGlueWindow_Delete undoes this, so
// it must run on a window whose frame and pane exist.
void BindCoreWindow(CGlueWindow* window, TBrowserWindow* core)
{
    window->fCoreWindow = core;
    (void)TAWSWindowEventListener_Initialize(&window->fListener, core);
    // The frame keeps the address of a member of the window, so the window's memory has to outlive
    // the frame. CGlueWindow_Delete destroys the frame before it frees the window.
    HostWnd_SetUserData(window->fFrame, reinterpret_cast<uintptr_t>(&window->fListener));
    TPLPlate_SetHostWindow(&core->fRootPane, window);
    if (CPane* pane = CPane_FromWindow(window->fPane))
        TBrowserPane_AttachHostPane(CBrowserGlue_Browser(GetBrowserGlue()), &core->fRootPane, pane);
}

}  // namespace

int32_t CGlueWindow_Id(const CGlueWindow* window)
{
    return window ? window->fId : 0;
}

// Finds a window by the id the host sent; none for zero, negative or released ids. The table also
// covers windows that have an id but are not in fWindows.
CGlueWindow* CBrowserGlue_WindowFromId(CBrowserGlue* glue, int32_t id)
{
    if (id <= 0)
        return nullptr;
    for (const TGlueWindowIdEntry& entry : glue->fWindowIds) {
        if (entry.fWindow && entry.fId == id)
            return entry.fWindow;
    }
    return nullptr;
}

TBrowserPane* CGlueWindow_RootPane(CBrowserGlue* glue, const CGlueWindow* window)
{
    return window && window->fCoreWindow ? TBrowser_WindowRootPane(glue->fBrowser, window->fCoreWindow) : nullptr;
}

// Makes a page window without listing or activating it. `opener` works both ways: on entry it may
// hold the core window to inherit from, on success it receives the new core window. On failure it
// is left as it was.
CGlueWindow* CBrowserGlue_CreatePageWindow(CBrowserGlue* glue, TBrowserWindow** opener)
{
    CBrowserWnd* wnd = GetBrowserWnd();
    if (!wnd->fWindow || !glue->fStarted)
        return nullptr;
    // Read before the new window is made, because it is needed further down to pause the movies of
    // the window being left.
    TBrowserPane* activeRoot = GetGlueBrowserRootPane();
    const THostRect rect = PageRect(glue);
    CGlueWindow* window = NewGlueWindow(glue, kGlueWindow_Page, wnd->fWindow, &rect, true);
    if (!window)
        return nullptr;
    TBrowserWindow* core = TBrowser_WindowNewWithInherit(
        glue->fBrowser, window, reinterpret_cast<void*>(static_cast<uintptr_t>(window->fFrame)),
        reinterpret_cast<void*>(static_cast<uintptr_t>(window->fPane)), opener ? *opener : nullptr);
    // No core window is bound yet, so the delete takes down just the frame, the pane and the id.
    if (!core) {
        CGlueWindow_Delete(glue, window);
        return nullptr;
    }
    BindCoreWindow(window, core);
    if (opener)
        *opener = core;
    TBrowser_WindowSetProgressiveDisplayMode(glue->fBrowser, core, 0);
    // The movies of the window left behind pause, to resume on return.
    if (activeRoot && activeRoot->fWindow)
        TFlashLitePlugin_BREK_PauseForNewWindow(glue->fBrowser, activeRoot->fWindow);
    (void)CBrowserGlue_SetWindowVPMode(glue, core, glue->fVPMode);
    return window;
}

// The viewer counterpart of CBrowserGlue_CreatePageWindow: `out` is purely an output, nothing is
// inherited, and neither the movies nor the pointer mode are touched.
CGlueWindow* CBrowserGlue_CreateViewerWindow(CBrowserGlue* glue, TBrowserWindow** out)
{
    CBrowserWnd* wnd = GetBrowserWnd();
    if (!wnd->fWindow || !glue->fStarted)
        return nullptr;
    const THostRect rect = PageRect(glue);
    CGlueWindow* window = NewGlueWindow(glue, kGlueWindow_Viewer, wnd->fWindow, &rect, true);
    if (!window)
        return nullptr;
    TBrowserWindow* core =
        TBrowser_NewViewerWindow(glue->fBrowser, window, reinterpret_cast<void*>(static_cast<uintptr_t>(window->fFrame)),
                                 reinterpret_cast<void*>(static_cast<uintptr_t>(window->fPane)));
    if (!core) {
        CGlueWindow_Delete(glue, window);
        return nullptr;
    }
    BindCoreWindow(window, core);
    if (out)
        *out = core;
    return window;
}

CGlueWindow* CBrowserGlue_CreateListedWindow(CBrowserGlue* glue, bool viewer, TBrowserWindow** out)
{
    // Starts as null because the page path reads it as the opener; a listed page window therefore
    // inherits from no other window.
    TBrowserWindow* core = nullptr;
    CGlueWindow* window =
        viewer ? CBrowserGlue_CreateViewerWindow(glue, &core) : CBrowserGlue_CreatePageWindow(glue, &core);
    // A window that finds no room in the list is deleted again together with its core window, and
    // the caller gets null in both results.
    if (window && CBrowserGlue_AddWindow(glue, window) < 0) {
        CGlueWindow_Delete(glue, window);
        window = nullptr;
    }
    if (out)
        *out = window ? core : nullptr;
    return window;
}

// Frees a window and what it owns. The list and fActiveWindow are not touched here, so a listed
// window must go through CBrowserGlue_RemoveWindow first, as CBrowserGlue_CloseWindow does.
void CGlueWindow_Delete(CBrowserGlue* glue, CGlueWindow* window)
{
    if (!window)
        return;
    // A core window still bound ends first: it holds this window as its host
    // and draws into its pane, both gone below.
    window->fListener = TAWSEventListener{};
    if (window->fCoreWindow)
        TBrowser_WindowDelete(glue->fBrowser, window->fCoreWindow);
    window->fCoreWindow = nullptr;
    // A download that came from this window goes on without its page log.
    if (glue->fDownload.fWindow == window)
        glue->fDownload.fWindow = nullptr;
    // The pane object goes first; the frame takes any other window with it.
    CPane_Delete(window->fPaneObject ? window->fPaneObject : CPane_FromWindow(window->fPane));
    window->fPaneObject = nullptr;
    window->fPane = 0;
    HostWnd_Destroy(window->fFrame);
    KernelText_Free(&window->fLocation);
    // The id must be released before the memory is freed, or the table would go on handing out a
    // dangling pointer for it.
    ReleaseId(glue, window);
    tova_std_memory_free(window);
}

int32_t CBrowserGlue_ListIndexOf(const CBrowserGlue* glue, const CGlueWindow* window)
{
    for (int32_t i = 0; i < glue->fWindowCount; ++i) {
        if (glue->fWindows[i] == window)
            return i;
    }
    return -1;
}

// Appends the window and tells the host; returns its index, or -1 when the list is full. Ownership
// stays with the caller on failure.
int32_t CBrowserGlue_AddWindow(CBrowserGlue* glue, CGlueWindow* window)
{
    if (glue->fWindowCount > kGlueWindow_MaxListed - 1) {
        TOVA_ASSERT_MSG(false, "FALSE");
        return -1;
    }
    glue->fWindows[glue->fWindowCount] = window;
    // The index is the count before it grows: the third window gets index 2. The list is complete
    // before the host is notified.
    const int32_t index = glue->fWindowCount++;
    CBrowserWnd_NotifyAddNewWindow(CGlueWindow_Id(window), "", "");
    return index;
}

// Takes the window out of the list without deleting it or changing fActiveWindow; false when it
// was not listed.
bool CBrowserGlue_RemoveWindow(CBrowserGlue* glue, CGlueWindow* window)
{
    const int32_t index = CBrowserGlue_ListIndexOf(glue, window);
    if (index < 0)
        return false;
    // Closes the gap so that the order is kept: removing A from A, B, C leaves B, C and a null in
    // the third place.
    for (int32_t i = index; i + 1 < glue->fWindowCount; ++i)
        glue->fWindows[i] = glue->fWindows[i + 1];
    glue->fWindows[--glue->fWindowCount] = nullptr;
    // The window must still be alive and hold its id here, since the host is told which one went.
    CBrowserWnd_NotifyDeleteWindow(CGlueWindow_Id(window));
    return true;
}

// Brings a listed window to the front and tells the host and then the core windows; returns 0 for
// null or an unlisted window.
int32_t CBrowserGlue_ActivateWindow(CBrowserGlue* glue, CGlueWindow* window)
{
    if (!window || CBrowserGlue_ListIndexOf(glue, window) < 0)
        return 0;
    glue->fActiveWindow = window;
    HostWnd_BringToTop(window->fFrame);
    // CBrowserGlue_ActivateMostRecent compares these ticks to choose a successor; 0 marks a window
    // that was never activated.
    window->fLastActivationTick = HostWnd_TickCount();
    HostWnd_Invalidate(window->fFrame);
    CBrowserWnd_UpdateScrollIndicators();
    CBrowserWnd_UpdateHistoryIndicators();
    CBrowserWnd_NotifyChangeActiveWindow(CGlueWindow_Id(window));
    // The host may have closed windows from inside the notification.
    for (int32_t i = 0; i < glue->fWindowCount; ++i) {
        // After the notification `window` may already be freed, so it is compared by address and
        // no longer dereferenced.
        CGlueWindow* listed = glue->fWindows[i];
        if (!listed->fCoreWindow)
            continue;
        if (listed == window)
            glue->fClass->fWindowShown(glue, listed->fCoreWindow);
        else
            glue->fClass->fWindowHidden(glue, listed->fCoreWindow);
    }
    return 1;
}

int32_t CBrowserGlue_ActivateIndex(CBrowserGlue* glue, int32_t index)
{
    if (index < 0 || index >= glue->fWindowCount)
        return 0;
    return CBrowserGlue_ActivateWindow(glue, glue->fWindows[index]);
}

// Picks the listed window with the highest activation tick: of 0, 500 and 900 the last wins, and
// on a tie the earlier in the list. If none was ever activated, the first in the list is taken.
void CBrowserGlue_ActivateMostRecent(CBrowserGlue* glue)
{
    if (glue->fWindowCount == 0)
        return;
    CGlueWindow* best = nullptr;
    for (int32_t i = 0; i < glue->fWindowCount; ++i) {
        CGlueWindow* w = glue->fWindows[i];
        if (w->fLastActivationTick != 0 && (!best || w->fLastActivationTick > best->fLastActivationTick))
            best = w;
    }
    if (best)
        (void)CBrowserGlue_ActivateWindow(glue, best);
    else
        (void)CBrowserGlue_ActivateIndex(glue, 0);
}

// Closes a window for good, listed or not; the pointer is invalid afterwards.
void CBrowserGlue_CloseWindow(CBrowserGlue* glue, CGlueWindow* window)
{
    if (!window)
        return;
    if (glue->fClass && glue->fClass->fWindowClosing)
        glue->fClass->fWindowClosing(glue, window);
    // The window leaves the list before a successor is sought, otherwise it would win itself,
    // having the latest tick.
    if (CBrowserGlue_RemoveWindow(glue, window) && glue->fActiveWindow == window) {
        glue->fActiveWindow = nullptr;
        CBrowserGlue_ActivateMostRecent(glue);
    }
    // Catches an active window that was not in the list, for which the branch above did not run.
    if (glue->fActiveWindow == window)
        glue->fActiveWindow = nullptr;
    CGlueWindow_Delete(glue, window);
}

void CBrowserGlue_CloseAllWindows(CBrowserGlue* glue)
{
    // Working from the end means no entries have to shift, and CBrowserGlue_CloseWindow shortens
    // the list in each round.
    while (glue->fWindowCount > 0) {
        CGlueWindow* last = glue->fWindows[glue->fWindowCount - 1];
        // The active window goes last of all without another window taking
        // its place in between.
        if (last == glue->fActiveWindow)
            glue->fActiveWindow = nullptr;
        CBrowserGlue_CloseWindow(glue, last);
    }
    glue->fActiveWindow = nullptr;
}

// Windows showing mail or a clip are closed through the mailbox or viewer that runs them, and
// others directly. `window` must not be null.
void CBrowserGlue_CloseByContent(CBrowserGlue* glue, CGlueWindow* window)
{
    if (window->fPaneKind == 2)
        HTMLMailBox_CloseView(&glue->fMailBox);
    else if (window->fPaneKind == 1)
        ClipaViewer_CloseView(&glue->fClipaViewer);
    else
        CBrowserGlue_CloseWindow(glue, window);
}

// Closes a listed window on request but refuses when it is the last one left; returns 1 when the
// close was carried out.
int32_t CBrowserGlue_CloseBrowserWindow(CBrowserGlue* glue, CGlueWindow* window)
{
    if (glue->fWindowCount <= 1 || !window || CBrowserGlue_ListIndexOf(glue, window) < 0)
        return 0;
    CBrowserGlue_CloseByContent(glue, window);
    return 1;
}

// Puts the new window in the old one's place in the list. The old window is not deleted and stays
// the caller's to dispose of; it must still have its id for the notification.
void CBrowserGlue_ReplaceWindow(CBrowserGlue* glue, CGlueWindow* oldWindow, CGlueWindow* newWindow)
{
    const int32_t index = CBrowserGlue_ListIndexOf(glue, oldWindow);
    if (index < 0 || !newWindow)
        return;
    glue->fWindows[index] = newWindow;
    CBrowserWnd_NotifyWindowReplace(CGlueWindow_Id(oldWindow), CGlueWindow_Id(newWindow));
    if (newWindow->fCoreWindow) {
        const char* title = TBrowser_WindowRootPaneTitle(glue->fBrowser, newWindow->fCoreWindow);
        const char* url = TBrowser_WindowRootPaneURL(glue->fBrowser, newWindow->fCoreWindow);
        CBrowserWnd_NotifyWindowURL(CGlueWindow_Id(newWindow), title, url);
    }
    // Comes after the swap, because CBrowserGlue_ActivateWindow refuses a window that is not
    // listed.
    if (glue->fActiveWindow == oldWindow)
        (void)CBrowserGlue_ActivateWindow(glue, newWindow);
}

CGlueWindow* CBrowserGlue_FindByCoreWindow(CBrowserGlue* glue, const TBrowserWindow* coreWindow)
{
    for (int32_t i = 0; i < glue->fWindowCount; ++i) {
        if (glue->fWindows[i]->fCoreWindow == coreWindow)
            return glue->fWindows[i];
    }
    return nullptr;
}

// Compares the stored location byte for byte, so addresses that differ in case or a trailing slash
// do not match. The first match in list order wins.
CGlueWindow* CBrowserGlue_FindByLocation(CBrowserGlue* glue, const char* url)
{
    for (int32_t i = 0; i < glue->fWindowCount; ++i) {
        if (std::strcmp(KernelText_Get(&glue->fWindows[i]->fLocation), url) == 0)
            return glue->fWindows[i];
    }
    return nullptr;
}

// The content type of what the user is looking at: -1 without an active window, 0 when the pane
// has no content. Special pane kinds answer directly, without asking the core.
int32_t CBrowserGlue_ActiveContentKind(CBrowserGlue* glue)
{
    CGlueWindow* active = glue->fActiveWindow;
    if (!active)
        return -1;
    if (active->fPaneKind == 1)
        return TOVA_MIME_SNIPPET_CARD;
    if (active->fPaneKind == 2)
        return TOVA_MIME_HTML_MAIL;
    TBrowserPane* root = CGlueWindow_RootPane(glue, active);
    TFocusMoveInfo info{};
    if (root)
        TBrowser_FocusMoveInfo(glue->fBrowser, root, &info, 0, 0);
    // In a page with frames the focused pane decides; without one the root pane does.
    TBrowserPane* pane = info.fPane ? info.fPane : root;
    TContent* content = pane ? TBrowser_PaneContent(glue->fBrowser, pane) : nullptr;
    return content ? TContent_ContentType(content) : 0;
}

// Sets the pointer mode of one core window. A nonzero mode switches automatic focus off and moves
// the pointer to the focus; mode 0 switches it back on and focuses what lies at the pointer.
int32_t CBrowserGlue_SetWindowVPMode(CBrowserGlue* glue, TBrowserWindow* window, int32_t mode)
{
    TBrowser* browser = glue->fBrowser;
    PlateVP_SetWindowMode(browser, window, mode);
    TVirtualPointer* pointer = VirtualPointer_Get(browser);
    VirtualPointer_Reset(pointer, window);
    if (mode != 0) {
        TBrowser_WindowSetAutoSetFocus(browser, window, 0);
        return VirtualPointer_MoveToFocus(pointer, window);
    }
    TBrowser_WindowSetAutoSetFocus(browser, window, 1);
    return VirtualPointer_FocusAtPointer(pointer, window);
}

// Applies the glue's mode to the listed windows from last to first, so the result comes from the
// lowest-indexed one with a core window, or is 0 if there is none.
int32_t CBrowserGlue_ApplyVPMode(CBrowserGlue* glue)
{
    int32_t result = 0;
    for (int32_t i = glue->fWindowCount - 1; i >= 0; --i) {
        if (glue->fWindows[i]->fCoreWindow)
            result = CBrowserGlue_SetWindowVPMode(glue, glue->fWindows[i]->fCoreWindow, glue->fVPMode);
    }
    return result;
}

void GlueWindow_UnregisterClass()
{
    if (gGlueWindowClass[0] != 0) {
        HostWnd_UnregisterClass(gGlueWindowClass);
        // Clearing the name lets GlueWindowClass register the class again for a later window.
        gGlueWindowClass[0] = 0;
    }
}
