// The PDF package's output pipeline: a ring buffer over a growable block, a
// generator that yields items, a formatter that turns them into bytes and a
// sink that takes the bytes, run in time-limited passes.
//
// The machinery is the first line's (its ring buffer, grow buffer and writer);
// what is this line's own is the memory the writer buffer lives in (this
// line's manager, under the plug-in category) and the names and checks the
// package calls them by.
#pragma once

#include "tova/libtova/tova_base.h"

#include "kernel/tova/libtova/coll/tova_coll_buffer.h"
#include "kernel/tova/libtova/reader/tova_writer.h"

namespace tova2 {

using ::TGrowBuffer;
using ::TGrowBufferLockProc;
using ::TGrowBufferResizeProc;
using ::TRingBuffer;
using ::TWriterFormatProc;
using ::TWriterFormatterClass;
using ::TWriterFormatterTidyProc;
using ::TWriterGenerateProc;
using ::TWriterLockProc;
using ::TWriterWriteProc;
using TWriterSink = ::TWriterOutput;
using TWriterFormatClass = ::TWriterFormatterClass;

// This line's own records, so that its operations of the first line's names
// are the ones a call on them picks.
struct TWriterBuffer : ::TWriterBuffer {};
struct TWriter : ::TWriter {};
struct TWriterGenerator : ::TWriterGenerator {};
struct TWriterFormatter : ::TWriterFormatter {};

// ---- Ring buffer ---------------------------------------------------------------------
// The common move: cur goes to delta (mode 0), cur + delta (1) or tail +
// delta (2), kept inside head..tail; answers the offset before it was kept.
int32_t TRingBuffer_Seek(int32_t in_head, int32_t in_tail, int32_t* inout_cur_off, int32_t in_delta, int32_t in_mode);
inline int32_t TRingBuffer_SeekRead(TRingBuffer* rb, int32_t delta, int32_t mode)
{
    return ::TRingBuffer_AdvanceRead(rb, delta, mode);
}
inline int32_t TRingBuffer_SeekWrite(TRingBuffer* rb, int32_t delta, int32_t mode)
{
    return ::TRingBuffer_AdvanceWrite(rb, delta, mode);
}
inline tova_bool TRingBuffer_Attach(TRingBuffer* rb, void* buffer, int32_t length, tova_bool reset)
{
    return ::TRingBuffer_SetBuffer(rb, buffer, length, reset);
}
using ::TRingBuffer_Compact;
using ::TRingBuffer_ReadOffset;
using ::TRingBuffer_ReadRemain;
inline void TRingBuffer_Clear(TRingBuffer* rb) { ::TRingBuffer_Initialize(rb); }

// ---- Growable buffer -----------------------------------------------------------------
inline tova_bool TGrowBuffer_Init(TGrowBuffer* gb, void* user, TGrowBufferLockProc lock, TGrowBufferResizeProc resize,
                                  int32_t capacity, int32_t granularity)
{
    return ::TGrowBuffer_Initialize(gb, user, lock, resize, capacity, granularity);
}
// Over one of this line's vhandles; the capacity starts at its size.
tova_bool TGrowBuffer_InitHandle(TGrowBuffer* gb, tova_vhandle handle, int32_t granularity);
using ::TGrowBuffer_Reserve;

// ---- Writer buffer, sink, generator, formatter ---------------------------------------
// A block of `size` bytes growing by size / 2; flushed once more than `size`
// bytes are in it.
tova_bool TWriterBuffer_Init(TWriterBuffer* wb, int32_t size);
inline void TWriterBuffer_Tidy(TWriterBuffer* wb) { ::TWriterBuffer_Tidy(wb); }
// 0 bytes remain, -9 all written (buffer compacted), else the sink's error.
using ::TWriterBuffer_Flush;
// What a writer flushes at and grows by.
inline void TWriterBuffer_SetFlushSize(::TWriterBuffer* wb, int32_t size) { wb->fThreshold = size; }
void TWriterBuffer_SetGranularity(::TWriterBuffer* wb, int32_t granularity);

inline tova_bool TWriterSink_Init(TWriterSink* sink, void* user, TWriterWriteProc write)
{
    return ::TWriterOutput_Init(sink, user, write);
}
tova_bool TWriterGenerator_Init(TWriterGenerator* gen, void* user, TWriterGenerateProc generate, TWriterLockProc lock);
tova_bool TWriterFormatter_Init(TWriterFormatter* fmt, const TWriterFormatClass* cls);
// The delete procedure may be nil.
tova_bool TWriterFormatClass_Init(TWriterFormatClass* cls, TWriterFormatProc format, TWriterFormatterTidyProc del);
inline void TWriterFormatter_Delete(::TWriterFormatter* fmt) { ::TWriterFormatter_Tidy(fmt); }

// ---- Writer --------------------------------------------------------------------------
using ::TWriter_State;
using ::TOVA_WRITER_FLAG_EOF;
// Both required; a 4096-byte writer buffer; state 0.
tova_bool TWriter_Init(TWriter* w, TWriterGenerator* generator, TWriterFormatter* formatter);
inline void TWriter_Tidy(TWriter* w) { ::TWriter_Tidy(w); }
// -9 all output reached the sink, -2 the time ran out (run again), -6
// memory, -1 any other failure; a negative limit has none.
inline int32_t TWriter_Run(TWriter* w, TWriterSink* sink, int32_t limit_ms) { return ::TWriter_Run(w, sink, limit_ms); }

}  // namespace tova2
