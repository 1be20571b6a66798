// Browser core: the scroll boxes of a pane's page as the window's keys and
// pointer reach them (the boxes themselves are the layout editor's).
#pragma once

#include "tova/libwww/browser/tova_browser.h"

// An arrow key (direction 0 up, 1 down, 2 left, 3 right) for the pane's page:
// 1 when it scrolled the scroll box the pointer last pressed in (wakes), 0
// when there is none or it stands at its end that way, and the key goes on
// to the focus and the page.
int32_t TBrowserPane_ScrollBoxKey(TBrowserPane* pane, int32_t direction);
// A pointer event of the pane's page (TOVA_PAGEEVENT_*, view point): 1 when
// it pressed, dragged or released a scroll box's bar (wakes), else 0.
int32_t TBrowserPane_ScrollBoxPointer(TBrowserPane* pane, int32_t page_event_type, int32_t x, int32_t y,
                                      int32_t modifiers);
