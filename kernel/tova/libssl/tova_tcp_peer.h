// The host's TCP peers as the kernel's network code calls them: non-blocking
// IPv4 sockets; -3 (with a wake-up procedure registered) or -2 when a call
// would wait.
#pragma once

#include "tova/libtova/tova_base.h"

// The peers' address record: kind 4 (IPv4, the leading four bytes) or 6, in
// network byte order.
struct TTCPPeerAddress {
    int32_t fKind;
    uint8_t fAddress[16];
};
static_assert(sizeof(TTCPPeerAddress) == 20, "kind word and 16 address bytes");

TOVA_PEER int32_t tovaTCPOpenPeer();
TOVA_PEER int32_t tovaTCPConnectPeer(int32_t socket, const TTCPPeerAddress* address, int32_t port);
TOVA_PEER int32_t tovaTCPIsConnectedPeer(int32_t socket);
TOVA_PEER int32_t tovaTCPCanReadWritePeer(int32_t socket, int32_t what);
TOVA_PEER int32_t tovaTCPReadPeer(int32_t socket, void* buffer, int32_t size);
TOVA_PEER int32_t tovaTCPWritePeer(int32_t socket, const void* data, int32_t length);
TOVA_PEER int32_t tovaTCPClosePeer(int32_t socket);
