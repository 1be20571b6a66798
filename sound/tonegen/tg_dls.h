// tonegen's reader of downloadable sound collections: turns at most 16
// regions into user instruments of one part.
#pragma once

#include <cstdint>

#include "sound/tonegen/tg_synth.h"

namespace tg {

inline constexpr uint32_t kDlsForceMelodicBank = 1;

// Returns the number of regions converted, negated when a region had to be
// left out, or kRefused when the collection cannot be read or the output
// rate is not one the reader converts for.
int32_t ReadDls(Instance& in, int part, const uint8_t* bytes, int32_t count, uint32_t flags);

}  // namespace tg
