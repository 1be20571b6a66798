// Pane page layout: the page layout of a pane, which holds its layout editor:
// the view, the canvas of the formatted page and the scroll position, the
// scroll bars and their modes, scrolling with the copy fast path, the
// fragment's place, and resizing.
//
// What the layout asks of the pane's display (host size, scroll bars, the
// scroll copy, invalidation) goes through its display record; without one
// the operations only keep the layout's own state.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/layout/tova_editor.h"

struct TPageLayoutDisplay {
    void (*fShowBars)(void* user, uint32_t bars, tova_bool show);  // bars: 0x100 vertical, 0x80 horizontal
    void (*fSetBar)(void* user, uint32_t bar, int32_t position, int32_t page, int32_t total);
    tova_bool (*fScrollCopy)(void* user, int32_t dx, int32_t dy);  // false: no copy was possible
    void (*fInvalidate)(void* user, const TRect* rect);
    void (*fRedrawAll)(void* user);
    void* fUser;
    int32_t fBarWidth;   // of the vertical bar
    int32_t fBarHeight;  // of the horizontal bar
};

enum : uint32_t {
    TOVA_LAYOUT_STARTED = 0x01,
    TOVA_LAYOUT_MODEMASK = 0x06,  // the pane's mode: 0 automatic, 2 always, 4 never, 6 no scrolling
    TOVA_LAYOUT_OVERRIDEMASK = 0x18,  // from a scrolling keyword: 0x08 automatic, 0x10 always, 0x18 never
    TOVA_LAYOUT_VBAR_SHOWN = 0x20,
    TOVA_LAYOUT_HBAR_SHOWN = 0x40,
    TOVA_LAYOUT_FULL_REDRAW = 0x80,
    TOVA_LAYOUT_CANVAS_PENDING = 0x100,
    TOVA_LAYOUT_POSITION_PENDING = 0x200,
    TOVA_LAYOUT_FORMAT_PENDING = 0x400,
    TOVA_LAYOUT_POSITIONED = 0x800,
    TOVA_LAYOUT_VIEW_CURRENT = 0x1000,  // the view was painted since everything appended was formatted
    TOVA_LAYOUT_TIMERS_BOUND = 0x2000,  // the depot's timers took the bounds of the last format
    // The page shows a part of a viewer's multi-part content: the class hears
    // once the part is formatted.
    TOVA_LAYOUT_PART_PENDING = 0x4000,
};
enum : int32_t { TOVA_LAYOUT_MODE_AUTO = 0, TOVA_LAYOUT_MODE_ALWAYS = 2, TOVA_LAYOUT_MODE_NEVER = 4, TOVA_LAYOUT_MODE_NONE = 6 };

// What the next action event is for: a page input (fInput), or a value
// that stands for no input; with the kind of action and its data. A zeroed
// record holds none.
struct TPageActionTarget {
    tova_bool fSet;
    uintptr_t fInput;  // 0 for a value
    intptr_t fValue;
    int32_t fKind;
    intptr_t fData;
};

// What the pane asks of its page layouts; nil asks nothing.
struct TPageLayout;
struct TPageLayoutClass {
    uint32_t fFlags;
    // Told when a part of a multi-part content has been formatted; nil none.
    void (*fPartFormattedProc)(TPageLayout* layout);
    // > 0: pages are formatted at this width, whatever the view's.
    int32_t fFixedPageWidth;
};
enum : uint32_t {
    TOVA_LAYOUTCLASS_KEEP_FOCUS = 0x01,  // the fragment's target does not take the focus
    // The BREK08-2nd handsets' visible area with a margin: the whole page
    // (with its shown bars) grown by the margin, not the pane's view.
    TOVA_LAYOUTCLASS_PAGE_AREA = 0x02,
};

struct TPageLayout {
    TPageEditor fEditor;
    const TPageLayoutClass* fClass;
    uint32_t fCanvasColor;        // 0xFF000000 none
    uint32_t fCanvasBackgroundImage;  // a page image of the depot, 0 none
    tova_bool fHasCanvasBackground;
    int32_t fFixedPosLayers;  // fixed-position boxes of the page: each forces full redraws
    int32_t fFixedPosBGImages;
    uint32_t fFlags;
    int32_t fHostWidth, fHostHeight;
    int32_t fViewWidth, fViewHeight;  // the host less the room of bars that may appear
    int32_t fContentWidth, fContentHeight;
    int32_t fCanvasWidth, fCanvasHeight;
    int32_t fScrollX, fScrollY;  // never below 0
    int32_t fFormatWidth;
    // The pane never scrolls sideways (its words are not wrapped): the
    // canvas is no wider than the content area.
    tova_bool fNoHorizontalScroll;
    const TPageLayoutDisplay* fDisplay;
    // A frame's own body margins; -1 takes the browser's canvas margins.
    int32_t fBodyMarginWidth, fBodyMarginHeight;
    // The rectangle a drawing pass paints while it runs, else the view.
    TRect fCurrentDraw[2];
    // Positions to take once the page is formatted: x, y and the focus
    // index (-1 a value not given), each only while its bit in
    // fPendingSet is set, so that a zeroed layout has none. The first is
    // taken by the positioning step, the second is kept for whoever
    // restores a page.
    int32_t fPendingScroll[2][3];
    uint32_t fPendingSet;
    TPageActionTarget fActionTarget;
};

// The target of the next action event the host sends: a page input, or a
// value standing for no input; each replaces what was recorded before.
void TPageLayout_SetActionTarget(TPageLayout* layout, uintptr_t input, int32_t kind, intptr_t data);
void TPageLayout_SetActionValue(TPageLayout* layout, intptr_t value, int32_t kind, intptr_t data);
// The recorded target, which the action event uses up; false (out cleared) when none is recorded.
tova_bool TPageLayout_TakeActionTarget(TPageLayout* layout, TPageActionTarget* out);

// The positioning step after formatting (pending position, fragment,
// tracking target); non-zero when the view changed.
int32_t TPageLayout_KeepPosition(TPageLayout* layout, tova_bool redraw);
// The older handsets' step (the browser's TOVA_PANE_STEPS_OLDER): nothing
// while a focus waits with no vertical place; without one the fragment's
// place; else the pending place once the canvas can show it, the view
// staying where it is when the page, formatted whole, is too short for it.
int32_t TPageLayout_KeepPositionOlder(TPageLayout* layout, tova_bool redraw);
// The view after the shown document moved to another place of itself
// without a page made anew: a jump (a step through the history) takes the
// first pending position now; otherwise the view stays where it is, kept
// inside the canvas. Non-zero when the view moved.
int32_t TPageLayout_Reposition(TPageLayout* layout, tova_bool jumped);
// (0, 0, view width, view height).
void TPageLayout_ViewRect(const TPageLayout* layout, TRect* out_rect);
// The view's size with the room of a bar that automatic mode keeps free
// while the bar is not shown (the stored view size leaves room for it).
int32_t TPageLayout_ViewWidth(const TPageLayout* layout);
int32_t TPageLayout_ViewHeight(const TPageLayout* layout);
// The canvas of a page not formatted yet: the content width by 0; the next
// canvas update reports a change.
void TPageLayout_ResetCanvas(TPageLayout* layout);
// The least move of a view that brings a target into it, per axis: towards
// the start when the target begins and ends before the view's ends, towards
// the end when it begins and ends after them, none when it lies inside or
// over both edges.
void TPageLayout_RectDelta(const TRect* view, const TRect* target, int32_t* out_dx, int32_t* out_dy);
// Scrolls, with a redraw, by the least move that shows a page rectangle in the view; 1 when it moved.
int32_t TPageLayout_ShowRect(TPageLayout* layout, const TRect* rect);
// The first (which 0) or second (1) pending position; -1 clears a value.
void TPageLayout_SetPendingScroll(TPageLayout* layout, int32_t which, int32_t x, int32_t y, int32_t value);
void TPageLayout_ClearPendingScroll(TPageLayout* layout);
// How far the view must move to show the rectangle (page coordinates): 0
// for an axis on which it shows already; a rectangle larger than the view
// brings its start into view.
void TPageLayout_VisibleArea(const TPageLayout* layout, const TRect* rect, int32_t* outX, int32_t* outY);
void TPageLayout_SetCanvasBackground(TPageLayout* layout, uint32_t color, uint32_t image);

// The view for a host size: in automatic mode a bar not shown leaves its
// room, so that a bar appearing never re-formats the page.
void TPageLayout_SetHostSize(TPageLayout* layout, int32_t width, int32_t height);
int32_t TPageLayout_EffectiveMode(const TPageLayout* layout);
void TPageLayout_SetPaneScrolling(TPageLayout* layout, int32_t mode);
// A scrolling keyword of the page (auto, hidden, scroll; others clear it).
void TPageLayout_SetScrolling(TPageLayout* layout, int32_t token);

// The scroll bars after formatting, vertical or horizontal first; a bar that
// changed makes the other one update again.
void TPageLayout_UpdateScrollbarsV(TPageLayout* layout, tova_bool hide_allowed);
void TPageLayout_UpdateScrollbarsH(TPageLayout* layout, tova_bool hide_allowed);
tova_bool TPageLayout_ScrollbarsStale(const TPageLayout* layout);
// The page is left: the bars it shows go with it, so that what the display
// made of them (the handset's scroll marks) does not outlive the page.
void TPageLayout_HideScrollBars(TPageLayout* layout);
// The pane was moved by its own words (the host's and the keys' scrolls):
// a started layout takes the position at once and its bars follow it.
void TPageLayout_FollowPaneScroll(TPageLayout* layout);

// The position a move reaches: never below 0, never past canvas less view, never overflowing.
void TPageLayout_ClampScrollBy(const TPageLayout* layout, int32_t dx, int32_t dy, int32_t* out_x, int32_t* out_y);
// 1 when the view moved.
int32_t TPageLayout_ScrollBy(TPageLayout* layout, int32_t dx, int32_t dy, tova_bool redraw);
int32_t TPageLayout_ScrollTo(TPageLayout* layout, int32_t x, int32_t y, tova_bool redraw);
// The view to the element a fragment names (nil: it names none, which
// scrolls to the top); 1 when the view moved. Unformatted boxes stay pending.
int32_t TPageLayout_ScrollToElement(TPageLayout* layout, tova_pix element, tova_bool redraw);
// The place the content's fragment names ("#" and an id or name): the
// view to its element's box once that is placed. `out_resolved` tells
// whether the fragment was settled (a fragment that names nothing the page
// holds is, and moves nothing; one that names no element scrolls to the
// top); `out_target` (may be nil) the element. 1 when the view moved.
int32_t TPageLayout_ScrollToFragment(TPageLayout* layout, tova_bool* out_resolved, tova_pix* out_target,
                                     tova_bool redraw);
// Positioning at the fragment: pending until the fragment is settled, which
// the positioning step after each format pass tries again. 1 when the view moved.
int32_t TPageLayout_PositionAtFragment(TPageLayout* layout, tova_bool redraw);
// Positioning is pending while a position waits or the content has a fragment.
void TPageLayout_CheckFragment(TPageLayout* layout);
// What history keeps of the view: the position that waits (1) or the scroll
// position (0), with the saved focus index; and the second position, of the
// focus whose place the view holds. The setters restore them.
int32_t TPageLayout_SavePosition(const TPageLayout* layout, int32_t* out_x, int32_t* out_y, int32_t* out_focus);
void TPageLayout_SaveTrackingPosition(const TPageLayout* layout, int32_t* out_x, int32_t* out_y, int32_t* out_source);
void TPageLayout_SetPendingPosition(TPageLayout* layout, int32_t x, int32_t y, int32_t focus);
void TPageLayout_SetTrackingPosition(TPageLayout* layout, int32_t x, int32_t y, int32_t source);
// A script's scroll: to (x, y), or by it when not absolute; it waits as the
// pending position while the canvas cannot show it yet. 1 when the view moved.
int32_t TPageLayout_JumpTo(TPageLayout* layout, int32_t x, int32_t y, tova_bool absolute, tova_bool redraw);
// Positioning is complete: nothing waits, everything appended is formatted,
// the focus targets' bounds are current and no picture or plug-in asked for
// is still on its way; the depot then gives the page its focus back.
tova_bool TPageLayout_FinishPositioning(TPageLayout* layout);
// The stored scrolling mode (TOVA_LAYOUT_MODE_*).
int32_t TPageLayout_GetPaneScrolling(const TPageLayout* layout);
// The pane's view grown by `margin` (not negative) on every side, or with
// INT_MAX the whole canvas, in view coordinates; false before the page is started.
tova_bool TPageLayout_VisibleRectWithMargin(const TPageLayout* layout, int32_t margin, TRect* out_rect);
// The page's (canvas') size with the room of the bars it shows, unless the pane's
// mode keeps it from having bars.
int32_t TPageLayout_Width(const TPageLayout* layout);
int32_t TPageLayout_Height(const TPageLayout* layout);
// The older handsets' visible area with a margin (TOVA_LAYOUTCLASS_PAGE_AREA):
// margin INT_MAX the view in document terms, else the page rectangle
// grown by the margin on every side; false for a negative margin.
tova_bool TPageLayout_VisibleRect(const TPageLayout* layout, int32_t margin, TRect* out_rect);
// A scroll of the older handsets: to (x, y), or by it unless absolute;
// a place before the page's start is its start. 1 when it moved.
int32_t TPageLayout_ScrollView(TPageLayout* layout, int32_t x, int32_t y, tova_bool absolute, tova_bool redraw);
// A new host size: a resize that changes nothing the page depends on keeps
// the formatting; any other marks the page for formatting again. 1 when the
// page must be formatted again.
int32_t TPageLayout_Resize(TPageLayout* layout, int32_t width, int32_t height);
// An inline frame's page tells its frame on the parent page the size it
// needs: its canvas, with the room of the bars where they may show (not
// for the window's magnified pane).
void TPageLayout_ReportFrameSize(TPageLayout* layout);

// One progress step of the pane: one format slice of its editor; 1 idle,
// 0 more to do (formatting then stays pending).
int32_t TPageLayout_Step(TPageLayout* layout);

// Paints the rectangle of the view (nil: the whole view) into a drawing
// context the caller holds open: the editor draws the formatted page; a page
// with no root context yet shows an empty view. A frameset's pane is painted
// by its toolkit pane, which paints each frame and the borders.
void TPageLayout_Paint(TPageLayout* layout, void* dc, const TRect* rect);

// A host event for the pane's page: painting is held while the page handles
// it, so that what it invalidates is painted once afterwards. The page's
// answer; the element is the event's target when the event says so.
struct TPageEvent;
int32_t TPageLayout_HandleEditorEvent(TPageLayout* layout, TPageEvent* event, uintptr_t element);

// The whole view painted again: through the display when it has one, else
// through the pane's host.
void TPageLayout_RedrawView(TPageLayout* layout);

// Timers, marquees and images of the visible parts of the pane tree; it
// ends a pending full redraw.
void TPageLayout_RefreshVisible(TPageLayout* layout);
