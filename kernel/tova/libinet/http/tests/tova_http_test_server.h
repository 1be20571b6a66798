// Test aids of the HTTP tests: a loopback server the test drives by hand (it
// accepts and holds connections, reads what came and sends scripted bytes),
// and a step loop for operations that answer "under way".
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tova/libtova/testing/tova_test_tcp.h"
#include "tova/libtova/tova_base.h"

namespace httptest {

using TovaTestTCP::Until;

struct PlainServer {
    PlainServer() { fListener = TovaTestTCP::Listen(&fPort); }
    ~PlainServer()
    {
        for (int fd : fClients)
            close(fd);
        close(fListener);
    }
    int Accept()
    {
        const int fd = TovaTestTCP::Accept(fListener, 2000);
        if (fd >= 0)
            fClients.push_back(fd);
        return fd;
    }
    std::string ReadSome(int fd, int ms = 2000)
    {
        char buffer[4096];
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0)
            return "";
        const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        return n > 0 ? std::string(buffer, size_t(n)) : std::string();
    }
    // Reads until the text holds `until` (or 2 s passed).
    std::string ReadUntil(int fd, const std::string& until)
    {
        std::string all;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (all.find(until) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            const std::string more = ReadSome(fd, 100);
            all += more;
        }
        return all;
    }
    void Send(int fd, const std::string& bytes) { send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    void Hangup(int fd) { shutdown(fd, SHUT_WR); }

    int fListener = -1;
    uint16_t fPort = 0;
    std::vector<int> fClients;
};

}  // namespace httptest
