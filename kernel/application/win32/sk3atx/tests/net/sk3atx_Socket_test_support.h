// Loopback helpers of the network peer tests of both kernel lines: a TCP
// server, a UDP responder, a bounded message pump and an injected tick.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/tova/libssl/tova_tcp_peer.h"
#include "platform/loop/loop.h"
#include "platform/sys/time.h"

namespace nettest {

inline TTCPPeerAddress Loopback()
{
    TTCPPeerAddress address{};
    address.fKind = 4;
    address.fAddress[0] = 127;
    address.fAddress[3] = 1;
    return address;
}

inline sockaddr_in LoopbackAddress(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

inline int BoundPort(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// Waits up to `ms` for the descriptor to be readable.
inline bool Readable(int fd, int ms)
{
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, ms) == 1;
}

// A listening TCP socket on 127.0.0.1 and a free port.
class TcpServer {
public:
    explicit TcpServer(int backlog = 8)
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address = LoopbackAddress(0);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, backlog);
        port_ = BoundPort(fd_);
    }
    ~TcpServer()
    {
        for (int fd : accepted_)
            close(fd);
        close(fd_);
    }
    int port() const { return port_; }
    // The next connection, waiting up to 2 s; -1 when none came.
    int Accept()
    {
        if (!Readable(fd_, 2000))
            return -1;
        int fd = accept(fd_, nullptr, nullptr);
        if (fd >= 0)
            accepted_.push_back(fd);
        return fd;
    }

private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> accepted_;
};

// A UDP socket on 127.0.0.1 standing in for a name server.
class UdpEndpoint {
public:
    UdpEndpoint()
    {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address = LoopbackAddress(0);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        port_ = BoundPort(fd_);
    }
    ~UdpEndpoint() { close(fd_); }
    int port() const { return port_; }
    int fd() const { return fd_; }
    // One datagram within `ms`; empty when none came. `from` gets the sender.
    std::vector<uint8_t> Receive(int ms, sockaddr_in* from = nullptr)
    {
        if (!Readable(fd_, ms))
            return {};
        uint8_t buffer[1024];
        sockaddr_in sender{};
        socklen_t length = sizeof sender;
        ssize_t n = recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &length);
        if (n < 0)
            return {};
        if (from)
            *from = sender;
        return std::vector<uint8_t>(buffer, buffer + n);
    }
    void SendTo(const std::vector<uint8_t>& data, const sockaddr_in& to)
    {
        sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Dispatches messages until `done` holds or about `maxMs` passed.
inline bool PumpUntil(const std::function<bool()>& done, uint32_t maxMs = 2000)
{
    for (uint32_t waited = 0; waited < maxMs; waited += 10) {
        if (done())
            return true;
        (void)plat::LoopRunFor(10);
    }
    return done();
}

// The wake-ups the listener window delivered (the argument registered is
// &gWoken), and the sleeps of the speed simulation's reads.
inline std::vector<int32_t> gWoken;
inline void WakeUp(void* argument, int32_t socket)
{
    EXPECT_EQ(argument, &gWoken);
    gWoken.push_back(socket);
}
inline bool WokenFor(int32_t socket)
{
    for (int32_t s : gWoken)
        if (s == socket)
            return true;
    return false;
}
inline std::vector<uint32_t> gSleeps;
inline void RecordSleep(uint32_t ms) { gSleeps.push_back(ms); }

// An injected tick for the kernel's time peer.
struct FakeTick {
    static uint32_t& Now()
    {
        static uint32_t now = 1000;
        return now;
    }
    static uint32_t Source() { return Now(); }
    FakeTick() { plat::SetTickSource(&FakeTick::Source); }
    ~FakeTick() { plat::SetTickSource(nullptr); }
};

}  // namespace nettest
