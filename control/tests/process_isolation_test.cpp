// Every test process gets named objects of its own.
//
// The call lock is shared by every process of the user that hosts a kernel
// of the same file title, and the test runner runs test processes side by
// side: a test that holds the lock on purpose would make another process's
// calls fail. Each test process therefore keeps its named objects (and those
// of the processes it starts) in a runtime folder of its own.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct OwnRuntimeFolder {
    OwnRuntimeFolder()
    {
        folder = std::filesystem::temp_directory_path() / ("sk3atx-tests-" + std::to_string(::getpid()));
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
    ~OwnRuntimeFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
};

const OwnRuntimeFolder g_ownRuntimeFolder;

}  // namespace
