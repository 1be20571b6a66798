// Host layer: the socket peers. TCP and UDP over non-blocking IPv4 sockets;
// readiness of TCP sockets reaches the hidden listener window as message
// 0x54D, which hands the socket to the registered wake-up procedure.
#pragma once

#include "common/kernel_abi.h"
#include "tova/libssl/tova_tcp_peer.h"
#include "tova/libtova/tova_base.h"

// The TCP peers the kernel calls, and their address record, are declared by
// the kernel (tova_tcp_peer.h); this layer adds what only the host calls.

using TTCPWakeUpProc = void (*)(void* argument, int32_t socket);
using TTCPConnectCheckProc = int32_t (*)();

TOVA_PEER int32_t tovaNetInitializePeer();
TOVA_PEER int32_t tovaNetFinalizePeer();
TOVA_PEER TTCPWakeUpProc tovaTCPSetWakeUpCallbackPeer(TTCPWakeUpProc procedure, void* argument);
// Exported under its C++ name (a function of two ints returning nothing).
__attribute__((visibility("default"))) void tovaTCPSetBuffSizePeer(int32_t receive, int32_t send);
TOVA_PEER TTCPConnectCheckProc sk3_tcppeer_set_CPlaneIsCnnectProc(TTCPConnectCheckProc procedure);

TOVA_PEER int32_t tovaUDPOpenPeer();
TOVA_PEER int32_t tovaUDPCanReadWritePeer(int32_t socket, int32_t what);
TOVA_PEER int32_t tovaUDPSendToPeer(int32_t socket, const void* data, int32_t length, const TTCPPeerAddress* address,
                                    int32_t port);
TOVA_PEER int32_t tovaUDPRecvFromPeer(int32_t socket, void* buffer, int32_t size, TTCPPeerAddress* address,
                                      int32_t* port);
TOVA_PEER int32_t tovaUDPClosePeer(int32_t socket);

// The listener window's procedure.
intptr_t TCPPeerEventListener_WindowProc(uint32_t window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// ---- Introspection for the host layer and its tests ----------------------------------
inline constexpr int32_t kTCPPeer_ReadCap = 10240;
uint32_t TCPPeer_ListenerWindow();
// The buffer sizes the system granted to the last TCP socket opened.
void TCPPeer_GrantedBufferSizes(int32_t* receive, int32_t* send);
// The size the last TCP read asked the system for.
int32_t TCPPeer_LastReadRequest();
// True when the last read on `socket` returned 0 (the peer closed).
bool TCPPeer_PeerClosed(int32_t socket);
// Test aid: replaces the sleep of the throttled read (nil: the real one).
using TTCPSleepProc = void (*)(uint32_t milliseconds);
void TCPPeer_SetSleepProc(TTCPSleepProc procedure);
