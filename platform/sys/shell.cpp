// Opening a file with the desktop's opener.
#include "platform/sys/shell.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

// The desktop's opener, searched on the PATH as it is now.
std::string Opener()
{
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
}

// How long the opener is given to say it found no program for the file; one
// that runs on past it has handed the file on.
constexpr auto kOpenerVerdict = std::chrono::milliseconds(700);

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
    std::string program = Opener();
    if (program.empty()) {
        DebugPrintf("nexasim: no program to open %s with\n", native->c_str());
        return false;
    }
    // The opener's own messages belong in no terminal of ours.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string argument = *native;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return false;
    // The opener ends soon, failing when no program takes the file; one
    // still running is waited for on a thread of its own so that no finished
    // child stays behind.
    const auto until = std::chrono::steady_clock::now() + kOpenerVerdict;
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                return true;
            DebugPrintf("nexasim: the opener found no program for %s\n", native->c_str());
            return false;
        }
        if (ended < 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::thread([child] {
        int status = 0;
        (void)::waitpid(child, &status, 0);
    }).detach();
    return true;
}

}  // namespace plat
