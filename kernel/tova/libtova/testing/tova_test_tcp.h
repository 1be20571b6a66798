// The host's TCP peers for test programs that link no host layer: plain
// non-blocking POSIX sockets over loopback, answering -3 when a call would
// wait (as with a wake-up procedure registered), and a listening socket that
// tests accept connections from.
#pragma once

#include <cstdint>

namespace TovaTestTCP {
// A listening socket on 127.0.0.1 with a port of the system's choosing.
int Listen(uint16_t* out_port);
// Accepts one connection, waiting up to `ms` milliseconds; -1 when none came.
int Accept(int listener, int ms);
// The number of peer sockets open (opened and not closed).
int OpenSockets();
}  // namespace TovaTestTCP
