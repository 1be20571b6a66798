// Browser core: the handler of multipart and message contents, which shows
// one of their parts in the pane.
#pragma once

#include "tova/libwww/browser/tova_browser.h"

// Whether the MIME type is one the handler takes (message/rfc822 and
// multipart/mixed, related and alternative).
tova_bool TBrowser_IsMultipartType(int32_t type);
// The handler for a pane's content: -2 while the content is not complete,
// and -2 once the chosen part became the pane's next content; otherwise the
// failure (-6 without memory; -1 for a related content whose type parameter
// names no known type, which fails the content with error -596).
int32_t TBrowser_MultipartHandler(TBrowser* browser, TContent* content, TBrowserPane* pane);

// The pane keeps the container of the part it shows, so that the page's own
// requests (its images by cid: or Content-Location, a link to another part)
// are served from it; it goes once the pane shows a content it did not make.
// The part of the request, TOVA_E_NOTFOUND when the container has none (or
// the pane has no container), TOVA_E_NOMEM.
int32_t TBrowserPane_OpenContainerPart(TBrowserPane* pane, TContentRequest* request, TContent** out_content);
// The content the pane switches to: the container stays for its own parts
// and takes over its content from the pane; else it goes.
void TBrowserPane_SwitchContainer(TBrowserPane* pane, TContent* next);
void TBrowserPane_DropContainer(TBrowserPane* pane);
