// Stand-ins for what the text selection reaches of the page layout, the
// pane and the window before those parts are built: the layout's selection
// and state words, its text length and hit test, and the pane's and the
// window's selection bookkeeping, each in the simplest form that works.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/tova_base.h"
#include "tova/libwww/browser/tova_browser_event.h"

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
    int32_t fAnimationResets;
    // The input events the page was handed (the last one's record kept), and
    // those for its plug-ins (with the object named).
    int32_t fEvents;
    TAWSEvent fLastEvent;
    TAWSEvent fLastKey;  // the last key event handed to the page
    int32_t fPluginEvents;
    const void* fLastPluginObject;
    // The page's forms: reset, a value being edited in the focused text
    // input, and the mark of a form changed since the page was made.
    int32_t fFormResets;
    tova_bool fEditing;
    tova_bool fFormChanged;
    // The page's images: those loaded, the dispensable ones given back (and
    // whether that was forced), and the paints asked for.
    int32_t fImagesLoaded;
    int32_t fImageReleases;
    tova_bool fImageReleaseForced;
    int32_t fPaints;
    // The page's first focus targets in the two search directions (2, 3),
    // 0 none, with their rectangles; and where a move goes from a target.
    int32_t fFirstTargets[2];
    TRect fFirstTargetRects[2];
    int32_t fMoveTarget;
    // The access key of the element bound to one, and its activations.
    int32_t fAccessKey;
    int32_t fAccessKeyActivations;
    // The page's images as its items name them: the one at a point (none
    // anywhere else), the background image, the selected item (kind 0 or 1
    // an image) and the last image the depot was asked to load.
    const void* fImageAtPoint;
    int32_t fImageX, fImageY;
    const void* fBackgroundImage;
    int32_t fSelectedItemKind;  // -1 none
    const void* fSelectedImage;
    const void* fLoadedImage;
    intptr_t fLoadValue;
    // What the layout tree gives the view: the canvas's extended style and
    // colour, and its flags (TPAGELAYOUT_FLAG_FIXED_BOXES).
    tova_pix fCanvasStyle;
    uint32_t fCanvasColor;
    uint32_t fLayoutFlags;
    // The focus to restore after the page was laid out again: an index among
    // the event targets, a target and a document position (-1, none, -1).
    int32_t fPendingFocusIndex;
    int32_t fPendingFocusTarget;
    int32_t fPendingFocusPosition;
};
// Bit 0x4 of the page view's state: image-select mode.
inline constexpr uint32_t TPAGELAYOUT_STATE_IMAGE_SELECT = 0x4;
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
