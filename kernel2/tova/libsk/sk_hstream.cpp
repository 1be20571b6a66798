// Host streams: the handle calls, the memory stream and the buffer view.
#include "tova/libsk/sk_hstream.h"

#include "kernel/tova/libsk/sk_linear_buffer.h"

#include <algorithm>
#include <cstring>

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// The procedures sit at the start of the block and the implementation THSTREAM_HEADER_BYTES after
// it. With 8-byte pointers that is 24 bytes; with 4-byte pointers 12 is rounded up to 16.
THStreamProcs* Procs(void* block) { return static_cast<THStreamProcs*>(block); }
void* ImplOf(void* block) { return static_cast<uint8_t*>(block) + THSTREAM_HEADER_BYTES; }
// Reads the first word of the implementation as its table pointer, so fOps must stay the first
// member of every stream record.
const THStreamOps* OpsOf(void* impl) { return *static_cast<const THStreamOps* const*>(impl); }

// Runs one slot between the handle's lock and unlock.
template <typename Call>
int32_t WithStream(THStream self, Call call)
{
    // A nil stream asserts and then answers THSTREAM_ERROR without running the slot, so callers
    // must preset whatever the slot would have filled in.
    TOVA_ASSERT_MSG(self, "self");
    if (!self)
        return THSTREAM_ERROR;
    void* block = tova_std_handle_lock(self);
    void* impl = ImplOf(block);
    if (Procs(block)->fLock)
        Procs(block)->fLock(impl);
    // The table is read after the lock procedure has run. A nil table or an empty slot only
    // changes the result; the unlock procedure and the handle unlock below still run.
    const THStreamOps* ops = OpsOf(impl);
    const int32_t result = ops ? call(ops, impl) : THSTREAM_NOTSUPPORTED;
    if (Procs(block)->fUnlock)
        Procs(block)->fUnlock(impl);
    tova_std_handle_unlock(self);
    return result;
}

// Asking for 0 bytes and getting 0 is THSTREAM_OK; getting 3 of 5 is THSTREAM_PARTIAL.
int32_t Result(int32_t done, int32_t asked) { return done == asked ? THSTREAM_OK : THSTREAM_PARTIAL; }

int32_t LockBuf(THStream self, void** out_ptr, int32_t* out_length, tova_bool* out_final, int32_t side)
{
    // The slots write through their out pointers unchecked, so they get these locals and the
    // caller's pointers may be nil. The presets are also what the caller sees when no slot ran:
    // nil, 0 and false.
    void* ptr = nullptr;
    int32_t length = 0;
    tova_bool final = tova_false;
    const int32_t r = WithStream(self, [&](const THStreamOps* ops, void* impl) {
        return ops->fLockBuf ? ops->fLockBuf(impl, &ptr, &length, &final, side) : THSTREAM_NOTSUPPORTED;
    });
    if (out_ptr)
        *out_ptr = ptr;
    if (out_length)
        *out_length = length;
    if (out_final)
        *out_final = final;
    return r;
}

int32_t UnlockBuf(THStream self, int32_t side, void* ptr, int32_t length, tova_bool final)
{
    return WithStream(self, [&](const THStreamOps* ops, void* impl) {
        return ops->fUnlockBuf ? ops->fUnlockBuf(impl, side, ptr, length, final) : THSTREAM_NOTSUPPORTED;
    });
}

int32_t Seek(THStream self, int32_t offset, int32_t type, int32_t* out_position, int32_t side)
{
    int32_t position = 0;
    const int32_t r = WithStream(self, [&](const THStreamOps* ops, void* impl) {
        return ops->fSeek ? ops->fSeek(impl, offset, type, &position, side) : THSTREAM_NOTSUPPORTED;
    });
    if (out_position)
        *out_position = position;
    return r;
}

int32_t NotSupported(void*) { return THSTREAM_NOTSUPPORTED; }

}  // namespace

THStream THStream_New(void* arg, int32_t impl_size, THStreamInitProc init)
{
    if (!init || impl_size < 0)
        return tova_handle_nil;
    const THStream h = tova_std_handle_zeroalloc(THSTREAM_HEADER_BYTES + impl_size);
    if (!h)
        return tova_handle_nil;
    // The three procedures are still nil here from the zeroed allocation, so calls skip them until
    // THStream_SetProcs.
    const tova_bool ok = init(static_cast<uint8_t*>(tova_std_handle_lock(h)) + THSTREAM_HEADER_BYTES, arg);
    tova_std_handle_unlock(h);
    // No tidy runs on this path, so an init that refuses must first release whatever it took.
    if (!ok) {
        tova_std_handle_free(h);
        return tova_handle_nil;
    }
    return h;
}

void THStream_SetProcs(THStream self, THStreamProc lock, THStreamProc unlock, THStreamProc tidy)
{
    TOVA_ASSERT_MSG(self, "self");
    if (!self)
        return;
    // All three are replaced at once; passing nil takes a procedure out again.
    THStreamProcs* procs = Procs(tova_std_handle_lock(self));
    *procs = {lock, unlock, tidy};
    tova_std_handle_unlock(self);
}

int32_t THStream_Read(THStream self, void* buffer, int32_t length, int32_t* out_count)
{
    int32_t count = 0;
    const int32_t r = WithStream(self, [&](const THStreamOps* ops, void* impl) {
        return ops->fRead ? ops->fRead(impl, buffer, length, &count) : THSTREAM_NOTSUPPORTED;
    });
    if (out_count)
        *out_count = count;
    return r;
}

int32_t THStream_Write(THStream self, const void* bytes, int32_t length, tova_bool final, int32_t* out_count)
{
    int32_t count = 0;
    const int32_t r = WithStream(self, [&](const THStreamOps* ops, void* impl) {
        return ops->fWrite ? ops->fWrite(impl, bytes, length, final, &count) : THSTREAM_NOTSUPPORTED;
    });
    if (out_count)
        *out_count = count;
    return r;
}

int32_t THStream_LockReadBuf(THStream self, void** out_ptr, int32_t* out_length, tova_bool* out_final)
{
    return LockBuf(self, out_ptr, out_length, out_final, THSTREAM_SIDE_READ);
}

int32_t THStream_LockWriteBuf(THStream self, void** out_ptr, int32_t* out_length, tova_bool* out_final)
{
    return LockBuf(self, out_ptr, out_length, out_final, THSTREAM_SIDE_WRITE);
}

// Unlocking consumes nothing. A reader that used the lent bytes moves past them with
// THStream_ReadSeek.
int32_t THStream_UnlockReadBuf(THStream self) { return UnlockBuf(self, THSTREAM_SIDE_READ, nullptr, 0, tova_false); }

// The arguments go to the slot as they are. The memory stream ignores them and counts the lent
// bytes as written only through THStream_WriteSeek.
int32_t THStream_UnlockWriteBuf(THStream self, void* ptr, int32_t length, tova_bool final)
{
    return UnlockBuf(self, THSTREAM_SIDE_WRITE, ptr, length, final);
}

int32_t THStream_ReadSeek(THStream self, int32_t offset, int32_t type, int32_t* out_position)
{
    return Seek(self, offset, type, out_position, THSTREAM_SIDE_READ);
}

int32_t THStream_WriteSeek(THStream self, int32_t offset, int32_t type, int32_t* out_position)
{
    return Seek(self, offset, type, out_position, THSTREAM_SIDE_WRITE);
}

int32_t THStream_Length(THStream self)
{
    return WithStream(self, [](const THStreamOps* ops, void* impl) {
        return ops->fLength ? ops->fLength(impl) : THSTREAM_NOTSUPPORTED;
    });
}

void THStream_Delete(THStream self)
{
    if (!self)
        return;
    // The lock and unlock procedures do not run here. A tidy procedure replaces the table's tidy,
    // so for a memory stream freeing the buffer then falls to that procedure.
    void* block = tova_std_handle_lock(self);
    void* impl = ImplOf(block);
    if (Procs(block)->fTidy) {
        Procs(block)->fTidy(impl);
    } else {
        TStreamImpl_Tidy(impl);
    }
    tova_std_handle_unlock(self);
    tova_std_handle_free(self);
}

void THStream_ReportIllegalSeek(int32_t type) { LinearBuffer_ReportIllegalSeek(type); }

// ---- Memory stream ---------------------------------------------------------------------

namespace {

THMemStream* Mem(void* impl) { return static_cast<THMemStream*>(impl); }

// Takes n unread bytes; an emptied stream starts again at the buffer's start.
void MemConsume(THMemStream* m, int32_t n)
{
    LinearBuffer_Take(&m->fReadOff, &m->fWriteOff, n);
    // The total keeps growing when the offsets go back to the start, which is why seeks report it
    // as the position.
    m->fReadTotal += n;
}

int32_t MemRead(void* impl, void* buffer, int32_t length, int32_t* out_count)
{
    THMemStream* m = Mem(impl);
    // The outer max turns a negative length into 0. Without a buffer both offsets are 0, so n is 0
    // and the nil buffer handle is never locked.
    const int32_t n = std::max(0, std::min(length, m->fWriteOff - m->fReadOff));
    // A nil destination skips the copy but still consumes the bytes.
    if (n > 0 && buffer) {
        const auto* base = static_cast<const uint8_t*>(tova_std_vhandle_lock(m->fBuffer));
        std::memcpy(buffer, base + m->fReadOff, size_t(n));
        tova_std_vhandle_unlock(m->fBuffer);
    }
    MemConsume(m, n);
    *out_count = n;
    return Result(n, std::max(length, 0));
}

int32_t MemWrite(void* impl, const void* bytes, int32_t length, tova_bool final, int32_t* out_count)
{
    THMemStream* m = Mem(impl);
    *out_count = 0;
    // Once final, even an empty write is refused; only emptying the stream or replacing or freeing
    // its buffer opens it again.
    if (m->fFinal)
        return THSTREAM_FINAL;
    length = std::max(length, 0);
    int32_t n = 0;
    if (length > 0 && m->fBuffer) {
        auto* base = static_cast<uint8_t*>(tova_std_vhandle_lock(m->fBuffer));
        n = LinearBuffer_Put(base, &m->fReadOff, &m->fWriteOff, m->fCapacity, bytes, length);
        tova_std_vhandle_unlock(m->fBuffer);
        m->fWriteTotal += n;
    }
    // The final flag is taken only when all the bytes went in. After a partial write the caller
    // can send the rest with final set again; an empty write with final simply closes the stream.
    if (final && n == length)
        m->fFinal = tova_true;
    *out_count = n;
    return Result(n, length);
}

int32_t MemLockBuf(void* impl, void** out_ptr, int32_t* out_length, tova_bool* out_final, int32_t side)
{
    THMemStream* m = Mem(impl);
    if (!m->fBuffer)
        return THSTREAM_ERROR;
    // The buffer stays locked on return, for THSTREAM_PARTIAL as well as THSTREAM_OK, so both need
    // the matching unlock call. Only THSTREAM_ERROR above leaves nothing to unlock.
    auto* base = static_cast<uint8_t*>(tova_std_vhandle_lock(m->fBuffer));
    *out_final = m->fFinal;
    if (side == THSTREAM_SIDE_READ) {
        *out_ptr = base + m->fReadOff;
        *out_length = m->fWriteOff - m->fReadOff;
        return THSTREAM_OK;
    }
    // For a buffer of 100 bytes the capacity is 99 and the threshold 25. With the write offset at
    // 80 the room is 19, so the unread bytes move to the start first; if the read offset was 70,
    // 10 bytes remain and the room grows to 89. Addresses taken before the move no longer match
    // the offsets.
    if (m->fCapacity - m->fWriteOff < m->fThreshold)
        LinearBuffer_Compact(base, &m->fReadOff, &m->fWriteOff);
    *out_ptr = base + m->fWriteOff;
    *out_length = m->fCapacity - m->fWriteOff;
    return *out_length == 0 ? THSTREAM_PARTIAL : THSTREAM_OK;
}

// Both sides lock the same buffer handle, so one unlock serves either and the side does not
// matter.
int32_t MemUnlockBuf(void* impl, int32_t, void*, int32_t, tova_bool)
{
    if (Mem(impl)->fBuffer)
        tova_std_vhandle_unlock(Mem(impl)->fBuffer);
    return THSTREAM_OK;
}

int32_t MemSeek(void* impl, int32_t offset, int32_t type, int32_t* out_position, int32_t side)
{
    THMemStream* m = Mem(impl);
    const bool read = side == THSTREAM_SIDE_READ;
    int32_t result = LinearBuffer_SeekCheck(offset, type);
    if (result == THSTREAM_OK && read) {
        // Skipping past the unread bytes stops at their end. With 4 unread and an offset of 10, 4
        // are consumed and the result is THSTREAM_PARTIAL.
        const int32_t n = std::min(offset, m->fWriteOff - m->fReadOff);
        MemConsume(m, n);
        result = Result(n, offset);
    } else if (result == THSTREAM_OK) {
        // Commits bytes the caller put into a locked write buffer.
        const int32_t n = std::min(offset, std::max(0, m->fCapacity - m->fWriteOff));
        m->fWriteOff += n;
        m->fWriteTotal += n;
        result = Result(n, offset);
    }
    *out_position = read ? m->fReadTotal : m->fWriteTotal;
    // The position counts bytes since the stream was last emptied, not an offset in the buffer,
    // and it is reported for a refused seek too.
    return result;
}

int32_t MemLength(void* impl) { return Mem(impl)->fWriteOff - Mem(impl)->fReadOff; }

// The buffer and its bytes stay; only the bookkeeping is cleared.
void MemEmpty(THMemStream* m)
{
    m->fReadOff = m->fWriteOff = 0;
    m->fReadTotal = m->fWriteTotal = 0;
    m->fFinal = tova_false;
}

// Can be called repeatedly or without a buffer. Zero capacity and offsets leave a stream that
// reads as empty and has no room, so later calls need no special case.
void MemFree(THMemStream* m)
{
    if (m->fBuffer)
        tova_std_vhandle_free(m->fBuffer);
    m->fBuffer = tova_vhandle_nil;
    m->fCapacity = m->fThreshold = 0;
    // Clears only the two buffer bits: 0x77 goes back to 0x74, the created value.
    m->fFlags &= ~THMEMSTREAM_FLAG_BUFFER;
    MemEmpty(m);
}

void MemTidy(void* impl) { MemFree(Mem(impl)); }

// The memory stream's own calls reach its record through the handle.
template <typename Call>
void WithMem(THStream self, Call call)
{
    // The implementation is taken for a THMemStream without a check, so the handle must be a
    // memory stream. Unlike WithStream, this does not run the lock and unlock procedures.
    TOVA_ASSERT_MSG(self, "self");
    if (!self)
        return;
    call(Mem(ImplOf(tova_std_handle_lock(self))));
    tova_std_handle_unlock(self);
}

}  // namespace

void THMemStream_InitOps(THStreamOps* ops)
{
    // Clearing comes first because the table may hold anything on entry.
    OpsTable_Clear(ops);
    ops->fRead = MemRead;
    ops->fWrite = MemWrite;
    ops->fReserved = NotSupported;
    ops->fLockBuf = MemLockBuf;
    ops->fUnlockBuf = MemUnlockBuf;
    ops->fSeek = MemSeek;
    ops->fLength = MemLength;
    ops->fTidy = MemTidy;
}

const THStreamOps* THMemStream_Ops()
{
    // Built once, on the first call. Streams keep a pointer to the table, so it has to last as
    // long as they do, which a static does.
    static const THStreamOps ops = [] {
        THStreamOps o{};
        THMemStream_InitOps(&o);
        return o;
    }();
    return &ops;
}

tova_bool THMemStream_Initialize(void* impl, void* ops)
{
    // Only the table pointer and the flags are set; the rest relies on the zeroed allocation,
    // which means no buffer, offsets 0 and not final.
    TStreamImpl_Init(impl, static_cast<const THStreamOps*>(ops));
    Mem(impl)->fFlags = THSTREAM_FLAGS_CREATED;
    return tova_true;
}

THStream THStream_NewMemory(const THStreamOps* ops, int32_t size)
{
    // The const is cast away only to fit the untyped argument; the initialiser puts it back.
    THStream h = THStream_New(const_cast<THStreamOps*>(ops), int32_t(sizeof(THMemStream)), THMemStream_Initialize);
    if (h && !THStream_AllocBuffer(h, size)) {
        // The stream is already initialised at this point, so it goes through the full delete
        // rather than a bare handle free.
        THStream_Delete(h);
        h = tova_handle_nil;
    }
    return h;
}

tova_bool THStream_AllocBuffer(THStream self, int32_t size)
{
    tova_bool ok = tova_false;
    WithMem(self, [&](THMemStream* m) {
        // The old buffer goes first, so a failure below loses the old contents too.
        MemFree(m);
        // Returns from the lambda only; WithMem still unlocks the handle.
        if (size < 1)
            return;
        m->fBuffer = tova_std_vhandle_zeroalloc(size);
        if (!m->fBuffer)
            return;
        // A size of 64 gives capacity 63 and threshold 16. A size of 1 is accepted but leaves no
        // room at all, so any write of bytes is partial.
        m->fCapacity = size - 1;
        m->fThreshold = size / 4;
        m->fFlags |= THMEMSTREAM_FLAG_BUFFER;
        ok = tova_true;
    });
    return ok;
}

void THStream_FreeBuffer(THStream self)
{
    WithMem(self, [](THMemStream* m) { MemFree(m); });
}

void THStream_ResetBuffer(THStream self)
{
    // Buffer, capacity and threshold are kept, so the stream can be filled again at once.
    WithMem(self, [](THMemStream* m) { MemEmpty(m); });
}

// ---- Buffer view -----------------------------------------------------------------------

namespace {

THBufStream* Buf(void* impl) { return static_cast<THBufStream*>(impl); }

int32_t BufRead(void* impl, void* buffer, int32_t length, int32_t* out_count)
{
    THBufStream* b = Buf(impl);
    // Same clamping as in MemRead, but the read offset only moves forward and never returns to the
    // start, as the bytes belong to the caller.
    const int32_t n = std::max(0, std::min(length, b->fEndOff - b->fReadOff));
    if (n > 0 && buffer)
        std::memcpy(buffer, b->fBase + b->fReadOff, size_t(n));
    b->fReadOff += n;
    *out_count = n;
    return Result(n, std::max(length, 0));
}

// The count is left alone; THStream_Write presets it to 0, so its caller still gets a defined
// value.
int32_t BufWrite(void*, const void*, int32_t, tova_bool, int32_t*) { return THSTREAM_NOTSUPPORTED; }

int32_t BufLockBuf(void* impl, void** out_ptr, int32_t* out_length, tova_bool* out_final, int32_t side)
{
    // There is no write side to lend. The const cast below only fits the shared signature, and the
    // lent bytes must not be written.
    if (side != THSTREAM_SIDE_READ)
        return THSTREAM_NOTSUPPORTED;
    THBufStream* b = Buf(impl);
    *out_ptr = const_cast<uint8_t*>(b->fBase) + b->fReadOff;
    *out_length = b->fEndOff - b->fReadOff;
    *out_final = b->fFinal;
    return THSTREAM_OK;
}

// Lending took no lock, so there is nothing to undo.
int32_t BufUnlockBuf(void*, int32_t, void*, int32_t, tova_bool) { return THSTREAM_OK; }

int32_t BufSeek(void* impl, int32_t offset, int32_t type, int32_t* out_position, int32_t)
{
    THBufStream* b = Buf(impl);
    int32_t result = THSTREAM_OK;
    // Only relative seeks are known; absolute ones and those from the end are refused without
    // moving.
    if (type != THSTREAM_SEEK_CUR) {
        TOVA_ASSERT_MSG(type == THSTREAM_SEEK_CUR, "type == 1");
        THStream_ReportIllegalSeek(type);
        result = THSTREAM_ERROR;
    } else if (offset < 0) {
        TOVA_ASSERT_MSG(offset >= 0, "in_offset >= 0");
        result = THSTREAM_ERROR;
    } else {
        // With end 10 and the read offset at 8, an offset of 5 moves 2 bytes, answers
        // THSTREAM_PARTIAL and reports position 10.
        const int32_t n = std::min(offset, b->fEndOff - b->fReadOff);
        b->fReadOff += n;
        result = Result(n, offset);
    }
    *out_position = b->fReadOff;
    return result;
}

int32_t BufLength(void* impl) { return Buf(impl)->fEndOff - Buf(impl)->fReadOff; }

// The view owns no memory, so nothing is freed.
void BufTidy(void*) {}

}  // namespace

void THBufStream_InitOps(THStreamOps* ops)
{
    OpsTable_Clear(ops);
    ops->fRead = BufRead;
    ops->fWrite = BufWrite;
    ops->fReserved = NotSupported;
    ops->fLockBuf = BufLockBuf;
    ops->fUnlockBuf = BufUnlockBuf;
    ops->fSeek = BufSeek;
    ops->fLength = BufLength;
    ops->fTidy = BufTidy;
}

tova_bool THBufStream_Initialize(void* impl, void* ops)
{
    // Until THStream_SetBuffer is called the zeroed record has no base and both offsets at 0, so
    // reads yield no bytes.
    TStreamImpl_Init(impl, static_cast<const THStreamOps*>(ops));
    Buf(impl)->fFlags = THSTREAM_FLAGS_CREATED;
    return tova_true;
}

tova_bool THStream_SetBuffer(THStream self, const void* buffer, int32_t length, int32_t end)
{
    TOVA_ASSERT_MSG(self, "self");
    if (!self)
        return tova_false;
    tova_bool ok = tova_true;
    THBufStream* b = Buf(ImplOf(tova_std_handle_lock(self)));
    // The whole record is overwritten in both assignments, so the table pointer has to be carried
    // over or the stream would lose its operations. For a nil buffer, length and end are ignored.
    if (!buffer) {
        *b = {b->fOps, THSTREAM_FLAGS_CREATED, 0, 0, tova_false, nullptr, 0};
    } else if (end < 0 || end > length) {
        // A bad range leaves the earlier view as it was. In the accepted case reading starts at 0
        // and the final flag is set, since no more bytes can arrive.
        TOVA_ASSERT_MSG(end >= 0 && end <= length, "in_wpos <= in_buflen");
        ok = tova_false;
    } else {
        *b = {b->fOps, b->fFlags | THBUFSTREAM_FLAG_BUFFER, 0, end, tova_true, static_cast<const uint8_t*>(buffer),
              length};
    }
    tova_std_handle_unlock(self);
    return ok;
}

}  // namespace tova2
