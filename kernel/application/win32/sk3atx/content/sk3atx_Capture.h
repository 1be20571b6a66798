// Host layer: content capture. A page loaded again into a hidden window as
// tall as the page and copied into one bitmap for the host, and a copy of
// the shown content inside a capture window of the host's own, which the
// host scrolls step by step.
#pragma once

#include "application/win32/sk3atx/content/sk3atx_ContentArea.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"

namespace plat::gfx {
class Surface;
}

// ---- Background capture ----------------------------------------------------------------
// GetContentsCapture: 0 with the task id, 23 while a task runs, 30 for a
// PDF content that is not shown.
int32_t Capture_GetContentsCapture(CBrowserGlue* glue, int32_t* bitmap, const char* url, int32_t* taskId);
// The task id, or -1 when a task exists or nothing can be made.
int32_t Capture_NewTask(CBrowserGlue* glue, int32_t* bitmap, const char* url);
// One tick of timer 4: whether tasks remain.
bool Capture_Step(CBrowserGlue* glue);
void Capture_DeleteAllTasks(CBrowserGlue* glue);
const TCaptureTask* Capture_Tasks();

// ---- Capture inside the host's window ---------------------------------------------------
// A window starts a capture (0, 1 without PDF viewer, 19, 20); none ends it (0).
int32_t Capture_Start(CBrowserGlue* glue, THostWindow host);
int32_t Capture_End(CBrowserGlue* glue);
// The distance really moved.
int32_t Capture_ScrollContent(CBrowserGlue* glue, int32_t dy, int32_t* moved);
const TCaptureState* Capture_State();
struct TMailViewer;
// The mail viewer of an HTML-mail capture (kind 4).
const TMailViewer* Capture_MailViewer();

// ---- The bitmaps handed to the host -------------------------------------------------------
// A bitmap handle is the 32-bit id of the surface; the host resolves and
// deletes it.
plat::gfx::Surface* CaptureBitmap_Surface(int32_t id);
void CaptureBitmap_Delete(int32_t id);
