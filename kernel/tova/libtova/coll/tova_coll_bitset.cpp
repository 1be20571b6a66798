// Bit sets over caller memory and the reader of variable-length unsigned
// integers: apart from the buffers, so that a program can take them without
// the memory tank the buffers allocate from.
#include <cstring>

#include "tova/libtova/coll/tova_coll_buffer.h"

// ---- Bit set ------------------------------------------------------------------------------

void TBitSet_Initialize(TBitSet* self, void* in_bytes, int32_t in_byte_count)
{
    self->fBytes = static_cast<uint8_t*>(in_bytes);
    self->fBitCount = in_byte_count > 0 ? 8 * in_byte_count : 0;
    if (in_byte_count > 0) memset(in_bytes, 0, size_t(in_byte_count));
}

tova_bool TBitSet_Op(TBitSet* self, int32_t in_index, int32_t in_op)
{
    if (in_index < 0 || in_index >= self->fBitCount) return tova_false;
    uint8_t& byte = self->fBytes[in_index / 8];
    const uint8_t bit = uint8_t(1u << (in_index % 8));
    switch (in_op) {
    case TOVA_BITSET_TEST: return (byte & bit) != 0;
    case TOVA_BITSET_SET:
        if (byte & bit) return tova_false;
        byte |= bit;
        return tova_true;
    case TOVA_BITSET_CLEAR:
        if (!(byte & bit)) return tova_false;
        byte &= uint8_t(~bit);
        return tova_true;
    default: return tova_false;
    }
}

// ---- Variable-length unsigned integers ------------------------------------------------------

int32_t tova_uintvar_decode(const uint8_t* in_bytes, int32_t in_len, uint32_t* out_value)
{
    uint32_t value = 0;
    for (int32_t i = 0; i < in_len; ++i) {
        value = value * 128u + (in_bytes[i] & 0x7Fu);
        if (!(in_bytes[i] & 0x80)) {
            if (out_value) *out_value = value;
            return i + 1;
        }
    }
    return -1;
}
