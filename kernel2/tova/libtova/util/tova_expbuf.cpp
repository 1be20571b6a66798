// Expanding buffers over the second line's memory manager.
#include "tova/libtova/util/tova_expbuf.h"

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

// Keeps a growable byte buffer in either a fixed block or a handle, with fPtrType choosing the
// branch in each function. Init comes first, Reserve may then grow the storage, Lock gives its
// address, and Free empties the buffer.
tova_bool TExpandingBuf_Init(TExpandingBuf* buf, int32_t size, int32_t ptr_type)
{
    buf->fPtrType = ptr_type;
    // Cleared before allocating, so that Free finds nothing to release after a failed Init.
    buf->fBuf.fMemory = nullptr;
    buf->fCapacity = 0;
    buf->fInitialSize = 0;
    if (ptr_type == TOVA_EXPBUF_PTRTYPE_MEMORY) {
        buf->fBuf.fMemory = tova_std_memory_alloc(size);
        if (!buf->fBuf.fMemory)
            return tova_false;
    } else if (ptr_type == TOVA_EXPBUF_PTRTYPE_VHANDLE) {
        buf->fBuf.fVHandle = tova_std_vhandle_alloc(size);
        if (!buf->fBuf.fVHandle)
            return tova_false;
    } else {
        return tova_false;
    }
    buf->fCapacity = size;
    buf->fInitialSize = size;
    return tova_true;
}

tova_bool TExpandingBuf_Reserve(TExpandingBuf* buf, int32_t need)
{
    if (buf->fCapacity >= need)
        return tova_true;
    // need + capacity / 2 past 2^31 - 1 would ask for a negative size.
    if (need > INT32_MAX - buf->fCapacity / 2)
        return tova_false;
    // Half the old capacity is added as slack to make repeated growth rarer: capacity 100 and need
    // 120 give 170.
    const int32_t capacity = need + buf->fCapacity / 2;
    if (buf->fPtrType == TOVA_EXPBUF_PTRTYPE_MEMORY) {
        // The result is held apart so that a failed call does not lose the old block's address.
        void* grown = tova_std_memory_realloc(buf->fBuf.fMemory, capacity);
        if (!grown)
            return tova_false;
        buf->fBuf.fMemory = grown;
    } else if (buf->fPtrType == TOVA_EXPBUF_PTRTYPE_VHANDLE) {
        if (!tova_std_vhandle_realloc(buf->fBuf.fVHandle, capacity))
            return tova_false;
    } else {
        return tova_false;
    }
    buf->fCapacity = capacity;
    return tova_true;
}

void* TExpandingBuf_Lock(TExpandingBuf* buf, tova_bool lock)
{
    // A fixed block needs no locking, so unlocking it does nothing.
    if (buf->fPtrType == TOVA_EXPBUF_PTRTYPE_MEMORY)
        return lock ? buf->fBuf.fMemory : nullptr;
    if (buf->fPtrType != TOVA_EXPBUF_PTRTYPE_VHANDLE || !buf->fBuf.fVHandle)
        return nullptr;
    if (lock)
        return tova_std_vhandle_lock(buf->fBuf.fVHandle);
    tova_std_vhandle_unlock(buf->fBuf.fVHandle);
    return nullptr;
}

void TExpandingBuf_Free(TExpandingBuf* buf)
{
    if (buf->fPtrType == TOVA_EXPBUF_PTRTYPE_MEMORY) {
        if (buf->fBuf.fMemory)
            tova_std_memory_free(buf->fBuf.fMemory);
        buf->fBuf.fMemory = nullptr;
    } else if (buf->fPtrType == TOVA_EXPBUF_PTRTYPE_VHANDLE) {
        if (buf->fBuf.fVHandle)
            tova_std_vhandle_free(buf->fBuf.fVHandle);
        buf->fBuf.fVHandle = tova_vhandle_nil;
    }
    // With the storage nil and the capacity 0, a second Free does nothing more.
    buf->fCapacity = 0;
}

}  // namespace tova2
