// Message digests and HMAC over the digest cores: one record type for every
// algorithm, chosen by id.
#pragma once

#include "tova/libtova/math/tova_md.h"

namespace tova2 {

enum : int32_t {
    TOVA_CRYPT_MD_ALGO_NULL = 0,
    TOVA_CRYPT_MD_ALGO_MD2 = 1,
    TOVA_CRYPT_MD_ALGO_MD5 = 2,
    TOVA_CRYPT_MD_ALGO_SHA1 = 3,
    // Id 4 is in range but has no algorithm.
    TOVA_CRYPT_MD_ALGOS = 5,
};

inline constexpr int32_t TOVA_CRYPT_MD_MAX_SIZE = 20;
inline constexpr int32_t TOVA_CRYPT_HMAC_BLOCK = 64;

union TMDState {
    TMD2State fMD2;
    TMD5State fMD5;
    TSHA1State fSHA1;
};

struct TMD {
    int32_t fAlgorithm;
    int32_t fDigestSize;
    void (*fBegin)(TMDState* state);
    void (*fUpdate)(TMDState* state, const uint8_t* bytes, uint32_t length);
    void (*fEnd)(TMDState* state, uint8_t* out);
    TMDState fCtx;
};

struct THMAC {
    TMD fMD;
    TMDState fInner;  // after the inner pad
    TMDState fOuter;  // after the outer pad
};

// 0, 16, 16 or 20; -1 (with an assertion) for id 4 and ids out of range.
int32_t MD_DigestSize(int32_t in_algo);
// Chooses the algorithm; starts no hash. False for id 4.
tova_bool TMD_Initialize(TMD* md, int32_t in_algo);
void TMD_BeginCtx(TMD* md);
void TMD_UpdateCtx(TMD* md, const uint8_t* bytes, uint32_t length);
// Writes the digest when `out` is given; the state is cleared.
void TMD_EndCtx(TMD* md, uint8_t* out);
void TMD_Generate(TMD* md, const uint8_t* bytes, uint32_t length, uint8_t* out);
void TMD_Finalize(TMD* md);
inline int32_t TMD_Algorithm(const TMD* md) { return md->fAlgorithm; }

// A key longer than the 64-byte block is replaced by its digest.
tova_bool THMAC_Initialize(THMAC* h, int32_t in_algo, const uint8_t* key, uint32_t key_length);
// Restarts from the inner start state; data then goes to TMD_UpdateCtx(&h->fMD, ...).
void THMAC_BeginCtx(THMAC* h);
void THMAC_EndCtx(THMAC* h, uint8_t* out);
void THMAC_Generate(THMAC* h, const uint8_t* bytes, uint32_t length, uint8_t* out);
void THMAC_Finalize(THMAC* h);

}  // namespace tova2
