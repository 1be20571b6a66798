// Viewer windows: browser windows of a class of their own that show a viewer
// content (tova_viewercontent.h) in their root pane for the operator's
// message, mail and document viewers.
#pragma once

#include "tova/libwww/browser/tova_browser.h"

struct TViewerWindow {
    TBrowserWindow fBase;
    uint32_t fViewerFlag;  // 0x1: the viewer's loads use the browser's cache mode
    int32_t fViewerValue;
};

tova_bool ViewerWindowClass_Initialize(TBrowserWindowClass* klass, TBrowserPaneClass* pane_class,
                                       TBrowserHistoryClass* history, TBrowserVisitClass* visit);
void ViewerWindowClass_Finalize(TBrowserWindowClass* klass);

// False when the content could not be shown.
tova_bool TBrowser_ShowViewerWindow(TBrowser* browser, TBrowserWindow* window, TViewerContent* content);
// Moves the root pane's page to the fragment of a URL of that same page.
tova_bool TViewerWindow_DoI18NFragmentJump(TBrowserWindow* window, TURLString url, int32_t charset);
// The page y of the block of the viewer item of the index, once the root
// pane's page is made: false (y 0) without such an item or a laid-out block.
tova_bool TViewerWindow_GetViewerContentY(TBrowserWindow* window, int32_t number, int32_t* out_y);
// A picture of the pane's viewer page that its viewer content lacks: the
// host is asked for it (code 35, the viewer window as the value); false when
// it could not be asked. A host that does not answer leaves it empty.
tova_bool TBrowser_PostViewerDataRequest(TBrowser* browser, TBrowserPane* pane, TURLString url);
