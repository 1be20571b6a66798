// The system's path texts mapped to this machine's file system.
#include "platform/sys/path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/sys/tests/scratch_folder.h"

namespace {

// Tables of paths drive plat::NativePath, SystemPathFromNative and SpecialFolderPath, and each
// answer is compared with a fixed text. The fixture points XDG_DATA_HOME at a known folder before
// each test, so the expected places of drives other than C can be written down in advance. The
// table of native paths is run backward and then forward again. The tests of special folders
// change further variables themselves, and only the last one writes a file, in a scratch folder.
constexpr const char* kDataHome = "/home/tester/.data";
// Drive C is the native root, while another drive is a folder in here named by its upper-case
// letter: "D:\x\y.bin" becomes this text + "D/x/y.bin".
const std::string kDrives = std::string(kDataHome) + "/nexasim/drives/";

class PathTest : public ::testing::Test {
protected:
    // The 1 replaces an inherited value; if that were kept, the rows built on kDrives would fail
    // wherever the variable is already set.
    void SetUp() override { setenv("XDG_DATA_HOME", kDataHome, 1); }
};

struct NativeRow {
    const char* name;
    std::string system;
    // nullopt means the path must be refused, which differs from an empty result.
    std::optional<std::string> native;
};

TEST_F(PathTest, MapsSystemPathsToNativePaths)
{
    // System texts are CP932 and native ones UTF-8. The bytes 0x83 0x7C are one character whose
    // second byte equals '|', so separators must be sought by character, not by byte. The hosts
    // folder matches whole names in either case, so "etcetera" keeps the plain mapping.
    const NativeRow rows[] = {
        {"drive C backslashes", "C:\\dir\\file.txt", "/dir/file.txt"},
        {"drive c slashes, doubled", "c:/dir//file", "/dir/file"},
        {"kernel form", "/C|/dir/file", "/dir/file"},
        {"kernel form without slash", "C|/dir", "/dir"},
        {"drive root", "C:\\", "/"},
        {"bare drive", "C:", "/"},
        {"other drive", "D:\\x\\y.bin", kDrives + "D/x/y.bin"},
        {"other drive, kernel form, lower case", "/d|/x", kDrives + "D/x"},
        {"bare other drive", "E:", kDrives + "E"},
        {"rooted without drive", "\\top\\f", "/top/f"},
        {"relative", "rel\\a.txt", "rel/a.txt"},
        {"trailing separator kept", "C:\\dir\\", "/dir/"},
        {"hosts file", "C:\\Windows\\System32\\drivers\\etc\\hosts", "/etc/hosts"},
        {"hosts file, other case", "c:/WINDOWS/system32/Drivers/ETC/hosts", "/etc/hosts"},
        {"hosts folder itself", "C:\\Windows\\System32\\drivers\\etc", "/etc"},
        {"near miss of the hosts folder", "C:\\Windows\\System32\\drivers\\etcetera", "/Windows/System32/drivers/etcetera"},
        // 0x95 0x5C is one character whose trail byte is a backslash.
        {"CP932 trail byte 0x5C", "C:\\\x95\x5C\\a", "/\xE8\xA1\xA8/a"},
        {"CP932 trail byte 0x7C", "/C|/\x83\x7C", "/\xE3\x83\x9D"},
        {"lone lead byte", "C:\\\x81", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(plat::NativePath(row.system), row.native) << row.name;
}

// Ties the two functions together: what SystemFolder returns must be a spelling that the hosts
// rule of NativePath recognises.
TEST_F(PathTest, SystemFolderReachesTheHostsFile)
{
    EXPECT_EQ(plat::NativePath(plat::SystemFolder() + "\\drivers\\etc\\hosts"), "/etc/hosts");
}

struct BackRow {
    const char* name;
    std::string native;
    std::string system;
};

TEST_F(PathTest, NativePathsGoBackToSystemPaths)
{
    // The narrower rule has to win: the drive folders and /etc also lie below the root, yet
    // kDrives + "D/a/b" gives "D:\a\b" and not a path on C.
    const BackRow rows[] = {
        {"root", "/", "C:\\"},
        {"below root", "/home/u/x.txt", "C:\\home\\u\\x.txt"},
        {"drive folder", kDrives + "D", "D:\\"},
        {"below drive folder", kDrives + "D/a/b", "D:\\a\\b"},
        {"hosts", "/etc/hosts", "C:\\Windows\\System32\\drivers\\etc\\hosts"},
        {"etc", "/etc", "C:\\Windows\\System32\\drivers\\etc"},
        {"not etc", "/etcetera", "C:\\etcetera"},
        {"Japanese name", "/\xE8\xA1\xA8", "C:\\\x95\x5C"},
        {"relative", "a/b", "a\\b"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(plat::SystemPathFromNative(row.native), row.system) << row.name;
        // Holds only for rows in the spelling the backward mapping produces; "c:/dir//file" would
        // come back as "C:\dir\file".
        EXPECT_EQ(plat::NativePath(row.system), row.native) << row.name << " (round trip)";
    }
    // The character has to make the whole conversion fail, since a substitute in its place would
    // name a different file.
    EXPECT_EQ(plat::SystemPathFromNative("/\xF0\x9F\x98\x80"), std::nullopt) << "no CP932 form";
}

struct FolderRow {
    const char* name;
    plat::SpecialFolder folder;
    const char* variable;
    const char* value;  // nullptr: unset
    std::string expected;
};

TEST_F(PathTest, SpecialFoldersFollowTheEnvironment)
{
    setenv("HOME", "/home/tester", 1);
    // "/d/" loses its trailing slash, and the relative "rel" counts as unset, so the default below
    // HOME is expected.
    const FolderRow rows[] = {
        {"data set", plat::SpecialFolder::UserData, "XDG_DATA_HOME", "/d/", "/d"},
        {"data unset", plat::SpecialFolder::UserData, "XDG_DATA_HOME", nullptr, "/home/tester/.local/share"},
        {"data relative is ignored", plat::SpecialFolder::UserData, "XDG_DATA_HOME", "rel", "/home/tester/.local/share"},
        {"config set", plat::SpecialFolder::Config, "XDG_CONFIG_HOME", "/c", "/c"},
        {"config unset", plat::SpecialFolder::Config, "XDG_CONFIG_HOME", nullptr, "/home/tester/.config"},
        {"documents unset", plat::SpecialFolder::Documents, "XDG_DOCUMENTS_DIR", nullptr, "/home/tester/Documents"},
        {"temp set", plat::SpecialFolder::Temp, "TMPDIR", "/scratch", "/scratch"},
        {"temp unset", plat::SpecialFolder::Temp, "TMPDIR", nullptr, "/tmp"},
    };
    for (const auto& row : rows) {
        const char* old = getenv(row.variable);
        // Copied because the setenv below may invalidate the text getenv returned; afterwards
        // `old` is only tested for null.
        const std::string saved = old ? old : "";
        if (row.value)
            setenv(row.variable, row.value, 1);
        else
            unsetenv(row.variable);
        // A fatal check would return from here and leave the row's value in the environment.
        EXPECT_EQ(plat::SpecialFolderPath(row.folder), row.expected) << row.name;
        if (old)
            setenv(row.variable, saved.c_str(), 1);
        else
            unsetenv(row.variable);
    }
}

TEST_F(PathTest, DocumentsFolderFromTheUserDirsFile)
{
    const plat::test::ScratchFolder scratch("plat-userdirs");
    // With an empty folder name the file below would be written to the root folder.
    ASSERT_FALSE(scratch.native().empty());
    const std::string config = scratch.native();
    {
        // The inner block closes the stream, so the text is on file before the lookup reads it.
        std::ofstream out(config + "/user-dirs.dirs");
        // $HOME is written literally and has to be expanded by the reader. "Dokumente" differs
        // from the default "Documents", so the test passes only if the file was used.
        out << "# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    }
    setenv("HOME", "/home/tester", 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    EXPECT_EQ(plat::SpecialFolderPath(plat::SpecialFolder::Documents), "/home/tester/Dokumente");
    // The scratch folder goes away with this test, so later ones must not be sent to it.
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
