// The peers and fixtures the HTTP stream tests share: a host resolver peer
// that knows a few names, no UDP, the loopback TCP peers of the test
// library, and a stream class set up over a fresh memory area.
#pragma once

#include <string>
#include <vector>

#include "kernel/tova/libtova/testing/tova_test_clock.h"
#include "tova/libinet/http/tova_http_stream.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace TovaHTTPTest {
// Names the resolver peer answers (each once asked, at once): the address
// is 127.0.0.1 unless the name starts with "nx" (no address) or "bad" (the
// lookup fails).
int32_t Lookups();  // names the resolver peer was asked for
// A trace procedure that keeps its lines, cleared by ClearTrace.
void KeepTrace(const char* text);
bool Traced(const std::string& text);
void ClearTrace();
}  // namespace TovaHTTPTest

class HTTPStreamTest : public Tova2MemoryTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A URL string the fixture releases.
    tova2::TURLString URL(const char* text);
    // The request text built so far.
    static std::string Request(const tova2::http::THTTPStream* stream);

    tova2::http::HTTPStream fClass;
    std::vector<tova2::TURLString> fURLs;  // released at the end
    bool fClassUp = false;
};
