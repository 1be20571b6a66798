// Rules whose dynamic state stands on an ancestor ("a:focus b"): the
// descendant takes the rule while its ancestor has the state, and gives it
// back when the ancestor loses it.
#include "tova/libwww/browser/tests/pseudostate_support.h"

namespace {

TEST_F(BrowserPseudoStateTest, AnAncestorsFocusRestylesTheDescendantsItsRulesName)
{
    ASSERT_TRUE(Load("<html><head><style>a { color: #0000C0 } a:focus b { color: #C00000 }"
                     "p:hover i { color: #00A000 }</style></head>"
                     "<body><p><a href=\"a.html\">first <b>bold</b> <i>slant</i></a> and "
                     "<a href=\"b.html\">second <b>other</b></a></p></body></html>"));
    EXPECT_EQ(ColourOf("bold"), 0x0000C0u) << "nothing focused: the rule does not hold";
    EXPECT_EQ(ColourOf("other"), 0x0000C0u);
    Focus(0);
    EXPECT_EQ(ColourOf("bold"), 0xC00000u) << "inside the focused link";
    EXPECT_EQ(ColourOf("first "), 0x0000C0u) << "the link itself is no b";
    EXPECT_EQ(ColourOf("slant"), 0x0000C0u) << "a state the rule does not name";
    EXPECT_EQ(ColourOf("other"), 0x0000C0u) << "inside the link without the focus";
    Focus(1);
    EXPECT_EQ(ColourOf("bold"), 0x0000C0u) << "the focus gone, the rule gone";
    EXPECT_EQ(ColourOf("other"), 0xC00000u);
}

}  // namespace
