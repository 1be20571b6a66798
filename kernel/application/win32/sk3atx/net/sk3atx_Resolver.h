// Host layer: the kernel's own name resolver (DNS over UDP to at most two
// servers, over TCP for an answer too long for a datagram, driven by
// polling) and the hosts file it consults first.
#pragma once

#include "application/win32/sk3atx/net/sk3atx_DNSMessage.h"
#include "application/win32/sk3atx/net/sk3atx_HostsFile.h"
#include "application/win32/sk3atx/net/sk3atx_Socket.h"
#include "tova/libinet/http/tova_dns_peer.h"

inline constexpr int32_t kDNSRequestCount = 8;
inline constexpr int32_t kDNSDatagramBytes = 512;
// An answer read over TCP may be longer than a datagram; what lies beyond
// this is not kept, and the records are read as far as they go.
inline constexpr int32_t kDNSAnswerBytes = 4096;
// The tries of a request whose answers are still taken, the latest ones.
inline constexpr int32_t kDNSTryMemory = 6;

enum : int32_t {
    kDNSSlot_Free = 0,
    kDNSSlot_ToSend = 1,
    kDNSSlot_Waiting = 3,
    kDNSSlot_Answered = 4,
    kDNSSlot_FromHostsFile = 5,
    kDNSSlot_Failed = 6,
    kDNSSlot_OverTCP = 7,  // a truncated answer is asked again over TCP
};

struct tova_dns_try {
    uint16_t fWireId;  // random, so that an answer cannot be forged by counting
    int16_t fServer;
    int32_t fQueryType;
};

struct tova_dns_request {
    int32_t fState;
    char fName[256];
    uint32_t fQueryId;  // the query counter's value at the latest send
    tova_dns_try fTries[kDNSTryMemory];  // try n at n % kDNSTryMemory
    int32_t fTryCount;
    int32_t fSocket;  // the request's own UDP socket, -1 until its first send
    uint8_t fAnswer[kDNSAnswerBytes];
    int32_t fAnswerLength;
    int32_t fAnswerServer;  // the server the answer came from
    uint32_t fSendTime;  // the first send of the current question
    int32_t fAttempts;
    int32_t fQueryType;
    // The TCP exchange after a truncated answer, one per question.
    int32_t fTCPTried;
    tova_dns_try fTCPTry;
    uint32_t fTCPStart;
    int32_t fTCPSocket;
    int32_t fTCPSent;      // bytes of the length-prefixed query written
    int32_t fTCPReceived;  // bytes of the length-prefixed answer read
    uint8_t fTCPQuery[2 + kDNSDatagramBytes];
    int32_t fTCPQueryLength;
    uint8_t fTCPLength[2];
    uint8_t fTCPAnswer[kDNSAnswerBytes];
};

// The service record the kernel's resolver peers (tova_dns_peer.h) hold.
struct TDNSPeerService {
    int32_t fPort;
    int32_t fRetries;
    int32_t fRetryInterval;
    tova_dns_request fRequests[kDNSRequestCount];
    uint32_t fQueryCounter;
    uint8_t fDatagram[kDNSAnswerBytes];
    TTCPPeerAddress fServers[2];
    int32_t fServerCount;
    int32_t fCurrentServer;
    int32_t fMode;
    TDNSPeerNotifyProc fNotify;
    void* fNotifyArgument;
};

// Where the resolver learns whether to use the hosts file and its path; by
// default from the browser glue's settings. Test aid: nil restores that.
using THostsFileSettingsProc = bool (*)(const char** path);
void DNSPeer_SetHostsFileSettingsProc(THostsFileSettingsProc procedure);
