// MD5 for the second line: the core both lines share, with the second line's
// begin, update and end.
#include <cstring>

#include "tova/libtova/math/tova_md.h"

namespace tova2 {

void MD5_Begin(TMD5State* state) { TMD5_Initialize(state); }

void MD5_Update(TMD5State* state, const uint8_t* bytes, uint32_t length)
{
    // The shared core counts in signed 32-bit lengths.
    while (length > 0) {
        const uint32_t part = length > 0x40000000u ? 0x40000000u : length;
        TMD5_Update(state, bytes, int32_t(part));
        bytes += part;
        length -= part;
    }
}

void MD5_End(TMD5State* state, uint8_t* out)
{
    uint8_t digest[16];
    TMD5_Finish(state, digest);
    if (out != nullptr)
        memcpy(out, digest, sizeof digest);
    memset(digest, 0, sizeof digest);
    memset(state, 0, sizeof *state);
}

}  // namespace tova2
