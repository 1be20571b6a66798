// Second-line core library base: what every second-line module includes first.
//
// The result codes, the 32-bit handle and pix types, the platform peers and the
// assertion macros are the ones of the first line's base, declared once there:
// the two lines cross the same host boundary with the same records. What is the
// second line's own lives in namespace tova2, so that a program or a library
// can hold modules of both lines (shared helpers, tests) without one name
// meaning two things.
//
// Include rule: a second-line file includes second-line headers as
// "tova/libtova/..." (this tree comes first on every second-line target's
// path) and first-line headers only by their full path "kernel/...".
#pragma once

#include "kernel/tova/libtova/tova_base.h"

namespace tova2 {

// A collection item handle: page = pix >> 12, offset = pix & 0xFFF (the
// second line's memory-node pages are one 4,096-byte block each); 0 is none.
inline constexpr int32_t TOVA_PIX_PAGE_SHIFT = 12;
inline constexpr uint32_t TOVA_PIX_OFFSET_MASK = 0xFFF;

}  // namespace tova2
