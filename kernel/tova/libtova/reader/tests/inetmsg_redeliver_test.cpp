// Internet-message tokenizer: a token its handler stops comes back the same on
// the next parse, and the tokens after it are those of an unstopped run.
#include <string>
#include <vector>

#include "inetmsg_test_support.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Records every token as "type|name|value|whole" (delimiter lines with the
// boundary depth seen by the handler); stops once at token `fStopAt`.
struct TStopper {
    TReaderHandler fBase;
    TInetMsgTokenizer* fTokenizer = nullptr;
    int32_t fStopAt = -1;
    std::string fStopped;  // the token as first delivered, until it comes again
    std::vector<std::string> fLines;
    std::vector<std::string> fRedelivered;  // what came right after the stop
};

int32_t Stop(TReaderHandler*, TReaderToken* token, void* user_data)
{
    auto* c = static_cast<TStopper*>(user_data);
    const auto* t = reinterpret_cast<const TInetMsgToken*>(token);
    const int32_t type = t->fBase.fType;
    std::string line = std::to_string(type) + "|" + S(t->fName) + "|" + S(t->fValue) + "|" + S(t->fBase.fWhole);
    if (type == TOVA_INETMSG_TOKEN_DELIMITER || type == TOVA_INETMSG_TOKEN_CLOSE)
        line += "@" + std::to_string(TInetMsgTokenizer_BoundaryDepth(c->fTokenizer));
    if (int32_t(c->fLines.size()) == c->fStopAt && c->fStopped.empty()) {
        c->fStopped = line;
        return TOVA_HANDLER_STOP;
    }
    if (!c->fStopped.empty() && c->fRedelivered.empty()) c->fRedelivered.push_back(line);
    c->fLines.push_back(line);
    return TOVA_HANDLER_OK;
}

struct RedeliverCase {
    const char* name;
    std::string message;
    std::vector<int32_t> kinds;  // token kinds the message must produce
    std::string pushed;          // a boundary known from outside, with the header skipped
};

void PrintTo(const RedeliverCase& c, std::ostream* os) { *os << c.name; }

const RedeliverCase kCases[] = {
    {"LastFieldThenBody",
     "From: a@b\r\nSubject: hi\r\n\r\nbody\r\n",
     {TOVA_INETMSG_TOKEN_FIELD, TOVA_INETMSG_TOKEN_LAST_FIELD, TOVA_INETMSG_TOKEN_BODY}},
    {"NestedWithEpilogues",
     "Content-Type: multipart/mixed; boundary=o\r\n\r\npre\r\n"
     "--o\r\nContent-Type: multipart/alternative; boundary=i\r\n\r\n"
     "--i\r\n\r\na\r\n--i--\r\nbetween\r\n"
     "--o\r\nX: 1\r\n\r\nlast\r\n--o--\r\ntrailer\r\n",
     {TOVA_INETMSG_TOKEN_PREAMBLE, TOVA_INETMSG_TOKEN_DELIMITER, TOVA_INETMSG_TOKEN_CLOSE,
      TOVA_INETMSG_TOKEN_EPILOGUE}},
    {"EmptyPartsBackToBack",
     "Content-Type: multipart/mixed; boundary=b\n\n--b\n--b\nX: 1\n\nx\n--b--",
     {TOVA_INETMSG_TOKEN_DELIMITER, TOVA_INETMSG_TOKEN_CLOSE}},
    {"BoundaryFromOutside",
     "--q\r\n\r\npart\r\n--q--\r\n",
     {TOVA_INETMSG_TOKEN_DELIMITER, TOVA_INETMSG_TOKEN_BODY, TOVA_INETMSG_TOKEN_CLOSE},
     "q"},
};

class InetMsgRedeliverTest : public TovaTankTest, public ::testing::WithParamInterface<RedeliverCase> {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        InetMsgTokenizer_Initialize(&fClass);
        TReaderHandlerClass_Init(&fHandlerClass, Stop);
    }

    // The whole message, or growing one byte per call; returns the last result.
    int32_t Run(const RedeliverCase& c, bool bytewise, TStopper* out)
    {
        return FeedInetMsg(fClass, fHandlerClass, c.message, bytewise, c.pushed, out, [out](TInetMsgTokenizer* t) {
            out->fLines.push_back("depth " + std::to_string(TInetMsgTokenizer_BoundaryDepth(t)));
        });
    }

    TInetMsgTokenizerClass fClass;
    TReaderHandlerClass fHandlerClass;
};

TEST_P(InetMsgRedeliverTest, StoppedTokenIsCutAgainTheSame)
{
    const RedeliverCase& c = GetParam();
    for (const bool bytewise : {false, true}) {
        SCOPED_TRACE(bytewise ? "bytewise" : "whole");
        TStopper plain;
        ASSERT_EQ(Run(c, bytewise, &plain), TOVA_READER_DONE);
        for (const int32_t kind : c.kinds) {
            const std::string prefix = std::to_string(kind) + "|";
            bool seen = false;
            for (const std::string& line : plain.fLines) seen = seen || line.rfind(prefix, 0) == 0;
            EXPECT_TRUE(seen) << "no token of kind " << kind;
        }
        const int32_t tokens = int32_t(plain.fLines.size()) - 1;  // the last line is the depth
        for (int32_t stop = 0; stop < tokens; ++stop) {
            SCOPED_TRACE("stopped at token " + std::to_string(stop) + ": " + plain.fLines[size_t(stop)]);
            TStopper stopped;
            stopped.fStopAt = stop;
            ASSERT_EQ(Run(c, bytewise, &stopped), TOVA_READER_DONE);
            ASSERT_EQ(stopped.fRedelivered.size(), 1u);
            EXPECT_EQ(stopped.fRedelivered[0], stopped.fStopped);
            EXPECT_EQ(stopped.fLines, plain.fLines);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Messages, InetMsgRedeliverTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RedeliverCase>& row) { return row.param.name; });

}  // namespace
