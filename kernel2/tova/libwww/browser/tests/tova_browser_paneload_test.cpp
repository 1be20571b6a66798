// Pane loading: links and their requests, same-document jumps, the pending
// content and the switch, the page build's steps and stopping.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/generation.h"
#include "tova/libwww/browser/tests/browser_pane_test_support.h"
#include "tova/libwww/browser/tova_page_depot_event.h"
#include "tova/libwww/browser/tova_pane_localparam.h"
#include "tova/libwww/layout/tova_layout_neighbours.h"

using namespace browser_pane_test;

namespace {

constexpr int32_t kOtherMime = 20;  // a type that is not rebuilt for a fragment
// The choice of parser handed to TBrowserPane_SwitchContent, which takes it as a pair of words
// with the parser first.
constexpr intptr_t kHTML[2] = {TOVA_PARSER_HTML, 0};

// Fixture for the path of a load: a request opened on a pane makes its pending content,
// fNextContent; the switch moves that to fContent; further progress steps build the page until
// fDocumentProgressCount is back at 0. The tests follow this through the commands left in the
// browser's queue, where a document state of 0 is a start and 2 an end.
class PaneLoadTest : public PaneTest {
protected:
    void TearDown() override
    {
        // The requests hold string handles, so they are cleared before the base fixture goes.
        // Slots that were not used are value-initialized and can be cleared like the others.
        for (TContentRequest& r : fRequests)
            TContentRequest_Clear(&r);
        PaneTest::TearDown();
    }
    // Hands out one of eight slots, which stays valid until the tear-down. A ninth request is
    // reported as a failure, and the remainder keeps the index inside the array even then. The
    // fragment is stored with its "#" in front, as "part" becomes "#part".
    TContentRequest& Request(const char* url, const char* fragment = nullptr)
    {
        EXPECT_LT(fUsed, 8);
        TContentRequest& r = fRequests[fUsed++ % 8];
        r = TContentRequest{};
        r.fURL = FixedString_NewCS(url);
        if (fragment)
            r.fFragment = String_NewCS((std::string("#") + fragment).c_str());
        return r;
    }
    // The root shows the URL's document, its end already counted.
    TContent* Showing(const char* url, int32_t mime = TOVA_MIME_TEXT_HTML)
    {
        // The content is put into the pane directly, without a load, and marked done and counted
        // so that the window's progress doesn't wait for it. Whatever fContent pointed to is
        // overwritten without a release, so a test that calls this again must empty the pane
        // first.
        const TFixedString fixed = FixedString_NewCS(url);
        TContent* content = TBrowserContent_NewForURL(nullptr, fixed, mime, 0);
        TFixedString_Delete(fixed);
        TContentSpec_ChangeFlag(content->fSpec, TOVA_SPEC_DONE, 1);
        fRoot->fContent = content;
        fRoot->fPaneFlag |= TOVA_PANE_CONTENT_COUNTED;
        fRoot->fDocChain.fParser = TOVA_PARSER_HTML;
        return content;
    }
    // Steps the root until the window's document is done; the steps taken.
    int Build()
    {
        int steps = 0;
        // The limit of ten steps keeps a document that never ends from hanging the test; a result
        // of 10 means it didn't finish. A progress result of 2 says that the pending content is
        // ready, and the caller then has to do the switch.
        for (; steps < 10 && fWindow->fDocumentProgressCount != 0; ++steps) {
            int32_t out = 0;
            if (TBrowserPane_Progress(fRoot, &out) == 2) {
                EXPECT_EQ(TBrowserPane_SwitchContent(fRoot, kHTML), 0);
            }
        }
        return steps;
    }
    TContentRequest fRequests[8]{};
    int fUsed = 0;
};

TEST_F(PaneLoadTest, ALinkInAViewerWindowPostsTheViewerCommandAndLoadsNothing)
{
    // In a viewer window the link is passed on as a deferred location. The call still returns
    // true, since the link was handled, but no document is started and the count stays at 0.
    fWindow->fWindowFlag |= TOVA_BRWIN_FLAG_VIEWER;
    EXPECT_TRUE(TBrowserPane_LoadRequest(fRoot, fRoot, &Request("http://h/next")));
    EXPECT_EQ(Queued(TOVA_BROWSER_CMD_DEFERRED_LOCATION).size(), 1u);
    EXPECT_TRUE(Queued(TOVA_BROWSER_CMD_LOAD).empty());
    EXPECT_EQ(fWindow->fDocumentProgressCount, 0);
}

TEST_F(PaneLoadTest, ALinkPostsTheLoadCommandAndStartsTheDocument)
{
    TContentRequest& r = Request("http://h/next");
    EXPECT_TRUE(TBrowserPane_LoadRequest(fRoot, fRoot, &r));
    EXPECT_EQ(Queued(TOVA_BROWSER_CMD_LOAD).size(), 1u);
    EXPECT_EQ(fWindow->fDocumentProgressCount, 1);
    EXPECT_EQ(DocStates(), std::vector<int32_t>{0});
    // The load command has only been queued so far. Cancelling it must also take back the document
    // start counted for it, or the window would show progress for ever.
    TBrowser_CancelWindowCommands(&fBrowser, fWindow);
    EXPECT_EQ(fWindow->fDocumentProgressCount, 0);
}

TEST_F(PaneLoadTest, ADeletedWindowLeavesNoNoticeForItselfInTheQueue)
{
    TBrowserWindow* window = NewWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(TBrowserPane_LoadRequest(window->fRootPane, window->fRootPane, &Request("http://h/next")));
    // The start's progress notice is the queue's to keep or cancel; the tear-down adds none.
    const size_t progress = Queued(TOVA_BROWSER_CMD_PROGRESS).size();
    TBrowserWindow_Delete(window);
    EXPECT_EQ(Queued(TOVA_BROWSER_CMD_PROGRESS).size(), progress);
    // A queued command holds a plain pointer to its window, so a notice left for the deleted one
    // would point to freed memory.
    for (const TBrowserCommand& c : Queued(TOVA_BROWSER_CMD_WINDOW_DOC_STATE))
        EXPECT_NE(c.fWindow.fWindow, window);
}

TEST_F(PaneLoadTest, TheRequestCarriesWhatThePaneDoesNotSend)
{
    // Bit 27 says that the referer is not sent, bit 28 that cookies are not. With cookies alone
    // switched on the request carries bit 27; with the referer alone it carries bit 28, and bit 30
    // comes from the window flag in that row.
    struct {
        uint32_t flag_a, window_flag, by;
    } cases[] = {
        {TOVA_SETTINGS_SEND_COOKIES | TOVA_SETTINGS_SEND_REFERER, 0, 0},
        {TOVA_SETTINGS_SEND_COOKIES, 0, 1u << 27},
        {TOVA_SETTINGS_SEND_REFERER, TOVA_BRWIN_FLAG_REQUEST_BIT30, (1u << 28) | (1u << 30)},
        {0, 0, (1u << 27) | (1u << 28)},
    };
    for (const auto& c : cases) {
        fRoot->fSettings.fFlagA = c.flag_a;
        fWindow->fWindowFlag = c.window_flag;
        TContentRequest r{};
        // Both bits are set beforehand, so the first row also shows that they are cleared when the
        // pane does send cookies and referer. Setting bits alone would not pass.
        r.fFlags = (1u << 27) | (1u << 28);
        TBrowserPane_PrepareRequest(fRoot, &r);
        EXPECT_EQ(r.fFlags, c.by) << c.flag_a;
    }
}

TEST_F(PaneLoadTest, AFragmentLinkChangesOnlyTheFragmentAndLoadsNothing)
{
    const int32_t settles = TPageDepot_StandInSettles();
    // The two types take different ways. For the first, the page stays and is positioned at the
    // fragment at once; the WML document is built again. In both the content object stays the same
    // and no pending content is made.
    for (const int32_t mime : {kOtherMime, int32_t(TOVA_MIME_WML)}) {
        TContent* content = Showing("http://h/page", mime);
        ASSERT_TRUE(TPageLayout_Start(&fRoot->fPageLayout));
        EXPECT_TRUE(TBrowserPane_OpenContentRequest(fRoot, &Request("http://h/page", "part")));
        EXPECT_EQ(fRoot->fNextContent, nullptr);
        EXPECT_EQ(fRoot->fContent, content);
        EXPECT_EQ(FragmentOf(content), "#part");
        EXPECT_TRUE(Queued(TOVA_BROWSER_CMD_CONTENT_ERROR).empty());
        const auto notices = Queued(TOVA_BROWSER_CMD_PANE_DOC_STATE);
        ASSERT_FALSE(notices.empty());
        EXPECT_EQ(notices.back().fPaneState.fState, 1);
        TBrowserPane_DeleteTree(fRoot, TOVA_PANE_RESET_NEW_CONTENT);
    }
    // The settle count runs on across tests, so the difference is taken. It rises by one for two
    // jumps, because the rebuilt document is not positioned in this step. Both jumps add a history
    // entry.
    EXPECT_EQ(TPageDepot_StandInSettles() - settles, 1) << "positioned at the fragment once";
    EXPECT_EQ(fWindow->fHistory.fLength, 2);
    // The rebuilt document counted its content and its page, and the reset ended both.
    EXPECT_EQ(DocStates(), (std::vector<int32_t>{0, 2}));
}

// The type decided from a response's bytes is read with the browser's own
// registry: an HTML body is HTML, and only the types flagged for it (WML)
// are rebuilt for a fragment link.
TEST_F(PaneLoadTest, AResponseIsReadAsTheTypeItsBytesShow)
{
    struct Row {
        const char* body;
        const char* type;
        uint32_t flags;
        bool rebuilt;
    };
    const Row rows[] = {
        {"<html><body><p>text</p></body></html>", "text/html", TOVA_MIMEFLAG_HTML, false},
        {"<?xml version=\"1.0\"?>\n<wml><card id=\"a\"/></wml>", "text/vnd.wap.wml", TOVA_MIMEFLAG_WML, true},
    };
    for (const Row& row : rows) {
        // The content begins with its type undecided, and the bytes written next are all the
        // sniffing has to go by.
        TContent* content = Showing("http://h/page", TOVA_MIME_UNDECIDED);
        ASSERT_TRUE(TContent_WriteText(content, row.body, int32_t(std::strlen(row.body))));
        TContentSpec_SniffType(content->fSpec);
        const int32_t type = TContent_ContentType(content);
        EXPECT_STREQ(MIMEInfo_IDToCS(&fBrowser.fMIMEInfo, type), row.type);
        EXPECT_EQ(MIMEInfo_IDFlags(&fBrowser.fMIMEInfo, type, row.flags), row.flags) << row.type;
        ASSERT_TRUE(TPageLayout_Start(&fRoot->fPageLayout));
        const size_t states = DocStates().size();
        EXPECT_TRUE(TBrowserPane_OpenContentRequest(fRoot, &Request("http://h/page", "part")));
        EXPECT_EQ(fRoot->fContent, content);
        // A rebuild can be told by new document state notices, as the content pointer stays the
        // same in both rows.
        EXPECT_EQ(DocStates().size() > states, row.rebuilt) << row.type;
        TBrowserPane_DeleteTree(fRoot, TOVA_PANE_RESET_NEW_CONTENT);
    }
}

// One row for the check. The URL, fragment, method, post body, flags in by and extra word go into
// the request; before_post and repost describe the content already shown. A null body means that
// none is set.
struct SameDocumentCase {
    const char* name;
    const char* url;
    const char* fragment;
    int32_t method;
    const char* post;
    const char* before_post;
    uint32_t by;
    intptr_t extra_word;
    int32_t repost;
    bool jump;
};

class SameDocumentTest : public PaneLoadTest, public ::testing::WithParamInterface<SameDocumentCase> {};

TEST_P(SameDocumentTest, OnlyTheVerySameRequestWithAFragmentJumps)
{
    const SameDocumentCase& c = GetParam();
    // The shown document has the fixed URL, except for a file row, where it gets the row's own
    // URL. A row with another http URL therefore asks for a different document. The type is one
    // that isn't rebuilt, which selects the strict comparison.
    TContent* content = Showing(std::strncmp(c.url, "file", 4) == 0 ? c.url : "http://h/page", kOtherMime);
    if (c.before_post) {
        content->fSpec->fBody = String_NewCS(c.before_post);
        content->fSpec->fBodyLength = int32_t(std::strlen(c.before_post));
    }
    content->fBrowserWords->fRequest.fRepost = c.repost;
    TContentRequest& r = Request(c.url, c.fragment);
    r.fMethod = c.method;
    if (c.post) {
        r.fBody = String_NewCS(c.post);
        r.fBodyLength = int32_t(std::strlen(c.post));
    }
    r.fFlags = c.by;
    r.fExtraWord = c.extra_word;
    EXPECT_EQ(TBrowserPane_IsFragmentJump(fRoot, &r), c.jump ? 1 : 0);
}

constexpr int32_t P = TOVA_CONTENT_METHOD_POST;
// Get, File and SamePost jump, and the other rows differ from one of them in a detail. LongerPost
// has the same first three bytes as the shown body, so the length has to be compared too. File
// jumps although only the request has a body; the same difference over http, in FirstPost, does
// not.
INSTANTIATE_TEST_SUITE_P(
    Requests, SameDocumentTest,
    ::testing::Values(SameDocumentCase{"Get", "http://h/page", "a", 0, nullptr, nullptr, 0, 0, 0, true},
                      SameDocumentCase{"NoFragment", "http://h/page", nullptr, 0, nullptr, nullptr, 0, 0, 0, false},
                      SameDocumentCase{"OtherURL", "http://h/other", "a", 0, nullptr, nullptr, 0, 0, 0, false},
                      SameDocumentCase{"Reload", "http://h/page", "a", 0, nullptr, nullptr, 0x80000, 0, 0, false},
                      SameDocumentCase{"Excluded", "http://h/page", "a", 0, nullptr, nullptr, 0, 1, 0, false},
                      SameDocumentCase{"File", "file:///x.html", "a", P, "d", nullptr, 0, 0, 0, true},
                      SameDocumentCase{"SamePost", "http://h/page", "a", P, "k=v", "k=v", 0, 0, 0, true},
                      SameDocumentCase{"OtherPost", "http://h/page", "a", P, "k=w", "k=v", 0, 0, 0, false},
                      SameDocumentCase{"LongerPost", "http://h/page", "a", P, "k=vv", "k=v", 0, 0, 0, false},
                      SameDocumentCase{"FirstPost", "http://h/page", "a", P, "k=v", nullptr, 0, 0, 0, false},
                      SameDocumentCase{"Reposted", "http://h/page", "a", P, "k=v", "k=v", 0, 0, 1, false},
                      SameDocumentCase{"History", "http://h/page", "a", 0, nullptr, nullptr, TOVA_CONTENT_BY_HISTORY,
                                       0, 0, false}),
    [](const ::testing::TestParamInfo<SameDocumentCase>& param) { return std::string(param.param.name); });

TEST_F(PaneLoadTest, ARebuiltDocumentJumpsForAnyFragmentOfTheSameURL)
{
    // For a rebuilt type the rules are looser. The fragment may be part of the URL or separate,
    // and flag 0x80000, which rules out a jump in the table above, doesn't here. The page2 and pag
    // rows catch a comparison that stops at the end of the shorter URL.
    struct {
        const char* url;
        const char* fragment;
        const char* before;  // the fragment the content has
        uint32_t by;
        bool jump;
    } cases[] = {
        {"http://h/page", "a", "", 0, true},          {"http://h/page#b", nullptr, "b", 0, true},
        {"http://h/page2", "a", "", 0, false},        {"http://h/pag", "a", "", 0, false},
        {"http://h/page", nullptr, "", 0, false},     {"http://h/page", "a", "", 0x40000, false},
        {"http://h/page", "a", "", 0x800, false},     {"http://h/page", "a", "", 0x80000, true},
        {"http://h/page", "", "", 0, false},  // a bare "#" is no fragment
    };
    TContent* content = Showing("http://h/page#x", TOVA_MIME_WML);  // a type rebuilt for a fragment
    for (const auto& c : cases) {
        // The shown content's fragment is set anew for each row, so a row doesn't depend on the
        // one before. An empty one is stored as no text at all, without a "#".
        const std::string before = *c.before ? std::string("#") + c.before : std::string();
        ASSERT_TRUE(TContent_StoreFragmentSS(content, before.data(), int32_t(before.size()), 0));
        TContentRequest r{};
        r.fURL = FixedString_NewCS(c.url);
        if (c.fragment)
            r.fFragment = String_NewCS((std::string("#") + c.fragment).c_str());
        r.fFlags = c.by;
        EXPECT_EQ(TBrowserPane_IsFragmentJump(fRoot, &r) != 0, c.jump) << c.url << " " << c.by;
        TContentRequest_Clear(&r);
    }
}

TEST_F(PaneLoadTest, AHistoryRequestDefersTheSameDocumentCheck)
{
    Showing("http://h/page", kOtherMime);
    TContentRequest& r = Request("http://h/page", "a");
    r.fFlags = TOVA_CONTENT_BY_HISTORY;
    EXPECT_FALSE(TBrowserPane_IsFragmentJump(fRoot, &r));
    // The answer is no, but the flag on the pending side records that the question is still open.
    // With the flag already on the pane, the second call answers no as well.
    EXPECT_TRUE(fRoot->fNextContentFlags & TOVA_PANE_SAME_DOC_DEFERRED);
    fRoot->fPaneFlag |= TOVA_PANE_SAME_DOC_DEFERRED;
    EXPECT_FALSE(TBrowserPane_IsFragmentJump(fRoot, &r));
    TContentRequest& file = Request("file:///x", "a");
    file.fFlags = TOVA_CONTENT_BY_HISTORY;
    // The shown content is released by hand because Showing overwrites the pointer. A file URL is
    // compared at once, even for a history request.
    TContent_Release(fRoot->fContent);
    fRoot->fContent = nullptr;
    Showing("file:///x", kOtherMime);
    EXPECT_TRUE(TBrowserPane_IsFragmentJump(fRoot, &file));
}

TEST_F(PaneLoadTest, AFileURLIsOpenedSwitchedAndBuiltUntilTheDocumentIsDone)
{
    EXPECT_TRUE(TBrowserPane_OpenContentRequest(fRoot, &Request("file:///pages/index.html")));
    ASSERT_NE(fRoot->fNextContent, nullptr);
    // Fewer than ten steps means that the loop ended because the document was done, not because it
    // gave up.
    EXPECT_LT(Build(), 10);
    EXPECT_EQ(fRoot->fNextContent, nullptr);
    ASSERT_NE(fRoot->fContent, nullptr);
    EXPECT_TRUE(TFixedString_EqualsSS(TContent_URL(fRoot->fContent), "file:///pages/index.html", 24));
    EXPECT_EQ(fRoot->fPaneFlag & (TOVA_PANE_DONE | TOVA_PANE_STARTED),
              uint32_t(TOVA_PANE_DONE | TOVA_PANE_STARTED));
    EXPECT_EQ(DocStates(), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(fWindow->fProgressInfo.fPercent, 100);
    EXPECT_EQ(fWindow->fHistory.fLength, 1);
    EXPECT_GE(fClass.fVisited.fRecorded, 1);
    EXPECT_NE(fBrowser.fWorkBuffer, tova_handle_nil);
}

TEST_F(PaneLoadTest, TheSwitchPostsTheFocusNotices)
{
    // The focus notices read below depend on this preference, which is off unless a test sets it.
    fBrowser.fPref.fValue[102] = 1;
    ASSERT_TRUE(TBrowserPane_OpenContentRequest(fRoot, &Request("http://h/next")));
    Build();
    std::vector<int32_t> states;
    for (const TBrowserCommand& c : Queued(TOVA_BROWSER_CMD_PANE_DISPLAY))
        states.push_back(c.fPaneDisplay.fState);
    EXPECT_EQ(states, (std::vector<int32_t>{0, 2}));
    TBrowserPane_Renovate(fRoot, 0);
    Build();
    states.clear();
    for (const TBrowserCommand& c : Queued(TOVA_BROWSER_CMD_PANE_DISPLAY))
        states.push_back(c.fPaneDisplay.fState);
    // The queue is not emptied between the two reads, so the second list begins with the notices
    // of the first load. The rebuild itself adds 1 and 2, where the load gave 0 and 2.
    EXPECT_EQ(states, (std::vector<int32_t>{0, 2, 1, 2}));
}

TEST_F(PaneLoadTest, AnEmptyPageWithoutURLIsBlank)
{
    // A scroll position left waiting for the old page must not be applied to the blank one. It is
    // set here so that the -1 values checked further down show it was dropped.
    TBrowserPane_DeferScroll(fRoot, 4, 5, 6);
    EXPECT_TRUE(TBrowserPane_ShowEmptyPage(fRoot, tova_handle_nil, 0));
    TContent* next = fRoot->fNextContent;
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(TFixedString_EqualsSS(TContent_URL(next), "about:blank", 11));
    // The blank page is complete as soon as it is made: its 13 bytes are written straight into the
    // load and nothing is fetched.
    EXPECT_TRUE(TContent_CheckDone(next));
    EXPECT_EQ(TContent_ContentLength(next), 13);
    const char* bytes = nullptr;
    int32_t length = 0;
    // The bytes may only be read while the body is locked, so they are copied into a string before
    // the unlock.
    ASSERT_TRUE(TContentCoreSpec_LockBody(next->fSpec->fCore, &bytes, &length)) << "the text is in the load";
    EXPECT_EQ(std::string(bytes, size_t(length)), "<html></html>");
    TContentCoreSpec_UnlockBody(next->fSpec->fCore);
    EXPECT_EQ(TContent_ByFlags(next) & 0x3C00u, 0x800u);
    EXPECT_EQ(fRoot->fPageLayout.fPendingX, -1);
    EXPECT_EQ(fRoot->fPageLayout.fPendingFocusIndex, -1);
    Build();
    EXPECT_EQ(DocStates().back(), 2);
}

TEST_F(PaneLoadTest, ARepostedPendingContentIsDroppedWithoutUnloadingThePage)
{
    TContent* showing = Showing("http://h/page");
    ASSERT_TRUE(TBrowserPane_OpenContentRequest(fRoot, &Request("http://h/form")));
    // With an empty reply stored as the error, the switch gives -1 and drops the pending content.
    // This is decided before the shown page is told to unload, so the page stays and neither
    // unload flag is set. The count returns to 0, as the document that was started has ended.
    TContentSpec_StoreError(fRoot->fNextContent->fSpec, TOVA_CONTENT_E_EMPTY_REPLY);
    EXPECT_EQ(TBrowserPane_SwitchContent(fRoot, kHTML), -1);
    EXPECT_EQ(fRoot->fNextContent, nullptr);
    EXPECT_EQ(fRoot->fContent, showing);
    EXPECT_EQ(fRoot->fPaneFlag & (TOVA_PANE_UNLOAD_FIRED | TOVA_PANE_UNLOAD_DONE), 0u);
    EXPECT_EQ(fWindow->fDocumentProgressCount, 0);
}

// A pending content is shown once complete, or before that once some of it
// arrived and its type is known.
TEST_F(PaneLoadTest, APendingContentIsReadyWithDataOfAKnownType)
{
    struct Case {
        uint32_t fLoadFlags;
        int32_t fReady;
    };
    // Data without a type and a type without data both have to wait; together they are enough. A
    // finished load is ready even when neither of the two is flagged.
    const Case cases[] = {
        {0, 0},
        {TOVA_SPEC_HAS_DATA, 0},
        {TOVA_SPEC_TYPE_KNOWN, 0},
        {TOVA_SPEC_HAS_DATA | TOVA_SPEC_TYPE_KNOWN, 2},
        {TOVA_SPEC_DONE, 2},
    };
    ASSERT_TRUE(TBrowserPane_OpenContentRequest(fRoot, &Request("http://h/next")));
    TContentSpec* load = fRoot->fNextContent->fSpec;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fLoadFlags);
        // The whole flag word is replaced, so nothing carries over from the row before. The output
        // starts at -1 so that the 0 written for a ready content can be seen.
        load->fFlags = c.fLoadFlags;
        int32_t out = -1;
        EXPECT_EQ(TBrowserPane_CheckNextContent(fRoot, &out), c.fReady);
        if (c.fReady) {
            EXPECT_EQ(out, 0);
        }
    }
}

TEST_F(PaneLoadTest, TheSwitchWaitsForUnloadHandlers)
{
    ASSERT_TRUE(TBrowserPane_OpenContentRequest(fRoot, &Request("http://h/next")));
    // The flags are set by hand to go through the states of the switch. Fired but not done waits
    // with -2. Fired and done gives -2 once more, and that call clears the fired flag. The next
    // call switches and returns 0, and after it there is nothing pending, which gives -1.
    fRoot->fPaneFlag |= TOVA_PANE_UNLOAD_FIRED;
    EXPECT_EQ(TBrowserPane_SwitchContent(fRoot, kHTML), -2);
    fRoot->fPaneFlag |= TOVA_PANE_UNLOAD_DONE;
    EXPECT_EQ(TBrowserPane_SwitchContent(fRoot, kHTML), -2);
    EXPECT_EQ(fRoot->fPaneFlag & TOVA_PANE_UNLOAD_FIRED, 0u);
    EXPECT_EQ(TBrowserPane_SwitchContent(fRoot, kHTML), 0);
    EXPECT_EQ(fRoot->fNextContent, nullptr);
    EXPECT_EQ(TBrowserPane_SwitchContent(fRoot, kHTML), -1);
    Build();
}

TEST_F(PaneLoadTest, AnUnloadHandlerHoldsTheSwitchUntilItCompletes)
{
    ASSERT_TRUE(TBrowserPane_OpenContentRequest(fRoot, &Request("http://h/first")));
    Build();
    TContent* first = fRoot->fContent;
    // The root element is what makes a pane count as having a document that can handle the unload.
    // The root and its frame both get one, so the event has to go to the frame as well.
    fRoot->fDocChain.fHasRootElement = 1;
    TBrowserPane* frame = Child(fRoot);
    frame->fPaneFlag |= TOVA_PANE_STARTED;
    frame->fDocChain.fHasRootElement = 1;
    ASSERT_TRUE(TBrowserPane_OpenContentRequest(fRoot, &Request("http://h/second")));
    EXPECT_EQ(TBrowserPane_SwitchContent(fRoot, kHTML), -2);
    EXPECT_TRUE(frame->fPaneFlag & TOVA_PANE_UNLOAD_FIRED);
    EXPECT_EQ(TBrowserPane_SwitchContent(fRoot, kHTML), -2);
    EXPECT_EQ(fRoot->fContent, first);
    // Completing on the root also covers the frame. The switch still takes two calls, one that
    // notices the completion and one that swaps the contents, removes the frame and leaves both
    // unload flags clear.
    TPageEditor_CompleteUnload(fRoot);
    EXPECT_EQ(TBrowserPane_SwitchContent(fRoot, kHTML), -2);
    EXPECT_EQ(TBrowserPane_SwitchContent(fRoot, kHTML), 0);
    EXPECT_NE(fRoot->fContent, first);
    EXPECT_EQ(fRoot->fFirstChild, nullptr);
    EXPECT_EQ(fRoot->fPaneFlag & (TOVA_PANE_UNLOAD_FIRED | TOVA_PANE_UNLOAD_DONE), 0u);
    Build();
}

TEST_F(PaneLoadTest, AnUnloadHandlerOfAFrameAloneHoldsTheSwitch)
{
    ASSERT_TRUE(TBrowserPane_OpenContentRequest(fRoot, &Request("http://h/first")));
    Build();
    TBrowserPane* frame = Child(fRoot);
    // The root has no root element this time, so the frame is the only one to hold up the switch.
    // The first attempt raises one assert, which has to be expected before the call.
    frame->fPaneFlag |= TOVA_PANE_STARTED;
    frame->fDocChain.fHasRootElement = 1;
    ASSERT_TRUE(TBrowserPane_OpenContentRequest(fRoot, &Request("http://h/second")));
    TovaExpectAsserts asserts;
    EXPECT_EQ(TBrowserPane_SwitchContent(fRoot, kHTML), -2);
    EXPECT_EQ(asserts.Count(), 1u);
    TPageEditor_CompleteUnload(fRoot);
    EXPECT_EQ(TBrowserPane_SwitchContent(fRoot, kHTML), -2);
    EXPECT_EQ(TBrowserPane_SwitchContent(fRoot, kHTML), 0);
    Build();
}

TEST_F(PaneLoadTest, APendingContentOfUnknownTypeIsReported)
{
    ASSERT_TRUE(TBrowserPane_OpenContentRequest(fRoot, &Request("http://h/odd")));
    TContent_StoreContentType(fRoot->fNextContent, TOVA_MIME_NONE, tova_false);
    TovaExpectAsserts asserts;
    // A missing type doesn't block the switch: it goes through with the parser given by the
    // caller, and the assert is the only sign of it.
    EXPECT_EQ(TBrowserPane_SwitchContent(fRoot, kHTML), 0);
    EXPECT_EQ(asserts.Count(), 1u);
    Build();
}

TEST_F(PaneLoadTest, AStopKeepsOnlyTheHeldBrowsingModeStates)
{
    // States 1 and 2 are dropped to 0, and the effective mode falls back to the pane's own mode,
    // 2. States 3 and 4 are held and leave the effective mode at 5.
    struct {
        int32_t state, kept;
    } cases[] = {{1, 0}, {2, 0}, {3, 3}, {4, 4}};
    fRoot->fBrowsingMode = 2;
    for (const auto& c : cases) {
        fRoot->fBrowsingModeState = c.state;
        fRoot->fEffectiveBrowsingMode = 5;
        TBrowserPane_ApplyStop(fRoot, TOVA_PANE_STOP_BUILD);
        EXPECT_EQ(fRoot->fBrowsingModeState, c.kept) << c.state;
        EXPECT_EQ(fRoot->fEffectiveBrowsingMode, c.kept ? 5 : 2);
    }
}

TEST_F(PaneLoadTest, ADroppedPendingContentIsAbortedUnlessItIsKept)
{
    for (const int32_t reason : {TOVA_DROP_KEEP_CONTENT, TOVA_DROP_ABORT}) {
        ASSERT_TRUE(TBrowserPane_ShowEmptyPage(fRoot, tova_handle_nil, 0));
        TContent* next = fRoot->fNextContent;
        // A blank page is complete from the start, so the done flag is taken away to make it a
        // load that can still be aborted.
        TContentSpec_ChangeFlag(next->fSpec, TOVA_SPEC_DONE, 0);
        // Dropping gives up the pane's reference. The extra one keeps the content alive so that
        // its abort state can be read afterwards, and it is released at the end of the round.
        TContent_AddRef(next);
        TBrowserPane_DropNextContent(fRoot, reason);
        EXPECT_EQ(fRoot->fNextContent, nullptr);
        EXPECT_EQ(TContent_IsAbort(next) != 0, reason != TOVA_DROP_KEEP_CONTENT) << reason;
        TContent_Release(next);
    }
    EXPECT_EQ(fWindow->fDocumentProgressCount, 0);
}

TEST_F(PaneLoadTest, AbortingDropsThePendingContentOfEveryPane)
{
    TBrowserPane* frame = Child(fRoot);
    ASSERT_TRUE(TBrowserPane_OpenContentRequest(fRoot, &Request("http://h/a")));
    ASSERT_TRUE(TBrowserPane_OpenContentRequest(frame, &Request("http://h/b")));
    // Both panes count towards the window's document, so two loads are running. The window still
    // posts one start and one end, because notices are sent when the count leaves 0 and when it
    // comes back to it.
    EXPECT_EQ(fWindow->fDocumentProgressCount, 2);
    TBrowserPane_StopAll(fRoot, TOVA_PANE_ABORT);
    EXPECT_EQ(fRoot->fNextContent, nullptr);
    EXPECT_EQ(frame->fNextContent, nullptr);
    EXPECT_EQ(DocStates(), (std::vector<int32_t>{0, 2}));
}

TEST_F(PaneLoadTest, ASecurityStateIsPostedOnceAndAnAbortEndsIt)
{
    TContent* content = Showing("https://h/page");
    content->fBrowserWords->fRequest.fSecurity = 3;
    // The same state notified twice is posted once, and the change to 4 is posted again. The call
    // with 1 as its last argument is the abort, posted as 6. After it the content's new state 5 is
    // no longer followed, which gives 3, 4, 6.
    TBrowserPane_NotifySecurity(fRoot, 0, 0);
    TBrowserPane_NotifySecurity(fRoot, 0, 0);
    content->fBrowserWords->fRequest.fSecurity = 4;
    TBrowserPane_NotifySecurity(fRoot, 0, 0);
    TBrowserPane_NotifySecurity(fRoot, 0, 1);
    content->fBrowserWords->fRequest.fSecurity = 5;
    TBrowserPane_NotifySecurity(fRoot, 0, 0);
    std::vector<int32_t> states;
    for (const TBrowserCommand& c : Queued(TOVA_BROWSER_CMD_PANE_STATE))
        states.push_back(c.fPaneState.fState);
    EXPECT_EQ(states, (std::vector<int32_t>{3, 4, 6}));
}

TEST_F(PaneLoadTest, AFinalSecurityStateIsNotFollowedAndTheStepReportsTheCurrentContent)
{
    TContent* content = Showing("https://h/page");
    content->fBrowserWords->fRequest.fSecurity = 3;
    int32_t out = 0;
    (void)TBrowserPane_Progress(fRoot, &out);
    ASSERT_EQ(Queued(TOVA_BROWSER_CMD_PANE_STATE).size(), 1u);
    for (const int32_t final_state : {7, 8}) {
        // Once 7 or 8 is recorded for the pane, a different state in the content is not posted, so
        // the count of notices stays at the one from the step above.
        fRoot->fContentSecurity = final_state;
        content->fBrowserWords->fRequest.fSecurity = 4;
        TBrowserPane_NotifySecurity(fRoot, 0, 0);
        EXPECT_EQ(Queued(TOVA_BROWSER_CMD_PANE_STATE).size(), 1u) << final_state;
    }
}

TEST_F(PaneLoadTest, AFinishedPageRecordsBothItsURLsAsVisited)
{
    ASSERT_TRUE(TBrowserPane_OpenContentRequest(fRoot, &Request("http://h/moved")));
    TContent* next = fRoot->fNextContent;
    // Redirected: the URL asked for is kept as the starting one.
    TContentSpec* spec = next->fSpec;
    // The handle moves from one field to the other and a new one takes its place, so nothing is
    // released here. Two different URLs then stand in the load, and both are recorded.
    spec->fStartURL = spec->fURL;
    spec->fURL = FixedString_NewCS("http://h/here");
    Build();
    EXPECT_EQ(fClass.fVisited.fRecorded, 2);
}

TEST_F(PaneLoadTest, TheBrowsingModeTurnsOffImagesStylesAndScripts)
{
    struct {
        int32_t mode;
        uint32_t flag_b;
    } cases[] = {{0, TOVA_SETTINGS_AUTO_FOCUS}, {1, 0xFF7}, {2, 0x7F7}, {3, 0xFF0}};
    fWindow->fSettings.fFlagB = TOVA_SETTINGS_AUTO_FOCUS;
    // Each round starts again from the window's settings, so the modes don't add up: bit 0x800 is
    // set for mode 1 and gone for mode 2. Mode 0 passes the window's flags through unchanged.
    for (const auto& c : cases) {
        fRoot->fBrowsingMode = c.mode;
        TBrowserPane_ApplySettings(fRoot);
        EXPECT_EQ(fRoot->fSettings.fFlagB, c.flag_b) << c.mode;
    }
}

TEST_F(PaneLoadTest, AnOpenFailurePostsTheLoadResult)
{
    fPaneClass.fOpenContent = [](TBrowserPane*, const TContentRequest*, TContent**, intptr_t*) -> int32_t {
        return -5;
    };
    EXPECT_FALSE(TBrowserPane_OpenContentRequest(fRoot, &Request("http://h/missing")));
    const auto results = Queued(TOVA_BROWSER_CMD_CONTENT_ERROR);
    ASSERT_EQ(results.size(), 1u);
    // The opener's own code, -5, is not what this field carries: it reads -1.
    EXPECT_EQ(results[0].fContentError.fValue, -1);
    EXPECT_EQ(fRoot->fNextContent, nullptr);
}

// The opener's content is the caller's: a pane that cannot make its own
// content over it takes none and reports the load failed as an opener out
// of memory does.
TEST_F(PaneLoadTest, APaneWithoutMemoryForItsOwnContentReportsTheLoadFailed)
{
    const TContentRequest& request = Request("http://h/page");
    // The first opener fails as one out of memory does. The notice this posts is kept as the
    // reference that the later failures must match.
    fPaneClass.fOpenContent = [](TBrowserPane*, const TContentRequest*, TContent**, intptr_t*) -> int32_t {
        return -6;
    };
    EXPECT_FALSE(TBrowserPane_OpenContentRequest(fRoot, &request));
    const auto reference = Queued(TOVA_BROWSER_CMD_CONTENT_ERROR);
    ASSERT_EQ(reference.size(), 1u);
    TBrowserCommand* command = nullptr;
    // The queue is emptied so that the loop further down doesn't read the reference notice again.
    // The caller owns each fetched command and has to release it.
    while ((command = TBrowser_CommandFetch(&fBrowser, 0)) != nullptr)
        TBrowserCommand_Release(command);
    // This opener hands over a content, so the load can now also fail later, in the pane's own
    // work on it. The opener's allocation is among those made to fail too, and then it returns -6
    // itself.
    fPaneClass.fOpenContent = [](TBrowserPane*, const TContentRequest*, TContent** out, intptr_t*) -> int32_t {
        *out = TBrowserContent_NewForURL(nullptr, tova_handle_nil, TOVA_MIME_TEXT_HTML, 0);
        return *out ? 0 : -6;
    };
    Tova2FailEachAllocation(
        [&] {
            const tova_bool opened = TBrowserPane_OpenContentRequest(fRoot, &request);
            // A pending content must be there exactly when the call says it succeeded, so a failed
            // open leaves nothing half made in the pane.
            EXPECT_EQ(opened != 0, fRoot->fNextContent != nullptr);
            if (!opened) {
                // The notices that did get queued are compared. A run without one passes as well.
                for (const TBrowserCommand& c : Queued(TOVA_BROWSER_CMD_CONTENT_ERROR)) {
                    EXPECT_EQ(c.fContentError.fError, reference[0].fContentError.fError);
                    EXPECT_EQ(c.fContentError.fFromHistory, reference[0].fContentError.fFromHistory);
                }
            }
            // Each run must leave the pane and the queue as it found them, since the same request
            // is opened again with another allocation failing.
            TBrowserPane_DropNextContent(fRoot, TOVA_DROP_ABORT);
            while ((command = TBrowser_CommandFetch(&fBrowser, 0)) != nullptr)
                TBrowserCommand_Release(command);
            return opened != 0;
        },
        [] {});
}

TEST_F(PaneLoadTest, ARenovatedPageIsBuiltAgainWithoutANewRequest)
{
    ASSERT_TRUE(TBrowserPane_OpenContentRequest(fRoot, &Request("http://h/page")));
    Build();
    TContent* content = fRoot->fContent;
    // The child is there to be removed: the page built again starts without the sub-panes of the
    // earlier one.
    ASSERT_NE(Child(fRoot), nullptr);
    const size_t loads = Queued(TOVA_BROWSER_CMD_LOAD).size();
    for (const int32_t mode : {0, 1}) {
        TBrowserPane_Renovate(fRoot, mode);
        EXPECT_EQ(fWindow->fDocumentProgressCount, 1) << mode;
        EXPECT_TRUE(TBrowserPane_IsStarted(fRoot));
        EXPECT_EQ(fRoot->fPaneFlag & TOVA_PANE_DONE, 0u);
        Build();
        EXPECT_EQ(fWindow->fDocumentProgressCount, 0);
    }
    EXPECT_EQ(fRoot->fContent, content);
    EXPECT_EQ(fRoot->fFirstChild, nullptr);
    // One restart for each of the two modes. With the first load this makes three pairs of start
    // and end, while the number of load commands stays as it was, since the content is read again
    // and not fetched.
    EXPECT_EQ(fRoot->fDocChain.fRestarts, 2);
    EXPECT_EQ(Queued(TOVA_BROWSER_CMD_LOAD).size(), loads);
    EXPECT_EQ(DocStates(), (std::vector<int32_t>{0, 2, 0, 2, 0, 2}));
}

TEST_F(PaneLoadTest, AKeptPositionWaitsForTheLayoutUnlessTheFragmentDecides)
{
    ASSERT_TRUE(TBrowserPane_OpenContentRequest(fRoot, &Request("http://h/page")));
    Build();
    // The document is given a size larger than the position scrolled to, so that 70 lies within
    // it.
    fRoot->fPageLayout.fDocWidth = fRoot->fPageLayout.fDocHeight = 1000;
    TBrowserPane_ScrollTo(fRoot, 5, 70);
    TBrowserPane_Renovate(fRoot, 1);
    EXPECT_EQ(fRoot->fPageLayout.fPendingY, 70);
    EXPECT_EQ(fRoot->fPageLayout.fPendingFocusIndex, -1);
    Build();
    tova_pix fourth = tova_pix_nil;
    for (int i = 0; i < 4; ++i)
        fourth = TPageDepot_NewEventTarget(&fRoot->fPageDepot, tova_pix_nil, 0, 0);
    ASSERT_NE(fourth, tova_pix_nil);
    // The fourth target made has index 3, as counting starts at 0. The rebuild remembers the focus
    // by this index, because the targets themselves are made again, and no position is left
    // pending beside it.
    fRoot->fFocusedEventTarget = int32_t(fourth);  // the page's target 3
    TBrowserPane_Renovate(fRoot, 1);
    EXPECT_EQ(fRoot->fPageLayout.fPendingY, -1);
    EXPECT_EQ(fRoot->fPageLayout.fPendingFocusIndex, 3);
    Build();
}

TEST_F(PaneLoadTest, ANewConversionRebuildsThePageWithIt)
{
    ASSERT_TRUE(TBrowserPane_OpenContentRequest(fRoot, &Request("http://h/page")));
    Build();
    TBrowserPane_ChangeConvParam(fRoot, 7, 8);
    EXPECT_EQ(fRoot->fDocChain.fConvParam[0], 7);
    EXPECT_EQ(fRoot->fDocChain.fConvParam[1], 8);
    // The change stops the page maker and starts the document again, but the page isn't built
    // within the call. The steps that follow do that.
    EXPECT_TRUE(fRoot->fPageMaker.fStopped);
    Build();
    EXPECT_EQ(DocStates().back(), 2);
}

TEST_F(PaneLoadTest, ALinkIntoABlankTargetPostsTheOpenCommandWithoutAName)
{
    // No pane has been given the name side, so both links end as a command to open a target and
    // not as a load in this pane.
    EXPECT_TRUE(TBrowserPane_LoadRequestInTarget(fRoot, "_blank", 3, &Request("http://h/new")));
    EXPECT_TRUE(TBrowserPane_LoadRequestInTarget(fRoot, "side", 3, &Request("http://h/side")));
    const auto opens = Queued(TOVA_BROWSER_CMD_OPEN_TARGET);
    ASSERT_EQ(opens.size(), 2u);
}

TEST_F(PaneLoadTest, AReadyDocumentTakesTheFocusFromAPaneThatCannotHoldIt)
{
    fBrowser.fPref.fValue[102] = 1;
    TBrowserPane* frame = Child(fRoot);
    // A pane holds the focus once it shows a document.
    Show(frame);
    // The window's focus was on a pane without a document, so the first ready document takes it.
    // The second finds the focus on a pane that can hold it and leaves it there.
    TBrowserPane_NotifyDocReady(frame, 0);
    EXPECT_EQ(fWindow->fFocusedPane, frame);
    TBrowserPane* other = Child(fRoot);
    Show(other);
    TBrowserPane_NotifyDocReady(other, 0);
    EXPECT_EQ(fWindow->fFocusedPane, frame);
    TBrowserPane_NotifyDocReady(other, 1);
    std::vector<int32_t> states;
    for (const TBrowserCommand& c : Queued(TOVA_BROWSER_CMD_PANE_DISPLAY))
        states.push_back(c.fPaneDisplay.fState);
    // Both calls with 0 post state 2, whether or not the pane took the focus, and the call with 1
    // posts 3.
    EXPECT_EQ(states, (std::vector<int32_t>{2, 2, 3}));
}

// Inline frames of the root, each opened and built.
class InlineFrameTest : public PaneLoadTest {
protected:
    void SetUp() override
    {
        PaneLoadTest::SetUp();
        // The counter is static, so it keeps its value from the test before and has to be reset
        // here.
        gOpened = 0;
        // The class's opener counts the call and passes it on. The count tells whether a frame's
        // document was really asked for or came from what the page had kept. The pane is not
        // needed by the default opener, so null is passed.
        fPaneClass.fOpenContent = [](TBrowserPane*, const TContentRequest* request, TContent** out,
                                     intptr_t values[2]) -> int32_t {
            ++gOpened;
            return TBrowserPane_DefaultOpenContent(nullptr, request, out, values);
        };
    }
    // Without a URL the frame is made but has no pending content, as in a page that is being built
    // again before its loads run. Each frame gets its own handle.
    TBrowserPane* Frame(const char* url = nullptr)
    {
        const int32_t rect[4] = {0, 0, 10, 10};
        TBrowserPane* frame = TBrowserPane_AddInlineFrame(fRoot, rect, 1, ++fHandle);
        if (url) {
            EXPECT_TRUE(TBrowserPane_OpenContentRequest(frame, &Request(url)));
        }
        return frame;
    }
    // Takes one frame through its load: the first step must find the pending content ready, the
    // switch shows it, and the second step builds it. In this fixture it replaces the Show used by
    // the tests above.
    static void Show(TBrowserPane* frame)
    {
        int32_t out = 0;
        EXPECT_EQ(TBrowserPane_Progress(frame, &out), 2);
        EXPECT_EQ(TBrowserPane_SwitchContent(frame, kHTML), 0);
        (void)TBrowserPane_Progress(frame, &out);
    }
    static inline int gOpened = 0;
};

TEST_F(InlineFrameTest, AFramesFirstDocumentAddsNoHistoryEntry)
{
    TBrowserPane* frame = Frame("http://h/f1");
    Show(frame);
    EXPECT_EQ(fWindow->fHistory.fLength, 0);
    // The first document of a new frame clears the flag, so a later one is no longer taken for the
    // frame's first. The mark as an inline frame stays.
    EXPECT_FALSE(frame->fPaneFlag & TOVA_PANE_NEWFRAME);
    EXPECT_TRUE(frame->fPaneFlag & TOVA_PANE_IFRAMEROOT);
}

TEST_F(InlineFrameTest, ARenovatedPageShowsTheSameFramesWithoutNewRequests)
{
    ASSERT_TRUE(TBrowserPane_OpenContentRequest(fRoot, &Request("http://h/page")));
    Build();
    Show(Frame("http://h/f1"));
    Show(Frame("http://h/f2"));
    ASSERT_EQ(gOpened, 3);
    // The rebuild removes the frames but keeps their contents, to be given to the frames made in
    // their place.
    TBrowserPane_ChangeConvParam(fRoot, 5, 6);
    EXPECT_EQ(fRoot->fFirstChild, nullptr);
    // The rebuilt page makes its inline frames again, then their loads ask for their documents.
    TBrowserPane* f1 = Frame();
    TBrowserPane* f2 = Frame();
    // The frames ask in the opposite order to the one they were made in, and each still gets its
    // own document. The match goes by the frame's place in the page and not by the order of
    // requests.
    EXPECT_TRUE(TBrowserPane_OpenContentRequest(f2, &Request("http://h/f2")));
    EXPECT_TRUE(TBrowserPane_OpenContentRequest(f1, &Request("http://h/f1")));
    EXPECT_EQ(gOpened, 3);
    ASSERT_TRUE(f1->fNextContent && f2->fNextContent);
    EXPECT_TRUE(TFixedString_EqualsSS(TContent_URL(f1->fNextContent), "http://h/f1", 11));
    EXPECT_TRUE(TFixedString_EqualsSS(TContent_URL(f2->fNextContent), "http://h/f2", 11));
    Show(f1);
    // The conversion setting changed on the root was kept with the document and reaches the frame
    // that took it.
    EXPECT_EQ(f1->fDocChain.fConvParam[0], 5);
    // Taken once: a third frame is fetched.
    Frame("http://h/f3");
    EXPECT_EQ(gOpened, 4);
    // The first frame now has two later siblings: nothing saved sits there.
    EXPECT_TRUE(TBrowserPane_OpenContentRequest(f1, &Request("http://h/f1")));
    EXPECT_EQ(gOpened, 5);
    Build();
}

// Handsets whose inline frames share what their container kept: a re-made
// frame finds its document by its frame path and keeps finding it, and its
// sub-resources come back with it, found by the document's URL when the
// path leads to another document.
class SharedInlineFrameTest : public InlineFrameTest {
protected:
    void SetUp() override
    {
        InlineFrameTest::SetUp();
        // This rule switches the page to the shared record. There a content can be found again and
        // again, unlike in the test above, where it is taken once.
        fBrowser.fRules = TOVA_BROWSER_RULE_SHARED_IFRAMES;
    }
    // Adds an image that already has its content. Neither the content nor the inclusion counts
    // towards the document's progress, so the page doesn't wait for it. The address is released
    // here, the content is not.
    static void AddImage(TBrowserPane* pane, const char* url)
    {
        const TFixedString address = FixedString_NewCS(url);
        TContent* content = TBrowserContent_NewForURL(nullptr, address, TOVA_MIME_TEXT_HTML, TOVA_CONTENT_NOT_COUNTED);
        tova_pix made = tova_pix_nil;
        EXPECT_EQ(TPageDepot_NewInclusion(&pane->fPageDepot, TOVA_PAGEINCL_TYPE_IMAGE, address, content,
                                          TOVA_PAGEINCL_FLAG_END_COUNTED, &made),
                  TOVA_E_OK);
        TFixedString_Delete(address);
    }
    // The URLs of the contents the pane's depot holds, in order.
    static std::vector<std::string> Images(TBrowserPane* pane)
    {
        std::vector<std::string> urls;
        TPageDepot* depot = &pane->fPageDepot;
        for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix;
             pix = TTree_Next(&depot->fTree, pix)) {
            TPageInclusion incl{};
            // An inclusion still waiting for its content is passed over, so the list shows the
            // restored contents and not mere entries.
            if (!TPageDepot_ReadInclusion(depot, pix, &incl) || !incl.fContent)
                continue;
            for (const char* url : {"http://h/x.gif", "http://h/y.gif"})
                if (TFixedString_EqualsSS(incl.fURL, url, int32_t(std::strlen(url))))
                    urls.push_back(url);
        }
        return urls;
    }
    static bool Shows(const TContent* content, const char* url)
    {
        return content && TFixedString_EqualsSS(TContent_URL(content), url, int32_t(std::strlen(url)));
    }
    // The page, built, with its first inline frame shown.
    TBrowserPane* PageWithFrame(const char* url)
    {
        // The page is built first, since a frame is made in a page that is already shown.
        EXPECT_TRUE(TBrowserPane_OpenContentRequest(fRoot, &Request("http://h/page")));
        Build();
        TBrowserPane* frame = Frame(url);
        Show(frame);
        return frame;
    }
};

TEST_F(SharedInlineFrameTest, ARemadeFrameFindsItsContentByPathThenByURL)
{
    TBrowserPane* a = PageWithFrame("http://h/a");
    AddImage(a, "http://h/x.gif");
    // A sub-resource still without a content is nothing to keep.
    tova_pix waiting = tova_pix_nil;
    const TFixedString pending = FixedString_NewCS("http://h/pending.gif");
    ASSERT_EQ(TPageDepot_NewInclusion(&a->fPageDepot, TOVA_PAGEINCL_TYPE_IMAGE, pending, nullptr, 0, &waiting),
              TOVA_E_OK);
    TFixedString_Delete(pending);
    TBrowserPane* b = Frame("http://h/b");
    Show(b);
    AddImage(b, "http://h/y.gif");
    ASSERT_EQ(gOpened, 3);
    TBrowserPane_ChangeConvParam(fRoot, 5, 6);
    // The rebuilt page has one frame: its path leads to the last frame's node.
    TBrowserPane* f = Frame();
    EXPECT_TRUE(TBrowserPane_OpenContentRequest(f, &Request("http://h/b")));
    // The opener wasn't called, so the document came from the record.
    EXPECT_EQ(gOpened, 3);
    EXPECT_TRUE(Shows(f->fNextContent, "http://h/b"));
    Show(f);
    EXPECT_EQ(Images(f), std::vector<std::string>{"http://h/y.gif"});
    EXPECT_EQ(f->fDocChain.fConvParam[0], -1) << "no conversion record";
    // The record keeps what it gave: the same frame finds it again.
    for (int32_t take = 0; take < 2; ++take) {
        TContent* again = nullptr;
        int32_t conv[2] = {0, 0};
        // Each take gives the caller a reference of its own, to be released, and the record keeps
        // its own. That is why the second round finds the same document.
        ASSERT_EQ(TBrowserPane_TakeSavedContent(f, &again, conv), 0);
        EXPECT_TRUE(Shows(again, "http://h/b"));
        TContent_Release(again);
    }
    // Another document in the frame: the path still leads to b's node, so
    // the sub-resources are those of the node with the document's URL.
    EXPECT_TRUE(TBrowserPane_OpenContentRequest(f, &Request("http://h/a")));
    // The kept content belongs to b, so a's document is fetched anew. Its image is still restored,
    // from the node that has a's URL.
    EXPECT_EQ(gOpened, 4);
    Show(f);
    EXPECT_EQ(Images(f), std::vector<std::string>{"http://h/x.gif"});
    // A document no node has: nothing is restored and the frame starts.
    EXPECT_TRUE(TBrowserPane_OpenContentRequest(f, &Request("http://h/c")));
    EXPECT_EQ(gOpened, 5);
    Show(f);
    EXPECT_TRUE(Images(f).empty());
    EXPECT_TRUE(Shows(f->fContent, "http://h/c"));
    // The frame's stops left the kept document whole for the next re-make.
    TContent* kept = nullptr;
    int32_t conv[2] = {0, 0};
    // The path leads to b's node throughout, whatever the frame has shown in between.
    ASSERT_EQ(TBrowserPane_TakeSavedContent(f, &kept, conv), 0);
    EXPECT_FALSE(TContent_IsAbort(kept));
    TContent_Release(kept);
    Build();
}

// Memory running out while the kept sub-resources are made again fails the
// restore (the pane does not start) and leaves those made before it.
TEST_F(SharedInlineFrameTest, RunningOutOfMemoryKeepsTheInclusionsMadeBefore)
{
    TBrowserPane* a = PageWithFrame("http://h/a");
    // Enough sub-resources that the depot must grow while they are made again.
    constexpr size_t kImages = 200;
    // The two URLs alternate, so the record holds many entries with the same address. All of them
    // must come back, not one for each URL.
    for (size_t i = 0; i < kImages; ++i)
        AddImage(a, i % 2 ? "http://h/y.gif" : "http://h/x.gif");
    TBrowserPane_ChangeConvParam(fRoot, 5, 6);
    TBrowserPane* f = Frame();
    EXPECT_TRUE(TBrowserPane_OpenContentRequest(f, &Request("http://h/a")));
    Show(f);
    ASSERT_EQ(Images(f).size(), kImages);
    bool partial = false;
    for (int n = 1; n < 400; ++n) {
        // The depot is emptied and set up again before the failure is armed. The images counted
        // afterwards then come from this restore alone, and the setup itself can't fail.
        TPageDepot_Tidy(&f->fPageDepot, tova_false);
        ASSERT_TRUE(TPageDepot_Setup(&f->fPageDepot, tova_false));
        TovaFailAllocationAt(n);
        const tova_bool ok = TBrowserPane_RestoreSavedInclusions(f);
        // Tells whether the restore got as far as its nth allocation. When it did not, it ran to
        // the end without a failure, all images are there and the loop is over.
        const bool failed = TovaAllocationFailureDelivered();
        // The failure is switched off before the images are read, so that it can't strike outside
        // the restore.
        TovaFailAllocationAt(0);
        const size_t made = Images(f).size();
        if (!failed) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(made, kImages);
            break;
        }
        EXPECT_FALSE(ok) << n;
        EXPECT_LT(made, kImages) << n;
        // At least one run must fail after some images were made. Without this the loop would also
        // pass if a failure threw away everything.
        partial = partial || made > 0;
    }
    EXPECT_TRUE(partial) << "a failure after the first inclusions keeps them";
    Build();
}

TEST_F(SharedInlineFrameTest, AFrameWithoutAKeptRecordLoadsAsUsual)
{
    ASSERT_TRUE(TBrowserPane_OpenContentRequest(fRoot, &Request("http://h/page")));
    Build();
    TBrowserPane* frame = Frame("http://h/a");
    EXPECT_EQ(gOpened, 2);
    Show(frame);
    EXPECT_TRUE(Shows(frame->fContent, "http://h/a"));
    tova_pix record = tova_pix_nil;
    int32_t* path = nullptr;
    // No rebuild has taken place, so there is no record. The path stays null, which leaves nothing
    // for the caller to free.
    EXPECT_EQ(TBrowserPane_FindSavedContents(frame, &record, &path), -5);
    EXPECT_EQ(path, nullptr);
    // Having nothing to restore is a success. False is for a failure, which would keep the pane
    // from starting.
    EXPECT_TRUE(TBrowserPane_RestoreSavedInclusions(frame));
    Build();
}

}  // namespace

namespace {

// The default opener gives the content the request's fragment (a bare "#"
// is none) and a body of the load's own.
TEST_F(PaneLoadTest, AnOpenedContentTakesTheFragmentAndItsOwnBody)
{
    const struct {
        const char* fragment;
        const char* stored;  // nullptr: none
    } cases[] = {{nullptr, nullptr}, {"#", nullptr}, {"#a", "#a"}, {"#part", "#part"}};
    for (const auto& c : cases) {
        TContentRequest r{};
        r.fURL = FixedString_NewCS("http://h/form");
        r.fFragment = c.fragment ? String_NewCS(c.fragment) : tova_vhandle_nil;
        r.fMethod = TOVA_CONTENT_METHOD_POST;
        r.fBody = String_NewCS("a=1");
        r.fBodyLength = 3;
        TContent* content = nullptr;
        intptr_t values[2];
        ASSERT_EQ(TBrowserPane_DefaultOpenContent(nullptr, &r, &content, values), 0);
        // The request is cleared before the checks, so the fragment and the body must be held by
        // the content itself.
        TContentRequest_Clear(&r);
        if (c.stored)
            EXPECT_TRUE(TString_EqualsCS(TContent_FragmentText(content), c.stored)) << c.fragment;
        else
            EXPECT_FALSE(TContent_FragmentText(content)) << (c.fragment ? c.fragment : "none");
        EXPECT_TRUE(TString_EqualsCS(content->fSpec->fBody, "a=1"));
        EXPECT_EQ(content->fSpec->fBodyLength, 3);
        ASSERT_NE(content->fBrowserWords, nullptr);
        EXPECT_EQ(content->fBrowserWords->fRequest.fSecurity, -1) << "no security state yet";
        TContent_Release(content);
    }
}

TEST_F(PaneLoadTest, AnOpenerOutOfMemoryGivesMinusSixAndHoldsNothing)
{
    TContentRequest r{};
    r.fURL = FixedString_NewCS("http://h/form");
    r.fFragment = String_NewCS("#part");
    r.fBody = String_NewCS("a=1");
    r.fBodyLength = 3;
    // The request is made before any allocation is made to fail, so that the failures below strike
    // in the opener.
    ASSERT_TRUE(r.fURL && r.fFragment && r.fBody);
    Tova2FailEachAllocation([&] {
        TContent* content = nullptr;
        intptr_t values[2];
        const int32_t result = TBrowserPane_DefaultOpenContent(nullptr, &r, &content, values);
        // A failed run must give -6 and no other code. Returning false asks for another run, and
        // true ends them once the opener has succeeded.
        if (result != 0) {
            EXPECT_EQ(result, -6);
            return false;
        }
        TContent_Release(content);
        return true;
    }, [] {});
    TContentRequest_Clear(&r);
}

}  // namespace

namespace {

// Each content over a load asks it to stop once, a duplicate of an aborted
// content counts as aborted, and a released content takes its abort back:
// the load stops only when every content still over it has aborted.
TEST_F(PaneLoadTest, ALoadStopsOnlyWhenEveryContentOverItAborted)
{
    const TFixedString url = FixedString_NewCS("http://a.jp/p");
    TContent* first = TBrowserContent_NewForURL(nullptr, url, TOVA_MIME_TEXT_HTML, 0);
    TFixedString_Delete(url);
    ASSERT_NE(first, nullptr);
    TContent* second = TContent_Duplicate(first);
    ASSERT_NE(second, nullptr);
    // Two contents lie over the load. The second abort of the same one must not count again, or
    // two aborts for two contents would stop the load.
    TContent_Abort(first);
    TContent_Abort(first);
    EXPECT_FALSE(TContent_IsAbort(second)) << "one content stops the load once";
    TContent_Release(first);
    EXPECT_FALSE(TContent_IsAbort(second)) << "the released content's abort goes with it";
    TContent* third = TContent_Duplicate(second);
    ASSERT_NE(third, nullptr);
    TContent_Abort(second);
    // Three contents are now over the load, and the duplicate starts as aborted like its source,
    // so two of the three have aborted. The third's own abort below completes the count.
    TContent* fourth = TContent_Duplicate(second);  // of an aborted content
    ASSERT_NE(fourth, nullptr);
    EXPECT_FALSE(TContent_IsAbort(fourth));
    TContent_Abort(third);
    EXPECT_TRUE(TContent_IsAbort(fourth)) << "every content over the load aborted";
    for (TContent* c : {second, third, fourth})
        TContent_Release(c);
}

// A duplicate is a content of its own over the same load: it sees the bytes
// the load gets later and keeps the load after the first content goes.
TEST_F(PaneLoadTest, ADuplicateSharesTheLoadAndKeepsItsOwnFragment)
{
    const TFixedString url = FixedString_NewCS("http://a.jp/p");
    TContent* first = TBrowserContent_NewForURL(nullptr, url, TOVA_MIME_TEXT_HTML, 0x400);
    TFixedString_Delete(url);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(TContent_StoreFragmentSS(first, "top", 3, 1));
    TContent* copy = TContent_Duplicate(first);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->fSpec, first->fSpec);
    EXPECT_EQ(TContent_ByFlags(copy), TContent_ByFlags(first));
    EXPECT_EQ(TContent_FragmentCharSetID(copy), 1);
    ASSERT_NE(TContent_FragmentText(copy), tova_vhandle_nil);
    // The texts are equal but the handles differ, so either content can change or lose its
    // fragment without touching the other's.
    EXPECT_NE(TContent_FragmentText(copy), TContent_FragmentText(first));
    ASSERT_TRUE(TContentSpec_AppendData(first->fSpec, "<p>", 3));  // open for writing since made
    TContent_Release(first);
    // The three bytes were written after the duplicate was made and the first content has been
    // released since. Reading 3 here shows that the load is shared and still alive.
    EXPECT_EQ(TContent_CurrentLength(copy), 3);
    EXPECT_EQ(copy->fBrowserWords->fReferences, 1);
    TContent_Release(copy);
}

}  // namespace

namespace {

std::vector<int32_t> gParamsTidied;  // the ids of the records whose last reference went

// Called when a record's last reference goes, while its fields can still be read; field 0 holds
// the id. The order of the calls is kept, so a test can check the order of release too.
void NoteParamTidy(TPaneLocalParam* record) { gParamsTidied.push_back(int32_t(TPaneLocalParam_Field(record, 0))); }

// The oldest build keeps the pane's parameters in its two lists: a load
// that ends without being shown takes its records with it, and a load that
// keeps the shown page's parameters starts with them.
class PaneParamListLoadTest : public PaneLoadTest {
protected:
    void SetUp() override
    {
        PaneLoadTest::SetUp();
        gParamsTidied.clear();
        fOldest.fPaneParamLists = true;
        // The changed generation holds for as long as this object lives. The tear-down resets it
        // first, before the base fixture goes, in the reverse order of the setup.
        fAsOldest = std::make_unique<TKernelGenerationStandIn>(fOldest);
    }
    void TearDown() override
    {
        fAsOldest.reset();
        PaneLoadTest::TearDown();
    }
    // The list takes over the new record's reference, so the count is 1 after this and the caller
    // must not release it. The returned pointer is for comparing and is valid while a list holds
    // the record.
    TPaneLocalParam* Add(int32_t id, int32_t list)
    {
        TPaneLocalParam* record = TPaneLocalParam_New(TOVA_PANEPARAM_OPERATOR_RECORD_SIZE, id, NoteParamTidy);
        EXPECT_NE(record, nullptr);
        EXPECT_TRUE(TBrowserPane_AddLocalParam(fRoot, record, list)) << id;
        return record;
    }
    // Lists the records in list order as plain pointers, without taking references.
    std::vector<TPaneLocalParam*> Records(int32_t list) const
    {
        std::vector<TPaneLocalParam*> records;
        for (TPaneLocalParamItem* item = fRoot->fParamLists[list]; item; item = item->fNext)
            records.push_back(item->fRecord);
        return records;
    }
    TKernelGeneration fOldest{};
    std::unique_ptr<TKernelGenerationStandIn> fAsOldest;
};

TEST_F(PaneParamListLoadTest, ALoadThatEndsUnshownReleasesItsRecords)
{
    // The four ways a load can end before it is shown. In each the records must go, even where the
    // content itself is kept.
    enum How { kKept, kDropped, kStopped, kReplaced };
    const struct {
        const char* how;
        How end;
    } cases[] = {{"kept", kKept}, {"dropped", kDropped}, {"stopped", kStopped}, {"replaced", kReplaced}};
    for (const auto& c : cases) {
        gParamsTidied.clear();
        ASSERT_TRUE(TBrowserPane_OpenContentRequest(fRoot, &Request("http://h/next"))) << c.how;
        Add(1002, TOVA_PANEPARAM_LOADING);
        Add(1003, TOVA_PANEPARAM_LOADING);
        switch (c.end) {
        case kKept: TBrowserPane_DropNextContent(fRoot, TOVA_DROP_KEEP_CONTENT); break;
        case kDropped: TBrowserPane_DropNextContent(fRoot, TOVA_DROP_ABORT); break;
        case kStopped: TBrowserPane_ApplyStop(fRoot, TOVA_PANE_ABORT); break;
        // Opening another request replaces the pending content, and the records of the replaced
        // load must not pass to the new one.
        case kReplaced: ASSERT_TRUE(TBrowserPane_OpenContentRequest(fRoot, &Request("http://h/other"))); break;
        }
        EXPECT_TRUE(Records(TOVA_PANEPARAM_LOADING).empty()) << c.how;
        EXPECT_EQ(gParamsTidied, (std::vector<int32_t>{1002, 1003})) << c.how;
        // The replaced row leaves its second load pending, so it is dropped here to let the next
        // row start without one.
        TBrowserPane_DropNextContent(fRoot, TOVA_DROP_ABORT);
    }
}

TEST_F(PaneParamListLoadTest, ALoadFromTheShownPageStartsWithItsRecords)
{
    const struct {
        uint32_t flags;
        tova_bool carried;
    } cases[] = {{0, 0}, {0x40000, 1}, {0x80000, 1}, {0xC0000, 1}, {0x30000, 0}};
    // Either of the bits 0x40000 and 0x80000 is enough to carry the records over. The row with
    // 0x30000 shows that the neighbouring bits don't.
    for (const auto& c : cases) {
        gParamsTidied.clear();
        Showing("http://h/page");
        TPaneLocalParam* first = Add(1002, TOVA_PANEPARAM_CURRENT);
        // The mark for records that are not kept makes no difference here: this one is carried
        // over as well.
        TPaneLocalParam* second = Add(7 | TOVA_PANEPARAM_NOT_KEPT, TOVA_PANEPARAM_CURRENT);
        TContentRequest& r = Request("http://h/next");
        r.fFlags = c.flags;
        ASSERT_TRUE(TBrowserPane_OpenContentRequest(fRoot, &r)) << c.flags;
        const std::vector<TPaneLocalParam*> expected =
            c.carried ? std::vector<TPaneLocalParam*>{first, second} : std::vector<TPaneLocalParam*>{};
        EXPECT_EQ(Records(TOVA_PANEPARAM_LOADING), expected) << std::hex << c.flags;
        // The loading list holds the same records and not copies, so each has two references when
        // carried over and one when not. Dropping the load takes back the second and leaves the
        // shown page's list as it was.
        EXPECT_EQ(first->fRefCount, c.carried ? 2 : 1) << std::hex << c.flags;
        TBrowserPane_DropNextContent(fRoot, TOVA_DROP_ABORT);
        EXPECT_TRUE(gParamsTidied.empty()) << "the shown page keeps its records";
        EXPECT_EQ(Records(TOVA_PANEPARAM_CURRENT), (std::vector<TPaneLocalParam*>{first, second}));
        // The list and the content are emptied by hand, because the next row adds its own records
        // and Showing overwrites the content pointer.
        TBrowserPane_ClearLocalParams(fRoot, TOVA_PANEPARAM_CURRENT);
        TContent_Release(fRoot->fContent);
        fRoot->fContent = nullptr;
    }
}

}  // namespace
