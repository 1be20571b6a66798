// The internet-message scanners on their own, and the tokenizer over whole
// messages fed in every split.
#include "tova/libtova/reader/tova_tokenizer_inetmsg.h"

#include <string>
#include <vector>

#include "reader_split_support.h"
#include "tova/libtova/testing/tova2_testing.h"

#include "kernel/generation.h"

using namespace tova2;

namespace {

std::string Str(const tova_slice& s) { return s.s ? std::string(s.s, size_t(s.len)) : std::string(); }

using Scanner = int32_t (*)(tova_slice*, tova_bool, int32_t);

struct ScanCase {
    const char* text;
    tova_bool eof;
    int32_t flags;
    int32_t result;
    const char* found;  // checked when the result is 0
    const char* rest;   // checked when the result is not 1
};

void RunScanCases(Scanner scan, const std::vector<ScanCase>& cases)
{
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        tova_slice ss[3] = {{text.data(), int32_t(text.size())}, {nullptr, 0}, {nullptr, 0}};
        EXPECT_EQ(scan(ss, c.eof, c.flags), c.result);
        if (c.result == TOVA_INETMSG_FOUND) {
            EXPECT_EQ(Str(ss[1]), c.found);
        }
        if (c.result != TOVA_INETMSG_MORE) {
            EXPECT_EQ(Str(ss[0]), c.rest);
        }
    }
}

constexpr int32_t kUrlFlags = TOVA_INETMSG_F_NEED_AT | TOVA_INETMSG_F_NO_CFWS;

TEST(InetMsgScanners, LineBreak)
{
    struct Case {
        const char* text;
        tova_bool eof;
        tova_bool strict;
        int32_t result;
    };
    const Case cases[] = {
        {"\r\nx", tova_false, tova_false, 2}, {"\r", tova_false, tova_false, -2}, {"\rx", tova_false, tova_false, -2},
        {"\rx", tova_true, tova_false, 1},    {"\r", tova_true, tova_true, -8},   {"\nx", tova_false, tova_false, 1},
        {"\nx", tova_false, tova_true, -8},   {"x\r\n", tova_true, tova_false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const tova_slice s = {c.text, int32_t(std::char_traits<char>::length(c.text))};
        EXPECT_EQ(TInetMsgTokenizer_LineBreak(&s, c.eof, c.strict), c.result);
    }
}

TEST(InetMsgScanners, SkipCFWS)
{
    RunScanCases(
        [](tova_slice* ss, tova_bool eof, int32_t flags) {
            const int32_t r = TInetMsgTokenizer_SkipCFWS(ss, eof, flags);
            ss[1] = ss[0];
            return r;
        },
        {
            {" \t(a (nested) \\) c)\r\n x", tova_true, 0, 0, "x", "x"},
            {" (unclosed", tova_false, 0, 1, "", ""},
            {" (unclosed", tova_true, 0, 2, "", "unclosed"},
            {" \r\nx", tova_true, 0, 0, "\r\nx", "\r\nx"},
            {" \r\n", tova_false, 0, 1, "", ""},
            {"  ", tova_false, 0, 1, "", ""},
            {"  (c) x", tova_true, TOVA_INETMSG_F_NO_CFWS, 0, "  (c) x", "  (c) x"},
            {"(\x80)x", tova_true, 0, 2, "", "\x80)x"},
            {"(\x80)x", tova_true, TOVA_INETMSG_F_8BIT, 0, "x", "x"},
            {"(a\\", tova_false, 0, 1, "", ""},
            {"(\\))x", tova_true, 0, 0, "x", "x"},
            {"(a\\", tova_true, 0, 2, "", "a\\"},
            {"(a\r\n", tova_false, 0, 1, "", ""},
            {"(a\n b)x", tova_true, 0, 0, "x", "x"},
            {"(a\n b)x", tova_true, TOVA_INETMSG_F_STRICT, 2, "", "a\n b)x"},
        });
}

TEST(InetMsgScanners, BracketedKindsOutsideTheFourAssert)
{
    TovaExpectAsserts asserts;
    tova_slice ss[3] = {{"\"q\"", 3}, {nullptr, 0}, {nullptr, 0}};
    EXPECT_EQ(TInetMsgTokenizer_ScanBracketed(ss, tova_true, 0, TOVA_INETMSG_K_ATOM), TOVA_INETMSG_FOUND);
    EXPECT_EQ(ss[1].len, 0);
    EXPECT_EQ(ss[0].len, 3);
    EXPECT_EQ(asserts.Count(), 1u);
}

TEST(InetMsgScanners, ScanWordKinds)
{
    struct Case {
        const char* text;
        int32_t kinds;
        int32_t result;
        const char* word;
        const char* rest;
    };
    const Case cases[] = {
        {" a.b.c (x) ;", TOVA_INETMSG_K_DOT_ATOM, 0, "a.b.c", ";"},
        {"a.b.", TOVA_INETMSG_K_DOT_ATOM, 0, "a.b", "."},
        {"a.b", TOVA_INETMSG_K_DOT_ATOM, 0, "a.b", ""},
        {"a.b", TOVA_INETMSG_K_ATOM, 0, "a", ".b"},
        {"\"q \\\" s\" x", TOVA_INETMSG_K_DOT_ATOM | TOVA_INETMSG_K_QUOTED, 0, "\"q \\\" s\"", "x"},
        {"[1.2.3.4]", TOVA_INETMSG_K_DOMAIN_LITERAL, 0, "[1.2.3.4]", ""},
        {"text/html", TOVA_INETMSG_K_MIME_TOKEN, 0, "text", "/html"},
        {".x=y", TOVA_INETMSG_K_MIME_TOKEN, 0, ".x", "=y"},
        {";", TOVA_INETMSG_K_ATOM, 2, "", ""},
        {"", TOVA_INETMSG_K_ATOM, 2, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        tova_slice ss[3] = {{text.data(), int32_t(text.size())}, {nullptr, 0}, {nullptr, 0}};
        EXPECT_EQ(TInetMsgTokenizer_ScanWord(ss, tova_true, 0, c.kinds), c.result);
        if (c.result == 0) {
            EXPECT_EQ(Str(ss[1]), c.word);
        }
        EXPECT_EQ(Str(ss[0]), c.rest);
    }
    // Before the end of input a word that reaches the end may go on.
    tova_slice ss[3] = {{"abc", 3}, {nullptr, 0}, {nullptr, 0}};
    EXPECT_EQ(TInetMsgTokenizer_ScanWord(ss, tova_false, 0, TOVA_INETMSG_K_ATOM), TOVA_INETMSG_MORE);
}

TEST(InetMsgScanners, ScanAddrSpec)
{
    RunScanCases(TInetMsgTokenizer_ScanAddrSpec,
                 {
                     {"user@example.com, x", tova_true, 0, 0, "user@example.com", ", x"},
                     {"John Doe <jd@host.org> ,", tova_true, 0, 0, "jd@host.org", ","},
                     {"\"J D\" <jd@[10.0.0.1]>", tova_true, 0, 0, "jd@[10.0.0.1]", ""},
                     {"<jd@host.org>", tova_true, 0, 2, "", "jd@host.org>"},
                     {"Name <jd>", tova_true, 0, 0, "jd", ""},
                     {"Name <jd>", tova_true, TOVA_INETMSG_F_NEED_AT, 2, "", ">"},
                     {"local", tova_true, 0, 0, "local", ""},
                     {"local , x", tova_true, 0, 0, "local", ", x"},
                     {"local", tova_true, TOVA_INETMSG_F_NEED_AT, 2, "", ""},
                     {"two words", tova_true, 0, 2, "", "words"},
                     {"a@b.c?x=1", tova_true, kUrlFlags, 0, "a@b.c", "?x=1"},
                     {"a@b", tova_false, 0, 1, "", ""},
                     {"  ", tova_true, 0, 2, "", ""},
                     {"Name <a@b", tova_true, 0, 2, "", ""},
                 });
}

TEST(InetMsgScanners, ScanAddressList)
{
    RunScanCases(TInetMsgTokenizer_ScanAddressList,
                 {
                     {"a@b.c, d@e.f;", tova_true, 0, 0, "a@b.c, d@e.f", ";"},
                     {"a@b.c,,", tova_true, 0, 0, "a@b.c", ",,"},
                     {"a@b.c,", tova_false, 0, 1, "", ""},
                     {"a@b.c ", tova_false, 0, 1, "", ""},
                     {"a@b.c x", tova_true, 0, 0, "a@b.c", "x"},
                     {"<a@b.c>", tova_true, kUrlFlags, 2, "", "a@b.c>"},
                     {"a@b.c&to=x", tova_true, kUrlFlags, 0, "a@b.c", "&to=x"},
                 });
}

// The oldest handsets leave the reader where the scan of the item that
// failed stopped, not back after the last whole mailbox.
TEST(InetMsgScanners, TheOldestBuildsAddressListLeavesTheReaderAtTheFailedItem)
{
    TKernelGeneration oldest{};
    oldest.fAddressListOldest = true;
    TKernelGenerationStandIn as_oldest(oldest);
    RunScanCases(TInetMsgTokenizer_ScanAddressList,
                 {
                     {"a@b.c, d@e.f;", tova_true, 0, 0, "a@b.c, d@e.f", ";"},
                     {"a@b.c,,", tova_true, 0, 0, "a@b.c", ""},
                     {"a@b.c, Name <x@y", tova_true, 0, 0, "a@b.c", ""},
                     {"a@b.c,", tova_false, 0, 1, "", ""},
                     {"<a@b.c>", tova_true, kUrlFlags, 2, "", "a@b.c>"},
                 });
}

TEST(InetMsgScanners, ScanParameter)
{
    struct Case {
        const char* text;
        tova_bool eof;
        int32_t result;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"text/html; charset=utf-8", tova_true, 0, "charset", "utf-8"},
        {"multipart/mixed; boundary=\"a b\"; x=y", tova_true, 0, "boundary", "\"a b\""},
        {"; q=1", tova_true, 0, "q", "1"},
        {"text; a=b (c);x", tova_true, 0, "a", "b"},
        {"text/html", tova_true, 2, "", ""},
        {"text/html", tova_false, 1, "", ""},
        {"text/html;", tova_false, 1, "", ""},
        {"text//html; a=b", tova_true, 2, "", ""},
        {"text; a", tova_true, 2, "", ""},
        {"text; a b", tova_true, 2, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        tova_slice ss[3] = {{text.data(), int32_t(text.size())}, {nullptr, 0}, {nullptr, 0}};
        EXPECT_EQ(TInetMsgTokenizer_ScanParameter(ss, c.eof, 0), c.result);
        if (c.result == 0) {
            EXPECT_EQ(Str(ss[2]), c.name);
            EXPECT_EQ(Str(ss[1]), c.value);
        }
    }
}

TEST(InetMsgScanners, ScanHeaderField)
{
    struct Case {
        const char* text;
        tova_bool eof;
        int32_t flags;
        int32_t result;
        const char* name;
        const char* value;
        const char* rest;
    };
    const Case cases[] = {
        {"Subject: hi\r\n there\r\nX", tova_false, 0, 0, "Subject", " hi\r\n there", "X"},
        {"A:b\nC", tova_false, 0, 0, "A", "b", "C"},
        {"A:b\nC\r\nD", tova_false, TOVA_INETMSG_F_STRICT, 2, "", "", "D"},
        {"A:b\r", tova_false, 0, 1, "", "", ""},
        {"A:b\r\n", tova_false, 0, 1, "", "", ""},
        {"A:b", tova_true, 0, 2, "", "", ""},
        {"no colon\r\nB:1", tova_true, 0, 2, "", "", "B:1"},
        {"bad\n x\r\nB", tova_true, 0, 2, "", "", "B"},
        {"bad\n x\r\nB", tova_true, TOVA_INETMSG_F_STRICT, 2, "", "", " x\r\nB"},
        {"A:\x01rest\r\nB", tova_true, 0, 2, "", "", "B"},
        {"A:\x80\r\nB", tova_true, 0, 2, "", "", "B"},
        {"A:\x80\r\nB", tova_true, TOVA_INETMSG_F_8BIT, 0, "A", "\x80", "B"},
        {"\r\nbody", tova_true, 0, 0, "", "", "\r\nbody"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        tova_slice ss[3] = {{text.data(), int32_t(text.size())}, {nullptr, 0}, {nullptr, 0}};
        EXPECT_EQ(TInetMsgTokenizer_ScanHeaderField(ss, c.eof, c.flags), c.result);
        if (c.result == 0) {
            EXPECT_EQ(Str(ss[2]), c.name);
            EXPECT_EQ(Str(ss[1]), c.value);
        }
        if (c.result != 1) {
            EXPECT_EQ(Str(ss[0]), c.rest);
        }
    }
}

// ---- Tokenizer -------------------------------------------------------------------------

class InetMsgTokenizerTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        InetMsgTokenizer_Initialize(&fClass);
    }

    // The tokens as "type:text" (fields "type:name=value"), text tokens of one
    // kind that follow each other joined, since where they are cut depends on
    // what had arrived.
    std::vector<std::string> Tokens(const std::string& text, const std::vector<size_t>& prefixes, int32_t flags = 0,
                                    int32_t* out_result = nullptr)
    {
        fClass.fFlags = flags;
        TInetMsgTokenizer tokenizer{};
        EXPECT_TRUE(TTokenizer_Initialize(&tokenizer.fBase, &fClass.fBase));
        std::vector<std::string> out;
        int32_t last_type = -2;
        const int32_t r = ReadGrowing(&tokenizer.fBase, text, prefixes, 0, [&](TReaderToken* t) {
            auto* token = reinterpret_cast<TInetMsgToken*>(t);
            const int32_t type = t->fID;
            const std::string whole = Str(t->fWhole);
            if (type == TOVA_MIMEMSGTKN_TYPE_FIELD || type == TOVA_MIMEMSGTKN_TYPE_LAST_FIELD) {
                out.push_back(std::to_string(type) + ":" + Str(token->fName) + "=" + Str(token->fValue));
                // The owner pushes the boundary a field declares.
                tova_slice ss[3] = {token->fValue, {nullptr, 0}, {nullptr, 0}};
                while (TInetMsgTokenizer_ScanParameter(ss, tova_true, 0) == TOVA_INETMSG_FOUND) {
                    if (Str(ss[2]) == "boundary") {
                        EXPECT_TRUE(TInetMsgTokenizer_PushBoundary(&tokenizer, ss[1].s, ss[1].len));
                    }
                }
            } else if (type == last_type && (type == 2 || type == 4 || type == 6)) {
                out.back() += whole;
            } else {
                std::string shown = std::to_string(type) + ":" + whole;
                if (type == TOVA_MIMEMSGTKN_TYPE_DELIMITER || type == TOVA_MIMEMSGTKN_TYPE_CLOSE_DELIMITER)
                    shown += "|" + Str(token->fName);
                out.push_back(shown);
            }
            last_type = type;
            return TOVA_SINK_TAKEN;
        });
        if (out_result)
            *out_result = r;
        TTokenizer_CallTidy(&tokenizer.fBase);
        return out;
    }

    TInetMsgTokenizerClass fClass{};
};

TEST_F(InetMsgTokenizerTest, MessagesInEverySplit)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> tokens;
    };
    const std::string ct = "Content-Type: multipart/mixed; boundary=XX\r\n";
    const Case cases[] = {
        {"single body",
         "From: a@b\r\nTo: c\r\n\r\nHello\r\n",
         {"0:From= a@b", "1:To= c", "4:Hello\r\n"}},
        {"folded field and skipped line",
         "bad line\r\nSubject: a\r\n b\r\n\r\nx",
         {"1:Subject= a\r\n b", "4:x"}},
        {"empty header block", "\r\nbody", {"1:=", "4:body"}},
        {"body after an empty header block starts with an empty line", "\r\n\r\nbody", {"1:=", "4:\r\nbody"}},
        {"multipart",
         ct + "\r\npre\r\n--XX\r\nA: 1\r\n\r\npart1\r\n--XX\r\n\r\npart2\r\n--XX--\r\nepi",
         {"1:Content-Type= multipart/mixed; boundary=XX", "2:\r\npre", "3:\r\n--XX\r\n|XX", "1:A= 1", "4:part1",
          "3:\r\n--XX\r\n|XX", "1:=", "4:part2", "5:\r\n--XX--|XX", "6:\r\nepi"}},
        {"close delimiter in the preamble and look-alike lines",
         ct + "\r\n--XX--\r\n--XX \r\n\r\nb\r\n--XX more\r\n--XX-- \r\n",
         {"1:Content-Type= multipart/mixed; boundary=XX", "2:\r\n--XX--", "3:\r\n--XX \r\n|XX", "1:=", "4:b\r\n--XX more",
          "5:\r\n--XX-- |XX", "6:\r\n"}},
        {"empty line then delimiter",
         "Content-Type: multipart/mixed; boundary=XX\r\n\r\n--XX\r\n\r\nx\r\n--XX--",
         {"1:Content-Type= multipart/mixed; boundary=XX", "3:\r\n--XX\r\n|XX", "1:=", "4:x",
          "5:\r\n--XX--|XX"}},
        {"nested multipart",
         ct + "\r\n--XX\r\nContent-Type: multipart/alternative; boundary=YY\r\n\r\n--YY\r\n\r\nin\r\n--YY--\r\n"
              "after inner\r\n--XX\r\n\r\nlast\r\n--XX--",
         {"1:Content-Type= multipart/mixed; boundary=XX", "3:\r\n--XX\r\n|XX",
          "1:Content-Type= multipart/alternative; boundary=YY", "3:\r\n--YY\r\n|YY", "1:=", "4:in",
          "5:\r\n--YY--|YY", "4:\r\nafter inner", "3:\r\n--XX\r\n|XX", "1:=", "4:last", "5:\r\n--XX--|XX"}},
    };
    for (const Case& c : cases) {
        for (const std::vector<size_t>& feeding : FeedingsOf(c.text)) {
            SCOPED_TRACE(std::string(c.name) + " fed at " + (feeding.empty() ? "once" : std::to_string(feeding[0])) +
                         " in " + std::to_string(feeding.size()));
            int32_t result = 0;
            EXPECT_EQ(Tokens(c.text, feeding, 0, &result), c.tokens);
            EXPECT_EQ(result, TOVA_READER_END);
        }
    }
}

TEST_F(InetMsgTokenizerTest, StrictLineBreaks)
{
    // A lone LF ends no line when strict: the field and what follows it up
    // to the next CR LF are skipped.
    EXPECT_EQ(Tokens("A: 1\nB: 2\r\n\r\nx", {}, TOVA_INETMSG_F_STRICT),
              (std::vector<std::string>{"1:=", "4:x"}));
    EXPECT_EQ(Tokens("A: 1\nB: 2\r\n\r\nx", {}, 0), (std::vector<std::string>{"0:A= 1", "1:B= 2", "4:x"}));
}

TEST_F(InetMsgTokenizerTest, SkipHeaderStartsAtTheBody)
{
    TInetMsgTokenizer tokenizer{};
    ASSERT_TRUE(TTokenizer_Initialize(&tokenizer.fBase, &fClass.fBase));
    ASSERT_TRUE(TInetMsgTokenizer_PushBoundary(&tokenizer, "B", 1));
    TInetMsgTokenizer_SkipHeader(&tokenizer);
    std::vector<std::string> out;
    ReadGrowing(&tokenizer.fBase, "--B\r\n\r\nx\r\n--B--", {}, 0, [&](TReaderToken* t) {
        out.push_back(std::to_string(t->fID) + ":" + Str(t->fWhole));
        return TOVA_SINK_TAKEN;
    });
    EXPECT_EQ(out, (std::vector<std::string>{"3:--B\r\n", "1:\r\n", "4:x", "5:\r\n--B--"}));
    TTokenizer_CallTidy(&tokenizer.fBase);
}

TEST_F(InetMsgTokenizerTest, BoundaryStackGrowsPastTheInlineSlots)
{
    TInetMsgTokenizer tokenizer{};
    ASSERT_TRUE(TTokenizer_Initialize(&tokenizer.fBase, &fClass.fBase));
    const std::string names = "abcdefghijklmnopqrstuvwxyz";
    for (char ch : names)
        ASSERT_TRUE(TInetMsgTokenizer_PushBoundary(&tokenizer, &ch, 1));
    EXPECT_EQ(tokenizer.fStack.fExtraCapacity, 32);
    for (int32_t n = 0; n < int32_t(names.size()); ++n) {
        const TFixedString fixed = TInetMsgTokenizer_NthBoundary(&tokenizer, n);
        ASSERT_NE(fixed, tova_handle_nil);
        EXPECT_TRUE(TFixedString_EqualsSS(fixed, &names[names.size() - 1 - size_t(n)], 1));
    }
    EXPECT_EQ(TInetMsgTokenizer_NthBoundary(&tokenizer, int32_t(names.size())), tova_handle_nil);
    TInetMsgTokenizer_PopBoundary(&tokenizer);
    EXPECT_TRUE(TFixedString_EqualsSS(TInetMsgTokenizer_NthBoundary(&tokenizer, 0), "y", 1));
    // Tidying releases what is left, the extra stack with it.
    TTokenizer_CallTidy(&tokenizer.fBase);
}

TEST_F(InetMsgTokenizerTest, PushFailsCleanlyWithoutMemory)
{
    TInetMsgTokenizer tokenizer{};
    ASSERT_TRUE(TTokenizer_Initialize(&tokenizer.fBase, &fClass.fBase));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(TInetMsgTokenizer_PushBoundary(&tokenizer, "inline", 6 - i));
    Tova2FailEachAllocation([&] { return TInetMsgTokenizer_PushBoundary(&tokenizer, "fifth", 5) != 0; },
                            [&] { EXPECT_EQ(tokenizer.fStack.fDepth, 4); });
    TTokenizer_CallTidy(&tokenizer.fBase);
}

TEST_F(InetMsgTokenizerTest, EmptyBoundaryPushesNothing)
{
    TInetMsgTokenizer tokenizer{};
    ASSERT_TRUE(TTokenizer_Initialize(&tokenizer.fBase, &fClass.fBase));
    TovaExpectAsserts asserts;
    EXPECT_TRUE(TInetMsgTokenizer_PushBoundary(&tokenizer, "x", 0));
    EXPECT_EQ(tokenizer.fStack.fDepth, 0);
    TTokenizer_CallTidy(&tokenizer.fBase);
}

}  // namespace
