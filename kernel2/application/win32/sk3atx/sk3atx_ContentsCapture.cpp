/*
 * Turns a page into a bitmap over many timer ticks. GetContentsCapture registers a task and starts
 * the timer, then CapturePoll moves the task on: it waits until the first view is laid out, swaps
 * it for one as tall as the document, waits again, counts down, and makes the bitmap. The result
 * reaches the caller through the pointer it gave and a notification with the task id. Snippet
 * tasks take the same path, but their views come from the snippet record. A loaded PDF document
 * skips the tasks and is copied at once.
 */
#include "application/win32/sk3atx/sk3atx_ContentsCapture.h"

#include "application/win32/hostlayer_Display.h"
#include "application/win32/sk3atx/services/sk3atx_URLText.h"
#include "application/win32/sk3atx/sk3atx_HostNavigation_standin.h"
#include "application/win32/sk3atx/sk3atx_KernelHostCore.h"
#include "application/win32/sk3atx/sk3atx_KernelHostWnd.h"
#include "generation.h"
#include "kernel/application/win32/sk3atx/startup/sk3atx_HostWindow.h"
#include "platform/gfx/bitmap_handles.h"
#include "platform/gfx/gfx.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_api.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"

#include <climits>
#include <memory>
#include <new>

namespace tova2 {

namespace {

constexpr int32_t kProgressLaidOut = 7;

// The client rectangle is moved to the origin, so fRight and fBottom can be used as width and
// height: (5, 5, 245, 325) becomes (0, 0, 240, 320).
THostRect PaneRect(uint32_t pane)
{
    const THostRect r = HostWnd_ClientRect(pane);
    return THostRect{0, 0, r.fRight - r.fLeft, r.fBottom - r.fTop};
}

// A new bitmap of w x h holding the context's pixels from (0, 0), handed to
// the container's bitmap handles: its handle, 0 when it cannot be made.
int32_t CopyToBitmap(const plat::gfx::DrawContext* source, int32_t w, int32_t h, bool* out_selected)
{
    *out_selected = false;
    plat::gfx::DibHeader header;
    // An empty pane still gives a bitmap of at least 1 by 1. The negative height asks for rows
    // stored from the top down, as in Windows bitmap headers.
    header.width = w > 0 ? w : 1;
    header.height = -(h > 0 ? h : 1);
    header.bitsPerPixel = 32;
    std::unique_ptr<plat::gfx::Surface> bitmap = plat::gfx::DibCreate(header);
    if (!bitmap)
        return 0;
    plat::gfx::DrawContext dc;
    if (dc.select(bitmap.get()) == nullptr && dc.surface() == bitmap.get()) {
        if (source)
            plat::gfx::BitBlt(dc, 0, 0, w, h, *source, 0, 0);
        *out_selected = true;
    }
    // The bitmap is taken out of the context before its ownership moves to the handle table, so
    // the context keeps no pointer to it.
    dc.select(nullptr);
    return plat::gfx::BitmapHandleAdopt(std::move(bitmap));
}

}  // namespace

// The task owns only its URL. Its view has to be ended through EndView before the task is
// destroyed.
CCaptureTask::~CCaptureTask()
{
    if (fURL)
        tova_std_memory_free(fURL);
}

// Tasks still left end their views through fCore, so the core has to be usable at this point.
CContentsCapture::~CContentsCapture() { DeleteAllTasks(); }

// No task is made here: the bitmap handle is written before the return and the task id is 0. The
// finish is signalled through a timer with no delay, not by a direct call. The bitmap takes its
// size from the main view's pane, while its pixels come from the viewer's window.
int32_t CContentsCapture::SnapshotPDF(int32_t* bitmap_target, int32_t* task_id)
{
    CKernelHostWnd* wnd = KernelHostWnd();
    const CBrowserViewHolder* main = wnd->MainView();
    const uint32_t viewer = wnd->FocusedControl();
    // The page the viewer shows is in its own window, registered as the
    // focused control: without it there is nothing to copy.
    if (!main || !viewer || !HostWnd_Exists(viewer))
        return SK3ATX_ERROR_CAPTURE_NOT_CAPTURABLE;
    const THostRect r = PaneRect(main->fPane);
    plat::gfx::DrawContext* source = plat::gfx::ContextNewForWindow(viewer);
    bool selected = false;
    const int32_t handle = CopyToBitmap(source, r.fRight, r.fBottom, &selected);
    if (source)
        plat::gfx::ContextDelete(source);
    if (!handle)
        return SK3ATX_ERROR_CAPTURE_NOT_CAPTURABLE;
    if (bitmap_target)
        *bitmap_target = handle;
    if (task_id)
        *task_id = 0;
    (void)HostWnd_SetTimer(wnd->Window(), HOSTWND_TIMER_CAPTURE_DONE, 0);
    return 0;
}

// The load is only started here; CapturePoll follows its progress. The result of the location call
// is dropped, so a returned view does not prove that the page loads.
CBrowserViewHolder* CContentsCapture::NewLoadedView(const char* url, int32_t left, int32_t top, int32_t right,
                                                    int32_t bottom)
{
    CBrowserViewHolder* main = KernelHostWnd()->MainView();
    const THostRect rect{left, top, right, bottom};
    CBrowserViewHolder* view = fCore->NewOffscreenView(0, &rect, main ? main->fWindow : nullptr);
    if (view)
        (void)TBrowser_WindowSetLocationX(fCore->Browser(), view->fWindow, url, nullptr, kCapture_RequestFlags, -1);
    return view;
}

int32_t CContentsCapture::GetContentsCapture(int32_t* bitmap_target, const char* url, int32_t* task_id)
{
    CKernelHostWnd* wnd = KernelHostWnd();
    if (!fCore->Running() || !url)
        return SK3ATX_ERROR_CAPTURE_NOT_CAPTURABLE;
    // The oldest handsets have no PDF viewer: neither its snapshot nor its refusal.
    const bool pdf = !Kernel_Generation().fHostLayerOldest;
    if (pdf && HostPDF_IsLoaded())
        return SnapshotPDF(bitmap_target, task_id);
    CBrowserViewHolder* main = wnd->MainView();
    if (pdf && main && HostCore_ShowsPDF(main->fWindow))
        return SK3ATX_ERROR_CAPTURE_NOT_CAPTURABLE;
    // The array has room for more, but a single running task is enough to refuse a new one. The
    // PDF snapshot above is not held back by this.
    if (fCount > 0 || fInBitmapStep)
        return SK3ATX_ERROR_CAPTURE_TASKS_TOO_MANY;

    char* escaped = EscapeDoubleByteChars(url);
    // The task lives in kernel memory through placement new, so it must be ended by an explicit
    // destructor call and tova_std_memory_free, not by delete.
    void* block = escaped ? tova_std_memory_zeroalloc(int32_t(sizeof(CCaptureTask))) : nullptr;
    if (!block) {
        if (escaped)
            tova_std_memory_free(escaped);
        return SK3ATX_ERROR_CAPTURE_NOT_CAPTURABLE;
    }
    auto* task = new (block) CCaptureTask();
    // From here the task's destructor frees the escaped URL, so the failure path below must not
    // free it again.
    task->fURL = escaped;
    int32_t width = 0;
    int32_t height = 0;
    fCore->KernelWindowSize(&width, &height);
    if (HostCore_SnippetCardPageURL()) {
        // The snippet record makes its capture view at the first poll.
        task->fSnippetTask = 1;
    } else {
        task->fView = NewLoadedView(escaped, 0, 0, width, height);
        if (!task->fView) {
            task->~CCaptureTask();
            tova_std_memory_free(task);
            return SK3ATX_ERROR_CAPTURE_NOT_CAPTURABLE;
        }
    }
    // The counter moves only for an accepted task, so a refused call uses up no id.
    task->fTaskId = fCounter++;
    task->fStarted = HostWnd_TickCount();
    task->fCountdown = kCapture_Countdown;
    fTasks[fCount++] = task;
    if (task_id)
        *task_id = task->fTaskId;
    // The pointer is kept and written many ticks later, so the caller's variable must stay valid
    // until the task has ended.
    task->fBitmapTarget = bitmap_target;

    if (main)
        (void)TBrowser_WindowAbort(fCore->Browser(), main->fWindow);
    (void)HostWnd_SetTimer(wnd->Window(), HOSTWND_TIMER_CAPTURE, uint32_t(kCapture_PollMs));
    return 0;
}

void CContentsCapture::EndView(CCaptureTask* task)
{
    // A snippet task's view belongs to the snippet record and must be ended there; the other views
    // belong to the core.
    if (task->fSnippetTask)
        CClipaSnipData_EndCaptureView();
    else
        fCore->DeleteView(task->fView);
    task->fView = nullptr;
}

// The notification is sent whether or not a picture was made, and after the target is written, so
// the receiver can read the handle at once. A bitmap that could not be made leaves 0 in the
// target.
void CContentsCapture::MakeBitmap(CCaptureTask* task)
{
    int32_t status = SK3ATX_CAPTURE_UNKNOWN;
    CDisplayPane* pane = task->fView ? task->fView->fDisplayPane : nullptr;
    if (pane) {
        // What the page has invalidated but not yet drawn goes into the
        // canvas first, so the bitmap shows the page as laid out.
        Display_PaintPending(pane);
        const THostRect r = PaneRect(task->fView->fPane);
        bool selected = false;
        const int32_t handle = CopyToBitmap(pane->fBitmap ? &pane->fMemory : nullptr, r.fRight, r.fBottom, &selected);
        if (task->fBitmapTarget)
            *task->fBitmapTarget = handle;
        if (handle && selected)
            status = SK3ATX_CAPTURE_OK;
    }
    KernelHostWnd()->NotifyCaptureFinished(status, task->fTaskId);
}

void CContentsCapture::MakeFullHeightView(CCaptureTask* task)
{
    // The height has to be read before EndView below, because the root pane goes with the first
    // view.
    const TBrowserPane* root = task->fView && task->fView->fWindow ? task->fView->fWindow->fRootPane : nullptr;
    // The browser's focus-move record of this line carries no page size:
    // the document height is the root pane's layout's.
    const int32_t document_height = root ? root->fPageLayout.fDocHeight : 0;
    const CBrowserViewHolder* main = KernelHostWnd()->MainView();
    const THostRect pane = main ? PaneRect(main->fPane) : THostRect{0, 0, 0, 0};
    if (!task->fSnippetTask)
        EndView(task);
    // The sums are made in 64 bits so that a huge document cannot overflow them. With a pane 400
    // high, a document of 3000 gives a bottom of 5000, thus a view 3000 high; one of 300 gives
    // 2400, so the view never gets lower than the pane.
    const int64_t right = int64_t{kCapture_Offscreen} + pane.fRight;
    const int64_t bottom = int64_t{kCapture_Offscreen} + (document_height > pane.fBottom ? document_height : pane.fBottom);
    // No window can be taller than the coordinates reach: such a page gets
    // no second view and its task ends at the next poll with no bitmap.
    if (right <= INT32_MAX && bottom <= INT32_MAX) {
        if (task->fSnippetTask) {
            const THostRect rect{kCapture_Offscreen, kCapture_Offscreen, int32_t(right), int32_t(bottom)};
            CClipaSnipData_MakeCaptureView(&rect);
            task->fView = CClipaSnipData_CaptureView();
        } else {
            task->fView = NewLoadedView(task->fURL, kCapture_Offscreen, kCapture_Offscreen, int32_t(right),
                                        int32_t(bottom));
        }
    }
    // Set even when no view came out: the next poll then takes the missing view as a failure and
    // does not start over with a first view.
    task->fFullHeightView = 1;
}

// Later tasks move down one place, so a loop must look at the same index again after the call. The
// view is not ended here.
void CContentsCapture::RemoveTask(int32_t index)
{
    CCaptureTask* task = fTasks[index];
    for (int32_t i = index; i + 1 < fCount; ++i)
        fTasks[i] = fTasks[i + 1];
    fTasks[--fCount] = nullptr;
    task->~CCaptureTask();
    tova_std_memory_free(task);
}

int32_t CContentsCapture::CapturePoll()
{
    if (fCount == 0)
        return 0;
    // Checked before the abort flag, so a poll that arrives while the bitmap is being made cannot
    // delete the task in use.
    if (fInBitmapStep)
        return 1;
    if (fAbortAll) {
        fAbortAll = 0;
        DeleteAllTasks();
        return 0;
    }
    for (int32_t i = 0; i < fCount;) {
        CCaptureTask* task = fTasks[i];
        if (!task->fView) {
            // A snippet task has its first view made here. If the record gives none, the task
            // stays as it is and the next poll tries again.
            if (task->fSnippetTask && !task->fFullHeightView) {
                int32_t width = 0;
                int32_t height = 0;
                fCore->KernelWindowSize(&width, &height);
                const THostRect rect{0, 0, width, height};
                CClipaSnipData_MakeCaptureView(&rect);
                task->fView = CClipaSnipData_CaptureView();
                return 1;
            }
            // A second view that could not be made: the caller hears that
            // no picture comes.
            KernelHostWnd()->NotifyCaptureFinished(SK3ATX_CAPTURE_UNKNOWN, task->fTaskId);
            RemoveTask(i);
            continue;
        }
        TBrowserProgressInfo info{};
        TBrowser_WindowProgressInfo(fCore->Browser(), task->fView->fWindow, &info);
        if (info.fState != kProgressLaidOut) {
            ++i;
            continue;
        }
        if (!task->fFullHeightView) {
            MakeFullHeightView(task);
            ++i;
            continue;
        }
        // Only ticks on which the tall view is laid out are counted. Starting at 8, seven of them
        // wait and the eighth makes the bitmap, about 0.8 seconds at 100 ms a tick.
        if (task->fCountdown-- > 1) {
            ++i;
            continue;
        }
        fInBitmapStep = 1;
        MakeBitmap(task);
        fInBitmapStep = 0;
        EndView(task);
        RemoveTask(i);
    }
    return fCount > 0 ? 1 : 0;
}

// The task is found by the root pane of its current view, so a null pane or a task without a view
// matches nothing. The notification goes out while the task still exists, since it needs the
// task's id.
void CContentsCapture::AbortCaptureOfPane(TBrowserPane* pane, int32_t status)
{
    for (int32_t i = 0; i < fCount; ++i) {
        CCaptureTask* task = fTasks[i];
        if (!pane || !task->fView || !task->fView->fWindow || task->fView->fWindow->fRootPane != pane)
            continue;
        (void)TBrowser_WindowAbort(fCore->Browser(), task->fView->fWindow);
        KernelHostWnd()->NotifyCaptureFinished(status, task->fTaskId);
        EndView(task);
        RemoveTask(i);
        return;
    }
}

void CContentsCapture::DeleteAllTasks()
{
    fAbortAll = 0;
    // Tasks go from the last to the first, so none has to be moved, and no notification is sent
    // for them.
    while (fCount > 0) {
        CCaptureTask* task = fTasks[fCount - 1];
        if (task->fView)
            EndView(task);
        RemoveTask(fCount - 1);
    }
}

tova_bool HostCore_CaptureTaskRunning() { return KernelHostWnd()->Core()->Capture()->TaskRunning() ? 1 : 0; }

}  // namespace tova2
