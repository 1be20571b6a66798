// Host layer: the root pane's layout tree as text, for a test host that loads
// the kernel itself (kernelhost --dump-layout).
#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "common/kernel_abi.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/layout/tova_editor_dump.h"

// Not one of the exports the control reads: only a host that loads the
// kernel itself looks it up. The text of TPageEditor_DumpLayout for the
// shown page of the browser window ("" without one): its whole length, at
// most size - 1 bytes and a NUL written.
SK3ATX_EXPORT int32_t sk3atxDebugDumpLayout(char* out, int32_t size)
{
    const CGlueWindow* window = GetGlueBrowserWindow();
    TBrowserWindow* core = window ? window->fCoreWindow : nullptr;
    TBrowserPageParts* parts = core ? TBrowserPane_PageParts(&core->fRootPane) : nullptr;
    TPageOutline* outline = parts && parts->fNetDocs.fCurrent ? &parts->fNetDocs.fCurrent->fOutline : nullptr;
    return TPageEditor_DumpLayout(parts ? &parts->fLayout.fEditor : nullptr, outline, out, size);
}
