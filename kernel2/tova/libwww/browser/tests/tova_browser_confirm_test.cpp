// Request confirmation hooks: the slots the browser fills and the steps a
// waiting request takes once the host has answered.
#include "tova/libwww/browser/tova_browser_confirm.h"

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_standin.h"

using namespace tova2;

namespace {

// Drives one POST request through its confirmation steps with no network behind it. SetUp points
// the request at a stream and a content that are members beside it, so the effects of a step can
// be read from all three records. Most tests set a wait bit in fFlags, call the step that answers
// it, and check the flags left over, the failure marks and how often the stream's timer was
// resumed. TearDown gives back whatever post data and URL the step has left in place.
class RequestConfirmTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        fContent.fMethod = fRequest.fMethod = THTTP_METHOD_POST;
        fContent.fURL = FixedString_NewCS("http://a/form");
        fRequest.fPostData = tova2::tova_std_vhandle_alloc(8);
        fRequest.fStream = &fStream;
        fRequest.fContent = &fContent;
    }
    void TearDown() override
    {
        // A redirect that leaves POST sets this handle to nil, hence the test; both frees come
        // before the base TearDown, as the base SetUp came before the allocations.
        if (fRequest.fPostData)
            tova2::tova_std_vhandle_free(fRequest.fPostData);
        if (fContent.fURL)
            (void)TFixedString_Delete(fContent.fURL);
        Tova2MemoryTest::TearDown();
    }
    THTTPStream fStream{};
    TContentSpec fContent{};
    THTTPRequest fRequest{};
};

TEST_F(RequestConfirmTest, ThePostDialogTakesTheConnectDialogsSlot)
{
    TBrowser browser{};
    ASSERT_TRUE(TBrowser_StandardInitialize(&browser));
    // Held by reference, so the expectations below see each change the enable calls make to the
    // hooks.
    const THTTPStreamClass& http = browser.fPrefTargets.fStreams;
    EXPECT_EQ(http.fRedirectHook.fProc, reinterpret_cast<void*>(TBrowser_RedirectProc));
    EXPECT_EQ(http.fAuthHook.fBrowser, &browser);
    EXPECT_EQ(http.fSendHook.fProc, nullptr) << "nothing asked before the host switches it on";
    TBrowser_EnableConnectDialog(&browser);
    TBrowser_EnablePostDialog(&browser);
    EXPECT_EQ(http.fSendHook.fProc, reinterpret_cast<void*>(TBrowser_PostDialogProc));
    // Both dialogs use the one send hook, so the last one enabled wins and the other's pointer in
    // fHTTP is cleared; enabling them in the other order checks the same for fPost.
    EXPECT_EQ(browser.fHTTP.fConnect, nullptr);
    TBrowser_EnableConnectDialog(&browser);
    EXPECT_EQ(http.fSendHook.fProc, reinterpret_cast<void*>(TBrowser_ConnectDialogProc));
    EXPECT_EQ(browser.fHTTP.fPost, nullptr);
    TBrowser_StandardFinalize(&browser);
}

// Only a POST with data that a history move or reload sends again asks.
TEST_F(RequestConfirmTest, RepostingNeedsPostDataAndARepostLoad)
{
    // With method 3 and data, either 0x10000 or 0x80000 is enough and 0x8000 is not; the last two
    // rows each take away one other condition, first the data, then the method.
    struct Case {
        int32_t fMethod;
        bool fData;
        uint32_t fLoadFlags;
        bool fReposting;
    } cases[] = {{3, true, 0x10000, true}, {3, true, 0x80000, true}, {3, true, 0x8000, false},
                 {3, false, 0x10000, false}, {1, true, 0x10000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fMethod << " " << c.fData << " " << c.fLoadFlags);
        THTTPRequest request{};
        request.fMethod = c.fMethod;
        // Borrowed from the fixture, which still frees it in TearDown.
        request.fPostData = c.fData ? fRequest.fPostData : tova_vhandle_nil;
        request.fLoadFlags = c.fLoadFlags;
        EXPECT_EQ(bool(THTTPRequest_IsReposting(&request)), c.fReposting);
    }
}

TEST_F(RequestConfirmTest, SendConfirmationGoesOnOrFails)
{
    // The bit 0x100 stands beside the wait bit to show that both answers clear the wait and leave
    // other flags alone.
    fRequest.fFlags = THTTPREQ_WAIT_SEND | 0x100;
    THTTPRequest_SendGoOn(&fRequest);
    EXPECT_EQ(fRequest.fFlags, 0x100u);
    EXPECT_EQ(fRequest.fFailed, 0);
    fRequest.fFlags |= THTTPREQ_WAIT_SEND;
    THTTPRequest_SendCancel(&fRequest);
    EXPECT_EQ(fRequest.fFlags, 0x100u);
    EXPECT_EQ(fRequest.fErrorState, -1);
    EXPECT_EQ(fRequest.fFailed, 1);
}

// A redirect that leaves POST drops the data; one that keeps POST carries it.
TEST_F(RequestConfirmTest, FollowingARedirectStartsAgainAtTheNewURL)
{
    // POST has to come first: the pass with method 1 drops the post data, and a POST pass after it
    // would have none left to carry.
    for (const int32_t method : {THTTP_METHOD_POST, 1}) {
        SCOPED_TRACE(method);
        fRequest.fFlags = THTTPREQ_WAIT_REDIRECT;
        const TFixedString to = FixedString_NewCS("http://b/next");
        THTTPRequest_FollowRedirect(&fRequest, method, to);
        // The test gives up its own handle on the next line while fContent.fURL is deleted later,
        // so the request needs a reference of its own.
        EXPECT_EQ(fContent.fURL, to);
        (void)TFixedString_Delete(to);
        EXPECT_EQ(fRequest.fMethod, method);
        EXPECT_EQ(fContent.fMethod, method);
        // Compared whole, so the redirect wait must be gone and no bit besides these two may be
        // set.
        EXPECT_EQ(fRequest.fFlags, uint32_t(THTTPREQ_STARTING | THTTPREQ_CONNECTING));
        EXPECT_EQ(fRequest.fPostData != tova_vhandle_nil, method == THTTP_METHOD_POST);
        EXPECT_EQ(fRequest.fPostReset, method == THTTP_METHOD_POST ? 0 : -1);
        EXPECT_EQ(fContent.fError, 0);
        EXPECT_EQ(fRequest.fFailed, 0);
    }
    // One resume for each pass, since the counter is not reset between them.
    EXPECT_EQ(fStream.fTimerResumed, 2);
}

TEST_F(RequestConfirmTest, ARefusedRedirectEndsWithError180)
{
    struct Case {
        const char* fName;
        void (*fStep)(THTTPRequest*);
        // Whether fFailed is expected to be set: a redirect without a URL records the same error
        // as a refusal but does not mark the request failed.
        bool fClosed;
    } cases[] = {{"follow without a URL", [](THTTPRequest* r) { THTTPRequest_FollowRedirect(r, 1, tova_handle_nil); },
                  false},
                 {"refuse", THTTPRequest_RefuseRedirect, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        // Both rows work on the fixture's one request, so the marks of the first are wiped before
        // the second.
        fRequest.fFlags = THTTPREQ_WAIT_REDIRECT;
        fRequest.fFailed = 0;
        fContent.fError = 0;
        fStream.fTimerResumed = 0;
        c.fStep(&fRequest);
        EXPECT_EQ(fContent.fError, -180);
        EXPECT_EQ(fRequest.fFlags, 0u);
        EXPECT_EQ(fRequest.fErrorState, -1);
        EXPECT_EQ(fStream.fTimerResumed, 1);
        EXPECT_EQ(fRequest.fFailed != 0, c.fClosed);
    }
}

// Credentials the stream refuses end the wait as a cancel does.
TEST_F(RequestConfirmTest, CredentialsRetryOrCancel)
{
    const uint32_t waiting = THTTPREQ_STARTING | THTTPREQ_SENDING | THTTPREQ_WAIT_AUTH | THTTPREQ_AUTHENTICATING;
    for (const bool refuses : {false, true}) {
        SCOPED_TRACE(refuses);
        fStream.fRefusesCredentials = refuses ? tova_true : tova_false;
        fStream.fTimerResumed = 0;
        fRequest.fFlags = waiting | 0x100;
        THTTPRequest_SetCredentials(&fRequest, String_NewCS("ann"), String_NewCS("secret"), 0, 0, 0);
        // Accepted credentials clear the wait bit and keep the other three, so the request goes on
        // authenticating; refused ones clear all four and leave 0x100.
        EXPECT_EQ(fRequest.fFlags, refuses ? 0x100u : (waiting & ~uint32_t(THTTPREQ_WAIT_AUTH)) | 0x100u);
        EXPECT_GE(fStream.fTimerResumed, 1);
    }
    fRequest.fFlags = waiting;
    THTTPRequest_CancelAuth(&fRequest);
    EXPECT_EQ(fRequest.fFlags, 0u);
}

}  // namespace
