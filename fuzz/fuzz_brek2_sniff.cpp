// Fuzz target of the second line's operator sniffers: the first bytes of
// any response. Each prefix is sniffed as it would arrive, and once final;
// an answer outside the sniffers' types, or a final answer that still
// waits for bytes it will never get from the markup sniffer, aborts.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "package/brek2/package/tova_brek2_content.h"

namespace {

using namespace tova2;

bool IsBinaryAnswer(int32_t t)
{
    switch (t) {
    case -2: case -1: case 1: case 2: case 16: case 29: case 33:
    case 10007: case 10008: case 10010: case 10011: case 10012: case 10019: return true;
    default: return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* text = reinterpret_cast<const char*>(data);
    const int32_t length = int32_t(size > 4096 ? 4096 : size);
    for (int32_t n = 0; n <= length; n += n < 32 ? 1 : 97) {
        for (const tova_bool final : {tova_false, tova_true}) {
            const int32_t markup = TBrowser_BREK2_SniffMarkup(text, n, final);
            if (markup != -2 && markup != -1 && markup != 0 && markup != 11) abort();
            if (final && markup == -2) abort();
            if (!IsBinaryAnswer(TBrowser_BREK2_SniffBinary(text, n, final))) abort();
        }
    }
    return 0;
}
