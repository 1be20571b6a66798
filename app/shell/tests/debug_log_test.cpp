// The program's log file, shared by the copies that run at once.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/shell/debug_log.h"
#include "platform/sys/debug.h"

namespace {

// A copy of the program, as far as its log goes: it starts the log, writes
// a line, and with a pipe given writes a second line once told to.
pid_t StartCopy(const char* first, const char* second, int ready, int go)
{
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    sk3::StartDebugLog(false);
    plat::DebugOutput(first);
    if (second) {
        char byte = 1;
        if (::write(ready, &byte, 1) != 1 || ::read(go, &byte, 1) != 1)
            ::_exit(2);
        plat::DebugOutput(second);
    }
    ::_exit(0);
}

bool Ended(pid_t child)
{
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Content(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A second copy (a hand-over, a capture beside a running window) once
// emptied the file under the running one, whose next lines then landed past
// the new end behind a run of NUL bytes.
TEST(DebugLog, ACopyStartedBesideARunningOneAddsToItsLogAndAFreshRunEmptiesIt)
{
    const auto folder = std::filesystem::temp_directory_path() / ("nexasim_log_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
    const std::string path = sk3::DebugLogPath();
    {
        std::ofstream(path) << "the run before\n";
    }
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t running = StartCopy("running 1\n", "running 2\n", ready[1], go[0]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_TRUE(Ended(StartCopy("beside\n", nullptr, -1, -1)));
    ASSERT_EQ(::write(go[1], &byte, 1), 1);
    EXPECT_TRUE(Ended(running));
    EXPECT_EQ(Content(path), "running 1\nbeside\nrunning 2\n");

    EXPECT_TRUE(Ended(StartCopy("next run\n", nullptr, -1, -1)));
    EXPECT_EQ(Content(path), "next run\n");
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        ::close(fd);
    ::unsetenv("XDG_STATE_HOME");
    std::filesystem::remove_all(folder);
}

}  // namespace
