// Second-line host layer: the HTTP log and dump peers, and the host core's
// communication log they hand their texts to.
#pragma once

#include "tova/libtova/clib/tova_clib.h"

// The core's peers (exported under these names).
// A received header block: CR and LF end lines, empty lines vanish; a line
// starting "HTTP/" (any case) gives the status code, each other line a header
// split at its first ':' (one leading space of the value dropped); a line
// without ':' is a value with an empty name.
TOVA_PEER void tovaNXHTMLLogNotifyHTTPResponseHeaderPeer(const char* header, int32_t length);
TOVA_PEER void tovaNXHTMLLogNotifyHTTPAddPostDataPeer(const char* data, int32_t length);
// Kind 0 dumps the first text, 1 the first two, 2 all three; a missing block
// is an empty text; other kinds dump nothing.
TOVA_PEER void BREK2HTMLDebugDumpPeer(int32_t kind, const tova2::tova_slice* first, const tova2::tova_slice* second,
                                      const tova2::tova_slice* third);

namespace tova2 {

// What the host core's communication log takes. Any procedure may be nil;
// the texts are NUL-terminated and live for the call only.
struct THostCommLog {
    void (*fAddStatus)(int32_t status);
    void (*fAddHeader)(const char* name, const char* value);
    void (*fAddPostData)(const char* data, int32_t length);
    void (*fDump1)(const char* first);
    void (*fDump2)(const char* first, const char* second);
    void (*fDump3)(const char* first, const char* second, const char* third);
    // A new entry for a request sent, with its URL and header block.
    void (*fOpenRequest)(const char* url, int32_t url_length, const char* header, int32_t header_length);
    // Bytes of a response's content as they arrive: the first block is its
    // response text, the rest its body.
    void (*fAddResponseData)(const char* data, int32_t length);
};
// The host core sets its log when it starts and nil when it ends; without a
// log the peers drop their texts.
void HostCommLog_Set(const THostCommLog* log);
// Opens the log's entry for a request (nothing without a log).
void HostCommLog_OpenRequest(const char* url, int32_t url_length, const char* header, int32_t header_length);
// Hands the log content bytes of the response being received (nothing without a log).
void HostCommLog_AddResponseData(const char* data, int32_t length);

}  // namespace tova2
