// The module image "zyn.xlm": shared routines that signature programs call.
// Only its check lives here so far; the store keeps a valid image for the
// machine that attaches it.
#pragma once

#include <cstdint>

inline constexpr int kZynModuleInvalid = -20;

// 0 for an image that the machine can attach, else -20. The image is
// outside input: every offset is checked against its length.
[[nodiscard]] int ZynModuleImage_Check(const uint8_t* image, uint32_t length);
