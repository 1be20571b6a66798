// The MIME stream parser on a message with one long line (an encoded-word
// Subject, a parameter value, a body line), pushed in pieces of 32 bytes and
// a byte at a time, each paired with the same message pushed whole ("ratio"
// is the pieces' time over the whole's). A ratio that grows with the line's
// length means each piece reads the line again from its start.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/bench_pair.h"
#include "mime_test_util.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

enum LongLine { kSubject, kParameter, kBody, kLongLines };
const char* const kLongLineNames[kLongLines] = {"encoded-word subject", "parameter", "body line"};

std::string Message(LongLine kind, size_t length)
{
    const std::string word(length, 'Q');
    switch (kind) {
    case kSubject: return "Subject: =?UTF-8?B?" + word + "?=\r\nContent-Type: text/plain\r\n\r\nbody\r\n";
    case kParameter: return "Content-Type: text/plain; name=\"" + word + "\"\r\n\r\nbody\r\n";
    default: return "Content-Type: text/plain\r\n\r\n" + word + "\r\nend\r\n";
    }
}

// Seconds to parse the message pushed `piece` bytes at a time (0 whole);
// negative when the parse fails or its tree differs from the whole one's.
double Parse(MIMEData* tree, const std::string& bytes, int32_t piece, std::string* dump)
{
    const auto t0 = std::chrono::steady_clock::now();
    mimetest::ParseResult r = mimetest::Parse(tree, bytes, mimetest::Feed::kPush, piece);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (r.fResult != 0 || !r.fMessage) return -1;
    const std::string got = mimetest::Dump(r.fMessage);
    TMIMEData_Delete(r.fMessage);
    if (dump->empty()) *dump = got;
    return got == *dump ? seconds : -1;
}

void BM_MimePieces(benchmark::State& state)
{
    const LongLine kind = LongLine(state.range(0));
    const int32_t piece = int32_t(state.range(1));
    const std::string bytes = Message(kind, size_t(state.range(2)) * 1024);
    ScopedTovaTank tank;
    MIMEData tree{};
    if (!MIMEData_Initialize(&tree)) {
        state.SkipWithError("no tree");
        return;
    }
    state.SetLabel(kLongLineNames[kind]);
    std::string dump;
    Parse(&tree, bytes, 0, &dump);
    BenchPair(
        state, "pieces", [&] { return Parse(&tree, bytes, piece, &dump); }, "the pieces' tree differs", "whole",
        [&] { return Parse(&tree, bytes, 0, &dump); }, "the whole message's tree differs");
    MIMEData_Finalize(&tree);
}

void PieceRows(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"kind", "piece", "KB"});
    for (int64_t kind = 0; kind < kLongLines; ++kind)
        for (int64_t kb : {8, 32, 128})
            for (int64_t piece : {32, 1}) b->Args({kind, piece, kb});
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_MimePieces)->Apply(PieceRows);

}  // namespace
