// Stand-ins behind tova_content_neighbours.h (see there).
#include "tova/libinet/content/tova_content_neighbours.h"

namespace tova2 {

int32_t TMultiContent_OpenItemContent(TMultiContent*, TContentHub*, TContentRequest*, TContent** out_content)
{
    *out_content = nullptr;
    return TOVA_E_NOTFOUND;
}

void TMultiContent_AddRef(TMultiContent* multi) { ++multi->fRefs; }
void TMultiContent_Release(TMultiContent* multi) { --multi->fRefs; }

}  // namespace tova2
