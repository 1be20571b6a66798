// The host's name-resolver peers as the kernel's HTTP stream library calls
// them: tickets for names, answered by polling, woken through a notify
// procedure; the hosts file is consulted first and answers with a time to
// live of -1.
#pragma once

#include "tova/libssl/tova_tcp_peer.h"
#include "tova/libtova/tova_base.h"

// The service's state, owned by the host.
struct TDNSPeerService;

using TDNSPeerNotifyProc = void (*)(void* argument, int32_t ticket);

TOVA_PEER int32_t tovaDNSInitializePeer(TDNSPeerNotifyProc notify, void* argument, TDNSPeerService** out);
TOVA_PEER void tovaDNSFinalizePeer(TDNSPeerService* service);
TOVA_PEER TDNSPeerService* tovaDNSSetServerPeer(TDNSPeerService* service, const TTCPPeerAddress* primary,
                                                const TTCPPeerAddress* secondary);
TOVA_PEER int32_t tovaDNSSetModePeer(TDNSPeerService* service, int32_t mode);
TOVA_PEER int32_t tovaDNSSetDNSPortPeer(TDNSPeerService* service, int32_t port);
TOVA_PEER int32_t tovaDNSSetMaxRetryPeer(TDNSPeerService* service, int32_t retries);
TOVA_PEER int32_t tovaDNSSetRetryIntervalPeer(TDNSPeerService* service, int32_t milliseconds);
// A ticket (0 or more), -1 for a name that cannot be asked, -3 with no free slot.
TOVA_PEER int32_t tovaDNSRequestResolvePeer(TDNSPeerService* service, const char* name, int32_t length);
// 0 answered; -2/-3 waiting; -4 timed out; -1 no server.
TOVA_PEER int32_t tovaDNSIsResolvedPeer(TDNSPeerService* service, int32_t ticket);
// The addresses written (with their times to live), or -5 when the name has none.
TOVA_PEER int32_t tovaDNSGetAddressPeer(TDNSPeerService* service, int32_t ticket, TTCPPeerAddress* addresses,
                                        int32_t max, uint32_t* ttls);
TOVA_PEER void tovaDNSRequestCancelPeer(TDNSPeerService* service, int32_t ticket);
