// The system's openssl as a TLS 1.0 server on a free port of this machine
// (its key and certificate written to a scratch folder), and a class whose
// connections handshake with it. A test whose name holds "Asks" gets a
// server that asks for a client certificate; "Names" one that also names
// its own issuer as the only one it takes.
#pragma once

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/tova/libssl/tova_tcp_peer.h"
#include "kernel/tova/libtova/testing/tova_test_tcp.h"
#include "tova/libssl/ssl/tova_ssl_internal.h"
#include "tova/libtova/testing/tova2_testing.h"

extern char** environ;

namespace ssl_peer {

using namespace tova2;

// Made once with the system's openssl (RSA-1024, SHA-1, CN "localhost").
inline constexpr char kPeerKey[] = R"(
-----BEGIN PRIVATE KEY-----
MIICdwIBADANBgkqhkiG9w0BAQEFAASCAmEwggJdAgEAAoGBALKfwN1B2YoJUFDf
19+WQEN3UmygSKAmGnXP/jBAHJNrTeWVIeO7EFEm0QysrOKexr+VOGj5ghwDyCOJ
g7xBrmLpz9KQNxg4gi8ckGy5uK6N2OHScIvHgzqRHw1A0eOy6YYvoBXAnkjxJVkK
c8aAmDPzFsmdpsyh4y9HO1/NythpAgMBAAECgYEAm8G4EHdKNRa4BT2bZOkEso/K
vNPrYFK5gf/TW8mb4WSRMV+ghI7qxIi/g3jS7G2dSxPYc5kWPk2B6JMR30e6wipn
jL5t5AI1LMSeHATEO6QAho/ma1SkGR/iohaEeNJIygb2ZDhGgmSq3eYXMMMA0XF1
p6eWPuI8KtUaYFgzod0CQQDflWyL3Su3wbpfDWLd/8VuFxe4eGIlxlL5t0NxGUz2
CcWX4wcs2QOaKgmzYdKSyZyh9HNEsW9OHfcFQsYSUX23AkEAzIWZIC4+uz343oXs
0AihDdHS/Lnk5BIuSQaPw1rJkduCOAYdemYfwSc+eW3ISX1q2JAv+BKOdm8TRtpe
okRa3wJAGV5O7p+tsi/dAaP3L9ExiYg9PMUL/dU+3O6aTF7eiJwbO1ybF8+XxQo4
B4514gnWJ9ogqg6n3mkv+fzVlIaCiQJAW5fBOd48DdL1L4K+yXPz3KKJYNFHprRV
sjKUE6MG/qFVsg1bCkPOGMygd/Uoa3EVdqMsOGbnEjcwZNzK4NTH9QJBALkH7lFa
h4ZFAvROa4XKkYkglHHIn5eJYHa7vzY3uSc/kvQ1h9THWlNgmL7rIMsRLkCx++YX
PgaBuyYqOe1QNXk=
-----END PRIVATE KEY-----
)";
inline constexpr char kPeerCert[] = R"(
-----BEGIN CERTIFICATE-----
MIICBDCCAW2gAwIBAgIUI9sl9qrGI/tN3zjTK0kSge/N81MwDQYJKoZIhvcNAQEF
BQAwFDESMBAGA1UEAwwJbG9jYWxob3N0MB4XDTI3MDEwNDE1NDk0N1oXDTM3MDEw
MTE1NDk0N1owFDESMBAGA1UEAwwJbG9jYWxob3N0MIGfMA0GCSqGSIb3DQEBAQUA
A4GNADCBiQKBgQCyn8DdQdmKCVBQ39fflkBDd1JsoEigJhp1z/4wQByTa03llSHj
uxBRJtEMrKzinsa/lTho+YIcA8gjiYO8Qa5i6c/SkDcYOIIvHJBsubiujdjh0nCL
x4M6kR8NQNHjsumGL6AVwJ5I8SVZCnPGgJgz8xbJnabMoeMvRztfzcrYaQIDAQAB
o1MwUTAdBgNVHQ4EFgQUGW6BTerPSxuIxHHkYI2O5csFWCUwHwYDVR0jBBgwFoAU
GW6BTerPSxuIxHHkYI2O5csFWCUwDwYDVR0TAQH/BAUwAwEB/zANBgkqhkiG9w0B
AQUFAAOBgQCxa85/4annHOKUO15DJQlgMiQq/wPuSqRWF34V/UVhu15MVyov1qp4
kOr38TQznER51cnlBh/X1Z7gtwPg+8mRrKBtzbnKFNbxrE1+XWxXNURZOhn3I57c
5x1X9zXb42VhoTJqKVzG83X/sd73uk3qRXK1aUK6mq9Gid6qqvENUw==
-----END CERTIFICATE-----
)";

class SSLPeerTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        char folder[] = "/tmp/tova_ssl_peer_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const bool verify = test.find("Asks") != std::string::npos;
        const bool names = test.find("Names") != std::string::npos;
        fFolder = folder;
        Write("key.pem", kPeerKey);
        Write("cert.pem", kPeerCert);
        int listener = TovaTestTCP::Listen(&fPort);  // a free port, handed to the server
        ASSERT_GE(listener, 0);
        close(listener);
        const std::string accept = "127.0.0.1:" + std::to_string(fPort);
        const std::string key = fFolder + "/key.pem";
        const std::string cert = fFolder + "/cert.pem";
        std::vector<const char*> argv = {"openssl", "s_server", "-quiet", "-www", "-tls1", "-cipher",
                                         "AES128-SHA:@SECLEVEL=0", "-accept", accept.c_str(), "-key", key.c_str(),
                                         "-cert", cert.c_str()};
        if (verify)
            argv.insert(argv.end(), {"-verify", "1"});
        if (names)
            argv.insert(argv.end(), {"-CAfile", cert.c_str()});  // names the server's own issuer only
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
        ASSERT_EQ(posix_spawnp(&fServer, "openssl", &actions, nullptr, const_cast<char**>(argv.data()), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_TRUE(SSL_Initialize(&fClass, 5));
    }
    void TearDown() override
    {
        SSL_Finalize(&fClass);
        if (fServer > 0) {
            kill(fServer, SIGTERM);
            waitpid(fServer, nullptr, 0);
        }
        for (const char* name : {"key.pem", "cert.pem"})
            std::remove((fFolder + "/" + name).c_str());
        rmdir(fFolder.c_str());
        Tova2MemoryTest::TearDown();
    }
    void Write(const char* name, const char* text)
    {
        FILE* file = std::fopen((fFolder + "/" + name).c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(text, file);
        std::fclose(file);
    }
    // A connected socket to the server, once it listens.
    int32_t Connect()
    {
        for (int attempt = 0; attempt < 500; ++attempt) {
            const int32_t socket = tovaTCPOpenPeer();
            TTCPPeerAddress address{4, {127, 0, 0, 1}};
            (void)tovaTCPConnectPeer(socket, &address, fPort);
            const int32_t connected = TovaTestTCP::Until([&] { return tovaTCPIsConnectedPeer(socket); }, 200);
            if (connected == 1)
                return socket;
            tovaTCPClosePeer(socket);
            usleep(10000);
        }
        return -1;
    }
    // Steps the handshake, answering the confirmation: the final result.
    int32_t Handshake(TSSL* ssl, int ms = 5000)
    {
        return TovaTestTCP::Until(
            [&] {
                if (TSSL_StateFlag(ssl) & TOVA_SSL_ST_FLAG_WAIT_FOR_DIALOG)
                    TSSL_ServerCertConfirm(ssl, fAsked, 1);
                return TSSL_ConnectProgress(ssl);
            },
            ms);
    }
    std::string Get(TSSL* ssl)
    {
        const char request[] = "GET / HTTP/1.0\r\n\r\n";
        EXPECT_EQ(TovaTestTCP::Until([&] { return TSSL_Write(ssl, request, int32_t(sizeof request - 1)); }),
                  int32_t(sizeof request - 1));
        std::string answer;
        char chunk[512];
        int32_t n;
        while ((n = TovaTestTCP::Until([&] { return TSSL_Read(ssl, chunk, sizeof chunk); })) > 0)
            answer.append(chunk, size_t(n));
        EXPECT_EQ(n, TOVA_E_SSL_EOF) << "the server closes with close_notify";
        return answer;
    }

    static int32_t Confirm(TSSL*, uint32_t problems, TCertList*, void* user)
    {
        SSLPeerTest* self = static_cast<SSLPeerTest*>(user);
        self->fAsked = problems;
        ++self->fQuestions;
        return 1;
    }

    std::string fFolder;
    uint16_t fPort = 0;
    pid_t fServer = 0;
    TSSLLibrary fClass{};
    uint32_t fAsked = 0;
    int fQuestions = 0;
};

}  // namespace ssl_peer
