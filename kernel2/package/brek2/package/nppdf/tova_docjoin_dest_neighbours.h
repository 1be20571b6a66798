// Stand-in of the glue's zoom setting, which destinations set before the
// glue's layout and zoom are built; it keeps the operation's name and its
// clamping of the scale.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TDocJoin;

inline constexpr int32_t TOVA_DOCJOIN_MIN_SCALE = 1310;  // 2 percent in 16.16

// The zoom type and a 16.16 scale clamped to [TOVA_DOCJOIN_MIN_SCALE, the
// handle's largest].
void TDocJoin_SetZoom(TDocJoin* handle, int32_t type, int32_t scale16);

}  // namespace tova2
