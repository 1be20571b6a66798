// A server of fixed pages by path on loopback for the tests that load pages
// over HTTP, on a thread of its own: it reads each request (head and body,
// by its Content-Length), answers with the page of its path and ends the
// connection (a page that is a whole answer, from its status line on, goes
// out as it stands); one path may be held back. It keeps the requests it read.
// The pages are a table by path, or made of the path by the test.
// Plain sockets only, so that programs with the host layer's network peers
// can use it too.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Beside this header: programs outside the kernel include it by its path from the tree root.
#include "tova_test_http.h"

class TovaTestPageServer {
public:
    using Pages = std::vector<std::pair<std::string, std::string>>;
    using PageOfPath = std::function<std::string(const std::string& path)>;
    explicit TovaTestPageServer(Pages pages)
        : TovaTestPageServer(PageOfPath([pages = std::move(pages)](const std::string& path) {
              std::string body = "<html><body>none</body></html>";
              for (const auto& page : pages)
                  if (page.first == path)
                      body = page.second;
              return body;
          }))
    {
    }
    explicit TovaTestPageServer(PageOfPath pageOf) : fPageOf(std::move(pageOf))
    {
        fListener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        (void)bind(fListener, reinterpret_cast<sockaddr*>(&address), length);
        (void)listen(fListener, 8);
        (void)getsockname(fListener, reinterpret_cast<sockaddr*>(&address), &length);
        fPort = ntohs(address.sin_port);
        fThread = std::thread([this] { Run(); });
    }
    ~TovaTestPageServer()
    {
        fStop = true;
        fThread.join();
        close(fListener);
    }
    TovaTestPageServer(const TovaTestPageServer&) = delete;
    TovaTestPageServer& operator=(const TovaTestPageServer&) = delete;

    uint16_t Port() const { return fPort; }
    std::string URL(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(fPort) + path; }
    // The answer to `path` waits until Release (the server answers nothing
    // else meanwhile): a load that is still on its way.
    void Hold(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(fLock);
        fHeld = path;
        fReleased = false;
    }
    void Release() { fReleased = true; }
    // Every answer tells the client not to keep it, so that each load of a
    // page reaches the server.
    void NeverCache() { fNoStore = true; }
    // The connection is taken and closed without an answer: the network is off.
    void SetOffline(bool offline) { fOffline = offline; }
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> lock(fLock);
        return fRequests;
    }
    // The request targets, in the order they came.
    std::vector<std::string> Paths()
    {
        std::vector<std::string> paths;
        for (const std::string& request : Requests())
            paths.push_back(PathOf(request));
        return paths;
    }

private:
    static std::string PathOf(const std::string& request)
    {
        const size_t space = request.find(' ');
        return space == std::string::npos ? "" : request.substr(space + 1, request.find(' ', space + 1) - space - 1);
    }
    static bool Readable(int fd, int ms)
    {
        pollfd entry{fd, POLLIN, 0};
        return poll(&entry, 1, ms) == 1;
    }
    void Run()
    {
        while (!fStop) {
            if (!Readable(fListener, 10))
                continue;
            const int fd = accept(fListener, nullptr, nullptr);
            if (fd < 0)
                continue;
            std::string request;
            char buffer[2048];
            for (int i = 0; i < 200 && TovaTestHTTP::RequestLength(request) == 0; ++i) {
                if (!Readable(fd, 10))
                    continue;
                const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
                if (n <= 0)
                    break;
                request.append(buffer, size_t(n));
            }
            const std::string path = PathOf(request);
            const std::string body = fPageOf(path);
            bool held = false;
            {
                std::lock_guard<std::mutex> lock(fLock);
                held = !fHeld.empty() && fHeld == path;
            }
            while (held && !fReleased && !fStop)
                (void)poll(nullptr, 0, 2);
            auto ends = [&](const char* tail) {
                const size_t n = std::char_traits<char>::length(tail);
                return path.size() > n && path.compare(path.size() - n, n, tail) == 0;
            };
            const char* type = ends(".css")   ? "text/css"
                               : ends(".gif") ? "image/gif"
                               : ends(".png") ? "image/png"
                               : ends(".mht") ? "message/rfc822"
                               : ends(".dcr") ? "application/x-director"
                               : ends(".swf") ? "application/x-shockwave-flash"
                                              : "text/html";
            // A page that is a whole answer (its status line, head and body) goes out as it stands.
            const std::string reply = body.compare(0, 7, "HTTP/1.") == 0
                                          ? body
                                          : std::string("HTTP/1.1 200 OK\r\nContent-Type: ") + type +
                                                (fNoStore ? "\r\nCache-Control: no-store" : "") +
                                                "\r\nContent-Length: " + std::to_string(body.size()) +
                                                "\r\nConnection: close\r\n\r\n" + body;
            // Kept before the answer goes out: a test that saw the page may ask at once what was asked.
            {
                std::lock_guard<std::mutex> lock(fLock);
                fRequests.push_back(request);
            }
            if (!fOffline)
                (void)send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
            shutdown(fd, SHUT_WR);
            close(fd);
        }
    }

    PageOfPath fPageOf;
    int fListener = -1;
    uint16_t fPort = 0;
    std::thread fThread;
    std::atomic<bool> fStop{false};
    std::atomic<bool> fReleased{false};
    std::atomic<bool> fNoStore{false};
    std::atomic<bool> fOffline{false};
    std::string fHeld;
    std::mutex fLock;
    std::vector<std::string> fRequests;
};
