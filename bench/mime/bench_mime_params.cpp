// The MIME generator writing a message whose Content-Type has many
// parameters, or that has many headers, paired with eight messages of an
// eighth as many ("ratio" is the one message's time over the eight's). A ratio
// near 1 is a write linear in the parameters or headers; near 8, each was
// looked up from the first.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/bench_pair.h"
#include "mime_test_util.h"
#include "package/tova/package/mime/tova_mime_gen.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

std::string MessageOfHeaders(int64_t headers)
{
    std::string text;
    for (int64_t i = 0; i < headers; ++i)
        text += "X-H" + std::to_string(i) + ": v\r\n";
    return text + "Content-Type: text/plain\r\n\r\nx\r\n";
}

std::string Message(int64_t parameters)
{
    std::string text = "Content-Type: multipart/mixed";
    for (int64_t i = 0; i < parameters; ++i)
        text += "; p" + std::to_string(i) + "=v";
    return text + "; boundary=bb\r\n\r\n--bb\r\nContent-Type: text/plain\r\n\r\nx\r\n--bb--\r\n";
}

// Bytes the generator wrote for the message, drained after every run; empty
// when a run failed.
std::string Write(TStreamClass* pipes, TMIMEData message)
{
    TMIMEGenerator generator = TNmlGenerator_New();
    THStream pipe = THStream_NewPipe(pipes, 65536);
    std::string out;
    int32_t r = -1;
    if (generator && pipe && TNmlGenerator_SetData(generator, message)) {
        TNmlGenerator_SetStream(generator, pipe);
        r = TOVA_E_WOULDBLOCK;
        for (int i = 0; i < 1000000 && r == TOVA_E_WOULDBLOCK; ++i) {
            r = TNmlGenerator_Run(generator);
            const int32_t n = THStream_Available(pipe);
            std::string chunk(size_t(n), '\0');
            int32_t read = 0;
            THStream_Read(pipe, chunk.data(), n, &read);
            out += chunk;
        }
    }
    if (pipe) {
        THStream_PipeRelease(pipe);
        THStream_Delete(pipe);
    }
    if (generator)
        TNmlGenerator_Delete(generator);
    return r == 0 ? out : std::string();
}

// Seconds to write each message `times` times over; negative when a write failed.
double WriteTimes(TStreamClass* pipes, TMIMEData message, int times)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < times; ++i)
        if (Write(pipes, message).empty())
            return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void WritePair(benchmark::State& state, std::string (*message)(int64_t))
{
    const int64_t count = state.range(0);
    ScopedTovaTank tank;
    MIMEData tree{};
    if (!MIMEData_Initialize(&tree)) {
        state.SkipWithError("no tree");
        return;
    }
    TStreamClass pipes{};
    PipeStreamClass_Initialize(&pipes);
    mimetest::ParseResult whole = mimetest::Parse(&tree, message(count), mimetest::Feed::kPush, 0);
    mimetest::ParseResult eighth = mimetest::Parse(&tree, message(count / 8), mimetest::Feed::kPush, 0);
    if (whole.fResult == 0 && eighth.fResult == 0 && whole.fMessage && eighth.fMessage)
        BenchPair(
            state, "one", [&] { return WriteTimes(&pipes, whole.fMessage, 1); }, "the message was not written",
            "eight", [&] { return WriteTimes(&pipes, eighth.fMessage, 8); }, "the small message was not written");
    else
        state.SkipWithError("the message did not parse");
    if (whole.fMessage)
        TMIMEData_Delete(whole.fMessage);
    if (eighth.fMessage)
        TMIMEData_Delete(eighth.fMessage);
    PipeStreamClass_Finalize(&pipes);
    MIMEData_Finalize(&tree);
}

void BM_MimeParameters(benchmark::State& state) { WritePair(state, Message); }

void BM_MimeHeaders(benchmark::State& state) { WritePair(state, MessageOfHeaders); }

BENCHMARK(BM_MimeHeaders)
    ->ArgNames({"headers"})
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(8000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_MimeParameters)
    ->ArgNames({"parameters"})
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(8000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
