// Stand-in of the vector-animation player's header check until the player
// the kernel carries is built beside the animation plug-in: the smallest
// form the page maker's readiness test needs.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

// 1 when the player accepts an animation beginning with these bytes: a
// signature "FWS" (or compressed "CWS"), a version byte and the 32-bit
// length, 8 bytes in all.
tova_bool FI_CheckSWFDataBufferValidity(const uint8_t* bytes, int32_t length);

}  // namespace tova2
