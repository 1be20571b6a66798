// The host's display interface as the browser reaches it: the table of
// procedures the host fills and hands over with TBrowser_SetAWSInterface,
// its slot numbers, and the host's handles of windows and panes.
//
// The table holds native procedure addresses: it never leaves the process,
// so its words stay pointer-sized. The host's own types reach the browser
// only as incomplete types: it passes them back unread.
#pragma once

#include "tova/libtova/tova_base.h"

namespace plat::gfx {
class DrawContext;
}  // namespace plat::gfx

namespace tova2 {

// A window or pane of the host as the host names it to the browser: the
// host's pane record, or its window's handle.
using TDisplayHandle = uintptr_t;

struct CDisplayPane;
struct CSK3Font;
struct TWWWPixelMap;
using TDisplayContext = plat::gfx::DrawContext;

// Slots of TAWSDisplayProcs the host fills (the others are empty or do nothing).
enum : int32_t {
    kDisplay_FontList = 2,
    kDisplay_DefaultCaption = 3,
    kDisplay_CreateFont = 4,
    kDisplay_DeleteFont = 5,
    kDisplay_FontMetrics = 6,
    kDisplay_CharWidths = 7,
    kDisplay_TextWidth = 8,
    kDisplay_GetContext = 9,
    kDisplay_ReleaseContext = 10,
    kDisplay_DrawText = 11,
    kDisplay_AttachPane = 12,
    kDisplay_ClientSize = 13,
    kDisplay_FillRect = 15,
    kDisplay_DrawPixelMap = 16,
    kDisplay_TilePixelMap = 17,
    kDisplay_Invalidate = 18,
    kDisplay_RepaintNow = 19,
    kDisplay_CreateTopPane = 20,
    kDisplay_DestroyTopPane = 21,
    kDisplay_PageTitle = 22,
    kDisplay_CreateFramePanes = 25,
    kDisplay_DestroyFrameSet = 26,
    kDisplay_CreateSubWindow = 28,
    kDisplay_DestroyPane = 29,
    kDisplay_ShowPane = 30,
    kDisplay_MovePane = 31,
    kDisplay_ResizePane = 32,
    kDisplay_CreateInput = 33,
    kDisplay_SetInputProperty = 34,
    kDisplay_GetInputProperty = 35,
    kDisplay_AddOption = 36,
    kDisplay_RemoveOption = 37,
    kDisplay_ShowInput = 40,
    kDisplay_MoveInput = 41,
    kDisplay_DestroyInput = 42,
    kDisplay_DrawBorders = 43,
    kDisplay_GetClip = 44,
    kDisplay_SetClip = 45,
    kDisplay_FocusRect = 47,
    kDisplay_FocusInput = 48,
    kDisplay_ClearFocusedControl = 49,
    kDisplay_ListMarkerSize = 50,
    kDisplay_DrawListMarker = 51,
    kDisplay_Scroll = 52,
    kDisplay_Outline = 56,
    kDisplay_SlotCount = 58,
};

struct TAWSDisplayProcs {
    void* fSlots[kDisplay_SlotCount];
};

}  // namespace tova2
