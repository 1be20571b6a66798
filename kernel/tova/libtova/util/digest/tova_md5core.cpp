// MD5 after RFC 1321.
#include "kernel/tova/libtova/util/digest/tova_md5core.h"

#include <cstring>

namespace {

// Computes MD5 over input that may come in pieces of different lengths: bytes gather in the
// context's 64-byte buffer, and each full block is mixed into the four state words. Calls go
// Initialize, then Updates as needed, then Finish, which pads through the same Update path before
// it writes the digest. Finish leaves the context changed by the padding, so the next message
// needs Initialize again.
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
constexpr uint8_t kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// n must stay between 1 and 31, since a shift by 32 is undefined; kShift keeps it between 4 and
// 23.
uint32_t Rotate(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void Transform(uint32_t state[4], const uint8_t block[64])
{
    uint32_t m[16];
    // Words are built low byte first by shifting, so the result does not depend on the host's byte
    // order or the block's alignment.
    for (int i = 0; i < 16; ++i)
        m[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
               uint32_t(block[i * 4 + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // The mask reduces the index mod 16, so these 16 steps read each word once in a new
            // order: i = 16, 17, 18 give 1, 6, 11.
            g = (5 * i + 1) & 15;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
        }
        const uint32_t next = d;
        d = c;
        c = b;
        b = b + Rotate(a + f + kSine[i] + m[g], kShift[i]);
        a = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

void TMD5_Initialize(TMD5* context)
{
    context->fState[0] = 0x67452301;
    context->fState[1] = 0xefcdab89;
    context->fState[2] = 0x98badcfe;
    context->fState[3] = 0x10325476;
    context->fCount = 0;
}

void TMD5_Update(TMD5* context, const void* bytes, int32_t length)
{
    const auto* in = static_cast<const uint8_t*>(bytes);
    while (length > 0) {
        const int32_t at = int32_t(context->fCount & 63);
        int32_t n = 64 - at;
        if (n > length)
            n = length;
        memcpy(context->fBuffer + at, in, size_t(n));
        context->fCount += uint64_t(n);
        in += n;
        length -= n;
        // A full block is hashed at once; the count mod 64 is then 0, so the next bytes start at
        // the front of the buffer.
        if (at + n == 64)
            Transform(context->fState, context->fBuffer);
    }
}

void TMD5_Finish(TMD5* context, uint8_t out_digest[16])
{
    // Taken before padding, because the Updates below raise fCount as well.
    const uint64_t bits = context->fCount * 8;
    static constexpr uint8_t kPad[64] = {0x80};
    const int32_t at = int32_t(context->fCount & 63);
    // Fills up to 56 mod 64, leaving 8 bytes for the length: 3 buffered bytes take 53 pad bytes,
    // while 56 take 64, all that kPad holds.
    TMD5_Update(context, kPad, at < 56 ? 56 - at : 120 - at);
    uint8_t length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = uint8_t(bits >> (8 * i));
    TMD5_Update(context, length, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out_digest[i * 4 + j] = uint8_t(context->fState[i] >> (8 * j));
}
