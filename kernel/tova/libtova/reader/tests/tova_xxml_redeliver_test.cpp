// Markup tokenizer under a handler that stops: the stopped token is cut again the
// same, and the rest of the stream does not change.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "reader_test_support.h"
#include "tova/libtova/reader/tova_xxmltokenizer.h"

namespace {

struct StopHandler {
    TReaderHandler fBase;
    TXXMLTokenizer* fTokenizer;
    std::vector<std::string>* fTokens;
    int32_t fStopAt;  // index of the delivery to stop once, -1 never
    int32_t fDelivered;
};

int32_t StopHandleToken(TReaderHandler* handler, TReaderToken* token, void* /*user_data*/)
{
    auto* h = reinterpret_cast<StopHandler*>(handler);
    const TXXMLToken& t = *reinterpret_cast<TXXMLToken*>(token);
    h->fTokens->push_back(DumpToken(t, TOVA_TKNZ_E_OK, h->fTokenizer->fError));
    if (h->fDelivered++ == h->fStopAt)
        return TOVA_HANDLER_STOP;
    return TOVA_HANDLER_OK;
}

// Every delivered token of `text` (fed whole), stopping once at delivery `stop_at`.
// After the stop the input is re-pointed at a copy of the text, as an owner whose
// buffer moved would do: the read offset, not the address, carries the position.
std::vector<std::string> Deliveries(const std::string& text, int32_t stop_at)
{
    TXXMLTokenizerClass cls;
    HTMLTokenizer_Initialize(&cls);
    TXXMLTokenizer tz{};
    EXPECT_TRUE(TTokenizer_Init(&tz.fBase, &cls.fBase));
    tz.fRawDetect = 1;

    std::vector<std::string> tokens;
    TReaderHandlerClass handler_class;
    TReaderHandlerClass_Init(&handler_class, StopHandleToken);
    StopHandler handler{{}, &tz, &tokens, stop_at, 0};
    TReaderHandler_Init(&handler.fBase, &handler_class);
    TReader reader;
    TReader_Init(&reader, &tz.fBase, &handler.fBase, nullptr);

    auto first = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(first.get(), text.data(), text.size());
    auto second = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(second.get(), text.data(), text.size());
    TReaderInput input;
    TReaderInput_Initialize(&input, first.get(), int32_t(text.size()), -1, tova_true);
    int32_t result = TReader_Parse(&reader, &input, -1);
    if (stop_at >= 0) {
        EXPECT_EQ(result, TOVA_READER_CONTINUE);
        std::memset(first.get(), 0, text.size());
        TReaderInput_Update(&input, second.get(), int32_t(text.size()), tova_true);
        result = TReader_Parse(&reader, &input, -1);
    }
    EXPECT_EQ(result, TOVA_READER_DONE);
    TReaderInput_Finalize(&input);
    TReader_Tidy(&reader);
    TTokenizer_Tidy(&tz.fBase);
    HTMLTokenizer_Finalize(&cls);
    return tokens;
}

struct RedeliverRow {
    const char* fName;
    const char* fInput;
    const char* fTokens;  // the deliveries without a stop
};

void PrintTo(const RedeliverRow& row, std::ostream* os) { *os << row.fName; }

const RedeliverRow kRedeliverRows[] = {
    {"Script", "<script>a<b>&amp;</script><b>", "start(script) text\"a\" text\"<b>&amp;\" end(script) start(b)"},
    {"Style", "<STYLE>p{}</Style>x", "start(STYLE) text\"p{}\" end(Style) text\"x\""},
    {"Textarea", "<textarea>&lt;<i></textarea>", "start(textarea) ref(lt) text\"<i>\" end(textarea)"},
    {"Title", "<title>a</b>c</title>", "start(title) text\"a\" text\"</b>\" text\"c\" end(title)"},
    {"Plaintext", "<plaintext><b>&amp;", "start(plaintext) text\"<b>&amp;\""},
    {"RawTwice", "<script></script><style>x</style>", "start(script) end(script) start(style) text\"x\" end(style)"},
};

class RedeliverTable : public ::testing::TestWithParam<RedeliverRow> {};

// A stop at each delivery in turn: that token comes twice, everything else as before.
TEST_P(RedeliverTable, StoppedTokenComesBackTheSame)
{
    const RedeliverRow& row = GetParam();
    const std::vector<std::string> plain = Deliveries(row.fInput, -1);
    ASSERT_EQ(Joined(plain), row.fTokens);
    for (size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE("stop at " + std::to_string(i));
        std::vector<std::string> expected = plain;
        expected.insert(expected.begin() + std::ptrdiff_t(i), plain[i]);
        EXPECT_EQ(Joined(Deliveries(row.fInput, int32_t(i))), Joined(expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Markup, RedeliverTable, ::testing::ValuesIn(kRedeliverRows),
                         [](const auto& row_info) { return std::string(row_info.param.fName); });

}  // namespace
