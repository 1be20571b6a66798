// Back and forward moves: the posted move, the host's answer, the loads of
// the panes whose documents differ, and the restore of the panes.
#include "tova/libwww/browser/tests/browser_history_test_support.h"
#include "tova/libwww/browser/tova_page_depot_event.h"
#include "tova/libwww/browser/tova_pane_localparam.h"

#include "kernel/generation.h"

namespace browser_history_test {
namespace {

TEST_F(BrowserHistoryTest, ASecondMoveWhileOneIsPostedIsRefused)
{
    Visit("http://a/1");
    Visit("http://a/2");
    Visit("http://a/3");
    TovaDebugText();
    ASSERT_TRUE(TBrowserHistory_BackForw(fHistory, -1, 1, 0, 0));
    EXPECT_FALSE(TBrowserHistory_BackForw(fHistory, -1, 1, 0, 0));
    EXPECT_NE(TovaDebugText().find("History transition is already running"), std::string::npos);
    ASSERT_TRUE(Answer(tova_true));
    EXPECT_FALSE(TBrowserHistory_BackForw(fHistory, -2, 1, 0, 0)) << "still loading";
    EXPECT_NE(TovaDebugText().find("History transition is already running"), std::string::npos);
}

// The posted move names the page left and the page moved to.
TEST_F(BrowserHistoryTest, TheMoveCommandCarriesBothURLs)
{
    Visit("http://a/1");
    Visit("https://a/2");
    ASSERT_TRUE(TBrowserHistory_BackForw(fHistory, -1, 1, 0, 0));
    const auto moves = Queued(TOVA_BROWSER_CMD_HISTORY_MOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(Text(moves[0].fHistoryMove.fURL), "https://a/2");
    EXPECT_EQ(Text(moves[0].fHistoryMove.fTitle), "http://a/1");
    EXPECT_EQ(moves[0].fHistoryMove.fCount, 1);
}

// Going back to the answer of a form sends the form's body again.
TEST_F(BrowserHistoryTest, AMoveBackToAPostSendsItsBodyAgain)
{
    TContent* answer = Page("http://a/post");
    answer->fSpec->fMethod = TOVA_CONTENT_METHOD_POST;
    answer->fSpec->fBody = String_NewCS("a=1&b=2");
    answer->fSpec->fBodyLength = 7;
    Switch(fRoot, answer);
    Visit("http://a/next");
    ASSERT_TRUE(TBrowserHistory_BackForw(fHistory, -1, 1, 0, 0));
    ASSERT_TRUE(Answer(tova_true));
    EXPECT_EQ(gOpens[fRoot].fBody, "a=1&b=2");
}

// A pane the command's requests do not name is not loaded.
TEST_F(BrowserHistoryTest, AMoveLoadsOnlyThePanesItsRequestsName)
{
    Visit("http://a/1");
    Visit("http://a/2");
    TovaExpectAsserts asserts;
    EXPECT_TRUE(TBrowserHistory_MoveReply(fHistory, -1, 0, nullptr, 0, 0, tova_true));
    EXPECT_TRUE(asserts.Saw("i < arg->fRequests"));
    EXPECT_EQ(Opened(fRoot), 0);
}

// A tree deeper than the window's pane depth is not walked past the limit.
TEST_F(BrowserHistoryTest, TheWalkStopsAtTheWindowsPaneDepth)
{
    FrameSetShown();
    TBrowserHistory_PaneAdd(fHistory, fRoot);
    Switch(fFrame[1], Page("http://a/right2"));
    fWindow->fMaxDepth = 1;
    TovaExpectAsserts asserts;
    THistoryMoveRequest requests[4];
    EXPECT_EQ(TBrowserHistory_MoveRequests(fHistory, -1, 0, requests, 4), 0);
    EXPECT_TRUE(asserts.Saw("depth < max_depth"));
    fWindow->fMaxDepth = TOVA_BRWIN_MAX_DEPTH;
}

// A move back to an entry with a fragment loads the document and hands the
// fragment apart.
TEST_F(BrowserHistoryTest, AMoveBackLoadsTheDocumentWithItsFragmentApart)
{
    Visit("http://a/doc#sec");
    Visit("http://a/next");
    ASSERT_TRUE(TBrowserHistory_BackForw(fHistory, -1, 1, 0, 0));
    ASSERT_TRUE(Answer(tova_true));
    EXPECT_EQ(gOpens[fRoot].fFragment, "#sec");
}

// A jump to the fragment the page already shows takes no new entry.
TEST_F(BrowserHistoryTest, AJumpToTheFragmentShownReplacesItsEntry)
{
    Switch(fRoot, Page("http://a/p", 0, nullptr, TOVA_MIME_WML));
    for (int i = 0; i < 2; ++i) {
        TContentRequest link{};
        link.fURL = FixedString_NewCS("http://a/p");
        link.fFragment = String_NewCS("#part");
        ASSERT_TRUE(TBrowserPane_OpenContentRequest(fRoot, &link));
        TContentRequest_Clear(&link);
    }
    EXPECT_EQ(fHistory->fLength, 2);
    EXPECT_EQ(UrlAt(0), "http://a/p#part");
    EXPECT_EQ(Opened(fRoot), 0) << "a jump loads nothing";
}

// Back within one document of a type rebuilt for a fragment (a WML deck's
// cards) jumps to the fragment the entry holds: nothing is loaded, and the
// move is complete at once.
TEST_F(BrowserHistoryTest, BackWithinOneDocumentJumpsWithoutLoading)
{
    Switch(fRoot, Page("http://a/p", 0, nullptr, TOVA_MIME_WML));
    TContentRequest link{};
    link.fURL = FixedString_NewCS("http://a/p");
    link.fFragment = String_NewCS("#part");
    ASSERT_TRUE(TBrowserPane_OpenContentRequest(fRoot, &link));
    TContentRequest_Clear(&link);
    ASSERT_EQ(fHistory->fLength, 2);
    ASSERT_EQ(UrlAt(0), "http://a/p#part");
    ASSERT_TRUE(TBrowserHistory_BackForw(fHistory, -1, 1, 0, 0));
    ASSERT_TRUE(Answer(tova_true));
    EXPECT_EQ(Opened(fRoot), 0) << "the document is not loaded again";
    EXPECT_FALSE(TContent_FragmentText(fRoot->fContent));
    EXPECT_EQ(UrlAt(0), "http://a/p");
    EXPECT_EQ(UrlAt(1), "http://a/p#part");
    EXPECT_EQ(fHistory->fTransitionEntry, tova_pix_nil);
    ASSERT_TRUE(TBrowserHistory_BackForw(fHistory, 1, 1, 0, 0)) << "the history is idle again";
    ASSERT_TRUE(Answer(tova_true));
    EXPECT_EQ(Text(TContent_FragmentText(fRoot->fContent)), "#part");
    EXPECT_EQ(UrlAt(0), "http://a/p#part");
}

// The history keeps a pane's browsing mode with its page and gives it back
// on a move, except on handsets without browsing modes.
TEST_F(BrowserHistoryTest, AMoveBringsBackTheBrowsingModeWhereThereAreModes)
{
    for (const uint32_t rules : {0u, uint32_t(TOVA_BROWSER_RULE_NO_MODES)}) {
        SCOPED_TRACE(rules);
        fBrowser.fRules = rules;
        Visit(rules ? "http://m/1" : "http://a/1");
        fRoot->fBrowsingMode = 2;  // the mode page 1 is left in
        Visit(rules ? "http://m/2" : "http://a/2");
        fRoot->fBrowsingMode = 3;
        ASSERT_TRUE(TBrowserHistory_BackForw(fHistory, -1, 1, 0, 0));
        ASSERT_TRUE(Answer(tova_true));
        static constexpr intptr_t kHTML[2] = {TOVA_PARSER_HTML, 0};
        ASSERT_EQ(TBrowserPane_SwitchContent(fRoot, kHTML), 0);
        int32_t out = 0;
        (void)TBrowserPane_Progress(fRoot, &out);
        ASSERT_EQ(UrlAt(0), rules ? "http://m/1" : "http://a/1");
        EXPECT_EQ(fRoot->fBrowsingMode, rules ? 0 : 2) << "without modes the new page takes none";
    }
}

TEST_F(BrowserHistoryTest, AnUnconfirmedMoveLeavesEverythingAsItWas)
{
    Visit("http://a/1");
    Visit("http://a/2");
    ASSERT_TRUE(TBrowserHistory_BackForw(fHistory, -1, 1, 0, 0));
    EXPECT_TRUE(Answer(tova_false));
    EXPECT_EQ(Opened(fRoot), 0);
    EXPECT_EQ(UrlAt(0), "http://a/2");
    EXPECT_EQ(fHistory->fFlag & TOVA_BRHISTORY_TRANSITION_POSTED, 0u);
    EXPECT_TRUE(TBrowserHistory_BackForw(fHistory, -1, 1, 0, 0)) << "a new move may start";
}

TEST_F(BrowserHistoryTest, AMoveAsksForTheTargetsDocumentWithHistoryFlags)
{
    Visit("http://a/1");
    Visit("http://a/2");
    THistoryMoveRequest requests[4];
    for (const auto& [n, options, flags] : {std::tuple{-1, 1u, 0x1400u | 0x10000u | 0x8000u},
                                            std::tuple{-1, 2u, 0x1400u | 0x10000u | 0x100000u}}) {
        ASSERT_EQ(TBrowserHistory_MoveRequests(fHistory, n, options, requests, 4), 1);
        EXPECT_EQ(requests[0].fPane, fRoot);
        EXPECT_EQ(Text(requests[0].fRequest.fURL), "http://a/1");
        EXPECT_EQ(requests[0].fLoadFlags, flags);
        TContentRequest_Clear(&requests[0].fRequest);
    }
    EXPECT_EQ(UrlAt(0), "http://a/2") << "the history stands where it stood";
    Move(-1, fRoot, Page("http://a/1", 0x10000));
    ASSERT_EQ(TBrowserHistory_MoveRequests(fHistory, 1, 0, requests, 4), 1);
    EXPECT_EQ(Text(requests[0].fRequest.fURL), "http://a/2");
    EXPECT_EQ(requests[0].fLoadFlags, 0x1400u | 0x20000u);
    TContentRequest_Clear(&requests[0].fRequest);
}

TEST_F(BrowserHistoryTest, AMoveWhosePanesFailToLoadStaysAtItsOrigin)
{
    Visit("http://a/1");
    Visit("http://a/2");
    gOpens[fRoot].fResult = TOVA_E_GENERIC;
    ASSERT_TRUE(TBrowserHistory_BackForw(fHistory, -1, 1, 0, 0));
    EXPECT_FALSE(Answer(tova_true));
    EXPECT_EQ(UrlAt(0), "http://a/2");
    EXPECT_EQ(fHistory->fTransitionEntry, tova_pix_nil);
    EXPECT_EQ(fRoot->fRestoringEntry, tova_pix_nil);
    gOpens[fRoot].fResult = 0;
    EXPECT_TRUE(TBrowserHistory_BackForw(fHistory, -1, 1, 0, 0));
}

TEST_F(BrowserHistoryTest, ABlankPageComesBackWithoutARequest)
{
    Visit("about:blank");
    Visit("http://a/2");
    ASSERT_TRUE(TBrowserHistory_BackForw(fHistory, -1, 1, 0, 0));
    ASSERT_TRUE(Answer(tova_true));
    ASSERT_NE(fRoot->fNextContent, nullptr);
    EXPECT_EQ(Text(TContent_URL(fRoot->fNextContent)), "about:blank");
    EXPECT_EQ(Opened(fRoot), 0);
    Switch(fRoot, Page("about:blank", 0x10000));
    EXPECT_EQ(UrlAt(0), "about:blank");
    EXPECT_EQ(UrlAt(1), "http://a/2");
}

TEST_F(BrowserHistoryTest, BackAfterAFrameNavigationLoadsOnlyThatFrame)
{
    FrameSetShown();
    fFrame[1]->fPageLayout.fScrollY = 40;
    fWindow->fFocusedPane = fFrame[1];
    // The frame shows a page whose fourth event target has the focus.
    if (!TPageDepot_IsStarted(&fFrame[1]->fPageDepot)) {
        ASSERT_TRUE(TPageDepot_Setup(&fFrame[1]->fPageDepot, tova_false));
    }
    tova_pix fourth = tova_pix_nil;
    for (int i = 0; i < 4; ++i)
        fourth = TPageDepot_NewEventTarget(&fFrame[1]->fPageDepot, tova_pix_nil, 0, 0);
    ASSERT_NE(fourth, tova_pix_nil);
    fFrame[1]->fFocusedEventTarget = int32_t(fourth);  // the page's target 3
    TPageLayout_SetFrameMargins(&fFrame[1]->fPageLayout, 4, 0, TOVA_LAYOUT_SCROLL_NO);
    TBrowserHistory_PaneAdd(fHistory, fRoot);
    Switch(fFrame[1], Page("http://a/right2"));
    EXPECT_EQ(fHistory->fLength, 2);
    TFixedString_Delete(fFrame[1]->fNameStr);
    Name(fFrame[1], "renamed");
    TPageLayout_SetFrameMargins(&fFrame[1]->fPageLayout, 9, 0, TOVA_LAYOUT_SCROLL_AUTO);

    Move(-1, fFrame[1], Page("http://a/right1", 0x10000));
    EXPECT_EQ(Opened(fFrame[0]), 0);
    EXPECT_EQ(Opened(fFrame[1]), 1);
    EXPECT_EQ(Opened(fRoot), 0);
    EXPECT_EQ(Text(fFrame[1]->fNameStr), "f2");
    EXPECT_EQ(fFrame[1]->fPageLayout.fMarginWidth, 4) << "the frame values it had";
    EXPECT_EQ(TPageLayout_ScrollingMode(&fFrame[1]->fPageLayout), TOVA_LAYOUT_SCROLL_NO);
    EXPECT_EQ(fFrame[1]->fPageLayout.fPendingY, 40);
    EXPECT_EQ(fFrame[1]->fPageLayout.fPendingFocusIndex, 3) << "the focused target is the anchor";
    EXPECT_EQ(fHistory->fTransitionEntry, tova_pix_nil);

    Move(1, fFrame[1], Page("http://a/right2", 0x20000));
    EXPECT_EQ(Opened(fFrame[1]), 2);
    EXPECT_EQ(Opened(fFrame[0]), 0);
    EXPECT_EQ(TBrowserHistory_CanBackForw(fHistory, 1), tova_pix_nil);
}

// The marked local parameters of a page leave with it and come back with it.
TEST_F(BrowserHistoryTest, APagesLocalParametersComeBackWithIt)
{
    struct Param {
        TLocalParamRecord fHead;
        int32_t fValue;
    } param{};
    ASSERT_TRUE(TLocalParamRecord_Initialize(&param.fHead, 7, nullptr, int32_t(sizeof param), nullptr));
    param.fHead.fFlags = TOVA_LOCALPARAM_CLONED;
    param.fValue = 41;
    Visit("http://a/1");
    ASSERT_TRUE(TBrowserPane_PutLocalParam(fRoot, &param.fHead, 0));
    Visit("http://a/2");
    EXPECT_EQ(TBrowser_LookupLocalParam(&fBrowser, 7, fRoot->fPaneLocalParams), tova_pix_nil);
    ASSERT_TRUE(TBrowserHistory_BackForw(fHistory, -1, 1, 0, 0));
    ASSERT_TRUE(Answer(tova_true));
    static constexpr intptr_t kHTML[2] = {TOVA_PARSER_HTML, 0};
    ASSERT_EQ(TBrowserPane_SwitchContent(fRoot, kHTML), 0) << "the pane takes the page the move opened";
    int32_t out = 0;
    (void)TBrowserPane_Progress(fRoot, &out);
    EXPECT_EQ(UrlAt(0), "http://a/1");
    const tova_pix kept = TBrowser_LookupLocalParam(&fBrowser, 7, fRoot->fPaneLocalParams);
    ASSERT_NE(kept, tova_pix_nil);
    Param back;
    std::memcpy(&back, TTree_LockItem(&fBrowser.fLocalParams, kept), sizeof back);
    TTree_UnlockItem(&fBrowser.fLocalParams, kept);
    EXPECT_EQ(back.fValue, 41);
}

// The oldest build, for the whole life of the history (its chains are
// freed as they were made).
class OldestHistoryTest : public BrowserHistoryTest {
protected:
    static const TKernelGeneration& Oldest()
    {
        static const TKernelGeneration record = [] {
            TKernelGeneration g{};
            g.fPaneParamLists = true;
            return g;
        }();
        return record;
    }
    TKernelGenerationStandIn fAsOldest{Oldest()};
};

// A page's records come back with it, but not one marked not to be kept in
// the history.
TEST_F(OldestHistoryTest, OnlyTheRecordsTheHistoryKeepsComeBack)
{
    Visit("http://a/1");
    TPaneLocalParam* kept = TPaneLocalParam_New(TOVA_PANEPARAM_OPERATOR_RECORD_SIZE, 1002, nullptr);
    TPaneLocalParam* not_kept = TPaneLocalParam_New(16, 1003 | TOVA_PANEPARAM_NOT_KEPT, nullptr);
    ASSERT_TRUE(kept && not_kept);
    ASSERT_TRUE(TBrowserPane_AddLocalParam(fRoot, kept, TOVA_PANEPARAM_CURRENT));
    ASSERT_TRUE(TBrowserPane_AddLocalParam(fRoot, not_kept, TOVA_PANEPARAM_CURRENT));
    Visit("http://a/2");
    EXPECT_EQ(TBrowserPane_GetLocalParam(fRoot, 1002, TOVA_PANEPARAM_CURRENT, nullptr), nullptr);
    EXPECT_EQ(kept->fRefCount, 1) << "the history's entry holds it";
    ASSERT_TRUE(TBrowserHistory_BackForw(fHistory, -1, 1, 0, 0));
    ASSERT_TRUE(Answer(tova_true));
    static constexpr intptr_t kHTML[2] = {TOVA_PARSER_HTML, 0};
    ASSERT_EQ(TBrowserPane_SwitchContent(fRoot, kHTML), 0);
    int32_t out = 0;
    (void)TBrowserPane_Progress(fRoot, &out);
    EXPECT_EQ(UrlAt(0), "http://a/1");
    EXPECT_EQ(TBrowserPane_GetLocalParam(fRoot, 1002, TOVA_PANEPARAM_CURRENT, nullptr), kept);
    EXPECT_EQ(TBrowserPane_GetLocalParam(fRoot, 1003, TOVA_PANEPARAM_CURRENT, nullptr), nullptr);
}

// A frame's form values come back with its page.
TEST_F(BrowserHistoryTest, AFramesFormValuesComeBackWithItsPage)
{
    TPageInputStore input{TOVA_PAGEINPUT_TEXT, String_NewCS("typed"), 0, 0, tova_true, nullptr, 0};
    TPageFormStore form{&input, 1};
    FrameSetShown();
    fFrame[1]->fPageDepot.fForms = &form;
    fFrame[1]->fPageDepot.fFormCount = 1;
    TBrowserHistory_PaneAdd(fHistory, fRoot);
    Switch(fFrame[1], Page("http://a/right2"));
    Move(-1, fFrame[1], Page("http://a/right1", 0x10000));
    fFrame[1]->fContent->fBrowserWords->fKeptFormData = tova_true;
    EXPECT_EQ(RestoredText(TOVA_PAGEINPUT_TEXT, 0, 0, fFrame[1]), "typed");
    tova2::tova_std_vhandle_free(input.fValue);
}

// A move to an entry that differs only in a frame without a document loads
// nothing; it then counts as done, so later updates save into the entries
// the window shows.
TEST_F(BrowserHistoryTest, AMoveThatLoadsNothingIsCompleteWhereItStands)
{
    MakeFrames();
    Shows(fRoot, Page("http://a/set"));
    Shows(fFrame[0], Page("http://a/left"));
    TBrowserHistory_PaneAdd(fHistory, fRoot);
    fFrame[1]->fPaneFlag &= ~TOVA_PANE_STARTED;  // its first document comes before it started
    Switch(fFrame[1], Page("http://a/x"));
    fFrame[1]->fPaneFlag |= TOVA_PANE_STARTED;
    ASSERT_EQ(fHistory->fLength, 2);

    ASSERT_TRUE(TBrowserHistory_BackForw(fHistory, -1, 1, 0, 0));
    EXPECT_TRUE(Answer(tova_true));
    EXPECT_EQ(fHistory->fTransitionEntry, tova_pix_nil);
    EXPECT_EQ(fHistory->fTransitionSteps, 0);
    EXPECT_EQ(TBrowserHistory_CanBackForw(fHistory, -1), tova_pix_nil) << "on the first entry";

    Switch(fFrame[1], Page("http://a/y"));
    Switch(fFrame[1], Page("http://a/z"));
    EXPECT_EQ(fHistory->fLength, 3);
    EXPECT_EQ(TBrowserHistory_CanBackForw(fHistory, 1), tova_pix_nil) << "the newest page is current";
    THistoryMoveRequest requests[4];
    ASSERT_EQ(TBrowserHistory_MoveRequests(fHistory, -1, 0, requests, 4), 1);
    EXPECT_EQ(requests[0].fPane, fFrame[1]);
    EXPECT_EQ(Text(requests[0].fRequest.fURL), "http://a/y");
    TContentRequest_Clear(&requests[0].fRequest);
}

}  // namespace
}  // namespace browser_history_test

namespace browser_history_test {
namespace {

// Generated pages keep a snapshot of their content; at most two are kept, and
// a move back to a page with one opens the page inside it without the network.
TEST_F(BrowserHistoryTest, SnapshotsAreKeptUpToTheLimitAndShownAgain)
{
    TMultiContent multi[3] = {{0, 1, tova_false}, {0, 2, tova_false}, {0, 3, tova_false}};
    for (int i = 0; i < 3; ++i) {
        TContent* page = Page(("http://a/post" + std::to_string(i)).c_str());
        page->fMultiContent = &multi[i];
        Switch(fRoot, page);
        TBrowserHistory_UpdateCurrent(fHistory);  // the same snapshot again: shared, not added
    }
    Visit("http://a/next");
    EXPECT_EQ(fHistory->fNumOfMultiContents, 2);
    EXPECT_EQ(multi[0].fRefs, 0) << "the oldest snapshot made room";
    EXPECT_EQ(multi[1].fRefs, 1);
    EXPECT_EQ(multi[2].fRefs, 1);

    TContent* back = Page("http://a/post2", 0x10000);
    back->fMultiContent = &multi[2];
    Move(-1, fRoot, back);
    ASSERT_NE(fRoot->fContent, nullptr);
    EXPECT_EQ(Opened(fRoot), 0);
    fHC->fMaxMultiContents = 0;
    TBrowserHistory_UpdateCurrent(fHistory);
    EXPECT_EQ(fHistory->fNumOfMultiContents, 0);
}

// A page opened again inside its snapshot takes the move's two caller values.
TEST_F(BrowserHistoryTest, APageFromItsSnapshotTakesTheCallerValues)
{
    static TMultiContent multi;
    multi = TMultiContent{0, 1, tova_false};
    TContent* page = Page("http://a/post");
    page->fMultiContent = &multi;
    Switch(fRoot, page);
    Visit("http://a/next");
    ASSERT_TRUE(TBrowserHistory_BackForw(fHistory, -1, 1, 5, 6));
    ASSERT_TRUE(Answer(tova_true));
    ASSERT_NE(fRoot->fNextContent, nullptr);
    EXPECT_EQ(fRoot->fNextContent->fMultiContent, &multi);
    EXPECT_EQ(fRoot->fNextContentValues[0], 5);
    EXPECT_EQ(fRoot->fNextContentValues[1], 6);
}

TEST_F(BrowserHistoryTest, APageWithoutASnapshotIsLeftForGood)
{
    TMultiContent multi{0, 1, tova_true};
    Visit("http://a/1");
    TContent* page = Page("http://a/post");
    page->fMultiContent = &multi;
    Switch(fRoot, page);
    Visit("http://a/3");
    EXPECT_EQ(fHistory->fLength, 2);
    EXPECT_EQ(UrlAt(-1), "http://a/1");
}

TEST_F(BrowserHistoryTest, AWithdrawnSavedPageGoesWhenTheWindowLeavesIt)
{
    TMultiContent saved{0, 42, tova_false};
    TContent* page = Page("http://a/saved");
    page->fMultiContent = &saved;
    Switch(fRoot, page);
    Visit("http://a/2");
    Visit("http://a/3");
    TBrowserHistory_ClearBySavedPageDataID(fHistory, 42);
    EXPECT_EQ(fHistory->fLength, 2) << "a page left before goes at once";
    EXPECT_EQ(UrlAt(-1), "http://a/2");

    TContent* again = Page("http://a/saved");
    again->fMultiContent = &saved;
    Switch(fRoot, again);
    TBrowserHistory_UpdateCurrent(fHistory);
    TBrowserHistory_ClearBySavedPageDataID(fHistory, 42);
    EXPECT_EQ(fHistory->fLength, 3) << "the page shown now stays while it is shown";
    Visit("http://a/4");
    EXPECT_EQ(fHistory->fLength, 3);
    EXPECT_EQ(UrlAt(-1), "http://a/3");
}

}  // namespace
}  // namespace browser_history_test
