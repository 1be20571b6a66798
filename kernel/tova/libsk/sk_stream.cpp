// Handle streams over files: file records, the file stream class, the stream buffer, the pump and the copier.
#include "tova/libsk/sk_stream.h"

#include <algorithm>
#include <cstring>

#include "tova/libtova/tank/tova_memory.h"

// ---- File records ------------------------------------------------------------------------

namespace {

// All three bits have to be set together. Truncating alone, or creating without truncating, keeps
// the direct path in TStreamFile_Open, because the old content or the missing file matters there.
constexpr uint32_t kWrittenAnew = TOVA_STREAMFILE_WRITE | uint32_t(TOVA_FILE_MODE_CREATE | TOVA_FILE_MODE_TRUNCATE);

// An exclusive open is left out because it asks whether the real name exists; opened under the
// temporary name it would test the wrong file.
bool WritesAnew(uint32_t flags)
{
    return (flags & kWrittenAnew) == kWrittenAnew && !(flags & TOVA_FILE_MODE_EXCLUSIVE);
}

// An empty procedure slot, or no procedure table, falls back to the platform call. The procedure
// receives the whole record, so it can use fUser, while the platform call sees just the name and
// the flags.
int32_t OpenName(TStreamFile* self, const char* name, uint32_t flags)
{
    return self->fProcs && self->fProcs->fOpen ? self->fProcs->fOpen(self, name, flags)
                                               : tovaFileOpenPeer(name, int32_t(flags));
}

int32_t DeleteName(TStreamFile* self, const char* name)
{
    return self->fProcs && self->fProcs->fDelete ? self->fProcs->fDelete(self, name) : tovaFileDeletePeer(name);
}

int32_t RenameName(TStreamFile* self, const char* from, const char* to)
{
    return self->fProcs && self->fProcs->fRename ? self->fProcs->fRename(self, from, to)
                                                 : tovaFileRenamePeer(from, to);
}

// A fixed-memory copy of the name with the suffix after it.
char* NameWith(const char* name, const char* suffix)
{
    // Returns null when memory is out. With an empty suffix this is a plain duplicate. The `more +
    // 1` in the second copy brings the terminator along, so "a.txt" with a four-character suffix
    // takes 10 bytes.
    const size_t length = strlen(name);
    const size_t more = strlen(suffix);
    char* text = static_cast<char*>(tova_std_memory_alloc(int32_t(length + more + 1)));
    if (text) {
        std::memcpy(text, name, length);
        std::memcpy(text + length, suffix, more + 1);
    }
    return text;
}

// A null fTarget is what tells TStreamFile_Close that no rename is due, so the fields are cleared
// along with the memory. One of the two may already be null when its allocation failed.
void DropNames(TStreamFile* self)
{
    tova_std_memory_free(self->fTarget);
    tova_std_memory_free(self->fTemporary);
    self->fTarget = nullptr;
    self->fTemporary = nullptr;
}

// A failed transfer may still have moved the file (a write that filled the
// disk part way): the position is unknown until the next seek finds it.
void Moved(TStreamFile* self, int32_t n)
{
    // The sum is taken in 64 bits so that it cannot wrap: position 2147483640 plus 16 bytes is
    // past INT32_MAX and becomes -1, unknown. A position that is already unknown stays so whatever
    // was transferred.
    const int64_t at = int64_t{self->fPosition} + n;
    self->fPosition = n < 0 || self->fPosition < 0 || at > INT32_MAX ? -1 : int32_t(at);
}

}  // namespace

// Sets the fields without looking at them first, so the record must not hold an open descriptor or
// names: they would be lost without being closed or freed.
void TStreamFile_Initialize(TStreamFile* self, const TStreamFileProcs* procs, intptr_t user)
{
    TOVA_ASSERT(procs != nullptr);
    self->fProcs = procs;
    self->fDescriptor = -1;
    self->fFlags = 0;
    self->fPosition = 0;
    self->fUser = user;
    self->fTarget = nullptr;
    self->fTemporary = nullptr;
    self->fFailed = tova_false;
}

// The record comes back unlocked, so a caller locks the handle whenever it needs the pointer. Nil
// when memory is out.
tova_handle TStreamFile_New(const TStreamFileProcs* procs, intptr_t user)
{
    const tova_handle h = tova_std_handle_zeroalloc(sizeof(TStreamFile));
    if (h) {
        TStreamFile_Initialize(static_cast<TStreamFile*>(tova_std_handle_lock(h)), procs, user);
        tova_std_handle_unlock(h);
    }
    return h;
}

// Closing comes before freeing, since the close is what puts a newly written file under its real
// name. A nil handle is accepted.
void TStreamFile_Delete(tova_handle file)
{
    if (!file)
        return;
    TStreamFile_Close(static_cast<TStreamFile*>(tova_std_handle_lock(file)));
    tova_std_handle_unlock(file);
    tova_std_handle_free(file);
}

// Returns the descriptor, or -1 on failure. A file still open in the record is closed first,
// whether or not the new open succeeds. For a file written anew, the descriptor belongs to the
// temporary name, and the old file keeps its content until TStreamFile_Close renames the new one
// over it.
int32_t TStreamFile_Open(TStreamFile* self, const char* name, uint32_t flags)
{
    TStreamFile_Close(self);
    int32_t descriptor = -1;
    if (!WritesAnew(flags)) {
        descriptor = OpenName(self, name, flags);
    } else {
        // Written in place, a full disk would leave the file cut short.
        self->fTarget = NameWith(name, "");
        self->fTemporary = NameWith(name, kStreamFile_TemporarySuffix);
        if (self->fTarget && self->fTemporary) {
            DeleteName(self, self->fTemporary);  // one an earlier run left behind
            descriptor = OpenName(self, self->fTemporary, flags);
        }
        // Reached with -1 both when the open failed and when one of the names could not be
        // allocated, so a half-built pair of names is freed here too.
        if (descriptor == -1)
            DropNames(self);
    }
    if (descriptor != -1) {
        self->fDescriptor = descriptor;
        self->fFlags = flags;
        self->fPosition = 0;
        self->fFailed = tova_false;
    }
    return descriptor;
}

// Does nothing on a record that is not open, so it may be called twice and is used freely before
// opening and deleting.
void TStreamFile_Close(TStreamFile* self)
{
    if (self->fDescriptor == -1)
        return;
    // A class's close procedure gives no answer and counts as a success; the platform call answers
    // nonzero for success.
    bool closed = true;
    if (self->fProcs && self->fProcs->fClose)
        self->fProcs->fClose(self);
    else
        closed = tovaFileClosePeer(self->fDescriptor) != 0;
    self->fDescriptor = -1;
    self->fFlags = 0;
    if (self->fTarget) {
        // The checks run left to right: the rename is tried just when the close worked and no
        // write failed. In the other cases the temporary file is deleted and the target keeps its
        // old content. RenameName answers 0 for success.
        if (!closed || self->fFailed || RenameName(self, self->fTemporary, self->fTarget) != 0)
            DeleteName(self, self->fTemporary);
        DropNames(self);
    }
}

int32_t TStreamFile_Read(TStreamFile* self, void* buffer, int32_t length)
{
    if (self->fDescriptor == -1)
        return -1;
    const int32_t n = self->fProcs && self->fProcs->fRead ? self->fProcs->fRead(self, buffer, length)
                                                          : tovaFileReadPeer(self->fDescriptor, buffer, length);
    Moved(self, n);
    return n;
}

int32_t TStreamFile_Write(TStreamFile* self, const void* data, int32_t length)
{
    if (self->fDescriptor == -1)
        return -1;
    const int32_t n = self->fProcs && self->fProcs->fWrite ? self->fProcs->fWrite(self, data, length)
                                                           : tovaFileWritePeer(self->fDescriptor, data, length);
    Moved(self, n);
    // The mark stays until the next successful open, so one failed write is enough to keep the
    // target from being replaced, even when later writes succeed.
    if (n < 0)
        self->fFailed = tova_true;
    return n;
}

int32_t TStreamFile_Seek(TStreamFile* self, int32_t offset, int32_t whence)
{
    if (self->fDescriptor == -1)
        return -1;
    // Saves a call when the file is already there: at position 4096, a seek to 4096 from the start
    // or by 0 from the current place answers 4096 at once. An unknown position (-1) skips this
    // shortcut, and a seek from the end goes to the file because its size may have changed.
    if (self->fPosition >= 0 && ((whence == 0 && offset == self->fPosition) || (whence == 1 && offset == 0)))
        return self->fPosition;
    const int32_t at = self->fProcs && self->fProcs->fSeek ? self->fProcs->fSeek(self, offset, whence)
                                                           : tovaFileSeekPeer(self->fDescriptor, offset, whence);
    // A failed seek leaves the position where it was: the next transfer seeks again.
    if (at >= 0)
        self->fPosition = at;
    return at;
}

// ---- Stream buffer -----------------------------------------------------------------------

namespace {

uint32_t LockBit(int32_t side)
{
    return side == TOVA_STREAM_READ_SIDE ? TOVA_STREAMBUFFER_READ_LOCKED : TOVA_STREAMBUFFER_WRITE_LOCKED;
}

tova_vhandle& Side(TStreamBuffer* self, int32_t side) { return side == TOVA_STREAM_READ_SIDE ? self->fRead : self->fWrite; }

}  // namespace

void TStreamBuffer_Initialize(TStreamBuffer* self)
{
    self->fLockFlags = 0;
    self->fRead = tova_vhandle_nil;
    self->fWrite = tova_vhandle_nil;
}

// A side still locked is unlocked before its block is freed, and both handles end up nil, so a
// second call finds nothing to free.
void TStreamBuffer_Finalize(TStreamBuffer* self)
{
    TOVA_ASSERT(!TStreamBuffer_IsReadBufferLocked(self));
    TOVA_ASSERT(!TStreamBuffer_IsWriteBufferLocked(self));
    for (int32_t side : {TOVA_STREAM_READ_SIDE, TOVA_STREAM_WRITE_SIDE}) {
        if (self->fLockFlags & LockBit(side))
            TStreamBuffer_Unlock(self, side);
        if (Side(self, side))
            tova_std_vhandle_free(Side(self, side));
        Side(self, side) = tova_vhandle_nil;
    }
}

int32_t TStreamBuffer_Size(const TStreamBuffer* self, int32_t side)
{
    const tova_vhandle h = side == TOVA_STREAM_READ_SIDE ? self->fRead : self->fWrite;
    return h ? tova_std_vhandle_size(h) : 0;
}

// Grows a block but does not shrink it: with 4096 bytes held, a request for 1024 succeeds and
// leaves the block alone. A size is therefore a minimum, and callers ask TStreamBuffer_Size for
// the real one.
tova_bool TStreamBuffer_Reserve(TStreamBuffer* self, int32_t size, int32_t side)
{
    tova_vhandle& h = Side(self, side);
    if (h) {
        if (tova_std_vhandle_size(h) >= size)
            return tova_true;
        return tova_std_vhandle_realloc(h, size);
    }
    h = tova_std_vhandle_alloc(size);
    return h ? tova_true : tova_false;
}

// A side can be lent once at a time: a second lock is refused as partial. Without a block the
// answer is not supported, so TStreamBuffer_Reserve has to come first. On a refusal the caller's
// address is left unwritten.
int32_t TStreamBuffer_Lock(TStreamBuffer* self, int32_t side, void** outAddress)
{
    if (self->fLockFlags & LockBit(side))
        return TOVA_STREAM_E_PARTIAL;
    const tova_vhandle h = Side(self, side);
    if (!h)
        return TOVA_STREAM_E_NOTSUPPORTED;
    *outAddress = tova_std_vhandle_lock(h);
    self->fLockFlags |= LockBit(side);
    return TOVA_STREAM_E_OK;
}

void TStreamBuffer_Unlock(TStreamBuffer* self, int32_t side)
{
    if (!(self->fLockFlags & LockBit(side)))
        return;
    tova_std_vhandle_unlock(Side(self, side));
    self->fLockFlags &= ~LockBit(side);
}

// For a side that is already lent. The inner lock and unlock form a pair, so the lock taken by
// TStreamBuffer_Lock remains in force.
int32_t TStreamBuffer_Address(TStreamBuffer* self, int32_t side, void** outAddress)
{
    if (!(self->fLockFlags & LockBit(side)))
        return TOVA_STREAM_E_NOTSUPPORTED;
    // Locked, so the block stays where this lock found it.
    *outAddress = tova_std_vhandle_lock(Side(self, side));
    tova_std_vhandle_unlock(Side(self, side));
    return TOVA_STREAM_E_OK;
}

tova_bool TStreamBuffer_IsReadBufferLocked(const TStreamBuffer* self)
{
    return (self->fLockFlags & TOVA_STREAMBUFFER_READ_LOCKED) ? tova_true : tova_false;
}

tova_bool TStreamBuffer_IsWriteBufferLocked(const TStreamBuffer* self)
{
    return (self->fLockFlags & TOVA_STREAMBUFFER_WRITE_LOCKED) ? tova_true : tova_false;
}

// ---- File streams --------------------------------------------------------------------------

namespace {

constexpr uint32_t kFileClassFlags = 0x1C;


// The cast relies on the stream base lying at the very start of TFileStream.
TFileStream* FileStream(TStream* s) { return reinterpret_cast<TFileStream*>(s); }

uint32_t SideFlag(int32_t side) { return side == TOVA_STREAM_READ_SIDE ? TOVA_STREAM_READABLE : TOVA_STREAM_WRITABLE; }

int32_t& SideOffset(TStream* s, int32_t side) { return side == TOVA_STREAM_READ_SIDE ? s->fReadOff : s->fWriteOff; }

// Positions the file at `offset`; false when the file cannot be put there.
bool SeekTo(TStreamFile* file, int32_t offset)
{
    // The read and write sides keep separate offsets over one file position, so a transfer puts
    // the file at its own side's offset first. When the file is already there, TStreamFile_Seek
    // answers without a call.
    const int32_t at = TStreamFile_Seek(file, offset, 0);
    if (at < 0)
        return false;
    TOVA_ASSERT_MSG(at == offset, "*offset == cur_off");
    return at == offset;
}

// Measuring moves the file to its end, so a transfer after this must seek again. Negative when the
// file is closed or cannot be measured.
int32_t FileSize(TStreamFile* file) { return TStreamFile_Seek(file, 0, 2); }

// How much of `length` bytes from `offset` on the side's 32-bit offset can still count.
int32_t WithinOffsets(int32_t offset, int32_t length) { return std::min(length, INT32_MAX - offset); }

// Reading straight from the file is refused while the read buffer is lent out, since both work
// from the same read offset. The offset moves by the bytes actually read, so a failed or refused
// read can be repeated from the same place.
int32_t FileRead(TStream* s, void* buffer, int32_t length, int32_t* outCount)
{
    TFileStream* f = FileStream(s);
    *outCount = 0;
    if (!(s->fFlags & TOVA_STREAM_READABLE))
        return TOVA_STREAM_E_NOTSUPPORTED;
    if (TStreamBuffer_IsReadBufferLocked(&f->fBuffer))
        return TOVA_STREAM_E_PARTIAL;
    if (!f->fFile || !SeekTo(f->fFile, s->fReadOff))
        return TOVA_STREAM_E_FAILED;
    // A negative length reads nothing; as a file procedure's size it would run past the buffer.
    length = std::max(length, 0);
    // Near the top of the offset range the request is cut: at offset 2147483640 a read of 100
    // bytes asks the file for 7. Without this, the addition to fReadOff below could overflow.
    const int32_t room = WithinOffsets(s->fReadOff, length);
    if (length > 0 && room == 0)
        return TOVA_STREAM_E_END;  // nothing past the last offset can be read
    const int32_t n = TStreamFile_Read(f->fFile, buffer, room);
    if (n < 0)
        return TOVA_STREAM_E_FAILED;
    // Zero bytes mean the end of the file only if some were asked for; a request for nothing goes
    // on to the normal result with a count of 0.
    if (n == 0 && length > 0)
        return TOVA_STREAM_E_END;
    s->fReadOff += n;
    *outCount = n;
    return TStream_Result(n, length);
}

// The end flag is ignored, as a file needs no completing call. Like reading, this is refused while
// its own side's buffer is lent out.
int32_t FileWrite(TStream* s, const void* data, int32_t length, tova_bool, int32_t* outCount)
{
    TFileStream* f = FileStream(s);
    *outCount = 0;
    if (!(s->fFlags & TOVA_STREAM_WRITABLE))
        return TOVA_STREAM_E_NOTSUPPORTED;
    if (TStreamBuffer_IsWriteBufferLocked(&f->fBuffer))
        return TOVA_STREAM_E_PARTIAL;
    if (!f->fFile || !SeekTo(f->fFile, s->fWriteOff))
        return TOVA_STREAM_E_FAILED;
    const int32_t room = WithinOffsets(s->fWriteOff, std::max(length, 0));
    if (length > 0 && room == 0)
        return TOVA_STREAM_E_FAILED;  // the file cannot grow past the last offset
    // An empty write does not reach the file procedure, though the seek before it must still
    // succeed.
    const int32_t n = room > 0 ? TStreamFile_Write(f->fFile, data, room) : 0;
    if (n < 0)
        return TOVA_STREAM_E_FAILED;
    s->fWriteOff += n;
    *outCount = n;
    return TStream_Result(n, std::max(length, 0));
}

int32_t FileSetBufferSize(TStream* s, int32_t size, int32_t side)
{
    if (!(s->fFlags & SideFlag(side)))
        return TOVA_STREAM_E_NOTSUPPORTED;
    return TStreamBuffer_Reserve(&FileStream(s)->fBuffer, size, side) ? TOVA_STREAM_E_OK : TOVA_STREAM_E_NOMEM;
}

// Lends out the side's buffer. For reading, it is filled from the file at fReadOff without moving
// that offset, so the borrower seeks past what it used after unlocking. For writing, it is handed
// out zeroed, and nothing reaches the file until FileUnlock is called with commit.
int32_t FileLock(TStream* s, void** outAddress, int32_t* outLength, tova_bool* outComplete, int32_t side)
{
    TFileStream* f = FileStream(s);
    if (!(s->fFlags & SideFlag(side)))
        return TOVA_STREAM_E_NOTSUPPORTED;
    if (f->fBuffer.fLockFlags & LockBit(side))
        return TOVA_STREAM_E_PARTIAL;
    // A side whose buffer size was never set gets the class's default on its first lock.
    if (TStreamBuffer_Size(&f->fBuffer, side) == 0 &&
        !TStreamBuffer_Reserve(&f->fBuffer, s->fClass->fBufferSize, side))
        return TOVA_STREAM_E_NOMEM;
    void* address = nullptr;
    const int32_t locked = TStreamBuffer_Lock(&f->fBuffer, side, &address);
    if (locked != TOVA_STREAM_E_OK)
        return locked;
    const int32_t size = TStreamBuffer_Size(&f->fBuffer, side);
    if (side == TOVA_STREAM_WRITE_SIDE) {
        std::memset(address, 0, static_cast<size_t>(size));
        *outAddress = address;
        *outLength = size;
        *outComplete = tova_false;
        return TOVA_STREAM_E_OK;
    }
    // The size is taken before SeekTo because measuring leaves the file at its end. It then
    // decides the complete flag: 4000 bytes read at offset 6000 complete a 10000-byte file but not
    // a 12000-byte one.
    const int32_t fileSize = f->fFile ? FileSize(f->fFile) : -1;
    const int32_t n = fileSize >= 0 && SeekTo(f->fFile, s->fReadOff)
                          ? TStreamFile_Read(f->fFile, address, WithinOffsets(s->fReadOff, size))
                          : -1;
    if (n < 0) {
        // The caller gets no buffer on failure and so will not unlock it; left locked, the side
        // would refuse later locks.
        TStreamBuffer_Unlock(&f->fBuffer, side);
        return TOVA_STREAM_E_FAILED;
    }
    *outAddress = address;
    *outLength = n;
    *outComplete = (n == 0 || int64_t{s->fReadOff} + n >= fileSize) ? tova_true : tova_false;
    return TOVA_STREAM_E_OK;
}

// Offset and length pick the part of the buffer to commit, written at the same distance from
// fWriteOff. That offset is not advanced here; the borrower moves it by a seek. Unlocking a side
// that is not lent succeeds and does nothing.
int32_t FileUnlock(TStream* s, tova_bool commit, int32_t offset, int32_t length, int32_t side)
{
    TFileStream* f = FileStream(s);
    if (!(f->fBuffer.fLockFlags & LockBit(side)))
        return TOVA_STREAM_E_OK;
    int32_t result = TOVA_STREAM_E_OK;
    if (side == TOVA_STREAM_WRITE_SIDE && commit && length > 0) {
        void* address = nullptr;
        const int32_t err = TStreamBuffer_Address(&f->fBuffer, side, &address);
        TOVA_ASSERT_MSG(err == TOVA_STREAM_E_OK, "err == TOVA_STREAM_E_OK");
        // The order of the tests matters: once offset is known not to be negative, the subtraction
        // cannot overflow, and once the range fits in the buffer, neither can offset + length.
        // With a 4096-byte buffer, offset 4000 and length 100 fail, as just 96 bytes remain. The
        // last test keeps the end of the range within 32-bit file offsets.
        const bool inside = offset >= 0 && length <= TStreamBuffer_Size(&f->fBuffer, side) - offset &&
                            WithinOffsets(s->fWriteOff, offset + length) == offset + length;
        if (!f->fFile || !inside || !SeekTo(f->fFile, s->fWriteOff + offset)) {
            result = TOVA_STREAM_E_FAILED;
        } else {
            // fWriteOff has not moved when a short write returns early, so unlocking again with
            // the same offset and length writes the whole range again from its start.
            const int32_t n = TStreamFile_Write(f->fFile, static_cast<uint8_t*>(address) + offset, length);
            if (n >= 0 && n < length)
                return TOVA_STREAM_E_PARTIAL;  // the buffer stays lent for another try
            if (n < 0)
                result = TOVA_STREAM_E_FAILED;
        }
    }
    TStreamBuffer_Unlock(&f->fBuffer, side);
    return result;
}

int32_t FileSeek(TStream* s, int32_t offset, int32_t whence, int32_t* outPosition, int32_t side)
{
    TFileStream* f = FileStream(s);
    // The answer starts as the present offset, so a caller reads a valid position even when the
    // seek is refused.
    int32_t& field = SideOffset(s, side);
    *outPosition = field;
    if (!(s->fFlags & SideFlag(side)))
        return TOVA_STREAM_E_NOTSUPPORTED;
    if (whence < 0 || whence > 2) {
        THStream_ReportIllegalSeek(whence);
        return TOVA_STREAM_E_FAILED;
    }
    // A relative seek counts from this side's own offset, not from the file's position, which the
    // other side may have moved. With the read offset at 100 and the file left at 500 by a write,
    // a read seek of +20 goes to 120. The 64-bit sum catches results below zero or past the 32-bit
    // range.
    if (whence == 1) {
        const int64_t target = int64_t{field} + offset;
        if (target < 0 || target > INT32_MAX)
            return TOVA_STREAM_E_FAILED;
        offset = int32_t(target);
        whence = 0;
    }
    const int32_t at = f->fFile ? TStreamFile_Seek(f->fFile, offset, whence) : -1;
    if (at < 0)
        return TOVA_STREAM_E_FAILED;
    field = at;
    *outPosition = at;
    return TOVA_STREAM_E_OK;
}

// Gives the size of the whole file, not what is left after the read offset; the pump compares it
// with the read offset to find the end. A missing or unmeasurable file counts as 0.
int32_t FileAvailable(TStream* s)
{
    TFileStream* f = FileStream(s);
    const int32_t size = f->fFile ? FileSize(f->fFile) : -1;
    return size < 0 ? 0 : size;
}

// Lets go of the record without closing it, because in the handle form it belongs to whoever made
// it. The embedded form closes its own in TidyEmbedded.
void FileTidy(TStream* s)
{
    TFileStream* f = FileStream(s);
    f->fFile = nullptr;
    TStreamBuffer_Finalize(&f->fBuffer);
}

constexpr TStreamClass kFileStreamClass = {
    .fRead = FileRead,
    .fWrite = FileWrite,
    .fSetBufferSize = FileSetBufferSize,
    .fLockBuffer = FileLock,
    .fUnlockBuffer = FileUnlock,
    .fSeek = FileSeek,
    .fAvailable = FileAvailable,
    .fTidy = FileTidy,
    .fBufferSize = kFileStream_BufferSize,
};

// Hooks of the handle form: the record lives in a handle of its own.
void PinRecord(TStream* s)
{
    // fFile is a bare pointer into the record's handle, valid just while that handle is locked.
    // Without a record it is null, which the file operations check for.
    TFileStream* f = FileStream(s);
    f->fFile = f->fFileHandle ? static_cast<TStreamFile*>(tova_std_handle_lock(f->fFileHandle)) : nullptr;
}

void UnpinRecord(TStream* s)
{
    TFileStream* f = FileStream(s);
    // A set fFile stands for one lock held on the record, so testing and clearing it keeps a
    // repeated call from unlocking twice.
    if (f->fFileHandle && f->fFile)
        tova_std_handle_unlock(f->fFileHandle);
    f->fFile = nullptr;
}

// Hooks of the embedded form: the record moves with the stream's handle.
void PinEmbedded(TStream* s)
{
    TFileStream* f = FileStream(s);
    // The address is taken anew at each pin because the record lies inside the stream's own block,
    // which may have moved since the last one.
    f->fFile = f->fEmbeddedOpen ? &f->fEmbedded : nullptr;
}

void UnpinEmbedded(TStream* s) { FileStream(s)->fFile = nullptr; }

// The stream owns this record, so tidying also closes the file, which finishes a pending
// replacement of the target.
void TidyEmbedded(TStream* s)
{
    TFileStream* f = FileStream(s);
    FileTidy(s);
    TStreamFile_Close(&f->fEmbedded);
    f->fEmbeddedOpen = tova_false;
    s->fClass = nullptr;
}

// Carries three values through the single data pointer that the stream constructor hands on. It
// lives on the creator's stack, so InitEmbedded copies the values out and keeps no pointer to it.
struct TEmbeddedInit {
    const TStreamClass* fClass;
    const TStreamFileProcs* fProcs;
    intptr_t fUser;
};

tova_bool InitEmbedded(void* instance, void* data)
{
    const auto* init = static_cast<const TEmbeddedInit*>(data);
    // This must come before the record is set up, since it clears the whole object, the embedded
    // record included.
    TFileStream_Initialize(instance, const_cast<TStreamClass*>(init->fClass));
    TStreamFile_Initialize(&static_cast<TFileStream*>(instance)->fEmbedded, init->fProcs, init->fUser);
    return tova_true;
}

}  // namespace

// A copy of the whole table, so a class can replace slots in its own without touching the shared
// one.
void FileStreamClass_Initialize(TStreamClass* cls) { *cls = kFileStreamClass; }
void FileStreamClass_Finalize(TStreamClass*) {}

tova_bool TFileStream_Initialize(void* instance, void* cls)
{
    auto* f = static_cast<TFileStream*>(instance);
    std::memset(f, 0, sizeof(*f));
    f->fBase.fClass = static_cast<const TStreamClass*>(cls);
    f->fBase.fFlags = kFileClassFlags;
    f->fBase.fComplete = tova_true;
    TStreamBuffer_Initialize(&f->fBuffer);
    // After the clearing the descriptor would be 0, which counts as an open file here; -1 keeps
    // TStreamFile_Close from closing a file that was never opened.
    f->fEmbedded.fDescriptor = -1;
    return tova_true;
}

// Takes an open record and derives the stream's readable and writable flags from the way the file
// was opened. Both offsets restart at 0 without a seek, since transfers position the file
// themselves. A null or closed record is refused and the stream stays as it was.
tova_bool TFileStream_Attach(TFileStream* self, TStreamFile* file)
{
    if (!file || file->fDescriptor == -1)
        return tova_false;
    self->fBase.fFlags &= ~(TOVA_STREAM_READABLE | TOVA_STREAM_WRITABLE);
    if (file->fFlags & TOVA_STREAMFILE_READ)
        self->fBase.fFlags |= TOVA_STREAM_READABLE;
    if (file->fFlags & TOVA_STREAMFILE_WRITE)
        self->fBase.fFlags |= TOVA_STREAM_WRITABLE;
    self->fFile = file;
    self->fBase.fReadOff = 0;
    self->fBase.fWriteOff = 0;
    return tova_true;
}

// The stream gets no tidy hook of its own: the record stays with its owner, who closes and frees
// it.
THStream THStream_NewFileStream(const TStreamClass* cls)
{
    const THStream h = THStream_New(const_cast<TStreamClass*>(cls), sizeof(TFileStream), TFileStream_Initialize);
    if (h)
        THStream_SetHooks(h, PinRecord, UnpinRecord, nullptr);
    return h;
}

tova_bool THStream_AttachFile(THStream self, tova_handle file)
{
    TFileStream* f = FileStream(THStream_Lock(self));
    if (!f)
        return tova_false;
    // The hook pinned the previous record, if any: let it go before switching.
    UnpinRecord(&f->fBase);
    f->fFileHandle = file;
    PinRecord(&f->fBase);
    // On success the record stays pinned for the unlock below to release. On failure the stream
    // ends up with no record at all; the previous one is not put back.
    const tova_bool ok = TFileStream_Attach(f, f->fFile);
    if (!ok) {
        UnpinRecord(&f->fBase);
        f->fFileHandle = tova_handle_nil;
    }
    THStream_Unlock(self);
    return ok;
}

THStream THStream_NewEmbeddedFileStream(const TStreamClass* cls, const TStreamFileProcs* procs, intptr_t user)
{
    TEmbeddedInit init = {cls, procs, user};
    const THStream h = THStream_New(&init, sizeof(TFileStream), InitEmbedded);
    if (h)
        THStream_SetHooks(h, PinEmbedded, UnpinEmbedded, TidyEmbedded);
    return h;
}

tova_bool THStream_OpenEmbeddedFile(THStream self, const char* name, uint32_t flags)
{
    TFileStream* f = FileStream(THStream_Lock(self));
    if (!f)
        return tova_false;
    // Cleared first because opening closes the file held so far, even when the new open then
    // fails. Otherwise the next pin would hand out a closed record.
    f->fEmbeddedOpen = tova_false;
    tova_bool ok = tova_false;
    if (TStreamFile_Open(&f->fEmbedded, name, flags) != -1) {
        ok = TFileStream_Attach(f, &f->fEmbedded);
        f->fEmbeddedOpen = ok;
    }
    THStream_Unlock(self);
    return ok;
}

void THStream_CloseEmbeddedFile(THStream self)
{
    if (TFileStream* f = FileStream(THStream_Lock(self))) {
        TStreamFile_Close(&f->fEmbedded);
        f->fEmbeddedOpen = tova_false;
        THStream_Unlock(self);
    }
}

// ---- File-stream pair ----------------------------------------------------------------------

namespace {

// Copies both handles out, so the pair is not kept locked while the stream or file is worked on. A
// nil pair gives two nil handles, which lets callers test those alone.
TFileStreamPair PairOf(tova_handle pair)
{
    TFileStreamPair p = {};
    if (pair) {
        p = *static_cast<TFileStreamPair*>(tova_std_handle_lock(pair));
        tova_std_handle_unlock(pair);
    }
    return p;
}

}  // namespace

tova_handle FileStreamPair_New(const TStreamClass* cls, const TStreamFileProcs* procs)
{
    const THStream stream = THStream_NewFileStream(cls);
    // Once a step fails, the later ones are skipped and give nil, so the single failure branch
    // below can release whatever was made before it.
    const tova_handle file = stream ? TStreamFile_New(procs, 0) : tova_handle_nil;
    const tova_handle pair = file ? tova_std_handle_zeroalloc(sizeof(TFileStreamPair)) : tova_handle_nil;
    if (!pair) {
        TStreamFile_Delete(file);
        if (stream)
            THStream_Delete(stream);
        return tova_handle_nil;
    }
    auto* p = static_cast<TFileStreamPair*>(tova_std_handle_lock(pair));
    p->fStream = stream;
    p->fFile = file;
    tova_std_handle_unlock(pair);
    return pair;
}

tova_bool FileStreamPair_Open(tova_handle pair, const char* name, int32_t nameLength, uint32_t flags)
{
    const TFileStreamPair p = PairOf(pair);
    if (!p.fStream || nameLength < 0)
        return tova_false;
    // The name comes with a length and need not be terminated, while opening needs a terminated
    // string. This copy is freed right after the open, as TStreamFile_Open duplicates the names it
    // keeps for the rename.
    char* text = static_cast<char*>(tova_std_memory_alloc(nameLength + 1));
    if (!text)
        return tova_false;
    if (nameLength > 0)
        std::memcpy(text, name, static_cast<size_t>(nameLength));
    text[nameLength] = '\0';
    auto* file = static_cast<TStreamFile*>(tova_std_handle_lock(p.fFile));
    const bool opened = TStreamFile_Open(file, text, flags) != -1;
    tova_std_handle_unlock(p.fFile);
    tova_std_memory_free(text);
    if (!opened)
        return tova_false;
    if (!THStream_AttachFile(p.fStream, p.fFile)) {
        TStreamFile_Close(static_cast<TStreamFile*>(tova_std_handle_lock(p.fFile)));
        tova_std_handle_unlock(p.fFile);
        return tova_false;
    }
    return tova_true;
}

// The stream stays attached to the closed record, so its transfers fail until FileStreamPair_Open
// succeeds again.
void FileStreamPair_Close(tova_handle pair)
{
    const TFileStreamPair p = PairOf(pair);
    if (!p.fFile)
        return;
    TStreamFile_Close(static_cast<TStreamFile*>(tova_std_handle_lock(p.fFile)));
    tova_std_handle_unlock(p.fFile);
}

void FileStreamPair_Delete(tova_handle pair)
{
    const TFileStreamPair p = PairOf(pair);
    if (!pair)
        return;
    // The stream goes before the record because it holds the record's handle and its hooks lock
    // it. Deleting the record then closes the file.
    if (p.fStream)
        THStream_Delete(p.fStream);
    TStreamFile_Delete(p.fFile);
    tova_std_handle_free(pair);
}

THStream FileStreamPair_Stream(tova_handle pair) { return PairOf(pair).fStream; }

// ---- Stream pump ---------------------------------------------------------------------------

void TStreamPump_Initialize(TStreamPump* self)
{
    self->fState = 0;
    self->fSource = tova_handle_nil;
    self->fSink = nullptr;
    TStreamBuffer_Initialize(&self->fBuffer);
    self->fPending = 0;
    self->fBufferSize = kStreamPump_BufferSize;
    self->fEndTold = tova_false;
    self->fRunning = tova_false;
}

void TStreamPump_Finalize(TStreamPump* self)
{
    if (self->fSink)
        TStreamSink_Disconnect(self->fSink);
    TStreamBuffer_Finalize(&self->fBuffer);
    self->fPending = 0;
}

tova_bool TStreamPump_SetSource(TStreamPump* self, THStream source)
{
    if (!source)
        return tova_false;
    // The source must be both readable and marked as fit for pumping. A refused one leaves the
    // present source in place.
    const uint32_t flags = THStream_Flags(source);
    if (!(flags & TOVA_STREAM_READABLE) || !(flags & TOVA_STREAM_PUMPABLE))
        return tova_false;
    // The end its sink was told was the last source's: this one's is still to tell.
    if (source != self->fSource)
        self->fEndTold = tova_false;
    self->fSource = source;
    return tova_true;
}

// Pump and sink point at each other one to one, and this keeps both ends in agreement. A sink
// connected to another pump is taken away from it, and a null sink just disconnects. The earlier
// sink is returned.
TStreamSink* TStreamPump_Connect(TStreamPump* self, TStreamSink* sink)
{
    TStreamSink* previous = self->fSink;
    if (previous)
        previous->fPump = nullptr;
    if (sink && sink->fPump && sink->fPump != self)
        sink->fPump->fSink = nullptr;
    self->fSink = sink;
    if (sink)
        sink->fPump = self;
    return previous;
}

void TStreamSink_Initialize(TStreamSink* self, TStreamSinkProc proc, void* owner)
{
    self->fOwner = owner;
    self->fPump = nullptr;
    self->fProc = proc;
}

void TStreamSink_Disconnect(TStreamSink* self)
{
    // The pump may have been given another sink in the meantime, so its pointer is cleared just
    // when it still names this one.
    if (self->fPump && self->fPump->fSink == self)
        self->fPump->fSink = nullptr;
    self->fPump = nullptr;
}

namespace {

// One turn of the pump: offers the sink what the source has; the sink's code,
// or the failing lock or read's.
int32_t PumpTurn(TStreamPump* self, bool direct, int32_t budget)
{
    TStreamSink* sink = self->fSink;
    int32_t consumed = 0;
    // The sink may give the pump another source: what it took came from this one.
    const THStream source = self->fSource;
    if (direct) {
        void* data = nullptr;
        int32_t length = 0;
        tova_bool atEnd = tova_false;
        // The sink is shown the source's own memory and nothing is copied. Bytes it does not take
        // need no storing: the read offset stays before them and the next turn shows them again.
        const int32_t locked = THStream_LockReadBuffer(source, &data, &length, &atEnd);
        if (locked != TOVA_STREAM_E_OK)
            return locked;
        const int32_t code = sink && sink->fProc ? sink->fProc(sink, data, length, atEnd, budget, &consumed)
                                                 : TOVA_STREAM_E_FAILED;
        THStream_UnlockReadBuffer(source);
        // The count comes from the sink, so it is held to what was offered; otherwise the seek
        // could go backwards or skip bytes nobody has seen.
        consumed = std::clamp(consumed, 0, length);
        if (consumed > 0)
            THStream_SeekRead(source, consumed, 1, nullptr);
        return code;
    }
    void* address = nullptr;
    const int32_t locked = TStreamBuffer_Lock(&self->fBuffer, TOVA_STREAM_READ_SIDE, &address);
    if (locked != TOVA_STREAM_E_OK)
        return locked;
    auto* buffer = static_cast<uint8_t*>(address);
    // New bytes go behind those the sink left last time. With a 1000-byte buffer and 300 bytes
    // pending, up to 700 more are read and the sink is offered them all in order.
    const int32_t room = TStreamBuffer_Size(&self->fBuffer, TOVA_STREAM_READ_SIDE) - self->fPending;
    int32_t got = 0;
    const int32_t read = THStream_Read(source, buffer + self->fPending, room, &got);
    // The end of the source does not end the run while the sink has not
    // taken every byte read before it, nor been told of the end (a source
    // that was empty from the start): a copier's destination would never
    // be completed.
    const bool drained =
        read == TOVA_STREAM_E_END && (self->fPending > 0 || !self->fEndTold);
    // A partial read still goes to the sink, as some bytes may have arrived. Other failures end
    // the turn unseen by the sink, and the pending bytes stay for later.
    if (read != TOVA_STREAM_E_OK && read != TOVA_STREAM_E_PARTIAL && !drained) {
        TStreamBuffer_Unlock(&self->fBuffer, TOVA_STREAM_READ_SIDE);
        return read;
    }
    const int32_t length = self->fPending + got;
    // The end can be told along with the last bytes rather than a turn later: a complete source of
    // 500 bytes whose read offset has reached 500 has nothing more to give.
    const tova_bool atEnd = drained || (THStream_IsComplete(source) &&
                                        THStream_Available(source) == THStream_ReadOffset(source))
                                ? tova_true
                                : tova_false;
    const int32_t code = sink && sink->fProc ? sink->fProc(sink, buffer, length, atEnd, budget, &consumed)
                                             : TOVA_STREAM_E_FAILED;
    // A sink that finalised the pump took the buffer away with it: nothing is
    // kept, and nothing is written where the buffer was.
    if (!TStreamBuffer_IsReadBufferLocked(&self->fBuffer)) {
        self->fPending = 0;
        return code;
    }
    consumed = std::clamp(consumed, 0, length);
    // What was not taken moves to the front. If 300 of 1000 bytes were consumed, 700 move down
    // over themselves, hence memmove rather than memcpy.
    self->fPending = length - consumed;
    if (consumed > 0 && self->fPending > 0)
        std::memmove(buffer, buffer + consumed, static_cast<size_t>(self->fPending));
    TStreamBuffer_Unlock(&self->fBuffer, TOVA_STREAM_READ_SIDE);
    // The end counts as told once the sink has taken the last byte and the source is still the
    // same. After that, an end answer from the source passes through and finishes the run.
    if (atEnd && self->fPending == 0 && self->fSource == source)
        self->fEndTold = tova_true;
    return code;
}

}  // namespace

// Turns the pump until the sink or source answers something other than OK, or the limit is used
// up. A negative limit means no limit. An ended or failed pump keeps giving that same answer on
// later calls.
int32_t TStreamPump_Run(TStreamPump* self, int32_t limit)
{
    // A sink running its own pump would be shown the bytes it is being shown again.
    if (self->fRunning)
        return TOVA_STREAM_E_PARTIAL;
    if (self->fState & TOVA_STREAMPUMP_ENDED)
        return TOVA_STREAM_E_END;
    if (self->fState & TOVA_STREAMPUMP_FAILED)
        return TOVA_STREAM_E_FAILED;
    if (!self->fSource) {
        self->fState |= TOVA_STREAMPUMP_FAILED;
        return TOVA_STREAM_E_FAILED;
    }
    const uint32_t flags = THStream_Flags(self->fSource);
    const bool direct = (flags & TOVA_STREAM_OWN_MEMORY) && (flags & TOVA_STREAM_DIRECT_LOCK);
    // The pump's own buffer is made on the first run that needs it; a source read in place needs
    // none. Running out of memory here is not recorded as a failure, so the run can be tried
    // again.
    if (!direct && TStreamBuffer_Size(&self->fBuffer, TOVA_STREAM_READ_SIDE) == 0 &&
        !TStreamBuffer_Reserve(&self->fBuffer, self->fBufferSize, TOVA_STREAM_READ_SIDE))
        return TOVA_STREAM_E_NOMEM;
    const uint32_t start = tovaGetTickCountPeer();
    int32_t code;
    self->fRunning = tova_true;
    for (;;) {
        int32_t budget = -1;
        // The time left for the sink: with a limit of 50 and 20 gone, it is 30. It stops at 0,
        // since a negative budget stands for no limit. The unsigned subtraction stays right when
        // the tick counter wraps.
        if (limit >= 0)
            budget = std::max<int64_t>(0, int64_t{limit} - int64_t{tovaGetTickCountPeer() - start});
        code = PumpTurn(self, direct, budget);
        if (code != TOVA_STREAM_E_OK)
            break;
        // Checked after the turn, so a limit of 0 still makes one turn before giving up control.
        if (limit >= 0 && tovaGetTickCountPeer() - start >= static_cast<uint32_t>(limit)) {
            self->fRunning = tova_false;
            return TOVA_STREAM_E_PARTIAL;
        }
    }
    self->fRunning = tova_false;
    // The end and real failures are remembered, while a partial answer leaves the state alone so
    // that the next run carries on.
    if (code == TOVA_STREAM_E_END)
        self->fState |= TOVA_STREAMPUMP_ENDED;
    else if (code != TOVA_STREAM_E_PARTIAL)
        self->fState |= TOVA_STREAMPUMP_FAILED;
    return code;
}

// ---- Copier --------------------------------------------------------------------------------

namespace {

int32_t CopierSink(TStreamSink* sink, const void* data, int32_t length, tova_bool atEnd, int32_t, int32_t* outConsumed)
{
    const auto* copier = static_cast<const TStreamCopier*>(sink->fOwner);
    *outConsumed = 0;
    // A stream copied into itself feeds itself for ever, and its writes move
    // the bytes it is being copied from.
    if (!copier->fDestination || copier->fDestination == copier->fPump.fSource)
        return TOVA_STREAM_E_FAILED;
    // Nothing yet from a source that is not done: the turn goes back rather
    // than the pump spinning on empty pieces until its limit, or for ever.
    if (length == 0 && !atEnd)
        return TOVA_STREAM_E_PARTIAL;
    // The destination's own count becomes the sink's, so after a short write the pump offers the
    // remainder again. An empty last piece is passed on too, because it carries the end flag.
    const int32_t written = THStream_Write(copier->fDestination, data, length, atEnd, outConsumed);
    // A source read in place shows its end only by the complete flag: without
    // this end a destination that takes empty writes for ever (a file) would
    // keep the pump turning.
    return written == TOVA_STREAM_E_OK && atEnd && *outConsumed == length ? TOVA_STREAM_E_END : written;
}

}  // namespace

tova_bool TStreamCopier_Initialize(TStreamCopier* self)
{
    // The pump has to be set up before the sink is connected, as this clears its sink pointer. The
    // sink keeps the address of the copier and the pump that of the sink, so the copier must stay
    // at the same place in memory from here on.
    TStreamPump_Initialize(&self->fPump);
    self->fDestination = tova_handle_nil;
    TStreamSink_Initialize(&self->fSink, CopierSink, self);
    TStreamPump_Connect(&self->fPump, &self->fSink);
    return tova_true;
}

tova_bool TStreamCopier_SetDestination(TStreamCopier* self, THStream destination)
{
    // The destination is borrowed: it must be writable when set, and finalising the copier clears
    // the handle without deleting the stream.
    if (!destination || !(THStream_Flags(destination) & TOVA_STREAM_WRITABLE))
        return tova_false;
    self->fDestination = destination;
    return tova_true;
}

void TStreamCopier_Finalize(TStreamCopier* self)
{
    TStreamPump_Finalize(&self->fPump);
    self->fDestination = tova_handle_nil;
}
