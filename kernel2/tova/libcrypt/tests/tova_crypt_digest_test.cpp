// Digests by id and HMAC against RFC 2202.
#include <string>
#include <vector>

#include "tova/libcrypt/tova_crypt_digest.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "crypt_test_bytes.h"

namespace {

using namespace tova2;
using crypt_test::Bytes;
using crypt_test::FromHex;
using crypt_test::FromText;

// Runs a whole HMAC in one shot and returns it in a buffer sized by MD_DigestSize, so algorithm 2
// gives 16 bytes and algorithm 3 gives 20. The algorithm must have a digest size, because a size
// of -1 would turn into a huge size_t.
Bytes Mac(int32_t algo, const Bytes& key, const Bytes& data)
{
    THMAC h;
    EXPECT_TRUE(THMAC_Initialize(&h, algo, key.data(), uint32_t(key.size())));
    Bytes out(size_t(MD_DigestSize(algo)));
    THMAC_Generate(&h, data.data(), uint32_t(data.size()), out.data());
    THMAC_Finalize(&h);
    return out;
}

TEST(Tova2CryptDigest, SizesAndIds)
{
    // Id 0 is the null algorithm: its digest is zero bytes long, yet it still initializes. The
    // size must match exactly, since callers size their output buffers from it.
    const struct {
        int32_t algo, size;
    } cases[] = {{0, 0}, {1, 16}, {2, 16}, {3, 20}};
    for (const auto& c : cases) {
        EXPECT_EQ(MD_DigestSize(c.algo), c.size);
        TMD md;
        ASSERT_TRUE(TMD_Initialize(&md, c.algo));
        EXPECT_EQ(TMD_Algorithm(&md), c.algo);
    }
    // The three bad ids fail in different ways. Id 4 is inside the accepted range but has no
    // digest, so it ends in tova_false, while 5 and -1 break the upper and lower range checks.
    TovaExpectAsserts asserts;
    EXPECT_EQ(MD_DigestSize(4), -1);
    TMD md;
    EXPECT_FALSE(TMD_Initialize(&md, 4));
    EXPECT_TRUE(asserts.Saw("tova_false"));
    EXPECT_EQ(MD_DigestSize(5), -1);
    EXPECT_TRUE(asserts.Saw("in_algo < TOVA_CRYPT_MD_ALGOS"));
    EXPECT_EQ(MD_DigestSize(-1), -1);
    EXPECT_TRUE(asserts.Saw("in_algo >= TOVA_CRYPT_MD_ALGO_NULL"));
}

TEST(Tova2CryptDigest, ARecordIsReusedAfterEachEnd)
{
    // One record serves three digests in a row, so state left over from an earlier round would
    // show up as a wrong answer in a later one.
    TMD md;
    ASSERT_TRUE(TMD_Initialize(&md, TOVA_CRYPT_MD_ALGO_SHA1));
    Bytes out(20);
    const Bytes abc = FromText("abc");
    for (int round = 0; round < 2; ++round) {
        TMD_BeginCtx(&md);
        // The message goes in as "a" and then "bc", so the result must not depend on how the input
        // is cut.
        TMD_UpdateCtx(&md, abc.data(), 1);
        TMD_UpdateCtx(&md, abc.data() + 1, 2);
        TMD_EndCtx(&md, out.data());
        EXPECT_EQ(out, FromHex("a9993e364706816aba3e25717850c26c9cd0d89d"));
    }
    // The record changes algorithm here with no TMD_Finalize in between. MD2 writes 16 bytes into
    // the 20-byte buffer, so only the first 16 are compared.
    ASSERT_TRUE(TMD_Initialize(&md, TOVA_CRYPT_MD_ALGO_MD2));
    TMD_Generate(&md, abc.data(), 3, out.data());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 16), FromHex("da853b0d3f88d99b30283a69e6ded6bb"));
    TMD_Finalize(&md);
    EXPECT_EQ(TMD_Algorithm(&md), 0);
}

TEST(Tova2CryptDigest, HMACKnownAnswers)
{
    const struct Case {
        int32_t algo;
        Bytes key, data;
        const char* mac;
    } cases[] = {
        {2, Bytes(16, 0x0b), FromText("Hi There"), "9294727a3638bb1c13f48ef8158bfc9d"},
        {2, FromText("Jefe"), FromText("what do ya want for nothing?"), "750c783e6ab0b503eaa86e310a5db738"},
        {2, Bytes(16, 0xaa), Bytes(50, 0xdd), "56be34521d144c88dbb8c733f0e8b3f6"},
        {2, Bytes(80, 0xaa), FromText("Test Using Larger Than Block-Size Key - Hash Key First"),
         "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
        {3, Bytes(20, 0x0b), FromText("Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00"},
        {3, FromText("Jefe"), FromText("what do ya want for nothing?"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {3, Bytes(20, 0xaa), Bytes(50, 0xdd), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {3, Bytes(80, 0xaa), FromText("Test Using Larger Than Block-Size Key - Hash Key First"),
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {3, Bytes(80, 0xaa), FromText("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Mac(c.algo, c.key, c.data), FromHex(c.mac)) << c.mac;
}

TEST(Tova2CryptDigest, LongKeysAreReplacedByTheirDigest)
{
    for (int32_t algo : {1, 2, 3}) {
        // 65 bytes is one more than the 64-byte block, the shortest key that HMAC hashes first.
        // Using that digest directly as the key must therefore give the same MAC.
        Bytes key(65);
        for (size_t i = 0; i < key.size(); ++i)
            key[i] = uint8_t(i * 7);
        TMD md;
        ASSERT_TRUE(TMD_Initialize(&md, algo));
        Bytes digest(size_t(MD_DigestSize(algo)));
        TMD_Generate(&md, key.data(), uint32_t(key.size()), digest.data());
        const Bytes data = FromText("the same either way");
        EXPECT_EQ(Mac(algo, key, data), Mac(algo, digest, data)) << algo;
        // A 64-byte key is used as it is.
        key.pop_back();
        TMD_Generate(&md, key.data(), uint32_t(key.size()), digest.data());
        EXPECT_NE(Mac(algo, key, data), Mac(algo, digest, data)) << algo;
    }
}

TEST(Tova2CryptDigest, HMACStartsAgainFromItsSavedState)
{
    THMAC h;
    const Bytes key = FromText("Jefe"), data = FromText("what do ya want for nothing?");
    ASSERT_TRUE(THMAC_Initialize(&h, 2, key.data(), uint32_t(key.size())));
    Bytes out(16);
    // The second round begins without the key being given again, so THMAC_BeginCtx has to restore
    // the keyed state. The 28 data bytes go straight into fMD as 10 and then 18.
    for (int round = 0; round < 2; ++round) {
        THMAC_BeginCtx(&h);
        TMD_UpdateCtx(&h.fMD, data.data(), 10);
        TMD_UpdateCtx(&h.fMD, data.data() + 10, uint32_t(data.size()) - 10);
        THMAC_EndCtx(&h, out.data());
        EXPECT_EQ(out, FromHex("750c783e6ab0b503eaa86e310a5db738"));
    }
    THMAC_Finalize(&h);
    // The null algorithm keys nothing and writes nothing.
    ASSERT_TRUE(THMAC_Initialize(&h, 0, key.data(), uint32_t(key.size())));
    // The buffer still holds the MAC from the last round, so finding it unchanged shows that
    // nothing was written.
    THMAC_Generate(&h, data.data(), uint32_t(data.size()), out.data());
    EXPECT_EQ(out, FromHex("750c783e6ab0b503eaa86e310a5db738"));
}

}  // namespace
