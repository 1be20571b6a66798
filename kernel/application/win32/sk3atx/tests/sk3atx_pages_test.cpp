// The pages of tests/pages loaded by a started kernel: each is read, made,
// laid out and painted into the kernel window, and its title and URL are
// reported before its load ends. Under the sanitizers, with the tank
// compacting before every allocation, a pointer kept across an allocation
// on this road shows at once.
#include "sk3atx_host_test.h"

#include "application/win32/sk3atx/texts/sk3atx_Prefs.h"
#include "tova/libwww/layout/tova_layout.h"

#include <string>

namespace {

class PagesTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        // The handset preferences of a 240-pixel screen, as the simulator gives them.
        CBrowserGlue* glue = GetBrowserGlue();
        constexpr int32_t kSizes[7] = {10, 10, 12, 12, 16, 18, 24};
        for (int32_t i = 0; i < 7; ++i) {
            fSaved[i] = glue->fPrefs.fFontSize[i];
            glue->fPrefs.fFontSize[i] = kSizes[i];
        }
        CBrowserGlue_ApplyPreferences(glue);
    }
    void TearDown() override
    {
        if (CBrowserGlue* glue = GetBrowserGlue()) {
            for (int32_t i = 0; i < 7; ++i)
                glue->fPrefs.fFontSize[i] = fSaved[i];
            CBrowserGlue_ApplyPreferences(glue);
        }
        BrowserTest::TearDown();
    }
    bool Ended() const
    {
        for (const HostCall& call : host.calls)
            if (call.slot == 9 && call.args[0] == "1")
                return true;
        return false;
    }
    int32_t fSaved[7] = {};
};

TEST_F(PagesTest, TheArrowKeysScrollAPageLongerThanTheScreen)
{
    const std::string url = std::string("file:///C:") + NX_SOURCE_DIR + "/tests/pages/long.html";
    SetLocation(url.c_str());
    for (int32_t round = 0; round < 20 && !Ended(); ++round)
        BrowserTest_RunUntilIdle();
    const TBrowserPane& pane = GetGlueBrowserWindow()->fCoreWindow->fRootPane;
    ASSERT_EQ(pane.fScrollY, 0);
    constexpr int32_t kDown = 15, kUp = 14;
    // Each paragraph holds a link: the presses move the focus from link to
    // link, and the page moves once the next link lies below the screen.
    auto press = [&](int32_t action, auto moved) {
        int32_t presses = 0;
        for (; presses < 60 && !moved(); ++presses) {
            EXPECT_EQ(SendButtonAction(action), 0);
            BrowserTest_RunUntilIdle();
        }
        return presses;
    };
    EXPECT_GT(press(kDown, [&] { return pane.fScrollY > 0; }), 1) << "the first press focuses a link in view";
    const int32_t down = pane.fScrollY;
    EXPECT_GT(down, 0) << "the page moved up under the screen";
    (void)press(kDown, [&] { return pane.fScrollY > down; });
    EXPECT_GT(pane.fScrollY, down);
    (void)press(kUp, [&] { return pane.fScrollY == 0; });
    EXPECT_EQ(pane.fScrollY, 0) << "and back, no further than its top";
}

TEST_F(PagesTest, EachPageIsMadeAndReportsItsTitleAndURLBeforeItsLoadEnds)
{
    const struct {
        const char* fPage;
        const char* fTitle;  // as the host receives it, in Shift_JIS whatever the page came in
    } pages[] = {
        {"headings", "Headings and paragraphs"}, {"lists", "Lists"}, {"colours", "Colours"},
        {"sjis", "\x93\xfa\x96\x7b\x8c\xea"},     {"links", "Links"},
        // The UTF-8 page's charset restart must leave the next location to load.
        {"utf8", "\x93\xfa\x96\x7b\x8c\xea"},     {"eucjp", "\x93\xfa\x96\x7b\x8c\xea"},
        {"table", "Table"}, {"pictures", "Pictures"}, {"float", "Float"}, {"styles", "Style sheets"},
    };
    for (const auto& page : pages) {
        const std::string url = std::string("file:///C:") + NX_SOURCE_DIR + "/tests/pages/" + page.fPage + ".html";
        host.Clear();
        SetLocation(url.c_str());
        // A page with a charset restart may go idle before its load ends.
        for (int32_t round = 0; round < 20 && !Ended(); ++round)
            BrowserTest_RunUntilIdle();
        std::vector<std::string> seen;
        for (const HostCall& call : host.calls) {
            if (call.slot == 9)
                seen.push_back("progress " + call.args[0]);
            else if (call.slot == 34)
                seen.push_back("window " + call.args[1] + " " + call.args[2]);
        }
        const std::vector<std::string> expected{"progress 0", std::string("window ") + page.fTitle + " " + url,
                                                "progress 1"};
        EXPECT_EQ(seen, expected) << page.fPage;
        // The made page was formatted and its view painted.
        const TPageLayout* layout = GetGlueBrowserWindow()->fCoreWindow->fRootPane.fPage.fPageLayout;
        ASSERT_NE(layout, nullptr) << page.fPage;
        EXPECT_TRUE(layout->fFlags & TOVA_LAYOUT_VIEW_CURRENT) << page.fPage;
    }
}

}  // namespace
