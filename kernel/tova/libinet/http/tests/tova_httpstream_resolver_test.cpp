// The stream library's name resolution over the host's own resolver peers,
// against dnsmasq on a free loopback port: answers are cached for their time
// to live, an answer with none is used once, a missing name fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tova/libinet/http/tova_httpstream.h"
#include "tova/libtova/testing/tova_testing.h"

extern char** environ;

// The resolver's hosts-file switch (host layer); the test keeps the file out.
using THostsFileSettingsProc = bool (*)(const char** path);
void DNSPeer_SetHostsFileSettingsProc(THostsFileSettingsProc procedure);

namespace {

constexpr const char* kDnsmasq = "/usr/sbin/dnsmasq";

int FreeUdpPort()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

class Dnsmasq {
public:
    Dnsmasq()
    {
        if (access(kDnsmasq, X_OK) != 0)
            return;
        port_ = FreeUdpPort();
        std::vector<std::string> args = {kDnsmasq, "--keep-in-foreground", "--conf-file=/dev/null", "--no-resolv",
                                         "--no-hosts", "--local=/test/", "--no-poll", "--listen-address=127.0.0.1",
                                         "--bind-interfaces", "--pid-file=", "--log-facility=/dev/null",
                                         "--port=" + std::to_string(port_),
                                         "--host-record=kept.test,127.0.0.11,600",
                                         "--host-record=brief.test,127.0.0.12"};
        if (geteuid() == 0)
            args.emplace_back("--user=root");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, kDnsmasq, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Dnsmasq()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool installed() const { return access(kDnsmasq, X_OK) == 0; }
    bool running() const { return pid_ > 0; }
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

class ResolverTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        DNSPeer_SetHostsFileSettingsProc([](const char**) { return false; });
        ASSERT_TRUE(HTTPStream_Initialize(&fClass));
    }
    void TearDown() override
    {
        HTTPStream_Finalize(&fClass);
        DNSPeer_SetHostsFileSettingsProc(nullptr);
        TovaTankTest::TearDown();
    }
    // Runs a stream's resolving states for the host; the final answer.
    int32_t Resolve(const char* host, TInetAddress* out, bool* out_asked)
    {
        THTTPStream* s = HTTPStream_New(&fClass);
        const std::string url = std::string("http://") + host + "/";
        TFixedString fixed = FixedString_NewCS(url.c_str());
        EXPECT_EQ(THTTPStream_CreateSimpleRequest(s, TOVA_HTTP_METHOD_GET, fixed, tova_vhandle_nil,
                      TOVA_HTTP_VERSION_1_1, 0, tova_false, 0),
            TOVA_E_OK);
        s->fState = TOVA_HTTP_STREAM_ST_REQ_RESOLVE;
        int32_t r = THTTPStream_ResolveStep(s);
        *out_asked = s->fState == TOVA_HTTP_STREAM_ST_REQ_RESOLVING;
        for (int i = 0; i < 200 && s->fState == TOVA_HTTP_STREAM_ST_REQ_RESOLVING &&
                        (r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP);
             ++i) {
            usleep(5000);
            r = THTTPStream_ResolvingStep(s);
        }
        if (s->fState == TOVA_HTTP_STREAM_ST_REQ_OPEN)
            *out = s->fConnectAddr;
        else if (r == TOVA_E_WOULDBLOCK)
            r = TOVA_E_GENERIC;
        THTTPStream_Delete(s);
        TFixedString_Delete(fixed);
        return r;
    }
    HTTPStreamClass fClass{};
};

TEST_F(ResolverTest, AnswersAreCachedForTheirTimeToLive)
{
    Dnsmasq dnsmasq;
    if (!dnsmasq.installed())
        GTEST_SKIP() << "dnsmasq is not installed";
    ASSERT_TRUE(dnsmasq.running());
    const TInetAddress server{4, {127, 0, 0, 1}};
    HTTPStream_SetDNSServer(&fClass, &server, nullptr);
    HTTPStream_SetDNSPort(&fClass, dnsmasq.port());
    TDNS_SetRetryInterval(&fClass, 100);
    TDNS_SetMaxRetry(&fClass, 10);  // the server may still be starting
    struct Row {
        const char* host;
        int32_t expect;
        bool asked;
        uint8_t last;
        int32_t cached;
    };
    const Row rows[] = {
        {"kept.test", TOVA_E_WOULDBLOCK, true, 11, 1},
        {"kept.test", TOVA_E_WOULDBLOCK, false, 11, 1},  // from the cache
        {"brief.test", TOVA_E_WOULDBLOCK, true, 12, 1},  // no time to live: used, not kept
        {"brief.test", TOVA_E_WOULDBLOCK, true, 12, 1},
        {"missing.test", TOVA_E_HTTP_DNS_NOTFOUND, true, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.host);
        TInetAddress address{};
        bool asked = false;
        EXPECT_EQ(Resolve(row.host, &address, &asked), row.expect);
        EXPECT_EQ(asked, row.asked);
        if (row.last) {
            EXPECT_EQ(address.fBytes[3], row.last);
        }
        EXPECT_EQ(fClass.fDNSCache.fCount, row.cached);
    }
}

}  // namespace
