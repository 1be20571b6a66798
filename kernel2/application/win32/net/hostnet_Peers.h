// Second-line host layer: the network peers. TCP and UDP over non-blocking
// IPv4 sockets; readiness of TCP sockets reaches the hidden listener window
// as message 0x54D, which hands the socket to the core's wake-up procedure.
// The TCP read also feeds the transfer counter of the communication-speed
// simulation (CommLoad_*).
//
// The peers are the kernel's platform peers: extern "C" names, the TCP ones
// declared once with the first line's (kernel/tova/libssl/tova_tcp_peer.h),
// whose signatures they share.
#pragma once

#include "kernel/tova/libssl/tova_tcp_peer.h"
#include "tova/libtova/tova_base.h"

namespace tova2 {

// The address record the peers share with the DNS peer: kind 4 or 6, then 16
// address bytes in network order (IPv4 in the first four).
using TPeerAddress = ::TTCPPeerAddress;

using TTCPWakeUpProc = void (*)(void* argument, int32_t socket);
using TTCPBearerProc = int32_t (*)();

}  // namespace tova2

TOVA_PEER int32_t tovaNetInitializePeer();
TOVA_PEER int32_t tovaNetFinalizePeer();
TOVA_PEER tova2::TTCPWakeUpProc tovaTCPSetWakeUpCallbackPeer(tova2::TTCPWakeUpProc procedure, void* argument);
// Exported under its decorated name (a function of two ints returning
// nothing), so it is the one peer with C++ linkage at global scope.
__attribute__((visibility("default"))) void tovaTCPSetBuffSizePeer(int32_t receive, int32_t send);
TOVA_PEER tova2::TTCPBearerProc sk3_tcppeer_set_CPlaneIsCnnectProc(tova2::TTCPBearerProc procedure);

TOVA_PEER int32_t tovaUDPOpenPeer(const tova2::TPeerAddress* address);
TOVA_PEER int32_t tovaUDPCanReadWritePeer(int32_t socket, int32_t what);
TOVA_PEER int32_t tovaUDPSendToPeer(int32_t socket, const void* data, int32_t length,
                                    const tova2::TPeerAddress* address, int32_t port);
TOVA_PEER int32_t tovaUDPRecvFromPeer(int32_t socket, void* buffer, int32_t size, tova2::TPeerAddress* address,
                                      int32_t* port);
TOVA_PEER int32_t tovaUDPClosePeer(int32_t socket);

namespace tova2 {

// The listener window's procedure.
intptr_t TCPPeerEventListener_WindowProc(uint32_t window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// The listener window (0 outside tovaNetInitializePeer .. tovaNetFinalizePeer).
uint32_t TCPPeer_ListenerWindow();
// Reads in slow mode ask for at most this many bytes.
inline constexpr int32_t kTCPPeer_SlowReadCap = 10240;
// Test aid: replaces the sleep of the slow-mode read (nil: the real one).
using TTCPSleepProc = void (*)(uint32_t milliseconds);
void TCPPeer_SetSleepProc(TTCPSleepProc procedure);
// The first BREK05 handsets' TCP sockets: 64 KB buffers whatever the host
// set, readiness always sent to the listener window, the connection test
// without the bearer and without a wait, and a write that would block
// answering -3 (false: the newest handsets' peers). The host core sets it
// before the peers start.
void TCPPeer_SetFixedSockets(tova_bool fixed);
inline constexpr int32_t kTCPPeer_FixedBufferBytes = 65536;

// ---- Transfer counter of the communication-speed simulation ---------------------
enum : int32_t {
    kCommLoad_LoadStart = 1,  // raised by the host object
    kCommLoad_Progress = 2,   // raised by the host object
    kCommLoad_ReadStart = 3,  // a TCP read is about to start
    kCommLoad_ReadData = 4,   // a TCP read returned data
};
using TCommLoadHookProc = void (*)(int32_t event, int32_t argument);

void CommLoad_SetHook(TCommLoadHookProc hook);
tova_bool CommLoad_IsHooked();
void CommLoad_Notify(int32_t event);
void CommLoad_CountBytes(int32_t count);
void CommLoad_ResetCounters();
int32_t CommLoad_ReadCount();
int32_t CommLoad_ByteTotal();
// ((byte total x 8) / rate x 1000 - elapsed) / byte total, in the caller's
// units; -1 (no delay can be had) when nothing was counted or the rate is
// not positive.
double CommLoad_ComputeDelay(double elapsed, int32_t rate);
void CommLoad_SetDelay(double msPerByte);
double CommLoad_Delay();
void CommLoad_SetSlowMode(tova_bool slow);
tova_bool CommLoad_IsSlowMode();
void CommLoad_Reset();

}  // namespace tova2
