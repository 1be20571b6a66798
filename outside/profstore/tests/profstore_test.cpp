// Settings-file library: stores, transactions, roots and typed reads.
#include "outside/profstore/profstore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sys/files.h"
#include "platform/sys/path.h"

namespace {

// Exercises the library through its public calls, on real files in a temporary folder made for
// each test and removed afterwards. Setup points the config folder there too, so the registry
// stores do not touch the user's own. Tests open several handles on one file, or close and reopen
// it, to tell what reached the disk from what a handle merely remembers. File numbers show whether
// a write replaced the file.
class ProfStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array rather
        // than a pointer to a literal.
        char pattern[] = "/tmp/profstore-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        native_ = pattern;
        setenv("XDG_CONFIG_HOME", native_.c_str(), 1);
        // The library takes paths in the system's form and maps them back itself, so the native
        // path is converted first.
        file_ = *plat::SystemPathFromNative(native_ + "/spec.dat");
    }
    void TearDown() override { std::filesystem::remove_all(native_); }

    std::string native_;
    std::string file_;
};

TEST_F(ProfStoreTest, FileWritesWaitForTheCommit)
{
    const int32_t h = ProfStore_OpenFile(file_.c_str());
    ASSERT_GT(h, 0);
    ProfStore_SelectRoot(h, "SK3");
    ASSERT_NE(ProfStore_BeginWrite(h), 0);
    EXPECT_NE(ProfStore_WriteText(h, "Skin", "Version", "SK3 Skin Version 2"), 0);
    EXPECT_NE(ProfStore_WriteInt(h, "Property", "SkinSizeCX", -7), 0);
    // The handle sees its own changes before they reach the file.
    EXPECT_STREQ(ProfStore_ReadText(h, "skin", "VERSION", "none"), "SK3 Skin Version 2");
    // A second handle has its own tree and journal, so it stands in for another process looking at
    // the same file.
    const int32_t other = ProfStore_OpenFile(file_.c_str());
    ProfStore_SelectRoot(other, "SK3");
    // The change is still in the first handle's journal, and the file does not exist yet.
    EXPECT_STREQ(ProfStore_ReadText(other, "Skin", "Version", "none"), "none");
    ASSERT_NE(ProfStore_CommitWrite(h), 0);
    // The commit gave the file a stamp where this handle remembered none, so the read loads it
    // again without reopening.
    EXPECT_STREQ(ProfStore_ReadText(other, "Skin", "Version", "none"), "SK3 Skin Version 2");
    EXPECT_EQ(ProfStore_ReadInt(other, "Property", "SkinSizeCX", 0), -7);
    // Without a transaction a write goes to the file at once.
    EXPECT_NE(ProfStore_WriteFlag(other, "Property", "PrefFitIntoPane", 1), 0);
    // The same refresh works the other way: the first handle notices what the second wrote.
    EXPECT_EQ(ProfStore_ReadFlag(h, "Property", "PrefFitIntoPane", 0), 1);
    // Another root is another set of sections.
    ProfStore_SelectRoot(other, "Other");
    EXPECT_STREQ(ProfStore_ReadText(other, "Skin", "Version", "none"), "none");
    ProfStore_Close(h);
    ProfStore_Close(other);
}

TEST_F(ProfStoreTest, RegistryStoreIsSharedAndKept)
{
    const int32_t h = ProfStore_OpenRegistry(kProfStoreCurrentUser);
    ASSERT_GT(h, 0);
    // The root ends in a backslash here and not at the later open; both must lead to the same key.
    ProfStore_SelectRoot(h, "Software\\QarTalvex\\KobiII\\");
    EXPECT_EQ(ProfStore_BeginWrite(h), 0) << "the registry store writes at once";
    // The second byte is 0x5C, the ASCII backslash, so the file's escaping has to bring it back
    // unharmed.
    ASSERT_NE(ProfStore_WriteText(h, "System", "SkinName", "\x83\x5C"), 0);
    ProfStore_Close(h);

    EXPECT_TRUE(std::filesystem::exists(native_ + "/nexasim/registry/HKEY_CURRENT_USER.reg"));
    const int32_t again = ProfStore_OpenRegistry(kProfStoreCurrentUser);
    ProfStore_SelectRoot(again, "Software\\QarTalvex\\KobiII");
    EXPECT_STREQ(ProfStore_ReadText(again, "System", "SkinName", ""), "\x83\x5C");
    const int32_t machine = ProfStore_OpenRegistry(kProfStoreLocalMachine);
    ProfStore_SelectRoot(machine, "Software\\QarTalvex\\KobiII");
    // Each root key has a file of its own, so the value written under the current user is absent
    // here.
    EXPECT_STREQ(ProfStore_ReadText(machine, "System", "SkinName", "none"), "none");
    EXPECT_EQ(ProfStore_OpenRegistry(0x80000000), 0) << "an unknown root key";
    ProfStore_Close(again);
    ProfStore_Close(machine);
}

// Key names and values are the caller's bytes: what the file's own syntax
// uses (quotes, escapes, brackets, comment marks, line ends) must come back
// after a restart as it was written, and must not spoil the keys beside it.
TEST_F(ProfStoreTest, OddKeysAndValuesSurviveARestart)
{
    // Both columns hold characters with a meaning in the file's syntax, and one value is empty.
    // The big one is 1 << 20, or 1,048,576 bytes, to catch any limit on length.
    const struct {
        std::string key;
        std::string value;
    } rows[] = {
        {"quote\"in", "say \"hi\""},
        {"back\\slash", "C:\\dir\\"},
        {"line\nbreak", "two\r\nlines\n"},
        {"=", "a=b"},
        {"@", "at"},
        {"[Section]", "[not a section]"},
        {";comment", ";kept"},
        {" blank ", " \t "},
        {"NX901-BrwPosX", ""},
        {"\x95\x5C-BrwPos", "\x95\x5C\x83\x5C"},
        {"big", std::string(1 << 20, 'x')},
        {"escape\\n", "\\0\\x\\"},
    };
    const int32_t h = ProfStore_OpenRegistry(kProfStoreCurrentUser);
    ASSERT_GT(h, 0);
    ProfStore_SelectRoot(h, "Software\\QarTalvex\\KobiII");
    // Without a transaction each write updates the file at once, so later rows are also written
    // over a file that already holds the earlier odd ones.
    for (const auto& row : rows)
        ASSERT_NE(ProfStore_WriteText(h, "System", row.key.c_str(), row.value.c_str()), 0) << row.key;
    ProfStore_Close(h);

    // A new handle starts from the file alone, so the values compared below went through writing
    // and parsing.
    const int32_t again = ProfStore_OpenRegistry(kProfStoreCurrentUser);
    EXPECT_EQ(ProfStore_WasDamaged(again), 0);
    ProfStore_SelectRoot(again, "Software\\QarTalvex\\KobiII");
    // The result is copied into a string at once because the next read reuses the buffer. The
    // fallback "missing" tells a lost value from the row whose value is empty.
    for (const auto& row : rows)
        EXPECT_EQ(std::string(ProfStore_ReadText(again, "System", row.key.c_str(), "missing")), row.value) << row.key;
    ProfStore_Close(again);
}

TEST_F(ProfStoreTest, NumbersReadOnlyFromWholeNumbers)
{
    const int32_t h = ProfStore_OpenFile(file_.c_str());
    // The limits sit side by side: 4294967295 is the largest unsigned value and reads as -1, while
    // 4294967296 is one too many and gives the fallback 99, as do "12a" and the empty text.
    struct Row {
        const char* text;
        int32_t read;
    } rows[] = {{"12", 12}, {"-5", -5}, {"4294967295", -1}, {"12a", 99}, {"", 99}, {"4294967296", 99}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // No root is selected, so the key path is the bare section "S". Each round overwrites the
        // same name.
        ProfStore_WriteText(h, "S", "K", row.text);
        EXPECT_EQ(ProfStore_ReadInt(h, "S", "K", 99), row.read);
    }
    EXPECT_EQ(ProfStore_ReadFlag(h, "S", "missing", 7), 7);
    EXPECT_EQ(ProfStore_ReadInt(0, "S", "K", 3), 3) << "a closed handle answers the default";
    EXPECT_EQ(ProfStore_WriteInt(0, "S", "K", 3), 0);
    ProfStore_Close(h);
}

// The file's identity: a rewrite puts a new file in the old one's place.
ino_t FileNumber(const std::string& native)
{
    struct stat status {};
    // 0 stands for a file that cannot be looked at, which is why the caller checks for it before
    // comparing.
    return ::stat(native.c_str(), &status) == 0 ? status.st_ino : 0;
}

TEST_F(ProfStoreTest, AWriteOfWhatTheFileHoldsLeavesTheFileAlone)
{
    const std::string registry = native_ + "/nexasim/registry/HKEY_CURRENT_USER.reg";
    const int32_t h = ProfStore_OpenRegistry(kProfStoreCurrentUser);
    ProfStore_SelectRoot(h, "Software\\QarTalvex");
    ASSERT_NE(ProfStore_WriteInt(h, "System", "Count", 3), 0);
    ASSERT_NE(ProfStore_WriteText(h, "System", "Name", "a"), 0);
    // Taken after both writes, so a later difference can come only from the writes that follow.
    const ino_t written = FileNumber(registry);
    ASSERT_NE(written, 0u);
    EXPECT_NE(ProfStore_WriteInt(h, "System", "Count", 3), 0) << "an unchanged value is written all the same";
    // Section and name differ in case alone, so they find the existing value and nothing changes.
    EXPECT_NE(ProfStore_WriteText(h, "SYSTEM", "name", "a"), 0);
    EXPECT_EQ(FileNumber(registry), written);
    // An empty text is a value of its own: it replaces "a" and does not remove the name, as the
    // read below confirms.
    EXPECT_NE(ProfStore_WriteText(h, "System", "Name", ""), 0);
    EXPECT_NE(FileNumber(registry), written) << "a changed value is";
    EXPECT_STREQ(ProfStore_ReadText(h, "System", "Name", "none"), "");

    // A file store's commit of values it already holds does not write it either.
    const int32_t f = ProfStore_OpenFile(file_.c_str());
    ProfStore_BeginWrite(f);
    ProfStore_WriteInt(f, "S", "K", 1);
    // The first commit creates the file, which gives the number that the second, identical commit
    // must leave in place.
    ASSERT_NE(ProfStore_CommitWrite(f), 0);
    const ino_t file = FileNumber(native_ + "/spec.dat");
    ProfStore_BeginWrite(f);
    ProfStore_WriteInt(f, "S", "K", 1);
    EXPECT_NE(ProfStore_CommitWrite(f), 0);
    EXPECT_EQ(FileNumber(native_ + "/spec.dat"), file);
    ProfStore_Close(f);
    ProfStore_Close(h);
}

TEST_F(ProfStoreTest, RefusesWhatIsNotAStore)
{
    // The file has content but lacks the magic, so the open must fail. An empty file would have
    // been accepted.
    ASSERT_TRUE(plat::WriteWholeFile(file_, "[Skin]\nVersion=2\n"));
    EXPECT_EQ(ProfStore_OpenFile(file_.c_str()), 0);
    EXPECT_EQ(ProfStore_OpenFile(plat::SystemPathFromNative(native_)->c_str()), 0) << "a folder";
    // A device never ends: it was read until the memory gave out.
    EXPECT_EQ(ProfStore_OpenFile(plat::SystemPathFromNative("/dev/zero")->c_str()), 0) << "a device";
    EXPECT_EQ(ProfStore_ByOrdinal(44), reinterpret_cast<void*>(&ProfStore_ReadText));
    // 20 lies between two known ordinals, so a gap in the numbering must give nothing.
    EXPECT_EQ(ProfStore_ByOrdinal(20), nullptr);
}

}  // namespace
