// Test aids of the mail transport: the loopback gateway script in a child
// process, and a spool file read whole.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace mailtest {

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The gateway script in a child process, stopped when its input closes.
class Gateway {
public:
    explicit Gateway(const std::filesystem::path& spool)
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        fPid = fork();
        if (fPid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            execl("/usr/bin/python3", "python3", MAIL_TESTS_DIR "/mail_gateway.py", spool.c_str(), nullptr);
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        fInput = in[1];
        FILE* f = fdopen(out[0], "r");
        if (f && fscanf(f, "%d", &fPort) != 1) fPort = 0;
        if (f) fclose(f);
    }
    ~Gateway()
    {
        if (fInput >= 0) close(fInput);
        if (fPid > 0) waitpid(fPid, nullptr, 0);
    }
    int fPort = 0;

private:
    pid_t fPid = -1;
    int fInput = -1;
};

}  // namespace mailtest
