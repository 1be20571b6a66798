// Posting routines: what each queues, where, and what it refuses.
#include "tova/libwww/browser/tests/browser_cmd_test_support.h"

#include "kernel/generation.h"

using namespace browser_cmd_test;

namespace {

// Gives the posting tests a window and a pane to aim at, and a way to look at queued commands
// without taking them out.
class PostTest : public BrowserCmdTest {
protected:
    // Returns a copy of the queued command. Clearing it first means that a failed peek yields an
    // empty record and not stack garbage. The queued command still owns the strings and entries
    // the copy points to, so tests don't release the copy and must not use it after a cancel.
    TBrowserCommand Peek(int32_t index)
    {
        TBrowserCommand command;
        TBrowserCommand_Clear(&command);
        EXPECT_TRUE(TBrowser_CommandPeek(&fBrowser, index, &command));
        return command;
    }
    TBrowserWindow fWindow{.fHostWindowId = 13};
    // The ids and the charset all differ (13, 3 and 9), so a value that ends up in the wrong field
    // shows.
    TBrowserPane fPane{.fWindow = &fWindow, .fId = 3, .fCharset = 9};
};

// An error code as passed in and the code the queued command must carry.
struct ErrorCase {
    int32_t error, sent;
};
class ContentErrorTest : public PostTest, public ::testing::WithParamInterface<ErrorCase> {};

// The cases mark the edges of the folded range: -1 and -9 both arrive as -1, while -10 and 0 pass
// unchanged.
TEST_P(ContentErrorTest, SendsTheGeneralFailuresAsMinusOne)
{
    ASSERT_TRUE(TBrowser_PostContentError(&fBrowser, GetParam().error, 0, &fPane, tova_handle_nil, 0, 0, 0));
    const TBrowserCommand c = Peek(0);
    EXPECT_EQ(c.fContentError.fError, GetParam().sent);
    // The post names only the pane; the window's id is reached through the pane's window pointer.
    EXPECT_EQ(c.fContentError.fTarget.fHostWindowId, 13);
    EXPECT_EQ(c.fContentError.fTarget.fPaneId, 3);
    EXPECT_EQ(c.fContentError.fTarget.fPane, &fPane);
}

INSTANTIATE_TEST_SUITE_P(Codes, ContentErrorTest,
                         ::testing::Values(ErrorCase{-4, -1}, ErrorCase{-1, -1}, ErrorCase{-9, -1},
                                           ErrorCase{-10, -10}, ErrorCase{-596, -596}, ErrorCase{0, 0}));

// The first post sets the mark. Each of the other three changes one argument of it: the last one
// to 0, the one before to 4, or the flags to 0x400. Any one of these changes is enough to keep
// fFromHistory at 0.
TEST_F(PostTest, ContentErrorMarksHistoryRequestsOnlyWhenAsked)
{
    ASSERT_TRUE(TBrowser_PostContentError(&fBrowser, -5, 0, &fPane, tova_handle_nil, 0x10000, 0, 1));
    ASSERT_TRUE(TBrowser_PostContentError(&fBrowser, -5, 0, &fPane, tova_handle_nil, 0x10000, 0, 0));
    ASSERT_TRUE(TBrowser_PostContentError(&fBrowser, -5, 0, &fPane, tova_handle_nil, 0x10000, 4, 1));
    ASSERT_TRUE(TBrowser_PostContentError(&fBrowser, -5, 0, &fPane, tova_handle_nil, 0x400, 0, 1));
    EXPECT_EQ(Peek(0).fContentError.fFromHistory, 1);
    EXPECT_EQ(Peek(1).fContentError.fFromHistory, 0);
    EXPECT_EQ(Peek(2).fContentError.fFromHistory, 0);
    EXPECT_EQ(Peek(3).fContentError.fFromHistory, 0);
}

TEST_F(PostTest, BlankTargetIsSentAsNoTarget)
{
    // The name "_blank" isn't passed on: the command carries an empty target. An ordinary name
    // such as "side" arrives as it is.
    ASSERT_TRUE(TBrowser_PostOpenTarget(&fBrowser, nullptr, &fPane, "_blank", tova_handle_nil, 0, 0, nullptr, nullptr,
                                        0, 0, nullptr));
    ASSERT_TRUE(TBrowser_PostOpenTarget(&fBrowser, nullptr, &fPane, "side", tova_handle_nil, 0, 0, nullptr, nullptr,
                                        0, 0, nullptr));
    EXPECT_FALSE(Peek(0).fOpenTarget.fTarget);
    const TBrowserCommand side = Peek(1);
    ASSERT_TRUE(side.fOpenTarget.fTarget);
    EXPECT_TRUE(TFixedString_EqualsSS(side.fOpenTarget.fTarget, "side", 4));
    // No request was given, and the flag tells the receiver not to look at the request field.
    EXPECT_EQ(side.fOpenTarget.fHasRequest, 0);
}

// The oldest handsets ask the host for no window: a link to a target that
// names no pane goes nowhere.
TEST_F(PostTest, TheOldestBuildPostsNoOpenTarget)
{
    TKernelGeneration oldest{};
    oldest.fTargetsStayInWindow = true;
    // This must be a named object, since the replaced generation has to last for all the calls
    // below.
    TKernelGenerationStandIn as_oldest(oldest);
    for (const char* target : {"_blank", "side"})
        EXPECT_FALSE(TBrowser_PostOpenTarget(&fBrowser, nullptr, &fPane, target, tova_handle_nil, 0, 0, nullptr,
                                             nullptr, 0, 0, nullptr));
    TBrowserCommand command;
    // Peeks directly, because the fixture's Peek would report the expected failure as an error.
    EXPECT_FALSE(TBrowser_CommandPeek(&fBrowser, 0, &command));
}

TEST_F(PostTest, LoadRequestCountsProgressUpAndPassesTheVirusCheck)
{
    // The checker objects to URLs with "evil" in them and answers those with outcome 3. The last
    // field records the charset it was handed.
    TVirusCheckerFactory checker{"evil", 3, 0};
    fBrowser.fVirusCheckerFactory = &checker;
    TContentRequest request{};
    request.fURL = FixedString_NewCS("http://good/");
    ASSERT_TRUE(TBrowser_PostLoadRequest(&fBrowser, &fPane, &fPane, &request, 1, 0, nullptr, 0, 0));
    EXPECT_EQ(fWindow.fProgress[0], 1);
    // The charset is that of the second pane argument. The next load passes null there, and the
    // checker is given 4 instead.
    EXPECT_EQ(checker.fLastCharset, 9);
    TBrowserCommand c = Peek(0);
    EXPECT_EQ(c.fValue, 1);
    EXPECT_EQ(c.fLoad.fVirusMark, 0);
    EXPECT_EQ(c.fLoad.fContentRequest.fURL, request.fURL);
    TFixedString_Delete(request.fURL);

    // A finding marks the command and is told to the host as code 35.
    request.fURL = FixedString_NewCS("http://evil/");
    ASSERT_TRUE(TBrowser_PostLoadRequest(&fBrowser, &fPane, nullptr, &request, 0, 0, nullptr, 0, 0));
    EXPECT_EQ(checker.fLastCharset, 4);
    // The notice is queued ahead of the load it concerns. A positive outcome such as 3 only marks
    // the load, which is still posted.
    EXPECT_EQ(Peek(1).fCode, TOVA_BROWSER_CMD_VIRUS_OUTCOME);
    EXPECT_EQ(Peek(1).fVirusOutcome.fOutcome, 3);
    EXPECT_EQ(Peek(2).fLoad.fVirusMark, 1);

    // A failed check refuses the load.
    checker.fOutcome = -1;
    EXPECT_FALSE(TBrowser_PostLoadRequest(&fBrowser, &fPane, nullptr, &request, 0, 0, nullptr, 0, 0));
    TFixedString_Delete(request.fURL);
    // The refused load never counted, so progress stays at the two loads that were queued. Its
    // notice was posted all the same, which makes four commands: load, notice, load, notice.
    EXPECT_EQ(fWindow.fProgress[0], 2);
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 4);
    EXPECT_EQ(Peek(3).fCode, TOVA_BROWSER_CMD_VIRUS_OUTCOME);

    // Cancelling the pane's loads counts their progress down again.
    TBrowser_CancelPaneCommands(&fBrowser, &fPane, 0);
    // Two queued loads are dropped and each takes back its own count, so 2 returns to 0. A count
    // left behind would show the window as loading for ever.
    EXPECT_EQ(fWindow.fProgress[0], 0);
}

// The last two arguments are the old URL and the new one. Going from good to evil is refused and
// queues only the notice; going from evil to good passes and queues only the redirect. Checking
// the old URL would turn both results round.
TEST_F(PostTest, RedirectIsCheckedWithTheNewURL)
{
    TVirusCheckerFactory checker{"evil", -2, 0};
    fBrowser.fVirusCheckerFactory = &checker;
    const TFixedString good = FixedString_NewCS("http://good/");
    const TFixedString evil = FixedString_NewCS("http://evil/");
    EXPECT_FALSE(TBrowser_RedirectProc(&fBrowser, nullptr, 302, 0, 1, good, evil));
    // A redirect comes with no pane here, so the checker gets charset 4, as with a load that names
    // none.
    EXPECT_EQ(checker.fLastCharset, 4);
    EXPECT_TRUE(TBrowser_RedirectProc(&fBrowser, nullptr, 302, 0, 1, evil, good));
    TFixedString_Delete(good);
    TFixedString_Delete(evil);
    ASSERT_EQ(TBrowser_CommandNum(&fBrowser), 2);
    EXPECT_EQ(Peek(0).fCode, TOVA_BROWSER_CMD_VIRUS_OUTCOME);
    EXPECT_EQ(Peek(1).fCode, TOVA_BROWSER_CMD_REDIRECT);
}

// The two crisis notices are posted to the front through the reserved items, the others to the
// back in the order they came.
TEST_F(PostTest, CrisisNoticesGoFirstAndTheOthersLast)
{
    ASSERT_TRUE(TBrowser_PostLoadError(&fBrowser, 2, TOVA_BROWSER_ERR_REQUIRED_INPUT, nullptr, &fPane,
                                       tova_handle_nil, 0));
    ASSERT_TRUE(TBrowser_PostLoadError(&fBrowser, 0, TOVA_BROWSER_ERR_MEMORY_CRISIS, nullptr, nullptr,
                                       tova_handle_nil, 0));
    ASSERT_TRUE(TBrowser_PostLoadError(&fBrowser, 0, TOVA_BROWSER_ERR_MEMORY_CRISIS_GUARD, nullptr, nullptr,
                                       tova_handle_nil, 0));
    ASSERT_TRUE(TBrowser_PostLoadError(&fBrowser, 1, TOVA_BROWSER_ERR_NO_WINDOW, &fWindow, nullptr,
                                       tova_handle_nil, 0));
    // Each reserve serves one crisis notice at a time.
    EXPECT_FALSE(TBrowser_PostLoadError(&fBrowser, 0, TOVA_BROWSER_ERR_MEMORY_CRISIS, nullptr, nullptr,
                                        tova_handle_nil, 0));
    // Reason 9 is queued first, 0 goes before it, 1 goes before that, and 3 joins the end: 1, 0,
    // 9, 3.
    const int32_t expected[] = {1, 0, 9, 3};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Peek(i).fErrorNotice.fReason, expected[i]) << i;
    EXPECT_EQ(Peek(2).fErrorNotice.fTarget.fPane, &fPane);
    EXPECT_EQ(Peek(3).fErrorNotice.fTarget.fWindow, &fWindow);
    // With no pane given, the host's window id comes from the window argument.
    EXPECT_EQ(Peek(3).fErrorNotice.fTarget.fHostWindowId, 13);
}

// The same four posts are tried with everything off and then with everything on. A notice that is
// switched off returns false and queues nothing.
TEST_F(PostTest, SwitchedNoticesArePostedOnlyWhenSwitchedOn)
{
    const int32_t progress[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_FALSE(TBrowser_PostProgressNotice(&fBrowser, &fWindow, progress));
    EXPECT_FALSE(TBrowser_PostPaneDisplay(&fBrowser, &fWindow, &fPane, 1, 0, 0));
    EXPECT_FALSE(TBrowser_PostStreamState(&fBrowser, tova_handle_nil, 2));
    EXPECT_FALSE(TBrowser_PostHelperStream(&fBrowser, nullptr, tova_handle_nil, 0));
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0);
    fBrowser.fFlags = TOVA_BROWSER_FLAG_PROGRESS_NOTICES;
    fBrowser.fPref.fValue[102] = 1;
    // One bit per stream state: with only bit 2 set, state 2 is posted and state 3 is refused, so
    // four commands are queued and not five.
    fBrowser.fPref.fValue[104] = 1 << 2;
    fBrowser.fHelperNotices = 1;
    EXPECT_TRUE(TBrowser_PostProgressNotice(&fBrowser, &fWindow, progress));
    EXPECT_TRUE(TBrowser_PostPaneDisplay(&fBrowser, &fWindow, &fPane, 1, 0, 0));
    EXPECT_TRUE(TBrowser_PostStreamState(&fBrowser, tova_handle_nil, 2));
    EXPECT_FALSE(TBrowser_PostStreamState(&fBrowser, tova_handle_nil, 3));
    EXPECT_TRUE(TBrowser_PostHelperStream(&fBrowser, nullptr, tova_handle_nil, 0));
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 4);
    // Checks the last of the nine values, which a copy that stops short would miss.
    EXPECT_EQ(Peek(0).fProgress.fProgress[8], 9);
}

// The answer comes later through the queue, so the stream is told to wait. Both procs copy the
// data they are given: the repost as a terminated string, the connect data as bytes with a length.
TEST_F(PostTest, DialogProcsTellTheStreamToWait)
{
    EXPECT_EQ(TBrowser_PostDialogProc(&fBrowser, nullptr, tova_handle_nil, "a=1", 3), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(TBrowser_ConnectDialogProc(&fBrowser, nullptr, tova_handle_nil, 0, "xy", 2), TOVA_E_WOULDBLOCK);
    const TBrowserCommand repost = Peek(0);
    EXPECT_TRUE(TString_EqualsCS(repost.fRepost.fPostData, "a=1"));
    const TBrowserCommand connect = Peek(1);
    EXPECT_EQ(connect.fConnect.fLength, 2);
    EXPECT_EQ(static_cast<const char*>(connect.fConnect.fData)[1], 'y');
    TovaFailAllocationAt(1);
    // When nothing could be queued, no answer will ever come. The proc must then report the lack
    // of memory, since a stream told to wait would hang.
    EXPECT_EQ(TBrowser_ConnectDialogProc(&fBrowser, nullptr, tova_handle_nil, 0, "xy", 2), TOVA_E_NOMEM);
    TovaFailAllocationAt(0);
    TovaExpectAsserts asserts;
    // A negative length trips an assertion and is then refused with the same error as a failed
    // allocation.
    EXPECT_EQ(TBrowser_PostDialogProc(&fBrowser, nullptr, tova_handle_nil, "a", -1), TOVA_E_NOMEM);
    EXPECT_TRUE(asserts.Saw("post_data_len >= 0"));
}

TEST_F(PostTest, InclusionQueryCountsInclusionProgress)
{
    TContentRequest request{};
    // The entry starts with the test's own single reference, so 2 means that the command holds one
    // as well.
    TCacheEntry entry{1};
    ASSERT_EQ(TBrowser_PostInclusionQuery(&fBrowser, 0, &fPane, &request, 0x40, 0, &entry, 0, 0), 1);
    EXPECT_EQ(entry.fReferences, 2);
    // Inclusions are counted in the second progress slot; the first, used for loads, stays at 0.
    EXPECT_EQ(fWindow.fProgress[1], 1);
    EXPECT_EQ(fWindow.fProgress[0], 0);
    // Kept for reuse (mode 2), the pane keeps its inclusion queries.
    TBrowser_CancelPaneCommands(&fBrowser, &fPane, 2);
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 1);
    // Any mode other than reuse drops the query. Dropping it must undo both effects of the post:
    // the progress count and the reference.
    TBrowser_CancelPaneCommands(&fBrowser, &fPane, 1);
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0);
    EXPECT_EQ(fWindow.fProgress[1], 0);
    EXPECT_EQ(entry.fReferences, 1);
}

// Each wrapper adds its command code, and the queue keeps the calling order, so the position in
// the list below identifies the poster.
TEST_F(PostTest, NamedPostersQueueTheirCodes)
{
    ASSERT_TRUE(TBrowser_PostScriptAlert(&fBrowser, nullptr, nullptr, &fPane, "hi", 0, 0));
    ASSERT_TRUE(TBrowser_PostScriptConfirm(&fBrowser, nullptr, nullptr, &fPane, "ok?", 0, 0));
    ASSERT_TRUE(TBrowser_PostScriptPrompt(&fBrowser, nullptr, nullptr, &fPane, "name?", "x", 0, 0));
    ASSERT_TRUE(TBrowser_PostHelperTypeAvail(&fBrowser, nullptr));
    ASSERT_TRUE(TBrowser_PostHelperCommand(&fBrowser, nullptr));
    ASSERT_TRUE(TBrowser_AuthProc(&fBrowser, nullptr, 0, 0, "realm", nullptr, tova_handle_nil, tova_handle_nil, 0));
    // Two different texts are passed, so the check below can tell which of them the command keeps:
    // the later one.
    ASSERT_TRUE(TBrowser_PostDeferredLocation(&fBrowser, 0, &fPane, tova_handle_nil, "second", 0, "fifth", 0, 1));
    const int32_t codes[] = {10, 11, 12, 16, 17, 7, 31};
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(Peek(i).fCode, codes[i]) << i;
    EXPECT_TRUE(TString_EqualsCS(Peek(2).fScript.fDefaultText, "x"));
    // Only the prompt has a default text; a confirm must leave the field empty.
    EXPECT_FALSE(Peek(1).fScript.fDefaultText);
    EXPECT_TRUE(TString_EqualsCS(Peek(5).fAuth.fRealm, "realm"));
    EXPECT_TRUE(TString_EqualsCS(Peek(6).fDeferredLocation.fText, "fifth"));
    EXPECT_EQ(Peek(6).fDeferredLocation.fOne, 1);
}

TEST_F(PostTest, RequestsAndCacheEntriesAreHeldByTheCommand)
{
    TCacheEntry entry{1};
    TContentRequest request{};
    request.fURL = FixedString_NewCS("http://a/");
    // Two commands with the same entry make three references with the test's own. Cancelling both
    // leaves just that one.
    ASSERT_TRUE(TBrowser_PostLoadRequest(&fBrowser, &fPane, nullptr, &request, 0, 0, &entry, 0, 0));
    ASSERT_TRUE(TBrowser_PostOpenTarget(&fBrowser, nullptr, &fPane, nullptr, tova_handle_nil, 0, 0, &request, &entry,
                                        0, 0, nullptr));
    TFixedString_Delete(request.fURL);
    EXPECT_EQ(entry.fReferences, 3);
    const TBrowserCommand open = Peek(1);
    EXPECT_EQ(open.fOpenTarget.fHasRequest, 1);
    // The caller's URL has been deleted by now, so this reads what the command holds by itself.
    EXPECT_TRUE(TFixedString_EqualsSS(open.fOpenTarget.fContentRequest.fURL, "http://a/", 9));
    const TBrowserCommandFilter all{TOVA_BROWSER_FILTER_ALL, 0, 0};
    TBrowser_CancelCommands(&fBrowser, &all);
    EXPECT_EQ(entry.fReferences, 1);
}

// The command outlives the caller's request: it keeps copies of the
// fragment and the body, and a copy that fails queues nothing and holds
// nothing.
TEST_F(PostTest, ALoadRequestKeepsItsOwnFragmentAndBody)
{
    Tova2FailEachAllocation(
        [&] {
            // The request is built inside the callback so that its own string allocations take
            // their turn at failing too.
            TContentRequest request{};
            request.fURL = FixedString_NewCS("http://a/form");
            request.fFragment = String_NewCS("#top");
            request.fBody = String_NewCS("a=1&b=2");
            request.fBodyLength = 7;
            request.fMethod = TOVA_CONTENT_METHOD_POST;
            // A string that couldn't be made counts as a failed run. Without this check the post
            // might succeed with a part missing and the comparisons below would fail for the wrong
            // reason.
            const bool built = request.fURL && request.fFragment && request.fBody;
            const bool posted =
                built && TBrowser_PostLoadRequest(&fBrowser, &fPane, nullptr, &request, 0, 0, nullptr, 0, 0);
            // Runs on success and on failure, before anything is compared. If the command had
            // borrowed the fragment or body, the checks below would read released memory.
            TContentRequest_Clear(&request);
            if (!posted)
                return false;
            TBrowserCommand* load = TBrowser_CommandFetch(&fBrowser, 0);
            const TContentRequest& kept = load->fLoad.fContentRequest;
            EXPECT_TRUE(TString_EqualsCS(kept.fFragment, "#top"));
            EXPECT_TRUE(TString_EqualsCS(kept.fBody, "a=1&b=2"));
            EXPECT_EQ(kept.fBodyLength, 7);
            TBrowserCommand_Release(load);
            return true;
        },
        [&] { EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0); });
}

// What the network's clear lets go of (referer, extra header lines, origin
// content) the command holds of its own: the caller's request and the
// command's are cleared apart, and the origin's load outlives the caller's.
TEST_F(PostTest, ALoadRequestHoldsItsOwnRefererHeadersAndOrigin)
{
    // Built outside the callback, since only the post's allocations are meant to fail here. A
    // failed run must leave this request intact for the next one.
    TContentRequest request{};
    request.fURL = FixedString_NewCS("http://a/next");
    request.fReferer = FixedString_NewCS("http://a/");
    request.fOrigin = TBrowserContent_NewForURL(nullptr, request.fReferer, TOVA_MIME_TEXT_HTML, 0);
    ASSERT_NE(request.fOrigin, nullptr);
    ASSERT_TRUE(TContentRequest_AddHTTPHeaderX(&request, "X-A", 3, "1", 1));
    TContentSpec* load_of_origin = request.fOrigin->fSpec;
    Tova2FailEachAllocation(
        [&] {
            if (!TBrowser_PostLoadRequest(&fBrowser, &fPane, nullptr, &request, 0, 0, nullptr, 0, 0))
                return false;
            TBrowserCommand* load = TBrowser_CommandFetch(&fBrowser, 0);
            TContentRequest kept = load->fLoad.fContentRequest;
            // Blanking the command's field after the plain struct copy moves ownership into kept.
            // Otherwise the release on the next line would free the very parts that are checked
            // below.
            load->fLoad.fContentRequest = TContentRequest{};
            TBrowserCommand_Release(load);
            // Now the command and the caller's request are both gone, so kept has to stand on its
            // own references.
            TContentRequest_Clear(&request);
            EXPECT_TRUE(TFixedString_EqualsSS(kept.fReferer, "http://a/", 9));
            EXPECT_TRUE(TString_EqualsCS(kept.fExtraHeaders, "X-A: 1\r\n"));
            EXPECT_NE(kept.fOrigin, nullptr);
            if (kept.fOrigin) {
                EXPECT_EQ(kept.fOrigin->fSpec, load_of_origin) << "a duplicate over the same load";
            }
            // Hands the parts back to the outer request, so they have one owner again and the
            // clear at the end of the test releases them once.
            TContentRequest_Transfer(&request, &kept);
            return true;
        },
        [&] { EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0); });
    TContentRequest_Clear(&request);
}

TEST_F(PostTest, HistoryMoveCopiesItsEntriesAndDropClearsTheMark)
{
    // Each entry starts with the one reference held by the test. A count of 2 therefore means the
    // queued move holds it, and 1 that it has let go.
    TCacheEntry a{1}, b{1}, matching{1};
    const TBrowserCmdHistoryEntry entries[2] = {{1, &a, 0}, {2, &b, 0}};
    const TFixedString url = FixedString_NewCS("http://a/");
    ASSERT_TRUE(TBrowser_PostHistoryMove(&fBrowser, &fWindow, -2, 0, nullptr, 0, 0, 2, entries, &matching, url,
                                         "title"));
    // A count of 2 with no entry array is refused, so only the first move is queued.
    EXPECT_FALSE(TBrowser_PostHistoryMove(&fBrowser, &fWindow, 1, 0, nullptr, 0, 0, 2, nullptr, nullptr, url, nullptr));
    TFixedString_Delete(url);
    EXPECT_EQ(a.fReferences, 2);
    EXPECT_EQ(matching.fReferences, 2);
    const TBrowserCommand c = Peek(0);
    EXPECT_EQ(c.fHistoryMove.fSteps, -2);
    ASSERT_EQ(c.fHistoryMove.fCount, 2);
    // The command must have an array of its own, because the caller's may be gone when the host
    // reads it.
    EXPECT_NE(c.fHistoryMove.fEntries, entries);
    EXPECT_EQ(c.fHistoryMove.fEntries[1].fCacheEntry, &b);
    EXPECT_TRUE(TString_EqualsCS(c.fHistoryMove.fTitle, "title"));
    // Set by hand to stand for a pending move. Dropping the command has to clear it, along with
    // giving back the three references.
    fWindow.fHistoryMoveMark = 1;
    TBrowser_CancelWindowCommands(&fBrowser, &fWindow);
    EXPECT_EQ(fWindow.fHistoryMoveMark, 0);
    EXPECT_EQ(a.fReferences, 1);
    EXPECT_EQ(b.fReferences, 1);
    EXPECT_EQ(matching.fReferences, 1);
}

TEST_F(PostTest, HelperStreamNoticeCarriesTheTypeAndLength)
{
    // The stream notice depends on this switch. The type notice below needs none, and carries
    // neither a type nor a length.
    fBrowser.fHelperNotices = 1;
    const TFixedString type = FixedString_NewCS("audio/x-mld");
    ASSERT_TRUE(TBrowser_PostHelperStream(&fBrowser, nullptr, type, 77));
    ASSERT_TRUE(TBrowser_PostHelperTypeAvail(&fBrowser, nullptr));
    EXPECT_EQ(Peek(0).fHelper.fMimeType, type);
    EXPECT_EQ(Peek(0).fHelper.fLength, 77);
    EXPECT_FALSE(Peek(1).fHelper.fMimeType);
    EXPECT_EQ(Peek(1).fHelper.fLength, 0);
    TFixedString_Delete(type);
}

TEST_F(PostTest, CertificateRequestsPostWithOrWithoutAList)
{
    // A null list is accepted: the host is asked all the same.
    EXPECT_TRUE(TBrowser_ClientCertProc(&fBrowser, nullptr, nullptr));
    EXPECT_TRUE(TBrowser_ServerCertProc(&fBrowser, nullptr, 4, nullptr));
    EXPECT_EQ(Peek(0).fCode, TOVA_BROWSER_CMD_CLIENT_CERT);
    EXPECT_EQ(Peek(1).fServerCert.fId, 4);
}

TEST_F(PostTest, FormatMismatchCopiesBothTexts)
{
    ASSERT_TRUE(TBrowser_PostInputFormatMismatch(&fBrowser, &fPane, "N", "abc"));
    const TBrowserCommand c = Peek(0);
    EXPECT_TRUE(TString_EqualsCS(c.fFormatMismatch.fFormat, "N"));
    EXPECT_TRUE(TString_EqualsCS(c.fFormatMismatch.fEntered, "abc"));
    EXPECT_EQ(c.fFormatMismatch.fTarget.fPane, &fPane);
}

TEST_F(PostTest, StreamStatesUpToThirtyOneFollowTheirBit)
{
    // Sets bits 31 and 0, the two ends of the range. States 32 and -1 must be refused before the
    // bit is tested, since C++ leaves a shift of a 32-bit value by such a count undefined.
    fBrowser.fPref.fValue[104] = int32_t(0x80000001u);
    EXPECT_TRUE(TBrowser_PostStreamState(&fBrowser, tova_handle_nil, 31));
    EXPECT_TRUE(TBrowser_PostStreamState(&fBrowser, tova_handle_nil, 0));
    EXPECT_FALSE(TBrowser_PostStreamState(&fBrowser, tova_handle_nil, 32));
    EXPECT_FALSE(TBrowser_PostStreamState(&fBrowser, tova_handle_nil, -1));
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 2);
}

TEST_F(PostTest, CrisisNoticeWakesTheHostOutsideAStep)
{
    fBrowser.fFlags |= TBROWSER_FLAG_IN_PROGRESS;
    ASSERT_TRUE(TBrowser_PostLoadError(&fBrowser, 0, TOVA_BROWSER_ERR_MEMORY_CRISIS, nullptr, nullptr,
                                       tova_handle_nil, 0));
    // During a step the notice is queued without waking the host.
    EXPECT_EQ(gWakeUps, 0);
    fBrowser.fFlags &= ~TBROWSER_FLAG_IN_PROGRESS;
    EXPECT_FALSE(TBrowser_PostLoadError(&fBrowser, 0, TOVA_BROWSER_ERR_MEMORY_CRISIS, nullptr, nullptr,
                                        tova_handle_nil, 0));
    // The refused notice queued nothing, because its reserve is still taken, so there is nothing
    // to wake the host for. The guard notice has the other reserve and does wake it.
    EXPECT_EQ(gWakeUps, 0);
    ASSERT_TRUE(TBrowser_PostLoadError(&fBrowser, 0, TOVA_BROWSER_ERR_MEMORY_CRISIS_GUARD, nullptr, nullptr,
                                       tova_handle_nil, 0));
    EXPECT_EQ(gWakeUps, 1);
}

TEST_F(PostTest, RefusedPostsReleaseTheirCopies)
{
    // Fails each allocation of two posts that copy two texts apiece. Each command is fetched and
    // released before going on, so the queue is empty whichever post fails.
    Tova2FailEachAllocation(
        [&] {
            if (!TBrowser_PostScriptDialog(&fBrowser, TOVA_BROWSER_CMD_SCRIPT_PROMPT, CountDrop, nullptr, &fPane,
                                           "message", "default", 0, 0))
                return false;
            TBrowserCommand_Release(TBrowser_CommandFetch(&fBrowser, 0));
            if (!TBrowser_AuthProc(&fBrowser, nullptr, 0, 0, "realm", "text", tova_handle_nil, tova_handle_nil, 0))
                return false;
            TBrowserCommand_Release(TBrowser_CommandFetch(&fBrowser, 0));
            return true;
        },
        [&] { EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0); });
    // Neither a refused post nor a plain release may run the routine that was passed in.
    EXPECT_EQ(gDrops, 0);
}

}  // namespace
