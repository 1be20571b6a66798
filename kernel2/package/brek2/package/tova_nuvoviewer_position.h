// Where the message-service viewer's window stands: its root pane's scroll
// position and the focused frame of its depot, read and set back through
// the pane's deferred scroll when the viewer is shown again.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TBrowserWindow;

// A slot without a window reads (0, 0) with no frame (-1).
void TNuvoViewer_GetPosition(TBrowserWindow* window, int32_t* out_x, int32_t* out_y, int32_t* out_frame);
void TNuvoViewer_SetPosition(TBrowserWindow* window, int32_t x, int32_t y, int32_t frame);

}  // namespace tova2
