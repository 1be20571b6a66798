// File peers over POSIX for test programs.
#include "tova/libtova/testing/tova_test_files.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "tova/libtova/tova_base.h"

namespace {
// The peers below turn their calls into POSIX calls and share this count of descriptors: a
// successful open raises it, a successful close lowers it, and a failed one leaves it alone. A
// test reads it through OpenFiles to find files left open.
int gOpenFiles = 0;
}  // namespace

int TovaTestFiles::OpenFiles() { return gOpenFiles; }

extern "C" tova_file tovaFileOpenPeer(const char* path, int32_t mode)
{
    // Without the write bit the file opens for reading, even when the read bit is missing too;
    // both bits together give O_RDWR.
    int flags = (mode & TOVA_FILE_MODE_WRITE) ? ((mode & TOVA_FILE_MODE_READ) ? O_RDWR : O_WRONLY) : O_RDONLY;
    if (mode & TOVA_FILE_MODE_CREATE)
        flags |= O_CREAT;
    if (mode & TOVA_FILE_MODE_TRUNCATE)
        flags |= O_TRUNC;
    if (mode & TOVA_FILE_MODE_EXCLUSIVE)
        flags |= O_EXCL;
    const int fd = open(path, flags | O_CLOEXEC, 0644);
    if (fd < 0)
        return tova_file_nil;
    ++gOpenFiles;
    return fd;
}

extern "C" int32_t tovaFileClosePeer(tova_file file)
{
    if (close(file) != 0)
        return 0;
    --gOpenFiles;
    return 1;
}

extern "C" int32_t tovaFileReadPeer(tova_file file, void* buffer, int32_t count)
{
    const ssize_t n = read(file, buffer, size_t(count));
    return n < 0 ? -1 : int32_t(n);
}

extern "C" int32_t tovaFileWritePeer(tova_file file, const void* data, int32_t count)
{
    const ssize_t n = write(file, data, size_t(count));
    return n < 0 ? -1 : int32_t(n);
}

extern "C" int32_t tovaFileSeekPeer(tova_file file, int32_t offset, int32_t origin)
{
    // Origin 2 counts from the end and 1 from the current position; other values count from the
    // start.
    const off_t at = lseek(file, offset, origin == 2 ? SEEK_END : origin == 1 ? SEEK_CUR : SEEK_SET);
    return at < 0 ? -1 : int32_t(at);
}

// Success is 0 here, unlike the close peer, which answers 1.
extern "C" int32_t tovaFileDeletePeer(const char* path) { return unlink(path) == 0 ? 0 : -1; }

extern "C" int32_t tovaFileRenamePeer(const char* from, const char* to) { return rename(from, to) == 0 ? 0 : -1; }
