// Expanding buffers: a growable byte buffer in a fixed block or in a
// variable-size handle.
//
// A handle's bytes may move at any allocation while it is unlocked, and a
// fixed block moves when Reserve grows it: take the address from
// TExpandingBuf_Lock again after every Reserve.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

enum : int32_t {
    TOVA_EXPBUF_PTRTYPE_MEMORY = 0,   // a fixed block
    TOVA_EXPBUF_PTRTYPE_VHANDLE = 1,  // a variable-size handle
};

struct TExpandingBuf {
    int32_t fPtrType;
    union {
        void* fMemory;
        tova_vhandle fVHandle;
    } fBuf;
    int32_t fCapacity;
    int32_t fInitialSize;
};

// Allocates `size` bytes of the given kind; false when that fails or the
// kind is unknown (the buffer then holds nothing).
[[nodiscard]] tova_bool TExpandingBuf_Init(TExpandingBuf* buf, int32_t size, int32_t ptr_type);
// Grows to need + capacity / 2 when the capacity is below `need`; false when
// that fails, the buffer unchanged.
[[nodiscard]] tova_bool TExpandingBuf_Reserve(TExpandingBuf* buf, int32_t need);
// With lock set: the bytes' address (a handle is locked). With it clear: a
// handle is unlocked; the answer is then nil.
void* TExpandingBuf_Lock(TExpandingBuf* buf, tova_bool lock);
void TExpandingBuf_Free(TExpandingBuf* buf);

}  // namespace tova2
