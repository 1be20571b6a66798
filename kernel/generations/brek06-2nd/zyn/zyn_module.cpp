// The module image's check.
#include "zyn_module.h"

#include "zyn_bytes.h"

namespace {

// Accepts a module image only when its header, entry table and code lie in that order inside the
// given length.
constexpr uint8_t kMagic[4] = {'U', 'V', 'E', 'L'};
constexpr uint32_t kSlots = 16;
constexpr uint32_t kHeadSize = 36;
constexpr uint32_t kNoEntry = 0xFFFFFFFF;

}  // namespace

int ZynModuleImage_Check(const uint8_t* image, uint32_t length)
{
    if (!image || length < kHeadSize)
        return kZynModuleInvalid;
    for (uint32_t i = 0; i < 4; ++i) {
        if (image[i] != kMagic[i])
            return kZynModuleInvalid;
    }
    const uint32_t slot = ZynGet32(image + 20);
    const uint64_t codeOffset = ZynGet32(image + 24);
    const uint64_t codeLength = ZynGet32(image + 28);
    const uint32_t entries = ZynGet32(image + 32);
    // The table follows the header, 4 bytes an entry: 3 entries give 36 + 12 = 48, so code may
    // start at 48 but not at 47. The sums are 64-bit, so large header words cannot wrap past the
    // tests.
    const uint64_t head = kHeadSize + 4 * static_cast<uint64_t>(entries);
    if (slot >= kSlots || codeOffset + codeLength > length || head > length || codeOffset < head)
        return kZynModuleInvalid;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t entry = ZynGet32(image + kHeadSize + 4 * i);
        if (entry != kNoEntry && codeOffset + entry > length)
            return kZynModuleInvalid;
    }
    return 0;
}
