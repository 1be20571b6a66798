// Widget toolkit: the pane, the scrollable viewport that shows one browser pane or an embedded plug-in window.
//
// A pane's bounds are in the coordinates of its tree's root pane (whose
// origin is the display's top-left corner); the plates inside it are
// pane-local. Painting is deferred: at most five invalid rectangles are
// held and repainted in one update, then the chrome (scroll bars, borders),
// the focus frame, an open drop-down list and the cursor are drawn on top.
#pragma once

#include "tova/libplate/plplate.h"
#include "tova/libtova/coll/tova_coll_bag.h"
#include "tova/libwww/browser/tova_browser_aws.h"

struct TFrameSetSchema;

enum : int32_t { PLATE_CONFIG_INVALRECT_NUM = 5 };
enum : int32_t { PLATE_INVAL_CONTENT = 0, PLATE_INVAL_PLATE = 1, PLATE_INVAL_ROOT = 2 };
inline constexpr uint32_t kPLPaneFlag_ClipValid = 0x1;
inline constexpr uint32_t kPLPaneFlag_Visible = 0x2;

struct TPLInvalRecord {
    int32_t fInvalKind;
    TPLPlate fTarget;
    TRect fRect;  // pane-local
};

// The pane context, the class-specific record of a pane plate.
struct TPLPaneRec {
    int32_t fPaneType;
    int32_t fDisplay;
    tova_handle fFrameSetSchema;
    TList fChildren;
    TList fChromes;
    void* fBrowserPane;  // TBrowserPane*, or an embed pane's plug-in instance
    TPLPlate fTreeRoot;
    TPLPlate fVScrollBar;
    TPLPlate fHScrollBar;
    TPLPlate fDrawingPlate;
    TRect fVisibleRect;  // root coordinates
    TRect fClipRect;     // pane-local
    uint32_t fPaneFlags;
    intptr_t fEmbed;
    int32_t fVirtualWidth;
    int32_t fVirtualHeight;
    int32_t fInvalRectNum;
    int32_t fFrameStart;
    TPLInvalRecord fInvalRect[PLATE_CONFIG_INVALRECT_NUM];
    TAWSEmbedInterface* fEmbedTarget;  // an embed pane's embed interface
};

tova_bool TPLPane_RegisterClass(TPLToolkit* toolkit);
void TPLPane_UnregisterClass(TPLToolkit* toolkit);

// ---- Accessors ------------------------------------------------------------------------------
void TPLPane_SetType(TPLPlate self, int32_t type);
int32_t TPLPane_GetType(TPLPlate self);
void TPLPane_SetDisplay(TPLPlate self, int32_t display);
int32_t TPLPane_GetDisplay(TPLPlate self);
void TPLPane_SetBrowserPane(TPLPlate self, void* browserPane);
void* TPLPane_GetBrowserPane(TPLPlate self);
tova_handle TPLPane_GetFrameSetSchema(TPLPlate self);
void TPLPane_SetRootPane(TPLPlate self, TPLPlate root);
TPLPlate TPLPane_GetRootPane(TPLPlate self);
TPLPlate TPLPane_RootPane(TPLPlate self);
tova_bool TPLPane_IsRoot(TPLPlate self);
void TPLPane_SetEmbed(TPLPlate self, intptr_t embed);
intptr_t TPLPane_GetEmbed(TPLPlate self);
void TPLPane_SetEmbedTarget(TPLPlate self, TAWSEmbedInterface* target);
TAWSEmbedInterface* TPLPane_GetEmbedTarget(TPLPlate self);
// The virtual (stored view) size: -1 for a side that takes the bounds' size.
void TPLPane_SetVirtualSize(TPLPlate self, int32_t width, int32_t height);
void TPLPane_GetVirtualSize(TPLPlate self, int32_t* outWidth, int32_t* outHeight);
void TPLPane_GetVisibleRect(TPLPlate self, TRect* out);
// The visible part in pane-local coordinates; false when nothing is visible.
tova_bool TPLPane_GetVisiblePart(TPLPlate self, TRect* out);
void TPLPane_SetClipRect(TPLPlate self, const TRect* rect);
void TPLPane_GetClipRect(TPLPlate self, TRect* out);
void TPLPane_SetDrawingPlate(TPLPlate self, TPLPlate plate);
TPLPlate TPLPane_GetDrawingPlate(TPLPlate self);
tova_bool TPLPane_HasDrawingPlate(TPLPlate self);
TPLPlate TPLPane_GetScrollBar(TPLPlate self, tova_bool vertical);
int32_t TPLPane_GetInvalRectNum(TPLPlate self);
void TPLPane_GetInvalRecord(TPLPlate self, int32_t index, TPLInvalRecord* out);
int32_t TPLPane_GetFrameStart(TPLPlate self);
tova_pix TPLPane_AddChild(TPLPlate self, TPLPlate child);
void TPLPane_RemoveChild(TPLPlate self, TPLPlate child);
tova_pix TPLPane_AddChrome(TPLPlate self, TPLPlate chrome);
void TPLPane_RemoveChrome(TPLPlate self, TPLPlate chrome);
int32_t TPLPane_ChildCount(TPLPlate self);
TPLPlate TPLPane_ChildAtIndex(TPLPlate self, int32_t index);

// ---- Coordinates -------------------------------------------------------------------------------
void TPLPane_PointToParent(TPLPlate self, int32_t* ioX, int32_t* ioY);
void TPLPane_RectToParent(TPLPlate self, TRect* ioRect);
void TPLPane_PointToLocal(TPLPlate self, int32_t* ioX, int32_t* ioY);
void TPLPane_RectToLocal(TPLPlate self, TRect* ioRect);
void TPLPane_PointToClient(TPLPlate self, int32_t* ioX, int32_t* ioY);

// ---- Tests ------------------------------------------------------------------------------------------
tova_bool TPLPane_IsFrameSet(TPLPlate self);
tova_bool TPLPane_IsTopPane(TPLPlate self);
tova_bool TPLPane_IsDrawable(TPLPlate self);
// The pane's state word (its pane flags): positive once the pane is set up to show.
int32_t TPLPane_StateWord(TPLPlate self);

// ---- Invalidation and painting -----------------------------------------------------------------
void TPLPane_AddInvalRect(TPLPlate self, int32_t kind, TPLPlate target, const TRect* rect);
void TPLPane_InvalidateRect(TPLPlate self, const TRect* rect);
void TPLPane_InvalidateRootRect(TPLPlate self, const TRect* rect);
void TPLPane_InvalidatePlate(TPLPlate self, TPLPlate plate, const TRect* rect);
void TPLPane_Update(TPLPlate self);
void TPLPane_DrawChrome(TPLPlate self, void* dc);
void TPLPane_Clear(TPLPlate self);
tova_bool TPLPane_GetDrawableRect(TPLPlate self, const TRect* rect, TRect* out);
void* TPLPane_BeginDraw(TPLPlate self, const TRect* rect);
void TPLPane_EndDraw(TPLPlate self, void* dc);

// ---- Geometry -------------------------------------------------------------------------------------
void TPLPane_SetBounds(TPLPlate self, const TRect* rect);
void TPLPane_LayoutScrollBars(TPLPlate self, const TRect* bounds);
void TPLPane_UpdateVisibleRects(TPLPlate self);
void TPLPane_GetContentRect(TPLPlate self, TRect* out);
void TPLPane_MoveComponents(TPLPlate self, int32_t dx, int32_t dy);
TPLPlate TPLPane_HitTest(TPLPlate self, int32_t x, int32_t y);
TPLPlate TPLPane_ChildAt(TPLPlate self, int32_t x, int32_t y);
// The pane's answer when asked for the shape at a point: -2, no change.
int32_t TPLPane_CursorAt(TPLPlate self, int32_t x, int32_t y);

// ---- Scroll bars ------------------------------------------------------------------------------------
void TPLPane_SetScrollBarWidth(TPLPlate self, int32_t width);
int32_t TPLPane_GetScrollBarWidth(TPLPlate self);
void TPLPane_ShowScrollBar(TPLPlate self, tova_bool vertical, tova_bool show);
void TPLPane_SetScrollBarRange(TPLPlate self, tova_bool vertical, int32_t position, int32_t visible, int32_t total);

// ---- Framesets ------------------------------------------------------------------------------------
// Lists the columns × rows frames (count given, row after row; each a pane
// of the toolkit without a window of its own) after the pane's children and
// makes a border per inner column and row edge, with a copy of the schema.
// False with nothing changed when a frame is missing or memory runs out.
tova_bool TPLPane_SetFrameSet(TPLPlate self, const TFrameSetSchema* schema, const TPLPlate* frames, int32_t count);
// Unlists the frames (they stay the browser core's), destroys the borders and the copy.
void TPLPane_ClearFrameSet(TPLPlate self);
// Shares width and height among columns, rows and borders, places the
// borders and the frames (a frame waiting to be taken up again keeps its
// place) and lays each frame out in turn.
void TPLPane_LayoutFrameSet(TPLPlate self, int32_t width, int32_t height);
// Paints the pane-local rectangle: white, then frame by frame, then the borders.
void TPLPane_PaintFrameSet(TPLPlate self, void* dc, const TRect* rect);
// The shown borders (and scroll bars) within the pane-local rectangle are to be drawn again.
void TPLPane_MarkChromeDirty(TPLPlate self, const TRect* rect);

// ---- Focus frame ------------------------------------------------------------------------------------
void TPLPane_DrawFocusFrame(TPLPlate self, void* dc);
void TPLPane_EraseFocusFrame(TPLPlate self);
// The frame width when focus frames are on, else 0.
int32_t TPLPane_FocusFrameWidth(TPLPlate self);
