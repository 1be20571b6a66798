// A link to an address the window class's visits hold is a visited link:
// its :visited rules style it, whatever fragment it names.
#include "tova/libwww/browser/tests/pseudostate_support.h"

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

}  // namespace
