// A fuzz input read front to back as a target's operations take it: bytes,
// little-endian words and runs of bytes, with zeros past its end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

struct FuzzInput {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    int32_t Word() { return Byte() | Byte() << 8; }
    // Up to `most` bytes of the input, which stay where they are.
    const uint8_t* Bytes(int32_t most, int32_t* length)
    {
        const size_t n = std::min<size_t>(size - at, size_t(most < 0 ? 0 : most));
        const uint8_t* p = data + at;
        at += n;
        *length = int32_t(n);
        return p;
    }
    // The rest of the input as two texts cut at its first zero byte (the
    // second one empty without such a byte).
    void TwoTexts(const char** first, int32_t* first_length, const char** second, int32_t* second_length)
    {
        const auto* rest = reinterpret_cast<const char*>(data + at);
        const size_t n = size - at;
        const auto* zero = static_cast<const char*>(std::memchr(rest, 0, n));
        *first = rest;
        *first_length = int32_t(zero ? zero - rest : int32_t(n));
        *second = zero ? zero + 1 : rest + n;
        *second_length = int32_t(reinterpret_cast<const char*>(data + size) - *second);
        at = size;
    }
};
