// The DNS client over a scripted UDP peer and a clock the test moves: the
// query datagrams, the order of servers over retries, which answers are
// taken, reading the addresses, and the calls handed to a resolver peer.
#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "kernel/tova/libtova/testing/tova_test_clock.h"
#include "tova/libinet/resolver/tova_dns.h"
#include "tova/libtova/testing/tova2_testing.h"

using tova2::TDNSResolver;
using tova2::TPeerAddress;

namespace {

using Bytes = std::vector<uint8_t>;

// Drives the DNS client without a network: the peer functions it calls are defined here and work
// on one scripted state, gNet. A test requests a name and polls it so that a query lands in fSent,
// builds a reply from that query with AnswerTo, queues it with Deliver and polls again. Time-outs
// follow the test clock, which the tests advance by hand. The resolver peers write their calls
// down as strings, so forwarding to a host resolver can be compared as one list. The fixture
// replaces gNet before each of its tests.
struct Datagram {
    int32_t fSocket;
    Bytes fBytes;
    TPeerAddress fAddress;
    int32_t fPort;
};

// The scripted network: what was sent, what waits to be received.
struct FakeNet {
    // Holds what the client tried to send, including datagrams whose scripted result is a failure
    // or a short count.
    std::vector<Datagram> fSent;
    // One queue serves all sockets, and the peers look at its front alone, so a datagram for
    // another socket holds back those behind it.
    std::deque<Datagram> fIncoming;
    std::vector<int32_t> fOpened, fClosed;
    int32_t fNextSocket = 0;  // 0 is a socket like any other
    bool fOpenFails = false;
    bool fWritable = true;
    // The next send's result (nil: the whole datagram).
    std::deque<int32_t> fSendResults;
    // The host's resolver: none unless set; the calls it got.
    bool fHasResolver = false;
    std::vector<std::string> fResolverCalls;
};
// The peer functions have no parameter for a test's own state, so they reach the script through
// this global.
FakeNet gNet;
// A made-up address that is compared with nil and passed around but not dereferenced.
TDNSResolver* const kResolver = reinterpret_cast<TDNSResolver*>(uintptr_t(0x5000));

void Call(const std::string& call) { gNet.fResolverCalls.push_back(call); }

}  // namespace

extern "C" {
int32_t tovaUDPOpenPeer(const TPeerAddress*)
{
    // A failed open takes no socket number and leaves no entry in fOpened.
    if (gNet.fOpenFails)
        return -1;
    gNet.fOpened.push_back(gNet.fNextSocket);
    return gNet.fNextSocket++;
}
int32_t tovaUDPCanReadWritePeer(int32_t socket, int32_t what)
{
    // Bit 1 means readable and bit 2 writable. With a datagram waiting for this socket and sending
    // allowed, ready is 3, and a caller that asks for 1 gets 1.
    int32_t ready = gNet.fWritable ? 2 : 0;
    if (!gNet.fIncoming.empty() && gNet.fIncoming.front().fSocket == socket)
        ready |= 1;
    return ready & what;
}
int32_t tovaUDPSendToPeer(int32_t socket, const void* data, int32_t length, const TPeerAddress* address, int32_t port)
{
    const auto* p = static_cast<const uint8_t*>(data);
    // Recorded before the scripted result is looked at, so a test can count the attempt even when
    // the send reports -1.
    gNet.fSent.push_back({socket, Bytes(p, p + length), *address, port});
    if (gNet.fSendResults.empty())
        return length;
    const int32_t result = gNet.fSendResults.front();
    gNet.fSendResults.pop_front();
    return result;
}
int32_t tovaUDPRecvFromPeer(int32_t, void* buffer, int32_t size, TPeerAddress* address, int32_t* port)
{
    // The socket is not checked and the queue must not be empty: the client has to ask
    // tovaUDPCanReadWritePeer first, as it does before each receive.
    Datagram d = gNet.fIncoming.front();
    gNet.fIncoming.pop_front();
    // A datagram longer than the buffer is cut and its rest is lost, since the whole entry has
    // already left the queue.
    const int32_t n = std::min(size, int32_t(d.fBytes.size()));
    std::memcpy(buffer, d.fBytes.data(), size_t(n));
    *address = d.fAddress;
    *port = d.fPort;
    return n;
}
int32_t tovaUDPClosePeer(int32_t socket)
{
    gNet.fClosed.push_back(socket);
    return 0;
}

TDNSResolver* tovaDNSInitializePeer()
{
    // A nil resolver makes the client use its own slots and datagrams, which is what the tests
    // want unless they set fHasResolver.
    if (!gNet.fHasResolver)
        return nullptr;
    Call("init");
    return kResolver;
}
void tovaDNSFinalizePeer(TDNSResolver*) { Call("finalize"); }
TDNSResolver* tovaDNSSetServerPeer(TDNSResolver* r, const TPeerAddress* a, const TPeerAddress* b)
{
    Call("servers " + std::to_string(a ? a->fAddress[3] : 0) + " " + std::to_string(b ? b->fAddress[3] : 0));
    return r;
}
int32_t tovaDNSSetDNSPortPeer(TDNSResolver*, int32_t port)
{
    Call("port " + std::to_string(port));
    return 0;
}
int32_t tovaDNSSetModePeer(TDNSResolver*, int32_t mode)
{
    Call("mode " + std::to_string(mode));
    return 0;
}
int32_t tovaDNSSetMaxRetryPeer(TDNSResolver*, int32_t count)
{
    Call("retries " + std::to_string(count));
    return 0;
}
int32_t tovaDNSSetRetryIntervalPeer(TDNSResolver*, int32_t ms)
{
    Call("interval " + std::to_string(ms));
    return 0;
}
int32_t tovaDNSRequestResolvePeer(TDNSResolver*, const char* name, int32_t length)
{
    Call("resolve " + std::string(name, size_t(length)));
    // The client's own first ticket would be 0, so a 6 shows that the peer's ticket came through
    // unchanged.
    return 6;
}
int32_t tovaDNSIsResolvedPeer(TDNSResolver*, int32_t ticket)
{
    Call("poll " + std::to_string(ticket));
    return -2;
}
int32_t tovaDNSGetAddressPeer(TDNSResolver*, int32_t ticket, TPeerAddress*, int32_t max)
{
    // The address buffer is left untouched; the test checks the returned count and the logged
    // arguments.
    Call("fetch " + std::to_string(ticket) + " " + std::to_string(max));
    return 1;
}
void tovaDNSRequestCancelPeer(TDNSResolver*, int32_t ticket) { Call("cancel " + std::to_string(ticket)); }
}

namespace {

using namespace tova2;

// Bytes past the first four stay zero, which keeps whole addresses comparable byte by byte.
TPeerAddress IPv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    TPeerAddress address{};
    address.fKind = 4;
    address.fAddress[0] = a;
    address.fAddress[1] = b;
    address.fAddress[2] = c;
    address.fAddress[3] = d;
    return address;
}
const TPeerAddress kServerA = IPv4(10, 0, 0, 1);
const TPeerAddress kServerB = IPv4(10, 0, 0, 2);

uint32_t Word16(const Bytes& b, size_t at) { return uint32_t(b[at]) << 8 | b[at + 1]; }
void Put16(Bytes* b, uint32_t v)
{
    b->push_back(uint8_t(v >> 8));
    b->push_back(uint8_t(v));
}

struct Record {
    uint32_t fType;
    Bytes fData;
};

// An answer to a sent query: its id and question, the flags and records
// given (each record's name points at the question's).
Bytes AnswerTo(const Datagram& query, uint32_t flags, const std::vector<Record>& records)
{
    // The reply opens with the query's own two id bytes, because the client matches answers by id.
    Bytes a(query.fBytes.begin(), query.fBytes.begin() + 2);
    Put16(&a, flags);
    Put16(&a, 1);
    Put16(&a, uint32_t(records.size()));
    Put16(&a, 0);
    Put16(&a, 0);
    // The question starts right after the 12-byte header and runs to the end of the query, so the
    // copy takes name, type and class together.
    a.insert(a.end(), query.fBytes.begin() + 12, query.fBytes.end());
    for (const Record& r : records) {
        // 0xC00C is a compression pointer to offset 12, where the question's name begins.
        a.push_back(0xC0);
        a.push_back(0x0C);
        Put16(&a, r.fType);
        Put16(&a, 1);
        // The time to live is 32 bits wide, written as a high half of 0 and a low half of 300.
        Put16(&a, 0);
        Put16(&a, 300);
        // The length follows the data given, so a record of an odd size is still well formed and
        // tests the reader's size check, not its bounds check.
        Put16(&a, uint32_t(r.fData.size()));
        a.insert(a.end(), r.fData.begin(), r.fData.end());
    }
    return a;
}

// By default the reply comes from the server the query went to, on port 53. Tests pass another
// sender or port to make a reply that must be ignored.
void Deliver(const Datagram& query, const Bytes& answer, const TPeerAddress* from = nullptr, int32_t port = 53)
{
    gNet.fIncoming.push_back({query.fSocket, answer, from ? *from : query.fAddress, port});
}

// Owns one client per test. A test that scripts the host resolver must do so before
// TDNS_Initialize, since that is where the client asks for one.
class DNSClientTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        gNet = FakeNet{};
        TovaTestClock::Set(0);
        TovaClearDebugText();
    }
    void TearDown() override
    {
        // Tests that finalize the client themselves clear fStarted, so it is not finalized again
        // here.
        if (fStarted)
            TDNS_Finalize(&fDNS);
        Tova2MemoryTest::TearDown();
    }
    // With 0 servers both addresses are nil, which leaves the client with an empty server list.
    void Start(int servers = 2)
    {
        TDNS_Initialize(&fDNS, nullptr, nullptr);
        fStarted = true;
        TDNS_SetServers(&fDNS, servers > 0 ? &kServerA : nullptr, servers > 1 ? &kServerB : nullptr);
    }
    // The reference points into a vector, so a later send may invalidate it. Tests that need a
    // query after another send take a copy.
    const Datagram& LastSent() { return gNet.fSent.back(); }
    TDNS fDNS{};
    bool fStarted = false;
};

TEST_F(DNSClientTest, TheQueryIsOneStandardDatagram)
{
    Start(1);
    const int32_t ticket = TDNS_RequestResolve(&fDNS, "www.abc.com", 11);
    ASSERT_EQ(ticket, 0);
    // The request sends nothing; this first poll does, and -2 means the lookup is still going on.
    EXPECT_EQ(TDNS_IsResolved(&fDNS, ticket), -2);
    ASSERT_EQ(gNet.fSent.size(), 1u);
    const Datagram& q = LastSent();
    // Everything after the id: flags 0x0100, one question and three zero counts, then the labels 3
    // "www", 3 "abc", 3 "com" closed by 0, then type 1 and class 1.
    const Bytes expected = {0x01, 0x00, 0, 1, 0, 0, 0, 0, 0, 0, 3,   'w', 'w', 'w', 3, 'a', 'b',
                            'c',  3,    'c', 'o', 'm', 0, 0, 1, 0, 1};
    // The first two bytes are left out because the id differs from run to run.
    EXPECT_EQ(Bytes(q.fBytes.begin() + 2, q.fBytes.end()), expected);
    EXPECT_EQ(q.fPort, 53);
    EXPECT_EQ(std::memcmp(&q.fAddress, &kServerA, sizeof kServerA), 0);
    // Each query takes a new id, and not one that counts up from 0.
    ASSERT_EQ(TDNS_RequestResolve(&fDNS, "b.com", 5), 1);
    EXPECT_EQ(TDNS_IsResolved(&fDNS, 1), -2);
    // The first id fills the low half and the second the high half, so ids 0 and 1 would give
    // 0x00010000, the value ruled out.
    EXPECT_NE(Word16(gNet.fSent[0].fBytes, 0) | Word16(gNet.fSent[1].fBytes, 0) << 16, 0x00010000u);
}

// Two retries over two servers allow four time-outs; the fifth exceeds 2 * 2 and ends the lookup
// with -4.
TEST_F(DNSClientTest, AnUnansweredQueryGoesToABABAAndFails)
{
    Start(2);
    const int32_t ticket = TDNS_RequestResolve(&fDNS, "a.com", 5);
    std::string servers;
    for (int timeout = 1; timeout <= 5; ++timeout) {
        EXPECT_EQ(TDNS_IsResolved(&fDNS, ticket), -2);  // sends
        servers += char('A' + LastSent().fAddress.fAddress[3] - 1);
        // The interval must be exceeded, not just reached, so the time-out shows at 5001 ms.
        TovaTestClock::Advance(5000);
        EXPECT_EQ(TDNS_IsResolved(&fDNS, ticket), -2) << "no time-out at 5000 ms";
        TovaTestClock::Advance(1);
        // The poll that notices a time-out only readies the slot; the query to the next server
        // goes out on the first poll of the next round.
        EXPECT_EQ(TDNS_IsResolved(&fDNS, ticket), timeout == 5 ? -4 : -2) << timeout;
    }
    EXPECT_EQ(servers, "ABABA");
    EXPECT_EQ(gNet.fSent.size(), 5u);
    // -4 is reported once. Later polls give 0 because the slot is finished, and the -1 from
    // TDNS_GetAddress then tells that there is no answer.
    EXPECT_EQ(TDNS_IsResolved(&fDNS, ticket), 0);
    TPeerAddress out[2];
    EXPECT_EQ(TDNS_GetAddress(&fDNS, ticket, out, 2), -1);
    // With two servers a query that nobody waits beside gets a fresh socket.
    EXPECT_EQ(gNet.fOpened.size(), 5u);
    // Each of the four resends closes the socket before it; the fifth socket stays open until the
    // client is finalized.
    EXPECT_EQ(gNet.fClosed.size(), 4u);
}

TEST_F(DNSClientTest, AnswersGiveTheirAddressesInOrder)
{
    Start(1);
    // Covers records that are skipped (CNAME, an A of three bytes), an output limit of two, and
    // answers with no address, which give -5.
    const struct {
        const char* what;
        uint32_t flags;
        std::vector<Record> records;
        int32_t result;
        std::vector<std::string> addresses;
    } rows[] = {
        {"CNAME then A", 0x8180, {{5, {3, 'w', 'w', 'w', 0xC0, 0x0C}}, {1, {1, 2, 3, 4}}}, 1, {"4:1.2.3.4"}},
        {"A, AAAA, odd A", 0x8180, {{1, {5, 6, 7, 8}}, {28, Bytes(16, 0x20)}, {1, {1, 2, 3}}}, 2,
         {"4:5.6.7.8", "6:32.32.32.32"}},
        {"three A for two", 0x8180, {{1, {1, 1, 1, 1}}, {1, {2, 2, 2, 2}}, {1, {3, 3, 3, 3}}}, 2,
         {"4:1.1.1.1", "4:2.2.2.2"}},
        {"only CNAME", 0x8180, {{5, {0xC0, 0x0C}}}, -5, {}},
        {"name error", 0x8183, {}, -5, {}},
    };
    for (const auto& r : rows) {
        const int32_t ticket = TDNS_RequestResolve(&fDNS, "x.com", 5);
        ASSERT_EQ(TDNS_IsResolved(&fDNS, ticket), -2) << r.what;
        Deliver(LastSent(), AnswerTo(LastSent(), r.flags, r.records));
        // An answer without addresses still finishes the lookup with 0; the -5 comes from reading
        // it.
        ASSERT_EQ(TDNS_IsResolved(&fDNS, ticket), 0) << r.what;
        TPeerAddress out[2];
        EXPECT_EQ(TDNS_GetAddress(&fDNS, ticket, out, 2), r.result) << r.what;
        std::vector<std::string> got;
        // A negative result runs no rounds, so the list stays empty as those rows expect.
        for (int32_t i = 0; i < r.result; ++i)
            got.push_back(std::to_string(out[i].fKind) + ":" + std::to_string(out[i].fAddress[0]) + "." +
                          std::to_string(out[i].fAddress[1]) + "." + std::to_string(out[i].fAddress[2]) + "." +
                          std::to_string(out[i].fAddress[3]));
        EXPECT_EQ(got, r.addresses) << r.what;
        // Frees the slot, so the next row starts from a clean one.
        TDNS_Cancel(&fDNS, ticket);
    }
}

// Calls the reader directly on hand-built messages, which allows broken ones that the client's
// matching would not let through.
TEST(DNSAnswerTest, RecordsAreReadWhileTheyFit)
{
    // Announces one question and two answers, so a row that supplies fewer records tests that the
    // reader stops at the end of the bytes.
    const Bytes header = {0x12, 0x34, 0x81, 0x80, 0, 1, 0, 2, 0, 0, 0, 0};
    const Bytes question = {1, 'x', 3, 'c', 'o', 'm', 0, 0, 1, 0, 1};
    // Sixteen bytes: a name pointer (2), type (2), class (2), time to live (4) and length (2),
    // then four address bytes. Keeping the first 11 cuts into the 12 fixed bytes.
    const Bytes a1 = {0xC0, 0x0C, 0, 1, 0, 1, 0, 0, 0, 9, 0, 4, 1, 2, 3, 4};
    const auto join = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // Damage in the question gives -1, while damage in a later record keeps the addresses read
    // before it. Labels hold at most 63 bytes, and 191 (0xBF) lacks the two top bits that mark a
    // pointer.
    const struct {
        const char* what;
        Bytes answer;
        int32_t result;
    } rows[] = {
        {"two A", join({header, question, a1, a1}), 2},
        {"second cut short", join({header, question, a1, Bytes(a1.begin(), a1.end() - 1)}), 1},
        {"second without its header", join({header, question, a1, Bytes(a1.begin(), a1.begin() + 11)}), 1},
        {"class 3 and a long A skipped",
         join({header, question, {0xC0, 0x0C, 0, 1, 0, 3, 0, 0, 0, 9, 0, 4, 5, 5, 5, 5},
               {0xC0, 0x0C, 0, 1, 0, 1, 0, 0, 0, 9, 0, 5, 5, 5, 5, 5, 5}}),
         -5},
        {"question name by pointer", join({header, {0xC0, 0x0C, 0, 1, 0, 1}, a1}), 1},
        {"question label of 64", join({header, {64, 'x', 0, 0, 1, 0, 1}, a1}), -1},
        {"question label of 191", join({header, {191, 'x', 0, 0, 1, 0, 1}, a1}), -1},
        {"question cut short", join({header, {1, 'x', 0, 0, 1, 0}}), -1},
        {"header alone", header, -1},
        {"name error", join({{0x12, 0x34, 0x81, 0x83, 0, 1, 0, 2, 0, 0, 0, 0}, question, a1}), -5},
    };
    for (const auto& r : rows) {
        TPeerAddress out[4];
        EXPECT_EQ(TDNS_ReadAnswer(r.answer.data(), int32_t(r.answer.size()), out, 4), r.result) << r.what;
        // Every row that succeeds reads a1 first, whose address is 1.2.3.4.
        if (r.result > 0) {
            EXPECT_EQ(out[0].fKind, 4) << r.what;
            EXPECT_EQ(out[0].fAddress[3], 4) << r.what;
        }
    }
}

TEST_F(DNSClientTest, OnlyTheAnswerToTheQueryIsTaken)
{
    Start(2);
    const int32_t ticket = TDNS_RequestResolve(&fDNS, "a.com", 5);
    ASSERT_EQ(TDNS_IsResolved(&fDNS, ticket), -2);
    // A copy, since the replies below are all built from this one query.
    const Datagram query = LastSent();
    const Bytes good = AnswerTo(query, 0x8180, {{1, {9, 9, 9, 9}}});
    Bytes wrong_id = good;
    // Flipping one bit is enough to give an id that no waiting slot has.
    wrong_id[1] ^= 1;
    Datagram other = query;
    // Offset 12 holds the label's length and offset 13 its letter, so the id still matches but the
    // question is for another name.
    other.fBytes[12 + 1] = 'b';  // "b.com"
    Deliver(query, wrong_id);
    Deliver(query, good, &kServerB);
    Deliver(query, good, &kServerA, 5353);
    Deliver(query, AnswerTo(other, 0x8180, {{1, {6, 6, 6, 6}}}));
    // Twelve bytes are a bare header, which the client drops before it looks at the id.
    Deliver(query, Bytes(good.begin(), good.begin() + 12));
    // One poll reads all five datagrams and the slot goes on waiting, so a later good answer can
    // still arrive.
    EXPECT_EQ(TDNS_IsResolved(&fDNS, ticket), -2);
    EXPECT_TRUE(gNet.fIncoming.empty()) << "every waiting datagram is read";
    Deliver(query, good);
    EXPECT_EQ(TDNS_IsResolved(&fDNS, ticket), 0);
    TPeerAddress out[1];
    ASSERT_EQ(TDNS_GetAddress(&fDNS, ticket, out, 1), 1);
    EXPECT_EQ(out[0].fAddress[0], 9);
}

TEST_F(DNSClientTest, LookupsInFlightKeepTheirSocket)
{
    Start(2);
    const int32_t first = TDNS_RequestResolve(&fDNS, "a.com", 5);
    const int32_t second = TDNS_RequestResolve(&fDNS, "b.com", 5);
    ASSERT_EQ(TDNS_IsResolved(&fDNS, first), -2);
    const Datagram to_first = LastSent();
    ASSERT_EQ(TDNS_IsResolved(&fDNS, second), -2);
    // The first lookup still waits on this socket, so closing it for a fresh one would lose its
    // answer.
    EXPECT_EQ(LastSent().fSocket, to_first.fSocket);
    EXPECT_TRUE(gNet.fClosed.empty());
    Deliver(to_first, AnswerTo(to_first, 0x8180, {{1, {1, 2, 3, 4}}}));
    EXPECT_EQ(TDNS_IsResolved(&fDNS, first), 0);
    // The first lookup's answer leaves the second one waiting.
    EXPECT_EQ(TDNS_IsResolved(&fDNS, second), -2);
}

TEST_F(DNSClientTest, TheServerThatAnsweredIsAskedFirstNextTime)
{
    Start(2);
    int32_t ticket = TDNS_RequestResolve(&fDNS, "a.com", 5);
    ASSERT_EQ(TDNS_IsResolved(&fDNS, ticket), -2);
    // A server failure counts as a time-out: B is asked next.
    Deliver(LastSent(), AnswerTo(LastSent(), 0x8182, {}));
    // This poll takes the failure and counts the attempt; the next one sends to B.
    EXPECT_EQ(TDNS_IsResolved(&fDNS, ticket), -2);
    EXPECT_EQ(TDNS_IsResolved(&fDNS, ticket), -2);
    ASSERT_EQ(LastSent().fAddress.fAddress[3], 2);
    Deliver(LastSent(), AnswerTo(LastSent(), 0x8180, {{1, {1, 2, 3, 4}}}));
    EXPECT_EQ(TDNS_IsResolved(&fDNS, ticket), 0);
    // The first successful poll moves the preferred server from 0 to (0 + 1) % 2 = 1 and zeroes
    // the attempts, so this one adds 0. With the attempts kept it would move back to A.
    EXPECT_EQ(TDNS_IsResolved(&fDNS, ticket), 0);
    TDNS_Cancel(&fDNS, ticket);
    ticket = TDNS_RequestResolve(&fDNS, "b.com", 5);
    ASSERT_EQ(TDNS_IsResolved(&fDNS, ticket), -2);
    EXPECT_EQ(LastSent().fAddress.fAddress[3], 2) << "B answered, and polling twice moved it once";
}

TEST_F(DNSClientTest, AnEmptyAnswerToAAAAAsksForA)
{
    Start(1);
    // Mode 0 turns every query into type A; any other value lets the AAAA query go out first.
    fDNS.fMode = 1;
    const int32_t ticket = TDNS_RequestResolve(&fDNS, "a.com", 5);
    ASSERT_EQ(TDNS_IsResolved(&fDNS, ticket), -2);
    // The query ends with the type and class words, so the type is four bytes from the end: 28 for
    // AAAA, 1 for A.
    EXPECT_EQ(Word16(LastSent().fBytes, LastSent().fBytes.size() - 4), 28u);
    Deliver(LastSent(), AnswerTo(LastSent(), 0x8180, {}));
    // The empty answer only switches the type to A; the second poll sends the new query.
    EXPECT_EQ(TDNS_IsResolved(&fDNS, ticket), -2);
    EXPECT_EQ(TDNS_IsResolved(&fDNS, ticket), -2);
    EXPECT_EQ(Word16(LastSent().fBytes, LastSent().fBytes.size() - 4), 1u);
    Deliver(LastSent(), AnswerTo(LastSent(), 0x8180, {{1, {1, 2, 3, 4}}}));
    EXPECT_EQ(TDNS_IsResolved(&fDNS, ticket), 0);
}

TEST_F(DNSClientTest, NamesAndSlotsHaveTheirLimits)
{
    Start(1);
    const std::string label64(64, 'a');
    EXPECT_EQ(TDNS_RequestResolve(&fDNS, "", 0), -1);
    EXPECT_EQ(TDNS_RequestResolve(&fDNS, std::string(256, 'a').c_str(), 256), -1);
    // TDNS_RequestResolve checks the length alone, so a name with a bad label still gets a ticket
    // and is refused at the first poll, when it is encoded.
    const struct {
        std::string name;
        int32_t poll;
    } rows[] = {
        {std::string(63, 'a') + ".com", -2},
        {label64 + ".com", -1},
        {"a..com", -1},
        {"a.com.", -1},
        // 249 bytes of name need 251 bytes of labels: inside the datagram.
        {std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + "." +
             std::string(57, 'd'),
         -2},
    };
    for (const auto& r : rows) {
        const int32_t ticket = TDNS_RequestResolve(&fDNS, r.name.data(), int32_t(r.name.size()));
        ASSERT_GE(ticket, 0);
        EXPECT_EQ(TDNS_IsResolved(&fDNS, ticket), r.poll) << r.name;
        TDNS_Cancel(&fDNS, ticket);
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(TDNS_RequestResolve(&fDNS, "a.com", 5), i);
    EXPECT_EQ(TDNS_RequestResolve(&fDNS, "a.com", 5), -3) << "a ninth lookup waits";
    TDNS_Cancel(&fDNS, 3);
    // The lowest free slot is taken, so the cancelled ticket number comes back at once.
    EXPECT_EQ(TDNS_RequestResolve(&fDNS, "a.com", 5), 3);
}

TEST_F(DNSClientTest, SendOutcomesDecideTheNextPoll)
{
    // Several outcomes give the same poll result of -2, so each row also names the state the slot
    // must be left in.
    const struct {
        bool writable;
        int32_t send;
        int32_t poll;
        int32_t state;
    } rows[] = {
        {true, 40, -2, TDNS_SLOT_WAITING},   // the whole datagram (23 bytes) or more
        {true, 3, -2, TDNS_SLOT_TO_SEND},    // cut short
        {false, 0, -2, TDNS_SLOT_TO_SEND},   // not writable: nothing sent
        {true, -1, -1, TDNS_SLOT_TO_SEND},
        {true, -3, -3, TDNS_SLOT_TO_SEND},
        {true, -7, -2, TDNS_SLOT_SEND_AGAIN},
    };
    for (const auto& r : rows) {
        // A new script for each row restarts the count of sent datagrams; the client is finalized
        // at the end of the row to match.
        gNet = FakeNet{};
        Start(1);
        gNet.fWritable = r.writable;
        // The "a.com" query has 12 header bytes, 7 name bytes and 4 for type and class, 23 in all;
        // the client takes a send as complete when the result equals that length.
        gNet.fSendResults.push_back(r.send == 40 ? 23 : r.send);
        const int32_t ticket = TDNS_RequestResolve(&fDNS, "a.com", 5);
        EXPECT_EQ(TDNS_IsResolved(&fDNS, ticket), r.poll) << r.send;
        EXPECT_EQ(fDNS.fSlots[ticket].fState, r.state) << r.send;
        EXPECT_EQ(gNet.fSent.size(), r.writable ? 1u : 0u);
        gNet.fWritable = true;
        // The next polls send it again.
        EXPECT_EQ(TDNS_IsResolved(&fDNS, ticket), -2) << r.send;
        // After -7 the first poll only returns the slot to the to-send state, so it takes this
        // second one to send. In the other rows it finds the slot waiting.
        EXPECT_EQ(TDNS_IsResolved(&fDNS, ticket), -2) << r.send;
        EXPECT_EQ(fDNS.fSlots[ticket].fState, TDNS_SLOT_WAITING) << r.send;
        TDNS_Finalize(&fDNS);
        fStarted = false;
    }
}

TEST_F(DNSClientTest, WithoutASocketOrServersNothingResolves)
{
    Start(0);
    const int32_t ticket = TDNS_RequestResolve(&fDNS, "a.com", 5);
    EXPECT_EQ(TDNS_IsResolved(&fDNS, ticket), -1);
    // The refused poll left the slot as it was, so the same ticket can go on once there is a
    // server.
    TDNS_SetServers(&fDNS, &kServerA, nullptr);
    gNet.fOpenFails = true;
    EXPECT_EQ(TDNS_IsResolved(&fDNS, ticket), -1);
    EXPECT_NE(TovaDebugText().find("DNS: cannot open DNS socket"), std::string::npos);
    // Tickets run from 0 to 7, so 8 and -1 lie just outside on either side.
    EXPECT_EQ(TDNS_IsResolved(&fDNS, 8), -1);
    EXPECT_EQ(TDNS_IsResolved(&fDNS, -1), -1);
}

TEST_F(DNSClientTest, WakeUpCallsForEachSlotInUse)
{
    std::vector<int32_t> woken;
    // The data pointer given at the start comes back with each call, and here it is the list that
    // collects the tickets.
    TDNS_Initialize(&fDNS, [](void* data, int32_t ticket) { static_cast<std::vector<int32_t>*>(data)->push_back(ticket); },
                    &woken);
    fStarted = true;
    (void)TDNS_RequestResolve(&fDNS, "a.com", 5);
    (void)TDNS_RequestResolve(&fDNS, "b.com", 5);
    (void)TDNS_RequestResolve(&fDNS, "c.com", 5);
    TDNS_Cancel(&fDNS, 1);
    TDNS_WakeUp(&fDNS);
    // No poll was made: a slot counts as in use from the request until it is cancelled.
    EXPECT_EQ(woken, (std::vector<int32_t>{0, 2}));
}

TEST_F(DNSClientTest, TheHostsResolverTakesEveryCall)
{
    // Must be set before TDNS_Initialize, which asks for the resolver once.
    gNet.fHasResolver = true;
    TDNS_Initialize(&fDNS, nullptr, nullptr);
    fStarted = true;
    TDNS_SetServers(&fDNS, &kServerA, nullptr);
    TDNS_SetPort(&fDNS, 5353);
    TDNS_SetRetries(&fDNS, 3);
    TDNS_SetRetryInterval(&fDNS, 700);
    EXPECT_EQ(TDNS_RequestResolve(&fDNS, "a.com", 5), 6);
    EXPECT_EQ(TDNS_IsResolved(&fDNS, 6), -2);
    TPeerAddress out[3];
    EXPECT_EQ(TDNS_GetAddress(&fDNS, 6, out, 3), 1);
    TDNS_Cancel(&fDNS, 6);
    TDNS_Finalize(&fDNS);
    fStarted = false;
    // Comparing the whole list checks order as well as arguments; "mode 0" is sent by
    // TDNS_Initialize itself.
    EXPECT_EQ(gNet.fResolverCalls,
              (std::vector<std::string>{"init", "mode 0", "servers 1 0", "port 5353", "retries 3", "interval 700",
                                        "resolve a.com", "poll 6", "fetch 6 3", "cancel 6", "finalize"}));
    EXPECT_TRUE(gNet.fSent.empty());
}

}  // namespace
