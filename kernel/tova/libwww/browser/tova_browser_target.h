// Browser windows: the pane a link's target name stands for.
//
// "_self", "_top" and "_parent" name panes of the window; "_blank" names
// none (the caller opens a new window); any other name is looked for below
// the parent frame of this window first, then in every window of the ring,
// starting with this one.
#pragma once

#include "tova/libwww/browser/tova_browser.h"

// Names the pane (none clears the name); false without memory.
tova_bool TBrowserPane_SetName(TBrowserPane* pane, const char* name);
// The pane holding the page whose frameset or inline frame shows the pane:
// the first pane up that holds frames of a page, else the window's root; a
// pane without parent is its own.
TBrowserPane* TBrowserPane_ParentFrame(TBrowserPane* pane);
TBrowserPane* TBrowserWindow_FindTargetPane(TBrowserWindow* window, TBrowserPane* pane, const char* name);
