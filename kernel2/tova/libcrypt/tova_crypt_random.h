// The SSL class's random generator: a 128-bit state stirred with digests of
// seeds, tick counts and system randomness, read out through SHA-1 and RC4.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

inline constexpr int32_t TOVA_CRYPT_RANDOM_RESEED = 512;  // bytes between seedings

struct TCryptRandom {
    int32_t fCount;      // bytes delivered since the last seeding
    uint8_t fV[16];      // the state, a big-endian 128-bit number
    uint32_t fRemain;    // bytes of fBlock not yet delivered (its tail)
    uint8_t fBlock[16];  // the output block
};

// Seeds with `seed`; the first request seeds again.
tova_bool TCryptRandom_Initialize(TCryptRandom* r, uint32_t seed);
tova_bool TCryptRandom_Generate(TCryptRandom* r, uint8_t* out, uint32_t length);
void TCryptRandom_Finalize(TCryptRandom* r);

}  // namespace tova2
