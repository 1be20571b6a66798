// Big numbers: modular exponentiation, right to left.
#include "tova/libtova/math/tova_bignum.h"

namespace tova2 {

namespace {

// The table is used only if the caller has built one beforehand; nothing here creates it.
int32_t Reduce(TBignum* out, const TBignum* t, const TBignum* m)
{
    return m->fTable != nullptr ? TBignum_ModByTable(out, t, m) : TBignum_Mod(out, t, m);
}

}  // namespace

// `x` runs through base, base², base⁴, ... while `out` collects those whose exponent bit is set.
// For exponent 5 it takes x at bit 0, skips bit 1 and multiplies by x⁴ at bit 2. `out` is set to 1
// before the inputs are read, so it must be none of them.
int32_t TBignum_ExpMod(TBignum* out, const TBignum* base, const TBignum* exponent, const TBignum* modulus)
{
    out->fWords[0] = 1;
    out->fLen = 1;
    out->fPositive = 1;
    if (TBignum_IsZero(exponent))
        return TBIGNUM_E_ARG;
    const uint32_t longer = base->fLen > modulus->fLen ? base->fLen : modulus->fLen;
    TBignum* x = TBignum_Malloc(2 * longer + 2);
    TBignum* t = x ? TBignum_Malloc(2 * longer + 1) : nullptr;
    if (t == nullptr) {
        TBignum_Free(x);
        return TBIGNUM_E_NOMEM;
    }
    TBignum_Copy(x, base);
    int32_t result = TBIGNUM_OK;
    const uint32_t words = exponent->fLen;
    for (uint32_t w = 0; w < words && result == TBIGNUM_OK; ++w) {
        const uint32_t e = exponent->fWords[w];
        for (uint32_t bit = 0; bit < 32 && result == TBIGNUM_OK; ++bit) {
            if ((e >> bit) & 1) {
                result = TBignum_Mul(t, out, x);
                if (result == TBIGNUM_OK)
                    result = Reduce(out, t, modulus);
            }
            // Stops after the highest set bit and saves a useless squaring. The test for bit 31
            // comes first because shifting a 32-bit word by 32 is undefined.
            if (result != TBIGNUM_OK || (w + 1 == words && (bit == 31 || (e >> (bit + 1)) == 0)))
                break;
            TBignum_Square(t, x);
            result = Reduce(x, t, modulus);
        }
    }
    TBignum_Free(t);
    TBignum_Free(x);
    return result;
}

}  // namespace tova2
