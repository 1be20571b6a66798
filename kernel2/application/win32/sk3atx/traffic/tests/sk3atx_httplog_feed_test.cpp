// The communication log as the HTTP stream hook and the peers feed it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/win32/hostlayer_PeerLog.h"
#include "application/win32/operator/hostop_Glue.h"
#include "application/win32/sk3atx/services/sk3atx_LabelText.h"
#include "application/win32/sk3atx/traffic/sk3atx_HTTPLog.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace tova2 {
namespace {

CHTTPLog* gFed = nullptr;
const THostCommLog kFeed = {
    [](int32_t status) { gFed->SetHTTPLogStatusCode(status); },
    [](const char* name, const char* value) { gFed->AddHTTPLogResponseHeader(name, value); },
    [](const char* data, int32_t length) { gFed->AddHTTPLogPostData(data, length); },
    [](const char* a) { gFed->AddHTTPLogNote(a); },
    [](const char* a, const char* b) { gFed->AddHTTPLogNote(a, b); },
    [](const char* a, const char* b, const char* c) { gFed->AddHTTPLogNote(a, b, c); },
    [](const char* url, int32_t length, const char*, int32_t) {
        gFed->AddHTTPLogRequest();
        gFed->SetHTTPLogRequestURL(url, length);
    },
};

class HTTPLogFeedTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        SetLabelLanguage(1);
        fLog = new CHTTPLog;
        gFed = fLog;
        HostCommLog_Set(&kFeed);
    }
    void TearDown() override
    {
        HostCommLog_Set(nullptr);
        delete fLog;
        Tova2MemoryTest::TearDown();
    }
    std::string End()
    {
        std::string text;
        fLog->EndHTTPLog([](void* user, const char*, const char* t) { *static_cast<std::string*>(user) = t; },
                         &text);
        return text;
    }
    CHTTPLog* fLog = nullptr;
};

TEST_F(HTTPLogFeedTest, APostedFormShowsItsPasswordsMasked)
{
    fLog->BeginHTTPLog("http://a.example/login");
    const std::string body = "user=kim&pass=s3cret&&keep";
    const char* secrets[] = {"pass"};
    THTTPStream stream{};
    stream.fURL = "http://a.example/login";
    stream.fURLLength = int32_t(std::string(stream.fURL).size());
    stream.fRequest = "POST /login HTTP/1.1\r\n\r\n";
    stream.fRequestLength = int32_t(std::string(stream.fRequest).size());
    stream.fMethod = kHTTPMethod_Post;
    stream.fPostData = body.data();
    stream.fPostLength = int32_t(body.size());
    stream.fPostEncoding = kPostEncoding_URL;
    stream.fSecretNames = secrets;
    stream.fSecretCount = 1;
    ASSERT_EQ(OperatorHostCore_HTTPLogHook(&stream, nullptr, kHTTPEvent_RequestSent, nullptr), 1);
    const std::string header = "HTTP/1.1 302 Found\r\nLocation: /home\r\nBare\r\ncontent-length: 0\r\n\r\n";
    stream.fResponseHeader = header.data();
    stream.fResponseLength = int32_t(header.size());
    ASSERT_EQ(OperatorHostCore_HTTPLogHook(&stream, nullptr, kHTTPEvent_ResponseHeader, nullptr), 1);
    const std::string text = End();
    EXPECT_NE(text.find("URL: http://a.example/login\r\nPOST parameter:\r\n  [user=kim]\r\n  [pass=********]\r\n"
                        "  [=keep]\r\nStatus code: 302\r\nContent-Type: \r\nContent-Length: 0\r\n"
                        "Location: /home\r\n: Bare\r\n--- --- ---\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
}

}  // namespace
}  // namespace tova2
