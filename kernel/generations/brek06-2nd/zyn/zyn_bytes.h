// Little-endian words in the library's stored formats and shared records,
// read and written byte by byte so that no record is cast over raw bytes.
#pragma once

#include <cstdint>

[[nodiscard]] inline uint16_t ZynGet16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

[[nodiscard]] inline uint32_t ZynGet32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline void ZynPut16(uint8_t* p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

inline void ZynPut32(uint8_t* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}
