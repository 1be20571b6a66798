// Contents capture: the picture of a whole page for the container's screen
// capture. The page is loaded again in a hidden view, then in a second
// hidden view as tall as its document, whose canvas becomes the bitmap the
// caller named; a shown PDF document is copied at once from its window.
// One task at a time, driven by the kernel window's timer 4.
#pragma once

#include "common/kernel_abi.h"
#include "tova/libtova/tova_base.h"

namespace tova2 {

class CKernelHostCore;
struct CBrowserViewHolder;
struct TBrowserPane;

// The second line's code for content that cannot be captured (the
// control's codes end at 26).
inline constexpr int32_t SK3ATX_ERROR_CAPTURE_NOT_CAPTURABLE = 30;

inline constexpr int32_t kCapture_PollMs = 100;
inline constexpr int32_t kCapture_Countdown = 8;  // state-7 ticks of the full-height view
inline constexpr int32_t kCapture_Offscreen = 2000;
inline constexpr uint32_t kCapture_RequestFlags = 0x8000;
inline constexpr int32_t kCapture_MaxTasks = 4;

class CCaptureTask {
public:
    CCaptureTask() = default;
    virtual ~CCaptureTask();
    CCaptureTask(const CCaptureTask&) = delete;
    CCaptureTask& operator=(const CCaptureTask&) = delete;

    CBrowserViewHolder* fView = nullptr;  // the snippet record's capture view for snippet tasks
    int32_t* fBitmapTarget = nullptr;
    int32_t fTaskId = 0;
    int32_t fFullHeightView = 0;
    char* fURL = nullptr;  // double-byte characters escaped; kernel memory
    uint32_t fStarted = 0;
    int32_t fCountdown = kCapture_Countdown;
    int32_t fSnippetTask = 0;
};

class CContentsCapture {
public:
    explicit CContentsCapture(CKernelHostCore* core) : fCore(core) {}
    ~CContentsCapture();
    CContentsCapture(const CContentsCapture&) = delete;
    CContentsCapture& operator=(const CContentsCapture&) = delete;

    // 0 (the task id, or 0 for a shown PDF document, in *task_id), 30 when
    // the shown content cannot be captured, 23 while a task runs.
    int32_t GetContentsCapture(int32_t* bitmap_target, const char* url, int32_t* task_id);
    // One tick of timer 4: 1 while tasks remain, 0 when none do.
    int32_t CapturePoll();
    // The task of the pane's view ends with slot 16 and the status.
    void AbortCaptureOfPane(TBrowserPane* pane, int32_t status);
    // The operator layer's error handlers end every task at the next poll,
    // without a callback. Only running tasks are ended: an error of a page
    // while none runs must not end a capture asked for later.
    void SetAbortAll() { fAbortAll = fCount > 0 ? 1 : 0; }
    // Every task and its view gone, as at the browser's end.
    void DeleteAllTasks();

    bool TaskRunning() const { return fCount > 0; }
    int32_t TaskCount() const { return fCount; }
    const CCaptureTask* Task(int32_t index) const { return index >= 0 && index < fCount ? fTasks[index] : nullptr; }
    int32_t TaskCounter() const { return fCounter; }

private:
    int32_t SnapshotPDF(int32_t* bitmap_target, int32_t* task_id);
    CBrowserViewHolder* NewLoadedView(const char* url, int32_t left, int32_t top, int32_t right, int32_t bottom);
    void EndView(CCaptureTask* task);
    void MakeBitmap(CCaptureTask* task);
    void MakeFullHeightView(CCaptureTask* task);
    void RemoveTask(int32_t index);

    CKernelHostCore* fCore;
    CCaptureTask* fTasks[kCapture_MaxTasks] = {};
    int32_t fCount = 0;
    int32_t fCounter = 0;
    tova_bool fAbortAll = 0;
    tova_bool fInBitmapStep = 0;
};

// 1 while a capture task runs.
tova_bool HostCore_CaptureTaskRunning();

}  // namespace tova2
