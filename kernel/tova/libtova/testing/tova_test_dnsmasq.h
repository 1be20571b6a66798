// dnsmasq as the tests' name server: started on a free loopback UDP port
// with only the records a test gives (no upstream, no hosts file), answering
// for the "test" domain; stopped when the object goes.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

class TovaTestDnsmasq {
public:
    // `records` are further options, such as "--host-record=a.test,10.0.0.1".
    explicit TovaTestDnsmasq(const std::vector<std::string>& records)
    {
        if (!installed())
            return;
        // dnsmasq listens on TCP as well as UDP: a port free for UDP can be
        // held on TCP by another test's server running beside this one, and
        // then dnsmasq ends at once. Such a start is tried again on another port.
        for (int attempt = 0; attempt < 8 && pid_ <= 0; ++attempt) {
            port_ = FreePort();
            if (port_ > 0 && Spawn(records) && !EndedSoon())
                break;
            pid_ = -1;
        }
    }
    ~TovaTestDnsmasq()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    TovaTestDnsmasq(const TovaTestDnsmasq&) = delete;
    TovaTestDnsmasq& operator=(const TovaTestDnsmasq&) = delete;

    static bool installed() { return access(kPath, X_OK) == 0; }
    bool running() const { return pid_ > 0; }
    int port() const { return port_; }

private:
    bool Spawn(const std::vector<std::string>& records)
    {
        std::vector<std::string> args = {kPath, "--keep-in-foreground", "--conf-file=/dev/null", "--no-resolv",
                                         "--no-hosts", "--local=/test/", "--no-poll", "--listen-address=127.0.0.1",
                                         "--bind-interfaces", "--pid-file=", "--log-facility=/dev/null",
                                         "--port=" + std::to_string(port_)};
        args.insert(args.end(), records.begin(), records.end());
        if (geteuid() == 0)
            args.emplace_back("--user=root");  // no account switch in a bare container
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, kPath, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid_ > 0;
    }

    // True when dnsmasq ended within its start-up time (it could not bind).
    bool EndedSoon()
    {
        for (int i = 0; i < 20; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_)
                return true;
            usleep(10000);
        }
        return false;
    }

    // A loopback port free for UDP and, at the moment of asking, for TCP.
    static int FreePort()
    {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        close(fd);
        const int tcp = socket(AF_INET, SOCK_STREAM, 0);
        const bool free = bind(tcp, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        close(tcp);
        return free ? ntohs(address.sin_port) : 0;
    }
    static constexpr const char* kPath = "/usr/sbin/dnsmasq";
    pid_t pid_ = -1;
    int port_ = 0;
};
