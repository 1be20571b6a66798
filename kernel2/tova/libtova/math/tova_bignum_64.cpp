// Big numbers: the double-word by single-word division.
#include "tova/libtova/math/tova_bignum.h"

namespace tova2 {

void Bignum64_DivMod(uint32_t* out_q, uint32_t* out_r, uint32_t hi, uint32_t lo, uint32_t divisor)
{
    TOVA_ASSERT(divisor != 0);
    if (divisor == 0) {
        *out_q = 0;
        *out_r = 0;
        return;
    }
    // Callers pass a high word below the divisor; reducing it keeps the
    // quotient within one word whatever they pass.
    hi %= divisor;
    const uint64_t dividend = (uint64_t(hi) << 32) | lo;
    *out_q = uint32_t(dividend / divisor);
    *out_r = uint32_t(dividend % divisor);
}

uint32_t Bignum64_Mod(uint32_t hi, uint32_t lo, uint32_t divisor)
{
    if (divisor == 0)
        return 0;
    return uint32_t(((uint64_t(hi % divisor) << 32) | lo) % divisor);
}

}  // namespace tova2
