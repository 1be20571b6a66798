// Pages the tank gave out on: each next location must still load and be
// laid out, whether or not the browser's reserve is left and whether or not
// the shortage was recovered from before the location came.
#include "content/fulltank_test_support.h"

#include <string>

#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "tova/libsk/sk_browser_aux.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

using fulltank::FullUntilCleared;

// The same while a shortage the browser heard is not yet recovered from.
tova_bool FullUntilRecovered()
{
    return TBrowserMain_IsMemoryCrisis(&GetBrowserGlue()->fMain) || FullUntilCleared() ? tova_true : tova_false;
}

class FullTankTest : public BrowserTest {
protected:
    // The host heard the load end (its progress state 1).
    bool Ended() const { return host.Heard(9, "1"); }
    // The page's layout, once its view is painted; nil before.
    const TPageLayout* Shown() const
    {
        const TPageLayout* layout = GetGlueBrowserWindow()->fCoreWindow->fRootPane.fPage.fPageLayout;
        return layout && (layout->fFlags & TOVA_LAYOUT_VIEW_CURRENT) ? layout : nullptr;
    }
    // Opens the URL while the tank refuses everything until the shown page
    // has let its memory go, as after a page that filled it.
    void LoadAfterFullTank(const std::string& url) { LoadFull(url, FullUntilCleared); }
    void LoadFull(const std::string& url, tova_memory_fail_proc full)
    {
        host.Clear();
        fulltank::SetLocationOnFullTank(GetGlueBrowser(), url.c_str(), full);
        for (int32_t round = 0; round < 400 && !(Ended() && Shown()); ++round)
            BrowserTest_RunUntilIdle();
    }
};

// The first shortage spends the browser's reserve on a blank page in the
// old one's place; the ones after it have no reserve and drop the page
// alone. Each next page was heard to end, yet from the second on none was
// fetched or laid out.
TEST_F(FullTankTest, EveryPageAfterAFullTankIsLaidOutAndShown)
{
    ASSERT_TRUE(fStarted);
    TempPages pages("sk3atx_fulltanks_");
    const char* const names[] = {"a", "b", "c", "d"};
    for (const char* name : names)
        (void)pages.Add(std::string(name) + ".html", std::string("<title>") + name + "</title><p>" + name);
    host.Clear();
    SetLocation(pages.URL("a.html").c_str());
    for (int32_t round = 0; round < 400 && !(Ended() && Shown()); ++round)
        BrowserTest_RunUntilIdle();
    ASSERT_TRUE(Shown());
    for (const char* name : {"b", "a", "c", "a"}) {
        SCOPED_TRACE(name);
        LoadAfterFullTank(pages.URL(std::string(name) + ".html"));
        EXPECT_TRUE(Ended()) << "the host heard the page end";
        EXPECT_TRUE(host.Heard(7, name)) << "and its title";
        EXPECT_NE(Shown(), nullptr) << "and the page was laid out and painted";
    }
}

// The page's pictures still loading when the tank gave out: the browser
// heard the shortage but recovers only once no window loads, and the user's
// next location came first. Its request was refused by the full tank and
// the host heard the location end with nothing loaded (after a 1 MB page of
// sized pictures).
TEST_F(FullTankTest, ALocationBeforeTheShortageIsRecoveredFromStillLoads)
{
    ASSERT_TRUE(fStarted);
    TempPages pages("sk3atx_shortage_");
    const std::string a = pages.Add("a.html", "<title>A</title><p>a");
    const std::string b = pages.Add("b.html", "<title>B</title><p>b");
    host.Clear();
    SetLocation(a.c_str());
    for (int32_t round = 0; round < 400 && !(Ended() && Shown()); ++round)
        BrowserTest_RunUntilIdle();
    ASSERT_TRUE(Shown());
    CBrowserGlue* glue = GetBrowserGlue();
    glue->fMain.fFlags |= kBrowserMain_Crisis0;
    LoadFull(b, FullUntilRecovered);
    EXPECT_EQ(TBrowserMain_IsMemoryCrisis(&glue->fMain), 0u) << "the location recovered the memory";
    EXPECT_TRUE(host.Heard(7, "B")) << "the page was loaded";
    EXPECT_NE(Shown(), nullptr) << "and laid out and painted";
}

}  // namespace
