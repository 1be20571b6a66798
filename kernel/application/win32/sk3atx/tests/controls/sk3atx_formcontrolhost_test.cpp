// The native file input's read-and-check of a chosen file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "application/win32/sk3atx/controls/sk3atx_FormControlWnd.h"
#include "package/brek/brek_upload.h"
#include "sk3atx_FormControl_test_tank.h"

namespace {

TEST(FormControlHost, ReadAndCheckReadsTheWholeFile)
{
    FormControlTestTank tank;
    ASSERT_TRUE(tank.Started());
    // The process id in the name keeps test runs going on at the same time from sharing one file.
    const std::string path = testing::TempDir() + "sk3atx_readcheck." + std::to_string(getpid()) + ".bin";
    const std::string body = "RESTRICTED payload";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(body.data(), 1, body.size(), f);
    std::fclose(f);
    TNativeControlHost native{};
    // The tables not wanted are passed as null; just the native control table is filled.
    FormControl_FillHosts(nullptr, &native, nullptr, nullptr, nullptr);
    ASSERT_NE(native.readAndCheck, nullptr);
    const auto size = static_cast<int64_t>(body.size());
    struct Row {
        const char* name;
        const char* prefix;
        const char* path;
        int64_t length;
        // A file that passes gives 1, a restricted one 0, and one that cannot be read at the given
        // length -1.
        int32_t want;
    } const rows[] = {
        {"passes", "", path.c_str(), size, 1},
        {"restricted by its first bytes", "RESTRICTED", path.c_str(), size, 0},
        {"length changed since measured", "", path.c_str(), size + 5, -1},
        {"nothing to read", "", path.c_str(), 0, 1},
        {"missing file", "", "/nonexistent/sk3atx_readcheck", 4, -1},
        {"negative length", "", path.c_str(), -1, -1},
    };
    // The length is what the caller measured earlier. The body has 18 bytes, so asking for 23
    // gives -1 rather than a short read, while a length of 0 passes.
    for (const Row& row : rows) {
        OperatorUpload_SetRestrictedPrefix(row.prefix);
        EXPECT_EQ(native.readAndCheck(nullptr, row.path, row.length), row.want) << row.name;
    }
    // The prefix outlives the calls that use it, so it is put back for later tests.
    OperatorUpload_SetRestrictedPrefix("");
    std::remove(path.c_str());
}

}  // namespace
