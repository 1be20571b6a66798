// Big numbers: word steps, products, squares and shifts.
#include <cstring>

#include "tova/libtova/math/tova_bignum.h"
#include "tova/libtova/math/tova_bignum_words.h"

namespace tova2 {

namespace bignum_words {

// Leading zero words are skipped on both sides, because the long division compares windows and
// products that are not normalised.
int32_t Compare(const uint32_t* a, uint32_t la, const uint32_t* b, uint32_t lb)
{
    while (la > 0 && a[la - 1] == 0)
        --la;
    while (lb > 0 && b[lb - 1] == 0)
        --lb;
    if (la != lb)
        return la > lb ? 1 : -1;
    for (uint32_t i = la; i-- > 0;)
        if (a[i] != b[i])
            return a[i] > b[i] ? 1 : -1;
    return 0;
}

// Needs la >= lb; missing words of b count as zero. `out` may be either input, as each pair is
// read before its result is written. The return value is the carry, 0 or 1.
uint32_t Add(uint32_t* out, const uint32_t* a, uint32_t la, const uint32_t* b, uint32_t lb)
{
    uint32_t carry = 0;
    for (uint32_t i = 0; i < la; ++i) {
        const uint64_t s = uint64_t(a[i]) + (i < lb ? b[i] : 0) + carry;
        out[i] = uint32_t(s);
        carry = uint32_t(s >> 32);
    }
    return carry;
}

uint32_t Sub(uint32_t* out, const uint32_t* a, uint32_t la, const uint32_t* b, uint32_t lb)
{
    uint32_t borrow = 0;
    for (uint32_t i = 0; i < la; ++i) {
        const uint64_t d = uint64_t(a[i]) - (i < lb ? b[i] : 0) - borrow;
        out[i] = uint32_t(d);
        // A negative difference wraps in 64 bits and sets the whole upper half, whose lowest bit
        // is then the borrow. 0 - 1 stores 0xFFFFFFFF and borrows 1.
        borrow = uint32_t(d >> 32) & 1;
    }
    return borrow;
}

// Writes n + 1 words, the last being the final carry, even if it is zero. A product plus carry is
// at most 2^64 - 2^32, so the 64-bit sum cannot overflow.
void MulWord(uint32_t* out, const uint32_t* a, uint32_t n, uint32_t w)
{
    uint32_t carry = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t p = uint64_t(a[i]) * w + carry;
        out[i] = uint32_t(p);
        carry = uint32_t(p >> 32);
    }
    out[n] = carry;
}

}  // namespace bignum_words

namespace {

tova_bool IsOne(const TBignum* b) { return b->fLen == 1 && b->fWords[0] == 1; }

void SetZero(TBignum* b)
{
    b->fWords[0] = 0;
    b->fLen = 1;
    b->fPositive = 1;
}

// Adds the 64-bit value (hi, lo) at word `at` of w, rippling the carry up.
void AddAt(uint32_t* w, uint32_t at, uint32_t hi, uint32_t lo)
{
    uint64_t s = uint64_t(w[at]) + lo;
    w[at] = uint32_t(s);
    s = uint64_t(w[at + 1]) + hi + (s >> 32);
    w[at + 1] = uint32_t(s);
    // The carry is at most 1 at this point. The loop has no bound of its own: the caller must know
    // that the total fits, as TBignum_Square does with 2n words for a square.
    for (uint32_t k = at + 2; (s >> 32) != 0; ++k) {
        s = uint64_t(w[k]) + 1;
        w[k] = uint32_t(s);
    }
}

}  // namespace

// `out` may be `a`, so sign and length are taken before any write and each word is read before it
// is replaced.
void TBignum_MulWord(TBignum* out, const TBignum* a, uint32_t w)
{
    const int32_t sign = a->fPositive;
    if (w == 0) {
        SetZero(out);
        return;
    }
    if (w == 1) {
        TBignum_Copy(out, a);
        return;
    }
    const uint32_t n = a->fLen;
    TOVA_ASSERT(TBignum_MaxLen(out) >= n + 1);
    uint32_t carry = 0;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t hi, lo;
        bignum_words::Product(a->fWords[i], w, &hi, &lo);
        const uint64_t s = uint64_t(lo) + carry;
        out->fWords[i] = uint32_t(s);
        // Cannot overflow: the high half of a 32 by 32 bit product is at most 2^32 - 2, and the
        // addition carries at most 1.
        carry = hi + uint32_t(s >> 32);
    }
    out->fWords[n] = carry;
    TBignum_Normalize(out, n + 1);
    out->fPositive = sign;
}

void TBignum_MulSchool(TBignum* out, const TBignum* a, const TBignum* b)
{
    TOVA_ASSERT(out != a);
    TOVA_ASSERT(out != b);
    const int32_t sign = a->fPositive == b->fPositive;
    if (TBignum_IsZero(a) || TBignum_IsZero(b)) {
        SetZero(out);
        return;
    }
    if (a->fLen == 1 || b->fLen == 1) {
        const TBignum* big = a->fLen == 1 ? b : a;
        const uint32_t w = (a->fLen == 1 ? a : b)->fWords[0];
        TBignum_MulWord(out, big, w);
        out->fPositive = sign;
        return;
    }
    const uint32_t la = a->fLen, lb = b->fLen;
    TOVA_ASSERT(TBignum_MaxLen(out) >= la + lb);
    // The rows below add to what is already there, so the words must start at zero. This also
    // wipes the factors if `out` were one of them.
    memset(out->fWords, 0, TBignum_MaxLen(out) * 4);
    for (uint32_t i = 0; i < la; ++i) {
        uint32_t carry = 0;
        const uint32_t ai = a->fWords[i];
        for (uint32_t j = 0; j < lb; ++j) {
            // Largest product plus two largest words is exactly 2^64 - 1, so this fits with
            // nothing to spare.
            const uint64_t p = uint64_t(ai) * b->fWords[j] + out->fWords[i + j] + carry;
            out->fWords[i + j] = uint32_t(p);
            carry = uint32_t(p >> 32);
        }
        // A plain store is right here, since earlier rows reached only up to word i + lb - 1.
        out->fWords[i + lb] = carry;
    }
    TBignum_Normalize(out, la + lb);
    out->fPositive = sign;
}

namespace {

// The low `h` words of `of` (normalised) and the rest; views, not copies.
void Split(const TBignum* of, uint32_t h, TBignum* low, TBignum* high, uint32_t* zero)
{
    TBignum_Initialize(low, nullptr, 0);
    TBignum_Initialize(high, nullptr, 0);
    low->fWords = of->fWords;
    if (of->fLen <= h) {
        low->fLen = of->fLen;
        high->fWords = zero;
        high->fLen = 1;
        return;
    }
    // Only the view's length changes; the words of `of` are read, not written.
    TBignum_Normalize(low, h);
    high->fWords = of->fWords + h;
    high->fLen = of->fLen - h;
}

}  // namespace

// Needs three half-size products instead of four: the middle part is (aHigh + aLow)(bHigh + bLow)
// less the low and high products. Take a = 1 + 2X and b = 3 + 4X with X = 2^64, so h = 2. The sums
// are 3 and 7, and 21 - 3 - 8 = 10 gives 3 + 10X + 8X².
int32_t TBignum_Mul(TBignum* out, const TBignum* a, const TBignum* b)
{
    const uint32_t longer = a->fLen > b->fLen ? a->fLen : b->fLen;
    if (longer <= 2 || TBignum_IsZero(a) || TBignum_IsZero(b) || IsOne(a) || IsOne(b)) {
        TBignum_MulSchool(out, a, b);
        return TBIGNUM_OK;
    }
    TOVA_ASSERT(out != a);
    TOVA_ASSERT(out != b);
    const int32_t sign = a->fPositive == b->fPositive;
    const uint32_t h = (longer + 1) / 2;
    uint32_t zero = 0;
    TBignum aLow, aHigh, bLow, bHigh;
    Split(a, h, &aLow, &aHigh, &zero);
    Split(b, h, &bLow, &bHigh, &zero);

    int32_t result = TBIGNUM_E_NOMEM;
    // Each allocation is tried only if the one before succeeded, so testing `high` alone covers
    // all four, and the frees below accept null.
    TBignum* s1 = TBignum_Malloc(h + 2);
    TBignum* s2 = s1 ? TBignum_Malloc(h + 2) : nullptr;
    TBignum* mid = s2 ? TBignum_Malloc(2 * longer + 1) : nullptr;
    TBignum* high = mid ? TBignum_Malloc(2 * longer + 1) : nullptr;
    if (high != nullptr) {
        TBignum_Add(s1, &aHigh, &aLow);
        TBignum_Add(s2, &bHigh, &bLow);
        TBignum_MulSchool(out, &aLow, &bLow);
        TBignum_MulSchool(mid, s1, s2);
        TBignum_MulSchool(high, &aHigh, &bHigh);
        TBignum_Sub(mid, mid, out);
        TBignum_Sub(mid, mid, high);
        // The parts move to their places, h and 2h words up, only after both subtractions, which
        // need all three products unshifted.
        TBignum_ShiftLeftWords(mid, mid, h);
        TBignum_ShiftLeftWords(high, high, 2 * h);
        TBignum_Add(out, out, mid);
        TBignum_Add(out, out, high);
        // The steps above work on magnitudes, so the sign is put on last.
        out->fPositive = TBignum_IsZero(out) ? 1 : sign;
        result = TBIGNUM_OK;
    }
    TBignum_Free(high);
    TBignum_Free(mid);
    TBignum_Free(s2);
    TBignum_Free(s1);
    return result;
}

void TBignum_Square(TBignum* out, const TBignum* a)
{
    TOVA_ASSERT(out != a);
    const uint32_t n = a->fLen;
    TOVA_ASSERT(TBignum_MaxLen(out) >= 2 * n);
    uint32_t* w = out->fWords;
    memset(w, 0, 2 * n * 4);
    // The cross products once each, then doubled, then the squares on the diagonal.
    for (uint32_t i = 0; i + 1 < n; ++i) {
        uint32_t carry = 0;
        const uint32_t ai = a->fWords[i];
        for (uint32_t j = i + 1; j < n; ++j) {
            const uint64_t p = uint64_t(ai) * a->fWords[j] + w[i + j] + carry;
            w[i + j] = uint32_t(p);
            carry = uint32_t(p >> 32);
        }
        // Word i + n has not been touched by earlier rows, so the carry can be stored and not
        // added.
        w[i + n] = carry;
    }
    uint32_t top = 0;
    // The cross products make up less than half of the square, so doubling them stays within 2n
    // words. For a = 3 + 2^32, word 1 goes from 3 to 6, then the diagonal adds 9 at word 0 and 1
    // at word 2.
    for (uint32_t k = 0; k < 2 * n; ++k) {
        const uint32_t next = w[k] >> 31;
        w[k] = (w[k] << 1) | top;
        top = next;
    }
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t hi, lo;
        bignum_words::Product(a->fWords[i], a->fWords[i], &hi, &lo);
        AddAt(w, 2 * i, hi, lo);
    }
    TBignum_Normalize(out, 2 * n);
    out->fPositive = 1;
}

void TBignum_ShiftLeftWords(TBignum* out, const TBignum* in, uint32_t words)
{
    const int32_t sign = in->fPositive;
    // Moving zero up would leave a number of several zero words, which TBignum_IsZero does not
    // recognise.
    if (TBignum_IsZero(in)) {
        SetZero(out);
        return;
    }
    const uint32_t n = in->fLen;
    TOVA_ASSERT(TBignum_MaxLen(out) >= n + words);
    // The move has to come before the clearing: with `out` equal to `in`, the low words still hold
    // the number.
    memmove(out->fWords + words, in->fWords, n * 4);
    memset(out->fWords, 0, words * 4);
    out->fLen = n + words;
    out->fPositive = sign;
}

// Drops the low words of the magnitude, so negative numbers round toward zero, and a result of
// zero turns positive.
void TBignum_ShiftRightWords(TBignum* out, const TBignum* in, uint32_t words)
{
    const int32_t sign = in->fPositive;
    const uint32_t n = in->fLen;
    if (words >= n) {
        SetZero(out);
        return;
    }
    memmove(out->fWords, in->fWords + words, (n - words) * 4);
    TBignum_Normalize(out, n - words);
    out->fPositive = TBignum_IsZero(out) ? 1 : sign;
}

void TBignum_ShiftLeft(TBignum* out, const TBignum* in, uint32_t bits)
{
    const uint32_t words = bits / 32, s = bits % 32;
    // Whole-word shifts go elsewhere because 32 - s would be 32, an undefined shift for a 32-bit
    // word.
    if (s == 0) {
        TBignum_ShiftLeftWords(out, in, words);
        return;
    }
    const int32_t sign = in->fPositive;
    const uint32_t n = in->fLen;
    // A top word only when bits spill over.
    const uint32_t spill = in->fWords[n - 1] >> (32 - s);
    const uint32_t len = n + words + (spill != 0 ? 1 : 0);
    TOVA_ASSERT(TBignum_MaxLen(out) >= len);
    uint32_t* w = out->fWords;
    if (spill != 0)
        w[n + words] = spill;
    // Runs from the top down, so that with `out` equal to `in` each word is read before it is
    // overwritten. 0x80000001 shifted by 4 spills 8 into word 1 and leaves 0x10 in word 0.
    for (uint32_t i = n; i-- > 0;) {
        const uint32_t below = i > 0 ? in->fWords[i - 1] >> (32 - s) : 0;
        w[i + words] = (in->fWords[i] << s) | below;
    }
    // Cleared last, since these words may be the input's own low words.
    memset(w, 0, words * 4);
    TBignum_Normalize(out, len);
    out->fPositive = sign;
}

void TBignum_ShiftRight(TBignum* out, const TBignum* in, uint32_t bits)
{
    const uint32_t words = bits / 32, s = bits % 32;
    if (s == 0) {
        TBignum_ShiftRightWords(out, in, words);
        return;
    }
    const int32_t sign = in->fPositive;
    const uint32_t n = in->fLen;
    if (words >= n) {
        SetZero(out);
        return;
    }
    // The word above the top reads as zero; no spare word is needed.
    for (uint32_t i = 0; i + words < n; ++i) {
        // The loop runs upward here, as each result word draws only on words at its own place or
        // higher. Words {0x10, 8} shifted right by 4 give 0x80000001 and a zero top word, which
        // the normalising then drops.
        const uint32_t above = i + words + 1 < n ? in->fWords[i + words + 1] << (32 - s) : 0;
        out->fWords[i] = (in->fWords[i + words] >> s) | above;
    }
    TBignum_Normalize(out, n - words);
    out->fPositive = TBignum_IsZero(out) ? 1 : sign;
}

}  // namespace tova2
