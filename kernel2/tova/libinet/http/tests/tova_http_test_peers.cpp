/*
 * Supplies the UDP and DNS peer functions the HTTP tests run against, plus the shared fixture. The
 * UDP calls fail or do nothing. A resolve request stores the name in gLookups and returns its
 * index as the ticket, and the later calls look the name up by that ticket to choose their answer.
 * SetUp empties that table before it initialises the stream class; TearDown undoes things in
 * reverse, with the base class last. Trace lines are kept apart and stay until ClearTrace.
 */
#include "tests/tova_http_test_peers.h"

#include <cstring>
#include <vector>

#include "application/win32/net/hostnet_DNSPeer.h"

using tova2::TDNSResolver;
using tova2::TPeerAddress;

namespace {

struct Lookup {
    std::string fName;
};
std::vector<Lookup> gLookups;
int gLookupCount = 0;
// A made-up non-null address. The functions below hand it out or ignore it but do not dereference
// it.
TDNSResolver* const kResolver = reinterpret_cast<TDNSResolver*>(uintptr_t(0x5000));

}  // namespace

int32_t TovaHTTPTest::Lookups() { return gLookupCount; }

namespace {
std::vector<std::string> gTrace;
}  // namespace

void TovaHTTPTest::KeepTrace(const char* text) { gTrace.push_back(text); }
bool TovaHTTPTest::Traced(const std::string& text)
{
    for (const std::string& line : gTrace)
        if (line == text)
            return true;
    return false;
}
void TovaHTTPTest::ClearTrace() { gTrace.clear(); }

extern "C" {
int32_t tovaUDPOpenPeer(const TPeerAddress*) { return -1; }
int32_t tovaUDPCanReadWritePeer(int32_t, int32_t) { return 0; }
int32_t tovaUDPSendToPeer(int32_t, const void*, int32_t, const TPeerAddress*, int32_t) { return -1; }
int32_t tovaUDPRecvFromPeer(int32_t, void*, int32_t, TPeerAddress*, int32_t*) { return -1; }
int32_t tovaUDPClosePeer(int32_t) { return 0; }

TDNSResolver* tovaDNSInitializePeer() { return kResolver; }
void tovaDNSFinalizePeer(TDNSResolver*) {}
TDNSResolver* tovaDNSSetServerPeer(TDNSResolver* r, const TPeerAddress*, const TPeerAddress*) { return r; }
int32_t tovaDNSSetDNSPortPeer(TDNSResolver*, int32_t) { return 0; }
int32_t tovaDNSSetModePeer(TDNSResolver*, int32_t) { return 0; }
int32_t tovaDNSSetMaxRetryPeer(TDNSResolver*, int32_t) { return 0; }
int32_t tovaDNSSetRetryIntervalPeer(TDNSResolver*, int32_t) { return 0; }
int32_t tovaDNSRequestResolvePeer(TDNSResolver*, const char* name, int32_t length)
{
    ++gLookupCount;
    gLookups.push_back({std::string(name, size_t(length))});
    // The ticket is the index of the name just added, so the first lookup after SetUp gets 0.
    return int32_t(gLookups.size() - 1);
}
int32_t tovaDNSIsResolvedPeer(TDNSResolver*, int32_t ticket)
{
    if (ticket < 0 || size_t(ticket) >= gLookups.size())
        return -1;
    // rfind with position 0 is a prefix test: "badhost" gives -4, "notbad" gives 0.
    return gLookups[size_t(ticket)].fName.rfind("bad", 0) == 0 ? -4 : 0;
}
int32_t tovaDNSGetAddressPeer(TDNSResolver*, int32_t ticket, TPeerAddress* out, int32_t max)
{
    if (ticket < 0 || size_t(ticket) >= gLookups.size() || max < 1)
        return -1;
    // An "nx" name passes tovaDNSIsResolvedPeer with 0 and fails only here, so tests can tell a
    // failed lookup from one without an address.
    if (gLookups[size_t(ticket)].fName.rfind("nx", 0) == 0)
        return -5;
    *out = {};
    out->fKind = 4;
    const uint8_t loopback[4] = {127, 0, 0, 1};
    std::memcpy(out->fAddress, loopback, 4);
    return 1;
}
void tovaDNSRequestCancelPeer(TDNSResolver*, int32_t) {}
}

void HTTPStreamTest::SetUp()
{
    Tova2MemoryTest::SetUp();
    TovaTestClock::Set(0);
    gLookups.clear();
    gLookupCount = 0;
    ASSERT_TRUE(tova2::http::HTTPStream_Initialize(&fClass));
    // Set only once the assertion above has passed, so TearDown does not finalize a class that
    // failed to initialise.
    fClassUp = true;
}

void HTTPStreamTest::TearDown()
{
    if (fClassUp)
        tova2::http::HTTPStream_Finalize(&fClass);
    for (tova2::TURLString url : fURLs)
        (void)tova2::TFixedString_Delete(url);
    fURLs.clear();
    Tova2MemoryTest::TearDown();
}

tova2::TURLString HTTPStreamTest::URL(const char* text)
{
    const tova2::TURLString url = tova2::FixedString_NewCS(text);
    EXPECT_TRUE(url);
    fURLs.push_back(url);
    return url;
}

std::string HTTPStreamTest::Request(const tova2::http::THTTPStream* stream)
{
    int32_t length = 0;
    const char* text = tova2::http::THTTPStream_RequestText(stream, &length);
    return text ? std::string(text, size_t(length)) : std::string();
}
