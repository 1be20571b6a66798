// Host streams: byte streams kept in one movable handle, reached only through
// the THStream_* calls.
//
// The handle holds three optional procedures (lock, unlock, tidy) and then
// the implementation, whose first word is its operation table. Every call
// locks the handle, runs the lock procedure, calls the table's slot, runs the
// unlock procedure and unlocks the handle, so no address into the stream
// outlives one call (a buffer lent by a lock-buffer call excepted, until its
// unlock). An empty slot answers THSTREAM_NOTSUPPORTED.
//
// Two implementations live here: the memory stream, one buffer written by
// one side and read by the other, compacted (not wrapped) when it runs out of
// room; and the buffer view, a read-only window on a caller's bytes.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libsk/sk_hstream_neighbours.h"

namespace tova2 {

using THStream = tova_handle;

// Fills a zero-filled implementation with the argument (it stores the
// operation table and the flag word); false refuses the stream.
using THStreamInitProc = tova_bool (*)(void* impl, void* arg);

enum : int32_t {
    THSTREAM_OK = 0,
    THSTREAM_PARTIAL = 2,       // fewer bytes than asked, or no room
    THSTREAM_FINAL = 4,         // the stream is closed for writing
    THSTREAM_NOTSUPPORTED = 5,
    THSTREAM_ERROR = 6,
};

enum : int32_t { THSTREAM_SIDE_WRITE = 0, THSTREAM_SIDE_READ = 1 };
enum : int32_t { THSTREAM_SEEK_SET = 0, THSTREAM_SEEK_CUR = 1, THSTREAM_SEEK_END = 2 };

using THStreamProc = void (*)(void* impl);
struct THStreamProcs {
    THStreamProc fLock;    // on every THStream_* entry
    THStreamProc fUnlock;  // on every exit
    THStreamProc fTidy;    // in place of the table's tidy at delete
};
// The implementation follows the procedures, aligned for the pointers it holds.
inline constexpr int32_t THSTREAM_HEADER_BYTES = int32_t((sizeof(THStreamProcs) + 7) & ~size_t{7});

// A handle of the three optional procedures, then `impl_size` zero-filled
// bytes of implementation that `init` fills; nil when the handle cannot be
// had or `init` refuses.
[[nodiscard]] THStream THStream_New(void* arg, int32_t impl_size, THStreamInitProc init);

void THStream_SetProcs(THStream self, THStreamProc lock, THStreamProc unlock, THStreamProc tidy);

int32_t THStream_Read(THStream self, void* buffer, int32_t length, int32_t* out_count);
// A nil `bytes` advances the write side over `length` bytes of room unwritten.
int32_t THStream_Write(THStream self, const void* bytes, int32_t length, tova_bool final, int32_t* out_count);
int32_t THStream_LockReadBuf(THStream self, void** out_ptr, int32_t* out_length, tova_bool* out_final);
int32_t THStream_LockWriteBuf(THStream self, void** out_ptr, int32_t* out_length, tova_bool* out_final);
int32_t THStream_UnlockReadBuf(THStream self);
int32_t THStream_UnlockWriteBuf(THStream self, void* ptr, int32_t length, tova_bool final);
int32_t THStream_ReadSeek(THStream self, int32_t offset, int32_t type, int32_t* out_position);
int32_t THStream_WriteSeek(THStream self, int32_t offset, int32_t type, int32_t* out_position);
// Bytes available to read.
int32_t THStream_Length(THStream self);
// Runs the tidy procedure (without one, the table's tidy, and clears the
// table pointer), then frees the handle. A nil stream is ignored.
void THStream_Delete(THStream self);

// The line a seek of a type no implementation knows prints.
void THStream_ReportIllegalSeek(int32_t type);

// ---- Memory stream ---------------------------------------------------------------------
inline constexpr uint32_t THSTREAM_FLAGS_CREATED = 0x74;
inline constexpr uint32_t THMEMSTREAM_FLAG_BUFFER = 0x3;  // readable and writable: the buffer exists

struct THMemStream {
    const THStreamOps* fOps;
    uint32_t fFlags;
    int32_t fReadTotal;
    int32_t fWriteTotal;
    tova_bool fFinal;
    int32_t fCapacity;  // buffer size - 1
    tova_vhandle fBuffer;
    int32_t fReadOff;
    int32_t fWriteOff;
    int32_t fThreshold;  // a write lock with less room than this compacts first (buffer size / 4)
};

void THMemStream_InitOps(THStreamOps* ops);
// One table filled so, for callers that keep none of their own.
const THStreamOps* THMemStream_Ops();
// The initialiser for THStream_New (argument: the operation table).
tova_bool THMemStream_Initialize(void* impl, void* ops);
// A memory stream over a zero-filled buffer of `size` bytes (it holds
// size - 1); nil when the stream or its buffer cannot be had.
[[nodiscard]] THStream THStream_NewMemory(const THStreamOps* ops, int32_t size);
// Replaces the buffer by a fresh one of `size` bytes, the stream emptied;
// false (the stream without buffer) when it cannot be had or size is below 1.
tova_bool THStream_AllocBuffer(THStream self, int32_t size);
void THStream_FreeBuffer(THStream self);
// Empties the stream: offsets, totals and the final flag to 0.
void THStream_ResetBuffer(THStream self);

// ---- Buffer view -----------------------------------------------------------------------
inline constexpr uint32_t THBUFSTREAM_FLAG_BUFFER = 0x1;  // readable: a buffer is set

struct THBufStream {
    const THStreamOps* fOps;
    uint32_t fFlags;
    int32_t fReadOff;
    int32_t fEndOff;
    tova_bool fFinal;
    const uint8_t* fBase;
    int32_t fLength;
};

void THBufStream_InitOps(THStreamOps* ops);
// The initialiser for THStream_New (argument: the operation table): an
// empty view, no buffer yet.
tova_bool THBufStream_Initialize(void* impl, void* ops);
// Views the first `end` bytes of the caller's buffer, which must outlive the
// view; end must lie in 0..length. A nil buffer tidies and resets the view.
tova_bool THStream_SetBuffer(THStream self, const void* buffer, int32_t length, int32_t end);

}  // namespace tova2
