// The program's log.
#include "app/shell/debug_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/sys/codepage.h"
#include "platform/sys/debug.h"

namespace sk3 {

std::string DebugLogPath()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string folder;
    if (state && state[0] == '/') {
        folder = state;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home && home[0] == '/' ? home : "/tmp") + "/.local/state";
    }
    return folder + "/nexasim/nexasim.log";
}

void StartDebugLog(bool terminal)
{
    const std::string path = DebugLogPath();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // Copies that run at once share the file: each adds at its end, and only
    // a copy that finds no other one holding it starts it afresh. The lock
    // is held shared for the copy's life and goes with its last descriptor.
    std::shared_ptr<FILE> file;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            (void)::ftruncate(fd, 0);
        (void)::flock(fd, LOCK_SH);
        file.reset(::fdopen(fd, "a"), [](FILE* f) {
            if (f)
                std::fclose(f);
        });
        if (!file)
            ::close(fd);
    }
    plat::SetDebugSink([file, terminal](std::string_view text) {
        const std::string utf8 = plat::AnsiToUtf8Lossy(text);
        if (file) {
            std::fwrite(utf8.data(), 1, utf8.size(), file.get());
            std::fflush(file.get());
        }
        if (terminal) {
            std::fwrite(utf8.data(), 1, utf8.size(), stderr);
            std::fflush(stderr);
        }
    });
}

}  // namespace sk3
