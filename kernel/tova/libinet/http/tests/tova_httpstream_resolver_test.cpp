// The stream library's name resolution over the host's own resolver peers,
// against dnsmasq on a free loopback port: answers are cached for their time
// to live, an answer with none is used once, a missing name fails.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "tova/libinet/http/tova_httpstream.h"
#include "tova/libtova/testing/tova_test_dnsmasq.h"
#include "tova/libtova/testing/tova_testing.h"

// The resolver's hosts-file switch (host layer); the test keeps the file out.
using THostsFileSettingsProc = bool (*)(const char** path);
void DNSPeer_SetHostsFileSettingsProc(THostsFileSettingsProc procedure);

namespace {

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
    TovaTestDnsmasq dnsmasq({"--host-record=kept.test,127.0.0.11,600", "--host-record=brief.test,127.0.0.12"});
    // scripts/setup.sh installs dnsmasq-base, so its absence is a broken set-up, not a reason to pass.
    ASSERT_TRUE(dnsmasq.installed()) << "dnsmasq is not installed";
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
