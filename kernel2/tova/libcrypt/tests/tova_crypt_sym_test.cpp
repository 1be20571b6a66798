// The bulk ciphers against FIPS and RFC known answers (and vectors made once
// with a reference tool), and the context's block buffering.
#include <cstring>
#include <string>
#include <vector>

#include "tova/libcrypt/tova_crypt_sym.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "crypt_test_bytes.h"

namespace {

using namespace tova2;
using crypt_test::Bytes;
using crypt_test::FromHex;
using crypt_test::FromText;

// Checks the block and stream ciphers by running a context through Initialize, Update and Finalize
// and comparing the bytes that come out. The Crypt helper does this for a whole message with
// separate buffers, and gives the tests their reference output. The tests then drive a context by
// hand to cover in-place work, split input, bytes held back between calls and clearing on
// Finalize. Parameters that must be refused are tested with TovaExpectAsserts in place, so that
// both the result and the assertion text can be checked.
constexpr uint32_t kDESCBC = 0x10001, kDES3CBC = 0x10003, kRC2CBC = 0x10000, kAESCBC = 0x10004;
constexpr uint32_t kRC4 = TOVA_CRYPT_STREAM | 1, kNull = TOVA_CRYPT_STREAM | 0;

// Takes a message through a fresh context in one Update and returns the output. It expects as many
// bytes out as in, so input for a block cipher must be a whole number of blocks. The expectations
// don't stop the run: after a failure the caller still gets a buffer of the input's size, and its
// own comparison fails too.
Bytes Crypt(uint32_t algorithm, bool encrypt, const Bytes& key, const Bytes& iv, const Bytes& in)
{
    TCryptSym sym;
    // The parameter block holds bare pointers into `key` and `iv`. Both vectors belong to the
    // caller and outlive the context here.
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
    // All four strings are hex. The length of `key` chooses the key size, so the AES rows with 32,
    // 48 and 64 digits cover keys of 16, 24 and 32 bytes under one algorithm word.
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
        // AES: FIPS 197 single blocks and SP 800-38A chains.
        {kAESCBC, "000102030405060708090a0b0c0d0e0f", "00000000000000000000000000000000",
         "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {kAESCBC, "000102030405060708090a0b0c0d0e0f1011121314151617", "00000000000000000000000000000000",
         "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {kAESCBC, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "00000000000000000000000000000000", "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
        {kAESCBC, "2b7e151628aed2a6abf7158809cf4f3c", "000102030405060708090a0b0c0d0e0f",
         "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51",
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"},
        {kAESCBC, "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", "000102030405060708090a0b0c0d0e0f",
         "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"},
    };
    for (const Case& c : cases) {
        const Bytes key = FromHex(c.key), iv = FromHex(c.iv);
        // Each direction gets its own context, so both chains start from the row's IV. The key
        // text in the message tells which row failed.
        EXPECT_EQ(Crypt(c.algorithm, true, key, iv, FromHex(c.plain)), FromHex(c.cipher)) << c.key;
        EXPECT_EQ(Crypt(c.algorithm, false, key, iv, FromHex(c.cipher)), FromHex(c.plain)) << c.key;
        // In place, and nothing written past the blocks.
        for (bool encrypt : {true, false}) {
            Bytes buffer = FromHex(encrypt ? c.plain : c.cipher);
            // Taken before the guard byte is added, so Update is told only about the real blocks.
            const size_t n = buffer.size();
            // The guard byte sits right behind the last block. A write that runs over the end
            // changes it and fails the check below.
            buffer.push_back(0x5A);
            TCryptSym sym;
            const TCryptSymParam param = {c.algorithm, encrypt, key.data(), uint32_t(key.size()), iv.data(),
                                          uint32_t(iv.size())};
            ASSERT_TRUE(TCryptSym_Initialize(&sym, &param));
            // The flag is 0 for a block cipher and 1 for a stream cipher. The tests rely on it to
            // know whether `fBlock` or `fStream` is the part in use.
            EXPECT_EQ(sym.fStreamFlag, 0);
            // Source and destination are the same buffer. In CBC decryption each ciphertext block
            // is needed again for the block after it, so this fails if a block is overwritten
            // before it has been kept.
            EXPECT_EQ(TCryptSym_Update(&sym, buffer.data(), uint32_t(n), buffer.data()), n);
            TCryptSym_Finalize(&sym);
            EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + long(n)), FromHex(encrypt ? c.cipher : c.plain));
            EXPECT_EQ(buffer[n], 0x5A);
        }
    }
}

// Triple DES encrypts, decrypts and encrypts again. With the same key three times the first two
// steps cancel out and a single DES encryption remains, so the two ciphers must agree without any
// stored answer.
TEST(Tova2CryptSym, TripleDESWithOneKeyThriceIsDES)
{
    const Bytes k = FromHex("0123456789abcdef"), iv = FromHex("1234567890abcdef");
    Bytes k3;
    for (int i = 0; i < 3; ++i)
        k3.insert(k3.end(), k.begin(), k.end());
    const Bytes plain = FromText("sixteen byte msg and eight more");
    // The text has 31 characters. Cutting it to 24 gives three whole blocks, so nothing is held
    // back when Crypt finalises.
    const Bytes in(plain.begin(), plain.begin() + 24);
    EXPECT_EQ(Crypt(kDES3CBC, true, k3, iv, in), Crypt(kDESCBC, true, k, iv, in));
}

// Each row is run twice: whole through Crypt, then split in two and in place. Both must give the
// same bytes, which shows that the cut between calls leaves no trace in the output.
TEST(Tova2CryptSym, StreamCiphers)
{
    const struct Case {
        uint32_t algorithm;
        Bytes key, plain, cipher;
    } cases[] = {
        {kRC4, FromText("Key"), FromText("Plaintext"), FromHex("bbf316e8d940af0ad3")},
        {kRC4, FromText("Wiki"), FromText("pedia"), FromHex("1021bf0420")},
        {kRC4, FromText("Secret"), FromText("Attack at dawn"), FromHex("4543cb48deea40ac797757fb1333")},
        {kRC4, FromHex("0102030405"), Bytes(16, 0), FromHex("b2396305f03dc027ccc3524a0a1118a8")},
        {kNull, {}, FromText("left as it is"), FromText("left as it is")},
    };
    for (const Case& c : cases) {
        // The null cipher's row has an empty key, and no row has an IV, so lengths of 0 must be
        // accepted here.
        EXPECT_EQ(Crypt(c.algorithm, true, c.key, {}, c.plain), c.cipher);
        // In place and in pieces: the indices carry over between calls.
        TCryptSym sym;
        // The encrypt field is 0 here while Crypt passed 1, yet the same output is expected: a
        // stream cipher combines the data with its key stream by XOR, which is the same in both
        // directions.
        const TCryptSymParam param = {c.algorithm, 0, c.key.data(), uint32_t(c.key.size()), nullptr, 0};
        ASSERT_TRUE(TCryptSym_Initialize(&sym, &param));
        EXPECT_EQ(sym.fStreamFlag, 1);
        Bytes buffer = c.plain;
        // An odd length splits unevenly: the 9 bytes of "Plaintext" go in as 4 and then 5.
        const uint32_t half = uint32_t(buffer.size() / 2);
        EXPECT_EQ(TCryptSym_Update(&sym, buffer.data(), half, buffer.data()), half);
        TCryptSym_Update(&sym, buffer.data() + half, uint32_t(buffer.size()) - half, buffer.data() + half);
        EXPECT_EQ(buffer, c.cipher);
        TCryptSym_Finalize(&sym);
        // Looks at the state after Finalize, which must leave the key-dependent bytes zeroed. The
        // context is a local variable, so it can still be read.
        const uint8_t* state = reinterpret_cast<const uint8_t*>(&sym.fStream.fState);
        EXPECT_EQ(Bytes(state, state + sizeof sym.fStream.fState), Bytes(sizeof sym.fStream.fState, 0));
    }
}

// Feeds 24 bytes as 5, 16 and 3 to a cipher with 8-byte blocks. Update may return fewer or more
// bytes than it was given, and the joined output must equal that of a single call.
TEST(Tova2CryptSym, PartialBlocksAreHeldBack)
{
    const Bytes key = FromHex("0123456789abcdef"), iv = FromHex("1234567890abcdef");
    const Bytes plain = FromHex("4e6f77206973207468652074696d6520666f7220616c6c20");
    const Bytes whole = Crypt(kDESCBC, true, key, iv, plain);
    TCryptSym sym;
    const TCryptSymParam param = {kDESCBC, 1, key.data(), 8, iv.data(), 8};
    ASSERT_TRUE(TCryptSym_Initialize(&sym, &param));
    Bytes out(24, 0);
    // Five bytes don't fill a block, so nothing is written and all five stay in the context.
    EXPECT_EQ(TCryptSym_Update(&sym, plain.data(), 5, out.data()), 0u);
    EXPECT_EQ(sym.fBlock.fRemain, 5u);
    // The completed block comes first, then one more whole block; 3 bytes wait.
    EXPECT_EQ(TCryptSym_Update(&sym, plain.data() + 5, 16, out.data()), 16u);
    // 21 bytes have gone in and 16 have come out, so 5 are still waiting.
    EXPECT_EQ(sym.fBlock.fRemain, 5u);
    // The output offset follows the bytes returned so far, 16, and not the 21 consumed. Three
    // bytes in complete the last block and give 8 out, so a caller must leave room for more output
    // than this call's input.
    EXPECT_EQ(TCryptSym_Update(&sym, plain.data() + 21, 3, out.data() + 16), 8u);
    EXPECT_EQ(out, whole);
    TCryptSym_Finalize(&sym);
    // Finalize must clear all 16 bytes of the chain, although DES uses blocks of only 8.
    EXPECT_EQ(Bytes(sym.fBlock.fCipher.fChain, sym.fBlock.fCipher.fChain + 16), Bytes(16, 0));

    // Finalising with bytes held back is a caller's fault.
    ASSERT_TRUE(TCryptSym_Initialize(&sym, &param));
    // Three bytes are less than a block, so they are still held when Finalize runs.
    TCryptSym_Update(&sym, plain.data(), 3, out.data());
    // Declared just before the call that asserts, so that the assertion is collected for `Saw`.
    TovaExpectAsserts asserts;
    TCryptSym_Finalize(&sym);
    // Either spelling of the asserted expression will do.
    EXPECT_TRUE(asserts.Saw("self->fRemain == 0") || asserts.Saw("fRemain == 0"));
}

TEST(Tova2CryptSym, UnimplementedWordsFailInitialisation)
{
    // Both buffers are at least as long as every length in the table, so a row with the wrong
    // length still describes memory that exists.
    const Bytes key(32, 1), iv(16, 0);
    // `report` is the text of the assertion the row must raise. It tells apart a refusal for the
    // mode, the algorithm or the IV length, which the return value alone can't do.
    const struct Case {
        uint32_t algorithm, keyLength, ivLength;
        const char* report;
    } cases[] = {
        {0x10002, 8, 8, "tova_false"},
        {0x00001, 8, 8, "tova_false"},  // DES in ECB mode
        {0x20001, 8, 8, "mode < TOVA_CRYPT_BLK_MODES"},
        {TOVA_CRYPT_STREAM | 2, 8, 0, "base_algo < TOVA_CRYPT_STRM_ALGOS"},
        // Block lengths other than the cipher's, and AES keys of no AES size.
        {0x10001, 8, 16, "param->fIVLength == blockLength"},
        {0x10004, 16, 8, "param->fIVLength == blockLength"},
        {0x10004, 8, 16, "tova_false"},
    };
    for (const Case& c : cases) {
        TCryptSym sym;
        const TCryptSymParam param = {c.algorithm, 1, key.data(), c.keyLength, iv.data(), c.ivLength};
        // A new recorder for each row, so each row is judged with its own.
        TovaExpectAsserts asserts;
        // Initialize has to return false as well as assert, since callers go by the result.
        EXPECT_FALSE(TCryptSym_Initialize(&sym, &param)) << std::hex << c.algorithm;
        EXPECT_TRUE(asserts.Saw(c.report)) << std::hex << c.algorithm;
    }
}

}  // namespace
