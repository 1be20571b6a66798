// An inline frame whose source a script changes loads the new page, as a
// fresh make of the changed document would; an empty source shows an
// empty page, and asks for nothing.
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/page_events_support.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"

namespace {

class PageFrameSourceTest : public PageEventsTest {
protected:
    // Steps the window, saying yes to each load, and gives the loads asked for.
    std::vector<std::string> Loads()
    {
        Proceed();
        return TakeLoadsAsked();
    }
};

TEST_F(PageFrameSourceTest, ANewSourceLoadsTheFrameAgain)
{
    const struct {
        const char* fName;
        const char* fSource;
        std::vector<std::string> fLoads;
    } cases[] = {
        {"another page", "http://road.test/two", {"http://road.test/two"}},
        {"a page relative to the document", "three.html", {"http://road.test/three.html"}},
        {"no page", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_TRUE(Load("<html><head><base href=\"http://road.test/\"></head><body><p>A frame:</p>"
                         "<iframe id=f src=\"http://road.test/one\" width=100 height=50></iframe></body></html>"));
        Settle();
        EXPECT_EQ(Loads(), std::vector<std::string>{"http://road.test/one"});
        ASSERT_EQ(SetAttr(ById("f"), "src", c.fSource), 0);
        Settle();
        EXPECT_EQ(Loads(), c.fLoads);
    }
}

}  // namespace
namespace {

// An inline frame taken away for good (no script holds it) takes its pane,
// with the page it shows, and its record with it.
TEST_F(PageFrameSourceTest, AFrameDeletedTakesItsPaneWithIt)
{
    auto children = [&] {
        int32_t n = 0;
        for (TBrowserPane* child = fRoot->fFirstChild; child; child = child->fNextSibling) ++n;
        return n;
    };
    ASSERT_TRUE(Load("<html><head><base href=\"http://road.test/\"></head><body><p id=k>A frame:</p>"
                     "<iframe id=f src=\"http://road.test/one\" width=100 height=50></iframe></body></html>"));
    Settle();
    (void)Loads();
    ASSERT_EQ(children(), 1);
    const tova_pix f = ById("f");
    ASSERT_NE(TPageDepot_FindFrameOfElement(Depot(), f), tova_pix_nil);
    ASSERT_EQ(TNetDoc_RemoveNodes(Doc(), TTree_Parent(&Outline()->fTree, f), f, f, 0), 0);
    Settle();
    EXPECT_EQ(children(), 0);
    EXPECT_EQ(TPageDepot_NextFrame(Depot(), tova_pix_nil), tova_pix_nil);
}

}  // namespace
