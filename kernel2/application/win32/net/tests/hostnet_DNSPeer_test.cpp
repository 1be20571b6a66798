// Second-line DNS resolver peer against a stand-in name server on loopback,
// with the tick under the test's control, and the host's hosts file.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "application/win32/net/hostnet_DNSPeer.h"
#include "application/win32/net/hostnet_HostCore.h"
#include "kernel/application/win32/sk3atx/tests/net/sk3atx_DNS_test_support.h"
#include "kernel/application/win32/sk3atx/tests/net/sk3atx_Socket_test_support.h"
#include "kernel/tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace dnstest;
using nettest::Loopback;
using nettest::UdpEndpoint;

// Gives each test a fresh resolver and a clock standing at tick 0. The helpers play both sides of
// an exchange in one thread: a poll makes the resolver send, the test's socket reads the query and
// replies, and a later poll reads that reply.
class DNSPeerTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        TovaTestClock::Set(0);
        fResolver = tovaDNSInitializePeer();
        ASSERT_NE(fResolver, nullptr);
        // The hosts-file option and its path are one record for the whole process, not part of the
        // resolver, so they are reset here and in TearDown; otherwise one test's hosts file would
        // answer names in the next.
        tova2::KernelHostCore_SetUseHostsFile(tova_false);
    }
    void TearDown() override
    {
        tovaDNSFinalizePeer(fResolver);
        tova2::KernelHostCore_SetUseHostsFile(tova_false);
        tova2::KernelHostCore_SetHostsFilePath("");
        Tova2MemoryTest::TearDown();
    }
    // The resolver holds a single port for all its servers, so the test server's own port has to
    // be set beside its address.
    void UseServer(const UdpEndpoint& server)
    {
        const TTCPPeerAddress address = Loopback();
        EXPECT_EQ(tovaDNSSetServerPeer(fResolver, &address, nullptr), fResolver);
        EXPECT_EQ(tovaDNSSetDNSPortPeer(fResolver, server.port()), server.port());
    }
    // Sends the request's query and hands it to the test server.
    Query SendAndCatch(int32_t ticket, UdpEndpoint& server, sockaddr_in* from)
    {
        // Sending is the work of a poll, not of the request call, so the query can be read only
        // after this poll, which answers "in progress".
        EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, ticket), TOVA_E_WOULDBLOCK);
        fLastQuery = server.Receive(2000, from);
        EXPECT_GT(fLastQuery.size(), 12u);
        // A DNS header is 12 bytes; anything not longer holds no question and gives an empty
        // Query, since the failed EXPECT above does not stop the test.
        return fLastQuery.size() > 12 ? ParseQuery(fLastQuery) : Query{};
    }
    // Polls until the request is no longer in progress (3 s of polls at most).
    int32_t PollToEnd(int32_t ticket)
    {
        // Starting from an in-progress code makes the loop poll at least once. If all 30 polls are
        // used up, that code is returned and the caller's comparison fails.
        int32_t r = TOVA_E_WOULDBLOCK;
        for (int i = 0; i < 30 && (r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP); ++i)
            r = tovaDNSIsResolvedPeer(fResolver, ticket);
        return r;
    }
    tova2::TDNSResolver* fResolver = nullptr;
    // The raw datagram of the latest SendAndCatch, kept so that tests can check the header, size
    // and class bytes as well as the parsed fields.
    Bytes fLastQuery;
};

TEST_F(DNSPeerTest, NamesOfOneTo255BytesAndEightSlots)
{
    const std::string longest(255, 'a');
    // The length argument decides, not the text: a 255-byte name passed with length 0 is refused,
    // as is 256 just below.
    EXPECT_EQ(tovaDNSRequestResolvePeer(fResolver, longest.c_str(), 0), TOVA_E_GENERIC);
    EXPECT_EQ(tovaDNSRequestResolvePeer(fResolver, (longest + "a").c_str(), 256), TOVA_E_GENERIC);
    EXPECT_EQ(tovaDNSRequestResolvePeer(fResolver, "a", 1), 0);
    // Ticket 0 is taken by the one-letter name, so these seven requests fill slots 1 to 7 and the
    // ninth request finds none free.
    for (int32_t ticket = 1; ticket < 8; ++ticket)
        EXPECT_EQ(tovaDNSRequestResolvePeer(fResolver, longest.c_str(), 255), ticket);
    EXPECT_EQ(tovaDNSRequestResolvePeer(fResolver, "ninth", 5), TOVA_E_IOSLEEP);
    // Cancelling is what frees a slot. Slot 5 is then the only free one, so the next request must
    // get ticket 5.
    tovaDNSRequestCancelPeer(fResolver, 5);
    EXPECT_EQ(tovaDNSRequestResolvePeer(fResolver, "ninth", 5), 5);
    // No server: every poll is an error. A name that cannot be sent (a
    // label of 255 bytes) is one too.
    EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, 1), TOVA_E_GENERIC);
    UdpEndpoint server;
    UseServer(server);
    // The same request as before, now with a server set: the error no longer comes from the
    // missing server but from the name, as a DNS label holds at most 63 bytes.
    EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, 1), TOVA_E_GENERIC);
    // Tickets run from 0 to 7, so 8 is the first one out of range.
    EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, 8), TOVA_E_GENERIC);
}

TEST_F(DNSPeerTest, NoResolverWhenMemoryIsShort)
{
    std::vector<void*> held;
    // Each size is allocated until it fails before the next smaller one is tried, so the gaps left
    // by large blocks are filled too and no room remains for the resolver's 6,920 bytes. The
    // fixture's own resolver was made earlier and is not affected.
    for (int32_t size : {1 << 20, 1 << 16, 1 << 12, 256, 16})
        while (void* block = tova2::tova_std_memory_alloc(size))
            held.push_back(block);
    EXPECT_EQ(tovaDNSInitializePeer(), nullptr);
    for (void* block : held)
        tova2::tova_std_memory_free(block);
}

TEST_F(DNSPeerTest, AnswersOfEveryShapeAreRead)
{
    Record v6{28, {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}};
    struct Row {
        const char* what;
        uint32_t flags;
        std::vector<Record> records;
        bool questionPointer;
        int32_t capacity;
        int32_t expect;  // addresses, or -5
        int32_t kind;
        uint8_t lastByte;  // the last byte of the last address written
        bool badLastOwner = false;  // the last record's owner name begins with the length byte 0x40
    };
    // The low four bits of the flags are the DNS response code: 0 in 0x8180, 3 (no such name) in
    // 0x8183. A CNAME record is passed over without being counted, and when room is short the
    // earliest addresses are kept: with capacity 1 the answer is 10.0.0.1.
    const Row rows[] = {
        {"two A records, room for one", 0x8180, {A(10, 0, 0, 1), A(10, 0, 0, 2)}, false, 1, 1, 4, 1},
        {"two A records", 0x8180, {A(10, 0, 0, 1), A(10, 0, 0, 2)}, false, 4, 2, 4, 2},
        {"CNAME then A, compressed names", 0x8180, {Cname(), A(10, 4, 5, 6)}, true, 4, 1, 4, 6},
        {"an IPv6 record counts too", 0x8180, {v6}, false, 4, 1, 6, 7},
        {"no such name", 0x8183, {}, false, 4, TOVA_E_NOTFOUND, 0, 0},
        {"no answer records", 0x8180, {}, false, 4, TOVA_E_NOTFOUND, 0, 0},
        {"a malformed owner name ends the records", 0x8180, {A(10, 0, 0, 1), A(10, 0, 0, 2), A(10, 0, 0, 3)}, false, 4,
         2, 4, 2, true},
    };
    UdpEndpoint server;
    UseServer(server);
    fResolver->fQueryCounter = 65535;  // the identifiers pass 65,535 on the way
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int32_t ticket = tovaDNSRequestResolvePeer(fResolver, "host.example.test", 17);
        // Every row gets ticket 0 again because the row before it cancelled its request at the end
        // of the loop.
        ASSERT_EQ(ticket, 0);
        sockaddr_in from{};
        // Read before the poll that sends, since the query must carry the low 16 bits of this
        // value: 65535 in the first row, while a counter of 65536 would have to give 0.
        const uint32_t counter = fResolver->fQueryCounter;
        const Query q = SendAndCatch(ticket, server, &from);
        EXPECT_EQ(q.id, counter & 0xFFFF);
        EXPECT_EQ(q.name, "host.example.test");
        EXPECT_EQ(q.type, 1u);  // mode 0 asks for IPv4 only
        // Recursion desired, one question, no other records; class Internet.
        EXPECT_EQ(Bytes(fLastQuery.begin() + 2, fLastQuery.begin() + 12), (Bytes{1, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
        // In the encoded name each dot becomes a length byte, with one more length byte in front
        // and a zero at the end, hence the 2; type and class take 4. For these 17 characters that
        // is 12 + 17 + 2 + 4 = 35 bytes.
        EXPECT_EQ(fLastQuery.size(), 12 + q.name.size() + 2 + 4);
        EXPECT_EQ(Get16(fLastQuery, fLastQuery.size() - 2), 1u);
        Bytes reply = Answer(q, row.flags, row.records, row.questionPointer);
        // The two top bits of 0x40 are 01, which is neither a plain label (00) nor a pointer (11).
        // The two records before the broken one must still be returned.
        if (row.badLastOwner)
            reply[reply.size() - 16] = 0x40;  // an A record with a pointer owner is 16 bytes
        server.SendTo(reply, from);
        EXPECT_EQ(PollToEnd(ticket), 0);
        // Zeroed so that a kind of 0 after the last expected entry proves that nothing was written
        // there. With four entries and at most two expected, that index stays in range.
        TTCPPeerAddress addresses[4]{};
        EXPECT_EQ(tovaDNSGetAddressPeer(fResolver, ticket, addresses, row.capacity), row.expect);
        if (row.expect > 0) {
            const TTCPPeerAddress& last = addresses[row.expect - 1];
            EXPECT_EQ(last.fKind, row.kind);
            EXPECT_EQ(last.fAddress[0], row.kind == 4 ? 10 : 0x20);
            EXPECT_EQ(last.fAddress[row.kind == 4 ? 3 : 15], row.lastByte);
            EXPECT_EQ(addresses[row.expect].fKind, 0) << "nothing past the count";
        }
        tovaDNSRequestCancelPeer(fResolver, ticket);
    }
}

TEST_F(DNSPeerTest, ModeOneAsksForIPv6FirstAndFallsBackToIPv4)
{
    EXPECT_EQ(tovaDNSSetModePeer(fResolver, 2), TOVA_E_GENERIC);
    ASSERT_EQ(tovaDNSSetModePeer(fResolver, 1), 0);
    UdpEndpoint server;
    UseServer(server);
    const int32_t ticket = tovaDNSRequestResolvePeer(fResolver, "v4only.test", 11);
    sockaddr_in from{};
    const Query aaaa = SendAndCatch(ticket, server, &from);
    EXPECT_EQ(aaaa.type, 28u);
    server.SendTo(Answer(aaaa, 0x8180, {}), from);
    // The poll that reads the empty AAAA answer must not report the request as finished: it stays
    // in progress, and the poll inside SendAndCatch then brings the A query.
    EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, ticket), TOVA_E_WOULDBLOCK);
    const Query a = SendAndCatch(ticket, server, &from);
    EXPECT_EQ(a.type, 1u);
    EXPECT_EQ(a.name, "v4only.test");
    server.SendTo(Answer(a, 0x8180, {A(192, 0, 2, 1)}), from);
    EXPECT_EQ(PollToEnd(ticket), 0);
    TTCPPeerAddress address{};
    EXPECT_EQ(tovaDNSGetAddressPeer(fResolver, ticket, &address, 1), 1);
    EXPECT_EQ(address.fAddress[0], 192);
}

// Only the server asked answers, and only the question asked: a stale or
// foreign reply, or one from another sender with the right identifier, is
// dropped and the request goes on waiting for the real answer.
TEST_F(DNSPeerTest, RepliesThatAnswerAnotherQuestionOrSenderAreDropped)
{
    UdpEndpoint server;
    UdpEndpoint forger;
    UseServer(server);
    const int32_t ticket = tovaDNSRequestResolvePeer(fResolver, "bank.test", 9);
    sockaddr_in from{};
    const Query q = SendAndCatch(ticket, server, &from);
    Query stale = q;
    // Adding 0xFFFF modulo 65,536 is the same as subtracting one, so this is the identifier just
    // before the real one, and 0 wraps to 65535.
    stale.id = (q.id + 0xFFFF) & 0xFFFF;
    Query otherName = q;
    otherName.name = "evil.test";
    Query otherType = q;
    otherType.type = 28;
    struct Row {
        const char* what;
        Bytes reply;
        UdpEndpoint* sender;
    };
    const Row rows[] = {
        {"stale identifier", Answer(stale, 0x8180, {A(6, 6, 6, 6)}), &server},
        {"another name", Answer(otherName, 0x8180, {A(6, 6, 6, 6)}), &server},
        {"another type", Answer(otherType, 0x8180, {A(6, 6, 6, 6)}), &server},
        {"another sender", Answer(q, 0x8180, {A(6, 6, 6, 6)}), &forger},
        {"twelve bytes", Bytes(12, 0), &server},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.sender->SendTo(row.reply, from);
        // The clock stands still in this loop, so no retry can start: the query in flight stays
        // the same, and q still matches it for the real answer after the loop.
        EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, ticket), TOVA_E_WOULDBLOCK);
        EXPECT_EQ(tovaDNSGetAddressPeer(fResolver, ticket, nullptr, 0), TOVA_E_GENERIC) << "no answer taken";
    }
    server.SendTo(Answer(q, 0x8180, {A(10, 9, 9, 9)}), from);
    EXPECT_EQ(PollToEnd(ticket), 0);
    TTCPPeerAddress address{};
    EXPECT_EQ(tovaDNSGetAddressPeer(fResolver, ticket, &address, 1), 1);
    EXPECT_EQ(address.fAddress[0], 10);
}

TEST_F(DNSPeerTest, ASilentServerIsAskedThreeTimesAndFailsAfterThirtySeconds)
{
    UdpEndpoint server;
    UseServer(server);
    const int32_t ticket = tovaDNSRequestResolvePeer(fResolver, "silent.test", 11);
    sockaddr_in from{};
    (void)SendAndCatch(ticket, server, &from);
    // Each try waits one interval more than the one before: 5, 10, 15 s.
    for (uint32_t wait : {5000u, 10000u}) {
        SCOPED_TRACE(wait);
        // Stops one millisecond short of the limit, so the polls on either side pin the wait
        // exactly: at 4,999 ms nothing is sent, at 5,000 ms the retry begins.
        TovaTestClock::Advance(wait - 1);
        EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, ticket), TOVA_E_WOULDBLOCK);
        EXPECT_TRUE(server.Receive(0).empty()) << "not yet asked again";
        TovaTestClock::Advance(1);
        EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, ticket), TOVA_E_WOULDBLOCK);
        (void)SendAndCatch(ticket, server, &from);
    }
    TovaTestClock::Advance(14999);
    EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, ticket), TOVA_E_WOULDBLOCK);
    TovaTestClock::Advance(1);
    // The failure is reported as a timeout by one poll only. Later polls answer 0, which means
    // finished and not resolved, so a caller has to ask tovaDNSGetAddressPeer to learn that there
    // is no answer.
    EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, ticket), TOVA_E_TIMEOUT);
    EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, ticket), 0);
    EXPECT_EQ(tovaDNSGetAddressPeer(fResolver, ticket, nullptr, 0), TOVA_E_GENERIC);
    EXPECT_TRUE(server.Receive(0).empty());
}

TEST_F(DNSPeerTest, AServerErrorIsRetriedThenFails)
{
    ASSERT_EQ(tovaDNSSetMaxRetryPeer(fResolver, 1), 1);
    ASSERT_EQ(tovaDNSSetRetryIntervalPeer(fResolver, 100), 100);
    UdpEndpoint server;
    UseServer(server);
    const int32_t ticket = tovaDNSRequestResolvePeer(fResolver, "broken.test", 11);
    sockaddr_in from{};
    // One retry allows two queries: the first server failure leaves the request in progress, the
    // second ends it. The clock is never advanced, so a retry after an error reply does not wait
    // for the interval.
    for (int32_t expect : {TOVA_E_WOULDBLOCK, TOVA_E_TIMEOUT}) {
        const Query q = SendAndCatch(ticket, server, &from);
        // The reply carries an address on purpose: with a failure code in the flags, its records
        // must not be used.
        server.SendTo(Answer(q, 0x8182, {A(1, 2, 3, 4)}), from);  // server failure
        EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, ticket), expect);
    }
    EXPECT_EQ(tovaDNSGetAddressPeer(fResolver, ticket, nullptr, 0), TOVA_E_GENERIC);
}

// A second name server on 127.0.0.2, at the port of the first.
class SecondServer {
public:
    explicit SecondServer(int port)
    {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address = nettest::LoopbackAddress(port);
        address.sin_addr.s_addr = htonl(0x7F000002);
        // The result is kept for the test to assert, because GoogleTest's ASSERT macros cannot be
        // used in a constructor.
        bound_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~SecondServer() { close(fd_); }
    bool bound() const { return bound_; }
    // Waits up to 2 s and returns an empty datagram on timeout or error. The sender's address goes
    // into `from`, which a reply needs because the resolver's port changes from query to query.
    Bytes Receive(sockaddr_in* from)
    {
        if (!nettest::Readable(fd_, 2000))
            return {};
        uint8_t buffer[512];
        socklen_t length = sizeof *from;
        const ssize_t n = recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(from), &length);
        return n > 0 ? Bytes(buffer, buffer + n) : Bytes{};
    }
    void SendTo(const Bytes& data, const sockaddr_in& to)
    {
        sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

private:
    int fd_ = -1;
    bool bound_ = false;
};

// With two servers a request that one leaves unanswered goes to the other,
// from a fresh port each time, and the server that answered is asked first
// by the next request.
TEST_F(DNSPeerTest, TwoServersTakeTurnsAndTheOneThatAnsweredIsAskedFirst)
{
    UdpEndpoint first;
    SecondServer second(first.port());
    ASSERT_TRUE(second.bound());
    TTCPPeerAddress addresses[2] = {Loopback(), Loopback()};
    addresses[1].fAddress[3] = 2;
    EXPECT_EQ(tovaDNSSetServerPeer(fResolver, &addresses[0], &addresses[1]), fResolver);
    (void)tovaDNSSetDNSPortPeer(fResolver, first.port());
    const int32_t ticket = tovaDNSRequestResolvePeer(fResolver, "turns.test", 10);
    sockaddr_in fromFirst{};
    (void)SendAndCatch(ticket, first, &fromFirst);
    // Lets the first wait of 5,000 ms run out; within the next two polls the query must have gone
    // to the other server.
    TovaTestClock::Advance(5000);
    EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, ticket), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, ticket), TOVA_E_WOULDBLOCK);
    sockaddr_in fromSecond{};
    const Bytes asked = second.Receive(&fromSecond);
    ASSERT_GT(asked.size(), 12u);
    EXPECT_NE(fromSecond.sin_port, fromFirst.sin_port) << "a fresh socket for each query";
    second.SendTo(Answer(ParseQuery(asked), 0x8180, {A(10, 2, 2, 2)}), fromSecond);
    EXPECT_EQ(PollToEnd(ticket), 0);
    tovaDNSRequestCancelPeer(fResolver, ticket);

    const int32_t next = tovaDNSRequestResolvePeer(fResolver, "next.test", 9);
    EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, next), TOVA_E_WOULDBLOCK);
    const Bytes nextAsked = second.Receive(&fromSecond);
    ASSERT_GT(nextAsked.size(), 12u);
    EXPECT_EQ(ParseQuery(nextAsked).name, "next.test");
    // Checked without waiting, which is enough here because the query has already arrived at the
    // second server.
    EXPECT_TRUE(first.Receive(0).empty());
    tovaDNSRequestCancelPeer(fResolver, next);

    // A server taken off the list answers no more.
    EXPECT_EQ(tovaDNSSetServerPeer(fResolver, &addresses[0], nullptr), fResolver);
    const int32_t last = tovaDNSRequestResolvePeer(fResolver, "last.test", 9);
    const Query q = SendAndCatch(last, first, &fromFirst);
    // The identifier, the question and the destination port are all right, so only the sender's
    // address can make the resolver drop this reply.
    second.SendTo(Answer(q, 0x8180, {A(6, 6, 6, 6)}), fromFirst);
    EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, last), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(tovaDNSGetAddressPeer(fResolver, last, nullptr, 0), TOVA_E_GENERIC);
}

// A name in the host's hosts file is answered from it, letter case ignored,
// without any server: the request is finished when asked, also while no
// server is set.
TEST_F(DNSPeerTest, TheHostsFileAnswersWithoutAServer)
{
    char path[] = "/tmp/hostnet_hosts_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The name looked up is the second one on its line and is followed by a carriage return, so
    // the look-up works only if further names are read and the line ending is not taken as part of
    // the name.
    const std::string text = "# test\n192.168.0.10 devhost dev\r\n10.0.0.1 other\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    tova2::KernelHostCore_SetHostsFilePath(path);
    const int32_t before = tovaDNSRequestResolvePeer(fResolver, "DEV", 3);
    EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, before), TOVA_E_GENERIC) << "the option is off";
    tova2::KernelHostCore_SetUseHostsFile(tova_true);
    const int32_t ticket = tovaDNSRequestResolvePeer(fResolver, "DEV", 3);
    EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, ticket), 0);
    TTCPPeerAddress address{};
    EXPECT_EQ(tovaDNSGetAddressPeer(fResolver, ticket, &address, 1), 1);
    EXPECT_EQ(address.fKind, 4);
    EXPECT_EQ(address.fAddress[0], 192);
    EXPECT_EQ(address.fAddress[3], 10);
    // A name the file lacks goes on to the servers, and as none is set the poll is an error.
    EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, tovaDNSRequestResolvePeer(fResolver, "absent", 6)), TOVA_E_GENERIC);
    std::remove(path);
}

}  // namespace
