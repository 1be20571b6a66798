// A page that filled the tank gives its memory back at the next load. The
// next location's own address is made before the load: a tank still full
// of the page must not refuse it there, or no page loads ever again (a
// 100 KB page of pictures without sizes left the kernel so).
#include "tova/libwww/browser/tests/browser_page_support.h"

#include "tova/libtova/tank/tova_memory.h"

namespace {

const TBrowser* gFullUntilCleared = nullptr;

// The tank stays full for as long as the shown page keeps its memory.
tova_bool FullUntilCleared() { return gFullUntilCleared && gFullUntilCleared->fClearAtNextLoad ? tova_true : tova_false; }

TEST_F(BrowserPageTest, ANewLocationThatFindsTheTankFullTakesThePagesMemoryFirst)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    const std::string full = "file://" + WriteTempFile("road_full_a.html", "<title>A</title><p>a");
    const std::string next = "file://" + WriteTempFile("road_full_b.html", "<title>B</title><p>b");
    ASSERT_TRUE(Visit(full));
    const TContent* shown = fRoot->fPageContent;
    ASSERT_NE(shown, nullptr);

    TBrowser_RecoverMemoryAtNextLoad(&fBrowser);
    gFullUntilCleared = &fBrowser;
    tova_std_memory_debug_set_fail_proc(FullUntilCleared);
    const int32_t asked = TBrowser_WindowSetLocationX(&fBrowser, fWindow, next.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1);
    tova_std_memory_debug_set_fail_proc(nullptr);
    gFullUntilCleared = nullptr;
    EXPECT_EQ(asked, 1) << "the location is asked for once the page let its memory go";
    EXPECT_EQ(fBrowser.fClearAtNextLoad, 0);
    (void)RunBrowser();
    ASSERT_NE(fRoot->fPageContent, nullptr);
    EXPECT_NE(fRoot->fPageContent, shown);
    EXPECT_EQ(TContent_CurrentLength(fRoot->fPageContent), 20) << "the new page came in whole";

    // Without a shortage behind it, a full tank refuses the location and the page stays.
    const TContent* now = fRoot->fPageContent;
    tova_std_memory_debug_set_fail_proc([]() -> tova_bool { return tova_true; });
    EXPECT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, full.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 0);
    tova_std_memory_debug_set_fail_proc(nullptr);
    (void)RunBrowser();
    EXPECT_EQ(fRoot->fPageContent, now);
    std::remove(full.c_str() + 7);
    std::remove(next.c_str() + 7);
}

TEST_F(BrowserPageTest, AStepBackThatFindsTheTankFullTakesThePagesMemoryFirst)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    const std::string first = "file://" + WriteTempFile("road_back_a.html", "<title>A</title><p>a");
    const std::string second = "file://" + WriteTempFile("road_back_b.html", "<title>B</title><p>bb");
    for (const std::string* url : {&first, &second}) {
        ASSERT_TRUE(Visit(*url));
    }
    ASSERT_NE(fRoot->fPageContent, nullptr);
    ASSERT_EQ(TContent_CurrentLength(fRoot->fPageContent), 21);

    TBrowser_RecoverMemoryAtNextLoad(&fBrowser);
    gFullUntilCleared = &fBrowser;
    tova_std_memory_debug_set_fail_proc(FullUntilCleared);
    TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, -1);
    tova_std_memory_debug_set_fail_proc(nullptr);
    gFullUntilCleared = nullptr;
    EXPECT_EQ(fBrowser.fClearAtNextLoad, 0);
    (void)RunBrowser();
    ASSERT_NE(fRoot->fPageContent, nullptr);
    EXPECT_EQ(TContent_CurrentLength(fRoot->fPageContent), 20) << "the first page came back";
    std::remove(first.c_str() + 7);
    std::remove(second.c_str() + 7);
}

}  // namespace
