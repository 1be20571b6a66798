// DES (FIPS 46-3) and triple DES (encrypt, decrypt, encrypt) on 8-byte blocks.
// Parity bits of the key are ignored.
#include <cstring>

#include "tova/libcrypt/tova_crypt_sym.h"

namespace tova2 {

namespace {

// Runs the 16 Feistel rounds of DES on an 8-byte block in place, and triple DES as three such
// passes. The tables number bits from 1 at the most significant end, and Permute applies them. Two
// faster or derived tables, the S-boxes joined with kP and the inverse of kIP, are computed at
// compile time. Setup turns each 8-byte key into 16 round keys and must come first; decryption
// then uses the same round keys in reverse order.
constexpr uint8_t kIP[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                             62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                             57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                             61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
constexpr uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                            2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// Picks 56 of the 64 key bits. Positions 8, 16 and so on up to 64 don't occur, which is how the
// parity bits drop out.
constexpr uint8_t kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                              35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                              46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr uint8_t kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                              26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                              51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// The rotations add up to 28, the width of a key half, so the halves are back where they began
// after the last round.
constexpr uint8_t kRotations[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
// Each box is four rows of 16 values, stored one after another.
constexpr uint8_t kS[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7, 0, 15, 7,  4,  14, 2,  13, 1,  10, 6, 12, 11,
     9,  5,  3,  8, 4,  1,  14, 8,  13, 6,  2,  11, 15, 12, 9, 7, 3, 10, 5,  0,  15, 12, 8,  2,  4,  9, 1,  7,
     5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10, 3,  13, 4,  7, 15, 2,
     8,  14, 12, 0,  1,  10, 6,  9,  11, 5, 0,  14, 7,  11, 10, 4, 13, 1,  5,  8, 12, 6,
     9,  3,  2,  15, 13, 8,  10, 1,  3,  15, 4, 2, 11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6,  3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8, 13, 7, 0,  9,  3,  4,
     6,  10, 2,  8,  5,  14, 12, 11, 15, 1,  13, 6,  4,  9,  8,  15, 3, 0, 11, 1,  2,  12,
     5,  10, 14, 7,  1,  10, 13, 0,  6,  9,  8,  7,  4, 15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3,  0,  6,  9,  10, 1,  2, 8,  5,  11, 12, 4,  15, 13, 8, 11, 5,  6,  15,
     0,  3,  4,  7,  2,  12, 1,  10, 14, 9, 10, 6,  9,  0,  12, 11, 7,  13, 15, 1,  3,  14,
     5,  2,  8,  4,  3,  15, 0,  6,  10, 1, 13, 8,  9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5,  0,  15, 10, 3,  9,  8,  6,  4,  2,  1,  11, 10, 13, 7, 8,  15, 9,  12, 5,
     6,  3,  0,  14, 11, 8,  12, 7,  1,  14, 2,  13, 6, 15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11, 10, 15, 4,  2,  7,  12,
     9,  5,  6,  1,  13, 14, 0,  11, 3,  8,  9,  14, 15, 5,  2,  8,  12, 3, 7,  0,  4,  10,
     1,  13, 11, 6,  4,  3,  2,  12, 9,  5,  15, 10, 11, 14, 1, 7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0,  8,  13, 3,  12, 9,  7,  5,  10, 6,  1,  13, 0,  11, 7,  4,  9,
     1,  10, 14, 3,  5,  12, 2,  15, 8,  6,  1,  4,  11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
     0,  5,  9,  2,  6,  11, 13, 8,  1,  4,  10, 7,  9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2,  8,  4,  6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,  1,  15, 13, 8,  10, 3,
     7,  4,  12, 5,  6,  11, 0,  14, 9,  2,  7,  11, 4,  1,  9,  12, 14, 2,  0, 6,  10, 13,
     15, 3,  5,  8,  2,  1,  14, 7,  4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11},
};

// Bit n of a table (1 the most significant) of an `inBits`-bit value.
constexpr uint64_t Permute(uint64_t in, uint32_t inBits, const uint8_t* table, uint32_t outBits)
{
    uint64_t out = 0;
    // The first table entry becomes the top bit of the result. An entry of 58 for a 64-bit value
    // reads the bit at shift 6.
    for (uint32_t i = 0; i < outBits; ++i)
        out = (out << 1) | ((in >> (inBits - table[i])) & 1);
    return out;
}

// Each S-box with the permutation P after it, by its 6-bit input.
struct SPTables {
    // Indexed by box and then by the six bits after the round key has been mixed in. Each entry is
    // already in its final place in the 32-bit word.
    uint32_t fSP[8][64];
};

constexpr SPTables MakeSP()
{
    SPTables t{};
    for (uint32_t box = 0; box < 8; ++box)
        for (uint32_t six = 0; six < 64; ++six) {
            // The outer two bits choose the row and the middle four the column. For 011011 that is
            // row 1 and column 13, so entry 29 of the box, which is 5 in the first one.
            const uint32_t row = ((six >> 4) & 2) | (six & 1);
            const uint32_t column = (six >> 1) & 15;
            // Puts the four bits where the box's output belongs before kP: the first box at the
            // top, the last at shift 0.
            const uint64_t s = uint64_t(kS[box][row * 16 + column]) << (28 - 4 * box);
            t.fSP[box][six] = uint32_t(Permute(s, 32, kP, 32));
        }
    return t;
}

constexpr SPTables kSP = MakeSP();

// The inverse of the initial permutation.
struct FinalTable {
    uint8_t fBits[64];
};

constexpr FinalTable MakeFinal()
{
    FinalTable t{};
    // Turns the table round: kIP[0] is 58, so entry 57 becomes 1, and bit 1 goes back to position
    // 58.
    for (uint8_t i = 0; i < 64; ++i)
        t.fBits[kIP[i] - 1] = uint8_t(i + 1);
    return t;
}

constexpr FinalTable kFP = MakeFinal();

// Reads the first byte as the most significant, so that its top bit is position 1 in the tables.
// Store writes in the same order.
uint64_t Load(const uint8_t* b)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | b[i];
    return v;
}

void Store(uint64_t v, uint8_t* b)
{
    for (int i = 7; i >= 0; --i, v >>= 8)
        b[i] = uint8_t(v);
}

// Round keys as (high 24 bits, low 24 bits) of each 48-bit key.
void Schedule(uint32_t keys[16][2], const uint8_t* key)
{
    const uint64_t cd = Permute(Load(key), 64, kPC1, 56);
    // Splits the 56 bits into two halves of 28, which are rotated separately.
    uint32_t c = uint32_t(cd >> 28) & 0xFFFFFFF, d = uint32_t(cd) & 0xFFFFFFF;
    for (int round = 0; round < 16; ++round) {
        for (int r = 0; r < kRotations[round]; ++r) {
            // The mask cuts off what the shift moved above bit 27; the other shift brings the top
            // bit round to the bottom.
            c = ((c << 1) | (c >> 27)) & 0xFFFFFFF;
            d = ((d << 1) | (d >> 27)) & 0xFFFFFFF;
        }
        const uint64_t k = Permute((uint64_t(c) << 28) | d, 56, kPC2, 48);
        // Each half of the round key holds four 6-bit groups, for boxes 0 to 3 and 4 to 7. Feistel
        // depends on this split.
        keys[round][0] = uint32_t(k >> 24);
        keys[round][1] = uint32_t(k) & 0xFFFFFF;
    }
}

uint32_t Feistel(uint32_t r, const uint32_t key[2])
{
    // Expansion group i is the six bits of r from position 4i - 1 (MSB first,
    // wrapping round): the table E without walking it.
    uint32_t f = 0;
    for (uint32_t box = 0; box < 8; ++box) {
        // Gives 31 for box 0, then 3, 7 and so on up to 27. Box 0 starts at the last bit of `r`
        // and wraps round to the first five.
        const uint32_t at = (4 * box + 31) & 31;
        const uint32_t six = ((r << at) | (at != 0 ? r >> (32 - at) : 0)) >> 26;
        // `box >> 2` chooses the half and the shift the group within it: box 5 reads bits 12 to 17
        // of `key[1]`.
        const uint32_t subkey = (key[box >> 2] >> (18 - 6 * (box & 3))) & 63;
        // OR is enough to join the results, because kP sends each box's four bits to places no
        // other box uses.
        f |= kSP.fSP[box][six ^ subkey];
    }
    return f;
}

// One pass of DES over the block. Both directions use the same loop, and only the order of the
// round keys differs.
void Crypt(const uint32_t keys[16][2], uint8_t* block, bool decrypt)
{
    const uint64_t in = Permute(Load(block), 64, kIP, 64);
    uint32_t l = uint32_t(in >> 32), r = uint32_t(in);
    for (int round = 0; round < 16; ++round) {
        const uint32_t next = l ^ Feistel(r, keys[decrypt ? 15 - round : round]);
        l = r;
        r = next;
    }
    // The halves go out swapped, with `r` on top. This undoes the exchange of the last round,
    // without which the same loop could not decrypt.
    Store(Permute((uint64_t(r) << 32) | l, 64, kFP.fBits, 64), block);
}

}  // namespace

void TCryptDES_Setup(TCryptKeySchedule* schedule, const uint8_t* key, uint32_t in_len)
{
    TOVA_ASSERT(in_len == 8);
    memset(schedule, 0, sizeof *schedule);
    // Only the first 8 bytes are used. With a shorter key nothing is read from it and the schedule
    // stays zero.
    if (in_len >= 8)
        Schedule(schedule->fDES[0], key);
}

// Single DES fills and uses only the first of the schedule's key sets; triple DES uses three.
void TCryptDES_Encrypt(const TCryptKeySchedule* schedule, uint8_t* block) { Crypt(schedule->fDES[0], block, false); }

void TCryptDES_Decrypt(const TCryptKeySchedule* schedule, uint8_t* block) { Crypt(schedule->fDES[0], block, true); }

void TCryptDES3_Setup(TCryptKeySchedule* schedule, const uint8_t* key, uint32_t in_len)
{
    TOVA_ASSERT(in_len == 24);
    memset(schedule, 0, sizeof *schedule);
    // The key is three DES keys in a row, at bytes 0, 8 and 16, each with its own set of round
    // keys. A shorter key leaves the whole schedule zero.
    if (in_len >= 24)
        for (int k = 0; k < 3; ++k)
            Schedule(schedule->fDES[k], key + 8 * k);
}

void TCryptDES3_Encrypt(const TCryptKeySchedule* schedule, uint8_t* block)
{
    // The middle pass runs in the decrypt direction with the second key, so three equal keys give
    // plain DES.
    Crypt(schedule->fDES[0], block, false);
    Crypt(schedule->fDES[1], block, true);
    Crypt(schedule->fDES[2], block, false);
}

void TCryptDES3_Decrypt(const TCryptKeySchedule* schedule, uint8_t* block)
{
    // Undoes the encryption from the outside in: the keys go from last to first and each pass runs
    // the opposite way.
    Crypt(schedule->fDES[2], block, true);
    Crypt(schedule->fDES[1], block, false);
    Crypt(schedule->fDES[0], block, true);
}

}  // namespace tova2
