// The animation header check of the stand-in player.
#include "package/brek2/package/tova_brek2_flashlite_standin.h"

namespace tova2 {

tova_bool FI_CheckSWFDataBufferValidity(const uint8_t* bytes, int32_t length)
{
    constexpr int32_t kHeader = 8;
    if (bytes == nullptr || length < kHeader) return tova_false;
    const bool signature = (bytes[0] == 'F' || bytes[0] == 'C') && bytes[1] == 'W' && bytes[2] == 'S';
    return signature && bytes[3] != 0 ? tova_true : tova_false;
}

}  // namespace tova2
