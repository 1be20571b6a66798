/*
 * Changes the viewer's page number and scroll position directly in its fields; a page step beyond
 * the document is refused, while scroll steps are added as given.
 */
#include "tova_pdf_compo_neighbours.h"

#include "tova_docjoin.h"

namespace tova2 {

void TPDFUtil_SetDeviceSize(TPDFUtil* self, int32_t width, int32_t height)
{
    self->fViewWidth = width;
    self->fViewHeight = height;
}

int32_t TPDFUtil_CurrentPage(TPDFUtil* self) { return self->fCurrentPage; }

int32_t TPDFUtil_GoRelative(TPDFUtil* self, int32_t delta)
{
    const int32_t base = self->fCurrentPage;
    if (base < 0) return 0;
    // Widened so the sum cannot overflow; in five pages, 4 plus 1 gives 5 and is refused.
    const int64_t to = int64_t(base) + delta;
    if (to < 0 || to >= self->fPageCount || to == base) return 0;
    self->fCurrentPage = int32_t(to);
    return 1;
}

int32_t TPDFUtil_MoveVertical(TPDFUtil* self, int32_t dy)
{
    self->fPosY += dy;
    return 1;
}

int32_t TPDFUtil_MoveLeft(TPDFUtil* self, int32_t amount)
{
    self->fPosX -= amount;
    return 1;
}

int32_t TPDFUtil_MoveRight(TPDFUtil* self, int32_t amount)
{
    self->fPosX += amount;
    return 1;
}

}  // namespace tova2
