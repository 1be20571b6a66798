// Multi-precision integers for the public-key code: magnitudes of 32-bit
// words, least significant first, with a sign carried through addition,
// subtraction and multiplication. Callers size every result (the capacities
// each operation needs are given beside it); an operation never grows a
// number beyond its capacity.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

// Results of the operations that can fail (this library's own codes).
enum : int32_t {
    TBIGNUM_OK = 0,
    TBIGNUM_E_ARG = -1,      // zero exponent
    TBIGNUM_E_NOMEM = -2,
    TBIGNUM_E_DIVZERO = -3,
};

struct TBignum {
    int32_t fPositive;  // 1 zero or positive, 0 negative
    uint32_t fMaxLen;   // words of storage, fixed at creation; 0 for a view
    uint32_t fLen;      // words in use, at least 1
    uint32_t* fWords;
    // Entry i is 2^(32 (n + i)) mod this number (n its length), when it is
    // used as a modulus; built by TBignum_MakeModTable.
    TBignum* fTable;
};

inline tova_bool TBignum_IsPositive(const TBignum* b) { return b->fPositive != 0; }
inline uint32_t TBignum_MaxLen(const TBignum* b) { return b->fMaxLen; }
inline uint32_t TBignum_Len(const TBignum* b) { return b->fLen; }
inline uint32_t* TBignum_Ptr(const TBignum* b) { return b->fWords; }
inline tova_bool TBignum_IsZero(const TBignum* b) { return b->fLen == 1 && b->fWords[0] == 0; }

// One block holding the record and `capacity` words; value 0. None (with a
// debug line) when memory is short.
TBignum* TBignum_Malloc(uint32_t capacity);
// A record over words the caller owns; with words and capacity: value 0.
// Without them the record is a view, which only the multiplication fills.
TBignum* TBignum_Initialize(TBignum* self, uint32_t* words, uint32_t capacity);
void TBignum_Tidy(TBignum* self);
void TBignum_Free(TBignum* self);

// Big-endian bytes in and out; 1, or 0 when they do not fit.
int32_t TBignum_FromBytes(TBignum* self, const uint8_t* bytes, uint32_t count);
int32_t TBignum_ToBytes(const TBignum* self, uint8_t* out, uint32_t size);
uint32_t TBignum_BitLen(const TBignum* self);

TBignum* TBignum_Copy(TBignum* out, const TBignum* in);
int32_t TBignum_CompareAbs(const TBignum* a, const TBignum* b);
int32_t TBignum_Compare(const TBignum* a, const TBignum* b);
// The length becomes `len` less its leading zero words (at least 1).
void TBignum_Normalize(TBignum* self, uint32_t len);

// Signed sum; out may be a or b; capacity max(len(a), len(b)) + 1.
void TBignum_Add(TBignum* out, const TBignum* a, const TBignum* b);
// Signed difference a - b; out may be a or b; capacity as for the sum.
void TBignum_Sub(TBignum* out, const TBignum* a, const TBignum* b);
// a × w; out may be a; capacity len(a) + 1.
void TBignum_MulWord(TBignum* out, const TBignum* a, uint32_t w);
// a × b, schoolbook; out distinct from a and b; capacity len(a) + len(b).
void TBignum_MulSchool(TBignum* out, const TBignum* a, const TBignum* b);
// a × b with one Karatsuba level; as the schoolbook form, or -2.
int32_t TBignum_Mul(TBignum* out, const TBignum* a, const TBignum* b);
// a²; out distinct from a; capacity 2 len(a); the result is positive.
void TBignum_Square(TBignum* out, const TBignum* a);

// Shifts; out may be in. The left shifts need the capacity of the result.
void TBignum_ShiftLeft(TBignum* out, const TBignum* in, uint32_t bits);
void TBignum_ShiftRight(TBignum* out, const TBignum* in, uint32_t bits);
void TBignum_ShiftLeftWords(TBignum* out, const TBignum* in, uint32_t words);
void TBignum_ShiftRightWords(TBignum* out, const TBignum* in, uint32_t words);

// a ÷ m for positive a and m: quotient (may be none) and remainder, distinct
// from each other and from a and m. Remainder capacity len(a) + 1, quotient
// capacity the quotient's length. 0, -2 or -3.
int32_t TBignum_DivMod(TBignum* out_q, TBignum* out_r, const TBignum* a, const TBignum* m);
int32_t TBignum_Mod(TBignum* out_r, const TBignum* a, const TBignum* m);
// Single-word divisor; 0 or -3.
int32_t TBignum_DivModQ(TBignum* out_q, uint32_t* out_r, const TBignum* a, uint32_t m);
int32_t TBignum_ModQ(uint32_t* out_r, const TBignum* a, uint32_t m);

// The reduction table of a modulus; 0, -2 or a division result.
int32_t TBignum_MakeModTable(TBignum* mod);
void TBignum_FreeModTable(TBignum* mod);
// Whether a table pays for raising to `exponent` modulo `mod`.
tova_bool TBignum_WantModTable(const TBignum* mod, const TBignum* exponent);
// a mod m through m's table; out capacity len(m) + 4. 0, -2 or -3.
int32_t TBignum_ModByTable(TBignum* out, const TBignum* a, const TBignum* m);
// out = base^exponent mod modulus; out capacity len(m) + max(len(b), len(m))
// + 2. 0, -1 (zero exponent), -2 or a division result.
int32_t TBignum_ExpMod(TBignum* out, const TBignum* base, const TBignum* exponent, const TBignum* modulus);

// (hi · 2^32 + lo) ÷ divisor, the high word first reduced by the divisor.
void Bignum64_DivMod(uint32_t* out_q, uint32_t* out_r, uint32_t hi, uint32_t lo, uint32_t divisor);
// Remainder only; divisor 0 gives 0.
uint32_t Bignum64_Mod(uint32_t hi, uint32_t lo, uint32_t divisor);

}  // namespace tova2
