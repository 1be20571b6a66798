// Browser core: the host's questions about the page element under a point or behind a focus target.
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/layout/tova_editor_elementinfo.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

TPageEditor* EditorOf(TBrowserPane* pane)
{
    TPageLayout* layout = pane ? TBrowserPane_PageLayout(pane) : nullptr;
    return layout ? &layout->fEditor : nullptr;
}

}  // namespace

int32_t TBrowser_PanePageElementInfo(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y,
                                     TPageElementInfo* info)
{
    (void)browser;
    if (!info)
        return 0;
    *info = TPageElementInfo{};
    TPageEditor* editor = EditorOf(pane);
    return editor ? TPageEditor_ElementInfoAt(editor, nullptr, x, y, info) : 0;
}

int32_t TBrowser_PanePageElementInfoByEventTarget(TBrowser* browser, TBrowserPane* pane, TPageFocusTarget* target,
                                                  TPageElementInfo* info)
{
    (void)browser;
    if (!info)
        return 0;
    *info = TPageElementInfo{};
    // Without a target the layout would answer for a point instead.
    TPageEditor* editor = target ? EditorOf(pane) : nullptr;
    return editor ? TPageEditor_ElementInfoAt(editor, target, 0, 0, info) : 0;
}
