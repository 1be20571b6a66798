// Browser core: a window's focus-move information, focus changes and the page view of its panes, the least form.
//
// Focus navigation reads, for the focused pane of a window, where the focus
// is and which targets come next in each navigation order, and moves the
// focus or the view through the core. In this least form a pane's view is
// its scroll position with a view and page size that whoever lays the page
// out sets (the host pane's size and a page that fits it when nobody does),
// and a focus change stores the target and scrolls; the browser core's own
// issue completes them behind these names.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/browser/tova_depot_event.h"

// The navigation preference (value 156 of the preference set): bit 0x02
// line positions from anchors, bit 0x04 the alternative navigation orders.
inline constexpr int32_t kBrowserPref_Navigation = 156;
enum : uint32_t { kNavigation_AnchorLines = 0x02, kNavigation_AlternativeOrders = 0x04 };

struct TBrowserFocusMoveInfo {
    TBrowserPane* fFocusedPane;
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

// Moves the window's focus to the target of the pane (none clears it) and
// scrolls the pane by (dx, dy); flag 4 asks for text-input activation. A
// page input that loses the focus after an edit gets a "change" page event
// first. 1 when that event was sent, else 0. Wakes the host.
enum : int32_t { kChangeFocus_ActivateTextInput = 4 };
int32_t TBrowserWindow_ChangeFocus(TBrowserWindow* window, TBrowserPane* pane, TPageFocusTarget* target, int32_t dx,
                                   int32_t dy, int32_t flags);

// The pane's view in page coordinates (scroll x, scroll y, view width, view
// height) and the size of its page.
void TBrowserPane_PageView(TBrowserPane* pane, TRect* outView);
void TBrowserPane_PageSize(TBrowserPane* pane, int32_t* outWidth, int32_t* outHeight);
// Stand-in of the page layout: the view and page sizes (0 for a side the host pane's size gives).
void TBrowserPane_SetPageGeometry(TBrowserPane* pane, int32_t viewWidth, int32_t viewHeight, int32_t pageWidth,
                                  int32_t pageHeight);
// The pane's focused target and whether its page editor is in image-select mode.
TPageFocusTarget* TBrowserPane_FocusedTarget(TBrowserPane* pane);
tova_bool TBrowserPane_IsSelectImageMode(TBrowserPane* pane);
