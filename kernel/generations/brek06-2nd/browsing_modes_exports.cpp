// Browsing-mode exports of the BREK06-2nd kernel: the host sets the browser's
// default mode and each window's, and asks for a change a window was offered.
//
// The browser and the window cross the boundary as 32-bit words: the browser
// word 0 is the kernel's browser (no other is known), the window word 0 its
// active window, any other the root-pane number the kernel's replies name the
// window by. A word that names nothing leaves every mode as it was.
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "application/win32/sk3atx/startup/sk3atx_ModuleState.h"
#include "common/kernel_exports.h"
#include "tova/libsk/sk_browser_aux.h"
#include "tova/libwww/browser/tova_browser_modes.h"

namespace {

TBrowser* BrowserOf(int32_t browser) { return browser == 0 ? GetGlueBrowser() : nullptr; }

TBrowserWindow* WindowOf(TBrowser* browser, int32_t window)
{
    if (!browser)
        return nullptr;
    if (window == 0) {
        CGlueWindow* active = GetGlueBrowserWindow();
        return active ? active->fCoreWindow : nullptr;
    }
    for (TBrowserWindow* at = browser->fWindows; at; at = at->fBrowserNext)
        if (at->fPaneHandle == window)
            return at;
    return nullptr;
}

}  // namespace

SK3ATX_EXPORT int32_t TBrowser_SetBrowsingMode(int32_t browser, int32_t mode)
{
    ModuleStateScope state;
    TBrowser* core = BrowserOf(browser);
    return core ? TBrowser_SetBrowsingMode(core, mode) : TOVA_BROWSING_MODE_FULL;
}

SK3ATX_EXPORT void TBrowser_WindowSetBrowsingMode(int32_t browser, int32_t window, int32_t mode)
{
    ModuleStateScope state;
    TBrowser* core = BrowserOf(browser);
    if (TBrowserWindow* target = WindowOf(core, window))
        TBrowser_WindowSetBrowsingMode(core, target, mode);
}

SK3ATX_EXPORT void TBrowser_WindowChangeBrowsingMode(int32_t browser, int32_t window, int32_t mode)
{
    ModuleStateScope state;
    TBrowser* core = BrowserOf(browser);
    if (TBrowserWindow* target = WindowOf(core, window)) {
        TBrowser_WindowChangeBrowsingMode(core, target, mode);
        (void)TBrowserMain_WakeUp(GetGlueBrowserMain());
    }
}
