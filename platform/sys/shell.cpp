// Opening a file with the desktop's opener.
#include "platform/sys/shell.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/sys/debug.h"
#include "platform/sys/path.h"

extern char** environ;

namespace plat {

namespace {

std::mutex g_hookLock;
ShellOpenHook g_hook;

// The desktop's opener, searched on the PATH once.
const std::string& Opener()
{
    static const std::string opener = [] {
        const char* path = std::getenv("PATH");
        std::string_view rest = path ? path : "";
        while (!rest.empty()) {
            const size_t colon = rest.find(':');
            const std::string candidate = std::string(rest.substr(0, colon)) + "/xdg-open";
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
        return std::string();
    }();
    return opener;
}

}  // namespace

void ShellOpenSetHook(ShellOpenHook hook)
{
    std::lock_guard lock(g_hookLock);
    g_hook = std::move(hook);
}

bool ShellOpenFile(std::string_view path)
{
    const auto native = NativePath(path);
    std::error_code ec;
    if (!native || !std::filesystem::exists(*native, ec))
        return false;
    {
        std::lock_guard lock(g_hookLock);
        if (g_hook)
            return g_hook(*native);
    }
    if (Opener().empty()) {
        DebugPrintf("nexasim: no program to open %s with\n", native->c_str());
        return false;
    }
    // The opener's own messages belong in no terminal of ours.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = Opener();
    std::string argument = *native;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return false;
    // The opener hands the file on and ends soon; it is waited for on a
    // thread of its own so that no finished child stays behind.
    std::thread([child] {
        int status = 0;
        (void)::waitpid(child, &status, 0);
    }).detach();
    return true;
}

}  // namespace plat
