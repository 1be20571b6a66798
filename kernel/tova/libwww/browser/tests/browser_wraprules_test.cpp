// The window's line-breaking switches reach the pane's layout: with word
// wrap off a Latin word breaks where the line ends, and with the Japanese
// rules off a closing mark may begin a line.
#include <string>

#include "tova/libwww/browser/tests/page_draw_support.h"
#include "tova/libwww/browser/tova_browser_winops.h"

namespace {

class BrowserWrapRulesTest : public BrowserWithDrawnPageTest {};

TEST_F(BrowserWrapRulesTest, TheWindowsLineBreakingSwitchesReachThePagesLines)
{
    // A line holds 15 wide characters: a full stop as the 16th would begin
    // the second line, which the rules forbid; the last character before it
    // goes down with it.
    std::string line, shorter;
    for (int i = 0; i < 15; ++i) line += "\x82\xa0";
    shorter = line.substr(2);
    const std::string sjis = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\"><p>";
    struct Row {
        const char* fName;
        void (*fSet)(TBrowser*, TBrowserWindow*, int32_t);
        std::string fPage;
        // A fragment that is drawn whole only while the rule is on.
        std::string fWholeWhileOn;
    } rows[] = {
        {"word wrap", TBrowser_WindowSetWordWrap, "<p>xx abcdefghijklmnopqrstuvwxyzabcdefghijklmn</p>",
         "abcdefghijklmnopqrstuvwxyzabcdefghijklmn"},
        {"the Japanese rules", TBrowser_WindowSetKinsoku, sjis + line + "\x81\x42" + line, shorter},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        row.fSet(&fBrowser, fWindow, 1);
        ASSERT_TRUE(Load(row.fPage));
        DrawView();
        EXPECT_GE(DrawnText(row.fWholeWhileOn).fY, 0) << "drawn whole while the rule is on";

        row.fSet(&fBrowser, fWindow, 0);
        ASSERT_TRUE(Load(row.fPage));
        DrawView();
        EXPECT_EQ(DrawnText(row.fWholeWhileOn).fY, -1) << "broken otherwise";
        row.fSet(&fBrowser, fWindow, 1);
    }
}

}  // namespace
