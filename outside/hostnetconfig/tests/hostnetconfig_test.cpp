// Desktop network settings: name servers from the resolver file, the proxy from the environment.
#include "outside/hostnetconfig/hostnetconfig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class HostNetConfigTest : public testing::Test {
protected:
    void SetUp() override
    {
        path_ = testing::TempDir() + "resolv.conf." + std::to_string(getpid());
        setenv("NEXASIM_RESOLV_CONF", path_.c_str(), 1);
        for (const char* name : {"http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(name);
    }
    void TearDown() override
    {
        HostNetConfig_Close();
        std::remove(path_.c_str());
        unsetenv("NEXASIM_RESOLV_CONF");
    }
    void Resolver(const char* text) const
    {
        FILE* f = std::fopen(path_.c_str(), "w");
        std::fputs(text, f);
        std::fclose(f);
    }
    std::string path_;
};

TEST_F(HostNetConfigTest, NameServersAreTheFirstTwoIpv4Ones)
{
    Resolver("# generated\nsearch example.invalid\nnameserver fe80::1\nnameserver 10.0.0.53\n"
             "nameserver\t192.168.1.1\nnameserver 8.8.8.8\n");
    ASSERT_NE(HostNetConfig_Open(), 0);
    EXPECT_STREQ(HostNetConfig_GetPrimaryDNS(), "10.0.0.53");
    EXPECT_STREQ(HostNetConfig_GetSecondaryDNS(), "192.168.1.1");
    EXPECT_EQ(HostNetConfig_GetProxyEnable(), 0);
    EXPECT_NE(HostNetConfig_Close(), 0);
}

TEST_F(HostNetConfigTest, MissingResolverFileFailsTheOpen)
{
    setenv("http_proxy", "proxy.invalid:3128", 1);
    EXPECT_EQ(HostNetConfig_Open(), 0);
    EXPECT_STREQ(HostNetConfig_GetPrimaryDNS(), "");
    EXPECT_EQ(HostNetConfig_Close(), 0);
}

TEST_F(HostNetConfigTest, ProxyFromTheEnvironment)
{
    Resolver("nameserver 127.0.0.1\n");
    struct Row {
        const char* value;
        int32_t enabled;
        const char* host;
        int32_t port;
    } rows[] = {
        {"http://proxy.invalid:3128/", 1, "proxy.invalid", 3128},
        {"proxy.invalid:8080", 1, "proxy.invalid", 8080},
        {"http://user:secret@proxy.invalid:3128", 1, "proxy.invalid", 3128},
        {"http://proxy.invalid", 1, "proxy.invalid", 80},
        {"http://[::1]:3128", 1, "[::1]", 3128},
        {"http://proxy.invalid:99999", 0, "", 8080},
        {"http://:3128", 0, "", 8080},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        setenv("http_proxy", row.value, 1);
        HostNetConfig_Open();
        EXPECT_EQ(HostNetConfig_GetProxyEnable(), row.enabled);
        EXPECT_STREQ(HostNetConfig_GetProxyServer(), row.host);
        EXPECT_EQ(HostNetConfig_GetProxyPort(), row.port);
        EXPECT_EQ(HostNetConfig_GetProxyOverHTTP11(), row.enabled);
    }
    setenv("NO_PROXY", " localhost, .example.invalid ,,10.0.0.0/8", 1);
    HostNetConfig_Open();
    EXPECT_STREQ(HostNetConfig_GetProxyOverrideList(","), "localhost,.example.invalid,10.0.0.0/8");
    EXPECT_STREQ(HostNetConfig_GetProxyOverrideList("; "), "localhost; .example.invalid; 10.0.0.0/8");
}

}  // namespace
