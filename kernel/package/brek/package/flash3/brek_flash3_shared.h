// What the operator animation package's two files share: small tests of an
// instance and its page.
#pragma once

#include <cstddef>

#include "package/brek/package/flash3/brek_flash3.h"

struct TBrowser;
struct TContent;
struct TPageEditor;
struct TPageOutline;
struct TPageLayout;

namespace brek_flash3 {

// The movie shows the page colour behind it.
bool OpaquePage(const TFlashLitePlugin* instance, const TFlashLitePluginBREK* record);
// The content that brings the movie.
TContent* MovieContent(const TFlashLitePlugin* self);
bool Meets(const TRect& a, const TRect& b);
// The pane's view, where a movie's visible rectangle must lie to be seen.
bool WindowRect(const TFlashLitePlugin* instance, TRect* out);
TBrowser* BrowserOf(const TFlashLitePlugin* instance);

// The animation's element in the layout of its pane's page.
struct PagePlace {
    TPageEditor* fEditor = nullptr;
    TPageOutline* fOutline = nullptr;
    TPageLayout* fLayout = nullptr;
    tova_pix fElement = tova_pix_nil;
};
// False while the instance is on no laid-out page.
bool FindPlace(const TFlashLitePlugin* instance, PagePlace* out);

}  // namespace brek_flash3
