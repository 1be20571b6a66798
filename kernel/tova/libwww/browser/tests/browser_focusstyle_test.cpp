// A focused link shows the kernel's own focus colours unless the page's rules
// restyle it for the focus: its restyle writes the text-state bits (0x50 the
// kernel's focus shows, 0x40 the page's style does), through every state
// change while it has the focus. The depot class's descendant restyle decides
// whether a state reaches beyond the element.
#include <functional>

#include "tova/libwww/browser/tests/pseudostate_support.h"
#include "tova/libwww/css/tova_style.h"

namespace {

class BrowserFocusStyleTest : public BrowserPseudoStateTest {
protected:
    // What the inline holding the text `word` has: its decoration bits, and
    // the text-state bits of its element's declared style (-1 when there is
    // no such text).
    struct Seen {
        uint32_t fDecor = 0;
        int64_t fTextState = -1;
    };
    Seen Of(const std::string& word)
    {
        Seen seen;
        const tova_pix inline_item = InlineOf(word);
        if (!inline_item) return seen;
        TPageEditor* editor = Editor();
        const TEditorInline i = TPageEditor_CopyOf<TEditorInline>(editor, inline_item);
        seen.fDecor = i.fTextDecor;
        const TElementStyleRef style = TPageEditor_Read(editor, i.fElement, &TEditorElement::fDeclaredStyle);
        TStyleReader reader;
        TStyleReader_Open(&reader, &style, TPageEditor_StyleStore(editor));
        uint32_t bits = 0;
        seen.fTextState = TStyleReader_GetBitFlags(&reader, TOVA_STYLE_NAME_X_TEXT_STATE, &bits) ? int64_t(bits) : 0;
        TStyleReader_Close(&reader);
        return seen;
    }
    void Move(int32_t x, int32_t y) { TBrowser_PaneNotifyMouseMove(&fBrowser, fRoot, x, y, 0, nullptr); }
};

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
