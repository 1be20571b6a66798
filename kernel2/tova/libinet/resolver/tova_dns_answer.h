// Reading the addresses out of a DNS answer (RFC 1035), apart from the
// client's sockets so that what a name server sends can be fuzzed alone.
#pragma once

#include "kernel/tova/libssl/tova_tcp_peer.h"
#include "kernel/tova/libtova/tova_base.h"

namespace tova2 {

// The IPv4 (kind 4) and IPv6 (kind 6) addresses of the answer records, in
// their order, at most `max`: their number; TOVA_E_NOTFOUND (-5) for a name
// error or an answer without an address; TOVA_E_GENERIC (-1) for an answer
// whose header or question section cannot be read.
int32_t TDNS_ReadAnswer(const uint8_t* answer, int32_t length, ::TTCPPeerAddress* out_addresses, int32_t max);

}  // namespace tova2
