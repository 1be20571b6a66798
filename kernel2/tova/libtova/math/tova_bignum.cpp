// Big numbers: storage, bytes, comparison, addition and subtraction.
#include "tova/libtova/math/tova_bignum.h"

#include <cstring>

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/math/tova_bignum_words.h"

namespace tova2 {

// The record and its words share one block, with the words starting right behind the record, so
// one free releases both. Returns null for a zero capacity as well as for lack of memory.
TBignum* TBignum_Malloc(uint32_t capacity)
{
    TOVA_ASSERT(capacity != 0);
    // The allocator takes a signed 32-bit size; this bound keeps record plus words within
    // 0x7FFFFFFF and the sum below from wrapping.
    if (capacity == 0 || capacity > (0x7FFFFFFFu - sizeof(TBignum)) / 4) {
        tovaDebugPrintfPeer("TBignum_Malloc() : Memory allocation failed\n");
        return nullptr;
    }
    auto* self = static_cast<TBignum*>(tova_std_memory_alloc(int32_t(sizeof(TBignum) + capacity * 4)));
    if (self == nullptr) {
        tovaDebugPrintfPeer("TBignum_Malloc() : Memory allocation failed\n");
        return nullptr;
    }
    return TBignum_Initialize(self, reinterpret_cast<uint32_t*>(self + 1), capacity);
}

// Sets up the fields without allocating. The caller's words must outlive the record, and such a
// record must not go to TBignum_Free, which would hand the record's own address to the allocator.
TBignum* TBignum_Initialize(TBignum* self, uint32_t* words, uint32_t capacity)
{
    self->fPositive = 1;
    self->fMaxLen = capacity;
    self->fLen = 1;
    self->fWords = words;
    self->fTable = nullptr;
    if (words != nullptr && capacity != 0)
        words[0] = 0;
    return self;
}

// Only checks that the reduction table is gone; it releases nothing. A modulus with a table needs
// TBignum_FreeModTable first, because the table is a separate block.
void TBignum_Tidy(TBignum* self) { TOVA_ASSERT(self->fTable == nullptr); }

void TBignum_Free(TBignum* self)
{
    if (self == nullptr)
        return;
    TBignum_Tidy(self);
    tova_std_memory_free(self);
}

int32_t TBignum_FromBytes(TBignum* self, const uint8_t* bytes, uint32_t count)
{
    // The count is checked as given, before leading zero bytes are dropped, so a padded number may
    // be refused although its value would fit.
    if (count == 0 || count > 4 * self->fMaxLen) {
        TOVA_ASSERT(tova_false);
        return 0;
    }
    const uint32_t words = (count + 3) / 4;
    // Words are filled from the end of the bytes. For count 5 there are two words: word 0 takes
    // bytes 1..4 and word 1 takes byte 0 alone.
    for (uint32_t w = 0; w < words; ++w) {
        uint32_t value = 0;
        // Word w holds bytes count-4w-4 .. count-4w-1; the top word may be short.
        const uint32_t end = count - 4 * w;
        const uint32_t start = end >= 4 ? end - 4 : 0;
        for (uint32_t i = start; i < end; ++i)
            value = (value << 8) | bytes[i];
        self->fWords[w] = value;
    }
    self->fPositive = 1;
    TBignum_Normalize(self, words);
    return 1;
}

// Writes the magnitude right-aligned with zeros in front; the sign is lost. The value 0x010203 in
// 4 bytes becomes 00 01 02 03. Zero has length 0, so it fits any size and gives only zeros.
int32_t TBignum_ToBytes(const TBignum* self, uint8_t* out, uint32_t size)
{
    const uint32_t length = (TBignum_BitLen(self) + 7) / 8;
    if (size < length)
        return 0;
    const uint32_t lead = size - length;
    memset(out, 0, lead);
    for (uint32_t i = 0; i < length; ++i) {
        const uint32_t fromEnd = length - 1 - i;  // byte index from the least significant
        out[lead + i] = uint8_t(self->fWords[fromEnd / 4] >> (8 * (fromEnd % 4)));
    }
    return 1;
}

// Relies on a normalised number: with a zero word on top of a longer one it would report 0. The
// early return also keeps zero away from __builtin_clz, which is undefined for it.
uint32_t TBignum_BitLen(const TBignum* self)
{
    const uint32_t top = self->fWords[self->fLen - 1];
    if (top == 0)
        return 0;  // only zero has a zero top word
    return 32 * (self->fLen - 1) + (32 - uint32_t(__builtin_clz(top)));
}

// Copies sign, length and words in use. Capacity, storage and table pointer of `out` stay its own,
// so a copied modulus has no table from the source.
TBignum* TBignum_Copy(TBignum* out, const TBignum* in)
{
    if (out == in)
        return out;
    TOVA_ASSERT(TBignum_MaxLen(out) >= TBignum_Len(in));
    out->fPositive = in->fPositive;
    out->fLen = in->fLen;
    memmove(out->fWords, in->fWords, in->fLen * 4);
    return out;
}

int32_t TBignum_CompareAbs(const TBignum* a, const TBignum* b)
{
    return bignum_words::Compare(a->fWords, a->fLen, b->fWords, b->fLen);
}

// Signs decide first, so zero must be stored as positive; a zero marked negative would compare
// below a positive zero. For two negative numbers the larger magnitude is the smaller value, hence
// the flip.
int32_t TBignum_Compare(const TBignum* a, const TBignum* b)
{
    const bool aPos = TBignum_IsPositive(a);
    if (aPos != bool(TBignum_IsPositive(b)))
        return aPos ? 1 : -1;
    const int32_t c = TBignum_CompareAbs(a, b);
    return aPos ? c : -c;
}

// Takes the length from the argument and not from fLen, so callers can write words first and let
// this set the length. Stopping at one word keeps zero at length 1, which TBignum_IsZero depends
// on.
void TBignum_Normalize(TBignum* self, uint32_t in_len)
{
    TOVA_ASSERT(in_len >= 1);
    uint32_t len = in_len < 1 ? 1 : in_len;
    while (len > 1 && self->fWords[len - 1] == 0)
        --len;
    self->fLen = len;
}

namespace {

// |a| + |b| into out, which may be a or b.
void AddAbs(TBignum* out, const TBignum* a, const TBignum* b)
{
    // The word loop runs over the length of its first operand and would drop higher words of a
    // longer second one.
    if (a->fLen < b->fLen) {
        const TBignum* t = a;
        a = b;
        b = t;
    }
    const uint32_t la = a->fLen;
    TOVA_ASSERT(TBignum_MaxLen(out) >= la);
    uint32_t carry = bignum_words::Add(out->fWords, a->fWords, la, b->fWords, b->fLen);
    uint32_t len = la;
    // The extra word is needed only when a carry really comes out, so a sum that fits needs no
    // spare capacity.
    if (carry != 0) {
        TOVA_ASSERT(TBignum_MaxLen(out) > la);
        if (TBignum_MaxLen(out) > la)
            out->fWords[len++] = carry;
    }
    TBignum_Normalize(out, len);
}

// |a| - |b| for |a| >= |b| into out, which may be a or b.
void SubAbs(TBignum* out, const TBignum* a, const TBignum* b)
{
    TOVA_ASSERT(TBignum_MaxLen(out) >= a->fLen);
    bignum_words::Sub(out->fWords, a->fWords, a->fLen, b->fWords, b->fLen);
    TBignum_Normalize(out, a->fLen);
}

}  // namespace

// The operand of larger magnitude goes first, so its sign is the result's and SubAbs gets its
// precondition. For 3 + (-5) the operands swap, 5 - 3 gives 2, and the sign of -5 makes it -2.
void TBignum_Add(TBignum* out, const TBignum* a, const TBignum* b)
{
    if (TBignum_CompareAbs(a, b) < 0) {
        const TBignum* t = a;
        a = b;
        b = t;
    }
    // Read before the words are written, because `out` may be either operand. Signs are compared
    // with ==, so fPositive must be exactly 0 or 1.
    const int32_t sign = a->fPositive;
    if (a->fPositive == b->fPositive)
        AddAbs(out, a, b);
    else
        SubAbs(out, a, b);
    out->fPositive = TBignum_IsZero(out) ? 1 : sign;
}

void TBignum_Sub(TBignum* out, const TBignum* a, const TBignum* b)
{
    const bool smaller = TBignum_CompareAbs(a, b) < 0;
    // If |b| is larger, the result takes the opposite of b's sign: 3 - 5 gives -2, and 3 - (-5)
    // gives +8. With unlike signs the magnitudes add, and this sign still holds.
    const int32_t sign = smaller ? !b->fPositive : a->fPositive;
    if (a->fPositive == b->fPositive) {
        if (smaller)
            SubAbs(out, b, a);
        else
            SubAbs(out, a, b);
    } else {
        AddAbs(out, a, b);
    }
    out->fPositive = TBignum_IsZero(out) ? 1 : sign;
}

}  // namespace tova2
