// Internet-message tokenizer: token kinds over messages with nested multiparts,
// fed whole and one byte at a time, and the boundary stack under memory failure.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "inetmsg_test_support.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Tokens as "type|name|value" lines; pieces of one text (types 2, 4 and 6)
// that arrive in several tokens are joined, so that feeding in pieces and
// feeding whole compare equal.
struct TCollector {
    TReaderHandler fBase;
    std::vector<std::string> fLines;
    int32_t fLastType = -1;
    std::string fText;
    std::vector<int32_t> fDepths;  // the boundary depth after each token
    TInetMsgTokenizer* fTokenizer = nullptr;

    void Flush()
    {
        if (fLastType >= 0) fLines.push_back(std::to_string(fLastType) + "||" + fText);
        fLastType = -1;
        fText.clear();
    }
};

int32_t Collect(TReaderHandler*, TReaderToken* token, void* user_data)
{
    auto* c = static_cast<TCollector*>(user_data);
    const auto* t = reinterpret_cast<const TInetMsgToken*>(token);
    const int32_t type = t->fBase.fType;
    const bool text = type == 2 || type == 4 || type == 6;
    if (!(text && type == c->fLastType)) c->Flush();
    if (text) {
        c->fLastType = type;
        c->fText += S(t->fValue);
    } else {
        std::string line = std::to_string(type) + "|" + S(t->fName) + "|" + S(t->fValue);
        // Delimiter lines also show the boundary depth once the line is read.
        if (type == 3 || type == 5) line += "@" + std::to_string(TInetMsgTokenizer_BoundaryDepth(c->fTokenizer));
        c->fLines.push_back(line);
    }
    return 0;
}

class InetMsgTokenizerTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        InetMsgTokenizer_Initialize(&fClass);
        TReaderHandlerClass_Init(&fHandlerClass, Collect);
    }

    // Runs the whole message; with `bytewise` the input grows one byte per call.
    int32_t Run(const std::string& message, bool bytewise, TCollector* out, const std::string& pushed = "")
    {
        return FeedInetMsg(fClass, fHandlerClass, message, bytewise, pushed, out, [out](TInetMsgTokenizer* t) {
            out->Flush();
            out->fDepths.push_back(TInetMsgTokenizer_BoundaryDepth(t));
        });
    }

    TInetMsgTokenizerClass fClass;
    TReaderHandlerClass fHandlerClass;
};

struct MessageCase {
    const char* name;
    std::string message;
    std::vector<std::string> tokens;
    std::string pushed;  // a boundary known from outside, with the header skipped
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

const MessageCase kMessages[] = {
    {"SinglePart",
     "From: a@b\r\nSubject: hi\r\n there\r\n\r\nbody\r\n",
     {"0|From| a@b", "1|Subject| hi\r\n there", "4||\r\nbody\r\n"}},
    {"NestedMultipart",
     "From: a@b\r\n"
     "Content-Type: multipart/mixed; boundary=\"outer\"\r\n"
     "\r\n"
     "preamble\r\n"
     "--outer\r\n"
     "Content-Type: text/plain\r\n"
     "\r\n"
     "hello\r\n"
     "--outer\r\n"
     "Content-Type: multipart/alternative; boundary=inner\r\n"
     "Content-Type: multipart/mixed; boundary=ignored\r\n"
     "\r\n"
     "--inner\r\n"
     "\r\n"
     "inner one\r\n"
     "--inner--\r\n"
     "epi\r\n"
     "--outer-- \r\n"
     "trailer\r\n",
     {"0|From| a@b", "1|Content-Type| multipart/mixed; boundary=\"outer\"", "2||\r\npreamble", "3|outer|@1",
      "1|Content-Type| text/plain", "4||hello", "3|outer|@1",
      "0|Content-Type| multipart/alternative; boundary=inner", "1|Content-Type| multipart/mixed; boundary=ignored",
      "3|inner|@2", "4||inner one", "5|inner|@2", "6||\r\nepi", "5|outer|@1", "6||\r\ntrailer\r\n"}},
    {"EmptyPartAndBareLines",
     "Content-Type: multipart/mixed; boundary=b\n\n--b\n--b\nX: 1\n\nx\n--b--",
     {"1|Content-Type| multipart/mixed; boundary=b", "3|b|@1", "3|b|@1", "1|X| 1", "4||x", "5|b|@1"}},
    {"BoundaryFromOutside",
     "--q\r\n\r\npart\r\n--q--\r\n",
     {"3|q|@1", "4||part", "5|q|@1", "6||\r\n"},
     "q"},
    {"LookalikeLinesAreBody",
     "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\n--bx\r\n --b\r\n--b--x\r\n--b--\r\n",
     {"1|Content-Type| multipart/mixed; boundary=b", "3|b|@1", "4||--bx\r\n --b\r\n--b--x", "5|b|@1", "6||\r\n"}},
    {"InnerClosedThenOuterPart",
     "Content-Type: multipart/mixed; boundary=o\r\n\r\n"
     "--o\r\nContent-Type: multipart/alternative; boundary=i\r\n\r\n"
     "--i\r\n\r\na\r\n--i--\r\nbetween\r\n"
     "--o\r\n\r\nlast\r\n--o--",
     {"1|Content-Type| multipart/mixed; boundary=o", "3|o|@1", "1|Content-Type| multipart/alternative; boundary=i",
      "3|i|@2", "4||a", "5|i|@2", "6||\r\nbetween", "3|o|@1", "4||last", "5|o|@1"}},
};

class InetMsgMessageTest : public InetMsgTokenizerTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(InetMsgMessageTest, TokensWholeAndBytewise)
{
    const MessageCase& c = GetParam();
    for (bool bytewise : {false, true}) {
        TCollector collector;
        EXPECT_EQ(Run(c.message, bytewise, &collector, c.pushed), TOVA_READER_DONE) << bytewise;
        EXPECT_EQ(collector.fLines, c.tokens) << (bytewise ? "one byte at a time" : "whole");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, InetMsgMessageTest, ::testing::ValuesIn(kMessages),
                         [](const auto& row) { return std::string(row.param.name); });

// Parts nested twenty deep: the stack grows past its four inline entries in
// steps of sixteen, every level is closed, and nothing is left allocated.
std::string DeepMessage(int depth)
{
    std::string m = "Content-Type: multipart/mixed; boundary=b0\r\n\r\n";
    for (int i = 0; i < depth; ++i) {
        m += "--b" + std::to_string(i) + "\r\n";
        if (i + 1 < depth) m += "Content-Type: multipart/mixed; boundary=b" + std::to_string(i + 1) + "\r\n\r\n";
        else m += "\r\nleaf\r\n";
    }
    for (int i = depth - 1; i >= 0; --i) m += "--b" + std::to_string(i) + "--\r\n";
    return m;
}

TEST_F(InetMsgTokenizerTest, DeepNestingGrowsTheStack)
{
    const std::string message = DeepMessage(20);
    TCollector collector;
    ASSERT_EQ(Run(message, false, &collector), TOVA_READER_DONE);
    int closes = 0;
    for (const std::string& line : collector.fLines) closes += line.rfind("5|b", 0) == 0;
    EXPECT_EQ(closes, 20);
    EXPECT_NE(std::find(collector.fLines.begin(), collector.fLines.end(), "4||leaf"), collector.fLines.end());
    ASSERT_GE(collector.fLines.size(), 2u);
    EXPECT_EQ(collector.fLines[collector.fLines.size() - 2], "5|b0|@1");
    EXPECT_EQ(collector.fLines.back(), "6||\r\n");
}

TEST_F(InetMsgTokenizerTest, PushFailuresLeakNothingAndRetrySucceeds)
{
    const std::string message = DeepMessage(7);
    TCollector expected;
    ASSERT_EQ(Run(message, false, &expected), TOVA_READER_DONE);
    const int failures = TovaFailEachAllocation(
        [&] {
            TCollector collector;
            return Run(message, false, &collector) == TOVA_READER_DONE && collector.fLines == expected.fLines;
        },
        [] {});
    EXPECT_GT(failures, 0);
}

// Resumability: messages made of pieces that matter to the scanners read the
// same whole and one byte at a time, and always to the end.
TEST_F(InetMsgTokenizerTest, RandomMessagesReadTheSameInPieces)
{
    const char* const pieces[] = {"--b", "--b--", "--c", "--c--", "\r\n", "\n", "\r", " ", "\t", "X: y", ":", "text",
                                  "Content-Type: multipart/mixed; boundary=c", "(", "\""};
    std::mt19937 random(20091219);
    for (int n = 0; n < 300; ++n) {
        std::string message = n % 2 ? "Content-Type: multipart/mixed; boundary=b\r\n\r\n" : "";
        const int count = int(random() % 24);
        for (int k = 0; k < count; ++k) message += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        TCollector whole;
        TCollector bytewise;
        ASSERT_EQ(Run(message, false, &whole), TOVA_READER_DONE) << message;
        ASSERT_EQ(Run(message, true, &bytewise), TOVA_READER_DONE) << message;
        ASSERT_EQ(bytewise.fLines, whole.fLines) << message;
    }
}

TEST_F(InetMsgTokenizerTest, PushBoundaryOnlyOncePerHeader)
{
    TInetMsgTokenizer tokenizer{};
    ASSERT_TRUE(TTokenizer_Init(&tokenizer.fBase, &fClass.fBase));
    EXPECT_EQ(TInetMsgTokenizer_BoundaryDepth(&tokenizer), 0);
    EXPECT_TRUE(TInetMsgTokenizer_PushBoundary(&tokenizer, "a", 1));
    EXPECT_TRUE(TInetMsgTokenizer_PushBoundary(&tokenizer, "b", 1));
    EXPECT_EQ(tokenizer.fStack.fDepth, 1);
    TInetMsgTokenizer_StartBody(&tokenizer);
    EXPECT_EQ(tokenizer.fState, TOVA_INETMSG_S_PREAMBLE_START);
    EXPECT_EQ(TInetMsgTokenizer_BoundaryDepth(&tokenizer), 1);
    EXPECT_TRUE(TFixedString_IsEqualSS(TInetMsgTokenizer_NthBoundary(&tokenizer.fStack, 0), "a", 1));
    EXPECT_FALSE(TInetMsgTokenizer_NthBoundary(&tokenizer.fStack, 1));
    TTokenizer_Tidy(&tokenizer.fBase);
}

}  // namespace
