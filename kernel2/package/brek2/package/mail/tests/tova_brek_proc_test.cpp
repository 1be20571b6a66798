// The gateway's request texts byte for byte: URLs, send and receive heads,
// counter values, the mail header text with its form encoding, the end of a
// response head, and nothing left behind when memory runs out (a shrink
// that fails keeps the larger block, so some failed allocations still give
// the whole text).
#include "package/brek2/package/mail/tova_brek_proc.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "package/brek2/package/mail/tova_brek_mail.h"
#include "package/brek2/package/mail/tova_mail_proc.h"
#include "package/brek2/package/mail/tova_token_brekmail.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace tova2 {
namespace {

// Builds each text with a BREKMailUtil or TMailProc call and compares it with a literal, largely
// from tables of cases. Take and TakeFixed copy a result and free it, so a handle is dead once it
// has been read. Mail makes a mail from id and value pairs, and the test deletes it; fHost is
// shared and freed in TearDown. The texts are fragments that join up: a head stops inside an open
// header line, which the counter value or the mail header text then completes.
class BREKMailProcTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TBREKMailClass_Initialize(&fClass));
        fHost = FixedString_NewCS("gw.example.jp");
        ASSERT_TRUE(fHost);
    }
    void TearDown() override
    {
        TFixedString_Delete(fHost);
        TBREKMailClass_Finalize(&fClass);
        Tova2MemoryTest::TearDown();
    }
    // The text, freed; "(none)" for nil.
    static std::string Take(TString text)
    {
        if (!text)
            return "(none)";
        // The copy is made under the lock and by length, so the pointer is not used after the
        // unlock and a zero byte would not cut the text short.
        std::string s(static_cast<const char*>(tova2::tova_std_vhandle_lock(text)), size_t(TString_Length(text)));
        tova2::tova_std_vhandle_unlock(text);
        tova2::tova_std_vhandle_free(text);
        return s;
    }
    static std::string TakeFixed(TFixedString fixed)
    {
        if (!fixed)
            return "(none)";
        // Here the length is in the block itself, so it can be read only once the handle is
        // locked.
        const auto* block = static_cast<const TFixedStringBlock*>(tova2::tova_std_handle_lock(fixed));
        std::string s(block->fText, size_t(block->fLength));
        tova2::tova_std_handle_unlock(fixed);
        TFixedString_Delete(fixed);
        return s;
    }
    // The default room means no limit and says nothing about the 512-byte buffer, so what a case
    // encodes to must fit in that. One input byte gives at most six, for a lone line end.
    static std::string Encode(const std::string& bytes, tova_bool line_end_mode, int32_t room = 1 << 20,
                              int32_t* out_taken = nullptr)
    {
        char buffer[512] = {};
        const int32_t n = TMailProc_FormEncode(buffer, room, bytes.data(), int32_t(bytes.size()), line_end_mode,
                                               out_taken);
        // A null buffer makes the encoder count only, under the same room limit, so each use of
        // this helper also checks the counting pass.
        EXPECT_EQ(TMailProc_FormEncode(nullptr, room, bytes.data(), int32_t(bytes.size()), line_end_mode, nullptr), n)
            << "counting gives what writing writes";
        return std::string(buffer, size_t(n));
    }
    tova_handle Mail(const std::vector<std::pair<int32_t, std::string>>& headers)
    {
        const tova_handle mail = TMail_New(&fClass);
        EXPECT_TRUE(mail);
        // Headers are set in the given order with replacing on, so an id listed twice would keep
        // its last value.
        for (const auto& [id, value] : headers)
            EXPECT_TRUE(TBREKMail_SetHeader(mail, id, value.data(), int32_t(value.size()), tova_true));
        return mail;
    }

    TMailClass fClass{};
    TFixedString fHost = tova_handle_nil;
};

TEST_F(BREKMailProcTest, URLsNameTheMailboxRequestAndAttachmentKinds)
{
    struct Case {
        int32_t kind, mailbox, req, att;
        const char* url;
        const char* message;
    };
    // Kind 1 ignores the other three numbers. For kind 2 mailboxes 0 to 4 pick the e, a, b, c and
    // d pages, and attachment kinds 0 to 3 give ALL, NO, GIF with JPEG, and MIDI. The request
    // numbers depend on the mailbox: 1 is WEB for mailbox 0 but unknown for 3, 2 is RELD for 3 but
    // unknown for 0, and mailboxes 1 and 2 send no request at all.
    const Case cases[] = {
        {1, 0, 0, 0, "http://gw.example.jp/send.cgi", nullptr},
        {1, 4, 2, 9, "http://gw.example.jp/send.cgi", nullptr},
        {2, 0, 0, 0, "http://gw.example.jp/e_mes.cgi?REQ=AUTO&ATT=ALL", nullptr},
        {2, 0, 1, 2, "http://gw.example.jp/e_mes.cgi?REQ=WEB&ATT=GIF&ATT=JPEG", nullptr},
        {2, 0, 2, 0, "(none)", "BREKMailUtil_CreateURL : unknown req 2"},
        {2, 1, 2, 3, "http://gw.example.jp/a_mes.cgi?ATT=MIDI", nullptr},
        {2, 2, 0, 1, "http://gw.example.jp/b_mes.cgi?ATT=NO", nullptr},
        {2, 3, 2, 1, "http://gw.example.jp/c_mes.cgi?msn=NULLPELLAGW&REQ=RELD&ATT=NO", nullptr},
        {2, 4, 0, 0, "http://gw.example.jp/d_mes.cgi?msn=NULLPELLAGW&REQ=AUTO&ATT=ALL", nullptr},
        {2, 3, 1, 0, "(none)", "BREKMailUtil_CreateURL : unknown req 1"},
        {2, 0, 0, 4, "(none)", "BREKMailUtil_CreateURL : unknown attr 4"},
        {2, 1, 0, -1, "(none)", "BREKMailUtil_CreateURL : unknown attr -1"},
        {3, 0, 0, 0, "(none)", nullptr},
        {0, 0, 0, 0, "(none)", nullptr},
        {2, 5, 0, 0, "(none)", nullptr},
    };
    for (const Case& c : cases) {
        // Cleared for each row, since a message left by an earlier row could otherwise satisfy
        // this row's search.
        TovaClearDebugText();
        EXPECT_EQ(TakeFixed(BREKMailUtil_CreateURL(fHost, c.kind, c.mailbox, c.req, c.att)), c.url)
            << c.kind << " " << c.mailbox << " " << c.req << " " << c.att;
        // A null message leaves the debug text unchecked, as in the rows where an unknown kind or
        // mailbox just gives nil.
        if (c.message) {
            EXPECT_NE(TovaDebugText().find(c.message), std::string::npos) << c.message;
        }
    }
}

TEST_F(BREKMailProcTest, SendAndReceiveHeadsStopWhereTheirValuesFollow)
{
    const TString agent = String_NewCS("Handset/2.0");
    TString text = tova_vhandle_nil;
    ASSERT_EQ(BREKMailUtil_MakeSendHead(fHost, agent, &text), TOVA_E_OK);
    EXPECT_EQ(Take(text), "POST http://gw.example.jp/send.cgi HTTP/1.1\r\nHost: gw.example.jp\r\n"
                          "User-Agent: Handset/2.0\r\n"
                          "Content-Type: application/x-www-form-urlencoded;charset=Shift_JIS\r\nContent-Length: ");
    ASSERT_EQ(BREKMailUtil_MakeSendHead(fHost, tova_vhandle_nil, &text), TOVA_E_OK);
    // A nil agent keeps the User-Agent line with an empty value instead of dropping the line.
    EXPECT_NE(Take(text).find("\r\nUser-Agent: \r\nContent-Type: "), std::string::npos);

    ASSERT_EQ(BREKMailUtil_MakeReceiveHead(fHost, 0, 0, 0, agent, &text), TOVA_E_OK);
    EXPECT_EQ(Take(text), "GET http://gw.example.jp/e_mes.cgi?REQ=AUTO&ATT=ALL HTTP/1.1\r\nHost: gw.example.jp\r\n"
                          "User-Agent: Handset/2.0\r\nX-EID: ");
    // The attachment kind comes before the request here, the reverse of BREKMailUtil_CreateURL: 3,
    // 1, 2 means mailbox 3, ATT=NO and REQ=RELD. The closing header name follows the mailbox too,
    // X-EID for 0 and X-CID for 3.
    ASSERT_EQ(BREKMailUtil_MakeReceiveHead(fHost, 3, 1, 2, tova_vhandle_nil, &text), TOVA_E_OK);
    EXPECT_EQ(Take(text), "GET http://gw.example.jp/c_mes.cgi?msn=NULLPELLAGW&REQ=RELD&ATT=NO HTTP/1.1\r\n"
                          "Host: gw.example.jp\r\nUser-Agent: \r\nX-CID: ");
    // Take freed the last text but its old handle is still in the variable. It is set to nil so
    // that the check below can see whether the failing call stored anything.
    text = tova_vhandle_nil;
    EXPECT_NE(BREKMailUtil_MakeReceiveHead(fHost, 0, 0, 2, agent, &text), TOVA_E_OK);
    EXPECT_EQ(text, tova_vhandle_nil);
    EXPECT_EQ(BREKMailUtil_MakeReceiveHead(fHost, 5, 0, 0, agent, &text), TOVA_E_INVAL);
    tova2::tova_std_vhandle_free(agent);
}

TEST_F(BREKMailProcTest, TheHostLineKeepsAPortTheServerNames)
{
    const TFixedString host = FixedString_NewCS("127.0.0.1:8080");
    TString text = tova_vhandle_nil;
    ASSERT_EQ(BREKMailUtil_MakeSendHead(host, tova_vhandle_nil, &text), TOVA_E_OK);
    // The host text goes as it stands into both the URL and the Host line, so the port must show
    // up in each.
    EXPECT_NE(Take(text).find("POST http://127.0.0.1:8080/send.cgi HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n"),
              std::string::npos);
    TFixedString_Delete(host);
}

TEST_F(BREKMailProcTest, CounterValuesArePaddedAndMarkTheEnds)
{
    struct Case {
        int32_t mailbox, first, second;
        const char* value;
    };
    // Numbers are padded to five digits but never cut, so 7 gives 00007 and 123456 keeps six. A
    // second value of -1 leaves out the slash and what follows; -2 and -3 give IEND and IEOF
    // behind the mailbox's letter, so mailbox 2 with 1 and -3 gives 00001/BIEOF. The two line ends
    // close both the open header line and the head.
    const Case cases[] = {
        {0, 7, -3, "00007/EIEOF\r\n\r\n"},     {0, 0, -1, "00000\r\n\r\n"},
        {0, 12, 345, "00012/00345\r\n\r\n"},   {0, 5, -2, "00005/EIEND\r\n\r\n"},
        {1, 123456, 0, "123456/00000\r\n\r\n"}, {2, 1, -3, "00001/BIEOF\r\n\r\n"},
        {3, 1, -2, "00001/CIEND\r\n\r\n"},     {4, 2, -3, "00002/DIEOF\r\n\r\n"},
        {1, 3, -2, "00003/AIEND\r\n\r\n"},
    };
    for (const Case& c : cases) {
        TString text = tova_vhandle_nil;
        ASSERT_EQ(BREKMailUtil_MakeCounterValue(c.mailbox, c.first, c.second, &text), TOVA_E_OK);
        EXPECT_EQ(Take(text), c.value);
    }
    // These are the nearest numbers outside the range 0 to 4, and text must stay nil for them.
    for (const int32_t mailbox : {-1, 5}) {
        TString text = tova_vhandle_nil;
        EXPECT_EQ(BREKMailUtil_MakeCounterValue(mailbox, 1, 2, &text), TOVA_E_INVAL);
        EXPECT_EQ(text, tova_vhandle_nil);
    }
}

TEST_F(BREKMailProcTest, FormEncodingCopiesTheSafeBytesAndEscapesTheRest)
{
    struct Case {
        std::string bytes;
        tova_bool line_end_mode;
        const char* encoded;
    };
    // With line_end_mode on, a space becomes + and a CR LF pair, a lone CR or a lone LF each
    // become one %0D%0A. LF followed by CR is not a pair, so "\n\r" gives two. With it off a space
    // becomes %20. The zero byte needs an explicit length, because a string built from the bare
    // literal would end before it.
    const Case cases[] = {
        {"a\r\nb", tova_true, "a%0D%0Ab"},
        {"a\rb\nc\n\rd", tova_true, "a%0D%0Ab%0D%0Ac%0D%0A%0D%0Ad"},
        {"a b", tova_true, "a+b"},
        {"\x82\xa0", tova_true, "%82%A0"},
        {"AZaz09*-._", tova_true, "AZaz09*-._"},
        {"~+&=%/@", tova_true, "%7E%2B%26%3D%25%2F%40"},
        {std::string("\0", 1), tova_true, "%00"},
        {"a b\r\n", tova_false, "a%20b%0D%0A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Encode(c.bytes, c.line_end_mode), c.encoded) << c.encoded;
}

TEST_F(BREKMailProcTest, FormEncodingStopsBeforeAUnitThatDoesNotFit)
{
    struct Case {
        std::string bytes;
        int32_t room;
        const char* encoded;
        int32_t taken;
    };
    // An escape or a line end goes in whole or not at all, and encoding stops there without trying
    // later bytes. For "ab\r\nc" the line end needs 6 bytes after the 2 of "ab": room 7 stops at
    // "ab" with 2 taken, while room 8 fits it with 4 taken and leaves none for c. The taken count
    // is in input bytes.
    const Case cases[] = {
        {"ab\r\nc", 7, "ab", 2}, {"ab\r\nc", 8, "ab%0D%0A", 4}, {"a~b", 3, "a", 1},
        {"a~b", 4, "a%7E", 2},   {"abc", 0, "", 0},              {"\r\n", 6, "%0D%0A", 2},
    };
    for (const Case& c : cases) {
        int32_t taken = -1;
        EXPECT_EQ(Encode(c.bytes, tova_true, c.room, &taken), c.encoded) << c.encoded;
        EXPECT_EQ(taken, c.taken) << c.encoded;
    }
}

TEST_F(BREKMailProcTest, TheMailHeaderTextListsSubjectAndRecipientsUntilTheFirstGap)
{
    const tova_handle mail = Mail({{TOVA_BREKMAIL_TOKEN_KEYWORDS, "k1 k2"},
                                   {TOVA_BREKMAIL_TOKEN_S, "a\r\nb c"},
                                   {TOVA_BREKMAIL_TOKEN_T1, "x@y.jp"},
                                   {TOVA_BREKMAIL_TOKEN_T1 + 1, "p q"},
                                   {TOVA_BREKMAIL_TOKEN_T1 + 3, "never@sent"}});
    TString text = tova_vhandle_nil;
    int32_t form_length = -1;
    ASSERT_EQ(BREKMailUtil_MakeMailHeader(mail, &text, &form_length), TOVA_E_OK);
    // Form fields are encoded, so the line end in the subject cannot break the text, while the
    // keywords value stands in the head unencoded with its space. BODY= comes last so that the
    // body can follow directly.
    const std::string form = "X-S=a%0D%0Ab+c&X-T1=x%40y.jp&X-T2=p+q&BODY=";
    EXPECT_EQ(Take(text), "\r\nX-Keywords: k1 k2\r\n\r\n" + form);
    // The length leaves out the keywords line and the blank line and counts only the form, here 15
    // + 14 + 9 + 5 = 43 bytes, the share of the request body that this text makes up.
    EXPECT_EQ(form_length, int32_t(form.size()));
    TBREKMail_Delete(mail);
}

TEST_F(BREKMailProcTest, RecipientsWithoutTheFirstOrEmptyAndAMailWithoutKeywords)
{
    struct Case {
        std::vector<std::pair<int32_t, std::string>> headers;
        int32_t result;
        const char* text;
    };
    // Empty and missing differ by field. Keywords may be empty, but a mail without them is
    // refused. An empty subject is still sent as X-S=, whereas an empty first recipient ends the
    // list just as a missing one does, so the second is not sent.
    const Case cases[] = {
        {{{TOVA_BREKMAIL_TOKEN_KEYWORDS, ""}, {TOVA_BREKMAIL_TOKEN_T1 + 1, "b"}}, TOVA_E_OK,
         "\r\nX-Keywords: \r\n\r\nBODY="},
        {{{TOVA_BREKMAIL_TOKEN_KEYWORDS, "k"}, {TOVA_BREKMAIL_TOKEN_T1, ""}, {TOVA_BREKMAIL_TOKEN_T1 + 1, "b"}},
         TOVA_E_OK, "\r\nX-Keywords: k\r\n\r\nBODY="},
        {{{TOVA_BREKMAIL_TOKEN_KEYWORDS, "k"}, {TOVA_BREKMAIL_TOKEN_S, ""}}, TOVA_E_OK,
         "\r\nX-Keywords: k\r\n\r\nX-S=&BODY="},
        {{{TOVA_BREKMAIL_TOKEN_S, "subject"}, {TOVA_BREKMAIL_TOKEN_T1, "a"}}, TOVA_E_GENERIC, "(none)"},
    };
    for (const Case& c : cases) {
        const tova_handle mail = Mail(c.headers);
        // Starts as nil, so the refused case reads as "(none)" only if the call stores nothing.
        TString text = tova_vhandle_nil;
        EXPECT_EQ(BREKMailUtil_MakeMailHeader(mail, &text, nullptr), c.result) << c.text;
        EXPECT_EQ(Take(text), c.text);
        TBREKMail_Delete(mail);
    }
}

TEST_F(BREKMailProcTest, AllFiveRecipientsAreSentEachCutTo150EncodedBytes)
{
    const std::string long_value(60, '~');  // 180 encoded bytes: 50 escapes fit
    const tova_handle mail = Mail({{TOVA_BREKMAIL_TOKEN_KEYWORDS, "k"},
                                   {TOVA_BREKMAIL_TOKEN_T1, long_value},
                                   {TOVA_BREKMAIL_TOKEN_T1 + 1, "b"},
                                   {TOVA_BREKMAIL_TOKEN_T1 + 2, "c"},
                                   {TOVA_BREKMAIL_TOKEN_T1 + 3, "d"},
                                   {TOVA_BREKMAIL_TOKEN_T1 + 4, "e"}});
    TString text = tova_vhandle_nil;
    ASSERT_EQ(BREKMailUtil_MakeMailHeader(mail, &text, nullptr), TOVA_E_OK);
    // The limit counts encoded bytes for each recipient separately: 150 / 3 = 50 escapes. A cut
    // value does not end the list, so the four recipients after it still follow.
    std::string cut;
    for (int i = 0; i < 50; ++i)
        cut += "%7E";
    EXPECT_EQ(Take(text), "\r\nX-Keywords: k\r\n\r\nX-T1=" + cut + "&X-T2=b&X-T3=c&X-T4=d&X-T5=e&BODY=");
    TBREKMail_Delete(mail);
}

TEST_F(BREKMailProcTest, TheHeadEndsAtTheEarliestBlankLine)
{
    struct Case {
        std::string bytes;
        int32_t found;
        int32_t head;
    };
    // A blank line is CR LF CR LF, LF LF or CR CR, and the one that starts first wins: in the
    // second row LF LF ends the head at 15 + 2 = 17 although CR LF CR LF comes later. "A\r\n\nB"
    // ends at 4 through its LF LF, but "A\n\r\nB" holds none of the three.
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nA: b\r\n\r\nbody", 1, 25},
        {"HTTP/1.1 200 OK\n\nbody\r\n\r\n", 1, 17},
        {"HTTP/1.1 200 OK\r\rbody", 1, 17},
        {"A\r\n\nB", 1, 4},
        {"A\n\r\nB", 0, 5},
        {"HTTP/1.1 200 OK\r\nA: b\r\n", 0, 23},
        {"", 0, 0},
        {"\r\n\r\n", 1, 4},
    };
    for (const Case& c : cases) {
        // The span goes in covering all the bytes and comes back cut to the head, blank line
        // included, so the body starts at fText + fLength. When no end is found it keeps its full
        // length.
        TBREKMailSpan span{c.bytes.data(), int32_t(c.bytes.size())};
        EXPECT_EQ(BREKMailUtil_FindHeadEnd(&span), c.found) << c.bytes;
        EXPECT_EQ(span.fText, c.bytes.data());
        EXPECT_EQ(span.fLength, c.head) << c.bytes;
    }
}

TEST_F(BREKMailProcTest, OutOfMemoryFailsEachTextWithNothingLeft)
{
    // The mail and the agent are made before any allocation is made to fail, so the failures hit
    // only the text being built.
    const tova_handle mail = Mail({{TOVA_BREKMAIL_TOKEN_KEYWORDS, "k"},
                                   {TOVA_BREKMAIL_TOKEN_S, "s"},
                                   {TOVA_BREKMAIL_TOKEN_T1, "t"}});
    const TString agent = String_NewCS("agent");
    using Make = int32_t (*)(TFixedString, tova_handle, TString, TString*);
    // Lambdas without captures convert to one function pointer type, which lets the same loop run
    // four calls with different parameters; each ignores what it does not need.
    const Make makes[] = {
        [](TFixedString host, tova_handle, TString a, TString* out) {
            return BREKMailUtil_MakeSendHead(host, a, out);
        },
        [](TFixedString host, tova_handle, TString a, TString* out) {
            return BREKMailUtil_MakeReceiveHead(host, 4, 2, 0, a, out);
        },
        [](TFixedString, tova_handle, TString, TString* out) {
            return BREKMailUtil_MakeCounterValue(0, 7, -3, out);
        },
        [](TFixedString, tova_handle m, TString, TString* out) {
            return BREKMailUtil_MakeMailHeader(m, out, nullptr);
        },
    };
    for (const Make make : makes) {
        Tova2FailEachAllocation(
            [&] {
                TString text = tova_vhandle_nil;
                const int32_t result = make(fHost, mail, agent, &text);
                // A failed call must report TOVA_E_NOMEM and leave text nil, or the caller would
                // be handed a partial text.
                if (result != TOVA_E_OK) {
                    EXPECT_EQ(result, TOVA_E_NOMEM);
                    EXPECT_EQ(text, tova_vhandle_nil);
                    return false;
                }
                // Take also frees the text, so a successful attempt leaves nothing behind either.
                // Only emptiness is checked here, as the exact texts have their own tests.
                EXPECT_NE(Take(text), "");
                return true;
            },
            [] {}, [] {});
    }
    Tova2FailEachAllocation(
        [&] {
            // This call has no result code, so nil is its only sign of failure, and any other
            // answer must be the complete URL.
            const TFixedString url = BREKMailUtil_CreateURL(fHost, 2, 3, 2, 1);
            if (!url)
                return false;
            EXPECT_EQ(TakeFixed(url), "http://gw.example.jp/c_mes.cgi?msn=NULLPELLAGW&REQ=RELD&ATT=NO");
            return true;
        },
        [] {}, [] {});
    tova2::tova_std_vhandle_free(agent);
    TBREKMail_Delete(mail);
}

}  // namespace
}  // namespace tova2
