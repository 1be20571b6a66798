// Long sessions in one window: page after page loaded into the same pane, as
// a user browsing for hours or an author reloading the page being edited does.
// Once what the browser keeps on purpose is full (ten history entries, a
// hundred visit records, the command items the queue recycles), the tank
// holds no more after the next load than after the one before.
#include <cstdio>
#include <functional>
#include <string>

#include "tova/libwww/browser/tests/browser_page_support.h"

namespace {

constexpr const char* kPage =
    "<html><head><title>T</title><style>p{color:red}</style></head>"
    "<body><p>Hello <a href='b.html'>there</a></p><table><tr><td>1<td>2</table></body></html>";

// The pages of a test host that only steps the window: each load's notices
// wait in the queue until the next load takes them, as a host would.
using LongShownSessionTest = BrowserWithShownPageTest;

TEST_F(LongShownSessionTest, TwoThousandLoadsOfOnePageEachShowItAndKeepNothingMore)
{
    // By the second load the queue's recycled items are as many as a load posts.
    ASSERT_TRUE(Load(kPage));
    ASSERT_TRUE(Load(kPage));
    const TTankUsage first = TovaTankUsage();
    for (int32_t i = 2; i < 2000; ++i)
        ASSERT_TRUE(Load(kPage)) << "load " << i;
    TovaExpectSameUsage(first, "after 2000 loads");
}

// The same through a window whose host answers what it is asked, each page
// loaded or visited in turn; `warm` loads fill what is kept by design, and the
// tank after `warm` loads is what it is after `warm + 200`.
TEST_F(BrowserPageTest, LoadsPastWhatHistoryAndVisitsKeepLeaveTheTankAsItWas)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    const std::string a = "file://" + WriteTempFile("long_session_a.html", kPage);
    const std::string b = "file://" + WriteTempFile("long_session_b.html", "<p>other <a href='long_session_a.html'>a</a>");
    struct Row {
        const char* name;
        int32_t warm;
        std::function<bool(int32_t)> load;
    };
    const Row rows[] = {
        {"the same text page", 2,
         [this](int32_t) {
             const bool loaded = Load(kPage);
             (void)RunBrowser();
             return loaded;
         }},
        {"two pages in turn", 40, [&](int32_t i) { return Visit(i % 2 ? b : a); }},
        {"one page with a new query each time", 120, [&](int32_t i) { return Visit(a + "?n=" + std::to_string(i)); }},
        // Each page names elements no page before it did: the names of a
        // page's elements go with the page.
        {"a script page storing new elements each time", 2,
         [this](int32_t i) {
             const std::string page = "<html><body><script>var a = [];"
                                      "for (var k = " + std::to_string(20 * i) + "; k < " + std::to_string(20 * i + 20) +
                                      "; ++k) a[k] = k;</script>" + std::to_string(i) + "</body></html>";
             const bool loaded = Load(page.c_str());
             (void)RunBrowser();
             return loaded;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int32_t i = 0;
        for (; i < row.warm; ++i)
            ASSERT_TRUE(row.load(i)) << "load " << i;
        const TTankUsage warm = TovaTankUsage();
        for (const int32_t end = i + 200; i < end; ++i) {
            ASSERT_TRUE(row.load(i)) << "load " << i;
            ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE) << "load " << i;
        }
        TovaExpectSameUsage(warm, "200 loads later");
    }
    std::remove(a.c_str() + 7);
    std::remove(b.c_str() + 7);
}

}  // namespace
