// Second-line host layer: the TCP and UDP peers and the listener window.
#include "application/win32/net/hostnet_Peers.h"

#include "kernel/application/win32/sk3atx/net/sk3atx_SocketCommon.h"
#include "platform/loop/messages.h"
#include "platform/net/net.h"
#include "platform/sys/thread.h"

namespace tova2 {
namespace {

constexpr int kPollMs = 100;

struct TTCPPeerState {
    int32_t fReceiveSize;
    int32_t fSendSize;
    TTCPWakeUpProc fWakeUp;
    void* fWakeUpArgument;
    TTCPBearerProc fBearer;
    TTCPSleepProc fSleep;
    bool fFixed;
    TSocketListener fListener;
    // The end of stream is kept per socket: one flag for the process made a
    // socket that had read its end close with a reset whenever another
    // socket read data after it, and the other way round.
    TPeerClosedTable fEndOfStream;
};

TTCPPeerState& Peer()
{
    static TTCPPeerState state = [] {
        TTCPPeerState fresh{65536, 65536, nullptr, nullptr, nullptr, nullptr, false, {0, false}, {}};
        PeerClosedTable_Clear(&fresh.fEndOfStream);
        return fresh;
    }();
    return state;
}

bool WakeUpMode() { return Peer().fWakeUp != nullptr; }

// The slow mode's wait after `received` bytes, in whole milliseconds; a
// delay that is no number or not positive waits nothing.
uint32_t SlowModeWait(int32_t received)
{
    const double ms = CommLoad_Delay() * received;
    if (!(ms > 0.0))
        return 0;
    return ms >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(ms);
}

}  // namespace

intptr_t TCPPeerEventListener_WindowProc(uint32_t window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return SocketListener_Procedure(window, message, wParam, lParam, Peer().fWakeUp, Peer().fWakeUpArgument);
}

uint32_t TCPPeer_ListenerWindow() { return Peer().fListener.fWindow; }

void TCPPeer_SetSleepProc(TTCPSleepProc procedure) { Peer().fSleep = procedure; }

void TCPPeer_SetFixedSockets(tova_bool fixed) { Peer().fFixed = fixed != 0; }

}  // namespace tova2

using tova2::Peer;

// ---- Set-up ---------------------------------------------------------------------------

int32_t tovaNetInitializePeer()
{
    SocketListener_Open(&Peer().fListener, tova2::TCPPeerEventListener_WindowProc);
    return 0;
}

int32_t tovaNetFinalizePeer()
{
    SocketListener_Close(&Peer().fListener);
    return 0;
}

tova2::TTCPWakeUpProc tovaTCPSetWakeUpCallbackPeer(tova2::TTCPWakeUpProc procedure, void* argument)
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

tova2::TTCPBearerProc sk3_tcppeer_set_CPlaneIsCnnectProc(tova2::TTCPBearerProc procedure)
{
    Peer().fBearer = procedure;
    return procedure;
}

// ---- TCP ------------------------------------------------------------------------------

int32_t tovaTCPOpenPeer()
{
    const plat::net::Socket socket = plat::net::TcpOpen();
    if (socket < 0)
        return -1;
    const bool fixed = Peer().fFixed;
    plat::net::SetBufferSizes(socket, fixed ? tova2::kTCPPeer_FixedBufferBytes : Peer().fReceiveSize,
                              fixed ? tova2::kTCPPeer_FixedBufferBytes : Peer().fSendSize, nullptr, nullptr);
    PeerClosedTable_Set(&Peer().fEndOfStream, socket, false);
    if ((fixed || tova2::WakeUpMode()) && Peer().fListener.fWindow)
        (void)plat::net::SelectStart(socket, Peer().fListener.fWindow, plat::msg::SocketNotify);
    return socket;
}

int32_t tovaTCPConnectPeer(int32_t socket, const tova2::TPeerAddress* address, int32_t port)
{
    if (!SocketPeer_IsIPv4(address))
        return TOVA_E_GENERIC;
    return SocketPeer_Result(plat::net::TcpConnect(socket, SocketPeer_Endpoint(address, port)), tova2::WakeUpMode());
}

int32_t tovaTCPIsConnectedPeer(int32_t socket)
{
    if (Peer().fFixed) {
        // A pending error first, then writability, neither waited for.
        using namespace plat::net;
        const int failed = WaitReady(socket, 0, 0);
        if (failed < 0 || (failed & kFailed) || PendingError(socket) != 0)
            return TOVA_E_GENERIC;
        const int ready = WaitReady(socket, kWritable, 0);
        if (ready < 0 || (ready & kFailed))
            return TOVA_E_GENERIC;
        return (ready & kWritable) ? 1 : TOVA_E_IOSLEEP;
    }
    // The bearer is asked first: while it is not up, no connection counts.
    if (Peer().fBearer && Peer().fBearer() != 0)
        return 0;
    return SocketPeer_ConnectionTest(socket, tova2::WakeUpMode());
}

// Unlike the first line's, the test waits its 100 ms in both modes.
int32_t tovaTCPCanReadWritePeer(int32_t socket, int32_t what)
{
    return SocketPeer_ReadWriteTest(socket, what, tova2::kPollMs);
}

int32_t tovaTCPReadPeer(int32_t socket, void* buffer, int32_t size)
{
    const bool hooked = tova2::CommLoad_IsHooked() != 0;
    if (hooked)
        tova2::CommLoad_Notify(tova2::kCommLoad_ReadStart);
    const bool slow = tova2::CommLoad_IsSlowMode() != 0;
    if (slow && size > tova2::kTCPPeer_SlowReadCap)
        size = tova2::kTCPPeer_SlowReadCap;
    const int received = plat::net::TcpReceive(socket, buffer, size);
    if (received == plat::net::kWouldBlock)
        return SocketPeer_Result(received, tova2::WakeUpMode());
    if (received < 0) {
        PeerClosedTable_Set(&Peer().fEndOfStream, socket, false);
        return TOVA_E_GENERIC;
    }
    if (hooked) {
        tova2::CommLoad_CountBytes(received);
        tova2::CommLoad_Notify(tova2::kCommLoad_ReadData);
    }
    if (slow) {
        const uint32_t wait = tova2::SlowModeWait(received);
        if (Peer().fSleep)
            Peer().fSleep(wait);
        else if (wait > 0)
            plat::SleepMs(wait);
    }
    PeerClosedTable_Set(&Peer().fEndOfStream, socket, received == 0);
    return received;
}

int32_t tovaTCPWritePeer(int32_t socket, const void* data, int32_t length)
{
    return SocketPeer_Result(plat::net::TcpSend(socket, data, length), Peer().fFixed || tova2::WakeUpMode());
}

// After the peer closed, the close lingers (what was written still goes);
// in the middle of a transfer it resets the connection.
int32_t tovaTCPClosePeer(int32_t socket)
{
    const bool ended = PeerClosedTable_Get(&Peer().fEndOfStream, socket);
    PeerClosedTable_Set(&Peer().fEndOfStream, socket, false);
    return plat::net::TcpClose(socket, ended) == 0 ? 0 : -1;
}

// ---- UDP ------------------------------------------------------------------------------

int32_t tovaUDPOpenPeer(const tova2::TPeerAddress*)
{
    const plat::net::Socket socket = plat::net::UdpOpen();
    return socket < 0 ? -1 : socket;
}

int32_t tovaUDPCanReadWritePeer(int32_t socket, int32_t what) { return tovaTCPCanReadWritePeer(socket, what); }

int32_t tovaUDPSendToPeer(int32_t socket, const void* data, int32_t length, const tova2::TPeerAddress* address,
                          int32_t port)
{
    return SocketPeer_SendTo(socket, data, length, address, port, tova2::WakeUpMode());
}

int32_t tovaUDPRecvFromPeer(int32_t socket, void* buffer, int32_t size, tova2::TPeerAddress* address, int32_t* port)
{
    return SocketPeer_ReceiveFrom(socket, buffer, size, address, port, tova2::WakeUpMode());
}

int32_t tovaUDPClosePeer(int32_t socket)
{
    (void)plat::net::UdpClose(socket);
    return 0;
}
