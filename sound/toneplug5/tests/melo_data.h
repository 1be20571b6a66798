// Operator melodies of our own: the "melo" container with its info chunks
// and one track of events, as the engine port reads them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tp5_test {

using Bytes = std::vector<uint8_t>;

inline void PutBe(Bytes& out, uint32_t value, int bytes)
{
    while (bytes-- > 0)
        out.push_back(uint8_t(value >> (8 * bytes)));
}

// `info` holds (name, body) pairs; the "adat" chunks' data come before the
// track, whose bytes begin with its first delta time.
inline Bytes Melo(const std::vector<std::pair<std::string, Bytes>>& info, const Bytes& track,
                  const std::vector<Bytes>& resources = {})
{
    Bytes block = {0, 0, 1};
    for (const auto& [name, body] : info) {
        block.insert(block.end(), name.begin(), name.end());
        PutBe(block, uint32_t(body.size()), 2);
        block.insert(block.end(), body.begin(), body.end());
    }
    Bytes chunks;
    for (const Bytes& r : resources) {
        chunks.insert(chunks.end(), {'a', 'd', 'a', 't'});
        PutBe(chunks, uint32_t(r.size()), 4);
        chunks.insert(chunks.end(), r.begin(), r.end());
    }
    Bytes data = {'m', 'e', 'l', 'o'};
    PutBe(data, uint32_t(2 + block.size() + chunks.size() + 8 + track.size()), 4);
    PutBe(data, uint32_t(block.size()), 2);
    data.insert(data.end(), block.begin(), block.end());
    data.insert(data.end(), chunks.begin(), chunks.end());
    data.insert(data.end(), {'t', 'r', 'a', 'c'});
    PutBe(data, uint32_t(track.size()), 4);
    data.insert(data.end(), track.begin(), track.end());
    return data;
}

inline Bytes Text(const char* s) { return Bytes(s, s + std::char_traits<char>::length(s)); }

}  // namespace tp5_test
