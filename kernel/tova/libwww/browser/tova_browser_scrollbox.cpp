// Browser core: a pane's scroll boxes under the window's keys and pointer.
#include "tova/libwww/browser/tova_browser_scrollbox.h"

#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_winselect.h"
#include "tova/libwww/layout/tova_editor_scrollbox.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

// Passes keys and pointer events to the layout editor of the pane's page and turns its answer into
// 1 (used up) or 0 (not used). Each call asks for the pane's started editor first, and only an
// event that the editor took wakes the application through the pane's window.
int32_t Woken(TBrowserPane* pane, bool moved)
{
    if (!moved)
        return 0;
    if (pane->fWindow && pane->fWindow->fBrowser)
        TBrowser_WakeUpApplication(pane->fWindow->fBrowser);
    return 1;
}

}  // namespace

int32_t TBrowserPane_ScrollBoxKey(TBrowserPane* pane, int32_t direction)
{
    // Without a started editor the answer is 0, the same as for a key that no box took, so the
    // caller needs no separate case for it.
    TPageEditor* editor = TBrowserPane_StartedPageEditor(pane);
    return editor ? Woken(pane, TPageEditor_ScrollBoxKey(editor, direction) != tova_false) : 0;
}

int32_t TBrowserPane_ScrollBoxPointer(TBrowserPane* pane, int32_t page_event_type, int32_t x, int32_t y,
                                      int32_t modifiers)
{
    TPageEditor* editor = TBrowserPane_StartedPageEditor(pane);
    return editor ? Woken(pane, TPageEditor_ScrollBoxPointer(editor, page_event_type, x, y, modifiers) != tova_false)
                  : 0;
}
