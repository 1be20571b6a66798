// The host core's communication log: its record and its text.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "application/win32/sk3atx/services/sk3atx_LabelText.h"
#include "application/win32/sk3atx/services/sk3atx_SSLLog.h"
#include "application/win32/sk3atx/traffic/sk3atx_HTTPLog.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace tova2 {
namespace {

struct TSent {
    std::string fURL;
    std::string fText;
};

void Collect(void* user, const char* url, const char* text)
{
    static_cast<std::vector<TSent>*>(user)->push_back({url, text});
}

class HTTPLogTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        SetLabelLanguage(1);
        (void)StartSSLLogMode(0);
    }
    void TearDown() override
    {
        fKeeper.reset();
        Tova2MemoryTest::TearDown();
    }
    std::string End()
    {
        fSent.clear();
        fLog.EndHTTPLog(Collect, &fSent);
        return fSent.size() == 1 ? fSent[0].fText : std::string();
    }
    // One request of a page with a status line and its headers.
    void Exchange(const char* url, int32_t status, std::vector<std::pair<const char*, const char*>> headers)
    {
        fLog.AddHTTPLogRequest();
        fLog.SetHTTPLogRequestURL(url, -1);
        fLog.SetHTTPLogStatusCode(status);
        for (const auto& [name, value] : headers)
            fLog.AddHTTPLogResponseHeader(name, value);
    }

    // Made and gone inside the memory manager's life.
    std::optional<CHTTPLog> fKeeper{std::in_place};
    CHTTPLog& fLog = *fKeeper;
    std::vector<TSent> fSent;
};

TEST_F(HTTPLogTest, FullModeGetInTheOrderOfTheExample)
{
    fLog.SetSimulateText("NX502");
    fLog.BeginHTTPLog("http://a.example/");
    Exchange("http://a.example/", 200,
             {{"Server", "x"}, {"content-type", "text/html"}, {"Content-Length", "12"}, {"Empty", ""}});
    fLog.SetHTTPLogDataSize(12);
    fLog.SetHTTPLogLoadedSize(340);
    const std::string text = End();
    ASSERT_EQ(fSent.size(), 1u);
    EXPECT_EQ(fSent[0].fURL, "http://a.example/");
    const std::string eq(60, '='), dash(60, '-');
    EXPECT_EQ(text, eq + "\r\n"
                    "URL: http://a.example/\r\n"
                    "Simulate mode : NX502\r\n"
                    "Communication log output mode: Full mode\r\n" +
                        dash +
                        "\r\n"
                        "URL: http://a.example/\r\n"
                        "Status code: 200\r\n"
                        "Content-Type: text/html\r\n"
                        "Content-Length: 12\r\n"
                        "Server: x\r\n"
                        "Empty\r\n"
                        "--- --- ---\r\n"
                        "Data size: 12\r\n"
                        "\r\n"
                        "==<Start checking HTML>==\r\n"
                        "==<HTML check completed>==\r\n"
                        "No error.\r\n"
                        "Loaded size: 340\r\n"
                        "Completed loading.\r\n" +
                        eq + "\r\n\r\n\r\n\r\n");
    EXPECT_EQ(fLog.Record(), nullptr);
}

TEST_F(HTTPLogTest, TakenHeadersAppearOnceAndRepeatsKeepTheFirstPlace)
{
    fLog.BeginHTTPLog("http://a/");
    Exchange("http://a/", 200,
             {{"X-Tvx-Pdtf", "p"}, {"A", "1"}, {"B", "2"}, {"a", "3"}, {"Content-Type", "t"},
              {"CONTENT-LENGTH", "9"}});
    const std::string text = End();
    EXPECT_NE(text.find("Content-Type: t\r\nContent-Length: 9\r\nX-Tvx-Pdtf: p\r\nA: 3\r\nB: 2\r\n--- --- ---"),
              std::string::npos)
        << text;
    for (const char* once : {"Content-Type", "Content-Length", "X-Tvx-Pdtf"})
        EXPECT_EQ(text.find(once, text.find(once) + 1), std::string::npos) << once;
}

TEST_F(HTTPLogTest, SimpleModeListsOnlyTheTakenHeadersAndMissingOnesAreBlankOrDash)
{
    EXPECT_EQ(fLog.SetHTTPLogSimpleMode(1), 0);
    fLog.BeginHTTPLog("http://a/");
    Exchange("http://a/", 404, {{"Server", "x"}});
    const std::string text = End();
    EXPECT_NE(text.find("mode: Simple mode\r\n"), std::string::npos);
    EXPECT_NE(text.find("Status code: 404\r\nContent-Type: \r\nContent-Length: -\r\n--- --- ---\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Server"), std::string::npos);
    EXPECT_EQ(fLog.SetHTTPLogSimpleMode(0), 1);
}

TEST_F(HTTPLogTest, PostDataTokensBecomeParameterLines)
{
    struct TCase {
        std::vector<const char*> fPieces;
        const char* fLines;
    };
    const TCase cases[] = {
        {{"a=1&&b"}, "POST parameter:\r\n  [a=1]\r\n  [=b]\r\n"},
        {{"a=", "1&b=x=y"}, "POST parameter:\r\n  [a=1]\r\n  [b=x=y]\r\n"},
        {{"=v&&"}, "POST parameter:\r\n  [=v=]\r\n"},
        {{"&"}, "Status code"},
    };
    for (const TCase& c : cases) {
        fLog.BeginHTTPLog("http://a/");
        Exchange("http://a/form", 200, {});
        for (const char* piece : c.fPieces)
            fLog.AddHTTPLogPostData(piece, int32_t(std::string(piece).size()));
        const std::string text = End();
        EXPECT_NE(text.find(std::string("URL: http://a/form\r\n") + c.fLines), std::string::npos) << text;
    }
}

TEST_F(HTTPLogTest, ALongSimulateTextIsCutToItsRoom)
{
    const std::string text(300, 's');
    fLog.SetSimulateText(text.c_str());
    fLog.BeginHTTPLog("http://a/");
    EXPECT_EQ(std::string(fLog.Record()->fSimulateText), text.substr(0, 255));
    End();
}

TEST_F(HTTPLogTest, AFileURLGivesTheShortBlock)
{
    fLog.BeginHTTPLog("file:///c/page.html");
    Exchange("ignored", 200, {});
    fLog.SetHTTPLogDataSize(77);
    const std::string text = End();
    EXPECT_NE(text.find(std::string(60, '-') + "\r\nURL: file:///c/page.html\r\nData size: 77\r\n"
                                               "==<Start checking HTML>==\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Status code"), std::string::npos);
}

TEST_F(HTTPLogTest, NotesFlagsAndLines)
{
    fLog.BeginHTTPLog("http://a/");
    fLog.AddHTTPLogNote("blink");
    fLog.AddHTTPLogNote("p", "foo");
    fLog.AddHTTPLogNote("font", "size", "99");
    fLog.AddHTTPLogErrorFlags(kHTTPLogError_XML);
    fLog.AddHTTPLogErrorFlags(kHTTPLogError_ContentLoad);
    fLog.AddHTTPLogLine("Loaded the Gildnote template.");
    const std::string text = End();
    char kind0[200], kind1[200], kind2[200];
    std::snprintf(kind0, sizeof kind0, GetLabelTextIn(16, 1), "blink");
    std::snprintf(kind1, sizeof kind1, GetLabelTextIn(17, 1), "foo", "p");
    std::snprintf(kind2, sizeof kind2, GetLabelTextIn(18, 1), "99", "size", "font");
    EXPECT_NE(text.find(std::string("==<Start checking HTML>==\r\n") + kind0 + "\r\n" + kind1 + "\r\n" + kind2 +
                        "\r\n==<HTML check completed>==\r\nHTML error.\r\nXML(SAX) error.\r\n"
                        "Content load error.\r\nLoaded size: 0\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<font>"), std::string::npos);
    EXPECT_NE(text.find(std::string(60, '=') + "\r\nLoaded the Gildnote template.\r\n\r\n\r\n\r\n"),
              std::string::npos);
}

TEST_F(HTTPLogTest, JapaneseValueNoteTakesTagFirst)
{
    fLog.BeginHTTPLog("http://a/");
    fLog.AddHTTPLogNote("font", "size", "99");
    CHTTPLogRecord* record = const_cast<CHTTPLogRecord*>(fLog.Record());
    char* text = FormatHTTPLog(record, 0);
    ASSERT_NE(text, nullptr);
    char note[300];
    std::snprintf(note, sizeof note, GetLabelTextIn(18, 0), "font", "size", "99");
    EXPECT_NE(std::string(text).find(note), std::string::npos);
    tova_std_memory_free(text);
}

TEST_F(HTTPLogTest, RecordsThatAreNeverSent)
{
    // A second begin drops the first record unsent.
    fLog.BeginHTTPLog("http://first/");
    fLog.BeginHTTPLog("http://second/");
    End();
    ASSERT_EQ(fSent.size(), 1u);
    EXPECT_EQ(fSent[0].fURL, "http://second/");
    // A discarded record goes without output.
    fLog.BeginHTTPLog("http://a/");
    fLog.DiscardHTTPLog();
    End();
    EXPECT_TRUE(fSent.empty());
    EXPECT_EQ(fLog.Record(), nullptr);
    // The SSL log suppresses it.
    (void)StartSSLLogMode(1);
    fLog.BeginHTTPLog("http://a/");
    End();
    EXPECT_TRUE(fSent.empty());
    EXPECT_EQ(fLog.Record(), nullptr);
    (void)StartSSLLogMode(0);
}

TEST_F(HTTPLogTest, OperationsWithoutARecordOrRequestDoNothing)
{
    fLog.AddHTTPLogRequest();
    fLog.AddHTTPLogLine("x");
    fLog.DiscardHTTPLog();
    End();
    EXPECT_TRUE(fSent.empty());
    fLog.BeginHTTPLog("http://a/");
    fLog.SetHTTPLogStatusCode(500);
    fLog.AddHTTPLogResponseHeader("A", "1");
    fLog.AddHTTPLogPostData("a=1", 3);
    EXPECT_EQ(fLog.Record()->fRequestCount, 0);
}

TEST_F(HTTPLogTest, ShortOfMemoryTheLogLosesPartsAndLeaksNothing)
{
    fLog.SetSimulateText("SIM");
    Tova2FailEachAllocation(
        [&] {
            fLog.BeginHTTPLog("http://a/");
            Exchange("http://a/", 200, {{"A", "1"}, {"B", "2"}, {"a", "3"}});
            fLog.AddHTTPLogPostData("a=1&b", 5);
            fLog.AddHTTPLogNote("t", "a", "v");
            fLog.AddHTTPLogLine("line");
            fSent.clear();
            fLog.EndHTTPLog(Collect, &fSent);
            // Whatever did not fit is missing from the text, or no text is sent.
            if (fSent.size() != 1 || fSent[0].fURL != "http://a/")
                return false;
            for (const char* part :
                 {"mode : SIM", "URL: http://a/\r\nPOST", "A: 3\r\nB: 2", "[a=1]", "[=b]", "<t>", "\r\nline\r\n"})
                if (fSent[0].fText.find(part) == std::string::npos)
                    return false;
            return true;
        },
        [&] { EXPECT_EQ(fLog.Record(), nullptr); });
}


// The oldest handsets' response record: what slot 8 gets of each response.
class ResponseLogTest : public Tova2MemoryTest {
protected:
    void TearDown() override
    {
        fKeeper.reset();
        Tova2MemoryTest::TearDown();
    }
    static void Report(void* user, const char* text, int32_t type)
    {
        static_cast<std::vector<std::string>*>(user)->push_back(std::to_string(type) + "|" + text);
    }
    std::optional<CResponseLog> fKeeper{std::in_place};
    CResponseLog& fLog = *fKeeper;
    std::vector<std::string> fReports;
};

TEST_F(ResponseLogTest, AnHTMLPageIsLoggedWithoutItsBodyUnlessRedirected)
{
    const struct {
        int32_t status;
        const char* type;
        bool whole;
    } rows[] = {
        {200, "text/html; charset=Shift_JIS", false},
        {200, "TEXT/HTML", false},
        {404, "text/html", false},
        {302, "text/html", true},
        {301, "text/html", true},
        {200, "text/plain", true},
        {200, "text/htm", true},
        {200, "application/xhtml+xml", true},
    };
    fLog.SetReport(Report, &fReports);
    for (const auto& r : rows) {
        fReports.clear();
        fLog.SetResponseStatusCode(r.status);
        fLog.AddResponseHeader("Server", "s");
        fLog.AddResponseHeader("Content-Type", r.type);
        fLog.AddResponseText("<p>a", 4);
        fLog.AddResponseHeader("X-Late", "l");
        fLog.AddResponseBody("bc", 2);
        fLog.EndResponseLog();
        const std::string head = "1|Status: " + std::to_string(r.status) + "\r\nServer: s\r\nContent-Type: " + r.type +
                                 "\r\n";
        EXPECT_EQ(fReports, std::vector<std::string>{r.whole ? head + "X-Late: l\r\n\r\n<p>abc" : head + "\r\n"})
            << r.status << " " << r.type;
        EXPECT_EQ(fLog.Record(), nullptr);
    }
}

TEST_F(ResponseLogTest, AHeaderOfTheSameNameReplacesTheValue)
{
    fLog.SetReport(Report, &fReports);
    fLog.SetResponseStatusCode(302);
    fLog.AddResponseHeader("content-type", "text/plain");
    fLog.AddResponseHeader("Location", "/a");
    fLog.AddResponseHeader("LOCATION", "/b");
    fLog.AddResponseHeader("Content-Type", "text/html");
    ASSERT_NE(fLog.Record(), nullptr);
    EXPECT_STREQ(fLog.Record()->fContentType, "text/html");
    EXPECT_EQ(fLog.Record()->fHeaderCount, 2);
    // A new status hands the record before it on.
    fLog.SetResponseStatusCode(200);
    EXPECT_EQ(fReports, std::vector<std::string>{"1|Status: 302\r\ncontent-type: text/html\r\nLocation: /b\r\n\r\n"});
    fReports.clear();
    fLog.DropResponseLog();
    fLog.EndResponseLog();
    EXPECT_TRUE(fReports.empty()) << "a dropped record is not sent";
    // Nothing is kept without a status.
    fLog.AddResponseHeader("Server", "s");
    fLog.AddResponseText("x", 1);
    EXPECT_EQ(fLog.Record(), nullptr);
}

TEST_F(ResponseLogTest, EachAllocationMayFail)
{
    // Whatever did not fit is left out; nothing is left behind.
    (void)Tova2FailEachAllocation(
        [&] {
            CResponseLog log;
            log.SetReport(Report, &fReports);
            log.SetResponseStatusCode(200);
            log.AddResponseHeader("Content-Type", "text/plain");
            log.AddResponseText("t", 1);
            log.AddResponseBody("b", 1);
            log.EndResponseLog();
            return fReports.size() == 1 && fReports.back() == "1|Status: 200\r\nContent-Type: text/plain\r\n\r\ntb";
        },
        [&] { fReports.clear(); }, [&] { fReports.clear(); });
}
}  // namespace
}  // namespace tova2
