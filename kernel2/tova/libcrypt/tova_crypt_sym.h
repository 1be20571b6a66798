// Bulk ciphers of the record layer behind one context: a stream cipher (none
// or RC4) or a block cipher in CBC mode (RC2, DES, triple DES, AES).
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

// The algorithm word: bit 31 stream, bits 16-30 block mode, bits 0-15 algorithm.
inline constexpr uint32_t TOVA_CRYPT_STREAM = 0x80000000u;
enum : uint32_t {
    TOVA_CRYPT_BLK_MODE_ECB = 0,  // no implementation
    TOVA_CRYPT_BLK_MODE_CBC = 1,
    TOVA_CRYPT_BLK_MODES = 2,
};
enum : uint32_t {
    TOVA_CRYPT_STRM_ALGO_NULL = 0,
    TOVA_CRYPT_STRM_ALGO_RC4 = 1,
    TOVA_CRYPT_STRM_ALGOS = 2,
};
enum : uint32_t {
    TOVA_CRYPT_BLK_ALGO_RC2 = 0,
    TOVA_CRYPT_BLK_ALGO_DES = 1,
    // 2 has no implementation.
    TOVA_CRYPT_BLK_ALGO_3DES = 3,
    TOVA_CRYPT_BLK_ALGO_AES = 4,  // the 16-byte-block rows of the suite table
    TOVA_CRYPT_BLK_ALGOS = 5,
};
inline constexpr uint32_t TOVA_CRYPT_BLOCK_MAX = 16;

struct TCryptSymParam {
    uint32_t fAlgorithm;
    int32_t fEncrypt;  // block ciphers: non-zero encrypts
    const uint8_t* fKey;
    uint32_t fKeyLength;
    const uint8_t* fIV;
    uint32_t fIVLength;  // block ciphers: also the block length
};

struct TRC4State {
    uint8_t fS[256];
    uint32_t fI, fJ;
};

// Round keys of up to three DES keys, RC2's expanded key or AES's round keys.
union TCryptKeySchedule {
    uint32_t fDES[3][16][2];
    uint16_t fRC2[64];
    struct {
        uint32_t fKeys[60];
        uint32_t fRounds;
    } fAES;
};

struct TCryptSym;
using TCryptSymInitializeProc = tova_bool (*)(TCryptSym* self, const TCryptSymParam* param);
using TCryptSymUpdateProc = uint32_t (*)(TCryptSym* self, const uint8_t* in, uint32_t length, uint8_t* out);
using TCryptSymFinalizeProc = void (*)(TCryptSym* self);

struct TCryptStreamCtx {
    uint32_t fAlgorithm;
    void (*fSetup)(TRC4State* state, const uint8_t* key, uint32_t length);
    void (*fCrypt)(TRC4State* state, const uint8_t* in, uint32_t length, uint8_t* out);
    void (*fClear)(TRC4State* state);
    TRC4State fState;
};

struct TCryptBlockCipher {
    uint32_t fAlgorithm;
    void (*fSetup)(TCryptKeySchedule* schedule, const uint8_t* key, uint32_t length);
    void (*fEncrypt)(const TCryptKeySchedule* schedule, uint8_t* block);
    void (*fDecrypt)(const TCryptKeySchedule* schedule, uint8_t* block);
    TCryptKeySchedule fSchedule;
    uint32_t fBlockLength;
    uint8_t fIV[16];
    uint8_t fChain[16];
};

struct TCryptBlockCtx {
    uint32_t fMode;
    void (*fModeInitialize)(TCryptBlockCipher* cipher, const uint8_t* iv);
    void (*fModeEncrypt)(TCryptBlockCipher* cipher, const uint8_t* in, uint32_t length, uint8_t* out);
    void (*fModeDecrypt)(TCryptBlockCipher* cipher, const uint8_t* in, uint32_t length, uint8_t* out);
    void (*fModeClear)(TCryptBlockCipher* cipher);
    TCryptBlockCipher fCipher;
    int32_t fEncrypt;
    uint32_t fRemain;  // bytes of a partial block held back
    uint8_t fPartial[16];
};

struct TCryptSym {
    TCryptSymInitializeProc fCtxInitializeProc;
    TCryptSymUpdateProc fCtxUpdateProc;
    TCryptSymFinalizeProc fCtxFinalizeProc;
    union {
        TCryptStreamCtx fStream;
        TCryptBlockCtx fBlock;
    };
    int32_t fStreamFlag;  // 1 stream, 0 block
};

tova_bool TCryptSym_Initialize(TCryptSym* self, const TCryptSymParam* param);
// Bytes written: all of them for a stream (out may be in); whole blocks for a
// block cipher, a partial block held back for the next call (out may be in
// while nothing is held back: the output then runs ahead of the input).
uint32_t TCryptSym_Update(TCryptSym* self, const uint8_t* in, uint32_t length, uint8_t* out);
void TCryptSym_Finalize(TCryptSym* self);

// RC4 itself (the random generator uses it directly).
void TCryptRC4_Setup(TRC4State* state, const uint8_t* key, uint32_t length);
void TCryptRC4_Crypt(TRC4State* state, const uint8_t* in, uint32_t length, uint8_t* out);
void TCryptRC4_Clear(TRC4State* state);

// The block ciphers on one block (8 bytes, AES 16), in place.
void TCryptRC2_Setup(TCryptKeySchedule* schedule, const uint8_t* key, uint32_t length);
void TCryptRC2_Encrypt(const TCryptKeySchedule* schedule, uint8_t* block);
void TCryptRC2_Decrypt(const TCryptKeySchedule* schedule, uint8_t* block);
void TCryptDES_Setup(TCryptKeySchedule* schedule, const uint8_t* key, uint32_t in_len);
void TCryptDES_Encrypt(const TCryptKeySchedule* schedule, uint8_t* block);
void TCryptDES_Decrypt(const TCryptKeySchedule* schedule, uint8_t* block);
void TCryptDES3_Setup(TCryptKeySchedule* schedule, const uint8_t* key, uint32_t in_len);
void TCryptDES3_Encrypt(const TCryptKeySchedule* schedule, uint8_t* block);
void TCryptDES3_Decrypt(const TCryptKeySchedule* schedule, uint8_t* block);
void TCryptAES_Setup(TCryptKeySchedule* schedule, const uint8_t* key, uint32_t in_len);
void TCryptAES_Encrypt(const TCryptKeySchedule* schedule, uint8_t* block);
void TCryptAES_Decrypt(const TCryptKeySchedule* schedule, uint8_t* block);

}  // namespace tova2
