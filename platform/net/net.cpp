/*
 * Wraps non-blocking IPv4 stream and datagram sockets and turns stream readiness into window
 * messages. One process-wide Selector holds a table of watched sockets and a helper thread waiting
 * in epoll: SelectStart enters a socket, TcpConnect makes it active, and Report posts its events
 * to the window. A posted Read or Write switches itself off until TcpReceive, or a TcpSend that
 * would block, switches it on again through Update. A mutex guards the tables that callers and
 * helper share. They are keyed by descriptor number, so both close functions drop a socket from
 * them before closing it.
 */
#include "platform/net/net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "platform/loop/loop.h"

namespace plat::net {
namespace {

// F_SETFL replaces the whole set of status flags, so the old ones are read first and O_NONBLOCK is
// added. A failed read gives -1, which must not be written back as flags.
bool MakeNonBlocking(Socket socket)
{
    int flags = fcntl(socket, F_GETFL, 0);
    return flags >= 0 && fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

// The address bytes are in network order already and are copied untouched; the port is swapped, so
// port 80 (0x0050) lies in memory as 00 50. The port must be within 0 to 65535, as the cast keeps
// its low 16 bits.
sockaddr_in ToSockaddr(const Endpoint& endpoint)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    std::memcpy(&address.sin_addr.s_addr, endpoint.address, 4);
    address.sin_port = htons(static_cast<uint16_t>(endpoint.port));
    return address;
}

// EINPROGRESS is how a non-blocking connect says that it is under way; receives and sends report
// EAGAIN instead.
bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS; }

// Cast straight to size_t, a negative size would become a huge length. With 0 the system call
// touches no byte of the buffer.
int ClampSize(int size) { return size < 0 ? 0 : size; }

// ---- the watch ----------------------------------------------------------------------

struct Watched {
    WindowHandle window = kNoWindow;
    MessageId message = 0;
    bool active = false;      // connected or connecting: an unconnected socket reports hang-up
    bool connecting = false;  // report the connect's end once
    bool readEnabled = true;  // re-enabled by every receive
    // Off until Report sees the connect succeed, then on for one message. A send that would block
    // turns it on again.
    bool writeEnabled = false;
    // Stays set for the life of the entry, because a hang-up remains ready for good and would
    // otherwise be posted at each new arming.
    bool closeSent = false;
};

// Start, Update, Stop and Count lock mutex_ themselves, while Arm and EnsureThread expect it held.
// The mutex is not recursive, so code that runs under it must not call a locking method.
class Selector {
public:
    ~Selector() { Shutdown(); }

    bool Start(Socket socket, WindowHandle window, MessageId message)
    {
        std::lock_guard lock(mutex_);
        if (!EnsureThread())
            return false;
        Watched watched;
        watched.window = window;
        watched.message = message;
        // Nothing goes to epoll yet: the entry starts inactive, and Arm adds the descriptor once
        // TcpConnect has set active.
        sockets_[socket] = watched;
        return true;
    }

    template <typename Change>
    void Update(Socket socket, Change change)
    {
        // The change runs under the lock, so it may edit the entry but must not call back into the
        // selector. A socket that is not watched is passed over quietly, which lets the TCP calls
        // come here without asking whether a watch exists.
        std::lock_guard lock(mutex_);
        auto it = sockets_.find(socket);
        if (it == sockets_.end())
            return;
        change(it->second);
        // Arming has to follow the change, since Arm derives the epoll interest from the flags the
        // change has just set.
        Arm(socket, it->second);
    }

    void Stop(Socket socket)
    {
        std::lock_guard lock(mutex_);
        auto it = sockets_.find(socket);
        if (it == sockets_.end())
            return;
        // An inactive entry was never handed to epoll, so there is nothing to take out.
        if (it->second.active)
            (void)epoll_ctl(epoll_, EPOLL_CTL_DEL, socket, nullptr);
        sockets_.erase(it);
    }

    int Count()
    {
        std::lock_guard lock(mutex_);
        return static_cast<int>(sockets_.size());
    }

private:
    // One-shot: after an event fires the socket stays quiet until Arm runs
    // again, and every firing consumes at least one enabled event, so a
    // socket that stays ready cannot make the helper spin.
    void Arm(Socket socket, Watched& watched)
    {
        if (!watched.active)
            return;
        uint32_t interest = 0;
        // The peer's close is watched together with Read. After a Read is posted, a later close
        // therefore stays unseen until a receive turns reading on again.
        if (watched.readEnabled)
            interest |= EPOLLIN | EPOLLRDHUP;
        if (watched.connecting || watched.writeEnabled)
            interest |= EPOLLOUT;
        // Nothing is enabled, so the socket is left as its last one-shot event left it: registered
        // but quiet.
        if (interest == 0)
            return;
        epoll_event event{};
        event.events = interest | EPOLLONESHOT;
        event.data.fd = socket;
        // Modifying comes first because the descriptor is normally registered from an earlier
        // arming. On the first one it fails with ENOENT, and the add takes over.
        if (epoll_ctl(epoll_, EPOLL_CTL_MOD, socket, &event) != 0)
            (void)epoll_ctl(epoll_, EPOLL_CTL_ADD, socket, &event);
    }

    bool EnsureThread()
    {
        // The helper starts with the first watch and is kept from then on, so later calls end
        // here.
        if (thread_.joinable())
            return true;
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
        wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        // Either call may have failed alone; CloseHandles closes the one that succeeded and sets
        // both back to -1, so that the next Start can try again.
        if (epoll_ < 0 || wake_ < 0) {
            CloseHandles();
            return false;
        }
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = wake_;
        if (epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event) != 0) {
            CloseHandles();
            return false;
        }
        // Started last: Run reads epoll_ and wake_ without the lock, which works because they are
        // set before the thread exists and closed only after it was joined.
        thread_ = std::thread([this] { Run(); });
        return true;
    }

    void CloseHandles()
    {
        if (epoll_ >= 0)
            close(epoll_);
        if (wake_ >= 0)
            close(wake_);
        epoll_ = wake_ = -1;
    }

    void Shutdown()
    {
        if (!thread_.joinable())
            return;
        // Any non-zero count makes the eventfd readable and ends the endless epoll_wait. The lock
        // is not taken here, since a helper waiting for it in Report could then never be joined.
        uint64_t one = 1;
        (void)!write(wake_, &one, sizeof one);
        thread_.join();
        CloseHandles();
    }

    void Run()
    {
        epoll_event events[32];
        for (;;) {
            int count = epoll_wait(epoll_, events, 32, -1);
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            for (int i = 0; i < count; ++i) {
                // The wake descriptor is never read. Its one meaning is to stop, and events left
                // in the batch are dropped.
                if (events[i].data.fd == wake_)
                    return;
                Report(events[i].data.fd, events[i].events);
            }
        }
    }

    // Runs on the helper thread.
    void Report(Socket socket, uint32_t ready)
    {
        std::lock_guard lock(mutex_);
        // epoll_wait may have collected this event just before Stop removed the socket, so a
        // missing entry is normal and ends the matter.
        auto it = sockets_.find(socket);
        if (it == sockets_.end())
            return;
        Watched& watched = it->second;
        const bool failed = (ready & (EPOLLERR | EPOLLHUP)) != 0;
        int error = 0;
        // A finished connect shows up as writable whether it succeeded or not; SO_ERROR tells
        // which.
        if (failed || watched.connecting) {
            socklen_t length = sizeof error;
            if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                error = errno;
            // Reading SO_ERROR cleared it: keep it for the owner's own test.
            if (error != 0)
                pendingErrors_[socket] = error;
        }
        auto post = [&](int event, int code) {
            // The event fills the low 16 bits and the error the high 16. A connect (0x10) that
            // failed with error 111 (0x6F) gives 0x006F0010, and a successful one gives
            // 0x00000010.
            uint32_t word = static_cast<uint32_t>(event) | (static_cast<uint32_t>(code & 0xFFFF) << 16);
            (void)MessagePost(watched.window, watched.message, static_cast<WParam>(socket), static_cast<LParam>(word));
        };
        // A failure counts as writable and readable, so an owner waiting for either event is woken
        // and learns of the error from its next call.
        const bool writable = (ready & EPOLLOUT) || failed;
        if (watched.connecting && writable) {
            watched.connecting = false;
            post(kEventConnect, error);
            // Set before the write test below, so a successful connect posts Connect and then
            // Write in one pass. After a failed connect no Write follows.
            watched.writeEnabled = error == 0;
        }
        if (watched.writeEnabled && writable) {
            watched.writeEnabled = false;
            post(kEventWrite, 0);
        }
        if (watched.readEnabled && ((ready & EPOLLIN) || failed)) {
            watched.readEnabled = false;
            post(kEventRead, 0);
        }
        if ((ready & (EPOLLRDHUP | EPOLLHUP)) && !watched.closeSent) {
            watched.closeSent = true;
            post(kEventClose, error);
        }
        // The event used up the one-shot arming. Arming again with the flags that remain keeps,
        // for example, Read watched after Connect and Write were posted.
        Arm(socket, watched);
    }

public:
    // The error a watch read off the socket, handed on once.
    int TakePendingError(Socket socket, bool* had)
    {
        std::lock_guard lock(mutex_);
        auto it = pendingErrors_.find(socket);
        *had = it != pendingErrors_.end();
        if (!*had)
            return 0;
        // Handing the error on removes it, the way the system clears SO_ERROR when it is read.
        int error = it->second;
        pendingErrors_.erase(it);
        return error;
    }
    void ForgetError(Socket socket)
    {
        std::lock_guard lock(mutex_);
        pendingErrors_.erase(socket);
    }

private:
    std::mutex mutex_;
    std::map<Socket, Watched> sockets_;
    std::map<Socket, int> pendingErrors_;
    std::thread thread_;
    int epoll_ = -1;
    int wake_ = -1;
};

// Constructed at the first call, which the language makes thread-safe. Its destructor at process
// exit stops and joins the helper.
Selector& TheSelector()
{
    static Selector selector;
    return selector;
}

void Forget(Socket socket)
{
    // The order matters: once the socket is out of the table, Report returns before it could store
    // another error, so the second call clears the last one. A later socket that gets the same
    // number then does not inherit it.
    TheSelector().Stop(socket);
    TheSelector().ForgetError(socket);
}

}  // namespace

// ---- TCP --------------------------------------------------------------------------

Socket TcpOpen()
{
    // SOCK_CLOEXEC keeps the descriptor from leaking into a program started with exec.
    Socket socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return kNoSocket;
    if (!MakeNonBlocking(socket)) {
        close(socket);
        return kNoSocket;
    }
    return socket;
}

void SetBufferSizes(Socket socket, int receiveBytes, int sendBytes, int* receiveGranted, int* sendGranted)
{
    (void)setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &sendBytes, sizeof sendBytes);
    (void)setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &receiveBytes, sizeof receiveBytes);
    int value = 0;
    socklen_t length = sizeof value;
    // The value read back can differ from the request: Linux doubles it for its own bookkeeping,
    // so asking for 8192 usually reads as 16384.
    if (sendGranted && getsockopt(socket, SOL_SOCKET, SO_SNDBUF, &value, &length) == 0)
        *sendGranted = value;
    // getsockopt writes the length it used into this variable, so it is set anew before the second
    // call.
    length = sizeof value;
    if (receiveGranted && getsockopt(socket, SOL_SOCKET, SO_RCVBUF, &value, &length) == 0)
        *receiveGranted = value;
}

int TcpConnect(Socket socket, const Endpoint& to)
{
    sockaddr_in address = ToSockaddr(to);
    if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        TheSelector().Update(socket, [](Watched& watched) {
            watched.active = true;
            watched.connecting = true;  // reported as a connect at once
        });
        return 0;
    }
    if (WouldBlock(errno)) {
        TheSelector().Update(socket, [](Watched& watched) {
            watched.active = true;
            watched.connecting = true;
        });
        return kWouldBlock;
    }
    return kError;
}

int TcpReceive(Socket socket, void* buffer, int size)
{
    ssize_t received = recv(socket, buffer, static_cast<size_t>(ClampSize(size)), 0);
    // Saved at once, because the lock and epoll calls inside Update may overwrite errno.
    int error = errno;
    // Reading is re-enabled whatever the result was. If bytes are left over, the new arming fires
    // at once and Read is posted again.
    TheSelector().Update(socket, [](Watched& watched) { watched.readEnabled = true; });
    if (received >= 0)
        return static_cast<int>(received);
    return WouldBlock(error) ? kWouldBlock : kError;
}

int TcpSend(Socket socket, const void* data, int length)
{
    // MSG_NOSIGNAL turns a send on a broken connection into an error return; without it SIGPIPE
    // would end the process by default.
    ssize_t sent = send(socket, data, static_cast<size_t>(ClampSize(length)), MSG_NOSIGNAL);
    if (sent >= 0)
        return static_cast<int>(sent);
    if (WouldBlock(errno)) {
        // Write is enabled here and not after a partial send. When 1000 of 4096 bytes were taken,
        // the caller has to send the rest and get kWouldBlock before a Write message will come.
        TheSelector().Update(socket, [](Watched& watched) { watched.writeEnabled = true; });
        return kWouldBlock;
    }
    return kError;
}

int TcpClose(Socket socket, bool graceful)
{
    // Must precede close: the system may give the freed number to a new socket at once, and a
    // later Forget would remove that socket's watch.
    Forget(socket);
    // A lingering close would block the calling thread for as long as the
    // linger time on this system, whatever the socket's blocking mode; the
    // default close delivers the queued data in the background instead.
    linger option{};
    // Lingering switched on with a time of zero makes close reset the connection and discard
    // unsent data.
    option.l_onoff = graceful ? 0 : 1;
    option.l_linger = 0;
    (void)setsockopt(socket, SOL_SOCKET, SO_LINGER, &option, sizeof option);
    return close(socket) == 0 ? 0 : kError;
}

// ---- readiness --------------------------------------------------------------------

int WaitReady(Socket socket, int what, int timeoutMs)
{
    // The system would skip a negative descriptor and just wait.
    if (socket < 0)
        return kError;
    pollfd entry{};
    entry.fd = socket;
    if (what & kReadable)
        entry.events |= POLLIN;
    if (what & kWritable)
        entry.events |= POLLOUT;
    int count;
    do {
        count = poll(&entry, 1, timeoutMs);
    } while (count < 0 && errno == EINTR);
    // POLLNVAL means that the number is not an open descriptor. poll reports it in revents and
    // still counts the entry, so it needs its own test.
    if (count < 0 || (entry.revents & POLLNVAL))
        return kError;
    if (count == 0)
        return 0;
    int ready = 0;
    if (entry.revents & POLLIN)
        ready |= kReadable;
    if (entry.revents & POLLOUT)
        ready |= kWritable;
    // poll reports these two without being asked, so kFailed can come back for any `what`. Data
    // followed by a hang-up gives kReadable | kFailed, which is 5.
    if (entry.revents & (POLLERR | POLLHUP))
        ready |= kFailed;
    return ready;
}

int WaitAnyReadable(const Socket* sockets, int count, int timeoutMs, bool* readable)
{
    // The bound matches the fixed array below. It is tested before anything is written, so
    // `readable` is untouched on this path.
    if (count < 0 || count > 256)
        return kError;
    pollfd entries[256];
    for (int i = 0; i < count; ++i) {
        entries[i] = pollfd{};
        entries[i].fd = sockets[i];
        entries[i].events = POLLIN;
        readable[i] = false;
    }
    int ready;
    do {
        ready = poll(entries, static_cast<nfds_t>(count), timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0)
        return kError;
    int found = 0;
    for (int i = 0; i < count; ++i) {
        // One number that is not open fails the whole call, and the flags after it stay false.
        // Negative entries do not get here, because poll leaves their revents at 0.
        if (entries[i].revents & POLLNVAL)
            return kError;
        readable[i] = (entries[i].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
        found += readable[i] ? 1 : 0;
    }
    return found;
}

int PendingError(Socket socket)
{
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return kError;
    // Zero from the socket is not final, since the helper may have read and so cleared the error
    // in Report. If it took 111 there, the first call here returns 111 and the next one 0.
    if (error == 0) {
        bool had = false;
        error = TheSelector().TakePendingError(socket, &had);
    }
    return error;
}

// ---- UDP --------------------------------------------------------------------------

Socket UdpOpen()
{
    Socket socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return kNoSocket;
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    any.sin_port = 0;
    // Binding to port 0 makes the system pick a free port now, so LocalPort can name it before
    // anything was sent.
    if (!MakeNonBlocking(socket) || bind(socket, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
        close(socket);
        return kNoSocket;
    }
    return socket;
}

int UdpSendTo(Socket socket, const void* data, int length, const Endpoint& to)
{
    sockaddr_in address = ToSockaddr(to);
    ssize_t sent = sendto(socket, data, static_cast<size_t>(ClampSize(length)), MSG_NOSIGNAL,
                          reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (sent >= 0)
        return static_cast<int>(sent);
    return WouldBlock(errno) ? kWouldBlock : kError;
}

int UdpReceiveFrom(Socket socket, void* buffer, int size, Endpoint* from)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ssize_t received = recvfrom(socket, buffer, static_cast<size_t>(ClampSize(size)), 0,
                                reinterpret_cast<sockaddr*>(&address), &length);
    // Zero is a valid result here: it is an empty datagram, not the end of a stream.
    if (received < 0)
        return WouldBlock(errno) ? kWouldBlock : kError;
    if (from) {
        std::memcpy(from->address, &address.sin_addr.s_addr, 4);
        from->port = ntohs(address.sin_port);
    }
    return static_cast<int>(received);
}

int UdpClose(Socket socket)
{
    Forget(socket);
    (void)shutdown(socket, SHUT_RDWR);
    // Only close decides the result. shutdown answers ENOTCONN on a datagram socket without a
    // peer, so its answer is ignored.
    return close(socket) == 0 ? 0 : kError;
}

int LocalPort(Socket socket)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return kError;
    // A port lies within 0 to 65535, so it cannot be mistaken for the negative kError.
    return ntohs(address.sin_port);
}

// ---- address texts ----------------------------------------------------------------

bool ParseAddressText(const char* text, uint8_t address[4])
{
    in_addr parsed{};
    // INADDR_NONE has all 32 bits set and reads the same in either byte order, so it is compared
    // without a swap. On false, `address` is left unchanged.
    if (!text || inet_aton(text, &parsed) == 0 || parsed.s_addr == INADDR_NONE)
        return false;
    std::memcpy(address, &parsed.s_addr, 4);
    return true;
}

// ---- the system resolver --------------------------------------------------------

int ResolveHostAddresses(const char* name, Endpoint* addresses, int max, int* error)
{
    if (error)
        *error = 0;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type the resolver lists each address once per type (stream, datagram, raw),
    // and the duplicates would use up the room in `addresses`.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int result = name ? getaddrinfo(name, nullptr, &hints, &found) : EAI_NONAME;
    if (result != 0) {
        if (error)
            *error = result;
        return kError;
    }
    int count = 0;
    for (const addrinfo* entry = found; entry && count < max; entry = entry->ai_next) {
        // The cast holds because the hints admit AF_INET results only.
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
        std::memcpy(addresses[count].address, &address->sin_addr.s_addr, 4);
        addresses[count].port = 0;
        ++count;
    }
    // Frees the whole list, including entries beyond `max` that were not copied.
    freeaddrinfo(found);
    return count;
}

// ---- identifiers ------------------------------------------------------------------

uint32_t UnpredictableWord()
{
    uint32_t word = 0;
    // GRND_NONBLOCK makes the call fail instead of waiting while the entropy pool is not ready.
    if (getrandom(&word, sizeof word, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof word))
        return word;
    // No entropy yet (very early boot): the clock is the best left.
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<uint32_t>(now ^ (now >> 32));
}

// ---- asynchronous selection -------------------------------------------------------

bool SelectStart(Socket socket, WindowHandle window, MessageId message)
{
    // The entry has to exist before TcpConnect runs, because that call is what makes it active.
    return socket >= 0 && TheSelector().Start(socket, window, message);
}

void SelectStop(Socket socket) { Forget(socket); }

int SelectCount() { return TheSelector().Count(); }

}  // namespace plat::net
