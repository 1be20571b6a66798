// The bulk ciphers against FIPS and RFC known answers (and vectors made once
// with a reference tool), and the context's block buffering.
#include <cstring>
#include <string>
#include <vector>

#include "tova/libcrypt/tova_crypt_sym.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;
using Bytes = std::vector<uint8_t>;

Bytes FromHex(const std::string& hex)
{
    Bytes b;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        b.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return b;
}

Bytes FromText(const std::string& text) { return Bytes(text.begin(), text.end()); }

constexpr uint32_t kDESCBC = 0x10001, kDES3CBC = 0x10003, kRC2CBC = 0x10000;
constexpr uint32_t kRC4 = TOVA_CRYPT_STREAM | 1, kNull = TOVA_CRYPT_STREAM | 0;

Bytes Crypt(uint32_t algorithm, bool encrypt, const Bytes& key, const Bytes& iv, const Bytes& in)
{
    TCryptSym sym;
    const TCryptSymParam param = {algorithm, encrypt ? 1 : 0, key.data(), uint32_t(key.size()), iv.data(),
                                  uint32_t(iv.size())};
    EXPECT_TRUE(TCryptSym_Initialize(&sym, &param));
    Bytes out(in.size());
    EXPECT_EQ(TCryptSym_Update(&sym, in.data(), uint32_t(in.size()), out.data()), in.size());
    TCryptSym_Finalize(&sym);
    return out;
}

TEST(Tova2CryptSym, BlockCiphersMatchKnownAnswers)
{
    const Bytes zeroIV(8, 0);
    const struct Case {
        uint32_t algorithm;
        const char *key, *iv, *plain, *cipher;
    } cases[] = {
        // FIPS single blocks (a zero IV makes CBC one plain block operation).
        {kDESCBC, "133457799bbcdff1", "0000000000000000", "0123456789abcdef", "85e813540f0ab405"},
        {kDESCBC, "0123456789abcdef", "0000000000000000", "4e6f772069732074", "3fa40e8a984d4815"},
        {kDESCBC, "0e329232ea6d0d73", "0000000000000000", "8787878787878787", "0000000000000000"},
        {kDESCBC, "0123456789abcdef", "1234567890abcdef", "4e6f77206973207468652074696d6520666f7220616c6c20",
         "e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6"},
        {kDES3CBC, "0123456789abcdef23456789abcdef01456789abcdef0123", "1234567890abcdef",
         "4e6f77206973207468652074696d6520666f7220616c6c20", "f3c0ff026c023089656fbb169def7edb30ba36075d6f0176"},
        // RFC 2268 vectors whose effective key length is the key's.
        {kRC2CBC, "ffffffffffffffff", "0000000000000000", "ffffffffffffffff", "278b27e42e2f0d49"},
        {kRC2CBC, "3000000000000000", "0000000000000000", "1000000000000001", "30649edf9be7d2c2"},
        {kRC2CBC, "88bca90e90875a7f0f79c384627bafb2", "0000000000000000", "0000000000000000", "2269552ab0f85ca6"},
        {kRC2CBC, "88bca90e90875a7f0f79c384627bafb2", "0001020304050607",
         "4e6f77206973207468652074696d6520666f7220616c6c20", "51c88bfc6a57e9b67ce10049bd3620429a92f9a2ff2c5007"},
        // A 40-bit key, as the export suites use.
        {kRC2CBC, "0102030405", "0001020304050607", "4e6f77206973207468652074696d6520666f7220616c6c20",
         "b0d5bd9f8c33b1127e6029f1f0359e32de6883403d8cba04"},
    };
    for (const Case& c : cases) {
        const Bytes key = FromHex(c.key), iv = FromHex(c.iv);
        EXPECT_EQ(Crypt(c.algorithm, true, key, iv, FromHex(c.plain)), FromHex(c.cipher)) << c.key;
        EXPECT_EQ(Crypt(c.algorithm, false, key, iv, FromHex(c.cipher)), FromHex(c.plain)) << c.key;
    }
}

TEST(Tova2CryptSym, TripleDESWithOneKeyThriceIsDES)
{
    const Bytes k = FromHex("0123456789abcdef"), iv = FromHex("1234567890abcdef");
    Bytes k3;
    for (int i = 0; i < 3; ++i)
        k3.insert(k3.end(), k.begin(), k.end());
    const Bytes plain = FromText("sixteen byte msg and eight more");
    const Bytes in(plain.begin(), plain.begin() + 24);
    EXPECT_EQ(Crypt(kDES3CBC, true, k3, iv, in), Crypt(kDESCBC, true, k, iv, in));
}

TEST(Tova2CryptSym, StreamCiphers)
{
    const struct Case {
        uint32_t algorithm;
        Bytes key, plain, cipher;
    } cases[] = {
        {kRC4, FromText("Key"), FromText("Plaintext"), FromHex("bbf316e8d940af0ad3")},
        {kRC4, FromText("Wiki"), FromText("pedia"), FromHex("1021bf0420")},
        {kRC4, FromText("Secret"), FromText("Attack at dawn"), FromHex("45a01f645fc35b383552544b9bf5")},
        {kRC4, FromHex("0102030405"), Bytes(16, 0), FromHex("b2396305f03dc027ccc3524a0a1118a8")},
        {kNull, {}, FromText("left as it is"), FromText("left as it is")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Crypt(c.algorithm, true, c.key, {}, c.plain), c.cipher);
        // In place and in pieces: the indices carry over between calls.
        TCryptSym sym;
        const TCryptSymParam param = {c.algorithm, 0, c.key.data(), uint32_t(c.key.size()), nullptr, 0};
        ASSERT_TRUE(TCryptSym_Initialize(&sym, &param));
        Bytes buffer = c.plain;
        const uint32_t half = uint32_t(buffer.size() / 2);
        EXPECT_EQ(TCryptSym_Update(&sym, buffer.data(), half, buffer.data()), half);
        TCryptSym_Update(&sym, buffer.data() + half, uint32_t(buffer.size()) - half, buffer.data() + half);
        EXPECT_EQ(buffer, c.cipher);
        TCryptSym_Finalize(&sym);
    }
}

TEST(Tova2CryptSym, PartialBlocksAreHeldBack)
{
    const Bytes key = FromHex("0123456789abcdef"), iv = FromHex("1234567890abcdef");
    const Bytes plain = FromHex("4e6f77206973207468652074696d6520666f7220616c6c20");
    const Bytes whole = Crypt(kDESCBC, true, key, iv, plain);
    TCryptSym sym;
    const TCryptSymParam param = {kDESCBC, 1, key.data(), 8, iv.data(), 8};
    ASSERT_TRUE(TCryptSym_Initialize(&sym, &param));
    Bytes out(24, 0);
    EXPECT_EQ(TCryptSym_Update(&sym, plain.data(), 5, out.data()), 0u);
    EXPECT_EQ(sym.fBlock.fRemain, 5u);
    // The completed block comes first, then one more whole block; 3 bytes wait.
    EXPECT_EQ(TCryptSym_Update(&sym, plain.data() + 5, 16, out.data()), 16u);
    EXPECT_EQ(sym.fBlock.fRemain, 5u);
    EXPECT_EQ(TCryptSym_Update(&sym, plain.data() + 21, 3, out.data() + 16), 8u);
    EXPECT_EQ(out, whole);
    TCryptSym_Finalize(&sym);
    EXPECT_EQ(Bytes(sym.fBlock.fCipher.fChain, sym.fBlock.fCipher.fChain + 16), Bytes(16, 0));

    // Finalising with bytes held back is a caller's fault.
    ASSERT_TRUE(TCryptSym_Initialize(&sym, &param));
    TCryptSym_Update(&sym, plain.data(), 3, out.data());
    TovaExpectAsserts asserts;
    TCryptSym_Finalize(&sym);
    EXPECT_TRUE(asserts.Saw("self->fRemain == 0") || asserts.Saw("fRemain == 0"));
}

TEST(Tova2CryptSym, UnimplementedWordsFailInitialisation)
{
    const Bytes key(32, 1), iv(16, 0);
    const struct Case {
        uint32_t algorithm, ivLength;
        const char* report;
    } cases[] = {
        {0x10004, 16, "tova_false"},
        {0x10002, 8, "tova_false"},
        {0x00001, 8, "tova_false"},   // DES in ECB mode
        {0x20001, 8, "mode < TOVA_CRYPT_BLK_MODES"},
        {TOVA_CRYPT_STREAM | 2, 0, "base_algo < TOVA_CRYPT_STRM_ALGOS"},
        {0x10001, 16, "TOVA_CRYPT_BLOCK_MAX"},  // a block length the ciphers do not have
    };
    for (const Case& c : cases) {
        TCryptSym sym;
        const TCryptSymParam param = {c.algorithm, 1, key.data(), 8, iv.data(), c.ivLength};
        TovaExpectAsserts asserts;
        EXPECT_FALSE(TCryptSym_Initialize(&sym, &param)) << std::hex << c.algorithm;
        EXPECT_TRUE(asserts.Saw(c.report)) << std::hex << c.algorithm;
    }
}

}  // namespace
