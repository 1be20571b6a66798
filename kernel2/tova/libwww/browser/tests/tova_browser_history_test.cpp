// The window history: entries kept, dropped and replaced as a window goes from
// page to page, and the form values a page gets back.
#include "tova/libwww/browser/tests/browser_history_test_support.h"
#include "tova/libwww/browser/tova_depot_form.h"

namespace browser_history_test {
namespace {

// Offsets are counted from the current entry, 0 being the page shown, negative ones older and
// positive ones newer. Visits 11 and 12 each push out the oldest entry, so pages 1 and 2 are gone
// and the head is 12 - 9 = 3.
TEST_F(BrowserHistoryTest, TwelvePagesKeepTheLastTen)
{
    char url[32];
    for (int i = 1; i <= 12; ++i) {
        std::snprintf(url, sizeof url, "http://a/%d", i);
        Visit(url);
    }
    EXPECT_EQ(fHistory->fLength, 10);
    EXPECT_EQ(UrlAt(0), "http://a/12");
    EXPECT_EQ(UrlAt(-9), "http://a/3") << "the head is the third page";
    // Ten steps back would be page 2, which was dropped; the lookup answers nil and does not
    // settle for the head.
    EXPECT_EQ(TBrowserHistory_CanBackForw(fHistory, -10), tova_pix_nil);
}

TEST_F(BrowserHistoryTest, ALinkAfterGoingBackDropsTheForwardEntries)
{
    for (const char* u : {"http://a/1", "http://a/2", "http://a/3", "http://a/4"})
        Visit(u);
    // After this move page 2 is current with 3 and 4 ahead of it. The next visit drops both, not
    // just the nearest, which leaves 1, 2 and 5.
    Move(-2, fRoot, Page("http://a/2", 0x10000));
    EXPECT_EQ(UrlAt(0), "http://a/2");
    EXPECT_EQ(UrlAt(1), "http://a/3");
    Visit("http://a/5");
    EXPECT_EQ(fHistory->fLength, 3);
    EXPECT_EQ(UrlAt(-1), "http://a/2");
    EXPECT_EQ(UrlAt(-2), "http://a/1");
    EXPECT_EQ(TBrowserHistory_CanBackForw(fHistory, 1), tova_pix_nil);
}

// What leaving a page for the next one does to the forward entries.
TEST_F(BrowserHistoryTest, TheNextDocumentDecidesWhetherTheEntryIsReplaced)
{
    // Every case ends with three entries, so the length alone cannot tell a replacement from a new
    // page; the neighbours do. A replacement turns 1, [2], 3 into 1, [next], 3, while a new page
    // turns it into 1, 2, [next]. The same URL fetched by GET replaces, until a fragment, a POST
    // or flag 0x400000 makes it a new page. A different URL replaces here only with flag 0x80000
    // or 0x20000000.
    struct Case {
        const char* next;
        const char* fragment;
        int32_t method;
        uint32_t flags;
        int32_t length;  // entries after the switch
        const char* forward;
        const char* back;
    } cases[] = {
        // Replaced: the forward entry stays, the left page is gone.
        {"http://a/2", nullptr, TOVA_CONTENT_METHOD_GET, 0, 3, "http://a/3", "http://a/1"},
        {"http://a/x", nullptr, TOVA_CONTENT_METHOD_GET, 0x80000, 3, "http://a/3", "http://a/1"},
        {"http://a/x", nullptr, TOVA_CONTENT_METHOD_GET, 0x20000000, 3, "http://a/3", "http://a/1"},
        // A new page: the forward entry goes.
        {"http://a/2", "top", TOVA_CONTENT_METHOD_GET, 0, 3, "<no entry>", "http://a/2"},
        {"http://a/2", nullptr, TOVA_CONTENT_METHOD_POST, 0, 3, "<no entry>", "http://a/2"},
        {"http://a/2", nullptr, TOVA_CONTENT_METHOD_GET, 0x400000, 3, "<no entry>", "http://a/2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.next) + " flags " + std::to_string(c.flags));
        // Each case needs an empty history and a blank pane, or the page shown by the case before
        // would take part in the first visit.
        TBrowserHistory_ClearAll(fHistory);
        Blank(fRoot);
        for (const char* u : {"http://a/1", "http://a/2", "http://a/3"})
            Visit(u);
        Move(-1, fRoot, Page("http://a/2", 0x10000));
        TContent* next = Page(c.next, c.flags, c.fragment);
        // The method has to be in place before Switch, the call in which the old page is left for
        // this one.
        next->fSpec->fMethod = c.method;
        Switch(fRoot, next);
        EXPECT_EQ(fHistory->fLength, c.length);
        EXPECT_EQ(UrlAt(1), c.forward);
        EXPECT_EQ(UrlAt(-1), c.back);
    }
}

// Leaving a page saves its latest position into its entry, unless the page's
// own load flags say it is left unsaved.
TEST_F(BrowserHistoryTest, LeavingAPageSavesItsPositionUnlessItsFlagsSayNot)
{
    // The entry is made while the position is 5, and the page is then scrolled to 30. With flags
    // 0, leaving it overwrites 5 with 30; with 0x20000000 on the page being left, the 5 from the
    // entry's making stays.
    for (const auto& [flags, kept] : {std::pair{0u, 30}, std::pair{0x20000000u, 5}}) {
        SCOPED_TRACE(flags);
        TBrowserHistory_ClearAll(fHistory);
        fRoot->fPageLayout.fScrollY = 5;
        Visit("http://a/1", flags);
        fRoot->fPageLayout.fScrollY = 30;
        Visit("http://a/2");
        Move(-1, fRoot, Page("http://a/1", 0x10000));
        // A move hands the saved position to the pane as a pending one, so that field is read here
        // and not fScrollY.
        EXPECT_EQ(fRoot->fPageLayout.fPendingY, kept);
    }
}

TEST_F(BrowserHistoryTest, AnEmptyHistoryRefreshesNothing)
{
    // Without a current entry there is nothing to save into: the update reports false and must
    // leave the history's bag without items.
    EXPECT_FALSE(TBrowserHistory_UpdateCurrent(fHistory));
    EXPECT_EQ(fHistory->fVarBag.fItems, 0);
}

TEST_F(BrowserHistoryTest, NoHistoriesKeepsNoEntries)
{
    // A limit of zero means that no entry is made, not that the number is unlimited; the current
    // entry stays nil after both visits.
    fHC->fMaxHistories = 0;
    Visit("http://a/1");
    Visit("http://a/2");
    EXPECT_EQ(fHistory->fLength, 0);
    EXPECT_EQ(fHistory->fCurrentEntry, tova_pix_nil);
}

// Gives a pane a form with known values. The pane's depot only points at fForm, which points into
// fInputs, whose select points into fOptions, so all three are fixture members that outlive the
// calls using them. FillForm must run after the switch to the form's page and before that page is
// left or its entry updated.
class BrowserHistoryFormTest : public BrowserHistoryTest {
protected:
    // The shown page's form store.
    void FillForm(TBrowserPane* pane)
    {
        fOptions[0] = TPageInputStore{TOVA_PAGEINPUT_OPTION, 0, 0, 0, tova_true, nullptr, 0};
        fOptions[1] = TPageInputStore{TOVA_PAGEINPUT_OPTION, 0, 0, TOVA_PAGEINPUT_STATE_SELECTED, tova_true, nullptr, 0};
        // The places in this array are the input indexes the tests ask for: 0 text, 1 password, 2
        // checkbox, 3 select with two options, 4 a second text. The 17 is the character set
        // expected back with "abc".
        fInputs[0] = TPageInputStore{TOVA_PAGEINPUT_TEXT, String_NewCS("abc"), 17, 0, tova_true, nullptr, 0};
        fInputs[1] = TPageInputStore{TOVA_PAGEINPUT_PASSWORD, String_NewCS("secret"), 0, 0, tova_true, nullptr, 0};
        fInputs[2] = TPageInputStore{TOVA_PAGEINPUT_CHECKBOX, 0, 0, TOVA_PAGEINPUT_STATE_CHECKED, tova_true, nullptr, 0};
        fInputs[3] = TPageInputStore{TOVA_PAGEINPUT_SELECT, 0, 0, 0, tova_true, fOptions, 2};
        fInputs[4] = TPageInputStore{TOVA_PAGEINPUT_TEXT, String_NewCS("xyz"), 0, 0, tova_true, nullptr, 0};
        fForm = TPageFormStore{fInputs, 5};
        pane->fPageDepot.fForms = &fForm;
        pane->fPageDepot.fFormCount = 1;
    }
    void TearDown() override
    {
        // The checkbox and the select have no string, hence the test for a value. The options are
        // not walked because FillForm gives them none.
        for (TPageInputStore& i : fInputs)
            if (i.fValue)
                tova2::tova_std_vhandle_free(i.fValue);
        BrowserHistoryTest::TearDown();
    }
    TPageInputStore fOptions[2]{};
    TPageInputStore fInputs[5]{};
    TPageFormStore fForm{};
};

TEST_F(BrowserHistoryFormTest, AfterBackTheFormGetsItsValuesButNoPassword)
{
    Switch(fRoot, Page("http://a/form"));
    FillForm(fRoot);
    Visit("http://a/next");
    Move(-1, fRoot, Page("http://a/form", 0x10000 | 0x1400));
    // The mark goes on the content the move has just brought in, so it can only be set after Move;
    // set earlier, it would be on the page that was left.
    fRoot->fContent->fBrowserWords->fKeptFormData = tova_true;

    TPageInputStore text{TOVA_PAGEINPUT_TEXT, 0, 0, 0, tova_true, nullptr, 0};
    TPageInputStore password{TOVA_PAGEINPUT_PASSWORD, String_NewCS("typed"), 0, 0, tova_true, nullptr, 0};
    TPageInputStore check{TOVA_PAGEINPUT_CHECKBOX, 0, 0, 0, tova_true, nullptr, 0};
    TPageInputStore option{TOVA_PAGEINPUT_OPTION, 0, 0, 0, tova_true, nullptr, 0};
    // The last three arguments are the form, the input within it and the option within a select;
    // the option is 0 for other controls.
    EXPECT_TRUE(TBrowserHistory_RestoreInput(fHistory, fRoot, &text, 0, 0, 0));
    EXPECT_EQ(Text(text.fValue), "abc");
    EXPECT_EQ(text.fCharSet, 17);
    // True does not promise a text: the password control is matched, yet its "typed" is replaced
    // by an empty value.
    EXPECT_TRUE(TBrowserHistory_RestoreInput(fHistory, fRoot, &password, 0, 1, 0));
    EXPECT_EQ(Text(password.fValue), "") << "a typed password is never kept";
    EXPECT_TRUE(TBrowserHistory_RestoreInput(fHistory, fRoot, &check, 0, 2, 0));
    EXPECT_EQ(check.fState, TOVA_PAGEINPUT_STATE_CHECKED);
    EXPECT_TRUE(TBrowserHistory_RestoreInput(fHistory, fRoot, &option, 0, 3, 1));
    EXPECT_EQ(option.fState, TOVA_PAGEINPUT_STATE_SELECTED);
    // The record still holds the selected state from option 1. Option 0 must bring it back to 0,
    // which shows that a restore overwrites the state and does not merely add bits.
    EXPECT_TRUE(TBrowserHistory_RestoreInput(fHistory, fRoot, &option, 0, 3, 0));
    EXPECT_EQ(option.fState, 0u);
    EXPECT_FALSE(TBrowserHistory_RestoreInput(fHistory, fRoot, &check, 0, 0, 0)) << "the stored type differs";
    for (TString s : {text.fValue, password.fValue})
        tova2::tova_std_vhandle_free(s);
}

// The depot's controls take the history's values as they are made; a
// password never does.
TEST_F(BrowserHistoryFormTest, NewControlsTakeTheHistorysValues)
{
    Switch(fRoot, Page("http://a/form"));
    FillForm(fRoot);
    Visit("http://a/next");
    Move(-1, fRoot, Page("http://a/form", 0x10000 | 0x1400));
    fRoot->fContent->fBrowserWords->fKeptFormData = tova_true;
    // A depot separate from the pane's own, tied to it through fPane, so that controls made here
    // can find the history of the page shown.
    TPageDepot depot{};
    ASSERT_TRUE(TTree_Init(&depot.fTree));
    depot.fPane = fRoot;
    depot.fFormRoot = TTree_AddZeroNode(&depot.fTree, 4);
    ASSERT_TRUE(TPageDepot_FormsInitialize(&depot));
    TPageInputInfo info;
    const int32_t types[] = {TOVA_PAGEINPUT_TEXT, TOVA_PAGEINPUT_PASSWORD, TOVA_PAGEINPUT_CHECKBOX};
    tova_pix made[3];
    // The controls are made in the order of the stored form's first three inputs, since they carry
    // no name to be matched by.
    for (int i = 0; i < 3; ++i) {
        TPageInputInfo_Initialize(&info, tova_pix_nil, 0);
        info.fInputType = types[i];
        // Each control also brings a value from the page, so the text read back tells its source:
        // "abc" is from the history, "page" from the page itself.
        info.fValue = {"page", 4};
        made[i] = TPageInput_New(&depot, &info);
    }
    TPageInput rec;
    ASSERT_TRUE(TPageDepot_ReadPageInput(&depot, made[0], &rec));
    EXPECT_EQ(Text(rec.uCommon.fValue), "abc");
    EXPECT_EQ(rec.uCommon.fCharset, 17);
    EXPECT_TRUE(rec.uCommon.fFlag & TOVA_PAGEINPUT_FLAG_RESTORED);
    ASSERT_TRUE(TPageDepot_ReadPageInput(&depot, made[1], &rec));
    // Here the password keeps the page's own value and is not marked as restored, whereas a direct
    // RestoreInput call empties it.
    EXPECT_EQ(Text(rec.uCommon.fValue), "page");
    EXPECT_FALSE(rec.uCommon.fFlag & TOVA_PAGEINPUT_FLAG_RESTORED);
    ASSERT_TRUE(TPageDepot_ReadPageInput(&depot, made[2], &rec));
    EXPECT_TRUE(rec.uCommon.fFlag & TOVA_PAGEINPUT_FLAG_CHECKED);
    // The forms are tidied while the tree holding their root node still has its memory; only then
    // is that memory released.
    TPageDepot_TidyForms(&depot);
    TMemNode_Done(&depot.fTree.fBag.fNode);
}

TEST_F(BrowserHistoryFormTest, NothingIsRestoredIntoAPageNotLoadedFromHistory)
{
    Switch(fRoot, Page("http://a/form"));
    FillForm(fRoot);
    fRoot->fContent->fBrowserWords->fKeptFormData = tova_true;
    // The entry is refreshed with the form attached and the page carries the kept mark, yet the
    // restore is refused, because the page was shown by a plain switch without a history load
    // flag.
    TBrowserHistory_UpdateCurrent(fHistory);
    TPageInputStore text{TOVA_PAGEINPUT_TEXT, 0, 0, 0, tova_true, nullptr, 0};
    EXPECT_FALSE(TBrowserHistory_RestoreInput(fHistory, fRoot, &text, 0, 0, 0));
    EXPECT_EQ(text.fValue, tova_vhandle_nil);
}

TEST_F(BrowserHistoryFormTest, AFormTextBudgetKeepsTheFirstValueAndTellsOnce)
{
    // The budget covers the page's texts together: "abc" takes 3 of the 5 characters, and "xyz"
    // would bring the sum to 6. The second value is dropped whole, not cut to the 2 characters
    // left, though its restore still returns true.
    fHC->fMaxFormText = 5;
    Switch(fRoot, Page("file:///form"));
    FillForm(fRoot);
    Visit("file:///next");
    Move(-1, fRoot, Page("file:///form", 0x10000));
    TPageInputStore first{TOVA_PAGEINPUT_TEXT, 0, 0, 0, tova_true, nullptr, 0};
    TPageInputStore second{TOVA_PAGEINPUT_TEXT, 0, 0, 0, tova_true, nullptr, 0};
    EXPECT_TRUE(TBrowserHistory_RestoreInput(fHistory, fRoot, &first, 0, 0, 0));
    EXPECT_TRUE(TBrowserHistory_RestoreInput(fHistory, fRoot, &second, 0, 4, 0));
    EXPECT_EQ(Text(first.fValue), "abc");
    EXPECT_EQ(Text(second.fValue), "") << "3 + 3 characters exceed 5";
    EXPECT_EQ(Notices(1, 8), 1) << "one notice for the page, though it was saved twice";
    for (TString s : {first.fValue, second.fValue})
        tova2::tova_std_vhandle_free(s);
}

}  // namespace
}  // namespace browser_history_test

namespace browser_history_test {
namespace {

TEST_F(BrowserHistoryTest, ClearDropsTheChosenSides)
{
    struct Case {
        // The sides to drop. The current entry belongs to neither, so it survives even when both
        // are set.
        tova_bool back, forward;
        const char* oldest;
        const char* newest;
    } cases[] = {
        {tova_true, tova_false, "http://a/2", "http://a/3"},
        {tova_false, tova_true, "http://a/1", "http://a/2"},
        {tova_true, tova_true, "http://a/2", "http://a/2"},
        {tova_false, tova_false, "http://a/1", "http://a/3"},
    };
    for (const Case& c : cases) {
        TBrowserHistory_ClearAll(fHistory);
        Blank(fRoot);
        for (const char* u : {"http://a/1", "http://a/2", "http://a/3"})
            Visit(u);
        // Standing on page 2 leaves one entry on each side, so each flag has something to drop.
        Move(-1, fRoot, Page("http://a/2", 0x10000));
        TBrowserHistory_Clear(fHistory, c.back, c.forward);
        EXPECT_EQ(UrlAt(0), "http://a/2");
        std::string oldest = UrlAt(0), newest = UrlAt(0);
        for (int32_t n = -1; UrlAt(n) != "<no entry>"; --n)
            oldest = UrlAt(n);
        for (int32_t n = 1; UrlAt(n) != "<no entry>"; ++n)
            newest = UrlAt(n);
        EXPECT_EQ(oldest, c.oldest);
        EXPECT_EQ(newest, c.newest);
    }
}

TEST_F(BrowserHistoryTest, AnEntryTakesTheTitleAndItsCharacterSet)
{
    Visit("http://a/1");
    TFixedString url;
    TString title;
    int32_t charset = 0;
    ASSERT_TRUE(TBrowserHistory_EntryInfo(fHistory, 0, &url, &title, &charset));
    EXPECT_EQ(title, tova_vhandle_nil);
    EXPECT_EQ(charset, -1) << "no title yet";
    // EntryInfo hands the URL and the title to the caller, who has to free both after each call.
    TFixedString_Delete(url);
    Visit("http://a/2");
    TBrowserPane_SetTitle(fRoot, "Top", 0);
    fRoot->fDocChain.fCharSet = 7;
    // This query is more than a read: it fixes "Top" and character set 7 in the entry. It has to
    // come before the next SetTitle, which then no longer changes what the entry holds, nor does
    // leaving the page.
    ASSERT_TRUE(TBrowserHistory_EntryInfo(fHistory, 0, &url, &title, &charset));
    TFixedString_Delete(url);
    tova2::tova_std_vhandle_free(title);
    TBrowserPane_SetTitle(fRoot, "Later", 0);
    Visit("http://a/3");
    ASSERT_TRUE(TBrowserHistory_EntryInfo(fHistory, -1, &url, &title, &charset));
    EXPECT_EQ(Text(title), "Top") << "taken when it was first asked for";
    EXPECT_EQ(charset, 7);
    TFixedString_Delete(url);
    tova2::tova_std_vhandle_free(title);
    // A move back gives the root pane the entry's title.
    Move(-1, fRoot, Page("http://a/2", 0x10000));
    // The pane's last title was "Later", so "Top" can only have come from the entry, and its
    // character set 7 came along.
    EXPECT_STREQ(fRoot->fTitle, "Top");
    EXPECT_EQ(gTitleValue, 7);
}

TEST_F(BrowserHistoryTest, AnInclusionOrAViewerWindowAddsNoEntry)
{
    Visit("http://a/1");
    TContent* inclusion = Page("http://a/part");
    inclusion->fBy |= TOVA_CONTENT_BY_INCLUSION;
    Switch(fRoot, inclusion);
    EXPECT_EQ(fHistory->fLength, 1);
    // The flag is set once the history holds an entry, so the unchanged length shows that the
    // visit added none and also that the existing one was kept.
    fWindow->fWindowFlag |= TOVA_BRWIN_FLAG_VIEWER;
    Visit("http://a/2");
    EXPECT_EQ(fHistory->fLength, 1);
}

// A frame set that its page recreates: the new frames are bound to the stored
// nodes and each is loaded from its node.
TEST_F(BrowserHistoryTest, NewFramesAreBoundToTheirNodesAndLoadedFromThem)
{
    FrameSetShown("http://a/right");
    TBrowserHistory_PaneAdd(fHistory, fRoot);
    TBrowserHistory_UpdateCurrent(fHistory);
    // The page makes its frames again.
    TBrowserPane* fresh[2] = {Child(fRoot), Child(fRoot)};
    // The new frames are linked behind the old ones. Moving the head to the first new frame and
    // cutting the chain after the last old one separates the two lists, so that deleting the old
    // panes cannot run on into the new.
    fRoot->fFirstChild = fresh[0];
    fFrame[1]->fNext = nullptr;
    for (TBrowserPane* old : fFrame)
        TBrowserPane_DeleteTree(old, TOVA_PANE_RESET_DELETE);
    EXPECT_EQ(TBrowserHistory_LoadSubPane(fHistory, fresh[1], 0x10000, 0, 0), TOVA_E_NOTFOUND) << "not bound yet";
    TBrowserHistory_BindSubPaneNodes(fHistory, fRoot);
    // The second frame is loaded first on purpose: the queue must then hold right before left,
    // which shows that each frame got its own node whatever the order of the calls.
    EXPECT_EQ(TBrowserHistory_LoadSubPane(fHistory, fresh[1], 0x10000, 5, 6), TOVA_E_OK);
    EXPECT_EQ(TBrowserHistory_LoadSubPane(fHistory, fresh[0], 0x10000, 5, 6), TOVA_E_OK);
    TBrowserCommand command;
    int32_t loads = 0;
    for (int32_t i = 0; TBrowser_CommandPeek(&fBrowser, i, &command); ++i)
        if (command.fCode == TOVA_BROWSER_CMD_LOAD) {
            EXPECT_EQ(Text(command.fLoad.fContentRequest.fURL), loads == 0 ? "http://a/right" : "http://a/left");
            EXPECT_EQ(command.fLoad.fArgs[0], 5);
            ++loads;
        }
    EXPECT_EQ(loads, 2) << "posted as load requests";
    // A pane outside the window's tree was never bound to a node, so it is refused in the same way
    // as an unbound frame.
    TBrowserPane stranger{};
    EXPECT_EQ(TBrowserHistory_LoadSubPane(fHistory, &stranger, 0x10000, 0, 0), TOVA_E_NOTFOUND);
    // Fetching takes the command off the queue, so index 0 is the next one each time; the fetched
    // command is then released.
    while (TBrowser_CommandNum(&fBrowser) > 0)  // they name the panes of this test
        TBrowserCommand_Release(TBrowser_CommandFetch(&fBrowser, 0));
}

}  // namespace
}  // namespace browser_history_test

namespace browser_history_test {
namespace {

// The notify procedure gets no parameter of the test's own, so the notices go into a global, which
// each use has to clear first.
std::vector<int32_t> gNotices;
int32_t RecordNotice(TBrowserHistory*, int32_t what)
{
    gNotices.push_back(what);
    return 0;
}

TEST_F(BrowserHistoryTest, TheNotifyProcedureHearsAddsAndMoves)
{
    gNotices.clear();
    fHC->fNotifyProc = RecordNotice;
    Visit("http://a/1");
    Visit("http://a/2");
    // An added entry is reported as 0 and a move as 1.
    EXPECT_EQ(gNotices, (std::vector<int32_t>{0, 0}));
    gNotices.clear();
    ASSERT_TRUE(TBrowserHistory_BackForw(fHistory, -1, 1, 0, 0));
    ASSERT_TRUE(Answer(tova_true));
    EXPECT_EQ(gNotices, (std::vector<int32_t>{1, 1})) << "when the move starts and when it is carried out";
}

// Trimming stops at the current entry's predecessor while forward entries are kept.
TEST_F(BrowserHistoryTest, TrimmingKeepsThePageBeforeTheCurrentOne)
{
    fHC->fMaxHistories = 3;
    for (const char* u : {"http://a/1", "http://a/2", "http://a/3"})
        Visit(u);
    Move(-1, fRoot, Page("http://a/2", 0x10000));
    // The visit gives 1, 2, [x], 3, one over the limit of 3, and the head, page 1, is dropped.
    Visit("http://a/x", 0x40000);  // keeps the forward entries
    EXPECT_EQ(fHistory->fLength, 3);
    EXPECT_EQ(UrlAt(-1), "http://a/2");
    EXPECT_EQ(UrlAt(1), "http://a/3");
    // The visit gives 2, x, [y], 3. Page 2 goes, but then x is both the head and the entry before
    // the current one, so trimming stops with three entries in spite of a limit of 1.
    fHC->fMaxHistories = 1;
    Visit("http://a/y", 0x40000);
    EXPECT_EQ(fHistory->fLength, 3) << "the head is the current entry's predecessor";
    EXPECT_EQ(UrlAt(-1), "http://a/x");
    EXPECT_EQ(UrlAt(1), "http://a/3");
}

TEST_F(BrowserHistoryTest, AFrameThatIsGoneLeavesTheCurrentTree)
{
    FrameSetShown("http://a/right");
    TBrowserHistory_PaneAdd(fHistory, fRoot);
    const tova_pix root = history_detail::RootOf(fHistory, fHistory->fCurrentEntry);
    // Within the entry's tree, node 1 stands for the first frame and node 2 for the second.
    ASSERT_NE(history_detail::NodeAt(fHistory, root, 2), tova_pix_nil);
    // The frame is unlinked from its sibling before it is deleted, or the next walk over the
    // frames would reach a deleted pane.
    fFrame[0]->fNext = nullptr;
    TBrowserPane_DeleteTree(fFrame[1], TOVA_PANE_RESET_DELETE);
    ASSERT_TRUE(TBrowserHistory_UpdateCurrent(fHistory));
    EXPECT_NE(history_detail::NodeAt(fHistory, root, 1), tova_pix_nil);
    EXPECT_EQ(history_detail::NodeAt(fHistory, root, 2), tova_pix_nil);
    // This reset takes the remaining frame away but leaves the root pane in use, so the next
    // update finds a page without frames and drops node 1 too.
    TBrowserPane_DeleteTree(fRoot, TOVA_PANE_RESET_RELAYOUT);
    ASSERT_TRUE(TBrowserHistory_UpdateCurrent(fHistory));
    EXPECT_EQ(history_detail::NodeAt(fHistory, root, 1), tova_pix_nil);
}

}  // namespace
}  // namespace browser_history_test
