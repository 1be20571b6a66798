// The HTML tokenizer on one long token (text, a line of text, an attribute
// value, a tag of many attributes, a comment, an inline script) arriving whole,
// in 4 KB pieces and a byte at a time, read as the HTML parser reads its
// content: the reader runs over the bytes not yet consumed each time more
// arrive, and a text that may go on in later bytes waits for them.
//
// BM_Arrival pairs each way of arriving with the whole arrival in turn
// ("ratio" is its time over the whole one's); BM_ArrivalGrowth times a byte at
// a time at 64 KB, 256 KB and 1 MB, where "ns/byte" stays flat when nothing is
// read again from the token's start.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/bench_pair.h"
#include "long_tokens.h"
#include "tova/libtova/reader/tova_xxmltokenizer.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// The parser's rule: a text token that the bytes so far end is not handed on
// before what follows it has come.
struct WaitingHandler {
    TReaderHandler fBase;
    TReaderInput* fInput;
    int64_t fTokens;
};

int32_t HandleToken(TReaderHandler* handler, TReaderToken* token, void*)
{
    auto* h = reinterpret_cast<WaitingHandler*>(handler);
    if (token->fType == TOVA_XXML_TOKEN_TEXT && !TReaderInput_HasEOF(h->fInput)) {
        const char* end = TReaderInput_Unread(h->fInput) + TReaderInput_UnreadLength(h->fInput);
        const char* after = token->fWhole.s + token->fWhole.len;
        if (after >= end || (*after != '<' && *after != '&'))
            return TOVA_HANDLER_STOP;
    }
    ++h->fTokens;
    return TOVA_HANDLER_OK;
}

struct Tokenizer {
    TXXMLTokenizerClass fClass;
    TReaderHandlerClass fHandlerClass;
    Tokenizer()
    {
        HTMLTokenizer_Initialize(&fClass);
        TReaderHandlerClass_Init(&fHandlerClass, HandleToken);
    }
    ~Tokenizer() { HTMLTokenizer_Finalize(&fClass); }

    int64_t fWholeTokens = -1;  // how many tokens the whole document gives

    // Seconds to read the document arriving `piece` bytes at a time (0 whole);
    // negative when it is not read to its end in as many tokens as whole.
    double Read(const std::string& doc, size_t piece)
    {
        TXXMLTokenizer tz{};
        if (!TTokenizer_Init(&tz.fBase, &fClass.fBase))
            return -1;
        tz.fRawDetect = 1;
        TReaderInput input;
        WaitingHandler handler{{}, &input, 0};
        TReaderHandler_Init(&handler.fBase, &fHandlerClass);
        TReader reader;
        TReader_Init(&reader, &tz.fBase, &handler.fBase, nullptr);
        const auto t0 = std::chrono::steady_clock::now();
        size_t consumed = 0;
        int32_t result = TOVA_READER_NEEDMORE;
        // A stop (the handler's wait for more text) waits for the next piece too.
        for (size_t have = 0; result != TOVA_READER_DONE;) {
            have = piece == 0 ? doc.size() : std::min(doc.size(), have + piece);
            const bool eof = have == doc.size();
            TReaderInput_Initialize(&input, doc.data() + consumed, int32_t(have - consumed), -1, eof);
            input.fBaseOffset = int32_t(consumed);
            result = TReader_Parse(&reader, &input, -1);
            consumed += size_t(TReaderInput_Ring(&input)->fReadOff);
            TReaderInput_Finalize(&input);
            if (result == TOVA_READER_ERROR || result == TOVA_READER_NOMEM || (eof && result != TOVA_READER_DONE))
                break;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        TReader_Tidy(&reader);
        TTokenizer_Tidy(&tz.fBase);
        if (piece == 0 && fWholeTokens < 0)
            fWholeTokens = handler.fTokens;
        return result == TOVA_READER_DONE && consumed == doc.size() && handler.fTokens == fWholeTokens ? seconds : -1;
    }
};

void BM_Arrival(benchmark::State& state)
{
    const LongToken kind = LongToken(state.range(0));
    const size_t piece = size_t(state.range(1));
    const std::string doc = LongTokenMarkup(kind, size_t(state.range(2)) * 1024);
    ScopedTovaTank tank;
    Tokenizer tokenizer;
    state.SetLabel(kLongTokenNames[kind]);
    tokenizer.Read(doc, 0);
    BenchPair(
        state, "pieces", [&] { return tokenizer.Read(doc, piece); }, "the tokens of the pieces differ", "whole",
        [&] { return tokenizer.Read(doc, 0); }, "the tokens of the whole document differ");
}

void BM_ArrivalGrowth(benchmark::State& state)
{
    const LongToken kind = LongToken(state.range(0));
    const std::string doc = LongTokenMarkup(kind, size_t(state.range(1)) * 1024);
    ScopedTovaTank tank;
    Tokenizer tokenizer;
    state.SetLabel(kLongTokenNames[kind]);
    tokenizer.Read(doc, 0);
    double seconds = 0;
    for (auto _ : state) {
        const double s = tokenizer.Read(doc, 1);
        if (s < 0) {
            state.SkipWithError("the tokens differ");
            return;
        }
        seconds += s;
        state.SetIterationTime(s);
    }
    state.counters["ns/byte"] = 1e9 * seconds / double(state.iterations()) / double(doc.size());
}

void ArrivalRows(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"kind", "piece", "KB"});
    for (int64_t kind = 0; kind < kLongTokens; ++kind)
        for (int64_t piece : {4096, 1})
            b->Args({kind, piece, 1024});
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

void GrowthRows(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"kind", "KB"});
    for (int64_t kind = 0; kind < kLongTokens; ++kind)
        for (int64_t kb : {64, 256, 1024})
            b->Args({kind, kb});
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Arrival)->Apply(ArrivalRows);
BENCHMARK(BM_ArrivalGrowth)->Apply(GrowthRows);

}  // namespace
