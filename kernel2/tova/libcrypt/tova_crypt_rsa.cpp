// RSA: the raw operations over big numbers and the PKCS #1 v1.5 blocks.
#include "tova/libcrypt/tova_crypt_rsa.h"

#include <cstring>

#include "tova/libssl/cert/tova_cert_ber.h"
#include "tova/libcrypt/tova_crypt_digest.h"
#include "tova/libcrypt/tova_crypt_random.h"
#include "tova/libtova/math/tova_bignum.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// The DigestInfo of MD5 and SHA-1 is at most this long.
constexpr uint32_t kMaxDigestInfo = 36;

// Rounds a byte count up to whole four-byte words: 128 bytes need 32 words, 129 need 33.
uint32_t Words(uint32_t bytes) { return (bytes + 3) / 4; }

// out (k bytes) = in (at most k bytes) ^ exponent mod modulus.
int32_t RawOperation(const TRSAInteger& modulus, const TRSAInteger& exponent, const uint8_t* in, uint32_t length,
                     uint8_t* out)
{
    const uint32_t k = modulus.fLen;
    if (k == 0 || exponent.fLen == 0 || length == 0 || length > k)
        return TOVA_RSA_E_NUMBER;
    TBignum* input = TBignum_Malloc(Words(k));
    TBignum* mod = input ? TBignum_Malloc(Words(k) + 1) : nullptr;
    TBignum* exp = mod ? TBignum_Malloc(Words(exponent.fLen)) : nullptr;
    if (exp == nullptr) {
        TBignum_Free(mod);
        TBignum_Free(input);
        return TOVA_E_NOMEM;
    }
    int32_t result = TOVA_RSA_OK;
    TBignum* output = nullptr;
    if (!TBignum_FromBytes(input, in, length) || !TBignum_FromBytes(mod, modulus.fData, k) ||
        !TBignum_FromBytes(exp, exponent.fData, exponent.fLen)) {
        result = TOVA_RSA_E_NUMBER;
    } else {
        // The output gets room for the modulus plus the longer of input and modulus, and two more:
        // with both at 32 that makes 66. The lengths are known only once the bytes are loaded, so
        // this allocation comes after the others.
        const uint32_t longer = TBignum_Len(input) > TBignum_Len(mod) ? TBignum_Len(input) : TBignum_Len(mod);
        output = TBignum_Malloc(TBignum_Len(mod) + longer + 2);
        if (output == nullptr)
            result = TOVA_E_NOMEM;
    }
    // The exponentiation reads the table through mod, so it has to be made first. A lack of memory
    // keeps its own code; other failures become TOVA_RSA_E_FAIL.
    if (result == TOVA_RSA_OK && TBignum_WantModTable(mod, exp)) {
        const int32_t table = TBignum_MakeModTable(mod);
        if (table != TBIGNUM_OK)
            result = table == TBIGNUM_E_NOMEM ? int32_t(TOVA_E_NOMEM) : int32_t(TOVA_RSA_E_FAIL);
    }
    if (result == TOVA_RSA_OK) {
        // The input was loaded into a number of its own above, so the result can be written to out
        // even when out and in are the same buffer.
        const int32_t power = TBignum_ExpMod(output, input, exp, mod);
        if (power != TBIGNUM_OK)
            result = power == TBIGNUM_E_NOMEM ? int32_t(TOVA_E_NOMEM) : int32_t(TOVA_RSA_E_FAIL);
        else if (!TBignum_ToBytes(output, out, k))
            result = TOVA_RSA_E_NUMBER;
    }
    TBignum_FreeModTable(mod);
    TBignum_Free(output);
    TBignum_Free(exp);
    TBignum_Free(mod);
    TBignum_Free(input);
    return result;
}

// Lays out 00, type, padding room, 00, data in the k bytes of out and
// answers the padding's length, or -1 when the data leaves less than eight.
int64_t LayOutBlock(uint32_t k, uint8_t type, const uint8_t* data, uint32_t length, uint8_t* out)
{
    // k is tested first because k - 11 is unsigned and would wrap for a small modulus. A 128-byte
    // modulus takes up to 117 bytes of data, which leaves exactly eight for padding.
    if (k < 11 || length > k - 11)
        return -1;
    const uint32_t pad = k - length - 3;
    // The data moves before the marker bytes are written: where data already lies inside out, they
    // could overwrite its start.
    memmove(out + 3 + pad, data, length);
    out[0] = 0x00;
    out[1] = type;
    out[2 + pad] = 0x00;
    return pad;
}

template <typename Key>
void Initialize(Key* key, int32_t flags)
{
    memset(key, 0, sizeof *key);
    key->fFlags = flags;
}

template <typename Key>
void Tidy(Key* key)
{
    // A decoded key's fBuffer is the caller's DER text and must not be freed; the ownership flag
    // tells the two cases apart. With flag and pointer cleared, a second call frees nothing.
    if ((key->fFlags & TOVA_RSA_KEY_OWNS_BUFFER) != 0 && key->fBuffer != nullptr)
        tova_std_memory_free(key->fBuffer);
    key->fFlags &= ~TOVA_RSA_KEY_OWNS_BUFFER;
    key->fBuffer = nullptr;
    key->fBufferLen = 0;
}

}  // namespace

int32_t iTRSAPublicKey_Raw(const TRSAPublicKey* key, const uint8_t* in, uint32_t length, uint8_t* out)
{
    return RawOperation(key->fModulus, key->fExponent, in, length, out);
}

int32_t iTRSAPrivateKey_Raw(const TRSAPrivateKey* key, const uint8_t* in, uint32_t length, uint8_t* out)
{
    return RawOperation(key->fModulus, key->fPrivateExponent, in, length, out);
}

void TRSAKey_Initialize(TRSAPublicKey* key, int32_t flags) { Initialize(key, flags); }
void TRSAKey_Initialize(TRSAPrivateKey* key, int32_t flags) { Initialize(key, flags); }
void TRSAKey_Tidy(TRSAPublicKey* key) { Tidy(key); }
void TRSAKey_Tidy(TRSAPrivateKey* key) { Tidy(key); }

tova_bool TRSAPublicKey_Setup(TRSAPublicKey* key, uint32_t modulus_length, uint32_t exponent_length)
{
    Tidy(key);
    // Added in 64 bits so that two large lengths cannot wrap to a small sum. The upper limit is
    // what the allocator's signed 32-bit size can hold.
    const uint64_t size = uint64_t(modulus_length) + exponent_length;
    if (size == 0 || size > 0x7FFFFFFF)
        return tova_false;
    auto* buffer = static_cast<uint8_t*>(tova_std_memory_zeroalloc(int32_t(size)));
    if (buffer == nullptr)
        return tova_false;
    key->fFlags |= TOVA_RSA_KEY_OWNS_BUFFER;
    key->fBuffer = buffer;
    key->fBufferLen = uint32_t(size);
    key->fModulus = {modulus_length, buffer};
    key->fExponent = {exponent_length, buffer + modulus_length};
    return tova_true;
}

int32_t TRSAPublicKey_Encrypt(TRSAPublicKey* key, TCryptRandom* random, const uint8_t* data, uint32_t length,
                              uint8_t* out, uint32_t* out_length)
{
    *out_length = 0;
    const uint32_t k = key->fModulus.fLen;
    const int64_t pad = LayOutBlock(k, 0x02, data, length, out);
    if (pad < 0)
        return TOVA_RSA_E_TOO_LONG;
    // The reader takes the first zero after the type byte as the end of the padding, so a zero
    // drawn here is turned into a one.
    for (int64_t i = 0; i < pad; ++i) {
        uint8_t byte = 0;
        if (!TCryptRandom_Generate(random, &byte, 1))
            return TOVA_RSA_E_FAIL;
        out[2 + i] = byte != 0 ? byte : 0x01;
    }
    const int32_t result = iTRSAPublicKey_Raw(key, out, k, out);
    if (result == TOVA_RSA_OK)
        *out_length = k;
    return result;
}

int32_t TRSAPublicKey_Decrypt(TRSAPublicKey* key, const uint8_t* block, uint32_t length, uint8_t* out,
                              uint32_t* out_length)
{
    *out_length = 0;
    const uint32_t k = key->fModulus.fLen;
    if (length > k)
        return TOVA_RSA_E_TOO_LONG;
    const int32_t result = iTRSAPublicKey_Raw(key, block, length, out);
    if (result != TOVA_RSA_OK)
        return result;
    if (k < 2 || out[0] != 0x00 || out[1] != 0x01)
        return TOVA_RSA_E_BAD_BLOCK;
    // With a 128-byte modulus and 36 bytes of data the FF run covers offsets 2 to 90, the zero
    // stands at 91 and the data starts at 92. A block that is FF to its end stops at k and is
    // refused.
    uint32_t at = 2;
    while (at < k && out[at] == 0xFF)
        ++at;
    if (at >= k || out[at] != 0x00)
        return TOVA_RSA_E_BAD_BLOCK;
    ++at;
    memmove(out, out + at, k - at);
    *out_length = k - at;
    return TOVA_RSA_OK;
}

tova_bool TRSAPublicKey_Verify(TRSAPublicKey* key, uint32_t signature_algorithm, const uint8_t* data,
                               uint32_t data_length, const uint8_t* signature, uint32_t signature_length)
{
    // The value 0x00010003 splits into scheme 1 and digest 3. Both schemes take the same path from
    // here; digest 4 passes this range test, but TMD_Initialize turns it down below.
    const uint32_t scheme = signature_algorithm >> 16, digestId = signature_algorithm & 0xFFFF;
    if ((scheme != 1 && scheme != 2) || digestId < 1 || digestId > 4)
        return tova_false;
    const uint32_t k = key->fModulus.fLen;
    if (k == 0)
        return tova_false;
    auto* opened = static_cast<uint8_t*>(tova_std_memory_alloc(int32_t(k)));
    if (opened == nullptr)
        return tova_false;
    uint32_t infoLength = 0;
    uint8_t info[kMaxDigestInfo];
    const int32_t result = TRSAPublicKey_Decrypt(key, signature, signature_length, opened, &infoLength);
    // The length is checked before the copy because info is a fixed array, while the opened data
    // can be nearly k bytes long.
    const bool fits = result == TOVA_RSA_OK && infoLength <= kMaxDigestInfo;
    if (fits)
        memcpy(info, opened, infoLength);
    tova_std_memory_free(opened);
    if (!fits)
        return tova_false;

    TMD md;
    if (!TMD_Initialize(&md, int32_t(digestId)))
        return tova_false;
    uint8_t digest[TOVA_CRYPT_MD_MAX_SIZE];
    TMD_Generate(&md, data, data_length, digest);
    const uint32_t size = uint32_t(md.fDigestSize);
    TMD_Finalize(&md);

    uint32_t algorithm = 0, signedLength = 0;
    const uint8_t* signedDigest = nullptr;
    const int32_t used = TBER_DecodeDigestInfo(info, infoLength, &algorithm, &signedDigest, &signedLength);
    // The decoder must consume all of info, which rules out trailing bytes. The digest lengths are
    // compared before memcmp runs, so it does not read beyond the signed digest.
    return used >= 0 && uint32_t(used) == infoLength && algorithm == digestId && signedLength == size &&
           memcmp(signedDigest, digest, size) == 0;
}

tova_bool TRSAPrivateKey_Decode(TRSAPrivateKey* key, const uint8_t* der, uint32_t der_length)
{
    // Decoding fills a copy, so a text that fails to decode leaves the key and its buffer as they
    // were.
    TRSAPrivateKey decoded = *key;
    if (TBER_DecodeRSAPrivateKey(der, der_length, &decoded) != 0)
        return tova_false;
    uint32_t tag = 0, content = 0;
    const int32_t header = TBER_DecodeHeader(der, der_length, &tag, &content);
    // The key now points into the DER; a buffer it owned is no longer used.
    Tidy(key);
    // The flags come from key after Tidy. The copy was made earlier and may still carry the
    // ownership flag, with which a later Tidy would free the DER text.
    decoded.fFlags = key->fFlags | TOVA_RSA_KEY_DECODED;
    decoded.fBuffer = const_cast<uint8_t*>(der);
    decoded.fBufferLen = uint32_t(header) + content;
    *key = decoded;
    return tova_true;
}

int32_t TRSAPrivateKey_Encrypt(TRSAPrivateKey* key, const uint8_t* data, uint32_t length, uint8_t* out,
                               uint32_t* out_length)
{
    *out_length = 0;
    const uint32_t k = key->fModulus.fLen;
    const int64_t pad = LayOutBlock(k, 0x01, data, length, out);
    if (pad < 0)
        return TOVA_RSA_E_TOO_LONG;
    // This is the FF run that TRSAPublicKey_Decrypt skips. Nothing in it is random, so the same
    // key and data give the same block.
    memset(out + 2, 0xFF, size_t(pad));
    const int32_t result = iTRSAPrivateKey_Raw(key, out, k, out);
    if (result == TOVA_RSA_OK)
        *out_length = k;
    return result;
}

}  // namespace tova2
