// Fuzz target of the name resolver's answer parser: whatever a name server
// (or anyone who can send to the resolver's port) sends.
//
// Input: one option byte, then the message. Bit 0 of the option picks the
// question type (A or AAAA), bits 1-4 the number of addresses asked for (0
// to 15), bit 5 whether the addresses and times to live are wanted at all.
// The message lies in a heap block of exactly its size, so that a read past
// it is seen. An address of another kind than the one asked for, one that is
// all zero, or a count that disagrees with the addresses filled in aborts.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "application/win32/sk3atx/net/sk3atx_Resolver.h"

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 70000)
        return 0;
    const uint8_t options = data[0];
    const auto length = static_cast<int32_t>(size - 1);
    std::unique_ptr<uint8_t[]> message(new uint8_t[size - 1 ? size - 1 : 1]);
    std::memcpy(message.get(), data + 1, size - 1);
    const int32_t type = (options & 1) ? kDNSType_AAAA : kDNSType_A;
    const int32_t max = (options >> 1) & 0x0F;
    const bool wanted = (options & 0x20) == 0;
    TTCPPeerAddress addresses[16];
    uint32_t ttls[16];
    std::memset(addresses, 0xA5, sizeof addresses);
    const int32_t found =
        DNSPeer_ReadAddresses(message.get(), length, type, wanted ? addresses : nullptr, max, wanted ? ttls : nullptr);
    if (found > max || (found < 0 && found != TOVA_E_GENERIC && found != TOVA_E_NOTFOUND))
        std::abort();
    for (int32_t i = 0; wanted && i < found; ++i) {
        const int32_t bytes = type == kDNSType_A ? 4 : 16;
        bool zero = true;
        for (int32_t b = 0; b < bytes; ++b)
            zero = zero && addresses[i].fAddress[b] == 0;
        if (addresses[i].fKind != (type == kDNSType_A ? 4 : 6) || zero)
            std::abort();
    }
    // Every name of the message's start, read and stepped over alike.
    char name[256];
    const bool read = DNSPeer_ReadName(message.get(), length, 12, name);
    const int32_t after = DNSPeer_SkipName(message.get(), length, 12);
    if (read && (after < 0 || std::strlen(name) > 255))
        std::abort();
    // What reads as a name writes back as labels, unless it holds a dot or
    // an empty label the labels cannot carry.
    if (read && name[0]) {
        uint8_t labels[260];
        (void)DNSPeer_EncodeName(name, labels, sizeof labels);
    }
    return 0;
}
