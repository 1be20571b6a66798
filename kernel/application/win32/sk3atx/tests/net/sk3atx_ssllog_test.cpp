// SSL log lines as the host receives them, and the certificate field texts.
#include "sk3atx_host_test.h"

#include "application/win32/sk3atx/net/sk3atx_SSLLog.h"
#include "tova/libssl/tova_ssl.h"

#include <string>

namespace {

// Each test reads back what the glue passed to the host through the recorded calls, so the lines
// are checked as delivered and not as they stood in the glue's own buffer.
class SSLLogTest : public BrowserTest {
protected:
    // Takes the second argument of each recorded call to slot 26, in call order. at() throws when
    // a call has too few arguments, which fails the test instead of reading past the end.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (const HostCall& call : host.Of(26)) {
            // This has to be EXPECT: a fatal ASSERT returns without a value, which does not
            // compile in a function returning the lines.
            EXPECT_EQ(call.args.at(0), "");
            lines.push_back(call.args.at(1));
        }
        return lines;
    }
};

TEST_F(SSLLogTest, LinesReachTheHostOnlyInLogMode)
{
    struct Row {
        const char* name;
        // A plain function pointer, so the lambdas below capture nothing and each builds its own
        // event.
        void (*send)();
        const char* line;  // none: no line
    };
    // Texts are compared exactly, spelling included. In "alert 51" the values 3, 0, 1, 2, 51 come
    // out as SSLv3, Send, Fatal and Decryption Failed; in "odd level" the level 9 leaves the
    // brackets empty and the code 77 reads Unknown.
    const Row rows[] = {
        {"new socket", [] { TSSLSocketEvent e{0, "a.test", 443, 0}; GlueSSLLog_Socket(&e); },
         "[SSL Socket]: New socket a.test:443"},
        {"state 12", [] { TSSLSocketEvent e{2, "a.test", 443, 12}; GlueSSLLog_Socket(&e); },
         "[SSL Socket]: State=Recieve CertificateRequest"},
        {"state 27", [] { TSSLSocketEvent e{2, "", 0, 27}; GlueSSLLog_Socket(&e); },
         "[SSL Socket]: State=Reveive ChangeCipherSpec"},
        {"state 53", [] { TSSLSocketEvent e{2, "", 0, 53}; GlueSSLLog_Socket(&e); }, "[SSL Socket]: State=Dormant"},
        {"socket type 1", [] { TSSLSocketEvent e{1, "a.test", 443, 0}; GlueSSLLog_Socket(&e); }, nullptr},
        {"new session", [] { TSSLSessionEvent e{0, "b.test", 8443, 0, 0, 0, 0}; GlueSSLLog_Session(&e); },
         "[SSL Session]: New session b.test:8443"},
        {"version", [] { TSSLSessionEvent e{2, "", 0, 3, 1, 0, 0}; GlueSSLLog_Session(&e); },
         "[SSL Session]: Version=TLSv1"},
        {"version 3.2", [] { TSSLSessionEvent e{2, "", 0, 3, 2, 0, 0}; GlueSSLLog_Session(&e); },
         "[SSL Session]: Version=Unknown"},
        {"resumable", [] { TSSLSessionEvent e{5, "", 0, 0, 0, 1, 0}; GlueSSLLog_Session(&e); },
         "[SSL Session]: Resumable=Yes"},
        {"verify", [] { TSSLSessionEvent e{7, "", 0, 0, 0, 0, 0x1A}; GlueSSLLog_Session(&e); },
         "[SSL Session]: Cert verify result=0x0000001a"},
        {"session type 3", [] { TSSLSessionEvent e{3, "", 0, 0, 0, 0, 0}; GlueSSLLog_Session(&e); }, nullptr},
        {"alert 51", [] { TSSLAlertEvent e{"c.test", 443, 3, 0, 1, 2, 51}; GlueSSLLog_Alert(&e); },
         "[SSL Alert (Fatal)]: Decryption Failed (Version=SSLv3, Server=c.test:443, Dirction=Send)"},
        {"v2 error", [] { TSSLAlertEvent e{"c.test", 443, 2, 0, 0, 1, 4}; GlueSSLLog_Alert(&e); },
         "[SSL Alert (Warning)]: Bad Certificate (Version=SSLv2, Server=c.test:443, Dirction=Recv)"},
        {"odd level", [] { TSSLAlertEvent e{"c.test", 1, 3, 1, 0, 9, 77}; GlueSSLLog_Alert(&e); },
         "[SSL Alert ()]: Unknown (Version=TLSv1, Server=c.test:1, Dirction=Recv)"},
    };
    for (const Row& row : rows) {
        (void)StartSSLLogMode(0);
        // Drops the previous row's line. Nothing is cleared after the mode is turned on below, so
        // that switch must not log a line itself.
        host.Clear();
        row.send();
        EXPECT_TRUE(Lines().empty()) << row.name;
        (void)StartSSLLogMode(1234);
        row.send();
        // The whole list is compared, so a second line for one event fails too.
        if (row.line)
            EXPECT_EQ(Lines(), std::vector<std::string>{row.line}) << row.name;
        else
            EXPECT_TRUE(Lines().empty()) << row.name;
    }
}

TEST(SSLLogFormat, LongTextsAreCut)
{
    const std::string big(40000, 'x');
    // The result is the length kept, one less than the buffer for the terminator, not the 40000
    // that snprintf would report.
    EXPECT_EQ(GlueSSLLog_Format("%s", big.c_str()), kSSLLog_BufferSize - 1);
    EXPECT_EQ(std::string(GlueSSLLog_Buffer()).size(), static_cast<size_t>(kSSLLog_BufferSize - 1));
    EXPECT_EQ(GlueSSLLog_Format("%d:%s", 7, "ab"), 4);
    EXPECT_STREQ(GlueSSLLog_Buffer(), "7:ab");
}

// The library's own debug texts go through the glue's formatter as texts,
// never as formats, and never reach the host.
TEST_F(SSLLogTest, TheLibrarysDebugTextsAreFormattedByTheGlue)
{
    TSSLHandshake handshake{};
    handshake.fClass = TBrowser_SSLClass(GetGlueBrowser());
    ASSERT_NE(handshake.fClass, nullptr);
    (void)StartSSLLogMode(1234);
    host.Clear();
    (void)GlueSSLLog_Format("before");
    // Read as a format, this text would fetch arguments that were never passed, and %n would write
    // through one.
    TSSLHandshake_Log(&handshake, "state : 100%s %n%d done");
    // The buffer held "before" until the call, so a match shows that the library's text really
    // went through the formatter.
    EXPECT_STREQ(GlueSSLLog_Buffer(), "state : 100%s %n%d done");
    EXPECT_TRUE(Lines().empty());
}

class CertTextTest : public BrowserTest {
protected:
    // Runs even after a failed ASSERT, so the texts are released on each way out; they start
    // zeroed in case no call filled them.
    void TearDown() override
    {
        KernelText_Free(&fName);
        KernelText_Free(&fValue);
        BrowserTest::TearDown();
    }
    TKernelText fName{};
    TKernelText fValue{};
};

TEST_F(CertTextTest, FieldsInEnglishAndJapanese)
{
    TCertFields cert{};
    cert.fHasKeyAlgorithm = 1;
    // In bytes: 128 * 8 gives the 1024 bits expected below.
    cert.fModulusLength = 128;
    cert.fNotBefore.fMsec = 0;                  // 1970-01-01 00:00:00
    cert.fNotAfter.fMsec = 1700000000000LL;     // 2023-11-14 22:13:20
    // Each part set is followed by a space, the last one included; parts left null add nothing.
    cert.fSubject[0] = "JP";
    cert.fSubject[1] = "Tokyo";
    cert.fSubject[2] = "Example";
    cert.fIssuer[0] = "Root CA";
    cert.fAlgorithm = 0x10002;
    cert.fSerial[0] = 1;
    // 171 is 0xAB, printed as two upper-case hex digits and a space.
    cert.fSerial[1] = 171;
    cert.fSerialLength = 2;
    cert.fVersion = 3;
    struct Row {
        int32_t field;
        int32_t language;
        const char* name;
        const char* value;
    };
    // Fields 8 and -1 lie outside the known ones and still succeed, with both texts empty. The
    // last row's literal is split before "14" because a hex escape would otherwise take in those
    // digits.
    const Row rows[] = {
        {0, 1, "RSA Publid Key Length", "1024 Bits"},
        {1, 1, "Validity End", "2023.11.14 22:13:20 (UTC)"},
        {2, 1, "Validity Start", "1970.01.01 00:00:00 (UTC)"},
        {3, 1, "Subject", "JP Tokyo Example "},
        {4, 1, "Issuer", "Root CA "},
        {5, 1, "Public Key Algorithm", "MD5 with RSA Encryption"},
        {6, 1, "Serial Number", "01 AB "},
        {7, 1, "Version", "V3"},
        {8, 1, "", ""},
        {-1, 1, "", ""},
        {1, 0, "\x97L\x8C\xF8\x8A\xFA\x8A\xD4\x82\xCC\x8FI\x97\xB9\x93\xFA\x8E\x9E",
         "2023\x94N11\x8C\x8E" "14\x93\xFA 22:13:20 (UTC)"},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(GlueCert_FieldInfo(&cert, row.field, row.language, &fName, &fValue)) << row.field;
        EXPECT_STREQ(KernelText_Get(&fName), row.name) << row.field;
        EXPECT_STREQ(KernelText_Get(&fValue), row.value) << row.field;
    }
    // The length is still 128, so "0 Bits" comes from the cleared flag alone. The unknown
    // algorithm gives an empty value, not a failure.
    cert.fHasKeyAlgorithm = 0;
    cert.fAlgorithm = 0x30000;
    ASSERT_TRUE(GlueCert_FieldInfo(&cert, 0, 1, &fName, &fValue));
    EXPECT_STREQ(KernelText_Get(&fValue), "0 Bits");
    ASSERT_TRUE(GlueCert_FieldInfo(&cert, 5, 1, &fName, &fValue));
    EXPECT_STREQ(KernelText_Get(&fValue), "");
}

}  // namespace
