// Host layer: the network area's record.
#include "application/win32/sk3atx/net/sk3atx_NetArea.h"

#include <cstring>

namespace {

void Clear(TNetArea* area)
{
    std::memset(static_cast<void*>(area), 0, sizeof(*area));
    area->fSocket.fReceiveSize = 65536;
    area->fSocket.fSendSize = 65536;
    PeerClosedTable_Clear(&area->fSocket.fClosed);
    for (TPeerCarry& entry : area->fSocket.fCarries)
        entry = {-1, 0.0};
    area->fNextCertHandle = 1;
}

}  // namespace

TNetArea& NetArea()
{
    static TNetArea area = [] {
        TNetArea fresh;
        Clear(&fresh);
        return fresh;
    }();
    return area;
}

void NetArea_Reset()
{
    // A host may set the buffer sizes and the connect check before it starts
    // the browser, and a setting of one run holds for the next: only the run's
    // own state goes.
    TSocketPeerState& socket = NetArea().fSocket;
    const int32_t receive = socket.fReceiveSize;
    const int32_t send = socket.fSendSize;
    const TTCPConnectCheckProc connectCheck = socket.fConnectCheck;
    Clear(&NetArea());
    socket.fReceiveSize = receive;
    socket.fSendSize = send;
    socket.fConnectCheck = connectCheck;
}
