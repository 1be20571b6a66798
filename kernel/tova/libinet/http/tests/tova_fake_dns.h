// A scripted stand-in for the host's name-resolver peers in the HTTP tests:
// names with their answers, tickets answered at the first poll, and a count
// of the names asked, so that a test sees which lookups reached the service.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace FakeDNS {
// The next requests for `name` answer with the address and time to live;
// `answer` other than 0 makes the poll fail with that code, and -5 makes
// the name have no address.
void Script(const std::string& name, uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint32_t ttl, int32_t answer = 0);
void Reset();
// Every name asked since the last Reset, in order.
const std::vector<std::string>& Asked();
// Tickets still held.
int Held();
// What the service was last told: the servers (empty when none was given),
// the port, the retry count and the retry interval (-1 before any).
struct Settings {
    std::string fPrimary;
    std::string fSecondary;
    int32_t fPort = -1;
    int32_t fMaxRetry = -1;
    int32_t fRetryInterval = -1;
};
const Settings& Told();
}  // namespace FakeDNS
