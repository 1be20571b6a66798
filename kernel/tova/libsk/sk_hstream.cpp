// Handle streams: the handle operations and the pipe, memory view, growable memory and socket classes.
#include "tova/libsk/sk_hstream.h"

#include "kernel/tova/libsk/sk_linear_buffer.h"

#include <algorithm>
#include <cstring>

#include "tova/libssl/tova_tcp_peer.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

// Sits at the front of the handle's block. The block is zeroed when made, so a null hook means
// there is none.
struct THStreamHead {
    THStreamHook fLock;
    THStreamHook fUnlock;
    THStreamHook fTidy;
};

// The stream follows the hooks, aligned for the pointers it holds.
constexpr int32_t kHeadBytes = static_cast<int32_t>((sizeof(THStreamHead) + 7) & ~size_t{7});

THStreamHead* Head(void* block) { return static_cast<THStreamHead*>(block); }
// The stream starts kHeadBytes after the hooks. Three pointers of 8 bytes take 24, already a
// multiple of 8; three of 4 bytes take 12, which is rounded up to 16.
TStream* StreamOf(void* block) { return reinterpret_cast<TStream*>(static_cast<uint8_t*>(block) + kHeadBytes); }

// Runs one class procedure between the handle's lock and unlock; 5 for an empty slot.
template <typename Call>
int32_t WithStream(THStream self, Call call)
{
    // A nil handle gives null, and then nothing was locked, so returning without an unlock is
    // right.
    TStream* stream = THStream_Lock(self);
    if (!stream)
        return TOVA_STREAM_E_FAILED;
    const int32_t result = call(stream);
    THStream_Unlock(self);
    return result;
}


}  // namespace

// The size covers the whole stream struct, such as sizeof(TPipeStream), and the hooks are added to
// it. The data pointer goes to init unread; the stream initializers below take it as their class.
// A missing init, a negative size, a lack of memory and a refusing init all give nil.
THStream THStream_New(void* data, int32_t size, THStreamInit init)
{
    if (!init || size < 0)
        return tova_handle_nil;
    const THStream h = tova_std_handle_zeroalloc(kHeadBytes + size);
    if (!h)
        return tova_handle_nil;
    const tova_bool ok = init(StreamOf(tova_std_handle_lock(h)), data);
    tova_std_handle_unlock(h);
    // No tidy runs for a refused init, so init has to give back whatever it took before it answers
    // false.
    if (!ok) {
        tova_std_handle_free(h);
        return tova_handle_nil;
    }
    return h;
}

// Replaces all three hooks at once, and null clears one. It uses the plain handle lock, so neither
// the old nor the new lock hook runs here.
void THStream_SetHooks(THStream self, THStreamHook lock, THStreamHook unlock, THStreamHook tidy)
{
    TOVA_ASSERT_MSG(self, "self");
    if (!self)
        return;
    THStreamHead* head = Head(tova_std_handle_lock(self));
    head->fLock = lock;
    head->fUnlock = unlock;
    head->fTidy = tidy;
    tova_std_handle_unlock(self);
}

// Returns with the handle still locked, and with the lock hook run after the block was locked. A
// non-null answer has to be matched by one THStream_Unlock.
TStream* THStream_Lock(THStream self)
{
    TOVA_ASSERT_MSG(self, "self");
    if (!self)
        return nullptr;
    void* block = tova_std_handle_lock(self);
    TStream* stream = StreamOf(block);
    if (Head(block)->fLock)
        Head(block)->fLock(stream);
    return stream;
}

// Gets the handle and not the stream, so it must lock once more to find the hooks, and then
// unlocks twice: the count goes from 1 to 2 and back to 0. With a single unlock the block would
// stay locked. The unlock hook runs before both, while the stream's address still holds.
void THStream_Unlock(THStream self)
{
    if (!self)
        return;
    void* block = tova_std_handle_lock(self);
    if (Head(block)->fUnlock)
        Head(block)->fUnlock(StreamOf(block));
    tova_std_handle_unlock(self);
    tova_std_handle_unlock(self);
}

// A tidy hook replaces the class's fTidy altogether, so such a hook has to free the class's buffer
// itself or call the class. The lock and unlock hooks do not run here. The handle is gone
// afterwards.
void THStream_Delete(THStream self)
{
    TOVA_ASSERT_MSG(self, "self");
    if (!self)
        return;
    void* block = tova_std_handle_lock(self);
    TStream* stream = StreamOf(block);
    if (Head(block)->fTidy) {
        Head(block)->fTidy(stream);
    } else {
        if (stream->fClass && stream->fClass->fTidy)
            stream->fClass->fTidy(stream);
        stream->fClass = nullptr;
    }
    tova_std_handle_unlock(self);
    tova_std_handle_free(self);
}

// The class procedure gets a valid count pointer even when the caller passes null. The count comes
// back as 0 when the stream cannot be locked or the class has no read.
int32_t THStream_Read(THStream self, void* buffer, int32_t length, int32_t* outCount)
{
    int32_t count = 0;
    const int32_t r = WithStream(self, [&](TStream* s) {
        return s->fClass && s->fClass->fRead ? s->fClass->fRead(s, buffer, length, &count)
                                             : TOVA_STREAM_E_NOTSUPPORTED;
    });
    if (outCount)
        *outCount = count;
    return r;
}

// The last flag announces the end of the data. The pipe and the growable memory act on it once
// they have taken the full length; the socket ignores it.
int32_t THStream_Write(THStream self, const void* data, int32_t length, tova_bool last, int32_t* outCount)
{
    int32_t count = 0;
    const int32_t r = WithStream(self, [&](TStream* s) {
        return s->fClass && s->fClass->fWrite ? s->fClass->fWrite(s, data, length, last, &count)
                                              : TOVA_STREAM_E_NOTSUPPORTED;
    });
    if (outCount)
        *outCount = count;
    return r;
}

namespace {

// One class slot serves both directions and side tells them apart; the public read and write pairs
// below just fix that value.
int32_t SetBufferSize(THStream self, int32_t size, int32_t side)
{
    return WithStream(self, [&](TStream* s) {
        return s->fClass && s->fClass->fSetBufferSize ? s->fClass->fSetBufferSize(s, size, side)
                                                      : TOVA_STREAM_E_NOTSUPPORTED;
    });
}

// The handle itself is unlocked again before this returns. What keeps the address valid for a pipe
// or a growable memory is the class's separate lock on its data buffer, held until UnlockBuffer.
// Null, 0 and false stand when the class procedure does not run.
int32_t LockBuffer(THStream self, void** outAddress, int32_t* outLength, tova_bool* outComplete, int32_t side)
{
    void* address = nullptr;
    int32_t length = 0;
    tova_bool complete = tova_false;
    const int32_t r = WithStream(self, [&](TStream* s) {
        return s->fClass && s->fClass->fLockBuffer ? s->fClass->fLockBuffer(s, &address, &length, &complete, side)
                                                   : TOVA_STREAM_E_NOTSUPPORTED;
    });
    if (outAddress)
        *outAddress = address;
    if (outLength)
        *outLength = length;
    if (outComplete)
        *outComplete = complete;
    return r;
}

// The buffer classes here ignore commit, offset and length. Bytes written into a lent region join
// the stream through a write seek.
int32_t UnlockBuffer(THStream self, tova_bool commit, int32_t offset, int32_t length, int32_t side)
{
    return WithStream(self, [&](TStream* s) {
        return s->fClass && s->fClass->fUnlockBuffer ? s->fClass->fUnlockBuffer(s, commit, offset, length, side)
                                                     : TOVA_STREAM_E_NOTSUPPORTED;
    });
}

int32_t Seek(THStream self, int32_t offset, int32_t whence, int32_t* outPosition, int32_t side)
{
    int32_t position = 0;
    const int32_t r = WithStream(self, [&](TStream* s) {
        return s->fClass && s->fClass->fSeek ? s->fClass->fSeek(s, offset, whence, &position, side)
                                             : TOVA_STREAM_E_NOTSUPPORTED;
    });
    if (outPosition)
        *outPosition = position;
    return r;
}

// Reads a field directly, without asking the class, so it also works on a stream whose class is
// null. A nil handle gives 0.
template <typename Field>
auto Peek(THStream self, Field field) -> decltype(field(static_cast<TStream*>(nullptr)))
{
    TStream* s = THStream_Lock(self);
    if (!s)
        return 0;
    const auto value = field(s);
    THStream_Unlock(self);
    return value;
}

}  // namespace

int32_t THStream_SetReadBufferSize(THStream self, int32_t size) { return SetBufferSize(self, size, TOVA_STREAM_READ_SIDE); }
int32_t THStream_SetWriteBufferSize(THStream self, int32_t size) { return SetBufferSize(self, size, TOVA_STREAM_WRITE_SIDE); }

int32_t THStream_LockReadBuffer(THStream self, void** outAddress, int32_t* outLength, tova_bool* outComplete)
{
    return LockBuffer(self, outAddress, outLength, outComplete, TOVA_STREAM_READ_SIDE);
}

int32_t THStream_LockWriteBuffer(THStream self, void** outAddress, int32_t* outLength, tova_bool* outComplete)
{
    return LockBuffer(self, outAddress, outLength, outComplete, TOVA_STREAM_WRITE_SIDE);
}

// Giving a read region back consumes nothing; the reader moves on by calling THStream_SeekRead
// with the number of bytes it used.
int32_t THStream_UnlockReadBuffer(THStream self) { return UnlockBuffer(self, tova_false, 0, 0, TOVA_STREAM_READ_SIDE); }

int32_t THStream_UnlockWriteBuffer(THStream self, tova_bool commit, int32_t offset, int32_t length)
{
    return UnlockBuffer(self, commit, offset, length, TOVA_STREAM_WRITE_SIDE);
}

int32_t THStream_SeekRead(THStream self, int32_t offset, int32_t whence, int32_t* outPosition)
{
    return Seek(self, offset, whence, outPosition, TOVA_STREAM_READ_SIDE);
}

int32_t THStream_SeekWrite(THStream self, int32_t offset, int32_t whence, int32_t* outPosition)
{
    return Seek(self, offset, whence, outPosition, TOVA_STREAM_WRITE_SIDE);
}

int32_t THStream_Available(THStream self)
{
    return WithStream(self, [](TStream* s) {
        return s->fClass && s->fClass->fAvailable ? s->fClass->fAvailable(s) : TOVA_STREAM_E_NOTSUPPORTED;
    });
}

int32_t THStream_ReadOffset(THStream self) { return Peek(self, [](TStream* s) { return s->fReadOff; }); }
int32_t THStream_WriteOffset(THStream self) { return Peek(self, [](TStream* s) { return s->fWriteOff; }); }
tova_bool THStream_IsComplete(THStream self) { return Peek(self, [](TStream* s) { return s->fComplete; }); }
uint32_t THStream_Flags(THStream self) { return Peek(self, [](TStream* s) { return s->fFlags; }); }

void THStream_ReportIllegalSeek(int32_t whence) { LinearBuffer_ReportIllegalSeek(whence); }

// ---- Pipe stream -------------------------------------------------------------------------

namespace {

// Needs the TStream base to lie at the very start of the larger struct. A null stream stays null,
// which the callers that test the result of THStream_Lock through this cast depend on.
TPipeStream* Pipe(TStream* s) { return reinterpret_cast<TPipeStream*>(s); }

// Consumes n buffered bytes; an emptied pipe starts again at the buffer's start.
void PipeConsume(TPipeStream* p, int32_t n)
{
    LinearBuffer_Take(&p->fDataStart, &p->fDataEnd, n);
    // fReadOff counts the bytes consumed since the last reset, while fDataStart is an index into
    // the buffer. The two part as soon as the buffer starts again at its beginning.
    p->fBase.fReadOff += n;
}

int32_t PipeRead(TStream* s, void* buffer, int32_t length, int32_t* outCount)
{
    TPipeStream* p = Pipe(s);
    // The outer max turns a negative length into a copy of nothing.
    const int32_t n = std::max(0, std::min(length, p->fDataEnd - p->fDataStart));
    if (n > 0) {
        const auto* base = static_cast<const uint8_t*>(tova_std_vhandle_lock(p->fBuffer));
        std::memcpy(buffer, base + p->fDataStart, static_cast<size_t>(n));
        tova_std_vhandle_unlock(p->fBuffer);
        PipeConsume(p, n);
    }
    *outCount = n;
    return TStream_Result(n, length);
}

// Takes what fits and reports it through outCount; the buffer never grows here and the call does
// not wait for room. A completed pipe refuses further data with TOVA_STREAM_E_END.
int32_t PipeWrite(TStream* s, const void* data, int32_t length, tova_bool last, int32_t* outCount)
{
    TPipeStream* p = Pipe(s);
    *outCount = 0;
    if (s->fComplete)
        return TOVA_STREAM_E_END;
    int32_t n = 0;
    if (length > 0 && p->fBuffer) {
        auto* base = static_cast<uint8_t*>(tova_std_vhandle_lock(p->fBuffer));
        n = LinearBuffer_Put(base, &p->fDataStart, &p->fDataEnd, p->fCapacity, data, length);
        tova_std_vhandle_unlock(p->fBuffer);
        s->fWriteOff += n;
    }
    // A last write that fits in part leaves the pipe open, so the writer can send the rest with
    // the flag set again. An empty write with the flag completes it, as 0 equals 0.
    if (last && n == length)
        s->fComplete = tova_true;
    *outCount = n;
    return TStream_Result(n, std::max(length, 0));
}

int32_t PipeSetBufferSize(TStream*, int32_t, int32_t) { return TOVA_STREAM_E_NOTSUPPORTED; }

int32_t PipeLock(TStream* s, void** outAddress, int32_t* outLength, tova_bool* outComplete, int32_t side)
{
    TPipeStream* p = Pipe(s);
    if (!p->fBuffer)
        return TOVA_STREAM_E_FAILED;
    auto* base = static_cast<uint8_t*>(tova_std_vhandle_lock(p->fBuffer));
    *outComplete = s->fComplete;
    if (side == TOVA_STREAM_READ_SIDE) {
        *outAddress = base + p->fDataStart;
        *outLength = p->fDataEnd - p->fDataStart;
        return TOVA_STREAM_E_OK;
    }
    // Compacts when the room at the tail has fallen below the threshold. A pipe of size 100 has
    // capacity 99 and threshold 25: data ending at 80 leaves 19, so it is compacted first, while
    // data ending at 60 leaves 39 and the tail is lent as it stands.
    if (p->fCapacity - p->fDataEnd < p->fThreshold)
        LinearBuffer_Compact(base, &p->fDataStart, &p->fDataEnd);
    *outAddress = base + p->fDataEnd;
    *outLength = p->fCapacity - p->fDataEnd;
    // A partial answer with no room still holds the buffer's lock, so PipeUnlock has to follow it
    // just as it follows an OK. The failure for a missing buffer holds none.
    return *outLength == 0 ? TOVA_STREAM_E_PARTIAL : TOVA_STREAM_E_OK;
}

int32_t PipeUnlock(TStream* s, tova_bool, int32_t, int32_t, int32_t)
{
    if (Pipe(s)->fBuffer)
        tova_std_vhandle_unlock(Pipe(s)->fBuffer);
    return TOVA_STREAM_E_OK;
}

// On the read side a seek drops buffered bytes. On the write side it commits bytes that the caller
// has put into a region lent by PipeLock. The position reported is the running stream offset, not
// an index into the buffer.
int32_t PipeSeek(TStream* s, int32_t offset, int32_t whence, int32_t* outPosition, int32_t side)
{
    TPipeStream* p = Pipe(s);
    const bool read = side == TOVA_STREAM_READ_SIDE;
    int32_t result = LinearBuffer_SeekCheck(offset, whence);
    if (result == TOVA_STREAM_E_OK && read) {
        // Stops at the buffered data: a seek of 30 with 20 bytes there consumes 20, and the result
        // is worked out from 20 against 30.
        const int32_t n = std::min(offset, p->fDataEnd - p->fDataStart);
        PipeConsume(p, n);
        result = TStream_Result(n, offset);
    } else if (result == TOVA_STREAM_E_OK) {
        // Stops at the capacity, so that fDataEnd cannot pass the usable end of the buffer.
        const int32_t n = std::min(offset, p->fCapacity - p->fDataEnd);
        p->fDataEnd += n;
        s->fWriteOff += n;
        result = TStream_Result(n, offset);
    }
    *outPosition = read ? s->fReadOff : s->fWriteOff;
    return result;
}

int32_t PipeAvailable(TStream* s) { return Pipe(s)->fDataEnd - Pipe(s)->fDataStart; }

// The buffered bytes and the room go with the buffer, so that nothing reads or commits into it afterwards.
void PipeFree(TPipeStream* p)
{
    if (p->fBuffer)
        tova_std_vhandle_free(p->fBuffer);
    // With the handle nil, another call frees nothing. That allows a release followed by a delete,
    // and lets THStream_PipeAllocate call this on a pipe that has no buffer yet.
    p->fBuffer = tova_vhandle_nil;
    p->fCapacity = p->fThreshold = 0;
    p->fDataStart = p->fDataEnd = 0;
}

void PipeTidy(TStream* s) { PipeFree(Pipe(s)); }

constexpr TStreamClass kPipeStreamClass = {
    .fRead = PipeRead,
    .fWrite = PipeWrite,
    .fSetBufferSize = PipeSetBufferSize,
    .fLockBuffer = PipeLock,
    .fUnlockBuffer = PipeUnlock,
    .fSeek = PipeSeek,
    .fAvailable = PipeAvailable,
    .fTidy = PipeTidy,
    .fBufferSize = 0,
};

// Class-describing flags of the memory-based classes.
constexpr uint32_t kMemoryClassFlags = 0x74;

}  // namespace

// Copies the table into the caller's class. Streams keep a pointer to that class, so it has to
// outlive them.
void PipeStreamClass_Initialize(TStreamClass* cls) { *cls = kPipeStreamClass; }
void PipeStreamClass_Finalize(TStreamClass*) {}

// Does not clear the struct: the nil buffer and zero offsets come from the zeroed block of
// THStream_New. The readable and writable flags follow later, together with the buffer.
tova_bool TPipeStream_Initialize(void* instance, void* cls)
{
    auto* p = static_cast<TPipeStream*>(instance);
    p->fBase.fClass = static_cast<const TStreamClass*>(cls);
    p->fBase.fFlags = kMemoryClassFlags;
    return tova_true;
}

// The class travels as the data pointer of THStream_New. If the buffer cannot be had, the handle
// is deleted again, so the caller gets a ready pipe or nil.
THStream THStream_NewPipe(const TStreamClass* cls, int32_t size)
{
    THStream h = THStream_New(const_cast<TStreamClass*>(cls), sizeof(TPipeStream), TPipeStream_Initialize);
    if (h && !THStream_PipeAllocate(h, size)) {
        THStream_Delete(h);
        h = tova_handle_nil;
    }
    return h;
}

tova_bool THStream_PipeAllocate(THStream self, int32_t size)
{
    if (size < 1)
        return tova_false;
    // Allocated before the old buffer is given up, so a failure leaves an existing pipe and its
    // data as they were.
    const tova_vhandle buffer = tova_std_vhandle_alloc(size);
    if (!buffer)
        return tova_false;
    TPipeStream* p = Pipe(THStream_Lock(self));
    if (!p) {
        tova_std_vhandle_free(buffer);
        return tova_false;
    }
    // Any unread data of an earlier buffer is dropped here.
    PipeFree(p);
    p->fBuffer = buffer;
    p->fBase.fFlags |= TOVA_STREAM_READABLE | TOVA_STREAM_WRITABLE;
    p->fBase.fReadOff = p->fBase.fWriteOff = 0;
    // One byte stays unused: size 100 gives room for 99. Size 1 passes the check above, yet the
    // pipe then has no room at all.
    p->fCapacity = size - 1;
    p->fThreshold = size / 4;
    p->fDataStart = p->fDataEnd = 0;
    THStream_Unlock(self);
    return tova_true;
}

// Frees the buffer but keeps the handle. Until THStream_PipeAllocate supplies a new buffer, reads
// and writes move no bytes and buffer locks fail.
void THStream_PipeRelease(THStream self)
{
    if (TPipeStream* p = Pipe(THStream_Lock(self))) {
        PipeFree(p);
        THStream_Unlock(self);
    }
}

// Keeps the buffer and its capacity, forgets the data, and clears fComplete so that a finished
// pipe takes writes again.
void THStream_PipeReset(THStream self)
{
    if (TPipeStream* p = Pipe(THStream_Lock(self))) {
        p->fBase.fReadOff = p->fBase.fWriteOff = 0;
        p->fDataStart = p->fDataEnd = 0;
        p->fBase.fComplete = tova_false;
        THStream_Unlock(self);
    }
}

// ---- Memory view stream ------------------------------------------------------------------

namespace {

// In a view the base offsets are plain indexes into fData: the bytes from fReadOff up to fWriteOff
// are still unread, and fReadOff must not pass fWriteOff.
TMemoryStream* View(TStream* s) { return reinterpret_cast<TMemoryStream*>(s); }

int32_t ViewRead(TStream* s, void* buffer, int32_t length, int32_t* outCount)
{
    const int32_t n = std::max(0, std::min(length, s->fWriteOff - s->fReadOff));
    if (n > 0)
        std::memcpy(buffer, View(s)->fData + s->fReadOff, static_cast<size_t>(n));
    s->fReadOff += n;
    *outCount = n;
    return TStream_Result(n, std::max(length, 0));
}

// Lends the attached memory itself, without a copy or a lock. The const is cast away to fit the
// shared signature, so a reader must not write through the address.
int32_t ViewLock(TStream* s, void** outAddress, int32_t* outLength, tova_bool* outComplete, int32_t side)
{
    if (side != TOVA_STREAM_READ_SIDE)
        return TOVA_STREAM_E_NOTSUPPORTED;
    *outAddress = const_cast<uint8_t*>(View(s)->fData) + s->fReadOff;
    *outLength = s->fWriteOff - s->fReadOff;
    *outComplete = s->fComplete;
    return TOVA_STREAM_E_OK;
}

int32_t ViewUnlock(TStream*, tova_bool, int32_t, int32_t, int32_t) { return TOVA_STREAM_E_OK; }

// Moves forward from the current position, which is whence 1, and accepts nothing else. From 10
// with data up to 50, an offset of 60 moves 40 and lands on 50; a negative offset moves nothing.
int32_t ViewSeek(TStream* s, int32_t offset, int32_t whence, int32_t* outPosition, int32_t side)
{
    *outPosition = s->fReadOff;
    if (side != TOVA_STREAM_READ_SIDE)
        return TOVA_STREAM_E_NOTSUPPORTED;
    if (whence != 1) {
        // The condition is known to be false in this branch; the assertion is there to report the
        // bad value.
        TOVA_ASSERT(whence == 1);
        THStream_ReportIllegalSeek(whence);
        return TOVA_STREAM_E_FAILED;
    }
    TOVA_ASSERT(offset >= 0);
    const int32_t move = offset < 0 ? 0 : std::min(offset, s->fWriteOff - s->fReadOff);
    s->fReadOff += move;
    *outPosition = s->fReadOff;
    return TStream_Result(move, offset);
}

int32_t ViewAvailable(TStream* s) { return s->fWriteOff - s->fReadOff; }

// There is no write and no tidy: a view is read-only and does not free the memory it looks at.
// That memory has to stay valid for as long as it is attached.
constexpr TStreamClass kMemoryStreamClass = {
    .fRead = ViewRead,
    .fWrite = nullptr,
    .fSetBufferSize = nullptr,
    .fLockBuffer = ViewLock,
    .fUnlockBuffer = ViewUnlock,
    .fSeek = ViewSeek,
    .fAvailable = ViewAvailable,
    .fTidy = nullptr,
    .fBufferSize = 0,
};

}  // namespace

void MemoryStreamClass_Initialize(TStreamClass* cls) { *cls = kMemoryStreamClass; }
void MemoryStreamClass_Finalize(TStreamClass*) {}

// The wipe also forgets attached memory, which is why THStream_AttachMemory calls this again, with
// the stream's own class, to detach.
tova_bool TMemoryStream_Initialize(void* instance, void* cls)
{
    auto* m = static_cast<TMemoryStream*>(instance);
    const TStreamClass* klass = static_cast<const TStreamClass*>(cls);
    std::memset(m, 0, sizeof(*m));
    m->fBase.fClass = klass;
    m->fBase.fFlags = kMemoryClassFlags;
    return tova_true;
}

// Null data detaches what was attached and still answers true; false means that the handle could
// not be locked.
tova_bool THStream_AttachMemory(THStream self, const void* data, int32_t bufferLength, int32_t dataLength)
{
    TMemoryStream* m = View(THStream_Lock(self));
    if (!m)
        return tova_false;
    if (!data) {
        TMemoryStream_Initialize(m, const_cast<TStreamClass*>(m->fBase.fClass));
    } else {
        TOVA_ASSERT_MSG(dataLength <= bufferLength, "in_wpos <= in_buflen");
        m->fData = static_cast<const uint8_t*>(data);
        m->fBufferLength = bufferLength;
        m->fBase.fReadOff = 0;
        // The assertion above does not correct the length, so it is clamped: 120 bytes of data in
        // a buffer of 100 become 100, and negative lengths become 0.
        m->fBase.fWriteOff = std::clamp(dataLength, 0, std::max(bufferLength, 0));
        m->fBase.fFlags |= TOVA_STREAM_READABLE;
        // No more data can arrive, so a view is complete from the start.
        m->fBase.fComplete = tova_true;
    }
    THStream_Unlock(self);
    return tova_true;
}

// ---- Growable memory stream ----------------------------------------------------------------

namespace {

// Here the offsets index the buffer directly. Bytes that were read are not discarded, so the
// buffer keeps what was written and the read side can seek back.
TGrowMemoryStream* Grow(TStream* s) { return reinterpret_cast<TGrowMemoryStream*>(s); }

// Grows the buffer by at least `request` bytes, in whole grow steps; the
// capacity is what the vhandle then holds (unchanged when the tank says no).
void GrowBy(TGrowMemoryStream* g, int32_t request)
{
    // GrowSetBufferSize stores any value, so a step of 0 or less counts as 1 to keep the division
    // below valid.
    const int64_t step = std::max(g->fGrowStep, 1);
    // Rounds the request up to whole steps: with a step of 100, a request of 250 becomes (250 +
    // 99) / 100 = 3 steps, or 300 bytes.
    const int64_t inflate = (int64_t{request} + step - 1) / step * step;
    TOVA_ASSERT(inflate >= request);
    // Steps that take the block past the largest size are not to be had; in 32 bits they would wrap.
    if (request <= 0 || int64_t{g->fCapacity} + inflate > INT32_MAX)
        return;
    if (!g->fBuffer) {
        // A first buffer made here belongs to the stream, whatever fOwned said before; a refused
        // allocation leaves that flag alone.
        g->fBuffer = tova_std_vhandle_alloc(int32_t(inflate));
        g->fOwned = g->fBuffer ? tova_true : g->fOwned;
    } else if (!tova_std_vhandle_realloc(g->fBuffer, int32_t(g->fCapacity + inflate))) {
        return;
    }
    // Asks the vhandle for its size and does not add the steps up, so a block larger than
    // requested is used in full.
    g->fCapacity = g->fBuffer ? tova_std_vhandle_size(g->fBuffer) : 0;
}

int32_t GrowRead(TStream* s, void* buffer, int32_t length, int32_t* outCount)
{
    TGrowMemoryStream* g = Grow(s);
    const int32_t n = std::max(0, std::min(length, s->fWriteOff - s->fReadOff));
    // With nothing to read the buffer may still be nil, so it is not locked.
    if (n > 0) {
        const auto* base = static_cast<const uint8_t*>(tova_std_vhandle_lock(g->fBuffer));
        std::memcpy(buffer, base + s->fReadOff, static_cast<size_t>(n));
        tova_std_vhandle_unlock(g->fBuffer);
    }
    s->fReadOff += n;
    *outCount = n;
    return TStream_Result(n, std::max(length, 0));
}

int32_t GrowWrite(TStream* s, const void* data, int32_t length, tova_bool last, int32_t* outCount)
{
    TGrowMemoryStream* g = Grow(s);
    *outCount = 0;
    if (s->fComplete)
        return TOVA_STREAM_E_END;
    length = std::max(length, 0);
    // Asks for the shortfall alone: capacity 100, write offset 90 and 30 new bytes make a request
    // of 20.
    if (g->fCapacity - s->fWriteOff < length)
        GrowBy(g, length - (g->fCapacity - s->fWriteOff));
    // The room is measured again because growing may have failed. In that example the 10 bytes
    // that fit are then written, and outCount tells the caller.
    const int32_t n = std::min(length, g->fCapacity - s->fWriteOff);
    if (n > 0) {
        auto* base = static_cast<uint8_t*>(tova_std_vhandle_lock(g->fBuffer));
        std::memcpy(base + s->fWriteOff, data, static_cast<size_t>(n));
        tova_std_vhandle_unlock(g->fBuffer);
        s->fWriteOff += n;
    }
    // A last write cut short by a lack of memory does not complete the stream.
    if (last && n == length)
        s->fComplete = tova_true;
    *outCount = n;
    return TStream_Result(n, length);
}

// Sets the step for later growth and allocates nothing now. The read side has no step of its own.
int32_t GrowSetBufferSize(TStream* s, int32_t size, int32_t side)
{
    if (side == TOVA_STREAM_READ_SIDE)
        return TOVA_STREAM_E_NOTSUPPORTED;
    Grow(s)->fGrowStep = size;
    return TOVA_STREAM_E_OK;
}

int32_t GrowLock(TStream* s, void** outAddress, int32_t* outLength, tova_bool* outComplete, int32_t side)
{
    TGrowMemoryStream* g = Grow(s);
    *outComplete = s->fComplete;
    // Tries to offer at least one step of room. A failed growth is tolerated while some room is
    // left; the caller then gets a smaller region.
    if (side == TOVA_STREAM_WRITE_SIDE && g->fCapacity - s->fWriteOff < g->fGrowStep)
        GrowBy(g, g->fGrowStep);
    if (!g->fBuffer) {
        // Nothing was ever written: an empty read, so that a pump over the stream sees its end.
        if (side == TOVA_STREAM_WRITE_SIDE)
            return TOVA_STREAM_E_NOMEM;
        *outAddress = nullptr;
        *outLength = 0;
        return TOVA_STREAM_E_OK;
    }
    // This lock outlives the call whenever a region is lent, and GrowUnlock takes it off.
    auto* base = static_cast<uint8_t*>(tova_std_vhandle_lock(g->fBuffer));
    if (side == TOVA_STREAM_READ_SIDE) {
        *outAddress = base + s->fReadOff;
        *outLength = s->fWriteOff - s->fReadOff;
        return TOVA_STREAM_E_OK;
    }
    *outLength = g->fCapacity - s->fWriteOff;
    // No room could be had: nothing is lent, so nothing is left locked for a
    // caller that unlocks only what a lock answering 0 or 2 lent.
    if (*outLength == 0) {
        tova_std_vhandle_unlock(g->fBuffer);
        *outAddress = nullptr;
        return TOVA_STREAM_E_NOMEM;
    }
    *outAddress = base + s->fWriteOff;
    return TOVA_STREAM_E_OK;
}

// The buffer test is needed for the read lock of a stream without a buffer, which answers OK but
// has locked nothing.
int32_t GrowUnlock(TStream* s, tova_bool, int32_t, int32_t, int32_t)
{
    if (Grow(s)->fBuffer)
        tova_std_vhandle_unlock(Grow(s)->fBuffer);
    return TOVA_STREAM_E_OK;
}

// Moves either offset, forwards or backwards. Whence 0 counts from the start, 1 from the side's
// own offset and 2 from the write offset, so 1 and 2 mean the same on the write side.
int32_t GrowSeek(TStream* s, int32_t offset, int32_t whence, int32_t* outPosition, int32_t side)
{
    const bool read = side == TOVA_STREAM_READ_SIDE;
    int32_t& field = read ? s->fReadOff : s->fWriteOff;
    *outPosition = field;
    if (whence < 0 || whence > 2) {
        THStream_ReportIllegalSeek(whence);
        return TOVA_STREAM_E_FAILED;
    }
    // Summed in 64 bits so that a large offset cannot wrap. With a write offset of 80, a read seek
    // of -30 and whence 2 gives 50.
    int64_t target = whence == 0 ? offset : int64_t{offset} + (read && whence == 1 ? s->fReadOff : s->fWriteOff);
    if (target < 0)
        return TOVA_STREAM_E_FAILED;
    // Reading stops at the written data and writing at the capacity, as a seek does not grow the
    // buffer. A write target of 120 with capacity 100 lands on 100 and answers partial.
    const int32_t limit = read ? s->fWriteOff : Grow(s)->fCapacity;
    int32_t result = TOVA_STREAM_E_OK;
    if (target > limit) {
        target = limit;
        result = TOVA_STREAM_E_PARTIAL;
    }
    field = static_cast<int32_t>(target);
    *outPosition = field;
    TOVA_ASSERT_MSG(s->fReadOff >= 0, "self->fBase.fReadOff >= 0");
    TOVA_ASSERT_MSG(s->fWriteOff >= 0, "self->fBase.fWriteOff >= 0");
    TOVA_ASSERT_MSG(s->fReadOff <= s->fWriteOff, "self->fBase.fReadOff <= self->fBase.fWriteOff");
    return result;
}

int32_t GrowAvailable(TStream* s) { return s->fWriteOff - s->fReadOff; }

// Frees a buffer the stream owns and merely forgets a borrowed one, which stays the caller's to
// free. The nil left behind keeps a second call from freeing it again.
void GrowFree(TGrowMemoryStream* g)
{
    if (g->fOwned && g->fBuffer)
        tova_std_vhandle_free(g->fBuffer);
    g->fBuffer = tova_vhandle_nil;
}

void GrowTidy(TStream* s) { GrowFree(Grow(s)); }

constexpr TStreamClass kGrowMemoryStreamClass = {
    .fRead = GrowRead,
    .fWrite = GrowWrite,
    .fSetBufferSize = GrowSetBufferSize,
    .fLockBuffer = GrowLock,
    .fUnlockBuffer = GrowUnlock,
    .fSeek = GrowSeek,
    .fAvailable = GrowAvailable,
    .fTidy = GrowTidy,
    .fBufferSize = 0,
};

}  // namespace

void GrowMemoryStreamClass_Initialize(TStreamClass* cls) { *cls = kGrowMemoryStreamClass; }
void GrowMemoryStreamClass_Finalize(TStreamClass*) {}

// Readable and writable from the start, unlike a pipe, because the first write makes the buffer.
tova_bool TGrowMemoryStream_Initialize(void* instance, void* cls)
{
    auto* g = static_cast<TGrowMemoryStream*>(instance);
    const TStreamClass* klass = static_cast<const TStreamClass*>(cls);
    std::memset(g, 0, sizeof(*g));
    g->fBase.fClass = klass;
    g->fBase.fFlags = kMemoryClassFlags | TOVA_STREAM_READABLE | TOVA_STREAM_WRITABLE;
    g->fGrowStep = kGrowMemoryStream_Step;
    return tova_true;
}

// Puts the stream on an existing vhandle, or with a nil buffer returns it to its initial, empty
// state. Attaching also sets the grow step back to its default.
tova_bool THStream_AttachGrowMemory(THStream self, tova_vhandle buffer, int32_t readOff, int32_t writeOff,
                                    tova_bool owned)
{
    TGrowMemoryStream* g = Grow(THStream_Lock(self));
    if (!g)
        return tova_false;
    if (!buffer) {
        // Has to come before the initializer, whose wipe would lose both the buffer and the flag
        // that says who frees it.
        GrowFree(g);
        TGrowMemoryStream_Initialize(g, const_cast<TStreamClass*>(g->fBase.fClass));
    } else {
        // Attaching the buffer that the stream already holds must not free it first; this is how
        // its offsets or ownership can be changed in place.
        if (buffer != g->fBuffer)
            GrowFree(g);
        g->fBuffer = buffer;
        g->fBase.fFlags |= TOVA_STREAM_READABLE | TOVA_STREAM_WRITABLE;
        g->fCapacity = tova_std_vhandle_size(buffer);
        // Offsets outside the block would read and lend past its end: they are brought into it.
        TOVA_ASSERT_MSG(readOff >= 0, "self->fBase.fReadOff >= 0");
        TOVA_ASSERT_MSG(writeOff <= g->fCapacity, "self->fBase.fWriteOff <= self->fCapacity");
        TOVA_ASSERT_MSG(readOff <= writeOff, "self->fBase.fReadOff <= self->fBase.fWriteOff");
        // The write offset is settled first because it bounds the read offset. With a block of
        // 100, a read offset of 130 and a write offset of 120 both end up as 100.
        g->fBase.fWriteOff = std::clamp(writeOff, 0, g->fCapacity);
        g->fBase.fReadOff = std::clamp(readOff, 0, g->fBase.fWriteOff);
        g->fGrowStep = kGrowMemoryStream_Step;
        // An owned buffer is freed by the tidy or when another one is attached. A borrowed one is
        // not, but writes may still reallocate it through the same vhandle.
        g->fOwned = owned;
    }
    THStream_Unlock(self);
    return tova_true;
}

// ---- Socket stream -------------------------------------------------------------------------

namespace {

TTCPStream* Socket(TStream* s) { return reinterpret_cast<TTCPStream*>(s); }

// Turns the peer's answer into a stream result: a positive count is data and 0 is the end. The
// answers -3 and -2 become sleeping and partial and leave the flags as they are.
int32_t SocketRead(TStream* s, void* buffer, int32_t length, int32_t* outCount)
{
    *outCount = 0;
    const int32_t got = tovaTCPReadPeer(Socket(s)->fDescriptor, buffer, length);
    if (got > 0) {
        *outCount = got;
        return TOVA_STREAM_E_OK;
    }
    if (got == 0)
        return TOVA_STREAM_E_END;
    if (got == -3)
        return TOVA_STREAM_E_SLEEPING;
    if (got == -2)
        return TOVA_STREAM_E_PARTIAL;
    // Any other negative answer is taken as final: the stream stops showing itself as readable or
    // writable.
    s->fFlags &= ~(TOVA_STREAM_READABLE | TOVA_STREAM_WRITABLE);
    return TOVA_STREAM_E_FAILED;
}

// A short write still answers TOVA_STREAM_E_OK, so the caller has to compare outCount with the
// length. A negative peer result is returned as it came, and the flags stay unchanged.
int32_t SocketWrite(TStream* s, const void* data, int32_t length, tova_bool, int32_t* outCount)
{
    *outCount = 0;
    const int32_t put = tovaTCPWritePeer(Socket(s)->fDescriptor, data, length);
    if (put < 0)
        return put;
    *outCount = put;
    return TOVA_STREAM_E_OK;
}

// Closes the descriptor only if the stream owns it. Setting -1 afterwards keeps a second tidy from
// closing a number that may be in use again.
void SocketTidy(TStream* s)
{
    TTCPStream* t = Socket(s);
    if (t->fOwned && t->fDescriptor != -1)
        tovaTCPClosePeer(t->fDescriptor);
    t->fDescriptor = -1;
    s->fFlags = 0;
}

// The empty slots make the matching handle operations answer TOVA_STREAM_E_NOTSUPPORTED: a socket
// stream has no buffer to lend, to seek in or to count.
constexpr TStreamClass kTCPStreamClass = {
    .fRead = SocketRead,
    .fWrite = SocketWrite,
    .fSetBufferSize = nullptr,
    .fLockBuffer = nullptr,
    .fUnlockBuffer = nullptr,
    .fSeek = nullptr,
    .fAvailable = nullptr,
    .fTidy = SocketTidy,
    .fBufferSize = 0,
};

}  // namespace

void TCPStreamClass_Initialize(TStreamClass* cls) { *cls = kTCPStreamClass; }
void TCPStreamClass_Finalize(TStreamClass*) {}

tova_bool TTCPStream_Initialize(void* instance, void* cls)
{
    auto* t = static_cast<TTCPStream*>(instance);
    std::memset(t, 0, sizeof(*t));
    t->fBase.fClass = static_cast<const TStreamClass*>(cls);
    // -1 stands for no descriptor; the 0 left by the wipe would be taken for a real one by
    // SocketTidy.
    t->fDescriptor = -1;
    return tova_true;
}

// Adopts a descriptor and makes the stream readable and writable. Without ownership the caller has
// to close it. A descriptor of -1 is refused and changes nothing.
void TTCPStream_Attach(TTCPStream* self, int32_t descriptor, tova_bool owned)
{
    TOVA_ASSERT_MSG(descriptor != -1, "in_desc != -1");
    if (descriptor == -1)
        return;
    self->fDescriptor = descriptor;
    self->fOwned = owned;
    self->fBase.fFlags |= TOVA_STREAM_READABLE | TOVA_STREAM_WRITABLE;
}

// The descriptor is opened here, so it is attached as owned and SocketTidy closes it. If opening
// fails, the stream is left as it was.
tova_bool TTCPStream_Open(TTCPStream* self, void*)
{
    const int32_t descriptor = tovaTCPOpenPeer();
    if (descriptor == -1)
        return tova_false;
    TTCPStream_Attach(self, descriptor, tova_true);
    return tova_true;
}
