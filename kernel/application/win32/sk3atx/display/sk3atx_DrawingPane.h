// Host layer: the drawing pane, the host window of one pane of the core browser.
//
// In DIB mode each pane owns an off-screen canvas: the display interface
// draws into its memory context, the pane keeps the dirty rectangle and the
// invalid region of what changed, and a flush (the pane's own repaint
// request) repaints those rectangles from the layout and copies them to the
// window. The pane reaches the core only through TPaneCoreProcs, so that a
// pane works before a page window is attached.
#pragma once

#include <cstdint>

#include "application/win32/sk3atx/startup/sk3atx_HostWindow.h"
#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libtova/guibase/tova_region.h"

namespace plat::gfx {
class Surface;
class DrawContext;
}  // namespace plat::gfx

struct CPane;
struct CFrameBar;
struct TBrowserWindow;
struct CPageLog;
struct TFrameSetSchema;

enum : int32_t {
    kPaneKind_Top = 1,
    kPaneKind_TopInFrame = 2,
    kPaneKind_InlineFrame = 3,
};

// Pane event kinds as the front end numbers them.
enum : int32_t {
    kPaneEvent_MouseDown = 3,
    kPaneEvent_MouseUp = 4,
    kPaneEvent_MouseMove = 5,
    kPaneEvent_Click = 7,
};

// Mouse-message key state bits and the modifier bits of pane events.
enum : uint32_t {
    kMK_LButton = 0x01,
    kMK_RButton = 0x02,
    kMK_Shift = 0x04,
    kMK_Control = 0x08,
    kMK_MButton = 0x10,
};

struct TPaneCoreProcs {
    // Paints the rectangle of the pane's page into the context.
    void (*fPaint)(CPane* pane, plat::gfx::DrawContext* dc, const TRect* rect);
    void (*fScrollBy)(CPane* pane, int32_t dx, int32_t dy);
    void (*fScrollTo)(CPane* pane, int32_t x, int32_t y);
    // The current scroll position of the page.
    void (*fScrollPosition)(CPane* pane, int32_t* x, int32_t* y);
    // A pane event (kinds above) for the pane's listener.
    void (*fPaneEvent)(CPane* pane, int32_t kind, int32_t x, int32_t y, int32_t button, int32_t modifiers,
                       int32_t clicks);
    // A native form control's input object was picked (selection change or focus).
    void (*fInputPick)(CPane* pane, uintptr_t input);
    // A native form control was clicked: mouse-down (down = 1) or mouse-up.
    void (*fInputMouse)(CPane* pane, uintptr_t input, int32_t down);
};
// Replaces the procedures (nil restores the core's); returns the previous record.
const TPaneCoreProcs* CPane_SetCoreProcs(const TPaneCoreProcs* procs);

struct CPane {
    THostWindow fOwner;
    int32_t fKind;
    uint32_t fWindowFlags;
    int32_t fWindowRole;
    int32_t fNotInFrameList;
    int32_t fInlineChild;
    THostWindow fWindow;
    // DIB mode: the canvas, its memory context; nil outside DIB mode.
    int32_t fDIBMode;
    int32_t fDepth;  // bits per pixel of the canvas
    plat::gfx::Surface* fDIB;
    plat::gfx::DrawContext* fMemoryDC;
    TRect fDirty;
    TRegion fInvalid;
    TRect fDrawn;
    int32_t fRepainting;
    int32_t fHold;  // while set, drawing does not grow the dirty rectangle
    void* fPageWindow;
    int32_t fDoubleClick;
    int32_t fViewWidth;
    int32_t fViewHeight;
    int32_t fClientWidth;
    int32_t fClientHeight;
    int32_t fLastMoveX;
    int32_t fLastMoveY;
    int32_t fDownX;
    int32_t fDownY;
    TAWSEventListener fListener;
    CPageLog* fCommLog;  // the log of the page loaded into the pane, nil when none
    int32_t fScrollIndicators[2];
    // Frame sets: the child panes in row-major order and the schema copy.
    CPane** fFrames;
    int32_t fFrameCount;
    TFrameSetSchema* fSchema;
    CFrameBar* fRightBar;
    CFrameBar* fLowerBar;
    // The panes of inline frames inside this pane.
    CPane** fInlines;
    int32_t fInlineCount;
    int32_t fInlineCapacity;
};

// A splitter bar between two columns (vertical) or two rows of a frame set.
struct CFrameBar {
    int32_t fVertical;
    int32_t fIndex;  // the column or row it follows
    int32_t fLastDrag;  // screen coordinate across the bar while dragging
    int32_t fDragging;
    int32_t fBorder;
    uint32_t fColor;  // 0x00RRGGBB
    int32_t fNoResize;
    CPane* fOwner;
    THostWindow fWindow;
};

// Makes a pane and its window, a child of `parent` at `rect`; in DIB mode at
// the given depth (16 or 32). Nil when the object, the window or the canvas
// cannot be made (nothing stays).
CPane* CPane_New(THostWindow parent, const THostRect* rect, bool visible, int32_t dibMode, int32_t depth);
// Destroys the window (WM_DESTROY frees the canvas) and frees the object.
void CPane_Delete(CPane* pane);
// The pane of a window, nil for a window that is not a pane.
CPane* CPane_FromWindow(THostWindow window);

// The frame drawn round the frame pane that has the focus, as the host sets
// the widget toolkit up: its width, its colour (0x00RRGGBB) and its line
// style (solid).
inline constexpr int32_t kFocusFrame_Width = 1;
inline constexpr uint32_t kFocusFrame_Color = 255;
inline constexpr int32_t kFocusFrame_Style = 131;

// 1 on success (always outside DIB mode), 0 when the canvas cannot be made.
int32_t CPane_ResizeDIB(CPane* pane, int32_t width, int32_t height);
// Copies the rectangle from the canvas to the same place of `dc`, or of the
// window, with the focus frame over it where the pane shows one.
void CPane_Blit(CPane* pane, plat::gfx::DrawContext* dc, const TRect* rect);
// Whether the pane shows the focus frame: its page's pane has the focus of
// its window and is a frame's, not the window's top pane (the chosen frame,
// else the window's whole pane).
bool CPane_ShowsFocusFrame(const CPane* pane);
// The focus frame moved to where the window's focus now stands: the pane
// that showed it and the one that shows it now are shown again from their
// canvases (the core tells a pane without a plate of its own nothing when
// the focus leaves it or comes to it).
void CPane_FollowFocusFrame(TBrowserWindow* window);
void CPane_AddDrawnRect(CPane* pane, const TRect* rect);
void CPane_Invalidate(CPane* pane, const TRect* rect);
// The flush of the pane's repaint request (plat::msg::User).
void CPane_Flush(CPane* pane);
void CPane_SetScrollIndicator(CPane* pane, int32_t kind, int32_t value);
int32_t CPane_GetScrollIndicator(const CPane* pane, int32_t kind);
bool CPane_TestWindowFlag0(const CPane* pane);
// Adds an inline-frame pane to the pane's inline list and marks it an inline
// child; 0 without memory (nothing changes).
int32_t CPane_AddInlineChild(CPane* pane, CPane* child);
// Display to page coordinates through the magnification of the pane's window.
void CPane_ToPageCoordinates(const CPane* pane, int32_t* x, int32_t* y);
// Removes the window classes at the library's end (no pane may remain).
void CPane_UnregisterClasses();
void CPane_SetWindowRole(CPane* pane, int32_t role);

// Frame sets. Apply: 1, or 0 when the copy cannot be made (nothing changes).
int32_t CPane_ApplyFrameSetSchema(CPane* pane, const TFrameSetSchema* schema, CPane** children);
// Lays the frames out at the size: `full` 1 places every frame anew; 0 (a
// resize) lays each frame's page out again at its size, the current frame
// keeping its place; kLayoutFrames_Dragged does both for a moved border.
inline constexpr int32_t kLayoutFrames_Dragged = 2;
void CPane_LayoutFrames(CPane* pane, int32_t width, int32_t height, int32_t full);
// One frame of the holder's frame set (at any depth) shown alone over the
// holder's whole place, the other frames and every bar hidden; or, not
// alone, all shown again and laid out in their places.
void CPane_ShowFrameAlone(CPane* holder, CPane* frame, bool alone);
void CPane_CancelFrameSetSchema(CPane* pane);
intptr_t CFrameBar_WindowProc(THostWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// The pane's window procedure (exposed so that tests can send it messages).
intptr_t CPane_WindowProc(THostWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);
