// Stand-ins for the neighbours of the contents that are not built for this
// line yet, behind the names their owners give them: the multi-content
// (a page made of several parts) knows no item, so every request goes to the
// hub; a multi-content is its reference count.
#pragma once

#include "tova/libinet/content/tova_content.h"

namespace tova2 {

// ---- Multi-contents -----------------------------------------------------------------------
struct TMultiContent {
    int32_t fRefs;
};
// The content of an item of the multi-content for the request: TOVA_E_NOTFOUND
// when it has none (the hub opens the request then), else 0 or its failure.
int32_t TMultiContent_OpenItemContent(TMultiContent* multi, TContentHub* hub, TContentRequest* request,
                                      TContent** out_content);
void TMultiContent_AddRef(TMultiContent* multi);
void TMultiContent_Release(TMultiContent* multi);

}  // namespace tova2
