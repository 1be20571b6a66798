// Second-line host layer: the DNS resolver peer.
#include "application/win32/net/hostnet_DNSPeer.h"

#include <cstring>
#include <initializer_list>

#include "application/win32/net/hostnet_HostCore.h"
#include "kernel/application/win32/sk3atx/net/sk3atx_DNSMessage.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {
namespace {

uint32_t Word16(const uint8_t* p) { return (static_cast<uint32_t>(p[0]) << 8) | p[1]; }
void PutWord16(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
}

TDNSRequest* RequestOf(TDNSResolver* resolver, int32_t ticket)
{
    if (!resolver || ticket < 0 || ticket >= kDNSPeer_Requests)
        return nullptr;
    return &resolver->fRequests[ticket];
}

// Answers are taken only from a configured server at the resolver's port,
// and only when they ask the waiting request's own question: an identifier
// that counts up by one per query is easily guessed, so an identifier alone
// let any sender put its own address in the answer.
bool FromServer(const TDNSResolver* resolver, const TPeerAddress& from, int32_t port)
{
    if (port != resolver->fPort)
        return false;
    for (int32_t i = 0; i < resolver->fServerCount; ++i)
        if (std::memcmp(resolver->fServers[i].fAddress, from.fAddress, 4) == 0)
            return true;
    return false;
}

void TakeDatagram(TDNSResolver* resolver, int32_t length)
{
    for (TDNSRequest& request : resolver->fRequests) {
        if (request.fState != kDNSRequest_Waiting ||
            !DNSPeer_AsksQuestion(resolver->fQuery, length, static_cast<uint32_t>(request.fQueryId), request.fName,
                                  request.fQueryType))
            continue;
        std::memcpy(request.fAnswer, resolver->fQuery, static_cast<size_t>(length));
        request.fAnswerLength = length;
        request.fState = kDNSRequest_Answered;
        return;
    }
}

// Takes what the socket holds; the result of the last poll or receive.
int32_t Drain(TDNSResolver* resolver)
{
    if (resolver->fSocket < 0)
        return 0;
    for (;;) {
        const int32_t ready = tovaUDPCanReadWritePeer(resolver->fSocket, 1);
        if (ready <= 0)
            return ready;
        TPeerAddress from{};
        int32_t port = 0;
        const int32_t received =
            tovaUDPRecvFromPeer(resolver->fSocket, resolver->fQuery, kDNSPeer_MessageBytes, &from, &port);
        if (received < 0)
            return received;
        if (received > 12 && FromServer(resolver, from, port))
            TakeDatagram(resolver, received);
    }
}

int32_t SendQuery(TDNSResolver* resolver, TDNSRequest* request, int32_t server)
{
    // With two servers each query goes out from a fresh socket.
    if (resolver->fServerCount == 2 && resolver->fSocket >= 0) {
        (void)tovaUDPClosePeer(resolver->fSocket);
        resolver->fSocket = -1;
    }
    if (resolver->fSocket < 0) {
        const int32_t socket = tovaUDPOpenPeer(nullptr);
        if (socket < 0)
            return TOVA_E_GENERIC;
        resolver->fSocket = socket;
    }
    const int32_t writable = tovaUDPCanReadWritePeer(resolver->fSocket, 2);
    if (writable < 0)
        return TOVA_E_GENERIC;
    if (writable == 0)
        return TOVA_E_WOULDBLOCK;
    request->fQueryId = static_cast<int32_t>(resolver->fQueryCounter & 0xFFFF);
    resolver->fQueryCounter += 1;
    uint8_t* query = resolver->fQuery;
    std::memset(query, 0, kDNSPeer_MessageBytes);
    PutWord16(query, static_cast<uint32_t>(request->fQueryId));
    PutWord16(query + 2, 0x0100);
    PutWord16(query + 4, 1);
    const int32_t name = DNSPeer_EncodeName(request->fName, query + 12, 500);
    if (name < 0 || 500 - name < 4)
        return TOVA_E_GENERIC;
    PutWord16(query + 12 + name, static_cast<uint32_t>(request->fQueryType));
    PutWord16(query + 14 + name, 1);
    const int32_t length = name + 16;
    const int32_t sent =
        tovaUDPSendToPeer(resolver->fSocket, query, length, &resolver->fServers[server], resolver->fPort);
    if (sent < 0)
        return sent;
    return sent == length ? 0 : TOVA_E_WOULDBLOCK;
}

// One more try used: the request fails past the limit, else asks again.
int32_t Retry(TDNSResolver* resolver, TDNSRequest* request)
{
    request->fRetries += 1;
    if (request->fRetries > resolver->fMaxRetries * resolver->fServerCount) {
        request->fState = kDNSRequest_Failed;
        return TOVA_E_TIMEOUT;
    }
    request->fQueryType = kDNSType_AAAA;
    request->fState = kDNSRequest_ToSend;
    return TOVA_E_WOULDBLOCK;
}

int32_t TakeAnswer(TDNSResolver* resolver, TDNSRequest* request)
{
    const uint32_t flags = Word16(request->fAnswer + 2) & 0xF80F;
    if (flags != 0x8000 && flags != 0x8003)
        return Retry(resolver, request);
    if (Word16(request->fAnswer + 6) != 0 || request->fQueryType != kDNSType_AAAA) {
        resolver->fCurrentServer = (resolver->fCurrentServer + request->fRetries) % resolver->fServerCount;
        return 0;
    }
    request->fQueryType = kDNSType_A;
    request->fState = kDNSRequest_ToSend;
    return TOVA_E_WOULDBLOCK;
}

}  // namespace
}  // namespace tova2

using tova2::TDNSRequest;
using tova2::TDNSResolver;
using tova2::TPeerAddress;

TDNSResolver* tovaDNSInitializePeer()
{
    auto* resolver = static_cast<TDNSResolver*>(tova2::tova_std_memory_zeroalloc(sizeof(TDNSResolver)));
    if (!resolver)
        return nullptr;
    resolver->fPort = 53;
    resolver->fMaxRetries = 2;
    resolver->fRetryInterval = 5000;
    resolver->fSocket = -1;
    return resolver;
}

void tovaDNSFinalizePeer(TDNSResolver* resolver)
{
    if (!resolver)
        return;
    if (resolver->fSocket >= 0)
        (void)tovaUDPClosePeer(resolver->fSocket);
    tova2::tova_std_memory_free(resolver);
}

TDNSResolver* tovaDNSSetServerPeer(TDNSResolver* resolver, const TPeerAddress* first, const TPeerAddress* second)
{
    int32_t count = 0;
    for (const TPeerAddress* server : {first, second})
        if (server)
            resolver->fServers[count++] = *server;
    resolver->fServerCount = count;
    if (resolver->fCurrentServer >= count)
        resolver->fCurrentServer = 0;
    return resolver;
}

int32_t tovaDNSSetDNSPortPeer(TDNSResolver* resolver, int32_t port) { return resolver->fPort = port; }

int32_t tovaDNSSetModePeer(TDNSResolver* resolver, int32_t mode)
{
    if (mode != 0 && mode != 1)
        return TOVA_E_GENERIC;
    resolver->fMode = mode;
    return 0;
}

int32_t tovaDNSSetMaxRetryPeer(TDNSResolver* resolver, int32_t count) { return resolver->fMaxRetries = count; }

int32_t tovaDNSSetRetryIntervalPeer(TDNSResolver* resolver, int32_t milliseconds)
{
    return resolver->fRetryInterval = milliseconds;
}

int32_t tovaDNSRequestResolvePeer(TDNSResolver* resolver, const char* name, int32_t length)
{
    if (!resolver || !name || length < 1 || length > 255)
        return TOVA_E_GENERIC;
    int32_t ticket = 0;
    while (ticket < tova2::kDNSPeer_Requests && resolver->fRequests[ticket].fState != tova2::kDNSRequest_Free)
        ++ticket;
    if (ticket == tova2::kDNSPeer_Requests)
        return TOVA_E_IOSLEEP;
    TDNSRequest& request = resolver->fRequests[ticket];
    request.fState = tova2::kDNSRequest_ToSend;
    request.fQueryType = kDNSType_AAAA;
    std::memcpy(request.fName, name, static_cast<size_t>(length));
    request.fName[length] = 0;
    request.fRetries = 0;
    request.fAnswerLength = 0;
    if (tova2::KernelHostCore_UseHostsFile() && tova2::KernelHostCore_LookUpHost(request.fName, request.fAnswer)) {
        request.fAnswerLength = 4;
        request.fState = tova2::kDNSRequest_FromHostsFile;
    }
    return ticket;
}

int32_t tovaDNSIsResolvedPeer(TDNSResolver* resolver, int32_t ticket)
{
    TDNSRequest* request = tova2::RequestOf(resolver, ticket);
    if (!request)
        return TOVA_E_GENERIC;
    // The hosts file answered: no server is needed for what is already
    // known, so a host without name servers still reaches its hosts.
    if (request->fState == tova2::kDNSRequest_FromHostsFile)
        return 0;
    if (resolver->fServerCount == 0)
        return TOVA_E_GENERIC;
    const int32_t drained = tova2::Drain(resolver);
    switch (request->fState) {
    case tova2::kDNSRequest_ToSend: {
        if (resolver->fMode == 0)
            request->fQueryType = kDNSType_A;
        const int32_t server = (resolver->fCurrentServer + request->fRetries) % resolver->fServerCount;
        const int32_t sent = tova2::SendQuery(resolver, request, server);
        if (sent < 0)
            return sent;
        request->fSendTime = tovaGetTickCountPeer();
        request->fState = tova2::kDNSRequest_Waiting;
        return TOVA_E_WOULDBLOCK;
    }
    case tova2::kDNSRequest_Waiting: {
        const uint32_t waited = tovaGetTickCountPeer() - request->fSendTime;
        const auto limit = static_cast<uint32_t>(request->fRetries + 1) * static_cast<uint32_t>(resolver->fRetryInterval);
        if (waited >= limit && tova2::Retry(resolver, request) == TOVA_E_TIMEOUT)
            return TOVA_E_TIMEOUT;
        return drained == TOVA_E_IOSLEEP ? TOVA_E_IOSLEEP : TOVA_E_WOULDBLOCK;
    }
    case tova2::kDNSRequest_Answered:
        return tova2::TakeAnswer(resolver, request);
    case tova2::kDNSRequest_Free:
    case tova2::kDNSRequest_Failed:
        return 0;
    default:
        return TOVA_E_GENERIC;
    }
}

int32_t tovaDNSGetAddressPeer(TDNSResolver* resolver, int32_t ticket, TPeerAddress* out, int32_t capacity)
{
    const TDNSRequest* request = tova2::RequestOf(resolver, ticket);
    if (!request)
        return TOVA_E_GENERIC;
    if (request->fState == tova2::kDNSRequest_FromHostsFile) {
        if (!out || capacity < 1)
            return 0;
        std::memset(out, 0, sizeof *out);
        out->fKind = 4;
        std::memcpy(out->fAddress, request->fAnswer, 4);
        return 1;
    }
    if (request->fState != tova2::kDNSRequest_Answered)
        return TOVA_E_GENERIC;
    const uint8_t* message = request->fAnswer;
    const int32_t length = request->fAnswerLength;
    if (length < 12)
        return TOVA_E_GENERIC;
    const uint32_t answers = tova2::Word16(message + 6);
    if ((message[3] & 0x0F) == 3 || answers == 0)
        return TOVA_E_NOTFOUND;
    int32_t at = 12;
    for (uint32_t question = tova2::Word16(message + 4); question > 0; --question) {
        at = DNSPeer_SkipName(message, length, at);
        if (at < 0 || length - at < 4)
            return TOVA_E_GENERIC;
        at += 4;
    }
    int32_t found = 0;
    for (uint32_t record = 0; record < answers && found < capacity && out; ++record) {
        at = DNSPeer_SkipName(message, length, at);
        if (at < 0 || length - at < 10)
            break;
        const uint32_t type = tova2::Word16(message + at);
        const uint32_t klass = tova2::Word16(message + at + 2);
        const auto data = static_cast<int32_t>(tova2::Word16(message + at + 8));
        at += 10;
        if (data > length - at)
            break;
        const bool v4 = type == kDNSType_A && klass == 1 && data == 4;
        const bool v6 = type == kDNSType_AAAA && klass == 1 && data == 16;
        if (v4 || v6) {
            // Only the record's own bytes: a four-byte record followed by
            // more than the message holds must not be read past its end.
            TPeerAddress& address = out[found++];
            std::memset(&address, 0, sizeof address);
            address.fKind = v4 ? 4 : 6;
            std::memcpy(address.fAddress, message + at, static_cast<size_t>(data));
        }
        at += data;
    }
    return found;
}

void tovaDNSRequestCancelPeer(TDNSResolver* resolver, int32_t ticket)
{
    if (TDNSRequest* request = tova2::RequestOf(resolver, ticket))
        request->fState = tova2::kDNSRequest_Free;
}
