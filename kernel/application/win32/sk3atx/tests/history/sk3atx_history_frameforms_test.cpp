// What the user typed into a form comes back when the window steps back to
// its page, inside a frame with the frame when it steps back to the frameset,
// as long as the cache gives the page back: a page fetched again is new.
#include <string>

#include "history/history_pages.h"
#include "sk3atx_host_test.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_input.h"

namespace {

class HistoryFrameFormsTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        ASSERT_TRUE(fStarted);
        // The memory cache the host's settings give the handset: a step
        // takes the page typed into from there.
        const int32_t entries = 16, total = 1 << 20, content = 1 << 18;
        SetPrefL1CacheEntries(&entries);
        SetPrefL1CacheTotalSize(&total);
        SetPrefL1CacheContentSize(&content);
    }
    static TBrowserPane* Root() { return GetGlueBrowserRootPane(); }
    static TBrowserPane* Frame(int index) { return RootFrame(index); }
    // The first input of the pane's page, nil for none.
    static tova_pix FirstInput(TBrowserPane* pane)
    {
        TPageDepot* depot = pane ? TBrowserPane_PageDepot(pane) : nullptr;
        if (!depot || !depot->fFormRoot)
            return tova_pix_nil;
        // The default form, of inputs outside any form, comes first.
        for (tova_pix form = TTree_FirstChild(&depot->fTree, depot->fFormRoot); form;
             form = TTree_Next(&depot->fTree, form)) {
            if (const tova_pix input = TPageDepot_NextPageInput(depot, tova_pix_nil, form))
                return input;
        }
        return tova_pix_nil;
    }
    static std::string Value(TBrowserPane* pane)
    {
        const tova_pix input = FirstInput(pane);
        TString text = tova_vhandle_nil;
        if (!input || TPageDepot_GetInputValueText(TBrowserPane_PageDepot(pane), input, TOVA_INPUT_FLAG_VALUE,
                                                   &text) != 0)
            return "(no input)";
        std::string value;
        if (text) {
            const int32_t length = TString_Length(text);
            value.assign(static_cast<const char*>(tova_std_vhandle_lock(text)), size_t(length));
            tova_std_vhandle_unlock(text);
            tova_std_vhandle_free(text);
        }
        return value;
    }
    static bool Type(TBrowserPane* pane, const std::string& text)
    {
        const tova_pix input = FirstInput(pane);
        return input && TPageDepot_SetInputValueText(TBrowserPane_PageDepot(pane), input, text.data(),
                                                     int32_t(text.size()), TOVA_INPUT_FLAG_VALUE | TOVA_INPUT_FLAG_UPDATE) == 0;
    }
    bool Open(TovaTestPageServer& site, const std::string& path)
    {
        SetLocation(site.URL(path).c_str());
        return SettleBrowser();
    }
    static bool Step(int32_t offset) { return JumpHistory(offset) == 0 && SettleBrowser(); }
};

TEST_F(HistoryFrameFormsTest, SteppingBackToAFramesetGivesEachFrameItsTypedValues)
{
    const auto form = [](const std::string& name) {
        return "<html><head><title>" + name + "</title></head><body><form action=\"/sent\">"
               "<input type=\"text\" name=\"q\" value=\"page default\"></form></body></html>";
    };
    TovaTestPageServer site({
        {"/f", "<html><head><title>f</title></head><frameset rows=\"50%,50%\">"
               "<frame name=\"L\" src=\"/l\"><frame name=\"R\" src=\"/r\"></frameset></html>"},
        {"/l", form("l")},
        {"/r", form("r")},
        {"/b", TallPage("b", 10)},
    });
    ASSERT_TRUE(Open(site, "/f"));
    ASSERT_EQ(Value(Frame(0)), "page default");
    ASSERT_TRUE(Type(Frame(0), "typed left"));
    ASSERT_TRUE(Type(Frame(1), "typed right"));
    ASSERT_TRUE(Open(site, "/b"));
    ASSERT_EQ(Frame(0), nullptr);

    ASSERT_TRUE(Step(-1));
    EXPECT_EQ(Value(Frame(0)), "typed left");
    EXPECT_EQ(Value(Frame(1)), "typed right") << "each frame has values of its own";

    // Forward and back once more: the values were kept again on leaving.
    ASSERT_TRUE(Step(1));
    ASSERT_TRUE(Step(-1));
    EXPECT_EQ(Value(Frame(0)), "typed left");
}

// A page opened anew (not a step) shows its own defaults, not what was
// typed on an earlier visit.
TEST_F(HistoryFrameFormsTest, AFramesetOpenedAgainShowsThePagesDefaults)
{
    TovaTestPageServer site({
        {"/f", "<html><head><title>f</title></head><frameset rows=\"50%,50%\">"
               "<frame name=\"L\" src=\"/l\"><frame name=\"R\" src=\"/b\"></frameset></html>"},
        {"/l", "<html><body><form><input type=\"text\" name=\"q\" value=\"page default\"></form></body></html>"},
        {"/b", TallPage("b", 10)},
    });
    site.NeverCache();
    ASSERT_TRUE(Open(site, "/f"));
    ASSERT_TRUE(Type(Frame(0), "typed left"));
    ASSERT_TRUE(Open(site, "/b"));
    ASSERT_TRUE(Open(site, "/f"));
    EXPECT_EQ(Value(Frame(0)), "page default");
}

// The same for a page without frames: back gives the typed text again,
// forward to the other page and back once more too.
TEST_F(HistoryFrameFormsTest, SteppingBackToAPageGivesItsFormTheTypedValue)
{
    TovaTestPageServer site({
        {"/p", "<html><head><title>p</title></head><body><form action=\"/sent\">"
               "<input type=\"text\" name=\"q\" value=\"page default\"></form></body></html>"},
        {"/b", TallPage("b", 10)},
    });
    ASSERT_TRUE(Open(site, "/p"));
    ASSERT_EQ(Value(Root()), "page default");
    ASSERT_TRUE(Type(Root(), "typed"));
    ASSERT_TRUE(Open(site, "/b"));
    ASSERT_TRUE(Step(-1));
    EXPECT_EQ(Value(Root()), "typed");
    ASSERT_TRUE(Step(1));
    ASSERT_TRUE(Step(-1));
    EXPECT_EQ(Value(Root()), "typed");
}

}  // namespace
