// Test peers of the content layer: files over POSIX.
#include "tova/libinet/content/tests/tova_content_test_peers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tova/libtova/tova_base.h"

namespace {
// Stands in for the file layer with plain POSIX calls and counts the files open through it, so
// tests can tell whether a load gave its file back. Temporary files are written without these
// peers and do not enter the count.
int gOpenFiles = 0;
}  // namespace

int TestPeers_OpenFiles() { return gOpenFiles; }

extern "C" tova_file tovaFileOpenPeer(const char* path, int32_t mode)
{
    if (mode != TOVA_FILE_MODE_READ)
        return tova_file_nil;
    const int fd = open(path, O_RDONLY);
    if (fd < 0)
        return tova_file_nil;
    // Raised after the open has succeeded, so a refused mode or a missing file leaves the count
    // alone.
    ++gOpenFiles;
    return fd;
}

extern "C" int32_t tovaFileClosePeer(tova_file file)
{
    --gOpenFiles;
    return close(file) == 0 ? 1 : 0;
}

extern "C" int32_t tovaFileReadPeer(tova_file file, void* buffer, int32_t count)
{
    const ssize_t n = read(file, buffer, size_t(count));
    return n < 0 ? -1 : int32_t(n);
}

extern "C" int32_t tovaFileSeekPeer(tova_file file, int32_t offset, int32_t origin)
{
    const off_t at = lseek(file, offset, origin == 2 ? SEEK_END : origin == 1 ? SEEK_CUR : SEEK_SET);
    return at < 0 ? -1 : int32_t(at);
}

TestTempFile::TestTempFile(const std::string& bytes, const char* suffix)
{
    char name[] = "/tmp/nexasim-content-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        return;
    if (write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        perror("write");
    close(fd);
    // mkstemp needs the X's at the end of its template, so the suffix is added by a rename
    // afterwards.
    fPath = std::string(name) + suffix;
    rename(name, fPath.c_str());
}

TestTempFile::~TestTempFile()
{
    // An empty path means no temporary file was made.
    if (!fPath.empty())
        unlink(fPath.c_str());
}
