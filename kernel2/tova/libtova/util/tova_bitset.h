// Bit sets over the caller's bytes, and the reader of multi-byte unsigned
// integers (seven bits a byte, most significant first, the top bit set on
// every byte but the last). Both are the first line's, to the bit.
#pragma once

#include "tova/libtova/tova_base.h"

#include "kernel/tova/libtova/coll/tova_coll_buffer.h"

namespace tova2 {

// Bit i lives in byte i / 8 at the value 1 << (i % 8).
using TBitSet = ::TBitSet;

enum : int32_t { TOVA_BITSET_OP_TEST = 0, TOVA_BITSET_OP_SET = 1, TOVA_BITSET_OP_CLEAR = 2 };

// Records 8 x byte_count bits and clears the bytes.
inline void TBitSet_Init(TBitSet* set, void* bytes, int32_t byte_count) { ::TBitSet_Initialize(set, bytes, byte_count); }
// Test: 1 when set. Set: 1 when the bit was clear. Clear: 1 when it was set.
// 0 for an index outside the set and for another operation.
using ::TBitSet_Op;

// Bytes consumed, or -1 when the bytes end before the number's last byte.
inline int32_t tova_read_mb_uint32(const uint8_t* bytes, int32_t length, uint32_t* out_value)
{
    return ::tova_uintvar_decode(bytes, length, out_value);
}

}  // namespace tova2
