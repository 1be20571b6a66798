// The null browser: windows on a device that shows nothing, and the
// auto-crawler walking a site on the loopback by the links it collects.
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "browser_test_support.h"
#include "page_load_support.h"
#include "tova/libinet/http/tova_httpauth.h"
#include "tova/libinet/http/tova_httpchannel.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/testing/tova_test_page_server.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tova_browser_null.h"

namespace {

std::string Text(TFixedString url)
{
    TURLStringText text(url);
    return std::string(text.Text(), size_t(text.Length()));
}

// Page i links to pages i + 1 and i + 7 (round the site), to itself under a
// fragment, and to page i + 1 a second time.
TovaTestPageServer::Pages Site(int pages)
{
    TovaTestPageServer::Pages site;
    for (int i = 0; i < pages; ++i) {
        const std::string next = "/p" + std::to_string((i + 1) % pages), far = "/p" + std::to_string((i + 7) % pages);
        site.push_back({"/p" + std::to_string(i), "<html><body><a href=\"" + next + "\">next</a> <a href=\"" + far +
                                                     "\">far</a> <a href=\"#top\">top</a> <a href=\"" + next +
                                                     "#again\">next again</a></body></html>"});
    }
    return site;
}

class NullBrowserTest : public BrowserWithWindowTest {
protected:
    void SetUp() override
    {
        BrowserWithWindowTest::SetUp();
        fFonts.Install(&fBrowser, SevenPixelFontProcs());
        ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    }
    // Steps the crawler until its load ends; its last result.
    static int32_t RunLoad(TWWWAutoCrawler* crawler)
    {
        int32_t result = TOVA_E_WOULDBLOCK;
        for (int i = 0; i < 20000 && result == TOVA_E_WOULDBLOCK; ++i) {
            result = TWWWAutoCrawler_Progress(crawler);
            if (result == TOVA_E_WOULDBLOCK && crawler->fSleep > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return result;
    }

    PageFonts fFonts;
};

TEST_F(NullBrowserTest, TheCrawlerWalksASiteOfTwentyPagesAndReportsEachOnce)
{
    TovaTestPageServer server(Site(20));
    TWWWAutoCrawler crawler;
    ASSERT_TRUE(TWWWAutoCrawler_Initialize(&crawler, &fBrowser, 0));
    EXPECT_EQ(TWWWAutoCrawler_BrowserWindow(&crawler)->fDisplayDevice, TOVA_AWS_DEVICE_NULL);
    // Each page the crawler reports is loaded once; the walk ends when a load reports nothing new.
    std::vector<std::string> loaded;
    const std::string first = server.URL("/p0");
    ASSERT_EQ(TWWWAutoCrawler_SetLocationX(&crawler, TOVA_CONTENT_METHOD_GET, first.c_str(), -1, tova_handle_nil, -1,
                                           nullptr, 0),
              TOVA_E_OK);
    ASSERT_EQ(RunLoad(&crawler), TOVA_E_OK);
    loaded.push_back(first);
    for (int32_t next = 0; next < crawler.fURLCount; ++next) {
        const std::string url = Text(crawler.fURLs[next]);
        if (url == first)
            continue;
        SCOPED_TRACE(url);
        ASSERT_EQ(TWWWAutoCrawler_SetLocationX(&crawler, TOVA_CONTENT_METHOD_GET, url.c_str(), int32_t(url.size()),
                                               tova_handle_nil, -1, nullptr, 0),
                  TOVA_E_OK);
        ASSERT_EQ(RunLoad(&crawler), TOVA_E_OK);
        loaded.push_back(url);
    }
    std::map<std::string, int> reported;
    for (int32_t i = 0; i < crawler.fURLCount; ++i)
        ++reported[Text(crawler.fURLs[i])];
    EXPECT_EQ(reported.size(), 20u) << "every page, without fragments";
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(reported[server.URL("/p" + std::to_string(i))], 1) << i;
    EXPECT_EQ(loaded.size(), 20u);
    EXPECT_EQ(server.Requests().size(), 20u) << "each page asked for once";
    TWWWAutoCrawler_Finalize(&crawler);
}

TEST_F(NullBrowserTest, CrawlersShareOneNullDisplayThatGoesWithTheLastWindow)
{
    TWWWAutoCrawler one, two;
    ASSERT_TRUE(TWWWAutoCrawler_Initialize(&one, &fBrowser, 0));
    const TBrowserNullDisplay* display = fBrowser.fNullDisplay;
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(TWWWAutoCrawler_Initialize(&two, &fBrowser, 0));
    EXPECT_EQ(fBrowser.fNullDisplay, display);
    EXPECT_EQ(display->fRefCount, 2);
    EXPECT_EQ(TBrowser_DisplayInterfaceOf(&fBrowser, TOVA_AWS_DEVICE_NULL), &display->fDisplay);
    // A device that never draws: asked for a font or its glyph table it reports the fault.
    void* const* host = display->fHostDisplay.fWords;
    {
        TovaExpectAsserts asserts;
        auto create = reinterpret_cast<void* (*)(void*, const void*, int32_t, const char*, const void*, intptr_t)>(
            host[kAWSSlot_CreateFont]);
        ASSERT_NE(create, nullptr);
        EXPECT_EQ(create(nullptr, nullptr, 12, "f", nullptr, 0), nullptr);
        EXPECT_TRUE(asserts.Saw("tova_false"));
    }
    {
        TovaExpectAsserts asserts;
        auto table = reinterpret_cast<int32_t (*)(void*, void*, int32_t, int16_t*)>(host[kAWSSlot_GetFontTable]);
        ASSERT_NE(table, nullptr);
        int16_t glyphs[256] = {};
        EXPECT_EQ(table(nullptr, nullptr, 0, glyphs), 1);
        EXPECT_TRUE(asserts.Saw("tova_false"));
    }
    auto metrics = reinterpret_cast<void (*)(void*, void*, int32_t, int32_t*, int32_t*, int32_t*)>(
        host[kAWSSlot_GetTextMetrics]);
    ASSERT_NE(metrics, nullptr);
    int32_t out[3] = {-1, -1, -1};
    metrics(nullptr, nullptr, 0, &out[0], &out[1], &out[2]);
    EXPECT_EQ(std::vector<int32_t>(out, out + 3), (std::vector<int32_t>{1, 1, 0}));
    TWWWAutoCrawler_Finalize(&one);
    EXPECT_EQ(fBrowser.fNullDisplay, display);
    TWWWAutoCrawler_Finalize(&two);
    EXPECT_EQ(fBrowser.fNullDisplay, nullptr);
    EXPECT_EQ(TBrowser_DisplayInterfaceOf(&fBrowser, TOVA_AWS_DEVICE_NULL), nullptr);
}

TEST_F(NullBrowserTest, AnUnknownSchemeIsRefusedAndAGivenLengthIsKept)
{
    TovaTestPageServer server(Site(2));
    TWWWAutoCrawler crawler;
    ASSERT_TRUE(TWWWAutoCrawler_Initialize(&crawler, &fBrowser, 0));
    EXPECT_EQ(TWWWAutoCrawler_SetLocationX(&crawler, TOVA_CONTENT_METHOD_GET, "nosuch:thing", -1, tova_handle_nil, -1,
                                           nullptr, 0),
              TOVA_E_GENERIC);
    // Only the first bytes are the URL: the page of "/p1", not of "/p1junk".
    const std::string url = server.URL("/p1") + "junk";
    ASSERT_EQ(TWWWAutoCrawler_SetLocationX(&crawler, TOVA_CONTENT_METHOD_GET, url.c_str(), int32_t(url.size() - 4),
                                           tova_handle_nil, -1, nullptr, 0),
              TOVA_E_OK);
    ASSERT_EQ(RunLoad(&crawler), TOVA_E_OK);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].rfind("GET /p1 ", 0), 0u);
    TWWWAutoCrawler_Finalize(&crawler);
}

TEST_F(NullBrowserTest, TheNullAnswersRefuseWhatOnlyAUserMayAllow)
{
    const struct {
        int32_t code;
        const char* message;
        int32_t answer;
    } rows[] = {
        {TOVA_BROWSER_CMD_HISTORYMOVE, "", 0},
        {TOVA_BROWSER_CMD_CLOSEWINDOW, "", 0},
        {TOVA_BROWSER_CMD_CONNECTDIALOG, "http://h/", 0},
        {TOVA_BROWSER_CMD_CONNECTDIALOG, "", 1},  // nothing named to confirm
        {TOVA_BROWSER_CMD_AUTHDIALOG, "", 0},
        {TOVA_BROWSER_CMD_SERVERCERTDIALOG, "", 0},
        {TOVA_BROWSER_CMD_SCRIPTDIALOG, "", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.code) + " " + row.message);
        TBrowserCommand command;
        TBrowserCommand_Initialize(&command);
        command.fType = row.code;
        std::strncpy(command.fMessage, row.message, sizeof command.fMessage - 1);
        TBrowserAnswer answer{};
        answer.fAnswer = 7;
        iTBrowser_NullAnswer(&command, &answer);
        EXPECT_EQ(answer.fAnswer, row.answer);
        TBrowserCommand_Tidy(&command);
    }
}

// A login prompt gets the kept user name and password only for a realm the
// cache may answer by itself; any other is refused.
TEST_F(NullBrowserTest, ALoginPromptIsAnsweredOnlyWithALoginTheCacheMayGiveByItself)
{
    HTTPStreamClass* stream = &fBrowser.fHTTPChannel->fStreamClass;
    const TFixedString url = FixedString_NewCS("http://127.0.0.1:8080/private/page");
    THTTPAuthInfo given;
    THTTPAuthInfo_Tidy(&given, tova_true);
    ASSERT_TRUE(THTTPAuthInfo_Set(&given, "user", "secret", "users", nullptr));
    ASSERT_EQ(HTTPStream_SetAuthInfo(stream, tova_false, url, 0, &given), TOVA_E_OK);
    THTTPAuthInfo_Tidy(&given, tova_false);
    const tova_pix entry = THTTPAuthCache_FindEntry(&stream->fAuthCache, tova_handle_nil, -1, nullptr);
    const tova_pix info = THTTPAuthCache_FindInfo(&stream->fAuthCache, entry, "users", tova_false);
    ASSERT_NE(info, tova_pix_nil);
    TBrowserCommandHandler handler;
    ASSERT_TRUE(TBrowserCommandHandler_Initialize(&handler, &fBrowser, TBrowser_NullAnswerCommand, nullptr));
    const struct {
        const char* name;
        bool automatic;
        bool login;  // the prompt carries the kept user name and password
        int32_t answer;
    } rows[] = {
        {"the cache may answer", true, true, 1},
        {"the cache may not", false, true, 0},
        {"no login kept", true, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        THTTPAuthCache_SetAutoFlag(&stream->fAuthCache, info, row.automatic ? tova_true : tova_false);
        TBrowserCommand command;
        TBrowserCommand_Initialize(&command);
        command.fType = TOVA_BROWSER_CMD_AUTHDIALOG;
        command.fURL = FixedString_NewFS(url);
        auto& auth = command.u.fRedirect;
        auth.fRealm = String_NewCS("users");
        auth.fUser = row.login ? String_NewCS("user") : tova_vhandle_nil;
        auth.fPassword = row.login ? String_NewCS("secret") : tova_vhandle_nil;
        auth.fKeepUser = tova_true;
        TBrowserAnswer answer{};
        answer.fAnswer = 7;
        EXPECT_EQ(TBrowser_NullAnswerCommand(&handler, &command, &answer), 0);
        EXPECT_EQ(fBrowser.fLastReplyCode, TOVA_BROWSER_CMD_AUTHDIALOG) << "answered";
        EXPECT_EQ(fBrowser.fLastAnswer.fAnswer, row.answer);
        if (row.answer == 1) {
            EXPECT_EQ(fBrowser.fLastAnswer.fWords[0], 1) << "the kept user name stays kept";
            EXPECT_EQ(fBrowser.fLastAnswer.fWords[1], 0);
        }
        TBrowserCommand_Tidy(&command);
    }
    TBrowserCommandHandler_Finalize(&handler);
    (void)TFixedString_Delete(url);
}

// The crawler's requested-by value is the browser's default while it lives,
// unless it is one of those that leave the default alone.
TEST_F(NullBrowserTest, ARequestedByValueIsTheBrowsersDefaultWhileTheCrawlerLives)
{
    const uint32_t before = fBrowser.fContentClass.fDefaultCacheMode;
    for (const uint32_t value : {0u, 0x100u, 0x800u, uint32_t(TOVA_CONTENT_CACHEMODE_CACHEONLY)}) {
        SCOPED_TRACE(value);
        TWWWAutoCrawler crawler;
        ASSERT_TRUE(TWWWAutoCrawler_Initialize(&crawler, &fBrowser, value));
        const bool taken = value == TOVA_CONTENT_CACHEMODE_CACHEONLY;
        EXPECT_EQ(fBrowser.fContentClass.fDefaultCacheMode, taken ? value : before);
        TWWWAutoCrawler_Finalize(&crawler);
        EXPECT_EQ(fBrowser.fContentClass.fDefaultCacheMode, before) << "given back";
    }
}

}  // namespace
