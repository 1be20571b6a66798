// The table-display setting of a window reaches its panes' table display
// mode: 2 folds tables too wide for the screen, any other value leaves the
// tables as they are (0 also turns them off as before).
#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/browser/tova_browser_panelife.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/layout/tova_editor_table.h"

namespace {

class BrowserTableDisplayTest : public BrowserWithShownPageTest {};

TEST_F(BrowserTableDisplayTest, APaneTakesTheFoldingModeFromItsWindowsTableDisplay)
{
    struct Row {
        int32_t fValue;
        bool fOff, fFold;
        uint32_t fMode;
    } rows[] = {
        {0, true, false, 0},
        {1, false, false, 0},
        {2, false, true, TOVA_PANE_TABLES_FOLD},
        {7, false, false, 0},
        {2, false, true, TOVA_PANE_TABLES_FOLD},
        {1, false, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fValue);
        TBrowser_WindowSetDisplayTable(&fBrowser, fWindow, row.fValue);
        const uint32_t flags = fWindow->fSettings.fDisplayFlags;
        EXPECT_EQ((flags & kWindowDisplay_TablesOff) != 0, row.fOff);
        EXPECT_EQ((flags & kWindowDisplay_TablesFold) != 0, row.fFold);
        (void)TBrowserPane_SyncSettings(fRoot);
        EXPECT_EQ(fRoot->fOptionWords[TOVA_PANE_TABLE_OPTION_WORD], row.fMode);
        EXPECT_EQ(fRoot->fOptionWords[4], 0u) << "the ink-extent word is not the table mode's";
    }
}

}  // namespace
