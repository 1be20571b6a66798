// A server on the loopback for the network's loop tests and benchmarks, on
// threads of its own: each connection is served by the caller's procedure,
// with helpers to read requests, hold a connection and keep what was served.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/loop/loop.h"
#include "platform/sys/time.h"
#include "tova/libtova/testing/tova_test_tcp.h"

// Runs the host loop until `done` holds or `ms` passed; whether it held.
inline bool LoopRunUntil(const std::function<bool()>& done, uint32_t ms)
{
    const uint32_t start = plat::TickCount();
    while (!done()) {
        if (plat::TickCount() - start >= ms)
            return false;
        (void)plat::LoopRunFor(10);
    }
    return true;
}

// A server on 127.0.0.1: each connection is served by `serve` in a thread of
// its own; the paths asked for are kept.
class LoopbackServer {
public:
    using Serve = std::function<void(LoopbackServer& server, int fd)>;

    explicit LoopbackServer(Serve serve) : fServe(std::move(serve))
    {
        uint16_t port = 0;
        fListener = TovaTestTCP::Listen(&port);
        fPort = port;
        fAcceptor = std::thread([this] { Accept(); });
    }
    ~LoopbackServer()
    {
        fStop = true;
        fAcceptor.join();
        for (std::thread& t : fThreads)
            t.join();
        close(fListener);
    }

    int Port() const { return fPort; }
    std::string Url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(fPort) + path; }
    bool Stopping() const { return fStop; }
    int Connections() const { return fConnections; }

    // The next request head on `fd` (`pending` keeps what came after it); its
    // path, or empty once the client closed or the server stops.
    std::string ReadRequest(int fd, std::string& pending)
    {
        while (pending.find("\r\n\r\n") == std::string::npos) {
            if (!WaitReadable(fd))
                return {};
            char buffer[4096];
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return {};
            pending.append(buffer, size_t(n));
        }
        const size_t end = pending.find("\r\n\r\n");
        const std::string head = pending.substr(0, end);
        pending.erase(0, end + 4);
        const size_t first = head.find(' ');
        const size_t second = head.find(' ', first + 1);
        std::string path = first == std::string::npos ? "?" : head.substr(first + 1, second - first - 1);
        {
            std::lock_guard lock(fMutex);
            fAsked.push_back(path);
        }
        return path;
    }
    // Waits until the client closes the connection (or the server stops);
    // true when the client closed it.
    bool Hold(int fd)
    {
        char buffer[4096];
        while (WaitReadable(fd)) {
            if (recv(fd, buffer, sizeof buffer, 0) <= 0)
                return true;
        }
        return false;
    }
    bool Send(int fd, const std::string& bytes) { return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size()); }
    void Served(const std::string& path)
    {
        std::lock_guard lock(fMutex);
        fServed.push_back(path);
    }
    std::vector<std::string> ServedPaths()
    {
        std::lock_guard lock(fMutex);
        return fServed;
    }

private:
    bool WaitReadable(int fd)
    {
        while (!fStop) {
            pollfd entry{fd, POLLIN, 0};
            if (poll(&entry, 1, 50) > 0)
                return true;
        }
        return false;
    }
    void Accept()
    {
        while (!fStop) {
            pollfd entry{fListener, POLLIN, 0};
            if (poll(&entry, 1, 50) <= 0)
                continue;
            const int fd = accept(fListener, nullptr, nullptr);
            if (fd < 0)
                continue;
            ++fConnections;
            fThreads.emplace_back([this, fd] {
                fServe(*this, fd);
                close(fd);
            });
        }
    }

    Serve fServe;
    int fListener = -1;
    int fPort = 0;
    std::atomic<bool> fStop{false};
    std::atomic<int> fConnections{0};
    std::thread fAcceptor;
    std::vector<std::thread> fThreads;
    std::mutex fMutex;
    std::vector<std::string> fAsked;
    std::vector<std::string> fServed;
};

inline std::string Response(const std::string& body, const std::string& type, bool keep)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
           (keep ? "\r\nConnection: keep-alive\r\nKeep-Alive: timeout=15" : "\r\nConnection: close") + "\r\n\r\n" + body;
}

inline std::string Page(const std::string& title, const std::string& body = "")
{
    return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

// The smallest picture: one transparent pixel.
inline const std::string kPicture("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00\x00\x00\x00,"
                           "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                           43);
