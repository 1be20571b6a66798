// A scripted HTTP server on loopback for the tests that drive an HTTP
// channel: each request is answered by a handler on a thread of its own.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tova/libtova/testing/tova_test_http.h"
#include "tova/libtova/testing/tova_test_tcp.h"

// A server on a thread of its own: each request head (and its body, by its
// Content-Length) is answered by the handler, on kept connections too.
class ScriptServer {
public:
    using Handler = std::function<std::string(const std::string& request)>;
    explicit ScriptServer(Handler handler) : fHandler(std::move(handler))
    {
        fListener = TovaTestTCP::Listen(&fPort);
        fThread = std::thread([this] { Run(); });
    }
    ~ScriptServer()
    {
        fStop = true;
        fThread.join();
        close(fListener);
    }
    uint16_t Port() const { return fPort; }
    std::string URL(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(fPort) + path; }
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> lock(fLock);
        return fRequests;
    }
    int Connections() const { return fConnections; }

private:
    void Run()
    {
        std::vector<int> clients;
        std::vector<std::string> pending;
        while (!fStop) {
            std::vector<pollfd> fds{{fListener, POLLIN, 0}};
            for (int fd : clients)
                fds.push_back({fd, POLLIN, 0});
            if (poll(fds.data(), fds.size(), 10) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                const int fd = accept(fListener, nullptr, nullptr);
                if (fd >= 0) {
                    clients.push_back(fd);
                    pending.emplace_back();
                    ++fConnections;
                }
            }
            // Only the clients polled this round: one accepted just now waits for the next.
            for (size_t i = 0; i + 1 < fds.size() && i < clients.size(); ++i) {
                if (!(fds[i + 1].revents & (POLLIN | POLLHUP)))
                    continue;
                char buffer[4096];
                const ssize_t n = recv(clients[i], buffer, sizeof(buffer), 0);
                if (n <= 0) {
                    close(clients[i]);
                    clients.erase(clients.begin() + long(i));
                    pending.erase(pending.begin() + long(i));
                    break;
                }
                pending[i].append(buffer, size_t(n));
                for (;;) {
                    const size_t whole = TovaTestHTTP::RequestLength(pending[i]);
                    if (whole == 0)
                        break;
                    const std::string request = pending[i].substr(0, whole);
                    pending[i].erase(0, whole);
                    {
                        std::lock_guard<std::mutex> lock(fLock);
                        fRequests.push_back(request);
                    }
                    std::string reply = fHandler(request);
                    // A reply that begins with "\x01" is sent without it, then the connection ends.
                    const bool hangup = !reply.empty() && reply[0] == '\x01';
                    if (hangup)
                        reply.erase(0, 1);
                    send(clients[i], reply.data(), reply.size(), MSG_NOSIGNAL);
                    if (hangup) {
                        shutdown(clients[i], SHUT_WR);
                        break;
                    }
                }
            }
        }
        for (int fd : clients)
            close(fd);
    }

    Handler fHandler;
    int fListener = -1;
    uint16_t fPort = 0;
    std::thread fThread;
    std::atomic<bool> fStop{false};
    std::atomic<int> fConnections{0};
    std::mutex fLock;
    std::vector<std::string> fRequests;
};

inline std::string Path(const std::string& request)
{
    const size_t space = request.find(' ');
    return request.substr(space + 1, request.find(' ', space + 1) - space - 1);
}

// A private area for user "user" with password "secret": "in" to a request
// carrying their Basic credentials, else a 401 with these challenge lines and
// the body "denied".
inline ScriptServer::Handler BasicAreaScript(std::string challenges = "WWW-Authenticate: Basic realm=\"area\"\r\n")
{
    return [challenges](const std::string& request) {
        if (request.find("Authorization: Basic dXNlcjpzZWNyZXQ=\r\n") == std::string::npos)
            return "HTTP/1.1 401 Unauthorized\r\n" + challenges +
                   "Content-Type: text/plain\r\nContent-Length: 6\r\n\r\ndenied";
        return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nin");
    };
}
