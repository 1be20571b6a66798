// Buffers and bit sets: ring buffer, grow buffer and grow block, bit set, uintvar.
//
// A grow buffer only decides how large the owner's memory should be; the
// memory itself belongs to whoever set it up (a fixed block or a vhandle), so
// an address obtained through the lock procedure is valid only until the next
// resize.
#pragma once

#include "tova/libtova/tova_base.h"

// ---- Ring buffer -------------------------------------------------------------------------
struct TRingBuffer {
    uint8_t* fBuffer;   // owned by the caller
    int32_t fBufferLen;
    int32_t fReadOff;
    int32_t fWriteOff;
};

enum : int32_t { TOVA_SEEK_SET = 0, TOVA_SEEK_CUR = 1, TOVA_SEEK_END = 2 };

void TRingBuffer_Initialize(TRingBuffer* self);
void TRingBuffer_Finalize(TRingBuffer* self);
tova_bool TRingBuffer_SetBuffer(TRingBuffer* self, void* in_buf, int32_t in_len, tova_bool in_reset);
int32_t TRingBuffer_AdvanceRead(TRingBuffer* self, int32_t in_amount, int32_t in_whence);
int32_t TRingBuffer_AdvanceWrite(TRingBuffer* self, int32_t in_amount, int32_t in_whence);
void TRingBuffer_Compact(TRingBuffer* self);
// The move both offsets make: *io_off goes to the target (amount from the
// start, from *io_off or from limit, by whence) kept inside low..limit; the
// target before it was kept there is answered.
int64_t TRingBuffer_SeekWithin(int32_t* io_off, int32_t low, int32_t limit, int32_t amount, int32_t whence);
inline int32_t TRingBuffer_ReadRemain(const TRingBuffer* self) { return self->fWriteOff - self->fReadOff; }
inline int32_t TRingBuffer_ReadOffset(const TRingBuffer* self) { return self->fReadOff; }

// ---- Grow buffer --------------------------------------------------------------------------
// lock(owner, 1) answers the memory's address, lock(owner, 0) releases it.
using TGrowBufferLockProc = void* (*)(void* owner, tova_bool lock);
using TGrowBufferResizeProc = tova_bool (*)(void* owner, int32_t new_size);

struct TGrowBuffer {
    void* fOwner;  // a cell holding a fixed block's address, or a vhandle id
    TGrowBufferLockProc fLock;
    TGrowBufferResizeProc fResize;
    int32_t fCapacity;
    int32_t fBlockSize;
};

tova_bool TGrowBuffer_Initialize(TGrowBuffer* self, void* in_owner, TGrowBufferLockProc in_lock,
                                 TGrowBufferResizeProc in_resize, int32_t in_capacity, int32_t in_block_size);
tova_bool TGrowBuffer_InitializeFixed(TGrowBuffer* self, void** in_cell, int32_t in_capacity, int32_t in_block_size);
tova_bool TGrowBuffer_InitializeVHandle(TGrowBuffer* self, tova_vhandle in_vhandle, int32_t in_block_size);
[[nodiscard]] tova_bool TGrowBuffer_Reserve(TGrowBuffer* self, int32_t in_need);
void TGrowBuffer_Finalize(TGrowBuffer* self);
inline void* TGrowBuffer_Lock(TGrowBuffer* self) { return self->fLock(self->fOwner, tova_true); }
inline void TGrowBuffer_Unlock(TGrowBuffer* self) { self->fLock(self->fOwner, tova_false); }
inline int32_t TGrowBuffer_Capacity(const TGrowBuffer* self) { return self->fCapacity; }

// ---- Grow block ---------------------------------------------------------------------------
enum : int32_t { TOVA_GROWBLOCK_FIXED = 0, TOVA_GROWBLOCK_VHANDLE = 1 };

struct TGrowBlock {
    int32_t fKind;
    union {
        void* fAddress;
        tova_vhandle fVHandle;
    } fBlock;
    TGrowBuffer fGrow;
};

// The grow block must stay where it was initialised: a fixed block's grow
// buffer points at the block's address cell inside it.
tova_bool TGrowBlock_Initialize(TGrowBlock* self, int32_t in_size, int32_t in_kind);
void TGrowBlock_Finalize(TGrowBlock* self);

// ---- Bit set ------------------------------------------------------------------------------
struct TBitSet {
    int32_t fBitCount;
    uint8_t* fBytes;  // the caller's memory
};

enum : int32_t { TOVA_BITSET_TEST = 0, TOVA_BITSET_SET = 1, TOVA_BITSET_CLEAR = 2 };

void TBitSet_Initialize(TBitSet* self, void* in_bytes, int32_t in_byte_count);
tova_bool TBitSet_Op(TBitSet* self, int32_t in_index, int32_t in_op);

// ---- Variable-length unsigned integers ------------------------------------------------------
int32_t tova_uintvar_decode(const uint8_t* in_bytes, int32_t in_len, uint32_t* out_value);
