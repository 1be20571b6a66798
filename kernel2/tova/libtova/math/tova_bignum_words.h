// Word-array steps shared by the big-number modules (not for other callers).
#pragma once

#include <cstdint>

namespace tova2::bignum_words {

// Magnitudes, trailing words beyond a length read as zero; 1, 0 or -1.
int32_t Compare(const uint32_t* a, uint32_t la, const uint32_t* b, uint32_t lb);
// out = a + b over la words (la >= lb); returns the carry out. out may be a or b.
uint32_t Add(uint32_t* out, const uint32_t* a, uint32_t la, const uint32_t* b, uint32_t lb);
// out = a - b over la words (la >= lb); returns the borrow out. out may be a or b.
uint32_t Sub(uint32_t* out, const uint32_t* a, uint32_t la, const uint32_t* b, uint32_t lb);
// out[0..n] = a[0..n-1] × w (n + 1 words).
void MulWord(uint32_t* out, const uint32_t* a, uint32_t n, uint32_t w);

// The 32×32 product as (hi, lo).
inline void Product(uint32_t a, uint32_t b, uint32_t* hi, uint32_t* lo)
{
    const uint64_t p = uint64_t(a) * b;
    *hi = uint32_t(p >> 32);
    *lo = uint32_t(p);
}

}  // namespace tova2::bignum_words
