// A sound-library plug-in for the library's tests: its frame limits come
// from the environment, and it parses data that begin with "melo".
#include <cstdlib>
#include <cstring>

#include "sound/modules/toneplug5_api.h"

namespace {

int32_t Property(PluginPropertyRecord* r)
{
    if (!r || r->size != sizeof *r)
        return -3;
    const char* largest = std::getenv("TL5_FAKE_LARGEST");
    const char* fails = std::getenv("TL5_FAKE_PROPERTY_FAILS");
    if (fails && *fails)
        return std::atoi(fails);
    *r = {sizeof *r, 1, 32, 32000, 2, 128, largest ? std::atoi(largest) : 4096};
    return 0;
}

int32_t Parse(const void* data, int32_t length, void* info)
{
    if (!data || length < 4 || std::memcmp(data, "melo", 4) != 0)
        return -6;
    auto* bytes = static_cast<uint8_t*>(info);
    const int32_t word = 7, restriction = 3;
    std::memcpy(bytes + 4, &word, 4);
    std::memcpy(bytes + kMelodyInfoTexts, "Title", 6);
    std::memcpy(bytes + kMelodyInfoLastWord, &restriction, 4);
    return 0;
}

int32_t PlayLength(const void*, int32_t length) { return length * 10; }

const SoundLibPluginQto5API kTable = {.size = 0, .property = Property, .parseData = Parse, .playLength = PlayLength};

}  // namespace

extern "C" __attribute__((visibility("default"))) const SoundLibPluginQto5API* SoundLibPluginQto5Entry()
{
    return &kTable;
}
