// MD2 after RFC 1319 (with the checksum step of its errata: each checksum
// byte is XORed, as the RFC's own code does).
#include <cstring>

#include "tova/libtova/math/tova_md.h"

namespace tova2 {

namespace {

// The permutation of 0..255 built from the digits of pi.
constexpr uint8_t kPi[256] = {
    41,  46,  67,  201, 162, 216, 124, 1,   61,  54,  84,  161, 236, 240, 6,   19,  98,  167, 5,   243, 192, 199,
    115, 140, 152, 147, 43,  217, 188, 76,  130, 202, 30,  155, 87,  60,  253, 212, 224, 22,  103, 66,  111, 24,
    138, 23,  229, 18,  190, 78,  196, 214, 218, 158, 222, 73,  160, 251, 245, 142, 187, 47,  238, 122, 169, 104,
    121, 145, 21,  178, 7,   63,  148, 194, 16,  137, 11,  34,  95,  33,  128, 127, 93,  154, 90,  144, 50,  39,
    53,  62,  204, 231, 191, 247, 151, 3,   255, 25,  48,  179, 72,  165, 181, 209, 215, 94,  146, 42,  172, 86,
    170, 198, 79,  184, 56,  210, 150, 164, 125, 182, 118, 252, 107, 226, 156, 116, 4,   241, 69,  157, 112, 89,
    100, 113, 135, 32,  134, 91,  207, 101, 230, 45,  168, 2,   27,  96,  37,  173, 174, 176, 185, 246, 28,  70,
    97,  105, 52,  64,  126, 15,  85,  71,  163, 35,  221, 81,  175, 58,  195, 92,  249, 206, 186, 197, 234, 38,
    44,  83,  13,  110, 133, 40,  132, 9,   211, 223, 205, 244, 65,  129, 77,  82,  106, 220, 55,  200, 108, 193,
    171, 250, 36,  225, 123, 8,   12,  189, 177, 74,  120, 136, 149, 139, 227, 99,  232, 109, 233, 203, 213, 254,
    59,  0,   29,  57,  242, 239, 183, 14,  102, 88,  208, 228, 166, 119, 114, 248, 235, 117, 75,  10,  49,  68,
    80,  180, 143, 237, 31,  26,  219, 153, 141, 51,  159, 17,  131, 20,
};

// Mixes one 16-byte block into both running values: the checksum, and the 48-byte digest state
// whose first 16 bytes carry over from block to block.
void Compress(TMD2State* state, const uint8_t block[16])
{
    // The chain starts from the last checksum byte of the previous block, so block order matters;
    // for the first block it is 0 from MD2_Begin.
    uint8_t l = state->fChecksum[15];
    for (int j = 0; j < 16; ++j) {
        state->fChecksum[j] ^= kPi[block[j] ^ l];
        l = state->fChecksum[j];
    }
    // The first third of fX keeps the chaining value; the other two thirds are rebuilt from the
    // block each time.
    for (int j = 0; j < 16; ++j) {
        state->fX[16 + j] = block[j];
        state->fX[32 + j] = uint8_t(block[j] ^ state->fX[j]);
    }
    uint32_t t = 0;
    for (uint32_t round = 0; round < 18; ++round) {
        for (int k = 0; k < 48; ++k)
            t = state->fX[k] ^= kPi[t];
        // The mask keeps t a valid index into the 256-entry table: t = 250 after round 17 gives
        // 267, which becomes 11. In round 0 nothing is added.
        t = (t + round) & 0xFF;
    }
}

}  // namespace

void MD2_Begin(TMD2State* state) { memset(state, 0, sizeof *state); }

void MD2_Update(TMD2State* state, const uint8_t* bytes, uint32_t length)
{
    while (length > 0) {
        // fCount is below 16 whenever the loop comes here, because a full buffer is compressed and
        // reset at once; n is therefore at least 1 and the loop advances.
        uint32_t n = 16 - state->fCount;
        if (n > length)
            n = length;
        memcpy(state->fBuffer + state->fCount, bytes, n);
        state->fCount += n;
        bytes += n;
        length -= n;
        if (state->fCount == 16) {
            Compress(state, state->fBuffer);
            state->fCount = 0;
        }
    }
}

void MD2_End(TMD2State* state, uint8_t* out)
{
    // Padding is always added, from 1 to 16 bytes, each holding the pad length. A 13-byte message
    // gets three bytes of 3; a 16-byte one gets a whole extra block of sixteens.
    const uint32_t pad = 16 - state->fCount;
    uint8_t padding[16];
    memset(padding, int(pad), pad);
    MD2_Update(state, padding, pad);
    uint8_t checksum[16];
    // The checksum is read only after the padding has been compressed, so it covers the padding
    // too. The buffer is empty at this point, so these 16 bytes make exactly one last block.
    memcpy(checksum, state->fChecksum, 16);
    MD2_Update(state, checksum, 16);
    if (out != nullptr)
        memcpy(out, state->fX, 16);
    memset(state, 0, sizeof *state);
}

}  // namespace tova2
