// A page that waits for a load of its own (a picture, a sheet, a script, a
// frame's page) lets the host sleep until that load moves on: its steps do
// not ask to be run again at once, and the page still ends when it comes.
#include <chrono>
#include <string>
#include <thread>

#include "tova/libtova/testing/tova_test_page_server.h"
#include "tova/libwww/browser/tests/gif_writer_support.h"
#include "tova/libwww/browser/tests/served_page_support.h"
#include "tova/libwww/browser/tova_browser_winimage.h"

namespace {

class LoadWaitTest : public ServedPageTest {
protected:
    // Steps until the pane holds the page at `path`, made or not.
    bool RunUntilContent(TovaTestPageServer& server, const std::string& path)
    {
        for (int i = 0; i < 500; ++i) {
            Run();
            if (fRoot->fPageContent && Text(TContent_URL(fRoot->fPageContent)) == server.URL(path)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Of `steps` browser steps in a row, how many asked to be run again at once.
    int32_t StepsAtOnce(int32_t steps)
    {
        int32_t at_once = 0;
        for (int32_t i = 0; i < steps; ++i) {
            if (TBrowser_AllProgress(&fBrowser) == 0) ++at_once;
            (void)AnswerEveryCommand(&fBrowser);
        }
        return at_once;
    }
};

TEST_F(LoadWaitTest, APageWaitingForItsLoadAsksForNoStepAtOnceAndEndsWhenItComes)
{
    const struct {
        const char* name;
        const char* page;
        const char* held;
        bool made_after;  // the page is made only once the load has come
        int32_t pictures;
    } cases[] = {
        {"a picture without its size", "<html><body>a<img src=/late.gif>b</body></html>", "/late.gif", true, 1},
        {"an image input", "<html><body><form>a<input type=image src=/late.gif>b</form></body></html>", "/late.gif",
         true, 1},
        {"an inline frame's page", "<html><body>a<iframe src=/late.html></iframe>b</body></html>", "/late.html",
         false, 0},
        {"a linked sheet", "<html><head><link rel=stylesheet href=/late.css></head><body>a</body></html>",
         "/late.css", true, 0},
        {"an external script", "<html><body>a<script src=/late.js></script>b</body></html>", "/late.js", true, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        TovaTestPageServer server(
            {{"/p.html", row.page}, {"/late.gif", GifText(20, 10)}, {"/late.html", "<html><body>c</body></html>"},
                                   {"/late.css", "p { color: red }"}, {"/late.js", "var seen = 1;"}});
        server.Hold(row.held);
        const std::string url = server.URL("/p.html");
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1),
                  1);
        ASSERT_TRUE(RunUntilContent(server, "/p.html"));
        (void)StepsAtOnce(20);  // the page is read and made up to where it waits
        EXPECT_EQ((fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE) == 0, row.made_after) << "the page waits";
        EXPECT_LE(StepsAtOnce(100), 2) << "a step while only the network has work asks for another at once";
        server.Release();
        ASSERT_TRUE(WaitShown(server, "/p.html"));
        for (int i = 0; i < 500 && TBrowser_NumOfProgressingWindows(&fBrowser) > 0; ++i) {
            Run();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(TBrowser_NumOfProgressingWindows(&fBrowser), 0) << "the page is told finished";
        EXPECT_EQ(TBrowser_PaneImages(&fBrowser, fRoot), row.pictures) << "the picture came";
    }
}

}  // namespace
