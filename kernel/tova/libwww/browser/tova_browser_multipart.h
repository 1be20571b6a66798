// Browser core: the handler of multipart and message contents, which shows
// one of their parts in the pane.
//
// The part shown belongs to the content's multipart multi-content, which it
// holds: the page's own requests (its images by cid: or Content-Location, a
// link to another part) are served from there by the content module.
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
