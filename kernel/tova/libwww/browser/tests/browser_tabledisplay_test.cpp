// The table-display setting of a window reaches its panes' table display
// mode: 0 lays no tables out (and the parser drops their tags), 2 folds
// tables too wide for the screen, any other value leaves them as they are.
#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/browser/tova_browser_panelife.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/layout/tova_editor_table.h"
#include "tova/libwww/netdoc/tova_html_parser.h"

namespace {

class BrowserTableDisplayTest : public BrowserWithShownPageTest {};

TEST_F(BrowserTableDisplayTest, APaneTakesTheFoldingModeFromItsWindowsTableDisplay)
{
    struct Row {
        int32_t fValue;
        bool fOff, fFold;
        uint32_t fMode;
    } rows[] = {
        {0, true, false, TOVA_PANE_TABLES_PLAIN},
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
        EXPECT_EQ((fRoot->fOptionWords[2] & TOVA_PANE_OPT2_TABLES_OFF) != 0, row.fOff) << "the parser's word";
        EXPECT_EQ(fRoot->fOptionWords[4], 0u) << "the ink-extent word is not the table mode's";
    }
}

// A window's settings take the table display from its preference (35) with
// the other display switches: 2 folds, 0 turns tables off.
TEST_F(BrowserTableDisplayTest, ANewWindowTakesTheTableDisplayFromThePreferences)
{
    struct Row {
        int32_t fPref, fValue;
        uint32_t fSet, fClear;
    } rows[] = {
        {35, 2, kWindowDisplay_TablesFold, kWindowDisplay_TablesOff},
        {35, 1, 0, kWindowDisplay_TablesFold | kWindowDisplay_TablesOff},
        {35, 0, kWindowDisplay_TablesOff, kWindowDisplay_TablesFold},
        {52, 1, kWindowDisplay_FitIntoPane, 0},
        {44, 0, kWindowDisplay_EmbedsOff, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fPref * 10 + row.fValue);
        TBrowserPrefSet set;
        TBrowserPrefSet_Initialize(&set, 0);
        ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, row.fPref, row.fValue));
        TBrowser_SetPref(&fBrowser, &set);
        TBrowserPrefSet_Finalize(&set);
        TBrowserWindow_InitSettings(fWindow, nullptr);
        const uint32_t flags = fWindow->fSettings.fDisplayFlags;
        EXPECT_EQ(flags & row.fSet, row.fSet);
        EXPECT_EQ(flags & row.fClear, 0u);
    }
}

}  // namespace
