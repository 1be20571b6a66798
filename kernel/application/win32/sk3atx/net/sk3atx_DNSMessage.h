// Host layer: reading and writing the names and records of DNS messages, and
// telling whether a message answers the question a resolver asked. Both
// kernel lines' resolvers speak the same messages, so both build on these.
#pragma once

#include <cstdint>

#include "kernel/tova/libssl/tova_tcp_peer.h"

enum : int32_t { kDNSType_A = 1, kDNSType_AAAA = 28 };

// Steps over a name at `offset` of the message; the offset after it, or -1.
int32_t DNSPeer_SkipName(const uint8_t* message, int32_t length, int32_t offset);
// Reads a name, following compression pointers, as dotted text into out[256];
// false when it runs past the message, loops or is too long.
bool DNSPeer_ReadName(const uint8_t* message, int32_t length, int32_t offset, char* out);
// The addresses of `type` (1 or 28) in an answer, as the first line's
// tovaDNSGetAddressPeer gives them.
int32_t DNSPeer_ReadAddresses(const uint8_t* message, int32_t length, int32_t type, TTCPPeerAddress* addresses,
                              int32_t max, uint32_t* ttls);
// Writes `name` as labels at `out`; the bytes written, or -1 when a label is
// empty or longer than 63 bytes or the name does not fit `capacity`.
int32_t DNSPeer_EncodeName(const char* name, uint8_t* out, int32_t capacity);
// True when the message carries identifier `id` and asks exactly one
// question: `name` (letter case ignored), of `type`, class Internet. A reply
// that asks anything else answers another query, or is forged.
bool DNSPeer_AsksQuestion(const uint8_t* message, int32_t length, uint32_t id, const char* name, int32_t type);
