// Host layer: the plug-in window's show word in the core's embed record.
#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"
#include "application/win32/sk3atx/display/sk3atx_EmbedWindowWnd.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libplate/tova_plate_components.h"

namespace {
// Puts the host's own show procedure into the browser's embed interface table, so that showing a
// plug-in also shows its host window and may give it the focus. The focus goes to the plug-in only
// when its pane belongs to the active glue window and that window's root pane holds content of
// this type.
constexpr int32_t kVectorAnimationType = 45;
}

void EmbedWnd_ShowProc(TBrowserPane* pane, void* dc, TEmbedWindow* window, int32_t show)
{
    // The toolkit's own show work runs first, as this procedure takes its place in the table.
    TPWSToolkit_ShowEmbed(pane, dc, window, show);
    EmbedWnd_Show(window, show ? tova_true : tova_false);
    CBrowserGlue* glue = GetBrowserGlue();
    CGlueWindow* current = glue ? glue->fActiveWindow : nullptr;
    // A pane's host object is its glue window (the root pane's).
    TBrowserPane* root = pane && pane->fWindow ? &pane->fWindow->fRootPane : pane;
    const auto* host = root ? static_cast<const CGlueWindow*>(TPLPlate_GetHostWindow(root)) : nullptr;
    if (!current || !host || host->fPane != current->fPane || !current->fCoreWindow)
        return;
    if (TContent_ContentType(TBrowser_PaneContent(glue->fBrowser, &current->fCoreWindow->fRootPane)) ==
        kVectorAnimationType)
        TPWSToolkit_FocusEmbed(glue->fBrowser, window);
}

// Needs a browser whose embed table already exists; without one nothing is changed.
tova_bool Win32GUI_PatchEmbedShow(TBrowser* browser)
{
    void** words = TPWSToolkit_EmbedInterface(browser);
    if (!words)
        return tova_false;
    words[kPWSEmbed_ShowWindow] = reinterpret_cast<void*>(&EmbedWnd_ShowProc);
    return tova_true;
}
