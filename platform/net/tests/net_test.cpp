// Sockets and the asynchronous selection against loopback peers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/net/net.h"

namespace {

using namespace plat::net;

// One SocketNotify message, unpacked.
struct Notice {
    int socket;
    int event;
    int error;
};
// Global because a window procedure is a plain function pointer and cannot carry the fixture.
// SetUp empties it for each test.
std::vector<Notice> gNotices;

plat::LResult Listener(plat::WindowHandle window, plat::MessageId message, plat::WParam wParam, plat::LParam lParam)
{
    if (message == plat::msg::SocketNotify) {
        const auto word = static_cast<uint32_t>(lParam);
        // Undoes the packing of the selector: 0x006F0010 becomes event 0x10 and error 111.
        gNotices.push_back({static_cast<int>(wParam), static_cast<int>(word & 0xFFFF), static_cast<int>(word >> 16)});
        return 0;
    }
    return plat::WindowDefaultProcedure(window, message, wParam, lParam);
}

int CountOf(int socket, int event)
{
    int n = 0;
    for (const Notice& notice : gNotices)
        n += notice.socket == socket && notice.event == event ? 1 : 0;
    return n;
}

// Gives each test a window that records notices and a plain listening socket on a free loopback
// port, whose address is kept in to_.
class NetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gNotices.clear();
        ASSERT_TRUE(plat::WindowClassAdd("NetTestListener", Listener));
        plat::CreateInfo info;
        info.className = "NetTestListener";
        window_ = plat::WindowCreate(info);
        ASSERT_NE(window_, plat::kNoWindow);
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still 0 here, so the system chooses one and getsockname below reads it back.
        // Tests running side by side therefore do not collide.
        ASSERT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(listener_, 4), 0);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        // Bytes 1 and 2 keep their default 0, which makes this 127.0.0.1.
        to_.address[0] = 127;
        to_.address[3] = 1;
        to_.port = ntohs(address.sin_port);
    }
    void TearDown() override
    {
        // The window goes before its class, as WindowClassRemove refuses while a window of the
        // class exists.
        close(listener_);
        (void)plat::WindowDestroy(window_);
        (void)plat::WindowClassRemove("NetTestListener");
    }
    int Accept()
    {
        // The time limit makes a connection that never arrives fail the test with -1 instead of
        // blocking it in accept.
        pollfd entry{listener_, POLLIN, 0};
        return poll(&entry, 1, 2000) == 1 ? accept(listener_, nullptr, nullptr) : -1;
    }
    // Runs the loop until `done` or about 2 s passed.
    template <typename Done>
    bool Pump(Done done)
    {
        for (int i = 0; i < 200 && !done(); ++i)
            (void)plat::LoopRunFor(10);
        // Asked once more, so a condition met during the last of the 200 turns still counts.
        return done();
    }
    plat::WindowHandle window_ = plat::kNoWindow;
    int listener_ = -1;
    Endpoint to_;
};

TEST_F(NetTest, EachReadinessIsPostedOnceUntilItIsConsumed)
{
    const Socket s = TcpOpen();
    ASSERT_GE(s, 0);
    ASSERT_TRUE(SelectStart(s, window_, plat::msg::SocketNotify));
    EXPECT_EQ(TcpConnect(s, to_), kWouldBlock);
    // Report posts Connect ahead of Write, so waiting for Write covers both.
    ASSERT_TRUE(Pump([&] { return CountOf(s, kEventWrite) == 1; }));
    EXPECT_EQ(CountOf(s, kEventConnect), 1);
    const int peer = Accept();
    ASSERT_GE(peer, 0);

    ASSERT_EQ(send(peer, "abc", 3, 0), 3);
    ASSERT_TRUE(Pump([&] { return CountOf(s, kEventRead) == 1; }));
    (void)plat::LoopRunFor(50);
    // The 50 ms just run give a wrong second notice time to arrive.
    EXPECT_EQ(CountOf(s, kEventRead), 1);  // not again while unread
    char buffer[8];
    EXPECT_EQ(TcpReceive(s, buffer, 1), 1);  // two bytes left: reported again
    ASSERT_TRUE(Pump([&] { return CountOf(s, kEventRead) == 2; }));
    EXPECT_EQ(TcpReceive(s, buffer, sizeof buffer), 2);
    EXPECT_EQ(TcpReceive(s, buffer, sizeof buffer), kWouldBlock);

    // The receive that returned kWouldBlock has re-enabled reading and with it the watch for the
    // peer's close; without that call the Close notice would not come.
    close(peer);
    ASSERT_TRUE(Pump([&] { return CountOf(s, kEventClose) == 1; }));
    EXPECT_EQ(TcpReceive(s, buffer, sizeof buffer), 0);
    // Still the one from the connect, since this test sends nothing on the socket.
    EXPECT_EQ(CountOf(s, kEventWrite), 1);
    EXPECT_EQ(SelectCount(), 1);
    EXPECT_EQ(TcpClose(s, true), 0);
    // TcpClose took the socket out of the watch, with no SelectStop needed.
    EXPECT_EQ(SelectCount(), 0);
}

TEST_F(NetTest, GracefulCloseReturnsAtOnceAndStillDeliversQueuedData)
{
    const Socket s = TcpOpen();
    ASSERT_GE(s, 0);
    (void)TcpConnect(s, to_);
    const int peer = Accept();
    ASSERT_GE(peer, 0);
    // For a socket that is connecting, writable means that the connect has ended.
    ASSERT_NE(WaitReady(s, kWritable, 2000) & kWritable, 0);
    // More than the socket buffers hold while the peer does not read.
    std::string sent;
    const std::string chunk(4096, 'q');
    // At most 4096 chunks of 4096 bytes, 16 MiB; the loop normally ends earlier, when the buffers
    // are full.
    for (int i = 0; i < 4096; ++i) {
        const int n = TcpSend(s, chunk.data(), static_cast<int>(chunk.size()));
        if (n == kWouldBlock)
            break;
        ASSERT_GT(n, 0);
        // Records what was accepted, as a send may take just part of a chunk.
        sent.append(chunk, 0, static_cast<size_t>(n));
    }
    EXPECT_EQ(TcpClose(s, true), 0);
    std::string received;
    char buffer[8192];
    ssize_t n;
    pollfd entry{peer, POLLIN, 0};
    // Ends when recv returns 0 at the end of the stream. A reset in place of a graceful close
    // would give -1 and leave `received` short.
    while (poll(&entry, 1, 2000) == 1 && (n = recv(peer, buffer, sizeof buffer, 0)) > 0)
        received.append(buffer, static_cast<size_t>(n));
    EXPECT_EQ(received.size(), sent.size());
    close(peer);
}

TEST_F(NetTest, DatagramsCarryTheirSender)
{
    const Socket a = UdpOpen();
    const Socket b = UdpOpen();
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    Endpoint toB;
    toB.address[0] = 127;
    toB.address[3] = 1;
    toB.port = LocalPort(b);
    EXPECT_EQ(UdpSendTo(a, "12345", 5, toB), 5);
    // Waiting first matters because the socket does not block, and an exact match also rules out
    // kFailed.
    EXPECT_EQ(WaitReady(b, kReadable, 2000), kReadable);
    char buffer[4];
    Endpoint from;
    EXPECT_EQ(UdpReceiveFrom(b, buffer, sizeof buffer, &from), 4);  // cut to the buffer
    EXPECT_EQ(from.port, LocalPort(a));
    // The fifth byte was discarded with its datagram and does not turn up as a second one.
    EXPECT_EQ(UdpReceiveFrom(b, buffer, sizeof buffer, nullptr), kWouldBlock);
    EXPECT_EQ(UdpClose(a), 0);
    EXPECT_EQ(UdpClose(b), 0);
}

TEST_F(NetTest, OneWaitWatchesSeveralSockets)
{
    const Socket sockets[3] = {UdpOpen(), kNoSocket, UdpOpen()};
    ASSERT_GE(sockets[0], 0);
    ASSERT_GE(sockets[2], 0);
    // Starts as true to show that the call clears the flags even when nothing is ready.
    bool readable[3] = {true, true, true};
    // A timeout of 0 looks once and returns without waiting.
    EXPECT_EQ(WaitAnyReadable(sockets, 3, 0, readable), 0);
    EXPECT_FALSE(readable[0] || readable[1] || readable[2]);
    Endpoint toLast;
    toLast.address[0] = 127;
    toLast.address[3] = 1;
    toLast.port = LocalPort(sockets[2]);
    EXPECT_EQ(UdpSendTo(sockets[0], "x", 1, toLast), 1);
    EXPECT_EQ(WaitAnyReadable(sockets, 3, 2000, readable), 1);
    EXPECT_FALSE(readable[0]);
    EXPECT_FALSE(readable[1]) << "a missing socket is passed over";
    EXPECT_TRUE(readable[2]);
    EXPECT_EQ(UdpClose(sockets[0]), 0);
    EXPECT_EQ(UdpClose(sockets[2]), 0);
}

}  // namespace

namespace {

// Needs no outside network: an address text is converted without a lookup, and localhost normally
// comes from the hosts file.
TEST(NetResolver, GivesTheSystemsAddressesOrItsErrorNumber)
{
    Endpoint found[4];
    int error = -1;
    // Exactly one result, because the stream hint keeps the address from being listed once per
    // socket type.
    ASSERT_EQ(ResolveHostAddresses("10.1.2.3", found, 4, &error), 1);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(found[0].address[0], 10);
    EXPECT_EQ(found[0].address[3], 3);

    const int count = ResolveHostAddresses("localhost", found, 4, &error);
    ASSERT_GE(count, 1);
    bool loopback = false;
    for (int i = 0; i < count; ++i)
        loopback = loopback || (found[i].address[0] == 127 && found[i].address[3] == 1);
    EXPECT_TRUE(loopback);

    EXPECT_EQ(ResolveHostAddresses("", found, 4, &error), kError);
    EXPECT_NE(error, 0);
}

}  // namespace
