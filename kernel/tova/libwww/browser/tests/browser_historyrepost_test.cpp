// A step back to the answer of a form sent by POST: a copy the memory
// level keeps is shown as it is, unasked; without one the form would go
// again, and the host is asked first; a no shows the expired page.
#include <string>
#include <vector>

#include "tova/libwww/browser/tests/served_page_support.h"
#include "tova/libinet/http/tova_httpchannel.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/depot/tova_page_depot_submit.h"

namespace {

class HistoryRepostTest : public ServedPageTest {
protected:
    // Steps the browser until it rests, the POST question answered with
    // `answer` and every other command with its default; whether the
    // question was asked.
    bool RunAnswering(int32_t answer)
    {
        bool asked = false;
        for (int32_t i = 0; i < 300; ++i) {
            const int32_t wait = TBrowser_AllProgress(&fBrowser);
            bool answered = false;
            while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
                TBrowserReply reply{};
                TBrowserReply_Initialize(&reply, command);
                if (command->fType == TOVA_BROWSER_CMD_POSTDIALOG) {
                    asked = true;
                    reply.fAnswer = answer;
                }
                (void)TBrowser_ReplyToCommand(&fBrowser, command, &reply);
                TBrowser_CommandDrop(&fBrowser, command);
                answered = true;
            }
            if (!answered && wait != 0 && TBrowser_NumOfProgressingWindows(&fBrowser) == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return asked;
    }
    static size_t Posts(TovaTestPageServer& server)
    {
        size_t posts = 0;
        for (const std::string& request : server.Requests()) posts += request.rfind("POST /sent ", 0) == 0;
        return posts;
    }
};

TEST_F(HistoryRepostTest, AStepBackToAFormsAnswerAsksOnlyWhenTheFormWouldGoAgain)
{
    const struct {
        const char* fName;
        bool fKept;       // the memory level keeps pages
        int32_t fAnswer;  // the host's answer to the question
        bool fAsked;
        bool fSentAgain;
        const char* fBody;
        bool fForward = false;  // forward to it from the form's page, not back from another
    } rows[] = {
        // Even an answer the server asked not to store: the history shows what the user saw.
        {"a kept copy", true, 0, false, false, "<html><body>sent</body></html>"},
        {"no copy, the user says yes", false, 1, true, true, "<html><body>sent</body></html>"},
        {"no copy, the user says no", false, 0, true, false, "<html><body>Content is expired.</body></html>"},
        {"forward, a kept copy", true, 0, false, false, "<html><body>sent</body></html>", true},
        {"forward, no copy, yes", false, 1, true, true, "<html><body>sent</body></html>", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        TovaTestPageServer server(TovaTestPageServer::Pages{
            {"/f", "<html><body><form action=/sent method=post><input type=hidden name=h value=1>"
                   "</form></body></html>"},
            {"/sent", "<html><body>sent</body></html>"},
            {"/other", "<html><body>other</body></html>"}});
        server.NeverCache();
        TBrowser_EnablePostDialog(&fBrowser);
        int32_t entries = row.fKept ? 16 : 0, total = row.fKept ? 256 * 1024 : 0, content = row.fKept ? 64 * 1024 : 0;
        int32_t none = -1;
        THTTPCache_SetLimitSize(&fBrowser.fHTTPChannel->fCache, &entries, &total, &content, &none, &none, &none);
        ASSERT_TRUE(Show(server, "/f"));
        const tova_pix form = PageForm();
        ASSERT_NE(form, tova_pix_nil);
        TPageDepot_SubmitFormToPane(Depot(), form, tova_pix_nil, tova_false, 0, 0, tova_false, nullptr);
        ASSERT_TRUE(WaitShown(server, "/sent"));
        if (row.fForward) {
            TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, -1);
            ASSERT_TRUE(WaitShown(server, "/f"));
        } else {
            ASSERT_TRUE(Show(server, "/other"));
        }
        ASSERT_EQ(Posts(server), 1u);

        TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, row.fForward ? 1 : -1);
        bool asked = RunAnswering(row.fAnswer);
        for (int i = 0; i < 20; ++i) asked = RunAnswering(row.fAnswer) || asked;
        EXPECT_EQ(asked, row.fAsked);
        EXPECT_EQ(Posts(server), row.fSentAgain ? 2u : 1u);
        ASSERT_NE(fRoot->fPageContent, nullptr);
        EXPECT_EQ(Text(TContent_URL(fRoot->fPageContent)), server.URL("/sent"));
        const TContentBody body(fRoot->fPageContent);
        EXPECT_EQ(std::string(body.Bytes() ? body.Bytes() : "", size_t(body.Length())), row.fBody);
        TBrowser_DisableConnectDialog(&fBrowser);
    }
}

}  // namespace
