// Which focused element is marked with the kernel's focus: a link, also one
// whose own rules name no state when only an element after it is restyled
// for its focus; never a control.
#include "tova/libwww/browser/tests/focusstyle_support.h"

namespace {

TEST_F(BrowserFocusStyleTest, ALinkWithoutStateRulesIsMarkedWhenOnlyItsSiblingIsRestyled)
{
    ASSERT_TRUE(Load("<html><head><style>a:focus + span { color: #A00000 }</style></head>"
                     "<body><p><a href=\"a.html\">plain</a><span>after</span></p><p>away</p></body></html>"));
    Focus(0);
    EXPECT_EQ(ColourOf("after"), 0xA00000u) << "the sibling takes the link's focus";
    EXPECT_EQ(Of("plain").fTextState, 0x50) << "no rule restyles the link itself: the kernel's focus shows";
    EXPECT_NE(Of("plain").fDecor & TOVA_STYLE_TEXTDECOR_FOCUSED, 0u);
}

// The marking is a link's: a focused control is no link and takes no bits.
TEST_F(BrowserFocusStyleTest, AFocusedControlIsNoLinkAndTakesNoTextStateBits)
{
    ASSERT_TRUE(Load("<html><body><p><button>press</button> <a href=\"a.html\">link</a></p></body></html>"));
    Focus(0);
    EXPECT_EQ(Of("press").fTextState, 0) << "the button has the focus";
    Focus(1);
    EXPECT_EQ(Of("link").fTextState, 0x50);
}

}  // namespace
