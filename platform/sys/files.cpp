// Files named by the system's path texts.
#include "platform/sys/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/sys/path.h"

namespace plat {

namespace {

// Maps system paths to native ones and does the file work with POSIX calls on descriptors.
// FileOpen goes through a fixed order: open without waiting, refuse folders, take the lock, and
// only then cut the file. The lock stays with the descriptor until it is closed, so the whole-file
// helpers hold it for their entire read or write. Functions that delete, rename or query by path
// take no lock. Failures leave their cause in errno, which FileFailedForSpace reads.
int OpenFlags(FileAccess access, FileCreation creation)
{
    // An inherited descriptor would keep the file's lock held in a child process after this one
    // has closed the file.
    int flags = O_CLOEXEC;
    switch (access) {
    case FileAccess::Read: flags |= O_RDONLY; break;
    case FileAccess::Write: flags |= O_WRONLY; break;
    case FileAccess::ReadWrite: flags |= O_RDWR; break;
    }
    // O_TRUNC is left out on purpose: it would cut the file during the open, before the lock is
    // known to be free. FileOpen calls ftruncate later instead.
    switch (creation) {
    case FileCreation::OpenExisting:
    case FileCreation::TruncateExisting: break;
    case FileCreation::OpenAlways:
    case FileCreation::CreateAlways: flags |= O_CREAT; break;
    case FileCreation::CreateNew: flags |= O_CREAT | O_EXCL; break;
    }
    return flags;
}

bool Truncates(FileCreation creation)
{
    return creation == FileCreation::TruncateExisting || creation == FileCreation::CreateAlways;
}

}  // namespace

FileHandle FileOpen(std::string_view path, FileAccess access, FileCreation creation, FileShare share)
{
    const auto native = NativePath(path);
    if (!native)
        return kNoFile;
    // Cutting a file to length 0 needs the right to write it.
    if (Truncates(creation) && access == FileAccess::Read)
        return kNoFile;
    // Opened without waiting: a pipe with no one at its other end would hold
    // the open for ever. Reading and writing wait as they always have.
    int fd;
    do {
        fd = ::open(native->c_str(), OpenFlags(access, creation) | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return kNoFile;
    // O_NONBLOCK was wanted for the open alone; if it stayed set, reading an empty pipe would fail
    // with EAGAIN instead of waiting.
    const int status = fcntl(fd, F_GETFL);
    if (status == -1 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
        ::close(fd);
        return kNoFile;
    }
    struct stat info {};
    // Asked of the descriptor, not the path, so the answer is about the very file that was opened.
    // A folder does open for reading, which is why the check is needed.
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return kNoFile;  // a folder is not a file
    }
    // Two openers are compatible only when both read and both share reading;
    // every other pair excludes each other. Checked before truncating, so a
    // refused opener cannot cut a file that someone else holds.
    const bool shared = access == FileAccess::Read && share == FileShare::Read;
    int locked;
    do {
        // flock belongs to the open file, so two opens within one process conflict just as two
        // processes do. LOCK_NB makes a conflict fail at once. Two readers with FileShare::Read
        // both get LOCK_SH; a reader with FileShare::None asks for LOCK_EX and is refused while
        // either is open.
        locked = flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0 || (Truncates(creation) && ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return kNoFile;
    }
    return fd;
}

bool FileClose(FileHandle file)
{
    if (file < 0)
        return false;
    // The descriptor is gone after close even when it reports EINTR.
    return ::close(file) == 0 || errno == EINTR;
}

int64_t FileRead(FileHandle file, void* buffer, size_t count)
{
    if (file < 0)
        return -1;
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count) {
        // One read may bring less than asked, from a pipe for example, so the loop goes on until
        // count bytes or the end.
        const ssize_t n = ::read(file, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Bytes already read are not lost to a later error: 1000 read before a failure returns
            // 1000, and -1 is returned only when nothing was read.
            return done ? static_cast<int64_t>(done) : -1;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t FileWrite(FileHandle file, const void* data, size_t count)
{
    if (file < 0)
        return -1;
    const auto* in = static_cast<const char*>(data);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(file, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Unlike FileRead, a failure part way gives -1 and not the partial count; the bytes
            // written before it stay in the file.
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t FileSeek(FileHandle file, int64_t offset, SeekOrigin origin)
{
    if (file < 0)
        return -1;
    const int whence = origin == SeekOrigin::Current ? SEEK_CUR : origin == SeekOrigin::End ? SEEK_END : SEEK_SET;
    const off_t position = ::lseek(file, static_cast<off_t>(offset), whence);
    return position < 0 ? -1 : static_cast<int64_t>(position);
}

int64_t FileSize(FileHandle file)
{
    struct stat info {};
    if (file < 0 || fstat(file, &info) != 0)
        return -1;
    return static_cast<int64_t>(info.st_size);
}

// errno is not cleared by calls that succeed, so ask right after the failure, before another call
// can change it.
bool FileFailedForSpace() { return errno == ENOSPC || errno == EDQUOT; }

bool FileDelete(std::string_view path)
{
    const auto native = NativePath(path);
    return native && ::unlink(native->c_str()) == 0;
}

bool FileRename(std::string_view from, std::string_view to)
{
    const auto nativeFrom = NativePath(from);
    const auto nativeTo = NativePath(to);
    if (!nativeFrom || !nativeTo)
        return false;
    // Only a file may be replaced: renaming over a device or a pipe would take
    // its name from the system (a program run with rights could lose /dev/null).
    struct stat target {};
    // lstat looks at the name itself, so a symbolic link is refused even when it leads to an
    // ordinary file. When nothing has the new name lstat fails, and the rename goes ahead.
    if (::lstat(nativeTo->c_str(), &target) == 0 && !S_ISREG(target.st_mode))
        return false;
    return ::rename(nativeFrom->c_str(), nativeTo->c_str()) == 0;
}

bool FileExists(std::string_view path)
{
    const auto native = NativePath(path);
    struct stat info {};
    // stat follows links, so a link whose target is gone counts as missing.
    return native && ::stat(native->c_str(), &info) == 0;
}

bool FolderExists(std::string_view path)
{
    const auto native = NativePath(path);
    struct stat info {};
    return native && ::stat(native->c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int64_t FileLength(std::string_view path)
{
    const auto native = NativePath(path);
    struct stat info {};
    if (!native || ::stat(native->c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return static_cast<int64_t>(info.st_size);
}

bool CreateFolder(std::string_view path)
{
    const auto native = NativePath(path);
    if (!native)
        return false;
    std::error_code ec;
    std::filesystem::create_directories(*native, ec);
    // The folder's presence decides, not the result of create_directories, which is also false
    // when the folder was there already.
    return std::filesystem::is_directory(*native, ec);
}

std::optional<std::string> ReadWholeFile(std::string_view path)
{
    File file;
    // Shared reading lets several readers in at once, but the open fails while a writer has the
    // file.
    if (!file.open(path, FileAccess::Read, FileCreation::OpenExisting, FileShare::Read))
        return std::nullopt;
    std::string content;
    char chunk[65536];
    while (true) {
        const int64_t n = FileRead(file.handle(), chunk, sizeof chunk);
        if (n < 0)
            return std::nullopt;
        // Only a read of 0 ends the loop: a file of 70000 bytes comes as 65536, then 4464, then 0.
        if (n == 0)
            break;
        content.append(chunk, static_cast<size_t>(n));
    }
    return content;
}

bool WriteWholeFile(std::string_view path, std::string_view content)
{
    File file;
    // The old content is cut away here, before anything is written, so a false result from the
    // steps below does not mean that it is still there.
    if (!file.open(path, FileAccess::Write, FileCreation::CreateAlways))
        return false;
    if (FileWrite(file.handle(), content.data(), content.size()) != static_cast<int64_t>(content.size()))
        return false;
    // Closed by hand so that an error reported by close reaches the caller. release() leaves the
    // File empty, so its destructor does not close the same number again.
    return FileClose(file.release());
}

bool AppendToFile(std::string_view path, std::string_view content)
{
    File file;
    // The end is looked up once. The exclusive lock keeps other openers of FileOpen from moving it
    // between the seek and the write.
    if (!file.open(path, FileAccess::Write, FileCreation::OpenAlways) || FileSeek(file.handle(), 0, SeekOrigin::End) < 0)
        return false;
    if (FileWrite(file.handle(), content.data(), content.size()) != static_cast<int64_t>(content.size()))
        return false;
    return FileClose(file.release());
}

std::optional<std::string> CreatePrivateTempFile(std::string_view prefix)
{
    const std::string folder = RuntimeFolder();
    if (folder.empty())
        return std::nullopt;
    // mkostemp needs the six X at the end and replaces them in place, so `name` afterwards holds
    // the real path.
    std::string name = folder + "/" + std::string(prefix) + "XXXXXX";
    // The file is made exclusively (0600): nobody can have placed it there
    // first, or guess its name for a link.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    ::close(fd);
    // A file whose name has no system path could not be reached by the caller, so it is removed
    // and nothing is returned.
    auto system = SystemPathFromNative(name);
    if (!system)
        ::unlink(name.c_str());
    return system;
}

File& File::operator=(File&& other) noexcept
{
    // Without this test a self-move would close the handle it is meant to keep.
    if (this != &other) {
        close();
        handle_ = other.release();
    }
    return *this;
}

bool File::open(std::string_view path, FileAccess access, FileCreation creation, FileShare share)
{
    // The old file goes first, which also drops its lock, so opening the same path again does not
    // conflict with itself. If the open fails, the File is left empty.
    close();
    handle_ = FileOpen(path, access, creation, share);
    return handle_ != kNoFile;
}

void File::close()
{
    // The handle is cleared as it is handed over, so a second close() does nothing.
    if (handle_ != kNoFile)
        FileClose(std::exchange(handle_, kNoFile));
}

FileHandle File::release() { return std::exchange(handle_, kNoFile); }

}  // namespace plat
