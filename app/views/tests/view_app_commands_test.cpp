// The application view's own commands: the page's source into a file the desktop opens, F2 for
// it, Retry, and clearing the kernel's cache and cookies.
#include <fstream>
#include <iterator>

#include "app/dialogs/folders.h"
#include "app/shell/strings.h"
#include "app/views/tests/view_fixture.h"
#include "common/kernel_exports.h"
#include "platform/com/bstr.h"
#include "platform/sys/path.h"
#include "platform/sys/shell.h"

namespace {

using namespace viewtest;

// Each test starts with a page loaded and with the messages, opened paths and kernel calls all
// empty, so counts refer to the test's own commands.
class AppCommandsTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // Stands in for the desktop: the path is noted and reported as opened, and no program
        // starts.
        plat::ShellOpenSetHook([this](const std::string& path) {
            opened.push_back(path);
            return true;
        });
        Start({"http://page.example/"});
        ASSERT_TRUE(View().IsBrowserUsable());
        ASSERT_FALSE(View().GetCurrentURL().empty());
        // Starting the view makes kernel calls of its own, so what was gathered up to here is
        // dropped.
        shown.clear();
        FakeKernel().calls.clear();
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture and must be gone before the object is
        // destroyed.
        plat::ShellOpenSetHook(nullptr);
        ViewTest::TearDown();
    }
    // The kernel answers the source request with the text, or with the result code.
    static void SourceIs(std::u16string text, int32_t result = 0)
    {
        // Text and result are captured by value because the handler runs long after this function
        // has returned. The text is filled in even when the result is a failure.
        FakeKernel().handlers["GetContentSourceText"] = [text, result](FakeKernelCall& call) {
            auto* v = call.args[0].As<TAbiVariant>();
            v->fVt = TABI_VT_BSTR;
            v->fBstr = plat::BstrAlloc(text);
            return result;
        };
    }
    [[nodiscard]] std::string SourceFile() const
    {
        return *plat::NativePath(sk3::GetMyDocumentsFolder() + "\\QarTalvex\\source.txt");
    }
    std::vector<std::string> opened;
};

// Binary mode keeps line ends as they are in the file. A file that cannot be opened gives an empty
// string, so comparing with a text also proves that the file exists.
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(AppCommandsTest, ViewSourceWritesThePagesBytesAndOpensThem)
{
    // Mixes CR LF with a lone LF, so a conversion in either direction would change the bytes.
    SourceIs(u"<html>\r\n<p>a\nb</p>\r\n</html>");
    View().SendCommand(sk3::ID_VIEW_SOURCE);
    EXPECT_EQ(FakeKernel().Count("GetContentSourceText"), 1);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(Bytes(SourceFile()), "<html>\r\n<p>a\nb</p>\r\n</html>") << "written without line-end changes";
    EXPECT_EQ(opened, std::vector<std::string>{SourceFile()});

    // A second source replaces the first.
    SourceIs(u"x");
    View().SendCommand(sk3::ID_VIEW_SOURCE);
    // Shorter than the first source, so any leftover tail of the old file would show.
    EXPECT_EQ(Bytes(SourceFile()), "x");
}

TEST_F(AppCommandsTest, ASavedSourceNothingOpensIsToldWithItsPlace)
{
    // Replaces the hook from SetUp with one that opens nothing; TearDown removes this one just the
    // same.
    plat::ShellOpenSetHook([](const std::string&) { return false; });
    SourceIs(u"kept");
    View().SendCommand(sk3::ID_VIEW_SOURCE);
    EXPECT_EQ(Bytes(SourceFile()), "kept");
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{sk3::LoadResString(sk3::ids::kSourceNotOpened) + "\n" + SourceFile()})
        << "the file named as this machine names it";
}

TEST_F(AppCommandsTest, ASourceTheKernelCannotGiveIsToldAndNothingOpens)
{
    // A text comes along with the failure, so the view has to go by the result code and not by
    // whether there is text.
    SourceIs(u"ignored", SK3ATX_ERROR_UNKNOWN);
    View().SendCommand(sk3::ID_VIEW_SOURCE);
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{sk3::LoadResString(sk3::ids::kNoSource)});
    EXPECT_TRUE(opened.empty());
}

TEST_F(AppCommandsTest, AFolderThatCannotBeMadeIsTold)
{
    SourceIs(u"text");
    // A file where the folder is to be.
    const std::string folder = *plat::NativePath(sk3::GetMyDocumentsFolder() + "\\QarTalvex");
    // An earlier test may have left the folder with a source file in it, and a plain file cannot
    // take its name until it is gone.
    std::filesystem::remove_all(folder);
    // The stream is a temporary, so the file is written and closed before the command runs.
    std::ofstream(folder) << "in the way";
    View().SendCommand(sk3::ID_VIEW_SOURCE);
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{sk3::LoadResString(sk3::ids::kSourceFileFailed)});
    EXPECT_TRUE(opened.empty());
    // Left in place, it would keep later tests from making the folder.
    std::filesystem::remove(folder);
}

TEST_F(AppCommandsTest, F2FromTheKernelsKeyFeedbackShowsTheSourceOnlyWhileUsable)
{
    SourceIs(u"f2");
    // 113 is the virtual key code of F2; the last argument is 1 for a press and 0 for the release.
    FakeKernel().procs.NXHTMLExt_NotifyFeedbackKeyEvent(FakeKernel().user, 113, 1);
    EXPECT_EQ(opened.size(), 1u);
    View().SetInputLock(true);
    FakeKernel().procs.NXHTMLExt_NotifyFeedbackKeyEvent(FakeKernel().user, 113, 1);
    View().SetInputLock(false);
    EXPECT_EQ(opened.size(), 1u) << "not while input is locked";
    // Sent after the lock is lifted, so only its being a release can explain that nothing opens.
    FakeKernel().procs.NXHTMLExt_NotifyFeedbackKeyEvent(FakeKernel().user, 113, 0);
    EXPECT_EQ(opened.size(), 1u) << "the release does nothing";
}

TEST_F(AppCommandsTest, RetryCacheAndCookieClearGoToTheKernel)
{
    struct Case {
        uint32_t command;
        const char* member;
    };
    for (const Case c : {Case{sk3::ID_RETRY, "RestartAnimations"}, Case{sk3::ID_CACHE_CLEAR, "ClearCache"},
                         Case{sk3::ID_COOKIE_CLEAR, "ClearCookie"}}) {
        SCOPED_TRACE(c.member);
        View().SendCommand(c.command);
        EXPECT_EQ(FakeKernel().Count(c.member), 1);
        View().SetInputLock(true);
        View().SendCommand(c.command);
        View().SetInputLock(false);
        // The calls are not cleared in between, so a count still at 1 means the second command
        // never reached the kernel.
        EXPECT_EQ(FakeKernel().Count(c.member), 1) << "refused while input is locked";
    }
}

// Retry reports its result like every checked call (a success clears an
// earlier failure's text); the two clearings leave the status bar alone.
TEST_F(AppCommandsTest, OnlyRetrysResultReachesTheStatusBar)
{
    const std::string failure = "SK3ATX_ERROR_HISTORY_NOT_FOUND";
    for (const auto& [command, kept] : {std::pair{sk3::ID_CACHE_CLEAR, true}, std::pair{sk3::ID_COOKIE_CLEAR, true},
                                        std::pair{sk3::ID_RETRY, false}}) {
        SCOPED_TRACE(command);
        // Planted again for each command, so every pass starts from a failure text that can be
        // either kept or cleared.
        Frame().SetStatusText(failure);
        View().SendCommand(command);
        EXPECT_EQ(Frame().GetStatusBar().GetPaneText(0), kept ? failure : "");
    }
}

}  // namespace
