// The host's command handler: what each command asks of the control and how
// it is answered.
#include <string>
#include <vector>

#include "application/win32/sk3atx/command/sk3atx_KernelCommandClient.h"
#include "tova/libinet/http/tova_http_cookie.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_standin.h"

using namespace tova2;

namespace {

// The control and the host core as the handler sees them; every call is logged.
class FakeHostCore : public CKernelHostCoreServices {
public:
    // Returns the raw control answer and not a button id, so the handler's own mapping is part of
    // what the tests check.
    int32_t CallConfirm(const char* message) override
    {
        Log("confirm " + std::string(message));
        return fAnswer;
    }
    void CallAlert(const char* message) override { Log("alert " + std::string(message)); }
    // Hands out a text whatever fAnswer says, so a cancelled prompt has a string to release too.
    // The handler owns and frees it.
    int32_t CallPrompt(const char* message, const char* default_text, TString* out_text) override
    {
        Log("prompt " + std::string(message) + "|" + default_text);
        *out_text = String_NewCS("typed");
        // The same fAnswer serves the confirm, prompt, certificate and authentication calls, but
        // its meaning differs: 0 is OK for three of them and a refusal for the certificate.
        return fAnswer;
    }
    void CallNotifyBrowserError(int32_t type, int32_t id, const char* url) override
    {
        // The URL comes last, so an empty one leaves a trailing space in the line, as in "error 2
        // 49 ".
        Log("error " + std::to_string(type) + " " + std::to_string(id) + " " + url);
    }
    void CallNotifySSLState(int32_t state) override { Log("ssl " + std::to_string(state)); }
    int32_t CallServerCertificate() override
    {
        Log("certificate");
        return fAnswer;
    }
    // Both strings are created even when fAnswer refuses, which makes the handler release them on
    // either path.
    int32_t CallAuthentication(TString* out_user, TString* out_password) override
    {
        Log("auth");
        *out_user = String_NewCS("user");
        *out_password = String_NewCS("pw");
        return fAnswer;
    }
    void CallNotifyFileDownloadEnd(const char* name, int32_t state) override
    {
        Log("download end " + std::string(name) + " " + std::to_string(state));
    }
    void BeginScriptDialog() override { Log("begin"); }
    void EndScriptDialog() override { Log("end"); }
    bool HasMainWindow() override { return fHasMainWindow; }
    TBrowserPane* MainPane() override { return fMainPane; }
    void DeleteView(TBrowserWindow*) override { Log("delete view"); }
    void NotifyLoadingEnd() override { Log("loading end"); }
    // Logs the status but not the pane, so the tests can tell a crisis (3) from another error (4).
    void AbortCapture(TBrowserPane*, int32_t status) override { Log("abort capture " + std::to_string(status)); }
    void CommSpeedEvent(int32_t event) override { Log("speed " + std::to_string(event)); }
    void SetLoadErrorFlag() override { Log("load error flag"); }
    void SetWindowTimer(uint32_t id, uint32_t ms) override
    {
        Log("timer " + std::to_string(id) + " " + std::to_string(ms));
    }
    THelperStream* DownloadStream() override { return fDownload; }
    // The pointer is only good until fPath changes, much like a path kept in a download record.
    const char* DownloadTargetPath() override { return fPath.c_str(); }
    void SetDownloadStream(THelperStream* stream) override { fDownload = stream; }
    void ResetDownload() override
    {
        // Resetting also changes the path. If the handler took the file name after the reset, the
        // log would read "overwritten" in place of the real name.
        fDownload = nullptr;
        fPath = "overwritten";
    }
    // Only logs and never touches the stream, so tests may pass any distinct address as one.
    void DeleteHelperStream(THelperStream*) override { Log("delete stream"); }

    void Log(const std::string& line) { fCalls.push_back(line); }

    // Calls in the order they came. Comparing the whole vector checks the order and also that
    // nothing else was called.
    std::vector<std::string> fCalls;
    int32_t fAnswer = 0;
    bool fHasMainWindow = false;
    // With nullptr here, a target that names a pane counts as another pane, while a target without
    // one still counts as the main window's.
    TBrowserPane* fMainPane = nullptr;
    THelperStream* fDownload = nullptr;
    std::string fPath;
};

// The handler answers through TBrowser_ReplyToCommand: the tests see each
// answer in what the command's continuation did to the stand-in records.
class CommandClientTest : public Tova2MemoryTest {
protected:
    // The order matters: the base class sets up memory before the browser is initialized, and the
    // client is attached before the handler can pass it a command.
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
        // The host window may be nullptr because the operations of the base client never use it;
        // they go through the browser and the host core.
        fClient.Attach(&fBrowser, nullptr, &fHost);
        ASSERT_TRUE(TBrowserCommandHandler_Initialize(&fHandler, &fBrowser, HandleBrowserCommand, &fClient));
    }
    void TearDown() override
    {
        // Finalized before the base class tears down, in the reverse order of SetUp.
        TBrowser_StandardFinalize(&fBrowser);
        Tova2MemoryTest::TearDown();
    }
    static TBrowserCommand Command(int32_t code)
    {
        TBrowserCommand command;
        // The record has no initial values of its own, so it must be cleared before the code is
        // set. Fields a test leaves alone, such as a target pane or a string, then count as
        // absent.
        TBrowserCommand_Clear(&command);
        command.fCode = code;
        return command;
    }
    // Hands the command over as the main loop does; the handler's result.
    int32_t Handle(TBrowserCommand* command) { return TBrowserCommandHandler_Handle(&fHandler, command); }
    // Whether the command was answered (and so released).
    static bool Answered(const TBrowserCommand& command) { return TBrowserCommand_IsTidied(&command); }

    TBrowser fBrowser{};
    FakeHostCore fHost;
    CKernelCommandClient fClient;
    TBrowserCommandHandler fHandler{};
};

using Calls = std::vector<std::string>;

// The fake does not override CallCookieConfirm, so the default of CKernelHostCoreServices supplies
// the answer and nothing is logged.
TEST_F(CommandClientTest, CookieIsAcceptedWithoutAskingTheControl)
{
    TCookieStore store{};
    THTTPCookieJar_Initialize(&store);
    TBrowserCommand command = Command(TOVA_BROWSER_CMD_COOKIE);
    // The store is where the continuation puts an accepted cookie, so its first entry shows that
    // the answer was 1. The command has no URL, which makes the handler pass an empty string.
    command.fCookie.fStore = &store;
    command.fCookie.fCookie = String_NewCS("a=1");
    EXPECT_EQ(Handle(&command), 0);
    EXPECT_TRUE(store.fFirst) << "the cookie is in the store";
    // Finalized before the remaining checks so that the stored cookie is released within the test.
    THTTPCookieJar_Finalize(&store);
    EXPECT_TRUE(fHost.fCalls.empty());
    EXPECT_TRUE(Answered(command));
}

// Pairs a raw answer from the control with the fR[0] the script should receive.
struct AnswerCase {
    int32_t hostAnswer;
    intptr_t r0;
};
class ConfirmTest : public CommandClientTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ConfirmTest, OnlyAnOKAnswerConfirms)
{
    TScriptDialog dialog{};
    TBrowserCommand command = Command(TOVA_BROWSER_CMD_SCRIPT_CONFIRM);
    // The dialog record notes how often the script was resumed and with which answer; that is how
    // the reply becomes visible.
    command.fScript.fDialog = &dialog;
    command.fScript.fMessage = String_NewCS("sure?");
    fHost.fAnswer = GetParam().hostAnswer;
    Handle(&command);
    // Exactly one resume: the command must be answered once, for a refusal as well as for OK.
    EXPECT_EQ(dialog.fResumed, 1);
    EXPECT_EQ(dialog.fAnswer, GetParam().r0);
    EXPECT_EQ(fHost.fCalls, (Calls{"begin", "confirm sure?", "end"}));
}

// The raw answers do not follow the usual sense of true and false: 0 and 4 confirm, while 1, 2 and
// 3 do not.
INSTANTIATE_TEST_SUITE_P(Answers, ConfirmTest,
                         ::testing::Values(AnswerCase{1, 0}, AnswerCase{2, 0}, AnswerCase{3, 0}, AnswerCase{0, 1},
                                           AnswerCase{4, 1}));

// fAnswer keeps its initial 0, which counts as OK, so the prompt is accepted.
TEST_F(CommandClientTest, PromptHandsTheTypedTextOver)
{
    TScriptDialog dialog{};
    TBrowserCommand command = Command(TOVA_BROWSER_CMD_SCRIPT_PROMPT);
    command.fScript.fDialog = &dialog;
    command.fScript.fMessage = String_NewCS("name?");
    command.fScript.fDefaultText = String_NewCS("anon");
    Handle(&command);
    EXPECT_EQ(fHost.fCalls, (Calls{"begin", "prompt name?|anon", "end"}));
    EXPECT_EQ(dialog.fAnswer, 1);
    // Shows that the typed text was still alive when the continuation ran; it would fail if the
    // handler freed the string before replying.
    EXPECT_EQ(dialog.fGotText, 1);
}

TEST_F(CommandClientTest, DisabledDialogsAnswerWithoutAsking)
{
    // Switches off the script dialogs in the client itself, so the control should not even see the
    // begin and end calls.
    fClient.fDialogsEnabled = 0;
    TScriptDialog dialogs[3]{};
    const int32_t codes[] = {TOVA_BROWSER_CMD_SCRIPT_ALERT, TOVA_BROWSER_CMD_SCRIPT_CONFIRM,
                             TOVA_BROWSER_CMD_SCRIPT_PROMPT};
    for (int i = 0; i < 3; ++i) {
        TBrowserCommand command = Command(codes[i]);
        // Message and default text are left out, so this also runs the path where there is nothing
        // to copy.
        command.fScript.fDialog = &dialogs[i];
        Handle(&command);
        // All three kinds must still be answered, otherwise the script behind the dialog would
        // wait on.
        EXPECT_TRUE(Answered(command));
        EXPECT_EQ(dialogs[i].fResumed, 1);
        EXPECT_EQ(dialogs[i].fAnswer, 0);
        EXPECT_EQ(dialogs[i].fGotText, 0);
    }
    EXPECT_TRUE(fHost.fCalls.empty());
}

struct ErrorIdCase {
    int32_t error, id;
};
class InternalErrorIdTest : public ::testing::TestWithParam<ErrorIdCase> {};

TEST_P(InternalErrorIdTest, MapsTheLoadErrorToTheControlsId)
{
    EXPECT_EQ(KernelCommand_InternalErrorId(GetParam().error), GetParam().id);
}

// Takes both ends of each range and the errors just outside them. For example -176 is the last of
// its range and gives 26, while -175 already gives 49.
INSTANTIATE_TEST_SUITE_P(Codes, InternalErrorIdTest,
                         ::testing::Values(ErrorIdCase{-1, 0}, ErrorIdCase{-6, 1}, ErrorIdCase{-200, 2},
                                           ErrorIdCase{-187, 15}, ErrorIdCase{-176, 26}, ErrorIdCase{-175, 49},
                                           ErrorIdCase{-201, 49}, ErrorIdCase{-300, 27}, ErrorIdCase{-299, 28},
                                           ErrorIdCase{-600, 29}, ErrorIdCase{-597, 32}, ErrorIdCase{-596, 49},
                                           ErrorIdCase{-601, 49}, ErrorIdCase{-298, 49}, ErrorIdCase{-301, 49},
                                           ErrorIdCase{-2, 49}, ErrorIdCase{0, 49}));

TEST_F(CommandClientTest, ContentErrorOfTheMainPaneIsShown)
{
    TBrowserPane main{};
    fHost.fMainPane = &main;
    TBrowserCommand command = Command(TOVA_BROWSER_CMD_CONTENT_ERROR);
    // -187 lies 13 above -200, the start of its range, so the id is 2 + 13 = 15.
    command.fContentError.fError = -187;
    command.fContentError.fTarget.fPane = &main;
    command.fContentError.fURL = FixedString_NewCS("http://a/");
    Handle(&command);
    // Type 0 is an error that no history pane caused. The speed event has to come before the
    // notification.
    EXPECT_EQ(fHost.fCalls, (Calls{"speed 2", "error 0 15 http://a/"}));
    EXPECT_TRUE(Answered(command));
}

// No target pane is set, so the error counts as the main window's and reaches the check of the
// dialog switch.
TEST_F(CommandClientTest, ContentErrorOfAHistoryPaneIsShownOnlyWithDialogs)
{
    for (int32_t enabled : {1, 0}) {
        fClient.fDialogsEnabled = enabled;
        TBrowserCommand command = Command(TOVA_BROWSER_CMD_CONTENT_ERROR);
        command.fContentError.fError = -600;
        command.fContentError.fBy = TOVA_CONTENT_BY_HISTORY_PANE;
        Handle(&command);
        EXPECT_TRUE(Answered(command));
    }
    // The first pass gives type 1 and id 29 for -600, with an empty URL. The second pass, with
    // dialogs off, leaves only the speed event.
    EXPECT_EQ(fHost.fCalls, (Calls{"speed 2", "error 1 29 ", "speed 2"}));
}

// The two panes differ only by address, which is all the handler compares.
TEST_F(CommandClientTest, ErrorsOfAnotherPaneEndItsCapture)
{
    TBrowserPane main{}, other{};
    fHost.fMainPane = &main;
    TBrowserCommand error = Command(TOVA_BROWSER_CMD_CONTENT_ERROR);
    error.fContentError.fTarget.fPane = &other;
    Handle(&error);
    EXPECT_TRUE(Answered(error));
    // Reason 0 is a memory crisis and gives status 3; reason 9 is an ordinary error and gives 4,
    // the same as the content error above.
    for (int32_t reason : {0, 9}) {
        TBrowserCommand notice = Command(TOVA_BROWSER_CMD_ERROR_NOTICE);
        notice.fErrorNotice.fReason = reason;
        notice.fErrorNotice.fTarget.fPane = &other;
        Handle(&notice);
        EXPECT_TRUE(Answered(notice));
    }
    // No speed event and no browser error appear, so nothing about the other pane reached the
    // user.
    EXPECT_EQ(fHost.fCalls, (Calls{"abort capture 4", "abort capture 3", "abort capture 4"}));
}

// One reason and the single call it should lead to when the notice names no pane.
struct NoticeCase {
    int32_t reason;
    const char* call;
};
class ErrorNoticeTest : public CommandClientTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(ErrorNoticeTest, ShowsTheReasonsIdOrMarksTheCrisis)
{
    TBrowserCommand command = Command(TOVA_BROWSER_CMD_ERROR_NOTICE);
    command.fErrorNotice.fReason = GetParam().reason;
    Handle(&command);
    EXPECT_EQ(fHost.fCalls, (Calls{GetParam().call}));
    EXPECT_TRUE(Answered(command));
}

// 0 and 1 are the two crisis reasons and only set the flag. 4 and 8 are the ends of the mapped
// range, giving 42 and 46; 2 and 9 lie outside it and give 49.
INSTANTIATE_TEST_SUITE_P(Reasons, ErrorNoticeTest,
                         ::testing::Values(NoticeCase{0, "load error flag"}, NoticeCase{1, "load error flag"},
                                           NoticeCase{2, "error 2 49 "}, NoticeCase{4, "error 2 42 "},
                                           NoticeCase{8, "error 2 46 "}, NoticeCase{9, "error 2 49 "}));

TEST_F(CommandClientTest, SecondDownloadEndsTheFirst)
{
    // The addresses of these two ints serve as two distinct streams. Nothing in the handler or the
    // fake reads through them.
    int first = 0, second = 0;
    TBrowserCommand command = Command(TOVA_BROWSER_CMD_HELPER_AVAIL);
    command.fHelper.fStream = reinterpret_cast<THelperStream*>(&first);
    Handle(&command);
    // With no download running there is nothing to end, so only the timer is set: id 7, period 100
    // ms.
    EXPECT_EQ(fHost.fCalls, (Calls{"timer 7 100"}));
    EXPECT_TRUE(Answered(command));
    fHost.fCalls.clear();
    // The path is set after the first command, so it belongs to the download that the second
    // command ends.
    fHost.fPath = "/tmp/dl/song.mld";
    // The whole record is replaced, so the answered state left by the first command cannot satisfy
    // the check on the second.
    command = Command(TOVA_BROWSER_CMD_HELPER_AVAIL);
    command.fHelper.fStream = reinterpret_cast<THelperStream*>(&second);
    Handle(&command);
    // The name is the part after the last slash, taken before the reset, and 2 is the aborted
    // state. The old stream goes before the control is told, and the timer is set last.
    EXPECT_EQ(fHost.fCalls, (Calls{"delete stream", "download end song.mld 2", "timer 7 100"}));
    EXPECT_EQ(fHost.fDownload, reinterpret_cast<THelperStream*>(&second));
    EXPECT_TRUE(Answered(command));
}

TEST_F(CommandClientTest, HistoryMoveTellsTheControlOfSecureChanges)
{
    struct {
        // One pair for each combination of secure and not secure. The capital letters in the first
        // pair check that case is ignored.
        const char *from, *to;
    } moves[] = {{"http://a/", "HTTPS://b/"}, {"https://b/", "http://a/"}, {"https://b/", "https://c/"},
                 {"http://a/", "http://d/"}};
    TBrowserWindow window{};
    for (const auto& move : moves) {
        TBrowserCommand command = Command(TOVA_BROWSER_CMD_HISTORY_MOVE);
        command.fHistoryMove.fWindow = &window;
        command.fHistoryMove.fURL = FixedString_NewCS(move.from);
        command.fHistoryMove.fTitle = String_NewCS(move.to);
        Handle(&command);
    }
    // Only the first two moves change between secure and not secure; the last two must add
    // nothing.
    EXPECT_EQ(fHost.fCalls, (Calls{"ssl 0", "ssl 1"}));
    // All four moves were answered with 1, including the two that sent no notification.
    EXPECT_EQ(window.fHistoryMoves, 4);
    EXPECT_EQ(window.fHistoryAnswer, 1);
}

// Covers the commands whose answer does not depend on the control; the empty call log at the end
// proves that it was not asked.
TEST_F(CommandClientTest, FixedAnswers)
{
    THTTPChannel channel{};
    THTTPStream stream{};
    TSSLConnection connection{};
    TNSPluginStartStandin plugin{};
    TDOMBinding binding{};
    TBrowserCommand redirect = Command(TOVA_BROWSER_CMD_REDIRECT);
    redirect.fRedirect.fChannel = &channel;
    TBrowserCommand repost = Command(TOVA_BROWSER_CMD_REPOST);
    repost.fRepost.fStream = &stream;
    TBrowserCommand client = Command(TOVA_BROWSER_CMD_CLIENT_CERT);
    client.fClientCert.fConnection = &connection;
    TBrowserCommand start = Command(TOVA_BROWSER_CMD_PLUGIN_REQUEST);
    start.fPluginRequest.fInstance = &plugin;
    TBrowserCommand open = Command(TOVA_BROWSER_CMD_OPEN_TARGET);
    open.fOpenTarget.fOrigin = 8;
    open.fOpenTarget.fDOMBinding = &binding;
    // Starts at 5 so that the 0 checked below must have come from the reply and not from the
    // initial value.
    binding.fAnswer = 5;
    // Each command has its own target record, so the order of the loop has no effect on the checks
    // that follow.
    for (TBrowserCommand* command : {&redirect, &repost, &client, &start, &open}) {
        Handle(command);
        EXPECT_TRUE(Answered(*command));
    }
    EXPECT_EQ(channel.fFollowed, 1);
    EXPECT_EQ(stream.fGoOn, 1);
    EXPECT_EQ(connection.fAnswer, -1);
    EXPECT_EQ(plugin.fConfirmed, 1);
    EXPECT_EQ(binding.fResumed, 1);
    EXPECT_EQ(binding.fAnswer, 0);  // refused
    EXPECT_TRUE(fHost.fCalls.empty());
}

// Only 2 accepts. The 0 in the list matters because the script dialogs would take it as OK, and a
// shared mapping would let it through here.
TEST_F(CommandClientTest, ServerCertificateIsAcceptedOnAnswerTwo)
{
    for (int32_t answer : {2, 1, 0}) {
        TSSLConnection connection{};
        fHost.fAnswer = answer;
        TBrowserCommand command = Command(TOVA_BROWSER_CMD_SERVER_CERT);
        command.fServerCert.fConnection = &connection;
        Handle(&command);
        // One answer per connection, for a refusal too.
        EXPECT_EQ(connection.fAnswers, 1);
        EXPECT_EQ(connection.fAnswer, answer == 2 ? 1 : 0) << answer;
    }
}

// 0 counts as OK and retries the request; 1 cancels it. The fake hands out a name and password
// both times, so only fR[0] can make the difference.
TEST_F(CommandClientTest, AuthenticationRetriesOnlyOnOK)
{
    for (int32_t answer : {0, 1}) {
        THTTPChannel channel{};
        fHost.fAnswer = answer;
        TBrowserCommand command = Command(TOVA_BROWSER_CMD_AUTH);
        command.fAuth.fChannel = &channel;
        Handle(&command);
        EXPECT_EQ(channel.fRetried, answer == 0 ? 1 : 0);
        // The continuation must find the strings alive, so these two counts would drop if the
        // handler freed them before replying.
        EXPECT_EQ(channel.fGotUser, answer == 0 ? 1 : 0);
        EXPECT_EQ(channel.fGotPassword, answer == 0 ? 1 : 0);
        EXPECT_EQ(channel.fCancelled, answer == 0 ? 0 : 1);
    }
    EXPECT_EQ(fHost.fCalls, (Calls{"auth", "auth"}));
}

// With a main window the command is answered with 0: the unload does not run and the host core is
// not told to do anything.
TEST_F(CommandClientTest, CloseWindowDeletesTheViewOnlyWithoutAMainWindow)
{
    fHost.fHasMainWindow = true;
    TBrowserWindow window{};
    TBrowserCommand command = Command(TOVA_BROWSER_CMD_CLOSE_WINDOW);
    command.fCloseWindow.fWindow = &window;
    Handle(&command);
    EXPECT_TRUE(Answered(command));
    EXPECT_EQ(window.fUnloadRuns, 0);
    EXPECT_TRUE(fHost.fCalls.empty());
    fHost.fHasMainWindow = false;
    // Lets the unload agree to the closing, so that the second command runs through to the end.
    window.fUnloadAnswer = 1;
    command = Command(TOVA_BROWSER_CMD_CLOSE_WINDOW);
    command.fCloseWindow.fWindow = &window;
    Handle(&command);
    // The view goes first and the end of loading is reported last, after the reply.
    EXPECT_EQ(fHost.fCalls, (Calls{"delete view", "loading end"}));
    EXPECT_EQ(window.fUnloadRuns, 1);
}

// The window document state passes through two operations, and only the second may answer. The
// others are plain replies with no call to the control checked here.
TEST_F(CommandClientTest, NoticesAreAnswered)
{
    const int32_t codes[] = {TOVA_BROWSER_CMD_HELPER_COMMAND, TOVA_BROWSER_CMD_STREAM_STATE,
                             TOVA_BROWSER_CMD_PANE_STATE,     TOVA_BROWSER_CMD_PANE_DOC_STATE,
                             TOVA_BROWSER_CMD_WINDOW_DOC_STATE, TOVA_BROWSER_CMD_PROGRESS,
                             TOVA_BROWSER_CMD_XML_ERROR};
    for (int32_t code : codes) {
        TBrowserCommand command = Command(code);
        // The base operations return 0 for the helper command and the progress notice too, the two
        // codes whose result the handler passes on.
        EXPECT_EQ(Handle(&command), 0);
        EXPECT_TRUE(Answered(command)) << code;
    }
}

// The first three codes have operations that return without a reply. The last two have no case of
// their own in the switch and fall to the default branch.
TEST_F(CommandClientTest, UnansweredCodesStayUnanswered)
{
    const int32_t codes[] = {TOVA_BROWSER_CMD_LOAD, TOVA_BROWSER_CMD_DEFERRED_LOCATION,
                             TOVA_BROWSER_CMD_VIEWER_REFERENCE, TOVA_BROWSER_CMD_INCLUSION,
                             TOVA_BROWSER_CMD_USER + 1};
    for (int32_t code : codes) {
        TBrowserCommand command = Command(code);
        EXPECT_EQ(Handle(&command), 0);
        // The handler's result is 0 here as well, so it cannot tell an answered command from an
        // unanswered one; only the state of the command can.
        EXPECT_FALSE(Answered(command)) << code;
    }
}

}  // namespace
