// A link to an address the window class's visits hold is a visited link:
// its :visited rules style it, whatever fragment it names.
#include "tova/libwww/browser/tests/pseudostate_support.h"
#include "tova/libwww/browser/tova_browser_visitsave.h"

namespace {

using BrowserVisitedLinkTest = BrowserPseudoStateTest;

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

// A store read back from its block (as the next start reads the last one's)
// styles the same links as the store that wrote it.
TEST_F(BrowserVisitedLinkTest, VisitsReadBackStyleTheSameLinks)
{
    Visit("about:one");
    Visit("about:three");
    tova_vhandle block = tova_vhandle_nil;
    int32_t length = 0;
    ASSERT_EQ(TBrowser_VisitSerialize(&fBrowser, &block, &length), TOVA_E_OK);
    const std::string bytes(static_cast<const char*>(tova_std_vhandle_lock(block)), size_t(length));
    tova_std_vhandle_unlock(block);
    tova_std_vhandle_free(block);
    TBrowserVisit_ClearAll(&fBrowser.fBrowserWindowClass.fVisits);
    ASSERT_EQ(TBrowser_VisitDeserialize(&fBrowser, bytes.data(), int32_t(bytes.size())), TOVA_E_OK);
    ASSERT_TRUE(Load("<html><head><style>a:link { color: #0000C0 } a:visited { color: #800080 }</style></head>"
                     "<body><p><a href=\"about:one\">first</a> <a href=\"about:two\">second</a> "
                     "<a href=\"about:three#x\">third</a></p></body></html>"));
    EXPECT_EQ(ColourOf("first"), 0x800080u);
    EXPECT_EQ(ColourOf("second"), 0x0000C0u);
    EXPECT_EQ(ColourOf("third"), 0x800080u);
}

}  // namespace
