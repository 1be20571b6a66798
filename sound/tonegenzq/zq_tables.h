// Curves and tables of the later synthesizer, built once when the first
// engine opens.
#pragma once

#include <cstdint>

namespace zq {

struct Tables {
    int32_t volume[128];      // V: Q15 square law of a 7-bit value
    int32_t pan[129];         // P[x + 64], x = -64..64
    int32_t kernel[1025];     // K: interpolation kernel, 512 steps per sample
    int32_t position[128];    // Q: drum position curve
};

const Tables& T();

// Semitone table, indexed cyclically by (f mod 12): S[0] = S[12] = 512.
int32_t Semitone(int32_t f);
// Stereo position of a drum key in the first drum bank.
int32_t DrumPosition(int32_t key);
// Replacement bank of an echo line's bank code, 255 for none.
int32_t EchoBankCode(int32_t index);

inline int32_t V(int32_t i) { return T().volume[i & 127]; }
inline int32_t P(int32_t x) { return T().pan[x < -64 ? 0 : x > 64 ? 128 : x + 64]; }

}  // namespace zq
