// Stand-in of the operator package's reader of the binding-id header until
// the package's network hooks land; the same name and answer.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TContent;

// 1 and the value when "X-Tvx-Pdtf:" is there and its trimmed value is a
// complete non-negative decimal number, else 0.
tova_bool TBrowser_BREK2_ReadPdtf(const TContent* content, int32_t* out_value);

}  // namespace tova2
