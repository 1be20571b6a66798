// The SSL class's random generator.
//
// Its own inputs (a 32-bit seed, millisecond ticks and the core library's
// subtractive generator) are guessable, and the pre-master secret and the
// handshake randoms come from here; each seeding therefore also digests 16
// bytes of the system's randomness.
#include "tova/libcrypt/tova_crypt_random.h"

#include <cstring>

#include "platform/net/net.h"
#include "tova/libcrypt/tova_crypt_sym.h"
#include "tova/libtova/math/tova_md.h"
#include "tova/libtova/token/tova_random.h"

namespace tova2 {

namespace {

void PutWord(uint8_t* at, uint32_t w)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(w >> (8 * i));
}

// SHA-1 of x; RC4 keyed with its first 4 bytes encrypts the other 16.
void BlockFunction(const uint8_t* x, uint32_t length, uint8_t out[16])
{
    uint8_t h[20];
    TSHA1State sha1;
    SHA1_Begin(&sha1);
    SHA1_Update(&sha1, x, length);
    SHA1_End(&sha1, h);
    TRC4State rc4;
    TCryptRC4_Setup(&rc4, h, 4);
    TCryptRC4_Crypt(&rc4, h + 4, 16, out);
    TCryptRC4_Clear(&rc4);
    memset(h, 0, sizeof h);
}

void Mix(TCryptRandom* r, const uint8_t x[16])
{
    uint8_t y[16];
    BlockFunction(x, 16, y);
    uint32_t carry = 0;
    for (int i = 15; i >= 0; --i) {
        const uint32_t sum = uint32_t(r->fV[i]) + y[i] + carry;
        r->fV[i] = uint8_t(sum);
        carry = sum >> 8;
    }
    memset(y, 0, sizeof y);
    r->fCount = r->fCount > 16 ? r->fCount - 16 : 0;
}

void Seed(TCryptRandom* r, uint32_t s)
{
    r->fRemain = 0;
    r->fCount = TOVA_CRYPT_RANDOM_RESEED;
    tova_random_seed(int32_t(s));
    uint8_t input[40];
    PutWord(input, s);
    for (int i = 0; i < 4; ++i)
        PutWord(input + 24 + 4 * i, plat::net::UnpredictableWord());
    while (r->fCount > 0) {
        PutWord(input + 4, tovaGetTickCountPeer());
        for (int i = 0; i < 16; ++i)
            input[8 + i] = uint8_t(tova_random_under(256));
        uint8_t d[16];
        TMD5State md5;
        MD5_Begin(&md5);
        MD5_Update(&md5, input, sizeof input);
        MD5_End(&md5, d);
        Mix(r, d);
        memset(d, 0, sizeof d);
    }
    memset(input, 0, sizeof input);
}

void Increment(uint8_t v[16])
{
    for (int i = 15; i >= 0; --i)
        if (++v[i] != 0)
            break;
}

}  // namespace

tova_bool TCryptRandom_Initialize(TCryptRandom* r, uint32_t seed)
{
    memset(r, 0, sizeof *r);
    Seed(r, seed);
    r->fCount = TOVA_CRYPT_RANDOM_RESEED;
    return tova_true;
}

tova_bool TCryptRandom_Generate(TCryptRandom* r, uint8_t* out, uint32_t length)
{
    if (r->fCount >= TOVA_CRYPT_RANDOM_RESEED)
        Seed(r, uint32_t(tova_random_under(256)) * tovaGetTickCountPeer());
    uint32_t taken = length < r->fRemain ? length : r->fRemain;
    if (taken > 0)
        memcpy(out, r->fBlock + (16 - r->fRemain), taken);
    r->fRemain -= taken;
    while (taken < length) {
        BlockFunction(r->fV, 16, r->fBlock);
        Increment(r->fV);
        const uint32_t n = length - taken < 16 ? length - taken : 16;
        memcpy(out + taken, r->fBlock, n);
        taken += n;
        r->fRemain = 16 - n;
    }
    // Only whether a seeding is due matters; the count saturates there.
    r->fCount = length >= uint32_t(TOVA_CRYPT_RANDOM_RESEED) ? TOVA_CRYPT_RANDOM_RESEED : r->fCount + int32_t(length);
    return tova_true;
}

void TCryptRandom_Finalize(TCryptRandom* r) { memset(r, 0, sizeof *r); }

}  // namespace tova2
