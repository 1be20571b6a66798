// Message digests: MD5 (RFC 1321) of the kernel's own, and the digest
// record over MD5 and SHA-1 that the certificate code uses.
#pragma once

#include "kernel/tova/libtova/util/digest/tova_md5core.h"

enum : int32_t { TOVA_MD_MD5 = 2, TOVA_MD_SHA1 = 3 };

// One digest of either kind; at most 20 bytes.
struct TMD {
    int32_t fID;
    TMD5 fMD5;
    void* fSHA1;  // the SHA-1 context, nil for MD5
};

// 1, or 0 for an unknown id or no memory.
tova_bool TMD_Initialize(TMD* digest, int32_t id);
void TMD_Generate(TMD* digest, const void* bytes, int32_t length);
// Writes the digest and returns its length; the record is finished.
int32_t TMD_Finalize(TMD* digest, uint8_t* out_digest);
