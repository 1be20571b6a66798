// The program's log.
#include "app/shell/debug_log.h"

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
    std::shared_ptr<FILE> file(std::fopen(path.c_str(), "w"), [](FILE* f) {
        if (f)
            std::fclose(f);
    });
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
