// The page layout view of a pane: the layout tree of the page shown, the
// sizes of the view and of the laid-out document, the scroll position and
// a pending one, the scroll bars, scrolling by blit or by redraw, drawing
// the view and positioning it at a URL fragment once the page is laid out.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/browser/tova_browser_event.h"
#include "tova/libwww/layout/tova_editor_item.h"

namespace tova2 {

struct TBrowserPane;

enum : uint32_t {
    TOVA_LAYOUT_STARTED = 0x1,
    TOVA_LAYOUT_SCROLLMODE = 0x6,      // 0 auto, 2 yes, 4 no, 6 never scrolls
    TOVA_LAYOUT_SCROLLOVERRIDE = 0x18,  // 1 auto, 2 yes, 3 no (shifted by 3), 0 none
    TOVA_LAYOUT_VBAR = 0x20,
    TOVA_LAYOUT_HBAR = 0x40,
    TOVA_LAYOUT_POSITIONED = 0x80,
    TOVA_LAYOUT_CANVAS_IMAGE = 0x100,
    TOVA_LAYOUT_FIXED_BACKGROUND = 0x200,
    TOVA_LAYOUT_KEEP_PENDING = 0x400,
};
enum : int32_t { TOVA_LAYOUT_SCROLL_AUTO = 0, TOVA_LAYOUT_SCROLL_YES = 2, TOVA_LAYOUT_SCROLL_NO = 4 };
inline constexpr int32_t TOVA_LAYOUT_WHOLE_DOCUMENT = 0x7FFFFFFF;
// The background attachment keyword that fixes the page's background.
inline constexpr int32_t TOVA_LAYOUT_ATTACHMENT_FIXED = 41;

// The text position under a point, below 0 when none; *out_alternative the
// position the layout offers instead (below 0 none).
using TPageLayoutHitTestProc = int32_t (*)(TPageLayout* layout, int32_t x, int32_t y, int32_t* out_alternative);

inline constexpr uint32_t TPAGELAYOUT_STATE_EXTENDING = 0x10;    // selection being extended by the pointer
inline constexpr uint32_t TPAGELAYOUT_STATE_SHOW_FOCUS = 0x2;    // the focused target is highlighted
inline constexpr uint32_t TPAGELAYOUT_STATE_IMAGE_SELECT = 0x4;  // image-select mode

struct TPageLayout {
    const uint32_t* fOwner;  // bit 0: a fragment's focusable anchor takes the focus
    uint32_t fFlag;
    TPageEditor fEditor;
    int32_t fViewWidth;
    int32_t fViewHeight;
    int32_t fCanvasWidth;
    int32_t fCanvasHeight;
    TRect fFrameRect;
    TRect fDrawnRect;  // the area last cleared
    uint32_t fCanvasColor;
    TEditorBlockExStyle fCanvasStyle;
    int32_t fMarginWidth;
    int32_t fMarginHeight;
    TBrowserPane* fPane;
    int32_t fScrollX;
    int32_t fScrollY;
    int32_t fPendingX;  // -1 none
    int32_t fPendingY;
    int32_t fPendingFocusIndex;   // -1 none
    int32_t fPendingFocusTarget;  // 0 none
    int32_t fPendingFocusOffset;  // -1 none
    int32_t fDocWidth;
    int32_t fDocHeight;

    // What the selection, the event handling, the forms, the images and the
    // focus of the page keep here until those parts of the layout are built.
    int32_t fAnchorIndex;  // the pane's focus position to restore, -1 none
    uint32_t fState;
    int32_t fSelStart;  // below 0, or equal to fSelEnd: no selection
    int32_t fSelEnd;
    tova_bool fHasDocument;
    int32_t fTextLength;
    TPageLayoutHitTestProc fHitTest;  // none: no position anywhere
    int32_t fSelectionClears;
    int32_t fKeys;
    int32_t fAnimationResets;
    int32_t fEvents;
    TAWSEvent fLastEvent;
    TAWSEvent fLastKey;
    int32_t fPluginEvents;
    const void* fLastPluginObject;
    int32_t fFormResets;
    tova_bool fEditing;
    tova_bool fFormChanged;
    int32_t fImagesLoaded;
    int32_t fImageReleases;
    tova_bool fImageReleaseForced;
    int32_t fFirstTargets[2];
    TRect fFirstTargetRects[2];
    int32_t fMoveTarget;
    int32_t fAccessKey;
    int32_t fAccessKeyActivations;
    const void* fImageAtPoint;
    int32_t fImageX, fImageY;
    const void* fBackgroundImage;
    int32_t fSelectedItemKind;  // -1 none
    const void* fSelectedImage;
    const void* fLoadedImage;
    intptr_t fLoadValue;
};

void TPageLayout_Setup(TPageLayout* self, const uint32_t* in_owner, TBrowserPane* in_pane);
void TPageLayout_Teardown(TPageLayout* self);
void TPageLayout_ResetBackground(TPageLayout* self);
void TPageLayout_SetBackground(TPageLayout* self, uint32_t in_color, const TEditorBlockExStyle* in_record);
void TPageLayout_SetFrameMargins(TPageLayout* self, int32_t in_width, int32_t in_height, int32_t in_mode);
void TPageLayout_GetFrameMargins(const TPageLayout* self, int32_t* out_width, int32_t* out_height, int32_t* out_mode);
// The body's scroll attribute: 1 auto, 2 yes, 3 no, 0 none.
void TPageLayout_SetScrollOverride(TPageLayout* self, int32_t in_override);
int32_t TPageLayout_ScrollingMode(const TPageLayout* self);
int32_t TPageLayout_VisibleWidth(const TPageLayout* self);
int32_t TPageLayout_VisibleHeight(const TPageLayout* self);
void TPageLayout_VisibleRect(const TPageLayout* self, TRect* out_rect);
void TPageLayout_VisibleRectInset(const TPageLayout* self, int32_t in_margin, TRect* out_rect);
void TPageLayout_UpdateMetrics(TPageLayout* self);
tova_bool TPageLayout_Start(TPageLayout* self);
void TPageLayout_Stop(TPageLayout* self);
tova_bool TPageLayout_IsStarted(const TPageLayout* self);
int32_t TPageLayout_ShowScrollBarsIfForced(TPageLayout* self);
int32_t TPageLayout_FormatStep(TPageLayout* self);
void TPageLayout_Draw(TPageLayout* self, void* in_context, const TRect* in_rect);
void TPageLayout_MoveScroll(TPageLayout* self, int32_t in_x, int32_t in_y, tova_bool in_redraw);
void TPageLayout_ScrollBy(TPageLayout* self, int32_t in_dx, int32_t in_dy, tova_bool in_redraw);
void TPageLayout_NotifyViewMoved(TPageLayout* self);
void TPageLayout_SetPendingScroll(TPageLayout* self, int32_t in_x, int32_t in_y, int32_t in_focus_index);
void TPageLayout_ScrollDelta(const TPageLayout* self, const TRect* in_rect, int32_t* out_dx, int32_t* out_dy);
void TPageLayout_ScrollIntoView(TPageLayout* self, const TRect* in_rect);
void TPageLayout_PendScrollIntoView(TPageLayout* self, const TRect* in_rect);
void TPageLayout_Resize(TPageLayout* self);
void TPageLayout_HandleEvent(TPageLayout* self, const TAWSEvent* in_event);
void TPageLayout_UpdateScrollBars(TPageLayout* self);
void TPageLayout_UpdateScrollBarsH(TPageLayout* self);
int32_t TPageLayout_PositionAtFragment(TPageLayout* self, tova_bool in_redraw);
// *out_target the focus target of the anchor's element (0 none).
int32_t TPageLayout_ScrollToFragment(TPageLayout* self, tova_bool* out_handled, int32_t* out_target,
                                     tova_bool in_redraw);
int32_t TPageLayout_ApplyPendingScroll(TPageLayout* self, tova_bool in_redraw);
void TPageLayout_ClearShared(uint32_t* inout_word);

}  // namespace tova2
