// The inline-image addresses collected from a received HTML mail.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "package/brek/package/mail/tova_brek_images.h"
#include "tova/libinet/http/tova_httpstream.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Runs small HTML texts through the image list and compares the addresses it holds with the
// expected ones. The tests share one list: the scan helper empties it, sets the base, scans, and
// reads the result back as strings, and later steps of a test may go on working on what that scan
// left. The last test skips scanning and looks at the stored base alone.
class BrekImagesTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
    }
    void TearDown() override
    {
        // The list gives up what it holds before the base fixture is taken down.
        TBREKMailImageList_Clear(&fList);
        TovaTankTest::TearDown();
    }
    // Clearing first drops the addresses and base of the scan before, so the cases of one table
    // cannot mix. A null base leaves the list without one, which is how the dropping of relative
    // addresses is reached. Every collected address must start with its flag at 1.
    std::vector<std::string> Scan(const char* base, const std::string& html)
    {
        TBREKMailImageList_Clear(&fList);
        if (base) {
            EXPECT_EQ(TBREKMailImageList_SetBase(&fList, base, int32_t(std::strlen(base))), 0);
        }
        EXPECT_EQ(TBREKMailImageList_Scan(&fList, html.data(), int32_t(html.size())), 0);
        std::vector<std::string> urls;
        for (int32_t i = 0; i < fList.fCount; ++i) {
            HTTPFixedText text(TBREKMailImageList_URL(&fList, i));
            urls.emplace_back(text.text(), size_t(text.length()));
            EXPECT_EQ(TBREKMailImageList_Flag(&fList, i), 1);
        }
        return urls;
    }
    TBREKMailImageList fList{};
};

using Urls = std::vector<std::string>;

TEST_F(BrekImagesTest, AddressesOfImages)
{
    // The address is appended to the base as cut, with no merging of paths: box/m1.cgi?id=3 is cut
    // to box/, and /top.gif on it gives box//top.gif. Repeats are found on the finished address
    // and by exact case, so a.gif equals its absolute form while A.gif is a second entry. A base
    // element acts only on the images after it.
    const struct {
        const char* name;
        const char* base;
        const char* html;
        Urls urls;
    } cases[] = {
        {"relative on the base up to its last slash", "http://gw.example.jp/box/m1.cgi?id=3",
         "<p><IMG alt=x SRC=\" a.gif \"><img src='b/c.jpg'>", {"http://gw.example.jp/box/a.gif", "http://gw.example.jp/box/b/c.jpg"}},
        {"a slash after the base's slash is kept", "http://gw.example.jp/box/", "<img src=/top.gif>",
         {"http://gw.example.jp/box//top.gif"}},
        {"a relative address without a base is dropped", nullptr, "<img src=a.gif><img src=HTTP://h/b.gif>",
         {"HTTP://h/b.gif"}},
        {"absolute addresses other than http are dropped", "http://h/", "<img src=https://h/a.gif><img src=cid:x1>"
                                                                         "<img src=ftp://h/b><img src=c.gif>",
         {"http://h/c.gif"}},
        {"a repeated address is listed once", "http://h/", "<img src=a.gif><img src=http://h/a.gif><img src=A.gif>",
         {"http://h/a.gif", "http://h/A.gif"}},
        {"references are decoded, unknown ones kept", "http://h/",
         "<img src=\"a.cgi?x=1&amp;y=2&#38;z&bogus;w\"><img src=\"&#x20;&quot;q&quot;\">",
         {"http://h/a.cgi?x=1&y=2&z&bogus;w", "http://h/\"q\""}},
        {"the first http base element sets the base", "http://h/d/",
         "<base href=ftp://x/><img src=a.gif><base href=' http://o/p/ '><img src=b.gif><base href=http://z/>"
         "<img src=c.gif>",
         {"http://h/d/a.gif", "http://o/p/b.gif", "http://o/p/c.gif"}},
        {"img without src and other elements give nothing", "http://h/", "<img alt=src><a src=a.gif><!-- <img src=c> -->",
         {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Scan(c.base, c.html), c.urls) << c.name;
}

TEST_F(BrekImagesTest, TwentyAddressesAtMost)
{
    std::string html;
    Urls first;
    // The repeat of i0 after i3 must not use up a place: the list still runs from i0 to i19, and
    // i20 to i24 are dropped.
    for (int i = 0; i < 25; ++i) {
        html += "<img src=i" + std::to_string(i) + ".gif>";
        if (i == 3) html += "<img src=i0.gif>";
        if (i < 20) first.push_back("http://h/i" + std::to_string(i) + ".gif");
    }
    EXPECT_EQ(Scan("http://h/", html), first);
    // First, middle and last entry. Skipping clears the flag and leaves the neighbours alone,
    // which entry 1 shows below.
    for (int32_t skipped : {0, 4, 19}) {
        TBREKMailImageList_Skip(&fList, skipped);
        EXPECT_EQ(TBREKMailImageList_Flag(&fList, skipped), 0) << skipped;
    }
    EXPECT_EQ(TBREKMailImageList_Flag(&fList, 1), 1);
    // With twenty entries 20 is the first index past the end. Indexes outside the list give flag 0
    // and the nil handle.
    EXPECT_EQ(TBREKMailImageList_Flag(&fList, 20), 0);
    EXPECT_EQ(TBREKMailImageList_URL(&fList, 20), tova_handle_nil);
    EXPECT_EQ(TBREKMailImageList_URL(&fList, -1), tova_handle_nil);
}

// Memory running out at any allocation of a scan fails it with -6 and
// leaves what was collected whole: nothing leaks, nothing half-made is kept.
TEST_F(BrekImagesTest, MemoryRunningOutFailsTheScan)
{
    const std::string html = "<img src=a.gif><base href=http://o/p/><img src=b.gif><img src='c&amp;d'>";
    bool delivered = true;
    // Each round moves the failure one allocation further, until a scan finishes before reaching
    // it. The bound of 200 only stops a scan that never gets that far, and the check after the
    // loop tells the two endings apart.
    for (int n = 1; delivered && n < 200; ++n) {
        TBREKMailImageList_Clear(&fList);
        // Set before the failure is armed, so that n counts the allocations of the scan alone.
        ASSERT_EQ(TBREKMailImageList_SetBase(&fList, "http://h/", 9), 0);
        TovaFailAllocationAt(n);
        const int32_t result = TBREKMailImageList_Scan(&fList, html.data(), int32_t(html.size()));
        // Read before the next line resets the failure point.
        delivered = TovaAllocationFailureDelivered();
        TovaFailAllocationAt(0);
        EXPECT_EQ(result, delivered ? -6 : 0) << n;
        for (int32_t i = 0; i < fList.fCount; ++i) EXPECT_TRUE(TBREKMailImageList_URL(&fList, i)) << n;
        if (!delivered) {
            EXPECT_EQ(fList.fCount, 3) << n;
        }
    }
    EXPECT_FALSE(delivered);
}

TEST_F(BrekImagesTest, BaseWithoutSlashIsWhole)
{
    // There is no slash to cut after, so all six characters stay.
    ASSERT_EQ(TBREKMailImageList_SetBase(&fList, "nohost", 6), 0);
    HTTPFixedText text(fList.fBase);
    EXPECT_EQ(std::string(text.text(), size_t(text.length())), "nohost");
}

}  // namespace
