// The callback answers, the browser commands, the browser windows, the key
// table and the request URLs of a started kernel.
#include "sk3atx_host_test.h"

#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"
#include "application/win32/sk3atx/net/sk3atx_CommLog.h"
#include "application/win32/sk3atx/texts/sk3atx_Text.h"
#include "application/win32/sk3atx/texts/sk3atx_UIText.h"
#include "generation.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/sys/time.h"
#include "script/tjs_engine.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_viewercontent.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_panequery.h"
#include "tova/libwww/dom/tova_dom_list.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Posts one command to the core and lets the main loop hand it to the host
// layer; the core's record of the reply is returned.
TBrowserAnswer Dispatch(TBrowserCommand command)
{
    TBrowser* browser = GetGlueBrowser();
    if (!command.fWindow)
        command.fWindow = GetGlueBrowserWindow()->fCoreWindow;
    browser->fLastReplyCode = -1;
    EXPECT_TRUE(TBrowser_PostCommand(browser, &command));
    (void)TBrowserMain_WakeUp(GetGlueBrowserMain());
    BrowserTest_RunUntilIdle();
    return browser->fLastAnswer;
}

TBrowserCommand Command(int32_t code, const char* message = "", const char* defaultText = "")
{
    TBrowserCommand command{};
    command.fType = code;
    std::strncpy(command.fMessage, message, sizeof(command.fMessage) - 1);
    std::strncpy(command.fDefault, defaultText, sizeof(command.fDefault) - 1);
    return command;
}

class CallbackTest : public BrowserTest {};

TEST(MapHostAnswer, OnlyOneTwoAndThreeAreNotOK)
{
    struct Row {
        int32_t answer;
        int32_t result;
    };
    for (const Row row : {Row{0, kIDOK}, Row{1, kIDCANCEL}, Row{2, kIDYES}, Row{3, kIDNO}, Row{4, kIDOK},
                          Row{-1, kIDOK}})
        EXPECT_EQ(MapHostAnswer(row.answer), row.result) << row.answer;
}

// A script confirm is true only for the OK answers: "yes" (2) is false.
TEST_F(CallbackTest, ConfirmFollowsTheMappedAnswer)
{
    struct Row {
        int32_t hostAnswer;
        int32_t confirmed;
    };
    for (const Row row : {Row{0, 1}, Row{1, 0}, Row{2, 0}, Row{3, 0}, Row{9, 1}}) {
        host.answers[1] = row.hostAnswer;
        host.Clear();
        EXPECT_EQ(Dispatch(Command(TOVA_BROWSER_CMD_CONFIRM, "sure?")).fAnswer, row.confirmed) << row.hostAnswer;
        ASSERT_EQ(host.Of(1).size(), 1u);
        EXPECT_EQ(host.Of(1)[0].args[0], "sure?");
    }
}

// A prompt takes the host's text, or keeps its default when the host gives
// none; a cancelled prompt answers 0.
TEST_F(CallbackTest, PromptTextOrDefault)
{
    TBrowserAnswer answer = Dispatch(Command(TOVA_BROWSER_CMD_PROMPT, "name?", "taro"));
    EXPECT_EQ(answer.fAnswer, 1);
    EXPECT_STREQ(static_cast<const char*>(answer.fWord2), "taro");

    host.texts[3] = u"hanako";
    answer = Dispatch(Command(TOVA_BROWSER_CMD_PROMPT, "name?", "taro"));
    EXPECT_EQ(answer.fAnswer, 1);
    EXPECT_STREQ(static_cast<const char*>(answer.fWord2), "hanako");

    host.answers[3] = 1;
    EXPECT_EQ(Dispatch(Command(TOVA_BROWSER_CMD_PROMPT, "name?", "taro")).fAnswer, 0);
}

// The cookie setting decides whether the host is asked at all.
TEST_F(CallbackTest, CookieSetting)
{
    struct Row {
        int32_t setting;
        int32_t hostAnswer;
        int32_t accepted;
        size_t asked;
    };
    for (const Row row : {Row{0, 0, 1, 0}, Row{1, 1, 1, 1}, Row{1, 0, 0, 1}, Row{2, 1, 0, 0}}) {
        (void)SetUseCookie(row.setting);
        host.answers[4] = row.hostAnswer;
        host.Clear();
        EXPECT_EQ(Dispatch(Command(TOVA_BROWSER_CMD_COOKIEDIALOG, "http://a.example/")).fAnswer, row.accepted) << row.setting;
        EXPECT_EQ(host.Of(4).size(), row.asked) << row.setting;
    }
    (void)SetUseCookie(0);
}

// A form is sent by POST again only on the user's yes (or a host's plain OK).
TEST_F(CallbackTest, PostAgainFollowsTheHostsAnswer)
{
    struct Row {
        int32_t hostAnswer;  // 0 OK, 1 cancel, 2 yes, 3 no
        int32_t sent;
    };
    for (const Row row : {Row{0, 1}, Row{2, 1}, Row{1, 0}, Row{3, 0}}) {
        host.answers[0] = row.hostAnswer;
        host.Clear();
        EXPECT_EQ(Dispatch(Command(TOVA_BROWSER_CMD_POSTDIALOG, "http://a.example/")).fAnswer, row.sent)
            << row.hostAnswer;
        EXPECT_EQ(host.Of(0).size(), 1u);
    }
    host.answers[0] = 0;
}

std::vector<int>& SlotCalls()
{
    static std::vector<int> calls;
    return calls;
}
template <int Slot>
int32_t RecordSlot(CBrowserClient*, TBrowserCommand*, TBrowserAnswer*)
{
    SlotCalls().push_back(Slot);
    return 100 + Slot;
}
template <int... S>
TBrowserClientClass RecordingClass(std::integer_sequence<int, S...>)
{
    return TBrowserClientClass{{&RecordSlot<S>...}};
}

// Each code reaches its operation; codes outside the table go by the user
// flags; only codes 20 and 28 give the operation's result back to the core.
TEST(CommandDispatch, CodesReachTheirOperationsAndTwoGiveTheirResult)
{
    static const TBrowserClientClass cls = RecordingClass(std::make_integer_sequence<int, kClient_SlotCount>{});
    CBrowserClient client{};
    client.fClass = &cls;
    CBrowserGlue* glue = GetBrowserGlue();
    CBrowserClient* const kept = glue->fClient;
    glue->fClient = &client;
    TBrowserCommandHandler handler{};
    handler.fParam = glue;
    struct Row {
        int32_t code;
        uint32_t flags;
        std::vector<int> slots;
        int32_t result;
    };
    const Row rows[] = {
        {20, 0, {kClient_OnCommand20}, 100 + kClient_OnCommand20},
        {28, 0, {kClient_OnProgress}, 100 + kClient_OnProgress},
        {6, 0, {kClient_OnPostConfirm}, 0},
        {22, 0, {kClient_OnWindowClosed}, 0},
        {26, 0, {kClient_BeforeDocumentState, kClient_OnDocumentState}, 0},
        {34, 0, {kClient_OnDeferredLocation}, 0},
        {4, kBrowserCommand_User | kBrowserCommand_UserReply, {kClient_OnUserCommand}, 0},
        {21, kBrowserCommand_UserReply, {kClient_OnUserCommandReply}, 0},
        {31, 0, {}, 0},
        {36, 0, {}, 0},
    };
    for (const Row& row : rows) {
        SlotCalls().clear();
        TBrowserCommand command{};
        command.fType = row.code;
        command.fFlags = row.flags;
        TBrowserAnswer answer{};
        EXPECT_EQ(Glue_CommandProc(&handler, &command, &answer), row.result) << row.code;
        EXPECT_EQ(SlotCalls(), row.slots) << row.code;
    }
    glue->fClient = kept;
}

// Error notices reach the host as internal error codes, unless the window
// suppresses them; kinds 0 and 1 are answered silently.
TEST_F(CallbackTest, ErrorNoticeCodes)
{
    struct Row {
        int32_t kind;
        const char* code;  // none: no notice
    };
    for (const Row row : {Row{0, nullptr}, Row{1, nullptr}, Row{4, "42"}, Row{5, "43"}, Row{6, "44"}, Row{7, "45"},
                          Row{8, "46"}, Row{2, "49"}}) {
        TBrowserCommand command = Command(TOVA_BROWSER_CMD_ERRORNOTICE);
        command.fNoticeKind = row.kind;
        host.Clear();
        (void)Dispatch(command);
        const auto notices = host.Of(10);
        if (!row.code) {
            EXPECT_TRUE(notices.empty()) << row.kind;
            continue;
        }
        ASSERT_EQ(notices.size(), 1u) << row.kind;
        EXPECT_EQ(notices[0].args, (std::vector<std::string>{"2", row.code, ""}));
    }
}

// A content no viewer takes goes to the host as the anchor event of the
// handset's own application when its type has one, else as the error of an
// unsupported content. The BREK08-2nd handsets know no streaming types, which
// the newest take from "mms:" addresses; the BREK08-1st ones know neither
// those nor the scheduler's data.
TEST_F(CallbackTest, AnUnsupportedContentOfAnApplicationsTypeIsItsDownload)
{
    struct Row {
        int32_t type;
        const char* url;
        int32_t kinds[3];  // the anchor event's kind on the newest, BREK08-2nd, BREK08-1st; -1: the error notice
        int32_t text;
    };
    const Row rows[] = {
        {50, "http://a.test/m.mid", {12, 12, 12}, 32}, {10009, "http://a.test/m", {12, 12, 12}, 32},
        {68, "http://a.test/v.3gp", {8, 8, 8}, 29},    {70, "http://a.test/a.3gp", {8, 8, 8}, 29},
        {10007, "http://a.test/f", {10, 10, 10}, 30},  {10017, "http://a.test/f", {13, 13, 13}, 48},
        {10018, "http://a.test/d", {15, 15, 15}, 49},  {10019, "http://a.test/s", {16, 16, 16}, 50},
        {10020, "http://a.test/c", {12, 12, 12}, 32},  {10028, "http://a.test/g", {19, 19, 19}, 52},
        {10033, "http://a.test/s", {20, 20, -1}, 31},  {72, "mms://a.test/v.wmv", {14, -1, -1}, 33},
        {73, "mms://a.test/v", {14, -1, -1}, 33},      {75, "mms://a.test/v", {14, -1, -1}, 33},
        {77, "mms://a.test/v", {14, -1, -1}, 33},      {78, "mms://a.test/v", {14, -1, -1}, 33},
        {10029, "mms://a.test/v", {14, -1, -1}, 33},   {74, "mms://a.test/v", {-1, -1, -1}, 0},
        {10030, "MMS://a.test/v", {14, -1, -1}, 33},   {72, "http://a.test/v.wmv", {-1, -1, -1}, 0},
        {65, "http://a.test/f.zip", {-1, -1, -1}, 0},
    };
    const TKernelGeneration builds[] = {
        {.fVersionId = 172},
        {.fVersionId = 171, .fDownloadNotices = kDownloadNotices_NoStreaming},
        {.fVersionId = 170, .fDownloadNotices = kDownloadNotices_NoScheduleNoStreaming},
    };
    for (const Row& row : rows) {
        for (int build = 0; build < 3; ++build) {
            const TKernelGenerationStandIn standIn(builds[build]);
            TBrowserCommand command = Command(TOVA_BROWSER_CMD_ERRORNOTICE);
            command.fNoticeKind = 6;
            command.fErrorCode = row.type;
            std::strcpy(command.fMessage, row.url);
            host.Clear();
            (void)Dispatch(command);
            const int32_t kind = row.kinds[build];
            const std::string what = std::to_string(row.type) + " " + row.url + " on " +
                                     std::to_string(builds[build].fVersionId);
            if (kind < 0) {
                EXPECT_TRUE(host.Of(25).empty()) << what;
                ASSERT_EQ(host.Of(10).size(), 1u) << what;
                EXPECT_EQ(host.Of(10)[0].args, (std::vector<std::string>{"2", "44", ""})) << what;
                continue;
            }
            EXPECT_TRUE(host.Of(10).empty()) << what;
            ASSERT_EQ(host.Of(25).size(), 1u) << what;
            EXPECT_EQ(host.Of(25)[0].args,
                      (std::vector<std::string>{std::to_string(kind), UIText_Get(row.text, GetGlueLanguage())}))
                << what;
        }
    }
}

// The placeholder URL of a type-108 page is not reported until another URL
// comes; the kernel keeps the last URL it reported.
TEST_F(CallbackTest, PlaceholderURLIsNotReported)
{
    TBrowserPane_SetContentType(GetGlueBrowserRootPane(), TOVA_VIEWERCONTENT_ROOT_TYPE);
    CBrowserWnd_NotifyCurrentURL("http://a.example/");
    CBrowserWnd_NotifyCurrentURL("http:///");
    CBrowserWnd_NotifyCurrentURL("http://b.example/");
    TBrowserPane_SetContentType(GetGlueBrowserRootPane(), 0);
    CBrowserWnd_NotifyCurrentURL("http:///");
    std::vector<std::string> reported;
    for (const HostCall& call : host.Of(6))
        reported.push_back(call.args[0]);
    EXPECT_EQ(reported, (std::vector<std::string>{"http://a.example/", "http://b.example/", "http:///"}));
}

// A load is reported as started (0), then its URL, then ended (1).
TEST_F(CallbackTest, LoadIsReported)
{
    SetLocation("http://a.example/");
    BrowserTest_RunUntilIdle();
    std::vector<std::string> seen;
    for (const HostCall& call : host.calls) {
        if (call.slot == 9 || call.slot == 6)
            seen.push_back(std::to_string(call.slot) + " " + call.args[0]);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"9 0", "6 http://a.example/", "9 1"}));
}

// An end of loads that carries a failure (its own notice found no memory)
// closes the page's log as a failed load, not as one without errors.
TEST_F(CallbackTest, AnEndCarryingAFailureLogsTheLoadAsFailed)
{
    for (const int32_t error : {0, -1}) {
        SCOPED_TRACE(error);
        TBrowserCommand start = Command(TOVA_BROWSER_CMD_DOCPROGRESS);
        start.fState = 0;
        (void)Dispatch(start);
        host.Clear();
        TBrowserCommand end = Command(TOVA_BROWSER_CMD_DOCPROGRESS);
        end.fState = 2;
        end.fErrorCode = error;
        (void)Dispatch(end);
        const std::vector<HostCall> logs = host.Of(26);
        ASSERT_EQ(logs.size(), 1u);
        const std::string& log = logs[0].args[1];
        const bool failed = log.find(CommLog_Text(GetGlueLanguage(), 13)) != std::string::npos;
        const bool clean = log.find(CommLog_Text(GetGlueLanguage(), 19)) != std::string::npos;
        EXPECT_EQ(failed, error != 0);
        EXPECT_EQ(clean, error == 0);
    }
}

// The end of one load while another load of the window still runs is
// reported, but the browser stays loading until the last one ends.
TEST_F(CallbackTest, ALoadEndingWhileAnotherRunsKeepsTheLoadingState)
{
    CBrowserWnd* wnd = GetBrowserWnd();
    TBrowserWindow* core = GetGlueBrowserWindow()->fCoreWindow;
    host.Clear();
    CBrowserWnd_NotifyContentsProgressState(1);
    ASSERT_EQ(wnd->fLoading, 1);
    core->fDocumentProgress = 1;
    CBrowserWnd_NotifyContentsProgressState(0);
    EXPECT_EQ(wnd->fLoading, 1);
    core->fDocumentProgress = 0;
    CBrowserWnd_NotifyContentsProgressState(0);
    EXPECT_EQ(wnd->fLoading, 0);
    ASSERT_EQ(host.Of(9).size(), 3u);
    EXPECT_EQ(host.Of(9)[1].args[0], "1");
}

// A host may end the browser from inside a callback of a core step; the
// end then completes once the step has returned.
TEST_F(CallbackTest, EndFromInsideACallback)
{
    host.onCall = [](int slot) {
        if (slot == 9)
            EndBrowser();
    };
    SetLocation("http://a.example/");
    BrowserTest_RunUntilIdle();
    host.onCall = nullptr;
    EXPECT_EQ(GetBrowserWnd()->fRunning, 0);
    EXPECT_EQ(GetBrowserGlue()->fStarted, 0);
    EXPECT_EQ(StartRecordedBrowser(), 0) << "and it starts again";
}

// Without host dialogs a script confirm is false and a prompt is cancelled,
// and the host is not asked.
TEST_F(CallbackTest, NoHostDialogs)
{
    CBrowserClient* client = GetBrowserGlue()->fClient;
    client->fHostDialogs = 0;
    EXPECT_EQ(Dispatch(Command(TOVA_BROWSER_CMD_CONFIRM, "sure?")).fAnswer, 0);
    EXPECT_EQ(Dispatch(Command(TOVA_BROWSER_CMD_PROMPT, "name?", "taro")).fAnswer, 0);
    client->fHostDialogs = 1;
    EXPECT_TRUE(host.Of(1).empty());
    EXPECT_TRUE(host.Of(3).empty());
}

// A new download to file while another runs ends the first as aborted,
// with its bare file name.
TEST_F(CallbackTest, NewDownloadAbortsTheRunningOne)
{
    TBrowserCommand first = Command(TOVA_BROWSER_CMD_HELPERSTART, "/C|/dl/first.bin");
    first.fHelperStream = 7;
    (void)Dispatch(first);
    EXPECT_TRUE(host.Of(21).empty());
    TBrowserCommand second = Command(TOVA_BROWSER_CMD_HELPERSTART, "second.bin");
    second.fHelperStream = 8;
    (void)Dispatch(second);
    ASSERT_EQ(host.Of(21).size(), 1u);
    EXPECT_EQ(host.Of(21)[0].args, (std::vector<std::string>{"first.bin", "2"}));
    EXPECT_EQ(GetBrowserGlue()->fDownload.fHelperStream, 8);
    GetBrowserGlue()->fDownload = TDownloadRecord{};
}

// A text input of a vector animation tells the host the input style, then
// starts the UTF-8 input with the request's values.
TEST_F(CallbackTest, FlashInputStyleThenStart)
{
    struct Row {
        int32_t flags;
        const char* style;
    };
    for (const Row row : {Row{4, "3"}, Row{8, "2"}, Row{12, "3"}, Row{0, "0"}}) {
        host.Clear();
        CBrowserWnd_RequestFlashInput("abc", 3, 10, row.flags);
        BrowserTest_RunUntilIdle();
        ASSERT_EQ(host.Of(24).size(), 1u) << row.flags;
        EXPECT_EQ(host.Of(24)[0].args[0], row.style) << row.flags;
        ASSERT_EQ(host.Of(47).size(), 1u) << row.flags;
        EXPECT_EQ(host.Of(47)[0].args,
                  (std::vector<std::string>{"abc", "3", "10", std::to_string(row.flags)}));
    }
    // Without a text the host is told of none, whatever length came with it.
    host.Clear();
    CBrowserWnd_RequestFlashInput(nullptr, 3, 10, 0);
    BrowserTest_RunUntilIdle();
    ASSERT_EQ(host.Of(47).size(), 1u);
    EXPECT_EQ(host.Of(47)[0].args, (std::vector<std::string>{"", "0", "10", "0"}));
}

// The PDF password is the host's text only when the host answers 0; the
// local extension's slot sees the current PDF path and leaves the host's.
TEST_F(CallbackTest, PDFPasswordAndLocalExtensionPath)
{
    struct Row {
        const char* name;
        int32_t answer;
        const char16_t* text;  // what the host stores, none for nothing
        const char* password;  // the kernel's text after the call, none for none
    };
    for (const Row& row : {Row{"ok with text", 0, u"secret", "secret"}, Row{"ok without text", 0, nullptr, ""},
                           Row{"cancel with text", 1, u"secret", nullptr}, Row{"cancel", 5, nullptr, nullptr}}) {
        SCOPED_TRACE(row.name);
        host.answers[40] = row.answer;
        host.texts.erase(40);
        if (row.text)
            host.texts[40] = row.text;
        TKernelText password{};
        (void)KernelText_Set(&password, "stale", 5);
        EXPECT_EQ(CBrowserWnd_NotifyPDFPassword(&password), row.answer);
        if (row.password)
            EXPECT_STREQ(password.fText, row.password);
        else
            EXPECT_EQ(password.fText, nullptr);
        KernelText_Free(&password);
    }

    host.Clear();
    TKernelText path{};
    ASSERT_TRUE(KernelText_Set(&path, "/C|/doc/old.pdf", 15));
    host.answers[43] = 7;
    host.texts[43] = u"/C|/doc/new.pdf";
    EXPECT_EQ(CBrowserWnd_NotifyPDFLoadLocalDDF("/C|/doc/a.ddf", &path), 7);
    ASSERT_EQ(host.Of(43).size(), 1u);
    EXPECT_EQ(host.Of(43)[0].args, (std::vector<std::string>{"/C|/doc/a.ddf", "&bstr=/C|/doc/old.pdf"}));
    EXPECT_STREQ(path.fText, "/C|/doc/new.pdf");
    host.texts[43] = u"";
    EXPECT_EQ(CBrowserWnd_NotifyPDFLoadLocalDDF("/C|/doc/a.ddf", &path), 7);
    EXPECT_STREQ(path.fText, "");
    KernelText_Free(&path);

    host.Clear();
    CBrowserWnd_NotifyPDFSearchResult(3);
    CBrowserWnd_NotifyPDFNeedSearch();
    EXPECT_EQ(host.Slots(), (std::vector<int>{36, 39}));
    EXPECT_EQ(host.Of(36)[0].args, (std::vector<std::string>{"3"}));
}

// ---- Request URLs ---------------------------------------------------------------------------

class TextTest : public BrowserTest {};

TEST_F(TextTest, EncodeDoubleByteURLEncodesEachPair)
{
    struct Row {
        const char* text;
        const char* encoded;
    };
    const Row rows[] = {
        {"http://a/b?c=d", "http://a/b?c=d"},
        {"http://a/\x82\xa0", "http://a/%82%A0"},
        {"\x93\xfa\x96\x7b" "x", "%93%FA%96%7Bx"},
        {"a\x81", "a\x81"},  // a lead byte without its trail byte stays as it is
        {"", ""},
    };
    for (const Row& row : rows) {
        TKernelText out{};
        ASSERT_TRUE(EncodeDoubleByteURL(row.text, &out));
        EXPECT_STREQ(out.fText, row.encoded);
        KernelText_Free(&out);
    }
}

// A text whose encoding could pass what a kernel text's 32-bit length holds
// is refused before any byte of it is read: only its first bytes exist here.
TEST_F(TextTest, EncodeDoubleByteURLRefusesATextTooLongForItsEncoding)
{
    const char text[] = "\x82\xa0x";
    const size_t lengths[] = {
        (size_t(INT32_MAX) - 1) / 3 + 1,  // the first length three times whose encoding might not fit
        0x55555556u,                      // three times this and one came round to 3 in 32 bits
        size_t(INT32_MAX) + 1,
        SIZE_MAX,
    };
    for (const size_t length : lengths) {
        SCOPED_TRACE(length);
        TKernelText out{};
        EXPECT_FALSE(EncodeDoubleByteURL(text, length, &out));
        EXPECT_EQ(out.fText, nullptr);
    }
    TKernelText out{};
    ASSERT_TRUE(EncodeDoubleByteURL(text, 2, &out));
    EXPECT_STREQ(out.fText, "%82%A0");
    KernelText_Free(&out);
}

// An address that brings no page (no channel serves it, or the mail or
// telephone program takes it) leaves the window on the page it shows, and
// the host's address is that page's again once the load is over.
TEST_F(CallbackTest, AnAddressThatBringsNoPageLeavesTheShownPagesURL)
{
    TempPages pages("sk3atx_nopage_");
    const std::string shown = pages.Add("a.html", "<p>a</p>");
    for (const char* url : {"data:text/html,hello", "mailto:a@b.example", "tel:0123"}) {
        SCOPED_TRACE(url);
        SetLocation(shown.c_str());
        BrowserTest_RunUntilIdle();
        host.Clear();
        SetLocation(url);
        BrowserTest_RunUntilIdle();
        const std::vector<HostCall> reported = host.Of(6);
        ASSERT_FALSE(reported.empty());
        EXPECT_EQ(reported.back().args[0], shown);
        EXPECT_EQ(TBrowser_WindowRootPaneURL(GetGlueBrowser(), GetGlueBrowserWindow()->fCoreWindow), shown);
    }
}

class LocationTest : public BrowserTest {
protected:
    std::string Requested()
    {
        return TBrowser_WindowRootPaneURL(GetGlueBrowser(), GetGlueBrowserWindow()->fCoreWindow);
    }
};

TEST_F(LocationTest, RequestTexts)
{
    struct Row {
        const char* url;
        const char* requested;
    };
    const Row rows[] = {
        {"file://C:/dir/a.html", "file:///C:/dir/a.html"},
        {"file:///C:/dir/a.html", "file:///C:/dir/a.html"},
        {"http://a/\x82\xa0", "http://a/%82%A0"},
        {"http:///", "http:///"},
    };
    for (const Row& row : rows) {
        SetLocation(row.url);
        EXPECT_EQ(Requested(), row.requested) << row.url;
        BrowserTest_RunUntilIdle();
    }
}

// ---- Keys ------------------------------------------------------------------------------------

class KeyTest : public BrowserTest {};

TEST_F(KeyTest, HandsetCodesAreSentAsVirtualKeys)
{
    struct Row {
        int32_t code;
        int32_t virtualKey;  // 0: not a handset key
    };
    const Row rows[] = {
        {0, 0x30},  {9, 0x39},  {10, 0x41}, {11, 0x53}, {12, 0x0D},  {13, 0x1B},  {14, 0x26},  {15, 0x28},
        {16, 0x25}, {17, 0x27}, {18, 0x21}, {19, 0x22}, {20, 0x75},  {21, 0x76},  {261, 0x46}, {523, 0x24},
        {524, 0x23}, {22, 0},   {-1, 0},    {262, 0},
    };
    for (const Row& row : rows) {
        host.Clear();
        EXPECT_EQ(SendButtonAction(row.code), 0) << row.code;
        const auto feedback = host.Of(44);
        if (row.virtualKey == 0) {
            EXPECT_TRUE(feedback.empty()) << row.code;
            continue;
        }
        ASSERT_EQ(feedback.size(), 1u) << row.code;
        EXPECT_EQ(feedback[0].args, (std::vector<std::string>{std::to_string(row.virtualKey), "1"}));
    }
}

// ---- Browser windows ------------------------------------------------------------------------

class WindowTest : public BrowserTest {
protected:
    int32_t ActiveId() { return CGlueWindow_Id(GetGlueBrowserWindow()); }
    // Loads the page with the pages' own window openings allowed, as the
    // host allows them, and puts the setting back.
    void LoadOpeningWindows(const std::string& url)
    {
        CBrowserGlue* glue = GetBrowserGlue();
        const int32_t saved = glue->fSettings.fUseWndAutorun;
        (void)SetUseWndAutorun(1);
        SetLocation(url.c_str());
        BrowserTest_RunUntilIdle();
        glue->fSettings.fUseWndAutorun = saved;
    }
};

// Five windows at most: a sixth opening asks the host first, and the host
// may close one to make room.
TEST_F(WindowTest, SixthWindowAsksTheHost)
{
    for (int i = 0; i < 5; ++i)
        SetLocationWithNewWindow("http://a.example/");
    BrowserTest_RunUntilIdle();
    EXPECT_EQ(host.Of(29).size(), 4u) << "four more windows, then no fifth";
    EXPECT_EQ(GetBrowserGlue()->fWindowCount, 5);

    host.Clear();
    TBrowserAnswer answer = Dispatch(Command(TOVA_BROWSER_CMD_OPENWINDOW, "http://b.example/"));
    ASSERT_EQ(host.Of(32).size(), 1u);
    EXPECT_EQ(answer.fAnswer, 0) << "the host's refusal opens nothing";
    EXPECT_EQ(GetBrowserGlue()->fWindowCount, 5);

    // Action 1 with the requesting window's own id is refused with a message.
    host.Clear();
    host.countOverAction = 1;
    host.countOverWindow = ActiveId();
    (void)Dispatch(Command(TOVA_BROWSER_CMD_OPENWINDOW, "http://b.example/"));
    EXPECT_EQ(host.Of(0).size(), 1u);
    EXPECT_EQ(GetBrowserGlue()->fWindowCount, 5);

    // Action 1 with another window closes that one and opens the new one.
    host.Clear();
    host.countOverWindow = CGlueWindow_Id(GetBrowserGlue()->fWindows[0]);
    ASSERT_NE(host.countOverWindow, ActiveId()) << "the last window opened is the active one";
    answer = Dispatch(Command(TOVA_BROWSER_CMD_OPENWINDOW, "http://b.example/"));
    ASSERT_EQ(host.Of(30).size(), 1u);
    EXPECT_EQ(host.Of(30)[0].args[0], std::to_string(host.countOverWindow));
    EXPECT_EQ(host.Of(29).size(), 1u);
    EXPECT_NE(TBrowser_PaneFromReplyHandle(GetGlueBrowser(), answer.fAnswer), nullptr) << "the new window's pane";
    EXPECT_EQ(reinterpret_cast<intptr_t>(answer.fWord2), 1) << "and it loads the request";
    EXPECT_EQ(GetBrowserGlue()->fWindowCount, 5);
}

// A window opened for a request logs from its opening on: its pane's log
// names the request's URL and the host's simulate mode before the load
// begins. A window the host made room for starts without one.
TEST_F(WindowTest, AnOpenedWindowsLogBeginsWithTheRequest)
{
    CBrowserGlue* glue = GetBrowserGlue();
    const std::string savedMode = HostText_Get(&glue->fSettings.fSimulateMode);
    const int32_t savedOutput = glue->fLogOutputMode;
    SetSimulateMode("mode-x");
    (void)SetLogOutputMode(0);  // full
    const auto open = [glue](const char* url) {
        TBrowserCommand command = Command(TOVA_BROWSER_CMD_OPENWINDOW);
        command.fWindow = GetGlueBrowserWindow()->fCoreWindow;
        command.u.fOpenWindow.fCarried = 1;
        command.u.fOpenWindow.fRequest.fURL = FixedString_NewCS(url);
        TBrowserAnswer answer{};
        (void)Glue_CommandProc(&glue->fCommandHandler, &command, &answer);
        return answer;
    };
    (void)open("http://b.example/x");
    ASSERT_EQ(glue->fWindowCount, 2);
    CPane* pane = CPane_FromWindow(glue->fWindows[1]->fPane);
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->fCommLog, nullptr);
    EXPECT_STREQ(LogText_Get(&pane->fCommLog->fURL), "http://b.example/x");
    EXPECT_STREQ(LogText_Get(&pane->fCommLog->fSimulateMode), "mode-x");
    EXPECT_EQ(pane->fCommLog->fSimple, 0);
    BrowserTest_RunUntilIdle();

    while (glue->fWindowCount < 5)
        SetLocationWithNewWindow("http://a.example/");
    BrowserTest_RunUntilIdle();
    host.countOverAction = 1;
    host.countOverWindow = CGlueWindow_Id(glue->fWindows[4]);
    (void)open("http://c.example/y");
    ASSERT_EQ(glue->fWindowCount, 5);
    pane = CPane_FromWindow(glue->fWindows[4]->fPane);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->fCommLog, nullptr);
    BrowserTest_RunUntilIdle();
    SetSimulateMode(savedMode.c_str());
    glue->fLogOutputMode = savedOutput;
}

// A window opened under a name keeps it: a page that opens the same name
// again loads into that window instead of opening another, and a script's
// empty window has the empty page to write into.
TEST_F(WindowTest, AWindowOpenedUnderANameIsFoundByIt)
{
    TempPages pages("sk3atx_named_");
    (void)pages.Add("b.html", "<p>b</p>");
    const std::string a = pages.Add(
        "a.html", "<script>window.open('b.html', 'w1'); window.open('b.html', 'w1');"
                  "var w = window.open('', 'w2'); w.document.write('<p>written</p>'); w.document.close();"
                  "</script>");
    LoadOpeningWindows(a);
    CBrowserGlue* glue = GetBrowserGlue();
    ASSERT_EQ(glue->fWindowCount, 3);
    TBrowserWindow* named = glue->fWindows[1]->fCoreWindow;
    EXPECT_TRUE(TFixedString_IsEqualSS(named->fRootPane.fNameStr, "w1", 2));
    EXPECT_NE(std::string(TBrowser_WindowRootPaneURL(GetGlueBrowser(), named)).find("b.html"), std::string::npos);
    TBrowserWindow* written = glue->fWindows[2]->fCoreWindow;
    EXPECT_TRUE(TFixedString_IsEqualSS(written->fRootPane.fNameStr, "w2", 2));
    EXPECT_NE(written->fRootPane.fPageContent, nullptr) << "the written page is shown";
}

// A page's unload handler runs as the next page replaces it, and what it
// says to the user reaches the host like any alert.
TEST_F(WindowTest, AnAlertOfAnUnloadHandlerIsShown)
{
    struct Row {
        const char* name;
        const char* page;
    };
    const Row rows[] = {
        {"the host's address", "<body onunload=\"alert('leaving')\">a</body>"},
        {"a page's own move", "<body onunload=\"alert('leaving')\" onload=\"location.href = 'b.html'\">a</body>"},
    };
    TempPages pages("sk3atx_unload_");
    (void)pages.Add("b.html", "<p>b</p>");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host.Clear();
        SetLocation(pages.Add("a.html", row.page).c_str());
        BrowserTest_RunUntilIdle();
        if (host.Of(2).empty()) {
            SetLocation(pages.URL("b.html").c_str());
            BrowserTest_RunUntilIdle();
        }
        const auto alerts = host.Of(2);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].args, std::vector<std::string>{"leaving"});
        const std::string shown = TBrowser_WindowRootPaneURL(GetGlueBrowser(), GetGlueBrowserWindow()->fCoreWindow);
        EXPECT_NE(shown.find("b.html"), std::string::npos) << "the next page follows the answered alert: " << shown;
    }
}

// With the pages' own openings refused, a script still opens the window the
// user asked for (a link's click handler); only an opening no user caused
// is refused.
TEST_F(WindowTest, RefusedAutomaticOpeningsLeaveTheUsersOwn)
{
    struct Row {
        const char* name;
        const char* page;
        bool select;  // the user moves onto the link and follows it
        bool opens;
    };
    const Row rows[] = {
        {"a script of the page", "<script>window.open('b.html');</script>", false, false},
        {"the page's load handler", "<body onload=\"window.open('b.html')\">b</body>", false, false},
        {"a link's click handler", "<a href='#' onclick=\"window.open('b.html'); return false\">o</a>", true, true},
    };
    TempPages pages("sk3atx_autorun_");
    (void)pages.Add("b.html", "<p>b</p>");
    CBrowserGlue* glue = GetBrowserGlue();
    const int32_t saved = glue->fSettings.fUseWndAutorun;
    (void)SetUseWndAutorun(0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetLocation(pages.Add("a.html", row.page).c_str());
        BrowserTest_RunUntilIdle();
        if (row.select) {
            NotifyKeyDown(0x28, 0, 0);
            BrowserTest_RunUntilIdle();
            NotifyKeyDown(0x0D, 0, 0);
            BrowserTest_RunUntilIdle();
        }
        EXPECT_EQ(glue->fWindowCount, row.opens ? 2 : 1);
        while (glue->fWindowCount > 1)
            ASSERT_EQ(CloseBrowserWindow(CGlueWindow_Id(glue->fWindows[glue->fWindowCount - 1])), 0);
    }
    glue->fSettings.fUseWndAutorun = saved;
}

// A window that a frame's page opens has that frame for its opener, not the
// frameset around it: the new page's script reaches the page that opened it.
TEST_F(WindowTest, AWindowOpenedInAFrameHasTheFrameForItsOpener)
{
    TempPages pages("sk3atx_opener_");
    (void)pages.Add("b.html", "<p>b</p>");
    (void)pages.Add("f.html", "<script>window.open('b.html', 'p');</script>");
    (void)pages.Add("g.html", "<p>g</p>");
    const std::string top =
        pages.Add("top.html", "<frameset rows='50%,50%'><frame src='f.html'><frame src='g.html'></frameset>");
    LoadOpeningWindows(top);
    CBrowserGlue* glue = GetBrowserGlue();
    ASSERT_EQ(glue->fWindowCount, 2);
    const TBrowserPane* opener = glue->fWindows[1]->fCoreWindow->fRootPane.fOpener;
    ASSERT_NE(opener, nullptr);
    ASSERT_NE(opener->fPageContent, nullptr);
    const TURLStringText url(TContent_URL(opener->fPageContent));
    EXPECT_NE(std::string(url.Text()).find("f.html"), std::string::npos) << url.Text();
    // The frame gone with its frameset, the window forgets it.
    (void)ActivateBrowserWindow(CGlueWindow_Id(glue->fWindows[0]));
    SetLocation(pages.URL("g.html").c_str());
    BrowserTest_RunUntilIdle();
    EXPECT_EQ(glue->fWindows[1]->fCoreWindow->fRootPane.fOpener, nullptr);
}

// A page window is as wide as the browser window; its height follows the
// zoom rate.
TEST_F(WindowTest, ZoomRateSetsTheHeight)
{
    struct Row {
        int32_t zoom;
        int32_t height;  // of a 320-pixel browser window
    };
    for (const Row row : {Row{0, 2560}, Row{1, 1280}, Row{2, 640}, Row{3, 320}, Row{4, 240}, Row{5, 160},
                          Row{6, 80}}) {
        (void)SetZoomRate(row.zoom);
        SetLocationWithNewWindow("http://a.example/");
        CBrowserGlue* glue = GetBrowserGlue();
        ASSERT_EQ(glue->fWindowCount, 2) << row.zoom;
        const plat::Rect rect = plat::WindowGetRect(glue->fWindows[1]->fFrame);
        EXPECT_EQ(rect.width(), 240) << row.zoom;
        EXPECT_EQ(rect.height(), row.height) << row.zoom;
        EXPECT_EQ(CloseBrowserWindow(CGlueWindow_Id(glue->fWindows[1])), 0);
    }
    (void)SetZoomRate(3);
}

// A window opened for a typed address is shown above the others and becomes
// the active one: the host's tab row and the keys follow the page shown.
TEST_F(WindowTest, AWindowOpenedForAnAddressIsTheActiveOne)
{
    host.Clear();
    SetLocationWithNewWindow("http://a.example/");
    CBrowserGlue* glue = GetBrowserGlue();
    ASSERT_EQ(glue->fWindowCount, 2);
    const int32_t opened = CGlueWindow_Id(glue->fWindows[1]);
    EXPECT_EQ(ActiveId(), opened);
    ASSERT_EQ(host.Of(31).size(), 1u);
    EXPECT_EQ(host.Of(31)[0].args[0], std::to_string(opened));
    const std::vector<plat::WindowHandle> stack = plat::WindowChildrenTopFirst(plat::WindowParent(glue->fWindows[1]->fFrame));
    ASSERT_FALSE(stack.empty());
    EXPECT_EQ(stack.front(), glue->fWindows[1]->fFrame) << "its frame is on top";
    EXPECT_EQ(CloseBrowserWindow(opened), 0);
}

// A window a page opens (a link's target, a script's open) is shown above
// the others and becomes the active one too: else the tab row, the address
// and the keys stay with the page beneath it.
TEST_F(WindowTest, AWindowAPageOpensIsTheActiveOne)
{
    TempPages pages("sk3atx_opened_");
    (void)pages.Add("b.html", "<p>b</p>");
    const std::string a = pages.Add("a.html", "<script>window.open('b.html');</script>");
    host.Clear();
    LoadOpeningWindows(a);
    CBrowserGlue* glue = GetBrowserGlue();
    ASSERT_EQ(glue->fWindowCount, 2);
    const int32_t opened = CGlueWindow_Id(glue->fWindows[1]);
    EXPECT_EQ(ActiveId(), opened);
    ASSERT_FALSE(host.Of(31).empty());
    EXPECT_EQ(host.Of(31).back().args[0], std::to_string(opened));
    const std::vector<plat::WindowHandle> stack = plat::WindowChildrenTopFirst(plat::WindowParent(glue->fWindows[1]->fFrame));
    ASSERT_FALSE(stack.empty());
    EXPECT_EQ(stack.front(), glue->fWindows[1]->fFrame) << "its frame is on top";
    EXPECT_EQ(CloseBrowserWindow(opened), 0);

    // A page that opens a name already open loads there and stays in front.
    (void)pages.Add("c.html", "<script>window.open('b.html', 'w1');</script>");
    LoadOpeningWindows(pages.URL("c.html"));
    ASSERT_EQ(glue->fWindowCount, 2);
    const int32_t named = CGlueWindow_Id(glue->fWindows[1]);
    ASSERT_EQ(ActiveId(), named);
    const int32_t first = CGlueWindow_Id(glue->fWindows[0]);
    EXPECT_EQ(ActivateBrowserWindow(first), 0);
    LoadOpeningWindows(pages.URL("c.html"));
    EXPECT_EQ(glue->fWindowCount, 2);
    EXPECT_EQ(ActiveId(), first);
    EXPECT_EQ(CloseBrowserWindow(named), 0);
}

// Closing the active window of three activates the one of the other two
// that was active last.
TEST_F(WindowTest, ClosingTheActiveOneActivatesTheMostRecent)
{
    static uint32_t tick;
    tick = 1000;
    plat::SetTickSource([] { return tick += 10; });
    const int32_t first = ActiveId();
    SetLocationWithNewWindow("http://a.example/");
    SetLocationWithNewWindow("http://b.example/");
    CBrowserGlue* glue = GetBrowserGlue();
    const int32_t second = CGlueWindow_Id(glue->fWindows[1]);
    const int32_t third = CGlueWindow_Id(glue->fWindows[2]);
    EXPECT_EQ(ActivateBrowserWindow(third), 0);
    EXPECT_EQ(ActivateBrowserWindow(first), 0);
    EXPECT_EQ(ActivateBrowserWindow(second), 0);
    host.Clear();
    EXPECT_EQ(CloseBrowserWindow(second), 0);
    plat::SetTickSource(nullptr);
    EXPECT_EQ(ActiveId(), first);
    ASSERT_EQ(host.Of(31).size(), 1u);
    EXPECT_EQ(host.Of(31)[0].args[0], std::to_string(first));
}

// Activating a window that shows a page tells the host its security state
// after the activation; one that shows nothing yet tells none.
TEST_F(WindowTest, ActivationTellsTheSecurityStateOfThePage)
{
    const int32_t first = ActiveId();
    SetLocationWithNewWindow("http://a.example/");
    BrowserTest_RunUntilIdle();
    const int32_t second = CGlueWindow_Id(GetBrowserGlue()->fWindows[1]);
    host.Clear();
    EXPECT_EQ(ActivateBrowserWindow(second), 0);
    const std::vector<int> slots = host.Slots();
    const auto activated = std::find(slots.begin(), slots.end(), 31);
    ASSERT_NE(activated, slots.end());
    EXPECT_NE(std::find(activated, slots.end(), 11), slots.end()) << "after the activation";
    ASSERT_EQ(host.Of(11).size(), 1u);
    EXPECT_EQ(host.Of(11)[0].args[0], "1") << "an http page is not secure";

    host.Clear();
    EXPECT_EQ(ActivateBrowserWindow(first), 0);
    EXPECT_TRUE(host.Of(11).empty()) << "the first window shows no page";
}

// A glue window deleted while its core window is still bound ends that core
// window with it: left running, the core window would keep the freed glue
// window as its host and draw through it.
TEST_F(WindowTest, DeletingABoundGlueWindowEndsItsCoreWindow)
{
    CBrowserGlue* glue = GetBrowserGlue();
    for (const bool viewer : {false, true}) {
        SCOPED_TRACE(viewer ? "a viewer window" : "a page window");
        TBrowserWindow* core = nullptr;
        CGlueWindow* window =
            viewer ? CBrowserGlue_CreateViewerWindow(glue, &core) : CBrowserGlue_CreatePageWindow(glue, &core);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(window->fCoreWindow, core);
        CGlueWindow_Delete(glue, window);
        for (const TBrowserWindow* left = glue->fBrowser->fWindows; left; left = left->fBrowserNext)
            EXPECT_NE(left, core) << "the core window outlived its glue window";
    }
    BrowserTest_RunUntilIdle();
}

TEST_F(WindowTest, IdsAndRefusals)
{
    EXPECT_EQ(CloseBrowserWindow(ActiveId()), 8) << "the only window is not closed";
    EXPECT_EQ(ActivateBrowserWindow(ActiveId() + 1000), 29);
    EXPECT_EQ(Dispatch(Command(TOVA_BROWSER_CMD_CLOSEWINDOW)).fAnswer, 0) << "a script cannot close the last window";
    EXPECT_TRUE(host.Of(0).empty()) << "... and no dialog is shown for it";

    const int32_t first = ActiveId();
    SetLocationWithNewWindow("http://a.example/");
    SetLocationWithNewWindow("http://b.example/");
    ASSERT_EQ(GetBrowserGlue()->fWindowCount, 3);
    const int32_t second = CGlueWindow_Id(GetBrowserGlue()->fWindows[1]);
    const int32_t third = CGlueWindow_Id(GetBrowserGlue()->fWindows[2]);
    EXPECT_NE(second, third);
    BrowserTest_RunUntilIdle();
    EXPECT_EQ(ActivateBrowserWindow(second), 0);
    EXPECT_EQ(ActiveId(), second);
    // The activated frame goes above its siblings and is repainted once.
    const THostWindow frame = GetBrowserGlue()->fWindows[1]->fFrame;
    EXPECT_EQ(plat::WindowChildrenTopFirst(plat::WindowParent(frame)).front(), frame);
    int framePaints = 0;
    plat::Message m;
    for (int i = 0; i < 1000 && plat::MessagePeek(m, true); ++i) {  // timers may re-arm for ever
        framePaints += m.message == plat::msg::Paint && m.window == frame;
        (void)plat::MessageDispatch(m);
    }
    EXPECT_EQ(framePaints, 1);

    // Closing the inactive ones goes last first and keeps the active one.
    host.Clear();
    CloseAllInactiveBrowserWindow();
    std::vector<std::string> deleted;
    for (const HostCall& call : host.Of(30))
        deleted.push_back(call.args[0]);
    EXPECT_EQ(deleted, (std::vector<std::string>{std::to_string(third), std::to_string(first)}));
    EXPECT_EQ(ActiveId(), second);
    EXPECT_EQ(ActivateBrowserWindow(first), 29) << "a closed window's id finds nothing";
}

}  // namespace

// ---- Page scripts ---------------------------------------------------------------------------

namespace {

// Whether the root pane's page holds an element of the tag.
bool RootPageHolds(const char* tag)
{
    TPageOutline* outline = TBrowserPane_Outline(GetGlueBrowserRootPane());
    if (outline == nullptr)
        return false;
    const tova_pix root = TPageOutline_Root(outline);
    for (tova_pix at = TDOMList_NextInSubtree(outline, root, tova_pix_nil); at;
         at = TDOMList_NextInSubtree(outline, root, at))
        if (TDOMList_IsElementNamed(outline, at, tag))
            return true;
    return false;
}

}  // namespace

// The host's Use script setting decides whether pages run scripts: turned
// off, no script of a page runs (its own, one it fetches, its handlers, a
// javascript: address) and the page shows its noscript content instead; a
// host that never sets it leaves them on.
TEST_F(BrowserTest, UseScriptDecidesWhetherPagesRunScripts)
{
    TempPages pages("sk3atx_usescript_");
    (void)pages.Add("x.js", "alert('fetched');");
    const std::string page = pages.Add(
        "a.html", "<body onload=\"alert('handler')\"><script>alert('own'); document.write('<b>written</b>');</script>"
                  "<script src=\"x.js\"></script><noscript><i>without</i></noscript></body>");
    CBrowserGlue* glue = GetBrowserGlue();
    const int32_t saved = glue->fSettings.fUseScript;
    struct Row {
        const char* name;
        int32_t use;  // -1: the setting as the host found it
        std::vector<std::string> alerts;
        bool written, noscript;
    };
    const Row rows[] = {
        {"as started", -1, {"own", "fetched", "handler", "link"}, true, false},
        {"off", 0, {}, false, true},
        {"on again", 1, {"own", "fetched", "handler", "link"}, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.use >= 0)
            (void)SetUseScript(row.use);
        // The setting travels with the next application of the preferences.
        const int32_t any = 1;
        SetPrefCacheMode(&any);
        host.Clear();
        SetLocation(page.c_str());
        BrowserTest_RunUntilIdle();
        SetLocation("javascript:alert('link')");
        BrowserTest_RunUntilIdle();
        std::vector<std::string> heard;
        for (const HostCall& call : host.Of(2))
            heard.push_back(call.args.empty() ? "" : call.args[0]);
        EXPECT_EQ(heard, row.alerts);
        EXPECT_EQ(RootPageHolds("b"), row.written);
        EXPECT_EQ(RootPageHolds("i"), row.noscript);
    }
    glue->fSettings.fUseScript = saved;
}

namespace {

// The depot's placeholders are the kernel generation's: the glue gives the
// browser's depot class the kind of its record.
// A browser set up under an older generation's record.
class StandInBrowserTest : public BrowserTest {
protected:
    virtual const TKernelGeneration& Record() const = 0;
    void SetUp() override
    {
        fStandIn.emplace(Record());
        BrowserTest::SetUp();
    }
    void TearDown() override
    {
        BrowserTest::TearDown();
        fStandIn.reset();
    }
    std::optional<TKernelGenerationStandIn> fStandIn;
};

class OlderGenerationBrowserTest : public StandInBrowserTest {
protected:
    const TKernelGeneration& Record() const override { return kRecord; }
    static constexpr TKernelGeneration kRecord = {
        .fVersionId = 164,
        .fName = "BREK06-2nd",
        .fImagePlaceholder = KERNEL_PLACEHOLDER_FIXED,
        .fStyleReadByTable = true,
        .fReloadAsNewRequest = true,
        .fScriptTextEndsAtNul = true,
        .fTargetDropKeepsOrders = true};
};

TEST_F(OlderGenerationBrowserTest, TheDepotDrawsTheGenerationsPlaceholders)
{
    EXPECT_EQ(TBrowser_PageDepotClass(GetGlueBrowser())->fPlaceholderKind, KERNEL_PLACEHOLDER_FIXED);
}

TEST_F(OlderGenerationBrowserTest, TheDepotDropsTargetsAsTheGenerationDoes)
{
    EXPECT_TRUE(TBrowser_PageDepotClass(GetGlueBrowser())->fTargetDropKeepsOrders);
}

// The style values, default element styles and visible area of the
// BREK08-2nd handsets reach the classes the pages are made with.
class StyleGenerationBrowserTest : public StandInBrowserTest {
protected:
    const TKernelGeneration& Record() const override { return kRecord; }
    static constexpr TKernelGeneration kRecord = {.fVersionId = 171,
                                                  .fName = "BREK08-2nd",
                                                  .fStyleValuesOlder = true,
                                                  .fElementStylesPixels = true,
                                                  .fPaneLayoutPageArea = true};
};

class InputGenerationBrowserTest : public StandInBrowserTest {
protected:
    const TKernelGeneration& Record() const override { return kRecord; }
    static constexpr TKernelGeneration kRecord = {
        .fVersionId = 171, .fName = "BREK08-2nd", .fLayoutInputOlder = true, .fPageMutationOlder = true};
};

TEST_F(InputGenerationBrowserTest, ThePageClassesTakeTheGenerationsInputAndChanges)
{
    const TBrowserPageClasses* classes = GetGlueBrowser()->fPageClasses;
    EXPECT_TRUE(classes->fPageMaker.fMakerFlag & TOVA_HTMLPMAKER_OLDER_MUTATION);
    EXPECT_TRUE(TBrowser_PageEditorClass(GetGlueBrowser())->fOlderInput);
}

TEST_F(BrowserTest, TheMastersPageClassesKeepTheirOwnInputAndChanges)
{
    const TBrowserPageClasses* classes = GetGlueBrowser()->fPageClasses;
    EXPECT_FALSE(classes->fPageMaker.fMakerFlag & TOVA_HTMLPMAKER_OLDER_MUTATION);
    EXPECT_FALSE(TBrowser_PageEditorClass(GetGlueBrowser())->fOlderInput);
}

TEST_F(StyleGenerationBrowserTest, ThePageClassesTakeTheGenerationsStyles)
{
    const TBrowserPageClasses* classes = GetGlueBrowser()->fPageClasses;
    EXPECT_TRUE(classes->fCSSClass.fClassFlags & TOVA_CSS_CLASS_OLDER_VALUES);
    EXPECT_TRUE(classes->fPageMaker.fMakerFlag & TOVA_HTMLPMAKER_PIXEL_DEFAULTS);
    EXPECT_TRUE(classes->fLayoutClass.fFlags & TOVA_LAYOUTCLASS_PAGE_AREA);
}

TEST_F(BrowserTest, TheMastersPageClassesKeepTheirOwnStyles)
{
    const TBrowserPageClasses* classes = GetGlueBrowser()->fPageClasses;
    EXPECT_FALSE(classes->fCSSClass.fClassFlags & TOVA_CSS_CLASS_OLDER_VALUES);
    EXPECT_FALSE(classes->fPageMaker.fMakerFlag & TOVA_HTMLPMAKER_PIXEL_DEFAULTS);
    EXPECT_FALSE(classes->fLayoutClass.fFlags & TOVA_LAYOUTCLASS_PAGE_AREA);
}

TEST_F(BrowserTest, TheMastersDepotMakesTheOrdersAgainForATargetThatGoes)
{
    EXPECT_FALSE(TBrowser_PageDepotClass(GetGlueBrowser())->fTargetDropKeepsOrders);
}

TEST_F(BrowserTest, TheMastersDepotDrawsItsOwnPlaceholders)
{
    EXPECT_EQ(TBrowser_PageDepotClass(GetGlueBrowser())->fPlaceholderKind, KERNEL_PLACEHOLDER_MASTER);
}

// The page scripts' binding takes the generation's style reading and reload
// from the record; the master's keeps its own.
TEST_F(OlderGenerationBrowserTest, TheScriptsTakeTheGenerationsStyleReloadAndStrings)
{
    const TDOMBindClass& bind = GetGlueBrowser()->fScriptEngineClass.fBind;
    EXPECT_TRUE(bind.fStyleReadByTable);
    EXPECT_TRUE(bind.fReloadAsNewRequest);
    ASSERT_NE(GetGlueBrowser()->fScriptEngineClass.fScriptClass, nullptr);
    EXPECT_TRUE(GetGlueBrowser()->fScriptEngineClass.fScriptClass->fFlags & kTJSClass_TextEndsAtNul);
}

TEST_F(BrowserTest, TheMastersScriptsKeepTheirStyleReloadAndStrings)
{
    const TDOMBindClass& bind = GetGlueBrowser()->fScriptEngineClass.fBind;
    EXPECT_FALSE(bind.fStyleReadByTable);
    EXPECT_FALSE(bind.fReloadAsNewRequest);
    ASSERT_NE(GetGlueBrowser()->fScriptEngineClass.fScriptClass, nullptr);
    EXPECT_FALSE(GetGlueBrowser()->fScriptEngineClass.fScriptClass->fFlags & kTJSClass_TextEndsAtNul);
}

// The BREK08-2nd handsets' engine texts and built-ins reach the engine's
// class from the record; the master's engine keeps its own.
class ScriptEngineFlagsBrowserTest : public StandInBrowserTest {
protected:
    const TKernelGeneration& Record() const override { return kRecord; }
    static constexpr TKernelGeneration kRecord = {
        .fVersionId = 171,
        .fName = "BREK08-2nd",
        .fScriptEngineFlags = kTJSClass_OlderTexts | kTJSClass_OlderBuiltins};
};

TEST_F(ScriptEngineFlagsBrowserTest, TheEngineTakesTheGenerationsTextsAndBuiltIns)
{
    const TJSClass* engine = GetGlueBrowser()->fScriptEngineClass.fScriptClass;
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->fFlags & (kTJSClass_OlderTexts | kTJSClass_OlderBuiltins),
              kTJSClass_OlderTexts | kTJSClass_OlderBuiltins);
}

TEST_F(BrowserTest, TheMastersEngineKeepsItsTextsAndBuiltIns)
{
    const TJSClass* engine = GetGlueBrowser()->fScriptEngineClass.fScriptClass;
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->fFlags & (kTJSClass_OlderTexts | kTJSClass_OlderBuiltins), 0u);
}

}  // namespace
