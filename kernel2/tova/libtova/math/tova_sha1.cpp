// SHA-1 after FIPS 180-1.
#include <cstring>

#include "tova/libtova/math/tova_md.h"

namespace tova2 {

namespace {

// n must lie in 1 to 31; with 0 the right shift would be by 32, which is undefined for a 32-bit
// value.
uint32_t Rotate(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Folds one 64-byte block into the five state words. Message words are put together byte by byte,
// high byte first, so neither the host's byte order nor the alignment of the block matters.
void Compress(uint32_t state[5], const uint8_t block[64])
{
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 | uint32_t(block[4 * i + 2]) << 8 |
               uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 80; ++i)
        w[i] = Rotate(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    // One loop per round function: no choice inside the rounds.
    auto step = [&](uint32_t f, uint32_t k, uint32_t word) {
        // All five old values go into t before any is shifted along, and f was worked out from the
        // old b, c and d by the caller. Sums wrap modulo 2^32, as the algorithm requires.
        const uint32_t t = Rotate(a, 5) + f + e + k + word;
        e = d;
        d = c;
        c = Rotate(b, 30);
        b = a;
        a = t;
    };
    for (int i = 0; i < 20; ++i)
        step((b & c) | (~b & d), 0x5A827999, w[i]);
    for (int i = 20; i < 40; ++i)
        step(b ^ c ^ d, 0x6ED9EBA1, w[i]);
    for (int i = 40; i < 60; ++i)
        step((b & c) | (b & d) | (c & d), 0x8F1BBCDC, w[i]);
    for (int i = 60; i < 80; ++i)
        step(b ^ c ^ d, 0xCA62C1D6, w[i]);
    // The rounds' result is added to the incoming state rather than replacing it, which chains
    // each block to those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

}  // namespace

void SHA1_Begin(TSHA1State* state)
{
    state->fState[0] = 0x67452301;
    state->fState[1] = 0xEFCDAB89;
    state->fState[2] = 0x98BADCFE;
    state->fState[3] = 0x10325476;
    state->fState[4] = 0xC3D2E1F0;
    state->fCountHigh = 0;
    state->fCountLow = 0;
}

void SHA1_Update(TSHA1State* state, const uint8_t* bytes, uint32_t length)
{
    while (length > 0) {
        // The buffer has no fill count of its own: the low six bits of the byte count give the
        // position, and stay right when the low word wraps, since 64 divides 2^32.
        const uint32_t at = state->fCountLow & 63;
        uint32_t n = 64 - at;
        if (n > length)
            n = length;
        const uint32_t low = state->fCountLow + n;
        // A sum smaller than what it started from has wrapped: 0xFFFFFFC0 + 64 gives 0, so one is
        // carried into the high word.
        if (low < state->fCountLow)
            ++state->fCountHigh;
        state->fCountLow = low;
        // A whole block at a block boundary is hashed straight from the caller's bytes; only
        // partial pieces pass through fBuffer.
        if (at == 0 && n == 64) {
            Compress(state->fState, bytes);
        } else {
            memcpy(state->fBuffer + at, bytes, n);
            if (at + n == 64)
                Compress(state->fState, state->fBuffer);
        }
        bytes += n;
        length -= n;
    }
}

void SHA1_End(TSHA1State* state, uint8_t* out)
{
    // The byte count becomes a 64-bit bit count, the top three bits of the low word moving into
    // the high one: 0x20000000 bytes give high 1, low 0. This must come before the padding,
    // because SHA1_Update advances the counters for padding as well.
    const uint32_t bitsHigh = (state->fCountHigh << 3) | (state->fCountLow >> 29);
    const uint32_t bitsLow = state->fCountLow << 3;
    static constexpr uint8_t kPad[64] = {0x80};
    const uint32_t at = state->fCountLow & 63;
    // Pads to position 56, leaving eight bytes for the length. At 55 one byte is enough; at 56 the
    // length no longer fits, so 64 bytes run on into another block. That is the longest case and
    // just the size of kPad.
    SHA1_Update(state, kPad, at < 56 ? 56 - at : 120 - at);
    uint8_t length[8];
    for (int i = 0; i < 4; ++i) {
        length[i] = uint8_t(bitsHigh >> (24 - 8 * i));
        length[4 + i] = uint8_t(bitsLow >> (24 - 8 * i));
    }
    // These eight bytes end the block at 64, so this call runs the last Compress and fState is
    // final afterwards.
    SHA1_Update(state, length, 8);
    if (out != nullptr)
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 4; ++j)
                out[4 * i + j] = uint8_t(state->fState[i] >> (24 - 8 * j));
    memset(state, 0, sizeof *state);
}

}  // namespace tova2
