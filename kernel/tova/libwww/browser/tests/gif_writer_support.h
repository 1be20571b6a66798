// A small GIF writer for whole one-colour frames, shared by the image tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kGifType = 50;
using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, int32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// A GIF of whole frames of one colour each (index 1 to 3), `delay` in 10 ms,
// with a loop block of `repeats` when it is not negative.
inline Bytes Gif(int32_t w, int32_t h, int32_t frames, int32_t repeats, int32_t delay = 10)
{
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(b, w);
    Put16(b, h);
    b.insert(b.end(), {0x81, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
    if (repeats >= 0) {
        b.insert(b.end(), {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1});
        Put16(b, repeats);
        b.push_back(0);
    }
    for (int32_t f = 0; f < frames; ++f) {
        b.insert(b.end(), {0x21, 0xF9, 4, 1 << 2});
        Put16(b, delay);
        b.insert(b.end(), {0, 0, 0x2C});
        Put16(b, 0);
        Put16(b, 0);
        Put16(b, w);
        Put16(b, h);
        b.insert(b.end(), {0, 2});
        // Three-bit codes that never widen: a clear code before every two pixels.
        Bytes packed;
        uint32_t bits = 0;
        int32_t count = 0;
        auto code = [&](uint32_t c) {
            bits |= c << count;
            for (count += 3; count >= 8; count -= 8, bits >>= 8) packed.push_back(uint8_t(bits));
        };
        for (int32_t i = 0; i < w * h; ++i) {
            if (i % 2 == 0) code(4);
            code(uint32_t(1 + f % 3));
        }
        code(5);
        if (count > 0) packed.push_back(uint8_t(bits));
        for (size_t at = 0; at < packed.size(); at += 255) {
            const size_t n = std::min<size_t>(255, packed.size() - at);
            b.push_back(uint8_t(n));
            b.insert(b.end(), packed.begin() + long(at), packed.begin() + long(at + n));
        }
        b.push_back(0);
    }
    b.push_back(0x3B);
    return b;
}

// Only the start of a GIF of that size (its header and loop block): enough
// for the size, and the decoder waits for its frames.
inline Bytes GifHeader(int32_t w, int32_t h)
{
    Bytes b = Gif(w, h, 0, 0);
    b.pop_back();
    return b;
}

// A one-frame picture's bytes as a text, as a server or a file holds them.
inline std::string GifText(int32_t w, int32_t h)
{
    const Bytes gif = Gif(w, h, 1, 0);
    return std::string(gif.begin(), gif.end());
}
