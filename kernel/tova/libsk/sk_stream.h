// Handle streams over files, the stream buffer that lends whole buffers, and the stream pump.
//
// A file stream reads and writes a file record at the stream's own read and
// write offsets, seeking the file before every transfer, so both sides may
// be used in turn. Its buffer locks lend a whole buffer of the stream buffer:
// a read lock fills it from the read offset without consuming (the caller
// seeks forward by what it used), a write lock hands out a zeroed buffer that
// the unlock commits at the write offset. The offsets are 32-bit: a transfer
// stops at the largest rather than let an offset wrap.
//
// The pump moves data from a source stream to a sink procedure, either
// straight out of the source's memory or through a buffer of its own, under
// a time limit; a run that runs out of time returns 2 and may be repeated.
#pragma once

#include "tova/libsk/sk_hstream.h"

// ---- File records ------------------------------------------------------------------------
struct TStreamFile;

// Optional file procedures; an empty slot uses the kernel's file peer. The
// last two (0 or -1) put a replaced file in place and remove its temporary.
struct TStreamFileProcs {
    int32_t (*fOpen)(TStreamFile* file, const char* name, uint32_t flags);
    void (*fClose)(TStreamFile* file);
    int32_t (*fRead)(TStreamFile* file, void* buffer, int32_t length);
    int32_t (*fWrite)(TStreamFile* file, const void* data, int32_t length);
    int32_t (*fSeek)(TStreamFile* file, int32_t offset, int32_t whence);
    int32_t (*fRename)(TStreamFile* file, const char* from, const char* to);
    int32_t (*fDelete)(TStreamFile* file, const char* name);
};

// Open flags: the kernel's file modes (TOVA_FILE_MODE_*), of which these two
// say what the stream can do.
enum : uint32_t { TOVA_STREAMFILE_READ = 0x1, TOVA_STREAMFILE_WRITE = 0x2 };

// A file opened to be written anew (write, create and truncate, not
// exclusive) is written as a temporary beside it, named with this suffix,
// that a close puts in its place only when every write went through and the
// close did too; otherwise the temporary is removed and the file stays as it
// was. A file opened any other way is read and written in place.
inline constexpr char kStreamFile_TemporarySuffix[] = ".~part";

struct TStreamFile {
    const TStreamFileProcs* fProcs;
    int32_t fDescriptor;  // -1 when closed
    uint32_t fFlags;      // as opened; 0 when closed
    int32_t fPosition;    // -1 while a failed transfer has left it unknown
    intptr_t fUser;
    char* fTarget;        // a file written anew: the name it takes on a good close; nil in place
    char* fTemporary;     // the name written meanwhile
    tova_bool fFailed;    // a write failed since the open
};

void TStreamFile_Initialize(TStreamFile* self, const TStreamFileProcs* procs, intptr_t user);
[[nodiscard]] tova_handle TStreamFile_New(const TStreamFileProcs* procs, intptr_t user);
void TStreamFile_Delete(tova_handle file);
int32_t TStreamFile_Open(TStreamFile* self, const char* name, uint32_t flags);
void TStreamFile_Close(TStreamFile* self);
int32_t TStreamFile_Read(TStreamFile* self, void* buffer, int32_t length);
int32_t TStreamFile_Write(TStreamFile* self, const void* data, int32_t length);
int32_t TStreamFile_Seek(TStreamFile* self, int32_t offset, int32_t whence);

// ---- Stream buffer -----------------------------------------------------------------------
enum : uint32_t { TOVA_STREAMBUFFER_READ_LOCKED = 0x1, TOVA_STREAMBUFFER_WRITE_LOCKED = 0x2 };

struct TStreamBuffer {
    uint32_t fLockFlags;
    tova_vhandle fRead;
    tova_vhandle fWrite;
};

void TStreamBuffer_Initialize(TStreamBuffer* self);
void TStreamBuffer_Finalize(TStreamBuffer* self);
int32_t TStreamBuffer_Size(const TStreamBuffer* self, int32_t side);
tova_bool TStreamBuffer_Reserve(TStreamBuffer* self, int32_t size, int32_t side);
int32_t TStreamBuffer_Lock(TStreamBuffer* self, int32_t side, void** outAddress);
void TStreamBuffer_Unlock(TStreamBuffer* self, int32_t side);
int32_t TStreamBuffer_Address(TStreamBuffer* self, int32_t side, void** outAddress);
tova_bool TStreamBuffer_IsReadBufferLocked(const TStreamBuffer* self);
tova_bool TStreamBuffer_IsWriteBufferLocked(const TStreamBuffer* self);

// ---- File streams --------------------------------------------------------------------------
inline constexpr int32_t kFileStream_BufferSize = 4096;

struct TFileStream {
    TStream fBase;
    TStreamBuffer fBuffer;
    TStreamFile* fFile;       // valid only while the handle is locked
    tova_handle fFileHandle;  // the record's handle (handle form)
    tova_bool fEmbeddedOpen;  // the embedded record is attached (embedded form)
    TStreamFile fEmbedded;
};

void FileStreamClass_Initialize(TStreamClass* cls);
void FileStreamClass_Finalize(TStreamClass* cls);
tova_bool TFileStream_Initialize(void* instance, void* cls);
tova_bool TFileStream_Attach(TFileStream* self, TStreamFile* file);

[[nodiscard]] THStream THStream_NewFileStream(const TStreamClass* cls);
tova_bool THStream_AttachFile(THStream self, tova_handle file);
[[nodiscard]] THStream THStream_NewEmbeddedFileStream(const TStreamClass* cls, const TStreamFileProcs* procs,
                                                      intptr_t user);
tova_bool THStream_OpenEmbeddedFile(THStream self, const char* name, uint32_t flags);
void THStream_CloseEmbeddedFile(THStream self);

// A file stream with its own file record handle.
struct TFileStreamPair {
    THStream fStream;
    tova_handle fFile;
};

[[nodiscard]] tova_handle FileStreamPair_New(const TStreamClass* cls, const TStreamFileProcs* procs);
tova_bool FileStreamPair_Open(tova_handle pair, const char* name, int32_t nameLength, uint32_t flags);
void FileStreamPair_Close(tova_handle pair);
void FileStreamPair_Delete(tova_handle pair);
THStream FileStreamPair_Stream(tova_handle pair);

// ---- Stream pump ---------------------------------------------------------------------------
struct TStreamPump;
struct TStreamSink;

// (sink, data, length, at end, time budget in ms or -1, out consumed) -> stream code;
// anything but 0 ends the pump's run with that code.
using TStreamSinkProc = int32_t (*)(TStreamSink* sink, const void* data, int32_t length, tova_bool atEnd,
                                    int32_t budget, int32_t* outConsumed);

struct TStreamSink {
    void* fOwner;
    TStreamPump* fPump;
    TStreamSinkProc fProc;
};

enum : uint32_t { TOVA_STREAMPUMP_ENDED = 0x1, TOVA_STREAMPUMP_FAILED = 0x2 };
inline constexpr int32_t kStreamPump_BufferSize = 4096;

struct TStreamPump {
    uint32_t fState;
    THStream fSource;
    TStreamSink* fSink;
    TStreamBuffer fBuffer;
    int32_t fPending;
    int32_t fBufferSize;
    tova_bool fEndTold;  // the sink has taken everything up to the end, with the end marked
    tova_bool fRunning;  // a run is feeding the sink: a run asked for from inside it gives the turn back (2)
};

void TStreamPump_Initialize(TStreamPump* self);
void TStreamPump_Finalize(TStreamPump* self);
tova_bool TStreamPump_SetSource(TStreamPump* self, THStream source);
TStreamSink* TStreamPump_Connect(TStreamPump* self, TStreamSink* sink);
int32_t TStreamPump_Run(TStreamPump* self, int32_t limit);
void TStreamSink_Initialize(TStreamSink* self, TStreamSinkProc proc, void* owner);
void TStreamSink_Disconnect(TStreamSink* self);

// A pump whose own sink writes what it is given into a destination stream;
// a run whose destination is its own source fails (6) and leaves it whole.
struct TStreamCopier {
    TStreamPump fPump;
    THStream fDestination;
    TStreamSink fSink;
};

tova_bool TStreamCopier_Initialize(TStreamCopier* self);
tova_bool TStreamCopier_SetDestination(TStreamCopier* self, THStream destination);
void TStreamCopier_Finalize(TStreamCopier* self);
