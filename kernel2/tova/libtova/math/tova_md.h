// The message-digest cores: MD2 (RFC 1319), MD5 (RFC 1321) and SHA-1
// (FIPS 180-1), each as begin, update and end over a plain state record.
// End writes the digest when `out` is given and clears the state.
#pragma once

#include "tova/libtova/tova_base.h"

#include "kernel/tova/libtova/util/digest/tova_md5core.h"

namespace tova2 {

struct TMD2State {
    uint8_t fX[48];
    uint8_t fChecksum[16];
    uint8_t fBuffer[16];
    uint32_t fCount;  // bytes in fBuffer
};

using TMD5State = ::TMD5;

struct TSHA1State {
    uint32_t fState[5];
    uint32_t fCountHigh, fCountLow;  // bytes hashed
    uint8_t fBuffer[64];
};

void MD2_Begin(TMD2State* state);
void MD2_Update(TMD2State* state, const uint8_t* bytes, uint32_t length);
void MD2_End(TMD2State* state, uint8_t* out);

void MD5_Begin(TMD5State* state);
void MD5_Update(TMD5State* state, const uint8_t* bytes, uint32_t length);
void MD5_End(TMD5State* state, uint8_t* out);

void SHA1_Begin(TSHA1State* state);
void SHA1_Update(TSHA1State* state, const uint8_t* bytes, uint32_t length);
void SHA1_End(TSHA1State* state, uint8_t* out);

}  // namespace tova2
