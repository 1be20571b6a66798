// Name resolver peers against a stand-in name server on loopback (and a
// real one, dnsmasq, when it is installed), and the hosts file.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "application/win32/sk3atx/texts/sk3atx_NetNames.h"
#include "application/win32/sk3atx/net/sk3atx_Resolver.h"
#include "application/win32/sk3atx/tests/net/sk3atx_DNS_test_support.h"
#include "application/win32/sk3atx/tests/net/sk3atx_Socket_test_support.h"
#include "platform/sys/debug.h"
#include "tova/libtova/testing/tova_test_dnsmasq.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

using nettest::Loopback;
using nettest::UdpEndpoint;
using namespace dnstest;

// Drives one resolver through its whole request cycle against servers the tests control. A request
// takes a slot, its first poll sends the query, the test server answers to the port the query came
// from, and further polls take the answer in. The addresses are then read and the cancel call
// frees the slot. Slots are few and reused lowest first, so tests cancel what they request, and
// several rely on getting slot 0 again. Name comparison, message parsing and hosts-file parsing
// are also tested directly, without a resolver.
class ResolverTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        ASSERT_EQ(tovaDNSInitializePeer(nullptr, nullptr, &fResolver), 0);
        ASSERT_EQ(tovaDNSSetModePeer(fResolver, 0), 0);
        // Returning false names no hosts file. Otherwise the machine's own hosts file could answer
        // a name before the test server is asked.
        DNSPeer_SetHostsFileSettingsProc([](const char**) { return false; });
    }
    void TearDown() override
    {
        tovaDNSFinalizePeer(fResolver);
        // The settings function is set without a resolver argument, so it outlives fResolver and
        // must be put back for the tests that follow.
        DNSPeer_SetHostsFileSettingsProc(nullptr);
        TovaTankTest::TearDown();
    }
    void UseServer(int port)
    {
        const TTCPPeerAddress server = Loopback();
        (void)tovaDNSSetServerPeer(fResolver, &server, nullptr);
        (void)tovaDNSSetDNSPortPeer(fResolver, port);
    }
    // Polls until the request has finished (or 3 s of polls passed).
    int32_t PollToEnd(int32_t request)
    {
        int32_t r = TOVA_E_WOULDBLOCK;
        // Both codes mean that the request is still under way. If the polls run out, the last of
        // them is returned, so a caller expecting 0 fails instead of hanging. A result of 0 only
        // says that the request has ended: a name that does not exist also ends with 0, and the
        // error comes from tovaDNSGetAddressPeer.
        for (int i = 0; i < 30 && (r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP); ++i)
            r = tovaDNSIsResolvedPeer(fResolver, request);
        return r;
    }
    // Polls the request to its end, expects an address whose first octet is
    // `first`, and frees the request.
    void ExpectResolvedTo(int32_t request, uint8_t first)
    {
        EXPECT_EQ(PollToEnd(request), 0);
        TTCPPeerAddress address{};
        EXPECT_EQ(tovaDNSGetAddressPeer(fResolver, request, &address, 1, nullptr), 1);
        EXPECT_EQ(address.fAddress[0], first);
        tovaDNSRequestCancelPeer(fResolver, request);
    }
    // Sends the query and hands it to the test server.
    Query SendAndCatch(int32_t request, UdpEndpoint& server, sockaddr_in* from)
    {
        // The first poll is what sends the query; making the request sends nothing. It must be
        // called before Receive, or the server would wait its 2 seconds for nothing.
        EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, request), TOVA_E_WOULDBLOCK);
        const Bytes q = server.Receive(2000, from);
        EXPECT_GT(q.size(), 12u);
        // A DNS header is 12 bytes and ParseQuery reads beyond it without checking the length, so
        // a missing or short datagram becomes an empty Query here and the test fails on its
        // expectations.
        return q.size() > 12 ? ParseQuery(q) : Query{};
    }
    TDNSPeerService* fResolver = nullptr;
};

// Host and header names match with A-Z folded; a double-byte character
// matches only whole, its trail byte never folded as a letter.
TEST(NetNameTest, LettersFoldAndDoubleByteCharactersCompareWhole)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // 0x83 is a lead byte, so the 0x41 or 0x61 after it is a trail byte and not the letter A or a.
    // A lone 0x83 ends the string in the middle of a character and must not carry the comparison
    // past the terminator. "[@" and "{`" differ by 0x20 just as upper and lower case do, but lie
    // right outside the letters, which catches a fold that only flips that bit.
    for (const Case& c : {Case{"Example.TEST", "example.test", true}, Case{"", "", true}, Case{"host", "hos", false},
                          Case{"hos", "host", false}, Case{"a-b", "A_B", false}, Case{"\x83\x41", "\x83\x61", false},
                          Case{"\x83\x41x", "\x83\x41X", true}, Case{"\x83", "\x83", true},
                          Case{"[@", "{`", false}}) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(NetName_Same(c.a, c.b), c.same);
    }
}

TEST(DNSMessageTest, NamesAreReadAndWrittenToTheirLimits)
{
    // Four labels of 63 bytes: 255 bytes of text, the longest a name may spell.
    const std::string label(63, 'a');
    const std::string longest = label + "." + label + "." + label + "." + label;
    Bytes message(12, 0);
    PutName(message, longest);
    // In the message every label has a length byte in front and the name ends with a zero byte.
    // Four labels of 63 give 4 x 64 + 1 = 257 bytes, two more than the 255 bytes of text with its
    // three dots.
    const int32_t wire = static_cast<int32_t>(longest.size()) + 2;
    char name[256];
    ASSERT_TRUE(DNSPeer_ReadName(message.data(), int32_t(message.size()), 12, name));
    EXPECT_EQ(std::string(name), longest);
    // The return value is the offset after the name, not its length: 12 + 257 = 269.
    EXPECT_EQ(DNSPeer_SkipName(message.data(), int32_t(message.size()), 12), 12 + wire);
    Bytes longer(12, 0);
    // Two more characters make 257 bytes of text. The 256-byte buffer holds 255 and a terminator,
    // so reading has to fail and not write past it.
    PutName(longer, longest + ".b");
    EXPECT_FALSE(DNSPeer_ReadName(longer.data(), int32_t(longer.size()), 12, name)) << "257 bytes of text";
    // A pointer cut by the end of the message, and one pointing past it.
    for (const Bytes& cut : {Bytes{0, 0, 0xC0}, Bytes{0, 0, 0xC0, 0x40}}) {
        // Skipping steps over a pointer without following it. The complete one therefore gives
        // offset 4 although it leads to offset 64 of a 4-byte message, while the one cut after its
        // first byte gives -1. Reading has to follow the pointer and fails for both.
        EXPECT_EQ(DNSPeer_SkipName(cut.data(), int32_t(cut.size()), 2), cut.size() == 4 ? 4 : -1);
        EXPECT_FALSE(DNSPeer_ReadName(cut.data(), int32_t(cut.size()), 2, name));
    }
    // Writing: the labels fill the room exactly, or do not fit by one byte.
    uint8_t out[300];
    // The return value is the number of bytes written, and the room must include the final zero
    // byte. With 256 bytes for a name of 257 the answer is -1.
    EXPECT_EQ(DNSPeer_EncodeName(longest.c_str(), out, wire), wire);
    EXPECT_EQ(DNSPeer_EncodeName(longest.c_str(), out, wire - 1), -1);
    EXPECT_EQ(std::memcmp(out, message.data() + 12, size_t(wire)), 0);
}

// Stepping over a name never reads outside the message's length, even where
// the buffer holds more: the byte after each message below is a terminator.
TEST(DNSMessageTest, SkippingANameStaysInsideTheMessage)
{
    struct Row {
        Bytes bytes;
        int32_t length;
        int32_t offset;
        int32_t expect;
    };
    // In several rows `length` is smaller than the array, so a read beyond it would find a
    // plausible byte and return a wrong offset. The pointer 0xC0 0x0C is complete and gives 2,
    // though its target lies outside the message. Length bytes starting with the bits 01 or 10 are
    // neither a label nor a pointer, so 0x40 and 0x80 are refused.
    const Row rows[] = {
        {{1, 'a', 0}, 3, 0, 3},
        {{1, 'a', 0, 0}, 3, 3, -1},
        {{0}, 0, 0, -1},
        {{1, 'a', 0}, 3, -1, -1},
        {{0xC0, 0x0C}, 2, 0, 2},
        {{0xC0, 0}, 1, 0, -1},
        {{3, 'a', 'b', 0}, 3, 0, -1},
        {{0x40, 0}, 2, 0, -1},
        {{0x80, 0}, 2, 0, -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DNSPeer_SkipName(row.bytes.data(), row.length, row.offset), row.expect)
            << "length " << row.length << ", offset " << row.offset;
}

TEST(DNSMessageTest, TimesToLiveAreReadWhole)
{
    // One A record with a time to live above 16 bits.
    Bytes m = {0x12, 0x34, 0x81, 0x80, 0, 1, 0, 1, 0, 0, 0, 0};
    PutName(m, "t.test");
    Put16(m, 1);
    Put16(m, 1);
    m.insert(m.end(), {0xC0, 12, 0, 1, 0, 1, 0x01, 0x02, 0x03, 0x04, 0, 4, 10, 0, 0, 9});
    TTCPPeerAddress address{};
    uint32_t ttl = 0;
    EXPECT_EQ(DNSPeer_ReadAddresses(m.data(), int32_t(m.size()), kDNSType_A, &address, 1, &ttl), 1);
    // A reader that kept only the low 16 bits would return 0x0304, which is 772, instead of
    // 16909060.
    EXPECT_EQ(ttl, 0x01020304u);
    EXPECT_EQ(address.fAddress[3], 9);
}

TEST_F(ResolverTest, AnswersOfEveryShapeAreRead)
{
    struct Row {
        const char* name;
        int32_t mode;
        uint32_t flags;
        std::vector<Record> records;
        bool questionPointer;
        int32_t expect;  // addresses, or -5
        uint8_t firstOctet;
    };
    // Flags 0x8180 mark a successful response, and the 3 at the end of 0x8183 says that the name
    // does not exist. The compressed row makes the resolver follow a pointer in the question
    // itself before it can compare the question with what it asked.
    const Row rows[] = {
        {"one A record", 0, 0x8180, {A(10, 1, 2, 3)}, false, 1, 10},
        {"CNAME then A", 0, 0x8180, {Cname(), A(10, 4, 5, 6)}, false, 1, 10},
        {"two A records", 0, 0x8180, {A(10, 0, 0, 1), A(10, 0, 0, 2)}, false, 2, 10},
        {"compressed question and owners", 0, 0x8180, {A(172, 16, 0, 1)}, true, 1, 172},
        {"no such name", 0, 0x8183, {}, false, TOVA_E_NOTFOUND, 0},
    };
    UdpEndpoint server;
    UseServer(server.port());
    fResolver->fQueryCounter = 65534;  // the counter passes 65,535 on the way
    std::vector<uint32_t> ids;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int32_t request = tovaDNSRequestResolvePeer(fResolver, "host.example.test", 17);
        // Each row cancels its request at the end, so the same slot 0 has to come back every time.
        ASSERT_EQ(request, 0);
        sockaddr_in from{};
        const Query q = SendAndCatch(request, server, &from);
        EXPECT_EQ(q.name, "host.example.test");
        EXPECT_EQ(q.type, 1u);
        ids.push_back(q.id);
        server.SendTo(Answer(q, row.flags, row.records, row.questionPointer), from);
        // The row without such a name also ends with 0 here. The failure shows up as
        // TOVA_E_NOTFOUND in place of the address count.
        EXPECT_EQ(PollToEnd(request), 0);
        TTCPPeerAddress addresses[4]{};
        uint32_t ttls[4]{};
        EXPECT_EQ(tovaDNSGetAddressPeer(fResolver, request, addresses, 4, ttls), row.expect);
        if (row.expect > 0) {
            EXPECT_EQ(addresses[0].fKind, 4);
            EXPECT_EQ(addresses[0].fAddress[0], row.firstOctet);
            // Answer writes 300 as the time to live of every record, so this value must come from
            // the message and not from a default.
            EXPECT_EQ(ttls[0], 300u);
        }
        tovaDNSRequestCancelPeer(fResolver, request);
    }
    // Query ids do not follow the query counter.
    bool counting = true;
    // `counting` stays true only if every id is its predecessor plus one, with 65535 followed by
    // 0. A single step that breaks the sequence is enough to pass, so ids that happen to be
    // neighbours once do no harm.
    for (size_t i = 1; i < ids.size(); ++i)
        counting = counting && ids[i] == ((ids[i - 1] + 1) & 0xFFFF);
    EXPECT_FALSE(counting);
}

TEST_F(ResolverTest, ModeOneAsksForIPv6FirstAndFallsBackToIPv4)
{
    UdpEndpoint server;
    UseServer(server.port());
    // 0 and 1 are the accepted modes. The refused 2 must leave mode 1 in force, since the queries
    // below are expected to ask for IPv6 first.
    ASSERT_EQ(tovaDNSSetModePeer(fResolver, 1), 0);
    EXPECT_EQ(tovaDNSSetModePeer(fResolver, 2), -1);

    // An answer without an IPv6 address (none at all, or only the alias of a
    // name that has none) turns the request back to be sent, as an A query.
    const std::vector<Record> withoutIPv6[] = {{}, {Cname()}};
    sockaddr_in from{};
    TTCPPeerAddress address{};
    for (const std::vector<Record>& records : withoutIPv6) {
        SCOPED_TRACE(records.size());
        const int32_t request = tovaDNSRequestResolvePeer(fResolver, "v4only.test", 11);
        const Query aaaa = SendAndCatch(request, server, &from);
        EXPECT_EQ(aaaa.type, 28u);
        server.SendTo(Answer(aaaa, 0x8180, records), from);
        // The poll that takes in the useless IPv6 answer does not have to send the next query
        // itself, so polls alternate with short receives until one arrives. At most ten rounds of
        // 50 ms are made, and throughout them the request must look pending and never failed.
        const Query a = [&] {
            int32_t r = TOVA_E_WOULDBLOCK;
            Bytes q;
            for (int i = 0; i < 10 && q.empty(); ++i) {
                r = tovaDNSIsResolvedPeer(fResolver, request);
                EXPECT_TRUE(r == TOVA_E_WOULDBLOCK) << r;
                q = server.Receive(50, &from);
            }
            return q.empty() ? Query{} : ParseQuery(q);
        }();
        EXPECT_EQ(a.name, "v4only.test");
        EXPECT_EQ(a.type, 1u);
        server.SendTo(Answer(a, 0x8180, {A(192, 0, 2, 7)}), from);
        EXPECT_EQ(PollToEnd(request), 0);
        // The same variable serves both passes, so it is cleared to keep the first pass's address
        // from satisfying the check in the second.
        address = {};
        EXPECT_EQ(tovaDNSGetAddressPeer(fResolver, request, &address, 1, nullptr), 1);
        EXPECT_EQ(address.fAddress[3], 7);
        tovaDNSRequestCancelPeer(fResolver, request);
    }

    // An AAAA answer gives a kind-6 address.
    const int32_t six = tovaDNSRequestResolvePeer(fResolver, "v6.test", 7);
    const Query q6 = SendAndCatch(six, server, &from);
    // Type 28 carries 16 address bytes. Marking the first and the last one (fd00::1) shows that
    // the whole address is copied and not just its first four bytes.
    Record r6{28, Bytes(16, 0)};
    r6.data[0] = 0xFD;
    r6.data[15] = 1;
    server.SendTo(Answer(q6, 0x8180, {r6}), from);
    EXPECT_EQ(PollToEnd(six), 0);
    EXPECT_EQ(tovaDNSGetAddressPeer(fResolver, six, &address, 1, nullptr), 1);
    EXPECT_EQ(address.fKind, 6);
    EXPECT_EQ(address.fAddress[0], 0xFD);
    EXPECT_EQ(address.fAddress[15], 1);
}

TEST_F(ResolverTest, ForgedOrMismatchedAnswersAreIgnored)
{
    UdpEndpoint server;
    UdpEndpoint forger;
    UseServer(server.port());
    struct Row {
        const char* name;
        bool fromForger;
        int idDelta;
        const char* questionName;
        uint32_t questionType;
    };
    // Each row gets exactly one thing wrong and keeps the rest right, so each check of the
    // resolver is tested alone. A delta of 0, a null name and a type of 0 mean that the field is
    // left as it was in the query.
    const Row rows[] = {
        {"from another port", true, 0, nullptr, 0},
        {"another id", false, 1, nullptr, 0},
        {"another question name", false, 0, "evil.example.test", 0},
        {"another question type", false, 0, nullptr, 28},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int32_t request = tovaDNSRequestResolvePeer(fResolver, "bank.example.test", 17);
        sockaddr_in from{};
        const Query q = SendAndCatch(request, server, &from);
        Query forged = q;
        // The id field has 16 bits, so 65535 + 1 has to wrap to 0 to remain a valid but different
        // id.
        forged.id = (q.id + static_cast<uint32_t>(row.idDelta)) & 0xFFFF;
        if (row.questionName)
            forged.name = row.questionName;
        const Bytes bad = Answer(forged, 0x8180, {A(6, 6, 6, 6)}, false, row.questionType);
        (row.fromForger ? forger : server).SendTo(bad, from);
        // A wrong answer is dropped without ending the request, so whoever sends one can neither
        // supply an address nor make the lookup fail. The next line shows that an unfinished
        // request has no addresses to give.
        EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, request), TOVA_E_WOULDBLOCK);
        EXPECT_EQ(tovaDNSGetAddressPeer(fResolver, request, nullptr, 0, nullptr), TOVA_E_GENERIC);
        // The true answer starts with 10 and the wrong one with 6, so the first octet tells which
        // of them was taken, even if the wrong one is read only during the later polls.
        server.SendTo(Answer(q, 0x8180, {A(10, 9, 9, 9)}), from);
        ExpectResolvedTo(request, 10);
    }
}

TEST_F(ResolverTest, UnansweredQueryIsSentThreeTimesAndThenTimesOut)
{
    // With the tick faked, the 15 seconds of this test pass at once and the deadlines can be
    // checked to the millisecond.
    nettest::FakeTick tick;
    UdpEndpoint server;
    UseServer(server.port());
    uint32_t& now = nettest::FakeTick::Now();
    // The steps are relative to whatever the fake tick shows now, so the test does not depend on
    // its starting value.
    const uint32_t start = now;
    const int32_t request = tovaDNSRequestResolvePeer(fResolver, "silent.test", 11);
    // The tries' deadlines count from the first send, one retry interval
    // apart: sends at 0, 5 and 10 s, the end at 15 s.
    struct Step {
        uint32_t at;  // ms after the first poll
        int32_t expect;
        bool sends;
    };
    // A try ends only after its deadline has been passed: at 5000 ms it still waits, at 5001 it is
    // over. The poll that notices this sends nothing, and the next one sends, which is why 5001
    // and 10001 appear twice. The second try goes out at 5001 but still ends after 10000, so late
    // polls do not push the later deadlines back. The timeout is returned once, and polls after it
    // give 0.
    const Step steps[] = {
        {0, TOVA_E_WOULDBLOCK, true},      {5000, TOVA_E_WOULDBLOCK, false}, {5001, TOVA_E_WOULDBLOCK, false},
        {5001, TOVA_E_WOULDBLOCK, true},   {10000, TOVA_E_WOULDBLOCK, false}, {10001, TOVA_E_WOULDBLOCK, false},
        {10001, TOVA_E_WOULDBLOCK, true},  {15000, TOVA_E_WOULDBLOCK, false}, {15001, TOVA_E_TIMEOUT, false},
        {15002, 0, false},
    };
    int sends = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at);
        now = start + step.at;
        EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, request), step.expect);
        // Receiving with no wait is enough, because a datagram sent over loopback during the poll
        // has already arrived.
        const bool sent = !server.Receive(0).empty();
        EXPECT_EQ(sent, step.sends);
        sends += sent ? 1 : 0;
    }
    EXPECT_EQ(sends, 3);
    EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, request), 0);
    EXPECT_EQ(tovaDNSGetAddressPeer(fResolver, request, nullptr, 0, nullptr), TOVA_E_GENERIC);
}

TEST_F(ResolverTest, SimultaneousLookupsAllEndWithTwoServers)
{
    // Both servers on the one test server: each query goes out on a socket
    // of its own, and every one of them is still there for its answer.
    UdpEndpoint server;
    const TTCPPeerAddress both[2] = {Loopback(), Loopback()};
    for (const int32_t servers : {1, 2}) {
        SCOPED_TRACE(std::to_string(servers) + " servers");
        (void)tovaDNSSetServerPeer(fResolver, &both[0], servers == 2 ? &both[1] : nullptr);
        (void)tovaDNSSetDNSPortPeer(fResolver, server.port());
        constexpr int32_t kLookups = 6;
        int32_t requests[kLookups];
        std::vector<std::pair<Query, sockaddr_in>> queries;
        // All queries are sent before any is answered, so six requests are open at the same time.
        // The sender's address is kept with each query, since every answer must go back to the
        // port that its own query came from.
        for (int32_t i = 0; i < kLookups; ++i) {
            const std::string name = "host" + std::to_string(i) + ".test";
            requests[i] = tovaDNSRequestResolvePeer(fResolver, name.c_str(), int32_t(name.size()));
            sockaddr_in from{};
            queries.emplace_back(SendAndCatch(requests[i], server, &from), from);
        }
        for (int32_t i = 0; i < kLookups; ++i)
            server.SendTo(Answer(queries[size_t(i)].first, 0x8180, {A(10, 0, 0, uint8_t(i + 1))}),
                          queries[size_t(i)].second);
        for (int32_t i = 0; i < kLookups; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(PollToEnd(requests[i]), 0);
            TTCPPeerAddress address{};
            EXPECT_EQ(tovaDNSGetAddressPeer(fResolver, requests[i], &address, 1, nullptr), 1);
            // Lookup i was answered with 10.0.0.(i + 1), so this fails if an answer reached the
            // wrong request, even though every lookup has ended well.
            EXPECT_EQ(address.fAddress[3], i + 1);
            tovaDNSRequestCancelPeer(fResolver, requests[i]);
        }
    }
}

// The peers speak IPv4 only: a name server given by an address of another
// kind cannot be asked, so the other one serves alone, and with none left
// the resolver has no server.
TEST_F(ResolverTest, OnlyIPv4NameServersAreAsked)
{
    UdpEndpoint server;
    TTCPPeerAddress other = Loopback();
    other.fKind = 6;
    other.fAddress[3] = 2;  // 127.0.0.2, where no server listens
    const TTCPPeerAddress ipv4 = Loopback();
    (void)tovaDNSSetDNSPortPeer(fResolver, server.port());
    for (const bool otherFirst : {true, false}) {
        SCOPED_TRACE(otherFirst ? "first" : "second");
        (void)tovaDNSSetServerPeer(fResolver, otherFirst ? &other : &ipv4, otherFirst ? &ipv4 : &other);
        const int32_t request = tovaDNSRequestResolvePeer(fResolver, "host.test", 9);
        sockaddr_in from{};
        const Query q = SendAndCatch(request, server, &from);
        EXPECT_EQ(q.name, "host.test");
        server.SendTo(Answer(q, 0x8180, {A(10, 0, 0, 7)}), from);
        ExpectResolvedTo(request, 10);
    }
    (void)tovaDNSSetServerPeer(fResolver, &other, nullptr);
    const int32_t request = tovaDNSRequestResolvePeer(fResolver, "host.test", 9);
    // With no usable server the first poll fails at once, without waiting for a retry or a
    // timeout. The receive below allows 100 ms to make sure that no query was sent.
    EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, request), TOVA_E_GENERIC);
    EXPECT_TRUE(server.Receive(100).empty());
    tovaDNSRequestCancelPeer(fResolver, request);
}

TEST_F(ResolverTest, ALateAnswerToAnEarlierTryIsTaken)
{
    nettest::FakeTick tick;
    uint32_t& now = nettest::FakeTick::Now();
    UdpEndpoint server;
    const TTCPPeerAddress both[2] = {Loopback(), Loopback()};
    (void)tovaDNSSetDNSPortPeer(fResolver, server.port());
    for (const int32_t servers : {1, 2}) {
        SCOPED_TRACE(std::to_string(servers) + " servers");
        (void)tovaDNSSetServerPeer(fResolver, &both[0], servers == 2 ? &both[1] : nullptr);
        const int32_t request = tovaDNSRequestResolvePeer(fResolver, "slow.test", 9);
        sockaddr_in firstFrom{};
        const Query first = SendAndCatch(request, server, &firstFrom);
        // One millisecond more than the retry interval of 5 s, because a try is over only once its
        // deadline has been passed.
        now += 5001;
        EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, request), TOVA_E_WOULDBLOCK);  // the try is over
        sockaddr_in secondFrom{};
        // Catching the second query proves that a new try has begun, and it also empties the
        // server's socket, so the next pass does not mistake it for its own first query.
        const Query second = SendAndCatch(request, server, &secondFrom);
        EXPECT_EQ(second.name, "slow.test");
        // The first try's answer arrives now: it answers the same question.
        server.SendTo(Answer(first, 0x8180, {A(10, 7, 7, 7)}), firstFrom);
        // The second try is never answered, so the request can end well only if the first try's
        // socket is still open and its id is still accepted.
        ExpectResolvedTo(request, 10);
    }
}

TEST_F(ResolverTest, RecordsThatNameNoHostAreRefused)
{
    UdpEndpoint server;
    UseServer(server.port());
    Record pastTheEnd = A(10, 2, 2, 2);
    pastTheEnd.ownerPointer = false;
    Record v6{28, Bytes(16, 0)};
    v6.data[0] = 0xFD;
    struct Row {
        const char* name;
        std::vector<Record> records;
        bool breakOwner;  // the first record's owner name points past the message
        int32_t expect;
        uint8_t firstOctet;
    };
    const Row rows[] = {
        {"the unspecified address", {A(0, 0, 0, 0)}, false, TOVA_E_NOTFOUND, 0},
        {"the unspecified address before a good one", {A(0, 0, 0, 0), A(10, 3, 3, 3)}, false, 1, 10},
        {"an IPv6 record for an IPv4 question", {v6}, false, TOVA_E_NOTFOUND, 0},
        {"a CNAME alone", {Cname()}, false, TOVA_E_NOTFOUND, 0},
        {"an owner name pointing past the message", {A(10, 4, 4, 4)}, true, TOVA_E_NOTFOUND, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int32_t request = tovaDNSRequestResolvePeer(fResolver, "odd.test", 8);
        sockaddr_in from{};
        const Query q = SendAndCatch(request, server, &from);
        Bytes answer = Answer(q, 0x8180, row.records);
        if (row.breakOwner) {
            // The owner pointer right after the question: make it lead beyond the end.
            const size_t at = 12 + q.name.size() + 2 + 4;
            ASSERT_EQ(answer[at], 0xC0);
            // Both bytes become 0xFF: the two top bits mark a pointer and the other 14 give offset
            // 16383, the largest a pointer can express and far behind the end of this message.
            answer[at] = 0xC0 | 0x3F;
            answer[at + 1] = 0xFF;
        }
        server.SendTo(answer, from);
        EXPECT_EQ(PollToEnd(request), 0);
        TTCPPeerAddress address{};
        EXPECT_EQ(tovaDNSGetAddressPeer(fResolver, request, &address, 1, nullptr), row.expect);
        if (row.expect > 0) {
            EXPECT_EQ(address.fAddress[0], row.firstOctet);
        }
        tovaDNSRequestCancelPeer(fResolver, request);
    }
}

// A name server's TCP side on the port of the test server's UDP side.
class TcpNameServer {
public:
    // Without `listening` the port is only held, so that a connection to it
    // is refused and no other program's socket can take the number meanwhile.
    TcpNameServer(int port, bool listening)
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        // Allows the port to be bound again while connections of an earlier row on the same number
        // are still winding down in the system.
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address = nettest::LoopbackAddress(port);
        // Set only if the port was taken and, where asked for, listening has started. The
        // constructor cannot return a failure, so the caller has to check bound() before using the
        // server.
        bound_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 (!listening || listen(fd_, 4) == 0);
    }
    ~TcpNameServer()
    {
        if (peer_ >= 0)
            close(peer_);
        close(fd_);
    }
    bool bound() const { return bound_; }
    // Polls the request until a connection has come and its query is read.
    Query Catch(TDNSPeerService* resolver, int32_t request)
    {
        Bytes stream;
        // Both ends run in this one thread, so connecting, sending and accepting advance only as
        // the polls and the socket checks take turns. The checks do not wait, which keeps the
        // resolver's polls coming.
        for (int i = 0; i < 40; ++i) {
            EXPECT_EQ(tovaDNSIsResolvedPeer(resolver, request), TOVA_E_WOULDBLOCK);
            if (peer_ < 0 && nettest::Readable(fd_, 0))
                peer_ = accept(fd_, nullptr, nullptr);
            uint8_t buffer[600];
            while (peer_ >= 0 && nettest::Readable(peer_, 0)) {
                const ssize_t n = recv(peer_, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                stream.insert(stream.end(), buffer, buffer + n);
            }
            // Over TCP a DNS message follows a two-byte length. The query is complete when the
            // bytes received are exactly that length plus 2, so one that arrives in pieces just
            // takes more rounds. The length word is cut off before parsing.
            if (stream.size() > 2 && stream.size() == 2 + Get16(stream, 0))
                return ParseQuery(Bytes(stream.begin() + 2, stream.end()));
        }
        ADD_FAILURE() << "no query over TCP";
        return {};
    }
    // Writes the answer with its length word, in two pieces with polls between.
    void Reply(TDNSPeerService* resolver, int32_t request, const Bytes& answer)
    {
        Bytes framed;
        Put16(framed, static_cast<uint32_t>(answer.size()));
        framed.insert(framed.end(), answer.begin(), answer.end());
        // The cut falls just after the middle, so the first piece holds the length word and part
        // of the message. The resolver has to keep that part across a poll, report that it is
        // still waiting, and join the rest to it.
        const size_t half = 1 + framed.size() / 2;
        ASSERT_EQ(send(peer_, framed.data(), half, 0), static_cast<ssize_t>(half));
        EXPECT_EQ(tovaDNSIsResolvedPeer(resolver, request), TOVA_E_WOULDBLOCK);
        ASSERT_EQ(send(peer_, framed.data() + half, framed.size() - half, 0), static_cast<ssize_t>(framed.size() - half));
    }

private:
    int fd_ = -1;
    int peer_ = -1;
    bool bound_ = false;
};

TEST_F(ResolverTest, LongAndTruncatedAnswers)
{
    nettest::FakeTick tick;
    // 40 records of 16 bytes: more than a datagram of 512 bytes holds.
    std::vector<Record> many;
    // Each record takes 16 bytes: 2 for the owner pointer, 10 for type, class, time to live and
    // length, and 4 for the address. With 26 bytes of header and question for "big.test", the
    // whole answer has 26 + 40 x 16 = 666 bytes.
    for (int i = 0; i < 40; ++i)
        many.push_back(A(10, 5, 0, uint8_t(i + 1)));
    // A CNAME that fills the datagram, so that no address record fits.
    Record filler{5, {}};
    // Eight labels of 64 bytes and the final zero make 513 bytes of data, more than a whole
    // datagram of 512. The address record behind it is therefore always cut off.
    for (int label = 0; label < 8; ++label) {
        filler.data.push_back(63);
        filler.data.insert(filler.data.end(), 63, uint8_t('a' + label));
    }
    filler.data.push_back(0);
    // With kNone the TCP port is held but not listening, so the connection is refused. kSilent
    // accepts it and reads the query but never replies. kWrongId replies with an id that was not
    // asked.
    enum class Tcp { kNone, kAnswers, kWrongId, kSilent };
    struct Row {
        const char* name;
        std::vector<Record> records;
        bool truncated;
        Tcp tcp;
        int32_t expect;  // addresses, or -5
    };
    // The 30 is what fits into the cut datagram: (512 - 26) / 16 = 30.4, so 30 whole records are
    // left and the broken one is ignored. Whenever TCP brings nothing usable, those 30 are the
    // result; with the filler in front there are none, so the name counts as not found.
    const Row rows[] = {
        {"a long datagram is read whole", many, false, Tcp::kNone, 40},
        {"truncated, asked again over TCP", many, true, Tcp::kAnswers, 40},
        {"truncated before any address, asked over TCP", {filler, A(10, 6, 6, 6)}, true, Tcp::kAnswers, 1},
        {"truncated, no TCP server: what arrived", many, true, Tcp::kNone, 30},
        {"truncated before any address, no TCP server", {filler, A(10, 6, 6, 6)}, true, Tcp::kNone, TOVA_E_NOTFOUND},
        {"truncated, a TCP answer to another id", many, true, Tcp::kWrongId, 30},
        {"truncated, a TCP server that never answers", many, true, Tcp::kSilent, 30},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A free UDP port's number may be taken for TCP by another suite's
        // connection: take numbers until both bind.
        std::optional<UdpEndpoint> server;
        std::optional<TcpNameServer> tcp;
        for (int attempt = 0; attempt < 20 && !(tcp && tcp->bound()); ++attempt) {
            // The TCP socket refers to the old server's number and is dropped before a new UDP
            // port is chosen, so the two always belong to the same attempt.
            tcp.reset();
            server.emplace();
            tcp.emplace(server->port(), row.tcp != Tcp::kNone);
        }
        ASSERT_TRUE(tcp->bound());
        UseServer(server->port());
        const int32_t request = tovaDNSRequestResolvePeer(fResolver, "big.test", 8);
        sockaddr_in from{};
        const Query q = SendAndCatch(request, *server, &from);
        const Bytes full = Answer(q, 0x8180, row.records);
        // Guards the test data: a row that fitted into 512 bytes would not be cut at all, and its
        // truncated case would test nothing.
        ASSERT_GT(full.size(), 512u);
        // 0x8380 is 0x8180 with the truncation bit added. The cut leaves the header's record count
        // at its full value, so the resolver has to stop at the end of the data and not trust the
        // count.
        Bytes udp = Answer(q, row.truncated ? 0x8380 : 0x8180, row.records);
        if (row.truncated)
            udp.resize(512);
        server->SendTo(udp, from);
        if (row.tcp != Tcp::kNone) {
            Query overTcp = tcp->Catch(fResolver, request);
            EXPECT_EQ(overTcp.name, "big.test");
            EXPECT_EQ(overTcp.type, 1u);
            if (row.tcp == Tcp::kWrongId)
                overTcp.id ^= 1;
            // Instead of a reply the fake clock passes the resolver's waiting time, so the TCP
            // attempt is given up without a real delay.
            if (row.tcp == Tcp::kSilent)
                nettest::FakeTick::Now() += 5001;
            else
                tcp->Reply(fResolver, request, Answer(overTcp, 0x8180, row.records));
        }
        EXPECT_EQ(PollToEnd(request), 0);
        TTCPPeerAddress addresses[64]{};
        EXPECT_EQ(tovaDNSGetAddressPeer(fResolver, request, addresses, 64, nullptr), row.expect);
        if (row.expect > 0) {
            EXPECT_EQ(addresses[0].fAddress[1], row.records.size() == 2 ? 6 : 5);
            EXPECT_EQ(addresses[row.expect - 1].fAddress[3], row.records.size() == 2 ? 6 : row.expect);
        }
        tovaDNSRequestCancelPeer(fResolver, request);
    }
}

TEST_F(ResolverTest, AFullyQualifiedNameIsAskedWithoutItsFinalDot)
{
    UdpEndpoint server;
    UseServer(server.port());
    // The length of 17 includes the final dot, so the resolver has to remove it itself.
    const int32_t request = tovaDNSRequestResolvePeer(fResolver, "www.example.test.", 17);
    ASSERT_GE(request, 0);
    sockaddr_in from{};
    const Query q = SendAndCatch(request, server, &from);
    EXPECT_EQ(q.name, "www.example.test");
    server.SendTo(Answer(q, 0x8180, {A(10, 8, 8, 8)}), from);
    EXPECT_EQ(PollToEnd(request), 0);
    // A null array with a count of 1 is allowed here: the number of addresses is still returned
    // and none is stored.
    EXPECT_EQ(tovaDNSGetAddressPeer(fResolver, request, nullptr, 1, nullptr), 1);
    tovaDNSRequestCancelPeer(fResolver, request);
    EXPECT_EQ(tovaDNSRequestResolvePeer(fResolver, ".", 1), TOVA_E_GENERIC) << "the root alone names no host";
}

TEST_F(ResolverTest, RequestLimitsAndUnsendableNames)
{
    const std::string label(63, 'a');
    const std::string longest = label + "." + label + "." + label + "." + label.substr(0, 63);  // 255 bytes
    ASSERT_EQ(longest.size(), 255u);
    // The limit is on the text passed in: 255 bytes are accepted just below, 256 are refused, and
    // so is an empty name.
    EXPECT_EQ(tovaDNSRequestResolvePeer(fResolver, (longest + "b").c_str(), 256), TOVA_E_GENERIC);
    EXPECT_EQ(tovaDNSRequestResolvePeer(fResolver, "", 0), TOVA_E_GENERIC);
    int32_t first = tovaDNSRequestResolvePeer(fResolver, longest.c_str(), 255);
    EXPECT_EQ(first, 0);
    // Slots are handed out in rising order until the table is full. The request after that gets
    // TOVA_E_IOSLEEP, a code that PollToEnd treats as "not yet", and not the error for a bad name.
    for (int32_t i = 1; i < kDNSRequestCount; ++i)
        EXPECT_EQ(tovaDNSRequestResolvePeer(fResolver, "x.test", 6), i);
    EXPECT_EQ(tovaDNSRequestResolvePeer(fResolver, "x.test", 6), TOVA_E_IOSLEEP);
    // Freeing a slot in the middle shows that the next request takes the gap, here 3 again.
    tovaDNSRequestCancelPeer(fResolver, 3);
    EXPECT_EQ(tovaDNSRequestResolvePeer(fResolver, "x.test", 6), 3);
    for (int32_t i = 0; i < kDNSRequestCount; ++i)
        tovaDNSRequestCancelPeer(fResolver, i);

    // No server: -1 whatever the state; names with empty labels never go out.
    const int32_t pending = tovaDNSRequestResolvePeer(fResolver, "a.test", 6);
    EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, pending), TOVA_E_GENERIC);
    tovaDNSRequestCancelPeer(fResolver, pending);
    UdpEndpoint server;
    UseServer(server.port());
    // These names are accepted as requests and fail only when polled, since that is when the query
    // is built. "a.." loses at most one final dot and still ends in an empty label. The second
    // poll shows that the error stays and is not followed by a try.
    for (const char* name : {"a..b", ".a", "a.."}) {
        SCOPED_TRACE(name);
        const int32_t request = tovaDNSRequestResolvePeer(fResolver, name, static_cast<int32_t>(std::strlen(name)));
        EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, request), TOVA_E_GENERIC);
        EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, request), TOVA_E_GENERIC);
        EXPECT_TRUE(server.Receive(0).empty());
        tovaDNSRequestCancelPeer(fResolver, request);
    }
}

// UseTestHostsFile hands out a pointer into this string, so it has to outlive the call and must
// not be changed while the resolver may still read the path.
std::string gHostsPath;
bool UseTestHostsFile(const char** path)
{
    *path = gHostsPath.c_str();
    return true;
}

TEST_F(ResolverTest, HostsFileAnswersWithoutAnyServer)
{
    char folder[] = "/tmp/sk3atx_hosts_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string native = std::string(folder) + "/hosts";
    // Saved with a byte-order mark, as editors do; a name written fully
    // qualified ("name.") is found with or without its final dot.
    std::ofstream(native, std::ios::binary) << "\xEF\xBB\xBF" "1.0.0.5 marked\r\n"
                                               "# local names\r\n"
                                               "192.168.0.10 devhost dev\n"
                                               " 10.0.0.1 blank\n"
                                               "10.0.0.2 named # comment other\n"
                                               "255.255.255.255 broadcast\n"
                                               "10.0.0.3\tfirst\n10.0.0.4 first\n"
                                               "10.0.0.6 dotted. plain\n"
                                               "\xEF\xBB\xBF" "10.0.0.7 inner\n";
    // The resolver expects a path in Windows form, so the native path gets a drive and
    // backslashes: /tmp/x/hosts becomes C:\\tmp\\x\\hosts.
    gHostsPath = "C:" + native;
    for (char& c : gHostsPath)
        if (c == '/')
            c = '\\';
    DNSPeer_SetHostsFileSettingsProc(UseTestHostsFile);
    struct Row {
        const char* name;
        bool found;
        uint8_t last;
    };
    const Row rows[] = {
        {"devhost", true, 10}, {"DEV", true, 10}, {"named", true, 2},   {"first", true, 3},
        {"blank", false, 0},   {"comment", false, 0}, {"other", false, 0}, {"broadcast", false, 0},
        {"marked", true, 5},   {"dotted", true, 6},   {"DOTTED.", true, 6}, {"plain.", true, 6},
        {"inner", false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int32_t request =
            tovaDNSRequestResolvePeer(fResolver, row.name, static_cast<int32_t>(std::strlen(row.name)));
        ASSERT_EQ(request, 0);
        if (row.found) {
            // No server has been set in this test, so the very first poll can end with 0 only if
            // the hosts file gave the answer.
            EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, request), 0);
            TTCPPeerAddress address{};
            uint32_t ttls[2] = {0, 0};
            EXPECT_EQ(tovaDNSGetAddressPeer(fResolver, request, &address, 1, ttls), 1);
            EXPECT_EQ(address.fKind, 4);
            EXPECT_EQ(address.fAddress[2], 0);
            EXPECT_EQ(address.fAddress[3], row.last);
            // An entry of the hosts file does not expire, which is reported as the largest time to
            // live.
            EXPECT_EQ(ttls[0], 0xFFFFFFFFu);
        } else {
            EXPECT_EQ(tovaDNSIsResolvedPeer(fResolver, request), TOVA_E_GENERIC);  // left for DNS: no server
        }
        tovaDNSRequestCancelPeer(fResolver, request);
    }

    // Parsing under failing allocations: all or nothing, no leak.
    const std::string text = "10.1.1.1 a b c d e f g h i j k l m n o p q r s\n10.1.1.2 last\n";
    TovaFailEachAllocation(
        [&] {
            CHostsFile hosts;
            CHostsFile_Construct(&hosts);
            int32_t octets[4];
            // The lookup runs only after a successful parse, and it asks for the very last name,
            // so a table that lost entries to a failed allocation cannot pass as complete.
            // Destruct runs in either case and has to cope with a half-built table.
            const bool ok = CHostsFile_Parse(&hosts, text.data(), static_cast<int32_t>(text.size())) &&
                            CHostsFile_Lookup(&hosts, "last", octets) && octets[3] == 2;
            CHostsFile_Destruct(&hosts);
            return ok;
        },
        [] {});
    // The file has to go first, because rmdir removes only an empty folder.
    std::remove(native.c_str());
    rmdir(folder);
}

// The address of a hosts line is read as the system reads an address text:
// fewer than four parts (the last one fills the rest), and parts in octal
// or hexadecimal. What the system refuses adds no name.
TEST(HostsFileTest, AddressesAreReadInEveryFormTheSystemReads)
{
    struct Row {
        const char* address;
        bool found;
        int32_t octets[4];
    };
    // The last part fills all the bytes that are left: in "10.1.258" it covers two, and 258 = 1 x
    // 256 + 2 gives 10.1.1.2. A leading 0 means octal, so 010 is 8 and 08 is no number. The limit
    // follows from the same rule: 65536 is one too many for two bytes and 4294967296 for four.
    // 0xffffffff would fit, but it is the broadcast address and is refused as such.
    const Row rows[] = {
        {"127.1", true, {127, 0, 0, 1}},        {"10.1.258", true, {10, 1, 1, 2}},
        {"010.0.0.1", true, {8, 0, 0, 1}},      {"0x7f.0.0.0X1", true, {127, 0, 0, 1}},
        {"167772161", true, {10, 0, 0, 1}},     {"1.2.3.4", true, {1, 2, 3, 4}},
        {"0xffffffff", false, {}},              {"1.2.3.256", false, {}},
        {"256.1.1.1", false, {}},               {"1.2.65536", false, {}},
        {"08.0.0.1", false, {}},                {"1.2.3.4.5", false, {}},
        {"1..2.3", false, {}},                  {"1.2.3.", false, {}},
        {"1.2.3.4x", false, {}},                {"4294967296", false, {}},
        {"0x", false, {}},                      {"-1.2.3.4", false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.address);
        const std::string text = std::string(row.address) + " name\n";
        CHostsFile hosts;
        CHostsFile_Construct(&hosts);
        // Parsing succeeds even when the line's address is refused. Such a line is passed over, so
        // the result shows only in the lookup.
        ASSERT_TRUE(CHostsFile_Parse(&hosts, text.data(), static_cast<int32_t>(text.size())));
        int32_t octets[4] = {-1, -1, -1, -1};
        EXPECT_EQ(CHostsFile_Lookup(&hosts, "name", octets), row.found);
        if (row.found) {
            EXPECT_EQ(std::vector<int32_t>(octets, octets + 4), std::vector<int32_t>(row.octets, row.octets + 4));
        }
        CHostsFile_Destruct(&hosts);
    }
}

// A hosts file of several megabytes, and one whose path is longer than a
// Windows path may be, still answer; one that cannot be read says so in the
// log instead of being passed over in silence.
TEST_F(ResolverTest, LargeHostsFilesAndLongPathsAreReadAndFailuresLogged)
{
    char folder[] = "/tmp/sk3atx_hosts_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string deep = folder;
    // Six folders of 100 characters and their separators add 606 characters, well above the usual
    // Windows limit of 260. They are created one level at a time because mkdir does not make
    // missing parents.
    for (int i = 0; i < 6; ++i) {
        deep += "/" + std::string(100, char('a' + i));
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    }
    std::string big;
    // The name looked up is added after more than 6 MB of other lines, so it is found only if the
    // file is read to its end.
    for (int i = 0; big.size() < 6u * 1024 * 1024; ++i) big += "10.0.0.1 filler" + std::to_string(i) + ".example\n";
    big += "10.9.8.7 last.example\n";
    const std::string bigFile = std::string(folder) + "/hosts", longFile = deep + "/hosts";
    std::ofstream(bigFile, std::ios::binary) << big;
    std::ofstream(longFile, std::ios::binary) << "10.9.8.6 deep.example\n";
    std::string log;
    // The sink writes into the local string `log`, so the previous sink must be put back before
    // this function returns.
    const plat::DebugSink old = plat::SetDebugSink([&](std::string_view text) { log += std::string(text); });
    struct Row {
        std::string path;
        const char* name;
        int32_t last;  // -1: not loaded, and the log names the file
    } rows[] = {
        {"C:" + bigFile, "last.example", 7},
        {"C:" + longFile, "deep.example", 6},
        {"C:" + std::string(folder) + "/missing", "last.example", -1},
    };
    for (Row& row : rows) {
        for (char& c : row.path)
            if (c == '/') c = '\\';
        SCOPED_TRACE(row.path.substr(0, 60));
        log.clear();
        CHostsFile hosts;
        CHostsFile_Construct(&hosts);
        int32_t octets[4] = {0, 0, 0, 0};
        const bool loaded = CHostsFile_Load(&hosts, row.path.c_str());
        // The checks of the log below go both ways: a successful load writes nothing, and a failed
        // one names the kind of file and the path. The log is cleared for each row so that neither
        // check sees an earlier message.
        EXPECT_EQ(loaded, row.last >= 0);
        if (loaded) {
            EXPECT_TRUE(CHostsFile_Lookup(&hosts, row.name, octets));
            EXPECT_EQ(octets[3], row.last);
            EXPECT_EQ(log, "");
        } else {
            EXPECT_NE(log.find("hosts file"), std::string::npos) << log;
            EXPECT_NE(log.find("missing"), std::string::npos) << log;
        }
        CHostsFile_Destruct(&hosts);
    }
    // An empty hosts file is read, names none and is no failure to log.
    const std::string emptyFile = std::string(folder) + "/empty";
    // Opening the stream is enough to create the file, and nothing is written to it.
    std::ofstream(emptyFile, std::ios::binary).flush();
    std::string emptyPath = "C:" + emptyFile;
    for (char& c : emptyPath)
        if (c == '/') c = '\\';
    log.clear();
    CHostsFile empty;
    CHostsFile_Construct(&empty);
    int32_t octets[4];
    EXPECT_TRUE(CHostsFile_Load(&empty, emptyPath.c_str()));
    EXPECT_FALSE(CHostsFile_Lookup(&empty, "last.example", octets));
    EXPECT_EQ(log, "");
    CHostsFile_Destruct(&empty);
    plat::SetDebugSink(old);
    std::filesystem::remove_all(folder);
}

TEST_F(ResolverTest, DefaultHostsPathFindsThisMachinesHostsFile)
{
    CHostsFile hosts;
    CHostsFile_Construct(&hosts);
    // The path starts with a placeholder for the system folder. On this machine it has to end up
    // at /etc/hosts, so loading must succeed exactly when that file can be read.
    const bool loaded = CHostsFile_Load(&hosts, "&System&drivers\\etc\\hosts");
    const bool readable = access("/etc/hosts", R_OK) == 0;
    EXPECT_EQ(loaded, readable);
    int32_t octets[4] = {0, 0, 0, 0};
    // A hosts file need not list localhost with an IPv4 address, so the octet is checked only if
    // the name is found.
    if (loaded && CHostsFile_Lookup(&hosts, "localhost", octets)) {
        EXPECT_EQ(octets[0], 127);
    }
    CHostsFile_Destruct(&hosts);
}

// ---- dnsmasq on a free loopback port ---------------------------------------------------

TEST_F(ResolverTest, RealServerOnLoopback)
{
    // The server is given one name with only an IPv4 address, one with both kinds, and an alias
    // for a third, so that its answers can be told apart by the last octet: 40, 41 and 42.
    TovaTestDnsmasq dnsmasq({"--host-record=plain.test,10.20.30.40", "--host-record=dual.test,10.20.30.41,fd00::41",
                             "--host-record=target.test,10.20.30.42", "--cname=alias.test,target.test"});
    // scripts/setup.sh installs dnsmasq-base, so its absence is a broken set-up, not a reason to pass.
    ASSERT_TRUE(dnsmasq.installed()) << "dnsmasq is not installed";
    ASSERT_TRUE(dnsmasq.running());
    UseServer(dnsmasq.port());
    (void)tovaDNSSetRetryIntervalPeer(fResolver, 200);
    (void)tovaDNSSetMaxRetryPeer(fResolver, 10);  // the server may still be starting
    struct Row {
        const char* name;
        int32_t mode;
        int32_t expect;
        int32_t kind;
        uint8_t last;
    };
    // "alias.test" has to end in 42, the address of the name it points to. "missing.test" also
    // ends its polls with 0 and shows its failure only when the addresses are read.
    const Row rows[] = {
        {"plain.test", 0, 1, 4, 40},
        {"alias.test", 0, 1, 4, 42},
        {"dual.test", 1, 1, 6, 0x41},
        {"plain.test", 1, 1, 4, 40},  // no AAAA: falls back to A
        {"missing.test", 0, TOVA_E_NOTFOUND, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " mode " + std::to_string(row.mode));
        ASSERT_EQ(tovaDNSSetModePeer(fResolver, row.mode), 0);
        const int32_t request =
            tovaDNSRequestResolvePeer(fResolver, row.name, static_cast<int32_t>(std::strlen(row.name)));
        int32_t r = TOVA_E_WOULDBLOCK;
        // More rounds are allowed than in PollToEnd, because with ten tries of 200 ms the first
        // ones may be lost while the server starts.
        for (int i = 0; i < 100 && (r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP); ++i)
            r = tovaDNSIsResolvedPeer(fResolver, request);
        ASSERT_EQ(r, 0);
        TTCPPeerAddress address{};
        EXPECT_EQ(tovaDNSGetAddressPeer(fResolver, request, &address, 1, nullptr), row.expect);
        if (row.expect > 0) {
            EXPECT_EQ(address.fKind, row.kind);
            // The last byte of the address is at index 3 for IPv4 and at index 15 for IPv6.
            EXPECT_EQ(address.fAddress[row.kind == 4 ? 3 : 15], row.last);
        }
        tovaDNSRequestCancelPeer(fResolver, request);
    }
}

}  // namespace
