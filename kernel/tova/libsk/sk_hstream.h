// Handle streams: byte streams with a class of eight procedures, kept in a tank handle with three hooks.
//
// A `THStream` is a handle holding a lock hook, an unlock hook and a tidy
// hook, then the stream record and its class's fields. The tank may move the
// handle between calls, so every operation locks it, runs the lock hook (which
// pins whatever the stream refers to), calls the class procedure and undoes
// both; no address into the stream outlives one operation. Buffers lent by a
// lock-buffer call stay locked until the matching unlock.
//
// Classes here: the pipe, the memory view over someone else's memory, the
// growable memory stream and the socket stream. File streams, the stream
// buffer and the pump are in sk_stream.h.
#pragma once

#include "tova/libtova/tova_base.h"

// Stream results.
enum : int32_t {
    TOVA_STREAM_E_OK = 0,
    TOVA_STREAM_E_NOMEM = 1,
    TOVA_STREAM_E_PARTIAL = 2,   // partly done, or would block: try again
    TOVA_STREAM_E_SLEEPING = 3,  // the peer is sleeping (socket)
    TOVA_STREAM_E_END = 4,       // nothing more to read, or closed for writing
    TOVA_STREAM_E_NOTSUPPORTED = 5,
    TOVA_STREAM_E_FAILED = 6,
};

// Stream flags: the first two say what the stream can do now; the others
// describe the class (0x4 a pump may read it; 0x10 with 0x20 a locked read
// buffer is the stream's own memory).
enum : uint32_t {
    TOVA_STREAM_READABLE = 0x1,
    TOVA_STREAM_WRITABLE = 0x2,
    TOVA_STREAM_PUMPABLE = 0x4,
    TOVA_STREAM_OWN_MEMORY = 0x10,
    TOVA_STREAM_DIRECT_LOCK = 0x20,
};

// Sides of a stream for the buffer and seek procedures.
enum : int32_t { TOVA_STREAM_WRITE_SIDE = 0, TOVA_STREAM_READ_SIDE = 1 };

struct TStreamClass;

struct TStream {
    const TStreamClass* fClass;
    uint32_t fFlags;
    int32_t fReadOff;
    int32_t fWriteOff;
    tova_bool fComplete;
};

struct TStreamClass {
    int32_t (*fRead)(TStream* self, void* buffer, int32_t length, int32_t* outCount);
    int32_t (*fWrite)(TStream* self, const void* data, int32_t length, tova_bool last, int32_t* outCount);
    int32_t (*fSetBufferSize)(TStream* self, int32_t size, int32_t side);
    int32_t (*fLockBuffer)(TStream* self, void** outAddress, int32_t* outLength, tova_bool* outComplete,
                           int32_t side);
    int32_t (*fUnlockBuffer)(TStream* self, tova_bool commit, int32_t offset, int32_t length, int32_t side);
    int32_t (*fSeek)(TStream* self, int32_t offset, int32_t whence, int32_t* outPosition, int32_t side);
    int32_t (*fAvailable)(TStream* self);
    void (*fTidy)(TStream* self);
    int32_t fBufferSize;  // file streams only: the size of a lent buffer
};

using THStream = tova_handle;
using THStreamHook = void (*)(TStream* stream);
using THStreamInit = tova_bool (*)(void* instance, void* data);

// A zero-filled handle of the hooks and `size` bytes of stream that `init`
// fills (instance, data); nil when the handle cannot be had or `init` fails.
[[nodiscard]] THStream THStream_New(void* data, int32_t size, THStreamInit init);
void THStream_SetHooks(THStream self, THStreamHook lock, THStreamHook unlock, THStreamHook tidy);
void THStream_Delete(THStream self);

// The locking steps of every operation, for callers that reach into the stream.
TStream* THStream_Lock(THStream self);
void THStream_Unlock(THStream self);

int32_t THStream_Read(THStream self, void* buffer, int32_t length, int32_t* outCount);
int32_t THStream_Write(THStream self, const void* data, int32_t length, tova_bool last, int32_t* outCount);
int32_t THStream_SetReadBufferSize(THStream self, int32_t size);
int32_t THStream_SetWriteBufferSize(THStream self, int32_t size);
int32_t THStream_LockReadBuffer(THStream self, void** outAddress, int32_t* outLength, tova_bool* outComplete);
int32_t THStream_LockWriteBuffer(THStream self, void** outAddress, int32_t* outLength, tova_bool* outComplete);
int32_t THStream_UnlockReadBuffer(THStream self);
int32_t THStream_UnlockWriteBuffer(THStream self, tova_bool commit, int32_t offset, int32_t length);
int32_t THStream_SeekRead(THStream self, int32_t offset, int32_t whence, int32_t* outPosition);
int32_t THStream_SeekWrite(THStream self, int32_t offset, int32_t whence, int32_t* outPosition);
int32_t THStream_Available(THStream self);
int32_t THStream_ReadOffset(THStream self);
int32_t THStream_WriteOffset(THStream self);
tova_bool THStream_IsComplete(THStream self);
uint32_t THStream_Flags(THStream self);

// 0 when a transfer did all it was asked, else 2 (partly done).
inline int32_t TStream_Result(int32_t done, int32_t asked)
{
    return done == asked ? TOVA_STREAM_E_OK : TOVA_STREAM_E_PARTIAL;
}

// The line a seek with a whence no class knows writes to the debug output.
void THStream_ReportIllegalSeek(int32_t whence);

// ---- Pipe stream -------------------------------------------------------------------------
struct TPipeStream {
    TStream fBase;
    int32_t fCapacity;  // buffer size minus one
    tova_vhandle fBuffer;
    int32_t fDataStart;
    int32_t fDataEnd;
    int32_t fThreshold;  // compact a write lock below this much free space
};

void PipeStreamClass_Initialize(TStreamClass* cls);
void PipeStreamClass_Finalize(TStreamClass* cls);
tova_bool TPipeStream_Initialize(void* instance, void* cls);
[[nodiscard]] THStream THStream_NewPipe(const TStreamClass* cls, int32_t size);
tova_bool THStream_PipeAllocate(THStream self, int32_t size);
void THStream_PipeRelease(THStream self);
void THStream_PipeReset(THStream self);

// ---- Memory view stream ------------------------------------------------------------------
struct TMemoryStream {
    TStream fBase;
    const uint8_t* fData;
    int32_t fBufferLength;
};

void MemoryStreamClass_Initialize(TStreamClass* cls);
void MemoryStreamClass_Finalize(TStreamClass* cls);
tova_bool TMemoryStream_Initialize(void* instance, void* cls);
tova_bool THStream_AttachMemory(THStream self, const void* data, int32_t bufferLength, int32_t dataLength);

// ---- Growable memory stream ----------------------------------------------------------------
struct TGrowMemoryStream {
    TStream fBase;
    tova_vhandle fBuffer;
    int32_t fCapacity;
    int32_t fGrowStep;
    tova_bool fOwned;
};

inline constexpr int32_t kGrowMemoryStream_Step = 504;

void GrowMemoryStreamClass_Initialize(TStreamClass* cls);
void GrowMemoryStreamClass_Finalize(TStreamClass* cls);
tova_bool TGrowMemoryStream_Initialize(void* instance, void* cls);
tova_bool THStream_AttachGrowMemory(THStream self, tova_vhandle buffer, int32_t readOff, int32_t writeOff,
                                    tova_bool owned);

// ---- Socket stream -------------------------------------------------------------------------
struct TTCPStream {
    TStream fBase;
    int32_t fDescriptor;  // -1 when none
    tova_bool fOwned;
};

void TCPStreamClass_Initialize(TStreamClass* cls);
void TCPStreamClass_Finalize(TStreamClass* cls);
tova_bool TTCPStream_Initialize(void* instance, void* cls);
void TTCPStream_Attach(TTCPStream* self, int32_t descriptor, tova_bool owned);
tova_bool TTCPStream_Open(TTCPStream* self, void* argument);
