// The communication-overload measurement and the download to file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

#include "application/win32/net/hostnet_Peers.h"
#include "application/win32/sk3atx/traffic/sk3atx_CommOverload.h"
#include "application/win32/sk3atx/traffic/sk3atx_FileDownload.h"
#include "common/kernel_abi.h"

namespace tova2 {
namespace {

// ---- Overload measurement ---------------------------------------------------------------

uint64_t gNow = 0;
uint64_t FakeCounter() { return gNow; }

struct TOverloadSeen {
    bool fBusy = false;
    std::vector<std::string> fOpened;
    std::vector<int32_t> fEnds;
};

class CommOverloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CommOverload_SetCounterProc(FakeCounter);
        TCommOverloadHost host{};
        host.fUser = &fSeen;
        host.fBrowserBusy = [](void* u) -> tova_bool { return static_cast<TOverloadSeen*>(u)->fBusy; };
        host.fOpenURL = [](void* u, const char* url) { static_cast<TOverloadSeen*>(u)->fOpened.push_back(url); };
        host.fNotifyEnd = [](void* u, int32_t state) { static_cast<TOverloadSeen*>(u)->fEnds.push_back(state); };
        fMeter.SetHost(host);
        fMeter.ClearCommOverload();
    }
    void TearDown() override
    {
        CommLoad_Reset();
        CommOverload_SetCounterProc(nullptr);
        CommOverloadMeter()->SetHost({});
    }
    // A load of `bytes` taking `microseconds`, as the peers report it.
    void Load(int32_t bytes, uint64_t microseconds)
    {
        gNow = 0xFFFFFF00u;  // the low 32 bits wrap during the load
        CommLoad_Notify(kCommOverload_LoadStart);
        CommLoad_CountBytes(bytes);
        gNow += microseconds;
        CommLoad_Notify(kCommOverload_LoadEnd);
    }

    CCommOverloadMeter fMeter;
    TOverloadSeen fSeen;
};

TEST_F(CommOverloadTest, ModeNeedsAMeasurementAndASecondAdjustWaits)
{
    int32_t mode = -1;
    EXPECT_EQ(fMeter.SetCommOverloadMode(1), SK3ATX_ERROR_OVERLOAD_NOT_CALCULATED);
    EXPECT_EQ(fMeter.GetCommOverloadMode(&mode), SK3ATX_ERROR_OVERLOAD_NOT_CALCULATED);
    EXPECT_EQ(fMeter.ResetCommOverload(), SK3ATX_S_OK);
    ASSERT_EQ(fMeter.AdjustCommOverloadStart("http://a/", 8000), SK3ATX_S_OK);
    EXPECT_EQ(fSeen.fOpened, std::vector<std::string>{"http://a/"});
    EXPECT_EQ(fMeter.AdjustCommOverloadStart("http://b/", 100), SK3ATX_ERROR_ALREADY_ADJUSTING);
    EXPECT_EQ(fMeter.SetCommOverloadMode(1), SK3ATX_ERROR_ALREADY_ADJUSTING);
    EXPECT_EQ(fMeter.GetCommOverloadMode(&mode), SK3ATX_ERROR_ALREADY_ADJUSTING);
    EXPECT_EQ(fMeter.ResetCommOverload(), SK3ATX_ERROR_ALREADY_ADJUSTING);
    EXPECT_EQ(fSeen.fOpened.size(), 1u);
    Load(1000, 500000);
    EXPECT_EQ(fSeen.fEnds, std::vector<int32_t>{SK3ATX_COMM_OVL_OK});
    EXPECT_EQ(fMeter.SetCommOverloadMode(7), SK3ATX_S_OK);
    EXPECT_EQ(fMeter.GetCommOverloadMode(&mode), SK3ATX_S_OK);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(fMeter.ResetCommOverload(), SK3ATX_S_OK);
    EXPECT_EQ(fMeter.GetCommOverloadMode(&mode), SK3ATX_S_OK);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(CommLoad_Delay(), 0.0);
}

TEST_F(CommOverloadTest, ABusyBrowserIsRefused)
{
    fSeen.fBusy = true;
    EXPECT_EQ(fMeter.AdjustCommOverloadStart("http://a/", 8000), SK3ATX_ERROR_BROWSER_BUSY);
    EXPECT_FALSE(fMeter.Measuring());
    EXPECT_TRUE(fSeen.fOpened.empty());
}

TEST_F(CommOverloadTest, TheDelayPerByteIsInMilliseconds)
{
    struct TCase {
        int32_t fBytes;
        int32_t fRate;
        uint64_t fMicroseconds;
        int32_t fEnd;
        double fDelay;
    };
    // 1000 bytes at 8000 bit/s take 1000 ms.
    const TCase cases[] = {
        {1000, 8000, 500000, SK3ATX_COMM_OVL_OK, 0.5},
        {1000, 8000, 0, SK3ATX_COMM_OVL_OK, 1.0},
        {1000, 8000, 1000000, SK3ATX_COMM_OVL_OK, 0.0},  // just the target: no delay needed
        {1000, 8000, 2000000, SK3ATX_COMM_OVL_INVALID_RESULT, 0.0},  // the link is slower already
        {0, 8000, 500000, SK3ATX_COMM_OVL_INVALID_RESULT, 0.0},      // nothing counted
        {1000, 0, 500000, SK3ATX_COMM_OVL_INVALID_RESULT, 0.0},      // no rate
    };
    for (const TCase& c : cases) {
        fSeen.fEnds.clear();
        ASSERT_EQ(fMeter.AdjustCommOverloadStart("http://a/", c.fRate), SK3ATX_S_OK);
        Load(c.fBytes, c.fMicroseconds);
        EXPECT_EQ(fSeen.fEnds, std::vector<int32_t>{c.fEnd}) << c.fBytes << " " << c.fMicroseconds;
        EXPECT_DOUBLE_EQ(CommLoad_Delay(), c.fDelay) << c.fBytes << " " << c.fMicroseconds;
        EXPECT_FALSE(fMeter.Measuring());
    }
}

TEST_F(CommOverloadTest, OtherEventsAndAbortEndTheMeasurement)
{
    struct TCase {
        int32_t fKind;  // -1: AbortAdjustCommOverload
        int32_t fEnd;
    };
    const TCase cases[] = {{1, SK3ATX_COMM_OVL_BROWSER_BUSY},
                           {0, SK3ATX_COMM_OVL_COM_ERROR},
                           {2, SK3ATX_COMM_OVL_COM_ERROR},
                           {-1, SK3ATX_COMM_OVL_ABORTED}};
    for (const TCase& c : cases) {
        fSeen.fEnds.clear();
        ASSERT_EQ(fMeter.AdjustCommOverloadStart("http://a/", 8000), SK3ATX_S_OK);
        if (c.fKind < 0)
            fMeter.AbortAdjustCommOverload();
        else
            CommLoad_Notify(c.fKind);
        EXPECT_EQ(fSeen.fEnds, std::vector<int32_t>{c.fEnd}) << c.fKind;
        EXPECT_FALSE(fMeter.Measuring());
        int32_t mode = -1;
        EXPECT_EQ(fMeter.GetCommOverloadMode(&mode), SK3ATX_ERROR_OVERLOAD_NOT_CALCULATED);
    }
    fSeen.fEnds.clear();
    fMeter.AbortAdjustCommOverload();
    EXPECT_TRUE(fSeen.fEnds.empty());
}

// ---- Download to file ---------------------------------------------------------------------

struct TFakeStream {
    TDownloadContent fContent{};
    std::string fData;
    bool fHasContent = true;
    bool fCheckPasses = true;
    bool fDeleted = false;
    int fLocks = 0;
};

struct TDownloadSeen {
    TFakeStream* fStream = nullptr;
    int32_t fCommands = 0;
    std::string fAnswer = "/tmp/x";
    std::vector<std::string> fAsked;
    std::vector<std::string> fEvents;
    bool fTimer = true;
};

THelperStream* AsStream(TFakeStream* s) { return reinterpret_cast<THelperStream*>(s); }
TFakeStream* Fake(THelperStream* s) { return reinterpret_cast<TFakeStream*>(s); }
TDownloadSeen* Seen(void* user) { return static_cast<TDownloadSeen*>(user); }

TFileDownloadHost MakeHost(TDownloadSeen* seen)
{
    TFileDownloadHost host{};
    host.fUser = seen;
    host.fCommandNum = [](void* u) { return Seen(u)->fCommands; };
    host.fContent = [](void*, THelperStream* s, TDownloadContent* out) -> tova_bool {
        *out = Fake(s)->fContent;
        return Fake(s)->fHasContent ? tova_true : tova_false;
    };
    host.fLockData = [](void*, THelperStream* s) {
        ++Fake(s)->fLocks;
        return static_cast<const void*>(Fake(s)->fData.data());
    };
    host.fUnlockData = [](void*, THelperStream* s) { --Fake(s)->fLocks; };
    host.fDeleteStream = [](void*, THelperStream* s) { Fake(s)->fDeleted = true; };
    host.fCheck = [](void* u, THelperStream* s, const TDownloadContent* content) -> tova_bool {
        Seen(u)->fEvents.push_back("check " + std::to_string(content->fType));
        return Fake(s)->fCheckPasses;
    };
    host.fAskTarget = [](void* u, const char* name, char* out, int32_t size) {
        Seen(u)->fAsked.push_back(name);
        std::snprintf(out, size_t(size), "%s", Seen(u)->fAnswer.c_str());
    };
    host.fNotifyStatus = [](void* u, const char* name, int32_t done, int32_t total) {
        Seen(u)->fEvents.push_back("status " + std::string(name) + " " + std::to_string(done) + "/" +
                                   std::to_string(total));
    };
    host.fNotifyEnd = [](void* u, const char* name, int32_t state) {
        Seen(u)->fEvents.push_back("end '" + std::string(name) + "' " + std::to_string(state));
    };
    host.fKillTimer = [](void* u) { Seen(u)->fTimer = false; };
    host.fHandleFile = [](void* u, const char* path, const char* url, int32_t type) {
        Seen(u)->fEvents.push_back("handle " + std::string(path) + " " + url + " " + std::to_string(type));
    };
    host.fLogSizes = [](void* u, int32_t size) { Seen(u)->fEvents.push_back("log " + std::to_string(size)); };
    host.fDiscardLog = [](void* u) { Seen(u)->fEvents.push_back("discard"); };
    return host;
}

class FileDownloadTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ResetFileDownload(&fState);
        fStream.fContent = {kDownloadType_SnippetCard, "http://a.example/cards/x.clp?q=1", 4, 4, tova_true,
                            tova_true, 200};
        fStream.fData = "card";
        fState.fStream = AsStream(&fStream);
        char name[] = "/tmp/nx_k2dl_XXXXXX";
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        fPath = name;
        fSeen.fAnswer = fPath;
    }
    void TearDown() override { std::remove(fPath.c_str()); }
    void Step() { DownloadStep(&fState, &fHost); }
    std::string FileText()
    {
        std::string text;
        if (FILE* f = std::fopen(fPath.c_str(), "rb")) {
            char buffer[64];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                text.append(buffer, n);
            std::fclose(f);
        }
        return text;
    }
    std::string Name() const { return fPath.substr(fPath.rfind('/') + 1); }

    CFileDownload fState{};
    TFakeStream fStream;
    TDownloadSeen fSeen;
    TFileDownloadHost fHost = MakeHost(&fSeen);
    std::string fPath;
};

TEST_F(FileDownloadTest, ProposedNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://a.example/dir/", "dl_file"},
        {"http://a.example", "dl_file"},
        {"http://a.example/cards/x.clp?q=/y#z", "x.clp"},
        {"http://a.example/a/name.", "name"},
        {"file:///c:/dir/f.txt", "f.txt"},
        {"http:///x.clp", "x.clp"},  // no host
        {"", "dl_file"},
    };
    for (const auto& [url, name] : cases) {
        char out[64];
        DefaultDownloadName(url, out, int32_t(sizeof out));
        EXPECT_STREQ(out, name) << url;
    }
    char small[4];
    DefaultDownloadName("http://a/x.clp", small, int32_t(sizeof small));
    EXPECT_STREQ(small, "x.c");
}

TEST_F(FileDownloadTest, ACompleteContentIsWrittenReportedAndHandled)
{
    fStream.fContent.fComplete = tova_false;
    fStream.fContent.fReceived = 2;
    Step();
    EXPECT_EQ(fSeen.fAsked, std::vector<std::string>{"x.clp"});
    EXPECT_EQ(fSeen.fEvents, (std::vector<std::string>{"check 10019", "status " + Name() + " 2/4"}));
    EXPECT_EQ(fState.fReceived, 2);
    EXPECT_TRUE(fSeen.fTimer);
    fStream.fContent.fComplete = tova_true;
    fStream.fContent.fReceived = 4;
    fSeen.fEvents.clear();
    Step();
    EXPECT_EQ(fSeen.fAsked.size(), 1u);  // the path is chosen once
    EXPECT_EQ(fSeen.fEvents, (std::vector<std::string>{"check 10019", "status " + Name() + " 4/4",
                                                       "end '" + Name() + "' 0",
                                                       "handle " + fPath + " http://a.example/cards/x.clp?q=1 10019",
                                                       "log 4"}));
    EXPECT_EQ(FileText(), "card");
    EXPECT_EQ(fStream.fLocks, 0) << "the data is unlocked again";
    EXPECT_TRUE(fStream.fDeleted);
    EXPECT_FALSE(fSeen.fTimer);
    EXPECT_EQ(fState.fStream, nullptr);
}

TEST_F(FileDownloadTest, QueuedCommandsOrNoStreamWaitTheTickOut)
{
    fSeen.fCommands = 1;
    Step();
    fSeen.fCommands = 0;
    fState.fStream = nullptr;
    Step();
    EXPECT_TRUE(fSeen.fEvents.empty());
    EXPECT_TRUE(fSeen.fAsked.empty());
    EXPECT_TRUE(fSeen.fTimer);
}

TEST_F(FileDownloadTest, EveryEndIsReportedAndStopsTheTimer)
{
    struct TCase {
        const char* fWhat;
        void (*fSet)(FileDownloadTest*);
        std::vector<std::string> fEvents;
    };
    const TCase cases[] = {
        {"abort", [](FileDownloadTest* t) { t->fState.fAbort = 1; }, {"end '' 2"}},
        {"cancelled dialog", [](FileDownloadTest* t) { t->fSeen.fAnswer = ""; }, {"check 10019", "end '' 2"}},
        {"refused by the check", [](FileDownloadTest* t) { t->fStream.fCheckPasses = false; },
         {"check 10019", "end '' 1"}},
        {"short content", [](FileDownloadTest* t) { t->fStream.fContent.fReceived = 3; },
         {"check 10019", "status NAME 3/4", "discard", "end 'NAME' 1"}},
        {"other type unchecked",
         [](FileDownloadTest* t) {
             t->fStream.fContent.fType = 10001;
             t->fStream.fContent.fReceived = 3;
         },
         {"status NAME 3/4", "discard", "end 'NAME' 1"}},
        {"no content", [](FileDownloadTest* t) { t->fStream.fHasContent = false; }, {"end '' 1"}},
    };
    for (const TCase& c : cases) {
        // A fresh download and file for each case.
        TearDown();
        fStream = TFakeStream{};
        fSeen = TDownloadSeen{};
        SetUp();
        c.fSet(this);
        Step();
        std::vector<std::string> expected;
        for (std::string event : c.fEvents) {
            for (size_t at; (at = event.find("NAME")) != std::string::npos;)
                event.replace(at, 4, Name());
            expected.push_back(event);
        }
        EXPECT_EQ(fSeen.fEvents, expected) << c.fWhat;
        EXPECT_FALSE(fSeen.fTimer) << c.fWhat;
        EXPECT_TRUE(fStream.fDeleted) << c.fWhat;
        EXPECT_EQ(fState.fStream, nullptr) << c.fWhat;
        EXPECT_EQ(FileText(), "") << c.fWhat;
    }
}

TEST(HandleDownloadedFile, ACardOffTheHandsetDisplayAsksForTheDefaultWindowOnce)
{
    struct TSeen {
        std::vector<std::string> fEvents;
        bool fSent = false;
    };
    struct TCase {
        int32_t fType;
        int32_t fZoom, fFont, fWidth, fHeight;
        bool fSentBefore;
        std::vector<std::string> fEvents;
        bool fNoCardViewer = false;
    };
    const TCase cases[] = {
        {kDownloadType_SnippetCard, 3, 20, 240, 320, false, {"card p"}},
        {kDownloadType_SnippetCard, 3, 20, 240, 240, false, {"card p"}},
        {kDownloadType_SnippetCard, 3, 20, 240, 239, false, {"card p", "default"}},
        {kDownloadType_SnippetCard, 3, 20, 241, 320, false, {"card p", "default"}},
        {kDownloadType_SnippetCard, 3, 18, 240, 320, false, {"card p", "default"}},
        {kDownloadType_SnippetCard, 2, 20, 240, 320, false, {"card p", "default"}},
        {kDownloadType_SnippetCard, 2, 20, 240, 320, true, {"card p"}},
        {kDownloadType_MailTemplate, 2, 20, 240, 320, false, {"template p u"}},
        {10001, 2, 20, 240, 320, false, {}},
        // Without a card viewer a card is stored only, whatever the display.
        {kDownloadType_SnippetCard, 3, 20, 240, 320, false, {}, true},
        {kDownloadType_SnippetCard, 2, 20, 240, 320, false, {}, true},
        {kDownloadType_MailTemplate, 2, 20, 240, 320, false, {"template p u"}, true},
    };
    for (const TCase& c : cases) {
        TSeen seen;
        seen.fSent = c.fSentBefore;
        TDownloadedFileHost host{};
        host.fUser = &seen;
        host.fLoadCard = [](void* u, const char* path) {
            static_cast<TSeen*>(u)->fEvents.push_back(std::string("card ") + path);
        };
        host.fStoreMailTemplate = [](void* u, const char* path, const char* url) {
            static_cast<TSeen*>(u)->fEvents.push_back(std::string("template ") + path + " " + url);
        };
        host.fZoomIndex = c.fZoom;
        host.fFontSize4 = c.fFont;
        host.fWindowWidth = c.fWidth;
        host.fWindowHeight = c.fHeight;
        host.fNoCardViewer = c.fNoCardViewer ? tova_true : tova_false;
        host.fDefaultWindowSent = [](void* u) -> tova_bool { return static_cast<TSeen*>(u)->fSent; };
        host.fSendDefaultWindow = [](void* u) {
            static_cast<TSeen*>(u)->fEvents.push_back("default");
            static_cast<TSeen*>(u)->fSent = true;
        };
        EXPECT_EQ(HandleDownloadedFile("p", "u", c.fType, &host), 1);
        EXPECT_EQ(seen.fEvents, c.fEvents) << c.fType << " " << c.fZoom << " " << c.fFont << " " << c.fWidth << "x"
                                           << c.fHeight;
    }
}

TEST(RegisterDownloadTypes, EachRowOrTheEarliestFailure)
{
    static std::vector<int32_t> registered;
    static bool accept = true;
    const auto record = [](void*, int32_t type) -> tova_bool {
        registered.push_back(type);
        return accept;
    };
    EXPECT_EQ(RegisterDownloadTypes(nullptr, record), 1);
    EXPECT_EQ(registered, std::vector<int32_t>{kDownloadType_SnippetCard});
    accept = false;
    EXPECT_EQ(RegisterDownloadTypes(nullptr, record), 0);
}

}  // namespace
}  // namespace tova2
