// A focused link shows the kernel's own focus colours unless the page's rules
// restyle it for the focus: its restyle writes the text-state bits (0x50 the
// kernel's focus shows, 0x40 the page's style does), through every state
// change while it has the focus. The depot class's descendant restyle decides
// whether a state reaches beyond the element.
#include <functional>

#include "tova/libwww/browser/tests/focusstyle_support.h"

namespace {

TEST_F(BrowserFocusStyleTest, AFocusedLinkShowsTheKernelsFocusUnlessThePageRestylesItForTheFocus)
{
    struct Row {
        const char* name;
        const char* style;
        uint32_t text_state;
        bool kernel_focus;
        uint32_t colour;
    };
    const Row rows[] = {
        {"no rules for its states", "a { color: #0000C0 }", 0x50, true, 0x0000C0},
        {"focus rules that change nothing", "a { color: #0000C0 } a:focus { color: #0000C0 }", 0x50, true, 0x0000C0},
        {"focus rules of its own colour", "a { color: #0000C0 } a:focus { color: #C00000 }", 0x40, false, 0xC00000},
        {"hover rules only", "a { color: #0000C0 } a:hover { color: #00A000 }", 0x50, true, 0x00A000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Load(std::string("<html><head><style>") + row.style +
                         "</style></head><body><p><a href=\"a.html\">over</a> <a href=\"b.html\">next</a></p>"
                         "<p>away</p></body></html>"));
        EXPECT_EQ(Of("over").fTextState, 0) << "a link without the focus is not marked";
        Focus(0);
        const TRect r = Target(0)->fRect;
        // The pointer comes over the focused link: its state changes while it keeps the focus.
        Move(r.fX + 2, r.fY + 2);
        const Seen seen = Of("over");
        EXPECT_EQ(seen.fTextState, int64_t(row.text_state));
        EXPECT_EQ((seen.fDecor & TOVA_STYLE_TEXTDECOR_FOCUSED) != 0, row.kernel_focus);
        EXPECT_EQ(ColourOf("over"), row.colour);
        // The focus goes on: the link shows no focus, whatever its style still says.
        Focus(1);
        EXPECT_EQ(Of("over").fDecor & TOVA_STYLE_TEXTDECOR_FOCUSED, 0u);
        EXPECT_EQ((Of("next").fDecor & TOVA_STYLE_TEXTDECOR_FOCUSED) != 0, row.kernel_focus);
    }
}

// Only a link with the focus takes the bits: not one the pointer is over,
// and a focused link takes them also where only the elements after it have
// rules for its state.
TEST_F(BrowserFocusStyleTest, OnlyAFocusedLinkIsMarkedWhateverElseItsStateRestyles)
{
    ASSERT_TRUE(Load("<html><head><style>a { color: #0000C0 } a:hover { color: #00A000 } "
                     "a:focus + span { color: #A00000 }</style></head>"
                     "<body><p><a href=\"a.html\">over</a><span>after</span> <a href=\"b.html\">next</a></p>"
                     "<p>away</p></body></html>"));
    const TRect r = Target(0)->fRect;
    Move(r.fX + 2, r.fY + 2);
    EXPECT_EQ(ColourOf("over"), 0x00A000u);
    EXPECT_EQ(Of("over").fTextState, 0) << "the pointer over a link without the focus";
    Move(200, 300);
    Focus(0);
    EXPECT_EQ(ColourOf("after"), 0xA00000u);
    EXPECT_EQ(Of("over").fTextState, 0x50) << "its own rules name no focus: the kernel's focus shows";
    EXPECT_NE(Of("over").fDecor & TOVA_STYLE_TEXTDECOR_FOCUSED, 0u);
}

// Each element inside a focused link decides for itself: its own style with
// and without the link's focus, unless a difference was found above it.
TEST_F(BrowserFocusStyleTest, TheElementsInsideAFocusedLinkCompareTheirOwnStyles)
{
    struct Row {
        const char* name;
        const char* style;
        uint32_t link, inside;
    };
    const Row rows[] = {
        {"only what it holds changes with the focus", "b { color: #000000 } a:focus b { color: #A00000 }", 0x50, 0x40},
        {"a focus rule that changes nothing inside", "b { color: #000000 } a:focus b { color: #000000 }", 0x50, 0x50},
        {"the link itself changes", "b { color: #000000 } a:focus { color: #C00000 } a:focus b { color: #000000 }",
         0x40, 0x40},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Load(std::string("<html><head><style>a { color: #0000C0 } ") + row.style +
                         "</style></head><body><p><a href=\"a.html\">over <b>bold</b></a></p>"
                         "<p><a href=\"b.html\">next</a></p></body></html>"));
        Focus(0);
        const TRect r = Target(0)->fRect;
        Move(r.fX + 2, r.fY + 2);
        EXPECT_EQ(Of("over ").fTextState, int64_t(row.link));
        EXPECT_EQ(Of("bold").fTextState, int64_t(row.inside));
    }
}

// "a:hover b": the pointer over the link restyles the text inside it only
// while the depot class lets a state reach beyond the element.
TEST_F(BrowserFocusStyleTest, WithoutTheDescendantRestyleAStateRestylesOnlyItsElement)
{
    for (const bool beyond : {true, false}) {
        SCOPED_TRACE(beyond ? "descendant restyle" : "the element only");
        ASSERT_TRUE(Load("<html><head><style>a { color: #0000C0 } a:hover { color: #00A000 } b { color: #000000 } "
                         "a:hover b { color: #A00000 }</style></head>"
                         "<body><p><a href=\"a.html\">over <b>bold</b></a></p><p>away</p></body></html>"));
        TPageDepotClass* klass = TBrowser_PageDepotClass(&fBrowser);
        const uint32_t flags = klass->fFlag;
        ASSERT_TRUE(flags & TOVA_DEPOTCLASS_DESCENDANT_RESTYLE) << "on by default";
        if (!beyond)
            klass->fFlag &= ~uint32_t(TOVA_DEPOTCLASS_DESCENDANT_RESTYLE);
        const TRect r = Target(0)->fRect;
        Move(r.fX + 2, r.fY + 2);
        EXPECT_EQ(ColourOf("over "), 0x00A000u);
        EXPECT_EQ(ColourOf("bold"), beyond ? 0xA00000u : 0x000000u);
        klass->fFlag = flags;
    }
}

}  // namespace
