// The DNS client: tickets over eight request slots, the queries, their
// retries over the servers, and the answers.
#include "tova/libinet/resolver/tova_dns.h"

#include <cstring>
#include <initializer_list>

#include "kernel/application/win32/sk3atx/net/sk3atx_DNSMessage.h"
#include "platform/net/net.h"

namespace tova2 {

namespace {

// Resolves names by polling: a request claims a slot, and each poll first takes in waiting
// datagrams and then moves its own slot one step. A slot goes from to-send to waiting to answered;
// a time-out or failed reply sends it back for the next server until its attempts run out. The
// slots share one socket, one receive buffer and the preferred server, so a poll for one ticket
// may store another's answer. When the host supplies a resolver (fPeer), lookups are handed to it
// instead.
constexpr int32_t kHeaderBytes = 12;
// Header, name and the type and class words within one message.
constexpr int32_t kNameRoom = TDNS_MESSAGE_BYTES - kHeaderBytes - 4;

// DNS words have their high byte first: the bytes 0x81 0x80 read as 0x8180.
uint32_t Word16(const uint8_t* p) { return (static_cast<uint32_t>(p[0]) << 8) | p[1]; }

void PutWord16(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
}

bool SameAddress(const TPeerAddress& a, const TPeerAddress& b)
{
    // An IPv4 address uses the first four bytes alone, so whatever stands in the rest must not
    // decide the match.
    const size_t bytes = a.fKind == 4 ? 4 : sizeof a.fAddress;
    return a.fKind == b.fKind && std::memcmp(a.fAddress, b.fAddress, bytes) == 0;
}

TDNSSlot* SlotOf(TDNS* dns, int32_t ticket)
{
    // A ticket out of range gives nil, but a free slot is still returned, so callers check the
    // state themselves.
    return ticket >= 0 && ticket < TDNS_SLOTS ? &dns->fSlots[ticket] : nullptr;
}

bool AnyWaiting(const TDNS* dns)
{
    for (const TDNSSlot& slot : dns->fSlots)
        if (slot.fState == TDNS_SLOT_WAITING)
            return true;
    return false;
}

void CloseSocket(TDNS* dns)
{
    if (dns->fSocket >= 0)
        (void)tovaUDPClosePeer(dns->fSocket);
    // -1 marks "no socket", because 0 is a valid one; a second call then does nothing.
    dns->fSocket = -1;
}

// An id nobody off the path can guess, so that a forged answer must also
// guess it (the counter alone would be known after one look).
int32_t NextQueryId(TDNS* dns)
{
    // The mask keeps the id to the 16 bits of its message field, so it compares equal to the word
    // read back from an answer.
    const uint32_t id = (static_cast<uint32_t>(dns->fNextId) ^ plat::net::UnpredictableWord()) & 0xFFFFu;
    dns->fNextId += 1;
    return static_cast<int32_t>(id);
}

// The query of a slot in state 1: 0 sent (state 3); -2 to send again on the
// next poll; -1 or -3 when it cannot be sent.
int32_t SendQuery(TDNS* dns, TDNSSlot* slot)
{
    if (dns->fMode == 0)
        slot->fQueryType = TDNS_TYPE_A;
    if (dns->fServerCount <= 0)
        return TOVA_E_GENERIC;
    // Attempts step round the list from the preferred server: with two servers and 1 preferred,
    // attempts 0, 1 and 2 go to 1, 0 and 1.
    const int32_t server = (dns->fPreferred + slot->fAttempts) % dns->fServerCount;
    // With two servers each query gets a fresh socket, unless an earlier
    // query still waits for its answer on the one open.
    if (dns->fServerCount == 2 && dns->fSocket >= 0 && !AnyWaiting(dns))
        CloseSocket(dns);
    if (dns->fSocket < 0) {
        dns->fSocket = tovaUDPOpenPeer(&dns->fServers[server]);
        if (dns->fSocket < 0) {
            dns->fSocket = -1;
            tovaDebugPrintfPeer("DNS: cannot open DNS socket\n");
            return TOVA_E_GENERIC;
        }
    }
    const int32_t ready = tovaUDPCanReadWritePeer(dns->fSocket, 2);
    if (ready < 0)
        return TOVA_E_GENERIC;
    if (!(ready & 2))
        return TOVA_E_WOULDBLOCK;

    uint8_t query[TDNS_MESSAGE_BYTES];
    std::memset(query, 0, kHeaderBytes);
    const int32_t name = DNSPeer_EncodeName(slot->fName, query + kHeaderBytes, kNameRoom);
    if (name < 0)
        return TOVA_E_GENERIC;
    // An id is drawn on each try, so a query cut short and sent again carries a new one.
    slot->fQueryId = NextQueryId(dns);
    PutWord16(query, static_cast<uint32_t>(slot->fQueryId));
    // 0x0100 sets the recursion-desired bit, which asks the server to do the whole lookup.
    PutWord16(query + 2, 0x0100);
    PutWord16(query + 4, 1);
    PutWord16(query + kHeaderBytes + name, static_cast<uint32_t>(slot->fQueryType));
    PutWord16(query + kHeaderBytes + name + 2, 1);
    const int32_t length = kHeaderBytes + name + 4;
    // The server is kept with the slot because the preferred one may change before the answer
    // arrives, and the sender is checked against this index.
    slot->fServer = server;
    slot->fSendTick = tovaGetTickCountPeer();
    const int32_t sent = tovaUDPSendToPeer(dns->fSocket, query, length, &dns->fServers[server], dns->fPort);
    if (sent == length) {
        slot->fState = TDNS_SLOT_WAITING;
        return TOVA_E_OK;
    }
    // A short or empty send leaves the slot to be sent, so the next poll builds the query anew
    // without counting an attempt.
    if (sent >= 0)
        return TOVA_E_WOULDBLOCK;
    if (sent == TOVA_E_GENERIC || sent == TOVA_E_IOSLEEP)
        return sent;
    slot->fState = TDNS_SLOT_SEND_AGAIN;
    return TOVA_E_WOULDBLOCK;
}

// Takes every datagram waiting on the socket; an answer goes to the slot
// whose query it answers: same id, from the server and port asked, with
// the question asked.
void ReceiveAnswers(TDNS* dns)
{
    while (dns->fSocket >= 0) {
        const int32_t ready = tovaUDPCanReadWritePeer(dns->fSocket, 1);
        if (ready < 0 || !(ready & 1))
            return;
        TPeerAddress from{};
        int32_t port = 0;
        const int32_t length = tovaUDPRecvFromPeer(dns->fSocket, dns->fReceive, TDNS_MESSAGE_BYTES, &from, &port);
        if (length <= 0)
            return;
        // Nothing can follow a bare header, so such a datagram is dropped and the loop goes on to
        // the next.
        if (length <= kHeaderBytes)
            continue;
        const uint32_t id = Word16(dns->fReceive);
        for (TDNSSlot& slot : dns->fSlots) {
            // Answered, failed and cancelled slots are passed over, so a late or repeated answer
            // cannot overwrite a result.
            if (slot.fState != TDNS_SLOT_WAITING || static_cast<uint32_t>(slot.fQueryId) != id)
                continue;
            if (port != dns->fPort || !SameAddress(from, dns->fServers[slot.fServer]) ||
                !DNSPeer_AsksQuestion(dns->fReceive, length, id, slot.fName, slot.fQueryType))
                continue;
            std::memcpy(slot.fAnswer, dns->fReceive, static_cast<size_t>(length));
            slot.fAnswerLength = length;
            slot.fState = TDNS_SLOT_ANSWERED;
            break;
        }
    }
}

// A time-out or a failed answer: the next server, or the end.
int32_t CountAttempt(TDNS* dns, TDNSSlot* slot)
{
    slot->fAttempts += 1;
    // The limit is retries times servers, so the first query comes on top: 2 * 2 allows four
    // failures and the fifth ends it, while one server gets three queries.
    if (slot->fAttempts > dns->fRetries * dns->fServerCount) {
        slot->fState = TDNS_SLOT_FAILED;
        return -4;
    }
    // The next server is asked for AAAA again, even if the last one had already been asked for A;
    // SendQuery turns it into A in mode 0.
    slot->fQueryType = TDNS_TYPE_AAAA;
    slot->fState = TDNS_SLOT_TO_SEND;
    return TOVA_E_WOULDBLOCK;
}

}  // namespace

void TDNS_Initialize(TDNS* dns, TDNSWakeUpProc wake_up, void* data)
{
    // Wipes the client without closing anything, so one already in use must be finalized first.
    // The zeroed slots count as free.
    std::memset(dns, 0, sizeof *dns);
    dns->fPort = 53;
    dns->fRetries = 2;
    dns->fRetryInterval = 5000;
    dns->fSocket = -1;
    dns->fWakeUp = wake_up;
    dns->fWakeUpData = data;
    dns->fPeer = tovaDNSInitializePeer();
    if (dns->fPeer)
        (void)tovaDNSSetModePeer(dns->fPeer, 0);
}

void TDNS_Finalize(TDNS* dns)
{
    if (dns->fPeer)
        tovaDNSFinalizePeer(dns->fPeer);
    dns->fPeer = nullptr;
    CloseSocket(dns);
}

void TDNS_SetServers(TDNS* dns, const TPeerAddress* primary, const TPeerAddress* secondary)
{
    if (dns->fPeer) {
        // The pointer the host returns replaces the old one and is used for all later calls.
        dns->fPeer = tovaDNSSetServerPeer(dns->fPeer, primary, secondary);
        return;
    }
    dns->fServerCount = 0;
    // The preferred server is an index into the old list, so it starts over with the new one.
    dns->fPreferred = 0;
    for (const TPeerAddress* server : {primary, secondary})
        if (server)
            dns->fServers[dns->fServerCount++] = *server;
}

void TDNS_SetPort(TDNS* dns, int32_t port)
{
    if (dns->fPeer)
        (void)tovaDNSSetDNSPortPeer(dns->fPeer, port);
    dns->fPort = port;
}

void TDNS_SetRetries(TDNS* dns, int32_t retries)
{
    if (dns->fPeer)
        (void)tovaDNSSetMaxRetryPeer(dns->fPeer, retries);
    dns->fRetries = retries;
}

void TDNS_SetRetryInterval(TDNS* dns, int32_t milliseconds)
{
    if (dns->fPeer)
        (void)tovaDNSSetRetryIntervalPeer(dns->fPeer, milliseconds);
    dns->fRetryInterval = milliseconds;
}

int32_t TDNS_RequestResolve(TDNS* dns, const char* name, int32_t length)
{
    if (dns->fPeer)
        return tovaDNSRequestResolvePeer(dns->fPeer, name, length);
    if (length < 1 || length > 255)
        return TOVA_E_GENERIC;
    for (int32_t ticket = 0; ticket < TDNS_SLOTS; ++ticket) {
        TDNSSlot& slot = dns->fSlots[ticket];
        if (slot.fState != TDNS_SLOT_FREE)
            continue;
        // Clears the attempts and answer of the slot's last lookup, so the new one starts with the
        // preferred server.
        std::memset(&slot, 0, sizeof slot);
        std::memcpy(slot.fName, name, static_cast<size_t>(length));
        slot.fName[length] = 0;
        slot.fQueryType = TDNS_TYPE_AAAA;
        slot.fState = TDNS_SLOT_TO_SEND;
        return ticket;
    }
    // All slots are taken: the caller can try again after a TDNS_Cancel, which is what frees one.
    return TOVA_E_IOSLEEP;
}

int32_t TDNS_IsResolved(TDNS* dns, int32_t ticket)
{
    if (dns->fPeer)
        return tovaDNSIsResolvedPeer(dns->fPeer, ticket);
    TDNSSlot* slot = SlotOf(dns, ticket);
    if (!slot || dns->fServerCount <= 0)
        return TOVA_E_GENERIC;
    // Runs before the state is looked at, so an answer already waiting wins over a time-out in the
    // same poll.
    ReceiveAnswers(dns);
    switch (slot->fState) {
    case TDNS_SLOT_TO_SEND: {
        const int32_t sent = SendQuery(dns, slot);
        return sent == TOVA_E_GENERIC || sent == TOVA_E_IOSLEEP ? sent : TOVA_E_WOULDBLOCK;
    }
    case TDNS_SLOT_SEND_AGAIN:
        slot->fQueryType = TDNS_TYPE_AAAA;
        slot->fState = TDNS_SLOT_TO_SEND;
        return TOVA_E_WOULDBLOCK;
    case TDNS_SLOT_WAITING:
        if (tovaGetTickCountPeer() - slot->fSendTick > static_cast<uint32_t>(dns->fRetryInterval))
            return CountAttempt(dns, slot) == -4 ? -4 : TOVA_E_WOULDBLOCK;
        return TOVA_E_WOULDBLOCK;
    case TDNS_SLOT_ANSWERED: {
        // Keeps the response bit, the opcode and the result code: 0x8180 becomes 0x8000 (success)
        // and 0x8183 becomes 0x8003 (no such name). A server failure, 0x8182, becomes 0x8002 and
        // counts as a failed attempt.
        const uint32_t flags = Word16(slot->fAnswer + 2) & 0xF80Fu;
        if (flags != 0x8000u && flags != 0x8003u)
            return CountAttempt(dns, slot) == -4 ? -4 : TOVA_E_WOULDBLOCK;
        // Offset 6 holds the number of answer records. Without any, an AAAA query is followed by
        // one for A, while an A query is finished.
        if (Word16(slot->fAnswer + 6) > 0 || slot->fQueryType != TDNS_TYPE_AAAA) {
            // The server that answered goes first from now on; counted once,
            // however often the answer is polled.
            dns->fPreferred = (dns->fPreferred + slot->fAttempts) % dns->fServerCount;
            slot->fAttempts = 0;
            return TOVA_E_OK;
        }
        slot->fQueryType = TDNS_TYPE_A;
        slot->fState = TDNS_SLOT_TO_SEND;
        return TOVA_E_WOULDBLOCK;
    }
    // Failed and free slots land here, so 0 means "no longer pending" and TDNS_GetAddress tells
    // whether there is an answer.
    default:
        return TOVA_E_OK;
    }
}

int32_t TDNS_GetAddress(TDNS* dns, int32_t ticket, TPeerAddress* out_addresses, int32_t max)
{
    if (dns->fPeer)
        return tovaDNSGetAddressPeer(dns->fPeer, ticket, out_addresses, max);
    TDNSSlot* slot = SlotOf(dns, ticket);
    // An answer is stored before its flags are judged, so callers should wait for TDNS_IsResolved
    // to return 0 first.
    if (!slot || slot->fState != TDNS_SLOT_ANSWERED)
        return TOVA_E_GENERIC;
    TOVA_ASSERT(slot->fAnswerLength > kHeaderBytes);
    return TDNS_ReadAnswer(slot->fAnswer, slot->fAnswerLength, out_addresses, max);
}

void TDNS_Cancel(TDNS* dns, int32_t ticket)
{
    if (dns->fPeer) {
        tovaDNSRequestCancelPeer(dns->fPeer, ticket);
        return;
    }
    // The stored answer goes with the slot, so addresses must be read before this. The ticket
    // number may be handed out again by the next request.
    if (TDNSSlot* slot = SlotOf(dns, ticket))
        slot->fState = TDNS_SLOT_FREE;
}

void TDNS_WakeUp(TDNS* dns)
{
    TOVA_ASSERT(!dns->fPeer);
    if (dns->fPeer || !dns->fWakeUp)
        return;
    // Finished lookups are woken too until they are cancelled. The state is read just before each
    // call, so a ticket the callback cancels further on is skipped.
    for (int32_t ticket = 0; ticket < TDNS_SLOTS; ++ticket)
        if (dns->fSlots[ticket].fState != TDNS_SLOT_FREE)
            dns->fWakeUp(dns->fWakeUpData, ticket);
}

}  // namespace tova2
