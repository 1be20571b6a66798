// Buffers and bit sets: ring buffer, grow buffer and grow block, bit set, uintvar.
#include "tova/libtova/coll/tova_coll_buffer.h"

#include <cstring>

#include "tova/libtova/coll/tova_coll_page.h"

// ---- Ring buffer -------------------------------------------------------------------------

void TRingBuffer_Initialize(TRingBuffer* self)
{
    self->fBuffer = nullptr;
    self->fBufferLen = 0;
    self->fReadOff = 0;
    self->fWriteOff = 0;
}

void TRingBuffer_Finalize(TRingBuffer* /*self*/) {}

tova_bool TRingBuffer_SetBuffer(TRingBuffer* self, void* in_buf, int32_t in_len, tova_bool in_reset)
{
    if (!(in_buf != nullptr && in_len >= 0)) {
        tovaDebugAssertFailPeer("in_buf != tova_nil && in_len >= 0", __FILE__, __LINE__, nullptr, nullptr);
        return tova_false;
    }
    self->fBuffer = static_cast<uint8_t*>(in_buf);
    self->fBufferLen = in_len;
    if (in_reset) {
        self->fReadOff = 0;
        self->fWriteOff = 0;
        return tova_true;
    }
    const int32_t write_off = self->fWriteOff > in_len ? in_len : self->fWriteOff;
    TOVA_ASSERT(write_off == self->fWriteOff);
    self->fWriteOff = write_off;
    const int32_t read_off = self->fReadOff > write_off ? write_off : self->fReadOff;
    TOVA_ASSERT(read_off == self->fReadOff);
    self->fReadOff = read_off;
    return tova_true;
}

// Moves *io_off to a target inside low..limit and answers the unclamped target.
// The write offset may not fall below the read offset: the unread bytes would
// otherwise be counted negative.
int64_t TRingBuffer_SeekWithin(int32_t* io_off, int32_t low, int32_t limit, int32_t amount, int32_t whence)
{
    TOVA_ASSERT(low <= limit);
    TOVA_ASSERT(low <= *io_off && *io_off <= limit);
    int64_t target;
    switch (whence) {
    case TOVA_SEEK_SET: target = amount; break;
    case TOVA_SEEK_CUR: target = int64_t(*io_off) + amount; break;
    case TOVA_SEEK_END: target = int64_t(limit) + amount; break;
    default:
        TOVA_ASSERT(whence == TOVA_SEEK_SET || whence == TOVA_SEEK_CUR || whence == TOVA_SEEK_END);
        return *io_off;
    }
    int64_t clamped = target < low ? low : target;
    if (clamped > limit) clamped = limit;
    *io_off = int32_t(clamped);
    return target;
}

int32_t TRingBuffer_AdvanceRead(TRingBuffer* self, int32_t in_amount, int32_t in_whence)
{
    const int64_t new_off = TRingBuffer_SeekWithin(&self->fReadOff, 0, self->fWriteOff, in_amount, in_whence);
    TOVA_ASSERT(new_off == self->fReadOff);
    return self->fReadOff;
}

int32_t TRingBuffer_AdvanceWrite(TRingBuffer* self, int32_t in_amount, int32_t in_whence)
{
    const int64_t new_off = TRingBuffer_SeekWithin(&self->fWriteOff, self->fReadOff, self->fBufferLen, in_amount, in_whence);
    TOVA_ASSERT(new_off == self->fWriteOff);
    return self->fWriteOff;
}

void TRingBuffer_Compact(TRingBuffer* self)
{
    if (self->fReadOff <= 0) return;
    const int32_t unread = self->fWriteOff - self->fReadOff;
    if (unread > 0) memmove(self->fBuffer, self->fBuffer + self->fReadOff, size_t(unread));
    self->fReadOff = 0;
    self->fWriteOff = unread;
}

// ---- Grow buffer --------------------------------------------------------------------------

namespace {

// Wide: the rounded value may pass the int32 limit, which callers test.
int64_t RoundUp(int64_t n, int32_t block) { return (n + block - 1) / block * block; }

void* Fixed_Lock(void* owner, tova_bool lock) { return lock ? *static_cast<void**>(owner) : nullptr; }

tova_bool Fixed_Resize(void* owner, int32_t new_size)
{
    void** cell = static_cast<void**>(owner);
    void* moved = tova_std_memory_realloc(*cell, new_size);
    if (moved == nullptr) return tova_false;
    *cell = moved;
    return tova_true;
}

// A vhandle is a 32-bit id, carried in the owner word as a number.
tova_vhandle OwnerVHandle(void* owner) { return tova_vhandle{uint32_t(reinterpret_cast<uintptr_t>(owner))}; }

void* VHandle_Lock(void* owner, tova_bool lock)
{
    if (lock) return tova_std_vhandle_lock(OwnerVHandle(owner));
    tova_std_vhandle_unlock(OwnerVHandle(owner));
    return nullptr;
}

tova_bool VHandle_Resize(void* owner, int32_t new_size)
{
    return tova_std_vhandle_realloc(OwnerVHandle(owner), new_size);
}

}  // namespace

tova_bool TGrowBuffer_Initialize(TGrowBuffer* self, void* in_owner, TGrowBufferLockProc in_lock,
                                 TGrowBufferResizeProc in_resize, int32_t in_capacity, int32_t in_block_size)
{
    if (in_owner == nullptr || in_lock == nullptr || in_resize == nullptr || in_block_size <= 0) return tova_false;
    self->fOwner = in_owner;
    self->fLock = in_lock;
    self->fResize = in_resize;
    self->fCapacity = in_capacity;
    // Arithmetic rounding keeps a block size that is not a power of two exact.
    self->fBlockSize = int32_t(RoundUp(in_block_size, 32));
    return tova_true;
}

tova_bool TGrowBuffer_InitializeFixed(TGrowBuffer* self, void** in_cell, int32_t in_capacity, int32_t in_block_size)
{
    return TGrowBuffer_Initialize(self, in_cell, Fixed_Lock, Fixed_Resize, in_capacity, in_block_size);
}

tova_bool TGrowBuffer_InitializeVHandle(TGrowBuffer* self, tova_vhandle in_vhandle, int32_t in_block_size)
{
    if (!in_vhandle) return tova_false;
    return TGrowBuffer_Initialize(self, reinterpret_cast<void*>(uintptr_t(in_vhandle.fId)), VHandle_Lock,
                                  VHandle_Resize, tova_std_vhandle_size(in_vhandle), in_block_size);
}

tova_bool TGrowBuffer_Reserve(TGrowBuffer* self, int32_t in_need)
{
    const int32_t b = self->fBlockSize;
    const int64_t whole = RoundUp(in_need < 0 ? 0 : in_need, b);
    // A need with no whole block below the int32 limit cannot be met; its
    // rounding would wrap to a size smaller than the need.
    if (whole > INT32_MAX) return tova_false;
    int32_t c = int32_t(whole);
    if (self->fCapacity >= c && int64_t(self->fCapacity) <= 2 * int64_t(c)) return tova_true;
    if (int64_t(self->fCapacity) > 2 * int64_t(c)) c = int32_t(RoundUp(int64_t(c) * 3 / 2, b));
    // A zero need on an empty buffer would ask for a zero-byte block; keep one block.
    if (c == 0) c = b;
    if (c == self->fCapacity) return tova_true;
    if (!self->fResize(self->fOwner, c)) return tova_false;
    self->fCapacity = c;
    return tova_true;
}

void TGrowBuffer_Finalize(TGrowBuffer* /*self*/) {}

// ---- Grow block ---------------------------------------------------------------------------

tova_bool TGrowBlock_Initialize(TGrowBlock* self, int32_t in_size, int32_t in_kind)
{
    self->fKind = in_kind;
    self->fBlock.fAddress = nullptr;
    if (in_size <= 0) return tova_false;
    if (in_kind == TOVA_GROWBLOCK_FIXED) {
        self->fBlock.fAddress = tova_std_memory_alloc(in_size);
        if (self->fBlock.fAddress == nullptr) return tova_false;
        if (!TGrowBuffer_InitializeFixed(&self->fGrow, &self->fBlock.fAddress, in_size, in_size)) {
            tova_std_memory_free(self->fBlock.fAddress);
            self->fBlock.fAddress = nullptr;
            return tova_false;
        }
        return tova_true;
    }
    if (in_kind == TOVA_GROWBLOCK_VHANDLE) {
        self->fBlock.fAddress = nullptr;
        self->fBlock.fVHandle = tova_std_vhandle_alloc(in_size);
        if (!self->fBlock.fVHandle) return tova_false;
        if (!TGrowBuffer_InitializeVHandle(&self->fGrow, self->fBlock.fVHandle, in_size)) {
            tova_std_vhandle_free(self->fBlock.fVHandle);
            self->fBlock.fVHandle = tova_vhandle_nil;
            return tova_false;
        }
        // The vhandle may be larger than asked; the policy counts what was asked.
        self->fGrow.fCapacity = in_size;
        return tova_true;
    }
    TOVA_ASSERT(in_kind == TOVA_GROWBLOCK_FIXED || in_kind == TOVA_GROWBLOCK_VHANDLE);
    return tova_false;
}

void TGrowBlock_Finalize(TGrowBlock* self)
{
    if (self->fKind == TOVA_GROWBLOCK_FIXED) {
        if (self->fBlock.fAddress) tova_std_memory_free(self->fBlock.fAddress);
        self->fBlock.fAddress = nullptr;
    } else if (self->fKind == TOVA_GROWBLOCK_VHANDLE) {
        if (self->fBlock.fVHandle) tova_std_vhandle_free(self->fBlock.fVHandle);
        self->fBlock.fVHandle = tova_vhandle_nil;
    }
}
