// RSA against signatures made once with the reference tool and with Python's
// pow() (kept here), and the PKCS #1 v1.5 block rules.
#include <cstring>
#include <string>
#include <vector>

#include "tova/libcrypt/tova_crypt_digest.h"
#include "tova/libcrypt/tova_crypt_random.h"
#include "tova/libcrypt/tova_crypt_rsa.h"
#include "kernel/tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "crypt_test_bytes.h"

namespace {

using namespace tova2;
using crypt_test::Bytes;
using crypt_test::FromHex;
using crypt_test::FromText;

// Test keys made for these tests alone, with the signatures over kMessage.
// k512: e = 3
const char* const k512Der =
     "3082013b020100024100c138944bcdf8a7dbb2b40634809394e94845f0f6c79f9f930a7a8c9744fbd79479d215a33667"
     "34aea19f5bce474f0ffff0e5273d186349cf9c063fdf44363feb02010302410080d062dd33fb1a927722aecdab0d0df0"
     "dad94b4f2fbfbfb75c51b30f83528fb727616765783a6587ebbaa8a7c01913370bf554dd79bc7c3c483f8ac7334331db"
     "022100f42792a99bbad19e46ea0d5ee731fdb66492c5842f953577941950ef3e36fb6d022100ca9867e16654cac4791d"
     "5173bff77576fa62626cb23359fd9b8d9ec5391a79b7022100a2c50c71127c8bbed9f15e3f44cbfe799861d902ca6378"
     "fa62bb8b4a2979fcf302210087104540eee331d850be364d2aa4f8f9fc4196f321779153bd0914837b66fbcf022100a2"
     "c707aa2293ae060cbdd7adc0e6e1cd6e366f762a78fbdc568273a67934ee6a";
const char* const k512SHA1 =
     "aff086b6102400ec45406e04a1f7cb97eb5750ec234bc613d6e82fcc16189247030ea1da6ad7b80afcfa7e63ba0a2c35"
     "064d136851909503d83dace40d5e8fff";
const char* const k512MD5 =
     "15d156b8c67c1e460f0ab2678a28e79980bcb73fa77424d838524c8ecf6c91d9f4820d49ae6cfa89f42b06ab07ca15e4"
     "5834ec8ae85022036f3b6cb3606319ad";
// Made over the bytes of kPowData themselves, with no DigestInfo around them, so it tests the
// padding and the exponentiation apart from any digest.
const char* const k512Pow =
     "18341bad41658f428fa66f2dc6a3cb8ffc2be2582b18e2c9e98ff5af68a434f35c23b4af54e625c3ff866063af63513b"
     "150ba79afabb81a93cad72b8f4a3ca30";
// k1024: e = 65537
const char* const k1024Der =
     "3082025c020100028181009ba5317234d259e7a2d1f939f1034c77ede963191480e3e5ee99253d4892520fc1743d927c"
     "061f60dfa1e47d6aa62d9513a643090cb3e9c95727fc8815f8c3fb9681d6704d2d57ccb1ebb2a2e4059dfbc1082d1dbf"
     "ee50ec38be0b3f8930450dc35c597d4e50620309da3c47430a42fbabc4fcec63a836ada58edd7a05a112eb0203010001"
     "0281806458fbe922ef1fb1bd02dd4922ff3a74f3f98dbfa4bd78b14cc48602dde02072320a8c8bfdd440b4c759ec2383"
     "f801d96462c4437862226f81f6b0d4d83d9bb47e9f3db508d6a598e114e0f988da000429521728f6d78c89742adc45fd"
     "697f0f7a7ef506e263ce6c5bdfe15f4b49bc70668ae2e78728a53c59e4178453a81499024100cc151893f8649b0dc502"
     "b74b80bdfdaed7d2ba40d4d28e42e23186a3752b6027bc73de8a3e48882e00a09f6254b26cb367b98c00d8b545ca507e"
     "323157963825024100c33d9eeddb171617438a18737bb621e241c493d594cc6e55fd61684ac27a45f8cb2905581d24c6"
     "c6c411b24645d7e0c98dab3517f3f54252d62b0bdeacd0e9cf024100b9877827950a08f7b4a1aa76a65c92522ffc6fbc"
     "5e7de83c9f9b7c95feffe6d358fc51548618b44c75df8fe5f9af972865e48585837d102c438ee61c7b4ea24d024011f2"
     "30119cf9da45f92750680d0f08be4b5d4e596b7bff08586a03b41b7c31c254aa489b78d2509324a29bc869d3160e70bf"
     "33fa27aa7b9631a97345dc8cb771024008a395d8e6df91a06b0439d4763a530929c038aa940eeb38414c3273cc36fb34"
     "4ca6a82868af99845eecef04b87a11dac6019e2f815f572586e979e5f383a10c";
const char* const k1024SHA1 =
     "73ef7b940ed9503435543cef94dad91363e07b6859350aadb310aadd7ddd16d876f7fbaef462e9d12cac4727701b7457"
     "5bdd5778a11623a95cf1ab29812043802ff3387443524b251d6a81c9cee9506bc9348dc707e1ea3370377f3eb559f524"
     "29c7b6194be16d8e76e6f31387324ed1ac38e4d1df265e8ee63805c4465d64f6";
const char* const k1024MD5 =
     "82eed3ae624d13bc27f56c54ae323e0726bb8f110dad41991635c14feb74c8350c478e40eaeee69cbcea0b3540b59705"
     "2f32476dc3831be0dabfb6392266651d5e9ca13b5aea13bb22bbff5a2783dbc25e75c12fa2f8f6de0cf941e2afb23fba"
     "4ad8e4c90a32980474071dd2c1b06e69455885cc863247bca67b1a179921fb50";
const char* const k1024Pow =
     "6dbbf312129d9f1941cbd791a212053caaa7af82b220fe25a6808f4177856f34e6b64ed926ce7948c453cb0e07fb5f74"
     "8d16f926e5991e4af3e76d4f738f6ca177f0b1436c3905311b9b6384dd5503c0b809be35fb5f36f0e2e8327cd7f34d4f"
     "ad2134a45b22743c7a7b294a1d9687554fc30da7e02988f3fcd570dced5b5624";
// The stored signatures cover exactly these bytes. Changing the text means making all four SHA-1
// and MD5 signatures again.
const char* const kMessage = "signed by the reference tool";
const char* const kPowData = "agrees with python pow";

// DigestInfo heads of MD5 and SHA-1.
const Bytes kMD5Info = FromHex("3020300c06082a864886f70d020505000410");
// Each head stops after the OCTET STRING's tag and length, so appending the raw digest completes
// the DER. Here 04 14 announces 20 bytes, and the outer length 0x21 is 11 + 2 + 20 = 33, which
// makes 35 bytes in all.
const Bytes kSHA1Info = FromHex("3021300906052b0e03021a05000414");

// Holds one key pair at a time. Load fills both halves from a private key's DER, and the helpers
// then sign with fPrivate and verify with fPublic. A test that loads a second key tidies fPublic
// first, because Load initializes the record afresh and would lose the buffer it holds.
class Tova2CryptRSATest : public Tova2MemoryTest {
protected:
    void TearDown() override
    {
        // The keys are released before the base class's TearDown runs, so their buffers are gone
        // by the time it does its own work.
        TRSAKey_Tidy(&fPublic);
        TRSAKey_Tidy(&fPrivate);
        Tova2MemoryTest::TearDown();
    }

    // Decodes the private key and sets up its public half.
    void Load(const char* der)
    {
        // The DER is kept in a member because the decoded key refers to these bytes instead of
        // holding its own; a local would leave fPrivate pointing at freed memory once Load
        // returns.
        fDer = FromHex(der);
        TRSAKey_Initialize(&fPrivate, 0);
        ASSERT_TRUE(TRSAPrivateKey_Decode(&fPrivate, fDer.data(), uint32_t(fDer.size())));
        TRSAKey_Initialize(&fPublic, 0);
        // Setup takes only the two lengths and provides the buffer. The caller then fills it with
        // the modulus first and the exponent right behind it, 64 + 1 bytes for the 512-bit key.
        // Swapping the two copies would put the bytes under the wrong fields.
        ASSERT_TRUE(TRSAPublicKey_Setup(&fPublic, fPrivate.fModulus.fLen, fPrivate.fPublicExponent.fLen));
        memcpy(fPublic.fBuffer, fPrivate.fModulus.fData, fPrivate.fModulus.fLen);
        memcpy(fPublic.fBuffer + fPrivate.fModulus.fLen, fPrivate.fPublicExponent.fData,
               fPrivate.fPublicExponent.fLen);
        k = fPublic.fModulus.fLen;
    }

    // A type-1 block around `data` raised to the private exponent.
    Bytes Sign(const Bytes& data)
    {
        // The output is one modulus long whatever the length of the data, because the block is
        // padded to k bytes before the exponentiation.
        Bytes out(k);
        uint32_t length = 0;
        EXPECT_EQ(TRSAPrivateKey_Encrypt(&fPrivate, data.data(), uint32_t(data.size()), out.data(), &length),
                  TOVA_RSA_OK);
        EXPECT_EQ(length, k);
        return out;
    }

    // Any k-byte block raised to the private exponent.
    Bytes RawSign(const Bytes& block)
    {
        // Adds no padding, so tests can build malformed blocks or look inside an encrypted one.
        // The block's value has to stay below the modulus to survive the round trip; the hand-made
        // blocks ensure this with their leading 00.
        Bytes out(k);
        EXPECT_EQ(iTRSAPrivateKey_Raw(&fPrivate, block.data(), uint32_t(block.size()), out.data()), TOVA_RSA_OK);
        return out;
    }

    // The algorithm holds the signature scheme in its upper 16 bits and the digest id in its lower
    // 16: 0x10003 is scheme 1 with digest 3, SHA-1.
    bool Verify(uint32_t algorithm, const std::string& message, const Bytes& signature)
    {
        return TRSAPublicKey_Verify(&fPublic, algorithm, reinterpret_cast<const uint8_t*>(message.data()),
                                    uint32_t(message.size()), signature.data(), uint32_t(signature.size()));
    }

    static Bytes Digest(int32_t algo, const std::string& message)
    {
        TMD md;
        EXPECT_TRUE(TMD_Initialize(&md, algo));
        Bytes out(size_t(MD_DigestSize(algo)));
        TMD_Generate(&md, reinterpret_cast<const uint8_t*>(message.data()), uint32_t(message.size()), out.data());
        return out;
    }

    // Takes the first part by value, so shared constants such as kSHA1Info stay unchanged.
    static Bytes Join(Bytes a, const Bytes& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    Bytes fDer;
    // Both records start zeroed, so TearDown can tidy them even in a test that never calls Load.
    TRSAPrivateKey fPrivate{};
    TRSAPublicKey fPublic{};
    // The modulus length in bytes, 64 or 128 here. It is set by Load and is the size of every
    // signature and padded block.
    uint32_t k = 0;
};

// A private key with its expected signatures, all as hex text. sha1 and md5 cover kMessage, while
// pow covers kPowData.
struct Key {
    const char *der, *sha1, *md5, *pow;
};
const Key kKeys[] = {{k512Der, k512SHA1, k512MD5, k512Pow}, {k1024Der, k1024SHA1, k1024MD5, k1024Pow}};

TEST_F(Tova2CryptRSATest, SignaturesOfTheReferenceToolVerify)
{
    for (const Key& key : kKeys) {
        Load(key.der);
        const Bytes sha1 = FromHex(key.sha1), md5 = FromHex(key.md5);
        EXPECT_TRUE(Verify(0x10003, kMessage, sha1));
        // Scheme 2 accepts the same signature as scheme 1 when the digest id is the same.
        EXPECT_TRUE(Verify(0x20003, kMessage, sha1));
        EXPECT_TRUE(Verify(0x10002, kMessage, md5));
        // Only the last letter differs, so the signature still opens correctly and the digest
        // comparison alone has to reject it.
        EXPECT_FALSE(Verify(0x10003, "signed by the reference tooL", sha1));
        // The DigestInfo names another digest than the scheme.
        EXPECT_FALSE(Verify(0x10002, kMessage, sha1));
        EXPECT_FALSE(Verify(0x10003, kMessage, md5));
        // Schemes and digests outside the known ones; id 4 has no digest.
        for (uint32_t algorithm : {0x30003u, 0x00003u, 0x10000u, 0x10005u})
            EXPECT_FALSE(Verify(algorithm, kMessage, sha1)) << std::hex << algorithm;
        // Declared only now because digest id 4 is the one case here expected to raise an assert;
        // the ids in the loop above are turned down before this recorder exists.
        TovaExpectAsserts asserts;
        EXPECT_FALSE(Verify(0x10004, kMessage, sha1));
        EXPECT_TRUE(asserts.Saw("tova_false"));
        TRSAKey_Tidy(&fPublic);
    }
}

TEST_F(Tova2CryptRSATest, SignsAsTheReferenceToolAndPythonPow)
{
    uint32_t length = 0;
    for (const Key& key : kKeys) {
        Load(key.der);
        // Type-1 padding has no random part, so signing is deterministic and can be compared byte
        // for byte with the stored signatures.
        EXPECT_EQ(Sign(Join(kSHA1Info, Digest(3, kMessage))), FromHex(key.sha1));
        EXPECT_EQ(Sign(Join(kMD5Info, Digest(2, kMessage))), FromHex(key.md5));
        EXPECT_EQ(Sign(FromText(kPowData)), FromHex(key.pow));
        // Eight 0xFF bytes at the least.
        const Bytes most(k - 11, 0x33), tooMany(k - 10, 0x33);
        Bytes out = Sign(most);
        // Input and output are the same buffer, so decryption also has to work in place.
        ASSERT_EQ(TRSAPublicKey_Decrypt(&fPublic, out.data(), k, out.data(), &length), TOVA_RSA_OK);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + length), most);
        // A block spends 11 bytes on 00 01, eight FF and 00. With k = 64 the limit is 53 data
        // bytes; 54 would leave room for only seven FF, so the call fails and sets the length to
        // 0.
        EXPECT_EQ(TRSAPrivateKey_Encrypt(&fPrivate, tooMany.data(), k - 10, out.data(), &length),
                  TOVA_RSA_E_TOO_LONG);
        EXPECT_EQ(length, 0u);
        TRSAKey_Tidy(&fPublic);
    }
}

TEST_F(Tova2CryptRSATest, SignatureBlocksOpen)
{
    Load(k1024Der);
    const Bytes data = FromText("opened");
    Bytes out(k);
    uint32_t length = 0;
    const Bytes signature = Sign(data);
    ASSERT_EQ(TRSAPublicKey_Decrypt(&fPublic, signature.data(), k, out.data(), &length), TOVA_RSA_OK);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + length), data);

    struct Case {
        Bytes block;
        int32_t result;
        uint32_t length;
    };
    // With no FF at all the block still opens, giving the k - 3 = 125 bytes after the separator.
    // The minimum of eight applies when a block is built, not when it is opened.
    Bytes noRun = {0x00, 0x01, 0x00};
    noRun.resize(k, 'x');
    // The zero at the end gives this block a separator, so the type byte 02 is the only reason
    // left to refuse it.
    Bytes typeTwo = {0x00, 0x02};
    typeTwo.resize(k - 1, 0xFF);
    typeTwo.push_back(0x00);
    // The run of FF reaches the end with no 00, so there is no place where data could start.
    Bytes allRun = {0x00, 0x01};
    allRun.resize(k, 0xFF);
    // The run is broken by FE, which is neither padding nor separator. The 00 after it must not
    // rescue the block.
    Bytes badLead = {0x00, 0x01, 0xFF, 0xFE, 0x00};
    badLead.resize(k, 'y');
    const Case cases[] = {
        {noRun, TOVA_RSA_OK, k - 3},
        {typeTwo, TOVA_RSA_E_BAD_BLOCK, 0},
        {allRun, TOVA_RSA_E_BAD_BLOCK, 0},
        {badLead, TOVA_RSA_E_BAD_BLOCK, 0},
    };
    for (const Case& c : cases) {
        const Bytes raised = RawSign(c.block);
        // Starts at a value no case expects, so a length of 0 proves that the failing call wrote
        // it.
        length = 99;
        EXPECT_EQ(TRSAPublicKey_Decrypt(&fPublic, raised.data(), k, out.data(), &length), c.result);
        EXPECT_EQ(length, c.length);
    }
    const Bytes tooLong(k + 1, 1);
    EXPECT_EQ(TRSAPublicKey_Decrypt(&fPublic, tooLong.data(), k + 1, out.data(), &length), TOVA_RSA_E_TOO_LONG);
}

TEST_F(Tova2CryptRSATest, ADigestInfoLongerThanItsRoomFails)
{
    Load(k1024Der);
    // A well-formed DigestInfo of SHA-1 with 25 digest bytes: 40 bytes in all.
    Bytes info = FromHex("3026300906052b0e03021a05000419");
    const Bytes digest = Digest(3, kMessage);
    info.insert(info.end(), digest.begin(), digest.end());
    // The 15-byte head and 20 digest bytes make 35, and five zeros fill the declared 25-byte OCTET
    // STRING. The true digest is a prefix of it, so a check that compared only 20 bytes would
    // pass.
    info.resize(40, 0);
    EXPECT_FALSE(Verify(0x10003, kMessage, Sign(info)));
    // A DigestInfo that would match but for its 38 bytes (long-form lengths).
    Bytes wide = FromHex("308123308109" "06052b0e03021a0500" "048114");
    // The long-form lengths add one byte in each of three places, turning 35 bytes into 38.
    // Algorithm and digest are both right, so only the encoding can cause the refusal.
    wide.insert(wide.end(), digest.begin(), digest.end());
    ASSERT_EQ(wide.size(), 38u);
    EXPECT_FALSE(Verify(0x10003, kMessage, Sign(wide)));
    // The same digest in its proper DigestInfo passes.
    EXPECT_TRUE(Verify(0x10003, kMessage, Sign(Join(kSHA1Info, digest))));
}

TEST_F(Tova2CryptRSATest, EncryptionBlocksHoldUpToKLessEleven)
{
    TovaTestClock::Set(1);
    TCryptRandom random;
    TCryptRandom_Initialize(&random, 1234);
    for (const Key& key : kKeys) {
        Load(key.der);
        Bytes out(k);
        // A non-zero start shows that the refused call clears the length itself.
        uint32_t length = 7;
        const Bytes tooLong(k - 10, 0xAB);
        EXPECT_EQ(TRSAPublicKey_Encrypt(&fPublic, &random, tooLong.data(), k - 10, out.data(), &length),
                  TOVA_RSA_E_TOO_LONG);
        EXPECT_EQ(length, 0u);

        const Bytes data(k - 11, 0xAB);
        ASSERT_EQ(TRSAPublicKey_Encrypt(&fPublic, &random, data.data(), k - 11, out.data(), &length), TOVA_RSA_OK);
        EXPECT_EQ(length, k);
        // The private exponent opens it: 00 02, eight non-zero bytes, 00, data.
        const Bytes block = RawSign(out);
        EXPECT_EQ(block[0], 0x00);
        EXPECT_EQ(block[1], 0x02);
        for (int i = 2; i < 10; ++i)
            EXPECT_NE(block[size_t(i)], 0x00);
        EXPECT_EQ(block[10], 0x00);
        EXPECT_EQ(Bytes(block.begin() + 11, block.end()), data);
        TRSAKey_Tidy(&fPublic);
    }
    TCryptRandom_Finalize(&random);
    TovaTestClock::Set(0);
}

TEST_F(Tova2CryptRSATest, PrivateKeysDecodeOnlyWhenWellFormed)
{
    const Bytes der = FromHex(k512Der);
    TRSAPrivateKey key;
    // The caller's flag 1 has to survive decoding, which adds its own flag to it and does not
    // replace it.
    TRSAKey_Initialize(&key, 1);
    ASSERT_TRUE(TRSAPrivateKey_Decode(&key, der.data(), uint32_t(der.size())));
    EXPECT_EQ(key.fFlags, 1 | TOVA_RSA_KEY_DECODED);
    // The key uses the caller's buffer directly, so the DER must outlive the key.
    EXPECT_EQ(key.fBuffer, der.data());
    EXPECT_EQ(key.fBufferLen, der.size());
    EXPECT_EQ(key.fModulus.fLen, 64u);  // the INTEGER's leading zero dropped
    EXPECT_EQ(key.fPublicExponent.fLen, 1u);
    EXPECT_EQ(key.fPublicExponent.fData[0], 3);

    // The outer SEQUENCE still declares the full length, which now runs one byte past the input.
    Bytes truncated(der.begin(), der.end() - 1);
    Bytes negative = der;
    negative[7] = 0x80;  // the modulus's first content octet
    Bytes extra = der;
    // Raises the low byte of the outer length from 0x3b to 0x3e to cover the three bytes appended
    // next. The SEQUENCE itself stays consistent, so the extra INTEGER is what has to be refused.
    extra[3] = uint8_t(extra[3] + 3);  // an element beyond the coefficient
    extra.insert(extra.end(), {0x02, 0x01, 0x01});
    for (const Bytes& bad : {truncated, negative, extra, Bytes{0x30, 0x00}}) {
        TRSAKey_Initialize(&key, 0);
        EXPECT_FALSE(TRSAPrivateKey_Decode(&key, bad.data(), uint32_t(bad.size())));
    }
}

TEST_F(Tova2CryptRSATest, AllocationFailuresLeaveNothingBehind)
{
    // The public operations: with the reduction table (65537) and without (3).
    Load(k1024Der);
    // Keys and expected bytes are prepared outside the callable, so it exercises only the
    // allocations of the operation itself.
    const Bytes signature = FromHex(k1024SHA1);
    Tova2FailEachAllocation([&] { return Verify(0x10003, kMessage, signature); }, [] {});
    TRSAKey_Tidy(&fPublic);
    Load(k512Der);
    const Bytes small = FromHex(k512SHA1);
    Bytes out(k);
    uint32_t length = 0;
    Tova2FailEachAllocation(
        [&] {
            const int32_t result = TRSAPublicKey_Decrypt(&fPublic, small.data(), k, out.data(), &length);
            if (result != TOVA_RSA_OK) {
                // Running out of memory has its own result and must not be reported as a bad
                // block. The length is cleared as on other failures, so a caller never reads a
                // stale count.
                EXPECT_EQ(result, TOVA_E_NOMEM);
                EXPECT_EQ(length, 0u);
            }
            return result == TOVA_RSA_OK;
        },
        [] {});
}

}  // namespace
