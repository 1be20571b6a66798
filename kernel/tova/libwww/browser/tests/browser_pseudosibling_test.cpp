// Rules whose dynamic state stands on a preceding sibling ("a:focus + b"):
// the element after the link takes the rule while the link has the state,
// and so do what it holds and the elements a chain of siblings reaches.
#include "tova/libwww/browser/tests/pseudostate_support.h"

namespace {

TEST_F(BrowserPseudoStateTest, ASiblingsFocusRestylesTheElementsAfterIt)
{
    ASSERT_TRUE(Load("<html><head><style>b, i, u, s { color: #0000C0 } a:focus + b { color: #C00000 }"
                     "a:focus + b + i { color: #00A000 } a:focus + span u { color: #A0A000 }"
                     "a:hover + s { color: #A000A0 }</style></head>"
                     "<body><p><a href=\"a.html\">first</a><b>next</b><i>after</i></p>"
                     "<p><a href=\"b.html\">second</a><span>in <u>under</u></span><s>struck</s></p></body></html>"));
    EXPECT_EQ(ColourOf("next"), 0x0000C0u) << "nothing focused: the rule does not hold";
    Focus(0);
    EXPECT_EQ(ColourOf("next"), 0xC00000u) << "right after the focused link";
    EXPECT_EQ(ColourOf("after"), 0x00A000u) << "two siblings on";
    EXPECT_EQ(ColourOf("under"), 0x0000C0u) << "after the other link";
    Focus(1);
    EXPECT_EQ(ColourOf("next"), 0x0000C0u) << "the focus gone, the rule gone";
    EXPECT_EQ(ColourOf("after"), 0x0000C0u);
    EXPECT_EQ(ColourOf("under"), 0xA0A000u) << "inside the element after the focused link";
    EXPECT_EQ(ColourOf("struck"), 0x0000C0u) << "a state the link does not have";
}

}  // namespace
