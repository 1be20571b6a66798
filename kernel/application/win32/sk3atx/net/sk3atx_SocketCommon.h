// Host layer: what the socket peers of both kernel lines do alike over the
// platform's sockets: result codes, addresses, the readiness and connection
// tests, and the record of which sockets read the end of their stream.
#pragma once

#include <cstdint>

#include "kernel/tova/libssl/tova_tcp_peer.h"
#include "platform/loop/window.h"
#include "platform/net/net.h"

// The platform's result as a peer's: counts as they are, would-block as -3
// while a wake-up procedure is registered (-2 while none is), else -1.
int32_t SocketPeer_Result(int result, bool wakeUp);
// The peers speak IPv4 only. An address of another kind (an IPv6 one, from
// a page's URL or a name-server setting) is no IPv4 address: its first four
// bytes would reach another host than the one named.
bool SocketPeer_IsIPv4(const TTCPPeerAddress* address);
plat::net::Endpoint SocketPeer_Endpoint(const TTCPPeerAddress* address, int32_t port);
// `what` 1 readable, 2 writable, else both; waits up to `waitMs`: 1, 2, 3
// for what holds, 0 for nothing, -1 when the wait failed.
int32_t SocketPeer_ReadWriteTest(int32_t socket, int32_t what, int waitMs);
// Whether a connect has finished: 1 connected, -1 failed; while pending 0
// (polling mode, after up to 100 ms) or -3 (wake-up mode, at once).
int32_t SocketPeer_ConnectionTest(int32_t socket, bool wakeUp);

// Datagrams: the bytes sent or received, or a peer's result as above. A
// receive gives the sender as kind 4 and its port in host order (either out
// pointer may be nil).
int32_t SocketPeer_SendTo(int32_t socket, const void* data, int32_t length, const TTCPPeerAddress* address,
                          int32_t port, bool wakeUp);
int32_t SocketPeer_ReceiveFrom(int32_t socket, void* buffer, int32_t size, TTCPPeerAddress* address, int32_t* port,
                               bool wakeUp);

// The hidden listener window "TCPPeerEventListener" of class
// "TCPPeerEventListenerClass", to which socket readiness is posted as
// message 0x54D.
using TSocketWakeUpProc = void (*)(void* argument, int32_t socket);
struct TSocketListener {
    uint32_t fWindow;  // 0: none
    bool fClassRegistered;
};
void SocketListener_Open(TSocketListener* listener, plat::WindowProcedure procedure);
void SocketListener_Close(TSocketListener* listener);
// The listener's answers: 0x54D calls `wakeUp` (when set) with its argument
// and the socket in wParam.
intptr_t SocketListener_Procedure(uint32_t window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                                  TSocketWakeUpProc wakeUp, void* argument);

// Whether the last read of a socket returned 0 decides how that socket is
// closed, so it is kept per socket. A socket missing from the table (the
// table full) closes as one whose peer did not close.
inline constexpr int32_t kPeerClosedTableSize = 256;
struct TPeerClosedEntry {
    int32_t fSocket;  // -1: free
    bool fClosed;
};
struct TPeerClosedTable {
    TPeerClosedEntry fEntries[kPeerClosedTableSize];
};
void PeerClosedTable_Clear(TPeerClosedTable* table);
void PeerClosedTable_Set(TPeerClosedTable* table, int32_t socket, bool closed);
bool PeerClosedTable_Get(const TPeerClosedTable* table, int32_t socket);
