// Browser windows: display settings, the ring of windows, frame selection and navigation, focus and page views.
//
// Focus navigation reads, for the focused pane of a window, where the focus
// is and which targets come next in each navigation order, and moves the
// focus or the view through the core. A pane's view is its scroll position
// with the view and page sizes its layout reported after its last formatting
// pass (the host pane's size, and a page that fits it, before any).
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/depot/tova_depot_event.h"

// The navigation preference (value 156 of the preference set): bit 0x01 a
// move with no target to go on from starts in the view, bit 0x02 line
// positions from anchors, bit 0x04 the alternative navigation orders.
inline constexpr int32_t kBrowserPref_Navigation = 156;
enum : uint32_t { kNavigation_FromView = 0x01, kNavigation_AnchorLines = 0x02, kNavigation_AlternativeOrders = 0x04 };

struct TBrowserFocusMoveInfo {
    TBrowserPane* fFocusedPane;
    int32_t fReserved[4];  // 0
    TPageFocusTarget* fCurrent;
    tova_bool fCurrentInView;
    TRect fCurrentRect;
    TPageFocusTarget* fNext[4];   // by navigation order
    tova_bool fNextReachable[4];  // in view with the offset applied
    TRect fNextRect[4];
};
// The information of the window's focused pane with the view moved by
// (dx, dy); orders 0 and 1 only while the alternative orders are kept.
void TBrowser_FocusMoveInfo(TBrowser* browser, TBrowserWindow* window, TBrowserFocusMoveInfo* info, int32_t dx,
                            int32_t dy);
// The same for a given target (none, with nothing filled, when the window has no focused pane).
void TBrowser_FocusMoveInfoByTarget(TBrowser* browser, TBrowserWindow* window, TPageFocusTarget* target,
                                    TBrowserFocusMoveInfo* info, int32_t dx, int32_t dy);
// From the pane's last focused target, or without one from the first target in the view.
void TBrowser_FocusMoveInfoByLastFocusedTarget(TBrowser* browser, TBrowserWindow* window,
                                               TBrowserFocusMoveInfo* info, int32_t dx, int32_t dy);

// The same from a start target (none: the focused pane's focused target),
// with the view moved by (dx, dy): only the start is stored while the
// window's focused pane has no targets.
void TBrowserWindow_FocusMoveInfo(TBrowserWindow* window, TBrowserFocusMoveInfo* info, TPageFocusTarget* start,
                                  int32_t dx, int32_t dy);
// A key released: a key-up page event for the page of the focused pane.
void TBrowserWindow_NotifyKeyRelease(TBrowserWindow* window, const TPageEvent* key);

// The select key on the window's focus: a focused link is clicked, and
// unless its handlers prevent it the click follows it (its page becomes the
// window's new location, after the current one in the history). 1 when the
// click was sent or a load asked for, 0 when the focus is on no link.
int32_t TBrowser_WindowActivateFocus(TBrowser* browser, TBrowserWindow* window);
// Loads the URL into a frame of the window (not its root pane), with a step
// of the window's history for the frameset page; 1 when the load was asked for.
int32_t TBrowser_WindowFrameLocation(TBrowser* browser, TBrowserWindow* window, TBrowserPane* frame,
                                     TFixedString url, TContent* origin);
// The request asked for in a frame of the window, as the step of the
// window's history the frame location makes; the requester is the pane
// that asks. 1 when the load was asked for.
int32_t TBrowser_WindowFrameRequest(TBrowser* browser, TBrowserWindow* window, TBrowserPane* frame,
                                    TBrowserPane* requester, TContentRequest* request, const TRequestOrigin* origin);
// The same for a frame of the window known to be one (not its root pane),
// with the pane's request result: 0 when the load was asked for.
int32_t TBrowser_FrameStepRequest(TBrowser* browser, TBrowserWindow* window, TBrowserPane* frame,
                                  TBrowserPane* requester, TContentRequest* request, const TRequestOrigin* origin);

// Moves the window's focus to the target of the pane (none clears it) and
// scrolls: flag 1 brings the target into the pane's view, else the pane
// scrolls by (dx, dy); flag 2 lets the enclosing panes follow. Flag 4 asks
// for activation once a change was told: a form control that is not
// disabled is handed to the page editor to start (at once with flag 8), and
// with flag 8 a target without a form control is clicked. A page input
// that loses the focus after an edit gets a "change" page event first. While a frame is selected the
// focus stays inside it. 1 when the change event was sent, else 0. Wakes the host.
enum : int32_t {
    kChangeFocus_ScrollIntoView = 1,
    kChangeFocus_ScrollEnclosing = 2,
    kChangeFocus_ActivateTextInput = 4,
    kChangeFocus_ActNow = 8,
};
int32_t TBrowserWindow_ChangeFocus(TBrowserWindow* window, TBrowserPane* pane, TPageFocusTarget* target, int32_t dx,
                                   int32_t dy, int32_t flags);

// Pointer mode of a pane (pane mode bit 0x4): the window's focus moves
// among the targets the virtual pointer reaches, not kind-2 targets; the
// pane's pointer target stands for its focused target, an edited input
// tells no change, and the targets' areas are redrawn in place of focus states.
enum : uint32_t { kPaneMode_Pointer = 0x4 };
tova_bool TBrowserPane_IsPointerMode(const TBrowserPane* pane);
void TBrowserPane_SetPointerMode(TBrowserPane* pane, tova_bool on);

// Runs the focus change again (the pane's target none, no scroll) when the
// pane holds the window's focus on that target, so that its page sees an
// edited input as changed.
void TBrowserWindow_RefocusIfFocused(TBrowserWindow* window, TBrowserPane* pane, TPageFocusTarget* target);

// The pane's view in page coordinates (scroll x, scroll y, view width, view
// height) and the size of its page.
void TBrowserPane_PageView(TBrowserPane* pane, TRect* outView);
void TBrowserPane_PageSize(TBrowserPane* pane, int32_t* outWidth, int32_t* outHeight);
// After a formatting pass: the bounds of the page's focus targets from the
// layout, and the targets the keys move through taken from them.
void TBrowserPane_UpdateFocusTargets(TBrowserPane* pane);
// The layout's report after a formatting pass: the view and page sizes (0 for a side the host pane's size gives).
void TBrowserPane_SetPageGeometry(TBrowserPane* pane, int32_t viewWidth, int32_t viewHeight, int32_t pageWidth,
                                  int32_t pageHeight);
// The pane's focused target and whether its page editor is in image-select mode.
TPageFocusTarget* TBrowserPane_FocusedTarget(TBrowserPane* pane);
tova_bool TBrowserPane_IsSelectImageMode(TBrowserPane* pane);

// ---- Display settings ----------------------------------------------------------------------------
// The inheritance masks (preferences 173 and 174) name the settings a window
// made with a parent takes from it; the bits are the masks' own.
enum : uint32_t {
    kInheritA_Scale1 = 0x1,
    kInheritA_Scale2 = 0x2,
    kInheritA_Display4 = 0x4,
    kInheritA_Display8 = 0x8,
    kInheritA_Style7 = 0x10,
    kInheritA_Style8 = 0x20,
    kInheritA_Style10 = 0x40,
    kInheritA_Style2000 = 0x80,
    kInheritA_Style4000 = 0x100,
    kInheritA_Style7E0 = 0x200,
    kInheritA_Style1800 = 0x400,
    kInheritA_Style8000 = 0x800,
    kInheritA_Display10 = 0x1000,
    kInheritA_Mode = 0x2000,
    kInheritA_InclusionQueryMask = 0x4000,
    kInheritA_Scale3 = 0x8000,
    kInheritA_WindowValueA = 0x10000,
    kInheritA_CSSMediaTypes = 0x40000,
    kInheritA_Display200 = 0x80000,
    kInheritA_Display400 = 0x100000,
    kInheritA_DispensableImageBound = 0x200000,
    kInheritA_FocusMode = 0x400000,
    kInheritA_TableLayout = 0x800000,
    kInheritA_AutoLoadImageBound = 0x1000000,
    kInheritB_Display80 = 0x1,
    kInheritB_Display100 = 0x2,
};
inline constexpr int32_t kBrowserPref_InheritMaskA = 173;
inline constexpr int32_t kBrowserPref_InheritMaskB = 174;

// Fills the window's settings from the browser's preferences; with a parent,
// every setting the inheritance masks name is the parent's instead. The
// derived words are always computed again.
void TBrowserWindow_InitSettings(TBrowserWindow* window, const TBrowserWindow* parent);
// The first (text) and second (image) scale factors: nothing unless the
// product of the terms is positive; equal terms set 0x100 and clear the
// factor's display bit (0x1, 0x2), others set numerator*256/denominator and the bit.
void TBrowserWindow_SetScale1(TBrowserWindow* window, int32_t numerator, int32_t denominator);
void TBrowserWindow_SetScale2(TBrowserWindow* window, int32_t numerator, int32_t denominator);
// The third factor alone, on a positive product.
void TBrowserWindow_SetScale3(TBrowserWindow* window, int32_t numerator, int32_t denominator);
// The drawing magnification of the window's toolkit context, through the
// toolkit's procedure; nothing unless both terms are positive.
void TBrowserWindow_SetDrawMagnification(TBrowserWindow* window, int32_t numerator, int32_t denominator);
// Stores the CSS media-type set and derives the set rules are matched against.
void TBrowserWindow_SetCSSMediaTypes(TBrowserWindow* window, uint32_t set);
// The focus mode word: 16 on, 1 off.
void TBrowserWindow_SetFocusMode(TBrowserWindow* window, tova_bool on);

// ---- The ring of windows ------------------------------------------------------------------------
// A new window goes right after the head of the browser's windows (it is the
// head when there is none), so the head stays the first window made.
void TBrowserWindow_LinkIntoRing(TBrowserWindow* window);
// Takes the window out; the head's successor becomes the head when it goes.
void TBrowserWindow_UnlinkFromRing(TBrowserWindow* window);

// ---- Frames -------------------------------------------------------------------------------------
// Whether the pane may take the focus: a started pane that is no frameset and
// is not waiting for reuse.
tova_bool TBrowserPane_CanFocus(const TBrowserPane* pane);
// Selects the pane as the frame the user works in (none clears the
// selection). Fails while another pane is selected, for the root pane and
// for a pane that cannot take the focus; the display's refusal undoes it.
tova_bool TBrowserWindow_SelectPane(TBrowserWindow* window, TBrowserPane* pane);
// The nearest enclosing pane (from the pane, none: the focused pane) that is
// not a frameset, the root included; none for the root.
TBrowserPane* TBrowserWindow_ParentFramePane(TBrowserWindow* window, TBrowserPane* pane);
// The pane's nearest inline-frame root (the pane itself or an ancestor), else the root pane.
TBrowserPane* TBrowserWindow_IFrameRootPane(TBrowserWindow* window, TBrowserPane* pane);
// The focusable pane after (before) the start in document order, going round
// within the root's subtree or, with `withinIFrame`, the start's inline
// frame, whose nested inline frames are passed over; none when only the
// start would do.
TBrowserPane* TBrowserWindow_NextFramePane(TBrowserWindow* window, TBrowserPane* from, tova_bool withinIFrame);
TBrowserPane* TBrowserWindow_PrevFramePane(TBrowserWindow* window, TBrowserPane* from, tova_bool withinIFrame);
tova_bool TBrowserWindow_HasNextFrame(TBrowserWindow* window, tova_bool withinIFrame);
// Move the focus to that pane (or the parent frame), clearing a frame
// selection that does not hold it; false when there is none.
tova_bool TBrowserWindow_FocusNextFrame(TBrowserWindow* window, tova_bool withinIFrame);
tova_bool TBrowserWindow_FocusPrevFrame(TBrowserWindow* window, tova_bool withinIFrame);
tova_bool TBrowserWindow_FocusParentFrame(TBrowserWindow* window);
// The pane that shows the selection highlight; the one before loses it.
void TBrowserWindow_SetHighlightPane(TBrowserWindow* window, TBrowserPane* pane);
// Whether the pane, one of this window's shown panes, is visible through its
// ancestors and, with a target, whether the target's rectangle shows in it.
tova_bool TBrowserWindow_IsTargetVisible(TBrowserWindow* window, TBrowserPane* pane, TPageFocusTarget* target);

// ---- Scrolling through enclosing panes ----------------------------------------------------------
// Scrolls the pane by up to (dx, dy) within its page; what it cannot take
// goes to the enclosing panes as far as that brings the pane further into
// their view, up to the root or the window's selected pane. Framesets do not
// scroll, a pane waiting for reuse ends it. Whether anything scrolled.
tova_bool TBrowserWindow_ScrollBy(TBrowserWindow* window, TBrowserPane* pane, int32_t dx, int32_t dy);
// Brings the target of the pane (none: the focused pane) into view: with
// `exact` the pane first scrolls the target's rectangle into its own view;
// then each ancestor up to the stop pane (the root when the stop pane is no
// ancestor) scrolls as far as the pane, or the target's part of it, needs.
tova_bool TBrowserWindow_ScrollToTarget(TBrowserWindow* window, TBrowserPane* stop, TBrowserPane* pane,
                                        TPageFocusTarget* target, tova_bool exact);

// ---- Visits -------------------------------------------------------------------------------------
// The pane's page is done: its content's URL is recorded with the pane's
// title in the visited-link store of the window's class, and so is the
// address that was asked for when the content came from another one (flag
// 0x4, no title). Both are marked shown (0x1), and 0x2 in the window's root
// pane. A window that defers its loads records nothing unless its visit
// option 0x2 says so. Nothing for a class without a store or a document
// without URL; a failure for lack of memory leaves the store as it was.
void TBrowserWindow_RecordVisit(TBrowserWindow* window, TBrowserPane* pane);
inline constexpr uint32_t TOVA_WINDOW_VISIT_DEFERRED_TOO = 0x2;

// ---- Window classes -----------------------------------------------------------------------------
// Sets the class up for windows of `windowSize` bytes (at least a
// TBrowserWindow) whose histories follow the history class: no page-size limit, no init, tidy or focus-notification
// procedure, and the default progress procedures.
tova_bool BrowserWindowClass_Initialize(TBrowserWindowClass* klass, int32_t windowSize, TBrowserHistoryClass* history,
                                        TBrowserVisitClass* visits);
void BrowserWindowClass_Finalize(TBrowserWindowClass* klass);
// Fills the progress figures through the window's class.
void TBrowserWindow_ClassProgressInfo(TBrowserWindow* window, TBrowserProgress* progress);
