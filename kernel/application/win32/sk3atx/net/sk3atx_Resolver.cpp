// Host layer: the name resolver peers and the hosts file.
#include "application/win32/sk3atx/net/sk3atx_Resolver.h"

#include "application/win32/sk3atx/net/sk3atx_NetArea.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "platform/net/net.h"
#include "platform/sys/codepage.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "tova/libcrypt/tova_random.h"
#include "tova/libtova/tank/tova_memory.h"

CBrowserGlue* GetBrowserGlue() __attribute__((weak));

namespace {

// ---- big-endian message words -----------------------------------------------------------
uint32_t Word16(const uint8_t* p) { return (static_cast<uint32_t>(p[0]) << 8) | p[1]; }
uint32_t Word32(const uint8_t* p) { return (Word16(p) << 16) | Word16(p + 2); }
void PutWord16(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
}

uint8_t FoldAscii(uint8_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c; }

bool SameTextIgnoringCase(const char* a, const char* b)
{
    const auto* p = reinterpret_cast<const uint8_t*>(a);
    const auto* q = reinterpret_cast<const uint8_t*>(b);
    for (;;) {
        if (*p == 0 || *q == 0)
            return *p == *q;
        // A double-byte character compares whole and unfolded.
        if (p[1] != 0 && plat::IsShiftJisPair(p[0], p[1])) {
            if (p[0] != q[0] || p[1] != q[1])
                return false;
            p += 2;
            q += 2;
            continue;
        }
        if (FoldAscii(*p) != FoldAscii(*q))
            return false;
        ++p;
        ++q;
    }
}

// Reads a name, following compression pointers (at most 32, so that a loop
// of pointers ends), as dotted text into out[256].
bool ReadName(const uint8_t* message, int32_t length, int32_t offset, char* out)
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

// The answer is for this slot's latest query: same id, from the server and
// port it went to, asking the same question.
bool AnswerMatches(const tova_dns_resolver* resolver, const tova_dns_request* slot, const uint8_t* message,
                   int32_t length, const tova_net_addr& from, int32_t fromPort)
{
    if (slot->fState != kDNSSlot_Waiting || Word16(message) != slot->fWireId)
        return false;
    const tova_net_addr& server = resolver->fServers[slot->fServer];
    if (fromPort != resolver->fPort || std::memcmp(from.fAddress, server.fAddress, 4) != 0)
        return false;
    if (Word16(message + 4) != 1)
        return false;
    char name[256];
    if (!ReadName(message, length, 12, name))
        return false;
    const int32_t after = DNSPeer_SkipName(message, length, 12);
    if (after < 0 || after + 4 > length)
        return false;
    return SameTextIgnoringCase(name, slot->fName) && Word16(message + after) == static_cast<uint32_t>(slot->fQueryType) &&
           Word16(message + after + 2) == 1;
}

int32_t ReceiveAnswers(tova_dns_resolver* resolver)
{
    if (resolver->fSocket < 0)
        return 0;
    // Each turn takes one waiting datagram; the socket buffer is finite and
    // every turn empties a place in it, so the loop ends.
    for (;;) {
        const int32_t ready = tovaUDPCanReadWritePeer(resolver->fSocket, 1);
        if (ready < 0)
            return -1;
        if (ready == 0)
            return 0;
        tova_net_addr from{};
        int32_t fromPort = 0;
        const int32_t received =
            tovaUDPRecvFromPeer(resolver->fSocket, resolver->fDatagram, kDNSDatagramBytes, &from, &fromPort);
        if (received < 0)
            return received;
        if (received <= 12)
            continue;
        for (tova_dns_request& slot : resolver->fRequests) {
            if (AnswerMatches(resolver, &slot, resolver->fDatagram, received, from, fromPort)) {
                std::memcpy(slot.fAnswer, resolver->fDatagram, static_cast<size_t>(received));
                slot.fAnswerLength = received;
                slot.fState = kDNSSlot_Answered;
                break;
            }
        }
    }
}

int32_t SendQuery(tova_dns_resolver* resolver, tova_dns_request* slot, int32_t server, int32_t type)
{
    if (resolver->fSocket >= 0 && resolver->fServerCount == 2) {
        (void)tovaUDPClosePeer(resolver->fSocket);
        resolver->fSocket = -1;
    }
    if (resolver->fSocket < 0) {
        resolver->fSocket = tovaUDPOpenPeer();
        if (resolver->fSocket < 0)
            return -1;
    }
    const int32_t writable = tovaUDPCanReadWritePeer(resolver->fSocket, 2);
    if (writable < 0)
        return -1;
    if (writable == 0)
        return -2;
    slot->fQueryId = resolver->fQueryCounter++;
    // An id that cannot be guessed, so that an answer cannot be forged by
    // counting. The core's generator starts from the same seed in every run,
    // so the system's entropy is mixed in.
    slot->fWireId = static_cast<uint16_t>(static_cast<uint32_t>(tova_random_under(65536)) ^ plat::net::UnpredictableWord());
    slot->fServer = server;
    uint8_t* out = resolver->fDatagram;
    std::memset(out, 0, kDNSDatagramBytes);
    PutWord16(out, slot->fWireId);
    PutWord16(out + 2, 0x0100);
    PutWord16(out + 4, 1);
    const int32_t n = DNSPeer_EncodeName(slot->fName, out + 12, 500);
    if (n < 0 || 500 - n < 4)
        return -1;
    PutWord16(out + 12 + n, static_cast<uint32_t>(type));
    PutWord16(out + 14 + n, 1);
    const int32_t sent =
        tovaUDPSendToPeer(resolver->fSocket, out, 16 + n, &resolver->fServers[server], resolver->fPort);
    if (sent < 0)
        return sent;
    return sent == 16 + n ? 0 : -2;
}

// A failed try: another one, or the end of the request.
int32_t FailedTry(tova_dns_resolver* resolver, tova_dns_request* slot, bool* failed)
{
    slot->fAttempts += 1;
    if (slot->fAttempts > resolver->fRetries * resolver->fServerCount) {
        slot->fState = kDNSSlot_Failed;
        *failed = true;
        return TOVA_E_TIMEOUT;
    }
    *failed = false;
    slot->fQueryType = kDNSType_AAAA;
    slot->fState = kDNSSlot_ToSend;
    return 0;
}

bool GlueHostsFileSettings(const char** path)
{
    // The glue is looked up only when it is linked in, so that the resolver
    // also runs where no browser glue is built.
    CBrowserGlue* glue = GetBrowserGlue ? GetBrowserGlue() : nullptr;
    if (!glue || !glue->fSettings.fUseHostsFile)
        return false;
    *path = glue->fSettings.fHostsFilePath.fText;
    return true;
}

THostsFileSettingsProc& HostsFileSettings() { return NetArea().fHostsFileSettings; }

bool ValidRequest(const tova_dns_resolver* resolver, int32_t request)
{
    return resolver && request >= 0 && request < kDNSRequestCount;
}

}  // namespace

// ---- Names --------------------------------------------------------------------------------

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

// ---- Peers ----------------------------------------------------------------------------

int32_t tovaDNSInitializePeer(TDNSNotifyProc notify, void* argument, tova_dns_resolver** out)
{
    auto* resolver = static_cast<tova_dns_resolver*>(tova_std_memory_zeroalloc(sizeof(tova_dns_resolver)));
    if (!resolver) {
        if (out)
            *out = nullptr;
        return -1;
    }
    resolver->fPort = 53;
    resolver->fRetries = 2;
    resolver->fRetryInterval = 5000;
    resolver->fSocket = -1;
    resolver->fNotify = notify;
    resolver->fNotifyArgument = argument;
    if (out)
        *out = resolver;
    return 0;
}

void tovaDNSFinalizePeer(tova_dns_resolver* resolver)
{
    if (!resolver)
        return;
    if (resolver->fSocket >= 0)
        (void)tovaUDPClosePeer(resolver->fSocket);
    tova_std_memory_free(resolver);
}

tova_dns_resolver* tovaDNSSetServerPeer(tova_dns_resolver* resolver, const tova_net_addr* server1,
                                        const tova_net_addr* server2)
{
    int32_t count = 0;
    const tova_net_addr* const given[] = {server1, server2};
    for (const tova_net_addr* server : given)
        if (server)
            resolver->fServers[count++] = *server;
    resolver->fServerCount = count;
    if (resolver->fCurrentServer >= count)
        resolver->fCurrentServer = 0;
    return resolver;
}

int32_t tovaDNSSetModePeer(tova_dns_resolver* resolver, int32_t mode)
{
    if (mode != 0 && mode != 1)
        return -1;
    resolver->fMode = mode;
    return 0;
}

int32_t tovaDNSSetDNSPortPeer(tova_dns_resolver* resolver, int32_t port) { return resolver->fPort = port; }
int32_t tovaDNSSetMaxRetryPeer(tova_dns_resolver* resolver, int32_t retries) { return resolver->fRetries = retries; }
int32_t tovaDNSSetRetryIntervalPeer(tova_dns_resolver* resolver, int32_t milliseconds)
{
    return resolver->fRetryInterval = milliseconds;
}

int32_t tovaDNSRequestResolvePeer(tova_dns_resolver* resolver, const char* name, int32_t length)
{
    if (!resolver || !name || length < 1 || length > 255)
        return TOVA_E_GENERIC;
    int32_t index = 0;
    while (index < kDNSRequestCount && resolver->fRequests[index].fState != kDNSSlot_Free)
        ++index;
    if (index == kDNSRequestCount)
        return TOVA_E_IOSLEEP;
    tova_dns_request& slot = resolver->fRequests[index];
    slot.fState = kDNSSlot_ToSend;
    slot.fQueryType = kDNSType_AAAA;
    std::memcpy(slot.fName, name, static_cast<size_t>(length));
    slot.fName[length] = 0;
    slot.fAttempts = 0;
    const char* path = nullptr;
    const bool useHosts = HostsFileSettings() ? HostsFileSettings()(&path) : GlueHostsFileSettings(&path);
    if (useHosts && path) {
        CHostsFile hosts;
        CHostsFile_Construct(&hosts);
        int32_t octets[4];
        if (CHostsFile_Load(&hosts, path) && CHostsFile_Lookup(&hosts, slot.fName, octets)) {
            slot.fState = kDNSSlot_FromHostsFile;
            slot.fAnswerLength = 16;
            for (int i = 0; i < 4; ++i) {
                const auto octet = static_cast<uint32_t>(octets[i]);
                std::memcpy(slot.fAnswer + 4 * i, &octet, 4);
            }
        }
        CHostsFile_Destruct(&hosts);
    }
    return index;
}

int32_t tovaDNSIsResolvedPeer(tova_dns_resolver* resolver, int32_t request)
{
    if (!ValidRequest(resolver, request))
        return TOVA_E_GENERIC;
    tova_dns_request* slot = &resolver->fRequests[request];
    // An answer from the hosts file needs no server.
    if (slot->fState == kDNSSlot_FromHostsFile)
        return 0;
    if (resolver->fServerCount == 0)
        return TOVA_E_GENERIC;
    const int32_t received = ReceiveAnswers(resolver);
    const int32_t count = resolver->fServerCount;
    switch (slot->fState) {
    case kDNSSlot_ToSend: {
        if (resolver->fMode == 0)
            slot->fQueryType = kDNSType_A;
        const int32_t server = (resolver->fCurrentServer + slot->fAttempts) % count;
        const int32_t sent = SendQuery(resolver, slot, server, slot->fQueryType);
        slot->fSendTime = tovaGetTickCountPeer();
        if (sent < 0)
            return sent;
        slot->fState = kDNSSlot_Waiting;
        return TOVA_E_WOULDBLOCK;
    }
    case kDNSSlot_Waiting: {
        const uint32_t waited = tovaGetTickCountPeer() - slot->fSendTime;
        const auto limit = static_cast<uint32_t>(resolver->fRetryInterval) * static_cast<uint32_t>(slot->fAttempts + 1);
        if (waited > limit) {
            bool failed = false;
            const int32_t result = FailedTry(resolver, slot, &failed);
            if (failed)
                return result;
        }
        return received == TOVA_E_IOSLEEP ? TOVA_E_IOSLEEP : TOVA_E_WOULDBLOCK;
    }
    case kDNSSlot_Answered: {
        const uint32_t flags = Word16(slot->fAnswer + 2) & 0xF80F;
        if (flags == 0x8000 || flags == 0x8003) {
            if (Word16(slot->fAnswer + 6) == 0 && slot->fQueryType == kDNSType_AAAA) {
                slot->fQueryType = kDNSType_A;
                slot->fState = kDNSSlot_ToSend;
                return TOVA_E_WOULDBLOCK;
            }
            resolver->fCurrentServer = (resolver->fCurrentServer + slot->fAttempts) % count;
            return 0;
        }
        bool failed = false;
        const int32_t result = FailedTry(resolver, slot, &failed);
        return failed ? result : TOVA_E_WOULDBLOCK;
    }
    default:
        return 0;
    }
}

int32_t tovaDNSGetAddressPeer(tova_dns_resolver* resolver, int32_t request, tova_net_addr* addresses, int32_t max,
                              uint32_t* ttls)
{
    if (!ValidRequest(resolver, request))
        return TOVA_E_GENERIC;
    const tova_dns_request* slot = &resolver->fRequests[request];
    if (slot->fState == kDNSSlot_FromHostsFile) {
        for (int32_t i = 0; ttls && i < max; ++i)
            ttls[i] = 0xFFFFFFFFu;
        if (addresses && max >= 1) {
            std::memset(&addresses[0], 0, sizeof(tova_net_addr));
            addresses[0].fKind = 4;
            for (int i = 0; i < 4; ++i) {
                uint32_t octet = 0;
                std::memcpy(&octet, slot->fAnswer + 4 * i, 4);
                addresses[0].fAddress[i] = static_cast<uint8_t>(octet);
            }
        }
        return 1;
    }
    if (slot->fState != kDNSSlot_Answered)
        return TOVA_E_GENERIC;
    const uint8_t* message = slot->fAnswer;
    const int32_t length = slot->fAnswerLength;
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
    int32_t found = 0;
    for (uint32_t a = 0; a < answers && found < max; ++a) {
        offset = DNSPeer_SkipName(message, length, offset);
        if (offset < 0 || length - offset < 10)
            break;
        const uint32_t type = Word16(message + offset);
        const uint32_t klass = Word16(message + offset + 2);
        const uint32_t ttl = Word32(message + offset + 4);
        const auto dataLength = static_cast<int32_t>(Word16(message + offset + 8));
        offset += 10;
        if (dataLength > length - offset)
            break;
        const bool v4 = type == kDNSType_A && klass == 1 && dataLength == 4;
        const bool v6 = type == kDNSType_AAAA && klass == 1 && dataLength == 16;
        if (v4 || v6) {
            if (addresses) {
                tova_net_addr& address = addresses[found];
                std::memset(&address, 0, sizeof address);
                address.fKind = v4 ? 4 : 6;
                std::memcpy(address.fAddress, message + offset, static_cast<size_t>(dataLength));
            }
            if (ttls)
                ttls[found] = ttl;
            ++found;
        }
        offset += dataLength;
    }
    return found;
}

void tovaDNSRequestCancelPeer(tova_dns_resolver* resolver, int32_t request)
{
    if (!ValidRequest(resolver, request))
        return;
    resolver->fRequests[request].fState = kDNSSlot_Free;
}

// ---- Hosts file -----------------------------------------------------------------------

void CHostsFile_Construct(CHostsFile* self) { std::memset(self, 0, sizeof *self); }

void CHostsFile_Destruct(CHostsFile* self)
{
    if (self->fText)
        tova_std_memory_free(self->fText);
    if (self->fEntries)
        tova_std_memory_free(self->fEntries);
    std::memset(self, 0, sizeof *self);
}

namespace {

bool ParseOctets(const char* text, int32_t octets[4])
{
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (*p < '0' || *p > '9')
            return false;
        int32_t value = 0;
        int digits = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + (*p++ - '0');
            if (++digits > 3 || value > 255)
                return false;
        }
        octets[i] = value;
        if (i < 3 && *p++ != '.')
            return false;
    }
    if (*p != 0)
        return false;
    // The platform's parser gives its failure value for the broadcast address.
    return !(octets[0] == 255 && octets[1] == 255 && octets[2] == 255 && octets[3] == 255);
}

bool AppendEntry(CHostsFile* self, const char* name, const int32_t octets[4])
{
    if (self->fCount == self->fCapacity) {
        const int32_t capacity = self->fCapacity ? self->fCapacity * 2 : 16;
        void* grown = tova_std_memory_realloc(self->fEntries, capacity * static_cast<int32_t>(sizeof(CHostsEntry)));
        if (!grown)
            return false;
        self->fEntries = static_cast<CHostsEntry*>(grown);
        self->fCapacity = capacity;
    }
    CHostsEntry& entry = self->fEntries[self->fCount++];
    entry.fName = name;
    std::memcpy(entry.fOctets, octets, sizeof entry.fOctets);
    return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// One line, cut in place: the address, then each name ended by a NUL.
bool ParseLine(CHostsFile* self, char* line)
{
    if (line[0] == '#')
        return true;
    if (char* comment = std::strchr(line, '#'))
        *comment = 0;
    char* p = line;
    while (*p && !IsBlank(*p))
        ++p;
    const bool hasNames = *p != 0;
    *p = 0;
    const char* address = line;
    if (!hasNames)
        return true;
    ++p;
    int32_t octets[4];
    for (;;) {
        while (IsBlank(*p))
            ++p;
        if (*p == 0)
            return true;
        char* name = p;
        while (*p && !IsBlank(*p))
            ++p;
        const bool more = *p != 0;
        *p = 0;
        if (!ParseOctets(address, octets))
            return true;
        if (!AppendEntry(self, name, octets))
            return false;
        if (!more)
            return true;
        ++p;
    }
}

}  // namespace

bool CHostsFile_Parse(CHostsFile* self, const char* text, int32_t length)
{
    if (length < 0)
        return false;
    char* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (!copy)
        return false;
    std::memcpy(copy, text, static_cast<size_t>(length));
    copy[length] = 0;
    if (self->fText)
        tova_std_memory_free(self->fText);
    self->fText = copy;
    char* p = copy;
    char* end = copy + length;
    while (p < end) {
        while (p < end && (*p == '\r' || *p == '\n'))
            ++p;
        if (p == end)
            break;
        char* line = p;
        while (p < end && *p != '\r' && *p != '\n')
            ++p;
        if (p < end)
            *p++ = 0;
        if (!ParseLine(self, line))
            return false;
    }
    return true;
}

bool CHostsFile_Load(CHostsFile* self, const char* path)
{
    constexpr char kSystem[] = "&System&";
    const size_t systemLength = sizeof kSystem - 1;
    std::strncpy(self->fPath, path, sizeof self->fPath - 1);
    self->fPath[sizeof self->fPath - 1] = 0;
    char systemPath[520];
    if (std::strncmp(path, kSystem, systemLength) == 0) {
        const std::string folder = plat::SystemFolder();
        const int written = std::snprintf(systemPath, sizeof systemPath, "%s\\%s", folder.c_str(), path + systemLength);
        if (written < 0 || static_cast<size_t>(written) >= sizeof systemPath)
            return false;
    } else {
        if (std::strlen(path) >= sizeof systemPath)
            return false;
        std::strcpy(systemPath, path);
    }
    const plat::FileHandle file = plat::FileOpen(systemPath, plat::FileAccess::Read, plat::FileCreation::OpenExisting,
                                                 plat::FileShare::Read);
    if (file == plat::kNoFile)
        return false;
    const int64_t size = plat::FileSize(file);
    char* bytes = nullptr;
    if (size >= 0 && size <= 0x7FFFFFF0)
        bytes = static_cast<char*>(tova_std_memory_alloc(static_cast<int32_t>(size) + 1));
    const bool whole = bytes && plat::FileRead(file, bytes, static_cast<size_t>(size)) == size;
    (void)plat::FileClose(file);
    if (!bytes)
        return false;
    const bool parsed = whole && CHostsFile_Parse(self, bytes, static_cast<int32_t>(size));
    tova_std_memory_free(bytes);
    return parsed;
}

bool CHostsFile_Lookup(const CHostsFile* self, const char* name, int32_t octets[4])
{
    for (int32_t i = 0; i < self->fCount; ++i) {
        if (SameTextIgnoringCase(self->fEntries[i].fName, name)) {
            std::memcpy(octets, self->fEntries[i].fOctets, 4 * sizeof(int32_t));
            return true;
        }
    }
    return false;
}

void DNSPeer_SetHostsFileSettingsProc(THostsFileSettingsProc procedure) { HostsFileSettings() = procedure; }
