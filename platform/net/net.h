// IPv4 sockets for the kernel's network peers: every socket is non-blocking,
// and readiness reaches a window as a posted message.
//
// Results: a count or 0 on success, kWouldBlock when the operation would have
// to wait, kError for every other failure (the platform error is not kept).
#pragma once

#include <cstdint>

#include "platform/loop/messages.h"

namespace plat::net {

inline constexpr int kError = -1;
inline constexpr int kWouldBlock = -2;

using Socket = int;
inline constexpr Socket kNoSocket = -1;

// An IPv4 address in network byte order and a port in host order.
struct Endpoint {
    uint8_t address[4] = {0, 0, 0, 0};
    int port = 0;
};

// ---- TCP --------------------------------------------------------------------------

// A non-blocking IPv4 stream socket, or kNoSocket.
[[nodiscard]] Socket TcpOpen();
// Asks for the buffer sizes and reads back what the system granted (either
// out pointer may be nullptr). Failures leave the system's sizes.
void SetBufferSizes(Socket socket, int receiveBytes, int sendBytes, int* receiveGranted, int* sendGranted);
// 0 when connected at once, kWouldBlock while under way, kError otherwise.
[[nodiscard]] int TcpConnect(Socket socket, const Endpoint& to);
// Bytes received (0: the peer closed), kWouldBlock or kError.
[[nodiscard]] int TcpReceive(Socket socket, void* buffer, int size);
// Bytes accepted (possibly fewer than `length`), kWouldBlock or kError.
[[nodiscard]] int TcpSend(Socket socket, const void* data, int length);
// Graceful: queued data is still delivered after the call, which returns at
// once (the system finishes the close in the background). Otherwise the
// connection is reset and unsent data dropped. 0 or kError.
int TcpClose(Socket socket, bool graceful);

// ---- readiness --------------------------------------------------------------------

enum Ready : int { kReadable = 1, kWritable = 2, kFailed = 4 };
// Waits up to `timeoutMs` until the socket is readable (what & kReadable) or
// writable (what & kWritable); returns the Ready bits that hold (kFailed:
// the socket has a pending error or hang-up), 0 when the time ran out, kError
// when the wait itself failed.
[[nodiscard]] int WaitReady(Socket socket, int what, int timeoutMs);
// Waits up to `timeoutMs` until one of `count` sockets is readable (or has a
// pending error or hang-up); `readable[i]` tells which. Negative entries are
// passed over. The number of such sockets, 0 when the time ran out, kError
// when the wait itself failed.
[[nodiscard]] int WaitAnyReadable(const Socket* sockets, int count, int timeoutMs, bool* readable);
// The socket's pending error (0: none), cleared by reading it; kError when
// it cannot be read.
[[nodiscard]] int PendingError(Socket socket);

// ---- UDP --------------------------------------------------------------------------

// A non-blocking datagram socket bound to any address and a free port.
[[nodiscard]] Socket UdpOpen();
[[nodiscard]] int UdpSendTo(Socket socket, const void* data, int length, const Endpoint& to);
// One datagram (cut to `size`); `from` (may be nullptr) gets the sender.
[[nodiscard]] int UdpReceiveFrom(Socket socket, void* buffer, int size, Endpoint* from);
// Shuts both directions down and closes. 0 or kError.
int UdpClose(Socket socket);
// The local port a socket is bound to, or kError.
[[nodiscard]] int LocalPort(Socket socket);

// ---- address texts ----------------------------------------------------------------

// The system's reading of an IPv4 address text: one to four parts, the last
// filling the bytes that remain ("127.1" is 127.0.0.1), each part decimal,
// octal after a leading 0 or hexadecimal after 0x. False for any other text
// and for 255.255.255.255, whose value is the parser's own failure value.
[[nodiscard]] bool ParseAddressText(const char* text, uint8_t address[4]);

// ---- the system resolver --------------------------------------------------------

// The IPv4 addresses the system's resolver gives for a host name or address
// text (hosts file, then DNS; the call waits for the answer): the number
// written into `addresses` (at most `max`). kError when the name does not
// resolve, with the resolver's error number in *error (may be nullptr).
[[nodiscard]] int ResolveHostAddresses(const char* name, Endpoint* addresses, int max, int* error);

// ---- identifiers ------------------------------------------------------------------

// A word from the system's entropy source, for protocol identifiers that an
// off-path sender must not be able to guess.
[[nodiscard]] uint32_t UnpredictableWord();

// ---- asynchronous selection -------------------------------------------------------
//
// A helper thread watches the selected sockets and posts `message` to the
// window with wParam = socket and lParam = event | (error << 16). Watching
// begins with the socket's connect (TcpConnect). Each event is posted once
// and re-enabled by the call that consumes it: Read by a receive, Write once
// after the connect and again after a send that would block; Connect and
// Close once each.
enum Event : int { kEventRead = 0x01, kEventWrite = 0x02, kEventConnect = 0x10, kEventClose = 0x20 };

// Starts watching; false when the socket is invalid or the watch cannot be set.
bool SelectStart(Socket socket, WindowHandle window, MessageId message);
// Stops watching (before the socket is closed). Messages already posted stay.
void SelectStop(Socket socket);
// Number of sockets being watched.
[[nodiscard]] int SelectCount();

}  // namespace plat::net
