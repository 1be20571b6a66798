// Host layer: the name resolver peers and the hosts file.
#include "application/win32/sk3atx/net/sk3atx_Resolver.h"

#include "application/win32/sk3atx/net/sk3atx_NetArea.h"
#include "application/win32/sk3atx/texts/sk3atx_NetNames.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "platform/net/net.h"
#include "platform/sys/codepage.h"
#include "platform/sys/debug.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "tova/libcrypt/tova_random.h"
#include "tova/libtova/tank/tova_memory.h"

CBrowserGlue* GetBrowserGlue() __attribute__((weak));

namespace {

// ---- big-endian message words -----------------------------------------------------------
uint32_t Word16(const uint8_t* p) { return (static_cast<uint32_t>(p[0]) << 8) | p[1]; }
void PutWord16(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
}

// A poll may wait this long for a datagram, as the socket peers' readiness test does.
constexpr int kReceiveWaitMs = 100;
// Datagrams taken from one socket in one poll, so that a flood cannot hold the poll.
constexpr int kDatagramsPerPoll = 16;

// The message asks the one question `slot` asks, with the id and type of `sent`.
bool AnswersTry(const tova_dns_request* slot, const tova_dns_try& sent, const uint8_t* message, int32_t length)
{
    return DNSPeer_AsksQuestion(message, length, sent.fWireId, slot->fName, sent.fQueryType);
}

// The try of `slot` that the datagram answers, from the server and port that
// try went to; an answer to an earlier try answers the question as well as
// one to the latest. Nil when it answers none.
const tova_dns_try* AnsweredTry(const TDNSPeerService* resolver, const tova_dns_request* slot,
                                const uint8_t* message, int32_t length, const TTCPPeerAddress& from, int32_t fromPort)
{
    const int32_t remembered = slot->fTryCount < kDNSTryMemory ? slot->fTryCount : kDNSTryMemory;
    for (int32_t back = 1; back <= remembered; ++back) {
        const tova_dns_try& sent = slot->fTries[(slot->fTryCount - back) % kDNSTryMemory];
        const TTCPPeerAddress& server = resolver->fServers[sent.fServer];
        if (fromPort == resolver->fPort && std::memcmp(from.fAddress, server.fAddress, 4) == 0 &&
            AnswersTry(slot, sent, message, length))
            return &sent;
    }
    return nullptr;
}

bool TakesAnswers(const tova_dns_request& slot)
{
    return slot.fSocket >= 0 && slot.fTryCount > 0 &&
           (slot.fState == kDNSSlot_Waiting || slot.fState == kDNSSlot_ToSend);
}

void Answered(tova_dns_request* slot, const uint8_t* message, int32_t length, const tova_dns_try& sent)
{
    std::memcpy(slot->fAnswer, message, static_cast<size_t>(length));
    slot->fAnswerLength = length;
    slot->fAnswerServer = sent.fServer;
    slot->fQueryType = sent.fQueryType;
    slot->fState = kDNSSlot_Answered;
}

// Takes the datagrams waiting on the requests' sockets. Every request has a
// socket of its own, so that each lookup asks from a port of its own and a
// new query never takes away the socket an earlier one waits on. -1 when the
// socket of `polled` failed.
int32_t ReceiveAnswers(TDNSPeerService* resolver, int32_t polled)
{
    plat::net::Socket sockets[kDNSRequestCount];
    bool readable[kDNSRequestCount];
    bool any = false;
    for (int32_t i = 0; i < kDNSRequestCount; ++i) {
        const bool takes = TakesAnswers(resolver->fRequests[i]);
        sockets[i] = takes ? resolver->fRequests[i].fSocket : plat::net::kNoSocket;
        any = any || takes;
    }
    if (!any)
        return 0;
    const int ready = plat::net::WaitAnyReadable(sockets, kDNSRequestCount, kReceiveWaitMs, readable);
    if (ready <= 0)
        return ready < 0 ? -1 : 0;
    for (int32_t i = 0; i < kDNSRequestCount; ++i) {
        tova_dns_request& slot = resolver->fRequests[i];
        for (int n = 0; readable[i] && n < kDatagramsPerPoll && TakesAnswers(slot); ++n) {
            TTCPPeerAddress from{};
            int32_t fromPort = 0;
            const int32_t received =
                tovaUDPRecvFromPeer(slot.fSocket, resolver->fDatagram, kDNSAnswerBytes, &from, &fromPort);
            if (received == TOVA_E_GENERIC && n == 0 && i == polled)
                return -1;
            if (received < 0)
                break;
            if (const tova_dns_try* sent = AnsweredTry(resolver, &slot, resolver->fDatagram, received, from, fromPort))
                Answered(&slot, resolver->fDatagram, received, *sent);
        }
    }
    return 0;
}

// Writes the query for `slot`'s name and `type` with a fresh id into `out`;
// its length, or -1 when the name cannot be sent.
int32_t BuildQuery(TDNSPeerService* resolver, tova_dns_request* slot, tova_dns_try* sent, int32_t server,
                   int32_t type, uint8_t* out)
{
    std::memset(out, 0, kDNSDatagramBytes);
    const int32_t n = DNSPeer_EncodeName(slot->fName, out + 12, 500);
    if (n < 0 || 500 - n < 4)
        return -1;
    slot->fQueryId = resolver->fQueryCounter++;
    // The core's generator starts from the same seed in every run, so the
    // system's entropy is mixed in.
    sent->fWireId = static_cast<uint16_t>(static_cast<uint32_t>(tova_random_under(65536)) ^ plat::net::UnpredictableWord());
    sent->fServer = static_cast<int16_t>(server);
    sent->fQueryType = type;
    PutWord16(out, sent->fWireId);
    PutWord16(out + 2, 0x0100);
    PutWord16(out + 4, 1);
    PutWord16(out + 12 + n, static_cast<uint32_t>(type));
    PutWord16(out + 14 + n, 1);
    return 16 + n;
}

int32_t SendQuery(TDNSPeerService* resolver, tova_dns_request* slot, int32_t server, int32_t type)
{
    tova_dns_try& sent = slot->fTries[slot->fTryCount % kDNSTryMemory];
    const int32_t length = BuildQuery(resolver, slot, &sent, server, type, resolver->fDatagram);
    if (length < 0)
        return -1;
    if (slot->fSocket < 0) {
        slot->fSocket = tovaUDPOpenPeer();
        if (slot->fSocket < 0) {
            slot->fSocket = -1;
            return -1;
        }
    }
    const int32_t writable = tovaUDPCanReadWritePeer(slot->fSocket, 2);
    if (writable < 0)
        return -1;
    if (writable == 0)
        return -2;
    const int32_t sentBytes =
        tovaUDPSendToPeer(slot->fSocket, resolver->fDatagram, length, &resolver->fServers[server], resolver->fPort);
    if (sentBytes < 0)
        return sentBytes;
    if (sentBytes != length)
        return -2;
    slot->fTryCount += 1;
    return 0;
}

// A failed try: another one, or the end of the request. The next try asks
// the same question again.
int32_t FailedTry(TDNSPeerService* resolver, tova_dns_request* slot)
{
    slot->fAttempts += 1;
    if (slot->fAttempts > resolver->fRetries * resolver->fServerCount) {
        slot->fState = kDNSSlot_Failed;
        return TOVA_E_TIMEOUT;
    }
    slot->fState = kDNSSlot_ToSend;
    return TOVA_E_WOULDBLOCK;
}

// A new question (the first, or the IPv4 one after an empty IPv6 answer):
// answers to the tries of the one before are no longer taken.
void NewQuestion(tova_dns_request* slot, int32_t type)
{
    slot->fQueryType = type;
    slot->fTryCount = 0;
    slot->fTCPTried = 0;
    slot->fState = kDNSSlot_ToSend;
}

void CloseTCP(tova_dns_request* slot)
{
    if (slot->fTCPSocket >= 0)
        (void)plat::net::TcpClose(slot->fTCPSocket, false);
    slot->fTCPSocket = -1;
}

// A truncated answer is asked again over TCP from the server that sent it.
// When that exchange cannot be had, the truncated answer is read as far as
// it goes.
void StartTCP(TDNSPeerService* resolver, tova_dns_request* slot)
{
    slot->fTCPTried = 1;
    const int32_t length =
        BuildQuery(resolver, slot, &slot->fTCPTry, slot->fAnswerServer, slot->fQueryType, slot->fTCPQuery + 2);
    if (length < 0)
        return;
    PutWord16(slot->fTCPQuery, static_cast<uint32_t>(length));
    slot->fTCPQueryLength = 2 + length;
    slot->fTCPSent = 0;
    slot->fTCPReceived = 0;
    slot->fTCPSocket = plat::net::TcpOpen();
    if (slot->fTCPSocket < 0) {
        slot->fTCPSocket = -1;
        return;
    }
    plat::net::Endpoint to;
    std::memcpy(to.address, resolver->fServers[slot->fAnswerServer].fAddress, 4);
    to.port = resolver->fPort;
    const int connected = plat::net::TcpConnect(slot->fTCPSocket, to);
    if (connected < 0 && connected != plat::net::kWouldBlock) {
        CloseTCP(slot);
        return;
    }
    slot->fTCPStart = tovaGetTickCountPeer();
    slot->fState = kDNSSlot_OverTCP;
}

// One step of the TCP exchange: true while it goes on. At its end the slot
// holds the full answer, or still the truncated one.
bool StepTCP(TDNSPeerService* resolver, tova_dns_request* slot)
{
    using namespace plat::net;
    const uint32_t waited = tovaGetTickCountPeer() - slot->fTCPStart;
    const bool sending = slot->fTCPSent < slot->fTCPQueryLength;
    const int ready = waited > static_cast<uint32_t>(resolver->fRetryInterval)
                          ? kError
                          : WaitReady(slot->fTCPSocket, sending ? kWritable : kReadable, kReceiveWaitMs);
    bool goesOn = ready >= 0 && !(ready & kFailed);
    if (goesOn && ready != 0 && sending) {
        const int n = TcpSend(slot->fTCPSocket, slot->fTCPQuery + slot->fTCPSent, slot->fTCPQueryLength - slot->fTCPSent);
        goesOn = n >= 0 || n == kWouldBlock;
        slot->fTCPSent += n > 0 ? n : 0;
    } else if (goesOn && ready != 0) {
        // The answer's length word, then the answer, of which what does not
        // fit the buffer is not read.
        const int32_t want = slot->fTCPReceived < 2 ? 2 : 2 + static_cast<int32_t>(Word16(slot->fTCPLength));
        const int32_t keep = want - 2 < kDNSAnswerBytes ? want : 2 + kDNSAnswerBytes;
        uint8_t* into = slot->fTCPReceived < 2 ? slot->fTCPLength + slot->fTCPReceived
                                               : slot->fTCPAnswer + (slot->fTCPReceived - 2);
        const int n = TcpReceive(slot->fTCPSocket, into, keep - slot->fTCPReceived);
        goesOn = n > 0 || n == kWouldBlock;
        slot->fTCPReceived += n > 0 ? n : 0;
        const int32_t length = slot->fTCPReceived - 2;
        if (slot->fTCPReceived == keep && want > 2) {
            if (AnswersTry(slot, slot->fTCPTry, slot->fTCPAnswer, length)) {
                std::memcpy(slot->fAnswer, slot->fTCPAnswer, static_cast<size_t>(length));
                slot->fAnswerLength = length;
            }
            goesOn = false;
        }
    }
    if (!goesOn) {
        CloseTCP(slot);
        slot->fState = kDNSSlot_Answered;
    }
    return goesOn;
}

// What an answer in the slot means for the request.
int32_t TakeAnswer(TDNSPeerService* resolver, tova_dns_request* slot)
{
    const uint32_t flags = Word16(slot->fAnswer + 2);
    const uint32_t masked = flags & 0xF80F;
    if (masked != 0x8000 && masked != 0x8003)
        return FailedTry(resolver, slot);
    if ((flags & 0x0200) && !slot->fTCPTried) {
        StartTCP(resolver, slot);
        if (slot->fState == kDNSSlot_OverTCP)
            return TOVA_E_WOULDBLOCK;
    }
    // An IPv6 answer without an IPv6 address, be it empty or only the alias
    // of a name that has none, is asked again for IPv4.
    if (slot->fQueryType == kDNSType_AAAA &&
        DNSPeer_ReadAddresses(slot->fAnswer, slot->fAnswerLength, kDNSType_AAAA, nullptr, 1, nullptr) <= 0) {
        NewQuestion(slot, kDNSType_A);
        return TOVA_E_WOULDBLOCK;
    }
    resolver->fCurrentServer = slot->fAnswerServer;
    return 0;
}

bool GlueHostsFileSettings(const char** path)
{
    // The glue is looked up only when it is linked in, so that the resolver
    // also runs where no browser glue is built.
    CBrowserGlue* glue = GetBrowserGlue ? GetBrowserGlue() : nullptr;
    if (!glue || !glue->fSettings.fUseHostsFile)
        return false;
    *path = HostText_Get(&glue->fSettings.fHostsFilePath);
    return true;
}

THostsFileSettingsProc& HostsFileSettings() { return NetArea().fHostsFileSettings; }

bool ValidRequest(const TDNSPeerService* resolver, int32_t request)
{
    return resolver && request >= 0 && request < kDNSRequestCount;
}

}  // namespace

// ---- Peers ----------------------------------------------------------------------------

int32_t tovaDNSInitializePeer(TDNSPeerNotifyProc notify, void* argument, TDNSPeerService** out)
{
    auto* resolver = static_cast<TDNSPeerService*>(tova_std_memory_zeroalloc(sizeof(TDNSPeerService)));
    if (!resolver) {
        if (out)
            *out = nullptr;
        return -1;
    }
    resolver->fPort = 53;
    resolver->fRetries = 2;
    resolver->fRetryInterval = 5000;
    for (tova_dns_request& slot : resolver->fRequests) {
        slot.fSocket = -1;
        slot.fTCPSocket = -1;
    }
    resolver->fNotify = notify;
    resolver->fNotifyArgument = argument;
    if (out)
        *out = resolver;
    return 0;
}

void tovaDNSFinalizePeer(TDNSPeerService* resolver)
{
    if (!resolver)
        return;
    for (int32_t request = 0; request < kDNSRequestCount; ++request)
        tovaDNSRequestCancelPeer(resolver, request);
    tova_std_memory_free(resolver);
}

TDNSPeerService* tovaDNSSetServerPeer(TDNSPeerService* resolver, const TTCPPeerAddress* server1,
                                        const TTCPPeerAddress* server2)
{
    int32_t count = 0;
    const TTCPPeerAddress* const given[] = {server1, server2};
    // The socket peers speak IPv4 only: a server of another kind cannot be
    // asked, and the other one serves alone.
    for (const TTCPPeerAddress* server : given)
        if (server && server->fKind == 4)
            resolver->fServers[count++] = *server;
    resolver->fServerCount = count;
    if (resolver->fCurrentServer >= count)
        resolver->fCurrentServer = 0;
    return resolver;
}

int32_t tovaDNSSetModePeer(TDNSPeerService* resolver, int32_t mode)
{
    if (mode != 0 && mode != 1)
        return -1;
    resolver->fMode = mode;
    return 0;
}

int32_t tovaDNSSetDNSPortPeer(TDNSPeerService* resolver, int32_t port) { return resolver->fPort = port; }
int32_t tovaDNSSetMaxRetryPeer(TDNSPeerService* resolver, int32_t retries) { return resolver->fRetries = retries; }
int32_t tovaDNSSetRetryIntervalPeer(TDNSPeerService* resolver, int32_t milliseconds)
{
    return resolver->fRetryInterval = milliseconds;
}

int32_t tovaDNSRequestResolvePeer(TDNSPeerService* resolver, const char* name, int32_t length)
{
    if (!resolver || !name || length < 1 || length > 255)
        return TOVA_E_GENERIC;
    // A fully qualified name ends in the root's dot, which the question does
    // not spell.
    if (name[length - 1] == '.')
        --length;
    if (length == 0)
        return TOVA_E_GENERIC;
    int32_t index = 0;
    while (index < kDNSRequestCount && resolver->fRequests[index].fState != kDNSSlot_Free)
        ++index;
    if (index == kDNSRequestCount)
        return TOVA_E_IOSLEEP;
    tova_dns_request& slot = resolver->fRequests[index];
    NewQuestion(&slot, kDNSType_AAAA);
    std::memcpy(slot.fName, name, static_cast<size_t>(length));
    slot.fName[length] = 0;
    slot.fAttempts = 0;
    const char* path = nullptr;
    const bool useHosts = HostsFileSettings() ? HostsFileSettings()(&path) : GlueHostsFileSettings(&path);
    if (useHosts && path) {
        CHostsFile hosts;
        CHostsFile_Construct(&hosts);
        int32_t octets[4];
        if (CHostsFile_Load(&hosts, path) && CHostsFile_Lookup(&hosts, slot.fName, octets)) {
            slot.fState = kDNSSlot_FromHostsFile;
            slot.fAnswerLength = 16;
            for (int i = 0; i < 4; ++i) {
                const auto octet = static_cast<uint32_t>(octets[i]);
                std::memcpy(slot.fAnswer + 4 * i, &octet, 4);
            }
        }
        CHostsFile_Destruct(&hosts);
    }
    return index;
}

int32_t tovaDNSIsResolvedPeer(TDNSPeerService* resolver, int32_t request)
{
    if (!ValidRequest(resolver, request))
        return TOVA_E_GENERIC;
    tova_dns_request* slot = &resolver->fRequests[request];
    // An answer from the hosts file needs no server.
    if (slot->fState == kDNSSlot_FromHostsFile)
        return 0;
    if (resolver->fServerCount == 0)
        return TOVA_E_GENERIC;
    if (ReceiveAnswers(resolver, request) < 0)
        return TOVA_E_GENERIC;
    const int32_t count = resolver->fServerCount;
    switch (slot->fState) {
    case kDNSSlot_ToSend: {
        if (resolver->fMode == 0)
            slot->fQueryType = kDNSType_A;
        const int32_t server = (resolver->fCurrentServer + slot->fAttempts) % count;
        const int32_t sent = SendQuery(resolver, slot, server, slot->fQueryType);
        if (sent < 0)
            return sent;
        // The tries' deadlines count from the question's first send, so that
        // late polls do not stretch the whole wait.
        if (slot->fTryCount == 1)
            slot->fSendTime = tovaGetTickCountPeer();
        slot->fState = kDNSSlot_Waiting;
        return TOVA_E_WOULDBLOCK;
    }
    case kDNSSlot_Waiting: {
        const uint32_t waited = tovaGetTickCountPeer() - slot->fSendTime;
        const auto limit = static_cast<uint32_t>(resolver->fRetryInterval) * static_cast<uint32_t>(slot->fAttempts + 1);
        return waited > limit ? FailedTry(resolver, slot) : TOVA_E_WOULDBLOCK;
    }
    case kDNSSlot_OverTCP:
        if (StepTCP(resolver, slot))
            return TOVA_E_WOULDBLOCK;
        return TakeAnswer(resolver, slot);
    case kDNSSlot_Answered:
        return TakeAnswer(resolver, slot);
    default:
        return 0;
    }
}

int32_t tovaDNSGetAddressPeer(TDNSPeerService* resolver, int32_t request, TTCPPeerAddress* addresses, int32_t max,
                              uint32_t* ttls)
{
    if (!ValidRequest(resolver, request))
        return TOVA_E_GENERIC;
    const tova_dns_request* slot = &resolver->fRequests[request];
    if (slot->fState == kDNSSlot_FromHostsFile) {
        for (int32_t i = 0; ttls && i < max; ++i)
            ttls[i] = 0xFFFFFFFFu;
        if (addresses && max >= 1) {
            std::memset(&addresses[0], 0, sizeof(TTCPPeerAddress));
            addresses[0].fKind = 4;
            for (int i = 0; i < 4; ++i) {
                uint32_t octet = 0;
                std::memcpy(&octet, slot->fAnswer + 4 * i, 4);
                addresses[0].fAddress[i] = static_cast<uint8_t>(octet);
            }
        }
        return 1;
    }
    if (slot->fState != kDNSSlot_Answered)
        return TOVA_E_GENERIC;
    return DNSPeer_ReadAddresses(slot->fAnswer, slot->fAnswerLength, slot->fQueryType, addresses, max, ttls);
}

void tovaDNSRequestCancelPeer(TDNSPeerService* resolver, int32_t request)
{
    if (!ValidRequest(resolver, request))
        return;
    tova_dns_request& slot = resolver->fRequests[request];
    if (slot.fSocket >= 0)
        (void)tovaUDPClosePeer(slot.fSocket);
    slot.fSocket = -1;
    CloseTCP(&slot);
    slot.fState = kDNSSlot_Free;
}

void DNSPeer_SetHostsFileSettingsProc(THostsFileSettingsProc procedure) { HostsFileSettings() = procedure; }
