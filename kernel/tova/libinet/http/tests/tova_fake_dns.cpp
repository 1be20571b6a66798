// Scripted name-resolver peers of the HTTP tests.
#include "tova/libinet/http/tests/tova_fake_dns.h"

#include <cstring>
#include <map>

#include "tova/libinet/http/tova_dns_peer.h"

namespace {

// Answers the resolver's C entry points from one shared script. A request records the name and
// hands out a ticket; the poll and the address call go from ticket to name and from name to
// script, so an answer scripted after the request still counts. Servers, port and retry settings
// are only noted down for a test to read back, and a ticket stays held until it is cancelled or
// Reset runs.
struct Answer {
    TTCPPeerAddress fAddress;
    uint32_t fTTL;
    int32_t fAnswer;
};

struct State {
    std::map<std::string, Answer> fScript;
    std::vector<std::string> fAsked;
    std::map<int32_t, std::string> fTickets;
    int32_t fNext = 0;
    FakeDNS::Settings fTold;
};

std::string Dotted(const TTCPPeerAddress* address)
{
    // A null address gives the empty text that stands for no server in Settings.
    if (!address)
        return std::string();
    std::string text;
    for (int i = 0; i < 4; ++i)
        text += (i ? "." : "") + std::to_string(address->fAddress[i]);
    return text;
}

State& The()
{
    // Built at first use and shared by the whole process, so a test that skips Reset still sees
    // the names and tickets of the one before.
    static State state;
    return state;
}

}  // namespace

struct TDNSPeerService {
    int fUnused;
};

namespace FakeDNS {
void Script(const std::string& name, uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint32_t ttl, int32_t answer)
{
    The().fScript[name] = Answer{{4, {a, b, c, d}}, ttl, answer};
}
void Reset()
{
    // fNext keeps running, so ticket numbers go on from test to test.
    The().fScript.clear();
    The().fAsked.clear();
    The().fTickets.clear();
    The().fTold = Settings{};
}
const Settings& Told() { return The().fTold; }
const std::vector<std::string>& Asked() { return The().fAsked; }
int Held() { return int(The().fTickets.size()); }
}  // namespace FakeDNS

extern "C" {
int32_t tovaDNSInitializePeer(TDNSPeerNotifyProc, void*, TDNSPeerService** out)
{
    static TDNSPeerService service;
    *out = &service;
    return 0;
}
void tovaDNSFinalizePeer(TDNSPeerService*) {}
TDNSPeerService* tovaDNSSetServerPeer(TDNSPeerService* service, const TTCPPeerAddress* primary,
                                      const TTCPPeerAddress* secondary)
{
    The().fTold.fPrimary = Dotted(primary);
    The().fTold.fSecondary = Dotted(secondary);
    return service;
}
int32_t tovaDNSSetModePeer(TDNSPeerService*, int32_t) { return 0; }
int32_t tovaDNSSetDNSPortPeer(TDNSPeerService*, int32_t port)
{
    The().fTold.fPort = port;
    return 0;
}
int32_t tovaDNSSetMaxRetryPeer(TDNSPeerService*, int32_t count)
{
    The().fTold.fMaxRetry = count;
    return 0;
}
int32_t tovaDNSSetRetryIntervalPeer(TDNSPeerService*, int32_t milliseconds)
{
    The().fTold.fRetryInterval = milliseconds;
    return 0;
}
int32_t tovaDNSRequestResolvePeer(TDNSPeerService*, const char* name, int32_t length)
{
    State& s = The();
    s.fAsked.emplace_back(name, size_t(length));
    // Numbers run from 0 to 999 and then start again at 0.
    const int32_t ticket = s.fNext++ % 1000;
    s.fTickets[ticket] = std::string(name, size_t(length));
    return ticket;
}
int32_t tovaDNSIsResolvedPeer(TDNSPeerService*, int32_t ticket)
{
    State& s = The();
    const auto t = s.fTickets.find(ticket);
    if (t == s.fTickets.end())
        return -1;
    const auto a = s.fScript.find(t->second);
    if (a == s.fScript.end())
        return 0;
    // A name scripted with -5 polls as finished, like an unscripted one, and the -5 comes from
    // tovaDNSGetAddressPeer. Another code, say -3, comes out of the poll itself.
    return a->second.fAnswer == -5 ? 0 : a->second.fAnswer;
}
int32_t tovaDNSGetAddressPeer(TDNSPeerService*, int32_t ticket, TTCPPeerAddress* addresses, int32_t max,
                              uint32_t* ttls)
{
    State& s = The();
    const auto t = s.fTickets.find(ticket);
    if (t == s.fTickets.end() || max < 1)
        return -1;
    const auto a = s.fScript.find(t->second);
    if (a == s.fScript.end() || a->second.fAnswer == -5)
        return -5;
    addresses[0] = a->second.fAddress;
    if (ttls)
        ttls[0] = a->second.fTTL;
    return 1;
}
void tovaDNSRequestCancelPeer(TDNSPeerService*, int32_t ticket) { The().fTickets.erase(ticket); }
}
