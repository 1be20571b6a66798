// What the command line's page check says to the user.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/shell/start_location.h"
#include "shell_fixture.h"

namespace {

// Checks the words a user gets when the page named on the command line can't be opened, and how a
// plain file argument becomes an absolute path. The first test gives StartLocationProblem the
// argument, the location made from it and the verdict already reached, and compares the sentence
// returned. The second calls AbsoluteFilePath from a changed working directory. Both work on real
// files below native_, so those must be on disk before the calls.
class StartLocationTest : public shelltest::ShellTest {};

TEST_F(StartLocationTest, SaysWhatIsWrongWithThePage)
{
    // The test's own folder: the same test may run at once from another build.
    const std::string folder = native_;
    const std::string page = folder + "/start-location-page.html";
    std::ofstream(page) << "<p>x";
    // Internet shortcuts that exist but lead nowhere the handset goes.
    const std::string script = folder + "/script.url", empty = folder + "/empty.URL", blank = folder + "/blank.url";
    // The unnamed stream closes at the end of its statement, so an empty file is on disk before
    // the rows are checked.
    std::ofstream{blank};
    std::ofstream(script) << "[InternetShortcut]\r\nURL=javascript:alert(1)\r\n";
    std::ofstream(empty) << "[DEFAULT]\nBASEURL=\n[InternetShortcut]\nURL=  \n";
    // The refusal messages end with this list word for word, so the expected texts below must
    // change along with it.
    const char* schemes = "http:// https:// file://";
    struct Row {
        const char* name;
        std::string given, location;
        bool accepted;
        std::string said;  // "" when the page can be opened
    } rows[] = {
        {"an address", "http://a/", "http://a/", true, ""},
        {"an existing file", page, "file://" + page, true, ""},
        {"a file: address with a drive and escapes", "x", "file:///C:" + folder + "/start%2Dlocation-page.html#top",
         true, ""},
        {"the kernels' drive form", "x", "file:///C|" + page, true, ""},
        {"a missing file", "/no/such.html", "file:///no/such.html", true, "no such file: /no/such.html"},
        {"a folder", folder, "file://" + folder, true, "\"" + folder + "\" is a folder, not a page"},
        {"an unknown scheme", "gopher://a/", "gopher://a/", false,
         "the handset's browser does not open gopher: addresses (\"gopher://a/\"); it opens http:// https:// file://"},
        {"no scheme", "www.a.example", "www.a.example", false,
         "\"www.a.example\" is neither an address (http://..., file://...) nor a file that exists"},
        {"a drive letter is no scheme", "Q:page.html", "Q:page.html", false,
         "\"Q:page.html\" is neither an address (http://..., file://...) nor a file that exists"},
        {"a shortcut to a refused address", script, script, false,
         "the shortcut \"" + script +
             "\" leads to \"javascript:alert(1)\", which the handset's browser does not open; it opens http:// "
             "https:// file://"},
        {"a shortcut without an address", empty, empty, false,
         "the shortcut \"" + empty + "\" holds no address (URL= in its [InternetShortcut] section)"},
        {"an empty shortcut file", blank, blank, false,
         "the shortcut \"" + blank + "\" holds no address (URL= in its [InternetShortcut] section)"},
        {"a missing shortcut", folder + "/missing.url", folder + "/missing.url", false,
         "\"" + folder + "/missing.url\" is neither an address (http://..., file://...) nor a file that exists"},
    };
    // Acceptance is an input here, not a result. An accepted location can still have a problem:
    // /no/such.html passes as a file: address, yet the file is missing.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(sk3::StartLocationProblem(row.given, row.location, row.accepted, schemes), row.said);
    }
    std::filesystem::remove(page);
}

TEST_F(StartLocationTest, APlainArgumentThatIsAFileBecomesItsAbsolutePath)
{
    const auto folder = std::filesystem::path(native_) / "start-location-folder";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "page.html") << "<p>x";
    const auto before = std::filesystem::current_path();
    // A relative argument is resolved against the working directory, which belongs to the whole
    // process, hence the saved value in before.
    std::filesystem::current_path(folder.parent_path());
    // The "./" in the middle must be gone from the result, as the comparison is between plain
    // strings.
    EXPECT_EQ(sk3::AbsoluteFilePath("start-location-folder/./page.html"), (folder / "page.html").string());
    EXPECT_EQ(sk3::AbsoluteFilePath("start-location-folder/missing.html"), "");
    EXPECT_EQ(sk3::AbsoluteFilePath("start-location-folder"), "") << "a folder is no page";
    EXPECT_EQ(sk3::AbsoluteFilePath("http://start-location-folder"), "");
    // What looks like an address is one, even where a file of that name exists.
    std::ofstream(folder.parent_path() / "ab:page.html") << "<p>x";
    EXPECT_EQ(sk3::AbsoluteFilePath("ab:page.html"), "");
    std::filesystem::remove(folder.parent_path() / "ab:page.html");
    // The checks above are EXPECT, which carries on after a failure, so this line is still reached
    // and later tests in the process keep their working directory.
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
}

}  // namespace
