// The operator set-up and teardown and what they install on the browser.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "application/win32/hostlayer_PeerLog.h"
#include "kernel/application/win32/sk3atx/startup/sk3atx_Peer.h"
#include "application/win32/operator/hostop_Glue.h"
#include "platform/loop/messages.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

std::string gLog;
const THostCommLog kRecordingLog = {
    nullptr,
    [](const char* name, const char* value) { gLog += std::string("header ") + name + "=" + value + "|"; },
    [](const char* data, int32_t length) { gLog += "post " + std::string(data, size_t(length)) + "|"; },
    nullptr,
    nullptr,
    nullptr,
    [](const char* url, int32_t url_length, const char* header, int32_t header_length) {
        gLog += "open " + std::string(url, size_t(url_length)) + " " + std::string(header, size_t(header_length)) + "|";
    },
};

struct TPrevious {
    int32_t fCalls = 0;
    int32_t fLastEvent = -1;
    void* fLastArgument = nullptr;
    void* fLastUser = nullptr;
};
TPrevious gPrevious;

int32_t PreviousHook(THTTPStream*, void* argument, int32_t event, void* user)
{
    ++gPrevious.fCalls;
    gPrevious.fLastEvent = event;
    gPrevious.fLastArgument = argument;
    gPrevious.fLastUser = user;
    return 7;
}

class OperatorGlueTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        gLog.clear();
        gPrevious = {};
        HostCommLog_Set(&kRecordingLog);
        OperatorPackage_SetTypeDecision(-2);
        // The browser's content hub, made at its start, holds the size limits.
        ASSERT_TRUE(ContentHub_Init(&fBrowser.fContentHub, nullptr, &fBrowser, nullptr, nullptr));
    }
    void TearDown() override
    {
        HostCommLog_Set(nullptr);
        ContentHub_Finalize(&fBrowser.fContentHub);
        Tova2MemoryTest::TearDown();
    }
    TBrowser fBrowser{};
    TAWSDisplayProcs fDisplay{};
    TOperatorHostCore fCore{&fBrowser, &fDisplay};
};

TEST_F(OperatorGlueTest, SetUpInstallsAndTearDownEndsTheThread)
{
    int32_t previousUser = 0;
    fBrowser.fHTTP.fStreamHook = PreviousHook;
    fBrowser.fHTTP.fStreamHookUser = &previousUser;
    ASSERT_EQ(OperatorHostCore_SetUp(&fCore), 1);
    EXPECT_TRUE(BackgroundThread_Running());
    EXPECT_EQ(fBrowser.fHTTP.fStreamHook, &OperatorHostCore_HTTPLogHook);
    EXPECT_EQ(fBrowser.fHTTP.fStreamHookUser, &fCore);
    for (const int32_t type : {29, 10016, 10015})
        EXPECT_EQ(TBrowser_ContentSizeLimit(&fBrowser, type), 2097152) << type;
    EXPECT_EQ(fDisplay.fSlots[kDisplay_DrawText], reinterpret_cast<void*>(OperatorHostCore_DrawText));
    EXPECT_EQ(fBrowser.fAWS[0].fDisplay, &fDisplay);
    EXPECT_EQ(OperatorPackage_Switch(&fBrowser), 1);
    // The PDF viewer package wakes the main loop and tells the host's notices.
    int32_t wakeUps = 0;
    TBrowser_SetWakeUpCallback(&fBrowser, [](void* data) { return ++*static_cast<int32_t*>(data); }, &wakeUps);
    ASSERT_NE(PDFViewerPackage_WakeUpProc(&fBrowser), nullptr);
    PDFViewerPackage_WakeUpProc(&fBrowser)(&fBrowser);
    EXPECT_EQ(wakeUps, 1);
    EXPECT_EQ(PDFViewerPackage_NoticeProc(&fBrowser), &PDFHost_OnNotice);

    // The log hook chains to the hook it replaced, with that hook's own user value.
    THTTPStream stream{};
    int32_t argument = 0;
    EXPECT_EQ(fBrowser.fHTTP.fStreamHook(&stream, &argument, 99, fBrowser.fHTTP.fStreamHookUser), 7);
    EXPECT_EQ(gPrevious.fLastUser, &previousUser);
    EXPECT_EQ(gPrevious.fLastArgument, &argument);

    // Teardown returns only once the thread has ended (it is joined).
    OperatorHostCore_TearDown(&fCore);
    EXPECT_FALSE(BackgroundThread_Running());
    for (const int32_t type : {10011, 10009})
        EXPECT_EQ(TBrowser_ContentSizeLimit(&fBrowser, type), 512000) << type;
    EXPECT_FALSE(OperatorPackage_Ready(&fBrowser));
    EXPECT_EQ(PDFViewerPackage_WakeUpProc(&fBrowser), nullptr);
    EXPECT_EQ(PDFViewerPackage_NoticeProc(&fBrowser), nullptr);
}

TEST_F(OperatorGlueTest, SetUpAppliesTheOperatorPreferences)
{
    // What the set leaves unmarked keeps the browser's value.
    constexpr int32_t kUntouched = -7;
    for (int32_t& value : fBrowser.fPref.fValue)
        value = kUntouched;
    ASSERT_EQ(OperatorHostCore_SetUp(&fCore), 1);
    std::string applied;
    for (int32_t i = 0; i < TBROWSER_PREF_COUNT; ++i)
        if (fBrowser.fPref.fValue[i] != kUntouched)
            applied += std::to_string(i) + "=" + std::to_string(fBrowser.fPref.fValue[i]) + " ";
    EXPECT_EQ(applied, "7=500 8=500 18=0 19=0 20=200 36=200 37=200 91=1 95=100 97=1 103=1 104=7168 107=200 131=2 140=189 ");
    OperatorHostCore_TearDown(&fCore);
}

TEST_F(OperatorGlueTest, SetUpShortOfMemoryInstallsNothing)
{
    Tova2FailEachAllocation([&] { return OperatorHostCore_SetUp(&fCore) == 1; },
                            [&] {
                                EXPECT_FALSE(BackgroundThread_Running());
                                EXPECT_EQ(fBrowser.fHTTP.fStreamHook, nullptr);
                                EXPECT_FALSE(OperatorPackage_Ready(&fBrowser));
                            },
                            [&] { OperatorHostCore_TearDown(&fCore); });
    OperatorHostCore_TearDown(&fCore);  // the run that succeeded
    EXPECT_FALSE(BackgroundThread_Running());
}

TEST_F(OperatorGlueTest, LogHookLogsRequestsAndResponses)
{
    const char* secrets[] = {"pw"};
    THTTPStream post{};
    post.fURL = "http://x.jp/login";
    post.fURLLength = 17;
    post.fRequest = "POST /login";
    post.fRequestLength = 11;
    post.fMethod = kHTTPMethod_Post;
    post.fPostData = "user=ann&pw=s3cret";
    post.fPostLength = 18;
    post.fSecretNames = secrets;
    post.fSecretCount = 1;
    EXPECT_EQ(OperatorHostCore_HTTPLogHook(&post, nullptr, kHTTPEvent_RequestSent, &fCore), 1);
    EXPECT_EQ(gLog, "open http://x.jp/login POST /login|post user=ann&pw=********|");

    // A request whose URL is empty still opens its entry; a GET sends no post data.
    gLog.clear();
    THTTPStream get{};
    get.fURL = "";
    get.fRequest = "GET /";
    get.fRequestLength = 5;
    get.fPostData = "a=1";
    get.fPostLength = 3;
    EXPECT_EQ(OperatorHostCore_HTTPLogHook(&get, nullptr, kHTTPEvent_RequestSent, &fCore), 1);
    EXPECT_EQ(gLog, "open  GET /|");

    // A response without a header text adds no line; the previous hook still runs.
    gLog.clear();
    fCore.fPreviousHook = PreviousHook;
    THTTPStream response{};
    response.fResponseLength = 12;
    EXPECT_EQ(OperatorHostCore_HTTPLogHook(&response, nullptr, kHTTPEvent_ResponseHeader, &fCore), 7);
    EXPECT_EQ(gLog, "");
    EXPECT_EQ(gPrevious.fCalls, 1);
    response.fResponseHeader = "X-Kind: page\r\n";
    response.fResponseLength = 14;
    EXPECT_EQ(OperatorHostCore_HTTPLogHook(&response, nullptr, kHTTPEvent_ResponseHeader, &fCore), 7);
    EXPECT_EQ(gLog, "header X-Kind=page|");
}

TEST_F(OperatorGlueTest, PostDataShownWithPasswordsMasked)
{
    const char* secrets[] = {"pw", "pin"};
    const struct {
        const char* fData;
        int32_t fSecrets;
        int32_t fEncoding;
        const char* fShown;
    } cases[] = {
        {"user=ann&pw=s3cret&pin=1234", 2, kPostEncoding_URL, "user=ann&pw=********&pin=********"},
        {"pw=&pw2=open&xpw=open&pw", 2, kPostEncoding_URL, "pw=********&pw2=open&xpw=open&pw"},
        {"user=ann&pw=s3cret&", 1, kPostEncoding_URL, "user=ann&pw=********&"},
        {"user=ann&pw=s3cret", 0, kPostEncoding_URL, "user=ann&pw=s3cret"},
        {"--b\r\nContent-Disposition: form-data; name=\"pw\"\r\n\r\ns3cret\r\n--b--", 1, kPostEncoding_Multipart,
         "********"},
    };
    for (const auto& c : cases) {
        THTTPStream stream{};
        stream.fPostData = c.fData;
        stream.fPostLength = int32_t(std::strlen(c.fData));
        stream.fPostEncoding = c.fEncoding;
        stream.fSecretNames = secrets;
        stream.fSecretCount = c.fSecrets;
        int32_t length = 0;
        char* shown = OperatorHostCore_ShownPostData(&stream, &length);
        ASSERT_NE(shown, nullptr) << c.fData;
        EXPECT_EQ(std::string(shown, size_t(length)), c.fShown);
        tova2::tova_std_memory_free(shown);
    }
}

TEST_F(OperatorGlueTest, PostDataShortOfMemoryStaysOutOfTheLog)
{
    const char* secrets[] = {"pw"};
    THTTPStream post{};
    post.fMethod = kHTTPMethod_Post;
    post.fPostData = "pw=s3cret";
    post.fPostLength = 9;
    post.fSecretNames = secrets;
    post.fSecretCount = 1;
    Tova2FailEachAllocation(
        [&] {
            gLog.clear();
            OperatorHostCore_HTTPLogHook(&post, nullptr, kHTTPEvent_RequestSent, &fCore);
            return !gLog.empty();
        },
        [&] { EXPECT_EQ(gLog, ""); });
}

TEST_F(OperatorGlueTest, ContentTypes)
{
    const struct {
        const char* fURL;
        int32_t fPackage;
        int32_t fType;
    } cases[] = {
        {"file:///C|/docs/manual.DDF", -2, 10015}, {"FILE:///C|/docs/manual.ddf?p=1", -2, 10015},
        {"http://x.jp/manual.ddf", -2, -2},        {"file:///C|/docs/manual.ddfx", -2, -2},
        {"file:///C|/a.ddf/manual", -2, -2},       {"file:///C|/docs/manual.ddf", 33, 33},
    };
    for (const auto& c : cases) {
        OperatorPackage_SetTypeDecision(c.fPackage);
        EXPECT_EQ(OperatorHostCore_ContentTypeHook(&fBrowser, c.fURL, int32_t(std::strlen(c.fURL))), c.fType)
            << c.fURL;
    }
}

TEST_F(OperatorGlueTest, TextIsCleanedOfControlBytes)
{
    const char text[] = "a\tb\nc\rd\x01\x1F\x7F\x00\x82\xA0";
    const int32_t length = int32_t(sizeof(text)) - 1;
    char out[sizeof(text)];
    out[length] = 'Z';
    OperatorHostCore_CleanText(text, length, out);
    EXPECT_EQ(std::string(out, size_t(length)), std::string("a b\nc\rd  \x7F\x00\x82\xA0", size_t(length)));
    EXPECT_EQ(out[length], 'Z');  // nothing past the text
}

TEST_F(OperatorGlueTest, HandsetKeys)
{
    const struct {
        int32_t fKey;
        bool fShift;
        int32_t fHandset;
    } cases[] = {
        {'5', false, '5'}, {'3', true, '#'}, {'3', false, '3'},  {186, true, '*'},  {186, false, -1},
        {106, false, '*'}, {0x60, false, '0'}, {0x69, false, '9'}, {111, false, 111}, {'A', false, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OperatorHostCore_HandsetKey(c.fKey, c.fShift ? tova_true : tova_false), c.fHandset) << c.fKey;

    TBrowserWindow window{};
    TBrowserPane pane{};
    fCore.fMainWindow = &window;
    fCore.fMainPane = &pane;
    window.fLastAccessKey = -1;
    OperatorHostCore_OnKey(&fCore, plat::msg::KeyUp, '5', tova_false);
    OperatorHostCore_OnKey(&fCore, plat::msg::Char, '5', tova_false);
    EXPECT_EQ(window.fLastAccessKey, -1);
    OperatorHostCore_OnKey(&fCore, plat::msg::KeyDown, '3', tova_true);
    EXPECT_EQ(window.fLastAction.fKind, 2);
    EXPECT_EQ(window.fLastAction.fKey, '#');
    EXPECT_EQ(window.fLastAction.fPane, &pane);
    EXPECT_EQ(window.fLastAccessKey, '#');
}

}  // namespace

namespace {

using namespace tova2;

// Slot 11 after the set-up, drawn into a headless pane bitmap.
class OperatorDrawTextTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        fHost.fBuffered = 1;
        fHost.fDepth = 32;
        Display_Initialize(&fHost, &fProcs, &fEmbed);
        Display_RebuildPaneBitmap(&fPane, 24, 16);
    }
    void TearDown() override
    {
        Display_Finalize();
        Tova2MemoryTest::TearDown();
    }
    // The pixels after the procedure drew the text in black on white.
    std::string Drawn(TDrawTextProc draw, const char* text, int32_t length)
    {
        plat::gfx::FillRect(fPane.fMemory, {0, 0, 24, 16}, plat::gfx::ColorRefFromRgb(0xFFFFFF));
        draw(&fPane, &fPane.fMemory, nullptr, text, length, 0, 0, 0, 24, 16, 0x000000);
        std::string pixels;
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 24; ++x)
                pixels += fPane.fBitmap->pixel(x, y) == 0xFFFFFFu ? '.' : '#';
        return pixels;
    }

    TDisplayHost fHost;
    TAWSDisplayProcs fProcs{};
    TAWSEmbedInterface fEmbed{};
    CDisplayPane fPane;
};

TEST_F(OperatorDrawTextTest, ControlBytesAreDrawnAsSpaces)
{
    EXPECT_NE(Drawn(Display_DrawText, "\x01\x02", 2), Drawn(Display_DrawText, "  ", 2));
    EXPECT_EQ(Drawn(OperatorHostCore_DrawText, "a\x01\tb", 4), Drawn(Display_DrawText, "a  b", 4));
    // A text too long for the procedure's own room is cleaned in a copy from the kernel's memory.
    const std::string controls(600, '\x01'), spaces(600, ' ');
    EXPECT_EQ(Drawn(OperatorHostCore_DrawText, controls.data(), 600), Drawn(Display_DrawText, spaces.data(), 600));
}

}  // namespace
