// Second-line network peers against a loopback server: wake-ups through the
// listener, the two would-block codes, the close of each socket by its own
// end of stream, the slow mode's reads, readiness, UDP, the transfer counter.
#include <sys/ioctl.h>
#include <sys/resource.h>

#include <cerrno>
#include <cmath>
#include <string>
#include <vector>

#include "application/win32/net/hostnet_Peers.h"
#include "kernel/application/win32/sk3atx/tests/net/sk3atx_Socket_test_support.h"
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

std::vector<int32_t> gEvents;
void RecordEvent(int32_t event, int32_t argument)
{
    EXPECT_EQ(argument, 0);
    gEvents.push_back(event);
}

// Bytes waiting to be read on a socket.
int Waiting(int fd)
{
    int n = 0;
    return ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

class NetPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::QueueEnsure();
        ASSERT_EQ(tovaNetInitializePeer(), 0);
        ASSERT_NE(tova2::TCPPeer_ListenerWindow(), 0u);
        gWoken.clear();
        gSleeps.clear();
        gEvents.clear();
        tova2::CommLoad_Reset();
        tova2::TCPPeer_SetSleepProc(RecordSleep);
    }
    void TearDown() override
    {
        for (int32_t s : fOpen)
            (void)tovaTCPClosePeer(s);
        (void)tovaTCPSetWakeUpCallbackPeer(nullptr, nullptr);
        (void)sk3_tcppeer_set_CPlaneIsCnnectProc(nullptr);
        tova2::TCPPeer_SetSleepProc(nullptr);
        tova2::TCPPeer_SetFixedSockets(tova_false);
        tova2::CommLoad_Reset();
        (void)tovaNetFinalizePeer();
        EXPECT_EQ(tova2::TCPPeer_ListenerWindow(), 0u);
        (void)plat::LoopRunUntilIdle(100);  // drop late notices of closed sockets
    }
    int32_t Open()
    {
        const int32_t s = tovaTCPOpenPeer();
        EXPECT_GE(s, 0);
        fOpen.push_back(s);
        return s;
    }
    void Forget(int32_t s) { std::erase(fOpen, s); }
    // A connected socket and the server's side of it.
    int32_t ConnectedPair(TcpServer& server, int* serverSide)
    {
        const int32_t s = Open();
        const TTCPPeerAddress to = Loopback();
        const int32_t r = tovaTCPConnectPeer(s, &to, server.port());
        EXPECT_TRUE(r == 0 || r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP) << r;
        *serverSide = server.Accept();
        EXPECT_GE(*serverSide, 0);
        EXPECT_TRUE(PumpUntil([&] { return tovaTCPIsConnectedPeer(s) == 1; }));
        return s;
    }
    std::vector<int32_t> fOpen;
};

TEST_F(NetPeerTest, WouldBlockIsMinusTwoWhilePollingAndMinusThreeWithAWakeUp)
{
    TcpServer server;
    int polledPeer = -1;
    const int32_t polled = ConnectedPair(server, &polledPeer);
    char buffer[64];
    EXPECT_EQ(tovaTCPReadPeer(polled, buffer, sizeof buffer), TOVA_E_WOULDBLOCK);

    // With a wake-up procedure the connect sleeps, and readiness comes back
    // as message 0x54D through the listener window with the socket.
    EXPECT_EQ(tovaTCPSetWakeUpCallbackPeer(WakeUp, &gWoken), &WakeUp);
    const int32_t woken = Open();
    const TTCPPeerAddress to = Loopback();
    EXPECT_EQ(tovaTCPConnectPeer(woken, &to, server.port()), TOVA_E_IOSLEEP);
    ASSERT_TRUE(PumpUntil([&] { return WokenFor(woken); }));
    EXPECT_EQ(tovaTCPIsConnectedPeer(woken), 1);
    EXPECT_EQ(tovaTCPReadPeer(woken, buffer, sizeof buffer), TOVA_E_IOSLEEP);
    // The socket opened before the wake-up was set gets no notices, but its
    // would-block now reads as a sleep too.
    EXPECT_EQ(tovaTCPReadPeer(polled, buffer, sizeof buffer), TOVA_E_IOSLEEP);
    EXPECT_FALSE(WokenFor(polled));
}

TEST_F(NetPeerTest, CloseLingersOnlyAfterThatSocketReadTheEnd)
{
    TcpServer server;
    int peerA = -1;
    int peerB = -1;
    const int32_t a = ConnectedPair(server, &peerA);
    const int32_t b = ConnectedPair(server, &peerB);
    char buffer[16];

    // A reads the end of its stream, then B reads data.
    shutdown(peerA, SHUT_WR);
    ASSERT_TRUE(nettest::Readable(a, 2000));
    EXPECT_EQ(tovaTCPReadPeer(a, buffer, sizeof buffer), 0);
    ASSERT_EQ(send(peerB, "data", 4, 0), 4);
    ASSERT_TRUE(nettest::Readable(b, 2000));
    EXPECT_EQ(tovaTCPReadPeer(b, buffer, sizeof buffer), 4);

    // A still closes gracefully: what it wrote arrives, then the end.
    ASSERT_EQ(tovaTCPWritePeer(a, "bye", 3), 3);
    EXPECT_EQ(tovaTCPClosePeer(a), 0);
    Forget(a);
    std::string got;
    ssize_t n = 0;
    char drained[16];
    while (nettest::Readable(peerA, 2000) && (n = recv(peerA, drained, sizeof drained, 0)) > 0)
        got.append(drained, static_cast<size_t>(n));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(got, "bye");

    // B, in the middle of its transfer, resets the connection.
    EXPECT_EQ(tovaTCPClosePeer(b), 0);
    Forget(b);
    ASSERT_TRUE(nettest::Readable(peerB, 2000));
    while ((n = recv(peerB, drained, sizeof drained, MSG_DONTWAIT)) > 0) {
    }
    EXPECT_EQ(n, -1);
    EXPECT_EQ(errno, ECONNRESET);
}

TEST_F(NetPeerTest, SlowModeCutsReadsAndSleepsTheirDelay)
{
    TcpServer server;
    int peer = -1;
    const int32_t s = ConnectedPair(server, &peer);
    const std::string data(30000, 'x');
    ASSERT_EQ(send(peer, data.data(), data.size(), 0), static_cast<ssize_t>(data.size()));
    ASSERT_TRUE(PumpUntil([&] { return Waiting(s) == 30000; }));

    tova2::CommLoad_SetHook(RecordEvent);
    tova2::CommLoad_SetSlowMode(tova_true);
    tova2::CommLoad_SetDelay(0.75);
    std::vector<char> buffer(65536);
    EXPECT_EQ(tovaTCPReadPeer(s, buffer.data(), 65536), 10240);
    EXPECT_EQ(gSleeps, std::vector<uint32_t>{7680});
    EXPECT_EQ(gEvents, (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(tova2::CommLoad_ReadCount(), 1);
    EXPECT_EQ(tova2::CommLoad_ByteTotal(), 10240);

    // Out of slow mode and unhooked, the read takes what is there, unslept
    // and uncounted.
    tova2::CommLoad_SetSlowMode(tova_false);
    tova2::CommLoad_SetHook(nullptr);
    EXPECT_EQ(tova2::CommLoad_IsHooked(), tova_false);
    EXPECT_EQ(tovaTCPReadPeer(s, buffer.data(), 65536), 19760);
    EXPECT_EQ(gSleeps.size(), 1u);
    EXPECT_EQ(tova2::CommLoad_ByteTotal(), 10240);
}

int32_t gBearerAnswer = 0;
int32_t Bearer() { return gBearerAnswer; }

TEST_F(NetPeerTest, ReadinessOfBothDirectionsAndTheBearer)
{
    TcpServer server;
    int peer = -1;
    const int32_t s = ConnectedPair(server, &peer);
    EXPECT_EQ(tovaTCPCanReadWritePeer(s, 1), 0);
    EXPECT_EQ(tovaTCPCanReadWritePeer(s, 2), 2);
    EXPECT_EQ(tovaTCPCanReadWritePeer(s, 3), 2);
    ASSERT_EQ(send(peer, "z", 1, 0), 1);
    ASSERT_TRUE(nettest::Readable(s, 2000));
    EXPECT_EQ(tovaTCPCanReadWritePeer(s, 1), 1);
    EXPECT_EQ(tovaTCPCanReadWritePeer(s, 2), 2) << "asked for writing only";
    EXPECT_EQ(tovaTCPCanReadWritePeer(s, 5), 3);

    // While the bearer is not up no connection counts, not even this one.
    EXPECT_EQ(sk3_tcppeer_set_CPlaneIsCnnectProc(Bearer), &Bearer);
    gBearerAnswer = 1;
    EXPECT_EQ(tovaTCPIsConnectedPeer(s), 0);
    gBearerAnswer = 0;
    EXPECT_EQ(tovaTCPIsConnectedPeer(s), 1);
}

TEST_F(NetPeerTest, ARefusedConnectFailsTheConnectionTest)
{
    int port = 0;
    {
        TcpServer closed;  // a port that nobody listens on once it is gone
        port = closed.port();
    }
    const int32_t s = Open();
    const TTCPPeerAddress to = Loopback();
    (void)tovaTCPConnectPeer(s, &to, port);
    EXPECT_TRUE(PumpUntil([&] { return tovaTCPIsConnectedPeer(s) == -1; }));
    TTCPPeerAddress v6 = Loopback();
    v6.fKind = 6;
    EXPECT_EQ(tovaTCPConnectPeer(Open(), &v6, port), TOVA_E_GENERIC);
    EXPECT_EQ(tovaTCPClosePeer(-1), -1) << "no such socket";
}

TEST_F(NetPeerTest, OpensAnswerMinusOneWhenNoSocketCanBeMade)
{
    // The process may hold no descriptor above its lowest free one.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    const int lowest = dup(0);
    ASSERT_GE(lowest, 0);
    close(lowest);
    rlimit tight = old;
    tight.rlim_cur = static_cast<rlim_t>(lowest);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    const int32_t tcp = tovaTCPOpenPeer();
    const int32_t udp = tovaUDPOpenPeer(nullptr);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old), 0);
    EXPECT_EQ(tcp, -1);
    EXPECT_EQ(udp, -1);
}

TEST_F(NetPeerTest, DatagramsWithAndWithoutTheSender)
{
    nettest::UdpEndpoint echo;
    const int32_t s = tovaUDPOpenPeer(nullptr);
    ASSERT_GE(s, 0);
    char buffer[32];
    EXPECT_EQ(tovaUDPRecvFromPeer(s, buffer, sizeof buffer, nullptr, nullptr), TOVA_E_WOULDBLOCK);
    const TTCPPeerAddress to = Loopback();
    EXPECT_EQ(tovaUDPSendToPeer(s, "ping", 4, &to, echo.port()), 4);
    sockaddr_in from{};
    ASSERT_EQ(echo.Receive(2000, &from).size(), 4u);
    echo.SendTo({'p', 'o', 'n', 'g', '!'}, from);
    echo.SendTo({'x'}, from);
    ASSERT_EQ(tovaUDPCanReadWritePeer(s, 1), 1);
    TTCPPeerAddress sender{};
    int32_t port = 0;
    EXPECT_EQ(tovaUDPRecvFromPeer(s, buffer, sizeof buffer, &sender, &port), 5);
    EXPECT_EQ(sender.fKind, 4);
    EXPECT_EQ(sender.fAddress[0], 127);
    EXPECT_EQ(port, echo.port());
    ASSERT_EQ(tovaUDPCanReadWritePeer(s, 1), 1);
    EXPECT_EQ(tovaUDPRecvFromPeer(s, buffer, sizeof buffer, nullptr, nullptr), 1);
    EXPECT_EQ(tovaUDPClosePeer(s), 0);
}

// ---- The first BREK05 handsets' fixed sockets ------------------------------------------

int ReceiveBufferOf(int32_t socket)
{
    int size = 0;
    socklen_t length = sizeof size;
    return getsockopt(socket, SOL_SOCKET, SO_RCVBUF, &size, &length) == 0 ? size : -1;
}

TEST_F(NetPeerTest, FixedSocketsTakeTheirOwnBuffersAndAlwaysReportReadiness)
{
    tovaTCPSetBuffSizePeer(4096, 4096);
    const int before = plat::net::SelectCount();
    const int32_t set = Open();
    EXPECT_EQ(plat::net::SelectCount(), before) << "no wake-up: not watched";
    tova2::TCPPeer_SetFixedSockets(tova_true);
    const int32_t fixed = Open();
    EXPECT_EQ(plat::net::SelectCount(), before + 1);
    // The system doubles what it is asked for.
    EXPECT_LT(ReceiveBufferOf(set), tova2::kTCPPeer_FixedBufferBytes);
    EXPECT_GE(ReceiveBufferOf(fixed), tova2::kTCPPeer_FixedBufferBytes);
    tovaTCPSetBuffSizePeer(65536, 65536);
}

TEST_F(NetPeerTest, FixedSocketsAnswerAConnectionUnderWayWithMinusThreeAndIgnoreTheBearer)
{
    // A listener that takes one connection and drops the others' handshakes:
    // their connects stay under way.
    TcpServer server(0);
    tova2::TCPPeer_SetFixedSockets(tova_true);
    EXPECT_EQ(sk3_tcppeer_set_CPlaneIsCnnectProc(Bearer), &Bearer);
    gBearerAnswer = 1;
    const TTCPPeerAddress to = Loopback();
    std::vector<int32_t> answers;
    for (int i = 0; i < 4; ++i) {
        const int32_t s = Open();
        (void)tovaTCPConnectPeer(s, &to, server.port());
        if (i == 0) {
            EXPECT_TRUE(PumpUntil([&] { return tovaTCPIsConnectedPeer(s) == 1; }));
        }
        answers.push_back(tovaTCPIsConnectedPeer(s));
    }
    gBearerAnswer = 0;
    EXPECT_EQ(answers.front(), 1) << "the bearer is not asked";
    EXPECT_EQ(answers.back(), TOVA_E_IOSLEEP);
    for (int32_t a : answers)
        EXPECT_TRUE(a == 1 || a == TOVA_E_IOSLEEP) << a;

    // The same test of the newest handsets' peers polls and answers 0.
    tova2::TCPPeer_SetFixedSockets(tova_false);
    const int32_t polled = Open();
    (void)tovaTCPConnectPeer(polled, &to, server.port());
    EXPECT_EQ(tovaTCPIsConnectedPeer(polled), 0);
}

TEST_F(NetPeerTest, AFixedSocketsWriteThatWouldBlockAnswersMinusThree)
{
    TcpServer server;
    tova2::TCPPeer_SetFixedSockets(tova_true);
    int peer = -1;
    const int32_t s = ConnectedPair(server, &peer);
    const std::vector<char> block(65536, 'x');
    int32_t result = 0;
    for (int i = 0; i < 4096 && result >= 0; ++i)
        result = tovaTCPWritePeer(s, block.data(), int32_t(block.size()));
    EXPECT_EQ(result, TOVA_E_IOSLEEP);
    EXPECT_EQ(tovaTCPWritePeer(-1, "x", 1), TOVA_E_GENERIC);
}

TEST(CommLoadTest, DelayPerByteAndTheCountsItNeeds)
{
    tova2::CommLoad_Reset();
    // Without a hook nothing is counted.
    tova2::CommLoad_CountBytes(500);
    EXPECT_EQ(tova2::CommLoad_ByteTotal(), 0);
    // A measurement that counted nothing has no delay (the formula would
    // divide by 0); neither has a rate of 0.
    EXPECT_LT(tova2::CommLoad_ComputeDelay(0.0, 9600), 0.0);
    tova2::CommLoad_SetHook(RecordEvent);
    tova2::CommLoad_CountBytes(1000);
    EXPECT_LT(tova2::CommLoad_ComputeDelay(2.0, 0), 0.0);
    // 1,000 bytes at 9,600 bit/s in 2 ms: 8000 / 9600 - 2 / 1000.
    EXPECT_NEAR(tova2::CommLoad_ComputeDelay(2.0, 9600), 0.831333, 1e-6);
    tova2::CommLoad_Notify(tova2::kCommLoad_LoadStart);
    tova2::CommLoad_SetDelay(0.5);
    tova2::CommLoad_SetSlowMode(tova_true);
    tova2::CommLoad_ResetCounters();
    EXPECT_EQ(tova2::CommLoad_ReadCount(), 0);
    EXPECT_EQ(tova2::CommLoad_Delay(), 0.5);
    tova2::CommLoad_Reset();
    EXPECT_EQ(tova2::CommLoad_IsHooked(), tova_false);
    EXPECT_EQ(tova2::CommLoad_IsSlowMode(), tova_false);
    EXPECT_EQ(tova2::CommLoad_Delay(), 0.0);
    tova2::CommLoad_Notify(tova2::kCommLoad_Progress);
    EXPECT_EQ(gEvents, std::vector<int32_t>{1});
    gEvents.clear();
}

}  // namespace
