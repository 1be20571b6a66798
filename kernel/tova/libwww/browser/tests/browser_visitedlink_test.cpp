// A link to an address the window class's visits hold is a visited link:
// its :visited rules style it, whatever fragment it names.
#include "tova/libwww/browser/tests/pseudostate_support.h"
#include "tova/libwww/browser/tova_browser_visit.h"

namespace {

class BrowserVisitedLinkTest : public BrowserPseudoStateTest {
protected:
    void Visit(const char* address)
    {
        const TFixedString url = FixedString_NewCS(address);
        ASSERT_NE(url, tova_handle_nil);
        const TBrowserVisitInfo info{1, url, nullptr, 0, -1, {}, 0};
        EXPECT_EQ(TBrowserVisit_Record(&fBrowser.fBrowserWindowClass.fVisits, &info), TOVA_E_OK);
        TFixedString_Delete(url);
    }
};

TEST_F(BrowserVisitedLinkTest, ALinkToAVisitedAddressIsStyledAsVisited)
{
    Visit("about:one");
    ASSERT_TRUE(Load("<html><head><style>a:link { color: #0000C0 } a:visited { color: #800080 }</style></head>"
                     "<body><p><a href=\"about:one#part\">seen</a> <a href=\"about:two\">new</a> "
                     "<a href=\"about:one?x\">other</a></p></body></html>"));
    EXPECT_EQ(ColourOf("seen"), 0x800080u);
    EXPECT_EQ(ColourOf("new"), 0x0000C0u);
    EXPECT_EQ(ColourOf("other"), 0x0000C0u) << "another query is another address";
}

}  // namespace
