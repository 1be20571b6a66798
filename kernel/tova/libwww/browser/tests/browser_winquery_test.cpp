// What the host asks of a window's history and of its panes' addresses.
#include <cstring>
#include <string>
#include <vector>

#include "browser_test_support.h"
#include "page_load_support.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_winquery.h"

namespace {

std::string TextOf(TFixedString fixed)
{
    if (!fixed)
        return "<none>";
    const char* text = static_cast<const char*>(tova_std_handle_lock(fixed)) + TOVA_FIXEDSTRING_TEXT;
    // The copy takes the stored length instead of stopping at a zero byte, and starts past the
    // TOVA_FIXEDSTRING_TEXT offset in the locked block. It must be made before the unlock, as the
    // pointer holds only while the handle is locked.
    std::string copy(text, size_t(TFixedString_Length(fixed)));
    tova_std_handle_unlock(fixed);
    return copy;
}

// The same for a TString, but read up to its terminating zero, so text after an embedded zero
// would not be compared.
std::string TextOfString(TString string)
{
    if (!string)
        return "<none>";
    std::string copy(static_cast<const char*>(tova_std_vhandle_lock(string)));
    tova_std_vhandle_unlock(string);
    return copy;
}

// Three pages in the history, the first two titled as the window left them;
// the window is on the last.
class BrowserWinQueryTest : public BrowserWithWindowTest {
protected:
    // The order matters: a title set on the pane goes to the entry being left when the next URL is
    // pushed. "zero" thus lands on the first entry and "one" on the second, while the last has no
    // title of its own yet.
    void SetUp() override
    {
        BrowserWithWindowTest::SetUp();
        ASSERT_TRUE(TBrowserWindow_PushHistory(fWindow, TankCopy("http://h/0#top")));
        TBrowserPane_SetTitle(fRoot, "zero", 4, TOVA_CHARSET_SHIFT_JIS);
        ASSERT_TRUE(TBrowserWindow_PushHistory(fWindow, TankCopy("http://h/1")));
        TBrowserPane_SetTitle(fRoot, "one", 3, TOVA_CHARSET_SHIFT_JIS);
        ASSERT_TRUE(TBrowserWindow_PushHistory(fWindow, TankCopy("http://h/2")));
    }
    // Lists the URLs from the oldest entry on; the loop ends at the first index for which EntryAt
    // gives nil. Each URL is copied into a std::string within the same expression, while the
    // temporary made by Entry still lives.
    std::vector<std::string> HistoryURLs() const
    {
        std::vector<std::string> urls;
        for (int32_t i = 0; const tova_pix entry = TBrowserHistory_EntryAt(&fWindow->fHistory, i); ++i)
            urls.push_back(iTBrowserHistory_EntryURL(Entry(fWindow->fHistory, entry).Get()));
        return urls;
    }
};

TEST_F(BrowserWinQueryTest, EntryQueriesAnswerForTheEntryThatManyStepsAwayAndClearTheirOutsElse)
{
    struct Row {
        int32_t steps;
        int32_t found;
        const char* url;
        const char* title;
        int32_t charset;
    };
    // Steps count from the current entry, which is the last of three: 0, -1 and -2 exist, while -3
    // falls before the first and 1 after the last. A miss must answer 0, leave both strings nil
    // and set the charset to -1.
    const Row rows[] = {
        {0, 1, "http://h/2", "", -1},
        {-1, 1, "http://h/1", "one", TOVA_CHARSET_SHIFT_JIS},
        {-2, 1, "http://h/0#top", "zero", TOVA_CHARSET_SHIFT_JIS},
        {-3, 0, "<none>", "<none>", -1},
        {1, 0, "<none>", "<none>", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.steps);
        TURLString url = tova_handle_nil;
        EXPECT_EQ(TBrowser_WindowHistoryEntryURL(&fBrowser, fWindow, row.steps, 0, 0, &url), row.found);
        EXPECT_EQ(TextOf(url), row.url);
        if (url)
            (void)TFixedString_Delete(url);

        TString title = tova_vhandle_nil;
        EXPECT_EQ(TBrowser_WindowHistoryEntryTitle(&fBrowser, fWindow, row.steps, TOVA_CHARSET_SHIFT_JIS, &title),
                  row.found);
        EXPECT_EQ(TextOfString(title), row.title);
        if (title)
            tova_std_vhandle_free(title);

        // With no outs at all the call still tells whether the entry exists.
        EXPECT_EQ(TBrowser_WindowHistoryEntryInfo(&fBrowser, fWindow, row.steps, nullptr, nullptr, nullptr),
                  row.found);
        // 99 is no expected result, so a charset left unwritten on a miss would show.
        int32_t charset = 99;
        title = tova_vhandle_nil;
        EXPECT_EQ(TBrowser_WindowHistoryEntryInfo(&fBrowser, fWindow, row.steps, nullptr, &title, &charset),
                  row.found);
        EXPECT_EQ(TextOfString(title), row.title);
        EXPECT_EQ(charset, row.charset);
        if (title)
            tova_std_vhandle_free(title);
        // The out starts with a live handle to prove that it is overwritten, with nil on a miss.
        // The call does not free what it overwrites, so the old handle is kept aside and deleted
        // here.
        url = FixedString_NewCS("stale");
        const TURLString stale = url;
        EXPECT_EQ(TBrowser_WindowHistoryEntryInfo(&fBrowser, fWindow, row.steps, &url, nullptr, nullptr), row.found);
        EXPECT_EQ(TextOf(url), row.url);
        (void)TFixedString_Delete(stale);
        if (url)
            (void)TFixedString_Delete(url);
    }
    // Entry 0 exists, yet the URL query answers 0 when it has nowhere to put the URL; the info
    // query above accepts null outs.
    EXPECT_EQ(TBrowser_WindowHistoryEntryURL(&fBrowser, fWindow, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(TBrowser_WindowHistoryEntryInfo(&fBrowser, nullptr, 0, nullptr, nullptr, nullptr), 0);
}

TEST_F(BrowserWinQueryTest, AnEntrysTitleComesInTheCharsetAskedFor)
{
    TBrowserPane_SetTitle(fRoot, "\xA4\xA2", 2, TOVA_CHARSET_EUC_JP);
    ASSERT_TRUE(TBrowserWindow_PushHistory(fWindow, TankCopy("http://h/3")));
    struct Row {
        int32_t charset;
        const char* title;
    };
    // Asking for Shift_JIS converts A4 A2 to 82 A0; asking for the title's own set, or for -1,
    // gives the stored bytes unchanged.
    const Row rows[] = {
        {TOVA_CHARSET_SHIFT_JIS, "\x82\xA0"},
        {TOVA_CHARSET_EUC_JP, "\xA4\xA2"},
        {-1, "\xA4\xA2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.charset);
        TString title = tova_vhandle_nil;
        EXPECT_EQ(TBrowser_WindowHistoryEntryTitle(&fBrowser, fWindow, -1, row.charset, &title), 1);
        EXPECT_EQ(TextOfString(title), row.title);
        if (title)
            tova_std_vhandle_free(title);
    }
}

TEST_F(BrowserWinQueryTest, ClearingDropsTheEntriesOnTheChosenSidesAndKeepsTheCurrentOne)
{
    struct Row {
        int32_t behind;
        int32_t ahead;
        std::vector<std::string> left;
    };
    const Row rows[] = {
        {0, 0, {"http://h/0#top", "http://h/1", "http://h/2"}},
        {1, 0, {"http://h/1", "http://h/2"}},
        {0, 1, {"http://h/0#top", "http://h/1"}},
        {1, 1, {"http://h/1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.behind) + "," + std::to_string(row.ahead));
        // Clearing destroys entries, so each row builds the history anew. The class is read back
        // from the finalized history, so this relies on Finalize leaving fClass in place.
        TBrowserHistory_Finalize(&fWindow->fHistory);
        ASSERT_TRUE(TBrowserHistory_Initialize(&fWindow->fHistory, fWindow->fHistory.fClass, &fBrowser, fWindow));
        for (const char* url : {"http://h/0#top", "http://h/1", "http://h/2"})
            ASSERT_TRUE(TBrowserWindow_PushHistory(fWindow, TankCopy(url)));
        // Index 1 is the middle page, which leaves one entry on each side to drop.
        ASSERT_TRUE(TBrowserHistory_MoveTo(&fWindow->fHistory, 1));
        TBrowser_WindowHistoryClear(&fBrowser, fWindow, row.behind, row.ahead);
        EXPECT_EQ(HistoryURLs(), row.left);
        const char* current = nullptr;
        ASSERT_EQ(TBrowser_WindowHistoryEntry(&fBrowser, fWindow, 0, &current, nullptr), 1);
        EXPECT_STREQ(current, "http://h/1");
    }
}

TEST_F(BrowserWinQueryTest, TheRootPaneHandsOutCopiesOfItsAddressAndTitleAndTellsWhoFetchesAURL)
{
    // SetUp left a title on the pane; it has to go before the query for a missing one.
    TBrowserPane_SetTitle(fRoot, nullptr, 0, -1);
    EXPECT_EQ(TBrowser_WindowMakeRootPaneTitle(&fBrowser, fWindow), tova_vhandle_nil) << "no title";
    int32_t charset = 0;
    EXPECT_EQ(TBrowser_WindowMakeRootPaneI18NURL(&fBrowser, fWindow, &charset), tova_handle_nil) << "no content";
    EXPECT_EQ(charset, -1);

    ASSERT_TRUE(LoadPageText(fRoot, "<title>Page</title><p>text</p>", "about:page"));
    // Runs the load until progress answers non-zero; the cap of 200 rounds keeps a load that never
    // ends from hanging the test.
    for (int32_t i = 0; i < 200 && TBrowser_WindowProgress(&fBrowser, fWindow) == 0; ++i) {
    }
    TBrowserPane_SetTitle(fRoot, "Page", 4, TOVA_CHARSET_SHIFT_JIS);
    const TString title = TBrowser_WindowMakeRootPaneTitle(&fBrowser, fWindow);
    EXPECT_EQ(TextOfString(title), "Page");
    if (title)
        tova_std_vhandle_free(title);
    const TURLString shown = TBrowser_WindowMakeRootPaneI18NURL(&fBrowser, fWindow, &charset);
    ASSERT_EQ(TextOf(shown), "about:page");

    const TURLString other = FixedString_NewCS("about:other");
    // The helper takes HTML, and its callback does nothing but return 0. Once registered, it can
    // be given the root pane's content as a stream.
    THelperEntry entry{uint32_t(sizeof(THelperEntry)), TOVA_MIMEID_TEXT_HTML, tova_vhandle_nil, nullptr,
                       [](THelperEntry*, THelperApp*, tova_pix) { return 0; }, nullptr};
    ASSERT_TRUE(THelperApp_Register(&fBrowser.fHelperApp, &entry));
    ASSERT_EQ(THelperApp_StartStream(&fBrowser.fHelperApp, TBrowser_PaneContent(&fBrowser, fRoot)), 0);
    // The new stream is the last child of the last helper entry in the tree; its pix is what the
    // query should report.
    const tova_pix stream = TTree_LastChild(fBrowser.fHelperApp.fTree, THelperApp_LastEntry(&fBrowser.fHelperApp));
    struct Row {
        const char* name;
        TBrowserPane* pane;
        TURLString url;
        int32_t result;
        TBrowserURLRequester who;
    };
    // The URL of the first two rows is the same: with the pane passed in, the pane is the answer,
    // and without it the helper's stream is. Kind 0 stands both for a pane and for nobody, so only
    // the result and fPane tell those apart.
    const Row rows[] = {
        {"the pane shows it", fRoot, shown, 1, {0, fRoot, tova_pix_nil}},
        {"a helper streams it", nullptr, shown, 1, {1, nullptr, stream}},
        {"nobody fetches it", fRoot, other, 0, {0, nullptr, tova_pix_nil}},
        {"no URL", fRoot, tova_handle_nil, 0, {0, nullptr, tova_pix_nil}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every field starts with a value that differs from the "nobody" answer, so a field the
        // call fails to clear is caught.
        TBrowserURLRequester who{5, fRoot, stream};
        EXPECT_EQ(TBrowser_IsURLAlreadyRequestedX(&fBrowser, fWindow, row.pane, row.url, &who), row.result);
        EXPECT_EQ(who.fKind, row.who.fKind);
        EXPECT_EQ(who.fPane, row.who.fPane);
        EXPECT_EQ(who.fStream, row.who.fStream);
    }
    THelperApp_DeleteStream(&fBrowser.fHelperApp, stream);
    EXPECT_EQ(THelperApp_Progress(&fBrowser.fHelperApp), INT32_MAX);
    EXPECT_EQ(TBrowser_HelperAppStreamNum(&fBrowser), 0);
    (void)TFixedString_Delete(other);
    (void)TFixedString_Delete(shown);
}

TEST_F(BrowserWinQueryTest, TheRootPanesURLComesInTheDefaultSetOfItsLanguageSet)
{
    EXPECT_EQ(TBrowser_WindowMakeRootPaneURL(&fBrowser, fWindow), tova_handle_nil) << "no content";
    // Hiragana "a" as raw bytes: EUC-JP A4 A2 is Shift_JIS 82 A0.
    ASSERT_TRUE(LoadPageText(fRoot, "<p>text</p>", "about:\xA4\xA2"));
    for (int32_t i = 0; i < 200 && TBrowser_WindowProgress(&fBrowser, fWindow) == 0; ++i) {
    }
    TContent* content = TBrowser_PaneContent(&fBrowser, fRoot);
    ASSERT_NE(content, nullptr);
    struct Row {
        int32_t charset;
        const char* url;
    };
    const Row rows[] = {
        {TOVA_CHARSET_SHIFT_JIS, "about:\xA4\xA2"},  // the language set's own: as it stands
        {TOVA_CHARSET_EUC_JP, "about:\x82\xA0"},
        {-1, "about:\xA4\xA2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.charset);
        // Only the content's charset changes between rows; the page is loaded once. The last row
        // gets the original bytes again, which shows that the conversion in the row before worked
        // on a copy.
        content->fURLCharSet = row.charset;
        const TURLString url = TBrowser_WindowMakeRootPaneURL(&fBrowser, fWindow);
        EXPECT_EQ(TextOf(url), row.url);
        if (url)
            (void)TFixedString_Delete(url);
    }
}

TEST_F(BrowserWinQueryTest, AStateURLIsReplacedByACopyOrRefusedForBadArguments)
{
    struct Row {
        const char* name;
        TBrowserPane* pane;
        int32_t value;
        const char* text;
        int32_t length;
        int32_t result;
        const char* url;  // the pane's state URL after the call
        int32_t word;
    };
    const char source[] = "http://h/state?more";
    // The rows build on each other: a refused call must leave the URL and word of the last
    // accepted one, here "about:s" and 4, and not the 9 it was given. In the first row the length
    // 14 ends the copy after "state", leaving out "?more".
    const Row rows[] = {
        {"a copy of the given length", fRoot, 3, source, 14, 0, "http://h/state", 3},
        {"replaced by another", fRoot, 4, "about:s", 7, 0, "about:s", 4},
        {"a negative length changes nothing", fRoot, 9, "x", -1, -1, "about:s", 4},
        {"no pane", nullptr, 9, "x", 1, -1, "about:s", 4},
        {"no text clears it", fRoot, 0, nullptr, 0, 0, "<none>", 0},
        {"set again to outlive the window", fRoot, 1, "about:end", 9, 0, "about:end", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TBrowser_PaneSetStateURL(&fBrowser, row.pane, row.value, row.text, row.length), row.result);
        // The pane's own field is read here, so the handle is not deleted; the pane still holds
        // "about:end" when the fixture is torn down.
        EXPECT_EQ(TextOf(fRoot->fStateURL), row.url);
        EXPECT_EQ(fRoot->fStateWord, row.word);
    }
}

}  // namespace
