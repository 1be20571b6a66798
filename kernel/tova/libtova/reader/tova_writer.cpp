// Writer: generator, formatter, writer buffer and the time-sliced run loop.
#include "tova/libtova/reader/tova_writer.h"

#include <cstring>

#include "tova/libtova/tank/tova_memory.h"

// Reports name this module rather than the file, and execution goes on.
#define TOVA_WRITER_ASSERT(expr)                                                      \
    do {                                                                              \
        if (!(expr))                                                                  \
            tovaDebugAssertFailPeer(#expr, "tova_reader", __LINE__, nullptr, nullptr); \
    } while (0)

namespace {

using State = TWriter_State;

// The sum is made in 64 bits, so an n near INT32_MAX does not overflow before the division. 50
// gives 81 / 32 = 2 blocks, so 64; 2048 stays 2048.
int32_t RoundUp32(int32_t n) { return int32_t((int64_t(n) + 31) / 32 * 32); }

// Replaces the low byte alone, so TOVA_WRITER_FLAG_EOF outlives a change of state: 0x101 (last
// item, FORMAT) becomes 0x102 on the way to FLUSH.
void SetState(TWriter* writer, State state)
{
    writer->fFlags = (writer->fFlags & ~TOVA_WRITER_STATE_MASK) | uint32_t(state);
}

// What a run answers for a code that ended it.
int32_t RunResult(int32_t code, State state)
{
    if (code == TOVA_E_WOULDBLOCK || code == TOVA_E_NOMEM) return code;
    if (code == TOVA_E_EOF && state == State::TOVA_WRITER_ST_DONE) return code;
    return TOVA_E_GENERIC;
}

}  // namespace

// ---- Output and generator --------------------------------------------------------------
tova_bool TWriterOutput_Init(TWriterOutput* output, void* user_data, TWriterWriteProc write)
{
    output->fUserData = user_data;
    output->fWrite = write;
    return write != nullptr;
}

void TWriterOutput_Tidy(TWriterOutput* /*output*/) {}

tova_bool TWriterGenerator_Init(TWriterGenerator* generator, void* user_data, TWriterGenerateProc generate,
                                TWriterLockProc lock)
{
    generator->fUserData = user_data;
    generator->fGenerate = generate;
    generator->fLock = lock;
    return generate != nullptr && lock != nullptr;
}

void TWriterGenerator_Tidy(TWriterGenerator* /*generator*/) {}

// ---- Writer buffer ---------------------------------------------------------------------
namespace {

tova_vhandle Tank_Alloc(int32_t size)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_ANONYMOUS);
    return tova_std_vhandle_alloc(size);
}

void Tank_Free(tova_vhandle handle) { tova_std_vhandle_free(handle); }

// The grow buffer knows its block by an owner pointer. That word holds the handle's id, put there
// by TWriterBuffer_InitIn, and is no address to dereference.
tova_vhandle OwnerHandle(void* owner) { return tova_vhandle{uint32_t(reinterpret_cast<uintptr_t>(owner))}; }

void* Tank_Lock(void* owner, tova_bool lock)
{
    if (lock) return tova_std_vhandle_lock(OwnerHandle(owner));
    tova_std_vhandle_unlock(OwnerHandle(owner));
    return nullptr;
}

// Just success comes back, no new handle, so the id in the owner word and in fHandle has to stay
// good across a resize even when the block moves.
tova_bool Tank_Resize(void* owner, int32_t new_size)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_ANONYMOUS);
    return tova_std_vhandle_realloc(OwnerHandle(owner), new_size);
}

constexpr TWriterMemory kTankMemory{Tank_Alloc, Tank_Free, Tank_Lock, Tank_Resize};

}  // namespace

tova_bool TWriterBuffer_Init(TWriterBuffer* buffer, int32_t size)
{
    return TWriterBuffer_InitIn(buffer, size, &kTankMemory);
}

// Fields are filled in before the first check, so a buffer whose setup failed can still go to
// TWriterBuffer_Tidy. A size of 0 ends that way on purpose: nothing is allocated and the handle
// stays nil, but fGrow is not set up, so such a buffer must not be reserved or locked.
tova_bool TWriterBuffer_InitIn(TWriterBuffer* buffer, int32_t size, const TWriterMemory* memory)
{
    buffer->fMemory = memory;
    buffer->fHandle = tova_vhandle_nil;
    TRingBuffer_Initialize(&buffer->fRing);
    buffer->fFinalFlush = tova_false;
    buffer->fThreshold = size;
    if (size <= 0 || memory == nullptr) return tova_false;
    buffer->fHandle = memory->fAlloc(size);
    if (!buffer->fHandle) return tova_false;
    // The manager may hand out more than asked; growth counts from what was asked.
    if (!TGrowBuffer_Initialize(&buffer->fGrow, reinterpret_cast<void*>(uintptr_t(buffer->fHandle.fId)), memory->fLock,
                                memory->fResize, size, RoundUp32((size + 1) / 2))) {
        // The block is freed here, and the nil handle keeps a later TWriterBuffer_Tidy from
        // freeing it again.
        memory->fFree(buffer->fHandle);
        buffer->fHandle = tova_vhandle_nil;
        return tova_false;
    }
    return tova_true;
}

void TWriterBuffer_Tidy(TWriterBuffer* buffer)
{
    if (buffer->fHandle) buffer->fMemory->fFree(buffer->fHandle);
    buffer->fHandle = tova_vhandle_nil;
    TRingBuffer_Initialize(&buffer->fRing);
}

tova_bool TWriterBuffer_Reserve(TWriterBuffer* buffer, int32_t need)
{
    // The grow policy may also shrink; never below what is buffered.
    if (need < buffer->fRing.fWriteOff) need = buffer->fRing.fWriteOff;
    return TGrowBuffer_Reserve(&buffer->fGrow, need);
}

uint8_t* TWriterBuffer_Lock(TWriterBuffer* buffer)
{
    auto* block = static_cast<uint8_t*>(TGrowBuffer_Lock(&buffer->fGrow));
    // The address is refreshed at each lock because the block may have moved since the last one; a
    // TWriterBuffer_Ptr taken before that is stale.
    TRingBuffer_SetBuffer(&buffer->fRing, block, TGrowBuffer_Capacity(&buffer->fGrow), tova_false);
    return block;
}

void TWriterBuffer_Unlock(TWriterBuffer* buffer) { TGrowBuffer_Unlock(&buffer->fGrow); }

void TWriterBuffer_Commit(TWriterBuffer* buffer, int32_t written)
{
    TRingBuffer_AdvanceWrite(&buffer->fRing, written, TOVA_SEEK_CUR);
    TWriterBuffer_Unlock(buffer);
}

tova_bool TWriterBuffer_Write(TWriterBuffer* buffer, const void* bytes, int32_t length)
{
    if (length <= 0) return tova_true;
    // 2147483000 buffered bytes plus 1000 are past INT32_MAX and are refused, where a 32-bit sum
    // would overflow.
    if (int64_t(buffer->fRing.fWriteOff) + length > INT32_MAX) return tova_false;
    if (!TWriterBuffer_Reserve(buffer, buffer->fRing.fWriteOff + length)) return tova_false;
    TWriterBuffer_Lock(buffer);
    memcpy(TWriterBuffer_Ptr(buffer), bytes, size_t(length));
    TWriterBuffer_Commit(buffer, length);
    return tova_true;
}

// The lock is held across the output's call and released on both ways out, so an output must not
// reserve room in this same buffer from inside its call.
int32_t TWriterBuffer_Flush(TWriterOutput* output, TWriterBuffer* buffer)
{
    TWriterBuffer_Lock(buffer);
    TRingBuffer* ring = &buffer->fRing;
    const int32_t unread = TRingBuffer_ReadRemain(ring);
    int32_t written = 0;
    // The output is called even when nothing is unread, with a length of 0. A document whose last
    // flush finds an empty buffer still ends through this call.
    const int32_t code = output->fWrite(output->fUserData, ring->fBuffer + ring->fReadOff, unread, &written);
    // On a nonzero code `written` is ignored and the read offset stays, so the next flush offers
    // the same bytes again.
    if (code != 0) {
        TWriterBuffer_Unlock(buffer);
        // -9 is this function's own "emptied"; from the output it would pass for
        // success with the bytes still unwritten.
        return code == TOVA_E_EOF ? TOVA_E_GENERIC : code;
    }
    // An output that claims more than it was given must not move the read offset
    // past the buffered bytes.
    TOVA_WRITER_ASSERT(written >= 0 && written <= unread);
    if (written < 0) written = 0;
    if (written > unread) written = unread;
    TRingBuffer_AdvanceRead(ring, written, TOVA_SEEK_CUR);
    int32_t result = 0;
    // Tested before `written == 0`, so an empty buffer counts as emptied and not as blocked. If 60
    // of 100 bytes were taken, the result is 0 and the next call offers the last 40.
    if (TRingBuffer_ReadRemain(ring) == 0) {
        TRingBuffer_Compact(ring);
        result = TOVA_E_EOF;
    } else if (written == 0) {
        // Taking nothing and asking for more would spin an unlimited run forever.
        result = TOVA_E_WOULDBLOCK;
    }
    TWriterBuffer_Unlock(buffer);
    return result;
}

// ---- Formatter -------------------------------------------------------------------------
tova_bool TWriterFormatterClass_Init(TWriterFormatterClass* cls, TWriterFormatProc format,
                                     TWriterFormatterTidyProc tidy)
{
    cls->fFormat = format;
    cls->fTidy = tidy;
    return format != nullptr;
}

void TWriterFormatterClass_Finalize(TWriterFormatterClass* /*cls*/) {}

tova_bool TWriterFormatter_Init(TWriterFormatter* formatter, const TWriterFormatterClass* cls)
{
    formatter->fClass = cls;
    return cls != nullptr;
}

void TWriterFormatter_Tidy(TWriterFormatter* formatter)
{
    if (formatter->fClass && formatter->fClass->fTidy) formatter->fClass->fTidy(formatter);
}

// ---- Writer ----------------------------------------------------------------------------
tova_bool TWriter_Init(TWriter* writer, TWriterGenerator* generator, TWriterFormatter* formatter)
{
    return TWriter_InitIn(writer, generator, formatter, &kTankMemory);
}

tova_bool TWriter_InitIn(TWriter* writer, TWriterGenerator* generator, TWriterFormatter* formatter,
                         const TWriterMemory* memory)
{
    writer->fFlags = uint32_t(State::TOVA_WRITER_ST_GENERATE);
    writer->fGenerator = generator;
    writer->fFormatter = formatter;
    TWriterBuffer_InitIn(&writer->fBuffer, 0, memory);  // a harmless empty buffer until the real one is made
    if (!generator || !formatter || !formatter->fClass || !formatter->fClass->fFormat) return tova_false;
    return TWriterBuffer_InitIn(&writer->fBuffer, 4096, memory);
}

void TWriter_Tidy(TWriter* writer) { TWriterBuffer_Tidy(&writer->fBuffer); }

// Each turn of the loop does one step. An item passes through GENERATE and FORMAT; a full buffer
// puts FLUSH in between, which leads back to FORMAT. The state lives in the writer, so after a
// step that blocked or failed the next run repeats that step.
int32_t TWriter_Run(TWriter* writer, TWriterOutput* output, int32_t slice_ms)
{
    const uint32_t start = tovaGetTickCountPeer();
    TWriterGenerator* generator = writer->fGenerator;
    TWriterFormatter* formatter = writer->fFormatter;
    TWriterBuffer* buffer = &writer->fBuffer;
    for (;;) {
        const State state = TWriter_GetState(writer);
        switch (state) {
        case State::TOVA_WRITER_ST_GENERATE: {
            int32_t code = generator->fGenerate(generator);
            if (code == TOVA_E_EOF) {
                // This code comes with an item. Clearing it sends the last item on to be
                // formatted, and the flag tells the FORMAT step that none follows.
                writer->fFlags |= TOVA_WRITER_FLAG_EOF;
                code = 0;
            }
            if (code != 0) return RunResult(code, state);
            SetState(writer, State::TOVA_WRITER_ST_FORMAT);
            break;
        }
        case State::TOVA_WRITER_ST_FORMAT: {
            // With a threshold of 4096, 4096 buffered bytes still format and 4097 flush first. The
            // item has not been touched, and FLUSH comes back here for it.
            if (TWriterBuffer_Buffered(buffer) > buffer->fThreshold) {
                SetState(writer, State::TOVA_WRITER_ST_FLUSH);
                break;
            }
            // The item is pinned only for the call: the formatter may allocate.
            void* item = generator->fLock(generator, tova_true);
            int32_t code = formatter->fClass->fFormat(formatter, item, buffer);
            // Unpinned before the code is looked at, so no way out below leaves the item locked.
            generator->fLock(generator, tova_false);
            // From a formatter this code means a full buffer, so it becomes a flush and does not
            // end the run, as the same code from the generator or the output does.
            if (code == TOVA_E_WOULDBLOCK) {
                SetState(writer, State::TOVA_WRITER_ST_FLUSH);
                break;
            }
            if (code == TOVA_E_EOF) {
                writer->fFlags |= TOVA_WRITER_FLAG_EOF;
                code = 0;
            }
            if (code != 0) return RunResult(code, state);
            if (!(writer->fFlags & TOVA_WRITER_FLAG_EOF)) {
                SetState(writer, State::TOVA_WRITER_ST_GENERATE);
            } else {
                // Set only once the last item is wholly formatted. If that item fills the buffer
                // midway, the flush runs without this mark and returns to FORMAT for the rest.
                buffer->fFinalFlush = tova_true;
                SetState(writer, State::TOVA_WRITER_ST_FLUSH);
            }
            break;
        }
        case State::TOVA_WRITER_ST_FLUSH: {
            const int32_t code = TWriterBuffer_Flush(output, buffer);
            // A result of 0 changes no state: the next turn, or the next run, flushes what is
            // left.
            if (code == TOVA_E_EOF) {
                SetState(writer, buffer->fFinalFlush ? State::TOVA_WRITER_ST_DONE : State::TOVA_WRITER_ST_FORMAT);
            } else if (code != 0) {
                return RunResult(code, state);
            }
            break;
        }
        case State::TOVA_WRITER_ST_DONE: return TOVA_E_EOF;
        default:
            TOVA_WRITER_ASSERT(state <= State::TOVA_WRITER_ST_DONE);
            return TOVA_E_GENERIC;
        }
        // Tested before the clock, so a run that finishes just as its slice ends reports the end.
        if (TWriter_GetState(writer) == State::TOVA_WRITER_ST_DONE) return TOVA_E_EOF;
        // The clock is read after a step, so a slice of 0 still gets one step done per run. The
        // unsigned difference survives a wrap of the tick counter: from 0xFFFFFFF0 to 0x10 is 32
        // ms.
        if (slice_ms >= 0 && tovaGetTickCountPeer() - start >= uint32_t(slice_ms)) return TOVA_E_WOULDBLOCK;
    }
}
