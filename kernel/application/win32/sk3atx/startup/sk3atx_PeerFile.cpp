// Host layer: file peers over the platform layer's files, with the kernel path mapping.
#include "platform/sys/codepage.h"
#include "platform/sys/files.h"
#include "application/win32/sk3atx/startup/sk3atx_Peer.h"

namespace {

// Longer than any path the platform can open.
constexpr int32_t kPathBytes = 4096;

struct TFilePeerWatch {
    bool fOn;
    bool fFailed;
};
TFilePeerWatch gTova_FileWatch;

struct TOpenRule {
    bool fValid;
    plat::FileCreation fCreation;
};

// The creation rule from the create, truncate and exclusive bits together.
TOpenRule OpenRule(int32_t mode)
{
    const bool create = (mode & TOVA_FILE_MODE_CREATE) != 0;
    const bool truncate = (mode & TOVA_FILE_MODE_TRUNCATE) != 0;
    const bool exclusive = (mode & TOVA_FILE_MODE_EXCLUSIVE) != 0;
    if (exclusive)
        return {create, plat::FileCreation::CreateNew};
    if (create)
        return {true, truncate ? plat::FileCreation::CreateAlways : plat::FileCreation::OpenAlways};
    return {true, truncate ? plat::FileCreation::TruncateExisting : plat::FileCreation::OpenExisting};
}

plat::FileAccess Access(int32_t mode, plat::FileCreation creation)
{
    const bool read = (mode & TOVA_FILE_MODE_READ) != 0;
    const bool write = (mode & TOVA_FILE_MODE_WRITE) != 0;
    if (read && write)
        return plat::FileAccess::ReadWrite;
    if (write)
        return plat::FileAccess::Write;
    if (read)
        return plat::FileAccess::Read;
    // Neither bit: a file can still be created or replaced, but not cut to length 0.
    return creation == plat::FileCreation::CreateAlways ? plat::FileAccess::Write : plat::FileAccess::Read;
}

}  // namespace

bool FilePeer_IsDoubleBytePair(uint8_t lead, uint8_t trail) { return plat::IsShiftJisPair(lead, trail); }

bool FilePeer_NativePath(const char* path, char* out, int32_t capacity)
{
    if (!path || !out || capacity <= 0)
        return false;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(path);
    // A file: URL's path is "/C|/..." with a drive; one without a drive is rooted
    // on the current drive, not relative to the current folder.
    const bool drive = p[0] == '/' && ((p[1] >= 'A' && p[1] <= 'Z') || (p[1] >= 'a' && p[1] <= 'z')) &&
                       (p[2] == '|' || p[2] == ':');
    if (drive)
        ++p;
    int32_t n = 0;
    while (*p) {
        if (FilePeer_IsDoubleBytePair(p[0], p[1])) {
            if (n + 2 >= capacity)
                return false;
            out[n++] = char(p[0]);
            out[n++] = char(p[1]);
            p += 2;
            continue;
        }
        if (n + 1 >= capacity)
            return false;
        out[n++] = *p == '|' ? ':' : *p == '/' ? '\\' : char(*p);
        ++p;
    }
    out[n] = '\0';
    return true;
}

void FilePeer_SetFailureWatch(bool on) { gTova_FileWatch.fOn = on; }
bool FilePeer_FailureSeen() { return gTova_FileWatch.fFailed; }
void FilePeer_ClearFailure() { gTova_FileWatch.fFailed = false; }

SK3ATX_EXPORT tova_file tovaFileOpenPeer(const char* path, int32_t mode)
{
    char native[kPathBytes];
    if (!FilePeer_NativePath(path, native, kPathBytes))
        return tova_file_nil;
    const TOpenRule rule = OpenRule(mode);
    tova_file file = tova_file_nil;
    if (rule.fValid) {
        const plat::FileAccess access = Access(mode, rule.fCreation);
        const bool readOnly = (mode & (TOVA_FILE_MODE_READ | TOVA_FILE_MODE_WRITE)) == TOVA_FILE_MODE_READ;
        const plat::FileShare share = readOnly && rule.fCreation == plat::FileCreation::OpenExisting
                                          ? plat::FileShare::Read
                                          : plat::FileShare::None;
        file = plat::FileOpen(native, access, rule.fCreation, share);
    }
    if (file == tova_file_nil) {
        tovaDebugPrintfPeer("tovaFileOpenPeer: cannot open file: %s", native);
        if (gTova_FileWatch.fOn)
            gTova_FileWatch.fFailed = true;
    }
    return file;
}

SK3ATX_EXPORT int32_t tovaFileClosePeer(tova_file file) { return plat::FileClose(file) ? 1 : 0; }

SK3ATX_EXPORT int32_t tovaFileReadPeer(tova_file file, void* buffer, int32_t count)
{
    if (count < 0 || (!buffer && count > 0))
        return -1;
    return int32_t(plat::FileRead(file, buffer, size_t(count)));
}

SK3ATX_EXPORT int32_t tovaFileWritePeer(tova_file file, const void* data, int32_t count)
{
    if (count < 0 || (!data && count > 0))
        return -1;
    return int32_t(plat::FileWrite(file, data, size_t(count)));
}

SK3ATX_EXPORT int32_t tovaFileSeekPeer(tova_file file, int32_t offset, int32_t origin)
{
    const plat::SeekOrigin from = origin == 1   ? plat::SeekOrigin::Current
                                  : origin == 2 ? plat::SeekOrigin::End
                                                : plat::SeekOrigin::Begin;
    const int64_t position = plat::FileSeek(file, offset, from);
    // Positions are 32-bit here: one the core cannot hold is a failure.
    return position < 0 || position > INT32_MAX ? -1 : int32_t(position);
}

SK3ATX_EXPORT int32_t tovaFileDeletePeer(const char* path)
{
    char native[kPathBytes];
    if (!FilePeer_NativePath(path, native, kPathBytes))
        return -1;
    return plat::FileDelete(native) ? 0 : -1;
}

SK3ATX_EXPORT int32_t tovaFileRenamePeer(const char* from, const char* to)
{
    char nativeFrom[kPathBytes];
    char nativeTo[kPathBytes];
    if (!FilePeer_NativePath(from, nativeFrom, kPathBytes) || !FilePeer_NativePath(to, nativeTo, kPathBytes))
        return -1;
    return plat::FileRename(nativeFrom, nativeTo) ? 0 : -1;
}
