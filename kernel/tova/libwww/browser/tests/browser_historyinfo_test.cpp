// What the history tells of an entry: its URL and fragment apart, its title.
#include <cstring>
#include <string>

#include "browser_test_support.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_winops.h"

namespace {

std::string Text(TFixedString fixed)
{
    if (!fixed)
        return "<none>";
    std::string out;
    {
        // Scoped so that this view of the string has ended before the handle under it is deleted;
        // the characters are copied out by length first.
        TURLStringText text(fixed);
        out.assign(text.Text(), size_t(text.Length()));
    }
    (void)TFixedString_Delete(fixed);
    return out;
}

std::string Text(TString string) { return TakeStringText(string, "<none>"); }

class HistoryInfoTest : public BrowserWithWindowTest {};

TEST_F(HistoryInfoTest, AnEntrysURLFragmentAndTitleAreHandedOutApart)
{
    ASSERT_TRUE(TBrowserWindow_PushHistory(fWindow, TankCopy("http://h/0")));
    // The second push makes index 1 the current entry, and the offsets in the table count from
    // there.
    ASSERT_TRUE(TBrowserWindow_PushHistory(fWindow, TankCopy("http://h/1#part")));
    TBrowserHistory* history = &fWindow->fHistory;
    {
        // The title goes on the older entry alone, so the current one shows what an untitled entry
        // answers. The pin ends with the block, before the history is queried.
        const THistoryEntryPin first = Entry(*history, TBrowserHistory_EntryAt(history, 0));
        first->fTitle = TankCopy("First");
        first->fTitleCharSet = 32;
    }
    // With index 1 current, -1 names index 0 and 0 names index 1. -2 would be index -1 and 1 would
    // be index 2, so both are refused. An entry without a title answers a nil title and charset
    // -1.
    const struct {
        int32_t n;
        bool found;
        const char* url;
        const char* fragment;
        const char* title;
        int32_t charset;
    } cases[] = {
        {-1, true, "http://h/0", "<none>", "First", 32},
        {0, true, "http://h/1", "part", "<none>", -1},
        {-2, false, "<none>", "<none>", "<none>", -7},
        {1, false, "<none>", "<none>", "<none>", -7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        TFixedString url = tova_handle_nil, fragment = tova_handle_nil;
        TString title = tova_vhandle_nil;
        // No found row expects -7, so reading it back after a refused offset shows that the
        // charset was not written.
        int32_t charset = -7;
        EXPECT_EQ(TBrowserHistory_EntryInfo(history, c.n, &url, nullptr, &fragment, nullptr, &title, &charset) != 0,
                  c.found);
        // Text also deletes what the query handed out, so these checks double as the cleanup of
        // the row.
        EXPECT_EQ(Text(url), c.url);
        EXPECT_EQ(Text(fragment), c.fragment);
        EXPECT_EQ(Text(title), c.title);
        EXPECT_EQ(charset, c.charset);
    }
    EXPECT_TRUE(TBrowserHistory_EntryInfo(history, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
        << "every out value may be left out";
}

// The host's step question tells the entry's URL, title and position when
// asked for them, and only whether the step exists when not.
TEST_F(HistoryInfoTest, TheStepQuestionHandsOutTheEntrysURLTitleAndPositionWhenAsked)
{
    ASSERT_TRUE(TBrowserWindow_PushHistory(fWindow, TankCopy("http://h/0")));
    ASSERT_TRUE(TBrowserWindow_PushHistory(fWindow, TankCopy("http://h/1")));
    ASSERT_TRUE(TBrowserWindow_PushHistory(fWindow, TankCopy("http://h/2")));
    TBrowserHistory* history = &fWindow->fHistory;
    // Index 1 of 0 to 2 leaves exactly one step to either side, so -2 and 2 are the nearest steps
    // that must fail.
    ASSERT_TRUE(TBrowserHistory_MoveTo(history, 1));
    {
        const THistoryEntryPin first = Entry(*history, TBrowserHistory_EntryAt(history, 0));
        first->fTitle = TankCopy("First");
        // The position goes with its fHasPosition mark. Entry 2 gets neither, and a query for it
        // answers -1.
        first->fPosY = 120;
        first->fHasPosition = tova_true;
    }
    const struct {
        int32_t steps;
        bool url, title;
        int32_t answer;
        const char* urlText;
        const char* titleText;
        int32_t position;
    } cases[] = {
        {-1, true, true, 1, "http://h/0", "First", 120},
        {-1, false, true, 1, "<none>", "First", 120},
        {1, true, false, 1, "http://h/2", "<none>", -1},
        {-2, true, true, 0, "<none>", "<none>", -7},
        {-1, false, false, 1, "<none>", "<none>", -7},  // no copies asked for: the position is not told either
        {2, false, false, 0, "<none>", "<none>", -7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        TFixedString url = tova_handle_nil;
        TString title = tova_vhandle_nil;
        // The preset keeps three outcomes apart: 120 is a saved position, -1 says that the entry
        // has none, and -7 means that nothing was written.
        int32_t position = -7;
        EXPECT_EQ(TBrowser_WindowHistoryCanBackForw(&fBrowser, fWindow, c.steps, c.url ? &url : nullptr,
                                                    c.title ? &title : nullptr, &position),
                  c.answer);
        EXPECT_EQ(Text(url), c.urlText);
        EXPECT_EQ(Text(title), c.titleText);
        EXPECT_EQ(position, c.position);
    }
    TFixedString url = tova_handle_nil;
    // Without a window the answer is 0 and the URL handle keeps its nil, so there is nothing to
    // delete.
    EXPECT_EQ(TBrowser_WindowHistoryCanBackForw(&fBrowser, nullptr, -1, &url, nullptr, nullptr), 0);
    EXPECT_EQ(url, tova_handle_nil);
}

// The entry keeps the fragment apart; the host's query still gets the
// step's text whole, from a buffer the entry keeps for it. An empty
// fragment stays with the URL, so that the text comes back as it was.
TEST_F(HistoryInfoTest, TheHostGetsTheURLJoinedWithTheFragmentTheEntryKeepsApart)
{
    ASSERT_TRUE(TBrowserWindow_PushHistory(fWindow, TankCopy("http://h/0#part")));
    ASSERT_TRUE(TBrowserWindow_PushHistory(fWindow, TankCopy("http://h/1#")));
    ASSERT_TRUE(TBrowserWindow_PushHistory(fWindow, TankCopy("http://h/2")));
    // Held to the end of the test, across the later pushes; those append behind index 2 and leave
    // this entry in place.
    const THistoryEntryPin first = Entry(fWindow->fHistory, TBrowserHistory_EntryAt(&fWindow->fHistory, 0));
    EXPECT_STREQ(first->fURL, "http://h/0");
    EXPECT_STREQ(first->fFragment, "part");
    const char* joined = TBrowserWindow_HistoryURL(fWindow, 0);
    EXPECT_STREQ(joined, "http://h/0#part");
    // This compares pointers, not text: a second call has to return the same buffer.
    EXPECT_EQ(TBrowserWindow_HistoryURL(fWindow, 0), joined) << "made once, kept by the entry";
    EXPECT_STREQ(TBrowserWindow_HistoryURL(fWindow, 1), "http://h/1#");
    EXPECT_EQ(Entry(fWindow->fHistory, TBrowserHistory_EntryAt(&fWindow->fHistory, 1))->fFragment, nullptr);
    EXPECT_STREQ(TBrowserWindow_HistoryURL(fWindow, 2), "http://h/2");
    // Indexes run from 0 to 2 here, so 3 is the first one past the end and gives null.
    EXPECT_EQ(TBrowserWindow_HistoryURL(fWindow, 3), nullptr);
    TFixedString url = tova_handle_nil, fragment = tova_handle_nil;
    ASSERT_TRUE(TBrowserHistory_EntryInfo(&fWindow->fHistory, -1, &url, nullptr, &fragment, nullptr, nullptr,
                                          nullptr));
    EXPECT_EQ(Text(url), "http://h/1");
    EXPECT_EQ(Text(fragment), "") << "present, and empty";
    // A step's text is compared with the entry's whole, without joining it.
    const struct {
        // The near misses are a lacking fragment, one cut short by a character, one longer by a
        // character, a '?' where the '#' belongs, and a shortened URL.
        const char* text;
        bool same;
    } texts[] = {{"http://h/0#part", true}, {"http://h/0", false}, {"http://h/0#par", false},
                 {"http://h/0#parts", false}, {"http://h/0?part", false}, {"http://h/", false}};
    for (const auto& t : texts)
        EXPECT_EQ(iTBrowserHistory_EntryURLIs(first.Get(), t.text, int32_t(std::strlen(t.text))) != 0, t.same) << t.text;
    EXPECT_TRUE(iTBrowserHistory_EntryURLIs(Entry(fWindow->fHistory, TBrowserHistory_EntryAt(&fWindow->fHistory, 2)).Get(), "http://h/2", 10));
    // A trailing '#' counts: the entry has no fragment, so the text with one character more is a
    // different address.
    EXPECT_FALSE(iTBrowserHistory_EntryURLIs(Entry(fWindow->fHistory, TBrowserHistory_EntryAt(&fWindow->fHistory, 2)).Get(), "http://h/2#", 11));
    // Two entries are the same page by URL and fragment both.
    ASSERT_TRUE(TBrowserWindow_PushHistory(fWindow, TankCopy("http://h/0#part")));
    ASSERT_TRUE(TBrowserWindow_PushHistory(fWindow, TankCopy("http://h/0#other")));
    ASSERT_TRUE(TBrowserWindow_PushHistory(fWindow, TankCopy("http://h/0")));
    const TBrowserHistory* history = &fWindow->fHistory;
    EXPECT_TRUE(iTBrowserHistory_SameEntryURL(first.Get(), Entry(*history, TBrowserHistory_EntryAt(history, 3)).Get()));
    EXPECT_FALSE(iTBrowserHistory_SameEntryURL(first.Get(), Entry(*history, TBrowserHistory_EntryAt(history, 4)).Get()));
    EXPECT_FALSE(iTBrowserHistory_SameEntryURL(first.Get(), Entry(*history, TBrowserHistory_EntryAt(history, 5)).Get()));
    // Asked in both orders, because a fragment on one side alone must make the pages differ
    // whichever entry comes first.
    EXPECT_FALSE(iTBrowserHistory_SameEntryURL(Entry(*history, TBrowserHistory_EntryAt(history, 5)).Get(), first.Get()));
    EXPECT_FALSE(iTBrowserHistory_SameEntryURL(first.Get(), Entry(*history, TBrowserHistory_EntryAt(history, 2)).Get()));
}

}  // namespace
