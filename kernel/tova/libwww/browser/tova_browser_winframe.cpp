// Browser core: a window's frame focus moves, page re-makes, user contents and magnified drawing.
#include "tova/libwww/browser/tova_browser_winframe.h"

#include "tova/libinet/content/tova_usercontent.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_renovate.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_winops.h"

namespace {

// Takes a null browser, since callers such as TBrowser_WindowReadUserContent pass theirs on
// untested.
void Wake(TBrowser* browser)
{
    if (browser)
        TBrowser_WakeUpApplication(browser);
}

// Inside: only round the frames of the focus's inline frame (the split frames).
constexpr tova_bool kAllFrames = tova_false;
constexpr tova_bool kSplitFrames = tova_true;

// A pane of another window is in no frame of this one.
bool IsWindowsPane(const TBrowserWindow* window, const TBrowserPane* pane)
{
    return window && pane && pane->fWindow == window;
}

// One body for the four next and previous searches. The pane is checked before either walk starts,
// so a pane of another window gives none instead of a walk through the wrong tree.
TBrowserPane* Search(TBrowserWindow* window, TBrowserPane* from, tova_bool inside, bool next)
{
    if (!IsWindowsPane(window, from))
        return nullptr;
    return next ? TBrowserWindow_NextFramePane(window, from, inside) : TBrowserWindow_PrevFramePane(window, from, inside);
}

// The re-make command for the root pane, once it shows a content.
int32_t PostRemake(TBrowser* browser, TBrowserWindow* window, const TBrowserRenovateParam& param)
{
    // A post that is turned down leaves with 0 before the wake, so the host is woken only when
    // there is a command for it to run.
    if (!TBrowser_PostRenovate(browser, &window->fRootPane, &param))
        return 0;
    Wake(browser);
    return 1;
}

}  // namespace

// ---- Frame focus -------------------------------------------------------------------------

void TBrowser_WindowParentFrame(TBrowser* browser, TBrowserWindow* window)
{
    (void)browser;
    (void)TBrowserWindow_FocusParentFrame(window);
}

// The result of the move is dropped. A caller that has to know beforehand whether there is
// somewhere to go asks TBrowser_WindowHasNextFrame, which uses the same kAllFrames walk.
void TBrowser_WindowNextFrame(TBrowser* browser, TBrowserWindow* window)
{
    (void)browser;
    (void)TBrowserWindow_FocusNextFrame(window, kAllFrames);
}

void TBrowser_WindowPrevFrame(TBrowser* browser, TBrowserWindow* window)
{
    (void)browser;
    (void)TBrowserWindow_FocusPrevFrame(window, kAllFrames);
}

// Differs from TBrowser_WindowNextFrame only in the constant. The two must stay paired with
// TBrowser_WindowHasNextSplitFrame and TBrowser_WindowHasNextFrame, or the answer and the move
// would speak of different walks.
void TBrowser_WindowNextSplitFrame(TBrowser* browser, TBrowserWindow* window)
{
    (void)browser;
    (void)TBrowserWindow_FocusNextFrame(window, kSplitFrames);
}

void TBrowser_WindowPrevSplitFrame(TBrowser* browser, TBrowserWindow* window)
{
    (void)browser;
    (void)TBrowserWindow_FocusPrevFrame(window, kSplitFrames);
}

tova_bool TBrowser_WindowHasNextFrame(TBrowser* browser, TBrowserWindow* window)
{
    (void)browser;
    return TBrowserWindow_HasNextFrame(window, kAllFrames);
}

tova_bool TBrowser_WindowHasNextSplitFrame(TBrowser* browser, TBrowserWindow* window)
{
    (void)browser;
    return TBrowserWindow_HasNextFrame(window, kSplitFrames);
}

// A parent is the same in both families, so there is no split form and no use of Search; the
// ownership test is therefore made here.
TBrowserPane* TBrowser_WindowSearchParentFrame(TBrowser* browser, TBrowserWindow* window, TBrowserPane* from)
{
    (void)browser;
    return IsWindowsPane(window, from) ? TBrowserWindow_ParentFramePane(window, from) : nullptr;
}

TBrowserPane* TBrowser_WindowSearchNextFrame(TBrowser* browser, TBrowserWindow* window, TBrowserPane* from)
{
    (void)browser;
    return Search(window, from, kAllFrames, true);
}

TBrowserPane* TBrowser_WindowSearchPrevFrame(TBrowser* browser, TBrowserWindow* window, TBrowserPane* from)
{
    (void)browser;
    return Search(window, from, kAllFrames, false);
}

TBrowserPane* TBrowser_WindowSearchNextSplitFrame(TBrowser* browser, TBrowserWindow* window, TBrowserPane* from)
{
    (void)browser;
    return Search(window, from, kSplitFrames, true);
}

TBrowserPane* TBrowser_WindowSearchPrevSplitFrame(TBrowser* browser, TBrowserWindow* window, TBrowserPane* from)
{
    (void)browser;
    return Search(window, from, kSplitFrames, false);
}

// ---- Making the page again -----------------------------------------------------------------

int32_t TBrowser_WindowRenovate(TBrowser* browser, TBrowserWindow* window, int32_t mode, int32_t value)
{
    // The window is tested before its root pane is read, and a root pane without a content has
    // nothing to make again.
    if (!browser || !window || !window->fRootPane.fPageContent)
        return 0;
    // Only the reload drops the pending bit; other modes leave it set, so the pending re-make
    // stays due. With flags 0x41 a reload leaves 0x01.
    if (mode == kBrowserRenovate_Reload)
        window->fWindowFlags &= ~kBrowserWindow_RemakePending;
    // A step back to this page later finds it where the user left it.
    TBrowserHistory_RecordCurrent(&window->fHistory);
    // The last pair is where TBrowser_WindowChangeCurrentI18NConvParam puts its character set and
    // conversion data; a plain re-make gives -1 for both.
    return PostRemake(browser, window, TBrowserRenovateParam{mode, value, {-1, -1}});
}

int32_t TBrowser_WindowChangeCurrentI18NConvParam(TBrowser* browser, TBrowserWindow* window, int32_t charset,
                                                  int32_t data)
{
    if (!browser || !window || !window->fRootPane.fPageContent)
        return 0;
    // Recorded before the post, while the page whose place is to be kept still stands.
    TBrowserHistory_RecordCurrent(&window->fHistory);
    return PostRemake(browser, window, TBrowserRenovateParam{kBrowserRenovate_Charset, 0, {charset, data}});
}

// ---- User contents -------------------------------------------------------------------------

int32_t TBrowser_WindowReadUserContent(TBrowser* browser, TBrowserWindow* window, TUserContent* content)
{
    // Viewer contents are user contents of their own kind.
    const int32_t kind = content ? content->fBase.fClass->fType : -1;
    // The order of the tests matters: a null content has kind -1 and is turned away by the kind
    // test, so the list length is asked only of a content of one of the three kinds. An empty list
    // is refused before anything is opened.
    if (!window || (kind != TOVA_MULTICONTENT_USER && kind != TOVA_MULTICONTENT_VIEWER && kind != TOVA_MULTICONTENT_OPERATOR) ||
        TUserContent_ListLength(content) < 1)
        return 0;
    TContent* opened = nullptr;
    // No item and no request: the user content's root item, else its first.
    if (TMultiContent_OpenContent(&content->fBase, nullptr, tova_pix_nil, &opened) != TOVA_E_OK || !opened)
        return 0;
    // Reached only with an opened content, so each failure above leaves the root pane with what it
    // shows. It is the root pane that changes, whichever frame has the focus.
    TBrowserPane_SetContent(&window->fRootPane, opened);
    Wake(browser);
    return 1;
}

// ---- Magnified drawing ---------------------------------------------------------------------

void TBrowser_SetMagDrawProcs(TBrowser* browser, const TBrowserMagDrawProcs* procs)
{
    // Only the pointer is kept, so the table must live as long as it is set here. Setting null
    // stops the telling; the sizes and rectangles are still stored in each window.
    if (browser)
        browser->fMagDrawProcs = procs;
}

// The window must not be null: the public TBrowser_WindowSetMagnifiedSize tests it, this does not.
// The size is stored before the procedure runs, so a procedure that reads the window's fMagDraw
// finds the new values. A window without a browser just stores them.
void TBrowserMagDraw_SetSize(TBrowserWindow* window, int32_t width, int32_t height)
{
    window->fMagDraw.fWidth = width;
    window->fMagDraw.fHeight = height;
    const TBrowserMagDrawProcs* procs = window->fBrowser ? window->fBrowser->fMagDrawProcs : nullptr;
    if (procs && procs->fSetSize)
        procs->fSetSize(window, width, height);
}

// Window and rectangle must both be there. The window keeps a copy of the rectangle, while the
// procedure is handed the caller's own pointer.
void TBrowserMagDraw_SetPaintRect(TBrowserWindow* window, const TRect* rect)
{
    window->fMagDraw.fPaintRect = *rect;
    const TBrowserMagDrawProcs* procs = window->fBrowser ? window->fBrowser->fMagDrawProcs : nullptr;
    if (procs && procs->fSetPaintRect)
        procs->fSetPaintRect(window, rect);
}

void TBrowser_WindowSetMagnifiedSize(TBrowser* browser, TBrowserWindow* window, int32_t width, int32_t height)
{
    // A size is taken whole or not at all: 0 by 600 leaves the old size standing and makes no
    // resize.
    if (!window || width <= 0 || height <= 0)
        return;
    // Set before the resize, because the resize draws the root pane anew and has to find the new
    // size.
    TBrowserMagDraw_SetSize(window, width, height);
    TBrowser_WindowResize(browser, window);
}
