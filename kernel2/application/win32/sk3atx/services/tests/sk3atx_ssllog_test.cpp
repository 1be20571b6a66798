// The SSL log lines and the certificate field texts of the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/win32/sk3atx/services/sk3atx_LabelText.h"
#include "application/win32/sk3atx/services/sk3atx_SSLLog.h"

namespace {

using namespace tova2;

// The lines the log has sent since the test began, in order. The sink is a plain function and
// cannot carry state, so it shares them with the tests here.
std::vector<std::string> gSent;

void Collect(const char* url, const char* text)
{
    EXPECT_STREQ(url, "");
    gSent.push_back(text);
}

class SSLLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Emptied before the sink is set and the log switched on, so a test counts only its own
        // lines.
        gSent.clear();
        SetSSLLogSink(Collect);
        (void)StartSSLLogMode(1);
    }
    void TearDown() override
    {
        (void)StartSSLLogMode(0);
        // The sink is taken away after the log is off, so tests outside this class do not add to
        // gSent.
        SetSSLLogSink(nullptr);
    }
};

// Twelve events go in and ten lines come out: the socket event of kind 1 and the session event of
// kind 3 give no line.
TEST_F(SSLLogTest, EachEventKindGivesItsLine)
{
    const TSSLSocketEvent newSocket{0, 0, "example.jp", 0, 443};
    const TSSLSocketEvent state{2, 0, nullptr, 27, 0};
    const TSSLSocketEvent otherSocket{1, 0, "x", 3, 1};
    HostSSLLog_Socket(&newSocket);
    HostSSLLog_Socket(&state);
    HostSSLLog_Socket(&otherSocket);
    // Version 3, 1 reads TLSv1, while 3, 2 is not in the names and reads Unknown.
    const TSSLSessionEvent session[] = {
        {0, 0, "example.jp", 443, 0, 0, 0, 0}, {2, 0, nullptr, 0, 3, 1, 0, 0}, {2, 0, nullptr, 0, 3, 2, 0, 0},
        {5, 0, nullptr, 0, 0, 0, 1, 0},        {5, 0, nullptr, 0, 0, 0, 0, 0}, {7, 0, nullptr, 0, 0, 0, 0, 0x2A},
        {3, 0, nullptr, 0, 0, 0, 0, 0},
    };
    for (const TSSLSessionEvent& e : session)
        HostSSLLog_Session(&e);
    // The alerts differ in each part of the line: 0, 2 and 48 read Recv, Fatal and Unknown CA; 1,
    // 1 and 3 read Send, Warning and Unknown.
    const TSSLAlertEvent fatal{0, "example.jp", 443, 3, 1, 0, 2, 48};
    const TSSLAlertEvent ssl2{0, "old.example.jp", 443, 2, 0, 1, 1, 3};
    HostSSLLog_Alert(&fatal);
    HostSSLLog_Alert(&ssl2);
    const std::vector<std::string> expected = {
        "[SSL Socket]: New socket example.jp:443",
        "[SSL Socket]: State=Reveive ChangeCipherSpec",
        "[SSL Session]: New session example.jp:443",
        "[SSL Session]: Version=TLSv1",
        "[SSL Session]: Version=Unknown",
        "[SSL Session]: Resumable=Yes",
        "[SSL Session]: Resumable=No",
        "[SSL Session]: Cert verify result=0x0000002a",
        "[SSL Alert (Fatal)]: Unknown CA (Version=TLSv1, Server=example.jp:443, Dirction=Recv)",
        "[SSL Alert (Warning)]: Unknown (Version=SSLv2, Server=old.example.jp:443, Dirction=Send)",
    };
    // Comparing the whole list also catches a wrong order and a line too many.
    EXPECT_EQ(gSent, expected);
}

TEST_F(SSLLogTest, WithTheSwitchOffLinesAreDropped)
{
    EXPECT_EQ(StartSSLLogMode(0), 0u);
    EXPECT_FALSE(SSLLogModeIsOn());
    const TSSLSocketEvent newSocket{0, 0, "example.jp", 0, 443};
    HostSSLLog_Socket(&newSocket);
    EXPECT_TRUE(gSent.empty());
    // The mode comes back as it was given, and any value other than 0 switches the log on, not
    // just 1.
    EXPECT_EQ(StartSSLLogMode(0x1234), 0x1234u);
    EXPECT_TRUE(SSLLogModeIsOn());
    HostSSLLog_Socket(&newSocket);
    EXPECT_EQ(gSent.size(), 1u);
}

TEST_F(SSLLogTest, TheFormatterAnswersTheFullLengthOfALongText)
{
    const std::string host(3000, 'h');
    // 3000 for the host, 1 for the colon and 3 for the port make 3004.
    EXPECT_EQ(HostSSLLog_Format("%s:%d", host.c_str(), 443), 3004);
}

TEST(CertFieldInfo, LabelsAndValuesOfEachField)
{
    TCertFields cert{};
    cert.fHasKeyAlgorithm = 1;
    // The modulus length counts bytes: 128 * 8 gives the "1024 Bits" expected below.
    cert.fModulusLength = 128;
    // 2001-02-03 04:05:06 and 2011-12-31 23:59:59 UTC.
    cert.fNotBefore.fMsec = 981173106000;
    cert.fNotAfter.fMsec = 1325375999000;
    const char* subject[] = {"JP", "Tokyo", "example.jp", nullptr};
    const char* issuer[] = {"Root CA", nullptr};
    // The loop copies the values without their ending null; the zeroed record already has it in
    // the next place.
    for (int i = 0; subject[i]; ++i)
        cert.fSubject[i] = subject[i];
    cert.fIssuer[0] = issuer[0];
    cert.fAlgorithm = 0x10003;
    cert.fSerial[0] = 0x0A;
    cert.fSerial[1] = 0xFF;
    cert.fSerialLength = 2;
    cert.fVersion = 3;
    struct Row {
        int32_t field;
        const char* label;
        const char* value;
    };
    const Row rows[] = {
        {0, "RSA Publid Key Length", "1024 Bits"},
        {1, "Validity End", "2011.12.31 23:59:59 (UTC)"},
        {2, "Validity Start", "2001.02.03 04:05:06 (UTC)"},
        {3, "Subject", "JP Tokyo example.jp "},
        {4, "Issuer", "Root CA "},
        {5, "Public Key Algorithm", "SHA-1 with RSA Encryption"},
        {6, "Serial Number", "0A FF "},
        {7, "Version", "V3"},
        {8, "", ""},
        {-1, "", ""},
    };
    SetLabelLanguage(1);
    for (const Row& r : rows) {
        // Both buffers start with a text, so the empty results for the fields 8 and -1 show that
        // the call clears them and does not leave them as they were.
        char label[64] = "x";
        char value[256] = "x";
        CertFieldInfo(&cert, r.field, label, sizeof label, value, sizeof value);
        EXPECT_STREQ(label, r.label) << r.field;
        EXPECT_STREQ(value, r.value) << r.field;
    }
    // Without a key algorithm the length reads 0; an algorithm not in the
    // table has no name.
    cert.fHasKeyAlgorithm = 0;
    cert.fAlgorithm = 0x30000;
    char label[64];
    char value[256];
    CertFieldInfo(&cert, 0, label, sizeof label, value, sizeof value);
    EXPECT_STREQ(value, "0 Bits");
    CertFieldInfo(&cert, 5, label, sizeof label, value, sizeof value);
    EXPECT_STREQ(value, "");
}

TEST(CertFieldInfo, JapaneseLabelsTakeTheirOwnDateFormat)
{
    TCertFields cert{};
    cert.fNotAfter.fMsec = 1325375999000;
    SetLabelLanguage(0);
    char label[64];
    char value[256];
    CertFieldInfo(&cert, 1, label, sizeof label, value, sizeof value);
    // Both texts are already in their buffers, so the shared language can go back to English
    // before the checks; GetLabelTextIn names its language itself.
    SetLabelLanguage(1);
    EXPECT_STREQ(label, GetLabelTextIn(142, 0));
    // The literal is split because a hexadecimal escape takes every digit that follows: "\x8E31"
    // would be read as one character.
    EXPECT_STREQ(value, "2011\x94N12\x8C\x8E" "31\x93\xFA 23:59:59 (UTC)");
}

TEST(CertNameText, AnOverlongNameIsCutAtAWholeValue)
{
    // "JP" and its space take 3 of the 16 bytes; the 40 characters of the next value do not fit in
    // the rest, so none of them is written.
    const std::string longValue(40, 'v');
    const char* values[] = {"JP", longValue.c_str(), nullptr};
    char out[16];
    CertNameText(values, out, sizeof out);
    EXPECT_STREQ(out, "JP ");
}

}  // namespace
