// Test aid: movies written byte by byte, plain or compressed.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace swf_writer {

struct Tag {
    uint16_t fCode;
    std::string fBody;
};

inline Tag ShowFrame() { return {1, {}}; }
inline Tag End() { return {0, {}}; }
inline Tag Background(uint32_t rgb)
{
    return {9, std::string{char(rgb >> 16), char(rgb >> 8), char(rgb)}};
}
inline Tag Metadata(const std::string& text) { return {77, text + std::string(1, '\0')}; }
// A DoAction tag with get-URL actions (and play or stop codes 6, 7).
inline Tag GetURL(const std::string& url, const std::string& target)
{
    const std::string body = url + std::string(1, '\0') + target + std::string(1, '\0');
    std::string actions;
    actions += char(0x83);
    actions += char(body.size() & 0xFF);
    actions += char(body.size() >> 8);
    actions += body;
    actions += char(0);
    return {12, actions};
}

struct Movie {
    uint8_t fVersion = 8;
    int32_t fWidthTwips = 2400;  // 120 px
    int32_t fHeightTwips = 1600;  // 80 px
    uint16_t fRate = 12 << 8;
    uint16_t fFrames = 0;  // 0: counted from the ShowFrame tags
    std::vector<Tag> fTags;
};

inline void Bits(std::vector<uint8_t>* out, int* bit, uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        if (*bit == 0) out->push_back(0);
        if ((value >> i) & 1) out->back() |= uint8_t(0x80 >> *bit);
        *bit = (*bit + 1) % 8;
    }
}

inline std::string Write(const Movie& m, bool compressed)
{
    std::vector<uint8_t> body;
    int bit = 0;
    constexpr int nbits = 16;
    Bits(&body, &bit, nbits, 5);
    Bits(&body, &bit, 0, nbits);
    Bits(&body, &bit, uint32_t(m.fWidthTwips), nbits);
    Bits(&body, &bit, 0, nbits);
    Bits(&body, &bit, uint32_t(m.fHeightTwips), nbits);
    uint16_t frames = m.fFrames;
    if (!frames)
        for (const Tag& t : m.fTags) frames = uint16_t(frames + (t.fCode == 1));
    for (uint16_t v : {m.fRate, frames}) {
        body.push_back(uint8_t(v));
        body.push_back(uint8_t(v >> 8));
    }
    for (const Tag& t : m.fTags) {
        const bool longForm = t.fBody.size() >= 0x3F;
        const uint16_t head = uint16_t(t.fCode << 6 | (longForm ? 0x3F : t.fBody.size()));
        body.push_back(uint8_t(head));
        body.push_back(uint8_t(head >> 8));
        if (longForm)
            for (int i = 0; i < 4; ++i) body.push_back(uint8_t(t.fBody.size() >> (8 * i)));
        body.insert(body.end(), t.fBody.begin(), t.fBody.end());
    }
    const uint32_t total = uint32_t(8 + body.size());
    std::string out{compressed ? 'C' : 'F', 'W', 'S', char(m.fVersion)};
    for (int i = 0; i < 4; ++i) out += char(total >> (8 * i));
    if (!compressed) return out + std::string(body.begin(), body.end());
    std::vector<uint8_t> packed(compressBound(uLong(body.size())));
    uLongf size = packed.size();
    compress(packed.data(), &size, body.data(), uLong(body.size()));
    return out + std::string(packed.begin(), packed.begin() + long(size));
}

}  // namespace swf_writer
