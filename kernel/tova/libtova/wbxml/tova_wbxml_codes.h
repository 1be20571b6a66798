// The parts of the binary XML format that both kernel lines read alike: its
// multi-byte integers and the public identifiers known by number.
// Only <cstdint> comes first, so that either line's tree may include it.
#pragma once

#include <cstdint>

// The public identifier of a well-known number; nil for the others.
const char* WBXML_KnownPublicID(uint32_t number);

// A multi-byte integer at `*io_at` (of `*io_length` bytes): true with the
// value's low 32 bits and the cursor after it; false, the cursor unchanged,
// when the bytes end inside it.
bool tova_mbuint32_decode(const uint8_t** io_at, int32_t* io_length, uint32_t* out_value);
