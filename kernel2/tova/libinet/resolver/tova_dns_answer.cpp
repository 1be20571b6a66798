// The answer reader of the DNS client.
#include "tova/libinet/resolver/tova_dns_answer.h"

#include <cstring>

#include "kernel/application/win32/sk3atx/net/sk3atx_DNSMessage.h"

namespace tova2 {

namespace {

// Walks a DNS message once from front to back: header, question section, answer records, copying
// out the IPv4 and IPv6 addresses it meets. A single offset carries the position and is checked
// against the length before fields are read there, while Word16 decodes the big-endian values.
uint32_t Word16(const uint8_t* p) { return (static_cast<uint32_t>(p[0]) << 8) | p[1]; }

}  // namespace

int32_t TDNS_ReadAnswer(const uint8_t* answer, int32_t length, ::TTCPPeerAddress* out_addresses, int32_t max)
{
    if (length <= 12)
        return TOVA_E_GENERIC;
    const uint32_t answers = Word16(answer + 6);
    if ((answer[3] & 0x0F) == 3 || answers == 0)
        return TOVA_E_NOTFOUND;
    int32_t offset = 12;
    for (uint32_t q = Word16(answer + 4); q > 0; --q) {
        offset = DNSPeer_SkipName(answer, length, offset);
        if (offset < 0 || offset > length - 4)
            return TOVA_E_GENERIC;
        offset += 4;
    }
    int32_t found = 0;
    for (uint32_t a = 0; a < answers && found < max; ++a) {
        offset = DNSPeer_SkipName(answer, length, offset);
        // Ten bytes of type, class, TTL and data length follow the name. A damaged record ends the
        // loop but keeps the addresses already found.
        if (offset < 0 || offset > length - 10)
            break;
        const uint32_t type = Word16(answer + offset);
        const uint32_t klass = Word16(answer + offset + 2);
        const auto data_length = static_cast<int32_t>(Word16(answer + offset + 8));
        offset += 10;
        if (data_length > length - offset)
            break;
        // A record of another type, such as a CNAME, gets size 0 and is stepped over by its data
        // length, so addresses behind it are still found.
        const int32_t size = type == 1 && klass == 1 && data_length == 4     ? 4
                             : type == 28 && klass == 1 && data_length == 16 ? 16
                                                                             : 0;
        if (size > 0) {
            ::TTCPPeerAddress& address = out_addresses[found++];
            std::memset(&address, 0, sizeof address);
            address.fKind = size == 4 ? 4 : 6;
            std::memcpy(address.fAddress, answer + offset, static_cast<size_t>(size));
        }
        offset += data_length;
    }
    return found > 0 ? found : TOVA_E_NOTFOUND;
}

}  // namespace tova2
