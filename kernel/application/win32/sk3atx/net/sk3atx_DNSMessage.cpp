// Host layer: reading and writing the names and records of DNS messages.
// Kept apart from the resolvers' sockets, so that the parser of what a name
// server sends can be fuzzed alone and both kernel lines share it.
#include "kernel/application/win32/sk3atx/net/sk3atx_DNSMessage.h"

#include "kernel/application/win32/sk3atx/texts/sk3atx_NetNames.h"

#include <cstring>

namespace {

uint32_t Word16(const uint8_t* p) { return (static_cast<uint32_t>(p[0]) << 8) | p[1]; }
uint32_t Word32(const uint8_t* p) { return (Word16(p) << 16) | Word16(p + 2); }

bool IsUnspecified(const uint8_t* address, int32_t length)
{
    for (int32_t i = 0; i < length; ++i)
        if (address[i] != 0)
            return false;
    return true;
}

}  // namespace

// At most 32 pointers are followed, so that a loop of pointers ends.
bool DNSPeer_ReadName(const uint8_t* message, int32_t length, int32_t offset, char* out)
{
    int32_t written = 0;
    int jumps = 0;
    for (;;) {
        if (offset < 0 || offset >= length)
            return false;
        const uint8_t count = message[offset];
        if (count == 0) {
            out[written] = 0;
            return true;
        }
        if ((count & 0xC0) == 0xC0) {
            if (offset + 1 >= length || ++jumps > 32)
                return false;
            offset = static_cast<int32_t>(((count & 0x3Fu) << 8) | message[offset + 1]);
            continue;
        }
        if (count & 0xC0)
            return false;
        if (offset + 1 + count > length || written + count + 1 > 255)
            return false;
        if (written > 0)
            out[written++] = '.';
        std::memcpy(out + written, message + offset + 1, count);
        written += count;
        offset += 1 + count;
    }
}

int32_t DNSPeer_SkipName(const uint8_t* message, int32_t length, int32_t offset)
{
    for (;;) {
        if (offset < 0 || offset >= length)
            return -1;
        const uint8_t count = message[offset];
        if (count == 0)
            return offset + 1;
        if ((count & 0xC0) == 0xC0)
            return offset + 2 <= length ? offset + 2 : -1;
        if (count & 0xC0)
            return -1;
        if (count > length - offset - 1)
            return -1;
        offset += 1 + count;
    }
}

int32_t DNSPeer_EncodeName(const char* name, uint8_t* out, int32_t capacity)
{
    int32_t written = 0;
    const char* label = name;
    for (;;) {
        const char* end = label;
        while (*end && *end != '.')
            ++end;
        const int32_t count = static_cast<int32_t>(end - label);
        if (count == 0 || count > 63 || written + 1 + count + 1 > capacity)
            return -1;
        out[written++] = static_cast<uint8_t>(count);
        std::memcpy(out + written, label, static_cast<size_t>(count));
        written += count;
        if (*end == 0)
            break;
        label = end + 1;
    }
    out[written++] = 0;
    return written;
}

int32_t DNSPeer_ReadAddresses(const uint8_t* message, int32_t length, int32_t type, TTCPPeerAddress* addresses,
                              int32_t max, uint32_t* ttls)
{
    if (length < 12)
        return TOVA_E_GENERIC;
    const uint32_t answers = Word16(message + 6);
    if ((message[3] & 0x0F) == 3 || answers == 0)
        return TOVA_E_NOTFOUND;
    int32_t offset = 12;
    for (uint32_t q = Word16(message + 4); q > 0; --q) {
        offset = DNSPeer_SkipName(message, length, offset);
        if (offset < 0 || offset + 4 > length)
            return TOVA_E_GENERIC;
        offset += 4;
    }
    const int32_t size = type == kDNSType_A ? 4 : 16;
    int32_t found = 0;
    for (uint32_t a = 0; a < answers && found < max; ++a) {
        // An owner name that cannot be read (a pointer past the message, a
        // loop of pointers) makes the record name no host.
        char owner[256];
        const bool readable = DNSPeer_ReadName(message, length, offset, owner);
        offset = DNSPeer_SkipName(message, length, offset);
        if (offset < 0 || length - offset < 10)
            break;
        const uint32_t recordType = Word16(message + offset);
        const uint32_t klass = Word16(message + offset + 2);
        const uint32_t ttl = Word32(message + offset + 4);
        const auto dataLength = static_cast<int32_t>(Word16(message + offset + 8));
        offset += 10;
        if (dataLength > length - offset)
            break;
        // Only the kind of address asked for, and never the unspecified
        // address, which names no host to connect to.
        if (readable && recordType == static_cast<uint32_t>(type) && klass == 1 && dataLength == size &&
            !IsUnspecified(message + offset, size)) {
            if (addresses) {
                TTCPPeerAddress& address = addresses[found];
                std::memset(&address, 0, sizeof address);
                address.fKind = size == 4 ? 4 : 6;
                std::memcpy(address.fAddress, message + offset, static_cast<size_t>(size));
            }
            if (ttls)
                ttls[found] = ttl;
            ++found;
        }
        offset += dataLength;
    }
    return found == 0 && max > 0 ? TOVA_E_NOTFOUND : found;
}

bool DNSPeer_AsksQuestion(const uint8_t* message, int32_t length, uint32_t id, const char* name, int32_t type)
{
    if (length <= 12 || Word16(message) != (id & 0xFFFF) || Word16(message + 4) != 1)
        return false;
    char asked[256];
    if (!DNSPeer_ReadName(message, length, 12, asked))
        return false;
    const int32_t after = DNSPeer_SkipName(message, length, 12);
    if (after < 0 || after + 4 > length)
        return false;
    return NetName_Same(asked, name) && Word16(message + after) == static_cast<uint32_t>(type) &&
           Word16(message + after + 2) == 1;
}
