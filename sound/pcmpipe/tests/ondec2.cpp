// Ondec2, the outside audio codec, in its least form for tests: every
// nibble, high first, is one linear 16-bit sample.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) int32_t ondec2(const uint8_t* data, int32_t length, int16_t* out,
                                                                 int32_t outBytes, int32_t)
{
    int32_t written = 0;
    for (int32_t i = 0; i < length && written + 4 <= outBytes; ++i) {
        out[written / 2] = int16_t(((data[i] >> 4) - 8) * 4096);
        out[written / 2 + 1] = int16_t(((data[i] & 15) - 8) * 4096);
        written += 4;
    }
    return written;
}
