// The browser client's answers, boxes and indicator against a recording core and host.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "application/win32/sk3atx/services/sk3atx_LabelText.h"
#include "application/win32/client/operatorclient.h"
#include "tova/libwww/helper/tova_helper_app.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_standin.h"

namespace {

using namespace tova2;

// What the fake core and host answer, and what they heard.
struct TFake {
    // core
    std::vector<intptr_t> replies;  // r0 of every reply
    bool rootSecure = false;
    // Answers both fRootPaneURL and fPaneURL, so the fake knows one URL whichever pane is asked
    // about.
    const char* rootURL = "http://example.test/";
    // Null stands for no document. The two are compared with each other when the indicator is
    // worked out, so tests set them as a pair.
    const char* previousURL = nullptr;
    const char* currentURL = nullptr;
    // 2 is the value the tests use for a page that counts as saved; 3 is used to show that not
    // every nonzero type does.
    int32_t savedPageType = 0;
    int32_t contentType = 1;
    bool hasContent = true;
    bool focusMoved = false;
    // Handed out for plugin slot 3 alone; the client gets null for any other index.
    void* plugin = nullptr;
    int32_t formResets = 0;
    int32_t keepAliveCloses = 0;
    // host
    std::vector<std::string> boxes;  // text, then " /" and the flags
    std::vector<int32_t> boxAnswers;  // answered in turn, then OK
    // Runs opposite to the client's fSecure: 0 shows secure and 1 shows not secure.
    std::vector<int32_t> indicator;
    // The tests meet 1 from a load error notice, 2 from the page end and 4 from a browser error.
    std::vector<int32_t> reportStates;
    int32_t prompts = 0;
    int32_t promptAnswer = kKernelBox_OK;
    std::vector<int32_t> anchorEvents;
    std::vector<int32_t> progressStates;
    // Heard through fPageReportRecord; the URLs of code 22 go to currentURLs through another host
    // procedure.
    std::vector<std::string> recordedURLs;
    bool logsURLs = false;
    int32_t schemeChecks = 0;
    int32_t windowClears = 0;
    std::vector<std::string> anchorTexts;
    bool needsNetwork = true;
    std::vector<std::string> currentURLs;
    bool formControlHook = false;
    int32_t displayResets = 0;
};

// The tables hold plain function pointers, so their lambdas can't capture the fixture and reach
// its TFake through this. It is set from SetUp to TearDown, and a table call outside that span
// would go through null.
TFake* gFake = nullptr;
// Made-up addresses that serve as identities: the fakes hand them out and tests compare them, but
// nothing may read through them.
TBrowserWindow* const kWindow = reinterpret_cast<TBrowserWindow*>(0x100);
TBrowserPane* const kRootPane = reinterpret_cast<TBrowserPane*>(0x200);

bool Prefix(const char* url, const char* prefix) { return url && std::strncmp(url, prefix, std::strlen(prefix)) == 0; }

// The procedures the client is known to call, answered from gFake. A client that starts to call
// another one needs an entry here first.
const TBrowserCoreProcs kCore = {
    .fReplyToCommand = [](TBrowser*, TBrowserCommand*, TBrowserReply* reply) -> int32_t {
        // Copies r0 at the moment of the reply, so the list shows what the core would have seen
        // even if the client changes the reply later.
        gFake->replies.push_back(reply->fR[0]);
        return 1;
    },
    .fIsRootDocSecure = [](TBrowser*, TBrowserWindow*) -> tova_bool { return gFake->rootSecure; },
    .fURLIsHTTPS = [](const char* url) -> tova_bool { return Prefix(url, "https:"); },
    .fURLCompareUS = [](const char* a, const char* b) -> int32_t { return std::strcmp(a, b); },
    .fRequestNeedsNetwork = [](const TContentRequest*) -> tova_bool { return gFake->needsNetwork; },
    .fCloseAllKeepAlive = [](TBrowser*) { ++gFake->keepAliveCloses; },
    .fPreviousDocURL = [](TBrowser*, TBrowserWindow*) -> const char* { return gFake->previousURL; },
    .fCurrentDocURL = [](TBrowser*, TBrowserWindow*) -> const char* { return gFake->currentURL; },
    .fWindowSavedPageType = [](TBrowser*, TBrowserWindow*) -> int32_t { return gFake->savedPageType; },
    .fWindowSavedPageDataID = [](TBrowser*, TBrowserWindow*) -> int32_t { return 0; },
    .fNumOfProgressingWindows = [](TBrowser*) -> int32_t { return 0; },
    .fCurrentWindow = [](TBrowser*) -> TBrowserWindow* { return kWindow; },
    .fRootPane = [](TBrowser*, TBrowserWindow*) -> TBrowserPane* { return kRootPane; },
    .fRootPaneURL = [](TBrowser*, TBrowserWindow*) -> const char* { return gFake->rootURL; },
    .fPaneHasContent = [](TBrowser*, TBrowserPane*) -> tova_bool { return gFake->hasContent; },
    .fPaneContentType = [](TBrowser*, TBrowserPane*) -> int32_t { return gFake->contentType; },
    .fPaneContentLength = [](TBrowser*, TBrowserPane*) -> int32_t { return 10; },
    .fPaneURL = [](TBrowser*, TBrowserPane*) -> const char* { return gFake->rootURL; },
    .fPaneResetForm = [](TBrowser*, TBrowserPane*) { ++gFake->formResets; },
    .fWindowClear = [](TBrowser*, TBrowserWindow*) { ++gFake->windowClears; },
    .fWindowSetDisplayWordBit = [](TBrowser*, TBrowserWindow*, uint32_t) {},
    .fFocusMoveInfo = [](TBrowser*, TBrowserWindow*) -> tova_bool { return gFake->focusMoved; },
    .fPluginSlot = [](TBrowser*, int32_t index) -> void* { return index == 3 ? gFake->plugin : nullptr; },
    .fPluginAnimationValid = [](TBrowser*, void*) -> tova_bool { return 1; },
};

// Host procedures that answer a command themselves reply through the fake core, so their answers
// land in the same list as the client's own and a double answer shows up in the count.
int32_t HostReply(TBrowserCommand* command, TBrowserReply* reply) { return kCore.fReplyToCommand(nullptr, command, reply); }

// The host side of the fakes. Procedures that would act on the screen just note their arguments,
// while those that own a command's answer pass it to HostReply.
const TKernelHostProcs kHost = {
    .fShowMessageBox = [](void*, const char* text, const char*, uint32_t flags) -> int32_t {
        // Joining text and flags lets one string comparison check both: row 55 with flags 1
        // becomes its text followed by " /1".
        gFake->boxes.push_back(std::string(text) + " /" + std::to_string(flags));
        if (gFake->boxAnswers.empty())
            return kKernelBox_OK;
        // Answers are used up front to back, so a test queues them in the order in which it
        // expects the boxes.
        const int32_t answer = gFake->boxAnswers.front();
        gFake->boxAnswers.erase(gFake->boxAnswers.begin());
        return answer;
    },
    .fNotifySSLState = [](void*, int32_t state) { gFake->indicator.push_back(state); },
    .fNotifyCurrentURL = [](void*, const char* url) { gFake->currentURLs.emplace_back(url); },
    .fSetProgressState = [](void*, int32_t busy) { gFake->progressStates.push_back(busy); },
    .fNotifyAnchorEvent =
        [](void*, int32_t type, const char* text) {
            gFake->anchorEvents.push_back(type);
            gFake->anchorTexts.emplace_back(text);
        },
    .fPageReportRecord = [](void*, const char* url) { gFake->recordedURLs.emplace_back(url); },
    .fPageReportState = [](void*, int32_t state) { gFake->reportStates.push_back(state); },
    .fPageReportMarkReady = [](void*) {},
    .fWindowLogsURLs = [](void*, TBrowserWindow*) -> tova_bool { return gFake->logsURLs; },
    .fRecordRootDocument = [](void*, int32_t, TBrowserPane*) {},
    .fResetDisplay = [](void*) { ++gFake->displayResets; },
    .fFormControlHookInstalled = [](void*) -> tova_bool { return gFake->formControlHook; },
    .fAnimationDownloadPending = [](void*) -> tova_bool { return 0; },
    .fAnimationTextInputMode = [](void*) -> tova_bool { return 0; },
    .fPointAnimationHost = [](void*, void*) {},
    .fOperatorNoSSLPage = [](void*) -> tova_bool { return 0; },
    .fCheckScheme = [](void*, TBrowserCommand*) { ++gFake->schemeChecks; },
    .fOnLinkFollowed = [](void*, TBrowserCommand* c, TBrowserReply* r) -> int32_t { return HostReply(c, r); },
    .fOnOperatorAnchor = [](void*, TBrowserCommand* c, TBrowserReply* r) -> int32_t { return HostReply(c, r); },
    .fPDFHandleCommand = [](void*, TBrowserCommand*, TBrowserReply*) -> int32_t { return 1; },
    .fBaseCommand = [](void*, TBrowserCommand* c, TBrowserReply* r) -> int32_t { return HostReply(c, r); },
    .fAuthenticationPrompt = [](void*, TBrowserCommand* c, TBrowserReply* reply) -> int32_t {
        ++gFake->prompts;
        // The prompt answers the command itself, with r0 as 1 for OK and 0 otherwise, so the
        // client must not reply again. Tests that compare the whole reply list would catch a
        // second answer.
        reply->fR[0] = gFake->promptAnswer == kKernelBox_OK ? 1 : 0;
        (void)HostReply(c, reply);
        return gFake->promptAnswer;
    },
    .fFileDownload = [](void*, TBrowserCommand* c, TBrowserReply* r) -> int32_t { return HostReply(c, r); },
    .fText = [](void*, int32_t index) -> const char* { return GetLabelTextIn(index, 1); },
};

// Builds the expected entry from the same table and language that fText uses, so tests name a row,
// not its wording.
std::string Box(int32_t row, uint32_t flags) { return std::string(GetLabelTextIn(row, 1)) + " /" + std::to_string(flags); }

// Gives each test a fresh client over the fakes and owns the strings that the commands carry.
class OperatorClientTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        // Comes before the construction, so that any call the client makes through the tables
        // finds its fake.
        gFake = &fake;
        // The client reaches the PDF state through the host words, so a test can change `pdf` and
        // see the effect in the next command.
        words.fPDF = &pdf;
        // The fakes ignore the browser and host core pointers, so null will do; the test of the
        // animation keys puts in a real window later.
        CKernelOperatorClient_Construct(&client, nullptr, plat::kNoWindow, nullptr, &kCore, &kHost, &words);
    }
    void TearDown() override
    {
        // The client goes first, while the tables still have a fake to talk to, and the base class
        // is torn down last, after all strings are freed.
        CKernelOperatorClient_Destruct(&client);
        for (const TFixedString url : urls)
            (void)TFixedString_Delete(url);
        for (TString text : texts)
            tova2::tova_std_vhandle_free(text);
        gFake = nullptr;
        Tova2MemoryTest::TearDown();
    }
    // The command's strings, held by the test: the fake core's reply keeps them.
    TFixedString URL(const char* text)
    {
        const TFixedString url = FixedString_NewCS(text);
        urls.push_back(url);
        return url;
    }
    TString Text(const char* text)
    {
        const TString string = String_NewCS(text);
        texts.push_back(string);
        return string;
    }
    // The window the command names, where its code names one.
    static TBrowserWindow** WindowOf(TBrowserCommand* command)
    {
        // The code decides which member of the command is in use, so the field's address is chosen
        // by code too. An address is returned because Run may have to fill the window in; codes
        // not listed get null and are left as they are.
        switch (command->fCode) {
        case 2: return &command->fHistoryMove.fWindow;
        case 21: case 22: return &command->fPaneState.fTarget.fWindow;
        case 23: return &command->fWindow.fWindow;
        case 26: return &command->fContentError.fTarget.fWindow;
        case 29: return &command->fErrorNotice.fTarget.fWindow;
        default: return nullptr;
        }
    }
    // Takes the command by value, so a row can be run again unchanged. Tests that read what the
    // client wrote into the command or reply call OperatorClient_OnCommand directly.
    int32_t Run(TBrowserCommand command)
    {
        // A command without a window gets the current one, while a window set by the test stays,
        // as in the progress test with its second window.
        if (TBrowserWindow** window = WindowOf(&command); window && !*window)
            *window = kWindow;
        TBrowserReply reply{};
        reply.fR[0] = -77;  // the core's default, which "unchanged" keeps
        return OperatorClient_OnCommand(&client.fBase, &command, &reply);
    }
    static TBrowserCommand Error(int32_t code, int32_t detail)
    {
        TBrowserCommand command{};
        command.fCode = 26;
        command.fContentError.fError = code;
        // The detail is the HTTP status when the code is -599. fValue2, the count of tries for a
        // 401, stays 0 unless the test sets it.
        command.fContentError.fValue = detail;
        return command;
    }
    // State 2 ends the page, so the client forgets the errors it has shown and a refused prompt.
    // It runs as an ordinary command and therefore adds a reply of its own.
    void EndProgress()
    {
        TBrowserCommand command{};
        command.fCode = 23;
        command.fWindow.fState = 2;
        (void)Run(command);
    }

    TFake fake;
    TPDFHostCore pdf{};
    TKernelHostWords words{};
    CKernelOperatorClient client;
    std::vector<TFixedString> urls;
    std::vector<TString> texts;
};

// Each row is run as a page of its own and checked for its box, its unchanged reply and its last
// report state.
TEST_F(OperatorClientTest, BrowserErrorsShowTheTextOfTheirCodeAndStatus)
{
    struct Row {
        const char* name;
        int32_t code;
        int32_t detail;
        int32_t retry;
        std::string box;  // "" when no box
        int32_t reportState;  // the last page-report state, 0 when none
    };
    // The edges are in the rows: for code -50 a detail of 999 is printed in brackets, while 1000
    // and -1 give the plain text of row 62. A 401 shows its box at two tries but not at one, and
    // 302 shows one without a report.
    const Row rows[] = {
        {"418 has no text of its own", -599, 418, 0, "Syntax error(418) /1", 4},
        {"204", -599, 204, 0, Box(46, 1), 0},
        {"205", -599, 205, 0, Box(47, 1), 0},
        {"404", -599, 404, 0, Box(55, 1), 4},
        {"401 tried twice", -599, 401, 2, Box(53, 1), 0},
        {"401 tried once", -599, 401, 1, "", 0},
        {"page size", -600, 0, 0, Box(63, 1), 4},
        {"file open", -300, 0, 0, Box(90, 1), 4},
        {"connection", -198, 0, 0, Box(71, 1), 4},
        {"interrupted", -194, 0, 0, Box(69, 1), 4},
        {"SSL at the first question state", -190, 0, 0, Box(87, 1), 4},
        {"time out", -188, 0, 0, Box(68, 1), 4},
        {"-186 with its detail", -186, 12, 0, "Syntax error(12) /1", 4},
        {"authentication", -183, 0, 0, Box(53, 1), 4},
        {"301", -181, 301, 0, Box(49, 1), 4},
        {"302 keeps the report", -181, 302, 0, Box(50, 1), 0},
        {"-181 other", -181, 303, 0, "Syntax error(303) /1", 4},
        {"-180 is answered alone", -180, 0, 0, "", 4},
        {"too much data", -178, 0, 0, Box(65, 1), 4},
        {"-6", -6, 0, 0, "", 4},
        {"other code, small detail", -50, 999, 0, "Syntax error(999) /1", 4},
        {"other code, large detail", -50, 1000, 0, Box(62, 1), 4},
        {"other code, negative detail", -50, -1, 0, Box(62, 1), 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fake.boxes.clear();
        fake.replies.clear();
        fake.reportStates.clear();
        TBrowserCommand command = Error(row.code, row.detail);
        // Only the 401 rows give a nonzero count here, which decides between showing the box and
        // staying quiet.
        command.fContentError.fValue2 = row.retry;
        (void)Run(command);
        // An empty string means that no box may appear, so it becomes an empty list and not a list
        // with one empty text.
        EXPECT_EQ(fake.boxes, row.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.box});
        // The error handler leaves r0 as the core set it, whether or not a box was shown.
        EXPECT_EQ(fake.replies, std::vector<intptr_t>{-77});
        // back() may not be called on an empty list, so 0 stands in for a row without a report.
        EXPECT_EQ(fake.reportStates.empty() ? 0 : fake.reportStates.back(), row.reportState);
        // Without this, an error with the same code and detail would be hidden as already seen.
        // The reply it adds is dropped at the start of the next row.
        EndProgress();
    }
    // The 205 row did run, but its command had no pane whose form could be reset.
    EXPECT_EQ(fake.formResets, 0);  // no pane was named
}

// An error is remembered as its code in the high half and its detail in the low half, so 418 and
// 404 under -599 are two errors, and the second 418 is a repeat.
TEST_F(OperatorClientTest, AnErrorIsShownOncePerPage)
{
    (void)Run(Error(-599, 418));
    (void)Run(Error(-599, 418));
    (void)Run(Error(-599, 404));
    EXPECT_EQ(fake.boxes, (std::vector<std::string>{"Syntax error(418) /1", Box(55, 1)}));
    // The hidden repeat is answered too; the core would otherwise go on waiting for it.
    EXPECT_EQ(fake.replies.size(), 3u);
    EndProgress();
    (void)Run(Error(-599, 418));
    // The page has ended, so the same 418 counts as new and brings the third box.
    EXPECT_EQ(fake.boxes.size(), 3u);
}

// Three separate conditions silence an error: the history flag, a mail address as the URL, and a
// bit in fBy. Each is tried alone first, then the history flag is tried over more codes.
TEST_F(OperatorClientTest, QuietMailAndBoxlessErrorsShowNothing)
{
    TBrowserCommand quiet = Error(-599, 404);
    // A 404 that would otherwise show row 55 is hidden when the page comes from the history.
    quiet.fContentError.fFromHistory = 1;
    (void)Run(quiet);
    TBrowserCommand mail = Error(-5, 0);
    mail.fContentError.fURL = URL("mailto:someone@example.test");
    (void)Run(mail);
    TBrowserCommand boxless = Error(-188, 0);
    boxless.fContentError.fBy = 0x100000;
    (void)Run(boxless);
    EXPECT_TRUE(fake.boxes.empty());
    // These codes stay quiet with the history flag set; the list further down holds codes that are
    // shown in spite of it.
    for (const int32_t code : {-197, -186, -7, -5}) {
        TBrowserCommand quietCode = Error(code, 0);
        quietCode.fContentError.fFromHistory = 1;
        (void)Run(quietCode);
    }
    EXPECT_TRUE(fake.boxes.empty());
    for (const int32_t code : {-600, -196, -187}) {
        TBrowserCommand quietButShown = Error(code, 0);
        quietButShown.fContentError.fFromHistory = 1;
        (void)Run(quietButShown);
    }
    // Codes -196 and -187 share row 69 and both boxes appear, because repeats are told by code and
    // detail and not by text.
    EXPECT_EQ(fake.boxes, (std::vector<std::string>{Box(63, 1), Box(69, 1), Box(69, 1)}));
    // Three single commands, four quiet codes and three shown ones make ten, so silence never
    // costs the core its answer.
    EXPECT_EQ(fake.replies.size(), 10u);
}

TEST_F(OperatorClientTest, HTTP205ResetsTheForm)
{
    TBrowserCommand command = Error(-599, 205);
    // Naming the pane is what makes the difference from the 205 row of the error table, where no
    // form is reset.
    command.fContentError.fTarget.fPane = kRootPane;
    (void)Run(command);
    EXPECT_EQ(fake.formResets, 1);
}

// The certificate word may have several bits set, and the client picks one by a fixed order. The
// rows check which text that bit brings, whether it is a question or an error, and the bit that is
// handed back.
TEST_F(OperatorClientTest, CertificateResultsAskOrRefuseByTheirFirstBit)
{
    struct Row {
        const char* name;
        uint32_t word;
        int32_t text;
        // 4 marks a question with yes and no; 0x401 marks an error box, after which the
        // certificate is refused whatever the answer.
        uint32_t flags;
        uint32_t reported;
    };
    // For 0x9, bits 0 and 3 are set, and bit 0 wins with text 82 and 0x1 reported. For 0xC, bits 2
    // and 3 together give text 81 and 0x8. Bits 19 and 27 go before the questions, and an unknown
    // bit gets the same text as bit 28.
    const Row rows[] = {
        {"bits 2 and 3 ask about the root", 0xC, 81, 4, 0x8},
        {"bit 2 alone", 0x4, 80, 4, 0x4},
        {"bit 1", 0x2, 83, 4, 0x2},
        {"bit 0 before bit 3", 0x9, 82, 4, 0x1},
        {"bit 30", 1u << 30, 82, 4, 1u << 30},
        {"tampered before all questions", (1u << 27) | 0x1, 85, 0x401, 1u << 27},
        {"bit 19 before bit 27", (1u << 19) | (1u << 27), 86, 0x401, 1u << 19},
        {"bit 28", 1u << 28, 84, 0x401, 1u << 28},
        {"no known bit", 1u << 5, 84, 0x401, 1u << 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fake.boxes.clear();
        fake.replies.clear();
        // Yes is queued for the error boxes as well, to show that it can't turn a refusal into an
        // acceptance.
        fake.boxAnswers = {kKernelBox_Yes};
        TBrowserCommand command{};
        command.fCode = 8;
        command.fServerCert.fId = static_cast<int32_t>(row.word);
        // Calls the client directly because the chosen bit is written back into fId, which Run's
        // copy would lose.
        TBrowserReply reply{};
        (void)OperatorClient_OnCommand(&client.fBase, &command, &reply);
        EXPECT_EQ(fake.boxes, std::vector<std::string>{Box(row.text, row.flags)});
        // The word is compared unsigned, as the rows hold it, since fId itself is signed.
        EXPECT_EQ(static_cast<uint32_t>(command.fServerCert.fId), row.reported);
        // A question answered yes accepts; an error box refuses.
        EXPECT_EQ(fake.replies, std::vector<intptr_t>{row.flags == 4 ? 1 : 0});
    }
}

// What the user saw about the certificate decides what the following SSL error says: row 87
// normally, row 89 after a declined question, and nothing after an error box.
TEST_F(OperatorClientTest, TheSSLErrorTextFollowsTheCertificateAnswer)
{
    TBrowserCommand question{};
    question.fCode = 8;
    question.fServerCert.fId = 0x4;
    // Answering no refuses the certificate with 0 and leaves the question state at declined, which
    // the -190 below then reads.
    fake.boxAnswers = {kKernelBox_No};
    (void)Run(question);
    (void)Run(Error(-190, 0));
    EXPECT_EQ(fake.boxes.back(), Box(89, 1));
    EXPECT_EQ(fake.replies, (std::vector<intptr_t>{0, -77}));

    // After an error box the failure was said already.
    EndProgress();
    // Bit 27 brings an error box and not a question; the answer queue is empty by now, so the box
    // is closed with OK.
    question.fServerCert.fId = 1 << 27;
    (void)Run(question);
    // Only the count matters here: the -191 must add no box, yet still gets its unchanged reply.
    const size_t shown = fake.boxes.size();
    (void)Run(Error(-191, 0));
    EXPECT_EQ(fake.boxes.size(), shown);
    EXPECT_EQ(fake.replies.back(), -77);
}

// Three commands in a row: a digest request is refused with a box, a repeated one is refused
// without a prompt, and a basic one is asked.
TEST_F(OperatorClientTest, AuthenticationRefusesDigestAndRepeats)
{
    TBrowserCommand digest{};
    digest.fCode = 7;
    digest.fAuth.fRealm = Text("shop");
    // Text in fText2 is what makes the request a digest one, which is refused with row 53 before
    // any prompt.
    digest.fAuth.fText2 = Text("nonce=\"1\"");
    (void)Run(digest);
    EXPECT_EQ(fake.boxes, std::vector<std::string>{Box(53, 1)});
    EXPECT_EQ(fake.prompts, 0);

    TBrowserCommand repeated{};
    repeated.fCode = 7;
    // A nonzero value here marks a further attempt, refused with 0 without asking the user.
    repeated.fAuth.fValue = 1;
    (void)Run(repeated);
    EXPECT_EQ(fake.prompts, 0);
    EXPECT_EQ(fake.replies, (std::vector<intptr_t>{0, 0}));

    // The same realm again: the password was wrong.
    TBrowserCommand basic{};
    basic.fCode = 7;
    // The refused digest request left its realm behind, so this first prompt already counts as a
    // second try for "shop" and row 52 is shown as well.
    basic.fAuth.fRealm = Text("shop");
    (void)Run(basic);
    EXPECT_EQ(fake.prompts, 1);
    EXPECT_EQ(fake.boxes.back(), Box(52, 1));
    EXPECT_EQ(fake.replies.back(), 1);
}

// Cancelling shows row 52 and answers 0; the client then remembers the refusal until the page
// ends.
TEST_F(OperatorClientTest, ACancelledPromptSilencesThe401)
{
    fake.promptAnswer = kKernelBox_Cancel;
    TBrowserCommand basic{};
    basic.fCode = 7;
    basic.fAuth.fRealm = Text("members");
    (void)Run(basic);
    EXPECT_EQ(fake.boxes, std::vector<std::string>{Box(52, 1)});
    EXPECT_EQ(fake.replies, std::vector<intptr_t>{0});
    TBrowserCommand error = Error(-599, 401);
    // Two tries would normally bring up row 53, so the silence below comes from the cancelled
    // prompt.
    error.fContentError.fValue2 = 2;
    (void)Run(error);
    EXPECT_EQ(fake.boxes.size(), 1u);
    // Ending the page drops the remembered refusal, and the same 401 is shown.
    EndProgress();
    (void)Run(error);
    EXPECT_EQ(fake.boxes.back(), Box(53, 1));
}

// The load flag 0x4000 on the channel turns on the check. With it, a redirect into or out of https
// is answered 0 and sets fSecure to match the target; without it each redirect is answered 1.
TEST_F(OperatorClientTest, RedirectsAcrossHTTPSAreCheckedByTheOperatorFlag)
{
    struct Row {
        const char* name;
        uint32_t flags;
        const char* from;
        const char* to;
        intptr_t answer;
        int32_t secure;  // -1: unchanged (starts at 5)
    };
    // Two rows are easy to get wrong: an https page redirected to itself is answered 0 but leaves
    // fSecure alone, and leaving https without the flag is answered 1 yet still clears fSecure.
    const Row rows[] = {
        {"into https", 0x4000, "http://a.test/", "https://a.test/", 0, 1},
        {"file into https", 0x4000, "file:///x", "https://a.test/", 0, 1},
        {"out of https", 0x4000, "https://a.test/", "http://a.test/", 0, 0},
        {"https to itself", 0x4000, "https://a.test/", "https://a.test/", 0, -1},
        {"https to https", 0x4000, "https://a.test/", "https://b.test/", 1, -1},
        {"plain", 0x4000, "http://a.test/", "http://b.test/", 1, -1},
        {"without the flag out of https", 0, "https://a.test/", "http://a.test/", 1, 0},
        {"without the flag into https", 0, "http://a.test/", "https://a.test/", 1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fake.replies.clear();
        // 5 is a value the client does not write itself, so a row can tell an untouched word from
        // one set to 0 or 1.
        client.fSecure = 5;
        // The client reads the flags through the command's pointer, so the channel has to live
        // until Run returns.
        THTTPChannel channel{};
        channel.fLoadFlags = row.flags;
        TBrowserCommand command{};
        command.fCode = 5;
        command.fRedirect.fChannel = &channel;
        command.fRedirect.fOldURL = URL(row.from);
        command.fRedirect.fNewURL = URL(row.to);
        (void)Run(command);
        EXPECT_EQ(fake.replies, std::vector<intptr_t>{row.answer});
        EXPECT_EQ(client.fSecure, row.secure < 0 ? 5 : row.secure);
    }
}

// Each code has its own fixed answer. 106 and 110 get no reply at all, 107 sends bytes but leaves
// r0 alone, and 101 and 108 hand out the client's own buffer.
TEST_F(OperatorClientTest, UserCommandsWithCopiedDataAnswerByCode)
{
    struct Row {
        int32_t code;
        bool answered;
        intptr_t value;
        // 101 sends 128 of the buffer's 151 bytes and 108 sends all of them.
        intptr_t length;  // -1: no buffer
    };
    const Row rows[] = {
        {101, true, 0, 128}, {103, true, 0, -1}, {105, true, 1, -1}, {106, false, 0, -1},
        {107, true, -77, 12}, {108, true, 0, 151}, {109, true, 18, -1}, {110, false, 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        fake.replies.clear();
        // The buffer is dirtied first, so the zeros found in the reply prove that the client
        // cleared it for this command.
        std::memset(client.fUserBuffer, 0x5A, sizeof client.fUserBuffer);
        TBrowserCommand command{};
        command.fCode = row.code;
        // This flag, together with the code, sends the command to the operation for copied data
        // and not to the other user commands.
        command.fFlags = TOVA_BROWSER_CMDF_OWNS_DATA;
        TBrowserReply reply{};
        reply.fR[0] = -77;
        (void)OperatorClient_OnCommand(&client.fBase, &command, &reply);
        // An assertion, because the lines below read the first reply and must not do so from an
        // empty list.
        ASSERT_EQ(fake.replies.size(), row.answered ? 1u : 0u);
        if (!row.answered)
            continue;
        EXPECT_EQ(fake.replies[0], row.value);
        if (row.length < 0)
            continue;
        EXPECT_EQ(reply.fR[2], row.length);
        // r1 carries the address of the bytes and r2 their length.
        const char* bytes = reinterpret_cast<const char*>(reply.fR[1]);
        // The length is given in full, since the reply does not promise a closing zero.
        if (row.code == 107)
            EXPECT_EQ(std::string(bytes, 12), "apdu execute");
        else
            EXPECT_EQ(std::string(bytes, static_cast<size_t>(row.length)), std::string(static_cast<size_t>(row.length), '\0'));
    }
}

// Types 16 and 10010 become event 12, 10007 becomes 10, and 10009 and 10011 become 8. Type 1 is no
// player type and goes to the file download.
TEST_F(OperatorClientTest, PlayerDownloadsBecomeAnchorEventsAndStayUnanswered)
{
    for (const int32_t type : {16, 10010, 10007, 10009, 10011, 1}) {
        THelperStream stream{};
        stream.fMimeId = type;
        TBrowserCommand command{};
        command.fCode = 16;
        command.fHelper.fStream = &stream;
        (void)Run(command);
    }
    EXPECT_EQ(fake.anchorEvents, (std::vector<int32_t>{12, 12, 10, 8, 8}));
    EXPECT_EQ(fake.anchorTexts, (std::vector<std::string>{"Melody download", "Melody download", "Faceline data download",
                                                           "Nexamovie Content Download", "Nexamovie Content Download"}));
    // The five events leave their commands open, so the single reply is the one the fake's file
    // download gives.
    EXPECT_EQ(fake.replies.size(), 1u);  // the file download of type 1
}

// Walks one client through three loads, with the root's security set by hand between them, since
// the fake core loads nothing itself.
TEST_F(OperatorClientTest, LoadingIntoHTTPSFromAPlainPageShowsSecure)
{
    OperatorClient_UpdateSecurity(&client, kWindow, "https://a.test/", nullptr);
    EXPECT_EQ(client.fSecure, 1);
    // The page is not secure yet, but the indicator already follows the https target; crossing the
    // border also closes the kept-alive connections.
    EXPECT_EQ(fake.indicator, std::vector<int32_t>{0});
    EXPECT_EQ(fake.keepAliveCloses, 1);
    fake.rootSecure = true;
    OperatorClient_UpdateSecurity(&client, kWindow, "http://a.test/", nullptr);
    EXPECT_EQ(client.fSecure, 0);
    // The list runs on from the first load: 0 for going into https, then 1 for leaving it.
    EXPECT_EQ(fake.indicator, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(fake.keepAliveCloses, 2);
    EXPECT_EQ(client.fLocalHTTPS, 0);

    // An https page that needs no network is marked as a local one.
    fake.rootSecure = false;
    fake.needsNetwork = false;
    // The fake ignores the request's content, so any address that isn't null will do; the first
    // two loads passed none.
    int request = 0;
    OperatorClient_UpdateSecurity(&client, kWindow, "https://a.test/", reinterpret_cast<TContentRequest*>(&request));
    EXPECT_EQ(client.fLocalHTTPS, 1);
}

// Hosts are compared by the address they resolve to and by port, so different spellings of one
// server count as the same.
TEST_F(OperatorClientTest, SameHostComparesResolvedAddressesAndPorts)
{
    // The name must resolve on the machine that runs the test; the missing port is taken as 80,
    // which the second URL writes out.
    EXPECT_TRUE(OperatorClient_IsSameHost(&client.fBase, "http://localhost/a", "http://127.0.0.1:80/b"));
    // The user part before the @ is skipped and the missing https port is taken as 443.
    EXPECT_TRUE(OperatorClient_IsSameHost(&client.fBase, "https://user@127.0.0.1/", "https://127.0.0.1:443/x"));
    // The address is the same, but the default ports 80 and 443 differ.
    EXPECT_FALSE(OperatorClient_IsSameHost(&client.fBase, "http://127.0.0.1/", "https://127.0.0.1/"));
    EXPECT_FALSE(OperatorClient_IsSameHost(&client.fBase, "http://127.0.0.1/", "http://127.0.0.2/"));
    // Text that can't be taken apart as a URL matches no host.
    EXPECT_FALSE(OperatorClient_IsSameHost(&client.fBase, "http://127.0.0.1/", "no url"));
}

// ---- the keys that start an animation page ----------------------------------------------

std::vector<std::pair<plat::WindowHandle, plat::WParam>> gKeys;

// Keeps the window along with the key, because the test is about who gets the key and not just
// that it comes.
plat::LResult KeyRecorder(plat::WindowHandle window, plat::MessageId message, plat::WParam wParam, plat::LParam)
{
    if (message == plat::msg::KeyDown)
        gKeys.emplace_back(window, wParam);
    return 0;
}

// The keys reach the window through the message queue, so the focus can change before they are
// taken. They must still arrive at the kernel's own window.
TEST_F(OperatorClientTest, AnAnimationPageIsStartedThroughTheKernelsOwnWindow)
{
    ASSERT_TRUE(plat::WindowClassAdd("ClientKeyTest", KeyRecorder));
    const plat::WindowHandle kernel = plat::WindowCreate({.className = "ClientKeyTest"});
    const plat::WindowHandle other = plat::WindowCreate({.className = "ClientKeyTest"});
    ASSERT_NE(kernel, plat::kNoWindow);
    // Replaces the empty window given at construction; the keys are addressed to whatever this
    // field holds.
    client.fBase.fHostWindow = kernel;
    int plugin = 0;
    // Any address serves as the plugin, since the fake calls its animation valid without looking
    // at it.
    fake.plugin = &plugin;
    fake.contentType = TOVA_CONTENT_ANIMATION;

    for (const bool focusMoved : {false, true}) {
        SCOPED_TRACE(focusMoved);
        gKeys.clear();
        fake.focusMoved = focusMoved;
        // The page's end is the moment at which the client queues the keys.
        EndProgress();
        // Another window takes the focus before the keys are taken.
        (void)plat::WindowFocusSet(other);
        plat::Message message;
        // Empties the queue, so both keys of this round are recorded before the comparison and
        // none is left for the next.
        while (plat::MessagePeek(message))
            (void)plat::MessageDispatch(message);
        std::vector<std::pair<plat::WindowHandle, plat::WParam>> expected;
        // Key 40 is needed when the core says the focus has not moved; key 13 follows in both
        // cases, and the order counts.
        if (!focusMoved)
            expected.emplace_back(kernel, 40);
        expected.emplace_back(kernel, 13);
        EXPECT_EQ(gKeys, expected);
    }
    (void)plat::WindowDestroy(kernel);
    (void)plat::WindowDestroy(other);
    (void)plat::WindowClassRemove("ClientKeyTest");
}

}  // namespace

namespace {

// The first lambda runs the error while an allocation fails and tells whether it was kept in the
// end; the second checks each run in which it was not.
TEST_F(OperatorClientTest, AnErrorThatCannotBeKeptIsStillShown)
{
    const int runs = Tova2FailEachAllocation(
        [&] {
            fake.boxes.clear();
            (void)Run(Error(-599, 418));
            return client.fSeenErrorCount == 1;
        },
        [&] {
            // Running out of memory costs only the memory of the error: the box still comes and
            // the count stays 0.
            EXPECT_EQ(fake.boxes, std::vector<std::string>{"Syntax error(418) /1"});
            EXPECT_EQ(client.fSeenErrorCount, 0);
        });
    // At least one run must have failed, or the test would have shown nothing about lost memory.
    EXPECT_GE(runs, 1);
    // The list grows for a page of many errors and forgets none of them.
    for (int32_t detail = 0; detail < 40; ++detail)
        (void)Run(Error(-50, detail));
    // Drops the boxes of the first pass, so any box from here on is a repeat that was not
    // recognised.
    fake.boxes.clear();
    // The same forty details again: all of them must still be in the list next to the 418 from
    // above, though it had to grow meanwhile.
    for (int32_t detail = 0; detail < 40; ++detail)
        (void)Run(Error(-50, detail));
    (void)Run(Error(-599, 418));
    (void)Run(Error(-1, -1));
    EXPECT_TRUE(fake.boxes.empty());
}

// Pane state 3 works the indicator out anew from the client's words, the root document, the two
// document URLs and the saved page type.
TEST_F(OperatorClientTest, PaneState3RecomputesTheIndicator)
{
    struct Row {
        const char* name;
        int32_t secure;
        int32_t sslEvent;
        bool rootSecure;
        const char* target;
        const char* previous;
        const char* current;
        int32_t savedPageType;
        int32_t indicator;
    };
    // The order of the checks shows in the rows. An SSL event wins, and an insecure root or a
    // cleared fSecure gives 1 even for an https target. After that one host keeps 0, while another
    // host or a saved page goes by the target's scheme.
    const Row rows[] = {
        {"an SSL event shows secure", 0, 1, false, "http://a.test/", nullptr, nullptr, 0, 0},
        {"an insecure root under https", 1, 0, false, "https://a.test/", nullptr, nullptr, 0, 1},
        {"secure stays on one host", 1, 0, true, "http://a.test/", "http://127.0.0.1/", "http://localhost/", 0, 0},
        {"another host follows the target", 1, 0, true, "http://a.test/", "http://127.0.0.1/", "http://127.0.0.2/", 0, 1},
        {"a saved page follows the target", 1, 0, true, "https://a.test/", nullptr, nullptr, 2, 0},
        {"a saved page of a plain target", 1, 0, true, "http://a.test/", nullptr, nullptr, 2, 1},
        {"not secure stays so", 0, 0, true, "https://a.test/", nullptr, nullptr, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fake.indicator.clear();
        // Both words are set for every row, because the previous command may have changed them.
        client.fSecure = row.secure;
        client.fSSLEvent = row.sslEvent;
        fake.rootSecure = row.rootSecure;
        fake.previousURL = row.previous;
        fake.currentURL = row.current;
        fake.savedPageType = row.savedPageType;
        TBrowserCommand command{};
        command.fCode = 21;
        command.fPaneState.fState = 3;
        command.fPaneState.fURL = URL(row.target);
        (void)Run(command);
        EXPECT_EQ(fake.indicator, std::vector<int32_t>{row.indicator});
    }
}

// State 1024 first shows secure; when the previous and current URLs are equal it adds a 1 straight
// after.
TEST_F(OperatorClientTest, TheSSLEvent1024ShowsNotSecureForTheSameDocument)
{
    TBrowserCommand command{};
    command.fCode = 20;
    command.fStreamState.fState = 1024;
    // Starts at 1, so that the clearing checked below can be seen.
    client.fSecure = 1;
    fake.previousURL = "https://a.test/";
    fake.currentURL = "https://b.test/";
    (void)Run(command);
    EXPECT_EQ(fake.indicator, std::vector<int32_t>{0});
    EXPECT_EQ(client.fSecure, 0);
    EXPECT_EQ(client.fSSLEvent, 1);
    fake.currentURL = "https://a.test/";
    (void)Run(command);
    // The first 0 is from the earlier run; the second run adds 0 and then 1 because the URLs are
    // now the same.
    EXPECT_EQ(fake.indicator, (std::vector<int32_t>{0, 0, 1}));
    // Pane states 0 and 1 end the event.
    command.fCode = 21;
    // fSSLEvent would otherwise keep the indicator at secure in a later pane state 3, as the first
    // row of the previous test shows.
    command.fPaneState.fState = 1;
    (void)Run(command);
    EXPECT_EQ(client.fSSLEvent, 0);
    EXPECT_EQ(fake.replies, (std::vector<intptr_t>{-77, -77, -77}));
}

}  // namespace

namespace {

// The detail in fReason picks the text and also whether a window with a PDF is cleared; the report
// state is 1 for each row.
TEST_F(OperatorClientTest, LoadErrorNoticesShowTheTextOfTheirDetail)
{
    struct Row {
        int32_t detail;
        std::string box;
        int32_t clears;  // of a window showing a PDF
    };
    // Details 7 and 8 clear the window without a box, while 3 and 9 do neither.
    const Row rows[] = {
        {0, Box(64, 1), 1}, {2, Box(64, 1), 1}, {3, "", 0}, {4, Box(63, 1), 1}, {5, Box(51, 1), 1},
        {6, Box(51, 1), 1}, {7, "", 1}, {8, "", 1}, {9, "", 0},
    };
    // A PDF type is set so that the clears can be counted. The form control hook is off here, so
    // these notices do not depend on it, unlike browser errors.
    fake.contentType = TOVA_CONTENT_PDF_2;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.detail);
        fake.boxes.clear();
        fake.replies.clear();
        fake.reportStates.clear();
        fake.windowClears = 0;
        TBrowserCommand command{};
        command.fCode = 29;
        command.fErrorNotice.fValue = -2;
        command.fErrorNotice.fReason = row.detail;
        (void)Run(command);
        EXPECT_EQ(fake.boxes, row.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.box});
        EXPECT_EQ(fake.replies, std::vector<intptr_t>{-77});  // the base class answers the others
        EXPECT_EQ(fake.reportStates, std::vector<int32_t>{1});
        EXPECT_EQ(fake.windowClears, row.clears);
    }
    // Only a PDF window is cleared.
    fake.windowClears = 0;
    // Uses detail 7, which clears silently: the two PDF types count and the animation does not,
    // which makes 2.
    for (const int32_t type : {TOVA_CONTENT_PDF, TOVA_CONTENT_PDF_3, TOVA_CONTENT_ANIMATION}) {
        fake.contentType = type;
        TBrowserCommand command{};
        command.fCode = 29;
        command.fErrorNotice.fReason = 7;
        command.fErrorNotice.fValue = type;
        (void)Run(command);
    }
    EXPECT_EQ(fake.windowClears, 2);
}

// Pairs each command with its whole box; -601 shows that a detail of 0 is printed in brackets too.
TEST_F(OperatorClientTest, MoreErrorCodesWithTheirOwnTexts)
{
    const std::pair<TBrowserCommand, std::string> rows[] = {
        {Error(-599, 400), Box(51, 1)},
        {Error(-299, 0), Box(91, 1)},
        {Error(-601, 0), "Syntax error(0) /1"},
        {Error(-197, 0), Box(71, 1)},
        {Error(-193, 0), Box(69, 1)},
        {Error(-192, 0), Box(87, 1)},
        {Error(-189, 0), Box(87, 1)},
        {Error(-187, 0), Box(69, 1)},
        {Error(-599, 504), Box(59, 1)},
    };
    // No page end is needed between the rows, because each pair of code and detail occurs once and
    // none counts as a repeat.
    for (const auto& [command, box] : rows) {
        SCOPED_TRACE(command.fContentError.fError);
        fake.boxes.clear();
        (void)Run(command);
        EXPECT_EQ(fake.boxes, std::vector<std::string>{box});
    }
}

// State 0 opens a load, state 2 ends it, and the host's busy state follows for the current window.
TEST_F(OperatorClientTest, ProgressOfTheCurrentWindowDrivesTheHostsState)
{
    // Differs from the window the fake core calls current, so its load must not touch the host's
    // state.
    TBrowserWindow* const other = reinterpret_cast<TBrowserWindow*>(0x300);
    TBrowserCommand command{};
    command.fCode = 23;
    command.fWindow.fWindow = other;
    command.fWindow.fState = 0;
    (void)Run(command);
    EXPECT_TRUE(fake.progressStates.empty());
    EXPECT_EQ(words.fLoading, 0);

    command.fWindow.fWindow = kWindow;
    // Set by hand to show that the start of a load clears it.
    client.fSecure = 1;
    (void)Run(command);
    EXPECT_EQ(fake.progressStates, std::vector<int32_t>{1});
    EXPECT_EQ(words.fLoading, 1);
    EXPECT_EQ(client.fSecure, 0);

    // Other states start the certificate questions afresh.
    client.fSSLQuestionState = kSSLQuestion_BoxShown;
    command.fWindow.fState = 1;
    (void)Run(command);
    EXPECT_EQ(client.fSSLQuestionState, kSSLQuestion_Start);
    client.fSSLQuestionState = kSSLQuestion_BoxShown;
    command.fWindow.fState = 0;
    (void)Run(command);
    // State 0 leaves the question state alone, unlike state 1 above.
    EXPECT_EQ(client.fSSLQuestionState, kSSLQuestion_BoxShown);

    fake.rootSecure = true;
    command.fWindow.fState = 2;
    (void)Run(command);
    // The two runs of state 0 give a 1 each, state 1 gives nothing, and state 2 gives the closing
    // 0.
    EXPECT_EQ(fake.progressStates, (std::vector<int32_t>{1, 1, 0}));
    EXPECT_EQ(words.fLoading, 0);
    // At the end fSecure is taken from the root document, which was made secure just before.
    EXPECT_EQ(client.fSecure, 1);
    // One for each run so far, the foreign window's included.
    EXPECT_EQ(fake.replies.size(), 5u);
    EXPECT_EQ(fake.keepAliveCloses, 0);
    // A saved page's end closes the kept-alive connections.
    fake.savedPageType = 2;
    (void)Run(command);
    EXPECT_EQ(fake.keepAliveCloses, 1);
}

// The same location is sent twice, first in PDF mode and then outside it, followed by a history
// step with and without URL logging.
TEST_F(OperatorClientTest, LocationsAreReportedAndCheckedOutsidePDFMode)
{
    fake.logsURLs = true;
    TBrowserCommand location{};
    location.fCode = 0;
    location.fLoad.fContentRequest.fURL = URL("http://a.test/");
    // Starts at 1, so the test can tell that PDF mode leaves it alone and the ordinary path resets
    // it.
    pdf.fReady = 1;
    pdf.fPDFMode = 1;
    (void)Run(location);
    EXPECT_EQ(fake.schemeChecks, 0);
    EXPECT_EQ(pdf.fReady, 1);
    pdf.fPDFMode = 0;
    (void)Run(location);
    EXPECT_EQ(fake.schemeChecks, 1);
    EXPECT_EQ(pdf.fReady, 0);
    // In PDF mode the location is answered 0; outside it the scheme is checked and the answer is
    // 1.
    EXPECT_EQ(fake.replies, (std::vector<intptr_t>{0, 1}));

    // A history step reports where it goes when the window asks.
    TBrowserCommand step{};
    step.fCode = 2;
    step.fHistoryMove.fURL = URL(gFake->rootURL);
    (void)Run(step);
    // The location is recorded in both modes, so two entries come before the one of the history
    // step.
    EXPECT_EQ(fake.recordedURLs, (std::vector<std::string>{"http://a.test/", "http://a.test/", gFake->rootURL}));
    fake.logsURLs = false;
    (void)Run(step);
    EXPECT_EQ(fake.recordedURLs.size(), 3u);
    // Logging affects the record alone: the step is answered 1 either way.
    EXPECT_EQ(fake.replies.back(), 1);
}

// Both document URLs are null here, so a second indicator value can come from the saved page type
// alone.
TEST_F(OperatorClientTest, TheSSLEvent1024ShowsNotSecureForASavedPage)
{
    TBrowserCommand command{};
    command.fCode = 20;
    command.fStreamState.fState = 1024;
    fake.savedPageType = 2;
    (void)Run(command);
    EXPECT_EQ(fake.indicator, (std::vector<int32_t>{0, 1}));
    fake.savedPageType = 3;
    (void)Run(command);
    // Type 3 adds the 0 of the event but no 1 after it, so only type 2 acts like a saved page
    // here.
    EXPECT_EQ(fake.indicator, (std::vector<int32_t>{0, 1, 0}));
}

}  // namespace

namespace {

// These codes need no data in the command. 3 and 6 are answered 1 and the others unchanged, among
// them 1, for which the class has no operation.
TEST_F(OperatorClientTest, TheSimpleCodesAnswerAsTheirClassSays)
{
    struct Row {
        int32_t code;
        intptr_t answer;
    };
    const Row rows[] = {{3, 1}, {6, 1}, {9, -77}, {1, -77}, {32, -77}, {27, -77}, {10, -77}, {25, -77}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        fake.replies.clear();
        // Set again for each row, so that the one code that clears it, 9, stands out.
        client.fSecure = 1;
        TBrowserCommand command{};
        command.fCode = row.code;
        (void)Run(command);
        EXPECT_EQ(fake.replies, std::vector<intptr_t>{row.answer});
        EXPECT_EQ(client.fSecure, row.code == 9 ? 0 : 1);
    }
    // The page end is reported.
    EXPECT_EQ(fake.reportStates, std::vector<int32_t>{2});
    EXPECT_EQ(words.fPageEnded, 1);
}

}  // namespace

namespace {

// Fails the copy of the realm. The user must still be asked, since the realm only serves to notice
// a second try.
TEST_F(OperatorClientTest, ARealmThatCannotBeKeptStillPrompts)
{
    TBrowserCommand basic{};
    basic.fCode = 7;
    basic.fAuth.fRealm = Text("members");
    const int runs = Tova2FailEachAllocation(
        [&] {
            fake.prompts = 0;
            (void)Run(basic);
            // The run counts as complete once the realm is kept.
            return client.fLastRealm != tova_vhandle_nil;
        },
        [&] {
            EXPECT_EQ(fake.prompts, 1);
            // A realm that was not kept can't match in the next run, so no wrong-password box may
            // appear.
            EXPECT_TRUE(fake.boxes.empty());
        });
    EXPECT_GE(runs, 1);
    // One reply of 1 for each failed run, and one for the run that kept the realm.
    EXPECT_EQ(fake.replies, std::vector<intptr_t>(static_cast<size_t>(runs) + 1, 1));
}

}  // namespace

namespace {

// Spells out the wording of some rows. The other tests build their boxes from the table itself and
// would not notice a changed text.
TEST(KernelClientTexts, RowsHoldTheHostsTexts)
{
    const std::pair<int32_t, const char*> rows[] = {
        {29, "Nexamovie Content Download"},
        {31, "Melody download"},
        {46, "No content is available.(204)."},
        {53, "Authentication type is not supported.(401)"},
        {62, "Syntax error"},
        {71, "Connection failed."},
        {81, "Root certificate has expired.\r\nDo you connect?"},
        {89, "SSL session was terminated."},
        {91, "file read error."},
    };
    for (const auto& [row, english] : rows) {
        SCOPED_TRACE(row);
        EXPECT_STREQ(GetLabelTextIn(row, 1), english);
        // Language 0 must hold a text of its own, so a row left empty or filled with the English
        // text fails.
        const std::string japanese = GetLabelTextIn(row, 0);
        EXPECT_FALSE(japanese.empty());
        EXPECT_NE(japanese, english);
    }
    // A row without a text gives an empty string and not null, so callers can use the result
    // directly.
    EXPECT_STREQ(GetLabelTextIn(146, 0), "");
}

}  // namespace

namespace {

TEST_F(OperatorClientTest, TheStreamStatesOfASecureConnection)
{
    struct Row {
        int32_t state;
        std::vector<int32_t> indicator;
    };
    // 1024 starts the secure session (the same document shows not secure
    // again); 2048 has it secured; other states leave the indicator.
    fake.previousURL = "https://a.test/";
    // Equal URLs make 1024 add its second value; 2048 gives a lone 0 under the same conditions.
    fake.currentURL = "https://a.test/";
    const Row rows[] = {{1024, {0, 1}}, {2048, {0}}, {2049, {}}, {0, {}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        fake.indicator.clear();
        fake.replies.clear();
        TBrowserCommand command{};
        command.fCode = 20;
        command.fStreamState.fState = row.state;
        (void)Run(command);
        EXPECT_EQ(fake.indicator, row.indicator);
        EXPECT_EQ(fake.replies, std::vector<intptr_t>{-77});
    }
}

// Two things can hold a URL back: the pane is not the root pane, or a viewer shows the empty
// location. The second does not apply to the class that reports every URL.
TEST_F(OperatorClientTest, TheCurrentURLIsTheCurrentWindowsRootPanes)
{
    TBrowserPane* const frame = reinterpret_cast<TBrowserPane*>(0x400);
    struct Row {
        const char* name;
        TBrowserPane* pane;
        int32_t contentType;
        const char* rootURL;
        std::vector<std::string> reported;
        // The first BREK05 handsets' client, which reports a viewer's empty location too.
        bool everyURL = false;
    };
    // The empty location is reported for an ordinary page and withheld for a viewer, and the rows
    // of the other class report it for both. The last row shows that a frame stays unreported
    // there too.
    const Row rows[] = {
        {"the root pane", kRootPane, 1, "http://a.test/", {"http://a.test/"}},
        {"a frame", frame, 1, "http://a.test/", {}},
        {"a viewer's empty location", kRootPane, TOVA_CONTENT_VIEWER, "http:///", {}},
        {"a viewer's page", kRootPane, TOVA_CONTENT_VIEWER, "http://v.test/", {"http://v.test/"}},
        {"an empty location of a page", kRootPane, 1, "http:///", {"http:///"}},
        {"every URL: a viewer's empty location", kRootPane, TOVA_CONTENT_VIEWER, "http:///", {"http:///"}, true},
        {"every URL: a viewer's page", kRootPane, TOVA_CONTENT_VIEWER, "http://v.test/", {"http://v.test/"}, true},
        {"every URL: an empty location of a page", kRootPane, 1, "http:///", {"http:///"}, true},
        {"every URL: a frame", frame, TOVA_CONTENT_VIEWER, "http:///", {}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both class tables work on the same client structure, so changing the pointer is enough
        // to switch between them.
        client.fBase.fClass = row.everyURL ? &kKernelOperatorClient_EveryURLClass : &kKernelOperatorClient_Class;
        fake.currentURLs.clear();
        fake.replies.clear();
        fake.contentType = row.contentType;
        fake.rootURL = row.rootURL;
        TBrowserCommand command{};
        command.fCode = 22;
        command.fPaneState.fTarget.fPane = row.pane;
        (void)Run(command);
        EXPECT_EQ(fake.currentURLs, row.reported);
        EXPECT_EQ(fake.replies, std::vector<intptr_t>{-77});
    }
}

}  // namespace

namespace {

// A browser error clears a window showing a PDF only when the host has the form control hook; the
// load error notices do it without.
TEST_F(OperatorClientTest, ABrowserErrorClearsAPDFWindowOnlyWithTheFormControlHook)
{
    struct Row {
        bool hook;
        int32_t contentType;
        int32_t cleared;
    };
    // The third row takes away the hook and the fourth the PDF, so each condition is shown to be
    // needed.
    const Row rows[] = {{true, TOVA_CONTENT_PDF, 1}, {true, TOVA_CONTENT_PDF_3, 1}, {false, TOVA_CONTENT_PDF, 0},
                        {true, TOVA_CONTENT_ANIMATION, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.contentType);
        fake.formControlHook = row.hook;
        fake.contentType = row.contentType;
        fake.windowClears = 0;
        fake.displayResets = 0;
        (void)Run(Error(-599, 404));
        EXPECT_EQ(fake.windowClears, row.cleared);
        // The display is reset exactly when the window is cleared.
        EXPECT_EQ(fake.displayResets, row.cleared);
        // Starts a new page, so the next row's 404 is not taken for a repeat.
        EndProgress();
    }
}

}  // namespace
