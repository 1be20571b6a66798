// The host's TCP peers for test programs that link no host layer: plain
// non-blocking POSIX sockets over loopback, answering -3 when a call would
// wait (as with a wake-up procedure registered), and a listening socket that
// tests accept connections from.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

#include "tova/libtova/tova_base.h"

namespace TovaTestTCP {
// A listening socket on 127.0.0.1 with a port of the system's choosing.
int Listen(uint16_t* out_port);
// Accepts one connection, waiting up to `ms` milliseconds; -1 when none came.
int Accept(int listener, int ms);
// The number of peer sockets open (opened and not closed).
int OpenSockets();

// Steps a non-blocking operation while it answers "under way", for at most `ms`.
template <typename Step>
int32_t Until(Step step, int ms = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int32_t result;
    while ((result = step()) == TOVA_E_IOSLEEP || result == TOVA_E_WOULDBLOCK) {
        if (std::chrono::steady_clock::now() > deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return result;
}
}  // namespace TovaTestTCP
