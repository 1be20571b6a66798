// The oldest handsets' certificate-action viewer over a scripted browser:
// the pages it takes, the results it posts once the host agrees, and the
// codes its runs end with.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "package/brek2/package/tova_cdfviewer_run.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace tova2 {

// Defined in tova2 and not in the unnamed namespace below, so that these are the very types the
// viewer's operations take. The defaults describe a secure response that arrived without error,
// and a test changes what it is about. The order of the fields matters: {true, 404} in a table
// below means complete with error 404.
struct TCDFLoading {
    bool fComplete = true;
    int32_t fError = 0;
    std::string fAddress = "https://ca.example/p";
    int32_t fProgress = 3;
    bool fSecure = true;
};
struct TCDFRequest {
    std::string fBody;
};

namespace {

// The request of a page the test opens, not a posting of the viewer's.
const std::string kPageRequest = "<page>";

// What the next response makes of its page.
struct TPageAnswer {
    int32_t fResult = 0;
    uint32_t fFlags = 0;
    const char* fMethods = nullptr;  // the element's request data, nil none
};

// Plays the browser around the viewer. The operations log what they are asked into fEvents, in
// order. Postings that were really opened go to fSent, and requests waiting for the host's answer
// to fPending. The bool fields and fOpenError make single operations fail or hold back.
class CDFViewerRunTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        fOps = MakeOps();
        ASSERT_TRUE(TCDFViewer_Initialize(&fViewer, &fOps, this));
    }
    void TearDown() override
    {
        TCDFViewer_Finalize(&fViewer);
        // A request accepted with command 105 has passed to the host's side, which is the test
        // here, so those left unanswered are freed by the fixture.
        for (TCDFRequest* r : fPending)
            delete r;
        Tova2MemoryTest::TearDown();
    }
    // The operations are lambdas without captures, because they are stored as plain function
    // pointers. They reach the fixture through the user pointer given to TCDFViewer_Initialize.
    static CDFViewerRunTest& W(void* user) { return *static_cast<CDFViewerRunTest*>(user); }

    static TCDFViewerOps MakeOps()
    {
        TCDFViewerOps o{};
        o.fIsComplete = [](void*, TCDFLoading* l) { return tova_bool(l->fComplete); };
        o.fError = [](void*, TCDFLoading* l) { return l->fError; };
        o.fAddress = [](void*, TCDFLoading* l) { return l->fAddress.c_str(); };
        o.fProgressCode = [](void*, TCDFLoading* l) { return l->fProgress; };
        o.fIsSecure = [](void*, TCDFLoading* l) { return tova_bool(l->fSecure); };
        o.fSetProgressCode = [](void*, TCDFLoading* l, int32_t code) { l->fProgress = code; };
        o.fMarkLoading = [](void* u, TCDFLoading*) { W(u).fEvents.push_back("loading"); };
        // Destroys the response but leaves its emptied slot in fLoads. fLoads.back() may therefore
        // be null once the last response has been finished.
        o.fFinish = [](void* u, TCDFLoading* l) {
            W(u).fEvents.push_back("finish");
            for (auto& kept : W(u).fLoads)
                if (kept.get() == l)
                    kept.reset();
        };
        o.fCancel = [](void* u, TCDFLoading*) { W(u).fEvents.push_back("cancel"); };
        // The copy is a real allocation, so the leak check follows its ownership. It must end in
        // exactly one of fReleaseCert and fStoreCertInPane, both of which free it.
        o.fCopyServerCert = [](void* u, TCDFLoading*) -> void* {
            return W(u).fCertFails ? nullptr : tova_std_memory_alloc(8);
        };
        o.fReleaseCert = [](void*, void* cert) { tova_std_memory_free(cert); };
        // Hands out the queued answers in order. An empty queue returns null, which is how a test
        // plays a lack of memory for the page record.
        o.fNewPage = [](void* u, TCDFLoading*) -> TCDFViewerState* {
            CDFViewerRunTest& w = W(u);
            if (w.fPages.empty())
                return nullptr;
            const TPageAnswer answer = w.fPages.front();
            w.fPages.pop_front();
            auto* page = new TCDFViewerState{};
            page->fResult = answer.fResult;
            page->fFlags = answer.fFlags;
            page->fXtvxcaInfo.fAction = String_NewCS("/post");
            if (answer.fMethods)
                page->fXtvxcaInfo.fPKIMethods = String_NewCS(answer.fMethods);
            return page;
        };
        // The page's strings must go first, because deleting the record does not free them.
        o.fReleasePage = [](void*, TCDFViewerState* page) {
            TCDFViewerContent_ClearXtvxca(&page->fXtvxcaInfo, tova_false);
            delete page;
        };
        o.fReportToPane = [](void* u, TCDFLoading* l, int32_t mode) {
            W(u).fEvents.push_back(std::string("pane ") + (l ? "content " : "none ") + std::to_string(mode));
        };
        o.fSetStartPage = [](void* u, TCDFViewerState*) { W(u).fEvents.push_back("start page"); };
        o.fPaneCanShow = [](void* u, TCDFViewerState*) { return tova_bool(W(u).fCanShow); };
        o.fPaneBusy = [](void* u) { return tova_bool(W(u).fBusy); };
        o.fStoreCertInPane = [](void* u, void* cert) {
            W(u).fEvents.push_back("cert to pane");
            tova_std_memory_free(cert);
        };
        o.fReportProgress = [](void* u, int32_t code, const char* address) {
            W(u).fEvents.push_back("progress " + std::to_string(code) + " " + address);
        };
        o.fPostCommand = [](void* u, int32_t code, const void* data, int32_t size) -> tova_bool {
            CDFViewerRunTest& w = W(u);
            // Refuses before anything is logged or taken over, so a refused request still belongs
            // to the viewer, which has to release it.
            if (w.fPostFails)
                return tova_false;
            // This command carries a request, and returning true takes it over; the log writes it
            // as 105 with the request's body. The other commands carry one 32-bit code, so a run
            // ended with -1 is logged as "106 -1".
            if (code == TOVA_BRCOMMAND_QUERY_CDF_POST_RESULTS) {
                EXPECT_EQ(size, int32_t(sizeof(TCDFPostQuery)));
                w.fPending.push_back(static_cast<const TCDFPostQuery*>(data)->fRequest);
                w.fEvents.push_back("105 " + w.fPending.back()->fBody);
            } else {
                EXPECT_EQ(size, 4);
                w.fEvents.push_back(std::to_string(code) + " " + std::to_string(*static_cast<const int32_t*>(data)));
            }
            return tova_true;
        };
        // Takes the body by its length. It may fill the viewer's buffer to the last byte and then
        // has no terminator.
        o.fBuildPost = [](void* u, const TCDFViewerState*, const char* body, int32_t length) -> TCDFRequest* {
            return W(u).fBuildFails ? nullptr : new TCDFRequest{std::string(body, size_t(length))};
        };
        o.fReleaseRequest = [](void* u, TCDFRequest* r) {
            W(u).fEvents.push_back("release " + r->fBody);
            delete r;
        };
        o.fOpenRequest = [](void* u, TCDFRequest* r, TCDFLoading** out) {
            CDFViewerRunTest& w = W(u);
            // An error leaves the request untouched and so with the caller. On success the request
            // is consumed, and the caller gets the response in its place.
            if (w.fOpenError)
                return w.fOpenError;
            // The test's own page openings are kept out, so fSent lists just what the viewer's
            // results sent.
            if (r->fBody != kPageRequest)
                w.fSent.push_back(r->fBody);
            delete r;
            w.fLoads.push_back(std::make_unique<TCDFLoading>(w.fNext));
            *out = w.fLoads.back().get();
            return 0;
        };
        return o;
    }

    // Opens a page as the host's answer would, with what its response holds.
    void Open(const TPageAnswer& page, const TCDFLoading& response = TCDFLoading{})
    {
        // Both must be set before the post starts. Starting it opens the request at once, and that
        // copies fNext. The page answer is taken from the queue later, in a step, so a test can
        // still withdraw it after Open.
        fPages.push_back(page);
        fNext = response;
        ASSERT_EQ(TCDFViewer_StartPost(&fViewer, new TCDFRequest{kPageRequest}), 0);
    }
    // Steps until the viewer waits, at most `limit` times.
    void RunUntilIdle(int limit = 20)
    {
        // A step that returns another value has done some work and may have more to do. The limit
        // turns a viewer that never settles into a failure instead of a hang.
        for (int i = 0; i < limit; ++i)
            if (TCDFViewer_Step(&fViewer) == kCDFRun_NothingPending)
                return;
        ADD_FAILURE() << "the viewer never waited";
    }
    // Lets the start page through: the run that shows it ends without a code.
    void VisitStartPage()
    {
        // A page with neither action nor form. As the first page it ends without a code, while the
        // same page later ends the run with 21. The logs are cleared so that a test sees just its
        // own events.
        Open({});
        RunUntilIdle();
        ASSERT_TRUE(fViewer.fFlags & TOVA_CDFRUN_FLAG_START_PAGE_VISITED);
        fEvents.clear();
        fSent.clear();
    }
    // The host's answer to the last command 105.
    void Answer(bool yes)
    {
        // Takes the newest request. A yes hands it back to the viewer, which opens it. After a no
        // the viewer is not called at all, and the request is deleted on the host's side.
        ASSERT_FALSE(fPending.empty());
        TCDFRequest* request = fPending.back();
        fPending.pop_back();
        if (yes)
            ASSERT_EQ(TCDFViewer_StartPost(&fViewer, request), 0);
        else
            delete request;
    }
    // The commands posted to the host, in order: 105 with a result's body and 106 with the code
    // that ended a run. Calling rfind from position 0 tests for a prefix.
    std::vector<std::string> Codes() const
    {
        std::vector<std::string> out;
        for (const std::string& e : fEvents)
            if (e.rfind("105 ", 0) == 0 || e.rfind("106 ", 0) == 0)
                out.push_back(e);
        return out;
    }

    TCDFViewerOps fOps{};
    TCDFViewerRun fViewer{};
    std::deque<TPageAnswer> fPages;
    // Held by pointer so that a response keeps its address while the vector grows; the viewer
    // holds on to that address between steps.
    std::vector<std::unique_ptr<TCDFLoading>> fLoads;
    // The pattern for the next response, copied when a request is opened. Changing it later does
    // not reach a response already open; that one is changed through fLoads.back().
    TCDFLoading fNext;
    std::vector<TCDFRequest*> fPending;
    std::vector<std::string> fEvents;
    std::vector<std::string> fSent;
    bool fCanShow = true, fBusy = false, fCertFails = false, fPostFails = false, fBuildFails = false;
    int32_t fOpenError = 0;
};

constexpr uint32_t kAction = TOVA_CDF_FLAG_XTVXCA_SEEN;
constexpr uint32_t kForm = TOVA_CDF_FLAG_FORM_SEEN;

TEST_F(CDFViewerRunTest, ARepeatedElementPostsItsNameOnceTheHostAgrees)
{
    VisitStartPage();
    Open({TOVA_CDF_RESULT_REPEATED, kAction, "sign"});
    RunUntilIdle();
    EXPECT_EQ(Codes(), std::vector<std::string>{"105 HTMLERR=$Tag_repeated"});
    EXPECT_TRUE(fSent.empty()) << "nothing goes before the host's yes";
    // The viewer is already waiting for its next request while the host decides. The request
    // carries its own copy of the body, so the result buffer can be emptied and set back to its
    // normal size at this point.
    EXPECT_EQ(fViewer.fState, TOVA_CDFRUN_WAIT_REQUEST);
    EXPECT_EQ(fViewer.fUsedLength, 0);
    EXPECT_EQ(fViewer.fResultCapacity, kCDFRun_ResultBufferSize);
    Answer(true);
    // No step is needed in between: starting the post opens the request at once.
    EXPECT_EQ(fSent, std::vector<std::string>{"HTMLERR=$Tag_repeated"});
    EXPECT_TRUE(fViewer.fFlags & TOVA_CDFRUN_FLAG_POST_STARTED);
}

TEST_F(CDFViewerRunTest, TheHostDecliningSendsNothing)
{
    VisitStartPage();
    Open({TOVA_CDF_RESULT_WITH_FORM, kAction | kForm, "sign"});
    RunUntilIdle();
    EXPECT_EQ(Codes(), std::vector<std::string>{"105 HTMLERR=$Form_used"});
    Answer(false);
    RunUntilIdle();
    EXPECT_EQ(fViewer.fState, TOVA_CDFRUN_WAIT_REQUEST);
    EXPECT_TRUE(fSent.empty());
    // The refusal reaches the viewer in no way, so a further step finds nothing to do.
    EXPECT_EQ(TCDFViewer_Step(&fViewer), kCDFRun_NothingPending);
}

TEST_F(CDFViewerRunTest, APageWithNeitherActionNorFormEndsTheRunWith21)
{
    VisitStartPage();
    // The start page has been visited, so a page with nothing on it now counts as the end of the
    // run.
    Open({});
    RunUntilIdle();
    EXPECT_EQ(Codes(), std::vector<std::string>{"106 21"});
    // A form keeps the run open without a code.
    fEvents.clear();
    Open({0, kForm});
    RunUntilIdle();
    EXPECT_TRUE(Codes().empty());
    EXPECT_EQ(fViewer.fState, TOVA_CDFRUN_WAIT_REQUEST);
}

// The host's action: its text posted, a failure's name, or more room first.
TEST_F(CDFViewerRunTest, TheActionsAnswerIsPosted)
{
    // What the host's action returns, one entry per call. The scripts and logs are static because
    // the procedure below captures nothing and is given a null user pointer.
    struct TAnswer {
        int32_t fResult;
        const char* fText;  // written at the write position
        int32_t fWritten;
    };
    static std::vector<TAnswer> answers;
    static std::vector<int32_t> free_bytes;
    static std::string data;
    TCDFViewer_SetActionProc(
        &fViewer,
        [](void*, const char* action, int32_t room, char* at, int32_t* written, int32_t* wait) {
            data = action;
            // Logs the room offered in each call, which shows whether the buffer had grown before
            // a second try.
            free_bytes.push_back(room);
            const TAnswer a = answers.front();
            answers.erase(answers.begin());
            // Copied without a terminator; the viewer learns the length from the count alone.
            if (a.fText)
                memcpy(at, a.fText, strlen(a.fText));
            *written = a.fWritten;
            *wait = 0;
            return a.fResult;
        },
        nullptr);
    // Zero posts the text that was written, as "sig=ab" with 6 bytes. Results 1, 4 and 6 post the
    // name of a failure, and 7, which has no name, posts an empty body. A negative result ends the
    // run with that code. Needing room for 100 more bytes brings a second call with the normal
    // size plus 100, and that answer is posted. Needing room for 0 more ends the run with -6.
    const struct {
        std::vector<TAnswer> answers;
        std::vector<std::string> codes;
        std::vector<int32_t> free_bytes;
    } rows[] = {
        {{{0, "sig=ab", 6}}, {"105 sig=ab"}, {kCDFRun_ResultBufferSize}},
        {{{1, nullptr, 0}}, {"105 HTMLERR=$Tag_repeated"}, {kCDFRun_ResultBufferSize}},
        {{{4, nullptr, 0}}, {"105 HTMLERR=$Illegal_MethodNum"}, {kCDFRun_ResultBufferSize}},
        {{{6, nullptr, 0}}, {"105 HTMLERR=$Illegal_Format"}, {kCDFRun_ResultBufferSize}},
        {{{kCDFRun_ActionNeedsRoom, nullptr, 100}, {0, "x", 1}},
         {"105 x"},
         {kCDFRun_ResultBufferSize, kCDFRun_ResultBufferSize + 100}},
        {{{-5, nullptr, 0}}, {"106 -5"}, {kCDFRun_ResultBufferSize}},
        {{{7, nullptr, 0}}, {"105 "}, {kCDFRun_ResultBufferSize}},
        // A count beyond the room given is not believed.
        {{{0, "y", kCDFRun_ResultBufferSize + 1}}, {"105 "}, {kCDFRun_ResultBufferSize}},
        {{{kCDFRun_ActionNeedsRoom, nullptr, 0}}, {"106 -6"}, {kCDFRun_ResultBufferSize}},
        // Any failure of the host's ends the run with its code.
        {{{-3, nullptr, 0}}, {"106 -3"}, {kCDFRun_ResultBufferSize}},
        {{{-2, nullptr, 0}}, {"106 -2"}, {kCDFRun_ResultBufferSize}},
    };
    VisitStartPage();
    for (const auto& r : rows) {
        answers = r.answers;
        free_bytes.clear();
        fEvents.clear();
        Open({0, kAction, "readpkey 1"});
        RunUntilIdle();
        EXPECT_EQ(Codes(), r.codes) << r.answers[0].fResult;
        EXPECT_EQ(free_bytes, r.free_bytes) << r.answers[0].fResult;
        EXPECT_EQ(data, "readpkey 1");
        EXPECT_EQ(fViewer.fResultCapacity, kCDFRun_ResultBufferSize) << "the buffer is set back after a posting";
        // Answer takes the newest request, so the host declines whatever is pending before the
        // next row begins.
        while (!fPending.empty())
            Answer(false);
    }
}

// The host may fill the whole room it is given; what a failed posting left
// in the buffer is not sent with the next result.
TEST_F(CDFViewerRunTest, TheBufferHoldsOneResultAtATime)
{
    TCDFViewer_SetActionProc(
        &fViewer,
        [](void*, const char*, int32_t room, char* at, int32_t* written, int32_t*) {
            // Fills the room to its last byte, which leaves no place for a terminator. Writing one
            // would run past the buffer.
            memset(at, 'z', size_t(room));
            *written = room;
            return 0;
        },
        nullptr);
    VisitStartPage();
    // The error text, 21 bytes of "HTMLERR=$Tag_repeated", is in the buffer when building the
    // request fails.
    fBuildFails = true;
    Open({TOVA_CDF_RESULT_REPEATED, kAction, "sign"});
    RunUntilIdle();
    EXPECT_EQ(Codes(), std::vector<std::string>{"106 -6"});
    fBuildFails = false;
    fEvents.clear();
    Open({0, kAction, "sign"});
    RunUntilIdle();
    // The count of z's proves the buffer was emptied. Had the 21 bytes stayed, the host would have
    // been offered that much less room, or the text would stand in front of the z's.
    EXPECT_EQ(Codes(), std::vector<std::string>{"105 " + std::string(size_t(kCDFRun_ResultBufferSize), 'z')});
}

TEST_F(CDFViewerRunTest, FailuresEndTheRunWithTheirCode)
{
    // One failure per row and the code it must end with: -6 for a lack of memory, -1 for the
    // others. Where start_page_seen is false, the row's page is the first one the viewer meets,
    // and an action is not accepted there.
    const struct {
        const char* what;
        bool start_page_seen;
        TPageAnswer page;
        TCDFLoading response;
        int32_t code;
    } rows[] = {
        {"a response with an error", true, {}, {true, 404}, -1},
        {"an action on the start page", false, {0, kAction, "sign"}, {}, -1},
        {"a code on the start page", false, {TOVA_CDF_RESULT_REPEATED, kAction, "sign"}, {}, -1},
        {"a code without action data", true, {TOVA_CDF_RESULT_REPEATED, kAction, nullptr}, {}, -1},
        {"an element over a plain connection", true, {TOVA_CDF_RESULT_GENERIC, kAction, "sign"}, {}, -1},
        {"no memory in the page maker", true, {TOVA_CDF_RESULT_NOMEM, 0, nullptr}, {}, -6},
        {"no host procedure", true, {0, kAction, "sign"}, {}, -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Starts each row with a new viewer, since a visited start page is remembered in its
        // flags. It also means no action procedure is set, which the last row depends on.
        TCDFViewer_Finalize(&fViewer);
        ASSERT_TRUE(TCDFViewer_Initialize(&fViewer, &fOps, this));
        // A run that fails before its page record is made leaves the answer in the queue, where
        // the next row would pick it up as its own.
        fPages.clear();
        if (r.start_page_seen)
            VisitStartPage();
        fEvents.clear();
        Open(r.page, r.response);
        RunUntilIdle();
        EXPECT_EQ(Codes(), std::vector<std::string>{"106 " + std::to_string(r.code)});
        EXPECT_EQ(fViewer.fState, TOVA_CDFRUN_WAIT_REQUEST);
        // The viewer must have let go of the response, or its next run would begin with a stale
        // one.
        EXPECT_EQ(fViewer.fLoading, nullptr);
    }
}

TEST_F(CDFViewerRunTest, LackOfMemoryAndRefusedCommandsEndTheRunWithMinusSix)
{
    VisitStartPage();
    // No page record: the response is cancelled.
    Open({});
    // The response is already open by now. With the queue emptied, asking for its page record
    // returns null.
    fPages.clear();
    RunUntilIdle();
    EXPECT_EQ(Codes(), std::vector<std::string>{"106 -6"});
    EXPECT_NE(std::find(fEvents.begin(), fEvents.end(), "cancel"), fEvents.end());
    // No copy of the server certificate.
    fEvents.clear();
    // The page record exists by the time the copy fails, so it too has to be released on this
    // path.
    fCertFails = true;
    Open({});
    RunUntilIdle();
    EXPECT_EQ(Codes(), std::vector<std::string>{"106 -6"});
    fCertFails = false;
    // No request to post.
    fEvents.clear();
    fBuildFails = true;
    Open({TOVA_CDF_RESULT_REPEATED, kAction, "sign"});
    RunUntilIdle();
    EXPECT_EQ(Codes(), std::vector<std::string>{"106 -6"});
    fBuildFails = false;
    // Command 105 refused: the request goes and so does the run's notice.
    fEvents.clear();
    fPostFails = true;
    Open({TOVA_CDF_RESULT_REPEATED, kAction, "sign"});
    RunUntilIdle();
    EXPECT_NE(std::find(fEvents.begin(), fEvents.end(), "release HTMLERR=$Tag_repeated"), fEvents.end());
    EXPECT_EQ(fViewer.fState, TOVA_CDFRUN_WAIT_REQUEST);
    fPostFails = false;
}

TEST_F(CDFViewerRunTest, TheViewerWaitsForTheResponseAndTheBusyPane)
{
    VisitStartPage();
    TCDFLoading slow;
    slow.fComplete = false;
    Open({0, kForm}, slow);
    EXPECT_EQ(TCDFViewer_Step(&fViewer), 0) << "the request is taken up";
    EXPECT_EQ(TCDFViewer_Step(&fViewer), kCDFRun_NothingPending) << "the response is still coming";
    EXPECT_EQ(fViewer.fState, TOVA_CDFRUN_WAIT_RESPONSE);
    // Changes the response the viewer already holds, as if its last bytes had just come in.
    fLoads.back()->fComplete = true;
    fBusy = true;
    EXPECT_EQ(TCDFViewer_Step(&fViewer), 0) << "taken as the page in the same call";
    EXPECT_EQ(fViewer.fState, TOVA_CDFRUN_CHECK_PAGE);
    // The state stays at the page check, so the same page is looked at again once the pane is
    // free.
    EXPECT_EQ(TCDFViewer_Step(&fViewer), kCDFRun_NothingPending) << "the pane is busy";
    fBusy = false;
    EXPECT_EQ(TCDFViewer_Step(&fViewer), 0);
    // The certificate's copy passes to the pane here, and the viewer must not release it as well.
    EXPECT_NE(std::find(fEvents.begin(), fEvents.end(), "cert to pane"), fEvents.end());
    EXPECT_EQ(fViewer.fState, TOVA_CDFRUN_WAIT_REQUEST);
    // A second posting while a response loads is refused.
    Open({0, kForm}, slow);
    TCDFRequest* again = new TCDFRequest{"x"};
    // A refused post leaves the request with the caller, which is why the test deletes it on the
    // next line.
    EXPECT_EQ(TCDFViewer_StartPost(&fViewer, again), -1);
    delete again;
    // An unknown state fails the run.
    fViewer.fState = 9;
    fEvents.clear();
    EXPECT_EQ(TCDFViewer_Step(&fViewer), 0);
    EXPECT_EQ(Codes(), std::vector<std::string>{"106 -1"});
}

TEST_F(CDFViewerRunTest, APageThePaneCannotShowFailsTheRun)
{
    // The empty page of VisitStartPage, which otherwise ends without a code. The pane's refusal is
    // thus the one thing here that can cause the -1.
    fCanShow = false;
    Open({});
    RunUntilIdle();
    EXPECT_EQ(Codes(), std::vector<std::string>{"106 -1"});
}

TEST_F(CDFViewerRunTest, ProgressIsReportedOncePerCodeUntilThePageIsTaken)
{
    TCDFLoading slow;
    slow.fComplete = false;
    slow.fSecure = false;
    slow.fProgress = 0;
    // The two steps that follow both see progress 0, yet one line is expected for it: a code is
    // reported when it changes, not at every step.
    Open({0, kForm}, slow);
    (void)TCDFViewer_Step(&fViewer);
    (void)TCDFViewer_Step(&fViewer);
    fLoads.back()->fProgress = 3;
    (void)TCDFViewer_Step(&fViewer);
    fLoads.back()->fProgress = 4;
    (void)TCDFViewer_Step(&fViewer);
    // The response finishes with an error while its progress still says 4. The last report must
    // then be 6, a code that the test does not set in the response itself.
    fLoads.back()->fError = 500;
    fLoads.back()->fComplete = true;
    (void)TCDFViewer_Step(&fViewer);
    std::vector<std::string> progress;
    for (const std::string& e : fEvents)
        if (e.rfind("progress", 0) == 0)
            progress.push_back(e);
    EXPECT_EQ(progress, (std::vector<std::string>{"progress 0 https://ca.example/p", "progress 3 https://ca.example/p",
                                                  "progress 4 https://ca.example/p",
                                                  "progress 6 https://ca.example/p"}));
}

TEST_F(CDFViewerRunTest, MakeFieldWritesNameEqualsAndValue)
{
    char buffer[16];
    // The filler shows how far the function writes. The byte after the field must still be '#', so
    // no terminator is added.
    memset(buffer, '#', sizeof buffer);
    // "HTMLERR" is 7 bytes, the equals sign 1 and "Normal" 6, which makes 14. A size of 14 is
    // therefore just enough and 13 is refused with -1.
    EXPECT_EQ(TCDFViewer_MakeField(buffer, 16, "HTMLERR", "Normal"), 14);
    EXPECT_EQ(std::string(buffer, 15), "HTMLERR=Normal#");
    EXPECT_EQ(TCDFViewer_MakeField(buffer, 13, "HTMLERR", "Normal"), -1);
    EXPECT_EQ(TCDFViewer_MakeField(buffer, 14, "HTMLERR", "Normal"), 14);
}

TEST_F(CDFViewerRunTest, InitializeNeedsItsBuffer)
{
    // A second viewer, apart from the fixture's own, so that failed attempts to initialise it do
    // not disturb the one TearDown finalises.
    TCDFViewerRun other{};
    (void)Tova2FailEachAllocation(
        [&] {
            const bool made = TCDFViewer_Initialize(&other, &fOps, this) != 0;
            // Runs whether or not the viewer was made, so finalising must cope with one whose
            // buffer could not be allocated. The same record is then initialised again in the next
            // run.
            TCDFViewer_Finalize(&other);
            return made;
        },
        [] {});
}

}  // namespace
}  // namespace tova2
