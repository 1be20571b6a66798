// Internet-message scanners: fields, folding, delimited items, mailboxes, parameters.
#include <random>
#include <string>

#include "tova/libtova/reader/tova_inetmsg.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

std::string S(TTextSlice s) { return s.s ? std::string(s.s, size_t(s.len)) : std::string(); }

using ScanFn = int32_t (*)(TInetMsgScan*, tova_bool, uint32_t);

struct ScanCase {
    const char* name;
    ScanFn scan;
    std::string text;
    bool eof;
    uint32_t flags;
    int32_t result;
    std::string token;   // checked when the result is 0 (or 2 for the fields)
    std::string second;  // checked when the result is 0
    std::string rest;    // the cursor afterwards (not checked for result 1)
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

int32_t Field(TInetMsgScan* s, tova_bool eof, uint32_t flags) { return InetMsg_ScanHeaderField(s, eof, flags); }
int32_t Mailbox(TInetMsgScan* s, tova_bool eof, uint32_t flags) { return InetMsg_ScanMailbox(s, eof, flags); }
int32_t List(TInetMsgScan* s, tova_bool eof, uint32_t flags) { return InetMsg_ScanAddressList(s, eof, flags); }
int32_t Param(TInetMsgScan* s, tova_bool eof, uint32_t flags) { return InetMsg_ScanParameter(s, eof, flags); }
int32_t Quoted(TInetMsgScan* s, tova_bool eof, uint32_t flags)
{
    return InetMsg_ScanDelimited(s, eof, flags, TOVA_INETMSG_W_QUOTED | TOVA_INETMSG_W_COMMENT | TOVA_INETMSG_W_DOMAIN);
}
int32_t Local(TInetMsgScan* s, tova_bool eof, uint32_t flags)
{
    return InetMsg_ScanDottedWords(s, eof, flags, TOVA_INETMSG_W_ATOM | TOVA_INETMSG_W_QUOTED);
}

const ScanCase kCases[] = {
    {"FieldFoldedKeepsFolding", Field, "Subject: one\r\n two\r\nX: y\r\n", true, 0, 0, " one\r\n two", "Subject",
     "X: y\r\n"},
    {"FieldWaitsForByteAfterBreak", Field, "Subject: one\r\n", false, 0, 1, "", "", ""},
    {"FieldAtEndOfInput", Field, "Subject: one", true, 0, 0, " one", "Subject", ""},
    {"FieldSpaceBeforeColonSkipsLine", Field, "Bad name: v\r\n cont\r\nX: y", true, 0, 2,
     "Bad name: v\r\n cont\r\n", "", "X: y"},
    {"FieldStatusLineSkipped", Field, "HTTP/1.1 200 OK\r\nDate: x\r\n", true, 0, 2, "HTTP/1.1 200 OK\r\n", "",
     "Date: x\r\n"},
    {"FieldStrictBareLF", Field, "X: a\nY: b\r\n\r\n", true, TOVA_INETMSG_F_CRLF_ONLY, 2, "X: a\nY: b\r\n", "",
     "\r\n"},
    {"FieldHighByteEndsName", Field, "N\xC3\xA9: v\r\n\r\n", true, TOVA_INETMSG_F_HIGH_ENDS, 2, "N\xC3\xA9: v\r\n",
     "", "\r\n"},
    {"DelimitedNestedComment", Quoted, "(a (b) c) rest", true, 0, 0, "(a (b) c)", "", " rest"},
    {"DelimitedQuotedPair", Quoted, "\"a\\\"b\" x", true, 0, 0, "\"a\\\"b\"", "", " x"},
    {"DelimitedUnclosedAtEnd", Quoted, "\"abc", true, 0, 2, "", "", "\"abc"},
    {"DelimitedUnclosedWaits", Quoted, "\"abc", false, 0, 1, "", "", ""},
    {"DelimitedBreakNotFolding", Quoted, "\"ab\r\ncd\"", true, 0, 2, "", "", "\"ab\r\ncd\""},
    {"DottedTrailingDot", Local, "a.b. @c", true, 0, 2, "", "", ". @c"},
    {"MailboxDisplayName", Mailbox, "John Doe <jd@example.com>, x", true, 0, 0, "jd@example.com", "John Doe",
     ", x"},
    {"MailboxQuotedPhrase", Mailbox, "\"Doe, J\" (work) <j.d@ex.org>", true, 0, 0, "j.d@ex.org", "\"Doe, J\"", ""},
    {"MailboxBare", Mailbox, " a.b@c.d ", true, 0, 0, "a.b@c.d", "", ""},
    {"MailboxWordsBeforeAt", Mailbox, "John Doe@example.com", true, 0, 2, "", "", "Doe@example.com"},
    {"MailboxLoneLocalPart", Mailbox, "<postmaster>", true, 0, 0, "postmaster", "", ""},
    {"MailboxLoneLocalNeedsAt", Mailbox, "<postmaster>", true, TOVA_INETMSG_F_NEED_AT, 2, "", "", ">"},
    {"MailboxWaitsInAddress", Mailbox, "Jo <a@b", false, 0, 1, "", "", ""},
    {"MailboxUnclosedAngle", Mailbox, "Jo <a@b", true, 0, 2, "", "", ""},
    {"AddressList", List, "a@b, C <c@d>;", true, 0, 0, "a@b, C <c@d>", "", ";"},
    {"AddressListEmpty", List, "  ", true, 0, 2, "", "", ""},
    {"ParameterQuotedSemicolon", Param, "text/plain; name=\"a;b\" ; x=1", true, 0, 0, "\"a;b\"", "name", "; x=1"},
    {"ParameterToken", Param, "; charset = utf-8 ", true, 0, 0, "utf-8", "charset", ""},
    {"ParameterNoneLeft", Param, "text/plain", true, 0, 2, "", "", ""},
    {"ParameterWithoutValue", Param, "; flag; x=1", true, 0, 2, "", "", "; x=1"},
};

class InetMsgScannerTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(InetMsgScannerTest, Scans)
{
    const ScanCase& c = GetParam();
    TInetMsgScan scan{{c.text.data(), int32_t(c.text.size())}, {}, {}};
    const int32_t r = c.scan(&scan, c.eof, c.flags);
    ASSERT_EQ(r, c.result);
    if (r == TOVA_INETMSG_MORE) {
        EXPECT_EQ(scan.fCursor.s, c.text.data()) << "more input leaves the cursor where the scan began";
        return;
    }
    if (r == TOVA_INETMSG_FOUND || c.scan == Field) {
        EXPECT_EQ(S(scan.fToken), c.token);
    }
    if (r == TOVA_INETMSG_FOUND && c.scan != List) {
        EXPECT_EQ(S(scan.fSecond), c.second);
    }
    EXPECT_EQ(S(scan.fCursor), c.rest);
}

INSTANTIATE_TEST_SUITE_P(Table, InetMsgScannerTest, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Any text: a known result, never "more" at the end of the input, and the
// cursor within the text (unmoved on "more").
TEST(InetMsgScannerRandomTest, ResultsAndCursorsStayInBounds)
{
    const ScanFn scans[] = {Field, Mailbox, List, Param, Quoted, Local};
    const char alphabet[] = "ab.@<>,;:=\"()[]\\ \t\r\n\x80";
    std::mt19937 random(1219);
    for (int n = 0; n < 2000; ++n) {
        std::string text;
        const int length = int(random() % 16);
        for (int k = 0; k < length; ++k) text += alphabet[random() % (sizeof alphabet - 1)];
        for (ScanFn scan : scans)
            for (bool eof : {false, true}) {
                TInetMsgScan s{{text.data(), int32_t(text.size())}, {}, {}};
                const int32_t r = scan(&s, eof, 0);
                ASSERT_TRUE(r == 0 || r == 2 || (r == 1 && !eof)) << text;
                ASSERT_GE(s.fCursor.s, text.data()) << text;
                ASSERT_EQ(s.fCursor.s + s.fCursor.len, text.data() + text.size()) << text;
                if (r == 1) {
                    ASSERT_EQ(s.fCursor.s, text.data()) << text;
                }
            }
    }
}

TEST(InetMsgLineBreakTest, Codes)
{
    struct Row {
        std::string text;
        bool eof;
        bool strict;
        int32_t result;
    } rows[] = {
        {"\r\nx", false, false, 2}, {"\r", false, false, -2},  {"\r", true, false, 1},  {"\rx", false, true, -8},
        {"\nx", false, false, 1},   {"\nx", false, true, -8},  {"x", false, false, 0},  {"", true, false, -9},
        {"", false, false, -2},
    };
    for (const Row& row : rows) {
        const TInetMsgScan scan{{row.text.data(), int32_t(row.text.size())}, {}, {}};
        EXPECT_EQ(InetMsg_LineBreak(&scan, row.eof, row.strict), row.result) << row.text << row.eof << row.strict;
    }
}

TEST(InetMsgFoldingTest, SkipsFoldsAndWaitsAtFinalBreak)
{
    const std::string text = " \t\r\n  x";
    TInetMsgScan scan{{text.data(), int32_t(text.size())}, {}, {}};
    EXPECT_EQ(InetMsg_SkipFolding(&scan, tova_false, 0), 0);
    EXPECT_EQ(S(scan.fCursor), "x");

    TInetMsgScan cfws{{"(c) \r\n", 6}, {}, {}};
    EXPECT_EQ(InetMsg_SkipCFWS(&cfws, tova_false, 0), 1) << "a break at the end may still be folding";
    EXPECT_EQ(InetMsg_SkipCFWS(&cfws, tova_true, 0), 0);
    EXPECT_EQ(S(cfws.fCursor), "\r\n");
    TInetMsgScan raw{{"(c) x", 5}, {}, {}};
    EXPECT_EQ(InetMsg_SkipCFWS(&raw, tova_true, TOVA_INETMSG_F_NO_CFWS), 0);
    EXPECT_EQ(S(raw.fCursor), "(c) x");
}

TEST(InetMsgWordTest, DottedAtomsEndAtSlashAndEquals)
{
    const std::string text = " (c) a.b/c";
    TInetMsgScan scan{{text.data(), int32_t(text.size())}, {}, {}};
    ASSERT_EQ(InetMsg_ScanWord(&scan, tova_true, 0, TOVA_INETMSG_W_DOTTED), 0);
    EXPECT_EQ(S(scan.fToken), "a.b");
    EXPECT_EQ(S(scan.fSecond), " (c) a.b");
    TInetMsgScan plain{{text.data(), int32_t(text.size())}, {}, {}};
    ASSERT_EQ(InetMsg_ScanWord(&plain, tova_true, 0, TOVA_INETMSG_W_ATOM), 0);
    EXPECT_EQ(S(plain.fToken), "a");
    TInetMsgScan raw{{"a?b", 3}, {}, {}};
    ASSERT_EQ(InetMsg_ScanWord(&raw, tova_true, TOVA_INETMSG_F_NO_CFWS, TOVA_INETMSG_W_ATOM), 0);
    EXPECT_EQ(S(raw.fToken), "a");
    TInetMsgScan more{{"abc", 3}, {}, {}};
    EXPECT_EQ(InetMsg_ScanWord(&more, tova_false, 0, TOVA_INETMSG_W_ATOM), 1);
}

TEST(InetMsgNextFieldTest, StopsAtEmptyLine)
{
    const std::string text = "A: 1\r\nB: 2\r\n\r\nbody: no";
    TInetMsgScan scan{{text.data(), int32_t(text.size())}, {}, {}};
    ASSERT_EQ(TInetMsgTokenizer_NextField(&scan, 0), 0);
    EXPECT_EQ(S(scan.fSecond), "A");
    ASSERT_EQ(TInetMsgTokenizer_NextField(&scan, 0), 0);
    EXPECT_EQ(S(scan.fSecond), "B");
    EXPECT_NE(TInetMsgTokenizer_NextField(&scan, 0), 0);
    EXPECT_EQ(S(scan.fCursor), "\r\nbody: no");

    TInetMsgScan params{{"form-data; name=a; bad; filename=\"x.txt\"", 41}, {}, {}};
    std::string seen;
    while (TInetMsgTokenizer_NextParam(&params, 0) == 0) seen += S(params.fSecond) + "=" + S(params.fToken) + ";";
    EXPECT_EQ(seen, "name=a;filename=\"x.txt\";");
}

}  // namespace
