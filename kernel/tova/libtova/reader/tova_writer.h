// Writer: the output side of the reader framework, producing text in time slices.
//
// A writer pulls items from a generator, lets a formatter turn each item into
// bytes in a writer buffer and flushes the buffer to an output, so that a long
// document is never held whole in memory. The buffer lives in a vhandle that
// may move between calls: it is locked only while a formatter writes into it
// or while it is flushed, and a formatter must not keep its address.
//
// Resumable work: a run stops when its slice ends or the output would block,
// and the next run resumes in the same state with the same item. A formatter
// that answers "buffer full" is called again with the same item after the
// flush, so it keeps its own progress through the item.
#pragma once

#include "tova/libtova/coll/tova_coll_buffer.h"
#include "tova/libtova/tova_base.h"

// ---- Output ----------------------------------------------------------------------------
// Writes up to `length` bytes and stores how many it took; 0, or a nonzero
// code the writer passes on (-2 would block).
using TWriterWriteProc = int32_t (*)(void* user_data, const void* bytes, int32_t length, int32_t* out_written);

struct TWriterOutput {
    void* fUserData;
    TWriterWriteProc fWrite;
};

tova_bool TWriterOutput_Init(TWriterOutput* output, void* user_data, TWriterWriteProc write);
void TWriterOutput_Tidy(TWriterOutput* output);

// ---- Generator -------------------------------------------------------------------------
struct TWriterGenerator;

// 0 an item is ready, -9 the item now ready is the last one, else an error code.
using TWriterGenerateProc = int32_t (*)(TWriterGenerator* generator);
// With `lock` set the address of the current item, pinned until the call with
// `lock` clear.
using TWriterLockProc = void* (*)(TWriterGenerator* generator, tova_bool lock);

struct TWriterGenerator {
    void* fUserData;
    TWriterGenerateProc fGenerate;
    TWriterLockProc fLock;
};

tova_bool TWriterGenerator_Init(TWriterGenerator* generator, void* user_data, TWriterGenerateProc generate,
                                TWriterLockProc lock);
void TWriterGenerator_Tidy(TWriterGenerator* generator);

// ---- Writer buffer ---------------------------------------------------------------------
// Where a writer buffer's block lives. The first line's tank serves by
// default; a kernel running its own memory manager hands its procedures, the
// grow buffer's two getting the handle's id in their owner word.
struct TWriterMemory {
    tova_vhandle (*fAlloc)(int32_t size);
    void (*fFree)(tova_vhandle handle);
    TGrowBufferLockProc fLock;
    TGrowBufferResizeProc fResize;
};

struct TWriterBuffer {
    const TWriterMemory* fMemory;
    tova_vhandle fHandle;
    TGrowBuffer fGrow;        // over fHandle
    TRingBuffer fRing;        // write offset: end of the buffered bytes; read offset: bytes flushed
    tova_bool fFinalFlush;    // the last item is formatted; the next emptying ends the writer
    int32_t fThreshold;       // flushed as soon as more than this is buffered
};

// A buffer of `size` bytes growing in blocks of half that size (rounded up to
// 32); the threshold is `size`.
tova_bool TWriterBuffer_Init(TWriterBuffer* buffer, int32_t size);
tova_bool TWriterBuffer_InitIn(TWriterBuffer* buffer, int32_t size, const TWriterMemory* memory);
void TWriterBuffer_Tidy(TWriterBuffer* buffer);

// How a formatter writes: reserve room for `need` bytes in all (the write
// offset plus what it will add), lock, write at TWriterBuffer_Ptr, then commit
// exactly the bytes written, which unlocks. Reserving may move the block, so
// it is never called while the buffer is locked.
[[nodiscard]] tova_bool TWriterBuffer_Reserve(TWriterBuffer* buffer, int32_t need);
// Locks the block and re-points the ring buffer at it (capacity as length,
// offsets kept); answers the block's address.
uint8_t* TWriterBuffer_Lock(TWriterBuffer* buffer);
void TWriterBuffer_Unlock(TWriterBuffer* buffer);
inline uint8_t* TWriterBuffer_Ptr(TWriterBuffer* buffer) { return buffer->fRing.fBuffer + buffer->fRing.fWriteOff; }
void TWriterBuffer_Commit(TWriterBuffer* buffer, int32_t written);
// Reserve, lock, copy and commit in one: false (nothing written) when the
// buffer cannot grow.
tova_bool TWriterBuffer_Write(TWriterBuffer* buffer, const void* bytes, int32_t length);
inline int32_t TWriterBuffer_Buffered(const TWriterBuffer* buffer) { return buffer->fRing.fWriteOff; }
inline int32_t TWriterBuffer_Threshold(const TWriterBuffer* buffer) { return buffer->fThreshold; }

// One call of the output with the unread bytes: 0 bytes are left, -9 the
// buffer is empty (and compacted), else the output's own code. An output that
// takes nothing of a non-empty buffer answers -2 (it would block).
int32_t TWriterBuffer_Flush(TWriterOutput* output, TWriterBuffer* buffer);

// ---- Formatter -------------------------------------------------------------------------
struct TWriterFormatter;

// 0 the item is formatted, -2 the buffer reached its threshold first (call
// again with the same item after a flush), -9 formatted and the last one,
// else an error code.
using TWriterFormatProc = int32_t (*)(TWriterFormatter* formatter, void* item, TWriterBuffer* buffer);
using TWriterFormatterTidyProc = void (*)(TWriterFormatter* formatter);

struct TWriterFormatterClass {
    TWriterFormatProc fFormat;
    TWriterFormatterTidyProc fTidy;  // may be nil
};

// Formatters embed this first in their own record.
struct TWriterFormatter {
    const TWriterFormatterClass* fClass;
};

tova_bool TWriterFormatterClass_Init(TWriterFormatterClass* cls, TWriterFormatProc format,
                                     TWriterFormatterTidyProc tidy);
void TWriterFormatterClass_Finalize(TWriterFormatterClass* cls);
tova_bool TWriterFormatter_Init(TWriterFormatter* formatter, const TWriterFormatterClass* cls);
void TWriterFormatter_Tidy(TWriterFormatter* formatter);

// ---- Writer ----------------------------------------------------------------------------
enum class TWriter_State : uint8_t {
    TOVA_WRITER_ST_GENERATE = 0,
    TOVA_WRITER_ST_FORMAT = 1,
    TOVA_WRITER_ST_FLUSH = 2,
    TOVA_WRITER_ST_DONE = 3,
};

inline constexpr uint32_t TOVA_WRITER_STATE_MASK = 0xFF;
inline constexpr uint32_t TOVA_WRITER_FLAG_EOF = 0x100;  // the generator has given its last item

struct TWriter {
    uint32_t fFlags;  // low byte the state, TOVA_WRITER_FLAG_EOF
    TWriterGenerator* fGenerator;
    TWriterFormatter* fFormatter;
    TWriterBuffer fBuffer;
};

inline TWriter_State TWriter_GetState(const TWriter* writer)
{
    return TWriter_State(writer->fFlags & TOVA_WRITER_STATE_MASK);
}

// Both required; a buffer of 4096 bytes (blocks of 2048, threshold 4096).
// Owners may lower fBuffer's threshold and block size afterwards.
tova_bool TWriter_Init(TWriter* writer, TWriterGenerator* generator, TWriterFormatter* formatter);
tova_bool TWriter_InitIn(TWriter* writer, TWriterGenerator* generator, TWriterFormatter* formatter,
                         const TWriterMemory* memory);
// -9 finished, -2 the slice ended or the output would block (run again), -6
// out of memory, -1 any other failure. A negative slice has no limit.
int32_t TWriter_Run(TWriter* writer, TWriterOutput* output, int32_t slice_ms);
void TWriter_Tidy(TWriter* writer);
