// The fixture of the tests of history and visits kept from one browser for
// the next: three tall pages on a loopback server, visits switched on, and
// the questions the tests ask of the browser.
#pragma once

#include <string>

#include "history/history_pages.h"
#include "sk3atx_host_test.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_visit.h"

class HistoryStoreTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        ASSERT_TRUE(fStarted);
        fServer.NeverCache();
        // The host keeps no visits unless it says how many, and for how long.
        const int32_t most = 100, days = 30;
        SetPrefMaxVisits(&most);
        SetPrefDaysToExpireVisits(&days);
    }
    static bool Settle() { return SettleBrowser(); }
    bool Open(const std::string& path)
    {
        SetLocation(fServer.URL(path).c_str());
        return Settle();
    }
    bool Visited(const std::string& path)
    {
        const TFixedString url = FixedString_NewCS(fServer.URL(path).c_str());
        const bool found = TBrowserVisit_Find(&GetGlueBrowser()->fBrowserWindowClass.fVisits, url) != nullptr;
        (void)TFixedString_Delete(url);
        return found;
    }
    // The history as "back/forward: URL of each step" from the oldest, the current one in brackets.
    static std::string Steps()
    {
        int32_t back = 0, forward = 0;
        GetHistoryCount(&back, &forward);
        std::string steps = std::to_string(back) + "/" + std::to_string(forward) + ":";
        for (int32_t offset = -back; offset <= forward; ++offset) {
            TAbiVariant url{}, title{};
            if (GetHistory(offset, &url, &title) != 0)
                return back || forward ? steps + " (missing)" : steps;
            const std::string text = VariantText(url);
            (void)VariantText(title);
            const std::string path = text.substr(text.find('/', text.find("//") + 2));
            steps += offset == 0 ? " [" + path + "]" : " " + path;
        }
        return steps;
    }
    // The three pages opened, the window back on the middle one.
    void VisitThreeAndStepBack()
    {
        for (const char* path : {"/p1", "/p2", "/p3"})
            ASSERT_TRUE(Open(path));
        ASSERT_EQ(JumpHistory(-1), 0);
        ASSERT_TRUE(Settle());
        int32_t back = 0, forward = 0;
        GetHistoryCount(&back, &forward);
        ASSERT_EQ(back, 1);
        ASSERT_EQ(forward, 1);
    }

    TovaTestPageServer fServer{{{"/p1", TallPage("p1", 5)}, {"/p2", TallPage("p2", 5)}, {"/p3", TallPage("p3", 5)}}};
};
