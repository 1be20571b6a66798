// MD5 (RFC 1321) of the kernel's own, which both kernel lines share: the
// first line's digest record and HTTP authentication, the second line's
// digest cores. It stands on the base header alone.
#pragma once

#include "kernel/tova/libtova/tova_base.h"

struct TMD5 {
    uint32_t fState[4];
    uint64_t fCount;  // bytes hashed
    uint8_t fBuffer[64];
};

void TMD5_Initialize(TMD5* context);
void TMD5_Update(TMD5* context, const void* bytes, int32_t length);
void TMD5_Finish(TMD5* context, uint8_t out_digest[16]);
