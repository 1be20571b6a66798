// The settings-file wrapper: existence tests, transactions, read-only files, compound values.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/shell/settings_file.h"
#include "shell_fixture.h"

namespace {

using sk3::CSK3SettingsFile;

class SettingsFileTest : public shelltest::ShellTest {};

TEST_F(SettingsFileTest, KeysArePresentWhateverTheirValue)
{
    CSK3SettingsFile f;
    ASSERT_TRUE(f.OpenRegistry(sk3::HKEY_CURRENT_USER));
    f.SelectRoot("Software\\Test");
    f.SetString("S", "one", "1");
    f.SetString("S", "two", "2");
    // A flag of 0 must still count as present. The existence tests ask for the key and must not
    // judge by its value.
    f.SetFlag("S", "off", 0);
    f.SetInt("S", "n", 2);
    EXPECT_TRUE(f.HasString("S", "one"));
    EXPECT_TRUE(f.HasString("S", "two"));
    EXPECT_EQ(f.GetString("S", "two", "x"), "2");
    EXPECT_TRUE(f.HasFlag("S", "off"));
    EXPECT_EQ(f.GetFlag("S", "missing", 1), 1);
    EXPECT_FALSE(f.HasFlag("S", "missing"));
    EXPECT_TRUE(f.HasInt("S", "n"));
    EXPECT_FALSE(f.HasString("S", "missing"));
    EXPECT_EQ(f.GetString("S", "missing", "fallback"), "fallback");

    // A second wrapper may open the same key while the first holds it. What is refused is a second
    // open on one wrapper.
    CSK3SettingsFile second;
    ASSERT_TRUE(second.OpenRegistry(sk3::HKEY_CURRENT_USER));
    EXPECT_FALSE(f.OpenRegistry(sk3::HKEY_CURRENT_USER)) << "one handle per wrapper";
    f.Commit();  // nothing in registry mode
    EXPECT_FALSE(f.InWriteTransaction());
}

TEST_F(SettingsFileTest, FilesKeepATransactionOpenUntilCommitted)
{
    const std::string path = SystemPath("spec.dat");
    CSK3SettingsFile writer;
    ASSERT_TRUE(writer.OpenFile(path, true));
    EXPECT_FALSE(writer.OpenFile(path, true)) << "the first handle stays in use";
    ASSERT_TRUE(writer.InWriteTransaction());
    writer.SelectRoot("SK3");
    // A negative left edge must come back with its sign.
    ASSERT_TRUE(writer.SetRect("Property", "SkinBrowserArea", -5, 0, 240, 320));
    ASSERT_TRUE(writer.SetPoint("Property", "SkinTelImageOffset", 3, 4));
    ASSERT_TRUE(writer.SetSize("Property", "SkinSize", 256, 392));

    CSK3SettingsFile reader;
    ASSERT_TRUE(reader.OpenFile(path, false));
    reader.SelectRoot("SK3");
    // A size is stored as separate integers under its name with a suffix, here CX, so one part can
    // be asked for alone. The reader must not see it while the writer's transaction is open.
    EXPECT_FALSE(reader.HasInt("Property", "SkinSizeCX")) << "not committed yet";
    writer.Commit();
    EXPECT_TRUE(writer.InWriteTransaction()) << "a commit opens the next transaction";
    // The same reader, not opened again, sees the values once they are committed.
    EXPECT_EQ(reader.GetRect("Property", "SkinBrowserArea", {}), (sk3::CRect{-5, 0, 240, 320}));
    EXPECT_EQ(reader.GetPoint("Property", "SkinTelImageOffset", {}), (sk3::CPoint{3, 4}));
    EXPECT_EQ(reader.GetSize("Property", "SkinSize", {}), (sk3::CSize{256, 392}));
    EXPECT_EQ(reader.GetSize("Property", "Missing", {7, 8}), (sk3::CSize{7, 8}));
    writer.Close();
    EXPECT_EQ(writer.GetMode(), 0);
    EXPECT_TRUE(writer.OpenFile(path, false)) << "a closed wrapper opens again";
}

// Counts refused writes instead of raising.
class CountingFile : public CSK3SettingsFile {
public:
    int failures = 0;

protected:
    // Replaces what the base class does on a refused write, so the calls can go on and be counted.
    void OnWriteFailed() override { ++failures; }
};

TEST_F(SettingsFileTest, ReadOnlyFilesRefuseWritesButEveryWriteIsTried)
{
    const std::string path = SystemPath("ro.dat");
    {
        // No Commit is called. The end of this block must store the value, as the read further
        // down shows.
        CSK3SettingsFile f;
        ASSERT_TRUE(f.OpenFile(path, true));
        f.SelectRoot("SK3");
        f.SetString("Skin", "Version", "SK3 Skin Version 2");
    }
    std::filesystem::permissions(native_ + "/ro.dat", std::filesystem::perms::owner_read);
    CountingFile f;
    // Opening for writing succeeds on a file that may just be read. The wrapper falls back to
    // reading and says so through IsReadOnly.
    ASSERT_TRUE(f.OpenFile(path, true));
    EXPECT_TRUE(f.IsReadOnly());
    EXPECT_FALSE(f.InWriteTransaction()) << "no transaction on a read-only file";
    f.SelectRoot("SK3");
    EXPECT_EQ(f.GetString("Skin", "Version", ""), "SK3 Skin Version 2");
    EXPECT_FALSE(f.SetRect("Property", "R", 1, 2, 3, 4));
    // A rectangle is four integers. Each is tried even after the first is refused, so there are
    // four failures and not one.
    EXPECT_EQ(f.failures, 4);
    f.Commit();
    EXPECT_FALSE(f.InWriteTransaction());

    // The constructor's true makes a refused write throw instead of merely returning false. This
    // file is opened for reading, which alone is enough to refuse it.
    CSK3SettingsFile raising(true);
    ASSERT_TRUE(raising.OpenFile(path, false));
    EXPECT_THROW(raising.SetInt("Property", "X", 1), sk3::CFileException);
    std::filesystem::permissions(native_ + "/ro.dat", std::filesystem::perms::owner_all);
}

TEST_F(SettingsFileTest, AClosedWrapperAnswersDefaultsAndRefusesWrites)
{
    CSK3SettingsFile f;
    // Nothing is open yet, so reads must give back the caller's default and writes must answer
    // false without throwing.
    EXPECT_EQ(f.GetInt("S", "K", 9), 9);
    EXPECT_EQ(f.GetString("S", "K", "d"), "d");
    EXPECT_FALSE(f.SetString("S", "K", "v"));
    EXPECT_FALSE(f.OpenFile(SystemPath("docs"), false)) << "a folder is no settings file";
}

}  // namespace
