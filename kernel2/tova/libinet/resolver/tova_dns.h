// The DNS client of the HTTP stream class: host names resolved by tickets.
// A stream asks for a name and gets a ticket (one of eight request slots),
// polls it from the progress loop, fetches the addresses and releases it.
// When the host offers its resolver peer every call goes there; otherwise
// the client sends its own queries (RFC 1035) over the host's UDP peers.
// Nothing is cached here.
#pragma once

#include "tova/libtova/tova_base.h"

#include "application/win32/net/hostnet_DNSPeer.h"
#include "tova/libinet/resolver/tova_dns_answer.h"

namespace tova2 {

inline constexpr int32_t TDNS_SLOTS = 8;
inline constexpr int32_t TDNS_MESSAGE_BYTES = 512;

enum : int32_t {
    TDNS_SLOT_FREE = 0,
    TDNS_SLOT_TO_SEND = 1,
    TDNS_SLOT_SEND_AGAIN = 2,
    TDNS_SLOT_WAITING = 3,
    TDNS_SLOT_ANSWERED = 4,
    TDNS_SLOT_FAILED = 5,
};
enum : int32_t { TDNS_TYPE_A = 1, TDNS_TYPE_AAAA = 28 };

struct TDNSSlot {
    int32_t fState;
    char fName[256];
    int32_t fQueryId;
    uint8_t fAnswer[TDNS_MESSAGE_BYTES];
    int32_t fAnswerLength;
    uint32_t fSendTick;
    int32_t fAttempts;
    int32_t fQueryType;
    int32_t fServer;  // the index the query in flight went to
};

// Called for each slot in use when the UDP socket became ready.
using TDNSWakeUpProc = void (*)(void* data, int32_t ticket);

struct TDNS {
    int32_t fPort;
    int32_t fRetries;        // attempts per server
    int32_t fRetryInterval;  // milliseconds
    TDNSSlot fSlots[TDNS_SLOTS];
    int32_t fNextId;
    int32_t fSocket;  // -1: none
    uint8_t fReceive[TDNS_MESSAGE_BYTES];
    TPeerAddress fServers[2];
    int32_t fServerCount;
    int32_t fPreferred;
    int32_t fMode;  // 0: A queries only
    TDNSResolver* fPeer;  // the host's resolver; nil: the client's own
    TDNSWakeUpProc fWakeUp;
    void* fWakeUpData;
};

void TDNS_Initialize(TDNS* dns, TDNSWakeUpProc wake_up, void* data);
void TDNS_Finalize(TDNS* dns);
// Either server may be nil.
void TDNS_SetServers(TDNS* dns, const TPeerAddress* primary, const TPeerAddress* secondary);
void TDNS_SetPort(TDNS* dns, int32_t port);
void TDNS_SetRetries(TDNS* dns, int32_t retries);
void TDNS_SetRetryInterval(TDNS* dns, int32_t milliseconds);
// A ticket 0 to 7; -1 for a length below 1 or above 255; -3 when all
// slots are busy.
int32_t TDNS_RequestResolve(TDNS* dns, const char* name, int32_t length);
// 0 answered (or failed before, or free), -2 pending, -4 just failed, -1
// without servers, for a bad ticket, or when the query cannot be sent.
int32_t TDNS_IsResolved(TDNS* dns, int32_t ticket);
// The addresses stored (at most `max`), -5 for none, -1 without an answer.
int32_t TDNS_GetAddress(TDNS* dns, int32_t ticket, TPeerAddress* out_addresses, int32_t max);
void TDNS_Cancel(TDNS* dns, int32_t ticket);
// For the host, when the UDP socket became ready; never with a resolver peer.
void TDNS_WakeUp(TDNS* dns);

}  // namespace tova2
