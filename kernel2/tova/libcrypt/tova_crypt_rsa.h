// RSA with PKCS #1 version 1.5 blocks. Keys are big-endian byte strings at
// this interface and big numbers inside.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TCryptRandom;

enum : int32_t {
    TOVA_RSA_OK = 0,
    TOVA_RSA_E_FAIL = -1,  // arithmetic or random failure
    // -6 is TOVA_E_NOMEM
    TOVA_RSA_E_TOO_LONG = -100,
    TOVA_RSA_E_BAD_BLOCK = -200,
    TOVA_RSA_E_NUMBER = -300,  // a number would not load or store
};

enum : int32_t {
    TOVA_RSA_KEY_DECODED = 2,      // the integers point into a decoded DER text
    TOVA_RSA_KEY_OWNS_BUFFER = 4,  // the buffer is the record's to free
};

// A big-endian integer: byte count and bytes.
struct TRSAInteger {
    uint32_t fLen;
    const uint8_t* fData;
};

struct TRSAPublicKey {
    int32_t fFlags;
    uint8_t* fBuffer;
    uint32_t fBufferLen;
    TRSAInteger fModulus;  // k = fModulus.fLen
    TRSAInteger fExponent;
};

struct TRSAPrivateKey {
    int32_t fFlags;
    uint8_t* fBuffer;
    uint32_t fBufferLen;
    TRSAInteger fModulus;
    TRSAInteger fPublicExponent;
    TRSAInteger fPrivateExponent;
    TRSAInteger fPrime1;
    TRSAInteger fPrime2;
    TRSAInteger fExponent1;
    TRSAInteger fExponent2;
    TRSAInteger fCoefficient;
};

// The bare operations: in (at most k bytes) to the power of the public or
// private exponent, as k bytes (out may be in). The prime factors are not used.
int32_t iTRSAPublicKey_Raw(const TRSAPublicKey* key, const uint8_t* in, uint32_t length, uint8_t* out);
int32_t iTRSAPrivateKey_Raw(const TRSAPrivateKey* key, const uint8_t* in, uint32_t length, uint8_t* out);

void TRSAKey_Initialize(TRSAPublicKey* key, int32_t flags);
void TRSAKey_Initialize(TRSAPrivateKey* key, int32_t flags);
void TRSAKey_Tidy(TRSAPublicKey* key);
void TRSAKey_Tidy(TRSAPrivateKey* key);

// One zero-filled owned buffer: the modulus at its start, the exponent behind.
tova_bool TRSAPublicKey_Setup(TRSAPublicKey* key, uint32_t modulus_length, uint32_t exponent_length);
// Encryption block (type 2) of at most k - 11 bytes; out gets k bytes.
int32_t TRSAPublicKey_Encrypt(TRSAPublicKey* key, TCryptRandom* random, const uint8_t* data, uint32_t length,
                              uint8_t* out, uint32_t* out_length);
// Opens a signature block (type 1) of at most k bytes; out needs k bytes of room.
int32_t TRSAPublicKey_Decrypt(TRSAPublicKey* key, const uint8_t* block, uint32_t length, uint8_t* out,
                              uint32_t* out_length);
// A signature over `data` by digest and scheme (an AlgorithmIdentifier value).
tova_bool TRSAPublicKey_Verify(TRSAPublicKey* key, uint32_t signature_algorithm, const uint8_t* data,
                               uint32_t data_length, const uint8_t* signature, uint32_t signature_length);

// The integers point into `der`, which must outlive the key.
tova_bool TRSAPrivateKey_Decode(TRSAPrivateKey* key, const uint8_t* der, uint32_t der_length);
// Signature block (type 1) of at most k - 11 bytes; out gets k bytes.
int32_t TRSAPrivateKey_Encrypt(TRSAPrivateKey* key, const uint8_t* data, uint32_t length, uint8_t* out,
                               uint32_t* out_length);

}  // namespace tova2
