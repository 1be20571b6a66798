// Links styled by the dynamic pseudo-classes: a link whose :focus rule sets
// its colour takes the colour (and what it holds inherits it) when the focus
// comes to it and gives it back when the focus leaves; a link without such
// rules keeps its style.
#include "tova/libwww/browser/tests/pseudostate_support.h"

namespace {

TEST_F(BrowserPseudoStateTest, AFocusRuleRestylesTheLinkWhileItHasTheFocus)
{
    // The link's own colour comes of :link: a restyle keeps the link's state beside the focus.
    ASSERT_TRUE(Load("<html><head><style>a:link { color: #0000C0 } a.hot:focus { color: #C00000 }</style></head>"
                     "<body><p><a class=\"hot\" href=\"a.html\">first <b>bold</b></a> and "
                     "<a href=\"b.html\">second</a></p></body></html>"));
    EXPECT_EQ(ColourOf("first "), 0x0000C0u);
    EXPECT_EQ(ColourOf("bold"), 0x0000C0u);
    EXPECT_EQ(ColourOf("second"), 0x0000C0u);
    Focus(0);
    EXPECT_EQ(ColourOf("first "), 0xC00000u) << "focused, the :focus rule holds";
    EXPECT_EQ(ColourOf("bold"), 0xC00000u) << "what the link holds inherits it";
    EXPECT_EQ(ColourOf("second"), 0x0000C0u);
    Focus(1);
    EXPECT_EQ(ColourOf("first "), 0x0000C0u) << "the focus gone, the link's own style again";
    EXPECT_EQ(ColourOf("bold"), 0x0000C0u);
    EXPECT_EQ(ColourOf("second"), 0x0000C0u) << "a link no :focus rule matches keeps its style";
}

// The pointer over a link whose :hover rule sets its colour restyles it, and off it again.
TEST_F(BrowserPseudoStateTest, AHoverRuleRestylesTheLinkUnderThePointer)
{
    ASSERT_TRUE(Load("<html><head><style>a { color: #0000C0 } a:hover { color: #00A000 }</style></head>"
                     "<body><p><a href=\"a.html\">over</a></p><p>away</p></body></html>"));
    TPageFocusTarget* link = Target(0);
    ASSERT_NE(link, nullptr);
    const TRect r = link->fRect;
    EXPECT_EQ(ColourOf("over"), 0x0000C0u);
    TBrowser_PaneNotifyMouseMove(&fBrowser, fRoot, r.fX + 2, r.fY + 2, 0, nullptr);
    EXPECT_EQ(ColourOf("over"), 0x00A000u);
    TBrowser_PaneNotifyMouseMove(&fBrowser, fRoot, 200, 300, 0, nullptr);
    EXPECT_EQ(ColourOf("over"), 0x0000C0u);
}

}  // namespace
