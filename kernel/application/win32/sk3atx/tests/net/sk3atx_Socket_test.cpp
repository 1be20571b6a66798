// Socket peers against a loopback server: connect and wake-up, reads under
// the speed simulation, the two close modes, UDP.
#include <cerrno>
#include <cmath>

#include "application/win32/sk3atx/net/sk3atx_CommSpeed.h"
#include "application/win32/sk3atx/net/sk3atx_NetArea.h"
#include "application/win32/sk3atx/tests/net/sk3atx_Socket_test_support.h"
#include "platform/loop/window.h"
#include "platform/net/net.h"

namespace {

using nettest::Loopback;
using nettest::PumpUntil;
using nettest::TcpServer;

using nettest::gSleeps;
using nettest::gWoken;
using nettest::RecordSleep;
using nettest::WakeUp;
using nettest::WokenFor;

class SocketPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::QueueEnsure();
        ASSERT_EQ(tovaNetInitializePeer(), 0);
        ASSERT_NE(TCPPeer_ListenerWindow(), 0u);
        gWoken.clear();
        gSleeps.clear();
        CommOverload_Initialize();
        TCPPeer_SetSleepProc(RecordSleep);
    }
    void TearDown() override
    {
        for (int32_t s : fOpen)
            (void)tovaTCPClosePeer(s);
        (void)tovaTCPSetWakeUpCallbackPeer(nullptr, nullptr);
        (void)sk3_tcppeer_set_CPlaneIsCnnectProc(nullptr);
        tovaTCPSetBuffSizePeer(65536, 65536);
        TCPPeer_SetSleepProc(nullptr);
        CommOverload_Initialize();
        (void)tovaNetFinalizePeer();
        (void)plat::LoopRunUntilIdle(100);  // drop late notices of closed sockets
    }
    int32_t Open()
    {
        int32_t s = tovaTCPOpenPeer();
        EXPECT_GE(s, 0);
        fOpen.push_back(s);
        return s;
    }
    void Forget(int32_t s) { std::erase(fOpen, s); }
    // A connected socket in wake-up mode and the server's side of it.
    int32_t ConnectedPair(TcpServer& server, int* serverSide)
    {
        (void)tovaTCPSetWakeUpCallbackPeer(WakeUp, &gWoken);
        int32_t s = Open();
        TTCPPeerAddress to = Loopback();
        int32_t r = tovaTCPConnectPeer(s, &to, server.port());
        EXPECT_TRUE(r == TOVA_E_IOSLEEP || r == 0) << r;
        *serverSide = server.Accept();
        EXPECT_GE(*serverSide, 0);
        EXPECT_TRUE(PumpUntil([&] { return tovaTCPIsConnectedPeer(s) == 1; }));
        return s;
    }
    std::vector<int32_t> fOpen;
};

TEST_F(SocketPeerTest, ConnectInWakeUpModeSleepsThenWakesThroughTheListener)
{
    TcpServer server;
    (void)tovaTCPSetWakeUpCallbackPeer(WakeUp, &gWoken);
    const int32_t s = Open();
    const TTCPPeerAddress to = Loopback();
    EXPECT_EQ(tovaTCPConnectPeer(s, &to, server.port()), TOVA_E_IOSLEEP);
    ASSERT_TRUE(PumpUntil([&] { return WokenFor(s); }));
    EXPECT_EQ(tovaTCPIsConnectedPeer(s), 1);

    // Nothing to read yet: sleep, then the server's bytes wake the socket again.
    char buffer[64];
    EXPECT_EQ(tovaTCPReadPeer(s, buffer, sizeof buffer), TOVA_E_IOSLEEP);
    const int peer = server.Accept();
    ASSERT_GE(peer, 0);
    gWoken.clear();
    ASSERT_EQ(send(peer, "hello", 5, 0), 5);
    ASSERT_TRUE(PumpUntil([&] { return WokenFor(s); }));
    EXPECT_EQ(tovaTCPReadPeer(s, buffer, sizeof buffer), 5);
    EXPECT_EQ(tovaTCPWritePeer(s, "ping", 4), 4);
    ASSERT_TRUE(nettest::Readable(peer, 2000));
    EXPECT_EQ(recv(peer, buffer, sizeof buffer, 0), 4);
}

TEST_F(SocketPeerTest, ConnectionTestByMode)
{
    // A listener whose accept queue is full leaves the next connect pending.
    TcpServer full(0);
    int32_t filler = Open();
    const TTCPPeerAddress to = Loopback();
    (void)tovaTCPConnectPeer(filler, &to, full.port());
    ASSERT_TRUE(PumpUntil([&] { return tovaTCPIsConnectedPeer(filler) == 1; }));

    // Polling mode: -2 from the connect, 0 from the test while pending.
    const int32_t polled = Open();
    EXPECT_EQ(tovaTCPConnectPeer(polled, &to, full.port()), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(tovaTCPIsConnectedPeer(polled), 0);

    // Wake-up mode: -3 at once while pending.
    (void)tovaTCPSetWakeUpCallbackPeer(WakeUp, &gWoken);
    const int32_t woken = Open();
    EXPECT_EQ(tovaTCPConnectPeer(woken, &to, full.port()), TOVA_E_IOSLEEP);
    EXPECT_EQ(tovaTCPIsConnectedPeer(woken), TOVA_E_IOSLEEP);

    // A refused connect wakes the socket and then tests -1.
    int closedPort;
    {
        TcpServer gone;
        closedPort = gone.port();
    }
    const int32_t refused = Open();
    EXPECT_EQ(tovaTCPConnectPeer(refused, &to, closedPort), TOVA_E_IOSLEEP);
    ASSERT_TRUE(PumpUntil([&] { return WokenFor(refused); }));
    EXPECT_EQ(tovaTCPIsConnectedPeer(refused), -1);

    // A connect-check procedure that answers nonzero hides a connected socket.
    (void)sk3_tcppeer_set_CPlaneIsCnnectProc([]() -> int32_t { return 1; });
    EXPECT_EQ(tovaTCPIsConnectedPeer(filler), 0);
}

TEST_F(SocketPeerTest, ReadSizeAndDelayFollowTheSimulation)
{
    struct Row {
        const char* name;
        int32_t mode;
        double byteDelay;
        int32_t asked;
        int32_t expectRequest;
        std::vector<uint32_t> expectSleeps;
    };
    const Row rows[] = {
        {"off: size used whole", 0, 0.5, 65536, 65536, {}},
        {"on: cut to 10,240 and slept per byte", 1, 0.5, 65536, 10240, {500}},
        {"on without a delay: cut, no sleep", 1, 0.0, 65536, 10240, {}},
    };
    TcpServer server;
    int peer = -1;
    const int32_t s = ConnectedPair(server, &peer);
    std::vector<char> data(1000, 'x');
    std::vector<char> buffer(65536);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        gSleeps.clear();
        CommOverload_SetMode(row.mode);
        CommOverload_SetByteDelay(row.byteDelay);
        ASSERT_EQ(send(peer, data.data(), data.size(), 0), 1000);
        ASSERT_TRUE(nettest::Readable(s, 2000));
        EXPECT_EQ(tovaTCPReadPeer(s, buffer.data(), row.asked), 1000);
        EXPECT_EQ(TCPPeer_LastReadRequest(), row.expectRequest);
        EXPECT_EQ(gSleeps, row.expectSleeps);
    }
}

TEST_F(SocketPeerTest, SleepsOfAStreamAddUpToItsBytesTimesTheDelay)
{
    // Ten reads of 1,460 bytes at each rate: each sleep is whole milliseconds,
    // and together they are off the exact time by half a millisecond at most.
    struct Row {
        const char* name;
        int32_t rate;
    };
    const Row rows[] = {{"9.6 kbit/s", 9600}, {"64 kbit/s", 64000}, {"384 kbit/s", 384000}, {"1 Mbit/s", 1000000}};
    TcpServer server;
    std::vector<char> data(1460, 'x');
    std::vector<char> buffer(65536);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int peer = -1;
        const int32_t s = ConnectedPair(server, &peer);
        const double byteDelay = 8000.0 / row.rate;
        CommOverload_SetMode(1);
        CommOverload_SetByteDelay(byteDelay);
        gSleeps.clear();
        int32_t bytes = 0;
        for (int read = 0; read < 10; ++read) {
            ASSERT_EQ(send(peer, data.data(), data.size(), 0), 1460);
            ASSERT_TRUE(nettest::Readable(s, 2000));
            bytes += tovaTCPReadPeer(s, buffer.data(), int32_t(buffer.size()));
        }
        ASSERT_EQ(bytes, 14600);
        uint64_t slept = 0;
        for (uint32_t ms : gSleeps)
            slept += ms;
        const double exact = byteDelay * bytes;
        EXPECT_LE(std::abs(double(slept) - exact), 0.5);
        CommOverload_SetMode(0);
        // The next row's socket may get the same number: it starts without a carry.
        Forget(s);
        EXPECT_EQ(tovaTCPClosePeer(s), 0);
        close(peer);
    }
}

// A clock that the recorded sleeps move on by what was asked plus a lateness.
int64_t gClockNs = 0;
std::vector<double> gLateMs;
int64_t FakeClock() { return gClockNs; }
void LateSleep(uint32_t ms)
{
    gSleeps.push_back(ms);
    const double late = gSleeps.size() <= gLateMs.size() ? gLateMs[gSleeps.size() - 1] : 0.0;
    gClockNs += int64_t((ms + late) * 1e6);
}

TEST_F(SocketPeerTest, ALateWakeUpIsMadeUpByTheNextReadsOfItsStream)
{
    // Five reads of 1,000 bytes at 10 ms each; the sleeps' lateness in turn.
    struct Row {
        const char* name;
        std::vector<double> late;
        std::vector<uint32_t> expectSleeps;
    };
    const Row rows[] = {
        {"on time", {}, {10, 10, 10, 10, 10}},
        {"3 ms late once: the next sleep is 3 ms short", {3.0}, {10, 7, 10, 10, 10}},
        {"late twice: owed on by what the short sleep can give", {8.0, 8.0}, {10, 2, 8, 10, 10}},
        {"fractions add up to whole milliseconds", {0.4, 0.4, 0.4}, {10, 10, 9, 10, 10}},
        {"a stall is made up by the sleep's length only", {500.0}, {10, 10, 10, 10}},
    };
    TcpServer server;
    std::vector<char> data(1000, 'x');
    std::vector<char> buffer(65536);
    CommOverload_SetCounterProc(FakeClock);
    TCPPeer_SetSleepProc(LateSleep);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int peer = -1;
        const int32_t s = ConnectedPair(server, &peer);
        CommOverload_SetMode(1);
        CommOverload_SetByteDelay(0.01);
        gSleeps.clear();
        gLateMs = row.late;
        for (int read = 0; read < 5; ++read) {
            ASSERT_EQ(send(peer, data.data(), data.size(), 0), 1000);
            ASSERT_TRUE(nettest::Readable(s, 2000));
            ASSERT_EQ(tovaTCPReadPeer(s, buffer.data(), int32_t(buffer.size())), 1000);
        }
        EXPECT_EQ(gSleeps, row.expectSleeps);
        CommOverload_SetMode(0);
        Forget(s);
        EXPECT_EQ(tovaTCPClosePeer(s), 0);
        close(peer);
    }
    CommOverload_SetCounterProc(nullptr);
}

TEST_F(SocketPeerTest, CloseLingersOnlyAfterThatSocketReadTheEnd)
{
    TcpServer server;
    int peerA = -1;
    int peerB = -1;
    const int32_t a = ConnectedPair(server, &peerA);
    const int32_t b = ConnectedPair(server, &peerB);
    char buffer[16];

    // A's peer closes and A reads the end; B has read data.
    ASSERT_EQ(send(peerB, "data", 4, 0), 4);
    ASSERT_TRUE(nettest::Readable(b, 2000));
    EXPECT_EQ(tovaTCPReadPeer(b, buffer, sizeof buffer), 4);
    shutdown(peerA, SHUT_WR);
    ASSERT_TRUE(nettest::Readable(a, 2000));
    EXPECT_EQ(tovaTCPReadPeer(a, buffer, sizeof buffer), 0);
    EXPECT_TRUE(TCPPeer_PeerClosed(a));
    EXPECT_FALSE(TCPPeer_PeerClosed(b));

    // B's close resets although another socket just read the end.
    ASSERT_EQ(tovaTCPWritePeer(b, "unsent?", 7), 7);
    EXPECT_EQ(tovaTCPClosePeer(b), 0);
    Forget(b);
    ASSERT_TRUE(nettest::Readable(peerB, 2000));
    char drained[16];
    ssize_t n;
    while ((n = recv(peerB, drained, sizeof drained, MSG_DONTWAIT)) > 0) {
    }
    EXPECT_EQ(n, -1);
    EXPECT_EQ(errno, ECONNRESET);

    // A closes gracefully: what it wrote arrives, then the end.
    ASSERT_EQ(tovaTCPWritePeer(a, "bye", 3), 3);
    EXPECT_EQ(tovaTCPClosePeer(a), 0);
    Forget(a);
    std::string got;
    while (nettest::Readable(peerA, 2000) && (n = recv(peerA, drained, sizeof drained, 0)) > 0)
        got.append(drained, static_cast<size_t>(n));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(got, "bye");
}

TEST_F(SocketPeerTest, BufferSizesAndReadinessOfBothDirections)
{
    tovaTCPSetBuffSizePeer(32768, 16384);
    TcpServer server;
    int peer = -1;
    const int32_t s = ConnectedPair(server, &peer);
    int32_t receive = 0;
    int32_t send_ = 0;
    TCPPeer_GrantedBufferSizes(&receive, &send_);
    EXPECT_GE(receive, 32768);
    EXPECT_GE(send_, 16384);
    EXPECT_LT(receive, 65536 * 2);

    EXPECT_EQ(tovaTCPCanReadWritePeer(s, 1), 0);
    EXPECT_EQ(tovaTCPCanReadWritePeer(s, 2), 2);
    ASSERT_EQ(send(peer, "z", 1, 0), 1);
    ASSERT_TRUE(nettest::Readable(s, 2000));
    EXPECT_EQ(tovaTCPCanReadWritePeer(s, 1), 1);
    EXPECT_EQ(tovaTCPCanReadWritePeer(s, 5), 3);
}

// The host sets these before it starts the browser; a start (and an end)
// resets the network's run state but must not undo them.
TEST_F(SocketPeerTest, HostRegistrationsOutliveAStartOfTheBrowser)
{
    tovaTCPSetBuffSizePeer(32768, 16384);
    (void)sk3_tcppeer_set_CPlaneIsCnnectProc([]() -> int32_t { return 1; });
    NetArea_Reset();
    // The check answers without looking at the socket, which is not even connected.
    const int32_t s = Open();
    EXPECT_EQ(tovaTCPIsConnectedPeer(s), 0);
    int32_t receive = 0;
    int32_t send_ = 0;
    TCPPeer_GrantedBufferSizes(&receive, &send_);
    EXPECT_LT(receive, 65536 * 2);
    EXPECT_LT(send_, 65536 * 2);
}

// Only a caller that polls is held up by a readiness test; with a wake-up
// procedure the answer comes at once (the loop hears of readiness anyway),
// so that a kept-alive connection checked before each reuse costs nothing.
TEST_F(SocketPeerTest, ReadinessTestWaitsOnlyWithoutAWakeUpProcedure)
{
    TcpServer server;
    int peer = -1;
    const int32_t s = ConnectedPair(server, &peer);
    const auto elapsedMs = [&] {
        const uint32_t start = plat::TickCount();
        EXPECT_EQ(tovaTCPCanReadWritePeer(s, 1), 0);
        return plat::TickCount() - start;
    };
    EXPECT_LT(elapsedMs(), 50u);
    (void)tovaTCPSetWakeUpCallbackPeer(nullptr, nullptr);
    EXPECT_GE(elapsedMs(), 90u);
}

// The peers speak IPv4 only: an address of another kind is refused, never
// taken for the IPv4 address of its first four bytes (here 127.0.0.1,
// where a server listens), which is another host than the one named.
TEST_F(SocketPeerTest, AddressesOfAnotherKindAreRefused)
{
    TcpServer server;
    nettest::UdpEndpoint endpoint;
    for (const int32_t kind : {6, 0, 5}) {
        SCOPED_TRACE(kind);
        TTCPPeerAddress to = Loopback();
        to.fKind = kind;
        const int32_t tcp = Open();
        EXPECT_EQ(tovaTCPConnectPeer(tcp, &to, server.port()), TOVA_E_GENERIC);
        const int32_t udp = tovaUDPOpenPeer();
        ASSERT_GE(udp, 0);
        EXPECT_EQ(tovaUDPSendToPeer(udp, "query", 5, &to, endpoint.port()), TOVA_E_GENERIC);
        EXPECT_TRUE(endpoint.Receive(100).empty());
        EXPECT_EQ(tovaUDPClosePeer(udp), 0);
    }
}

TEST_F(SocketPeerTest, UdpDatagramsWithAndWithoutTheSender)
{
    const int32_t a = tovaUDPOpenPeer();
    const int32_t b = tovaUDPOpenPeer();
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const int portA = plat::net::LocalPort(a);
    const int portB = plat::net::LocalPort(b);
    ASSERT_GT(portB, 0);
    const TTCPPeerAddress to = Loopback();
    char buffer[32];
    EXPECT_EQ(tovaUDPRecvFromPeer(b, buffer, sizeof buffer, nullptr, nullptr), TOVA_E_WOULDBLOCK);

    EXPECT_EQ(tovaUDPSendToPeer(a, "first", 5, &to, portB), 5);
    EXPECT_EQ(tovaUDPCanReadWritePeer(b, 1), 1);
    EXPECT_EQ(tovaUDPRecvFromPeer(b, buffer, sizeof buffer, nullptr, nullptr), 5);

    EXPECT_EQ(tovaUDPSendToPeer(a, "second", 6, &to, portB), 6);
    EXPECT_EQ(tovaUDPCanReadWritePeer(b, 1), 1);
    TTCPPeerAddress from{};
    int32_t fromPort = 0;
    EXPECT_EQ(tovaUDPRecvFromPeer(b, buffer, sizeof buffer, &from, &fromPort), 6);
    EXPECT_EQ(from.fKind, 4);
    EXPECT_EQ(from.fAddress[0], 127);
    EXPECT_EQ(from.fAddress[3], 1);
    EXPECT_EQ(fromPort, portA);
    EXPECT_EQ(tovaUDPClosePeer(a), 0);
    EXPECT_EQ(tovaUDPClosePeer(b), 0);
}

}  // namespace
