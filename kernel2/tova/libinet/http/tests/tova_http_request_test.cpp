// The stream class's defaults and the request bytes it builds: target and
// proxy choice, header order and masks, header lines the caller adds, the
// body's header completion, limits, the CONNECT text and the header tokens.
#include <cstring>
#include <string>
#include <vector>

#include "tova/libtova/util/tova_inet_header.h"

#include "tests/tova_http_test_peers.h"

using namespace tova2;
using namespace tova2::http;

namespace {

constexpr const char* kAccept = "Accept: image/png, image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n";

class HTTPRequestTest : public HTTPStreamTest {
protected:
    void SetUp() override
    {
        HTTPStreamTest::SetUp();
        fStream = HTTPStream_New(&fClass);
        ASSERT_NE(fStream, nullptr);
    }
    void TearDown() override
    {
        THTTPStream_Delete(fStream);
        HTTPStreamTest::TearDown();
    }
    int32_t Get(const char* url, const char* extra = nullptr, int32_t version = TOVA_HTTP_VERSION_1_1)
    {
        return THTTPStream_CreateSimpleRequest(fStream, TOVA_HTTP_METHOD_GET, URL(url), extra, version, tova_false,
                                               tova_false, 0);
    }
    void UseProxy(const char* no_proxy)
    {
        const TFixedString host = FixedString_NewCS("proxy.lan");
        ASSERT_TRUE(HTTPStream_SetProxy(&fClass, host, 3128, 3129, no_proxy));
        (void)TFixedString_Delete(host);
        fClass.fFlags |= kHTTPClass_UseProxy;
    }
    void SetAgent(const char* agent)
    {
        const TFixedString text = FixedString_NewCS(agent);
        HTTPStream_SetUserAgent(&fClass, text);
        (void)TFixedString_Delete(text);
    }
    // The request line.
    std::string Line() { return Request(fStream).substr(0, Request(fStream).find("\r\n")); }
    // The first send step: the header completed.
    int32_t Complete() { return THTTPStream_CompleteRequestHeader(fStream); }

    THTTPStream* fStream = nullptr;
};

TEST_F(HTTPRequestTest, StartsWithTheDefaults)
{
    EXPECT_EQ(fClass.fFlags, 0x78u);
    EXPECT_EQ(fClass.fHTTPPort, 80);
    EXPECT_EQ(fClass.fHTTPSPort, 443);
    EXPECT_EQ(fClass.fProxyHTTPPort, 8080);
    EXPECT_EQ(fClass.fConnectTimeout, 20000);
    EXPECT_EQ(fClass.fNameCacheMax, 10);
    EXPECT_EQ(fClass.fCookies.fMaxTotal, 1000);
    EXPECT_EQ(fClass.fRequestMask[1], 0xFFFFFFFFu);
    EXPECT_EQ(THTTPStream_GetState(fStream), TOVA_HTTP_STREAM_ST_DORMANT);
    EXPECT_EQ(THTTPStream_GetStatusCode(fStream), -1);
}

TEST_F(HTTPRequestTest, AGetWithTheDefaultsHasTheseLines)
{
    SetAgent("U");
    const TURLString url = URL("http://h/a?b");
    ASSERT_EQ(HTTPStream_SetCookie(&fClass, url, "k=v", 3), TOVA_E_OK);
    ASSERT_EQ(THTTPStream_CreateRequest(fStream, TOVA_HTTP_METHOD_GET, url, "X-Extra: 1\r\n", URL("http://r/"),
                                        TOVA_HTTP_VERSION_1_1, tova_false, tova_false, 0),
              TOVA_E_OK);
    EXPECT_EQ(THTTPStream_GetState(fStream), TOVA_HTTP_STREAM_ST_REQ_CREATED);
    EXPECT_EQ(Complete(), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(Request(fStream), std::string("GET /a?b HTTP/1.1\r\n") + kAccept +
                                    "Host: h\r\n"
                                    "User-Agent: U\r\n"
                                    "Connection: Keep-Alive\r\n"
                                    "Accept-Encoding: deflate, gzip\r\n"
                                    "X-Extra: 1\r\n"
                                    "Referer: http://r/\r\n"
                                    "Cookie: k=v\r\n"
                                    "\r\n");
    EXPECT_EQ(THTTPStream_GetState(fStream), TOVA_HTTP_STREAM_ST_REQ_RESOLVE);
}

TEST_F(HTTPRequestTest, HostLineAndConnectTarget)
{
    const struct {
        const char* fURL;
        const char* fHost;
        int32_t fPort;
        const char* fLine;
    } cases[] = {
        {"http://h:80/", "Host: h:80\r\n", 80, "GET / HTTP/1.1"},
        {"http://h/", "Host: h\r\n", 80, "GET / HTTP/1.1"},
        {"http://user@h/x", "Host: h\r\n", 80, "GET /x HTTP/1.1"},
        {"https://s/", "Host: s\r\n", 443, "GET / HTTP/1.1"},
        {"HTTPS://s:8443/p", "Host: s:8443\r\n", 8443, "GET /p HTTP/1.1"},
        // A request target is never empty.
        {"http://h", "Host: h\r\n", 80, "GET / HTTP/1.1"},
    };
    for (const auto& c : cases) {
        THTTPStream_Close(fStream);
        ASSERT_EQ(Get(c.fURL), TOVA_E_OK) << c.fURL;
        EXPECT_NE(Request(fStream).find(c.fHost), std::string::npos) << c.fURL << "\n" << Request(fStream);
        EXPECT_EQ(fStream->fConnectPort, c.fPort) << c.fURL;
        EXPECT_EQ(Line(), c.fLine) << c.fURL;
    }
}

TEST_F(HTTPRequestTest, NoProxyListSendsMatchingHostsDirect)
{
    UseProxy("corp.lan, other");
    const struct {
        const char* fURL;
        bool fProxied;
    } cases[] = {
        {"http://www.corp.lan/", false},
        {"http://corp.lan/", false},
        {"http://mycorp.lan/", true},
        {"http://other/", false},
        {"http://Corp.lan/", true},  // case counts
    };
    for (const auto& c : cases) {
        THTTPStream_Close(fStream);
        ASSERT_EQ(Get(c.fURL), TOVA_E_OK);
        EXPECT_EQ((fStream->fFlags & kHTTPStream_ThroughProxy) != 0, c.fProxied) << c.fURL;
        EXPECT_EQ(fStream->fConnectPort, c.fProxied ? 3128 : 80) << c.fURL;
    }
}

TEST_F(HTTPRequestTest, HTTPThroughTheProxyNamesTheWholeURLAsHTTP10)
{
    UseProxy(nullptr);
    ASSERT_EQ(Get("http://h/a"), TOVA_E_OK);
    EXPECT_EQ(Line(), "GET http://h/a HTTP/1.0");
    const std::string r = Request(fStream);
    EXPECT_NE(r.find("Proxy-Connection: Keep-Alive\r\n"), std::string::npos);
    EXPECT_EQ(r.find("\r\nConnection:"), std::string::npos);

    fClass.fFlags |= kHTTPClass_HTTP11OverProxy;
    THTTPStream_Close(fStream);
    ASSERT_EQ(Get("http://h/a"), TOVA_E_OK);
    EXPECT_EQ(Line(), "GET http://h/a HTTP/1.1");
}

TEST_F(HTTPRequestTest, HTTPSThroughTheProxyBuildsTheConnectText)
{
    UseProxy(nullptr);
    SetAgent("U");
    ASSERT_EQ(Get("https://s/p"), TOVA_E_OK);
    EXPECT_EQ(Line(), "GET /p HTTP/1.0");
    EXPECT_NE(Request(fStream).find("\r\nConnection: Keep-Alive\r\n"), std::string::npos);
    EXPECT_EQ(std::string(fStream->fConnectRequest.fData, size_t(fStream->fConnectRequest.fLength)),
              "CONNECT s:443 HTTP/1.0\r\nHost: s:443\r\nUser-Agent: U\r\n\r\n");
    EXPECT_EQ(fStream->fConnectPort, 3129);
}

TEST_F(HTTPRequestTest, StoredCredentialsGoToTheirServerAndProxyOnly)
{
    UseProxy(nullptr);
    ASSERT_NE(THTTPAuthCache_Store(&fClass.fAuthCache, TOVA_HTTP_AUTH_TARGET_SERVER, TOVA_HTTP_AUTH_SCHEME_BASIC, "h",
                                   80, "Aladdin", "open sesame", "/a/", "r", nullptr, false, false),
              nullptr);
    struct Case {
        const char* url;
        bool server;
    } cases[] = {{"http://h/a/x?q=/", true}, {"http://h/b/x", false}, {"http://h:81/a/x", false}, {"http://g/a/x", false}};
    for (const Case& c : cases) {
        THTTPStream_Close(fStream);
        ASSERT_EQ(Get(c.url), TOVA_E_OK);
        const std::string r = Request(fStream);
        EXPECT_EQ(r.find("\r\nAuthorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n") != std::string::npos, c.server)
            << c.url;
        EXPECT_EQ(r.find("Proxy-Authorization"), std::string::npos) << c.url;
    }
    THTTPAuthCache_Clear(&fClass.fAuthCache);
    ASSERT_NE(THTTPAuthCache_Store(&fClass.fAuthCache, TOVA_HTTP_AUTH_TARGET_PROXY, TOVA_HTTP_AUTH_SCHEME_BASIC,
                                   "proxy.lan", 3128, "u", "p", nullptr, "r", nullptr, false, false),
              nullptr);
    THTTPStream_Close(fStream);
    ASSERT_EQ(Get("http://h/a/x"), TOVA_E_OK);
    EXPECT_NE(Request(fStream).find("\r\nProxy-Authorization: Basic dTpw\r\n"), std::string::npos);
    EXPECT_EQ(Request(fStream).find("\r\nAuthorization:"), std::string::npos);
    EXPECT_NE(fStream->fProxyAuthInfo, kHTTPAuthInfoNone);
}

TEST_F(HTTPRequestTest, ExtraUserAgentSuppressesTheClassOne)
{
    SetAgent("U");
    ASSERT_EQ(Get("http://h/", "user-agent: Mine\r\n"), TOVA_E_OK);
    const std::string r = Request(fStream);
    EXPECT_EQ(r.find("User-Agent: U"), std::string::npos);
    EXPECT_NE(r.find("user-agent: Mine\r\n"), std::string::npos);
}

TEST_F(HTTPRequestTest, ClearedRequestMaskBitDropsOnlyThatLine)
{
    ASSERT_EQ(Get("http://h/"), TOVA_E_OK);
    const std::string all = Request(fStream);
    HTTPStream_SetHeaderMaskBit(fClass.fRequestMask, 13, tova_false);
    THTTPStream_Close(fStream);
    ASSERT_EQ(Get("http://h/"), TOVA_E_OK);
    std::string expected = all;
    expected.erase(expected.find("Accept-Encoding: deflate, gzip\r\n"), 32);
    EXPECT_EQ(Request(fStream), expected);
}

TEST_F(HTTPRequestTest, EveryMaskedLineIsDropped)
{
    for (int32_t token : {18, 29, 1, 13}) {
        HTTPStream_FillHeaderMask(fClass.fRequestMask, tova_true);
        HTTPStream_SetHeaderMaskBit(fClass.fRequestMask, token, tova_false);
        THTTPStream_Close(fStream);
        ASSERT_EQ(Get("http://h/"), TOVA_E_OK);
        const THTTPHeaderToken* row = HTTPHeader_TokenOfID(token);
        EXPECT_EQ(Request(fStream).find(std::string("\n") + row->fName), std::string::npos) << row->fName;
    }
}

TEST_F(HTTPRequestTest, EveryMethodHasItsName)
{
    const char* names[] = {"OPTIONS", "GET", "HEAD", "POST", "PUT", "DELETE", "TRACE", "CONNECT"};
    for (int32_t method = 0; method < TOVA_HTTP_METHODS; ++method) {
        THTTPStream_Close(fStream);
        ASSERT_EQ(THTTPStream_CreateSimpleRequest(fStream, method, URL("http://h/"), nullptr, TOVA_HTTP_VERSION_1_0,
                                                  tova_false, tova_false, 0),
                  TOVA_E_OK);
        EXPECT_EQ(Line(), std::string(names[method]) + " / HTTP/1.0");
    }
}

TEST_F(HTTPRequestTest, NoCacheAddsPragmaAndForHTTP11CacheControl)
{
    for (int32_t version : {TOVA_HTTP_VERSION_1_0, TOVA_HTTP_VERSION_1_1}) {
        THTTPStream_Close(fStream);
        ASSERT_EQ(THTTPStream_CreateSimpleRequest(fStream, TOVA_HTTP_METHOD_GET, URL("http://h/"), nullptr, version,
                                                  tova_true, tova_false, 0),
                  TOVA_E_OK);
        const std::string r = Request(fStream);
        EXPECT_NE(r.find("Pragma: no-cache\r\n"), std::string::npos);
        EXPECT_EQ(r.find("Cache-Control: no-cache\r\n") != std::string::npos, version == TOVA_HTTP_VERSION_1_1);
    }
}

TEST_F(HTTPRequestTest, AddHeaderLineReplacesOrAppends)
{
    ASSERT_EQ(Get("http://h/"), TOVA_E_OK);
    const std::string before = Request(fStream);
    ASSERT_EQ(THTTPStream_AddHeaderLineSS(fStream, "X-Test: 1", 9), TOVA_E_OK);
    ASSERT_EQ(THTTPStream_AddHeaderLineSS(fStream, "X-Test: 2", 9), TOVA_E_OK);
    ASSERT_EQ(THTTPStream_AddHeaderLineSS(fStream, "abc", 3), TOVA_E_OK);
    EXPECT_EQ(Request(fStream), before + "X-Test: 2\r\n abc\r\n");
    // A known header whose mask bit is clear: the earlier line goes, nothing comes.
    HTTPStream_SetHeaderMaskBit(fClass.fRequestMask, 13, tova_false);
    ASSERT_EQ(THTTPStream_AddHeaderLineSS(fStream, "Accept-Encoding: x", 18), TOVA_E_OK);
    EXPECT_EQ(Request(fStream).find("Accept-Encoding"), std::string::npos);
    // AddHeaderSS replaces a line of the same name wherever it stands.
    ASSERT_EQ(THTTPStream_AddHeaderSS(fStream, 18, "other", 5), TOVA_E_OK);
    const std::string r = Request(fStream);
    EXPECT_EQ(r.find("Host: h\r\n"), std::string::npos);
    EXPECT_EQ(r.substr(r.size() - 13), "Host: other\r\n");
}

TEST_F(HTTPRequestTest, BodyCompletesTheHeader)
{
    const std::string multipart = "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--XyZ--\r\n";
    const struct {
        int32_t fType;
        std::string fBody;
        const char* fExtra;
        int32_t fResult;
        const char* fType_;
    } cases[] = {
        {1, "a=1", nullptr, TOVA_E_WOULDBLOCK, "Content-Type: application/x-www-form-urlencoded\r\n"},
        {2, "text", nullptr, TOVA_E_WOULDBLOCK, "Content-Type: text/plain\r\n"},
        {4, multipart, nullptr, TOVA_E_WOULDBLOCK, "Content-Type:  multipart/form-data; boundary=XyZ\r\n"},
        {4, "boundary\r\n", nullptr, TOVA_E_NOMEM, nullptr},
        {4, "boundary\r\n", "Content-Type: mine\r\n", TOVA_E_WOULDBLOCK, "Content-Type: mine\r\n"},
        // A boundary of the older handsets' characters is quoted.
        {4, "--a b:c\r\n\r\n--a b:c--\r\n", nullptr, TOVA_E_WOULDBLOCK,
         "Content-Type:  multipart/form-data; boundary=\"a b:c\"\r\n"},
        {4, "--a'b+c_.-d\r\n\r\n--a'b+c_.-d--\r\n", nullptr, TOVA_E_WOULDBLOCK,
         "Content-Type:  multipart/form-data; boundary=a'b+c_.-d\r\n"},
        {4, "--ab=\r\n\r\n--ab=--\r\n", nullptr, TOVA_E_WOULDBLOCK,
         "Content-Type:  multipart/form-data; boundary=\"ab=\"\r\n"},
    };
    for (const auto& c : cases) {
        THTTPStream_Close(fStream);
        ASSERT_EQ(THTTPStream_CreateSimpleRequest(fStream, TOVA_HTTP_METHOD_POST, URL("http://h/"), c.fExtra,
                                                  TOVA_HTTP_VERSION_1_1, tova_false, tova_false, 0),
                  TOVA_E_OK);
        ASSERT_EQ(THTTPStream_SetPostDataSS(fStream, c.fType, c.fBody.data(), int32_t(c.fBody.size())), TOVA_E_OK);
        EXPECT_EQ(Complete(), c.fResult) << c.fBody;
        if (!c.fType_)
            continue;
        const std::string r = Request(fStream);
        EXPECT_NE(r.find(c.fType_), std::string::npos) << r;
        EXPECT_NE(r.find("Content-Length: " + std::to_string(c.fBody.size()) + "\r\n\r\n"), std::string::npos) << r;
    }
}

TEST_F(HTTPRequestTest, LimitsOfLineHeaderAndBody)
{
    // "GET /abc HTTP/1.1\r\n" is 19 bytes.
    fClass.fMaxRequestLine = 19;
    EXPECT_EQ(Get("http://h/abc"), TOVA_E_OK);
    THTTPStream_Close(fStream);
    EXPECT_EQ(Get("http://h/abcd"), TOVA_HTTP_E_REQUEST_LINE);
    fClass.fMaxRequestLine = -1;

    fClass.fMaxRequestBody = 3;
    THTTPStream_Close(fStream);
    ASSERT_EQ(Get("http://h/"), TOVA_E_OK);
    EXPECT_EQ(THTTPStream_SetPostDataSS(fStream, 1, "abcd", 4), TOVA_HTTP_E_BODY);
    EXPECT_EQ(THTTPStream_SetPostDataSS(fStream, 1, "abc", 3), TOVA_E_OK);

    fClass.fMaxRequestHeader = 10;
    THTTPStream_Close(fStream);
    ASSERT_EQ(Get("http://h/"), TOVA_E_OK);
    EXPECT_EQ(Complete(), TOVA_HTTP_E_HEADER_LINES);
}

TEST_F(HTTPRequestTest, BuildingOutsideItsRulesIsReported)
{
    TovaExpectAsserts asserts;
    EXPECT_EQ(THTTPStream_CreateSimpleRequest(fStream, 8, URL("http://h/"), nullptr, 2, 0, 0, 0), TOVA_E_INVAL);
    EXPECT_EQ(THTTPStream_CreateSimpleRequest(fStream, 1, URL("http://h/"), nullptr, 3, 0, 0, 0), TOVA_E_INVAL);
    EXPECT_EQ(THTTPStream_CreateSimpleRequest(fStream, 1, URL("http://h/"), nullptr, 1, 0, tova_true, 0), TOVA_E_INVAL);
    ASSERT_EQ(Get("http://h/"), TOVA_E_OK);
    EXPECT_EQ(Get("http://h/"), TOVA_E_INVAL) << "not dormant";
    EXPECT_EQ(asserts.Count(), 4u);
}

TEST_F(HTTPRequestTest, AFailedAllocationLeavesNothingBehind)
{
    SetAgent("U");
    const TURLString url = URL("http://h/a?b");
    const TURLString referer = URL("http://r/");
    Tova2FailEachAllocation(
        [&] {
            THTTPStream* s = HTTPStream_New(&fClass);
            if (!s)
                return false;
            const int32_t r = THTTPStream_CreateRequest(s, TOVA_HTTP_METHOD_GET, url, "X: 1\r\n", referer,
                                                        TOVA_HTTP_VERSION_1_1, tova_true, tova_false, 0);
            const bool made = r == TOVA_E_OK && THTTPStream_CompleteRequestHeader(s) == TOVA_E_WOULDBLOCK;
            THTTPStream_Delete(s);
            return made;
        },
        [] {});
}

TEST_F(HTTPRequestTest, HeaderTokensIgnoreCaseAndNeedTheColon)
{
    const struct {
        const char* fName;
        int32_t fLength;
        int32_t fID;
    } cases[] = {
        {"content-type:", 13, 51}, {"CONTENT-TYPE:", 13, 51}, {"Content-Type", 12, -1},
        {"Content-Type :", 14, -1}, {"Host:", 5, 18},          {"Proxy-Authentication-Info:", 26, 42},
        {"TE:", 3, 28},             {"X-Other:", 8, -1},
    };
    for (const auto& c : cases) {
        const THTTPHeaderTokenEntry* e = HTTPHeader_LookupToken(c.fName, c.fLength);
        EXPECT_EQ(e ? e->fToken.fID : -1, c.fID) << c.fName;
    }
    EXPECT_EQ(HTTPHeader_LookupToken("Host:", 5)->fClass, 1);
    EXPECT_EQ(HTTPHeader_LookupToken("Expires:", 8)->fClass, 3);
    EXPECT_EQ(HTTPKeyword_Lookup("maxreq=", 7), 2);
    EXPECT_EQ(HTTPKeyword_Lookup("KEEP-ALIVE", 10), 6);
    EXPECT_EQ(HTTPKeyword_Lookup("maxreq", 6), -1);
}

TEST_F(HTTPRequestTest, ProxySettings)
{
    const TFixedString host = FixedString_NewCS("p");
    EXPECT_FALSE(HTTPStream_SetProxy(&fClass, host, 0, 1, nullptr));
    TFixedString url = tova_handle_nil;
    EXPECT_EQ(HTTPStream_MakeProxyURL(&fClass, tova_false, &url), TOVA_E_NOTFOUND);
    EXPECT_TRUE(HTTPStream_SetProxy(&fClass, host, 81, 82, "a,b"));
    (void)TFixedString_Delete(host);
    ASSERT_EQ(HTTPStream_MakeProxyURL(&fClass, tova_true, &url), TOVA_E_OK);
    EXPECT_TRUE(TFixedString_EqualsSS(url, "http://p:82", 11));
    (void)TFixedString_Delete(url);
}

}  // namespace
