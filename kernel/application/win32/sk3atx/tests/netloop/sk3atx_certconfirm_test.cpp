// A server whose certificate does not verify: the host is asked, with a
// handle over the chain it can show, and the page loads only when the user
// accepted; a refusal, or a host that does not answer, shows the error.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "sk3atx_host_test.h"
#include "netloop_server.h"
#include "package/brek/brek_multicontent.h"
#include "package/brek/brek_operator_glue.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libssl/tests/tls_test_server.h"
#include "application/win32/sk3atx/net/sk3atx_Resolver.h"
#include "platform/sys/time.h"

namespace {

constexpr int kSlotConfirm = 15;
constexpr int kSlotTitle = 7;
constexpr int kSlotProgress = 9;
constexpr int kSlotError = 10;

class CertConfirmTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        ASSERT_TRUE(fStarted);
        host.Clear();
    }
    void TearDown() override
    {
        host.answers.erase(kSlotConfirm);
        host.onCall = nullptr;
        BrowserTest::TearDown();
    }
    bool Ended() const
    {
        for (const HostCall& call : host.Of(kSlotProgress))
            if (!call.args.empty() && call.args[0] == "1")
                return true;
        return false;
    }
    // Loads the self-signed server's page with the host answering `answer`
    // (none: the slot's default); what the host could read of the chain while asked.
    std::string Load(const int* answer)
    {
        if (!server)
            server = NewServer();
        return LoadFrom(*server, answer);
    }
    static std::unique_ptr<TlsTestServer> NewServer()
    {
        TlsTestServer::Options options;
        options.fAnswer = Response(Page("Secure"), "text/html", false);
        return std::make_unique<TlsTestServer>(options);
    }
    std::string LoadFrom(const TlsTestServer& from, const int* answer, const char* address = "127.0.0.1")
    {
        if (answer)
            host.answers[kSlotConfirm] = *answer;
        std::string shown;
        host.onCall = [&shown](int slot) {
            if (slot != kSlotConfirm)
                return;
            const HostCall& call = RecordingHost::Get().calls.back();
            const int32_t handle = call.args.empty() ? 0 : std::stoi(call.args[0]);
            int32_t count = 0;
            if (GetCertAuthenticationPathNumber(handle, &count) != 0 || count < 1)
                return;
            TAbiVariant name{};
            if (GetCertAuthenticationName(handle, 0, &name) == 0)
                shown = VariantText(name);
        };
        SetLocation(("https://" + std::string(address) + ":" + std::to_string(from.Port()) + "/").c_str());
        EXPECT_TRUE(LoopRunUntil([&] { return Ended(); }, 10000)) << "the load never ended";
        // A refusal's error page is made after the load ends, under the same
        // address; the next load waits until it is shown.
        BrowserTest_RunUntilIdle();
        host.onCall = nullptr;
        return shown;
    }
    std::unique_ptr<TlsTestServer> server;
};

TEST_F(CertConfirmTest, AnAcceptedCertificateLoadsThePage)
{
    const int accept = 2;
    const std::string shown = Load(&accept);
    ASSERT_EQ(host.Of(kSlotConfirm).size(), 1u) << "the user was not asked once";
    EXPECT_NE(shown.find("localhost"), std::string::npos) << "the dialog could not show the server's name: " << shown;
    EXPECT_TRUE(host.Heard(kSlotTitle, "Secure")) << "the accepted page did not load";
    EXPECT_TRUE(host.Of(kSlotError).empty());
}

// The user may read the certificate for longer than the connect time-out
// (20 s): the answer, not the time it took, decides the load.
TEST_F(CertConfirmTest, AnAnswerAfterHalfAMinuteStillLoadsThePage)
{
    static std::atomic<uint32_t> away{0};
    away = 0;
    plat::SetTickSource([] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) + away.load();
    });
    if (!server)
        server = NewServer();
    host.answers[kSlotConfirm] = 2;
    host.onCall = [](int slot) {
        if (slot == kSlotConfirm)
            away += 30000;  // the dialog stays open for half a minute
    };
    SetLocation(("https://127.0.0.1:" + std::to_string(server->Port()) + "/").c_str());
    // Run by turns, not by the tick, which the dialog moved on.
    for (int turn = 0; turn < 1000 && !Ended(); ++turn)
        (void)plat::LoopRunFor(10);
    const bool ended = Ended();
    BrowserTest_RunUntilIdle();
    host.onCall = nullptr;
    plat::SetTickSource(nullptr);
    EXPECT_TRUE(ended) << "the load never ended";
    EXPECT_EQ(host.Of(kSlotConfirm).size(), 1u);
    EXPECT_TRUE(host.Heard(kSlotTitle, "Secure")) << "the accepted page did not load";
    EXPECT_TRUE(host.Of(kSlotError).empty());
}

// A refusal, and a host that has no dialog (its answer 0), both keep the page out.
TEST_F(CertConfirmTest, NothingIsAcceptedWithoutTheUser)
{
    const int refuse = 3;
    for (const int* answer : {&refuse, static_cast<const int*>(nullptr)}) {
        SCOPED_TRACE(answer ? "refused" : "no answer");
        host.Clear();
        (void)Load(answer);
        EXPECT_EQ(host.Of(kSlotConfirm).size(), 1u);
        EXPECT_FALSE(host.Heard(kSlotTitle, "Secure")) << "a refused certificate's page was shown";
        EXPECT_FALSE(host.Of(kSlotError).empty()) << "the refusal showed no error";
        // The view stops the window's loads on hearing of the error; the page
        // saying why stays and is made.
        AbortLoadingContents();
        BrowserTest_RunUntilIdle();
        ExpectMadeErrorPage("no error page took the refused page's place");
        host.answers.erase(kSlotConfirm);
    }
}

// The handle the host was given is the question's own and ends with it.
TEST_F(CertConfirmTest, TheChainHandleEndsWithTheQuestion)
{
    const int accept = 2;
    (void)Load(&accept);
    const auto asked = host.Of(kSlotConfirm);
    ASSERT_EQ(asked.size(), 1u);
    int32_t count = 0;
    EXPECT_NE(GetCertAuthenticationPathNumber(std::stoi(asked[0].args[0]), &count), 0);
}

// Accepted once, the certificate is the user's for the session: the same
// server loads again without a question, another server's is asked for (its
// own certificate, or the same one under another name), and a new browser
// asks again.
TEST_F(CertConfirmTest, AnAcceptedCertificateHoldsForTheSession)
{
    const int accept = 2;
    const int refuse = 3;
    (void)Load(&accept);
    host.Clear();
    (void)Load(&refuse);
    EXPECT_TRUE(host.Of(kSlotConfirm).empty()) << "the accepted certificate was asked for again";
    EXPECT_TRUE(host.Heard(kSlotTitle, "Secure"));

    host.Clear();
    const auto other = NewServer();
    (void)LoadFrom(*other, &refuse);
    EXPECT_EQ(host.Of(kSlotConfirm).size(), 1u) << "another server's certificate went unasked";
    EXPECT_FALSE(host.Heard(kSlotTitle, "Secure"));

    // The same certificate under another name is another server's.
    // A name of this process's own: the same test may run at once from another build.
    static const std::string hosts = ::testing::TempDir() + TempName("certconfirm_hosts");
    {
        FILE* file = std::fopen(hosts.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("127.0.0.1 other.test\n", file);
        std::fclose(file);
    }
    DNSPeer_SetHostsFileSettingsProc([](const char** path) {
        *path = hosts.c_str();
        return true;
    });
    host.Clear();
    (void)LoadFrom(*server, &refuse, "other.test");
    DNSPeer_SetHostsFileSettingsProc(nullptr);
    std::remove(hosts.c_str());
    EXPECT_EQ(host.Of(kSlotConfirm).size(), 1u) << "the acceptance spread to another host name";
    EXPECT_FALSE(host.Heard(kSlotTitle, "Secure"));

    EndBrowser();
    ASSERT_EQ(StartRecordedBrowser(), 0);
    BrowserTest_RunUntilIdle();
    host.Clear();
    (void)Load(&refuse);
    EXPECT_EQ(host.Of(kSlotConfirm).size(), 1u) << "the acceptance outlived the browser";
    EXPECT_FALSE(host.Heard(kSlotTitle, "Secure"));
}

}  // namespace
