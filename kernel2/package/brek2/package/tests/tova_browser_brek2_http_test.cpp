// The operator's secure-connection profile and handshake steps over the
// kernel's SSL class, and its gateway settings over the HTTP stream class.
#include "package/brek2/package/tova_browser_brek2_http.h"

#include <cstring>
#include <string>

#include "package/brek2/package/tests/tova_browser_brek2_http_fixtures.h"
#include "package/brek2/package/tova_browser_brek2.h"
#include "package/brek2/package/tova_tokenizer_ptext_brek2.h"
#include "tests/tova_http_test_peers.h"
#include "tova/libinet/content/tova_content_hub.h"
#include "tova/libinet/http/tova_http_channel.h"
#include "tova/libssl/cert/tests/cert_fixtures.h"
#include "tova/libssl/ssl/tests/tova_ssl_fixture.h"
#include "tova/libtova/util/tova_inet_header.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_content_standin.h"
#include "package/brek2/package/tova_browser_brek2.h"

using namespace tova2;

// The host layer's socket peer, as far as the settings reach it.
static tova2::TTCPWakeUpProc gWakeUpProc = nullptr;
static void* gWakeUpArgument = nullptr;
extern "C" tova2::TTCPWakeUpProc tovaTCPSetWakeUpCallbackPeer(tova2::TTCPWakeUpProc procedure, void* argument)
{
    const tova2::TTCPWakeUpProc old = gWakeUpProc;
    gWakeUpProc = procedure;
    gWakeUpArgument = argument;
    return old;
}

namespace {

// ---- Secure connections --------------------------------------------------------------------

struct AlertSeen {
    int32_t fDescription = -1;
    int32_t fResult = 0;
};
AlertSeen gAlert;
int32_t RecordAlert(TSSL*, int32_t description, int32_t result)
{
    gAlert = {description, result};
    return result;
}

int32_t gAlertEventLevel = -1;
void RecordAlertEvent(int32_t, const char*, int32_t, int32_t, int32_t, int32_t level, int32_t)
{
    gAlertEventLevel = level;
}

class Brek2SSLTest : public SSLConnectionTest {
protected:
    void SetUp() override
    {
        SSLConnectionTest::SetUp();
        gAlert = {};
        gAlertEventLevel = -1;
        TBrowser_BREK2_SetupSSL(&fClass, nullptr);
    }
    // A connection made under the profile, on socket 0.
    TSSL* New(uint16_t major, uint16_t minor)
    {
        TSSL* ssl = SSL_New(&fClass, 0, "gw.example", 443);
        EXPECT_NE(ssl, nullptr);
        TSSL_SetFd(ssl, 0);
        ssl->fVersion = {major, minor};
        ssl->fAlertProc = RecordAlert;
        TMD_BeginCtx(&ssl->fHandshakeMD5);
        TMD_BeginCtx(&ssl->fHandshakeSHA1);
        return ssl;
    }
    static TCertList* Chain(std::initializer_list<std::pair<const uint8_t*, int32_t>> certs)
    {
        TCertList* list = CertList_New(TOVA_CERTLIST_TYPE_CLIENT);
        for (const auto& [der, length] : certs)
            EXPECT_GE(TCertList_AddDER(list, der, length, 0), 0);
        return list;
    }
    // The message the packing step left in the write buffer.
    static std::string Message(TSSL* ssl)
    {
        TSSLLockedBuffers locked(ssl);
        const TSSLBuf& buf = ssl->fWriteBuf;
        return std::string(reinterpret_cast<const char*>(buf.fPtr + buf.fOffset), size_t(buf.fLength));
    }
};

TEST_F(Brek2SSLTest, TheProfileSetsTheClass)
{
    EXPECT_EQ(fClass.fFlag & 0xFD7, 0x683u);  // SSL 2.0 and 3.0, SSL 3.0 client certificates, renegotiation, kept answers
    EXPECT_EQ(SSL_GetCertNameLimitLen(&fClass), 64);
    for (int32_t limit = 0; limit < 4; ++limit)
        EXPECT_EQ(SSL_GetTimeLimit(&fClass, limit), 60000) << limit;
    EXPECT_EQ(SSL_GetTimeLimit(&fClass, 4), -1);
    TSSLCipherSuitePref pref{};
    SSL_GetCipherSuitePref(&fClass, &pref);
    const TSSLCipherSuitePref expected = {6, 6, {6, 3, 4, 5, 1, 2}, {15, 12, 13, 14, 9, 10}};
    EXPECT_EQ(std::memcmp(&pref, &expected, sizeof pref), 0);
    EXPECT_EQ(SSL_GetCertChainLimitLen(&fClass), 4) << "without limits";
    EXPECT_EQ(fClass.fHandleStateProc, &TBrowser_BREK2_SSLStep);
    EXPECT_EQ(fClass.fProcs.fServerCertCheck, &TBrowser_BREK2_ConfirmServerCert);

    const TBrek2SSLLimits limits = {7, 3000};
    TBrowser_BREK2_SetupSSL(&fClass, &limits);
    EXPECT_EQ(SSL_GetCertChainLimitLen(&fClass), 7);
    EXPECT_EQ(SSL_GetCertLimitLen(&fClass), 3000);
    TBrowser_BREK2_SetupSSL(nullptr, &limits);  // nothing to set
}

TEST_F(Brek2SSLTest, TheServersChainIsTheOneItSends)
{
    TSSL* ssl = New(3, 1);
    ssl->fState = 9;
    ssl->fServerCertList = Chain({{cert_fixtures::kLeaf, int32_t(sizeof cert_fixtures::kLeaf)}});
    {
        TSSLLockedBuffers locked(ssl);
        EXPECT_LT(ssl->fHandleStateProc(ssl), 0) << "no Certificate message received";
    }
    EXPECT_EQ(ssl->fServerCertList, nullptr) << "the chain kept from before is gone";
    EXPECT_EQ(gAlert.fDescription, 40);
    TSSL_Delete(ssl);
}

TEST_F(Brek2SSLTest, ClientCertificateMessages)
{
    using namespace cert_fixtures;
    const std::string leaf(reinterpret_cast<const char*>(kLeaf), sizeof kLeaf);
    const std::string inter(reinterpret_cast<const char*>(kInter), sizeof kInter);
    auto entry = [](const std::string& der) {
        return std::string{char(der.size() >> 16), char(der.size() >> 8), char(der.size())} + der;
    };
    auto message = [](const std::string& chain) {
        const size_t n = chain.size();
        return std::string{11, char((n + 3) >> 16), char((n + 3) >> 8), char(n + 3),
                           char(n >> 16),  char(n >> 8),         char(n)} +
               chain;
    };
    enum List { kNone, kEmpty, kLeafOnly, kLeafAndRoot, kTooLong, kUndecodable };
    struct Case {
        const char* fName;
        uint16_t fMinor;
        bool fServerAccepted;
        List fList;
        int32_t fResult;
        int32_t fAlert;  // -1 none
        int32_t fError;
        std::string fMessage;  // when queued
    } cases[] = {
        {"anonymous server", 1, false, kLeafOnly, -1, 40, -1, ""},
        {"TLS 1.0 without certificates", 1, true, kNone, -2, -1, 0, message("")},
        {"SSL 3.0 without certificates", 0, true, kNone, -207, 41, -207, ""},
        {"unknown version", 2, true, kNone, -1, -1, 0, ""},
        {"an empty list", 0, true, kEmpty, -2, -1, 0, message("")},
        {"one certificate", 1, true, kLeafOnly, -2, -1, 0, message(entry(leaf))},
        {"a root the list does not vouch for", 0, true, kLeafAndRoot, -2, -1, 0, message(entry(leaf))},
        {"longer than 0x3FFF", 1, true, kTooLong, -104, 80, -104, ""},
        {"undecodable", 1, true, kUndecodable, -205, 80, -205, ""},
    };
    const uint8_t garbage[] = {0x30, 0x03, 0x02, 0x01, 0x00};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        gAlert = {};
        TSSL* ssl = New(3, c.fMinor);
        ssl->fState = 16;
        ssl->fStateFlag |= TOVA_SSL_ST_FLAG_CERT_REQUESTED;
        if (c.fServerAccepted)
            ssl->fStateFlag |= TOVA_SSL_ST_FLAG_SERVER_ACCEPTED;
        switch (c.fList) {
        case kNone: break;
        case kEmpty: ssl->fClientCertList = Chain({}); break;
        case kLeafOnly: ssl->fClientCertList = Chain({{kLeaf, int32_t(sizeof kLeaf)}}); break;
        case kLeafAndRoot:
            ssl->fClientCertList = Chain({{kLeaf, int32_t(sizeof kLeaf)}, {kInter, int32_t(sizeof kInter)}});
            TCertList_SetResult(ssl->fClientCertList, 1, 0x10000000);
            break;
        case kTooLong: {
            const int32_t copies = int32_t(0x3FFF / (3 + inter.size())) + 1;
            ssl->fClientCertList = CertList_New(TOVA_CERTLIST_TYPE_CLIENT);
            for (int32_t i = 0; i < copies; ++i)
                ASSERT_GE(TCertList_AddDER(ssl->fClientCertList, kInter, int32_t(sizeof kInter), 0), 0);
            break;
        }
        case kUndecodable: ssl->fClientCertList = Chain({{garbage, int32_t(sizeof garbage)}}); break;
        }
        int32_t result = 0;
        {
            TSSLLockedBuffers locked(ssl);
            result = ssl->fHandleStateProc(ssl);
        }
        EXPECT_EQ(result, c.fResult);
        EXPECT_EQ(gAlert.fDescription, c.fAlert);
        if (c.fAlert >= 0) {
            EXPECT_EQ(gAlert.fResult, c.fError);
        }
        if (c.fList == kNone && c.fServerAccepted) {
            EXPECT_FALSE(ssl->fStateFlag & TOVA_SSL_ST_FLAG_CERT_REQUESTED) << "nothing to send";
        }
        if (c.fMinor == 0 && c.fList == kNone) {
            EXPECT_EQ(ssl->fAlertState, 18) << "the handshake goes on with the key exchange";
        }
        if (!c.fMessage.empty()) {
            EXPECT_EQ(ssl->fState, 17);
            EXPECT_EQ(Hex(Message(ssl)), Hex(c.fMessage));
            EXPECT_EQ((ssl->fStateFlag & TOVA_SSL_ST_FLAG_CLIENT_CERT_SENT) != 0, c.fList != kNone);
            // The handshake digests took the message.
            uint8_t got[16], want[16];
            TMD md5{};
            ASSERT_TRUE(TMD_Initialize(&md5, TOVA_CRYPT_MD_ALGO_MD5));
            TMD_Generate(&md5, reinterpret_cast<const uint8_t*>(c.fMessage.data()), uint32_t(c.fMessage.size()),
                         want);
            TMD_Finalize(&md5);
            TMD_EndCtx(&ssl->fHandshakeMD5, got);
            EXPECT_EQ(Hex(got, 16), Hex(want, 16));
        } else {
            EXPECT_NE(ssl->fState, 17);
        }
        TSSL_Delete(ssl);
    }
}

TEST_F(Brek2SSLTest, AMessageOfExactlyTheLimitIsSent)
{
    // 7 + 3 x (3 + 458) + 29 x (3 + 514) = 0x3FFF bytes.
    TSSL* ssl = New(3, 1);
    ssl->fState = 16;
    ssl->fStateFlag |= TOVA_SSL_ST_FLAG_SERVER_ACCEPTED;
    ssl->fClientCertList = CertList_New(TOVA_CERTLIST_TYPE_CLIENT);
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_GE(TCertList_AddDER(ssl->fClientCertList, cert_fixtures::kInter, int32_t(sizeof cert_fixtures::kInter), 0), 0);
    for (int32_t i = 0; i < 29; ++i)
        ASSERT_GE(TCertList_AddDER(ssl->fClientCertList, brek2_http_fixtures::kMarked,
                                   int32_t(sizeof brek2_http_fixtures::kMarked), 0),
                  0);
    {
        TSSLLockedBuffers locked(ssl);
        EXPECT_EQ(ssl->fHandleStateProc(ssl), TOVA_E_WOULDBLOCK);
    }
    EXPECT_EQ(gAlert.fDescription, -1);
    EXPECT_EQ(Message(ssl).size(), 0x3FFFu);
    TSSL_Delete(ssl);
}

TEST_F(Brek2SSLTest, TheEmptyTLSMessageGoesOutAsOneRecord)
{
    TSSL* ssl = New(3, 1);
    ssl->fState = 16;
    ssl->fStateFlag |= TOVA_SSL_ST_FLAG_SERVER_ACCEPTED;
    EXPECT_EQ(TSSL_ConnectProgress(ssl), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(TSSL_ConnectProgress(ssl), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(ssl->fState, 18);
    EXPECT_EQ(Hex(gSSLSockets[0].fOut), "16030100070b000003000000");
    TSSL_Delete(ssl);
}

TEST_F(Brek2SSLTest, ASSL2CertificateErrorOfTheServerEndsTheHandshake)
{
    SSL_SetDebugProc(&fClass, nullptr, nullptr, nullptr, RecordAlertEvent);
    struct Case {
        std::string fRecord;
        int32_t fOwnResult;  // the class's own step
        int32_t fResult;
        int32_t fLevel;
    } cases[] = {
        {std::string("\x80\x03\x00\x00\x04", 5), TOVA_E_WOULDBLOCK, TOVA_E_SSL_ALERT, 2},  // bad certificate
        {std::string("\x80\x03\x00\x00\x06", 5), TOVA_E_WOULDBLOCK, TOVA_E_SSL_ALERT, 2},  // unsupported type
        {std::string("\x80\x03\x00\x00\x01", 5), TOVA_E_SSL_ALERT, TOVA_E_SSL_ALERT, 2},   // no cipher: fatal anyway
        {std::string("\x80\x01\x07", 3), TOVA_E_WOULDBLOCK, TOVA_E_WOULDBLOCK, -1},        // request-certificate
    };
    for (const Case& c : cases) {
        for (bool own : {true, false}) {
            SCOPED_TRACE(Hex(c.fRecord) + (own ? " own" : " operator"));
            gSSLSockets[0] = SSLScriptedSocket{};
            gAlertEventLevel = -1;
            Feed(c.fRecord);
            TSSL* ssl = New(0, 2);
            ssl->fState = 45;
            int32_t result = 0;
            {
                TSSLLockedBuffers locked(ssl);
                result = own ? TSSL_HandleState(ssl) : TBrowser_BREK2_SSLStep(ssl);
            }
            EXPECT_EQ(result, own ? c.fOwnResult : c.fResult);
            if (!own) {
                EXPECT_EQ(gAlertEventLevel, c.fLevel);
            }
            TSSL_Delete(ssl);
        }
    }
}

TEST_F(Brek2SSLTest, TheEndOfTheHandshakeGivesUpTheClientCertificates)
{
    TSSL* ssl = New(3, 1);
    ssl->fState = TOVA_SSL_ST_DONE;
    ssl->fSessionIdLength = 4;
    ssl->fClientCertList = Chain({{cert_fixtures::kLeaf, int32_t(sizeof cert_fixtures::kLeaf)}});
    ssl->fCANames = tova2::tova_std_handle_alloc(32);
    ssl->fCertChallengeLength = 16;
    ASSERT_NE(ssl->fCANames, tova_handle_nil);
    EXPECT_EQ(TSSL_ConnectProgress(ssl), TOVA_E_OK);
    EXPECT_EQ(ssl->fState, TOVA_SSL_ST_DORMANT);
    EXPECT_EQ(ssl->fClientCertList, nullptr);
    EXPECT_EQ(ssl->fCANames, tova_handle_nil);
    EXPECT_EQ(ssl->fCertChallengeLength, 0);
    TSSL_Delete(ssl);
}

TEST_F(Brek2SSLTest, OnlyTheFirstCertificateOfAServerChainIsLookedAtForTheAuthority)
{
    using namespace brek2_http_fixtures;
    struct Case {
        const char* fName;
        std::initializer_list<std::pair<const uint8_t*, int32_t>> fChain;
        uint32_t fResult;
    } cases[] = {
        {"marked", {{kMarked, int32_t(sizeof kMarked)}}, TOVA_BREK2_CERT_OPERATOR_CA},
        {"another authority", {{kOtherAuthority, int32_t(sizeof kOtherAuthority)}}, 0},
        {"no alternative names", {{cert_fixtures::kLeaf, int32_t(sizeof cert_fixtures::kLeaf)}}, 0},
        {"marked second",
         {{cert_fixtures::kLeaf, int32_t(sizeof cert_fixtures::kLeaf)}, {kMarked, int32_t(sizeof kMarked)}},
         0},
        {"marked first",
         {{kMarked, int32_t(sizeof kMarked)}, {cert_fixtures::kLeaf, int32_t(sizeof cert_fixtures::kLeaf)}},
         TOVA_BREK2_CERT_OPERATOR_CA},
    };
    for (const Case& c : cases) {
        TCertList* list = Chain(c.fChain);
        EXPECT_EQ(TBrowser_BREK2_ConfirmServerCert(list, nullptr), c.fResult) << c.fName;
        TCertList_Delete(list);
    }
    // The class ORs it into its verdict on a server's chain.
    TSSL* ssl = New(3, 1);
    ssl->fServerCertList = Chain({{kMarked, int32_t(sizeof kMarked)}});
    EXPECT_TRUE(iTSSL_VerifyServerCertList(ssl) & TOVA_BREK2_CERT_OPERATOR_CA);
    TSSL_Delete(ssl);

    TovaExpectAsserts asserts;
    TCertList* empty = Chain({});
    EXPECT_EQ(TBrowser_BREK2_ConfirmServerCert(empty, nullptr), 0u);
    EXPECT_EQ(asserts.Count(), 1u) << "an empty chain is a caller's fault";
    EXPECT_EQ(TBrowser_BREK2_ConfirmServerCert(nullptr, nullptr), 0u);
    EXPECT_EQ(asserts.Count(), 2u);
    TCertList_Delete(empty);
}

// ---- HTTP streams ---------------------------------------------------------------------------

class Brek2HTTPStreamTest : public HTTPStreamTest {
protected:
    void SetUp() override
    {
        HTTPStreamTest::SetUp();
        gWakeUpProc = nullptr;
        gWakeUpArgument = nullptr;
    }
    void TearDown() override
    {
        if (fStream)
            http::THTTPStream_Delete(fStream);
        HTTPStreamTest::TearDown();
    }
    int32_t Get(const char* url, const char* extra)
    {
        if (!fStream)
            fStream = http::HTTPStream_New(&fClass);
        return http::THTTPStream_CreateSimpleRequest(fStream, TOVA_HTTP_METHOD_GET, URL(url), extra,
                                                     TOVA_HTTP_VERSION_1_1, tova_false, tova_false, 0);
    }

    http::THTTPStream* fStream = nullptr;
};

TEST_F(Brek2HTTPStreamTest, TheGatewaySettings)
{
    ASSERT_TRUE(TBrowser_BREK2_SetupHTTPStream(&fClass));
    EXPECT_EQ(fClass.fFlags & (http::kHTTPClass_ProxyConnection | http::kHTTPClass_UseProxy |
                               http::kHTTPClass_HTTP11OverProxy),
              http::kHTTPClass_UseProxy | http::kHTTPClass_HTTP11OverProxy);
    EXPECT_EQ(fClass.fDefaultHeaders, nullptr);
    EXPECT_EQ(fClass.fMaxRequestHeader, 2048);
    EXPECT_EQ(fClass.fMaxRequestBody, 81920);
    ASSERT_TRUE(fClass.fProxyHost);
    EXPECT_TRUE(TFixedString_EqualsSS(fClass.fProxyHost, TOVA_BREK2_GATEWAY_HOST, 4));
    EXPECT_EQ(fClass.fProxyHTTPPort, 5080);
    EXPECT_EQ(fClass.fProxyHTTPSPort, 5443);
    EXPECT_EQ(fClass.fConnectTimeout, -1);
    EXPECT_EQ(fClass.fReadTimeout, 120000);
    EXPECT_EQ(fClass.fWriteTimeout, 60000);
    EXPECT_EQ(fClass.fPool.fKeepAliveCap, 120000);
    EXPECT_EQ(fClass.fCookies.fMode, 2);
    EXPECT_EQ(gWakeUpProc, &http::HTTPStream_WakeUpByTCP);
    EXPECT_EQ(gWakeUpArgument, &fClass);

    // A second set-up replaces the gateway without leaking the first.
    ASSERT_TRUE(TBrowser_BREK2_SetupHTTPStream(&fClass));
    EXPECT_FALSE(TBrowser_BREK2_SetupHTTPStream(nullptr));
}

TEST_F(Brek2HTTPStreamTest, TheBrowsersStreamClassReadsTheProxysDate)
{
    TBrowser browser{};
    ASSERT_TRUE(TBrowser_StandardInitialize(&browser));
    ASSERT_TRUE(TBrowser_BREK2_Initialize(&browser, nullptr));
    EXPECT_FALSE(TBrowser_BREK2_AttachHTTPStream(nullptr, &fClass));
    ASSERT_TRUE(TBrowser_BREK2_AttachHTTPStream(&browser, &fClass));
    EXPECT_EQ(fClass.fProxyHTTPSPort, 5443);
    ASSERT_NE(fClass.fConnectResponseHook, nullptr);
    const std::string answer = "HTTP/1.0 200 Connection Established\r\nDate: Mon, 04 Jan 2027 10:00:00 GMT\r\n\r\n";
    EXPECT_EQ(fClass.fConnectResponseHook(nullptr, answer.data(), int32_t(answer.size()), fClass.fConnectResponseData),
              0);
    EXPECT_NE(browser.fBrek2->fProxyDate.fDate.day, 0) << "kept for the command that makes it valid";
    const std::string cut = "HTTP/1.0 200";
    EXPECT_EQ(fClass.fConnectResponseHook(nullptr, cut.data(), int32_t(cut.size()), fClass.fConnectResponseData),
              TOVA_BREK2_E_CONNECT_LINE);
    TBrowser_BREK2_Finalize(&browser);
    TBrowser_StandardFinalize(&browser);
}

// The older handsets read a mail address's local part by their word run,
// whether their rules come before the package's set-up or after it.
TEST_F(Brek2HTTPStreamTest, TheOlderHandsetsRecogniseMailByTheirWordRun)
{
    for (const bool before : {true, false}) {
        TBrowser browser{};
        ASSERT_TRUE(TBrowser_StandardInitialize(&browser));
        if (before) {
            ASSERT_TRUE(TBrowser_BREK2_SetOlderRules(&browser, tova_true));
        }
        ASSERT_TRUE(TBrowser_BREK2_Initialize(&browser, nullptr));
        if (!before) {
            ASSERT_TRUE(TBrowser_BREK2_SetOlderRules(&browser, tova_true));
        }
        const int32_t flags = browser.fBrek2->fMailRecogniser.fFlags;
        EXPECT_TRUE(flags & TOVA_BREK2_MAIL_DOTTED_WORDS) << before;
        EXPECT_TRUE(flags & TOVA_MAIL_F_ANY_PARAMETER) << before;
        ASSERT_TRUE(TBrowser_BREK2_SetOlderRules(&browser, tova_false));
        EXPECT_EQ(browser.fBrek2->fMailRecogniser.fFlags, flags & ~TOVA_BREK2_MAIL_DOTTED_WORDS);
        TBrowser_BREK2_Finalize(&browser);
        TBrowser_StandardFinalize(&browser);
    }
}

// The older handsets' class takes the operator's header sets only: the
// stream library's proxy, ports, limits, time-outs and cookie mode stay.
TEST_F(Brek2HTTPStreamTest, TheOlderHandsetsKeepTheLibrarysDefaults)
{
    const http::HTTPStream before = fClass;
    fClass.fFlags |= http::kHTTPClass_ProxyConnection;
    TBrowser browser{};
    ASSERT_TRUE(TBrowser_StandardInitialize(&browser));
    ASSERT_TRUE(TBrowser_BREK2_SetOlderRules(&browser, tova_true));
    ASSERT_TRUE(TBrowser_BREK2_Initialize(&browser, nullptr));
    ASSERT_TRUE(TBrowser_BREK2_AttachHTTPStream(&browser, &fClass));
    EXPECT_EQ(fClass.fFlags, before.fFlags & ~uint32_t(http::kHTTPClass_ProxyConnection));
    EXPECT_EQ(fClass.fDefaultHeaders, nullptr);
    EXPECT_EQ(fClass.fProxyHost, before.fProxyHost);
    EXPECT_EQ(fClass.fHTTPPort, before.fHTTPPort);
    EXPECT_EQ(fClass.fHTTPSPort, before.fHTTPSPort);
    EXPECT_EQ(fClass.fProxyHTTPPort, before.fProxyHTTPPort);
    EXPECT_EQ(fClass.fMaxRequestHeader, before.fMaxRequestHeader);
    EXPECT_EQ(fClass.fMaxRequestBody, before.fMaxRequestBody);
    EXPECT_EQ(fClass.fConnectTimeout, before.fConnectTimeout);
    EXPECT_EQ(fClass.fReadTimeout, before.fReadTimeout);
    EXPECT_EQ(fClass.fWriteTimeout, before.fWriteTimeout);
    EXPECT_EQ(fClass.fCookies.fMode, before.fCookies.fMode);
    const http::THTTPHeaderTokenEntry* user_agent = http::HTTPHeader_LookupToken("User-Agent:", 11);
    const http::THTTPHeaderTokenEntry* cookie = http::HTTPHeader_LookupToken("Cookie:", 7);
    ASSERT_TRUE(user_agent && cookie);
    EXPECT_TRUE(http::HTTPStream_MaskAllows(fClass.fRequestMask, user_agent->fToken.fID));
    EXPECT_FALSE(http::HTTPStream_MaskAllows(fClass.fRequestMask, cookie->fToken.fID));
    ASSERT_NE(fClass.fConnectResponseHook, nullptr);
    EXPECT_FALSE(TBrowser_BREK2_SetupHTTPClass(nullptr));
    TBrowser_BREK2_Finalize(&browser);
    TBrowser_StandardFinalize(&browser);
}

TEST_F(Brek2HTTPStreamTest, OnlyTheOperatorsHeadersPass)
{
    ASSERT_TRUE(TBrowser_BREK2_SetupHTTPStream(&fClass));
    struct Case {
        const char* fName;
        bool fRequest, fResponse;
    } cases[] = {
        {"Cache-Control:", false, true},    {"Connection:", false, true},   {"Date:", false, true},
        {"Pragma:", true, true},            {"Transfer-Encoding:", false, true},
        {"Authorization:", true, false},    {"Host:", true, false},         {"If-Modified-Since:", true, false},
        {"If-None-Match:", true, false},    {"User-Agent:", true, false},   {"ETag:", false, true},
        {"Location:", false, true},         {"WWW-Authenticate:", false, true},
        {"Content-Length:", true, true},    {"Content-Type:", true, true},  {"Last-Modified:", false, true},
        {"Accept:", false, false},          {"Accept-Language:", false, false}, {"Cookie:", false, false},
        {"Referer:", false, false},         {"Set-Cookie:", false, false},
    };
    for (const Case& c : cases) {
        const http::THTTPHeaderTokenEntry* row = http::HTTPHeader_LookupToken(c.fName, int32_t(std::strlen(c.fName)));
        ASSERT_NE(row, nullptr) << c.fName;
        EXPECT_EQ(bool(http::HTTPStream_MaskAllows(fClass.fRequestMask, row->fToken.fID)), c.fRequest) << c.fName;
        EXPECT_EQ(bool(http::HTTPStream_MaskAllows(fClass.fResponseMask, row->fToken.fID)), c.fResponse) << c.fName;
    }
    // A request through the gateway carries no other header.
    ASSERT_EQ(Get("http://h.example/a", nullptr), TOVA_E_OK);
    ASSERT_EQ(http::THTTPStream_AddHeaderLineSS(fStream, "Accept-Language: ja", 19), TOVA_E_OK);
    ASSERT_EQ(http::THTTPStream_AddHeaderSS(fStream, TOVA_HPHDR_PRAGMA, "no-cache", 8), TOVA_E_OK);
    ASSERT_EQ(http::THTTPStream_CompleteRequestHeader(fStream), TOVA_E_WOULDBLOCK);
    const std::string request = Request(fStream);
    EXPECT_EQ(request.rfind("GET http://h.example/a HTTP/1.1\r\n", 0), 0u) << request;
    EXPECT_NE(request.find("\r\nHost: h.example\r\n"), std::string::npos) << request;
    EXPECT_NE(request.find("\r\nUser-Agent: "), std::string::npos) << request;
    EXPECT_NE(request.find("\r\nPragma: no-cache\r\n"), std::string::npos) << request;
    EXPECT_EQ(request.find("Accept"), std::string::npos) << request;
}

TEST_F(Brek2HTTPStreamTest, RequestLimits)
{
    ASSERT_TRUE(TBrowser_BREK2_SetupHTTPStream(&fClass));
    const std::string body(81921, 'b');
    ASSERT_EQ(Get("http://h.example/", nullptr), TOVA_E_OK);
    EXPECT_EQ(http::THTTPStream_SetPostDataSS(fStream, 1, body.data(), 81921), http::TOVA_HTTP_E_BODY);
    EXPECT_EQ(http::THTTPStream_SetPostDataSS(fStream, 1, body.data(), 81920), TOVA_E_OK);

    struct Case {
        size_t fValue;
        int32_t fResult;
    } cases[] = {{100, TOVA_E_WOULDBLOCK}, {2100, http::TOVA_HTTP_E_HEADER_LINES}};
    for (const Case& c : cases) {
        http::THTTPStream_Close(fStream);
        const std::string line = "X-Long: " + std::string(c.fValue, 'x') + "\r\n";
        ASSERT_EQ(Get("http://h.example/", line.c_str()), TOVA_E_OK);
        EXPECT_EQ(http::THTTPStream_CompleteRequestHeader(fStream), c.fResult) << c.fValue;
    }
}

TEST_F(Brek2HTTPStreamTest, AStoppedStreamIsNotKeptAlive)
{
    fStream = http::HTTPStream_New(&fClass);
    ASSERT_NE(fStream, nullptr);
    fStream->fFlags |= http::kHTTPStream_KeepAlive | http::kHTTPStream_HeaderReceived;
    fStream->fKeepAliveTimeout = 5000;
    fStream->fKeepAliveMax = 3;
    TBrowser_BREK2_StopKeepAlive(fStream);
    EXPECT_EQ(fStream->fFlags & http::kHTTPStream_KeepAlive, 0u);
    EXPECT_TRUE(fStream->fFlags & http::kHTTPStream_HeaderReceived);
    EXPECT_EQ(fStream->fKeepAliveTimeout, 0);
    EXPECT_EQ(fStream->fKeepAliveMax, 0);
    TBrowser_BREK2_StopKeepAlive(nullptr);
}

TEST_F(Brek2HTTPStreamTest, FailingAllocationsLeaveTheClassWhole)
{
    const int runs = Tova2FailEachAllocation([&] { return bool(TBrowser_BREK2_SetupHTTPStream(&fClass)); },
                                             [&] {
                                                 EXPECT_FALSE(fClass.fFlags & http::kHTTPClass_UseProxy);
                                                 EXPECT_NE(fClass.fDefaultHeaders, nullptr);
                                                 EXPECT_EQ(fClass.fMaxRequestBody, -1);
                                             });
    EXPECT_GT(runs, 0);
    EXPECT_TRUE(fClass.fFlags & http::kHTTPClass_UseProxy);
}

// ---- Stream length ----------------------------------------------------------------------

TEST_F(Brek2HTTPStreamTest, TheAnnouncedLengthOfALiveHTTPRequest)
{
    fStream = http::HTTPStream_New(&fClass);
    ASSERT_NE(fStream, nullptr);
    fStream->fContentLength = 4321;
    http::THTTPChannel channel{};
    channel.fSelf = &channel;
    channel.fStream = fStream;
    TContentChannel procs{};
    TContentSpec spec{};
    TContent content{};
    content.fSpec = &spec;
    spec.fChannel = &procs;
    spec.fChannelState = reinterpret_cast<intptr_t>(&channel);
    struct Case {
        const char* fURL;
        bool fHeader;
        bool fLive;
        int32_t fLength;
    } cases[] = {
        {"http://h.example/a", true, true, 4321},  {"https://h.example/a", true, true, 4321},
        {"http://h.example/a", false, true, -1},   {"http://h.example/a", true, false, -1},
        {"file:///tmp/a.txt", true, true, -1},     {"httpx://h.example/", true, true, -1},
    };
    for (const Case& c : cases) {
        spec.fURL = URL(c.fURL);
        fStream->fFlags = c.fHeader ? uint32_t(http::kHTTPStream_HeaderReceived) : 0u;
        spec.fChannelState = c.fLive ? reinterpret_cast<intptr_t>(&channel) : 0;
        EXPECT_EQ(TBrowser_BREK2_StreamLength(&content), c.fLength) << c.fURL << c.fHeader << c.fLive;
    }
    EXPECT_EQ(TBrowser_BREK2_StreamLength(nullptr), -1);
    // A channel word that is no HTTP channel, or one without a stream.
    spec.fURL = URL("http://h.example/a");
    fStream->fFlags = http::kHTTPStream_HeaderReceived;
    http::THTTPChannel other{};
    other.fStream = fStream;
    spec.fChannelState = reinterpret_cast<intptr_t>(&other);
    EXPECT_EQ(TBrowser_BREK2_StreamLength(&content), -1) << "not the channel's own record";
    channel.fStream = nullptr;
    spec.fChannelState = reinterpret_cast<intptr_t>(&channel);
    EXPECT_EQ(TBrowser_BREK2_StreamLength(&content), -1) << "no stream";
}

}  // namespace
