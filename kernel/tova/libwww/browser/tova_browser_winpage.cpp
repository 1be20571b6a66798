/*
 * Carries out requests made on a window by passing them to the panes, layouts and image views that
 * do the work. An image bound is stored in the window settings first and then judged pane by pane,
 * an access key goes to the focused pane's page editor, and a scroll goes to the window's own
 * walk. The window-level operations wake the host last, once the new state is in place.
 */
#include "tova/libwww/browser/tova_browser_winpage.h"

#include <climits>

#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_depot_image_view.h"
#include "tova/libwww/layout/tova_editor_event.h"
#include "tova/libwww/layout/tova_layout.h"

void TBrowser_WindowDeleteDispensableImage(TBrowser* browser, TBrowserWindow* window, int32_t bound)
{
    if (!window)
        return;
    // The old bound is read before it is overwritten, because the whole-page choice below depends
    // on both values.
    const int32_t old = window->fSettings.fDispensableImageBound;
    window->fSettings.fDispensableImageBound = bound;
    if (window->fRootPane.fPageContent) {
        // Going from INT_MIN to -1 gives true; going from -1 to -2, or from INT_MIN to 0, gives
        // false.
        const tova_bool whole_page = old == INT_MIN && bound < 0 && bound != INT_MIN ? tova_true : tova_false;
        // Children first, so a frame's pictures are judged before the page holding it.
        TPaneTreeVisit_Each(&window->fRootPane, 0, [&](TBrowserPane* pane) {
            if (!(TBrowserPane_Flags(pane) & (TOVA_PANE_FRAMESET | TOVA_PANE_FRAMESET_NEST)) && pane->fPageContent)
                TBrowserPane_RefreshImagesInView(pane, tova_pix_nil, whole_page);
        });
    }
    // The wake-up also happens when the root pane has no content and only the setting changed.
    if (browser)
        TBrowser_WakeUpApplication(browser);
}

int32_t TBrowser_TabIndexEnabled(const TBrowserPane* holder)
{
    const TBrowser* browser = holder && holder->fWindow ? holder->fWindow->fBrowser : nullptr;
    // Any non-zero preference value is folded to 1.
    return browser && TBrowser_PrefInteger(browser, kBrowserPref_TabIndex) ? 1 : 0;
}

int32_t TBrowser_WindowNotifyAccessKey(TBrowser* browser, TBrowserWindow* window, int32_t key)
{
    if (!window)
        return 0;
    TBrowserPane* pane = TBrowserWindow_FocusedPane(window);
    TPageLayout* layout = pane ? TBrowserPane_PageLayout(pane) : nullptr;
    // Without a focused pane or a page layout the key counts as not handled, yet the host is still
    // woken below.
    const int32_t result = layout ? TPageEditor_AccessKey(&layout->fEditor, key) : 0;
    if (browser)
        TBrowser_WakeUpApplication(browser);
    return result;
}

void TBrowser_ScrollFrameIntoView(TBrowser* browser, TBrowserWindow* window, TBrowserPane* pane,
                                  TPageFocusTarget* target, int32_t exact)
{
    if (!window || !pane)
        return;
    // A selected frame that does not hold the pane makes the walk go on to the root.
    (void)TBrowserWindow_ScrollToTarget(window, window->fSelectedPane, pane, target, exact ? tova_true : tova_false);
    if (browser)
        TBrowser_WakeUpApplication(browser);
}
