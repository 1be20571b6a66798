/*
 * Stores a zoom type unchecked and forces the scale between the fixed minimum and the handle's
 * largest; no layout happens here.
 */
#include "tova_docjoin_dest_neighbours.h"

#include "tova_docjoin.h"

namespace tova2 {

void TDocJoin_SetZoom(TDocJoin* handle, int32_t type, int32_t scale16)
{
    handle->fZoomType = type;
    handle->fScale = scale16 < TOVA_DOCJOIN_MIN_SCALE ? TOVA_DOCJOIN_MIN_SCALE
                     : scale16 > handle->fMaxScale    ? handle->fMaxScale
                                                      : scale16;
}

}  // namespace tova2
