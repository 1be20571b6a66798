// Host layer: the socket peers.
#include "application/win32/sk3atx/net/sk3atx_Socket.h"

#include "application/win32/sk3atx/net/sk3atx_CommSpeed.h"
#include "application/win32/sk3atx/net/sk3atx_NetArea.h"
#include "application/win32/sk3atx/net/sk3atx_SocketCommon.h"
#include "platform/loop/messages.h"
#include "platform/loop/window.h"
#include "platform/net/net.h"
#include "platform/sys/thread.h"

namespace {

constexpr int32_t kWaitMs = 100;

// The listener window and its class, created and removed by the peers' own
// set-up and end.
TSocketListener gListener = {0, false};

TSocketPeerState& Peer() { return NetArea().fSocket; }

int32_t WouldBlockResult() { return Peer().fWakeUp ? TOVA_E_IOSLEEP : TOVA_E_WOULDBLOCK; }

int32_t MapResult(int result) { return SocketPeer_Result(result, Peer().fWakeUp != nullptr); }

template <typename Entry>
Entry* FindEntry(Entry (&table)[kNetArea_SocketTable], int32_t socket)
{
    for (Entry& entry : table)
        if (entry.fSocket == socket)
            return &entry;
    return nullptr;
}

// The stream record of `socket`, taken when it has none; nil when the table is full.
TPeerCarry* StreamCarry(int32_t socket)
{
    TPeerCarry* carry = FindEntry(Peer().fCarries, socket);
    if (!carry && (carry = FindEntry(Peer().fCarries, -1)) != nullptr)
        *carry = {socket, 0.0};
    return carry;
}

// Sleeps the simulated time of `received` bytes of `socket`. Each stream
// keeps to its own timeline: a wake-up that comes later than asked is owed
// back by the stream's next sleeps, so a transfer keeps to the rate as a
// whole on a loaded machine, not only each of its sleeps. Lateness beyond the
// sleep's own length is a stall of the process, not a late wake-up, and is
// not made up: the link would not have delivered the next bytes any faster.
void SimulateRead(int32_t socket, int32_t received)
{
    TPeerCarry* carry = StreamCarry(socket);
    const uint32_t delay =
        carry ? CommOverload_ReadDelayMsCarried(received, &carry->fMs) : CommOverload_ReadDelayMs(received);
    if (delay == 0)
        return;
    const int64_t start = CommOverload_PerformanceCounter();
    if (Peer().fSleep)
        Peer().fSleep(delay);
    else
        plat::SleepMs(delay);
    if (!carry)
        return;
    const double late =
        double(CommOverload_PerformanceCounter() - start) * 1000.0 / double(CommOverload_PerformanceFrequency()) -
        delay;
    if (late > 0.0)
        carry->fMs -= late < delay ? late : double(delay);
}

void ForgetCarry(int32_t socket)
{
    if (TPeerCarry* carry = FindEntry(Peer().fCarries, socket))
        *carry = {-1, 0.0};
}

void SetPeerClosed(int32_t socket, bool closed) { PeerClosedTable_Set(&Peer().fClosed, socket, closed); }

bool IsIPv4(const TTCPPeerAddress* address) { return SocketPeer_IsIPv4(address); }

plat::net::Endpoint ToEndpoint(const TTCPPeerAddress* address, int32_t port) { return SocketPeer_Endpoint(address, port); }

int32_t ReadWriteTest(int32_t socket, int32_t what)
{
    // With a wake-up procedure the loop hears of readiness by message: a
    // test that waited would only hold the thread, and a kept-alive
    // connection checked before each reuse would pass at most ten requests a
    // second.
    return SocketPeer_ReadWriteTest(socket, what, Peer().fWakeUp ? 0 : kWaitMs);
}

}  // namespace

// ---- Set-up ---------------------------------------------------------------------------

int32_t tovaNetInitializePeer()
{
    SocketListener_Open(&gListener, TCPPeerEventListener_WindowProc);
    return 0;
}

int32_t tovaNetFinalizePeer()
{
    SocketListener_Close(&gListener);
    return 0;
}

TTCPWakeUpProc tovaTCPSetWakeUpCallbackPeer(TTCPWakeUpProc procedure, void* argument)
{
    Peer().fWakeUp = procedure;
    Peer().fWakeUpArgument = argument;
    return procedure;
}

void tovaTCPSetBuffSizePeer(int32_t receive, int32_t send)
{
    Peer().fReceiveSize = receive;
    Peer().fSendSize = send;
}

TTCPConnectCheckProc sk3_tcppeer_set_CPlaneIsCnnectProc(TTCPConnectCheckProc procedure)
{
    Peer().fConnectCheck = procedure;
    return procedure;
}

intptr_t TCPPeerEventListener_WindowProc(uint32_t window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return SocketListener_Procedure(window, message, wParam, lParam, Peer().fWakeUp, Peer().fWakeUpArgument);
}

// ---- TCP ------------------------------------------------------------------------------

int32_t tovaTCPOpenPeer()
{
    const plat::net::Socket socket = plat::net::TcpOpen();
    if (socket < 0)
        return -1;
    int receive = 0;
    int send = 0;
    plat::net::SetBufferSizes(socket, Peer().fReceiveSize, Peer().fSendSize, &receive, &send);
    Peer().fGrantedReceive = receive;
    Peer().fGrantedSend = send;
    SetPeerClosed(socket, false);
    if (Peer().fWakeUp && gListener.fWindow)
        (void)plat::net::SelectStart(socket, gListener.fWindow, plat::msg::SocketNotify);
    return socket;
}

int32_t tovaTCPConnectPeer(int32_t socket, const TTCPPeerAddress* address, int32_t port)
{
    if (!IsIPv4(address))
        return TOVA_E_GENERIC;
    return MapResult(plat::net::TcpConnect(socket, ToEndpoint(address, port)));
}

int32_t tovaTCPIsConnectedPeer(int32_t socket)
{
    if (Peer().fConnectCheck && Peer().fConnectCheck() != 0)
        return 0;
    return SocketPeer_ConnectionTest(socket, Peer().fWakeUp != nullptr);
}

int32_t tovaTCPCanReadWritePeer(int32_t socket, int32_t what) { return ReadWriteTest(socket, what); }

int32_t tovaTCPReadPeer(int32_t socket, void* buffer, int32_t size)
{
    const bool measuring = CommOverload_IsActive() != 0;
    if (measuring)
        CommOverload_NotifyReadStart();
    const bool simulating = CommOverload_GetMode() != 0;
    if (simulating && size > kTCPPeer_ReadCap)
        size = kTCPPeer_ReadCap;
    Peer().fLastReadRequest = size;
    const int received = plat::net::TcpReceive(socket, buffer, size);
    if (received == plat::net::kWouldBlock)
        return WouldBlockResult();
    if (received < 0) {
        SetPeerClosed(socket, false);
        return TOVA_E_GENERIC;
    }
    if (measuring) {
        CommOverload_CountBytes(received);
        CommOverload_NotifyReadEnd();
    }
    if (simulating)
        SimulateRead(socket, received);
    SetPeerClosed(socket, received == 0);
    return received;
}

int32_t tovaTCPWritePeer(int32_t socket, const void* data, int32_t length)
{
    return MapResult(plat::net::TcpSend(socket, data, length));
}

int32_t tovaTCPClosePeer(int32_t socket)
{
    const bool closed = TCPPeer_PeerClosed(socket);
    SetPeerClosed(socket, false);
    ForgetCarry(socket);
    return plat::net::TcpClose(socket, closed) == 0 ? 0 : -1;
}

// ---- UDP ------------------------------------------------------------------------------

int32_t tovaUDPOpenPeer()
{
    const plat::net::Socket socket = plat::net::UdpOpen();
    return socket < 0 ? -1 : socket;
}

int32_t tovaUDPCanReadWritePeer(int32_t socket, int32_t what) { return ReadWriteTest(socket, what); }

int32_t tovaUDPSendToPeer(int32_t socket, const void* data, int32_t length, const TTCPPeerAddress* address, int32_t port)
{
    return SocketPeer_SendTo(socket, data, length, address, port, Peer().fWakeUp != nullptr);
}

int32_t tovaUDPRecvFromPeer(int32_t socket, void* buffer, int32_t size, TTCPPeerAddress* address, int32_t* port)
{
    return SocketPeer_ReceiveFrom(socket, buffer, size, address, port, Peer().fWakeUp != nullptr);
}

int32_t tovaUDPClosePeer(int32_t socket)
{
    (void)plat::net::UdpClose(socket);
    return 0;
}

// ---- Introspection --------------------------------------------------------------------

uint32_t TCPPeer_ListenerWindow() { return gListener.fWindow; }

void TCPPeer_GrantedBufferSizes(int32_t* receive, int32_t* send)
{
    if (receive)
        *receive = Peer().fGrantedReceive;
    if (send)
        *send = Peer().fGrantedSend;
}

int32_t TCPPeer_LastReadRequest() { return Peer().fLastReadRequest; }

bool TCPPeer_PeerClosed(int32_t socket) { return PeerClosedTable_Get(&Peer().fClosed, socket); }

void TCPPeer_SetSleepProc(TTCPSleepProc procedure) { Peer().fSleep = procedure; }
