// Bookmarks and their file, display templates and "Template.dat", the work folder.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/dialogs/bookmark_file.h"
#include "app/dialogs/folders.h"
#include "app/shell/bookmarks.h"
#include "app/shell/disp_template.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "app/shell/work_folder.h"
#include "platform/com/ansi.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "platform/ui/archive.h"
#include "platform/ui/resources.h"
#include "shell_fixture.h"

namespace {

class ListsTest : public shelltest::SkinShellTest {};

TEST_F(ListsTest, BookmarksKeepPairsOnceAndAtMostAHundred)
{
    sk3::CSK3StdBookmarkList list;
    EXPECT_EQ(list.GetCount(), 0) << "no file yet";
    // The second call finds the pair already there and still answers true without adding it. "U"
    // with the same URL is another pair, so the count is 2: title and URL together decide what is
    // a duplicate.
    EXPECT_TRUE(list.AddBookmark("T", "http://a/"));
    EXPECT_TRUE(list.AddBookmark("T", "http://a/"));
    EXPECT_TRUE(list.AddBookmark("U", "http://a/"));
    EXPECT_FALSE(list.AddBookmark("V", ""));
    EXPECT_EQ(list.GetCount(), 2);
    // With two entries index 2 is just past the end. The call must fail and leave the caller's
    // text as it was.
    std::string title = "kept", url = "kept";
    EXPECT_FALSE(list.GetBookmark(2, title, url));
    EXPECT_EQ(title, "kept");
    // An index out of range is ignored, not taken as the last entry.
    list.RemoveBookmark(-1);
    EXPECT_EQ(list.GetCount(), 2);
    // Two entries are there already, so i from 2 to 99 adds 98 more and reaches exactly 100.
    for (int i = 2; i < 100; ++i)
        list.AddBookmark("t" + std::to_string(i), "http://b/");
    EXPECT_FALSE(list.AddBookmark("T", "http://a/")) << "full, even for a pair already there";
    // Just one message in the whole test: the refusal of an empty URL further up showed none.
    EXPECT_EQ(boxes_, (std::vector<std::string>{"It can't register any further\nRemove an unnecessary thing"}));
}

TEST_F(ListsTest, TheBookmarkFileKeepsTitlesAndURLsInOrder)
{
    {
        sk3::CSK3StdBookmarkList list;
        // The second byte of the two-byte character is 0x5C, the same value as a backslash. With
        // the line break and the real backslash beside it, this title covers what the file's
        // escapes must bring back unchanged.
        list.AddBookmark("\x83\x5C line\nbreak \\", "http://a/");
        list.AddBookmark("second", "file:///C:\\x.html");
        sk3::SaveBookmarks(list);  // makes the user data folder
    }
    // The constructor reads the file, so a new list shows what was saved.
    sk3::CSK3StdBookmarkList back;
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.titles[0], "\x83\x5C line\nbreak \\");
    EXPECT_EQ(back.urls[1], "file:///C:\\x.html");

    // Saved again by an editor with CR LF line ends, the file reads the same:
    // else it would count as damaged and be saved over, empty, at the end.
    ASSERT_TRUE(plat::WriteWholeFile(sk3::BookmarkFilePath(), "NEXASIM BOOKMARKS 1\r\nT\\r\r\nhttp://a/\r\n"));
    {
        sk3::CSK3StdBookmarkList edited;
        // The title line holds a written escape, a backslash and an r, followed by a real CR LF.
        // The escape must become a CR in the title while the CR of the line end is dropped, which
        // gives "T\r" and not "T\r\r".
        ASSERT_EQ(edited.GetCount(), 1);
        EXPECT_EQ(edited.titles[0], "T\r");
        EXPECT_EQ(edited.urls[0], "http://a/");
    }

    // Three kinds of damage: a title without its URL, a first line that is not the expected one,
    // and an escape the reader does not know.
    for (const char* damaged : {"NEXASIM BOOKMARKS 1\nonly a title\n", "another file\n", "NEXASIM BOOKMARKS 1\nt\nbad \\x escape\n"}) {
        SCOPED_TRACE(damaged);
        ASSERT_TRUE(plat::WriteWholeFile(sk3::BookmarkFilePath(), damaged));
        sk3::CSK3StdBookmarkList list;
        EXPECT_EQ(list.GetCount(), 0);
        // The two arrays run in parallel. A title read before the damage was noticed must not stay
        // behind without a URL, or later additions would be paired wrongly.
        EXPECT_EQ(list.titles.size(), list.urls.size());
        // The end's save does not write over what could not be read: the
        // user finds it beside the new file.
        list.AddBookmark("new", "http://new/");
        // The list must remember that its load failed, for it is this save that puts the old file
        // aside before writing the new one.
        sk3::SaveBookmarks(list);
        EXPECT_EQ(plat::ReadWholeFile(sk3::BookmarkFilePath() + ".damaged"), damaged);
        EXPECT_EQ(sk3::CSK3StdBookmarkList().GetCount(), 1);
        // Removed so that the next round finds the copy made from its own text and not this one.
        ASSERT_TRUE(plat::FileDelete(sk3::BookmarkFilePath() + ".damaged"));
    }
    // A file that reads (even empty) is simply replaced.
    sk3::SaveBookmarks(sk3::CSK3StdBookmarkList());
    // The first save replaced a file with one bookmark, this one replaces an empty list's file.
    // Neither may count as damaged.
    sk3::SaveBookmarks(sk3::CSK3StdBookmarkList());
    EXPECT_FALSE(plat::ReadWholeFile(sk3::BookmarkFilePath() + ".damaged"));
}

TEST_F(ListsTest, FilesThatCannotBeWrittenWholeKeepTheOnesBefore)
{
    // Files of this process may grow to a few bytes only, as on a full disk.
    const auto onAFullDisk = [](const std::function<void()>& write) {
        rlimit limit{};
        // An ASSERT here leaves the lambda, not the test. The write is then skipped and the
        // failure is recorded.
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
        // Just the soft limit drops to 8 bytes. The hard limit stays, because a process without
        // privileges could not raise it again afterwards.
        const rlimit small{8, limit.rlim_max};
        // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
        // the write fail with an error the code under test can handle.
        const auto signal = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        write();
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, signal);
    };
    {
        sk3::CSK3StdBookmarkList list;
        list.AddBookmark("kept", "http://kept/");
        sk3::SaveBookmarks(list);
    }
    sk3::CSK3StdDispTemplateList templates;
    // The fields are the name, byCharacter, width, height and font size.
    templates.AddTemplate({"kept", 1, 10, 20, 20});
    templates.WriteTemplateFile();
    const std::string bookmarkFile = sk3::BookmarkFilePath();
    const std::string templateFile = sk3::CSK3StdDispTemplateList::GetTemplateFilePath();
    const auto bookmarksBefore = plat::ReadWholeFile(bookmarkFile);
    const auto templatesBefore = plat::ReadWholeFile(templateFile);
    // Both files must exist by now. Otherwise the comparisons after the failed writes would hold
    // for two missing files and prove nothing.
    ASSERT_TRUE(bookmarksBefore && templatesBefore);

    // This list starts with "kept" from the file and gets a second entry. It is used again below
    // for the save through the link.
    sk3::CSK3StdBookmarkList list;
    list.AddBookmark("a longer title than the file can take now", "http://new/");
    templates.AddTemplate({"a longer name than the file can take now", 1, 10, 20, 20});
    boxes_.clear();
    onAFullDisk([&] {
        sk3::SaveBookmarks(list);
        templates.WriteTemplateFile();
    });
    EXPECT_EQ(plat::ReadWholeFile(bookmarkFile), bookmarksBefore);
    EXPECT_EQ(plat::ReadWholeFile(templateFile), templatesBefore);
    // The failed template write shows a message, the failed bookmark save does not, so exactly one
    // box is expected.
    EXPECT_EQ(boxes_, (std::vector<std::string>{"It failed in the preservation of the template\n\"" + templateFile + "\""}));
    const std::filesystem::path folder = std::filesystem::path(*plat::NativePath(bookmarkFile)).parent_path();
    const auto beside = std::filesystem::directory_iterator(folder);
    // The two are the bookmark file and the template file. A half-written temporary file would
    // make three.
    EXPECT_EQ(std::distance(begin(beside), end(beside)), 2) << "nothing is left beside them";

    // A file the user keeps elsewhere through a link is written there, and the link stays.
    const std::filesystem::path elsewhere = native_ + "/elsewhere.dat", link = *plat::NativePath(bookmarkFile);
    std::filesystem::rename(link, elsewhere);
    std::filesystem::create_symlink(elsewhere, link);
    // The limit is lifted again, so this save must succeed. Replacing the link itself with a new
    // file would leave the user's real file out of date.
    sk3::SaveBookmarks(list);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    sk3::CSK3StdBookmarkList back;
    // Read through the link: "kept" from the first save and the long title that did not fit
    // before.
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.urls[1], "http://new/");
}

TEST_F(ListsTest, TemplatesReplaceByNameAndRoundTrip)
{
    sk3::CSK3StdDispTemplateList list;
    EXPECT_EQ(list.GetTemplateCount(), 0);
    EXPECT_EQ(settings_->GetSelectDispTemplateIndex(), 0) << "no file: the index is reset";
    sk3::CSK3StdDispTemplate a{"A", 1, 10, 20, 20};
    sk3::CSK3StdDispTemplate a2{"A", 0, 240, 320, 24};
    sk3::CSK3StdDispTemplate b{"B\x83\x5C", 0, 480, 640, 16};
    EXPECT_TRUE(list.AddTemplate(a));
    EXPECT_TRUE(list.AddTemplate(b));
    // a2 has the name of a, so it replaces that entry and keeps its index. The count stays 2 and b
    // stays at index 1.
    EXPECT_TRUE(list.AddTemplate(a2));
    ASSERT_EQ(list.GetTemplateCount(), 2);
    sk3::CSK3StdDispTemplate got;
    ASSERT_TRUE(list.GetTemplate(0, got));
    EXPECT_EQ(got.width, 240) << "the second A at the first one's place";
    // Valid indexes run from 0 to the count less one. Reading outside them fails, and removing
    // outside them does nothing.
    EXPECT_FALSE(list.GetTemplate(-1, got));
    EXPECT_FALSE(list.GetTemplate(2, got));
    list.RemoveTemplate(2);
    EXPECT_EQ(list.GetTemplateCount(), 2);
    list.WriteTemplateFile();

    sk3::CSK3StdDispTemplateList back;
    ASSERT_EQ(back.GetTemplateCount(), 2);
    ASSERT_TRUE(back.GetTemplate(1, got));
    EXPECT_EQ(got.name, "B\x83\x5C");
    EXPECT_EQ(got.byCharacter, 0);
    EXPECT_EQ(got.height, 640);
    EXPECT_EQ(got.fontSize, 16);
    EXPECT_EQ(back.FindTemplate("A"), 0);
    // Names are matched with their case, so "a" is not "A", and a name not found gives -1.
    EXPECT_EQ(back.FindTemplate("a"), -1);

    // The current count makes each name new: T2, T3 and so on to T99. A name used twice would
    // replace its entry, and the list would never fill.
    while (list.IsNotFull())
        list.AddTemplate({"T" + std::to_string(list.GetTemplateCount()), 1, 1, 1, 20});
    boxes_.clear();
    // "A" is in the list and would merely be replaced, yet a full list refuses it, as the
    // bookmarks do.
    EXPECT_FALSE(list.AddTemplate(a)) << "the full check comes first";
    EXPECT_EQ(boxes_, (std::vector<std::string>{"It can't register any further\nRemove an unnecessary thing"}));
}

TEST_F(ListsTest, DamagedTemplateFilesGiveAnEmptyListAndAMessage)
{
    const std::string path = sk3::CSK3StdDispTemplateList::GetTemplateFilePath();
    // The test writes the file itself before a list has saved anything, so it must make the folder
    // first.
    std::filesystem::create_directories(native_ + "/config/QarTalvex/KobiVersions");
    // Records of the file form: a name, then four integers.
    const auto record = [](const std::string& name) {
        // One byte of length, the name, then 16 bytes of 0x01 that read as four integers of
        // 16843009 each. The values do not matter here, just that they are there.
        return std::string(1, static_cast<char>(name.size())) + name + std::string(16, '\x01');
    };
    // The count is stored as the four bytes of the integer in memory order.
    const auto count = [](int32_t n) { return std::string(reinterpret_cast<const char*>(&n), 4); };
    struct Row {
        const char* name;
        std::string bytes;
        int loaded;
        bool message;
    } rows[] = {
        {"no templates", "Template" + count(0), 0, false},
        {"count 5, three records", "Template" + count(5) + record("a") + record("b") + record("c"), 0, true},
        {"another eighth byte", "TemplatX" + count(0), 0, true},
        {"negative count", "Template" + count(-1), 0, true},
    };
    // The short file shows that loading is all or nothing: three of its five records could be
    // read, yet none is kept. A count of 0 is a proper file and gives no message.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(plat::WriteWholeFile(path, row.bytes));
        boxes_.clear();
        sk3::CSK3StdDispTemplateList list;
        EXPECT_EQ(list.GetTemplateCount(), row.loaded);
        if (row.message) {
            EXPECT_EQ(boxes_, (std::vector<std::string>{"It failed in reading of the template\n\"" + path + "\""}));
        } else {
            EXPECT_TRUE(boxes_.empty());
        }
        // A template added then is written to a new file; what could not be
        // read is kept beside it, not lost under it.
        ASSERT_TRUE(list.AddTemplate({"new", 1, 10, 20, 20}));
        list.WriteTemplateFile();
        EXPECT_EQ(sk3::CSK3StdDispTemplateList().GetTemplateCount(), 1);
        // For a damaged file the bytes must be kept exactly. For the readable one no such copy may
        // appear, which is the nullopt case.
        EXPECT_EQ(plat::ReadWholeFile(path + ".damaged"), row.message ? std::optional(row.bytes) : std::nullopt);
        (void)plat::FileDelete(path + ".damaged");
    }
    std::string many = "Template" + count(150);
    // The names differ, so that replacing by name cannot be what keeps the count down.
    for (int i = 0; i < 150; ++i)
        many += record("n" + std::to_string(i));
    ASSERT_TRUE(plat::WriteWholeFile(path, many));
    sk3::CSK3StdDispTemplateList list;
    EXPECT_EQ(list.GetTemplateCount(), 100) << "at most a hundred are taken";
}

TEST_F(ListsTest, TheWorkFolderComesAndGoesWithWhatIsInIt)
{
    const std::string work = sk3::GetWorkFolderPath();
    EXPECT_EQ(work, SystemPath("docs") + "\\TVXnxHTLMSimTmp");
    // True means that a folder was made, not merely that it exists now, hence false for the same
    // call repeated.
    EXPECT_TRUE(sk3::CreateWorkFolder(work)) << "only the last level had to be made";
    EXPECT_FALSE(sk3::CreateWorkFolder(work)) << "nothing to make";
    // A file one level down makes sure that the deletion goes into subfolders.
    Write("docs/TVXnxHTLMSimTmp/sub/file.txt", "x");
    Write("docs/TVXnxHTLMSimTmp/top.txt", "y");
    EXPECT_TRUE(sk3::DeleteWorkFolder(work));
    EXPECT_FALSE(plat::FolderExists(work));

    ASSERT_TRUE(sk3::CreateWorkFolder(work));
    Write("docs/TVXnxHTLMSimTmp/kept.txt", "z");
    // The system itself would allow the removal, since that depends on the rights of the folder.
    // The deletion has to look at the file's own permission to leave it alone.
    std::filesystem::permissions(native_ + "/docs/TVXnxHTLMSimTmp/kept.txt", std::filesystem::perms::owner_read);
    EXPECT_FALSE(sk3::DeleteWorkFolder(work)) << "a read-only file stays, and so does its folder";
    EXPECT_TRUE(plat::FileExists(work + "\\kept.txt"));
    // Here two levels are missing, and one call makes both.
    EXPECT_TRUE(sk3::CreateWorkFolder(SystemPath("docs/new/deeper")));
    EXPECT_TRUE(plat::FolderExists(SystemPath("docs/new/deeper")));
}

TEST_F(ListsTest, DeletingTheWorkFolderLeavesWhatItsLinksPointAt)
{
    const std::string work = sk3::GetWorkFolderPath();
    ASSERT_TRUE(sk3::CreateWorkFolder(work));
    Write("mine/keep.txt", "k");
    // A deletion that followed this link as if it were a subfolder would empty "mine", which lies
    // outside the work folder.
    std::filesystem::create_directory_symlink(native_ + "/mine", native_ + "/docs/TVXnxHTLMSimTmp/link");
    EXPECT_TRUE(sk3::DeleteWorkFolder(work));
    EXPECT_FALSE(plat::FolderExists(work));
    EXPECT_TRUE(plat::FileExists(SystemPath("mine/keep.txt"))) << "a link is removed, not what it points at";
}

// A home folder named with a letter the system's code page lacks has no
// system path: the user data, bookmarks and work folder once went to the
// root of the drive ("\QarTalvex\KobiVersions", "\TVXnxHTLMSimTmp") without
// a word. Each path is checked empty before anything is written through it.
TEST_F(ListsTest, AHomeFolderTheSystemCannotNameKeepsNothingAtTheRootAndSaysSo)
{
    boxes_.clear();
    sk3::ReportUnnamedUserFolders();
    EXPECT_TRUE(boxes_.empty()) << "folders it can name are not reported";

    const std::string home = native_ + "/jos\xC3\xA9";
    std::filesystem::create_directories(home + "/Documents");
    const char* before = std::getenv("HOME");
    // Copied, because the pointer from getenv may no longer be good after the setenv below.
    const std::string oldHome = before ? before : "";
    setenv("HOME", home.c_str(), 1);
    // Without these two variables the folders are worked out from HOME, which is the case under
    // test.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DOCUMENTS_DIR");
    // Has to run on both ways out of the test, as the environment belongs to the whole process.
    // The two XDG variables go back to folders under native_.
    const auto restore = [&] {
        setenv("HOME", oldHome.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (native_ + "/config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (native_ + "/docs").c_str(), 1);
    };
    // The paths are worked out while the array is built, before anything is saved.
    struct Row {
        const char* name;
        std::string path;
    } rows[] = {
        {"documents", sk3::GetMyDocumentsFolder()},
        {"application data", sk3::GetAppDataFolder()},
        {"user data, where the history goes", settings_->GetUserDataFolder()},
        {"macro", settings_->ExpandPath("&MyDocuments&QarTalvex\\source.txt")},
        {"bookmark file", sk3::BookmarkFilePath()},
        {"template file", sk3::CSK3StdDispTemplateList::GetTemplateFilePath()},
        {"work folder", sk3::GetWorkFolderPath()},
    };
    // The loop goes through all rows before the test stops, so one run names each path that is
    // wrong.
    bool rooted = false;
    for (const Row& row : rows) {
        EXPECT_EQ(row.path, "") << row.name;
        rooted = rooted || !row.path.empty();
    }
    if (rooted) {
        // FAIL returns at once, so the environment must be put back first.
        restore();
        FAIL() << "nothing is written through a path at the root";
    }
    sk3::CSK3StdBookmarkList list;
    EXPECT_TRUE(list.AddBookmark("T", "http://a/"));
    // The list takes the bookmark in memory, but its file has no path. The save must do nothing
    // rather than write to the root.
    sk3::SaveBookmarks(list);
    EXPECT_FALSE(sk3::CreateWorkFolder(sk3::GetWorkFolderPath()));
    EXPECT_FALSE(std::filesystem::exists("/QarTalvex"));
    EXPECT_FALSE(std::filesystem::exists("/TVXnxHTLMSimTmp"));

    boxes_.clear();
    sk3::ReportUnnamedUserFolders();
    // The message is in the system's code page, which lacks the last letter of the home folder, so
    // the expected text goes through the same lossy conversion.
    const std::string shown = plat::Utf8ToAnsiLossy(home);
    // One box lists both folders, the documents first and then the configuration folder.
    EXPECT_EQ(boxes_, (std::vector<std::string>{sk3::LoadResString(sk3::ids::kUserFoldersUnnamed) + "\n\n" + shown +
                                                "/Documents\n" + shown + "/.config"}));
    restore();
}

}  // namespace
