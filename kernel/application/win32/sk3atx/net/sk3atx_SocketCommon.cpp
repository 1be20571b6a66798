// Host layer: what the socket peers of both kernel lines share.
#include "kernel/application/win32/sk3atx/net/sk3atx_SocketCommon.h"

#include "platform/loop/messages.h"

namespace {

// Bounds the connect test in polling mode only; in wake-up mode the test passes 0 and returns at
// once.
constexpr int kWaitMs = 100;
constexpr const char kListenerClass[] = "TCPPeerEventListenerClass";
constexpr const char kListenerName[] = "TCPPeerEventListener";

// Scans from the start and gives the first match. Since a free entry holds -1, looking up -1 finds
// a free slot.
TPeerClosedEntry* FindClosed(TPeerClosedTable* table, int32_t socket)
{
    for (TPeerClosedEntry& entry : table->fEntries)
        if (entry.fSocket == socket)
            return &entry;
    return nullptr;
}

}  // namespace

int32_t SocketPeer_Result(int result, bool wakeUp)
{
    // Zero passes through as a count, so a read that meets the end of its stream is not turned
    // into an error.
    if (result >= 0)
        return result;
    if (result != plat::net::kWouldBlock)
        return TOVA_E_GENERIC;
    return wakeUp ? TOVA_E_IOSLEEP : TOVA_E_WOULDBLOCK;
}

bool SocketPeer_IsIPv4(const TTCPPeerAddress* address) { return address && address->fKind == 4; }

plat::net::Endpoint SocketPeer_Endpoint(const TTCPPeerAddress* address, int32_t port)
{
    plat::net::Endpoint endpoint;
    if (address)
        for (int i = 0; i < 4; ++i)
            endpoint.address[i] = address->fAddress[i];
    endpoint.port = port;
    return endpoint;
}

int32_t SocketPeer_ReadWriteTest(int32_t socket, int32_t what, int waitMs)
{
    using namespace plat::net;
    // Any value but 1 or 2, 0 included, asks for both directions.
    const int asked = what == 1 ? kReadable : what == 2 ? kWritable : (kReadable | kWritable);
    const int ready = WaitReady(socket, asked, waitMs);
    if (ready < 0)
        return TOVA_E_GENERIC;
    // A hang-up or error makes the socket readable: the next read reports it.
    const bool readable = (asked & kReadable) && (ready & (kReadable | kFailed));
    // A failure alone does not count as writable: if only kFailed is ready, `what` 2 yields 0 and
    // `what` 3 yields 1.
    const bool writable = (asked & kWritable) && (ready & kWritable);
    return (readable ? 1 : 0) | (writable ? 2 : 0);
}

int32_t SocketPeer_ConnectionTest(int32_t socket, bool wakeUp)
{
    using namespace plat::net;
    const int ready = WaitReady(socket, kWritable, wakeUp ? 0 : kWaitMs);
    // Here a refused connect shows as a writable socket with an error pending.
    if (ready < 0 || (ready & kFailed) || (ready != 0 && PendingError(socket) != 0))
        return -1;
    // Failures have already returned, so what falls past this test is a connect still pending.
    if (ready & kWritable)
        return 1;
    return wakeUp ? TOVA_E_IOSLEEP : 0;
}

int32_t SocketPeer_SendTo(int32_t socket, const void* data, int32_t length, const TTCPPeerAddress* address,
                          int32_t port, bool wakeUp)
{
    // Must come before the conversion, because SocketPeer_Endpoint copies four bytes whatever the
    // address kind.
    if (!SocketPeer_IsIPv4(address))
        return TOVA_E_GENERIC;
    return SocketPeer_Result(plat::net::UdpSendTo(socket, data, length, SocketPeer_Endpoint(address, port)), wakeUp);
}

int32_t SocketPeer_ReceiveFrom(int32_t socket, void* buffer, int32_t size, TTCPPeerAddress* address, int32_t* port,
                               bool wakeUp)
{
    plat::net::Endpoint from;
    const int received = plat::net::UdpReceiveFrom(socket, buffer, size, &from);
    // On failure the caller's address and port stay as they were.
    if (received < 0)
        return SocketPeer_Result(received, wakeUp);
    if (address) {
        // Marks the sender as IPv4, so the record can be handed back to SocketPeer_SendTo for a
        // reply.
        address->fKind = 4;
        for (int i = 0; i < 4; ++i)
            address->fAddress[i] = from.address[i];
    }
    if (port)
        *port = from.port;
    return received;
}

void SocketListener_Open(TSocketListener* listener, plat::WindowProcedure procedure)
{
    // The class comes before the window that names it. Each step is skipped once done, so a
    // repeated call retries only what failed.
    if (!listener->fClassRegistered)
        listener->fClassRegistered = plat::WindowClassAdd(kListenerClass, procedure);
    if (!listener->fWindow) {
        plat::CreateInfo info;
        info.className = kListenerClass;
        info.text = kListenerName;
        listener->fWindow = plat::WindowCreate(info);
    }
}

void SocketListener_Close(TSocketListener* listener)
{
    // The window goes before its class, which cannot be removed while in use. If the removal fails
    // the flag stays set, and the next open does not register the class again.
    if (listener->fWindow) {
        (void)plat::WindowDestroy(listener->fWindow);
        listener->fWindow = 0;
    }
    if (listener->fClassRegistered && plat::WindowClassRemove(kListenerClass))
        listener->fClassRegistered = false;
}

intptr_t SocketListener_Procedure(uint32_t window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                                  TSocketWakeUpProc wakeUp, void* argument)
{
    switch (message) {
    // As in Win32, answering 0 here would cancel the window's creation.
    case plat::msg::NcCreate:
        return 1;
    case plat::msg::Create:
    case plat::msg::Destroy:
    case plat::msg::Size:
    case plat::msg::Paint:
    case plat::msg::NcCalcSize:
        return 0;
    case plat::msg::SocketNotify:
        if (wakeUp)
            wakeUp(argument, static_cast<int32_t>(wParam));
        return 0;
    default:
        return plat::WindowDefaultProcedure(window, message, wParam, lParam);
    }
}

void PeerClosedTable_Clear(TPeerClosedTable* table)
{
    // Needed before first use: in a zero-filled table every entry would belong to socket 0 and
    // none would be free.
    for (TPeerClosedEntry& entry : table->fEntries)
        entry = {-1, false};
}

void PeerClosedTable_Set(TPeerClosedTable* table, int32_t socket, bool closed)
{
    // Reuses the socket's own entry, so a socket never holds two. Only a closed socket takes a
    // free slot; clearing an unknown one changes nothing.
    TPeerClosedEntry* entry = FindClosed(table, socket);
    if (!entry && closed)
        entry = FindClosed(table, -1);
    if (!entry)
        return;
    // Clearing frees the slot: setting socket 7 closed turns {-1, false} into {7, true}, and
    // setting it not closed restores {-1, false}.
    entry->fSocket = closed ? socket : -1;
    entry->fClosed = closed;
}

bool PeerClosedTable_Get(const TPeerClosedTable* table, int32_t socket)
{
    // The cast only lets the lookup be shared; nothing is written through it.
    const TPeerClosedEntry* entry = FindClosed(const_cast<TPeerClosedTable*>(table), socket);
    return entry && entry->fClosed;
}
