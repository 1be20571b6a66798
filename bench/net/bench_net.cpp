// The communication-speed simulation on a loopback connection: after an
// adjustment to 9,600 bit/s, 20,000 bytes should take 20,000 x 8 / 9,600 =
// 16.67 s of wall time. Reported as counters: the wall time, the target and
// the deviation in percent (within 3 % is the goal).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "application/win32/sk3atx/net/sk3atx_CommSpeed.h"
#include "application/win32/sk3atx/net/sk3atx_Socket.h"

namespace {

constexpr int kRate = 9600;
constexpr int kMeasuredBytes = 1000;
constexpr int kTransferBytes = 20000;

struct Connection {
    int server = -1;
    int peer = -1;
    int32_t client = -1;
    Connection()
    {
        server = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(server, 1);
        socklen_t length = sizeof address;
        getsockname(server, reinterpret_cast<sockaddr*>(&address), &length);
        client = tovaTCPOpenPeer();
        tova_net_addr to{};
        to.fKind = 4;
        to.fAddress[0] = 127;
        to.fAddress[3] = 1;
        (void)tovaTCPConnectPeer(client, &to, ntohs(address.sin_port));
        peer = accept(server, nullptr, nullptr);
        while (tovaTCPIsConnectedPeer(client) != 1) {
        }
    }
    ~Connection()
    {
        (void)tovaTCPClosePeer(client);
        close(peer);
        close(server);
    }
    // Reads exactly `bytes` through the read peer.
    void ReadAll(int bytes)
    {
        char buffer[65536];
        for (int got = 0; got < bytes;) {
            if (tovaTCPCanReadWritePeer(client, 1) != 1)
                continue;
            const int32_t n = tovaTCPReadPeer(client, buffer, sizeof buffer);
            if (n <= 0)
                return;
            got += n;
        }
    }
};

void BM_SimulatedTransfer(benchmark::State& state)
{
    CCommOverloadAdjust adjust;
    CCommOverloadAdjust_Construct(&adjust, nullptr);
    CCommOverloadAdjust_OnStartBrowser(&adjust);
    Connection connection;
    const std::string data(kTransferBytes, 'd');
    double seconds = 0;
    for (auto _ : state) {
        // Adjust on the first block of a page, then simulate.
        (void)CCommOverloadAdjust_Adjust(&adjust, "http://127.0.0.1/", kRate);
        (void)!send(connection.peer, data.data(), kMeasuredBytes, 0);
        connection.ReadAll(kMeasuredBytes);
        (void)CCommOverloadAdjust_SetMode(&adjust, 1);

        const auto start = std::chrono::steady_clock::now();
        std::thread sender([&] { (void)!send(connection.peer, data.data(), data.size(), 0); });
        connection.ReadAll(kTransferBytes);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        sender.join();
        state.SetIterationTime(seconds);
        (void)CCommOverloadAdjust_SetMode(&adjust, 0);
    }
    const double target = kTransferBytes * 8.0 / kRate;
    state.counters["wall_s"] = seconds;
    state.counters["target_s"] = target;
    state.counters["deviation_pct"] = (seconds - target) / target * 100.0;
    CCommOverloadAdjust_Destruct(&adjust);
}
BENCHMARK(BM_SimulatedTransfer)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
