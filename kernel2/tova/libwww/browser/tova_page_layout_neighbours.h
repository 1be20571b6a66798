// Stand-ins for what the text selection reaches of the page layout, the
// pane and the window before those parts are built: the layout's selection
// and state words, its text length and hit test, and the pane's and the
// window's selection bookkeeping, each in the simplest form that works.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TBrowserPane;
struct TBrowserWindow;
struct TPageLayout;

// The text position under a point, below 0 when none; *out_alternative the
// position the layout offers instead (below 0 none).
using TPageLayoutHitTestProc = int32_t (*)(TPageLayout* layout, int32_t x, int32_t y, int32_t* out_alternative);

inline constexpr uint32_t TPAGELAYOUT_STATE_EXTENDING = 0x10;  // selection being extended by the pointer

struct TPageLayout {
    uint32_t fState;
    int32_t fSelStart;  // below 0, or equal to fSelEnd: no selection
    int32_t fSelEnd;
    TBrowserPane* fPane;
    tova_bool fHasDocument;
    int32_t fTextLength;
    TPageLayoutHitTestProc fHitTest;  // none: no position anywhere
    // What the panes read and set of their layout.
    tova_bool fStarted;
    int32_t fScrollX, fScrollY;
    int32_t fDocWidth, fDocHeight;
    int32_t fPendingX, fPendingY, fPendingAnchor;  // -1: none
    int32_t fAnchorIndex;
    int32_t fMargin1, fMargin2, fScrolling;
    int32_t fFragmentJumps;
    int32_t fSelectionClears;
    int32_t fKeys;
    // What the layout tree gives the view: the canvas's extended style and
    // colour, and its flags (TPAGELAYOUT_FLAG_FIXED_BOXES).
    tova_pix fCanvasStyle;
    uint32_t fCanvasColor;
    uint32_t fLayoutFlags;
};
inline constexpr uint32_t TPAGELAYOUT_FLAG_FIXED_BOXES = 0x200;

// The pane's side: its visible size, the area invalidated since the last
// repaint, the area the last repaint drew and the repaints made, and the
// layout of its page (none).
struct TPaneDisplayState {
    int32_t fVisibleWidth;
    int32_t fVisibleHeight;
    TRect fInvalid;
    TRect fRepainted;
    int32_t fRepaints;
    TPageLayout* fLayout;
};

void TBrowserPane_InvalidateVisible(TBrowserPane* pane, const TRect* rect);
// 1 after the repaint.
int32_t TBrowserPane_RepaintNow(TBrowserPane* pane);
// Clears, with repaint, the selection of the previous selection pane (when
// it is another pane) and of this one.
void TBrowserWindow_SetSelectionPane(TBrowserWindow* window, TBrowserPane* pane);

}  // namespace tova2
