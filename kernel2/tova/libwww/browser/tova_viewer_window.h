// Viewer windows: browser windows of their own class that show one viewer
// content. They keep no history, hand followed links on instead of loading
// them, jump to fragments of the document they show and tell where a text
// item of the viewer content sits on the page.
#pragma once

#include "tova/libwww/browser/tova_browser_window.h"

namespace tova2 {

struct TViewerContent;

// The origin the shown content and its request carry unless the window's
// display flag 0x1 asks for the browser's own.
inline constexpr uint32_t TOVA_VIEWERWINDOW_ORIGIN = 0x1800;
inline constexpr uint32_t TOVA_VIEWERWINDOW_ORIGIN_MASK = 0x3C00;
enum : uint32_t {
    TOVA_VIEWERWINDOW_BROWSER_ORIGIN = 0x1,  // also read by the viewer-content page maker
    TOVA_VIEWERWINDOW_RECORD_VISITED = 0x2,
};

// The class's record size and hooks on a set-up window class; the class's result.
tova_bool TViewerWindowClass_Initialize(TBrowserWindowClass* cls, TBrowserPaneClass* pane_class, int32_t visit_value);
tova_bool TViewerWindow_InitHook(TBrowserWindow* window);
void TViewerWindow_TidyHook(TBrowserWindow* window);

// None unless all three host values are given.
TBrowserWindow* TBrowser_NewViewerWindow(TBrowser* browser, void* host_window, TDisplayHandle window_handle,
                                         TDisplayHandle pane_handle);
// Makes the viewer content the root pane's pending content.
tova_bool TBrowser_ShowViewerWindow(TBrowser* browser, TBrowserWindow* window, TViewerContent* viewer);

// 1 when the URL names the shown document, fragment aside.
tova_bool TViewerWindow_IsFragmentJump(TBrowserWindow* window, TURLString url);
// 1 when it jumped to the URL's fragment in the shown document.
tova_bool TViewerWindow_DoI18NFragmentJump(TBrowserWindow* window, TURLString url);

// The section element of the text item in the root pane's document; nil none.
tova_pix TViewerWindow_FindItemElement(TBrowserWindow* window, int32_t index);
// 1 with the page y of the text item's section once the page is made, else 0 (y 0).
tova_bool TViewerWindow_GetViewerContentY(TBrowserWindow* window, int32_t index, int32_t* out_y);

}  // namespace tova2
