// Files named by the system's path texts.
#include "platform/sys/files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/sys/codepage.h"
#include "platform/sys/path.h"
#include "platform/sys/tests/scratch_folder.h"

namespace {

// A scratch folder, named in the system's form as "C:\tmp\...\".
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT returns from SetUp and gtest then skips the test body, so no test runs
        // with an empty folder name.
        ASSERT_FALSE(scratch_.native().empty());
        native_ = scratch_.native();
        // The added separator lets path() make a full name by plain appending. The optional is
        // dereferenced unchecked, so the scratch folder's name must be one that CP932 can write.
        folder_ = *plat::SystemPathFromNative(native_) + "\\";
    }

    std::string path(const std::string& name) const { return folder_ + name; }
    void put(const std::string& name, const std::string& content) const
    {
        ASSERT_TRUE(plat::WriteWholeFile(path(name), content));
    }

    plat::test::ScratchFolder scratch_{"plat-files"};
    std::string native_;
    std::string folder_;
};

// One rule against one starting state: exists says whether the file holds "old" beforehand, and
// contentAfter is read back after closing.
struct CreationRow {
    const char* name;
    plat::FileCreation creation;
    bool exists;
    bool opens;
    const char* contentAfter;  // nullptr: no file afterwards
};

TEST_F(FilesTest, CreationRules)
{
    using C = plat::FileCreation;
    // Each rule is tried with the file present and missing. A present file keeps "old" under
    // OpenExisting and OpenAlways, is emptied by TruncateExisting and CreateAlways, and makes
    // CreateNew fail without being touched.
    const CreationRow rows[] = {
        {"open existing, present", C::OpenExisting, true, true, "old"},
        {"open existing, missing", C::OpenExisting, false, false, nullptr},
        {"open always, present", C::OpenAlways, true, true, "old"},
        {"open always, missing", C::OpenAlways, false, true, ""},
        {"truncate existing, present", C::TruncateExisting, true, true, ""},
        {"truncate existing, missing", C::TruncateExisting, false, false, nullptr},
        {"create always, present", C::CreateAlways, true, true, ""},
        {"create always, missing", C::CreateAlways, false, true, ""},
        {"create new, present", C::CreateNew, true, false, "old"},
        {"create new, missing", C::CreateNew, false, true, ""},
    };
    for (const auto& row : rows) {
        const std::string file = path("f.txt");
        // Every row starts without the file, whatever the row before left; the result is ignored
        // because there may be nothing to delete.
        plat::FileDelete(file);
        if (row.exists)
            put("f.txt", "old");
        plat::File handle;
        EXPECT_EQ(handle.open(file, plat::FileAccess::ReadWrite, row.creation), row.opens) << row.name;
        // The handle goes before the file is read back, so that the sharing rules cannot refuse
        // that read.
        handle.close();
        // A null contentAfter becomes nullopt, which keeps "no file" apart from an empty file,
        // whose content is "".
        EXPECT_EQ(plat::ReadWholeFile(file), row.contentAfter ? std::optional<std::string>(row.contentAfter) : std::nullopt)
            << row.name;
    }
}

TEST_F(FilesTest, ReadWriteSeekAndSize)
{
    plat::File file;
    ASSERT_TRUE(file.open(path("data.bin"), plat::FileAccess::ReadWrite, plat::FileCreation::CreateNew));
    EXPECT_EQ(plat::FileWrite(file.handle(), "hello world", 11), 11);
    EXPECT_EQ(plat::FileSeek(file.handle(), 0, plat::SeekOrigin::End), 11);
    EXPECT_EQ(plat::FileSize(file.handle()), 11);
    EXPECT_EQ(plat::FileSeek(file.handle(), 6, plat::SeekOrigin::Begin), 6);
    EXPECT_EQ(plat::FileSeek(file.handle(), -2, plat::SeekOrigin::Current), 4);
    // A target before the start is refused and the position stays at 4: the read that follows gets
    // the 7 bytes from 4 to 10, "o world". The zeroed buffer supplies the terminator EXPECT_STREQ
    // needs.
    EXPECT_EQ(plat::FileSeek(file.handle(), -5, plat::SeekOrigin::Begin), -1);
    char buffer[16] = {};
    EXPECT_EQ(plat::FileRead(file.handle(), buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "o world");
    EXPECT_EQ(plat::FileRead(file.handle(), buffer, sizeof buffer), 0) << "end of file";
    EXPECT_TRUE(plat::FileClose(file.release()));
    EXPECT_EQ(plat::FileRead(plat::kNoFile, buffer, 1), -1);
    EXPECT_FALSE(plat::FileClose(plat::kNoFile));
}

struct ShareRow {
    const char* name;
    plat::FileAccess firstAccess;
    plat::FileShare firstShare;
    plat::FileAccess secondAccess;
    plat::FileShare secondShare;
    bool secondOpens;
};

TEST_F(FilesTest, SharingBetweenOpeners)
{
    using A = plat::FileAccess;
    using S = plat::FileShare;
    // Each opener's share must allow the other's access. In the fifth row the first open lets
    // others read, yet the second is refused because its own share allows only reading while the
    // first holds the file for writing.
    const ShareRow rows[] = {
        {"two sharing readers", A::Read, S::Read, A::Read, S::Read, true},
        {"reader that does not share", A::Read, S::None, A::Read, S::Read, false},
        {"second reader does not share", A::Read, S::Read, A::Read, S::None, false},
        {"writer after sharing reader", A::Read, S::Read, A::Write, S::Read, false},
        {"reader after writer that shares reading", A::Write, S::Read, A::Read, S::Read, false},
        {"two writers", A::ReadWrite, S::None, A::ReadWrite, S::None, false},
    };
    put("shared.txt", "content");
    for (const auto& row : rows) {
        // Both handles end with the row; the second row's unsharing reader, left open, would
        // refuse the third row's first open.
        plat::File first;
        ASSERT_TRUE(first.open(path("shared.txt"), row.firstAccess, plat::FileCreation::OpenExisting, row.firstShare))
            << row.name;
        plat::File second;
        EXPECT_EQ(second.open(path("shared.txt"), row.secondAccess, plat::FileCreation::OpenExisting, row.secondShare),
                  row.secondOpens)
            << row.name;
    }
    // A refused opener must not have cut the file it could not have.
    plat::File holder;
    ASSERT_TRUE(holder.open(path("shared.txt"), plat::FileAccess::Read, plat::FileCreation::OpenExisting));
    plat::File clobber;
    // CreateAlways empties a file it opens, so the refusal has to come before the cutting, or
    // "content" would be lost to an open that failed.
    EXPECT_FALSE(clobber.open(path("shared.txt"), plat::FileAccess::Write, plat::FileCreation::CreateAlways));
    holder.close();
    EXPECT_EQ(plat::ReadWholeFile(path("shared.txt")), "content");
}

TEST_F(FilesTest, NamesAndFolders)
{
    // A CP932 name whose trail byte is a backslash lands as one UTF-8 name.
    const std::string name = "\x95\x5C.txt";
    put(name, "x");
    // Looking through std::filesystem bypasses the path mapping, so a name wrongly split at 0x5C
    // could not pass by being split the same way twice.
    EXPECT_TRUE(std::filesystem::exists(native_ + "/\xE8\xA1\xA8.txt"));
    EXPECT_TRUE(plat::FileExists(path(name)));
    EXPECT_TRUE(plat::FileDelete(path(name)));
    EXPECT_FALSE(plat::FileExists(path(name)));
    EXPECT_FALSE(plat::FileDelete(path(name)));

    put("from.txt", "new");
    put("to.txt", "old");
    EXPECT_TRUE(plat::FileRename(path("from.txt"), path("to.txt")));
    EXPECT_EQ(plat::ReadWholeFile(path("to.txt")), "new");
    EXPECT_FALSE(plat::FileExists(path("from.txt")));
    EXPECT_FALSE(plat::FileRename(path("from.txt"), path("to.txt")));

    // A pipe (as a device would) keeps its name: only files are replaced.
    put("from.txt", "new");
    ASSERT_EQ(::mkfifo((native_ + "/pipe").c_str(), 0600), 0);
    EXPECT_FALSE(plat::FileRename(path("from.txt"), path("pipe")));
    EXPECT_TRUE(std::filesystem::is_fifo(native_ + "/pipe"));
    EXPECT_EQ(plat::ReadWholeFile(path("from.txt")), "new");
    // The link's target is an ordinary file, so a refusal here shows that the link itself is
    // judged, not what it points to.
    std::filesystem::create_symlink(native_ + "/to.txt", native_ + "/link");
    EXPECT_FALSE(plat::FileRename(path("from.txt"), path("link")));
    EXPECT_TRUE(std::filesystem::is_symlink(native_ + "/link"));

    EXPECT_TRUE(plat::CreateFolder(path("a\\b\\c")));
    EXPECT_TRUE(plat::FolderExists(path("a/b/c")));
    EXPECT_EQ(plat::FileOpen(path("a\\b"), plat::FileAccess::Read, plat::FileCreation::OpenExisting), plat::kNoFile)
        << "a folder is not a file";
    // 0x81 is a lead byte without its trail byte. OpenAlways would make a missing file, so only
    // the name can be the reason for refusal.
    EXPECT_EQ(plat::FileOpen(path("\x81"), plat::FileAccess::Read, plat::FileCreation::OpenAlways), plat::kNoFile)
        << "a name that is not CP932";
}

// Opening never waits for someone at a pipe's other end (a page's file: link
// may name one): read, it is empty; written, there is no one to take it.
TEST_F(FilesTest, APipeWithNoOneAtItsOtherEndIsOpenedWithoutWaiting)
{
    ASSERT_EQ(::mkfifo((native_ + "/pipe").c_str(), 0600), 0);
    // A blocking open of a FIFO sleeps until the other end is opened, which nobody does here, so
    // it would hang the test.
    const plat::FileHandle read = plat::FileOpen(path("pipe"), plat::FileAccess::Read, plat::FileCreation::OpenExisting);
    ASSERT_NE(read, plat::kNoFile);
    char byte = 0;
    EXPECT_EQ(plat::FileRead(read, &byte, 1), 0);
    EXPECT_TRUE(plat::FileClose(read));
    EXPECT_EQ(plat::FileOpen(path("pipe"), plat::FileAccess::Write, plat::FileCreation::OpenExisting), plat::kNoFile);
}

TEST_F(FilesTest, AppendingAddsAtTheEndAndMakesAMissingFile)
{
    ASSERT_TRUE(plat::AppendToFile(path("log.txt"), "one\r\n"));
    ASSERT_TRUE(plat::AppendToFile(path("log.txt"), "two\r\n"));
    EXPECT_EQ(plat::ReadWholeFile(path("log.txt")), "one\r\ntwo\r\n");
    // Only the file is made when missing, not its folder.
    EXPECT_FALSE(plat::AppendToFile(path("none/log.txt"), "x"));
}

TEST_F(FilesTest, LengthOfOrdinaryFilesOnly)
{
    put("seven.txt", "1234567");
    put("empty.txt", "");
    ASSERT_TRUE(plat::CreateFolder(path("sub")));
    // -1 stands for no ordinary file, so that an empty file's 0 stays distinct.
    const struct {
        const char* name;
        std::string path;
        int64_t length;
    } rows[] = {
        {"a file", path("seven.txt"), 7},
        {"an empty file", path("empty.txt"), 0},
        {"the other separator", folder_.substr(0, folder_.size() - 1) + "/seven.txt", 7},
        {"a folder", path("sub"), -1},
        {"a missing file", path("none.txt"), -1},
        {"a name that is not CP932", path("\x81"), -1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(plat::FileLength(row.path), row.length) << row.name;
}

TEST(PrivateTempFile, OwnFileUnderAFreshNameInThePrivateFolder)
{
    const auto first = plat::CreatePrivateTempFile("np");
    const auto second = plat::CreatePrivateTempFile("np");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    for (const std::string& name : {*first, *second}) {
        const auto native = plat::NativePath(name);
        ASSERT_TRUE(native) << name;
        // lstat does not follow a link, so the name itself has to be an ordinary file.
        struct stat info {};
        ASSERT_EQ(::lstat(native->c_str(), &info), 0) << *native;
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0077, 0u) << "the file is the user's alone";
        EXPECT_EQ(native->substr(0, native->rfind('/')), plat::RuntimeFolder());
        EXPECT_EQ(native->substr(native->rfind('/') + 1, 2), "np");
        EXPECT_EQ(plat::FileLength(name), 0);
        EXPECT_TRUE(plat::FileDelete(name));
    }
}

}  // namespace

TEST_F(FilesTest, AWriteThatFindsTheDiskFullSaysSo)
{
    // One leading separator means drive C:, which is "/", so the text reaches the Linux device
    // /dev/full, where every write fails with ENOSPC.
    const plat::FileHandle full = plat::FileOpen("/dev/full", plat::FileAccess::Write, plat::FileCreation::OpenExisting);
    ASSERT_NE(full, plat::kNoFile);
    EXPECT_EQ(plat::FileWrite(full, "x", 1), -1);
    EXPECT_TRUE(plat::FileFailedForSpace());
    EXPECT_TRUE(plat::FileClose(full));
    put("one.txt", "1");
    const plat::FileHandle readOnly = plat::FileOpen(path("one.txt"), plat::FileAccess::Read, plat::FileCreation::OpenExisting);
    ASSERT_NE(readOnly, plat::kNoFile);
    EXPECT_EQ(plat::FileWrite(readOnly, "x", 1), -1);
    // The earlier full disk must not linger in the answer: this write fails because the handle is
    // open for reading, not for lack of space.
    EXPECT_FALSE(plat::FileFailedForSpace()) << "another failure";
    EXPECT_TRUE(plat::FileClose(readOnly));
}
