// What the operator animation package's two files share: small tests of an
// instance and its page.
#pragma once

#include <cstddef>

#include "package/brek/package/flash3/brek_flash3.h"

struct TBrowser;
struct TContent;

namespace brek_flash3 {

// The movie shows the page colour behind it.
bool OpaquePage(const TFlashLitePlugin* instance, const TFlashLitePluginBREK* record);
// The content that brings the movie.
TContent* MovieContent(const TFlashLitePlugin* self);
bool Meets(const TRect& a, const TRect& b);
// The pane's view, where a movie's visible rectangle must lie to be seen.
bool WindowRect(const TFlashLitePlugin* instance, TRect* out);
TBrowser* BrowserOf(const TFlashLitePlugin* instance);

}  // namespace brek_flash3
