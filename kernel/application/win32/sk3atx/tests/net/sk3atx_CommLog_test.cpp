// Communication log: the text of a page's log, header reading, body
// parameters and the peers that fill the log of a pane.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "application/win32/sk3atx/net/sk3atx_CommLog.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

const std::string kEquals(60, '=');
const std::string kDashes(60, '-');

class CommLogTest : public TovaTankTest {
protected:
    std::string Format(CPageLog* log, int32_t language = 1)
    {
        TLogText text = {nullptr, 0};
        EXPECT_TRUE(CPageLog_Format(log, language, &text));
        std::string out(LogText_Get(&text), static_cast<size_t>(text.fLength));
        LogText_Free(&text);
        return out;
    }
    static void Header(CPageLog* log, const std::string& text)
    {
        CPageLog_ReadResponseHeader(log, text.data(), static_cast<int32_t>(text.size()));
    }
};

TEST_F(CommLogTest, OneRequestAndResponseInFullMode)
{
    CPageLog* log = CPageLog_Create("http://example.test/form", "FOMA", 1);
    ASSERT_NE(log, nullptr);
    ASSERT_TRUE(CPageLog_AddRequest(log));
    const std::string url = "http://example.test/post";
    CPageLog_SetRequestURL(log, url.data(), static_cast<int32_t>(url.size()));
    CPageLog_AddPostData(log, "a=1&&b", 6);
    CPageLog_AddPostData(log, "&=2", 3);
    Header(log,
           "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nServer:Apache\r\nSet-Cookie: s=1\r\n"
           "X-Tvx-Pdtf: 3\r\nVary\r\nSet-Cookie: s=2\r\n\r\n");
    CPageLog_AddCheck(log, kPageLogCheck_UnknownTag, "blink", "", "");
    CPageLog_AddCheck(log, kPageLogCheck_BadAttributeValue, "font", "size", "huge");
    CPageLog_AddCheck(log, kPageLogCheck_QVGA, "", "", "");
    log->fErrors = kPageLogError_HTML | kPageLogError_ContentLoad;
    log->fDataSize = 1234;
    log->fLoadedSize = 5678;
    CPageLog_AddLine(log, "extra line");

    const std::string expected = kEquals + "\r\n"
                                 "URL: http://example.test/form\r\n"
                                 "Simulate mode : FOMA\r\n"
                                 "Communication log output mode: Full mode\r\n" +
                                 kDashes + "\r\n"
                                 "URL: http://example.test/post\r\n"
                                 "POST parameter:\r\n"
                                 "  [a=1]\r\n"
                                 "  [b=]\r\n"
                                 "  [=2]\r\n"
                                 "Status code: 200\r\n"
                                 "Content-Type: text/html\r\n"
                                 "Content-Length: -\r\n"
                                 "X-Tvx-Pdtf: 3\r\n"
                                 "Server: Apache\r\n"
                                 "Set-Cookie: s=2\r\n"
                                 "Vary\r\n"
                                 "--- --- ---\r\n"
                                 "Data size: 1234\r\n"
                                 "\r\n"
                                 "\r\n"
                                 "==<Start checking HTML>==\r\n"
                                 "Ignored the <blink> tag because it is not available.\r\n"
                                 "Ignored incorrect value \"huge\" specified for \"size\" set in <font>.\r\n"
                                 "QVGA was chosen by the coordinate system of contents.\r\n"
                                 "==<HTML check completed>==\r\n"
                                 "HTML error.\r\n"
                                 "Content load error.\r\n"
                                 "Loaded size: 5678\r\n"
                                 "Completed loading.\r\n" +
                                 kEquals + "\r\n"
                                 "extra line\r\n"
                                 "\r\n\r\n\r\n";
    EXPECT_EQ(Format(log), expected);
    CPageLog_Delete(log);
}

TEST_F(CommLogTest, OutOfMemoryLeavesNothingBehind)
{
    std::string complete;
    auto build = [&](std::string* out) {
        CPageLog* log = CPageLog_Create("http://example.test/", "mode", 1);
        if (!log)
            return false;
        bool ok = CPageLog_AddRequest(log);
        CPageLog_SetRequestURL(log, "http://example.test/", 20);
        CPageLog_AddPostData(log, "a=1&b=2", 7);
        Header(log, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nServer: x\r\n");
        CPageLog_AddCheck(log, kPageLogCheck_UnknownAttribute, "p", "align", "");
        CPageLog_AddLine(log, "line");
        TLogText text = {nullptr, 0};
        ok = ok && CPageLog_Format(log, 1, &text);
        if (ok)
            *out = LogText_Get(&text);
        LogText_Free(&text);
        CPageLog_Delete(log);
        return ok;
    };
    ASSERT_TRUE(build(&complete));
    std::string partial;
    // A piece dropped for lack of memory must not pass for the whole log.
    const int failures = TovaFailEachAllocation([&] { return build(&partial) && partial == complete; }, [] {},
                                                [] {});
    EXPECT_GT(failures, 10);
}

TEST_F(CommLogTest, SimpleModeAndLocalPagesGiveTheShortForms)
{
    CPageLog* log = CPageLog_Create("http://example.test/", "", 0);
    ASSERT_TRUE(CPageLog_AddRequest(log));
    CPageLog_SetRequestURL(log, "http://example.test/", 20);
    Header(log, "HTTP/1.0 404 Not Found\nServer: x\nContent-Length: \n");
    EXPECT_EQ(Format(log), kEquals +
                               "\r\nURL: http://example.test/\r\nSimulate mode : \r\n"
                               "Communication log output mode: Simple mode\r\n" +
                               kDashes +
                               "\r\nURL: http://example.test/\r\nStatus code: 404\r\nContent-Type: \r\n"
                               "Content-Length: -\r\n--- --- ---\r\nData size: 0\r\n\r\n\r\n"
                               "==<Start checking HTML>==\r\n==<HTML check completed>==\r\nNo error.\r\n"
                               "Loaded size: 0\r\nCompleted loading.\r\n" +
                               kEquals + "\r\n\r\n\r\n\r\n");
    CPageLog_Delete(log);

    log = CPageLog_Create("file:///C|/page.html", "", 1);
    ASSERT_TRUE(CPageLog_AddRequest(log));
    log->fDataSize = 42;
    const std::string text = Format(log);
    EXPECT_NE(text.find(kDashes + "\r\nURL: file:///C|/page.html\r\nData size: 42\r\n==<Start"), std::string::npos);
    EXPECT_EQ(text.find("--- --- ---"), std::string::npos);
    CPageLog_Delete(log);
}

TEST_F(CommLogTest, HeaderLinesAndRepeatedNames)
{
    struct Row {
        const char* header;
        const char* name;
        const char* value;
        int32_t count;
    };
    const Row rows[] = {
        {"Server:Apache", "Server", "Apache", 1},
        {"Server:  Apache", "Server", " Apache", 1},
        {"Set-Cookie: a\r\nX: 1\r\nset-cookie: b", "Set-Cookie", "b", 2},
        {"Pragma", "Pragma", "", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.header);
        CPageLog* log = CPageLog_Create("http://x/", "", 1);
        ASSERT_TRUE(CPageLog_AddRequest(log));
        Header(log, row.header);
        const CPageLogRequest& request = log->fRequests[0];
        ASSERT_EQ(request.fHeaderCount, row.count);
        EXPECT_STREQ(LogText_Get(&request.fHeaders[0].fName), row.name);
        EXPECT_STREQ(LogText_Get(&request.fHeaders[0].fValue), row.value);
        CPageLog_Delete(log);
    }
}

// Many names keep their first places and take their last values, the case
// of a letter ignored, a double-byte character never folded: names that
// differ only in the second byte of one stay apart.
TEST_F(CommLogTest, ManyNamesKeepTheirPlaces)
{
    const int names = 3000;
    std::string header;
    for (int i = 0; i < names; ++i)
        header += "X-N" + std::to_string(i) + ": first\r\n";
    for (int i = names - 1; i >= 0; i -= 7)
        header += "x-n" + std::to_string(i) + ": last\r\n";
    header += "\x82\x61: wide a\r\n\x82\x41: wide A\r\n\x82\x61: again\r\n";
    CPageLog* log = CPageLog_Create("http://x/", "", 1);
    ASSERT_TRUE(CPageLog_AddRequest(log));
    Header(log, header);
    const CPageLogRequest& request = log->fRequests[0];
    ASSERT_EQ(request.fHeaderCount, names + 2);
    for (int i = 0; i < names; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(LogText_Get(&request.fHeaders[i].fName), "X-N" + std::to_string(i));
        EXPECT_STREQ(LogText_Get(&request.fHeaders[i].fValue), (names - 1 - i) % 7 == 0 ? "last" : "first");
    }
    EXPECT_STREQ(LogText_Get(&request.fHeaders[names].fName), "\x82\x61");
    EXPECT_STREQ(LogText_Get(&request.fHeaders[names].fValue), "again");
    EXPECT_STREQ(LogText_Get(&request.fHeaders[names + 1].fValue), "wide A");
    CPageLog_Delete(log);
}

TEST_F(CommLogTest, JapaneseNamesTheTagFirst)
{
    CPageLog* log = CPageLog_Create("http://x/", "", 1);
    CPageLog_AddCheck(log, kPageLogCheck_BadAttributeValue, "TAG", "ATTR", "VAL");
    const std::string text = Format(log, 0);
    const size_t tag = text.find("TAG");
    const size_t attribute = text.find("ATTR");
    const size_t value = text.find("VAL");
    ASSERT_NE(tag, std::string::npos);
    EXPECT_LT(tag, attribute);
    EXPECT_LT(attribute, value);
    CPageLog_Delete(log);
}

CPageLog* gPaneLog = nullptr;
std::vector<int32_t> gCoordinates;
std::vector<std::string> gAdded;

// Answers find the request they belong to, whatever order they come in; an
// answer to a request the log never saw opens an entry of its own.
TEST_F(CommLogTest, AnswersGoToTheirRequests)
{
    CPageLog* log = CPageLog_Create("http://example.test/", "", 1);
    ASSERT_NE(log, nullptr);
    auto request = [&](const std::string& url) {
        ASSERT_TRUE(CPageLog_AddRequest(log));
        CPageLog_SetRequestURL(log, url.data(), static_cast<int32_t>(url.size()));
    };
    auto answer = [&](const std::string& url, const std::string& header) {
        CPageLog_AnswerRequest(log, url.data(), static_cast<int32_t>(url.size()), header.data(),
                               static_cast<int32_t>(header.size()));
    };
    request("http://example.test/");
    request("http://example.test/s.css");
    answer("http://example.test/s.css", "HTTP/1.1 404 Not Found\r\n");
    answer("http://example.test/", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n");
    answer("http://example.test/late.png", "HTTP/1.1 200 OK\r\n");
    ASSERT_EQ(log->fRequestCount, 3);
    EXPECT_STREQ(LogText_Get(&log->fRequests[0].fURL), "http://example.test/");
    EXPECT_EQ(log->fRequests[0].fStatus, 200);
    EXPECT_EQ(log->fRequests[0].fHeaderCount, 1);
    EXPECT_EQ(log->fRequests[1].fStatus, 404);
    EXPECT_EQ(log->fRequests[1].fHeaderCount, 0);
    EXPECT_STREQ(LogText_Get(&log->fRequests[2].fURL), "http://example.test/late.png");
    EXPECT_EQ(log->fRequests[2].fStatus, 200);
    CPageLog_Delete(log);
}

TEST_F(CommLogTest, StatusIsTheThreeCharactersAfterTheFirstSpace)
{
    struct Row {
        const char* line;
        int32_t status;
    };
    for (const Row& r : {Row{"HTTP/1.1 204 No Content", 204}, Row{"http/1.0 2x0 Odd", 0}, Row{"HTTP/1.1 20", 0},
                         Row{"HTTP/1.1 2000 Long", 200}, Row{"HTTP/1.1  200", 0}, Row{"HTTP/1.1", 0}}) {
        CPageLog* log = CPageLog_Create("http://example.test/", "", 1);
        ASSERT_TRUE(CPageLog_AddRequest(log));
        Header(log, std::string(r.line) + "\r\nServer: x\r\n");
        EXPECT_EQ(log->fRequests[0].fStatus, r.status) << r.line;
        CPageLog_Delete(log);
    }
}

TEST_F(CommLogTest, PeersFillThePaneLogAndEndingHandsItOn)
{
    int window = 0;
    const TCommLogHooks hooks = {
        [](void* w) -> CPageLog** { return w ? &gPaneLog : nullptr; },
        [](int32_t, int32_t, int32_t type) { gCoordinates.push_back(type); },
    };
    CommLog_SetHooks(&hooks);
    PaneLog_Begin(&gPaneLog, "http://example.test/", "", 1);
    ASSERT_NE(gPaneLog, nullptr);
    const char url[] = "http://example.test/a";
    LogPeer_NotifyRequest(&window, nullptr, 0, url, 21);
    tovaNXHTMLLogNotifyHTTPAddPostDataPeer(&window, "q=1", 3);
    const char header[] = "HTTP/1.1 302 Found\r\nLocation: /b\r\n";
    tovaNXHTMLLogNotifyHTTPResponseHeaderPeer(&window, header, sizeof header - 1);
    const TTextSlice tag = {"marquee", 7};
    BREK2HTMLDebugDumpPeer(&window, 0, &tag, nullptr, nullptr);
    BREK2HTMLDebugDumpPeer(&window, 3, &tag, nullptr, nullptr);  // no such message
    BREK2HTMLDebugDumpPeer(&window, 5, nullptr, nullptr, nullptr);
    BREK2HTMLDebugDumpPeer(nullptr, 0, &tag, nullptr, nullptr);  // no pane: nothing
    EXPECT_EQ(gCoordinates, std::vector<int32_t>{5});
    ASSERT_EQ(gPaneLog->fRequestCount, 1);
    EXPECT_EQ(gPaneLog->fRequests[0].fStatus, 302);
    EXPECT_EQ(gPaneLog->fCheckCount, 2);
    EXPECT_EQ(gPaneLog->fChecks[1].fKind, kPageLogCheck_TextProtection);

    auto addLog = [](const char* u, const char* text) { gAdded.push_back(std::string(u) + "|" + text); };
    PaneLog_End(&gPaneLog, 1, false, addLog);
    EXPECT_EQ(gPaneLog, nullptr);
    ASSERT_EQ(gAdded.size(), 1u);
    EXPECT_NE(gAdded[0].find("  [q=1]\r\nStatus code: 302\r\n"), std::string::npos);
    EXPECT_NE(gAdded[0].find("Location: /b\r\n"), std::string::npos);
    EXPECT_NE(gAdded[0].find("Ignored the <marquee> tag"), std::string::npos);
    EXPECT_NE(gAdded[0].find("Copy operation of the text is prohibited.\r\n"), std::string::npos);

    // A cancelled or suppressed log ends without output.
    gAdded.clear();
    PaneLog_Begin(&gPaneLog, "http://example.test/", "", 1);
    PaneLog_Cancel(&gPaneLog);
    PaneLog_End(&gPaneLog, 1, false, addLog);
    PaneLog_Begin(&gPaneLog, "http://example.test/", "", 1);
    PaneLog_End(&gPaneLog, 1, true, addLog);
    EXPECT_TRUE(gAdded.empty());
    EXPECT_EQ(gPaneLog, nullptr);
    CommLog_SetHooks(nullptr);
}

// A page that used up the handset's memory leaves none for its log's text:
// the host is still told how the load ended, with a long URL cut to fit.
TEST_F(CommLogTest, EndingWithoutMemoryStillHandsOnTheOutcome)
{
    auto addLog = [](const char* u, const char* text) { gAdded.push_back(std::string(u) + "|" + text); };
    const std::string longURL = "http://example.test/" + std::string(3000, 'p');
    const struct {
        const char* fName;
        std::string fURL;
        int32_t fErrors;
        std::string fText;
    } rows[] = {
        {"failed", "http://example.test/big", kPageLogError_ContentLoad,
         kEquals + "\r\nURL: http://example.test/big\r\n==<HTML check completed>==\r\nContent load error.\r\n"
                   "Loaded size: 483808\r\nCompleted loading.\r\n" + kEquals + "\r\n"},
        {"long URL", longURL, kPageLogError_HTML | kPageLogError_XML | kPageLogError_ContentLoad,
         "\r\n==<HTML check completed>==\r\nHTML error.\r\nXML(SAX) error.\r\nContent load error.\r\n"
         "Loaded size: 483808\r\nCompleted loading.\r\n" + kEquals + "\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        gAdded.clear();
        PaneLog_Begin(&gPaneLog, row.fURL.c_str(), "", 1);
        ASSERT_NE(gPaneLog, nullptr);
        CPageLog_AddCheck(gPaneLog, kPageLogCheck_UnknownTag, "blink", "", "");
        gPaneLog->fErrors = row.fErrors;
        gPaneLog->fLoadedSize = 483808;
        TovaFailAllocationAt(1);
        PaneLog_End(&gPaneLog, 1, false, addLog);
        EXPECT_TRUE(TovaAllocationFailureDelivered());
        TovaFailAllocationAt(0);
        EXPECT_EQ(gPaneLog, nullptr);
        ASSERT_EQ(gAdded.size(), 1u);
        const std::string& added = gAdded[0];
        ASSERT_GT(added.size(), row.fURL.size());
        EXPECT_EQ(added.substr(0, row.fURL.size() + 1), row.fURL + "|");
        const std::string text = added.substr(row.fURL.size() + 1);
        EXPECT_LT(text.size(), 1024u);
        EXPECT_EQ(text.substr(text.size() - std::min(text.size(), row.fText.size())), row.fText);
        EXPECT_EQ(text.find("blink"), std::string::npos) << "the checks need memory the page took";
        EXPECT_EQ(text.rfind(kEquals + "\r\nURL: http://example.test/", 0), 0u);
    }
    // Suppressed, it says nothing either way.
    gAdded.clear();
    PaneLog_Begin(&gPaneLog, "http://example.test/", "", 1);
    TovaFailAllocationAt(1);
    PaneLog_End(&gPaneLog, 1, true, addLog);
    TovaFailAllocationAt(0);
    EXPECT_TRUE(gAdded.empty());
    // The outcome alone refuses a buffer it does not fit.
    CPageLog* log = CPageLog_Create("http://example.test/", "", 1);
    ASSERT_NE(log, nullptr);
    char small[64];
    EXPECT_FALSE(CPageLog_FormatOutcome(log, 1, small, sizeof small));
    EXPECT_STREQ(small, "");
    char whole[1024];
    EXPECT_TRUE(CPageLog_FormatOutcome(log, 0, whole, sizeof whole));
    EXPECT_NE(std::string(whole).find(CommLog_Text(0, 19)), std::string::npos) << "no error, in Japanese";
    CPageLog_Delete(log);
}

}  // namespace
