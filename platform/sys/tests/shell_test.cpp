// Opening a file with the desktop's opener.
#include "platform/sys/shell.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "platform/sys/tests/scratch_folder.h"

namespace {

class ShellTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running with an empty folder name.
    void SetUp() override { ASSERT_FALSE(scratch_.native().empty()); }
    // The hook outlives the test that set it, and may refer to that test's locals.
    void TearDown() override { plat::ShellOpenSetHook(nullptr); }
    std::string System(const std::string& name) const
    {
        // The result is used unchecked, so `name` must have a CP932 form.
        return *plat::SystemPathFromNative(scratch_.native() + "/" + name);
    }
    plat::test::ScratchFolder scratch_{"plat-shell"};
};

TEST_F(ShellTest, TheDesktopsOpenerGetsTheNativePath)
{
    // An opener of the test's own, early on the path after a folder that
    // has none: it notes what it was given.
    const std::string opener = scratch_.native() + "/xdg-open";
    {
        std::ofstream script(opener);
        // The note is written under another name and then renamed, so "opened" is complete as soon
        // as it exists.
        script << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << scratch_.native() << "/opened.tmp\"\n"
               << "mv \"" << scratch_.native() << "/opened.tmp\" \"" << scratch_.native() << "/opened\"\n";
    }
    // A newly written file has no execute permission, and the script could not be run as a
    // program.
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    // The inherited PATH stays at the end because the script itself needs mv.
    const std::string path =
        scratch_.native() + "-none:" + scratch_.native() + ":" + (getenv("PATH") ? getenv("PATH") : "");
    setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(plat::WriteWholeFile(System("page.txt"), "x"));

    ASSERT_TRUE(plat::ShellOpenFile(System("page.txt")));
    const std::string noted = scratch_.native() + "/opened";
    // The script may still be running when ShellOpenFile returns. The wait ends after 500 x 20 ms,
    // ten seconds; then `given` stays empty and the comparison fails.
    for (int i = 0; i < 500 && !std::filesystem::exists(noted); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(noted);
    std::string given;
    std::getline(in, given);
    EXPECT_EQ(given, scratch_.native() + "/page.txt");
}

// An opener that finds no program for the file says so by its exit, and
// the caller hears it: the user can then be told where the file is.
TEST_F(ShellTest, AnOpenerThatFindsNoProgramIsAFailure)
{
    ASSERT_TRUE(plat::WriteWholeFile(System("page.txt"), "x"));
    const char* kept = getenv("PATH");
    const std::string before = kept ? kept : "";
    // Only the exit status differs between the rounds, so the result must come from it: 3 gives
    // false, 0 gives true.
    for (const auto& [exit, opened] : {std::pair{3, false}, std::pair{0, true}}) {
        SCOPED_TRACE(exit);
        const std::string folder = scratch_.native() + "/exit" + std::to_string(exit);
        std::filesystem::create_directories(folder);
        {
            std::ofstream script(folder + "/xdg-open");
            script << "#!/bin/sh\nexit " << exit << "\n";
        }
        std::filesystem::permissions(folder + "/xdg-open", std::filesystem::perms::owner_all);
        // Built from `before`, so the folder of the first round is not on the path in the second.
        setenv("PATH", (folder + ":" + before).c_str(), 1);
        EXPECT_EQ(plat::ShellOpenFile(System("page.txt")), opened);
    }
    setenv("PATH", before.c_str(), 1);
}

TEST_F(ShellTest, AMissingFileIsNotOpenedAndTheHookStandsInForTheDesktop)
{
    std::string seen;
    plat::ShellOpenSetHook([&seen](const std::string& native) {
        seen = native;
        return true;
    });
    EXPECT_FALSE(plat::ShellOpenFile(System("missing.txt")));
    // Still empty, so the missing file was refused before the hook was asked.
    EXPECT_TRUE(seen.empty());
    ASSERT_TRUE(plat::WriteWholeFile(System("here.txt"), "x"));
    EXPECT_TRUE(plat::ShellOpenFile(System("here.txt")));
    EXPECT_EQ(seen, scratch_.native() + "/here.txt");
}

}  // namespace
