// Stand-ins of what the viewer windows need of parts not wired to the
// browser yet: the window API's reading of a user content into the root
// pane, the browser's configured origin of shown contents, and the document
// outline a pane's page is made from. Each is the simplest form that works.
#pragma once

#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace tova2 {

struct TUserContent;

// Makes a content of the user content's root document the root pane's
// pending content; 0 without memory.
tova_bool TBrowser_WindowReadUserContent(TBrowser* browser, TBrowserWindow* window, TUserContent* user);
// The origin bits the browser gives the contents it shows.
uint32_t TBrowser_ContentOrigin(const TBrowser* browser);
void TBrowser_StoreContentOrigin(TBrowser* browser, uint32_t origin);
// The outline of the pane's document (nil none) until the document chain keeps it.
TPageOutline* TBrowserPane_DocumentOutline(TBrowserPane* pane);
void TBrowserPane_StoreDocumentOutline(TBrowserPane* pane, TPageOutline* outline);

}  // namespace tova2
