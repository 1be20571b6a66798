// Fuzz target of the second line's image end detection and markup escaping:
// any bytes as a server sends them, whole and cut. An answer other than -9,
// -2 or -8, a whole image whose longer form is not whole, or an escaped text
// that measures otherwise than it writes, writes past its measure or keeps a
// markup character aborts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "package/brek2/package/tova_brek2_emoji.h"
#include "package/brek2/package/tova_brek2_image.h"

using namespace tova2;

// The package asks the time elsewhere; nothing here waits.
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*>(data);
    const int32_t length = int32_t(size > 8192 ? 8192 : size);
    // Each cut is a copy of its own, so that a read past it is seen.
    for (const int32_t n : {length, length / 2, length - 1}) {
        if (n < 0) continue;
        std::vector<char> cut(bytes, bytes + n);
        const int32_t end = TBrowser_BREK2_ImageEnd(cut.data(), n);
        if (end != TOVA_BREK2_IMAGE_COMPLETE && end != TOVA_BREK2_IMAGE_MORE && end != TOVA_BREK2_IMAGE_NOT_IMAGE)
            abort();
        if (end == TOVA_BREK2_IMAGE_COMPLETE && TBrowser_BREK2_ImageEnd(bytes, length) != TOVA_BREK2_IMAGE_COMPLETE)
            abort();
    }
    const int32_t measured = TBrowser_BREK2_EscapeHTML(nullptr, bytes, length);
    if (measured < length || measured > 6 * length) abort();
    std::vector<char> out(size_t(measured) + 1, '\x01');
    if (TBrowser_BREK2_EscapeHTML(out.data(), bytes, length) != measured || out[size_t(measured)] != '\x01') abort();
    for (int32_t i = 0; i < measured; ++i)
        if (std::strchr("<>\"'=", out[size_t(i)]) != nullptr && out[size_t(i)] != '\0') abort();
    return 0;
}
