// The operator client's link commands: which anchor event goes out and how
// the core's command is answered.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "application/win32/operator/hostop_Links.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

std::vector<int32_t> gTypes;
int32_t gBoxAnswer = 6;
int32_t gBoxes = 0;

const TOperatorParam kParams[] = {{"mode", "full"}};
const TOperatorObject kObject = {"http://x.jp/app.jar", kParams, 1};
const TOperatorParam kResetParams[] = {{"body", "hi"}};
const TOperatorObject kResetObject = {"d", kResetParams, 1};
const TOperatorObject kNoBodyObject = {"d", nullptr, 0};
const TOperatorAttribute kJam[] = {{"nxjam", "#j", &kObject}};
const TOperatorAttribute kJamRUV[] = {{"nxjam", "#j", &kObject}, {"ruv", "", nullptr}};
const TOperatorAttribute kReset[] = {{"nxrst", "#r", &kResetObject}, {"nxjam", "#j", &kObject}};
const TOperatorAttribute kResetNoBody[] = {{"nxrst", "#r", &kNoBodyObject}, {"nxjam", "#j", &kObject}};
const TOperatorAttribute kVideo[] = {{"href", "#v", &kObject}};
const TOperatorAttribute kRUV[] = {{"ruv", "", nullptr}};

class OperatorLinkCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gTypes.clear();
        gBoxes = 0;
        gBoxAnswer = 6;
        SetLabelLanguage(1);
        KernelHostCore_SetUserAgent("UA/1 (c1)", "ser7");
        KernelHostCore_SetPagesShown(tova_false, tova_false);
        static const TKernelHostWndServices services{
            nullptr,
            [](void*, const char*, const char*, int32_t) {
                ++gBoxes;
                return gBoxAnswer;
            },
            [](void*, int32_t type, const char*) { gTypes.push_back(type); }};
        KernelHostWnd_SetServices(&services);
    }
    void TearDown() override { KernelHostWnd_SetServices(nullptr); }

    static TOperatorLinkCommand Command(const char* url, const TOperatorAttribute* attrs, int32_t count, int32_t kinds,
                                   const char* target = "http://x.jp/next")
    {
        TOperatorLinkCommand command{};
        command.fURL = url;
        command.fURLLength = int32_t(std::strlen(url));
        static TOperatorAnchor anchors[16];
        static int32_t next = 0;
        TOperatorAnchor* anchor = &anchors[next++ % 16];
        *anchor = {attrs, count};
        command.fAnchor = anchor;
        command.fHandling = 1;
        command.fLinkKinds = kinds;
        command.fTargetURL = target;
        command.fAnswer = -1;
        return command;
    }
};

TEST_F(OperatorLinkCommandsTest, OperatorAnchorDispatch)
{
    const struct {
        const char* fName;
        TOperatorLinkCommand fCommand;
        std::vector<int32_t> fTypes;
        bool fAnswered;
        int32_t fAnswer;
    } cases[] = {
        {"launch", Command("http://x.jp/a", kJam, 1, kLinkKind_Jam), {kAnchorEvent_LaunchJam}, true, 0},
        {"launch to no web URL", Command("http://x.jp/a", kJam, 1, kLinkKind_Jam, "pos:x"), {}, true, 1},
        {"infrared with body", Command("http://x.jp/a", kReset, 2, kLinkKind_Reset | kLinkKind_Jam),
         {kAnchorEvent_Reset}, true, 0},
        {"infrared without body, then launch",
         Command("http://x.jp/a", kResetNoBody, 2, kLinkKind_Reset | kLinkKind_Jam), {kAnchorEvent_LaunchJam}, true,
         0},
        {"video", Command("http://x.jp/a", kVideo, 1, kLinkKind_Video), {kAnchorEvent_Stream}, true, 0},
        {"movie", Command("http://x.jp/a", kVideo, 1, kLinkKind_Movie), {kAnchorEvent_Movie}, true, 0},
        {"mail", Command("mailto:a@x.jp", nullptr, 0, kLinkKind_Mail), {kAnchorEvent_Mail}, false, -1},
        {"phone", Command("tel:0123", nullptr, 0, kLinkKind_Tel), {kAnchorEvent_Tel}, false, -1},
        {"animation", Command("http://x.jp/a.swf", nullptr, 0, kLinkKind_Animation), {}, true, 1},
        {"plain link", Command("http://x.jp/b", nullptr, 0, 0), {}, true, 1},
    };
    for (auto c : cases) {
        gTypes.clear();
        OperatorClient_OnOperatorAnchor(&c.fCommand);
        EXPECT_EQ(gTypes, c.fTypes) << c.fName;
        EXPECT_EQ(bool(c.fCommand.fAnswered), c.fAnswered) << c.fName;
        EXPECT_EQ(c.fCommand.fAnswer, c.fAnswer) << c.fName;
    }
    EXPECT_EQ(gBoxes, 0);
}

TEST_F(OperatorLinkCommandsTest, OperatorAnchorWithoutHandlingAnswersItsTexts)
{
    TOperatorLinkCommand command = Command("http://x.jp/a", kJam, 1, kLinkKind_Jam);
    command.fHandling = 0;
    const std::string longText(200, 't');
    command.fAnchorTexts[0] = "first";
    command.fAnchorTexts[1] = longText.c_str();
    OperatorClient_OnOperatorAnchor(&command);
    EXPECT_TRUE(command.fAnswered);
    EXPECT_EQ(command.fAnswer, 1);
    EXPECT_STREQ(command.fAnswerTexts[0], "first");
    EXPECT_EQ(command.fAnswerTexts[1], longText.substr(0, kAnswerText_Capacity - 1));
    EXPECT_TRUE(gTypes.empty());
    EXPECT_STREQ(KernelHostCore_PageURL(), "http://x.jp/a");
}

TEST_F(OperatorLinkCommandsTest, OperatorAnchorOpeningAPaneTellsThePageReport)
{
    const int32_t notices = KernelHostCore_NewPaneNotices();
    TOperatorLinkCommand same = Command("http://x.jp/a", nullptr, 0, 0);
    OperatorClient_OnOperatorAnchor(&same);
    EXPECT_EQ(KernelHostCore_NewPaneNotices(), notices);
    TOperatorLinkCommand opening = Command("http://x.jp/a", nullptr, 0, 0);
    opening.fOpensPane = tova_true;
    OperatorClient_OnOperatorAnchor(&opening);
    EXPECT_EQ(KernelHostCore_NewPaneNotices(), notices + 1);
    EXPECT_EQ(opening.fAnswer, 1);
}

TEST_F(OperatorLinkCommandsTest, OperatorAnchorAlreadyRequestedIsLeftToTheCore)
{
    TBrowserPane pane{};
    pane.fContentURL = "http://x.jp/a";
    TOperatorLinkCommand command = Command("http://x.jp/a", nullptr, 0, 0);
    command.fPane = &pane;
    OperatorClient_OnOperatorAnchor(&command);
    EXPECT_FALSE(command.fAnswered);
    // Another pane's content is not this request.
    TBrowserPane other{};
    other.fContentURL = "http://x.jp/b";
    command.fPane = &other;
    OperatorClient_OnOperatorAnchor(&command);
    EXPECT_TRUE(command.fAnswered);
}

TEST_F(OperatorLinkCommandsTest, OperatorAnchorAsksBeforeSendingTheIdentification)
{
    const struct {
        int32_t fBox;
        int32_t fAnswer;
        const char* fText;
    } cases[] = {{6, 1, "UA/1 (c1;ser7)"}, {7, 1, ""}, {2, 0, ""}};
    for (const auto& c : cases) {
        gBoxAnswer = c.fBox;
        TOperatorLinkCommand command = Command("http://x.jp/a", kRUV, 1, kLinkKind_Animation);
        OperatorClient_OnOperatorAnchor(&command);
        EXPECT_TRUE(command.fAnswered);
        EXPECT_EQ(command.fAnswer, c.fAnswer) << c.fBox;
        EXPECT_STREQ(command.fAnswerTexts[0], c.fText) << c.fBox;
    }
    // A launch that goes out asks nothing: the link is not followed.
    gBoxes = 0;
    TOperatorLinkCommand launch = Command("http://x.jp/a", kJamRUV, 2, kLinkKind_Jam);
    OperatorClient_OnOperatorAnchor(&launch);
    EXPECT_EQ(gBoxes, 0);
    EXPECT_EQ(launch.fAnswer, 0);
}

TEST_F(OperatorLinkCommandsTest, LinkFollowed)
{
    const struct {
        const char* fName;
        bool fMailBox, fCard;
        TOperatorLinkCommand fCommand;
        std::vector<int32_t> fTypes;
        int32_t fIndicator;
        const char* fOpened;
    } cases[] = {
        {"from the mail box", true, false, Command("http://x.jp/m", nullptr, 0, 0), {}, -1, "http://x.jp/m"},
        {"plain", false, false, Command("http://x.jp/p", nullptr, 0, 0), {}, 1, "http://x.jp/p"},
        {"secure", false, false, Command("HTTPS://x.jp/p", nullptr, 0, 0), {}, -1, "HTTPS://x.jp/p"},
        {"phone", false, false, Command("TEL:0123", nullptr, 0, 0), {kAnchorEvent_Tel}, 1, ""},
        {"mail", false, false, Command("mailto:a@x.jp", nullptr, 0, 0), {kAnchorEvent_Mail}, 1, ""},
        {"video object", false, false, Command("http://x.jp/v", nullptr, 0, kLinkKind_Video), {}, 1, ""},
        {"card's own link", false, true, Command("substantiate:1", nullptr, 0, 0), {}, 1, ""},
        {"card to the web", true, true, Command("http://x.jp/w", nullptr, 0, 0), {}, 1, "http://x.jp/w"},
    };
    for (auto c : cases) {
        KernelHostCore_SetPagesShown(c.fMailBox, c.fCard);
        gTypes.clear();
        OperatorClient_OnLinkActivated(&c.fCommand);
        EXPECT_TRUE(c.fCommand.fAnswered) << c.fName;
        EXPECT_EQ(gTypes, c.fTypes) << c.fName;
        EXPECT_EQ(KernelHostWnd_SecurityIndicator(), c.fIndicator) << c.fName;
        EXPECT_STREQ(KernelHostWnd_OpenedURL(), c.fOpened) << c.fName;
    }
    // Leaving for the web closes the card page.
    EXPECT_FALSE(KernelHostCore_SnippetCardShown());
}

TEST_F(OperatorLinkCommandsTest, TheOlderOpenURLOnlyLeavesTheMailBox)
{
    const struct {
        const char* fName;
        bool fMailBox;
        TOperatorLinkCommand fCommand;
        bool fAnswered;
        const char* fOpened;
    } cases[] = {
        {"from the mail box", true, Command("http://x.jp/m", nullptr, 0, 0), true, "http://x.jp/m"},
        {"a mail link from the mail box", true, Command("mailto:a@x.jp", nullptr, 0, 0), true, "mailto:a@x.jp"},
        {"plain", false, Command("http://x.jp/p", nullptr, 0, 0), false, ""},
        {"phone", false, Command("TEL:0123", nullptr, 0, 0), false, ""},
    };
    for (auto c : cases) {
        KernelHostCore_SetPagesShown(c.fMailBox, tova_false);
        KernelHostWnd_OpenURL("", 0, nullptr);
        gTypes.clear();
        const int32_t indicator = KernelHostWnd_SecurityIndicator();
        CKernelHostCore_OnOpenURL(&c.fCommand);
        EXPECT_EQ(c.fCommand.fAnswered != 0, c.fAnswered) << c.fName;
        EXPECT_STREQ(KernelHostWnd_OpenedURL(), c.fOpened) << c.fName;
        EXPECT_FALSE(KernelHostCore_MailBoxShown()) << c.fName;
        EXPECT_TRUE(gTypes.empty()) << c.fName;
        EXPECT_EQ(KernelHostWnd_SecurityIndicator(), indicator) << c.fName;
    }
}

TEST_F(OperatorLinkCommandsTest, LinkFollowedWithIdentification)
{
    const struct {
        bool fCard;
        int32_t fBox;
        const char* fOpened;
        const char* fInfo;
        int32_t fBoxes;
    } cases[] = {
        {false, 6, "http://x.jp/r", "UA/1 (c1;ser7)", 1},
        {false, 2, "", "", 1},
        {true, 6, "http://x.jp/r", "", 0},
    };
    for (const auto& c : cases) {
        KernelHostCore_SetPagesShown(tova_false, c.fCard);
        gBoxAnswer = c.fBox;
        gBoxes = 0;
        TOperatorLinkCommand command = Command("http://x.jp/r", kRUV, 1, 0);
        OperatorClient_OnLinkActivated(&command);
        EXPECT_STREQ(KernelHostWnd_OpenedURL(), c.fOpened) << c.fBox;
        EXPECT_STREQ(KernelHostWnd_OpenedTerminalInfo(), c.fInfo) << c.fBox;
        EXPECT_EQ(gBoxes, c.fBoxes);
    }
}

TEST_F(OperatorLinkCommandsTest, CheckSchemeReportsMailAndPhone)
{
    TOperatorLinkCommand mail = Command("Mailto:a@x.jp", nullptr, 0, 0);
    TOperatorLinkCommand web = Command("http://x.jp/", nullptr, 0, 0);
    const int32_t updates = OperatorClient_SecurityUpdates();
    EXPECT_EQ(OperatorClient_CheckScheme(&mail), 1);
    EXPECT_EQ(OperatorClient_CheckScheme(&web), 1);
    EXPECT_EQ(gTypes, std::vector<int32_t>{kAnchorEvent_Mail});
    EXPECT_EQ(OperatorClient_SecurityUpdates(), updates + 2);
}

}  // namespace

namespace {

using namespace tova2;

struct TReplySeen {
    int32_t fReplies = 0;
    intptr_t fAnswer = -1;
    std::string fTexts[2];
};
TReplySeen gReplySeen;

int32_t RecordReply(TBrowser*, TBrowserCommand*, const TBrowserReply* reply)
{
    ++gReplySeen.fReplies;
    gReplySeen.fAnswer = reply->fR[0];
    gReplySeen.fTexts[0] = reinterpret_cast<const char*>(reply->fR[1]);
    gReplySeen.fTexts[1] = reinterpret_cast<const char*>(reply->fR[2]);
    return 0;
}

class OperatorLinkReplyTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        gReplySeen = {};
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
    }
    void TearDown() override
    {
        TBrowser_StandardFinalize(&fBrowser);
        Tova2MemoryTest::TearDown();
    }
    TBrowser fBrowser{};
};

TEST_F(OperatorLinkReplyTest, TheAnswerRepliesToTheCoresCommand)
{
    ASSERT_TRUE(TBrowser_PostUserCommand(&fBrowser, kUserCommand_OperatorAnchor, 0, nullptr, RecordReply, nullptr,
                                         nullptr, nullptr));
    TBrowserCommand* held = TBrowser_CommandFetch(&fBrowser, 0);
    ASSERT_NE(held, nullptr);
    TBrowserWindow window{};
    TOperatorLinkCommand command{};
    command.fBrowser = &fBrowser;
    command.fCommand = held;
    command.fWindow = &window;
    command.fURL = "http://x.jp/a";
    command.fURLLength = int32_t(std::strlen(command.fURL));
    command.fAnchorTexts[0] = "first";
    command.fAnchorTexts[1] = "second";
    OperatorClient_OnOperatorAnchor(&command);
    EXPECT_EQ(window.fAborts, 1);
    EXPECT_EQ(gReplySeen.fReplies, 1);
    EXPECT_EQ(gReplySeen.fAnswer, 1);
    EXPECT_EQ(gReplySeen.fTexts[0], "first");
    EXPECT_EQ(gReplySeen.fTexts[1], "second");
    EXPECT_EQ(command.fCommand, nullptr);  // answered once
}

}  // namespace
