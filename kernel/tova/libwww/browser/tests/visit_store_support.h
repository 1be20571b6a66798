// Test support of the visited-link store: a store of its own class over the
// tank, and URLs as fixed strings that go with the test.
#pragma once

#include <string>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tova_browser_visit.h"

class VisitStoreFixture : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        BrowserVisitClass_Initialize(&fClass);
        ASSERT_TRUE(TBrowserVisit_Initialize(&fStore, &fClass));
        (void)tova_time_now(&fNow);
    }
    void TearDown() override
    {
        TBrowserVisit_Finalize(&fStore);
        for (TFixedString url : fURLs)
            (void)TFixedString_Delete(url);
        FixedString_Finalize();
        TovaTankTest::TearDown();
    }
    TFixedString URL(const std::string& text)
    {
        const TFixedString url = FixedString_NewSS(text.data(), int32_t(text.size()));
        fURLs.push_back(url);
        return url;
    }

    TBrowserVisitClass fClass{};
    TBrowserVisit fStore{};
    TTime fNow{};
    std::vector<TFixedString> fURLs;
};
