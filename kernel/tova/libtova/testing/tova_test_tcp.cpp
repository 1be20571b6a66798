// A library of its own, so that only programs without TCP peers of their own
// (the host layer has the real ones) link it.
#include "tova/libtova/testing/tova_test_tcp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tova/libssl/tova_tcp_peer.h"

namespace {
// The peers below run non-blocking IPv4 sockets and share this count, raised by open and lowered
// by close. A connect that cannot finish at once answers TOVA_E_IOSLEEP, and the caller then asks
// tovaTCPIsConnectedPeer until it answers 1 or -1. Reads and writes that would wait give the same
// TOVA_E_IOSLEEP, so a caller can step them in a loop.
int gOpen = 0;

// Reads errno, so it must come straight after the failed call, before anything else can change it.
// EINPROGRESS is the case of a connect under way.
int32_t WouldBlockOr(int32_t fallback) { return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINPROGRESS) ? TOVA_E_IOSLEEP : fallback; }
}  // namespace

int TovaTestTCP::OpenSockets() { return gOpen; }

extern "C" int32_t tovaTCPOpenPeer()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    ++gOpen;
    return fd;
}

extern "C" int32_t tovaTCPConnectPeer(int32_t socket, const TTCPPeerAddress* address, int32_t port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    memcpy(&to.sin_addr, address->fAddress, 4);
    to.sin_port = htons(uint16_t(port));
    if (connect(socket, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0)
        return 0;
    return WouldBlockOr(-1);
}

extern "C" int32_t tovaTCPIsConnectedPeer(int32_t socket)
{
    pollfd p{socket, POLLOUT, 0};
    if (poll(&p, 1, 0) < 0)
        return -1;
    // Tested before POLLOUT, because a refused connect can report both and would otherwise look
    // finished.
    if (p.revents & (POLLERR | POLLHUP))
        return -1;
    if (!(p.revents & POLLOUT))
        return TOVA_E_IOSLEEP;
    int error = 0;
    socklen_t length = sizeof(error);
    getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length);
    return error == 0 ? 1 : -1;
}

extern "C" int32_t tovaTCPCanReadWritePeer(int32_t socket, int32_t what)
{
    pollfd p{socket, short(((what & 1) ? POLLIN : 0) | ((what & 2) ? POLLOUT : 0)), 0};
    const int n = poll(&p, 1, 0);
    if (n <= 0)
        return n;
    // A hang-up counts as readable, since a read then returns at once with the remaining data or
    // the end.
    const bool readable = (p.revents & (POLLIN | POLLHUP)) != 0;
    const bool writable = (p.revents & POLLOUT) != 0;
    if (what == 1)
        return readable ? 1 : 0;
    if (what == 2)
        return writable ? 2 : 0;
    return (readable ? 1 : 0) | (writable ? 2 : 0);
}

extern "C" int32_t tovaTCPReadPeer(int32_t socket, void* buffer, int32_t size)
{
    const ssize_t n = recv(socket, buffer, size_t(size), 0);
    return n >= 0 ? int32_t(n) : WouldBlockOr(-1);
}

extern "C" int32_t tovaTCPWritePeer(int32_t socket, const void* data, int32_t length)
{
    const ssize_t n = send(socket, data, size_t(length), MSG_NOSIGNAL);
    return n >= 0 ? int32_t(n) : WouldBlockOr(-1);
}

extern "C" int32_t tovaTCPClosePeer(int32_t socket)
{
    // The count falls even if close fails, unlike that of the file peers.
    --gOpen;
    return close(socket) == 0 ? 0 : -1;
}
