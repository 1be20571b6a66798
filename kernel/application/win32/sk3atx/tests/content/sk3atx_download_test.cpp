// Download to file: the host is asked for a path, hears the progress and
// the end, and the saved bytes are in the file.
#include "sk3atx_host_test.h"

#include "application/win32/sk3atx/content/sk3atx_Download.h"
#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"
#include "application/win32/sk3atx/net/sk3atx_CommLog.h"
#include "package/brek/brek_viewers.h"
#include "tova/libinet/content/tova_contentload.h"

#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class DownloadTest : public FolderBrowserTest {
public:
    DownloadTest() : FolderBrowserTest("sk3atx_download_") {}
    void SetUp() override
    {
        FolderBrowserTest::SetUp();
        host.Clear();
    }
    void TearDown() override
    {
        DownloadToFile_SetCheck(10015, nullptr);
        FolderBrowserTest::TearDown();
    }
    // A card's first bytes arrive: the core opens a helper stream and, once
    // it steps, tells the host layer.
    int32_t Start(const char* url, int32_t total, const char* first)
    {
        TBrowser* browser = GetGlueBrowser();
        const int32_t stream = THelperApp_NewStream(browser, 10015, url, total);
        EXPECT_NE(stream, 0);
        EXPECT_TRUE(THelperApp_StreamReceive(browser, stream, first, static_cast<int32_t>(std::strlen(first))));
        (void)TBrowserMain_WakeUp(GetGlueBrowserMain());
        BrowserTest_RunUntilIdle();
        EXPECT_EQ(GetBrowserGlue()->fDownload.fHelperStream, stream) << "the host heard of the start";
        return stream;
    }
    void Receive(int32_t stream, const char* bytes, bool finish)
    {
        ASSERT_TRUE(THelperApp_StreamReceive(GetGlueBrowser(), stream, bytes, static_cast<int32_t>(std::strlen(bytes))));
        if (finish)
            THelperApp_StreamFinish(GetGlueBrowser(), stream);
    }
    static void Step() { CBrowserWnd_OnTimer(kBrowserTimer_Download); }
    std::vector<std::vector<std::string>> Args(int slot) const
    {
        std::vector<std::vector<std::string>> all;
        for (const HostCall& call : host.Of(slot))
            all.push_back(call.args);
        return all;
    }
};

using Calls = std::vector<std::vector<std::string>>;

TEST_F(DownloadTest, SavedWithProgressThenOpened)
{
    const std::string path = (fDir / "a.bin").string();
    host.texts[19] = std::u16string(path.begin(), path.end());
    // A card's text form, arriving in two pieces.
    const std::string first = "Clipa\r\nVersion: 1.0\r\n";
    const std::string second = "Type: SNIP\r\n\r\nCat: \r\n\r\n";
    const std::string total = std::to_string(first.size() + second.size());
    const int32_t stream =
        Start("http://cards.test/cards/a.bin?x=1", static_cast<int32_t>(first.size() + second.size()), first.c_str());
    Step();
    Receive(stream, second.c_str(), true);
    Step();
    EXPECT_EQ(Args(19), (Calls{{"a.bin", "&bstr"}}));
    EXPECT_EQ(Args(20), (Calls{{"a.bin", std::to_string(first.size()), total}, {"a.bin", total, total}}));
    EXPECT_EQ(Args(21), (Calls{{"a.bin", "0"}}));
    std::ifstream file(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), first + second);
    EXPECT_EQ(GetBrowserGlue()->fDownload.fHelperStream, 0);
    EXPECT_EQ(THelperApp_StreamContent(GetGlueBrowser(), stream), nullptr);
    EXPECT_TRUE(ClipaViewer_HoldsCard(&GetBrowserGlue()->fClipaViewer));
    // Nothing runs any more.
    host.Clear();
    Step();
    EXPECT_TRUE(host.calls.empty());
}

// A server that announces no length ends the transfer by closing: what came
// is the whole card, saved and shown. One that announced a length and sent
// more is not trusted, even when it announced none of it.
TEST_F(DownloadTest, ACardOfNoAnnouncedLengthIsSavedWhole)
{
    struct Row {
        const char* name;
        int32_t announced;
        const char* state;
    };
    const Row rows[] = {{"more than the 0 bytes announced", 0, "1"}, {"no length announced", -1, "0"}};
    const std::string first = "Clipa\r\nVersion: 1.0\r\n";
    const std::string second = "Type: SNIP\r\n\r\nCat: \r\n\r\n";
    for (const Row& row : rows) {
        host.Clear();
        const std::string path = (fDir / "n.bin").string();
        fs::remove(path);
        host.texts[19] = std::u16string(path.begin(), path.end());
        const int32_t stream = Start("http://cards.test/n.bin", 0, first.c_str());
        THelperApp_StreamContent(GetGlueBrowser(), stream)->fContentSpec->fCoreSpec->fEntityLength = row.announced;
        Step();
        Receive(stream, second.c_str(), true);
        Step();
        EXPECT_EQ(Args(21), (Calls{{"n.bin", row.state}})) << row.name;
        std::ifstream file(path, std::ios::binary);
        const bool saved = row.state == std::string("0");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), saved ? first + second : "") << row.name;
        EXPECT_EQ(ClipaViewer_HoldsCard(&GetBrowserGlue()->fClipaViewer), saved) << row.name;
    }
}

// Every way a download ends other than saved: what the host hears.
TEST_F(DownloadTest, EndsOtherThanSaved)
{
    struct Row {
        const char* name;
        const char* url;
        const char* answer;  // the host's path, relative to the folder; none: empty
        const char* first;   // what arrives before the host hears of the download
        void (*act)(DownloadTest* test, int32_t stream);
        Calls asked;
        Calls ends;
    };
    // A path longer than the download keeps, in folders that exist, so a cut
    // one would be written somewhere.
    std::string deep;
    for (int i = 0; i < 5; ++i)
        deep += std::string(200, 'd') + "/";
    fs::create_directories(fDir / deep);
    deep += "y.bin";
    const Row rows[] = {
        {"a path too long to keep", "http://c.test/y.bin", deep.c_str(), "12",
         [](DownloadTest* t, int32_t s) { t->Receive(s, "34", true); }, {{"y.bin", "&bstr"}}, {{"y.bin", "1"}}},
        {"abort before the path", "http://c.test/x.bin", "x.bin", "12",
         [](DownloadTest*, int32_t) { AbortDownload(); }, {}, {{"", "2"}}},
        {"empty answer", "http://c.test/x.bin", nullptr, "12", [](DownloadTest*, int32_t) {}, {{"x.bin", "&bstr"}},
         {}},
        {"no path part", "http://c.test", "card", "12", [](DownloadTest* t, int32_t s) { t->Receive(s, "34", true); },
         {{"dl_file", "&bstr"}}, {{"card", "0"}}},
        {"short transfer", "http://c.test/y.bin", "y.bin", "1",
         [](DownloadTest* t, int32_t s) { t->Receive(s, "2", true); }, {{"y.bin", "&bstr"}}, {{"y.bin", "1"}}},
        {"unwritable file", "http://c.test/y.bin", "no/such/dir/y.bin", "12",
         [](DownloadTest* t, int32_t s) { t->Receive(s, "34", true); }, {{"y.bin", "&bstr"}}, {{"y.bin", "1"}}},
        {"refused by its check", "http://c.test/z.bin", "z.bin", "1234",
         [](DownloadTest*, int32_t) {
             DownloadToFile_SetCheck(10015, [](const TStreamContent*) { return 0; });
         },
         {}, {{"", "1"}}},
    };
    for (const Row& row : rows) {
        host.Clear();
        const std::string path = row.answer ? (fDir / row.answer).string() : "";
        host.texts[19] = std::u16string(path.begin(), path.end());
        const int32_t stream = Start(row.url, 4, row.first);
        row.act(this, stream);
        Step();
        Step();
        EXPECT_EQ(Args(19), row.asked) << row.name;
        EXPECT_EQ(Args(21), row.ends) << row.name;
        EXPECT_EQ(GetBrowserGlue()->fDownload.fHelperStream, 0) << row.name;
        EXPECT_EQ(THelperApp_StreamContent(GetGlueBrowser(), stream), nullptr) << row.name;
        DownloadToFile_SetCheck(10015, nullptr);
    }
}

// The window a download came from may be closed before it ends: the card
// is still saved, reported and shown.
TEST_F(DownloadTest, TheWindowItCameFromIsClosedFirst)
{
    CBrowserGlue* glue = GetBrowserGlue();
    CGlueWindow* kept = glue->fActiveWindow;
    SetLocationWithNewWindow("http://c.test/page");
    BrowserTest_RunUntilIdle();
    ASSERT_EQ(glue->fWindowCount, 2);
    CGlueWindow* closed = glue->fWindows[1];
    ASSERT_EQ(ActivateBrowserWindow(CGlueWindow_Id(closed)), 0);
    const std::string path = (fDir / "a.bin").string();
    host.texts[19] = std::u16string(path.begin(), path.end());
    const std::string head = "Clipa\r\nVersion: 1.0\r\n";
    const std::string tail = "Type: SNIP\r\n\r\nCat: \r\n\r\n";
    const int32_t stream = Start("http://c.test/a.bin", static_cast<int32_t>(head.size() + tail.size()), head.c_str());
    ASSERT_EQ(glue->fDownload.fWindow, closed);
    Step();
    ASSERT_EQ(ActivateBrowserWindow(CGlueWindow_Id(kept)), 0);
    ASSERT_EQ(CloseBrowserWindow(CGlueWindow_Id(closed)), 0);
    BrowserTest_RunUntilIdle();
    ASSERT_EQ(glue->fWindowCount, 1);
    // A window opened now may take the closed one's memory; its page log
    // is its own and stays open.
    SetLocationWithNewWindow("http://c.test/other");
    BrowserTest_RunUntilIdle();
    ASSERT_EQ(glue->fWindowCount, 2);
    CPane* pane = CPane_FromWindow(glue->fWindows[1]->fPane);
    ASSERT_NE(pane, nullptr);
    PaneLog_Begin(&pane->fCommLog, "http://c.test/other", "", 1);
    Receive(stream, tail.c_str(), true);
    Step();
    EXPECT_EQ(Args(21), (Calls{{"a.bin", "0"}}));
    std::ifstream file(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), head + tail);
    EXPECT_TRUE(ClipaViewer_HoldsCard(&glue->fClipaViewer));
    EXPECT_NE(pane->fCommLog, nullptr) << "the new window's log is left alone";
}

// A card's log is the card viewer's window's while that window shows a
// card, whichever window the card came from; that window's log ends after.
// Without a viewer window the card's log is its own window's.
TEST_F(DownloadTest, ACardsLogGoesToTheCardViewersWindow)
{
    CBrowserGlue* glue = GetBrowserGlue();
    const std::string card = "Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\nCat: \r\n\r\n";
    const auto size = static_cast<int32_t>(card.size());
    // Whether the host heard the log of the URL with the card's size.
    const auto loggedWithSize = [&](const std::string& url) {
        for (const HostCall& call : host.Of(26))
            if (call.args.at(0) == url && call.args.at(1).find("Data size") != std::string::npos &&
                call.args.at(1).find(std::to_string(size)) != std::string::npos)
                return true;
        return false;
    };
    const auto beginLog = [](CGlueWindow* window, const char* url) {
        CPane* pane = CPane_FromWindow(window->fPane);
        ASSERT_NE(pane, nullptr);
        PaneLog_Begin(&pane->fCommLog, url, "", 1);
        ASSERT_NE(pane->fCommLog, nullptr);
    };
    CGlueWindow* first = glue->fActiveWindow;
    const std::string path = (fDir / "a.bin").string();
    host.texts[19] = std::u16string(path.begin(), path.end());
    const int32_t a = Start("http://c.test/a.bin", size, card.c_str());
    beginLog(first, "http://c.test/first");
    Receive(a, "", true);
    host.Clear();
    Step();
    EXPECT_TRUE(loggedWithSize("http://c.test/first"));
    CGlueWindow* viewer = glue->fClipaViewer.fWindow;
    ASSERT_NE(viewer, nullptr) << "the first card is shown in the viewer's window";
    ASSERT_TRUE(ClipaViewer_IsActive(&glue->fClipaViewer));

    SetLocationWithNewWindow("http://c.test/page");
    BrowserTest_RunUntilIdle();
    CGlueWindow* from = glue->fWindows[glue->fWindowCount - 1];
    ASSERT_NE(from, viewer);
    ASSERT_EQ(ActivateBrowserWindow(CGlueWindow_Id(from)), 0);
    const std::string second = (fDir / "b.bin").string();
    host.texts[19] = std::u16string(second.begin(), second.end());
    const int32_t b = Start("http://c.test/b.bin", size, card.c_str());
    ASSERT_EQ(glue->fDownload.fWindow, from);
    beginLog(viewer, "http://c.test/viewer");
    beginLog(from, "http://c.test/page");
    Receive(b, "", true);
    host.Clear();
    Step();
    EXPECT_EQ(Args(21), (Calls{{"b.bin", "0"}}));
    EXPECT_TRUE(loggedWithSize("http://c.test/viewer")) << "the card's log is the viewer window's";
    EXPECT_FALSE(loggedWithSize("http://c.test/page"));
    EXPECT_EQ(CPane_FromWindow(viewer->fPane)->fCommLog, nullptr);
    EXPECT_EQ(CPane_FromWindow(from->fPane)->fCommLog, nullptr) << "the window it came from ends its own afterwards";
}

// A card that comes from the card viewer's own window ends that window's
// log before the viewer replaces the window with the new card's.
TEST_F(DownloadTest, ACardFromTheViewersWindowEndsItsLogBeforeTheWindowGoes)
{
    CBrowserGlue* glue = GetBrowserGlue();
    const std::string card = "Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\nCat: \r\n\r\n";
    const auto size = static_cast<int32_t>(card.size());
    const std::string path = (fDir / "a.bin").string();
    host.texts[19] = std::u16string(path.begin(), path.end());
    Receive(Start("http://c.test/a.bin", size, card.c_str()), "", true);
    Step();
    CGlueWindow* viewer = glue->fClipaViewer.fWindow;
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(ActivateBrowserWindow(CGlueWindow_Id(viewer)), 0);
    CPane* pane = CPane_FromWindow(viewer->fPane);
    ASSERT_NE(pane, nullptr);
    const int32_t stream = Start("http://c.test/b.bin", size, card.c_str());
    ASSERT_EQ(glue->fDownload.fWindow, viewer);
    host.Clear();
    PaneLog_Begin(&pane->fCommLog, "http://c.test/viewer", "", 1);
    Receive(stream, "", true);
    Step();
    EXPECT_EQ(Args(21), (Calls{{"a.bin", "0"}}));
    EXPECT_TRUE(ClipaViewer_HoldsCard(&glue->fClipaViewer));
    int logs = 0;
    for (const HostCall& call : host.Of(26))
        logs += call.args.at(0) == "http://c.test/viewer";
    EXPECT_EQ(logs, 1) << "the viewer window's log ended once";
}

// While commands wait in the core's queue the step does nothing at all.
TEST_F(DownloadTest, WaitsForTheCommandQueue)
{
    const std::string path = (fDir / "x").string();
    host.texts[19] = std::u16string(path.begin(), path.end());
    (void)Start("http://c.test/a.bin", 4, "1");
    TBrowserCommand command{};
    command.fType = TOVA_BROWSER_CMD_ERRORNOTICE;
    command.fWindow = GetGlueBrowserWindow()->fCoreWindow;
    ASSERT_TRUE(TBrowser_PostCommand(GetGlueBrowser(), &command));
    host.Clear();
    Step();
    EXPECT_TRUE(host.calls.empty());
    (void)TBrowserMain_WakeUp(GetGlueBrowserMain());
    BrowserTest_RunUntilIdle();
    ASSERT_EQ(TBrowser_CommandNum(GetGlueBrowser()), 0);
    AbortDownload();
    Step();
    EXPECT_EQ(Args(21), (Calls{{"", "2"}}));
}

}  // namespace

namespace {

// The card viewer's own check of what comes as a card: a snip is small, a
// card may carry pictures up to its limit, and an error answer is no card.
TEST_F(DownloadTest, TheCardViewerRefusesWhatCannotBeACard)
{
    struct Row {
        const char* name;
        std::string type;
        int32_t total;
        bool refused;
    };
    const Row rows[] = {
        {"a 2000-byte snip", "SNIP", 2000, true},
        {"a 2000-byte card", "CARD", 2000, false},
        {"a 200000-byte card", "CARD", 200000, true},
        {"a 1024-byte snip", "SNIP", 1024, false},
        {"a 1025-byte snip", "SNIP", 1025, true},
        {"a 102400-byte card", "CARD", 102400, false},
        {"a 102401-byte card", "CARD", 102401, true},
    };
    for (const Row& row : rows) {
        host.Clear();
        const std::string path = (fDir / "c.bin").string();
        host.texts[19] = std::u16string(path.begin(), path.end());
        const std::string first = "Clipa\r\nVersion: 1.0\r\nType: " + row.type + "\r\n\r\n";
        const int32_t stream = Start("http://cards.test/c.bin", row.total, first.c_str());
        Step();
        EXPECT_EQ(host.Of(0).size(), row.refused ? 1u : 0u) << row.name << ": the message";
        TKernelText text{};
        GetGlueText(73, &text);
        for (const HostCall& call : host.Of(0))
            EXPECT_EQ(call.args.at(0), KernelText_Get(&text)) << row.name << ": text 73";
        KernelText_Free(&text);
        EXPECT_EQ(Args(21), row.refused ? (Calls{{"", "1"}}) : Calls{}) << row.name;
        EXPECT_EQ(THelperApp_StreamContent(GetGlueBrowser(), stream) == nullptr, row.refused) << row.name;
        AbortDownload();
        Step();
    }
}

}  // namespace
