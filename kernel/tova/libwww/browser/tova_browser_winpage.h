// Browser core: public operations on a window's pages as a whole: the
// pictures a window may give back, whether tab indexes steer the focus, and
// the elements bound to access keys.
#pragma once

#include "tova/libwww/browser/tova_browser.h"

// The preference that lets a page's tab indexes order its focus moves.
inline constexpr int32_t kBrowserPref_TabIndex = 49;

// Stores the window's dispensable-image bound and, when the root pane shows
// a content, holds the pictures of every pane of the tree that shows a page
// (framesets have none) against it, children before their parents. Moving
// from a bound that was not set (INT_MIN) to another negative one asks each
// pane to judge against its whole page. Wakes the host.
void TBrowser_WindowDeleteDispensableImage(TBrowser* browser, TBrowserWindow* window, int32_t bound);

// 1 when the browser the pane belongs to lets tab indexes order focus moves;
// 0 without a pane (or a window or browser behind it).
int32_t TBrowser_TabIndexEnabled(const TBrowserPane* holder);

// Moves the focus to the first shown target of the focused pane's page whose
// element is bound to the key (its accesskey), scrolls it into view and
// activates it as a press would: a form control starts its edit, anything
// else is clicked. 1 when such a target was found, else 0. Wakes the host.
int32_t TBrowser_WindowNotifyAccessKey(TBrowser* browser, TBrowserWindow* window, int32_t key);

// Brings the pane's target into view without moving the focus: with `exact`
// the pane first scrolls the target into its own view; then the panes
// enclosing it scroll as far as it needs, up to the window's selected frame
// when the pane lies inside it, else up to the root pane. Wakes the host.
void TBrowser_ScrollFrameIntoView(TBrowser* browser, TBrowserWindow* window, TBrowserPane* pane,
                                  TPageFocusTarget* target, int32_t exact);
