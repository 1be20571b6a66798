// Fuzz targets over the HTTP stream library: what they share beside the
// peers of fuzz_peers.h. fuzz_http_peers.cpp also defines the network and
// file peers the library links, none of which reaches the network.
#pragma once

#include <cstddef>
#include <cstdint>

// Ends the run with the fault found, named on stderr.
[[noreturn]] void FuzzHTTPFail(const char* why);
// Once a process: the memory tank over the area, and the fixed strings.
void FuzzHTTPStart(uint8_t* area, size_t size);
// Fails the run when a cookie store holds more cookies than its limit, a
// cookie longer than its limit, or broken links.
struct THTTPCookieStore;
void FuzzHTTPCheckCookieStore(const THTTPCookieStore* store, int32_t max_total, int32_t max_length);
