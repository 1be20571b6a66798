// The PKI engine's host requests: what the commands carry, the host's
// answers reaching the engine, and cancelled requests failing the method.
#include <gtest/gtest.h>

#include <string>

#include "package/brek/tova_cdfrequests.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tova_browser_cmd.h"

namespace {

// Runs the engine on a text of methods while the test plays the host. Run drives the engine until
// it ends or sleeps on a queued request, Answer takes that request from the browser's queue and
// replies to it, and the next Run goes on with the answer. The result body grows in fBody across
// these runs, with fUsed as its length. The last tests look at a signing request's bytes and at
// who frees a page's texts.
class CDFRequestsTest : public BrowserWithWindowTest {
protected:
    void SetUp() override
    {
        BrowserWithWindowTest::SetUp();
        TXtvxcaEngine_Initialize(&fEngine);
        TCDFRequestHost_Initialize(&fHost, &fBrowser);
        TCDFRequestHost_Bind(&fHost, &fEngine);
    }
    void TearDown() override
    {
        // Requests are cancelled while the engine they are bound to still exists; the methods text
        // is freed only after the engine is finalized.
        TCDFRequestHost_Cancel(&fHost);
        TakeNotices();
        TXtvxcaEngine_Finalize(&fEngine);
        if (fMethods)
            tova_std_vhandle_free(fMethods);
        BrowserWithWindowTest::TearDown();
    }
    int32_t Run()
    {
        // The limit turns an engine that would block forever into a failed comparison with -100
        // instead of a hanging test.
        for (int i = 0; i < 20; ++i) {
            int32_t needed = 0, wait = 0;
            const int32_t r = TXtvxcaEngine_Run(&fEngine, fMethods, int32_t(sizeof(fBody)) - fUsed, fBody + fUsed,
                                                &needed, &wait);
            // Counted before the return code is looked at, so output written by a call that then
            // sleeps or fails is kept. With kXtvxca_NeedRoom the number is not added to the body's
            // length.
            if (needed > 0 && r != kXtvxca_NeedRoom)
                fUsed += needed;
            if (r != TOVA_E_WOULDBLOCK)
                return r;
        }
        return -100;
    }
    std::string Body() const { return std::string(fBody, size_t(fUsed)); }
    // The host answers the first queued request.
    int32_t Answer(int32_t code, const char* data, int32_t length)
    {
        TBrowserCommand command;
        if (!TBrowser_CommandTake(&fBrowser, nullptr, &command))
            return -1;
        // Copied out first, because the command is tidied before the function returns.
        const int32_t type = command.fType;
        TBrowserReply reply{};
        reply.fAnswer = code;
        reply.fWord2 = data;
        // The reply has only pointer-sized words, so the length travels as a pointer value.
        reply.fWord3 = reinterpret_cast<const void*>(intptr_t(length));
        if (command.u.fUser.fReply)
            command.u.fUser.fReply(&fBrowser, &command, &reply);
        TBrowserCommand_Tidy(&command);
        return type;
    }
    // Does not free an earlier text; a test that sets a second one must do that first.
    void Methods(const char* text) { fMethods = String_NewCS(text); }

    TXtvxcaEngine fEngine;
    TCDFRequestHost fHost;
    TString fMethods = tova_vhandle_nil;
    char fBody[512];
    int32_t fUsed = 0;
};

TEST_F(CDFRequestsTest, TheHostsAnswersReachTheEngine)
{
    Methods("APDU(a, 00, 0123456789ABCDEF, 80CA, 00B0);Certcacherfrsh(c);");
    ASSERT_EQ(Run(), TOVA_E_IOSLEEP);
    TBrowserCommand queued;
    // A peek leaves the request in the queue, so Answer can still take it.
    ASSERT_TRUE(TBrowser_CommandPeek(&fBrowser, nullptr, &queued));
    EXPECT_EQ(queued.fValue, 0);
    // This one answer completes the whole APDU method; the next Run already sleeps on the refresh.
    ASSERT_EQ(Answer(0, "9000", 4), kCDFCommand_APDU);
    ASSERT_EQ(Run(), TOVA_E_IOSLEEP);
    ASSERT_EQ(Answer(TOVA_XTVXCA_E_CCR_NORMAL, nullptr, 0), kCDFCommand_CertCacheRefresh);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Body(), "a=9000&c=Normal");
}

TEST_F(CDFRequestsTest, CancelledRequestsFailTheirMethod)
{
    // The same cancel ends differently by method: APDU fails with no output, the key method fails
    // but still writes its error value, and the refresh succeeds with $Error as its value.
    const struct {
        const char* name;
        const char* methods;
        int32_t result;
        const char* body;
    } rows[] = {
        {"APDU", "APDU(a, 00, 0123456789ABCDEF, 80CA);", TOVA_E_GENERIC, ""},
        {"key", "Createp10(k, 0000AB01, 1F2E, md5);", TOVA_XTVXCA_E_READPKEY_FAILURE, "k=$Readpkey_failure"},
        {"refresh", "Certcacherfrsh(c);", 0, "c=$Error"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The engine is not initialized again between rows, so each later row also shows that it
        // can start a new text after the last one ended.
        if (fMethods)
            tova_std_vhandle_free(fMethods);
        Methods(row.methods);
        fUsed = 0;
        ASSERT_EQ(Run(), TOVA_E_IOSLEEP);
        TCDFRequestHost_Cancel(&fHost);
        TakeNotices();
        EXPECT_EQ(Run(), row.result);
        EXPECT_EQ(Body(), row.body);
    }
}

TEST_F(CDFRequestsTest, TheSigningRequestCarriesTheDigestInfo)
{
    // A PKCS #1 signature block without its leading zero byte: 01, a run of FF, a 00 and 35 bytes
    // in the DigestInfo's place. Those bytes are just their own indexes, so the digest's content
    // is not what gets the block accepted.
    uint8_t block[kXtvxca_SignBlockLength];
    block[0] = 0x01;
    for (int i = 1; i < kXtvxca_SignBlockLength - 36; ++i)
        block[i] = 0xFF;
    block[kXtvxca_SignBlockLength - 36] = 0x00;
    for (int i = kXtvxca_SignBlockLength - 35; i < kXtvxca_SignBlockLength; ++i)
        block[i] = uint8_t(i);
    ASSERT_TRUE(TCDFViewer_PostSignRequest(&fHost, &fEngine.fCreateP10, "0000AB01", block));
    TBrowserCommand command;
    ASSERT_TRUE(TBrowser_CommandPeek(&fBrowser, nullptr, &command));
    const auto* bytes = static_cast<const uint8_t*>(command.u.fUser.fData);
    // The glue's record (176 bytes) ends with the block it made again from the DigestInfo.
    bool same = false;
    // Tries each offset at which the whole block still fits in the record, so the test does not
    // depend on the exact layout.
    for (int at = 0; at + int(sizeof(block)) <= 176 && !same; ++at)
        same = std::memcmp(bytes + at, block, sizeof(block)) == 0;
    EXPECT_TRUE(same);
    // The bytes after 02 are zero, so both the block type and the FF padding are wrong and the
    // post is refused.
    uint8_t broken[kXtvxca_SignBlockLength] = {0x02};
    EXPECT_FALSE(TCDFViewer_PostSignRequest(&fHost, &fEngine.fCreateP10, "0000AB01", broken));
}

class CDFViewerContentTest : public BrowserWithWindowTest {};

TEST_F(CDFViewerContentTest, APagesContentTakesItsTextsWithIt)
{
    TCDFViewerContentClass klass;
    TCDFViewerContentClass_Initialize(&klass, &fBrowser);
    TCDFViewerContent* content = TCDFViewerContent_New(&klass);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->fFlag, 0u);
    EXPECT_EQ(content->fError, 0);
    content->fFlag = kCDFContent_Secure;
    TCDFAttribute action{"action", 6, "https://ca.example/p", 20};
    // No end tag follows: the texts must be readable, and freed by the close, even while the
    // element is still open.
    ASSERT_EQ(TCDFParser_ElementStart(content, "x-tvxca", 7, &action, 1, nullptr, nullptr), kCDFParse_Continue);
    ASSERT_EQ(TCDFParser_Text(content, "Certcacherfrsh(c);", 18, nullptr, nullptr), kCDFParse_Continue);
    ASSERT_NE(TCDFViewerContent_XtvxcaPKIMethods(content), tova_vhandle_nil);
    // The leak check of the test finds the texts if the close left them.
    TViewerContent_Close(&content->fBase);
    // A failed allocation must give a null content with nothing left behind; the false and true
    // results tell the helper whether the creation went through.
    TovaFailEachAllocation(
        [&] {
            TCDFViewerContent* made = TCDFViewerContent_New(&klass);
            if (!made)
                return false;
            TViewerContent_Close(&made->fBase);
            return true;
        },
        [] {});
    // The class goes last, after the contents made from it are closed.
    TCDFViewerContentClass_Finalize(&klass);
}

}  // namespace
