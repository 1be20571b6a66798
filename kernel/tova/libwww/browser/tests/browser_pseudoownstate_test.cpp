// Each compound of a selector asks its own element for the dynamic state it
// names: "b:focus" holds only while the b itself has the focus, not while
// the link around it has; "a:focus b" holds while the link has it.
#include "tova/libwww/browser/tests/pseudostate_support.h"

namespace {

TEST_F(BrowserPseudoStateTest, EachCompoundIsMatchedInTheStateOfItsOwnElement)
{
    ASSERT_TRUE(Load("<html><head><style>a { color: #0000C0 } b:focus { color: #C00000 } "
                     "a:focus i { color: #00A000 } a:hover:focus u { color: #A0A000 } "
                     "a:focus { background: #FFFFE0 }</style></head>"
                     "<body><p><a href=\"a.html\">first <b>bold</b> <i>slant</i> <u>under</u></a> and "
                     "<a href=\"b.html\">second <b>other</b></a></p></body></html>"));
    struct Row {
        const char* fWord;
        uint32_t fBefore, fFocused, fAfter;  // nothing focused, the first link focused, the second link focused
        const char* fWhy;
    } rows[] = {
        {"bold", 0x0000C0, 0x0000C0, 0x0000C0, "b:focus asks the b, which never has the focus"},
        {"slant", 0x0000C0, 0x00A000, 0x0000C0, "a:focus i asks the link around it"},
        {"under", 0x0000C0, 0x0000C0, 0x0000C0, "the link is focused but not under the pointer"},
        {"first ", 0x0000C0, 0x0000C0, 0x0000C0, "the link's own colour rule names no state"},
        {"other", 0x0000C0, 0x0000C0, 0x0000C0, "b:focus in the second link, focused or not"},
    };
    for (const Row& row : rows) EXPECT_EQ(ColourOf(row.fWord), row.fBefore) << row.fWord << ": " << row.fWhy;
    Focus(0);
    for (const Row& row : rows) EXPECT_EQ(ColourOf(row.fWord), row.fFocused) << row.fWord << ": " << row.fWhy;
    Focus(1);
    for (const Row& row : rows) EXPECT_EQ(ColourOf(row.fWord), row.fAfter) << row.fWord << ": " << row.fWhy;
}

}  // namespace
