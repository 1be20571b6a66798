// The two readings of a coded body's first bytes that both lines' content
// decoders make: the walk over a gzip member's header (RFC 1952) and the
// test that tells raw deflate data from a zlib stream (RFC 1950). They
// allocate nothing and name no peer, so either line's kernel can hold them.
#pragma once

#include <cstdint>

// Walk phases: 1 to 3 the magic and method bytes, 4 the flags, 5 the fixed
// six bytes, 6 to 8 the extra field, 9 the name, 11 the comment, 13 the
// header CRC; 15 when the header is over.
inline constexpr int32_t kGzipHeaderWalkStart = 1;
inline constexpr int32_t kGzipHeaderWalkDone = 15;

struct TGzipHeaderWalk {
    int32_t fPhase;
    int32_t fFlags;  // the header's flag byte
    int32_t fCount;  // bytes left of the field in hand
};

// Walks the bytes on from the walk's phase: the bytes that belong to the
// header (all of them until the phase reaches 15), or -1 for a bad magic,
// method or a flag byte with any of bits 5 to 7 set.
int32_t tova_gzip_header_walk(TGzipHeaderWalk* walk, const uint8_t* bytes, int32_t length);

// True when the body's first bytes (two at least; five to test for a stored
// block) are raw deflate data rather than a zlib stream.
bool tova_deflate_is_raw(const uint8_t* bytes, int32_t length);
