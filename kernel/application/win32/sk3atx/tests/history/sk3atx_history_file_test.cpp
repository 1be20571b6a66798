// History and visited links across a restart of the program: with a browser
// data folder set, what the host layer keeps at the end also goes to a file
// there, which the first browser of the next run reads; a damaged file is
// refused whole with a line in the debug output.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "application/win32/sk3atx/startup/sk3atx_BrowserData.h"
#include "history/history_store_support.h"
#include "platform/sys/debug.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_browser_history.h"

namespace {

class HistoryFileTest : public HistoryStoreTest {
protected:
    void SetUp() override
    {
        HistoryStoreTest::SetUp();
        fFolder = testing::TempDir() + "historyfile." + std::to_string(::getpid());
        ASSERT_TRUE(plat::CreateFolder(fFolder) || std::filesystem::is_directory(fFolder));
        fFile = fFolder + "/" + kBrowserData_FileName;
        std::remove(fFile.c_str());
        const std::optional<std::string> system = plat::SystemPathFromNative(fFolder);
        ASSERT_TRUE(system.has_value());
        SetBrowserDataSaveDirectory(system->c_str());
        fOldSink = plat::SetDebugSink([this](std::string_view text) { fLog += std::string(text); });
    }
    void TearDown() override
    {
        plat::SetDebugSink(fOldSink);
        SetBrowserDataSaveDirectory("");
        std::remove(fFile.c_str());
        std::error_code ignored;
        std::filesystem::remove(fFolder, ignored);
        BrowserTest::TearDown();
    }
    // A new run of the program: the browser ends, and what it kept in memory is gone with the run.
    bool NewRun()
    {
        EndBrowser();
        BrowserData_Forget(GetBrowserGlue());
        fStarted = StartRecordedBrowser() == 0;
        return fStarted && Settle();
    }
    static std::string Counts()
    {
        int32_t back = 0, forward = 0;
        GetHistoryCount(&back, &forward);
        return std::to_string(back) + "/" + std::to_string(forward);
    }
    std::vector<char> FileBytes() const
    {
        std::ifstream in(fFile, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The step word and the history block of the file (the visits carry the
    // time of the last visit, which a shown page renews).
    static std::vector<char> HistoryPart(const std::vector<char>& file)
    {
        auto word = [&](size_t at) {
            uint32_t w = 0;
            for (int i = 3; i >= 0; --i)
                w = w << 8 | uint8_t(file[at + size_t(i)]);
            return w;
        };
        if (file.size() < 12)
            return {};
        const size_t step = 12 + word(8);
        if (file.size() < step + 8)
            return {};
        const size_t end = step + 8 + word(step + 4);
        return end <= file.size() ? std::vector<char>(file.begin() + std::ptrdiff_t(step), file.begin() + std::ptrdiff_t(end))
                                  : std::vector<char>();
    }
    void PutFileBytes(const std::vector<char>& bytes) const
    {
        std::ofstream out(fFile, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    // A text in its set, as UTF-8; "(none)" without one, "(not converted)" when it cannot be.
    static std::string InUTF8(const char* text, int32_t length, int32_t charset)
    {
        if (!text)
            return "(none)";
        const TString string = String_NewSSCase(nullptr, 0, tova_false);
        TStringCookie cookie;
        TStringCookie_Open(string, &cookie);
        const bool ok = TStringCookie_AppendConvertedSS(string, &cookie, text, length, TOVA_CHARSET_UTF_8, charset,
                                                        nullptr) != 0;
        TStringCookie_Close(string, &cookie);
        std::string utf8 = "(not converted)";
        if (ok) {
            TovaLocked<const char, TString> bytes(string);
            utf8.assign(bytes.get(), size_t(TString_Length(string)));
        }
        tova_std_vhandle_free(string);
        return utf8;
    }
    // The titles of the window's history, oldest first, and of the visits of `urls`.
    static std::string Titles(const std::vector<std::string>& urls)
    {
        TBrowserHistory& history = GetGlueBrowserWindow()->fCoreWindow->fHistory;
        (void)TBrowserHistory_RecordCurrent(&history);  // the shown page's title is taken when it is left
        std::string titles;
        for (tova_pix e = history.fHeadEntry; e; e = iTBrowserHistory_NextEntry(&history, e)) {
            const THistoryEntryPin entry{&history, e};
            titles += InUTF8(entry->fTitle, entry->fTitle ? int32_t(std::strlen(entry->fTitle)) : 0,
                             entry->fTitleCharSet) + "|";
        }
        for (const std::string& url : urls) {
            const TFixedString fixed = FixedString_NewSS(url.data(), int32_t(url.size()));
            const TBrowserVisitRecord* visit =
                TBrowserVisit_Find(&GetGlueBrowser()->fBrowserWindowClass.fVisits, fixed);
            (void)TFixedString_Delete(fixed);
            if (!visit || !visit->fTitle) {
                titles += visit ? " (untitled)" : " (not visited)";
                continue;
            }
            TovaLocked<const char, TString> text(visit->fTitle);
            titles += " " + InUTF8(text.get(), TString_Length(visit->fTitle), visit->fTitleCharset);
        }
        return titles;
    }
    std::string fFolder, fFile, fLog;
    plat::DebugSink fOldSink;
};

TEST_F(HistoryFileTest, TheNextRunOfTheProgramFindsHistoryAndVisitsInTheFile)
{
    VisitThreeAndStepBack();
    ASSERT_TRUE(NewRun());
    EXPECT_EQ(Counts(), "1/1") << "the history is back, on the step it was on";
    for (const char* path : {"/p1", "/p2", "/p3"})
        EXPECT_TRUE(Visited(path)) << path;
    EXPECT_EQ(fLog.find("damaged"), std::string::npos) << fLog;
    EXPECT_EQ(fLog.find("could not be written"), std::string::npos) << "the file was written: " << fLog;

    // Written again at the next end, the history is the same byte for byte.
    const std::vector<char> first = HistoryPart(FileBytes());
    ASSERT_GT(first.size(), 8u);
    ASSERT_TRUE(NewRun());
    EXPECT_EQ(HistoryPart(FileBytes()), first);
    EXPECT_EQ(Counts(), "1/1");
}

TEST_F(HistoryFileTest, AStartPageOfTheNextRunComesAfterThePageTheLastRunWasOn)
{
    // As the program starts: the start page is asked for as soon as the
    // browser has started, before its loop ran once.
    const struct {
        const char* fName;
        std::vector<const char*> fOpened;
        int32_t fBack;           // steps back at the end of the first run
        const char* fStartPage;  // none: the window shows the page it was on
        const char* fSteps;
    } cases[] = {
        {"a new page", {"/p1", "/p2"}, 0, "/p3", "2/0: /p1 /p2 [/p3]"},
        {"the oldest page again", {"/p1", "/p2", "/p3"}, 0, "/p1", "3/0: /p1 /p2 /p3 [/p1]"},
        {"from a step back", {"/p1", "/p2", "/p3"}, 1, "/p1", "2/0: /p1 /p2 [/p1]"},
        {"from the oldest step", {"/p1", "/p2"}, 1, "/p3", "1/0: /p1 [/p3]"},
        {"no start page", {"/p1", "/p2", "/p3"}, 1, nullptr, "1/1: /p1 [/p2] /p3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        for (const char* path : c.fOpened)
            ASSERT_TRUE(Open(path));
        if (c.fBack) {
            ASSERT_EQ(JumpHistory(-c.fBack), 0);
            ASSERT_TRUE(Settle());
        }
        EndBrowser();
        BrowserData_Forget(GetBrowserGlue());
        fStarted = StartRecordedBrowser() == 0;
        ASSERT_TRUE(fStarted);
        if (c.fStartPage)
            SetLocation(fServer.URL(c.fStartPage).c_str());
        ASSERT_TRUE(Settle());
        EXPECT_EQ(Steps(), c.fSteps);
        const std::string steps = c.fSteps;
        EXPECT_EQ(ShownPath(), steps.substr(steps.find('[') + 1, steps.find(']') - steps.find('[') - 1));
        // The next case starts with nothing kept.
        EndBrowser();
        BrowserData_Forget(GetBrowserGlue());
        std::remove(fFile.c_str());
        fStarted = StartRecordedBrowser() == 0;
        ASSERT_TRUE(fStarted && Settle());
    }
}

TEST_F(HistoryFileTest, JapaneseTitlesAndAddressesComeBackTheSameInTheNextRun)
{
    // 日本語の表示 and ソフト: two of the Shift_JIS letters end in the byte of a backslash.
    const std::string title = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE8\xA1\xA8\xE7\xA4\xBA "
                              "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88";
    const std::string sjis = "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x95\x5C\x8E\xA6 \x83\x5C\x83\x74\x83\x67";
    auto answer = [](const std::string& charset, const std::string& text) {
        return "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=" + charset + "\r\nCache-Control: no-store\r\n\r\n" +
               "<html><head><title>" + text + "</title></head><body><p>" + text + "</p></body></html>";
    };
    // The second address as the page's link would give it: its path in UTF-8, escaped.
    const std::string path = "/%E6%97%A5%E6%9C%AC?q=%E8%AA%9E";
    TovaTestPageServer server{{{"/sjis", answer("Shift_JIS", sjis)}, {path, answer("UTF-8", title)}}};
    const std::vector<std::string> urls = {server.URL("/sjis"), server.URL(path)};
    for (const std::string& url : urls) {
        SetLocation(url.c_str());
        ASSERT_TRUE(Settle());
    }
    const std::string expected = title + "|" + title + "| " + title + " " + title;
    ASSERT_EQ(Titles(urls), expected) << "as shown";
    ASSERT_TRUE(NewRun());
    EXPECT_EQ(Counts(), "1/0");
    EXPECT_EQ(Titles(urls), expected) << "read back from the file";
    EXPECT_EQ(fLog.find("damaged"), std::string::npos) << fLog;
    ASSERT_TRUE(NewRun());
    EXPECT_EQ(Titles(urls), expected) << "written from what was read and read again";
}

TEST_F(HistoryFileTest, ACutOrChangedFileIsRefusedWithALogLineAndNothingOfItIsRead)
{
    VisitThreeAndStepBack();
    EndBrowser();
    BrowserData_Forget(GetBrowserGlue());
    const std::vector<char> good = FileBytes();
    ASSERT_GT(good.size(), 24u);
    const struct {
        const char* fName;
        size_t fKeep;   // bytes kept of the file
        size_t fFlip;   // a byte changed, npos none
    } cases[] = {
        {"cut in half", good.size() / 2, std::string::npos},
        {"missing its last byte", good.size() - 1, std::string::npos},
        {"a byte of the visits changed", good.size(), 12},
        {"a byte of the history changed", good.size(), good.size() - 10},
        {"another version", good.size(), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        std::vector<char> bytes(good.begin(), good.begin() + std::ptrdiff_t(c.fKeep));
        if (c.fFlip != std::string::npos)
            bytes[c.fFlip] = char(bytes[c.fFlip] ^ 0x5A);
        PutFileBytes(bytes);
        fLog.clear();
        fStarted = StartRecordedBrowser() == 0;
        ASSERT_TRUE(fStarted && Settle());
        EXPECT_EQ(Counts(), "0/0");
        EXPECT_FALSE(Visited("/p1") || Visited("/p2") || Visited("/p3"));
        EXPECT_NE(fLog.find("history file"), std::string::npos) << fLog;
        EndBrowser();
        BrowserData_Forget(GetBrowserGlue());
    }
    // The good file still reads.
    PutFileBytes(good);
    fStarted = StartRecordedBrowser() == 0;
    ASSERT_TRUE(fStarted && Settle());
    EXPECT_EQ(Counts(), "1/1");
}

}  // namespace
