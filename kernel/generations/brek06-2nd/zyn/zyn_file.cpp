// The pattern-scan library's store files and reference-counted file objects.
#include "zyn_file.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/sys/path.h"
#include "zyn_bytes.h"
#include "zyn_store.h"
#include "zyn_text.h"

namespace {

// Maps store names to platform paths and gives access to the payload behind each file's 12-byte
// header. An open reads and checks the header, reads and writes then move a payload position kept
// beside the platform's own, and closing a writable file puts the final size into the header.
// ZynFileRef wraps this in a table of functions over one name, with at most one open file at a
// time. Failures set the library's error word and come back as -1 or null.
constexpr size_t kFolderLimit = 255;
constexpr uint8_t kMagic[4] = {'Z', 'Y', 'S', 'B'};

// The handset's store folder is "c:\zyn.fs"; here C: is this machine's
// root, so the folder without "AL_ZYNFSDIR" is the simulator's own, in its
// data folder beside the other drives.
std::string DefaultFolder()
{
    return plat::SystemPathFromNative(plat::SpecialFolderPath(plat::SpecialFolder::UserData) + "/nexasim/zyn.fs")
        .value_or("c:\\zyn.fs");
}

// Decides both whether writes and cuts are allowed and whether closing rewrites the header.
bool Writable(const ZynFile* file) { return file->mode == kZynFileRewrite || file->mode == kZynFileUpdate; }

// Writes the header at offset 0: the magic as read, now, the payload size.
bool WriteHeader(ZynFile* file)
{
    // Bytes 0 to 3 hold the magic, 4 to 7 the time and 8 to 11 the payload size, low byte first: a
    // payload of 300 bytes is stored as 2C 01 00 00. The platform position is left at 12
    // afterwards, whatever file->position says, so this belongs at the close.
    uint8_t header[kZynFileHeaderSize];
    std::memcpy(header, file->magic, 4);
    ZynPut32(header + 4, static_cast<uint32_t>(std::time(nullptr)));
    ZynPut32(header + 8, file->payloadSize);
    return plat::FileSeek(file->handle, 0, plat::SeekOrigin::Begin) == 0 &&
           plat::FileWrite(file->handle, header, sizeof header) == static_cast<int64_t>(sizeof header);
}

}  // namespace

bool ZynStorePath(const char* name, char* path, size_t size)
{
    char folder[kFolderLimit + 1];
    const char* value = std::getenv("AL_ZYNFSDIR");
    // The default folder's string is a temporary that lives only to the end of this statement, so
    // its text is copied at once.
    ZynTextCopy(folder, value ? value : DefaultFolder().c_str(), sizeof folder);
    const size_t length = ZynTextLength(folder);
    // A folder that already ends in a backslash, such as a drive's root, gets no second one.
    const bool separated = length > 0 && folder[length - 1] == '\\';
    const int written = ZynFormat(path, size, separated ? "%s%s" : "%s\\%s", folder, name);
    // A length equal to `size` is also refused, since the closing NUL would have no room.
    return written >= 0 && static_cast<size_t>(written) < size;
}

// The list has the form "name:limit;name:limit", and the name is looked up without its folders.
// With "a.db:4096;b.db:100", the name "sub\b.db" gives 100.
int64_t ZynFileSizeLimit(const char* name)
{
    const char* list = std::getenv("AL_ZYNFSMAX");
    if (!list)
        return -1;
    const char* slash = std::strrchr(name, '\\');
    const char* base = slash ? slash + 1 : name;
    const size_t length = ZynTextLength(base);
    if (length == 0)
        return -1;
    // Only the name's first occurrence in the list counts, even when it is
    // the tail of another entry's name.
    const char* found = std::strstr(list, base);
    // The match must be a whole entry, with the list's start or a ';' before it and a ':' after
    // it. Testing for the start first keeps found[-1] from reading ahead of the list.
    if (!found || (found != list && found[-1] != ';') || found[length] != ':')
        return -1;
    return ZynTextToSigned(found + length + 1);
}

ZynFile* ZynFileOpen(const char* name, int mode)
{
    if (mode != kZynFileRead && mode != kZynFileRewrite && mode != kZynFileUpdate) {
        ZynSetError(kZynErrorFileMode);
        return nullptr;
    }
    // Room for a folder of 255 characters, the separator, a name of up to 258 and the NUL; a
    // longer name ends as an open error.
    char path[kFolderLimit + 260];
    const bool mapped = name && ZynStorePath(name, path, sizeof path);
    const plat::FileHandle handle =
        !mapped ? plat::kNoFile
        : mode == kZynFileRead
            ? plat::FileOpen(path, plat::FileAccess::Read, plat::FileCreation::OpenExisting, plat::FileShare::Read)
            : plat::FileOpen(path, plat::FileAccess::ReadWrite, plat::FileCreation::OpenAlways, plat::FileShare::None);
    if (handle == plat::kNoFile) {
        ZynSetError(kZynErrorFileOpen);
        return nullptr;
    }
    // Reading the header also leaves the platform position at the first payload byte, which is why
    // position can start at 0 without a seek.
    uint8_t header[kZynFileHeaderSize];
    if (plat::FileRead(handle, header, sizeof header) != static_cast<int64_t>(sizeof header) ||
        std::memcmp(header, kMagic, 4) != 0) {
        plat::FileClose(handle);
        ZynSetError(kZynErrorFileHeader);
        return nullptr;
    }
    auto* file = static_cast<ZynFile*>(ZynAlloc(sizeof(ZynFile)));
    if (!file) {
        // No record owns the handle yet, so it must be closed here.
        plat::FileClose(handle);
        return nullptr;
    }
    file->handle = handle;
    file->position = 0;
    file->mode = mode;
    std::memcpy(file->magic, header, 4);
    file->time = ZynGet32(header + 4);
    file->size = ZynGet32(header + 8);
    // A rewrite empties the payload only in this record; the file's header shows the new size once
    // the file is closed.
    file->payloadSize = mode == kZynFileRewrite ? 0 : file->size;
    file->sizeLimit = ZynFileSizeLimit(name);
    return file;
}

int ZynFileClose(ZynFile* file)
{
    if (!file) {
        ZynSetError(kZynErrorNullArgument);
        return -1;
    }
    int result = 0;
    // The header goes out last because only now is the payload size final. Even when that fails,
    // the handle is closed and the record freed, so `file` must not be used again after either
    // result.
    if (Writable(file) && !WriteHeader(file)) {
        ZynSetError(kZynErrorFileWrite);
        result = -1;
    }
    plat::FileClose(file->handle);
    ZynFree(file);
    return result;
}

int64_t ZynFileSeek(ZynFile* file, int64_t offset, int whence)
{
    int64_t target;
    switch (whence) {
    case 0:
        target = offset;
        break;
    case 1:
        target = file->position + offset;
        break;
    case 2:
        target = file->payloadSize + offset;
        break;
    default:
        ZynSetError(kZynErrorFileWhence);
        return -1;
    }
    // The end itself is a valid target, but nothing beyond it. With a payload of 100, offset -10
    // from the end gives 90, which is platform offset 102, while offset 1 is refused.
    if (target < 0 || target > file->payloadSize) {
        ZynSetError(kZynErrorFileSeekRange);
        return -1;
    }
    if (plat::FileSeek(file->handle, target + kZynFileHeaderSize, plat::SeekOrigin::Begin) !=
        target + kZynFileHeaderSize) {
        ZynSetError(kZynErrorFileSeek);
        return -1;
    }
    // Moved only after the platform has confirmed the seek, so a failed one leaves the recorded
    // position as it was.
    file->position = target;
    return target;
}

int64_t ZynFileRead(ZynFile* file, void* buffer, uint32_t count)
{
    const int64_t left = file->payloadSize - file->position;
    // Reads are clipped to the payload: 20 bytes wanted at position 90 of 100 become 10, and at
    // the end 0, which callers take as the end of the file.
    const int64_t wanted = count < left ? count : (left > 0 ? left : 0);
    const int64_t read = plat::FileRead(file->handle, buffer, static_cast<size_t>(wanted));
    if (read < 0) {
        ZynSetError(kZynErrorFileRead);
        return -1;
    }
    file->position += read;
    return read;
}

int64_t ZynFileWrite(ZynFile* file, const void* buffer, uint32_t count)
{
    if (!Writable(file)) {
        ZynSetError(kZynErrorFileReadOnly);
        return -1;
    }
    const int64_t end = file->position + count;
    // The whole write is refused before any byte goes out: at position 90 with a limit of 100, 20
    // bytes fail outright. A limit of 0 or less sets no bound, and the second test keeps the size
    // within the header's 32 bits.
    if ((file->sizeLimit > 0 && end > file->sizeLimit) || end > 0xFFFFFFFF) {
        ZynSetError(kZynErrorFileWrite);
        return -1;
    }
    const int64_t written = plat::FileWrite(file->handle, buffer, count);
    if (written < 0) {
        ZynSetError(kZynErrorFileWrite);
        return -1;
    }
    file->position += written;
    // Overwriting inside the payload leaves its size alone; only a write past the end extends it.
    if (file->position > file->payloadSize)
        file->payloadSize = static_cast<uint32_t>(file->position);
    return written;
}

int ZynFileTruncate(ZynFile* file, uint32_t size)
{
    if (!Writable(file)) {
        ZynSetError(kZynErrorFileReadOnly);
        return -1;
    }
    if (size > file->payloadSize) {
        ZynSetError(kZynErrorFileTruncate);
        return -1;
    }
    // The platform file keeps its length: only the header records the cut.
    file->payloadSize = size;
    // A position beyond the cut is brought back to the new end, so that it never exceeds the
    // payload size.
    if (file->position > size && ZynFileSeek(file, size, 0) < 0)
        return -1;
    return 0;
}

// ---- file references ----------------------------------------------------

namespace {

void RefAddRef(ZynFileRef* ref) { ++ref->refCount; }

void RefRelease(ZynFileRef* ref)
{
    if (--ref->refCount != 0)
        return;
    // The last release closes a file that is still open and drops the result, so a caller that
    // must know whether the header was written closes it first.
    if (ref->file)
        ZynFileClose(ref->file);
    ZynFree(ref->fileName);
    ZynFree(ref);
}

const char* RefName(ZynFileRef* ref) { return ref->fileName; }

int RefOpen(ZynFileRef* ref, int mode)
{
    // Opens do not nest: a second one is refused and the file already open stays as it is.
    if (ref->file) {
        ZynSetError(kZynErrorRefOpen);
        return -1;
    }
    ref->file = ZynFileOpen(ref->fileName, mode);
    return ref->file ? 0 : -1;
}

// The shared guard of the calls below; it sets the error itself, so they can simply return -1.
bool RefIsOpen(const ZynFileRef* ref)
{
    if (ref->file)
        return true;
    ZynSetError(kZynErrorRefNotOpen);
    return false;
}

int RefClose(ZynFileRef* ref)
{
    if (!RefIsOpen(ref))
        return -1;
    ZynFile* file = ref->file;
    // Cleared before the close because ZynFileClose frees the record even when it fails; the
    // reference can then be opened again.
    ref->file = nullptr;
    return ZynFileClose(file);
}

int64_t RefSeek(ZynFileRef* ref, int64_t offset, int whence)
{
    return RefIsOpen(ref) ? ZynFileSeek(ref->file, offset, whence) : -1;
}

int64_t RefRead(ZynFileRef* ref, void* buffer, uint32_t count)
{
    return RefIsOpen(ref) ? ZynFileRead(ref->file, buffer, count) : -1;
}

int64_t RefWrite(ZynFileRef* ref, const void* buffer, uint32_t count)
{
    return RefIsOpen(ref) ? ZynFileWrite(ref->file, buffer, count) : -1;
}

int RefTruncate(ZynFileRef* ref, uint32_t size) { return RefIsOpen(ref) ? ZynFileTruncate(ref->file, size) : -1; }

uint32_t RefSpare(ZynFileRef* ref) { return ref->spareWord; }

}  // namespace

ZynFileRef* ZynFileRef_New(const char* name)
{
    if (!name) {
        ZynSetError(kZynErrorNullArgument);
        return nullptr;
    }
    auto* ref = static_cast<ZynFileRef*>(ZynAlloc(sizeof(ZynFileRef)));
    if (!ref)
        return nullptr;
    // The reference owns its own copy of the name, freed with the last release, so the caller's
    // text need not outlive this call.
    char* copy = ZynTextDuplicate(name);
    if (!copy) {
        ZynFree(ref);
        return nullptr;
    }
    *ref = ZynFileRef{ref,     RefAddRef, RefRelease, RefName,     RefOpen, RefClose, RefSeek, RefRead,
                      RefWrite, RefTruncate, RefSpare, 1, nullptr, copy, 0};
    return ref;
}
