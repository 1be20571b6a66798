// The communication-speed simulation on a loopback connection: after an
// adjustment to a rate, a transfer of n bytes should take n x 8 / rate of
// wall time. Rates of 9.6k, 64k, 384k and 1M bit/s; transfers of 2,000 bytes,
// of 14,600 bytes read 1,460 at a time (one segment per read), and of 20,000
// bytes. Reported as counters: the wall time, the target, the deviation in
// percent (within 3 % is the goal; of the rows of 384k and 1M bit/s, the
// median of five) and the time over the target in milliseconds.
//
// What the simulation assumes of a loaded machine: each stream keeps to its
// own timeline, so a sleep that wakes late is made up by the stream's later
// sleeps (up to each sleep's own length; a longer delay is a stall of the
// process, which the link would not have made up either). The last sleep of a
// transfer has none after it: its late wake-up stays in the wall time. A
// transfer of one read (2,000 bytes at 1M bit/s is one sleep of 16 ms) is off
// by the scheduler's wake-up delay, which over_ms shows.
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>

#include "application/win32/sk3atx/net/sk3atx_CommLog.h"
#include "application/win32/sk3atx/net/sk3atx_CommSpeed.h"
#include "tova/libtova/testing/tova_test_tcp.h"
#include "tova/libtova/testing/tova_testing.h"
#include "application/win32/sk3atx/net/sk3atx_Socket.h"

namespace {

constexpr int kMeasuredBytes = 1000;

struct Connection {
    int server = -1;
    int peer = -1;
    int32_t client = -1;
    Connection()
    {
        uint16_t port = 0;
        server = TovaTestTCP::Listen(&port);
        client = tovaTCPOpenPeer();
        TTCPPeerAddress to{};
        to.fKind = 4;
        to.fAddress[0] = 127;
        to.fAddress[3] = 1;
        (void)tovaTCPConnectPeer(client, &to, port);
        peer = TovaTestTCP::Accept(server, 5000);
        while (tovaTCPIsConnectedPeer(client) != 1) {
        }
    }
    ~Connection()
    {
        (void)tovaTCPClosePeer(client);
        close(peer);
        close(server);
    }
    // Reads exactly `bytes` through the read peer, at most `most` per read.
    void ReadAll(int bytes, int most = 65536)
    {
        char buffer[65536];
        for (int got = 0; got < bytes;) {
            if (tovaTCPCanReadWritePeer(client, 1) != 1)
                continue;
            const int32_t n = tovaTCPReadPeer(client, buffer, most < bytes - got ? most : bytes - got);
            if (n <= 0)
                return;
            got += n;
        }
    }
};

struct Transfer {
    int fBytes;
    int fReadSize;
};
constexpr Transfer kTransfers[] = {{2000, 65536}, {14600, 1460}, {20000, 65536}};

void BM_SimulatedTransfer(benchmark::State& state)
{
    const int rate = int(state.range(0));
    const Transfer transfer = kTransfers[state.range(1)];
    CCommOverloadAdjust adjust;
    CCommOverloadAdjust_Construct(&adjust, nullptr);
    CCommOverloadAdjust_OnStartBrowser(&adjust);
    Connection connection;
    const std::string data(size_t(transfer.fBytes), 'd');
    double seconds = 0;
    for (auto _ : state) {
        // Adjust on the first block of a page, then simulate.
        (void)CCommOverloadAdjust_Adjust(&adjust, "http://127.0.0.1/", rate);
        (void)!send(connection.peer, data.data(), kMeasuredBytes, 0);
        connection.ReadAll(kMeasuredBytes);
        (void)CCommOverloadAdjust_SetMode(&adjust, 1);

        // The sender is started before the clock and let go at its start:
        // making a thread is no part of a transfer's time.
        std::atomic<bool> go = false;
        std::thread sender([&] {
            go.wait(false);
            // A read of 1,460 bytes stands for one segment: the sender sends
            // them one by one, as a link of that rate would deliver them.
            for (int sent = 0; sent < transfer.fBytes; sent += transfer.fReadSize)
                (void)!send(connection.peer, data.data() + sent,
                            size_t(std::min(transfer.fReadSize, transfer.fBytes - sent)), 0);
        });
        const auto start = std::chrono::steady_clock::now();
        go = true;
        go.notify_one();
        connection.ReadAll(transfer.fBytes, transfer.fReadSize);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        sender.join();
        state.SetIterationTime(seconds);
        (void)CCommOverloadAdjust_SetMode(&adjust, 0);
    }
    const double target = transfer.fBytes * 8.0 / rate;
    state.counters["wall_s"] = seconds;
    state.counters["target_s"] = target;
    state.counters["deviation_pct"] = (seconds - target) / target * 100.0;
    state.counters["over_ms"] = (seconds - target) * 1000.0;
    CCommOverloadAdjust_Destruct(&adjust);
}

void Rates(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> rates)
{
    b->ArgNames({"bit_s", "transfer"});
    for (int64_t rate : rates)
        for (int64_t transfer = 0; transfer < 3; ++transfer)
            b->Args({rate, transfer});
    b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_SimulatedTransfer)->Apply([](benchmark::internal::Benchmark* b) { Rates(b, {9600, 64000}); });
// A transfer of tens of milliseconds is one or two sleeps, and a single late
// wake-up on a busy machine is several per cent of it: these rows are
// repeated, and their median is the figure that counts.
BENCHMARK(BM_SimulatedTransfer)
    ->Apply([](benchmark::internal::Benchmark* b) { Rates(b, {384000, 1000000}); })
    ->Repetitions(5);

}  // namespace

namespace {

// A response of many distinct header names read into the communication log
// and formatted: the time should grow with the names, not with their square.
void BM_CommLogManyHeaderNames(benchmark::State& state)
{
    std::string header = "HTTP/1.1 200 OK\r\n";
    for (int64_t i = 0; i < state.range(0); ++i)
        header += "X-Name-" + std::to_string(i) + ": value\r\n";
    ScopedTovaTank tank;
    for (auto _ : state) {
        CPageLog* log = CPageLog_Create("http://x/", "", 1);
        (void)CPageLog_AddRequest(log);
        CPageLog_ReadResponseHeader(log, header.data(), static_cast<int32_t>(header.size()));
        TLogText text = {nullptr, 0};
        (void)CPageLog_Format(log, 1, &text);
        benchmark::DoNotOptimize(text.fLength);
        LogText_Free(&text);
        CPageLog_Delete(log);
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_CommLogManyHeaderNames)->RangeMultiplier(5)->Range(200, 25000)->Complexity();
