// The makers of the notices and questions other engine parts post: what each command carries and owns.
#include <cstring>
#include <functional>
#include <string>

#include "browser_test_support.h"
#include "tova/libinet/content/tova_postdata.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"

namespace {

std::string Text(TString text) { return StringText(text); }

class BrowserNoticeTest : public BrowserWithWindowTest {};

TEST_F(BrowserNoticeTest, EachMakerCarriesCopiesOfWhatItWasGiven)
{
    const TFixedString url = FixedString_NewCS("http://h/page");
    ASSERT_NE(url, tova_handle_nil);
    int cookie = 0, bag = 0, viewer = 0;
    const TString message = String_NewCS("bad tag");
    ASSERT_NE(message, tova_vhandle_nil);
    const TBrowserXMLErrorRecord error{message, 3, 4, 9};
    const TBrowserXMLErrorRecord cut{tova_vhandle_nil, 3, 0, 0};
    struct Row {
        const char* name;
        std::function<int32_t()> post;
        int32_t code;  // -1: nothing is posted
        std::function<void(const TBrowserCommand&)> check;
    };
    const Row rows[] = {
        {"cookie", [&] { return TBrowser_PostCookieDialog(&fBrowser, &cookie, url, "a=1; path=/", 3); },
         TOVA_BROWSER_CMD_COOKIEDIALOG,
         [&](const TBrowserCommand& c) {
             EXPECT_EQ(c.u.fNotice.fRecord, &cookie);
             EXPECT_EQ(Text(c.u.fNotice.fTexts[0]), "a=1");
             EXPECT_STREQ(c.fMessage, "http://h/page");
         }},
        {"cookie without its URL", [&] { return TBrowser_PostCookieDialog(&fBrowser, &cookie, tova_handle_nil, "a", 1); },
         -1, nullptr},
        {"plug-in request",
         [&] {
             return TBrowser_PostPluginRequest(&fBrowser, &bag, 11, 12, fRoot, 7, "http://h/data", url, "GET", nullptr);
         },
         TOVA_BROWSER_CMD_PLUGINREQUEST,
         [&](const TBrowserCommand& c) {
             EXPECT_EQ(c.u.fNotice.fRecord, &bag);
             EXPECT_EQ(c.u.fNotice.fItems[0], 11u);
             EXPECT_EQ(c.u.fNotice.fItems[1], 12u);
             EXPECT_EQ(c.fPane, fRoot);
             EXPECT_EQ(c.fContentType, 7);
             EXPECT_EQ(Text(c.u.fNotice.fTexts[0]), "http://h/data");
             EXPECT_EQ(Text(c.u.fNotice.fTexts[1]), "GET");
             EXPECT_EQ(Text(c.u.fNotice.fTexts[2]), "<none>");
             EXPECT_NE(c.fURL, tova_handle_nil) << "the page's URL";
         }},
        {"helper started", [&] { return TBrowser_PostHelperStart(&fBrowser, 5); }, TOVA_BROWSER_CMD_HELPERSTART,
         [&](const TBrowserCommand& c) { EXPECT_EQ(c.fHelperStream, 5); }},
        {"helper done", [&] { return TBrowser_PostHelperDone(&fBrowser, 5); }, TOVA_BROWSER_CMD_HELPERDONE,
         [&](const TBrowserCommand& c) { EXPECT_EQ(c.fValue, 5); }},
        {"helper progress not wanted", [&] { return TBrowser_PostHelperProgress(&fBrowser, 5, 2, 9); }, -1, nullptr},
        {"helper progress",
         [&] {
             fBrowser.fHelperApp.fFlags = THELPERAPP_FLAG_REPORT_PROGRESS;
             return TBrowser_PostHelperProgress(&fBrowser, 5, 2, 9);
         },
         TOVA_BROWSER_CMD_HELPERPROGRESS,
         [&](const TBrowserCommand& c) {
             EXPECT_EQ(c.fHelperStream, 5);
             EXPECT_EQ(c.u.fNotice.fWords[0], 2);
             EXPECT_EQ(c.u.fNotice.fWords[1], 9);
         }},
        {"XML error", [&] { return TBrowser_PostXMLError(&fBrowser, 2, &error); }, TOVA_BROWSER_CMD_XMLERROR,
         [&](const TBrowserCommand& c) {
             EXPECT_EQ(c.fValue, 2);
             EXPECT_EQ(Text(c.u.fNotice.fTexts[0]), "bad");
             EXPECT_EQ(c.u.fNotice.fWords[0], 4);
             EXPECT_EQ(c.u.fNotice.fWords[1], 9);
         }},
        {"XML error without its text", [&] { return TBrowser_PostXMLError(&fBrowser, 2, &cut); }, -1, nullptr},
        {"form check", [&] { return TBrowser_PostFormCheck(&fBrowser, fRoot, "kept", nullptr); },
         TOVA_BROWSER_CMD_FORMCHECK,
         [&](const TBrowserCommand& c) {
             EXPECT_EQ(c.fWindow, fWindow);
             EXPECT_EQ(Text(c.u.fNotice.fTexts[0]), "kept");
             EXPECT_EQ(Text(c.u.fNotice.fTexts[1]), "<none>");
         }},
        {"set location",
         [&] {
             const TBrowserSetLocation record{fRoot, FixedString_NewFS(url), tova_handle_nil, 0,
                                              PostData_New(TOVA_POSTDATA_TYPE_ACTUAL, TOVA_CONTENT_POST_URLENCODED), 1, 0};
             return TBrowser_PostSetLocation(&fBrowser, 0, &record);
         },
         TOVA_BROWSER_CMD_SETLOCATION,
         [&](const TBrowserCommand& c) {
             EXPECT_EQ(c.fPane, fRoot);
             EXPECT_STREQ(c.fMessage, "http://h/page");
             EXPECT_NE(c.u.fNotice.fPost, nullptr);
             EXPECT_EQ(c.u.fNotice.fWords[1], 1);
         }},
        {"viewer link", [&] { return TBrowser_PostViewerLink(&fBrowser, &viewer, fRoot, url); },
         TOVA_BROWSER_CMD_VIEWERLINK,
         [&](const TBrowserCommand& c) {
             EXPECT_EQ(c.fNoticeObject, &viewer);
             EXPECT_STREQ(c.fMessage, "http://h/page");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int32_t posted = row.post();
        // A notice nobody wants counts as posted.
        EXPECT_EQ(posted, row.code >= 0 || std::strstr(row.name, "not wanted") ? 1 : 0);
        if (row.code < 0) {
            EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0);
            continue;
        }
        TBrowserCommand taken;
        ASSERT_TRUE(TBrowser_CommandTake(&fBrowser, nullptr, &taken));
        EXPECT_EQ(taken.fType, row.code);
        row.check(taken);
        TBrowserCommand_Tidy(&taken);
    }
    tova_std_vhandle_free(message);
    (void)TFixedString_Delete(url);
}

}  // namespace
