// Big numbers: long division and the reduction table of a modulus.
#include <cstring>

#include "tova/libtova/math/tova_bignum.h"
#include "tova/libtova/math/tova_bignum_words.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

void SetWord(TBignum* b, uint32_t w)
{
    b->fWords[0] = w;
    b->fLen = 1;
    b->fPositive = 1;
}

}  // namespace

// Divides the magnitude from the top word down, carrying each remainder into the next step. The
// quotient takes a's sign, the remainder is that of |a|. `out_q` must not be null, but may be `a`,
// since each word is read before it is overwritten.
int32_t TBignum_DivModQ(TBignum* out_q, uint32_t* out_r, const TBignum* a, uint32_t m)
{
    if (m == 0) {
        TOVA_ASSERT(m != 0);
        tovaDebugPrintfPeer("TBignum_DivModQ: division by ZERO\n");
        SetWord(out_q, 0);
        *out_r = 0;
        return TBIGNUM_E_DIVZERO;
    }
    if (m == 1) {
        TBignum_Copy(out_q, a);
        *out_r = 0;
        return TBIGNUM_OK;
    }
    const uint32_t n = a->fLen;
    TOVA_ASSERT(TBignum_MaxLen(out_q) >= n);
    uint32_t r = 0;
    for (uint32_t i = n; i-- > 0;) {
        uint32_t q;
        // The carried remainder is below m, so each quotient digit fits one word. For a = 2^32 + 5
        // and m = 10, the top word gives digit 0 and remainder 1, then the low word gives
        // 429496730 and remainder 1.
        Bignum64_DivMod(&q, &r, r, a->fWords[i], m);
        out_q->fWords[i] = q;
    }
    TOVA_ASSERT(r < m);
    TBignum_Normalize(out_q, n);
    out_q->fPositive = TBignum_IsZero(out_q) ? 1 : a->fPositive;
    *out_r = r;
    return TBIGNUM_OK;
}

// The same walk without storing a quotient. For m = 1 the loop is skipped, as the remainder is 0
// anyway.
int32_t TBignum_ModQ(uint32_t* out_r, const TBignum* a, uint32_t m)
{
    if (m == 0) {
        TOVA_ASSERT(m != 0);
        tovaDebugPrintfPeer("TBignum_ModQ: division by ZERO\n");
        *out_r = 0;
        return TBIGNUM_E_DIVZERO;
    }
    uint32_t r = 0;
    if (m != 1)
        for (uint32_t i = a->fLen; i-- > 0;)
            r = Bignum64_Mod(r, a->fWords[i], m);
    TOVA_ASSERT(r < m);
    *out_r = r;
    return TBIGNUM_OK;
}

int32_t TBignum_DivMod(TBignum* out_q, TBignum* out_r, const TBignum* a, const TBignum* m)
{
    TOVA_ASSERT(out_q != out_r);
    TOVA_ASSERT(out_r != a && out_r != m);
    TOVA_ASSERT(out_q != a && out_q != m);
    TOVA_ASSERT(TBignum_IsPositive(a));
    TOVA_ASSERT(TBignum_IsPositive(m));
    // A zero divisor has length 1 too, so it ends here and comes back as TBIGNUM_E_DIVZERO with
    // remainder 0. The long division below can count on two or more words.
    if (m->fLen == 1) {
        uint32_t r = 0;
        const int32_t result =
            out_q != nullptr ? TBignum_DivModQ(out_q, &r, a, m->fWords[0]) : TBignum_ModQ(&r, a, m->fWords[0]);
        SetWord(out_r, r);
        return result;
    }
    if (TBignum_Compare(a, m) < 0) {
        if (out_q != nullptr)
            SetWord(out_q, 0);
        TBignum_Copy(out_r, a);
        out_r->fPositive = 1;
        return TBIGNUM_OK;
    }
    const uint32_t n = m->fLen;
    const uint32_t head = m->fWords[n - 1];
    TOVA_ASSERT(head != 0);
    // Shifting both numbers left by s sets the divisor's top bit, which keeps the trial digits
    // close to the true ones. The quotient stays the same and the remainder grows by 2^s, which
    // the last shift takes back.
    const uint32_t s = uint32_t(__builtin_clz(head));
    TOVA_ASSERT(TBignum_MaxLen(out_r) >= a->fLen + 1);

    // The divisor normalised (its top bit set) and the product of one step.
    TBignum* divisor = TBignum_Malloc(n);
    TBignum* product = divisor ? TBignum_Malloc(n + 1) : nullptr;
    if (product == nullptr) {
        TBignum_Free(divisor);
        return TBIGNUM_E_NOMEM;
    }
    // The remainder is worked out in place in out_r, which therefore needs one word more than `a`
    // for the bits shifted out. Example: a = 3·2^32 + 7 and m = 2^32 give s = 31 and three words
    // here. The steps yield digits 0 and 3, and the remainder shifted back is 7.
    TBignum_ShiftLeft(out_r, a, s);
    out_r->fPositive = 1;
    TBignum_ShiftLeft(divisor, m, s);
    const uint32_t* d = divisor->fWords;
    const uint32_t D = d[n - 1];
    uint32_t* r = out_r->fWords;
    const uint32_t rlen = out_r->fLen;
    // Not negative, because a >= m was settled above and so rlen >= n.
    const uint32_t k = rlen - n;
    uint32_t* p = product->fWords;
    if (out_q != nullptr)
        out_q->fPositive = 1;
    // One quotient digit per step, highest first, each taken from the window of words starting at
    // r[i].
    for (uint32_t i = k + 1; i-- > 0;) {
        // The window's top word lies above the number in the first step.
        const uint32_t wl = n + i < rlen ? n + 1 : n;
        const uint32_t t = wl > n ? r[n + i] : 0, u = r[n - 1 + i];
        uint32_t q, rest;
        // When the window's top word equals D, the two-word quotient would not fit one word, so
        // the largest digit is tried instead.
        if (t < D)
            Bignum64_DivMod(&q, &rest, t, u, D);
        else
            q = 0xFFFFFFFFu;
        if (q != 0) {
            bignum_words::MulWord(p, d, n, q);
            // The trial digit is at most two too large.
            while (bignum_words::Compare(r + i, wl, p, n + 1) < 0) {
                --q;
                bignum_words::Sub(p, p, n + 1, d, n);
            }
            // After the corrections the product is no larger than the window, so nothing is
            // borrowed past its top. What remains is below the divisor, which leaves word n + i at
            // zero for the next step.
            bignum_words::Sub(r + i, r + i, wl, p, wl);
        }
        if (out_q != nullptr) {
            // The highest digit can be zero, so a quotient buffer one word shorter than k + 1 is
            // enough in that case.
            if (i < TBignum_MaxLen(out_q))
                out_q->fWords[i] = q;
            else
                TOVA_ASSERT(q == 0);
        }
    }
    if (out_q != nullptr) {
        uint32_t qlen = k + 1 < TBignum_MaxLen(out_q) ? k + 1 : TBignum_MaxLen(out_q);
        TBignum_Normalize(out_q, qlen);
    }
    // Everything above the lowest n words has been reduced to zero by now.
    TBignum_Normalize(out_r, n);
    TBignum_ShiftRight(out_r, out_r, s);
    TBignum_Free(product);
    TBignum_Free(divisor);
    return TBIGNUM_OK;
}

int32_t TBignum_Mod(TBignum* out_r, const TBignum* a, const TBignum* m) { return TBignum_DivMod(nullptr, out_r, a, m); }

// Builds the n entries in one block, records first and then n + 2 words for each, so a single free
// releases all. The table belongs to the modulus's present value and must be freed and rebuilt if
// that changes. On failure fTable stays null.
int32_t TBignum_MakeModTable(TBignum* mod)
{
    TOVA_ASSERT(mod->fTable == nullptr);
    const uint32_t n = mod->fLen;
    const int64_t size = int64_t(n) * int64_t(sizeof(TBignum) + (n + 2) * 4);
    if (size > 0x7FFFFFFF)
        return TBIGNUM_E_NOMEM;
    auto* table = static_cast<TBignum*>(tova_std_memory_alloc(int32_t(size)));
    TBignum* work = table ? TBignum_Malloc(n + 1) : nullptr;
    if (work == nullptr) {
        if (table != nullptr)
            tova_std_memory_free(table);
        return TBIGNUM_E_NOMEM;
    }
    auto* words = reinterpret_cast<uint32_t*>(table + n);
    for (uint32_t i = 0; i < n; ++i)
        TBignum_Initialize(&table[i], words + i * (n + 2), n + 2);
    // Starts with 2^(32n), a one above n zero words. Its n + 1 words are why an entry needs n + 2:
    // the division wants one word more than its dividend.
    memset(work->fWords, 0, n * 4);
    work->fWords[n] = 1;
    work->fLen = n + 1;
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t result = TBignum_Mod(&table[i], work, mod);
        if (result != TBIGNUM_OK) {
            TBignum_Free(work);
            tova_std_memory_free(table);
            return result;
        }
        // Each entry comes from the last one moved up a word, so the dividend stays within n + 1
        // words however high the power. For the one-word modulus 10, entry 0 is 2^32 mod 10 = 6.
        TBignum_ShiftLeftWords(work, &table[i], 1);
    }
    TBignum_Free(work);
    mod->fTable = table;
    return TBIGNUM_OK;
}

// Clearing the pointer lets a second call do nothing, and satisfies the checks in TBignum_Tidy and
// TBignum_MakeModTable.
void TBignum_FreeModTable(TBignum* mod)
{
    if (mod->fTable != nullptr)
        tova_std_memory_free(mod->fTable);
    mod->fTable = nullptr;
}

tova_bool TBignum_WantModTable(const TBignum* mod, const TBignum* exponent)
{
    if (mod->fLen < 3)
        return tova_false;
    if (exponent->fLen >= 2)
        return tova_true;
    const uint32_t e = exponent->fWords[0];
    // Bit length plus set bits follows the number of reductions in TBignum_ExpMod, one per
    // squaring and one per multiplication. Exponent 3 scores 2 + 2 = 4 and goes without a table;
    // 65537 scores 17 + 2 = 19 and gets one.
    return TBignum_BitLen(exponent) + uint32_t(__builtin_popcount(e)) > 6;
}

int32_t TBignum_ModByTable(TBignum* out, const TBignum* a, const TBignum* in_mod)
{
    if (TBignum_IsZero(in_mod)) {
        TOVA_ASSERT(!TBignum_IsZero(in_mod));
        return TBIGNUM_E_DIVZERO;
    }
    const TBignum* m = in_mod;
    if (m->fLen == 1 && m->fWords[0] == 1) {
        SetWord(out, 0);
        return TBIGNUM_OK;
    }
    const int32_t c = TBignum_CompareAbs(a, m);
    if (c < 0) {
        TBignum_Copy(out, a);
        return TBIGNUM_OK;
    }
    if (c == 0) {
        SetWord(out, 0);
        return TBIGNUM_OK;
    }
    const uint32_t n = m->fLen;
    // The table covers words up to 2n; a longer number divides plainly.
    if (m->fTable == nullptr || a->fLen > 2 * n)
        return TBignum_Mod(out, a, m);
    // At most n terms, each below 2^(32(n + 1)), are added to the low part, so the sum fits in n +
    // 2 words.
    TBignum* sum = TBignum_Malloc(n + 3);
    TBignum* term = sum ? TBignum_Malloc(n + 3) : nullptr;
    if (term == nullptr) {
        TBignum_Free(sum);
        return TBIGNUM_E_NOMEM;
    }
    const uint32_t low = a->fLen < n ? a->fLen : n;
    memcpy(sum->fWords, a->fWords, low * 4);
    TBignum_Normalize(sum, low);
    // Each word above the modulus's length is replaced by itself times the matching power already
    // reduced. With n = 3 and five words in `a`, words 3 and 4 multiply entries 0 and 1. The sum
    // is congruent to `a` but much shorter, so the closing division has few steps.
    for (uint32_t j = n; j < a->fLen; ++j) {
        TBignum_MulWord(term, &m->fTable[j - n], a->fWords[j]);
        TBignum_Add(sum, sum, term);
    }
    const int32_t result = TBignum_Mod(out, sum, m);
    TBignum_Free(term);
    TBignum_Free(sum);
    return result;
}

}  // namespace tova2
