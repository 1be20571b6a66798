// Second-line host layer: the DNS resolver peer, a stub resolver over UDP
// with eight requests in flight, two servers, retries with a growing wait,
// an IPv6-first mode and the host's hosts file. The core polls it; no call
// waits longer than one socket poll of 100 ms.
#pragma once

#include "application/win32/net/hostnet_Peers.h"

namespace tova2 {

inline constexpr int32_t kDNSPeer_Requests = 8;
inline constexpr int32_t kDNSPeer_MessageBytes = 512;

enum : int32_t {
    kDNSRequest_Free = 0,
    kDNSRequest_ToSend = 1,
    kDNSRequest_Waiting = 3,
    kDNSRequest_Answered = 4,
    kDNSRequest_FromHostsFile = 5,
    kDNSRequest_Failed = 6,
};

// 792 bytes a slot, as the kernel's records are laid out.
struct TDNSRequest {
    int32_t fState;
    char fName[256];
    int32_t fQueryId;  // the 16-bit identifier of the query in flight
    uint8_t fAnswer[kDNSPeer_MessageBytes];  // the response, or four octets in state 5
    int32_t fAnswerLength;
    uint32_t fSendTime;  // tick count of the latest send
    int32_t fRetries;
    int32_t fQueryType;  // 28 (AAAA) or 1 (A)
};

struct TDNSResolver {
    int32_t fPort;
    int32_t fMaxRetries;
    int32_t fRetryInterval;  // milliseconds
    TDNSRequest fRequests[kDNSPeer_Requests];
    uint32_t fQueryCounter;
    int32_t fSocket;
    uint8_t fQuery[kDNSPeer_MessageBytes];  // the datagram being built or received
    TPeerAddress fServers[2];
    int32_t fServerCount;
    int32_t fCurrentServer;
    int32_t fMode;  // 0: IPv4 only; 1: IPv6 first, then IPv4
};
static_assert(sizeof(TDNSRequest) == 792 && sizeof(TDNSResolver) == 6920, "the resolver is one block of 6,920 bytes");

}  // namespace tova2

TOVA_PEER tova2::TDNSResolver* tovaDNSInitializePeer();
TOVA_PEER void tovaDNSFinalizePeer(tova2::TDNSResolver* resolver);
TOVA_PEER tova2::TDNSResolver* tovaDNSSetServerPeer(tova2::TDNSResolver* resolver, const tova2::TPeerAddress* first,
                                                    const tova2::TPeerAddress* second);
TOVA_PEER int32_t tovaDNSSetDNSPortPeer(tova2::TDNSResolver* resolver, int32_t port);
TOVA_PEER int32_t tovaDNSSetModePeer(tova2::TDNSResolver* resolver, int32_t mode);
TOVA_PEER int32_t tovaDNSSetMaxRetryPeer(tova2::TDNSResolver* resolver, int32_t count);
TOVA_PEER int32_t tovaDNSSetRetryIntervalPeer(tova2::TDNSResolver* resolver, int32_t milliseconds);
// The ticket (0 to 7); -1 for a length outside 1 to 255; -3 with all slots busy.
TOVA_PEER int32_t tovaDNSRequestResolvePeer(tova2::TDNSResolver* resolver, const char* name, int32_t length);
// 0 finished; -2/-3 in progress; -4 just failed; -1 error or no server.
TOVA_PEER int32_t tovaDNSIsResolvedPeer(tova2::TDNSResolver* resolver, int32_t ticket);
// The addresses written; -5 no such name or no address; -1 no answer or a malformed one.
TOVA_PEER int32_t tovaDNSGetAddressPeer(tova2::TDNSResolver* resolver, int32_t ticket, tova2::TPeerAddress* out,
                                        int32_t capacity);
TOVA_PEER void tovaDNSRequestCancelPeer(tova2::TDNSResolver* resolver, int32_t ticket);
