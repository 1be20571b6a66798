// AES (FIPS 197) on 16-byte blocks, for the record layer's AES suites: keys
// of 16, 24 or 32 bytes.
#include <cstring>

#include "tova/libcrypt/tova_crypt_sym.h"

namespace tova2 {

namespace {

// Encrypts and decrypts single 16-byte blocks in place with AES. The S-box, its inverse and the
// multiples for the inverse columns are computed at compile time from arithmetic in GF(2^8), which
// starts with this doubling step. Setup expands the key into round words and must run before the
// other two calls, which only read the schedule. A block is treated as four columns of four bytes,
// with row r of column c at index 4 * c + r.
constexpr uint8_t Times2(uint8_t x) { return uint8_t((x << 1) ^ ((x & 0x80) ? 0x1B : 0)); }

// Adds up the doublings of `a` chosen by the bits of `b`, with XOR as addition. For 0x57 times
// 0x13 that is 0x57 ^ 0xAE ^ 0x07 = 0xFE.
constexpr uint8_t Multiply(uint8_t a, uint8_t b)
{
    uint8_t product = 0;
    for (; b != 0; b >>= 1, a = Times2(a))
        if (b & 1)
            product ^= a;
    return product;
}

struct Boxes {
    uint8_t fSub[256];
    uint8_t fInverse[256];
    uint8_t fTimes[4][256];  // by 9, 11, 13 and 14, for the inverse columns
};

// The S-box: the multiplicative inverse in GF(2^8), then the affine map.
constexpr Boxes MakeBoxes()
{
    Boxes boxes{};
    for (uint32_t x = 0; x < 256; ++x) {
        // Zero has no inverse and keeps 0, so its S-box entry is 0x63.
        uint8_t inverse = 0;
        for (uint32_t y = 1; y < 256 && x != 0; ++y)
            if (Multiply(uint8_t(x), uint8_t(y)) == 1) {
                inverse = uint8_t(y);
                break;
            }
        uint8_t s = inverse;
        // XORs in the inverse rotated left by 1 to 4 bits. For 0x53 the inverse is 0xCA, which
        // becomes 0x8E here and 0xED after the constant.
        for (int shift = 1; shift <= 4; ++shift)
            s ^= uint8_t((inverse << shift) | (inverse >> (8 - shift)));
        s ^= 0x63;
        boxes.fSub[x] = s;
        // The S-box takes each value exactly once, so this fills the whole inverse table.
        boxes.fInverse[s] = uint8_t(x);
        const uint8_t factors[4] = {9, 11, 13, 14};
        for (int f = 0; f < 4; ++f)
            boxes.fTimes[f][x] = Multiply(uint8_t(x), factors[f]);
    }
    return boxes;
}

constexpr Boxes kBoxes = MakeBoxes();

uint32_t SubWord(uint32_t w)
{
    return uint32_t(kBoxes.fSub[w >> 24]) << 24 | uint32_t(kBoxes.fSub[(w >> 16) & 0xFF]) << 16 |
           uint32_t(kBoxes.fSub[(w >> 8) & 0xFF]) << 8 | kBoxes.fSub[w & 0xFF];
}

void AddRoundKey(uint8_t s[16], const uint32_t* k)
{
    // The top byte of a key word belongs to row 0. XOR undoes itself, so both directions share
    // this function.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            s[4 * c + r] ^= uint8_t(k[c] >> (24 - 8 * r));
}

void SubBytes(uint8_t s[16], const uint8_t* box)
{
    for (int i = 0; i < 16; ++i)
        s[i] = box[s[i]];
}

// Row r moves r columns left (right when inverse).
void ShiftRows(uint8_t s[16], bool inverse)
{
    // A copy is needed because the rows move between columns and would overwrite bytes still to be
    // read.
    uint8_t t[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            // Adding 4 keeps the index from going negative: for column 0 and row 1 the source is
            // column 1 forward and column 3 inverse.
            const int from = inverse ? (c + 4 - r) % 4 : (c + r) % 4;
            t[4 * c + r] = s[4 * from + r];
        }
    memcpy(s, t, 16);
}

void MixColumns(uint8_t s[16], bool inverse)
{
    for (int c = 0; c < 4; ++c) {
        uint8_t* col = s + 4 * c;
        uint8_t out[4];
        for (int r = 0; r < 4; ++r) {
            // The factors for a, b, x and y are 2, 3, 1, 1 forward, where 3b is Times2(b) ^ b, and
            // 14, 11, 13, 9 inverse.
            const uint8_t a = col[r], b = col[(r + 1) % 4], x = col[(r + 2) % 4], y = col[(r + 3) % 4];
            if (inverse)
                out[r] = uint8_t(kBoxes.fTimes[3][a] ^ kBoxes.fTimes[1][b] ^ kBoxes.fTimes[2][x] ^ kBoxes.fTimes[0][y]);
            else
                out[r] = uint8_t(Times2(a) ^ Times2(b) ^ b ^ x ^ y);
        }
        memcpy(col, out, 4);
    }
}

}  // namespace

void TCryptAES_Setup(TCryptKeySchedule* schedule, const uint8_t* key, uint32_t in_len)
{
    TOVA_ASSERT(in_len == 16 || in_len == 24 || in_len == 32);
    memset(schedule, 0, sizeof *schedule);
    // Tested again for when execution goes on after the assertion. The schedule is then left all
    // zero and the key is not read.
    if (in_len != 16 && in_len != 24 && in_len != 32)
        return;
    // Key words of 4, 6 or 8 give 10, 12 or 14 rounds, and so 44, 52 or 60 schedule words.
    const uint32_t nk = in_len / 4, rounds = nk + 6;
    uint32_t* w = schedule->fAES.fKeys;
    for (uint32_t i = 0; i < nk; ++i)
        w[i] = uint32_t(key[4 * i]) << 24 | uint32_t(key[4 * i + 1]) << 16 | uint32_t(key[4 * i + 2]) << 8 |
               key[4 * i + 3];
    uint8_t rcon = 1;
    for (uint32_t i = nk; i < 4 * (rounds + 1); ++i) {
        uint32_t t = w[i - 1];
        if (i % nk == 0) {
            // The first word of each key-sized group is rotated by one byte, substituted and mixed
            // with a round constant that doubles each time.
            t = SubWord((t << 8) | (t >> 24)) ^ (uint32_t(rcon) << 24);
            rcon = Times2(rcon);
        } else if (nk > 6 && i % nk == 4) {
            // Reached only with 32-byte keys, first at word 12.
            t = SubWord(t);
        }
        w[i] = w[i - nk] ^ t;
    }
    schedule->fAES.fRounds = rounds;
}

void TCryptAES_Encrypt(const TCryptKeySchedule* schedule, uint8_t* block)
{
    const uint32_t rounds = schedule->fAES.fRounds;
    const uint32_t* w = schedule->fAES.fKeys;
    AddRoundKey(block, w);
    for (uint32_t round = 1; round <= rounds; ++round) {
        SubBytes(block, kBoxes.fSub);
        ShiftRows(block, false);
        // The last round leaves out the column mixing, as the standard requires.
        if (round != rounds)
            MixColumns(block, false);
        AddRoundKey(block, w + 4 * round);
    }
}

void TCryptAES_Decrypt(const TCryptKeySchedule* schedule, uint8_t* block)
{
    const uint32_t rounds = schedule->fAES.fRounds;
    const uint32_t* w = schedule->fAES.fKeys;
    AddRoundKey(block, w + 4 * rounds);
    // The body sees `rounds - 1` down to 0, as the last round key was used above. Each pass undoes
    // one round's shift and substitution, then the key addition and mixing of the round before it.
    for (uint32_t round = rounds; round-- > 0;) {
        ShiftRows(block, true);
        SubBytes(block, kBoxes.fInverse);
        AddRoundKey(block, w + 4 * round);
        // Encryption began with a bare key addition, so there is no mixing to undo at round 0.
        if (round != 0)
            MixColumns(block, true);
    }
}

}  // namespace tova2
