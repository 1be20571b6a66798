// The key derivations against values computed independently (Python's
// hmac and hashlib over the published constructions).
#include "tova/libssl/ssl/tova_ssl_internal.h"

#include <gtest/gtest.h>

#include <string>

#include "tova/libssl/ssl/tests/tova_ssl_fixture.h"

using namespace tova2;

namespace {

// Seed fixes every input of the derivation, so keys can be compared with constants. fSSL is a
// client, so its write spec holds the client's keys and its read spec the server's.
class SSLKeyTest : public SSLConnectionTest {
protected:
    // Pre-master 00..2F, client random 100..131, server random 200..231.
    void Seed(int32_t minor, int32_t suite)
    {
        for (int i = 0; i < 48; ++i)
            fSSL->fPreMasterSecret[i] = uint8_t(i);
        for (int i = 0; i < 32; ++i) {
            fSSL->fClientRandom[i] = uint8_t(100 + i);
            fSSL->fServerRandom[i] = uint8_t(200 + i);
        }
        fSSL->fVersion = {3, uint16_t(minor)};
        // Only the write spec is given the suite; iTSSL_GenerateKey fills in the keys and lengths
        // of both specs, which Keys then reads.
        fSSL->fPendingWriteSpec.fSuite = suite;
        ASSERT_EQ(iTSSL_GenerateKey(fSSL), 0);
    }
    std::string Keys()
    {
        // The order is that of the key block: both MAC secrets, both keys, then both IVs, client
        // first each time. An exchange of the two sides or a wrong offset therefore changes the
        // text.
        const TSSLCipherSpec& c = fSSL->fPendingWriteSpec;
        const TSSLCipherSpec& s = fSSL->fPendingReadSpec;
        return Hex(c.fMACSecret, c.fMACSecretLength) + Hex(s.fMACSecret, s.fMACSecretLength) +
               Hex(c.fKey, c.fKeyLength) + Hex(s.fKey, s.fKeyLength) + "/" + Hex(c.fIV, c.fIVLength) + "/" +
               Hex(s.fIV, s.fIVLength);
    }
};

TEST_F(SSLKeyTest, PRFMatchesTheConstructionForOddSecretsAndRefusesLongSeeds)
{
    // The TLS 1.0 PRF splits the secret into halves that share the middle byte when the length is
    // odd: 7 bytes give 0 to 3 for MD5 and 3 to 6 for SHA-1. An even secret would not test that
    // overlap.
    uint8_t secret[7];
    for (int i = 0; i < 7; ++i)
        secret[i] = uint8_t(i);
    // 40 bytes take two SHA-1 blocks of 20 but three MD5 blocks of 16, the last used only in part.
    uint8_t out[40];
    ASSERT_EQ(iTLS_PRF(secret, 7, "test label", reinterpret_cast<const uint8_t*>("seed"), 4, out, 40), 0);
    EXPECT_EQ(Hex(out, 40),
              "de917995857049b4056facf62bd9f9667838d4a251f269d24919bb00bd4eae6d64b9be1e78a41523");
    uint8_t seed[71] = {};
    // The label has 13 bytes, so a seed of 67 just reaches the limit of 80 and one of 68 makes 81
    // and is refused.
    EXPECT_EQ(iTLS_PRF(secret, 7, "key expansion", seed, 67, out, 12), 0) << "80 bytes of label and seed";
    EXPECT_EQ(iTLS_PRF(secret, 7, "key expansion", seed, 68, out, 12), TOVA_E_GENERIC);
}

TEST_F(SSLKeyTest, KeyBlocksSplitInOrder)
{
    struct Case {
        int32_t fMinor;
        int32_t fSuite;
        const char* fMaster;
        const char* fKeys;
    } cases[] = {
        {1, 15, "44ec62500afc7a701c07a4192298143ce14243b9f9808ff5f6d82d985a9306a5b3237f233dbdcba644a9e0edf77e300a",
         "c816332b9a3c575b48197325214286b84526153bfede57a86a1b9264c4135301ae4a1558f4b2adc02b1b61a158692413295f85a2"
         "ed89bb5afdfa0e71283fa931c86578ddb1205105c8a820ce040b88a9dd09d96acf9d30ae/631c4d23683f4492/91ec9fc770f0dbe3"},
        {0, 15, "86176de8232939833297d4f3e580298523abef5af435fc138a364af044baf1b9a02c03f14297a9ca89290cea0161b3a4",
         "ea4a0b623ba76a96ee12861b16f80ddccb585a97321dca8531ff9a4cd6e75247fa8ac0efeeb05413c967fa52577347a7990b994f"
         "4e6e991535589cbd4bff08fd1469eae089e7585d778430f7d8c07dc7f5b52e87eef0f919/1c7395b4d6ce3158/eaf1ef6f6ea4ea31"},
    };
    // Both versions run on the same connection, which works because Seed rewrites all the inputs
    // first. The suite is the same in both cases, so only the version's construction changes the
    // values.
    for (const Case& c : cases) {
        Seed(c.fMinor, c.fSuite);
        EXPECT_EQ(Hex(fSSL->fMasterSecret, 48), c.fMaster) << "3." << c.fMinor;
        EXPECT_EQ(Keys(), c.fKeys) << "3." << c.fMinor;
    }
}

TEST_F(SSLKeyTest, ExportKeysAreDerivedAgain)
{
    // Export suites take a short secret from the key block and derive the final key from it in a
    // second step. The values here are those final keys, 16 bytes long.
    Seed(1, 9);  // RC4-40 MD5 under TLS 1.0
    EXPECT_EQ(Hex(fSSL->fPendingWriteSpec.fKey, fSSL->fPendingWriteSpec.fKeyLength), "b35f19abdcb0dc8b57639036b55175dd");
    EXPECT_EQ(Hex(fSSL->fPendingReadSpec.fKey, fSSL->fPendingReadSpec.fKeyLength), "e62853e34c2a53c4fda9a5cdf758d3db");
    Seed(1, 10);  // RC2-40 MD5: the IVs come from the empty secret
    EXPECT_EQ(Hex(fSSL->fPendingWriteSpec.fIV, 8) + Hex(fSSL->fPendingReadSpec.fIV, 8), "99f7e5030549b05d07c613bc6d8b5906");
    // SSL 3.0 derives export keys and IVs with plain MD5 over the randoms instead of the PRF, so
    // the same seed gives other values.
    Seed(0, 10);  // the same under SSL 3.0
    EXPECT_EQ(Hex(fSSL->fPendingWriteSpec.fKey, 16), "38057171485a7faa077717617291e1bb");
    EXPECT_EQ(Hex(fSSL->fPendingReadSpec.fKey, 16), "3fda12f0408f4051e70639ad380ae3ec");
    EXPECT_EQ(Hex(fSSL->fPendingWriteSpec.fIV, fSSL->fPendingWriteSpec.fIVLength), "d6f444cec5ee6177");
    EXPECT_EQ(Hex(fSSL->fPendingReadSpec.fIV, fSSL->fPendingReadSpec.fIVLength), "81715a4558f454e2");
}

TEST_F(SSLKeyTest, ResumingKeepsTheMasterSecret)
{
    for (uint8_t& b : fSSL->fMasterSecret)
        b = 0xAB;
    // The flag has to be set before Seed, which generates the keys. Seed still writes a pre-master
    // secret, and a derivation from it would overwrite the 0xAB bytes.
    fSSL->fFlag |= TOVA_SSL_FLAG_RESUMING;
    Seed(1, 13);
    EXPECT_EQ(fSSL->fMasterSecret[0], 0xAB);
    EXPECT_EQ(fSSL->fMasterSecret[47], 0xAB);
}

TEST_F(SSLKeyTest, PRFFailsWithoutMemory)
{
    // Seeding comes first so that the failing allocation falls inside the PRF call and not in key
    // generation.
    Seed(1, 13);
    uint8_t out[12];
    TovaFailAllocationAt(1);
    EXPECT_EQ(iTLS_PRF(fSSL->fMasterSecret, 48, "client finished", fSSL->fClientRandom, 32, out, 12), TOVA_E_NOMEM);
    // The failure is switched off again before TearDown runs.
    TovaFailAllocationAt(0);
}

}  // namespace
